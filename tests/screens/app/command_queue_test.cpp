// The deferred Lua command on the real script host and window library, with
// the shipped main script: the text wrapped byte for byte; two commands queued
// in one event, from program code and from a function a script calls, while
// the main script sleeps at its top level and inside a dialog's DoModal: both
// run with no further input, newest first, one a turn; a text that does not
// compile; no script host; no main script yet.
#include "screens/app/command_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/log.h"
#include "tests/ui/widget_test_support.h"
#include "ui/lua_binding.h"
#include "ui/window_script.h"

namespace {

using widget_test::Library;
using widget_test::WidgetRig;

TEST(CommandQueueTest, TheTextIsWrappedByteForByte)
{
    UiFixture ui;
    auto host = std::make_shared<RecordingScriptHost>(ui.log);
    ui.manager->SetScript(host);
    ui.log.clear();
    ResetLuaCommandCounterForTests();
    QueueLuaCommand("DebugOut( 'Printing Certificate...' );DoModal( 'scripts/print_alert2.lua' );");
    // A "%" stays as it is, and so does every other byte.
    QueueLuaCommand("record('100%d %s \xE9');");
    EXPECT_EQ(ui.log, (Log{"lua gDoFunction0 = function()\tDebugOut( 'Printing Certificate...' );DoModal( "
                           "'scripts/print_alert2.lua' );end;table.insert( gCommandQueue, gDoFunction0 );",
                           "lua gDoFunction1 = function()\trecord('100%d %s \xE9');end;table.insert( "
                           "gCommandQueue, gDoFunction1 );"}));
    EXPECT_EQ(GetNextLuaCommandNumber(), 2);
    // A host that is not the window script gets no wake-up.
    EXPECT_EQ(ui.manager->GetQueuedMessageCount(), 0);
}

TEST(CommandQueueTest, WithoutAScriptHostALogLine)
{
    script_test::LogLines log;
    {
        UiFixture ui;
        QueueLuaCommand("DoModal( 'scripts/a.lua' );");
    }
    QueueLuaCommand("DoModal( 'scripts/b.lua' );");
    EXPECT_TRUE(log.Has("QueueLuaCommand: no script host for the command DoModal( 'scripts/a.lua' );"));
    EXPECT_TRUE(log.Has("QueueLuaCommand: no script host for the command DoModal( 'scripts/b.lua' );"));
}

// The real script host with the built-in window library, the shipped main
// script and a dialog script.
struct MainScriptRig {
    MainScriptRig()
    {
        const std::vector<uint8_t> mainScript = text_test::ReadFile(std::string(TOLVA_ASSET_DIR) +
                                                                    "/scripts/mainloop.lua");
        EXPECT_FALSE(mainScript.empty()) << "the build stages scripts/mainloop.lua in " << TOLVA_ASSET_DIR;
        rig.AddFile("scripts/mainloop.lua", mainScript);
        rig.files.Add("scripts/dialog.lua", "Window{ name = 'dialogpanel', x = 0, y = 0, w = 100, h = 60 }()\n");
        // Each command notes its text and how many commands still wait.
        EXPECT_EQ(rig.Lua("function record(s) recorded = (recorded or '') .. s .. table.getn(gCommandQueue) .. ';' "
                          "end"),
                  "");
        BindFunction(rig.host->GetState(), "QueueCommand", &QueueLuaCommand);
        ResetLuaCommandCounterForTests();
    }

    void StartMainScript()
    {
        ASSERT_TRUE(rig.host->RunScript("scripts/mainloop.lua"));
        ASSERT_TRUE(Waits());
    }
    // Opens the dialog through the command queue as the program's own
    // convention does, and lets the main script run it.
    void OpenDialog()
    {
        // Offered to the sleeping script, which files it and takes it on its
        // next turn.
        ASSERT_TRUE(rig.host->DoLuaString(
            "table.insert(gCommandQueue, function() DoModal('scripts/dialog.lua') closed = true end)"));
        Pass();
        ASSERT_EQ(Depth(), 2);
        ASSERT_TRUE(Waits());
    }
    // One pass of the event pump: the per-frame tasks (the script's among
    // them), then a tick of the window manager.
    void Pass()
    {
        rig.now += TScript::kFrameInterval;
        rig.ui.host->time += TScript::kFrameInterval;
        rig.ui.host->frameTasks.Update(TTaskList::kModeNormal);
        rig.ui.Tick();
    }
    bool Waits() { return rig.host->IsYielded() && rig.host->GetWaitingState() == TWindowScript::kWaitingForMessage; }
    int Depth() { return static_cast<int>(rig.ui.manager->GetModalStack().size()); }

    WidgetRig rig{160, 120, Library::kBuiltIn};
};

TEST(CommandQueueRunTest, TwoCommandsRunNewestFirstWithNoFurtherInput)
{
    const char first[] = "record('first 100%s ');";
    const char second[] = "record('second \xE9 ');";
    struct Case {
        const char* what;
        bool inDialog;
        bool fromScript;
    } const cases[] = {
        {"asleep at the top level, queued by the program", false, false},
        {"asleep at the top level, queued by a function the script calls", false, true},
        {"inside DoModal, queued by the program", true, false},
        {"inside DoModal, queued by a function the script calls", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MainScriptRig run;
        run.StartMainScript();
        if (c.inDialog)
            run.OpenDialog();
        if (c.fromScript) {
            // Offered to the waiting script, which makes both calls itself.
            const std::string calls = std::string("QueueCommand(\"") + first + "\") QueueCommand(\"" + second + "\")";
            ASSERT_TRUE(run.rig.host->DoLuaString(calls.c_str()));
        } else {
            QueueLuaCommand(first);
            QueueLuaCommand(second);
        }
        EXPECT_EQ(run.rig.Lua("return type(gDoFunction0), type(gDoFunction1), table.getn(gCommandQueue)"),
                  "function, function, 2");
        EXPECT_EQ(run.rig.Global("recorded"), "nil") << "nothing runs before the event is over";
        run.Pass();
        // The newer first, while the older still waited; the dialog is still
        // up.
        EXPECT_EQ(run.rig.Global("recorded"), "second \xE9 1;first 100%s 0;");
        EXPECT_EQ(run.Depth(), c.inDialog ? 2 : 1);
        EXPECT_EQ(run.rig.Global("closed"), "nil");
        EXPECT_TRUE(run.Waits());
        EXPECT_EQ(run.rig.Lua("return table.getn(gCommandQueue), table.getn(gMessageQueue)"), "0, 0");
        EXPECT_EQ(run.rig.log.Text(), "");
    }
}

TEST(CommandQueueRunTest, OneCommandATurn)
{
    MainScriptRig run;
    run.StartMainScript();
    run.OpenDialog();
    QueueLuaCommand("record('a');");
    QueueLuaCommand("record('b');");
    QueueLuaCommand("record('c');");
    EXPECT_EQ(run.rig.ui.manager->GetQueuedMessageCount(), 3) << "a wake-up for each";
    // Each wake-up takes the newest command left.
    run.rig.ui.manager->ProcessMessages();
    EXPECT_EQ(run.rig.Global("recorded"), "c2;b1;a0;");
    EXPECT_EQ(run.Depth(), 2);
}

TEST(CommandQueueRunTest, ATextThatDoesNotCompileStillTakesItsNumber)
{
    MainScriptRig run;
    run.StartMainScript();
    QueueLuaCommand("record('broken'");
    QueueLuaCommand("record('whole');");
    EXPECT_EQ(GetNextLuaCommandNumber(), 2);
    EXPECT_EQ(run.rig.Lua("return type(gDoFunction0), type(gDoFunction1), table.getn(gCommandQueue)"),
              "nil, function, 1");
    EXPECT_TRUE(run.rig.log.Has("DoLuaString Lua Error"));
    run.Pass();
    EXPECT_EQ(run.rig.Global("recorded"), "whole0;");
    EXPECT_TRUE(run.Waits());
}

TEST(CommandQueueRunTest, BeforeTheMainScriptRunsTheCommandWaitsInTheQueue)
{
    MainScriptRig run;
    QueueLuaCommand("record('early');");
    EXPECT_EQ(run.rig.ui.manager->GetQueuedMessageCount(), 0) << "no wake-up for a script that never waited";
    EXPECT_EQ(run.rig.Lua("return table.getn(gCommandQueue), table.getn(gMessageQueue)"), "1, 0");
    // The main script takes it on its first turns.
    run.StartMainScript();
    run.Pass();
    EXPECT_EQ(run.rig.Global("recorded"), "early0;");
}

}  // namespace
