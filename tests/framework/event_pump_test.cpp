// The event pump driven by prepared window messages: the order in which flags
// and messages are reported, the message table, the guards of the mouse
// buttons, activation, full screen and the display's recovery.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "framework/framework_main.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "platform/single_instance.h"
#include "tests/framework/platform_test_support.h"

namespace {

using platform::MessageKind;
using platform::OsMessage;
using platform_test::Message;

class EventPumpTest : public ::testing::Test {
protected:
    void Build(const platform_test::Parts& parts = {})
    {
        TPlatformSetup setup;
        setup.skipSingleInstance = !singleInstance;
        setup.programFile = env.ProgramFile();
        setup.factories = platform_test::RecordingFactories(log, standIns, parts);
        setup.createWindow = [this](const platform::WindowSettings&) {
            return std::unique_ptr<platform::Window>(std::make_unique<platform_test::FakeWindow>(window));
        };
        std::unique_ptr<TPlatformImpl> impl = CreatePlatformImpl(std::move(setup));
        impl->ComputeDataFolders();
        platformObject = std::make_unique<TPlatform>(std::move(impl));
        ASSERT_TRUE(platformObject->CreateMainWindow());
        platformObject->CreateSoundManager();
        platformObject->CreateDisplay();
        SetPlatformTimerSource([this] { return now; });
    }

    void TearDown() override { platformObject.reset(); }

    TEvent Next()
    {
        TEvent event;
        platformObject->GetEvent(event);
        return event;
    }

    int32_t NextKind() { return Next().kind; }

    // The events up to the next tick.
    std::vector<int32_t> UntilTick()
    {
        std::vector<int32_t> kinds;
        for (int i = 0; i < 20; ++i) {
            kinds.push_back(NextKind());
            if (kinds.back() == kEventTick)
                break;
        }
        return kinds;
    }

    void Post(const OsMessage& message) { window.queue.push_back(message); }
    void Post(MessageKind kind, int code = 0) { Post(Message(kind, code)); }

    TPlatformImpl& Impl() { return *platformObject->GetImpl(); }

    platform_test::PlatformEnvironment env;
    platform_test::Log log;
    platform_test::StandIns standIns;
    platform_test::WindowState window;
    std::unique_ptr<TPlatform> platformObject;
    uint32_t now = 1000;
    bool singleInstance = false;  // Build keeps the single-instance rule
    int taskRuns = 0;
};

// A timed task that counts its ticks.
class CountingTask final : public TAnimTask {
public:
    explicit CountingTask(int& ticks) : m_ticks(ticks) { }
    bool OnTick() override
    {
        ++m_ticks;
        return true;
    }

private:
    int& m_ticks;
};

TEST_F(EventPumpTest, IdleCallsTickAndRunTheFrameTasks)
{
    Build();
    int runs = 0;
    platformObject->AddTask(new platform_test::RecordingTask(log, runs));
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(NextKind(), kEventTick);
        EXPECT_EQ(runs, i);
        EXPECT_EQ(standIns.sound->notifications, i);
    }
}

TEST_F(EventPumpTest, FlagsAndMessagesComeInTheirFixedOrder)
{
    Build();
    // Everything at once: a display reset raised by the display, the program
    // sent to the background, a close request, the mouse leaving, a paint and
    // a key.
    Impl().RaiseDisplayReset();
    Post(MessageKind::ActivateApp, 0);  // sent: straight to the window procedure
    Post(MessageKind::Close);           // sent
    Post(MessageKind::MouseLeave);      // posted
    Post(MessageKind::Paint);
    OsMessage key = Message(MessageKind::KeyDown, 'A');
    Post(key);
    window.cursorX = 12;
    standIns.display->cursorX = 33;
    standIns.display->cursorY = 44;

    std::vector<std::pair<int32_t, int32_t>> seen;  // kind, data
    for (int i = 0; i < 10; ++i) {
        TEvent event = Next();
        seen.push_back({event.kind, event.data});
        if (event.kind == kEventMouseLeave) {
            EXPECT_EQ(event.x, 33);  // the pointer as the display reports it
            EXPECT_EQ(event.y, 44);
        }
    }
    const std::vector<std::pair<int32_t, int32_t>> expected = {
        {kEventDisplayReset, 0}, {kEventNone, 0},  // the leave notice itself; activation and close went by on the way
        {kEventActivate, 0},                       // the window's activation
        {kEventActivate, 0},                       // the application's activation
        {kEventClose, 0},        {kEventMouseLeave, 0}, {kEventPaint, 0},  // the paint message
        {kEventPaint, 0},                                                  // the repaint the window procedure asked for
        {kEventKeyDown, 'A'},    {kEventTick, 0},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(standIns.display->frameCountResets, 1);  // the program went inactive
    EXPECT_EQ(standIns.script->cancelled, 1);          // a close stops a movie
    EXPECT_EQ(standIns.display->erases, 1);
}

TEST_F(EventPumpTest, OneExposeGivesTwoPaintsWithAWindowManager)
{
    struct Case {
        bool windowManager;
        bool display;
        std::vector<int32_t> kinds;
        int backgrounds;  // frames the window cleared itself
    };
    const Case cases[] = {
        {true, true, {kEventPaint, kEventPaint, kEventTick}, 0},
        {true, false, {kEventPaint, kEventPaint, kEventTick}, 1},
        {false, false, {kEventPaint, kEventTick}, 1},
    };
    for (const Case& c : cases) {
        platformObject.reset();
        window = platform_test::WindowState{};
        platform_test::Parts parts;
        parts.windowManager = c.windowManager;
        parts.display = c.display;
        Build(parts);
        Post(MessageKind::Paint);
        std::vector<int32_t> kinds;
        for (size_t i = 0; i < c.kinds.size(); ++i)
            kinds.push_back(NextKind());
        EXPECT_EQ(kinds, c.kinds) << "window manager " << c.windowManager << " display " << c.display;
        EXPECT_EQ(window.paintBackgrounds, c.backgrounds);
        if (c.windowManager) {
            EXPECT_EQ(standIns.windowManager->invalidations, 1);
        }
    }
}

TEST_F(EventPumpTest, CloseIsARequestNotAQuit)
{
    Build();
    Post(MessageKind::Close);
    EXPECT_EQ(NextKind(), kEventTick);  // the close went to the window procedure
    EXPECT_EQ(NextKind(), kEventClose);
    EXPECT_TRUE(window.exists);
    EXPECT_FALSE(window.quitPosted);
    EXPECT_EQ(NextKind(), kEventTick);  // reported once

    platformObject->PostQuit(0);
    EXPECT_EQ(NextKind(), kEventQuit);
    Post(MessageKind::Destroy);  // a destroyed window asks for a quit
    EXPECT_EQ(NextKind(), kEventQuit);
}

TEST_F(EventPumpTest, MessageTable)
{
    Build();
    struct Case {
        const char* what;
        OsMessage message;
        int heldModifiers;
        int32_t kind;
        int32_t data;
        int32_t modifiers;
    };
    auto mouse = [](MessageKind kind, int code, bool shift, bool control) {
        OsMessage message = Message(kind, code);
        message.shift = shift;
        message.control = control;
        message.x = 999;  // the position comes from the display, not the message
        return message;
    };
    auto key = [](MessageKind kind, int code, bool extended, bool alt = false) {
        OsMessage message = Message(kind, code);
        message.extended = extended;
        message.alt = alt;
        return message;
    };
    using platform::kKeyControl;
    using platform::kKeyShift;
    const Case cases[] = {
        {"left down", mouse(MessageKind::LButtonDown, 0, true, true), 0, kEventMouseDown, 0, 3},
        {"left up", mouse(MessageKind::LButtonUp, 0, true, false), 0, kEventMouseUp, 0, 0},
        {"right down", mouse(MessageKind::RButtonDown, 0, false, true), 0, kEventMouseButton, kButtonRightDown, 2},
        {"right up", mouse(MessageKind::RButtonUp, 0, true, true), 0, kEventMouseButton, kButtonRightUp, 0},
        {"middle down", mouse(MessageKind::MButtonDown, 0, true, false), 0, kEventMouseButton, kButtonMiddleDown, 1},
        {"middle up", mouse(MessageKind::MButtonUp, 0, false, false), 0, kEventMouseButton, kButtonMiddleUp, 0},
        {"first extra", mouse(MessageKind::XButtonDown, 1, true, true), 0, kEventMouseButton, kButtonExtra1Down, 0},
        {"second extra", mouse(MessageKind::XButtonDown, 2, false, false), 0, kEventMouseButton, kButtonExtra2Down, 0},
        {"extra up", mouse(MessageKind::XButtonUp, 1, false, false), 0, kEventNone, 0, 0},
        {"wheel away", mouse(MessageKind::MouseWheel, 120, false, true), 0, kEventMouseButton, kButtonWheelForward, 2},
        {"wheel towards", mouse(MessageKind::MouseWheel, -120, true, false), 0, kEventMouseButton, kButtonWheelBackward,
         1},
        {"wheel zero", mouse(MessageKind::MouseWheel, 0, false, false), 0, kEventMouseButton, kButtonWheelBackward, 0},
        {"key", key(MessageKind::KeyDown, 'A', false), kKeyControl, kEventKeyDown, 'A', 2},
        {"extended key", key(MessageKind::KeyDown, 0x25, true), kKeyShift, kEventKeyDown, 0x25, 9},
        {"Insert", key(MessageKind::KeyDown, 0x2D, true), 0, kEventNone, 0, 0},
        {"Shift+Insert", key(MessageKind::KeyDown, 0x2D, false), kKeyShift, kEventKeyDown, 0x2D, 1},
        {"Shift+Insert, extended", key(MessageKind::KeyDown, 0x2D, true), kKeyShift, kEventKeyDown, 0x2D, 9},
        {"Ctrl+Shift+Insert", key(MessageKind::KeyDown, 0x2D, false), kKeyShift | kKeyControl, kEventNone, 0, 0},
        {"Ctrl+Insert", key(MessageKind::KeyDown, 0x2D, false), kKeyControl, kEventNone, 0, 0},
        {"F10", key(MessageKind::SysKeyDown, 0x79, false), 0, kEventKeyDown, 0x79, 0},
        {"Alt+X", key(MessageKind::SysKeyDown, 'X', false, true), kKeyShift, kEventKeyDown, 'X', 5},
        {"Alt+Insert", key(MessageKind::SysKeyDown, 0x2D, true, true), 0, kEventKeyDown, 0x2D, 12},
        {"key up", key(MessageKind::KeyUp, 'A', false), 0, kEventKeyUp, 'A', 0},
        {"key up with Alt", key(MessageKind::SysKeyUp, 'A', false, true), 0, kEventNone, 0, 0},
        {"character", Message(MessageKind::Char, 0xE9), 0, kEventChar, 0xE9, 0},
        {"quit", Message(MessageKind::Quit), 0, kEventQuit, 0, 0},
        {"capture taken", Message(MessageKind::CaptureChanged, 0), 0, kEventMouseLeave, 0, 0},
        {"capture gained", Message(MessageKind::CaptureChanged, 1), 0, kEventNone, 0, 0},
        {"timer", Message(MessageKind::Timer), 0, kEventNone, 0, 0},
    };
    standIns.display->cursorX = 70000;  // stored as a 16-bit value
    standIns.display->cursorY = -3;
    for (const Case& c : cases) {
        window.modifiers = c.heldModifiers;
        Post(c.message);
        TEvent event = Next();
        EXPECT_EQ(event.kind, c.kind) << c.what;
        EXPECT_EQ(event.data, c.data) << c.what;
        EXPECT_EQ(event.modifiers, c.modifiers) << c.what;
        if (c.kind >= kEventMouseDown && c.kind <= kEventMouseHover && c.message.kind != MessageKind::CaptureChanged) {
            EXPECT_EQ(event.x, 70000 - 65536) << c.what;
            EXPECT_EQ(event.y, -3) << c.what;
        }
        if (c.message.kind == MessageKind::CaptureChanged) {
            EXPECT_EQ(event.x, 0) << c.what;
        }
    }
    // Buttons down take the capture, buttons up give it back.
    EXPECT_EQ(window.captures, 5);
    EXPECT_EQ(window.releases, 3);
}

TEST_F(EventPumpTest, TheClickThatActivatesTheWindowIsDropped)
{
    Build();
    // The activation click and its release, within 400 ms: both dropped.
    Post(MessageKind::MouseActivate);
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventNone);
    EXPECT_EQ(window.captures, 0);
    now += 100;
    Post(MessageKind::LButtonUp);
    EXPECT_EQ(NextKind(), kEventNone);
    // The release ended the guard: the next click counts at once.
    now += 10;
    Post(MessageKind::RButtonDown);
    EXPECT_EQ(NextKind(), kEventMouseButton);

    // Without a release, the guard holds for 400 ms and drops wheel turns too.
    Post(MessageKind::MouseActivate);
    Post(MessageKind::MouseWheel, 120);
    EXPECT_EQ(NextKind(), kEventNone);
    now += 399;
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventNone);
    now += 1;
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventMouseDown);

    // While a movie plays the guard is off; mouse buttons may be blocked.
    Post(MessageKind::MouseActivate);
    standIns.windowManager->drawingSuspended = true;
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventMouseDown);
    standIns.windowManager->mouseBlocked = true;
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventNone);
    Post(MessageKind::MouseMove);
    EXPECT_EQ(NextKind(), kEventMouseMove);  // moves are never blocked
}

TEST_F(EventPumpTest, InsideAParentWindowClicksDoNotActivate)
{
    Build();
    Impl().SetEmbedded(true);
    Post(MessageKind::MouseActivate);
    Post(MessageKind::LButtonDown);
    EXPECT_EQ(NextKind(), kEventMouseDown);
    EXPECT_EQ(window.focusCalls, 1);  // an embedded window takes the focus on a click
    Post(MessageKind::RButtonDown);
    EXPECT_EQ(NextKind(), kEventMouseButton);  // reported, never passed on
}

TEST_F(EventPumpTest, AltEnterAndAltF1)
{
    auto altKey = [](int code) {
        OsMessage message = Message(MessageKind::SysKeyDown, code);
        message.alt = true;
        return message;
    };
    {
        platform_test::Parts parts;
        parts.display = false;
        Build(parts);
        // No display back end: the window itself switches.
        Post(altKey(0x0D));
        TEvent event = Next();
        EXPECT_EQ(event.kind, kEventDisplayModeChanged);
        EXPECT_EQ(event.data, 1);
        EXPECT_TRUE(window.fullScreen);
        Post(altKey(0x0D));
        event = Next();
        EXPECT_EQ(event.data, 0);
        EXPECT_FALSE(window.fullScreen);
    }
    platformObject.reset();
    Build();
    Post(altKey(0x0D));
    TEvent event = Next();
    EXPECT_EQ(event.kind, kEventDisplayModeChanged);
    EXPECT_EQ(event.data, 1);
    EXPECT_EQ(standIns.display->resets, std::vector<bool>{true});

    Post(altKey(0x70));
    EXPECT_EQ(NextKind(), kEventNone);
    EXPECT_EQ(standIns.display->overlayToggles, 1);

    // Inside a parent window without a portal page, Alt+Enter does nothing.
    Impl().SetEmbedded(true);
    Post(altKey(0x0D));
    EXPECT_EQ(NextKind(), kEventNone);
    EXPECT_EQ(standIns.display->resets.size(), 1u);
}

TEST_F(EventPumpTest, HoverAndLeaveTracking)
{
    Build();
    Post(MessageKind::MouseMove);
    Post(MessageKind::MouseMove);
    EXPECT_EQ(NextKind(), kEventMouseMove);
    EXPECT_EQ(NextKind(), kEventMouseMove);
    EXPECT_EQ(window.hoverRequests, 1);  // asked once while tracking
    EXPECT_EQ(window.leaveRequests, 1);
    EXPECT_EQ(standIns.display->tracked.size(), 2u);  // the cursor follows

    Post(MessageKind::MouseHover);
    EXPECT_EQ(NextKind(), kEventMouseHover);
    EXPECT_EQ(window.hoverRequests, 2);  // the next notice

    Post(MessageKind::Paint);  // painting ends hover tracking
    Next();
    Next();
    Post(MessageKind::MouseMove);
    Next();
    EXPECT_EQ(window.hoverRequests, 3);
    EXPECT_EQ(window.leaveRequests, 1);

    Post(MessageKind::MouseLeave);  // both end when the mouse leaves
    EXPECT_EQ(NextKind(), kEventNone);
    EXPECT_EQ(NextKind(), kEventMouseLeave);
    Post(MessageKind::MouseMove);
    Next();
    EXPECT_EQ(window.hoverRequests, 4);
    EXPECT_EQ(window.leaveRequests, 2);
}

TEST_F(EventPumpTest, ActivationWindowedAndFullScreen)
{
    Build();
    // Windowed: the program goes to the background and comes back.
    Post(MessageKind::ActivateApp, 0);
    EXPECT_EQ(Next().kind, kEventTick);
    TEvent event = Next();
    EXPECT_EQ(event.kind, kEventActivate);
    EXPECT_EQ(event.data, 0);
    EXPECT_FALSE(Impl().IsSuspended());
    EXPECT_GE(standIns.sound->disables, 1);
    EXPECT_EQ(Next().data, 0);
    EXPECT_EQ(NextKind(), kEventTick);
    Post(MessageKind::ActivateApp, 1);
    Next();
    EXPECT_EQ(Next().data, 1);
    EXPECT_EQ(Next().data, 1);
    EXPECT_GE(standIns.sound->enables, 1);

    // Full screen: going to the background suspends the program.
    standIns.display->fullScreen = true;
    Post(MessageKind::ActivateApp, 0);
    Next();
    EXPECT_TRUE(Impl().IsSuspended());
    EXPECT_EQ(Next().kind, kEventActivate);
    EXPECT_EQ(Next().kind, kEventActivate);
    Post(MessageKind::ActivateApp, 1);
    Next();
    EXPECT_FALSE(Impl().IsSuspended());
    EXPECT_TRUE(Impl().IsActive());

    // In full screen an unforced change keeps the flag.
    Impl().SetActive(false, false);
    EXPECT_TRUE(Impl().IsActive());
    Impl().SetActive(false, true);
    EXPECT_FALSE(Impl().IsActive());
}

TEST_F(EventPumpTest, MinimisingSuspendsAndRestoringResumes)
{
    Build();
    OsMessage minimised = Message(MessageKind::WindowPosChanged);
    minimised.x = minimised.y = platform::kMinimizedPosition;
    minimised.width = 1024;
    minimised.height = 768;
    Post(minimised);
    Post(MessageKind::Size, platform::kSizeMinimized);
    EXPECT_EQ(UntilTick(), (std::vector<int32_t>{kEventTick}));
    EXPECT_TRUE(Impl().IsSuspended());
    EXPECT_FALSE(Impl().IsAppActive());
    EXPECT_FALSE(Impl().IsActive());

    OsMessage restored = minimised;
    restored.x = 10;
    restored.y = 20;
    Post(restored);
    Post(MessageKind::Size, platform::kSizeRestored);
    // The pending activation reports come first; the queue after them.
    EXPECT_EQ(UntilTick(), (std::vector<int32_t>{kEventActivate, kEventActivate, kEventTick}));
    EXPECT_FALSE(Impl().IsSuspended());
    EXPECT_TRUE(Impl().IsAppActive());
    EXPECT_TRUE(Impl().IsActive());
}

TEST_F(EventPumpTest, ALostDisplayIsRestoredAndOnlyAQuitGetsThrough)
{
    Build();
    standIns.display->deviceReady = false;
    Post(MessageKind::KeyDown, 'A');
    EXPECT_EQ(NextKind(), kEventNone);  // restore instead of the key
    EXPECT_EQ(standIns.display->restores, 1);
    platformObject->PostQuit(0);
    EXPECT_EQ(NextKind(), kEventQuit);  // past the waiting key
    EXPECT_EQ(window.queue.size(), 1u);

    // Suspended (full screen in the background): no restore; events flow.
    window.queue.clear();
    standIns.display->deviceReady = true;
    standIns.display->fullScreen = true;
    Post(MessageKind::ActivateApp, 0);
    EXPECT_EQ(NextKind(), kEventTick);
    EXPECT_TRUE(Impl().IsSuspended());
    standIns.display->deviceReady = false;
    const int restores = standIns.display->restores;
    EXPECT_EQ(NextKind(), kEventActivate);
    EXPECT_EQ(NextKind(), kEventActivate);
    Post(MessageKind::KeyDown, 'B');
    EXPECT_EQ(NextKind(), kEventKeyDown);
    EXPECT_EQ(standIns.display->restores, restores);

    // The desktop's mode changing while inactive is read again.
    Post(MessageKind::DisplayChange);
    Next();
    EXPECT_EQ(standIns.display->desktopReads, 1);
}

// --- Sleeping while nothing is due ----------------------------------------------------

// After a tick the pump sleeps until the earliest thing due. The clock is the
// test's; `sinceTick` passes after the tick before the wait is asked for.
TEST_F(EventPumpTest, TheWaitAfterATickIsTheTimeUntilTheEarliestThingDue)
{
    int ticks = 0;
    struct Case {
        const char* what;
        std::function<void()> setUp;
        uint32_t sinceTick;
        uint32_t wait;
    };
    auto timed = [this, &ticks](int32_t delay, bool repeat) {
        auto* task = new CountingTask(ticks);
        task->Start(delay, repeat, true, false);
        platformObject->AddTask(task);
    };
    const Case cases[] = {
        {"nothing due: block", [] {}, 0, platform::kWaitForever},
        {"a task in 30 ms", [&] { timed(30, false); }, 0, 30},
        {"a task in 30 ms, 10 ms after the tick", [&] { timed(30, false); }, 10, 20},
        {"a script's task, due on every pass", [&] { timed(0, true); }, 0, 12},
        {"a script's task, 5 ms after the tick", [&] { timed(0, true); }, 5, 7},
        {"a script's task, 20 ms after the tick", [&] { timed(0, true); }, 20, 0},
        {"a plain task is due on every pass",
         [this] { platformObject->AddTask(new platform_test::RecordingTask(log, taskRuns)); }, 0, 12},
        {"an invalidated frame in 7 ms", [this] { standIns.windowManager->delay = 7; }, 0, 7},
        {"a frame the display was not ready for", [this] { standIns.windowManager->everyPass = true; }, 3, 9},
        {"the hover notice", [this] { window.messageDelay = 400; }, 0, 400},
        {"the window's timer", [this] { window.messageDelay = 250; }, 0, 250},
        {"the earliest of several",
         [&] {
             timed(30, false);
             standIns.windowManager->delay = 16;
             window.messageDelay = 9;
         },
         0, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platformObject.reset();
        window = platform_test::WindowState{};
        now = 1000;
        Build();
        c.setUp();
        EXPECT_EQ(NextKind(), kEventTick);
        now += c.sinceTick;
        EXPECT_EQ(Impl().GetWait(), c.wait);

        // The pump sleeps that long (not at all when something is due now);
        // the fake window's sleep ends at once, as if the time were up, and a
        // tick follows.
        EXPECT_EQ(NextKind(), kEventTick);
        EXPECT_EQ(window.waits, c.wait == 0 ? std::vector<uint32_t>{} : std::vector<uint32_t>{c.wait});
    }
}

TEST_F(EventPumpTest, OnlyAPassWithNothingToDoSleeps)
{
    Build();
    EXPECT_EQ(NextKind(), kEventTick);  // the first call ticks at once

    // Any other event, a sent message included, is followed by a tick at once.
    Post(MessageKind::KeyDown, 'A');
    EXPECT_EQ(NextKind(), kEventKeyDown);
    EXPECT_EQ(NextKind(), kEventTick);
    Post(MessageKind::ActivateApp, 0);
    EXPECT_EQ(NextKind(), kEventTick);
    EXPECT_TRUE(window.waits.empty());
    EXPECT_EQ(NextKind(), kEventActivate);

    // A message that arrives during the sleep is the next event.
    EXPECT_EQ(NextKind(), kEventActivate);
    EXPECT_EQ(NextKind(), kEventTick);
    window.wait = [this](uint32_t) {
        Post(MessageKind::KeyDown, 'B');
        return true;
    };
    TEvent event = Next();
    EXPECT_EQ(event.kind, kEventKeyDown);
    EXPECT_EQ(event.data, 'B');
    EXPECT_EQ(window.waits, (std::vector<uint32_t>{platform::kWaitForever}));
}

// The sound output starts when the pump first has nothing to do (the first
// frame is out), before that first sleep, and only then.
TEST_F(EventPumpTest, SoundOutputStartsOnceAtTheFirstIdleMoment)
{
    Build();
    std::vector<int> startsAtWait;
    window.wait = [this, &startsAtWait](uint32_t) {
        startsAtWait.push_back(standIns.sound->outputStarts);
        return false;
    };
    Post(MessageKind::KeyDown, 'A');
    EXPECT_EQ(NextKind(), kEventKeyDown);
    EXPECT_EQ(NextKind(), kEventTick);
    EXPECT_EQ(standIns.sound->outputStarts, 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(NextKind(), kEventTick);
    EXPECT_EQ(standIns.sound->outputStarts, 1);
    EXPECT_EQ(startsAtWait, (std::vector<int>{1, 1, 1}));
}

// The pump's sleeps pass the test's time: a task that asks to run on every
// pass runs once per frame interval.
TEST_F(EventPumpTest, ATaskDueOnEveryPassRunsOncePerFrameInterval)
{
    Build();
    window.wait = [this](uint32_t timeout) {
        now += timeout;
        return false;
    };
    int ticks = 0;
    auto* task = new CountingTask(ticks);
    task->Start(0, true, true, false);
    platformObject->AddTask(task);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(NextKind(), kEventTick);
    EXPECT_EQ(ticks, 11);
    EXPECT_EQ(now, 1000u + 10 * TPlatformImpl::kEveryPassInterval);
}

// A second instance's request wakes the sleeping pump at once, and the
// window comes to the front.
TEST_F(EventPumpTest, ARaiseRequestWakesASleepingPump)
{
    singleInstance = true;
    Build();
    std::mutex mutex;
    std::condition_variable changed;
    bool sleeping = false;
    bool woken = false;
    window.wake = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        woken = true;
        changed.notify_all();
    };
    // Sleeps until woken; the limit only keeps a broken wake-up from hanging.
    bool wokenInTime = false;
    window.wait = [&](uint32_t) {
        std::unique_lock<std::mutex> lock(mutex);
        sleeping = true;
        changed.notify_all();
        wokenInTime = changed.wait_for(lock, std::chrono::seconds(20), [&] { return woken; });
        return wokenInTime;
    };
    EXPECT_EQ(NextKind(), kEventTick);

    const TSharedString& name = Impl().GetMutexName();
    std::thread second([&] {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return sleeping; });
        lock.unlock();
        EXPECT_TRUE(platform::SingleInstance::AskToRaise(std::string(name.CStr(), name.Length())));
    });
    EXPECT_EQ(NextKind(), kEventTick);
    second.join();
    EXPECT_TRUE(wokenInTime);
    EXPECT_EQ(window.waits, (std::vector<uint32_t>{platform::kWaitForever}));
    EXPECT_EQ(window.raises, 1);
}

}  // namespace
