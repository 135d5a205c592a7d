// The glyph rasteriser against a 4 x 4 supersampling reference (squares,
// curves at every quarter-pixel phase, even-odd holes, a second group, many
// edges, outlines), the run cache (replay, recolouring, a new phase), the
// write modes into a texture, the colour ramps, hostile transforms, the
// calibration on the display, and a golden picture of text in a committed
// font.

#include "render/bk_mini_vec_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "render/platform_display.h"
#include "render/texture.h"
#include "render/vec_font.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/display_test_support.h"
#include "tests/render/vec_font_test_support.h"

namespace {

using platform::Surface;
using vec_font_test::Program;
using vec_font_test::Screen;

constexpr float kUnit = 128.0f;  // file units in a font unit

// ---- The reference ------------------------------------------------------------

struct Pt {
    double x, y;
};
using Polygon = std::vector<Pt>;  // closed: last == first

// Sample counts (0..16) of a shape sampled at the centres of a 4 x 4 grid in
// every pixel: each group filled even-odd, groups drawn as a union. Positions
// are pixels.
std::vector<int> Reference(const std::vector<std::vector<Polygon>>& groups, int width, int height)
{
    std::vector<int> counts(static_cast<size_t>(width * height), 0);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px)
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i) {
                    const double x = px + (i + 0.5) / 4.0, y = py + (j + 0.5) / 4.0;
                    bool inside = false;
                    for (const auto& group : groups) {
                        bool odd = false;
                        for (const Polygon& poly : group)
                            for (size_t k = 0; k + 1 < poly.size(); ++k) {
                                const Pt& a = poly[k];
                                const Pt& b = poly[k + 1];
                                if ((a.y < y) != (b.y < y) && x >= a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y))
                                    odd = !odd;
                            }
                        inside = inside || odd;
                    }
                    counts[static_cast<size_t>(py * width + px)] += inside ? 1 : 0;
                }
    return counts;
}

// Sample counts read back from white drawn over black (red = alpha).
std::vector<int> Counts(const Surface& frame)
{
    std::vector<int> counts;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            counts.push_back(static_cast<int>(std::lround(((frame.Pixel(x, y) >> 16) & 0xFF) * 16.0 / 255.0)));
    return counts;
}

// Every pixel within `tolerance` samples, and at most `offPixels` pixels off
// at all; the first differences are reported.
::testing::AssertionResult Near(const std::vector<int>& got, const std::vector<int>& want, int width, int tolerance = 1,
                                int offPixels = 4)
{
    int off = 0, worst = 0;
    std::string where;
    for (size_t i = 0; i < got.size(); ++i) {
        const int d = std::abs(got[i] - want[i]);
        if (d == 0)
            continue;
        ++off;
        worst = std::max(worst, d);
        if (off <= 3)
            where += " (" + std::to_string(i % width) + ", " + std::to_string(i / width) +
                     "): " + std::to_string(got[i]) + " vs " + std::to_string(want[i]);
    }
    if (worst > tolerance || off > offPixels)
        return ::testing::AssertionFailure() << off << " pixels off, worst by " << worst << ";" << where;
    return ::testing::AssertionSuccess();
}

int Total(const std::vector<int>& counts)
{
    int sum = 0;
    for (int c : counts)
        sum += c;
    return sum;
}

// Draws one program with the drawer's fill colour white at pen (x, y).
const Surface& DrawOne(Screen& screen, TBkMiniVecDraw& drawer, const std::vector<uint8_t>& program, float x, float y,
                       int qx = 0, int qy = 0)
{
    return screen.Frame([&] {
        drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        drawer.Begin(x, y);
        drawer.DrawGlyph(program.data(), qx, qy);
        drawer.Flush();
    });
}

// A polygon in file units as a program (left style 1) and as the
// reference's polygon in pixels, for a drawer scale `s` (quarter pixels per
// font unit) and the pen at (ox, oy).
struct Shape {
    std::vector<std::vector<Pt>> outline;  // file units
};

Polygon ToPixels(const std::vector<Pt>& points, double s, double ox, double oy)
{
    Polygon out;
    for (const Pt& p : points)
        out.push_back({ox + p.x / kUnit * s / 4.0, oy + p.y / kUnit * s / 4.0});
    return out;
}

Program PolygonProgram(const std::vector<std::vector<Pt>>& polygons)
{
    Program program;
    program.Left(1);
    for (const auto& poly : polygons) {
        program.Move(static_cast<int>(poly[0].x), static_cast<int>(poly[0].y));
        for (size_t i = 1; i < poly.size(); ++i)
            program.Line(static_cast<int>(poly[i].x), static_cast<int>(poly[i].y));
    }
    return program;
}

std::vector<Pt> RectPoints(double l, double t, double r, double b)
{
    return {{l, t}, {r, t}, {r, b}, {l, b}, {l, t}};
}

// ---- Coverage ---------------------------------------------------------------

TEST(BkMiniVecDrawTest, PolygonsMatchTheReferenceAtEveryPhase)
{
    // A square with a square hole (even-odd), a triangle with slanted edges,
    // a thin bar: drawn at every quarter-pixel phase of the pen.
    const std::vector<std::vector<std::vector<Pt>>> shapes = {
        {RectPoints(0, -2560, 2560, 0), RectPoints(640, -1920, 1920, -640)},
        {{{0, 0}, {2900, -3100}, {3700, 300}, {0, 0}}},
        {RectPoints(-100, -1300, 3000, -1180)},
    };
    constexpr int kSize = 40;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    const double s = 4.0 * 0.25;  // a font unit is a quarter pixel... of 4 units
    drawer.SetScale(static_cast<float>(s), static_cast<float>(s));
    for (size_t n = 0; n < shapes.size(); ++n)
        for (int phase = 0; phase < 16; ++phase) {
            SCOPED_TRACE("shape " + std::to_string(n) + " phase " + std::to_string(phase));
            const float x = 6.0f + (phase & 3) * 0.25f, y = 32.0f + (phase >> 2) * 0.25f;
            const std::vector<uint8_t> program = PolygonProgram(shapes[n]).End().bytes;
            const Surface& frame = DrawOne(screen, drawer, program, x, y);
            std::vector<Polygon> pixels;
            for (const auto& poly : shapes[n])
                pixels.push_back(ToPixels(poly, s, x, y));
            EXPECT_TRUE(Near(Counts(frame), Reference({pixels}, kSize, kSize), kSize));
        }
}

TEST(BkMiniVecDrawTest, CurvesAtFourPhasesMatchTheReference)
{
    // A lens of two quadratics, cut by the drawer into three chords each;
    // the reference uses the same chords.
    const Pt p0{0, 0}, c1{1600, -3000}, p1{3200, 0}, c2{1600, 1400};
    const auto chords = [](Pt a, Pt c, Pt b) {
        std::vector<Pt> out;
        for (int k = 1; k <= 3; ++k) {
            const double t = k / 3.0;
            out.push_back({a.x + 2 * t * (c.x - a.x) + t * t * (a.x - 2 * c.x + b.x),
                           a.y + 2 * t * (c.y - a.y) + t * t * (a.y - 2 * c.y + b.y)});
        }
        return out;
    };
    std::vector<Pt> lens{p0};
    for (const Pt& p : chords(p0, c1, p1))
        lens.push_back(p);
    for (const Pt& p : chords(p1, c2, p0))
        lens.push_back(p);
    const std::vector<uint8_t> program =
        Program().Left(1).Move(0, 0).Curve(1600, -3000, 3200, 0).Curve(1600, 1400, 0, 0).End().bytes;
    constexpr int kSize = 36;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    for (int phase = 0; phase < 4; ++phase) {
        SCOPED_TRACE("phase " + std::to_string(phase));
        const float x = 8.0f + phase * 0.25f, y = 20.0f + phase * 0.25f;
        const Surface& frame = DrawOne(screen, drawer, program, x, y);
        EXPECT_TRUE(Near(Counts(frame), Reference({{ToPixels(lens, 1.0, x, y)}}, kSize, kSize), kSize));
    }
}

TEST(BkMiniVecDrawTest, SecondGroupIsDrawnOverTheFirst)
{
    // Two overlapping squares: in one group the overlap is a hole (even-odd),
    // in two groups it is filled (a union).
    const auto a = RectPoints(0, -2048, 2048, 0);
    const auto b = RectPoints(1024, -3072, 3072, -1024);
    constexpr int kSize = 32;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    const std::vector<uint8_t> oneGroup = PolygonProgram({a, b}).End().bytes;
    Program two = PolygonProgram({a});
    two.Group().Left(1);
    two.Move(1024, -3072).Line(3072, -3072).Line(3072, -1024).Line(1024, -1024).Line(1024, -3072);
    const std::vector<uint8_t> twoGroups = two.End().bytes;
    const Polygon pa = ToPixels(a, 1.0, 4.0, 28.0), pb = ToPixels(b, 1.0, 4.0, 28.0);
    EXPECT_TRUE(
        Near(Counts(DrawOne(screen, drawer, oneGroup, 4.0f, 28.0f)), Reference({{pa, pb}}, kSize, kSize), kSize, 0, 0));
    EXPECT_TRUE(Near(Counts(DrawOne(screen, drawer, twoGroups, 4.0f, 28.0f)), Reference({{pa}, {pb}}, kSize, kSize),
                     kSize, 0, 0));
    // A second command 1 starts no third group: the next square still
    // toggles within the second.
    Program three = two;
    three.bytes.pop_back();
    three.Group().Left(1).Rect(1024, -3072, 3072, -1024);
    EXPECT_TRUE(Near(Counts(DrawOne(screen, drawer, three.End().bytes, 4.0f, 28.0f)), Reference({{pa}}, kSize, kSize),
                     kSize, 0, 0));
}

TEST(BkMiniVecDrawTest, GlyphColoursAndTheirLimit)
{
    // A program's own colour (command 7) is colour 1 and fills the first
    // group; after 255 colours the second group's base is 255, so its fill
    // style 1 (colour 256) is ignored and the group stays unfilled.
    constexpr int kSize = 24;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(4.0f, 4.0f);
    Program program;
    program.Colour(255, 0, 0);
    for (int i = 1; i < 255; ++i)
        program.Colour(0, 0, 255);
    program.Left(1).Rect(0, -640, 640, 0);
    program.Group().Left(1).Rect(1280, -640, 1920, 0);
    const Surface& frame = screen.Frame([&] {
        drawer.Begin(2.0f, 10.0f);
        drawer.DrawGlyph(program.End().bytes.data(), 0, 0);
        drawer.Flush();
    });
    EXPECT_EQ(frame.Pixel(4, 7), 0xFFFF0000u);
    EXPECT_EQ(frame.Pixel(14, 7), 0xFF000000u);
}

TEST(BkMiniVecDrawTest, ManyEdgesDrawLikeTheReference)
{
    // A 700-sided polygon: past the first 512 edges of the store.
    std::vector<Pt> circle;
    for (int i = 0; i <= 700; ++i) {
        const double a = 2.0 * M_PI * (i % 700) / 700.0;
        circle.push_back({std::round(2048 + 1900 * std::cos(a)), std::round(-2048 + 1900 * std::sin(a))});
    }
    constexpr int kSize = 40;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    const Surface& frame = DrawOne(screen, drawer, PolygonProgram({circle}).End().bytes, 4.0f, 36.0f);
    EXPECT_TRUE(Near(Counts(frame), Reference({{ToPixels(circle, 1.0, 4.0, 36.0)}}, kSize, kSize), kSize, 1, 8));
}

TEST(BkMiniVecDrawTest, OutlinesSurroundTheShape)
{
    // A square outlined 1 pixel wide: every pixel within 0.5 pixel of its
    // edges is covered, nothing beyond 1.5 pixels; the fill is drawn over
    // the stroke in its own colour.
    constexpr int kSize = 40;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(4.0f, 4.0f);  // a font unit is a pixel
    const std::vector<uint8_t> program = Program().Left(1).Rect(0, -2560, 2560, 0).End().bytes;
    const Surface& frame = screen.Frame([&] {
        drawer.SetOutlineWidths(1.0f, 0.0f);
        drawer.SetColor(255, TColorF(0.0f, 0.0f, 1.0f, 1.0f), 1.0f);
        drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        drawer.Begin(10.0f, 30.0f);
        drawer.DrawGlyph(program.data(), 0, 0);
        drawer.Flush();
    });
    // The square spans pixels 10..29 and rows 10..29.
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            const bool insideFill = x >= 10 && x < 30 && y >= 10 && y < 30;
            const int dx = x < 10 ? 10 - x : x >= 30 ? x - 29 : 0;
            const int dy = y < 10 ? 10 - y : y >= 30 ? y - 29 : 0;
            if (insideFill) {
                EXPECT_EQ(p, 0xFFFFFFFFu) << x << ", " << y;
            } else if ((dx == 1 && dy == 0) || (dy == 1 && dx == 0)) {
                EXPECT_EQ(p, 0xFF0000FFu) << x << ", " << y;  // the stroke, solid blue
            } else if (dx > 1 || dy > 1) {
                EXPECT_EQ(p, 0xFF000000u) << x << ", " << y;
            }
        }
    // A first width of 0 ends the list: no outline even with a second width.
    drawer.SetOutlineWidths(0.0f, 2.0f);
    const Surface& plain = DrawOne(screen, drawer, program, 10.0f, 30.0f);
    EXPECT_TRUE(Near(Counts(plain), Reference({{ToPixels(RectPoints(0, -2560, 2560, 0), 4.0, 10, 30)}}, kSize, kSize),
                     kSize, 0, 0));
}

TEST(BkMiniVecDrawTest, ObliqueAndRotatedGlyphsMove)
{
    // Slanting moves each row of a bar right by a third of its height above
    // the baseline; a quarter turn lays an upright bar along x.
    constexpr int kSize = 40;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(4.0f, 4.0f);
    const std::vector<uint8_t> bar = Program().Left(1).Rect(0, -3840, 512, 0).End().bytes;  // 4 x 30 pixels
    drawer.SetOblique(true);
    const Surface slanted = DrawOne(screen, drawer, bar, 10.0f, 36.0f);
    for (int row = 6; row < 36; ++row) {
        double sum = 0.0, weight = 0.0;
        for (int x = 0; x < kSize; ++x) {
            const double v = slanted.Pixel(x, row) >> 16 & 0xFF;
            sum += v * (x + 0.5);
            weight += v;
        }
        const double height = 36.0 - (row + 0.5);
        EXPECT_NEAR(sum / weight, 12.0 + height / 3.0, 0.15) << row;
    }
    drawer.SetOblique(false);
    drawer.SetRotation(0.0f, 1.0f);  // (x, y) -> (-y, x)
    const Surface& turned = DrawOne(screen, drawer, bar, 2.0f, 5.0f);
    EXPECT_EQ(turned.Pixel(20, 7) >> 16 & 0xFF, 0xFFu);
    EXPECT_EQ(turned.Pixel(31, 8) >> 16 & 0xFF, 0xFFu);
    EXPECT_EQ(turned.Pixel(20, 4) >> 16 & 0xFF, 0u);
    EXPECT_EQ(turned.Pixel(20, 9) >> 16 & 0xFF, 0u);
    EXPECT_EQ(turned.Pixel(33, 7) >> 16 & 0xFF, 0u);
}

TEST(BkMiniVecDrawTest, HostileProgramsAndTransformsEnd)
{
    // Non-finite scales drop the glyph; huge ones and far pens are clipped;
    // a program ends at a byte that is not a command; zero-length segments
    // with outlines add nothing.
    constexpr int kSize = 24;
    Screen screen(kSize, kSize);
    const std::vector<uint8_t> square = Program().Left(1).Rect(0, -1280, 1280, 0).End().bytes;
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float scales[][2] = {{inf, 1.0f}, {1.0f, nan}, {1e30f, 1e30f}, {-1e6f, 1e6f}, {0.0f, 0.0f}, {1e-30f, 1e-30f}};
    for (const auto& scale : scales) {
        TBkMiniVecDraw drawer;
        drawer.SetScale(scale[0], scale[1]);
        drawer.SetOutlineWidths(2.0f, 1.0f);
        DrawOne(screen, drawer, square, 4.0f, 20.0f);
        DrawOne(screen, drawer, square, 1e9f, -1e9f, INT32_MAX, INT32_MIN);
    }
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    drawer.SetOutlineWidths(1.0f, 0.0f);
    const std::vector<uint8_t> point =
        Program().Left(1).Move(64, -64).Line(64, -64).Curve(64, -64, 64, -64).End().bytes;
    const Surface& nothing = DrawOne(screen, drawer, point, 4.0f, 20.0f);
    EXPECT_EQ(Total(Counts(nothing)), 0);
    // Stops at byte 9: the rest (a square) is never read.
    std::vector<uint8_t> stopped = Program().Left(1).Byte(9).bytes;
    stopped.insert(stopped.end(), square.begin() + 2, square.end());
    drawer.SetOutlineWidths(0.0f, 0.0f);
    EXPECT_EQ(Total(Counts(DrawOne(screen, drawer, stopped, 4.0f, 20.0f))), 0);
}

// ---- The run cache --------------------------------------------------------------

TEST(BkMiniVecDrawTest, CachedGlyphsReplayInTheColoursOfTheDay)
{
    constexpr int kSize = 48;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    const std::vector<uint8_t> program =
        Program().Left(1).Move(0, 0).Curve(1600, -3000, 2600, 0).Line(0, 0).End().bytes;
    const Surface first = DrawOne(screen, drawer, program, 4.0f, 20.0f);
    ASSERT_EQ(drawer.GetRasterisedCount(), 1u);
    // The same glyph 20 pixels further right and down: replayed, the same
    // pixels moved.
    const Surface& again = DrawOne(screen, drawer, program, 24.0f, 40.0f);
    EXPECT_EQ(drawer.GetRasterisedCount(), 1u);
    for (int y = 0; y + 20 < kSize; ++y)
        for (int x = 0; x + 20 < kSize; ++x)
            ASSERT_EQ(again.Pixel(x + 20, y + 20), first.Pixel(x, y)) << x << ", " << y;
    // Another colour: the replay takes it.
    const Surface& red = screen.Frame([&] {
        drawer.SetColor(1, TColorF(1.0f, 0.0f, 0.0f, 1.0f), 1.0f);
        drawer.Begin(4.0f, 20.0f);
        drawer.DrawGlyph(program.data(), 0, 0);
        drawer.Flush();
    });
    EXPECT_EQ(drawer.GetRasterisedCount(), 1u);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            ASSERT_EQ(red.Pixel(x, y), first.Pixel(x, y) & 0xFFFF0000u) << x << ", " << y;
    // A quarter pixel further right, or another scale, outline or slant: a
    // new rasterisation each, then replays.
    DrawOne(screen, drawer, program, 4.25f, 20.0f);
    EXPECT_EQ(drawer.GetRasterisedCount(), 2u);
    DrawOne(screen, drawer, program, 4.0f, 20.0f, 0, 1);
    EXPECT_EQ(drawer.GetRasterisedCount(), 3u);
    drawer.SetOblique(true);
    DrawOne(screen, drawer, program, 4.0f, 20.0f);
    DrawOne(screen, drawer, program, 8.0f, 20.0f);
    EXPECT_EQ(drawer.GetRasterisedCount(), 4u);
    EXPECT_EQ(drawer.GetCachedGlyphCount(), 4u);
    drawer.ClearCache();
    DrawOne(screen, drawer, program, 4.0f, 20.0f);
    EXPECT_EQ(drawer.GetRasterisedCount(), 5u);
}

// Recorded frames, in which only what changed is drawn again, show a cached
// glyph in every colour and at every place it is given, as frames drawn
// whole do.
TEST(BkMiniVecDrawTest, RecordedFramesShowACachedGlyphInEachColourAndPlace)
{
    constexpr int kSize = 48;
    Screen screen(kSize, kSize);
    const std::vector<uint8_t> program =
        Program().Left(1).Move(0, 0).Curve(1600, -3000, 2600, 0).Line(0, 0).End().bytes;
    struct Step {
        const char* name;
        TColorF colour;
        float x;
    };
    const Step steps[] = {
        {"white", TColorF(1.0f, 1.0f, 1.0f, 1.0f), 4.0f},
        {"red", TColorF(1.0f, 0.0f, 0.0f, 1.0f), 4.0f},
        {"red, a pixel right", TColorF(1.0f, 0.0f, 0.0f, 1.0f), 5.0f},
        {"half-transparent red", TColorF(1.0f, 0.0f, 0.0f, 0.5f), 5.0f},
        {"white again", TColorF(1.0f, 1.0f, 1.0f, 1.0f), 5.0f},
        {"white, back", TColorF(1.0f, 1.0f, 1.0f, 1.0f), 4.0f},
    };
    const auto draw = [&](TBkMiniVecDraw& drawer, const Step& step) {
        screen.renderer->FillRect(TRect(0, 0, kSize, kSize), TColorF(0.1f, 0.2f, 0.3f, 1.0f));
        drawer.SetColor(1, step.colour, 1.0f);
        drawer.Begin(step.x, 20.0f);
        drawer.DrawGlyph(program.data(), 0, 0);
        drawer.Flush();
    };
    std::vector<Surface> whole;
    for (const Step& step : steps) {
        TBkMiniVecDraw fresh;
        fresh.SetScale(1.0f, 1.0f);
        whole.push_back(screen.Frame([&] { draw(fresh, step); }));
    }
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(steps[i].name);
        ASSERT_TRUE(screen.renderer->BeginDraw());
        ASSERT_TRUE(screen.renderer->BeginRecordedFrame());
        ASSERT_TRUE(screen.renderer->Begin2d());
        draw(drawer, steps[i]);
        screen.renderer->End2d();
        TRect changed;
        ASSERT_TRUE(screen.renderer->EndRecordedFrame(changed));
        screen.renderer->EndFrame();
        const Surface& shown = screen.headless->GetPresenter().LastFrame();
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                ASSERT_EQ(shown.Pixel(x, y), whole[i].Pixel(x, y)) << x << ", " << y;
    }
    EXPECT_EQ(drawer.GetRasterisedCount(), 1u);
}

TEST(BkMiniVecDrawTest, ReplaysSpanRunBlocks)
{
    // Enough glyphs to fill more than a block of 8192 runs, so that a
    // glyph's runs cross from one block into the next: each draws, and
    // replays, as it does alone in a drawer of its own.
    constexpr int kSize = 64;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    std::vector<std::vector<uint8_t>> programs;
    for (int i = 0; i < 120; ++i)
        programs.push_back(Program().Left(1).Move(0, 0).Curve(800 + 37 * i, -9000, 7000, 0).Line(0, 0).End().bytes);
    drawer.SetScale(4.0f, 4.0f);
    std::vector<Surface> firsts;
    for (const auto& p : programs)
        firsts.push_back(DrawOne(screen, drawer, p, 2.0f, 60.0f));
    for (size_t i = 0; i < programs.size(); ++i) {
        TBkMiniVecDraw alone;
        alone.SetScale(4.0f, 4.0f);
        const Surface reference = DrawOne(screen, alone, programs[i], 2.0f, 60.0f);
        const Surface& again = DrawOne(screen, drawer, programs[i], 2.0f, 60.0f);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                ASSERT_EQ(firsts[i].Pixel(x, y), reference.Pixel(x, y)) << i;
                ASSERT_EQ(again.Pixel(x, y), reference.Pixel(x, y)) << i;
            }
    }
    EXPECT_EQ(drawer.GetRasterisedCount(), programs.size());
}

// ---- Colours and write modes ---------------------------------------------------------

TEST(BkMiniVecDrawTest, RampsScaleAlphaByCoverageAndFactor)
{
    // A full pixel carries the colour's alpha times the factor; a factor
    // above 1 saturates.
    constexpr int kSize = 16;
    Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    drawer.SetScale(1.0f, 1.0f);
    const std::vector<uint8_t> square = Program().Left(1).Rect(0, -1024, 1024, 0).End().bytes;
    const struct {
        float alpha, factor;
        uint32_t red;
    } cases[] = {{1.0f, 1.0f, 255}, {1.0f, 0.5f, 127}, {0.5f, 1.0f, 127}, {1.0f, 0.0f, 0}, {1.0f, 1.5f, 255}};
    for (const auto& c : cases) {
        const Surface& frame = screen.Frame([&] {
            drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, c.alpha), c.factor);
            drawer.Begin(4.0f, 12.0f);
            drawer.DrawGlyph(square.data(), 0, 0);
            drawer.Flush();
        });
        EXPECT_EQ(frame.Pixel(5, 10) >> 16 & 0xFF, c.red) << c.alpha << " x " << c.factor;
    }
}

class TargetTest : public ::testing::Test {
protected:
    // A 20 x 8 texture filled with `fill`, a half-covered column at x = 2
    // and full coverage from x = 3 to the last column, on every row.
    Surface Draw(uint32_t fill, bool replace, bool accumulate, const TColorF& colour, float outline = 0.0f,
                 const TColorF& outlineColour = TColorF())
    {
        texture = TTexture::Create(20, 8, true);
        EXPECT_TRUE(texture);
        texture->GetData()->GetSurface()->Fill(fill);
        const std::vector<uint8_t> program = Program().Left(1).Rect(320, -1024, 2560, 0).End().bytes;
        drawer.SetScale(4.0f, 4.0f);  // a font unit is a pixel
        drawer.SetWriteModes(replace, accumulate);
        drawer.SetOutlineWidths(outline, 0.0f);
        drawer.SetColor(255, outlineColour, 1.0f);
        drawer.SetColor(1, colour, 1.0f);
        drawer.Begin(0.0f, 8.0f, texture);
        drawer.DrawGlyph(program.data(), 0, 0);
        drawer.Flush();
        return *texture->GetData()->GetSurface();
    }

    Screen screen{32, 32};
    TBkMiniVecDraw drawer;
    std::shared_ptr<TTexture> texture;
};

TEST_F(TargetTest, BlendKeepsTheTextureAlpha)
{
    const Surface s = Draw(0x40000080u, false, false, TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(s.Pixel(5, 3), 0x40FFFFFFu);
    EXPECT_EQ(s.Pixel(1, 3), 0x40000080u);
    // Half covered: alpha 127 blends 255 over 0 (red) and 128 (blue).
    EXPECT_EQ(s.Pixel(2, 3),
              0x40000000u | (127u * 255 / 255) << 16 | (127u * 255 / 255) << 8 | ((255u * 127 + 128u * 128) / 255));
    // Runs reach the texture's last column.
    EXPECT_EQ(s.Pixel(19, 3), 0x40FFFFFFu);
}

TEST_F(TargetTest, ReplaceWritesTheRunColour)
{
    const Surface s = Draw(0xFF123456u, true, false, TColorF(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_EQ(s.Pixel(5, 3), 0xFF00FF00u);
    EXPECT_EQ(s.Pixel(2, 3), 0x7F00FF00u);
    EXPECT_EQ(s.Pixel(19, 7), 0xFF00FF00u);
    EXPECT_EQ(s.Pixel(1, 3), 0xFF123456u);
}

TEST_F(TargetTest, AccumulateMixesByAlphaAndSkipsEmptyRuns)
{
    // The fill over alpha 0x40 grey: channels weighted by the two alphas,
    // alphas added. The outline's runs have alpha 0 and come first in each
    // batch: they are skipped, not the fill after them.
    const Surface s = Draw(0x40404040u, false, true, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f,
                           TColorF(1.0f, 0.0f, 0.0f, 0.0f));
    const uint32_t a = 255, u = 0x40;
    const uint32_t c = (255 * a + 0x40 * u) / (a + u);
    EXPECT_EQ(s.Pixel(5, 3), 0xFF000000u | c << 16 | c << 8 | c);
    EXPECT_EQ(s.Pixel(0, 3), 0x40404040u);  // under the invisible outline
    // Replace loses to accumulate.
    const Surface both = Draw(0x40404040u, true, true, TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(both.Pixel(5, 3), 0xFF000000u | c << 16 | c << 8 | c);
}

TEST_F(TargetTest, ATargetThatCannotBeLockedIsNotWritten)
{
    // A texture without its surface (given up before a display reset): the
    // runs are dropped; the next target works again.
    auto gone = TTexture::Create(8, 8, true);
    gone->ReleaseDeviceData();
    const std::vector<uint8_t> program = Program().Left(1).Rect(0, -1024, 1024, 0).End().bytes;
    drawer.SetScale(4.0f, 4.0f);
    drawer.Begin(0.0f, 8.0f, gone);
    drawer.DrawGlyph(program.data(), 0, 0);
    drawer.Flush();
    const Surface s = Draw(0xFF000000u, true, false, TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(s.Pixel(5, 3), 0xFFFFFFFFu);
}

// ---- Calibration and the platform ------------------------------------------------------

TEST(BkMiniVecDrawCalibrationTest, TheDisplayMakesAndCalibratesTheDrawer)
{
    display_test::DisplayRig rig;
    EXPECT_EQ(GetVecDraw(), nullptr);
    ASSERT_TRUE(rig.SetDisplay(1024, 768, false));
    TBkMiniVecDraw* drawer = GetVecDraw();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->IsCalibrated());
    EXPECT_EQ(drawer->GetBatchCapacity(), TBkMiniVecDraw::kBatchVertices);
    // Calibrating again finds the same; its test runs leave the screen's
    // top strip transparent black and the rest as it was.
    platform::Surface* back = rig.data->GetBackBuffer();
    back->Fill(0xFFFFFFFFu);
    drawer->CalibrateBlending();
    EXPECT_TRUE(drawer->IsCalibrated());
    for (int x = 0; x < 800; ++x)
        for (int y = 0; y < 5; ++y)
            ASSERT_EQ(back->Pixel(x, y), y < 4 ? 0u : 0xFFFFFFFFu) << x << ", " << y;
    // The calibrated offsets light the same pixels as the defaults.
    const std::vector<uint8_t> program =
        Program().Left(1).Move(0, 0).Curve(1600, -3000, 2600, 0).Line(0, 0).End().bytes;
    TBkMiniVecDraw plain;
    plain.SetScale(4.0f, 4.0f);
    drawer->SetScale(4.0f, 4.0f);
    std::vector<Surface> frames;
    for (TBkMiniVecDraw* d : {drawer, &plain}) {
        ASSERT_TRUE(rig.Frame([&] {
            back->Fill(0xFF000000u);
            d->SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
            d->Begin(100.25f, 100.5f);
            d->DrawGlyph(program.data(), 0, 0);
            d->Flush();
        }));
        frames.push_back(rig.LastFrame());
    }
    int lit = 0;
    for (int y = 0; y < frames[0].Height(); ++y)
        for (int x = 0; x < frames[0].Width(); ++x) {
            ASSERT_EQ(frames[0].Pixel(x, y), frames[1].Pixel(x, y)) << x << ", " << y;
            lit += (frames[0].Pixel(x, y) & 0xFFFFFF) != 0;
        }
    EXPECT_GT(lit, 100);
}

// ---- A picture ---------------------------------------------------------------------

TEST(BkMiniVecDrawTest, TextGolden)
{
    // Text in a committed font: plain, outlined, bold-like double outline,
    // slanted, turned, small; and the same into a texture.
    std::ifstream file(std::string(TOLVA_TEST_DATA) + "/fonts/sample.mvec", std::ios::binary);
    ASSERT_TRUE(file);
    const TVecFont font(std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {}));
    ASSERT_GT(font.GetGlyphCount(), 0);
    Screen screen(240, 150);
    TBkMiniVecDraw drawer;
    // A line of text at (x, y) pixels, `size` pixels high, turned by `angle`
    // degrees, as the text engine draws it.
    const auto line = [&](const char* text, float x, float y, float size, float angle = 0.0f) {
        const float scale = 4.0f * size * GetVecFontSpacingFactor() / (font.GetAscent() + font.GetDescent());
        const float c = std::cos(angle * static_cast<float>(M_PI) / 180.0f);
        const float s = std::sin(angle * static_cast<float>(M_PI) / 180.0f);
        drawer.SetRotation(c, s);
        drawer.Begin(x, y);
        float pen = 0.0f;
        for (const char* p = text; *p != '\0'; ++p) {
            const int glyph = font.FindGlyph(static_cast<unsigned char>(*p));
            if (glyph < 0)
                continue;
            drawer.SetScale(scale, scale * font.GetGlyphScale(glyph));
            drawer.DrawGlyph(font.GetGlyphStrokes(glyph), static_cast<int>(std::lround(pen * c)),
                             static_cast<int>(pen * s));
            pen += font.GetGlyphAdvance(glyph) * scale;
        }
    };
    const Surface& frame = screen.Frame([&] {
        drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        line("Quick Tolva, 2019!", 6.0f, 20.0f, 18.0f);
        line("gallery @ 0.25 & \307a \347a", 6.25f, 40.5f, 12.0f);
        drawer.SetColor(1, TColorF(1.0f, 0.85f, 0.1f, 1.0f), 1.0f);
        drawer.SetColor(255, TColorF(0.1f, 0.2f, 1.0f, 1.0f), 1.0f);
        drawer.SetOutlineWidths(1.5f, 0.0f);
        line("Outlined", 8.0f, 68.0f, 22.0f);
        drawer.SetColor(254, TColorF(1.0f, 0.2f, 0.2f, 0.6f), 1.0f);
        drawer.SetOutlineWidths(2.5f, 1.0f);
        line("Wide", 140.0f, 68.0f, 22.0f);
        drawer.SetOutlineWidths(0.0f, 0.0f);
        drawer.SetColor(1, TColorF(0.6f, 1.0f, 0.6f, 1.0f), 0.8f);
        drawer.SetOblique(true);
        line("slanted text", 8.0f, 92.0f, 16.0f);
        drawer.SetOblique(false);
        line("turned", 20.0f, 140.0f, 14.0f, -30.0f);
        line("tiny 9 pixel text", 120.0f, 120.0f, 9.0f);
        drawer.Flush();
    });
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "text", "fonts"));
}

}  // namespace
