// The key conventions of the records and the store they are kept in.
#include "tutor/prefs_key.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_store.h"

namespace {

using tutor_test::MemoryPrefs;
using tutor_test::Str;

// Each call appends to the key text in call order: Index(n) adds "[n]", Size() adds ".size()" and
// Field adds "." and the name. So Size then Index gives a different key from Index then Size.
// Negative indexes print in signed decimal, INT_MIN in full.
TEST(PrefsKey, TheConventions)
{
    struct Case {
        std::string built;
        const char* expected;
    };
    const Case cases[] = {
        {CPrefsKey("m_nGoalSpeed").Text(), "m_nGoalSpeed"},
        {CPrefsKey("m_level").Index(1).Text(), "m_level[1]"},
        {CPrefsKey("m_allLessonStats").Index(0).Size().Text(), "m_allLessonStats[0].size()"},
        {CPrefsKey("m_allLessonStats").Index(0).Index(3).Field("nErrors").Text(), "m_allLessonStats[0][3].nErrors"},
        {CPrefsKey("m_dictFilenames").Size().Index(3).Text(), "m_dictFilenames.size()[3]"},
        {CPrefsKey("m_dictFilenames").Index(3).Index(0).Text(), "m_dictFilenames[3][0]"},
        {CPrefsKey("Answers[LEFT_PICTURE]").Index(13).Text(), "Answers[LEFT_PICTURE][13]"},
        {CPrefsKey("x").Index(-1).Index(INT_MIN).Text(), "x[-1][-2147483648]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.built, c.expected);
    EXPECT_EQ(Str(CPrefsKey("m_level").Index(0)), "m_level[0]") << "as the store's key type";
}

TEST(PrefsKey, TheFileStoreIsTheTPrefs)
{
    CPrefsFileStore store(MemoryPrefs());
    EXPECT_EQ(store.GetValueCount(0), 0) << "no slot";
    store.SetString("name", "Ann", 1, false);
    store.SetInt("m_age", 2, 1, false);
    const int32_t block[2] = {-2, 0x01020304};
    StoreInt32Block(store, "block", block, 2, 1);
    CommitRecord(store, 1, false);
    // Writing to user 1 creates slots 0 and 1, so the user count becomes 2 while slot 0 stays
    // empty. Slots -1 and 9, which do not exist, count 0 values.
    EXPECT_EQ(store.GetUserCount(), 2);
    // The four values of user 1 are the name, the age, the block and kCommitKey, which reads 0
    // here.
    EXPECT_EQ(store.GetValueCount(1), 4);
    EXPECT_EQ(store.GetValueCount(0), 0) << "a slot made on the way holds nothing";
    EXPECT_EQ(store.GetValueCount(-1), 0);
    EXPECT_EQ(store.GetValueCount(9), 0);
    EXPECT_EQ(store.GetInt(kCommitKey, -1, 1), 0);

    char bytes[8];
    ASSERT_EQ(store.GetData("block", bytes, sizeof bytes, 1), 0);
    EXPECT_EQ(std::string(bytes, 8), std::string("\xfe\xff\xff\xff\x04\x03\x02\x01", 8)) << "little-endian";
    int32_t back[3] = {7, 7, 7};
    // LoadInt32Block returns the number of ints read and leaves the rest of the buffer as it was.
    // It returns 0 when the stored block is longer than the buffer, and -1 when the key is absent.
    EXPECT_EQ(LoadInt32Block(store, "block", back, 3, 1), 2);
    EXPECT_EQ(back[0], -2);
    EXPECT_EQ(back[1], 0x01020304);
    EXPECT_EQ(back[2], 7) << "not covered";
    EXPECT_EQ(LoadInt32Block(store, "block", back, 1, 1), 0) << "longer than asked for";
    EXPECT_EQ(LoadInt32Block(store, "none", back, 3, 1), -1);

    // Deleting slot 0 moves user 1 down to index 0, so its name now reads at index 0.
    store.DeleteUser(0);
    EXPECT_EQ(Str(store.GetString("name", "", 0)), "Ann");
    EXPECT_FALSE(store.Save()) << "an in-memory store is not written";
}

}  // namespace
