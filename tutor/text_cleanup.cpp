/*
 * Cleans lesson text one byte at a time. Small helpers decide which bytes can be typed, and
 * in-place passes filter characters, collapse spaces, normalise line breaks, drop long words and
 * trim the end. The public wrappers copy a TSharedString into a std::string through Apply, run one
 * or more passes on that copy, and store the result back. NormalizeText and NormalizeTextForGame
 * chain several passes on one copy in a fixed order, so each pass sees what the one before it
 * produced. The remaining functions save and restore a lesson's content around removing a
 * character, and trim blanks off a loaded text; when nothing is cut they hand back the shared
 * string unchanged.
 */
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
    // Views the bytes by Length() rather than up to a zero, so the view's size always matches the
    // shared string's length.
    return std::string_view(text.CStr(), static_cast<size_t>(text.Length()));
}

void Store(TSharedString& text, const std::string& bytes)
{
    text = TSharedString(bytes.data(), static_cast<int>(bytes.size()));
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
    // The space is displayable but still excluded, so trailing spaces are trimmed along with
    // control bytes and undisplayable bytes.
    return c != ' ' && IsDisplayableChar(c);
}

// The passes work in place on one buffer, each in a single scan that writes
// behind where it reads, so a whole clean-up touches the text's memory a few
// times and allocates only the buffer and the result.

// Every match of `find` replaced by the shorter or equal `with`, from left to
// right, the search going on after each match (as a replace-all does).
void ReplaceAllShrinking(std::string& text, std::string_view find, std::string_view with)
{
    // With no match at all, nothing is moved and the string is not resized.
    size_t read = text.find(find);
    if (read == std::string::npos)
        return;
    size_t write = read;
    while (read != std::string::npos) {
        // Written where the match began or before it: with is no longer than find.
        std::char_traits<char>::move(text.data() + write, with.data(), with.size());
        write += with.size();
        // For example, "a\r\nb\r\n" with "\r\n" becoming "\n": the first match writes "\n" at
        // index 1 and moves "b" to index 2, the second writes "\n" at index 3, and the length goes
        // from 6 to 4, giving "a\nb\n".
        read += find.size();
        const size_t next = text.find(find, read);
        const size_t stop = next == std::string::npos ? text.size() : next;
        std::char_traits<char>::move(text.data() + write, text.data() + read, stop - read);
        write += stop - read;
        read = next;
    }
    // Cuts off the stale tail left behind the last byte copied.
    text.resize(write);
}

void FilterCharsIn(std::string& text)
{
    if (text.empty())
        return;
    size_t write = 0;
    for (const char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        // NormalizeLessonChar rewrites the byte before the test, so a kept curly quote is written
        // as its straight form; a rejected byte is dropped rather than kept as "?".
        if (NormalizeLessonChar(byte) && byte != GetSpecialKey(kSpecialKeyBackspace))
            text[write++] = static_cast<char>(byte);
    }
    text.resize(write);
    // Only a text that held bytes but kept none becomes "?"; the early return above keeps an empty
    // text empty.
    if (text.empty())
        text = "?";
}

void CollapseSpacesIn(std::string& text, const TextCleanupOptions& options)
{
    if (text.empty())
        return;
    size_t write = 0;
    bool spacePending = false;
    for (size_t read = 0; read < text.size(); ++read) {
        const char c = text[read];
        if (c == ' ') {
            // A space only sets the flag once something has been written, so leading spaces
            // vanish, and a trailing run is never written because no character follows it.
            spacePending = write > 0;  // the space itself is not written yet: write stays below read
            continue;
        }
        if (spacePending)
            text[write++] = ' ';
        spacePending = false;
        text[write++] = c;
    }
    text.resize(write);
    if (text.empty())
        text = "?";
    if (options.oneSpaceAfterSentence)
        return;
    // ". " becomes ".  ": matches cannot overlap, so the text grows by their
    // count and is filled from the back.
    size_t matches = 0;
    // Counts ". " pairs on the collapsed text, where every run of spaces is already a single
    // space.
    for (size_t i = 1; i < text.size(); ++i)
        matches += text[i] == ' ' && text[i - 1] == '.' ? 1 : 0;
    if (matches == 0)
        return;
    size_t read = text.size();
    text.resize(text.size() + matches);
    size_t end = text.size();
    // Copies from back to front, so each byte lands at an index at or past its own before that
    // source is read. For example, "a. b" (4 bytes, 1 match) grows to 5 bytes and becomes "a.  b".
    while (read > 0) {
        --read;
        const char c = text[read];
        text[--end] = c;
        if (c == ' ' && read > 0 && text[read - 1] == '.')
            text[--end] = ' ';
    }
}

void NormalizeNewlinesIn(std::string& text, const TextCleanupOptions& options)
{
    // Pairs are replaced first, so a CR LF becomes one line feed rather than two.
    ReplaceAllShrinking(text, "\r\n", "\n");
    for (char& c : text) {
        if (c == '\r')
            c = '\n';
    }
    // Runs after the CR conversion, so blank lines made of carriage returns count too. Five line
    // feeds leave three, because the search resumes after each match.
    ReplaceAllShrinking(text, "\n\n\n\n", "\n\n");
    if (options.settingsMode == kModeTenKey)
        ReplaceAllShrinking(text, "\n\n", "\n");
}

// The length of the text without what cannot end it.
size_t TextEnd(std::string_view text)
{
    size_t end = text.size();
    // Scans back from the end; a text made only of trimmable bytes gives 0.
    while (end > 0 && !EndsText(static_cast<uint8_t>(text[end - 1])))
        --end;
    return end;
}

void TrimTextEndIn(std::string& text)
{
    text.resize(TextEnd(text));
}

void JoinLinesIn(std::string& text)
{
    for (char& c : text) {
        if (c == '\n')
            c = ' ';
    }
}

void DropLongWordsIn(std::string& text, int limit)
{
    // The sentinel returns before any scan, so white space is also left as it is.
    if (limit == kKeepAllWords)
        return;
    const size_t n = text.size();
    auto space = [&text](size_t i) { return IsCSpace(static_cast<uint8_t>(text[i])); };
    size_t write = 0;
    size_t read = 0;
    // Leading white space is skipped, so it is never copied.
    while (read < n && space(read))
        ++read;
    while (read < n) {
        const size_t start = read;
        while (read < n && !space(read))
            ++read;
        // With the one white-space character that ends it, when there is one.
        const bool fits = limit >= 0 && read - start <= static_cast<size_t>(limit);
        // With a limit of 3, "cat  elephant dog" keeps "cat ", drops "elephant " and keeps "dog",
        // giving "cat dog".
        const size_t end = read < n ? read + 1 : read;
        if (fits) {
            // The copy only moves bytes down: write never passes start, so the source bytes have
            // not been overwritten yet.
            std::char_traits<char>::move(text.data() + write, text.data() + start, end - start);
            write += end - start;
        }
        read = end;
        while (read < n && space(read))
            ++read;
    }
    text.resize(write);
    // Unlike the filter pass, an empty or all-white-space input also ends here as "?".
    if (text.empty())
        text = "?";
}

// Runs passes over a copy of the text and stores the result.
template <typename Passes> void Apply(TSharedString& text, Passes passes)
{
    // The bytes are copied once; the passes work on that copy, and only Store writes back.
    std::string buffer(View(text));
    passes(buffer);
    Store(text, buffer);
}

}  // namespace

TextCleanupOptions TextCleanupOptions::FromDocument()
{
    TextCleanupOptions options;
    CTutorDocument* document = GetTutorDocument();
    // Without a document the defaults stay: standard modes, and two spaces after a sentence.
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
    // The special keys are accepted even when IsDisplayableChar rejects their byte.
    if (IsDisplayableChar(c) || c == GetSpecialKey(kSpecialKeyBackspace) || c == GetSpecialKey(kSpecialKeySpace) ||
        c == GetSpecialKey(kSpecialKeyCarriageReturn) || c == GetSpecialKey(kSpecialKeyLineFeed))
        return true;
    // A rejected byte is still rewritten, so the caller sees "?" in c along with false.
    c = '?';
    return false;
}

TSharedString FilterTextForTenKey(const TSharedString& text, int profileMode)
{
    // Any mode other than ten-key returns the input's shared string.
    if (profileMode != kModeTenKey)
        return text;
    std::string out;
    for (const char c : View(text)) {
        if ((c >= '0' && c <= '9') || c == '.' || c == ' ' || c == '\n' || c == '\r')
            out += c;
    }
    // A text with no kept byte, an empty one included, becomes "?".
    return out.empty() ? TSharedString("?") : TSharedString(out.data(), static_cast<int>(out.size()));
}

void FilterChars(TSharedString& text)
{
    Apply(text, [](std::string& s) { FilterCharsIn(s); });
}

void CollapseSpaces(TSharedString& text, const TextCleanupOptions& options)
{
    Apply(text, [&](std::string& s) { CollapseSpacesIn(s, options); });
}

void NormalizeNewlines(TSharedString& text, const TextCleanupOptions& options)
{
    Apply(text, [&](std::string& s) { NormalizeNewlinesIn(s, options); });
}

void TrimTextEnd(TSharedString& text)
{
    const size_t end = TextEnd(View(text));
    // Takes a substring only when something was trimmed, so an untrimmed text keeps its shared
    // string and no Apply copy is made.
    if (end < static_cast<size_t>(text.Length()))
        text = text.Substring(0, static_cast<int>(end));
}

void JoinLines(TSharedString& text)
{
    Apply(text, [](std::string& s) { JoinLinesIn(s); });
}

void DropLongWords(TSharedString& text, int limit)
{
    // Checked here as well, so the sentinel also skips the copy Apply would make.
    if (limit == kKeepAllWords)
        return;
    Apply(text, [&](std::string& s) { DropLongWordsIn(s, limit); });
}

void NormalizeText(TSharedString& text, const TextCleanupOptions& options)
{
    Apply(text, [&](std::string& s) {
        // The trim runs last, after CollapseSpaces, the only pass that can add spaces, so the
        // result never ends in a space or a line feed.
        FilterCharsIn(s);
        CollapseSpacesIn(s, options);
        NormalizeNewlinesIn(s, options);
        TrimTextEndIn(s);
    });
}

void NormalizeTextForGame(TSharedString& text, int limit, const TextCleanupOptions& options)
{
    Apply(text, [&](std::string& s) {
        FilterCharsIn(s);
        // Long words are dropped before spaces collapse, because the word pass splits on any C
        // white space, line feeds included; JoinLines then turns the remaining line feeds into
        // spaces.
        DropLongWordsIn(s, limit);
        CollapseSpacesIn(s, options);
        NormalizeNewlinesIn(s, options);
        JoinLinesIn(s);
        TrimTextEndIn(s);
    });
}

int RemoveChar(TSharedString& text, TSharedString& savedText, int c, CLessonRecord* lesson)
{
    // The saved copy is taken before any change, so RestoreLessonText can put it back even when
    // nothing was removed.
    savedText = text;
    int count = 0;
    // A value outside 1 to 255 skips the scan, but the lesson still receives the text.
    if (c >= 1 && c <= 255) {
        std::string out;
        out.reserve(static_cast<size_t>(text.Length()));
        for (const char ch : View(text)) {
            if (static_cast<uint8_t>(ch) == c)
                ++count;
            else
                out += ch;
        }
        // The text is replaced only when at least one byte was removed.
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
    // Only the space and the tab count as blanks; a line feed at the end stays.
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
    // Returns the text whole when there is nothing to cut, and also when it is all blanks, which
    // TrimTrailingBlanks would instead empty.
    if (start == 0 || start == view.size())
        return text;
    return text.Substring(static_cast<int>(start));
}
