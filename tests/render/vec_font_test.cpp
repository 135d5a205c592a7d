// The vector-font reader: metrics and per-glyph scales, lookups with bad
// indices, broken files (an empty font, logged), programs cut short by the end
// of the data, and the glyph cache emptied when a font goes.

#include "render/vec_font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/bk_mini_vec_draw.h"
#include "render/builtin_font.h"
#include "tests/render/vec_font_test_support.h"

namespace {

using vec_font_test::BuildFont;
using vec_font_test::Glyph;
using vec_font_test::Program;

// A glyph whose box has that top and bottom (file units).
Glyph Box(uint32_t code, int16_t top, int16_t bottom)
{
    Glyph g;
    g.code = code;
    g.left = 0;
    g.right = 1000;
    g.top = top;
    g.bottom = bottom;
    g.advance = 1200;
    g.program = Program().Left(1).Rect(0, top, 1000, bottom).End().bytes;
    return g;
}

TEST(VecFontTest, MetricsFromWAndTheLowestAsciiGlyph)
{
    // "W" gives the ascent, "(" the descent; "_" and a glyph above 127 reach
    // lower but do not count. "À" sticks out of the line box and is shrunk.
    const TVecFont font(BuildFont({Box('(', -15000, 5152), Box('W', -17566, 0), Box('_', 0, 9000), Box(192, -22070, 0),
                                   Box(0x2030, -1000, 12000)}));
    ASSERT_EQ(font.GetGlyphCount(), 5);
    EXPECT_FLOAT_EQ(font.GetAscent(), 137.234375f);
    EXPECT_FLOAT_EQ(font.GetDescent(), 40.25f);
    const float height = (font.GetAscent() + font.GetDescent()) / GetVecFontSpacingFactor();
    EXPECT_NEAR(height, 221.85546875, 1e-3);
    EXPECT_NEAR(font.GetLineMetric(true), 0.15 * 221.85546875, 1e-3);
    EXPECT_NEAR(font.GetLineMetric(false), 0.05 * 221.85546875, 1e-3);
    EXPECT_NEAR(font.GetGlyphScale(font.FindGlyph(192)), 0.9889, 1e-4);
    EXPECT_FLOAT_EQ(font.GetGlyphScale(font.FindGlyph('W')), 1.0f);
    // Below the line box by its bottom: 12000 / 128 over below + descent.
    const float below = font.GetLineMetric(false) + font.GetDescent();
    EXPECT_NEAR(font.GetGlyphScale(font.FindGlyph(0x2030)), below / (12000 / 128.0f), 1e-5);
    EXPECT_FLOAT_EQ(GetVecFontSpacingFactor(), 0.8f);
    EXPECT_FALSE(font.IsFixedPitch());
    EXPECT_FLOAT_EQ(font.GetScale(), 1.0f);
}

TEST(VecFontTest, DescentAndAscentFallBacks)
{
    // Nothing below 128 but "W": descent 0.
    const TVecFont onlyW(BuildFont({Box('W', -12800, 0), Box(200, -100, 6400)}));
    EXPECT_FLOAT_EQ(onlyW.GetDescent(), 0.0f);
    EXPECT_FLOAT_EQ(onlyW.GetAscent(), 100.0f);
    // No "W": the tallest glyph's ascent.
    const TVecFont noW(BuildFont({Box('A', -6400, 0), Box('b', -9600, 1280)}));
    EXPECT_FLOAT_EQ(noW.GetAscent(), 75.0f);
    EXPECT_FLOAT_EQ(noW.GetDescent(), 10.0f);
    // Glyphs without any height: no line box, every scale 1.
    const TVecFont flat(BuildFont({Box('W', 0, 0), Box(300, 0, 500)}));
    EXPECT_FLOAT_EQ(flat.GetGlyphScale(1), 1.0f);
}

TEST(VecFontTest, LookupsAndBadIndices)
{
    Glyph w = Box('W', -12800, 0);
    w.left = -256;
    w.right = 12800;
    w.advance = 14080;
    const TVecFont font(BuildFont({Box('A', -6400, 0), w}));
    EXPECT_EQ(font.FindGlyph('A'), 0);
    EXPECT_EQ(font.FindGlyph('W'), 1);
    EXPECT_EQ(font.FindGlyph('B'), -1);
    EXPECT_EQ(font.FindGlyph(0xFFFFFFFFu), -1);
    EXPECT_FLOAT_EQ(font.GetGlyphAdvance(1), 110.0f);
    EXPECT_FLOAT_EQ(font.GetGlyphLeft(1), -2.0f);
    EXPECT_FLOAT_EQ(font.GetGlyphRight(1), 100.0f);
    ASSERT_NE(font.GetGlyphStrokes(1), nullptr);
    EXPECT_EQ(font.GetGlyphStrokes(1)[0], 2);
    for (int bad : {-1, 2, 1000}) {
        EXPECT_EQ(font.GetGlyphStrokes(bad), nullptr);
        EXPECT_EQ(font.GetGlyphAdvance(bad), 0.0f);
        EXPECT_EQ(font.GetGlyphLeft(bad), 0.0f);
        EXPECT_EQ(font.GetGlyphRight(bad), 0.0f);
        EXPECT_EQ(font.GetGlyphScale(bad), 1.0f);
    }
}

std::vector<uint8_t> Prefix(const std::vector<uint8_t>& data, size_t size)
{
    return std::vector<uint8_t>(data.data(), data.data() + size);
}

TEST(VecFontTest, BrokenFilesGiveAnEmptyFont)
{
    const std::vector<uint8_t> good = BuildFont({Box('A', -6400, 0), Box('W', -12800, 0)});
    const auto patched = [&good](size_t at, std::initializer_list<uint8_t> bytes) {
        std::vector<uint8_t> out = good;
        for (uint8_t b : bytes)
            out.at(at++) = b;
        return out;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        const char* logged;  // null: nothing logged
    };
    const Case cases[] = {
        {"empty", {}, nullptr},
        {"wrong magic", patched(0, {'M', 'V', 'C', '3'}), nullptr},
        {"header only", Prefix(good, 8), nullptr},
        {"records past the end", Prefix(good, 12 + 18 + 10), "records run past"},
        {"huge count", patched(4, {0xFF, 0xFF}), "records run past"},
        {"unsorted codes", patched(12, {'X'}), "ascending order"},
        {"repeated code", patched(12 + 18, {'A'}), "ascending order"},
        {"program inside the records", patched(12 + 14, {12, 0, 0, 0}), "outside the glyph programs"},
        {"program past the end", patched(12 + 18 + 14, {0xFF, 0xFF, 0, 0}), "outside the glyph programs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vec_font_test::Screen screen(4, 4);  // the log
        const TVecFont font(c.data);
        EXPECT_EQ(font.GetGlyphCount(), 0);
        EXPECT_EQ(font.FindGlyph('A'), -1);
        EXPECT_EQ(font.GetGlyphStrokes(0), nullptr);
        EXPECT_EQ(font.GetAscent(), 0.0f);
        EXPECT_EQ(font.GetDescent(), 0.0f);
        if (c.logged != nullptr) {
            EXPECT_NE(screen.LogText().find(c.logged), std::string::npos) << screen.LogText();
        }
    }
}

TEST(VecFontTest, ProgramsEndAtTheEndOfTheData)
{
    // The last glyph's program, and what a drawer is handed: a program that
    // stops at a byte that is not a command stays where it is; one that runs
    // off the end of the data without its end command, or whose last command
    // is cut by the end, is handed out as a terminated copy of what is whole.
    struct Case {
        const char* name;
        std::vector<uint8_t> program;
        std::vector<uint8_t> expected;
        bool copied;
    };
    const Case cases[] = {
        {"stops at a stray byte", Program().Left(1).Move(0, 0).Byte(99).Line(5, 5).bytes,
         Program().Left(1).Move(0, 0).Byte(99).bytes, false},
        {"no end command", Program().Left(1).Move(0, 0).Line(100, 0).bytes,
         Program().Left(1).Move(0, 0).Line(100, 0).End().bytes, true},
        {"cut curve", Program().Left(1).Move(1, 2).Byte(6).Point(3, 4).bytes, Program().Left(1).Move(1, 2).End().bytes,
         true},
        {"cut colour", Program().Byte(7).Byte(1).bytes, Program().End().bytes, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Glyph w = Box('W', -6400, 0);
        Glyph last = Box('Z', -6400, 0);
        last.program = c.program;
        const std::vector<uint8_t> data = BuildFont({w, last});
        vec_font_test::Screen screen(4, 4);
        const TVecFont font(data);
        ASSERT_EQ(font.GetGlyphCount(), 2);
        const uint8_t* program = font.GetGlyphStrokes(1);
        EXPECT_EQ(std::vector<uint8_t>(program, program + c.expected.size()), c.expected);
        EXPECT_EQ(screen.LogText().find("1 glyph programs end at the end of the data") != std::string::npos, c.copied);
    }
}

TEST(VecFontTest, DestroyingAFontEmptiesTheGlyphCache)
{
    // Cached runs are keyed by program addresses: a font that goes must not
    // leave runs that a later font at the same address would replay.
    vec_font_test::Screen screen(32, 32);
    TBkMiniVecDraw drawer;
    drawer.SetScale(0.1f, 0.1f);
    auto font = std::make_unique<TVecFont>(BuildFont({Box('W', -12800, 0)}));
    screen.Frame([&] {
        drawer.Begin(4.0f, 20.0f);
        drawer.DrawGlyph(font->GetGlyphStrokes(0), 0, 0);
        drawer.Flush();
    });
    EXPECT_EQ(drawer.GetCachedGlyphCount(), 1u);
    font.reset();
    EXPECT_EQ(drawer.GetCachedGlyphCount(), 0u);
}

TEST(VecFontTest, BuiltInFontReads)
{
    const TVecFont font(std::vector<uint8_t>(kBuiltInFont, kBuiltInFont + kBuiltInFontSize));
    EXPECT_GE(font.GetGlyphCount(), 218);
    for (uint32_t code : {32u, 87u, 126u, 160u, 255u, 0x20ACu, 0x2122u})
        EXPECT_GE(font.FindGlyph(code), 0) << code;
    EXPECT_GT(font.GetAscent(), 0.0f);
    EXPECT_GT(font.GetDescent(), 0.0f);
}

}  // namespace
