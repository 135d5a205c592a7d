// Frames of the fixture keyboards at rest, drawn from their sprite trees with
// their hands and caps: the standard layout, the report layout in report
// mode (faded keys, opaque black caps) and the numeric keypad (right hand
// only).
#include <gtest/gtest.h>

#include <string>

#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/keyboard/keyboard_test_support.h"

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
        const BKeyboardBase& keyboard = rig.Make(
            Style({{"mode", c.mode}}, {{"ReportMode", c.report}, {"forceGhostHands", true}}));
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(keyboard), c.golden, "screens")) << c.golden;
    }
}

}  // namespace
