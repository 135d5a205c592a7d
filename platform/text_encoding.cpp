/*
 * Converts between Windows-1252 bytes, UTF-16 units and UTF-8. Single code points go through
 * Cp1252ToUnicode and UnicodeToCp1252, which differ from Latin-1 only in the 32-entry table for
 * 0x80..0x9F, and through AppendUtf8 and DecodeUtf8. The four string functions loop over their
 * input with these, so a decode failure costs one input byte and the loop resumes at the next.
 */
#include "platform/text_encoding.h"

namespace platform {

namespace {

// Code points of the bytes 0x80..0x9F; the rest of the code page is Latin-1.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

}  // namespace

char32_t Cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return kHighControls[byte - 0x80];
    return byte;
}

int UnicodeToCp1252(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return static_cast<int>(code);
    // Linear search of the 32 table entries; the table also holds the undefined bytes' own values,
    // so code 0x81 finds entry 1 and comes back as byte 0x81.
    for (int i = 0; i < 32; ++i) {
        if (kHighControls[i] == code)
            return 0x80 + i;
    }
    return -1;
}

void AppendUtf8(std::string& out, char32_t code)
{
    // Surrogates and values past U+10FFFF are replaced before encoding, so every call appends a
    // well-formed sequence of one to four bytes.
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    // Each range writes one lead byte carrying the top bits, then 6-bit continuation bytes; e.g.
    // U+20AC is below 0x10000 and gives 0xE2 0x82 0xAC.
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code)
{
    // Callers must keep pos below text.size(); the lead byte's top bits choose how many
    // continuation bytes follow, the smallest value that length may encode, and which payload bits
    // to keep.
    const auto lead = static_cast<unsigned char>(text[pos]);
    int extra;
    char32_t minimum;
    if (lead < 0x80) {
        code = lead;
        ++pos;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        minimum = 0x80;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        minimum = 0x800;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        minimum = 0x10000;
        code = lead & 0x07;
    } else {
        // Continuation bytes (10xxxxxx) and 0xF8..0xFF cannot start a character.
        ++pos;
        return false;
    }
    // Fails when fewer than extra + 1 bytes remain, e.g. a 0xE2 lead with only two bytes left.
    if (text.size() - pos <= static_cast<size_t>(extra)) {
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong forms, such as 0xC0 0x80 decoding to 0 below the minimum 0x80, and values
    // past U+10FFFF or in the surrogate range; every failure advances pos by one byte only, so the
    // following bytes are tried again as leads.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    return true;
}

std::string Cp1252ToUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        AppendUtf8(out, Cp1252ToUnicode(static_cast<unsigned char>(c)));
    return out;
}

std::string Utf8ToCp1252(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code;
        // DecodeUtf8 has already moved pos, so skipping the bad byte keeps the loop advancing.
        if (!DecodeUtf8(text, pos, code))
            continue;
        const int byte = UnicodeToCp1252(code);
        if (byte >= 0)
            out += static_cast<char>(byte);
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        // A high surrogate followed by a low one is combined: 0xD83D 0xDE00 gives 0x10000 + (0x3D
        // << 10) + 0x200 = U+1F600.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        AppendUtf8(out, code);  // a lone surrogate becomes U+FFFD
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t code;
        if (!DecodeUtf8(text, pos, code))
            continue;
        // Splits into a surrogate pair: U+1F600 minus 0x10000 is 0xF600, giving 0xD800 + 0x3D and
        // 0xDC00 + 0x200.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (code >> 10));
            out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

}  // namespace platform
