// The nine-slice frame ("Split9"): the nine pieces' source rectangles and
// transforms for a square picture stretched wide and for a window narrower
// than its borders; pieces with nothing of the picture to show and a picture
// that does not load; and a small picture of nine colours drawn at three
// sizes, compared with golden frames.
#include "screens/app/hub/split9.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/sprite.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"

namespace {

using widget_test::WidgetRig;

// A picture of `width` x `height` whose nine parts (borders x1, x2, y1, y2)
// each have a colour of their own.
std::vector<uint32_t> NineColours(int width, int height, int x1, int x2, int y1, int y2)
{
    static const uint32_t kColours[9] = {0xFFE02020u, 0xFFE0A020u, 0xFFE0E020u, 0xFF20C020u, 0xFFF0F0F0u,
                                         0xFF20C0C0u, 0xFF2040E0u, 0xFF8020E0u, 0xFFE020A0u};
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int column = x < x1 ? 0 : (x < width - x2 ? 1 : 2);
            const int row = y < y1 ? 0 : (y < height - y2 ? 1 : 2);
            pixels[static_cast<size_t>(y) * width + x] = kColours[row * 3 + column];
        }
    }
    return pixels;
}

class Split9Test : public ::testing::Test {
protected:
    Split9Test()
    {
        rig.ui.manager->RegisterWindowType("Split9", &KSplit9::Create);
        rig.AddPicture("square.png", 64, 64, NineColours(64, 64, 10, 10, 10, 10));
        rig.AddPicture("small.png", 12, 10, NineColours(12, 10, 3, 4, 2, 3));
    }
    KSplit9* Make(const std::string& fields)
    {
        return rig.Make<KSplit9>(rig.ui.root, "Split9{ name = 'frame', " + fields + " }()", "frame");
    }

    WidgetRig rig;
};

struct Piece {
    TRect source;
    float scaleX, scaleY;
    float moveX, moveY;  // where the piece's middle lies
};

void ExpectPieces(const KSplit9& frame, const Piece (&pieces)[9])
{
    for (int i = 0; i < KSplit9::kPieceCount; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(frame.IsPieceDrawn(i));
        const TDrawParams& params = frame.GetPiece(i)->GetDrawParams();
        const Piece& want = pieces[i];
        EXPECT_EQ(params.flags, TDrawParams::kUseSourceRect);
        EXPECT_EQ(params.sourceRect, want.source);
        EXPECT_FLOAT_EQ(params.centre.x, (want.source.right - want.source.left) / 2.0f);
        EXPECT_FLOAT_EQ(params.centre.y, (want.source.bottom - want.source.top) / 2.0f);
        EXPECT_FLOAT_EQ(params.transform.m[0].x, want.scaleX);
        EXPECT_FLOAT_EQ(params.transform.m[0].y, 0.0f);
        EXPECT_FLOAT_EQ(params.transform.m[1].x, 0.0f);
        EXPECT_FLOAT_EQ(params.transform.m[1].y, want.scaleY);
        EXPECT_FLOAT_EQ(params.transform.m[2].x, want.moveX);
        EXPECT_FLOAT_EQ(params.transform.m[2].y, want.moveY);
        EXPECT_EQ(frame.GetPiece(i)->GetTexture(), frame.GetPicture());
    }
}

TEST_F(Split9Test, ASquarePictureStretchedWide)
{
    KSplit9* frame = Make("image = 'square.png', x1 = 10, x2 = 10, y1 = 10, y2 = 10, w = 300, h = 100");
    ASSERT_NE(frame, nullptr);
    EXPECT_STREQ(frame->GetClassName(), "KSplit9");
    EXPECT_EQ(frame->GetWidth(), 300);
    const float across = 280.0f / 44.0f;
    const float down = 80.0f / 44.0f;
    const Piece pieces[9] = {
        {TRect(0, 0, 10, 10), 1, 1, 5, 5},
        {TRect(10, 0, 54, 10), across, 1, 150, 5},
        {TRect(54, 0, 64, 10), 1, 1, 295, 5},
        {TRect(0, 10, 10, 54), 1, down, 5, 50},
        {TRect(10, 10, 54, 54), across, down, 150, 50},
        {TRect(54, 10, 64, 54), 1, down, 295, 50},
        {TRect(0, 54, 10, 64), 1, 1, 5, 95},
        {TRect(10, 54, 54, 64), across, 1, 150, 95},
        {TRect(54, 54, 64, 64), 1, 1, 295, 95},
    };
    ExpectPieces(*frame, pieces);
}

TEST_F(Split9Test, AWindowNarrowerThanItsBordersIsNotClamped)
{
    // w = 15 < 10 + 10: the middle column runs from 10 back to 5.
    KSplit9* frame = Make("image = 'square.png', x1 = 10, x2 = 10, y1 = 10, y2 = 10, w = 15, h = 100");
    ASSERT_NE(frame, nullptr);
    const float back = -5.0f / 44.0f;
    const float down = 80.0f / 44.0f;
    const Piece pieces[9] = {
        {TRect(0, 0, 10, 10), 1, 1, 5, 5},
        {TRect(10, 0, 54, 10), back, 1, 7.5f, 5},
        {TRect(54, 0, 64, 10), 1, 1, 10, 5},
        {TRect(0, 10, 10, 54), 1, down, 5, 50},
        {TRect(10, 10, 54, 54), back, down, 7.5f, 50},
        {TRect(54, 10, 64, 54), 1, down, 10, 50},
        {TRect(0, 54, 10, 64), 1, 1, 5, 95},
        {TRect(10, 54, 54, 64), back, 1, 7.5f, 95},
        {TRect(54, 54, 64, 64), 1, 1, 10, 95},
    };
    ExpectPieces(*frame, pieces);
    rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(Split9Test, PiecesWithNothingToShowAreNotDrawn)
{
    struct Case {
        const char* fields;
        std::vector<int> drawn;
    } const cases[] = {
        // No left border: the left column has no width.
        {"image = 'square.png', x1 = 0, x2 = 10, y1 = 10, y2 = 10, w = 80, h = 80", {1, 2, 4, 5, 7, 8}},
        // Borders as high as the picture: the middle row is empty, and the
        // bottom row starts above the top one.
        {"image = 'square.png', x1 = 10, x2 = 10, y1 = 32, y2 = 32, w = 80, h = 80", {0, 1, 2, 6, 7, 8}},
        {"image = 'square.png', x1 = 10, x2 = 10, y1 = 40, y2 = 40, w = 80, h = 80", {0, 1, 2, 6, 7, 8}},
        // Borders beyond the picture and beyond any number: only the top
        // right piece has a part of positive size left.
        {"image = 'square.png', x1 = -5, x2 = 1e12, y1 = 10, y2 = -2147483648, w = 80, h = 80", {2}},
        // No picture, a picture that does not load.
        {"x1 = 10, x2 = 10, y1 = 10, y2 = 10, w = 80, h = 80", {}},
        {"image = 'missing.png', x1 = 10, x2 = 10, y1 = 10, y2 = 10, w = 80, h = 80", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        KSplit9* frame = Make(c.fields);
        ASSERT_NE(frame, nullptr);
        std::vector<int> drawn;
        for (int i = 0; i < KSplit9::kPieceCount; ++i) {
            if (frame->IsPieceDrawn(i)) {
                drawn.push_back(i);
                const TRect& source = frame->GetPiece(i)->GetDrawParams().sourceRect;
                EXPECT_GT(source.right, source.left);
                EXPECT_GT(source.bottom, source.top);
            }
        }
        EXPECT_EQ(drawn, c.drawn);
        // Drawn over black, the frame shows nothing of the missing pieces
        // and nothing at all without a picture.
        const platform::Surface& surface = rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f));
        if (c.drawn.empty()) {
            for (int y = 0; y < 80; ++y) {
                for (int x = 0; x < 80; ++x)
                    ASSERT_EQ(surface.Pixel(x, y) & 0xFFFFFFu, 0u) << x << ", " << y;
            }
        }
        ASSERT_EQ(rig.Lua("DestroyWindow('frame')"), "");
        rig.ui.Tick();
    }
}

TEST_F(Split9Test, ASmallPictureAtThreeSizes)
{
    struct Case {
        const char* golden;
        int w, h;
    } const cases[] = {
        {"split9_small", 19, 15},
        {"split9_wide", 140, 30},
        {"split9_tall", 40, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.golden);
        KSplit9* frame = Make("image = 'small.png', x1 = 3, x2 = 4, y1 = 2, y2 = 3, x = 10, y = 10, w = " +
                              std::to_string(c.w) + ", h = " + std::to_string(c.h));
        ASSERT_NE(frame, nullptr);
        const platform::Surface& surface = rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f));
        // The pieces cover the window exactly: its corners show the
        // picture's corners, and nothing lies outside it.
        EXPECT_EQ(surface.Pixel(10, 10), 0xFFE02020u);
        EXPECT_EQ(surface.Pixel(10 + c.w - 1, 10 + c.h - 1), 0xFFE020A0u);
        EXPECT_EQ(surface.Pixel(9, 10) & 0xFFFFFFu, 0u);
        EXPECT_EQ(surface.Pixel(10, 9) & 0xFFFFFFu, 0u);
        EXPECT_EQ(surface.Pixel(10 + c.w, 10 + c.h - 1) & 0xFFFFFFu, 0u);
        EXPECT_EQ(surface.Pixel(10 + c.w - 1, 10 + c.h) & 0xFFFFFFu, 0u);
        EXPECT_TRUE(raster_test::MatchesGolden(surface, c.golden, "screens"));
        ASSERT_EQ(rig.Lua("DestroyWindow('frame')"), "");
        rig.ui.Tick();
    }
}

}  // namespace
