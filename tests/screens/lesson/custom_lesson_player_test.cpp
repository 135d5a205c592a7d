// The custom lesson player on a fixture screen in the lesson window's
// harness, over a user folder whose path holds a space, an apostrophe and a
// backslash, with a catalogue and lesson files written as the designer
// writes them: the filter and its header, the lessons listed, the
// description of the lesson selected (on a string table whose patterns show
// the order of their values, and patterns that are wrong), lessons and the
// speed test started on the lesson screen in place of the chooser, the
// designer opened, the tab, the eight rows, the script functions once the
// chooser is gone, and the chooser drawn.
#include "screens/lesson/custom_lesson_player.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screens/app/designer/diy_window.h"
#include "screens/app/disable_button.h"
#include "screens/lesson/keyboard_panel.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/chooser_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/text.h"

namespace {

using chooser_test::RowChecked;
using chooser_test::RowText;
using lesson_test::LessonRig;
using screen_test::Str;

constexpr const char* kDescribeLesson = "CustomLessonPlayer::DescribeLesson";

// Every label the description reads, its text the label's last part, and
// patterns that show which value went where.
std::vector<std::pair<std::string, std::string>> PatternStrings()
{
    std::vector<std::pair<std::string, std::string>> rows = {
        {"lesson_header_custom", "Custom lessons"},
        {"lesson_header_speed", "Speed tests"},
        {"custom_lsn_desc_format1_standard", "[%%s]"},
        {"custom_lsn_desc_format1_tenkey", "[pad %%s]"},
        {"custom_lsn_desc_format2_standard", "(text %%s, length %%s, time %%s, goal %%s, errors %%s)"},
        {"custom_lsn_desc_format2_tenkey", "(pad text %%s, length %%s, time %%s, goal %%s, errors %%s)"},
        {"custom_lsn_desc_words", " words"},
        {"custom_lsn_desc_word", " word"},
        {"custom_lsn_desc_keystrokes", " keys"},
        {"custom_lsn_desc_keystroke", " key"},
        {"custom_lsn_desc_strMsg", " s"},
        {"custom_lsn_desc_strMsg_one", " second"},
        {"custom_lsn_desc_timeStr", "untimed"},
        {"custom_lsn_desc_own_goal", "own goal"},
        {"custom_lsn_desc_no_error_limit", "no limit"},
        {"lesson_wpm", "wpm"},
        {"lesson_kpm", "kpm"},
        {"custom_lsn_desc_frmStr_trans", "trans"},
        {"custom_lsn_desc_frmStr_dictate", "dictate"},
        {"lesson_content_default_description", "own"},
    };
    for (const char* game : {"standard", "chamgame", "flygame", "racegame", "subgame", "grocgame", "spacegame",
                             "labgame", "speedtest", "penguingame", "gumballgame", "waterracegame"})
        rows.push_back({std::string("custom_lsn_desc_locStr_lt_") + game, game});
    for (const char* text : {"top500words", "fiction", "famousquotes", "hurdlewords", "number", "symbol",
                             "businessquizzes", "funfacts", "10key", "commonwords", "misspelledword", "singlekey",
                             "drillkey", "knownkeys", "pattern", "sentences", "paragraphs"})
        rows.push_back({std::string("text_") + text, text});
    return rows;
}

// The windows the player's screen holds inside the chooser.
const char kPlayerParts[] =
    "    Text{ name = 'txt_area_label', label = '', x = 600, y = 20, w = 320, h = 40, font = { face, 26, ink } },\n"
    "    Text{ name = 'txt_detail', label = '', x = 600, y = 80, w = 330, h = 300, font = { face, 18, ink } },\n"
    "    KeyboardWindow{ name = 'keyboard_window', x = 20, y = 600, w = 200, h = 48 },\n"
    "    Button{ name = 'btn_cld', x = 600, y = 520, w = 150, h = 52,\n"
    "      graphics = { 'images/hub/button.png', 'images/hub/button_pressed.png', 'images/hub/button_over.png' } },\n"
    "    Button{ name = 'btn_tolvaspeed', x = 780, y = 520, w = 150, h = 52,\n"
    "      graphics = { 'images/hub/button.png', 'images/hub/button_pressed.png', 'images/hub/button_over.png' } },\n";

// The screen's two tabs above the chooser, in the dialog beside it, each
// with its list's header as caption; the chooser puts the tab of its list
// just behind itself.
std::string Tabs(const char* highlighted)
{
    struct Tab {
        const char* name;
        const char* x;
        const char* caption;
    };
    std::string tabs;
    for (const Tab& tab :
         {Tab{"tab_custom", "60", "lesson_header_custom"}, Tab{"tab_speed", "340", "lesson_header_speed"}}) {
        tabs += std::string("  Button{ name = '") +
                (tab.name == std::string(highlighted) ? "highlighted_button" : tab.name) + "', x = " + tab.x +
                ", y = 2, w = 260, h = 36,\n"
                "    graphics = { 'images/hub/button.png', 'images/hub/button_pressed.png', "
                "'images/hub/button_over.png' },\n"
                "    Text{ name = 'caption', label = '" +
                tab.caption + "', x = 12, y = 4, w = 236, h = 28, font = { face, 18, { 1, 1, 1, 1 } } } },\n";
    }
    return tabs;
}

// The player's screen: the tabs, then the chooser, which the script sets to
// the kind in gPlayerKind (none when it is nil) before it loads the lessons.
std::string PlayerScript(const char* highlighted, bool withHeader = true)
{
    chooser_test::ChooserScreen screen;
    screen.type = "CustomLessonPlayer";
    screen.dialog = "PlayerDialog";
    screen.window = "player_window";
    screen.rows = 8;
    screen.startButton = false;
    screen.extra = kPlayerParts;
    std::string script = chooser_test::ChooserScript(screen);
    // The tabs go into the dialog before the chooser.
    const std::string chooser = "  CustomLessonPlayer{";
    script.insert(script.find(chooser), Tabs(highlighted));
    if (!withHeader) {
        const size_t at = script.find("    Text{ name = 'txt_area_label'");
        script.erase(at, script.find('\n', at) + 1 - at);
    }
    return script + "if gPlayerKind then SetLessonFilter(gPlayerKind) end\nLoadLessons()\n";
}

// A lesson of the catalogue and its file.
struct Lesson {
    std::string title;
    std::string file;
    int kind = 1;  // 1 custom lesson, 2 speed test
    int mode = 0;  // 1 ten-key
    std::string text = "fdsa jkl;";
    int lessonType = 3;
};

CLessonRecord Record(const Lesson& lesson)
{
    CLessonRecord record;
    record.SetTitle(lesson.title.c_str());
    record.SetLessonType(lesson.lessonType);
    record.SetContent(lesson.text.c_str());
    record.SetWordCount(20);
    record.SetMaxTime(0);
    record.SetMaxErrors(255);
    record.SetSpeedGoal(25);
    record.m_mode = lesson.mode;
    return record;
}

class PlayerRig : public LessonRig {
public:
    PlayerRig()
    {
        std::filesystem::create_directories(user / kUserFolder);
        SetRootDirectories(UserRoot(), UserRoot(), UserRoot());
        SetStrings(PatternStrings());
        chooser_test::StageChooserPictures(*this);
        Write("scripts/customLessonPlayer.lua", PlayerScript("tab_custom"));
        Write("scripts/speedTest.lua", PlayerScript("tab_speed"));
    }
    ~PlayerRig() { SetRootDirectories("", "", ""); }

    std::string UserRoot() const { return user / kUserFolder; }
    // The catalogue and the lesson files, written as the designer writes
    // them.
    void WriteLessons(const std::vector<Lesson>& lessons)
    {
        std::vector<std::shared_ptr<Content>> items;
        for (const Lesson& lesson : lessons) {
            std::shared_ptr<Content> item = Content::Create(lesson.title.c_str(), lesson.file.c_str(), {}, lesson.mode);
            item->lessonKind = lesson.kind;
            items.push_back(item);
            CLessonRecord record = Record(lesson);
            if (lesson.file.starts_with("/")) {
                file_test::WriteBytes(lesson.file, record.FileBytes());
                continue;
            }
            if (lesson.file.starts_with("../")) {
                // Beside the folder, where the file system writes nothing.
                file_test::WriteBytes(UserRoot() + "/custom/" + lesson.file, record.FileBytes());
                continue;
            }
            ASSERT_TRUE(record.WriteFile((std::string(kCustomLessonFolder) + lesson.file).c_str())) << lesson.file;
        }
        ASSERT_TRUE(WriteCustomLessonCatalogue(kCustomLessonCatalogue, items));
    }
    // Opens the player's screen over the top layer; `kind` is what its
    // script passes to SetLessonFilter (none when null).
    CustomLessonPlayer* Open(const char* kind = "standard", const char* script = "scripts/customLessonPlayer.lua")
    {
        Lua(kind != nullptr ? std::string("gPlayerKind = '") + kind + "'" : "gPlayerKind = nil");
        OpenChooser(script);
        player = FindAs<CustomLessonPlayer>("player_window");
        EXPECT_NE(player, nullptr) << rig.log.Text();
        return player;
    }
    // The titles the list holds.
    std::vector<std::string> Titles()
    {
        std::vector<std::string> titles;
        for (const auto& item : player->rootItems)
            titles.push_back(Str(item->name));
        return titles;
    }
    void ClickRow(int row)
    {
        ASSERT_TRUE(ClickWindow(("btn_file" + std::to_string(row)).c_str())) << "row " << row;
        Pass();
    }
    std::string Detail() { return Str(FindAs<TText>("txt_detail")->GetText()); }
    std::string Header() { return Str(FindAs<TText>("txt_area_label")->GetText()); }
    bool StartEnabled(CustomLessonPlayer& chooser)
    {
        TWindow* start = chooser.FindChild("btn_start", -1);
        return start != nullptr && start->IsKindOf(RDisableButton::GetClassId()) &&
               !static_cast<RDisableButton*>(start)->IsDisabled();
    }

    // A space, an apostrophe and a backslash.
    static constexpr const char* kUserFolder = "Ana's files\\2026";
    file_test::TempFolder user;
    CustomLessonPlayer* player = nullptr;
};

// A catalogue of both kinds in both modes.
const std::vector<Lesson> kMixed = {
    {"Home row", "30001.mcq", 1, 0},   {"One minute", "30002.mcq", 2, 0}, {"Pad drill", "30003.mcq", 1, 1},
    {"Pad minute", "30004.mcq", 2, 1}, {"Top row", "30005.mcq", 1, 0},
};

// --- The filter and the list ---------------------------------------------------------

TEST(CustomLessonPlayerTest, TheFilterFollowsTheKindAndTheTypingMode)
{
    // The language bit (16 English, 32 Spanish) keeps the lessons whose own
    // text is in the other language out.
    struct Case {
        int mode;
        std::vector<const char*> kinds;  // the calls, in order
        int filter;
        const char* header;
        bool spanish = false;
    };
    const Case cases[] = {
        {0, {}, 1, ""},
        {0, {"standard"}, 5 | 16, "<b>Custom lessons</b>"},
        {1, {"speed"}, 10 | 16, "<b>Speed tests</b>"},
        {1, {"standard"}, 9 | 16, "<b>Custom lessons</b>"},
        {0, {"speed", "standard"}, 5 | 16, "<b>Custom lessons</b>"},
        // Another word keeps the kind and replaces the mode bit (it is not
        // added to the one set before): no header.
        {0, {"standard", "other"}, 5 | 16, ""},
        {1, {"speed", "speeds"}, 10 | 16, ""},
        {0, {"standard", "other", "other"}, 5 | 16, ""},
        {1, {"other"}, 9 | 16, ""},
        {0, {"standard"}, 5 | 32, "<b>Custom lessons</b>", true},
        {1, {"speed", "other"}, 10 | 32, "", true},
    };
    PlayerRig screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.kinds) + " in mode " + std::to_string(c.mode));
        screen.Doc().GetProfile().SetMode(c.mode);
        screen.Doc().GetProfile().SetSpanish(c.spanish);
        ASSERT_NE(screen.Open(nullptr), nullptr);
        for (const char* kind : c.kinds)
            ASSERT_EQ(screen.Lua(std::string("SetLessonFilter('") + kind + "')"), "");
        EXPECT_EQ(screen.player->GetLessonFilter(), c.filter);
        EXPECT_EQ(screen.Header(), c.header);
        screen.rig.ui.manager->DoPopModal("PlayerDialog");
        screen.Settle();
    }
    // A screen without the header: the filter alone.
    screen.Doc().GetProfile().SetSpanish(false);
    screen.Write("scripts/customLessonPlayer.lua", PlayerScript("tab_custom", false));
    screen.Doc().GetProfile().SetMode(1);
    ASSERT_NE(screen.Open("speed"), nullptr);
    EXPECT_EQ(screen.player->GetLessonFilter(), 10 | 16);
    EXPECT_EQ(screen.Find("txt_area_label"), nullptr);
}

TEST(CustomLessonPlayerTest, TheCataloguesLessonsOfTheFilterAreListed)
{
    struct Case {
        const char* kind;  // null: SetLessonFilter is not called
        int mode;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"standard", 0, {"Home row", "Top row"}},
        {"speed", 0, {"One minute"}},
        {"standard", 1, {"Pad drill"}},
        {"speed", 1, {"Pad minute"}},
        // Without a filter set: the custom lessons of both typing modes.
        {nullptr, 0, {"Home row", "Pad drill", "Top row"}},
        {nullptr, 1, {"Home row", "Pad drill", "Top row"}},
    };
    PlayerRig screen;
    screen.WriteLessons(kMixed);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind != nullptr ? c.kind : "no filter") + " in mode " + std::to_string(c.mode));
        screen.Doc().GetProfile().SetMode(c.mode);
        ASSERT_NE(screen.Open(c.kind), nullptr);
        EXPECT_EQ(screen.Titles(), c.titles);
        EXPECT_EQ(RowText(screen, 0), c.titles[0]);
        EXPECT_EQ(RowText(screen, static_cast<int>(c.titles.size())), "(hidden)");
        screen.rig.ui.manager->DoPopModal("PlayerDialog");
        screen.Settle();
    }
    // A second call appends the lessons again.
    screen.Doc().GetProfile().SetMode(0);
    ASSERT_NE(screen.Open("standard"), nullptr);
    ASSERT_EQ(screen.Lua("LoadLessons()"), "");
    EXPECT_EQ(screen.Titles(), (std::vector<std::string>{"Home row", "Top row", "Home row", "Top row"}));
    EXPECT_EQ(RowText(screen, 3), "Top row");
}

// A missing catalogue is seeded from the lessons that come with the
// program; one that cannot be read lists nothing.
TEST(CustomLessonPlayerTest, AMissingCatalogueIsSeededAnUnreadableOneListsNothing)
{
    PlayerRig screen;
    screen.Write("resources/custom/dir.LST", "\"Seeded\"\t20001.mcq\tstandard\tSTANDARD\n");
    screen.Write("resources/custom/20001.mcq", Record({"Seeded", "20001.mcq"}).FileBytes());
    ASSERT_NE(screen.Open("standard"), nullptr);
    EXPECT_EQ(screen.Titles(), std::vector<std::string>{"Seeded"});
    EXPECT_TRUE(std::filesystem::exists(screen.user / (std::string(PlayerRig::kUserFolder) + "/custom/dir.lst")));
    screen.rig.ui.manager->DoPopModal("PlayerDialog");
    screen.Settle();

    // A folder where the catalogue belongs.
    std::filesystem::remove(screen.user / (std::string(PlayerRig::kUserFolder) + "/custom/dir.lst"));
    std::filesystem::create_directories(screen.user / (std::string(PlayerRig::kUserFolder) + "/custom/dir.lst"));
    ASSERT_NE(screen.Open("standard"), nullptr);
    EXPECT_TRUE(screen.Titles().empty());
    EXPECT_EQ(RowText(screen, 0), "(hidden)");
}

// --- The description -------------------------------------------------------------------

TEST(CustomLessonPlayerTest, EachLessonTypeIsTypedWhereItsLabelSays)
{
    struct Case {
        int32_t lessonType;
        const char* label;  // "=" and a whole label: a game by the designer's name
    };
    const Case cases[] = {
        {-1, "standard"},
        {0, "standard"},
        {3, "standard"},
        {4, "chamgame"},
        {5, "flygame"},
        {6, "racegame"},
        {7, "subgame"},
        {8, "grocgame"},
        {9, "spacegame"},
        {10, "labgame"},
        {11, "speedtest"},
        {12, "penguingame"},
        {13, "labgame"},
        {14, "gumballgame"},
        {15, "waterracegame"},
        {17, "standard"},
        {1000, "standard"},
        {16, "=environment_roadtrip"},
        {18, "=environment_undersea"},
        {19, "=environment_pirate"},
        {20, "=environment_bubblepop"},
        {21, "=environment_rockslide"},
    };
    for (const Case& c : cases) {
        const std::string expected = *c.label == '=' ? std::string(c.label + 1)
                                                     : std::string("custom_lsn_desc_locStr_lt_") + c.label;
        EXPECT_EQ(CustomLessonPlayer::LocationLabel(c.lessonType), expected) << c.lessonType;
    }
    // No game that the lesson screen opens is described as a typing lesson.
    for (int32_t type = 0; type < 32; ++type) {
        if (LessonWindow::GameName(type) != nullptr) {
            EXPECT_STRNE(CustomLessonPlayer::LocationLabel(type), "custom_lsn_desc_locStr_lt_standard") << type;
        }
    }
}

TEST(CustomLessonPlayerTest, EachContentSourceIsNamedByItsLabel)
{
    PlayerRig screen;
    const std::vector<std::pair<int32_t, std::string>> named = {
        {0, "top500words"}, {1, "fiction"},      {2, "famousquotes"},    {3, "hurdlewords"},
        {4, "number"},      {5, "symbol"},       {6, "businessquizzes"}, {7, "funfacts"},
        {8, "10key"},       {31, "commonwords"}, {32, "misspelledword"}, {33, "singlekey"},
        {34, "drillkey"},   {35, "knownkeys"},   {36, "10key"},          {37, "pattern"},
        {39, "drillkey"},   {41, "sentences"},   {42, "paragraphs"},     {45, "speedtest"},
        {46, "own"},        {47, "own"},         {1000, "own"},          {-1, "own"},
        {INT32_MIN, "own"},
    };
    for (const auto& [source, text] : named)
        EXPECT_EQ(Str(CustomLessonPlayer::ContentName(source)), text) << source;
    // Sources that name nothing.
    for (int32_t source = 9; source <= 44; ++source) {
        if ((source >= 9 && source <= 30) || source == 38 || source == 40 || source == 43 || source == 44) {
            EXPECT_EQ(CustomLessonPlayer::ContentLabel(source), nullptr) << source;
            EXPECT_EQ(Str(CustomLessonPlayer::ContentName(source)), "") << source;
        }
    }
}

// The lessons that come with the program are named in both languages: each
// list shows the learner's language only; other titles show as they are.
TEST(CustomLessonPlayerTest, TitlesOfBothLanguagesShowTheLearnersPart)
{
    PlayerRig screen;
    screen.WriteLessons({{"Everyday words \xB7 Palabras de cada d\xED"
                          "a",
                          "20001.mcq", 1, 0},
                         {"One minute \xB7 Un minuto", "20005.mcq", 2, 0},
                         {"My letters", "30000.mcq", 1, 0}});
    struct Case {
        bool spanish;
        const char* kind;
        std::vector<std::string> rows;
    } const cases[] = {
        {false, "standard", {"Everyday words", "My letters"}},
        {true,
         "standard",
         {"Palabras de cada d\xC3\xAD"
          "a",
          "My letters"}},
        {false, "speed", {"One minute"}},
        {true, "speed", {"Un minuto"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + (c.spanish ? " in Spanish" : " in English"));
        screen.Doc().GetProfile().SetSpanish(c.spanish);
        ASSERT_NE(screen.Open(c.kind), nullptr);
        for (size_t row = 0; row < c.rows.size(); ++row)
            EXPECT_EQ(RowText(screen, static_cast<int>(row)), c.rows[row]);
        screen.rig.ui.manager->DoPopModal("PlayerDialog");
        screen.Settle();
    }
}

TEST(CustomLessonPlayerTest, TheDescriptionPutsEachValueInItsPlace)
{
    struct Case {
        const char* what;
        int mode;
        int lessonType;
        int source;
        int maxTime;
        std::string content;
        bool transcription;
        bool dictation;
        const char* expected;
        int speedGoal = 25;
        int maxErrors = 255;
    };
    const Case cases[] = {
        {"a lesson", 0, 3, 31, 120, "", false, false,
         "[standard](text commonwords, length 20 words, time 120 s, goal 25 wpm, errors no limit)"},
        {"untimed", 0, 3, 31, 0, "", false, false,
         "[standard](text commonwords, length 20 words, time untimed, goal 25 wpm, errors no limit)"},
        {"a game", 0, 12, 1, 60, "", false, false,
         "[penguingame](text fiction, length 20 words, time 60 s, goal 25 wpm, errors no limit)"},
        {"on the pad", 1, 11, 36, 0, "", false, false,
         "[pad speedtest](pad text 10key, length 20 keys, time untimed, goal 25 kpm, errors no limit)"},
        // The learner's own text is measured: words of five characters on the
        // keyboard, keystrokes on the pad.
        {"own text", 0, 3, 46, 0, std::string(53, 'a'), false, false,
         "[standard](text own, length 10 words, time untimed, goal 25 wpm, errors no limit)"},
        {"own text on the pad", 1, 3, 46, 0, std::string(53, '1'), false, false,
         "[pad standard](pad text own, length 53 keys, time untimed, goal 25 kpm, errors no limit)"},
        {"own text, empty", 0, 3, 46, 0, "", false, false,
         "[standard](text own, length 0 words, time untimed, goal 25 wpm, errors no limit)"},
        {"a source naming nothing", 0, 3, 20, 0, "", false, false,
         "[standard](text , length 20 words, time untimed, goal 25 wpm, errors no limit)"},
        {"transcription", 0, 3, 31, 0, "", true, false,
         "[trans](text commonwords, length 20 words, time untimed, goal 25 wpm, errors no limit)"},
        {"dictation", 0, 3, 31, 0, "", false, true,
         "[dictate](text commonwords, length 20 words, time untimed, goal 25 wpm, errors no limit)"},
        {"transcription over dictation", 0, 4, 31, 0, "", true, true,
         "[trans](text commonwords, length 20 words, time untimed, goal 25 wpm, errors no limit)"},
        // A goal of 0 is the learner's own, taken when the lesson starts; 255
        // errors is the designer's "no limit".
        {"the learner's own goal", 0, 3, 31, 0, "", false, false,
         "[standard](text commonwords, length 20 words, time untimed, goal own goal, errors no limit)", 0},
        {"the learner's own goal on the pad", 1, 3, 31, 0, "", false, false,
         "[pad standard](pad text commonwords, length 20 keys, time untimed, goal own goal, errors 12)", 0, 12},
        {"errors limited", 0, 3, 31, 0, "", false, false,
         "[standard](text commonwords, length 20 words, time untimed, goal 40 wpm, errors 254)", 40, 254},
        {"no errors allowed", 0, 3, 31, 0, "", false, false,
         "[standard](text commonwords, length 20 words, time untimed, goal 40 wpm, errors 0)", 40, 0},
        // A count of 1 is followed by its unit in the singular.
        {"one word, one second", 0, 3, 46, 1, std::string(9, 'a'), false, false,
         "[standard](text own, length 1 word, time 1 second, goal 25 wpm, errors no limit)"},
        {"one keystroke on the pad", 1, 3, 46, 2, "1", false, false,
         "[pad standard](pad text own, length 1 key, time 2 s, goal 25 kpm, errors no limit)"},
    };
    PlayerRig screen;
    for (const Case& c : cases) {
        CLessonRecord record = Record({"Lesson", "1.mcq", 1, c.mode, c.content, c.lessonType});
        record.SetCustLessonSource(c.source);
        record.SetMaxTime(c.maxTime);
        record.SetTranscription(c.transcription);
        record.SetDictation(c.dictation);
        record.SetSpeedGoal(c.speedGoal);
        record.SetMaxErrors(c.maxErrors);
        EXPECT_EQ(Str(CustomLessonPlayer::DescribeLesson(record, CustomLessonPlayer::ContentName(c.source))),
                  c.expected)
            << c.what;
    }
}

// The length and the time in the shipped strings of both languages: the
// unit in the singular after 1, in the plural after any other count.
TEST(CustomLessonPlayerTest, TheLengthAndTheTimeTakeTheirNumber)
{
    struct Case {
        const char* language;
        int mode;
        std::string text;
        int seconds;
        const char* expected;
    } const cases[] = {
        {"en", 0, std::string(9, 'a'), 1, "Length: 1 word<br>Time: 1 second<br>"},
        {"en", 0, std::string(10, 'a'), 2, "Length: 2 words<br>Time: 2 seconds<br>"},
        {"en", 1, "1", 0, "Length: 1 keystroke<br>"},
        {"en", 1, "12", 0, "Length: 2 keystrokes<br>"},
        {"sp", 0, std::string(9, 'a'), 1, "Longitud: 1 palabra<br>Tiempo: 1 segundo<br>"},
        {"sp", 0, std::string(10, 'a'), 2, "Longitud: 2 palabras<br>Tiempo: 2 segundos<br>"},
        {"sp", 1, "1", 0, "Longitud: 1 pulsaci\xC3\xB3n<br>"},
        {"sp", 1, "12", 0, "Longitud: 2 pulsaciones<br>"},
    };
    PlayerRig screen;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + ": " + c.expected);
        screen.UseStagedStrings(c.language);
        CLessonRecord record = Record({"Lesson", "1.mcq", 1, c.mode, c.text});
        record.SetCustLessonSource(CLessonRecord::kNoContentSource);
        record.SetMaxTime(c.seconds);
        const std::string description = Str(CustomLessonPlayer::DescribeLesson(record, TSharedString()));
        EXPECT_NE(description.find(c.expected), std::string::npos) << description;
    }
}

// Patterns that would read the wrong values, or values that are not there:
// the line of each is left empty, the other line stays, and the log says why.
TEST(CustomLessonPlayerTest, AWrongPatternLeavesItsLineEmpty)
{
    struct Case {
        const char* label;
        const char* pattern;  // null: the label is missing
        const char* expected;
    };
    const char* line2 = "(text commonwords, length 20 words, time untimed, goal 25 wpm, errors no limit)";
    const Case cases[] = {
        {"custom_lsn_desc_format1_standard", "%%n", line2},
        {"custom_lsn_desc_format1_standard", "%%s%%s", line2},
        {"custom_lsn_desc_format1_standard", "%%d", line2},
        {"custom_lsn_desc_format1_standard", "%%99999s", line2},
        {"custom_lsn_desc_format1_standard", nullptr, line2},
        {"custom_lsn_desc_format2_standard", "%%s %%d %%s %%s %%s %%s", "[standard]"},
        {"custom_lsn_desc_format2_standard", "%%d %%s %%s %%s %%s", "[standard]"},
        {"custom_lsn_desc_format2_standard", "%%s %%d %%s %%d %%d", "[standard]"},
        {"custom_lsn_desc_format2_standard", "%%s %%n", "[standard]"},
        {"custom_lsn_desc_format2_standard", nullptr, "[standard]"},
    };
    PlayerRig screen;
    CLessonRecord record = Record({"Lesson", "1.mcq"});
    record.SetCustLessonSource(31);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + ": " + (c.pattern != nullptr ? c.pattern : "missing"));
        std::vector<std::pair<std::string, std::string>> strings;
        for (const auto& row : PatternStrings()) {
            if (row.first != c.label)
                strings.push_back(row);
        }
        if (c.pattern != nullptr)
            strings.push_back({c.label, c.pattern});
        screen.SetStrings(strings);
        screen.rig.log.Clear();
        EXPECT_EQ(Str(CustomLessonPlayer::DescribeLesson(record, CustomLessonPlayer::ContentName(31))), c.expected);
        EXPECT_TRUE(screen.rig.log.Has(std::string(kDescribeLesson) + ": the pattern")) << screen.rig.log.Text();
    }
}

// --- Selecting and starting ------------------------------------------------------------------

TEST(CustomLessonPlayerTest, SelectingDescribesTheLessonAndEnablesStart)
{
    PlayerRig screen;
    std::vector<Lesson> lessons = kMixed;
    lessons.push_back({"Missing file", "30009.mcq"});
    lessons.push_back({"Outside", "../secret.mcq"});
    screen.WriteLessons(lessons);
    std::filesystem::remove(screen.UserRoot() + "/custom/30009.mcq");
    ASSERT_NE(screen.Open("standard"), nullptr);
    ASSERT_EQ(screen.Titles(), (std::vector<std::string>{"Home row", "Top row", "Missing file", "Outside"}));
    // The file written beside the folder is not read through the name that
    // leads out of it.
    ASSERT_TRUE(std::filesystem::exists(screen.UserRoot() + "/secret.mcq"));
    EXPECT_EQ(screen.Detail(), "");
    static_cast<RKeyboardWindow*>(screen.Find("keyboard_window"))->DisableStart();
    ASSERT_FALSE(screen.StartEnabled(*screen.player));

    screen.ClickRow(0);
    EXPECT_EQ(screen.Detail(), "[standard](text own, length 1 word, time untimed, goal 25 wpm, errors no limit)")
        << "the file's own text of 9 characters";
    EXPECT_TRUE(screen.StartEnabled(*screen.player));

    // A new record's defaults: no time, the learner's own goal, no errors,
    // the learner's own text of no length.
    const char* defaults = "[standard](text own, length 0 words, time untimed, goal own goal, errors 0)";
    for (int row : {2, 3}) {
        SCOPED_TRACE(screen.Titles()[static_cast<size_t>(row)]);
        screen.rig.log.Clear();
        screen.ClickRow(row);
        EXPECT_EQ(screen.Detail(), defaults);
        EXPECT_TRUE(screen.rig.log.Has("CustomLessonPlayer: the lesson file")) << screen.rig.log.Text();
    }
    // A refill empties the description and releases the rows.
    screen.player->Refresh(0);
    EXPECT_EQ(screen.Detail(), "");
    for (int row = 0; row < 8; ++row)
        EXPECT_FALSE(RowChecked(screen, row)) << row;
}

// The lesson activated replaces the chooser's screen with the lesson
// screen, which types the file's text under its title; the chooser lives to
// the end of the call.
TEST(CustomLessonPlayerTest, ALessonStartsOnTheLessonScreenInPlaceOfTheChooser)
{
    struct Case {
        const char* kind;
        Lesson lesson;
        int whereFrom;
        const char* reopened;
    };
    const Case cases[] = {
        {"standard", {"Home row", "30001.mcq", 1, 0, "asdf jkl;"}, CAppState::kFromDoItYourself, "PlayerDialog"},
        {"speed", {"One minute", "30002.mcq", 2, 0, "fdsa fdsa", 11}, CAppState::kFromSpeed, "SpeedDialog"},
        // A lesson of the speed test's type listed among the custom lessons.
        {"standard", {"Timed", "30003.mcq", 1, 0, "jjj fff", 11}, CAppState::kFromSpeed, "SpeedDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lesson.title);
        PlayerRig screen;
        screen.Write("scripts/speedTest.lua", lesson_test::Chooser("speedTest", "SpeedDialog", "speed_window"));
        screen.WriteLessons({c.lesson});
        screen.SetWhereFrom(CAppState::kFromLesson);
        ASSERT_NE(screen.Open(c.kind), nullptr);
        const int depth = screen.Depth();
        screen.ClickRow(0);
        EXPECT_TRUE(screen.StartEnabled(*screen.player));

        CustomLessonPlayer* player = screen.player;
        TModalWindow* layer = player->GetModalParent();
        player->OnItemActivated(player->rootItems[0]);
        // Popped, not yet deleted.
        EXPECT_EQ(player->GetModalParent(), layer);
        EXPECT_FALSE(screen.StartEnabled(*player));
        EXPECT_EQ(screen.Layers().back(), "LessonDialog");
        EXPECT_EQ(screen.Depth(), depth) << "the lesson screen in place of the chooser's";
        EXPECT_EQ(screen.app->GetWhereFromCode(), c.whereFrom);
        EXPECT_EQ(Str(screen.app->m_strPracticeFile), c.lesson.file);

        LessonWindow* window = LessonWindow::GetCurrent();
        ASSERT_NE(window, nullptr) << screen.rig.log.Text();
        ASSERT_NE(window->m_pRun, nullptr);
        EXPECT_TRUE(window->m_pRun->IsRunning());
        EXPECT_EQ(Str(window->m_pRun->GetText()), c.lesson.text);
        EXPECT_EQ(Str(screen.Doc().GetHistory().GetCurrentLesson().GetTitle()), c.lesson.title);
        screen.Pass();

        // Typed to the end and left, the lesson screen opens the chooser's
        // screen again.
        screen.TypeToTheEnd(*window);
        window->GoBack();
        screen.Settle();
        EXPECT_EQ(screen.Layers().back(), c.reopened) << screen.rig.log.Text();
    }
}

// The lesson screen does not open: nothing starts and the learner's current
// lesson stays; the log says so.
TEST(CustomLessonPlayerTest, NothingStartsWhenTheLessonScreenFails)
{
    PlayerRig screen;
    screen.WriteLessons(kMixed);
    ASSERT_NE(screen.Open("standard"), nullptr);
    screen.Doc().GetHistory().SetCurrentLesson(lesson_test::Lesson(3, "Before"), true);
    screen.Write("scripts/lessonwindow.lua", "error('the lesson screen is broken')\n");
    screen.runs.calls.clear();
    screen.rig.log.Clear();
    screen.ClickRow(1);
    screen.ClickRow(1);
    EXPECT_TRUE(screen.rig.log.Has("CustomLessonPlayer: the lesson screen did not open; \"30005.mcq\" is not started"))
        << screen.rig.log.Text();
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    EXPECT_TRUE(screen.runs.calls.empty());
    EXPECT_EQ(Str(screen.Doc().GetHistory().GetCurrentLesson().GetTitle()), "Before");
}

// A lesson whose file cannot be read is refused with a message: no empty
// lesson starts, the chooser stays with the lesson selected, and the
// learner's current lesson is kept.
TEST(CustomLessonPlayerTest, ALessonWhoseFileCannotBeReadIsRefusedWithAMessage)
{
    file_test::TempFolder outside;
    const std::string absolute = outside / "abs.mcq";
    struct Case {
        const char* what;
        std::string file;
    };
    const Case cases[] = {
        {"gone", "30001.mcq"},        {"out of the folder", "../secret.mcq"}, {"an absolute path", absolute},
        {"over 16 MiB", "30002.mcq"}, {"not a lesson", "30003.mcq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerRig screen;
        screen.WriteLessons({{"Broken", c.file}});
        const std::string onDisk = screen.UserRoot() + "/custom/" + c.file;
        if (c.file == "30001.mcq")
            std::filesystem::remove(onDisk);
        if (c.file == "30002.mcq")
            std::filesystem::resize_file(onDisk, 16 * 1024 * 1024 + 1);
        if (c.file == "30003.mcq")
            file_test::WriteBytes(onDisk, "not a lesson");
        ASSERT_TRUE(c.file.starts_with("/") || c.file.starts_with("..") || c.file == "30001.mcq" ||
                    std::filesystem::exists(onDisk));
        screen.Doc().GetHistory().SetCurrentLesson(lesson_test::Lesson(3, "Before"), true);
        ASSERT_NE(screen.Open("standard"), nullptr);
        const int depth = screen.Depth();
        const std::string layer = screen.Layers().back();
        ASSERT_EQ(screen.Lua("gShown = '' DisplayDialog = function(t) gShown = gShown .. t[1] .. ' ' .. t.title .. "
                             "'/' .. t.body end"),
                  "");
        screen.rig.log.Clear();
        screen.ClickRow(0);
        screen.ClickRow(0);
        EXPECT_TRUE(screen.rig.log.Has("cannot be read; it is not started")) << screen.rig.log.Text();
        EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
        EXPECT_EQ(screen.Layers().back(), layer) << "the chooser stays";
        EXPECT_EQ(screen.Depth(), depth);
        EXPECT_TRUE(screen.StartEnabled(*screen.player)) << "the lesson stays selected";
        EXPECT_EQ(Str(screen.Doc().GetHistory().GetCurrentLesson().GetTitle()), "Before");
        EXPECT_EQ(screen.Lua("while table.getn(gCommandQueue) > 0 do local f = table.remove(gCommandQueue) f() end "
                             "return gShown"),
                  "scripts/error.lua custom_lesson_unreadable_title/custom_lesson_unreadable");
    }
}

TEST(CustomLessonPlayerTest, TheSpeedTestButtonStartsTheBuiltInTest)
{
    PlayerRig screen;
    screen.Stage({"resources/speedtest.mcq"});
    screen.WriteLessons(kMixed);
    ASSERT_NE(screen.Open("speed", "scripts/speedTest.lua"), nullptr);
    const int depth = screen.Depth();
    ASSERT_TRUE(screen.ClickWindow("btn_tolvaspeed"));
    screen.Pass();
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.Depth(), depth);
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromSpeed);
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr) << screen.rig.log.Text();
    const CLessonRecord& lesson = screen.Doc().GetHistory().GetCurrentLesson();
    EXPECT_EQ(lesson.GetLessonType(), 11);
    EXPECT_EQ(lesson.GetMaxTime(), 120);
    EXPECT_EQ(Str(lesson.GetTitle()).substr(0, 10), "Speed test");
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
}

// "btn_cld" opens the lesson designer over the chooser; once it is closed the
// list is read again (the designer may have deleted lessons or made new
// ones), with nothing selected.
TEST(CustomLessonPlayerTest, TheDesignerButtonOpensTheDesigner)
{
    PlayerRig screen;
    screen.Write(DiyWindow::kTemplateFile, Record({"Template", "t.mcq"}).FileBytes());
    screen.Write(
        "scripts/diywindow.lua",
        "MakeDialog { name = 'DiyDialog', DiyWindow{ name = 'designer', x = 0, y = 0, w = 1024, h = 768 } }\n");
    screen.WriteLessons(kMixed);
    ASSERT_NE(screen.Open("standard"), nullptr);
    ASSERT_EQ(screen.Titles(), (std::vector<std::string>{"Home row", "Top row"}));
    screen.ClickRow(0);
    ASSERT_TRUE(screen.StartEnabled(*screen.player));
    const int depth = screen.Depth();
    screen.SetWhereFrom(CAppState::kFromLesson);
    ASSERT_TRUE(screen.ClickWindow("btn_cld"));
    screen.Pass();
    EXPECT_EQ(screen.Depth(), depth + 1) << screen.rig.log.Text();
    EXPECT_EQ(screen.Layers().back(), "DiyDialog");
    EXPECT_NE(screen.FindAs<DiyWindow>("designer"), nullptr);
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromDoItYourself);
    EXPECT_EQ(screen.Layers()[screen.Layers().size() - 2], "PlayerDialog") << "the chooser stays below";

    // "Home row" deleted, "Bottom row" made in the designer.
    screen.WriteLessons({{"Bottom row", "30006.mcq", 1, 0}, kMixed[4]});
    screen.rig.ui.manager->DoPopModal("DiyDialog");
    screen.Settle();
    ASSERT_EQ(screen.Depth(), depth);
    EXPECT_EQ(screen.Titles(), (std::vector<std::string>{"Bottom row", "Top row"}));
    EXPECT_EQ(screen.Detail(), "");
    EXPECT_EQ(screen.player->selectedItem, nullptr);
    EXPECT_FALSE(screen.StartEnabled(*screen.player)) << "the lesson deleted cannot be started";
}

// --- The tab, the rows and the functions --------------------------------------------------------

TEST(CustomLessonPlayerTest, TheTabIsPressedJustBehindTheChooser)
{
    PlayerRig screen;
    screen.WriteLessons(kMixed);
    ASSERT_NE(screen.Open("standard"), nullptr);
    TWindow* dialog = screen.player->GetParent();
    ASSERT_NE(dialog, nullptr);
    std::vector<std::string> order;
    for (TWindow* child : dialog->GetChildren())
        order.push_back(Str(child->GetName()));
    // Front first: the chooser was made last, the tab is drawn just below it.
    EXPECT_EQ(order, (std::vector<std::string>{"player_window", "highlighted_button", "tab_speed"}));
    auto* tab = screen.FindAs<TButton>("highlighted_button");
    ASSERT_NE(tab, nullptr);
    EXPECT_TRUE(tab->IsChecked());
    EXPECT_FALSE(screen.FindAs<TButton>("tab_speed")->IsChecked());
}

TEST(CustomLessonPlayerTest, EightRowsAreFilledAndReleased)
{
    PlayerRig screen;
    std::vector<Lesson> lessons;
    for (int i = 0; i < 10; ++i)
        lessons.push_back({"Lesson " + std::to_string(i), std::to_string(30001 + i) + ".mcq"});
    screen.WriteLessons(lessons);
    ASSERT_NE(screen.Open("standard"), nullptr);
    EXPECT_EQ(screen.player->rowCount, 8u);
    EXPECT_EQ(RowText(screen, 7), "Lesson 7");
    EXPECT_EQ(screen.player->HiddenCount(), 2);
    screen.ClickRow(7);
    EXPECT_TRUE(RowChecked(screen, 7));
    EXPECT_NE(screen.Detail(), "");
    screen.player->Scroll(2);
    EXPECT_EQ(RowText(screen, 7), "Lesson 9");
    EXPECT_FALSE(RowChecked(screen, 7));
    EXPECT_EQ(screen.Detail(), "");
    EXPECT_EQ(screen.player->lastClickedRow, nullptr);
}

// The functions the chooser binds do nothing once it is gone; the next
// chooser binds them anew.
TEST(CustomLessonPlayerTest, TheFunctionsOutliveTheChooserHarmlessly)
{
    PlayerRig screen;
    screen.WriteLessons(kMixed);
    ASSERT_NE(screen.Open("standard"), nullptr);
    screen.rig.ui.manager->DoPopModal("PlayerDialog");
    screen.Settle();
    screen.rig.log.Clear();
    EXPECT_EQ(screen.Lua("SetLessonFilter('speed') LoadLessons() return 'called'"), "called");
    EXPECT_TRUE(screen.rig.log.Has("SetLessonFilter")) << screen.rig.log.Text();

    ASSERT_NE(screen.Open("standard"), nullptr);
    EXPECT_EQ(screen.Titles(), (std::vector<std::string>{"Home row", "Top row"}));
    ASSERT_EQ(screen.Lua("SetLessonFilter('speed') LoadLessons()"), "");
    EXPECT_EQ(screen.player->GetLessonFilter(), 6 | 16);
    EXPECT_EQ(screen.Titles(), (std::vector<std::string>{"Home row", "Top row", "One minute"}));
}

// --- On screen -----------------------------------------------------------------------------

// The player over the lessons that come with the program, in the staged
// strings: eight rows under the pressed tab, and the description of a
// lesson selected; the custom lessons and the speed tests.
TEST(CustomLessonPlayerTest, ThePlayerOnScreen)
{
    PlayerRig screen;
    screen.Stage({"resources/custom/dir.LST", "resources/custom/20001.mcq", "resources/custom/20002.mcq",
                  "resources/custom/20003.mcq", "resources/custom/20004.mcq", "resources/custom/20005.mcq",
                  "resources/custom/20006.mcq", "resources/custom/20007.mcq", "resources/custom/20011.mcq",
                  "resources/custom/20012.mcq", "resources/custom/20027.mcq"});
    screen.Stage({"resources/custom/20020.mcq", "resources/custom/20021.mcq", "resources/custom/20022.mcq",
                  "resources/custom/20023.mcq"});
    screen.UseStagedStrings();
    struct Case {
        const char* kind;
        const char* script;
        int row;
        const char* golden;
    };
    for (const Case& c : {Case{"standard", "scripts/customLessonPlayer.lua", 3, "custom_lesson_player_standard"},
                          Case{"speed", "scripts/speedTest.lua", 1, "custom_lesson_player_speed"}}) {
        SCOPED_TRACE(c.kind);
        ASSERT_NE(screen.Open(c.kind, c.script), nullptr);
        screen.ClickRow(c.row);
        EXPECT_NE(screen.Detail(), "");
        EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), c.golden, "screens"));
        screen.rig.ui.manager->DoPopModal("PlayerDialog");
        screen.Settle();
    }
}

}  // namespace
