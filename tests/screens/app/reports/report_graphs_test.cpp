// The progress report: the graph filled from the current user's lesson
// records (which kinds make a bar, their values, styles and labels, the
// newest record included, the mode's records only), the pop-up filled when
// the pointer moves over a bar (once per bar, texts escaped, the mode's
// units, the legend in the bar's colours), missing windows skipped, the
// deferred print of its page into a folder printer on the test's clock, and
// golden frames of the shipped report, a pointed bar and the printed page.
#include "screens/app/reports/report_graphs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "screens/app/report_windows.h"
#include "screens/app/window_printing.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

using screen_test::PdfCount;
using screen_test::ScreenRig;
using screen_test::Str;

// A graph with two colour lists: style 2 (a review) has none, style 1 (a
// speed test) only two colours. The pop-up lacks "potDateTaken".
const char kSmallReport[] = R"(
ReportGraphs{ name = 'report', x = 0, y = 0, w = 600, h = 400,
  VBarGraph{ name = 'BarGraph', x = 0, y = 0, w = 400, h = 300,
    colors = { { {1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1} }, { {1, 1, 0, 1}, {0, 1, 1, 1} } },
    RScrollable{ name = 'ScrollingGraph', x = 40, y = 0, w = 360, h = 280, vscroll = false },
  },
  Text{ name = 'potTitle', x = 400, y = 0, w = 200, h = 20 },
  Text{ name = 'potLessonContent', x = 400, y = 20, w = 200, h = 20 },
  Text{ name = 'potGoal', x = 400, y = 40, w = 200, h = 20 },
  Text{ name = 'potWPM', x = 400, y = 60, w = 200, h = 20 },
  Text{ name = 'potAWPM', x = 400, y = 80, w = 200, h = 20 },
  Window{ name = 'txt_legend_goal', x = 400, y = 100, w = 200, h = 20 },
  Text{ name = 'txt_legend_wpm', x = 400, y = 120, w = 200, h = 20, font = { '__DEFAULT', 12, Color(9, 9, 9) } },
  Text{ name = 'txt_legend_awpm', x = 400, y = 140, w = 200, h = 20, font = { '__DEFAULT', 12, Color(9, 9, 9) } },
  Text{ name = 'summary_speechbubble', label = 'reports_progress_hint', x = 400, y = 160, w = 200, h = 40 },
}()
)";

// A report whose graph is not a bar graph.
const char kNoGraphReport[] = R"(
ReportGraphs{ name = 'report', x = 0, y = 0, w = 600, h = 400,
  Window{ name = 'BarGraph', x = 0, y = 0, w = 400, h = 300 },
  Text{ name = 'summary_speechbubble', x = 400, y = 160, w = 200, h = 40 },
}()
)";

// A lesson record: kind, speed (whole words or keystrokes a minute over a
// minute without errors), goal, title and characters.
struct Lesson {
    int kind;
    int speed;
    int goal = 30;
    const char* title = "Home row";
    const char* chars = "asdf jkl;";
    int errors = 0;
};

// A frame on the reports screen's paper colour.
const platform::Surface& Frame(ScreenRig& screen)
{
    return screen.rig.DrawFrame(TColorF(0.957f, 0.945f, 0.910f, 1.0f));
}

// A text's colour; black without a layout.
TColorF Colour(const TText* text)
{
    return text->GetLayout() != nullptr ? text->GetLayout()->GetColor() : TColorF(0.0f, 0.0f, 0.0f, 1.0f);
}

bool Same(const TColorF& a, const TColorF& b)
{
    return !(a != b);
}

class ReportGraphsTest : public ::testing::Test {
protected:
    ReportGraphsTest()
    {
        screen.Stage({"scripts/hubparts.lua", "scripts/reportGraphs.lua", "scripts/reportgraphs_print.lua",
                      "scripts/reports.lua", "scripts/reportsummary.lua", "scripts/print_alert.lua",
                      "strings/en/strings.xml", "ui/reports/graphs/bar_overlay.png", "images/reports/left.png",
                      "images/reports/left_pressed.png", "images/reports/left_over.png", "images/reports/right.png",
                      "images/reports/right_pressed.png", "images/reports/right_over.png", "cursor/hourglass.png"});
        screen.Write("scripts/small.lua", kSmallReport);
        screen.Write("scripts/nograph.lua", kNoGraphReport);
        screen.UseStagedStrings();
        screen.AddUsers({"Mira"}, 0);
        screen.Doc().GetProfile().SetName("Mira");
    }

    CUserStats& Stats() { return screen.Doc().GetStats(); }
    void Add(int mode, const Lesson& lesson)
    {
        const int chars = mode == 1 ? lesson.speed : lesson.speed * 5;
        Stats().AddSession(mode, lesson.errors, 60000, chars, lesson.kind, lesson.title, lesson.chars, lesson.goal);
        Stats().AddDoneLessons(mode, 1);
    }
    void SetMode(int mode) { screen.Doc().GetProfile().SetMode(mode); }

    // Runs a report script in a bare window of the test.
    ReportGraphs* Open(const char* script)
    {
        page = std::make_unique<TWindow>();
        page->SetSize(861, 500);
        screen.rig.ui.manager->RunWindowScript(page.get(), script);
        TWindow* found = page->FindChild("report", -1);
        if (found == nullptr)
            found = page->FindChild("reportgraphs", -1);
        return found != nullptr && found->IsKindOf(ReportGraphs::GetClassId()) ? static_cast<ReportGraphs*>(found)
                                                                               : nullptr;
    }
    VBarGraph* Graph(TWindow* report)
    {
        TWindow* found = report->FindChild("BarGraph", -1);
        return found != nullptr && found->IsKindOf(VBarGraph::GetClassId()) ? static_cast<VBarGraph*>(found) : nullptr;
    }
    std::string Shown(TWindow* root, const char* name)
    {
        TText* text = CastToText(root->FindChild(name, -1));
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    // Describes the bars: "label:style:awpm/wpm/goal" each.
    static std::vector<std::string> Bars(const VBarGraph& graph)
    {
        std::vector<std::string> bars;
        for (const VBar* bar : graph.GetBars()) {
            std::string text = Str(bar->GetLabel()) + ":" + std::to_string(bar->GetStyle()) + ":";
            const auto column = bar->GetValues().find(0);
            if (column != bar->GetValues().end())
                for (size_t i = 0; i < column->second.size(); ++i)
                    text += (i ? "/" : "") + std::to_string(static_cast<int>(column->second[i]));
            bars.push_back(text);
        }
        return bars;
    }

    ScreenRig screen;
    std::unique_ptr<TWindow> page;
};

TEST_F(ReportGraphsTest, FillProgressGraphMakesABarPerLessonQuizAndSpeedTestOfTheMode)
{
    const struct {
        const char* name;
        int mode;                     // the profile's and the records' mode
        std::vector<Lesson> lessons;  // after the reset placeholder
        bool otherMode;               // a lesson of the other mode as well
        std::vector<std::string> bars;
        std::vector<int> indexes;
    } cases[] = {
        {"a reset user", 0, {}, false, {}, {}},
        {"one lesson: the newest has its bar", 0, {{3, 20, 25}}, false, {"1:0:20/20/25"}, {1}},
        {"kinds 0 (no record) to 5: a proficiency builder's and an advanced lesson are lessons",
         0,
         {{0, 10}, {1, 11, 12}, {2, 13, 14}, {3, 15, 16}, {4, 17}, {5, 18}},
         false,
         {"1:2:11/11/12", "2:1:13/13/14", "3:0:15/15/16", "4:0:17/17/30", "5:0:18/18/30"},
         {1, 2, 3, 4, 5}},
        {"kinds 1, 4, 2",
         0,
         {{1, 10}, {4, 20}, {2, 30, 40}},
         false,
         {"1:2:10/10/30", "2:0:20/20/30", "3:1:30/30/40"},
         {1, 2, 3}},
        {"errors lower the adjusted speed", 0, {{3, 30, 35, "x", "y", 15}}, false, {"1:0:27/30/35"}, {1}},
        {"ten-key: keystrokes, the pad's records only", 1, {{3, 120, 150}}, true, {"1:0:120/120/150"}, {1}},
        {"standard: the pad's records left out", 0, {{3, 20}}, true, {"1:0:20/20/30"}, {1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stats().Reset();
        SetMode(c.mode);
        for (const Lesson& lesson : c.lessons)
            Add(c.mode, lesson);
        if (c.otherMode)
            Add(1 - c.mode, {3, 99, 99});
        ReportGraphs* report = Open("scripts/small.lua");
        ASSERT_NE(report, nullptr);
        VBarGraph* graph = Graph(report);
        ASSERT_NE(graph, nullptr);
        EXPECT_EQ(Bars(*graph), c.bars);
        EXPECT_EQ(report->GetLessonIndexes(), c.indexes);

        // Filled again without an index array (the printed pages' way), and
        // with one that held entries before.
        std::vector<int> indexes = {7, 8, 9, 10, 11, 12};
        FillProgressGraph(graph, &indexes);
        EXPECT_EQ(indexes, c.indexes);
        FillProgressGraph(graph, nullptr);
        EXPECT_EQ(Bars(*graph), c.bars);
    }
    // No graph: nothing filled, the array cleared.
    std::vector<int> indexes = {1};
    FillProgressGraph(nullptr, &indexes);
    EXPECT_TRUE(indexes.empty());
}

TEST_F(ReportGraphsTest, PointingAtABarFillsThePopUpOncePerBar)
{
    Add(0, {1, 24, 30, "Keys < and \xF1", "100% of 50% done"});
    Add(0, {4, 20});
    Add(0, {2, 40, 45});
    Add(0, {3, 35, 50, "Review", "%d%%"});
    ReportGraphs* report = Open("scripts/small.lua");
    ASSERT_NE(report, nullptr);
    VBarGraph* graph = Graph(report);
    ASSERT_NE(graph, nullptr);
    ASSERT_EQ(graph->GetBars().size(), 4u);
    VBar* review = graph->GetBars()[0];
    VBar* speedTest = graph->GetBars()[2];
    VBar* lesson = graph->GetBars()[3];
    EXPECT_EQ(Str(speedTest->GetLabel()), "3");
    EXPECT_EQ(Shown(report, "summary_speechbubble"), "Point at a bar to see the results of that lesson.")
        << "the user has finished lessons";

    report->OnBarHover(review, TWindowPoint(2, 2));
    EXPECT_EQ(report->GetLastBar(), review);
    EXPECT_EQ(Shown(report, "potTitle"), "<b>Keys \\< and \xC3\xB1</b>");
    EXPECT_EQ(Shown(report, "potLessonContent"), "Characters: 100 % of 50% done");
    EXPECT_EQ(Shown(report, "potGoal"), "Goal: <b>30 WPM</b>");
    EXPECT_EQ(Shown(report, "potWPM"), "WPM: <b>24</b>");
    EXPECT_EQ(Shown(report, "potAWPM"), "AWPM: <b>24</b>");
    // A style without colours leaves the legend as it was.
    TText* wpmLegend = CastToText(report->FindChild("txt_legend_wpm", -1));
    TText* awpmLegend = CastToText(report->FindChild("txt_legend_awpm", -1));
    ASSERT_NE(wpmLegend, nullptr);
    ASSERT_NE(awpmLegend, nullptr);
    const TColorF untouched = Colour(wpmLegend);

    // The same bar again fills nothing; another bar and back fills again.
    CastToText(report->FindChild("potTitle", -1))->SetText("stale");
    report->OnBarHover(review, TWindowPoint(1, 1));
    EXPECT_EQ(Shown(report, "potTitle"), "stale");
    report->OnBarHover(speedTest, TWindowPoint(1, 1));
    EXPECT_EQ(Shown(report, "potTitle"), "<b>Speed test</b>");
    EXPECT_EQ(Shown(report, "potGoal"), "Goal: <b>45 WPM</b>");
    // Two colours: speed and adjusted speed take them, the goal keeps its own
    // (that legend is not even a text here).
    EXPECT_TRUE(Same(Colour(wpmLegend), TColorF(0.0f, 1.0f, 1.0f, 1.0f)));
    EXPECT_TRUE(Same(Colour(awpmLegend), TColorF(1.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_FALSE(Same(untouched, Colour(wpmLegend)));
    report->OnBarHover(review, TWindowPoint(1, 1));
    EXPECT_EQ(Shown(report, "potTitle"), "<b>Keys \\< and \xC3\xB1</b>");

    // A text that begins with "%" is shown as it is.
    report->OnBarHover(lesson, TWindowPoint(1, 1));
    EXPECT_EQ(Shown(report, "potLessonContent"), "Characters:  %d%%");
    EXPECT_TRUE(Same(Colour(wpmLegend), TColorF(0.0f, 1.0f, 0.0f, 1.0f)));
    EXPECT_TRUE(Same(Colour(awpmLegend), TColorF(1.0f, 0.0f, 0.0f, 1.0f)));

    // Records gone since the graph was filled: nothing is filled.
    Stats().Reset();
    CastToText(report->FindChild("potTitle", -1))->SetText("kept");
    report->OnBarHover(speedTest, TWindowPoint(1, 1));
    EXPECT_EQ(Shown(report, "potTitle"), "kept");

    // Bars the report did not fill: nothing.
    report->OnBarHover(nullptr, TWindowPoint(1, 1));
    VBar* stray = graph->AddGroup("9", {{0, {1.0}}}, 0);
    ASSERT_NE(stray, nullptr);
    report->OnBarHover(stray, TWindowPoint(1, 1));
    EXPECT_EQ(report->GetLastBar(), speedTest);
}

TEST_F(ReportGraphsTest, TheTenKeyPadsUnitsAndTheGreetingOfANewUser)
{
    SetMode(1);
    Add(1, {3, 150, 200});
    ReportGraphs* report = Open("scripts/small.lua");
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(Graph(report)->GetBars().size(), 1u);
    report->OnBarHover(Graph(report)->GetBars()[0], TWindowPoint(0, 0));
    EXPECT_EQ(Shown(report, "potGoal"), "Goal: <b>200 KPM</b>");
    EXPECT_EQ(Shown(report, "potWPM"), "KPM: <b>150</b>");
    EXPECT_EQ(Shown(report, "potAWPM"), "AKPM: <b>150</b>");
    // No bar in the mode: the greeting with the name, as mark-up, says
    // what makes one; a lesson analysed without a record (a placement test)
    // makes none.
    Stats().Reset();
    Stats().AddDoneLessons(1, 1);
    screen.Doc().GetProfile().SetName("<Mira>");
    report = Open("scripts/small.lua");
    ASSERT_NE(report, nullptr);
    const std::string greeting = Shown(report, "summary_speechbubble");
    EXPECT_EQ(greeting.rfind("<b>\\<Mira></b>\nEach lesson of the course, custom lesson and speed test", 0), 0u)
        << greeting;

    // A graph that is not a bar graph: no bars, no crash.
    ReportGraphs* bare = Open("scripts/nograph.lua");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->GetLessonIndexes().empty());
}

// --- The print ----------------------------------------------------------------------------

class ReportGraphsPrintTest : public ReportGraphsTest {
protected:
    ReportGraphsPrintTest()
    {
        for (int i = 0; i < 12; ++i)
            Add(0, {i % 4 == 0 ? 2 : 3, 12 + 2 * i, 30, "Lesson"});
    }
    std::string Folder() const { return screen.assets / "printed"; }
    // Turns of the pump without moving the clock, until nothing is queued.
    void Settle() { screen.Settle(20, 0); }
    void Tick()
    {
        screen.Pass(TDeferredPrint::kTickInterval);
        Settle();
    }
    bool AlertIsUp() { return screen.Top()->GetName() == "PrintAlert"; }
    ReportGraphs* OpenReports()
    {
        EXPECT_TRUE(screen.StartMainScript());
        QueueLuaCommand("DoModal( 'scripts/reports.lua' );");
        Settle();
        screen.Lua("ShowProgressOverTimeReport()");
        Settle();
        return screen.FindAs<ReportGraphs>("reportgraphs");
    }
};

TEST_F(ReportGraphsPrintTest, OnePageOnTheThirdTickAndASecondRequestIgnored)
{
    screen.rig.env.SaveAndSet("TOLVA_PRINT_DIR", Folder());
    ReportGraphs* report = OpenReports();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(screen.Find("btn_Print")->IsVisibleOnScreen());
    ASSERT_TRUE(screen.ClickWindow("btn_Print"));
    Settle();
    ASSERT_TRUE(AlertIsUp());
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kRequested);
    screen.Lua("PrintGraphReport()");
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kRequested) << "a second request is ignored";
    Tick();
    Tick();
    EXPECT_EQ(PdfCount(Folder()), 0);
    Tick();
    EXPECT_EQ(PdfCount(Folder()), 1);
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kIdle);
    const std::string log = file_test::ReadBytes(Folder() + "/0001.log");
    EXPECT_NE(log.find("Progress report"), std::string::npos) << log;
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
    // Four more ticks: the task ended with the print.
    for (int i = 0; i < 4; ++i)
        Tick();
    EXPECT_EQ(PdfCount(Folder()), 1);
    EXPECT_TRUE(screen.Waits());
}

TEST_F(ReportGraphsPrintTest, NoPrinterOrAReportSwappedEarlyPrintsNothingAndPopsTheAlert)
{
    // A printer folder that cannot be made (below a file).
    screen.Write("blocked", "a file");
    const std::string blocked = screen.assets / "blocked/printed";
    screen.rig.env.SaveAndSet("TOLVA_PRINT_DIR", blocked);
    ASSERT_NE(OpenReports(), nullptr);
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.rig.log.Count("Progress report: nothing was printed"), 1);

    // Swapped for the summary after the first tick: nothing prints, no
    // freed window is touched, the alert goes.
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    Tick();
    screen.Lua("ShowSummaryReport()");
    Settle();
    EXPECT_EQ(screen.FindAs<ReportGraphs>("reportgraphs"), nullptr);
    Tick();
    Tick();
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.rig.log.Count("Progress report: nothing was printed"), 1);
    EXPECT_EQ(screen.Depth(), 2);
    EXPECT_TRUE(screen.Waits());
}

// --- Golden frames -------------------------------------------------------------------------

TEST_F(ReportGraphsPrintTest, TheShippedReportAPointedBarAndThePrintedPage)
{
    screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
    ReportGraphs* report = Open("scripts/reportGraphs.lua");
    ASSERT_NE(report, nullptr);
    page->SetPosition(82, 194);
    screen.rig.ui.manager->GetTopModal()->AttachChild(std::move(page), false);
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(Frame(screen), "reports_progress", "screens"));

    VBar* bar = Graph(report)->GetBars()[4];
    const TRect rect = bar->GetScreenRect();
    screen.rig.ui.Send(kEventMouseMove, (rect.left + rect.right) / 2, rect.bottom - 40);
    ASSERT_EQ(report->GetLastBar(), bar);
    EXPECT_TRUE(raster_test::MatchesGolden(Frame(screen), "reports_progress_pointed", "screens"));

    // The printed page as the print fills it, on the screen in place of the
    // report.
    TWindow* shown = report->GetParent();
    screen.rig.ui.manager->GetTopModal()->RemoveChild(shown);
    screen.rig.ui.manager->DeleteLater(shown);
    auto bare = std::make_unique<TWindow>();
    bare->SetSize(1024, 768);
    screen.rig.ui.manager->RunWindowScript(bare.get(), "scripts/reportgraphs_print.lua");
    TWindow* root = bare->FindChild("reportGraphs_print", -1);
    ASSERT_NE(root, nullptr);
    VBarGraph* graph = Graph(root);
    ASSERT_NE(graph, nullptr);
    FillProgressGraph(graph, nullptr);
    graph->FitSlots();
    EXPECT_EQ(graph->GetBars().size(), 12u);
    screen.rig.ui.manager->GetTopModal()->AttachChild(std::move(bare), false);
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(Frame(screen), "reports_progress_print", "screens"));
    screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer);
}

}  // namespace
