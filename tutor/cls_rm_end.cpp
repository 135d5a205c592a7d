// The end of a lesson: outcome, statistics, progress and coaching.
#include "tutor/cls_rm_base.h"

#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"

// The end-of-lesson work (outcome, statistics, progress, coaching) comes with
// the lesson end; for now the lesson clock stops and the session ends.
void CClsRmBase::EndLesson()
{
    PauseClock();
    SetEnded();
}

void CClsRmBase::FinishLesson()
{
    PauseClock();
    SetEnded();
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
    (void)verdict;
}
