#include "screens/lesson/lesson_text_layout.h"

#include <algorithm>

#include "screens/app/markup_text.h"
#include "ui/text_markup.h"

namespace lesson_text {

namespace {

constexpr int32_t kTabColumns = 5;

bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

bool IsBlankOrTab(char c)
{
    return c == ' ' || c == '\t';
}

TSharedString Share(std::string_view bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

// Where the line starting the rest ends: its length in the rest (the break
// character included) and how it ends.
LineSpan NextLine(std::string_view rest, int32_t width)
{
    // 1. The characters that fit; past the end each position takes one
    // column, so i may pass the rest's length.
    size_t i = 0;
    int32_t columns = 0;
    while (columns < width && i < rest.size()) {
        columns += rest[i] == '\t' ? kTabColumns : 1;
        ++i;
    }
    if (columns < width)
        i += static_cast<size_t>(width - columns);

    // 2. and 3. A line break within the characters that fit ends the line.
    const size_t searched = std::min(i, rest.size());
    for (size_t p = 0; p < searched; ++p) {
        if (IsLineBreak(rest[p]))
            return {0, static_cast<uint32_t>(p + 1), LineEnd::kBreak};
    }
    if (rest.size() < i)
        return {0, static_cast<uint32_t>(rest.size()), LineEnd::kLast};
    // After the last blank or Tab, when one lies before the first character
    // that did not fit (which, a blank or Tab itself, then ends the line).
    size_t last = searched;
    for (size_t p = searched; p-- > 0;) {
        if (IsBlankOrTab(rest[p])) {
            last = p;
            break;
        }
    }
    if (last == searched)
        return {0, static_cast<uint32_t>(i), LineEnd::kHard};
    if (i < rest.size() && IsBlankOrTab(rest[i]))
        last = i;
    return {0, static_cast<uint32_t>(last + 1), rest[last] == ' ' ? LineEnd::kBlank : LineEnd::kTab};
}

}  // namespace

void BreakIntoLines(std::string_view text, int32_t width, std::vector<TSharedString>& lines,
                    std::vector<LineSpan>* spans)
{
    width = std::max(width, 1);
    // The text is escaped once; each line is its piece of the escaped text,
    // found by walking the source bytes beside it: "\\" and "<" take two
    // bytes, a byte from 128 up the UTF-8 sequence it became, any other one.
    const TSharedString escaped = EscapeMarkup(text);
    const char* const escapedBytes = escaped.CStr();
    const size_t escapedLength = static_cast<size_t>(escaped.Length());
    size_t at = 0;  // where the line's piece starts in the escaped text
    const auto escapedSize = [&](size_t from, size_t count) {
        size_t size = 0;
        for (size_t k = from; k < from + count; ++k) {
            const uint8_t byte = static_cast<uint8_t>(text[k]);
            if (byte >= 0x80)
                size += at + size < escapedLength
                            ? static_cast<size_t>(Utf8SequenceLength(static_cast<uint8_t>(escapedBytes[at + size])))
                            : 1;
            else
                size += byte == '\\' || byte == '<' ? 2 : 1;
        }
        return std::min(size, escapedLength - at);
    };
    size_t start = 0;
    while (start < text.size()) {
        LineSpan span = NextLine(text.substr(start), width);
        span.start = static_cast<uint32_t>(start);
        const bool atBreak = span.end == LineEnd::kBreak;
        const size_t size = escapedSize(start, atBreak ? span.length - 1 : span.length);
        // Room for the pilcrow that a line break, or the end key, adds.
        TSharedString line;
        line.Reserve(static_cast<int>(size + 3));
        line.Append(escapedBytes + at, static_cast<int>(size));
        if (atBreak)
            line.Append(kPilcrow, 2);
        lines.push_back(std::move(line));
        if (spans != nullptr)
            spans->push_back(span);
        // The break character escapes to itself.
        at = std::min(at + size + (atBreak ? 1 : 0), escapedLength);
        start += span.length;
    }
}

TSharedString MarkLineEnds(std::string_view text, std::vector<TSharedString>& lines, const std::vector<LineSpan>& spans)
{
    if (spans.size() != lines.size())
        return Share(text);
    TSharedString marked;
    marked.Reserve(static_cast<int>(text.size() + spans.size() + 1));
    size_t copied = 0;
    for (size_t n = 0; n < spans.size(); ++n) {
        const LineSpan& span = spans[n];
        const size_t end = std::min<size_t>(span.start + span.length, text.size());
        if (span.start != copied || end < copied)
            break;  // not the spans of this text
        const bool last = n + 1 == spans.size();
        TSharedString& line = lines[n];
        if (last || span.end == LineEnd::kBreak || span.end == LineEnd::kLast) {
            marked.Append(text.data() + copied, static_cast<int>(end - copied));
        } else if (span.end == LineEnd::kBlank) {
            // The blank becomes the line feed, shown as the pilcrow.
            marked.Append(text.data() + copied, static_cast<int>(end - copied - 1));
            marked += '\n';
            line.Erase(line.Length() - 1, 1);
            line.Append(kPilcrow, 2);
        } else {
            marked.Append(text.data() + copied, static_cast<int>(end - copied));
            marked += '\n';
            line.Append(kPilcrow, 2);
        }
        copied = end;
    }
    if (copied < text.size())
        marked.Append(text.data() + copied, static_cast<int>(text.size() - copied));
    return marked;
}

TypedResult ApplyTypedKey(const std::vector<TSharedString>& displayLines, const TypingState& state,
                          const ScrollRule& rule, const TypedKey& key)
{
    std::vector<TSharedString>& typed = state.typedLines;
    std::vector<TSharedString>& plain = state.typedPlain;
    int32_t& line = state.line;
    int32_t& firstLine = state.firstLine;
    TypedResult result;
    if (line < 0 || static_cast<size_t>(line) + 1 != typed.size() || typed.size() != plain.size()) {
        result.pastEnd = true;
        return result;
    }

    if (!key.correct && key.backspace) {
        if (!key.canBackspace)
            return result;
        if (typed[static_cast<size_t>(line)].IsEmpty()) {
            if (line == 0)
                return result;
            // Back to the end of the line before.
            typed.pop_back();
            plain.pop_back();
            --line;
            if (firstLine > 0) {
                --firstLine;
                result.scrolled = true;
            }
        }
        TSharedString& colouredLine = typed[static_cast<size_t>(line)];
        const int font = colouredLine.Find("<font", TSharedString::kBackwards);
        if (font >= 0)
            colouredLine = colouredLine.Substring(0, font);
        TSharedString& plainLine = plain[static_cast<size_t>(line)];
        uint32_t end = static_cast<uint32_t>(plainLine.Length());
        MarkupStepBack(plainLine, end);
        plainLine = plainLine.Substring(0, static_cast<int>(end));
        result.changed = true;
        return result;
    }
    if (!key.correct && key.stopOnError)
        return result;
    // Every line is complete: there is no line to add the character to.
    if (static_cast<size_t>(line) >= displayLines.size()) {
        result.pastEnd = true;
        return result;
    }

    const char shown = static_cast<char>(key.character == '\n' ? kPilcrowByte : key.character);
    const TSharedString piece = EscapeMarkup(std::string_view(&shown, 1));
    TSharedString& colouredLine = typed[static_cast<size_t>(line)];
    colouredLine += key.correct ? "<font color=\"0000FF\">" : "<font color=\"FF0000\">";
    colouredLine += piece;
    colouredLine += "</font>";
    TSharedString& plainLine = plain[static_cast<size_t>(line)];
    plainLine += piece;
    result.changed = true;

    const TSharedString& displayLine = displayLines[static_cast<size_t>(line)];
    if (CountMarkupChars(plainLine) < CountMarkupChars(displayLine))
        return result;
    // The line is complete: typing goes on in the next one, and the rows
    // scroll when the line was far enough down and lines remain below.
    typed.emplace_back();
    plain.emplace_back();
    const int32_t completed = line;
    line = completed + 1;
    const int32_t visible = rule.rows / std::max(rule.step, 1);
    const int32_t count = static_cast<int32_t>(displayLines.size());
    if (visible < count && completed - firstLine + 1 > rule.threshold && firstLine < count &&
        (count - firstLine > visible || rule.always)) {
        ++firstLine;
        result.scrolled = true;
    }
    return result;
}

RowTexts DisplayRows(const std::vector<TSharedString>& displayLines, int32_t rows, int32_t step, int32_t firstLine)
{
    step = std::max(step, 1);
    RowTexts texts(static_cast<size_t>(std::max(rows, 0)));
    for (int32_t r = 0; r < rows; r += step) {
        const int64_t d = static_cast<int64_t>(r / step) + firstLine;
        TSharedString text;
        if (d >= 0 && d < static_cast<int64_t>(displayLines.size())) {
            text = "<font color=\"000000\">";
            text += displayLines[static_cast<size_t>(d)];
            text += "</font>";
        }
        texts[static_cast<size_t>(r)] = std::move(text);
    }
    return texts;
}

std::string_view MarkupAfter(std::string_view line, uint32_t count)
{
    size_t pos = 0;
    for (uint32_t n = 0; n < count && pos < line.size(); ++n) {
        char32_t code = 0;
        bool escaped = false;
        DecodeUtf8(line, pos, code, escaped);
    }
    return line.substr(pos);
}

RowTexts TypedRows(const std::vector<TSharedString>& displayLines, const std::vector<TSharedString>& typedLines,
                   const std::vector<TSharedString>& typedPlain, const TypedRowsLayout& layout)
{
    const int32_t step = layout.overstrike ? 1 : 2;
    RowTexts texts(static_cast<size_t>(std::max(layout.rows, 0)));
    for (int32_t r = layout.overstrike ? 0 : 1; r < layout.rows; r += step) {
        const int64_t d = static_cast<int64_t>(r / step) + layout.firstLine;
        if (d < 0 || d >= static_cast<int64_t>(typedLines.size()) || d >= static_cast<int64_t>(displayLines.size())) {
            if (!layout.overstrike)
                texts[static_cast<size_t>(r)] = TSharedString();
            continue;
        }
        const size_t index = static_cast<size_t>(d);
        TSharedString text = typedLines[index];
        if (layout.cursor && d == layout.line)
            text += "<cursor>";
        if (layout.overstrike && layout.showRest) {
            const uint32_t typed = index < typedPlain.size() ? CountMarkupChars(typedPlain[index]) : 0;
            const std::string_view line(displayLines[index].CStr(), static_cast<size_t>(displayLines[index].Length()));
            const std::string_view rest = MarkupAfter(line, typed);
            text.Append(rest.data(), static_cast<int>(rest.size()));
        }
        texts[static_cast<size_t>(r)] = std::move(text);
    }
    return texts;
}

TSharedString ClockText(uint32_t minutes, uint32_t seconds)
{
    if (seconds < 10)
        return TSharedString::Format("%u:0%u", minutes, seconds);
    return TSharedString::Format("%u:%u", minutes, seconds);
}

void PulseStep(TColorF& colour, bool& rising)
{
    const float delta = rising ? 0.01f : -0.01f;
    colour.r += delta;
    colour.g += delta;
    colour.b += delta;
    if (rising && colour.r > 0.7f)
        rising = false;
    else if (!rising && colour.r < 0.01f)
        rising = true;
}

}  // namespace lesson_text
