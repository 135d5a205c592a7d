// The commands the lesson screen gives its window besides the keyboard: the
// script's six functions, ending a lesson on the user's request, starting
// the same lesson over, the buttons the window handles itself, the speed
// test's certificate and the close message.
#include "framework/log.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_window.h"
#include "screens/lesson/practice_window.h"
#include "tutor/app_state.h"
#include "tutor/certificate_dialog.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// The script's functions, in the order they are registered.
struct ScriptFunction {
    const char* name;
    void (LessonWindow::*method)();
};
constexpr ScriptFunction kScriptFunctions[] = {
    {"StartLesson", &LessonWindow::StartLesson},         {"PauseLesson", &LessonWindow::PauseLesson},
    {"ResumeLesson", &LessonWindow::ResumeLesson},       {"EndLesson", &LessonWindow::EndLessonByUser},
    {"StartLessonOver", &LessonWindow::StartLessonOver}, {"HistoryLesson", &LessonWindow::HistoryLesson},
};

// The lesson type of the speed test, the only one with a certificate here.
constexpr int32_t kSpeedTestType = 11;

}  // namespace

void LessonWindow::RegisterScriptFunctions()
{
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
    if (L == nullptr)
        return;
    for (const ScriptFunction& function : kScriptFunctions)
        BindMember(L, function.name, this, m_lifetime, function.method);
}

void LessonWindow::EndLessonByUser()
{
    if (m_pRun == nullptr)
        return;
    m_pRun->MarkUserEnded();
    // The session finishes the lesson and hands its result over.
    m_pRun->Abort();
    EndLesson(false);
    UpdateProgress();
}

void LessonWindow::StartLessonOver()
{
    if (m_pRun == nullptr)
        return;
    // 1. and 2. The user's current lesson again, counters reset; the display
    // lines and the layout anew.
    m_pRun->LoadLesson(true);
    PrepareLesson();
    // 3.
    if (m_nLessonType != 0)
        ShowLines();
    // 4.
    m_pRun->BeginTyping();
    m_pRun->StartTimer();
    // 5.
    UpdateTimer();
    UpdateProgress();
    ShowNextKey();
    ShowTypedLines();
    ShowPaused(false);
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->DisableStart();
        m_pKeyboardPanel->EnablePause();
    }
    // 6. An introduction shows the key to press first.
    if (m_nLessonType == 0 && m_pRun != nullptr) {
        ClearKeyGuide();
        if (m_pDoc != nullptr)
            m_pDoc->ShowKeyHint(static_cast<unsigned char>(m_pRun->CharAt(m_pRun->GetPosition())),
                                m_pDoc->GetHandTable());
        ShowNextKey();
        ShowKeyGuide();
    }
    // 7.
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

void LessonWindow::HistoryLesson()
{
}

void LessonWindow::PrintSpeedTestCertificate()
{
    // The button shows on a speed test's results, but a message posted by
    // a script, or a script showing the button early, finds no finished run.
    if (m_pPrevRun == nullptr) {
        LogPrintf("LessonWindow: no finished lesson to print a certificate for");
        return;
    }
    CClsRmBase& run = *m_pPrevRun;
    const int32_t type = run.m_pLesson != nullptr ? run.m_pLesson->GetLessonType() : -1;
    // The accuracy as the results show it.
    const int accuracy = run.GetAccuracyPercent();
    const int speed = run.GetAdjustedWpm();
    if (type == kSpeedTestType && !run.WasEndedByUser())
        GenerateCertificate(false, true, accuracy, speed);
}

void LessonWindow::EnablePracticeStart()
{
    // The practice chooser below gets its start button back.
    TWindow* parent = GetParent();
    TWindow* grandparent = parent != nullptr ? parent->GetParent() : nullptr;
    TWindow* found = grandparent != nullptr ? grandparent->FindChild("practice_window", -1) : nullptr;
    if (found != nullptr && found->IsKindOf(PracticeWindow::GetClassId()))
        static_cast<PracticeWindow*>(found)->EnableStartIfSelected();
}

bool LessonWindow::OnMessage(TMessage& message)
{
    if (message.GetType() == kCloseWindow) {
        EnablePracticeStart();
        return false;
    }
    if (message.GetType() != kButtonPress)
        return false;
    const TSharedString& name = message.GetName();
    if (name == TSharedString("btn_SkipFirstLesson")) {
        if (m_pDoc == nullptr)
            return false;
        CUserHistory& history = m_pDoc->GetHistory();
        if (history.GetSyllabusPos() != 0)
            return false;
        m_pDoc->GetProfile().SetFreshStart(false);
        history.SetSyllabusPos(1);
        StartNewRun();
        StartLesson();
        return true;
    }
    if (name == TSharedString("btn_start")) {
        StartLesson();
        return true;
    }
    if (name == TSharedString("btn_back")) {
        GoBack();
        return true;
    }
    if (name == TSharedString("btn_Print")) {
        PrintSpeedTestCertificate();
        return true;
    }
    return false;
}
