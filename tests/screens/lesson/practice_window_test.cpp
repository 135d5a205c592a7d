// The practice chooser on a fixture screen over a fixture practice file, in
// the lesson window's harness: the file of the learner's typing mode read
// into the list, the word count of the text selected (through the string
// table's patterns, in both languages), the start button, categories, a
// practice lesson started on the real lesson screen, a lesson screen that
// does not open, and a file of the learner's own picked in the real file
// browser.
#include "screens/lesson/practice_window.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/folders.h"
#include "screens/app/disable_button.h"
#include "screens/app/file_browser.h"
#include "screens/lesson/keyboard_panel.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/chooser_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/content_tree.h"
#include "ui/message.h"
#include "ui/text.h"

namespace {

using chooser_test::RowText;
using lesson_test::LessonRig;
using screen_test::Str;

const std::vector<std::pair<std::string, std::string>> kEnglish = {
    {"lesson_back_menu", "Back"},
    {"lesson_header_practice", "Practice"},
    {"practice_num_words", "%%s words"},
    {"localizer_number_tens_format", "%%d"},
    {"localizer_number_thousands_format", "%%d,%%03d"},
    {"localizer_number_millions_format", "%%d,%%03d,%%03d"},
    {"localizer_number_billions_format", "%%d,%%03d,%%03d,%%03d"},
    {"browser_upfolder", "Up one folder"},
};
const std::vector<std::pair<std::string, std::string>> kSpanish = {
    {"lesson_back_menu", "Volver"},
    {"lesson_header_practice", "Pr&#195;&#161;ctica"},
    {"practice_num_words", "%%s palabras"},
    {"localizer_number_tens_format", "%%d"},
    {"localizer_number_thousands_format", "%%d.%%03d"},
    {"localizer_number_millions_format", "%%d.%%03d.%%03d"},
    {"localizer_number_billions_format", "%%d.%%03d.%%03d.%%03d"},
    {"browser_upfolder", "Subir una carpeta"},
};

// A practice file: a prefix, nested categories, word counts absent and
// empty, a name with "ñ" as one byte, and an element of another name.
const char kPracticeXml[] = R"(<?xml version="1.0"?>
<tolvacontent filePrefix="resources/practice/" typingMode="0">
  <category name="Word lists">
    <content name="Short words" filename="short.txt" wordCount="1234"/>
    <category name="Deeper">
      <content name="Deep text" filename="deep.txt" wordCount=""/>
    </category>
  </category>
  <content name="Espa&#241;ol" filename="es.txt"/>
  <content name="Long book" filename="book.txt" wordCount="1234567890"/>
  <note name="skipped"/>
</tolvacontent>
)";

const char kNumbersXml[] = R"(<tolvacontent filePrefix="resources/practice/" typingMode="1">
  <content name="Prices" filename="prices.txt" wordCount="12"/>
</tolvacontent>
)";

// The windows the practice screen adds to the chooser's.
const char kPracticeParts[] =
    "    Text{ name = 'txt_area_label', label = '', x = 600, y = 20, w = 320, h = 40, font = { face, 26, ink } },\n"
    "    Text{ name = 'txt_detail', label = '', x = 600, y = 80, w = 320, h = 40, font = { face, 22, ink } },\n"
    "    KeyboardWindow{ name = 'keyboard_window', x = 20, y = 600, w = 200, h = 48 },\n"
    "    Button{ name = 'btn_import', x = 600, y = 600, w = 260, h = 52,\n"
    "      graphics = { 'images/hub/button.png', 'images/hub/button_pressed.png', 'images/hub/button_over.png' } },\n";

class PracticeWindowTest : public ::testing::Test {
protected:
    PracticeWindowTest()
    {
        screen.SetStrings(kEnglish);
        chooser_test::StageChooserPictures(screen);
        screen.Write("resources/practice.xml", kPracticeXml);
        screen.Write("resources/practicenumbers.xml", kNumbersXml);
        screen.Write("resources/practice/short.txt", "fdsa jkl;");
        chooser_test::ChooserScreen script;
        script.type = "PracticeWindow";
        script.dialog = "PracticeDialog";
        script.window = "practice_window";
        script.startButton = false;
        script.extra = kPracticeParts;
        screen.Write("scripts/practicewindow.lua", chooser_test::ChooserScript(script));
    }

    PracticeWindow* Open()
    {
        screen.OpenChooser("scripts/practicewindow.lua");
        practice = screen.FindAs<PracticeWindow>("practice_window");
        EXPECT_NE(practice, nullptr) << screen.rig.log.Text();
        return practice;
    }
    void ClickRow(int row)
    {
        ASSERT_TRUE(screen.ClickWindow(("btn_file" + std::to_string(row)).c_str())) << "row " << row;
        screen.Pass();
    }
    std::string Detail() { return Str(screen.FindAs<TText>("txt_detail")->GetText()); }
    // The start button of the chooser's keyboard panel.
    bool StartEnabled()
    {
        TWindow* start = practice->FindChild("btn_start", -1);
        return start != nullptr && start->IsKindOf(RDisableButton::GetClassId()) &&
               !static_cast<RDisableButton*>(start)->IsDisabled();
    }

    LessonRig screen;
    PracticeWindow* practice = nullptr;
};

TEST(FormatLocalizedNumber, GroupsOfThreeDigitsInEachLanguage)
{
    struct Case {
        int32_t n;
        const char* english;
        const char* spanish;
    };
    const Case cases[] = {
        {0, "0", "0"},
        {999, "999", "999"},
        {1000, "1,000", "1.000"},
        {1005, "1,005", "1.005"},
        {1234, "1,234", "1.234"},
        {999999, "999,999", "999.999"},
        {1000000, "1,000,000", "1.000.000"},
        {1234567890, "1,234,567,890", "1.234.567.890"},
        {INT_MAX, "2,147,483,647", "2.147.483.647"},
        {-5, "-5", "-5"},  // numbers below 1,000 are written whole
        {-1234, "-1234", "-1234"},
        {INT_MIN, "-2147483648", "-2147483648"},
    };
    screen_test::ScreenRig screen;
    for (const auto* strings : {&kEnglish, &kSpanish}) {
        screen.SetStrings(*strings);
        for (const Case& c : cases)
            EXPECT_EQ(Str(FormatLocalizedNumber(c.n)), strings == &kEnglish ? c.english : c.spanish) << c.n;
    }
}

// A pattern the table gets wrong: the number shows plain, the detail shows
// nothing; both are logged.
TEST(FormatLocalizedNumber, RefusedPatternsAreLogged)
{
    screen_test::ScreenRig screen;
    std::vector<std::pair<std::string, std::string>> strings = kEnglish;
    strings.push_back({"localizer_number_thousands_format", "%%d,%%x"});
    strings.push_back({"practice_num_words", "%%d words"});
    screen.SetStrings(strings);
    screen.rig.log.Clear();
    EXPECT_EQ(Str(FormatLocalizedNumber(1234)), "1234");
    EXPECT_TRUE(screen.rig.log.Has("FormatLocalizedNumber: the pattern \"%d,%x\" is refused")) << screen.rig.log.Text();
    EXPECT_EQ(Str(FormatLocalizedNumber(1234567)), "1,234,567") << "only the pattern refused is left out";
    EXPECT_EQ(Str(PracticeWindow::WordCountDetail(12)), "");
    EXPECT_TRUE(screen.rig.log.Has("PracticeWindow::OnItemSelected: the pattern \"%d words\" is refused"));
}

TEST_F(PracticeWindowTest, TheFileOfTheTypingModeIsListed)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_STREQ(practice->GetClassName(), "PracticeWindow");
    EXPECT_TRUE(practice->IsKindOf(ContentWindow::GetClassId()));
    EXPECT_EQ(Str(practice->filePrefix), "resources/practice/");
    EXPECT_EQ(RowText(screen, 0), "Word lists");
    EXPECT_EQ(RowText(screen, 1), "Espa\xC3\xB1ol") << "the single byte, escaped";
    EXPECT_EQ(RowText(screen, 2), "Long book");
    EXPECT_EQ(RowText(screen, 3), "(hidden)") << "the element of another name is skipped";
    EXPECT_EQ(Str(screen.FindAs<TText>("txt_area_label")->GetText()), "<b>Practice</b>");
    EXPECT_EQ(Detail(), "");

    // A ten-key learner's chooser reads the numbers file.
    screen.Doc().GetSettings().SetMode(1);
    screen.rig.ui.manager->DoPopModal("PracticeDialog");
    screen.Settle();
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(RowText(screen, 0), "Prices");
    ASSERT_EQ(practice->rootItems.size(), 1u);
    EXPECT_EQ(std::static_pointer_cast<Content>(practice->rootItems[0])->typingMode, 1);
}

TEST_F(PracticeWindowTest, SelectingShowsTheWordCountAndEnablesStart)
{
    ASSERT_NE(Open(), nullptr);
    ClickRow(2);
    EXPECT_EQ(Detail(), "1,234,567,890 words");
    EXPECT_TRUE(StartEnabled());
    ClickRow(1);
    EXPECT_EQ(Detail(), "0 words") << "no word count given";
    // A category is selected too: no detail, start enabled; start opens it,
    // which disables start again.
    ClickRow(0);
    EXPECT_EQ(Detail(), "");
    EXPECT_TRUE(StartEnabled());
    ASSERT_TRUE(screen.ClickWindow("btn_start"));
    screen.Pass();
    EXPECT_EQ(RowText(screen, 0), "Back");
    EXPECT_EQ(RowText(screen, 1), "Short words");
    EXPECT_FALSE(StartEnabled());
    EXPECT_EQ(practice->selectedItem, nullptr);
    // The second level, whose back entry leads to the first with its own.
    ClickRow(2);
    ClickRow(2);
    EXPECT_EQ(RowText(screen, 1), "Deep text");
    ClickRow(1);
    EXPECT_EQ(Detail(), "0 words") << "an empty word count";
    ClickRow(0);
    ClickRow(0);
    EXPECT_EQ(RowText(screen, 0), "Back");
    EXPECT_EQ(RowText(screen, 2), "Deeper");
    ClickRow(1);
    EXPECT_EQ(Detail(), "1,234 words");
    // Scrolling refills the rows: the detail goes with the selection shown.
    practice->Scroll(1);
    EXPECT_EQ(Detail(), "");

    // In Spanish.
    screen.SetStrings(kSpanish);
    ClickRow(0);
    ClickRow(0);
    ClickRow(2);
    EXPECT_EQ(Detail(), "1.234.567.890 palabras");

    // The lesson screen, closing, asks the chooser for its start button.
    auto* panel = static_cast<RKeyboardWindow*>(practice->FindChild("keyboard_window", -1));
    panel->DisableStart();
    practice->EnableStartIfSelected();
    EXPECT_TRUE(StartEnabled());
    practice->selectedItem = nullptr;
    panel->DisableStart();
    practice->EnableStartIfSelected();
    EXPECT_FALSE(StartEnabled());
}

TEST_F(PracticeWindowTest, ATextStartsAPracticeLessonOnTheLessonScreen)
{
    ASSERT_NE(Open(), nullptr);
    ClickRow(0);
    ClickRow(0);
    ClickRow(1);
    screen.runs.calls.clear();
    ClickRow(1);
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr) << screen.rig.log.Text();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromPractice);
    EXPECT_EQ(Str(screen.app->m_strPracticeFile), "resources/practice/short.txt");
    EXPECT_EQ(Str(window->m_strTitle), "Short words");
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_EQ(Str(window->m_pRun->GetText()), "fdsa jkl;");
    EXPECT_TRUE(window->m_pRun->IsRunning());
    EXPECT_FALSE(StartEnabled()) << "the chooser's start is disabled below the lesson";
    // Typed to the end, the lesson goes back to the chooser with its
    // selection and its start button enabled.
    screen.TypeToTheEnd(*window);
    window->GoBack();
    screen.Settle();
    EXPECT_EQ(screen.Layers().back(), "PracticeDialog");
    EXPECT_NE(practice->selectedItem, nullptr);
}

// The lesson screen does not open (its script fails): nothing starts, the
// lesson screen still open below is left alone, and the log says so.
TEST(PracticeWindowFlowTest, NothingStartsWhenNoLessonScreenOpens)
{
    for (bool oldScreen : {false, true}) {
        SCOPED_TRACE(oldScreen ? "a lesson screen below" : "no lesson screen");
        LessonRig rig;
        LessonWindow* old = nullptr;
        if (oldScreen) {
            old = rig.OpenScreen();
            ASSERT_NE(old, nullptr);
            old->SetLessonTitle("Old");
        }
        rig.SetStrings(kEnglish);
        rig.Write("resources/practice.xml", kPracticeXml);
        chooser_test::ChooserScreen script;
        script.type = "PracticeWindow";
        script.window = "practice_window";
        rig.Write("scripts/practicewindow.lua", chooser_test::ChooserScript(script));
        rig.Write("scripts/lessonwindow.lua", "error('the lesson screen is broken')\n");
        rig.OpenChooser("scripts/practicewindow.lua");
        auto* chooser = rig.FindAs<PracticeWindow>("practice_window");
        ASSERT_NE(chooser, nullptr);
        rig.runs.calls.clear();
        rig.rig.log.Clear();
        chooser->StartPractice(Content::Create("Mine", "mine.txt", {}, 0));
        EXPECT_TRUE(rig.rig.log.Has("PracticeWindow: the lesson screen did not open")) << rig.rig.log.Text();
        EXPECT_EQ(LessonWindow::GetCurrent(), old);
        EXPECT_TRUE(rig.runs.calls.empty());
        if (old != nullptr) {
            EXPECT_EQ(Str(old->m_strTitle), "Old");
        }
    }
}

// The chooser drawn: rows with their captions, the folder and back
// pictures, the slider, and a text selected with its word count; at the top
// level and inside a category.
TEST_F(PracticeWindowTest, TheChooserOnScreen)
{
    std::string xml = "<tolvacontent filePrefix=\"p/\">\n<category name=\"Word lists\">\n";
    for (int i = 1; i <= 9; ++i)
        xml += "<content name=\"List " + std::to_string(i) + "\" filename=\"l.txt\" wordCount=\"" +
               std::to_string(i * 1111) + "\"/>\n";
    xml += "</category>\n<category name=\"Sentences\"/>\n"
           "<content name=\"Short &lt;b&gt; texts\" filename=\"f.txt\" wordCount=\"250\"/>\n"
           "</tolvacontent>\n";
    screen.Write("resources/practice.xml", xml);
    ASSERT_NE(Open(), nullptr);
    ClickRow(2);
    EXPECT_EQ(Detail(), "250 words");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "practice_chooser_top", "screens"));
    ClickRow(0);
    ClickRow(0);
    ClickRow(4);
    EXPECT_EQ(Detail(), "4,444 words");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "practice_chooser_category", "screens"));
}

// "btn_import" opens the real file browser in the documents folder, listing
// text and .docx files; a file picked there is practised under its name, and
// a browse cancelled starts nothing.
TEST_F(PracticeWindowTest, AFileOfTheLearnersOwnIsPickedInTheFileBrowser)
{
    file_test::TempFolder tree;
    const std::string documents = tree / "Documents";
    std::filesystem::create_directories(documents + "/Letters");
    file_test::WriteBytes(tree / ".config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n");
    file_test::WriteBytes(documents + "/Espa\xC3\xB1"
                                      "a notes.txt",
                          "asdf ;lkj\n");
    file_test::WriteBytes(documents + "/picture.png", "not text");
    screen.rig.env.SaveAndSet("HOME", tree.Path());
    screen.rig.env.SaveAndSet("XDG_CONFIG_HOME", nullptr);
    screen.Stage({"scripts/filebrowser.lua", "scripts/hubparts.lua", "ui/folder2.png", "ui/disk.png"});
    ASSERT_NE(Open(), nullptr);
    const int depth = screen.Depth();

    for (bool pick : {false, true}) {
        SCOPED_TRACE(pick ? "picked" : "cancelled");
        ASSERT_TRUE(screen.ClickWindow("btn_import"));
        screen.Settle();
        ASSERT_EQ(screen.Depth(), depth + 1) << screen.rig.log.Text();
        auto* browser = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(FileBrowserDialog::GetBrowseKind(), FileBrowserDialog::kBrowseDocuments);
        EXPECT_EQ(Str(browser->GetCurrentFolder()), documents + "/");
        EXPECT_EQ(RowText(screen, 0), "Up one folder");
        EXPECT_EQ(RowText(screen, 1), "Letters");
        EXPECT_EQ(RowText(screen, 2), "Espa\xC3\xB1"
                                      "a notes.txt");
        EXPECT_EQ(RowText(screen, 3), "(hidden)") << "only text and .docx files";
        if (!pick) {
            ASSERT_EQ(screen.Lua("BrowseCancel()"), "");
            screen.Settle();
            EXPECT_EQ(screen.Depth(), depth);
            EXPECT_EQ(LessonWindow::GetCurrent(), nullptr) << "a browse cancelled starts nothing";
            continue;
        }
        screen.runs.calls.clear();
        ASSERT_TRUE(screen.ClickWindow("btn_file2"));
        screen.Pass();
        ASSERT_TRUE(screen.ClickWindow("btn_file2"));
        screen.Pass();
        LessonWindow* window = LessonWindow::GetCurrent();
        ASSERT_NE(window, nullptr) << screen.rig.log.Text();
        EXPECT_EQ(screen.Layers().back(), "LessonDialog");
        EXPECT_EQ(screen.Depth(), depth + 1) << "the browser closed, the lesson screen opened";
        EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromPractice);
        EXPECT_EQ(Str(screen.app->m_strPracticeFile), documents + "/Espa\xC3\xB1"
                                                                  "a notes.txt")
            << "the OS's bytes";
        EXPECT_EQ(Str(window->m_strTitle), "Espa\xF1"
                                           "a notes.txt")
            << "the name as program text";
        ASSERT_NE(window->m_pRun, nullptr);
        EXPECT_EQ(Str(window->m_pRun->GetText()), "asdf ;lkj");
    }
}

}  // namespace
