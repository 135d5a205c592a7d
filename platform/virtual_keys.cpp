/*
 * Turns one SDL key report into a Windows virtual-key code and its extended bit, keeping no state
 * between calls. VirtualKeyFromSdl first looks at the scancode for keys whose code is the same on
 * every layout: control keys, navigation, function keys and the keypad. It then asks
 * VirtualKeyFromCharacter what the layout's keycode types. Only when that gives 0 does it fall
 * back to the key's position on a US keyboard. A key that none of these steps knows gets code 0.
 */
#include "platform/virtual_keys.h"

#include <SDL_keyboard.h>

namespace platform {

namespace {

// Windows virtual-key codes used below.
enum : int {
    VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D, VK_SHIFT = 0x10,
    VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14, VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23, VK_HOME = 0x24, VK_LEFT = 0x25,
    VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28, VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D,
    VK_DELETE = 0x2E, VK_HELP = 0x2F, VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D,
    VK_NUMPAD0 = 0x60, VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SUBTRACT = 0x6D, VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F, VK_F1 = 0x70, VK_F13 = 0x7C, VK_NUMLOCK = 0x90, VK_SCROLL = 0x91,
    VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF, VK_MEDIA_NEXT_TRACK = 0xB0,
    VK_MEDIA_PREV_TRACK = 0xB1, VK_MEDIA_STOP = 0xB2, VK_MEDIA_PLAY_PAUSE = 0xB3, VK_OEM_1 = 0xBA,
    VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD, VK_OEM_PERIOD = 0xBE,
    VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB, VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD,
    VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2,
};

// The punctuation keys by the character they type on the current layout.
int VirtualKeyFromCharacter(int key)
{
    // Only lower-case letters match here, and each maps to its upper-case ASCII code, which is its
    // virtual-key code: 'q' (0x71) gives 'Q' (0x51).
    if (key >= 'a' && key <= 'z')
        return key - 'a' + 'A';
    // Digits are their own virtual-key codes: '5' stays 0x35.
    if (key >= '0' && key <= '9')
        return key;
    switch (key) {
    case ';': return VK_OEM_1;
    case '=': return VK_OEM_PLUS;
    case ',': return VK_OEM_COMMA;
    case '-': return VK_OEM_MINUS;
    case '.': return VK_OEM_PERIOD;
    case '/': return VK_OEM_2;
    case '`': return VK_OEM_3;
    case '[': return VK_OEM_4;
    case '\\': return VK_OEM_5;
    case ']': return VK_OEM_6;
    case '\'': return VK_OEM_7;
    // Any other keycode, including one above the ASCII range, gives 0, which the caller reads as
    // "not known" before falling back to the scancode.
    default: return 0;
    }
}

}  // namespace

// The scancode checks come before the keycode, so keypad keys and the fixed keys get their codes
// whatever the layout types for them.
VirtualKey VirtualKeyFromSdl(int scancode, int keycode, bool numLock)
{
    // Keys whose code does not depend on the layout.
    switch (scancode) {
    case SDL_SCANCODE_BACKSPACE: return {VK_BACK, false};
    case SDL_SCANCODE_TAB: return {VK_TAB, false};
    case SDL_SCANCODE_RETURN: return {VK_RETURN, false};
    case SDL_SCANCODE_KP_ENTER: return {VK_RETURN, true};
    case SDL_SCANCODE_ESCAPE: return {VK_ESCAPE, false};
    case SDL_SCANCODE_SPACE: return {VK_SPACE, false};
    case SDL_SCANCODE_LSHIFT: return {VK_SHIFT, false};
    // Both Shift keys give VK_SHIFT without the extended bit, so left and right Shift cannot be
    // told apart; right Ctrl and right Alt do set the bit.
    case SDL_SCANCODE_RSHIFT: return {VK_SHIFT, false};
    case SDL_SCANCODE_LCTRL: return {VK_CONTROL, false};
    case SDL_SCANCODE_RCTRL: return {VK_CONTROL, true};
    case SDL_SCANCODE_LALT: return {VK_MENU, false};
    case SDL_SCANCODE_RALT: return {VK_MENU, true};
    case SDL_SCANCODE_LGUI: return {VK_LWIN, true};
    case SDL_SCANCODE_RGUI: return {VK_RWIN, true};
    case SDL_SCANCODE_APPLICATION: return {VK_APPS, true};
    case SDL_SCANCODE_PAUSE: return {VK_PAUSE, false};
    case SDL_SCANCODE_CAPSLOCK: return {VK_CAPITAL, false};
    case SDL_SCANCODE_NUMLOCKCLEAR: return {VK_NUMLOCK, true};
    case SDL_SCANCODE_SCROLLLOCK: return {VK_SCROLL, false};
    case SDL_SCANCODE_PRINTSCREEN: return {VK_SNAPSHOT, true};
    case SDL_SCANCODE_INSERT: return {VK_INSERT, true};
    case SDL_SCANCODE_DELETE: return {VK_DELETE, true};
    case SDL_SCANCODE_HOME: return {VK_HOME, true};
    case SDL_SCANCODE_END: return {VK_END, true};
    case SDL_SCANCODE_PAGEUP: return {VK_PRIOR, true};
    case SDL_SCANCODE_PAGEDOWN: return {VK_NEXT, true};
    case SDL_SCANCODE_LEFT: return {VK_LEFT, true};
    case SDL_SCANCODE_RIGHT: return {VK_RIGHT, true};
    case SDL_SCANCODE_UP: return {VK_UP, true};
    case SDL_SCANCODE_DOWN: return {VK_DOWN, true};
    case SDL_SCANCODE_HELP: return {VK_HELP, false};
    case SDL_SCANCODE_KP_DIVIDE: return {VK_DIVIDE, true};
    case SDL_SCANCODE_KP_MULTIPLY: return {VK_MULTIPLY, false};
    case SDL_SCANCODE_KP_MINUS: return {VK_SUBTRACT, false};
    case SDL_SCANCODE_KP_PLUS: return {VK_ADD, false};
    case SDL_SCANCODE_MUTE: return {VK_VOLUME_MUTE, true};
    case SDL_SCANCODE_VOLUMEDOWN: return {VK_VOLUME_DOWN, true};
    case SDL_SCANCODE_VOLUMEUP: return {VK_VOLUME_UP, true};
    case SDL_SCANCODE_AUDIONEXT: return {VK_MEDIA_NEXT_TRACK, true};
    case SDL_SCANCODE_AUDIOPREV: return {VK_MEDIA_PREV_TRACK, true};
    case SDL_SCANCODE_AUDIOSTOP: return {VK_MEDIA_STOP, true};
    case SDL_SCANCODE_AUDIOPLAY: return {VK_MEDIA_PLAY_PAUSE, true};
    case SDL_SCANCODE_NONUSBACKSLASH: return {VK_OEM_102, false};
    default: break;
    }

    // F1 to F12 run in the same order in both code sets, so the offset carries over: F5 is F1 + 4,
    // giving 0x70 + 4 = 0x74.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return {VK_F1 + (scancode - SDL_SCANCODE_F1), false};
    // F13 to F24 form a separate scancode run, so they count again from VK_F13: F14 gives 0x7C + 1
    // = 0x7D.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return {VK_F13 + (scancode - SDL_SCANCODE_F13), false};

    // The keypad: digits with Num Lock on, the navigation keys (not extended) without.
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_0) {
        // The keypad scancodes run 1 to 9 and then 0, so 0 is handled on its own: KP_3 gives 3,
        // KP_0 gives 0.
        const int digit = scancode == SDL_SCANCODE_KP_0 ? 0 : scancode - SDL_SCANCODE_KP_1 + 1;
        if (numLock)
            return {VK_NUMPAD0 + digit, false};
        // Indexed by the digit: with Num Lock off, keypad 7 gives VK_HOME, 0 gives VK_INSERT and 5
        // gives VK_CLEAR.
        static constexpr int kNavigation[10] = {VK_INSERT, VK_END,  VK_DOWN, VK_NEXT, VK_LEFT,
                                                VK_CLEAR,  VK_RIGHT, VK_HOME, VK_UP,   VK_PRIOR};
        // These carry no extended bit, which sets them apart from the dedicated navigation keys
        // that the switch above marks extended.
        return {kNavigation[digit], false};
    }
    // The keypad period works the same way: VK_DECIMAL with Num Lock on, a non-extended VK_DELETE
    // without.
    if (scancode == SDL_SCANCODE_KP_PERIOD)
        return numLock ? VirtualKey{VK_DECIMAL, false} : VirtualKey{VK_DELETE, false};

    // Letters, digits and punctuation follow the layout, as on Windows.
    if (const int vk = VirtualKeyFromCharacter(keycode))
        return {vk, false};

    // A key that types a character the table does not know: its position on a US keyboard.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {'A' + (scancode - SDL_SCANCODE_A), false};
    // The digit scancodes run 1 to 9 with 0 after them, so 1 to 9 come from the offset and 0 from
    // the switch below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return {'1' + (scancode - SDL_SCANCODE_1), false};
    switch (scancode) {
    case SDL_SCANCODE_0: return {'0', false};
    case SDL_SCANCODE_SEMICOLON: return {VK_OEM_1, false};
    case SDL_SCANCODE_EQUALS: return {VK_OEM_PLUS, false};
    case SDL_SCANCODE_COMMA: return {VK_OEM_COMMA, false};
    case SDL_SCANCODE_MINUS: return {VK_OEM_MINUS, false};
    case SDL_SCANCODE_PERIOD: return {VK_OEM_PERIOD, false};
    case SDL_SCANCODE_SLASH: return {VK_OEM_2, false};
    case SDL_SCANCODE_GRAVE: return {VK_OEM_3, false};
    case SDL_SCANCODE_LEFTBRACKET: return {VK_OEM_4, false};
    case SDL_SCANCODE_BACKSLASH: return {VK_OEM_5, false};
    case SDL_SCANCODE_RIGHTBRACKET: return {VK_OEM_6, false};
    case SDL_SCANCODE_APOSTROPHE: return {VK_OEM_7, false};
    // A key found in no table gives code 0 with no extended bit.
    default: return {0, false};
    }
}

}  // namespace platform
