/*
 * Puts the program's TRenderer singleton behind TWindowRenderer. Each method fetches
 * TRenderer::GetInstance() at the moment of the call and forwards its arguments unchanged, so the
 * adapter holds no state of its own.
 */
#include "ui/window_renderer.h"

#include "render/renderer.h"

namespace {

class TProgramRenderer : public TWindowRenderer {
public:
    TRect GetClipRect() override { return TRenderer::GetInstance()->GetClipRect(); }
    void PushClipRect(const TRect& rect) override { TRenderer::GetInstance()->PushClipRect(rect); }
    void PopClipRect() override { TRenderer::GetInstance()->PopClipRect(); }
    TRect GetViewport() override { return TRenderer::GetInstance()->GetViewport(); }
    void PushViewport(const TRect& rect) override { TRenderer::GetInstance()->PushViewport(rect); }
    void PopViewport() override { TRenderer::GetInstance()->PopViewport(); }
    void FillRect(const TRect& rect, const TColorF& color) override { TRenderer::GetInstance()->FillRect(rect, color); }
    bool BeginDraw() override { return TRenderer::GetInstance()->BeginDraw(); }
    void EndFrame() override { TRenderer::GetInstance()->EndFrame(); }
    // LimitFrame maps onto the renderer's LimitPresent: the rectangle narrows what is presented,
    // not what was drawn.
    void LimitFrame(const TRect& changed) override { TRenderer::GetInstance()->LimitPresent(changed); }
    bool BeginRecordedFrame() override { return TRenderer::GetInstance()->BeginRecordedFrame(); }
    bool EndRecordedFrame(TRect& changed) override { return TRenderer::GetInstance()->EndRecordedFrame(changed); }
    bool BeginPartialFrame() override { return TRenderer::GetInstance()->BeginPartialFrame(); }
    void EndPartialFrame(const TRect& drawn) override { TRenderer::GetInstance()->EndPartialFrame(drawn); }
};

}  // namespace

TWindowRenderer* GetProgramRenderer()
{
    // A function-local static: one adapter for the whole program, built on the first call. Every
    // caller gets the same pointer, and no caller owns it, the window manager included.
    static TProgramRenderer renderer;
    return &renderer;
}
