#include "framework/framework_main.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "framework/command_line.h"
#include "framework/dll_game_state.h"
#include "framework/file_location.h"
#include "framework/file_system.h"
#include "framework/game_state.h"
#include "framework/log.h"
#include "framework/portal.h"
#include "framework/random.h"
#include "framework/settings.h"
#include "platform/folders.h"
#include "platform/modules.h"
#include "platform/monotonic_clock.h"
#include "platform/text_encoding.h"

namespace {

constexpr char kHarnessModule[] = "bkHarness.so";

// The harness stays loaded for the rest of the run: it may have threads of
// its own running in its code.
struct THarness {
    std::unique_ptr<platform::Module> module;
    intptr_t window = 0;
};

THarness& Harness()
{
    static THarness harness;
    return harness;
}

std::string ToBytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

TSharedString ToText(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

bool HasBlank(const std::string& text)
{
    return text.find_first_of(" \t") != std::string::npos;
}

}  // namespace

std::string JoinCommandLine(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (!argv || !argv[i] || !argv[i][0])
            continue;
        std::string argument = argv[i];
        // The shell has taken the quotes off a folder with blanks; "-wd=" is
        // the one switch that reads quotes, so they are put back for it.
        const size_t folder = argument.find("-wd=");
        if (folder != std::string::npos && argument.find('"') == std::string::npos &&
            HasBlank(argument.substr(folder + 4)))
            argument.insert(folder + 4, 1, '"').push_back('"');
        if (!line.empty())
            line += ' ';
        line += argument;
    }
    return line;
}

std::unique_ptr<TPlatformImpl> CreatePlatformImpl(TPlatformSetup setup)
{
    const uint32_t timer = static_cast<uint32_t>(platform::MonotonicMilliseconds());
    const uint32_t seed = (timer * 8627u) % 104729u;
    std::srand(seed);
    SeedCRand(seed);
    return std::make_unique<TPlatformImpl>(std::move(setup));
}

void LoadTestHarness(TSharedString& commandLine, const std::string& programFolder)
{
    const std::string path = programFolder + kHarnessModule;
    if (!platform::IsReadableFile(path))
        return;
    std::unique_ptr<platform::Module> module = platform::Module::Load(path, programFolder);
    if (!module)
        return;
    using HookFunction = intptr_t (*)(const char** commandLine);
    auto hook = reinterpret_cast<HookFunction>(module->Symbol("TestHook"));
    if (!hook)
        return;
    const char* text = commandLine.CStr();
    const char* const original = text;
    Harness().window = hook(&text);
    if (text != original)
        commandLine = text ? TSharedString(text) : TSharedString();
    Harness().module = std::move(module);
}

void ReleaseTestHarness()
{
    // The harness is told to end through its window on the system it was
    // made for; here there is no message to post to a foreign window, and the
    // module stays loaded until the process ends.
    Harness().window = 0;
}

std::vector<std::string> FindHandlerModules(const std::string& programFolder)
{
    std::vector<std::string> paths;
    TSharedString cursor;
    while (ListDirectory("", cursor, false)) {
        if (cursor.Find(".bkmod") < 0)
            continue;
        // Code is loaded from the program's own folder only: the data folders
        // can be written by anything the user runs.
        if (cursor.Find("user:") == 0 || cursor.Find("common:") == 0 || cursor.Find("desktop:") == 0)
            continue;
        TFileLocation location = ResolveLocation(cursor, true);
        if (!location.IsDisk())
            continue;  // an archive entry cannot be loaded as a module
        if (platform::IsPathInsideFolder(location.path, programFolder))
            paths.push_back(location.path);
    }
    return paths;
}

void CallApplicationMain(TPlatform* platform, const char* commandLine, ApplicationMain applicationMain)
{
    if (applicationMain)
        (void)applicationMain(platform, commandLine);
}

void DestroyPlatform(std::unique_ptr<TPlatform> platform)
{
    if (platform)
        platform->Shutdown();
}

int FrameworkMain(int argc, const char* const* argv, ApplicationMain applicationMain, const TVersionInfo& version,
                  bool skipSingleInstance)
{
    TPlatformSetup setup;
    setup.osCommandLine = JoinCommandLine(argc, argv);
    setup.commandLine = ToText(platform::Utf8ToCp1252(setup.osCommandLine));
    setup.version = version;
    setup.skipSingleInstance = skipSingleInstance;
    return FrameworkMain(std::move(setup), applicationMain);
}

int FrameworkMain(TPlatformSetup setup, ApplicationMain applicationMain)
{
    if (setup.programFile.empty())
        setup.programFile = platform::ProgramFilePath();
    const std::string programFolder = platform::FolderOf(setup.programFile);

    // 1. The test harness may replace the command line.
    TSharedString before = setup.commandLine;
    LoadTestHarness(setup.commandLine, programFolder);
    if (setup.commandLine != before)
        setup.osCommandLine = platform::Cp1252ToUtf8(ToBytes(setup.commandLine));

    // 2. The switches; "-wnd=" and "--multiple" skip the single-instance rule.
    const TCommandLineSwitches switches = ParseCommandLine(setup.commandLine.CStr());
    setup.skipSingleInstance = setup.skipSingleInstance || switches.skipSingleInstance;

    // 5 (read before the set-up is handed on). The portal modes. In MSN mode
    // alone the program waits for its host after every message; without a
    // host to answer, "-msn" would hold the game for ever, so it is ignored
    // then. Zylom mode never waits for a message, and a portal page ("-pq=")
    // sends nothing.
    const bool zylomMode = switches.zylom;
    const bool msnMode = switches.msn && (setup.hostChannel || switches.portalPage || zylomMode);
    const bool msnIgnored = switches.msn && !msnMode;

    // 3. The implementation; a second instance ends here.
    std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
    if (impl->GetStartupExitCode() >= 0)
        return impl->GetStartupExitCode();

    // 4. Running inside a foreign parent window cannot be done on this
    // system: the handle is not a window here.
    if (switches.hasParentWindow) {
        std::fprintf(stderr, "-wnd=%x: not a window (running inside another program's window is not supported)\n",
                     switches.parentWindow);
        return -1;
    }

    // 6, 7. The data folders, then the log in the user folder.
    impl->ComputeDataFolders();
    if (!impl->IsEmbedded() || impl->HasPortalPage())
        OpenLogFile(impl->GetUserFolder().c_str());
    if (!impl->GetSingleInstanceError().empty())
        LogPrintf("FrameworkMain: no single-instance lock: %s", impl->GetSingleInstanceError().c_str());
    if (switches.axTest)
        LogPrintf("FrameworkMain: --axtest is not supported on this system and is ignored");
    if (msnIgnored)
        LogPrintf("FrameworkMain: -msn is ignored: no portal host is there to answer");

    const std::string startupFolder = impl->GetStartupFolder();
    const std::string ownFolder = impl->GetProgramFolder();
    const std::string commonFolder = impl->GetCommonFolder();

    // 8. The platform object.
    auto platform = std::make_unique<TPlatform>(std::move(impl));

    // 9. The main window.
    if (!platform->CreateMainWindow()) {
        std::fprintf(stderr, "The main window could not be created.\n");
        DestroyPlatform(std::move(platform));
        return 1;
    }

    // 10, 11. The sound manager and the display back end.
    platform->CreateSoundManager();
    platform->CreateDisplay();

    // 12. Where the program was installed and started.
    SetGlobal("installkey", ToText(platform::Utf8ToCp1252(ownFolder)));
    SetGlobal("startupdir", ToText(platform::Utf8ToCp1252(startupFolder)));

    // 13, 14. "--cheat" and "options=".
    ApplyCommandLineSettings(switches);

    // 15. The portal handlers; a portal page adds one in MSN mode (a second
    // one when "-msn" was given too).
    if (msnMode)
        InstallMsnHandler();
    if (zylomMode)
        InstallZylomHandler();
    if (switches.portalPage)
        InstallMsnHandler();

    // 16. Game-state handler modules from the program's own folder; one that
    // does not load is skipped.
    const auto& load = platform->GetImpl()->GetFactories().handlerModule;
    for (const std::string& path : FindHandlerModules(ownFolder)) {
        if (load)
            (void)load(path);
        else
            (void)LoadHandlerModule(path, ownFolder);
    }

    // 17. What the handlers may want to know.
    if (TGameState* state = TGameState::Get()) {
        state->SetValue("cmdline", GetCommandLineText());
        state->SetValue("commondatadir", ToText(platform::Utf8ToCp1252(commonFolder)));
    }

    // 18 - 20.
    CallApplicationMain(platform.get(), GetCommandLineText(), applicationMain);
    ReleaseTestHarness();
    DestroyPlatform(std::move(platform));
    return 0;
}
