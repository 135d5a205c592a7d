// Conversions between the framework's pixel format (32-bit words 0xAARRGGBB,
// in memory the bytes blue, green, red, alpha) and the packed pixel formats of
// 15-, 16-, 24- and 32-bit display surfaces, described by their channel masks.
//
// Packing keeps each channel's top bits: a channel of n bits gets the byte
// shifted right by 8 - n, placed at its mask. Unpacking puts the channel's top
// bit on bit 7 again (the low bits stay 0, so 4-bit 0x7 reads back as 0x70).
// Without an alpha channel (withAlpha false) packing sets every bit of the
// alpha mask and unpacking gives alpha 255.
#pragma once

#include <cstddef>
#include <cstdint>

struct TPixelFormat {
    uint32_t bitCount = 32;  // 15, 16, 24 or 32
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    uint32_t alphaMask = 0;

    // Bytes per pixel: 2, 3 or 4; 0 for a bit count that is not handled.
    uint32_t BytesPerPixel() const;
};

inline constexpr TPixelFormat kPixelFormat4444{16, 0x0F00, 0x00F0, 0x000F, 0xF000};
inline constexpr TPixelFormat kPixelFormat565{16, 0xF800, 0x07E0, 0x001F, 0};
inline constexpr TPixelFormat kPixelFormat1555{16, 0x7C00, 0x03E0, 0x001F, 0x8000};
inline constexpr TPixelFormat kPixelFormat555{15, 0x7C00, 0x03E0, 0x001F, 0};
inline constexpr TPixelFormat kPixelFormat888{24, 0xFF0000, 0x00FF00, 0x0000FF, 0};
inline constexpr TPixelFormat kPixelFormat8888{32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};

// One framework pixel in the format (the low BytesPerPixel bytes are used).
uint32_t PackPixel(const TPixelFormat& format, uint32_t argb, bool withAlpha);
// One pixel of the format as a framework pixel.
uint32_t UnpackPixel(const TPixelFormat& format, uint32_t value, bool withAlpha);

// Converts width x height framework pixels (rows sourcePitch pixels apart)
// into the format at dest (rows destPitch bytes apart; 24-bit pixels are three
// bytes, low byte first). False, writing nothing, for an unhandled bit count.
bool PackPixels(const TPixelFormat& format, const uint32_t* source, size_t sourcePitch, uint32_t width,
                uint32_t height, void* dest, size_t destPitch, bool withAlpha);
// The reverse: pixels of the format (rows sourcePitch bytes apart) into
// framework pixels (rows destPitch pixels apart).
bool UnpackPixels(const TPixelFormat& format, const void* source, size_t sourcePitch, uint32_t width,
                  uint32_t height, uint32_t* dest, size_t destPitch, bool withAlpha);
