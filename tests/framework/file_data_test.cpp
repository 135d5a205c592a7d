// The read primitives behave alike on the three kinds of file data: a file on
// disk, an entry of a flat-file archive and a registered memory block. Where
// the kinds differ on purpose (when the end is reported, how often Unget steps
// back) the difference is part of the case.
#include "framework/file_data.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <deque>
#include <string>

#include "framework/archive_writer.h"
#include "framework/file_system.h"
#include "tests/framework/file_test_support.h"

using file_test::TempFolder;
using file_test::WriteBytes;

namespace {

// Each kind chooses, in Open, where the test bytes are placed before FileOpen reads them.
enum class Kind { Disk, Archive, Memory };

// One case per kind, passed as the suite's parameter; the two flags hold the behaviours that
// differ between kinds, and tests branch on them through GetParam.
struct KindCase {
    Kind kind;
    const char* name;
    bool endAtLastByte;  // AtEnd as soon as the position reaches the size
    bool ungetRepeats;   // each Unget steps back one more byte
};

// Each test runs once per kind, so the same assertions check disk, archive and memory data.
class FileDataTest : public ::testing::TestWithParam<KindCase> {
protected:
    // Each test starts from a reset file system rooted in a fresh temporary folder, so no file or
    // index entry from an earlier test can be found.
    void SetUp() override
    {
        ResetFileSystem();
        // Cleared so the caller's environment cannot change where files are looked up.
        unsetenv("TOLVA_ASSET_DIR");
        SetWorkingDirectory(m_temp.Path());
        std::string user = m_temp / "user";
        std::filesystem::create_directories(user);
        std::filesystem::create_directories(m_temp / "assets");
        // All three roots point at the user folder, which is where Open puts disk files for the
        // "user:" prefix.
        SetRootDirectories(user, user, user);
        // The index is built after the folders exist, so lookups see them.
        BuildPathIndex();
    }
    void TearDown() override
    {
        // Every handle Open recorded is closed before the reset, so none outlives the file system
        // state it was opened against.
        for (TFileHandle* file : m_open)
            FileClose(file);
        ResetFileSystem();
    }

    // Puts the bytes where this case's kind of data lives and opens them.
    TFileHandle* Open(const std::string& bytes, int mode = kFileReadBinary)
    {
        // The counter gives each call its own name, such as file0.txt and then file1.txt, so data
        // from an earlier Open in the same test is never found instead.
        std::string name = "file" + std::to_string(m_count++) + ".txt";
        switch (GetParam().kind) {
        case Kind::Disk:
            WriteBytes(m_temp / ("user/" + name), bytes);
            name = "user:" + name;
            break;
        // Each call writes its own one-entry archive into the assets folder, then rebuilds the
        // index so the new archive becomes visible.
        case Kind::Archive: {
            TArchiveWriter writer;
            writer.AddEntry(name, bytes);
            EXPECT_TRUE(writer.Write(m_temp / ("assets/" + name + ".bkp")));
            BuildPathIndex();
            // Confirms the name resolves into the archive and not to a disk file, so the case
            // really tests archive data.
            EXPECT_TRUE(ResolveLocation(name.c_str(), true).IsArchive());
            break;
        }
        case Kind::Memory:
            // A deque keeps earlier strings in place on push_back, so the data pointers of blocks
            // already registered stay valid.
            m_blocks.push_back(bytes);
            RegisterMemoryFile(name.c_str(), m_blocks.back().data(), static_cast<int>(bytes.size()));
            break;
        }
        TFileHandle* file = FileOpen(name.c_str(), mode);
        EXPECT_NE(file, nullptr) << name;
        // Only handles that opened are recorded, since TearDown closes each entry.
        if (file)
            m_open.push_back(file);
        return file;
    }

    // The seven-byte buffer makes longer data span several calls, the last of them partly filled;
    // the loop stops when FileRead returns zero or less.
    static std::string ReadAll(TFileHandle* file)
    {
        std::string text;
        char buffer[7];
        int got;
        while ((got = FileRead(file, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<size_t>(got));
        return text;
    }

    TempFolder m_temp;
    std::deque<std::string> m_blocks;
    std::vector<TFileHandle*> m_open;
    int m_count = 0;
};

TEST_P(FileDataTest, ReadsEveryByteAndKnowsSizeAndPosition)
{
    // Six bytes, including a zero and two bytes above 0x7f, so neither a zero byte nor a high byte
    // can end or change the read.
    std::string bytes("a\0b\xff\x80z", 6);
    TFileHandle* file = Open(bytes);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 6);
    char buffer[8] = {};
    EXPECT_EQ(FileRead(file, buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), bytes.substr(0, 4));
    EXPECT_EQ(FileTell(file), 4);
    // Asking for 8 bytes at position 4 of 6 gives the remaining 2, and the next read gives 0.
    EXPECT_EQ(FileRead(file, buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), bytes.substr(4));
    EXPECT_EQ(FileRead(file, buffer, 8), 0);
    EXPECT_EQ(FileTell(file), 6);
    // A null buffer or a negative count reads nothing.
    EXPECT_EQ(FileRead(file, nullptr, 3), 0);
    EXPECT_EQ(FileRead(file, buffer, -1), 0);
}

TEST_P(FileDataTest, SeekStaysBetweenStartAndEnd)
{
    TFileHandle* file = Open("0123456789");
    ASSERT_NE(file, nullptr);
    struct Step {
        int offset, origin, expected;
    };
    // Positions are clamped to 0..10: for example -5 from the current position 0 stays 0, 50 from
    // the start gives 10, and 7 past the end stays 10.
    const Step steps[] = {
        {4, kSeekStart, 4},   {0, kSeekCurrent, 4}, {3, kSeekCurrent, 7},  {0, kSeekEnd, 10},
        {-2, kSeekEnd, 8},    {0, kSeekStart, 0},   {-5, kSeekCurrent, 0}, {-100, kSeekEnd, 0},
        {-1, kSeekStart, 0},  {50, kSeekStart, 10}, {7, kSeekEnd, 10},     {3, kSeekStart, 3},
    };
    for (const Step& step : steps) {
        FileSeek(file, step.offset, step.origin);
        EXPECT_EQ(FileTell(file), step.expected) << step.offset << " from " << step.origin;
    }
    // The way loaders take a file's size.
    FileSeek(file, 0, kSeekEnd);
    EXPECT_EQ(FileTell(file), 10);
    FileSeek(file, 0, kSeekStart);
    EXPECT_EQ(FileGetc(file), '0');
}

TEST_P(FileDataTest, GetcGivesBytesThenMinusOne)
{
    TFileHandle* file = Open("A\xe9");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileGetc(file), 'A');
    // The high byte comes back as 233, not as a negative value, so -1 can only mean the end.
    EXPECT_EQ(FileGetc(file), 0xe9);
    EXPECT_EQ(FileGetc(file), -1);
    EXPECT_EQ(FileEof(file), 1);
    EXPECT_EQ(FileGetc(file), -1);
}

TEST_P(FileDataTest, EndIsReportedAsTheKindDefines)
{
    TFileHandle* file = Open("abc");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileEof(file), 0);
    char buffer[4];
    EXPECT_EQ(FileRead(file, buffer, 3), 3);
    // After exactly three bytes, Memory already reports the end; Disk and Archive do so only once
    // a read finds nothing.
    EXPECT_EQ(FileEof(file), GetParam().endAtLastByte ? 1 : 0);
    EXPECT_EQ(FileRead(file, buffer, 1), 0);
    EXPECT_EQ(FileEof(file), 1);
    // A seek back leaves the end.
    FileSeek(file, 1, kSeekStart);
    EXPECT_EQ(FileEof(file), 0);
}

TEST_P(FileDataTest, UngetGivesBackTheByteLastRead)
{
    TFileHandle* file = Open("xyz");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileGetc(file), 'x');
    EXPECT_EQ(FileGetc(file), 'y');
    // The first Unget steps back from 2 to 1; a second steps back to 0 only for Archive and
    // Memory, while Disk stays at 1.
    FileUngetc(file);
    EXPECT_EQ(FileTell(file), 1);
    FileUngetc(file);
    EXPECT_EQ(FileTell(file), GetParam().ungetRepeats ? 0 : 1);
    EXPECT_EQ(FileGetc(file), GetParam().ungetRepeats ? 'x' : 'y');
}

TEST_P(FileDataTest, UngetAtTheStartStaysAtTheStart)
{
    TFileHandle* file = Open("pq");
    ASSERT_NE(file, nullptr);
    // At position 0 Unget has no byte to give back.
    FileUngetc(file);
    EXPECT_EQ(FileTell(file), 0);
    EXPECT_EQ(FileGetc(file), 'p');
    // Back at the start after a read: the byte before the data is never given.
    FileSeek(file, 0, kSeekStart);
    FileUngetc(file);
    EXPECT_EQ(FileTell(file), 0);
    char buffer[3] = {};
    EXPECT_EQ(FileRead(file, buffer, 3), 2);
    EXPECT_STREQ(buffer, "pq");
}

TEST_P(FileDataTest, GetsReadsLinesIncludingTheLastWithoutLineFeed)
{
    TFileHandle* file = Open("one\ntwo\r\nthree");
    ASSERT_NE(file, nullptr);
    char line[32];
    // In binary mode the carriage return stays in the line, and the line feed after it is returned
    // by a call of its own.
    const char* expected[] = {"one\n", "two\r", "\n", "three"};
    for (const char* text : expected) {
        ASSERT_EQ(FileGets(file, line, sizeof line), line);
        EXPECT_STREQ(line, text);
    }
    // At the end FileGets returns null and leaves an empty string in the buffer.
    EXPECT_EQ(FileGets(file, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "");
}

TEST_P(FileDataTest, GetsReturnsALastLineThatEndsTheData)
{
    TFileHandle* file = Open("a\nlast\n");
    ASSERT_NE(file, nullptr);
    char line[16];
    ASSERT_NE(FileGets(file, line, sizeof line), nullptr);
    ASSERT_EQ(FileGets(file, line, sizeof line), line);
    EXPECT_STREQ(line, "last\n");
    EXPECT_EQ(FileGets(file, line, sizeof line), nullptr);
}

TEST_P(FileDataTest, GetsHonoursTheBufferSize)
{
    TFileHandle* file = Open("abcdef\n");
    ASSERT_NE(file, nullptr);
    char line[8];
    std::memset(line, '#', sizeof line);
    // A size of zero or less returns null without touching the buffer, which still holds '#'.
    EXPECT_EQ(FileGets(file, line, 0), nullptr);
    EXPECT_EQ(FileGets(file, line, -3), nullptr);
    EXPECT_EQ(line[0], '#');  // nothing written
    // A size of one leaves room only for the terminator, so the line is empty and the next call
    // still starts at 'a'.
    EXPECT_EQ(FileGets(file, line, 1), line);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(FileGets(file, line, 4), line);
    EXPECT_STREQ(line, "abc");
    EXPECT_EQ(FileGets(file, line, 8), line);
    EXPECT_STREQ(line, "def\n");
    // A null handle returns null.
    EXPECT_EQ(FileGets(nullptr, line, 8), nullptr);
}

TEST_P(FileDataTest, TextModeDropsCarriageReturns)
{
    TFileHandle* file = Open("a\r\nb\r\n\r\nc\r", kFileReadText);
    ASSERT_NE(file, nullptr);
    char buffer[4] = {};
    // A short request is filled, not cut by the dropped bytes.
    EXPECT_EQ(FileRead(file, buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "a\nb");
    // The trailing carriage return is dropped as well: "\r\n\r\nc\r" becomes "\n\nc".
    EXPECT_EQ(ReadAll(file), "\n\nc");

    TFileHandle* lines = Open("x\r\ny\r\n", kFileReadText);
    ASSERT_NE(lines, nullptr);
    char line[8];
    ASSERT_NE(FileGets(lines, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "x\n");
    ASSERT_NE(FileGets(lines, line, sizeof line), nullptr);
    EXPECT_STREQ(line, "y\n");
    EXPECT_EQ(FileGets(lines, line, sizeof line), nullptr);
}

TEST_P(FileDataTest, TextModeReadsLargeDataWhole)
{
    std::string bytes, expected;
    for (int i = 0; i < 30000; ++i) {
        bytes += "line" + std::to_string(i) + "\r\n";
        expected += "line" + std::to_string(i) + "\n";
    }
    TFileHandle* file = Open(bytes, kFileReadText);
    ASSERT_NE(file, nullptr);
    std::string all(expected.size() + 10, '\0');
    // The request is ten bytes larger than the converted text, so the count must equal the
    // converted length exactly, with nothing lost or left over.
    EXPECT_EQ(FileRead(file, all.data(), static_cast<int>(all.size())), static_cast<int>(expected.size()));
    all.resize(expected.size());
    EXPECT_EQ(all, expected);
    EXPECT_EQ(FileEof(file), 1);
}

TEST_P(FileDataTest, BinaryModeKeepsCarriageReturns)
{
    TFileHandle* file = Open("a\r\n");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(ReadAll(file), "a\r\n");
}

TEST_P(FileDataTest, WritingToAFileOpenForReadingChangesNothing)
{
    TFileHandle* file = Open("keep");
    ASSERT_NE(file, nullptr);
    // The write returns 0 and the read afterwards shows the data unchanged.
    EXPECT_EQ(FileWrite(file, "XXXX", 4), 0);
    FileSeek(file, 0, kSeekStart);
    EXPECT_EQ(ReadAll(file), "keep");
}

TEST_P(FileDataTest, EmptyDataReadsNothing)
{
    TFileHandle* file = Open("");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 0);
    EXPECT_EQ(FileGetc(file), -1);
    char line[4];
    EXPECT_EQ(FileGets(file, line, sizeof line), nullptr);
    EXPECT_EQ(FileEof(file), 1);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileDataTest,
                         ::testing::Values(KindCase{Kind::Disk, "Disk", false, false},
                                           KindCase{Kind::Archive, "Archive", false, true},
                                           KindCase{Kind::Memory, "Memory", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A handle without a file answers with the documented values.
TEST(FileHandleTest, EmptyHandleDoesNothing)
{
    // A default-constructed handle has no file behind it.
    TFileHandle handle;
    char buffer[4];
    EXPECT_FALSE(handle.IsOpen());
    EXPECT_EQ(handle.Read(buffer, 4), 0);
    EXPECT_EQ(handle.Write(buffer, 4), 0);
    EXPECT_EQ(handle.Tell(), -1);
    EXPECT_EQ(handle.Size(), 0);
    EXPECT_TRUE(handle.AtEnd());
    handle.Seek(1, kSeekStart);
    handle.Unget();
    // Both an empty handle and a null pointer report an error, and FileClose accepts null.
    EXPECT_EQ(FileError(&handle), 1);
    EXPECT_EQ(FileError(nullptr), 1);
    EXPECT_EQ(FileTell(nullptr), -1);
    EXPECT_EQ(FileEof(nullptr), 1);
    EXPECT_EQ(FileGetc(nullptr), -1);
    EXPECT_EQ(FileRead(nullptr, buffer, 4), 0);
    FileClose(nullptr);
}

TEST(MemoryFileTest, RefusesWritingModesAndNullBlocks)
{
    static const char kBlock[] = "data";
    TMemoryFile file;
    // A null block and a negative size are both refused.
    EXPECT_FALSE(file.Open(TFileLocation::Memory(nullptr, 4), kFileReadBinary));
    EXPECT_FALSE(file.Open(TFileLocation::Memory(kBlock, -1), kFileReadBinary));
    // Every mode value from kFileWriteBinary through kFileAppendText is refused; only reading
    // modes open.
    for (int mode = kFileWriteBinary; mode <= kFileAppendText; ++mode)
        EXPECT_FALSE(file.Open(TFileLocation::Memory(kBlock, 4), mode)) << mode;
    EXPECT_TRUE(file.Open(TFileLocation::Memory(kBlock, 4), kFileReadText));
    EXPECT_EQ(file.Write("x", 1), 0);
}

// Reading takes only regular files: a folder, a pipe nobody writes to (whose
// open would otherwise wait for ever) and a device are refused at once.
TEST(DiskFileTest, ReadsOnlyRegularFiles)
{
    TempFolder temp;
    const std::string regular = temp / "plain.txt";
    WriteBytes(regular, "text");
    const std::string pipe = temp / "pipe";
    // A named pipe with no writer.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    struct Case {
        std::string path;
        bool opens;
    } cases[] = {{regular, true}, {temp.Path(), false}, {pipe, false}, {"/dev/null", false},
                 {temp / "missing", false}};
    for (const Case& c : cases) {
        TDiskFileData file;
        EXPECT_EQ(file.Open(TFileLocation::Disk(c.path), kFileReadBinary), c.opens) << c.path;
        if (c.opens) {
            // The zeroed buffer ends the four bytes read, so EXPECT_STREQ has its terminator.
            char buffer[8] = {};
            EXPECT_EQ(file.Read(buffer, 8), 4);
            EXPECT_STREQ(buffer, "text");
        }
    }
}

}  // namespace
