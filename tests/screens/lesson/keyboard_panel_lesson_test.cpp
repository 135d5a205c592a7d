// The keyboard panel in a lesson screen: a chooser with its own panel in the
// bottom layer, a lesson dialog over it holding the panel "keyboard" and a
// stand-in for the lesson window, which finds the panel and calls it at the
// steps of a lesson as the lesson window does (the ready prompt, start,
// pause and resume, each key, the end and the results; the skill bar when
// the user's level changes, through the screens' hooks). Closing the lesson
// dialog hands the panel's Lua functions back to the chooser's panel.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/screens/lesson/keyboard_panel_fixture.h"

namespace {

using keyboard_panel_test::PanelRig;

// What the lesson window reads of a typing run for its panel.
struct RunFigures {
    int position;
    int length;
    int adjustedSpeed;
};

// The lesson window's side of the panel: the panel is "keyboard" under the
// lesson dialog when it is a keyboard panel, and each step makes the calls
// the lesson window makes at that step.
class LessonStandIn {
public:
    explicit LessonStandIn(TWindow* dialog)
    {
        TWindow* found = dialog != nullptr ? dialog->FindChild("keyboard", -1) : nullptr;
        if (found != nullptr && found->IsKindOf(RKeyboardWindow::GetClassId()))
            panel = static_cast<RKeyboardWindow*>(found);
    }

    void ReadyPrompt()
    {
        panel->EnableStart();
        panel->DisablePause();
    }
    void Start()
    {
        panel->DisableStart();
        panel->EnablePause();
    }
    void Resume() { panel->EnablePause(); }
    void End() { panel->EnableStart(); }
    // The results panel, for where the lesson was started from.
    void Results(int whereFrom)
    {
        panel->DisablePause();
        panel->EnableStart();
        if (whereFrom == 1 || whereFrom == 2 || whereFrom == 4 || whereFrom == 11) {
            panel->DisableStart();
            panel->DisablePause();
        }
    }
    // After each key; without a run both read 0.
    void Progress(const RunFigures* run)
    {
        panel->SetPercentBar(run != nullptr ? static_cast<float>(run->position) / static_cast<float>(run->length)
                                            : 0.0f);
        panel->SetSpeed(run != nullptr ? run->adjustedSpeed : 0);
    }
    void UpdateSkillBar(int level) { panel->SetSkillBar(RKeyboardWindow::SkillBarFraction(level)); }

    RKeyboardWindow* panel = nullptr;
};

// The screens' hooks with the lesson window's call-back: the profile tells
// the current lesson window when the level changes.
class LessonHooks : public CScreenHooks {
public:
    void UpdateSkillBar() override
    {
        if (lesson != nullptr && profile != nullptr)
            lesson->UpdateSkillBar(profile->GetLevel(profile->GetMode()));
    }
    LessonStandIn* lesson = nullptr;
    CUserProfile* profile = nullptr;
};

const char kChooser[] = "RWindow{ name = 'chooser', x = 0, y = 0, w = 1024, h = 768, bgcolor = {0.1, 0.1, 0.1, 1},\n"
                        "  KeyboardWindow{ name = 'keyboard_window', x = 20, y = 560, w = 560, h = 160 },\n"
                        "}()\n";
const char kLessonDialog[] = "RWindow{ name = 'lesson', x = 0, y = 0, w = 1024, h = 540, bgcolor = {1, 1, 1, 1} }()\n"
                             "KeyboardWindow{ name = 'keyboard', x = 20, y = 560, w = 560, h = 160 }()\n";

class KeyboardPanelLessonTest : public ::testing::Test {
protected:
    KeyboardPanelLessonTest()
    {
        hooks->profile = &r.Profile();
        r.screen.hooks = hooks;
        SetUiHooks(hooks);
        r.rig.files.Add("scripts/chooser.lua", kChooser);
        r.rig.files.Add("scripts/lessondialog.lua", kLessonDialog);
    }

    // The chooser in the bottom layer, the lesson dialog over it.
    void OpenLesson()
    {
        ASSERT_TRUE(r.screen.StartMainScript());
        ASSERT_TRUE(r.rig.host->DoLuaString("SwapToModal('scripts/chooser.lua')"));
        chooser = r.screen.FindAs<RKeyboardWindow>("keyboard_window");
        ASSERT_NE(chooser, nullptr);
        QueueLuaCommand("DoModal('scripts/lessondialog.lua')");
        r.screen.Settle();
        ASSERT_EQ(r.screen.Depth(), 2);
        lesson = std::make_unique<LessonStandIn>(r.screen.Top());
        ASSERT_NE(lesson->panel, nullptr);
        hooks->lesson = lesson.get();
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

    PanelRig r;
    std::shared_ptr<LessonHooks> hooks = std::make_shared<LessonHooks>();
    RKeyboardWindow* chooser = nullptr;
    std::unique_ptr<LessonStandIn> lesson;
};

TEST_F(KeyboardPanelLessonTest, TheButtonsFollowTheLessonsSteps)
{
    OpenLesson();
    RKeyboardWindow* panel = lesson->panel;
    const struct {
        const char* step;
        void (*call)(LessonStandIn&);
        const char* buttons;  // start, then pause
    } steps[] = {
        {"ready prompt", [](LessonStandIn& l) { l.ReadyPrompt(); }, "03"},
        {"start", [](LessonStandIn& l) { l.Start(); }, "30"},
        {"pause: the run only", [](LessonStandIn&) {}, "30"},
        {"resume", [](LessonStandIn& l) { l.Resume(); }, "30"},
        {"end", [](LessonStandIn& l) { l.End(); }, "00"},
        {"results of a syllabus lesson", [](LessonStandIn& l) { l.Results(0); }, "03"},
        {"start again", [](LessonStandIn& l) { l.Start(); }, "30"},
        {"results of a practice lesson", [](LessonStandIn& l) { l.Results(1); }, "33"},
        {"results of a speed test", [](LessonStandIn& l) { l.Results(11); }, "33"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.call(*lesson);
        EXPECT_EQ(Buttons(panel), step.buttons);
        // The chooser's panel under the dialog is not touched.
        EXPECT_EQ(Buttons(chooser), "03");
    }
}

TEST_F(KeyboardPanelLessonTest, ThePercentBarAndTheDialAfterEachKey)
{
    OpenLesson();
    RKeyboardWindow* panel = lesson->panel;
    lesson->Start();
    const struct {
        RunFigures run;
        int percentWidth;
        const char* speed;
        float dial;
    } keys[] = {
        {{1, 8, 12}, 25, "12", 0.1f},
        {{2, 8, 30}, 50, "30", 0.25f},
        {{3, 8, 45}, 75, "45", 0.375f},
        {{5, 8, 60}, 125, "60", 0.5f},
        {{8, 8, 150}, 200, "150", 1.0f},
        {{0, 0, 0}, 0, "0", 0.0f},
        {{3, 7, 119}, 85, "119", 119.0f / 120.0f},
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(std::to_string(key.run.position) + " of " + std::to_string(key.run.length));
        lesson->Progress(&key.run);
        EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), key.percentWidth);
        EXPECT_EQ(r.Text(panel, "txt_wpm"), key.speed);
        EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), key.dial);
    }
    // Without a run both go back to 0.
    lesson->Progress(nullptr);
    EXPECT_EQ(r.Width(panel, "lesson_percent_bar"), 0);
    EXPECT_EQ(r.Text(panel, "txt_wpm"), "0");
    EXPECT_EQ(r.Dial(panel)->GetValue(), 0.0f);
    // The ten-key pad's scale: keystrokes a minute.
    r.Profile().SetMode(1);
    const RunFigures tenKey{4, 8, 300};
    lesson->Progress(&tenKey);
    EXPECT_FLOAT_EQ(r.Dial(panel)->GetValue(), 0.75f);
}

TEST_F(KeyboardPanelLessonTest, TheSkillBarFollowsALevelChange)
{
    OpenLesson();
    RKeyboardWindow* panel = lesson->panel;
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
    EXPECT_EQ(Buttons(lesson->panel), "33");
    EXPECT_EQ(Buttons(chooser), "03");

    hooks->lesson = nullptr;
    r.rig.ui.manager->DoPopModal(r.screen.Top()->GetName());
    r.screen.Settle();
    ASSERT_EQ(r.screen.Depth(), 1);
    lesson.reset();
    EXPECT_EQ(r.rig.Lua("DisableStart()"), "");
    EXPECT_EQ(Buttons(chooser), "33");
    EXPECT_EQ(r.rig.Lua("EnableStart()"), "");
    EXPECT_EQ(Buttons(chooser), "03");
}

}  // namespace
