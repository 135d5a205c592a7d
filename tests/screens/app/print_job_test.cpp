// The print job's arithmetic on a printer that records its calls, on Letter
// and A4 in both orientations at 300 dpi with quarter-inch margins:
//   Letter portrait 2550 x 3300, printable 2400 x 3150; landscape 3150 x 2400;
//   A4 portrait 2480 x 3508, printable 2330 x 3358; landscape 3358 x 2330.
// The page scale's four cases, the fit that keeps a picture's shape and keeps
// it on the page, per-child placement, the title, and the document's life.
#include "screens/app/print_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "render/texture.h"
#include "tests/screens/app/printing_test_support.h"

namespace {

using printing_test::AddColour;
using printing_test::DrawingRig;
using printing_test::Placed;
using printing_test::RecordingPrinter;

struct PaperCase {
    const char* name;
    platform::PaperSize paper;
    bool landscape;
};

const PaperCase kLetterPortrait{"Letter portrait", platform::LetterPaper(), false};
const PaperCase kLetterLandscape{"Letter landscape", platform::LetterPaper(), true};
const PaperCase kA4Portrait{"A4 portrait", platform::A4Paper(), false};
const PaperCase kA4Landscape{"A4 landscape", platform::A4Paper(), true};

class PrintJobTest : public ::testing::Test, public DrawingRig {
protected:
    // A job begun on the paper.
    std::unique_ptr<TPrintJob> Begin(RecordingPrinter& printer, const PaperCase& paper)
    {
        printer.paper = paper.paper;
        auto job = std::make_unique<TPrintJob>(&printer);
        EXPECT_TRUE(job->Begin("page", paper.landscape));
        return job;
    }
};

TEST_F(PrintJobTest, PageScaleTakesTheSideThatFits)
{
    struct Case {
        PaperCase paper;
        int width;
        int height;
        float scale;
    };
    const Case cases[] = {
        // Landscape, wide: the printable height over the width.
        {kLetterLandscape, 1024, 768, 2400.0f / 1024},
        {kA4Landscape, 1024, 768, 2330.0f / 1024},
        // Landscape, tall or square: the printable width over the height.
        {kLetterLandscape, 768, 1024, 3150.0f / 1024},
        {kA4Landscape, 500, 500, 3358.0f / 500},
        // Portrait, wide: the printable width over the width.
        {kLetterPortrait, 1024, 768, 2400.0f / 1024},
        {kA4Portrait, 1024, 768, 2330.0f / 1024},
        // Portrait, tall or square: the printable height over the height.
        {kLetterPortrait, 750, 1000, 3150.0f / 1000},
        {kA4Portrait, 500, 500, 3358.0f / 500},
    };
    for (const Case& c : cases) {
        RecordingPrinter printer;
        auto job = Begin(printer, c.paper);
        const auto texture = TTexture::Create(c.width, c.height, false);
        EXPECT_FLOAT_EQ(job->ComputePageScale(texture), c.scale) << c.paper.name << " " << c.width << "x" << c.height;
    }
    RecordingPrinter printer;
    auto job = Begin(printer, kLetterPortrait);
    EXPECT_EQ(job->ComputePageScale(nullptr), 0.0f);
}

// Each texture printed whole and fitted, as a whole page is: where it lands
// and how big, in printer pixels.
TEST_F(PrintJobTest, FittedPictureKeepsItsShapeAndStaysOnThePage)
{
    struct Case {
        PaperCase paper;
        int width;
        int height;
        Placed placed;
    };
    const Case cases[] = {
        // The screen, portrait: the printable width, the height in proportion.
        {kLetterPortrait, 1024, 768, {75, 75, 2400, 1800, 1024, 768}},
        {kA4Portrait, 1024, 768, {75, 75, 2330, 1747, 1024, 768}},
        // A square takes the smaller side; portrait as it always did, and in
        // landscape no longer 3150 (3358) high on a page 2400 (2330) high.
        {kLetterPortrait, 500, 500, {75, 75, 2400, 2400, 500, 500}},
        {kLetterLandscape, 500, 500, {75, 75, 2400, 2400, 500, 500}},
        {kA4Landscape, 500, 500, {75, 75, 2330, 2330, 500, 500}},
        // Tall, narrow enough: the printable height.
        {kLetterPortrait, 600, 1000, {75, 75, 1890, 3150, 600, 1000}},
        // Tall, too wide at the full height: the printable width instead.
        {kLetterPortrait, 900, 1000, {75, 75, 2400, 2666, 900, 1000}},
        // The screen on a landscape page: at the printable width it would be
        // 2517 high on A4 (187 rows past the page), so the height fits.
        {kA4Landscape, 1024, 768, {75, 75, 3107, 2330, 1024, 768}},
        {kLetterLandscape, 1024, 768, {75, 75, 3150, 2362, 1024, 768}},
    };
    for (const Case& c : cases) {
        RecordingPrinter printer;
        auto job = Begin(printer, c.paper);
        const auto texture = TTexture::Create(c.width, c.height, false);
        ASSERT_TRUE(job->PrintTexture(0, 0, texture, job->ComputePageScale(texture), true));
        ASSERT_EQ(printer.placed.size(), 1u);
        EXPECT_EQ(printer.placed[0], c.placed) << c.paper.name << " " << c.width << "x" << c.height;
        EXPECT_LE(printer.placed[0].width, job->PrintableWidth());
        EXPECT_LE(printer.placed[0].height, job->PrintableHeight());
    }
}

TEST_F(PrintJobTest, UnfittedPictureIsScaledAndOffsetFromTheMargin)
{
    RecordingPrinter printer;
    auto job = Begin(printer, kLetterPortrait);
    const auto texture = TTexture::Create(100, 50, false);
    ASSERT_TRUE(job->PrintTexture(10, 20, texture, 3.15f, false));
    EXPECT_EQ(printer.placed.at(0), (Placed{85, 95, 315, 157, 100, 50}));
    // An odd size goes as it is, not as the even surface under it.
    ASSERT_TRUE(job->PrintTexture(0, 0, TTexture::Create(101, 51, false), 1.0f, false));
    EXPECT_EQ(printer.placed.at(1), (Placed{75, 75, 101, 51, 101, 51}));
    // Nothing to place: no texture, a scale that leaves no pixel.
    EXPECT_FALSE(job->PrintTexture(0, 0, nullptr, 1.0f, false));
    EXPECT_FALSE(job->PrintTexture(0, 0, texture, 0.001f, false));
    EXPECT_EQ(printer.placed.size(), 2u);
}

// A page root 750 x 1000 on Letter portrait: sx = 2400 / 750 = 3.2, sy =
// 3150 / 1000 = 3.15; every child at its place scaled, at the smaller scale.
TEST_F(PrintJobTest, PerChildPrintingPlacesEachVisibleChildAtItsScaledPlace)
{
    auto root = std::make_unique<TWindow>();
    printing_test::Place(root.get(), TRect(0, 0, 750, 1000));
    AddColour(root.get(), TRect(0, 0, 750, 1000), 0xFF204080u);     // the ground, at the back
    AddColour(root.get(), TRect(375, 500, 475, 550), 0xFFE02020u);  // in front of it
    TWindow* hidden = AddColour(root.get(), TRect(0, 0, 300, 300), 0xFF20C020u);
    hidden->SetFlags(0);

    RecordingPrinter printer;
    auto job = Begin(printer, kLetterPortrait);
    job->StartPage();
    EXPECT_TRUE(job->PrintWindowTree(root.get(), true, 999, 999));
    job->EndPage();

    // Back to front, as drawn; the hidden child leaves no white box.
    ASSERT_EQ(printer.placed.size(), 2u);
    EXPECT_EQ(printer.placed[0], (Placed{75, 75, 2362, 3150, 750, 1000}));
    // 375 x 3.2 = 1200: half the printable width in from the margin.
    EXPECT_EQ(printer.placed[1], (Placed{75 + 1200, 75 + 1575, 315, 157, 100, 50}));
    EXPECT_EQ(printer.firstPixels[0], 0x204080u);
    EXPECT_EQ(printer.firstPixels[1], 0xE02020u);
    EXPECT_EQ(root->GetRect(), TRect(0, 0, 750, 1000));

    // A root without size places nothing; only a null window is refused.
    auto flat = std::make_unique<TWindow>();
    AddColour(flat.get(), TRect(0, 0, 10, 10), 0xFFE02020u);
    EXPECT_TRUE(job->PrintWindowTree(flat.get(), true, 0, 0));
    EXPECT_TRUE(job->PrintWindowTree(flat.get(), false, 0, 0));
    EXPECT_FALSE(job->PrintWindowTree(nullptr, true, 0, 0));
    EXPECT_FALSE(job->PrintWindowTree(nullptr, false, 0, 0));
    EXPECT_EQ(printer.placed.size(), 2u);
}

TEST_F(PrintJobTest, TitleIsCutTo31BytesAndNullIsEmpty)
{
    const std::string forty = "Summary report of Ana Mar\xED"
                              "a, page 1 of 4";
    ASSERT_EQ(forty.size(), 40u);
    const struct {
        const char* title;
        std::string expected;
    } cases[] = {
        {forty.c_str(), forty.substr(0, 31)},
        {nullptr, ""},
        {"", ""},
        {"Certificate", "Certificate"},
    };
    for (const auto& c : cases) {
        RecordingPrinter printer;
        TPrintJob job(&printer);
        ASSERT_TRUE(job.Begin(c.title, false));
        EXPECT_EQ(std::string(job.GetTitle()), c.expected);
        EXPECT_EQ(printer.title, c.expected);
        job.End();
    }
}

TEST_F(PrintJobTest, DocumentIsHandedOverOnlyWhenEnded)
{
    {
        RecordingPrinter printer;
        TPrintJob job(&printer);
        ASSERT_TRUE(job.Begin("done", false));
        job.StartPage();
        job.EndPage();
        EXPECT_TRUE(job.End());
        EXPECT_EQ(printer.calls, (std::vector<std::string>{"BeginDoc", "StartPage", "EndPage", "EndDoc"}));
    }
    {
        // Dropped after Begin without End: the document is dropped too.
        RecordingPrinter printer;
        {
            TPrintJob job(&printer);
            ASSERT_TRUE(job.Begin("dropped", false));
            job.StartPage();
        }
        EXPECT_EQ(printer.calls, (std::vector<std::string>{"BeginDoc", "StartPage", "AbortDoc"}));
    }
    {
        // Refused: nothing else reaches the printer.
        RecordingPrinter printer;
        printer.accept = false;
        {
            TPrintJob job(&printer);
            EXPECT_FALSE(job.Begin("refused", true));
            EXPECT_FALSE(job.StartPage());
            EXPECT_FALSE(job.PrintTexture(0, 0, TTexture::Create(10, 10, false), 1.0f, true));
            EXPECT_FALSE(job.End());
        }
        EXPECT_EQ(printer.calls, (std::vector<std::string>{"BeginDoc refused"}));
    }
}

// Whenever nothing was printed the user is told why, on the main script's
// next turn: no printer took the document, or the printer refused it at its
// end. A printed document tells nothing.
TEST_F(PrintJobTest, TheUserIsToldWhenNothingWasPrinted)
{
    struct Case {
        const char* what;
        bool accept;
        bool takes;
        TPrintFailure failure;
        const char* told;  // title/body of the dialog, "" for none
    } const cases[] = {
        {"printed", true, true, TPrintFailure::kNone, ""},
        {"no printer", false, true, TPrintFailure::kNoPrinter, "print_failed_title/print_failed_no_printer"},
        {"refused at the end", true, false, TPrintFailure::kRefused, "print_failed_title/print_failed_refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(rig.Lua("gCommandQueue = {}"), "");
        RecordingPrinter printer;
        printer.accept = c.accept;
        printer.takes = c.takes;
        TPrintJob job(&printer);
        if (job.Begin("report", false)) {
            job.StartPage();
            job.EndPage();
            job.End();
        }
        EXPECT_EQ(job.GetFailure(), c.failure);
        EXPECT_EQ(rig.Lua("gTold = '' DisplayDialog = function(t) gTold = gTold .. t[1] .. ' ' .. t.title .. '/' .. "
                          "t.body end for i = 1, table.getn(gCommandQueue) do gCommandQueue[i]() end"),
                  "");
        EXPECT_EQ(rig.Global("gTold"), *c.told != '\0' ? std::string("scripts/error.lua ") + c.told : "");
    }
}

TEST(PrintFitTest, NoSizeGivesNoSize)
{
    for (const auto& [dw, dh, pw, ph] :
         {std::tuple{0, 10, 100, 100}, {10, 0, 100, 100}, {10, 10, 0, 100}, {10, 10, 100, -1}, {-5, 10, 100, 100}}) {
        int width = -1;
        int height = -1;
        TPrintJob::FitToPage(dw, dh, pw, ph, width, height);
        EXPECT_EQ(width, 0);
        EXPECT_EQ(height, 0);
    }
    // Products past 32 bits still come out right.
    int width = 0;
    int height = 0;
    TPrintJob::FitToPage(60000, 50000, 40000, 40000, width, height);
    EXPECT_EQ(width, 40000);
    EXPECT_EQ(height, 33333);
}

}  // namespace
