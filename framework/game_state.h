// TGameState: a small key/value exchange between the program (its scripts and
// its platform code) and outside parties that host or observe it: the
// game-portal integration and optional handler modules. The program publishes
// values with SetValue; every handler sees each value in the order the
// handlers were added and may consume it; GetState answers for a key (a
// handler may override the stored value); and the handlers are asked yes/no
// questions: should the game restart, jump to its menu, be silent; is it held.
//
// Framework keys: "cmdline" and "commondatadir" (start-up), "sessionready"
// (the event pump's first call), "windowmessage" (a code from a portal host),
// "mute" (scripts; "1" silences the sound). Scripts may use any other key as a
// plain stored value. Values are never removed.
//
// Main thread only.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "framework/game_state_handler.h"
#include "framework/shared_string.h"

class TGameState {
public:
    // The game state, created on first use once the platform object exists;
    // null before that. Creating it offers its functions to the scripts of
    // the window manager's script host (a host made later binds them itself).
    static TGameState* Get();
    // The same as a shared pointer (the script functions hold it weakly).
    static std::shared_ptr<TGameState> GetShared();
    // The game state when it exists, without creating it.
    static TGameState* GetExisting();
    // Destroys the game state and its handlers (the platform's shut-down).
    static void Destroy();

    virtual ~TGameState();
    TGameState(const TGameState&) = delete;
    TGameState& operator=(const TGameState&) = delete;

    // Appends a handler; the game state owns it from now on.
    void AddHandler(std::unique_ptr<TGameStateHandler> handler);
    int GetHandlerCount() const { return static_cast<int>(m_handlers.size()); }

    // Stores the value and offers it to the handlers in order, up to the first
    // that consumes it. A key written "++name" counts the value of "name" up
    // by one (the value given is not used). A change of "mute" that no handler
    // consumed silences the sound or brings it back.
    void SetValue(const TSharedString& key, const TSharedString& value);
    // SetValue with the number in decimal.
    void Notify(const TSharedString& key, int value);

    // The stored value (empty for a key never set), passed through every
    // handler's Query in order; the last answer counts.
    TSharedString GetState(const TSharedString& key);

    // True when any handler answers true (asked in order up to the first true).
    bool QueryRestartMode();
    bool QueryJumpToMenu();
    bool IsGameHeld();
    // The same, or else the stored "mute" is a number other than 0.
    bool QueryMuteGame();

private:
    TGameState() = default;
    bool AnyHandlerSays(bool (TGameStateHandler::*question)());

    std::map<TSharedString, TSharedString> m_values;
    std::vector<std::unique_ptr<TGameStateHandler>> m_handlers;
    float m_savedMasterVolume = 0.0f;
};

// The script function "_SetState" (key, value): SetValue on the game state
// when there is one.
void ScriptSetState(const TSharedString& key, const TSharedString& value);
