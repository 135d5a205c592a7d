// The keystroke analysis: lessons as (mode, text, typed keys, intervals,
// stop-on-error) against the counters they must leave (every other counter
// is 0), the error log, the session's first interval, the stored 5064-byte
// record at its documented offsets, and the merging into the running
// analyses of a new and of a returning user.
#include "tutor/error_analysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"
#include "tutor/key_tables.h"
#include "tutor/prefs_key.h"
#include "tutor/user_stats.h"

namespace {

using Counters = std::map<int, int32_t>;

// Only counters other than 0 go into the map, so each case lists just those, and an all-zero block
// gives an empty map.
Counters NonZero(const CUserStats::AnalysisBlock& block)
{
    Counters counters;
    for (size_t i = 0; i < block.size(); ++i) {
        if (block[i] != 0)
            counters[static_cast<int>(i)] = block[i];
    }
    return counters;
}

TSharedString Text(const std::string& bytes)
{
    // The string is built with an explicit length, so bytes from 128 up, as in the Latin-1 case,
    // reach the analysis as they are.
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// A lesson of `count` equal keys typed right with these intervals.
struct Lesson {
    int mode = 0;
    std::string text;
    // In every case typed holds one byte per keystroke, and intervals has one entry for each.
    std::string typed;
    std::vector<int32_t> intervals;
    bool stopOnError = false;
};

Lesson Repeated(int mode, char key, int count, std::vector<int32_t> intervals)
{
    // text and typed are the same string, so every key is right. Repeated(1, '5', 250, ...) is 250
    // fives on the ten-key pad.
    const std::string text(static_cast<size_t>(count), key);
    return Lesson{mode, text, text, std::move(intervals), false};
}

std::vector<int32_t> Evenly(int count, int32_t each, int32_t first, int32_t last)
{
    // Evenly(250, 240, 999, 180) gives 248 intervals of 240 between a first of 999 and a last of
    // 180. Once the first counts as 300 ms, the total is 248 * 240 + 300 + 180 = 60000 ms, the
    // same minute as the ten-key case.
    std::vector<int32_t> intervals(static_cast<size_t>(count), each);
    intervals.front() = first;
    intervals.back() = last;
    return intervals;
}

TEST(ErrorAnalysis, CountersOfALesson)
{
    struct Case {
        const char* what;
        Lesson lesson;
        Counters counters;
    };
    // Each case lists only the counters that differ from 0. In the ten-key case, 250 keys at 240
    // ms each take exactly 60000 ms, since the ten-key pad does not fix the first interval.
    const Case cases[] = {
        {"typed right; the first keystroke counts 300 ms",
         {0, "ab", "ab", {1000, 200}},
         {{0, 40},
          {1, 60},
          {26, 40},
          {27, 60},
          {84, 100},
          {85, 100},
          {194, 100},
          {199, 100},
          {202, 100},
          {218, 100},
          {219, 100},
          {1266, 1},
          {1267, 1},
          {1351, 1},
          {1354, 1},
          {1368, 2},
          {1374, 1},
          {1375, 1}}},
        {"\"s\" for \"a\": same row, finger 2 against 1, not the paired key",
         {0, "a", "s", {500}},
         {{26, 40},
          {84, 1},
          {194, 100},
          {199, 1},
          {218, 100},
          {434, 300},
          {1058, 1},
          {1266, 1},
          {1351, 1},
          {1368, 1},
          {1374, 1}}},
        {"\"A\" for \"a\": wrong case, the same key",
         {0, "a", "A", {100}},
         {{26, 40},
          {84, 1},
          {194, 100},
          {199, 100},
          {218, 100},
          {226, 1},
          {434, 300},
          {1266, 1},
          {1351, 1},
          {1368, 1},
          {1374, 1}}},
        {"\"ba\" for \"ab\": a transposition for each, a skipped key for \"a\"",
         {0, "ab", "ba", {1000, 400}},
         {{26, 40},  {27, 30},  {84, 1},    {85, 1},    {194, 100}, {199, 1},  {202, 1},
          {218, 1},  {219, 1},  {434, 300}, {435, 400}, {538, 1},   {746, 1},  {747, 1},
          {1266, 1}, {1267, 1}, {1351, 1},  {1354, 1},  {1368, 2},  {1374, 1}, {1375, 1}}},
        {"a doubled key, errors running past the end of the text",
         {0, "abc", "aabc", {0, 100, 200, 300}},
         {{0, 40},   {26, 40},  {27, 120},  {28, 60},  {84, 100},  {85, 1},    {86, 1},   {194, 100}, {199, 100},
          {201, 1},  {202, 1},  {218, 100}, {219, 50}, {435, 100}, {436, 200}, {643, 1},  {1060, 1},  {1266, 1},
          {1267, 1}, {1268, 1}, {1351, 1},  {1353, 1}, {1354, 1},  {1368, 3},  {1374, 1}, {1375, 2}}},
        {"a backspace first keeps its interval and the position at 0",
         {0, "ab", "\bab", {50, 500, 200}},
         {{0, 24},
          {1, 60},
          {26, 24},
          {27, 60},
          {84, 100},
          {85, 100},
          {194, 100},
          {199, 100},
          {202, 100},
          {218, 100},
          {219, 100},
          {1266, 1},
          {1267, 1},
          {1351, 1},
          {1354, 1},
          {1368, 2},
          {1374, 1},
          {1375, 1}}},
        {"a case-insensitive lesson diverges under stop-on-error: \"A\" is wrong here",
         {0, "ab", "Ab", {10, 200}, true},
         {{1, 255},
          {26, 24},
          {27, 255},
          {84, 1},
          {85, 100},
          {194, 100},
          {199, 1},
          {202, 100},
          {218, 1},
          {219, 100},
          {226, 1},
          {434, 500},
          {1266, 1},
          {1267, 1},
          {1351, 1},
          {1354, 1},
          {1368, 2},
          {1374, 1},
          {1375, 1}}},
        {"Latin-1 characters are neither timed, counted nor classified",
         {0,
          "\xf1"
          "a",
          "\xe9"
          "a",
          {100, 600}},
         {{0, 20},
          {26, 20},
          {84, 100},
          {194, 100},
          {199, 100},
          {218, 100},
          {1266, 1},
          {1351, 1},
          {1368, 1},
          {1374, 1}}},
        {"a wrong digit shows accuracy 5",
         {0, "1", "2", {100}},
         {{53, 40},
          {163, 5},
          {194, 100},
          {199, 100},
          {216, 100},
          {1111, 1},
          {1319, 1},
          {1351, 1},
          {1368, 1},
          {1372, 1}}},
        {"a wrong shifted mark shows accuracy 1, counted under shift",
         {0, "!", "@", {100}},
         {{62, 40},
          {172, 1},
          {196, 100},
          {208, 100},
          {221, 100},
          {1136, 1},
          {1328, 1},
          {1360, 1},
          {1370, 1},
          {1377, 1}}},
        {"a letter only as a capital has no speed",
         {0, "A", "A", {100}},
         {{110, 100}, {196, 100}, {208, 100}, {223, 100}, {1292, 1}, {1360, 1}, {1370, 1}, {1379, 1}}},
        {"a space error reaches the other shift state's counters, which stay at 0",
         {0, "A b", "A\tb", {0, 100, 200}},
         {{1, 60},    {27, 60},   {85, 100},  {110, 100}, {194, 100}, {196, 100}, {197, 100}, {202, 100},
          {207, 100}, {208, 100}, {219, 100}, {223, 100}, {1267, 1},  {1292, 1},  {1354, 1},  {1359, 1},
          {1360, 1},  {1368, 1},  {1370, 1},  {1371, 1},  {1375, 1},  {1379, 2}}},
        {"ten-key: 250 keys in 60000 ms are 250 keys per minute",
         Repeated(1, '5', 250, std::vector<int32_t>(250, 240)),
         {{5, 250}, {31, 250}, {89, 100}, {204, 100}, {1271, 250}, {1356, 250}}},
        {"standard keyboard: the same counts are 50 words per minute",
         Repeated(0, 'a', 250, Evenly(250, 240, 999, 180)),
         {{0, 50},
          {26, 50},
          {84, 100},
          {194, 100},
          {199, 100},
          {218, 100},
          {1266, 250},
          {1351, 250},
          {1368, 250},
          {1374, 250}}},
    };
    for (const Case& c : cases) {
        // Each case gets fresh statistics and the table of its mode: the ten-key table for mode 1,
        // the style-1 table otherwise.
        CUserStats stats;
        const CKeyTable& table = c.lesson.mode == 1 ? GetTenKeyTable() : GetStyle1KeyTable();
        CErrorAnalysis analysis(&stats, &table, c.lesson.mode);
        // The intervals are copied because Analyse may rewrite the first one, which is checked
        // against the case's own value below.
        std::vector<int32_t> intervals = c.lesson.intervals;
        analysis.Analyse(Text(c.lesson.typed), intervals, Text(c.lesson.text), c.lesson.stopOnError);
        EXPECT_EQ(NonZero(analysis.GetBlock()), c.counters) << c.what;
        // Only the standard keyboard's first keystroke (not a backspace) counts 300 ms.
        const bool fixed = c.lesson.mode != 1 && c.lesson.typed[0] != '\b';
        EXPECT_EQ(intervals[0], fixed ? 300 : c.lesson.intervals[0]) << c.what;
        EXPECT_EQ(std::vector<int32_t>(intervals.begin() + 1, intervals.end()),
                  std::vector<int32_t>(c.lesson.intervals.begin() + 1, c.lesson.intervals.end()))
            << c.what;
    }
}

TEST(ErrorAnalysis, TheErrorLog)
{
    // With no statistics the analysis still fills its block and error log, but it has nothing to
    // merge into.
    CErrorAnalysis analysis(nullptr, &GetStyle1KeyTable(), 0);
    std::vector<int32_t> intervals = {0, 100, 200, 300};
    analysis.Analyse("aabc", intervals, "abc", false);
    const CErrorLog& log = analysis.GetErrorLog();
    // The log's entries line up with the keystrokes from the second on, "abc" with intervals 100,
    // 200 and 300. Where the text has run out, expected characters read as zero bytes, hence
    // strings of length 3 that hold \0.
    EXPECT_EQ(log.expected, std::string("bc\0", 3));
    EXPECT_EQ(log.typed, "abc");
    EXPECT_EQ(log.nextExpected, std::string("c\0\0", 3));
    EXPECT_EQ(log.prevExpected, "abc");
    EXPECT_EQ(log.prevCorrect, (std::vector<int32_t>{1, 0, 0}));
    EXPECT_EQ(log.intervals, (std::vector<int32_t>{100, 200, 300}));

    // An empty lesson leaves everything empty and 0.
    std::vector<int32_t> none;
    // An empty lesson with no intervals.
    analysis.Analyse("", none, "", false);
    EXPECT_TRUE(analysis.GetErrorLog().typed.empty());
    EXPECT_TRUE(NonZero(analysis.GetBlock()).empty());
    // Fewer intervals than keystrokes read as 0.
    analysis.Analyse("ab", none, "ab", false);
    // Both intervals of "ab" read as 0 here because none are given.
    EXPECT_EQ(analysis.GetBlock()[CErrorAnalysis::kLetterSpeed], 40);
    EXPECT_EQ(analysis.GetBlock()[CErrorAnalysis::kLetterSpeed + 1], 255) << "no time reads as 1 ms";
}

// The 5064 bytes stored for the user: the record's counters, little-endian,
// at the offsets of their parts.
TEST(ErrorAnalysis, TheStoredRecord)
{
    CUserStats stats;
    // The analysis merges into stats, and stats then writes the record for user 0.
    CErrorAnalysis analysis(&stats, &GetStyle1KeyTable(), 0);
    std::vector<int32_t> intervals = {1000, 400};
    analysis.Analyse("ba", intervals, "ab", false);
    tutor_test::RecordingStore store;
    stats.Save(store, 0, false);
    // The buffer is filled with 0xFF first, so any byte GetData did not write would show.
    std::string bytes(5064, '\xff');
    // Called with no buffer, GetData reports the stored size of 5064. The second call copies the
    // bytes and returns 0.
    ASSERT_EQ(store.GetData(CPrefsKey("m_totalAnal").Index(0), nullptr, 0, 0), 5064);
    ASSERT_EQ(store.GetData(CPrefsKey("m_totalAnal").Index(0), bytes.data(), 5064, 0), 0);
    // Reads four bytes little-endian, with bytes[offset+3] the most significant. Bytes 28 00 00 00
    // give 40.
    auto at = [&](int offset) {
        uint32_t v = 0;
        for (int b = 3; b >= 0; --b)
            v = (v << 8) | static_cast<unsigned char>(bytes[static_cast<size_t>(offset + b)]);
        return static_cast<int32_t>(v);
    };
    struct Offset {
        int offset;
        int32_t value;
    };
    // Counter i sits at offset i*4. Offset 104 is counter 26, the 40 of "a" in the counter cases,
    // and offset 1736 is counter 434, its 300.
    const Offset offsets[] = {
        {0, 0},       // score of "a"
        {104, 40},    // speed of "a"
        {108, 30},    // speed of "b"
        {336, 1},     // accuracy of "a"
        {776, 100},   // hand accuracy, left, unshifted
        {796, 1},     // finger 1
        {808, 1},     // finger 4
        {872, 1},     // row slot 2
        {1736, 300},  // error time of "a"
        {1740, 400},  // error time of "b"
        {2152, 1},    // skipped "a"
        {2984, 1},    // transposed "a"
        {2988, 1},    // transposed "b"
        {3400, 0},    //
        {5060, 0},    // the last counter is not merged
    };
    for (const Offset& o : offsets)
        EXPECT_EQ(at(o.offset), o.value) << o.offset;
    // Every counter equals the analysis, but the text counts after it.
    for (int i = 0; i < CErrorAnalysis::kMergedCount; ++i)
        ASSERT_EQ(at(i * 4), analysis.GetBlock()[static_cast<size_t>(i)]) << i;
}

TEST(ErrorAnalysis, MergesIntoTheRunningAnalyses)
{
    // Each call makes a new analysis on the same statistics, so each call is one more lesson
    // merged into them.
    auto analyse = [](CUserStats& stats, const char* typed, const char* text, std::vector<int32_t> intervals) {
        CErrorAnalysis analysis(&stats, &GetStyle1KeyTable(), 0);
        analysis.Analyse(typed, intervals, text, false);
        return analysis.GetBlock();
    };
    // Copies the mode-0 total analysis when total is true, and the recent one otherwise.
    auto record = [](CUserStats& stats, bool total) {
        CUserStats::AnalysisRecord r{};
        if (total)
            stats.CopyTotalAnalysis(0, r.data());
        else
            stats.CopyRecentAnalysis(0, r.data());
        return r;
    };

    // A new user: the first lesson is both analyses; the second is averaged in.
    CUserStats fresh;
    const CUserStats::AnalysisBlock first = analyse(fresh, "ab", "ab", {0, 200});  // scores 40 and 60
    EXPECT_EQ(fresh.GetExerciseCount(), 1);
    EXPECT_EQ(fresh.GetDoneLessons(0), 1);
    EXPECT_EQ(record(fresh, false)[0], 40);
    EXPECT_EQ(record(fresh, true)[1], 60);
    CUserStats::AnalysisBlock last{};
    fresh.CopyLastAnalysis(0, last.data());
    EXPECT_EQ(last, first) << "the whole block, text counts included";

    // Averaged with the first lesson: (40 + 12) / 2 = 26 for "a" and (60 + 40) / 2 = 50 for "b".
    analyse(fresh, "ba", "ba", {0, 1000});  // "b" first: scores 12 and 40
    EXPECT_EQ(fresh.GetExerciseCount(), 2);
    EXPECT_EQ(fresh.GetDoneLessons(0), 2);
    EXPECT_EQ(record(fresh, false)[0], 26);
    EXPECT_EQ(record(fresh, false)[1], 50);
    EXPECT_EQ(record(fresh, true)[0], 26) << "still every lesson of the user: a copy";
    EXPECT_EQ(record(fresh, true)[1], 50);
    EXPECT_EQ(record(fresh, true)[1], 50);

    // A returning user with four lessons: this run's first lesson is the
    // recent analysis and weighs one against four in the total.
    CUserStats returning;
    // The returning user has a total of 50 for "a" and 9 for "c", a recent 10 for "a", and four
    // lessons done.
    CUserStats::AnalysisRecord stored{};
    stored[0] = 50;
    stored[2] = 9;  // "c", not in this lesson: kept
    returning.SetTotalAnalysis(0, stored.data());
    stored[0] = 10;
    returning.SetRecentAnalysis(0, stored.data());
    returning.AddDoneLessons(0, 4);
    // One lesson of "ab" scores 40 and 60, the same scores as the new user's first lesson.
    analyse(returning, "ab", "ab", {0, 200});
    EXPECT_EQ(returning.GetDoneLessons(0), 5);
    EXPECT_EQ(record(returning, false)[0], 40) << "a new run starts the recent analysis over";
    EXPECT_EQ(record(returning, false)[2], 0);
    EXPECT_EQ(record(returning, true)[0], 48) << "(4 x 50 + 40) / 5";
    EXPECT_EQ(record(returning, true)[1], 60) << "where the total has 0 the recent value is taken";
    EXPECT_EQ(record(returning, true)[2], 9);

    // The ten-key analysis goes to the ten-key statistics only.
    CErrorAnalysis tenKey(&returning, &GetTenKeyTable(), 1);
    // A ten-key lesson on the same statistics must count under mode 1 and leave mode 0's five
    // lessons as they were.
    std::vector<int32_t> intervals = {240};
    tenKey.Analyse("5", intervals, "5", false);
    EXPECT_EQ(returning.GetDoneLessons(1), 1);
    EXPECT_EQ(returning.GetDoneLessons(0), 5);
}

TEST(ErrorAnalysis, ClearEmptiesTheBlockAndLeavesTheStatistics)
{
    // Clear empties the analysis's own block, but the lesson it already merged stays counted in
    // the statistics.
    CUserStats stats;
    CErrorAnalysis analysis(&stats, &GetStyle1KeyTable(), 0);
    std::vector<int32_t> intervals = {0, 200};
    analysis.Analyse("ab", intervals, "ab", false);
    analysis.Clear();
    EXPECT_TRUE(NonZero(analysis.GetBlock()).empty());
    EXPECT_EQ(stats.GetDoneLessons(0), 1);
}

}  // namespace
