// The lesson window's text, laid out: the text to type broken into display
// lines of escaped mark-up, the line ends marked where every wrapped line
// must be ended with the line-end key, the typed characters added to their
// line (or taken back) with the line moving on and the rows scrolling, the
// texts of the line rows, the clock and the pulse of the lesson label. No
// window and no session: the lesson window writes what these give into its
// labels.
//
// Counts over display and typed lines are in characters of escaped mark-up
// (an escaped "<" or backslash, or one UTF-8 character, is one character),
// the units in which the learner types. A line break of the text shows as
// the pilcrow "¶".
//
// Everything is linear in the text: lines index into it, nothing copies the
// rest of the text per line.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "framework/math_types.h"
#include "framework/shared_string.h"

namespace lesson_text {

// The pilcrow in mark-up (UTF-8), and the single byte that stands for a typed
// line feed.
inline constexpr const char kPilcrow[] = "\xC2\xB6";
inline constexpr uint8_t kPilcrowByte = 182;

// How a display line ends.
enum class LineEnd : uint8_t {
    kLast,   // the rest of the text fitted: the last line
    kBreak,  // at a carriage return or line feed of the text, shown as "¶"
    kBlank,  // after a blank
    kTab,    // after a Tab
    kHard,   // inside a word: as many characters as fit
};

// Where a display line lies in the text, and how it ends.
struct LineSpan {
    uint32_t start = 0;
    uint32_t length = 0;  // bytes of the text it takes, the break character included
    LineEnd end = LineEnd::kLast;
};

// Breaks the text into lines of `width` columns (a Tab takes five, any other
// byte one; a width below 1 acts as 1). A line ends at a carriage return or
// line feed inside the columns; otherwise after the last blank or Tab up to
// the first character that did not fit (a blank there ends the line too) when
// a blank or Tab lies before that character; otherwise it holds as many
// characters as fit. No line is empty. `lines` gets the lines as escaped
// mark-up, a line break as "¶"; `spans`, when given, where each lies.
void BreakIntoLines(std::string_view text, int32_t width, std::vector<TSharedString>& lines,
                    std::vector<LineSpan>* spans = nullptr);

// End-key mode: every display line but the last must be ended with a line
// feed. A line that ended at a blank shows "¶" in place of the blank, which
// becomes a line feed of the text; a line broken elsewhere (inside a word, or
// after a Tab) gets "¶" after its last character and a line feed after it in
// the text; a line that ended at a line break stays. Returns the new text,
// built in one pass; `lines` and `spans` are those of BreakIntoLines of
// `text`.
TSharedString MarkLineEnds(std::string_view text, std::vector<TSharedString>& lines,
                           const std::vector<LineSpan>& spans);

// --- Typing ---

// The typed rows' state, the lesson window's own fields: per display line the
// typed characters as coloured mark-up and as plain mark-up, the line being
// typed and the line shown in the first row.
struct TypingState {
    std::vector<TSharedString>& typedLines;
    std::vector<TSharedString>& typedPlain;
    int32_t& line;
    int32_t& firstLine;
};

// When the rows scroll as a line is completed.
struct ScrollRule {
    int32_t rows = 0;       // rows in use
    int32_t step = 2;       // rows a display line takes: 2 standard, 1 overstrike
    int32_t threshold = 0;  // scroll once the completed line is more than this many lines below the first row's
    bool always = false;    // scroll even when the remaining lines would fit
};

// One judged key as the typed rows take it.
struct TypedKey {
    uint8_t character = 0;
    bool correct = false;
    bool backspace = false;     // the key is the Backspace key, judged wrong
    bool canBackspace = false;  // the session allowed Backspace before the key
    bool stopOnError = false;   // wrong keys are not shown
};

struct TypedResult {
    bool changed = false;   // a typed line changed
    bool scrolled = false;  // the first row's line changed: the display rows must be written again
    bool pastEnd = false;   // a character came after the last line was complete: nothing changed
};

// Adds the key's character to the line being typed (blue when correct, red
// when wrong; a line feed shows as "¶"), or takes the last character back for
// an allowed Backspace (across the start of a line too, never before the
// first character). A completed line moves typing on to the next line and
// may scroll the rows.
TypedResult ApplyTypedKey(const std::vector<TSharedString>& displayLines, const TypingState& state,
                          const ScrollRule& rule, const TypedKey& key);

// --- Rows ---

// The texts of the line rows; an absent entry leaves its row as it is.
using RowTexts = std::vector<std::optional<TSharedString>>;

// The display lines in black from the first row's line on, in rows 0, step,
// 2 x step, ...; rows past the last line are emptied.
RowTexts DisplayRows(const std::vector<TSharedString>& displayLines, int32_t rows, int32_t step, int32_t firstLine);

// What TypedRows needs to know of the layout.
struct TypedRowsLayout {
    int32_t rows = 0;
    bool overstrike = false;  // the typed text is written over the display line, one row a line
    int32_t firstLine = 0;
    int32_t line = 0;       // the line being typed
    bool cursor = false;    // "<cursor>" after the typed characters of that line
    bool showRest = false;  // overstrike: the untyped rest of the display line after the typed text
};

// The typed lines in rows 1, 3, 5, ... (standard) or in every row
// (overstrike). Rows past the typed lines are emptied in the standard layout
// and left as they are in overstrike, which shows the display line there.
RowTexts TypedRows(const std::vector<TSharedString>& displayLines, const std::vector<TSharedString>& typedLines,
                   const std::vector<TSharedString>& typedPlain, const TypedRowsLayout& layout);

// The mark-up of a display line after its first `count` characters.
std::string_view MarkupAfter(std::string_view line, uint32_t count);

// --- Clock and pulse ---

// "m:ss".
TSharedString ClockText(uint32_t minutes, uint32_t seconds);

// One step of the lesson label's pulse: red, green and blue rise by 0.01 until
// red passes 0.7, then fall by 0.01 until red is below 0.01. Alpha stays.
void PulseStep(TColorF& colour, bool& rising);

}  // namespace lesson_text
