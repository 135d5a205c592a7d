// The shipped designer and its two choosers, drawn headless for a learner on
// the standard keyboard and one on the ten-key pad: the designer opened as
// the custom lesson list opens it, each chooser opened from its button over
// it with the current choice marked, and a choice that reaches the designer.
#include <gtest/gtest.h>

#include "ui/text_edit.h"

#include <filesystem>
#include <string>
#include <vector>

#include "framework/string_table.h"
#include "screens/app/command_queue.h"
#include "screens/app/designer/diy_window.h"
#include "screens/app/disable_button.h"
#include "screens/app/file_browser.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/content_tree.h"
#include "tutor/lesson_record.h"
#include "tutor/tutor_random.h"
#include "tutor/user_history.h"
#include "ui/button.h"
#include "ui/text.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

const char* const kLessonTitles[] = {"Home row",   "Top row",     "Bottom row", "Numbers", "Capitals", "Punctuation",
                                     "My letters", "Short words", "Long words", "Quotes",  "Addresses"};

class ShippedDesigner {
public:
    explicit ShippedDesigner(int mode)
    {
        SetTutorSeedSource([this] { return seed++; });
        screen.UseStagedStrings();
        screen.Stage({"scripts/diywindow.lua", "scripts/diychooser.lua", "scripts/textwindow.lua",
                      "scripts/textwindownums.lua", "scripts/environmentwindow.lua",
                      "scripts/environmentwindownums.lua", "scripts/hubparts.lua", "scripts/filebrowser.lua",
                      "scripts/error.lua", "scripts/entertext.lua", "scripts/yesno.lua", "fonts/default.mvec",
                      "resources/empty.mcq", "strings/en/strings.xml", "strings/sp/strings.xml"});
        for (const char* folder :
             {"images/designer", "images/hub", "images/dialog", "resources/contents", "resources/lescont"}) {
            for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/" + folder))
                screen.Stage({(std::string(folder) + "/" + entry.path().filename().string()).c_str()});
        }
        // The learner's lessons: more than the rows hold, so the list scrolls.
        std::filesystem::create_directories(user / "custom");
        SetRootDirectories(user.Path(), user.Path(), user.Path());
        // The file browser starts in the home folder: the user folder here.
        screen.rig.env.SaveAndSet("HOME", user.Path());
        screen.rig.env.SaveAndSet("XDG_CONFIG_HOME", user / "no-config");
        std::string catalogue;
        for (int i = 0; i < 22; ++i) {
            const std::string title = kLessonTitles[i % std::size(kLessonTitles)] + std::string(i < 11 ? "" : " 2");
            const std::string file = std::to_string(30000 + i) + ".mcq";
            catalogue += "\"" + title + "\"\t" + file + "\tstandard\t" + (mode == 1 ? "TENKEY" : "STANDARD") + "\n";
            CLessonRecord record;
            const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/resources/empty.mcq");
            record.ReadBytes(bytes.data(), bytes.size(), false);
            record.SetTitle(TSharedString(title.c_str()));
            record.SetWordCount(20 + i);
            file_test::WriteBytes(user / ("custom/" + file), record.FileBytes());
        }
        file_test::WriteBytes(user / "custom/dir.LST", catalogue);
        BuildPathIndex();
        TPrefs& prefs = screen.tutor.store->Prefs();
        prefs.SetString("name", "Mira", 0, false);
        prefs.SetInt("m_Mode", mode, 0, false);
        screen.tutor.prefs->SetCurrentUser(0);
        EXPECT_TRUE(screen.Doc().UserLogin());
        EXPECT_TRUE(screen.StartMainScript());
        // As the custom lesson list opens it.
        screen.app->SetWhereFrom("FROMDOITYOURSELF");
        QueueLuaCommand("DoModal(\"scripts/diywindow.lua\");");
        screen.Settle();
        designer = screen.FindAs<DiyWindow>("designer");
        EXPECT_NE(designer, nullptr);
    }
    ~ShippedDesigner()
    {
        SetTutorSeedSource(nullptr);
        SetRootDirectories("", "", "");
    }

    // A click on a button, the pointer then moved off everything.
    void Press(const char* name)
    {
        EXPECT_TRUE(screen.ClickWindow(name)) << name;
        screen.Settle();
        screen.rig.ui.Send(kEventMouseMove, 1020, 764);
        screen.Pass();
    }
    bool Checked(const char* name)
    {
        auto* button = screen.FindAs<TButton>(name);
        return button != nullptr && button->IsChecked();
    }
    std::string Shown(const char* name)
    {
        auto* text = screen.FindAs<TText>(name);
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }

    uint32_t seed = 7;
    file_test::TempFolder user;
    ScreenRig screen;
    DiyWindow* designer = nullptr;
};

TEST(DiyWindowScreensTest, TheDesignerAndItsChoosersAreDrawn)
{
    struct Case {
        int mode;
        const char* suffix;
        const char* speedUnit;
        const char* wordsCaption;
        const char* environment;  // chosen in the chooser
        const char* environmentLine;
        const char* firstText;  // chosen before the first frame
        const char* text;       // chosen in the chooser
        const char* textAfter;  // what the designer has then
        const char* file;       // picked in the file browser that the choice opens
        const char* preview;    // what the designer previews then
    } const cases[] = {
        {0, "standard", "WPM", "Words", "environment_penguin", "Penguin game", "paragraphs", "text_fiction", "fiction",
         nullptr, nullptr},
        // A text from a file is read once the file is chosen in the browser
        // that the choice opens, over the designer once the chooser is gone;
        // on the pad only its digits, spaces and points are kept.
        {1, "tenkey", "KPM", "Keys", "environment_checkout", "Checkout game", "10key", "text_import", "import",
         "sums.txt", "12  34.5  6\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.suffix);
        ShippedDesigner shipped(c.mode);
        ScreenRig& screen = shipped.screen;
        ASSERT_NE(shipped.designer, nullptr);
        screen.rig.ui.Send(kEventMouseMove, 1020, 764);
        screen.Pass();
        EXPECT_EQ(screen.Depth(), 2);
        EXPECT_EQ(shipped.Shown("txt_wpm"), c.speedUnit);
        EXPECT_EQ(shipped.Shown("txt_words"), c.wordsCaption);
        EXPECT_EQ(shipped.Shown("welcome"), "Welcome, Mira!");
        EXPECT_EQ(shipped.Shown("txt_lesson_environment"), "Lesson screen");
        // A new learner knows no keys yet, so the template's common words
        // have nothing to be made of on the keyboard: a text that needs no
        // keys, chosen as the text chooser chooses (digits on the pad).
        ASSERT_EQ(screen.Lua(std::string("ChangeText('") + c.firstText + "') DisplayTextPreview()"), "");
        EXPECT_NE(shipped.Shown("txt_text_preview"), "");
        const std::string name = std::string("designer_") + c.suffix;
        EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), name.c_str(), "screens"));

        shipped.Press("btn_environment");
        ASSERT_EQ(screen.Depth(), 3) << "the environment chooser is up";
        EXPECT_TRUE(shipped.Checked("environment_standard"));
        const std::string environment = std::string("designer_environments_") + c.suffix;
        EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), environment.c_str(), "screens"));
        shipped.Press(c.environment);
        EXPECT_EQ(screen.Depth(), 2);
        EXPECT_EQ(shipped.Shown("txt_lesson_environment"), c.environmentLine);
        EXPECT_TRUE(shipped.designer->GetToSave());

        shipped.Press("btn_text");
        ASSERT_EQ(screen.Depth(), 3) << "the text chooser is up";
        EXPECT_TRUE(shipped.Checked((std::string("text_") + c.firstText).c_str()));
        EXPECT_FALSE(shipped.Checked(c.text));
        const std::string text = std::string("designer_texts_") + c.suffix;
        EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), text.c_str(), "screens"));
        if (c.file != nullptr)
            file_test::WriteBytes(shipped.user / c.file, "12 + 34.5 = 6\n");
        shipped.Press(c.text);
        if (c.file != nullptr) {
            ASSERT_EQ(screen.Depth(), 3) << "the file browser is up " << screen.rig.log.Text();
            auto* browser = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
            ASSERT_NE(browser, nullptr);
            FileBrowserEntry* picked = nullptr;
            for (FileBrowserEntry* entry : browser->GetShownEntries()) {
                if (Str(entry->name) == c.file)
                    picked = entry;
            }
            ASSERT_NE(picked, nullptr) << c.file << " is not listed";
            browser->Activate(picked);
            screen.Settle();
            EXPECT_EQ(shipped.Shown("txt_text_preview"), c.preview);
        }
        EXPECT_EQ(screen.Depth(), 2);
        EXPECT_EQ(Str(shipped.designer->GetCurrentText()), c.textAfter);

        const std::string log = screen.rig.log.Text();
        EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
        EXPECT_EQ(log.find("#####"), std::string::npos) << log;
    }
}

// Save with no lesson of the list asks for a title in the shipped prompt:
// OK comes up with the first character typed and Enter stands for it; the
// title names a new lesson holding the edits. Cancel makes nothing.
TEST(DiyWindowScreensTest, TheTitlePromptNamesANewLesson)
{
    struct Case {
        const char* what;
        const char* typed;    // "\b" erases
        const char* closeBy;  // "enter", or a button
        bool made;
    } const cases[] = {
        {"typed, then Enter", "Drills", "enter", true},
        {"typed, then OK", "My lesson", "ok", true},
        {"typed, then Cancel", "Drills", "cancel", false},
        {"typed and erased: Enter takes nothing, then Cancel", "x\b", "cancel", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShippedDesigner shipped(0);
        ScreenRig& screen = shipped.screen;
        ASSERT_NE(shipped.designer, nullptr);
        screen.rig.ui.Send(kEventMouseMove, 1020, 764);
        screen.Pass();
        shipped.Press("btn_save");
        ASSERT_EQ(screen.Depth(), 3) << "the prompt is up";
        EXPECT_EQ(shipped.Shown("entertextprompt"), "Type a title for your lesson:");
        EXPECT_FALSE(screen.Find("ok")->IsVisibleOnScreen()) << "nothing to take yet";
        for (const char* p = c.typed; *p != '\0'; ++p)
            screen.rig.ui.Key(kEventChar, static_cast<uint8_t>(*p));
        screen.Pass();
        const bool typed = std::string(c.typed).find('\b') == std::string::npos;
        EXPECT_EQ(screen.Find("ok")->IsVisibleOnScreen(), typed);
        if (c.made && std::string(c.closeBy) == "enter") {
            EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "designer_entertext", "screens"));
        }
        if (!typed) {
            screen.rig.ui.Key(kEventChar, 13);
            screen.Settle();
            EXPECT_EQ(screen.Depth(), 3) << "Enter with nothing typed";
        }
        if (std::string(c.closeBy) == "enter") {
            screen.rig.ui.Key(kEventChar, 13);
            screen.Settle();
        } else {
            shipped.Press(c.closeBy);
        }
        if (c.made) {
            ASSERT_NE(shipped.designer->GetSelection(), nullptr);
            EXPECT_EQ(Str(shipped.designer->GetSelection()->name), c.typed);
            EXPECT_EQ(Str(shipped.designer->GetSelection()->fileName), "30022.mcq");
            EXPECT_EQ(screen.Depth(), 3) << "the saved message";
            EXPECT_EQ(shipped.Shown("errortitle"), "Lesson saved");
            shipped.Press("ok");
            EXPECT_EQ(shipped.Shown("txt_title_txt"), c.typed);
            EXPECT_TRUE(std::filesystem::exists(shipped.user / "custom/30022.mcq"));
        }
        // The new lesson, selected, can be started and deleted at once.
        for (const char* button : {"btn_start", "btn_delete"}) {
            auto* found = screen.FindAs<RDisableButton>(button);
            ASSERT_NE(found, nullptr) << button;
            EXPECT_EQ(found->IsDisabled(), !c.made) << button;
        }
        if (!c.made) {
            EXPECT_EQ(shipped.designer->GetSelection(), nullptr);
            EXPECT_FALSE(std::filesystem::exists(shipped.user / "custom/30022.mcq"));
        }
        EXPECT_EQ(screen.Depth(), 2);
        const std::string log = screen.rig.log.Text();
        EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
        EXPECT_EQ(log.find("#####"), std::string::npos) << log;
    }
}

// A title typed into the Title box before the first Save is the one the
// prompt starts with: Enter takes it at once, and the lesson is made under it.
TEST(DiyWindowScreensTest, TheTitlePromptStartsWithTheTitleBoxsTitle)
{
    ShippedDesigner shipped(0);
    ScreenRig& screen = shipped.screen;
    ASSERT_NE(shipped.designer, nullptr);
    auto* box = screen.FindAs<TTextEdit>("txt_title_txt");
    ASSERT_NE(box, nullptr);
    box->SetText("Caf\xE9 \"drills\"");
    shipped.Press("btn_save");
    ASSERT_EQ(screen.Depth(), 3) << "the prompt is up";
    EXPECT_EQ(shipped.Shown("txt_entertext"), "Caf\xE9 \"drills\"");
    EXPECT_TRUE(screen.Find("ok")->IsVisibleOnScreen()) << "a title to take";
    screen.rig.ui.Key(kEventChar, 13);
    screen.Settle();
    ASSERT_NE(shipped.designer->GetSelection(), nullptr);
    EXPECT_EQ(Str(shipped.designer->GetSelection()->name), "Caf\xE9 \"drills\"");
    EXPECT_EQ(shipped.Shown("errortitle"), "Lesson saved");
    shipped.Press("ok");
    // The next prompt starts empty: the text was taken once.
    EXPECT_EQ(screen.Lua("return tostring(gPromptText)"), "nil");
}

// A lesson chosen in the list, then saved.
TEST(DiyWindowScreensTest, ASelectedLessonAndTheSavedMessageAreDrawn)
{
    ShippedDesigner shipped(0);
    ScreenRig& screen = shipped.screen;
    ASSERT_NE(shipped.designer, nullptr);
    EXPECT_TRUE(screen.Find("sliderContent")->IsVisibleOnScreen()) << "22 lessons, 19 rows";
    shipped.Press("btn_file2");
    ASSERT_NE(shipped.designer->GetSelection(), nullptr);
    EXPECT_EQ(Str(shipped.designer->GetSelection()->name), "Bottom row") << "sorted by name";
    EXPECT_EQ(shipped.Shown("txt_title_txt"), "Bottom row");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "designer_list_selected", "screens"));

    shipped.Press("btn_save");
    EXPECT_EQ(screen.Depth(), 3) << "the message is up";
    EXPECT_EQ(shipped.Shown("errortitle"), "Lesson saved");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "designer_saved", "screens"));
    shipped.Press("ok");
    EXPECT_EQ(screen.Depth(), 2);
    const std::string log = screen.rig.log.Text();
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
}

// Delete asks first: No keeps the lesson; Yes deletes it and its file, and
// the form then holds nothing of it: no title, nothing to start.
TEST(DiyWindowScreensTest, DeleteAsksFirstAndLeavesNothingToStart)
{
    ShippedDesigner shipped(0);
    ScreenRig& screen = shipped.screen;
    ASSERT_NE(shipped.designer, nullptr);
    shipped.Press("btn_file2");
    ASSERT_EQ(shipped.Shown("txt_title_txt"), "Bottom row");
    const std::filesystem::path file = shipped.user / ("custom/" + Str(shipped.designer->GetSelection()->fileName));
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        shipped.Press("btn_delete");
        ASSERT_EQ(screen.Depth(), 3) << "the question is up";
        EXPECT_EQ(shipped.Shown("yesnotitle"), "Delete this lesson?");
        shipped.Press(answer);
        EXPECT_EQ(screen.Depth(), 2);
        EXPECT_EQ(std::filesystem::exists(file), std::string(answer) == "no");
    }
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(shipped.designer->GetSelection(), nullptr);
    EXPECT_EQ(shipped.Shown("txt_title_txt"), "");
    for (const char* button : {"btn_start", "btn_delete", "btn_cancel"}) {
        auto* found = screen.FindAs<RDisableButton>(button);
        ASSERT_NE(found, nullptr) << button;
        EXPECT_TRUE(found->IsDisabled()) << button;
    }
    const std::string log = screen.rig.log.Text();
    EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
}

// Every label the designer and its scripts show, in both languages.
TEST(DiyWindowScreensTest, EveryLabelIsInBothStringTables)
{
    std::vector<std::string> labels = {
        "diy_select_lesson",
        "diy_unlimited",
        "diy_minutes",
        "diy_keys",
        "diy_title",
        "diy_lessons",
        "diy_lesson_title",
        "diy_time",
        "diy_errors",
        "diy_words",
        "diy_speed",
        "diy_accuracy",
        "diy_environment",
        "diy_text",
        "diy_change",
        "diy_import",
        "diy_save",
        "diy_cancel",
        "diy_delete",
        "diy_start",
        "diy_back",
        "diy_text_title",
        "diy_environment_title",
        "diy_chooser_cancel",
        "text_import",
        "diy_enter_lessonname",
        "diy_save_question_title",
        "diy_save_question",
        "diy_delete_question_title",
        "diy_delete_question",
        "error_file_saved_title",
        "error_file_saved",
        "error_file_not_saved_title",
        "error_file_not_saved",
        "error_list_not_saved_title",
        "error_list_not_saved",
        "error_import_failed_title",
        "error_import_failed_general",
        "error_import_failed_dict_transc",
        "chooser_ok",
        "chooser_cancel",
        "yesno_yes",
        "yesno_no",
    };
    for (const DiyWindow::Environment& row : DiyWindow::kEnvironments)
        labels.push_back(row.label);
    for (const DiyWindow::TextKind& row : DiyWindow::kTextKinds)
        labels.push_back(std::string("text_") + row.name);
    for (const char* language : {"en", "sp"}) {
        TStringTable table;
        const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/strings/" + language +
                                                       "/strings.xml");
        table.LoadBytes(bytes.data(), bytes.size());
        for (const std::string& label : labels)
            EXPECT_NE(Str(table.GetString(label.c_str())), TStringTable::kMissing) << language << " " << label;
    }
}

}  // namespace
