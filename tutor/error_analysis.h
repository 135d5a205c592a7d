// CErrorAnalysis: the keystroke analysis of one finished lesson. It walks the
// typed keystrokes against the lesson text, counts how often each key occurs
// in the text and how long the user took for it, sorts every wrong keystroke
// into error kinds (wrong case, skipped key, doubled key, transposed keys, a
// key of the same column or row, the paired key), turns the counts into
// per-key speeds, accuracy percentages and scores, and merges the result into
// the user's running per-mode analyses (CUserStats).
//
// The analysis block is 1382 counters: the analysis record (1266, stored as
// "m_totalAnal[m]" and the like) followed by the counts of the text (116).
// Error-kind arrays are indexed class x 26 + class index, with class 0 small
// letters, 1 capitals, 2 digits, 3 marks. The first counter of each part:
//    0 letter score        26 letter speed       52 digit speed     62 mark speed
//   84 letter accuracy    110 capital accuracy  136 (0)            162 digit accuracy
//  172 mark accuracy      194 hand accuracy     198 finger acc.    216 row accuracy
//  226 wrong case         330 (0)               434 error time     538 skipped key
//  642 doubled key        746 transposition     850 (0)            954 vertical
// 1058 horizontal        1162 paired key
// 1266 small letters     1292 capitals         1318 digits        1328 marks
// 1350 per finger        1368 per hand         1372 per row       (text counts)
// In ten-key mode the digits and "." take the letter slots 0 to 10.
#pragma once

#include <string>
#include <vector>

#include "framework/shared_string.h"
#include "tutor/key_tables.h"
#include "tutor/user_stats.h"

// The wrong keystrokes of a lesson, one entry per error in all six lists.
struct CErrorLog {
    std::string expected;              // the character the text asked for
    std::string typed;                 // the key typed
    std::string nextExpected;          // the character after the expected one (0 past the end)
    std::string prevExpected;          // the character before it (0 at the start)
    std::vector<int32_t> prevCorrect;  // 1 when the keystroke before was right
    std::vector<int32_t> intervals;    // ms since the keystroke before

    void Clear();
};

class CErrorAnalysis {
public:
    // Counter positions in the analysis block.
    enum : int {
        kLetterScore = 0,
        kLetterSpeed = 26,
        kDigitSpeed = 52,
        kMarkSpeed = 62,
        kLetterAccuracy = 84,
        kCapitalAccuracy = 110,
        kDigitAccuracy = 162,
        kMarkAccuracy = 172,
        kHandAccuracy = 194,
        kFingerAccuracy = 198,
        kRowAccuracy = 216,
        kWrongCase = 226,
        kErrorTime = 434,
        kSkippedKey = 538,
        kDoubledKey = 642,
        kTransposition = 746,
        kVertical = 954,
        kHorizontal = 1058,
        kPairedKey = 1162,
        kTextLetters = 1266,
        kTextCapitals = 1292,
        kTextDigits = 1318,
        kTextMarks = 1328,
        kTextFingers = 1350,
        kTextHands = 1368,
        kTextRows = 1372,
    };
    // The counters the running analyses merge (the record but its last).
    static constexpr int kMergedCount = 1265;
    // The interval the first keystroke counts with on the standard keyboard.
    static constexpr int32_t kFirstInterval = 300;

    // Characters whose keys are counted by finger, hand and row, and those of
    // them that are typed with a shift key.
    static constexpr const char* kCountedMarks = "!\"#$%&'()*+,-./^:;<=>?@ ";
    static constexpr const char* kShiftedMarks = "!\"#$%&'()*+:<>^?@";

    // The statistics and the table are not owned. Mode 1 is the ten-key pad,
    // any other value the standard keyboard. The block is not cleared here.
    CErrorAnalysis(CUserStats* statistics, const CKeyTable* keyTable, int mode);

    // All counters 0.
    void Clear();
    // Analyses one lesson and merges the result into the statistics: the
    // typed keystrokes (backspaces included) with the session's interval for
    // each (on the standard keyboard its first entry becomes 300 ms), the
    // text typed against and the lesson's stop-on-error flag.
    void Analyse(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                 bool stopOnError);

    const CUserStats::AnalysisBlock& GetBlock() const { return m_block; }
    const CErrorLog& GetErrorLog() const { return m_errors; }

private:
    void AlignStandard(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                       bool stopOnError);
    void AlignTenKey(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                     bool stopOnError);
    void CountTextKeys(const TSharedString& text);
    void ClassifyErrors();
    void NormaliseStandard();
    void NormaliseTenKey();
    void MergeIntoStatistics();

    // The walk of both alignments; `timeSlot` gives the counter where the
    // time of an expected character goes (-1: it is not timed).
    template <class TimeSlot>
    void Align(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text, bool stopOnError,
               bool firstIntervalFixed, TimeSlot timeSlot);
    void ClassifyStandard(int error, int x, int t, int n, int p, int u);
    void ClassifyTenKey(int x, int t, int n, int u);
    // The error kinds that letters, digits and marks share (same column, same
    // row, paired key, wrong case, skipped, doubled and transposed keys), in
    // the arrays of class `slot`.
    void CountErrorKinds(int slot, int index, int x, int t, int n, int p, int u, bool prevCorrect);

    const CKeyEntry& Key(int code) const { return LookupKey(*m_keyTable, code); }
    // A counter by position; a position outside the block reaches a scratch
    // counter that nothing reads.
    int32_t& At(int position);
    // Turns the count of correct occurrences at `position` into a percent of
    // the occurrences at `countPosition`, when there are any; a percent of 0
    // is stored as `zeroAs`.
    void MakePercent(int position, int countPosition, int32_t zeroAs);
    // Takes one from a count of correct occurrences, which never goes below 0.
    void TakeCorrect(int position);
    bool IsCountedMark(int c) const;
    bool IsShiftedMark(int c) const;

    CUserStats* m_statistics;
    const CKeyTable* m_keyTable;
    int m_mode;
    TSharedString m_countedMarks;
    TSharedString m_shiftedMarks;
    CUserStats::AnalysisBlock m_block{};
    int32_t m_scratch = 0;
    int32_t m_shiftState = 0;
    CErrorLog m_errors;
};
