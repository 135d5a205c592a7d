// Copying frames into a window's pixels: where a 1024 x 768 frame goes on
// displays of other sizes and how the pointer maps back, finding what changed
// between two frames, and the scaled copies.
#include "platform/frame_copy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using platform::FindChangedRects;
using platform::FramePlacement;
using platform::PixelView;
using platform::PlaceFrame;
using platform::Rect;
using platform::Surface;

// Its alpha is 0, unlike every frame colour and the black bars, so a pixel that still holds it was
// never written.
constexpr uint32_t kSentinel = 0x00ABCDEFu;

// Wraps a surface's pixels, size and pitch as the destination the copy functions write to.
PixelView ViewOf(Surface& surface)
{
    return PixelView{surface.Pixels(), surface.Width(), surface.Height(), surface.Pitch()};
}

// Prints a rectangle for failure messages. Right and bottom are exclusive, as the one-pixel case
// {5,7,6,8} shows.
std::string Text(const Rect& rect)
{
    return "{" + std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + "}";
}

// The frame is scaled by the largest factor that fits both ways and then centred. At 1280 by 1024
// that is min(1.25, 1.333) = 1.25, giving 960 rows with 32 black rows above and below. At 1920 by
// 1080 it is 1080/768 = 1.40625, giving 1440 columns starting at 240. Points outside the shown
// rectangle map outside 0..1023 and 0..767.
TEST(FramePlacementTest, FullScreenKeepsTheShapeAndMapsThePointerBack)
{
    struct Point {
        int x;
        int y;
    };
    struct Case {
        int width;
        int height;
        Rect shown;
        // Output pixels and the frame pixels they hit: the shown rectangle's
        // four corners, its centre, and a pixel just outside it.
        std::vector<std::pair<Point, Point>> points;
    };
    const Case cases[] = {
        {1024,
         768,
         {0, 0, 1024, 768},
         {{{0, 0}, {0, 0}},
          {{1023, 0}, {1023, 0}},
          {{0, 767}, {0, 767}},
          {{1023, 767}, {1023, 767}},
          {{512, 384}, {512, 384}},
          {{-1, 384}, {-1, 384}}}},
        // 1.25 times, black rows above and below.
        {1280,
         1024,
         {0, 32, 1280, 992},
         {{{0, 32}, {0, 0}},
          {{1279, 32}, {1023, 0}},
          {{0, 991}, {0, 767}},
          {{1279, 991}, {1023, 767}},
          {{640, 512}, {512, 384}},
          {{640, 31}, {512, -1}},
          {{640, 992}, {512, 768}}}},
        // 1.40625 times, black columns left and right.
        {1920,
         1080,
         {240, 0, 1680, 1080},
         {{{240, 0}, {0, 0}},
          {{1679, 0}, {1023, 0}},
          {{240, 1079}, {0, 767}},
          {{1679, 1079}, {1023, 767}},
          {{960, 540}, {512, 384}},
          {{239, 540}, {-1, 384}},
          {{1680, 540}, {1024, 384}}}},
        // Scaled down.
        {800,
         600,
         {0, 0, 800, 600},
         {{{0, 0}, {0, 0}},
          {{799, 0}, {1023, 0}},
          {{0, 599}, {0, 767}},
          {{799, 599}, {1023, 767}},
          {{400, 300}, {512, 384}},
          {{800, 599}, {1024, 767}}}},
        // Twice the size: whole pixels repeated.
        {2048,
         1536,
         {0, 0, 2048, 1536},
         {{{0, 0}, {0, 0}},
          {{2047, 0}, {1023, 0}},
          {{0, 1535}, {0, 767}},
          {{2047, 1535}, {1023, 767}},
          {{1024, 768}, {512, 384}},
          {{101, 201}, {50, 100}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const FramePlacement placement = PlaceFrame(c.width, c.height, 1024, 768);
        EXPECT_EQ(placement.shown, c.shown) << Text(placement.shown);
        for (const auto& [output, frame] : c.points) {
            int x = output.x;
            int y = output.y;
            placement.OutputToFrame(x, y);
            EXPECT_EQ(x, frame.x) << "output " << output.x << "," << output.y;
            EXPECT_EQ(y, frame.y) << "output " << output.x << "," << output.y;
        }
        // Every shown pixel hits the frame, in order; scaled up, every frame
        // column is hit (a button's edge column can be clicked).
        int last = -1;
        std::vector<bool> hit(1024, false);
        for (int outputX = c.shown.left; outputX < c.shown.right; ++outputX) {
            int x = outputX;
            int y = c.shown.top;
            placement.OutputToFrame(x, y);
            // Columns must map in non-decreasing order and stay below 1024, even at the last shown
            // column.
            ASSERT_GE(x, last) << "output column " << outputX;
            ASSERT_LT(x, 1024) << "output column " << outputX;
            hit[x] = true;
            last = x;
        }
        // Only when the frame is shown at full size or larger are there enough output columns to
        // hit every frame column; at 800 wide some frame columns must be skipped.
        if (c.shown.Width() >= 1024) {
            EXPECT_EQ(std::count(hit.begin(), hit.end(), false), 0);
        }
    }
}

// A zero or negative output size, or an empty frame size, gives an empty placement whose
// OutputToFrame leaves the point as it is.
TEST(FramePlacementTest, EmptySizesPlaceNothing)
{
    for (const auto& [width, height] : {std::pair{0, 768}, std::pair{1024, 0}, std::pair{-5, 10}}) {
        const FramePlacement placement = PlaceFrame(width, height, 1024, 768);
        EXPECT_TRUE(placement.IsEmpty());
        int x = 7;
        int y = 9;
        placement.OutputToFrame(x, y);  // left as they are
        EXPECT_EQ(x, 7);
        EXPECT_EQ(y, 9);
    }
    EXPECT_TRUE(PlaceFrame(1024, 768, 0, 768).IsEmpty());
}

// Changed pixels come back as bounding rectangles. {0,0,10,4} and {100,8,120,10}, four unchanged
// rows apart, merge into {0,0,120,10}, while parts 146 rows apart stay separate. Forty parts
// collapse into the one rectangle around them all.
TEST(FrameChangeTest, ChangedPartsBecomeRectangles)
{
    struct Case {
        const char* name;
        std::vector<Rect> changes;
        std::vector<Rect> expected;
    };
    std::vector<Rect> manyRows;
    // Forty one-pixel marks, ten rows apart, each one column further right, so their bounding box
    // is {10,0,50,391}.
    for (int i = 0; i < 40; ++i)
        manyRows.push_back(Rect{10 + i, i * 10, 11 + i, i * 10 + 1});
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one pixel", {{5, 7, 6, 8}}, {{5, 7, 6, 8}}},
        {"a button", {{40, 30, 160, 62}}, {{40, 30, 160, 62}}},
        {"two far apart", {{0, 0, 10, 4}, {100, 150, 120, 160}}, {{0, 0, 10, 4}, {100, 150, 120, 160}}},
        // A few unchanged rows between two parts: one rectangle around both.
        {"two close", {{0, 0, 10, 4}, {100, 8, 120, 10}}, {{0, 0, 120, 10}}},
        {"the last column and row", {{199, 199, 200, 200}}, {{199, 199, 200, 200}}},
        // Too many parts: the one rectangle around them.
        {"many", manyRows, {{10, 0, 50, 391}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surface before(200, 400);
        before.Fill(0xFF102030u);
        Surface after(200, 400);
        // after starts as an exact copy of before, so only the filled rectangles differ.
        after.CopyRect(before, before.Bounds(), 0, 0);
        for (const Rect& rect : c.changes)
            after.Fill(rect, 0xFFFFFFFFu);
        const std::vector<Rect> found = FindChangedRects(before.Pixels(), before.Pitch(), after.Pixels(), after.Pitch(),
                                                         200, 400);
        ASSERT_EQ(found.size(), c.expected.size());
        for (size_t i = 0; i < found.size(); ++i)
            EXPECT_EQ(found[i], c.expected[i]) << Text(found[i]);
    }
}

// A 4 by 3 frame drawn at 8 by 6 is an exact factor of 2, so each frame pixel fills a 2 by 2
// block. Every frame pixel's value (y*16+x) is distinct, so a misplaced copy shows up.
TEST(FrameCopyTest, WholeFactorsRepeatPixels)
{
    Surface frame(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            frame.SetPixel(x, y, 0xFF000000u | static_cast<uint32_t>(y * 16 + x));
    Surface output(8, 6);
    const FramePlacement placement = PlaceFrame(8, 6, 4, 3);
    ASSERT_TRUE(placement.IsWholeMultiple());
    platform::CopyFrame(frame, placement, output.Bounds(), ViewOf(output));
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(output.Pixel(x, y), frame.Pixel(x / 2, y / 2)) << x << "," << y;
}

// Frame column 512, the first white one, starts at output column 640 (512 * 1.25). Column 639 must
// be mixed, while 638 and 641 must keep the pure colours; 640 is not checked.
TEST(FrameCopyTest, FractionalFactorsBlendOnlyAtEdges)
{
    // Left half dark blue, right half white, scaled 1.25 times.
    Surface frame(1024, 768);
    frame.Fill(Rect{0, 0, 512, 768}, 0xFF000040u);
    frame.Fill(Rect{512, 0, 1024, 768}, 0xFFFFFFFFu);
    Surface output(1280, 1024);
    output.Fill(kSentinel);
    const FramePlacement placement = PlaceFrame(1280, 1024, 1024, 768);
    platform::CopyFrame(frame, placement, output.Bounds(), ViewOf(output));
    // The bars are not the copy's business.
    EXPECT_EQ(output.Pixel(0, 0), kSentinel);
    EXPECT_EQ(output.Pixel(1279, 1023), kSentinel);
    // ClearAroundFrame paints the bars opaque black. Rows 31 and 992 are the last row above and
    // the first row below the frame's rows 32 to 991.
    platform::ClearAroundFrame(placement, ViewOf(output));
    EXPECT_EQ(output.Pixel(0, 31), 0xFF000000u);
    EXPECT_EQ(output.Pixel(1279, 992), 0xFF000000u);
    // The frame's own colours up to the edge, blends only across it.
    for (int y : {32, 500, 991}) {
        EXPECT_EQ(output.Pixel(0, y), 0xFF000040u);
        EXPECT_EQ(output.Pixel(638, y), 0xFF000040u);
        EXPECT_EQ(output.Pixel(641, y), 0xFFFFFFFFu);
        EXPECT_EQ(output.Pixel(1279, y), 0xFFFFFFFFu);
        const uint32_t edge = output.Pixel(639, y);
        EXPECT_NE(edge, 0xFF000040u);
        EXPECT_NE(edge, 0xFFFFFFFFu);
    }
}

// For each output size, the frame rectangle mapped through FrameToOutput bounds the copy exactly:
// every pixel inside it is written, and every pixel outside still holds the sentinel, even at 800
// by 600 where the copy scales down.
TEST(FrameCopyTest, APartTouchesOnlyItsRectangle)
{
    struct Case {
        int width;
        int height;
    };
    for (const Case& c : {Case{1024, 768}, Case{1280, 1024}, Case{2048, 1536}, Case{800, 600}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        Surface frame(1024, 768);
        frame.Fill(0xFF336699u);
        Surface output(c.width, c.height);
        output.Fill(kSentinel);
        const FramePlacement placement = PlaceFrame(c.width, c.height, 1024, 768);
        const Rect part = placement.FrameToOutput(Rect{400, 300, 520, 332});
        ASSERT_FALSE(part.IsEmpty());
        platform::CopyFrame(frame, placement, part, ViewOf(output));
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                const bool inside = x >= part.left && x < part.right && y >= part.top && y < part.bottom;
                ASSERT_EQ(output.Pixel(x, y) == kSentinel, !inside) << x << "," << y;
            }
        }
    }
}

}  // namespace
