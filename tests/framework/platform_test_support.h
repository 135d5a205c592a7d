// Helpers for the platform's tests: a window that replays prepared messages,
// stand-ins for the subsystems above the platform that record what is done to
// them, and a temporary program folder with its data folders.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "framework/framework_main.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/settings.h"
#include "framework/subsystem_interfaces.h"
#include "platform/window.h"
#include "tests/framework/file_test_support.h"

namespace platform_test {

using Log = std::vector<std::string>;

// What the fake window was asked and what it will answer; owned by the test,
// so it outlives the window.
struct WindowState {
    // PeekMessage hands these out front first. Any posted quit is reported only once the queue is
    // empty, so a test can queue input and set quitPosted together and still get the input first.
    std::deque<platform::OsMessage> queue;
    // Set by PostQuitMessage or by a test directly. PeekQuitMessage clears it, so each posted quit
    // is reported exactly once, through whichever of the two peek methods sees it first.
    bool quitPosted = false;
    int quitCode = 0;
    int modifiers = 0;  // platform::kKeyShift | kKeyControl held
    int cursorX = 0;
    int cursorY = 0;
    bool fullScreen = false;
    bool foreground = true;
    // GetClientSize answers 480 by 360 until SetClientSize stores another size.
    int width = 480;
    int height = 360;
    bool shown = false;
    std::string title;
    std::string clipboard;
    // The counters below go up by one per call of the matching window method. None of them is
    // reset by the fake, so tests compare totals since the window was created.
    int paintBackgrounds = 0;
    int raises = 0;
    int hoverRequests = 0;
    int leaveRequests = 0;
    int captures = 0;
    int releases = 0;
    int focusCalls = 0;
    // The last interval passed to StartTimer. It stays 0 if the timer was never started.
    uint32_t timerInterval = 0;
    // What GetMessageDelay answers (the window's timer and hover notice).
    uint32_t messageDelay = platform::kWaitForever;
    // The time limits WaitMessage was called with. Without `wait` it returns
    // at once, as if the time were up; `wait` stands for the sleep itself.
    std::vector<uint32_t> waits;
    std::function<bool(uint32_t)> wait;
    // Called by Wake, on whichever thread wakes the window.
    std::function<void()> wake;
    bool pointerVisible = true;
    int systemArrows = 0;
    // True from FakeWindow's construction to its destruction. A test can read it after the
    // platform is gone to see whether the window was destroyed.
    bool exists = false;
    // Optional. When null, creation, destruction and Raise are simply not recorded.
    Log* log = nullptr;
};

// Every override reads or writes the WindowState it was given. The window keeps only a reference,
// so the state must be declared before, and destroyed after, whatever owns the window.
class FakeWindow final : public platform::Window {
public:
    explicit FakeWindow(WindowState& state) : m_state(state)
    {
        m_state.exists = true;
        Record("window created");
    }
    ~FakeWindow() override
    {
        m_state.exists = false;
        Record("window destroyed");
    }

    // The queue is drained before the quit flag is looked at. A synthesised quit is a
    // value-initialised OsMessage with only kind and code set, the code coming from the last
    // PostQuitMessage or from quitCode.
    bool PeekMessage(platform::OsMessage& message) override
    {
        if (!m_state.queue.empty()) {
            message = m_state.queue.front();
            m_state.queue.pop_front();
            return true;
        }
        int code = 0;
        if (PeekQuitMessage(code)) {
            message = platform::OsMessage{};
            message.kind = platform::MessageKind::Quit;
            message.code = code;
            return true;
        }
        return false;
    }
    // Clearing the flag here makes a second peek return false until something posts again.
    bool PeekQuitMessage(int& code) override
    {
        if (!m_state.quitPosted)
            return false;
        m_state.quitPosted = false;
        code = m_state.quitCode;
        return true;
    }
    // Only one quit is held. A second post before anyone peeks just replaces the code, e.g.
    // PostQuitMessage(1) then PostQuitMessage(2) yields one quit with code 2.
    void PostQuitMessage(int code) override
    {
        m_state.quitPosted = true;
        m_state.quitCode = code;
    }
    void StartTimer(uint32_t intervalMs) override { m_state.timerInterval = intervalMs; }
    uint32_t GetMessageDelay() override { return m_state.messageDelay; }
    // Every timeout is appended to waits before `wait` decides the result. With no `wait` set it
    // answers false at once, so a message loop never blocks in tests.
    bool WaitMessage(uint32_t timeoutMs) override
    {
        m_state.waits.push_back(timeoutMs);
        return m_state.wait ? m_state.wait(timeoutMs) : false;
    }
    // Does nothing when no `wake` callback is set.
    void Wake() override
    {
        if (m_state.wake)
            m_state.wake();
    }
    int KeyModifiers() override { return m_state.modifiers; }
    void GetCursorPos(int& x, int& y) override
    {
        x = m_state.cursorX;
        y = m_state.cursorY;
    }
    void SetCapture() override { ++m_state.captures; }
    void ReleaseCapture() override { ++m_state.releases; }
    void SetFocus() override { ++m_state.focusCalls; }
    // Counts the request and always reports success. The same holds for RequestLeaveNotice.
    bool RequestHoverNotice() override
    {
        ++m_state.hoverRequests;
        return true;
    }
    bool RequestLeaveNotice() override
    {
        ++m_state.leaveRequests;
        return true;
    }
    void SetTitle(std::string_view text) override { m_state.title = std::string(text); }
    void Show() override { m_state.shown = true; }
    void Raise() override
    {
        ++m_state.raises;
        Record("window raised");
    }
    bool IsForeground() override { return m_state.foreground; }
    void SetClientSize(int width, int height) override
    {
        m_state.width = width;
        m_state.height = height;
    }
    void GetClientSize(int& width, int& height) override
    {
        width = m_state.width;
        height = m_state.height;
    }
    // Always succeeds and simply stores the flag that IsFullScreen reports back.
    bool SetFullScreen(bool fullScreen) override
    {
        m_state.fullScreen = fullScreen;
        return true;
    }
    bool IsFullScreen() override { return m_state.fullScreen; }
    void PaintBackground() override { ++m_state.paintBackgrounds; }
    void SetSystemPointerVisible(bool visible) override { m_state.pointerVisible = visible; }
    void ShowSystemArrow() override { ++m_state.systemArrows; }
    bool SetClipboardText(std::string_view text) override
    {
        m_state.clipboard = std::string(text);
        return true;
    }
    std::string GetClipboardText() override { return m_state.clipboard; }
    // No native window exists behind the fake, so callers get null.
    SDL_Window* NativeWindow() override { return nullptr; }

private:
    // Appends to the state's log only when one was given.
    void Record(const char* what)
    {
        if (m_state.log)
            m_state.log->push_back(what);
    }

    WindowState& m_state;
};

// Builds a message with only kind and code set. For example, Message(MessageKind::HostCode, 5) is
// what a host code 5 looks like to the window procedure.
inline platform::OsMessage Message(platform::MessageKind kind, int code = 0)
{
    platform::OsMessage message;
    message.kind = kind;
    message.code = code;
    return message;
}

// Logs its creation and counts CancelMovie calls in `cancelled`, also logging each one.
class RecordingScript final : public TWindowScriptBase {
public:
    explicit RecordingScript(Log& log) : m_log(log) { m_log.push_back("script created"); }
    void CancelMovie() override
    {
        ++cancelled;
        m_log.push_back("movie cancelled");
    }
    int cancelled = 0;

private:
    Log& m_log;
};

// Keeps a copy of every event it is handed and answers false for each. The public fields below let
// a test steer what the platform sees: drawing suspension, mouse blocking, the delay and the
// script.
class RecordingWindowManager final : public TWindowManagerBase {
public:
    explicit RecordingWindowManager(Log& log) : m_log(log) { m_log.push_back("window manager created"); }
    ~RecordingWindowManager() override { m_log.push_back("window manager destroyed"); }

    bool HandleEvent(const TEvent& event) override
    {
        events.push_back(event);
        return false;
    }
    void Invalidate() override { ++invalidations; }
    bool IsDrawingSuspended() const override { return drawingSuspended; }
    bool IsMouseBlocked() const override { return mouseBlocked; }
    // With everyPass set, it hands back the delay the caller passed in. Otherwise it answers
    // `delay`, which starts at TTask::kNotDue.
    uint32_t GetDelay(uint32_t everyPassDelay) override { return everyPass ? everyPassDelay : delay; }
    TWindowScriptBase* GetScript() const override { return script.get(); }
    void SetScript(std::shared_ptr<TWindowScriptBase> newScript) override { script = std::move(newScript); }
    // Returns the previous setting. For example, from the initial false, SetLocalizeLabels(true)
    // returns false and leaves localizeLabels true.
    bool SetLocalizeLabels(bool on) override { return std::exchange(localizeLabels, on); }
    // Only the first call with a non-zero width fixes the root size; later calls are ignored while
    // rootWidth is non-zero. A call with width 0 leaves it open for the next one.
    void EnsureRootScreen(int width, int height) override
    {
        if (rootWidth == 0) {
            rootWidth = width;
            rootHeight = height;
        }
    }

    std::vector<TEvent> events;
    int invalidations = 0;
    bool drawingSuspended = false;
    bool mouseBlocked = false;
    uint32_t delay = TTask::kNotDue;  // what GetDelay answers
    bool everyPass = false;           // GetDelay answers with the every-pass delay
    std::shared_ptr<TWindowScriptBase> script;
    bool localizeLabels = false;
    int rootWidth = 0;
    int rootHeight = 0;

private:
    Log& m_log;
};

// Logs creation, initialisation and destruction. It counts the output, enable, disable and notify
// calls, and keeps the master volume that the portal tests read back.
class RecordingSound final : public TSoundManagerBase {
public:
    explicit RecordingSound(Log& log) : m_log(log) { m_log.push_back("sound manager created"); }
    ~RecordingSound() override { m_log.push_back("sound manager destroyed"); }
    void Initialize() override { m_log.push_back("sound manager initialised"); }
    void StartOutput() override { ++outputStarts; }
    void Enable() override { ++enables; }
    void Disable() override { ++disables; }
    void NotifyStreams() override { ++notifications; }
    // Group -1 gets the master volume and every other group half of it. For example, a master of
    // 0.75 gives 0.375 for group 2.
    float GetVolume(int group) override { return group == -1 ? masterVolume : masterVolume * 0.5f; }
    void SetMasterVolume(float volume) override
    {
        masterVolume = volume;
        ++volumeChanges;
    }

    float masterVolume = 1.0f;
    int volumeChanges = 0;
    int enables = 0;
    int disables = 0;
    int notifications = 0;
    int outputStarts = 0;

private:
    Log& m_log;
};

// Answers the readiness questions from its public flags and records each mode, reset, clip, cursor
// and counter call. The display-mode and calibration calls also go into the shared log, so their
// order relative to other subsystems can be checked.
class RecordingDisplay final : public TDisplayBackEnd {
public:
    explicit RecordingDisplay(Log& log) : m_log(log) { m_log.push_back("display created"); }
    ~RecordingDisplay() override { m_log.push_back("display destroyed"); }

    bool IsDeviceReady() override { return deviceReady; }
    bool IsDisplayReady() override { return displayReady; }
    void Restore() override { ++restores; }
    // Records each request in `resets` and adopts it as the full-screen state. It always succeeds.
    bool ResetDisplay(bool on) override
    {
        resets.push_back(on);
        fullScreen = on;
        return true;
    }
    bool IsFullScreen() override { return fullScreen; }
    // Stores the mode and full-screen flag, ignores hasParent, logs the change and always
    // succeeds.
    bool SetDisplay(int width, int height, bool on, bool hasParent) override
    {
        modeWidth = width;
        modeHeight = height;
        fullScreen = on;
        (void)hasParent;
        m_log.push_back("display mode set");
        return true;
    }
    void CalibrateTexelOffset() override { m_log.push_back("texel offset calibrated"); }
    void ReplaceClipRect(int width, int height) override
    {
        clipWidth = width;
        clipHeight = height;
    }
    void ResetFrameCount() override { ++frameCountResets; }
    void ReadDesktopMode() override { ++desktopReads; }
    void OnOutOfVideoMemory() override { ++outOfMemory; }
    void ToggleDebugOverlay() override { ++overlayToggles; }
    void GetCursorPos(int& x, int& y) override
    {
        x = cursorX;
        y = cursorY;
    }
    void ShowCursor(bool visible) override { cursorShown.push_back(visible); }
    // Drops the image and records only the hot spot and the system flag.
    void SetCursorImage(const std::shared_ptr<TTexture>& image, int x, int y, bool system) override
    {
        (void)image;
        cursorImages.push_back({x, y, system});
    }
    // Records the coordinates with system set to false and leaves x and y unchanged.
    void TrackCursor(int& x, int& y) override { tracked.push_back({x, y, false}); }
    void EraseCursor() override { ++erases; }

    // One cursor call's position and system flag, used both for SetCursorImage calls and for
    // TrackCursor calls.
    struct CursorCall {
        int x;
        int y;
        bool system;
    };
    bool deviceReady = true;
    bool displayReady = true;
    bool fullScreen = false;
    int restores = 0;
    std::vector<bool> resets;
    int modeWidth = 0;
    int modeHeight = 0;
    int clipWidth = 0;
    int clipHeight = 0;
    int frameCountResets = 0;
    int desktopReads = 0;
    int outOfMemory = 0;
    int overlayToggles = 0;
    int cursorX = 0;
    int cursorY = 0;
    std::vector<bool> cursorShown;
    std::vector<CursorCall> cursorImages;
    std::vector<CursorCall> tracked;
    int erases = 0;

private:
    Log& m_log;
};

// Logs its start on construction and its stop when Stop is called. Nothing else happens.
class RecordingCursorThread final : public TCursorThreadBase {
public:
    explicit RecordingCursorThread(Log& log) : m_log(log) { m_log.push_back("cursor thread started"); }
    void Stop() override { m_log.push_back("cursor thread stopped"); }

private:
    Log& m_log;
};

// Run counts into the caller's counter and always returns true; the destructor logs "task
// deleted". Both the log and the counter are references, so they must outlive the task.
class RecordingTask final : public TTask {
public:
    RecordingTask(Log& log, int& runs) : m_log(log), m_runs(runs) { }
    ~RecordingTask() override { m_log.push_back("task deleted"); }
    bool Run() override
    {
        ++m_runs;
        return true;
    }

private:
    Log& m_log;
    int& m_runs;
};

// A program folder "prog/" with "prog/assets", the data folders given by
// environment variables, and everything the platform changes put back at the
// end: the working directory, the environment, the settings, the file system,
// the log and the timer.
class PlatformEnvironment {
public:
    // Remembers the working directory, points the user, common and desktop data folders into the
    // temporary folder, removes TOLVA_ASSET_DIR and puts a file into prog/assets. It then clears
    // the framework globals and the file system before any platform is built.
    PlatformEnvironment()
    {
        // If getcwd fails, for instance because the path exceeds 4096 bytes, m_oldDirectory stays
        // empty and the destructor leaves the working directory as it is.
        char buffer[4096];
        if (getcwd(buffer, sizeof buffer))
            m_oldDirectory = buffer;
        SaveAndSet("TOLVA_USER_DIR", temp / "user");
        SaveAndSet("TOLVA_COMMON_DIR", temp / "common");
        SaveAndSet("TOLVA_DESKTOP_DIR", temp / "desktop");
        SaveAndSet("TOLVA_ASSET_DIR", nullptr);
        SaveAndSet("XDG_RUNTIME_DIR", temp.Path());
        file_test::WriteBytes(temp / "prog/assets/readme.txt", "assets");
        ClearFrameworkGlobals();
        ResetFileSystem();
    }
    // The log file is closed and the globals, file system and timer source are reset first. After
    // that the directory and then the environment are put back.
    ~PlatformEnvironment()
    {
        OpenLogFile(nullptr);
        ClearFrameworkGlobals();
        ResetFileSystem();
        SetPlatformTimerSource(nullptr);
        // A failing chdir is ignored so that the environment is still restored.
        if (!m_oldDirectory.empty() && chdir(m_oldDirectory.c_str()) != 0) { }
        // Restoring newest first means that when a variable was saved twice, the first-saved value
        // is the one left. For example, saving X as "a" and then as "b" puts back "a" and then X's
        // value from before the test.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->had)
                setenv(it->name.c_str(), it->value.c_str(), 1);
            else
                unsetenv(it->name.c_str());
        }
    }
    PlatformEnvironment(const PlatformEnvironment&) = delete;
    PlatformEnvironment& operator=(const PlatformEnvironment&) = delete;

    // Sets (or with null removes) a variable until the end of the test.
    void SaveAndSet(const std::string& name, const std::string& value) { SaveAndSet(name, value.c_str()); }
    // Records whether the variable existed and its old value before changing it. A null value
    // removes the variable.
    void SaveAndSet(const std::string& name, const char* value)
    {
        Saved saved{name, false, {}};
        if (const char* old = getenv(name.c_str())) {
            saved.had = true;
            saved.value = old;
        }
        m_saved.push_back(saved);
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

    // A program file inside the prog folder. ProgramFolder keeps its trailing slash.
    std::string ProgramFile() const { return temp / "prog/tolva"; }
    std::string ProgramFolder() const { return temp / "prog/"; }

    // Declared before m_saved and m_oldDirectory, so it is destroyed last, after the destructor
    // body has restored the directory and the environment.
    file_test::TempFolder temp;

private:
    struct Saved {
        std::string name;
        bool had;
        std::string value;
    };
    std::vector<Saved> m_saved;
    std::string m_oldDirectory;
};

// Which stand-ins a platform is built with; all on by default.
struct Parts {
    bool windowManager = true;
    bool script = true;
    bool sound = true;
    bool display = true;
    bool cursorThread = true;
};

// The pointers to the stand-ins that a platform was built with (owned by it).
struct StandIns {
    RecordingWindowManager* windowManager = nullptr;
    RecordingScript* script = nullptr;
    RecordingSound* sound = nullptr;
    RecordingDisplay* display = nullptr;
};

// Each factory lambda captures log and standIns by reference, so both must outlive the platform
// that calls them. The cursor thread is built but never stored in standIns. The script is shared,
// so standIns.script stays valid while any holder keeps it.
inline TSubsystemFactories RecordingFactories(Log& log, StandIns& standIns, const Parts& parts)
{
    TSubsystemFactories factories;
    if (parts.windowManager)
        factories.windowManager = [&log, &standIns]() {
            auto manager = std::make_unique<RecordingWindowManager>(log);
            standIns.windowManager = manager.get();
            return std::unique_ptr<TWindowManagerBase>(std::move(manager));
        };
    if (parts.script)
        factories.windowScript = [&log, &standIns](TPlatform&) {
            auto script = std::make_shared<RecordingScript>(log);
            standIns.script = script.get();
            return std::shared_ptr<TWindowScriptBase>(script);
        };
    if (parts.sound)
        factories.soundManager = [&log, &standIns]() {
            auto sound = std::make_unique<RecordingSound>(log);
            standIns.sound = sound.get();
            return std::unique_ptr<TSoundManagerBase>(std::move(sound));
        };
    if (parts.display)
        factories.display = [&log, &standIns](TPlatform&) {
            auto display = std::make_unique<RecordingDisplay>(log);
            standIns.display = display.get();
            return std::unique_ptr<TDisplayBackEnd>(std::move(display));
        };
    if (parts.cursorThread)
        factories.cursorThread = [&log](TPlatformImpl&) {
            return std::unique_ptr<TCursorThreadBase>(std::make_unique<RecordingCursorThread>(log));
        };
    return factories;
}

// A platform built as FrameworkMain builds it, on the stand-ins and a fake
// window, with the command line and host channel given; shut down at the end.
class PlatformUnderTest {
public:
    // Builds the platform in the order the setup requires: the data folders are computed on the
    // implementation before it is wrapped in TPlatform, then the main window, the sound manager
    // and the display are created.
    explicit PlatformUnderTest(const PlatformEnvironment& env, const char* commandLine = "", const Parts& parts = {},
                               std::shared_ptr<TPortalHostChannel> hostChannel = nullptr)
    {
        TPlatformSetup setup;
        setup.commandLine = commandLine;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.factories = RecordingFactories(log, standIns, parts);
        // The window factory captures this, so each created FakeWindow works on the member
        // `window`.
        setup.createWindow = [this](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<FakeWindow>(window));
        };
        setup.hostChannel = std::move(hostChannel);
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        platform = std::make_unique<TPlatform>(std::move(impl));
        platform->CreateMainWindow();
        platform->CreateSoundManager();
        platform->CreateDisplay();
    }
    ~PlatformUnderTest() { platform.reset(); }
    PlatformUnderTest(const PlatformUnderTest&) = delete;
    PlatformUnderTest& operator=(const PlatformUnderTest&) = delete;

    // Makes one GetEvent call and returns the event by value.
    TEvent NextEvent()
    {
        TEvent event;
        platform->GetEvent(event);
        return event;
    }

    // Declared before `platform`, so these three are built before the constructor body runs and
    // destroyed after the platform.
    Log log;
    StandIns standIns;
    WindowState window;
    std::unique_ptr<TPlatform> platform;
};

}  // namespace platform_test
