// The printing screens' calling sequences, run on the real window system and
// script host with print scripts of the test's own, into a folder printer on
// Letter paper with a fixed date; the PDF read back as a printer or viewer
// would (pdfinfo, pdfimages -list, pdftoppm):
// - one page from a script's tree, whole (the progress graphs' and the key
//   report's way), with the busy pointer on while it prints;
// - pages of one document, each per child; a script without its page root
//   is left out (the summary's way);
// - one window on a landscape page (the certificate's way);
// - no page root, or a printer that refuses the document: no file at all,
//   and the pointer is put back.
#include "screens/app/print_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "platform/folder_printer.h"
#include "screens/app/window_printing.h"
#include "tests/platform/print_test_support.h"
#include "tests/screens/app/printing_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "ui/text.h"
#include "ui/window_renderer.h"

namespace {

using print_test::Bgrx;
using print_test::InfoField;
using print_test::ListedImage;
using print_test::Near;
using print_test::RunCommand;

// A page of the screen's size: a red band over its top quarter, a blue box at
// the bottom right, and a text filled in by the printing code.
const char kPagePrint[] = R"(
Window{ name = 'page', x = 0, y = 0, w = 1024, h = 768,
  RWindow{ name = 'band', x = 0, y = 0, w = 1024, h = 192, bgcolor = { 0.9, 0.1, 0.1, 1 } },
  RWindow{ name = 'box', x = 768, y = 576, w = 256, h = 192, bgcolor = { 0.1, 0.2, 0.9, 1 } },
  Text{ name = 'title', label = '', x = 64, y = 288, w = 640, h = 120, font = { '__DEFAULT', 72, Color(0, 0, 0) } },
}()
)";

// A page whose root is nested in a frame away from the origin.
const char kNestedPrint[] = R"(
Window{ name = 'frame', x = 40, y = 30, w = 900, h = 700,
  Window{ name = 'page', x = 20, y = 10, w = 750, h = 1000,
    RWindow{ name = 'top', x = 0, y = 0, w = 750, h = 500, bgcolor = { 0.1, 0.6, 0.1, 1 } },
    RWindow{ name = 'bottom', x = 0, y = 500, w = 750, h = 500, bgcolor = { 0.9, 0.8, 0.1, 1 } },
    RWindow{ name = 'gone', x = 0, y = 0, w = 750, h = 1000, bgcolor = { 0, 0, 0, 1 }, disable = true },
  },
}()
)";

// A script that makes no page root.
const char kNoPagePrint[] = "Window{ name = 'elsewhere', x = 0, y = 0, w = 100, h = 100 }()\n";

class PrintSequencesTest : public ::testing::Test {
protected:
    PrintSequencesTest()
    {
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        screen.Stage({"cursor/hourglass.png"});
        screen.Write("scripts/page_print.lua", kPagePrint);
        screen.Write("scripts/nested_print.lua", kNestedPrint);
        screen.Write("scripts/nopage_print.lua", kNoPagePrint);
    }
    ~PrintSequencesTest() override { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    std::string Folder() const { return screen.assets / "printed"; }
    std::string Pdf(int number = 1) const { return printer.FilePath(number, ".pdf"); }
    std::string Info(int number = 1) const { return RunCommand("pdfinfo '" + Pdf(number) + "'").output; }
    // The documents the folder printer wrote.
    int PdfCount() const { return screen_test::PdfCount(Folder()); }
    // The pointer as the platform was last told: its hot spot, and whether it
    // is a picture of the program's.
    std::string Pointer() const
    {
        TPlatformImpl* impl = TPlatform::Get()->GetImpl();
        return std::string(impl->GetCursorImage() ? "picture" : "built-in") + " " +
               std::to_string(impl->GetCursorHotSpotX()) + "," + std::to_string(impl->GetCursorHotSpotY());
    }
    // Fills the page's title and notes the pointer while the page is filled.
    TPrintPage Page(const char* script, const char* root)
    {
        return TPrintPage{script, root, [this](TWindow* page) {
                              pointerWhileFilling = Pointer();
                              if (TText* title = CastToText(page->FindChild("title", -1)))
                                  title->SetText("Printed");
                          }};
    }

    screen_test::ScreenRig screen;
    platform::FolderPrinter printer{Folder(), platform::LetterPaper(), nullptr, print_test::FixedDate};
    std::string pointerWhileFilling;
};

TEST_F(PrintSequencesTest, OnePageWholeTree)
{
    ASSERT_TRUE(print_test::HasTool("pdfinfo"));
    ASSERT_TRUE(PrintWindowPage(Page("scripts/page_print.lua", "page"), "Progress report", &printer));
    EXPECT_EQ(pointerWhileFilling, "picture 16,16");
    EXPECT_EQ(Pointer(), "built-in 2,2");

    const std::string info = Info();
    EXPECT_EQ(InfoField(info, "Pages"), "1");
    EXPECT_EQ(InfoField(info, "Title"), "Progress report");
    EXPECT_EQ(InfoField(info, "Page size"), "612 x 792 pts (letter)");
    EXPECT_EQ(print_test::ListImages(Pdf()), (std::vector<ListedImage>{{1, 1024, 768}}));

    // At 50 dpi the page is 425 x 550 pixels; the picture lies from the
    // margin (12.5) over the printable width (400), 300 high.
    const auto pages = print_test::RenderPages(Pdf(), 50, screen.assets / "page");
    ASSERT_EQ(pages.size(), 1u);
    const auto& page = pages[0];
    EXPECT_TRUE(Near(page.At(5, 5), print_test::kWhite));
    EXPECT_TRUE(Near(page.At(200, 40), Bgrx(230, 26, 26)));
    EXPECT_TRUE(Near(page.At(380, 290), Bgrx(26, 51, 230)));
    EXPECT_TRUE(Near(page.At(200, 250), print_test::kWhite));
    EXPECT_TRUE(Near(page.At(200, 330), print_test::kWhite));  // below the picture
    // The text filled in: dark ink where the title is, none around it.
    int ink = 0;
    for (int y = 12 + 112; y < 12 + 160; ++y)
        for (int x = 37; x < 262; ++x)
            ink += (page.At(x, y) & 0xFF) < 96;
    EXPECT_GT(ink, 100);
}

TEST_F(PrintSequencesTest, PagesOfOneDocumentPrintPerChildAndSkipAPageWithoutRoot)
{
    ASSERT_TRUE(print_test::HasTool("pdfimages"));
    SetBusyCursor(true);
    ASSERT_TRUE(PrintWindowPages({Page("scripts/page_print.lua", "page"), Page("scripts/nopage_print.lua", "page"),
                                  Page("scripts/nested_print.lua", "page")},
                                 "Summary", &printer));
    SetBusyCursor(false);
    EXPECT_EQ(InfoField(Info(), "Pages"), "2");
    // A picture for each visible child: the band, the box and the title; the
    // two halves (the hidden cover leaves no picture).
    EXPECT_EQ(print_test::ListImages(Pdf()),
              (std::vector<ListedImage>{{1, 1024, 192}, {1, 256, 192}, {1, 640, 120}, {2, 750, 500}, {2, 750, 500}}));
    // The nested root, 750 x 1000 on 2400 x 3150: green above, yellow below,
    // though it lies at (60, 40) of the screen inside its frame.
    const auto pages = print_test::RenderPages(Pdf(), 50, screen.assets / "pages");
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(Near(pages[1].At(100, 100), Bgrx(26, 153, 26)));
    EXPECT_TRUE(Near(pages[1].At(100, 450), Bgrx(230, 204, 26)));
    EXPECT_TRUE(Near(pages[1].At(100, 536), Bgrx(230, 204, 26)));  // the last rows
}

TEST_F(PrintSequencesTest, OneWindowOnALandscapePage)
{
    ASSERT_TRUE(print_test::HasTool("pdfinfo"));
    auto bare = std::make_unique<TWindow>();
    screen.rig.ui.manager->RunWindowScript(bare.get(), "scripts/page_print.lua");
    TWindow* page = bare->FindChild("page", -1);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(PrintWindowLandscape(page, "Certificate", &printer));
    EXPECT_EQ(Pointer(), "built-in 2,2");
    EXPECT_EQ(InfoField(Info(), "Page size"), "792 x 612 pts (letter)");
    EXPECT_EQ(print_test::ListImages(Pdf()), (std::vector<ListedImage>{{1, 1024, 768}}));
    // 3150 x 2362 printer pixels from the margin: at 50 dpi 525 x 393.
    const auto pages = print_test::RenderPages(Pdf(), 50, screen.assets / "landscape");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].width, 550);
    EXPECT_TRUE(Near(pages[0].At(530, 390), Bgrx(26, 51, 230)));
    EXPECT_TRUE(Near(pages[0].At(530, 410), print_test::kWhite));
}

TEST_F(PrintSequencesTest, NothingIsPrintedWithoutAPageRootOrAPrinter)
{
    EXPECT_FALSE(PrintWindowPage(Page("scripts/nopage_print.lua", "page"), "Progress", &printer));
    EXPECT_EQ(pointerWhileFilling, "");  // not even filled
    // A document whose only page was left out has no pages: not printed.
    EXPECT_FALSE(PrintWindowPages({Page("scripts/nopage_print.lua", "page")}, "Summary", &printer));
    EXPECT_EQ(PdfCount(), 0);

    // A printer that cannot take the document (its folder cannot be made):
    // the page is filled under the busy pointer, nothing is written, and the
    // pointer is the arrow again.
    screen.Write("blocked", "a file where the folder would be");
    platform::FolderPrinter refusing(screen.assets / "blocked/printed", platform::LetterPaper(), nullptr);
    EXPECT_FALSE(PrintWindowPage(Page("scripts/page_print.lua", "page"), "Progress", &refusing));
    EXPECT_EQ(pointerWhileFilling, "picture 16,16");
    EXPECT_EQ(Pointer(), "built-in 2,2");
    auto bare = std::make_unique<TWindow>();
    printing_test::Place(bare.get(), TRect(0, 0, 100, 100));
    EXPECT_FALSE(PrintWindowLandscape(bare.get(), "Certificate", &refusing));
    EXPECT_EQ(Pointer(), "built-in 2,2");
    EXPECT_FALSE(PrintWindowPages({Page("scripts/page_print.lua", "page")}, "Summary", &refusing));
    EXPECT_EQ(PdfCount(), 0);
}

}  // namespace
