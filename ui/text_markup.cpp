/*
 * Reads the mark-up: ReadTag finds a tag that starts at '<' and copies its text through ParseTag.
 * RecognizeTag then tells the kind from that text, and GetTagAttribute, GetTagInt and
 * ParseMarkupColor read its values. DecodeUtf8 reads the characters between tags, honouring
 * backslash escapes. EscapeMarkup turns plain text into mark-up that DecodeUtf8 reads back
 * unchanged. A TMarkupReader remembers the '>' it last found, so reading tag after tag along a
 * text does not search the same stretch again.
 */
#include "ui/text_markup.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "framework/shared_string.h"
#include "platform/text_encoding.h"

namespace {

struct TagName {
    std::string_view name;
    TMarkupTagKind kind;
};

// In the order in which names are tried: "br" before "b", "/center" after
// "center" (a prefix test).
constexpr TagName kTagNames[] = {
    {"br", TMarkupTagKind::kBreak},
    {"/p", TMarkupTagKind::kEndParagraph},
    {"a", TMarkupTagKind::kLink},
    {"/a", TMarkupTagKind::kEndLink},
    {"b", TMarkupTagKind::kBold},
    {"/b", TMarkupTagKind::kEndBold},
    {"i", TMarkupTagKind::kItalic},
    {"/i", TMarkupTagKind::kEndItalic},
    {"u", TMarkupTagKind::kUnderline},
    {"/u", TMarkupTagKind::kEndUnderline},
    {"cursor", TMarkupTagKind::kCursor},
    {"center", TMarkupTagKind::kCenter},
    {"left", TMarkupTagKind::kLeft},
    {"right", TMarkupTagKind::kRight},
    {"/center", TMarkupTagKind::kEndCenter},
    {"/left", TMarkupTagKind::kEndLeft},
    {"/right", TMarkupTagKind::kEndRight},
    {"font", TMarkupTagKind::kFont},
    {"/font", TMarkupTagKind::kEndFont},
    {"outline", TMarkupTagKind::kOutline},
    {"/outline", TMarkupTagKind::kEndOutline},
    {"tab", TMarkupTagKind::kTab},
};

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

char ToLowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// A new reader each call, so nothing found is remembered between calls.
bool ReadMarkupTag(std::string_view text, size_t pos, TMarkupTag& tag, size_t& next)
{
    return TMarkupReader(text).ReadTag(pos, tag, next);
}

bool TMarkupReader::ReadTag(size_t pos, TMarkupTag& tag, size_t& next)
{
    if (pos >= m_text.size() || m_text[pos] != '<')
        return false;
    // The cache covers every `from` from m_searchedFrom up to m_close; when no '>' was found,
    // every later start finds none too, so no new search is needed.
    const size_t from = pos + 1;
    // The first ">" at or after `from`: the one found last time is still it
    // when `from` lies between where that search began and what it found.
    if (!m_searched || from < m_searchedFrom || (m_close != std::string_view::npos && from > m_close)) {
        m_close = m_text.find('>', from);
        m_searchedFrom = from;
        m_searched = true;
    }
    if (m_close == std::string_view::npos)
        return false;
    const size_t length = m_close - from;
    // An overlong tag keeps only its first kMaxLength characters, and reading resumes after them,
    // not after the '>'.
    if (length > TMarkupTag::kMaxLength) {
        ParseTag(m_text.substr(from, TMarkupTag::kMaxLength), tag);
        next = from + TMarkupTag::kMaxLength;
    } else {
        ParseTag(m_text.substr(from, length), tag);
        next = m_close + 1;
    }
    return true;
}

// Unquoted whitespace is dropped, and everything is lower-cased except from an '=' up to the next
// whitespace; for example, `FONT Face="Arial"` becomes `fontface="Arial"`.
void ParseTag(std::string_view raw, TMarkupTag& tag)
{
    if (raw.size() > TMarkupTag::kMaxLength)
        raw = raw.substr(0, TMarkupTag::kMaxLength);
    char quote = 0;
    bool keepCase = false;
    size_t out = 0;
    for (const char c : raw) {
        if (IsSpace(c)) {
            keepCase = false;
            if (quote == 0)
                continue;
        }
        if (quote == 0 && (c == '"' || c == '\''))
            quote = c;
        else if (c == quote)
            quote = 0;
        // Quote characters are kept, so GetTagAttribute can find the value's bounds.
        tag.text[out++] = keepCase ? c : ToLowerAscii(c);
        if (c == '=')
            keepCase = true;
    }
    tag.text[out] = '\0';
    tag.length = out;
}

TMarkupTagKind RecognizeTag(std::string_view tag)
{
    // A prefix test, so any tag that starts with a listed name takes the first such entry's kind;
    // for example, "big" is read as bold.
    for (const TagName& entry : kTagNames) {
        if (tag.substr(0, entry.name.size()) == entry.name)
            return entry.kind;
    }
    return TMarkupTagKind::kOther;
}

bool GetTagAttribute(std::string_view tag, std::string_view name, std::string_view& value)
{
    if (name.empty())
        return false;
    char quote = 0;
    // Quoted stretches are skipped, so a name that appears inside another attribute's value is
    // never matched.
    for (size_t i = 0; i < tag.size(); ++i) {
        const char c = tag[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            continue;
        }
        if (tag.substr(i, name.size()) != name)
            continue;
        const size_t equals = i + name.size();
        // Only the form name="value" or name='value' counts, with the quote right after the '='.
        if (equals + 1 >= tag.size() || tag[equals] != '=')
            continue;
        const char open = tag[equals + 1];
        if (open != '"' && open != '\'')
            continue;
        const size_t close = tag.find(open, equals + 2);
        // An unclosed quote ends the search with no value, even if the name appears again later.
        if (close == std::string_view::npos)
            return false;
        value = tag.substr(equals + 2, close - equals - 2);
        return true;
    }
    return false;
}

int GetTagInt(std::string_view tag, std::string_view name, int defaultValue)
{
    std::string_view value;
    if (!GetTagAttribute(tag, name, value))
        return defaultValue;
    // The value is copied so that it ends with a NUL for the conversion; longer values are cut to
    // kMaxLength characters.
    char buffer[TMarkupTag::kMaxLength + 1];
    const size_t length = value.size() < TMarkupTag::kMaxLength ? value.size() : TMarkupTag::kMaxLength;
    std::memcpy(buffer, value.data(), length);
    buffer[length] = '\0';
    return TextToIntSaturating(buffer);
}

TColorF ParseMarkupColor(std::string_view value, bool allowAlpha)
{
    if (!value.empty() && value[0] == '#')
        value.remove_prefix(1);
    uint64_t number = 0;
    size_t digits = 0;
    // Digits are read up to the first non-hex character; for example, "#ff8000" gives 255, 128, 0
    // and alpha 255.
    for (; digits < value.size(); ++digits) {
        const int digit = HexDigit(value[digits]);
        if (digit < 0)
            break;
        number = (number << 4) | static_cast<uint64_t>(digit);
    }
    // Alpha only for exactly eight digits with nothing after them; in any other case the last six
    // digits are read as RGB, so "#11223344" without alpha gives 0x22, 0x33 and 0x44.
    if (allowAlpha && digits == 8 && value.size() == 8)
        return TColorF(static_cast<unsigned>((number >> 24) & 0xFF), static_cast<unsigned>((number >> 16) & 0xFF),
                       static_cast<unsigned>((number >> 8) & 0xFF), static_cast<unsigned>(number & 0xFF));
    return TColorF(static_cast<unsigned>((number >> 16) & 0xFF), static_cast<unsigned>((number >> 8) & 0xFF),
                   static_cast<unsigned>(number & 0xFF), 255u);
}

bool DecodeUtf8(std::string_view text, size_t& pos, char32_t& code, bool& escaped)
{
    escaped = false;
    // `pos` must lie inside the text. A backslash makes the next character literal; a backslash at
    // the very end gives false, with `pos` moved past it.
    if (text[pos] == '\\') {
        ++pos;
        if (pos >= text.size())
            return false;
        escaped = true;
    }
    const size_t start = pos;
    // A byte that does not start valid UTF-8 is read alone as a CP1252 character, so any byte
    // sequence decodes.
    if (!platform::DecodeUtf8(text, pos, code)) {
        pos = start + 1;
        code = platform::Cp1252ToUnicode(static_cast<unsigned char>(text[start]));
    }
    return true;
}

TSharedString EscapeMarkup(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Each high byte is taken as CP1252, so text that is already UTF-8 gets every one of its
        // bytes converted separately.
        if (byte >= 0x80) {
            platform::AppendUtf8(out, platform::Cp1252ToUnicode(byte));
            continue;
        }
        // Only '<' (the start of a tag) and the escape character itself need a backslash;
        // DecodeUtf8 reads both back as plain characters.
        if (c == '\\' || c == '<')
            out += '\\';
        out += c;
    }
    return TSharedString(out.data(), static_cast<int>(out.size()));
}
