// The deferred print of a report window, over steps of the clock with the
// shipped main script asleep in the alert's DoModal: one print on the third
// tick, then the alert popped and the pointer put back; one print for two
// early requests; nothing printed, and the alert popped all the same, when
// the window is gone before the third tick, when there is no printer, when
// the print script fails or the print throws.
#include "screens/app/deferred_print.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "framework/platform.h"
#include "platform/folder_printer.h"
#include "screens/app/print_job.h"
#include "screens/app/window_printing.h"
#include "tests/platform/print_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "ui/window_renderer.h"

namespace {

// A report window of the test: its print is one page of a print script.
class TestReport : public TWindow {
public:
    TestReport() : printing(this) { }
    bool OnTimer() override { return printing.OnTimer(print); }

    TDeferredPrint printing;
    std::function<void()> print;
};

class DeferredPrintTest : public ::testing::Test {
protected:
    DeferredPrintTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        screen.Stage({"scripts/print_alert.lua", "images/dialog/panel.png", "cursor/hourglass.png"});
        screen.Write("scripts/report_print.lua", "Window{ name = 'page', x = 0, y = 0, w = 200, h = 100,\n"
                                                 "  RWindow{ name = 'ink', x = 0, y = 0, w = 200, h = 50,\n"
                                                 "    bgcolor = { 0, 0, 0, 1 } },\n"
                                                 "}()\n");
        screen.Write("scripts/broken_print.lua", "Window{ name = 'page', x = 0, y = 0, w = 200, h = 100 }()\n"
                                                 "error('the print script breaks')\n");
        EXPECT_TRUE(screen.StartMainScript());
        auto window = std::make_unique<TestReport>();
        window->SetSize(200, 100);
        report = screen.Top()->AttachChild(std::move(window), false);
        report->print = [this] {
            ++prints;
            PrintWindowPage({script, "page", nullptr}, "Report", printer);
        };
    }
    ~DeferredPrintTest() override { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    // What the report container queues after a print request.
    void OpenAlert()
    {
        QueueLuaCommand("DoModal( 'scripts/print_alert.lua' );");
        Settle();
        ASSERT_EQ(AlertName(), "PrintAlert");
    }
    std::string AlertName() { return screen.Top()->GetName().CStr(); }
    // Turns of the pump without moving the clock, until nothing is queued.
    void Settle() { screen.Settle(20, 0); }
    // The clock moves on: the platform's tasks, then the pump.
    void Advance(uint32_t ms)
    {
        screen.rig.now += ms;
        screen.rig.ui.host->time += ms;
        TPlatform::Get()->GetTaskList().Update(TTaskList::kModeNormal);
        Settle();
    }
    // The Poker's ticks: one each 100 ms (a late one does not catch up).
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            Advance(TDeferredPrint::kTickInterval);
    }
    int Pdfs() const
    {
        int count = 0;
        if (std::filesystem::exists(folder))
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                count += entry.path().extension() == ".pdf";
        return count;
    }
    bool PointerIsTheArrow() const { return TPlatform::Get()->GetImpl()->GetCursorImage() == nullptr; }

    screen_test::ScreenRig screen;
    std::string folder = screen.assets / "printed";
    platform::FolderPrinter folderPrinter{folder, platform::LetterPaper(), nullptr, print_test::FixedDate};
    platform::PrintBackend* printer = &folderPrinter;
    const char* script = "scripts/report_print.lua";
    TestReport* report = nullptr;
    int prints = 0;
};

TEST_F(DeferredPrintTest, PrintsOnTheThirdTickThenPopsTheAlert)
{
    ASSERT_TRUE(report->printing.Request());
    OpenAlert();
    EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kRequested);
    Advance(99);
    EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kRequested);
    Advance(1);
    EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kWaiting);
    Advance(100);
    EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kPrinting);
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(AlertName(), "PrintAlert");
    Advance(100);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(Pdfs(), 1);
    EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kIdle);
    EXPECT_NE(AlertName(), "PrintAlert");
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_TRUE(PointerIsTheArrow());
    EXPECT_TRUE(screen.Waits());
    // The task is over: no more ticks, and a new request prints again.
    Advance(1000);
    EXPECT_EQ(prints, 1);
    ASSERT_TRUE(report->printing.Request());
    OpenAlert();
    Ticks(3);
    EXPECT_EQ(prints, 2);
    EXPECT_EQ(Pdfs(), 2);
    EXPECT_EQ(screen.Depth(), 1);
}

TEST_F(DeferredPrintTest, TwoEarlyRequestsPrintOnce)
{
    ASSERT_TRUE(report->printing.Request());
    OpenAlert();
    EXPECT_FALSE(report->printing.Request());
    Advance(100);
    EXPECT_FALSE(report->printing.Request());
    for (int tick = 0; tick < 6; ++tick)
        Advance(100);
    EXPECT_EQ(prints, 1);
    EXPECT_EQ(Pdfs(), 1);
}

TEST_F(DeferredPrintTest, WindowGoneBeforeTheThirdTickPrintsNothingAndPopsTheAlert)
{
    ASSERT_TRUE(report->printing.Request());
    OpenAlert();
    Advance(100);
    Advance(100);
    ASSERT_EQ(report->printing.GetState(), TDeferredPrint::kPrinting);
    // The report is replaced, as the container does: removed, then deleted.
    TWindow* gone = report;
    report = nullptr;
    gone->GetParent()->RemoveChild(gone);
    screen.rig.ui.manager->DeleteLater(gone);
    screen.Pass(0);
    Advance(100);
    EXPECT_EQ(prints, 0);
    EXPECT_EQ(Pdfs(), 0);
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(TPlatform::Get()->GetTaskList().Count(), 0);
}

TEST_F(DeferredPrintTest, EveryOutcomeOfTheThirdTickPutsThingsBack)
{
    platform::FolderPrinter refusing(screen.assets / "scripts/report_print.lua/printed", platform::LetterPaper(),
                                     nullptr);
    const struct {
        const char* name;
        std::function<void()> setUp;
    } cases[] = {
        {"no printer", [&] { printer = &refusing; }},
        {"no page root", [&] { script = "scripts/missing_print.lua"; }},
        {"an exception", [&] { report->print = [] { throw std::runtime_error("out of paper"); }; }},
        // Last: the error reaches the main script, which waits in the
        // alert's DoModal and runs the print script as the program's offered
        // call; it opens no alert after that.
        {"a Lua error",
         [&] {
             script = "scripts/broken_print.lua";
             report->print = [this] {
                 ++prints;
                 PrintWindowPage({script, "page", nullptr}, "Report", printer);
             };
         }},
    };
    for (const auto& c : cases) {
        c.setUp();
        ASSERT_TRUE(report->printing.Request()) << c.name;
        SCOPED_TRACE(c.name);
        OpenAlert();
        Ticks(3);
        EXPECT_EQ(report->printing.GetState(), TDeferredPrint::kIdle) << c.name;
        EXPECT_EQ(screen.Depth(), 1) << c.name;
        EXPECT_TRUE(PointerIsTheArrow()) << c.name;
        EXPECT_EQ(Pdfs(), 0) << c.name;
    }
    EXPECT_EQ(prints, 3);
    EXPECT_TRUE(screen.rig.log.Has("the print script breaks"));
}

}  // namespace
