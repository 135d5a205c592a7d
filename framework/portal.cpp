/*
 * Carries the portal integration's single shared state between the game-state handler, the host's
 * codes and the sound and cursor of the platform. Script values reach TMsnZylomHandler::OnValue,
 * which dispatches them to the Portal functions. Those update the PortalState from GetPortalState
 * and format texts that PostPieces posts to the host channel. Host codes arrive as "windowmessage"
 * and go through PortalOnWindowMessage, which sets request flags that PortalQueryRestartMode and
 * PortalQueryJumpToMenu later take and clear, and which enters or leaves waits. State changes end
 * in PortalUpdateMute, and most entry points return at once unless an Install function has set a
 * mode.
 */
#include "framework/portal.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/command_line.h"
#include "framework/game_state.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"

namespace {

// "GameReady" and "ScoreBroadcast" are formatted into a buffer of this size;
// the mode text of "GameReady" fits 216 characters of it.
constexpr size_t kMessageBufferSize = 256;
// The fixed parts of the "GameReady" text take 39 characters, so 39 + 216 = 255, and the
// terminating zero fills the 256-byte buffer exactly.
constexpr int kMaxModeLength = 216;
// Compared as an unsigned difference of tick counts, so the throttle keeps working across the 2^32
// ms wrap of the platform timer.
constexpr uint32_t kScoreInterval = 5000;  // ms between two "ScoreBroadcast"

// The gate of nearly every Portal function: with neither mode set, they leave the state and the
// sound alone.
bool AnyMode()
{
    const PortalState& state = GetPortalState();
    return state.msnMode || state.zylomMode;
}

// Read from the command line on each call, not cached.
bool PortalPage()
{
    return HasSwitch(GetCommandLineText(), "-pq=");
}

// The time the waits are measured in: the platform's timer before the
// waited time is taken off.
uint32_t TickCount()
{
    return GetPlatformTimer();
}

TSoundManagerBase* SoundManager()
{
    TPlatform* platform = TPlatform::Get();
    return platform ? platform->GetSoundManager() : nullptr;
}

platform::Window* MainWindow()
{
    TPlatform* platform = TPlatform::Get();
    return platform && platform->GetImpl() ? platform->GetImpl()->GetWindow() : nullptr;
}

// Bytes 'A','B','C','D' give 0x44434241: byte 0 lands in the lowest 8 bits.
uint32_t LittleEndianWord(const unsigned char* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// The text with its terminating zero in 8-byte pieces, n / 8 + 1 of them;
// the last is read from a zero-padded copy.
void PostPieces(const char* text)
{
    // Example: "Hi" has length 2, so 1 piece of 8 bytes, 'H','i' and six zeros. A text of exactly
    // 8 characters gives 2 pieces, the second all zeros, so the terminator always arrives.
    const size_t length = std::strlen(text);
    const size_t pieces = length / 8 + 1;
    std::vector<unsigned char> bytes(pieces * 8, 0);
    std::memcpy(bytes.data(), text, length);
    TPlatform* platform = TPlatform::Get();
    TPortalHostChannel* channel = platform && platform->GetImpl() ? platform->GetImpl()->GetHostChannel() : nullptr;
    if (!channel)
        return;  // no window to post to: the pieces reach nobody
    // Each piece goes out as one posted message: bytes 0 to 3 as wParam, bytes 4 to 7 as lParam.
    for (size_t i = 0; i < pieces; ++i)
        channel->PostToParent(TPortalHostChannel::kUserMessage, LittleEndianWord(&bytes[i * 8]),
                              LittleEndianWord(&bytes[i * 8 + 4]));
}

}  // namespace

// A function-local static, built on first use and shared by every handler instance.
PortalState& GetPortalState()
{
    static PortalState state;
    return state;
}

void ResetPortalState()
{
    // Every field takes its default initializer again, including firstStart = true and an empty
    // queryAnswer.
    GetPortalState() = PortalState();
}

// --- The handler ---------------------------------------------------------------

bool TMsnZylomHandler::OnValue(const char* key, const char* value)
{
    // Returning true stops the value at this handler; the second group of keys returns false so
    // other handlers still see it.
    const TSharedString name(key);
    const TSharedString text(value);
    if (name == "windowmessage") {
        PortalOnWindowMessage(text.ToInt());
        return true;
    }
    if (name == "sessionready") {
        PortalSessionReady();
        return true;
    }
    if (name == "mute") {
        PortalSetMuted(text.ToInt() != 0);
        return true;
    }
    if (name == "pause")
        PortalSetGamePaused(text.ToInt() != 0);
    else if (name == "breaknow")
        PortalGameBreak();
    else if (name == "score")
        PortalScoreBroadcast(text.ToInt());
    else if (name == "gamemode")
        PortalGameReady(text);
    else if (name == "gameover")
        PortalGameEnd();
    return false;
}

const char* TMsnZylomHandler::Query(const char* key, const char* current)
{
    PortalState& state = GetPortalState();
    // The answer is kept in the shared state so the returned pointer stays valid until the next
    // Query. Keys other than "systemmode" get the current text back, or "" for null.
    state.queryAnswer = current ? current : "";
    if (std::strcmp(key, "systemmode") == 0) {
        if (state.zylomMode)
            state.queryAnswer = "zylom";
        // Checked after zylomMode, so with both modes set the answer is "msn".
        if (state.msnMode)
            state.queryAnswer = "msn";
    }
    return state.queryAnswer.CStr();
}

bool TMsnZylomHandler::QueryRestartMode()
{
    return PortalQueryRestartMode();
}

bool TMsnZylomHandler::QueryJumpToMenu()
{
    return PortalQueryJumpToMenu();
}

bool TMsnZylomHandler::QueryMuteGame()
{
    return PortalIsMuted();
}

bool TMsnZylomHandler::IsGameHeld()
{
    return PortalIsWaiting();
}

// --- Modes and questions -------------------------------------------------------

void InstallMsnHandler()
{
    // The mode flag is set even when no game state exists yet; each call adds another handler.
    GetPortalState().msnMode = true;
    if (TGameState* state = TGameState::Get())
        state->AddHandler(std::make_unique<TMsnZylomHandler>());
}

void InstallZylomHandler()
{
    GetPortalState().zylomMode = true;
    if (TGameState* state = TGameState::Get())
        state->AddHandler(std::make_unique<TMsnZylomHandler>());
}

bool IsMsnMode()
{
    return GetPortalState().msnMode;
}

bool IsZylomMode()
{
    return GetPortalState().zylomMode;
}

uint32_t PortalGetWaitedTime()
{
    // Only ended waits count: a wait in progress is added by PortalLeaveWait.
    return AnyMode() ? GetPortalState().waitedTotal : 0;
}

bool PortalIsWaiting()
{
    return AnyMode() && GetPortalState().waiting;
}

bool PortalIsMuted()
{
    return GetPortalState().gameMuted;
}

// A take-and-clear request: true at most once per request.
bool PortalQueryRestartMode()
{
    if (!AnyMode())
        return false;
    PortalState& state = GetPortalState();
    const bool requested = state.restartRequested;
    state.restartRequested = false;
    if (requested) {
        // Marking the game as running lets the sound back in MSN-only mode, which PortalUpdateMute
        // then applies.
        state.running = true;
        PortalUpdateMute();
    }
    return requested;
}

bool PortalQueryJumpToMenu()
{
    if (!AnyMode())
        return false;
    PortalState& state = GetPortalState();
    const bool requested = state.jumpToMenuRequested;
    state.jumpToMenuRequested = false;
    if (requested) {
        // With firstStart set again, the next host code 7 starts a game without also asking for a
        // restart.
        state.firstStart = true;
        state.running = false;
        PortalUpdateMute();
    }
    return requested;
}

// --- Sending, waiting, sound ---------------------------------------------------

void PortalSendMessage(const char* text, bool wait)
{
    if (!AnyMode() || !text)
        return;
    PortalState& state = GetPortalState();
    // A portal page hears nothing: the attempt only marks the game as running.
    if (PortalPage()) {
        state.running = true;
        return;
    }
    // Zylom never waits after a send, whatever the caller asked for.
    if (state.zylomMode)
        wait = false;
    PostPieces(text);
    // The wait begins only after the pieces are posted.
    if (wait)
        PortalEnterWait();
    PortalUpdateMute();
}

void PortalUpdateMute()
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    // Example: MSN only, not paused, not muted, but no game running gives mayPlay false, so the
    // sound is held off.
    bool mayPlay = !state.hostPaused && !state.gamePaused && !state.waiting && !state.gameMuted;
    if (state.msnMode && !state.zylomMode)
        mayPlay = mayPlay && state.running;
    TSoundManagerBase* sound = SoundManager();
    if (!sound)
        return;  // nothing to silence
    // soundHeldOff makes both branches fire only on a change, so repeated calls never overwrite
    // the saved volume with the 0 set here.
    if (mayPlay && state.soundHeldOff) {
        state.soundHeldOff = false;
        sound->SetMasterVolume(state.savedMasterVolume);
        state.savedMasterVolume = 0.0f;
    } else if (!mayPlay && !state.soundHeldOff) {
        state.soundHeldOff = true;
        // The volume is saved before it is set to 0 and restored on the next change to playing.
        state.savedMasterVolume = sound->GetVolume(-1);
        sound->SetMasterVolume(0.0f);
    }
}

void PortalEnterWait()
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    // A second enter keeps the first start time, so the waited total is not cut short.
    if (state.waiting)
        return;
    state.waiting = true;
    state.waitStart = TickCount();
    // A game pause has already stopped the clock; the cursor is then left as it is.
    if (state.gamePaused)
        return;
    state.gameClock.Pause();
    // The framework's cursor gives way to the system arrow.
    if (TPlatform* platform = TPlatform::Get())
        platform->ShowCursor(false);
    if (platform::Window* window = MainWindow())
        window->ShowSystemArrow();
}

void PortalLeaveWait()
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    if (!state.waiting)
        return;
    state.waiting = false;
    // Unsigned difference: waitStart 4294967000 and now 296 give 592 ms across the wrap.
    state.waitedTotal += TickCount() - state.waitStart;
    state.waitStart = 0;
    // While the game itself is paused, the clock and cursor stay as the pause left them.
    if (state.gamePaused)
        return;
    state.gameClock.Start();
    // The framework's cursor comes back with the image the platform keeps.
    if (TPlatform* platform = TPlatform::Get()) {
        TPlatformImpl* impl = platform->GetImpl();
        if (impl)
            platform->SetCursor(impl->GetCursorImage(), impl->GetCursorHotSpotX(), impl->GetCursorHotSpotY(), false);
        platform->ShowCursor(true);
    }
}

void PortalSetMuted(bool muted)
{
    if (!AnyMode())
        return;
    GetPortalState().gameMuted = muted;
    PortalUpdateMute();
}

void PortalSetGamePaused(bool paused)
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    // A repeated value changes nothing, so Zylom never gets the same GamePause twice.
    if (paused == state.gamePaused)
        return;
    state.gamePaused = paused;
    // During a wait the clock is left to PortalLeaveWait, and no message is sent.
    if (!state.waiting) {
        if (paused)
            state.gameClock.Pause();
        else
            state.gameClock.Start();
        if (state.zylomMode)
            PortalSendMessage(paused ? "GamePause(\"<data>true</data>\")" : "GamePause(\"<data>false</data>\")", true);
    }
    PortalUpdateMute();
}

// Each code only sets flags or enters or leaves a wait; unknown codes change nothing, but the
// sound is still re-evaluated at the end.
void PortalOnWindowMessage(int code)
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    switch (code) {
    case 1:
        state.jumpToMenuRequested = true;
        break;
    case 2:
        state.hostPaused = true;
        break;
    case 3:
        state.hostPaused = false;
        break;
    case 4:
        // A page that is about to show something of its own takes the mouse.
        if (PortalPage()) {
            if (platform::Window* window = MainWindow())
                window->ReleaseCapture();
        }
        PortalEnterWait();
        break;
    case 5:
    case 6:
    case 9:
    case 10:
        PortalLeaveWait();
        break;
    // gamePaused is cleared before PortalLeaveWait, so a wait in progress ends with the clock and
    // cursor restored.
    case 7:
        state.running = true;
        state.lastScoreTime = 0;
        state.gamePaused = false;
        PortalLeaveWait();
        state.gameClock.Stop();
        state.gameClock.Start();
        state.breakCounter = 0;
        // The first code 7 after install or after a jump to the menu only clears firstStart; later
        // ones also request a restart.
        if (state.firstStart)
            state.firstStart = false;
        else
            state.restartRequested = true;
        break;
    case 8:
        state.restartRequested = true;
        break;
    default:
        break;
    }
    PortalUpdateMute();
}

// --- The messages --------------------------------------------------------------

void PortalGameReady(const TSharedString& mode)
{
    if (!AnyMode())
        return;
    // A longer mode text is cut to what the message holds.
    char buffer[kMessageBufferSize];
    // "%.*s" copies at most 216 characters of the mode, so the text always fits the buffer.
    std::snprintf(buffer, sizeof buffer, "GameReady(\"<data><mode>%.*s</mode></data>\")", kMaxModeLength, mode.CStr());
    PortalSendMessage(buffer, true);
}

void PortalSessionReady()
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    // SessionReady goes out at most once until ResetPortalState.
    if (state.readySent)
        return;
    state.readySent = true;
    PortalSendMessage("SessionReady(\"<data></data>\")", true);
}

void PortalScoreBroadcast(int score)
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    if (!state.running)
        return;
    const uint32_t now = TickCount();
    // Example: a broadcast at 10000 blocks one at 14999 (difference 4999), and the next one passes
    // at 15000.
    if (state.lastScoreTime != 0 && now - state.lastScoreTime < kScoreInterval)
        return;
    // 0 stands for "none since the game started": a time of 0 is kept as 1.
    state.lastScoreTime = now != 0 ? now : 1;
    char buffer[kMessageBufferSize];
    std::snprintf(buffer, sizeof buffer, "ScoreBroadcast(\"<game><score>%ld</score><time>%ld</time></game>\")",
                  static_cast<long>(score), static_cast<long>(state.gameClock.GetTime() / 1000));
    // Score messages never start a wait.
    PortalSendMessage(buffer, false);
}

void PortalGameBreak()
{
    if (!AnyMode())
        return;
    PortalState& state = GetPortalState();
    // Incremented first, so the first GameBreak after host code 7 carries breakpoint 1.
    ++state.breakCounter;
    TSharedString text;
    text.AssignFormat("GameBreak(\"<data><breakpoint>%d</breakpoint></data>\")", state.breakCounter);
    PortalSendMessage(text.CStr(), true);
}

void PortalGameEnd()
{
    if (!AnyMode())
        return;
    // Cleared before sending, so the PortalUpdateMute in PortalSendMessage already silences the
    // sound in MSN-only mode.
    GetPortalState().running = false;
    PortalSendMessage("GameEnd(\"<gamedata></gamedata>\")", true);
}
