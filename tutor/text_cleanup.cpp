#include "tutor/text_cleanup.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/special_keys.h"
#include "tutor/tutor_context.h"
#include "tutor/user_profile.h"

namespace {

std::string_view View(const TSharedString& text)
{
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

void Store(TSharedString& text, const std::string& bytes)
{
    text = TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// Every match of `find` (not empty) replaced from left to right, the search
// going on after each match: one scan, however many matches.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    size_t from = 0;
    for (size_t at = text.find(find); at != std::string_view::npos; at = text.find(find, from)) {
        out.append(text.substr(from, at - from));
        out.append(with);
        from = at + find.size();
    }
    out.append(text.substr(from));
    return out;
}

// White space as the C library's isspace sees it in the "C" locale, for every
// byte value (a byte from 128 up is never white space).
bool IsCSpace(uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A character that may end a lesson text.
bool EndsText(uint8_t c)
{
    return c != ' ' && IsDisplayableChar(c);
}

}  // namespace

TextCleanupOptions TextCleanupOptions::FromDocument()
{
    TextCleanupOptions options;
    CTutorDocument* document = GetTutorDocument();
    if (document == nullptr)
        return options;
    options.oneSpaceAfterSentence = document->GetSettings().IsOneSpaceAfterSentence();
    options.settingsMode = document->GetSettings().GetMode();
    options.profileMode = document->GetProfile().GetMode();
    options.documentMode = document->GetMode();
    return options;
}

bool IsDisplayableChar(uint8_t c)
{
    if (c < ' ')
        return false;
    return c != 127 && c != 128 && c != 160 && c != 173;
}

bool NormalizeLessonChar(uint8_t& c)
{
    switch (c) {
    case 3:
        c = GetSpecialKey(kSpecialKeyLineFeed);
        break;
    case 145:
    case 146:
        c = '\'';
        break;
    case 147:
    case 148:
        c = '"';
        break;
    case 150:
        c = '-';
        break;
    default:
        break;
    }
    if (IsDisplayableChar(c) || c == GetSpecialKey(kSpecialKeyBackspace) || c == GetSpecialKey(kSpecialKeySpace) ||
        c == GetSpecialKey(kSpecialKeyCarriageReturn) || c == GetSpecialKey(kSpecialKeyLineFeed))
        return true;
    c = '?';
    return false;
}

TSharedString FilterTextForTenKey(const TSharedString& text, int profileMode)
{
    if (profileMode != kModeTenKey)
        return text;
    std::string out;
    for (const char c : View(text)) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\n' || c == '\r')
            out += c;
    }
    return out.empty() ? TSharedString("?") : TSharedString(out.data(), static_cast<int>(out.size()));
}

void FilterChars(TSharedString& text)
{
    if (text.IsEmpty())
        return;
    std::string out;
    out.reserve(static_cast<size_t>(text.Length()));
    for (const char c : View(text)) {
        uint8_t byte = static_cast<uint8_t>(c);
        if (NormalizeLessonChar(byte) && byte != GetSpecialKey(kSpecialKeyBackspace))
            out += static_cast<char>(byte);
    }
    if (out.empty())
        out = "?";
    Store(text, out);
}

void CollapseSpaces(TSharedString& text, const TextCleanupOptions& options)
{
    if (text.IsEmpty())
        return;
    std::string out;
    out.reserve(static_cast<size_t>(text.Length()));
    bool spacePending = false;
    for (const char c : View(text)) {
        if (c == ' ') {
            spacePending = !out.empty();
            continue;
        }
        if (spacePending)
            out += ' ';
        spacePending = false;
        out += c;
    }
    if (out.empty())
        out = "?";
    if (!options.oneSpaceAfterSentence)
        out = ReplaceAll(out, ". ", ".  ");
    Store(text, out);
}

void NormalizeNewlines(TSharedString& text, const TextCleanupOptions& options)
{
    std::string out = ReplaceAll(View(text), "\r\n", "\n");
    out = ReplaceAll(out, "\r", "\n");
    out = ReplaceAll(out, "\n\n\n\n", "\n\n");
    if (options.settingsMode == kModeTenKey)
        out = ReplaceAll(out, "\n\n", "\n");
    Store(text, out);
}

void TrimTextEnd(TSharedString& text)
{
    const std::string_view view = View(text);
    size_t end = view.size();
    while (end > 0 && !EndsText(static_cast<uint8_t>(view[end - 1])))
        --end;
    if (end < view.size())
        text = text.Substring(0, static_cast<int>(end));
}

void JoinLines(TSharedString& text)
{
    std::string out(View(text));
    for (char& c : out) {
        if (c == '\n')
            c = ' ';
    }
    Store(text, out);
}

void DropLongWords(TSharedString& text, int limit)
{
    if (limit == kKeepAllWords)
        return;
    const std::string_view view = View(text);
    const size_t n = view.size();
    auto space = [&](size_t i) { return IsCSpace(static_cast<uint8_t>(view[i])); };
    std::string out;
    out.reserve(n);
    size_t i = 0;
    while (i < n && space(i))
        ++i;
    while (i < n) {
        const size_t start = i;
        while (i < n && !space(i))
            ++i;
        // With the one white-space character that ends it, when there is one.
        const bool fits = limit >= 0 && i - start <= static_cast<size_t>(limit);
        const size_t end = i < n ? i + 1 : i;
        if (fits)
            out.append(view.substr(start, end - start));
        i = end;
        while (i < n && space(i))
            ++i;
    }
    if (out.empty())
        out = "?";
    Store(text, out);
}

void NormalizeText(TSharedString& text, const TextCleanupOptions& options)
{
    FilterChars(text);
    CollapseSpaces(text, options);
    NormalizeNewlines(text, options);
    TrimTextEnd(text);
}

void NormalizeTextForGame(TSharedString& text, int limit, const TextCleanupOptions& options)
{
    FilterChars(text);
    DropLongWords(text, limit);
    CollapseSpaces(text, options);
    NormalizeNewlines(text, options);
    JoinLines(text);
    TrimTextEnd(text);
}

int RemoveChar(TSharedString& text, TSharedString& savedText, int c, CLessonRecord* lesson)
{
    savedText = text;
    int count = 0;
    if (c >= 1 && c <= 255) {
        std::string out;
        out.reserve(static_cast<size_t>(text.Length()));
        for (const char ch : View(text)) {
            if (static_cast<uint8_t>(ch) == c)
                ++count;
            else
                out += ch;
        }
        if (count > 0)
            Store(text, out);
    }
    if (lesson != nullptr)
        lesson->SetContent(text);
    return count;
}

void RestoreLessonText(const TSharedString& savedText, CLessonRecord* lesson)
{
    if (lesson != nullptr)
        lesson->SetContent(savedText);
}

TSharedString TrimTrailingBlanks(const TSharedString& text)
{
    const std::string_view view = View(text);
    size_t end = view.size();
    while (end > 0 && IsBlank(view[end - 1]))
        --end;
    return end == view.size() ? text : text.Substring(0, static_cast<int>(end));
}

TSharedString TrimLeadingBlanks(const TSharedString& text)
{
    const std::string_view view = View(text);
    size_t start = 0;
    while (start < view.size() && IsBlank(view[start]))
        ++start;
    if (start == 0 || start == view.size())
        return text;
    return text.Substring(static_cast<int>(start));
}
