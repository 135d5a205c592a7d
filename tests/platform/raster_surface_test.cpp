// Surfaces: sizes, pitch, colour fill and rectangle copies, clipped.

#include "platform/raster_surface.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace {

using platform::Rect;
using platform::Surface;

TEST(RasterSurfaceTest, SizesAndPitch)
{
    Surface s(3, 2);
    EXPECT_EQ(s.Width(), 3);
    EXPECT_EQ(s.Pitch(), 3);
    EXPECT_EQ(s.Pixel(2, 1), 0u) << "starts transparent black";
    EXPECT_TRUE(s.Reset(5, 4, 8));
    EXPECT_EQ(s.Pitch(), 8);
    EXPECT_EQ(s.Row(1) - s.Row(0), 8);
    struct {
        int w, h, pitch;
    } bad[] = {{-1, 2, 0}, {2, -1, 0}, {Surface::kMaxSide + 1, 1, 0}, {4, 4, 3}, {1, Surface::kMaxSide + 1, 0}};
    for (auto b : bad) {
        EXPECT_FALSE(s.Reset(b.w, b.h, b.pitch)) << b.w << "x" << b.h << " pitch " << b.pitch;
        EXPECT_TRUE(s.IsEmpty());
    }
    EXPECT_TRUE(Surface(-3, 3).IsEmpty());
    Surface zero(0, 5);
    EXPECT_TRUE(zero.IsEmpty());
    zero.Fill(1);  // nothing to do, no harm
}

// Reads and writes outside a surface whose rows are padded: a read gives 0
// and a write changes nothing, neither a pixel nor the padding between rows
// (an unchecked (3, 0) lands in the padding, (5, 0) in the next row, (0, 2)
// past the end).
TEST(RasterSurfaceTest, PixelsOutsideAPaddedSurfaceAreNeitherReadNorWritten)
{
    Surface s;
    ASSERT_TRUE(s.Reset(3, 2, 5));
    const int stored = s.Pitch() * s.Height();
    auto pattern = [](int i) { return 0xA0000000u + static_cast<uint32_t>(i); };
    for (int i = 0; i < stored; ++i)
        s.Pixels()[i] = pattern(i);

    const struct {
        int x, y;
    } outside[] = {
        {-1, 0},
        {3, 0},
        {4, 1},
        {5, 0},
        {0, -1},
        {0, 2},
        {2, 2},
        {-1, -1},
        {3, 2},
        {INT_MIN, 0},
        {0, INT_MIN},
        {INT_MAX, 0},
        {0, INT_MAX},
        {INT_MIN, INT_MIN},
        {INT_MAX, INT_MAX},
        {INT_MIN, INT_MAX},
        {-5, 1},
        {-3, 1},
    };
    for (const auto& p : outside) {
        EXPECT_EQ(s.Pixel(p.x, p.y), 0u) << p.x << "," << p.y;
        s.SetPixel(p.x, p.y, 0xFFFFFFFFu);
    }
    for (int i = 0; i < stored; ++i)
        EXPECT_EQ(s.Pixels()[i], pattern(i)) << "pixel or padding " << i;

    // The corners inside are reached, and only they change.
    s.SetPixel(0, 0, 1);
    s.SetPixel(2, 1, 2);
    EXPECT_EQ(s.Pixel(0, 0), 1u);
    EXPECT_EQ(s.Pixel(2, 1), 2u);
    for (int i = 0; i < stored; ++i) {
        const uint32_t expected = i == 0 ? 1u : i == s.Pitch() + 2 ? 2u : pattern(i);
        EXPECT_EQ(s.Pixels()[i], expected) << i;
    }
}

TEST(RasterSurfaceTest, FillIsClippedToTheSurface)
{
    Surface s(6, 4);
    s.Fill(Rect{-2, 2, 3, 100}, 0xAABBCCDDu);
    s.Fill(Rect{4, 0, 2, 3}, 0xFFFFFFFFu);  // inverted: empty
    s.Fill(Rect{INT_MIN, INT_MIN, INT_MIN + 1, INT_MAX}, 7u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(s.Pixel(x, y), (x < 3 && y >= 2) ? 0xAABBCCDDu : 0u);
}

TEST(RasterSurfaceTest, CopyRectIsClippedToBothSurfaces)
{
    Surface src(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.SetPixel(x, y, static_cast<uint32_t>(y * 16 + x + 1));
    struct Case {
        const char* name;
        Rect rect;
        int x, y;
        // Expected destination pixel for each source pixel at (sx, sy): dest = (sx + dx, sy + dy)
        // for source pixels inside `copied`.
        Rect copied;
        int dx, dy;
    } cases[] = {
        {"inside", {1, 1, 3, 3}, 2, 0, {1, 1, 3, 3}, 1, -1},
        {"source rect past the source", {-1, -1, 9, 9}, 0, 0, {0, 0, 4, 4}, 1, 1},
        {"negative destination", {0, 0, 4, 4}, -2, -3, {2, 3, 4, 4}, -2, -3},
        {"past the destination", {0, 0, 4, 4}, 3, 1, {0, 0, 2, 3}, 3, 1},
        {"wholly outside", {0, 0, 4, 4}, 10, 10, {0, 0, 0, 0}, 0, 0},
        {"extreme", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX, 0, {0, 0, 0, 0}, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Surface dst(5, 4);
        dst.CopyRect(src, c.rect, c.x, c.y);
        Surface expected(5, 4);
        for (int sy = c.copied.top; sy < c.copied.bottom; ++sy)
            for (int sx = c.copied.left; sx < c.copied.right; ++sx)
                expected.SetPixel(sx + c.dx, sy + c.dy, src.Pixel(sx, sy));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(dst.Pixel(x, y), expected.Pixel(x, y)) << x << "," << y;
    }
}

// A copied surface has its own pixels, its size and pitch; a surface
// allocated again starts transparent black once more.
TEST(RasterSurfaceTest, CopiesAreIndependentAndResetClears)
{
    Surface s(4, 3);
    ASSERT_TRUE(s.Reset(4, 3, 6));
    s.SetPixel(3, 2, 0xFF112233u);
    Surface copy(s);
    EXPECT_EQ(copy.Pitch(), 6);
    EXPECT_EQ(copy.Pixel(3, 2), 0xFF112233u);
    copy.SetPixel(3, 2, 7u);
    EXPECT_EQ(s.Pixel(3, 2), 0xFF112233u) << "the original keeps its pixel";
    Surface assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Pixel(3, 2), 7u);
    Surface empty;
    assigned = empty;
    EXPECT_TRUE(assigned.IsEmpty());
    ASSERT_TRUE(s.Reset(4, 3));
    EXPECT_EQ(s.Pixel(3, 2), 0u);
}

// Screen-sized surfaces take their memory another way than small ones; both
// start zeroed, hold every pixel up to the last row, and copy, move and reuse
// alike, across the size where the way changes.
TEST(RasterSurfaceTest, LargeAndSmallSurfacesBehaveAlike)
{
    struct Case {
        int width, height, pitch;
    };
    const Case cases[] = {
        {1023, 512, 0},     // just under 2 MB
        {1024, 512, 0},     // exactly 2 MB
        {1024, 768, 0},     // the frame: 3 MB
        {1000, 700, 1100},  // padded rows, not a whole number of megabytes
        {16384, 16, 0},     // one long strip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " pitch " << c.pitch);
        Surface s;
        ASSERT_TRUE(s.Reset(c.width, c.height, c.pitch));
        const int last = c.height - 1;
        const int right = (c.pitch != 0 ? c.pitch : c.width);
        EXPECT_EQ(s.Row(0)[0], 0u);
        EXPECT_EQ(s.Row(last)[right - 1], 0u);
        EXPECT_EQ(s.Row(last / 2)[right / 2], 0u);
        s.Fill(0xFF00FF00u);
        s.SetPixel(c.width - 1, last, 0xFF123456u);

        Surface copy(s);
        EXPECT_EQ(copy.Pixel(0, 0), 0xFF00FF00u);
        EXPECT_EQ(copy.Pixel(c.width - 1, last), 0xFF123456u);
        Surface moved(std::move(copy));
        EXPECT_EQ(moved.Pixel(c.width - 1, last), 0xFF123456u);
        Surface assigned;
        assigned = std::move(moved);
        EXPECT_EQ(assigned.Pixel(c.width - 1, last), 0xFF123456u);

        // Reused as a small surface and back: cleared each time.
        ASSERT_TRUE(s.Reset(8, 8));
        EXPECT_EQ(s.Pixel(7, 7), 0u);
        ASSERT_TRUE(s.Reset(c.width, c.height, c.pitch));
        EXPECT_EQ(s.Pixel(c.width - 1, last), 0u);
        EXPECT_EQ(s.Pixel(0, 0), 0u);
    }
}

TEST(RasterSurfaceTest, CopyWithinOneSurface)
{
    Surface s(6, 2);
    for (int x = 0; x < 3; ++x)
        s.SetPixel(x, 0, static_cast<uint32_t>(x + 1));
    s.CopyRect(s, Rect{0, 0, 3, 1}, 3, 1);
    EXPECT_EQ(s.Pixel(3, 1), 1u);
    EXPECT_EQ(s.Pixel(5, 1), 3u);
}

}  // namespace

// The index of pixels with alpha: made on the second ask without a change
// between, its runs those of the pixels (a row of many runs is one run from
// its first to its last), and made again after any change, whichever way
// the pixels were written.
TEST(RasterSurfaceTest, AlphaRunsFollowThePixels)
{
    Surface s;
    ASSERT_TRUE(s.Reset(40, 4, 43));
    s.SetPixel(3, 0, 0x01000000u);  // the least alpha counts
    s.Fill(Rect{5, 0, 9, 1}, 0xFF102030u);
    s.SetPixel(39, 0, 0x80FFFFFFu);
    s.SetPixel(20, 1, 0x00FFFFFFu);  // colour without alpha does not
    for (int x = 0; x < 40; x += 4)
        s.SetPixel(x, 2, 0xFF000000u);  // ten runs
    s.Fill(Rect{0, 3, 40, 4}, 0xFFFFFFFFu);

    using Run = std::pair<int, int>;
    const auto runs = [](const Surface::AlphaRuns& index, int y) {
        std::vector<Run> out;
        for (uint32_t i = index.start[y]; i < index.start[y + 1]; ++i)
            out.emplace_back(index.runs[i].begin, index.runs[i].end);
        return out;
    };
    EXPECT_EQ(s.GetAlphaRuns(), nullptr) << "a picture drawn once is not indexed";
    const Surface::AlphaRuns* index = s.GetAlphaRuns();
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(s.GetAlphaRuns(), index);
    EXPECT_EQ(runs(*index, 0), (std::vector<Run>{{3, 4}, {5, 9}, {39, 40}}));
    EXPECT_TRUE(runs(*index, 1).empty());
    EXPECT_TRUE(index->Empty(1));
    EXPECT_EQ(runs(*index, 2), (std::vector<Run>{{0, 37}}));
    EXPECT_EQ(runs(*index, 3), (std::vector<Run>{{0, 40}}));
    EXPECT_EQ(index->First(0), 3);
    EXPECT_EQ(index->Last(0), 39);

    // Each way of writing the pixels makes the index again.
    const std::function<void(Surface&)> writes[] = {
        [](Surface& t) { t.SetPixel(20, 1, 0xFF000000u); },
        [](Surface& t) {
            t.Fill(Rect{20, 1, 21, 2}, 0xFF000000u);
        },
        [](Surface& t) { t.Row(1)[20] = 0xFF000000u; },
        [](Surface& t) {
            uint32_t* pixels = t.Pixels();  // a lock: the pointer is kept
            t.GetAlphaRuns();
            t.GetAlphaRuns();
            pixels[t.Pitch() + 20] = 0xFF000000u;
            t.MarkChanged();
        },
        [](Surface& t) {
            Surface source(1, 1);
            source.SetPixel(0, 0, 0xFF000000u);
            t.CopyRect(source, source.Bounds(), 20, 1);
        },
        [](Surface& t) {
            Surface copy = t;
            copy.SetPixel(20, 1, 0xFF000000u);
            t = copy;
        },
    };
    for (size_t i = 0; i < std::size(writes); ++i) {
        Surface t = s;
        t.GetAlphaRuns();
        ASSERT_NE(t.GetAlphaRuns(), nullptr);
        ASSERT_TRUE(t.GetAlphaRuns()->Empty(1));
        writes[i](t);
        EXPECT_EQ(t.GetAlphaRuns(), nullptr) << "write " << i;
        const Surface::AlphaRuns* again = t.GetAlphaRuns();
        ASSERT_NE(again, nullptr) << "write " << i;
        EXPECT_EQ(runs(*again, 1), (std::vector<Run>{{20, 21}})) << "write " << i;
    }
}

// The index read four pixels at a time gives what reading pixel by pixel
// does: the runs of each row and its longest opaque run (the first of the
// longest), whichever way the stretches of transparent, translucent and
// opaque pixels fall across groups of four and the row's end.
TEST(RasterSurfaceTest, AlphaRunsReadEveryPixelWhereverStretchesFall)
{
    constexpr int kWidth = 61;  // not a multiple of four
    constexpr int kRows = 400;
    Surface s;
    ASSERT_TRUE(s.Reset(kWidth, kRows));
    uint32_t seed = 12345;
    const auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const uint32_t kinds[] = {0x00000000u, 0x00FFFFFFu, 0x80102030u, 0x01000000u, 0xFF405060u, 0xFE000000u};
    for (int y = 0; y < kRows; ++y) {
        // Stretches of 1 to 9 pixels of one kind; some rows a single kind.
        const bool plain = y % 10 == 0;
        for (int x = 0; x < kWidth;) {
            const uint32_t kind = kinds[plain ? (y / 10) % std::size(kinds) : next(std::size(kinds))];
            const int length = plain ? kWidth : 1 + static_cast<int>(next(9));
            for (int k = 0; k < length && x < kWidth; ++k, ++x)
                s.SetPixel(x, y, kind);
        }
    }
    s.GetAlphaRuns();
    const Surface::AlphaRuns* index = s.GetAlphaRuns();
    ASSERT_NE(index, nullptr);
    for (int y = 0; y < kRows; ++y) {
        std::vector<std::pair<int, int>> want, got;
        std::pair<int, int> longest{0, 0};
        for (int x = 0; x < kWidth;) {
            if ((s.Pixel(x, y) >> 24) == 0) {
                ++x;
                continue;
            }
            const int begin = x;
            while (x < kWidth && (s.Pixel(x, y) >> 24) != 0)
                ++x;
            want.emplace_back(begin, x);
            for (int o = begin; o < x;) {
                if ((s.Pixel(o, y) >> 24) != 255) {
                    ++o;
                    continue;
                }
                const int opaqueBegin = o;
                while (o < x && (s.Pixel(o, y) >> 24) == 255)
                    ++o;
                if (o - opaqueBegin > longest.second - longest.first)
                    longest = {opaqueBegin, o};
            }
        }
        if (want.size() > Surface::AlphaRuns::kMaxRuns)
            want = {{want.front().first, want.back().second}};
        for (uint32_t i = index->start[y]; i < index->start[y + 1]; ++i)
            got.emplace_back(index->runs[i].begin, index->runs[i].end);
        EXPECT_EQ(got, want) << "row " << y;
        const Surface::AlphaRuns::Run opaque = index->opaque[static_cast<size_t>(y)];
        EXPECT_EQ(std::make_pair(int{opaque.begin}, int{opaque.end}), longest) << "row " << y;
    }
}
