// Start-up, the event loop and the teardown, run whole through FrameworkMain
// on a fake window that replays scripted messages, in a temporary program
// folder whose user folder lies under "Helmstrand/Tolva" of a temporary
// XDG_DATA_HOME. The main script and the quit question's DisplayDialog are
// the test's own Lua; what the run did is read afterwards from the prefs file
// and the log it left, and from what the stand-ins recorded.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "framework/event.h"
#include "framework/framework_main.h"
#include "framework/platform_timer.h"
#include "platform/atomic_write.h"
#include "platform/headless_display.h"
#include "render/platform_display.h"
#include "render/sound/sound_manager.h"
#include "tests/framework/platform_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/startup.h"
#include "tutor/ui_hooks.h"
#include "ui/text_edit.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_script.h"

namespace {

using platform::MessageKind;
using platform_test::Message;

// A text edit that counts how many scripts made.
int g_customEdits = 0;
std::unique_ptr<TWindow> CreateCountedTextEdit()
{
    ++g_customEdits;
    return TTextEdit::Create();
}

// Windows made through the hooks' creators.
int g_hookWindows = 0;
int g_hookEdits = 0;
std::unique_ptr<TWindow> CreateHookWindow()
{
    ++g_hookWindows;
    return std::make_unique<TWindow>();
}
std::unique_ptr<TWindow> CreateHookEdit()
{
    ++g_hookEdits;
    return TTextEdit::Create();
}

// Hooks of screens that make "RWindow" and "TextEdit", and a type the
// start-up never asks for.
class CreatorHooks final : public CUiHooks {
public:
    TWindowCreator GetWindowCreator(const TSharedString& typeName) const override
    {
        if (typeName == "RWindow" || typeName == "Unlisted")
            return &CreateHookWindow;
        if (typeName == "TextEdit")
            return &CreateHookEdit;
        return nullptr;
    }
};

// A window manager that never gets a root screen: no modal window exists.
class ManagerWithoutRoot final : public TWindowManager {
public:
    void EnsureRootScreen(int, int) override { }
};

// A window manager without windows or scripts that keeps the events it is
// handed where the test reads them after the run.
class EventRecorder final : public TWindowManagerBase {
public:
    explicit EventRecorder(std::vector<TEvent>& events) : m_events(events) { }
    bool HandleEvent(const TEvent& event) override
    {
        m_events.push_back(event);
        return false;
    }
    void Invalidate() override { }
    bool IsDrawingSuspended() const override { return false; }
    bool IsMouseBlocked() const override { return false; }
    uint32_t GetDelay(uint32_t) override { return TTask::kNotDue; }
    TWindowScriptBase* GetScript() const override { return m_script.get(); }
    void SetScript(std::shared_ptr<TWindowScriptBase> script) override { m_script = std::move(script); }
    bool SetLocalizeLabels(bool on) override { return std::exchange(m_labels, on); }
    void EnsureRootScreen(int, int) override { }

private:
    std::vector<TEvent>& m_events;
    std::shared_ptr<TWindowScriptBase> m_script;
    bool m_labels = false;
};

// A main script: defines DisplayDialog to answer `answer` (telling the log
// what it was asked), then becomes the coroutine that waits for messages.
std::string MainScriptAnswering(const std::string& answer)
{
    return "function DisplayDialog(t)\n"
           "  _ALERT('asked: ' .. t[1] .. ' ' .. t.title .. ' ' .. t.body)\n"
           "  return '" +
           answer +
           "'\n"
           "end\n"
           "return function() while true do WaitForMessage() end end\n";
}

// The real window manager (on a fake display, or on the real display back end
// over a headless display system), a recording one, one without a root screen.
enum class Manager { Real, RealDrawn, Recording, WithoutRoot };

class StartupTest : public ::testing::Test {
protected:
    StartupTest()
    {
        env.SaveAndSet("TOLVA_USER_DIR", nullptr);
        env.SaveAndSet("XDG_DATA_HOME", env.temp / "data");
        file_test::WriteBytes(env.temp / "prog/assets/strings/en/strings.xml",
                              "<?xml version=\"1.0\"?>\n<Workbook><Worksheet><Table>\n"
                              "<Row><Cell><Data>windowtitle</Data></Cell><Cell><Data>Tolva from the table</Data>"
                              "</Cell></Row>\n</Table></Worksheet></Workbook>\n");
        CAppState::AllowRecreateForTests();
        g_customEdits = 0;
        g_hookWindows = 0;
        g_hookEdits = 0;
        // When the loop has nothing left to do, the window is told to quit.
        window.wait = [this](uint32_t) {
            ++idleWaits;
            window.quitPosted = true;
            return false;
        };
    }
    ~StartupTest() override
    {
        SetStartupOptions(TStartupOptions());
        SetUiHooks(nullptr);
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    void Script(const std::string& name, const std::string& text)
    {
        file_test::WriteBytes(env.temp / ("prog/assets/scripts/" + name), text);
    }
    void Queue(std::initializer_list<platform::OsMessage> messages)
    {
        for (const platform::OsMessage& message : messages)
            window.queue.push_back(message);
    }
    static platform::OsMessage AltEnter()
    {
        platform::OsMessage message = Message(MessageKind::SysKeyDown, 13);
        message.alt = true;
        return message;
    }

    int Run(Manager kind = Manager::Real, bool makeWindow = true)
    {
        PreInitFramework();
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.version.productName = "Tolva";
        setup.version.versionText = "1.0.0.0";
        platform_test::Parts parts;
        parts.windowManager = false;
        parts.script = kind == Manager::Recording;
        parts.sound = false;
        parts.display = false;
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        if (kind == Manager::Real || kind == Manager::RealDrawn)
            setup.factories.windowManager = CreateWindowManager;
        if (kind == Manager::Recording)
            setup.factories.windowManager = [this] {
                return std::unique_ptr<TWindowManagerBase>(std::make_unique<EventRecorder>(events));
            };
        if (kind == Manager::WithoutRoot)
            setup.factories.windowManager = [] {
                return std::unique_ptr<TWindowManagerBase>(std::make_unique<ManagerWithoutRoot>());
            };
        if (kind != Manager::Recording)
            setup.factories.windowScript = [](TPlatform&) { return std::make_shared<TWindowScript>(); };
        setup.factories.soundManager = [] {
            return std::unique_ptr<TSoundManagerBase>(std::make_unique<TSoundManager>(
                [] { return std::unique_ptr<platform::AudioDevice>(std::make_unique<platform::FakeAudioDevice>()); },
                false));
        };
        setup.factories.display = [this, kind](TPlatform&) {
            if (kind != Manager::RealDrawn)
                return std::unique_ptr<TDisplayBackEnd>(std::make_unique<tutor_test::FakeDisplay>());
            auto headless = std::make_unique<platform::HeadlessDisplaySystem>(platform::DisplayCapabilities());
            screen = headless.get();
            return std::unique_ptr<TDisplayBackEnd>(std::make_unique<TPlatformDisplay>(std::move(headless)));
        };
        setup.createWindow = [this, makeWindow](const platform::WindowSettings&) {
            if (!makeWindow)
                return std::unique_ptr<platform::Window>();
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        TStartupOptions options;
        options.screenSize = [](int& width, int& height) {
            width = 1920;
            height = 1080;
        };
        options.windowTypes = rows;
        SetStartupOptions(options);
        return FrameworkMain(std::move(setup), TutorApplicationMain);
    }

    std::string UserFolder() const { return env.temp / "data/Helmstrand/Tolva"; }
    std::string LogText() const { return file_test::ReadBytes(UserFolder() + "/logfile.txt"); }
    int Count(const std::string& needle) const
    {
        const std::string text = LogText();
        int count = 0;
        for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
            ++count;
        return count;
    }
    // The prefs file the run left.
    std::unique_ptr<TPrefs> Prefs() const
    {
        // The file keeps its values under the program's folder.
        SetGlobal("installkey", env.ProgramFolder().c_str());
        return tutor_test::MemoryPrefs(file_test::ReadBytes(UserFolder() + "/prefs.dat"));
    }
    std::vector<int> EventKinds() const
    {
        std::vector<int> kinds;
        for (const TEvent& event : events)
            kinds.push_back(event.kind);
        return kinds;
    }

    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    std::vector<TEvent> events;
    platform::HeadlessDisplaySystem* screen = nullptr;  // while a drawn run lasts
    std::vector<TWindowTypeRow> rows{GetTutorWindowTypes().begin(), GetTutorWindowTypes().end()};
    int idleWaits = 0;
};

// --- Start-up --------------------------------------------------------------------------

TEST_F(StartupTest, SetsTheProgramUpAndTearsItDown)
{
    Script("mainloop.lua", MainScriptAnswering("no"));
    Queue({Message(MessageKind::Quit)});
    EXPECT_EQ(Run(), 0);

    EXPECT_EQ(window.title, "Tolva from the table");
    EXPECT_TRUE(file_test::Exists(UserFolder() + "/prefs.dat")) << "the user folder is Helmstrand/Tolva";
    EXPECT_EQ(CAppState::GetInstance(), nullptr) << "no application state after the teardown";
    EXPECT_EQ(CAppPrefs::GetExisting(), nullptr);
    const std::string text = LogText();
    EXPECT_NE(text.find("No cursor picture cursor/cursor; the built-in cursor stays"), std::string::npos) << text;
    EXPECT_EQ(text.find("did not run"), std::string::npos) << text;
    EXPECT_EQ(idleWaits, 0);
}

TEST_F(StartupTest, AMainScriptThatFailsIsLoggedAndTheLoopRuns)
{
    const std::pair<const char*, const char*> cases[] = {
        {"missing", nullptr},
        {"broken", "this is not Lua"},
        {"failing", "error('stop here')"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove(env.temp / "prog/assets/scripts/mainloop.lua");
        if (text)
            Script("mainloop.lua", text);
        window.queue.clear();
        Queue({Message(MessageKind::Paint), Message(MessageKind::Quit)});
        CAppState::AllowRecreateForTests();
        EXPECT_EQ(Run(), 0);
        EXPECT_NE(LogText().find("The main script scripts/mainloop.lua did not run"), std::string::npos) << LogText();
    }
}

TEST_F(StartupTest, AWindowTypeRowReplacesTheWindowSystemsRegistration)
{
    rows.push_back({"TextEdit", &CreateCountedTextEdit});
    Script("mainloop.lua", "TextEdit{ name = 'edit', x = 0, y = 0, w = 40, h = 20 }()\n"
                           "Slider{ name = 'slider', x = 0, y = 30, w = 40, h = 20 }()\n");
    Queue({Message(MessageKind::Quit)});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_customEdits, 1);
    EXPECT_EQ(LogText().find("no window of the type"), std::string::npos) << LogText();
}

TEST_F(StartupTest, TheScreensHooksGiveWindowTypesAfterTheTutorsRows)
{
    // The tutor's own row for "TextEdit" comes first; the screens' replaces it.
    rows.push_back({"TextEdit", &CreateCountedTextEdit});
    SetUiHooks(std::make_shared<CreatorHooks>());
    Script("mainloop.lua", "RWindow{ name = 'panel', x = 0, y = 0, w = 40, h = 20 }()\n"
                           "TextEdit{ name = 'edit', x = 0, y = 30, w = 40, h = 20 }()\n"
                           "Unlisted{ name = 'other', x = 0, y = 60, w = 40, h = 20 }()\n");
    Queue({Message(MessageKind::Quit)});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(g_hookWindows, 1) << "only the names the start-up asks the hooks for";
    EXPECT_EQ(g_hookEdits, 1);
    EXPECT_EQ(g_customEdits, 0);
}

TEST_F(StartupTest, WithoutAMainWindowTheProgramEndsWithOne)
{
    EXPECT_EQ(Run(Manager::Real, false), 1);
    EXPECT_FALSE(file_test::Exists(UserFolder() + "/prefs.dat")) << "the application never started";
}

// --- The loop ---------------------------------------------------------------------------

TEST_F(StartupTest, QuitFirstReachesNoWindowAndWritesNoUser)
{
    Queue({Message(MessageKind::Quit), Message(MessageKind::Paint)});
    EXPECT_EQ(Run(Manager::Recording), 0);
    EXPECT_EQ(EventKinds(), std::vector<int>{});
    std::unique_ptr<TPrefs> prefs = Prefs();
    EXPECT_EQ(prefs->GetUserCount(), 0);
    EXPECT_EQ(prefs->GetValueCount(0), 0) << "nobody was logged in: the logout wrote nothing";
}

TEST_F(StartupTest, ADisplayModeChangeIsStoredAndPassedOn)
{
    Queue({AltEnter(), Message(MessageKind::Quit)});
    EXPECT_EQ(Run(Manager::Recording), 0);
    std::vector<int> kinds = EventKinds();
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.front(), kEventDisplayModeChanged);
    EXPECT_EQ(events.front().data, 0) << "from full screen to a window";
    EXPECT_EQ(Prefs()->GetInt("fullscreen", -1, -1), 0);
}

TEST_F(StartupTest, CloseRequests)
{
    // What the close question did, by the main script and the answer.
    struct Case {
        const char* name;
        Manager manager;
        std::string mainScript;  // empty: none
        bool yesNoScript;
        int asked;            // times the stub was asked
        bool ranOn;           // the loop went on until it had nothing to do
        const char* logLine;  // expected in the log, or null
    };
    const Case cases[] = {
        {"no, twice", Manager::Real, MainScriptAnswering("no"), true, 2, true, nullptr},
        {"yes", Manager::Real, MainScriptAnswering("yes"), true, 1, false, nullptr},
        {"an answer that is neither", Manager::Real, MainScriptAnswering("maybe"), true, 1, false,
         "The quit question could not be shown"},
        {"no window manager", Manager::Recording, "", true, 0, false, nullptr},
        {"no modal window", Manager::WithoutRoot, MainScriptAnswering("no"), true, 0, false, nullptr},
        {"the text fails in the main script's coroutine", Manager::Real,
         "DisplayDialog = nil\nreturn function() while true do WaitForMessage() end end\n", true, 0, false,
         "The quit question could not be shown"},
        {"no main script", Manager::Real, "", true, 0, false, "The quit question could not be run"},
        {"the question's script is missing", Manager::Real,
         "return function() while true do WaitForMessage() end end\n", false, 0, false,
         "The quit question could not be shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(env.temp / "prog/assets/scripts");
        std::filesystem::remove_all(UserFolder());
        if (!c.mainScript.empty())
            Script("mainloop.lua", c.mainScript);
        if (c.yesNoScript)
            Script("yesno.lua", "Window{ name = 'question', x = 0, y = 0, w = 10, h = 10 }()\n");
        window.queue.clear();
        window.quitPosted = false;
        events.clear();
        // A close, some input; when the loop runs on until it has nothing to
        // do, a second close; the next time, the window is told to quit. (A
        // close is reported at the pump's next turn: a message follows each.)
        Queue({Message(MessageKind::Close), Message(MessageKind::Paint), Message(MessageKind::Char, 'a')});
        idleWaits = 0;
        window.wait = [this](uint32_t) {
            if (++idleWaits == 1)
                Queue({Message(MessageKind::Close), Message(MessageKind::Paint)});
            else
                window.quitPosted = true;
            return false;
        };
        CAppState::AllowRecreateForTests();
        EXPECT_EQ(Run(c.manager), 0);
        EXPECT_EQ(Count("asked: scripts/yesno.lua exittitle exitconfirm"), c.asked) << LogText();
        // Whatever ended the run, the teardown wrote the prefs file.
        EXPECT_TRUE(file_test::Exists(UserFolder() + "/prefs.dat"));
        EXPECT_EQ(CAppState::GetInstance(), nullptr);
        if (c.logLine) {
            EXPECT_NE(LogText().find(c.logLine), std::string::npos) << LogText();
        }
        EXPECT_EQ(idleWaits > 0, c.ranOn);
        for (int kind : EventKinds())
            EXPECT_NE(kind, kEventClose) << "a close request is not passed on";
    }
}

TEST_F(StartupTest, YesSavesTheLoggedInUser)
{
    Script("mainloop.lua", "ChangeUserName(0, 'Mira') SetCurrentUser(0) UserLogin()\n" + MainScriptAnswering("yes"));
    Queue({Message(MessageKind::Close)});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(Count("asked:"), 1);
    std::unique_ptr<TPrefs> prefs = Prefs();
    EXPECT_EQ(tutor_test::Str(prefs->GetString("name", "", 0)), "Mira");
    EXPECT_EQ(prefs->GetInt("curuser", -1, -1), 0);
    EXPECT_NE(prefs->GetInt("dummyvalue", -1, 0), -1) << "the logout wrote the user's records";
    EXPECT_GT(prefs->GetValueCount(0), 10);
}

// The close question saves first. When that works it says the progress is
// saved; when it fails it says so, and "retry" saves again (asking again
// while it fails) and quits once it works; "yes" quits without saving, and
// the file keeps what the last save that worked wrote.
TEST_F(StartupTest, TheCloseQuestionSaysWhetherTheProgressIsSaved)
{
    struct Case {
        const char* name;
        int failures;  // of the prefs file's writes from the close on; -1: all
        const char* answer;
        int askedSaved;
        int askedUnsaved;
        bool kept;  // the file holds what was changed before the close
    };
    const Case cases[] = {
        {"saved", 0, "yes", 1, 0, true},
        {"not saved; saved again and quit", 1, "retry", 0, 1, true},
        {"not saved twice; then saved and quit", 2, "retry", 0, 2, true},
        {"not saved; quit anyway", -1, "yes", 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(UserFolder());
        Script("mainloop.lua", "ChangeUserName(0, 'Mira') SetCurrentUser(0) UserLogin()\n"
                               "function DisplayDialog(t)\n"
                               "  _ALERT('asked: ' .. t[1] .. ' ' .. t.title .. ' ' .. string.sub(t.body, 1, 1))\n"
                               "  return '" +
                                   std::string(c.answer) +
                                   "'\n"
                                   "end\n"
                                   "return function() while true do WaitForMessage() end end\n");
        int failures = 0;
        platform::FileOperations ops = platform::SystemFileOperations();
        ops.open = [&failures](const char* path, int flags, unsigned mode) {
            if (std::string(path).find("prefs.dat") != std::string::npos && failures != 0) {
                failures -= failures > 0 ? 1 : 0;
                return errno = ENOSPC, -1;
            }
            return platform::SystemFileOperations().open(path, flags, mode);
        };
        const platform::FileOperations system = platform::ReplaceFileOperations(ops);
        // Once the first screen is up: something to keep, then the close.
        window.wait = [&](uint32_t) {
            if (++idleWaits == 1) {
                CAppPrefs::GetExisting()->GetStore().SetInt("probe", 7, -1, false);
                failures = c.failures;
                Queue({Message(MessageKind::Close), Message(MessageKind::Paint)});
            } else {
                window.quitPosted = true;
            }
            return false;
        };
        idleWaits = 0;
        CAppState::AllowRecreateForTests();
        EXPECT_EQ(Run(), 0);
        platform::ReplaceFileOperations(system);
        EXPECT_EQ(Count("asked: scripts/yesno.lua exittitle e"), c.askedSaved) << LogText();
        EXPECT_EQ(Count("asked: scripts/savefailed.lua exittitle #"), c.askedUnsaved) << LogText();
        EXPECT_EQ(idleWaits, 1) << "it quit on the answer";
        std::unique_ptr<TPrefs> prefs = Prefs();
        EXPECT_EQ(tutor_test::Str(prefs->GetString("name", "", 0)), "Mira") << "the earlier save is whole";
        EXPECT_EQ(prefs->GetInt("probe", 0, -1), c.kept ? 7 : 0);
    }
}

TEST_F(StartupTest, ATerminationSignalSavesAsAQuitDoes)
{
    // SIGTERM reaches the loop as a quit message of the window.
    Script("mainloop.lua", "ChangeUserName(0, 'Noor') SetCurrentUser(0) UserLogin()\n" + MainScriptAnswering("no"));
    Queue({Message(MessageKind::Paint), Message(MessageKind::Quit)});
    EXPECT_EQ(Run(), 0);
    std::unique_ptr<TPrefs> prefs = Prefs();
    EXPECT_EQ(tutor_test::Str(prefs->GetString("name", "", 0)), "Noor");
    EXPECT_NE(prefs->GetInt("dummyvalue", -1, 0), -1);
}

}  // namespace

namespace {

TEST_F(StartupTest, TheShippedQuestionIsDrawnAndAnswersYesOnEnter)
{
    // The program's own main script and question; Enter presses the default
    // button, Yes.
    const std::string staged = TOLVA_ASSET_DIR;
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/yesno.lua", "images/dialog/panel.png", "images/dialog/button.png",
          "images/dialog/button_pressed.png", "images/dialog/button_over.png", "strings/en/strings.xml"})
        file_test::WriteBytes(env.temp / (std::string("prog/assets/") + file),
                              file_test::ReadBytes(staged + "/" + file));
    // Once the loop has nothing to do and a frame shows something where the
    // question's panel goes, that frame is kept and Enter is pressed. Until
    // then the loop goes on (a busy machine may draw the question later than
    // the first time the loop waits), for twenty seconds at most.
    platform::Surface frame;
    bool answered = false;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    window.wait = [&](uint32_t) {
        if (!answered) {
            const platform::Surface& shown = screen->presenter.LastFrame();
            const bool panelDrawn = shown.Width() == 1024 && (shown.Pixel(258, 300) & 0xFFFFFF) != 0;
            if (!panelDrawn && std::chrono::steady_clock::now() < giveUp)
                return false;
            frame = shown;
            answered = true;
            Queue({Message(MessageKind::Char, 13), Message(MessageKind::Paint)});
        } else {
            ++idleWaits;
            window.quitPosted = true;
        }
        return false;
    };
    Queue({Message(MessageKind::Close), Message(MessageKind::Paint)});
    EXPECT_EQ(Run(Manager::RealDrawn), 0);
    EXPECT_TRUE(answered) << "the loop never waited with the question up";
    EXPECT_EQ(idleWaits, 0) << "the answer Yes ended the run";
    ASSERT_EQ(frame.Width(), 1024);
    ASSERT_EQ(frame.Height(), 768);
    // The panel in the middle, the Yes button at its lower left, the screen
    // around it as it was.
    EXPECT_EQ(frame.Pixel(258, 300) & 0xFFFFFF, 0xF4F1E8u);
    EXPECT_EQ(frame.Pixel(350, 470) & 0xFFFFFF, 0x2E5E8Cu);
    EXPECT_EQ(frame.Pixel(100, 100) & 0xFFFFFF, 0u);
    EXPECT_EQ(LogText().find("could not"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
}

// A key reaches the screen in the frame that follows it: the pump takes the
// key, the label the script sets for it changes, and the next turn of the loop
// draws and presents the change; nothing waits for a timer or a paced tick.
// Between keys the program sleeps until the next key.
TEST_F(StartupTest, AKeyIsDrawnInTheFrameThatFollowsIt)
{
    file_test::WriteBytes(env.temp / "prog/assets/fonts/default.mvec",
                          file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec"));
    Script("mainloop.lua", "Text{ name = 'typed', label = '-', x = 100, y = 100, w = 300, h = 60,\n"
                           "      font = { '__DEFAULT', 30, { 1, 1, 1, 1 } } }()\n"
                           "return function()\n"
                           "  while true do\n"
                           "    local msg = WaitForMessage()\n"
                           "    if msg and msg.type == kPressAnyKey then SetLabel('typed', msg.name) end\n"
                           "  end\n"
                           "end\n");
    uint32_t now = 5000;
    SetPlatformTimerSource([&now] { return now; });
    struct TimerBack {
        ~TimerBack() { SetPlatformTimerSource(nullptr); }
    } timerBack;
    // At each sleep the learner waits a while, then presses the next key.
    const std::string keys = "FJD";
    std::vector<platform::Surface> shown;
    std::vector<uint32_t> presents;
    size_t settled = 0;  // the sleeps before the first key (the start-up's own)
    window.wait = [&](uint32_t timeout) {
        if (timeout != platform::kWaitForever) {
            now += timeout;  // something was due: the time passes
            return false;
        }
        if (shown.empty())
            settled = window.waits.size();
        shown.push_back(screen->presenter.LastFrame());
        presents.push_back(screen->presenter.FrameCount());
        now += 300;
        if (shown.size() <= keys.size())
            Queue({Message(MessageKind::KeyDown, keys[shown.size() - 1])});
        else
            window.quitPosted = true;
        return true;
    };
    EXPECT_EQ(Run(Manager::RealDrawn), 0);
    ASSERT_EQ(shown.size(), keys.size() + 1);
    for (size_t i = settled; i < window.waits.size(); ++i)
        EXPECT_EQ(window.waits[i], platform::kWaitForever) << "the loop only ever slept until the next key";
    const platform::Rect label{100, 100, 400, 160};
    auto sameInLabel = [&label](const platform::Surface& a, const platform::Surface& b) {
        for (int y = label.top; y < label.bottom; ++y)
            for (int x = label.left; x < label.right; ++x)
                if (a.Pixel(x, y) != b.Pixel(x, y))
                    return false;
        return true;
    };
    for (size_t i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(keys.substr(i - 1, 1));
        EXPECT_EQ(presents[i], presents[i - 1] + 1) << "one frame for the key";
        EXPECT_FALSE(sameInLabel(shown[i], shown[i - 1])) << "and the key is in it";
    }
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
}

}  // namespace
