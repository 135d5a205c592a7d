/*
 * Builds seeded random textures and draws seeded random 2D scenes into a target surface through a
 * RasterDevice. Both functions take every random choice from one Lcg, so a seed fixes the texels
 * and the exact sequence of device calls. DrawScene clears the target, starts 2D drawing, then
 * issues 300 quads that vary texture, blend mode, alpha test, filter, optional clipping, position
 * and shape. Each quad goes either through DrawQuad or as pre-transformed screen vertices.
 */
#pragma once
// Random scenes of the quads and spans the renderer draws, for comparing two
// ways of drawing them: the same seed gives the same calls.

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/raster_device.h"
#include "tests/platform/raster_test_util.h"

namespace raster_test {

using platform::PrimitiveType;
using platform::RasterDevice;
using platform::Rect;
using platform::ScreenVertex;
using platform::Surface;
using platform::TextureFilter;
using platform::TransformState;
using platform::VertexFormat;
using platform::Viewport;

inline platform::Surface RandomTexture(int w, int h, uint32_t seed)
{
    Lcg rng(seed);
    Surface tex(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Two draws are combined so that the top (alpha) byte is also randomised, not only the
            // colour bytes.
            uint32_t p = rng.Next() | (rng.Next() << 24);
            // Cases 0 and 1 force alpha to zero or full; the remaining draws keep the partial
            // alpha from the random bits.
            switch (rng.Int(0, 4)) {
            case 0:
                p &= 0x00FFFFFFu;
                break;  // transparent
            case 1:
                p |= 0xFF000000u;
                break;  // opaque
            default:
                break;
            }
            tex.SetPixel(x, y, p);
        }
    // The corner texel is fully transparent black in every texture, whatever the seed.
    tex.SetPixel(0, 0, 0);
    return tex;
}

struct SceneOptions {
    bool clip;        // random viewports and scissors
    bool fractional;  // positions off the pixel grid
};

// Draws a random scene of quads and spans; the same seed gives the same calls.
inline void DrawScene(RasterDevice& device, Surface& target, const Surface* textures[2], uint32_t seed,
                      const SceneOptions& options)
{
    // Draws happen in a fixed order, some only on certain branches (the texture index only when a
    // texture is chosen). Adding, removing or reordering a draw changes every scene after that
    // point for the same seed.
    Lcg rng(seed);
    raster_test::FillBackground(target);
    raster_test::Begin2d(device, target);
    const uint32_t diffuses[] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0x80FFFFFFu, 0xFF80C0FFu, 0x40FF0000u, 0x00FFFFFFu};
    for (int i = 0; i < 300; ++i) {
        const int mode = rng.Int(0, 5);
        const bool mask = rng.Int(0, 6) == 0;
        // One quad in four is untextured.
        const Surface* tex = rng.Int(0, 4) == 0 ? nullptr : textures[rng.Int(0, 2)];
        device.SetTexture(tex);
        raster_test::ApplyBlendMode(device, mode, mask, tex != nullptr);
        // Alpha test is on for three quads in four, with a reference of 100 one time in three and
        // 1 otherwise.
        device.SetAlphaTest(rng.Int(0, 4) != 0, static_cast<uint8_t>(rng.Int(0, 3) == 0 ? 100 : 1));
        device.SetTextureFilter(rng.Int(0, 2) ? TextureFilter::Linear : TextureFilter::Point);
        if (options.clip) {
            Viewport vp{rng.Int(0, 20), rng.Int(0, 20), 0, 0, 0, 1};
            // The width and height draws are bounded by the target size minus the viewport's
            // origin, so the viewport starts at x and y of 0 to 19 and stays within the target.
            vp.width = rng.Int(1, target.Width() - vp.x + 1);
            vp.height = rng.Int(1, target.Height() - vp.y + 1);
            ASSERT_TRUE(device.SetViewport(vp));
            // The projection is rebuilt for each viewport so that its pixel coordinates map onto
            // that viewport's size.
            device.SetTransform(TransformState::Projection, raster_test::Ortho2d(vp.width, vp.height));
            if (rng.Int(0, 2))
                device.SetScissor(Rect{rng.Int(-5, 40), rng.Int(-5, 40), rng.Int(20, 110), rng.Int(20, 80)});
            else
                device.RemoveScissor();
        }
        const uint32_t diffuse = diffuses[rng.Int(0, 6)];
        // Untextured quads still get a 16 by 16 size for the shapes below.
        const int tw = tex ? tex->Width() : 16, th = tex ? tex->Height() : 16;
        float x = static_cast<float>(rng.Int(-20, target.Width()));
        float y = static_cast<float>(rng.Int(-20, target.Height()));
        if (options.fractional) {
            const float steps[] = {0.0f, 0.5f, 0.25f, 0.75f, 0.125f, 0.3f, 0.999f};
            x += steps[rng.Int(0, 7)];
            y += steps[rng.Int(0, 7)];
        }
        const int kind = rng.Int(0, 7);
        raster_test::Quad q;
        switch (kind) {
        case 0:  // the whole texture, unscaled
            q = raster_test::MakeQuad(x, y, static_cast<float>(tw), static_cast<float>(th), diffuse);
            break;
        case 1: {  // a texel-aligned part of it, unscaled
            // l is below half the width and r lies above l, so the part is at least one texel
            // wide. For example, tw 16, l 3 and r 10 give a 7-pixel quad with u from 3/16 to
            // 10/16.
            const int l = rng.Int(0, tw / 2), t = rng.Int(0, th / 2), r = rng.Int(l + 1, tw + 1),
                      b = rng.Int(t + 1, th + 1);
            q = raster_test::MakeQuad(x, y, static_cast<float>(r - l), static_cast<float>(b - t), diffuse,
                                      static_cast<float>(l) / tw, static_cast<float>(t) / th,
                                      static_cast<float>(r) / tw, static_cast<float>(b) / th);
            break;
        }
        case 2:  // scaled
            q = raster_test::MakeQuad(x, y, rng.Uniform(1.0f, 40.0f), rng.Uniform(1.0f, 40.0f), diffuse);
            break;
        case 3:  // flipped
            q = raster_test::MakeQuad(x, y, static_cast<float>(tw), static_cast<float>(th), diffuse, 1, 0, 0, 1);
            break;
        case 4:  // reaching past the texture: clamped
            q = raster_test::MakeQuad(x, y, static_cast<float>(tw * 2), static_cast<float>(th), diffuse, -0.5f, 0, 1.5f,
                                      1);
            break;
        case 5:  // a one-pixel-high span, as text draws
            // Text-like spans are always untextured, so the blend mode is applied again for the
            // no-texture case.
            device.SetTexture(nullptr);
            raster_test::ApplyBlendMode(device, mode, mask, false);
            q = raster_test::MakeQuad(x, y, static_cast<float>(rng.Int(1, 60)), 1.0f, diffuse);
            break;
        default: {  // rotated
            // A rotation from a rational parameter: no maths library involved.
            const float k = rng.Uniform(-2.0f, 2.0f);
            // These satisfy c*c + s*s = 1 for any k. For example, k = 1 gives c = 0 and s = 1, a
            // 90-degree turn; k in [-2, 2] covers about ±127 degrees.
            const float c = (1.0f - k * k) / (1.0f + k * k), s = 2.0f * k / (1.0f + k * k);
            q = raster_test::MakeQuad(0, 0, static_cast<float>(tw), static_cast<float>(th), diffuse);
            for (auto& v : q.v) {
                // Each corner is rotated about the quad's centre, and that centre is then placed
                // at (x, y).
                const float vx = v.x - tw / 2.0f, vy = v.y - th / 2.0f;
                v.x = x + vx * c - vy * s;
                v.y = y + vx * s + vy * c;
            }
            break;
        }
        }
        // One quad in five goes through the screen-vertex path instead of DrawQuad.
        if (rng.Int(0, 5) == 0) {
            // The same quad as screen vertices.
            ScreenVertex sv[4];
            for (int k = 0; k < 4; ++k)
                sv[k] = ScreenVertex{q.v[k].x - 0.5f, q.v[k].y - 0.5f, 0.1f,     1.0f,
                                     q.v[k].diffuse,  q.v[k].specular, q.v[k].u, q.v[k].v};
            // A four-vertex fan draws the same two triangles only if q.v lists the corners in
            // order around the quad.
            ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleFan, VertexFormat::Screen, sv, 4));
        } else {
            ASSERT_TRUE(raster_test::DrawQuad(device, q));
        }
    }
}

}  // namespace raster_test
