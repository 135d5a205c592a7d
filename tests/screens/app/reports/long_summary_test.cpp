// The printed long summary: its paragraphs built from templates of the
// test's own that carry every tag (each wording drawn from pinned random
// numbers; goals met and missed, no goal stored, the ten-key units, names
// and dates that hold mark-up or tags, the counts of quizzes and speed
// tests, the key paragraph with none to three problem groups, a kind without
// texts and keys that are mark-up), the error kinds' texts, the practice
// time and the level; the pages' flow on page scripts of the test into a
// recording printer (the number of each printed page, pages left out, the
// key paragraph flowing on, boxes that fit no line, a printer that refuses
// the document); the shipped pages in both languages as golden frames, and
// their PDF as a printer would read it.
#include "screens/app/reports/long_summary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/random.h"
#include "platform/folder_printer.h"
#include "platform/raster_surface.h"
#include "screens/app/report_summary.h"
#include "screens/app/window_printing.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/print_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/app/printing_test_support.h"
#include "tests/screens/app/reports/key_report_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_key.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

using proficiency_test::Errors;
using proficiency_test::Record;
using screen_test::ScreenRig;
using screen_test::Str;

// Text for the XML of the test's string table.
std::string Xml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else
            out += c;
    }
    return out;
}

// Templates that show every tag's value between bars.
std::vector<std::pair<std::string, std::string>> FixtureStrings()
{
    const std::string goal =
        "<name>|<goal>|<hours>:<min>|<startDate>|<initAdjust>|<curAdjust>|<curSpeed>|<acc>|<adjust>|<speed>|"
        "<percent>|<level>";
    std::vector<std::pair<std::string, std::string>> rows = {
        {"reports_wpm", "WPM"},
        {"reports_kpm", "KPM"},
        {"reports_awpm", "AWPM"},
        {"reports_akpm", "AKPM"},
        {"certificate_beginner", "BEGINNER"},
        {"certificate_intermediate", "InterMedIATE \xC3\x91"},
        {"certificate_advanced", "ADVANCED"},
        {"reports_page", "P%1%"},
        {"reports_summary_long_footer", "F %1%"},
        {"reports_summary_long_header", "Summary"},
        {"reports_summary_long_keyprof1", "intro <name>"},
        {"reports_summary_long_keyprof2", "+keys=<probKeys>"},
        {"reports_summary_long_keyprof_none", "+none"},
    };
    for (int n = 1; n <= 3; ++n) {
        const std::string digit = std::to_string(n);
        rows.push_back({"reports_summary_long_goal_met_" + digit, "met" + digit + " " + goal});
        rows.push_back({"reports_summary_long_goal_working_" + digit, "working" + digit + " " + goal});
        rows.push_back({"reports_summary_long_progress_" + digit,
                        "progress" + digit + " <name>|<startDate>|<hours>:<min>|<level>|<cntQuiz>|<cntSpTst>"});
        rows.push_back({"reports_summary_long_keyprof" + std::to_string(n + 2),
                        "S" + digit + " <problem" + digit + ">|<prob" + digit + "keys>|<prob" + digit + "desc>|<prob" +
                            digit + "soln>"});
    }
    const char* kinds[] = {"MIRROR", "DOUB",  "DROP",  "FING",  "HAND", "NUMB", "SYMB", "OVERL",
                           "RECOV",  "SHIFT", "SUBST", "TRANS", "ROW",  "COL",  "DATA"};
    for (const char* kind : kinds) {
        const std::string label = std::string("IDS_PROG_ERR_") + kind;
        rows.push_back({label, kind});
        rows.push_back({label + "_PROB", std::string(kind) + "?"});
        rows.push_back({label + "_SOLU", std::string(kind) + "!"});
    }
    for (auto& row : rows)
        row.second = Xml(row.second);
    return rows;
}

// The platform's next random number gives this wording (1 to 3).
void PinWording(int wording)
{
    for (uint32_t seed = 1;; ++seed) {
        TRandom random;
        random.Seed(seed);
        if (static_cast<int>(random.Next() % 3) + 1 == wording) {
            TPlatform::Get()->SeedRandom(seed);
            return;
        }
    }
}

// A player as the prefs keep it.
struct Player {
    int mode = 0;
    int goal = 40;  // 0: a profile that never stored one
    int level = 0;
    std::string name = "Ann";
    std::string date = "12/13/26";
};

// A lesson of a minute at `speed` (words or keystrokes a minute) with
// `errors`.
struct Lesson {
    int kind;
    int speed;
    int errors = 0;
};

class LongSummaryTextsTest : public ::testing::Test {
protected:
    LongSummaryTextsTest()
    {
        screen.AddUsers({"Ann"}, 0);
        screen.SetStrings(FixtureStrings());
    }

    // The current player becomes `player` with these lessons and practice
    // time, then a summary report is made for them.
    ReportSummary& Summary(const Player& player, const std::vector<Lesson>& lessons = {}, int practiceMs = 0)
    {
        tutor_test::RecordingStore store;
        store.SetString("name", TSharedString(player.name.data(), static_cast<int>(player.name.size())), kUser, false);
        store.SetString("m_registerDate", TSharedString(player.date.data(), static_cast<int>(player.date.size())),
                        kUser, false);
        store.SetInt("m_Mode", player.mode, kUser, false);
        store.SetInt(CPrefsKey("m_goalSpeed").Index(player.mode), player.goal, kUser, false);
        store.SetInt(CPrefsKey("m_level").Index(player.mode), player.level, kUser, false);
        screen.Doc().GetProfile().Load(store, kUser);
        // Loading a profile loads its language's strings: the test's again.
        screen.SetStrings(FixtureStrings());
        CUserStats& stats = screen.Doc().GetStats();
        stats.Reset();
        for (const Lesson& lesson : lessons) {
            const int chars = player.mode == 1 ? lesson.speed : lesson.speed * 5;
            stats.AddSession(player.mode, lesson.errors, 60000, chars, lesson.kind, "lesson", "", 0);
            stats.AddDoneLessons(player.mode, 1);
        }
        stats.AddPracticeTime(player.mode, practiceMs);
        summary = std::make_unique<ReportSummary>();
        return *summary;
    }

    static constexpr int kUser = 1;
    ScreenRig screen;
    std::unique_ptr<ReportSummary> summary;
};

TEST_F(LongSummaryTextsTest, TheGoalParagraphInEachWording)
{
    Player named;
    named.name = "A<goal>\\\xF1";
    named.date = "<name>";
    Player tenKey;
    tenKey.mode = 1;
    tenKey.goal = 200;
    tenKey.level = 2;
    Player noGoal;
    noGoal.goal = 0;
    noGoal.level = 3;
    Player intermediate;
    intermediate.level = 1;
    const struct {
        const char* what;
        Player player;
        std::vector<Lesson> lessons;
        int practiceMs;
        int wording;
        const char* text;
    } cases[] = {
        {"above the goal",
         intermediate,
         {{3, 50}},
         5430000,
         1,
         "met1 Ann|40|1:31|12/13/26|50|50|50|100|AWPM|WPM|125|intermediate \xC3\x91"},
        {"at the goal",
         Player(),
         {{3, 20}, {1, 60}},
         60000,
         2,
         "met2 Ann|40|0:3|12/13/26|20|40|40|100|AWPM|WPM|100|beginner"},
        {"no goal stored, nothing done", noGoal, {}, 0, 3, "met3 Ann|0|0:0|12/13/26|0|0|0|0|AWPM|WPM|100|beginner"},
        {"below the goal",
         Player(),
         {{3, 30}},
         15000,
         1,
         "working1 Ann|40|0:1|12/13/26|30|30|30|100|AWPM|WPM|75|beginner"},
        {"errors: adjusted below the speed",
         Player(),
         {{3, 30, 15}},
         3600000,
         2,
         "working2 Ann|40|1:1|12/13/26|27|27|30|90|AWPM|WPM|67|beginner"},
        {"the ten-key pad",
         tenKey,
         {{3, 100}, {3, 140}},
         59999,
         3,
         "working3 Ann|200|0:2|12/13/26|100|120|120|100|AKPM|KPM|60|advanced"},
        // The name and the date are escaped, and no value is read for tags
        // again.
        {"mark-up in the name and the date",
         named,
         {{3, 45}},
         0,
         1,
         "met1 A\\<goal>\\\\\xC3\xB1|40|0:1|\\<name>|45|45|45|100|AWPM|WPM|112|beginner"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportSummary& report = Summary(c.player, c.lessons, c.practiceMs);
        PinWording(c.wording);
        EXPECT_EQ(Str(report.BuildGoalParagraph()), c.text);
    }
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
}

TEST_F(LongSummaryTextsTest, TheProgressParagraphCountsQuizzesAndSpeedTests)
{
    // Kinds 1, 3, 4 and 5 are quizzes, 2 a speed test; kind 0 makes no
    // record and 6 counts nothing.
    ReportSummary& report = Summary(Player(), {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 10}, {5, 10}, {6, 10}}, 120000);
    PinWording(2);
    EXPECT_EQ(Str(report.BuildProgressParagraph()), "progress2 Ann|12/13/26|0:9|beginner|4|1");

    // Record 0 (the placeholder of a reset) is not counted, whatever its kind.
    tutor_test::RecordingStore store;
    CUserStats& stats = screen.Doc().GetStats();
    stats.Save(store, kUser, false);
    store.SetInt(CPrefsKey("m_allLessonStats").Index(0).Index(0).Field("eType"), 2, kUser, false);
    stats.Load(store, kUser);
    ASSERT_EQ(stats.GetLessonStatType(0, 0), 2);
    PinWording(3);
    EXPECT_EQ(Str(report.BuildProgressParagraph()), "progress3 Ann|12/13/26|0:9|beginner|4|1");

    // Nothing done: no counts; a name with mark-up is escaped.
    Player named;
    named.name = "<cntQuiz>&";
    ReportSummary& none = Summary(named);
    PinWording(1);
    EXPECT_EQ(Str(none.BuildProgressParagraph()), "progress1 \\<cntQuiz>&|12/13/26|0:0|beginner|0|0");
}

TEST_F(LongSummaryTextsTest, TheKeyParagraphHasASectionPerProblemGroup)
{
    const struct {
        const char* what;
        Record record;
        std::string text;
    } cases[] = {
        {"no problem keys: the page says so", Record().Accuracy('a', 99), "intro Ann+none\n\n"},
        {"one group", Record().Accuracy('a', 60).Accuracy('s', 71),
         "intro Ann+keys=a,s\n\n\n\nS1 SUBST|a,s|SUBST?|SUBST!"},
        {"two groups", Record().Accuracy('a', 50).Error(Errors::kPaired, 'a', 1).Accuracy('s', 40),
         "intro Ann+keys=s,a\n\n\n\nS1 SUBST|s|SUBST?|SUBST!\n\nS2 MIRROR|a|MIRROR?|MIRROR!"},
        {"three groups",
         Record()
             .Accuracy('A', 50)
             .Error(Errors::kSkipped, 'A', 1)
             .Accuracy('a', 50)
             .Error(Errors::kPaired, 'a', 1)
             .Accuracy(';', 50)
             .Error(Errors::kDoubled, ';', 1),
         "intro Ann+keys=A,a,;\n\n\n\nS1 DROP|A|DROP?|DROP!\n\nS2 MIRROR|a|MIRROR?|MIRROR!\n\nS3 DOUB|;|DOUB?|DOUB!"},
        // A weak row has no texts: no section, its keys still listed.
        {"a weak row", Record().Accuracy('f', 60).Row(0, 2, 45), "intro Ann+keys=:,\",a,d,f,g,h,j,k,l,s,;,'\n\n"},
        // Keys that are mark-up characters are escaped.
        {"marks", Record().Accuracy('!', 40).Accuracy('<', 60),
         "intro Ann+keys={,},|,~,!,^,_,[,],\\\\,`,\\<\n\n\n\nS1 SYMB|{,},|,~,!,^,_,[,],\\\\,`|SYMB?|SYMB!\n\nS2 "
         "SUBST|\\<|SUBST?|SUBST!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Summary(Player());
        key_report_test::UseRecord(screen, 0, c.record);
        summary = std::make_unique<ReportSummary>();
        EXPECT_EQ(Str(summary->BuildKeyParagraph()), c.text);
    }
}

TEST_F(LongSummaryTextsTest, ErrorKindsLevelsAndTypingTime)
{
    const char* labels[] = {"MIRROR", "DOUB",  "DROP",  "FING",  "HAND", "NUMB", "SYMB", "OVERL",
                            "RECOV",  "SHIFT", "SUBST", "TRANS", "ROW",  "COL",  "DATA"};
    for (int kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32}) {
        SCOPED_TRACE(kind);
        TSharedString name = "n";
        TSharedString problem = "p";
        TSharedString solution = "s";
        const bool known = kind >= 1 && kind <= 15;
        EXPECT_EQ(ReportSummary::GetErrorKindTexts(kind, name, problem, solution), known);
        const std::string label = known ? labels[kind - 1] : "";
        EXPECT_EQ(Str(name), known ? label : "n");
        EXPECT_EQ(Str(problem), known ? label + "?" : "p");
        EXPECT_EQ(Str(solution), known ? label + "!" : "s");
    }

    // Only ASCII capitals are lowered: the labels are UTF-8.
    const std::map<int, std::string> levels = {
        {-1, "beginner"}, {0, "beginner"}, {1, "intermediate \xC3\x91"}, {2, "advanced"}, {3, "beginner"}};
    for (const auto& [level, text] : levels) {
        Player player;
        player.level = level;
        EXPECT_EQ(Str(Summary(player).GetLevelText()), text) << level;
    }

    // Milliseconds; any practice at all is at least a minute.
    const struct {
        int ms;
        int hours;
        int minutes;
    } times[] = {{0, 0, 0},       {15000, 0, 1},    {59999, 0, 1}, {60000, 0, 1},
                 {3600000, 1, 0}, {5430000, 1, 30}, {-60000, 0, 0}};
    for (const auto& t : times) {
        int hours = -1;
        int minutes = -1;
        Summary(Player(), {}, t.ms).GetTypingTime(hours, minutes);
        EXPECT_EQ(hours, t.hours) << t.ms;
        EXPECT_EQ(minutes, t.minutes) << t.ms;
    }
}

TEST(LongSummaryHelpers, TagsAreReplacedInOnePassAndThePercentHasNoCeiling)
{
    using long_summary::ReplaceTags;
    EXPECT_EQ(Str(ReplaceTags("<a><b> <a>", {{"<a>", "<b>"}, {"<b>", "x"}})), "<b>x <b>");
    EXPECT_EQ(Str(ReplaceTags("<ab>", {{"<a>", "1"}, {"<ab>", "2"}})), "2");
    EXPECT_EQ(Str(ReplaceTags("<<a>>", {{"<a>", "1"}})), "<1>");
    EXPECT_EQ(Str(ReplaceTags("<a", {{"<a>", "1"}})), "<a");
    EXPECT_EQ(Str(ReplaceTags("", {{"<a>", "1"}})), "");
    EXPECT_EQ(long_summary::GetGoalPercent(50, 40), 125);
    EXPECT_EQ(long_summary::GetGoalPercent(0, 0), 100);
    EXPECT_EQ(long_summary::GetGoalPercent(2147483647, 1), 2147483647) << "no overflow";
}

// --- The pages ----------------------------------------------------------------------------

// A printer that also keeps the colours of each picture (without alpha),
// page by page.
class KeepingPrinter : public printing_test::RecordingPrinter {
public:
    bool StartPage() override
    {
        pages.emplace_back();
        return RecordingPrinter::StartPage();
    }
    bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                   int pitch) override
    {
        if (!pages.empty() && pixels != nullptr) {
            std::vector<uint32_t> copy;
            for (int row = 0; row < srcHeight; ++row)
                for (int x = 0; x < srcWidth; ++x)
                    copy.push_back(pixels[static_cast<size_t>(row) * pitch + x] & 0xFFFFFFu);
            pages.back().push_back({x, y, width, height, srcWidth, srcHeight, std::move(copy)});
        }
        return RecordingPrinter::DrawImage(x, y, width, height, pixels, srcWidth, srcHeight, pitch);
    }

    struct Picture {
        int x, y, width, height, srcWidth, srcHeight;
        std::vector<uint32_t> pixels;
    };
    std::vector<std::vector<Picture>> pages;
};

// A page script of the test: a root of 400 x 500 with the footer, its own
// count of runs, and on pages 3 and 4 the key box `boxHeight` pixels high.
std::string PageScript(int kind, int boxHeight)
{
    std::string script = "gPagesRun = (gPagesRun or 0) + 1\n"
                         "Window{ name = 'reportsummarylong" +
                         std::to_string(kind) + "_print', x = 0, y = 0, w = 400, h = 500,\n";
    if (kind <= 2)
        script += "  Text{ name = 'txt_summary', x = 0, y = 0, w = 400, h = 100 },\n";
    else
        script += "  Bitmap{ name = 'summary_text', x = 10, y = 10, w = 300, h = " + std::to_string(boxHeight) +
                  " },\n";
    script += "  Window{ name = 'footer_group', x = 0, y = 470, w = 400, h = 30,\n"
              "    Text{ name = 'txt_page', x = 0, y = 0, w = 100, h = 30, font = { 'fonts/myriad_pro.mvec', 20, "
              "Color(0, 0, 0) } },\n"
              "    Text{ name = 'txt_footer', x = 100, y = 0, w = 300, h = 30 },\n"
              "  },\n"
              "}()\n";
    return script;
}

class LongSummaryPagesTest : public LongSummaryTextsTest {
protected:
    LongSummaryPagesTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        screen.Stage({"fonts/myriad_pro.mvec", "cursor/hourglass.png"});
        for (int kind = 1; kind <= 4; ++kind)
            WritePage(kind, 360);
    }
    ~LongSummaryPagesTest() override { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    void WritePage(int kind, int boxHeight)
    {
        screen.Write(Str(long_summary::PageScript(kind)), PageScript(kind, boxHeight));
    }
    // A player whose key paragraph is `lines` lines long (in the fixture's
    // 300-pixel box: the introduction, lines of one word, and the empty line
    // that ends a paragraph without problem keys).
    ReportSummary& WithKeyLines(int lines)
    {
        std::vector<std::pair<std::string, std::string>> rows = FixtureStrings();
        std::string intro = "intro &lt;name>";
        for (int i = 2; i < lines; ++i)
            intro += "\nline" + std::to_string(i);
        for (auto& row : rows)
            if (row.first == "reports_summary_long_keyprof1")
                row.second = intro;
        ReportSummary& report = Summary(Player());
        screen.SetStrings(rows);
        report.SetPrintBackend(&printer);
        // The paragraph's lines as the print lays them out.
        const auto layout = CreateTextLayout(report.BuildKeyParagraph(), 300, 360, 0, long_summary::kKeyFont,
                                             long_summary::kKeyFontSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f));
        EXPECT_EQ(layout->GetLineCount(), lines);
        return report;
    }
    // The number each printed page shows: its footer's picture compared with
    // the footer drawn with each number.
    std::vector<int> PageNumbers()
    {
        std::vector<int> numbers;
        for (const auto& page : printer.pages) {
            int found = 0;
            for (const auto& picture : page) {
                if (picture.srcHeight != 30)
                    continue;
                for (int n = 1; n <= 9 && found == 0; ++n)
                    if (picture.pixels == FooterPixels(n))
                        found = n;
            }
            numbers.push_back(found);
        }
        return numbers;
    }
    const std::vector<uint32_t>& FooterPixels(int number)
    {
        std::vector<uint32_t>& pixels = footers[number];
        if (!pixels.empty())
            return pixels;
        auto bare = std::make_unique<TWindow>();
        screen.rig.ui.manager->RunWindowScript(bare.get(), "scripts/reportsummarylong1_print.lua");
        TWindow* footer = bare->FindChild("footer_group", -1);
        CastToText(footer->FindChild("txt_page", -1))->SetText(TSharedString::Format("P%i", number));
        CastToText(footer->FindChild("txt_footer", -1))->SetText("F Ann");
        const std::shared_ptr<TTexture> texture = RenderWindowToTexture(footer, false);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 400; ++x)
                pixels.push_back(printing_test::TexturePixel(texture, x, y) & 0xFFFFFFu);
        return pixels;
    }
    int Calls(const char* call)
    {
        int count = 0;
        for (const std::string& c : printer.calls)
            count += c == call;
        return count;
    }

    KeepingPrinter printer;
    std::map<int, std::vector<uint32_t>> footers;
};

TEST_F(LongSummaryPagesTest, TheKeyParagraphFlowsOnWhileItsLinesLast)
{
    const struct {
        int lines;
        std::vector<int> numbers;
    } cases[] = {
        {60, {1, 2, 3, 4, 5}},
        {20, {1, 2, 3}},
        {21, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        printer.calls.clear();
        printer.pages.clear();
        ReportSummary& report = WithKeyLines(c.lines);
        report.PrintLongSummary();
        EXPECT_EQ(PageNumbers(), c.numbers);
        EXPECT_EQ(Calls("StartPage"), static_cast<int>(c.numbers.size()));
        EXPECT_EQ(Calls("EndPage"), static_cast<int>(c.numbers.size()));
        ASSERT_FALSE(printer.calls.empty());
        EXPECT_EQ(printer.calls.front(), "BeginDoc");
        EXPECT_EQ(printer.calls.back(), "EndDoc");
        EXPECT_EQ(printer.title, "Summary");
        EXPECT_FALSE(printer.landscape);
    }
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
}

TEST_F(LongSummaryPagesTest, APageWithoutItsRootIsLeftOutAndUsesNoNumber)
{
    screen.Write("scripts/reportsummarylong2_print.lua", "gPagesRun = (gPagesRun or 0) + 1\n");
    WithKeyLines(30).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3}));

    // Without page 3 there is no key paragraph and no further page.
    printer.calls.clear();
    printer.pages.clear();
    screen.Write("scripts/reportsummarylong3_print.lua", "\n");
    WithKeyLines(30).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1}));

    // Without page 4 the paragraph stops at page 3's end.
    printer.calls.clear();
    printer.pages.clear();
    WritePage(3, 360);
    screen.Write("scripts/reportsummarylong4_print.lua", "\n");
    WithKeyLines(30).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2}));
    EXPECT_EQ(printer.calls.back(), "EndDoc");
}

TEST_F(LongSummaryPagesTest, ABoxThatFitsNoLineEndsTheDocument)
{
    // Page 4's box is lower than a line: it would print pages without end.
    WritePage(4, 10);
    WithKeyLines(60).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(screen.rig.log.Count("does not fit a box of 10 pixels"), 1);
    EXPECT_EQ(printer.calls.back(), "EndDoc");

    // Page 3's: it prints, and nothing follows.
    printer.calls.clear();
    printer.pages.clear();
    WritePage(3, 10);
    WritePage(4, 360);
    WithKeyLines(60).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(screen.rig.log.Count("fits its box of 10 pixels"), 1);

    // A box a line and a half high shows one line a page.
    printer.calls.clear();
    printer.pages.clear();
    WritePage(3, 27);
    WritePage(4, 27);
    WithKeyLines(4).PrintLongSummary();
    EXPECT_EQ(PageNumbers(), (std::vector<int>{1, 2, 3, 4, 5, 6}));
}

TEST_F(LongSummaryPagesTest, APageHoldsTheLinesWhoseHeightsFit)
{
    // Lines of 18 pixels and one of 36: a 360-pixel box holds 20 plain
    // lines, or 18 besides the tall one; a box lower than the tall line
    // holds nothing from it on.
    std::string text = "a";
    for (int i = 1; i < 25; ++i)
        text += i == 3 ? "\n<font size='36'>tall</font>" : "\nline";
    const auto layout = CreateTextLayout(TSharedString(text.c_str()), 300, 360, 0, long_summary::kKeyFont,
                                         long_summary::kKeyFontSize, TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_EQ(layout->GetLineCount(), 25);
    const struct {
        int first;
        int height;
        int lines;
    } cases[] = {
        {0, 360, 19}, {4, 360, 20}, {3, 360, 19}, {0, 54, 3},    {0, 53, 2}, {3, 35, 0},
        {3, 36, 1},   {24, 360, 1}, {25, 360, 0}, {-1, 360, 19}, {0, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(long_summary::CountFittingLines(*layout, c.first, c.height), c.lines)
            << "from " << c.first << " in " << c.height;
}

TEST_F(LongSummaryPagesTest, APrinterThatRefusesTheDocumentGetsNoPage)
{
    printer.accept = false;
    WithKeyLines(60).PrintLongSummary();
    EXPECT_EQ(printer.calls, (std::vector<std::string>{"BeginDoc refused"}));
    EXPECT_EQ(screen.Lua("return gPagesRun"), "nil") << "no page script ran";
}

// --- The shipped pages --------------------------------------------------------------------

// The pages as printed, at a third of the printer's resolution: each picture
// placed where the printer puts it (nearest pixel), on white.
std::vector<platform::Surface> ComposePages(const KeepingPrinter& printer)
{
    const platform::PageMetrics sheet = platform::MetricsFor(printer.paper, false);
    std::vector<platform::Surface> pages;
    for (const auto& pictures : printer.pages) {
        platform::Surface page(sheet.horzRes / 3, sheet.vertRes / 3);
        for (int y = 0; y < page.Height(); ++y)
            for (int x = 0; x < page.Width(); ++x)
                page.Row(y)[x] = 0xFFFFFFFFu;
        for (const auto& picture : pictures) {
            for (int y = picture.y / 3; y < (picture.y + picture.height) / 3 && y < page.Height(); ++y) {
                const int sy = (3 * y + 1 - picture.y) * picture.srcHeight / picture.height;
                if (sy < 0 || sy >= picture.srcHeight)
                    continue;
                for (int x = picture.x / 3; x < (picture.x + picture.width) / 3 && x < page.Width(); ++x) {
                    const int sx = (3 * x + 1 - picture.x) * picture.srcWidth / picture.width;
                    if (sx >= 0 && sx < picture.srcWidth)
                        page.Row(y)[x] = picture.pixels[static_cast<size_t>(sy) * picture.srcWidth + sx] | 0xFF000000u;
                }
            }
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

class LongSummaryShippedTest : public ::testing::Test {
protected:
    LongSummaryShippedTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        screen.Stage({"scripts/hubparts.lua", "scripts/reportsummarylong_parts.lua",
                      "scripts/reportsummarylong1_print.lua", "scripts/reportsummarylong2_print.lua",
                      "scripts/reportsummarylong3_print.lua", "scripts/reportsummarylong4_print.lua",
                      "strings/en/strings.xml", "strings/sp/strings.xml", "fonts/myriad_pro.mvec",
                      "ui/reports/graphs/bar_overlay.png", "cursor/hourglass.png"});
        screen.AddUsers({"Mira"}, 0);
    }
    ~LongSummaryShippedTest() override { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    // A player of a few weeks: fourteen lessons, quizzes and speed tests, an
    // hour and a half of practice, and keys with three kinds of problems
    // (or, without problemKeys, every key typed well).
    ReportSummary& Player(const std::string& language, int goal, bool problemKeys = true)
    {
        tutor_test::RecordingStore store;
        store.SetString("name", "Mira Soto", kUser, false);
        store.SetString("m_registerDate", "03/02/26", kUser, false);
        store.SetInt("m_Mode", 0, kUser, false);
        store.SetInt(CPrefsKey("m_goalSpeed").Index(0), goal, kUser, false);
        store.SetInt(CPrefsKey("m_level").Index(0), 1, kUser, false);
        screen.Doc().GetProfile().Load(store, kUser);
        screen.Doc().GetProfile().SetSpanish(language == "sp");
        screen.UseStagedStrings(language);
        CUserStats& stats = screen.Doc().GetStats();
        stats.Reset();
        for (int i = 0; i < 14; ++i) {
            const int kind = i % 5 == 4 ? 2 : (i % 3 == 2 ? 1 : 3);
            stats.AddSession(0, i % 4, 60000, 5 * (14 + 2 * i), kind, "lesson", "asdf", goal);
            stats.AddDoneLessons(0, 1);
        }
        stats.AddPracticeTime(0, 5430000);
        key_report_test::UseRecord(screen, 0,
                                   problemKeys ? Record()
                                                     .Accuracy('a', 50)
                                                     .Error(Errors::kPaired, 'a', 1)
                                                     .Accuracy('s', 40)
                                                     .Accuracy('d', 60)
                                                     .Accuracy('<', 55)
                                                     .Accuracy('Q', 50)
                                                     .Error(Errors::kSkipped, 'Q', 1)
                                               : Record().Accuracy('a', 98).Accuracy('s', 97));
        summary = std::make_unique<ReportSummary>();
        return *summary;
    }

    static constexpr int kUser = 1;
    ScreenRig screen;
    std::unique_ptr<ReportSummary> summary;
};

TEST_F(LongSummaryShippedTest, ThePrintedPagesInBothLanguages)
{
    for (const std::string language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        KeepingPrinter printer;
        ReportSummary& report = Player(language, 40);
        report.SetPrintBackend(&printer);
        TPlatform::Get()->SeedRandom(7);
        report.PrintLongSummary();
        EXPECT_EQ(screen.rig.log.Count("#####"), 0);
        const std::vector<platform::Surface> pages = ComposePages(printer);
        ASSERT_EQ(pages.size(), 3u);
        for (size_t i = 0; i < pages.size(); ++i)
            EXPECT_TRUE(raster_test::MatchesGolden(pages[i], "long_summary_" + language + "_" + std::to_string(i + 1),
                                                   "screens"));
    }
}

// Without a key to practise, the keys page says so below its introduction.
TEST_F(LongSummaryShippedTest, TheKeysPageOfAPlayerWhoseKeysAllGoWell)
{
    for (const std::string language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        KeepingPrinter printer;
        ReportSummary& report = Player(language, 40, false);
        report.SetPrintBackend(&printer);
        TPlatform::Get()->SeedRandom(7);
        report.PrintLongSummary();
        EXPECT_EQ(screen.rig.log.Count("#####"), 0);
        const std::vector<platform::Surface> pages = ComposePages(printer);
        ASSERT_EQ(pages.size(), 3u);
        EXPECT_TRUE(raster_test::MatchesGolden(pages[2], "long_summary_" + language + "_3_no_problem_keys", "screens"));
    }
}

TEST_F(LongSummaryShippedTest, AKeyParagraphLongerThanItsPageFlowsOnToTheNext)
{
    // The shipped texts fit page 3; an introduction of 60 lines does not.
    ReportSummary& report = Player("en", 40);
    std::string rows = "<Workbook><Table><Row><Cell><Data>reports_summary_long_keyprof1</Data></Cell><Cell><Data>"
                       "&lt;name>, these are your keys.";
    for (int i = 2; i <= 60; ++i)
        rows += "\nLine " + std::to_string(i) + " of the introduction.";
    rows += "</Data></Cell></Row></Table></Workbook>";
    TPlatform::Get()->GetStringTable()->LoadBytes(rows.data(), rows.size());
    KeepingPrinter printer;
    report.SetPrintBackend(&printer);
    TPlatform::Get()->SeedRandom(7);
    report.PrintLongSummary();
    const std::vector<platform::Surface> pages = ComposePages(printer);
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_TRUE(raster_test::MatchesGolden(pages[3], "long_summary_en_4", "screens"));
}

TEST_F(LongSummaryShippedTest, ThePdfAsAPrinterReadsIt)
{
    ASSERT_TRUE(print_test::HasTool("pdfinfo"));
    ASSERT_TRUE(print_test::HasTool("qpdf"));
    const std::string folder = screen.assets / "printed";
    platform::FolderPrinter printer(folder, platform::LetterPaper(), nullptr, print_test::FixedDate);
    for (const std::string language : {"en", "sp"}) {
        ReportSummary& report = Player(language, 40);
        report.SetPrintBackend(&printer);
        report.PrintLongSummary();
        const std::string pdf = printer.FilePath(printer.LastNumber(), ".pdf");
        const std::string info = print_test::RunCommand("pdfinfo '" + pdf + "'").output;
        EXPECT_EQ(print_test::InfoField(info, "Pages"), "3") << info;
        EXPECT_EQ(print_test::InfoField(info, "Title"), language == "en" ? "Typing summary"
                                                                         : "Resumen de mecanograf\xC3\xAD"
                                                                           "a")
            << info;
        EXPECT_EQ(print_test::InfoField(info, "Page size"), "612 x 792 pts (letter)");
        const print_test::CommandResult check = print_test::RunCommand("qpdf --check '" + pdf + "' 2>&1");
        EXPECT_EQ(check.status, 0) << check.output;
    }
    EXPECT_EQ(screen_test::PdfCount(folder), 2);
}

// Every template of both languages is there, and filled it leaves no tag of
// its own, no missing label and nothing but UTF-8 mark-up.
TEST_F(LongSummaryShippedTest, EveryTemplateOfBothLanguagesFills)
{
    for (const std::string language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        std::vector<std::string> texts;
        for (int wording = 1; wording <= 3; ++wording) {
            for (int goal : {40, 120}) {  // met, then not
                ReportSummary& report = Player(language, goal);
                PinWording(wording);
                texts.push_back(Str(report.BuildGoalParagraph()));
                PinWording(wording);
                texts.push_back(Str(report.BuildProgressParagraph()));
            }
        }
        texts.push_back(Str(summary->BuildKeyParagraph()));
        texts.push_back(Str(Player(language, 40, false).BuildKeyParagraph()));
        for (int kind = 1; kind <= 15; ++kind) {
            TSharedString name;
            TSharedString problem;
            TSharedString solution;
            ASSERT_TRUE(ReportSummary::GetErrorKindTexts(kind, name, problem, solution));
            texts.push_back(Str(name) + " " + Str(problem) + " " + Str(solution));
        }
        for (const char* label : {"reports_page", "reports_summary_long_footer", "reports_summary_long_title_goal",
                                  "reports_summary_long_title_progress", "reports_summary_long_title_keys",
                                  "reports_summary_long_title_more"})
            texts.push_back(Str(TPlatform::Get()->GetStringTable()->GetString(label, "1")));
        // The title goes to the printer as single-byte text.
        EXPECT_NE(Str(TPlatform::Get()->GetStringTable()->GetString("reports_summary_long_header")), "#####");
        EXPECT_EQ(screen.rig.log.Count("#####"), 0);
        for (const std::string& text : texts) {
            SCOPED_TRACE(text);
            EXPECT_EQ(text.find("#####"), std::string::npos);
            EXPECT_FALSE(text.empty());
            // Mark-up tags: bold only; a "<" of the text itself is escaped.
            for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
                if (at > 0 && text[at - 1] == '\\')
                    continue;
                const std::string tag = text.substr(at, text.find('>', at) - at + 1);
                EXPECT_TRUE(tag == "<b>" || tag == "</b>") << tag;
            }
            EXPECT_TRUE(file_test::IsUtf8(text));
        }
    }
}

}  // namespace
