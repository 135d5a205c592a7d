// The screens' hooks: the creator of each row by its name, every row a name
// the start-up asks for, and the deferred command passed on.
#include "screens/app/screen_hooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "screens/app/app_window.h"
#include "screens/app/command_queue.h"
#include "screens/app/disable_button.h"
#include "screens/app/file_browser.h"
#include "screens/app/scrollable.h"
#include "screens/app/sprite_layer.h"
#include "screens/lesson/custom_text_edit.h"
#include "screens/lesson/gauges.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/ktext.h"
#include "screens/lesson/lesson_window.h"
#include "tests/ui/ui_test_support.h"

namespace {

// Each row pairs a name with the creator GetWindowCreator must return; "KGauge", "Slider", a
// lower-case "rwindow" and the empty name all give null, so a lookup matches only exact,
// case-sensitive names that are registered.
TEST(ScreenHooksTest, CreatorsByTypeName)
{
    const CScreenHooks hooks;
    struct Row {
        const char* name;
        TWindowCreator creator;
    } const rows[] = {
        {"RWindow", &RWindow::Create},
        {"RScrollable", &RScrollable::Create},
        {"RDisableButton", &RDisableButton::Create},
        {"RSpriteLayer", &RSpriteLayer::Create},
        {"KText", &KText::Create},
        {"TextEdit", &TCustomTextEdit::Create},
        {"LessonWindow", &LessonWindow::Create},
        {"KBar", &KBarGauge::Create},
        {"KDial", &Gauges::KDial::Create},
        {"KeyboardWindow", &RKeyboardWindow::Create},
        {"KGauge", nullptr},
        {"BKeyboard", &BKeyboardBase::Create},
        {"KeyboardProp", &KKeyboardProp::Create},
        {"FileBrowserDialog", &FileBrowserDialog::Create},
        {"rwindow", nullptr},
        {"Slider", nullptr},
        {"", nullptr},
    };
    // Streaming the name labels any failing row.
    for (const Row& row : rows)
        EXPECT_EQ(hooks.GetWindowCreator(row.name), row.creator) << row.name;
}

TEST(ScreenHooksTest, EveryRowIsATypeTheStartUpAsksFor)
{
    // Every row's name must appear in this list exactly once, and the set makes duplicates in the
    // start-up list harmless to the check.
    const std::set<std::string> asked(kScreenWindowTypes, kScreenWindowTypes + kScreenWindowTypeCount);
    std::set<std::string> seen;
    for (const TWindowTypeRow& row : GetScreenWindowTypes()) {
        ASSERT_NE(row.name, nullptr);
        EXPECT_EQ(asked.count(row.name), 1u) << row.name << " is not one of kScreenWindowTypes";
        // insert returns false in second when the name was already seen, flagging a row listed
        // twice.
        EXPECT_TRUE(seen.insert(row.name).second) << row.name << " twice";
        EXPECT_NE(row.creator, nullptr) << row.name;
        // The creator makes a window of its own class.
        std::unique_ptr<TWindow> window = row.creator();
        ASSERT_NE(window, nullptr) << row.name;
        // The creator's address, cast to TClassId, serves as the class id, so IsKindOf shows the
        // new window is of that creator's class or derives from it.
        EXPECT_TRUE(window->IsKindOf(reinterpret_cast<TClassId>(row.creator))) << row.name;
    }
}

TEST(ScreenHooksTest, TheDeferredCommandIsPassedOn)
{
    UiFixture ui;
    auto host = std::make_shared<RecordingScriptHost>(ui.log);
    ui.manager->SetScript(host);
    // Clearing the log and resetting the counter leave only the queued command's line, with its
    // function numbered from 0.
    ui.log.clear();
    ResetLuaCommandCounterForTests();
    CScreenHooks hooks;
    hooks.QueueLuaCommand("DebugOut( 'x' );");
    // The command is wrapped in a numbered function and appended to gCommandQueue, all sent to the
    // script host as one line.
    EXPECT_EQ(ui.log, (Log{"lua gDoFunction0 = function()\tDebugOut( 'x' );end;table.insert( gCommandQueue, "
                           "gDoFunction0 );"}));
}

}  // namespace
