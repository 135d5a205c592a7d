// Lesson text clean-up: the byte rules that say which characters a user can
// type, and the passes that turn a lesson or game text into typeable form.
// The typing session runs them over its text (the lesson window through
// NormalizeText, the game host windows through NormalizeTextForGame(12)); the
// keystroke filter asks IsDisplayableChar. Every pass is one scan over the
// text, writing its result in place behind what it reads; a composition runs
// all its passes on one copy of the text. None of them moves the session's
// position or counters.
//
// Texts are single-byte Windows-1252 and hold no zero byte.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"
#include "tutor/typing_mode.h"

class CLessonRecord;

// What the passes read of the user's records: the settings' one-space-after-
// a-sentence bit and typing mode, the profile's typing mode (the ten-key
// filter) and the document's mode (the number-pad flag of a loaded text).
struct TextCleanupOptions {
    bool oneSpaceAfterSentence = false;  // CSettings::IsOneSpaceAfterSentence
    int settingsMode = kModeStandard;    // CSettings::GetMode
    int profileMode = kModeStandard;     // CUserProfile::GetMode
    int documentMode = kModeStandard;    // the document's GetMode

    // The values of the installed document's user; the defaults without one.
    static TextCleanupOptions FromDocument();
};

// --- Byte rules ---
// The space, 33 to 126, 129 to 159, 161 to 172 and 174 to 255; never a
// control character, 127, 128, the no-break space (160) or the soft hyphen
// (173).
bool IsDisplayableChar(uint8_t c);
// Character 3 becomes a line feed, the curly quotes (145 to 148) the straight
// ones and the en dash (150) a hyphen. Accepted: a displayable character,
// Backspace, the space, the carriage return and the line feed (the special
// keys of kinds 5, 8, 2 and 3); anything else (the Tab included) becomes "?"
// and is rejected.
bool NormalizeLessonChar(uint8_t& c);
// In ten-key mode (profileMode 1) only the digits, ".", the space, the line
// feed and the carriage return are kept, in order, and "?" stands for a text
// with none of them; in any other mode the text comes back unchanged.
TSharedString FilterTextForTenKey(const TSharedString& text, int profileMode);

// --- Passes, each in place ---
// Keeps every byte that NormalizeLessonChar accepts, in its normalised form,
// except Backspace: no key types a Backspace as a character, so a lesson
// holding one could never be finished. A text with nothing kept becomes "?";
// an empty text stays empty.
void FilterChars(TSharedString& text);
// Leading spaces go, each run of spaces becomes one and a final space goes (a
// text of spaces only becomes "?"); then, unless one space follows a sentence,
// every ". " becomes ".  ". Only the space (32) counts here.
void CollapseSpaces(TSharedString& text, const TextCleanupOptions& options);
// "\r\n" and then "\r" become "\n", then each "\n\n\n\n" becomes "\n\n"; in
// ten-key mode (settingsMode 1) each "\n\n" then becomes "\n". Each step
// replaces the matches from left to right without overlapping, as a
// replace-all does.
void NormalizeNewlines(TSharedString& text, const TextCleanupOptions& options);
// Removes the characters at the end that cannot be typed as part of a word or
// a sentence: the space, control characters and the undisplayable bytes.
// Letters, digits, punctuation and the accented letters and signs of the
// code page stay. A text of nothing else becomes empty.
void TrimTextEnd(TSharedString& text);
// Every "\n" becomes a space.
void JoinLines(TSharedString& text);
// Words (runs of characters other than C white space) longer than the limit
// go, each with the one white-space character that ends it; a word that fits
// keeps that character; every further white-space character, and white space
// at the start, goes. A last word without white space after it stays when it
// fits. Nothing left: "?". The limit 325000 leaves the text as it is.
void DropLongWords(TSharedString& text, int limit);
inline constexpr int kKeepAllWords = 325000;

// The lesson window's clean-up: FilterChars, CollapseSpaces,
// NormalizeNewlines, TrimTextEnd.
void NormalizeText(TSharedString& text, const TextCleanupOptions& options);
// The games' clean-up: FilterChars, DropLongWords(limit), CollapseSpaces,
// NormalizeNewlines, JoinLines, TrimTextEnd. The game host windows pass 12.
void NormalizeTextForGame(TSharedString& text, int limit, const TextCleanupOptions& options);
inline constexpr int kGameWordLimit = 12;

// --- Removing a character ---
// savedText takes the text, then every occurrence of c (1 to 255; anything
// else matches nothing) leaves the text; with a lesson its content becomes the
// new text. Returns how many went.
int RemoveChar(TSharedString& text, TSharedString& savedText, int c, CLessonRecord* lesson);
// With a lesson, its content becomes the saved text again.
void RestoreLessonText(const TSharedString& savedText, CLessonRecord* lesson);

// --- The trimmers of a loaded text ---
// Without the spaces and tabs at the end (a text of blanks only becomes empty).
TSharedString TrimTrailingBlanks(const TSharedString& text);
// Without the spaces and tabs at the start, however many; a text of blanks
// only comes back unchanged.
TSharedString TrimLeadingBlanks(const TSharedString& text);
