// The lesson record: a new record, copies, past lessons in the prefs store
// (the keys in order, their bytes, the round trip, counts of dictation
// files), dictation marks and the flag and setting accessors.
#include "tutor/lesson_record.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_key.h"

namespace {

using tutor_test::RecordingStore;
using tutor_test::StoreWrite;
using tutor_test::Str;
using tutor_test::TutorEnvironment;

// A record with every stored field set.
CLessonRecord Filled()
{
    // Every stored field gets a set value, so any field that the save or the load skipped shows up
    // as a difference in the equality checks below.
    CLessonRecord r;
    r.m_nMaxTime = 300;
    r.m_nMaxErrors = 12;
    r.m_nSpeedGoal = 35;
    r.m_nAccuracyGoal = 92;
    r.m_nLessonType = 19;
    r.m_mode = 1;
    r.m_bSettings = {1, 0, 1, 0, 1, 1, 0, 1, 1, 1, 0, 0, 1, 0, 0, 1};
    r.m_bFlags[0] = 1;
    // Flag 8 holds 3 rather than 1, so the stored bytes show that the whole value is kept and not
    // just a yes or no. Flag 24 is the last of the 25 flags.
    r.m_bFlags[8] = 3;
    r.m_bFlags[24] = 1;
    r.m_strVersion = "TOLVA2000";
    r.m_strTitle = "Pirate";
    r.m_strDesc = "Sail on";
    r.m_strContent = "ahoy there";
    r.m_strSpecialCont = "d00       ";
    r.m_copyright = "Us";
    r.m_transInstr = "Listen";
    r.m_dictFilenames = {"vo/en/a.ogg", "vo/en/b.ogg"};
    r.m_singleSpace = true;
    r.m_userAge = 3;
    r.m_userLevel = 2;
    r.m_bSpeedTestTaken = true;
    r.m_bAdvancedQuiz = true;
    r.m_eCustLessonSource = 41;
    return r;
}

TEST(LessonRecord, ANewRecordAndItsCopies)
{
    const CLessonRecord fresh;
    // A new record carries the version word "TOLVA1700" and custom lesson source 46. It has no
    // special mode, so none of dictation, transcription or setting 0 is on.
    EXPECT_STREQ(fresh.m_strVersion.CStr(), "TOLVA1700");
    EXPECT_EQ(fresh.m_eCustLessonSource, 46);
    EXPECT_EQ(fresh.m_nWordCount, 0);
    EXPECT_FALSE(fresh.HasSpecialMode());
    EXPECT_TRUE(fresh.m_dictFilenames.empty());

    CLessonRecord copy;
    const CLessonRecord original = Filled();
    // CopyFrom returns the record it copied into, and the copy then compares equal to the
    // original.
    EXPECT_EQ(&copy.CopyFrom(original), &copy);
    EXPECT_EQ(copy, original);
    // Changing the copy's first file name and its title must leave the original's values intact,
    // so the vector of names and each string are copied and not shared.
    copy.m_dictFilenames[0] = "changed";
    copy.m_strTitle = "changed";
    EXPECT_STREQ(original.m_dictFilenames[0].CStr(), "vo/en/a.ogg") << "copies share nothing";
    EXPECT_STREQ(original.m_strTitle.CStr(), "Pirate");
}

TEST(LessonRecord, PastLessonKeysInOrder)
{
    TutorEnvironment env;
    env.AddUsers({"Ann", "Bob"});
    env.prefs->SetCurrentUser(1);
    // Adding the users also writes to the store. Clearing the log leaves only the writes made by
    // SaveToPrefs for the key checks.
    env.store->writes.clear();
    const CLessonRecord record = Filled();
    // Index 3 names the past lesson, so every key below carries "[3]", and each dictation name
    // adds its own position after it. Passing true asks for the final write to flush.
    record.SaveToPrefs(3, true);

    const std::vector<std::string> keys = {
        "m_nMaxTime[3]",
        "m_nMaxErrors[3]",
        "m_nSpeedGoal[3]",
        "m_nAccuracyGoal[3]",
        "m_userAge[3]",
        "m_userLevel[3]",
        "m_bSpeedTestTaken[3]",
        "m_bAdvancedQuiz[3]",
        "m_singleSpace[3]",
        "m_strVersion[3]",
        "m_strTitle[3]",
        "m_strDesc[3]",
        "m_strContent[3]",
        "m_strSpecialCont[3]",
        "m_copyright[3]",
        "m_transInstr[3]",
        "m_bSettings[3]",
        "m_nLessonType[3]",
        "m_mode[3]",
        "m_bFlags[3]",
        "m_eCustLessonSource[3]",
        "m_dictFilenames.size()[3]",
        "m_dictFilenames[3][0]",
        "m_dictFilenames[3][1]",
        "dummyvalue",
    };
    // The order is numbers, yes-no values, texts, then the int arrays, the lesson type, mode,
    // flags and source, then the dictation count and one key per name, and finally "dummyvalue".
    ASSERT_EQ(env.store->Keys(), keys);
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(env.store->writes[i].user, 1) << keys[i];
        // Each write goes to user 1, the current user set above. Only the final write,
        // "dummyvalue", asks the store to flush, so the record is flushed once, after all its
        // fields are written.
        EXPECT_EQ(env.store->writes[i].flush, i + 1 == keys.size()) << keys[i] << ": only the last flushes";
    }

    // Numbers as integers, texts as strings, the arrays as little-endian bytes.
    CPrefsStore& store = *env.store;
    EXPECT_EQ(store.GetInt("m_bAdvancedQuiz[3]", -1, 1), 1);
    EXPECT_EQ(Str(store.GetString("m_strContent[3]", "", 1)), "ahoy there");
    EXPECT_EQ(store.GetInt("m_dictFilenames.size()[3]", -1, 1), 2);
    EXPECT_EQ(Str(store.GetString("m_dictFilenames[3][1]", "", 1)), "vo/en/b.ogg");
    // The 25 flags are stored as 4-byte little-endian ints. Flag 0 is at offset 0, flag 8 at 8 x 4
    // = 32 and flag 24 at 24 x 4 = 96, for 100 bytes in all. GetData returns 0 when it has read
    // the bytes.
    std::string flags(100, '\0');
    ASSERT_EQ(store.GetData("m_bFlags[3]", flags.data(), 100, 1), 0);
    EXPECT_EQ(flags.substr(0, 4), std::string("\1\0\0\0", 4));
    EXPECT_EQ(flags.substr(32, 4), std::string("\3\0\0\0", 4));
    EXPECT_EQ(flags.substr(96, 4), std::string("\1\0\0\0", 4)) << "all 25 flags";
    // Asked with no buffer and size 0, GetData answers 64, the stored length: 16 settings of 4
    // bytes each.
    EXPECT_EQ(store.GetData("m_bSettings[3]", nullptr, 0, 1), 64);
    std::string type(4, '\0');
    // The lesson type 19 set in Filled reads back as the bytes 0x13 0 0 0, low byte first.
    ASSERT_EQ(store.GetData("m_nLessonType[3]", type.data(), 4, 1), 0);
    EXPECT_EQ(type, std::string("\x13\0\0\0", 4));

    // Back into a new record: every stored field.
    CLessonRecord back;
    back.LoadFromPrefs(3);
    CLessonRecord expected = record;
    EXPECT_EQ(back, expected);
    // Another past lesson of the user is not this one.
    CLessonRecord other;
    // Nothing was stored under index 4, so loading it leaves numbers at 0 and texts empty, even
    // though lesson 3 is stored for the same user.
    other.LoadFromPrefs(4);
    EXPECT_EQ(other.m_nMaxTime, 0);
    EXPECT_TRUE(other.m_strTitle.IsEmpty());

    // A new record round-trips with its version word.
    env.store->writes.clear();
    // Passing false leaves even the last write unflushed.
    CLessonRecord().SaveToPrefs(0, false);
    EXPECT_FALSE(env.store->writes.back().flush);
    CLessonRecord fresh;
    fresh.m_strTitle = "left";
    // Loading replaces the title set just before it, so the loaded record equals a new one,
    // version word included.
    fresh.LoadFromPrefs(0);
    EXPECT_EQ(fresh, CLessonRecord());
}

TEST(LessonRecord, StoredCountsOfDictationFiles)
{
    struct Case {
        const char* what;
        int count;  // INT_MIN: absent
        int stored;
        size_t names;
    };
    // Each case stores `stored` names under index 7, then the count if one is given. The loaded
    // size follows the count alone: no count or a negative count gives no names, a count above the
    // stored names pads with empty ones, and counts are held to at most 100 names, INT_MAX
    // included.
    const Case cases[] = {
        {"absent", INT_MIN, 2, 0}, {"fewer names than the count", 3, 2, 3},    {"as many", 2, 2, 2},
        {"negative", -5, 2, 0},    {"more than marks can name", 1000, 2, 100}, {"the largest", INT_MAX, 0, 100},
    };
    for (const Case& c : cases) {
        RecordingStore store;
        for (int i = 0; i < c.stored; ++i)
            store.SetString(CPrefsKey("m_dictFilenames").Index(7).Index(i), ("f" + std::to_string(i)).c_str(), 0,
                            false);
        if (c.count != INT_MIN)
            store.SetInt("m_dictFilenames.size()[7]", c.count, 0, false);
        CLessonRecord record;
        // The vector starts with one name, so each case shows that loading replaces the list
        // rather than adding to it.
        record.m_dictFilenames = {"old"};
        record.LoadFromPrefs(store, 0, 7);
        ASSERT_EQ(record.m_dictFilenames.size(), c.names) << c.what;
        for (size_t i = 0; i < c.names; ++i) {
            // Positions past the stored names read back as empty strings.
            const std::string name = i < static_cast<size_t>(c.stored) ? "f" + std::to_string(i) : "";
            EXPECT_EQ(Str(record.m_dictFilenames[i]), name) << c.what << " " << i;
        }
    }
}

TEST(LessonRecord, LoadingKeepsArraysThatAreNotStored)
{
    RecordingStore store;
    store.SetInt("m_nMaxTime[0]", 60, 0, false);
    // A lesson type stored in 2 bytes fills no whole entry; one of 8 is too
    // long for the field: neither replaces it.
    store.SetData("m_nLessonType[0]", "\x05\x00", 2, 0, false);
    store.SetData("m_mode[0]", "\x01\0\0\0\x01\0\0\0", 8, 0, false);
    CLessonRecord record;
    record.m_nLessonType = 9;
    record.m_mode = 1;
    // Settings absent from the store keep their values, unlike the absent number m_nMaxErrors.
    record.m_bSettings[3] = 1;
    record.m_nMaxErrors = 5;
    record.m_nWordCount = 44;
    record.m_bTimeFromLength = true;
    // This overload reads from the given store: user 0, lesson index 0.
    record.LoadFromPrefs(store, 0, 0);
    EXPECT_EQ(record.m_nMaxTime, 60);
    EXPECT_EQ(record.m_nMaxErrors, 0) << "absent numbers read 0";
    EXPECT_EQ(record.m_nLessonType, 9);
    EXPECT_EQ(record.m_mode, 1);
    EXPECT_EQ(record.m_bSettings[3], 1);
    EXPECT_EQ(record.m_nWordCount, 44) << "not stored";
    EXPECT_TRUE(record.m_bTimeFromLength) << "not stored";
}

TEST(LessonRecord, DictationMarks)
{
    CLessonRecord record;
    // Positions 0, 5 and 8 hold marks. "d07" gives 7 and "d12" gives 12, while "d3" ends the text
    // with a single digit after its mark and gives 3.
    record.m_strSpecialCont = "d07  d12d3";
    struct Case {
        int pos;
        bool mark;
        int index;
    };
    const Case cases[] = {
        {0, true, 7},   {5, true, 12},   {8, true, 3},  // one digit before the end
        {9, false, -1},                                 // the last character
        {1, false, -1}, {-1, false, -1}, {10, false, -1}, {INT_MIN, false, -1}, {INT_MAX, false, -1},
    };
    // Position 1 is a digit inside a mark, not a mark. Positions outside 0 to 9, from INT_MIN to
    // INT_MAX, are never marks and give index -1.
    for (const Case& c : cases) {
        EXPECT_EQ(record.IsDictationMark(c.pos), c.mark) << c.pos;
        EXPECT_EQ(record.GetDictationIndex(c.pos), c.index) << c.pos;
    }
    // A lone "d" still counts as a mark, but with no digit after it there is no index.
    record.m_strSpecialCont = "d";
    EXPECT_TRUE(record.IsDictationMark(0));
    EXPECT_EQ(record.GetDictationIndex(0), -1) << "a mark at the last position";

    // GetDictationFile fills `name` only for an index inside the list. Index 2 (one past the end),
    // -1 and INT_MAX return false and leave "kept" in place.
    record.m_dictFilenames = {"one.ogg", "two.ogg"};
    TSharedString name = "kept";
    EXPECT_TRUE(record.GetDictationFile(1, name));
    EXPECT_EQ(Str(name), "two.ogg");
    name = "kept";
    for (int index : {2, -1, INT_MAX})
        EXPECT_FALSE(record.GetDictationFile(index, name)) << index;
    EXPECT_EQ(Str(name), "kept");
}

TEST(LessonRecord, FlagsAndSettingsKeepTheirValues)
{
    CLessonRecord record;
    // HasSpecialMode is true when dictation, transcription or setting 0 is on. Each one is turned
    // on here while the other two are off.
    record.SetDictation(true);
    EXPECT_TRUE(record.HasSpecialMode()) << "a dictation hides the text even with setting 0 off";
    record.SetDictation(false);
    record.SetTranscription(true);
    EXPECT_TRUE(record.HasSpecialMode());
    record.SetTranscription(false);
    record.m_bSettings[0] = 2;
    EXPECT_TRUE(record.HasSpecialMode()) << "any value but 0";

    // The stop-on-error getter treats any nonzero flag 0 as on, here -1, while the setter stores
    // exactly 1.
    record.m_bFlags[0] = -1;
    EXPECT_TRUE(record.IsStopOnError());
    record.SetStopOnError(true);
    EXPECT_EQ(record.m_bFlags[0], 1);
    // IsTimed reads flag 19 and likewise takes 7 as on. SetHistoryReplay writes 1 to flag 20.
    record.m_bFlags[19] = 7;
    EXPECT_TRUE(record.IsTimed());
    record.SetHistoryReplay(true);
    EXPECT_EQ(record.m_bFlags[20], 1);
    // Between them, these two setters turn on settings 9 and 15.
    record.SetBackspaceDisabled(true);
    record.SetNotKeptInHistory(true);
    EXPECT_EQ(record.m_bSettings[9], 1);
    EXPECT_EQ(record.m_bSettings[15], 1);
    // IsTimerShown reads setting 4 as a yes or no, while GetSetting6 returns setting 6's value as
    // it stands.
    record.m_bSettings[4] = 1;
    record.m_bSettings[6] = 5;
    EXPECT_TRUE(record.IsTimerShown());
    EXPECT_EQ(record.GetSetting6(), 5);
    // The length comes from the content just set, so "four" gives 4.
    record.SetContent("four");
    EXPECT_EQ(record.GetContentLength(), 4);
}

}  // namespace
