// The PDF writer: documents checked with the PDF tools, as a printer or a
// viewer reads them.
#include "platform/pdf_document.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "tests/framework/file_test_support.h"
#include "tests/platform/print_test_support.h"

namespace {

using print_test::Bgrx;
using print_test::Near;
using print_test::Picture;

constexpr double kLetterWidth = 612;   // points
constexpr double kLetterHeight = 792;  // points

std::unique_ptr<platform::PdfDocument> MemoryDocument(std::vector<unsigned char>& bytes, const std::string& title = "",
                                                      std::time_t date = print_test::FixedDate())
{
    return std::make_unique<platform::PdfDocument>(
        [&bytes](const unsigned char* data, size_t size) {
            bytes.insert(bytes.end(), data, data + size);
            return true;
        },
        kLetterWidth, kLetterHeight, platform::kPrintDpi, title, date);
}

// The pictures of the three pages below.
Picture Dot()
{
    return Picture(1, 1, 1, Bgrx(255, 0, 0));
}

// 101 x 51 in rows of 103: blue columns, then yellow; the two pixels past
// each row are green and must never show.
Picture OddPitch()
{
    Picture picture(101, 51, 103, Bgrx(0, 255, 0));
    for (int y = 0; y < 51; ++y)
        for (int x = 0; x < 101; ++x)
            picture.At(x, y) = x < 50 ? Bgrx(0, 0, 255) : Bgrx(255, 255, 0);
    return picture;
}

bool Draw(platform::PdfDocument& document, int x, int y, int w, int h, const Picture& picture)
{
    return document.DrawImage(x, y, w, h, picture.pixels.data(), picture.width, picture.height, picture.pitch);
}

// Page 1: a 1024 x 768 window fitted to the printable width of Letter at
// 300 dpi (75 + 2400 x 1800). Page 2: one pixel stretched over a block.
// Page 3: a picture whose rows are longer than its width, 20 times enlarged.
std::vector<unsigned char> ThreePages(const std::string& title, std::time_t date = print_test::FixedDate())
{
    std::vector<unsigned char> bytes;
    auto document = MemoryDocument(bytes, title, date);
    EXPECT_TRUE(document->StartPage());
    EXPECT_TRUE(Draw(*document, 75, 75, 2400, 1800, print_test::Blocks()));
    EXPECT_TRUE(document->EndPage());
    EXPECT_TRUE(document->StartPage());
    EXPECT_TRUE(Draw(*document, 300, 600, 1200, 900, Dot()));
    EXPECT_TRUE(document->EndPage());
    EXPECT_TRUE(document->StartPage());
    EXPECT_TRUE(Draw(*document, 75, 75, 2020, 1020, OddPitch()));
    EXPECT_TRUE(document->EndPage());
    EXPECT_TRUE(document->Finish()) << document->Error();
    EXPECT_EQ(document->PageCount(), 3);
    return bytes;
}

class PdfDocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"qpdf", "pdfinfo", "pdfimages", "pdftoppm"})
            ASSERT_TRUE(print_test::HasTool(tool));
    }

    file_test::TempFolder folder;
};

TEST_F(PdfDocumentTest, ThreePagesReadBackAsDrawn)
{
    // "Informe è" in the program's code page.
    const std::string path = folder / "three.pdf";
    ASSERT_TRUE(print_test::WriteFile(path, ThreePages("Informe \xE8")));

    const print_test::CommandResult check = print_test::RunCommand("qpdf --check '" + path + "' 2>&1");
    EXPECT_EQ(check.status, 0) << check.output;

    const std::string info = print_test::RunCommand("pdfinfo -f 1 -l 3 '" + path + "'").output;
    EXPECT_EQ(print_test::InfoField(info, "Title"), "Informe \xC3\xA8");
    EXPECT_EQ(print_test::InfoField(info, "Pages"), "3");
    for (int page = 1; page <= 3; ++page) {
        EXPECT_EQ(print_test::InfoField(info, "Page    " + std::to_string(page) + " size"), "612 x 792 pts (letter)");
    }

    // One image for each picture, at the picture's own size.
    EXPECT_EQ(print_test::ListImages(path),
              (std::vector<print_test::ListedImage>{{1, 1024, 768}, {2, 1, 1}, {3, 101, 51}}));

    // At 50 dpi a device pixel is a sixth of a rendered one; Letter is 425 x 550.
    const auto pages = print_test::RenderPages(path, 50, folder / "page");
    ASSERT_EQ(pages.size(), 3u);
    for (const auto& page : pages) {
        ASSERT_EQ(page.width, 425);
        ASSERT_EQ(page.height, 550);
        for (auto [x, y] : {std::pair{5, 5}, {420, 5}, {5, 545}, {420, 545}}) {
            EXPECT_TRUE(Near(page.At(x, y), print_test::kWhite)) << x << "," << y;
        }
    }
    // Page 1: the blocks' centres, 100 pixels apart from (62, 62); white below.
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_TRUE(Near(pages[0].At(62 + 100 * column, 62 + 100 * row), print_test::BlockColour(column, row)))
                << "block " << column << "," << row;
        }
    }
    EXPECT_TRUE(Near(pages[0].At(212, 400), print_test::kWhite));
    // Page 2: the dot covers (50, 100) to (250, 250) and nothing more.
    EXPECT_TRUE(Near(pages[1].At(150, 175), Bgrx(255, 0, 0)));
    EXPECT_TRUE(Near(pages[1].At(52, 102), Bgrx(255, 0, 0)));
    EXPECT_TRUE(Near(pages[1].At(150, 260), print_test::kWhite));
    EXPECT_TRUE(Near(pages[1].At(40, 175), print_test::kWhite));
    EXPECT_TRUE(Near(pages[1].At(260, 175), print_test::kWhite));
    // Page 3: blue, then yellow, on every row (a row read at the wrong pitch
    // would shift the boundary); the padding never shows.
    for (int y : {16, 97, 178}) {
        EXPECT_TRUE(Near(pages[2].At(95, y), Bgrx(0, 0, 255))) << "row " << y;
        EXPECT_TRUE(Near(pages[2].At(262, y), Bgrx(255, 255, 0))) << "row " << y;
    }
    int green = 0;
    for (int y = 0; y < pages[2].height; ++y)
        for (int x = 0; x < pages[2].width; ++x)
            green += Near(pages[2].At(x, y), Bgrx(0, 255, 0)) ? 1 : 0;
    EXPECT_EQ(green, 0);
}

TEST_F(PdfDocumentTest, EqualCallsGiveEqualBytesAndTheDateIsTheOnlyClock)
{
    const std::vector<unsigned char> first = ThreePages("Informe");
    EXPECT_EQ(ThreePages("Informe"), first);
    EXPECT_NE(ThreePages("Informe", print_test::FixedDate() + 1), first);
}

TEST_F(PdfDocumentTest, TheCallerMayFreeThePixelsAtOnce)
{
    std::vector<unsigned char> bytes;
    auto document = MemoryDocument(bytes);
    ASSERT_TRUE(document->StartPage());
    {
        auto picture = std::make_unique<Picture>(64, 64, 64, Bgrx(0, 0, 255));
        ASSERT_TRUE(Draw(*document, 300, 300, 1200, 1200, *picture));
        // What the pixels become after the call does not reach the page.
        std::fill(picture->pixels.begin(), picture->pixels.end(), Bgrx(255, 0, 0));
    }
    ASSERT_TRUE(document->EndPage());
    ASSERT_TRUE(document->Finish());

    const std::string path = folder / "freed.pdf";
    ASSERT_TRUE(print_test::WriteFile(path, bytes));
    const auto pages = print_test::RenderPages(path, 50, folder / "page");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(Near(pages[0].At(150, 150), Bgrx(0, 0, 255)));
}

TEST(PdfDocumentWriteTest, ASinkThatCannotWriteFailsTheDocument)
{
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    platform::PdfDocument document(
        [full](const unsigned char* data, size_t size) { return write(full, data, size) == ssize_t(size); },
        kLetterWidth, kLetterHeight, platform::kPrintDpi, "", print_test::FixedDate());
    document.StartPage();
    Draw(document, 75, 75, 2400, 1800, print_test::Blocks());
    document.EndPage();
    EXPECT_FALSE(document.Finish());
    EXPECT_FALSE(document.Error().empty());
    close(full);
}

TEST(PdfDocumentWriteTest, ADocumentNotFinishedWritesNothingMore)
{
    std::vector<unsigned char> bytes;
    size_t written = 0;
    {
        auto document = MemoryDocument(bytes);
        document->StartPage();
        Draw(*document, 75, 75, 600, 600, Dot());
        document->EndPage();
        written = bytes.size();
    }
    EXPECT_EQ(bytes.size(), written);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()).find("%%EOF"), std::string::npos);
}

// Calls out of order or with bad arguments are refused with a reason and
// leave the document as it was: it still ends with its one good page.
TEST(PdfDocumentWriteTest, BadCallsAreRefusedAndChangeNothing)
{
    const Picture dot = Dot();
    const uint32_t* pixels = dot.pixels.data();
    const std::vector<uint32_t> wide(40000, Bgrx(0, 0, 255));
    struct Case {
        const char* name;
        bool pageOpen;
        std::function<bool(platform::PdfDocument&)> call;
    };
    const Case cases[] = {
        {"zero width", true, [&](auto& d) { return d.DrawImage(0, 0, 0, 10, pixels, 1, 1, 1); }},
        {"zero height", true, [&](auto& d) { return d.DrawImage(0, 0, 10, 0, pixels, 1, 1, 1); }},
        {"negative width", true, [&](auto& d) { return d.DrawImage(0, 0, -10, 10, pixels, 1, 1, 1); }},
        {"empty picture", true, [&](auto& d) { return d.DrawImage(0, 0, 10, 10, pixels, 0, 1, 1); }},
        {"no pixels", true, [&](auto& d) { return d.DrawImage(0, 0, 10, 10, nullptr, 1, 1, 1); }},
        {"short pitch", true, [&](auto& d) { return d.DrawImage(0, 0, 10, 10, pixels, 2, 1, 1); }},
        {"picture too large", true, [&](auto& d) { return d.DrawImage(0, 0, 10, 10, wide.data(), 40000, 1, 40000); }},
        {"draw outside a page", false, [&](auto& d) { return d.DrawImage(0, 0, 10, 10, pixels, 1, 1, 1); }},
        {"end without a page", false, [](auto& d) { return d.EndPage(); }},
        {"start twice", true, [](auto& d) { return d.StartPage(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> bytes;
        auto document = MemoryDocument(bytes);
        ASSERT_TRUE(document->StartPage());
        ASSERT_TRUE(Draw(*document, 75, 75, 600, 600, dot));
        if (!c.pageOpen) {
            ASSERT_TRUE(document->EndPage());
        }
        EXPECT_FALSE(c.call(*document));
        EXPECT_FALSE(document->Error().empty());
        EXPECT_EQ(document->PageOpen(), c.pageOpen);
        EXPECT_TRUE(document->Finish());
        EXPECT_EQ(document->PageCount(), 1);
        EXPECT_FALSE(document->StartPage());  // nothing after the end
    }
}

}  // namespace
