// The shipped key report on the reports screen: its Keys tab drawn for a
// player with figures on many keys, with the key under the pointer named, in
// the capitals after a shift click, and on the number pad of a ten-key
// player; and its print on the hand-driven clock into the print folder of
// the platform's printer (the page whole on one portrait sheet, read back
// from the PDF), with no printer, and with the report replaced while the
// print waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "screens/app/report_windows.h"
#include "screens/lesson/keyboard/key_text.h"
#include "tests/platform/print_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/app/reports/key_report_test_support.h"
#include "ui/window_renderer.h"

namespace {

using proficiency_test::Errors;
using proficiency_test::Record;
using screen_test::PdfCount;
using screen_test::ScreenRig;

// Accuracies handed out in turn: good, fair and weak keys, and keys without
// figures.
constexpr int32_t kAccuracies[] = {96, 88, 79, 72, 64, 51, 0, 91};

// A standard player: every letter, capital, digit and mark with an accuracy
// of the list in turn, and errors of a few kinds on some weak keys.
Record StandardPlayer()
{
    Record record;
    int turn = 0;
    for (int index = 84; index < 136; ++index)
        record.Set(index, kAccuracies[turn++ % std::size(kAccuracies)]);
    for (int index = 162; index < 194; ++index)
        record.Set(index, kAccuracies[turn++ % std::size(kAccuracies)]);
    return record.Accuracy('f', 58).Error(Errors::kPaired, 'f', 3).Accuracy('G', 66).Error(Errors::kWrongCase, 'G', 2);
}

Record TenKeyPlayer()
{
    Record record(true);
    const char keys[] = "0123456789.";
    for (int i = 0; keys[i] != 0; ++i)
        record.Accuracy(keys[i], kAccuracies[i % std::size(kAccuracies)]);
    return record;
}

class ShippedKeyReportTest : public ::testing::Test {
protected:
    ShippedKeyReportTest()
    {
        screen.Stage({"scripts/reports.lua", "scripts/reportKey.lua", "scripts/reportkeys_print.lua",
                      "scripts/reportsummary.lua", "scripts/hubparts.lua", "scripts/print_alert.lua",
                      "strings/en/strings.xml", "cursor/hourglass.png"});
        for (const char* folder :
             {"images/hub", "images/dialog", "images/reports", "keyboards/reports", "keyboards/numeric"})
            StageFolder(folder);
        screen.rig.fonts.Add(BKeyText::kFont, text_test::SampleFont());
        screen.UseStagedStrings();
        screen.AddUsers({"Mira"}, 0);
    }

    void StageFolder(const std::string& folder)
    {
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/" + folder)) {
            if (entry.is_regular_file()) {
                const std::string name = folder + "/" + entry.path().filename().string();
                screen.Stage({name.c_str()});
            }
        }
    }

    void UseRecord(int mode, const Record& record) { key_report_test::UseRecord(screen, mode, record); }

    // The reports screen on its Keys tab; the key report, or null.
    ReportKeyProp* OpenKeys()
    {
        EXPECT_TRUE(screen.StartMainScript());
        QueueLuaCommand("DoModal( 'scripts/reports.lua' );");
        screen.Settle();
        EXPECT_TRUE(screen.ClickWindow("btn_proficiencies"));
        screen.Settle();
        return screen.FindAs<ReportKeyProp>("reportkey");
    }

    std::string Shown(const char* name) { return key_report_test::Shown(screen, name); }

    // Where a key's centre is on the screen.
    static TWindowPoint OnScreen(const ReportKeyProp& report, int32_t code)
    {
        return report.GetKeyboard()->LocalToScreen(key_report_test::KeyCentre(*report.GetKeyboard(), code));
    }
    // The pointer moves onto the key: the button it leaves takes the first
    // move.
    void PointAt(const ReportKeyProp& report, int32_t code)
    {
        const TWindowPoint at = OnScreen(report, code);
        screen.rig.ui.Send(kEventMouseMove, at.x - 1, at.y);
        screen.rig.ui.Send(kEventMouseMove, at.x, at.y);
    }

    ScreenRig screen;
};

TEST_F(ShippedKeyReportTest, TheKeysTabSmallLettersCapitalsAndThePad)
{
    UseRecord(0, StandardPlayer());
    ReportKeyProp* report = OpenKeys();
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetKeyboard(), nullptr);
    EXPECT_EQ(screen.rig.log.Count("Lua error"), 0);
    EXPECT_EQ(screen.rig.log.Count("#####"), 0);
    EXPECT_EQ(Shown("txt_title"), "Key proficiency");

    PointAt(*report, 'f');
    EXPECT_EQ(Shown("txt_Letter"), "f");
    EXPECT_EQ(Shown("txt_desc").rfind("Mirror keys : You often type the key", 0), 0u) << Shown("txt_desc");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "reports_keys", "screens"));

    const TWindowPoint shift = OnScreen(*report, ReportKeyProp::kLeftShiftKey);
    screen.Click(shift.x, shift.y);
    screen.Settle();
    ASSERT_TRUE(report->IsShiftedView());
    PointAt(*report, 'g');
    EXPECT_EQ(Shown("txt_Letter"), "G");
    EXPECT_EQ(Shown("txt_desc").rfind("Capitals : ", 0), 0u) << Shown("txt_desc");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "reports_keys_shifted", "screens"));
}

TEST_F(ShippedKeyReportTest, ATenKeyPlayerSeesThePadWithItsTitle)
{
    UseRecord(1, TenKeyPlayer());
    ReportKeyProp* report = OpenKeys();
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetKeyboard(), nullptr);
    EXPECT_EQ(report->GetKeyboard()->GetMode(), BKeyboardBase::kModeNumeric);
    EXPECT_EQ(Shown("txt_title"), "Number pad proficiency");
    PointAt(*report, '5');
    EXPECT_EQ(Shown("txt_Letter"), "5");
    EXPECT_EQ(Shown("txt_desc").rfind("Weak key : ", 0), 0u) << Shown("txt_desc");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "reports_keys_tenkey", "screens"));
}

// --- Printing ---------------------------------------------------------------------------

class KeyReportPrintTest : public ShippedKeyReportTest {
protected:
    KeyReportPrintTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        // The printer's paper is the locale's: A4 in the C locale.
        screen.rig.env.SaveAndSet("LC_ALL", "C");
        UseRecord(0, StandardPlayer());
    }
    ~KeyReportPrintTest() override { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    // The platform's printer writes into this folder (it is made on the
    // first print, so the folder is chosen before it).
    std::string UsePrintFolder(const std::string& folder)
    {
        const std::string path = screen.assets / folder;
        screen.rig.env.SaveAndSet("TOLVA_PRINT_DIR", path);
        return path;
    }
    // Turns of the pump without moving the clock, until nothing is queued.
    void Settle() { screen.Settle(20, 0); }
    void Tick()
    {
        screen.Pass(TDeferredPrint::kTickInterval);
        Settle();
    }
    bool AlertIsUp() { return screen.Top()->GetName() == "PrintAlert"; }
    ReportWindows* Reports()
    {
        for (TModalWindow* layer : screen.rig.ui.manager->GetModalStack()) {
            TWindow* found = layer->FindChild("reports", -1);
            if (found != nullptr && found->IsKindOf(ReportWindows::GetClassId()))
                return static_cast<ReportWindows*>(found);
        }
        return nullptr;
    }
};

TEST_F(KeyReportPrintTest, OnePortraitPageOnTheThirdTick)
{
    ASSERT_TRUE(print_test::HasTool("pdfimages"));
    const std::string folder = UsePrintFolder("printed");
    ReportKeyProp* report = OpenKeys();
    ASSERT_NE(report, nullptr);

    ASSERT_TRUE(screen.ClickWindow("btn_Print"));
    Settle();
    ASSERT_TRUE(AlertIsUp());
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kRequested);
    screen.Lua("PrintKeyReport()");
    Tick();
    Tick();
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kPrinting);
    EXPECT_EQ(PdfCount(folder), 0);
    EXPECT_TRUE(AlertIsUp());
    Tick();
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kIdle);
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.Depth(), 2) << "the reports screen stays";
    EXPECT_EQ(PdfCount(folder), 1) << "the second request was ignored";

    // A4 at 300 dpi, 2480 x 3508 with margins of 75: the page, 750 x 768,
    // scaled to the printable height (3358 / 768, so 3279 x 3358), is too
    // wide; it fills the printable width, 2330, and 2330 x 3358 / 3279 =
    // 2386.1 high.
    EXPECT_EQ(print_test::ReadFile(folder + "/0001.log"), "BeginDoc \"Key proficiency report\" portrait\n"
                                                          "StartPage\n"
                                                          "DrawImage 75 75 2330 2386 from 750x768 pitch 750\n"
                                                          "EndPage\n"
                                                          "EndDoc 1 pages, job 1\n");
    EXPECT_EQ(print_test::ListImages(folder + "/0001.pdf"), (std::vector<print_test::ListedImage>{{1, 750, 768}}));
    // The page as the printer got it.
    const std::string prefix = screen.assets / "page";
    ASSERT_EQ(print_test::RunCommand("pdfimages -png '" + folder + "/0001.pdf' '" + prefix + "'").status, 0);
    platform::Surface page;
    ASSERT_TRUE(raster_test::ReadPng(prefix + "-000.png", page));
    EXPECT_TRUE(raster_test::MatchesGolden(page, "reports_keys_printed", "screens"));
    EXPECT_EQ(screen.rig.log.Count("Lua error"), 0);
    EXPECT_TRUE(screen.Waits());
}

TEST_F(KeyReportPrintTest, WithoutAPrinterNothingPrintsAndTheAlertCloses)
{
    screen.Write("blocked", "a file where the print folder's parent would be");
    const std::string folder = UsePrintFolder("blocked/printed");
    ASSERT_NE(OpenKeys(), nullptr);
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    for (int tick = 0; tick < 3; ++tick)
        Tick();
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.rig.log.Count("Key report: nothing was printed"), 1);
    EXPECT_EQ(PdfCount(folder), 0);
    EXPECT_TRUE(screen.Waits());
}

TEST_F(KeyReportPrintTest, AReportReplacedBeforeTheThirdTickPrintsNothing)
{
    const std::string folder = UsePrintFolder("printed");
    ASSERT_NE(OpenKeys(), nullptr);
    screen.Lua("PrintReport()");
    Settle();
    ASSERT_TRUE(AlertIsUp());
    Tick();
    Tick();
    ReportWindows* reports = Reports();
    ASSERT_NE(reports, nullptr);
    screen.Lua("ShowSummaryReport()");
    Settle();
    EXPECT_EQ(reports->GetReportWindow()->FindChild("reportkey", -1), nullptr);
    Tick();
    EXPECT_FALSE(AlertIsUp());
    EXPECT_EQ(screen.Depth(), 2);
    EXPECT_EQ(screen.rig.log.Count("the report closed before it was printed"), 1);
    EXPECT_EQ(PdfCount(folder), 0);
    EXPECT_TRUE(screen.Waits());
}

}  // namespace
