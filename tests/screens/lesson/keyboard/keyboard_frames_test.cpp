// Frames of the fixture keyboards as the window draws them, with their hands
// and caps: at rest (the standard layout, the report layout in report mode
// with faded keys and opaque black caps, the numeric keypad with its right
// hand only), then pressed, glowing, scaled and in the undersea colours.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"
#include "tests/tutor/tutor_document_fake.h"

namespace {

using keyboard_test::KeyboardRig;
using keyboard_test::Style;

TEST(KeyboardFramesTest, KeyboardsAtRest)
{
    struct Case {
        const char* golden;
        const char* mode;
        bool report;
        int width;
        int height;
    };
    const Case cases[] = {
        {"keyboard_standard_rest", "", false, 220, 120},
        {"keyboard_report_rest", "reportkey", true, 220, 120},
        {"keyboard_numeric_rest", "numeric", false, 120, 140},
    };
    for (const Case& c : cases) {
        KeyboardRig rig(c.width, c.height);
        BKeyboardBase& keyboard = rig.Make(
            Style({{"mode", c.mode}}, {{"ReportMode", c.report}, {"forceGhostHands", true}}));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), c.golden, "screens")) << c.golden;
    }
}

TEST(KeyboardFramesTest, KeyboardsAtWork)
{
    const TColorF weak(0.5f, 0.0f, 0.0f, 0.5f);
    const TColorF strong(0.0f, 0.5f, 0.0f, 0.5f);
    {
        // "A": its key and the right shift key down, the resting right hand
        // moved onto the shift key.
        KeyboardRig rig;
        BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}));
        ASSERT_TRUE(keyboard.PressChar('A'));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), "keyboard_pressed_shift_a", "screens"));
    }
    {
        // Report mode: glows over "z" and the space bar under the hands,
        // which are drawn after them alpha-blended, not added.
        KeyboardRig rig;
        BKeyboardBase& keyboard = rig.Make(
            Style({{"mode", "reportkey"}}, {{"ReportMode", true}, {"forceGhostHands", true}}));
        ASSERT_TRUE(keyboard.HighlightChar('z', weak));
        ASSERT_TRUE(keyboard.HighlightChar(' ', strong));
        ASSERT_TRUE(keyboard.SetKeyCap('q', true, TColorF(1.0f, 1.0f, 1.0f, 1.0f)));
        // On grey, where added light shows.
        EXPECT_TRUE(
            raster_test::MatchesGolden(rig.DrawFrame(keyboard, 0xFF606060u), "keyboard_report_glows", "screens"));
    }
    {
        // Twice the size, with the "Q" cap turned by 30 degrees and "J"
        // pressed: the caps' boxes keep their offsets, their fonts double.
        KeyboardRig rig(440, 240);
        std::string layout = file_test::ReadBytes(keyboard_test::kFixtureFolder + "/standard/standard.xml");
        const size_t q = layout.find("<t>Q</t>");
        ASSERT_NE(q, std::string::npos);
        layout.insert(q, "<rotate>30</rotate>");
        rig.AddFile("keyboards/standard/standard.xml", layout);
        BKeyboardBase& keyboard = rig.Make(Style({}, {{"forceGhostHands", true}}, {{"scale", 2.0}}));
        ASSERT_TRUE(keyboard.PressChar('J'));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), "keyboard_scaled_rotated_cap", "screens"));
    }
    {
        // Undersea: faded black up caps, black down caps ("J" pressed).
        KeyboardRig rig;
        BKeyboardBase& keyboard = rig.Make(Style({{"mode", "undersea"}}, {{"forceGhostHands", true}}));
        ASSERT_TRUE(keyboard.PressChar('J'));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), "keyboard_undersea_pressed", "screens"));
    }
    {
        // The ten-key pad: "*" pressed, the right hand on it, no left hand.
        KeyboardRig rig(120, 140);
        tutor_test::FakeDocument document;
        document.profile.SetMode(1);
        document.settings.SetMode(1);
        BKeyboardBase& keyboard = rig.Make(Style({{"mode", "current"}}, {{"forceGhostHands", true}}));
        ASSERT_EQ(keyboard.GetMode(), BKeyboardBase::kModeNumeric);
        ASSERT_TRUE(keyboard.PressChar('*'));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), "keyboard_numeric_star", "screens"));
    }
}

}  // namespace
