// RWindow: the application's image window. Its style may hide it ("disable")
// or give it a background colour ("bgcolor"), a plain colour drawn over its
// rectangle after the picture, so that the colour covers the picture (a
// translucent colour tints it). Scripts create it with the window type
// "RWindow"; the scrolling container and the sprite layer build on it.
//
// The coloured rectangle has the size the window had when the colour was
// set; a later change of size leaves it as it was.
//
// Style: that of "Bitmap", "disable" (hidden), "bgcolor" ({r, g, b, a}, 0 to
// 1; (-1, -1, -1, -1), the default, is no background).
#pragma once

#include <memory>

#include "framework/math_types.h"
#include "render/renderer.h"
#include "ui/image.h"

class RWindow : public TImage {
public:
    RWindow();
    ~RWindow() override;

    // The creator of the type "RWindow" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    void PostInit(const TStyleLookup& style) override;
    // The picture, then the background over it.
    void Draw() override;
    // Keeps a started animation task running; nothing else.
    bool OnTimer() override;

    // The colour becomes the background over the window's current size.
    void SetBackgroundColor(const TColorF& colour);
    const TColorF& GetBackgroundColor() const { return m_background; }
    bool HasBackground() const { return m_hasBackground; }

private:
    TColorF m_background{-1.0f, -1.0f, -1.0f, -1.0f};
    bool m_hasBackground = false;
    TLitVertex m_quad[4];  // a triangle strip: top left, top right, bottom left, bottom right
};
