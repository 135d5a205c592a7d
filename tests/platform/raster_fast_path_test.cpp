// The fast paths (rectangle coverage, constant-colour spans, texel-row copies
// and blends) must give exactly the bytes of the general path. Random scenes
// of the quads the renderer draws are drawn both ways and compared.

#include <gtest/gtest.h>
#include <malloc.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/raster_device.h"
#include "tests/platform/raster_scene.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::PaletteSpan;
using platform::PrimitiveType;
using platform::RasterDevice;
using platform::Rect;
using platform::ScreenVertex;
using platform::Surface;
using platform::TextureFilter;
using platform::TransformState;
using platform::VertexFormat;
using platform::Viewport;
using raster_test::DrawScene;
using raster_test::Lcg;
using raster_test::RandomTexture;
using raster_test::SceneOptions;

// The pixels where the fast paths' frame differs from the general path's;
// the first three are reported.
int CountDifferences(const Surface& fast, const Surface& general)
{
    int differences = 0;
    for (int y = 0; y < fast.Height(); ++y)
        for (int x = 0; x < fast.Width(); ++x)
            if (fast.Pixel(x, y) != general.Pixel(x, y) && differences++ < 3)
                ADD_FAILURE() << "(" << x << ", " << y << "): fast " << std::hex << fast.Pixel(x, y) << ", general "
                              << general.Pixel(x, y);
    return differences;
}

// While one lives, memory the allocator hands out is not zero (a kept
// picture is made without clearing it: a pixel left unwritten shows).
struct DirtyMemory {
    DirtyMemory() { mallopt(M_PERTURB, 0xA5); }
    ~DirtyMemory() { mallopt(M_PERTURB, 0); }
};

TEST(RasterFastPathTest, FastPathsGiveTheBytesOfTheGeneralPath)
{
    const Surface square = RandomTexture(16, 16, 3);
    const Surface wide = RandomTexture(32, 8, 4);
    const Surface* textures[2] = {&square, &wide};
    const SceneOptions options[] = {{false, false}, {false, true}, {true, false}, {true, true}};
    for (const SceneOptions& o : options)
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (o.clip ? " clipped" : "") +
                         (o.fractional ? " fractional" : ""));
            Surface fast(97, 71), general(97, 71);
            RasterDevice device;
            DrawScene(device, fast, textures, seed, o);
            device.SetFastPathsEnabled(false);
            DrawScene(device, general, textures, seed, o);
            EXPECT_EQ(CountDifferences(fast, general), 0);
        }
}

// A sprite: an opaque disc, a soft rim and transparent corners, so that the
// fast loops meet runs of wholly opaque and wholly transparent texels. Its
// rows are stored with a pitch wider than the image.
Surface SpriteTexture(int size)
{
    Surface tex;
    tex.Reset(size, size, size + 7);
    const float centre = (size - 1) / 2.0f, inner = size * 0.3f, outer = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float d2 = dx * dx + dy * dy;
            uint32_t a = 0;
            if (d2 < inner * inner)
                a = 255;
            else if (d2 < outer * outer)
                a = static_cast<uint32_t>(255.0f * (outer * outer - d2) / (outer * outer - inner * inner));
            tex.SetPixel(x, y,
                         a << 24 | static_cast<uint32_t>(x * 9) << 16 | static_cast<uint32_t>(y * 7) << 8 | 0x55u);
        }
    return tex;
}

// A drawn picture of flat colours (a sign, a dashboard): transparent
// around an opaque panel with a transparent window in it, a faint band, and
// two rows of more short runs than a row's index keeps.
Surface FlatTexture(int size)
{
    Surface tex;
    tex.Reset(size, size, size + 3);
    tex.Fill(Rect{2, 4, size - 2, size - 4}, 0xFF3060C0u);
    tex.Fill(Rect{size / 3, 8, size - size / 3, size - 9}, 0x00FFFFFFu);
    tex.Fill(Rect{2, size - 7, size - 2, size - 4}, 0x80F0A010u);
    for (int x = 0; x < size; x += 3) {
        tex.SetPixel(x, 0, 0xFF000000u | static_cast<uint32_t>(x));
        tex.SetPixel(x, 1, 0x40FFFFFFu);
    }
    tex.SetPixel(size - 1, size - 1, 0xFFFFFFFFu);
    return tex;
}

TEST(RasterFastPathTest, SpritesGiveTheBytesOfTheGeneralPath)
{
    // Alpha-blended sprites unscaled (row blends), scaled and rotated (filtered
    // spans), at whole and fractional positions, partly off the target; as
    // they are, faded, tinted, or both. A picture drawn again is drawn with
    // the index of its transparent texels.
    const Surface sprite = SpriteTexture(28);
    const Surface flat = FlatTexture(28);
    for (const Surface* picture : {&sprite, &flat})
        for (const uint32_t diffuse : {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFFF8040u, 0x40C0A080u, 0x00FFFFFFu})
            for (const TextureFilter filter : {TextureFilter::Linear, TextureFilter::Point}) {
                Surface fast(131, 97), general(131, 97);
                for (Surface* target : {&fast, &general}) {
                    RasterDevice device;
                    device.SetFastPathsEnabled(target == &fast);
                    raster_test::FillBackground(*target);
                    raster_test::Begin2d(device, *target);
                    device.SetTextureFilter(filter);
                    device.SetTexture(picture);
                    Lcg rng(77);
                    for (int i = 0; i < 120; ++i) {
                        const float x = static_cast<float>(rng.Int(-30, 131)) +
                                        (rng.Int(0, 2) ? 0.0f : rng.Uniform(0.0f, 1.0f));
                        const float y = static_cast<float>(rng.Int(-30, 97)) +
                                        (rng.Int(0, 2) ? 0.0f : rng.Uniform(0.0f, 1.0f));
                        const float scale = rng.Int(0, 3) == 0 ? 1.0f : rng.Uniform(0.4f, 8.0f);
                        const float k = rng.Int(0, 2) ? 0.0f : rng.Uniform(-2.0f, 2.0f);
                        const float c = (1.0f - k * k) / (1.0f + k * k) * scale, s = 2.0f * k / (1.0f + k * k) * scale;
                        raster_test::Quad q = raster_test::MakeQuad(0, 0, 28, 28, diffuse);
                        for (auto& v : q.v) {
                            const float vx = v.x, vy = v.y;
                            v.x = x + vx * c - vy * s;
                            v.y = y + vx * s + vy * c;
                        }
                        ASSERT_TRUE(raster_test::DrawQuad(device, q));
                    }
                }
                EXPECT_EQ(CountDifferences(fast, general), 0)
                    << (picture == &flat ? "flat, " : "sprite, ")
                    << (filter == TextureFilter::Linear ? "linear" : "point") << ", diffuse " << std::hex << diffuse;
            }
}

TEST(RasterFastPathTest, UprightPicturesGiveTheBytesOfTheGeneralPath)
{
    // Filtered pictures scaled but not turned (each row reads the same
    // columns): magnified far (a sign coming near), shrunk, stretched one way
    // and shrunk the other, mirrored, a part of a sheet, off the target's
    // edges and cut by a scissor; as they are, faded and tinted.
    const Surface sprite = SpriteTexture(28);
    const Surface flat = FlatTexture(28);
    for (const Surface* picture : {&sprite, &flat})
        for (const uint32_t diffuse : {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFFF8040u, 0x40C0A080u})
            for (const bool scissor : {false, true}) {
                Surface fast(173, 131), general(173, 131);
                for (Surface* target : {&fast, &general}) {
                    RasterDevice device;
                    device.SetFastPathsEnabled(target == &fast);
                    raster_test::FillBackground(*target);
                    raster_test::Begin2d(device, *target);
                    device.SetTexture(picture);
                    if (scissor)
                        device.SetScissor(Rect{17, 9, 151, 122});
                    Lcg rng(91);
                    for (int i = 0; i < 80; ++i) {
                        const float scales[] = {rng.Uniform(0.1f, 0.9f), rng.Uniform(1.1f, 3.0f),
                                                rng.Uniform(4.0f, 24.0f)};
                        const float sx = scales[rng.Int(0, 3)], sy = scales[rng.Int(0, 3)];
                        const float x = static_cast<float>(rng.Int(-60, 173)) + rng.Uniform(0.0f, 1.0f);
                        const float y = static_cast<float>(rng.Int(-60, 131)) + rng.Uniform(0.0f, 1.0f);
                        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
                        if (rng.Int(0, 3) == 0) {  // a frame of a sheet
                            u0 = 0.25f;
                            v1 = 0.5f;
                        }
                        if (rng.Int(0, 3) == 0)
                            std::swap(u0, u1);
                        if (rng.Int(0, 3) == 0)
                            std::swap(v0, v1);
                        const raster_test::Quad q = raster_test::MakeQuad(
                            x, y, 28.0f * (u1 > u0 ? u1 - u0 : u0 - u1) * sx,
                            28.0f * (v1 > v0 ? v1 - v0 : v0 - v1) * sy, diffuse, u0, v0, u1, v1);
                        ASSERT_TRUE(raster_test::DrawQuad(device, q));
                    }
                }
                EXPECT_EQ(CountDifferences(fast, general), 0)
                    << (picture == &flat ? "flat, " : "sprite, ") << "diffuse " << std::hex << diffuse
                    << (scissor ? ", scissor" : "");
            }
}

TEST(RasterFastPathTest, ShrunkUprightPicturesReadNoTexelPastTheirRows)
{
    // Shrunk down the rows, an upright picture reads its taps four columns
    // at a time, side by side, where all four columns' pairs lie inside the
    // texture. Magnified twice across, the last column of each width below
    // is the fourth of its group and reads the texture's last texel alone:
    // the row's padding after it, red here, must not show in the opaque blue.
    constexpr uint32_t kBlue = 0xFF2040C0u, kRed = 0xFFFF0000u;
    for (const int width : {6, 10, 14}) {
        SCOPED_TRACE("a picture " + std::to_string(width) + " texels wide");
        Surface picture;
        ASSERT_TRUE(picture.Reset(width, 64, width + 5));
        for (int y = 0; y < picture.Height(); ++y) {
            uint32_t* row = picture.Row(y);
            std::fill(row, row + width, kBlue);
            std::fill(row + width, row + picture.Pitch(), kRed);
        }
        Surface fast(40, 24), general(40, 24);
        for (Surface* target : {&fast, &general}) {
            RasterDevice device;
            device.SetFastPathsEnabled(target == &fast);
            raster_test::FillBackground(*target);
            raster_test::Begin2d(device, *target);
            device.SetTexture(&picture);
            ASSERT_TRUE(raster_test::DrawQuad(
                device, raster_test::MakeQuad(0.0f, 0.0f, 2.0f * static_cast<float>(width), 16.0f, 0xFFFFFFFFu)));
        }
        EXPECT_EQ(CountDifferences(fast, general), 0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 2 * width; ++x)
                ASSERT_EQ(fast.Pixel(x, y), kBlue) << "(" << x << ", " << y << ")";
    }
}

TEST(RasterFastPathTest, PicturesAtRestGiveTheBytesOfTheGeneralPath)
{
    const DirtyMemory dirty;
    // A magnified, shrunk or turned picture drawn again and again in the same
    // place is drawn from its filtered texels, kept by the texture: over a
    // background that changes between frames, tinted or faded, clipped, after
    // a change of the texture, and more pictures at rest than the texture
    // keeps. A turned picture (a quad of two triangles) is kept as one
    // picture with its coverage; two triangles drawn apart, each with its
    // own. A picture clipped differently every frame (a frame drawn where it
    // changed) is still the same picture at rest.
    struct Case {
        const char* name;
        int size;  // of the picture
        float x, y, w, h;
        uint32_t diffuse;
        bool scissor;
        int copies;              // the same picture at this many places a frame
        bool kept;               // drawn from kept texels in the end
        float turn = 0.0f;       // radians, about the picture's centre
        bool halves = false;     // two triangles over one area, each with its own coverage
        bool clipMoves = false;  // a scissor of its own every frame
    };
    const Case cases[] = {
        {"magnified", 28, 10.0f, 7.0f, 90.0f, 70.0f, 0xFFFFFFFFu, false, 1, true},
        {"magnified off the grid", 28, 10.3f, 7.6f, 91.5f, 69.25f, 0xFFFFFFFFu, false, 1, true},
        {"shrunk", 120, 40.0f, 30.0f, 70.0f, 50.0f, 0xFFFFFFFFu, false, 1, true},
        {"tinted and faded", 28, -20.0f, -9.0f, 120.0f, 84.0f, 0x90FF8040u, false, 1, true},
        {"clipped", 28, -15.0f, 20.0f, 160.0f, 110.0f, 0xFFFFFFFFu, true, 1, true},
        {"more places than kept", 28, 0.0f, 0.0f, 37.0f, 41.0f, 0xFFFFFFFFu, false, 70, false},
        {"too small to keep", 28, 30.0f, 20.0f, 19.0f, 13.0f, 0xFFFFFFFFu, false, 1, false},
        {"turned", 28, 20.0f, 15.0f, 80.0f, 60.0f, 0xFFFFFFFFu, false, 1, true, 0.6f},
        {"turned at its own size", 40, 40.3f, 30.8f, 40.0f, 40.0f, 0xFFFFFFFFu, false, 2, true, -1.1f},
        {"turned, tinted and clipped", 28, -10.0f, 10.0f, 150.0f, 90.0f, 0xA0FF8040u, true, 1, true, 2.5f},
        {"two triangles over one area", 32, 16.0f, 8.0f, 64.0f, 64.0f, 0xFFFFFFFFu, false, 1, true, 0.0f, true},
        {"clipped differently every frame", 28, 10.0f, 7.0f, 90.0f, 70.0f, 0xFFFFFFFFu, false, 1, true, 0.0f, false,
         true},
        {"turned, clipped differently every frame", 28, 20.0f, 15.0f, 80.0f, 60.0f, 0xFFFFFFFFu, false, 1, true, 0.6f,
         false, true},
    };
    for (const Case& c : cases) {
        Surface picture = FlatTexture(c.size);
        Surface fast(131, 97), general(131, 97);
        RasterDevice fastDevice, generalDevice;
        fastDevice.SetFastPathsEnabled(true);
        generalDevice.SetFastPathsEnabled(false);
        for (int frame = 0; frame < 20; ++frame) {
            if (frame == 10)
                picture.SetPixel(14, 20, 0xC0208020u);  // the texture changes: its kept texels go
            for (Surface* target : {&fast, &general}) {
                RasterDevice& device = target == &fast ? fastDevice : generalDevice;
                raster_test::FillBackground(*target);
                target->Fill(Rect{frame * 9, 0, frame * 9 + 30, 97}, 0x80102030u * static_cast<uint32_t>(frame + 1));
                raster_test::Begin2d(device, *target);
                if (c.scissor)
                    device.SetScissor(Rect{5, 12, 100, 80});
                if (c.clipMoves)
                    device.SetScissor(Rect{frame * 7 % 50, frame * 5 % 40, frame * 7 % 50 + 40, frame * 5 % 40 + 30});
                device.SetTexture(&picture);
                for (int i = 0; i < c.copies; ++i) {
                    const float dx = static_cast<float>(i % 10) * 9.0f, dy = static_cast<float>(i / 10) * 8.0f;
                    raster_test::Quad q = raster_test::MakeQuad(c.x + dx, c.y + dy, c.w, c.h, c.diffuse);
                    const float cx = c.x + dx + c.w / 2.0f, cy = c.y + dy + c.h / 2.0f;
                    for (auto& v : q.v) {
                        const float vx = v.x - cx, vy = v.y - cy;
                        v.x = cx + vx * std::cos(c.turn) - vy * std::sin(c.turn);
                        v.y = cy + vx * std::sin(c.turn) + vy * std::cos(c.turn);
                    }
                    if (c.halves) {
                        // The second triangle's tip halfway along the bottom edge.
                        platform::LitVertex tip = q.v[2];
                        tip.x = (q.v[2].x + q.v[3].x) / 2.0f;
                        tip.u = (q.v[2].u + q.v[3].u) / 2.0f;
                        // ... and a pixel lower, so that its rows end where the first's do.
                        tip.y += 1.0f;
                        tip.v += (q.v[2].v - q.v[1].v) / (q.v[2].y - q.v[1].y);
                        const platform::LitVertex list[6] = {q.v[0], q.v[1], q.v[2], q.v[0], q.v[1], tip};
                        ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, list, 6));
                    } else {
                        ASSERT_TRUE(raster_test::DrawQuad(device, q));
                    }
                }
            }
            ASSERT_EQ(CountDifferences(fast, general), 0) << c.name << ", frame " << frame;
        }
        // The last frames drew from kept texels, unless the places were more
        // than the texture keeps or the draw too small to keep: one picture
        // for each place, turned or not, but for two triangles drawn apart.
        int kept = 0;
        for (const Surface::Filtered& f : picture.FilteredCache())
            kept += f.Picture() != nullptr;
        EXPECT_EQ(kept, c.kept ? (c.halves ? 2 : c.copies) : 0) << c.name;
    }
}

TEST(RasterFastPathTest, QuadsOfAnyShapeAtRestGiveTheBytesOfTheGeneralPath)
{
    const DirtyMemory dirty;
    // Four corners anywhere, drawn as a fan again and again in the same place
    // over a background that changes: turned pictures, darts whose rows cross
    // both triangles apart, quads whose triangles face opposite ways or away
    // from the culling, a corner of another tint; stretched, shrunk and
    // clipped. Each is kept as one picture once at rest or drawn as its two
    // triangles; either way the bytes are the general path's.
    struct Case {
        const char* name;
        float x[4], y[4];
        uint32_t tint3;  // the fourth corner's colour
        platform::CullMode cull;
        int kept;  // pictures kept in the end: one for the quad, or one for each triangle that is kept apart
    };
    const uint32_t white = 0xFFFFFFFFu, tint = 0xFFFF8040u;
    const auto none = platform::CullMode::None, cw = platform::CullMode::Clockwise,
               ccw = platform::CullMode::CounterClockwise;
    const float turnedX[4] = {30.0f, 95.3f, 80.1f, 14.6f}, turnedY[4] = {12.2f, 25.4f, 80.9f, 67.7f};
    const auto turned = [&](const char* name, uint32_t tint3, platform::CullMode cull, int kept) {
        Case c{name, {}, {}, tint3, cull, kept};
        std::copy(turnedX, turnedX + 4, c.x);
        std::copy(turnedY, turnedY + 4, c.y);
        return c;
    };
    const Case cases[] = {
        turned("turned", white, none, 1),
        {"a dart", {20.0f, 110.0f, 40.0f, 20.0f}, {10.0f, 70.0f, 40.0f, 85.0f}, white, none, 1},
        {"a kite off the target", {-30.0f, 60.0f, 140.0f, 50.0f}, {40.0f, -20.0f, 50.0f, 110.0f}, white, none, 1},
        {"facing opposite ways", {10.0f, 90.0f, 30.0f, 100.0f}, {10.0f, 20.0f, 80.0f, 70.0f}, white, none, 2},
        turned("facing away", white, cw, 0),
        turned("facing the culled way's other", white, ccw, 1),
        turned("a corner of another tint", tint, none, 1),
    };
    for (const Case& c : cases)
        for (const int size : {12, 28, 200}) {
            const Surface picture = SpriteTexture(size);
            Surface fast(131, 97), general(131, 97);
            RasterDevice fastDevice, generalDevice;
            fastDevice.SetFastPathsEnabled(true);
            generalDevice.SetFastPathsEnabled(false);
            for (int frame = 0; frame < 14; ++frame) {
                for (Surface* target : {&fast, &general}) {
                    RasterDevice& device = target == &fast ? fastDevice : generalDevice;
                    raster_test::FillBackground(*target);
                    target->Fill(Rect{frame * 9, 0, frame * 9 + 30, 97},
                                 0x80102030u * static_cast<uint32_t>(frame + 1));
                    raster_test::Begin2d(device, *target);
                    device.SetCullMode(c.cull);
                    if (frame % 3 == 2)
                        device.SetScissor(Rect{frame * 4, frame * 3, frame * 4 + 60, frame * 3 + 50});
                    device.SetTexture(&picture);
                    raster_test::Quad q = raster_test::MakeQuad(0.0f, 0.0f, 1.0f, 1.0f, white);
                    for (int i = 0; i < 4; ++i) {
                        q.v[i].x = c.x[i];
                        q.v[i].y = c.y[i];
                    }
                    q.v[3].diffuse = c.tint3;
                    ASSERT_TRUE(raster_test::DrawQuad(device, q));
                }
                ASSERT_EQ(CountDifferences(fast, general), 0) << c.name << ", size " << size << ", frame " << frame;
            }
            int kept = 0;
            for (const Surface::Filtered& f : picture.FilteredCache())
                kept += f.Picture() != nullptr;
            EXPECT_EQ(kept, c.kept) << c.name << ", size " << size;
        }
}

// The states lines are drawn in: mostly untextured (a texture takes the
// general path), any blend mode, mask stage, alpha test and scissor.
void RandomLineState(RasterDevice& device, Lcg& rng, const Surface& texture)
{
    const bool textured = rng.Int(0, 8) == 0;
    device.SetTexture(textured ? &texture : nullptr);
    raster_test::ApplyBlendMode(device, rng.Int(0, 5), rng.Int(0, 6) == 0, textured);
    device.SetAlphaTest(rng.Int(0, 4) != 0, static_cast<uint8_t>(rng.Int(0, 3) == 0 ? 100 : 1));
    if (rng.Int(0, 3) == 0)
        device.SetScissor(Rect{rng.Int(-5, 30), rng.Int(-5, 30), rng.Int(20, 90), rng.Int(20, 70)});
    else
        device.RemoveScissor();
}

TEST(RasterFastPathTest, HorizontalLinesGiveTheBytesOfTheGeneralPath)
{
    // Glyph runs: horizontal one-colour lines, at whole and fractional
    // positions, both directions, clipped, in every blend mode and alpha test;
    // some textured or shaded (those keep the general path) and a few sloped.
    const Surface texture = RandomTexture(16, 16, 5);
    const uint32_t colours[] = {0xFFFFFFFFu, 0x80FF8040u, 0x10203040u, 0x00FFFFFFu, 0xC0000000u};
    Surface fast(83, 61), general(83, 61);
    for (Surface* target : {&fast, &general}) {
        RasterDevice device;
        device.SetFastPathsEnabled(target == &fast);
        raster_test::FillBackground(*target);
        raster_test::Begin2d(device, *target);
        Lcg rng(11);
        for (int i = 0; i < 400; ++i) {
            RandomLineState(device, rng, texture);
            const float steps[] = {0.0f, 0.25f, 0.5f, 0.75f, -0.75f, 0.3f};
            const float x0 = static_cast<float>(rng.Int(-20, 90)) + steps[rng.Int(0, 6)];
            const float x1 = static_cast<float>(rng.Int(-20, 90)) + steps[rng.Int(0, 6)];
            const float y = static_cast<float>(rng.Int(-3, 64)) + steps[rng.Int(0, 6)];
            const float y1 = rng.Int(0, 10) == 0 ? y + rng.Uniform(-3.0f, 3.0f) : y;
            const uint32_t c0 = colours[rng.Int(0, 5)];
            const uint32_t c1 = rng.Int(0, 8) == 0 ? colours[rng.Int(0, 5)] : c0;
            const ScreenVertex line[2] = {{x0, y, 0.1f, 0.5f, c0, 0, 0.1f, 0.2f},
                                          {x1, y1, 0.1f, 0.5f, c1, 0, 0.9f, 0.7f}};
            ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Screen, line, 2));
        }
    }
    EXPECT_EQ(CountDifferences(fast, general), 0);
}

TEST(RasterFastPathTest, SpansGiveTheBytesOfTheirLines)
{
    // Palette spans (glyph runs) against the screen-vertex lines they stand
    // for, drawn by the general line path: in every blend mode, stage and
    // alpha test, clipped, textured (general path), with empty and reversed
    // spans, colours outside the palette, far origins and spans that reach
    // past the guard band. The spans are drawn with and without fast paths.
    const Surface texture = RandomTexture(16, 16, 7);
    const uint32_t colours[] = {0xFFFFFFFFu, 0x80FF8040u, 0x10203040u, 0x00FFFFFFu, 0xC0000000u, 0xFF102030u};
    Surface lines(83, 61), spans(83, 61), general(83, 61);
    for (Surface* target : {&lines, &spans, &general}) {
        RasterDevice device;
        device.SetFastPathsEnabled(target == &spans);
        raster_test::FillBackground(*target);
        raster_test::Begin2d(device, *target);
        Lcg rng(23);
        for (int draw = 0; draw < 300; ++draw) {
            RandomLineState(device, rng, texture);
            uint32_t palette[8];
            for (uint32_t& c : palette)
                c = colours[rng.Int(0, 6)];
            int32_t originX = rng.Int(-10, 40), originY = rng.Int(-10, 40);
            if (rng.Int(0, 20) == 0)
                originX = rng.Int(0, 2) ? INT32_MAX - rng.Int(0, 40) : INT32_MIN + rng.Int(0, 40);
            if (rng.Int(0, 20) == 0)
                originY = rng.Int(0, 2) ? INT32_MAX - rng.Int(0, 40) : INT32_MIN + rng.Int(0, 40);
            std::vector<PaletteSpan> list;
            const int count = rng.Int(1, 40);
            for (int i = 0; i < count; ++i) {
                PaletteSpan span{};
                span.x0 = static_cast<int16_t>(rng.Int(-40, 70));
                const int kind = rng.Int(0, 20);
                const int length = kind == 0   ? 0
                                   : kind == 1 ? -rng.Int(1, 5)
                                   : kind == 2 ? rng.Int(10, 80)
                                               : rng.Int(1, 4);
                span.x1 = static_cast<int16_t>(span.x0 + length);
                if (kind == 3) {  // past the guard band on either side
                    span.x0 = static_cast<int16_t>(rng.Int(0, 2) ? -32768 : rng.Int(-20, 60));
                    span.x1 = static_cast<int16_t>(rng.Int(0, 2) ? 32767 : rng.Int(-20, 60));
                }
                span.y = static_cast<int16_t>(rng.Int(-45, 65));
                const bool outside = rng.Int(0, 20) == 0;
                span.colour = static_cast<uint16_t>(outside ? (rng.Int(0, 2) ? 8 : rng.Int(9, 65536)) : rng.Int(0, 8));
                list.push_back(span);
            }
            if (target != &lines) {
                ASSERT_TRUE(
                    device.DrawSpans(list.data(), static_cast<uint32_t>(list.size()), originX, originY, palette, 8));
                continue;
            }
            for (const PaletteSpan& span : list) {
                if (span.x1 <= span.x0 || span.colour >= 8)
                    continue;
                const float x0 = static_cast<float>(static_cast<double>(originX) + span.x0 - 0.5);
                const float x1 = static_cast<float>(static_cast<double>(originX) + span.x1 - 0.5);
                const float y = static_cast<float>(static_cast<double>(originY) + span.y);
                const uint32_t c = palette[span.colour];
                const ScreenVertex line[2] = {{x0, y, 0.1f, 0.5f, c, 0, 0.0f, 0.0f},
                                              {x1, y, 0.1f, 0.5f, c, 0, 0.0f, 0.0f}};
                ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Screen, line, 2));
            }
        }
    }
    EXPECT_EQ(CountDifferences(spans, lines), 0);
    EXPECT_EQ(CountDifferences(general, lines), 0);
    Surface background(83, 61);
    raster_test::FillBackground(background);
    int drawn = 0;
    for (int y = 0; y < lines.Height(); ++y)
        for (int x = 0; x < lines.Width(); ++x)
            drawn += lines.Pixel(x, y) != background.Pixel(x, y);
    EXPECT_GT(drawn, lines.Width() * lines.Height() / 2);
}

TEST(RasterFastPathTest, SceneGolden)
{
    // One of the scenes above as a picture, to see that it is what it should be.
    const Surface square = RandomTexture(16, 16, 3);
    const Surface wide = RandomTexture(32, 8, 4);
    const Surface* textures[2] = {&square, &wide};
    Surface target(97, 71);
    RasterDevice device;
    DrawScene(device, target, textures, 1, SceneOptions{false, true});
    EXPECT_TRUE(raster_test::MatchesGolden(target, "fast_path_scene"));
}

}  // namespace
