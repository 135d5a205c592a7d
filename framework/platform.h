// TPlatform: the one platform object. Every part of the program reaches the
// main window, the event source, the clock, the managers, the random
// generator, the task lists, the clipboard and the display set-up through it.
// It is a small handle that owns the implementation TPlatformImpl (built by
// FrameworkMain) and the restore task list; TPlatform::Get returns it.
//
// TPlatformImpl holds the main window and turns its messages into TEvents
// (GetEvent, the event pump): the window procedure does what a message asks
// at once and leaves flags that the pump reports on its next call, one event
// per call, in a fixed order.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/event.h"
#include "framework/random.h"
#include "framework/shared_string.h"
#include "framework/subsystem_interfaces.h"
#include "framework/task.h"
#include "platform/window.h"

class TAssetManager;
class TPortalHostChannel;
class TStringTable;

namespace platform {
class PrintBackend;
class SingleInstance;
}  // namespace platform

// The program's version record: product name, "a.b.c.d" and internal name.
struct TVersionInfo {
    TSharedString productName;
    TSharedString versionText;
    TSharedString internalName;
};

// A GUID: one 32-bit, two 16-bit and eight single-byte parts.
struct TGuid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};

// Fills the record with a new random (version 4) GUID.
void CreateGuid(TGuid& guid);

// The command line of the run (without the program name); empty before start-up.
const char* GetCommandLineText();
void SetCommandLineText(const TSharedString& text);

// Caches that the subsystems above the platform keep for as long as the
// platform lives (the text engine's fonts): the platform's shut-down empties
// each, once the display back end is gone. A function registered again keeps
// its one entry.
void RegisterPlatformCache(void (*clear)());

// The window class name, the program's base name + "_WNDCLASS".
const TSharedString& GetWindowClassName();

// What the implementation is built from.
struct TPlatformSetup {
    // The command line, program text (Windows-1252).
    TSharedString commandLine;
    // The same as the system gave it (UTF-8), for the folder of "-wd=";
    // empty: made from commandLine.
    std::string osCommandLine;
    bool skipSingleInstance = false;
    TVersionInfo version;
    TSubsystemFactories factories;
    // The program file; empty: the running program.
    std::string programFile;
    // Makes the main window; empty: the SDL window.
    std::function<std::unique_ptr<platform::Window>(const platform::WindowSettings&)> createWindow;
    // The portal host the program runs in; none on this system (tests give
    // one). Without it the portal's texts reach nobody.
    std::shared_ptr<TPortalHostChannel> hostChannel;
    // Hands a web or mail address (UTF-8, one the platform accepts) to the
    // program that opens it, with the program named by "-host=" or empty;
    // returns 0 or an error number. Empty: platform::OpenUrl. Tests record.
    std::function<int(const std::string& url, const std::string& program)> urlOpener;
    // Makes the printer, when printing first asks for it. Empty:
    // platform::CreatePrintBackend (the folder of TOLVA_PRINT_DIR, else the
    // default CUPS printer). Tests give a folder printer.
    std::function<std::unique_ptr<platform::PrintBackend>()> createPrintBackend;
};

class TPlatformImpl {
public:
    static constexpr uint32_t kActivationClickGuard = 400;  // ms
    // A task that is ready on every pass (a script's coroutine task) runs
    // this often: the frame interval.
    static constexpr uint32_t kEveryPassInterval = 12;  // ms
    // While a game-state handler holds the game, the pump looks again at least
    // this often (ms) even when no message comes.
    static constexpr uint32_t kHeldWait = 50;

    // Builds the implementation: managers, folders, names, the single-instance
    // rule, the clock, the version record and the cursor thread. When another
    // instance runs, it asks that one to come to the front and stops early;
    // GetStartupExitCode then tells the caller to end the process.
    explicit TPlatformImpl(TPlatformSetup setup);
    ~TPlatformImpl();
    TPlatformImpl(const TPlatformImpl&) = delete;
    TPlatformImpl& operator=(const TPlatformImpl&) = delete;

    // -1 to go on; otherwise the process's exit code (0: another instance runs).
    int GetStartupExitCode() const { return m_startupExitCode; }

    // --- Window and events ---
    // Creates the main window; false (and a log line) when it cannot be made.
    bool CreateMainWindow(TPlatform* platform);
    platform::Window* GetWindow() const { return m_window.get(); }
    // One event: the next flag or message, else a tick. After a tick with
    // nothing waiting it sleeps in the window for GetWait.
    void GetEvent(TEvent& event);
    // How long the pump may sleep after a tick (ms): until the next task of
    // the per-frame list or the window manager, the next paced frame, the
    // window's timer or hover notice; platform::kWaitForever when nothing is
    // due. What is due on every pass is due kEveryPassInterval after the
    // last tick.
    uint32_t GetWait();
    // The window procedure: what a message does to the platform's state.
    void WindowProc(const platform::OsMessage& message);
    void SetActive(bool active, bool forced);
    void SetAppActive(bool active);
    bool IsForeground();
    bool IsFullScreen();
    bool SetFullScreen(bool fullScreen);
    bool SetClipboardText(const TSharedString& text);
    TSharedString GetClipboardText();
    // A portal page's full-screen state: remembered and sent to the host
    // window (a user message with 1 or 0).
    void SendHostFullScreen(bool fullScreen);
    bool GetHostFullScreen() const { return m_hostFullScreen; }
    void SendToHost(uint32_t message, uint32_t wParam, uint32_t lParam);
    TPortalHostChannel* GetHostChannel() const { return m_setup.hostChannel.get(); }
    // 0 when the address was handed on; otherwise an error number.
    int OpenURL(const TSharedString& url);
    // The printer, made on the first call; it lives as long as the platform.
    platform::PrintBackend* GetPrintBackend();

    // --- Subsystems ---
    TWindowManagerBase* GetWindowManager() const { return m_windowManager.get(); }
    TAssetManager* GetAssetManager() const { return m_assetManager.get(); }
    TSoundManagerBase* GetSoundManager() const { return m_soundManager.get(); }
    TStringTable* GetStringTable() const { return m_stringTable.get(); }
    TDisplayBackEnd* GetDisplay() const { return m_display.get(); }
    const TSubsystemFactories& GetFactories() const { return m_setup.factories; }

    // --- Folders (operating-system paths, UTF-8) ---
    const std::string& GetProgramFolder() const { return m_programFolder; }  // with its trailing "/"
    const std::string& GetProgramFile() const { return m_programFile; }
    const std::string& GetUserFolder() const { return m_userFolder; }
    const std::string& GetCommonFolder() const { return m_commonFolder; }
    const std::string& GetDesktopFolder() const { return m_desktopFolder; }
    const std::string& GetStartupFolder() const { return m_startupFolder; }
    // The user, common and desktop folders of the run (see FrameworkMain).
    void ComputeDataFolders();

    const TSharedString& GetBaseName() const { return m_baseName; }
    // Why the single-instance rule could not be kept (empty when it was).
    const std::string& GetSingleInstanceError() const { return m_singleInstanceError; }
    const TSharedString& GetMutexName() const { return m_mutexName; }

    // --- State that the rest of the framework reads ---
    bool IsEmbedded() const { return m_embedded; }
    void SetEmbedded(bool embedded) { m_embedded = embedded; }
    bool HasPortalPage() const { return m_portalPage; }
    bool IsActive() const { return m_active; }
    bool IsAppActive() const { return m_appActive; }
    bool IsSuspended() const { return m_suspended; }
    // The display back end asks for a kEventDisplayReset.
    void RaiseDisplayReset() { m_displayResetPending = true; }
    float GetDisplayScaleX() const { return m_displayScaleX; }
    // The framework cursor's image and hot spot as last set (TPlatform::SetCursor).
    const std::shared_ptr<TTexture>& GetCursorImage() const { return m_cursorImage; }
    int GetCursorHotSpotX() const { return m_cursorHotSpotX; }
    int GetCursorHotSpotY() const { return m_cursorHotSpotY; }
    float GetDisplayScaleY() const { return m_displayScaleY; }
    // The display scale inside a parent whose drawing area is `parentWidth`
    // wide: parentWidth / width, or 1.0 when that would be 0 or undefined.
    static float EmbeddedScale(int parentWidth, int width);

private:
    friend class TPlatform;

    // The next flag or message as an event; false when there is none.
    bool TakeEvent(TEvent& event);
    void Tick(TEvent& event);
    bool TakeMessage(platform::OsMessage& message);
    void EventFromMessage(const platform::OsMessage& message, TEvent& event);
    bool PassesButtonGuards(bool buttonUp);
    void PointerPosition(int& x, int& y);
    void KeepOnTop();
    bool IsDeviceReady();
    void RestoreDisplay();

    TPlatformSetup m_setup;
    int m_startupExitCode = -1;

    bool m_embedded = false;
    bool m_portalPage = false;      // "-pq=": hosted by a portal page
    bool m_hostFullScreen = false;  // the full-screen state last asked of a portal host
    float m_displayScaleX = 1.0f;
    float m_displayScaleY = 1.0f;
    bool m_cursorVisible = true;
    std::shared_ptr<TTexture> m_cursorImage;
    int m_cursorHotSpotX = 0;
    int m_cursorHotSpotY = 0;

    // Event-pump flags.
    bool m_displayResetPending = false;
    bool m_active = true;
    bool m_activeChanged = false;
    bool m_closeRequested = false;
    bool m_appActive = true;
    bool m_appActiveChanged = false;
    bool m_suspended = false;
    bool m_repaintPending = false;
    bool m_tickPassed = false;          // the last event was a tick
    bool m_sentMessageHandled = false;  // this call handed a sent message to the window procedure
    uint32_t m_lastTickTime = 0;        // platform timer

    std::string m_programFolder;  // with its trailing "/"
    std::string m_programFile;
    std::string m_userFolder;
    std::string m_commonFolder;
    std::string m_desktopFolder;
    std::string m_startupFolder;

    bool m_activationClick = false;
    uint32_t m_activationClickTime = 0;
    bool m_hoverTracking = false;
    bool m_mouseLeftPending = false;
    bool m_leaveTracking = false;
    bool m_readyNoticeSent = false;
    bool m_outputStarted = false;  // the sound output was started at the first idle moment
    bool m_wasMinimised = false;

    std::unique_ptr<TWindowManagerBase> m_windowManager;
    std::unique_ptr<TAssetManager> m_assetManager;
    std::unique_ptr<TSoundManagerBase> m_soundManager;
    std::unique_ptr<TStringTable> m_stringTable;
    std::unique_ptr<TDisplayBackEnd> m_display;
    TRandom m_random;
    TTaskList m_tasks;

    std::unique_ptr<platform::Window> m_window;
    std::unique_ptr<TCursorThreadBase> m_cursorThread;
    std::shared_ptr<TTexture> m_systemCursorImage;
    TSharedString m_productName;
    TSharedString m_versionText;
    TSharedString m_internalName;
    TSharedString m_baseName;
    TSharedString m_mutexName;
    std::unique_ptr<platform::SingleInstance> m_singleInstance;
    std::string m_singleInstanceError;  // why the rule could not be kept, for the log
    std::unique_ptr<platform::PrintBackend> m_printBackend;
};

class TPlatform {
public:
    // Registers the handle as the one platform and initialises the framework
    // on the implementation: settings, random seeds, the window script host,
    // "computerid", "::assets/settings.xml", the file-system roots and path
    // index, the string tables, "buildtag", the version log line, "gamename"
    // and "version".
    explicit TPlatform(std::unique_ptr<TPlatformImpl> impl);
    // Shuts down when that has not been done.
    ~TPlatform();
    TPlatform(const TPlatform&) = delete;
    TPlatform& operator=(const TPlatform&) = delete;

    // The platform; null before it is built and after Shutdown.
    static TPlatform* Get();
    // Stops the cursor thread, then destroys the window manager, the per-frame
    // tasks, the sound manager, the display back end, the singleton pointer,
    // the game state, the string table, the asset manager and the
    // implementation, and clears the framework settings and the file system's
    // index.
    void Shutdown();

    TPlatformImpl* GetImpl() const { return m_impl.get(); }

    // --- Window, display and cursor ---
    bool CreateMainWindow();
    void GetEvent(TEvent& event);
    void SetWindowTitle(const TSharedString& title);
    // The display set-up: the root screen, the display scale, the mode, the
    // renderer's clip rectangle. False when no mode could be set.
    bool SetDisplay(int width, int height, bool fullScreen);
    bool SetFullScreen(bool fullScreen);
    bool IsFullScreen();
    bool IsForeground();
    bool IsDisplayReady();
    bool IsDisplayUsable();
    // Writes the display scale; returns whether the program is embedded.
    bool GetDisplayScale(float& scale);
    void HandleOutOfVideoMemory();
    void SetCursor(const std::shared_ptr<TTexture>& image, int hotSpotX, int hotSpotY, bool system);
    void ShowCursor(bool visible);
    // The framework cursor is shown (ShowCursor's last word).
    bool IsCursorShown() const;
    int GetMouseMode() const { return 0; }

    // --- Time ---
    // The platform clock: the timer less the time a portal host kept the
    // program waiting (waits that have ended).
    uint32_t GetTimer() const;
    void Sleep(uint32_t milliseconds);
    // The pump reports kEventQuit once the messages waiting before it are done.
    void PostQuit(int exitCode);

    // --- Managers and lists ---
    TWindowManagerBase* GetWindowManager() const;
    TAssetManager* GetAssetManager() const;
    TSoundManagerBase* GetSoundManager() const;
    TStringTable* GetStringTable() const;
    TDisplayBackEnd* GetDisplay() const;
    // Creates the sound manager when there is none and initialises it.
    void CreateSoundManager();
    // Creates the display back end when there is none.
    void CreateDisplay();
    TTaskList& GetTaskList();
    void AddTask(TTask* task);
    bool RemoveTask(TTask* task);
    TTaskList& GetRestoreList() { return m_restoreList; }
    void AddRestoreTask(TTask* task);
    bool RemoveRestoreTask(TTask* task);

    // --- Other services ---
    uint32_t Random();
    // Starts the generator again from one word (a replayed run, a test).
    void SeedRandom(uint32_t seed);
    TSharedString GetProductName() const;
    TSharedString GetVersionString() const;
    bool StringToClipboard(const TSharedString& text);
    TSharedString GetClipboardText();
    // 0 when the address was handed to the program that opens links.
    int OpenURL(const TSharedString& url);
    // The printer (made on the first call).
    platform::PrintBackend* GetPrintBackend();

private:
    std::unique_ptr<TPlatformImpl> m_impl;
    TTaskList m_restoreList;
    bool m_shutDown = false;
};
