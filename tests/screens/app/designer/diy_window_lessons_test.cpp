// The designer's lesson list over a temporary user folder (real catalogue,
// lesson files and prefs): the rows and the scrolling, the sort, the row
// clicks with a pending switch and the answer to the save question, Save,
// New, Delete and Cancel with what they leave in the files, the catalogue,
// the counter and the messages queued for the main script; writes that fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lua/lua.h"
#include "screens/app/designer/diy_window.h"
#include "screens/app/disable_button.h"
#include "screens/app/file_browser.h"
#include "screens/lesson/lesson_window.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_file.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/window_script_host.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

// The designer's controls that the list touches: the rows, the arrows and
// the list slider, the title and a settings slider, the buttons.
const char kListScreen[] = R"(
local t = { name = 'designer', x = 0, y = 0, w = 1024, h = 768 }
for i = 0, 18 do
  table.insert(t, Button{ name = 'btn_file' .. i, type = kRadio, x = 0, y = i * 20, w = 200, h = 18,
    Bitmap{ name = 'img', x = 0, y = 0, w = 10, h = 10 },
    Text{ name = 'txt', label = '', x = 10, y = 0, w = 190, h = 18 } })
end
table.insert(t, Window{ name = 'ScrollLock', x = 210, y = 0, w = 20, h = 380,
  Button{ name = 'btn_scrollUp', x = 0, y = 0, w = 20, h = 20 },
  Button{ name = 'btn_scrollDown', x = 0, y = 360, w = 20, h = 20 } })
table.insert(t, Slider{ name = 'sliderContent', x = 240, y = 0, w = 16, h = 380 })
table.insert(t, Slider{ name = 'sld_words', x = 300, y = 0, w = 200, h = 20, hslider = true })
table.insert(t, TextEdit{ name = 'txt_title_txt', label = '', x = 300, y = 40, w = 300, h = 20, length = 60 })
table.insert(t, RDisableButton{ name = 'btn_cancel', x = 300, y = 80, w = 10, h = 10, disabled = true })
table.insert(t, RDisableButton{ name = 'btn_delete', x = 320, y = 80, w = 10, h = 10, disabled = true })
table.insert(t, RDisableButton{ name = 'btn_start', x = 340, y = 80, w = 10, h = 10, disabled = true })
DiyWindow(t)()
)";

// One lesson of the fixture catalogue. The mode text becomes the catalogue's fourth column, so the
// default gives "\"A\"\t30000.mcq\tstandard\tSTANDARD\n". A mode holding a tab, such as
// "STANDARD\tEN", adds a fifth column for the language.
struct Lesson {
    std::string title;
    std::string file;  // in "user:custom/"
    int words;
    std::string mode = "STANDARD";
};

// The word count set here is what the scenarios read back to tell which file was written. The
// content is the title plus " text", so lesson "A" shows "A text". The other settings are the same
// fixed values for every fixture.
CLessonRecord Record(const std::string& title, int words)
{
    CLessonRecord record;
    record.SetTitle(TSharedString(title.c_str()));
    record.SetLessonType(3);
    record.SetCustLessonSource(31);
    record.SetWordCount(words);
    record.SetMaxErrors(255);
    record.SetSpeedGoal(80);
    record.SetAccuracyGoal(90);
    record.SetContent(TSharedString((title + " text").c_str()));
    return record;
}

// The files the scenarios pick in the file browser.
std::string ImportFixture(const std::string& name)
{
    // A lesson file of 77 words titled "Mine". An import files it as 30003.mcq beside kThree, and
    // the words column expects 77 there.
    if (name == "good.mcq")
        return Record("Mine", 77).FileBytes();
    // The same kind of record marked as a transcription. Importing it is refused with the
    // dict_transc message, and any edits stay.
    if (name == "copy.mcq") {
        CLessonRecord transcription = Record("Copy", 5);
        transcription.SetTranscription(true);
        return transcription.FileBytes();
    }
    // A CR LF pair is one line end. The designer's content is expected as "one\ntwo".
    if (name == "a.txt")
        return "one\r\ntwo";
    // Both names get the same bytes, so only the name decides. ".DOCX" is taken as a document and
    // refused, while "a.docx.txt" is read as plain text.
    if (name == "A.DOCX" || name == "a.docx.txt")
        return "words";
    // The length argument keeps the embedded zero byte; built from the literal alone the string
    // would stop after "ab". A zero byte makes the text refused.
    if (name == "zero.txt")
        return std::string("ab\0cd", 5);
    // A text as long as a lesson file may be, which makes a longer one, and
    // a text longer than that.
    if (name == "full.txt" || name == "big.txt")
        return std::string(static_cast<size_t>(kMaxLessonFileSize) + (name == "big.txt" ? 1 : 0), 'a');
    // Any other name, such as "junk.mcq", gets bytes that do not parse as a lesson, giving the
    // general import error.
    return "junk";
}

// The lesson harness (a learner logged in, the fixture lesson screen, runs
// that record) with the learner's lessons in a temporary user folder, which
// is the home folder too: the file browser opens there.
class ListRig : public lesson_test::LessonRig {
public:
    // The order matters: the scripts and the custom folder exist and the roots point at the
    // temporary folder before the login. The catalogue and lesson files are written last, one
    // catalogue line and one file per Lesson.
    explicit ListRig(const std::vector<Lesson>& lessons)
    {
        Stage({"scripts/filebrowser.lua", "scripts/hubparts.lua", "scripts/error.lua"});
        // The lessons and dir.LST below are written into this folder, and the "block" action later
        // swaps files in it for folders.
        std::filesystem::create_directories(user / "custom");
        // All three roots are the temporary folder; the destructor sets them back to empty
        // strings.
        SetRootDirectories(user.Path(), user.Path(), user.Path());
        // The file browser starts in the home folder: the user folder here.
        rig.env.SaveAndSet("HOME", user.Path());
        // The variable points under the temporary folder, at a path the rig never creates.
        rig.env.SaveAndSet("XDG_CONFIG_HOME", user / "no-config");
        // A learner name is stored for user 0 and that user made current, so that UserLogin,
        // expected to succeed, has a learner to log in.
        tutor.store->Prefs().SetString("name", "Ana", 0, false);
        tutor.prefs->SetCurrentUser(0);
        EXPECT_TRUE(Doc().UserLogin());
        std::string catalogue;
        // Each lesson adds a quoted title, its file, "standard" and its mode, tab-separated. With
        // kThree the result equals the "three" string of the scenarios.
        for (const Lesson& lesson : lessons) {
            catalogue += "\"" + lesson.title + "\"\t" + lesson.file + "\tstandard\t" + lesson.mode + "\n";
            file_test::WriteBytes(user / ("custom/" + lesson.file), Record(lesson.title, lesson.words).FileBytes());
        }
        // Written even when there are no lessons: an empty list gives an empty dir.LST rather than
        // no file.
        file_test::WriteBytes(user / "custom/dir.LST", catalogue);
        // The template has 7 words and the content "Template text". After a delete or with nothing
        // loaded, the form shows these values.
        Write(DiyWindow::kTemplateFile, Record("Template", 7).FileBytes());
    }
    // Puts the root directories back so a later rig does not find this one's temporary folder.
    ~ListRig() { SetRootDirectories("", "", ""); }

    // The designer in the bottom layer, under the running main script.
    DiyWindow* Open()
    {
        // The main script starts first, so the designer built by kListScreen sits in the bottom
        // layer under it.
        EXPECT_TRUE(StartMainScript());
        // Lua gives an empty string when the chunk runs without error.
        EXPECT_EQ(Lua(kListScreen), "");
        // Every helper below that talks to the designer, such as Press and Answer, needs this
        // pointer, so Open must come first.
        designer = FindAs<DiyWindow>("designer");
        return designer;
    }
    // The names the visible rows show, in order.
    std::vector<std::string> Rows()
    {
        // Walks the fixed kRowCount buttons and keeps only the visible rows that have a "txt"
        // child. With 3 lessons, rows 3 to 18 are hidden and the result has 3 names.
        std::vector<std::string> rows;
        for (int i = 0; i < DiyWindow::kRowCount; ++i) {
            TWindow* row = Find(("btn_file" + std::to_string(i)).c_str());
            auto* text = row != nullptr ? static_cast<TText*>(row->FindChild("txt", -1)) : nullptr;
            if (row != nullptr && (row->GetFlags() & kWindowVisible) && text != nullptr)
                rows.push_back(Str(text->GetText()));
        }
        return rows;
    }
    std::string Shown(const char* name)
    {
        TText* text = FindAs<TText>(name);
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    bool Visible(const char* name)
    {
        TWindow* window = Find(name);
        return window != nullptr && (window->GetFlags() & kWindowVisible);
    }
    bool Enabled(const char* name)
    {
        auto* button = FindAs<RDisableButton>(name);
        return button != nullptr && !button->IsDisabled();
    }
    void Press(const std::string& name)
    {
        // The press goes straight to the designer's OnMessage as a kButtonPress named after the
        // button. It does not pass through input handling, so any name, even one with no window,
        // can be sent.
        TMessage message(kButtonPress, TSharedString(name.c_str()), Find(name.c_str()));
        designer->OnMessage(message);
    }
    // The save question closes with this answer on the script's stack.
    void Answer(const char* answer)
    {
        // The answer string is pushed on the script host's stack before the close message. The
        // designer is expected to take it off, leaving the stack at 0, and to return false.
        lua_State* L = rig.ui.manager->GetScriptHost()->GetLuaState();
        lua_pushstring(L, answer);
        TMessage message(kCloseWindow, "save");
        EXPECT_FALSE(designer->OnMessage(message));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    void Edit(int words)
    {
        // The word count is converted to the slider position that DiyWindow maps over 1..999. So
        // Edit(500) later reads back as 500 through GetValue(kSettingWords).
        TSlider* slider = FindAs<TSlider>("sld_words");
        ASSERT_NE(slider, nullptr);
        slider->SetValue(DiyWindow::PositionOf(words, {1, 999}), false);
    }
    int FileWords(const std::string& file)
    {
        CLessonRecord record;
        if (!record.ReadFile(TSharedString((user / ("custom/" + file)).c_str()), false))
            return -1;
        return record.GetWordCount();
    }
    std::string FileTitle(const std::string& file)
    {
        CLessonRecord record;
        // A failed read is not checked here, so the title comes from an empty record.
        record.ReadFile(TSharedString((user / ("custom/" + file)).c_str()), false);
        return Str(record.GetTitle());
    }
    std::string FileBytes(const std::string& file) { return file_test::ReadBytes(user / ("custom/" + file)); }
    // "(blocked)" where a folder stands in its place.
    std::string Catalogue()
    {
        // The "block:dir.LST" action leaves a folder at this path, reported as "(blocked)" instead
        // of its bytes.
        const std::string path = user / "custom/dir.LST";
        return std::filesystem::is_directory(path) ? "(blocked)" : file_test::ReadBytes(path);
    }
    // -1 is the default when the counter key was never stored.
    int Counter() { return tutor.store->GetInt(DiyWindow::kCounterKey, -1, -1); }
    // "c", "d", "s" for Undo changes, Delete and Start when enabled, "-" when not.
    std::string Buttons()
    {
        // For example, a loaded lesson with no edits gives "-ds" and one with edits gives "cds".
        // After a delete all three are disabled: "---".
        return std::string(Enabled("btn_cancel") ? "c" : "-") + (Enabled("btn_delete") ? "d" : "-") +
               (Enabled("btn_start") ? "s" : "-");
    }
    // Opens the file browser as "btn_import" (lesson files) or the text
    // chooser's import (texts) does, and picks the file of that name, written
    // into the user folder first; an empty name cancels the browse.
    void Pick(const std::string& name, bool text)
    {
        // The fixture goes into the user folder, which is also the home folder the browser opens
        // in, so it is listed. An empty name writes nothing.
        if (!name.empty())
            file_test::WriteBytes(user / name, ImportFixture(name));
        // A text pick is opened by the message the text chooser sends, a lesson-file pick by
        // "btn_import". The browse kind is then expected as 2 or 1 respectively.
        Press(text ? DiyWindow::kImportTextMessage : "btn_import");
        auto* browser = FindAs<FileBrowserDialog>("FileBrowserDialog");
        ASSERT_NE(browser, nullptr) << rig.log.Text();
        EXPECT_EQ(FileBrowserDialog::GetBrowseKind(), text ? 2 : 1);
        // The first shown file entry with exactly this name is activated, and the pick ends there.
        for (FileBrowserEntry* entry : browser->GetShownEntries()) {
            if (entry->kind == FileBrowserEntry::Kind::kFile && Str(entry->name) == name) {
                browser->Activate(entry);
                return;
            }
        }
        // Reaching this point is a failure unless the name was empty. In both cases the browse is
        // cancelled so no browser is left open.
        EXPECT_TRUE(name.empty()) << name << " is not listed";
        browser->BrowseCancel();
    }
    // Runs what was queued for the main script, with DisplayDialog and
    // DoModal answering for the dialogs; gives "title/body" of each dialog.
    std::string RunQueue(const char* enteredTitle = "")
    {
        // The dialog functions are replaced by recorders, and the queue is emptied with
        // table.remove, which takes the last entry each time, so commands run newest first. In the
        // "no" scenario AskToSave was queued before the saved message, so the output reads
        // "error_file_saved_title/error_file_saved ask ".
        return Lua(std::string("gShown = '' gPromptShown = nil\n"
                               "DisplayDialog = function(t) gShown = gShown .. t.title .. '/' .. t.body .. ' ' end\n"
                               "AskToSave = function() gShown = gShown .. 'ask ' end\n"
                               "DoModal = function(s) gPromptShown = gPromptLabel .. '@' .. s return '") +
                   enteredTitle +
                   "' end\n"
                   "while table.getn(gCommandQueue) > 0 do local f = table.remove(gCommandQueue) f() end\n"
                   "return gShown");
    }

    // The temporary user, home and root folder; the lessons live under its "custom" folder.
    file_test::TempFolder user;
    DiyWindow* designer = nullptr;
};

// A null entry gives "", which the case tables use for no selection and no pending selection.
std::string FileOf(const DiyWindow::Entry& entry)
{
    return entry != nullptr ? Str(entry->fileName) : "";
}

// Three listed lessons with files 30000 to 30002. With no counter stored, a new or imported lesson
// gets 30003.mcq and the counter becomes 30004.
const std::vector<Lesson> kThree = {
    {"A", "30000.mcq", 100},
    {"B", "30001.mcq", 200},
    {"C", "30002.mcq", 300},
};

// --- The list ---------------------------------------------------------------------------

TEST(DiyWindowListTest, RowsSliderAndScrolling)
{
    // 19 lessons fill the 19 rows exactly, with no slider. 25 lessons need the slider, and
    // scrolling stops with 25 - 19 = 6 as the first visible index.
    struct Case {
        int count;
        bool slider;
        int lastFirst;  // first visible after scrolling down far
    } const cases[] = {{0, false, 0}, {19, false, 0}, {25, true, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<Lesson> lessons;
        for (int i = 0; i < c.count; ++i) {
            char title[16];
            snprintf(title, sizeof title, "L%02d", i);
            // Two-digit titles sort in the same order as the indexes, so row texts follow the file
            // order.
            lessons.push_back({title, std::to_string(30000 + i) + ".mcq", i + 1});
        }
        ListRig screen(lessons);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // No more rows are shown than the 19 buttons, whatever the lesson count.
        EXPECT_EQ(screen.Rows().size(), static_cast<size_t>(std::min(c.count, 19)));
        EXPECT_EQ(screen.Visible("sliderContent"), c.slider);
        EXPECT_EQ(screen.Visible("ScrollLock"), c.slider);
        // Thirty presses exceed any overflow here, so the first visible index must be clamped at
        // lastFirst; one press up then gives lastFirst - 1, never below 0.
        for (int i = 0; i < 30; ++i)
            screen.Press("btn_scrollDown");
        EXPECT_EQ(designer->GetFirstVisible(), c.lastFirst);
        screen.Press("btn_scrollUp");
        EXPECT_EQ(designer->GetFirstVisible(), std::max(0, c.lastFirst - 1));
        for (int i = 0; i < 30; ++i)
            screen.Press("btn_scrollUp");
        EXPECT_EQ(designer->GetFirstVisible(), 0);
        if (c.slider) {
            // 0.5 x 6 + 0.5 = 3.5: from index 3.
            screen.FindAs<TSlider>("sliderContent")->SetValue(0.5f, false);
            EXPECT_EQ(designer->GetFirstVisible(), 3);
            // The first visible row shows the lesson at index 3, titled "L03".
            EXPECT_EQ(screen.Rows().front(), "L03");
        }
    }
}

TEST(DiyWindowListTest, SortedStablyAndEscapedAndOnlyTheUsersMode)
{
    // The last lesson's mode is "TENKEY", so it is left out of the rows but still counted among
    // all lessons.
    ListRig screen({{"Banana", "1.mcq", 1},
                    {"apple", "2.mcq", 1},
                    {"Apple", "3.mcq", 1},
                    {"12<34", "4.mcq", 1},
                    {"pad", "5.mcq", 1, "TENKEY"}});
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // The file's order stays among equal names; the mark-up sign is shown
    // as itself.
    EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"12\\<34", "apple", "Apple", "Banana"}));
    // All five, including the TENKEY lesson the rows leave out.
    EXPECT_EQ(designer->GetAllLessons().size(), 5u);
    std::vector<DiyWindow::Entry> list = designer->GetShownLessons();
    // list[0] is the "12<34" lesson, so index 1 is the start of the apple group. The new "APPLE"
    // landing there puts it before "apple" and "Apple".
    DiyWindow::InsertSorted(Content::Create("APPLE", "9.mcq", {}, 0), list);
    EXPECT_EQ(Str(list[1]->name), "APPLE") << "a new lesson comes before those of its name";
}

// A lesson whose own text is in one language is listed to the learners of
// that language only, and keeps its language when the designer rewrites the
// catalogue.
TEST(DiyWindowListTest, OnlyTheLessonsOfTheLearnersLanguage)
{
    // The same three lessons for an English and a Spanish learner. "Words" has no language column,
    // so both see it.
    for (bool spanish : {false, true}) {
        SCOPED_TRACE(spanish ? "Spanish" : "English");
        ListRig screen(
            {{"Park", "1.mcq", 1, "STANDARD\tEN"}, {"Parque", "2.mcq", 1, "STANDARD\tSP"}, {"Words", "3.mcq", 1}});
        screen.Doc().GetProfile().SetSpanish(spanish);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        EXPECT_EQ(screen.Rows(), (std::vector<std::string>{spanish ? "Parque" : "Park", "Words"}));
        // The other language's lesson is still held, so the rewrite below can keep it.
        EXPECT_EQ(designer->GetAllLessons().size(), 3u);
        // The rewritten catalogue keeps each language column and writes none for "Words", giving
        // back the lines the rig wrote.
        ASSERT_TRUE(designer->WriteCatalogue());
        EXPECT_EQ(file_test::ReadBytes(screen.user / "custom/dir.LST"),
                  "\"Park\"\t1.mcq\tstandard\tSTANDARD\tEN\n\"Parque\"\t2.mcq\tstandard\tSTANDARD\tSP\n"
                  "\"Words\"\t3.mcq\tstandard\tSTANDARD\n");
    }
}

// --- Choosing, saving, undoing ----------------------------------------------------------

TEST(DiyWindowListTest, Scenarios)
{
    // The catalogue lines the rig writes for kThree; most cases expect the catalogue unchanged as
    // "three".
    const std::string a = "\"A\"\t30000.mcq\tstandard\tSTANDARD\n";
    const std::string b = "\"B\"\t30001.mcq\tstandard\tSTANDARD\n";
    const std::string c3 = "\"C\"\t30002.mcq\tstandard\tSTANDARD\n";
    const std::string three = a + b + c3;
    // Actions: "click:<row>", "edit:<words>", "yes", "no" (answers to the
    // save question), "save", "cancel", "delete", "block:<file>" (a folder
    // where the file is, so that writing it fails), "counter:<n>" (the
    // counter set back), "stray:<file>" (a lesson file the catalogue does not
    // list), "pick:<file>" (a lesson file chosen in the file browser; none:
    // the browse cancelled), "text:<file>" (a text chosen there).
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        // File names from FileOf: the lesson shown and the one waiting for the save question; ""
        // for none.
        std::string selection, pending;
        // Whether a lesson's file is loaded in the form, and whether the form has edits not yet
        // written.
        bool loaded, unsaved;
        // The word counts read back from 30000.mcq to 30004.mcq. For example, a "no" after editing
        // 30000 to 500 writes 500 there.
        std::vector<int> words;  // in 30000..30004.mcq (-1: none)
        // What kSettingWords shows; 7 means the template's count is in the form.
        int shownWords;
        std::string content;  // the designer's text
        // RunQueue's output, in the order it runs the queued commands.
        std::string dialogs;
        std::string catalogue;
        int counter;  // "DiyCounter" (-1: none)
        // The Buttons() string, for example "cds" while edits are unsaved.
        std::string buttons;
    } const cases[] = {
        {"click a row",
         {"click:0"},
         "30000.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         100,
         "A text",
         "",
         three,
         -1,
         "-ds"},
        {"edit, then another row: pending",
         {"click:0", "edit:500", "click:1"},
         "30001.mcq",
         "30000.mcq",
         true,
         true,
         {100, 200, 300, -1, -1},
         500,
         "A text",
         "ask ",
         three,
         -1,
         "cds"},
        {"a third click keeps the pending lesson",
         {"click:0", "edit:500", "click:1", "click:2"},
         "30002.mcq",
         "30000.mcq",
         true,
         true,
         {100, 200, 300, -1, -1},
         500,
         "A text",
         "ask ",
         three,
         -1,
         "cds"},
        {"no: the edits are saved, the clicked lesson shown",
         {"click:0", "edit:500", "click:1", "no"},
         "30001.mcq",
         "",
         true,
         false,
         {500, 200, 300, -1, -1},
         200,
         "B text",
         "error_file_saved_title/error_file_saved ask ",
         three,
         -1,
         "-ds"},
        {"no after a third click: the third lesson shown",
         {"click:0", "edit:500", "click:1", "click:2", "no"},
         "30002.mcq",
         "",
         true,
         false,
         {500, 200, 300, -1, -1},
         300,
         "C text",
         "error_file_saved_title/error_file_saved ask ",
         three,
         -1,
         "-ds"},
        {"yes, Cancel, edit, Save: the clicked lesson is written, not the old one",
         {"click:0", "edit:500", "click:1", "yes", "cancel", "edit:600", "save"},
         "30001.mcq",
         "",
         true,
         false,
         {100, 600, 300, -1, -1},
         600,
         "B text",
         "error_file_saved_title/error_file_saved ask ",
         three,
         -1,
         "-ds"},
        {"the same row again does nothing",
         {"click:0", "edit:500", "click:0"},
         "30000.mcq",
         "",
         true,
         true,
         {100, 200, 300, -1, -1},
         500,
         "A text",
         "",
         three,
         -1,
         "cds"},
        {"save",
         {"click:2", "edit:42", "save"},
         "30002.mcq",
         "",
         true,
         false,
         {100, 200, 42, -1, -1},
         42,
         "C text",
         "error_file_saved_title/error_file_saved ",
         three,
         -1,
         "-ds"},
        {"a failed save keeps the edits",
         {"click:0", "edit:500", "block:30000.mcq", "save"},
         "30000.mcq",
         "",
         true,
         true,
         {-1, 200, 300, -1, -1},
         500,
         "A text",
         "error_file_not_saved_title/error_file_not_saved ",
         three,
         -1,
         "cds"},
        {"a failed save undoes the pending switch",
         {"click:0", "edit:500", "click:1", "block:30000.mcq", "no"},
         "30000.mcq",
         "",
         true,
         true,
         {-1, 200, 300, -1, -1},
         500,
         "A text",
         "error_file_not_saved_title/error_file_not_saved ask ",
         three,
         -1,
         "cds"},
        // The list of the lessons cannot be written: the lesson's file is,
        // but the save is not told as done; the failure is told once until a
        // write works, and again for every Save asked for.
        {"a save whose list cannot be written says so",
         {"click:2", "edit:42", "block:dir.LST", "save", "edit:43", "save"},
         "30002.mcq",
         "",
         true,
         false,
         {100, 200, 43, -1, -1},
         43,
         "C text",
         "error_list_not_saved_title/error_list_not_saved error_list_not_saved_title/error_list_not_saved ",
         "(blocked)",
         -1,
         "-ds"},
        {"deletes whose list cannot be written say so once",
         {"click:1", "block:dir.LST", "delete", "click:0", "delete"},
         "",
         "",
         false,
         false,
         {-1, -1, 300, -1, -1},
         7,
         "Template text",
         "error_list_not_saved_title/error_list_not_saved ",
         "(blocked)",
         -1,
         "---"},
        {"cancel reloads",
         {"click:1", "edit:5", "cancel"},
         "30001.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         200,
         "B text",
         "",
         three,
         -1,
         "-ds"},
        // Nothing of the deleted lesson stays: the form shows the template,
        // and nothing can be undone, deleted or started.
        {"delete",
         {"click:1", "delete"},
         "",
         "",
         false,
         false,
         {100, -1, 300, -1, -1},
         7,
         "Template text",
         "",
         a + c3,
         -1,
         "---"},
        {"delete after an edit",
         {"click:1", "edit:5", "delete"},
         "",
         "",
         false,
         false,
         {100, -1, 300, -1, -1},
         7,
         "Template text",
         "",
         a + c3,
         -1,
         "---"},
        // Lesson files picked in the file browser.
        {"import a lesson file: the next number, selected",
         {"click:1", "pick:good.mcq"},
         "30003.mcq",
         "",
         true,
         false,
         {100, 200, 300, 77, -1},
         77,
         "Mine text",
         "",
         three + "\"Mine\"\t30003.mcq\tstandard\tSTANDARD\n",
         30004,
         "-ds"},
        {"the counter set back beside 30000.mcq and a file not listed",
         {"counter:30000", "stray:30003.mcq", "pick:good.mcq"},
         "30004.mcq",
         "",
         true,
         false,
         {100, 200, 300, 1, 77},
         77,
         "Mine text",
         "",
         three + "\"Mine\"\t30004.mcq\tstandard\tSTANDARD\n",
         30005,
         "-ds"},
        {"a transcription is refused, the edits stay",
         {"click:0", "edit:500", "pick:copy.mcq"},
         "30000.mcq",
         "",
         true,
         true,
         {100, 200, 300, -1, -1},
         500,
         "A text",
         "error_import_failed_title/error_import_failed_dict_transc ",
         three,
         -1,
         "cds"},
        {"a file that is no lesson is refused",
         {"pick:junk.mcq"},
         "",
         "",
         false,
         false,
         {100, 200, 300, -1, -1},
         7,
         "Template text",
         "error_import_failed_title/error_import_failed_general ",
         three,
         -1,
         "---"},
        {"the browse cancelled",
         {"click:1", "pick:"},
         "30001.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         200,
         "B text",
         "",
         three,
         -1,
         "-ds"},
        // Texts picked there: the lesson's text until it is saved.
        {"a text",
         {"click:0", "text:a.txt"},
         "30000.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         100,
         "one\ntwo",
         "",
         three,
         -1,
         "-ds"},
        {"a name ending .DOCX is a document (this one unreadable)",
         {"click:0", "text:A.DOCX"},
         "30000.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         100,
         "A text",
         "error_import_failed_title/error_import_failed_general ",
         three,
         -1,
         "-ds"},
        {"a.docx.txt is text",
         {"click:0", "text:a.docx.txt"},
         "30000.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         100,
         "words",
         "",
         three,
         -1,
         "-ds"},
        {"a zero byte: no text",
         {"click:0", "text:zero.txt"},
         "30000.mcq",
         "",
         true,
         false,
         {100, 200, 300, -1, -1},
         100,
         "A text",
         "error_import_failed_title/error_import_failed_general ",
         three,
         -1,
         "-ds"},
    };
    // Every case starts from a fresh rig with kThree, so files, catalogue and counter never carry
    // over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        for (const std::string& action : c.actions) {
            // The verb is the text before the first ':' and the argument what follows. "yes" has
            // no colon and gets an empty argument; "pick:" gets an empty one too, which cancels
            // the browse.
            const std::string verb = action.substr(0, action.find(':'));
            const std::string arg = action.find(':') != std::string::npos ? action.substr(action.find(':') + 1) : "";
            if (verb == "click")
                screen.Press("btn_file" + arg);
            else if (verb == "edit")
                screen.Edit(std::stoi(arg));
            else if (verb == "yes" || verb == "no")
                screen.Answer(verb.c_str());
            else if (verb == "save")
                designer->Save(false);
            else if (verb == "cancel")
                designer->Cancel();
            else if (verb == "delete")
                designer->Delete();
            else if (verb == "block") {
                // Replacing the file with a folder of the same name makes every write to it fail.
                // FileWords then gives -1 there, and Catalogue "(blocked)" for dir.LST.
                std::filesystem::remove(screen.user / ("custom/" + arg));
                std::filesystem::create_directory(screen.user / ("custom/" + arg));
            } else if (verb == "counter")
                screen.tutor.store->SetInt(DiyWindow::kCounterKey, std::stoi(arg), -1, false);
            else if (verb == "stray")
                file_test::WriteBytes(screen.user / ("custom/" + arg), Record("Stray", 1).FileBytes());
            else if (verb == "pick" || verb == "text")
                screen.Pick(arg, verb == "text");
            else
                FAIL() << action;
        }
        // State is checked before RunQueue, which comes last because it empties the queue as it
        // runs it.
        EXPECT_EQ(FileOf(designer->GetSelection()), c.selection);
        EXPECT_EQ(FileOf(designer->GetPendingSelection()), c.pending);
        EXPECT_EQ(designer->IsLessonLoaded(), c.loaded);
        EXPECT_EQ(designer->IsUnsaved(), c.unsaved);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(screen.FileWords(std::to_string(30000 + i) + ".mcq"), c.words[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), c.shownWords);
        EXPECT_EQ(Str(designer->GetContent()), c.content);
        EXPECT_EQ(screen.Catalogue(), c.catalogue);
        EXPECT_EQ(screen.Counter(), c.counter);
        EXPECT_EQ(screen.Buttons(), c.buttons);
        EXPECT_EQ(screen.RunQueue(), c.dialogs);
    }
}

// The catalogue says which lessons are speed tests: Save writes the kind the
// lesson has now.
TEST(DiyWindowListTest, SaveListsTheLessonsKindInTheCatalogue)
{
    // The lesson is selected through its row, and Save is then called once per format.
    ListRig screen(kThree);
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    screen.Press("btn_file0");
    for (const char* format : {"speed", "standard"}) {
        SCOPED_TRACE(format);
        // Each Save must leave nothing unsaved and write the chosen kind as the third catalogue
        // column of lesson A's line.
        designer->SetFormat(format);
        designer->Save(false);
        EXPECT_FALSE(designer->IsUnsaved());
        EXPECT_NE(screen.Catalogue().find(std::string("\"A\"\t30000.mcq\t") + format + "\tSTANDARD\n"),
                  std::string::npos)
            << screen.Catalogue();
    }
}

TEST(DiyWindowListTest, RowMessagesOnlyForRowsZeroToEighteen)
{
    // Files 0.mcq to 18.mcq with words i + 1, titled L100 to L118, so the sorted rows match the
    // indexes. Row k must select k.mcq and show k + 1 words.
    std::vector<Lesson> lessons;
    for (int i = 0; i < 19; ++i)
        lessons.push_back({"L" + std::to_string(100 + i), std::to_string(i) + ".mcq", i + 1});
    ListRig screen(lessons);
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    for (int k = 0; k < 19; ++k) {
        screen.Press("btn_file" + std::to_string(k));
        EXPECT_EQ(FileOf(designer->GetSelection()), std::to_string(k) + ".mcq");
        EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), k + 1);
    }
    // Names that are out of range, negative, numberless, followed by extra characters, spaced or
    // zero-padded. ClickRow refuses each, and the selection stays at 18.mcq from the last valid
    // press.
    for (const char* bad : {"btn_file19", "btn_file-1", "btn_file", "btn_file1x", "btn_file 3", "btn_file007"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(designer->ClickRow(bad));
        EXPECT_EQ(FileOf(designer->GetSelection()), "18.mcq");
    }
}

TEST(DiyWindowListTest, DeletingTheLastLessonDisablesDeleteAndStart)
{
    // One lesson only. Deleting it must disable Delete and Start, empty the rows and the
    // catalogue, remove its file, and show the template's 7 words.
    ListRig screen({{"Only", "30000.mcq", 4}});
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    screen.Press("btn_file0");
    EXPECT_TRUE(screen.Enabled("btn_delete"));
    EXPECT_TRUE(screen.Enabled("btn_start"));
    designer->Delete();
    EXPECT_FALSE(screen.Enabled("btn_delete"));
    EXPECT_FALSE(screen.Enabled("btn_start"));
    EXPECT_FALSE(designer->IsLessonLoaded());
    EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), 7) << "the template, not the lesson deleted";
    EXPECT_TRUE(screen.Rows().empty());
    EXPECT_EQ(screen.Catalogue(), "");
    EXPECT_FALSE(std::filesystem::exists(screen.user / "custom/30000.mcq"));
}

// --- New lessons ------------------------------------------------------------------------

TEST(DiyWindowNewTest, FilesNumbersAndCatalogue)
{
    // For each case, the counter before (-1 for none) and the file number New is expected to use.
    // The counter afterwards is that number plus 1.
    struct Case {
        const char* what;
        std::vector<Lesson> lessons;
        int counter;  // "DiyCounter" before (-1: none)
        std::string file;
        int counterAfter;
    } const cases[] = {
        {"a fresh installation", {}, -1, "30000.mcq", 30001},
        {"the counter's number", {}, 30007, "30007.mcq", 30008},
        {"a lost counter passes the lessons' numbers", kThree, -1, "30003.mcq", 30004},
        {"a counter set back passes a file not listed", {{"X", "30000.mcq", 1}}, -1, "30001.mcq", 30002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the "not listed" case the catalogue is emptied after the rig wrote 30000.mcq. With no
        // counter, New must still skip that file and use 30001.mcq.
        ListRig screen(c.lessons);
        if (c.counter >= 0)
            screen.tutor.store->SetInt(DiyWindow::kCounterKey, c.counter, -1, false);
        if (std::string(c.what).find("not listed") != std::string::npos)
            file_test::WriteBytes(screen.user / "custom/dir.LST", "");
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // The new lesson is filed under this title with the template's 7 words, listed as
        // standard, and loaded with nothing unsaved.
        designer->New("Apple", false);
        EXPECT_EQ(screen.Counter(), c.counterAfter);
        EXPECT_EQ(FileOf(designer->GetSelection()), c.file);
        EXPECT_EQ(screen.FileTitle(c.file), "Apple");
        EXPECT_EQ(screen.FileWords(c.file), 7) << "from the template";
        EXPECT_NE(screen.Catalogue().find("\"Apple\"\t" + c.file + "\tstandard\tSTANDARD\n"), std::string::npos);
        EXPECT_TRUE(designer->IsLessonLoaded());
        EXPECT_FALSE(designer->IsUnsaved());
    }
}

TEST(DiyWindowNewTest, AFailedWriteAddsNothing)
{
    ListRig screen(kThree);
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // The lesson folder is gone and a file stands in its place.
    std::filesystem::rename(screen.user / "custom", screen.user / "kept");
    file_test::WriteBytes(screen.user / "custom", "x");
    designer->New("Apple", false);
    EXPECT_EQ(designer->GetAllLessons().size(), 3u);
    EXPECT_EQ(designer->GetSelection(), nullptr);
    EXPECT_FALSE(designer->IsLessonLoaded());
    EXPECT_EQ(file_test::ReadBytes(screen.user / "custom"), "x");
    EXPECT_EQ(screen.RunQueue(), "error_file_not_saved_title/error_file_not_saved ");
}

// The title prompt is a script of its own; here one that answers at once.
// Nothing else happens after Save: the main script, woken, asks and goes on.
TEST(DiyWindowNewTest, SaveWithNoFileAsksATitleThenFilesTheEditsUnderIt)
{
    // The prompt's return value in Lua source form: a title, an empty string, and nil. Only a
    // non-empty title makes a lesson.
    struct Case {
        const char* answer;  // what the prompt returns, in Lua
        bool made;
    } const cases[] = {{"'T'", true}, {"''", false}, {"nil", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ListRig screen(kThree);
        // The stub prompt records the label it was given and closes at once with gAnswer.
        screen.Write("scripts/entertext.lua", "gPromptSeen = gPromptLabel CloseWindow(gAnswer)\n");
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // gAnswer is set in the script state before Save, so the stub can return it when the main
        // script runs the prompt.
        ASSERT_EQ(screen.Lua(std::string("gAnswer = ") + c.answer), "");
        // Nothing is selected, so Save has no file and must ask for a title. The edit to 321 words
        // is what the new lesson should receive.
        screen.Edit(321);
        designer->Save(true);
        EXPECT_TRUE(designer->IsQuitSet());
        // The passes let the woken main script run the prompt, take its answer and go on to save
        // or not.
        for (int i = 0; i < 4; ++i)
            screen.Pass();
        EXPECT_EQ(screen.Lua("return gPromptSeen"), "diy_enter_lessonname");
        // The prompt is closed; a lesson made says it was saved.
        EXPECT_EQ(screen.Depth(), c.made ? 2 : 1);
        // "errorbody" belongs to the saved message, which is open only when a lesson was made.
        // Clicking "ok" closes it, back to depth 1.
        EXPECT_EQ(screen.Find("errorbody") != nullptr, c.made);
        if (c.made) {
            ASSERT_TRUE(screen.ClickWindow("ok"));
            screen.Settle();
            EXPECT_EQ(screen.Depth(), 1);
        }
        if (c.made) {
            // kThree takes 30000 to 30002, so the new lesson is 30003.mcq, holding the edited 321
            // words and the title "T", and is listed and selected.
            EXPECT_EQ(screen.FileWords("30003.mcq"), 321);
            EXPECT_EQ(screen.FileTitle("30003.mcq"), "T");
            EXPECT_EQ(screen.Shown("txt_title_txt"), "T");
            EXPECT_EQ(FileOf(designer->GetSelection()), "30003.mcq");
            EXPECT_EQ(screen.Rows(), (std::vector<std::string>{"A", "B", "C", "T"}));
            EXPECT_NE(screen.Catalogue().find("\"T\"\t30003.mcq\tstandard\tSTANDARD\n"), std::string::npos);
            EXPECT_FALSE(designer->IsUnsaved());
        } else {
            // A refused title must clear the quit flag that Save(true) set, write no file and keep
            // the edits unsaved.
            EXPECT_FALSE(designer->IsQuitSet()) << "ResetQuitFlag";
            EXPECT_FALSE(std::filesystem::exists(screen.user / "custom/30003.mcq"));
            EXPECT_EQ(screen.Rows().size(), 3u);
            EXPECT_TRUE(designer->IsUnsaved());
        }
        // None of the three answers, nil included, should raise a script error.
        EXPECT_FALSE(screen.rig.log.Has("Lua error")) << screen.rig.log.Text();
    }
}

}  // namespace

namespace {

// --- Imports ----------------------------------------------------------------------------

TEST(DiyWindowImportTest, TextFiles)
{
    // A file name and its bytes, and the content the designer should then hold. An empty content
    // means the import is refused and nothing changes.
    struct Case {
        const char* what;
        const char* name;  // in a folder of its own; "" a path to nothing
        std::string bytes;
        std::string content;  // empty: refused, nothing changes
    } const cases[] = {
        {"plain text, a CR LF as one line end", "a.txt", "one\r\ntwo", "one\ntwo"},
        {"UTF-16 with its mark", "u.txt", std::string("\xFF\xFEh\0i\0", 6), "hi"},
        {"UTF-8", "n.txt", "ni\xC3\xB1o", "ni\xF1o"},
        {"a zero byte", "z.txt", std::string("ab\0cd", 5), ""},
        {"empty", "e.txt", "", ""},
        {"a name ending .DOCX is a document (this one unreadable)", "A.DOCX", "words", ""},
        {"a.docx.txt is text", "a.docx.txt", "words", "words"},
        {"no such file", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // Row 0 is selected and its content and text choice changed first. The source recorded
        // next can then show that a refused import leaves it as it was.
        screen.Press("btn_file0");
        designer->GetLesson().SetContent("before");
        designer->ChangeText("fiction");
        const int32_t source = designer->GetSource();
        // An empty name keeps this path, where nothing is ever written. The other files go in a
        // folder of their own under the user folder.
        std::string path = screen.user / "missing.txt";
        if (*c.name != '\0') {
            path = screen.user / (std::string("in/") + c.name);
            file_test::WriteBytes(path, c.bytes);
        }
        // ImportText returns true exactly when the case expects content.
        EXPECT_EQ(designer->ImportText(TSharedString(path.c_str())), !c.content.empty());
        if (c.content.empty()) {
            // A refused import keeps the earlier source and queues the general import error.
            EXPECT_EQ(designer->GetSource(), source);
            EXPECT_EQ(screen.RunQueue(), "error_import_failed_title/error_import_failed_general ");
        } else {
            EXPECT_EQ(Str(designer->GetContent()), c.content);
            EXPECT_EQ(Str(designer->GetLesson().GetContent()), c.content);
            // An accepted text marks the lesson's source as an import, and queues no dialog.
            EXPECT_EQ(designer->GetSource(), DiyWindow::kImportSource);
            EXPECT_EQ(designer->GetSourceFlag(), DiyWindow::kSourceFlagImport);
            EXPECT_EQ(screen.RunQueue(), "");
        }
    }
}

// A lesson file holds at most 16 MiB: a text picked in the file browser that
// would make a longer one is refused like an unreadable file.
TEST(DiyWindowImportTest, ATextTooLongForALessonFileIsRefused)
{
    // "full.txt" is exactly kMaxLessonFileSize bytes of text, which makes a lesson file longer
    // than the limit; "big.txt" is one byte more. Both must leave lesson A's text in place.
    for (const char* name : {"full.txt", "big.txt"}) {
        SCOPED_TRACE(name);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        screen.Press("btn_file0");
        screen.Pick(name, true);
        EXPECT_EQ(Str(designer->GetContent()), "A text");
        EXPECT_EQ(Str(designer->GetLesson().GetContent()), "A text");
        // The source flag must not switch to import for a refused text.
        EXPECT_NE(designer->GetSourceFlag(), DiyWindow::kSourceFlagImport);
        EXPECT_EQ(screen.RunQueue(), "error_import_failed_title/error_import_failed_general ");
    }
}

TEST(DiyWindowImportTest, APipeOrAFolderIsRefusedWithoutWaiting)
{
    ListRig screen(kThree);
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // Opening a FIFO for reading with no writer blocks, so ImportText must reject it, and the
    // folder after it, without waiting on either.
    const std::string pipe = screen.user / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(designer->ImportText(TSharedString(pipe.c_str())));
    EXPECT_FALSE(designer->ImportText(TSharedString(screen.user.Path().c_str())));
}

TEST(DiyWindowImportTest, LessonFiles)
{
    // One record of each kind: a transcription, a dictation, and a speed test marked by
    // kSpeedLessonType. Transcriptions and dictations are refused with the dict_transc message.
    CLessonRecord transcription = Record("Copy", 5);
    transcription.SetTranscription(true);
    CLessonRecord dictation = Record("Listen", 5);
    dictation.SetDictation(true);
    CLessonRecord speed = Record("Fast", 9);
    speed.SetLessonType(DiyWindow::kSpeedLessonType);
    struct Case {
        const char* what;
        std::string bytes;
        std::string dialogs;
        // The line an accepted import adds; its third column is "speed" or "standard" from the
        // imported lesson's type.
        std::string line;  // the new catalogue line; empty: nothing added
    } const cases[] = {
        {"a lesson", Record("Mine", 77).FileBytes(), "", "\"Mine\"\t30003.mcq\tstandard\tSTANDARD\n"},
        {"a speed test", speed.FileBytes(), "", "\"Fast\"\t30003.mcq\tspeed\tSTANDARD\n"},
        {"a transcription", transcription.FileBytes(), "error_import_failed_title/error_import_failed_dict_transc ",
         ""},
        {"a dictation", dictation.FileBytes(), "error_import_failed_title/error_import_failed_dict_transc ", ""},
        {"not a lesson file", "junk", "error_import_failed_title/error_import_failed_general ", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // The catalogue is kept so a refused import can be shown to leave it byte for byte.
        const std::string before = screen.Catalogue();
        const std::string path = screen.user / "import.mcq";
        file_test::WriteBytes(path, c.bytes);
        EXPECT_EQ(designer->ImportLessonFile(TSharedString(path.c_str())), !c.line.empty());
        EXPECT_EQ(screen.RunQueue(), c.dialogs);
        // A refused import adds no lesson and loads nothing.
        if (c.line.empty()) {
            EXPECT_EQ(screen.Catalogue(), before);
            EXPECT_EQ(designer->GetAllLessons().size(), 3u);
            EXPECT_FALSE(designer->IsLessonLoaded());
            continue;
        }
        EXPECT_NE(screen.Catalogue().find(c.line), std::string::npos) << screen.Catalogue();
        // An accepted import is selected and loaded as 30003.mcq, a byte-for-byte copy of the
        // picked file, and the counter moves on to 30004.
        EXPECT_EQ(FileOf(designer->GetSelection()), "30003.mcq");
        EXPECT_TRUE(designer->IsLessonLoaded());
        EXPECT_EQ(screen.FileBytes("30003.mcq"), c.bytes);
        EXPECT_EQ(screen.Counter(), 30004);
    }
}

}  // namespace

namespace {

// --- Starting the lesson ----------------------------------------------------------------

// "btn_start": the lesson as edited is typed in a new lesson screen over the
// designer, marked as the designer's, so that leaving it comes back here.
TEST(DiyWindowLaunchTest, TheLessonAsEditedIsTypedInANewLessonScreenThatReturnsHere)
{
    // The format set on the lesson and the "where from" value the app must then hold. A speed
    // format gives FROMSPEED, the others FROMDOITYOURSELF.
    struct Case {
        const char* format;
        const char* whereFrom;
    } const cases[] = {{"speed", "FROMSPEED"}, {"standard", "FROMDOITYOURSELF"}, {"dictation", "FROMDOITYOURSELF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // Row 1 is lesson B with 200 words. The format and the word edit are applied without
        // saving, so the lesson started must carry the edited 42 words.
        screen.Press("btn_file1");
        designer->SetFormat(c.format);
        screen.Edit(42);
        // Calls recorded before the press are dropped, so anything left afterwards comes from the
        // launch.
        screen.runs.calls.clear();
        screen.Press("btn_start");
        EXPECT_EQ(Str(screen.app->GetWhereFrom()), c.whereFrom);
        LessonWindow* window = LessonWindow::GetCurrent();
        ASSERT_NE(window, nullptr) << screen.rig.log.Text();
        // The new lesson screen must be marked as the designer's, sit over it at depth 2, and have
        // a run started.
        EXPECT_TRUE(window->m_bFromDesigner);
        EXPECT_EQ(screen.Depth(), 2) << "over the designer";
        const CLessonRecord& lesson = screen.Doc().GetHistory().GetCurrentLesson();
        EXPECT_EQ(Str(lesson.GetTitle()), "B");
        EXPECT_EQ(lesson.GetWordCount(), 42) << "the lesson as edited";
        EXPECT_NE(window->m_pRun, nullptr) << "launched";
        EXPECT_FALSE(screen.runs.calls.empty());

        // Leaving the lesson screen must remove it, leaving neither player nor speed window. The
        // same designer is back on top at depth 1.
        window->GoBack();
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 1);
        EXPECT_EQ(screen.Find("player_window"), nullptr);
        EXPECT_EQ(screen.Find("speed_window"), nullptr);
        EXPECT_EQ(screen.FindAs<DiyWindow>("designer"), designer);
    }
}

// A lesson screen that does not open starts nothing, and one left from
// before belongs to another screen: it is neither marked nor started.
TEST(DiyWindowLaunchTest, NothingStartsWhenTheLessonScreenDoesNotOpen)
{
    // Run once with no lesson screen open and once with one opened beforehand. In both, the broken
    // lesson screen script keeps a new one from opening.
    for (bool before : {false, true}) {
        SCOPED_TRACE(before ? "a lesson screen from before" : "none");
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        screen.Press("btn_file1");
        LessonWindow* old = before ? screen.OpenScreen() : nullptr;
        EXPECT_EQ(old != nullptr, before);
        // The lesson screen's script is overwritten so that it raises an error when pressing Start
        // tries to open the screen.
        screen.Write("scripts/lessonwindow.lua", "error('the lesson screen is broken')\n");
        screen.runs.calls.clear();
        screen.rig.log.Clear();
        screen.Press("btn_start");
        EXPECT_TRUE(screen.rig.log.Has("the lesson screen did not open")) << screen.rig.log.Text();
        // The current lesson screen stays as it was: none, or the earlier one, which must not be
        // marked as the designer's.
        EXPECT_EQ(LessonWindow::GetCurrent(), old);
        if (old != nullptr) {
            EXPECT_FALSE(old->m_bFromDesigner);
        }
        EXPECT_TRUE(screen.runs.calls.empty());
        // No run starts. The current lesson is B as loaded, with its 200 words, since no edit was
        // made.
        EXPECT_EQ(screen.Doc().GetHistory().GetCurrentLesson().GetWordCount(), 200) << "the lesson as edited";
    }
}

}  // namespace
