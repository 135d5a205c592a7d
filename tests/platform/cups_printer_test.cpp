// The CUPS printer against real schedulers, which the CTest fixture starts
// (tests/platform/cups_test_server.sh) and names in TOLVA_CUPS_TEST_DIR: one
// with the queues "good" (the default; it writes what it is sent to
// out/good.pdf), "broken" (its filter fails) and "closed" (it refuses jobs),
// and one without queues in empty/. Where no scheduler can run, the cases
// skip with the fixture's reason.
#include "platform/cups_printer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/folder_printer.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/print_test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

// Each test runs against the scheduler named by TOLVA_CUPS_TEST_DIR and skips when there is none;
// HOME is swapped once per suite, while PRINTER and the server are set per test.
class CupsServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The user's own default printer (~/.cups/lpoptions) must not count.
        const char* saved = std::getenv("HOME");
        // Keeping a copy separates a HOME that was unset, which TearDownTestSuite unsets again,
        // from one that was set.
        savedHome = saved ? std::make_unique<std::string>(saved) : nullptr;
        home = std::make_unique<file_test::TempFolder>();
        setenv("HOME", home->Path().c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        if (savedHome)
            setenv("HOME", savedHome->c_str(), 1);
        else
            unsetenv("HOME");
        // The temporary home is removed only after HOME no longer names it.
        home.reset();
    }

    void SetUp() override
    {
        const char* dir = std::getenv("TOLVA_CUPS_TEST_DIR");
        // The skips come in order: no directory named, a reason written into unavailable, or no
        // ready file yet from the scheduler.
        if (!dir || !*dir)
            GTEST_SKIP() << "TOLVA_CUPS_TEST_DIR is not set: run through ctest, whose fixture starts the CUPS test "
                            "server (tests/platform/cups_test_server.sh)";
        server = dir;
        const std::string reason = print_test::ReadFile(server + "/unavailable");
        if (!reason.empty())
            GTEST_SKIP() << "no CUPS test server: " << reason;
        if (!std::filesystem::exists(server + "/ready"))
            GTEST_SKIP() << "the CUPS test server is not running in " << dir;
        // Without LPDEST or PRINTER the default printer is the server's own, "good".
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        // cupsSetServer accepts a domain-socket path as the server, so libcups talks to the test
        // scheduler instead of the system one.
        UseServer(server + "/cups.sock");
    }

    void TearDown() override
    {
        unsetenv("PRINTER");
        // cupsSetServer(nullptr) returns libcups to its default server, so a socket chosen in one
        // case does not carry over to the next test.
        cupsSetServer(nullptr);
    }

    static void UseServer(const std::string& socket) { cupsSetServer(socket.c_str()); }
    // The default printer, as a user's PRINTER names it.
    static void UsePrinter(const char* name) { setenv("PRINTER", name, 1); }

    std::unique_ptr<platform::CupsPrinter> MakePrinter()
    {
        // Every line the printer logs is kept in log for the checks; the byte comparison below
        // gives FixedDate to both printers.
        return std::make_unique<platform::CupsPrinter>([this](const std::string& line) { log.push_back(line); },
                                                       print_test::FixedDate);
    }

    // Two pages: the blocks, fitted to the printable width, and the blocks
    // again, smaller.
    static void PrintTwoPages(platform::PrintBackend& printer)
    {
        const print_test::Picture blocks = print_test::Blocks();
        for (int width : {2400, 1200}) {
            ASSERT_TRUE(printer.StartPage());
            // The height is three quarters of the width, keeping the 1024 × 768 picture's shape.
            ASSERT_TRUE(printer.DrawImage(75, 75, width, width * 3 / 4, blocks.pixels.data(), 1024, 768, 1024));
            ASSERT_TRUE(printer.EndPage());
        }
    }

    // The state the job settles in (within 10 s), or the last state seen.
    static int SettledState(const platform::CupsPrinter& printer, int jobId)
    {
        // Polls every 50 ms for at most 10 s; the IPP job states from stopped upward (stopped,
        // canceled, aborted, completed) count as settled.
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        int state = 0;
        while (Clock::now() < deadline) {
            state = printer.JobState(jobId);
            if (state >= IPP_JSTATE_STOPPED)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return state;
    }

    static inline std::unique_ptr<file_test::TempFolder> home;
    static inline std::unique_ptr<std::string> savedHome;
    std::string server;
    std::vector<std::string> log;
};

TEST_F(CupsServerTest, TheDefaultPrintersMediaGiveTheMetrics)
{
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->BeginDoc("metrics", false)) << testing::PrintToString(log);
    EXPECT_EQ(printer->PrinterName(), "good");
    const platform::PageMetrics metrics = printer->Metrics();
    // 2550 × 3300 dots at 300 dpi is an 8.5 × 11 inch page, and the 75-dot offsets are
    // quarter-inch margins.
    EXPECT_EQ(metrics.horzRes, 2550);
    EXPECT_EQ(metrics.vertRes, 3300);
    EXPECT_EQ(metrics.physOffsetX, 75);
    EXPECT_EQ(metrics.physOffsetY, 75);
    EXPECT_EQ(metrics.dpi, 300);

    // An aborted document never becomes a job.
    cups_job_t* jobs = nullptr;
    // cupsGetJobs2 returns the number of jobs and allocates their list, which is freed at once;
    // only the counts are compared.
    const int before = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "good", 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(before, jobs);
    ASSERT_TRUE(printer->StartPage());
    printer->AbortDoc();
    const int after = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, "good", 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(after, jobs);
    EXPECT_EQ(after, before);
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
}

TEST_F(CupsServerTest, TwoPagesCompleteAndThePrinterGetsTheFolderPrintersBytes)
{
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->BeginDoc("Informe \xE8", false)) << testing::PrintToString(log);
    PrintTwoPages(*printer);
    const platform::PrintOutcome outcome = printer->EndDoc();
    ASSERT_TRUE(outcome.accepted) << outcome.message;
    EXPECT_GT(outcome.jobId, 0);
    // Waiting for completion means the queue's filter has finished writing out/good.pdf before it
    // is read.
    EXPECT_EQ(SettledState(*printer, outcome.jobId), IPP_JSTATE_COMPLETED);

    file_test::TempFolder folder;
    // A FolderPrinter given the same title, pages and FixedDate writes the PDF that the CUPS
    // printer is expected to have sent.
    platform::FolderPrinter folderPrinter(folder.Path(), platform::LetterPaper(), {}, print_test::FixedDate);
    ASSERT_TRUE(folderPrinter.BeginDoc("Informe \xE8", false));
    PrintTwoPages(folderPrinter);
    ASSERT_TRUE(folderPrinter.EndDoc().accepted);
    const std::string sent = print_test::ReadFile(server + "/out/good.pdf");
    EXPECT_FALSE(sent.empty());
    EXPECT_TRUE(sent == print_test::ReadFile(folderPrinter.FilePath(1, ".pdf")));
}

TEST_F(CupsServerTest, AJobWhoseFilterFailsEndsStopped)
{
    UsePrinter("broken");
    auto printer = MakePrinter();
    ASSERT_TRUE(printer->BeginDoc("broken", false)) << testing::PrintToString(log);
    PrintTwoPages(*printer);
    const auto start = Clock::now();
    const platform::PrintOutcome outcome = printer->EndDoc();
    // EndDoc must return within 2 s, so it does not wait for the failing filter; the job is still
    // accepted and only later settles stopped.
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    ASSERT_TRUE(outcome.accepted) << outcome.message;
    EXPECT_EQ(SettledState(*printer, outcome.jobId), IPP_JSTATE_STOPPED);
}

// No printer that takes jobs: BeginDoc fails at once, with one log line.
TEST_F(CupsServerTest, WithoutAPrinterThatTakesJobsBeginDocFailsAtOnce)
{
    struct Case {
        const char* name;
        std::string socket;
        const char* printer;  // null: the server's default
        const char* reason;   // in the log line
    };
    // The sockets name the scheduler with queues, the one without queues in empty/, and a path
    // where no scheduler listens.
    const Case cases[] = {
        {"a printer that refuses jobs", server + "/cups.sock", "closed", "does not accept jobs"},
        {"a server without printers", server + "/empty/cups.sock", nullptr, "no default printer"},
        {"no server", server + "/missing.sock", nullptr, "no CUPS server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseServer(c.socket);
        if (c.printer)
            UsePrinter(c.printer);
        else
            unsetenv("PRINTER");
        // The log is cleared for each case, so only the line from this BeginDoc is counted.
        log.clear();
        auto printer = MakePrinter();
        const auto start = Clock::now();
        EXPECT_FALSE(printer->BeginDoc("refused", false));
        // Each failure, including an absent socket, must come within a second rather than after a
        // timeout.
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
        ASSERT_EQ(log.size(), 1u) << testing::PrintToString(log);
        EXPECT_NE(log[0].find(c.reason), std::string::npos) << log[0];
        // After a failed BeginDoc the metrics stay zero and EndDoc accepts nothing.
        EXPECT_EQ(printer->Metrics().horzRes, 0);
        EXPECT_FALSE(printer->EndDoc().accepted);
    }
}

}  // namespace
