// The user statistics: the formulas every speed and accuracy figure uses, the
// merging of analyses, adding lessons, and how the record is stored and read
// back (also from stores it did not write).
#include "tutor/user_stats.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/prefs_key.h"

namespace {

using tutor_test::RecordingStore;
using tutor_test::StoreWrite;
using tutor_test::Str;
using tutor_test::TutorEnvironment;

// ---------------------------------------------------------------------------
// Formulas

TEST(UserStatsFormulas, AccuracyAndPercent)
{
    // CalcAccuracy is (chars - errors) / chars with a floor of 0, and 0 when nothing was typed.
    // The percent rounds half up. It is pulled to 99 when rounding would hide an error, and to 1
    // when rounding would hide a correct character.
    struct Case {
        int chars;
        int errors;
        double accuracy;
        int percent;
    };
    const Case cases[] = {
        {0, 0, 0.0, 0},         // nothing typed
        {0, 3, 0.0, 0},         // errors without characters
        {4, 0, 1.0, 100},       // no error
        {3, 1, 2.0 / 3, 67},    // 66.67 rounds up
        {8, 1, 0.875, 88},      // 87.5 rounds half up
        {200, 1, 0.995, 99},    // rounds to 100, but there was an error
        {1000, 999, 0.001, 1},  // rounds to 0, but one character was right
        {10, 10, 0.0, 0},       // every character wrong
        {10, 20, 0.0, 0},       // more errors than characters
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so 2.0 / 3 matches however the
    // division is ordered.
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(CUserStats::CalcAccuracy(c.chars, c.errors), c.accuracy) << c.chars << "," << c.errors;
        EXPECT_EQ(CUserStats::CalcAccuracyPercent(c.chars, c.errors), c.percent) << c.chars << "," << c.errors;
    }
}

// Mode 1 is chars x 60000 / ms. Other modes divide that by five more, for example 7 x 12000 / 1000
// = 84. The product is formed wider than 32 bits, truncated toward zero and clamped to the int
// range; zero time gives 0. The adjusted speed multiplies the integer speed by the accuracy, adds
// 0.5 and truncates toward zero. So 22.5 becomes 23, 59.4 becomes 59, and a negative speed moves
// one toward zero (-1714 becomes -1713, INT_MIN becomes INT_MIN + 1).
TEST(UserStatsFormulas, SpeedAndAdjustedSpeed)
{
    struct Case {
        int mode;
        int chars;
        int errors;
        int ms;
        int wpm;
        int adjusted;
    };
    const Case cases[] = {
        {0, 250, 0, 60000, 50, 50},                 // words of five characters
        {1, 250, 0, 60000, 250, 250},               // keys per minute on the ten-key pad
        {7, 250, 0, 60000, 50, 50},                 // any other mode counts as the keyboard
        {0, 250, 0, 0, 0, 0},                       // no time
        {1, 5, 2, 0, 0, 0},                         // no time
        {0, 7, 0, 1000, 84, 84},                    // 420000 / 5000
        {1, 40, 10, 80000, 30, 23},                 // 30 at accuracy 0.75: 22.5 rounds up
        {0, 600, 6, 120000, 60, 59},                // 60 x 0.99 = 59.4
        {0, 100, 150, 60000, 20, 0},                // every character wrong
        {0, 1, 0, -7, -1714, -1713},                // truncated toward zero
        {0, 1000000, 0, 60000, 200000, 200000},     // chars x 60000 does not fit in 32 bits
        {1, 1000000, 0, 60000, 1000000, 1000000},   //
        {0, 1000000, 0, 1, INT_MAX, INT_MAX},       // a speed beyond 32 bits is clamped
        {0, 1000000, 0, -1, INT_MIN, INT_MIN + 1},  //
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CUserStats::CalcWpm(c.mode, c.chars, c.ms), c.wpm) << c.mode << "," << c.chars << "," << c.ms;
        EXPECT_EQ(CUserStats::CalcAdjustedWpm(c.mode, c.chars, c.errors, c.ms), c.adjusted)
            << c.mode << "," << c.chars << "," << c.errors << "," << c.ms;
    }
}

// ---------------------------------------------------------------------------
// Merging

TEST(UserStatsMerge, WeightedMeansOfTheNonZeroCounters)
{
    // Each counter becomes (old x oldWeight + new x newWeight) / (oldWeight + newWeight), computed
    // wide and truncated toward zero. Example: (3 x 10 + 1 x 20) / 4 = 12. A zero counter on one
    // side takes the other side's value, and a zero weight copies the other row. In every case
    // here the return value is the truncated mean of the merged row, for example (6 + 10 + 6) / 3
    // = 7.
    struct Case {
        const char* what;
        int oldWeight;
        std::vector<int32_t> old;
        int newWeight;
        std::vector<int32_t> newer;
        int result;
        std::vector<int32_t> merged;
    };
    const Case cases[] = {
        {"weighted, truncated", 3, {10}, 1, {20}, 12, {12}},
        {"old counter 0", 3, {0}, 1, {20}, 20, {20}},
        {"new counter 0", 3, {10}, 1, {0}, 10, {10}},
        {"negative means truncate toward zero", 1, {-3}, 1, {-4}, -3, {-3}},
        {"old weight 0 copies the new", 0, {5, 6}, 4, {7, 8}, 7, {7, 8}},
        {"new weight 0 copies the old", 4, {5, 6}, 0, {7, 8}, 5, {5, 6}},
        {"mixed row", 1, {0, 10, 4}, 1, {6, 0, 8}, 7, {6, 10, 6}},
        {"weight x value beyond 32 bits", 100000, {100000}, 100000, {300000}, 200000, {200000}},
        {"largest weights and values", INT_MAX, {INT_MAX}, INT_MAX, {INT_MAX}, INT_MAX, {INT_MAX}},
        {"smallest weights and values", INT_MIN, {INT_MIN}, INT_MIN, {INT_MIN}, INT_MIN, {INT_MIN}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> old = c.old;
        // out starts at 99 so a slot the merge forgot to write would show.
        std::vector<int32_t> out(c.old.size(), 99);
        const int count = static_cast<int>(c.old.size());
        EXPECT_EQ(CUserStats::MergeAverages(out.data(), old.data(), c.oldWeight, c.newer.data(), c.newWeight, count),
                  c.result)
            << c.what;
        EXPECT_EQ(out, c.merged) << c.what;
        EXPECT_EQ(old, c.old) << c.what << ": old stays when out is given";

        // Without out the result replaces old.
        EXPECT_EQ(CUserStats::MergeAverages(nullptr, old.data(), c.oldWeight, c.newer.data(), c.newWeight, count),
                  c.result)
            << c.what;
        EXPECT_EQ(old, c.merged) << c.what;
    }
}

TEST(UserStatsMerge, CancellingWeightsAndNoCounters)
{
    int32_t old[1] = {5};
    int32_t newer[1] = {7};
    int32_t out[1] = {99};
    // Weights summing to zero, including INT_MIN + 1 with INT_MAX, return 0 and write nothing. The
    // sum is taken without overflow. A count of 0 returns -1.
    EXPECT_EQ(CUserStats::MergeAverages(out, old, 2, newer, -2, 1), 0);
    EXPECT_EQ(out[0], 99) << "nothing is merged when the weights cancel out";
    EXPECT_EQ(CUserStats::MergeAverages(out, old, INT_MIN + 1, newer, INT_MAX, 1), 0);
    EXPECT_EQ(CUserStats::MergeAverages(out, old, 1, newer, 1, 0), -1);
    EXPECT_EQ(out[0], 99);
}

// ---------------------------------------------------------------------------
// Adding lessons

// What a store says of mode 0 after a save.
struct Saved {
    // List lengths for mode 0, read back from a save; -1 when the size key is absent.
    int sessions;
    int lessons;
};

Saved SavedCounts(const CUserStats& stats)
{
    // A fresh store per call, so the counts reflect only this save. Keys have the form
    // m_ARRSessionStats[0].size().
    RecordingStore store;
    stats.Save(store, 0, false);
    return {store.GetInt(CPrefsKey("m_ARRSessionStats").Index(0).Size(), -1, 0),
            store.GetInt(CPrefsKey("m_allLessonStats").Index(0).Size(), -1, 0)};
}

// Kind 0 adds to the totals and the session list but makes no lesson record. Kind 2 makes a record
// but leaves the totals alone. Kinds 3 and 5 do both. Totals after both sessions: 750 characters
// in 120000 ms gives 750 x 12000 / 120000 = 75, and 740 right of 750 gives 98.67, rounded to 99.
TEST(UserStatsAdding, KindsDecideTotalsAndReportRecords)
{
    TutorEnvironment env;
    struct Case {
        int kind;
        bool countsInTotals;
        bool makesRecord;
    };
    const Case cases[] = {{0, true, false}, {2, false, true}, {3, true, true}, {5, true, true}};
    for (const Case& c : cases) {
        CUserStats stats;
        // Arguments: mode, errors, milliseconds, characters, kind, title, practised characters,
        // goal.
        stats.AddSession(0, 10, 60000, 500, 3, "first", "asdf", 20);  // totals: 500 chars, 10 errors, 60 s
        const Saved before = SavedCounts(stats);
        const int wpmBefore = stats.GetTotalWpm(0);

        stats.AddSession(0, 0, 60000, 250, c.kind, "second", "jkl", 25);
        const Saved after = SavedCounts(stats);
        EXPECT_EQ(after.sessions - before.sessions, c.countsInTotals ? 1 : 0) << "kind " << c.kind;
        EXPECT_EQ(after.lessons - before.lessons, c.makesRecord ? 1 : 0) << "kind " << c.kind;
        EXPECT_EQ(stats.GetTotalPracticeTime(0), 120000) << "every kind counts as practice";
        if (c.countsInTotals) {
            EXPECT_EQ(stats.GetTotalWpm(0), 75) << "750 characters in two minutes";
            EXPECT_EQ(stats.GetTotalAccuracyPercent(0), 99) << "740 of 750";
        } else {
            EXPECT_EQ(stats.GetTotalWpm(0), wpmBefore);
        }
        // Index 0 is the all-zero record a reset leaves, so mode 1 still holds only that one.
        EXPECT_EQ(stats.GetLastLessonStatIndex(1), 0) << "the other mode is untouched";
    }
}

// The added lesson is record 1, after the reset's zero record. 600 characters in 120 s gives 60,
// and accuracy 0.99 gives 59.4 + 0.5, truncated to 59. As the only real lesson, its best speed and
// best accuracy are its own. The date uses the environment's today with a four-digit year.
TEST(UserStatsAdding, AReportRecordHoldsTheLesson)
{
    TutorEnvironment env;
    CUserStats stats;
    // The literal is split after \xf1 because a hex escape would otherwise absorb the following a.
    stats.AddSession(0, 6, 120000, 600, 3, "Lecci\xf3n 5",
                     "\xf1"
                     "a",
                     30);

    CLessonStat stat;
    ASSERT_TRUE(stats.GetLessonStat(1, 0, stat));
    EXPECT_EQ(stat.nErrors, 6);
    EXPECT_EQ(stat.amtTime, 120000);
    EXPECT_EQ(stat.nKeystrokes, 600);
    EXPECT_EQ(Str(stat.nDate), "03/07/2024");
    EXPECT_EQ(stat.eType, 3);
    EXPECT_EQ(stat.nWpm, 60);
    EXPECT_EQ(stat.nAwpm, 59);
    EXPECT_EQ(stat.nGoal, 30);
    EXPECT_EQ(stat.nBestAwpm, 59);
    EXPECT_EQ(stat.nBestAccuracy, 99);
    EXPECT_EQ(Str(stat.strChars), "\xf1"
                                  "a");
    EXPECT_EQ(Str(stat.strTitle), "Lecci\xf3n 5");
    EXPECT_EQ(stats.GetLessonStatAdjustedWpm(1, 0), 59);

    // Negative speeds (a clock that ran backwards) are stored, the best
    // figures never below 0.
    stats.AddSession(0, 0, -60000, 100, 1, "", "", 0);
    // 100 x 12000 / -60000 = -20 is stored as it is, while the best speed is held at 0.
    ASSERT_TRUE(stats.GetLessonStat(2, 0, stat));
    EXPECT_EQ(stat.nWpm, -20);
    EXPECT_EQ(stat.nBestAwpm, 0);
}

TEST(UserStatsAdding, PracticeTimeAndSumsSaturate)
{
    TutorEnvironment env;
    CUserStats stats;
    // Practice time stops at INT_MAX instead of wrapping, and only the mode given changes.
    stats.AddPracticeTime(1, INT_MAX);
    stats.AddPracticeTime(1, 5);
    EXPECT_EQ(stats.GetTotalPracticeTime(1), INT_MAX);
    EXPECT_EQ(stats.GetTotalPracticeTime(0), 0);

    // Both sums stop at INT_MAX, so the speed becomes INT_MAX x 60000 / INT_MAX = 60000 keys per
    // minute.
    stats.AddSession(1, 0, INT_MAX, INT_MAX, 0, "", "", 0);
    stats.AddSession(1, 0, INT_MAX, INT_MAX, 0, "", "", 0);
    EXPECT_EQ(stats.GetTotalWpm(1), 60000) << "the sums stop at the 32-bit limit";
}

TEST(UserStatsReaders, IndexesOutOfRange)
{
    TutorEnvironment env;
    CUserStats stats;
    // The reset record plus this one makes index 1 the last. Every index outside 0..1, including
    // the int extremes, reads as 0, and GetLessonStat returns false without writing to out.
    stats.AddSession(0, 1, 60000, 100, 4, "", "", 0);
    const int index = stats.GetLastLessonStatIndex(0);
    ASSERT_EQ(index, 1);
    EXPECT_EQ(stats.GetLessonStatType(index, 0), 4);
    for (int bad : {-1, index + 1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(stats.GetLessonStatErrors(bad, 0), 0) << bad;
        EXPECT_EQ(stats.GetLessonStatTime(bad, 0), 0) << bad;
        EXPECT_EQ(stats.GetLessonStatChars(bad, 0), 0) << bad;
        EXPECT_EQ(stats.GetLessonStatType(bad, 0), 0) << bad;
        EXPECT_EQ(stats.GetLessonStatAdjustedWpm(bad, 0), 0) << bad;
        CLessonStat out;
        out.nGoal = 77;
        EXPECT_FALSE(stats.GetLessonStat(bad, 0, out)) << bad;
        EXPECT_EQ(out.nGoal, 77) << "untouched";
    }
}

// ---------------------------------------------------------------------------
// Storage

std::vector<std::string> ModeKeys(int mode, int lessons, int sessions)
{
    // The order a save writes one mode's keys: done lessons, practice time, lesson list size,
    // twelve fields per lesson, session list size, each session, then four block keys.
    // m_doneLessons appears at the start and again among the blocks, as the save writes it.
    const std::string m = "[" + std::to_string(mode) + "]";
    std::vector<std::string> keys = {"m_doneLessons" + m, "m_TotalPracticeTimeStats" + m,
                                     "m_allLessonStats" + m + ".size()"};
    for (int i = 0; i < lessons; ++i) {
        const std::string entry = "m_allLessonStats" + m + "[" + std::to_string(i) + "].";
        for (const char* field : {"nErrors", "amtTime", "eType", "nKeystrokes", "nWpm", "nAwpm", "nGoal", "nBestAwpm",
                                  "nBestAccuracy", "nDate", "strChars", "strTitle"})
            keys.push_back(entry + field);
    }
    keys.push_back("m_ARRSessionStats" + m + ".size()");
    for (int i = 0; i < sessions; ++i)
        keys.push_back("m_ARRSessionStats" + m + "[" + std::to_string(i) + "]");
    for (const char* name : {"m_doneLessons", "m_lessonStats", "m_totalStats", "m_totalAnal"})
        keys.push_back(name + m);
    return keys;
}

TEST(UserStatsStorage, GoldenKeyListWithTheFlushLast)
{
    TutorEnvironment env;
    env.AddUsers({"Ann"});
    for (bool flush : {false, true}) {
        CUserStats stats;                                    // its first save sets every entry
        stats.AddSession(1, 1, 1000, 10, 3, "t", "c", 100);  // mode 1: two lessons, two sessions
        env.store->writes.clear();
        env.store->fileWrites = 0;
        stats.Save(flush);

        // The flying-game key comes first. Mode 0 holds one lesson and one session (the reset
        // record); mode 1 holds two of each. dummyvalue comes last.
        std::vector<std::string> expected = {"m_nDestForFlyingGame"};
        for (const std::string& key : ModeKeys(0, 1, 1))
            expected.push_back(key);
        for (const std::string& key : ModeKeys(1, 2, 2))
            expected.push_back(key);
        expected.push_back("dummyvalue");
        EXPECT_EQ(env.store->Keys(), expected);
        for (size_t i = 0; i < env.store->writes.size(); ++i) {
            const StoreWrite& write = env.store->writes[i];
            // The save without a store writes for user 0, and flushes only on its last write.
            EXPECT_EQ(write.user, 0) << write;
            EXPECT_EQ(write.flush, flush && i + 1 == env.store->writes.size()) << write;
        }
        EXPECT_EQ(env.store->fileWrites, flush ? 1 : 0);
    }
    // Block sizes: a session is three integers, the analysis 1266.
    EXPECT_EQ(env.store->GetData("m_ARRSessionStats[1][1]", nullptr, 0, 0), 12);
    EXPECT_EQ(env.store->GetData("m_totalAnal[0]", nullptr, 0, 0), 5064);
    int32_t session[3] = {};
    // m_lessonStats holds the last session as errors, milliseconds, characters: 1, 1000, 10 here.
    ASSERT_EQ(LoadInt32Block(*env.store, "m_lessonStats[1]", session, 3, 0), 3);
    EXPECT_EQ(session[0], 1);
    EXPECT_EQ(session[1], 1000);
    EXPECT_EQ(session[2], 10);
}

// The list entries a save sets, as "lessons[mode][index]" and
// "sessions[mode][index]".
std::vector<std::string> EntriesSet(const RecordingStore& store)
{
    // A lesson entry is counted once, through its nErrors field, and its index text lies between
    // the 16-character prefix and the 8-character suffix. Session keys other than the size key are
    // taken after their 17-character prefix.
    std::vector<std::string> entries;
    for (const StoreWrite& write : store.writes) {
        const std::string& key = write.key;
        if (key.rfind("m_allLessonStats", 0) == 0 && key.size() > 8 && key.compare(key.size() - 8, 8, ".nErrors") == 0)
            entries.push_back("lessons" + key.substr(16, key.size() - 16 - 8));
        else if (key.rfind("m_ARRSessionStats", 0) == 0 && key.find(".size()") == std::string::npos)
            entries.push_back("sessions" + key.substr(17));
    }
    return entries;
}

// A save sets the entries added since the last save to the same store and
// user; everything when it cannot know what the store holds.
TEST(UserStatsStorage, ASaveSetsTheEntriesChangedSinceTheLast)
{
    // Each case saves a fresh object, changes something, then saves again with a flush and lists
    // which entries that second save set. A null target stands for saving to a different store. A
    // changed user, a reload, a different store or a store that lost the user make the save write
    // everything. A stored list shorter than the object's rewrites only the missing entries. A
    // stored length that grew does not rewrite old entries.
    TutorEnvironment env;
    struct Case {
        const char* what;
        std::function<void(CUserStats&, RecordingStore&, RecordingStore*&, int&)> between;
        std::vector<std::string> entries;
    };
    const std::vector<std::string> all = {"lessons[0][0]",  "lessons[0][1]", "sessions[0][0]",
                                          "sessions[0][1]", "lessons[1][0]", "sessions[1][0]"};
    const Case cases[] = {
        {"nothing changed", [](CUserStats&, RecordingStore&, RecordingStore*&, int&) {}, {}},
        {"a lesson",
         [](CUserStats& stats, RecordingStore&, RecordingStore*&, int&) {
             // Kind 3 adds both a record and a session, so entry 2 of each list.
             stats.AddSession(0, 0, 1000, 10, 3, "new", "", 10);
         },
         {"lessons[0][2]", "sessions[0][2]"}},
        {"a speed test and a lesson without a record",
         [](CUserStats& stats, RecordingStore&, RecordingStore*&, int&) {
             // Kind 2 adds only the lesson record and kind 0 only the session, so each list gains
             // one entry.
             stats.AddSession(1, 0, 1000, 10, 2, "speed", "", 10);
             stats.AddSession(1, 0, 1000, 10, 0, "other", "", 10);
         },
         {"lessons[1][1]", "sessions[1][1]"}},
        {"a reset (a new player)",
         [](CUserStats& stats, RecordingStore&, RecordingStore*&, int&) { stats.Reset(); },
         {"lessons[0][0]", "sessions[0][0]", "lessons[1][0]", "sessions[1][0]"}},
        {"loaded again", [](CUserStats& stats, RecordingStore& store, RecordingStore*&, int&) { stats.Load(store, 0); },
         all},
        {"another user", [](CUserStats&, RecordingStore&, RecordingStore*&, int& user) { user = 1; }, all},
        {"another store", [](CUserStats&, RecordingStore&, RecordingStore*& target, int&) { target = nullptr; }, all},
        {"the store lost the user",
         [](CUserStats&, RecordingStore& store, RecordingStore*&, int&) {
             store.DeleteUser(0);
             store.SetString("name", "Ann", 0, false);
         },
         all},
        {"the store holds a shorter list",
         [](CUserStats&, RecordingStore& store, RecordingStore*&, int&) {
             store.SetInt("m_allLessonStats[0].size()", 1, 0, false);
         },
         {"lessons[0][1]"}},
        {"a lesson after the store's list grew",
         [](CUserStats& stats, RecordingStore& store, RecordingStore*&, int&) {
             store.SetInt("m_allLessonStats[0].size()", 5, 0, false);
             stats.AddSession(0, 0, 1000, 10, 3, "new", "", 10);
         },
         {"lessons[0][2]", "sessions[0][2]"}},
    };
    for (const Case& c : cases) {
        RecordingStore store;
        RecordingStore other;
        CUserStats stats;
        // With the reset record, mode 0 holds two of each and mode 1 one.
        stats.AddSession(0, 1, 2000, 20, 3, "first", "ab", 10);  // mode 0: two of each, mode 1: one
        stats.Save(store, 0, false);

        RecordingStore* target = &store;
        int user = 0;
        c.between(stats, store, target, user);
        if (target == nullptr)
            target = &other;
        target->writes.clear();
        stats.Save(*target, user, true);
        EXPECT_EQ(EntriesSet(*target), c.entries) << c.what;
        // Even a save that skips every entry writes dummyvalue last.
        EXPECT_EQ(target->Keys().back(), "dummyvalue") << c.what;

        // Whatever was skipped, the store holds what a store that took every
        // entry holds.
        CUserStats loaded;
        // Round-trip check: what the target holds, loaded and saved again, must equal a full save
        // of the object that was saved.
        loaded.Load(*target, user);
        RecordingStore fromStore;
        loaded.Save(fromStore, user, false);
        RecordingStore whole;
        stats.Save(whole, user, false);
        EXPECT_EQ(fromStore.Prefs().WriteChunks(), whole.Prefs().WriteChunks()) << c.what;
    }
}

TEST(UserStatsStorage, SaveLoadSaveKeepsEveryValue)
{
    TutorEnvironment env;
    CUserStats stats;
    stats.AddSession(0, 3, 45000, 321, 3, "Title \xe9", "ab", 40);
    stats.AddSession(1, 2, 30000, 500, 2, "Speed", "", 150);
    stats.AddDoneLessons(0, 4);
    stats.AddDoneLessons(1, 9);
    CUserStats::AnalysisRecord total;
    // i x 7 - 3000 gives each slot its own value, negative and positive, so a shifted or cut copy
    // would show.
    for (int i = 0; i < CUserStats::kAnalysisRecordCount; ++i)
        total[static_cast<size_t>(i)] = i * 7 - 3000;
    stats.SetTotalAnalysis(1, total.data());

    RecordingStore first;
    stats.Save(first, 0, true);
    CUserStats loaded;
    loaded.Load(first, 0);
    RecordingStore second;
    loaded.Save(second, 0, true);
    // Key order must match too, not only the content.
    EXPECT_EQ(first.Prefs().WriteChunks(), second.Prefs().WriteChunks());
    EXPECT_EQ(first.Keys(), second.Keys());

    CUserStats::AnalysisRecord back{};
    loaded.CopyTotalAnalysis(1, back.data());
    EXPECT_EQ(back, total);
    EXPECT_EQ(loaded.GetDoneLessons(1), 9);
}

TEST(UserStatsStorage, AUserWithoutStatisticsInheritsNothing)
{
    TutorEnvironment env;
    CUserStats stats;
    // A new object holds one all-zero record per mode.
    EXPECT_EQ(stats.GetLastLessonStatIndex(0), 0) << "a reset leaves one all-zero record";

    // What the previous user left in the record.
    stats.AddSession(0, 5, 60000, 300, 3, "x", "y", 20);
    CUserStats::AnalysisBlock block;
    block.fill(5);
    stats.SetLastAnalysis(0, block.data());
    stats.SetRecentAnalysis(0, block.data());
    stats.SetTotalAnalysis(0, block.data());
    stats.CountExercise();
    stats.AddDoneLessons(0, 3);

    RecordingStore empty;
    empty.SetString("name", "Bob", 0, false);
    // The store has a name but no statistics keys. Loading it clears every list, block, count and
    // total left by the previous user, so the last index is -1 rather than 0.
    stats.Load(empty, 0);

    CUserStats::AnalysisBlock last;
    CUserStats::AnalysisRecord recent;
    CUserStats::AnalysisRecord total;
    stats.CopyLastAnalysis(0, last.data());
    stats.CopyRecentAnalysis(0, recent.data());
    stats.CopyTotalAnalysis(0, total.data());
    for (int mode : {0, 1}) {
        EXPECT_EQ(stats.GetLastLessonStatIndex(mode), -1);
        EXPECT_EQ(stats.GetTotalWpm(mode), 0);
        EXPECT_EQ(stats.GetTotalAccuracyPercent(mode), 0);
        EXPECT_EQ(stats.GetTotalPracticeTime(mode), 0);
        EXPECT_EQ(stats.GetDoneLessons(mode), 0);
    }
    EXPECT_EQ(stats.GetExerciseCount(), 0);
    EXPECT_EQ(last, CUserStats::AnalysisBlock{});
    EXPECT_EQ(recent, CUserStats::AnalysisRecord{});
    EXPECT_EQ(total, CUserStats::AnalysisRecord{});
    const Saved saved = SavedCounts(stats);
    EXPECT_EQ(saved.sessions, 0);
    EXPECT_EQ(saved.lessons, 0);

    // The first lesson after that is record 0.
    stats.AddSession(0, 0, 60000, 100, 3, "", "", 20);
    EXPECT_EQ(stats.GetLastLessonStatIndex(0), 0);
    EXPECT_EQ(stats.GetTotalWpm(0), 20);
}

// 64-bit FNV-1a of the bytes: the fingerprint kept of a prefs file.
uint64_t Fingerprint(const std::string& bytes)
{
    // The standard 64-bit FNV offset basis and prime. Each byte is XORed in before the multiply,
    // and the product wraps modulo 2^64 as unsigned arithmetic does.
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}

// The prefs file of a user's life of `lessons` lessons, saved after each as
// the end of a lesson saves: the first half on the record object that started
// empty; then that object becomes a new player (user 1) for one lesson, and
// user 0 logs in again, so the same object loads what the store holds and
// goes on with the second half. The last save flushes.
std::string FileAfterLessons(int lessons)
{
    // Both users get a name before anything is saved. The switch at lessons / 2 happens before
    // lesson 500 of 1000, before the only lesson when there is one, and never when there are none.
    CPrefsFileStore store(tutor_test::MemoryPrefs());
    store.SetString("name", "Ann", 0, false);
    store.SetString("name", "Ben", 1, false);
    CUserStats stats;
    stats.Save(store, 0, false);
    CUserStats::AnalysisRecord analysis{};
    for (int i = 0; i < lessons; ++i) {
        if (i == lessons / 2) {
            stats.Reset();
            stats.AddSession(0, 1, 50000, 200, 3, "Welcome", "fj", 10);
            stats.Save(store, 1, false);
            stats.Load(store, 0);
        }
        // Every fifth lesson is in mode 1. The other fields cycle through the moduli so titles,
        // kinds, goals and empty or filled character strings all vary.
        const int mode = i % 5 == 4 ? 1 : 0;
        const TSharedString title = TSharedString::Format("Lesson %d \xe9", i);
        stats.AddSession(mode, i % 9, 30000 + 37 * i, 120 + i % 90, i % 6, title, i % 3 == 0 ? "" : "asdf", 20 + i % 4);
        stats.AddDoneLessons(mode, 1);
        // Every tenth lesson sets one analysis slot to i + 1 and stores the whole record for that
        // mode.
        if (i % 10 == 0) {
            analysis[static_cast<size_t>(i % CUserStats::kAnalysisRecordCount)] = i + 1;
            stats.SetTotalAnalysis(mode, analysis.data());
        }
        // Only the last save flushes.
        stats.Save(store, 0, i + 1 == lessons);
    }
    return store.GetPrefs().WriteChunks();
}

// The file the statistics write stays the same byte for byte, however many
// saves it took to get there. tests/data/tutor/stats_file.golden holds, a line
// a case, the lessons, the file's size and its fingerprint; with
// TOLVA_UPDATE_GOLDEN=1 the test writes it instead.
TEST(UserStatsStorage, FileBytesAfterALifeOfLessons)
{
    TutorEnvironment env;
    const std::string path = TOLVA_TEST_DATA "/tutor/stats_file.golden";
    std::ostringstream made;
    for (int lessons : {0, 1, 1000}) {
        const std::string bytes = FileAfterLessons(lessons);
        // std::hex affects only the fingerprint; std::dec puts the next line's counts back in
        // decimal.
        made << lessons << " " << bytes.size() << " " << std::hex << Fingerprint(bytes) << std::dec << "\n";
    }
    const char* update = std::getenv("TOLVA_UPDATE_GOLDEN");
    // With the variable set to 1 the golden file is rewritten and nothing is compared.
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(path, std::ios::binary) << made.str();
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path << " (TOLVA_UPDATE_GOLDEN=1 makes it)";
    std::ostringstream golden;
    golden << in.rdbuf();
    EXPECT_EQ(made.str(), golden.str());
}

TEST(UserStatsStorage, StoredLengthsAndBlocksThatDoNotFit)
{
    TutorEnvironment env;
    struct Case {
        const char* what;
        int storedLength;
        int entriesPresent;
        int loaded;
        int lastErrors;  // of the last entry loaded
    };
    // A negative length loads nothing, and entries with no length are ignored. A huge length loads
    // only the entries present. A length of 5 with two present loads five records, and the missing
    // ones read as zero.
    const Case cases[] = {
        {"as written", 3, 3, 3, 3},
        {"negative length", -4, 2, 0, 0},
        {"huge length, three entries", INT_MAX, 3, 3, 3},
        {"a length the store's values could hold", 5, 2, 5, 0},  // missing entries read as zero
        {"entries without a length", 0, 3, 0, 0},
    };
    for (const Case& c : cases) {
        RecordingStore store;
        store.SetInt("m_allLessonStats[0].size()", c.storedLength, 0, false);
        store.SetInt("m_ARRSessionStats[0].size()", c.storedLength, 0, false);
        for (int i = 0; i < c.entriesPresent; ++i) {
            // Lesson i stores nErrors i + 1, so a length loaded as written ends with errors equal
            // to the count.
            store.SetInt(CPrefsKey("m_allLessonStats").Index(0).Index(i).Field("nErrors"), i + 1, 0, false);
            const int32_t session[3] = {i, i, i};
            StoreInt32Block(store, CPrefsKey("m_ARRSessionStats").Index(0).Index(i), session, 3, 0);
        }
        CUserStats stats;
        stats.Load(store, 0);
        EXPECT_EQ(stats.GetLastLessonStatIndex(0), c.loaded - 1) << c.what;
        EXPECT_EQ(SavedCounts(stats).sessions, c.loaded) << c.what;
        // When nothing loads, c.loaded - 1 is -1, an index out of range, which reads as 0.
        EXPECT_EQ(stats.GetLessonStatErrors(c.loaded - 1, 0), c.lastErrors) << c.what;
    }

    // A huge length with only its last entry stored makes nothing for the
    // entries that are not there.
    {
        RecordingStore store;
        store.SetInt("m_allLessonStats[1].size()", INT_MAX, 0, false);
        // Only the entry at INT_MAX - 1 exists; the load makes no records for the gap, and the
        // list stays empty.
        store.SetInt(CPrefsKey("m_allLessonStats").Index(1).Index(INT_MAX - 1).Field("nErrors"), 9, 0, false);
        CUserStats stats;
        stats.Load(store, 0);
        EXPECT_EQ(stats.GetLastLessonStatIndex(1), -1);
    }

    // An entry with some fields missing reads them as 0 or empty.
    RecordingStore store;
    // Entry 0 has only a title and entry 1 only an error count; both load, with the absent fields
    // read as 0 or empty.
    store.SetInt("m_allLessonStats[1].size()", 2, 0, false);
    store.SetInt("m_allLessonStats[1][1].nErrors", 4, 0, false);
    store.SetString("m_allLessonStats[1][0].strTitle", "only a title", 0, false);
    CUserStats stats;
    stats.Load(store, 0);
    CLessonStat stat;
    ASSERT_TRUE(stats.GetLessonStat(0, 1, stat));
    EXPECT_EQ(stat.nErrors, 0);
    EXPECT_EQ(Str(stat.strTitle), "only a title");
    EXPECT_EQ(Str(stat.nDate), "");
    EXPECT_EQ(stats.GetLessonStatErrors(1, 1), 4);

    // A short totals block fills what it covers; a long one is not ours.
    const int32_t shortTotals[2] = {5, 60000};
    StoreInt32Block(store, "m_totalStats[0]", shortTotals, 2, 0);
    const int32_t longTotals[4] = {1, 60000, 600, 9};
    StoreInt32Block(store, "m_totalStats[1]", longTotals, 4, 0);
    // The same object loads again, so these totals replace what the earlier Load left.
    stats.Load(store, 0);
    EXPECT_EQ(stats.GetTotalWpm(0), 0) << "characters not covered read 0";
    EXPECT_EQ(stats.GetTotalAccuracyPercent(0), 0);
    EXPECT_EQ(stats.GetTotalWpm(1), 0) << "a 16-byte block is not read";
}

}  // namespace
