// The end of a lesson: the outcome, the goal cut after a timed-out
// proficiency lesson, the statistics and the error analysis, the list of past
// lessons, the final speed and accuracy, the move through the syllabus, the
// coach's verdict and feedback, the save, and what the user is told last (the
// result flag, the certificate choice or a spoken comment).
#include <memory>
#include <vector>

#include "framework/random.h"
#include "framework/shared_string.h"
#include "tutor/app_state.h"
#include "tutor/certificate_dialog.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/error_analysis.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/random_int.h"
#include "tutor/settings.h"
#include "tutor/teach.h"
#include "tutor/tutor_random.h"
#include "tutor/ui_hooks.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

// Where-from codes that change the end.
constexpr int kFromLesson = CAppState::kFromLesson;
constexpr int kFromDoItYourself = CAppState::kFromDoItYourself;
constexpr int kFromDownload = 8;

// Lesson types.
constexpr int kTypeDrill = 1;
constexpr int kTypeProficiency = 2;
constexpr int kTypeSyllabus = 3;
constexpr int kTypeTestGame = 4;
constexpr int kTypeFarOffGame = 5;
constexpr int kTypeSpaceGame = 9;
constexpr int kTypeSpeedTest = 11;
constexpr int kTypeTest = 17;

// Lesson outcomes, as the document keeps them.
constexpr int kOutcomeUserEnded = 2;
constexpr int kOutcomeTimeUp = 3;
constexpr int kOutcomeTooManyErrors = 4;
constexpr int kOutcomeFinished = 5;
constexpr int kOutcomeFinishedTest = 6;

// Statistics kinds of a lesson added with an outcome of 6.
constexpr int kKindOther = 0;
constexpr int kKindRemedial = 1;
constexpr int kKindSpeedTest = CUserStats::kKindSpeedTest;
constexpr int kKindSyllabus = 3;
constexpr int kKindProficiencyBuilder = 4;
constexpr int kKindLevelTwo = 5;

// A timed-out proficiency lesson lowers the goal speed to this share.
constexpr double kTimedOutGoalShare = 0.9;

// The spoken comments: clip numbers base to base + count - 1.
struct CommentClips {
    int base;
    int count;
};
constexpr CommentClips kJustIntermediateClips{161, 3};
constexpr CommentClips kJustMasteredAllClips{118, 2};
constexpr CommentClips kProblemKeysGoodClips{168, 6};
constexpr CommentClips kProblemKeysClips{166, 2};
constexpr CommentClips kVerdictTwoClips{142, 7};
constexpr CommentClips kVerdictThreeClips{148, 5};
constexpr CommentClips kOtherVerdictClips{120, 5};

int WhereFrom()
{
    const CAppState* app = CAppState::GetExisting();
    return app != nullptr ? app->GetWhereFromCode() : 0;
}

// a - b on the wrapping millisecond clocks.
int32_t Elapsed(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

bool IsTimedOrReplay(const CLessonRecord& lesson)
{
    return lesson.IsTimed() || lesson.IsHistoryReplay();
}

}  // namespace

void CClsRmBase::EndLesson()
{
    PauseClock();
    if (IsAssessmentMode())
        EndAssessment();
    const int where = WhereFrom();
    if (where == kFromDownload)
        return;

    // An introduction or a drill typed to its end moves the user on before
    // the end-of-lesson work, which then sees the next item.
    if (m_pLesson && m_pLesson->GetLessonType() < kTypeProficiency && !m_pLesson->IsTimed() && !TooManyErrors() &&
        !WasEndedByUser()) {
        // The past lesson is the one typed: it is kept before the move
        // gives the record the next item's title.
        if (m_pDoc)
            m_pDoc->AddToHistory();
        AdvanceToNextLesson();
        m_bMovedOnAtEnd = true;
        FinishLesson();
        m_bMovedOnAtEnd = false;
        SaveAtEnd();
        return;
    }

    FinishLesson();
    // Without a lesson record nothing was judged and no outcome stored: the
    // document's outcome is an earlier lesson's, so nothing is said of it.
    if (m_pLesson && m_pDoc && m_pProfile && m_pSettings) {
        const int outcome = m_pDoc->GetLessonOutcome();
        if (!WasEndedByUser() && where != kFromDoItYourself && !IsAssessmentMode()) {
            if (outcome == kOutcomeTimeUp || outcome == kOutcomeTooManyErrors) {
                m_pDoc->SetResultFlag(true);
            } else if (m_pLesson->IsAdvancedQuiz() && GetAdjustedWpm() >= m_pProfile->GetGoalSpeed(m_pDoc->GetMode()) &&
                       CUserHistory::PassesQuizAccuracy(GetAccuracyPercent())) {
                m_pProfile->SetFinishedAdvanced(m_pSettings->GetMode());
                GenerateCertificate(true, true, -1, -1);
            } else {
                PlayLessonComment(m_pDoc->GetTeachResult());
            }
        }
    }
    if (where == kFromLesson && m_pProfile)
        m_pProfile->SetFreshStart(false);
    if (IsAssessmentMode())
        SetAssessmentMode(false);
    SaveAtEnd();
}

void CClsRmBase::SaveAtEnd()
{
    // Whatever the end changed (the past lessons, the progress, the profile's
    // flags) is written before the results are shown: a program killed then
    // keeps the lesson.
    if (m_bSaveAtEnd && m_pDoc)
        m_pDoc->SaveAll();
    m_bSaveAtEnd = false;
}

void CClsRmBase::FinishLesson()
{
    PauseClock();
    if (!m_pLesson || !m_pDoc || !m_pHistory || !m_pProfile) {
        m_nAssessStart = 0;
        GetUiHooks()->SetResult(m_strResult, std::shared_ptr<CTeach>());
        return;
    }
    CLessonRecord& lesson = *m_pLesson;
    CUserStats& stats = m_pDoc->GetStats();
    const int where = WhereFrom();
    const int type = lesson.GetLessonType();
    const int lessonMode = lesson.GetMode();
    const bool timedOrReplay = IsTimedOrReplay(lesson);

    const int goal = m_pProfile->GetGoalSpeed(lessonMode);
    SetEnded();

    // The outcome.
    int outcome = kOutcomeFinished;
    if (TooManyErrors()) {
        outcome = kOutcomeTooManyErrors;
    } else if (m_bTimeUp && type != kTypeSpeedTest) {
        // A speed test ends when its time is up: it is finished, not failed.
        outcome = kOutcomeTimeUp;
        if (type == kTypeProficiency)
            m_pProfile->SetGoalSpeed(m_nDocMode,
                                     static_cast<int>(m_pProfile->GetGoalSpeed(m_nDocMode) * kTimedOutGoalShare));
    } else if (m_bUserEnded) {
        outcome = kOutcomeUserEnded;
    } else if (type == kTypeSpeedTest || (where == kFromLesson && type <= kTypeSyllabus)) {
        outcome = kOutcomeFinishedTest;
    }

    // Tests and the games that count as one.
    const bool countsAsTest = type == kTypeTest || type == kTypeTestGame || (type == kTypeFarOffGame && !timedOrReplay);
    if (type == kTypeFarOffGame && countsAsTest && outcome != kOutcomeTimeUp && outcome != kOutcomeTooManyErrors)
        outcome = kOutcomeFinished;

    // The statistics. Their time is on the window clock, between the first
    // and the last judged key (of the placement's first stage on).
    const int32_t elapsed = Elapsed(m_nLastKeyTime, m_nAssessStart != 0 ? m_nAssessStart : m_nStartTime);
    bool addSession = false;
    int kind = kKindOther;
    const CLessonInfo& reader = m_pHistory->GetLessonInfo();
    if (type == kTypeDrill && outcome == kOutcomeFinishedTest) {
        stats.AddPracticeTime(m_nDocMode, Elapsed(m_nLastKeyTime, m_nStartTime));
    } else if (type > kTypeDrill && (outcome == kOutcomeFinished || outcome == kOutcomeFinishedTest) && !m_bUserEnded) {
        if (outcome == kOutcomeFinishedTest) {
            // The placement's analysis reads only as much text as was typed.
            if (IsAssessmentMode() && m_strTyped.Length() < m_strText.Length())
                m_strText = m_strText.Substring(0, m_strTyped.Length());
            if (type == kTypeSpeedTest) {
                kind = kKindSpeedTest;
            } else if (reader.GetSyllabusLessonNumber() > 0 && !timedOrReplay) {
                kind = kKindSyllabus;
                if (m_pHistory->IsRemedial(m_nDocMode))
                    kind = kKindRemedial;
                if (m_pHistory->InProficiencyBuilder(m_nDocMode))
                    kind = kKindProficiencyBuilder;
                if (m_pProfile->GetLevel(m_nDocMode) == 2)
                    kind = kKindLevelTwo;
            }
            if (!IsAssessmentMode())
                addSession = true;
            // The analysis fixes up the intervals it is given (the first
            // key's); the session's typed log stays as it was recorded.
            std::vector<int32_t> intervals = m_keyIntervals;
            CErrorAnalysis analysis(&stats, &m_pDoc->GetHandTable(), lessonMode);
            analysis.Analyse(m_strTyped, intervals, m_strText, lesson.IsStopOnError());
            if (!timedOrReplay)
                m_pDoc->SetResultFlag(false);
        } else {
            if (m_pHistory->GetSyllabusPos() > 0 && !timedOrReplay) {
                addSession = true;
                kind = kKindSyllabus;
                m_pDoc->SetResultFlag(false);
            } else {
                stats.AddPracticeTime(m_nDocMode, elapsed);
            }
        }
    }

    if (!m_bMovedOnAtEnd)
        m_pDoc->AddToHistory();

    // The final scores: the accuracy over the keystrokes (corrected errors
    // count), the speed over the characters of the text reached. The whole
    // percent is the figure the results show, the certificate prints and the
    // quizzes judge.
    if (type == kTypeSpaceGame) {
        m_dAccuracy = CUserStats::CalcAccuracy(m_nKeystrokes, m_nErrors);
        m_nAccuracyPercent = CUserStats::CalcAccuracyPercent(m_nKeystrokes, m_nErrors);
        m_nWpm = CUserStats::CalcWpm(lessonMode, m_nPos, m_nElapsedMs);
    } else {
        const int chars = IsAssessmentMode() ? m_nPos : m_nKeystrokes;
        // The placement's speed is over the time its stages were typed.
        const int32_t ms = IsAssessmentMode() ? m_nAssessTypingMs : m_nElapsedMs;
        m_dAccuracy = CUserStats::CalcAccuracy(chars, m_nErrors);
        m_nAccuracyPercent = CUserStats::CalcAccuracyPercent(chars, m_nErrors);
        m_nWpm = CUserStats::CalcWpm(lessonMode, m_nPos, ms);
        m_nAwpm = static_cast<int32_t>(m_nWpm * m_dAccuracy + 0.5);
    }

    const std::shared_ptr<CTeach> coach = CTeach::Create(&stats, m_pDoc);

    // The progress through the syllabus.
    const bool resultFlag = m_pDoc->GetResultFlag();
    const bool pathA = outcome == kOutcomeFinishedTest || (outcome == kOutcomeFinished && !resultFlag) ||
                       (countsAsTest && !resultFlag);
    if (pathA) {
        m_pDoc->SetLessonOutcome(outcome);
        if (where == kFromLesson) {
            // A lesson the end has already moved on from is not counted a
            // second time: that would skip the item after it.
            if (!m_bMovedOnAtEnd && !IsTimedOrReplay(m_pHistory->GetCurrentLesson()))
                m_pHistory->RecordResult(m_nAccuracyPercent, m_nWpm);
            if (outcome != kOutcomeFinished)
                m_pDoc->SetResultFlag(true);
        }
    } else if (outcome == kOutcomeTimeUp || outcome == kOutcomeTooManyErrors) {
        m_pDoc->SetLessonOutcome(outcome);
        if (where == kFromLesson)
            m_pHistory->RecordResult(0, 0);
    }

    if (addSession) {
        // A lesson of the course is named as the course names it; any other
        // (a custom lesson, a game of one) by its own title.
        const TSharedString title = where == kFromLesson || lesson.GetTitle().IsEmpty() ? reader.GetTitle()
                                                                                        : lesson.GetTitle();
        stats.AddSession(lessonMode, m_nErrors, elapsed, m_nPos, kind, title, reader.GetChars(), goal);
    }

    m_nVerdict = coach->Evaluate(m_strResult, m_nAccuracyPercent, m_nWpm, m_nAwpm, m_nErrors);
    m_pDoc->SetTeachResult(m_nVerdict);

    if (type == kTypeProficiency)
        m_pHistory->LearnLastNewKey();
    // The records are written once EndLesson has made its last change to
    // them: every end of a lesson writes the file.
    m_bSaveAtEnd = true;
    m_pDoc->SetLessonOutcome(outcome);
    m_nAssessStart = 0;
    GetUiHooks()->SetResult(m_strResult, coach);
}

bool CClsRmBase::AdvanceToNextLesson()
{
    if (m_pHistory)
        m_pHistory->AdvanceLesson();
    SetEnded();
    return true;
}

void CClsRmBase::PlayLessonComment(int32_t verdict)
{
    if (!m_pHistory)
        return;
    CAppState* app = CAppState::GetExisting();
    if (app && !IsAssessmentMode() && m_pSettings && m_pSettings->GetBit13()) {
        CommentClips clips = kOtherVerdictClips;
        if (m_pHistory->IsJustIntermediate())
            clips = kJustIntermediateClips;
        else if (m_pHistory->IsJustMasteredAll())
            clips = kJustMasteredAllClips;
        else if (m_pHistory->NeedsProblemKeyPractice())
            clips = verdict == 2 || verdict == 3 ? kProblemKeysGoodClips : kProblemKeysClips;
        else if (verdict == 2)
            clips = kVerdictTwoClips;
        else if (verdict == 3)
            clips = kVerdictThreeClips;
        TRandom random = NewTutorRandom();
        const int r = RandomIntInRange(random, 0, clips.count - 1);
        app->PlayVO(TSharedString::Format("%d_lessoncomments", clips.base + r), false);
    }
    m_pHistory->ClearJustFlags();
}
