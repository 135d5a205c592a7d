// The portal integration against a fake host that reassembles the 8-byte
// pieces into texts and sends codes through the window procedure, on a fake
// clock: the host's view step by step (messages, waiting, running, volume,
// waited time, answers) in each mode, the wire format, the held pump, and the
// full-screen requests of a portal page.
#include "framework/portal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/game_state.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform::MessageKind;
using platform_test::Message;

// PostToParent reassembles 8-byte pieces into texts. Each call adds wParam's four bytes, low byte
// first, then lParam's. A piece holding a zero completes the text before it. SendToHost only
// records its calls.
class FakeHost final : public TPortalHostChannel {
public:
    struct Call {
        uint32_t message;
        uint32_t wParam;
        uint32_t lParam;
        bool operator==(const Call&) const = default;
    };

    void PostToParent(uint32_t message, uint32_t wParam, uint32_t lParam) override
    {
        pieces.push_back({message, wParam, lParam});
        // Byte i of a word is (word >> 8i) & 0xFF. For example, wParam 0x64636261 adds "abcd".
        for (uint32_t word : {wParam, lParam}) {
            for (int i = 0; i < 4; ++i)
                m_partial.push_back(static_cast<char>((word >> (8 * i)) & 0xFF));
        }
        // A piece that holds the terminating zero ends the text.
        const size_t zero = m_partial.find('\0', m_partial.size() - 8);
        if (zero != std::string::npos) {
            m_texts.push_back(m_partial.substr(0, zero));
            m_partial.clear();
        }
    }
    void SendToHost(uint32_t message, uint32_t wParam, uint32_t lParam) override
    {
        sent.push_back({message, wParam, lParam});
    }

    // The texts completed since the last call.
    std::vector<std::string> TakeTexts() { return std::exchange(m_texts, {}); }

    // `pieces` keeps every raw PostToParent call and `sent` every SendToHost call, for tests that
    // check the wire rather than the texts.
    std::vector<Call> pieces;
    std::vector<Call> sent;

private:
    std::string m_partial;
    std::vector<std::string> m_texts;
};

// Ends a pump that would hold for ever (a fault): after many questions it
// posts a quit.
class Watchdog final : public TGameStateHandler {
public:
    explicit Watchdog(platform_test::WindowState& window) : m_window(window) { }
    bool OnValue(const char*, const char*) override { return false; }
    bool IsGameHeld() override
    {
        if (++m_asked == 5000)
            m_window.quitPosted = true;
        return false;
    }

private:
    platform_test::WindowState& m_window;
    int m_asked = 0;
};

// kBoth installs both handlers. kPortalPage starts with "-pq=1" and installs the MSN handler.
enum class Mode { kMsn, kZylom, kBoth, kPortalPage };

class PortalTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPortalState(); }
    // The platform is destroyed before the portal state is reset.
    void TearDown() override
    {
        running.reset();
        ResetPortalState();
    }

    // The timer source is installed before the platform is built, so the platform's clock reads
    // `now`. The master volume is set to 0.75 after the handlers are installed, so a step can tell
    // a silenced 0 from playing sound.
    void Start(Mode mode)
    {
        auto channel = std::make_shared<FakeHost>();
        host = channel.get();
        SetPlatformTimerSource([this] { return now; });
        running = std::make_unique<platform_test::PlatformUnderTest>(env, mode == Mode::kPortalPage ? "-pq=1" : "",
                                                                     platform_test::Parts{}, channel);
        TGameState::Get()->AddHandler(std::make_unique<Watchdog>(running->window));  // asked first
        if (mode == Mode::kMsn || mode == Mode::kBoth || mode == Mode::kPortalPage)
            InstallMsnHandler();
        if (mode == Mode::kZylom || mode == Mode::kBoth)
            InstallZylomHandler();
        Sound().masterVolume = 0.75f;
    }

    platform_test::RecordingSound& Sound() { return *running->standIns.sound; }
    TPlatform& Platform() { return *running->platform; }
    // Hands the code straight to the window procedure, bypassing the fake window's queue.
    void HostCode(int code) { Platform().GetImpl()->WindowProc(Message(MessageKind::HostCode, code)); }

    // Declared first, so it is built before and destroyed after `running`. Its destructor clears
    // the timer source that Start installed.
    platform_test::PlatformEnvironment env;
    // The clock starts at 1000, which is why an idle step expects a timer of 1000.
    uint32_t now = 1000;
    // Start's own shared_ptr to the channel ends with Start, so this pointer stays valid only
    // while the platform keeps the channel.
    FakeHost* host = nullptr;
    platform_test::Log taskLog;  // outlive the platform's tasks
    int taskRuns = 0;
    std::unique_ptr<platform_test::PlatformUnderTest> running;
};

// One step of a host's view: an action, the texts the host received during
// it, and what holds afterwards (only what is given is checked).
struct Step {
    // "set key=value" (through _SetState), "code N" (from the host), "clock N"
    // (the clock moves on N ms), "restart", "menu", "mute" (the questions, the
    // answer "1" or "0"), "get key" (the game state's answer).
    std::string action;
    // The default empty list still counts: every "set" step compares the texts received, so a
    // "set" step that gives none expects none. Other actions are compared only when texts actually
    // arrived.
    std::vector<std::string> texts = {};
    std::optional<bool> waiting = {};
    std::optional<bool> running = {};
    std::optional<float> volume = {};
    std::optional<uint32_t> waited = {};
    std::optional<uint32_t> timer = {};
    std::optional<std::string> answer = {};
};

// One named run of steps in one mode, on a fresh platform and a clock reset to 1000.
struct Scenario {
    const char* name;
    Mode mode;
    std::vector<Step> steps;
};

// 29 characters long, as the wire-format test asserts.
const char kSessionReady[] = "SessionReady(\"<data></data>\")";

// For example, Score(300, 5) gives
// ScoreBroadcast("<game><score>300</score><time>5</time></game>").
std::string Score(int score, int seconds)
{
    return "ScoreBroadcast(\"<game><score>" + std::to_string(score) + "</score><time>" + std::to_string(seconds) +
           "</time></game>\")";
}

std::string Break(int number)
{
    return "GameBreak(\"<data><breakpoint>" + std::to_string(number) + "</breakpoint></data>\")";
}

const std::string kGameEnd = "GameEnd(\"<gamedata></gamedata>\")";

TEST_F(PortalTest, TheHostsViewStepByStep)
{
    // 300 characters. The expected GameReady text cuts the mode to its first 216.
    const std::string longMode(300, 'm');
    // The numbers trace through the clock. In the first scenario, a 300 ms wait ends with waited
    // 300 and a timer of 1300 − 300 = 1000. Later the clock reaches 8300 after 4999, 1 and a 2000
    // ms break, so code 6 gives waited 2300 and timer 8300 − 2300 = 6000. Scores go out at game
    // time 0 and then only after 5000 ms: 4999 is too soon.
    const Scenario scenarios[] = {
        {"MSN: the session, waiting and a game",
         Mode::kMsn,
         {
             // The session waits for the host; not running: no sound.
             {.action = "set sessionready=0",
              .texts = {kSessionReady},
              .waiting = true,
              .running = false,
              .volume = 0.0f,
              .waited = 0u,
              .timer = 1000u},
             {.action = "get held", .answer = "1"},
             {.action = "set sessionready=0", .texts = {}},
             // The platform clock runs on during a wait and falls back after it.
             {.action = "clock 300", .waiting = true, .waited = 0u, .timer = 1300u},
             {.action = "code 5", .waiting = false, .volume = 0.0f, .waited = 300u, .timer = 1000u},
             {.action = "get held", .answer = "0"},
             // The first code 7 starts a game without asking for a restart.
             {.action = "code 7", .running = true, .volume = 0.75f},
             {.action = "restart", .answer = "0"},
             {.action = "set score=100", .texts = {Score(100, 0)}, .waiting = false},
             {.action = "clock 4999"},
             {.action = "set score=200", .texts = {}},
             {.action = "clock 1"},
             {.action = "set score=300", .texts = {Score(300, 5)}},
             // Breaks wait; the game clock stands while waiting.
             {.action = "set breaknow=1", .texts = {Break(1)}, .waiting = true, .volume = 0.0f},
             {.action = "clock 2000"},
             {.action = "code 6", .waiting = false, .volume = 0.75f, .waited = 2300u, .timer = 6000u},
             {.action = "clock 5000"},
             {.action = "set score=1", .texts = {Score(1, 10)}},
             {.action = "set breaknow=1", .texts = {Break(2)}, .waiting = true},
             {.action = "code 9", .waiting = false},
             // A second code 7 asks for a restart; the question takes it.
             {.action = "code 7", .running = true},
             {.action = "restart", .answer = "1"},
             {.action = "restart", .answer = "0"},
             {.action = "code 8"},
             {.action = "restart", .running = true, .answer = "1"},
             // The end of the game: no score while not running.
             {.action = "set gameover=1", .texts = {kGameEnd}, .waiting = true, .running = false},
             {.action = "code 10", .waiting = false, .volume = 0.0f},
             {.action = "clock 6000"},
             {.action = "set score=5", .texts = {}},
             // A jump to the menu starts over: the next code 7 asks for no restart.
             {.action = "code 1"},
             {.action = "menu", .running = false, .answer = "1"},
             {.action = "menu", .answer = "0"},
             {.action = "code 7", .running = true},
             {.action = "restart", .answer = "0"},
             // Codes that mean nothing.
             {.action = "code 0", .waiting = false, .running = true},
             {.action = "code -3", .waiting = false},
             {.action = "code 11", .waiting = false},
             {.action = "get systemmode", .answer = "msn"},
             {.action = "get level", .answer = ""},
             {.action = "set level=4"},
             {.action = "get level", .answer = "4"},
         }},
        {"MSN: a score while no game runs does not restart the interval",
         Mode::kMsn,
         {
             {.action = "code 7", .running = true},
             {.action = "set score=9", .texts = {Score(9, 0)}},
             {.action = "set gameover=1", .texts = {kGameEnd}, .running = false},
             {.action = "code 5"},
             {.action = "clock 6000"},
             {.action = "set score=9", .texts = {}},
             {.action = "code 8"},
             {.action = "restart", .running = true, .answer = "1"},
             {.action = "set score=9", .texts = {Score(9, 6)}},
         }},
        {"MSN: muting, and what else holds the sound off",
         Mode::kMsn,
         {
             {.action = "code 7", .running = true, .volume = 0.75f},
             {.action = "set mute=1", .texts = {}, .volume = 0.0f},
             {.action = "mute", .answer = "1"},
             {.action = "set mute=0", .volume = 0.75f},
             {.action = "mute", .answer = "0"},
             {.action = "set mute=1", .volume = 0.0f},
             {.action = "code 4", .waiting = true, .volume = 0.0f},
             {.action = "set mute=0", .volume = 0.0f},
             {.action = "code 5", .waiting = false, .volume = 0.75f},
             // The host's pause silences without holding the game.
             {.action = "code 2", .waiting = false, .volume = 0.0f},
             {.action = "get held", .answer = "0"},
             {.action = "code 3", .volume = 0.75f},
             // The game's pause: no message in MSN mode.
             {.action = "set pause=1", .texts = {}, .volume = 0.0f},
             {.action = "set pause=0", .texts = {}, .volume = 0.75f},
         }},
        {"Zylom: only code 4 waits",
         Mode::kZylom,
         {
             {.action = "set sessionready=0", .texts = {kSessionReady}, .waiting = false, .volume = 0.75f},
             {.action = "set gamemode=easy",
              .texts = {"GameReady(\"<data><mode>easy</mode></data>\")"},
              .waiting = false},
             {.action = "set breaknow=1", .texts = {Break(1)}, .waiting = false},
             {.action = "set gameover=1", .texts = {kGameEnd}, .waiting = false, .volume = 0.75f},
             {.action = "code 4", .waiting = true, .volume = 0.0f},
             {.action = "get held", .answer = "1"},
             // No "GamePause" while waiting.
             {.action = "set pause=1", .texts = {}},
             {.action = "clock 250"},
             {.action = "code 5", .waiting = false, .volume = 0.0f, .waited = 250u, .timer = 1000u},
             {.action = "set pause=0",
              .texts = {"GamePause(\"<data>false</data>\")"},
              .waiting = false,
              .volume = 0.75f},
             {.action = "set pause=1", .texts = {"GamePause(\"<data>true</data>\")"}, .waiting = false, .volume = 0.0f},
             {.action = "set pause=1", .texts = {}},
             {.action = "set pause=0", .texts = {"GamePause(\"<data>false</data>\")"}, .volume = 0.75f},
             {.action = "code 2", .volume = 0.0f},
             {.action = "code 3", .volume = 0.75f},
             {.action = "get systemmode", .answer = "zylom"},
             {.action = "set gamemode=" + longMode,
              .texts = {"GameReady(\"<data><mode>" + longMode.substr(0, 216) + "</mode></data>\")"}},
         }},
        {"both modes: messages do not wait, the mode is msn",
         Mode::kBoth,
         {
             {.action = "set sessionready=0", .texts = {kSessionReady}, .waiting = false},
             {.action = "get systemmode", .answer = "msn"},
         }},
        {"a portal page: nothing is posted, every attempt to send runs the game",
         Mode::kPortalPage,
         {
             {.action = "set sessionready=0", .texts = {}, .waiting = false, .running = true},
             {.action = "set gameover=1", .texts = {}, .waiting = false, .running = true},
             {.action = "set score=3", .texts = {}},
             {.action = "code 4", .waiting = true},
             {.action = "clock 40"},
             {.action = "code 5", .waiting = false, .waited = 40u},
         }},
    };

    // Each scenario resets the portal state and the clock and builds its own platform, so nothing
    // carries over between scenarios.
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        ResetPortalState();
        now = 1000;
        Start(scenario.mode);
        TGameState* state = TGameState::Get();
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE(step.action);
            const std::string& action = step.action;
            std::optional<std::string> answer;
            // "set score=100" splits at the first '=' into the key "score" and the value "100".
            if (action.rfind("set ", 0) == 0) {
                const size_t equals = action.find('=');
                ScriptSetState(action.substr(4, equals - 4).c_str(), action.substr(equals + 1).c_str());
            } else if (action.rfind("code ", 0) == 0) {
                // std::stoi accepts the sign, so "code -3" sends -3.
                HostCode(std::stoi(action.substr(5)));
            } else if (action.rfind("clock ", 0) == 0) {
                // Only the fake clock moves; nothing else is run.
                now += static_cast<uint32_t>(std::stoul(action.substr(6)));
            } else if (action == "get held") {
                answer = state->IsGameHeld() ? "1" : "0";
            } else if (action.rfind("get ", 0) == 0) {
                answer = state->GetState(action.substr(4).c_str()).CStr();
            } else if (action == "restart") {
                answer = state->QueryRestartMode() ? "1" : "0";
            } else if (action == "menu") {
                answer = state->QueryJumpToMenu() ? "1" : "0";
            } else if (action == "mute") {
                answer = state->QueryMuteGame() ? "1" : "0";
            } else {
                FAIL() << "unknown action";
            }
            // Texts are taken after every step, so texts from one step are never compared against
            // the next.
            const std::vector<std::string> texts = host->TakeTexts();
            if (action.rfind("set ", 0) == 0 || !texts.empty()) {
                EXPECT_EQ(texts, step.texts);
            }
            // Only the expectations a step gives are checked; an unset optional is skipped.
            const PortalState& portal = GetPortalState();
            if (step.waiting) {
                EXPECT_EQ(portal.waiting, *step.waiting);
            }
            if (step.running) {
                EXPECT_EQ(portal.running, *step.running);
            }
            if (step.volume) {
                // Exact comparison holds because the volumes are only ever assigned 0.75 or 0.
                EXPECT_EQ(Sound().masterVolume, *step.volume);
            }
            if (step.waited) {
                EXPECT_EQ(PortalGetWaitedTime(), *step.waited);
            }
            if (step.timer) {
                EXPECT_EQ(Platform().GetTimer(), *step.timer);
            }
            if (step.answer) {
                EXPECT_EQ(answer, step.answer);
            }
        }
        // Destroys this scenario's platform before the next one starts.
        running.reset();
    }
}

TEST_F(PortalTest, TextsGoOutInEightBytePieces)
{
    Start(Mode::kZylom);
    // The 29 characters plus the terminating zero make 30 bytes, which need ceil(30 / 8) = 4
    // pieces.
    PortalSendMessage(kSessionReady, false);
    ASSERT_EQ(std::strlen(kSessionReady), 29u);
    ASSERT_EQ(host->pieces.size(), 4u);
    // Packs four bytes low byte first, matching the wire. For example, "Sess" becomes 0x73736553.
    auto word = [](const char* bytes) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | static_cast<unsigned char>(bytes[i]);
        return value;
    };
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(host->pieces[i].message, 0x0400u);
        EXPECT_EQ(host->pieces[i].wParam, word(kSessionReady + 8 * i));
        EXPECT_EQ(host->pieces[i].lParam, word(kSessionReady + 8 * i + 4));
    }
    // The last: bytes 24 to 28, the terminating zero, then zeros.
    const char last[8] = {'t', 'a', '>', '"', ')', 0, 0, 0};
    EXPECT_EQ(std::memcmp(kSessionReady + 24, last, 5), 0);
    EXPECT_EQ(host->pieces[3].wParam, word(last));
    EXPECT_EQ(host->pieces[3].lParam, word(last + 4));

    // A text of a multiple of 8 gets a piece of zeros of its own; an empty one
    // is that piece alone.
    host->pieces.clear();
    PortalSendMessage("12345678", false);
    PortalSendMessage("", false);
    ASSERT_EQ(host->pieces.size(), 3u);
    EXPECT_EQ(host->pieces[1], (FakeHost::Call{0x0400u, 0u, 0u}));
    EXPECT_EQ(host->pieces[2], (FakeHost::Call{0x0400u, 0u, 0u}));
    // The first text is still pending because nothing took it earlier, so all three arrive
    // together.
    EXPECT_EQ(host->TakeTexts(), (std::vector<std::string>{kSessionReady, "12345678", ""}));
}

TEST_F(PortalTest, WithoutAModeNothingHappens)
{
    Start(Mode::kMsn);
    // Leaves the MSN handler installed with no mode set, so each call below must do nothing.
    ResetPortalState();  // the handler stays, the modes go
    ScriptSetState("sessionready", "0");
    ScriptSetState("mute", "1");
    PortalEnterWait();
    HostCode(7);
    PortalSendMessage("x", true);
    EXPECT_TRUE(host->pieces.empty());
    EXPECT_FALSE(PortalIsWaiting());
    EXPECT_FALSE(GetPortalState().running);
    EXPECT_FALSE(PortalQueryRestartMode());
    EXPECT_EQ(PortalGetWaitedTime(), 0u);
    EXPECT_TRUE(TGameState::Get()->GetState("systemmode") == "");
}

TEST_F(PortalTest, AWaitGivesTheCursorToTheSystemArrowAndBack)
{
    Start(Mode::kMsn);
    platform_test::RecordingDisplay& display = *running->standIns.display;
    // Sets a cursor first and then forgets the resulting calls, so only what the wait does to the
    // cursor is checked.
    Platform().SetCursor(nullptr, 3, 4, false);
    display.cursorImages.clear();
    // Code 4 hides the drawn cursor, shows the system arrow once and pauses the game clock; code 5
    // shows the cursor again and restarts the clock.
    HostCode(4);
    EXPECT_EQ(display.cursorShown, (std::vector<bool>{false}));
    EXPECT_EQ(running->window.systemArrows, 1);
    EXPECT_TRUE(GetPortalState().gameClock.IsPaused());
    HostCode(5);
    EXPECT_EQ(display.cursorShown, (std::vector<bool>{false, true}));
    EXPECT_FALSE(GetPortalState().gameClock.IsPaused());

    // While the game is paused a wait leaves cursor and clock alone.
    ScriptSetState("pause", "1");
    HostCode(4);
    HostCode(5);
    EXPECT_EQ(display.cursorShown.size(), 2u);
    EXPECT_EQ(running->window.systemArrows, 1);
    EXPECT_TRUE(GetPortalState().gameClock.IsPaused());
}

TEST_F(PortalTest, AHeldPumpGivesNoTicksAndEndsOnQuit)
{
    Start(Mode::kMsn);
    Platform().AddTask(new platform_test::RecordingTask(taskLog, taskRuns));

    // The first call says "sessionready": the host now keeps the program
    // waiting. A key goes to the window procedure only; the quit ends the hold.
    running->window.queue.push_back(Message(MessageKind::Char, 'a'));
    // The quit flag is set directly, so PeekMessage hands out the 'a' first and the quit after it.
    // The quit is what ends the held pump.
    running->window.quitPosted = true;
    EXPECT_EQ(running->NextEvent().kind, kEventQuit);
    EXPECT_EQ(host->TakeTexts(), (std::vector<std::string>{kSessionReady}));
    EXPECT_TRUE(PortalIsWaiting());
    EXPECT_EQ(taskRuns, 0);

    // The host's code releases it within the same call.
    running->window.queue.push_back(Message(MessageKind::HostCode, 5));
    // The host code queued here releases the wait during this call, so the same GetEvent runs the
    // task once and returns a tick.
    EXPECT_EQ(running->NextEvent().kind, kEventTick);
    EXPECT_FALSE(PortalIsWaiting());
    EXPECT_EQ(taskRuns, 1);
}

TEST_F(PortalTest, APortalPageAsksItsHostForFullScreen)
{
    Start(Mode::kPortalPage);
    platform_test::RecordingDisplay& display = *running->standIns.display;
    // In portal-page mode the full-screen request goes to the host via SendToHost (1, then 0 for
    // windowed) while the display stays windowed. The platform reports the requested state.
    EXPECT_TRUE(Platform().SetDisplay(1024, 768, true));
    EXPECT_FALSE(display.fullScreen);  // the display itself stays windowed
    EXPECT_TRUE(Platform().IsFullScreen());
    EXPECT_TRUE(Platform().SetFullScreen(false));
    EXPECT_FALSE(Platform().IsFullScreen());
    EXPECT_EQ(host->sent, (std::vector<FakeHost::Call>{{0x0400u, 1u, 0u}, {0x0400u, 0u, 0u}}));
    EXPECT_TRUE(host->pieces.empty());
}

// --- The switches of FrameworkMain --------------------------------------------

struct SwitchRun {
    int handlers = -1;
    bool msn = false;
    bool zylom = false;
};
// A global because RecordPortalModes is a plain function with no captures.
SwitchRun* g_switchRun = nullptr;

// Reads the handler count and both mode flags at the moment FrameworkMain calls it, and returns 0,
// the result the test expects from FrameworkMain.
int RecordPortalModes(TPlatform*, const char*)
{
    g_switchRun->handlers = TGameState::Get()->GetHandlerCount();
    g_switchRun->msn = IsMsnMode();
    g_switchRun->zylom = IsZylomMode();
    return 0;
}

TEST_F(PortalTest, TheSwitchesInstallTheirHandlers)
{
    struct Case {
        const char* line;
        bool withHost;
        int handlers;
        bool msn;
        bool zylom;
        bool ignoredLine;
    };
    // For example, "-msn" without a host channel installs no handler, sets no mode and logs that
    // it is ignored. With a host it installs one handler in MSN mode. "-pq=1" alone also gives MSN
    // mode, and "-msn -pq=1" gives two handlers.
    const Case cases[] = {
        {"-zylom", false, 1, false, true, false},     {"-pq=1", false, 1, true, false, false},
        {"-msn -pq=1", false, 2, true, false, false}, {"-msn -zylom", false, 2, true, true, false},
        {"-msn", false, 0, false, false, true},  // no host would ever answer
        {"-msn", true, 1, true, false, false},        {"", true, 0, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ResetPortalState();
        platform_test::Log log;
        platform_test::StandIns standIns;
        platform_test::WindowState window;
        // The setup is built by hand instead of through PlatformUnderTest because FrameworkMain
        // builds and runs the platform itself.
        TPlatformSetup setup;
        setup.commandLine = c.line;
        setup.skipSingleInstance = true;
        setup.programFile = env.ProgramFile();
        setup.factories = platform_test::RecordingFactories(log, standIns, {});
        setup.createWindow = [&window](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        if (c.withHost)
            setup.hostChannel = std::make_shared<FakeHost>();
        SwitchRun run;
        g_switchRun = &run;
        EXPECT_EQ(FrameworkMain(std::move(setup), RecordPortalModes), 0);
        g_switchRun = nullptr;
        EXPECT_EQ(run.handlers, c.handlers);
        EXPECT_EQ(run.msn, c.msn);
        EXPECT_EQ(run.zylom, c.zylom);
        // The log file is read from the user data folder that PlatformEnvironment pointed
        // TOLVA_USER_DIR at.
        const std::string logText = file_test::ReadBytes(env.temp / "user/logfile.txt");
        EXPECT_EQ(logText.find("-msn is ignored") != std::string::npos, c.ignoredLine) << logText;
    }
}

}  // namespace
