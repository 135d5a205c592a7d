// The framework's main function: the command line, the order of start-up and
// shut-down, the single-instance rule with two real processes, the data
// folders and the handler-module scan.
#include "framework/framework_main.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/command_line.h"
#include "framework/file_system.h"
#include "framework/settings.h"
#include "framework/string_table.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform_test::Log;

// Through the expectations, JoinCommandLine must agree with ReadWorkingFolder and ParseCommandLine
// on how a working folder containing a blank is quoted.
TEST(JoinCommandLineTest, ArgumentsAreJoinedTheWayTheSwitchReadersExpect)
{
    // Each case pairs the arguments with the single line expected from them.
    struct Case {
        std::vector<const char*> argv;  // without the program name
        const char* line;
    };
    // Arguments are joined with single blanks; only a value after "-wd=" (even inside a word such
    // as "x-wd=") is quoted when it holds a blank, an already quoted value is left alone, other
    // arguments with blanks stay bare, and empty arguments are dropped without leaving a blank.
    const Case cases[] = {
        {{}, ""},
        {{"--multiple"}, "--multiple"},
        {{"-wd=/srv/my folder", "-x"}, "-wd=\"/srv/my folder\" -x"},
        {{"options=a=1 b=2", "--cheat", "Q0"}, "options=a=1 b=2 --cheat Q0"},
        {{"two words"}, "two words"},
        {{"x-wd=/a b"}, "x-wd=\"/a b\""},
        {{"-wd=\"/already quoted\""}, "-wd=\"/already quoted\""},
        {{"", "-msn"}, "-msn"},
    };
    for (const Case& c : cases) {
        // The program name is prepended because it is not part of the line, as the empty case
        // shows.
        std::vector<const char*> argv = {"tolva"};
        argv.insert(argv.end(), c.argv.begin(), c.argv.end());
        EXPECT_EQ(JoinCommandLine(static_cast<int>(argv.size()), argv.data()), c.line);
    }
    // A folder with a blank survives the way through the command line.
    const char* argv[] = {"tolva", "--multiple", "-wd=/srv/my folder", "-pq=1"};
    std::string line = JoinCommandLine(4, argv);
    // The quotes added for the blank are taken off again when the folder is read back.
    EXPECT_STREQ(ReadWorkingFolder(line.c_str()).CStr(), "/srv/my folder");
    // "-pq=1" is what marks the portal page.
    EXPECT_TRUE(ParseCommandLine(line.c_str()).portalPage);
}

// The mutex name of a program file: its path lower-cased without separators.
std::string MutexName(const std::string& programFile)
{
    // For example "/Opt/Tolva:x" gives "opttolvax_MUTEX"; only ASCII A to Z are lowered. The
    // single-instance test relies on this matching the name FrameworkMain acquires.
    std::string name;
    for (char c : programFile)
        if (c != '/' && c != ':')
            name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return name + "_MUTEX";
}

// What the application's main function saw (it is a plain function).
struct TRun {
    // Points at the fixture's log so the application's entry lands in order among the subsystems'
    // entries.
    Log* log = nullptr;
    bool called = false;
    TPlatform* platform = nullptr;
    std::string workingFolder;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string commandLine;
    TWindowManagerBase* windowManager = nullptr;
    bool extraStrings = false;
    // Passed by reference to the RecordingTask added by the application.
    int taskRuns = 0;
};
// A global because the application main is passed as a plain function and cannot capture; the
// fixture sets it in SetUp and clears it in TearDown.
TRun* g_run = nullptr;

int RecordingApplicationMain(TPlatform* platform, const char* commandLine)
{
    g_run->called = true;
    g_run->log->push_back("application main");
    g_run->platform = platform;
    g_run->commandLine = commandLine;
    // Read while the application runs, i.e. after start-up has changed the current folder.
    g_run->workingFolder = platform::CurrentDirectory();
    for (const char* key : {"installkey", "startupdir", "cheatcode", "a", "b", "gamename", "version", "buildtag",
                            "memorymax", "texturememorymax", "foo", "publisher"})
        g_run->settings.push_back({key, GetConfig(key).CStr()});
    // Only presence is recorded, since the identifier itself differs between machines.
    g_run->settings.push_back({"computerid set", GetConfig("computerid").IsEmpty() ? "no" : "yes"});
    g_run->windowManager = platform->GetWindowManager();
    g_run->extraStrings = platform->GetStringTable()->Find("extra") != nullptr;
    // Handing over a task lets the shut-down order show when the platform deletes it ("task
    // deleted").
    platform->AddTask(new platform_test::RecordingTask(*g_run->log, g_run->taskRuns));
    return 7;  // not the program's exit code
}

class FrameworkMainTest : public ::testing::Test {
protected:
    void SetUp() override { g_run = &run; }
    void TearDown() override { g_run = nullptr; }

    // Only the pointer of commandLine is stored, so the string must stay alive while the setup is
    // in use.
    TPlatformSetup Setup(const std::string& commandLine, const platform_test::Parts& parts = {})
    {
        TPlatformSetup setup;
        setup.commandLine = commandLine.c_str();
        setup.programFile = env.ProgramFile();
        setup.version.productName = "  Tolva";
        setup.version.versionText = "1.0.0.0";
        setup.version.internalName = "tolva";
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        // Logs only the module's file name, after the last '/', and reports failure to load.
        setup.factories.handlerModule = [this](const std::string& path) {
            log.push_back("handler module " + path.substr(path.rfind('/') + 1));
            return false;
        };
        // Every window made shares the fixture's window state, and its log pointer makes creation
        // and destruction appear in the same log.
        setup.createWindow = [this](const platform::WindowSettings& settings) {
            EXPECT_EQ(settings.title, "Brightoak");
            window.log = &log;
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        return setup;
    }

    // Keys the application never recorded come back as "(not read)", so a missing key fails
    // visibly rather than matching an empty value.
    std::string Setting(const char* key) const
    {
        for (const auto& [name, value] : run.settings)
            if (name == key)
                return value;
        return "(not read)";
    }

    platform_test::PlatformEnvironment env;
    Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    // log is declared above run, so it is already constructed when MakeRun takes its address.
    TRun run = MakeRun();
    TRun MakeRun()
    {
        TRun result;
        result.log = &log;
        return result;
    }
};

TEST_F(FrameworkMainTest, StartUpAndShutDownInOrder)
{
    // Globals set before start-up, overriding what the settings file says for the same keys.
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    file_test::WriteBytes(env.temp / "prog/assets/settings.xml",
                          "<settings><gamename>FromFile</gamename><foo>bar</foo></settings>");
    file_test::WriteBytes(env.temp / "prog/assets/strings.xml",
                          "<Workbook><Row><Cell><Data>hello</Data></Cell><Cell><Data>Hello</Data></Cell></Row>"
                          "</Workbook>");
    file_test::WriteBytes(env.temp / "user/stringsextra.xml",
                          "<Workbook><Row><Cell><Data>extra</Data></Cell><Cell><Data>More</Data></Cell></Row>"
                          "</Workbook>");
    // Two module files, but only the one under the program's assets is offered to the handler
    // factory.
    file_test::WriteBytes(env.temp / "prog/assets/game.bkmod", "");
    file_test::WriteBytes(env.temp / "user/user.bkmod", "");
    // Taken before FrameworkMain moves the current folder to the program folder.
    const std::string startFolder = platform::CurrentDirectory();

    EXPECT_EQ(TPlatform::Get(), nullptr);
    // "--cheat=C0DE" becomes cheatcode, and "options=a=1&b=2" splits at '&' into settings a and b.
    int result = FrameworkMain(Setup("--cheat=C0DE options=a=1&b=2"), RecordingApplicationMain);
    // 0 although the application returned 7.
    EXPECT_EQ(result, 0);

    const Log expected = {
        "window manager created", "cursor thread started", "script created", "window created",
        "sound manager created", "sound manager initialised", "display created", "handler module game.bkmod",
        "application main",
        // Shut-down: the cursor thread ends before anything it reads.
        "cursor thread stopped", "window manager destroyed", "task deleted", "sound manager destroyed",
        "display destroyed", "window destroyed",
    };
    EXPECT_EQ(log, expected);

    ASSERT_TRUE(run.called);
    EXPECT_NE(run.platform, nullptr);
    EXPECT_EQ(run.commandLine, "--cheat=C0DE options=a=1&b=2");
    // ProgramFolder carries a trailing '/', the current folder does not.
    EXPECT_EQ(run.workingFolder + "/", env.ProgramFolder());
    EXPECT_EQ(Setting("installkey"), env.ProgramFolder());
    EXPECT_EQ(Setting("startupdir"), startFolder);
    EXPECT_EQ(Setting("cheatcode"), "C0DE");
    EXPECT_EQ(Setting("a"), "1");
    EXPECT_EQ(Setting("b"), "2");
    // The settings file's "gamename" gives way to the product name; "foo" stays.
    EXPECT_EQ(Setting("gamename"), "Tolva");
    EXPECT_EQ(Setting("foo"), "bar");
    EXPECT_EQ(Setting("version"), "1.0.0.0");
    EXPECT_EQ(Setting("buildtag"), "tolva");
    // Neither memory limit was set anywhere, so both show their default.
    EXPECT_EQ(Setting("memorymax"), "100000000");
    EXPECT_EQ(Setting("texturememorymax"), "100000000");
    EXPECT_EQ(Setting("computerid set"), "yes");
    // The extra strings file in the user folder was loaded as well as the program's.
    EXPECT_TRUE(run.extraStrings);
    EXPECT_EQ(run.windowManager, standIns.windowManager);

    // The log went to the user folder.
    std::string logText = file_test::ReadBytes(env.temp / "user/logfile.txt");
    EXPECT_NE(logText.find("Tolva, version 1.0.0.0."), std::string::npos) << logText;

    // Everything is gone afterwards.
    EXPECT_EQ(TPlatform::Get(), nullptr);
    EXPECT_EQ(TAssetManager::Get(), nullptr);
    EXPECT_TRUE(GetConfig("gamename").IsEmpty());
}

TEST_F(FrameworkMainTest, TheWindowManagerGetsTheScriptAndLocalisedLabels)
{
    file_test::WriteBytes(env.temp / "prog/assets/strings.xml",
                          "<Workbook><Row><Cell><Data>a</Data></Cell><Cell><Data>b</Data></Cell></Row></Workbook>");
    // The steps FrameworkMain takes, done by hand: create the implementation, compute data
    // folders, then construct TPlatform, which registers itself for Get.
    std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(Setup(""));
    impl->ComputeDataFolders();
    TPlatform platform(std::move(impl));
    EXPECT_EQ(TPlatform::Get(), &platform);
    ASSERT_NE(standIns.windowManager, nullptr);
    EXPECT_EQ(standIns.windowManager->GetScript(), standIns.script);
    EXPECT_TRUE(standIns.windowManager->localizeLabels);
    // Shutdown alone, without the destructor, is enough to unregister the platform.
    platform.Shutdown();
    EXPECT_EQ(TPlatform::Get(), nullptr);
}

TEST_F(FrameworkMainTest, WithoutTheLaterSubsystemsTheSlotsStayEmpty)
{
    // The five flags turn off the optional subsystems, so only the window reaches the log.
    platform_test::Parts none{false, false, false, false, false};
    int result = FrameworkMain(Setup("", none), [](TPlatform* platform, const char*) {
        g_run->called = true;
        EXPECT_EQ(platform->GetWindowManager(), nullptr);
        EXPECT_EQ(platform->GetSoundManager(), nullptr);
        EXPECT_EQ(platform->GetDisplay(), nullptr);
        EXPECT_NE(platform->GetAssetManager(), nullptr);
        EXPECT_NE(platform->GetStringTable(), nullptr);
        // The display counts as usable even with no display object.
        EXPECT_TRUE(platform->IsDisplayUsable());
        // The queued quit must come back out of GetEvent; pumping until it appears shows quitting
        // works without the other subsystems.
        platform->PostQuit(0);
        TEvent event;
        do
            platform->GetEvent(event);
        while (event.kind != kEventQuit);
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(run.called);
    EXPECT_EQ(log, (Log{"window created", "window destroyed"}));
}

TEST_F(FrameworkMainTest, AForeignParentWindowIsNotAWindowHere)
{
    // A parent window given by "-wnd=", whether hex, zero or empty, makes FrameworkMain return -1
    // before any window or application main.
    for (const char* line : {"-wnd=1a2b", "-wnd=0", "x -wnd= --multiple"}) {
        // Cleared each round so every line is judged on its own entries.
        log.clear();
        EXPECT_EQ(FrameworkMain(Setup(line), RecordingApplicationMain), -1) << line;
        EXPECT_FALSE(run.called);
        for (const std::string& entry : log)
            EXPECT_NE(entry, "window created") << line;
        EXPECT_EQ(TPlatform::Get(), nullptr);
    }
}

TEST_F(FrameworkMainTest, ASecondInstanceRaisesTheFirstAndEnds)
{
    // Holding the lock under the same name makes the FrameworkMain call below the second instance.
    platform::SingleInstance::Result first = platform::SingleInstance::Acquire(MutexName(env.ProgramFile()));
    ASSERT_EQ(first.outcome, platform::SingleInstance::Outcome::kFirst);

    // A second instance ends with 0, without a window and without calling the application.
    EXPECT_EQ(FrameworkMain(Setup("-x"), RecordingApplicationMain), 0);
    EXPECT_FALSE(run.called);
    EXPECT_FALSE(window.exists);
    for (const std::string& entry : log)
        EXPECT_NE(entry, "window created");
    // The holder of the lock received a request to come to the front.
    EXPECT_TRUE(first.instance->TakeRaiseRequest());

    // "--multiple", even inside another word, skips the rule.
    EXPECT_EQ(FrameworkMain(Setup("x--multipley"), RecordingApplicationMain), 0);
    EXPECT_TRUE(run.called);
    // False here shows the "--multiple" run sent no request of its own, the earlier one having
    // been taken.
    EXPECT_FALSE(first.instance->TakeRaiseRequest());
}

TEST_F(FrameworkMainTest, TheSdlWindowOpensAndClosesHeadless)
{
    // SDL's dummy video driver lets the real window be made without a screen.
    env.SaveAndSet("SDL_VIDEODRIVER", "dummy");
    platform_test::Parts none{false, false, false, false, false};
    TPlatformSetup setup = Setup("", none);
    setup.createWindow = nullptr;  // the real window
    int result = FrameworkMain(std::move(setup), [](TPlatform* platform, const char*) {
        platform->SetWindowTitle("Tolva");
        // Asks for a 1024x768 window, not full screen; its client size is read back to check the
        // request took effect.
        platform->SetDisplay(1024, 768, false);
        platform::Window* window = platform->GetImpl()->GetWindow();
        int width = 0;
        int height = 0;
        window->GetClientSize(width, height);
        g_run->settings.push_back({"size", std::to_string(width) + "x" + std::to_string(height)});

        // The user closes the window: a close request, then the program quits.
        SDL_Event close{};
        close.type = SDL_WINDOWEVENT;
        close.window.event = SDL_WINDOWEVENT_CLOSE;
        // The window's own ID, so SDL delivers the close to this window.
        close.window.windowID = SDL_GetWindowID(window->NativeWindow());
        SDL_PushEvent(&close);
        TEvent event;
        int closes = 0;
        // Bounded at 1000 events so the test cannot hang if the close never arrives.
        for (int i = 0; i < 1000; ++i) {
            platform->GetEvent(event);
            if (event.kind == kEventClose) {
                ++closes;
                // A close is only a request; the application answers it by posting quit, which
                // ends the loop.
                platform->PostQuit(0);
            }
            if (event.kind == kEventQuit)
                break;
        }
        // Results go into settings so the checks run after FrameworkMain has returned.
        g_run->settings.push_back({"closes", std::to_string(closes)});
        g_run->settings.push_back({"ended by", event.kind == kEventQuit ? "quit" : "nothing"});
        return 0;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Setting("size"), "1024x768");
    EXPECT_EQ(Setting("closes"), "1");
    EXPECT_EQ(Setting("ended by"), "quit");
}

// --- Two processes -------------------------------------------------------------

constexpr char kChildVariable[] = "TOLVA_TEST_SECOND_INSTANCE";

struct TFirstInstance {
    // -1 until the fork succeeds; childStatus is filled by waitpid.
    pid_t child = -1;
    int childStatus = -1;
    int raisesSeen = 0;
};
// Globals because FirstInstanceMain is passed as a plain function.
TFirstInstance* g_first = nullptr;
platform_test::WindowState* g_firstWindow = nullptr;

// Runs inside FrameworkMain as the instance holding the lock, so the child started here meets the
// single-instance rule.
int FirstInstanceMain(TPlatform* platform, const char*)
{
    // Start the second instance: this test program, running the test below.
    pid_t child = fork();
    // The child re-executes this test binary limited to the second-process test, inheriting the
    // variable that keeps that test from skipping.
    if (child == 0) {
        const char* argv[] = {"framework_framework_main_test",
                              "--gtest_filter=FrameworkMainSecondProcess.EndsAtOnceWithoutAWindow", nullptr};
        execv("/proc/self/exe", const_cast<char**>(argv));
        // Reached only if execv fails; _exit skips the parent's exit handlers and test teardown in
        // the child.
        _exit(127);
    }
    g_first->child = child;
    // Pump until the second instance has asked for the window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    TEvent event;
    // Pumping events is what lets the raise request from the child reach the window.
    while (g_firstWindow->raises == 0 && std::chrono::steady_clock::now() < deadline)
        platform->GetEvent(event);
    g_first->raisesSeen = g_firstWindow->raises;
    // Only a real child is waited for; fork returns -1 on failure.
    if (child > 0)
        waitpid(child, &g_first->childStatus, 0);
    return 0;
}

TEST_F(FrameworkMainTest, TwoProcessesTheSecondExitsZeroAndTheFirstComesToTheFront)
{
    // The child gets the same program file, hence the same lock name.
    env.SaveAndSet(kChildVariable, env.ProgramFile());
    TFirstInstance first;
    g_first = &first;
    g_firstWindow = &window;
    EXPECT_EQ(FrameworkMain(Setup(""), FirstInstanceMain), 0);
    g_first = nullptr;
    g_firstWindow = nullptr;
    ASSERT_GT(first.child, 0);
    // The child must end through exit, not a signal, with status 0: FrameworkMain returned 0 and
    // no window was made.
    ASSERT_TRUE(WIFEXITED(first.childStatus)) << first.childStatus;
    EXPECT_EQ(WEXITSTATUS(first.childStatus), 0);
    // Exactly one raise for the one second instance.
    EXPECT_EQ(first.raisesSeen, 1);
}

bool g_secondWindowMade = false;

// Runs only as the second process of the test above.
TEST(FrameworkMainSecondProcess, EndsAtOnceWithoutAWindow)
{
    // Without the variable this is an ordinary test run, not the child.
    const char* programFile = std::getenv(kChildVariable);
    if (!programFile)
        GTEST_SKIP() << "runs as the second process of another test";
    TPlatformSetup setup;
    setup.programFile = programFile;
    // Records any attempt at a window and returns no window.
    setup.createWindow = [](const platform::WindowSettings&) {
        g_secondWindowMade = true;
        return std::unique_ptr<platform::Window>();
    };
    int result = FrameworkMain(std::move(setup), [](TPlatform*, const char*) {
        _exit(3);  // the second instance must never get here
        return 0;
    });
    // _exit sets the status itself: 0 for success, 4 when FrameworkMain failed or made a window, 3
    // from the application main above.
    _exit(result == 0 && !g_secondWindowMade ? 0 : 4);
}

// --- Data folders ------------------------------------------------------------

class DataFoldersTest : public FrameworkMainTest {
protected:
    // Each variable that could steer the folders is saved and overridden, with HOME pointed at an
    // empty home inside the temporary folder.
    void SetUp() override
    {
        FrameworkMainTest::SetUp();
        env.SaveAndSet("TOLVA_USER_DIR", nullptr);
        env.SaveAndSet("TOLVA_COMMON_DIR", nullptr);
        env.SaveAndSet("TOLVA_DESKTOP_DIR", nullptr);
        env.SaveAndSet("XDG_DESKTOP_DIR", nullptr);
        env.SaveAndSet("HOME", env.temp / "home");
        env.SaveAndSet("XDG_DATA_HOME", nullptr);
        env.SaveAndSet("XDG_CONFIG_HOME", nullptr);
        std::filesystem::create_directories(env.temp / "home");
    }

    // The single-instance rule is skipped so each call can build its own implementation;
    // SetEmbedded comes before ComputeDataFolders because the folders depend on it.
    std::unique_ptr<TPlatformImpl> Folders(const std::string& commandLine, bool embedded = false)
    {
        TPlatformSetup setup = Setup(commandLine);
        setup.skipSingleInstance = true;
        setup.version.productName = "Product";
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->SetEmbedded(embedded);
        impl->ComputeDataFolders();
        return impl;
    }
};

// With XDG_DATA_HOME set, the user folder is that folder, then publisher, then game name, and it
// is created.
TEST_F(DataFoldersTest, UnderTheXdgDataFolderWithPublisherAndGame)
{
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    env.SaveAndSet("XDG_DATA_HOME", env.temp / "data");
    auto impl = Folders("");
    EXPECT_EQ(impl->GetUserFolder(), env.temp / "data/Helmstrand/Tolva");
    EXPECT_TRUE(platform::IsFolder(impl->GetUserFolder()));
    EXPECT_EQ(impl->GetCommonFolder(), impl->GetUserFolder());
    // With no desktop folder found, the desktop falls back to the user folder.
    EXPECT_EQ(impl->GetDesktopFolder(), impl->GetUserFolder());  // no desktop folder exists
}

// Here the product name stands in for the game name; the user folder goes under HOME/.local/share
// and the existing HOME/Desktop is used.
TEST_F(DataFoldersTest, UnderTheHomeFolderWithoutXdgVariables)
{
    // Without settings: the product name and the framework's own publisher.
    std::filesystem::create_directories(env.temp / "home/Desktop");
    auto impl = Folders("");
    EXPECT_EQ(impl->GetUserFolder(), env.temp / "home/.local/share/Brightoak/Product");
    EXPECT_TRUE(platform::IsFolder(impl->GetUserFolder()));
    EXPECT_EQ(impl->GetDesktopFolder(), env.temp / "home/Desktop");
}

// The desktop named in user-dirs.dirs is used, with $HOME expanded to the home folder.
TEST_F(DataFoldersTest, TheDesktopOfTheUserDirsFile)
{
    SetGlobal("gamename", "Tolva");
    SetGlobal("publisher", "Helmstrand");
    env.SaveAndSet("XDG_CONFIG_HOME", env.temp / "config");
    std::filesystem::create_directories(env.temp / "home/Schreibtisch");
    file_test::WriteBytes(env.temp / "config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    auto impl = Folders("");
    EXPECT_EQ(impl->GetDesktopFolder(), env.temp / "home/Schreibtisch");
}

// Embedded in a parent window, all three folders are the program folder.
TEST_F(DataFoldersTest, InsideAParentWindowEverythingIsTheProgramFolder)
{
    const std::string own = env.temp / "prog";
    auto embedded = Folders("", true);
    EXPECT_EQ(embedded->GetUserFolder(), own);
    EXPECT_EQ(embedded->GetCommonFolder(), own);
    EXPECT_EQ(embedded->GetDesktopFolder(), own);
    // ... unless a portal page hosts it.
    auto hosted = Folders("-pq=1", true);
    EXPECT_EQ(hosted->GetUserFolder(), env.temp / "home/.local/share/Brightoak/Product");
}

TEST_F(DataFoldersTest, TheWorkingFolderOfTheCommandLine)
{
    std::filesystem::create_directories(env.temp / "work dir");
    std::filesystem::create_directories(env.temp / "plain");
    struct Case {
        std::string line;
        std::string folder;
    };
    // A quoted folder with a blank, a bare folder between other switches, a folder that does not
    // exist, and no switch; the last two leave the program folder current.
    const Case cases[] = {
        {"-wd=\"" + (env.temp / "work dir") + "\" --multiple", env.temp / "work dir"},
        {"-x -wd=" + (env.temp / "plain") + " -y", env.temp / "plain"},
        {"-wd=plain-but-missing", env.temp / "prog"},  // cannot change: stays in the program folder
        {"", env.temp / "prog"},
    };
    for (const Case& c : cases) {
        auto impl = Folders(c.line);
        // The platform's view and the framework's view of the current folder must agree.
        EXPECT_EQ(platform::CurrentDirectory(), c.folder) << c.line;
        EXPECT_STREQ(GetCurrentDir().CStr(), c.folder.c_str()) << c.line;
        // A start-up folder is recorded in every case.
        EXPECT_EQ(impl->GetStartupFolder().empty(), false);
    }
}

// --- Handler modules ---------------------------------------------------------

TEST_F(FrameworkMainTest, HandlerModulesComeFromTheProgramFolderOnly)
{
    file_test::WriteBytes(env.temp / "prog/assets/a.bkmod", "");
    file_test::WriteBytes(env.temp / "prog/assets/Z.BKMOD", "");
    file_test::WriteBytes(env.temp / "prog/assets/sub/b.bkmod", "");
    file_test::WriteBytes(env.temp / "prog/assets/c.bkmodx", "");
    file_test::WriteBytes(env.temp / "user/extra.bkmod", "");
    file_test::WriteBytes(env.temp / "common/shared.bkmod", "");
    // The index is built after all files are written, with the user and common folders as roots,
    // so the scan sees every file.
    SetWorkingDirectory(env.temp / "prog");
    SetRootDirectories(env.temp / "user", env.temp / "common", env.temp / "desktop");
    BuildPathIndex();
    // Only files directly in the program's assets folder count: sub, user and common are left out,
    // Z.BKMOD and c.bkmodx are accepted, and the order a, c, Z is alphabetical ignoring case.
    EXPECT_EQ(FindHandlerModules(env.ProgramFolder()),
              (std::vector<std::string>{env.temp / "prog/assets/a.bkmod", env.temp / "prog/assets/c.bkmodx",
                                        env.temp / "prog/assets/Z.BKMOD"}));

    // An asset folder outside the program's folder gives no modules.
    file_test::WriteBytes(env.temp / "elsewhere/d.bkmod", "");
    env.SaveAndSet("TOLVA_ASSET_DIR", env.temp / "elsewhere");
    // The file system is reset and indexed again so the new asset folder takes effect.
    ResetFileSystem();
    SetWorkingDirectory(env.temp / "prog");
    BuildPathIndex();
    // With the assets outside the program folder, the scan yields nothing, not even d.bkmod.
    EXPECT_TRUE(FindHandlerModules(env.ProgramFolder()).empty());
}

}  // namespace
