#include "platform/window.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <deque>
#include <string>

#include "platform/event_translator.h"
#include "platform/monotonic_clock.h"
#include "platform/presenter.h"
#include "platform/raster_surface.h"
#include "platform/text_encoding.h"
#include "platform/x11_screen.h"

namespace platform {

bool IsSentMessage(MessageKind kind)
{
    switch (kind) {
    case MessageKind::Close:
    case MessageKind::Destroy:
    case MessageKind::Size:
    case MessageKind::WindowPosChanged:
    case MessageKind::ActivateApp:
    case MessageKind::MouseActivate:
    case MessageKind::DisplayChange:
    case MessageKind::HostCode:
        return true;
    default:
        return false;
    }
}

namespace {

uint32_t Now()
{
    return static_cast<uint32_t>(MonotonicMilliseconds());
}

class SdlWindow final : public Window {
public:
    explicit SdlWindow(SDL_Window* window) : m_window(window)
    {
        m_translator.SetMouseInside(SDL_GetMouseFocus() == m_window);
        const Uint32 wakeEvent = SDL_RegisterEvents(1);
        if (wakeEvent != static_cast<Uint32>(-1))
            m_wakeEvent = wakeEvent;
    }

    ~SdlWindow() override
    {
        m_presenter.reset();
        if (m_captured)
            SDL_CaptureMouse(SDL_FALSE);
        SDL_DestroyWindow(m_window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool PeekMessage(OsMessage& message) override
    {
        Collect();
        if (!m_queue.empty()) {
            message = m_queue.front();
            m_queue.pop_front();
            return true;
        }
        int code = 0;
        if (TakeQuit(code)) {
            message = OsMessage{};
            message.kind = MessageKind::Quit;
            message.code = code;
            return true;
        }
        return false;
    }

    bool PeekQuitMessage(int& code) override
    {
        Collect();
        return TakeQuit(code);
    }

    void PostQuitMessage(int code) override
    {
        m_quitPosted = true;
        m_quitCode = code;
    }

    void StartTimer(uint32_t intervalMs) override
    {
        m_timerInterval = intervalMs;
        m_timerDue = Now() + intervalMs;
    }

    uint32_t GetMessageDelay() override
    {
        const uint32_t now = Now();
        uint32_t delay = m_translator.HoverDelay(now);
        if (m_timerInterval != 0) {
            const int32_t untilTimer = static_cast<int32_t>(m_timerDue - now);
            delay = std::min(delay, untilTimer > 0 ? static_cast<uint32_t>(untilTimer) : 0u);
        }
        return delay;
    }

    bool WaitMessage(uint32_t timeoutMs) override
    {
        if (!m_queue.empty() || m_quitPosted)
            return true;
        // Idle before the first frame was shown: the window shows as it is.
        if (m_showPending)
            Show();
        // SDL sleeps on the display connection (and wakes for events pushed
        // by other threads) as long as no joystick or sensor needs polling;
        // the program opens neither.
        const int timeout = timeoutMs >= static_cast<uint32_t>(INT_MAX) ? -1 : static_cast<int>(timeoutMs);
        const bool any = SDL_WaitEventTimeout(nullptr, timeout) == 1;
        // The wait read the display connection: before it slept, and again
        // for whatever woke it. The next look in this millisecond needs no
        // read of its own.
        m_pumped = true;
        m_lastPump = Now();
        return any;
    }

    void Wake() override
    {
        // The event itself means nothing to the window: the translator drops it.
        SDL_Event event{};
        event.type = m_wakeEvent;
        SDL_PushEvent(&event);
    }

    int KeyModifiers() override
    {
        const SDL_Keymod mod = SDL_GetModState();
        return ((mod & KMOD_SHIFT) ? kKeyShift : 0) | ((mod & KMOD_CTRL) ? kKeyControl : 0);
    }

    void GetCursorPos(int& x, int& y) override { SDL_GetMouseState(&x, &y); }

    void SetCapture() override
    {
        if (!m_captured && SDL_CaptureMouse(SDL_TRUE) == 0)
            m_captured = true;
    }

    void ReleaseCapture() override
    {
        // The mouse stays with the window while any button is still down.
        if (m_captured && !m_translator.AnyButtonDown()) {
            SDL_CaptureMouse(SDL_FALSE);
            m_captured = false;
        }
    }

    void SetFocus() override { SDL_SetWindowInputFocus(m_window); }

    bool RequestHoverNotice() override { return m_translator.RequestHover(Now()); }

    bool RequestLeaveNotice() override { return m_translator.RequestLeave(m_queue); }

    void SetTitle(std::string_view text) override { SDL_SetWindowTitle(m_window, Cp1252ToUtf8(text).c_str()); }

    void Show() override
    {
        m_showPending = false;
        SDL_ShowWindow(m_window);
    }

    void SetShowPending() override { m_showPending = !(SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN); }

    void Raise() override
    {
        m_showPending = false;
        if (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED)
            SDL_RestoreWindow(m_window);
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }

    bool IsForeground() override
    {
        if (m_showPending)
            return true;
        const Uint32 flags = SDL_GetWindowFlags(m_window);
        if (flags & SDL_WINDOW_INPUT_FOCUS)
            return true;
        // Without a window manager nobody hands out the focus (keys go to the
        // window under the pointer): a shown window is in the foreground.
        if (!(flags & SDL_WINDOW_SHOWN) || (flags & SDL_WINDOW_MINIMIZED))
            return false;
        const uint32_t now = Now();
        if (!m_managerChecked || now - m_managerCheckTime >= kManagerCheckInterval) {
            m_hasManager = HasWindowManager(m_window);
            m_managerChecked = true;
            m_managerCheckTime = now;
        }
        return !m_hasManager;
    }

    void SetClientSize(int width, int height) override
    {
        SDL_SetWindowSize(m_window, width, height);
        SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }

    void GetClientSize(int& width, int& height) override { SDL_GetWindowSize(m_window, &width, &height); }

    bool SetFullScreen(bool fullScreen) override
    {
        if (!fullScreen) {
            if (m_covering) {
                Uncover();
                return true;
            }
            return SDL_SetWindowFullscreen(m_window, 0) == 0;
        }
        if (m_covering)
            return true;
        if (HasFullScreenWindowManager(m_window))
            return SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
        return Cover();
    }

    bool IsFullScreen() override
    {
        return m_covering ||
               (SDL_GetWindowFlags(m_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
    }

    void PaintBackground() override
    {
        // The window's own surface where it has one; it is what the display
        // presents through later.
        if (!m_presenter) {
            if (SDL_Surface* surface = SDL_GetWindowSurface(m_window)) {
                SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
                SDL_UpdateWindowSurface(m_window);
                return;
            }
            m_presenter = SdlPresenter::Create(m_window);
            if (!m_presenter)
                return;
        }
        int width = 0;
        int height = 0;
        GetClientSize(width, height);
        if (width <= 0 || height <= 0)
            return;
        if (m_blank.Width() != width || m_blank.Height() != height) {
            m_blank.Reset(width, height);
            m_blank.Fill(m_blank.Bounds(), 0xFF000000u);  // opaque black
        }
        m_presenter->Present(m_blank);
    }

    void SetSystemPointerVisible(bool visible) override { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }
    void ShowSystemArrow() override
    {
        SDL_SetCursor(SDL_GetDefaultCursor());
        SDL_ShowCursor(SDL_ENABLE);
    }

    bool SetClipboardText(std::string_view text) override
    {
        return SDL_SetClipboardText(Cp1252ToUtf8(text).c_str()) == 0;
    }

    std::string GetClipboardText() override
    {
        if (!SDL_HasClipboardText())
            return {};
        char* text = SDL_GetClipboardText();
        if (!text)
            return {};
        std::string result = Utf8ToCp1252(text);
        SDL_free(text);
        return result;
    }

    SDL_Window* NativeWindow() override { return m_window; }

private:
    // Full screen without a window manager to ask: the window, without its
    // border, covers its display itself. False, with the window as it was,
    // when the server did not let it.
    bool Cover()
    {
        int index = SDL_GetWindowDisplayIndex(m_window);
        SDL_Rect bounds;
        if (index < 0 || SDL_GetDisplayBounds(index, &bounds) != 0)
            return false;
        SDL_GetWindowSize(m_window, &m_windowedWidth, &m_windowedHeight);
        SDL_SetWindowBordered(m_window, SDL_FALSE);
        SDL_SetWindowPosition(m_window, bounds.x, bounds.y);
        SDL_SetWindowSize(m_window, bounds.w, bounds.h);
        m_covering = true;
        if (!WindowCoversArea(m_window, bounds.x, bounds.y, bounds.w, bounds.h)) {
            Uncover();
            return false;
        }
        SDL_RaiseWindow(m_window);
        return true;
    }

    void Uncover()
    {
        m_covering = false;
        SDL_SetWindowBordered(m_window, SDL_TRUE);
        if (m_windowedWidth > 0 && m_windowedHeight > 0)
            SetClientSize(m_windowedWidth, m_windowedHeight);
    }

    bool TakeQuit(int& code)
    {
        if (!m_quitPosted)
            return false;
        m_quitPosted = false;
        code = m_quitCode;
        return true;
    }

    // Moves what SDL has reported into the message queue. The display
    // connection is read at most once a millisecond (each read costs several
    // system calls, and one pass of the event pump looks several times);
    // events pushed by other threads need no read. WaitMessage reads it
    // before it sleeps, so nothing waits unseen.
    void Collect()
    {
        const uint32_t now = Now();
        if (!m_pumped || now != m_lastPump) {
            SDL_PumpEvents();
            m_pumped = true;
            m_lastPump = now;
        }
        SDL_Event event;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            EventTranslator::WindowState state;
            SDL_GetWindowPosition(m_window, &state.x, &state.y);
            SDL_GetWindowSize(m_window, &state.width, &state.height);
            state.modState = SDL_GetModState();
            m_translator.Translate(event, now, state, m_queue);
        }
        if (m_captured && !m_translator.AnyButtonDown())
            ReleaseCapture();
        m_translator.Idle(now, m_queue);
        if (m_timerInterval != 0 && static_cast<int32_t>(now - m_timerDue) >= 0) {
            m_timerDue = now + m_timerInterval;
            OsMessage timer;
            timer.kind = MessageKind::Timer;
            m_queue.push_back(timer);
        }
    }

    SDL_Window* m_window;
    EventTranslator m_translator;
    std::deque<OsMessage> m_queue;
    bool m_quitPosted = false;
    int m_quitCode = 0;
    bool m_captured = false;
    uint32_t m_timerInterval = 0;
    uint32_t m_timerDue = 0;
    Uint32 m_wakeEvent = SDL_USEREVENT;
    bool m_pumped = false;
    uint32_t m_lastPump = 0;
    std::unique_ptr<SdlPresenter> m_presenter;
    Surface m_blank;
    // Whether a window manager runs, asked of the X server at most once a second.
    static constexpr uint32_t kManagerCheckInterval = 1000;
    bool m_managerChecked = false;
    bool m_hasManager = true;
    uint32_t m_managerCheckTime = 0;
    bool m_covering = false;     // full screen made by Cover
    bool m_showPending = false;  // shown with the first frame (SetShowPending)
    int m_windowedWidth = 0;
    int m_windowedHeight = 0;
};

}  // namespace

std::unique_ptr<Window> CreateSdlWindow(const WindowSettings& settings, std::string* error)
{
    // Closing the window asks the program; it does not end SDL's event loop.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The window's surface is plain memory (shared with the X server on X11),
    // not a texture of a 3D renderer: frames are finished by our own
    // rasteriser, and no OpenGL stack needs loading to show them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Without a session bus (a bare X server) the D-Bus library would fork
    // and try to launch one while SDL looks for an input method, which only
    // delays the first picture: the bus is declared absent while SDL starts.
    // The program's environment is left as it was.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const bool unset = bus == nullptr;
    const bool noBus = unset || *bus == '\0';
    if (noBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (unset)
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    else if (noBus)
        setenv("DBUS_SESSION_BUS_ADDRESS", "", 1);
    if (!started) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | (settings.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    SDL_Window* window = SDL_CreateWindow(Cp1252ToUtf8(settings.title).c_str(), SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, settings.width, settings.height, flags);
    if (!window) {
        if (error)
            *error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_StartTextInput();
    return std::make_unique<SdlWindow>(window);
}

}  // namespace platform
