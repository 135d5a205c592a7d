// Turns SDL's events into the window messages of platform/window.h, keeping
// what the system would have kept for a window: which mouse buttons are down,
// whether the pointer is over the window, the hover and leave requests, and
// whether the next click is the one that activates the window.
//
// Keys carry Windows virtual-key codes. Characters arrive as Windows-1252
// bytes: SDL's UTF-8 text input is converted (characters the code page lacks
// are dropped), and the control characters that text input never carries
// (Backspace 8, Tab 9, Enter 13, Escape 27, Ctrl+A..Z as 1..26) are made from
// key-down events.
#pragma once

#include <cstdint>
#include <deque>

#include "platform/window.h"

union SDL_Event;

namespace platform {

class EventTranslator {
public:
    // How long the pointer must rest for a hover notice.
    static constexpr uint32_t kHoverTime = 400;
    // A click this soon after the window gained the keyboard focus is taken
    // as the click that activated it.
    static constexpr uint32_t kActivationClickWindow = 500;

    // What the translation needs to know about the window and the keyboard
    // when the event is handled.
    struct WindowState {
        int x = 0;          // window position
        int y = 0;
        int width = 0;      // drawing area
        int height = 0;
        int modState = 0;   // SDL_Keymod bits held now
    };

    // Appends the messages that the event stands for (none for events that
    // mean nothing to the window). `now` is in milliseconds.
    void Translate(const SDL_Event& event, uint32_t now, const WindowState& state, std::deque<OsMessage>& out);

    // Posts the hover notice once the pointer has rested long enough.
    void Idle(uint32_t now, std::deque<OsMessage>& out);
    // Milliseconds until Idle posts the hover notice (0: now); kWaitForever
    // while none is asked for or the pointer is outside.
    uint32_t HoverDelay(uint32_t now) const;

    bool RequestHover(uint32_t now);
    bool RequestLeave(std::deque<OsMessage>& out);

    bool AnyButtonDown() const { return m_buttonsDown != 0; }
    void SetMouseInside(bool inside) { m_mouseInside = inside; }
    bool IsMouseInside() const { return m_mouseInside; }

    // The character that a key-down event types although text input does not
    // carry it, or 0. `virtualKey` is a Windows virtual-key code.
    static int ControlCharacter(int virtualKey, bool control, bool alt);

private:
    void AddMouse(MessageKind kind, int x, int y, const WindowState& state, std::deque<OsMessage>& out);

    uint32_t m_buttonsDown = 0;  // SDL_BUTTON masks
    bool m_mouseInside = false;
    int m_lastX = 0;
    int m_lastY = 0;
    uint32_t m_lastMoveTime = 0;
    bool m_hoverRequested = false;
    uint32_t m_hoverRequestTime = 0;
    bool m_leaveRequested = false;
    bool m_activationPending = false;
    uint32_t m_focusTime = 0;
};

}  // namespace platform
