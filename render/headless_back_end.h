// THeadlessBackEnd: a display back end without a window. Frames are drawn
// into a back buffer in memory and presented to a HeadlessPresenter, which
// keeps the last one (tests, screenshots, runs without a display).
//
// Drawing into a texture happens in the texture's own surface: modes 0 to 3
// draw over the texture's pixels, mode 4 draws into a cleared scratch surface
// whose coverage (the drawn colour: all three channels carry it) becomes the
// texture's alpha at the end. As on the screen, only the part of the texture
// inside the display size is drawn.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/presenter.h"
#include "platform/raster_device.h"
#include "platform/raster_surface.h"
#include "render/render_back_end.h"

class THeadlessBackEnd : public TRenderBackEnd {
public:
    // A display of width x height pixels; viewport, display and clip
    // rectangles are the whole display.
    THeadlessBackEnd(int32_t width, int32_t height);

    platform::RasterDevice* GetDevice() override { return &m_device; }
    bool IsDeviceReady() override { return !m_lost; }
    void SetDeviceLost() override { m_lost = true; }
    bool BeginDraw() override;
    void EndDraw(bool present) override;
    // The present copies only these rectangles into the presenter's frame,
    // as a window's presenter copies only what changed.
    void LimitPresent(const std::vector<TRect>& changed) override;
    bool BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode) override;
    void EndRenderTarget() override;
    bool IsMaskTargetActive() const override { return m_target && m_targetMode == 4; }
    platform::Surface* GetBackBuffer() override { return &m_backBuffer; }

    // Makes a lost device usable again.
    void Restore() { m_lost = false; }
    bool IsInScene() const { return m_inScene; }
    platform::HeadlessPresenter& GetPresenter() { return m_presenter; }

private:
    platform::Surface m_backBuffer;
    platform::RasterDevice m_device;
    platform::HeadlessPresenter m_presenter;
    bool m_lost = false;
    bool m_inScene = false;
    bool m_presentLimited = false;  // the frame being drawn changed m_presentLimit only
    std::vector<platform::Rect> m_presentLimit;
    std::shared_ptr<TRenderTexture> m_target;
    int32_t m_targetMode = 0;
    // Mode 4 and unknown modes draw here.
    platform::Surface m_scratch;
};
