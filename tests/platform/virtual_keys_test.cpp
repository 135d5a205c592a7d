/*
 * Tests VirtualKeyFromSdl, which turns an SDL scancode, keycode and NumLock state into a Windows
 * virtual-key code and an extended-key flag. The cases show the rules: letters follow the keycode,
 * so layouts are honoured, while punctuation follows the physical position. Left and right
 * modifiers share one code, but the right ones are extended. Keypad keys depend on NumLock.
 */
#include "platform/virtual_keys.h"

#include <SDL_keyboard.h>
#include <gtest/gtest.h>

using platform::VirtualKeyFromSdl;

// The expected values are the documented Windows virtual-key constants.
TEST(VirtualKeys, TableMatchesWindowsConstants)
{
    // numLock matters only to the keypad keys, which appear twice, once with NumLock on and once
    // with it off.
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        bool numLock;
        int vk;
        bool extended;
    } cases[] = {
        {SDL_SCANCODE_A, SDLK_a, false, 0x41, false},
        {SDL_SCANCODE_Z, SDLK_z, false, 0x5A, false},
        {SDL_SCANCODE_Q, SDLK_a, false, 0x41, false},  // AZERTY: the key that types a is VK_A
        {SDL_SCANCODE_0, SDLK_0, false, 0x30, false},
        {SDL_SCANCODE_9, SDLK_9, false, 0x39, false},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, false, 0x0D, false},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 0x0D, true},
        {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, false, 0x08, false},
        {SDL_SCANCODE_TAB, SDLK_TAB, false, 0x09, false},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 0x1B, false},
        {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 0x20, false},
        {SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, false, 0x10, false},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, 0x10, false},
        {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, 0x11, false},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, false, 0x11, true},
        {SDL_SCANCODE_LALT, SDLK_LALT, false, 0x12, false},
        {SDL_SCANCODE_RALT, SDLK_RALT, false, 0x12, true},
        {SDL_SCANCODE_INSERT, SDLK_INSERT, false, 0x2D, true},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, false, 0x2E, true},
        {SDL_SCANCODE_HOME, SDLK_HOME, false, 0x24, true},
        {SDL_SCANCODE_END, SDLK_END, false, 0x23, true},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, false, 0x21, true},
        {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, 0x22, true},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, false, 0x25, true},
        {SDL_SCANCODE_UP, SDLK_UP, false, 0x26, true},
        {SDL_SCANCODE_RIGHT, SDLK_RIGHT, false, 0x27, true},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, false, 0x28, true},
        {SDL_SCANCODE_F1, SDLK_F1, false, 0x70, false},
        {SDL_SCANCODE_F12, SDLK_F12, false, 0x7B, false},
        {SDL_SCANCODE_F24, SDLK_F24, false, 0x87, false},
        {SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, false, 0x14, false},
        {SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, false, 0x90, true},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, true, 0x67, false},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, false, 0x24, false},   // Home from the keypad is not extended
        {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60, false},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, false, 0x2D, false},
        {SDL_SCANCODE_KP_5, SDLK_KP_5, false, 0x0C, false},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, true, 0x6E, false},
        {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, true, 0x6F, true},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, true, 0x6A, false},
        {SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, true, 0x6B, false},
        {SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, true, 0x6D, false},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, false, 0xBA, false},
        {SDL_SCANCODE_EQUALS, SDLK_EQUALS, false, 0xBB, false},
        {SDL_SCANCODE_COMMA, SDLK_COMMA, false, 0xBC, false},
        {SDL_SCANCODE_MINUS, SDLK_MINUS, false, 0xBD, false},
        {SDL_SCANCODE_PERIOD, SDLK_PERIOD, false, 0xBE, false},
        {SDL_SCANCODE_SLASH, SDLK_SLASH, false, 0xBF, false},
        {SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, false, 0xC0, false},
        {SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, false, 0xDB, false},
        {SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, false, 0xDC, false},
        {SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, false, 0xDD, false},
        {SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, false, 0xDE, false},
        {SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, false, 0xE2, false},
        {SDL_SCANCODE_SEMICOLON, 0xF1, false, 0xBA, false},  // a Spanish ñ: its US position
        {SDL_SCANCODE_LGUI, SDLK_LGUI, false, 0x5B, true},
        {SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, false, 0x5D, true},
        {SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, false, 0x2C, true},
        {SDL_SCANCODE_PAUSE, SDLK_PAUSE, false, 0x13, false},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0, false},
    };
    for (const auto& c : cases) {
        const auto key = VirtualKeyFromSdl(c.scancode, c.keycode, c.numLock);
        // Printing the NumLock state tells apart rows that share a scancode, such as the two
        // keypad-7 rows.
        EXPECT_EQ(key.code, c.vk) << SDL_GetScancodeName(c.scancode) << " numlock " << c.numLock;
        EXPECT_EQ(key.extended, c.extended) << SDL_GetScancodeName(c.scancode);
    }
}
