/*
 * CClsRmBase is the typing-lesson engine that screens and games drive. Reset, which the
 * constructor calls, binds it to the application state's document (history, profile, settings) and
 * makes a TTimer whose own clock is the lesson clock; LoadLesson then takes the history's current
 * lesson and zeroes the counters. Keys flow OnKey → ProcessKey → JudgeKey, and only while the
 * state is running; together they move the position, count keystrokes and errors, refresh the
 * scores and log key times. The lesson ends once an end is requested, the text is done or the
 * errors pass the lesson's maximum, and placement (assessment) mode keeps per-stage characters,
 * errors and typing time.
 */
#include "tutor/cls_rm_base.h"

#include <algorithm>

#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "render/sound/sound.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_file_lesson.h"
#include "tutor/typing_mode.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

// Only lessons of this type get the next-key hint in ShowNextKeyHint.
constexpr int kLessonTypeKeyHint = 0;
// Fourteen logged keys give thirteen intervals. Pacing starts after the first eight keys, and a
// change counts only beyond 150 ms.
constexpr int kPaceWindow = 14;
constexpr int kPaceWarmUp = 8;
constexpr int32_t kPaceTolerance = 150;
// The level picks a target, and the target gives the filler interval: level 1 is 60000 / 130 = 461
// ms per key.
constexpr int kPaceTargets[3] = {50, 130, 200};  // keystrokes per minute by level

// The special keys, compared with the sign-extended 16-bit key.
int Special(int kind)
{
    return CAppState::GetSpecialKey(kind);
}

bool IsEnter(int key)
{
    // Enter is either the carriage-return or the line-feed code from the special-key table.
    return key == Special(kSpecialKeyCarriageReturn) || key == Special(kSpecialKeyLineFeed);
}

// Upper case of "a" to "z"; every other value, negative ones included, as it is.
int FoldCase(int c)
{
    return c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c;
}

// a - b on the wrapping millisecond clocks.
int32_t Elapsed(int32_t a, int32_t b)
{
    // Unsigned subtraction survives a wrap: with b = 0x7FFFFFF0 and a = 0x80000010 (negative as
    // int32), the result is 32.
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

CClsRmBase::CClsRmBase()
{
    // Reset does all the set-up; the verdict is set here because Reset leaves it alone.
    Reset();
    m_nVerdict = 0;
}

CClsRmBase::~CClsRmBase()
{
    // Marked ended before the timer goes.
    m_nState = kStateEnded;
    ReleaseTimer();
}

void CClsRmBase::ReleaseTimer()
{
    // The timer is either held in m_ownedTimer (no platform took it) or in the platform's task
    // list.
    if (!m_pTimer)
        return;
    if (!m_ownedTimer) {
        // The platform's list holds it: take it back, and delete it only when
        // the list handed it back.
        TPlatform* platform = TPlatform::Get();
        // When the list does not give it back, the pointer is only dropped, never deleted.
        if (platform && platform->RemoveTask(m_pTimer))
            m_ownedTimer.reset(m_pTimer);
    }
    // Deletes the timer only when this object holds it.
    m_ownedTimer.reset();
    m_pTimer = nullptr;
}

// --- Set-up ---

void CClsRmBase::Reset()
{
    m_pDoc = nullptr;
    m_pHistory = nullptr;
    m_pProfile = nullptr;
    m_pSettings = nullptr;
    // GetInstance makes the state if there is none; after Destroy it gives null, and the four
    // pointers stay null.
    if (CAppState* app = CAppState::GetInstance()) {
        m_pDoc = app->GetDocument();
        if (m_pDoc) {
            m_pHistory = &m_pDoc->GetHistory();
            m_pProfile = &m_pDoc->GetProfile();
            m_pSettings = &m_pDoc->GetSettings();
        }
    }

    m_pLesson = nullptr;
    m_nState = kStateNew;
    // Default pass marks: 80% accuracy and speed 20; the ten-key placement below raises the speed.
    m_dAccThreshold = 0.8;
    m_nSpeedThreshold = 20;
    m_nStage = 0;
    m_nDictClip = 0;
    m_bIntroPending = false;
    m_bClockHeld = false;
    m_bUserEnded = false;
    m_bTimeUp = false;
    m_bAssessment = false;
    m_bEndRequested = false;
    m_bErrorSoundOn = false;
    m_bCaseInsensitive = false;
    m_bTimerShown = true;
    m_nAssessStart = 0;
    m_nDocMode = 0;
    m_nGameKind = kDefaultGameKind;
    // -1 until LoadLesson sets these times to 0.
    m_nStartTime = -1;
    m_nLastKeyTime = -1;
    m_nElapsedMs = -1;
    m_bSpeedingUp = false;
    m_bSlowingDown = false;
    m_bIdle = false;
    m_nRunLength = 0;

    // A new learner on the ten-key pad starts the placement at a higher speed.
    if (m_pDoc && m_pProfile && m_pSettings && m_pProfile->IsFreshStart() &&
        m_pProfile->GetLevel(m_pSettings->GetMode()) == 0 && CAppState::GetInstance()->GetWhereFromCode() == 0 &&
        m_pDoc->GetMode() == kModeTenKey)
        m_nSpeedThreshold = 150;

    // A second Reset drops the previous timer first, so two never tick at once.
    ReleaseTimer();
    m_ownedTimer = std::make_unique<TTimer>();
    m_pTimer = m_ownedTimer.get();
    // On the whole seconds of its own clock, which stands at 0 now.
    m_pTimer->Start(kTimerInterval, true, false, false);
    if (TPlatform* platform = TPlatform::Get()) {
        // From here the platform owns the timer; m_pTimer is the only handle, and ReleaseTimer
        // takes it back. With no platform it stays in m_ownedTimer.
        platform->AddTask(m_ownedTimer.release());
    }

    // A pending requirement refresh is done once per Reset.
    if (m_pProfile && m_pProfile->IsRequirementRefreshPending())
        RefreshLessonRequirements();
}

void CClsRmBase::RefreshLessonRequirements()
{
    if (!m_pProfile || !m_pDoc)
        return;
    m_pProfile->ResetLessonRequirements(m_pDoc->GetMode());
    // Clearing the flag keeps the next Reset from resetting the requirements again.
    m_pProfile->SetRequirementRefresh(false);
}

void CClsRmBase::LoadLesson(bool loadText)
{
    // Without history there is no lesson, and the counters below are left as they were.
    m_pLesson = m_pHistory ? &m_pHistory->GetCurrentLesson() : nullptr;
    if (!m_pLesson)
        return;
    // With loadText false, the text already in m_strText is kept and written back into the lesson.
    if (loadText)
        m_strText = m_pLesson->GetContent();
    StoreTextInLesson();
    m_nPos = 0;
    m_nAssessChars = 0;
    m_nAssessStart = 0;
    m_nAssessTypingMs = 0;
    m_nStageStartClock = 0;
    m_nLastKeyClock = 0;
    m_bStageClosed = false;
    m_nKeystrokes = 0;
    m_nErrors = 0;
    m_nStartTime = 0;
    // 0 here is the mark JudgeKey uses to time the first judged key from m_nStartTime instead.
    m_nLastKeyTime = 0;
    m_strTyped = TSharedString();
    m_keyIntervals.clear();
    m_bUserEnded = false;
    m_bTimeUp = false;
    // An accuracy goal of 100 turns on stop-on-error, so a wrong key never moves the position.
    if (m_pLesson->GetAccuracyGoal() == 100)
        m_pLesson->SetStopOnError(true);
    if (m_bAssessment) {
        // The placement text's checkpoints start again with its text.
        if (m_pHistory)
            m_pHistory->GetLessonInfo().ResetCheckpoints();
        // A placement lesson is kept out of the history.
        m_pLesson->SetNotKeptInHistory(true);
    }
    ResetScores();
}

void CClsRmBase::StoreTextInLesson()
{
    if (m_pLesson)
        m_pLesson->SetContent(m_strText);
}

void CClsRmBase::ResetScores()
{
    m_dAccuracy = 1.0;
    m_nAccuracyPercent = 100;
    m_nWpm = 0;
    m_nAwpm = 0;
    m_nKeystrokes = 0;
    m_nAssessChars = 0;
    // Errors made before a placement stage become its baseline. With 5 errors before it and 7 now,
    // UpdateSpeed judges the stage on 2.
    m_nAssessErrors = m_nErrors;
}

// --- State ---

void CClsRmBase::Pause()
{
    if (m_nState != kStateRunning)
        return;
    // The lesson clock stands still while paused, so the pause does not count toward speed.
    PauseClock();
    m_nState = kStatePaused;
}

void CClsRmBase::Resume()
{
    if (m_nState != kStatePaused)
        return;
    BeginTyping();
    ShowNextKeyHint();
    // The placement's clock runs on from its first key, between its stages too.
    if (m_nState == kStateRunning && (m_nKeystrokes != 0 || (m_bAssessment && m_nAssessStart != 0)))
        ResumeClock();
}

bool CClsRmBase::IsPaused()
{
    return m_nState == kStatePaused;
}

void CClsRmBase::StartTimer()
{
    if (!m_pTimer)
        return;
    // Stops the lesson clock as well as the task; OnFirstKey starts the clock again afterwards.
    m_pTimer->GetOwnClock().Stop();
    // Due on the whole seconds of the clock, from 0 again.
    m_pTimer->Stop();
    m_pTimer->Start(kTimerInterval, true, false, false);
}

void CClsRmBase::Stop()
{
    // Only marks the lesson ended; unlike Abort, it never calls EndLesson.
    SetEnded();
}

void CClsRmBase::SetEnded()
{
    m_nState = kStateEnded;
}

void CClsRmBase::Abort()
{
    // An ended lesson is not ended twice.
    if (m_nState == kStateEnded)
        return;
    SetEnded();
    EndLesson();
}

void CClsRmBase::Restart()
{
    LoadLesson(true);
    BeginTyping();
}

bool CClsRmBase::TypeExpectedChar(int32_t unused)
{
    (void)unused;
    // Past the text's end there is nothing to type, so it returns false. Otherwise it returns true
    // even when OnKey drops the key because the lesson is not running.
    if (m_nPos < 0 || m_nPos >= m_strText.Length())
        return false;
    bool handled = false;
    bool correct = false;
    OnKey(CharAt(m_nPos), &handled, &correct);
    return true;
}

void CClsRmBase::MarkUserEnded()
{
    m_bUserEnded = true;
}

bool CClsRmBase::WasEndedByUser()
{
    return m_bUserEnded;
}

TSharedString CClsRmBase::GetResultText()
{
    return m_strResult;
}

void CClsRmBase::RequestEnd(bool end)
{
    m_bEndRequested = end;
}

bool CClsRmBase::IsEndRequested()
{
    return m_bEndRequested;
}

void CClsRmBase::SetAssessmentMode(bool on)
{
    m_bAssessment = on;
}

bool CClsRmBase::IsAssessmentMode()
{
    return m_bAssessment;
}

int32_t CClsRmBase::GetTextLength()
{
    return m_strText.Length();
}

int32_t CClsRmBase::GetState()
{
    return m_nState;
}

bool CClsRmBase::IsRunning()
{
    return GetState() == kStateRunning;
}

bool CClsRmBase::IsAtEnd()
{
    return m_nPos >= m_strText.Length();
}

void CClsRmBase::SetGameKind(int32_t kind)
{
    m_nGameKind = kind;
}

void CClsRmBase::TimeUp()
{
    // Ends the lesson without calling SetEnded itself.
    m_bTimeUp = true;
    EndLesson();
}

bool CClsRmBase::IsTimeUp()
{
    return m_bTimeUp;
}

// --- The lesson clock ---

void CClsRmBase::ResumeClock()
{
    if (m_pTimer)
        m_pTimer->GetOwnClock().Start();
}

void CClsRmBase::PauseClock()
{
    if (m_pTimer)
        m_pTimer->GetOwnClock().Pause();
}

void CClsRmBase::OnFirstKey()
{
    if (!m_pTimer)
        return;
    // The task restarts so that its ticks fall on whole seconds from the first key.
    StartTimer();
    m_pTimer->GetOwnClock().Start();
}

int32_t CClsRmBase::GetElapsedMs() const
{
    // Lesson-clock time, which does not grow while paused; 0 without a timer.
    return m_pTimer ? static_cast<int32_t>(m_pTimer->GetTime()) : 0;
}

int32_t CClsRmBase::KeyTime()
{
    // Key times come from the top modal window's clock, else the platform timer, else the
    // low-level platform timer. None of these stops when the lesson pauses.
    if (TWindowManager* manager = GetWindowManager()) {
        if (TModalWindow* top = manager->GetTopModal())
            return static_cast<int32_t>(top->GetClock().GetTime());
    }
    if (TPlatform* platform = TPlatform::Get())
        return static_cast<int32_t>(platform->GetTimer());
    return static_cast<int32_t>(GetPlatformTimer());
}

// --- Errors, sound and scores ---

void CClsRmBase::SetErrorSound(bool on)
{
    m_bErrorSoundOn = on;
}

void CClsRmBase::PlayErrorSound()
{
    // Loaded on first use and kept for the lesson's life.
    if (!m_errorSound)
        m_errorSound = TSound::Get(kErrorSoundName, true, 1000);
    if (m_errorSound)
        m_errorSound->Play(false);
}

bool CClsRmBase::TooManyErrors()
{
    // Errors equal to the maximum are allowed: with a maximum of 3, the fourth error ends the
    // lesson.
    return m_pLesson && m_nErrors > m_pLesson->GetMaxErrors();
}

void CClsRmBase::AddAllowedErrors(int32_t n)
{
    if (m_pLesson)
        m_pLesson->SetMaxErrors(m_pLesson->GetMaxErrors() + n);
}

void CClsRmBase::AddError()
{
    ++m_nErrors;
}

double CClsRmBase::GetAccuracy()
{
    return m_dAccuracy;
}

int32_t CClsRmBase::GetAccuracyPercent()
{
    return m_nAccuracyPercent;
}

int32_t CClsRmBase::GetWpm()
{
    return m_nWpm;
}

int32_t CClsRmBase::GetAdjustedWpm()
{
    return m_nAwpm;
}

int32_t CClsRmBase::GetKeystrokeCount()
{
    return m_nKeystrokes;
}

int32_t CClsRmBase::GetLastElapsedMs()
{
    return m_nElapsedMs;
}

void CClsRmBase::SetWpm(int32_t wpm)
{
    m_nWpm = wpm;
}

void CClsRmBase::SetAdjustedWpm(int32_t awpm)
{
    m_nAwpm = awpm;
}

void CClsRmBase::SetAccuracy(double accuracy)
{
    m_dAccuracy = accuracy;
}

void CClsRmBase::SetTimerShown(bool shown)
{
    m_bTimerShown = shown;
}

bool CClsRmBase::IsTimerShown()
{
    return m_bTimerShown;
}

bool CClsRmBase::IsCaseInsensitive()
{
    return m_bCaseInsensitive;
}

void CClsRmBase::SetCaseInsensitive(bool on)
{
    m_bCaseInsensitive = on;
}

int32_t CClsRmBase::GetErrorCount()
{
    return m_nErrors;
}

void CClsRmBase::UpdateSpeed()
{
    // Kept so that callers can read the elapsed time these scores used.
    m_nElapsedMs = GetElapsedMs();
    // A placement stage is judged on its own keys, its accuracy as its speed,
    // and on its own time: from its first key to its last, so that a pause
    // to read the next line before typing on does not count against it.
    m_dAccuracy = m_bAssessment ? CUserStats::CalcAccuracy(m_nAssessChars, m_nErrors - m_nAssessErrors)
                                : CUserStats::CalcAccuracy(m_nPos, m_nErrors);
    if (m_pLesson)
        m_nWpm = m_bAssessment ? CUserStats::CalcWpm(m_pLesson->GetMode(), m_nAssessChars, StageMs())
                               : CUserStats::CalcWpm(m_pLesson->GetMode(), m_nPos, m_nElapsedMs);
    // Rounded to nearest: 40 wpm at 0.93 accuracy gives 37.2 + 0.5, which becomes 37.
    m_nAwpm = static_cast<int32_t>(m_nWpm * m_dAccuracy + 0.5);
}

int32_t CClsRmBase::StageMs() const
{
    // No keys yet means no stage time. The clamp keeps a clock that stood at 0 from giving a
    // negative span.
    if (m_nKeystrokes == 0)
        return 0;
    return std::max<int32_t>(m_nLastKeyClock - m_nStageStartClock, 0);
}

// --- Text clean-up ---

void CClsRmBase::NormalizeText()
{
    ::NormalizeText(m_strText, TextCleanupOptions::FromDocument());
}

void CClsRmBase::NormalizeTextForGame(int32_t limit)
{
    ::NormalizeTextForGame(m_strText, limit, TextCleanupOptions::FromDocument());
}

void CClsRmBase::FilterChars()
{
    ::FilterChars(m_strText);
}

void CClsRmBase::CollapseSpaces()
{
    ::CollapseSpaces(m_strText, TextCleanupOptions::FromDocument());
}

void CClsRmBase::NormalizeNewlines()
{
    ::NormalizeNewlines(m_strText, TextCleanupOptions::FromDocument());
}

void CClsRmBase::TrimTextEnd()
{
    ::TrimTextEnd(m_strText);
}

void CClsRmBase::JoinLines()
{
    ::JoinLines(m_strText);
}

void CClsRmBase::DropLongWords(int32_t limit)
{
    ::DropLongWords(m_strText, limit);
}

int32_t CClsRmBase::RemoveChar(char c)
{
    // Saves the text in m_strSavedText, which RestoreLessonText later puts back.
    return ::RemoveChar(m_strText, m_strSavedText, static_cast<uint8_t>(c), m_pLesson);
}

void CClsRmBase::RestoreLessonText()
{
    ::RestoreLessonText(m_strSavedText, m_pLesson);
}

bool CClsRmBase::LoadTextFile()
{
    CAppState* app = CAppState::GetInstance();
    m_textFileCut = false;
    // Without the state or the history the file counts as unopenable, and the lesson is left
    // untouched.
    if (!app || !m_pHistory) {
        m_textFileRefusal = TextFileRefusal::CannotOpen;
        return false;
    }
    const TextFileLesson made = ::LoadTextFile(app->m_strPracticeFile, TextCleanupOptions::FromDocument(), *m_pHistory,
                                               m_pLesson);
    m_textFileRefusal = made.refusal;
    m_textFileCut = made.cut;
    return made.Ok();
}

// --- Keys ---

int CClsRmBase::CharAt(int32_t pos) const
{
    // Out of range gives 0, a key ProcessKey always drops, so the end can never match a key.
    if (pos < 0 || pos >= m_strText.Length())
        return 0;
    // Bytes read unsigned: 0x80 and above come out as 128 to 255, never negative.
    return static_cast<uint8_t>(m_strText.CStr()[pos]);
}

TSharedString CClsRmBase::GetExpectedCharText() const
{
    const int c = CharAt(m_nPos);
    // Empty at or past the end of the text.
    return c == 0 ? TSharedString() : TSharedString::Format("%c", c);
}

void CClsRmBase::PressKey(int32_t key, int32_t flags)
{
    (void)flags;
    bool handled = false;
    bool correct = false;
    OnKey(key, &handled, &correct);
}

bool CClsRmBase::CanBackspace()
{
    // A position at or below 0 (a game may have written any) has nothing
    // before it to go back to.
    return m_nPos > 0 && !(m_pLesson && m_pLesson->IsBackspaceDisabled()) && !IsAssessmentMode();
}

void CClsRmBase::OnKey(int32_t key, bool* handled, bool* correct)
{
    *handled = false;
    *correct = false;
    // Dictation and placement steps see every key, even when the lesson is not running.
    if (m_pLesson && m_pLesson->IsDictation())
        DictationStep(key);
    if (IsAssessmentMode())
        AssessmentStep(key);
    if (m_nState != kStateRunning)
        return;
    // The key is cut to 16 bits and stamped with the key-time source, not the lesson clock.
    const CKeyEvent event{static_cast<int16_t>(key), KeyTime()};
    m_keyLog.push_back(event);
    ProcessKey(event.key, event.time, handled, correct);
}

void CClsRmBase::ProcessKey(int16_t key16, int32_t time, bool* handled, bool* correct)
{
    *handled = false;
    *correct = false;
    int key = key16;
    // Key 0 and escape are neither counted nor judged.
    if (key == 0 || key == Special(kSpecialKeyEscape))
        return;

    if (m_nKeystrokes == 0) {
        // Every placement stage is timed from its own first key; the lesson
        // clock, which the learner sees, runs from the placement's first key
        // over all its stages.
        m_nStartTime = time;
        const bool placementUnderway = IsAssessmentMode() && m_nAssessStart != 0;
        if (IsAssessmentMode() && m_nAssessStart == 0)
            m_nAssessStart = time;
        // A later placement stage does not restart the lesson clock; it only notes its own start
        // below.
        if (!placementUnderway)
            OnFirstKey();
        // On the lesson clock, which stands still while the lesson is paused.
        m_nStageStartClock = GetElapsedMs();
    }
    const int backspace = Special(kSpecialKeyBackspace);
    // Backspace is judged but never counted as a keystroke.
    if (key != backspace)
        ++m_nKeystrokes;

    // On the ten-key pad, key 3 counts as carriage return, and enter and space stand in for each
    // other where the text expects the other. A line feed where a carriage return is due becomes a
    // carriage return, so it matches.
    if (m_pLesson && m_pLesson->GetMode() == kModeTenKey) {
        const int cr = Special(kSpecialKeyCarriageReturn);
        const int space = Special(kSpecialKeySpace);
        if (key == 3)
            key = cr;
        const int expected = CharAt(m_nPos);
        if (IsEnter(key) && expected == space)
            key = space;
        else if (key == space && expected == cr)
            key = cr;
        else if (IsEnter(key) && expected == cr)
            key = cr;
    }

    // Scores are refreshed before this key is judged, so its move shows in the next key's refresh.
    UpdateSpeed();

    // Other keys, such as a refused backspace, were counted as keystrokes but are not judged.
    const bool judged = IsEnter(key) || key == Special(kSpecialKeyTab) || (key == backspace && CanBackspace()) ||
                        (key != backspace && IsDisplayableChar(static_cast<uint8_t>(key)));
    if (!judged)
        return;

    JudgeKey(static_cast<int16_t>(key), time, correct);

    // The end request is used once and cleared.
    if (m_bEndRequested || IsAtEnd() || TooManyErrors()) {
        m_bEndRequested = false;
        SetEnded();
        EndLesson();
    }
    *handled = true;
}

void CClsRmBase::JudgeKey(int16_t key16, int32_t time, bool* correct)
{
    const int key = key16;
    *correct = CharAt(m_nPos) == key;

    const bool backspace = key == Special(kSpecialKeyBackspace);
    if (backspace) {
        if (!CanBackspace())
            return;
        // Backspace steps back one place and never removes an error.
        --m_nPos;
    }
    // Folds only a to z, so 'a' typed for 'A' counts as correct.
    if (!*correct && m_bCaseInsensitive)
        *correct = FoldCase(CharAt(m_nPos)) == FoldCase(key);
    if (!*correct && !backspace) {
        ++m_nErrors;
        if (m_bErrorSoundOn)
            PlayErrorSound();
    }
    // A wrong key still moves on unless the lesson stops on errors.
    if (!backspace && (*correct || !(m_pLesson && m_pLesson->IsStopOnError()))) {
        ++m_nPos;
        if (IsAssessmentMode())
            ++m_nAssessChars;
    }

    // Every judged key, backspace included, adds its low byte.
    m_strTyped += static_cast<char>(key & 0xFF);
    // The first judged key is timed from the lesson's start key time; each later one from the key
    // before it.
    const int32_t interval = m_nLastKeyTime > 0 ? Elapsed(time, m_nLastKeyTime) : Elapsed(time, m_nStartTime);
    m_keyIntervals.push_back(interval);
    m_nLastKeyTime = time;
    // The placement's typing time, on the lesson clock, leaves out the pauses
    // between its stages.
    const int32_t clock = GetElapsedMs();
    // While a stage is closed the gap to this key is not added, and this key opens the stage
    // again.
    if (IsAssessmentMode() && !m_bStageClosed)
        m_nAssessTypingMs += std::max<int32_t>(clock - m_nLastKeyClock, 0);
    m_nLastKeyClock = clock;
    m_bStageClosed = false;

    // Pace is tracked only in the pace game.
    if (m_nGameKind == kPaceGameKind)
        UpdatePace(*correct);
    ShowNextKeyHint();
}

void CClsRmBase::ShowNextKeyHint()
{
    if (!m_pLesson || m_pLesson->GetLessonType() != kLessonTypeKeyHint || !m_pDoc)
        return;
    // Past the end there is no key to hint.
    if (m_nPos < 0 || m_nPos >= m_strText.Length())
        return;
    m_pDoc->ShowKeyHint(static_cast<unsigned char>(CharAt(m_nPos)), m_pDoc->GetHandTable());
}

// --- Pace ---

void CClsRmBase::UpdatePace(bool correct)
{
    const int n = static_cast<int>(m_keyLog.size());
    // During the first eight logged keys the run only grows, with neither flag set.
    if (n <= kPaceWarmUp) {
        ++m_nRunLength;
        m_bSpeedingUp = false;
        m_bSlowingDown = false;
        return;
    }

    int level = m_pProfile ? m_pProfile->GetLevel(m_pProfile->GetMode()) : 0;
    // A level outside 0 to 2 uses level 0's target.
    if (level < 0 || level > 2)
        level = 0;
    const int64_t fillerInterval = 60000 / kPaceTargets[level];

    // Thirteen samples: the last intervals of the key log, with the target's
    // interval standing in for those the log does not have yet.
    const int window = std::min(n, kPaceWindow);
    int64_t count = 0;
    int64_t sum = 0;
    if (n < kPaceWindow) {
        count = kPaceWindow - n;
        sum = fillerInterval * count;
    }
    int64_t last = 0;
    for (int i = n - window + 1; i <= n - 1; ++i) {
        last = Elapsed(m_keyLog[static_cast<size_t>(i)].time, m_keyLog[static_cast<size_t>(i - 1)].time);
        sum += last;
        ++count;
    }
    const int64_t average = sum / count;
    // A positive d means the last interval was shorter than the average, so the learner is
    // speeding up.
    const int64_t d = average - last;

    // A wrong key, or a last interval over 150 ms above the average, means slowing. An average of
    // 400 with a last of 600 gives d = -200.
    if (!correct || d < -kPaceTolerance) {
        if (m_bSlowingDown) {
            ++m_nRunLength;
        } else {
            m_bSpeedingUp = false;
            m_bSlowingDown = true;
            m_nRunLength = 1;
        }
    } else if (d <= kPaceTolerance) {
        // Within the tolerance either way, the pace is steady; a change of trend restarts the run
        // at 1.
        if (!m_bSpeedingUp && !m_bSlowingDown) {
            ++m_nRunLength;
        } else {
            m_bSpeedingUp = false;
            m_bSlowingDown = false;
            m_nRunLength = 1;
        }
    } else if (m_bSpeedingUp) {
        ++m_nRunLength;
    } else {
        m_bSpeedingUp = true;
        m_bSlowingDown = false;
        m_nRunLength = 1;
    }
}

void CClsRmBase::GetPaceState(CPaceState& out)
{
    // Idle once more than kIdleMs have passed since the last logged key, on the key-time source,
    // with wrap-safe subtraction.
    m_bIdle = !m_keyLog.empty() &&
              static_cast<uint32_t>(KeyTime()) - static_cast<uint32_t>(m_keyLog.back().time) > kIdleMs;
    out.speedingUp = m_bSpeedingUp;
    out.slowingDown = m_bSlowingDown;
    out.runLength = m_nRunLength;
    out.idle = m_bIdle;
}
