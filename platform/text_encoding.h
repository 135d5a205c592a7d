// Text conversions at the edge of the program: the program's texts are
// Windows-1252 bytes and its wide texts UTF-16 units; the OS speaks UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The Unicode code point of a Windows-1252 byte. The five bytes that the code
// page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control
// of the same value, as Windows itself converts them.
char32_t Cp1252ToUnicode(unsigned char byte);

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int UnicodeToCp1252(char32_t code);

std::string Cp1252ToUtf8(std::string_view text);

// Malformed UTF-8 and characters the code page cannot hold are dropped.
std::string Utf8ToCp1252(std::string_view text);

// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

// Malformed UTF-8 is dropped; characters beyond U+FFFF become surrogate pairs.
std::u16string Utf8ToUtf16(std::string_view text);

// Appends the UTF-8 form of a code point (U+FFFD for surrogates and values past U+10FFFF).
void AppendUtf8(std::string& out, char32_t code);

// Decodes one UTF-8 character at text[pos]; advances pos. Returns false (and
// skips one byte) on a malformed or overlong sequence.
bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code);

}  // namespace platform
