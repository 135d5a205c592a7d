// The two key rows of the on-screen keyboard: every character of the US
// layout that a shift key changes, unshifted in one row and shifted in the
// other, paired by position: the letters, the digits with their signs, then
// the eleven mark keys (",<", ".>", "/?", ";:", "'\"", "[{", "]}", "\|", "-_",
// "=+", "`~").
#pragma once

inline constexpr int kKeyRowLength = 47;

// Zero-ended; the zero is not part of the row.
extern const char kUnshiftedKeyRow[kKeyRowLength + 1];
extern const char kShiftedKeyRow[kKeyRowLength + 1];

// The position of the character in a row (the first occurrence), or -1.
// The zero byte is in no row.
int FindInKeyRow(const char* row, char c);

// The character at the same position of the other row when the character is
// in the unshifted (shifted) row; otherwise the character itself.
char ToShiftedKeyRowChar(char c);
char ToUnshiftedChar(char c);
