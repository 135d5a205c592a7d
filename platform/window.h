// The program's main window as the framework sees it: a queue of window
// messages (what the system reports about the window and its input) and the
// services of the window (capture, focus, title, size, clipboard).
//
// The framework's event pump takes the messages one at a time. "Sent"
// messages (close, activation, size and position, display changes) are not
// meant to surface as events of their own: the pump hands them straight to its
// window procedure while it looks for the next posted message, the way the
// system delivers such messages to a window procedure directly.
//
// CreateSdlWindow makes the real window on SDL2; tests give the pump a window
// of their own that replays prepared messages.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct SDL_Window;

namespace platform {

enum class MessageKind : int32_t {
    // Posted: the pump builds an event from each of these.
    Paint,        // the window needs painting
    Quit,         // code = exit code
    KeyDown,      // code = virtual key; extended, alt, repeat
    SysKeyDown,   // a key pressed with Alt (without Control), or F10
    KeyUp,        // code = virtual key; extended
    SysKeyUp,     // the release of such a key
    Char,         // code = character (Windows-1252 byte)
    MouseMove,    // x, y
    LButtonDown,  // x, y, shift, control
    LButtonUp,
    RButtonDown,
    RButtonUp,
    MButtonDown,
    MButtonUp,
    MouseWheel,   // code = delta (120 per notch, positive away from the user); x, y, shift, control
    XButtonDown,  // code = 1 first extra button, 2 second
    XButtonUp,
    CaptureChanged,  // code = 1 when the window itself gains the capture, 0 when the capture was taken away
    MouseHover,      // x, y: the mouse rested over the window after RequestHoverNotice
    MouseLeave,      // the mouse left the window after RequestLeaveNotice
    Timer,           // the window's timer fired
    // Sent: delivered to the window procedure only.
    Close,             // the user asked to close the window
    Destroy,           // the window is being destroyed
    Size,              // code = SizeCode
    WindowPosChanged,  // x, y = window position; width, height = window size
    ActivateApp,       // code = 1 the program became active, 0 it went to the background
    MouseActivate,     // a mouse click is about to activate the inactive window
    DisplayChange,     // the desktop's display mode changed
    HostCode,          // code = a code from the portal host the program runs in
};

// MessageKind::Size codes.
enum SizeCode : int32_t {
    kSizeRestored = 0,
    kSizeMinimized = 1,
    kSizeMaximized = 2,
};

// Window position of a minimised window.
inline constexpr int32_t kMinimizedPosition = -32000;

struct OsMessage {
    MessageKind kind = MessageKind::Paint;
    int32_t code = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool shift = false;     // mouse messages: Shift was held
    bool control = false;   // mouse messages: Control was held
    bool alt = false;       // key messages: Alt was held
    bool extended = false;  // key messages: an extended key
    bool repeat = false;    // key down: auto-repeat of a key already down
};

// No time limit for Window::WaitMessage; no message coming for
// Window::GetMessageDelay.
inline constexpr uint32_t kWaitForever = UINT32_MAX;

// Whether the system delivers a message of this kind straight to the window
// procedure instead of through the queue that the pump reads.
bool IsSentMessage(MessageKind kind);

// Bits of Window::KeyModifiers, the same as the framework's event modifiers.
enum : int {
    kKeyShift = 1,
    kKeyControl = 2,
};

class Window {
public:
    virtual ~Window() = default;

    // --- Messages ---
    // Takes the next waiting message, first collecting what the system has
    // reported. A quit posted with PostQuitMessage comes after every other
    // waiting message. False when nothing is waiting.
    virtual bool PeekMessage(OsMessage& message) = 0;
    // Takes a waiting quit message only, leaving every other message queued.
    virtual bool PeekQuitMessage(int& code) = 0;
    virtual void PostQuitMessage(int code) = 0;
    // Posts MessageKind::Timer every `intervalMs` ms from now on (0 stops it).
    virtual void StartTimer(uint32_t intervalMs) = 0;
    // Milliseconds until the window posts a message of its own (the timer,
    // a hover notice); kWaitForever when none is coming.
    virtual uint32_t GetMessageDelay() = 0;
    // Sleeps until the system has something for the window, Wake is called or
    // `timeoutMs` have passed (kWaitForever: no time limit). True when it
    // woke before the time was up; the messages are then taken with
    // PeekMessage, which may find none (a wake-up alone brings none).
    virtual bool WaitMessage(uint32_t timeoutMs) = 0;
    // Ends a WaitMessage at once, or the next one when none is under way. Any
    // thread may call it.
    virtual void Wake() = 0;

    // --- Input ---
    // kKeyShift and kKeyControl for the keys held now.
    virtual int KeyModifiers() = 0;
    // The pointer position in the window's coordinates.
    virtual void GetCursorPos(int& x, int& y) = 0;
    // The window keeps the mouse while a button is down.
    virtual void SetCapture() = 0;
    virtual void ReleaseCapture() = 0;
    virtual void SetFocus() = 0;
    // Asks for one MouseHover message once the pointer has rested over the
    // window for the hover time (400 ms). True when the request was taken.
    virtual bool RequestHoverNotice() = 0;
    // Asks for one MouseLeave message when the pointer leaves the window (at
    // once when it is outside already). True when the request was taken.
    virtual bool RequestLeaveNotice() = 0;

    // --- The window ---
    // Program text (Windows-1252).
    virtual void SetTitle(std::string_view text) = 0;
    virtual void Show() = 0;
    // The display shows the window together with its first frame, so that it
    // never appears empty: until it is shown the window counts as shown
    // (IsForeground), and should the program go idle before any frame, it is
    // shown then (WaitMessage). Show and Raise end the wait.
    virtual void SetShowPending() { }
    // Brings the window to the front and shows it normally (restored).
    virtual void Raise() = 0;
    // The window has the focus; without a window manager to hand it out, a
    // shown window is in the foreground.
    virtual bool IsForeground() = 0;
    // The size of the drawing area.
    virtual void SetClientSize(int width, int height) = 0;
    virtual void GetClientSize(int& width, int& height) = 0;
    // Full screen on the desktop's own mode (the frame scaled), or windowed.
    // Where no window manager is there to ask, the window covers its display
    // itself; false, with the window as it was, when the server refuses.
    virtual bool SetFullScreen(bool fullScreen) = 0;
    virtual bool IsFullScreen() = 0;
    // Shows a black frame. Used while no display back end draws the window.
    virtual void PaintBackground() = 0;
    // The system's own pointer over the window (hidden while the program
    // draws its own cursor).
    virtual void SetSystemPointerVisible(bool visible) = 0;
    // The system's standard arrow as the pointer over the window, shown (the
    // program's cursor is hidden meanwhile).
    virtual void ShowSystemArrow() = 0;

    // --- Clipboard (program text, Windows-1252) ---
    virtual bool SetClipboardText(std::string_view text) = 0;
    // Characters the code page lacks are dropped; empty when there is no text.
    virtual std::string GetClipboardText() = 0;

    // The SDL window behind this one (for the display back end's presenter);
    // null for windows that are not SDL windows.
    virtual SDL_Window* NativeWindow() = 0;
};

struct WindowSettings {
    std::string title = "Brightoak";  // program text
    int width = 480;                  // drawing area
    int height = 360;
    bool visible = false;  // the display set-up shows the window
};

// Initialises SDL's video and creates the window; null (and the reason in
// `error`) when that fails. SDL is shut down again with the window.
std::unique_ptr<Window> CreateSdlWindow(const WindowSettings& settings, std::string* error = nullptr);

}  // namespace platform
