// The file browser in the screen harness, over a folder tree of the test's
// own that stands for the documents folder: opened by the main script's next
// turn, where it starts (documents, else home, else the roots), names with a
// leading dot shown only when asked,
// the entries each browse kind lists and in what order, the rows, the
// slider and scrolling, picking by a second click, by Open and by BrowseOK,
// cancelling, the way up to "/" and the roots, a caller that went away, and
// hostile names and trees (bytes that are no UTF-8, mark-up, long names,
// pipes, links that loop, folders that vanish).
#include "screens/app/file_browser.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/folders.h"
#include "render/texture.h"
#include "screens/lesson/ktext.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/window_manager.h"

namespace {

using file_test::TempFolder;
using file_test::WriteBytes;
using screen_test::ScreenRig;
using screen_test::Str;
using Kind = FileBrowserEntry::Kind;

// What the completion function was called with.
struct Completions {
    int calls = 0;
    TWindow* caller = nullptr;
    int32_t argument = -1;
};
Completions g_completions;

void Completed(TWindow* caller, int32_t argument)
{
    ++g_completions.calls;
    g_completions.caller = caller;
    g_completions.argument = argument;
}

std::string Markup(const std::string& text)
{
    return Str(FileBrowserDialog::NameToMarkup(TSharedString(text.data(), static_cast<int>(text.size()))));
}

class FileBrowserTest : public ::testing::Test {
protected:
    FileBrowserTest()
    {
        g_completions = Completions();
        screen.UseStagedStrings();
        screen.Stage({"scripts/filebrowser.lua", "scripts/hubparts.lua"});
        for (const char* icon : {"ui/back_arrow.png", "ui/folder2.png", "ui/disk.png"})
            screen.rig.AddPicture(icon, 2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu});
        screen.rig.env.SaveAndSet("HOME", tree.Path());
        screen.rig.env.SaveAndSet("XDG_CONFIG_HOME", tree / "config");
        UseDocuments(tree / "Documents");
    }

    // The documents folder of the browse (made when missing), as the
    // user's folders file names it.
    void UseDocuments(const std::string& folder)
    {
        std::filesystem::create_directories(folder);
        documents = folder;
        WriteBytes(tree / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + folder + "\"\n");
    }

    // Starts the main script and opens the browser from the bottom layer.
    FileBrowserDialog* Open(int32_t kind = FileBrowserDialog::kBrowseDocuments, int32_t argument = 0,
                            TWindow* caller = nullptr)
    {
        if (!screen.Waits()) {
            EXPECT_TRUE(screen.StartMainScript());
        }
        FileBrowserDialog::Show(caller != nullptr ? caller : screen.Top(), &Completed, kind, argument);
        EXPECT_FALSE(FileBrowserDialog::WasFileChosen()) << "a new browse forgets the last result";
        screen.Settle();
        return dialog = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
    }

    // The names of the shown entries (the up entry as "^", roots as they are).
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> names;
        for (const FileBrowserEntry* entry : dialog->GetShownEntries())
            names.push_back(entry->kind == Kind::kUp ? "^" : Str(entry->name));
        return names;
    }
    // The label of a row; "(hidden)" when the row is hidden.
    std::string RowText(int row)
    {
        TWindow* button = screen.Find(("btn_file" + std::to_string(row)).c_str());
        if (button == nullptr || !(button->GetFlags() & kWindowVisible))
            return "(hidden)";
        TWindow* text = button->FindChild("txt", -1);
        return text != nullptr && text->IsKindOf(KText::GetClassId()) ? Str(static_cast<KText*>(text)->GetLabel())
                                                                      : "(no label)";
    }
    std::string PathText()
    {
        TWindow* text = screen.Find("fullPathText");
        return text != nullptr && text->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(text)->GetText())
                                                                      : "(no text)";
    }
    bool Visible(const char* name)
    {
        TWindow* window = screen.Find(name);
        return window != nullptr && (window->GetFlags() & kWindowVisible) != 0;
    }
    // Clicks a row and lets its message arrive.
    void ClickRow(int row)
    {
        ASSERT_TRUE(screen.ClickWindow(("btn_file" + std::to_string(row)).c_str())) << "row " << row;
        screen.Pass();
    }
    // Brings the entry of that name onto a row and returns the row.
    int RowOf(const std::string& name)
    {
        const std::vector<std::string> names = Shown();
        const auto it = std::find(names.begin(), names.end(), name);
        if (it == names.end())
            return -1;
        const int index = static_cast<int>(it - names.begin());
        dialog->Scroll(index - dialog->GetFirstVisible());
        return index - dialog->GetFirstVisible();
    }
    // Opens the entry of that name with two clicks.
    void OpenEntry(const std::string& name)
    {
        const int row = RowOf(name);
        ASSERT_GE(row, 0) << name << " is not listed";
        ClickRow(row);
        ClickRow(row);
        screen.Settle();
    }

    ScreenRig screen;
    TempFolder tree;
    std::string documents;
    FileBrowserDialog* dialog = nullptr;
};

// A script's call (a button's command) cannot wait inside the call.
void ShowFromScript()
{
    FileBrowserDialog::Show(GetWindowManager()->GetTopModal(), &Completed, FileBrowserDialog::kBrowseDocuments, 0);
}

// Shown from the program while the main script sleeps, the dialog opens at
// once; from a script's call, at the main script's next turn, with no
// further input. Either way DoModal waits in the main script.
TEST_F(FileBrowserTest, ShowOpensTheDialogInTheDocumentsFolder)
{
    WriteBytes(documents + "/notes.txt", "n");
    WriteBytes(documents + "/Lessons/x.txt", "x");
    ASSERT_TRUE(screen.StartMainScript());
    FileBrowserDialog::Show(screen.Top(), &Completed, FileBrowserDialog::kBrowseDocuments, 0);
    EXPECT_EQ(screen.Depth(), 2) << "the sleeping main script opened it";
    ASSERT_EQ(screen.Lua("BrowseCancel()"), "");
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 1);

    BindFunction(screen.rig.host->GetState(), "ShowBrowser", &ShowFromScript);
    ASSERT_EQ(screen.Lua("Button{ name = 'import', x = 0, y = 0, w = 50, h = 50,"
                         " command = function() ShowBrowser() end }()"),
              "");
    screen.rig.log.Clear();
    ASSERT_TRUE(screen.ClickWindow("import"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    EXPECT_FALSE(screen.rig.log.Has("yield")) << screen.rig.log.Text();
    EXPECT_TRUE(screen.Waits()) << "the main script waits in DoModal";
    dialog = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_STREQ(dialog->GetClassName(), "FileBrowserDialog");
    EXPECT_EQ(Str(dialog->GetCurrentFolder()), documents + "/");
    EXPECT_FALSE(dialog->IsAtRoots());
    EXPECT_EQ(PathText(), Markup(documents + "/"));
    EXPECT_EQ(dialog->GetListedCount(), 2);

    // Up, folders, files; the rows beyond the list are hidden, and each row
    // has the picture of its kind.
    const std::string rows[] = {"Up one folder", "Lessons", "notes.txt", "(hidden)", "(hidden)", "(hidden)"};
    for (int i = 0; i < FileBrowserDialog::kRowCount; ++i)
        EXPECT_EQ(RowText(i), rows[i]) << "row " << i;
    const std::shared_ptr<TTexture> icons[] = {TTexture::Get("ui/back_arrow"), TTexture::Get("ui/folder2"), nullptr};
    for (int i = 0; i < 3; ++i) {
        TWindow* image = screen.Find(("btn_file" + std::to_string(i)).c_str())->FindChild("img", -1);
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(image->IsKindOf(TImage::GetClassId()));
        EXPECT_EQ(static_cast<TImage*>(image)->GetTexture(), icons[i]) << "row " << i;
    }
    EXPECT_FALSE(Visible("sliderContent"));
    EXPECT_FALSE(Visible("ScrollLock"));
}

// Folders first, then the files the kind accepts (extensions in any case;
// a name whose only dot leads has none), each pass in byte order.
TEST_F(FileBrowserTest, TheKindDecidesWhichFilesAreListedInThreePasses)
{
    for (const char* name : {"a.txt", "A.DOCX", "b.mcq", "c.mp3", "d.OGG", ".bashrc", "noext", "e.Txt", "f.docx.bak"})
        WriteBytes(documents + "/" + name, "x");
    for (const char* folder : {"zz", "sub", ".hidden"})
        std::filesystem::create_directories(documents + "/" + folder);
    using Names = std::vector<std::string>;
    const Names folders = {"^", "sub", "zz"};
    struct Case {
        int32_t kind;
        Names files;
    } const cases[] = {
        {FileBrowserDialog::kBrowseAllFiles,
         {"A.DOCX", "a.txt", "b.mcq", "c.mp3", "d.OGG", "e.Txt", "f.docx.bak", "noext"}},
        {FileBrowserDialog::kBrowseLessonFiles, {"b.mcq"}},
        {FileBrowserDialog::kBrowseDocuments, {"A.DOCX", "a.txt", "e.Txt"}},
        {FileBrowserDialog::kBrowseMusic, {"c.mp3", "d.OGG"}},
        {4, {}},
        {-1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(Open(c.kind), nullptr);
        Names expected = folders;
        expected.insert(expected.end(), c.files.begin(), c.files.end());
        EXPECT_EQ(Shown(), expected);
        dialog->BrowseCancel();
        screen.Settle();
        ASSERT_EQ(screen.Depth(), 1);
    }
}

// Seven entries need the slider and scroll by one at most; six fit.
TEST_F(FileBrowserTest, TheSliderShowsOnlyWhenEntriesAreHidden)
{
    struct Case {
        int files;
        bool slider;
        int lastFirst;  // after scrolling down three times
    } const cases[] = {{4, false, 0}, {5, false, 0}, {6, true, 1}, {9, true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files);
        UseDocuments(tree / ("d" + std::to_string(c.files)));
        for (int i = 0; i < c.files; ++i)
            WriteBytes(documents + "/f" + std::to_string(i) + ".txt", "x");
        ASSERT_NE(Open(), nullptr);
        ASSERT_EQ(dialog->GetShownEntries().size(), static_cast<size_t>(c.files + 1));
        EXPECT_EQ(Visible("sliderContent"), c.slider);
        EXPECT_EQ(Visible("ScrollLock"), c.slider);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(!c.slider || screen.ClickWindow("btn_scrollDown"));
            if (!c.slider)
                dialog->Scroll(1);
            screen.Pass();
        }
        EXPECT_EQ(dialog->GetFirstVisible(), c.lastFirst);
        EXPECT_EQ(RowText(0), c.lastFirst == 0 ? "Up one folder" : "f" + std::to_string(c.lastFirst - 1) + ".txt");
        auto* slider = screen.FindAs<TSlider>("sliderContent");
        ASSERT_NE(slider, nullptr);
        if (c.slider) {
            EXPECT_FLOAT_EQ(slider->GetValue(), static_cast<float>(c.lastFirst) / static_cast<float>(c.files - 5));
            ASSERT_TRUE(screen.ClickWindow("btn_scrollUp"));
            screen.Pass();
            EXPECT_EQ(dialog->GetFirstVisible(), c.lastFirst - 1);
        }
        dialog->BrowseCancel();
        screen.Settle();
    }
}

// A slider move shows the first row at value x hidden entries + 0.5,
// truncated, and leaves the slider where the user put it.
TEST_F(FileBrowserTest, TheSliderPicksTheFirstRowRounded)
{
    for (int i = 0; i < 10; ++i)
        WriteBytes(documents + "/f" + std::to_string(i) + ".txt", "x");
    ASSERT_NE(Open(), nullptr);
    auto* slider = screen.FindAs<TSlider>("sliderContent");
    ASSERT_NE(slider, nullptr);
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.05f, 0}, {0.15f, 1}, {0.5f, 3}, {0.95f, 5}, {1.0f, 5}};
    for (const auto& [value, first] : cases) {
        slider->SetValue(value, false);
        EXPECT_EQ(dialog->GetFirstVisible(), first) << value;
        EXPECT_FLOAT_EQ(slider->GetValue(), value);
        EXPECT_EQ(RowText(0), first == 0 ? "Up one folder" : "f" + std::to_string(first - 1) + ".txt");
    }
}

TEST_F(FileBrowserTest, OneClickHighlightsASecondClickOnTheSameRowPicks)
{
    WriteBytes(documents + "/a.txt", "A");
    WriteBytes(documents + "/b.txt", "B");
    ASSERT_NE(Open(FileBrowserDialog::kBrowseDocuments, 7), nullptr);
    ClickRow(1);
    EXPECT_EQ(dialog->GetHighlighted(), dialog->GetRowEntry(1));
    auto* row1 = screen.FindAs<TButton>("btn_file1");
    ASSERT_NE(row1, nullptr);
    EXPECT_TRUE(row1->IsChecked()) << "the row shows it is highlighted";
    ClickRow(2);
    EXPECT_EQ(dialog->GetHighlighted(), dialog->GetRowEntry(2)) << "another row only moves the highlight";
    EXPECT_FALSE(FileBrowserDialog::WasFileChosen());
    EXPECT_EQ(g_completions.calls, 0);

    ClickRow(2);
    screen.Settle();
    EXPECT_TRUE(FileBrowserDialog::WasFileChosen());
    EXPECT_EQ(Str(FileBrowserDialog::GetSelectedPath()), documents + "/b.txt") << "the documents folder, '/', the name";
    EXPECT_EQ(Str(FileBrowserDialog::GetSelectedName()), "b.txt");
    EXPECT_EQ(screen.Depth(), 1) << "the dialog closed";
    EXPECT_EQ(g_completions.calls, 1);
    EXPECT_EQ(g_completions.caller, screen.Top());
    EXPECT_EQ(g_completions.argument, 7);
}

// An entry is what its kind says, whatever its size: a file whose size
// reads -666 in 32 bits is picked like any other, not taken for the way up.
TEST_F(FileBrowserTest, AFileOfAnySizeIsAFile)
{
    const std::string big = documents + "/big.txt";
    const int fd = open(big.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, (off_t{1} << 32) - 666), 0);
    close(fd);
    ASSERT_NE(Open(), nullptr);
    ASSERT_EQ(Shown(), (std::vector<std::string>{"^", "big.txt"}));
    EXPECT_EQ(dialog->GetShownEntries()[1]->size, (uint64_t{1} << 32) - 666);
    OpenEntry("big.txt");
    EXPECT_TRUE(FileBrowserDialog::WasFileChosen());
    EXPECT_EQ(Str(FileBrowserDialog::GetSelectedPath()), big);
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(g_completions.calls, 1);
}

// Open ("btn_start") and BrowseOK open the highlighted entry; with none
// they do nothing.
TEST_F(FileBrowserTest, OpenAndBrowseOKOpenTheHighlightedEntry)
{
    WriteBytes(documents + "/a.txt", "A");
    const char* const ways[] = {"btn_start", "BrowseOK"};
    for (const char* way : ways) {
        SCOPED_TRACE(way);
        g_completions = Completions();
        ASSERT_NE(Open(), nullptr);
        const auto press = [&] {
            if (std::string(way) == "btn_start")
                ASSERT_TRUE(screen.ClickWindow("btn_start"));
            else
                ASSERT_EQ(screen.Lua("BrowseOK()"), "");
            screen.Settle();
        };
        press();
        EXPECT_EQ(screen.Depth(), 2) << "nothing highlighted: nothing opens";
        ClickRow(1);
        press();
        EXPECT_TRUE(FileBrowserDialog::WasFileChosen());
        EXPECT_EQ(Str(FileBrowserDialog::GetSelectedPath()), documents + "/a.txt");
        EXPECT_EQ(screen.Depth(), 1);
        EXPECT_EQ(g_completions.calls, 1);
    }
}

TEST_F(FileBrowserTest, CancelClosesWithNothingChosenAfterAnEarlierPick)
{
    WriteBytes(documents + "/a.txt", "A");
    ASSERT_NE(Open(), nullptr);
    OpenEntry("a.txt");
    ASSERT_TRUE(FileBrowserDialog::WasFileChosen());
    ASSERT_EQ(g_completions.calls, 1);

    for (const char* way : {"button", "BrowseCancel"}) {
        SCOPED_TRACE(way);
        ASSERT_NE(Open(), nullptr);
        ClickRow(1);
        if (std::string(way) == "button")
            ASSERT_TRUE(screen.ClickWindow("btn_cancel"));
        else
            ASSERT_EQ(screen.Lua("BrowseCancel()"), "");
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 1);
        EXPECT_FALSE(FileBrowserDialog::WasFileChosen());
        EXPECT_EQ(g_completions.calls, 1) << "no call";
    }
    // The dialog is gone: its functions do nothing.
    EXPECT_EQ(screen.Lua("BrowseCancel(); BrowseOK(); UpOneFolder()"), "");
}

// Entering a folder by a second click leaves no row clicked in the new
// list: a single click there only highlights.
TEST_F(FileBrowserTest, EnteringAFolderStartsWithNoRowClicked)
{
    WriteBytes(documents + "/sub/first.txt", "1");
    WriteBytes(documents + "/sub/second.txt", "2");
    ASSERT_NE(Open(), nullptr);
    OpenEntry("sub");
    ASSERT_EQ(Str(dialog->GetCurrentFolder()), documents + "/sub/");
    EXPECT_EQ(RowText(1), "first.txt") << "the row the folder stood on";
    EXPECT_EQ(dialog->GetHighlighted(), nullptr);
    ClickRow(1);
    EXPECT_FALSE(FileBrowserDialog::WasFileChosen());
    EXPECT_EQ(screen.Depth(), 2);
    EXPECT_EQ(Str(dialog->GetHighlighted()->name), "first.txt");

    // The up entry goes back, and forgets the highlight.
    OpenEntry("^");
    EXPECT_EQ(Str(dialog->GetCurrentFolder()), documents + "/");
    EXPECT_EQ(dialog->GetHighlighted(), nullptr);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"^", "sub"}));
}

// Up from any folder is its parent; up from "/" shows the roots with no
// path; a root opens as a folder.
TEST_F(FileBrowserTest, UpToTheTopAndTheRoots)
{
    ASSERT_NE(Open(), nullptr);
    std::string expected = documents + "/";
    while (expected != "/") {
        expected = expected.substr(0, expected.rfind('/', expected.size() - 2) + 1);
        ASSERT_EQ(screen.Lua("UpOneFolder()"), "");
        ASSERT_EQ(Str(dialog->GetCurrentFolder()), expected);
        EXPECT_EQ(Shown().front(), "^");
    }
    ClickRow(1);  // something highlighted in "/"
    ASSERT_EQ(screen.Lua("UpOneFolder()"), "");
    ASSERT_TRUE(dialog->IsAtRoots());
    EXPECT_EQ(PathText(), "");
    EXPECT_EQ(dialog->GetHighlighted(), nullptr);
    const std::vector<std::string> roots = Shown();
    ASSERT_FALSE(roots.empty());
    EXPECT_EQ(roots.front(), "/");
    for (const FileBrowserEntry* entry : dialog->GetShownEntries()) {
        EXPECT_EQ(entry->kind, Kind::kRoot);
        EXPECT_EQ(Str(entry->name).back(), '/');
    }
    EXPECT_EQ(RowText(0), "/");
    auto* image = static_cast<TImage*>(screen.Find("btn_file0")->FindChild("img", -1));
    EXPECT_EQ(image->GetTexture(), TTexture::Get("ui/disk"));

    // Up at the roots stays there; the root "/" opens.
    ASSERT_EQ(screen.Lua("UpOneFolder()"), "");
    EXPECT_TRUE(dialog->IsAtRoots());
    OpenEntry("/");
    EXPECT_FALSE(dialog->IsAtRoots());
    EXPECT_EQ(Str(dialog->GetCurrentFolder()), "/");
    EXPECT_EQ(PathText(), "/");
}

// Where a browse starts: the documents folder of the user's folders file,
// else the home folder (no entry, or an entry naming a folder that is not
// there), else the roots; never the program's own folders.
TEST_F(FileBrowserTest, ABrowseStartsInTheDocumentsFolderElseAtHome)
{
    struct Case {
        const char* what;
        std::string userDirs;  // the user's folders file; empty: none
        bool home;             // HOME names a folder that exists
        std::string start;     // "roots", or the folder under the tree
    } const cases[] = {
        {"the documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", true, "Papers/"},
        {"no folders file", "", true, ""},
        {"documents not named", "XDG_DESKTOP_DIR=\"$HOME/Papers\"\n", true, ""},
        {"documents named but missing", "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"\n", true, ""},
        {"no home", "", false, "roots"},
    };
    std::filesystem::create_directories(tree / "Papers");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(tree / "config/user-dirs.dirs");
        if (!c.userDirs.empty())
            WriteBytes(tree / "config/user-dirs.dirs", c.userDirs);
        screen.rig.env.SaveAndSet("HOME", c.home ? tree.Path() : tree / "nobody");
        ASSERT_NE(Open(), nullptr);
        if (c.start == "roots") {
            EXPECT_TRUE(dialog->IsAtRoots());
        } else {
            EXPECT_FALSE(dialog->IsAtRoots());
            EXPECT_EQ(Str(dialog->GetCurrentFolder()), tree / c.start);
        }
        dialog->BrowseCancel();
        screen.Settle();
        ASSERT_EQ(screen.Depth(), 1);
    }
}

// Names that begin with a dot (settings folders, hidden files) are left out
// until "btn_hidden" is pressed, and again once it is released; each press
// lists the folder from the top.
TEST_F(FileBrowserTest, HiddenNamesShowOnlyWhenAsked)
{
    for (const char* name : {"a.txt", ".notes.txt", ".profile"})
        WriteBytes(documents + "/" + name, "x");
    for (const char* folder : {".config", "work"})
        std::filesystem::create_directories(documents + "/" + folder);
    using Names = std::vector<std::string>;
    ASSERT_NE(Open(), nullptr);
    EXPECT_FALSE(dialog->ShowsHiddenEntries());
    EXPECT_EQ(Shown(), (Names{"^", "work", "a.txt"}));
    for (bool shown : {true, false, true}) {
        SCOPED_TRACE(shown);
        ASSERT_TRUE(screen.ClickWindow("btn_hidden"));
        screen.Pass();
        EXPECT_EQ(dialog->ShowsHiddenEntries(), shown);
        EXPECT_EQ(screen.Lua("return GetButtonToggleState('btn_hidden')"), shown ? "true" : "false");
        EXPECT_EQ(Shown(),
                  shown ? (Names{"^", ".config", "work", ".notes.txt", "a.txt"}) : (Names{"^", "work", "a.txt"}));
        EXPECT_EQ(dialog->GetFirstVisible(), 0);
    }
    // Shown, they stay shown in the folders opened.
    WriteBytes(documents + "/.config/.x.txt", "x");
    OpenEntry(".config");
    EXPECT_EQ(Shown(), (Names{"^", ".x.txt"}));
}

// A path too long for its line loses whole characters at its start, behind
// "..": as few as it takes, never half a character or half an escape.
TEST_F(FileBrowserTest, ALongPathLosesWholeCharactersAtItsStart)
{
    std::string deep = documents;
    for (int i = 0; i < 12; ++i)
        deep += "/carpeta \xC3\xB1"
                "and\xC3\xBA"
                " <" +
                std::to_string(i) + ">";
    UseDocuments(deep);
    ASSERT_NE(Open(), nullptr);
    const std::string folder = deep + "/";
    const std::string shown = PathText();
    ASSERT_EQ(shown.substr(0, 2), "..");
    const std::string rest = shown.substr(2);
    auto* label = screen.FindAs<TText>("fullPathText");
    ASSERT_NE(label, nullptr);
    const TRect bounds = label->GetTextBounds();
    EXPECT_LE(bounds.bottom - bounds.top, FileBrowserDialog::kPathLabelHeight);
    // The rest is the mark-up of the path's last characters.
    const auto characterBefore = [&](size_t at) {
        do
            --at;
        while (at > 0 && (static_cast<unsigned char>(folder[at]) & 0xC0) == 0x80);
        return at;
    };
    size_t from = folder.size();
    while (from > 0 && Markup(folder.substr(from)).size() < rest.size())
        from = characterBefore(from);
    ASSERT_EQ(Markup(folder.substr(from)), rest);
    // One character more would not fit.
    const size_t before = characterBefore(from);
    label->SetText(TSharedString((".." + Markup(folder.substr(before))).c_str()));
    const TRect longer = label->GetTextBounds();
    EXPECT_GT(longer.bottom - longer.top, FileBrowserDialog::kPathLabelHeight);
}

// A label in which even ".." is too tall shows ".." and the dialog opens.
TEST_F(FileBrowserTest, APathLabelTooSmallForAnythingShowsTheDots)
{
    screen.Write("scripts/filebrowser.lua", R"(
FileBrowserDialog{ name = 'FileBrowserDialog', x = 0, y = 0, w = 400, h = 300,
  Text{ name = 'fullPathText', label = '', x = 0, y = 0, w = 400, h = 40, font = { '__DEFAULT', 60, Color(0, 0, 0) } },
}()
)");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(PathText(), "..");
    EXPECT_EQ(Shown().front(), "^") << "a dialog without rows still lists";
}

TEST_F(FileBrowserTest, ACallerThatWentAwayIsNotCalledBack)
{
    WriteBytes(documents + "/a.txt", "A");
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_EQ(screen.Lua("Window{ name = 'caller', x = 0, y = 0, w = 10, h = 10 }()"), "");
    TWindow* caller = screen.Find("caller");
    ASSERT_NE(caller, nullptr);
    ASSERT_NE(Open(FileBrowserDialog::kBrowseDocuments, 0, caller), nullptr);
    caller->GetParent()->RemoveChild(caller);
    screen.rig.ui.manager->DeleteLater(caller);
    screen.Pass();
    OpenEntry("a.txt");
    EXPECT_TRUE(FileBrowserDialog::WasFileChosen());
    EXPECT_EQ(g_completions.calls, 0);
}

// Buttons named like rows but naming none do nothing.
TEST_F(FileBrowserTest, RowNamesOutsideTheSixRowsDoNothing)
{
    WriteBytes(documents + "/a.txt", "A");
    ASSERT_NE(Open(), nullptr);
    for (const char* name : {"btn_file9", "btn_filex", "btn_file-1", "btn_file", "btn_file1x", "btn_file6",
                             "btn_file99999999999999999999"}) {
        TMessage message(kButtonPress, name, dialog);
        EXPECT_FALSE(dialog->OnMessage(message)) << name;
        EXPECT_EQ(dialog->GetHighlighted(), nullptr) << name;
    }
    TMessage row(kButtonPress, "btn_file1", dialog);
    EXPECT_TRUE(dialog->OnMessage(row));
    EXPECT_EQ(Str(dialog->GetHighlighted()->name), "a.txt");
}

// Names as the OS gives them: shown as escaped UTF-8 (U+FFFD for what is
// not), picked with their exact bytes, opened, and named to the program in
// its code page.
TEST_F(FileBrowserTest, HostileNamesArePickedAndOpenedByTheirExactBytes)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string name;
        std::string shown;        // the row's mark-up
        std::string programName;  // GetSelectedName
    } const cases[] = {
        {"\xFF\xFE"
         "bad.txt",
         fffd + fffd + "bad.txt", "??bad.txt"},
        {"<b>bold<i>.txt", "\\<b>bold\\<i>.txt", "<b>bold<i>.txt"},
        {"back\\slash.txt", "back\\\\slash.txt", "back\\slash.txt"},
        {"say \"hi\" 'now'.txt", "say \"hi\" 'now'.txt", "say \"hi\" 'now'.txt"},
        {"new\nline.txt", "new" + fffd + "line.txt", "new\nline.txt"},
        {std::string(251, 'n') + ".txt", std::string(251, 'n') + ".txt", std::string(251, 'n') + ".txt"},
        {"caf\xC3\xA9.txt", "caf\xC3\xA9.txt", "caf\xE9.txt"},
        {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},
    };
    for (const Case& c : cases)
        WriteBytes(documents + "/" + c.name, "content of " + c.name);
    ASSERT_NE(Open(), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        if (dialog == nullptr) {
            ASSERT_NE(Open(), nullptr);
        }
        const int row = RowOf(c.name);
        ASSERT_GE(row, 0);
        EXPECT_EQ(RowText(row), c.shown);
        ClickRow(row);
        ClickRow(row);
        screen.Settle();
        dialog = nullptr;
        ASSERT_TRUE(FileBrowserDialog::WasFileChosen());
        const std::string path = Str(FileBrowserDialog::GetSelectedPath());
        EXPECT_EQ(path, documents + "/" + c.name);
        EXPECT_EQ(Str(FileBrowserDialog::GetSelectedName()), c.programName);

        ZFileRequest request;
        request.path = path.c_str();
        request.openFlags = O_RDONLY;
        ASSERT_TRUE(ZLocalFileSystem::Get().Open(request));
        std::string bytes(static_cast<size_t>(request.size), '\0');
        request.buffer = bytes.data();
        request.readCount = request.size;
        EXPECT_TRUE(ZLocalFileSystem::Get().Read(request));
        EXPECT_TRUE(ZLocalFileSystem::Get().Close(request));
        EXPECT_EQ(bytes, "content of " + c.name);
    }
}

// Pipes and links that lead nowhere are not listed (a pick never blocks);
// links to "." and ".." are folders; a folder that cannot be read (gone, or
// reached through too many links) shows only the way up, which works.
TEST_F(FileBrowserTest, HostileTreesKeepTheWayUp)
{
    WriteBytes(documents + "/a.txt", "A");
    ASSERT_EQ(mkfifo((documents + "/x.txt").c_str(), 0600), 0);
    ASSERT_EQ(symlink("nowhere.txt", (documents + "/dangling.txt").c_str()), 0);
    ASSERT_EQ(symlink("ba.txt", (documents + "/ab.txt").c_str()), 0);
    ASSERT_EQ(symlink("ab.txt", (documents + "/ba.txt").c_str()), 0);
    ASSERT_EQ(symlink(".", (documents + "/self").c_str()), 0);
    ASSERT_EQ(symlink("..", (documents + "/parent").c_str()), 0);
    std::filesystem::create_directories(documents + "/gone");
    ASSERT_NE(Open(), nullptr);
    using Names = std::vector<std::string>;
    EXPECT_EQ(Shown(), (Names{"^", "gone", "parent", "self", "a.txt"}));

    // Through "parent" to the tree above the documents, and back (the
    // user's folders file, "config", lies there too).
    OpenEntry("parent");
    EXPECT_EQ(Shown(), (Names{"^", "Documents", "config"}));
    OpenEntry("^");
    EXPECT_EQ(Str(dialog->GetCurrentFolder()), documents + "/");

    // "self" again and again, until the system refuses the path.
    int depth = 0;
    while (Shown() != Names{"^"} && depth < 100) {
        OpenEntry("self");
        ++depth;
    }
    EXPECT_GT(depth, 8);
    EXPECT_LT(depth, 100) << "the links loop until the system says so";
    EXPECT_EQ(dialog->GetListedCount(), 0);
    OpenEntry("^");
    EXPECT_EQ(Shown(), (Names{"^", "gone", "parent", "self", "a.txt"}));
    for (int i = 1; i < depth; ++i)
        ASSERT_EQ(screen.Lua("UpOneFolder()"), "");
    ASSERT_EQ(Str(dialog->GetCurrentFolder()), documents + "/");

    // A folder removed after it was listed.
    ASSERT_EQ(rmdir((documents + "/gone").c_str()), 0);
    const int row = RowOf("gone");
    ClickRow(row);
    ClickRow(row);
    EXPECT_EQ(Shown(), Names{"^"});
    EXPECT_EQ(Str(dialog->GetCurrentFolder()), documents + "/gone/");
    OpenEntry("^");
    EXPECT_EQ(Shown(), (Names{"^", "parent", "self", "a.txt"}));
}

}  // namespace

// The dialog as the program draws it, over a folder whose path is too long
// for its line, with more entries than rows and one highlighted.
TEST(FileBrowserGoldenTest, TheDialogOverALongPathWithTheSlider)
{
    g_completions = Completions();
    ScreenRig screen;
    screen.UseStagedStrings();
    screen.Stage({"scripts/filebrowser.lua",
                  "scripts/hubparts.lua",
                  "fonts/default.mvec",
                  "ui/back_arrow.png",
                  "ui/folder2.png",
                  "ui/disk.png",
                  "images/browser/row.png",
                  "images/browser/row_checked.png",
                  "images/browser/row_over.png",
                  "images/browser/row_over_checked.png",
                  "images/hub/up.png",
                  "images/hub/up_pressed.png",
                  "images/hub/up_over.png",
                  "images/hub/down.png",
                  "images/hub/down_pressed.png",
                  "images/hub/down_over.png",
                  "images/hub/rail_top.png",
                  "images/hub/rail_mid.png",
                  "images/hub/rail_bot.png",
                  "images/hub/thumb.png",
                  "images/hub/thumb_over.png",
                  "images/dialog/button.png",
                  "images/dialog/button_pressed.png",
                  "images/dialog/button_over.png"});
    // Only the end of the path shows: the test's own temporary folder is cut.
    TempFolder tree;
    const std::string documents = tree / "Documents/Lessons for the whole family/Second year/Spanish texts and stories";
    for (const char* folder : {"Old drafts", "Poems"})
        std::filesystem::create_directories(documents + "/" + folder);
    for (const char* file :
         {"a-story.txt", "Chapter 1.docx", "Chapter 2.docx", "notes.txt", "zz last.txt", "photo.png"})
        WriteBytes(documents + "/" + file, "x");
    screen.rig.env.SaveAndSet("HOME", tree.Path());
    screen.rig.env.SaveAndSet("XDG_CONFIG_HOME", tree / "config");
    WriteBytes(tree / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + documents + "\"\n");

    ASSERT_TRUE(screen.StartMainScript());
    FileBrowserDialog::Show(screen.Top(), &Completed, FileBrowserDialog::kBrowseDocuments, 0);
    screen.Settle();
    auto* dialog = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetShownEntries().size(), 8u);
    ASSERT_TRUE(screen.ClickWindow("btn_file3"));
    screen.Pass();
    ASSERT_EQ(Str(dialog->GetHighlighted()->name), "Chapter 1.docx");
    screen.rig.ui.Send(kEventMouseMove, 5, 5);
    screen.Pass();
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "file_browser", "screens"));
}
