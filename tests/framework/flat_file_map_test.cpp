/*
 * Checks the flat file archive code in three layers: parsing a directory from raw bytes, archives
 * built by TArchiveWriter and parsed back, and archives read from disk into numbered slots and
 * opened entry by entry through TFlatFileMap. The fixture clears the slots and resets the file
 * system before and after each test, so the first archive read in any test lands in slot 0. The
 * log is sent into a temporary folder so a test can check which line explains a rejected or
 * shortened directory.
 */
#include "framework/flat_file_map.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/archive_writer.h"
#include "framework/file_system.h"
#include "tests/framework/file_test_support.h"

using file_test::LogCapture;
using file_test::ReadBytes;
using file_test::TempFolder;
using file_test::WriteBytes;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// TOLVA_TEST_DATA comes from the build; the trailing slash lets a corpus file name be appended
// directly.
const std::string kCorpus = std::string(TOLVA_TEST_DATA) + "/fuzz/archive/";

// Entry names in directory order, so ElementsAreArray also checks that order.
std::vector<std::string> Names(const std::vector<TFlatFileEntry>& entries)
{
    std::vector<std::string> names;
    for (const TFlatFileEntry& entry : entries)
        names.push_back(entry.name);
    return names;
}

// Clearing on both sides keeps slots and file system state from leaking between tests in either
// direction.
class FlatFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearFlatFileArchives();
        ResetFileSystem();
    }
    void TearDown() override
    {
        ClearFlatFileArchives();
        ResetFileSystem();
    }

    // Declared before m_log so the folder exists when the capture opens its log there, and is
    // removed only after the capture has closed the log, since members are destroyed in reverse
    // order.
    TempFolder m_temp;
    LogCapture m_log{m_temp / "log"};
};

// Each broken archive of the corpus is rejected or read in part, with a log
// line saying why; the sound one is read whole without one.
struct CorpusCase {
    const char* file;
    // What the parser returns; true even when some or all entries were dropped.
    bool isArchive;
    std::vector<std::string> names;
    const char* logText;  // empty: no log line expected
};

// Runs every corpus case with the fixture's fresh slots and log.
class ArchiveCorpusTest : public FlatFileTest, public ::testing::WithParamInterface<CorpusCase> {};

TEST_P(ArchiveCorpusTest, DirectoryIsRejectedOrReadInPart)
{
    const CorpusCase& c = GetParam();
    std::string bytes = ReadBytes(kCorpus + c.file);
    std::vector<TFlatFileEntry> entries;
    // The file name is passed so that log lines can name the archive, which the second substring
    // check relies on.
    bool parsed = ParseFlatFileDirectory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), c.file,
                                         entries);
    EXPECT_EQ(parsed, c.isArchive);
    EXPECT_THAT(Names(entries), ElementsAreArray(c.names));
    // The invariant for every entry that is kept: its data lies wholly inside the bytes that were
    // parsed.
    for (const TFlatFileEntry& entry : entries)
        EXPECT_LE(static_cast<uint64_t>(entry.offset + entry.size), bytes.size());
    // A non-empty logText means some line must explain the case and mention the file.
    if (*c.logText) {
        EXPECT_THAT(m_log.Text(), HasSubstr(c.logText));
        EXPECT_THAT(m_log.Text(), HasSubstr(c.file));
    } else {
        // Sound archives must leave the log completely untouched.
        EXPECT_THAT(m_log.Text(), IsEmpty());
    }
}

// The cases split three ways: a bad or absent header returns false with no entries; a count of
// zero or below returns true with no entries and no log line; a bad entry is skipped alone, so a
// later good one such as b.txt survives, and a directory that runs out early keeps the entries
// read before the end.
INSTANTIATE_TEST_SUITE_P(
    Corpus, ArchiveCorpusTest,
    ::testing::Values(
        CorpusCase{"valid.bkp", true, {"a.txt", "dir/b.txt"}, ""},
        CorpusCase{"empty_file.bkp", false, {}, "is not a flat file archive"},
        CorpusCase{"short_magic.bkp", false, {}, "is not a flat file archive"},
        CorpusCase{"header_only_magic.bkp", false, {}, "is not a flat file archive"},
        CorpusCase{"bad_magic.bkp", false, {}, "is not a flat file archive"},
        CorpusCase{"count_zero.bkp", true, {}, ""},
        CorpusCase{"count_negative.bkp", true, {}, ""},
        CorpusCase{"huge_count.bkp", true, {"a.txt"}, "entry count 2147483647 is more than the file can hold"},
        CorpusCase{"count_beyond_entries.bkp", true, {"a.txt"}, "directory ends after 1 of 3 entries"},
        CorpusCase{"truncated_name.bkp", true, {}, "directory ends after 0 of 1 entries"},
        CorpusCase{"truncated_offset.bkp", true, {}, "directory ends after 0 of 1 entries"},
        CorpusCase{"entry_past_end.bkp", true, {"b.txt"}, "entry 0 (a.txt) skipped"},
        CorpusCase{"offset_past_end.bkp", true, {"b.txt"}, "entry 0 (a.txt) skipped"},
        CorpusCase{"negative_offset.bkp", true, {"b.txt"}, "offset -8 size 4 outside the file"},
        CorpusCase{"negative_size.bkp", true, {"b.txt"}, "offset 8 size -1 outside the file"},
        CorpusCase{"offset_size_overflow.bkp", true, {"b.txt"}, "entry 0 (a.txt) skipped"},
        CorpusCase{"empty_name.bkp", true, {"b.txt"}, "entry 0 skipped: bad name"},
        CorpusCase{"name_with_zero.bkp", true, {"b.txt"}, "entry 0 skipped: bad name"}),
    [](const auto& info) {
        // The test name is the file name up to its first dot, e.g. "count_zero.bkp" gives
        // "count_zero", which keeps each name unique and free of dots.
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// A null pointer with size 0 is a rejected archive, not a crash, and leaves entries empty.
TEST_F(FlatFileTest, ParserAcceptsNullData)
{
    std::vector<TFlatFileEntry> entries;
    EXPECT_FALSE(ParseFlatFileDirectory(nullptr, 0, "none.bkp", entries));
    EXPECT_TRUE(entries.empty());
}

TEST_F(FlatFileTest, WriterOutputReadsBack)
{
    TArchiveWriter writer;
    ASSERT_TRUE(writer.AddEntry("Fonts/Default.MVEC", "font bytes"));
    ASSERT_TRUE(writer.AddEntry("empty.txt", ""));
    // Differs from the first name only in case, so it is a separate entry: names compare
    // case-sensitively.
    ASSERT_TRUE(writer.AddEntry("fonts/Default.MVEC", "replaced? no: another name"));
    // Replacing keeps the entry's first position; entries[1] below holds the new data.
    ASSERT_TRUE(writer.AddEntry("empty.txt", "now full"));  // same name: replaced
    // An empty name and a 256-character name are refused, while 255 characters is the longest
    // accepted.
    EXPECT_FALSE(writer.AddEntry("", "x"));
    EXPECT_FALSE(writer.AddEntry(std::string(256, 'n'), "x"));
    EXPECT_TRUE(writer.AddEntry(std::string(255, 'n'), "long"));

    std::string archive;
    ASSERT_TRUE(writer.Build(archive));
    std::vector<TFlatFileEntry> entries;
    ASSERT_TRUE(ParseFlatFileDirectory(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), "w.bkp",
                                       entries));
    // Four entries: three distinct names plus the 255-character one; refused names and the
    // replacement add none.
    ASSERT_EQ(entries.size(), 4u);
    // Slices an entry's data out of the built archive by its offset and size.
    auto data = [&](size_t i) { return archive.substr(entries[i].offset, entries[i].size); };
    EXPECT_EQ(entries[0].name, "Fonts/Default.MVEC");
    EXPECT_EQ(data(0), "font bytes");
    EXPECT_EQ(entries[1].name, "empty.txt");
    EXPECT_EQ(data(1), "now full");
    EXPECT_EQ(data(2), "replaced? no: another name");
    EXPECT_EQ(data(3), "long");
}

TEST_F(FlatFileTest, WriterPacksAFolderByRelativePath)
{
    WriteBytes(m_temp / "src/top.txt", "top");
    // Binary data with a zero byte, so nothing may stop at the first zero.
    WriteBytes(m_temp / "src/Sub/Deep/x.bin", std::string("\0\1\2", 3));
    TArchiveWriter writer;
    ASSERT_TRUE(writer.AddFolder(m_temp / "src"));
    ASSERT_TRUE(writer.Write(m_temp / "out.bkp"));
    std::string archive = ReadBytes(m_temp / "out.bkp");
    std::vector<TFlatFileEntry> entries;
    ASSERT_TRUE(ParseFlatFileDirectory(reinterpret_cast<const uint8_t*>(archive.data()), archive.size(), "out",
                                       entries));
    // Entries are named by their path relative to the packed folder, with '/' between parts.
    EXPECT_THAT(Names(entries), ElementsAreArray({"Sub/Deep/x.bin", "top.txt"}));
    // A folder that does not exist is refused.
    EXPECT_FALSE(writer.AddFolder(m_temp / "missing"));
}

TEST_F(FlatFileTest, ReadingAnArchiveMapsItIntoASlot)
{
    std::string path = m_temp / "a.bkp";
    TArchiveWriter writer;
    writer.AddEntry("x.txt", "0123456789");
    ASSERT_TRUE(writer.Write(path));

    std::vector<TFlatFileEntry> entries;
    // The return value is the slot index, or -1 on failure as shown further down.
    int slot = ReadFlatFileArchive("a", path, entries);
    ASSERT_EQ(slot, 0);
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(GetFlatFileSlotCount(), 1);
    ASSERT_NE(GetFlatFileSlot(0)->GetView(), nullptr);
    // Indexes past either end give nullptr rather than a slot.
    EXPECT_EQ(GetFlatFileSlot(1), nullptr);
    EXPECT_EQ(GetFlatFileSlot(-1), nullptr);

    TFlatFileMap entry;
    // An archive location names the slot plus the entry's offset and size within that slot's
    // mapping.
    ASSERT_TRUE(entry.Open(TFileLocation::Archive(slot, entries[0].offset, entries[0].size), kFileReadBinary));
    char buffer[16] = {};
    EXPECT_EQ(entry.Read(buffer, 4), 4);
    EXPECT_EQ(std::string(buffer, 4), "0123");

    // The same archive name read again keeps its slot; an entry still open
    // keeps reading from the old mapping.
    TArchiveWriter second;
    second.AddEntry("x.txt", "abcdefghij");
    ASSERT_TRUE(second.Write(path));
    // Reading under the same name "a" reuses slot 0 instead of adding one.
    EXPECT_EQ(ReadFlatFileArchive("a", path, entries), 0);
    EXPECT_EQ(GetFlatFileSlotCount(), 1);
    // The entry continues at offset 4 and still returns the old "456789", not the rewritten
    // "efghij".
    EXPECT_EQ(entry.Read(buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
}

TEST_F(FlatFileTest, BrokenArchivesAddNoSlot)
{
    std::vector<TFlatFileEntry> entries;
    // A missing file gives -1 and a log line naming the archive.
    EXPECT_EQ(ReadFlatFileArchive("missing", m_temp / "missing.bkp", entries), -1);
    EXPECT_THAT(m_log.Text(), HasSubstr("Failed to open flat file missing"));
    EXPECT_EQ(ReadFlatFileArchive("bad", kCorpus + "bad_magic.bkp", entries), -1);
    // Neither failure took a slot.
    EXPECT_EQ(GetFlatFileSlotCount(), 0);
    // A count of 0 or below adds nothing but still gets its slot.
    EXPECT_EQ(ReadFlatFileArchive("neg", kCorpus + "count_negative.bkp", entries), 0);
    EXPECT_TRUE(entries.empty());
    EXPECT_EQ(GetFlatFileSlotCount(), 1);
}

TEST_F(FlatFileTest, EntryOutsideItsMappingDoesNotOpen)
{
    std::vector<TFlatFileEntry> entries;
    int slot = ReadFlatFileArchive("valid", kCorpus + "valid.bkp", entries);
    ASSERT_EQ(slot, 0);
    TFlatFileMap entry;
    // 1 << 20 is 1048576, larger than valid.bkp's mapping; the log line shows slot 0, offset 0 and
    // that size.
    EXPECT_FALSE(entry.Open(TFileLocation::Archive(slot, 0, 1 << 20), kFileReadBinary));
    // A slot past the last one is refused, and so is a disk location.
    EXPECT_FALSE(entry.Open(TFileLocation::Archive(slot + 1, 0, 1), kFileReadBinary));
    EXPECT_FALSE(entry.Open(TFileLocation::Disk("/x"), kFileReadBinary));
    EXPECT_THAT(m_log.Text(), HasSubstr("error reading @0:0,1048576 from flat file"));
    // After failed opens the map reads as ended and a read returns 0 without touching the null
    // buffer.
    EXPECT_TRUE(entry.AtEnd());
    EXPECT_EQ(entry.Read(nullptr, 1), 0);
}

}  // namespace
