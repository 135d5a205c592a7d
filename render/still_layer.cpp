#include "render/still_layer.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "render/renderer.h"

namespace {

platform::Rect Union(const platform::Rect& a, const platform::Rect& b)
{
    if (a.IsEmpty())
        return b;
    if (b.IsEmpty())
        return a;
    return platform::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom)};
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
    if (count == 0) {
        Forget();
        m_outcome = Outcome::kDrawn;
        return;
    }
    platform::Surface* surface = nullptr;
    platform::Rect reach;
    int32_t originX = 0;
    int32_t originY = 0;
    TRenderer* renderer = TRenderer::GetInstance();
    if (renderer == nullptr || !renderer->GetFramePixels(surface, reach, originX, originY)) {
        // No pixels to keep them from: drawn as they are. What was kept
        // stays good for a later frame.
        draw(0, count);
        m_outcome = Outcome::kDrawn;
        return;
    }
    const auto shifted = [](int64_t value, int32_t by) {
        return static_cast<int32_t>(std::clamp<int64_t>(value + by, INT32_MIN, INT32_MAX));
    };
    const platform::Rect rect = platform::Rect{shifted(bounds.left, originX), shifted(bounds.top, originY),
                                               shifted(bounds.right, originX), shifted(bounds.bottom, originY)}
                                    .Intersect(reach);
    if (rect.IsEmpty()) {
        draw(0, count);
        m_outcome = Outcome::kDrawn;
        return;
    }
    if (m_valid && surface == m_target && reach == m_reach && count >= m_count && Same(*surface, m_rect, m_before)) {
        // The pictures kept lie inside the kept rectangle: outside it they
        // left the pixels as they were, and pictures counted since are
        // drawn over. A larger rectangle keeps what lies under it now,
        // before anything of the layer is drawn.
        const platform::Rect grown = Union(m_rect, rect);
        if (!(grown == m_rect))
            Take(*surface, grown, m_grownBefore);
        surface->CopyRect(m_after, m_after.Bounds(), m_rect.left, m_rect.top);
        if (count > m_count || !(grown == m_rect)) {
            draw(m_count, count);
            if (!(grown == m_rect)) {
                std::swap(m_before, m_grownBefore);
                m_rect = grown;
            }
            Take(*surface, m_rect, m_after);
            m_count = count;
        }
        m_outcome = Outcome::kReplayed;
        return;
    }
    m_target = surface;
    m_reach = reach;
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
    m_grownBefore = platform::Surface();
}
