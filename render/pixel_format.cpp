/*
 * Converts between 0xAARRGGBB words and packed pixels whose channels are described by bit masks.
 * PackChannel and UnpackChannel move one channel between a byte and its place in the mask.
 * PackPixel and UnpackPixel apply them to the four channels. PackPixels and UnpackPixels walk a
 * rectangle row by row, reading and writing each pixel's BytesPerPixel bytes low byte first
 * through LoadPixel and StorePixel.
 */
#include "render/pixel_format.h"

#include <bit>

namespace {

// Places a channel byte into the mask: its top bits at the mask's position.
uint32_t PackChannel(uint32_t byte, uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int low = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    // Take the green of 565 (mask 0x07E0): low is 5 and bits is 6, so byte 0xFF becomes 0x3F and
    // is shifted to 0x07E0. A mask wider than 8 bits gets the byte shifted up with its low bits 0.
    // The final & mask drops anything outside the mask.
    const uint32_t value = bits <= 8 ? byte >> (8 - bits) : byte << (bits - 8);
    return (value << low) & mask;
}

// The channel of the mask as a byte, its top bit on bit 7.
uint32_t UnpackChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0)
        return 0;
    // Take the red of 565 (mask 0xF800): shift is 11 + 5 - 8 = 8, so 0xF800 reads back as 0xF8. A
    // 4-bit mask at bit 0 gives shift -4, and the channel is shifted left instead.
    const int shift = std::countr_zero(mask) + std::popcount(mask) - 8;
    const uint32_t channel = value & mask;
    return (shift >= 0 ? channel >> shift : channel << -shift) & 0xFF;
}

uint32_t LoadPixel(const uint8_t* p, uint32_t bytes)
{
    uint32_t value = 0;
    // Byte i holds bits 8i and up, so the byte order is the same on any host.
    for (uint32_t i = 0; i < bytes; ++i)
        value |= static_cast<uint32_t>(p[i]) << (8 * i);
    return value;
}

void StorePixel(uint8_t* p, uint32_t bytes, uint32_t value)
{
    for (uint32_t i = 0; i < bytes; ++i)
        p[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

uint32_t TPixelFormat::BytesPerPixel() const
{
    switch (bitCount) {
    // 15-bit and 16-bit formats both take two bytes.
    case 15:
    case 16:
        return 2;
    case 24:
        return 3;
    case 32:
        return 4;
    default:
        return 0;
    }
}

uint32_t PackPixel(const TPixelFormat& format, uint32_t argb, bool withAlpha)
{
    uint32_t value = PackChannel(argb & 0xFF, format.blueMask) | PackChannel((argb >> 8) & 0xFF, format.greenMask) |
                     PackChannel((argb >> 16) & 0xFF, format.redMask);
    // Without alpha, every bit of the alpha mask is set, so 1555 packs as opaque. With an empty
    // alpha mask this adds nothing.
    value |= withAlpha ? PackChannel(argb >> 24, format.alphaMask) : format.alphaMask;
    return value;
}

uint32_t UnpackPixel(const TPixelFormat& format, uint32_t value, bool withAlpha)
{
    // An empty alpha mask reads as fully opaque even when withAlpha is true.
    const uint32_t alpha = withAlpha && format.alphaMask != 0 ? UnpackChannel(value, format.alphaMask) : 0xFF;
    return (alpha << 24) | (UnpackChannel(value, format.redMask) << 16) | (UnpackChannel(value, format.greenMask) << 8) |
           UnpackChannel(value, format.blueMask);
}

bool PackPixels(const TPixelFormat& format, const uint32_t* source, size_t sourcePitch, uint32_t width,
                uint32_t height, void* dest, size_t destPitch, bool withAlpha)
{
    const uint32_t bytes = format.BytesPerPixel();
    if (bytes == 0)
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        // sourcePitch counts uint32_t pixels, while destPitch counts bytes.
        const uint32_t* in = source + y * sourcePitch;
        uint8_t* out = static_cast<uint8_t*>(dest) + y * destPitch;
        for (uint32_t x = 0; x < width; ++x)
            StorePixel(out + x * bytes, bytes, PackPixel(format, in[x], withAlpha));
    }
    return true;
}

bool UnpackPixels(const TPixelFormat& format, const void* source, size_t sourcePitch, uint32_t width,
                  uint32_t height, uint32_t* dest, size_t destPitch, bool withAlpha)
{
    const uint32_t bytes = format.BytesPerPixel();
    if (bytes == 0)
        return false;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* in = static_cast<const uint8_t*>(source) + y * sourcePitch;
        uint32_t* out = dest + y * destPitch;
        for (uint32_t x = 0; x < width; ++x)
            out[x] = UnpackPixel(format, LoadPixel(in + x * bytes, bytes), withAlpha);
    }
    return true;
}
