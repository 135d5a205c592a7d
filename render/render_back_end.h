// TRenderBackEnd: the display back end under TRenderer. It owns the drawing
// device and the screen's back buffer, opens, closes and presents frames,
// draws into textures, and keeps the device-side drawing state that the
// renderer reads and writes (viewport, display and clip rectangles, blend
// mode, projection, texel offset, device capabilities). The display code
// derives the real back end from it; HeadlessBackEnd keeps frames in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/math_types.h"
#include "platform/raster_device.h"
#include "platform/raster_surface.h"
#include "render/renderer.h"

// The matrix as the device takes it (the same rows and columns).
platform::Matrix4 ToDeviceMatrix(const TMat4& matrix);

// Device-side drawing state.
struct TRenderDeviceState {
    // Current viewport, screen pixels.
    TRect viewport;
    // (0, 0, width, height) of the display mode.
    TRect displayRect;
    // The clip rectangle applied to the device.
    TRect clipRect;
    // Saved viewports, the most recent last.
    std::vector<TRect> viewportStack;
    // -1 before the first SetBlendMode.
    int32_t blendMode = -1;
    TMat4 projection;
    bool projectionStale = true;
    float nearPlane = 0.1f;
    float farPlane = 1000.0f;
    // Added to the edges of the 2D projection; the display's one-time texel
    // test may change it.
    float texelOffset = -0.5f;
    // There is no depth buffer: the flags only record what was asked.
    bool depthTest = false;
    bool depthWrite = false;
    // Device capabilities.
    bool squareTexturesOnly = false;
    bool noGouraudSpecular = false;
};

class TRenderBackEnd {
public:
    virtual ~TRenderBackEnd() = default;

    TRenderDeviceState& GetState() { return m_state; }
    const TRenderDeviceState& GetState() const { return m_state; }

    // The drawing device; null while there is none.
    virtual platform::RasterDevice* GetDevice() = 0;
    // The device exists and is not lost.
    virtual bool IsDeviceReady() = 0;
    // The device must not be used until the display restores it.
    virtual void SetDeviceLost() = 0;
    // Opens a frame: the device viewport becomes the current viewport clamped
    // to the display. False: skip the frame.
    virtual bool BeginDraw() = 0;
    // Closes the frame and, when asked, presents it.
    virtual void EndDraw(bool present) = 0;
    // The frame being drawn changes the back buffer only inside these
    // rectangles (screen pixels, apart; none: nothing changed): the next
    // present looks only there. For this frame alone; a back end that cannot
    // use it ignores it.
    virtual void LimitPresent(const std::vector<TRect>& changed) { (void)changed; }
    // Starts drawing into the texture in a mode of 0 to 4 (mode 4: only the
    // texture's alpha channel receives the drawing, as coverage); it pushes
    // the texture's rectangle as the viewport and begins a frame. False when
    // that fails; nothing is then changed.
    virtual bool BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode) = 0;
    // Ends drawing into the texture; nothing when none is active.
    virtual void EndRenderTarget() = 0;
    // A texture is being drawn into in mode 4.
    virtual bool IsMaskTargetActive() const = 0;
    // The screen's back buffer; null when there is none.
    virtual platform::Surface* GetBackBuffer() = 0;
    // True while the frame is drawn scaled (the program is embedded in a
    // parent window), with the factor in `scale`.
    virtual bool GetDisplayScale(float& scale)
    {
        scale = 1.0f;
        return false;
    }

    // Sets the device viewport to the rectangle clamped to the display (and
    // scaled by the display scale when that is on). A rectangle that does not
    // overlap the display gives an empty viewport. False when the device
    // refuses it or there is no device.
    bool ApplyDeviceViewport(const TRect& rect);

protected:
    // The state a new device starts with: alpha blending, linear filtering,
    // texture times diffuse, the alpha test (alpha below 1 is not drawn),
    // identity world and view, the perspective projection for the display.
    void ApplyInitialDeviceState(platform::RasterDevice& device);

private:
    TRenderDeviceState m_state;
};
