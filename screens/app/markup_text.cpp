#include "screens/app/markup_text.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "platform/text_encoding.h"

namespace {

// The tag openings that game texts keep, in the order they are tried.
constexpr std::string_view kKeptTagOpenings[] = {
    "<b>", "</b>", "</font>", "<font", "<u>", "</u>", "</outline>", "<outline",
};
// The kept closing tags whose ">" stays bare; every other ">" is escaped
// (the engine still ends a tag at "\>", so "<b\>" is a bold tag).
constexpr std::string_view kBareClosings[] = {"</font>", "</outline>"};

std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

TSharedString ToShared(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

bool IsContinuation(char byte)
{
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The bytes of the character at `pos` (below the length) as the engine reads
// them, a backslash counting as a character of its own.
size_t CharacterLength(std::string_view text, size_t pos)
{
    if (text[pos] == '\\')
        return 1;
    size_t next = pos;
    char32_t code = 0;
    bool escaped = false;
    DecodeUtf8(text, next, code, escaped);
    return next - pos;
}

// Where the character that holds byte `pos` (below the length) begins. Only
// a continuation byte can lie inside a character: inside the sequence of the
// nearest byte before it that is none, when that sequence is well-formed and
// reaches it. Otherwise it stands alone.
size_t CharacterStart(std::string_view text, size_t pos)
{
    if (!IsContinuation(text[pos]))
        return pos;
    const size_t lowest = pos >= 3 ? pos - 3 : 0;
    for (size_t lead = pos; lead-- > lowest;) {
        if (!IsContinuation(text[lead]))
            return lead + CharacterLength(text, lead) > pos ? lead : pos;
    }
    return pos;
}

size_t ClampedPosition(std::string_view text, uint32_t pos)
{
    return std::min(static_cast<size_t>(pos), text.size());
}

}  // namespace

TSharedString EscapeMarkupExceptTags(const TSharedString& text)
{
    const std::string_view in = View(text);
    std::string out;
    out.reserve(in.size() + in.size() / 8);
    for (size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '<') {
            const std::string_view rest = in.substr(i);
            const bool kept = std::any_of(std::begin(kKeptTagOpenings), std::end(kKeptTagOpenings),
                                          [rest](std::string_view opening) { return rest.starts_with(opening); });
            if (!kept)
                out += '\\';
        } else if (c == '>') {
            const std::string_view upTo = in.substr(0, i + 1);
            const bool bare = std::any_of(std::begin(kBareClosings), std::end(kBareClosings),
                                          [upTo](std::string_view closing) { return upTo.ends_with(closing); });
            if (!bare)
                out += '\\';
        } else if (c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return ToShared(out);
}

TSharedString EncodeUtf8(char32_t code)
{
    if (code == 0)
        return TSharedString();
    std::string bytes;
    platform::AppendUtf8(bytes, code);
    return ToShared(bytes);
}

int Utf8SequenceLength(uint8_t byte)
{
    if ((byte & 0xE0) == 0xC0)
        return 2;
    if ((byte & 0xF0) == 0xE0)
        return 3;
    if (byte >= 0xF0 && byte <= 0xF4)
        return 4;
    return 1;
}

char32_t DecodeUtf8(const char* first, const char* last, uint8_t& length)
{
    length = 1;
    if (first == nullptr || last <= first)
        return 0;
    const unsigned char byte = static_cast<unsigned char>(*first);
    if (byte == '\\')
        return byte;
    const std::string_view text(first, static_cast<size_t>(last - first));
    size_t pos = 0;
    char32_t code = 0;
    bool escaped = false;
    DecodeUtf8(text, pos, code, escaped);
    length = static_cast<uint8_t>(pos);
    // The engine shows a stray byte as its Windows-1252 character; here it
    // keeps its own value.
    return pos == 1 ? byte : code;
}

char32_t DecodeUtf8At(const TSharedString& text, uint32_t pos, uint8_t& length)
{
    const std::string_view view = View(text);
    const size_t start = ClampedPosition(view, pos);
    return DecodeUtf8(view.data() + start, view.data() + view.size(), length);
}

void Utf8StepForward(const TSharedString& text, uint32_t& pos)
{
    const std::string_view view = View(text);
    if (pos >= view.size())
        return;
    const size_t start = CharacterStart(view, pos);
    pos = static_cast<uint32_t>(start + CharacterLength(view, start));
}

void Utf8StepBack(const TSharedString& text, uint32_t& pos)
{
    const std::string_view view = View(text);
    const size_t from = ClampedPosition(view, pos);
    pos = from == 0 ? 0 : static_cast<uint32_t>(CharacterStart(view, from - 1));
}

void MarkupStepBack(const TSharedString& text, uint32_t& pos)
{
    const std::string_view view = View(text);
    const size_t from = ClampedPosition(view, pos);
    if (from == 0) {
        pos = 0;
        return;
    }
    size_t start = CharacterStart(view, from - 1);
    // The character is escaped when an odd run of backslashes stands before
    // it: the backslashes pair off from the start of the run.
    size_t backslashes = 0;
    while (backslashes < start && view[start - 1 - backslashes] == '\\')
        ++backslashes;
    if (backslashes % 2 == 1)
        --start;
    pos = static_cast<uint32_t>(start);
}

uint32_t CountMarkupChars(const TSharedString& text)
{
    const std::string_view view = View(text);
    uint32_t count = 0;
    for (size_t pos = 0; pos < view.size(); ++count) {
        char32_t code = 0;
        bool escaped = false;
        DecodeUtf8(view, pos, code, escaped);
    }
    return count;
}
