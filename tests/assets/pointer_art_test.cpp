// The program's pointers as the build stages them from their pixel sources:
// the arrow the program sets at start-up (its tip is the hot spot (1, 1) the
// start-up gives it) and the busy hourglass (hot spot in its middle).
#include <gtest/gtest.h>

#include <string>

#include "platform/raster_surface.h"
#include "tests/platform/raster_test_util.h"

namespace {

bool Opaque(const platform::Surface& picture, int x, int y)
{
    return (picture.Pixel(x, y) >> 24) == 0xFF;
}

TEST(PointerArtTest, TheArrowsTipIsItsHotSpotAndTheHourglassIsCentred)
{
    struct Case {
        const char* name;
        int hotX, hotY;  // a pixel of the picture at the hot spot
    } const cases[] = {
        {"cursor/cursor.png", 1, 1},
        {"cursor/hourglass.png", 16, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Surface picture;
        ASSERT_TRUE(raster_test::ReadPng(std::string(TOLVA_ASSET_DIR) + "/" + c.name, picture));
        EXPECT_EQ(picture.Width(), 32);
        EXPECT_EQ(picture.Height(), 32);
        EXPECT_TRUE(Opaque(picture, c.hotX, c.hotY)) << "the hot spot is on the picture";
        EXPECT_FALSE(Opaque(picture, 0, 0)) << "a pointer, not a box";
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += Opaque(picture, x, y);
        EXPECT_GT(opaque, 60);
        EXPECT_LT(opaque, 32 * 32 / 2);
    }
    // Nothing of the arrow lies above or left of its tip.
    platform::Surface arrow;
    ASSERT_TRUE(raster_test::ReadPng(std::string(TOLVA_ASSET_DIR) + "/cursor/cursor.png", arrow));
    for (int i = 0; i < 32; ++i) {
        EXPECT_FALSE(Opaque(arrow, i, 0)) << i;
        EXPECT_FALSE(Opaque(arrow, 0, i)) << i;
    }
}

}  // namespace
