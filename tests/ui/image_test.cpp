// The image window: made from script tables ("Bitmap"), its size from the
// picture, the scale, the quarter turn and the style; pictures that are
// missing; when it asks for a redraw; and frames of flipped, turned and
// scaled pictures.
#include <gtest/gtest.h>

#include <string>

#include "render/draw_params.h"
#include "render/texture.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"
#include "ui/image.h"

namespace {

using widget_test::MarkedPixels;

class ImageWindowTest : public ::testing::Test {
protected:
    ImageWindowTest()
    {
        // Four pictures are registered before each test. wide.png is 200x100 and opaque; its size
        // is the basis for every expected rect in the size test.
        rig.AddPicture("pictures/wide.png", 200, 100, std::vector<uint32_t>(200 * 100, 0xFF808080u));
        // Without an alpha channel in the file.
        rig.files.Add("pictures/mark.png", image_test::WriteRgbPng(6, 4, MarkedPixels(6, 4, 0xFFC03030u)));
        // The mask is the same 6x4 size as mark.png, and the masked window in the alpha test pairs
        // the two.
        rig.AddPicture("pictures/mask.png", 6, 4, std::vector<uint32_t>(24, 0xFF800000u));
        // Unlike the other pictures, glass has 0x80 rather than 0xFF in its top byte, so with
        // alpha = true its window must not claim full cover.
        std::vector<uint32_t> glass = MarkedPixels(6, 4, 0x8030C030u);
        // Index 7 is row 1, column 1 in a 6-wide picture (1 * 6 + 1).
        glass[7] = 0x00000000u;  // one pixel clear through
        rig.AddPicture("pictures/glass.png", 6, 4, glass);
    }

    // Builds the script "Bitmap{ name = '<name>', <fields> }()" and looks the window up by that
    // name. The size test passes b0, b1 and so on so that no two windows in one test share a name.
    TImage* Bitmap(const std::string& fields, const char* name = "b")
    {
        return rig.Make<TImage>(rig.ui.root, "Bitmap{ name = '" + std::string(name) + "', " + fields + " }()", name);
    }

    widget_test::WidgetRig rig;
};

// Expected rect: x 5 + 6 = 11 and y 6 + 4 = 10, from mark.png's 6x4 size.
TEST_F(ImageWindowTest, ScriptsCreateImageWindows)
{
    EXPECT_EQ(rig.host->FindWindowType("Bitmap"), &TImage::Create);
    TImage* image = Bitmap("image = 'pictures/mark.png', x = 5, y = 6");
    ASSERT_NE(image, nullptr);
    EXPECT_STREQ(image->GetClassName(), "TImage");
    EXPECT_TRUE(image->IsKindOf(TWindow::GetClassId()));
    EXPECT_EQ(RectText(image->GetRect()), "5,6,11,10");
    // The type's creator marks the window; an opaque picture covers it whole.
    EXPECT_TRUE(image->GetFlags() & kWindowPlainMark);
    EXPECT_TRUE(image->GetFlags() & kWindowFullCover);
    // A TImage built directly with false has full cover but no plain mark, so the mark comes only
    // from the script creation path.
    EXPECT_FALSE(TImage(false).GetFlags() & kWindowPlainMark);
    EXPECT_TRUE(TImage(false).GetFlags() & kWindowFullCover);
}

TEST_F(ImageWindowTest, SizeFromPictureScaleTurnAndStyle)
{
    // Each case lists the expected rect, whether a texture was loaded, the flip bits, the quarter
    // turn and the full-cover flag.
    struct Case {
        // Worked sizes: scale 0.333 gives 200 * 0.333 = 66.6, which rounds to 67, and 100 * 0.333
        // = 33.3, which rounds to 33. Turning the half-size 100x50 swaps it to 50x100. The centred
        // case gives (1024 - 200) / 2 = 412 and (768 - 100) / 2 = 334.
        const char* what;
        const char* fields;
        const char* rect;
        bool texture;
        int flips;
        bool rotated;
        bool covers;
    } const cases[] = {
        {"the picture's size", "image = 'pictures/wide.png'", "0,0,200,100", true, 0, false, true},
        {"half the size", "image = 'pictures/wide.png', scale = 0.5", "0,0,100,50", true, 0, false, true},
        {"half and turned", "image = 'pictures/wide.png', scale = 0.5, rotate = true", "0,0,50,100", true, 0, true,
         true},
        {"sizes round to the nearest pixel", "image = 'pictures/wide.png', scale = 0.333", "0,0,67,33", true, 0, false,
         true},
        {"a style size wins", "image = 'pictures/wide.png', w = 40, h = 30", "0,0,40,30", true, 0, false, true},
        {"a style width alone", "image = 'pictures/wide.png', w = 40", "0,0,40,100", true, 0, false, true},
        {"centred with the picture's size", "image = 'pictures/wide.png', x = 80000, y = 80000", "412,334,612,434",
         true, 0, false, true},
        {"both flips keep the size", "image = 'pictures/wide.png', hflip = true, vflip = true", "0,0,200,100", true,
         TDrawParams::kFlipHorizontal | TDrawParams::kFlipVertical, false, true},
        {"a mask without a picture shows nothing", "mask = 'pictures/mask.png', w = 10, h = 10", "0,0,10,10", false, 0,
         false, true},
        {"a missing picture shows nothing", "image = 'pictures/none.png', w = 12, h = 8", "0,0,12,8", false, 0, false,
         true},
        {"alpha does not cover", "image = 'pictures/glass.png', alpha = true", "0,0,6,4", true, 0, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The counter gives each case window its own name.
        const std::string name = "b" + std::to_string(n++);
        TImage* image = Bitmap(c.fields, name.c_str());
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(RectText(image->GetRect()), c.rect);
        EXPECT_EQ(image->GetTexture() != nullptr, c.texture);
        EXPECT_EQ(image->GetFlipFlags(), c.flips);
        EXPECT_EQ(image->IsRotated(), c.rotated);
        EXPECT_EQ((image->GetFlags() & kWindowFullCover) != 0, c.covers);
    }
}

// The pointer comparisons show that alpha = true yields a texture object distinct from the opaque
// one. A mask yields the very object TTexture::GetWithMask returns for the same two files.
TEST_F(ImageWindowTest, AlphaAndMaskAskForPicturesWithTransparency)
{
    TImage* opaque = Bitmap("image = 'pictures/mark.png'", "opaque");
    TImage* alpha = Bitmap("image = 'pictures/mark.png', alpha = true", "alpha");
    TImage* masked = Bitmap("image = 'pictures/mark.png', mask = 'pictures/mask.png'", "masked");
    ASSERT_TRUE(opaque && alpha && masked);
    EXPECT_FALSE(opaque->GetTexture()->HasAlpha());
    EXPECT_TRUE(alpha->GetTexture()->HasAlpha());
    EXPECT_NE(alpha->GetTexture(), opaque->GetTexture());
    EXPECT_TRUE(masked->GetTexture()->HasAlpha());
    EXPECT_EQ(masked->GetTexture(), TTexture::GetWithMask("pictures/mark.png", "pictures/mask.png", false));
}

// rig.Settle is called before each step, so IsInvalidated reports only what that step caused.
TEST_F(ImageWindowTest, ChangesAskForARedrawOnlyWhenSomethingChanged)
{
    TImage* image = Bitmap("image = 'pictures/wide.png'");
    ASSERT_NE(image, nullptr);
    rig.Settle();
    // The window is already unturned, so this call must not invalidate.
    image->SetRotated(false);
    EXPECT_FALSE(rig.ui.manager->IsInvalidated());
    // Turning the 200x100 picture swaps the window to 100x200.
    image->SetRotated(true);
    EXPECT_TRUE(rig.ui.manager->IsInvalidated());
    EXPECT_EQ(RectText(image->GetRect()), "0,0,100,200");

    rig.Settle();
    image->SetFlipFlags(TDrawParams::kFlipVertical);
    EXPECT_TRUE(rig.ui.manager->IsInvalidated());

    // Without a picture the size is left alone.
    rig.Settle();
    // Dropping the picture still invalidates. The later SetRotated(false) keeps 100x200, because
    // with no picture there is no size to derive.
    image->SetImage(nullptr, 2.0f);
    EXPECT_TRUE(rig.ui.manager->IsInvalidated());
    image->SetRotated(false);
    EXPECT_EQ(RectText(image->GetRect()), "0,0,100,200");
    // mark.png at scale 2 gives 12x8, unturned, because the turn was cleared while there was no
    // picture.
    image->SetImage(TTexture::Get("pictures/mark.png"), 2.0f);
    EXPECT_EQ(RectText(image->GetRect()), "0,0,12,8");
}

// Nine windows on a grid are drawn in one frame and compared with the golden image "image_windows"
// in "widgets".
TEST_F(ImageWindowTest, FramesOfFlippedTurnedAndScaledPictures)
{
    const char* const tables[] = {
        "name = 'plain', x = 4, y = 4, image = 'pictures/mark.png', scale = 4",
        "name = 'h', x = 34, y = 4, image = 'pictures/mark.png', scale = 4, hflip = true",
        "name = 'v', x = 64, y = 4, image = 'pictures/mark.png', scale = 4, vflip = true",
        "name = 'hv', x = 94, y = 4, image = 'pictures/mark.png', scale = 4, hflip = true, vflip = true",
        "name = 'turned', x = 4, y = 28, image = 'pictures/mark.png', scale = 4, rotate = true",
        "name = 'turnedh', x = 26, y = 28, image = 'pictures/mark.png', scale = 4, rotate = true, hflip = true",
        "name = 'small', x = 48, y = 28, image = 'pictures/mark.png', scale = 2",
        "name = 'glass', x = 64, y = 28, image = 'pictures/glass.png', scale = 4, alpha = true",
        // The window is larger than the picture, which keeps its own size.
        "name = 'framed', x = 94, y = 28, image = 'pictures/mark.png', scale = 3, w = 40, h = 30",
    };
    // An empty result means each script ran without error output.
    for (const char* fields : tables)
        ASSERT_EQ(rig.Lua(std::string("Bitmap{ ") + fields + " }()"), "");
    const platform::Surface& frame = rig.DrawFrame(TColorF(0.25f, 0.25f, 0.3f, 1.0f));
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "image_windows", "widgets"));
}

}  // namespace
