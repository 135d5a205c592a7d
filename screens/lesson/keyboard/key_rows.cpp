/*
 * Converts a character between the two paired key rows by position. A linear search finds its
 * index in one row, and the other row's character at that same index is returned; a character in
 * neither row comes back unchanged.
 */
#include "screens/lesson/keyboard/key_rows.h"

// Each row is 26 letters, 10 digits and 11 marks, 47 in all, so that the same index in both rows
// names the same key.
const char kUnshiftedKeyRow[kKeyRowLength + 1] = "abcdefghijklmnopqrstuvwxyz"
                                                 "1234567890"
                                                 ",./;'[]\\-=`";
const char kShiftedKeyRow[kKeyRowLength + 1] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                               "!@#$%^&*()"
                                               "<>?:\"{}|_+~";

int FindInKeyRow(const char* row, char c)
{
    for (int i = 0; i < kKeyRowLength; ++i) {
        if (row[i] == c)
            return i;
    }
    return -1;
}

char ToShiftedKeyRowChar(char c)
{
    const int at = FindInKeyRow(kUnshiftedKeyRow, c);
    return at >= 0 ? kShiftedKeyRow[at] : c;
}

char ToUnshiftedChar(char c)
{
    const int at = FindInKeyRow(kShiftedKeyRow, c);
    return at >= 0 ? kUnshiftedKeyRow[at] : c;
}
