#include "games/framework/generated_session.h"

#include "framework/log.h"
#include "games/framework/game_window.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/settings.h"
#include "tutor/typing_mode.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"

namespace {

// Words longer than this never reach a game.
constexpr int32_t kLongestGameWord = 12;

}  // namespace

TextOutcome GenerateKnownKeyWords(CLessonRecord& lesson, const CLessonSnapshot& request, int32_t longestWord,
                                  CTolvaDoc& document)
{
    (void)document;
    return lesson.GenerateKnownKeysText(request, longestWord);
}

TextOutcome GenerateWordBankWords(CLessonRecord& lesson, const CLessonSnapshot& request, int32_t longestWord,
                                  CTolvaDoc& document)
{
    if (document.GetProfile().GetMode() != kModeTenKey)
        return GenerateKnownKeyWords(lesson, request, longestWord, document);
    // The ten-key rule adds to the record's text; the bank is its text alone
    // (a host that keeps the lesson's own text set it aside before).
    lesson.SetContent(TSharedString());
    return lesson.GenerateTenKeyGameText(request);
}

void BGameWindow::StartGeneratedSession(const TGeneratedStart& values)
{
    if (!BeginSession())
        return;
    m_pLesson = &m_pDoc->GetHistory().GetCurrentLesson();
    // The text Begin prepared from the current lesson, kept for the front.
    const TSharedString oldText = values.keepOldText ? m_pSession->GetText() : TSharedString();
    CLessonSnapshot request;
    request.Clear();
    request.m_textLength = values.textLength;
    if (values.generate == nullptr ||
        values.generate(*m_pLesson, request, values.longestWord, *m_pDoc) == TextOutcome::kNothing)
        LogPrintf("BGameWindow: %s: no text was made for the game", GetClassName());
    const TSharedString generated = m_pLesson->GetContent();
    // The session takes the record's new text. A lesson launch has Start
    // prepare the syllabus lesson again, which would replace the game's text
    // by the lesson's: the game's text is put back. Start clears stop on
    // error for practice, so the host's flag is written after it.
    m_pSession->Start();
    m_pLesson->SetContent(generated);
    m_pSession->SetText(generated);
    if (values.writeStopOnError)
        m_pLesson->SetStopOnError(m_bStopOnError);
    if (values.keepOldText)
        m_pSession->SetText(oldText + " " + m_pSession->GetText());
    // Nothing left of the text gives "?".
    m_pSession->NormalizeTextForGame(kLongestGameWord);
    m_pSession->SetEnded();
}

void BGameWindow::SwitchToStandardKeyboard()
{
    // The typing mode read by ResetSession stays the user's; the settings
    // alone are switched, so the history and the known keys stay as bound.
    if (m_pDoc == nullptr || m_nMode != kModeTenKey || m_bModeSwitched)
        return;
    m_pDoc->GetSettings().SetMode(kModeStandard);
    m_bModeSwitched = true;
}

void BGameWindow::RestoreTypingMode()
{
    const bool switched = m_bModeSwitched;
    m_bModeSwitched = false;
    // At shutdown the application state (and the document with it) may be
    // gone before the window tree.
    CAppState* app = CAppState::GetExisting();
    if (app == nullptr || m_pDoc == nullptr || app->GetDocument() != m_pDoc)
        return;
    if (switched)
        m_pDoc->GetSettings().SetMode(m_nMode);
    // Nothing when no mode is kept.
    m_pDoc->RestorePreviousMode();
}
