// BGameWindow: the host window of a typing game. It owns the typing session
// (CClsRmBase) that judges every key against the game's text, keeps the play
// field (a KGame child window), hands each judged key on to the game, and
// opens the pause and end dialogs by queuing Lua for the main script. Each
// game has its own host type, derived from this one and registered under its
// window type name (one row of kGameHostRows a type); BGameWindow itself is
// not registered.
//
// The shape every host follows:
//   constructor: BGameWindow(row) (stop on error and text type from the row),
//     ResetSession, StartSession, TakeHostFocus, then its game: SetGame;
//   OnChar: JudgeSessionKey for the hosts whose session judges the key, then
//     the game's outcome call when the session ended on that key;
//   OnTimer: reads the game's end flags and calls EndGame with the row's end
//     text (or EndAtOnce when the end text is set already);
//   music: PlayHostMusic in the constructor, StopHostMusic in the destructor.
//
// While the game is paused its sounds and music are held where they are
// (TSoundHold), so that the output sleeps under the pause dialog; they go on
// from there when the game resumes. The user's background music, which
// plays under the games that have no music of their own, plays on.
//
// Without a session (no document or no current lesson) the host makes no
// game, refuses every key but Esc and its end operations do nothing.
//
// BPauseWindow: a picture window for pause screens. It becomes the focus
// child of the topmost layer and swallows every key-down event.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "render/sound/sound_hold.h"
#include "ui/image.h"
#include "ui/window.h"

class CClsRmBase;
class CLessonRecord;
class CTolvaDoc;
class TSound;

struct TGeneratedStart;

namespace TolvaGames {
class KGame;
}

// The constants of one game host type.
struct TGameHostRow {
    const char* typeName;    // the window type name scripts create
    const char* pauseName;   // the name handed to the pause dialog
    const char* endName;     // the gamename of the end dialog
    bool stopOnError;        // written into the current lesson record
    int32_t textType;        // the session's game kind for a games-hall launch
    const char* music;       // the host's own music; null: none
    const char* endTextKey;  // the label shown when the game ends by itself; null: the host picks
    int32_t goalDivisor;     // the speed goal's divisor in ten-key mode; 1: none
};

// The sixteen game hosts, in the order the program registers them.
extern const TGameHostRow kGameHostRows[16];
// The row of a window type name; null for another name.
const TGameHostRow* FindGameHostRow(const char* typeName);

// The Lua texts that queue the dialogs, with the text put in as a quoted
// string (any byte reads back as itself). The end body is "#" and the text.
TSharedString MakePauseDialogLua(const TSharedString& gameName);
TSharedString MakeEndDialogLua(const TSharedString& endName, const TSharedString& body);
// The text less its first line feed (later ones stay).
TSharedString RemoveFirstLineFeed(const TSharedString& text);
// A label of the program's string table (five empty arguments); empty, and
// logged, without a table.
TSharedString LocalizedText(const char* label);

class BGameWindow : public TWindow {
public:
    // Makes the session of every host; null puts the plain CClsRmBase back.
    // For tests that record what the host asks of its session.
    using SessionFactory = std::function<std::unique_ptr<CClsRmBase>()>;
    static void SetSessionFactory(SessionFactory factory);

    BGameWindow();
    explicit BGameWindow(bool stopOnError);
    // Stop on error and text type from the row, whose names the host uses.
    explicit BGameWindow(const TGameHostRow& row);
    ~BGameWindow() override;

    // The creator builds a host with stop on error false; no type name
    // registers it.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "BGameWindow"; }
    bool IsKindOf(TClassId id) const override;
    // The session starts typing, the host's 200 ms timer and the game start.
    // No style fitting.
    void PostInit(const TStyleLookup& style) override;
    // Takes the keyboard focus back while the host's layer is the top modal
    // one; draws nothing.
    void Draw() override;
    bool OnChar(uint8_t character) override;

    // --- The host's own operations, in slot order ---
    // Builds and prepares a new session by where the game was launched from.
    virtual void StartSession();
    // Takes the document, forgets session and lesson record, reads the
    // typing mode.
    virtual void ResetSession();

    // Bound as "PauseGame" and "ResumeGame" (the most recently built host).
    // Pausing holds the sounds that play; resuming lets them go on.
    void PauseGame(const TSharedString& gameName);
    void ResumeGame();

    bool IsPaused() const { return m_bPaused; }
    bool IsEnded() const { return m_bEnded; }
    CClsRmBase* GetSession() const { return m_pSession.get(); }
    TolvaGames::KGame* GetGame() const { return m_pGame; }
    CLessonRecord* GetLessonRecord() const { return m_pLesson; }
    const TSharedString& GetEndText() const { return m_strEndText; }
    int32_t GetTextType() const { return m_nTextType; }
    int32_t GetTypingMode() const { return m_nMode; }
    bool GetStopOnError() const { return m_bStopOnError; }
    const TGameHostRow* GetRow() const { return m_pRow; }

    // The lesson record's speed goal, divided (truncating) by `divisor` in
    // ten-key mode; 0 without a record.
    int32_t GetSpeedGoal(int32_t divisor) const;
    // The row's goal: divided by the row's divisor in ten-key mode.
    int32_t GetRowSpeedGoal() const;

    // How a key fared in JudgeSessionKey.
    struct TJudgedKey {
        bool handled = false;
        bool sessionEnded = false;  // the session ended on this key
        bool wholeText = false;     // ... with the whole text typed
    };

protected:
    // Makes the host the topmost layer's focus child.
    void TakeHostFocus();
    // Keeps the game (made by the host's constructor) and adds it as a child;
    // without a session the game is dropped.
    void SetGame(std::unique_ptr<TolvaGames::KGame> game);
    // The key of a host whose session judges it: paused refuses; Esc pauses
    // with the row's pause name and goes on; Enter is a blank; no session,
    // Backspace or `locked` refuse; a session not running swallows; the
    // session judges; the game hears a correct or wrong key. When the session
    // ends on the key, the end text is its result less the first line feed.
    TJudgedKey JudgeSessionKey(uint8_t character, bool locked);
    // The end of the game, while the host holds its session: when the
    // session is still running the game ended by itself (outcome 3, the
    // session's time is up, the end text from `endTextKey`); then the end
    // dialog is queued and the session released.
    void EndGame(const char* endTextKey);
    // The end dialog from the end text as it stands, the session released.
    void EndAtOnce();
    // The host's own music: the user's stops, the file loops.
    void PlayHostMusic(const char* file);
    // Stops it and gives the user's music back (while the application lives).
    void StopHostMusic();
    // A session on a text made for the game (games/framework/
    // generated_session.h): prepared by where the game was launched from up
    // to its Begin, then the generator's text on the current lesson.
    void StartGeneratedSession(const TGeneratedStart& values);
    // For a host that plays on the standard keyboard, after ResetSession: a
    // ten-key user's settings alone switch to the standard keyboard; the
    // typing mode read stays the user's.
    void SwitchToStandardKeyboard();
    // Puts back at destruction only what was switched, while the
    // application's document is the host's: the settings the host switched,
    // then a mode kept for a while by the document (a games-hall run).
    // Nothing else is called, so the history stays bound as it is.
    void RestoreTypingMode();

    bool m_bPaused = false;
    TolvaGames::KGame* m_pGame = nullptr;  // a child window: the tree owns it
    int32_t m_nTextType = 0;
    TSharedString m_strEndText;
    bool m_bStopOnError = false;
    std::unique_ptr<CClsRmBase> m_pSession;
    CTolvaDoc* m_pDoc = nullptr;
    CLessonRecord* m_pLesson = nullptr;  // the user's history owns it
    int32_t m_nMode = 0;
    bool m_bEnded = false;
    std::shared_ptr<TSound> m_music;
    // The host switched a ten-key user's settings to the standard keyboard.
    bool m_bModeSwitched = false;
    // The sounds held while the game is paused; a host destroyed while
    // paused stops them.
    TSoundHold m_soundHold;

private:
    // Steps 1 to 4 of StartSession: a new session prepared by where the
    // game was launched from, up to its Begin; false without a session.
    bool BeginSession();
    void BindScriptFunctions();
    void QueueDialog(const TSharedString& lua);

    const TGameHostRow* m_pRow = nullptr;
    TLifetime m_lifetime;
};

class BPauseWindow : public TImage {
public:
    // Becomes the focus child of the topmost layer.
    BPauseWindow();
    // Clears the focus child of the layer it joined, when that is still this
    // window and the layer still exists.
    ~BPauseWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "BPauseWindow"; }
    bool IsKindOf(TClassId id) const override;
    // The plain window's behaviour.
    void PostInit(const TStyleLookup& style) override;
    // Every key stops here.
    bool OnKeyDown(uint8_t key, int32_t modifiers) override;
};
