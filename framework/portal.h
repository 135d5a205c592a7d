// The game-portal integration: two portal modes, MSN and Zylom, in which a
// host page or program runs the game and talks to it. The game's scripts
// report what happens as game-state values ("gamemode", "score", "breaknow",
// "pause", "gameover", "mute"); TMsnZylomHandler turns them into short texts
// for the host. The host answers with numeric codes, which reach the handler
// as the game-state value "windowmessage" and drive a small state: waiting for
// the host, host pause, muting, restart and jump-to-menu requests. While the
// host keeps the program waiting the game is held: the event pump produces no
// ticks, the game clock stands, the sound is off, the framework's cursor gives
// way to the system arrow and the platform clock leaves the waited time out.
//
// Texts go out over the platform's host channel as 8-byte pieces (bytes 0 to
// 3 and 4 to 7 of each as two little-endian 32-bit values), the last piece
// ending with the text's terminating zero. Without a channel they reach
// nobody. With "-pq=" on the command line (a portal page) nothing is sent at
// all: every attempt to send marks the game as running instead.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "framework/clock.h"
#include "framework/game_state_handler.h"
#include "framework/shared_string.h"

// What the program has of a portal host. Codes from the host come back as
// window messages of the main window (platform::MessageKind::HostCode).
class TPortalHostChannel {
public:
    static constexpr uint32_t kUserMessage = 0x0400;

    virtual ~TPortalHostChannel() = default;
    // Posts a message to the window the program runs in; nothing is awaited.
    virtual void PostToParent(uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
    // Sends a message to the host window and waits until it is handled.
    virtual void SendToHost(uint32_t message, uint32_t wParam, uint32_t lParam) = 0;
};

// The one state of the portal integration (every handler works on it).
struct PortalState {
    bool msnMode = false;
    bool zylomMode = false;
    bool readySent = false;            // "SessionReady" has been sent
    bool jumpToMenuRequested = false;  // host code 1
    bool restartRequested = false;     // host codes 7 (not on a first start) and 8
    bool hostPaused = false;           // host codes 2 and 3: only silences the sound
    bool gameMuted = false;            // the game-state value "mute"
    bool soundHeldOff = false;         // the portal has set the master volume to 0
    float savedMasterVolume = 0.0f;    // the master volume from before that
    bool waiting = false;              // the host keeps the program waiting
    bool running = false;              // a game is under way
    bool gamePaused = false;           // the game-state value "pause"
    int32_t breakCounter = 0;          // number of the last "GameBreak"
    uint32_t waitStart = 0;            // tick count when the current wait began
    uint32_t waitedTotal = 0;          // ms of the waits that have ended
    uint32_t lastScoreTime = 0;        // tick count of the last "ScoreBroadcast"; 0: none since the game started
    bool firstStart = true;            // the next host code 7 is not a restart
    TClock gameClock;                  // time of the game under way
    TSharedString queryAnswer;         // the text TMsnZylomHandler::Query last returned
};

// The state, and its start values again (tests).
PortalState& GetPortalState();
void ResetPortalState();

// The game-state handler of both modes; it keeps no data of its own.
class TMsnZylomHandler final : public TGameStateHandler {
public:
    // "windowmessage", "sessionready" and "mute" are consumed; "pause",
    // "breaknow", "score", "gamemode" and "gameover" are acted on and passed on.
    bool OnValue(const char* key, const char* value) override;
    // "systemmode" is answered "zylom" or "msn" (both modes: "msn").
    const char* Query(const char* key, const char* current) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool IsGameHeld() override;
};

// Set the mode and add a handler to the game state (once the platform exists).
void InstallMsnHandler();
void InstallZylomHandler();
bool IsMsnMode();
bool IsZylomMode();

// The waited total in either mode, else 0 (the platform clock subtracts it).
uint32_t PortalGetWaitedTime();
// The waiting flag in either mode, else false.
bool PortalIsWaiting();
bool PortalIsMuted();
// Take the restart or the jump-to-menu request (either mode only).
bool PortalQueryRestartMode();
bool PortalQueryJumpToMenu();

// Each of these does nothing unless a mode is set.
void PortalSendMessage(const char* text, bool wait);
void PortalEnterWait();
void PortalLeaveWait();
void PortalUpdateMute();
void PortalSetMuted(bool muted);
void PortalSetGamePaused(bool paused);
void PortalOnWindowMessage(int code);
void PortalGameReady(const TSharedString& mode);
void PortalSessionReady();
void PortalScoreBroadcast(int score);
void PortalGameBreak();
void PortalGameEnd();
