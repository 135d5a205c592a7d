#include "render/texture_data.h"

#include <algorithm>
#include <cstring>

#include "framework/file_system.h"
#include "platform/raster_surface.h"
#include "render/dx_texture_data.h"
#include "render/image_decoder.h"
#include "render/renderer.h"

namespace {

// File kinds are told by ".png" or ".jpg" anywhere in the name, in any case.
bool IsPngName(const TSharedString& name)
{
    return name.Find(".png", TSharedString::kIgnoreCase) >= 0;
}

bool IsJpegName(const TSharedString& name)
{
    return name.Find(".jpg", TSharedString::kIgnoreCase) >= 0;
}

}  // namespace

std::unique_ptr<TTextureData> CreateTextureData()
{
    return std::make_unique<TDxTextureData>();
}

TTextureData::TTextureData() = default;

TTextureData::~TTextureData() = default;

bool TTextureData::ImageExists(const TSharedString& name)
{
    TSharedString fileName = name;
    const int question = name.FindChar('?');
    if (question >= 0)
        fileName = name.Substring(0, question);
    return FileExists(fileName) || FileExists(fileName + ".png") || FileExists(fileName + ".jpg");
}

bool TTextureData::Load(const TSharedString& name, const TSharedString& mask)
{
    // Options after the last "?": words anywhere in that text, case-sensitive.
    TSharedString fileName = name;
    if (const char* question = std::strrchr(name.CStr(), '?')) {
        const int at = static_cast<int>(question - name.CStr());
        const TSharedString options = name.Substring(at);
        if (options.Find("slow") >= 0)
            m_flags |= kTextureSystemMemory | kTextureNoSizeLimit;
        if (options.Find("simple") >= 0)
            m_flags |= kTextureSystemMemory;
        if (options.Find("alpha") >= 0) {
            m_flags |= kTextureAlpha;
            m_flags &= static_cast<uint8_t>(~kTextureAlphaFromFile);
        }
        if (options.Find("mipmap") >= 0)
            m_flags |= kTextureMipmap;
        fileName = name.Substring(0, at);
    }

    // One found file (its name without options), with a found mask or none,
    // loaded and kept under `kept` for Restore.
    const auto loadFile = [this](const TSharedString& file, const TSharedString& kept,
                                 const TSharedString& maskFile) -> bool {
        const uint32_t maxSide = HasFlag(kTextureNoSizeLimit) ? kMaxSlowImageSide : kMaxImageSide;
        if (maskFile.IsEmpty()) {
            if (!DecodeIntoSurface(file, maxSide))
                return false;
            IndexLoadedPixels();
            m_imageName = kept;
            return true;
        }

        TDecodedImage image;
        if (IsPngName(file)) {
            if (!DecodePng(file, image, maxSide))
                return false;
            if (HasFlag(kTextureAlphaFromFile)) {
                if (image.hasAlpha)
                    m_flags |= kTextureAlpha;
                else
                    m_flags &= static_cast<uint8_t>(~kTextureAlpha);
            }
        } else if (IsJpegName(file)) {
            if (!DecodeJpeg(file, image, maxSide))
                return false;
        } else {
            return false;
        }

        {
            TDecodedImage maskImage;
            bool decoded = true;
            if (IsPngName(maskFile))
                decoded = DecodePng(maskFile, maskImage, maxSide);
            else if (IsJpegName(maskFile))
                decoded = DecodeJpeg(maskFile, maskImage, maxSide);
            if (!decoded)
                return false;
            // The maskFile's red channel becomes the alpha channel, over the whole
            // square buffer, when both buffers have the same side.
            if (!maskImage.pixels.empty() && maskImage.side == image.side) {
                for (size_t i = 0; i < image.pixels.size(); ++i)
                    image.pixels[i] = (image.pixels[i] & 0x00FFFFFFu) | ((maskImage.pixels[i] & 0x00FF0000u) << 8);
            }
        }

        // The surface is the side wide and, unless the device needs square
        // textures, only as high as the image's height rounded up to a power of two.
        const bool square = !HasFlag(kTextureSystemMemory) && TRenderer::GetInstance()->IsSquareTexturesOnly();
        const uint32_t width = image.side;
        const uint32_t height = square ? image.side : PowerOfTwoAtLeast(image.height);
        if (!HasFlag(kTextureNoSizeLimit) && (width > kMaxImageSide || height > kMaxImageSide))
            return false;
        if (!CreateSurface(width, height, false))
            return false;
        m_borderX = static_cast<int32_t>((width - image.width) / 2);
        m_borderY = static_cast<int32_t>((height - image.height) / 2);
        m_width = image.width;
        m_height = image.height;
        if (!Upload(image.side, height, image.pixels.data()))
            return false;
        IndexLoadedPixels();
        m_maskName = maskFile;
        m_imageName = kept;
        return true;
    };
    // A mask without an extension is tried as ".jpg", then as ".png"; the
    // image is kept under its name without options then.
    const auto loadWithMask = [&](const TSharedString& file, const TSharedString& kept) -> bool {
        if (mask.IsEmpty() || FileExists(mask))
            return loadFile(file, kept, mask);
        if (IsPngName(mask) || IsJpegName(mask))
            return false;
        for (const char* extension : {".jpg", ".png"}) {
            const TSharedString candidate = mask + extension;
            if (FileExists(candidate) && loadFile(file, file, candidate))
                return true;
        }
        return false;
    };

    // A name without an extension is tried as ".png", then as ".jpg". The
    // options are in the flags already: a "?" left in the file name is part
    // of the name, so every name is looked up once.
    if (FileExists(fileName))
        return loadWithMask(fileName, name);
    if (IsPngName(fileName) || IsJpegName(fileName))
        return false;
    for (const char* extension : {".png", ".jpg"}) {
        const TSharedString candidate = fileName + extension;
        if (FileExists(candidate) && loadWithMask(candidate, candidate))
            return true;
    }
    return false;
}

void TTextureData::IndexLoadedPixels()
{
    if (const platform::Surface* surface = GetSurface())
        surface->IndexAlphaRuns();
}

bool TTextureData::DecodeIntoSurface(const TSharedString& fileName, uint32_t maxSide)
{
    const bool png = IsPngName(fileName);
    if (!png && !IsJpegName(fileName))
        return false;

    // Sizes and flags as they were, for a file that fails part way.
    const uint8_t flags = m_flags;
    const uint32_t width = m_width, height = m_height;
    const uint32_t surfaceWidth = m_surfaceWidth, surfaceHeight = m_surfaceHeight;
    const int32_t borderX = m_borderX, borderY = m_borderY;
    bool madeSurface = false;
    bool imageAlpha = false;
    // The surface is the side wide and, unless the device needs square
    // textures, only as high as the image's height rounded up to a power of
    // two; the image goes to its top left, the rest stays cleared.
    const TPixelTarget surfaceTarget = [&](const TImageHeader& header, size_t& pitch) -> uint32_t* {
        if (png && HasFlag(kTextureAlphaFromFile)) {
            if (header.hasAlpha)
                m_flags |= kTextureAlpha;
            else
                m_flags &= static_cast<uint8_t>(~kTextureAlpha);
        }
        imageAlpha = header.hasAlpha;
        const uint32_t side = PowerOfTwoAtLeast(std::max(header.width, header.height));
        const bool square = !HasFlag(kTextureSystemMemory) && TRenderer::GetInstance()->IsSquareTexturesOnly();
        const uint32_t rows = square ? side : PowerOfTwoAtLeast(header.height);
        if (!HasFlag(kTextureNoSizeLimit) && (side > kMaxImageSide || rows > kMaxImageSide))
            return nullptr;
        if (!CreateSurface(side, rows, false))
            return nullptr;
        madeSurface = true;
        platform::Surface* surface = GetSurface();
        if (surface == nullptr || surface->Pitch() <= 0)
            return nullptr;
        m_borderX = static_cast<int32_t>((side - header.width) / 2);
        m_borderY = static_cast<int32_t>((rows - header.height) / 2);
        m_width = header.width;
        m_height = header.height;
        pitch = static_cast<size_t>(surface->Pitch());
        return surface->Pixels();
    };
    const bool decoded = png ? DecodePngTo(fileName, surfaceTarget, maxSide)
                             : DecodeJpegTo(fileName, surfaceTarget, maxSide);
    if (!decoded) {
        if (madeSurface)
            Release();
        m_flags = flags;
        m_width = width;
        m_height = height;
        m_surfaceWidth = surfaceWidth;
        m_surfaceHeight = surfaceHeight;
        m_borderX = borderX;
        m_borderY = borderY;
        return false;
    }
    // A store without alpha holds opaque pixels only.
    if (imageAlpha && !HasFlag(kTextureAlpha)) {
        platform::Surface& surface = *GetSurface();
        for (uint32_t y = 0; y < m_height; ++y) {
            uint32_t* row = surface.Row(static_cast<int>(y));
            for (uint32_t x = 0; x < m_width; ++x)
                row[x] |= 0xFF000000u;
        }
    }
    return true;
}
