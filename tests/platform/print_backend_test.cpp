// The printed sheet in device pixels, and the folder printer: the backend the
// tests print to, which shows what any backend does with the calls.
#include "platform/print_backend.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/cups_printer.h"
#include "platform/folder_printer.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/print_test_support.h"

namespace platform {

// Google Test finds this PrintTo in the namespace of PageMetrics and uses it to print the metrics
// in a failed EXPECT_EQ: width x height, then the two offsets, then the dots per inch.
void PrintTo(const PageMetrics& m, std::ostream* out)
{
    *out << m.horzRes << "x" << m.vertRes << " offsets " << m.physOffsetX << "," << m.physOffsetY << " at " << m.dpi;
}

}  // namespace platform

namespace {

using platform::PageMetrics;
using platform::PaperSize;

TEST(PageMetricsTest, TheWholeSheetAt300DotsWithTheMarginsAsOffsets)
{
    // A cups_size_t holds the media name, then the width and length, then the bottom, left, right
    // and top margins, all in hundredths of a millimetre. So 21590 is 8.5 inches, and 635 is a
    // quarter inch, which at 300 dots is the 75 in the expected offsets.
    cups_size_t letterMedia{"na_letter_8.5x11in", 21590, 27940, 635, 635, 635, 635};
    // Margins of 1/10 inch on the left and 1/6 inch at the top.
    cups_size_t unevenMedia{"na_letter_8.5x11in", 21590, 27940, 254, 254, 635, 423};
    // Each case pairs a paper and an orientation with the exact metrics MetricsFor must give; the
    // name is printed with a failure.
    struct Case {
        const char* name;
        PaperSize paper;
        bool landscape;
        PageMetrics expected;
    };
    // Worked numbers: A4 at 300 dots is 210 / 25.4 x 300 = 2480.3 and 297 / 25.4 x 300 = 3507.9,
    // which round to 2480 x 3508. For the uneven media, 254 is 2.54 mm (30 dots) and 423 is 4.23
    // mm (about 50 dots). Landscape swaps both the sizes and the offsets. Plain conversion of 216
    // x 279 mm would give 2551 x 3295, yet Letter's exact metrics are expected. The C locale and
    // the unknown locale both give A4.
    const Case cases[] = {
        {"Letter", platform::LetterPaper(), false, {2550, 3300, 75, 75, 300}},
        {"Letter landscape", platform::LetterPaper(), true, {3300, 2550, 75, 75, 300}},
        {"A4", platform::A4Paper(), false, {2480, 3508, 75, 75, 300}},
        {"A4 landscape", platform::A4Paper(), true, {3508, 2480, 75, 75, 300}},
        {"CUPS Letter", platform::PaperFromMedia(letterMedia), false, {2550, 3300, 75, 75, 300}},
        {"CUPS uneven margins", platform::PaperFromMedia(unevenMedia), false, {2550, 3300, 30, 50, 300}},
        {"CUPS uneven margins landscape", platform::PaperFromMedia(unevenMedia), true, {3300, 2550, 50, 30, 300}},
        {"Letter in millimetres", platform::PaperFromMillimetres(216, 279), false, {2550, 3300, 75, 75, 300}},
        {"A4 in millimetres", platform::PaperFromMillimetres(210, 297), false, {2480, 3508, 75, 75, 300}},
        {"the C locale's paper", platform::LocalePaper("C"), false, {2480, 3508, 75, 75, 300}},
        {"a locale that is not there", platform::LocalePaper("xx_NOWHERE.UTF-8"), false, {2480, 3508, 75, 75, 300}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::MetricsFor(c.paper, c.landscape), c.expected) << c.name;
    }
    // The printable width of Letter, centred: 2550 - 2 x 75.
    const PageMetrics letter = platform::MetricsFor(platform::LetterPaper(), false);
    // 2400 is also the width PrintOnePage draws its picture at, starting at this offset of 75.
    EXPECT_EQ(letter.horzRes - 2 * letter.physOffsetX, 2400);
}

TEST(PrintBackendTest, TheFolderOfTheEnvironmentElseCups)
{
    file_test::TempFolder folder;
    // The pointer from getenv may not survive the setenv below, so the old value is copied into a
    // string first; saved then records only whether the variable was set.
    const char* saved = std::getenv("TOLVA_PRINT_DIR");
    const std::string previous = saved ? saved : "";

    setenv("TOLVA_PRINT_DIR", folder.Path().c_str(), 1);
    // With the variable set, the backend is a folder printer writing into that folder.
    auto backend = platform::CreatePrintBackend({});
    EXPECT_NE(dynamic_cast<platform::FolderPrinter*>(backend.get()), nullptr);
    ASSERT_TRUE(backend->BeginDoc("page", false));
    backend->AbortDoc();
    // The first document in an empty folder is number 1, written as 0001. Its log file exists even
    // though the document was aborted.
    EXPECT_TRUE(std::filesystem::exists(folder / "0001.log"));

    unsetenv("TOLVA_PRINT_DIR");
    // Without the variable a CUPS backend is made; nothing is printed through it.
    EXPECT_NE(dynamic_cast<platform::CupsPrinter*>(platform::CreatePrintBackend({}).get()), nullptr);
    // The variable is put back only if it was set before, so a run that started without it ends
    // without it.
    if (saved)
        setenv("TOLVA_PRINT_DIR", previous.c_str(), 1);
}

class FolderPrinterTest : public ::testing::Test {
protected:
    // Every printer made here prints on Letter paper, sends its program log lines into log, and
    // takes its creation date from FixedDate.
    std::unique_ptr<platform::FolderPrinter> MakePrinter(const std::string& path)
    {
        return std::make_unique<platform::FolderPrinter>(
            path, platform::LetterPaper(), [this](const std::string& line) { log.push_back(line); },
            print_test::FixedDate);
    }

    // Splits a written file at its newlines, dropping them, so a .log can be compared line by
    // line.
    std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::istringstream text(print_test::ReadFile(path));
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }

    // An ASSERT in this helper ends only the helper, not the test that called it. The 1024 x 768
    // picture is drawn at 2400 x 1800, a scale of 2.34375 on both axes, so its shape is kept; 75
    // is Letter's offset.
    void PrintOnePage(platform::PrintBackend& printer, const std::string& title)
    {
        ASSERT_TRUE(printer.BeginDoc(title, false));
        ASSERT_TRUE(printer.StartPage());
        ASSERT_TRUE(printer.DrawImage(75, 75, 2400, 1800, blocks.pixels.data(), 1024, 768, 1024));
        ASSERT_TRUE(printer.EndPage());
    }

    // Each test gets its own temporary folder.
    file_test::TempFolder folder;
    // Lines the printer sends to the program's log, one for each refused call or failure.
    std::vector<std::string> log;
    print_test::Picture blocks = print_test::Blocks();
};

// Numbers continue from the highest existing document, and each finished document takes the next.
TEST_F(FolderPrinterTest, EachDocumentTakesTheNumberAfterTheHighest)
{
    // The first document is 8: neither 12.pdf, which would give 13, nor abcd.log raises the number
    // past the 7 of 0007.pdf.
    for (const char* name : {"0007.pdf", "12.pdf", "abcd.log", "0003.log"})
        print_test::WriteFile(folder / name, {});
    auto printer = MakePrinter(folder.Path());
    // LastNumber and the job id of each finished document agree, and both files carry that number.
    for (int expected : {8, 9}) {
        PrintOnePage(*printer, "page");
        const platform::PrintOutcome outcome = printer->EndDoc();
        EXPECT_TRUE(outcome.accepted);
        EXPECT_EQ(outcome.jobId, expected);
        EXPECT_EQ(printer->LastNumber(), expected);
        EXPECT_TRUE(std::filesystem::exists(printer->FilePath(expected, ".pdf")));
        EXPECT_TRUE(std::filesystem::exists(printer->FilePath(expected, ".log")));
    }
    // Successful prints send nothing to the program's log.
    EXPECT_TRUE(log.empty());
}

TEST_F(FolderPrinterTest, TheLogHasALineForEachCallAndBadCallsAreIgnored)
{
    auto printer = MakePrinter(folder.Path());
    // The byte E9 in this title is written to the .log as the two UTF-8 bytes C3 A9, as the
    // expected first line shows.
    PrintOnePage(*printer, "Caf\xE9");  // program text
    ASSERT_TRUE(printer->StartPage());
    // A null pixel pointer with a nonzero size is refused.
    EXPECT_FALSE(printer->DrawImage(0, 0, 10, 10, nullptr, 1, 1, 1));
    // A pitch of 1000 is less than the width of 1024, so the rows would overlap; the call is
    // refused.
    EXPECT_FALSE(printer->DrawImage(0, 0, 10, 10, blocks.pixels.data(), 1024, 768, 1000));
    // A second BeginDoc while a document is open is refused, and the open document goes on.
    EXPECT_FALSE(printer->BeginDoc("again", true));
    EXPECT_TRUE(printer->EndDoc().accepted);  // ends the second page

    // Every call, refused or not, has its line in the document's .log, with "ignored" on the
    // refused ones.
    EXPECT_EQ(Lines(printer->FilePath(1, ".log")), (std::vector<std::string>{
                                                       "BeginDoc \"Caf\xC3\xA9\" portrait",
                                                       "StartPage",
                                                       "DrawImage 75 75 2400 1800 from 1024x768 pitch 1024",
                                                       "EndPage",
                                                       "StartPage",
                                                       "DrawImage 0 0 10 10 from 1x1 pitch 1 without pixels ignored",
                                                       "DrawImage 0 0 10 10 from 1024x768 pitch 1000 ignored",
                                                       "BeginDoc \"again\" landscape ignored",
                                                       "EndDoc 2 pages, job 1",
                                                   }));
    // The program's log: one line for each refused call, and the page the
    // document ended with still open.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_NE(log[0].find("no pixels"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("pitch"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("a document is open"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("open page"), std::string::npos) << log[3];
    // The second page had no image drawn, yet pdfinfo still counts it.
    EXPECT_EQ(
        print_test::InfoField(print_test::RunCommand("pdfinfo '" + printer->FilePath(1, ".pdf") + "'").output, "Pages"),
        "2");
}

TEST_F(FolderPrinterTest, AnAbortedOrEmptyDocumentIsNeverWritten)
{
    auto printer = MakePrinter(folder.Path());
    PrintOnePage(*printer, "aborted");
    // AbortDoc after a whole page still writes no PDF.
    printer->AbortDoc();
    EXPECT_FALSE(std::filesystem::exists(printer->FilePath(1, ".pdf")));
    EXPECT_EQ(Lines(printer->FilePath(1, ".log")).back(), "AbortDoc");
    // After AbortDoc, Metrics is all zeros, as when no document is open.
    EXPECT_EQ(printer->Metrics(), PageMetrics{});

    ASSERT_TRUE(printer->BeginDoc("empty", false));
    // The number is taken at BeginDoc: the aborted document used 1, so this one is already 2
    // before it ends.
    EXPECT_EQ(printer->LastNumber(), 2);
    const platform::PrintOutcome outcome = printer->EndDoc();
    // A document with no pages is refused with a message, and no PDF is written for it.
    EXPECT_FALSE(outcome.accepted);
    EXPECT_FALSE(outcome.message.empty());
    EXPECT_FALSE(std::filesystem::exists(printer->FilePath(2, ".pdf")));
}

TEST_F(FolderPrinterTest, CallsWithoutADocumentAreLoggedAndIgnored)
{
    auto printer = MakePrinter(folder.Path());
    EXPECT_FALSE(printer->StartPage());
    EXPECT_FALSE(printer->DrawImage(0, 0, 10, 10, blocks.pixels.data(), 1, 1, 1));
    EXPECT_FALSE(printer->EndPage());
    EXPECT_FALSE(printer->EndDoc().accepted);
    printer->AbortDoc();
    // One program log line for each of the five calls.
    EXPECT_EQ(log.size(), 5u);
    // Without a document no file is made, not even a .log.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}

TEST_F(FolderPrinterTest, AFolderThatCannotBeWrittenFailsBeginDoc)
{
    // Below a file: no folder can be made there, not even by root.
    print_test::WriteFile(folder / "file", {});
    // This path lies below a file, so the printer's folder can never be made.
    auto printer = MakePrinter(folder / "file/prints");
    EXPECT_FALSE(printer->BeginDoc("page", false));
    // The failure is logged once.
    EXPECT_EQ(log.size(), 1u);
    EXPECT_EQ(printer->Metrics(), PageMetrics{});
    // BeginDoc failed, so no document is open and StartPage is refused too.
    EXPECT_FALSE(printer->StartPage());
}

TEST_F(FolderPrinterTest, AMissingFolderIsMade)
{
    auto printer = MakePrinter(folder / "prints");
    PrintOnePage(*printer, "page");
    EXPECT_TRUE(printer->EndDoc().accepted);
    // The missing folder is made and holds the first document, 0001.pdf.
    EXPECT_TRUE(std::filesystem::exists(folder / "prints/0001.pdf"));
}

TEST_F(FolderPrinterTest, LandscapeDocumentsHaveLandscapePages)
{
    ASSERT_TRUE(print_test::HasTool("pdfinfo"));
    auto printer = MakePrinter(folder.Path());
    ASSERT_TRUE(printer->BeginDoc("certificate", true));
    // Landscape swaps Letter's width and height; the offsets stay at 75.
    EXPECT_EQ(printer->Metrics(), (PageMetrics{3300, 2550, 75, 75, 300}));
    ASSERT_TRUE(printer->StartPage());
    // 3150 is 3300 less two offsets of 75; 2362 keeps the picture's 4:3 shape (3150 x 3 / 4 =
    // 2362.5).
    ASSERT_TRUE(printer->DrawImage(75, 75, 3150, 2362, blocks.pixels.data(), 1024, 768, 1024));
    ASSERT_TRUE(printer->EndPage());
    ASSERT_TRUE(printer->EndDoc().accepted);
    const std::string info = print_test::RunCommand("pdfinfo '" + printer->FilePath(1, ".pdf") + "'").output;
    // 792 x 612 points is 11 x 8.5 inches at 72 points an inch, so the page is wider than it is
    // tall.
    EXPECT_EQ(print_test::InfoField(info, "Page size").substr(0, 14), "792 x 612 pts ");
    // Rotation 0: the page itself is landscape, not a portrait page turned by a rotation entry.
    EXPECT_EQ(print_test::InfoField(info, "Page rot"), "0");
}

}  // namespace
