/*
 * Keeps a texture's pixels in a software raster surface that the store owns. CreateSurface makes
 * that surface, padding it to a square power-of-two side on devices that only take square
 * textures. Upload, Lock/Unlock and Clear write into the surface, BlitTo copies from it into
 * another texture's surface or the back buffer, and Release drops it. Restore rebuilds it, either
 * from the image files or as a blank surface. A store without kTextureAlpha gets alpha 255 on
 * every write path, and a restore that fails while its files exist marks the device lost, at most
 * once per 250 ms.
 */
#include "render/dx_texture_data.h"

#include <algorithm>
#include <cstdint>

#include "framework/log.h"
#include "framework/platform_timer.h"
#include "render/image_decoder.h"
#include "render/render_back_end.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace {

// The alpha byte of a 0xAARRGGBB word: OR-ing it in makes a pixel opaque and leaves its colour as
// it was.
constexpr uint32_t kOpaque = 0xFF000000u;

void ForceOpaque(platform::Surface& surface, const platform::Rect& area)
{
    // Clipping first keeps Row(y)[x] inside the surface for any area, including one that lies
    // partly or wholly outside it.
    const platform::Rect clipped = area.Intersect(surface.Bounds());
    if (clipped.IsEmpty())
        return;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        uint32_t* row = surface.Row(y);
        for (int x = clipped.left; x < clipped.right; ++x)
            row[x] |= kOpaque;
    }
}

// Copies the source rectangle of `source` stretched over the destination
// rectangle (nearest pixel), clipped to the destination surface.
void StretchCopy(const platform::Surface& source, const platform::Rect& from, platform::Surface& dest,
                 const platform::Rect& to)
{
    const platform::Rect src = from.Intersect(source.Bounds());
    if (src.IsEmpty() || to.IsEmpty())
        return;
    const platform::Rect clipped = to.Intersect(dest.Bounds());
    if (clipped.IsEmpty())
        return;
    const int64_t toWidth = to.Width();
    const int64_t toHeight = to.Height();
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        // Nearest-pixel mapping with a 64-bit product, so large offsets times sizes cannot
        // overflow int; for example, a 10-wide source stretched over 20 columns maps offset 5 to
        // 5*10/20 = 2.
        const int sy = src.top + static_cast<int>((y - to.top) * static_cast<int64_t>(src.Height()) / toHeight);
        const uint32_t* in = source.Row(sy);
        uint32_t* out = dest.Row(y);
        for (int x = clipped.left; x < clipped.right; ++x)
            out[x] = in[src.left + static_cast<int>((x - to.left) * static_cast<int64_t>(src.Width()) / toWidth)];
    }
}

int RoundScaled(int value, float scale)
{
    // Adds 0.5 and truncates, so 7 at scale 1.5 gives 10.5 + 0.5 = 11.
    return static_cast<int>(static_cast<float>(value) * scale + 0.5f);
}

TRenderBackEnd* BackEnd()
{
    // May be null; each caller checks before using it.
    return TRenderer::GetInstance()->GetBackEnd();
}

// Marks the device lost again, at most once per 250 ms: a texture that cannot
// be restored yet makes the whole restore pass run again later, not on every
// frame.
constexpr uint32_t kDeviceLostInterval = 250;
// These are shared by all stores and never reset, so once the device has been marked, later marks
// come at most once per interval.
bool g_deviceLostMarked = false;
uint32_t g_deviceLostTime = 0;

void SetDeviceLostThrottled()
{
    TRenderBackEnd* backEnd = BackEnd();
    if (backEnd == nullptr)
        return;
    const uint32_t now = GetPlatformTimer();
    // The unsigned subtraction still gives the elapsed time when the timer wraps around.
    if (g_deviceLostMarked && now - g_deviceLostTime < kDeviceLostInterval)
        return;
    g_deviceLostMarked = true;
    g_deviceLostTime = now;
    backEnd->SetDeviceLost();
}

}  // namespace

TDxTextureData::TDxTextureData() = default;

TDxTextureData::~TDxTextureData() = default;

uint32_t TDxTextureData::ClearValue() const
{
    return HasFlag(kTextureAlpha) ? 0u : kOpaque;
}

void TDxTextureData::Release()
{
    // m_width, m_height and the file names stay as they are, because Restore rebuilds from them.
    m_surface.reset();
    m_locked = false;
}

bool TDxTextureData::Restore()
{
    if (!m_imageName.IsEmpty()) {
        if (!m_maskName.IsEmpty()) {
            if (Load(m_imageName, m_maskName))
                return true;
            LogPrintf("TDxTextureData::Restore: Failed to restore from file %s and %s.", m_imageName.CStr(),
                      m_maskName.CStr());
            // A missing file cannot load on a later try either, so the device is not marked lost.
            if (!ImageExists(m_imageName) || !ImageExists(m_maskName))
                return false;
        } else {
            if (Load(m_imageName))
                return true;
            LogPrintf("TDxTextureData::Restore: Failed to restore from file %s.", m_imageName.CStr());
            if (!ImageExists(m_imageName))
                return false;
        }
        // The files are there but could not be loaded now: try again later.
        SetDeviceLostThrottled();
        return false;
    }

    // A store without files comes back as a blank surface of its last logical size.
    if (CreateSurface(m_width, m_height, true))
        return true;
    LogPrintf("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", static_cast<int>(m_width),
              static_cast<int>(m_height), static_cast<int>(m_surfaceWidth), static_cast<int>(m_surfaceHeight));
    SetDeviceLostThrottled();
    return false;
}

bool TDxTextureData::Upload(uint32_t rowLength, uint32_t rowCount, const uint32_t* pixels)
{
    if (!m_surface || pixels == nullptr)
        return false;
    // Copies at most the logical width, the caller's row length and the surface width; for
    // example, rowLength 300, m_width 256 and a 256-wide surface copy 256 pixels from each
    // 300-pixel row.
    const uint32_t width = std::min({m_width, rowLength, static_cast<uint32_t>(m_surface->Width())});
    const uint32_t height = std::min({m_height, rowCount, static_cast<uint32_t>(m_surface->Height())});
    const uint32_t alpha = HasFlag(kTextureAlpha) ? 0u : kOpaque;
    for (uint32_t y = 0; y < height; ++y) {
        // Source rows are rowLength pixels apart, whatever number of pixels is copied from each.
        const uint32_t* in = pixels + static_cast<size_t>(y) * rowLength;
        uint32_t* out = m_surface->Row(static_cast<int>(y));
        for (uint32_t x = 0; x < width; ++x)
            out[x] = in[x] | alpha;
    }
    return true;
}

bool TDxTextureData::CreateSurface(uint32_t width, uint32_t height, bool /*clear*/)
{
    // A device that needs square textures gets both sides as the larger of
    // the two powers of two (from 2).
    uint32_t surfaceWidth = width;
    uint32_t surfaceHeight = height;
    if (!HasFlag(kTextureSystemMemory) && width != height && TRenderer::GetInstance()->IsSquareTexturesOnly()) {
        // For example, 100x40 gives max(128, 64) = 128, so the surface is 128x128.
        const uint32_t side = std::max(std::max(PowerOfTwoAtLeast(width), PowerOfTwoAtLeast(height)), 2u);
        surfaceWidth = surfaceHeight = side;
    }
    const uint32_t limit = static_cast<uint32_t>(platform::Surface::kMaxSide);
    // On any refusal, the old surface and its sizes are kept unchanged.
    if (width == 0 || height == 0 || surfaceWidth > limit || surfaceHeight > limit)
        return false;
    auto surface = std::make_unique<platform::Surface>(static_cast<int>(surfaceWidth), static_cast<int>(surfaceHeight));
    if (surface->IsEmpty())
        return false;
    m_surface = std::move(surface);
    m_locked = false;
    m_surfaceWidth = surfaceWidth;
    m_surfaceHeight = surfaceHeight;
    // A new surface reads as cleared: it starts transparent black, and one
    // without alpha is filled with opaque black. (Filling a transparent one
    // again would only touch the pages of its padding.)
    if (ClearValue() != 0)
        Clear();
    // m_width and m_height are the logical size, and m_surfaceWidth and m_surfaceHeight are the
    // padded one.
    m_width = width;
    m_height = height;
    return true;
}

void TDxTextureData::BlitTo(int x, int y, const TRect* rect, const std::shared_ptr<TTexture>& destination)
{
    if (!m_surface)
        return;
    // With no rectangle, the whole logical image is copied, not the padding.
    const platform::Rect source = rect != nullptr
                                      ? platform::Rect{rect->left, rect->top, rect->right, rect->bottom}
                                      : platform::Rect{0, 0, static_cast<int32_t>(m_width), static_cast<int32_t>(m_height)};
    TRenderBackEnd* backEnd = BackEnd();
    platform::Surface* target = nullptr;
    TTextureData* targetData = nullptr;
    if (destination) {
        targetData = destination->GetData();
        target = targetData != nullptr ? targetData->GetSurface() : nullptr;
    } else if (backEnd != nullptr) {
        target = backEnd->GetBackBuffer();
    }
    if (target == nullptr)
        return;

    float scale = 1.0f;
    // Scaling applies only to the screen; with no destination, the target came from the back end,
    // so backEnd is not null here.
    if (!destination && backEnd->GetDisplayScale(scale)) {
        // A scaled screen: the rectangle at (x, y), each edge scaled.
        const platform::Rect to{RoundScaled(x, scale), RoundScaled(y, scale), RoundScaled(x + source.Width(), scale),
                                RoundScaled(y + source.Height(), scale)};
        StretchCopy(*m_surface, source, *target, to);
        return;
    }

    if (target == m_surface.get()) {
        // A copy within one surface goes through a copy of the source part,
        // so that overlapping rectangles copy what was there before.
        const platform::Rect clipped = source.Intersect(m_surface->Bounds());
        if (clipped.IsEmpty())
            return;
        platform::Surface part(clipped.Width(), clipped.Height());
        part.CopyRect(*m_surface, clipped, 0, 0);
        // Clipping the source moves the placement too: a source left of -5 clipped to 0, with x of
        // 10, lands at 15.
        m_surface->CopyRect(part, part.Bounds(), x + clipped.left - source.left, y + clipped.top - source.top);
    } else {
        target->CopyRect(*m_surface, source, x, y);
    }
    if (targetData != nullptr && !targetData->HasFlag(kTextureAlpha))
        ForceOpaque(*target, platform::Rect{x, y, x + source.Width(), y + source.Height()});
}

void TDxTextureData::Clear()
{
    if (m_surface)
        m_surface->Fill(ClearValue());
}

bool TDxTextureData::Lock(uint32_t*& pixels, int& pitch)
{
    if (!m_surface)
        return false;
    // The caller writes straight into the surface's memory, with rows pitch apart.
    pixels = m_surface->Pixels();
    pitch = m_surface->Pitch();
    m_locked = true;
    return true;
}

void TDxTextureData::Unlock()
{
    // Without a successful Lock since the last Release or CreateSurface, there is nothing to
    // finish.
    if (!m_locked)
        return;
    m_locked = false;
    if (m_surface)
        m_surface->MarkChanged();
    if (m_surface && !HasFlag(kTextureAlpha))
        ForceOpaque(*m_surface, m_surface->Bounds());
}
