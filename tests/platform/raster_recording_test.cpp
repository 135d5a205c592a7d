// Recorded draws: a recording made instead of the draws, replayed, must give
// the draws' own bytes, whole or area by area; its records must bound what
// each draw writes and tell draws apart; and a recording that cannot stand
// for the draws must say so. FrameDamage finds where two recorded frames
// differ.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/frame_damage.h"
#include "platform/raster_device.h"
#include "tests/platform/raster_scene.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::DrawRecord;
using platform::DrawRecording;
using platform::FrameDamage;
using platform::PaletteSpan;
using platform::PrimitiveType;
using platform::RasterDevice;
using platform::Rect;
using platform::ScreenVertex;
using platform::Surface;
using platform::TextureFilter;
using platform::VertexFormat;
using platform::Viewport;
using raster_test::SceneOptions;

// Draws the scene's quads, then glyph spans, a clear, lines and an indexed
// list: every kind of call the device records.
void DrawCalls(RasterDevice& device, Surface& target, const Surface* textures[2], uint32_t seed,
               const SceneOptions& options)
{
    // The scissor is removed after the scene, so the spans, clear, line and indexed list that
    // follow are not limited by any scissor the scene set in either the direct or the recorded
    // run.
    raster_test::DrawScene(device, target, textures, seed, options);
    device.RemoveScissor();
    // The five runs include a negative value in the first field and a colour of 7 against a
    // palette of only two entries, so the recording meets the same out-of-range runs as the direct
    // draw.
    const PaletteSpan spans[] = {{2, 30, 5, 0}, {4, 9, 6, 1}, {-3, 12, 7, 0}, {5, 3, 8, 1}, {1, 60, 9, 7}};
    const uint32_t palette[] = {0xFF102030u, 0x80FFEE00u};
    // The two numbers after the run count change from call to call (10, 20 here, up to 26, 60 in
    // the last), so no two span calls in this function are the same draw.
    ASSERT_TRUE(device.DrawSpans(spans, 5, 10, 20, palette, 2));
    // Runs in the same palette, in another of the same size, in a shorter one
    // and in the first again (a recording keeps a palette once while it
    // repeats), the last with its digests given.
    const uint32_t other[] = {0xFF102030u, 0xC0A0B0C0u};
    ASSERT_TRUE(device.DrawSpans(spans, 5, 14, 30, palette, 2));
    // `other` has the same length as `palette` and the same first entry, so a palette kept only by
    // its length or its first colour would be reused here when it should not be.
    ASSERT_TRUE(device.DrawSpans(spans, 5, 18, 40, other, 2));
    ASSERT_TRUE(device.DrawSpans(spans, 5, 22, 50, other, 1));
    // The caller works out the digests of the runs and the palette itself. The next call but one
    // passes them in, and the recording must come out as it does when the device finds them on its
    // own.
    const platform::SpanDigest digest = platform::DigestSpans(spans, 5);
    const uint64_t paletteDigest = platform::DigestPalette(palette, 2);
    ASSERT_TRUE(device.DrawSpans(spans, 5, 26, 60, palette, 2, &digest, &paletteDigest));
    // Rect fields are left, top, right, bottom with right and bottom excluded, so this clear
    // covers x 60..69 and y 3..8, which is 60 pixels.
    ASSERT_TRUE(device.Clear(Rect{60, 3, 70, 9}, 0xFF00FF00u));
    // A line from (3.5, 40) to (50.5, 52) at depth 0.1, coloured red at one end and blue at the
    // other.
    const ScreenVertex line[] = {{3.5f, 40.0f, 0.1f, 1.0f, 0xFFFF0000u, 0, 0, 0},
                                 {50.5f, 52.0f, 0.1f, 1.0f, 0xFF0000FFu, 0, 0, 0}};
    ASSERT_TRUE(device.DrawPrimitive(PrimitiveType::LineList, VertexFormat::Screen, line, 2));
    // A quad from (20.25, 30.5) to (53.25, 51.5) with a diffuse alpha of 0xC0, so it blends over
    // what lies under it.
    const raster_test::Quad q = raster_test::MakeQuad(20.25f, 30.5f, 33.0f, 21.0f, 0xC0FFFFFFu);
    // Two triangles that share the diagonal from vertex 0 to vertex 2 cover the four corners once
    // each.
    const uint16_t indices[] = {0, 1, 2, 0, 2, 3};
    // The texture is set here because the scene may have left another one bound.
    device.SetTexture(textures[0]);
    ASSERT_TRUE(device.DrawIndexedPrimitive(PrimitiveType::TriangleList, VertexFormat::Lit, q.v, 4, indices, 6));
}

// Each replay target starts from this background, so pixels that a replay does not write can be
// checked against it.
Surface Background(int w, int h)
{
    Surface s(w, h);
    raster_test::FillBackground(s);
    return s;
}

TEST(RasterRecordingTest, ReplayGivesTheBytesOfTheDraws)
{
    const Surface square = raster_test::RandomTexture(16, 16, 3);
    const Surface wide = raster_test::RandomTexture(32, 8, 4);
    const Surface* textures[2] = {&square, &wide};
    // The first field is the clip flag named in the trace. The second set of options turns both
    // fields on.
    const SceneOptions options[] = {{false, false}, {true, true}};
    for (const SceneOptions& o : options)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            SCOPED_TRACE("seed " + std::to_string(seed) + (o.clip ? " clipped" : ""));
            // The reference: the same calls drawn straight into `drawn` by a device that never
            // records.
            Surface drawn(97, 71);
            RasterDevice direct;
            DrawCalls(direct, drawn, textures, seed, o);

            Surface target(97, 71);
            RasterDevice device;
            device.SetRenderTarget(&target);
            DrawRecording recording;
            // From here until StopRecording the device records the calls instead of drawing them,
            // which the check below on `target` confirms.
            device.StartRecording(&recording);
            DrawCalls(device, target, textures, seed, o);
            // StopRecording returns whether the recording can stand for the draws. Here every call
            // went to one target, so it must be true.
            ASSERT_TRUE(device.StopRecording());
            const Surface background = Background(97, 71);
            EXPECT_TRUE(raster_test::SameSurface(target, background)) << "recorded, not drawn";
            // The count is the same for all four seeds and both option sets, so the number of
            // records does not depend on the seed or on clipping.
            EXPECT_EQ(recording.Records().size(), 308u);

            // Every pixel the draws changed lies inside a record's bounds.
            int outside = 0;
            // Bounds are half-open, the same as Rect. A pixel the direct draw changed that no
            // record's bounds hold would be lost when a replay skips records that miss its areas.
            for (int y = 0; y < 71; ++y)
                for (int x = 0; x < 97; ++x) {
                    if (drawn.Pixel(x, y) == background.Pixel(x, y))
                        continue;
                    bool inside = false;
                    for (const DrawRecord& r : recording.Records())
                        inside = inside ||
                                 (x >= r.bounds.left && x < r.bounds.right && y >= r.bounds.top && y < r.bounds.bottom);
                    outside += inside ? 0 : 1;
                }
            EXPECT_EQ(outside, 0);

            // The replay draws into the device's current target, which is still `target`, limited
            // to one area that is the whole surface.
            device.Replay(recording, {target.Bounds()});
            EXPECT_TRUE(raster_test::SameSurface(target, drawn)) << "replayed whole";

            // Area by area: the draws' bytes inside the areas, the pixels
            // as they were outside. Small areas: a draw whose bounds miss a
            // pixel it writes is left out of that pixel's area.
            Surface parts = Background(97, 71);
            // Replaying into another surface is allowed: the recording is not tied to the target
            // it was made on.
            device.SetRenderTarget(&parts);
            std::vector<Rect> areas;
            // The areas are 4 x 3 tiles, and one tile in five is left out. For example the tile at
            // (0, 0) gives 0 % 5 == 0 and is skipped, while (4, 0) gives 1 and is kept. The last
            // column starts at x = 96 and the last row at y = 69, so those tiles reach past the 97
            // x 71 surface.
            for (int y = 0; y < 71; y += 3)
                for (int x = 0; x < 97; x += 4)
                    if ((x / 4 + y / 3) % 5 != 0)
                        areas.push_back(Rect{x, y, x + 4, y + 3});
            device.Replay(recording, areas);
            int wrong = 0;
            for (int y = 0; y < 71; ++y)
                for (int x = 0; x < 97; ++x) {
                    bool inArea = false;
                    for (const Rect& a : areas)
                        inArea = inArea || (x >= a.left && x < a.right && y >= a.top && y < a.bottom);
                    // The pixel must match the direct draw inside an area and the untouched
                    // background outside one.
                    wrong += parts.Pixel(x, y) != (inArea ? drawn : background).Pixel(x, y) ? 1 : 0;
                }
            EXPECT_EQ(wrong, 0);
        }
}

// An opaque picture but for its `holes` transparent texels, with `margin`
// its last row and column (a picture in a larger texture), and its corners:
// a `corner` x `corner` square of half-transparent texels in each of the
// bottom corners, and with `topCorners` in the top ones too. Indexed as a
// loaded picture is when `indexed`.
Surface OpaquePicture(int w, int h, int holes, bool indexed, bool margin = false, int corner = 0,
                      bool topCorners = false)
{
    // Every texel starts opaque. The colour only needs to vary across the picture, so scaling and
    // filtering change the result.
    Surface picture(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            picture.SetPixel(x, y,
                             0xFF000000u | static_cast<uint32_t>(x * 3) << 16 | static_cast<uint32_t>(y * 5) << 8);
    for (int i = 0; i < holes; ++i)
        picture.SetPixel(w / 2 + i, h / 3, 0x00FFFFFFu);
    if (margin) {
        // The last column and the last row get alpha 0. This is the transparent margin that the
        // covers draw with u1 = 199/200 and v1 = 149/150 to reach.
        picture.Fill(Rect{w - 1, 0, w, h}, 0x00C0C0C0u);
        picture.Fill(Rect{0, h - 1, w, h}, 0x00C0C0C0u);
    }
    // The second top is -1 without `topCorners`, so only the bottom pair is filled. A `corner` of
    // 0 fills nothing. For 64 x 48 with corner 3, the squares are rows 45..47 in columns 0..2 and
    // 61..63.
    for (const int top : {h - corner, topCorners ? 0 : -1})
        if (corner > 0 && top >= 0) {
            picture.Fill(Rect{0, top, corner, top + corner}, 0x80C0C0C0u);
            picture.Fill(Rect{w - corner, top, w, top + corner}, 0x80C0C0C0u);
        }
    if (indexed)
        picture.IndexAlphaRuns();
    return picture;
}

// Each cover is drawn once directly and once recorded. The recording is then replayed three ways
// into fresh backgrounds, and each replay must match the direct draw byte for byte.
TEST(RasterRecordingTest, ReplayUnderOpaqueRectanglesGivesTheBytesOfTheDraws)
{
    // A scene, then a large rectangle over it that may or may not hide what
    // lies under it, wholly or in a band of its rows (a replay draws only
    // what the later opaque rectangles leave showing), then a translucent
    // picture over that.
    const Surface square = raster_test::RandomTexture(16, 16, 3);
    const Surface wide = raster_test::RandomTexture(32, 8, 4);
    const Surface* textures[2] = {&square, &wide};
    const Surface opaque = OpaquePicture(64, 48, 0, true);
    const Surface holed = OpaquePicture(64, 48, 1, true);
    const Surface unindexed = OpaquePicture(64, 48, 0, false);
    const Surface framed = OpaquePicture(200, 150, 0, true, true);
    const Surface cornered = OpaquePicture(64, 48, 0, true, false, 3);
    const Surface rounded = OpaquePicture(160, 120, 0, true, false, 3, true);
    // x, y, w, h place the quad in pixels, and u0, v0, u1, v1 are the texture coordinates of its
    // corners. The mirrored case swaps u0 and u1, which flips the picture from left to right.
    struct Cover {
        const char* what;
        const Surface* picture;  // null: a clear
        int blendMode;           // as the renderer's
        TextureFilter filter;
        uint32_t diffuse;
        float x, y, w, h, u0, v0, u1, v1;
    };
    // The covers mix cases where the picture is fully opaque over its area with cases where it is
    // not: a margin, corners, a hole, a faded diffuse colour, an additive mode, texels that are
    // not indexed, and a partly covering clear.
    const Cover covers[] = {
        {"the whole target, filtered, off the grid", &opaque, 0, TextureFilter::Linear, 0xFFFFFFFFu, -0.3f, -0.6f,
         256.7f, 192.9f, 0, 0, 1, 1},
        {"a band along the bottom, point-sampled", &opaque, 0, TextureFilter::Point, 0xFFFFFFFFu, 0, 120, 256, 72, 0, 0,
         1, 1},
        {"a band down the left, mirrored", &opaque, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 150, 192, 1, 0, 0, 1},
        {"a band across the middle", &opaque, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 60, 256, 80, 0, 0, 1, 1},
        {"a part of the picture, unblended", &opaque, 1, TextureFilter::Linear, 0xFF808080u, 20, 10, 200, 170, 0.25f,
         0.25f, 0.75f, 0.75f},
        {"at its size over a transparent margin", &framed, 0, TextureFilter::Linear, 0xFFFFFFFFu, 20, 30, 199, 149, 0,
         0, 199.0f / 200, 149.0f / 150},
        {"off the grid over a transparent margin", &framed, 0, TextureFilter::Linear, 0xFFFFFFFFu, 20.5f, 30.25f, 199,
         149, 0, 0, 199.0f / 200, 149.0f / 150},
        {"magnified over a transparent margin", &framed, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 256, 192, 0, 0,
         199.0f / 200, 149.0f / 150},
        {"opaque above its bottom corners", &cornered, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 256, 192, 0, 0, 1,
         1},
        {"opaque between its corners, at its size", &rounded, 0, TextureFilter::Point, 0xFFFFFFFFu, 40, 30, 160, 120, 0,
         0, 1, 1},
        {"opaque between its corners, magnified off the grid", &rounded, 0, TextureFilter::Linear, 0xFFFFFFFFu, -0.5f,
         10.25f, 257, 170.5f, 0, 0, 1, 1},
        {"a picture with one transparent texel", &holed, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 256, 192, 0, 0, 1,
         1},
        {"faded", &opaque, 0, TextureFilter::Linear, 0xF0FFFFFFu, 0, 0, 256, 192, 0, 0, 1, 1},
        {"added", &opaque, 2, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 256, 192, 0, 0, 1, 1},
        {"a picture whose texels are not indexed", &unindexed, 0, TextureFilter::Linear, 0xFFFFFFFFu, 0, 0, 256, 192, 0,
         0, 1, 1},
        {"a clear", nullptr, 0, TextureFilter::Linear, 0xFF204060u, 10, 10, 240, 170, 0, 0, 1, 1},
    };
    const auto draw = [&](RasterDevice& device, Surface& target, const Cover& cover) {
        // Seed 5 and the second option set on, the same scene for every cover.
        raster_test::DrawScene(device, target, textures, 5, SceneOptions{false, true});
        device.RemoveScissor();
        // The viewport is 256 x 192 with depth 0..1, set before Begin2d so the 2D setup works with
        // it.
        ASSERT_TRUE(device.SetViewport(Viewport{0, 0, 256, 192, 0, 1}));
        raster_test::Begin2d(device, target);
        if (cover.picture == nullptr) {
            // The clear rectangle is truncated to integers. For the one clear cover, {10, 10, 240,
            // 170} becomes Rect{10, 10, 250, 180}.
            ASSERT_TRUE(device.Clear(Rect{static_cast<int>(cover.x), static_cast<int>(cover.y),
                                          static_cast<int>(cover.x + cover.w), static_cast<int>(cover.y + cover.h)},
                                     cover.diffuse));
        } else {
            device.SetTexture(cover.picture);
            raster_test::ApplyBlendMode(device, cover.blendMode, false, true);
            device.SetTextureFilter(cover.filter);
            ASSERT_TRUE(
                raster_test::DrawQuad(device, raster_test::MakeQuad(cover.x, cover.y, cover.w, cover.h, cover.diffuse,
                                                                    cover.u0, cover.v0, cover.u1, cover.v1)));
        }
        // Blend mode 0 is set again because the cover may have changed it to 1 or 2, and the final
        // translucent quad must blend the same way for every cover.
        raster_test::ApplyBlendMode(device, 0, false, true);
        device.SetTexture(&square);
        // A translucent quad drawn after the cover, so a replay must still produce the cover's
        // pixels correctly beneath it.
        ASSERT_TRUE(raster_test::DrawQuad(device, raster_test::MakeQuad(30.5f, 20.25f, 150, 120, 0xC0FFFFFFu)));
    };
    for (const Cover& cover : covers) {
        SCOPED_TRACE(cover.what);
        Surface drawn(256, 192);
        RasterDevice direct;
        draw(direct, drawn, cover);
        RasterDevice device;
        Surface target(256, 192);
        device.SetRenderTarget(&target);
        DrawRecording recording;
        device.StartRecording(&recording);
        draw(device, target, cover);
        // The same draw function runs while recording, so the recording holds exactly the direct
        // device's calls.
        ASSERT_TRUE(device.StopRecording());
        // Whole, in halves side by side, and in bands.
        const std::vector<std::vector<Rect>> splits = {{Rect{0, 0, 256, 192}},
                                                       {Rect{0, 0, 128, 192}, Rect{128, 0, 256, 192}},
                                                       {Rect{0, 0, 256, 100}, Rect{0, 100, 256, 192}}};
        for (const std::vector<Rect>& areas : splits) {
            // Each split starts from a fresh background. One recording is reused for all three
            // splits, so a replay must leave the recording unchanged.
            Surface replayed = Background(256, 192);
            device.SetRenderTarget(&replayed);
            device.Replay(recording, areas);
            EXPECT_TRUE(raster_test::SameSurface(replayed, drawn)) << areas.size() << " areas";
        }
    }
}

// One draw in several versions: the fingerprint changes with anything that
// changes its pixels, and stays for the same call again.
TEST(RasterRecordingTest, FingerprintsTellDrawsApart)
{
    // The texture is not const because the last case changes one of its texels before drawing.
    Surface texture = raster_test::RandomTexture(16, 16, 5);
    // A separate surface holding the same texels. The case that uses it expects a different
    // fingerprint, so the fingerprint depends on more than the texel values.
    const Surface sameTexels = texture;
    struct Case {
        const char* name;
        float x;
        uint32_t diffuse;
        const Surface* texture;
        bool blend;
        bool changeTexels;
    };
    const Case cases[] = {
        {"the same draw", 10.0f, 0xFFFFFFFFu, &texture, true, false},
        {"moved a quarter pixel", 10.25f, 0xFFFFFFFFu, &texture, true, false},
        {"another colour", 10.0f, 0xFFFFFFFEu, &texture, true, false},
        {"another texture with the same texels", 10.0f, 0xFFFFFFFFu, &sameTexels, true, false},
        {"not blended", 10.0f, 0xFFFFFFFFu, &texture, false, false},
        {"its texture's texels changed", 10.0f, 0xFFFFFFFFu, &texture, true, true},
    };
    Surface target(64, 64);
    RasterDevice device;
    raster_test::Begin2d(device, target);
    // One device is shared by all cases. Each call therefore sets the texture and the blend state
    // itself, before StartRecording, so no case inherits the previous case's state.
    const auto record = [&](const Case& c) {
        DrawRecording recording;
        device.SetTexture(c.texture);
        device.SetBlendEnabled(c.blend);
        // This case runs last, so the changed texel does not affect any case before it.
        if (c.changeTexels)
            texture.SetPixel(3, 3, 0xFF123456u);
        device.StartRecording(&recording);
        EXPECT_TRUE(raster_test::DrawQuad(device, raster_test::MakeQuad(c.x, 12.0f, 16.0f, 16.0f, c.diffuse)));
        EXPECT_TRUE(device.StopRecording());
        // `at(0)` throws if the draw left no record, and that fails the test.
        return recording.Records().at(0);
    };
    const DrawRecord first = record(cases[0]);
    // The 16 x 16 quad at (10, 12) covers pixels 10..25 by 12..27. Widening by two pixels on each
    // side gives left 10 - 2 = 8 and right 25 + 1 + 2 = 28.
    EXPECT_EQ(first.bounds, (Rect{8, 10, 28, 30}));  // pixels 10 .. 25 and 12 .. 27, and a margin
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cases are matched by address, so only the first entry, drawn a second time, must give
        // the first fingerprint again.
        const bool same = &c == &cases[0];
        EXPECT_EQ(record(c).fingerprint == first.fingerprint, same);
    }
}

TEST(RasterRecordingTest, FingerprintsTellGlyphRunsApart)
{
    // Nine runs: the fingerprint reads them four at a time, then one by one.
    std::vector<PaletteSpan> runs;
    // Run i is {2 + i, 9 + i, 3 + i, i % 2}. The changed cases below alter the second field (x1)
    // or the fourth (colour).
    for (int16_t i = 0; i < 9; ++i)
        runs.push_back({static_cast<int16_t>(2 + i), static_cast<int16_t>(9 + i), static_cast<int16_t>(3 + i),
                        static_cast<uint16_t>(i % 2)});
    const uint32_t palette[] = {0xFF102030u, 0x80FFEE00u};
    struct Case {
        const char* name;
        size_t run;  // the run changed (past the end: none)
        int16_t x1;
        uint16_t colour;
        size_t count;
    };
    // Run 1 is {3, 10, 4, 1}, so x1 = 10 leaves its x1 as it was and only its colour changes, from
    // 1 to 0. Runs 6 and 8 already have colour 0, so only their x1 grows by one (15 to 16, and 17
    // to 18).
    const Case cases[] = {
        {"the same runs", 99, 0, 0, 9},
        {"another colour among the first four", 1, 10, 0, 9},
        {"a run longer among the next four", 6, 16, 0, 9},
        {"the last run longer", 8, 18, 0, 9},
        {"one run fewer", 99, 0, 0, 8},
    };
    Surface target(64, 64);
    RasterDevice device;
    raster_test::Begin2d(device, target);
    const auto record = [&](const Case& c) {
        // Each case changes a copy, so `runs` stays the same for every later case.
        std::vector<PaletteSpan> drawn = runs;
        if (c.run < drawn.size()) {
            drawn[c.run].x1 = c.x1;
            drawn[c.run].colour = c.colour;
        }
        DrawRecording recording;
        device.StartRecording(&recording);
        EXPECT_TRUE(device.DrawSpans(drawn.data(), static_cast<uint32_t>(c.count), 4, 5, palette, 2));
        // The same with the digests given by the caller.
        const platform::SpanDigest digest = platform::DigestSpans(drawn.data(), static_cast<uint32_t>(c.count));
        const uint64_t paletteDigest = platform::DigestPalette(palette, 2);
        EXPECT_TRUE(
            device.DrawSpans(drawn.data(), static_cast<uint32_t>(c.count), 4, 5, palette, 2, &digest, &paletteDigest));
        EXPECT_TRUE(device.StopRecording());
        // Digests given by the caller must give the same record as digests the device works out
        // itself.
        EXPECT_EQ(recording.Records().at(1), recording.Records().at(0));
        return recording.Records().at(0).fingerprint;
    };
    const uint64_t first = record(cases[0]);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(record(c) == first, &c == &cases[0]);
    }
}

TEST(RasterRecordingTest, ARecordingThatCannotStandForTheDrawsSaysSo)
{
    Surface texture = raster_test::RandomTexture(8, 8, 6);
    struct Case {
        const char* name;
        // `between` runs after the recorded draw and before StopRecording. It may rebind the
        // texture pointer it is given.
        void (*between)(RasterDevice&, Surface& other, Surface*& texture);
        bool replayable;
    };
    const Case cases[] = {
        {"nothing in between", [](RasterDevice&, Surface&, Surface*&) {}, true},
        {"a draw into another surface",
         [](RasterDevice& device, Surface& other, Surface*&) {
             // The current target is saved and restored, so after this step the device still
             // points at `target`.
             Surface* back = device.GetRenderTarget();
             device.SetRenderTarget(&other);
             EXPECT_TRUE(device.Clear(other.Bounds(), 0xFFFFFFFFu));
             device.SetRenderTarget(back);
         },
         false},
        {"a surface destroyed", [](RasterDevice&, Surface&, Surface*&) { Surface passing(4, 4); }, false},
        {"a texture drawn changed after",
         [](RasterDevice&, Surface&, Surface*& texture) { texture->SetPixel(0, 0, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface target(32, 32);
        Surface other(8, 8);
        // Only the last case uses this pointer. That case changes the shared `texture`, and
        // because it runs last no earlier case sees the change.
        Surface* drawnTexture = &texture;
        RasterDevice device;
        raster_test::Begin2d(device, target);
        device.SetTexture(&texture);
        DrawRecording recording;
        device.StartRecording(&recording);
        EXPECT_TRUE(raster_test::DrawQuad(device, raster_test::MakeQuad(2.0f, 2.0f, 8.0f, 8.0f, 0xFFFFFFFFu)));
        c.between(device, other, drawnTexture);
        // StopRecording reports whether the recording can be replayed in place of the draws, and
        // false is expected whenever anything happened in between.
        EXPECT_EQ(device.StopRecording(), c.replayable);
        // Recording ends whether or not the recording can be replayed.
        EXPECT_FALSE(device.IsRecording());
        // A draw into another surface is made at once.
        if (std::string(c.name) == "a draw into another surface") {
            // The clear into `other` was drawn at once, not recorded: its pixels are white before
            // StopRecording.
            EXPECT_EQ(other.Pixel(3, 3), 0xFFFFFFFFu);
        }
    }
}

// Builds a record from a fingerprint and left, top, right, bottom bounds.
DrawRecord At(uint64_t fingerprint, int left, int top, int right, int bottom)
{
    return DrawRecord{fingerprint, Rect{left, top, right, bottom}};
}

// The pixels of the rectangles, each as often as rectangles hold it.
std::multiset<std::pair<int, int>> Pixels(const std::vector<Rect>& rects)
{
    // Damage is compared by the pixels it covers, not by the shape of its rectangles. A multiset
    // counts overlap, so two overlapping rectangles never equal one that covers the same pixels.
    std::multiset<std::pair<int, int>> pixels;
    for (const Rect& r : rects)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                pixels.emplace(x, y);
    return pixels;
}

// Each case compares the rectangles FrameDamage returns with the expected rectangles, pixel for
// pixel.
TEST(FrameDamageTest, CoversEveryDrawThatDiffers)
{
    const DrawRecord background = At(1, 0, 0, 100, 100);
    const DrawRecord a = At(2, 10, 10, 20, 20);
    const DrawRecord aMoved = At(3, 12, 10, 22, 20);
    const DrawRecord b = At(4, 70, 70, 80, 80);
    const DrawRecord c = At(5, 40, 40, 50, 50);
    const DrawRecord offScreen = At(6, 0, 0, 0, 0);
    struct Case {
        const char* name;
        std::vector<DrawRecord> before, after;
        std::vector<Rect> damage;
    };
    // Expected damage in these cases: moving a from 10..20 to 12..22 damages 10..22. When c moves
    // ahead of a and a smaller draw follows it, the damage is only c's area. Bounds that change
    // under the same fingerprint cause no damage, and neither does a changed draw with empty
    // bounds. With an empty frame before, the whole background is damaged.
    const Case cases[] = {
        {"the same frame", {background, a, b}, {background, a, b}, {}},
        {"a draw moved", {background, a, b}, {background, aMoved, b}, {Rect{10, 10, 22, 20}}},
        {"two apart",
         {background, a, b},
         {background, aMoved, At(7, 71, 70, 81, 80)},
         {Rect{10, 10, 22, 20}, Rect{70, 70, 81, 80}}},
        {"one added between", {background, a, b}, {background, a, c, b}, {Rect{40, 40, 50, 50}}},
        {"one added between, the last changed",
         {background, a, b, c},
         {background, c, a, b, At(11, 40, 40, 45, 45)},
         {Rect{40, 40, 50, 50}}},
        {"one taken out", {background, a, c, b}, {background, a, b}, {Rect{40, 40, 50, 50}}},
        {"added at the end", {background, a}, {background, a, b}, {Rect{70, 70, 80, 80}}},
        // Its texture's transparent texels indexed since: the same pixels.
        {"the same draw with tighter bounds", {background, a, b}, {background, At(2, 12, 12, 18, 18), b}, {}},
        {"a change that writes nothing", {background, a, offScreen}, {background, a, At(8, 0, 0, 0, 0)}, {}},
        {"everything new", {}, {background, a}, {Rect{0, 0, 100, 100}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At most 16 rectangles, and a joinBelow of 0, which the join test uses to turn joins off.
        EXPECT_EQ(Pixels(FrameDamage(c.before, c.after, 16, 0)), Pixels(c.damage));
    }
}

TEST(FrameDamageTest, AJoinCountsEveryRectangleItTakesIn)
{
    // Two rectangles whose union adds 100 pixels; that union meets a third,
    // and the three joined add 4,410 pixels to save two rectangles (any
    // other pair adds over 2,000).
    const DrawRecord a = At(1, 0, 0, 50, 10);
    // a is 500 pixels, b 600 and c 490. The union of a and b, 0..60 by 0..20, is 1,200 pixels, 100
    // more than a and b. It overlaps c at x 55..59 and y 0..1. The union of all three, 0..300 by
    // 0..20, is 6,000 pixels, which is 6,000 - 1,590 = 4,410 more.
    const DrawRecord b = At(2, 0, 10, 60, 20);
    const DrawRecord c = At(3, 55, 0, 300, 2);
    const Rect ra = a.bounds, rb = b.bounds, rc = c.bounds;
    struct Case {
        const char* name;
        std::vector<DrawRecord> drawn;
        int64_t joinBelow;
        std::vector<Rect> damage;
    };
    // With a limit of 1,000, the pair's join would also take in c and cost 4,410, so nothing is
    // joined. With 2,300, the case expects the full join: 4,410 spread over the two rectangles
    // saved is 2,205 each. A limit of 0 keeps every rectangle apart.
    const Case cases[] = {
        {"a pair alone", {a, b}, 1000, {Rect{0, 0, 60, 20}}},
        {"a pair whose union would take in a third", {a, b, c}, 1000, {ra, rb, rc}},
        {"the three worth joining", {a, b, c}, 2300, {Rect{0, 0, 300, 20}}},
        {"joins off", {a, b}, 0, {ra, rb}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(Pixels(FrameDamage({}, k.drawn, 16, k.joinBelow)), Pixels(k.damage));
    }
}

TEST(FrameDamageTest, ManyChangesGiveRectanglesApartOverWhatChanged)
{
    constexpr int kWidth = 400, kHeight = 300;
    std::vector<DrawRecord> before, after;
    raster_test::Lcg rng(7);
    // Every draw that changes moves three pixels right under a new fingerprint. A draw that stays
    // is the same record.
    for (uint64_t i = 0; i < 120; ++i) {
        const int x = rng.Int(0, kWidth - 50), y = rng.Int(0, kHeight - 50);
        before.push_back(At(i, x, y, x + rng.Int(1, 40), y + rng.Int(1, 40)));
        after.push_back(rng.Int(0, 3) == 0
                            ? before.back()
                            : At(1000 + i, x + 3, y, before.back().bounds.right + 3, before.back().bounds.bottom));
    }
    // The pixels of the draws that changed.
    std::vector<int> changed(kWidth * kHeight, 0);
    // A draw that changed damages both its old and its new bounds.
    for (size_t i = 0; i < before.size(); ++i)
        if (!(before[i] == after[i]))
            for (const DrawRecord& r : {before[i], after[i]})
                for (int y = r.bounds.top; y < r.bounds.bottom; ++y)
                    for (int x = r.bounds.left; x < r.bounds.right; ++x)
                        changed[y * kWidth + x] = 1;
    for (const size_t most : {size_t{8}, size_t{1000}}) {
        SCOPED_TRACE("at most " + std::to_string(most));
        // The 8-rectangle case allows joins below 16,384. The 1,000-rectangle case turns joins
        // off, so its damage must match the changed pixels exactly.
        const std::vector<Rect> damage = FrameDamage(before, after, most, most == 1000 ? 0 : 16384);
        EXPECT_LE(damage.size(), most);
        std::vector<int> covered(kWidth * kHeight, 0);
        for (const Rect& d : damage)
            for (int y = d.top; y < d.bottom; ++y)
                for (int x = d.left; x < d.right; ++x)
                    ++covered[y * kWidth + x];
        int missed = 0, twice = 0, more = 0;
        for (size_t p = 0; p < changed.size(); ++p) {
            // missed counts changed pixels with no cover, twice counts pixels covered by more than
            // one rectangle, and more counts covered pixels that did not change.
            missed += changed[p] && !covered[p] ? 1 : 0;
            twice += covered[p] > 1 ? 1 : 0;
            more += covered[p] && !changed[p] ? 1 : 0;
        }
        EXPECT_EQ(missed, 0);
        EXPECT_EQ(twice, 0) << "the rectangles overlap";
        // Without a limit that joins them, not a pixel more than changed.
        if (most == 1000) {
            EXPECT_EQ(more, 0);
        }
    }
}

// Frames of random draws, some kept, some moved, some taken out and some
// added, from a few to thousands (a roll of text drawn a glyph at a time):
// every pixel of a draw that differs lies in the damage, whose rectangles
// stay apart and no more than asked.
TEST(FrameDamageTest, RandomChangesAreAlwaysCovered)
{
    constexpr int kWidth = 640, kHeight = 480;
    struct Case {
        int draws;
        // Draws are at most `side` pixels wide and high, since each side is drawn as rng.Int(1,
        // side).
        int side;  // the largest draw
        size_t most;
        int64_t joinBelow;
    };
    const Case cases[] = {
        {6, 200, 16, 16384}, {40, 60, 16, 16384},   {40, 60, 16, 0},    {300, 20, 16, 16384},
        {300, 20, 4, 0},     {3000, 14, 16, 16384}, {3000, 300, 16, 0}, {200, 20, 1, 0},
    };
    for (const Case& c : cases) {
        for (uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(std::to_string(c.draws) + " draws, seed " + std::to_string(seed));
            raster_test::Lcg rng(seed);
            uint64_t fingerprint = 1;
            const auto draw = [&] {
                // Some reach past the left and top edges.
                const int x = rng.Int(-14, kWidth - c.side), y = rng.Int(-14, kHeight - c.side);
                return At(fingerprint++, x, y, x + rng.Int(1, c.side), y + rng.Int(1, c.side));
            };
            std::vector<DrawRecord> before, after, differ;
            for (int i = 0; i < c.draws; ++i) {
                before.push_back(draw());
                // Cases 0 to 2 change a draw. Every other value keeps it unchanged.
                switch (rng.Int(0, 5)) {
                case 0:  // moved
                    // Only left and top move. The new fingerprint makes the draw differ even when
                    // the move is zero.
                    after.push_back(At(fingerprint++, before.back().bounds.left + rng.Int(-6, 7),
                                       before.back().bounds.top + rng.Int(-6, 7), before.back().bounds.right,
                                       before.back().bounds.bottom));
                    differ.push_back(before.back());
                    differ.push_back(after.back());
                    break;
                case 1:  // taken out
                    differ.push_back(before.back());
                    break;
                case 2:  // one added before it
                    // The added draw goes before the kept one, so the kept draw's position in the
                    // list shifts but the draw itself does not differ.
                    after.push_back(draw());
                    differ.push_back(after.back());
                    after.push_back(before.back());
                    break;
                default:
                    after.push_back(before.back());
                }
            }
            const std::vector<Rect> damage = FrameDamage(before, after, c.most, c.joinBelow);
            EXPECT_LE(damage.size(), c.most);
            // Damage is clipped to this rectangle before counting, so rectangles that reach past
            // it do not index outside `covered`.
            const Rect screen{-20, -20, kWidth, kHeight};
            std::vector<uint8_t> covered((kWidth + 20) * (kHeight + 20), 0);
            const auto at = [&](int x, int y) -> uint8_t& { return covered[(y + 20) * (kWidth + 20) + x + 20]; };
            int overlaps = 0;
            for (const Rect& d : damage) {
                const Rect r = d.Intersect(screen);
                for (int y = r.top; y < r.bottom; ++y)
                    for (int x = r.left; x < r.right; ++x)
                        overlaps += at(x, y)++ > 0 ? 1 : 0;
            }
            EXPECT_EQ(overlaps, 0) << "the rectangles overlap";
            int missed = 0;
            // Only draws that differ must be covered. Draws that were kept may or may not lie in
            // the damage.
            for (const DrawRecord& r : differ)
                for (int y = r.bounds.top; y < r.bounds.bottom; ++y)
                    for (int x = r.bounds.left; x < r.bounds.right; ++x)
                        missed += at(x, y) == 0 ? 1 : 0;
            EXPECT_EQ(missed, 0);
        }
    }
}

// Text drawn a glyph at a time, changed in two far corners: the damage
// stays near the glyphs, not the whole screen between them.
TEST(FrameDamageTest, ManyDrawsInTwoCornersStayApart)
{
    std::vector<DrawRecord> before, after;
    uint64_t fingerprint = 1;
    // One block of text starts at (0, 0) and the other at (900, 675), since y = 900 * 3 / 4. Each
    // block is 40 glyphs, and every glyph moves up four pixels.
    for (const int corner : {0, 900}) {
        for (int line = 0; line < 4; ++line)
            for (int glyph = 0; glyph < 10; ++glyph) {
                const int x = corner + glyph * 10, y = corner * 3 / 4 + line * 20;
                before.push_back(At(fingerprint++, x, y, x + 9, y + 16));
                after.push_back(At(fingerprint++, x, y - 4, x + 9, y + 12));
            }
    }
    // With the default limits, damage that spanned the gap between the corners would cover far
    // more than the two blocks.
    const std::vector<Rect> damage = FrameDamage(before, after);
    int64_t area = 0;
    // A block's glyphs span x 0..99, and its rows run from -4 (moved) to 76 (before). That is
    // about 100 x 80 pixels per block, and the bound of 120 x 100 per corner leaves some slack.
    for (const Rect& d : damage)
        area += int64_t{d.Width()} * d.Height();
    // Each corner's text covers 100 x 80 pixels.
    EXPECT_LE(area, 2 * 120 * 100);
}

}  // namespace
