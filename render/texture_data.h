// TTextureData: the texture store behind every TTexture. It records the
// image's names, sizes and flags and keeps the pixels in a device surface of
// the display; TDxTextureData (render/dx_texture_data.h) is its one
// implementation. The store loads image files itself (Load), so that it can
// load them again after a display reset (Restore).
//
// Pixels are 32-bit words 0xAARRGGBB (in memory the bytes blue, green, red,
// alpha); alpha 255 is opaque.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/math_types.h"
#include "framework/shared_string.h"

class TTexture;

namespace platform {
class Surface;
}

// Store flags.
enum : uint8_t {
    kTextureAlpha = 0x02,          // the image has an alpha channel
    kTextureAlphaFromFile = 0x04,  // a PNG file decides whether it has alpha
    kTextureMipmap = 0x08,
    kTextureSystemMemory = 0x10,   // a system-memory image: never drawn, readable and copyable
    kTextureNoSizeLimit = 0x20,    // larger than 1024 allowed
};

class TTextureData {
public:
    // An empty store: no names, sizes 0, flags 0.
    TTextureData();
    virtual ~TTextureData();
    TTextureData(const TTextureData&) = delete;
    TTextureData& operator=(const TTextureData&) = delete;

    // Gives the device surface up (before a display reset).
    virtual void Release() = 0;
    // Makes the surface again and refills it: from the image file(s) when the
    // store has an image name, else blank and cleared.
    virtual bool Restore() = 0;
    // Copies the top-left width x height pixels of a block of rowCount rows,
    // rows rowLength pixels apart, into the surface.
    virtual bool Upload(uint32_t rowLength, uint32_t rowCount, const uint32_t* pixels) = 0;
    // Makes a surface for an image of width x height; the surface may be
    // larger (square rule). Width and height become the size asked.
    virtual bool CreateSurface(uint32_t width, uint32_t height, bool clear) = 0;
    // Copies a rectangle (default: the whole image) to (x, y) of the
    // destination texture, or to the screen when there is none.
    virtual void BlitTo(int x, int y, const TRect* rect, const std::shared_ptr<TTexture>& destination) = 0;
    // Fills the surface with transparent black.
    virtual void Clear() = 0;
    // Hands out the surface's pixels and the row pitch in pixels for reading
    // and writing until Unlock.
    virtual bool Lock(uint32_t*& pixels, int& pitch) = 0;
    virtual void Unlock() = 0;

    // The device surface that the renderer draws from; null when there is none.
    virtual platform::Surface* GetSurface() = 0;

    // Loads an image file (a virtual name, "?" options allowed) into the
    // store, with a second image whose red channel becomes the alpha channel
    // when mask is not empty.
    bool Load(const TSharedString& name, const TSharedString& mask = TSharedString());

    // The image of a name exists: the name up to its first "?", or that name
    // + ".png", or + ".jpg".
    static bool ImageExists(const TSharedString& name);

    const TSharedString& GetImageName() const { return m_imageName; }
    const TSharedString& GetMaskName() const { return m_maskName; }
    uint32_t GetWidth() const { return m_width; }
    uint32_t GetHeight() const { return m_height; }
    uint32_t GetSurfaceWidth() const { return m_surfaceWidth; }
    uint32_t GetSurfaceHeight() const { return m_surfaceHeight; }
    int32_t GetBorderX() const { return m_borderX; }
    int32_t GetBorderY() const { return m_borderY; }
    uint8_t GetFlags() const { return m_flags; }
    void SetFlags(uint8_t flags) { m_flags = flags; }
    bool HasFlag(uint8_t flag) const { return (m_flags & flag) != 0; }

protected:
    // Decodes a PNG or JPEG file (no mask) straight into a new surface;
    // false, with the store's sizes and flags as they were and no surface,
    // when the file cannot be decoded.
    bool DecodeIntoSurface(const TSharedString& fileName, uint32_t maxSide);
    // A picture loaded from a file does not change: its index of transparent
    // texels is made while it loads, not in the first frames that draw it.
    void IndexLoadedPixels();

    TSharedString m_imageName;  // as last passed to Load, options included; empty for blank textures
    TSharedString m_maskName;
    uint32_t m_width = 0;  // the image size; for a blank texture the size asked for
    uint32_t m_height = 0;
    uint32_t m_surfaceWidth = 0;  // the surface actually made; texture coordinates use it
    uint32_t m_surfaceHeight = 0;
    int32_t m_borderX = 0;  // half the padding of a loaded image
    int32_t m_borderY = 0;
    uint8_t m_flags = 0;
};

// A new, empty store of the display back end.
std::unique_ptr<TTextureData> CreateTextureData();
