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
#include "tests/screens/screen_test_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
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

struct Lesson {
    std::string title;
    std::string file;  // in "user:custom/"
    int words;
    std::string mode = "STANDARD";
};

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
    return record;
}

class ListRig : public ScreenRig {
public:
    explicit ListRig(const std::vector<Lesson>& lessons)
    {
        std::filesystem::create_directories(user / "custom");
        SetRootDirectories(user.Path(), user.Path(), user.Path());
        tutor.store->Prefs().SetString("name", "Ana", 0, false);
        tutor.prefs->SetCurrentUser(0);
        EXPECT_TRUE(Doc().UserLogin());
        std::string catalogue;
        for (const Lesson& lesson : lessons) {
            catalogue += "\"" + lesson.title + "\"\t" + lesson.file + "\tstandard\t" + lesson.mode + "\n";
            file_test::WriteBytes(user / ("custom/" + lesson.file), Record(lesson.title, lesson.words).FileBytes());
        }
        file_test::WriteBytes(user / "custom/dir.LST", catalogue);
        Write(DiyWindow::kTemplateFile, Record("Template", 7).FileBytes());
    }
    ~ListRig() { SetRootDirectories("", "", ""); }

    DiyWindow* Open()
    {
        EXPECT_EQ(Lua(kListScreen), "");
        designer = FindAs<DiyWindow>("designer");
        return designer;
    }
    // The names the visible rows show, in order.
    std::vector<std::string> Rows()
    {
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
        TMessage message(kButtonPress, TSharedString(name.c_str()), Find(name.c_str()));
        designer->OnMessage(message);
    }
    // The save question closes with this answer on the script's stack.
    void Answer(const char* answer)
    {
        lua_State* L = rig.ui.manager->GetScriptHost()->GetLuaState();
        lua_pushstring(L, answer);
        TMessage message(kCloseWindow, "save");
        EXPECT_FALSE(designer->OnMessage(message));
        EXPECT_EQ(lua_gettop(L), 0);
    }
    void Edit(int words)
    {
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
        record.ReadFile(TSharedString((user / ("custom/" + file)).c_str()), false);
        return Str(record.GetTitle());
    }
    std::string FileBytes(const std::string& file) { return file_test::ReadBytes(user / ("custom/" + file)); }
    std::string Catalogue() { return file_test::ReadBytes(user / "custom/dir.LST"); }
    int Counter() { return tutor.store->GetInt(DiyWindow::kCounterKey, -1, -1); }
    // Runs what was queued for the main script, with DisplayDialog and
    // DoModal answering for the dialogs; gives "title/body" of each dialog.
    std::string RunQueue(const char* enteredTitle = "")
    {
        return Lua(std::string("gShown = '' gPromptShown = nil\n"
                               "DisplayDialog = function(t) gShown = gShown .. t.title .. '/' .. t.body .. ' ' end\n"
                               "AskToSave = function() gShown = gShown .. 'ask ' end\n"
                               "DoModal = function(s) gPromptShown = gPromptLabel .. '@' .. s return '") +
                   enteredTitle +
                   "' end\n"
                   "while table.getn(gCommandQueue) > 0 do local f = table.remove(gCommandQueue) f() end\n"
                   "return gShown");
    }

    file_test::TempFolder user;
    DiyWindow* designer = nullptr;
};

std::string FileOf(const DiyWindow::Entry& entry)
{
    return entry != nullptr ? Str(entry->fileName) : "";
}

const std::vector<Lesson> kThree = {
    {"A", "30000.mcq", 100},
    {"B", "30001.mcq", 200},
    {"C", "30002.mcq", 300},
};

// --- The list ---------------------------------------------------------------------------

TEST(DiyWindowListTest, RowsSliderAndScrolling)
{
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
            lessons.push_back({title, std::to_string(30000 + i) + ".mcq", i + 1});
        }
        ListRig screen(lessons);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        EXPECT_EQ(screen.Rows().size(), static_cast<size_t>(std::min(c.count, 19)));
        EXPECT_EQ(screen.Visible("sliderContent"), c.slider);
        EXPECT_EQ(screen.Visible("ScrollLock"), c.slider);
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
            EXPECT_EQ(screen.Rows().front(), "L03");
        }
    }
}

TEST(DiyWindowListTest, SortedStablyAndEscapedAndOnlyTheUsersMode)
{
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
    EXPECT_EQ(designer->GetAllLessons().size(), 5u);
    std::vector<DiyWindow::Entry> list = designer->GetShownLessons();
    DiyWindow::InsertSorted(Content::Create("APPLE", "9.mcq", {}, 0), list);
    EXPECT_EQ(Str(list[1]->name), "APPLE") << "a new lesson comes before those of its name";
}

// --- Choosing, saving, undoing ----------------------------------------------------------

TEST(DiyWindowListTest, Scenarios)
{
    // Actions: "click:<row>", "edit:<words>", "yes", "no" (answers to the
    // save question), "save", "cancel", "delete", "block:<file>" (a folder
    // where the file is, so that writing it fails), "new:<title>",
    // "keep:<title>" (New keeping the edits).
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        std::string selection, pending;
        bool loaded, unsaved;
        std::vector<int> words;  // in 30000..30002.mcq (-1: none)
        int shownWords;
        std::string dialogs;
    } const cases[] = {
        {"click a row", {"click:0"}, "30000.mcq", "", true, false, {100, 200, 300}, 100, ""},
        {"edit, then another row: pending",
         {"click:0", "edit:500", "click:1"},
         "30001.mcq",
         "30000.mcq",
         true,
         true,
         {100, 200, 300},
         500,
         "ask "},
        {"a third click keeps the pending lesson",
         {"click:0", "edit:500", "click:1", "click:2"},
         "30002.mcq",
         "30000.mcq",
         true,
         true,
         {100, 200, 300},
         500,
         "ask "},
        {"no: the edits are saved, the clicked lesson shown",
         {"click:0", "edit:500", "click:1", "no"},
         "30001.mcq",
         "",
         true,
         false,
         {500, 200, 300},
         200,
         "error_file_saved_title/error_file_saved ask "},
        {"no after a third click: the third lesson shown",
         {"click:0", "edit:500", "click:1", "click:2", "no"},
         "30002.mcq",
         "",
         true,
         false,
         {500, 200, 300},
         300,
         "error_file_saved_title/error_file_saved ask "},
        {"yes, Cancel, edit, Save: the clicked lesson is written, not the old one",
         {"click:0", "edit:500", "click:1", "yes", "cancel", "edit:600", "save"},
         "30001.mcq",
         "",
         true,
         false,
         {100, 600, 300},
         600,
         "error_file_saved_title/error_file_saved ask "},
        {"the same row again does nothing",
         {"click:0", "edit:500", "click:0"},
         "30000.mcq",
         "",
         true,
         true,
         {100, 200, 300},
         500,
         ""},
        {"save",
         {"click:2", "edit:42", "save"},
         "30002.mcq",
         "",
         true,
         false,
         {100, 200, 42},
         42,
         "error_file_saved_title/error_file_saved "},
        {"a failed save keeps the edits",
         {"click:0", "edit:500", "block:30000.mcq", "save"},
         "30000.mcq",
         "",
         true,
         true,
         {-1, 200, 300},
         500,
         "error_file_not_saved_title/error_file_not_saved "},
        {"a failed save undoes the pending switch",
         {"click:0", "edit:500", "click:1", "block:30000.mcq", "no"},
         "30000.mcq",
         "",
         true,
         true,
         {-1, 200, 300},
         500,
         "error_file_not_saved_title/error_file_not_saved ask "},
        {"cancel reloads", {"click:1", "edit:5", "cancel"}, "30001.mcq", "", true, false, {100, 200, 300}, 200, ""},
        {"delete", {"click:1", "delete"}, "", "", false, false, {100, -1, 300}, 200, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        for (const std::string& action : c.actions) {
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
                std::filesystem::remove(screen.user / ("custom/" + arg));
                std::filesystem::create_directory(screen.user / ("custom/" + arg));
            }
        }
        EXPECT_EQ(FileOf(designer->GetSelection()), c.selection);
        EXPECT_EQ(FileOf(designer->GetPendingSelection()), c.pending);
        EXPECT_EQ(designer->IsLessonLoaded(), c.loaded);
        EXPECT_EQ(designer->IsUnsaved(), c.unsaved);
        EXPECT_EQ(screen.Enabled("btn_cancel"), c.unsaved);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(screen.FileWords(std::to_string(30000 + i) + ".mcq"), c.words[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), c.shownWords);
        EXPECT_EQ(screen.RunQueue(), c.dialogs);
    }
}

TEST(DiyWindowListTest, RowMessagesOnlyForRowsZeroToEighteen)
{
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
    for (const char* bad : {"btn_file19", "btn_file-1", "btn_file", "btn_file1x", "btn_file 3", "btn_file007"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(designer->ClickRow(bad));
        EXPECT_EQ(FileOf(designer->GetSelection()), "18.mcq");
    }
}

TEST(DiyWindowListTest, DeletingTheLastLessonDisablesDeleteAndStart)
{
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
    EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), 4) << "the settings stay on screen";
    EXPECT_TRUE(screen.Rows().empty());
    EXPECT_EQ(screen.Catalogue(), "");
    EXPECT_FALSE(std::filesystem::exists(screen.user / "custom/30000.mcq"));
}

// --- New lessons ------------------------------------------------------------------------

TEST(DiyWindowNewTest, FilesNumbersAndCatalogue)
{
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
        ListRig screen(c.lessons);
        if (c.counter >= 0)
            screen.tutor.store->SetInt(DiyWindow::kCounterKey, c.counter, -1, false);
        if (std::string(c.what).find("not listed") != std::string::npos)
            file_test::WriteBytes(screen.user / "custom/dir.LST", "");
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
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

TEST(DiyWindowNewTest, SaveWithNoFileAsksATitleThenFilesTheEditsUnderIt)
{
    struct Case {
        const char* answer;
        bool made;
    } const cases[] = {{"T", true}, {"", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        screen.Edit(321);
        designer->Save(true);
        EXPECT_TRUE(designer->IsQuitSet());
        EXPECT_EQ(screen.RunQueue(c.answer), c.made ? "error_file_saved_title/error_file_saved " : "");
        EXPECT_EQ(screen.Lua("return gPromptShown"), "diy_enter_lessonname@scripts/entertext.lua");
        if (c.made) {
            EXPECT_EQ(screen.FileWords("30003.mcq"), 321);
            EXPECT_EQ(screen.FileTitle("30003.mcq"), "T");
            EXPECT_EQ(screen.Shown("txt_title_txt"), "T");
            EXPECT_EQ(FileOf(designer->GetSelection()), "30003.mcq");
            EXPECT_FALSE(designer->IsUnsaved());
        } else {
            EXPECT_FALSE(designer->IsQuitSet()) << "ResetQuitFlag";
            EXPECT_FALSE(std::filesystem::exists(screen.user / "custom/30003.mcq"));
            EXPECT_TRUE(designer->IsUnsaved());
        }
    }
}

}  // namespace

namespace {

// --- Imports ----------------------------------------------------------------------------

TEST(DiyWindowImportTest, TextFiles)
{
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
        screen.Press("btn_file0");
        designer->GetLesson().SetContent("before");
        designer->ChangeText("fiction");
        const int32_t source = designer->GetSource();
        std::string path = screen.user / "missing.txt";
        if (*c.name != '\0') {
            path = screen.user / (std::string("in/") + c.name);
            file_test::WriteBytes(path, c.bytes);
        }
        EXPECT_EQ(designer->ImportText(TSharedString(path.c_str())), !c.content.empty());
        if (c.content.empty()) {
            EXPECT_EQ(designer->GetSource(), source);
            EXPECT_EQ(screen.RunQueue(), "error_import_failed_title/error_import_failed_general ");
        } else {
            EXPECT_EQ(Str(designer->GetContent()), c.content);
            EXPECT_EQ(Str(designer->GetLesson().GetContent()), c.content);
            EXPECT_EQ(designer->GetSource(), DiyWindow::kImportSource);
            EXPECT_EQ(designer->GetSourceFlag(), DiyWindow::kSourceFlagImport);
            EXPECT_EQ(screen.RunQueue(), "");
        }
    }
}

TEST(DiyWindowImportTest, APipeOrAFolderIsRefusedWithoutWaiting)
{
    ListRig screen(kThree);
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    const std::string pipe = screen.user / "pipe.txt";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(designer->ImportText(TSharedString(pipe.c_str())));
    EXPECT_FALSE(designer->ImportText(TSharedString(screen.user.Path().c_str())));
}

TEST(DiyWindowImportTest, LessonFiles)
{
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
        const std::string before = screen.Catalogue();
        const std::string path = screen.user / "import.mcq";
        file_test::WriteBytes(path, c.bytes);
        EXPECT_EQ(designer->ImportLessonFile(TSharedString(path.c_str())), !c.line.empty());
        EXPECT_EQ(screen.RunQueue(), c.dialogs);
        if (c.line.empty()) {
            EXPECT_EQ(screen.Catalogue(), before);
            EXPECT_EQ(designer->GetAllLessons().size(), 3u);
            EXPECT_FALSE(designer->IsLessonLoaded());
            continue;
        }
        EXPECT_NE(screen.Catalogue().find(c.line), std::string::npos) << screen.Catalogue();
        EXPECT_EQ(FileOf(designer->GetSelection()), "30003.mcq");
        EXPECT_TRUE(designer->IsLessonLoaded());
        EXPECT_EQ(screen.FileBytes("30003.mcq"), c.bytes);
        EXPECT_EQ(screen.Counter(), 30004);
    }
}

}  // namespace

namespace {

// --- Starting the lesson ----------------------------------------------------------------

TEST(DiyWindowLaunchTest, WhereFromByFormatAndNothingStartedWithoutANewLessonScreen)
{
    struct Case {
        const char* format;
        const char* whereFrom;
    } const cases[] = {{"speed", "FROMSPEED"}, {"standard", "FROMDOITYOURSELF"}, {"dictation", "FROMDOITYOURSELF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        ListRig screen(kThree);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        screen.Press("btn_file1");
        designer->SetFormat(c.format);
        screen.rig.log.Clear();
        // No lesson screen script here: the start stops with a log line.
        screen.Press("btn_start");
        EXPECT_EQ(Str(screen.app->GetWhereFrom()), c.whereFrom);
        EXPECT_NE(screen.rig.log.Text().find("the lesson screen did not open"), std::string::npos);
        EXPECT_EQ(screen.Doc().GetHistory().GetCurrentLesson().GetWordCount(), 200) << "the lesson as edited";
    }
}

}  // namespace
