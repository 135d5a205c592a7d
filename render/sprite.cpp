/*
 * Builds, draws and hit-tests a tree of sprites. Each parent holds its children in a list that a
 * stable sort keeps in layer order, and each child keeps a raw pointer back to its parent;
 * AddChild, RemoveChild and RemoveAllChildren set and clear the two together. Draw, GetBounds and
 * HitTestPixel walk the tree to a given depth, combining each sprite's parameters with its
 * parent's. A count of living sprites is raised by the constructor and lowered by the destructor,
 * and it is published after each change; at zero the shared hit-test surface is released.
 */
#include "render/sprite.h"

#include <algorithm>
#include <cmath>

#include "framework/settings.h"
#include "framework/shared_string.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace {

// Changed only by the constructor and destructor.
int32_t g_livingSprites = 0;

// The surface that pixel-exact hit tests draw into, made on the first such
// test and let go when the last sprite dies.
std::shared_ptr<TTexture>& HitTestSurface()
{
    static std::shared_ptr<TTexture> surface;
    return surface;
}

// Bounds whose left lies past their right, as GetBounds gives a sprite without a picture.
constexpr int32_t kNoBoundsLow = 10000000;
constexpr int32_t kNoBoundsHigh = -10000000;

// A float truncated toward zero into the int32 range.
int32_t TruncateToInt(float value)
{
    // NaN is the only value unequal to itself and becomes 0. Values beyond the int32 range
    // saturate instead of overflowing the cast; 3.7f gives 3 and -3.7f gives -3.
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

}  // namespace

std::shared_ptr<TSprite> TSprite::Create(int32_t layer, const std::shared_ptr<TTexture>& texture)
{
    // Held by a shared pointer from the start, so it can be added to a parent.
    auto sprite = std::make_shared<TSprite>(layer);
    if (texture)
        sprite->SetTexture(texture);
    return sprite;
}

TSprite::TSprite(int32_t layer) : m_layer(layer)
{
    ++g_livingSprites;
    PublishCount();
}

TSprite::~TSprite()
{
    // Children lose their parent pointer before this sprite goes; those held only here die with
    // it.
    RemoveAllChildren();
    if (--g_livingSprites == 0)
        HitTestSurface().reset();
    PublishCount();
}

const void* TSprite::ClassId()
{
    // The address of this function is distinct for the class, so it serves as the identity that
    // IsKindOf compares.
    return reinterpret_cast<const void*>(&TSprite::ClassId);
}

int32_t TSprite::GetLivingCount()
{
    return g_livingSprites;
}

void TSprite::PublishCount()
{
    SetGlobal("current_sprite_count", TSharedString::Format("%d", g_livingSprites));
}

void TSprite::SetTexture(const std::shared_ptr<TTexture>& texture)
{
    m_texture = texture;
}

void TSprite::SortChildren()
{
    // Stable, so children on the same layer keep the order they were added in, and a new child is
    // drawn last on its layer.
    std::stable_sort(
        m_children.begin(), m_children.end(),
        [](const std::shared_ptr<TSprite>& a, const std::shared_ptr<TSprite>& b) { return a->m_layer < b->m_layer; });
}

void TSprite::SetLayer(int32_t layer)
{
    // An unchanged layer skips the parent's re-sort.
    if (layer == m_layer)
        return;
    m_layer = layer;
    if (m_parent)
        m_parent->SortChildren();
}

void TSprite::AddChild(const std::shared_ptr<TSprite>& child)
{
    // A null child, a child already here and the sprite itself are ignored.
    if (!child || child->m_parent == this || child.get() == this)
        return;
    if (child->m_parent) {
        // The former parent's reference goes; ours keeps the child alive.
        const std::shared_ptr<TSprite> keep = child;
        child->m_parent->RemoveChild(keep);
    }
    m_children.push_back(child);
    child->m_parent = this;
    SortChildren();
}

bool TSprite::RemoveChild(const std::shared_ptr<TSprite>& child)
{
    const auto found = std::find(m_children.begin(), m_children.end(), child);
    if (found == m_children.end())
        return false;
    // The caller's pointer may be the entry itself: keep the child alive
    // until the entry is gone.
    const std::shared_ptr<TSprite> keep = *found;
    keep->m_parent = nullptr;
    m_children.erase(found);
    return true;
}

void TSprite::RemoveAllChildren()
{
    for (const std::shared_ptr<TSprite>& child : m_children)
        child->m_parent = nullptr;
    // Children may die here; their destructors no longer see this list.
    std::vector<std::shared_ptr<TSprite>> detached;
    detached.swap(m_children);
}

void TSprite::Draw(const TDrawParams& parent, int32_t depth)
{
    if (!m_visible)
        return;
    const TDrawParams params = m_params.Combine(parent);
    // The index carries over between the loops. For children on layers -2, -1, 0 and 3, the first
    // loop draws -2 and -1 and stops at 0. The picture follows, then the second loop draws 0 and
    // 3.
    size_t next = 0;
    // Depth 0 draws no children. Depth -1 only decreases, never reaching 0, so the whole tree is
    // drawn.
    if (depth != 0) {
        // Indexes, not iterators: nothing here changes the list, but a
        // derived sprite's drawing might.
        for (; next < m_children.size() && m_children[next]->m_layer < 0; ++next)
            m_children[next]->Draw(params, depth - 1);
    }
    if (m_texture)
        m_texture->Draw(params);
    if (depth != 0) {
        for (; next < m_children.size(); ++next)
            m_children[next]->Draw(params, depth - 1);
    }
}

void TSprite::GetBounds(TRect& bounds, const TDrawParams& parent, int32_t depth)
{
    const TDrawParams params = m_params.Combine(parent);
    bounds = TRect(kNoBoundsLow, kNoBoundsLow, kNoBoundsHigh, kNoBoundsHigh);
    if (m_texture) {
        float w = static_cast<float>(m_texture->GetWidth());
        float h = static_cast<float>(m_texture->GetHeight());
        if (params.flags & TDrawParams::kUseSourceRect) {
            w = static_cast<float>(params.sourceRect.right - params.sourceRect.left);
            h = static_cast<float>(params.sourceRect.bottom - params.sourceRect.top);
        }
        // Without a set centre the picture is centred on the origin: a 64 x 32 picture spans (-32,
        // -16) to (32, 16) before the transform.
        const TVec2 corner = (params.flags & TDrawParams::kUseCentre) ? -params.centre : TVec2(-w * 0.5f, -h * 0.5f);
        const TVec2 corners[4] = {corner, corner + TVec2(w, 0.0f), corner + TVec2(0.0f, h), corner + TVec2(w, h)};
        float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
        // Transforming all four corners and taking their extremes gives an axis-aligned box around
        // a rotated or flipped picture.
        for (int i = 0; i < 4; ++i) {
            const TVec2 p = corners[i] * params.transform;
            left = i == 0 ? p.x : std::min(left, p.x);
            top = i == 0 ? p.y : std::min(top, p.y);
            right = i == 0 ? p.x : std::max(right, p.x);
            bottom = i == 0 ? p.y : std::max(bottom, p.y);
        }
        bounds = TRect(TruncateToInt(left), TruncateToInt(top), TruncateToInt(right), TruncateToInt(bottom));
    }
    if (depth != 0) {
        for (size_t i = 0; i < m_children.size(); ++i) {
            TRect child;
            m_children[i]->GetBounds(child, params, depth - 1);
            // Each child's rectangle is united into the running bounds, under this sprite's
            // combined parameters.
            bounds.Union(bounds, child);
        }
    }
}

bool TSprite::HitTestPixel(int32_t x, int32_t y, const TDrawParams& parent, int32_t depth, int32_t alphaThreshold)
{
    if (!m_texture || !m_visible)
        return false;
    TRect bounds;
    GetBounds(bounds, parent, depth);
    // The right and bottom edges are exclusive.
    if (x < bounds.left || x >= bounds.right || y < bounds.top || y >= bounds.bottom)
        return false;
    // A negative threshold tests the rectangle alone, with no drawing.
    if (alphaThreshold < 0)
        return true;

    // The sprite is drawn into a 4 x 4 surface so that the point lands on
    // pixel (1, 1), whose alpha then holds the drawn coverage.
    std::shared_ptr<TTexture>& surface = HitTestSurface();
    if (!surface) {
        surface = TTexture::Create(4, 4, true);
        if (!surface)
            return false;
    }
    // The surface may go with the last sprite while this one is drawn.
    const std::shared_ptr<TTexture> target = surface;
    TRenderer* renderer = TRenderer::GetInstance();
    if (!renderer->BeginRenderTarget(target, 4))
        return false;
    // Only pixel (1, 1), the one read back, is cleared to transparent.
    renderer->FillRect(TRect(1, 1, 2, 2), TColorF(0.0f, 0.0f, 0.0f, 0.0f));
    {
        TDraw2dScope scope;
        TDrawParams moved = parent;
        // Adding (1 - x, 1 - y) to this row of the transform is what lands the point on pixel (1,
        // 1); for x = 100 it adds -99.
        moved.transform.m[2].x += static_cast<float>(1 - x);
        moved.transform.m[2].y += static_cast<float>(1 - y);
        Draw(moved, depth);
    }
    renderer->EndRenderTarget();

    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!target->Lock(pixels, pitch))
        return false;
    // The pitch indexes 32-bit pixels, so pitch + 1 is row 1, column 1; the alpha is the top byte.
    const int32_t alpha = static_cast<int32_t>(pixels[pitch + 1] >> 24);
    target->Unlock();
    return alpha >= alphaThreshold;
}
