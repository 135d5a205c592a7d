// The start of a typing session: set-up for the user's current lesson, the
// start and the introductions, the dictation sounds that follow the typist,
// the placement assessment, and starting a syllabus lesson over after a game.
#include "tutor/cls_rm_base.h"

#include "framework/log.h"
#include "framework/random.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/random_int.h"
#include "tutor/settings.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"

namespace {

// Lesson types that change the start.
constexpr int kLessonTypeKeyIntro = 0;
constexpr int kLessonTypeProficiency = 2;
constexpr int kLessonTypePractice = 3;  // also the last type that has an introduction
constexpr int kLessonTypeSpeedTest = 11;

// Control+R: the dictation's current clip again.
constexpr int kReplayClipKey = 18;

// The placement thresholds rise after each passed stage.
constexpr int kSpeedStep = 5;
constexpr double kAccuracyStep = 0.02;
constexpr int kTenKeySpeedStep = 20;
constexpr double kTenKeyAccuracyStep = 0.03;
// Accuracies are ratios of small counts and the thresholds sums of steps;
// an accuracy equal to a threshold on paper must not fail by a rounding
// error of the sum (0.8 + 0.02 lies above 41 / 50).
constexpr double kAccuracyTolerance = 1e-9;

// The spoken comments on a dictation lesson: 125 to 127.
constexpr int kDictationCommentFirst = 125;
constexpr int kDictationCommentCount = 3;

int WhereFrom()
{
    const CAppState* app = CAppState::GetInstance();
    return app ? app->GetWhereFromCode() : CAppState::kFromLesson;
}

void PlayVoice(const TSharedString& clip, bool once)
{
    if (CAppState* app = CAppState::GetInstance())
        app->PlayVO(clip, once);
}

// The syllabus level a placement with this many passed stages gives: one
// below the stages from 2 to 8, 7 from 9 on (a learner who passed every
// stage enters at the top), 0 for fewer than 2.
int PlacementLevel(int stages)
{
    if (stages >= 9)
        return 7;
    if (stages >= 2)
        return stages - 1;
    return 0;
}

}  // namespace

// --- Set-up and start ---

bool CClsRmBase::Begin()
{
    const int mode = m_pSettings ? m_pSettings->GetMode() : kModeStandard;
    const int where = WhereFrom();
    const int level = m_pProfile ? m_pProfile->GetLevel(mode) : 0;
    if (m_pDoc)
        m_nDocMode = m_pDoc->GetMode();

    // A game of the games hall makes its lesson the current one; without a
    // logged-in user the current lesson stays as it is.
    if (where == CAppState::kFromGameHall && m_pDoc && m_pDoc->IsLoggedIn()) {
        CLessonRecord gameLesson;
        gameLesson.SetupGameHallLesson(m_nGameKind, *m_pDoc, 1);
    }

    LoadLesson(true);
    if (level != 0 && m_pProfile)
        m_pProfile->SetFreshStart(false);
    SetErrorSound(true);
    SetEnded();

    const bool placement = m_pProfile && m_pProfile->IsFreshStart() && level == 0 && where == CAppState::kFromLesson;
    SetAssessmentMode(placement);
    if (where == CAppState::kFromLesson && m_pHistory)
        m_pHistory->PrepareNextLesson();
    return true;
}

void CClsRmBase::Start()
{
    const int where = WhereFrom();
    if (!m_bTimerShown)
        StartTimer();
    if (where == CAppState::kFromLesson && m_pHistory)
        m_pHistory->PrepareCurrentLesson();
    PlayIntro();
    if (!m_pLesson)
        return;
    if (where == CAppState::kFromPractice) {
        m_pLesson->SetLessonType(kLessonTypePractice);
        m_pLesson->SetStopOnError(false);
        m_pLesson->SetBackspaceDisabled(m_pSettings && m_pSettings->IsBackspaceDisabled());
    } else if (where == CAppState::kFromHistory) {
        m_pLesson->SetHistoryReplay(true);
    }
}

void CClsRmBase::UpdateTimerShown()
{
    const int level = m_pProfile && m_pDoc ? m_pProfile->GetLevel(m_pDoc->GetMode()) : 0;
    SetTimerShown(m_pSettings && m_pSettings->IsTimerShown() && m_pLesson &&
                  m_pLesson->GetLessonType() >= kLessonTypeProficiency && (level != 0 || m_pLesson->IsTimed()));
}

bool CClsRmBase::PlayIntro()
{
    LoadLesson(true);
    // The first introduction of a session holds the lesson clock at 0 until
    // the first key, the placement's too: its time runs from its first key.
    if (!m_bClockHeld) {
        if (m_pTimer)
            m_pTimer->GetOwnClock().Stop();
        m_bClockHeld = true;
    }
    if (!m_bTimerShown)
        StartTimer();
    UpdateTimerShown();

    // Games and the other activities begin without an introduction.
    if (m_pHistory && m_pHistory->GetCurrentLesson().GetLessonType() > kLessonTypePractice) {
        BeginTyping();
        return true;
    }

    m_strIntro = TSharedString();
    const bool dictation = m_pLesson && m_pLesson->IsDictation();
    const bool transcription = m_pLesson && m_pLesson->IsTranscription();
    if (!dictation && !transcription) {
        m_bIntroPending = false;
        ShowNextKeyHint();
        BeginTyping();
        return true;
    }

    if (dictation) {
        if (m_pSettings && m_pSettings->GetBit13())
            PlayDictationComment();
        m_strIntro = CAppState::TolvaGetString("lesson_dictation_intro");
        m_nDictClip = 0;
    } else {
        m_strIntro = m_pLesson->GetTransInstr();
    }
    // The session stays ended: the lesson window shows the introduction and
    // calls BeginTyping when the user goes on.
    m_bIntroPending = true;
    return true;
}

bool CClsRmBase::BeginTyping()
{
    // Every start of a dictation lesson after its introduction (a resume, a
    // lesson started over) plays the first clip again.
    if (m_pLesson && m_pLesson->IsDictation() && m_bIntroPending) {
        m_nDictClip = 0;
        PlayDictationClip(0);
    }
    if (m_pLesson && m_pLesson->GetLessonType() == kLessonTypeSpeedTest)
        PlayVoice("025_speedtest", true);
    m_nState = kStateRunning;
    return true;
}

// --- Dictation ---

void CClsRmBase::DictationStep(int32_t key)
{
    if (!m_pLesson || !m_pLesson->IsDictation() || m_nPos < 0 || m_nPos >= m_strText.Length())
        return;
    if (key == kReplayClipKey) {
        PlayDictationClip(m_nDictClip);
        return;
    }
    // A clip starts two characters ahead of the typist.
    if (m_pLesson->IsDictationMark(m_nPos + 2)) {
        m_nDictClip = m_pLesson->GetDictationIndex(m_nPos + 2);
        PlayDictationClip(m_nDictClip);
    }
}

bool CClsRmBase::PlayDictationClip(int32_t n)
{
    if (n < 0)
        return false;
    TSharedString name;
    if (m_pLesson)
        m_pLesson->GetDictationFile(n, name);
    PlayVoice(name, false);
    return true;
}

void CClsRmBase::PlayDictationComment()
{
    TRandom random = NewTutorRandom();
    const int r = RandomIntInRange(random, 0, kDictationCommentCount - 1);
    PlayVoice(TSharedString::Format("%d_lessoncomments", kDictationCommentFirst + r), false);
}

// --- The placement assessment ---

void CClsRmBase::AssessmentStep(int32_t key)
{
    (void)key;
    if (!m_bAssessment || !m_pHistory)
        return;
    CLessonInfo& reader = m_pHistory->GetLessonInfo();
    const int checkpoint = reader.GetCheckpoint();
    if (checkpoint < 0 || m_nPos != checkpoint)
        return;
    reader.NextCheckpoint();
    FinishAssessmentStage();
}

void CClsRmBase::FinishAssessmentStage()
{
    m_bStageClosed = true;
    UpdateSpeed();
    if (m_dAccuracy + kAccuracyTolerance >= m_dAccThreshold)
        ++m_nStage;
    if (CheckAssessmentStage()) {
        // The next stage is timed from its own first key.
        ResetScores();
    } else {
        // The key that reached the checkpoint is the last one judged.
        RequestEnd(true);
    }
}

bool CClsRmBase::CheckAssessmentStage()
{
    if (m_dAccuracy + kAccuracyTolerance < m_dAccThreshold || m_nAwpm < m_nSpeedThreshold)
        return false;
    if (m_nDocMode == kModeTenKey) {
        m_nSpeedThreshold += kTenKeySpeedStep;
        m_dAccThreshold += kTenKeyAccuracyStep;
    } else {
        m_nSpeedThreshold += kSpeedStep;
        m_dAccThreshold += kAccuracyStep;
    }
    return true;
}

void CClsRmBase::EndAssessment()
{
    const int level = PlacementLevel(m_nStage);
    if (m_pHistory)
        m_pHistory->SetPlacementLevel(level);
    PlayPlacementVoice(level);
    SetEnded();
}

void CClsRmBase::PlayPlacementVoice(int32_t level)
{
    if (!m_pSettings || !m_pSettings->GetBit13())
        return;
    PlayVoice(level <= 3 ? "009_lesson" : level <= 6 ? "010_lesson" : "011_lesson", false);
}

// --- Starting a syllabus lesson over ---

void CClsRmBase::StartOver()
{
    if (!m_pHistory || !m_pDoc)
        return;
    CUserHistory& history = *m_pHistory;
    const int mode = m_pDoc->GetMode();
    if (history.InProficiencyBuilder(mode)) {
        history.StepBack();
        history.StepBack();
        history.SetProficiencyBuilder(mode, false);
    }
    history.StepBack();

    // Back over the drills and proficiency lessons before the game, to the
    // introduction or the lesson they belong to. The walk ends where a step
    // goes no further (position 0, item 0) or a lesson cannot be read.
    CLessonInfo& reader = history.GetLessonInfo();
    bool loaded = reader.LoadCurrentLesson();
    while (loaded && reader.IsKeyLesson() && reader.GetLessonType() != kLessonTypeKeyIntro) {
        const int position = history.GetSyllabusPos();
        const int item = history.GetCurrentLessonNumber(mode);
        history.StepBack();
        if (history.GetSyllabusPos() == position && history.GetCurrentLessonNumber(mode) == item)
            break;
        loaded = reader.LoadCurrentLesson();
    }
    if (!loaded)
        LogPrintf("CClsRmBase::StartOver: the syllabus lesson at position %d item %d cannot be read",
                  history.GetSyllabusPos(), history.GetCurrentLessonNumber(mode));

    history.PrepareNextLesson();
    m_pDoc->SetResultFlag(false);
}
