// CClsRmBase: the typing session. It holds the text the user must type, the
// position of the next character, and judges every keystroke the lesson
// window or a game host window passes it: it records the key with the time of
// the top modal layer's clock, filters it, compares it with the expected
// character, counts errors and keystrokes, keeps the typed log with the time
// between keys for the error analysis, and recomputes speed and accuracy. For
// the far-off game it also tracks the typist's pace (speeding up, slowing
// down, idle).
//
// The lesson clock is the session's own TTimer, a 200 ms task on the
// platform's task list whose clock restarts at the first keystroke. The
// lesson record, the document and the user's records are not owned; they
// must outlive the session.
//
// Key codes: OnKey takes a 32-bit key, the session keeps its low 16 bits and
// compares that value, sign-extended, with the special keys and with the text's
// bytes taken unsigned, so a negative key never matches the text. Letter case
// is folded only for "a" to "z".
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "tutor/text_file_lesson.h"

class CLessonRecord;
class CSettings;
class CTolvaDoc;
class CUserHistory;
class CUserProfile;
class TSound;
class TTimer;

// One key as the session received it: the key's low 16 bits and the time of
// the top modal layer's clock (ms) when it arrived.
struct CKeyEvent {
    int16_t key = 0;
    int32_t time = 0;
};

// The pace of the typist, for the far-off game and the lesson window.
struct CPaceState {
    bool speedingUp = false;
    bool slowingDown = false;
    int32_t runLength = 0;
    bool idle = false;  // more than a second since the last key
};

class CClsRmBase {
public:
    // Session states.
    enum : int32_t {
        kStateNew = 0,
        kStateEnded = 1,    // not accepting keys: begun but not typing, or finished
        kStateRunning = 2,  // keys are recorded and judged
        kStatePaused = 3,   // typing suspended, the lesson clock frozen
    };
    // The lesson type of the far-off game, whose session tracks the pace.
    static constexpr int32_t kPaceGameKind = 5;
    // The game kind of a new session.
    static constexpr int32_t kDefaultGameKind = 4;
    // The lesson clock's step (ms). The clock is shown in whole seconds, so
    // its timer ticks as each second of the clock begins, and not between.
    static constexpr int32_t kTimerInterval = 1000;
    // Longer than this since the last key (ms) is idle.
    static constexpr uint32_t kIdleMs = 1000;
    // The error sound.
    static constexpr const char* kErrorSoundName = "sfx/error.ogg";

    // Empty texts and lists, no error sound; then Reset, which takes the
    // document and the current user's records from the application state.
    CClsRmBase();
    CClsRmBase(const CClsRmBase&) = delete;
    CClsRmBase& operator=(const CClsRmBase&) = delete;

    // --- Virtual operations, in the order the screens call them through ---
    virtual void Pause();
    virtual void Resume();
    virtual bool IsPaused();
    virtual void StartTimer();
    virtual bool LoadTextFile();
    virtual ~CClsRmBase();
    virtual bool Begin();
    virtual void EndLesson();
    virtual void Stop();
    virtual void ProcessKey(int16_t key, int32_t time, bool* handled, bool* correct);
    virtual void JudgeKey(int16_t key, int32_t time, bool* correct);
    virtual void Restart();
    virtual bool TypeExpectedChar(int32_t unused);
    virtual void MarkUserEnded();
    virtual bool WasEndedByUser();
    virtual TSharedString GetResultText();
    virtual void RequestEnd(bool end);
    virtual bool IsEndRequested();
    virtual void SetAssessmentMode(bool on);
    virtual bool IsAssessmentMode();
    virtual int32_t GetTextLength();
    virtual int32_t GetState();
    virtual bool IsRunning();
    virtual void Start();
    virtual void SetEnded();
    virtual void Abort();
    virtual bool BeginTyping();
    virtual bool PlayIntro();
    virtual int32_t RemoveChar(char c);
    virtual void RestoreLessonText();
    virtual void UpdateSpeed();
    virtual void LoadLesson(bool loadText);
    virtual void ResetScores();
    virtual void NormalizeText();
    virtual void NormalizeTextForGame(int32_t limit);
    virtual void FilterChars();
    virtual void CollapseSpaces();
    virtual void NormalizeNewlines();
    virtual void TrimTextEnd();
    virtual void JoinLines();
    virtual bool CanBackspace();
    virtual bool IsAtEnd();
    virtual void OnKey(int32_t key, bool* handled, bool* correct);
    virtual void DictationStep(int32_t key);
    virtual void AssessmentStep(int32_t key);
    virtual void SetGameKind(int32_t kind);
    virtual void StoreTextInLesson();
    virtual void ResumeClock();
    virtual void PauseClock();
    virtual void OnFirstKey();
    virtual void TimeUp();
    virtual bool IsTimeUp();
    virtual void SetErrorSound(bool on);
    virtual void PlayErrorSound();
    virtual bool TooManyErrors();
    virtual void AddAllowedErrors(int32_t n);
    virtual void AddError();
    virtual double GetAccuracy();
    // The final accuracy in whole percent, as the results show it and the
    // quizzes judge it (set when the lesson is finished).
    virtual int32_t GetAccuracyPercent();
    virtual int32_t GetWpm();
    virtual int32_t GetAdjustedWpm();
    virtual int32_t GetKeystrokeCount();
    virtual int32_t GetLastElapsedMs();
    virtual void SetWpm(int32_t wpm);
    virtual void SetAdjustedWpm(int32_t awpm);
    virtual void SetAccuracy(double accuracy);
    virtual void SetTimerShown(bool shown);
    virtual bool IsTimerShown();
    virtual bool IsCaseInsensitive();
    virtual void SetCaseInsensitive(bool on);
    virtual void DropLongWords(int32_t limit);
    virtual int32_t GetErrorCount();
    virtual void Reset();
    virtual void RefreshLessonRequirements();

    // --- Set-up, start, dictation and the placement assessment ---
    void UpdateTimerShown();
    bool PlayDictationClip(int32_t n);
    void PlayDictationComment();
    void FinishAssessmentStage();
    bool CheckAssessmentStage();
    void EndAssessment();
    void PlayPlacementVoice(int32_t level);
    void StartOver();

    // --- End of a lesson ---
    void FinishLesson();
    // Writes the user's records once the end of a lesson is done, when it
    // had a lesson to end.
    void SaveAtEnd();
    bool AdvanceToNextLesson();
    void PlayLessonComment(int32_t verdict);

    // --- Plain operations ---
    // Replaces the text; the position and the counters stay.
    void SetText(const TSharedString& text) { m_strText = text; }
    TSharedString GetText() const { return m_strText; }
    int32_t GetPosition() const { return m_nPos; }
    // The character at the position as a one-character text; empty outside
    // the text.
    TSharedString GetExpectedCharText() const;
    // OnKey with both results discarded; the flags are not examined.
    void PressKey(int32_t key, int32_t flags);
    // The lesson clock's time (ms); 0 without a timer.
    int32_t GetElapsedMs() const;
    // Refreshes the idle test and reports the pace.
    void GetPaceState(CPaceState& out);

    // What the session's tests and the screens read back.
    const TSharedString& GetTypedLog() const { return m_strTyped; }
    const std::vector<int32_t>& GetKeyIntervals() const { return m_keyIntervals; }
    const std::vector<CKeyEvent>& GetKeyLog() const { return m_keyLog; }
    TTimer* GetTimer() const { return m_pTimer; }
    // Why the last LoadTextFile made no lesson (None after one that did).
    TextFileRefusal GetTextFileRefusal() const { return m_textFileRefusal; }
    // The last LoadTextFile took only the beginning of a longer file.
    bool WasTextFileCut() const { return m_textFileCut; }

    // The byte at `pos` taken unsigned; 0 outside the text (a game may have
    // written any position).
    int CharAt(int32_t pos) const;

    // --- The session's data; the screens and the games read some directly ---
    std::shared_ptr<TSound> m_errorSound;
    TSharedString m_strText;
    int32_t m_nPos = 0;
    CLessonRecord* m_pLesson = nullptr;
    CTolvaDoc* m_pDoc = nullptr;
    CUserHistory* m_pHistory = nullptr;
    CUserProfile* m_pProfile = nullptr;
    CSettings* m_pSettings = nullptr;
    TTimer* m_pTimer = nullptr;  // owned: by the task list while it is in it, else by m_ownedTimer
    TSharedString m_strResult;
    TSharedString m_strIntro;
    bool m_bIntroPending = false;
    int32_t m_nVerdict = 0;
    bool m_bUserEnded = false;
    bool m_bClockHeld = false;
    double m_dAccThreshold = 0.8;
    int32_t m_nSpeedThreshold = 20;
    int32_t m_nStage = 0;
    int32_t m_nDictClip = 0;
    TSharedString m_strTyped;
    std::vector<int32_t> m_keyIntervals;
    int32_t m_nKeystrokes = 0;
    bool m_bTimerShown = true;
    bool m_bErrorSoundOn = false;
    int32_t m_nErrors = 0;
    int32_t m_nElapsedMs = -1;
    int32_t m_nDocMode = 0;
    TSharedString m_strSavedText;
    int32_t m_nAssessChars = 0;
    // The errors made before the current placement stage: a stage's
    // accuracy, like its speed, counts its own keys.
    int32_t m_nAssessErrors = 0;
    bool m_bTimeUp = false;
    int32_t m_nState = kStateNew;
    int32_t m_nGameKind = kDefaultGameKind;
    int32_t m_nAssessStart = 0;
    // The time the placement's stages were typed, each from its first key to
    // its last, without the pauses between them.
    int32_t m_nAssessTypingMs = 0;
    // The lesson clock at the first key of the current placement stage and
    // at the last judged key.
    int32_t m_nStageStartClock = 0;
    int32_t m_nLastKeyClock = 0;
    // Set when the key at a checkpoint has closed a placement stage, until
    // that key is judged: the pause before it is no typing time.
    bool m_bStageClosed = false;
    bool m_bAssessment = false;
    bool m_bEndRequested = false;
    int32_t m_nWpm = 0;
    int32_t m_nAwpm = 0;
    double m_dAccuracy = 1.0;
    int32_t m_nAccuracyPercent = 100;
    int32_t m_nStartTime = -1;
    int32_t m_nLastKeyTime = -1;
    bool m_bCaseInsensitive = false;
    std::vector<CKeyEvent> m_keyLog;
    bool m_bSpeedingUp = false;
    bool m_bSlowingDown = false;
    int32_t m_nRunLength = 0;
    bool m_bIdle = false;

private:
    // The time of the top modal layer's clock, else of the platform.
    static int32_t KeyTime();
    // The time of the current placement stage on the lesson clock, from its
    // first key to its last judged one.
    int32_t StageMs() const;
    // The pace update after a judged key of the far-off game.
    void UpdatePace(bool correct);
    // For a lesson of type 0, the document's key hint of the character at
    // the position, while the position is inside the text.
    void ShowNextKeyHint();
    // The lesson timer's task leaves the platform's list; the timer is
    // deleted when it was handed back (or never in the list).
    void ReleaseTimer();

    std::unique_ptr<TTimer> m_ownedTimer;  // the timer while no task list holds it
    TextFileRefusal m_textFileRefusal = TextFileRefusal::None;
    bool m_textFileCut = false;
    // The end of the lesson moved the user on to the next item before the
    // end-of-lesson work, which then records no syllabus result of its own.
    bool m_bMovedOnAtEnd = false;
    // The end of a lesson has records to write once it is done.
    bool m_bSaveAtEnd = false;
};
