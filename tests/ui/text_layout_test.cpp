// Laying mark-up out in a font of fixed advances built in the test: lines
// and runs, wrapping, alignment, the tag stacks, italic and outline room,
// the fallback font, missing glyphs, and what the layout answers (scroll
// limit, bounds, links).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/settings.h"
#include "render/vec_font.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/text_test_support.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

namespace {

using text_test::FixedFont;

const std::u32string kLetters = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVXYZ0123456789.,/";

class TextLayoutTest : public ::testing::Test {
protected:
    TextLayoutTest()
    {
        fonts.Add("fixed.mvec", FixedFont(kLetters));
        // The fallback: twice as wide, with the accented letters and the
        // euro sign that the fixed font lacks.
        fonts.Add("fonts/default.mvec", FixedFont(kLetters + U"\u00E9\u00F1\u20AC", 20));
    }

    std::unique_ptr<TTextLayout> Layout(const std::string& text, int width = 100, int height = 100, int flags = 0,
                                        int size = 10)
    {
        return CreateTextLayout(text.c_str(), width, height, flags, "fixed.mvec", size,
                                TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    }

    // The texts of a layout's lines, runs joined by "|".
    static std::vector<std::string> Lines(const TTextLayout& layout)
    {
        std::vector<std::string> lines;
        const std::string text = layout.GetText().CStr();
        for (const TTextLine& line : layout.GetLines()) {
            std::string out;
            for (size_t i = 0; i < line.runs.size(); ++i) {
                const TTextRun& run = line.runs[i];
                out += (i ? "|" : "") +
                       text.substr(static_cast<size_t>(run.start), static_cast<size_t>(run.end - run.start));
            }
            lines.push_back(out);
        }
        return lines;
    }

    // The texts of the lines without the runs that hold nothing.
    static std::vector<std::string> Words(const TTextLayout& layout)
    {
        std::vector<std::string> lines;
        const std::string text = layout.GetText().CStr();
        for (const TTextLine& line : layout.GetLines()) {
            std::string out;
            for (const TTextRun& run : line.runs)
                out += text.substr(static_cast<size_t>(run.start), static_cast<size_t>(run.end - run.start));
            lines.push_back(out);
        }
        return lines;
    }

    text_test::MemoryFonts fonts;
};

using Texts = std::vector<std::string>;

TEST_F(TextLayoutTest, OneLineOfRuns)
{
    // Three letters with a bold pair around the middle one: one line of
    // three runs; each character is 10 pixels wide and the first glyph's
    // ink starts one pixel in.
    auto layout = Layout("a<b>b</b>c");
    ASSERT_EQ(Lines(*layout), (Texts{"a|b|c"}));
    const TTextLine& line = layout->GetLines()[0];
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_FALSE(line.runs[0].bold);
    EXPECT_TRUE(line.runs[1].bold);
    EXPECT_FALSE(line.runs[2].bold);
    EXPECT_EQ(line.runs[0].xStart, 0);
    EXPECT_EQ(line.runs[0].xEnd, 11);
    EXPECT_EQ(line.runs[1].xStart, 11);
    EXPECT_EQ(line.runs[2].xEnd, 31);
    EXPECT_EQ(line.height, 10);
    EXPECT_EQ(line.baseline, 30);  // (ascent 6 + 1.5 above) x 4
    EXPECT_FLOAT_EQ(line.runs[0].glyphScale, 4.0f);
    EXPECT_EQ(line.x, 0);
    EXPECT_FLOAT_EQ(line.xShift, 1.5f);
    EXPECT_EQ(layout->GetTotalHeight(), 10);
}

TEST_F(TextLayoutTest, Wrapping)
{
    struct Case {
        const char* what;
        std::string text;
        int width;
        Texts lines;
    } const cases[] = {
        {"at the last space, which is dropped", "aaa bbb", 60, {"aaa", "bbb"}},
        {"at the last of several spaces", "aa bb cc dd", 60, {"aa bb", "cc dd"}},
        {"a space that overflows ends the line", "aaaaa bb", 52, {"aaaaa", "bb"}},
        {"a long word is cut before the character that overflows", "aaaaaaa", 30, {"aa", "aa", "aa", "a"}},
        {"a word after a space that does not fit alone", "a bbbbbbb", 40, {"a", "bbb", "bbb", "b"}},
        {"never an empty line", "abc", 5, {"a", "b", "c"}},
        {"a newline ends the line", "ab\ncd", 100, {"ab", "cd"}},
        {"an empty line between two newlines", "a\n\nb", 100, {"a", "", "b"}},
        {"an escaped newline does not", "a\\\nb", 100, {"a\\\nb"}},
        {"a leading space is no break point", " aaaaaaa", 40, {" aa", "aaa", "aa"}},
        {"ink wider than the advance counts", "aaf", 32, {"aa", "f"}},
        {"a tag between the space and the overflow", "aa <b>bbbb</b>", 60, {"aa", "bbbb"}},
    };
    for (const Case& c : cases) {
        auto layout = Layout(c.text, c.width);
        EXPECT_EQ(Words(*layout), c.lines) << c.what;
    }
}

TEST_F(TextLayoutTest, PathsWrapAfterTheirSlashes)
{
    // Six characters fit 62 pixels, nine fit 92, fourteen 150.
    struct Case {
        const char* what;
        std::string text;
        int width;
        Texts lines;
    } const cases[] = {
        {"a long path wraps after its slashes", "/aa/bbb/ccc/dd", 62, {"/aa/", "bbb/", "ccc/dd"}},
        {"the space before a path comes first", "kept at /aa/bbbbb/c", 92, {"kept at", "/aa/", "bbbbb/c"}},
        {"a short path stays on one line", "kept at /aa/bb", 150, {"kept at /aa/bb"}},
        {"a name longer than a line is cut as a last resort", "/aa/bbbbbbbb", 62, {"/aa/", "bbbbbb", "bb"}},
        {"a slash that starts a line leaves it no line of its own", "/bbbbbbbb", 62, {"/bbbbb", "bbb"}},
        {"an escaped slash is no break point", "aa\\/bbbbb", 62, {"aa\\/bbb", "bb"}},
        {"text without slashes is cut as before", "aaaaaaa", 30, {"aa", "aa", "aa", "a"}},
    };
    for (const Case& c : cases) {
        auto layout = Layout(c.text, c.width);
        EXPECT_EQ(Words(*layout), c.lines) << c.what;
    }
}

TEST_F(TextLayoutTest, LegacyLineWrapKeepsTheOverflowingCharacter)
{
    // The flag stays on once set: checked in a child process.
    const auto wrapsLegacy = [this] {
        SetGlobal("legacylinewrap", "0");
        return Words(*Layout("aaaaaaa", 30)) == Texts{"aaa", "aaa", "a"} &&
               Words(*Layout("aaa bbb", 60)) == Texts{"aaa", "bbb"};
    };
    EXPECT_EXIT(std::exit(wrapsLegacy() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(TextLayoutTest, ABreakGoesBackToTheStyleAtTheBreak)
{
    // The font tag after the break (a space, or a slash on a line without
    // one) is read again on the next line: the text after its closing tag
    // has the base colour again.
    struct Case {
        const char* text;
        const char* firstLine;
        int firstLineEnd;  // pixels
    } const cases[] = {
        {"aa <font color='0000FF'>bbbb</font>c", "aa", 21},
        {"aa/<font color='0000FF'>bbbb</font>c", "aa/", 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto layout = Layout(c.text, 60);
        ASSERT_EQ(Words(*layout), (Texts{c.firstLine, "bbbbc"}));
        const TTextLine& second = layout->GetLines()[1];
        const TTextRun& last = second.runs.back();
        EXPECT_EQ(layout->GetText().Substring(last.start, last.end - last.start), TSharedString("c"));
        EXPECT_EQ(last.colour.b, 0.0f);
        EXPECT_EQ(second.runs[1].colour.b, 1.0f);
        // The first line keeps only what lies before the break.
        ASSERT_EQ(layout->GetLines()[0].runs.size(), 1u);
        EXPECT_EQ(layout->GetLines()[0].runs[0].xEnd, c.firstLineEnd);
    }
}

TEST_F(TextLayoutTest, AlignmentTagsEndLines)
{
    // Text after a center tag starts a centred line; the text before it ends
    // its line with the alignment before.
    auto layout = Layout("ab<center>cd</center>ef");
    ASSERT_EQ(Words(*layout), (Texts{"ab", "cd", "ef"}));
    const auto& lines = layout->GetLines();
    EXPECT_EQ(lines[0].x, 0);
    EXPECT_EQ(lines[1].x, 50);
    EXPECT_FLOAT_EQ(lines[1].xShift, -10.5f + 1.5f);  // half of 21 pixels back
    EXPECT_EQ(lines[2].x, 0);

    // Nested tags pop back to the layout's flags (right).
    auto nested = Layout("<center>a<left>b</left>c</center>d", 100, 100, kTextRight);
    ASSERT_EQ(Words(*nested), (Texts{"", "a", "b", "c", "d"}));
    const auto& n = nested->GetLines();
    EXPECT_EQ(n[0].x, 99);       // right: width - 1
    EXPECT_EQ(n[0].height, 10);  // an alignment tag makes its run count
    EXPECT_EQ(n[1].x, 50);
    EXPECT_EQ(n[2].x, 0);
    EXPECT_EQ(n[3].x, 50);
    EXPECT_EQ(n[4].x, 99);
    EXPECT_FLOAT_EQ(n[4].xShift, -11.0f + 1.5f);

    // Right alignment leaves room for the last outline.
    auto outlined = Layout("<outline size='3'>ab</outline>", 100, 100, kTextRight);
    EXPECT_EQ(outlined->GetLines()[0].x, 96);
    auto left = Layout("<outline size='3'>ab</outline>");
    EXPECT_EQ(left->GetLines()[0].x, 3);
}

TEST_F(TextLayoutTest, VerticalPlacement)
{
    struct Case {
        int flags;
        int yOrigin;
        float yShift;
    } const cases[] = {
        {0, 0, 0.0f},
        {kTextMiddle, 50, -20.0f},
        {kTextBottom, 100, -40.0f},
        {kTextCenter | kTextMiddle, 50, -20.0f},
    };
    for (const Case& c : cases) {
        auto layout = Layout("a<br>b", 100, 100, c.flags, 20);
        EXPECT_EQ(layout->GetTotalHeight(), 40);
        EXPECT_EQ(layout->GetYOrigin(), c.yOrigin) << c.flags;
        EXPECT_FLOAT_EQ(layout->GetYShift(), c.yShift) << c.flags;
    }
}

TEST_F(TextLayoutTest, LineHeights)
{
    struct Case {
        const char* what;
        const char* text;
        std::vector<int> heights;
    } const cases[] = {
        {"br pad", "a<br pad='10'>b", {20, 10}},
        {"/p", "a</p>b", {10, 10}},
        {"a bigger font", "a<font size='30'>b</font><br>c", {30, 10}},
        {"a run holding nothing adds nothing", "<font size='30'></font>a", {10}},
        {"a cursor holds", "<font size='30'><cursor></font>a", {30}},
        {"a missing glyph holds", "<font size='30'>#</font>a", {30}},
        {"a br after the text ends no further line", "a<br>", {10}},
    };
    for (const Case& c : cases) {
        auto layout = Layout(c.text);
        std::vector<int> heights;
        for (const TTextLine& line : layout->GetLines())
            heights.push_back(line.height);
        EXPECT_EQ(heights, c.heights) << c.what;
    }
}

TEST_F(TextLayoutTest, StylesOfRuns)
{
    auto layout = Layout("<font color='#FF000080'>a</font><a id='go' color='FF0000'>b</a>"
                         "<a id='x' color='#FF000080'>c</a><a id='y'>d</a>"
                         "<outline color='00FF00'>e</outline><outline size='5'>f<i><u>g<cursor></u></i></outline>");
    const auto& runs = layout->GetLines()[0].runs;
    auto find = [&](char c) -> const TTextRun& {
        for (const TTextRun& run : runs) {
            if (run.end > run.start && layout->GetText().CharAt(run.start) == c)
                return run;
        }
        static TTextRun none;
        ADD_FAILURE() << c;
        return none;
    };
    const TTextRun& a = find('a');
    EXPECT_EQ(a.colour.r, 1.0f);
    EXPECT_NEAR(a.colour.a, 128.0f / 255.0f, 1e-6);
    const TTextRun& b = find('b');
    EXPECT_EQ(b.linkId, TSharedString("go"));
    EXPECT_EQ(b.linkColour.r, 1.0f);
    EXPECT_EQ(b.linkColour.a, 1.0f);
    EXPECT_EQ(b.colour.r, 0.0f);    // the font colour stays
    const TTextRun& c = find('c');  // eight digits outside a font tag
    EXPECT_EQ(c.linkColour.r, 0.0f);
    EXPECT_NEAR(c.linkColour.b, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(c.linkColour.a, 1.0f);
    const TTextRun& d = find('d');  // without a colour: the font colour
    EXPECT_EQ(d.linkId, TSharedString("y"));
    EXPECT_EQ(d.linkColour.a, 1.0f);
    EXPECT_EQ(d.linkColour.r, 0.0f);
    const TTextRun& e = find('e');
    EXPECT_EQ(e.linkId, TSharedString());
    EXPECT_EQ(e.outlineSize, 2.0f);  // the size defaults to 2
    EXPECT_EQ(e.outlineColour.g, 1.0f);
    const TTextRun& f = find('f');
    EXPECT_EQ(f.outlineSize, 5.0f);
    const TTextRun& g = find('g');
    EXPECT_TRUE(g.italic);
    EXPECT_TRUE(g.underline);
    EXPECT_TRUE(g.cursor);  // the cursor tag ends the run of "g"
    EXPECT_FALSE(f.cursor);
}

TEST_F(TextLayoutTest, FontStackClampsAtItsLastEntry)
{
    std::string text;
    for (int size = 1; size <= 40; ++size)
        text += "<font size='" + std::to_string(size) + "'>";
    text += "a";
    for (int i = 0; i < 9; ++i)
        text += "</font>";
    text += "b</font>c";
    for (int i = 0; i < 40; ++i)
        text += "</font>";
    text += "d";
    auto layout = Layout(text, 1000);
    std::vector<int> sizes;
    for (const TTextRun& run : layout->GetLines()[0].runs) {
        if (run.end > run.start)
            sizes.push_back(run.size);
    }
    EXPECT_EQ(sizes, (std::vector<int>{31, 31, 30, 10}));

    // The alignment stack likewise: 40 right tags, then back.
    std::string aligned;
    for (int i = 0; i < 40; ++i)
        aligned += "<right>";
    aligned += "a";
    for (int i = 0; i < 41; ++i)
        aligned += "</right>";
    aligned += "b";
    auto stacked = Layout(aligned, 100, 100, kTextCenter);
    const auto& lines = stacked->GetLines();
    EXPECT_EQ(lines[40].x, 99);     // "a", right
    EXPECT_EQ(lines.back().x, 50);  // "b", the flags again
}

TEST_F(TextLayoutTest, ItalicAndOutlineRoom)
{
    // Going italic leans a third of the ascent forward, coming back a third
    // of the descent (glyph scale 4: 8 and 2.67 quarter pixels).
    auto layout = Layout("a<i>b</i>c");
    const auto& runs = layout->GetLines()[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].xStart, 11);
    EXPECT_EQ(runs[1].xEnd, 23);  // (44 + 8 + 40) / 4
    EXPECT_EQ(runs[2].xEnd, 33);  // 92 + 2.67 + 40 = 134.67
    // Outlines take room at both ends of the line.
    EXPECT_EQ(Words(*Layout("ab", 22)), (Texts{"ab"}));
    EXPECT_EQ(Words(*Layout("<outline size='3'>ab", 22)), (Texts{"a", "b"}));
    // A tab moves the pen.
    auto tabbed = Layout("a<tab pos='50'>b");
    const auto& t = tabbed->GetLines()[0].runs;
    EXPECT_EQ(t[0].tabPosition, 200);
    EXPECT_EQ(t[1].xStart, 50);
    EXPECT_EQ(t[1].xEnd, 60);
}

TEST_F(TextLayoutTest, FallbackFontAndMissingGlyphs)
{
    // "é" is not in the face: it gets a run of its own in the fallback font
    // (20 units wide), and the face takes over again at the space.
    auto layout = Layout("a\xC3\xA9 b");
    ASSERT_EQ(Lines(*layout), (Texts{"a|\xC3\xA9| b"}));
    const auto& runs = layout->GetLines()[0].runs;
    EXPECT_EQ(runs[1].font, GetFont("fonts/default.mvec"));
    EXPECT_EQ(runs[1].normalFont, GetFont("fixed.mvec"));
    EXPECT_EQ(runs[1].xStart, 11);
    EXPECT_EQ(runs[1].xEnd, 31);
    EXPECT_EQ(runs[2].font, GetFont("fixed.mvec"));
    EXPECT_EQ(runs[2].normalFont, nullptr);
    // The same letter as a Windows-1252 byte, and the euro sign as one.
    EXPECT_EQ(Lines(*Layout("a\xE9\x80")), (Texts{"a|\xE9\x80"}));
    // A character in neither font takes no space and stays in its run.
    auto missing = Layout("a#b");
    ASSERT_EQ(Lines(*missing), (Texts{"a#b"}));
    EXPECT_EQ(missing->GetLines()[0].runs[0].xEnd, 21);
}

TEST_F(TextLayoutTest, BrokenFacesFallBack)
{
    // An empty file and a font without metrics (no "W", nothing below the
    // baseline): their characters are laid out in the fallback font, with no
    // glyph scale of their own that could be infinite.
    fonts.Add("empty.mvec", {'M', 'V', 'C', '4'});
    text_test::Glyph flat;
    flat.code = 'a';
    flat.advance = 10 * 128;
    fonts.Add("flat.mvec", vec_font_test::BuildFont({flat}));
    for (const char* face : {"empty.mvec", "flat.mvec"}) {
        auto layout = CreateTextLayout("ab", 100, 100, 0, face, 10, TColorF());
        ASSERT_EQ(layout->GetLineCount(), 1) << face;
        const auto& runs = layout->GetLines()[0].runs;
        ASSERT_EQ(runs.size(), 2u) << face;
        EXPECT_EQ(runs[0].xEnd, 0) << face;
        EXPECT_EQ(runs[1].font, GetFont("fonts/default.mvec")) << face;
        EXPECT_EQ(runs[1].xEnd, 41) << face;  // two characters of 20 pixels, one pixel in
        EXPECT_EQ(layout->GetLines()[0].baseline, 30) << face;
    }
}

TEST_F(TextLayoutTest, ScrollLimitBoundsAndLinks)
{
    auto layout = Layout("a<br>b<br>c<br>d<br>e", 100, 25);
    struct Case {
        int height;
        int padding;
        int limit;
    } const cases[] = {{25, 0, 3}, {25, 5, 4}, {5, 0, 5}, {100, 0, 0}, {50, 0, 0}, {49, 0, 1}};
    for (const Case& c : cases) {
        layout->SetSize(100, c.height);
        EXPECT_EQ(layout->GetScrollLimit(1.0f, c.padding), c.limit) << c.height << " " << c.padding;
    }
    layout->SetSize(100, 25);
    EXPECT_EQ(layout->GetScrollLimit(0.5f, 0), 0);

    auto one = Layout("abc");
    EXPECT_EQ(one->GetBounds(1.0f), TRect(1, 0, 32, 10));
    EXPECT_EQ(one->GetBounds(2.0f), TRect(3, 0, 65, 20));
    auto centred = Layout("abc", 100, 100, kTextCenter | kTextMiddle);
    EXPECT_EQ(centred->GetBounds(1.0f), TRect(36, 45, 67, 55));
    // From the first line on; a negative first line counts as 0.
    auto two = Layout("abc<br>a");
    two->SetFirstLine(1.0f);
    EXPECT_EQ(two->GetBounds(1.0f), TRect(1, 0, 12, 20));
    two->SetFirstLine(-3.0f);
    EXPECT_EQ(two->GetBounds(1.0f), TRect(1, 0, 32, 20));
    EXPECT_EQ(Layout("")->GetBounds(1.0f), TRect(0, 0, 0, 0));

    auto links = Layout("<a id='one'>ab</a> cd<br><a id='two'>ef</a>");
    struct Hit {
        int x, y, padding;
        const char* link;
    } const hits[] = {
        {5, 5, 0, "one"}, {22, 5, 0, "one"}, {23, 5, 0, ""},    {30, 5, 0, ""}, {1, 5, 0, ""},     {5, 12, 0, "two"},
        {5, 21, 0, ""},   {5, 21, 4, "two"}, {5, 10, 4, "two"}, {5, -1, 0, ""}, {5, -4, 4, "one"}, {5, 30, 4, ""},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(links->LinkAt(TWindowPoint{h.x, h.y}, h.padding), TSharedString(h.link))
            << h.x << "," << h.y << " padding " << h.padding;
    links->SetFirstLine(1.0f);
    EXPECT_EQ(links->LinkAt(TWindowPoint{5, 5}, 0), TSharedString("two"));
    links->SetFirstLine(-2.0f);
    EXPECT_EQ(links->LinkAt(TWindowPoint{5, 5}, 0), TSharedString("one"));

    // Hovering reports changes only.
    const TWindowPoint over{5, 5};
    const TWindowPoint off{40, 5};
    EXPECT_TRUE(links->SetHoverLink(&over, 0));
    EXPECT_FALSE(links->SetHoverLink(&over, 0));
    EXPECT_EQ(links->GetHoverLink(), TSharedString("one"));
    EXPECT_TRUE(links->SetHoverLink(&off, 0));
    EXPECT_FALSE(links->SetHoverLink(nullptr, 0));
}

TEST_F(TextLayoutTest, ChangesLayOutAgain)
{
    auto layout = Layout("aaa bbb", 100);
    EXPECT_EQ(layout->GetLineCount(), 1);
    layout->SetSize(60, 100);
    EXPECT_EQ(layout->GetLineCount(), 2);
    layout->SetText("a");
    EXPECT_EQ(layout->GetLineCount(), 1);
    layout->SetColor(TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(layout->GetLines()[0].runs[0].colour.r, 1.0f);
    layout->SetRotation(360.0f, 5, 6);
    EXPECT_EQ(layout->GetRotationCos(), 1.0f);
    EXPECT_EQ(layout->GetRotationSin(), 0.0f);
    layout->SetRotation(90.0f, 5, 6);
    EXPECT_NEAR(layout->GetRotationCos(), 0.0f, 1e-6);
    EXPECT_EQ(layout->GetRotationSin(), 1.0f);
    EXPECT_FALSE(layout->IsReplaceMode());
    layout->SetReplaceMode();
    EXPECT_TRUE(layout->IsReplaceMode());
    EXPECT_FALSE(layout->IsAccumulateMode());
    // An empty face is the built-in font.
    auto builtIn = CreateTextLayout("W", 100, 100, 0, "", 16, TColorF());
    EXPECT_EQ(builtIn->GetFace(), TSharedString("__DEFAULT"));
    EXPECT_EQ(builtIn->GetLines()[0].runs[0].font, GetFont("__DEFAULT"));
}

}  // namespace
