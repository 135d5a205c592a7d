// Content sets: each loader on small sets held in memory, entries copied
// with every kind of limit, the Spanish folder against the buffer's English
// one, missing sets, the byte cache (a load equals reading the file again),
// the random classic-literature sets and the entry table's limit.
#include "tutor/content_set.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"

namespace {

using tutor_test::Str;

// Three words, each ended by byte 7, so a loaded set holds entries 0 to 2 and converting to text
// turns every 7 into a space.
const std::string kWords = "one\atwo\athree\a";
// Two passages: sentences end with 7, a passage with 7, 0x1F and a filler.
const std::string kPassages = "A1.\aA2.\a\x1F B1.\a\x1F ";

// Each test writes content files into in-memory files and then drives the content set owned by a
// fake document.
class ContentSets : public testing::Test {
protected:
    // Stores the bytes under the name FileName gives for set n, in the Spanish folder when spanish
    // is true.
    void Put(int n, const std::string& bytes, bool spanish = false)
    {
        files.Put(CContentSet::FileName(n, spanish), bytes);
    }

    // Declared before document, so the in-memory files are constructed before it and destroyed
    // after it.
    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    // A reference to the document's own content set, so profile changes made through document
    // reach these loads.
    CContentSet& sets = document.contentSet;
};

TEST_F(ContentSets, FileNames)
{
    EXPECT_STREQ(CContentSet::FileName(9020, false).CStr(), "resources/contents/09020.CNT");
    EXPECT_STREQ(CContentSet::FileName(9005, true).CStr(), "resources/contents_sp/09005.CNT");
}

TEST_F(ContentSets, Loaders)
{
    Put(9000, kWords);
    Put(9001, kPassages);
    EXPECT_TRUE(sets.IsReady());

    ASSERT_TRUE(sets.LoadFile(9000));
    EXPECT_EQ(Str(sets.GetText()), kWords);

    ASSERT_TRUE(sets.LoadAsText(9000));
    EXPECT_EQ(Str(sets.GetText()), "one two three ");

    ASSERT_TRUE(sets.LoadEntries(9000));
    EXPECT_EQ(Str(sets.GetText()), "one two three ");
    // With three entries the count is 2, because GetEntryCount reports the last index rather than
    // the number of entries.
    EXPECT_EQ(sets.GetEntryCount(), 2) << "the index of the last entry";
    EXPECT_EQ(sets.GetFirstEntry(), 0);
    const std::vector<std::string> words = {Str(sets.GetEntryText(0)), Str(sets.GetEntryText(1)),
                                            Str(sets.GetEntryText(2))};
    EXPECT_EQ(words, (std::vector<std::string>{"one", "two", "three"}));
    // "one" fills bytes 0 to 2 and its 7 sits at byte 3, so "two" starts at 4 and ends at the 7 at
    // byte 7.
    EXPECT_EQ(sets.GetEntryStart(1), 4);
    EXPECT_EQ(sets.GetEntryEnd(1), 7);
    // An index past the last entry and a negative index both give -1, and their text is empty.
    EXPECT_EQ(sets.GetEntryStart(3), -1);
    EXPECT_EQ(sets.GetEntryStart(-1), -1);
    EXPECT_TRUE(sets.GetEntryText(3).IsEmpty());

    // Passages keep their own bytes 7; the text is not cut.
    ASSERT_TRUE(sets.LoadUnitEntries(9001));
    EXPECT_EQ(Str(sets.GetText()), kPassages);
    EXPECT_EQ(sets.GetEntryCount(), 1);
    EXPECT_EQ(Str(sets.GetEntryText(0)), "A1.\aA2.\a");
    // In kPassages, "A1." ends with a 7 at byte 3, "A2." with one at byte 7, then 0x1F at 8 and
    // the filler space at 9, so the second passage starts at 10.
    EXPECT_EQ(sets.GetEntryStart(1), 10);
    EXPECT_EQ(Str(sets.GetEntryText(1)), "B1.\a");

    // LoadSingle treats the whole file as entry 0, separators included.
    ASSERT_TRUE(sets.LoadSingle(9000));
    EXPECT_EQ(sets.GetEntryCount(), 1);
    EXPECT_EQ(Str(sets.GetEntryText(0)), kWords);

    EXPECT_EQ(sets.CountEntries(9000), 3);
    // The passage set also counts 3, one for each byte 7 in it, not its two passages.
    EXPECT_EQ(sets.CountEntries(9001), 3);
}

// Of the fixed sets, 9019, 9022, 9025 and 9063 load with separators turned into spaces, while
// 9020, 9026 and 9055 keep their bytes as read.
TEST_F(ContentSets, FixedSetsLoadAsTextOrWhole)
{
    for (int n : {9019, 9020, 9022, 9025, 9026, 9055, 9063})
        Put(n, "a\ab\a");
    for (int n : {9019, 9022, 9025, 9063}) {
        ASSERT_TRUE(sets.LoadFixedSet(n));
        EXPECT_EQ(Str(sets.GetText()), "a b ") << n;
    }
    for (int n : {9020, 9026, 9055}) {
        ASSERT_TRUE(sets.LoadFixedSet(n));
        EXPECT_EQ(Str(sets.GetText()), "a\ab\a") << n;
    }
}

TEST_F(ContentSets, EntriesByIndex)
{
    // The file ends without a 7, yet "last" still counts as entry 4; the double 7 makes entry 2
    // empty.
    Put(9000, "hello\aworld\a\aafter empty\alast");
    struct Case {
        int i;
        const char* entry;
    };
    // An empty entry is read from its second byte on, so it runs into the
    // next one.
    const Case cases[] = {{0, "hello"}, {1, "world"}, {2, "\aafter empty"}, {3, "after empty"}, {4, "last"},
                          {5, ""},      {99, ""},     {-1, "hello"}};
    for (const Case& c : cases)
        EXPECT_EQ(Str(sets.GetEntry(9000, c.i)), c.entry) << c.i;
}

TEST_F(ContentSets, CopyEntryIsBounded)
{
    Put(9000, "hello\aworld\a");
    struct Case {
        int capacity;
        int i;
        int max;
        int length;
        const char* text;
        int zerosTo;  // bytes 0 .. zerosTo - 1 are written, the rest untouched
    };
    const Case cases[] = {
        {16, 0, -1, 5, "hello", 6},        // whole entry
        {16, 0, 3, 3, "hel", 4},           // at most max
        {16, 0, 10, 5, "hello", 10},       // shorter than max: zeros up to max
        {16, 0, 1000000, 5, "hello", 16},  // a huge max fills the buffer, no further
        {4, 0, -1, 3, "hel", 4},           // never past the buffer
        {4, 0, 325000, 3, "hel", 4},
        {16, 1, -1, 5, "world", 6},
        {16, 2, -1, 0, "", 1},  // past the last entry
        {16, 0, 0, 0, "", 1},
        {1, 0, -1, 0, "", 1},
    };
    for (const Case& c : cases) {
        // Four extra 'Z' bytes past the capacity show any write beyond the buffer CopyEntry was
        // given.
        std::string buffer(static_cast<size_t>(c.capacity) + 4, 'Z');
        EXPECT_EQ(sets.CopyEntry(buffer.data(), c.capacity, 9000, c.i, c.max), c.length)
            << c.capacity << " " << c.i << " " << c.max;
        EXPECT_STREQ(buffer.c_str(), c.text);
        // Bytes after the copied text, up to zerosTo, must be zero padding.
        for (int b = static_cast<int>(std::string(c.text).size()); b < c.zerosTo; ++b)
            EXPECT_EQ(buffer[static_cast<size_t>(b)], '\0') << "byte " << b << " of case " << c.max;
        // From zerosTo on nothing may be written, which proves the padding stops at max or at the
        // capacity, whichever comes first.
        for (size_t b = static_cast<size_t>(c.zerosTo); b < buffer.size(); ++b)
            EXPECT_EQ(buffer[b], 'Z') << "byte " << b << " of case " << c.max;
    }
    // A null buffer copies nothing and returns 0.
    EXPECT_EQ(sets.CopyEntry(nullptr, 16, 9000, 0, -1), 0);
}

TEST_F(ContentSets, LongEntriesAreCut)
{
    const std::string longEntry(CContentSet::kBufferSize + 500, 'x');
    Put(9000, longEntry + "\ashort\a");
    // GetEntry cuts an entry to one byte less than kBufferSize, leaving room for the terminating
    // zero.
    EXPECT_EQ(sets.GetEntry(9000, 0).Length(), CContentSet::kBufferSize - 1);
    EXPECT_EQ(Str(sets.GetEntry(9000, 1)), "short");

    Put(9001, longEntry);
    ASSERT_TRUE(sets.LoadIntoBuffer(9001));
    // LoadIntoBuffer keeps kBufferSize bytes of the long file, and the buffer is still terminated
    // after them.
    EXPECT_EQ(sets.GetBufferLength(), CContentSet::kBufferSize);
    EXPECT_EQ(std::string(sets.GetBuffer()).size(), static_cast<size_t>(CContentSet::kBufferSize));
}

TEST_F(ContentSets, SpanishFolderForEveryLoadButTheBuffer)
{
    Put(9005, "English\aname\a");
    Put(9005, "Espa\xF1ol\anombre\a", true);
    // With the profile switched to Spanish, loads other than the buffer read from the contents_sp
    // folder.
    document.SetProfile(2, true);

    ASSERT_TRUE(sets.LoadFile(9005));
    EXPECT_EQ(Str(sets.GetText()), "Espa\xF1ol\anombre\a");
    EXPECT_EQ(Str(sets.GetEntry(9005, 1)), "nombre");
    ASSERT_TRUE(sets.LoadIntoBuffer(9005));
    EXPECT_STREQ(sets.GetBuffer(), "English\aname\a");
    // 13 is the length of "English\aname\a": 7 letters, a 7, 4 letters and a 7.
    EXPECT_EQ(sets.GetBufferLength(), 13);
    ASSERT_TRUE(sets.LoadIntoBufferAsText(9005));
    EXPECT_STREQ(sets.GetBuffer(), "English name ");

    // Switching the profile back makes GetEntry read the English file again for the same set.
    document.SetProfile(2, false);
    EXPECT_EQ(Str(sets.GetEntry(9005, 1)), "name");
}

TEST_F(ContentSets, TheBufferEndsAtAZeroByte)
{
    // The zero byte at index 2 ends the buffer, so only "ab" counts toward its length.
    Put(9000, std::string("ab\0cd", 5));
    ASSERT_TRUE(sets.LoadIntoBuffer(9000));
    EXPECT_EQ(sets.GetBufferLength(), 2);
    EXPECT_STREQ(sets.GetBuffer(), "ab");
}

TEST_F(ContentSets, MissingSets)
{
    file_test::TempFolder folder;
    // Captures what is logged into the temporary folder so the failure message for set 9999 can be
    // checked.
    file_test::LogCapture logged(folder.Path());
    Put(9000, kWords);
    ASSERT_TRUE(sets.LoadFile(9000));
    ASSERT_TRUE(sets.LoadIntoBuffer(9000));

    // The file itself: false, and the text of the set before stays.
    EXPECT_FALSE(sets.LoadFile(9999));
    EXPECT_EQ(Str(sets.GetText()), kWords);
    // A failed buffer load leaves the buffer of the earlier load, 9000, in place.
    EXPECT_FALSE(sets.LoadIntoBuffer(9999));
    EXPECT_EQ(sets.GetBufferLength(), static_cast<int>(kWords.size()));

    // Entries of a missing set are empty, never the set loaded before.
    EXPECT_TRUE(sets.GetEntry(9999, 0).IsEmpty());
    EXPECT_NE(logged.Text().find("CContentSet::GetEntry: content set 9999 cannot be read "
                                 "(resources/contents/09999.CNT)"),
              std::string::npos)
        << logged.Text();
    char buffer[8] = "ZZZZZZZ";
    EXPECT_EQ(sets.CopyEntry(buffer, sizeof buffer, 9999, 0, -1), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(sets.CountEntries(9999), 0);

    // 9019 is never written in this test, and no random set exists, so each of these loaders must
    // fail.
    const std::vector<std::function<bool()>> loaders = {
        [&] { return sets.LoadAsText(9999); },      [&] { return sets.LoadEntries(9999); },
        [&] { return sets.LoadUnitEntries(9999); }, [&] { return sets.LoadSingle(9999); },
        [&] { return sets.LoadFixedSet(9019); },    [&] { return sets.LoadRandomSet(); },
    };
    for (const auto& load : loaders) {
        // Reloading 9000 before each failing loader proves that the failure itself clears the text
        // and the entry table.
        ASSERT_TRUE(sets.LoadEntries(9000));
        EXPECT_FALSE(load());
        EXPECT_TRUE(sets.GetText().IsEmpty());
        EXPECT_EQ(sets.GetEntryCount(), -1);
        EXPECT_EQ(sets.GetEntryStart(0), -1);
    }
    // None of the failed loads touched the buffer, which still holds 9000 from before.
    EXPECT_EQ(sets.GetBufferLength(), static_cast<int>(kWords.size())) << "the buffer is another matter";
}

// Cold results come from a cleared cache before each operation; warm results reuse the cache over
// two rounds and must match, so no load may change the cached bytes that a later load reads.
TEST_F(ContentSets, EachFileIsReadOnceAndEveryLoadIsAFreshCopy)
{
    Put(9000, kWords);
    Put(9001, kPassages);
    // Every operation, as a text of what it gave.
    const std::vector<std::function<std::string()>> operations = {
        [&] { return sets.LoadFile(9000) ? Str(sets.GetText()) : "-"; },
        [&] { return sets.LoadEntries(9000) ? Str(sets.GetText()) + Str(sets.GetEntryText(2)) : "-"; },
        [&] { return Str(sets.GetEntry(9000, 1)); },
        [&] { return sets.LoadAsText(9000) ? Str(sets.GetText()) : "-"; },
        [&] { return sets.LoadUnitEntries(9001) ? Str(sets.GetEntryText(1)) : "-"; },
        [&] { return std::to_string(sets.CountEntries(9000)); },
        [&] { return Str(sets.GetEntry(9001, 2)); },
    };
    std::vector<std::string> cold;
    for (const auto& operation : operations) {
        // Clearing before every operation makes each cold result come straight from the file.
        sets.ClearCache();
        cold.push_back(operation());
    }
    std::vector<std::string> warm;
    for (int round = 0; round < 2; ++round) {
        warm.clear();
        for (const auto& operation : operations)
            warm.push_back(operation());
        EXPECT_EQ(warm, cold) << "round " << round;
    }

    // The bytes are kept: a changed file is read again only after the cache
    // is cleared.
    Put(9000, "changed\a");
    EXPECT_EQ(Str(sets.GetEntry(9000, 0)), "one");
    sets.ClearCache();
    EXPECT_EQ(Str(sets.GetEntry(9000, 0)), "changed");
}

// Each random set holds text naming its own number, so the loaded text shows which set was drawn.
TEST_F(ContentSets, RandomSetsNeverRepeat)
{
    for (int n = CContentSet::kFirstRandomSet; n <= CContentSet::kLastRandomSet; ++n)
        Put(n, "classic " + std::to_string(n));
    EXPECT_EQ(sets.GetLastRandomSet(), -1);
    std::set<int> drawn;
    int previous = -1;
    // Across 200 draws no set follows itself, every draw stays in range, and all 12 sets between
    // kFirstRandomSet and kLastRandomSet appear.
    for (int k = 0; k < 200; ++k) {
        ASSERT_TRUE(sets.LoadRandomSet());
        const int n = sets.GetLastRandomSet();
        EXPECT_NE(n, previous);
        EXPECT_GE(n, CContentSet::kFirstRandomSet);
        EXPECT_LE(n, CContentSet::kLastRandomSet);
        EXPECT_EQ(Str(sets.GetText()), "classic " + std::to_string(n));
        drawn.insert(n);
        previous = n;
    }
    EXPECT_EQ(drawn.size(), 12u);
}

TEST_F(ContentSets, EntryTablesHoldTwoHundredSeparators)
{
    std::string bytes;
    // 250 entries of "x" and a 7 each, more than the entry table can hold.
    for (int k = 0; k < 250; ++k)
        bytes += "x\a";
    Put(9000, bytes);
    ASSERT_TRUE(sets.LoadEntries(9000));
    EXPECT_EQ(sets.GetEntryCount(), CContentSet::kMaxEntries - 1);
    // Entry k starts at byte 2k, so entry 199 starts at 398 and ends at its 7 on byte 399; entry
    // 200 and beyond are not kept.
    EXPECT_EQ(sets.GetEntryStart(199), 398);
    EXPECT_EQ(sets.GetEntryEnd(199), 399);
    EXPECT_EQ(sets.GetEntryStart(200), -1);

    // A passage table whose file ends right after a 0x1F starts no entry
    // beyond the text.
    Put(9001, "a\a\x1F");
    ASSERT_TRUE(sets.LoadUnitEntries(9001));
    // Only "a\a" forms a passage; the final 0x1F at the end of the file starts no second entry.
    EXPECT_EQ(sets.GetEntryCount(), 0);
    EXPECT_EQ(Str(sets.GetEntryText(0)), "a\a");
}

TEST(ContentSetsWithoutDocument, EnglishAndNoEntries)
{
    tutor_test::MemoryFiles files;
    files.Put(CContentSet::FileName(9000, false), kWords);
    // Built without a document, the set reads from the English folder.
    CContentSet sets;
    EXPECT_EQ(Str(sets.GetEntry(9000, 2)), "three");
}

}  // namespace
