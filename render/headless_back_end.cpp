/*
 * Draws frames through a raster device into a back buffer held in memory and hands each finished
 * frame to a presenter. BeginDraw and EndDraw bracket a frame, and LimitPresent narrows what the
 * next present copies. BeginRenderTarget and EndRenderTarget send drawing to a texture's surface
 * or to a scratch surface and push or pop the viewport, switching back to the back buffer
 * afterwards. While the device is lost, BeginDraw and BeginRenderTarget refuse until Restore.
 */
#include "render/headless_back_end.h"

#include <algorithm>
#include <utility>

THeadlessBackEnd::THeadlessBackEnd(int32_t width, int32_t height)
{
    // Negative sizes become an empty back buffer.
    m_backBuffer.Reset(std::max(width, 0), std::max(height, 0));
    TRenderDeviceState& state = GetState();
    state.viewport = TRect(0, 0, m_backBuffer.Width(), m_backBuffer.Height());
    state.displayRect = state.viewport;
    state.clipRect = state.viewport;
    m_device.SetRenderTarget(&m_backBuffer);
    ApplyInitialDeviceState(m_device);
}

bool THeadlessBackEnd::BeginDraw()
{
    if (m_lost)
        return false;
    // The viewport alone, without the clip rectangle.
    ApplyDeviceViewport(GetState().viewport);
    m_inScene = true;
    return true;
}

void THeadlessBackEnd::EndDraw(bool present)
{
    // A limit holds for the frame that ends here only.
    const bool limited = std::exchange(m_presentLimited, false);
    if (!m_inScene)
        return;
    m_inScene = false;
    if (!present)
        return;
    if (limited)
        m_presenter.LimitNextCopy(std::move(m_presentLimit));
    m_presenter.Present(m_backBuffer);
}

void THeadlessBackEnd::LimitPresent(const std::vector<TRect>& changed)
{
    // The previous rectangles are replaced, never added to, which also discards whatever the move
    // in EndDraw left behind.
    m_presentLimit.clear();
    for (const TRect& r : changed)
        m_presentLimit.push_back(platform::Rect{r.left, r.top, r.right, r.bottom});
    m_presentLimited = true;
}

bool THeadlessBackEnd::BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode)
{
    if (m_lost || !texture)
        return false;
    const TRenderSurfaceInfo info = texture->GetRenderSurface();
    if (info.surface == nullptr || info.surface->IsEmpty())
        return false;
    m_target = texture;
    m_targetMode = mode;
    // Modes 0 to 3 draw straight into the texture; every other mode draws into the scratch
    // surface.
    if (mode >= 0 && mode <= 3) {
        m_device.SetRenderTarget(info.surface);
    } else {
        // Starts from zero, as the colour fill of the back buffer would.
        m_scratch.Reset(info.surface->Width(), info.surface->Height());
        m_device.SetRenderTarget(&m_scratch);
    }
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->PushViewport(TRect(0, 0, info.width, info.height));
    // Undoes the target, the device target and the viewport, so a failed call leaves drawing aimed
    // at the back buffer.
    if (!BeginDraw()) {
        m_target.reset();
        m_device.SetRenderTarget(&m_backBuffer);
        renderer->PopViewport();
        return false;
    }
    return true;
}

void THeadlessBackEnd::EndRenderTarget()
{
    if (!m_target)
        return;
    EndDraw(false);
    m_device.SetRenderTarget(&m_backBuffer);
    TRenderer::GetInstance()->PopViewport();

    const TRenderSurfaceInfo info = m_target->GetRenderSurface();
    platform::Surface* surface = info.surface;
    const TRect& display = GetState().displayRect;
    if (surface != nullptr && info.alpha) {
        const int32_t width = std::min(info.width, surface->Width());
        const int32_t height = std::min(info.height, surface->Height());
        // Modes 0, 2 and 3 make the texture opaque; mode 1 keeps the alpha left by drawing, and
        // any other mode leaves the texture unchanged.
        if (m_targetMode == 0 || m_targetMode == 2 || m_targetMode == 3) {
            for (int32_t y = 0; y < height; ++y) {
                uint32_t* row = surface->Row(y);
                for (int32_t x = 0; x < width; ++x)
                    row[x] |= 0xFF000000u;
            }
        } else if (m_targetMode == 4) {
            // Each texel's alpha becomes the drawn coverage; in this mode the
            // three colour channels carry the same value.
            const int32_t copyWidth = std::min(width, display.right);
            const int32_t copyHeight = std::min(height, display.bottom);
            for (int32_t y = 0; y < copyHeight; ++y) {
                uint32_t* row = surface->Row(y);
                const uint32_t* drawn = m_scratch.Row(y);
                for (int32_t x = 0; x < copyWidth; ++x)
                    row[x] = (row[x] & 0x00FFFFFFu) | ((drawn[x] & 0xFFu) << 24);
            }
        }
    }
    // Frees the scratch memory between render targets.
    m_scratch.Reset(0, 0);
    m_target.reset();
}
