// The mouse cursor: the rules that turn a cursor picture into the pointer
// image (magenta and fully transparent pixels left out, the rest opaque), the
// pointer drawn into frames when the system does not draw it (hot spot,
// clipping, the mouse leaving the window), hiding and showing with the same
// picture, the built-in cursor, a picture without pixels, the rebuild after a
// restore of the display, and the mapping of window points into the scaled
// frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cursor_image.h"
#include "platform/display_system.h"
#include "render/texture.h"
#include "tests/render/display_test_support.h"

namespace {

using display_test::DisplayRig;
using display_test::TestTexture;
using platform::Surface;

// ---- Picture rules -----------------------------------------------------------

TEST(CursorImageTest, WhichPixelsThePointerKeeps)
{
    struct Case {
        uint32_t picture;
        bool hasAlpha;
        uint32_t pointer;
    };
    const Case cases[] = {
        {0xFFFF00FFu, true, 0x00000000u},   // magenta
        {0x80FF00FFu, true, 0x00000000u},   // magenta, whatever its alpha
        {0xFFFF00FFu, false, 0x00000000u},  // magenta without an alpha channel
        {0x00123456u, true, 0x00000000u},   // fully transparent
        {0x00123456u, false, 0xFF123456u},  // alpha means nothing without the channel
        {0x40123456u, true, 0xFF123456u},   // partly transparent: shown, opaque
        {0xFF000000u, true, 0xFF000000u},   // black
        {0xFFFFFFFFu, true, 0xFFFFFFFFu},   // white
        {0xFFFE00FFu, true, 0xFFFE00FFu},   // nearly magenta
    };
    for (const Case& c : cases) {
        const Surface image = platform::MakeCursorImage(&c.picture, 1, 1, 1, c.hasAlpha);
        ASSERT_EQ(image.Width(), 1);
        EXPECT_EQ(image.Pixel(0, 0), c.pointer) << std::hex << c.picture << " alpha " << c.hasAlpha;
    }

    // Rows are read with their pitch; nothing to read gives no image.
    const uint32_t rows[6] = {1, 2, 0xDEAD, 3, 4, 0xBEEF};
    const Surface image = platform::MakeCursorImage(rows, 2, 2, 3, false);
    EXPECT_EQ(image.Pixel(0, 1), 0xFF000003u);
    EXPECT_TRUE(platform::MakeCursorImage(nullptr, 2, 2, 2, false).IsEmpty());
    EXPECT_TRUE(platform::MakeCursorImage(rows, 0, 2, 2, false).IsEmpty());
    EXPECT_TRUE(platform::MakeCursorImage(rows, 3, 2, 2, false).IsEmpty());
}

TEST(CursorImageTest, DrawingIntoAFrameClipsAndSkipsTransparentPixels)
{
    Surface image(3, 3);
    image.Fill(0xFFFFFFFFu);
    image.SetPixel(1, 1, 0);  // a hole
    struct Case {
        int x;
        int y;
        std::vector<std::pair<int, int>> white;
    };
    const Case cases[] = {
        {0, 0, {{0, 0}, {2, 2}}},
        {-2, -2, {{0, 0}}},
        {3, 3, {{3, 3}}},
        {-5, 0, {}},
        {4, 4, {}},
    };
    for (const Case& c : cases) {
        Surface frame(4, 4);
        frame.Fill(0xFF000000u);
        platform::DrawCursorImage(frame, image, c.x, c.y);
        for (const auto& [x, y] : c.white)
            EXPECT_EQ(frame.Pixel(x, y), 0xFFFFFFFFu) << c.x << "," << c.y << " at " << x << "," << y;
        if (c.x == 0) {
            EXPECT_EQ(frame.Pixel(1, 1), 0xFF000000u);
        }
        int whites = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                whites += frame.Pixel(x, y) == 0xFFFFFFFFu;
        if (c.white.empty()) {
            EXPECT_EQ(whites, 0);
        }
    }
}

TEST(CursorImageTest, WindowPointsMapIntoTheScaledFrame)
{
    struct Case {
        int windowWidth;
        int windowHeight;
        int x;
        int y;
        int frameX;
        int frameY;
    };
    const Case cases[] = {
        {1024, 768, 100, 200, 100, 200},    // the frame's own size
        {2048, 1536, 101, 201, 50, 100},    // twice as large
        {1920, 1080, 240, 0, 0, 0},         // bars left and right: 1440 wide, from 240
        {1920, 1080, 1679, 1079, 1023, 767},
        {1920, 1080, 100, 10, -100, 7},     // on the bar: outside the frame
        {1024, 1024, 0, 128, 0, 0},         // bars above and below
    };
    for (const Case& c : cases) {
        int x = c.x;
        int y = c.y;
        platform::WindowToFrame(c.windowWidth, c.windowHeight, 1024, 768, x, y);
        EXPECT_EQ(x, c.frameX) << c.windowWidth << "x" << c.windowHeight << " " << c.x;
        EXPECT_EQ(y, c.frameY) << c.windowWidth << "x" << c.windowHeight << " " << c.y;
    }
}

// ---- The cursor in the display -----------------------------------------------

// A 4 x 3 picture: a magenta border around two red pixels at (1, 1), (2, 1).
std::shared_ptr<TestTexture> Arrow()
{
    auto texture = std::make_shared<TestTexture>(4, 3, false);
    texture->surface.Fill(0xFFFF00FFu);
    texture->surface.SetPixel(1, 1, 0xFFFF0000u);
    texture->surface.SetPixel(2, 1, 0xFFFF0000u);
    return texture;
}

class MouseCursorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.SetDisplay(64, 48, false);
        ASSERT_TRUE(rig.data->IsDeviceReady());
        ASSERT_TRUE(rig.Frame([&] { display_test::DrawRect(rig.renderer, 0, 0, 64, 48, 0xFF202020u); }));
    }

    // The red pixels of the last frame.
    std::vector<std::pair<int, int>> RedPixels()
    {
        std::vector<std::pair<int, int>> red;
        const Surface& frame = rig.LastFrame();
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.Pixel(x, y) == 0xFFFF0000u)
                    red.push_back({x, y});
        return red;
    }

    void MoveTo(int x, int y)
    {
        rig.platformObject->GetDisplay()->TrackCursor(x, y);
    }

    DisplayRig rig;
};

TEST_F(MouseCursorTest, TheCursorIsDrawnIntoTheFrameAtItsHotSpot)
{
    rig.platformObject->SetCursor(std::shared_ptr<TTexture>(), 0, 0, false);  // the built-in one first
    ASSERT_TRUE(rig.data->SetCursorImage(Arrow(), 1, 1, false));
    const int invalidations = rig.standIns.windowManager->invalidations;
    MoveTo(10, 20);
    EXPECT_GT(rig.standIns.windowManager->invalidations, invalidations);  // a new frame shows it
    ASSERT_TRUE(rig.Frame());
    const std::vector<std::pair<int, int>> expected = {{10, 20}, {11, 20}};
    EXPECT_EQ(RedPixels(), expected);
    // Magenta shows what is under it; the back buffer stays as drawn.
    EXPECT_EQ(rig.LastFrame().Pixel(9, 19), 0xFF202020u);
    EXPECT_EQ(rig.data->GetBackBuffer()->Pixel(10, 20), 0xFF202020u);

    int x = 0;
    int y = 0;
    rig.platformObject->GetDisplay()->GetCursorPos(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);

    // At the frame's edge it is clipped.
    MoveTo(63, 0);
    ASSERT_TRUE(rig.Frame());
    EXPECT_EQ(RedPixels(), (std::vector<std::pair<int, int>>{{63, 0}}));

    // The mouse leaves the window: no cursor in the frames.
    rig.platformObject->GetDisplay()->EraseCursor();
    ASSERT_TRUE(rig.Frame());
    EXPECT_TRUE(RedPixels().empty());
}

// A frame limited to what changed is made again only there and where the
// cursor was and is: the rest of the frame shown before stays (a change
// outside the limit, against the limit's word, is not seen).
TEST_F(MouseCursorTest, ALimitedFrameIsMadeAgainOnlyWhereItOrTheCursorChanged)
{
    ASSERT_TRUE(rig.data->SetCursorImage(Arrow(), 1, 1, false));
    MoveTo(10, 20);
    ASSERT_TRUE(rig.Frame());
    MoveTo(30, 30);
    ASSERT_TRUE(rig.Frame([&] {
        display_test::DrawRect(rig.renderer, 40, 5, 44, 9, 0xFF00FF00u);
        display_test::DrawRect(rig.renderer, 0, 40, 4, 44, 0xFF0000FFu);
        rig.renderer->LimitPresent(TRect(40, 5, 44, 9));
    }));
    EXPECT_EQ(RedPixels(), (std::vector<std::pair<int, int>>{{30, 30}, {31, 30}}));
    EXPECT_EQ(rig.LastFrame().Pixel(10, 20), 0xFF202020u);  // where the cursor was
    EXPECT_EQ(rig.LastFrame().Pixel(41, 6), 0xFF00FF00u);
    EXPECT_EQ(rig.LastFrame().Pixel(1, 41), 0xFF202020u);
    // The next frame, not limited, shows all.
    ASSERT_TRUE(rig.Frame());
    EXPECT_EQ(rig.LastFrame().Pixel(1, 41), 0xFF0000FFu);
}

TEST_F(MouseCursorTest, HidingAndShowingBringsBackTheSamePicture)
{
    auto arrow = Arrow();
    ASSERT_TRUE(rig.data->SetCursorImage(arrow, 1, 1, false));
    MoveTo(30, 30);
    rig.platformObject->ShowCursor(false);
    ASSERT_TRUE(rig.Frame());
    EXPECT_TRUE(RedPixels().empty());
    EXPECT_FALSE(rig.data->GetContext().GetCursorImage());

    rig.platformObject->ShowCursor(true);
    EXPECT_EQ(rig.data->GetContext().GetCursorImage(), arrow);
    EXPECT_EQ(rig.data->GetContext().GetHotSpotX(), 1);
    EXPECT_EQ(rig.data->GetContext().GetHotSpotY(), 1);
    MoveTo(30, 30);
    ASSERT_TRUE(rig.Frame());
    EXPECT_EQ(RedPixels(), (std::vector<std::pair<int, int>>{{30, 30}, {31, 30}}));

    // Showing a cursor that was never hidden keeps it.
    rig.data->ShowCursor(true);
    EXPECT_EQ(rig.data->GetContext().GetCursorImage(), arrow);
}

TEST_F(MouseCursorTest, TheBuiltInCursorIsTheDefault)
{
    // The first display set-up set it, with its hot spot (2, 2).
    const Surface& pointer = rig.data->GetContext().GetPointerImage();
    ASSERT_EQ(pointer.Width(), 32);
    ASSERT_EQ(pointer.Height(), 32);
    EXPECT_EQ(rig.data->GetContext().GetHotSpotX(), 2);
    EXPECT_EQ(rig.data->GetContext().GetHotSpotY(), 2);
    // The arrow's tip is the hot spot: nothing of the arrow lies above or to
    // the left of it, so the pointer points where the clicks land.
    EXPECT_EQ(pointer.Pixel(2, 2) >> 24, 0xFFu);
    for (int i = 0; i < 32; ++i) {
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(pointer.Pixel(i, j), 0u) << i << ", " << j;
            EXPECT_EQ(pointer.Pixel(j, i), 0u) << j << ", " << i;
        }
    }
    EXPECT_EQ(pointer.Pixel(31, 0), 0u);
    EXPECT_EQ(pointer.Pixel(31, 31), 0u);
    // The same picture reaches the system's pointer.
    EXPECT_EQ(rig.system->pointerImage.Width(), 32);
    EXPECT_EQ(rig.system->pointerHotSpotX, 2);

    // Asked again through the platform, with its own hot spot.
    rig.platformObject->SetCursor(std::shared_ptr<TTexture>(), 0, 0, false);
    EXPECT_EQ(rig.data->GetContext().GetPointerImage().Width(), 32);
    EXPECT_EQ(rig.data->GetContext().GetHotSpotX(), 0);
}

TEST_F(MouseCursorTest, APictureWithoutPixelsShowsNothing)
{
    auto bare = Arrow();
    bare->hasSurface = false;
    EXPECT_FALSE(rig.data->SetCursorImage(bare, 0, 0, false));
    EXPECT_TRUE(rig.Logged("Cursor surface missing!"));
    EXPECT_TRUE(rig.data->GetContext().GetPointerImage().IsEmpty());
    EXPECT_TRUE(rig.system->pointerImage.IsEmpty());
    MoveTo(10, 10);
    ASSERT_TRUE(rig.Frame());
    EXPECT_TRUE(RedPixels().empty());
}

TEST_F(MouseCursorTest, ARestoreOfTheDisplayRebuildsThePointer)
{
    auto arrow = Arrow();
    ASSERT_TRUE(rig.data->SetCursorImage(arrow, 0, 0, false));
    // The picture's pixels come back changed (reloaded after the reset).
    arrow->surface.SetPixel(0, 0, 0xFFFF0000u);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(rig.Frame());
    rig.data->SetDeviceLost();
    rig.data->Restore();
    ASSERT_TRUE(rig.data->IsDeviceReady());
    EXPECT_EQ(rig.data->GetContext().GetPointerImage().Pixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(rig.system->pointerImage.Pixel(0, 0), 0xFFFF0000u);
}

TEST_F(MouseCursorTest, NoCursorWithoutADevice)
{
    DisplayRig early;
    EXPECT_FALSE(early.data->SetCursorImage(Arrow(), 0, 0, false));
    EXPECT_FALSE(early.data->GetContext().GetCursorImage());
}

}  // namespace
