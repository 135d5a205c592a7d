// What the platform object needs from the subsystems that sit above it: the
// window manager, its script host, the sound manager, the display back end
// (renderer and display device) and the mouse-cursor thread. The platform holds
// each through these interfaces; the subsystems derive their classes from them
// and hand factories to FrameworkMain (TSubsystemFactories), so the start-up
// and shut-down order stays the same whichever of them exist. A factory that is
// not given leaves its slot empty and the steps that use it do nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/event.h"

class TGameState;
class TPlatform;
class TPlatformImpl;
class TTexture;

// The window script host: the Lua side of the window manager.
class TWindowScriptBase {
public:
    virtual ~TWindowScriptBase() = default;
    // Stops a movie that is playing and resumes the script waiting for it.
    virtual void CancelMovie() = 0;
    // The game state was made: the host offers its functions to the scripts
    // ("GetState", "QueryMuteGame", "QueryRestartMode", "QueryJumpToMenu",
    // "_SetState").
    virtual void BindGameState(const std::shared_ptr<TGameState>& state) { (void)state; }
    // True while the script's coroutine is suspended and so will run the
    // commands queued for it (a close request may ask the user through a
    // dialog). False before it started and once it has ended, by returning
    // or through an error: a close request then ends the program at once.
    virtual bool TakesCommands() const { return false; }
};

class TWindowManagerBase {
public:
    virtual ~TWindowManagerBase() = default;

    // Routes one event to the windows; true when a window handled it.
    virtual bool HandleEvent(const TEvent& event) = 0;
    // Marks the whole screen for drawing.
    virtual void Invalidate() = 0;
    // Set while a movie plays: no frames, no cursor drawing.
    virtual bool IsDrawingSuspended() const = 0;
    // Set while mouse buttons must not reach the program.
    virtual bool IsMouseBlocked() const = 0;
    // Milliseconds until the manager has work for a tick: the top layer's
    // next timed task, the next paced frame while something waits to be
    // drawn. `everyPassDelay` stands for what is due on every pass; UINT32_MAX
    // (TTask::kNotDue) when nothing waits for a time.
    virtual uint32_t GetDelay(uint32_t everyPassDelay) = 0;

    // The script host (null until one is given).
    virtual TWindowScriptBase* GetScript() const = 0;
    virtual void SetScript(std::shared_ptr<TWindowScriptBase> script) = 0;
    // Whether window labels are looked up in the string table from now on;
    // returns the previous setting, so that a caller can put it back.
    virtual bool SetLocalizeLabels(bool on) = 0;
    // Creates the root screen of that size when there is no root window yet;
    // an existing root keeps its size.
    virtual void EnsureRootScreen(int width, int height) = 0;
};

class TSoundManagerBase {
public:
    virtual ~TSoundManagerBase() = default;
    // Starts the sound thread. The sound device may be opened later: when
    // the first sound needs it, or at StartOutput, whichever comes first.
    virtual void Initialize() = 0;
    // Opens the sound device if Initialize left that for later; the event
    // pump calls it once the first frame is out (when it first goes idle).
    virtual void StartOutput() { }
    // Sound follows the program's activation.
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    // Releases the streams that the sound thread has finished with.
    virtual void NotifyStreams() = 0;
    // Called on the sound thread when streams it has finished with wait to
    // be released, so that the sleeping main thread wakes up to release them
    // (NotifyStreams). Set before Initialize; empty: nobody is told.
    virtual void SetFinishedWatch(std::function<void()> watch) { (void)watch; }
    // The master volume times the group's volume (-1: the master volume,
    // unless that group was given a volume of its own); and the master volume
    // (0 silences everything). Muting saves and restores it.
    virtual float GetVolume(int group) = 0;
    virtual void SetMasterVolume(float volume) = 0;
};

// The renderer and the display device behind it.
class TDisplayBackEnd {
public:
    virtual ~TDisplayBackEnd() = default;

    // The device can draw (false while it is lost).
    virtual bool IsDeviceReady() = 0;
    // False while the last frame is still being shown.
    virtual bool IsDisplayReady() = 0;
    // Restores a lost device (surfaces, or the whole display).
    virtual void Restore() = 0;
    // Sets the mode again, full screen or windowed; false when that failed.
    virtual bool ResetDisplay(bool fullScreen) = 0;
    virtual bool IsFullScreen() = 0;
    // The first mode set-up; false when no mode could be set.
    virtual bool SetDisplay(int width, int height, bool fullScreen, bool hasExternalParent) = 0;
    virtual void CalibrateTexelOffset() = 0;
    // Replaces the renderer's clip rectangle with (0, 0, width, height).
    virtual void ReplaceClipRect(int width, int height) = 0;
    // The frame counter that paces drawing; reset when the program goes inactive.
    virtual void ResetFrameCount() = 0;
    // The desktop's mode changed while the program was inactive.
    virtual void ReadDesktopMode() = 0;
    virtual void OnOutOfVideoMemory() = 0;
    virtual void ToggleDebugOverlay() = 0;

    // The pointer position in the drawing area (window position over the
    // display scale).
    virtual void GetCursorPos(int& x, int& y) = 0;
    virtual void ShowCursor(bool visible) = 0;
    virtual void SetCursorImage(const std::shared_ptr<TTexture>& image, int hotSpotX, int hotSpotY, bool system) = 0;
    // The pointer moved over the window: draw the software cursor there. The
    // position may be corrected (it is given back).
    virtual void TrackCursor(int& x, int& y) = 0;
    // The pointer left the window: take the software cursor away.
    virtual void EraseCursor() = 0;
};

// The mouse-cursor thread.
class TCursorThreadBase {
public:
    virtual ~TCursorThreadBase() = default;
    // Tells the thread to stop and waits until it has ended.
    virtual void Stop() = 0;
};

// Factories of the subsystems; an empty one leaves its slot empty.
struct TSubsystemFactories {
    std::function<std::unique_ptr<TWindowManagerBase>()> windowManager;
    std::function<std::shared_ptr<TWindowScriptBase>(TPlatform& platform)> windowScript;
    std::function<std::unique_ptr<TSoundManagerBase>()> soundManager;
    std::function<std::unique_ptr<TDisplayBackEnd>(TPlatform& platform)> display;
    std::function<std::unique_ptr<TCursorThreadBase>(TPlatformImpl& impl)> cursorThread;
    // Loads one game-state handler module (an absolute path inside the
    // program's folder) and adds it to the game state; false when it fails.
    // Empty: the framework's own loader (TDllGameState).
    std::function<bool(const std::string& path)> handlerModule;
};
