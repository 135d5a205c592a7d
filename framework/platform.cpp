#include "framework/platform.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/command_line.h"
#include "framework/file_system.h"
#include "framework/game_state.h"
#include "framework/log.h"
#include "framework/machine_id.h"
#include "framework/platform_timer.h"
#include "framework/portal.h"
#include "framework/settings.h"
#include "framework/settings_file.h"
#include "framework/string_table.h"
#include "framework/system_cursor.h"
#include "platform/folders.h"
#include "platform/guid.h"
#include "platform/modules.h"
#include "platform/print_backend.h"
#include "platform/single_instance.h"
#include "platform/text_encoding.h"
#include "platform/url_opener.h"

namespace {

TPlatform* g_platform = nullptr;

TSharedString& CommandLineStore()
{
    static TSharedString text;
    return text;
}

std::vector<void (*)()>& PlatformCaches()
{
    static std::vector<void (*)()> caches;
    return caches;
}

TSharedString& WindowClassStore()
{
    static TSharedString name;
    return name;
}

TSharedString ToText(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

std::string ToBytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// A setting as a folder name of the system: UTF-8, without "/".
std::string FolderName(const TSharedString& text)
{
    std::string name = platform::Cp1252ToUtf8(ToBytes(text));
    for (char& c : name)
        if (c == '/')
            c = '_';
    if (name == "." || name == "..")
        name = "_";
    return name;
}

std::string WithoutTrailingSlash(std::string path)
{
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

TSharedString SkipLeadingBlanks(const TSharedString& text)
{
    int start = 0;
    while (start < text.Length() && (text.CharAt(start) == ' ' || text.CharAt(start) == '\t' ||
                                     text.CharAt(start) == '\r' || text.CharAt(start) == '\n'))
        ++start;
    return text.Substring(start);
}

}  // namespace

void CreateGuid(TGuid& guid)
{
    platform::GuidParts parts = platform::NewGuid();
    guid.data1 = parts.data1;
    guid.data2 = parts.data2;
    guid.data3 = parts.data3;
    for (int i = 0; i < 8; ++i)
        guid.data4[i] = parts.data4[i];
}

const char* GetCommandLineText()
{
    return CommandLineStore().CStr();
}

void RegisterPlatformCache(void (*clear)())
{
    std::vector<void (*)()>& caches = PlatformCaches();
    if (clear != nullptr && std::find(caches.begin(), caches.end(), clear) == caches.end())
        caches.push_back(clear);
}

void SetCommandLineText(const TSharedString& text)
{
    CommandLineStore() = text;
}

const TSharedString& GetWindowClassName()
{
    return WindowClassStore();
}

// --- TPlatformImpl -----------------------------------------------------------

TPlatformImpl::TPlatformImpl(TPlatformSetup setup) : m_setup(std::move(setup))
{
    // 1. Start values are the members' own; the random generator and the
    // per-frame task list exist.
    // 2. The sleeps of this system are fine-grained already: there is no timer
    // resolution to raise.
    SetCommandLineText(m_setup.commandLine);
    m_portalPage = HasSwitch(m_setup.commandLine.CStr(), "-pq=");

    // 3. The managers, empty.
    if (m_setup.factories.windowManager)
        m_windowManager = m_setup.factories.windowManager();
    m_assetManager = std::make_unique<TAssetManager>();
    m_stringTable = std::make_unique<TStringTable>();

    // 4. The program's folder becomes the working folder.
    m_programFile = m_setup.programFile.empty() ? platform::ProgramFilePath() : m_setup.programFile;
    m_programFolder = platform::FolderOf(m_programFile);
    if (m_programFolder.empty())
        m_programFolder = WithoutTrailingSlash(platform::CurrentDirectory()) + "/";
    m_startupFolder = platform::CurrentDirectory();
    if (chdir(m_programFolder.c_str()) != 0)
        LogPrintf("TPlatformImpl: cannot change to the program folder %s", m_programFolder.c_str());
    SetWorkingDirectory(WithoutTrailingSlash(m_programFolder));

    // 5. Names from the program file: its full path, lower-cased, without
    // separators.
    std::string base;
    for (char c : m_programFile) {
        if (c == '/' || c == ':')
            continue;
        base += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    m_baseName = ToText(base);
    m_mutexName = m_baseName + "_MUTEX";
    WindowClassStore() = m_baseName + "_WNDCLASS";

    // 6. One instance at a time, unless told otherwise. A second instance asks
    // the first to come to the front and ends before it makes any window.
    if (!m_setup.skipSingleInstance) {
        platform::SingleInstance::Result lock = platform::SingleInstance::Acquire(ToBytes(m_mutexName));
        switch (lock.outcome) {
        case platform::SingleInstance::Outcome::kFirst:
            m_singleInstance = std::move(lock.instance);
            break;
        case platform::SingleInstance::Outcome::kOtherRuns:
            platform::SingleInstance::AskToRaise(ToBytes(m_mutexName));
            m_startupExitCode = 0;
            return;
        case platform::SingleInstance::Outcome::kUnavailable:
            m_singleInstanceError = lock.error;
            break;
        }
    }

    // 7. The platform clock starts near 0.
    RestartPlatformTimer();

    // 8. The data folders start as the program's folder (ComputeDataFolders).
    m_userFolder = m_commonFolder = m_desktopFolder = WithoutTrailingSlash(m_programFolder);

    // 9. The version record.
    m_versionText = m_setup.version.versionText;
    m_productName = SkipLeadingBlanks(m_setup.version.productName);
    TSharedString gameName = GetConfig("gamename");
    if (!gameName.IsEmpty())
        m_productName = gameName;
    m_internalName = m_setup.version.internalName;
    if (m_productName.IsEmpty())
        m_productName = gameName.IsEmpty() ? TSharedString("Fernhollow Application") : gameName;

    // 10. The mouse-cursor thread.
    if (m_setup.factories.cursorThread)
        m_cursorThread = m_setup.factories.cursorThread(*this);
}

TPlatformImpl::~TPlatformImpl()
{
    // The cursor thread reads the window manager and the display; it is
    // stopped before anything it reads goes away (TPlatform::Shutdown has
    // normally stopped it already).
    if (m_cursorThread) {
        m_cursorThread->Stop();
        m_cursorThread.reset();
    }
    m_systemCursorImage.reset();
    m_cursorImage.reset();
    m_singleInstance.reset();
    m_window.reset();
    m_display.reset();
    m_soundManager.reset();
    m_windowManager.reset();
}

void TPlatformImpl::ComputeDataFolders()
{
    const std::string own = WithoutTrailingSlash(m_programFolder);
    if (!m_embedded || m_portalPage) {
        TSharedString game = GetConfig("gamename");
        if (game.IsEmpty())
            game = m_productName;
        if (game.IsEmpty())
            game = "Fernhollow Application";
        TSharedString publisher = GetConfig("publisher");
        if (publisher.IsEmpty())
            publisher = "Brightoak";
        m_userFolder = platform::UserDataFolder(FolderName(publisher), FolderName(game));
        if (m_userFolder.empty())
            m_userFolder = own;
        m_commonFolder = platform::CommonDataFolder(m_userFolder);
        if (m_commonFolder.empty())
            m_commonFolder = m_userFolder;
        m_desktopFolder = platform::DesktopFolder(m_userFolder);
    } else {
        m_userFolder = m_commonFolder = m_desktopFolder = own;
    }
    m_userFolder = WithoutTrailingSlash(m_userFolder);
    m_commonFolder = WithoutTrailingSlash(m_commonFolder);

    // "-wd=" changes the working folder once the data folders are known.
    const char* line = m_setup.commandLine.CStr();
    if (HasSwitch(line, "-wd=")) {
        std::string folder;
        if (!m_setup.osCommandLine.empty())
            folder = ToBytes(ReadWorkingFolder(m_setup.osCommandLine.c_str()));
        else
            folder = platform::Cp1252ToUtf8(ToBytes(ReadWorkingFolder(line)));
        if (!folder.empty() && chdir(folder.c_str()) == 0)
            SetWorkingDirectory(platform::CurrentDirectory());
        else
            LogPrintf("TPlatformImpl: cannot change to the working folder %s", folder.c_str());
    }
}

bool TPlatformImpl::CreateMainWindow(TPlatform* platform)
{
    (void)platform;
    if (m_window)
        return true;
    // The window starts small and hidden under the framework's own title; the
    // display set-up gives it its size and shows it.
    platform::WindowSettings settings;
    std::string error;
    if (m_setup.createWindow) {
        m_window = m_setup.createWindow(settings);
        if (!m_window)
            error = "no window";
    } else {
        m_window = platform::CreateSdlWindow(settings, &error);
    }
    if (!m_window) {
        LogPrintf("TPlatformImpl::CreateMainWindow: %s", error.c_str());
        return false;
    }
    // A second instance's request wakes the sleeping pump, which raises the
    // window. The instance stops watching before the window goes.
    if (m_singleInstance)
        m_singleInstance->WatchRaiseRequests([window = m_window.get()] { window->Wake(); });
    return true;
}

float TPlatformImpl::EmbeddedScale(int parentWidth, int width)
{
    if (parentWidth <= 0 || width <= 0)
        return 1.0f;
    float scale = static_cast<float>(parentWidth) / static_cast<float>(width);
    return scale > 0.0f ? scale : 1.0f;
}

bool TPlatformImpl::SetClipboardText(const TSharedString& text)
{
    return m_window && m_window->SetClipboardText(std::string_view(text.CStr(), static_cast<size_t>(text.Length())));
}

TSharedString TPlatformImpl::GetClipboardText()
{
    return m_window ? ToText(m_window->GetClipboardText()) : TSharedString();
}

void TPlatformImpl::SendHostFullScreen(bool fullScreen)
{
    m_hostFullScreen = fullScreen;
    SendToHost(TPortalHostChannel::kUserMessage, fullScreen ? 1 : 0, 0);
}

void TPlatformImpl::SendToHost(uint32_t message, uint32_t wParam, uint32_t lParam)
{
    if (TPortalHostChannel* channel = GetHostChannel())
        channel->SendToHost(message, wParam, lParam);
}

int TPlatformImpl::OpenURL(const TSharedString& url)
{
    // Inside another program's window, links go to the program named by
    // "-host=". (A portal host in full screen would be minimised first; no
    // portal host runs the program on this system.)
    std::string program;
    if (m_embedded) {
        TSharedString host = ReadHostProgram(m_setup.commandLine.CStr());
        if (HasSwitch(m_setup.commandLine.CStr(), "-host=") && !host.IsEmpty())
            program = platform::Cp1252ToUtf8(ToBytes(host));
    }
    const std::string address = platform::Cp1252ToUtf8(ToBytes(url));
    int result = EINVAL;
    if (!m_setup.urlOpener)
        result = platform::OpenUrl(address, program);
    else if (platform::IsOpenableUrl(address))
        result = m_setup.urlOpener(address, program);
    if (result != 0)
        LogPrintf("TPlatformImpl::OpenURL: cannot open %s (error %d)", url.CStr(), result);
    return result;
}

platform::PrintBackend* TPlatformImpl::GetPrintBackend()
{
    if (!m_printBackend) {
        if (m_setup.createPrintBackend)
            m_printBackend = m_setup.createPrintBackend();
        else
            m_printBackend = platform::CreatePrintBackend(
                [](const std::string& line) { LogPrintf("%s", line.c_str()); });
    }
    return m_printBackend.get();
}

// --- TPlatform ---------------------------------------------------------------

TPlatform::TPlatform(std::unique_ptr<TPlatformImpl> impl) : m_impl(std::move(impl))
{
    // 1. The restore list exists; this is the platform from now on.
    g_platform = this;

    // 2. Memory budgets.
    SetGlobal("memorymax", "100000000");
    SetGlobal("texturememorymax", "100000000");

    // 3. Seed the random generator from the C library's generator.
    uint32_t words[4];
    for (uint32_t& word : words) {
        uint32_t r1 = static_cast<uint32_t>(std::rand());
        uint32_t r2 = static_cast<uint32_t>(std::rand());
        uint32_t r3 = static_cast<uint32_t>(std::rand());
        word = r2 * (r1 * 8u) + (r3 >> 3);
    }
    m_impl->m_random.SeedArray(words, 4);

    // 4. The window script host belongs to the window manager.
    if (m_impl->m_setup.factories.windowScript && m_impl->m_windowManager) {
        if (std::shared_ptr<TWindowScriptBase> script = m_impl->m_setup.factories.windowScript(*this))
            m_impl->m_windowManager->SetScript(std::move(script));
    }

    // 5. The machine identifier.
    SetGlobal("computerid", GetMachineId());

    // 6. The settings file.
    LoadSettingsFile("::assets/settings.xml");

    // 7, 8. The file system's roots and its path index.
    SetRootDirectories(m_impl->m_userFolder, m_impl->m_commonFolder, m_impl->m_desktopFolder);
    BuildPathIndex();

    // 9. The string table; window labels are localised when it loads.
    if (m_impl->m_stringTable->LoadFile("strings.xml") && m_impl->m_windowManager)
        m_impl->m_windowManager->SetLocalizeLabels(true);

    // 10. String files at the top of the user and the common folder.
    for (const char* root : {"user:", "common:"}) {
        const int prefix = static_cast<int>(std::char_traits<char>::length(root));
        TSharedString cursor;
        while (ListDirectory(root, cursor, false)) {
            TSharedString rest = cursor.Substring(prefix);
            if (rest.Find("string") == 0 && rest.Find(".xml") >= 0)
                m_impl->m_stringTable->LoadXml(cursor);
        }
    }

    // 11 - 13. Build tag, the version line, "gamename" and "version".
    SetGlobal("buildtag", m_impl->m_internalName);
    LogPrintf("%s, version %s.", m_impl->m_productName.CStr(), m_impl->m_versionText.CStr());
    SetGlobal("gamename", m_impl->m_productName);
    SetGlobal("version", m_impl->m_versionText);
}

TPlatform::~TPlatform()
{
    Shutdown();
}

TPlatform* TPlatform::Get()
{
    return g_platform;
}

void TPlatform::Shutdown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The cursor thread reads the window manager and the display: it ends
    // before either goes away.
    if (m_impl->m_cursorThread) {
        m_impl->m_cursorThread->Stop();
        m_impl->m_cursorThread.reset();
    }
    m_impl->m_windowManager.reset();
    m_impl->m_tasks.Clear();
    m_impl->m_soundManager.reset();
    // The vector-font drawer belongs to the display set-up of the renderer:
    // the display back end destroys it before the renderer.
    m_impl->m_display.reset();
    for (void (*clear)() : PlatformCaches())
        clear();
    if (g_platform == this)
        g_platform = nullptr;
    TGameState::Destroy();
    m_impl->m_stringTable.reset();
    m_impl->m_assetManager.reset();
    m_impl.reset();
    ClearFrameworkGlobals();
    ResetFileSystem();
    m_restoreList.Clear();
}

bool TPlatform::CreateMainWindow()
{
    return m_impl->CreateMainWindow(this);
}

void TPlatform::GetEvent(TEvent& event)
{
    m_impl->GetEvent(event);
}

void TPlatform::SetWindowTitle(const TSharedString& title)
{
    if (platform::Window* window = m_impl->GetWindow())
        window->SetTitle(std::string_view(title.CStr(), static_cast<size_t>(title.Length())));
}

bool TPlatform::SetDisplay(int width, int height, bool fullScreen)
{
    // 1, 2. A root screen of the first size asked for.
    if (TWindowManagerBase* manager = m_impl->m_windowManager.get())
        manager->EnsureRootScreen(width, height);

    // 3. A portal page shows the program full screen or not; the display
    // itself stays windowed.
    if (m_impl->m_portalPage) {
        m_impl->SendHostFullScreen(fullScreen);
        fullScreen = false;
    }
    m_impl->m_displayScaleX = 1.0f;
    if (m_impl->m_embedded) {
        // Inside a parent window the frame is scaled to the parent's drawing
        // area. This system has no parent windows, so the scale stays 1.0.
        float scale = TPlatformImpl::EmbeddedScale(0, width);
        m_impl->m_displayScaleX = m_impl->m_displayScaleY = scale;
        fullScreen = false;
    }
    bool ok = true;
    platform::Window* window = m_impl->GetWindow();
    if (TDisplayBackEnd* display = m_impl->m_display.get()) {
        ok = display->SetDisplay(width, height, fullScreen, false);
        // The display back end creates and calibrates the vector-font drawer
        // when it first sets a mode.
        display->CalibrateTexelOffset();
    } else if (window) {
        // No display back end yet: the window alone takes the size.
        window->SetClientSize(width, height);
        window->SetFullScreen(fullScreen);
        window->Show();
    }
    // No window timer keeps the pump turning: it sleeps until something is
    // due, and whatever another thread has for it wakes it.

    // 4. The renderer clips to the new screen.
    if (TDisplayBackEnd* display = m_impl->m_display.get())
        display->ReplaceClipRect(width, height);
    return ok;
}

bool TPlatform::SetFullScreen(bool fullScreen)
{
    return m_impl->SetFullScreen(fullScreen);
}

bool TPlatform::IsFullScreen()
{
    return m_impl->IsFullScreen();
}

bool TPlatform::IsForeground()
{
    return m_impl->IsForeground();
}

bool TPlatform::IsDisplayReady()
{
    TDisplayBackEnd* display = m_impl->m_display.get();
    return !display || display->IsDisplayReady();
}

bool TPlatform::IsDisplayUsable()
{
    TDisplayBackEnd* display = m_impl->m_display.get();
    return !display || display->IsDeviceReady();
}

bool TPlatform::GetDisplayScale(float& scale)
{
    scale = m_impl->m_displayScaleX;
    return m_impl->m_embedded;
}

void TPlatform::HandleOutOfVideoMemory()
{
    if (TDisplayBackEnd* display = m_impl->m_display.get())
        display->OnOutOfVideoMemory();
}

void TPlatform::SetCursor(const std::shared_ptr<TTexture>& image, int hotSpotX, int hotSpotY, bool system)
{
    std::shared_ptr<TTexture> shown = image;
    if (!system) {
        m_impl->m_cursorImage = image;
        m_impl->m_cursorHotSpotX = hotSpotX;
        m_impl->m_cursorHotSpotY = hotSpotY;
        if (!m_impl->m_cursorVisible)
            return;
        if (!shown) {
            // The built-in cursor. Its picture is entered into the file system
            // when it is not there (the file system forgets it when a platform
            // shuts down); the texture made from it comes with the texture
            // store, which loads "__systemcursor__.png" as a system-memory image.
            if (!FileExists(kSystemCursorName))
                RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
            shown = m_impl->m_systemCursorImage;
        }
    }
    // The display decides how the pointer is shown: as the system's colour
    // pointer made from the image, or drawn into the frame.
    if (TDisplayBackEnd* display = m_impl->m_display.get())
        display->SetCursorImage(shown, hotSpotX, hotSpotY, system);
}

void TPlatform::ShowCursor(bool visible)
{
    if (m_impl->m_cursorVisible == visible)
        return;
    m_impl->m_cursorVisible = visible;
    if (TDisplayBackEnd* display = m_impl->m_display.get())
        display->ShowCursor(visible);
}

bool TPlatform::IsCursorShown() const
{
    return m_impl->m_cursorVisible;
}

uint32_t TPlatform::GetTimer() const
{
    return GetPlatformTimer() - PortalGetWaitedTime();
}

void TPlatform::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void TPlatform::PostQuit(int exitCode)
{
    if (platform::Window* window = m_impl->GetWindow())
        window->PostQuitMessage(exitCode);
}

TWindowManagerBase* TPlatform::GetWindowManager() const
{
    return m_impl ? m_impl->m_windowManager.get() : nullptr;
}

TAssetManager* TPlatform::GetAssetManager() const
{
    return m_impl ? m_impl->m_assetManager.get() : nullptr;
}

TSoundManagerBase* TPlatform::GetSoundManager() const
{
    return m_impl ? m_impl->m_soundManager.get() : nullptr;
}

TStringTable* TPlatform::GetStringTable() const
{
    return m_impl ? m_impl->m_stringTable.get() : nullptr;
}

TDisplayBackEnd* TPlatform::GetDisplay() const
{
    return m_impl ? m_impl->m_display.get() : nullptr;
}

void TPlatform::CreateSoundManager()
{
    if (!m_impl->m_soundManager && m_impl->m_setup.factories.soundManager)
        m_impl->m_soundManager = m_impl->m_setup.factories.soundManager();
    if (!m_impl->m_soundManager)
        return;
    // Streams that ended on the sound thread are released on the main
    // thread's next turn: the sleeping pump is woken for it. (The sound
    // manager, and its thread, go before the window.)
    if (platform::Window* window = m_impl->GetWindow())
        m_impl->m_soundManager->SetFinishedWatch([window] { window->Wake(); });
    m_impl->m_soundManager->Initialize();
}

void TPlatform::CreateDisplay()
{
    if (!m_impl->m_display && m_impl->m_setup.factories.display)
        m_impl->m_display = m_impl->m_setup.factories.display(*this);
}

TTaskList& TPlatform::GetTaskList()
{
    return m_impl->m_tasks;
}

void TPlatform::AddTask(TTask* task)
{
    m_impl->m_tasks.Add(task);
}

bool TPlatform::RemoveTask(TTask* task)
{
    return m_impl->m_tasks.Remove(task);
}

void TPlatform::AddRestoreTask(TTask* task)
{
    m_restoreList.Add(task);
}

bool TPlatform::RemoveRestoreTask(TTask* task)
{
    return m_restoreList.Remove(task);
}

uint32_t TPlatform::Random()
{
    return m_impl->m_random.Next();
}

void TPlatform::SeedRandom(uint32_t seed)
{
    m_impl->m_random.Seed(seed);
}

TSharedString TPlatform::GetProductName() const
{
    return m_impl->m_productName;
}

TSharedString TPlatform::GetVersionString() const
{
    return m_impl->m_versionText;
}

bool TPlatform::StringToClipboard(const TSharedString& text)
{
    return m_impl->SetClipboardText(text);
}

TSharedString TPlatform::GetClipboardText()
{
    return m_impl->GetClipboardText();
}

int TPlatform::OpenURL(const TSharedString& url)
{
    return m_impl->OpenURL(url);
}

platform::PrintBackend* TPlatform::GetPrintBackend()
{
    return m_impl ? m_impl->GetPrintBackend() : nullptr;
}
