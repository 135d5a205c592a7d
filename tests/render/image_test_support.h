// Helpers for the image tests: PNG and JPEG files written by libpng and
// libjpeg into memory, entered into the virtual file system as memory files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "framework/file_system.h"

namespace image_test {

// A PNG to write: samples[(y * width + x) * channels + c], each within the
// bit depth; for palette images the samples are indices.
struct PngSpec {
    uint32_t width = 1;
    uint32_t height = 1;
    int colorType = PNG_COLOR_TYPE_RGB;
    int bitDepth = 8;
    bool interlaced = false;
    std::vector<uint16_t> samples;
    std::vector<png_color> palette;
    // Transparency: palette alphas, or the grey / RGB value that is transparent.
    std::vector<uint8_t> paletteAlpha;
    bool hasTransparentColor = false;
    png_color_16 transparentColor{};
    double gamma = 0.0;  // 0: no gAMA chunk
};

inline int ChannelCount(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

inline void AppendToString(png_structp png, png_bytep data, png_size_t length)
{
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

inline void NoFlush(png_structp) {}

// The PNG file of the spec; empty when libpng refused it.
inline std::string WritePng(const PngSpec& spec)
{
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    const int channels = ChannelCount(spec.colorType);
    const size_t bitsPerPixel = static_cast<size_t>(channels) * spec.bitDepth;
    const size_t rowBytes = (spec.width * bitsPerPixel + 7) / 8;
    std::vector<std::vector<png_byte>> rows(spec.height, std::vector<png_byte>(rowBytes, 0));
    for (uint32_t y = 0; y < spec.height; ++y) {
        for (uint32_t x = 0; x < spec.width; ++x) {
            for (int c = 0; c < channels; ++c) {
                const uint16_t v = spec.samples[(static_cast<size_t>(y) * spec.width + x) * channels + c];
                const size_t bit = (static_cast<size_t>(x) * channels + c) * spec.bitDepth;
                if (spec.bitDepth == 16) {
                    rows[y][bit / 8] = static_cast<png_byte>(v >> 8);
                    rows[y][bit / 8 + 1] = static_cast<png_byte>(v);
                } else if (spec.bitDepth == 8) {
                    rows[y][bit / 8] = static_cast<png_byte>(v);
                } else {
                    const int shift = 8 - spec.bitDepth - static_cast<int>(bit % 8);
                    rows[y][bit / 8] |= static_cast<png_byte>(v << shift);
                }
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows)
        pointers.push_back(row.data());
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return std::string();
    }
    png_set_write_fn(png, &out, AppendToString, NoFlush);
    png_set_IHDR(png, info, spec.width, spec.height, spec.bitDepth, spec.colorType,
                 spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!spec.palette.empty())
        png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
    if (!spec.paletteAlpha.empty())
        png_set_tRNS(png, info, spec.paletteAlpha.data(), static_cast<int>(spec.paletteAlpha.size()), nullptr);
    if (spec.hasTransparentColor) {
        png_color_16 color = spec.transparentColor;
        png_set_tRNS(png, info, nullptr, 0, &color);
    }
    if (spec.gamma > 0.0)
        png_set_gAMA(png, info, spec.gamma);
    png_write_info(png, info);
    if (spec.interlaced)
        png_set_interlace_handling(png);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A plain 8-bit RGBA PNG of width x height pixels given as 0xAARRGGBB words.
inline std::string WriteRgbaPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& argb)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (uint32_t p : argb) {
        spec.samples.push_back((p >> 16) & 0xFF);
        spec.samples.push_back((p >> 8) & 0xFF);
        spec.samples.push_back(p & 0xFF);
        spec.samples.push_back(p >> 24);
    }
    return WritePng(spec);
}

// A plain 8-bit RGB PNG (no alpha) of 0x00RRGGBB words.
inline std::string WriteRgbPng(uint32_t width, uint32_t height, const std::vector<uint32_t>& rgb)
{
    PngSpec spec;
    spec.width = width;
    spec.height = height;
    spec.colorType = PNG_COLOR_TYPE_RGB;
    for (uint32_t p : rgb) {
        spec.samples.push_back((p >> 16) & 0xFF);
        spec.samples.push_back((p >> 8) & 0xFF);
        spec.samples.push_back(p & 0xFF);
    }
    return WritePng(spec);
}

// A JPEG of width x height samples of `components` channels (1 grey, 3 RGB,
// 4 CMYK).
inline std::string WriteJpeg(const std::vector<uint8_t>& samples, uint32_t width, uint32_t height, int components,
                             int quality = 90, bool progressive = false)
{
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : components == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + static_cast<size_t>(info.next_scanline) * width * components);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string out(reinterpret_cast<const char*>(buffer), size);
    std::free(buffer);
    return out;
}

// Decodes a JPEG with libjpeg into plain samples of the colour space (the
// reference that the decoder under test is compared with).
inline std::vector<uint8_t> ReferenceJpeg(const std::string& file, J_COLOR_SPACE space, uint32_t& width, uint32_t& height)
{
    jpeg_decompress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(file.data()), static_cast<unsigned long>(file.size()));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = space;
    jpeg_start_decompress(&info);
    width = info.output_width;
    height = info.output_height;
    const size_t stride = static_cast<size_t>(width) * info.output_components;
    std::vector<uint8_t> out(stride * height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = out.data() + info.output_scanline * stride;
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return out;
}

// Files entered into the virtual file system as memory blocks, kept alive
// while the set lives and taken out when it dies.
class MemoryFiles {
public:
    MemoryFiles() = default;
    ~MemoryFiles()
    {
        for (const auto& entry : m_files)
            RegisterMemoryFile(entry.first.c_str(), nullptr, 0);
    }
    MemoryFiles(const MemoryFiles&) = delete;
    MemoryFiles& operator=(const MemoryFiles&) = delete;

    void Add(const std::string& name, std::string bytes)
    {
        Remove(name);
        m_files.emplace_back(name, std::move(bytes));
        RegisterMemoryFile(name.c_str(), m_files.back().second.data(), static_cast<int>(m_files.back().second.size()));
    }
    void Remove(const std::string& name)
    {
        for (auto it = m_files.begin(); it != m_files.end(); ++it) {
            if (it->first == name) {
                RegisterMemoryFile(name.c_str(), nullptr, 0);
                m_files.erase(it);
                return;
            }
        }
    }

private:
    std::list<std::pair<std::string, std::string>> m_files;
};

}  // namespace image_test
