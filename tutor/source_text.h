// The text of the hand-written sources of lessons and content sets: UTF-8 in
// the source, single bytes (Latin-1) in the data files. Escapes write what a
// text editor cannot show plainly:
//
//   \\   a backslash              \s   a space (keeps edge spaces)
//   \#   "#"                      \-   "-"            \=   "="
//   \n   a line feed (a line of its own in a lesson's description)
//   \@   line break code          \A   end-of-sentence code
//   \)   passage gap code         \~   placement checkpoint
//   \{name}  dictation sound mark naming the file "name"
//
// The codes are the byte 0x1F followed by "@", "A", ")", "~" or "{name}".
// Characters beyond Latin-1 (curly quotes, long dashes, ...), control
// characters (tabs too) and broken UTF-8 are refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A message about a place of a source file.
struct SourceMessage {
    std::string file;
    int line = 0;
    std::string text;

    // "file:line: text".
    std::string ToString() const;
};

// Appends the Latin-1 bytes of a piece of source text to `out`; false with a
// message (and `out` as far as it got) on anything refused.
bool DecodeSourceText(std::string_view text, std::string& out, std::string& message);

// Reads the UTF-8 character at text[i] into `value` and moves i past it;
// false, i unchanged, when the bytes there are no UTF-8 (overlong forms and
// surrogates too).
bool ReadUtf8Character(std::string_view text, size_t& i, unsigned& value);

// The lines of a source file without their line ends ("\n", "\r\n"), a
// leading byte-order mark dropped.
std::vector<std::string_view> SplitSourceLines(std::string_view source);

// The text without blanks (spaces and tabs) at either end.
std::string_view TrimBlanks(std::string_view text);
