// The summary report: the page's texts over statistics and profiles of the
// test (the goal percent, the typing time, the level, the ten-key units, the
// greeting before the first lesson, names shown as they are), the page filled
// when its window is set up, and its deferred print on the shipped reports
// screen over steps of the clock, also when the report is replaced while the
// print is pending.
#include "screens/app/report_summary.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>

#include "screens/app/report_windows.h"
#include "screens/app/window_printing.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/prefs_key.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

// Strings of the test: what each text is made of shows through.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"reports_wpm", "WPM"},
    {"reports_kpm", "KPM"},
    {"reports_awpm", "AWPM"},
    {"reports_akpm", "AKPM"},
    {"summary_user_no_quizzes", "no lessons yet"},
    {"reports_summary_speechbubble", "words %1% at %2%"},
    {"reports_summary_speechbubblekpm", "keys %1% at %2%"},
    {"reports_summary_title", "title %1%"},
    {"reports_summary_date", "since %1%"},
    {"reports_summary_typingtime", "%1% h %2% min"},
    {"reports_summary_level", "level %1%"},
    {"lesson_beginner", "Beginner"},
    {"lesson_intermediate", "Intermediate"},
    {"lesson_advanced", "Advanced"},
};

// A player as the prefs keep it.
struct Player {
    int mode = 0;
    int goal = 40;  // stored as it is: 0 is a profile that never stored one
    int level = 0;
    std::string name = "Ann";
    std::string date = "12/13/26";
};

// Statistics of one finished lesson of a minute without errors at `speed`
// (words or keystrokes a minute) in the mode.
CUserStats OneLesson(int mode, int speed)
{
    CUserStats stats;
    stats.AddSession(mode, 0, 60000, mode == 1 ? speed : speed * 5, 1, "lesson", "", 0);
    stats.AddDoneLessons(mode, 1);
    return stats;
}

class SummaryTextsTest : public ::testing::Test {
protected:
    std::map<std::string, std::string> Texts(const Player& player, const CUserStats& stats)
    {
        tutor_test::RecordingStore store;
        store.SetString("name", TSharedString(player.name.data(), static_cast<int>(player.name.size())), kUser, false);
        store.SetString("m_registerDate", TSharedString(player.date.data(), static_cast<int>(player.date.size())),
                        kUser, false);
        store.SetInt("m_Mode", player.mode, kUser, false);
        store.SetInt(CPrefsKey("m_goalSpeed").Index(player.mode), player.goal, kUser, false);
        store.SetInt(CPrefsKey("m_level").Index(player.mode), player.level, kUser, false);
        CUserProfile profile;
        profile.Load(store, kUser);
        // Loading a profile loads its language's strings: the test's again.
        screen.SetStrings(kStrings);
        std::map<std::string, std::string> texts;
        for (const auto& [name, text] : GetSummaryTexts(profile, stats))
            texts[name] = Str(text);
        EXPECT_EQ(texts.size(), 9u);
        return texts;
    }

    static constexpr int kUser = 1;
    ScreenRig screen;
};

TEST_F(SummaryTextsTest, TheGoalPercentIsCappedAndAGoalOfNoneIsMet)
{
    const struct {
        int speed;
        int goal;
        const char* bubble;
    } cases[] = {
        {30, 40, "words 30 at 75%"}, {50, 40, "words 50 at 100%"}, {12, 0, "words 12 at 100%"},
        {0, 0, "no lessons yet"},    {12, -5, "words 12 at 100%"}, {39, 40, "words 39 at 97%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + " of " + std::to_string(c.goal));
        Player player;
        player.goal = c.goal;
        const auto texts = Texts(player, OneLesson(0, c.speed));
        EXPECT_EQ(texts.at("summary_speechbubble"), c.bubble);
        EXPECT_EQ(texts.at("summary_typinggoal_stat"), "<b><i>" + std::to_string(c.goal) + " WPM</i></b>");
        EXPECT_EQ(texts.at("summary_adjustedspeed_stat"), "<b><i>" + std::to_string(c.speed) + " AWPM</i></b>");
    }
}

TEST_F(SummaryTextsTest, TypingTimeIsWholeMinutesAndAnyPracticeAtLeastOne)
{
    const struct {
        int ms;
        const char* shown;
    } cases[] = {
        {0, "0 h 0 min"},         {1, "0 h 1 min"},
        {59999, "0 h 1 min"},     {60000, "0 h 1 min"},
        {119999, "0 h 1 min"},    {1800000, "0 h 30 min"},
        {3600000, "1 h 0 min"},   {-1, "0 h 0 min"},
        {INT32_MIN, "0 h 0 min"}, {INT32_MAX, "596 h 31 min"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        CUserStats stats;
        stats.AddPracticeTime(0, c.ms);
        EXPECT_EQ(Texts(Player(), stats).at("summary_typingtime"), c.shown);
    }
}

TEST_F(SummaryTextsTest, LevelsBeyondTheCourseShowBeginner)
{
    const struct {
        int level;
        const char* shown;
    } cases[] = {
        {0, "level Beginner"}, {1, "level Intermediate"}, {2, "level Advanced"},
        {3, "level Beginner"}, {-1, "level Beginner"},
    };
    for (const auto& c : cases) {
        Player player;
        player.level = c.level;
        EXPECT_EQ(Texts(player, CUserStats()).at("summary_level"), c.shown) << c.level;
    }
}

TEST_F(SummaryTextsTest, TheModesFiguresAndUnits)
{
    // Ten-key: keystrokes a minute, the other greeting; the standard
    // keyboard's figures are not the mode's.
    CUserStats stats = OneLesson(1, 120);
    stats.AddSession(0, 5, 60000, 500, 1, "lesson", "", 0);
    stats.AddPracticeTime(1, 3600000);
    Player player;
    player.mode = 1;
    player.goal = 240;
    player.level = 2;
    const auto texts = Texts(player, stats);
    EXPECT_EQ(texts.at("summary_speechbubble"), "keys 120 at 50%");
    EXPECT_EQ(texts.at("summary_typinggoal_stat"), "<b><i>240 KPM</i></b>");
    EXPECT_EQ(texts.at("summary_averagespeed_stat"), "<b><i>120 KPM</i></b>");
    EXPECT_EQ(texts.at("summary_averageaccuracy_stat"), "<b><i>100 %</i></b>");
    EXPECT_EQ(texts.at("summary_adjustedspeed_stat"), "<b><i>120 AKPM</i></b>");
    EXPECT_EQ(texts.at("summary_typingtime"), "1 h 1 min");
    EXPECT_EQ(texts.at("summary_level"), "level Advanced");

    // Nothing finished in the mode: the welcome, and an empty history's
    // figures.
    player.mode = 0;
    const auto none = Texts(player, CUserStats());
    EXPECT_EQ(none.at("summary_speechbubble"), "no lessons yet");
    EXPECT_EQ(none.at("summary_averagespeed_stat"), "<b><i>0 WPM</i></b>");
    EXPECT_EQ(none.at("summary_adjustedspeed_stat"), "<b><i>0 AWPM</i></b>");
    EXPECT_EQ(none.at("summary_typingtime"), "0 h 0 min");
}

// The greeting gives the figures once the totals hold a lesson, whatever
// else was analysed or reported: a placement test (analysed, in no total)
// and a speed test (reported, in no total) leave the welcome; a practice
// text (in the totals, not analysed) gives the speed.
TEST_F(SummaryTextsTest, TheGreetingGivesTheFiguresOfTheTotals)
{
    CUserStats placement;
    placement.AddDoneLessons(0, 1);
    CUserStats speedTest;
    speedTest.AddSession(0, 0, 60000, 150, CUserStats::kKindSpeedTest, "", "", 30);
    speedTest.AddDoneLessons(0, 1);
    CUserStats practice;
    practice.AddSession(0, 0, 60000, 150, 3, "lesson", "", 30);
    EXPECT_EQ(Texts(Player(), placement).at("summary_speechbubble"), "no lessons yet");
    EXPECT_EQ(Texts(Player(), speedTest).at("summary_speechbubble"), "no lessons yet");
    EXPECT_EQ(Texts(Player(), practice).at("summary_speechbubble"), "words 30 at 75%");
}

TEST_F(SummaryTextsTest, NamesAndDatesShowAsTheyAre)
{
    // Mark-up characters are escaped, Latin-1 becomes UTF-8, and a text
    // that begins with "%" is not taken for a label of the string table.
    const struct {
        std::string name;
        std::string date;
        const char* title;
        const char* since;
    } cases[] = {
        {"<b>Ann\\", "12/13/26", "title \\<b>Ann\\\\", "since 12/13/26"},
        {"\xD1"
         "and\xFA",
         "",
         "title \xC3\x91"
         "and\xC3\xBA",
         "since "},
        {"%reports_wpm%", "%1%", "title %reports_wpm%", "since %1%"},
        {"%x", "%%", "title %x", "since %%"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Player player;
        player.name = c.name;
        player.date = c.date;
        const auto texts = Texts(player, CUserStats());
        EXPECT_EQ(texts.at("summary_title"), c.title);
        EXPECT_EQ(texts.at("summary_date"), c.since);
    }
}

// --- The page and its print -------------------------------------------------------------

class ReportSummaryTest : public ::testing::Test {
protected:
    ReportSummaryTest()
    {
        screen.Stage({"scripts/reports.lua", "scripts/reportsummary.lua", "scripts/hubparts.lua",
                      "scripts/print_alert.lua", "strings/en/strings.xml", "scripts/reportsummarylong_parts.lua",
                      "scripts/reportsummarylong1_print.lua", "scripts/reportsummarylong2_print.lua",
                      "scripts/reportsummarylong3_print.lua", "scripts/reportsummarylong4_print.lua",
                      "fonts/myriad_pro.mvec"});
        screen.rig.env.SaveAndSet("TOLVA_PRINT_DIR", Folder());
        screen.UseStagedStrings();
        screen.AddUsers({"Mira"}, 0);
        CUserProfile& profile = screen.Doc().GetProfile();
        profile.SetName("Mira <3");
        profile.SetGoalSpeed(0, 40);
        CUserStats& stats = screen.Doc().GetStats();
        stats.AddSession(0, 0, 60000, 150, 1, "lesson", "", 0);
        stats.AddDoneLessons(0, 1);
        stats.AddPracticeTime(0, 1800000 - 60000);
    }
    std::string Shown(const char* name)
    {
        TText* text = CastToText(screen.Find(name));
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    // Turns of the pump without moving the clock, until nothing is queued.
    void Settle() { screen.Settle(20, 0); }
    // One tick of a pending print: the clock moves on by its interval.
    void Tick()
    {
        screen.Pass(TDeferredPrint::kTickInterval);
        Settle();
    }
    // The reports screen's container, also while the alert is over it.
    ReportWindows* CurrentReports()
    {
        for (TModalWindow* layer : screen.rig.ui.manager->GetModalStack()) {
            TWindow* found = layer->FindChild("reports", -1);
            if (found != nullptr && found->IsKindOf(ReportWindows::GetClassId()))
                return static_cast<ReportWindows*>(found);
        }
        return nullptr;
    }
    bool AlertIsUp() { return screen.Top()->GetName() == "PrintAlert"; }
    std::string Folder() const { return screen.assets / "printed"; }
    // The documents printed into the test's printer folder.
    int Prints() { return screen_test::PdfCount(Folder()); }
    ReportSummary* OpenReports()
    {
        EXPECT_TRUE(screen.StartMainScript());
        QueueLuaCommand("DoModal( 'scripts/reports.lua' );");
        Settle();
        return screen.FindAs<ReportSummary>("reportsummary");
    }

    ScreenRig screen;
    std::unique_ptr<TWindow> page;
};

TEST_F(ReportSummaryTest, ThePageIsFilledWhenSetUpSkippingWindowsThatAreNotTexts)
{
    ASSERT_TRUE(screen.StartMainScript());
    screen.Write("scripts/page.lua", "ReportSummary{ name = 'summary', x = 0, y = 0, w = 400, h = 300,\n"
                                     "  Text{ name = 'summary_title', x = 0, y = 0, w = 400, h = 40 },\n"
                                     "  Window{ name = 'summary_level', x = 0, y = 40, w = 400, h = 40 },\n"
                                     "  Window{ name = 'box', x = 0, y = 80, w = 400, h = 200,\n"
                                     "    Text{ name = 'summary_typingtime', x = 0, y = 0, w = 400, h = 40 },\n"
                                     "  },\n"
                                     "}()\n");
    page = std::make_unique<TWindow>();
    screen.rig.ui.manager->RunWindowScript(page.get(), "scripts/page.lua");
    TWindow* summary = page->FindChild("summary", -1);
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(summary->IsKindOf(ReportSummary::GetClassId()));
    TText* title = CastToText(summary->FindChild("summary_title", -1));
    TText* time = CastToText(summary->FindChild("summary_typingtime", -1));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(Str(title->GetText()), "Summary for Mira \\<3");
    EXPECT_EQ(Str(time->GetText()), "Time in finished lessons: 0 h 30 min");
}

TEST_F(ReportSummaryTest, APrintPopsTheAlertOnTheThirdTickAlsoWhenTheReportIsReplaced)
{
    ReportSummary* summary = OpenReports();
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(Shown("summary_speechbubble"), "You type <b>30 AWPM</b>, which is <b>75%</b> of your typing goal. "
                                             "Keep it up!");

    // A print: requested, the alert up, printed on the third tick.
    ASSERT_TRUE(screen.ClickWindow("btn_Print"));
    Settle();
    EXPECT_TRUE(AlertIsUp());
    EXPECT_EQ(summary->GetPrintState(), TDeferredPrint::kRequested);
    Tick();
    Tick();
    EXPECT_EQ(summary->GetPrintState(), TDeferredPrint::kPrinting);
    EXPECT_TRUE(AlertIsUp());
    EXPECT_EQ(Prints(), 0);
    Tick();
    EXPECT_EQ(Prints(), 1);
    EXPECT_EQ(summary->GetPrintState(), TDeferredPrint::kIdle);
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.Depth(), 2) << "the reports screen stays";

    // The summary replaced while a print is pending: nothing prints, the
    // alert goes all the same.
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    Tick();
    ReportWindows* reports = CurrentReports();
    ASSERT_NE(reports, nullptr);
    screen.Lua("ShowKeyReport()");
    Settle();
    EXPECT_EQ(reports->GetReportWindow()->FindChild("reportsummary", -1), nullptr);
    Tick();
    Tick();
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.Depth(), 2);
    EXPECT_EQ(Prints(), 1);

    // The new summary prints.
    screen.Lua("ShowSummaryReport()");
    Settle();
    summary = screen.FindAs<ReportSummary>("reportsummary");
    ASSERT_NE(summary, nullptr);
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_EQ(Prints(), 2);
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(summary->GetPrintState(), TDeferredPrint::kIdle);
    EXPECT_TRUE(screen.Waits());
}

TEST_F(ReportSummaryTest, TheShippedScreensTabsAndHints)
{
    ASSERT_NE(OpenReports(), nullptr);
    ReportWindows* reports = CurrentReports();
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->GetReportKind(), ReportWindows::kSummary);
    // The course map's tab: the report goes, and with it the print button.
    ASSERT_TRUE(screen.ClickWindow("btn_curriculum"));
    Settle();
    EXPECT_EQ(reports->GetReportKind(), ReportWindows::kSyllabus);
    EXPECT_EQ(screen.Find("reportsummary"), nullptr);
    EXPECT_FALSE(screen.Find("btn_Print")->IsVisibleOnScreen());
    ASSERT_TRUE(screen.ClickWindow("btn_summary"));
    Settle();
    EXPECT_NE(screen.FindAs<ReportSummary>("reportsummary"), nullptr);
    EXPECT_TRUE(screen.Find("btn_Print")->IsVisibleOnScreen());

    // The report buttons' hints.
    screen.Lua("HandleRollover('btn_progress')");
    EXPECT_EQ(Shown("txt_reporthint"), "Your speed and accuracy over time.");
    screen.Lua("HandleRollover('btn_Print')");
    EXPECT_EQ(Shown("txt_reporthint"), "Your speed and accuracy over time.") << "not a report button";
    screen.Lua("HandleUnrollover()");
    EXPECT_EQ(Shown("txt_reporthint"), "");

    // Back to the classroom.
    ASSERT_TRUE(screen.ClickWindow("btn_back"));
    Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_TRUE(screen.Waits());
}

}  // namespace
