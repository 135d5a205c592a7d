/*
 * The coach that judges a finished lesson and picks keys for more practice. Evaluate stores the
 * lesson's numbers and the goals of the document's mode, blends them into a score and a target,
 * and Judge turns these into a verdict. BuildFeedback then joins a remark for that verdict to the
 * five sentence patterns of the phrase set; it reads the numbers, units and verdict that Evaluate
 * stored, so Evaluate must run first. FindProblemLesson and GetProblemKeys read the user
 * statistics' per-key accuracy counters instead: the last lesson's, or the cumulative ones.
 */
#include "tutor/teach.h"

#include <array>

#include "framework/log.h"
#include "tutor/content_set.h"
#include "tutor/error_analysis.h"
#include "tutor/key_groups.h"
#include "tutor/key_tables.h"
#include "tutor/known_keys.h"
#include "tutor/random_int.h"
#include "tutor/safe_format.h"
#include "tutor/settings.h"
#include "tutor/tutor_context.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

// Entries of the phrase set.
enum : int {
    kAccuracyPattern = 1,  // one integer
    kSpeedPattern = 2,     // a text, an integer, a text
    kOneErrorPattern = 3,  // one integer
    kErrorsPattern = 4,    // one integer
    kAdjustedPattern = 5,  // an integer, a text
    kTenKeySpeedName = 32,
    kSpeedName = 33,
    kSpeedUnit = 34,
    kTenKeySpeedUnit = 35,
    kOneSpeedUnit = 36,  // the units after a speed of 1
    kOneTenKeySpeedUnit = 37,
};

// The remarks of each verdict, first and last entry.
struct RemarkRange {
    int first;
    int last;
};

// Verdicts 1 to 3 each have their own range; any other value, 0 included, draws from entries 14 to
// 19.
RemarkRange RemarksOf(int verdict)
{
    switch (verdict) {
    case 1:
        return {20, 25};
    case 2:
        return {26, 27};
    case 3:
        return {28, 31};
    default:
        return {14, 19};
    }
}

// How often each small letter occurs in 10,000 letters of text.
constexpr std::array<int, 26> kLetterWeights = {781, 128, 293, 411, 1305, 288, 139, 585, 677, 23,  42, 360, 262,
                                                728, 821, 215, 14,  664,  646, 902, 277, 100, 149, 30, 151, 9};

// A class index as a counter offset: within 0 to count - 1, else none (-1).
int Slot(int classIndex, int count)
{
    // For example, class index 26 with a count of 26 gives -1, so a key with no counter reads
    // accuracy 0 and is skipped.
    return classIndex >= 0 && classIndex < count ? classIndex : -1;
}

}  // namespace

// Token is private, so only Create can name it: the public constructor cannot be called from
// outside, and every coach is owned by a shared_ptr.
std::shared_ptr<CTeach> CTeach::Create(CUserStats* statistics, CTutorDocument* document)
{
    return std::make_shared<CTeach>(Token(), statistics, document);
}

CTeach::CTeach(Token, CUserStats* statistics, CTutorDocument* document) : m_statistics(statistics), m_document(document)
{
}

int CTeach::Mode() const
{
    // Without a document the mode is the standard one.
    return m_document != nullptr ? m_document->GetMode() : kModeStandard;
}

int CTeach::GetKeyGroup(char c)
{
    return ::GetKeyGroup(c);
}

// The thresholds are tried in order and the first one met wins. With e = 90 the first threshold is
// 90 + (-10)/2 = 85, so a score of 85 or more gives 3 at a nonzero pace and 2 at pace 0. Below 85
// the later thresholds (90 and 92) are not reached either, so the result is 2 at pace 2 and 0
// otherwise.
int CTeach::Judge(int64_t target, int64_t score, int pace)
{
    const int64_t e = target;
    if (e + (e - 100) / 2 <= score)
        return pace != 0 ? 3 : 2;
    if (e - (e - 100) / 15 <= score)
        return 2;
    if (e - (e - 100) / 4 <= score)
        return pace == 2 ? 2 : 1;
    return pace == 2 ? 2 : 0;
}

int CTeach::Evaluate(TSharedString& feedback, int accuracyPercent, int speed, int adjustedSpeed, int errors)
{
    m_accuracy = accuracyPercent;
    m_speed = speed;
    m_adjustedSpeed = adjustedSpeed;
    m_errors = errors;
    if (m_document == nullptr) {
        LogPrintf("CTeach::Evaluate: no document; the lesson is not judged");
        m_verdict = 0;
        feedback = TSharedString();
        return 0;
    }
    const int mode = Mode();
    CUserProfile& profile = m_document->GetProfile();
    m_goalSpeed = profile.GetGoalSpeed(mode);
    m_goalAccuracy = profile.GetGoalAccuracy(mode);

    CContentSet& phrases = m_document->GetContentSet();
    const bool tenKey = ModeIndex(mode) == kModeTenKey;
    // The units, name and patterns come from the same phrase set, so every part of the feedback is
    // in the set's language.
    m_speedUnit = phrases.GetEntry(kPhraseSet, tenKey ? kTenKeySpeedUnit : kSpeedUnit);
    // A set without the singular units says "1" with the others.
    m_speedUnitOne = phrases.GetEntry(kPhraseSet, tenKey ? kOneTenKeySpeedUnit : kOneSpeedUnit);
    if (m_speedUnitOne.IsEmpty())
        m_speedUnitOne = m_speedUnit;
    m_speedName = phrases.GetEntry(kPhraseSet, tenKey ? kTenKeySpeedName : kSpeedName);

    // Every division cuts toward zero, each product on its own. On the
    // ten-key pad speeds are keys a minute: they weigh in the blend as words
    // a minute (a fifth) do on the keyboard, or a quick pad learner's speed
    // would outweigh any accuracy and praise a lesson typed mostly wrong.
    int64_t target = m_goalAccuracy;
    int64_t score = m_accuracy;
    if (profile.GetLevel(mode) >= 2) {
        const int64_t perWord = tenKey ? 5 : 1;
        // For example, a goal of 30 words a minute and 90 percent on the keyboard gives 30 * 20 /
        // 100 + 90 * 80 / 100 = 6 + 72 = 78. A ten-key goal of 150 keys a minute becomes 150 / 5 =
        // 30 first, so it gives the same 78.
        target = int64_t(m_goalSpeed) / perWord * 20 / 100 + int64_t(m_goalAccuracy) * 80 / 100;
        score = int64_t(m_accuracy) * 80 / 100 + int64_t(m_speed) / perWord * 20 / 100;
    }
    const int verdict = Judge(target, score, m_document->GetSettings().GetTeachingPace());

    // After a failed evaluation the remark is the one of verdict 0.
    CTutorProgress& progress = m_document->GetProgress();
    // The feedback is built from this temporary verdict; the real verdict is stored again right
    // after, so the getters and the return value report it.
    m_verdict = progress.GetEvaluationFlag() ? verdict : 0;
    feedback = BuildFeedback(progress.InProficiencyBuilder(mode));
    m_verdict = verdict;
    return verdict;
}

TSharedString CTeach::BuildFeedback(bool proficiencyBuilder)
{
    if (m_document == nullptr)
        return TSharedString();
    CContentSet& phrases = m_document->GetContentSet();
    TSharedString text;
    if (proficiencyBuilder) {
        // The proficiency builder's two remarks, in the user's language.
        const bool spanish = m_document->GetProfile().IsSpanish();
        // Only verdict 2 earns the praise; 0, 1 and 3 all get the encouragement.
        if (m_verdict == 2)
            text = spanish ? "Buen trabajo." : "Good job.";
        else
            text = spanish ? "No se desanime." : "Don't get discouraged.";
    } else {
        const RemarkRange range = RemarksOf(m_verdict);
        TRandom random = NewTutorRandom();
        text = phrases.GetEntry(kPhraseSet, RandomIntInRange(random, range.first, range.last));
    }
    const char* caller = "CTeach::BuildFeedback";
    const TSharedString& speedUnit = UnitOf(m_speed);
    // The speed pattern gets the unit without its first character; a unit of one character, or
    // none, leaves an empty text.
    const TSharedString unitTail = speedUnit.Length() > 1 ? speedUnit.Substring(1) : TSharedString();
    text += SafeFormat(phrases.GetEntry(kPhraseSet, kAccuracyPattern), "d", {m_accuracy}, caller);
    text += SafeFormat(phrases.GetEntry(kPhraseSet, kSpeedPattern), "sds", {m_speedName, m_speed, unitTail}, caller);
    text += SafeFormat(phrases.GetEntry(kPhraseSet, m_errors == 1 ? kOneErrorPattern : kErrorsPattern), "d", {m_errors},
                       caller);
    text += SafeFormat(phrases.GetEntry(kPhraseSet, kAdjustedPattern), "ds", {m_adjustedSpeed, UnitOf(m_adjustedSpeed)},
                       caller);
    return text;
}

int CTeach::FindProblemLesson(int16_t limit)
{
    if (m_document == nullptr || m_statistics == nullptr)
        return 0;
    const int mode = Mode();
    if (ModeIndex(mode) == kModeTenKey)
        return 0;
    CUserStats::AnalysisBlock block{};
    m_statistics->CopyLastAnalysis(mode, block.data());

    CKnownKeys& knownKeys = m_document->GetKnownKeys();
    TSharedString known = knownKeys.GetKnown();
    if (known.IsEmpty()) {
        // An empty known-key list is filled from the standard mode at its level, even when the
        // document is in another mode.
        knownKeys.Setup(kModeStandard, m_document->GetProfile().GetLevel(kModeStandard));
        known = knownKeys.GetKnown();
    }

    const CKeyTable& table = m_document->GetHandTable();
    // Only accuracies from 1 to 29 compete. Since a key must be strictly below the best so far, a
    // tie keeps the earlier key. A key whose group is 0 or not below the limit leaves best
    // unchanged.
    int best = 30;
    int result = 0;
    for (int i = 0; i < known.Length(); ++i) {
        const char c = known.CharAt(i);
        const unsigned char byte = static_cast<unsigned char>(c);
        const int classIndex = LookupKey(table, byte).classIndex;
        // Only ASCII characters have counters; Latin-1 letters read 0.
        int counter = -1;
        if (byte >= 'a' && byte <= 'z') {
            if (const int slot = Slot(classIndex, 26); slot >= 0)
                counter = CErrorAnalysis::kLetterAccuracy + slot;
        } else if (byte >= 'A' && byte <= 'Z') {
            if (const int slot = Slot(classIndex, 26); slot >= 0)
                counter = CErrorAnalysis::kCapitalAccuracy + slot;
        } else if (byte >= '0' && byte <= '9') {
            if (const int slot = Slot(classIndex, 10); slot >= 0)
                counter = CErrorAnalysis::kDigitAccuracy + slot;
        } else if (byte > ' ' && byte < 0x7F) {
            if (const int slot = Slot(classIndex, 22); slot >= 0)
                counter = CErrorAnalysis::kMarkAccuracy + slot;
        }
        // Each class owns one counter past the base of its kind: 26 letters, 26 capitals, 10
        // digits and 22 marks.
        const int accuracy = counter >= 0 ? block[static_cast<size_t>(counter)] : 0;
        if (accuracy <= 0 || accuracy >= best)
            continue;
        const int group = GetKeyGroup(c);
        if (group != 0 && group < limit) {
            result = group;
            best = accuracy;
        }
    }
    return result;
}

TSharedString CTeach::GetProblemKeys(int selector, const TSharedString& among)
{
    if (selector != kProblemKeySelector) {
        LogPrintf("CTeach::GetProblemKeys: selector %d is not in use", selector);
        return TSharedString();
    }
    if (m_statistics == nullptr)
        return TSharedString();
    CUserStats::AnalysisRecord record{};
    m_statistics->CopyTotalAnalysis(Mode(), record.data());

    std::array<int64_t, 26> weights{};
    for (size_t i = 0; i < weights.size(); ++i) {
        // A letter with no recorded speed gets weight 0, so it is never chosen.
        if (record[CErrorAnalysis::kLetterSpeed + i] == 0)
            continue;
        if (!among.IsEmpty() && among.FindChar(static_cast<char>('a' + i)) < 0)
            continue;
        weights[i] = kLetterWeights[i];
        // Half the accuracy: 0 and 1 percent keep the bare weight.
        const int64_t half = record[CErrorAnalysis::kLetterAccuracy + i] / 2;
        if (half != 0)
            weights[i] *= 100 - half;
    }
    TSharedString keys;
    // Each pass takes the heaviest letter left and zeroes it, so no letter is taken twice and the
    // keys come worst first. Since the test is strictly greater, a tie goes to the earlier letter
    // in the alphabet.
    for (int taken = 0; taken < kMaxProblemKeys; ++taken) {
        size_t worst = 0;
        for (size_t i = 1; i < weights.size(); ++i) {
            if (weights[i] > weights[worst])
                worst = i;
        }
        // A weight below 0 (an accuracy over 200 percent) is no problem either.
        if (weights[worst] <= 0)
            break;
        keys += static_cast<char>('a' + worst);
        weights[worst] = 0;
    }
    return keys;
}
