// TImage: the window that shows one picture. It draws its texture at its
// top-left corner, scaled, mirrored or turned a quarter turn, and takes the
// picture's (scaled) size. Scripts create it with the window type "Bitmap";
// buttons and sliders are built of image windows, and other windows derive
// from it and reuse its Init and Draw.
//
// Style: "image", "mask" (an image whose red channel is the picture's alpha),
// "scale" (1), "alpha" (the picture has transparency), "mipmap", "hflip",
// "vflip", "rotate", then the window's own name and placement. A window
// without "alpha" covers its whole rectangle (kWindowFullCover), which lets
// the window manager skip what lies beneath it.
#pragma once

#include <memory>

#include "ui/window.h"

class TTexture;

class TImage : public TWindow {
public:
    // `plainMark` adds the window flag kWindowPlainMark.
    explicit TImage(bool plainMark = false);
    ~TImage() override;

    // The creator of the type "Bitmap" and the class identity of TImage.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The picture first, then the window's name and placement, so that a size
    // the style gives wins over the picture's.
    void Init(const TStyleLookup& style) override;
    void Draw() override;

    // Shows the texture (none: nothing) at the scale; with a texture the
    // window takes its scaled size.
    void SetImage(std::shared_ptr<TTexture> texture, float scale);
    // Turns the picture a quarter turn (width and height swap).
    void SetRotated(bool rotated);
    // TDrawParams::kFlipHorizontal and kFlipVertical.
    void SetFlipFlags(int flags);
    std::shared_ptr<TTexture> GetTexture() const { return m_texture; }

    float GetScale() const { return m_scale; }
    float GetAlpha() const { return m_alpha; }
    int GetFlipFlags() const { return m_flipFlags; }
    bool IsRotated() const { return m_rotated; }

private:
    void FitToTexture();

    std::shared_ptr<TTexture> m_texture;
    float m_scale = 1.0f;
    float m_alpha = 1.0f;
    int m_flipFlags = 0;
    bool m_rotated = false;
};
