#include "screens/lesson/lesson_window.h"

#include <algorithm>
#include <string>
#include <utility>

#include "framework/log.h"
#include "screens/app/command_queue.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "screens/lesson/keyboard_panel.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/teach.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/image.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

namespace {

// --- The lesson screen's globals (main thread only) ---
LessonWindow* g_current = nullptr;
int32_t g_historyLessonIndex = 0;
int32_t g_gameHallLessonType = kNoGameHallLessonType;

LessonWindow::RunFactory& Factory()
{
    static LessonWindow::RunFactory factory;
    return factory;
}

std::unique_ptr<CClsRmBase> MakeRun()
{
    const LessonWindow::RunFactory& factory = Factory();
    return factory ? factory() : std::make_unique<CClsRmBase>();
}

// Line width and rows of the lesson text by font size.
struct TextSize {
    int32_t width;
    int32_t rows;
};
constexpr TextSize kTextSizes[] = {{56, 12}, {49, 12}, {41, 10}};

// A font size the window knows; any other (the settings do not clamp what
// they load) reads as 0, the settings' own default, so that a line always
// has room for a character.
int32_t KnownFontSize(int32_t size)
{
    return size >= 0 && size < static_cast<int32_t>(std::size(kTextSizes)) ? size : 0;
}

// The game screens of the game lesson types.
struct GameRow {
    int32_t lessonType;
    const char* name;
};
constexpr GameRow kGames[] = {
    {4, "chameleon"}, {5, "faroff"},   {6, "roadrace"},  {7, "shark"},      {8, "checkout"},  {9, "space"},
    {10, "catering"}, {12, "penguin"}, {13, "creature"}, {14, "gumball"},   {15, "ridewave"}, {16, "roadtrip"},
    {18, "undersea"}, {19, "pirate"},  {20, "bubble"},   {21, "rockslide"},
};

// The Lua text that queues a game screen for the main script: the function
// goes into gTempFunction and from there into gCommandQueue.
constexpr const char kQueueGame[] = "gTempFunction = function() \t\tDoModal ( 'scripts/%sgame.lua' ); end; "
                                    "table.insert( gCommandQueue,gTempFunction ); ";

// The way back from a custom lesson or a speed test: the screen closed, then
// its chooser opened again.
constexpr const char kPopLessonDialog[] = "DoPopModal(\"LessonDialog\");";
constexpr const char kOpenCustomPlayer[] = "DoModal(\"scripts/customLessonPlayer.lua\");";
constexpr const char kOpenSpeedTests[] = "DoModal(\"scripts/speedTest.lua\");";

CAppState* App()
{
    return CAppState::GetExisting();
}

int WhereFromCode()
{
    CAppState* app = App();
    return app != nullptr ? app->GetWhereFromCode() : CAppState::kFromLesson;
}

// The descendant of that name below `under` (all depths) when it is of the
// class; null otherwise.
template <class T> T* FindAs(TWindow* under, const TSharedString& name)
{
    TWindow* found = under != nullptr ? under->FindChild(name, -1) : nullptr;
    return found != nullptr && found->IsKindOf(T::GetClassId()) ? static_cast<T*>(found) : nullptr;
}

bool IsLineEnd(uint8_t c)
{
    return c == '\n' || c == '\r';
}

}  // namespace

// ---------------------------------------------------------------------------
// Globals

void SetGameHallLessonType(int32_t lessonType)
{
    g_gameHallLessonType = lessonType;
}

int32_t GetGameHallLessonType()
{
    return g_gameHallLessonType;
}

void SetHistoryLessonIndex(int32_t index)
{
    g_historyLessonIndex = index;
}

int32_t GetHistoryLessonIndex()
{
    return g_historyLessonIndex;
}

void ResetLessonWindowGlobalsForTests()
{
    g_historyLessonIndex = 0;
    g_gameHallLessonType = kNoGameHallLessonType;
}

// ---------------------------------------------------------------------------
// Life of the window

void LessonWindow::SetRunFactory(RunFactory factory)
{
    Factory() = std::move(factory);
}

LessonWindow::LessonWindow()
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
    m_pDialog = top;
    if (CAppState* app = App())
        m_pDoc = app->GetDocument();
    g_current = this;
    if (m_pDoc != nullptr) {
        const CSettings& settings = m_pDoc->GetSettings();
        m_nMode = settings.GetMode();
        m_nFontSize = KnownFontSize(settings.GetFontSize());
    }
    m_nRows = kTextSizes[m_nFontSize].rows;
    RegisterScriptFunctions();
    // The screen's keys come here rather than to the dialog.
    if (top != nullptr)
        top->SetFocusWindow(this);
}

LessonWindow::~LessonWindow()
{
    m_pRun.reset();
    m_pPrevRun.reset();
    // A games-hall run prepared and never typed may have switched the
    // typing mode; the user gets theirs back with the screen.
    CAppState* app = App();
    if (m_nWhereFrom == CAppState::kFromGameHall && app != nullptr && app->GetDocument() == m_pDoc && m_pDoc != nullptr)
        m_pDoc->RestorePreviousMode();
    // A newer window (a swap builds the new screen before the old one is
    // deleted) stays current.
    if (g_current == this)
        g_current = nullptr;
}

std::unique_ptr<TWindow> LessonWindow::Create()
{
    return std::make_unique<LessonWindow>();
}

TClassId LessonWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&LessonWindow::Create);
}

LessonWindow* LessonWindow::GetCurrent()
{
    // A screen that was closed lives on only until the current event is
    // done; the flow has left it.
    return g_current != nullptr && g_current->IsOnModalStack() ? g_current : nullptr;
}

bool LessonWindow::IsOnModalStack() const
{
    TWindowManager* manager = GetWindowManager();
    TModalWindow* layer = GetModalParent();
    if (manager == nullptr || layer == nullptr)
        return false;
    const std::vector<TModalWindow*> stack = manager->GetModalStack();
    return std::find(stack.begin(), stack.end(), layer) != stack.end();
}

const char* LessonWindow::GetClassName() const
{
    return "LessonWindow";
}

bool LessonWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

void LessonWindow::Init(const TStyleLookup& style)
{
    StartAnim(kPulseDelay, true, true, false);
    TWindow::Init(style);
}

void LessonWindow::Show(TWindow* window, bool shown)
{
    if (window == nullptr)
        return;
    const uint32_t flags = window->GetFlags();
    window->SetFlags(shown ? flags | kWindowVisible : flags & ~kWindowVisible);
}

void LessonWindow::PostInit(const TStyleLookup&)
{
    // The required controls; those missing (or of another kind) are told
    // to the log in one line, and whatever uses them skips them.
    std::string missing;
    auto require = [this, &missing](auto* found, const TSharedString& name) {
        if (found == nullptr && m_missingLogged.emplace(name.CStr(), static_cast<size_t>(name.Length())).second) {
            missing += missing.empty() ? "" : ", ";
            missing.append(name.CStr(), static_cast<size_t>(name.Length()));
        }
        return found;
    };

    // 1. Under the dialog. A screen without the keyboard panel runs
    // without its buttons and bars. Without the pulsing label nothing
    // pulses, and the pulse's task stands still.
    m_pPulseText = FindAs<TText>(m_pDialog, "txt_lesson1");
    if (m_pPulseText == nullptr) {
        if (TWindowAnim* pulse = GetWindowAnim())
            pulse->Stop();
    }
    for (int i = 0; i < kLabelCount; ++i)
        m_labels[static_cast<size_t>(i)] = require(FindAs<TText>(m_pDialog, kLabelNames[i]), kLabelNames[i]);
    m_pKeysWindow = require(FindAs<BKeyboardBase>(m_pDialog, "KeysWindow"), "KeysWindow");
    m_pKeyboardPanel = FindAs<RKeyboardWindow>(m_pDialog, "keyboard");

    // 2. Under the window: the panels and the buttons hidden.
    m_pPreWindow = require(FindAs<TWindow>(this, "PreWindow"), "PreWindow");
    m_pPostWindow = require(FindAs<TWindow>(this, "PostWindow"), "PostWindow");
    Show(m_pPreWindow, false);
    Show(m_pPostWindow, false);
    m_pPausedWindow = FindAs<TWindow>(this, "PausedWindow");
    Show(m_pPausedWindow, false);
    for (const char* name : {"firstTime", "btn_back", "btn_Print"})
        Show(require(FindAs<TWindow>(this, name), name), false);
    require(FindAs<TText>(this, "txt_window_title"), "txt_window_title");
    require(FindAs<TText>(this, "txt_note2"), "txt_note2");
    require(FindAs<TImage>(this, "img_goodJob"), "img_goodJob");

    // 3. The row labels, one a row.
    m_lineTexts.clear();
    for (int32_t row = 0; row < m_nRows; ++row) {
        const TSharedString name = TSharedString::Format("txt_line%d", row);
        m_lineTexts.push_back(require(FindAs<TText>(m_pDialog, name), name));
    }
    if (!missing.empty())
        LogPrintf("LessonWindow: the screen lacks (or has of another kind) %s", missing.c_str());

    // 4.
    ClearTexts();
    SetHeader();
    UpdateSkillBar();
    ShowMeterLabels();

    // 5.
    m_nWhereFrom = WhereFromCode();
    if (m_nWhereFrom == CAppState::kFromLesson)
        ShowReadyPrompt();
}

bool LessonWindow::OnKeyDown(uint8_t, int32_t)
{
    return false;
}

// ---------------------------------------------------------------------------
// Launches and the calls of the core

void LessonWindow::LaunchLesson()
{
    StartNewRun();
    ClearTexts();
    SetHeader();
    StartLesson();
}

void LessonWindow::LaunchPractice()
{
    m_bPracticePending = true;
    StartNewRun();
    ClearTexts();
    SetHeader();
    if (m_pRun != nullptr && m_pLesson != nullptr) {
        m_pLesson->SetTitle(m_strTitle);
        m_pLesson->SetDescription(TSharedString());
    }
    StartLesson();
}

void LessonWindow::LaunchHistoryLesson()
{
    StartNewRun();
    ClearTexts();
    SetHeader();
    if (CAppState* app = App())
        app->SetWhereFrom(CAppState::kWhereFromNames[CAppState::kFromHistory]);
    StartLesson();
}

void LessonWindow::SetResult(const TSharedString& result, const std::shared_ptr<CTeach>& teach)
{
    m_strResult = result;
    m_pTeach = teach;
}

void LessonWindow::OnGameComplete()
{
    EndLesson(false);
    TakeFocus();
}

void LessonWindow::TakeFocus()
{
    // A screen closed on the way (the flow went back to its chooser) lives
    // only until the current event is done: the focus is not handed to it.
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr || !IsOnModalStack())
        return;
    manager->SetFocusWindow(this);
    if (TModalWindow* top = manager->GetTopModal())
        top->SetFocusWindow(this);
}

// ---------------------------------------------------------------------------
// Runs

void LessonWindow::StartNewRun()
{
    // 1.
    if (m_pRun != nullptr)
        m_pPrevRun = std::move(m_pRun);
    if (m_pDoc == nullptr) {
        LogPrintf("LessonWindow::StartNewRun: no document, no lesson");
        return;
    }
    // 2.
    m_pRun = MakeRun();
    // 3.
    m_nWhereFrom = WhereFromCode();
    switch (m_nWhereFrom) {
    case CAppState::kFromPractice:
        if (!m_bPracticePending) {
            // No practice file was chosen: no run until the next start.
            m_pRun.reset();
            m_pPrevRun.reset();
            m_bRunOver = false;
            return;
        }
        m_pRun->LoadTextFile();
        // The learner is told that only the beginning of a long text is
        // typed, rather than finding it cut off at the end.
        if (m_pRun->WasTextFileCut())
            ShowErrorDialog("practice_text_cut_title", "practice_text_cut");
        m_bPracticePending = false;
        break;
    case CAppState::kFromHistory: {
        CLessonRecord pastLesson;
        if (!m_pDoc->GetHistoryLesson(GetHistoryLessonIndex(), pastLesson)) {
            // The user's current lesson is not replaced by an empty one.
            LogPrintf("LessonWindow::StartNewRun: there is no past lesson %d to replay", GetHistoryLessonIndex());
            m_pRun.reset();
            m_pPrevRun.reset();
            m_bRunOver = false;
            return;
        }
        m_pDoc->GetHistory().SetCurrentLesson(pastLesson, true);
        break;
    }
    case CAppState::kFromGameHall:
        m_pRun->SetGameKind(GetGameHallLessonType());
        break;
    default:
        break;
    }
    // 4.
    m_pRun->Begin();
    m_pLesson = &m_pDoc->GetHistory().GetCurrentLesson();
    m_pRun->Start();
    m_bAwaitingStart = true;
    PrepareLesson();
}

void LessonWindow::PrepareLesson()
{
    if (m_pRun == nullptr)
        return;
    m_displayLines.clear();
    m_typedLines.clear();
    m_typedPlain.clear();
    m_pRun->NormalizeText();
    m_pRun->SetEnded();
    ReadLessonSettings();
    ConfigureLayout();
    BreakIntoLines();
    m_typedLines.emplace_back();
    m_typedPlain.emplace_back();
    if (m_bEndKey)
        MarkLineEnds();
    // The captions and the bar are this lesson's, not those of the one
    // typed before it.
    ShowMeterLabels();
    UpdateProgress();
    UpdateTimer();
}

void LessonWindow::ReadLessonSettings()
{
    if (m_pLesson != nullptr) {
        m_nTimeLimit = m_pLesson->GetMaxTime();
        m_nLessonType = m_pLesson->GetLessonType();
        m_bStopOnError = m_pLesson->IsStopOnError();
    }
    m_strText = m_pRun != nullptr ? m_pRun->GetText() : TSharedString();
    m_nLine = 0;
    m_bRunOver = false;
    if (m_pDoc != nullptr) {
        const CSettings& settings = m_pDoc->GetSettings();
        m_bOverstrike = settings.GetLessonLayout() == 1;
        m_bEndKey = settings.IsEndKeyRequired() && m_nLessonType >= 1 && m_nLessonType <= 3;
    }
}

void LessonWindow::ConfigureLayout()
{
    if (m_pDoc == nullptr || m_pLesson == nullptr)
        return;
    const CSettings& settings = m_pDoc->GetSettings();
    // 1.
    m_nLineWidth = kTextSizes[m_nFontSize].width;
    m_nRows = kTextSizes[m_nFontSize].rows;
    if (settings.IsEndKeyRequired())
        --m_nLineWidth;
    // 2. to 5. A lesson that is counted down shows its clock whenever the
    // user has the timer on: the lesson ends when it runs out.
    m_bShowCursor = m_pLesson->GetSetting6() == 0 || m_nWhereFrom == CAppState::kFromPractice;
    m_bTimed = m_nTimeLimit != 0;
    m_bTimerHidden = !m_pLesson->IsTimerShown() && !(m_bTimed && settings.IsTimerShown());
    m_bSpeedMeter = settings.IsSpeedMeterShown();
    m_bKeyGuide = (m_nLessonType < 4 || m_nLessonType == 11) && settings.IsKeyboardGuideShown();
    m_nScrollThreshold = m_nRows / 4;
    m_nFirstLine = 0;
    m_bAlwaysScroll = false;
    // 6. The lesson types of one column, one row or a scroll of their own.
    switch (m_nLessonType) {
    case 4:
    case 9:
    case 14:
    case 19:
        m_nLineWidth = 1;
        m_nRows = 6;
        m_nScrollThreshold = 0;
        m_bAlwaysScroll = true;
        break;
    case 6:
    case 7:
    case 15:
        m_nLineWidth = 1;
        m_bAlwaysScroll = true;
        break;
    case 8:
        m_nRows = 1;
        m_nScrollThreshold = 0;
        m_bAlwaysScroll = true;
        break;
    case 10:
    case 13:
        m_nScrollThreshold = 0;
        m_bAlwaysScroll = true;
        m_bShowCursor = false;
        break;
    case 12:
        m_nScrollThreshold = m_nRows / 2 - 1;
        m_bAlwaysScroll = true;
        break;
    default:
        break;
    }
}

void LessonWindow::StartLesson()
{
    // 1. The ready prompt's start prepares the lesson and shows its panel.
    if (m_bFirstStartPending) {
        Show(FindChild("firstTime", -1), false);
        StartNewRun();
        ShowPanels();
        ShowNextKey();
        m_bFirstStartPending = false;
        return;
    }
    // 2.
    if (m_pRun == nullptr) {
        StartNextLesson();
        return;
    }
    // 3.
    TakeFocus();
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->DisableStart();
        m_pKeyboardPanel->EnablePause();
    }
    // 4.
    switch (m_pRun->GetState()) {
    case CClsRmBase::kStateEnded:
        m_pRun->BeginTyping();
        break;
    case CClsRmBase::kStatePaused:
        ResumeLesson();
        return;
    default:
        break;
    }
    // 5.
    Show(m_pPreWindow, false);
    Show(m_pPostWindow, false);
    m_bAwaitingStart = false;
    // 6. A game lesson is typed in its game.
    if (GameName(m_nLessonType) != nullptr) {
        LaunchGame(m_nLessonType);
        return;
    }
    // 7.
    ClearTexts();
    ShowMeterLabels();
    // A countdown starts from its whole time, not from 0:00.
    const uint32_t startsAt = m_bTimed && m_nTimeLimit > 0 ? static_cast<uint32_t>(m_nTimeLimit) : 0u;
    ShowClock(startsAt / 60, startsAt % 60);
    if (m_nLessonType == 0) {
        ShowKeyGuide();
        ShowNextKey();
    } else {
        ShowTypedLines();
        ShowLines();
        ShowNextKey();
    }
}

void LessonWindow::PauseLesson()
{
    if (m_pRun == nullptr)
        return;
    m_pRun->Pause();
    // The pause shows, and the way on: Start (or Enter) resumes.
    if (m_pRun->IsPaused())
        ShowPaused(true);
}

void LessonWindow::ResumeLesson()
{
    if (m_pRun == nullptr)
        return;
    m_pRun->Resume();
    ShowPaused(false);
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->DisableStart();
        m_pKeyboardPanel->EnablePause();
    }
    TakeFocus();
}

void LessonWindow::ShowPaused(bool paused)
{
    Show(m_pPausedWindow, paused);
    if (paused && m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->EnableStart();
        m_pKeyboardPanel->DisablePause();
    }
    if (TWindowManager* manager = GetWindowManager())
        manager->Invalidate();
}

// ---------------------------------------------------------------------------
// Keys and the clock

bool LessonWindow::OnChar(uint8_t character)
{
    // 1.
    uint8_t c = character == 3 ? '\n' : character;
    // 2. Without a typing run only Enter does anything: it starts a syllabus
    // lesson, and a games-hall lesson whose prepared panel asks for it (the
    // hall's first start only prepares); it resumes a paused run wherever
    // the lesson came from.
    if (m_pRun == nullptr || !m_pRun->IsRunning()) {
        const int where = WhereFromCode();
        if (IsLineEnd(c) && (where == CAppState::kFromLesson || (m_pRun != nullptr && m_pRun->IsPaused()) ||
                             (where == CAppState::kFromGameHall && m_pRun != nullptr && m_bAwaitingStart)))
            StartLesson();
        return true;
    }
    // 3.
    if (c == CAppState::GetSpecialKey(kSpecialKeyCarriageReturn))
        c = CAppState::GetSpecialKey(kSpecialKeyLineFeed);
    else if (c == '\t')
        c = CAppState::GetSpecialKey(kSpecialKeyTab);
    // 4. and 5., before the key is judged.
    m_bCanBackspace = m_pRun->CanBackspace();
    const TSharedString expected = m_pRun->GetExpectedCharText();
    // 6.
    bool handled = false;
    bool correct = false;
    m_pRun->OnKey(c, &handled, &correct);
    // 7.
    if (handled) {
        if (m_nLessonType == 0) {
            ShowKeyGuide();
        } else {
            uint8_t shown = c;
            // On the ten-key pad Enter stands for the blank of the text.
            if (m_pDoc != nullptr && m_pDoc->GetProfile().GetMode() == 1 && c == '\n' && correct && expected == " ")
                shown = ' ';
            ShowTypedChar(shown, correct);
            ShowTypedLines();
        }
    }
    // 8.
    ShowNextKey();
    UpdateProgress();
    // 9. The key may have finished the lesson.
    if (m_pRun != nullptr && m_pRun->GetState() == CClsRmBase::kStateEnded)
        EndLesson(m_nLessonType != 0);
    return true;
}

void LessonWindow::UpdateTimer()
{
    if (m_pRun == nullptr || m_bAwaitingStart || m_bRunOver)
        return;
    // In whole seconds; a limit is counted down to 0.
    const int64_t elapsed = static_cast<uint32_t>(m_pRun->GetElapsedMs()) / 1000u;
    const int64_t shown = m_bTimed ? std::max<int64_t>(m_nTimeLimit - elapsed, 0) : elapsed;
    ShowClock(static_cast<uint32_t>(shown / 60), static_cast<uint32_t>(shown % 60));
    if (m_bTimed && elapsed >= m_nTimeLimit) {
        m_pRun->TimeUp();
        m_bRunOver = true;
        EndLesson(m_nLessonType != 0);
    }
}

// ---------------------------------------------------------------------------
// The end of a run and the way on

void LessonWindow::EndLesson(bool showResults)
{
    // 1. Nothing is left to pause.
    m_bRunOver = true;
    Show(m_pPausedWindow, false);
    if (m_pKeyboardPanel != nullptr) {
        m_pKeyboardPanel->EnableStart();
        m_pKeyboardPanel->DisablePause();
    }
    // 2.
    if (m_pRun != nullptr)
        m_pPrevRun = std::move(m_pRun);
    // A games-hall run may have switched the typing mode for its game (the
    // ten-key pad): the user's own mode comes back with the end of the run.
    if (m_nWhereFrom == CAppState::kFromGameHall && m_pDoc != nullptr)
        m_pDoc->RestorePreviousMode();
    // 3.
    ClearTexts();
    UpdateSkillBar();
    ShowMeterLabels();
    ShowNextKey();
    // 4.
    if (showResults) {
        ShowResultsScreen();
        return;
    }
    switch (m_nWhereFrom) {
    case CAppState::kFromPractice:
    case CAppState::kFromHistory:
    case CAppState::kFromDoItYourself:
    case CAppState::kFromSpeed:
        GoBack();
        break;
    default:
        StartNextLesson();
        break;
    }
}

void LessonWindow::StartNextLesson()
{
    const int where = WhereFromCode();
    if (where == CAppState::kFromPractice || where == CAppState::kFromHistory) {
        // The chooser is below the screen.
        if (TWindowManager* manager = GetWindowManager()) {
            EnablePracticeStart();
            manager->DoPopModal(kDialogName);
        }
        return;
    }
    StartNewRun();
    ShowPanels();
}

void LessonWindow::GoBack()
{
    TWindowManager* manager = GetWindowManager();
    if (manager == nullptr)
        return;
    switch (m_nWhereFrom) {
    case CAppState::kFromPractice:
    case CAppState::kFromHistory:
        // The practice and history choosers opened the screen over
        // themselves: closing it shows them again (another chooser opened
        // here would pile one more layer up on every round trip). Popped,
        // the screen gets no close message: the practice chooser's start
        // button comes back here.
        EnablePracticeStart();
        manager->DoPopModal(kDialogName);
        break;
    case CAppState::kFromDoItYourself:
    case CAppState::kFromSpeed: {
        // The custom lesson player closed itself before it opened the
        // screen; it is opened again unless the designer opened the screen.
        TSharedString text(kPopLessonDialog);
        if (!m_bFromDesigner)
            text += m_nWhereFrom == CAppState::kFromSpeed ? kOpenSpeedTests : kOpenCustomPlayer;
        manager->DoWindowLuaString(this, text);
        break;
    }
    default:
        break;
    }
}

const char* LessonWindow::GameName(int32_t lessonType)
{
    for (const GameRow& row : kGames) {
        if (row.lessonType == lessonType)
            return row.name;
    }
    return nullptr;
}

void LessonWindow::LaunchGame(int32_t lessonType)
{
    // 1.
    EndLesson(false);
    // 2.
    const char* name = GameName(lessonType);
    if (name == nullptr) {
        LogPrintf("LessonWindow::LaunchGame: the lesson type %d has no game", lessonType);
        return;
    }
    // 3. The game screen opens on the main script's next turn, after the
    // current event; the script may be asleep in a wait, so it is woken.
    TWindowManager* manager = GetWindowManager();
    TWindowScriptHost* host = manager != nullptr ? manager->GetScriptHost() : nullptr;
    if (host == nullptr) {
        LogPrintf("LessonWindow::LaunchGame: no script host for the game %s", name);
        return;
    }
    if (host->DoLuaString(TSharedString::Format(kQueueGame, name)))
        WakeScriptForCommand();
}
