/*
 * Translates SDL events into window messages and keeps the per-window state that the messages
 * depend on. Translate handles each event and updates the button mask, the pointer-inside flag,
 * the last pointer position and the focus time as it goes. Idle and HoverDelay use that state to
 * post a hover notice once a request made through RequestHover has waited long enough.
 * RequestLeave either posts the leave notice at once or arms it for the next leave event.
 */
#include "platform/event_translator.h"

#include <SDL.h>

#include <cmath>
#include <string>

#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"

namespace platform {

namespace {

// Windows virtual-key codes that the translation tests for by value.
enum : int {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkMenu = 0x12,
    kVkEscape = 0x1B,
    kVkF10 = 0x79,
};

OsMessage Message(MessageKind kind, int32_t code = 0)
{
    OsMessage message;
    message.kind = kind;
    message.code = code;
    return message;
}

// Minimize, maximize, restore, move and resize all report the window's size from the state passed
// in; only the position varies.
OsMessage WindowPosition(int x, int y, const EventTranslator::WindowState& state)
{
    OsMessage message = Message(MessageKind::WindowPosChanged);
    message.x = x;
    message.y = y;
    message.width = state.width;
    message.height = state.height;
    return message;
}

}  // namespace

int EventTranslator::ControlCharacter(int virtualKey, bool control, bool alt)
{
    // With Alt the system makes menu characters, not typed ones; Control
    // together with Alt is AltGr, whose characters come through text input.
    if (alt)
        return 0;
    // Ctrl with a letter gives 1 to 26 (Ctrl+C, 'C' = 0x43, gives 3); Ctrl with any other key
    // gives nothing.
    if (control)
        return virtualKey >= 'A' && virtualKey <= 'Z' ? virtualKey - 'A' + 1 : 0;
    switch (virtualKey) {
    case kVkBack: return 8;
    case kVkTab: return 9;
    case kVkReturn: return 13;
    case kVkEscape: return 27;
    default: return 0;
    }
}

void EventTranslator::AddMouse(MessageKind kind, int x, int y, const WindowState& state,
                               std::deque<OsMessage>& out)
{
    OsMessage message = Message(kind);
    message.x = x;
    message.y = y;
    message.shift = (state.modState & KMOD_SHIFT) != 0;
    message.control = (state.modState & KMOD_CTRL) != 0;
    out.push_back(message);
}

void EventTranslator::Translate(const SDL_Event& event, uint32_t now, const WindowState& state,
                                std::deque<OsMessage>& out)
{
    switch (event.type) {
    case SDL_QUIT:
        // A termination request from outside (SIGINT, SIGTERM): end the
        // program as a quit does. Closing the window is a close request.
        out.push_back(Message(MessageKind::Quit, 0));
        break;

    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& key = event.key.keysym;
        VirtualKey vk = VirtualKeyFromSdl(key.scancode, key.sym, (key.mod & KMOD_NUM) != 0);
        // Keys with no virtual-key code produce no message at all.
        if (vk.code == 0)
            break;
        const bool down = event.type == SDL_KEYDOWN;
        const bool alt = (key.mod & KMOD_ALT) != 0;
        const bool control = (key.mod & KMOD_CTRL) != 0;
        // As on Windows: keys with Alt (but not Control) and F10 are system
        // keys, and so is the release of Alt itself.
        const bool system = ((alt || (!down && vk.code == kVkMenu)) && !control) || vk.code == kVkF10;
        OsMessage message;
        if (down)
            message.kind = system ? MessageKind::SysKeyDown : MessageKind::KeyDown;
        else
            message.kind = system ? MessageKind::SysKeyUp : MessageKind::KeyUp;
        message.code = vk.code;
        message.alt = alt;
        message.extended = vk.extended;
        // Releases never count as repeats.
        message.repeat = down && event.key.repeat != 0;
        out.push_back(message);
        // The character message follows its key-down message, and system keys type no character.
        if (down && !system) {
            if (int c = ControlCharacter(vk.code, control, alt))
                out.push_back(Message(MessageKind::Char, c));
        }
        break;
    }

    case SDL_TEXTINPUT: {
        // Alt with a letter is a menu key on Windows and types nothing.
        if ((state.modState & KMOD_LALT) && !(state.modState & KMOD_CTRL))
            break;
        std::string text = Utf8ToCp1252(event.text.text);
        for (unsigned char c : text) {
            // Control characters come from key events only.
            if (c >= 0x20 && c != 0x7F)
                out.push_back(Message(MessageKind::Char, c));
        }
        break;
    }

    case SDL_MOUSEMOTION:
        m_lastX = event.motion.x;
        m_lastY = event.motion.y;
        m_lastMoveTime = now;
        // With an unknown drawing size every motion counts as inside.
        if (state.width > 0 && state.height > 0)
            m_mouseInside = m_lastX >= 0 && m_lastY >= 0 && m_lastX < state.width && m_lastY < state.height;
        else
            m_mouseInside = true;
        AddMouse(MessageKind::MouseMove, m_lastX, m_lastY, state, out);
        break;

    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        const uint8_t button = event.button.button;
        // The first press after the window gains focus settles the pending activation whether or
        // not it is within the time window; the unsigned subtraction stays correct when the
        // millisecond counter wraps.
        if (down && m_activationPending) {
            m_activationPending = false;
            if (now - m_focusTime <= kActivationClickWindow)
                out.push_back(Message(MessageKind::MouseActivate));
        }
        MessageKind kind;
        int32_t code = 0;
        switch (button) {
        case SDL_BUTTON_LEFT: kind = down ? MessageKind::LButtonDown : MessageKind::LButtonUp; break;
        case SDL_BUTTON_RIGHT: kind = down ? MessageKind::RButtonDown : MessageKind::RButtonUp; break;
        case SDL_BUTTON_MIDDLE: kind = down ? MessageKind::MButtonDown : MessageKind::MButtonUp; break;
        case SDL_BUTTON_X1: kind = down ? MessageKind::XButtonDown : MessageKind::XButtonUp; code = 1; break;
        case SDL_BUTTON_X2: kind = down ? MessageKind::XButtonDown : MessageKind::XButtonUp; code = 2; break;
        // Other buttons produce no message and change no button state, though a pending activation
        // has already been settled above.
        default: return;
        }
        // The mask feeds AnyButtonDown and decides whether losing focus reports a lost capture.
        if (down)
            m_buttonsDown |= SDL_BUTTON(button);
        else
            m_buttonsDown &= ~SDL_BUTTON(button);
        AddMouse(kind, event.button.x, event.button.y, state, out);
        // X buttons carry which one (1 or 2); the other buttons carry 0.
        out.back().code = code;
        break;
    }

    case SDL_MOUSEWHEEL: {
        // The fractional amount is preferred; the whole-notch count is used only when it is zero.
        float amount = event.wheel.preciseY;
        if (amount == 0.0f)
            amount = static_cast<float>(event.wheel.y);
        if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            amount = -amount;
        if (amount == 0.0f)
            break;  // sideways only: no vertical wheel message
        // One notch is 120, so 0.5 gives 60; a tiny scroll such as 0.004 rounds to 0 and is forced
        // to 1 or -1 so that it is not lost.
        long delta = std::lround(amount * 120.0f);
        if (delta == 0)
            delta = amount > 0 ? 1 : -1;
        AddMouse(MessageKind::MouseWheel, event.wheel.mouseX, event.wheel.mouseY, state, out);
        out.back().code = static_cast<int32_t>(delta);
        break;
    }

    case SDL_DISPLAYEVENT:
        out.push_back(Message(MessageKind::DisplayChange));
        break;

    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_EXPOSED:
            out.push_back(Message(MessageKind::Paint));
            break;
        case SDL_WINDOWEVENT_CLOSE:
            out.push_back(Message(MessageKind::Close));
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            m_activationPending = true;
            m_focusTime = now;
            out.push_back(Message(MessageKind::ActivateApp, 1));
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            m_activationPending = false;
            // A held button means the window had the mouse captured, so its loss is reported
            // before deactivation.
            if (m_buttonsDown != 0) {
                // Another window takes the mouse while a button is held.
                m_buttonsDown = 0;
                out.push_back(Message(MessageKind::CaptureChanged, 0));
            }
            out.push_back(Message(MessageKind::ActivateApp, 0));
            break;
        case SDL_WINDOWEVENT_ENTER:
            m_mouseInside = true;
            break;
        case SDL_WINDOWEVENT_LEAVE:
            m_mouseInside = false;
            // The leave notice is sent only once per RequestLeave; later leaves without a request
            // send nothing.
            if (m_leaveRequested) {
                m_leaveRequested = false;
                out.push_back(Message(MessageKind::MouseLeave));
            }
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // A minimized window reports the fixed minimized position instead of its own.
            out.push_back(WindowPosition(kMinimizedPosition, kMinimizedPosition, state));
            out.push_back(Message(MessageKind::Size, kSizeMinimized));
            break;
        case SDL_WINDOWEVENT_MAXIMIZED:
            out.push_back(WindowPosition(state.x, state.y, state));
            out.push_back(Message(MessageKind::Size, kSizeMaximized));
            break;
        case SDL_WINDOWEVENT_RESTORED:
            out.push_back(WindowPosition(state.x, state.y, state));
            out.push_back(Message(MessageKind::Size, kSizeRestored));
            break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.push_back(WindowPosition(state.x, state.y, state));
            break;
        default:
            break;
        }
        break;

    default:
        break;
    }
}

// Example: a request at 1000 ms, the last move at 1100 and now at 1300 give 200 ms of rest, so 200
// ms remain of the 400.
uint32_t EventTranslator::HoverDelay(uint32_t now) const
{
    if (!m_hoverRequested || !m_mouseInside)
        return kWaitForever;
    // The rest counts from the later of the request and the last move.
    const uint32_t since = static_cast<int32_t>(m_lastMoveTime - m_hoverRequestTime) > 0 ? m_lastMoveTime
                                                                                         : m_hoverRequestTime;
    const uint32_t rested = now - since;
    return rested < kHoverTime ? kHoverTime - rested : 0;
}

void EventTranslator::Idle(uint32_t now, std::deque<OsMessage>& out)
{
    if (HoverDelay(now) != 0)
        return;
    // The request is cleared so that each request yields a single hover notice.
    m_hoverRequested = false;
    OsMessage message = Message(MessageKind::MouseHover);
    message.x = m_lastX;
    message.y = m_lastY;
    out.push_back(message);
}

// Always succeeds; a new request restarts the rest time from now.
bool EventTranslator::RequestHover(uint32_t now)
{
    m_hoverRequested = true;
    m_hoverRequestTime = now;
    return true;
}

bool EventTranslator::RequestLeave(std::deque<OsMessage>& out)
{
    // With the pointer already outside no leave event will come, so the notice is posted at once.
    if (!m_mouseInside) {
        m_leaveRequested = false;
        out.push_back(Message(MessageKind::MouseLeave));
        return true;
    }
    m_leaveRequested = true;
    return true;
}

}  // namespace platform
