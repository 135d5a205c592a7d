// Full screen on a virtual X server (Xvfb) with no window manager, read back
// from the server as a user would see it. The program: full screen covers the
// display and shows the frame (the quit question's panel is not black),
// keeping its 4:3 shape with black above and below, without loading OpenGL;
// Alt+Enter makes it a window of the frame's size that shows the frame, and
// full screen again. The platform's window, in this process: it covers the
// screen itself and counts as in front while nobody hands out the focus, and
// where a window manager refuses the full-screen size it stays as it was.
// Frames shown through memory shared with the server, read back the same way,
// also where another window passed over the window and went away.
// Skipped where Xvfb (or, for the program's cases, the program) is missing.
#include <gtest/gtest.h>
// Xlib after the test framework: its macros (None, Bool) are names there.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/presenter.h"
#include "platform/window.h"
#include "platform/x11_shm_output.h"
#include "tests/framework/file_test_support.h"
#include "tests/framework/find_program.h"

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 1024;
// How long the program or the server may take to show what a test waits for
// on a busy machine (a wait ends as soon as it is seen).
constexpr auto kPatience = 60s;

using test_support::FindProgram;

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done())
            return true;
        std::this_thread::sleep_for(20ms);
    }
    return done();
}

void Stop(pid_t pid)
{
    if (pid <= 0)
        return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(20ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The OpenGL libraries mapped into the process.
std::vector<std::string> OpenGlLibraries(pid_t pid)
{
    std::vector<std::string> found;
    const std::string maps = file_test::ReadBytes("/proc/" + std::to_string(pid) + "/maps");
    for (const char* name : {"libGL.so", "libGLX", "libEGL", "libLLVM", "_dri.so"}) {
        if (maps.find(name) != std::string::npos)
            found.push_back(name);
    }
    return found;
}

int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}  // windows come and go while we look

// A virtual X server of the test's own, read back through a connection of
// the test's own.
class VirtualXServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty())
            GTEST_SKIP() << "Xvfb is not installed";
        StartServer(xvfb);
        ASSERT_NE(display, nullptr) << "Xvfb did not start";
        XSetErrorHandler(IgnoreErrors);
    }

    void TearDown() override
    {
        if (display != nullptr)
            XCloseDisplay(display);
        Stop(serverPid);
    }

    void StartServer(const std::string& xvfb)
    {
        int channel[2];
        ASSERT_EQ(pipe(channel), 0);
        serverPid = fork();
        if (serverPid == 0) {
            close(channel[0]);
            const std::string fd = std::to_string(channel[1]);
            const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
            freopen("/dev/null", "w", stderr);
            execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(channel[1]);
        std::string number;
        char c = 0;
        while (read(channel[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(channel[0]);
        if (number.empty())
            return;
        displayName = ":" + number;
        display = XOpenDisplay(displayName.c_str());
    }

    // The one shown top-level window.
    Window ShownWindow()
    {
        Window root = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        Window found = 0;
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes attributes;
                if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
                    attributes.map_state == IsViewable && attributes.width >= 64 && attributes.height >= 64)
                    found = children[i];
            }
            if (children != nullptr)
                XFree(children);
        }
        return found;
    }

    // The window's place on the screen: x, y, width, height.
    std::vector<int> Geometry(Window window)
    {
        XWindowAttributes attributes;
        int x = 0;
        int y = 0;
        Window child = 0;
        if (XGetWindowAttributes(display, window, &attributes) == 0 ||
            !XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child))
            return {};
        return {x, y, attributes.width, attributes.height};
    }

    // Waits until the window is at `expected`; `seen` is where it was last.
    bool WaitForPlace(Window window, const std::vector<int>& expected, std::vector<int>& seen)
    {
        return WaitFor(
            [&] {
                seen = Geometry(window);
                return seen == expected;
            },
            kPatience);
    }

    // The screen's pixel (0xRRGGBB) as the server shows it.
    unsigned long ScreenPixel(int x, int y)
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        const unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
        XDestroyImage(image);
        return pixel;
    }

    // What a user closing the window sends: the window manager's close request.
    void AskToClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, window, False, NoEventMask, &event);
        XFlush(display);
    }

    void SendKey(Window window, KeySym symbol, bool press, unsigned state)
    {
        XEvent event{};
        event.xkey.type = press ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow(display);
        event.xkey.time = CurrentTime;
        event.xkey.x = event.xkey.y = 10;
        event.xkey.x_root = event.xkey.y_root = 10;
        event.xkey.same_screen = True;
        event.xkey.state = state;
        event.xkey.keycode = XKeysymToKeycode(display, symbol);
        XSendEvent(display, window, True, press ? KeyPressMask : KeyReleaseMask, &event);
        XFlush(display);
    }

    void PressAltEnter(Window window)
    {
        SendKey(window, XK_Alt_L, true, 0);
        SendKey(window, XK_Return, true, Mod1Mask);
        SendKey(window, XK_Return, false, Mod1Mask);
        SendKey(window, XK_Alt_L, false, Mod1Mask);
    }

    std::string displayName;
    Display* display = nullptr;
    pid_t serverPid = -1;
};

// The program started on the server with a home of its own.
class X11FullScreenTest : public VirtualXServerTest {
protected:
    void SetUp() override
    {
#ifndef TOLVA_PROGRAM
        GTEST_SKIP() << "the program is not part of this build";
#else
        program = TOLVA_PROGRAM;
        if (access(program.c_str(), X_OK) != 0)
            GTEST_SKIP() << program << " is not built";
#endif
        VirtualXServerTest::SetUp();
    }

    void TearDown() override
    {
        Stop(programPid);
        VirtualXServerTest::TearDown();
    }

    void StartProgram()
    {
        programPid = fork();
        if (programPid == 0) {
            setenv("DISPLAY", displayName.c_str(), 1);
            unsetenv("SDL_VIDEODRIVER");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            setenv("HOME", home.Path().c_str(), 1);
            setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", home.Path().c_str(), 1);
            freopen("/dev/null", "w", stdout);
            freopen("/dev/null", "w", stderr);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }

    std::string program;
    file_test::TempFolder home;
    pid_t programPid = -1;
};

TEST_F(X11FullScreenTest, FullScreenWithoutAWindowManagerShowsTheFrame)
{
    StartProgram();
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = ShownWindow()) != 0; }, kPatience)) << "no window was shown";
    // Full screen covers the display.
    std::vector<int> place;
    ASSERT_TRUE(WaitForPlace(window, {0, 0, kScreenWidth, kScreenHeight}, place))
        << "the window is at " << ::testing::PrintToString(place);

    // The quit question's panel, in the middle of the screen, shows.
    AskToClose(window);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kScreenWidth / 2, kScreenHeight / 2) != 0; }, kPatience))
        << "the screen stays black";
    // The 4:3 frame scaled to 1280 x 960, with 32 black rows above and below.
    EXPECT_EQ(ScreenPixel(kScreenWidth / 2, 10), 0u);
    EXPECT_EQ(ScreenPixel(kScreenWidth / 2, kScreenHeight - 10), 0u);
    // Shown without loading a 3D stack.
    EXPECT_EQ(OpenGlLibraries(programPid), std::vector<std::string>{});
}

TEST_F(X11FullScreenTest, AltEnterTogglesBetweenAWindowAndFullScreen)
{
    StartProgram();
    Window window = 0;
    ASSERT_TRUE(WaitFor([&] { return (window = ShownWindow()) != 0; }, kPatience)) << "no window was shown";
    const std::vector<int> fullScreen{0, 0, kScreenWidth, kScreenHeight};
    std::vector<int> place;
    ASSERT_TRUE(WaitForPlace(window, fullScreen, place)) << "the window is at " << ::testing::PrintToString(place);

    // A window of the frame's size, centred on the screen.
    PressAltEnter(window);
    const std::vector<int> windowed{(kScreenWidth - 1024) / 2, (kScreenHeight - 768) / 2, 1024, 768};
    EXPECT_TRUE(WaitForPlace(window, windowed, place)) << "the window is at " << ::testing::PrintToString(place);
    // It shows the frame: the quit question's panel in its middle.
    AskToClose(window);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kScreenWidth / 2, kScreenHeight / 2) != 0; }, kPatience))
        << "the window stays black";

    // Full screen again.
    PressAltEnter(window);
    EXPECT_TRUE(WaitForPlace(window, fullScreen, place)) << "the window is at " << ::testing::PrintToString(place);
    EXPECT_TRUE(WaitFor([&] { return ScreenPixel(kScreenWidth / 2, kScreenHeight / 2) != 0; }, kPatience));
}

// The platform's SDL window on the server, made in this process.
class X11WindowTest : public VirtualXServerTest {
protected:
    void SetUp() override
    {
        VirtualXServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Keep("DISPLAY", displayName.c_str());
        Keep("SDL_VIDEODRIVER", "x11");
        std::string error;
        window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
        ASSERT_TRUE(window) << error;
    }

    void TearDown() override
    {
        window.reset();
        for (const auto& [name, value] : kept) {
            if (value.has_value())
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        VirtualXServerTest::TearDown();
    }

    void Keep(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        kept.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value, 1);
    }

    // Waits until the window is at `expected` (SDL reading the server's
    // notices meanwhile); `seen` is where it was last.
    bool WindowAt(const std::vector<int>& expected, std::vector<int>& seen)
    {
        return WaitFor(
            [&] {
                while (window->PeekMessage(message)) { }
                const Window shown = ShownWindow();
                seen = shown != 0 ? Geometry(shown) : std::vector<int>{};
                return seen == expected;
            },
            kPatience);
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> kept;
    std::unique_ptr<platform::Window> window;
    platform::OsMessage message;
};

// A window manager that maps windows and gives them the focus, and lets them
// take any size up to a width, refusing wider ones.
class RefusingWindowManager {
public:
    RefusingWindowManager(const std::string& displayName, int widest) : m_widest(widest)
    {
        m_display = XOpenDisplay(displayName.c_str());
        if (m_display == nullptr)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureRedirectMask | SubstructureNotifyMask);
        XSync(m_display, False);
        m_thread = std::thread([this] { Run(); });
    }
    ~RefusingWindowManager()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display != nullptr)
            XCloseDisplay(m_display);
    }

    bool Runs() const { return m_display != nullptr; }

private:
    void Run()
    {
        while (!m_stop) {
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                if (event.type == MapRequest) {
                    XMapWindow(m_display, event.xmaprequest.window);
                    XSetInputFocus(m_display, event.xmaprequest.window, RevertToPointerRoot, CurrentTime);
                } else if (event.type == ConfigureRequest && event.xconfigurerequest.width <= m_widest) {
                    const XConfigureRequestEvent& asked = event.xconfigurerequest;
                    XWindowChanges changes{asked.x,     asked.y,     asked.width, asked.height, asked.border_width,
                                           asked.above, asked.detail};
                    XConfigureWindow(m_display, asked.window, static_cast<unsigned>(asked.value_mask), &changes);
                }
            }
            XFlush(m_display);
            std::this_thread::sleep_for(2ms);
        }
    }

    Display* m_display = nullptr;
    int m_widest;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

TEST_F(X11WindowTest, WithoutAWindowManagerTheWindowCoversTheScreenItself)
{
    const std::vector<int> windowed{(kScreenWidth - 480) / 2, (kScreenHeight - 360) / 2, 480, 360};
    std::vector<int> place;
    window->Show();
    ASSERT_TRUE(WindowAt(windowed, place)) << ::testing::PrintToString(place);
    // Nobody hands out the focus: the shown window counts as in front.
    EXPECT_TRUE(window->IsForeground());

    ASSERT_TRUE(window->SetFullScreen(true));
    EXPECT_TRUE(window->IsFullScreen());
    EXPECT_TRUE(WindowAt({0, 0, kScreenWidth, kScreenHeight}, place)) << ::testing::PrintToString(place);
    int width = 0;
    int height = 0;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, kScreenWidth);
    EXPECT_EQ(height, kScreenHeight);

    // Back to the window it was, centred.
    ASSERT_TRUE(window->SetFullScreen(false));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(WindowAt(windowed, place)) << ::testing::PrintToString(place);
}

TEST_F(X11WindowTest, FullScreenRefusedLeavesTheWindowAsItWas)
{
    RefusingWindowManager manager(displayName, 1100);
    ASSERT_TRUE(manager.Runs());
    const std::vector<int> windowed{(kScreenWidth - 480) / 2, (kScreenHeight - 360) / 2, 480, 360};
    std::vector<int> place;
    window->Show();
    ASSERT_TRUE(WindowAt(windowed, place)) << ::testing::PrintToString(place);

    EXPECT_FALSE(window->SetFullScreen(true));
    EXPECT_FALSE(window->IsFullScreen());
    EXPECT_TRUE(WindowAt(windowed, place)) << ::testing::PrintToString(place);
    // The window the display falls back to can be had.
    window->SetClientSize(1024, 768);
    EXPECT_TRUE(WindowAt({(kScreenWidth - 1024) / 2, (kScreenHeight - 768) / 2, 1024, 768}, place))
        << ::testing::PrintToString(place);
}

// Frames shown through memory shared with the server, over the output's
// own connection: the server shows each frame, the first whole, then only
// the parts that changed, also when frames follow one another at once; after
// an exposure, the frame whole again.
class X11SharedOutputTest : public VirtualXServerTest {
protected:
    static constexpr int kWidth = 96;
    static constexpr int kHeight = 64;

    void SetUp() override
    {
        VirtualXServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        setenv("DISPLAY", displayName.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        sdlWindow = SDL_CreateWindow("shared", 0, 0, kWidth, kHeight, SDL_WINDOW_SHOWN);
        ASSERT_NE(sdlWindow, nullptr) << SDL_GetError();
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
        handle = info.info.x11.window;
        ASSERT_TRUE(WaitFor([&] { return ShownWindow() != 0; }, kPatience));
    }

    void TearDown() override
    {
        if (sdlWindow != nullptr) {
            SDL_DestroyWindow(sdlWindow);
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
        VirtualXServerTest::TearDown();
    }

    // Whether the server shows the frame in the window, pixel for pixel.
    bool Shows(const platform::Surface& frame)
    {
        XImage* image = XGetImage(display, handle, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        bool same = true;
        for (int y = 0; y < kHeight && same; ++y) {
            for (int x = 0; x < kWidth && same; ++x)
                same = (XGetPixel(image, x, y) & 0xFFFFFF) == (frame.Pixel(x, y) & 0xFFFFFFu);
        }
        XDestroyImage(image);
        return same;
    }

    SDL_Window* sdlWindow = nullptr;
    Window handle = 0;
};

TEST_F(X11SharedOutputTest, TheServerShowsEachFrameWholeThenInParts)
{
    std::unique_ptr<platform::PresentOutput> output = platform::CreateX11SharedOutput(sdlWindow);
    ASSERT_TRUE(output) << "Xvfb offers shared memory";
    platform::SurfacePresenter presenter(std::move(output));
    platform::Surface frame(kWidth, kHeight);
    frame.Fill(0xFF102030u);
    ASSERT_TRUE(presenter.Present(frame));
    EXPECT_TRUE(WaitFor([&] { return Shows(frame); }, kPatience)) << "the first frame";

    // Changes in two places apart in every frame, each frame told where it
    // changed; a run of frames at once.
    const platform::Rect left{3, 4, 21, 30};
    const platform::Rect right{60, 40, 90, 61};
    for (int i = 0; i <= 12; ++i) {
        frame.Fill(left, i % 2 == 0 ? 0xFFFF0000u : 0xFF102030u);
        frame.Fill(right, i % 2 == 0 ? 0xFF00FF00u : 0xFF0000FFu);
        presenter.LimitNextCompare({left, right});
        ASSERT_TRUE(presenter.Present(frame));
    }
    EXPECT_TRUE(WaitFor([&] { return Shows(frame); }, kPatience)) << "after a run of frames";
    // Only a part changed: only that part goes to the server.
    frame.Fill(platform::Rect{70, 10, 80, 12}, 0xFFFFFFFFu);
    ASSERT_TRUE(presenter.Present(frame));
    ASSERT_FALSE(presenter.LastCopied().empty());
    for (const platform::Rect& copied : presenter.LastCopied())
        EXPECT_TRUE(copied.top >= 10 && copied.bottom <= 12) << copied.top << ".." << copied.bottom;
    EXPECT_TRUE(WaitFor([&] { return Shows(frame); }, kPatience)) << "a part changed";
}

// Another window passes over part of the window and goes away. The server
// keeps nothing of what it hid (no backing store, no compositing) and tells
// the window it was exposed; the program presents its frame again, unchanged,
// as it does on every exposure, and the uncovered part shows it again: through
// memory shared with the server, and through the window's own surface that
// stands in for it (TOLVA_X11_SHARED=0).
TEST_F(X11SharedOutputTest, WhatAWindowPassingOverHidIsShownAgain)
{
    struct Case {
        const char* what;
        std::function<std::unique_ptr<platform::SurfacePresenter>()> make;
    };
    const Case cases[] = {
        {"memory shared with the server",
         [this] {
             std::unique_ptr<platform::PresentOutput> output = platform::CreateX11SharedOutput(sdlWindow);
             return output ? std::make_unique<platform::SurfacePresenter>(std::move(output)) : nullptr;
         }},
        {"the window's surface",
         [this] {
             // Plain memory, as the program's windows have it, not a 3D
             // renderer's texture.
             SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
             std::unique_ptr<platform::SurfacePresenter> made = platform::CreateWindowSurfacePresenter(sdlWindow);
             SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
             return made;
         }},
    };
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    ASSERT_TRUE(SDL_GetWindowWMInfo(sdlWindow, &info));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<platform::SurfacePresenter> presenter = c.make();
        ASSERT_TRUE(presenter);
        // The server's notices so far are read now: read later, those of the
        // window's mapping alone would make the frame after the uncovering
        // whole.
        XSync(info.info.x11.display, False);
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        platform::Surface frame(kWidth, kHeight);
        frame.Fill(0xFF102030u);
        frame.Fill(platform::Rect{10, 8, 70, 40}, 0xFFC08040u);
        ASSERT_TRUE(presenter->Present(frame));
        ASSERT_TRUE(WaitFor([&] { return Shows(frame); }, kPatience)) << "the first frame";

        // A white window over the middle of it, shown, then gone.
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = WhitePixel(display, DefaultScreen(display));
        attributes.event_mask = StructureNotifyMask | ExposureMask;
        const Window cover = XCreateWindow(display, DefaultRootWindow(display), 20, 12, 40, 30, 0, CopyFromParent,
                                           InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel | CWEventMask,
                                           &attributes);
        XMapWindow(display, cover);
        XEvent event;
        XWindowEvent(display, cover, ExposureMask, &event);  // drawn: its background is on the screen
        EXPECT_FALSE(Shows(frame)) << "the window over it hides part of the frame";
        XUnmapWindow(display, cover);
        do
            XWindowEvent(display, cover, StructureNotifyMask, &event);
        while (event.type != UnmapNotify);
        XDestroyWindow(display, cover);
        XFlush(display);

        // Each exposure presents the frame again.
        bool exposed = false;
        const bool shown = WaitFor(
            [&] {
                SDL_Event sdlEvent;
                while (SDL_PollEvent(&sdlEvent)) {
                    if (sdlEvent.type == SDL_WINDOWEVENT && sdlEvent.window.event == SDL_WINDOWEVENT_EXPOSED) {
                        exposed = true;
                        EXPECT_TRUE(presenter->Present(frame));
                    }
                }
                return exposed && Shows(frame);
            },
            kPatience);
        EXPECT_TRUE(exposed) << "the window was told it was exposed";
        EXPECT_TRUE(shown) << "the part uncovered shows the frame again";
    }
}

}  // namespace
