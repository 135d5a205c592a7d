// Text for the text engine: game texts escaped with their formatting tags
// kept, UTF-8 characters one at a time, and cursor arithmetic over escaped
// mark-up (the lesson window moves its typing cursor with it).
//
// Every step and count here reads characters exactly as the engine does
// (DecodeUtf8 of ui/text_markup.h): a well-formed UTF-8 sequence of one to
// four bytes is one character, any other byte is a character of its own, and
// a backslash with the character after it is one character of mark-up. So a
// cursor moved by these functions always lands where the engine starts a
// character, whatever bytes the text holds.
//
// Positions are byte indices; a position past the end counts as the end.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"
#include "ui/text_markup.h"  // EscapeMarkup for single-byte text

// A game text as mark-up that shows it as it is, except for its formatting
// tags: "<b>", "</b>", "<u>", "</u>", "</font>", "</outline>" and the opening
// "<font" and "<outline" tags (byte-exact, case counts) stay tags; every
// other "<" and ">" gets a backslash, a backslash is doubled, and other bytes
// are copied as they are (game texts are UTF-8 already).
TSharedString EscapeMarkupExceptTags(const TSharedString& text);

// The UTF-8 bytes of a code point; U+FFFD for a surrogate or a value past
// U+10FFFF, nothing for 0.
TSharedString EncodeUtf8(char32_t code);

// The length that a byte announces as the start of a UTF-8 sequence: 2 for
// 0xC0-0xDF, 3 for 0xE0-0xEF, 4 for 0xF0-0xF4, else 1. The bytes that follow
// decide whether the sequence is whole (DecodeUtf8).
int Utf8SequenceLength(uint8_t byte);

// The character at the start of the bytes [first, last): a well-formed UTF-8
// sequence gives its code point and its length (1 to 4); any other byte (a
// stray continuation byte, a cut or overlong sequence, a surrogate, 0xF5 and
// above) gives its own value and the length 1. Nothing to read gives 0 and
// the length 1, as if the text ended in a zero byte.
char32_t DecodeUtf8(const char* first, const char* last, uint8_t& length);

// DecodeUtf8 of the text's bytes from `pos` to the end.
char32_t DecodeUtf8At(const TSharedString& text, uint32_t pos, uint8_t& length);

// Moves `pos` to the start of the next character (from inside a character:
// to the end of that one). At or past the end it stays.
void Utf8StepForward(const TSharedString& text, uint32_t& pos);

// Moves `pos` to the start of the character that holds the byte before it.
// At 0 it stays.
void Utf8StepBack(const TSharedString& text, uint32_t& pos);

// Moves `pos` back by one character of escaped mark-up: "\<", "\>" and "\\"
// (a backslash with whatever follows it) are passed over whole. At 0 it
// stays.
void MarkupStepBack(const TSharedString& text, uint32_t& pos);

// The number of characters of escaped mark-up in the text: the steps the
// engine takes through it (a backslash at the very end is a step of its own).
uint32_t CountMarkupChars(const TSharedString& text);
