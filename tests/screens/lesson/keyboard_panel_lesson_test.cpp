// The keyboard panel in the lesson screen: a chooser with its own panel in
// the bottom layer, the lesson screen over it (the fixture
// "scripts/lessonwindow.lua" with the panel "keyboard" and the real lesson
// window), which calls the panel at the steps of a lesson (the ready prompt,
// start, pause and resume, each key, the end and the results; the skill bar
// when the user's level changes, through the screens' hooks). Closing the
// lesson screen hands the panel's Lua functions back to the chooser's panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "screens/lesson/lesson_window.h"
#include "tests/screens/lesson/keyboard_panel_fixture.h"
#include "tests/screens/lesson/lesson_test_support.h"

namespace {

using Rig = keyboard_panel_test::BasicPanelRig<lesson_test::LessonRig>;

const char kChooser[] = "RWindow{ name = 'chooser', x = 0, y = 0, w = 1024, h = 768, bgcolor = {0.1, 0.1, 0.1, 1},\n"
                        "  KeyboardWindow{ name = 'keyboard_window', x = 20, y = 560, w = 560, h = 160 },\n"
                        "}()\n";

class KeyboardPanelLessonTest : public ::testing::Test {
protected:
    KeyboardPanelLessonTest()
    {
        // The panel's fixture script in the rig's asset folder too, over
        // the lesson harness's plain one.
        r.screen.Write(RKeyboardWindow::kScript, keyboard_panel_test::PanelScript());
        r.screen.Write("scripts/chooser.lua", kChooser);
    }

    // The chooser in the bottom layer, the lesson screen over it: in the
    // syllabus flow its ready prompt, a custom lesson launched.
    void OpenLesson(int where = CAppState::kFromLesson)
    {
        ASSERT_TRUE(r.screen.StartMainScript());
        ASSERT_TRUE(r.rig.host->DoLuaString("SwapToModal('scripts/chooser.lua')"));
        chooser = r.screen.FindAs<RKeyboardWindow>("keyboard_window");
        ASSERT_NE(chooser, nullptr);
        r.screen.SetWhereFrom(where);
        lesson = r.screen.OpenScreen();
        ASSERT_NE(lesson, nullptr);
        if (where == CAppState::kFromDoItYourself)
            lesson->LaunchLesson();
        ASSERT_EQ(r.screen.Depth(), 2);
        panel = lesson->m_pKeyboardPanel;
        ASSERT_NE(panel, nullptr);
    }

    // The layer each button of a panel shows: 0 up, 3 disabled.
    static std::string Buttons(RKeyboardWindow* panel)
    {
        std::string layers;
        for (const char* name : {"btn_start", "btn_pause"}) {
            TWindow* window = panel->FindChild(name, -1);
            layers += window != nullptr && window->IsKindOf(RDisableButton::GetClassId())
                          ? std::to_string(static_cast<RDisableButton*>(window)->GetCurrentLayer())
                          : "-";
        }
        return layers;
    }

    Rig r;
    RKeyboardWindow* chooser = nullptr;
    LessonWindow* lesson = nullptr;
    RKeyboardWindow* panel = nullptr;
};

TEST_F(KeyboardPanelLessonTest, TheButtonsFollowTheLessonsSteps)
{
    OpenLesson();
    EXPECT_EQ(Buttons(panel), "03") << "the ready prompt";
    lesson_test::LessonRig& screen = r.screen;
    const struct {
        const char* step;
        void (*call)(lesson_test::LessonRig&, LessonWindow&);
        const char* buttons;  // start, then pause
    } steps[] = {
        {"Enter: the lesson prepared", [](lesson_test::LessonRig& s, LessonWindow&) { s.Char('\r'); }, "03"},
        {"Enter: start", [](lesson_test::LessonRig& s, LessonWindow&) { s.Char('\r'); }, "30"},
        // Paused, Start goes on and Pause has nothing to pause; over, the same.
        {"pause", [](lesson_test::LessonRig&, LessonWindow& w) { w.PauseLesson(); }, "03"},
        {"resume", [](lesson_test::LessonRig&, LessonWindow& w) { w.ResumeLesson(); }, "30"},
        {"pause, then Start",
         [](lesson_test::LessonRig&, LessonWindow& w) {
             w.PauseLesson();
             w.StartLesson();
         },
         "30"},
        {"end", [](lesson_test::LessonRig&, LessonWindow& w) { w.EndLesson(false); }, "03"},
        {"start again", [](lesson_test::LessonRig& s, LessonWindow&) { s.Char('\r'); }, "30"},
        {"results of a syllabus lesson", [](lesson_test::LessonRig& s, LessonWindow& w) { s.TypeToTheEnd(w); }, "03"},
        {"results of a practice lesson",
         [](lesson_test::LessonRig&, LessonWindow& w) {
             w.m_nWhereFrom = CAppState::kFromPractice;
             w.ShowResultsScreen();
         },
         "33"},
        {"results of a speed test",
         [](lesson_test::LessonRig&, LessonWindow& w) {
             w.m_nWhereFrom = CAppState::kFromSpeed;
             w.ShowResultsScreen();
         },
         "33"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.call(screen, *lesson);
        EXPECT_EQ(Buttons(panel), step.buttons);
        // The chooser's panel under the screen is not touched.
        EXPECT_EQ(Buttons(chooser), "03");
    }
}

TEST_F(KeyboardPanelLessonTest, ThePercentBarAndTheDialAfterEachKey)
{
    CLessonRecord eight = lesson_test::Lesson(3, "Eight");
    eight.SetContent("fdsajkl;");
    r.screen.Doc().GetHistory().SetCurrentLesson(eight, true);
    OpenLesson(CAppState::kFromDoItYourself);
    ASSERT_NE(lesson->m_pRun, nullptr);
    ASSERT_EQ(lesson->m_pRun->GetText().Length(), 8);
    const std::string text = "fdsajkl;";
    for (int typed = 1; typed <= 8; ++typed) {
        SCOPED_TRACE(typed);
        // The last key ends the run, which lives on as the previous run.
        CClsRmBase* run = lesson->m_pRun.get();
        ASSERT_NE(run, nullptr);
        r.screen.Type(text.substr(static_cast<size_t>(typed) - 1, 1));
        const int speed = run->GetAdjustedWpm();
        EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 200 * typed / 8);
        // The end of the run empties the screen's labels, the speed too.
        EXPECT_EQ(r.Text(panel, "txt_wpm"), typed < 8 ? std::to_string(speed) : "");
        EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), std::min(speed / 120.0f, 1.0f));
    }
    EXPECT_GT(r.Dial(panel)->GetValue(), 0.0f);
    // Without a run both go back to 0.
    ASSERT_EQ(lesson->m_pRun, nullptr);
    lesson->UpdateProgress();
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 0);
    EXPECT_EQ(r.Text(panel, "txt_wpm"), "0");
    EXPECT_EQ(r.Dial(panel)->GetValue(), 0.0f);

    // The ten-key pad's scale: keystrokes a minute.
    r.Profile().SetMode(1);
    lesson->StartNewRun();
    lesson->StartLesson();
    ASSERT_NE(lesson->m_pRun, nullptr);
    r.screen.Type("fds");
    const int speed = lesson->m_pRun->GetAdjustedWpm();
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 200 * 3 / 8);
    EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), std::min(speed / 400.0f, 1.0f));

    // A run whose text is empty has an empty bar.
    lesson->m_pRun->SetText(TSharedString());
    lesson->UpdateProgress();
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 0);
}

// A lesson prepared after a finished one shows its own bar and clock
// caption: the next lesson after a timed one typed to its end (as the
// placement is) starts from an empty bar under a caption that counts up.
TEST_F(KeyboardPanelLessonTest, TheNextLessonDropsTheLastOnesBarAndCaption)
{
    r.screen.SetStrings({{"lesson_count_down", "Time left"}, {"lesson_count_up", "Time"}});
    CLessonRecord timed = lesson_test::Lesson(3, "Timed");
    timed.SetContent("fdsajkl;");
    timed.SetMaxTime(60);
    r.screen.Doc().GetHistory().SetCurrentLesson(timed, true);
    // Past the beginner's level, so that a lesson counted up shows its clock.
    r.Profile().SetLevel(r.Profile().GetMode(), 1);
    OpenLesson(CAppState::kFromDoItYourself);
    ASSERT_NE(lesson->m_pRun, nullptr);
    TWindow* screen = lesson->m_pDialog;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(r.Text(screen, "txt_timer_guage"), "Time left");
    r.screen.Type("fdsajkl;");
    ASSERT_EQ(lesson->m_pRun, nullptr) << "typed to its end";
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 200) << "the results show what was typed";

    CLessonRecord untimed = lesson_test::Lesson(3, "Untimed");
    untimed.SetContent("asdf");
    r.screen.Doc().GetHistory().SetCurrentLesson(untimed, true);
    lesson->StartLesson();
    ASSERT_NE(lesson->m_pRun, nullptr);
    EXPECT_TRUE(lesson->m_bAwaitingStart) << "prepared, its panel showing";
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 0);
    EXPECT_EQ(r.Text(screen, "txt_timer_guage"), "Time");
}

TEST_F(KeyboardPanelLessonTest, TheSkillBarFollowsALevelChange)
{
    OpenLesson();
    CUserProfile& profile = r.Profile();
    profile.SetFreshStart(true);
    EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), 60);
    for (const auto& [level, width] : std::vector<std::pair<int, int>>{{1, 120}, {2, 180}, {3, 60}, {0, 60}}) {
        SCOPED_TRACE(level);
        profile.SetLevel(profile.GetMode(), level);
        EXPECT_EQ(r.Width(panel, "lesson_skill_bar"), width);
    }
    // The chooser's panel keeps what it was given when it was made.
    EXPECT_EQ(r.Width(chooser, "lesson_skill_bar"), 60);
}

TEST_F(KeyboardPanelLessonTest, ClosingTheLessonHandsTheFunctionsBackToTheChoosersPanel)
{
    OpenLesson();
    EXPECT_EQ(r.rig.Lua("DisableStart()"), "");
    EXPECT_EQ(Buttons(panel), "33");
    EXPECT_EQ(Buttons(chooser), "03");

    r.rig.ui.manager->DoPopModal(LessonWindow::kDialogName);
    r.screen.Settle();
    ASSERT_EQ(r.screen.Depth(), 1);
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    EXPECT_EQ(r.rig.Lua("DisableStart()"), "");
    EXPECT_EQ(Buttons(chooser), "33");
    EXPECT_EQ(r.rig.Lua("EnableStart()"), "");
    EXPECT_EQ(Buttons(chooser), "03");
}

}  // namespace
