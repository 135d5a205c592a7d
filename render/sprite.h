// TSprite: a node of a scene tree drawn by the 2D renderer. A sprite may show
// one texture under its own draw parameters (position, scale, rotation, tint,
// alpha, flips) and owns a list of children drawn relative to it, sorted by
// layer: children on negative layers appear behind the sprite's picture, the
// others in front of it. Sprites are held by shared pointers; a parent holds
// its children, a child never holds its parent, so trees do not keep
// themselves alive.
//
// The count of living sprites is published as the framework global
// "current_sprite_count" (the renderer's statistics overlay shows it).
// Sprites are made, changed and drawn on the drawing thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "render/draw_params.h"

class TTexture;

class TSprite : public std::enable_shared_from_this<TSprite> {
public:
    // A sprite on that layer showing the texture (none when empty).
    static std::shared_ptr<TSprite> Create(int32_t layer, const std::shared_ptr<TTexture>& texture = nullptr);

    // Prefer Create: a sprite that no shared pointer holds cannot be a child.
    explicit TSprite(int32_t layer);
    // Detaches the children (which releases them), then counts the sprite out.
    virtual ~TSprite();
    TSprite(const TSprite&) = delete;
    TSprite& operator=(const TSprite&) = delete;

    virtual const char* GetClassName() const { return "TSprite"; }
    // True for the identity of this class (and of its bases in derived
    // classes). An identity is the address of a class's static ClassId.
    virtual bool IsKindOf(const void* classId) const { return classId == ClassId(); }
    static const void* ClassId();

    // Draws the sprite under `parent` (its own parameters combined with the
    // parent's): children on negative layers, the picture, the other
    // children. `depth` levels of children are drawn; -1 draws the whole
    // tree, 0 the sprite alone. An invisible sprite draws nothing.
    virtual void Draw(const TDrawParams& parent, int32_t depth);
    // Removes the child; false when it is not a child of this sprite.
    virtual bool RemoveChild(const std::shared_ptr<TSprite>& child);
    // The screen rectangle the picture covers under `parent`, united with
    // the children's down to `depth` levels; without a picture and children
    // (10000000, 10000000, -10000000, -10000000). Visibility plays no part.
    virtual void GetBounds(TRect& bounds, const TDrawParams& parent, int32_t depth);
    virtual void SetTexture(const std::shared_ptr<TTexture>& texture);
    // Stable sort of the children by layer.
    virtual void SortChildren();

    // Takes the child from its former parent, appends it and sorts. A child
    // of this sprite already stays where it is.
    void AddChild(const std::shared_ptr<TSprite>& child);
    // Detaches every child, as the destructor does.
    void RemoveAllChildren();
    // Moves the sprite among its siblings when the layer changes.
    void SetLayer(int32_t layer);

    // Whether the point (x, y) hits the sprite drawn under `parent`: inside
    // the bounds, and, unless `alphaThreshold` is negative, over a pixel of
    // the drawn picture whose alpha is at least the threshold (0 to 255). An
    // invisible sprite or one without a texture is never hit. Not while a
    // frame is being drawn.
    bool HitTestPixel(int32_t x, int32_t y, const TDrawParams& parent, int32_t depth, int32_t alphaThreshold);

    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }
    int32_t GetLayer() const { return m_layer; }
    TSprite* GetParent() const { return m_parent; }
    const std::shared_ptr<TTexture>& GetTexture() const { return m_texture; }
    TDrawParams& GetDrawParams() { return m_params; }
    const TDrawParams& GetDrawParams() const { return m_params; }
    void SetDrawParams(const TDrawParams& params) { m_params = params; }
    const std::vector<std::shared_ptr<TSprite>>& GetChildren() const { return m_children; }

    // The number of living sprites.
    static int32_t GetLivingCount();

private:
    static void PublishCount();

    TSprite* m_parent = nullptr;
    bool m_visible = true;
    int32_t m_layer;
    std::shared_ptr<TTexture> m_texture;
    TDrawParams m_params{TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0};
    std::vector<std::shared_ptr<TSprite>> m_children;
};
