// TWindowRenderer: what the window system needs of the renderer to draw the
// window tree and frames. Windows draw through the one the window manager
// holds (TWindowManager::GetRenderer): in the program GetProgramRenderer,
// which hands every call to TRenderer; in tests a recording one.
#pragma once

#include "framework/math_types.h"

class TWindowRenderer {
public:
    virtual ~TWindowRenderer() = default;

    // The clip stack: the top rectangle, (0, 0, 0, 0) when the stack is empty.
    virtual TRect GetClipRect() = 0;
    virtual void PushClipRect(const TRect& rect) = 0;
    virtual void PopClipRect() = 0;

    // The viewport stack: drawing inside a viewport uses its coordinates.
    virtual TRect GetViewport() = 0;
    virtual void PushViewport(const TRect& rect) = 0;
    virtual void PopViewport() = 0;

    virtual void FillRect(const TRect& rect, const TColorF& color) = 0;

    // Begins a frame; false when no frame can be drawn now.
    virtual bool BeginDraw() = 0;
    // Ends the frame begun by BeginDraw and presents it.
    virtual void EndFrame() = 0;
    // Before EndFrame: this frame changed nothing outside the rectangle
    // (screen pixels), so presenting it may look only there.
    virtual void LimitFrame(const TRect& changed) { (void)changed; }

    // Frames drawn by their difference from the last: between the two calls
    // the draws are recorded; EndRecordedFrame draws where they differ and
    // gives the rectangle drawn. False from Begin: not here; false from End:
    // nothing was drawn, the frame is to be drawn as usual.
    virtual bool BeginRecordedFrame() { return false; }
    virtual bool EndRecordedFrame(TRect& changed)
    {
        changed = TRect();
        return false;
    }
    // A frame drawn only inside a rectangle, straight into the last frame:
    // false from Begin when that frame is not kept (it is to be recorded or
    // drawn whole); End takes the rectangle drawn in and limits the present
    // to it.
    virtual bool BeginPartialFrame() { return false; }
    virtual void EndPartialFrame(const TRect& drawn) { LimitFrame(drawn); }
};

// The program's renderer (TRenderer::GetInstance) behind the interface.
TWindowRenderer* GetProgramRenderer();
