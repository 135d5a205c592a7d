/*
 * Implements the singleton TRenderer, which turns the program's 2D and 3D drawing calls into calls
 * on the raster device owned by the back end, reading and writing that back end's
 * TRenderDeviceState (viewport, clip, blend mode, projection). A frame runs BeginDraw, then
 * Begin2d or Begin3d around the draws with their End calls, then EndFrame, which may draw the
 * statistics overlay and presents. Inside a frame, BeginRecordedFrame and EndRecordedFrame capture
 * the draws and replay only the areas that differ from the last recording. BeginPartialFrame and
 * EndPartialFrame let later frames redraw parts of the back buffer while keeping that recording
 * usable. Viewports and clip rectangles are kept on stacks and reach the device as their
 * intersection, and BeginRenderTarget redirects a whole frame into a texture.
 */
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/log.h"
#include "framework/platform_timer.h"
#include "framework/settings.h"
#include "platform/frame_damage.h"
#include "platform/raster_device.h"
#include "render/render_back_end.h"
#include "ui/text_layout.h"

namespace {

// Owns the one renderer: GetInstance creates it on first use and DestroyInstance deletes it, so a
// later GetInstance builds a fresh one.
std::unique_ptr<TRenderer> g_renderer;

// trunc(value x 255) as an integer; NaN gives 0 and values beyond the range
// of a 64-bit integer saturate.
int64_t Truncate255(float value)
{
    // Scaled in double so that large floats keep their magnitude; 0.5 gives 127.5, which truncates
    // to 127.
    const double scaled = static_cast<double>(value) * 255.0;
    // NaN is the only value that compares unequal to itself.
    if (!(scaled == scaled))
        return 0;
    // The clamp keeps the cast inside int64_t's range (about ±9.22e18), because converting an
    // out-of-range double to an integer is undefined.
    return static_cast<int64_t>(std::clamp(scaled, -9.0e18, 9.0e18));
}

// Maps the renderer's primitive codes to the device's; any other code returns false and leaves
// `type` unset, and Draw then logs and refuses the call.
bool ToPrimitiveType(int32_t code, platform::PrimitiveType& type)
{
    switch (code) {
    case kPrimitiveLineList:
        type = platform::PrimitiveType::LineList;
        return true;
    case kPrimitiveTriangleList:
        type = platform::PrimitiveType::TriangleList;
        return true;
    case kPrimitiveTriangleStrip:
        type = platform::PrimitiveType::TriangleStrip;
        return true;
    case kPrimitiveTriangleFan:
        type = platform::PrimitiveType::TriangleFan;
        return true;
    default:
        return false;
    }
}

// The colour-fill value of a colour in the surfaces' format (ARGB, 8 bits a
// channel): each component times its channel mask, truncated, masked.
uint32_t FillValue(const TColorF& colour)
{
    // Components are clamped to [0, 1] first, so the product never exceeds the mask, and the final
    // & drops the bits below the channel: r = 0.5 gives 0.5 x 0x00FF0000 = 0x7F8000, masked to
    // 0x7F0000.
    const auto channel = [](float component, uint32_t mask) -> uint32_t {
        const double value = static_cast<double>(std::clamp(component, 0.0f, 1.0f)) * mask;
        if (!(value > 0.0))
            return 0;  // also NaN
        return static_cast<uint32_t>(value) & mask;
    };
    // The four masks share no bits, so adding the channels is the same as OR-ing them: opaque
    // white gives 0xFFFFFFFF.
    return channel(colour.a, 0xFF000000u) + channel(colour.b, 0x000000FFu) + channel(colour.g, 0x0000FF00u) +
           channel(colour.r, 0x00FF0000u);
}

bool IsEmpty(const TRect& r)
{
    // Zero-width, zero-height and inverted rectangles all count as empty.
    return r.right <= r.left || r.bottom <= r.top;
}

// The rectangle moved by (dx, dy) and limited to `bounds`; computed wide so
// that far-off rectangles cannot overflow.
TRect ShiftAndClip(const TRect& r, int32_t dx, int32_t dy, const TRect& bounds)
{
    // Taking max(low, high) as the upper limit keeps std::clamp's requirement low <= high when the
    // bounds are inverted; every value then becomes `low`.
    const auto clampTo = [](int64_t value, int32_t low, int32_t high) {
        return static_cast<int32_t>(std::clamp<int64_t>(value, low, std::max(low, high)));
    };
    TRect out;
    // Example: r (10, 10, 50, 50), dx 100, dy 20, bounds (100, 20, 140, 60) give left 110, top 30,
    // right min(150, 140) = 140, bottom min(70, 60) = 60.
    out.left = clampTo(int64_t{r.left} + dx, bounds.left, bounds.right);
    out.top = clampTo(int64_t{r.top} + dy, bounds.top, bounds.bottom);
    out.right = clampTo(int64_t{r.right} + dx, bounds.left, bounds.right);
    out.bottom = clampTo(int64_t{r.bottom} + dy, bounds.top, bounds.bottom);
    return out;
}

}  // namespace

// ---- Quad builder ------------------------------------------------------------

void BuildQuadVertices(const TVec2& offset, TLitVertex out[4], TVec2 corners[4], const TVec2& uvTopLeft,
                       const TVec2& uvBottomRight, const TMat3& transform, float alpha, const TColorF& tint)
{
    // Alpha is clamped to 0 to 255, while the tint channels keep only their low 8 bits: alpha 2.0
    // gives 255, and a tint of 0.5 gives 127.
    const uint32_t a = static_cast<uint32_t>(std::clamp<int64_t>(Truncate255(alpha), 0, 255));
    const uint32_t r = static_cast<uint32_t>(Truncate255(tint.r)) & 0xFFu;
    const uint32_t g = static_cast<uint32_t>(Truncate255(tint.g)) & 0xFFu;
    const uint32_t b = static_cast<uint32_t>(Truncate255(tint.b)) & 0xFFu;
    TColor32 diffuse;
    // Packed as ARGB: alpha 1 with tint (1, 0.5, 0) gives 0xFFFF7F00.
    diffuse.SetValue((a << 24) | (r << 16) | (g << 8) | b);
    TColor32 specular;
    specular.SetValue(0xFF000000u);

    // Texture coordinates follow the corner order top-left, top-right, bottom-right, bottom-left,
    // which the callers draw as a triangle fan.
    const float us[4] = {uvTopLeft.x, uvBottomRight.x, uvBottomRight.x, uvTopLeft.x};
    const float vs[4] = {uvTopLeft.y, uvTopLeft.y, uvBottomRight.y, uvBottomRight.y};
    for (int i = 0; i < 4; ++i) {
        // The corners are transformed in place, so the caller's array holds the transformed points
        // afterwards, without the offset.
        corners[i] = corners[i] * transform;
        TLitVertex& vertex = out[i];
        vertex = TLitVertex();
        vertex.x = corners[i].x + offset.x;
        vertex.y = corners[i].y + offset.y;
        vertex.z = 0.1f;
        vertex.reserved = 0.5f;
        vertex.diffuse = diffuse;
        vertex.specular = specular;
        vertex.u = us[i];
        vertex.v = vs[i];
    }
}

// ---- Instance ----------------------------------------------------------------

TRenderer* TRenderer::GetInstance()
{
    if (!g_renderer)
        g_renderer.reset(new TRenderer());
    return g_renderer.get();
}

void TRenderer::DestroyInstance()
{
    g_renderer.reset();
}

TRenderer::~TRenderer()
{
    // The overlay layout and clip stack are released first, then the texture is unbound from the
    // device while the back end still exists (GetDevice goes through it), and only then are the
    // texture and the back end dropped.
    m_overlayLayout.reset();
    m_overlayText = TSharedString();
    m_clipStack.clear();
    if (platform::RasterDevice* device = GetDevice())
        device->SetTexture(nullptr);
    m_texture.reset();
    m_backEnd.reset();
}

void TRenderer::SetBackEnd(std::unique_ptr<TRenderBackEnd> backEnd)
{
    // The old device is told to drop its texture before the move destroys the old back end.
    if (platform::RasterDevice* device = GetDevice())
        device->SetTexture(nullptr);
    m_backEnd = std::move(backEnd);
}

platform::RasterDevice* TRenderer::GetDevice() const
{
    // Null both when there is no back end and when the back end has no device.
    return m_backEnd ? m_backEnd->GetDevice() : nullptr;
}

bool TRenderer::IsMaskTargetActive() const
{
    return m_backEnd && m_backEnd->IsMaskTargetActive();
}

bool TRenderer::GetDisplayScale(float& scale) const
{
    // Set before the call so that callers still get 1 when there is no back end.
    scale = 1.0f;
    return m_backEnd && m_backEnd->GetDisplayScale(scale);
}

bool TRenderer::IsSquareTexturesOnly() const
{
    return m_backEnd && m_backEnd->GetState().squareTexturesOnly;
}

// ---- Frames ------------------------------------------------------------------

namespace {

platform::Rect Bounding(const platform::Rect& a, const platform::Rect& b)
{
    return platform::Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom)};
}

// Adds a rectangle to rectangles apart from one another, keeping them apart:
// those it overlaps are joined with it into the rectangle around them.
void AddApart(std::vector<platform::Rect>& rects, platform::Rect added)
{
    // Empty rectangles add nothing.
    if (added.IsEmpty())
        return;
    // The scan starts over after each join, because the grown rectangle may now overlap ones
    // already passed. Example: with (0,0,10,10) and (20,0,30,10) present, adding (5,0,25,10) joins
    // the first into (0,0,25,10), then the second into (0,0,30,10), and a single rectangle
    // remains.
    for (bool joined = true; joined;) {
        joined = false;
        for (size_t i = 0; i < rects.size(); ++i) {
            if (!rects[i].Intersect(added).IsEmpty()) {
                added = Bounding(added, rects[i]);
                rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
                joined = true;
                break;
            }
        }
    }
    rects.push_back(added);
}

}  // namespace

bool TRenderer::BeginDraw()
{
    // Cleared so that LimitPresent never uses the recorded areas of an earlier frame.
    m_areasThisFrame = false;
    // True only when a back end exists and it opened a frame; a false result means the frame is
    // skipped.
    m_drawing = m_backEnd && m_backEnd->BeginDraw();
    return m_drawing;
}

void TRenderer::EndFrame()
{
    m_drawing = false;

    // The ring holds the end times of the last 15 frames; when it wraps, the
    // oldest of them (slot 0) lies 14 frame intervals back.
    const uint32_t now = GetPlatformTimer();
    // Example: 15 frame ends spread over 280 ms hold 14 intervals, so the rate is 14 x 1000 / 280
    // = 50 FPS. The unsigned subtraction stays correct across a timer wrap, and a zero span keeps
    // the previous rate rather than dividing by zero.
    m_frameTimes[m_frameIndex] = now;
    m_frameIndex = (m_frameIndex + 1) % kFrameRing;
    if (m_frameIndex == 0) {
        const uint32_t span = now - m_frameTimes[0];
        if (span != 0)
            m_framesPerSecond = static_cast<float>((kFrameRing - 1) * 1000.0 / span);
    }

    if (m_overlayOn) {
        // The config values are read with atoi, so a missing or non-numeric value shows as 0.
        m_overlayText = TSharedString::Format(
            "Fernhollow Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %d<tab "
            "pos='150'>TexMem: %d<br>",
            4, 0, 13, 2, static_cast<double>(m_framesPerSecond), std::atoi(GetConfig("current_sprite_count").CStr()), 0,
            std::atoi(GetConfig("texture_ram_allocated").CStr()));
        // Begin2d refuses when 2D or 3D is already open, so End2d runs only when this call opened
        // it.
        const bool began = Begin2d();
        // The drawing flag is already clear: this writes a black box into the
        // back buffer under the text.
        FillRect(TRect(0, 0, 300, 60), TColorF(0.0f, 0.0f, 0.0f, 0.0f));
        DrawOverlayText();
        if (began)
            End2d();
    }

    // EndDraw(true) closes the frame and presents it.
    if (m_backEnd)
        m_backEnd->EndDraw(true);
}

bool TRenderer::BeginRecordedFrame()
{
    // Recording is refused without an open screen frame, while drawing into a texture, when
    // already recording, while a draw or span observer is set, or while the device is not ready;
    // each case returns false and changes nothing.
    if (!m_backEnd || !m_drawing || m_drawingIntoTexture || m_recordingFrame || m_drawObserver || m_spanObserver ||
        !m_backEnd->IsDeviceReady())
        return false;
    float scale = 1.0f;
    // Only unscaled frames are recorded.
    if (m_backEnd->GetDisplayScale(scale) && scale != 1.0f)
        return false;
    platform::RasterDevice* device = GetDevice();
    platform::Surface* back = m_backEnd->GetBackBuffer();
    // The device must be drawing into the screen's back buffer, because the replay writes there.
    if (device == nullptr || back == nullptr || device->GetRenderTarget() != back)
        return false;
    if (!m_recording)
        m_recording = std::make_shared<platform::DrawRecording>();
    device->StartRecording(m_recording.get());
    m_recordingFrame = true;
    return true;
}

bool TRenderer::EndRecordedFrame(TRect& changed)
{
    // Cleared first, so every false return leaves `changed` empty.
    changed = TRect();
    if (!m_recordingFrame)
        return false;
    m_recordingFrame = false;
    platform::RasterDevice* device = GetDevice();
    platform::Surface* back = m_backEnd ? m_backEnd->GetBackBuffer() : nullptr;
    if (device == nullptr || !device->StopRecording() || back == nullptr || device->GetRenderTarget() != back) {
        // Any failure drops the recorded state, so the next recorded frame replays the whole back
        // buffer.
        m_recordedValid = false;
        return false;
    }
    // The back buffer holds the last recorded frame only while nothing else
    // wrote to it since.
    const platform::Surface::Stamp stamp = back->GetStamp();
    std::vector<platform::Rect> areas;
    // Only comparing against the last recording is meaningful when the back buffer is the same
    // surface at the same version as after the last replay.
    if (m_recordedValid && m_lastRecording && stamp.surface == m_recordedSurface &&
        stamp.version == m_recordedVersion) {
        areas = platform::FrameDamage(m_lastRecording->Records(), m_recording->Records());
        // Where frames drawn in part left other pixels than the last
        // recording's, this one's are drawn anew.
        for (const TRect& r : m_drawnInPart)
            AddApart(areas, platform::Rect{r.left, r.top, r.right, r.bottom});
    } else {
        // Otherwise everything is redrawn: the whole back buffer is the single area.
        areas.push_back(back->Bounds());
    }
    // The replay covers the parts drawn since the last recording, so they are forgotten.
    m_drawnInPart.clear();
    // The recording is drawn again, but only inside the areas.
    device->Replay(*m_recording, areas);
    m_recordedAreas.clear();
    // `changed` is the union, while m_recordedAreas keeps the pieces: areas (0,0,10,10) and
    // (90,90,100,100) give changed (0,0,100,100) and two recorded areas.
    for (const platform::Rect& area : areas) {
        const TRect r(area.left, area.top, area.right, area.bottom);
        if (!IsEmpty(r))
            m_recordedAreas.push_back(r);
        if (IsEmpty(changed))
            changed = r;
        else
            changed.Union(changed, r);
    }
    // The stamp after the replay is kept, so BeginPartialFrame and the next EndRecordedFrame can
    // tell whether anything else has written to the buffer since.
    const platform::Surface::Stamp after = back->GetStamp();
    m_recordedSurface = after.surface;
    m_recordedVersion = after.version;
    m_recordedValid = true;
    m_recordedChange = changed;
    m_areasThisFrame = true;
    // This frame's recording becomes the one the next frame is compared with.
    std::swap(m_recording, m_lastRecording);
    return true;
}

bool TRenderer::BeginPartialFrame()
{
    // A partial frame needs a valid recorded frame and no overlay, in addition to the same
    // conditions as recording.
    if (!m_backEnd || !m_drawing || m_drawingIntoTexture || m_recordingFrame || m_overlayOn || !m_recordedValid ||
        !m_backEnd->IsDeviceReady())
        return false;
    float scale = 1.0f;
    if (m_backEnd->GetDisplayScale(scale) && scale != 1.0f)
        return false;
    platform::RasterDevice* device = GetDevice();
    platform::Surface* back = m_backEnd->GetBackBuffer();
    if (device == nullptr || back == nullptr || device->GetRenderTarget() != back)
        return false;
    // Nothing but the frames drawn since wrote to the back buffer.
    const platform::Surface::Stamp stamp = back->GetStamp();
    // True only when the back buffer still holds exactly what the last replay or partial frame
    // left there.
    return stamp.surface == m_recordedSurface && stamp.version == m_recordedVersion;
}

void TRenderer::EndPartialFrame(const TRect& drawn)
{
    platform::Surface* back = m_backEnd ? m_backEnd->GetBackBuffer() : nullptr;
    // A different back-buffer surface voids the recorded state; the present is still limited to
    // what was drawn.
    if (back == nullptr || back->GetStamp().surface != m_recordedSurface) {
        m_recordedValid = false;
        LimitPresent(drawn);
        return;
    }
    // Only the part of the drawn rectangle inside the back buffer is remembered.
    const platform::Rect part = platform::Rect{drawn.left, drawn.top, drawn.right, drawn.bottom}.Intersect(
        back->Bounds());
    if (!part.IsEmpty()) {
        std::vector<platform::Rect> apart;
        apart.reserve(m_drawnInPart.size() + 1);
        for (const TRect& r : m_drawnInPart)
            apart.push_back(platform::Rect{r.left, r.top, r.right, r.bottom});
        AddApart(apart, part);
        // A few rectangles at most: beyond that, the one around them all.
        constexpr size_t kMostParts = 8;
        // Example: nine separate rectangles collapse into the one rectangle that bounds all of
        // them.
        if (apart.size() > kMostParts) {
            platform::Rect all = apart.front();
            for (const platform::Rect& r : apart)
                all = Bounding(all, r);
            apart.assign(1, all);
        }
        m_drawnInPart.clear();
        for (const platform::Rect& r : apart)
            m_drawnInPart.emplace_back(r.left, r.top, r.right, r.bottom);
    }
    // The new version includes this partial frame's own writes, so they do not count as a foreign
    // change at the next check.
    m_recordedVersion = back->GetStamp().version;
    LimitPresent(drawn);
}

void TRenderer::LimitPresent(const TRect& changed)
{
    // Without a back end, outside a frame, or with the overlay on, nothing is limited and the
    // whole frame is presented.
    if (!m_backEnd || !m_drawing || m_overlayOn)
        return;
    // This frame's recorded rectangles, apart: their union may hold much
    // that did not change (two changes in far corners).
    if (m_areasThisFrame && changed == m_recordedChange && !m_recordedAreas.empty())
        m_backEnd->LimitPresent(m_recordedAreas);
    else
        m_backEnd->LimitPresent({changed});
}

void TRenderer::DrawOverlayText()
{
    // A layout of 512 x 512 in the default font, size 16, red.
    if (!m_overlayLayout)
        m_overlayLayout = CreateTextLayout(TSharedString(), 512, 512, 0, TSharedString(), 16,
                                           TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    m_overlayLayout->SetText(m_overlayText);
    TTextDrawParams params;
    params.rect = TRect(0, 0, 512, 512);
    m_overlayLayout->Draw(params);
}

// ---- Drawing modes -----------------------------------------------------------

bool TRenderer::Begin2d()
{
    if (m_in2d) {
        LogPrintf("Begin2d called when already in Begin2d state");
        return false;
    }
    if (m_in3d) {
        LogPrintf("Begin2d called when already in Begin3d state");
        return false;
    }
    platform::RasterDevice* device = GetDevice();
    // Device clipping is switched off in 2D and on in 3D.
    if (device != nullptr)
        device->SetClipping(false);
    // Code 3 selects clamp addressing, the default case in SetTextureAddress.
    SetTextureAddress(3);
    SetBlendMode(0);
    SetTextureFilter(1);
    if (m_backEnd) {
        m_backEnd->GetState().depthTest = false;
        m_backEnd->GetState().depthWrite = false;
    }
    // Cull code 1 turns culling off.
    SetCullMode(1);
    if (device != nullptr) {
        device->SetTransform(platform::TransformState::World, platform::Matrix4::Identity());
        device->SetTransform(platform::TransformState::View, platform::Matrix4::Identity());
    }
    if (m_backEnd)
        m_backEnd->GetState().projectionStale = true;
    m_in2d = true;
    return true;
}

void TRenderer::End2d()
{
    if (!m_in2d) {
        LogPrintf("End2d called when not in Begin2d state");
        return;
    }
    // Also clears m_texture, so the next 2D pass starts with no texture bound.
    SetTexture(nullptr);
    if (platform::RasterDevice* device = GetDevice()) {
        device->SetTransform(platform::TransformState::World, platform::Matrix4::Identity());
        device->SetTransform(platform::TransformState::View, platform::Matrix4::Identity());
    }
    m_in2d = false;
}

bool TRenderer::Begin3d()
{
    if (m_in2d) {
        LogPrintf("Begin3d called when already in Begin2d state");
        return false;
    }
    if (m_in3d) {
        LogPrintf("Begin3d called when already in Begin3d state");
        return false;
    }
    // Specular highlights are not drawn by the device: the specular state has
    // nothing to switch.
    if (platform::RasterDevice* device = GetDevice())
        device->SetClipping(true);
    if (m_backEnd) {
        m_backEnd->GetState().depthTest = true;
        m_backEnd->GetState().depthWrite = true;
    }
    SetBlendMode(0);
    SetTextureFilter(1);
    SetTextureAddress(1);
    SetCullMode(3);
    m_in3d = true;
    return true;
}

void TRenderer::End3d()
{
    if (!m_in3d) {
        LogPrintf("End3d called when not in Begin3d state");
        return;
    }
    // Only the flag is cleared; the device state set by Begin3d stays until something else changes
    // it.
    m_in3d = false;
}

// ---- Render state ------------------------------------------------------------

void TRenderer::SetBlendMode(int32_t mode)
{
    if (!m_backEnd)
        return;
    // The mode is stored even without a device, so GetBlendMode and ApplyStageStates see it.
    m_backEnd->GetState().blendMode = mode;
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return;
    using platform::BlendFactor;
    const bool mask = IsMaskTargetActive();
    // Mode 0 blends by source alpha, 1 turns blending off, 2 adds source times alpha, 3 scales the
    // destination by one minus the source colour, and 4 multiplies it by the source colour. With a
    // mask target, mode 0 adds source times alpha onto the destination and mode 3 becomes ordinary
    // alpha blending. Any other mode leaves the device's blend state as it was.
    switch (mode) {
    case 0:
        device->SetBlendFactors(BlendFactor::SourceAlpha, mask ? BlendFactor::One : BlendFactor::InverseSourceAlpha);
        device->SetBlendEnabled(true);
        break;
    case 1:
        device->SetBlendEnabled(false);
        break;
    case 2:
        device->SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::One);
        device->SetBlendEnabled(true);
        break;
    case 3:
        if (mask)
            device->SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
        else
            device->SetBlendFactors(BlendFactor::Zero, BlendFactor::InverseSourceColor);
        device->SetBlendEnabled(true);
        break;
    case 4:
        device->SetBlendFactors(BlendFactor::Zero, BlendFactor::SourceColor);
        device->SetBlendEnabled(true);
        break;
    default:
        break;
    }
    // The stage setup depends on the blend mode (mode 1 forces opaque alpha) and on the mask
    // target, so it is rebuilt after every change.
    ApplyStageStates();
}

int32_t TRenderer::GetBlendMode() const
{
    return m_backEnd ? m_backEnd->GetState().blendMode : -1;
}

void TRenderer::ApplyStageStates()
{
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return;
    using platform::StageArgument;
    using platform::StageOperation;
    // The texture factor is opaque white; it supplies the alpha of 255 that the stages below
    // select.
    device->SetTextureFactor(0xFFFFFFFFu);
    platform::TextureStage stage;
    if (IsMaskTargetActive()) {
        // The colour channels carry the drawn coverage; alpha is 255.
        stage.colorArg1 = device->GetTexture() != nullptr ? StageArgument::Texture : StageArgument::Diffuse;
        stage.colorArg1AlphaReplicate = true;
        stage.colorOp = StageOperation::SelectArg1;
        stage.alphaArg1 = StageArgument::TextureFactor;
        stage.alphaOp = StageOperation::SelectArg1;
    } else {
        stage.colorArg1 = StageArgument::Texture;
        stage.colorOp = StageOperation::Modulate;
        if (m_backEnd->GetState().blendMode == 1) {
            stage.alphaArg1 = StageArgument::TextureFactor;  // fully opaque
            stage.alphaOp = StageOperation::SelectArg1;
        } else {
            stage.alphaArg1 = StageArgument::Texture;
            stage.alphaOp = StageOperation::Modulate;
        }
    }
    device->SetTextureStage(stage);
}

void TRenderer::SetCullMode(int32_t mode)
{
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return;
    // Code 2 culls clockwise faces and 3 counter-clockwise ones; any other code turns culling off.
    device->SetCullMode(mode == 2   ? platform::CullMode::Clockwise
                        : mode == 3 ? platform::CullMode::CounterClockwise
                                    : platform::CullMode::None);
}

void TRenderer::SetTextureFilter(int32_t mode)
{
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return;
    // Codes other than 0 and 1 leave the filter unchanged.
    if (mode == 0)
        device->SetTextureFilter(platform::TextureFilter::Point);
    else if (mode == 1)
        device->SetTextureFilter(platform::TextureFilter::Linear);
}

void TRenderer::SetTextureAddress(int32_t code)
{
    // Code 1 wraps, 2 mirrors, and any other code clamps, in both directions.
    const platform::TextureAddress address = code == 1   ? platform::TextureAddress::Wrap
                                             : code == 2 ? platform::TextureAddress::Mirror
                                                         : platform::TextureAddress::Clamp;
    if (platform::RasterDevice* device = GetDevice())
        device->SetTextureAddress(address, address);
}

void TRenderer::SetTexture(std::shared_ptr<TRenderTexture> texture)
{
    platform::Surface* surface = nullptr;
    if (texture) {
        const TRenderSurfaceInfo info = texture->GetRenderSurface();
        // A system-memory texture is not bound: m_texture becomes null and the device's texture is
        // cleared.
        if (info.systemMemory)
            texture.reset();
        else
            surface = info.surface;
    }
    m_texture = std::move(texture);
    // While the device is not ready, only m_texture changes; BindCurrentSurface binds it at the
    // next draw.
    if (m_backEnd && m_backEnd->IsDeviceReady()) {
        if (platform::RasterDevice* device = GetDevice()) {
            device->SetTexture(surface);
            ApplyStageStates();
        }
    }
}

void TRenderer::BindCurrentSurface(platform::RasterDevice& device)
{
    // A texture can give up its surface (a display reset) or get a new one
    // while it stays bound: look it up again for every draw.
    platform::Surface* surface = m_texture ? m_texture->GetRenderSurface().surface : nullptr;
    // Rebinds, and refreshes the stage setup, only when the surface actually differs.
    if (device.GetTexture() != surface) {
        device.SetTexture(surface);
        ApplyStageStates();
    }
}

// ---- Draw calls --------------------------------------------------------------

bool TRenderer::DrawVertices(int32_t primitiveType, const TVertexArray& vertices)
{
    if (!m_in2d && !m_in3d) {
        LogPrintf("DrawVertices called when not in Begin2d or Begin3d state");
        return false;
    }
    // The observer sees every call made in 2D or 3D, including ones that Draw goes on to reject.
    if (m_drawObserver)
        m_drawObserver(primitiveType, vertices);
    return Draw("DrawVertices", primitiveType, vertices, nullptr, 0);
}

bool TRenderer::DrawIndexedVertices(int32_t primitiveType, const TVertexArray& vertices, const uint16_t* indices,
                                    int32_t indexCount)
{
    if (!m_in2d && !m_in3d) {
        LogPrintf("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return false;
    }
    // A null list is allowed only with zero indices; zero indices return true without drawing.
    if (indexCount < 0 || (indices == nullptr && indexCount > 0)) {
        LogPrintf("TRenderer::DrawIndexedVertices: bad index list (%d indices)", indexCount);
        return false;
    }
    if (indexCount == 0)
        return true;
    return Draw("DrawIndexedVertices", primitiveType, vertices, indices, indexCount);
}

bool TRenderer::DrawSpans(const platform::PaletteSpan* spans, int32_t count, int32_t originX, int32_t originY,
                          const uint32_t* palette, int32_t paletteSize, const platform::SpanDigest* spanDigest,
                          const uint64_t* paletteDigest)
{
    if (!m_in2d && !m_in3d) {
        LogPrintf("DrawSpans called when not in Begin2d or Begin3d state");
        return false;
    }
    if (count == 0)
        return true;
    // Counts above the device's span limit are refused; an empty palette with a non-null pointer
    // passes.
    if (count < 0 || spans == nullptr || static_cast<uint32_t>(count) > platform::RasterDevice::kMaxSpans ||
        palette == nullptr || paletteSize < 0) {
        LogPrintf("TRenderer::DrawSpans: bad span list (%d spans, %d colours)", count, paletteSize);
        return false;
    }
    if (!m_backEnd || !m_backEnd->IsDeviceReady())
        return false;
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return false;
    if (m_spanObserver)
        m_spanObserver(spans, count, originX, originY, palette, paletteSize);
    BindCurrentSurface(*device);
    // A failed span draw marks the device lost, so IsDeviceReady stays false until the display
    // restores it.
    if (!device->DrawSpans(spans, static_cast<uint32_t>(count), originX, originY, palette,
                           static_cast<uint32_t>(paletteSize), spanDigest, paletteDigest)) {
        m_backEnd->SetDeviceLost();
        return false;
    }
    return true;
}

bool TRenderer::Draw(const char* name, int32_t primitiveType, const TVertexArray& vertices, const uint16_t* indices,
                     int32_t indexCount)
{
    if (!m_backEnd || !m_backEnd->IsDeviceReady())
        return false;
    platform::RasterDevice* device = GetDevice();
    if (device == nullptr)
        return false;

    platform::PrimitiveType type;
    if (!ToPrimitiveType(primitiveType, type)) {
        LogPrintf("TRenderer::%s: primitive type %d is not supported", name, primitiveType);
        return false;
    }
    const int32_t kind = vertices.GetKind();
    const int32_t count = vertices.GetCount();
    if (count == 0)
        return true;
    if (count < 0 || vertices.GetVertices() == nullptr) {
        LogPrintf("TRenderer::%s: bad vertex array (%d vertices)", name, count);
        return false;
    }
    if (static_cast<uint32_t>(count) > platform::RasterDevice::kMaxVertices) {
        LogPrintf("TRenderer::%s: %d vertices are more than one draw can take", name, count);
        return false;
    }
    platform::VertexFormat format;
    // Kinds 1 and 2 are sent as lit vertices and kind 3 as screen vertices.
    if (kind == 1 || kind == 2) {
        format = platform::VertexFormat::Lit;
    } else if (kind == 3) {
        format = platform::VertexFormat::Screen;
    } else {
        // Only the makers of kinds 1 to 3 give an array vertices.
        LogPrintf("TRenderer::%s: vertex kind %d is not supported", name, kind);
        return false;
    }

    // Screen vertices skip the projection, and in 3D the projection is left as it was set. A false
    // result means the viewport has no visible part, so nothing is drawn.
    if (kind != 3 && m_in2d && !Set2dProjection(*device))
        return false;  // nothing of the viewport is visible
    BindCurrentSurface(*device);

    if (indices == nullptr) {
        // A failed non-indexed draw marks the device lost.
        if (!device->DrawPrimitive(type, format, vertices.GetVertices(), static_cast<uint32_t>(count))) {
            m_backEnd->SetDeviceLost();
            return false;
        }
        return true;
    }
    return device->DrawIndexedPrimitive(type, format, vertices.GetVertices(), static_cast<uint32_t>(count), indices,
                                        static_cast<uint32_t>(indexCount));
}

bool TRenderer::Set2dProjection(platform::RasterDevice& device)
{
    // Positions are pixels relative to the viewport's top-left corner. The
    // device viewport is the visible part r of the viewport; when the clip
    // rectangle cuts off its left or top, the projection starts that much
    // further in, so that pixels stay where they belong.
    TRenderDeviceState& state = m_backEnd->GetState();
    const TRect& v = state.viewport;
    const TRect& c = state.clipRect;
    TRect r;
    // Example: viewport (100,50,300,250), display (0,0,800,600) and clip (150,50,800,600) give r
    // (150,50,300,250), dx 50 and dy 0. With a texel offset of -0.5, left is 50.5, right 200.5,
    // top 0.5 and bottom 200.5, so viewport x 50.5 maps to -1 and 200.5 maps to +1.
    r.Intersect(v, state.displayRect);
    r.Intersect(r, c);
    if (IsEmpty(r))
        return false;
    const int64_t dx = std::max<int64_t>(int64_t{c.left} - v.left, 0);
    const int64_t dy = std::max<int64_t>(int64_t{c.top} - v.top, 0);
    const float o = state.texelOffset;
    const float left = static_cast<float>(dx) - o;
    const float right = static_cast<float>(dx + (r.right - r.left)) - o;
    const float bottom = static_cast<float>(dy + (r.bottom - r.top)) - o;
    const float top = static_cast<float>(dy) - o;

    // An off-centre orthographic projection that passes depth through.
    TMat4 m;
    m.m[0][0] = 2.0f / (right - left);
    // Top minus bottom is negative, which flips y so that the top row maps to +1.
    m.m[1][1] = 2.0f / (top - bottom);
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
    // The translation sits in row 3, the row-vector form. With the example, (50.5 + 200.5) / (50.5
    // - 200.5) = -1.673, and 50.5 x 2/150 - 1.673 = -1.
    m.m[3][0] = (left + right) / (left - right);
    m.m[3][1] = (top + bottom) / (bottom - top);
    state.projection = m;
    device.SetTransform(platform::TransformState::Projection, ToDeviceMatrix(m));
    // Recomputed before every 2D draw: the viewport or clip may change at any time.
    state.projectionStale = true;
    return true;
}

void TRenderer::DrawTexture(const std::shared_ptr<TRenderTexture>& texture, const TDrawParams& params)
{
    if (!m_in2d || !texture)
        return;
    const TRenderSurfaceInfo info = texture->GetRenderSurface();
    // Textures in system memory, without a surface, or with an empty surface are not drawn.
    if (info.systemMemory || info.surface == nullptr || info.surface->IsEmpty())
        return;

    const bool useSource = (params.flags & TDrawParams::kUseSourceRect) != 0;
    // Without kUseSourceRect the whole texture is drawn, using the size the texture reports.
    const TRect source = useSource ? params.sourceRect : TRect(0, 0, info.width, info.height);
    // Taken wide: a source rectangle may span more than an int32_t holds.
    const float w = static_cast<float>(int64_t{source.right} - source.left);
    const float h = static_cast<float>(int64_t{source.bottom} - source.top);
    // Without kUseCentre the quad is centred on the origin: w 64 and h 32 give corners (-32,-16),
    // (32,-16), (32,16), (-32,16). With a centre of (10, 5) the top-left corner is at (-10,-5).
    const TVec2 origin = (params.flags & TDrawParams::kUseCentre) != 0 ? -params.centre : TVec2(-w * 0.5f, -h * 0.5f);
    TVec2 corners[4] = {origin, origin + TVec2(w, 0.0f), origin + TVec2(w, h), origin + TVec2(0.0f, h)};
    // Flipping swaps the corner positions while the texture coordinates stay in place, which
    // mirrors the image.
    if (params.flags & TDrawParams::kFlipVertical) {
        std::swap(corners[0].y, corners[2].y);
        std::swap(corners[1].y, corners[3].y);
    }
    if (params.flags & TDrawParams::kFlipHorizontal) {
        std::swap(corners[0].x, corners[1].x);
        std::swap(corners[2].x, corners[3].x);
    }
    const float surfaceWidth = static_cast<float>(info.surface->Width());
    const float surfaceHeight = static_cast<float>(info.surface->Height());
    // Texture coordinates divide by the surface's real size, which can differ from the texture's
    // size: source (0,0,64,32) on a 128 x 64 surface gives (0,0) to (0.5,0.5).
    const TVec2 uvTopLeft(static_cast<float>(source.left) / surfaceWidth,
                          static_cast<float>(source.top) / surfaceHeight);
    const TVec2 uvBottomRight(static_cast<float>(source.right) / surfaceWidth,
                              static_cast<float>(source.bottom) / surfaceHeight);
    TLitVertex quad[4];
    BuildQuadVertices(TVec2(0.0f, 0.0f), quad, corners, uvTopLeft, uvBottomRight, params.transform, params.alpha,
                      params.tint);

    SetTexture(texture);
    const int32_t previousMode = GetBlendMode();
    // -1, or the current mode, leaves the blend mode untouched.
    const bool ownMode = params.blendMode != -1 && params.blendMode != previousMode;
    if (ownMode)
        SetBlendMode(params.blendMode);
    TVertexArray array;
    array.MakeKind2(quad, 4);
    DrawVertices(kPrimitiveTriangleFan, array);
    // The draw's own blend mode is for this draw only.
    if (ownMode)
        SetBlendMode(previousMode);
}

void TRenderer::FillRect(const TRect& rect, const TColorF& colour, const std::shared_ptr<TRenderTexture>& target)
{
    if (!m_backEnd)
        return;
    TRenderDeviceState& state = m_backEnd->GetState();
    const TRect viewport = state.viewport;

    // The quad path is used only for the screen frame; a target texture, or no open frame, falls
    // through to a direct colour fill.
    if (!target && m_drawing) {
        // A quad in viewport coordinates over the viewport's visible part.
        const TRect r = ShiftAndClip(rect, viewport.left, viewport.top, viewport);
        if (IsEmpty(r))
            return;
        // Begin2d refuses while 3D is open, so 3D is closed around the fill and reopened
        // afterwards.
        const bool reopen3d = m_in3d;
        if (reopen3d)
            End3d();
        const bool close2d = !m_in2d && Begin2d();
        TVec2 corners[4] = {TVec2(static_cast<float>(r.left), static_cast<float>(r.top)),
                            TVec2(static_cast<float>(r.right), static_cast<float>(r.top)),
                            TVec2(static_cast<float>(r.right), static_cast<float>(r.bottom)),
                            TVec2(static_cast<float>(r.left), static_cast<float>(r.bottom))};
        TLitVertex quad[4];
        // The offset moves the screen corners back into viewport coordinates, where the 2D
        // projection expects them. Outside a mask target the quad is opaque, whatever the colour's
        // alpha.
        BuildQuadVertices(TVec2(static_cast<float>(-viewport.left), static_cast<float>(-viewport.top)), quad, corners,
                          TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f), TMat3(), IsMaskTargetActive() ? colour.a : 1.0f,
                          colour);
        // The bound texture is set aside for the untextured quad and restored after it.
        std::shared_ptr<TRenderTexture> saved = m_texture;
        SetTexture(nullptr);
        SetBlendMode(0);
        TVertexArray array;
        array.MakeKind2(quad, 4);
        DrawVertices(kPrimitiveTriangleFan, array);
        SetTexture(std::move(saved));
        if (close2d)
            End2d();
        if (reopen3d)
            Begin3d();
        return;
    }

    // A colour fill of the surface: into the target texture, or the back
    // buffer within the clip rectangle.
    platform::Surface* surface = nullptr;
    TRect bounds;
    TRect r = rect;
    // A target is filled in its own pixels, up to its size; the back buffer is filled at the
    // viewport-shifted rectangle, limited by the clip and the display.
    if (target) {
        const TRenderSurfaceInfo info = target->GetRenderSurface();
        surface = info.surface;
        bounds = TRect(0, 0, info.width, info.height);
    } else {
        surface = m_backEnd->GetBackBuffer();
        bounds.Intersect(GetClipRect(), state.displayRect);
        r = ShiftAndClip(rect, viewport.left, viewport.top, viewport);
    }
    if (surface == nullptr)
        return;
    r.Intersect(r, bounds);
    if (IsEmpty(r))
        return;
    float scale = 1.0f;
    // Example: a display scale of 1.5 turns (10,10,20,20) into (15,15,30,30), with each edge
    // truncated.
    if (!target && m_backEnd->GetDisplayScale(scale)) {
        r.left = static_cast<int32_t>(r.left * scale);
        r.top = static_cast<int32_t>(r.top * scale);
        r.right = static_cast<int32_t>(r.right * scale);
        r.bottom = static_cast<int32_t>(r.bottom * scale);
    }
    const platform::Rect fill{r.left, r.top, r.right, r.bottom};
    platform::RasterDevice* device = GetDevice();
    // While recording into this surface, the fill goes through the device, so it is part of the
    // recording at its place among the draws; otherwise it is written to the surface directly.
    if (m_recordingFrame && device != nullptr && device->GetRenderTarget() == surface)
        device->Clear(fill, FillValue(colour));  // kept in the frame's recording, in its place
    else
        surface->Fill(fill, FillValue(colour));
}

// ---- Viewport and clipping ---------------------------------------------------

TRect TRenderer::GetViewport() const
{
    return m_backEnd ? m_backEnd->GetState().viewport : TRect();
}

void TRenderer::PushViewport(const TRect& viewport)
{
    if (!m_backEnd)
        return;
    TRenderDeviceState& state = m_backEnd->GetState();
    // The old viewport is pushed even when there is no device or the device refuses the new one,
    // so every push still needs a pop.
    state.viewportStack.push_back(state.viewport);
    if (GetDevice() == nullptr)
        return;
    TRect deviceRect;
    deviceRect.Intersect(viewport, state.clipRect);
    // The device gets the viewport cut by the clip rectangle; on refusal the current viewport
    // stays as it was.
    if (!m_backEnd->ApplyDeviceViewport(deviceRect)) {
        LogPrintf("Bad viewport: %d, %d, %d, %d", viewport.left, viewport.top, viewport.right, viewport.bottom);
        return;
    }
    state.viewport = viewport;
    state.projectionStale = true;
}

void TRenderer::PopViewport()
{
    if (!m_backEnd)
        return;
    TRenderDeviceState& state = m_backEnd->GetState();
    // Popping an empty stack only logs.
    if (state.viewportStack.empty()) {
        LogPrintf("TRenderer::PopViewport: no viewport to pop");
        return;
    }
    state.viewport = state.viewportStack.back();
    state.viewportStack.pop_back();
    state.projectionStale = true;
    TRect deviceRect;
    deviceRect.Intersect(state.viewport, state.clipRect);
    // The device again gets the restored viewport cut by the current clip.
    m_backEnd->ApplyDeviceViewport(deviceRect);
}

void TRenderer::PushClipRect(const TRect& clip)
{
    m_clipStack.push_back(clip);
    ApplyClipRect(clip);
}

void TRenderer::PopClipRect()
{
    // The bottom clip rectangle is never popped.
    if (m_clipStack.size() < 2)
        return;
    m_clipStack.pop_back();
    ApplyClipRect(m_clipStack.back());
}

TRect TRenderer::GetClipRect() const
{
    // With an empty stack the default TRect is returned.
    return m_clipStack.empty() ? TRect() : m_clipStack.back();
}

void TRenderer::ApplyClipRect(const TRect& clip)
{
    if (!m_backEnd)
        return;
    TRenderDeviceState& state = m_backEnd->GetState();
    state.clipRect = clip;
    state.projectionStale = true;
    TRect deviceRect;
    // Only the current entry is applied; pushing and popping are up to the callers.
    deviceRect.Intersect(state.viewport, clip);
    m_backEnd->ApplyDeviceViewport(deviceRect);
}

// ---- The frame's own pixels --------------------------------------------------

bool TRenderer::GetFramePixels(platform::Surface*& surface, platform::Rect& reach, int32_t& originX,
                               int32_t& originY) const
{
    // The frame's pixels are offered only inside an open 2D screen frame that has no observers, is
    // not being recorded, and has a ready device.
    if (!m_backEnd || !m_drawing || m_drawingIntoTexture || !m_in2d || m_drawObserver || m_spanObserver ||
        m_recordingFrame || !m_backEnd->IsDeviceReady())
        return false;
    float scale = 1.0f;
    if (m_backEnd->GetDisplayScale(scale) && scale != 1.0f)
        return false;
    platform::RasterDevice* device = GetDevice();
    surface = device != nullptr ? device->GetRenderTarget() : nullptr;
    if (surface == nullptr)
        return false;
    const TRenderDeviceState& state = m_backEnd->GetState();
    TRect r;
    // The reach is the viewport cut by the display, the clip and the surface; an empty reach still
    // returns true.
    r.Intersect(state.viewport, state.displayRect);
    r.Intersect(r, state.clipRect);
    r.Intersect(r, TRect(0, 0, surface->Width(), surface->Height()));
    reach = IsEmpty(r) ? platform::Rect{} : platform::Rect{r.left, r.top, r.right, r.bottom};
    // The origin is the viewport's top-left corner, which maps viewport coordinates to surface
    // pixels.
    originX = state.viewport.left;
    originY = state.viewport.top;
    return true;
}

// ---- Drawing into textures ---------------------------------------------------

bool TRenderer::BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode)
{
    if (!texture || !m_backEnd || texture->GetRenderSurface().systemMemory)
        return false;
    // A texture target cannot open inside another frame, whether on the screen or in a texture.
    if (m_drawing || m_drawingIntoTexture)
        return false;
    const bool began = m_backEnd->BeginRenderTarget(texture, mode);
    // Both flags follow the back end's result, so a failed start changes nothing.
    m_drawing = began;
    m_drawingIntoTexture = began;
    return began;
}

void TRenderer::EndRenderTarget()
{
    // Only a texture target ends here; a frame on the screen stays begun.
    if (!m_drawingIntoTexture)
        return;
    // The back end pops the texture's viewport and ends its frame, after which both flags are
    // clear.
    m_backEnd->EndRenderTarget();
    m_drawing = false;
    m_drawingIntoTexture = false;
}

// ---- 2D scope ----------------------------------------------------------------

TDraw2dScope::TDraw2dScope() : m_began(TRenderer::GetInstance()->Begin2d())
{
}

// Ends 2D only if its own Begin2d succeeded, so a scope opened inside an existing 2D pass leaves
// that pass open.
TDraw2dScope::~TDraw2dScope()
{
    if (m_began)
        TRenderer::GetInstance()->End2d();
    m_began = false;
}
