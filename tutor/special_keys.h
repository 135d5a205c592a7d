// The special-key table: the key code that stands for each special-key kind.
// The keystroke code of the lesson engine, the lesson window, the error
// analysis and the text generators ask for a kind rather than writing the code
// itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The kinds that the tutor's code names.
enum : int {
    kSpecialKeyCarriageReturn = 2,
    kSpecialKeyLineFeed = 3,
    kSpecialKeyTab = 4,
    kSpecialKeyBackspace = 5,
    kSpecialKeySpace = 8,
    kSpecialKeyEscape = 13,
};

inline constexpr std::array<uint8_t, 27> kSpecialKeys = {
    0,     // 0
    '1',   // 1
    13,    // 2 carriage return
    10,    // 3 line feed
    9,     // 4 Tab
    8,     // 5 Backspace
    '\\',  // 6
    '.',   // 7
    ' ',   // 8 space
    'a',   // 9
    'A',   // 10
    'B',   // 11
    '~',   // 12
    27,    // 13 Escape
    7,     // 14
    31,    // 15
    193,   // 16
    182,   // 17
    195,   // 18
    'T',   // 19
    '@',   // 20
    'A',   // 21
    '{',   // 22
    '}',   // 23
    12,    // 24 form feed
    10,    // 25 line feed
    '~',   // 26
};

// The code of a kind; any kind outside 0 to 26 gives the code of kind 0.
constexpr uint8_t GetSpecialKey(int kind)
{
    return kind >= 0 && kind < static_cast<int>(kSpecialKeys.size()) ? kSpecialKeys[static_cast<std::size_t>(kind)]
                                                                     : kSpecialKeys[0];
}
