// LessonWindow: the screen on which the user types a lesson (window type
// "LessonWindow", built by "scripts/lessonwindow.lua"). It owns the typing
// session of the lesson, which it calls a run: it prepares runs, starts them,
// feeds every typed character to the current one, counts a timed lesson down,
// ends runs and leads the user back to the screen the lesson came from. Game
// lessons hand over to their game, queued for the main script, and the flow
// picks up again when the game reports that it is complete.
//
// Which flow the window serves is the application state's where-from code:
// the syllabus (0), free practice (1), a past lesson (2), the games hall (3),
// a custom lesson (4) and the speed test (11). A caller opens the screen
// ("DoModal" or "SwapToModal" of its script), finds the new window through
// GetCurrent and launches: LaunchLesson, LaunchPractice or LaunchHistoryLesson.
// The syllabus flow needs no launch: its first start prepares the lesson and
// shows the ready panel, the next one starts typing.
//
// Runs: at most two live, the current one and the one that ended last (its
// results stay readable). A run is prepared (session ended, awaiting its
// start), typing, paused or over.
//
// Controls: the screen's dialog (the top layer when the window was made)
// holds the row labels "txt_line<n>", the meter labels, the on-screen
// keyboard "KeysWindow" and the keyboard panel "keyboard" with the start and
// pause buttons (a screen without it runs without them); the window itself
// holds the panels "PreWindow", "PostWindow" and "firstTime", the buttons
// "btn_back" and "btn_Print", the labels "txt_window_title" and "txt_note2"
// and the picture "img_goodJob". A control that is missing or of another
// kind is reported in the log once, when the window is finished, and what
// would use it is skipped.
//
// Commands: the screen script calls the window's six functions (StartLesson,
// PauseLesson, ResumeLesson, EndLesson, StartLessonOver, HistoryLesson); the
// window handles the buttons "btn_SkipFirstLesson", "btn_start", "btn_back"
// and "btn_Print" (the speed test's certificate) itself, and a close message
// gives the practice chooser below the screen its start button back.
//
// Ownership: the runs are owned; the controls belong to the window tree, the
// lesson record to the user's progress record and the document to the
// application state. The window must not be used after the application
// state is destroyed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/lifetime.h"
#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "screens/lesson/lesson_text_layout.h"
#include "ui/window.h"

class BKeyboardBase;
class CClsRmBase;
class CLessonRecord;
class CTeach;
class CTolvaDoc;
class RKeyboardWindow;
class TText;

class LessonWindow : public TWindow {
public:
    // The meter and guide labels of m_labels, by index.
    enum : int {
        kLabelErrors,
        kLabelAccuracy,
        kLabelWpm,
        kLabelWpmGauge,
        kLabelTimer,
        kLabelTimerGauge,
        kLabelUserLevel,
        kLabelInstructions1,
        kLabelInstructions2,
        kLabelCount
    };
    static constexpr const char* kLabelNames[kLabelCount] = {
        "txt_errors",      "txt_accuracy",  "txt_wpm",           "txt_wpm_guage",     "txt_timer",
        "txt_timer_guage", "txt_userlevel", "txt_instructions1", "txt_instructions2",
    };
    // The pulse of "txt_lesson1" ticks this often (ms).
    static constexpr int32_t kPulseDelay = 15;
    // The layer the screen script names; popping it closes the screen.
    static constexpr const char* kDialogName = "LessonDialog";

    // Makes the session of each new run. The default makes a CClsRmBase.
    using RunFactory = std::function<std::unique_ptr<CClsRmBase>()>;
    // Replaces the factory; null puts the default back.
    static void SetRunFactory(RunFactory factory);

    LessonWindow();
    ~LessonWindow() override;

    // The creator of the type "LessonWindow" and its class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    // The current lesson window (the one made last, while its screen is
    // open); null when there is none.
    static LessonWindow* GetCurrent();
    // Its layer is in the modal stack: the screen has not been closed.
    bool IsOnModalStack() const;

    // --- Window operations ---
    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Starts the pulse task, then names and places the window.
    void Init(const TStyleLookup& style) override;
    // Finds the controls, empties the texts and, in the syllabus flow, shows
    // the ready prompt. The window is not fitted to its children.
    void PostInit(const TStyleLookup& style) override;
    // One step of the pulse of "txt_lesson1", which draws it; the task goes
    // on. A screen without the label stops the task in PostInit.
    bool OnTimer() override;
    // The keystroke path; every character is taken.
    bool OnChar(uint8_t character) override;
    // Key-down events are not handled here.
    bool OnKeyDown(uint8_t key, int32_t modifiers) override;
    // The buttons the window handles itself and the close message
    // (lesson_window_commands.cpp).
    bool OnMessage(TMessage& message) override;

    // --- Launches and the calls of the core ---
    // Prepares the user's current lesson and starts typing (a game lesson
    // opens its game instead).
    void LaunchLesson();
    // As LaunchLesson, the lesson made from the practice file, under the
    // title given by SetLessonTitle.
    void LaunchPractice();
    // As LaunchLesson, the lesson a copy of the past lesson of the history
    // lesson index.
    void LaunchHistoryLesson();
    void SetLessonTitle(const TSharedString& title) { m_strTitle = title; }
    // Leaving the window then reopens no chooser for custom lessons and
    // speed tests.
    void MarkOpenedFromDesigner() { m_bFromDesigner = true; }
    // The result of the lesson just finished, for the results panel.
    void SetResult(const TSharedString& result, const std::shared_ptr<CTeach>& teach);
    // The clock step: writes the clock of a typing run and ends a timed
    // lesson whose time is up.
    void UpdateTimer();
    // The game of the current run is complete: the run ends, the flow goes
    // on and the window takes the keyboard focus.
    void OnGameComplete();

    // --- The life of a run ---
    // Starts (or, from the ready prompt, prepares) the lesson; without a run,
    // the next one.
    void StartLesson();
    void PauseLesson();
    void ResumeLesson();
    // Ends the current run; the results panel, or the flow goes on or back.
    void EndLesson(bool showResults);
    // Makes a new current run and prepares it, the previous run deleted and
    // the current one becoming the previous one.
    void StartNewRun();
    // The run's text, the lesson's settings and the layout, afresh.
    void PrepareLesson();
    void ReadLessonSettings();
    void ConfigureLayout();
    // The syllabus and other flows prepare their next run; practice and
    // history close the screen, back to their chooser.
    void StartNextLesson();
    // Back to the screen the lesson came from.
    void GoBack();
    // The practice chooser under the screen, when there is one, enables its
    // start button again (its selection is still there).
    void EnablePracticeStart();
    // Ends the run and queues the game screen of the lesson type.
    void LaunchGame(int32_t lessonType);
    // The keyboard focus to this window, in the manager and the top layer.
    void TakeFocus();

    // --- The screen's commands (lesson_window_commands.cpp) ---
    // The script's six functions: StartLesson, PauseLesson, ResumeLesson,
    // EndLesson, StartLessonOver and HistoryLesson, bound to this window.
    // Once it is gone they do nothing (the first call is logged).
    void RegisterScriptFunctions();
    // The user ends the lesson: the session finishes it and reports, and the
    // flow goes on or back without the results panel.
    void EndLessonByUser();
    // The current run from its first character again, in the same session;
    // the previous run is left alone.
    void StartLessonOver();
    // Does nothing.
    void HistoryLesson();
    // "btn_Print": the certificate of the speed test just finished, when it
    // ran to its end. Without a finished run, nothing.
    void PrintSpeedTestCertificate();

    // --- What the window shows (lesson_window_display.cpp) ---
    void BreakIntoLines();
    void MarkLineEnds();
    void ShowLines();
    void ShowTypedLines();
    void ShowTypedChar(uint8_t character, bool correct);
    // False when the timer is hidden.
    bool ShowClock(uint32_t minutes, uint32_t seconds);
    void ShowMeterLabels();
    void SetHeader();
    void UpdateSkillBar();
    void ShowKeyGuide();
    void ClearKeyGuide();
    void ShowNextKey();
    void UpdateProgress();
    void ClearTexts();
    void ShowIntro();
    void ShowPanels();
    void ShowReadyPrompt();
    void ShowResults();
    void ShowResultsScreen();

    // The game screen's name of a game lesson type; null for a lesson type
    // typed in this window.
    static const char* GameName(int32_t lessonType);

    // --- The window's data; the display and the tests read it ---
    bool m_bFromDesigner = false;
    TText* m_pPulseText = nullptr;
    TColorF m_pulseColor{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_bPulseRising = true;
    int32_t m_nLineWidth = 0;
    int32_t m_nRows = 0;
    int32_t m_nFirstLine = 0;
    int32_t m_nScrollThreshold = 0;
    bool m_bAlwaysScroll = false;
    bool m_bShowCursor = false;
    bool m_bTimerHidden = false;
    bool m_bSpeedMeter = false;
    bool m_bTimed = false;
    bool m_bKeyGuide = false;
    TWindow* m_pDialog = nullptr;
    TWindow* m_pPreWindow = nullptr;
    TWindow* m_pPostWindow = nullptr;
    // "PausedWindow", the note shown while the run is paused; optional.
    TWindow* m_pPausedWindow = nullptr;
    BKeyboardBase* m_pKeysWindow = nullptr;
    std::array<TText*, kLabelCount> m_labels{};
    std::vector<TText*> m_lineTexts;
    RKeyboardWindow* m_pKeyboardPanel = nullptr;
    std::unique_ptr<CClsRmBase> m_pRun;
    std::unique_ptr<CClsRmBase> m_pPrevRun;
    CTolvaDoc* m_pDoc = nullptr;
    CLessonRecord* m_pLesson = nullptr;
    TSharedString m_strTitle;
    TSharedString m_strResult;
    std::shared_ptr<CTeach> m_pTeach;
    TSharedString m_strText;
    std::vector<TSharedString> m_displayLines;
    std::vector<TSharedString> m_typedLines;
    std::vector<TSharedString> m_typedPlain;
    int32_t m_nLine = 0;
    int32_t m_nWhereFrom = 0;
    int32_t m_nLessonType = 0;
    int32_t m_nMode = 0;
    int32_t m_nFontSize = 0;
    int32_t m_nTimeLimit = 0;
    bool m_bRunOver = false;
    bool m_bAwaitingStart = false;
    bool m_bPracticePending = false;
    bool m_bCanBackspace = false;
    bool m_bStopOnError = false;
    bool m_bOverstrike = false;
    bool m_bEndKey = false;
    bool m_bFirstStartPending = false;

private:
    // Shows or hides a control, when there is one; its other flags stay.
    static void Show(TWindow* window, bool shown);
    // The paused note; while it shows, Start resumes and Pause is disabled.
    void ShowPaused(bool paused);
    // The control of that name below `under` (all depths) when it is a T;
    // null otherwise, a required one told to the log once per window.
    template <class T> T* Control(TWindow* under, const char* name, bool required);
    void NoteMissing(const char* name);
    // Rows a display line takes: 2 in the standard layout, 1 in overstrike.
    int32_t RowStep() const;
    // Writes the row texts given (an absent one leaves its row).
    void WriteRows(const std::vector<std::optional<TSharedString>>& texts);

    // Where the display lines lie in m_strText, for MarkLineEnds.
    std::vector<lesson_text::LineSpan> m_lineSpans;
    // The controls told to the log as missing.
    std::set<std::string> m_missingLogged;
    // The script functions hold the window through this; last, so that they
    // let go of it first.
    TLifetime m_lifetime;
};

// --- The lesson screen's globals ---
// The lesson type the games hall chose; a games-hall run is its session's
// game kind. Until the hall stores one, kNoGameHallLessonType.
inline constexpr int32_t kNoGameHallLessonType = 22;
void SetGameHallLessonType(int32_t lessonType);
int32_t GetGameHallLessonType();
// The past lesson the history window chose.
void SetHistoryLessonIndex(int32_t index);
int32_t GetHistoryLessonIndex();
// Puts both back to their starting values. For tests.
void ResetLessonWindowGlobalsForTests();
