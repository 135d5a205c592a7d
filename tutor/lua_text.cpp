/*
 * Builds the escaped text in one pass over the bytes into a std::string, then copies it into a
 * TSharedString.
 */
#include "tutor/lua_text.h"

#include <cstdio>
#include <string>

TSharedString EscapeLuaString(const TSharedString& text)
{
    std::string out;
    const int length = text.Length();
    // The extra 8 bytes cover a few escapes; more escapes only make the string reallocate.
    out.reserve(static_cast<size_t>(length) + 8);
    const char* bytes = text.CStr();
    for (int i = 0; i < length; ++i) {
        // Unsigned, so bytes from 128 stay above 127 and pass through the default branch
        // unchanged.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            if (c < 32 || c == 127) {
                // Three digits, so a digit that follows cannot join the escape.
                char escape[8];
                // Byte 9 becomes "\009".
                std::snprintf(escape, sizeof escape, "\\%03u", static_cast<unsigned>(c));
                out += escape;
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return TSharedString(out.data(), static_cast<int>(out.size()));
}
