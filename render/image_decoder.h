// The image decoders of the texture loader: PNG files through libpng and JPEG
// files through libjpeg, read from the virtual file system. Both give the
// framework's pixel format (32-bit words 0xAARRGGBB, in memory the bytes blue,
// green, red, alpha) in a square buffer whose side is the smallest power of
// two not below the image's larger dimension. The image sits at the top left;
// the rest of the buffer is transparent black.
//
// The decoders log nothing: a missing file, a file of another kind, a damaged
// or truncated file, an image larger than allowed and exhausted memory all
// give false and an empty image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "framework/shared_string.h"

struct TDecodedImage {
    // side x side pixels, row y at y x side.
    std::vector<uint32_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t side = 0;
    // PNG only: channels per pixel after the conversions (4).
    int channels = 0;
    // PNG only: the file carries transparency (an alpha channel, or a
    // transparency chunk for a palette, grey or RGB image).
    bool hasAlpha = false;

    void Clear() { *this = TDecodedImage(); }
    uint32_t Pixel(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * side + x]; }
};

// The largest width or height of a texture image.
inline constexpr uint32_t kMaxImageSide = 1024;
// The largest width or height of an image loaded without the size limit
// ("slow"): 4096 keeps the square decoding buffer at 64 MiB.
inline constexpr uint32_t kMaxSlowImageSide = 4096;

// The smallest power of two (from 1) not below n.
uint32_t PowerOfTwoAtLeast(uint32_t n);

// Decodes a PNG file. The size is checked right after the header: a width or
// height above maxSide refuses the file before anything is allocated.
bool DecodePng(const TSharedString& name, TDecodedImage& image, uint32_t maxSide = kMaxImageSide);

// Decodes a JPEG file (greyscale, YCbCr or RGB; alpha is 255 everywhere). The
// size is checked right after the header, as for PNG. A file whose data ends
// before the last row of the image is refused.
bool DecodeJpeg(const TSharedString& name, TDecodedImage& image, uint32_t maxSide = kMaxImageSide);

// What a decoder knows of an image once its header is read and its size
// checked.
struct TImageHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasAlpha = false;  // as TDecodedImage::hasAlpha (PNG only)
};

// Where a decoder writes an image's pixels: given the header, the memory of
// the first row, with the distance between rows in pixels (not below the
// width) in `pitch`; width x height pixels are written there and nothing
// else. Null refuses the image.
using TPixelTarget = std::function<uint32_t*(const TImageHeader& header, size_t& pitch)>;

// The same decoders writing into memory the caller gives, so that an image
// can go straight to where it is kept. On false the target's memory may hold
// part of the image.
bool DecodePngTo(const TSharedString& name, const TPixelTarget& target, uint32_t maxSide = kMaxImageSide);
bool DecodeJpegTo(const TSharedString& name, const TPixelTarget& target, uint32_t maxSide = kMaxImageSide);
