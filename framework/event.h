// TEvent: one input, paint, activation or display event, as the platform's
// event pump hands it to the application's main loop, which passes it on to
// the window manager.
#pragma once

#include <cstdint>

enum TEventKind : int32_t {
    kEventTick = 1,                // nothing was waiting; the per-frame tasks ran
    kEventNone = 2,                // a message was consumed with nothing to report
    kEventClose = 3,               // the window was asked to close (the application decides)
    kEventQuit = 4,                // the program is to end
    kEventMouseDown = 5,           // left button down: x, y, modifiers
    kEventMouseButton = 6,         // other buttons and the wheel: data = button code, x, y, modifiers
    kEventMouseUp = 7,             // left button up: x, y
    kEventMouseMove = 8,           // x, y
    kEventMouseLeave = 9,          // x, y; (0, 0) when the capture was taken away
    kEventMouseHover = 10,         // x, y: the mouse rested over the window
    kEventKeyDown = 11,            // data = virtual-key code, modifiers
    kEventKeyUp = 12,              // data = virtual-key code
    kEventChar = 13,               // data = character code (Windows-1252 byte)
    kEventPaint = 14,              // the window needs painting
    kEventDisplayReset = 16,       // the display mode was set again
    kEventActivate = 17,           // data = 1 active, 0 inactive
    kEventDisplayModeChanged = 18, // data = 1 full screen, 0 windowed
};

// Bits of TEvent::modifiers.
enum : int32_t {
    kModifierShift = 1,
    kModifierControl = 2,
    kModifierAlt = 4,
    kModifierExtended = 8,
};

// TEvent::data of kEventMouseButton.
enum : int32_t {
    kButtonRightUp = 0,
    kButtonRightDown = 1,
    kButtonMiddleUp = 2,
    kButtonMiddleDown = 3,
    kButtonExtra1Down = 4,
    kButtonExtra2Down = 5,
    kButtonWheelForward = 6,   // positive delta: away from the user
    kButtonWheelBackward = 7,  // zero or negative delta: towards the user
};

struct TEvent {
    int32_t kind = kEventNone;
    int32_t data = 0;
    int32_t x = 0;  // stored from 16-bit signed values
    int32_t y = 0;
    int32_t modifiers = 0;
};
