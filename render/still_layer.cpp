#include "render/still_layer.h"

#include <cstring>

#include "render/renderer.h"

namespace {

bool Contains(const platform::Rect& outer, const platform::Rect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

// The rectangle's pixels of `surface` into `copy` (resized to it).
void Take(const platform::Surface& surface, const platform::Rect& rect, platform::Surface& copy)
{
    if (copy.Width() != rect.Width() || copy.Height() != rect.Height())
        copy.Reset(rect.Width(), rect.Height());
    copy.CopyRect(surface, rect, 0, 0);
}

// The rectangle's pixels of `surface` are those of `copy`.
bool Same(const platform::Surface& surface, const platform::Rect& rect, const platform::Surface& copy)
{
    const size_t bytes = static_cast<size_t>(rect.Width()) * sizeof(uint32_t);
    for (int y = 0; y < rect.Height(); ++y) {
        if (std::memcmp(surface.Row(rect.top + y) + rect.left, copy.Row(y), bytes) != 0)
            return false;
    }
    return true;
}

}  // namespace

void TStillLayer::Draw(size_t count, const TRect& bounds, const std::function<void(size_t from, size_t to)>& draw)
{
    platform::Surface* surface = nullptr;
    platform::Rect rect;
    TRenderer* renderer = TRenderer::GetInstance();
    if (count == 0) {
        Forget();
        m_outcome = Outcome::kDrawn;
        return;
    }
    if (renderer == nullptr || !renderer->GetFramePixels(bounds, surface, rect) || rect.IsEmpty()) {
        // No pixels to keep them from: drawn as they are. What was kept
        // stays good for a later frame.
        draw(0, count);
        m_outcome = Outcome::kDrawn;
        return;
    }
    if (m_valid && surface == m_target && count >= m_count && Contains(m_rect, rect) &&
        Same(*surface, m_rect, m_before)) {
        surface->CopyRect(m_after, m_after.Bounds(), m_rect.left, m_rect.top);
        if (count > m_count) {
            draw(m_count, count);
            Take(*surface, m_rect, m_after);
            m_count = count;
        }
        m_outcome = Outcome::kReplayed;
        return;
    }
    m_target = surface;
    m_rect = rect;
    Take(*surface, rect, m_before);
    draw(0, count);
    Take(*surface, rect, m_after);
    m_count = count;
    m_valid = true;
    m_outcome = Outcome::kKept;
}

void TStillLayer::Forget()
{
    m_valid = false;
    m_target = nullptr;
    m_count = 0;
    m_before = platform::Surface();
    m_after = platform::Surface();
}
