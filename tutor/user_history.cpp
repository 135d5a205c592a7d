/*
 * Keeps one learner's syllabus progress for both typing modes and saves or loads it through the
 * prefs store; each per-mode field is a pair indexed by ModeIndex of the installed document's
 * mode. PrepareNextLesson fills the shared request from the syllabus lesson reader, adds the
 * coach's goals and problem keys, then normalises its settings; PrepareCurrentLesson then prepares
 * the current record from that request. RecordResult moves items and positions after each result,
 * through the proficiency-builder and remedial runs. SetCurrentLesson and BuildLessonFromText
 * build a separate custom request, from a record or from given values, and prepare it the same
 * way.
 */
#include "tutor/user_history.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "framework/log.h"
#include "tutor/app_prefs.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_key.h"
#include "tutor/prefs_store.h"
#include "tutor/random_int.h"
#include "tutor/settings.h"
#include "tutor/teach.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

// The request's flags and settings this record sets, besides those the
// lesson record names.
enum : int {
    kFlagStopOnError = CLessonRecord::kFlagStopOnError,
    kFlagSpeedMeterOn = 1,
    kFlagDisplayOff = 2,
    kFlagPattern = 3,
    kFlagTranscription = CLessonRecord::kFlagTranscription,
    kFlagDictation = CLessonRecord::kFlagDictation,
    kFlagSpeedTest = 8,
    kFlagNumberPad = 18,
    kFlagTimed = CLessonRecord::kFlagTimed,
    kFlagGamesHall = 23,
    kFlagNoBackspace = 24,
};
// Indexes in the request's settings array, written by NormaliseRequest and BuildLessonFromText.
enum : int {
    kSettingTimer = CLessonRecord::kSettingTimerShown,
    kSettingSpeedMeter = 5,
    kSetting6 = CLessonRecord::kSetting6,
    kSettingKeyboardGuide = 8,
    kSettingNoBackspace = CLessonRecord::kSettingBackspaceDisabled,
};
// Flag 8 holds this for a speed test, which then becomes lesson type 11.
constexpr int kSpeedTestMark = 3;
constexpr int kSpeedTestType = 11;
// The source word of a lesson file's own text, and the bit of a source number.
constexpr uint32_t kOwnTextSource = 0x8000;
constexpr uint32_t kSourceNumberBit = 0x1000;

// One process-wide preparer, empty until SetLessonPreparer installs one; while it is empty,
// Prepare uses the record's own Prepare.
LessonPreparer& Preparer()
{
    static LessonPreparer preparer;
    return preparer;
}

// The placement table: per level, position, key, minimum goal speed and
// profile level, for the standard keyboard and the ten-key pad.
struct Placement {
    int16_t position;
    char key;
    int minimumGoal;
    int level;
};
// Indexed as [ModeIndex(mode)][level], with level 0 to 7 as SetPlacementLevel checks; the ten-key
// row repeats its fifth entry, so levels 4 to 7 all place at position 6 with goal 200.
constexpr Placement kPlacements[2][8] = {
    {{1, 'f', 20, 0},
     {3, 'i', 20, 0},
     {7, 'p', 20, 0},
     {10, ',', 20, 0},
     {11, 'Y', 30, 1},
     {13, '!', 30, 1},
     {14, '3', 30, 1},
     {25, '/', 40, 2}},
    {{1, '6', 100, 0},
     {2, '9', 100, 0},
     {3, '3', 20, 0},
     {5, '.', 150, 1},
     {6, '.', 200, 2},
     {6, '.', 200, 2},
     {6, '.', 200, 2},
     {6, '.', 200, 2}},
};

// A writable reference into the request's flag array, so one helper serves both reads and
// assignments; Setting does the same for the settings.
int32_t& Flag(CLessonSnapshot& request, int flag)
{
    return request.m_flags[static_cast<size_t>(flag)];
}

int32_t& Setting(CLessonSnapshot& request, int setting)
{
    return request.m_settings[static_cast<size_t>(setting)];
}

// The source word of a custom source: the lesson file's own text, else the
// source number marked as such.
uint32_t SourceWord(int source)
{
    // Example: 0x8000 stays 0x8000, while source 5 becomes 0x1005, which AdvanceLesson's 0xF000
    // mask recognises as a source number.
    return static_cast<uint32_t>(source) == kOwnTextSource ? kOwnTextSource
                                                           : static_cast<uint32_t>(source) | kSourceNumberBit;
}

int ContentKind(int source)
{
    return source == 4 ? 18 : source == 5 ? 17 : 0;
}

}  // namespace

// An empty function puts back CLessonRecord::Prepare as the preparation that Prepare uses.
void SetLessonPreparer(LessonPreparer preparer)
{
    Preparer() = std::move(preparer);
}

// The lesson reader and the current record are made here, so the members below use them without
// null checks.
CUserHistory::CUserHistory()
    : m_pLessonInfo(std::make_unique<CLessonInfo>()), m_pCurrentLesson(std::make_unique<CLessonRecord>())
{
    m_request.Clear();
    m_customRequest.Clear();
}

CUserHistory::~CUserHistory() = default;

// Standard keyboard when no document is installed, so the record can be used before the document
// exists.
int CUserHistory::Mode() const
{
    const CTutorDocument* document = GetTutorDocument();
    return document != nullptr ? document->GetMode() : kModeStandard;
}

// Every mode but ten-key lands in slot 0: mode 1 gives 1, while modes 0, 2 or -1 give 0.
size_t CUserHistory::Index(int mode)
{
    return static_cast<size_t>(ModeIndex(mode));
}

// The record pointers may be null; the members that need them check first and fall back. With
// reset, both modes' progress fields go back to zero, while the practice content is kept.
void CUserHistory::Init(CSettings* settings, CUserProfile* profile, CUserStats* statistics, bool reset)
{
    m_pSettings = settings;
    m_pProfile = profile;
    m_pStats = statistics;
    // The mode comes from the settings here, not from Mode(), which asks the installed document.
    const int mode = settings != nullptr ? settings->GetMode() : kModeStandard;
    const int level = profile != nullptr ? profile->GetLevel(mode) : 0;
    m_nGameCnt = 0;
    if (reset) {
        for (size_t m = 0; m < 2; ++m) {
            m_nSyllabusPos[m] = 0;
            m_nCurrentLesNum[m] = 0;
            m_nTotalReps[m] = 0;
            m_nCurrentEvalReps[m] = 0;
            m_nHoldSyllPos[m] = 0;
            m_bRemedial[m] = false;
            m_bProficiencyBuilder[m] = false;
            m_bNeedsMorePractice[m] = false;
        }
    }
    // Computed after the reset, so a reset learner at level 0 is a fresh start, which
    // GetSyllabusPos and RecordResult treat specially.
    if (profile != nullptr)
        profile->SetFreshStart(m_nSyllabusPos[Index(mode)] == 0 && level == 0);
    m_bEvaluationPassed = true;
    m_bJustIntermediate = false;
    m_bJustMasteredAll = false;
    m_request.m_unusedValues.fill(-1);
    // The lesson must be loaded before SetNewKeysFromLesson, which takes its characters text as
    // the new keys.
    m_pLessonInfo->LoadCurrentLesson();
    SetNewKeysFromLesson();
}

// Without application prefs it only logs, and every field keeps its value; Save does the same.
void CUserHistory::Load()
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    if (prefs == nullptr) {
        LogPrintf("CUserHistory::Load: no application prefs");
        return;
    }
    Load(prefs->GetStore(), prefs->GetCurrentUserIndex());
}

void CUserHistory::Save(bool flush)
{
    CAppPrefs* prefs = CAppPrefs::GetInstance();
    if (prefs == nullptr) {
        LogPrintf("CUserHistory::Save: no application prefs");
        return;
    }
    Save(prefs->GetStore(), prefs->GetCurrentUserIndex(), flush);
}

// Each field is written once per mode under a key indexed by the mode, with false passed to every
// SetInt; the flush choice reaches only CommitRecord at the end.
void CUserHistory::Save(CPrefsStore& store, int user, bool flush) const
{
    store.SetInt("m_nGameCnt", m_nGameCnt, user, false);
    for (int mode = 0; mode < 2; ++mode) {
        const size_t m = static_cast<size_t>(mode);
        const auto put = [&](const char* name, int value) {
            store.SetInt(CPrefsKey(name).Index(mode), value, user, false);
        };
        put("m_nPractContent", m_nPractContent[m]);
        put("m_nSyllabusPos", m_nSyllabusPos[m]);
        put("m_nCurrentLesNum", m_nCurrentLesNum[m]);
        put("m_nTotalReps", m_nTotalReps[m]);
        put("m_nCurrentEvalReps", m_nCurrentEvalReps[m]);
        put("m_bRemedial", m_bRemedial[m] ? 1 : 0);
        put("m_nHoldSyllPos", m_nHoldSyllPos[m]);
        put("m_bProficiencyBuilder", m_bProficiencyBuilder[m] ? 1 : 0);
        put("m_bNeedsMorePractice", m_bNeedsMorePractice[m] ? 1 : 0);
        // The evaluation item is held by the lesson reader but stored with this record; Load gives
        // it back through SetEvalLesson.
        put("m_nEvalLesson", m_pLessonInfo->GetEvalLesson(mode));
    }
    CommitRecord(store, user, flush);
}

// Missing keys read as 0, and counts and positions are narrowed to 16 bits by cast. Example of the
// clamp: a stored -3 reads as 0, and 40000 reads as 32767.
void CUserHistory::Load(const CPrefsStore& store, int user)
{
    // A negative count, as earlier versions stored, reads as none.
    m_nGameCnt = static_cast<int16_t>(std::clamp(store.GetInt("m_nGameCnt", 0, user), 0, 32767));
    for (int mode = 0; mode < 2; ++mode) {
        const size_t m = static_cast<size_t>(mode);
        const auto get = [&](const char* name) { return store.GetInt(CPrefsKey(name).Index(mode), 0, user); };
        m_nPractContent[m] = static_cast<int16_t>(get("m_nPractContent"));
        m_nSyllabusPos[m] = static_cast<int16_t>(get("m_nSyllabusPos"));
        m_nCurrentLesNum[m] = static_cast<int16_t>(get("m_nCurrentLesNum"));
        m_nTotalReps[m] = static_cast<int16_t>(get("m_nTotalReps"));
        m_nCurrentEvalReps[m] = static_cast<int16_t>(get("m_nCurrentEvalReps"));
        m_bRemedial[m] = get("m_bRemedial") != 0;
        m_nHoldSyllPos[m] = get("m_nHoldSyllPos");
        m_bProficiencyBuilder[m] = get("m_bProficiencyBuilder") != 0;
        m_bNeedsMorePractice[m] = get("m_bNeedsMorePractice") != 0;
        m_pLessonInfo->SetEvalLesson(mode, get("m_nEvalLesson"));
    }
}

// May change the stored value: a 0 is written back as 1 unless the profile marks a fresh start,
// and with no profile it always becomes 1. So only a fresh start reads position 0.
int CUserHistory::GetSyllabusPos()
{
    int16_t& position = m_nSyllabusPos[Index(Mode())];
    if (position == 0 && (m_pProfile == nullptr || !m_pProfile->IsFreshStart()))
        position = 1;
    return position;
}

// A new position always restarts at its first item.
void CUserHistory::SetSyllabusPos(short pos)
{
    const size_t m = Index(Mode());
    m_nSyllabusPos[m] = pos;
    m_nCurrentLesNum[m] = 0;
}

int CUserHistory::GetHoldSyllPos() const
{
    return m_nHoldSyllPos[Index(Mode())];
}

// Problem-key practice is due only on item 0 of a position while the mode is remedial.
bool CUserHistory::NeedsProblemKeyPractice() const
{
    const size_t m = Index(Mode());
    return m_bRemedial[m] && m_nCurrentLesNum[m] == 0;
}

bool CUserHistory::InProficiencyBuilder(int mode) const
{
    return m_bProficiencyBuilder[Index(mode)];
}

void CUserHistory::SetProficiencyBuilder(int mode, bool on)
{
    m_bProficiencyBuilder[Index(mode)] = on;
}

bool CUserHistory::IsRemedial(int mode) const
{
    return m_bRemedial[Index(mode)];
}

bool CUserHistory::NeedsMorePractice(int mode) const
{
    return m_bNeedsMorePractice[Index(mode)];
}

int CUserHistory::GetCurrentLessonNumber(int mode) const
{
    return m_nCurrentLesNum[Index(mode)];
}

int CUserHistory::GetPractContent(int mode) const
{
    return m_nPractContent[Index(mode)];
}

int CUserHistory::GetTotalReps(int mode) const
{
    return m_nTotalReps[Index(mode)];
}

int CUserHistory::GetEvalReps(int mode) const
{
    return m_nCurrentEvalReps[Index(mode)];
}

// Order matters: the reader's lesson fills the request, the coach then sets the mode, goals and
// problem keys, and normalisation derives the settings from the final type and flags. The record
// itself is not prepared here; PrepareCurrentLesson does that.
void CUserHistory::PrepareNextLesson()
{
    m_pLessonInfo->FillRequest(m_request);
    FillCoachRequest(m_request);
    NormaliseRequest(m_request);
    const CTutorDocument* document = GetTutorDocument();
    // Title and description go to the current record only when the where-from code is 0, the
    // syllabus lesson screen.
    if (document != nullptr && document->GetWhereFromCode() == 0) {
        m_pCurrentLesson->SetTitle(m_pLessonInfo->GetTitle());
        m_pCurrentLesson->SetDescription(m_pLessonInfo->GetDescription());
    }
}

// A history replay leaves everything as it is. Otherwise the next item's lesson refills the
// request, and a type above 2 stops there, without a title or normalisation. Unlike
// PrepareNextLesson, no coach data is added for any type.
void CUserHistory::AdvanceLesson()
{
    if (m_pCurrentLesson->IsHistoryReplay())
        return;
    ++CurrentLesNum();
    m_pLessonInfo->FillRequest(m_request);
    const int type = m_request.m_lessonType;
    if (type > 2)
        return;
    m_pCurrentLesson->SetTitle(m_pLessonInfo->GetTitle());
    m_pCurrentLesson->SetDescription(m_pLessonInfo->GetDescription());
    // Example: source 0x1005 has the top nibble 0x1000 and is replaced, by 0x1027 for type 1 or
    // 0x1028 for type 2; 0x8000 is kept.
    if ((m_request.m_contentSource & 0xF000) == kSourceNumberBit) {
        if (type == 1)
            m_request.m_contentSource = 0x1027;
        else if (type == 2)
            m_request.m_contentSource = 0x1028;
    }
    NormaliseRequest(m_request);
}

// Goes to the previous item. From item 0 it moves to the previous position and searches that
// position's run from item 0 for its evaluation item. Example: position 5, item 0 goes to position
// 4, loading items 0, 1, 2 until one is an evaluation.
void CUserHistory::StepBack()
{
    int16_t& item = CurrentLesNum();
    if (item > 0) {
        --item;
        return;
    }
    const int position = GetSyllabusPos();
    // Only a fresh start reads position 0 here, since GetSyllabusPos makes any other 0 into 1.
    if (position == 0)
        return;
    const int mode = Mode();
    const size_t m = Index(mode);
    m_nSyllabusPos[m] = static_cast<int16_t>(position - 1);
    item = 0;
    // Walk the position's run to its evaluation item. A lesson that cannot be
    // loaded, or a run without an evaluation item, leaves the user at item 0.
    const int items = std::max(ItemCount(mode, position - 1), 1);
    for (;;) {
        if (!m_pLessonInfo->LoadCurrentLesson()) {
            LogPrintf("CUserHistory::StepBack: item %d of position %d cannot be loaded; back to item 0", item,
                      position - 1);
            item = 0;
            return;
        }
        if (m_pLessonInfo->IsEvaluation())
            return;
        if (item + 1 >= items) {
            LogPrintf("CUserHistory::StepBack: position %d has no evaluation item; back to item 0", position - 1);
            item = 0;
            return;
        }
        ++item;
    }
}

// Without the profile and settings bound by Init, the record is left untouched; otherwise the
// installed preparer runs, else the record's own Prepare.
void CUserHistory::Prepare(CLessonRecord& record, CLessonSnapshot& request, const TSharedString& text)
{
    if (m_pProfile == nullptr || m_pSettings == nullptr) {
        LogPrintf("CUserHistory: no user's records are bound; the lesson is not prepared");
        return;
    }
    if (Preparer())
        Preparer()(record, request, text, *m_pProfile, *m_pSettings);
    else
        record.Prepare(request, text, *m_pProfile, *m_pSettings);
}

// Prepares the current record from the request left by PrepareNextLesson or AdvanceLesson, with no
// text of its own.
void CUserHistory::PrepareCurrentLesson()
{
    Prepare(*m_pCurrentLesson, m_request, TSharedString());
    // Games prepared less the lessons prepared since; a count is never
    // negative, and stays at the most it can hold rather than wrapping.
    if (m_request.m_lessonType > 3) {
        if (m_nGameCnt < std::numeric_limits<int16_t>::max())
            ++m_nGameCnt;
    } else if (m_nGameCnt > 0)
        --m_nGameCnt;
}

// A new coach is made on each call. An untimed request drops its speed goal and takes the
// profile's goal accuracy for the mode, or 0 without a profile; a timed request keeps both goals.
// It also sets request.m_mode, which NormaliseRequest reads, so it must run first.
void CUserHistory::FillCoachRequest(CLessonSnapshot& request)
{
    const std::shared_ptr<CTeach> coach = CTeach::Create(m_pStats, GetTutorDocument());
    const int mode = Mode();
    request.m_mode = mode;
    if (Flag(request, kFlagTimed) == 0) {
        request.m_speedGoal = 0;
        request.m_accuracyGoal = static_cast<int16_t>(m_pProfile != nullptr ? m_pProfile->GetGoalAccuracy(mode) : 0);
    }
    // The problem keys among the keys the learner knows: the words of a
    // lesson practise no other.
    CTutorDocument* document = GetTutorDocument();
    const TSharedString known = document != nullptr ? document->GetKnownKeys().GetKnown() : TSharedString();
    const TSharedString keys = coach->GetProblemKeys(CTeach::kProblemKeySelector, known);
    // Zeroed first, so keys shorter than the group leave zeros after them; longer keys are cut to
    // kKeyGroupSize.
    request.m_keyGroup.fill('\0');
    std::memcpy(request.m_keyGroup.data(), keys.CStr(),
                static_cast<size_t>(std::min(keys.Length(), CLessonSnapshot::kKeyGroupSize)));
}

// Derives the display and error settings from the level, the type, the flags and the request's own
// mode; later steps override earlier ones.
void CUserHistory::NormaliseRequest(CLessonSnapshot& request)
{
    const int mode = Mode();
    const int level = m_pProfile != nullptr ? m_pProfile->GetLevel(mode) : 0;
    const int type = request.m_lessonType;
    const bool timed = Flag(request, kFlagTimed) != 0;

    // The timer is shown from level 1 up, and for any timed request.
    Setting(request, kSettingTimer) = level != 0 || timed ? 1 : 0;
    if (Flag(request, kFlagSpeedMeterOn) != 0) {
        Setting(request, kSettingSpeedMeter) = 1;
        Setting(request, kSettingKeyboardGuide) = 0;
    }
    // Checked after the speed-meter flag, so with both flags set the meter ends off.
    if (Flag(request, kFlagDisplayOff) != 0) {
        Setting(request, kSettingSpeedMeter) = 0;
        Setting(request, kSettingKeyboardGuide) = 0;
    }
    // Type 0 always gets the keyboard guide, stop on error, no backspace and no time limit. Types
    // 1 to 3 never stop on error, and types 1 and 2 have no time limit.
    if (type == 0) {
        Setting(request, kSettingKeyboardGuide) = 1;
        Flag(request, kFlagStopOnError) = 1;
        Setting(request, kSettingNoBackspace) = 1;
        Setting(request, kSetting6) = 1;
        request.m_maxTime = 0;
    } else if (type >= 1 && type <= 3) {
        Flag(request, kFlagStopOnError) = 0;
        Setting(request, kSetting6) = 0;
        if (type <= 2)
            request.m_maxTime = 0;
    }
    // A limit of 1 or less, negative ones included, becomes 0.
    if (request.m_maxTime <= 1)
        request.m_maxTime = 0;
    // An untimed request with no error limit gets 255; a timed one keeps 0.
    if (request.m_maxErrors == 0 && !timed)
        request.m_maxErrors = 255;
    // Reads request.m_mode, not Mode(), so the caller must have set it. The number-pad flag is set
    // for ten-key type 3 above level 0 when untimed, left as it was for other ten-key type 3
    // requests, and cleared for every other mode or type.
    if (request.m_mode == kModeTenKey && type == 3) {
        if (level > 0 && !timed)
            Flag(request, kFlagNumberPad) = 1;
    } else {
        Flag(request, kFlagNumberPad) = 0;
    }
}

// Returns true only when a non-evaluation item steps on, or when a standard-keyboard position is
// passed by the plain or proficiency-builder path; a ten-key pass raises the position but returns
// false. For a fresh start, or without a profile, nothing changes except that the evaluation flag
// is set again.
bool CUserHistory::RecordResult(int accuracy, int speed)
{
    const std::shared_ptr<CTeach> coach = CTeach::Create(m_pStats, GetTutorDocument());
    m_bEvaluationPassed = true;
    if (m_pProfile == nullptr || m_pProfile->IsFreshStart())
        return false;
    const int mode = Mode();
    const size_t m = Index(mode);
    int16_t& position = m_nSyllabusPos[m];

    if (!m_pLessonInfo->IsEvaluation()) {
        // A pending extra-practice request sends the learner back to item 3 when the evaluation
        // item is above 2, else to item 1, and counts as no step.
        if (m_bNeedsMorePractice[m]) {
            m_nCurrentLesNum[m] = static_cast<int16_t>(m_pLessonInfo->GetEvalLesson(mode) > 2 ? 3 : 1);
            m_bNeedsMorePractice[m] = false;
            return false;
        }
        ++m_nCurrentLesNum[m];
        return true;
    }

    // At level 2, or during a proficiency builder, the evaluation counts as passed without calling
    // PassesEvaluation, so no evaluation item is recorded. A failure restarts the position at item
    // 0.
    if (m_pProfile->GetLevel(mode) != 2 && !m_bProficiencyBuilder[m] && !PassesEvaluation(accuracy, speed)) {
        m_nCurrentLesNum[m] = 0;
        return false;
    }
    bool movedOn = false;
    if (ModeIndex(mode) == kModeTenKey) {
        if (position == 4)
            m_bJustIntermediate = true;
        else if (position == 5)
            m_bJustMasteredAll = true;
        ++position;
    } else if (position % 3 == 0 && !m_bRemedial[m] && !m_bProficiencyBuilder[m]) {
        StartProficiencyBuilder();
        return false;
    } else if (m_bProficiencyBuilder[m]) {
        m_bProficiencyBuilder[m] = false;
        // A review position above 0 starts a remedial run; otherwise the position advances unless
        // the lesson ended as time up (3) or too many errors (4).
        const int review = coach->FindProblemLesson(position);
        if (review > 0) {
            StartRemedial(review);
        } else {
            if (position == 24)
                m_bJustMasteredAll = true;
            const CTutorDocument* document = GetTutorDocument();
            const int outcome = document != nullptr ? document->GetLessonOutcome() : 0;
            if (outcome != 4 && outcome != 3) {
                ++position;
                movedOn = true;
            }
        }
    } else if (m_bRemedial[m]) {
        EndRemedial();
    } else {
        // Passing position 10 outside a review marks the learner as just intermediate.
        if (position == 10 && m_nHoldSyllPos[m] == 0)
            m_bJustIntermediate = true;
        ++position;
        movedOn = true;
    }
    // Every path that reaches here starts its position, new or the same, from item 0 with no
    // repetitions.
    m_nCurrentLesNum[m] = 0;
    m_nTotalReps[m] = 0;
    m_nCurrentEvalReps[m] = 0;
    return movedOn;
}

// On the first repetition the current item becomes the evaluation item. The speed needed is the
// profile's lesson requirement 1 for the mode, scaled down on the standard keyboard: a requirement
// of 40 needs 30 at position 15 and 20 at position 20. A pass ends the proficiency builder, and a
// failure clears the evaluation flag until RecordResult's next call.
bool CUserHistory::PassesEvaluation(int accuracy, int speed)
{
    const int mode = Mode();
    const size_t m = Index(mode);
    if (m_nCurrentEvalReps[m] == 0)
        m_pLessonInfo->SetEvalLesson(mode, m_nCurrentLesNum[m]);
    double factor = 1.0;
    if (ModeIndex(mode) == kModeStandard) {
        const int position = m_nSyllabusPos[m];
        if (position >= 13 && position <= 17)
            factor = 0.75;
        else if (position >= 18 && position <= 23)
            factor = 0.5;
    }
    const int requirement = m_pProfile != nullptr ? m_pProfile->GetLessonRequirement(1, mode) : 0;
    // Truncated: 25 × 0.75 = 18.75 requires 18.
    const int required = static_cast<int>(requirement * factor);
    const bool passed = PassesQuizAccuracy(accuracy) && speed >= required;
    if (passed)
        m_bProficiencyBuilder[m] = false;
    else
        m_bEvaluationPassed = false;
    return passed;
}

// Stays on the same position and moves to its next item, so the following lessons come from the
// builder run.
void CUserHistory::StartProficiencyBuilder()
{
    const size_t m = Index(Mode());
    m_bProficiencyBuilder[m] = true;
    ++m_nCurrentLesNum[m];
}

// Example: at position 9 with review position 4, the position becomes 4 and 9 is held; EndRemedial
// later moves to 10 and clears the hold, which GetHoldSyllPos then reads as no review.
void CUserHistory::StartRemedial(int pos)
{
    const size_t m = Index(Mode());
    m_bProficiencyBuilder[m] = false;
    m_bRemedial[m] = true;
    m_nHoldSyllPos[m] = m_nSyllabusPos[m];
    m_nSyllabusPos[m] = static_cast<int16_t>(pos);
}

void CUserHistory::EndRemedial()
{
    const size_t m = Index(Mode());
    m_bRemedial[m] = false;
    // Resumes one past the held position, which was already passed when the review started.
    m_nSyllabusPos[m] = static_cast<int16_t>(m_nHoldSyllPos[m] + 1);
    m_nHoldSyllPos[m] = 0;
}

// Example: level 4 on the standard keyboard puts the learner at position 11, adds 'Y' to the known
// keys, raises a goal speed below 30 to 30 and sets profile level 1. The goal is only raised,
// never lowered, and the item is left as it was.
void CUserHistory::SetPlacementLevel(int level)
{
    if (level < 0 || level > 7) {
        LogPrintf("CUserHistory::SetPlacementLevel: level %d is outside 0 to 7", level);
        return;
    }
    const int mode = Mode();
    const Placement& placement = kPlacements[Index(mode)][level];
    m_nSyllabusPos[Index(mode)] = placement.position;
    if (CTutorDocument* document = GetTutorDocument())
        document->GetKnownKeys().AddKey(placement.key);
    if (m_pProfile != nullptr) {
        if (m_pProfile->GetGoalSpeed(mode) < placement.minimumGoal)
            m_pProfile->SetGoalSpeed(mode, placement.minimumGoal);
        m_pProfile->SetLevel(mode, placement.level);
    }
}

// The item is drawn at random only at profile level 2 and an item other than 0: on the ten-key pad
// 11 to 19 for a game, else 1 to 10; on the standard keyboard 29 to 41 for a game, else 1 to 28.
// Otherwise the stored item is returned.
int CUserHistory::PickLessonItem()
{
    const int mode = Mode();
    const int item = m_nCurrentLesNum[Index(mode)];
    if (m_pProfile == nullptr || m_pProfile->GetLevel(mode) != 2 || item == 0)
        return item;
    const bool tenKey = ModeIndex(mode) == kModeTenKey;
    const bool game = ShouldPlayGame();
    TRandom random = NewTutorRandom();
    if (game)
        return tenKey ? RandomIntInRange(random, 11, 19) : RandomIntInRange(random, 29, 41);
    return tenKey ? RandomIntInRange(random, 1, 10) : RandomIntInRange(random, 1, 28);
}

// A frequency of 0, or no settings, never plays. Frequency 1 draws from 1 to 4 and any other from
// 1 to 2; a draw of 1 plays a game.
bool CUserHistory::ShouldPlayGame()
{
    const int frequency = m_pSettings != nullptr ? m_pSettings->GetGamesFreq() : 0;
    if (frequency == 0)
        return false;
    TRandom random = NewTutorRandom();
    return RandomIntInRange(random, 1, frequency == 1 ? 4 : 2) == 1;
}

// Only syllabus lesson types below 3 go back to item 0; games and other types keep the item.
void CUserHistory::ResetItemForSyllabusTypes()
{
    if (m_request.m_lessonType < 3)
        CurrentLesNum() = 0;
}

// Learns only the last character of the new keys; with no document or no new keys, nothing
// changes.
void CUserHistory::LearnLastNewKey()
{
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr || m_strNewKeys.IsEmpty())
        return;
    document->GetKnownKeys().AddKey(m_strNewKeys.CharAt(m_strNewKeys.Length() - 1));
}

void CUserHistory::SetNewKeysFromLesson()
{
    m_strNewKeys = m_pLessonInfo->GetChars();
}

// Without fill, only the copy happens. With fill, a custom request is rebuilt from the record's
// flags, settings, type, limits and goals, and the current record is prepared again from the
// record's content.
void CUserHistory::SetCurrentLesson(const CLessonRecord& record, bool fill)
{
    // Copied into the record that is current, which stays the same object:
    // a typing session holds it, and `record` may be that record itself.
    if (&record != m_pCurrentLesson.get())
        m_pCurrentLesson->CopyFrom(record);
    if (!fill)
        return;
    CLessonSnapshot& request = m_customRequest;
    request.Clear();
    std::copy(record.m_bFlags.begin(), record.m_bFlags.end(), request.m_flags.begin());
    std::copy(record.m_bSettings.begin(), record.m_bSettings.end(), request.m_settings.begin());
    request.m_lessonType = record.GetLessonType();
    request.m_mode = Mode();
    // Example: 10000 words on the standard keyboard give 50000, which becomes 32767; 100 words
    // give 500.
    const int64_t length = record.GetContentLength() > 0 ? record.GetContentLength() : record.GetWordCount();
    // A long imported text asks for as much as the request can hold, not a
    // length wrapped past its 16 bits.
    request.m_textLength = static_cast<int16_t>(
        std::min<int64_t>(request.m_mode == kModeTenKey ? length : length * 5, INT16_MAX));
    request.m_maxTime = record.GetMaxTime();
    request.m_speedGoal = static_cast<int16_t>(record.GetSpeedGoal());
    request.m_maxErrors = static_cast<int16_t>(record.GetMaxErrors());
    request.m_accuracyGoal = static_cast<int16_t>(record.GetAccuracyGoal());

    const int source = record.GetCustLessonSource();
    request.m_contentKind = ContentKind(source);
    // The source word is in place while the coach and normalisation run; the raw source and the
    // record's type are written back afterwards, so Prepare sees the raw source.
    request.m_contentSource = SourceWord(source);
    FillCoachRequest(request);
    NormaliseRequest(request);
    request.m_contentSource = static_cast<uint32_t>(source);
    request.m_lessonType = record.GetLessonType();

    Prepare(*m_pCurrentLesson, request, record.GetContent());
    // Only a preparation that made content is marked as not kept in history, and a speed-test mark
    // (flag 8 equal to 3) turns it into type 11.
    if (m_pCurrentLesson->GetContentLength() > 0) {
        m_pCurrentLesson->SetNotKeptInHistory(true);
        if (request.m_flags[kFlagSpeedTest] == kSpeedTestMark)
            m_pCurrentLesson->SetLessonType(kSpeedTestType);
    }
}

// Builds the custom request from the given values: always timed, with the timer, speed meter and
// keyboard guide on; only the games-hall flag, the no-backspace setting and five named flags come
// from flags. Unlike SetCurrentLesson, the source word stays in the request that Prepare sees, and
// the record's custom source is set before preparing.
void CUserHistory::BuildLessonFromText(CLessonRecord& record, int lessonType, const std::array<int32_t, 25>& flags,
                                       int contentSource, const TSharedString& text, int length, int timeLimit,
                                       int maxErrors, int speedGoal, int accuracyGoal, int customSource)
{
    CLessonSnapshot& request = m_customRequest;
    request.Clear();
    Flag(request, kFlagTimed) = 1;
    Flag(request, kFlagGamesHall) = flags[kFlagGamesHall];
    Setting(request, kSettingTimer) = 1;
    Setting(request, kSettingSpeedMeter) = 1;
    Setting(request, kSettingKeyboardGuide) = 1;
    request.m_lessonType = lessonType;
    Setting(request, kSettingNoBackspace) = flags[kFlagNoBackspace];
    request.m_mode = Mode();
    // Example: a length of 60 asks for 300 characters on the standard keyboard and 60 on the
    // ten-key pad.
    request.m_textLength = static_cast<int16_t>(request.m_mode == kModeTenKey ? length : 5 * int64_t(length));
    request.m_maxTime = timeLimit;
    request.m_maxErrors = static_cast<int16_t>(maxErrors);
    request.m_speedGoal = static_cast<int16_t>(speedGoal);
    request.m_accuracyGoal = static_cast<int16_t>(accuracyGoal);
    request.m_contentKind = ContentKind(contentSource);
    for (int flag : {kFlagStopOnError, kFlagPattern, kFlagTranscription, kFlagDictation, kFlagNumberPad})
        Flag(request, flag) = flags[static_cast<size_t>(flag)];
    request.m_contentSource = SourceWord(contentSource);

    FillCoachRequest(request);
    // The request is timed, so the coach keeps the given goals and normalisation keeps a zero
    // error limit.
    NormaliseRequest(request);
    record.SetCustLessonSource(customSource);
    Prepare(record, request, text);
    // As in SetCurrentLesson, only a record that got content is marked and may become a speed
    // test.
    if (record.GetContentLength() > 0) {
        record.SetNotKeptInHistory(true);
        if (flags[kFlagSpeedTest] == kSpeedTestMark)
            record.SetLessonType(kSpeedTestType);
    }
}
