/*
 * Compares what the learner typed with the lesson text and turns the result into per-key,
 * per-finger, per-hand and per-row counters in one block, `m_block`, addressed through the k*
 * positions. Analyse runs the steps in a fixed order. Alignment sums key times and logs each wrong
 * keystroke in `m_errors`. CountTextKeys counts how often the text holds each key. ClassifyErrors
 * starts each accuracy counter at its text count and takes one off per error, also counting the
 * kinds of error. Normalising then makes speeds and percentages, and the block is merged into the
 * user's statistics. `m_shiftState` is carried from one character to the next through counting and
 * classifying.
 */
#include "tutor/error_analysis.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "tutor/special_keys.h"

namespace {

// Characters are read as unsigned bytes and classified as in the C locale:
// Latin-1 letters and marks are none of these.
bool IsSmallLetter(int c)
{
    return c >= 'a' && c <= 'z';
}

bool IsCapital(int c)
{
    return c >= 'A' && c <= 'Z';
}

bool IsLetter(int c)
{
    return IsSmallLetter(c) || IsCapital(c);
}

bool IsDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool IsPunctuation(int c)
{
    // The printable ASCII characters other than space, digits and letters: '!' (33) to '/' (47),
    // ':' to '@', '[' to '`' and '{' to '~' (126).
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
}

// The class of a character in the error-kind arrays.
int ClassOf(int c)
{
    // Digits, space and every other byte fall into class 2, the part that ClassifyStandard uses
    // for digits; punctuation takes part 3, as counted marks do.
    if (IsSmallLetter(c))
        return 0;
    if (IsCapital(c))
        return 1;
    if (IsPunctuation(c))
        return 3;
    return 2;
}

// The byte at a position of a text, 0 outside it.
int ByteAt(const TSharedString& text, int index)
{
    // The neighbours of the first and last characters of the text therefore read as 0.
    if (index < 0 || index >= text.Length())
        return 0;
    return static_cast<unsigned char>(text.CStr()[index]);
}

// Sums wrap round in 32 bits, as the counters do.
void AddTo(int32_t& counter, int64_t value)
{
    // The sum is done in unsigned arithmetic, so INT32_MAX plus 1 becomes INT32_MIN without signed
    // overflow.
    counter = static_cast<int32_t>(static_cast<uint32_t>(counter) + static_cast<uint32_t>(value));
}

int32_t ClampToInt32(int64_t value)
{
    return static_cast<int32_t>(
        std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The position of entry i of a part of `span` counters per shift state; -1
// (no counter) when i falls outside the part.
int Slot(int first, int span, int shift, int i)
{
    // For example, Slot(kTextFingers, 9, 1, 4) is kTextFingers + 13. A -1 result sent to At lands
    // in the scratch counter, so the count is dropped.
    if (i < 0 || i >= span || shift < 0)
        return -1;
    return first + shift * span + i;
}

// The percent of correct occurrences.
int32_t Percent(int32_t correct, int32_t count)
{
    // Callers check that count is above 0 first. In the accuracy parts, `correct` is the text
    // count minus the errors, so 3 left of 4 gives 75.
    return ClampToInt32(static_cast<int64_t>(correct) * 100 / count);
}

// Characters per minute over five (words per minute) from a count and its
// summed milliseconds (a sum of 0 counts as 1), at most 255.
int32_t KeySpeed(int32_t count, int32_t sum)
{
    // The sum is read as unsigned. For example, 10 keys in 6000 ms give 10 × 60000 / 30000 = 20.
    uint64_t ms = static_cast<uint32_t>(sum);
    if (ms == 0)
        ms = 1;
    const uint64_t speed = static_cast<uint64_t>(count) * 60000 / (ms * 5);
    return static_cast<int32_t>(std::min<uint64_t>(speed, 255));
}

}  // namespace

void CErrorLog::Clear()
{
    expected.clear();
    typed.clear();
    nextExpected.clear();
    prevExpected.clear();
    prevCorrect.clear();
    intervals.clear();
}

// A null key table falls back to the style-1 table; every counter of the block starts at 0.
CErrorAnalysis::CErrorAnalysis(CUserStats* statistics, const CKeyTable* keyTable, int mode)
    : m_statistics(statistics), m_keyTable(keyTable != nullptr ? keyTable : &GetStyle1KeyTable()), m_mode(mode),
      m_countedMarks(kCountedMarks), m_shiftedMarks(kShiftedMarks), m_block{}
{
}

void CErrorAnalysis::Clear()
{
    m_block.fill(0);
}

void CErrorAnalysis::Analyse(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                             bool stopOnError)
{
    // The block and the error log start empty on each call. The steps must keep this order:
    // ClassifyErrors needs the text counts, normalising needs the error counts, and the merge
    // needs the final values. Mode 1 is the ten-key pad.
    Clear();
    m_errors.Clear();
    if (m_mode == 1)
        AlignTenKey(typed, intervals, text, stopOnError);
    else
        AlignStandard(typed, intervals, text, stopOnError);
    CountTextKeys(text);
    ClassifyErrors();
    if (m_mode == 1)
        NormaliseTenKey();
    else
        NormaliseStandard();
    MergeIntoStatistics();
}

int32_t& CErrorAnalysis::At(int position)
{
    // Any position outside the block, including Slot's -1, goes to the scratch counter, which is
    // zeroed on each such call: reads give 0 and writes are lost.
    if (position < 0 || position >= CUserStats::kAnalysisBlockCount) {
        m_scratch = 0;
        return m_scratch;
    }
    return m_block[static_cast<size_t>(position)];
}

void CErrorAnalysis::TakeCorrect(int position)
{
    // A counter never goes below 0, even if errors outnumber the text's occurrences.
    int32_t& counter = At(position);
    if (counter > 0)
        --counter;
}

bool CErrorAnalysis::IsCountedMark(int c) const
{
    return c > 0 && m_countedMarks.FindChar(static_cast<char>(c)) >= 0;
}

bool CErrorAnalysis::IsShiftedMark(int c) const
{
    return c > 0 && m_shiftedMarks.FindChar(static_cast<char>(c)) >= 0;
}

// ---------------------------------------------------------------------------
// Alignment

template <class TimeSlot>
void CErrorAnalysis::Align(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                           bool stopOnError, bool firstIntervalFixed, TimeSlot timeSlot)
{
    // Each keystroke is compared with the character at cursor p: a match moves p on and a
    // backspace moves it back. Any other key is logged as an error, and the cursor moves on unless
    // stopOnError keeps it for a retry. For example, text "ab" typed "xb" without stopping logs
    // 'x' for 'a' (next 'b', previous 0, previous correct), then matches 'b'.
    const int backspace = GetSpecialKey(kSpecialKeyBackspace);
    const int length = text.Length();
    const int count = typed.Length();
    // The text position stays within the text and its end.
    int p = 0;
    for (int i = 0; i < count; ++i) {
        const int k = ByteAt(typed, i);
        // A keystroke with no interval recorded adds no time.
        int32_t interval = static_cast<size_t>(i) < intervals.size() ? intervals[static_cast<size_t>(i)] : 0;
        const int expected = ByteAt(text, p);
        if (k != backspace) {
            // The first keystroke's time is replaced by kFirstInterval, also in the caller's
            // vector.
            if (i == 0 && firstIntervalFixed) {
                interval = kFirstInterval;
                if (!intervals.empty())
                    intervals[0] = kFirstInterval;
            }
            // The time goes to the expected character, also for a wrong key.
            AddTo(At(timeSlot(expected)), interval);
        }
        if (k == expected) {
            p = std::min(p + 1, length);
        } else if (k == backspace) {
            p = std::max(p - 1, 0);
        } else {
            m_errors.expected += static_cast<char>(expected);
            m_errors.typed += static_cast<char>(k);
            m_errors.nextExpected += static_cast<char>(ByteAt(text, p + 1));
            m_errors.prevExpected += static_cast<char>(ByteAt(text, p - 1));
            m_errors.intervals.push_back(interval);
            // This checks whether the keystroke before this one matched the text character before
            // the cursor; the first keystroke always counts as following a right one.
            m_errors.prevCorrect.push_back(i == 0 || ByteAt(text, p - 1) == ByteAt(typed, i - 1) ? 1 : 0);
            if (!stopOnError)
                p = std::min(p + 1, length);
        }
    }
}

void CErrorAnalysis::AlignStandard(const TSharedString& typed, std::vector<int32_t>& intervals,
                                   const TSharedString& text, bool stopOnError)
{
    // Capitals share the letter speed slots with small letters. Space and other bytes get -1, so
    // their time is dropped.
    Align(typed, intervals, text, stopOnError, true, [this](int c) {
        const int index = Key(c).classIndex;
        if (IsLetter(c))
            return Slot(kLetterSpeed, 26, 0, index);
        if (IsDigit(c))
            return Slot(kDigitSpeed, 10, 0, index);
        if (IsPunctuation(c))
            return Slot(kMarkSpeed, 22, 0, index);
        return -1;
    });
}

void CErrorAnalysis::AlignTenKey(const TSharedString& typed, std::vector<int32_t>& intervals, const TSharedString& text,
                                 bool stopOnError)
{
    // Digits and '.' use 11 slots of the letter speed part; the first interval keeps its measured
    // time.
    Align(typed, intervals, text, stopOnError, false, [this](int c) {
        if (IsDigit(c) || c == '.')
            return Slot(kLetterSpeed, 11, 0, Key(c).classIndex);
        return -1;
    });
}

// ---------------------------------------------------------------------------
// The keys of the text

void CErrorAnalysis::CountTextKeys(const TSharedString& text)
{
    // In standard mode a capital sets the shift state to 1 and a small letter to 0; a shifted
    // counted mark sets it to 1. Digits and other marks keep the state of the character before
    // them. For example, in "Ab" the finger of 'A' is counted in shift state 1 and that of 'b' in
    // shift state 0.
    m_shiftState = 0;
    const int space = GetSpecialKey(kSpecialKeySpace);
    const int length = text.Length();
    for (int i = 0; i < length; ++i) {
        const int c = ByteAt(text, i);
        const CKeyEntry& key = Key(c);
        const int index = key.classIndex;
        if (m_mode == 1) {
            if (IsDigit(c) || c == '.') {
                ++At(Slot(kTextLetters, 11, 0, index));
                ++At(Slot(kTextFingers, 9, 0, key.Finger()));
            }
            continue;
        }
        bool place = false;
        if (IsLetter(c)) {
            m_shiftState = IsCapital(c) ? 1 : 0;
            ++At(Slot(IsCapital(c) ? kTextCapitals : kTextLetters, 26, 0, index));
            place = true;
        } else if (IsDigit(c)) {
            ++At(Slot(kTextDigits, 10, 0, index));
            place = true;
        } else if (IsPunctuation(c) || c == space) {
            if (IsCountedMark(c)) {
                if (IsShiftedMark(c))
                    m_shiftState = 1;
                place = true;
            }
            // A counted space places a finger, hand and row but has no mark counter.
            if (c != space)
                ++At(Slot(kTextMarks, 22, 0, index));
        }
        if (place) {
            ++At(Slot(kTextFingers, 9, m_shiftState, key.Finger()));
            ++At(Slot(kTextHands, 2, m_shiftState, key.Hand()));
            ++At(Slot(kTextRows, 5, m_shiftState, key.RowSlot()));
        }
    }
}

// ---------------------------------------------------------------------------
// Error kinds

void CErrorAnalysis::ClassifyErrors()
{
    // The accuracy parts start as copies of the text counts: fingers and rows take 18 and 10
    // counters (9 and 5 for each of two shift states), hands 4. Errors are then subtracted from
    // them.
    auto startFrom = [this](int first, int from, int count) {
        std::copy_n(m_block.begin() + from, count, m_block.begin() + first);
    };
    startFrom(kLetterAccuracy, kTextLetters, 26);
    startFrom(kCapitalAccuracy, kTextCapitals, 26);
    startFrom(kFingerAccuracy, kTextFingers, 18);
    if (m_mode != 1) {
        startFrom(kDigitAccuracy, kTextDigits, 10);
        startFrom(kMarkAccuracy, kTextMarks, 22);
        startFrom(kRowAccuracy, kTextRows, 10);
        startFrom(kHandAccuracy, kTextHands, 4);
    }

    const int count = static_cast<int>(m_errors.expected.size());
    for (int e = 0; e < count; ++e) {
        const size_t i = static_cast<size_t>(e);
        const int x = static_cast<unsigned char>(m_errors.expected[i]);
        const int t = static_cast<unsigned char>(m_errors.typed[i]);
        const int n = static_cast<unsigned char>(m_errors.nextExpected[i]);
        const int p = static_cast<unsigned char>(m_errors.prevExpected[i]);
        // `u` is the key typed at the next logged error, not the next keystroke; it is 0 for the
        // last error.
        const int u = e + 1 < count ? static_cast<unsigned char>(m_errors.typed[i + 1]) : 0;
        if (m_mode == 1)
            ClassifyTenKey(x, t, n, u);
        else
            ClassifyStandard(e, x, t, n, p, u);
    }
}

void CErrorAnalysis::CountErrorKinds(int slot, int index, int x, int t, int n, int p, int u, bool prevCorrect)
{
    // `slot` selects the part of 26 counters: 0 small letter, 1 capital, 2 digit, 3 mark.
    const CKeyEntry& expected = Key(x);
    const CKeyEntry& typed = Key(t);
    const bool rowsDiffer = expected.Row() != typed.Row();
    const bool columnsDiffer = expected.Column() != typed.Column();
    // 5, 6: the same column in another row, the same row in another column.
    if (rowsDiffer && !columnsDiffer)
        ++At(Slot(kVertical, 26, slot, index));
    if (columnsDiffer && !rowsDiffer)
        ++At(Slot(kHorizontal, 26, slot, index));
    // 7: the paired key.
    if (t == expected.Paired())
        ++At(Slot(kPairedKey, 26, slot, index));
    // 9: the other case of the letter, both taken as signed bytes.
    const int difference = static_cast<int8_t>(x) - static_cast<int8_t>(t);
    // For example, 'a' (97) for 'A' (65) gives 32.
    if (difference == 32 || difference == -32)
        ++At(Slot(kWrongCase, 26, slot, index));
    // 10: after a right keystroke, the next key typed (one skipped), or the
    // previous one again with the expected one coming next (one doubled).
    if (prevCorrect) {
        if (t == n)
            ++At(Slot(kSkippedKey, 26, slot, index));
        if (x == u && t == p)
            ++At(Slot(kDoubledKey, 26, slot, index));
    }
    // 11: two keys typed the other way round count for both.
    if (t == n && u == x) {
        // For example, text "ab" typed "ba" without stopping logs 'b' for 'a' and then 'a' for
        // 'b'. At the first error t equals n and u equals x, so both 'a' and 'b' are counted.
        ++At(Slot(kTransposition, 26, slot, index));
        ++At(Slot(kTransposition, 26, ClassOf(n), Key(n).classIndex));
    }
}

void CErrorAnalysis::ClassifyStandard(int error, int x, int t, int n, int p, int u)
{
    const size_t e = static_cast<size_t>(error);
    // `m_shiftState` is not reset before classifying: until the first letter or counted mark, it
    // holds the state that CountTextKeys left at the end of the text, and a space error uses it.
    const bool prevCorrect = m_errors.prevCorrect[e] != 0;
    const CKeyEntry& expected = Key(x);
    const CKeyEntry& typed = Key(t);
    const int index = expected.classIndex;
    if (IsLetter(x)) {
        m_shiftState = IsCapital(x) ? 1 : 0;
        const int s = m_shiftState;
        TakeCorrect(Slot(IsCapital(x) ? kCapitalAccuracy : kLetterAccuracy, 26, 0, index));
        // A space typed for a letter is not counted as a hand error.
        if (t != GetSpecialKey(kSpecialKeySpace) && expected.Hand() != typed.Hand())
            TakeCorrect(Slot(kHandAccuracy, 2, s, expected.Hand()));
        if (expected.Finger() != typed.Finger())
            TakeCorrect(Slot(kFingerAccuracy, 9, s, expected.Finger()));
        if (expected.Row() != typed.Row())
            TakeCorrect(Slot(kRowAccuracy, 5, s, expected.RowSlot()));
        AddTo(At(Slot(kErrorTime, 26, s, index)), m_errors.intervals[e]);
        CountErrorKinds(s, index, x, t, n, p, u, prevCorrect);
    } else if (IsDigit(x)) {
        TakeCorrect(Slot(kDigitAccuracy, 10, 0, index));
        CountErrorKinds(2, index, x, t, n, p, u, prevCorrect);
    } else if (IsPunctuation(x)) {
        TakeCorrect(Slot(kMarkAccuracy, 22, 0, index));
        if (IsCountedMark(x)) {
            m_shiftState = IsShiftedMark(x) ? 1 : 0;
            CountErrorKinds(3, index, x, t, n, p, u, prevCorrect);
        }
    } else if (x == GetSpecialKey(kSpecialKeySpace)) {
        if (expected.Row() != typed.Row())
            TakeCorrect(Slot(kRowAccuracy, 5, m_shiftState, expected.RowSlot()));
        if (expected.Finger() != typed.Finger())
            TakeCorrect(Slot(kFingerAccuracy, 9, m_shiftState, expected.Finger()));
    }
}

void CErrorAnalysis::ClassifyTenKey(int x, int t, int n, int u)
{
    // Here `m_shiftState` is always 0: CountTextKeys sets it so in this mode and nothing in
    // ten-key mode changes it.
    if (!IsDigit(x) && x != '.')
        return;
    const CKeyEntry& expected = Key(x);
    const int index = expected.classIndex;
    TakeCorrect(Slot(kLetterAccuracy, 11, 0, index));
    if (expected.Finger() != Key(t).Finger())
        TakeCorrect(Slot(kFingerAccuracy, 9, 0, expected.Finger()));
    if (t == n && u == x) {
        ++At(Slot(kTransposition, 26, m_shiftState, index));
        ++At(Slot(kTransposition, 26, ClassOf(n), Key(n).classIndex));
    }
}

// ---------------------------------------------------------------------------
// Speeds and percentages

void CErrorAnalysis::MakePercent(int position, int countPosition, int32_t zeroAs)
{
    // Keys absent from the text are left untouched. A result of 0 percent is stored as zeroAs: for
    // example, 2 errors in 2 occurrences give 0, stored as 1.
    const int32_t count = At(countPosition);
    if (count <= 0)
        return;
    const int32_t percent = Percent(At(position), count);
    At(position) = percent == 0 ? zeroAs : percent;
}

void CErrorAnalysis::NormaliseStandard()
{
    for (int i = 0; i < 26; ++i) {
        const int32_t n = At(kTextLetters + i);
        if (n > 0) {
            // The speed counts only small letters, but its time includes capitals. The score is
            // speed times accuracy: 40 × 75 / 100 = 30. An accuracy of 0 is stored as 1 only after
            // the score is taken.
            const int32_t speed = KeySpeed(n, At(kLetterSpeed + i));
            const int32_t accuracy = Percent(At(kLetterAccuracy + i), n);
            At(kLetterSpeed + i) = speed;
            At(kLetterScore + i) = ClampToInt32(static_cast<int64_t>(speed) * accuracy / 100);
            At(kLetterAccuracy + i) = accuracy == 0 ? 1 : accuracy;
        } else {
            // A letter that the text holds only as a capital has its time
            // summed here but no count to make a speed of: it has none.
            At(kLetterSpeed + i) = 0;
        }
        MakePercent(kCapitalAccuracy + i, kTextCapitals + i, 1);
    }
    for (int i = 0; i < 10; ++i) {
        if (At(kTextDigits + i) > 0)
            At(kDigitSpeed + i) = KeySpeed(At(kTextDigits + i), At(kDigitSpeed + i));
        MakePercent(kDigitAccuracy + i, kTextDigits + i, 5);
    }
    for (int i = 0; i < 22; ++i) {
        if (At(kTextMarks + i) > 0)
            At(kMarkSpeed + i) = KeySpeed(At(kTextMarks + i), At(kMarkSpeed + i));
        MakePercent(kMarkAccuracy + i, kTextMarks + i, 1);
    }
    for (int s = 0; s < 2; ++s) {
        for (int f = 0; f < 9; ++f)
            MakePercent(Slot(kFingerAccuracy, 9, s, f), Slot(kTextFingers, 9, s, f), 1);
        for (int h = 0; h < 2; ++h)
            MakePercent(Slot(kHandAccuracy, 2, s, h), Slot(kTextHands, 2, s, h), 0);
        for (int r = 0; r < 5; ++r)
            MakePercent(Slot(kRowAccuracy, 5, s, r), Slot(kTextRows, 5, s, r), 1);
    }
}

void CErrorAnalysis::NormaliseTenKey()
{
    for (int i = 0; i < 11; ++i) {
        const int32_t n = At(kTextLetters + i);
        if (n <= 0)
            continue;
        // The accuracy is made a percent first, so the score reads the percent (0 stored as 1).
        // For example, 30 keys in 60000 ms give a speed of 30.
        MakePercent(kLetterAccuracy + i, kTextLetters + i, 1);
        const int32_t accuracy = At(kLetterAccuracy + i);
        // Keys per minute: no division by 5 and no cap.
        const uint64_t ms = static_cast<uint32_t>(At(kLetterSpeed + i));
        const int32_t speed = ms == 0 ? 0 : ClampToInt32(static_cast<int64_t>(static_cast<uint64_t>(n) * 60000 / ms));
        At(kLetterSpeed + i) = speed;
        At(kLetterScore + i) = ClampToInt32(static_cast<int64_t>(speed) * accuracy / 100);
    }
    // Ten-key fingers are counted only in shift state 0.
    for (int f = 0; f < 9; ++f)
        MakePercent(kFingerAccuracy + f, kTextFingers + f, 1);
}

// ---------------------------------------------------------------------------
// The running analyses

void CErrorAnalysis::MergeIntoStatistics()
{
    // Without statistics the block is computed but not kept.
    if (m_statistics == nullptr)
        return;
    CUserStats& stats = *m_statistics;
    const int mode = m_mode;
    CUserStats::AnalysisRecord recent{};
    CUserStats::AnalysisRecord total{};
    stats.CopyRecentAnalysis(mode, recent.data());
    stats.CopyTotalAnalysis(mode, total.data());

    // The exercise count is read before CountExercise raises it. The first kMergedCount counters
    // of the recent record are passed with that count, and those of this block with 1.
    CUserStats::MergeAverages(recent.data(), recent.data(), stats.GetExerciseCount(), m_block.data(), 1, kMergedCount);
    stats.CountExercise();
    // When the raised exercise count equals the done lessons plus one, the total becomes a copy of
    // the recent record. Otherwise it is merged with the done-lesson count as its weight.
    if (stats.GetExerciseCount() == stats.GetDoneLessons(mode) + 1) {
        total = recent;
    } else {
        CUserStats::MergeAverages(total.data(), total.data(), stats.GetDoneLessons(mode), recent.data(),
                                  stats.GetExerciseCount(), kMergedCount);
    }
    stats.AddDoneLessons(mode, 1);
    stats.SetLastAnalysis(mode, m_block.data());
    stats.SetRecentAnalysis(mode, recent.data());
    stats.SetTotalAnalysis(mode, total.data());
}
