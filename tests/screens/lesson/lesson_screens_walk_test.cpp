// A walk through the shipped lesson screens, headless: the program's own
// scripts (the lesson screen and its keyboard panel), strings, fonts,
// pictures and keyboards copied from the build's staged assets, on the
// lesson window's harness (a learner on a small syllabus of the standard
// keyboard and of the ten-key pad). In each language and mode the screen is
// opened as the classroom opens it and fails on a Lua error, a missing
// string, "#####" on screen, a required control missing or of the wrong
// kind, or a text that does not fit its window; then a lesson is typed with
// a mistake and a Backspace, paused, started over and finished. The ready
// prompt, the lesson half typed and the results are golden frames. Every
// game a lesson opens is the shipped one: its screen, holding its host.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "games/chameleon/chameleon_host.h"
#include "games/framework/game_window.h"
#include "render/sound/sound_manager.h"
#include "screens/app/disable_button.h"
#include "screens/app/screen_hooks.h"
#include "screens/app/sprite_layer.h"
#include "screens/lesson/gauges.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_text_layout.h"
#include "screens/lesson/practice_window.h"
#include "tests/games/game_launch_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/screens/lesson/lesson_walk_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/lesson_definition.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/animation_script_host.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"

namespace {

using lesson_test::LessonRig;
using tutor_test::Str;

// The kinds a control may have to be.
enum class Kind { Window, Text, Image, Button, DisableButton, SpriteLayer, Dial, Keyboard, Panel, Lesson };

bool IsKind(TWindow* window, Kind kind)
{
    switch (kind) {
    case Kind::Window:
        return true;
    case Kind::Text:
        return window->IsKindOf(TText::GetClassId());
    case Kind::Image:
        return window->IsKindOf(TImage::GetClassId());
    case Kind::Button:
        return window->IsKindOf(TButton::GetClassId());
    case Kind::DisableButton:
        return window->IsKindOf(RDisableButton::GetClassId());
    case Kind::SpriteLayer:
        return window->IsKindOf(RSpriteLayer::GetClassId());
    case Kind::Dial:
        return window->IsKindOf(Gauges::KDial::GetClassId());
    case Kind::Keyboard:
        return window->IsKindOf(BKeyboardBase::GetClassId());
    case Kind::Panel:
        return window->IsKindOf(RKeyboardWindow::GetClassId());
    case Kind::Lesson:
        return window->IsKindOf(LessonWindow::GetClassId());
    }
    return false;
}

struct Control {
    std::string name;
    Kind kind;
};

// The lesson screen's controls, the window's and its keyboard panel's.
std::vector<Control> LessonControls()
{
    std::vector<Control> controls = {
        {"lessonwindow", Kind::Lesson},
        {"KeysWindow", Kind::Keyboard},
        {"keyboard", Kind::Panel},
        {"PreWindow", Kind::Window},
        {"PostWindow", Kind::Window},
        {"firstTime", Kind::Window},
        {"btn_back", Kind::Button},
        {"btn_Print", Kind::Button},
        {"btn_SkipFirstLesson", Kind::Button},
        {"btn_classroom", Kind::Button},
        {"btn_startover", Kind::Button},
        {"btn_endlesson", Kind::Button},
        {"txt_window_title", Kind::Text},
        {"txt_note1", Kind::Text},
        {"txt_note2", Kind::Text},
        {"txt_message", Kind::Text},
        {"txt_ResAccuracy", Kind::Text},
        {"txt_ResSpeed", Kind::Text},
        {"txt_ResErrors", Kind::Text},
        {"txt_adjustedSpeed", Kind::Text},
        {"img_goodJob", Kind::Image},
        {"btn_start", Kind::DisableButton},
        {"btn_pause", Kind::DisableButton},
        {"btn_start_spritelayer", Kind::SpriteLayer},
        {"dial_wpm", Kind::Dial},
        {"lesson_skill_bar", Kind::Image},
        {"lesson_percent_bar", Kind::Image},
    };
    for (const char* label : LessonWindow::kLabelNames)
        controls.push_back({label, Kind::Text});
    for (int row = 0; row < 12; ++row)
        controls.push_back({"txt_line" + std::to_string(row), Kind::Text});
    for (const char* mark : {"min", "low", "lowmid", "mid", "midhigh", "high", "max"})
        controls.push_back({std::string("txt_wpmguage_") + mark, Kind::Text});
    return controls;
}

// The practice chooser's controls.
std::vector<Control> PracticeControls()
{
    std::vector<Control> controls = {
        {"practice_window", Kind::Window},  {"txt_area_label", Kind::Text},  {"txt_detail", Kind::Text},
        {"keyboard_window", Kind::Panel},   {"btn_import", Kind::Button},    {"btn_scrollUp", Kind::Button},
        {"btn_scrollDown", Kind::Button},   {"ScrollLock", Kind::Window},    {"sliderContent", Kind::Window},
        {"btn_start", Kind::DisableButton}, {"btn_classroom", Kind::Button}, {"highlighted_button", Kind::Button},
        {"btn_fingerguide", Kind::Button},
    };
    for (int row = 0; row < 7; ++row)
        controls.push_back({"btn_file" + std::to_string(row), Kind::Button});
    return controls;
}

// What every chooser holds, and its own windows.
std::vector<Control> ChooserControls(const std::string& window, int rows, std::vector<Control> own)
{
    own.push_back({window, Kind::Window});
    for (const char* name : {"txt_area_label", "txt_detail"})
        own.push_back({name, Kind::Text});
    for (const char* name : {"btn_scrollUp", "btn_scrollDown", "btn_classroom", "highlighted_button"})
        own.push_back({name, Kind::Button});
    own.push_back({"keyboard_window", Kind::Panel});
    own.push_back({"btn_start", Kind::DisableButton});
    for (int row = 0; row < rows; ++row)
        own.push_back({"btn_file" + std::to_string(row), Kind::Button});
    return own;
}

// Every window under `root`, front to back at each level.
void Visit(TWindow* root, const std::function<void(TWindow*)>& visit)
{
    visit(root);
    for (TWindow* child : root->GetChildren())
        Visit(child, visit);
}

struct Walk {
    const char* language;
    int mode;  // 0 the standard keyboard, 1 the ten-key pad
    const char* golden;
};
void PrintTo(const Walk& walk, std::ostream* out)
{
    *out << walk.golden;
}

class LessonScreensWalkTest : public ::testing::TestWithParam<Walk> {
protected:
    LessonScreensWalkTest()
    {
        InstallAnimationScripts();
        lesson_walk::StageLessonScreens(screen);
        // The learner, then the typing mode and the language of the walk.
        Login(3);
        screen.rig.log.Clear();
    }
    ~LessonScreensWalkTest() override { SetAnimationScriptFactory(nullptr); }

    // The learner at an item of a syllabus position in both modes; the
    // login loads the English strings, the walk's language comes back.
    void Login(int item, int position = 1)
    {
        lesson_walk::Login(screen, GetParam().language, GetParam().mode, item, position);
        screen.UseStagedStrings(GetParam().language);
    }
    void StageFolder(const std::string& folder) { lesson_walk::StageFolder(screen, folder); }

    // What the screen may not show or log, and the texts that do not fit.
    void ExpectSound(const char* when)
    {
        SCOPED_TRACE(when);
        const std::string log = screen.rig.log.Text();
        for (const char* bad : {"Lua error", "_ALERT", "Missing string for label", "the screen lacks"})
            EXPECT_EQ(log.find(bad), std::string::npos) << bad << " in\n" << log;
        Visit(screen.Top(), [&](TWindow* window) {
            if (!window->IsKindOf(TText::GetClassId()) || !window->IsVisibleOnScreen())
                return;
            TText* text = static_cast<TText*>(window);
            const std::string shown = Str(text->GetText());
            EXPECT_EQ(shown.find("#####"), std::string::npos) << Str(window->GetName());
            if (shown.empty())
                return;
            // Glyphs may reach a pixel or two past their advance.
            const TRect bounds = text->GetTextBounds();
            constexpr int kSlack = 2;
            EXPECT_TRUE(bounds.left >= -kSlack && bounds.top >= -kSlack &&
                        bounds.right <= window->GetWidth() + kSlack && bounds.bottom <= window->GetHeight() + kSlack)
                << Str(window->GetName()) << " \"" << shown << "\" needs " << bounds.left << "," << bounds.top << " to "
                << bounds.right << "," << bounds.bottom << " in " << window->GetWidth() << " x " << window->GetHeight();
        });
    }

    std::string Shown(const char* name)
    {
        TText* text = screen.FindAs<TText>(name);
        return text != nullptr ? Str(text->GetText()) : "(no text)";
    }
    bool Shows(const char* name)
    {
        TWindow* window = screen.Find(name);
        return window != nullptr && window->IsVisibleOnScreen();
    }
    void ExpectControls(const std::vector<Control>& controls)
    {
        for (const Control& control : controls) {
            TWindow* found = screen.Find(control.name.c_str());
            ASSERT_NE(found, nullptr) << control.name;
            EXPECT_TRUE(IsKind(found, control.kind)) << control.name << " is a " << found->GetClassName();
        }
    }
    bool StartEnabled()
    {
        auto* start = screen.FindAs<RDisableButton>("btn_start");
        return start != nullptr && !start->IsDisabled();
    }
    std::string Golden(const char* state) { return std::string("lesson_walk_") + GetParam().golden + "_" + state; }

    LessonRig screen;
};

TEST_P(LessonScreensWalkTest, TheLessonScreenFromTheReadyPromptToTheResults)
{
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    screen.Settle();

    // The layer, the window as its direct child, and every control by name
    // and kind; the speed once, in the panel.
    ASSERT_EQ(Str(screen.Top()->GetName()), LessonWindow::kDialogName);
    EXPECT_EQ(window->GetParent(), screen.Top());
    ExpectControls(LessonControls());
    int speeds = 0;
    Visit(screen.Top(), [&](TWindow* w) { speeds += Str(w->GetName()) == "txt_wpm" ? 1 : 0; });
    EXPECT_EQ(speeds, 1);
    TWindow* panel = screen.Find("keyboard");
    EXPECT_EQ(panel->FindChild("btn_start", -1), screen.Find("btn_start")) << "the start button is the panel's";
    EXPECT_TRUE(window->FindChild("keyboard", -1) == panel) << "the start button's message climbs to the window";

    EXPECT_TRUE(Shows("PreWindow"));
    EXPECT_FALSE(Shows("PostWindow"));
    ExpectSound("ready prompt");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("ready"), "screens"));

    // Enter prepares the lesson, Enter starts it; a mistake, put right.
    screen.Char('\r');
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    ASSERT_TRUE(window->m_pRun->IsRunning());
    EXPECT_FALSE(Shows("PreWindow"));
    const std::string text = Str(window->m_pRun->GetExpectedCharText());
    screen.Type(text.substr(0, 2));
    screen.Char('x');
    screen.Pass(100);
    screen.Char(8);
    screen.Type(Str(window->m_pRun->GetExpectedCharText()));
    screen.Pass(100);
    ExpectSound("mid-lesson");
    EXPECT_NE(Shown("txt_wpm"), "");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("typing"), "screens"));

    // Paused by the panel's button; started over by the screen's, at the
    // first character again.
    screen.Pass(100);
    ASSERT_TRUE(screen.ClickWindow("btn_pause"));
    screen.Settle();
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsPaused());
    ExpectSound("paused");
    ASSERT_TRUE(screen.ClickWindow("btn_startover"));
    screen.Settle();
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
    EXPECT_EQ(Str(window->m_pRun->GetExpectedCharText()), text.substr(0, 1));

    // To the end: the results.
    screen.TypeToTheEnd(*window);
    screen.Settle();
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_TRUE(Shows("PostWindow"));
    EXPECT_NE(Shown("txt_ResAccuracy"), "");
    ExpectSound("results");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("results"), "screens"));
}

TEST_P(LessonScreensWalkTest, TheReadyPromptSpeaksInTheLearnersLanguage)
{
    // The clips the build spoke from the voice script, in the walk's
    // language: the welcome before the very first lesson, the shorter prompt
    // after it; each is heard once a run.
    const std::string language = GetParam().language;
    const std::string first = "vo/" + language + "/007_lesson.ogg";
    const std::string next = "vo/" + language + "/008_lesson.ogg";
    screen.Stage({first.c_str(), next.c_str()});
    using Clips = std::vector<std::string>;
    struct Case {
        int position;
        Clips heard;
    };
    for (const Case& c : {Case{0, {first}}, Case{1, {next}}, Case{1, {}}, Case{0, {}}}) {
        SCOPED_TRACE("position " + std::to_string(c.position));
        TSoundManager::Get()->StopStreams(1002);
        Login(0, c.position);
        screen.SetWhereFrom(CAppState::kFromLesson);
        ASSERT_NE(screen.OpenScreen(), nullptr);
        screen.Settle();
        EXPECT_EQ(screen_test::VoiceClips(), c.heard);
        EXPECT_EQ(Shows("firstTime"), c.position == 0);
        EXPECT_FALSE(screen.rig.log.Has("OGG file not found: vo/")) << screen.rig.log.Text();
        ExpectSound("ready prompt");
        ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
        screen.Settle();
    }
}

TEST_P(LessonScreensWalkTest, PracticeFromTheChooserAndBack)
{
    // The chooser as the classroom opens it: its controls, a category
    // opened, a text selected, its lesson started from the panel's button.
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    ASSERT_EQ(Str(screen.Top()->GetName()), "PracticeDialog");
    ExpectControls(PracticeControls());
    ExpectSound("practice chooser");
    ASSERT_TRUE(screen.ClickWindow("btn_file0"));
    screen.Pass();
    ASSERT_TRUE(screen.ClickWindow("btn_file0"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("btn_file1"));
    screen.Pass();
    ASSERT_TRUE(screen.ClickWindow("btn_file1"));
    screen.Settle();
    ExpectSound("practice chooser inside a category");
    ASSERT_TRUE(screen.ClickWindow("btn_file1"));
    screen.Settle();
    EXPECT_TRUE(StartEnabled()) << "a text selected";
    EXPECT_NE(Shown("txt_detail"), "");
    // The panel's speed has its unit under it, that of the player's keyboard.
    EXPECT_EQ(Shown("txt_speed_unit"), screen.rig.Lua(std::string("return TolvaGetString('") +
                                                      (GetParam().mode == 1 ? "lesson_kpm" : "lesson_wpm") + "')"));
    EXPECT_NE(Shown("txt_speed_unit"), "");
    ExpectSound("practice chooser with a selection");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("practice"), "screens"));

    ASSERT_TRUE(screen.ClickWindow("btn_start"));
    screen.Settle();
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr) << screen.rig.log.Text();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
    ExpectSound("practice lesson");

    // Closed by its button: the chooser again, its start enabled.
    ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
    screen.Settle();
    EXPECT_EQ(screen.Layers().back(), "PracticeDialog");
    EXPECT_TRUE(StartEnabled());
}

TEST_P(LessonScreensWalkTest, TheFingerGuideFromThePracticeChooser)
{
    // Opened from the chooser's button; typed keys climb from the focused
    // window to the guide, which tells them in the bubble; the Classroom
    // button is the way out, back to the chooser.
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("btn_fingerguide"));
    screen.Settle();
    ASSERT_EQ(Str(screen.Top()->GetName()), "GuideDialog");
    ExpectControls({{"guide", Kind::Window},
                    {"KeyBoard", Kind::Keyboard},
                    {"info_bubble", Kind::Window},
                    {"txt_key_guide", Kind::Text},
                    {"keyboardGuide", Kind::Window},
                    {"btn_classroom", Kind::Button}});
    EXPECT_EQ(screen.Find("info_bubble")->FindChild("txt_key_guide", -1), screen.Find("txt_key_guide"));
    ExpectSound("the guide opened");

    const bool tenKey = GetParam().mode == 1;
    const std::vector<std::pair<int, bool>> keys =
        tenKey ? std::vector<std::pair<int, bool>>{{'5', true}, {'+', true}, {'\r', true}}
               : std::vector<std::pair<int, bool>>{{'!', true}, {'\r', true}, {'~', false}, {'J', true}};
    for (const auto& [key, told] : keys) {
        screen.Char(key);
        screen.Pass();
        EXPECT_EQ(Shown("txt_key_guide").empty(), !told) << "key " << key << ": " << Shown("txt_key_guide");
        ExpectSound("a key told");
    }
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("guide"), "screens"));

    ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
    screen.Settle();
    EXPECT_EQ(Str(screen.Top()->GetName()), "PracticeDialog");
}

TEST_P(LessonScreensWalkTest, TheChoosersTabsAndTheSpeedTest)
{
    // A past lesson to replay.
    CLessonRecord past = lesson_test::Lesson(3, "Home row");
    past.m_mode = GetParam().mode;
    past.SetDescription("The keys under your fingers.");
    screen.Doc().GetHistory().SetCurrentLesson(past, false);
    screen.Doc().AddToHistory();

    // From the practice chooser, each tab swaps its chooser in: one chooser
    // layer at a time, its own tab pressed.
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    const int depth = screen.Depth();
    struct Chooser {
        const char* tab;
        const char* dialog;
        const char* window;
        int rows;
        std::vector<Control> own;
    };
    const Chooser choosers[] = {
        {"tab_history", "HistoryDialog", "history_window", 7, {{"txt_lesson_description", Kind::Text}}},
        {"tab_custom", "PlayerDialog", "player_window", 8, {{"btn_cld", Kind::Button}}},
        {"tab_speed", "SpeedDialog", "speed_window", 8, {{"btn_tolvaspeed", Kind::Button}}},
    };
    for (const Chooser& chooser : choosers) {
        SCOPED_TRACE(chooser.dialog);
        ASSERT_TRUE(screen.ClickWindow(chooser.tab));
        screen.Settle();
        ASSERT_EQ(Str(screen.Top()->GetName()), chooser.dialog);
        EXPECT_EQ(screen.Depth(), depth);
        ExpectControls(ChooserControls(chooser.window, chooser.rows, chooser.own));
        auto* tab = screen.FindAs<TButton>("highlighted_button");
        ASSERT_NE(tab, nullptr);
        EXPECT_TRUE(tab->IsChecked());
        ExpectSound(chooser.dialog);
        if (std::string(chooser.dialog) == "HistoryDialog") {
            ASSERT_TRUE(screen.ClickWindow("btn_file0"));
            screen.Settle();
            EXPECT_EQ(Shown("txt_lesson_description"), "The keys under your fingers.");
            EXPECT_TRUE(StartEnabled());
            EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("history"), "screens"));
        }
    }

    // The speed test that comes with the program, typed until its time is
    // up: the results offer the certificate.
    ASSERT_TRUE(screen.ClickWindow("btn_tolvaspeed"));
    screen.Settle();
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr) << screen.rig.log.Text();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    ASSERT_NE(window->m_pRun, nullptr);
    for (int i = 0; i < 40 && window->m_pRun != nullptr && window->m_pRun->IsRunning(); ++i) {
        const TSharedString expected = window->m_pRun->GetExpectedCharText();
        screen.Pass(200);
        screen.Char(static_cast<uint8_t>(expected.IsEmpty() ? ' ' : expected.CStr()[0]));
    }
    for (int i = 0; i < 130; ++i)
        screen.Pass(1000);
    screen.Settle();
    EXPECT_TRUE(Shows("PostWindow"));
    EXPECT_TRUE(Shows("btn_Print"));
    EXPECT_TRUE(Shows("btn_back"));
    ExpectSound("speed test results");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("speed_results"), "screens"));

    // Back: the speed tests' chooser again, one chooser layer.
    ASSERT_TRUE(screen.ClickWindow("btn_back"));
    screen.Settle();
    EXPECT_EQ(Str(screen.Top()->GetName()), "SpeedDialog");
    EXPECT_EQ(screen.Depth(), depth);
}

TEST_P(LessonScreensWalkTest, ACustomLessonFromTheCatalogue)
{
    // The first time the custom lessons are listed the catalogue is seeded
    // from the lessons that come with the program, those of the walk's mode
    // listed; the first is selected, described and started from the panel's
    // button, typed and ended by its button, which leads back to the list.
    file_test::TempFolder user;
    SetRootDirectories(user.Path(), user.Path(), user.Path());
    StageFolder("resources/custom");
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    const int depth = screen.Depth();
    ASSERT_TRUE(screen.ClickWindow("tab_custom"));
    screen.Settle();
    ASSERT_EQ(Str(screen.Top()->GetName()), "PlayerDialog");
    ASSERT_TRUE(screen.ClickWindow("btn_file0"));
    screen.Settle();
    EXPECT_TRUE(StartEnabled()) << "a lesson selected";
    EXPECT_NE(Shown("txt_detail"), "");
    ExpectSound("custom lessons with a selection");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), Golden("custom"), "screens"));

    ASSERT_TRUE(screen.ClickWindow("btn_start"));
    screen.Settle();
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr) << screen.rig.log.Text();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.Depth(), depth);
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
    EXPECT_EQ(screen.Doc().GetHistory().GetCurrentLesson().m_mode, GetParam().mode);
    EXPECT_FALSE(window->m_pRun->GetText().IsEmpty()) << "the lesson made its text";
    ExpectSound("custom lesson");
    screen.Type(Str(window->m_pRun->GetText()).substr(0, 5));
    EXPECT_EQ(window->m_pRun->GetPosition(), 5);
    ASSERT_TRUE(screen.ClickWindow("btn_endlesson"));
    screen.Settle();
    EXPECT_EQ(Str(screen.Top()->GetName()), "PlayerDialog");
    EXPECT_EQ(screen.Depth(), depth);
    SetRootDirectories("", "", "");
}

TEST_P(LessonScreensWalkTest, TheWidestRowKeepsToOneLineAtEachTextSize)
{
    // The widest row the window writes at each text size: the columns of a
    // line, a blank ending it, the pilcrow and the cursor; with the end key
    // on, a line holds one column less.
    struct Size {
        int setting;
        int columns;
        int rows;
    };
    for (const Size& size : {Size{0, 56, 12}, Size{1, 49, 12}, Size{2, 41, 10}}) {
        for (bool endKey : {false, true}) {
            SCOPED_TRACE("text size " + std::to_string(size.setting) + (endKey ? ", end key" : ""));
            screen.Doc().GetSettings().SetFontSize(size.setting);
            screen.SetWhereFrom(CAppState::kFromLesson);
            LessonWindow* window = screen.OpenScreen();
            ASSERT_NE(window, nullptr);
            const std::string widest = std::string(static_cast<size_t>(size.columns - (endKey ? 1 : 0)), 'W') + " " +
                                       lesson_text::kPilcrow + "<cursor>";
            TWindow* paper = screen.Find("lessonpaper");
            for (int row = 0; row < size.rows; ++row) {
                auto* text = screen.FindAs<TText>(("txt_line" + std::to_string(row)).c_str());
                ASSERT_NE(text, nullptr);
                text->SetText(widest.c_str());
                const TRect bounds = text->GetTextBounds();
                EXPECT_LE(bounds.right, text->GetWidth()) << "row " << row;
                EXPECT_LE(bounds.bottom, text->GetHeight() + 2) << "row " << row;
                EXPECT_LE(text->GetScreenRect().bottom, paper->GetScreenRect().bottom) << "row " << row;
            }
            ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
            screen.Settle();
        }
    }
}

TEST_P(LessonScreensWalkTest, AGameLessonIsPlayedAndTheFlowGoesOn)
{
    // The syllabus item is the chameleon game: the second Enter opens its
    // shipped screen over the lesson screen; typed to the end, the game's
    // end dialog opens and its OK reports the game complete, and the lesson
    // screen goes on to the next lesson with no key pressed.
    StageFolder("games/chameleon");
    StageFolder("images/dialog");
    Login(4);
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    screen.Char('\r');
    screen.Char('\r');
    screen.Settle();
    ASSERT_EQ(Str(screen.Top()->GetName()), "scripts/chameleongame.lua") << screen.rig.log.Text();
    auto* host = screen.FindAs<ChameleonGame>("chameleonhost");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetChameleonGame(), nullptr);
    ExpectSound("the game");
    for (int guard = 0; guard < 100 && host->GetSession() != nullptr && host->GetSession()->IsRunning(); ++guard) {
        screen.Pass(100);
        CClsRmBase* session = host->GetSession();
        screen.Char(static_cast<uint8_t>(session->GetText().CStr()[session->GetPosition()]));
    }
    // The snail crawls, then the end dialog opens.
    for (int turn = 0; turn < 150 && screen.Find("endbody") == nullptr; ++turn)
        screen.Pass(20);
    screen.Settle();
    ASSERT_NE(screen.Find("endbody"), nullptr) << screen.rig.log.Text();
    ExpectSound("the end dialog");
    screen.Char('\r');
    screen.Settle();
    ASSERT_EQ(LessonWindow::GetCurrent(), window);
    EXPECT_EQ(Str(screen.Top()->GetName()), LessonWindow::kDialogName);
    ASSERT_NE(window->m_pRun, nullptr) << "the next lesson";
    ExpectSound("after the game");
}

TEST_P(LessonScreensWalkTest, EveryGameLessonOpensItsShippedScreen)
{
    // Each lesson type the lesson screen opens a game for, as the syllabus
    // item: the second Enter opens the shipped screen of its game, holding
    // the host of the game's row, and the screen and the game's pause
    // dialog show nothing amiss. A type no syllabus lesson has is opened as
    // a custom lesson.
    lesson_walk::StageGames(screen);
    const bool tenKey = GetParam().mode == 1;
    const int depth = screen.Depth();
    int games = 0;
    for (int32_t type = 0; type < 32; ++type) {
        const char* name = LessonWindow::GameName(type);
        if (name == nullptr)
            continue;
        ++games;
        SCOPED_TRACE(name);
        const char* code = LocationCodeOfType(type);
        if (code != nullptr) {
            const LessonDefinition lesson = lesson_test::Definition(
                1, 4, code, tenKey ? "456 654 4561 456 654" : "fdsa jkl; fdsa jkl;");
            screen.PutDefinition(lesson);
            screen.rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(1, 1) + 4)),
                                 EncodeLessonDefinition(lesson));
            Login(4);
            screen.SetWhereFrom(CAppState::kFromLesson);
            ASSERT_NE(screen.OpenScreen(), nullptr);
            screen.Char('\r');
            screen.Char('\r');
        } else {
            // No syllabus lesson is of the type: a custom lesson of it.
            CLessonRecord lesson = lesson_test::Lesson(type, "Game");
            lesson.m_mode = GetParam().mode;
            ASSERT_NE(lesson_test::OpenCustom(screen, lesson), nullptr);
        }
        screen.Settle();
        const std::string layer = std::string("scripts/") + name + "game.lua";
        ASSERT_EQ(Str(screen.Top()->GetName()), layer) << screen.rig.log.Text();
        BGameWindow* host = nullptr;
        Visit(screen.Top(), [&](TWindow* window) {
            if (host == nullptr && window->IsKindOf(BGameWindow::GetClassId()))
                host = static_cast<BGameWindow*>(window);
        });
        ASSERT_NE(host, nullptr) << "the screen holds no game host";
        ASSERT_NE(host->GetRow(), nullptr) << host->GetClassName();
        EXPECT_EQ(game_launch::FindGameOfHost(host->GetRow()->typeName).lessonType, type) << host->GetClassName();
        EXPECT_NE(host->GetGame(), nullptr);
        EXPECT_NE(host->GetSession(), nullptr);
        ExpectSound("the game's screen");
        // Esc: the game's pause dialog, what it says within its box;
        // Continue goes back to the game.
        screen.Char(27);
        screen.Settle();
        ASSERT_NE(screen.Find("continue"), nullptr) << screen.rig.log.Text();
        ExpectSound("the pause dialog");
        screen.Char('\r');
        screen.Settle();
        ASSERT_EQ(Str(screen.Top()->GetName()), layer);
        // Closed with what lies below it, down to where the walk began.
        for (int guard = 0; guard < 4 && screen.Depth() > depth; ++guard) {
            screen.Lua("DoPopModal('" + Str(screen.Top()->GetName()) + "')");
            screen.Settle();
        }
        ASSERT_EQ(screen.Depth(), depth);
    }
    EXPECT_EQ(games, 16);
}

// Every name the lesson screen opens a game screen by has its shipped
// script, which makes the host of a row of the hosts' table, and that host
// is a window type of the screens; each host's game is opened by one
// lesson type.
TEST(LessonScreensGamesTest, EveryGameTheLessonScreenOpensIsShipped)
{
    std::set<std::string> hosts;
    for (int32_t type = 0; type < 32; ++type) {
        const char* name = LessonWindow::GameName(type);
        if (name == nullptr)
            continue;
        SCOPED_TRACE(name);
        const std::string script = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/scripts/" + name + "game.lua");
        ASSERT_FALSE(script.empty()) << "no scripts/" << name << "game.lua is staged";
        const TGameHostRow* row = nullptr;
        for (const TGameHostRow& candidate : kGameHostRows) {
            if (game_launch::FindGameOfHost(candidate.typeName).lessonType == type)
                row = &candidate;
        }
        ASSERT_NE(row, nullptr) << "no host of the game";
        EXPECT_NE(script.find(std::string(row->typeName) + "{"), std::string::npos)
            << "the screen makes no " << row->typeName;
        int typeRows = 0;
        for (const TWindowTypeRow& windowType : GetScreenWindowTypes())
            typeRows += std::string(windowType.name) == row->typeName ? 1 : 0;
        EXPECT_EQ(typeRows, 1) << row->typeName << " is no window type of the screens";
        hosts.insert(row->typeName);
    }
    EXPECT_EQ(hosts.size(), std::size(kGameHostRows));
}

INSTANTIATE_TEST_SUITE_P(LanguagesAndModes, LessonScreensWalkTest,
                         ::testing::Values(Walk{"en", 0, "en_standard"}, Walk{"sp", 1, "sp_tenkey"},
                                           Walk{"en", 1, "en_tenkey"}, Walk{"sp", 0, "sp_standard"}),
                         [](const ::testing::TestParamInfo<Walk>& info) { return std::string(info.param.golden); });

}  // namespace
