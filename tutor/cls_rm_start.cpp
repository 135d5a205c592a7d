// The start of a typing session: set-up, introductions, dictation and the
// placement assessment.
#include "tutor/cls_rm_base.h"

#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"

// The start of a lesson: the set-up that the placement assessment, the games
// hall and the introductions add comes with the rest of the lesson start.
bool CClsRmBase::Begin()
{
    if (m_pDoc)
        m_nDocMode = m_pDoc->GetMode();
    LoadLesson(true);
    SetErrorSound(true);
    SetEnded();
    return true;
}

void CClsRmBase::Start()
{
    PlayIntro();
}

bool CClsRmBase::PlayIntro()
{
    LoadLesson(true);
    m_bIntroPending = false;
    ShowNextKeyHint();
    BeginTyping();
    return true;
}

bool CClsRmBase::BeginTyping()
{
    m_nState = kStateRunning;
    return true;
}

void CClsRmBase::DictationStep(int32_t key)
{
    (void)key;
}

void CClsRmBase::AssessmentStep(int32_t key)
{
    (void)key;
}

void CClsRmBase::UpdateTimerShown()
{
}

bool CClsRmBase::PlayDictationClip(int32_t n)
{
    (void)n;
    return false;
}

void CClsRmBase::PlayDictationComment()
{
}

void CClsRmBase::FinishAssessmentStage()
{
}

bool CClsRmBase::CheckAssessmentStage()
{
    return false;
}

void CClsRmBase::EndAssessment()
{
    SetEnded();
}

void CClsRmBase::PlayPlacementVoice(int32_t level)
{
    (void)level;
}

void CClsRmBase::StartOver()
{
}
