/*
 * Applies the shared render state in m_state to the raster device. ApplyDeviceViewport turns a
 * rectangle in display units into a device viewport that is clipped to the display and scaled to
 * back-buffer pixels. ApplyInitialDeviceState sets blending, filtering, alpha test and identity
 * world and view transforms. It also builds a perspective projection from the visible area and
 * stores it in m_state.
 */
#include "render/render_back_end.h"

#include <algorithm>
#include <cmath>

platform::Matrix4 ToDeviceMatrix(const TMat4& m)
{
    platform::Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[r][c] = m.m[r][c];
    return out;
}

bool TRenderBackEnd::ApplyDeviceViewport(const TRect& rect)
{
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return false;

    // A display rectangle with inverted edges gives a size of 0 rather than a negative one.
    const int32_t width = std::max(m_state.displayRect.right - m_state.displayRect.left, 0);
    const int32_t height = std::max(m_state.displayRect.bottom - m_state.displayRect.top, 0);

    platform::Viewport viewport;
    const bool visible = rect.left < rect.right && rect.top < rect.bottom && rect.left < width &&
                         rect.top < height && rect.right > 0 && rect.bottom > 0;
    if (!visible) {
        // Nothing of it is on the display: an empty viewport draws nothing
        // (clamping it would leave a one-pixel strip at the display's edge).
        viewport.x = std::clamp(rect.left, 0, std::max(width - 1, 0));
        viewport.y = std::clamp(rect.top, 0, std::max(height - 1, 0));
        return device->SetViewport(viewport);
    }

    // Clipped to the display: (-10, 20, 900, 300) on 800 x 600 gives x 0, y 20, width 800, height
    // 280.
    int32_t left = std::max(rect.left, 0);
    int32_t top = std::max(rect.top, 0);
    int32_t right = std::min(std::max(rect.right, left), width);
    int32_t bottom = std::min(std::max(rect.bottom, top), height);
    viewport.x = left;
    viewport.y = top;
    viewport.width = right - left;
    viewport.height = bottom - top;

    float scale = 1.0f;
    // Only when the back end reports a scale. Each value is rounded half up, so at scale 1.5 a
    // width of 800 becomes 1200.
    if (GetDisplayScale(scale)) {
        const auto scaled = [scale](int32_t value) { return static_cast<int32_t>(value * scale + 0.5f); };
        viewport.x = scaled(viewport.x);
        viewport.y = scaled(viewport.y);
        viewport.width = scaled(viewport.width);
        viewport.height = scaled(viewport.height);
        // The check on 0 keeps the divisions below from dividing by zero. If rounding pushes the
        // right or bottom edge past the scaled display, the size is cut back to end at
        // scaled(width) or scaled(height).
        if (scale != 0.0f) {
            if (static_cast<float>(width) < static_cast<float>(viewport.x + viewport.width) / scale)
                viewport.width = scaled(width) - viewport.x;
            if (static_cast<float>(height) < static_cast<float>(viewport.y + viewport.height) / scale)
                viewport.height = scaled(height) - viewport.y;
        }
    }
    return device->SetViewport(viewport);
}

void TRenderBackEnd::ApplyInitialDeviceState(platform::RasterDevice& device)
{
    m_state.depthTest = true;
    m_state.depthWrite = true;
    device.SetBlendFactors(platform::BlendFactor::SourceAlpha, platform::BlendFactor::InverseSourceAlpha);
    device.SetBlendEnabled(true);
    device.SetTextureFilter(platform::TextureFilter::Linear);
    device.SetTextureStage(platform::TextureStage{});
    device.SetAlphaTest(true, 1);

    device.SetTransform(platform::TransformState::World, platform::Matrix4::Identity());
    device.SetTransform(platform::TransformState::View, platform::Matrix4::Identity());
    TRect r;
    // The projection covers the part of the viewport that lies inside both the display and the
    // clip rectangle. If that part is empty, neither the device's projection nor
    // m_state.projection changes.
    r.Intersect(m_state.viewport, m_state.displayRect);
    r.Intersect(r, m_state.clipRect);
    if (r.right > r.left && r.bottom > r.top) {
        // The aspect is height over width, so an 800 x 600 area gives 0.75.
        const float aspect = static_cast<float>(r.bottom - r.top) / static_cast<float>(r.right - r.left);
        TMat4 projection;
        projection.SetPerspective(m_state.nearPlane, m_state.farPlane, 0.7853982f, aspect, TVec2(0.0f, 0.0f));
        m_state.projection = projection;
        device.SetTransform(platform::TransformState::Projection, ToDeviceMatrix(projection));
    }
}
