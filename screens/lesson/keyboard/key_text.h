// BKeyText: a key-cap text of the on-screen keyboard, a sprite that draws a
// line of mark-up centred in a box as large as its key's picture. x and y
// place the box's lower-right corner relative to the sprite's parent; they
// are not scaled with the keyboard, only the font size is. At a scale above
// 1 the box the text is laid out and drawn in grows about its centre by the
// same factor, so that the larger font still fits. The text is drawn
// with the alpha of its draw parameters combined with its parents', unclamped:
// report keyboards give their caps an alpha of 5 under a keyboard drawn at
// 0.2, so that the caps come out opaque.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "render/sprite.h"

class TTextLayout;

class BKeyText : public TSprite {
public:
    // The font of every key cap.
    static constexpr const char* kFont = "fonts/arial.mvec";
    // Centred across and down the box.
    static constexpr int kLayoutFlags = 5;

    // A cap of `text` whose box (width x height) ends at (x, y), in the file's
    // font size times `scale` (rounded, saturated), turned by `rotation`
    // degrees about the box's centre.
    static std::shared_ptr<BKeyText> Create(int32_t x, int32_t y, const TSharedString& text, int32_t width,
                                            int32_t height, int32_t fontSize, int32_t rotation, int32_t layer,
                                            const TColorF& colour, double scale);

    BKeyText(int32_t layer, const TSharedString& text, int32_t x, int32_t y, int32_t width, int32_t height,
             int32_t fontSize, int32_t rotation);
    ~BKeyText() override;

    const char* GetClassName() const override { return "BKeyText"; }
    bool IsKindOf(const void* classId) const override;
    static const void* ClassId();

    // When visible: the text in its box, placed from the combined
    // translation (truncated), at scale 1 with the combined alpha; then the
    // children as a sprite draws them.
    void Draw(const TDrawParams& parent, int32_t depth) override;

    // The size a file's font size takes at a scale: the whole part of
    // size x scale + 0.5, saturated to the int32 range (0 for a NaN).
    static int32_t ScaledFontSize(int32_t fontSize, double scale);

    const TSharedString& GetText() const { return m_text; }
    int32_t GetX() const { return m_x; }
    int32_t GetY() const { return m_y; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The box the text is laid out in: the key's size, grown by a scale
    // above 1.
    int32_t GetBoxWidth() const { return m_boxWidth; }
    int32_t GetBoxHeight() const { return m_boxHeight; }
    // The file's value, before scaling.
    int32_t GetFontSize() const { return m_fontSize; }
    int32_t GetRotation() const { return m_rotation; }
    const TTextLayout* GetLayout() const { return m_layout.get(); }

private:
    TSharedString m_text;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width;
    int32_t m_height;
    int32_t m_boxWidth;
    int32_t m_boxHeight;
    int32_t m_fontSize;
    int32_t m_rotation;
    std::unique_ptr<TTextLayout> m_layout;
};
