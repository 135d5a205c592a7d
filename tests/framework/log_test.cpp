#include "framework/log.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

constexpr size_t kWrapLimit = 102400;
constexpr size_t kWrapPosition = 51200;
const std::string kBanner = "\n\n\n\n ****************** LOG WRAP AROUND ******************\n\n\n\n";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "the last line has no line feed";
    return lines;
}

// Checks that a line starts with a date in the C library's ctime form
// ("Thu Dec 10 04:59:23 2026", "Thu Dec  3 ...") and ": ", and gives the text after it.
bool ParseLine(const std::string& line, std::string* text)
{
    static const std::string kDays = "Sun Mon Tue Wed Thu Fri Sat ";
    static const std::string kMonths = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec ";
    // What follows the day and month names: 'D' is any digit, '-' a blank or
    // a digit, anything else stands for itself.
    static const std::string kPattern = "-D DD:DD:DD DDDD: ";
    if (line.size() < 8 + kPattern.size())
        return false;
    auto known = [](const std::string& names, const std::string& word) {
        const size_t at = names.find(word);
        return at != std::string::npos && at % 4 == 0;
    };
    if (!known(kDays, line.substr(0, 4)) || !known(kMonths, line.substr(4, 4)))
        return false;
    for (size_t i = 0; i < kPattern.size(); ++i) {
        const char c = line[8 + i];
        const bool digit = c >= '0' && c <= '9';
        const char p = kPattern[i];
        if (p == 'D' ? !digit : p == '-' ? !(digit || c == ' ') : c != p)
            return false;
    }
    *text = line.substr(8 + kPattern.size());
    return true;
}

bool HasDateForm(const std::string& line)
{
    std::string ignored;
    return ParseLine(line, &ignored);
}

class LogTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tolva-log-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_file = m_dir / "logfile.txt";
    }

    void TearDown() override
    {
        OpenLogFile(nullptr);
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    fs::path m_dir;
    fs::path m_file;
};

TEST_F(LogTest, LineCarriesTheLocalDateInCtimeForm)
{
    OpenLogFile(m_dir.c_str());
    EXPECT_STREQ(GetLogFilePath().CStr(), m_file.c_str());

    const time_t before = time(nullptr);
    LogPrintf("TAssetMap::AddAsset: Error loading %s (%d)", "images/x.png", 42);
    const time_t after = time(nullptr);

    const std::string text = ReadFile(m_file);
    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), 1u) << text;
    std::string message;
    ASSERT_TRUE(ParseLine(lines[0], &message)) << lines[0];
    EXPECT_EQ(message, "TAssetMap::AddAsset: Error loading images/x.png (42)");

    // The date is exactly what ctime gives for a second of the call, without its line feed.
    bool found = false;
    for (time_t t = before; t <= after && !found; ++t) {
        char buffer[64];
        std::string expected = ctime_r(&t, buffer);
        expected.pop_back();
        found = lines[0].compare(0, expected.size() + 2, expected + ": ") == 0;
    }
    EXPECT_TRUE(found) << lines[0];
}

TEST_F(LogTest, OpeningDeletesThePreviousRunsFile)
{
    std::ofstream(m_file) << std::string(3000, 'o') << "\nold run\n";
    OpenLogFile(m_dir.c_str());
    EXPECT_FALSE(fs::exists(m_file));

    LogPrintf("first");
    LogPrintf("second");
    const std::vector<std::string> lines = SplitLines(ReadFile(m_file));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with(": first"));
    EXPECT_TRUE(lines[1].ends_with(": second"));

    // Opening again (a new run) starts from an empty file at position 0.
    OpenLogFile(m_dir.c_str());
    LogPrintf("third");
    const std::vector<std::string> again = SplitLines(ReadFile(m_file));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_TRUE(again[0].ends_with(": third"));
}

TEST_F(LogTest, CreatesAMissingFolderOneLevelDeep)
{
    const fs::path logs = m_dir / "logs";
    OpenLogFile(logs.c_str());
    EXPECT_TRUE(fs::is_directory(logs));
    LogPrintf("in logs");
    EXPECT_TRUE(ReadFile(logs / "logfile.txt").ends_with(": in logs\n"));

    // Two missing levels: nothing is created, and the line goes to standard
    // error.
    const fs::path deep = m_dir / "a" / "b";
    OpenLogFile(deep.c_str());
    testing::internal::CaptureStderr();
    LogPrintf("not in a file");
    EXPECT_TRUE(testing::internal::GetCapturedStderr().ends_with(": not in a file\n"));
    EXPECT_FALSE(fs::exists(m_dir / "a"));
}

// A log that cannot be written is not lost: each line it cannot take goes to
// standard error, and only those.
TEST_F(LogTest, ALineTheFileCannotTakeGoesToStandardError)
{
    const struct {
        const char* what;
        void (*block)(const fs::path& file);
    } cases[] = {
        // Stands for a folder the program may not write in (the tests run as
        // root, whom permissions do not stop).
        {"the file cannot be opened", [](const fs::path& file) { fs::create_directory(file); }},
        {"the disk is full", [](const fs::path& file) { fs::create_symlink("/dev/full", file); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLogFile(m_dir.c_str());
        LogPrintf("written");
        fs::remove(m_file);
        c.block(m_file);
        testing::internal::CaptureStderr();
        LogPrintf("first %d", 1);
        LogPrintf("second");
        const std::vector<std::string> lines = SplitLines(testing::internal::GetCapturedStderr());
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(HasDateForm(lines[0])) << lines[0];
        EXPECT_TRUE(lines[0].ends_with(": first 1"));
        EXPECT_TRUE(lines[1].ends_with(": second"));

        // Once the file can be written again, the lines go there.
        fs::remove(m_file);
        testing::internal::CaptureStderr();
        LogPrintf("third");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(ReadFile(m_file).ends_with(": third\n"));
        fs::remove(m_file);
    }
}

TEST_F(LogTest, LongLineIsWrittenWhole)
{
    OpenLogFile(m_dir.c_str());
    const std::string big(5000, 'x');
    LogPrintf("<%s>", big.c_str());
    const std::vector<std::string> lines = SplitLines(ReadFile(m_file));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with(": <" + big + ">"));
}

TEST_F(LogTest, WrapsToTheMiddleAfterTheCap)
{
    OpenLogFile(m_dir.c_str());
    LogPrintf("start-up");
    const size_t dateLength = ReadFile(m_file).find(": ");
    ASSERT_NE(dateLength, std::string::npos);
    const size_t overhead = dateLength + 3;  // ": " and the line feed

    // Fill with lines until the next one of 1000 bytes would pass the cap,
    // then one line that ends exactly at the cap.
    int n = 0;
    while (fs::file_size(m_file) + 1000 <= kWrapLimit - 200)
        LogPrintf("filler %04d %s", n++, std::string(1000 - overhead - 12, '.').c_str());
    const size_t missing = kWrapLimit - fs::file_size(m_file);
    LogPrintf("%s", std::string(missing - overhead, '=').c_str());
    ASSERT_EQ(fs::file_size(m_file), kWrapLimit);

    // A position of exactly 102400 is not past the cap: the line is appended.
    LogPrintf("at the cap");
    std::string text = ReadFile(m_file);
    EXPECT_EQ(text.find(": at the cap\n"), kWrapLimit + dateLength);
    const size_t fullSize = text.size();
    ASSERT_GT(fullSize, kWrapLimit);

    // Now past the cap: banner at 51200, the line right after it.
    LogPrintf("wrapped");
    text = ReadFile(m_file);
    EXPECT_EQ(text.size(), fullSize) << "the file is overwritten in place, not truncated";
    EXPECT_EQ(text.substr(0, dateLength + 11), text.substr(0, dateLength) + ": start-up\n");
    EXPECT_EQ(text.substr(kWrapPosition, kBanner.size()), kBanner);
    const size_t wrappedLine = kWrapPosition + kBanner.size();
    const size_t wrappedEnd = text.find('\n', wrappedLine) + 1;
    EXPECT_TRUE(HasDateForm(text.substr(wrappedLine, wrappedEnd - wrappedLine - 1)));
    EXPECT_EQ(text.substr(wrappedEnd - 10, 10), ": wrapped\n");
    // Older lines behind it stay until they are overwritten.
    EXPECT_NE(text.find(": at the cap\n"), std::string::npos);

    // The write position is now the end of the wrapped line.
    LogPrintf("next");
    text = ReadFile(m_file);
    EXPECT_EQ(text.substr(kWrapPosition, kBanner.size()), kBanner);
    EXPECT_EQ(text.substr(wrappedEnd + dateLength, 7), ": next\n");
    EXPECT_EQ(text.size(), fullSize);
}

TEST_F(LogTest, NothingIsWrittenWhileLoggingIsOff)
{
    LogPrintf("before any open");
    EXPECT_TRUE(GetLogFilePath().IsEmpty());

    for (const char* folder : {static_cast<const char*>(nullptr), ""}) {
        OpenLogFile(m_dir.c_str());
        OpenLogFile(folder);
        EXPECT_TRUE(GetLogFilePath().IsEmpty());
        LogPrintf("dropped");
        EXPECT_TRUE(fs::is_empty(m_dir));
    }
}

TEST_F(LogTest, LinesFromSeveralThreadsStayWhole)
{
    OpenLogFile(m_dir.c_str());
    constexpr int kThreads = 4;
    constexpr int kLines = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                LogPrintf("thread %d line %03d", t, i);
        });
    for (std::thread& thread : threads)
        thread.join();

    const std::vector<std::string> lines = SplitLines(ReadFile(m_file));
    ASSERT_EQ(lines.size(), size_t(kThreads * kLines));
    int next[kThreads] = {};
    for (const std::string& line : lines) {
        std::string message;
        ASSERT_TRUE(ParseLine(line, &message)) << line;
        int t = -1;
        int i = -1;
        ASSERT_EQ(std::sscanf(message.c_str(), "thread %d line %d", &t, &i), 2) << line;
        ASSERT_TRUE(t >= 0 && t < kThreads);
        EXPECT_EQ(i, next[t]++) << "lines of one thread keep their order";
    }
}

}  // namespace
