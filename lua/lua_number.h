// Conversions between numbers and text: the narrow decimal reader used by the
// lexer and by string coercion, the wide reader for wide strings, and the
// "%.14g" formatting of numbers.
#pragma once

#include <cstddef>

#include "lua/lua_types.h"

// Longest text luaO_number2str writes, terminating zero included.
constexpr int LUAI_MAXNUMBER2STR = 32;

// Reads a zero-terminated narrow text as a decimal number: leading white space,
// an optional sign, digits with an optional point, an optional exponent led by
// "e", "E", "d" or "D" with an optional sign and digits, then only white space.
// There is no hexadecimal form and no infinity or NaN word. Returns 1 and sets
// *result on success, else 0.
int luaO_str2d(const char* s, lua_Number* result);

// Reads wide text (count units) as a number: "0x" hexadecimal with an optional
// hexadecimal fraction and "p" exponent, or decimal with an optional sign,
// fraction and "e" exponent; no leading white space, only white space after.
// Text without any digit does not convert. Returns 1 and sets *result on success.
int luaO_wstr2d(const lua_WChar* s, size_t count, lua_Number* result);

// Formats a number as "%.14g" into buf (at least LUAI_MAXNUMBER2STR bytes);
// returns the length written (without the terminating zero).
int luaO_number2str(lua_Number n, char* buf);

// Sets *k and returns true when n is an integer that fits an int. Inline:
// every table access with a number key goes through it.
inline bool luaO_num2int(lua_Number n, int* k)
{
    if (!(n >= -2147483648.0 && n < 2147483648.0))
        return false;  // NaN fails too
    int i = static_cast<int>(n);
    if (static_cast<lua_Number>(i) != n)
        return false;
    *k = i;
    return true;
}
