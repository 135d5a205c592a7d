// Patterns that come from data (content sets, string tables) formatted with
// the values the program declares for them, never through printf: a pattern
// holds literal text, "%%" for one percent sign and exactly the declared
// conversions in order, "%d" for an integer and "%s" for a text. A
// conversion may take the flags "0" (zeros pad a number) and "-" (the value
// is aligned left), each once, and a width of one or two digits ("%03d":
// the last group of 1,005 is "005"), written as printf writes them.
// Anything else (another conversion or flag, a longer width, a precision, a
// lone "%" at the end, more or fewer conversions than declared) refuses the
// pattern: the piece is empty and the log says why. A formatted piece stops
// at 255 bytes.
#pragma once

#include <initializer_list>
#include <string>

#include "framework/shared_string.h"

// One value for a pattern: an integer or a text.
class SafeFormatArg {
public:
    SafeFormatArg(int value) : m_isText(false), m_value(value) { }  // NOLINT: implicit, as in a call's list
    SafeFormatArg(const TSharedString& text) : m_isText(true), m_text(text) { }  // NOLINT
    SafeFormatArg(const char* text) : m_isText(true), m_text(text) { }           // NOLINT

    bool IsText() const { return m_isText; }
    int Value() const { return m_value; }
    const TSharedString& Text() const { return m_text; }

private:
    bool m_isText;
    int m_value = 0;
    TSharedString m_text;
};

// The longest piece a pattern formats to; the rest is cut.
inline constexpr int kSafeFormatMaxPiece = 255;

// Why a pattern does not fit its declared conversions ("d", "sds": one letter
// per value, in order); empty when it fits.
std::string CheckSafePattern(const TSharedString& pattern, const char* declared);

// The pattern with its conversions replaced by the values, cut to 255 bytes.
// False, with an empty result and a line in the log naming `caller`, when the
// pattern does not fit the declared list or the values do not match it.
bool SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                TSharedString& result, const char* caller = "SafeFormat");
// The same, the piece returned (empty when refused).
TSharedString SafeFormat(const TSharedString& pattern, const char* declared, std::initializer_list<SafeFormatArg> args,
                         const char* caller = "SafeFormat");
