// The lesson text's layout without a window: lines broken at blanks, Tabs,
// line breaks and inside words; line ends marked for the end key; typed
// characters added, taken back and moving the line on with the rows
// scrolling; the texts of the rows in both layouts.
#include "screens/lesson/lesson_text_layout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "screens/app/markup_text.h"
#include "ui/text_markup.h"

namespace {

using lesson_text::LineSpan;

// Copies exactly Length() bytes from CStr(), so the result does not depend on a terminating zero
// and keeps any zero byte inside the line.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Turns BreakIntoLines' shared strings into std::string so that a whole vector can be compared
// with one EXPECT_EQ; spans stays null unless a caller wants the line ends too.
std::vector<std::string> Lines(const std::string& text, int32_t width, std::vector<LineSpan>* spans = nullptr)
{
    std::vector<TSharedString> lines;
    lesson_text::BreakIntoLines(text, width, lines, spans);
    std::vector<std::string> out;
    for (const TSharedString& line : lines)
        out.push_back(Str(line));
    return out;
}

// Two bytes long, so a line that ends in the pilcrow has kP as its last two bytes, which the
// generated-text test checks with substr(size - 2).
const std::string kP = "\xC2\xB6";  // the pilcrow in mark-up

// --- Breaking ----------------------------------------------------------------------------------

TEST(LessonTextBreakTest, LinesByWidthBlanksTabsAndBreaks)
{
    // The width counts shown characters, not bytes: "a<b\\c" stays on one line of width 10 though
    // it grows to 7 bytes, and "<<<<" at width 2 gives two lines of two escaped characters each.
    const std::string letters120(120, 'x');
    std::string blanks20and56(100, 'x');
    // With a blank at 20 inside the first 56 columns, the blank at 56, just past the width, joins
    // the line, which then has 57 bytes.
    blanks20and56[20] = ' ';
    blanks20and56[56] = ' ';
    std::string onlyBlank56(80, 'x');
    // Here no blank falls inside the first 56 columns, so the line is cut at 56 and the blank
    // opens the next line: 1 + 23 = 24 bytes, from the 80 in all.
    onlyBlank56[56] = ' ';
    // Tab trace: "ab" plus a five-column Tab is 7 columns, and "cd" would reach 9 > 8, so the line
    // ends after the Tab; in "abcdef\t" the Tab at the edge still stays on its line.
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    } const cases[] = {
        {"no blanks: as many as fit",
         letters120,
         56,
         {std::string(56, 'x'), std::string(56, 'x'), std::string(8, 'x')}},
        {"the blank after the last that fit ends the line",
         blanks20and56,
         56,
         {blanks20and56.substr(0, 57), blanks20and56.substr(57)}},
        {"a blank there alone is a hard break", onlyBlank56, 56, {std::string(56, 'x'), " " + std::string(23, 'x')}},
        {"a Tab takes five columns", "ab\tcd\tef", 8, {"ab\t", "cd\t", "ef"}},
        {"a Tab at the edge ends the line", "abcdef\tgh", 8, {"abcdef\t", "gh"}},
        {"a line feed ends the line", "ab\ncd", 10, {"ab" + kP, "cd"}},
        {"a carriage return too", "ab\rcd", 10, {"ab" + kP, "cd"}},
        {"each of a CR LF pair", "ab\r\ncd", 10, {"ab" + kP, kP, "cd"}},
        {"a line feed first", "\nab", 10, {kP, "ab"}},
        {"a line feed last", "ab\n", 10, {"ab" + kP}},
        {"a line feed past the width", "abcd\nef", 3, {"abc", "d" + kP, "ef"}},
        {"a line feed right at the width", "abc\nd", 3, {"abc", kP, "d"}},
        {"< and \\ escaped", "a<b\\c", 10, {"a\\<b\\\\c"}},
        {"an escaped character is one column", "<<<<", 2, {"\\<\\<", "\\<\\<"}},
        {"Latin-1 and Windows-1252 bytes as UTF-8", "\xF1\x80", 1, {"\xC3\xB1", "\xE2\x82\xAC"}},
        {"width 1", "ab", 1, {"a", "b"}},
        {"width 0 acts as 1", "ab", 0, {"a", "b"}},
        {"a negative width too", "ab", -7, {"a", "b"}},
        {"a text that fills the width exactly still breaks at its blank", "aaa bbb", 7, {"aaa ", "bbb"}},
        {"a shorter one does not", "aaa bb", 7, {"aaa bb"}},
        {"blanks only: the one after the width joins the line", "     ", 2, {"   ", "  "}},
        {"empty", "", 56, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SCOPED_TRACE adds the case name to any failure, so the single loop still tells which row
        // of the table failed.
        EXPECT_EQ(Lines(c.text, c.width), c.lines);
    }
}

// --- End-key marks -----------------------------------------------------------------------------

struct Marked {
    std::string text;
    std::vector<std::string> lines;
};

// The lines are read after MarkLineEnds because the cases expect them rewritten, with a pilcrow at
// each wrapped end, not as BreakIntoLines left them.
Marked Mark(const std::string& text, int32_t width)
{
    std::vector<TSharedString> lines;
    std::vector<LineSpan> spans;
    lesson_text::BreakIntoLines(text, width, lines, &spans);
    Marked marked;
    marked.text = Str(lesson_text::MarkLineEnds(text, lines, spans));
    for (const TSharedString& line : lines)
        marked.lines.push_back(Str(line));
    return marked;
}

TEST(LessonTextMarkTest, EveryWrappedLineEndsWithALineFeed)
{
    // Blank ends become the line feed itself, word cuts and Tabs get one appended, and breaks
    // already in the text stay as they are. A 0xB6 byte of the text that ends a line still gets
    // its line feed, so that line shows two pilcrows.
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        std::string marked;
        std::vector<std::string> lines;
    } const cases[] = {
        {"at blanks: the blank becomes the line feed",
         "aaa bbb ccc",
         5,
         "aaa\nbbb\nccc",
         {"aaa" + kP, "bbb" + kP, "ccc"}},
        {"inside words: a line feed after the last character",
         "abcdefgh",
         3,
         "abc\ndef\ngh",
         {"abc" + kP, "def" + kP, "gh"}},
        {"at a line break: nothing changes", "ab\ncd", 5, "ab\ncd", {"ab" + kP, "cd"}},
        {"after a Tab: the Tab stays, a line feed follows",
         "ab\tcd\tef",
         8,
         "ab\t\ncd\t\nef",
         {"ab\t" + kP, "cd\t" + kP, "ef"}},
        {"a hard break on a pilcrow of the text still gets its line feed",
         "ab\xB6xy",
         3,
         "ab\xB6\nxy",
         {"ab" + kP + kP, "xy"}},
        {"the last line keeps its blank", "ab ", 10, "ab ", {"ab "}},
        {"escaped characters", "<\\ <\\", 3, "<\\\n<\\", {"\\<\\\\" + kP, "\\<\\\\"}},
        {"empty", "", 5, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Marked marked = Mark(c.text, c.width);
        EXPECT_EQ(marked.text, c.marked);
        EXPECT_EQ(marked.lines, c.lines);
    }
}

// The text as the lines show it: each byte escaped, a line break (and the
// pilcrow byte) as the pilcrow.
std::string Shown(const std::string& text)
{
    // Line feeds and carriage returns become the 0xB6 byte before escaping, so all three come out
    // as the same pilcrow, as BreakIntoLines shows them.
    std::string mapped = text;
    for (char& c : mapped) {
        if (c == '\n' || c == '\r')
            c = static_cast<char>(0xB6);
    }
    return Str(EscapeMarkup(mapped));
}

TEST(LessonTextMarkTest, LinesShowExactlyTheTextToTypeOverGeneratedTexts)
{
    // A fixed seed makes all 400 rounds the same on every run, so the round number in a failure
    // can be replayed.
    std::mt19937 random(20261213);
    const std::string alphabet = "abcdefghij      \t\t\n\r<\\";
    for (int round = 0; round < 400; ++round) {
        // Lengths run from 0 to 199, so empty texts are among the rounds.
        std::string text(static_cast<size_t>(random() % 200), 'a');
        for (char& c : text) {
            const uint32_t pick = random() % 40;
            // A pick below the alphabet's size takes from it, so blanks and Tabs come more often
            // by repetition; any larger pick gives a byte from 128 to 255, each shown as one
            // character.
            c = pick < alphabet.size() ? alphabet[pick] : static_cast<char>(128 + random() % 128);
        }
        // Widths from 1 to 60; widths of 0 and below are covered by the table above.
        const int32_t width = static_cast<int32_t>(1 + random() % 60);
        SCOPED_TRACE("round " + std::to_string(round) + ", width " + std::to_string(width));

        std::vector<TSharedString> lines;
        std::vector<LineSpan> spans;
        lesson_text::BreakIntoLines(text, width, lines, &spans);
        std::string joined;
        uint32_t count = 0;
        for (const TSharedString& line : lines) {
            // No line may be empty, even for a text of only line breaks.
            ASSERT_FALSE(line.IsEmpty());
            joined += Str(line);
            count += CountMarkupChars(line);
        }
        // Each byte of the text is one character of the lines: an escaped "<" or "\" and a pilcrow
        // count as one, as does a high byte that becomes several UTF-8 bytes.
        EXPECT_EQ(count, text.size());
        EXPECT_EQ(joined, Shown(text));

        // End-key mode: the new text is the old one with the blanks that
        // ended lines made line feeds and a line feed after every other
        // wrapped line's end; the lines show it exactly.
        const std::string marked = Str(lesson_text::MarkLineEnds(text, lines, spans));
        // Builds the expected marked text from the spans alone. Every span but the last changes: a
        // blank end has its last byte made a line feed, a break end stays, and any other end gets
        // a line feed appended. The last span is taken as it is.
        std::string expected;
        for (size_t n = 0; n < spans.size(); ++n) {
            std::string piece = text.substr(spans[n].start, spans[n].length);
            if (n + 1 < spans.size()) {
                if (spans[n].end == lesson_text::LineEnd::kBlank)
                    piece.back() = '\n';
                else if (spans[n].end != lesson_text::LineEnd::kBreak)
                    piece += '\n';
            }
            expected += piece;
        }
        EXPECT_EQ(marked, expected);
        joined.clear();
        count = 0;
        for (size_t n = 0; n < lines.size(); ++n) {
            joined += Str(lines[n]);
            count += CountMarkupChars(lines[n]);
            if (n + 1 < lines.size()) {
                // After marking, every line but the last ends with the pilcrow.
                EXPECT_EQ(Str(lines[n]).substr(Str(lines[n]).size() - 2), kP);
            }
        }
        // Compared with marked.size(), not text.size(), since appended line feeds add characters.
        EXPECT_EQ(count, marked.size());
        EXPECT_EQ(joined, Shown(marked));
    }
}

// --- Typing ------------------------------------------------------------------------------------

// A small typing state on the lines of a text.
struct Typing {
    // Breaks the text into display lines and starts typed and plain with one empty entry for the
    // first line; Keys keeps the two the same length.
    Typing(const std::string& text, int32_t width, lesson_text::ScrollRule scroll = {12, 2, 3, false}) : rule(scroll)
    {
        lesson_text::BreakIntoLines(text, width, display);
        typed.emplace_back();
        plain.emplace_back();
    }
    // Keys: a character typed right; "~x" x typed wrong; "#" Backspace.
    lesson_text::TypedResult Keys(const std::string& keys, bool canBackspace = true, bool stopOnError = false)
    {
        // Only the result of the final key is returned; earlier results are dropped.
        lesson_text::TypedResult last;
        for (size_t i = 0; i < keys.size(); ++i) {
            lesson_text::TypedKey key;
            key.canBackspace = canBackspace;
            key.stopOnError = stopOnError;
            if (keys[i] == '#') {
                // Backspace is sent both as character 8 and with the backspace flag set.
                key.character = 8;
                key.backspace = true;
            } else if (keys[i] == '~') {
                // "~" takes the next key character as a wrong key and moves i past it, so "~x" is
                // one key, not two.
                key.character = static_cast<uint8_t>(keys[++i]);
            } else {
                key.character = static_cast<uint8_t>(keys[i]);
                key.correct = true;
            }
            // The test reads line and firstLine back after the call, so ApplyTypedKey changes the
            // state through this bundle.
            last = lesson_text::ApplyTypedKey(display, {typed, plain, line, firstLine}, rule, key);
        }
        return last;
    }
    std::vector<std::string> Plain() const
    {
        std::vector<std::string> out;
        for (const TSharedString& p : plain)
            out.push_back(Str(p));
        return out;
    }

    lesson_text::ScrollRule rule;
    std::vector<TSharedString> display;
    // The coloured markup per line, with right keys blue and wrong ones red; plain holds the same
    // keys escaped, without colour.
    std::vector<TSharedString> typed;
    std::vector<TSharedString> plain;
    // Index of the line being typed; it equals display.size() once the last line is complete.
    int32_t line = 0;
    // The line shown on the first row; it changes as the rows scroll.
    int32_t firstLine = 0;
};

TEST(LessonTextTypingTest, KeysAddTakeBackAndMoveTheLineOn)
{
    struct Case {
        const char* name;
        std::string text;
        std::string keys;
        bool canBackspace;
        bool stopOnError;
        std::vector<std::string> plain;
        int32_t line;
    } const cases[] = {
        {"a wrong key", "abcd", "~x", true, false, {"x"}, 0},
        {"a completed line moves on", "abcd", "ab", true, false, {"ab", ""}, 1},
        {"Backspace takes the last character back", "abcd", "~x#", true, false, {""}, 0},
        {"Backspace across a line start", "abcd", "ab#", true, false, {"a"}, 0},
        {"Backspace at the first character does nothing", "abcd", "#", true, false, {""}, 0},
        {"Backspace refused by the session", "abcd", "a#", false, false, {"a"}, 0},
        {"stop on error: a wrong key is not shown", "abcd", "a~x", true, true, {"a"}, 0},
        {"an escaped character goes back whole", "<<cd", "<#", true, false, {""}, 0},
        {"a line feed shows as the pilcrow", "a\nb", "a\n", true, false, {"a" + kP, ""}, 1},
        {"a Latin-1 character is one", "\xF1\xF1z", "\xF1\xF1", true, false, {"\xC3\xB1\xC3\xB1", ""}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Typing t(c.text, 2);
        t.Keys(c.keys, c.canBackspace, c.stopOnError);
        EXPECT_EQ(t.Plain(), c.plain);
        EXPECT_EQ(t.line, c.line);
        // typed and plain grow and shrink together on every key, Backspace included.
        EXPECT_EQ(t.typed.size(), t.plain.size());
    }
    // The coloured line: blue for right, red for wrong; Backspace removes
    // the last coloured character.
    Typing t("a<cd", 4);
    t.Keys("a~<");
    // The escaped "<" sits inside its red font tag as one unit, and Backspace removes that whole
    // tag.
    EXPECT_EQ(Str(t.typed[0]), "<font color=\"0000FF\">a</font><font color=\"FF0000\">\\<</font>");
    t.Keys("#");
    EXPECT_EQ(Str(t.typed[0]), "<font color=\"0000FF\">a</font>");
}

TEST(LessonTextTypingTest, TheRowsScrollAsLinesAreCompleted)
{
    // Ten lines of one character; the first row's line after each line is
    // completed.
    struct Case {
        const char* name;
        lesson_text::ScrollRule rule;
        std::vector<int32_t> firstLines;
    } const cases[] = {
        {"12 rows", {12, 2, 3, false}, {0, 0, 0, 1, 2, 3, 4, 4, 4, 4}},
        {"10 rows", {10, 2, 2, false}, {0, 0, 1, 2, 3, 4, 5, 5, 5, 5}},
        {"lesson type 12: half the rows less one, always", {12, 2, 5, true}, {0, 0, 0, 0, 0, 1, 2, 3, 4, 5}},
        {"always scroll, one row a line", {6, 1, 0, true}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"overstrike, 12 rows", {12, 1, 3, false}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Width 1 makes ten lines of one character each. After each key the first row's line is
        // recorded; with always-scroll and a step of one row, it reaches 10, one past the last
        // line index.
        Typing t("abcdefghij", 1, c.rule);
        std::vector<int32_t> firstLines;
        for (char key : std::string("abcdefghij")) {
            t.Keys(std::string(1, key));
            firstLines.push_back(t.firstLine);
        }
        EXPECT_EQ(firstLines, c.firstLines);
        EXPECT_EQ(t.line, 10);
    }
    // Going back over a line start scrolls back.
    Typing t("abcdefghij", 1, {12, 2, 3, false});
    t.Keys("abcd");
    // After four completed lines, line is 4 and the rows have scrolled once.
    ASSERT_EQ(t.firstLine, 1);
    const lesson_text::TypedResult back = t.Keys("#");
    EXPECT_TRUE(back.scrolled);
    EXPECT_EQ(t.firstLine, 0);
    EXPECT_EQ(t.line, 3);
    // Lines that all fit never scroll, even with always-scroll.
    Typing fits("abc", 1, {12, 2, 0, true});
    fits.Keys("abc");
    EXPECT_EQ(fits.firstLine, 0);
}

TEST(LessonTextTypingTest, AKeyAfterTheLastLineChangesNothing)
{
    Typing t("ab", 2);
    t.Keys("ab");
    // The whole text is one line, so once it is typed line is 1, past the last line.
    ASSERT_EQ(t.line, 1);
    const auto before = t.Plain();
    const lesson_text::TypedResult result = t.Keys("x");
    EXPECT_TRUE(result.pastEnd);
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(t.Plain(), before);
    // An empty text has no line at all.
    Typing empty("", 56);
    // The empty text has no display line at all, so the first key is past the end, yet plain keeps
    // the empty entry made by the constructor.
    EXPECT_TRUE(empty.Keys("a").pastEnd);
    EXPECT_EQ(empty.Plain(), std::vector<std::string>{""});
}

// --- Rows --------------------------------------------------------------------------------------

std::vector<std::string> Rows(const lesson_text::RowTexts& texts)
{
    std::vector<std::string> out;
    for (const auto& text : texts)
        out.push_back(text.has_value() ? Str(*text) : "(kept)");
    return out;
}

TEST(LessonTextRowsTest, DisplayAndTypedRowsInBothLayouts)
{
    std::vector<TSharedString> display;
    // "a<b " fills four columns with its blank, so the break goes after it: "a<b ", "cd ", "ef".
    lesson_text::BreakIntoLines("a<b cd ef", 4, display);
    ASSERT_EQ(display.size(), 3u);  // "a<b ", "cd ", "ef"
    const std::string b = "<font color=\"000000\">";
    const std::string e = "</font>";
    // With 6, 2, 1, the even rows take lines from "cd " on, the row after the last line is set
    // empty, and the odd rows are kept.
    EXPECT_EQ(Rows(lesson_text::DisplayRows(display, 6, 2, 1)),
              (std::vector<std::string>{b + "cd " + e, "(kept)", b + "ef" + e, "(kept)", "", "(kept)"}));
    // With 3, 1, 0, each row shows one line from the first, with "<" escaped inside the black font
    // tag.
    EXPECT_EQ(Rows(lesson_text::DisplayRows(display, 3, 1, 0)),
              (std::vector<std::string>{b + "a\\<b " + e, b + "cd " + e, b + "ef" + e}));

    // "a" and "<" typed on the first line.
    const std::vector<TSharedString> typed = {"<font color=\"0000FF\">a</font><font color=\"0000FF\">\\<</font>"};
    const std::vector<TSharedString> plain = {"a\\<"};
    const std::string t = Str(typed[0]);
    lesson_text::TypedRowsLayout standard;
    standard.rows = 6;
    standard.cursor = true;
    // The typed line goes on the row below its display line, with the cursor after it. Typed rows
    // below it are set empty and the display rows kept.
    EXPECT_EQ(Rows(lesson_text::TypedRows(display, typed, plain, standard)),
              (std::vector<std::string>{"(kept)", t + "<cursor>", "(kept)", "", "(kept)", ""}));
    // Overstrike: the rest of the line after what was typed; the rows below
    // keep their display lines.
    lesson_text::TypedRowsLayout overstrike = standard;
    overstrike.rows = 3;
    overstrike.overstrike = true;
    overstrike.showRest = true;
    // Overstrike puts the typed text over the display row itself, followed by the line's rest
    // after the two typed characters, "b ".
    EXPECT_EQ(Rows(lesson_text::TypedRows(display, typed, plain, overstrike)),
              (std::vector<std::string>{t + "<cursor>b ", "(kept)", "(kept)"}));
    overstrike.cursor = false;
    overstrike.showRest = false;  // an introduction lesson shows no rest
    EXPECT_EQ(Rows(lesson_text::TypedRows(display, typed, plain, overstrike)),
              (std::vector<std::string>{t, "(kept)", "(kept)"}));
    // Scrolled past the typed lines.
    standard.firstLine = 1;
    EXPECT_EQ(Rows(lesson_text::TypedRows(display, typed, plain, standard)),
              (std::vector<std::string>{"(kept)", "", "(kept)", "", "(kept)", ""}));
}

TEST(LessonTextRowsTest, TheRestOfALineAfterSomeCharacters)
{
    // n counts markup characters: "\<" is one character and the two bytes of "ñ" are one. An n
    // past the end gives the empty string, and 0 gives the whole line.
    EXPECT_EQ(lesson_text::MarkupAfter("a\\<b", 2), "b");
    EXPECT_EQ(lesson_text::MarkupAfter("\xC3\xB1x", 1), "x");
    EXPECT_EQ(lesson_text::MarkupAfter("ab", 5), "");
    EXPECT_EQ(lesson_text::MarkupAfter("ab", 0), "ab");
}

}  // namespace
