// The program's own start, drawn headless: FrameworkMain with the tutor's
// application main, the screens' hooks, the real window manager on the
// headless display, the shipped scripts, strings and pictures copied from the
// build's staged assets into a temporary program folder, a temporary user
// folder holding two players, and a clock that moves only while the program
// sleeps. The login screen, Start, the classroom greeting the player at a
// fixed step of its pulse, and the player chooser are compared with golden
// frames; on a fresh user folder, the new player dialog empty, filled in and
// refusing a name taken; and the lesson screen that the classroom's lesson
// button opens.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/framework_main.h"
#include "framework/platform_timer.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "platform/atomic_write.h"
#include "platform/headless_display.h"
#include "render/platform_display.h"
#include "render/sound/sound_manager.h"
#include "screens/app/screen_hooks.h"
#include "tests/framework/platform_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/startup.h"
#include "tutor/ui_hooks.h"
#include "tutor/window_types.h"
#include "ui/modal_window.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script.h"

namespace {

using platform::MessageKind;
using platform_test::Message;

// Fixture that runs the whole program headless inside one test process. Each test stages assets
// into prog/assets, writes a prefs file, then calls Run or RunSteps. The program's sleeps go
// through the fake window's wait hook, which the tests use to advance the clock, queue input and
// grab frames from the headless screen.
class HubStartupTest : public ::testing::Test {
protected:
    HubStartupTest()
    {
        // The user folder and the XDG data home both point into the temporary folder, so the
        // program's prefs and log are read and written there and not in the real home.
        env.SaveAndSet("TOLVA_USER_DIR", env.temp / "user");
        env.SaveAndSet("XDG_DATA_HOME", env.temp / "data");
        // Allowing the app state to be created again lets each test, and each run within a test,
        // start its own program.
        CAppState::AllowRecreateForTests();
        SetUiHooks(std::make_shared<CScreenHooks>());
        // The click coordinates used below are in this 1024x768 window; Start at (512, 376), for
        // example, lies near its middle.
        window.width = 1024;
        window.height = 768;
    }
    ~HubStartupTest() override
    {
        // Global state is undone here. The timer source must be cleared because its lambda
        // captures `this` and would dangle after the fixture is gone. The app state is destroyed
        // and re-allowed so the next test can create it afresh.
        SetStartupOptions(TStartupOptions());
        SetUiHooks(nullptr);
        SetPlatformTimerSource(nullptr);
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    void Stage(const std::string& name)
    {
        // Copies one staged file from the build's asset folder to prog/assets in the temporary
        // program folder. An empty read is only reported: EXPECT does not stop the test, and the
        // empty file is still written.
        const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + name);
        EXPECT_FALSE(bytes.empty()) << "the build stages " << name;
        file_test::WriteBytes(env.temp / ("prog/assets/" + name), bytes);
    }
    void StageFolder(const std::string& folder)
    {
        // directory_iterator does not recurse, so only the folder's top-level entries are staged,
        // each under the same relative name.
        for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/" + folder))
            Stage(folder + "/" + entry.path().filename().string());
    }
    // A prefs file of the program's folder with these players, the first
    // current; `more` adds keys of its own.
    void WritePlayers(std::initializer_list<const char*> names, const std::function<void(TPrefs&)>& more = nullptr)
    {
        // The two keys are set as globals before the prefs are built and written.
        // ClearFrameworkGlobals afterwards drops them, so the program sets up its globals itself
        // when it starts.
        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        SetGlobal("installkey", env.ProgramFolder().c_str());
        TPrefs prefs(false);
        // Each name gets the next player index, so {"Mira", "Noor"} stores Mira as player 0 and
        // Noor as player 1.
        int user = 0;
        for (const char* name : names)
            prefs.SetString("name", name, user++, false);
        // curuser and fullscreen are written with index -1 instead of a player index. A curuser of
        // 0 makes the first name the current player.
        prefs.SetInt("curuser", 0, -1, false);
        prefs.SetInt("fullscreen", 0, -1, false);
        // The hook runs after the standard keys, so it can add per-player keys or overwrite any of
        // them before the file is written.
        if (more)
            more(prefs);
        // The file lands in user/prefs.dat, the folder that TOLVA_USER_DIR names.
        file_test::WriteBytes(env.temp / "user/prefs.dat", prefs.WriteChunks());
        ClearFrameworkGlobals();
    }
    void Mouse(MessageKind kind, int x, int y)
    {
        // Queues one mouse message at window coordinates; the program reads it when it next polls
        // the fake window.
        platform::OsMessage message = Message(kind);
        message.x = x;
        message.y = y;
        window.queue.push_back(message);
    }
    void Click(int x, int y)
    {
        // The pointer moves to the point before the press and release, so the button sees the
        // pointer over it. The trailing Paint makes the next frame show the click's effect.
        Mouse(MessageKind::MouseMove, x, y);
        Mouse(MessageKind::LButtonDown, x, y);
        Mouse(MessageKind::LButtonUp, x, y);
        window.queue.push_back(Message(MessageKind::Paint));
    }

    int Run()
    {
        // Builds the platform from recording factories, then swaps in real parts: the real window
        // manager, a real TWindowScript, a sound manager on a fake audio device and the headless
        // display. It returns FrameworkMain's exit code.
        PreInitFramework();
        TPlatformSetup setup;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.version.productName = "Tolva";
        setup.version.versionText = "1.0.0.0";
        platform_test::Parts parts;
        // These four parts are turned off in the recording factories because the lines below
        // supply their own.
        parts.windowManager = false;
        parts.script = false;
        parts.sound = false;
        parts.display = false;
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        setup.factories.windowManager = CreateWindowManager;
        setup.factories.windowScript = [](TPlatform&) { return std::make_shared<TWindowScript>(); };
        setup.factories.soundManager = [] {
            return std::unique_ptr<TSoundManagerBase>(std::make_unique<TSoundManager>(
                [] { return std::unique_ptr<platform::AudioDevice>(std::make_unique<platform::FakeAudioDevice>()); },
                false));
        };
        setup.factories.display = [this](TPlatform&) {
            auto headless = std::make_unique<platform::HeadlessDisplaySystem>(platform::DisplayCapabilities());
            // The raw pointer lets the wait hooks read frames. The HeadlessDisplaySystem is owned
            // by the TPlatformDisplay, so the pointer is only good while the program runs.
            screen = headless.get();
            return std::unique_ptr<TDisplayBackEnd>(std::make_unique<TPlatformDisplay>(std::move(headless)));
        };
        setup.createWindow = [this](const platform::WindowSettings&) {
            // Each window the program opens is a FakeWindow driven by the fixture's `window`
            // state: the queue filled before and during Run, the wait hook and quitPosted.
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        TStartupOptions options;
        // The reported screen is 1920x1080, larger than the 1024x768 window.
        options.screenSize = [](int& width, int& height) {
            width = 1920;
            height = 1080;
        };
        // The startup options are handed the tutor's window types as a copied list.
        options.windowTypes = {GetTutorWindowTypes().begin(), GetTutorWindowTypes().end()};
        SetStartupOptions(options);
        // The program's clock reads `now`, which only the wait hooks advance, so timing and
        // animation depend only on how many sleeps have passed.
        SetPlatformTimerSource([this] { return now; });
        return FrameworkMain(std::move(setup), TutorApplicationMain);
    }

    void Type(const std::string& text)
    {
        // Queues one Char message per byte. The byte is cast to uint8_t so a char above 127 gives
        // a code from 128 to 255 and not a negative one. A "\r" here serves as Enter.
        for (char c : text) {
            platform::OsMessage message = Message(MessageKind::Char);
            message.code = static_cast<uint8_t>(c);
            window.queue.push_back(message);
        }
        window.queue.push_back(Message(MessageKind::Paint));
    }
    // The text of the window of that name in the top layer of the running
    // program.
    static std::string Shown(const char* name)
    {
        // Walks platform, then window manager, then top modal, then the named child. It returns
        // "(none)" when any link is missing or the child is not a TText, which keeps that case
        // apart from an empty text.
        TPlatform* platform = TPlatform::Get();
        auto* manager = platform != nullptr ? dynamic_cast<TWindowManager*>(platform->GetWindowManager()) : nullptr;
        TWindow* top = manager != nullptr ? manager->GetTopModal() : nullptr;
        TWindow* found = top != nullptr ? top->FindChild(name, -1) : nullptr;
        if (found == nullptr || !found->IsKindOf(TText::GetClassId()))
            return "(none)";
        const TSharedString& text = static_cast<TText*>(found)->GetText();
        // Uses the text's length rather than a terminating NUL to build the string.
        return std::string(text.CStr(), static_cast<size_t>(text.Length()));
    }
    // Runs the steps one after the other while the program sleeps, each
    // `after` sleeps after the one before; the program quits after the last.
    struct Step {
        int after;
        std::function<void()> act;
    };
    // The wait hook advances the clock on each sleep. A forever or over-15 ms wait moves it 15 ms,
    // a zero wait moves it 1 ms so time still passes, and anything else moves it by the limit: 40
    // gives 15, 0 gives 1, 7 gives 7.
    void RunSteps(std::vector<Step> steps)
    {
        size_t next = 0;
        int waits = 0;
        // The hook captures locals by reference. That holds because Run returns before RunSteps
        // does, and the hook is cleared at the end so it does not outlive them.
        window.wait = [&](uint32_t limit) {
            now += limit == platform::kWaitForever || limit > 15 ? 15 : (limit == 0 ? 1 : limit);
            // `waits` counts sleeps since the last step. A step with `after` 1 runs at the first
            // sleep after the previous one, and one with 10 at the tenth. After the last step a
            // quit is posted, so the program stops on its own.
            if (next < steps.size() && ++waits >= steps[next].after) {
                steps[next++].act();
                waits = 0;
                if (next == steps.size())
                    window.quitPosted = true;
            }
            return false;
        };
        // The opening Paint makes the program draw a first frame before its first sleep.
        window.queue.push_back(Message(MessageKind::Paint));
        EXPECT_EQ(Run(), 0);
        // Fails when the program exits before every step has run, such as an early quit.
        EXPECT_EQ(next, steps.size()) << "every step ran";
        window.wait = nullptr;
    }

    // The log is read from the user folder, where TOLVA_USER_DIR points for every test except the
    // full-disk one.
    std::string LogText() const { return file_test::ReadBytes(env.temp / "user/logfile.txt"); }

    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    // Stays null until the display factory runs inside Run.
    platform::HeadlessDisplaySystem* screen = nullptr;
    // The clock starts at 100000 and only moves inside the wait hooks.
    uint32_t now = 100000;
};

TEST_F(HubStartupTest, LoginStartClassroomAndTheChooserAreDrawn)
{
    for (const char* file : {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua",
                             "scripts/chooseplayer.lua", "scripts/tips.lua", "scripts/hubparts.lua",
                             "scripts/yesno.lua", "strings/en/strings.xml", "vo/en/005_menu.ogg", "vo/en/006_menu.ogg"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    WritePlayers({"Mira", "Noor"});

    // The program sleeps between the steps; each sleep moves the clock by
    // its time limit (15 ms at most) and may take a picture and act.
    platform::Surface login, classroom, chooser;
    int waits = 0;
    int clickedStartAt = -1;
    int clickedChangeAt = -1;
    // A hand-made hook is used here because the frames are taken at counts relative to each click.
    // The first sleep grabs the login frame and clicks Start, and the later branches count sleeps
    // from that click.
    window.wait = [&](uint32_t limit) {
        ++waits;
        now += limit == platform::kWaitForever || limit > 15 ? 15 : (limit == 0 ? 1 : limit);
        if (clickedStartAt < 0) {
            login = screen->presenter.LastFrame();
            Click(512, 376);  // Start
            clickedStartAt = waits;
        } else if (waits == clickedStartAt + 30) {
            Mouse(MessageKind::MouseMove, 362, 496);
        } else if (clickedChangeAt < 0 && waits == clickedStartAt + 40) {
            classroom = screen->presenter.LastFrame();
            Click(362, 496);  // Change player
            clickedChangeAt = waits;
        } else if (clickedChangeAt > 0 && waits == clickedChangeAt + 10) {
            chooser = screen->presenter.LastFrame();
            window.quitPosted = true;
        }
        return false;
    };
    window.queue.push_back(Message(MessageKind::Paint));
    EXPECT_EQ(Run(), 0);
    // The log must hold neither "Lua error" nor "#####". Printing the log with the failure shows
    // what the scripts reported.
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();

    EXPECT_TRUE(raster_test::MatchesGolden(login, "hub_login", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(classroom, "hub_classroom", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(chooser, "hub_chooser", "screens"));
}

TEST_F(HubStartupTest, ANewPlayerOnAFreshInstallReachesTheClassroomAndStays)
{
    // No WritePlayers here, so the user folder has no prefs file and the program starts with no
    // players.
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua", "scripts/chooseplayer.lua",
          "scripts/createuser.lua", "scripts/tips.lua", "scripts/hubparts.lua", "scripts/yesno.lua",
          "strings/en/strings.xml", "vo/en/005_menu.ogg", "vo/en/006_menu.ogg"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    const auto clickNewPlayer = [this] { Click(512, 446); };
    const auto clickDone = [this] { Click(422, 660); };

    // A fresh user folder: nobody to greet, New player is the way in.
    platform::Surface empty, filled, refused;
    std::string welcomeBefore, welcomeAfter, refusal;
    RunSteps({
        {1,
         [&] {
             welcomeBefore = Shown("welcome");
             clickNewPlayer();
         }},
        {10,
         [&] {
             empty = screen->presenter.LastFrame();
             Type("Ana");
             // After the name, the numeric keypad option is chosen. The pointer is then parked at
             // (700, 740), away from the controls just clicked, before the filled frame is taken.
             Click(480, 336);  // Numeric keypad
             Mouse(MessageKind::MouseMove, 700, 740);
         }},
        {10,
         [&] {
             filled = screen->presenter.LastFrame();
             clickDone();
         }},
        {10, [&] { welcomeAfter = Shown("welcome"); }},
    });
    // The welcome text exists and is empty, not "(none)", when there is nobody to greet.
    EXPECT_EQ(welcomeBefore, "");
    EXPECT_EQ(welcomeAfter, "Welcome, Ana!") << "the classroom greets the new player";

    // The program again: Ana is there, and her name is taken.
    CAppState::Destroy();
    CAppState::AllowRecreateForTests();
    RunSteps({
        {1,
         [&] {
             welcomeBefore = Shown("welcome");
             clickNewPlayer();
         }},
        {10,
         [&] {
             // Typing the same name and pressing Done in one step makes the dialog refuse. The
             // refusal frame is taken ten sleeps later with the pointer parked.
             Type("Ana");
             clickDone();
             Mouse(MessageKind::MouseMove, 700, 740);
         }},
        {10,
         [&] {
             refused = screen->presenter.LastFrame();
             refusal = Shown("txt_refusal");
         }},
    });
    EXPECT_EQ(welcomeBefore, "Welcome, Ana!");
    EXPECT_EQ(refusal, "A player with this name already exists. Please choose another name.");
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();

    EXPECT_TRUE(raster_test::MatchesGolden(empty, "hub_new_player", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(filled, "hub_new_player_filled", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(refused, "hub_new_player_refused", "screens"));
}

TEST_F(HubStartupTest, TheClassroomsLessonButtonOpensTheLessonScreen)
{
    // Only the lesson screen's scripts and art are staged, together with a monospace font and the
    // buttons folder.
    for (const char* file : {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua",
                             "scripts/hubparts.lua", "scripts/lessonwindow.lua", "scripts/keyboard.lua",
                             "scripts/yesno.lua", "strings/en/strings.xml", "fonts/couriermono.mvec"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/lesson");
    StageFolder("images/designer");
    StageFolder("images/gauges");
    StageFolder("buttons");
    WritePlayers({"Mira"});

    platform::Surface lesson;
    std::string title;
    RunSteps({
        {1, [&] { Click(512, 376); }},   // Start
        {30, [&] { Click(512, 340); }},  // Typing lessons
        {10,
         [&] {
             lesson = screen->presenter.LastFrame();
             title = Shown("txt_window_title");
         }},
    });
    EXPECT_EQ(title, "Lesson");
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();
    // Besides script errors, the log must not hold "the screen lacks", a line the lesson screen
    // would write.
    EXPECT_EQ(LogText().find("the screen lacks"), std::string::npos) << LogText();
    EXPECT_TRUE(raster_test::MatchesGolden(lesson, "lesson_window_shipped", "screens"));
}

TEST_F(HubStartupTest, TheClassroomsHelpAndTheCreditsAreDrawn)
{
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua", "scripts/chooseplayer.lua",
          "scripts/tips.lua", "scripts/hubparts.lua", "scripts/yesno.lua", "scripts/help.lua", "scripts/credits.lua",
          "strings/en/strings.xml", "credits/en.txt", "vo/en/005_menu.ogg", "vo/en/006_menu.ogg"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    WritePlayers({"Mira", "Noor"});

    platform::Surface help, helpScrolled, credits;
    std::string helpText;
    RunSteps({
        {1, [&] { Click(512, 376); }},  // Start
        {30, [&] { Mouse(MessageKind::MouseMove, 362, 566); }},
        {10, [&] { Click(362, 566); }},  // Help
        {10,
         [&] {
             help = screen->presenter.LastFrame();
             helpText = Shown("txt_help_message");
             // Ten clicks on the scroll-down button are queued in one step. The scrolled frame is
             // taken twenty sleeps later, after the program has handled them.
             for (int i = 0; i < 10; ++i)
                 Click(796, 568);  // the scroll button down
             Mouse(MessageKind::MouseMove, 700, 740);
         }},
        {20,
         [&] {
             helpScrolled = screen->presenter.LastFrame();
             Click(512, 634);  // Close
         }},
        {10, [&] { Mouse(MessageKind::MouseMove, 662, 566); }},
        {10, [&] { Click(662, 566); }},  // Credits
        // The intro pause is over and the roll has moved for a while.
        {200, [&] { credits = screen->presenter.LastFrame(); }},
    });
    // rfind with position 0 only matches at the start, so this checks that the help text begins
    // with the classroom heading.
    EXPECT_EQ(helpText.rfind("<b>The classroom</b>", 0), 0u) << helpText;
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("cannot open the credits file"), std::string::npos) << LogText();

    EXPECT_TRUE(raster_test::MatchesGolden(help, "help_classroom", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(helpScrolled, "help_classroom_scrolled", "screens"));
    EXPECT_TRUE(raster_test::MatchesGolden(credits, "credits_shipped", "screens"));
}

// The classroom's Reports button opens the reports screen on the summary of
// the player: in English on the keyboard, and in Spanish on the number pad;
// for a player who has finished no lesson that counts (a placement test and
// a drill), the greetings of the summary and of the progress report say
// which do, in both languages.
TEST_F(HubStartupTest, TheClassroomsReportsButtonOpensTheSummary)
{
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua", "scripts/hubparts.lua",
          "scripts/reports.lua", "scripts/reportsummary.lua", "scripts/reportGraphs.lua", "scripts/yesno.lua",
          "strings/en/strings.xml", "strings/sp/strings.xml", "vo/en/005_menu.ogg", "vo/en/006_menu.ogg",
          "vo/sp/005_menu.ogg", "vo/sp/006_menu.ogg"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    StageFolder("images/reports");
    // Each case is a separate program run on freshly written prefs. The mode picks which suffixed
    // keys are written, the Spanish flag picks the strings, and a non-null progressGolden adds the
    // Progress steps and the new player's data.
    const struct {
        const char* golden;
        int mode;
        bool spanish;
        const char* title;
        const char* progressGolden;  // a new player's: the progress report too
    } cases[] = {
        {"reports_summary", 0, false, "Summary for Mira", nullptr},
        {"reports_summary_tenkey_sp", 1, true, "Resumen de Mira", nullptr},
        {"reports_summary_new", 0, false, "Summary for Mira", "reports_progress_new"},
        {"reports_summary_new_sp", 0, true, "Resumen de Mira", "reports_progress_new_sp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        WritePlayers({"Mira"}, [&c](TPrefs& prefs) {
            // Per-mode keys carry the mode in brackets: mode 1 writes "m_goalSpeed[1]" as 200 and
            // "m_level[1]" as 1, all for player 0.
            const std::string mode = "[" + std::to_string(c.mode) + "]";
            prefs.SetInt("m_Mode", c.mode, 0, false);
            prefs.SetInt("m_bSpanish", c.spanish ? 1 : 0, 0, false);
            prefs.SetString("m_registerDate", "03/14/26", 0, false);
            prefs.SetInt(("m_goalSpeed" + mode).c_str(), c.mode == 1 ? 200 : 40, 0, false);
            prefs.SetInt(("m_level" + mode).c_str(), 1, 0, false);
            if (c.progressGolden != nullptr) {
                // The placement analysed, a drill's 40 seconds.
                prefs.SetInt(("m_doneLessons" + mode).c_str(), 1, 0, false);
                prefs.SetInt(("m_TotalPracticeTimeStats" + mode).c_str(), 40000, 0, false);
                return;
            }
            prefs.SetInt(("m_doneLessons" + mode).c_str(), 12, 0, false);
            // 5580000 ms of practice time is 93 minutes, recorded across 12 done lessons.
            prefs.SetInt(("m_TotalPracticeTimeStats" + mode).c_str(), 5580000, 0, false);
            // Errors, time and characters of every lesson together: 3000
            // characters in 20 minutes, 30 words or 150 keystrokes a minute.
            const int32_t totals[3] = {60, 1200000, 3000};
            // The three totals are stored as raw 32-bit data under the mode's key.
            prefs.SetData(("m_totalStats" + mode).c_str(), totals, sizeof totals, 0, false);
        });
        platform::Surface reports;
        platform::Surface progress;
        std::string title;
        std::vector<Step> steps = {
            {1, [&] { Click(512, 376); }},  // Start
            {30, [&] { Mouse(MessageKind::MouseMove, 662, 636); }},
            {10, [&] { Click(662, 636); }},  // Reports
            {10,
             [&] {
                 // The pointer is parked at (1000, 740) and a Paint is queued, so the summary
                 // frame taken ten sleeps later is freshly drawn.
                 Mouse(MessageKind::MouseMove, 1000, 740);
                 window.queue.push_back(Message(MessageKind::Paint));
             }},
            {10,
             [&] {
                 reports = screen->presenter.LastFrame();
                 title = Shown("summary_title");
             }},
        };
        // Progress steps go after the summary capture, so one run yields both frames. The lambdas
        // capture locals of this iteration, and RunSteps finishes before the iteration ends.
        if (c.progressGolden != nullptr) {
            steps.push_back({1, [&] { Mouse(MessageKind::MouseMove, 843, 160); }});
            steps.push_back({10, [&] { Click(843, 160); }});  // Progress
            steps.push_back({10, [&] {
                                 Mouse(MessageKind::MouseMove, 1000, 740);
                                 window.queue.push_back(Message(MessageKind::Paint));
                             }});
            steps.push_back({10, [&] { progress = screen->presenter.LastFrame(); }});
        }
        RunSteps(steps);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
        EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();
        EXPECT_TRUE(raster_test::MatchesGolden(reports, c.golden, "screens"));
        if (c.progressGolden != nullptr) {
            EXPECT_TRUE(raster_test::MatchesGolden(progress, c.progressGolden, "screens"));
        }
        // Destroyed per case so the next case starts a new program reading the prefs it rewrites.
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }
}

TEST_F(HubStartupTest, TheClassroomsSettingsShowThePlayersChoices)
{
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua", "scripts/hubparts.lua",
          "scripts/settings.lua", "scripts/yesno.lua", "strings/en/strings.xml", "music/05Jazz_01.ogg"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    StageFolder("images/settings");
    WritePlayers({"Mira"});

    platform::Surface settings;
    std::string name, goal, caption;
    RunSteps({
        {1, [&] { Click(512, 376); }},  // Start
        {30, [&] { Mouse(MessageKind::MouseMove, 362, 706); }},
        {10, [&] { Click(362, 706); }},  // Settings
        {10,
         [&] {
             settings = screen->presenter.LastFrame();
             name = Shown("txt_name_txt");
             goal = Shown("txt_WPM_Goal");
             caption = Shown("txt_sub_goal");
             Mouse(MessageKind::MouseMove, 474, 722);
         }},
        {10, [&] { Click(474, 722); }},  // Cancel
        {10, [&] { caption = caption + " / " + Shown("classroomtitle"); }},
    });
    EXPECT_EQ(name, "Mira") << LogText();
    // The goal shows 25 even though WritePlayers stores no goal speed for the player.
    EXPECT_EQ(goal, "25") << "a player without a goal starts at the slider's end";
    EXPECT_EQ(caption, "Your goal speed, in words per minute / Classroom");
    EXPECT_EQ(LogText().find("ERROR"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("Lua error"), std::string::npos) << LogText();
    EXPECT_EQ(LogText().find("#####"), std::string::npos) << LogText();
    EXPECT_TRUE(raster_test::MatchesGolden(settings, "settings_shipped", "screens"));
}

// A data folder whose players' file cannot be written (the disk is full):
// the first screen tells it, in the player's language, with the folder and
// what to do; the classroom's Quit then says the progress is not saved and
// offers to save again. The folder is named relative to the program's own,
// where the program works, so that the frames do not depend on where the test
// runs.
TEST_F(HubStartupTest, AFullDiskIsToldAndTheQuitQuestionSaysSo)
{
    for (const char* file :
         {"scripts/mainloop.lua", "scripts/login.lua", "scripts/classroomwindow.lua", "scripts/hubparts.lua",
          "scripts/yesno.lua", "scripts/savefailed.lua", "strings/en/strings.xml", "strings/sp/strings.xml"})
        Stage(file);
    StageFolder("images/hub");
    StageFolder("images/dialog");
    // A relative user folder is resolved against the program folder, which is why `data` joins the
    // two. The folder text in the message then stays the same wherever the test runs.
    const std::string folder = "home/.local/share/Helmstrand/Tolva";
    env.SaveAndSet("TOLVA_USER_DIR", folder.c_str());
    const std::string data = env.ProgramFolder() + "/" + folder;
    platform::FileOperations ops = platform::SystemFileOperations();
    // Finds the path behind each descriptor through /proc/self/fd. Any write to a file whose path
    // contains "prefs.dat", a temporary with that name in it included, fails with ENOSPC. All
    // other writes, such as the log's, go to the system.
    ops.write = [](int fd, const void* data, size_t size) -> long {
        char name[64];
        char target[4096];
        std::snprintf(name, sizeof name, "/proc/self/fd/%d", fd);
        // readlink does not add a terminating NUL, so the string is built from the returned
        // length, and a failed lookup (length -1) falls through to the real write.
        const ssize_t length = readlink(name, target, sizeof target - 1);
        if (length > 0 && std::string(target, static_cast<size_t>(length)).find("prefs.dat") != std::string::npos)
            return errno = ENOSPC, -1;
        return platform::SystemFileOperations().write(fd, data, size);
    };
    // The previous operations are kept and put back after both languages. EXPECT failures do not
    // return early, so the restore is reached.
    const platform::FileOperations system = platform::ReplaceFileOperations(ops);

    for (const bool spanish : {false, true}) {
        SCOPED_TRACE(spanish ? "Spanish" : "English");
        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        SetGlobal("installkey", env.ProgramFolder().c_str());
        TPrefs players(false);
        players.SetString("name", spanish ? "In\xe9s" : "Mira", 0, false);
        players.SetInt("m_bSpanish", spanish ? 1 : 0, 0, false);
        players.SetInt("curuser", 0, -1, false);
        players.SetInt("fullscreen", 0, -1, false);
        // The bytes are kept to check afterwards that the program's failed saves left the file
        // exactly as written.
        const std::string stored = players.WriteChunks();
        file_test::WriteBytes(data + "/prefs.dat", stored);
        ClearFrameworkGlobals();

        platform::Surface told, asked;
        std::string body, question;
        // The first step waits ten sleeps so the save-failed notice is on screen. "\r" then
        // answers it before Start.
        RunSteps({
            {10,
             [&] {
                 told = screen->presenter.LastFrame();
                 body = Shown("savefailedbody");
                 Type("\r");  // OK
             }},
            {20, [&] { Click(512, 376); }},  // Start
            {30, [&] { Mouse(MessageKind::MouseMove, 930, 60); }},
            {10, [&] { Click(930, 60); }},  // Quit
            {10,
             [&] {
                 asked = screen->presenter.LastFrame();
                 question = Shown("savefailedbody");
             }},
        });
        // Destroyed before the checks so the next language starts a new program on its own prefs
        // file.
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        EXPECT_NE(body.find(folder), std::string::npos) << body;
        EXPECT_NE(body.find(spanish ? "No queda espacio en el disco." : "There is no space left on the disk."),
                  std::string::npos)
            << body;
        EXPECT_NE(question.find(spanish ? "Si sale sin guardar" : "If you quit without saving"), std::string::npos)
            << question;
        EXPECT_EQ(file_test::ReadBytes(data + "/prefs.dat"), stored) << "the file stays whole";
        // The log is read from the relative data folder, because TOLVA_USER_DIR was moved there
        // for this test.
        const std::string log = file_test::ReadBytes(data + "/logfile.txt");
        EXPECT_EQ(log.find("Lua error"), std::string::npos) << log;
        EXPECT_EQ(log.find("#####"), std::string::npos) << log;
        const std::string language = spanish ? "_sp" : "_en";
        EXPECT_TRUE(raster_test::MatchesGolden(told, "save_failed" + language, "screens"));
        EXPECT_TRUE(raster_test::MatchesGolden(asked, "quit_unsaved" + language, "screens"));
    }
    platform::ReplaceFileOperations(system);
}

}  // namespace
