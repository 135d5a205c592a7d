// The print alert with the shipped main script and alert scripts: both open a
// modal window "PrintAlert"; the one holding a BPrintAlertWindow closes it
// 3000 ms after it was set up, with nothing printed and no other event, and
// only once; the alert as drawn (golden frame).
#include "screens/app/print_alert_window.h"

#include <gtest/gtest.h>

#include <string>

#include "screens/app/command_queue.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "ui/modal_window.h"

namespace {

class PrintAlertTest : public ::testing::Test {
protected:
    PrintAlertTest()
    {
        screen.Stage({"scripts/print_alert.lua", "scripts/print_alert2.lua", "images/dialog/panel.png"});
        screen.UseStagedStrings("en");
        EXPECT_TRUE(screen.StartMainScript());
    }
    void Open(const char* script)
    {
        QueueLuaCommand(TSharedString::Format("DoModal( '%s' );", script));
        screen.Settle();
    }
    std::string TopName() { return screen.Top()->GetName().CStr(); }

    screen_test::ScreenRig screen;
};

TEST_F(PrintAlertTest, ScriptsOpenTheModalWindowPrintAlert)
{
    for (const char* script : {"scripts/print_alert.lua", "scripts/print_alert2.lua"}) {
        Open(script);
        EXPECT_EQ(TopName(), "PrintAlert") << script;
        EXPECT_NE(screen.Find("printalertbody"), nullptr) << script;
        EXPECT_EQ(screen.FindAs<BPrintAlertWindow>("printalertcloser") != nullptr,
                  std::string(script) == "scripts/print_alert2.lua");
        QueueLuaCommand("PopModal( 'PrintAlert' );");
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 1);
    }
    EXPECT_FALSE(screen.rig.log.Has("Lua error"));
    EXPECT_FALSE(screen.rig.log.Has("#####"));
}

TEST_F(PrintAlertTest, AlertWindowClosesTheAlertAfterThreeSecondsOnce)
{
    Open("scripts/print_alert2.lua");
    ASSERT_EQ(TopName(), "PrintAlert");
    const uint32_t setUp = screen.rig.now;
    const int nextCommand = GetNextLuaCommandNumber();
    // Only the clock moves: turns of the pump, as the sleeping program's.
    while (screen.rig.now - setUp < BPrintAlertWindow::kAlertTime - TScript::kFrameInterval)
        screen.Pass();
    EXPECT_EQ(TopName(), "PrintAlert");
    EXPECT_EQ(GetNextLuaCommandNumber(), nextCommand);
    for (int pass = 0; pass < 3; ++pass)
        screen.Pass();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(GetNextLuaCommandNumber(), nextCommand + 1);
    EXPECT_TRUE(screen.Waits());
    // The task ended with its tick: nothing more is queued.
    for (int pass = 0; pass < 300; ++pass)
        screen.Pass();
    EXPECT_EQ(GetNextLuaCommandNumber(), nextCommand + 1);
}

TEST_F(PrintAlertTest, AlertAsDrawn)
{
    Open("scripts/print_alert.lua");
    ASSERT_EQ(TopName(), "PrintAlert");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "print_alert", "screens"));
}

}  // namespace
