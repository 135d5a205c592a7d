/*
 * A test draws with these helpers in a fixed order: Begin2d points a device at a target surface
 * and sets its projection and default blend, MakeQuad and Lit build vertices that DrawQuad sends
 * as a fan, and MatchesGolden checks the target against a PNG loaded by ReadPng. Lcg,
 * MakeTestTexture and FillBackground give inputs that are the same on every run. Render state set
 * by Begin2d or ApplyBlendMode stays on the device until it is set again, so a test that changes
 * blend modes must call ApplyBlendMode before each draw that needs a different mode.
 */
#pragma once
// Helpers of the rasteriser tests: golden images, the 2D drawing set-up that
// the renderer makes (orthographic projection with a texel offset, blend
// modes 0 to 4 and their mask-target forms) and small vertex builders.

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/raster_device.h"
#include "platform/raster_surface.h"

namespace raster_test {

inline std::string GoldenPath(const std::string& name, const std::string& folder = "raster")
{
    // TOLVA_TEST_DATA comes from the build; for example, name "fan" with the default folder gives
    // TOLVA_TEST_DATA + "/raster/fan.png".
    return std::string(TOLVA_TEST_DATA) + "/" + folder + "/" + name + ".png";
}

inline bool ReadPng(const std::string& path, platform::Surface& out)
{
    // The libpng simplified API needs a zeroed png_image with its version set before it will begin
    // a read.
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // On a little-endian host, BGRA bytes read as one uint32_t give 0xAARRGGBB, and ARGB does the
    // same on a big-endian host, so the pixels match the surface's alpha-in-the-top-byte layout.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    if (!out.Reset(static_cast<int>(image.width), static_cast<int>(image.height))) {
        // begin_read has allocated libpng state, so it is freed on this path as well.
        png_image_free(&image);
        return false;
    }
    // The row stride is given in bytes, so the surface's pitch in pixels is multiplied by four.
    const int ok = png_image_finish_read(&image, nullptr, out.Pixels(), out.Pitch() * 4, nullptr);
    png_image_free(&image);
    return ok != 0;
}

// Compares the surface with tests/data/<folder>/<name>.png byte for byte. With
// TOLVA_UPDATE_GOLDEN=1 in the environment the file is (re)written instead.
inline ::testing::AssertionResult MatchesGolden(const platform::Surface& surface, const std::string& name,
                                                const std::string& folder = "raster")
{
    const std::string path = GoldenPath(name, folder);
    const char* update = std::getenv("TOLVA_UPDATE_GOLDEN");
    // In update mode the golden image is written and the assertion succeeds, so a run that
    // regenerates images never fails on a stale comparison.
    if (update != nullptr && std::string(update) == "1") {
        if (!platform::WriteSurfacePng(surface, path))
            return ::testing::AssertionFailure() << "cannot write " << path;
        return ::testing::AssertionSuccess() << "wrote " << path;
    }
    platform::Surface golden;
    if (!ReadPng(path, golden))
        return ::testing::AssertionFailure()
               << "missing golden " << path << " (run with TOLVA_UPDATE_GOLDEN=1 to make it)";
    // Sizes are checked first, because the pixel loop below walks only the surface's own area.
    if (golden.Width() != surface.Width() || golden.Height() != surface.Height())
        return ::testing::AssertionFailure() << name << ": size " << surface.Width() << "x" << surface.Height()
                                             << ", golden " << golden.Width() << "x" << golden.Height();
    // All differing pixels are counted, but only the first is formatted, which in row-major order
    // is the top-most, then left-most. Every 32 bits are compared, alpha included, and row padding
    // is never read.
    int differences = 0;
    std::string first;
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x)
            if (surface.Pixel(x, y) != golden.Pixel(x, y)) {
                if (differences++ == 0) {
                    char text[96];
                    std::snprintf(text, sizeof(text), " first at (%d, %d): %08X, golden %08X", x, y,
                                  surface.Pixel(x, y), golden.Pixel(x, y));
                    first = text;
                }
            }
    if (differences > 0)
        return ::testing::AssertionFailure() << name << ": " << differences << " pixels differ;" << first;
    return ::testing::AssertionSuccess();
}

// The renderer's 2D projection: an off-centre orthographic projection of a
// w x h area with the texel offset, depth passed through.
inline platform::Matrix4 Ortho2d(int width, int height, float offset = -0.5f)
{
    // For example, with width 320 and offset -0.5: l = 0.5 and r = 320.5, m00 = 2/320 and m30 =
    // -321/320, so x = 0.5 maps to -1 and x = 320.5 maps to +1. Pixel centres therefore land half
    // a pixel away from integer coordinates.
    const float l = -offset, r = static_cast<float>(width) - offset;
    const float t = -offset, b = static_cast<float>(height) - offset;
    platform::Matrix4 m{};
    m.m[0][0] = 2.0f / (r - l);
    // The negative scale flips y, so the top edge maps to +1. With height h, y = 0.5 gives -1/h +
    // (h+1)/h = 1.
    m.m[1][1] = 2.0f / (t - b);
    // z is scaled by one with no translation, so depth passes through unchanged. The translation
    // sits in the fourth row, so points multiply as row vectors.
    m.m[2][2] = 1.0f;
    m.m[3][3] = 1.0f;
    m.m[3][0] = (l + r) / (l - r);
    m.m[3][1] = (t + b) / (b - t);
    return m;
}

// The renderer's blend modes 0 to 4 and texture-stage states.
inline void ApplyBlendMode(platform::RasterDevice& device, int mode, bool maskTarget, bool textureBound)
{
    using platform::BlendFactor;
    using platform::StageArgument;
    using platform::StageOperation;
    // A mode outside 0 to 4 leaves the blend state as it was, but the texture factor and stage
    // below are still set.
    switch (mode) {
    case 0:
        device.SetBlendEnabled(true);
        // Mode 0 is source-alpha blending. On a mask target the destination is kept whole and the
        // alpha-weighted source is added to it.
        device.SetBlendFactors(BlendFactor::SourceAlpha,
                               maskTarget ? BlendFactor::One : BlendFactor::InverseSourceAlpha);
        break;
    case 1:
        // With blending off, the source replaces the destination.
        device.SetBlendEnabled(false);
        break;
    case 2:
        device.SetBlendEnabled(true);
        device.SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::One);
        break;
    case 3:
        device.SetBlendEnabled(true);
        // Off a mask target, mode 3 gives dest × (1 − source colour), while a mask target gets
        // ordinary alpha blending.
        if (maskTarget)
            device.SetBlendFactors(BlendFactor::SourceAlpha, BlendFactor::InverseSourceAlpha);
        else
            device.SetBlendFactors(BlendFactor::Zero, BlendFactor::InverseSourceColor);
        break;
    case 4:
        device.SetBlendEnabled(true);
        // Mode 4 multiplies the destination by the source colour.
        device.SetBlendFactors(BlendFactor::Zero, BlendFactor::SourceColor);
        break;
    default:
        break;
    }
    // A white texture factor makes a TextureFactor alpha argument select 255.
    device.SetTextureFactor(0xFFFFFFFFu);
    // The stage starts from TextureStage's defaults on each call, so no setting from an earlier
    // mode carries over.
    platform::TextureStage stage;
    if (maskTarget) {
        // On a mask target the colour is the texture's alpha (or the diffuse alpha when no texture
        // is bound) copied into the colour channels, and the alpha is forced to 255.
        stage.colorArg1 = textureBound ? StageArgument::Texture : StageArgument::Diffuse;
        stage.colorArg1AlphaReplicate = true;
        stage.colorOp = StageOperation::SelectArg1;
        stage.alphaArg1 = StageArgument::TextureFactor;
        stage.alphaOp = StageOperation::SelectArg1;
    } else if (mode == 1) {
        // Mode 1 writes alpha straight through with blending off, so here it is forced to 255.
        stage.alphaArg1 = StageArgument::TextureFactor;
        stage.alphaOp = StageOperation::SelectArg1;
    }
    device.SetTextureStage(stage);
}

// The renderer's 2D state set on a device drawing into `target`.
inline void Begin2d(platform::RasterDevice& device, platform::Surface& target, float offset = -0.5f)
{
    device.SetRenderTarget(&target);
    device.SetClipping(false);
    device.SetTextureAddress(platform::TextureAddress::Clamp, platform::TextureAddress::Clamp);
    device.SetTextureFilter(platform::TextureFilter::Linear);
    device.SetCullMode(platform::CullMode::None);
    device.SetAlphaTest(true, 1);
    device.SetTexture(nullptr);
    ApplyBlendMode(device, 0, false, false);
    device.SetTransform(platform::TransformState::World, platform::Matrix4::Identity());
    device.SetTransform(platform::TransformState::View, platform::Matrix4::Identity());
    // The projection is built from the target's size, so the target passed here must already have
    // its final dimensions.
    device.SetTransform(platform::TransformState::Projection, Ortho2d(target.Width(), target.Height(), offset));
}

inline platform::LitVertex Lit(float x, float y, uint32_t diffuse, float u = 0.0f, float v = 0.0f)
{
    // Every vertex gets the same fixed third, fourth and sixth fields, so tests vary only
    // position, diffuse colour and texture coordinates.
    return platform::LitVertex{x, y, 0.1f, 0.5f, diffuse, 0xFF000000u, u, v};
}

// A quad as the renderer builds it: corners top-left, top-right,
// bottom-right, bottom-left, drawn as a fan.
struct Quad {
    platform::LitVertex v[4];
};

inline Quad MakeQuad(float x, float y, float w, float h, uint32_t diffuse, float u0 = 0.0f, float v0 = 0.0f,
                     float u1 = 1.0f, float v1 = 1.0f)
{
    // For example, MakeQuad(10, 20, 4, 2, c) gives the corners (10,20), (14,20), (14,22) and
    // (10,22) with uv (0,0), (1,0), (1,1) and (0,1).
    return Quad{{Lit(x, y, diffuse, u0, v0), Lit(x + w, y, diffuse, u1, v0), Lit(x + w, y + h, diffuse, u1, v1),
                 Lit(x, y + h, diffuse, u0, v1)}};
}

inline bool DrawQuad(platform::RasterDevice& device, const Quad& q)
{
    // Four fan vertices make the triangles (0,1,2) and (0,2,3). The device's success flag is
    // returned as it is.
    return device.DrawPrimitive(platform::PrimitiveType::TriangleFan, platform::VertexFormat::Lit, q.v, 4);
}

// A deterministic pseudo-random sequence.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state_(seed) { }
    uint32_t Next()
    {
        // Unsigned arithmetic wraps modulo 2^32. Dropping the low 8 bits, whose period is short in
        // this kind of generator, leaves a 24-bit result.
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // In [lo, hi).
    float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() & 0xFFFF) / 65536.0f; }
    // This requires hi > lo. For example, Int(3, 7) gives 3 + Next() % 4.
    int Int(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo)); }

private:
    uint32_t state_;
};

// A texture with every kind of texel: a colour gradient, alpha from 0 to 255
// in columns, a transparent-black and a transparent-white texel.
inline platform::Surface MakeTestTexture(int size = 16)
{
    platform::Surface tex(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The size must be at least 2, or size − 1 divides by zero. With size 16, column 0 has
            // alpha 0 and column 15 has alpha 255.
            const uint32_t a = static_cast<uint32_t>(x * 255 / (size - 1));
            const uint32_t r = static_cast<uint32_t>(255 - y * 255 / (size - 1));
            const uint32_t g = static_cast<uint32_t>((x * 37 + y * 11) & 0xFF);
            const uint32_t b = static_cast<uint32_t>(y * 255 / (size - 1));
            tex.SetPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    // These two are written after the gradient, so they replace whatever it put there.
    tex.SetPixel(1, 1, 0x00000000u);
    tex.SetPixel(2, 2, 0x00FFFFFFu);
    return tex;
}

// The same size and the same pixels.
inline bool SameSurface(const platform::Surface& a, const platform::Surface& b)
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    // Only Width pixels are compared in each row, so surfaces whose pitches differ can still
    // match.
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.Row(y), b.Row(y), static_cast<size_t>(a.Width()) * sizeof(uint32_t)) != 0)
            return false;
    return true;
}

// A background with varied colours and alphas.
inline void FillBackground(platform::Surface& s)
{
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x) {
            // std::max keeps a surface one pixel wide or tall from dividing by zero.
            const uint32_t r = static_cast<uint32_t>((x * 255) / std::max(1, s.Width() - 1));
            const uint32_t g = static_cast<uint32_t>((y * 255) / std::max(1, s.Height() - 1));
            // Blue alternates in 4×4 blocks like a checkerboard.
            const uint32_t b = ((x / 4 + y / 4) % 2) ? 200u : 40u;
            // Alpha stays between 128 and 255, so no background pixel is fully transparent.
            const uint32_t a = 128u + static_cast<uint32_t>((x + y) % 128);
            s.SetPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
}

}  // namespace raster_test
