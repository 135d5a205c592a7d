/*
 * Turns hand-written UTF-8 source text into the single bytes of the data files. Each character is
 * decoded, checked against the refused ranges and appended as its byte, while a backslash starts
 * an escape read from the next byte. Code escapes append the lead byte 0x1F and the escape letter,
 * and a sound mark's name is decoded recursively between its braces. Line splitting and blank
 * trimming serve the line-based readers.
 */
#include "tutor/source_text.h"

#include <cstdio>

namespace {

constexpr char kLeadByte = 0x1F;

// At least four upper-case hex digits: 0x2019 gives U+2019, 0xE9 gives U+00E9.
std::string CodePoint(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", value);
    return text;
}

}  // namespace

bool ReadUtf8Character(std::string_view text, size_t& i, unsigned& value)
{
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned first = byte(i);
    if (first < 0x80) {
        value = first;
        ++i;
        return true;
    }
    // The lead byte gives the count of continuation bytes and its own payload bits; minimum is the
    // least value needing that many, so C0 80 (0 in two bytes) is refused as overlong.
    int extra = 0;
    unsigned minimum = 0;
    if ((first & 0xE0) == 0xC0) {
        extra = 1;
        value = first & 0x1F;
        minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        extra = 2;
        value = first & 0x0F;
        minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        extra = 3;
        value = first & 0x07;
        minimum = 0x10000;
    } else {
        return false;
    }
    // Needs i below text.size() on entry. Refuses when fewer than extra bytes follow the lead:
    // three bytes left and extra 3 gives 3 <= 3.
    if (text.size() - i <= static_cast<size_t>(extra))
        return false;
    for (int k = 1; k <= extra; ++k) {
        const unsigned next = byte(i + static_cast<size_t>(k));
        if ((next & 0xC0) != 0x80)
            return false;
        value = (value << 6) | (next & 0x3F);
    }
    // An F4 to F7 lead can build values above 0x10FFFF; surrogate halves are no characters either.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return false;
    i += static_cast<size_t>(extra) + 1;
    return true;
}

namespace {

// Why a character cannot be written as a byte of the data files; empty when
// it can.
std::string Refusal(unsigned value)
{
    if (value == 0x2018 || value == 0x2019 || value == 0x201A || value == 0x201B || value == 0x201C ||
        value == 0x201D || value == 0x201E || value == 0x201F)
        return "curly quote " + CodePoint(value) + ": write a straight quote (' or \")";
    // Tab, line feed, DEL and C1 (0x80 to 0x9F) fit a byte but are refused; a line feed is written
    // \n.
    if (value < 0x20 || value == 0x7F || (value >= 0x80 && value < 0xA0))
        return "control character " + CodePoint(value) + " in the text";
    if (value > 0xFF)
        return "character " + CodePoint(value) + " is not Latin-1";
    return std::string();
}

}  // namespace

std::string SourceMessage::ToString() const
{
    return file + ":" + std::to_string(line) + ": " + text;
}

bool DecodeSourceText(std::string_view text, std::string& out, std::string& message)
{
    size_t i = 0;
    while (i < text.size()) {
        unsigned value = 0;
        if (!ReadUtf8Character(text, i, value)) {
            message = "the text is not valid UTF-8";
            return false;
        }
        if (value != '\\') {
            message = Refusal(value);
            if (!message.empty())
                return false;
            out += static_cast<char>(value);
            continue;
        }
        if (i >= text.size()) {
            message = "a backslash ends the text: write \\\\ for a backslash";
            return false;
        }
        const char escape = text[i++];
        switch (escape) {
        case '\\':
        case '#':
        case '-':
        case '=':
            out += escape;
            break;
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case '@':
        case 'A':
        case ')':
        case '~':
            out += kLeadByte;
            out += escape;
            break;
        case '{': {
            // The name runs to the first closing brace; no brace, an empty name or any backslash
            // inside is refused.
            const size_t close = text.find('}', i);
            if (close == std::string_view::npos || close == i) {
                message = "a sound mark is written \\{file name}";
                return false;
            }
            if (text.substr(i, close - i).find('\\') != std::string_view::npos) {
                message = "a sound mark's file name holds no escapes";
                return false;
            }
            out += kLeadByte;
            out += '{';
            // Decoded by this same function, so the name meets the same character checks: \{a.ogg}
            // appends 0x1F, '{', 'a.ogg', '}'.
            if (!DecodeSourceText(text.substr(i, close - i), out, message))
                return false;
            out += '}';
            i = close + 1;
            break;
        }
        default: {
            // Quotes the whole escape character: from the letter's byte, end passes one UTF-8
            // character when it reads, else just one byte.
            size_t end = i - 1;
            unsigned ignored = 0;
            if (!ReadUtf8Character(text, end, ignored))
                end = i;
            message = "bad escape \"\\" + std::string(text.substr(i - 1, end - (i - 1))) + "\"";
            return false;
        }
        }
    }
    return true;
}

std::vector<std::string_view> SplitSourceLines(std::string_view source)
{
    if (source.substr(0, 3) == "\xEF\xBB\xBF")
        source.remove_prefix(3);
    std::vector<std::string_view> lines;
    while (!source.empty()) {
        const size_t end = source.find('\n');
        std::string_view line = source.substr(0, end);
        // A trailing \r is cut, so CRLF files read as LF ones; a final \n leaves source empty and
        // adds no empty last line.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        source.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view TrimBlanks(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::string_view();
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}
