// Lesson files: the three versions read from annotated fixtures
// (tests/data/lesson_file/*.hex), the writer byte for byte against the newest
// one, word counts, files cut anywhere, broken lengths, and writing through
// the virtual file system (a failed write keeps the old file).
#include "tutor/lesson_file.h"

#include <errno.h>
#include <sys/stat.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/atomic_write.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/hex_fixture.h"
#include "tutor/lesson_record.h"

namespace {

// Loads a fixture from the lesson_file folder of the test data. Several tests below compare whole
// records and byte offsets against these files, so editing a .hex file changes what they expect.
std::string Fixture(const char* name)
{
    return tutor_test::HexFixture(std::string("lesson_file/") + name);
}

// Reads four bytes at offset as a little-endian signed number. The loop starts at the highest byte
// and shifts each lower one in, so 09 00 00 00 gives 9 and FF FF FF FF gives -1. Offset plus 3
// must lie inside bytes.
int32_t Int32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int b = 3; b >= 0; --b)
        v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<size_t>(b)]);
    return static_cast<int32_t>(v);
}

// Writes value over four existing bytes, lowest byte first, as the inverse of Int32At. The string
// is not grown, so offset plus 4 must not pass its end.
void PutInt32At(std::string& bytes, size_t offset, int32_t value)
{
    for (size_t b = 0; b < 4; ++b)
        bytes[offset + b] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * b));
}

// The record of tolva2000.hex.
CLessonRecord SpeedTest()
{
    // Every field here is compared with tolva2000.hex, so a change to one value must be matched in
    // that fixture and in the offsets the writer test checks.
    CLessonRecord r;
    r.m_nMaxTime = 120;
    r.m_nMaxErrors = 5;
    r.m_nSpeedGoal = 30;
    r.m_nAccuracyGoal = 90;
    // The word count is stored as given. The content holds four words, yet the fixture has 9 at
    // offset 29, so neither writing nor reading the newest version recounts it.
    r.m_nWordCount = 9;
    r.m_nLessonType = 11;
    r.m_eCustLessonSource = 45;
    r.m_bSettings[4] = 1;
    r.m_bSettings[5] = 1;
    r.m_bSettings[9] = 1;
    // Settings take two bytes each in the file, so -1 goes out as FF FF and comes back as -1.
    r.m_bSettings[15] = -1;
    r.m_bFlags[0] = 1;
    r.m_bFlags[8] = 3;
    r.m_bFlags[19] = 1;
    r.m_bFlags[23] = 2;
    r.m_strTitle = "Speed test";
    r.m_strDesc = "Two minutes";
    r.m_strContent = "one two\tthree\nfour";
    r.m_strSpecialCont = "d00";
    r.m_copyright = "Tolva";
    // The two names make the file's tail: a count of 2 at offset 196, then each name after its
    // four-byte length, taking 13 and 11 bytes and ending at 224.
    r.m_dictFilenames = {"intro.ogg", "end.ogg"};
    return r;
}

TEST(LessonFile, TheThreeVersionsRead)
{
    // A read stores the word found in the file, while SpeedTest leaves the record's default word,
    // so the expected record must be given the fixture's word here.
    CLessonRecord speedTest = SpeedTest();
    speedTest.m_strVersion = "TOLVA2000";

    CLessonRecord pad;
    pad.m_strVersion = "TOLVA1700";
    pad.m_nMaxErrors = 10;
    pad.m_nSpeedGoal = 25;
    pad.m_nAccuracyGoal = 100;
    pad.m_nWordCount = 5;  // counted: a space, a tab, a line feed and two spaces
    pad.m_nLessonType = 4;
    pad.m_mode = 1;
    pad.m_eCustLessonSource = 36;
    pad.m_bSettings[8] = 1;
    pad.m_bFlags[18] = 1;
    pad.m_strTitle = "Pad drill";
    pad.m_strContent = "one two\tthree\nfour  five";

    CLessonRecord oldest;
    oldest.m_strVersion = "Tolva1500";
    oldest.m_nMaxTime = 60;
    oldest.m_nSpeedGoal = 40;
    oldest.m_nAccuracyGoal = 95;
    oldest.m_nWordCount = 4;  // "quick\r" is one word
    oldest.m_eCustLessonSource = 43;
    oldest.m_bFlags[5] = 1;
    oldest.m_strTitle = "Copy this";  // up to its zero byte
    oldest.m_strDesc = "Old";
    oldest.m_strContent = "The quick\r\nbrown fox";
    oldest.m_transInstr = "Type the passage.";

    // expected is a reference, so the three records above must outlive the loop.
    struct Case {
        const char* fixture;
        const CLessonRecord& expected;
    };
    const Case cases[] = {{"tolva2000.hex", speedTest}, {"tolva1700.hex", pad}, {"tolva1500.hex", oldest}};
    for (const Case& c : cases) {
        const std::string bytes = Fixture(c.fixture);
        CLessonRecord record;
        // The file holds only flags 0 to 23, and a successful read sets flag 24 to 0; presetting
        // it to 1 shows that.
        record.m_bFlags[24] = 1;
        ASSERT_TRUE(record.ReadBytes(bytes.data(), bytes.size(), false)) << c.fixture;
        EXPECT_EQ(record, c.expected) << c.fixture;
        EXPECT_EQ(record.m_bFlags[24], 0) << c.fixture;
    }
}

TEST(LessonFile, TheWriterMatchesTheNewestFixture)
{
    const std::string fixture = Fixture("tolva2000.hex");
    // The 224 bytes break down as follows: the version word with its length ends at 13, eight
    // 4-byte numbers at 45, sixteen 2-byte settings at 77 and twenty-four 2-byte flags at 125. Six
    // length-prefixed texts end at 196, followed by the name count and two names.
    ASSERT_EQ(fixture.size(), 224u);
    // The fixed positions of a file with the nine-byte version word.
    EXPECT_EQ(Int32At(fixture, 0), 9);
    EXPECT_EQ(fixture.substr(4, 9), "TOLVA2000");
    EXPECT_EQ(Int32At(fixture, 13), 120);
    EXPECT_EQ(Int32At(fixture, 29), 9);
    EXPECT_EQ(Int32At(fixture, 41), 45);
    // Settings start at 45 with two bytes each, so setting 4 is the pair at 53 and 54, which is
    // index 8 and 9 of this slice and reads 01 00.
    EXPECT_EQ(fixture.substr(45, 10), std::string("\0\0\0\0\0\0\0\0\1\0", 10));
    EXPECT_EQ(fixture.substr(77, 2), std::string("\1\0", 2));
    // The title "Speed test" has ten bytes, and its length sits right after the last flag.
    EXPECT_EQ(Int32At(fixture, 125), 10);

    CLessonRecord record = SpeedTest();  // version word "TOLVA1700"
    // The record still carries the default word, yet the bytes hold "TOLVA2000", so the writer
    // puts the newest word whatever the record says.
    EXPECT_EQ(record.FileBytes(), fixture);
    record.m_bFlags[24] = 1;           // not kept in the file
    // Only the low 16 bits are written, and those of 0x1ffff are the same FF FF that -1 gives.
    record.m_bSettings[15] = 0x1ffff;  // its low 16 bits are
    EXPECT_EQ(record.FileBytes(), fixture);

    // A new record: the version word, the title's length at 125, and back.
    CLessonRecord fresh;
    const std::string bytes = fresh.FileBytes();
    EXPECT_EQ(Int32At(bytes, 0), 9);
    EXPECT_EQ(bytes.substr(4, 9), "TOLVA2000");
    EXPECT_EQ(Int32At(bytes, 125), 0);
    // With no dictation files the file ends in the name count, so its last four bytes are that
    // count.
    EXPECT_EQ(Int32At(bytes, bytes.size() - 4), 0) << "no dictation files";
    CLessonRecord back;
    ASSERT_TRUE(back.ReadBytes(bytes.data(), bytes.size(), false));
    // The read stores the word from the file, so the expected record is given the same word.
    fresh.m_strVersion = "TOLVA2000";
    EXPECT_EQ(back, fresh);
}

TEST(LessonFile, VersionWords)
{
    // The 1700 fixture has no word-count field, so each word read as an older version lays its
    // fields out correctly against it.
    std::string bytes = Fixture("tolva1700.hex");
    struct Case {
        const char* word;
        bool accept;
        bool read;
    };
    // Without accept, "TOLVA1700" and "Tolva1500" are known in exactly that case; a lower-case or
    // unknown word is refused. With accept, an unknown word is read anyway.
    const Case cases[] = {
        {"TOLVA1700", false, true},  {"Tolva1500", false, true},  {"tolva1700", false, false},
        {"TOLVA1800", false, false}, {"tolva2000", false, false}, {"tolva2000", true, true},
        {"TOLVA1800", true, true},
    };
    for (const Case& c : cases) {
        // Every word has nine letters, so replacing in place keeps each later offset unchanged
        // from one case to the next.
        bytes.replace(4, 9, c.word);
        CLessonRecord record;
        // 77 is not in the fixture, so it shows whether a refused read touched any field after the
        // version word.
        record.m_nMaxErrors = 77;
        EXPECT_EQ(record.ReadBytes(bytes.data(), bytes.size(), c.accept), c.read) << c.word;
        EXPECT_STREQ(record.m_strVersion.CStr(), c.word) << "the word read is kept either way";
        if (c.read) {
            // Another word is read as an older version: no word count field.
            EXPECT_EQ(record.m_nMaxErrors, 10) << c.word;
            EXPECT_EQ(record.m_nWordCount, 5) << c.word;
            EXPECT_STREQ(record.m_strTitle.CStr(), "Pad drill") << c.word;
        } else {
            EXPECT_EQ(record.m_nMaxErrors, 77) << c.word << ": nothing else is read";
        }
    }
}

TEST(LessonFile, WordCounts)
{
    struct Case {
        const char* text;
        int words;
    };
    // Only space, tab and line feed separate words. A carriage return alone joins
    // "carriage\rreturn" into one word, and bytes above 0x7F count as parts of words.
    const Case cases[] = {
        {"", 0},
        {"   \t\n ", 0},
        {"one", 1},
        {"one two\tthree\nfour  five", 5},
        {"  leading and trailing  ", 3},
        {"carriage\rreturn", 1},
        {"line\r\nends", 2},
        {"\xf1o\xf1o caf\xe9", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountLessonWords(c.text), c.words) << c.text;
}

// Every proper prefix of a file reads as far as it goes: numbers past the end
// keep their values, texts past the end are empty, and only whole names are
// in the list; nothing is read beyond the prefix.
TEST(LessonFile, CutFilesReadAsFarAsTheyGo)
{
    const std::string full = Fixture("tolva2000.hex");
    CLessonRecord complete;
    ASSERT_TRUE(complete.ReadBytes(full.data(), full.size(), false));

    // The fields in file order, each with its end in the file and what a
    // read leaves in it: the complete record's value when the field is whole,
    // else nothing (numbers, names) or an empty text.
    struct Field {
        size_t end;
        std::function<void(CLessonRecord&, bool whole)> apply;
    };
    std::vector<Field> fields;
    size_t at = 0;
    // Each number adds its size to the running offset at and records that end. When the prefix
    // stops short of it, apply leaves the record's value as it was.
    auto number = [&](size_t size, std::function<void(CLessonRecord&)> copy) {
        at += size;
        fields.push_back({at, [copy](CLessonRecord& r, bool whole) {
                              if (whole)
                                  copy(r);
                          }});
    };
    // A text counts as whole only when its four-byte length and every byte after it fit in the
    // prefix; otherwise apply empties it. The size comes from the complete record's text, so that
    // text's length must equal the length stored before it.
    auto text = [&](TSharedString CLessonRecord::*member) {
        at += 4 + static_cast<size_t>((complete.*member).Length());
        fields.push_back({at, [&complete, member](CLessonRecord& r, bool whole) {
                              r.*member = whole ? complete.*member : TSharedString();
                          }});
    };
    // The fields must be listed in the file's order, or the offsets summed here stop matching the
    // bytes.
    text(&CLessonRecord::m_strVersion);
    for (int32_t CLessonRecord::*member :
         {&CLessonRecord::m_nMaxTime, &CLessonRecord::m_nMaxErrors, &CLessonRecord::m_nSpeedGoal,
          &CLessonRecord::m_nAccuracyGoal, &CLessonRecord::m_nWordCount, &CLessonRecord::m_nLessonType,
          &CLessonRecord::m_mode, &CLessonRecord::m_eCustLessonSource})
        number(4, [&complete, member](CLessonRecord& r) { r.*member = complete.*member; });
    // Sixteen settings come first, then twenty-four flags, each taking two bytes.
    for (size_t i = 0; i < 16; ++i)
        number(2, [&complete, i](CLessonRecord& r) { r.m_bSettings[i] = complete.m_bSettings[i]; });
    for (size_t i = 0; i < 24; ++i)
        number(2, [&complete, i](CLessonRecord& r) { r.m_bFlags[i] = complete.m_bFlags[i]; });
    for (TSharedString CLessonRecord::*member :
         {&CLessonRecord::m_strTitle, &CLessonRecord::m_strDesc, &CLessonRecord::m_strContent,
          &CLessonRecord::m_strSpecialCont, &CLessonRecord::m_copyright, &CLessonRecord::m_transInstr})
        text(member);
    // The count adds nothing by itself: names appear only as each whole name is reached.
    number(4, [](CLessonRecord&) {});  // the count of names
    // Each name takes its length plus four bytes. For the fixture, a cut inside "end.ogg" keeps
    // only "intro.ogg".
    for (size_t i = 0; i < complete.m_dictFilenames.size(); ++i) {
        number(4 + static_cast<size_t>(complete.m_dictFilenames[i].Length()),
               [&complete, i](CLessonRecord& r) { r.m_dictFilenames.push_back(complete.m_dictFilenames[i]); });
    }
    // The summed end must equal the fixture's size; if it does not, the field list disagrees with
    // the file layout.
    ASSERT_EQ(at, full.size());

    // A record whose numbers and texts all differ from the file's.
    CLessonRecord before;
    // -7 and "before" appear nowhere in the fixture, so a field the read did not reach can be told
    // from one it did.
    before.m_nMaxTime = before.m_nMaxErrors = before.m_nSpeedGoal = before.m_nAccuracyGoal = -7;
    before.m_nWordCount = before.m_nLessonType = before.m_mode = before.m_eCustLessonSource = -7;
    before.m_bSettings.fill(-7);
    before.m_bFlags.fill(-7);
    before.m_strTitle = before.m_strDesc = before.m_strContent = "before";
    before.m_strSpecialCont = before.m_copyright = before.m_transInstr = "before";

    // From 13 bytes on the version word is whole and the read succeeds, and each length is checked
    // against a record built field by field.
    for (size_t length = 13; length < full.size(); ++length) {
        CLessonRecord expected = before;
        for (const Field& field : fields)
            field.apply(expected, field.end <= length);
        // Any successful read clears flag 24, whatever the length.
        expected.m_bFlags[24] = 0;
        // An exact copy on the heap, so that a read past its end shows.
        const std::vector<char> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        CLessonRecord record = before;
        ASSERT_TRUE(record.ReadBytes(prefix.data(), prefix.size(), false)) << length;
        EXPECT_EQ(record, expected) << "cut at " << length;
    }

    // Cut inside the version word: no known word.
    for (size_t length = 0; length < 13; ++length) {
        CLessonRecord record = before;
        const std::vector<char> prefix(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_FALSE(record.ReadBytes(prefix.data(), prefix.size(), false)) << length;
        EXPECT_TRUE(record.ReadBytes(prefix.data(), prefix.size(), true)) << length;
        EXPECT_EQ(record.m_nMaxTime, -7) << length;
        EXPECT_TRUE(record.m_strTitle.IsEmpty()) << length;
    }
}

TEST(LessonFile, BrokenLengthsAndSizes)
{
    const std::string full = Fixture("tolva2000.hex");
    constexpr size_t kTitle = 125;
    constexpr size_t kDescription = 139;
    constexpr size_t kCount = 196;  // the number of dictation files
    // The fixture holds 2 at the count that the cases below overwrite.
    ASSERT_EQ(Int32At(full, kCount), 2);
    // The record as read from the whole file is the base for what a partly read record looks like.
    const CLessonRecord complete = [&] {
        CLessonRecord r;
        r.ReadBytes(full.data(), full.size(), false);
        return r;
    }();
    // A title length past the end leaves the numbers before it, every text empty and no names.
    CLessonRecord textsPastTheEnd = complete;
    for (TSharedString* text :
         {&textsPastTheEnd.m_strTitle, &textsPastTheEnd.m_strDesc, &textsPastTheEnd.m_strContent,
          &textsPastTheEnd.m_strSpecialCont, &textsPastTheEnd.m_copyright, &textsPastTheEnd.m_transInstr})
        *text = TSharedString();
    textsPastTheEnd.m_dictFilenames.clear();
    CLessonRecord noNames = complete;
    noNames.m_dictFilenames.clear();

    CLessonRecord before;
    before.m_strTitle = "before";
    before.m_nMaxTime = -7;
    struct Case {
        const char* what;
        std::function<void(std::string&)> change;
        bool read;
        const CLessonRecord& expected;
    };
    // A negative length anywhere refuses the whole read and leaves the record equal to before,
    // even the numbers ahead of it. A too-long title or huge count is read as far as the file
    // goes, and a negative count gives no names. More than kMaxLessonFileSize bytes is refused; at
    // exactly that size, the bytes after the last field are ignored.
    const Case cases[] = {
        {"a negative version length", [](std::string& b) { PutInt32At(b, 0, -1); }, false, before},
        {"a negative title length", [](std::string& b) { PutInt32At(b, kTitle, -1); }, false, before},
        {"a negative length later on", [](std::string& b) { PutInt32At(b, kDescription, INT_MIN); }, false, before},
        {"a title longer than the file", [](std::string& b) { PutInt32At(b, kTitle, INT_MAX); }, true, textsPastTheEnd},
        {"a huge count of names", [](std::string& b) { PutInt32At(b, kCount, INT_MAX); }, true, complete},
        {"a negative count of names", [](std::string& b) { PutInt32At(b, kCount, -3); }, true, noNames},
        {"more than 16 MiB", [](std::string& b) { b.resize(kMaxLessonFileSize + 1, 'x'); }, false, before},
        {"exactly 16 MiB", [](std::string& b) { b.resize(kMaxLessonFileSize, 'x'); }, true, complete},
    };
    for (const Case& c : cases) {
        std::string bytes = full;
        c.change(bytes);
        CLessonRecord record = before;
        EXPECT_EQ(record.ReadBytes(bytes.data(), bytes.size(), true), c.read) << c.what;
        EXPECT_EQ(record, c.expected) << c.what;
    }
}

class LessonFileOnDisk : public testing::Test {
protected:
    // All three roots point at the same folder, and the later tests show a "user:" name landing
    // under temp/user.
    LessonFileOnDisk()
    {
        std::filesystem::create_directories(temp / "user");
        SetRootDirectories(temp / "user", temp / "user", temp / "user");
    }
    // ResetFileSystem runs in the destructor body, before the member temp is destroyed.
    ~LessonFileOnDisk() override { ResetFileSystem(); }

    file_test::TempFolder temp;
};

TEST_F(LessonFileOnDisk, WrittenWholeAndReadByPath)
{
    CLessonRecord record = SpeedTest();
    ASSERT_TRUE(record.WriteFile("user:custom/30000.mcq"));
    // A successful write stores the newest word in the record, and its bytes equal the fixture
    // even though the record started with the default word.
    EXPECT_STREQ(record.m_strVersion.CStr(), "TOLVA2000");
    const std::string path = temp / "user/custom/30000.mcq";
    EXPECT_EQ(file_test::ReadBytes(path), Fixture("tolva2000.hex"));

    struct Case {
        std::string path;
        bool read;
    };
    // Relative paths in the cases below are taken from this folder.
    SetWorkingDirectory(temp.Path());
    const std::string pipe = temp / "user/custom/pipe.mcq";  // nobody writes it: must not wait
    // The pipe has no writer, so opening it for reading could block. This case checks that
    // ReadFile refuses it instead.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Case cases[] = {
        {path, true},                        // as the system names it
        {"user/custom/30000.mcq", true},     // from the working folder
        {"user/custom/missing.mcq", false},  //
        {temp / "user/custom", false},       // a folder
        {pipe, false},                       //
        {"/dev/zero", false},                // a device
        {"", false},                         //
    };
    // A failed read must leave the record equal to a new one.
    for (const Case& c : cases) {
        CLessonRecord back;
        EXPECT_EQ(back.ReadFile(c.path.c_str(), false), c.read) << c.path;
        if (c.read)
            EXPECT_EQ(back, record) << c.path;
        else
            EXPECT_EQ(back, CLessonRecord()) << c.path;
    }

    // A name with a Latin-1 letter, as the program's own text spells it.
    const std::string name = "user:custom/ni\xf1o.mcq";
    // The name's byte above 0x7F must reach the system name unchanged, because the read below uses
    // the same byte in a plain path.
    ASSERT_TRUE(record.WriteFile(name.c_str()));
    CLessonRecord back;
    EXPECT_TRUE(back.ReadFile((temp / "user/custom/ni\xf1o.mcq").c_str(), false));
    EXPECT_EQ(back, record);

    file_test::WriteBytes(temp / "user/big.mcq", std::string(kMaxLessonFileSize + 1, '\0'));
    // One byte over the limit is refused even with accept set.
    EXPECT_FALSE(back.ReadFile((temp / "user/big.mcq").c_str(), true)) << "over 16 MiB";
}

TEST_F(LessonFileOnDisk, AFailedWriteKeepsTheOldFile)
{
    CLessonRecord old = SpeedTest();
    ASSERT_TRUE(old.WriteFile("user:custom/1.mcq"));
    const std::string before = file_test::ReadBytes(temp / "user/custom/1.mcq");

    CLessonRecord changed;
    changed.m_strTitle = "Changed";
    platform::FileOperations ops = platform::SystemFileOperations();
    // Only write is replaced. It fails as a full disk would, setting errno to ENOSPC and returning
    // -1.
    ops.write = [](int, const void*, size_t) -> long { return errno = ENOSPC, -1; };
    platform::FileOperations previous = platform::ReplaceFileOperations(ops);
    const bool written = changed.WriteFile("user:custom/1.mcq");
    // The previous operations go back before any check, so a failing expectation cannot leave the
    // failing write in place.
    platform::ReplaceFileOperations(previous);

    EXPECT_FALSE(written);
    // The version word changes only when a write succeeds.
    EXPECT_STREQ(changed.m_strVersion.CStr(), "TOLVA1700") << "the version word is kept";
    EXPECT_EQ(file_test::ReadBytes(temp / "user/custom/1.mcq"), before);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temp / "user/custom"))
        left.push_back(entry.path().filename().string());
    // The folder holds only the old file, so nothing the write created along the way is left
    // behind.
    EXPECT_EQ(left, std::vector<std::string>{"1.mcq"}) << "no temporary file is left";
    EXPECT_FALSE(changed.WriteFile("")) << "no such file";
}

}  // namespace
