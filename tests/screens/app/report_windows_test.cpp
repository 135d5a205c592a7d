// The report container on the real window manager, headless, with the
// shipped main script: a fixture screen (the tabs, "btn_Print" and
// "wndContainer") and tiny report scripts that each build a marker window.
// One report window at a time, the print button hidden only for the syllabus
// map, the tabs kept in step with the clicks, the print texts of each kind
// run against recording functions, and screens that lack the named windows.
#include "screens/app/report_windows.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/screens/screen_test_support.h"
#include "ui/button.h"
#include "ui/message.h"

namespace {

using screen_test::ScreenRig;

// The fixture screen: `parts` are the windows inside the container.
std::string ReportScreen(const std::string& parts)
{
    // The trailing "()" runs the container definition as a script, the same way each marker script
    // below runs its window.
    return "ReportContainer{ name = 'reports', x = 0, y = 0, w = 1024, h = 768,\n" + parts + "}()\n";
}

// Builds a toggle tab whose command first appends its own name and a ";" to the Lua global
// gTabClicks, starting from an empty string on the first click, and then calls the Show function
// it names. For example, Tab("btn_summary", 340, "ShowSummaryReport") records "btn_summary;" and
// then shows the summary.
std::string Tab(const char* name, int x, const char* show)
{
    return std::string("  Button{ name = '") + name + "', type = 1, x = " + std::to_string(x) +
           ", y = 10, w = 100, h = 40,\n"
           "    command = function() gTabClicks = (gTabClicks or '') .. '" +
           name + ";' " + show + "() end },\n";
}

// The full fixture has four tabs 110 apart, the print button and the "wndContainer" area, which
// each Show function fills.
const std::string kAllParts = Tab("btn_proficiencies", 10, "ShowKeyReport") +
                              Tab("btn_curriculum", 120, "ShowSyllabusReport") +
                              Tab("btn_progress", 230, "ShowProgressOverTimeReport") +
                              Tab("btn_summary", 340, "ShowSummaryReport") +
                              "  Button{ name = 'btn_Print', x = 600, y = 10, w = 100, h = 40 },\n"
                              "  Window{ name = 'wndContainer', x = 20, y = 100, w = 900, h = 600 },\n";

class ReportWindowsTest : public ::testing::Test {
protected:
    ReportWindowsTest()
    {
        // Each report script builds only a window named after its kind, so finding "marker_key"
        // and the others tells which script a Show function ran.
        const char* markers[][2] = {
            {"reportKey", "key"}, {"reportGraphs", "graphs"}, {"reportSyl", "syllabus"}, {"reportsummary", "summary"}};
        for (const auto& [script, marker] : markers)
            screen.Write(std::string("scripts/") + script + ".lua",
                         std::string("Window{ name = 'marker_") + marker + "', x = 0, y = 0, w = 10, h = 10 }()\n");
        // This is EXPECT rather than ASSERT because gtest's fatal assertions cannot be used in a
        // constructor.
        EXPECT_TRUE(screen.StartMainScript());
    }

    // Opens the screen built from the parts as the classroom does.
    ReportWindows* Open(const std::string& parts = kAllParts)
    {
        // The fixture is rewritten on every Open, so a test can reopen the screen with other parts
        // after closing the previous one.
        screen.Write("scripts/reports_fixture.lua", ReportScreen(parts));
        // The screen is opened through the Lua command queue, as the classroom does. Settle then
        // runs the queue, and the lookup gives null if no ReportWindows named "reports" was built.
        QueueLuaCommand("DoModal( 'scripts/reports_fixture.lua' );");
        screen.Settle();
        return screen.FindAs<ReportWindows>("reports");
    }
    void RunLua(const std::string& code)
    {
        // Settling after the chunk lets queued commands and the deletion of replaced windows
        // happen before the test looks at the tree.
        screen.Lua(code);
        screen.Settle();
    }
    TButton* Button(const char* name) { return screen.FindAs<TButton>(name); }
    // This reads only the window's own visible flag, not its parents', and a missing window counts
    // as hidden.
    bool Visible(const char* name)
    {
        TWindow* window = screen.Find(name);
        return window != nullptr && (window->GetFlags() & kWindowVisible) != 0;
    }
    // Lists the checked tabs in a fixed order, separated by spaces, or gives "" when none is
    // checked. A result that is a single name therefore proves that exactly one tab is on.
    std::string Toggled()
    {
        std::string on;
        for (const char* tab : {"btn_proficiencies", "btn_curriculum", "btn_progress", "btn_summary"}) {
            TButton* button = Button(tab);
            if (button != nullptr && button->IsChecked())
                on += std::string(on.empty() ? "" : " ") + tab;
        }
        return on;
    }

    ScreenRig screen;
};

TEST_F(ReportWindowsTest, EachShowReplacesTheReportAndSetsThePrintButton)
{
    ReportWindows* reports = Open();
    ASSERT_NE(reports, nullptr);
    TWindow* area = screen.Find("wndContainer");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(Toggled(), "btn_summary") << "set up with the summary's tab on";
    EXPECT_EQ(reports->GetReportWindow(), nullptr) << "no report before a Show";
    EXPECT_EQ(area->GetChildCount(), 0);

    // Showing the summary twice, and the syllabus on each side of the key report, checks that a
    // repeated or returning kind still leaves only one report.
    const struct {
        const char* show;
        const char* marker;
        int kind;
        bool printable;
    } cases[] = {
        {"ShowSummaryReport", "marker_summary", ReportWindows::kSummary, true},
        {"ShowSummaryReport", "marker_summary", ReportWindows::kSummary, true},
        {"ShowSyllabusReport", "marker_syllabus", ReportWindows::kSyllabus, false},
        {"ShowKeyReport", "marker_key", ReportWindows::kKeyReport, true},
        {"ShowSyllabusReport", "marker_syllabus", ReportWindows::kSyllabus, false},
        {"ShowProgressOverTimeReport", "marker_graphs", ReportWindows::kProgressGraphs, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        RunLua(std::string(c.show) + "()");
        // The replaced report went through the deletion list.
        ASSERT_EQ(area->GetChildCount(), 1);
        TWindow* report = reports->GetReportWindow();
        // The area's single child must be the window the container reports as current, not a
        // leftover from an earlier Show.
        ASSERT_EQ(area->GetChildren()[0], report);
        EXPECT_NE(report->FindChild(c.marker, -1), nullptr);
        // Every report gets the same rectangle, whichever script built it.
        EXPECT_EQ(report->GetRect(), TRect(0, 0, 861, 500));
        EXPECT_EQ(reports->GetReportKind(), c.kind);
        // The print button is hidden only for the syllabus map; every other kind shows it again.
        EXPECT_EQ(Visible("btn_Print"), c.printable);
    }
}

TEST_F(ReportWindowsTest, AReportScriptThatFailsLeavesAnEmptyReport)
{
    ReportWindows* reports = Open();
    ASSERT_NE(reports, nullptr);
    // The broken graphs script builds a window and then raises an error. The Show still replaces
    // the syllabus, sets the kind and shows the print button, and the error reaches the log.
    screen.Write("scripts/reportGraphs.lua", "Window{ name = 'half', x = 0, y = 0, w = 5, h = 5 }()\n"
                                             "error('the graphs break')\n");
    RunLua("ShowSummaryReport()");
    RunLua("ShowSyllabusReport()");
    RunLua("ShowProgressOverTimeReport()");
    TWindow* report = reports->GetReportWindow();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(screen.Find("wndContainer")->GetChildCount(), 1);
    EXPECT_EQ(report->GetRect(), TRect(0, 0, 861, 500));
    EXPECT_EQ(reports->GetReportKind(), ReportWindows::kProgressGraphs);
    EXPECT_TRUE(Visible("btn_Print"));
    EXPECT_TRUE(screen.rig.log.Has("the graphs break"));
}

TEST_F(ReportWindowsTest, AClickedTabAloneIsToggledAndTheScreenScriptStillHearsIt)
{
    ReportWindows* reports = Open();
    ASSERT_NE(reports, nullptr);
    const struct {
        const char* tab;
        const char* marker;
    } clicks[] = {
        {"btn_progress", "marker_graphs"},     {"btn_curriculum", "marker_syllabus"},
        {"btn_curriculum", "marker_syllabus"},  // a toggled tab clicked again stays on
        {"btn_proficiencies", "marker_key"},   {"btn_summary", "marker_summary"},
    };
    std::string heard;
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.tab);
        ASSERT_TRUE(screen.ClickWindow(c.tab));
        screen.Settle();
        EXPECT_EQ(Toggled(), c.tab);
        ASSERT_NE(reports->GetReportWindow(), nullptr);
        EXPECT_NE(reports->GetReportWindow()->FindChild(c.marker, -1), nullptr);
        heard += std::string(c.tab) + ";";
    }
    // The recorded Lua string matches the clicks in order, so the toggling done by the container
    // does not stop the tab's own command from running.
    EXPECT_EQ(screen.Lua("return gTabClicks"), heard);

    // The container handles none of the messages: each goes on up.
    for (const char* name : {"btn_progress", "btn_Print", "other"}) {
        // A press naming a tab still checks that tab, as the next check shows, yet OnMessage
        // returns false for every name, so the message is never consumed.
        TMessage click(kButtonPress, name);
        EXPECT_FALSE(reports->OnMessage(click)) << name;
    }
    EXPECT_EQ(Toggled(), "btn_progress");
    // The same tab name under another message id changes nothing.
    TMessage notAClick(kButtonPress + 1, "btn_summary");
    EXPECT_FALSE(reports->OnMessage(notAClick));
    EXPECT_EQ(Toggled(), "btn_progress") << "only a button's command message counts";
}

TEST_F(ReportWindowsTest, ThePrintTextOfEachKindMakesItsCalls)
{
    ASSERT_NE(Open(), nullptr);
    // Recording stand-ins for the functions the texts call.
    screen.Lua("gCalls = {}\n"
               "function DebugOut(s) table.insert(gCalls, 'DebugOut(' .. s .. ')') end\n"
               "function DoModal(s) table.insert(gCalls, 'DoModal(' .. s .. ')') end\n"
               "function PrintKeyReport() table.insert(gCalls, 'PrintKeyReport') end\n"
               "function PrintGraphReport() table.insert(gCalls, 'PrintGraphReport') end\n"
               "function PrintSummaryReport() table.insert(gCalls, 'PrintSummaryReport') end\n");
    const struct {
        const char* show;  // null: before any Show
        const char* calls;
    } cases[] = {
        {nullptr, "DebugOut(Printing Key Report...) PrintKeyReport DoModal(scripts/print_alert.lua)"},
        {"ShowProgressOverTimeReport",
         "DebugOut(Printing Progress Report...) PrintGraphReport DoModal(scripts/print_alert.lua)"},
        {"ShowSyllabusReport", "DebugOut(Printing Syllabus Report...) DoModal(scripts/print_alert.lua)"},
        {"ShowSummaryReport",
         "DebugOut(Printing Summary Report...) PrintSummaryReport DoModal(scripts/print_alert.lua)"},
        {"ShowKeyReport", "DebugOut(Printing Key Report...) PrintKeyReport DoModal(scripts/print_alert.lua)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show != nullptr ? c.show : "before any Show");
        if (c.show != nullptr)
            RunLua(std::string(c.show) + "()");
        // The record is cleared in the same chunk that prints, so only this print's calls are
        // compared.
        RunLua("gCalls = {} PrintReport()");
        EXPECT_EQ(screen.Lua("return table.concat(gCalls, ' ')"), c.calls);
    }
    EXPECT_STREQ(ReportWindows::GetPrintText(ReportWindows::kSummary),
                 "DebugOut( 'Printing Summary Report...' );PrintSummaryReport();DoModal( 'scripts/print_alert.lua' );");
    // Kinds outside the known range, here 7 and -1, fall back to the key report's text.
    EXPECT_STREQ(ReportWindows::GetPrintText(7), ReportWindows::GetPrintText(ReportWindows::kKeyReport));
    EXPECT_STREQ(ReportWindows::GetPrintText(-1), ReportWindows::GetPrintText(ReportWindows::kKeyReport));
}

TEST_F(ReportWindowsTest, MissingNamedWindowsAreSkipped)
{
    // No container area: the Show functions create nothing.
    ReportWindows* reports = Open(Tab("btn_summary", 10, "ShowSummaryReport") +
                                  "  Button{ name = 'btn_Print', x = 600, y = 10, w = 100, h = 40 },\n");
    ASSERT_NE(reports, nullptr);
    // The print button is hidden by hand, to show below that a Show without an area never makes it
    // visible.
    screen.Find("btn_Print")->SetFlags(0);
    RunLua("ShowSummaryReport() ShowKeyReport()");
    EXPECT_EQ(reports->GetReportWindow(), nullptr);
    EXPECT_EQ(screen.Find("marker_summary"), nullptr);
    // The kind still follows the last Show, even though no report was made.
    EXPECT_EQ(reports->GetReportKind(), ReportWindows::kKeyReport);
    EXPECT_FALSE(Visible("btn_Print")) << "nothing shown, nothing changed";
    RunLua("CloseWindow()");
    // Closing brings the stack back to the classroom alone, so the next Open pushes a fresh
    // screen.
    ASSERT_EQ(screen.Depth(), 1);

    // An area without the print button or the tabs: the reports still show.
    reports = Open("  Window{ name = 'wndContainer', x = 20, y = 100, w = 900, h = 600 },\n"
                   "  Text{ name = 'btn_summary', x = 0, y = 0, w = 50, h = 20 },\n");
    ASSERT_NE(reports, nullptr);
    RunLua("ShowSyllabusReport() ShowSummaryReport()");
    ASSERT_NE(reports->GetReportWindow(), nullptr);
    EXPECT_NE(screen.Find("marker_summary"), nullptr);
    EXPECT_EQ(reports->GetReportKind(), ReportWindows::kSummary);
    reports->ResetTabs();
    TMessage click(kButtonPress, "btn_summary");
    EXPECT_FALSE(reports->OnMessage(click));
}

TEST_F(ReportWindowsTest, TheFunctionsOfAClosedScreenDoNothing)
{
    ASSERT_NE(Open(), nullptr);
    RunLua("ShowSummaryReport()");
    RunLua("CloseWindow()");
    ASSERT_EQ(screen.Depth(), 1);
    ASSERT_EQ(screen.Find("reports"), nullptr);
    // The next event deletes the retired screen.
    screen.rig.ui.Send(kEventMouseMove, 5, 5);
    const int next = GetNextLuaCommandNumber();
    RunLua("ShowKeyReport() PrintReport()");
    // The unchanged command number shows that PrintReport queued nothing after the screen had
    // gone.
    EXPECT_EQ(GetNextLuaCommandNumber(), next) << "nothing queued";
    EXPECT_EQ(screen.Find("marker_key"), nullptr);
}

}  // namespace
