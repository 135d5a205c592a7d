// The colour window: made from script tables ("RWindow"); "disable" and
// "bgcolor" absent, no background, or a colour; the coloured rectangle keeps
// the size the window had when the colour was set; a frame of a picture
// alone, a picture under a translucent colour and a colour alone.
#include "screens/app/app_window.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/raster_test_util.h"
#include "tests/ui/widget_test_support.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::WidgetRig;

// Fixture: a widget rig with a 40 x 30 picture "panel.png" and the "RWindow" type registered with
// the manager, because every script that Make builds names "RWindow" and "panel.png" by those
// strings.
struct ColourWindows {
    ColourWindows()
    {
        rig.AddPicture("panel.png", 40, 30, MarkedPixels(40, 30, 0xFF40A040u));
        rig.ui.manager->RegisterWindowType("RWindow", &RWindow::Create);
    }
    // Builds the script "RWindow{ name = '<name>', <fields> }()" under the root and returns the
    // window found by that name. Fields are pasted in as they are, so they must be table entries
    // separated by commas. For example, Make("w = 20") runs "RWindow{ name = 'w', w = 20 }()".
    RWindow* Make(const std::string& fields, const char* name = "w")
    {
        return rig.Make<RWindow>(rig.ui.root, "RWindow{ name = '" + std::string(name) + "', " + fields + " }()", name);
    }

    WidgetRig rig;
};

TEST(ColourWindowTest, ScriptsCreateIt)
{
    ColourWindows c;
    RWindow* window = c.Make("image = 'panel.png'");
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(window->GetClassName(), "RWindow");
    for (TClassId id : {RWindow::GetClassId(), TImage::GetClassId(), TWindow::GetClassId()})
        EXPECT_TRUE(window->IsKindOf(id));
    // No w or h is given, so the rectangle takes the picture's 40 x 30 at the origin.
    EXPECT_EQ(RectText(window->GetRect()), "0,0,40,30");
    EXPECT_TRUE(window->OnTimer()) << "a started animation task keeps running";
}

TEST(ColourWindowTest, DisableAndBackgroundFromTheStyle)
{
    struct Case {
        const char* what;
        const char* fields;
        bool visible;
        bool background;
        TColorF colour;
    } const cases[] = {
        {"neither", "", true, false, {-1.0f, -1.0f, -1.0f, -1.0f}},
        {"hidden", "disable = true", false, false, {-1.0f, -1.0f, -1.0f, -1.0f}},
        {"not hidden", "disable = false", true, false, {-1.0f, -1.0f, -1.0f, -1.0f}},
        {"the colour of no background", "bgcolor = {-1, -1, -1, -1}", true, false, {-1.0f, -1.0f, -1.0f, -1.0f}},
        {"a colour", "bgcolor = {1, 0.5, 0, 0.25}", true, true, {1.0f, 0.5f, 0.0f, 0.25f}},
        {"transparent black is a colour", "bgcolor = {0, 0, 0, 0}", true, true, {0.0f, 0.0f, 0.0f, 0.0f}},
        {"one component differs", "bgcolor = {-1, -1, -1, 1}", true, true, {-1.0f, -1.0f, -1.0f, 1.0f}},
        {"missing components read 0", "bgcolor = {1}", true, true, {1.0f, 0.0f, 0.0f, 0.0f}},
        {"not a table", "bgcolor = 'red'", true, false, {-1.0f, -1.0f, -1.0f, -1.0f}},
        {"hidden, with a colour", "disable = true, bgcolor = {0, 0, 1, 1}", false, true, {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColourWindows windows;
        // The comma is added only when the case has fields, so "neither" runs with "w = 20, h =
        // 10" and no trailing comma.
        RWindow* window = windows.Make(std::string("w = 20, h = 10") + (*c.fields ? ", " : "") + c.fields);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ((window->GetFlags() & kWindowVisible) != 0, c.visible);
        EXPECT_EQ(window->HasBackground(), c.background);
        // The components are compared exactly, not within a tolerance: every expected value in the
        // table (-1, 0, 0.25, 0.5, 1) is exactly representable as a float.
        const TColorF& colour = window->GetBackgroundColor();
        EXPECT_EQ(colour.r, c.colour.r);
        EXPECT_EQ(colour.g, c.colour.g);
        EXPECT_EQ(colour.b, c.colour.b);
        EXPECT_EQ(colour.a, c.colour.a);
    }
}

TEST(ColourWindowTest, TheColouredRectangleKeepsItsSize)
{
    ColourWindows c;
    RWindow* window = c.Make("x = 10, y = 10, w = 20, h = 10");
    ASSERT_NE(window, nullptr);
    // The colour is set while the window is 20 x 10. The SetSize to 40 x 30 after it must not grow
    // the coloured rectangle, and the pixel checks below measure this.
    window->SetBackgroundColor(TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    window->SetSize(40, 30);
    const platform::Surface& frame = c.rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    // The rectangle at (10, 10) of 20 x 10 covers x 10..29 and y 10..19. The probes (30, 19), (29,
    // 20) and (9, 10) are the first pixels just outside its right, bottom and left edges. Masking
    // with 0xFFFFFF drops alpha.
    EXPECT_EQ(frame.Pixel(10, 10) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.Pixel(29, 19) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(frame.Pixel(30, 19) & 0xFFFFFF, 0u) << "outside the size the colour was set at";
    EXPECT_EQ(frame.Pixel(29, 20) & 0xFFFFFF, 0u);
    EXPECT_EQ(frame.Pixel(9, 10) & 0xFFFFFF, 0u);
}

TEST(ColourWindowTest, FrameOfAPictureAPictureUnderAColourAndAColour)
{
    ColourWindows c;
    ASSERT_NE(c.Make("x = 10, y = 10, image = 'panel.png'", "plain"), nullptr);
    ASSERT_NE(c.Make("x = 60, y = 10, image = 'panel.png', bgcolor = {0.2, 0.3, 1, 0.5}", "tinted"), nullptr);
    // This window has no picture to size it, so its width and height are given.
    ASSERT_NE(c.Make("x = 110, y = 10, w = 40, h = 30, bgcolor = {1, 0.6, 0, 1}", "filled"), nullptr);
    const platform::Surface& frame = c.rig.DrawFrame(TColorF(0.9f, 0.9f, 0.9f, 1.0f));
    // Compares the whole frame of the three windows with the stored golden image "colour_windows"
    // of the "screens" set.
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "colour_windows", "screens"));
}

}  // namespace
