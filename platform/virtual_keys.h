// Key codes as the program knows them: Windows virtual-key codes with the
// "extended key" bit, made from SDL's scancodes and keycodes.
#pragma once

#include <cstdint>

namespace platform {

struct VirtualKey {
    int code = 0;           // virtual-key code; 0 for a key without one
    bool extended = false;  // the right-hand Ctrl/Alt, the navigation block, keypad Enter and Divide ...
};

// scancode and keycode are SDL_Scancode and SDL_Keycode values; numLock tells
// whether Num Lock is on (the keypad digits then give VK_NUMPAD0..9, else the
// navigation keys without the extended bit, as Windows does).
VirtualKey VirtualKeyFromSdl(int scancode, int keycode, bool numLock);

}  // namespace platform
