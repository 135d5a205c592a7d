// The chooser of past lessons on a fixture screen, in the lesson window's
// harness, over a document holding past lessons of both typing modes: the
// entries of the learner's mode with their places in the whole list, the
// description of the one selected (escaped), the start button, the replay
// on the real lesson screen, a lesson screen that does not open, the tab of
// the chooser, missing labels; and the chooser on screen.
#include "screens/lesson/history_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "screens/app/disable_button.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_window.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/chooser_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/content_tree.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/text.h"

namespace {

using chooser_test::RowText;
using lesson_test::Lesson;
using lesson_test::LessonRig;
using screen_test::Str;

// The windows the history screen adds to the chooser's.
const char kHistoryParts[] =
    "    Text{ name = 'txt_area_label', label = '', x = 600, y = 20, w = 320, h = 40, font = { face, 26, ink } },\n"
    "    Text{ name = 'txt_detail', label = '', x = 600, y = 80, w = 320, h = 40, font = { face, 22, ink } },\n"
    "    Text{ name = 'txt_lesson_description', label = '', x = 600, y = 140, w = 320, h = 200,\n"
    "      font = { face, 20, ink } },\n"
    "    KeyboardWindow{ name = 'keyboard_window', x = 20, y = 600, w = 200, h = 48 },\n";

// The screen's tabs, made before the chooser, so that the chooser is drawn
// over them until it moves its own tab just behind itself.
const char kTabs[] =
    "  Button{ name = 'highlighted_button', type = kToggle, x = 40, y = 4, w = 260, h = 52, graphics = tabPictures,\n"
    "    Text{ name = 'tab_caption', label = 'lesson_header_history', x = 24, y = 12, w = 220, h = 30,\n"
    "      font = { face, 20, { 1, 1, 1, 1 } } } },\n"
    "  Button{ name = 'tab_practice', type = kToggle, x = 310, y = 4, w = 260, h = 52, graphics = tabPictures,\n"
    "    Text{ name = 'tab_caption', label = 'lesson_header_practice', x = 24, y = 12, w = 220, h = 30,\n"
    "      font = { face, 20, { 1, 1, 1, 1 } } } },\n";

std::string HistoryScript(const std::string& extra = kHistoryParts)
{
    chooser_test::ChooserScreen script;
    script.type = "HistoryWindow";
    script.dialog = "HistoryDialog";
    script.window = "history_window";
    script.startButton = false;
    script.extra = extra;
    std::string text = chooser_test::ChooserScript(script);
    // The tabs go before the chooser, in the dialog.
    const std::string at = "  HistoryWindow{";
    text.insert(text.find(at), kTabs);
    text.insert(text.find("MakeDialog"),
                "local tabPictures = { 'images/hub/button.png', 'images/hub/button_pressed.png',\n"
                "  'images/hub/button_over.png' }\n");
    // The chooser lies below the tabs.
    const std::string place = "x = 40, y = 40, w = 944, h = 688";
    text.replace(text.find(place), place.size(), "x = 40, y = 60, w = 944, h = 668");
    // As the screen opens, nothing is selected to start.
    return text + "DisableStart()\n";
}

// A past lesson of a typing mode.
CLessonRecord PastLesson(int mode, const char* title, const char* description, const char* content)
{
    CLessonRecord lesson = Lesson(3, title);
    lesson.m_mode = mode;
    lesson.SetDescription(description);
    lesson.SetContent(content);
    return lesson;
}

class HistoryWindowTest : public ::testing::Test {
protected:
    HistoryWindowTest()
    {
        screen.SetStrings({{"lesson_header_history", "Lesson replay"}, {"lesson_header_practice", "Practice"}});
        chooser_test::StageChooserPictures(screen);
        screen.Write("scripts/historywindow.lua", HistoryScript());
    }

    // Four past lessons, the second of the ten-key pad; the third's
    // description holds a "<", a backslash and an "ñ" of one byte.
    void AddPastLessons()
    {
        for (const CLessonRecord& lesson :
             {PastLesson(0, "Home row", "The keys under your fingers.", "fdsa jkl;"),
              PastLesson(1, "Numbers", "The pad.", "456 789"), PastLesson(0, "Espa\xF1ol", "a<b \\ \xF1", "jkl; fdsa"),
              PastLesson(0, "Top row", "", "rewq uiop")}) {
            screen.Doc().GetHistory().SetCurrentLesson(lesson, false);
            screen.Doc().AddToHistory();
        }
        ASSERT_EQ(screen.Doc().GetHistoryLessonCount(), 4);
    }
    HistoryWindow* Open()
    {
        screen.OpenChooser("scripts/historywindow.lua");
        history = screen.FindAs<HistoryWindow>("history_window");
        EXPECT_NE(history, nullptr) << screen.rig.log.Text();
        return history;
    }
    void ClickRow(int row)
    {
        ASSERT_TRUE(screen.ClickWindow(("btn_file" + std::to_string(row)).c_str())) << "row " << row;
        screen.Pass();
    }
    std::string TextOf(const char* name)
    {
        TText* text = screen.FindAs<TText>(name);
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    bool StartEnabled()
    {
        TWindow* start = history->FindChild("btn_start", -1);
        return start != nullptr && start->IsKindOf(RDisableButton::GetClassId()) &&
               !static_cast<RDisableButton*>(start)->IsDisabled();
    }
    std::vector<int> Indices()
    {
        std::vector<int> indices;
        for (const auto& item : history->rootItems)
            indices.push_back(std::static_pointer_cast<Content>(item)->historyIndex);
        return indices;
    }

    LessonRig screen;
    HistoryWindow* history = nullptr;
};

TEST_F(HistoryWindowTest, ThePastLessonsOfTheLearnersModeOldestFirst)
{
    AddPastLessons();
    ASSERT_NE(Open(), nullptr);
    EXPECT_STREQ(history->GetClassName(), "HistoryWindow");
    EXPECT_TRUE(history->IsKindOf(ContentWindow::GetClassId()));
    EXPECT_EQ(TextOf("txt_area_label"), "<b>Lesson replay</b>");
    EXPECT_EQ(Indices(), (std::vector<int>{0, 2, 3})) << "places in the list of both modes";
    EXPECT_EQ(RowText(screen, 0), "Home row");
    EXPECT_EQ(RowText(screen, 1), "Espa\xC3\xB1ol");
    EXPECT_EQ(RowText(screen, 2), "Top row");
    EXPECT_EQ(RowText(screen, 3), "(hidden)");
    for (const auto& item : history->rootItems) {
        const auto& content = static_cast<const Content&>(*item);
        EXPECT_EQ(content.typingMode, 0);
        EXPECT_EQ(Str(content.fileName), Str(content.name));
    }

    // On the ten-key pad, the one lesson of that mode at its own place.
    screen.Doc().GetProfile().SetMode(1);
    screen.rig.ui.manager->DoPopModal("HistoryDialog");
    screen.Settle();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Indices(), std::vector<int>{1});
    EXPECT_EQ(RowText(screen, 0), "Numbers");
}

TEST_F(HistoryWindowTest, SelectingShowsTheDescriptionAsWrittenAndEnablesStart)
{
    AddPastLessons();
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(StartEnabled());
    EXPECT_EQ(TextOf("txt_lesson_description"), "");
    ClickRow(1);
    EXPECT_EQ(TextOf("txt_lesson_description"), "a\\<b \\\\ \xC3\xB1") << "escaped: shows as written";
    EXPECT_TRUE(StartEnabled());
    EXPECT_EQ(history->selectedItem, history->rootItems[1]);
    ClickRow(2);
    EXPECT_EQ(TextOf("txt_lesson_description"), "") << "no description empties it";
    ClickRow(0);
    EXPECT_EQ(TextOf("txt_lesson_description"), "The keys under your fingers.");

    // "txt_detail" is emptied whenever the rows are refilled.
    static_cast<TText*>(history->FindChild("txt_detail", -1))->SetText("stale");
    history->Refresh(0);
    EXPECT_EQ(TextOf("txt_detail"), "");
    EXPECT_EQ(RowText(screen, 0), "Home row");

    // An item of another kind clears the description.
    history->OnItemSelected(ContentCategory::Create("Folder", {}));
    EXPECT_EQ(TextOf("txt_lesson_description"), "");
}

TEST_F(HistoryWindowTest, WithoutPastLessonsInTheModeNothingCanStart)
{
    screen.Doc().GetHistory().SetCurrentLesson(PastLesson(1, "Numbers", "", "456"), false);
    screen.Doc().AddToHistory();
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(history->rootItems.empty());
    EXPECT_EQ(RowText(screen, 0), "(hidden)");
    EXPECT_FALSE(StartEnabled());
    screen.runs.calls.clear();
    ASSERT_FALSE(screen.ClickWindow("btn_file0")) << "no row to click";
    EXPECT_EQ(screen.Layers().back(), "HistoryDialog");
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
}

TEST_F(HistoryWindowTest, ActivationReplaysThePastLessonUnderItsOwnTitle)
{
    AddPastLessons();
    screen.Doc().GetHistory().SetCurrentLesson(Lesson(3, "Current"), false);
    ASSERT_NE(Open(), nullptr);
    screen.SetWhereFrom(CAppState::kFromLesson);
    ClickRow(2);
    ClickRow(2);
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromHistory);
    EXPECT_EQ(GetHistoryLessonIndex(), 3);
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
    ASSERT_NE(window->m_pLesson, nullptr);
    EXPECT_EQ(Str(window->m_pLesson->GetTitle()), "Top row");
    EXPECT_EQ(Str(window->m_pRun->GetText()), "rewq uiop");
    EXPECT_TRUE(window->m_pLesson->IsHistoryReplay());
    EXPECT_EQ(Str(static_cast<TText*>(window->FindChild("txt_window_title", -1))->GetText()), "Lesson replay");

    // Back from it, the chooser is there again; the replay is no new past
    // lesson.
    screen.TypeToTheEnd(*window);
    window->GoBack();
    screen.Settle();
    EXPECT_EQ(screen.Layers().back(), "HistoryDialog");
    EXPECT_EQ(screen.Doc().GetHistoryLessonCount(), 4);
}

TEST_F(HistoryWindowTest, ALessonScreenThatDoesNotOpenChangesNothing)
{
    struct Case {
        const char* name;
        const char* script;  // null: the script is missing
    } const cases[] = {
        {"missing", nullptr},
        {"failing", "error('the lesson screen is broken')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        screen.rig.log.Clear();
        if (c.script == nullptr) {
            std::filesystem::remove(std::filesystem::path(screen.assets.Path()) / "scripts/lessonwindow.lua");
            BuildPathIndex();
        } else {
            screen.Write("scripts/lessonwindow.lua", c.script);
        }
        AddPastLessons();
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(3, "Current"), false);
        ASSERT_NE(Open(), nullptr);
        screen.SetWhereFrom(CAppState::kFromLesson);
        SetHistoryLessonIndex(0);
        const std::vector<std::string> layers = screen.Layers();
        ClickRow(1);
        ClickRow(1);
        // (A script that fails as it runs leaves its half-built layer, as
        // every screen's does.)
        if (c.script == nullptr) {
            EXPECT_EQ(screen.Layers(), layers);
        }
        EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
        EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromLesson);
        EXPECT_EQ(GetHistoryLessonIndex(), 0);
        EXPECT_EQ(Str(screen.Doc().GetHistory().GetCurrentLesson().GetTitle()), "Current");
        EXPECT_EQ(history->selectedItem, history->rootItems[1]) << "the selection stays";
        EXPECT_TRUE(StartEnabled());
        EXPECT_TRUE(
            screen.rig.log.Has("HistoryWindow: the lesson screen did not open; the past lesson 2 is not replayed"))
            << screen.rig.log.Text();
        screen.rig.ui.manager->DoPopModal("HistoryDialog");
        screen.Settle();
        screen.Doc().ClearHistoryLessons();
        SetHistoryLessonIndex(0);
    }
}

TEST_F(HistoryWindowTest, TheChoosersTabIsSwitchedOnJustBehindIt)
{
    ASSERT_NE(Open(), nullptr);
    auto* tab = screen.FindAs<TButton>("highlighted_button");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsChecked());
    EXPECT_FALSE(screen.FindAs<TButton>("tab_practice")->IsChecked());
    std::vector<std::string> order;
    for (TWindow* child : history->GetParent()->GetChildren())
        order.push_back(Str(child->GetName()));
    EXPECT_EQ(order, (std::vector<std::string>{"history_window", "highlighted_button", "tab_practice"}))
        << "front first";
}

TEST_F(HistoryWindowTest, MissingLabelsAreToldOnceAndSkipped)
{
    // No "txt_detail", a description that is no text window, no tab, no
    // keyboard panel.
    chooser_test::ChooserScreen script;
    script.type = "HistoryWindow";
    script.dialog = "HistoryDialog";
    script.window = "history_window";
    script.extra = "    Window{ name = 'txt_lesson_description', x = 600, y = 140, w = 320, h = 200 },\n";
    screen.Write("scripts/historywindow.lua", chooser_test::ChooserScript(script));
    AddPastLessons();
    screen.rig.log.Clear();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(screen.rig.log.Count("HistoryWindow: the screen lacks"), 1);
    EXPECT_TRUE(screen.rig.log.Has("HistoryWindow: the screen lacks (or has of another kind) txt_detail, "
                                   "txt_lesson_description"));
    ClickRow(1);
    EXPECT_EQ(history->selectedItem, history->rootItems[1]);
    history->Scroll(1);
    EXPECT_EQ(screen.rig.log.Count("HistoryWindow: the screen lacks"), 1);
    // The chooser's own start button replays.
    ClickRow(0);
    ASSERT_TRUE(screen.ClickWindow("btn_start"));
    screen.Pass();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
}

// The introduction and the drill of a key, typed one after the other, are
// told apart by their numbers in the course, in either language; their
// descriptions show the learner's line.
TEST_F(HistoryWindowTest, TheLessonsOfAKeyByTheirNumbersInBothLanguages)
{
    screen.Stage({"strings/en/strings.xml", "strings/sp/strings.xml"});
    for (const CLessonRecord& lesson :
         {PastLesson(0, "f d s a \xB7 1", "New keys: f d s a.\nTeclas nuevas: f d s a.", "fff ddd sss aaa"),
          PastLesson(0, "f d s a \xB7 2", "Drill: the new keys f d s a.\nEjercicio: las teclas nuevas f d s a.",
                     "dad adds a fad")}) {
        screen.Doc().GetHistory().SetCurrentLesson(lesson, false);
        screen.Doc().AddToHistory();
    }
    const struct {
        const char* language;
        const char* drill;
    } cases[] = {
        {"en", "Drill: the new keys f d s a."},
        {"sp", "Ejercicio: las teclas nuevas f d s a."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        screen.UseStagedStrings(c.language);
        screen.Doc().GetProfile().SetSpanish(std::string(c.language) == "sp");
        ASSERT_NE(Open(), nullptr);
        EXPECT_EQ(RowText(screen, 0), "f d s a \xC2\xB7 1");
        EXPECT_EQ(RowText(screen, 1), "f d s a \xC2\xB7 2");
        ClickRow(1);
        EXPECT_EQ(TextOf("txt_lesson_description"), c.drill);
        EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), std::string("history_chooser_course_") + c.language,
                                               "screens"));
        screen.rig.ui.manager->DoPopModal("HistoryDialog");
        screen.Settle();
    }
}

TEST_F(HistoryWindowTest, OnScreenWithAnEntrySelected)
{
    screen.Stage({"strings/en/strings.xml"});
    screen.UseStagedStrings();
    AddPastLessons();
    ASSERT_NE(Open(), nullptr);
    ClickRow(1);
    ASSERT_EQ(TextOf("txt_lesson_description"), "a\\<b \\\\ \xC3\xB1");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "history_chooser", "screens"));
}

}  // namespace
