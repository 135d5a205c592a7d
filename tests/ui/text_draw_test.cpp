// Drawing laid-out text through the vector-font drawer on a headless screen,
// compared with golden frames (tests/data/text/), and the font cache.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/settings.h"
#include "render/builtin_font.h"
#include "render/texture.h"
#include "render/texture_data.h"
#include "render/vec_font.h"
#include "tests/platform/raster_test_util.h"
#include "tests/ui/text_test_support.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

namespace {

using text_test::Screen;

// A back end whose frames are drawn scaled, as inside a parent window.
class ScaledBackEnd : public THeadlessBackEnd {
public:
    ScaledBackEnd(int width, int height, float scale) : THeadlessBackEnd(width, height), m_scale(scale) { }
    bool GetDisplayScale(float& scale) override
    {
        scale = m_scale;
        return true;
    }

private:
    float m_scale;
};

class TextDrawTest : public ::testing::Test {
protected:
    TextDrawTest()
    {
        fonts.Add("sample.mvec", text_test::SampleFont());
        fonts.Add("fonts/default.mvec", text_test::SampleFont());
    }

    static std::unique_ptr<TTextLayout> Layout(const char* text, int width, int height, int flags = 0, int size = 14,
                                               const TColorF& colour = TColorF(0.0f, 0.0f, 0.0f, 1.0f))
    {
        return CreateTextLayout(text, width, height, flags, "sample.mvec", size, colour);
    }

    static void Draw(const TTextLayout& layout, const TRect& rect, int padding = 0, float scale = 1.0f,
                     float opacity = 1.0f)
    {
        TTextDrawParams params;
        params.rect = rect;
        params.padding = padding;
        params.scale = scale;
        params.opacity = opacity;
        layout.Draw(params);
    }

    // A light box behind a rectangle, to show where it is.
    static void Box(TRenderer* renderer, const TRect& rect)
    {
        renderer->FillRect(rect, TColorF(0.88f, 0.9f, 0.95f, 1.0f));
    }

    text_test::MemoryFonts fonts;
};

TEST_F(TextDrawTest, AlignmentWrappingAndStyles)
{
    Screen screen(360, 262);
    auto left = Layout("Left top", 110, 40);
    auto centre = Layout("Centre", 110, 40, kTextCenter | kTextMiddle);
    auto right = Layout("Right, bottom", 110, 40, kTextRight | kTextBottom);
    auto wrapped = Layout("A long line of text wraps at the last space that fits, and a "
                          "verylongwordthatdoesnotfitinthebox is cut.",
                          170, 120);
    auto styles = Layout("<font color='FF0000'>red</font> and <font color='#0000FF80'>half blue</font><br>"
                         "<b>bold</b> and <outline color='FFAA00' size='2'><b>outlined bold</b></outline><br>"
                         "<outline color='0088FF'>outlined</outline> <i>italic</i> <u>underlined</u><br>"
                         "typed text<cursor><br>"
                         "<a id='go' color='00AA00'>hovered link</a> and <a id='no' color='00AA00'>link</a><br>"
                         "tab<tab pos='70'>at 70<br>"
                         "<font size='20'>A\xC3\xB1o, \xC2\xBFqu\xC3\xA9? \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D</font>",
                         172, 200);
    const TWindowPoint overLink{20, 4 * 14 + 5};  // the fifth line
    styles->SetHoverLink(&overLink, 0);
    ASSERT_EQ(styles->GetHoverLink(), TSharedString("go"));
    const platform::Surface& frame = screen.Frame([&] {
        const TRect boxes[] = {TRect(4, 4, 114, 44), TRect(124, 4, 234, 44), TRect(244, 4, 354, 44),
                               TRect(4, 52, 174, 172), TRect(184, 52, 356, 252)};
        for (const TRect& box : boxes)
            Box(screen.renderer, box);
        Draw(*left, boxes[0]);
        Draw(*centre, boxes[1]);
        Draw(*right, boxes[2]);
        Draw(*wrapped, boxes[3]);
        Draw(*styles, boxes[4]);
    });
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "styles", "text"));
}

TEST_F(TextDrawTest, RotationScrollAndSkippedLines)
{
    Screen screen(300, 200);
    auto turned = Layout("Turned about its corner", 200, 30, 0, 16, TColorF(0.6f, 0.0f, 0.4f, 1.0f));
    turned->SetRotation(30.0f, 0, 0);
    auto upright = Layout("Ninety", 100, 30, 0, 16);
    upright->SetRotation(90.0f, 10, 10);
    const char* five = "one<br>two<br>three<br>four<br>five";
    auto scrolled = Layout(five, 80, 56, 0, 16);
    scrolled->SetFirstLine(1.5f);
    auto clipped = Layout(five, 80, 40, 0, 16);
    auto padded = Layout(five, 80, 120, 0, 16);
    const platform::Surface& frame = screen.Frame([&] {
        const TRect scrollBox(110, 10, 190, 66), clipBox(110, 80, 190, 120), padBox(210, 10, 290, 130);
        for (const TRect& box : {scrollBox, clipBox, padBox})
            Box(screen.renderer, box);
        Draw(*turned, TRect(10, 60, 210, 90));
        Draw(*upright, TRect(60, 100, 160, 130));
        Draw(*scrolled, scrollBox);
        Draw(*clipped, clipBox);   // the third line would end below the box
        Draw(*padded, padBox, 8);  // 8 pixels between lines
        Draw(*padded, TRect(210, 150, 290, 190), 0, 0.75f, 0.5f);
    });
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "turned_scrolled", "text"));
}

TEST_F(TextDrawTest, DisplayScale)
{
    // The frame is drawn at twice the size: the text lands at twice its
    // place, twice as large, the bold strokes twice as wide.
    Screen screen(240, 100, std::make_unique<ScaledBackEnd>(240, 100, 2.0f));
    auto layout = Layout("Scaled <b>bold</b><br><u>text</u><cursor>", 100, 40, 0, 12);
    const platform::Surface& frame = screen.Frame([&] { Draw(*layout, TRect(5, 5, 105, 45)); });
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "display_scale", "text"));
}

TEST_F(TextDrawTest, ReplaceModeIntoATexture)
{
    Screen screen(64, 64);
    auto texture = TTexture::Create(120, 40, true);
    ASSERT_TRUE(texture);
    texture->GetData()->GetSurface()->Fill(0x00000000u);
    auto layout = Layout("Into <font color='#FF000080'>texture</font>", 120, 40, kTextCenter | kTextMiddle, 16,
                         TColorF(0.0f, 0.3f, 0.9f, 1.0f));
    layout->SetReplaceMode();
    TTextDrawParams params;
    params.rect = TRect(0, 0, 120, 40);
    params.target = texture;
    layout->Draw(params);
    const platform::Surface& pixels = *texture->GetData()->GetSurface();
    EXPECT_TRUE(raster_test::MatchesGolden(pixels, "texture_replace", "text"));
    // Replacing writes the coverage as alpha over the transparent texture:
    // the half-transparent red is written as it is, never blended.
    bool halfRed = false;
    for (int y = 0; y < pixels.Height(); ++y)
        for (int x = 0; x < pixels.Width(); ++x)
            halfRed = halfRed || pixels.Pixel(x, y) == 0x80FF0000u;
    EXPECT_TRUE(halfRed);
}

TEST_F(TextDrawTest, WhatIsNotDrawn)
{
    Screen screen(80, 40);
    auto layout = Layout("Hidden", 80, 40);
    const auto blank = [](const platform::Surface& frame) {
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.Pixel(x, y) != 0xFFFFFFFFu)
                    return false;
        return true;
    };
    EXPECT_TRUE(blank(screen.Frame([&] { Draw(*layout, TRect(0, 0, 80, 40), 0, -1.0f); })));  // negative scale
    EXPECT_TRUE(blank(screen.Frame([&] { Draw(*layout, TRect(0, 0, 80, 10)); })));            // the line is taller
    layout->SetFirstLine(1.0f);
    EXPECT_TRUE(blank(screen.Frame([&] { Draw(*layout, TRect(0, 0, 80, 40)); })));  // scrolled past the end
    layout->SetFirstLine(-2.0f);                                                    // a negative scroll is the top
    EXPECT_FALSE(blank(screen.Frame([&] { Draw(*layout, TRect(0, 0, 80, 40)); })));
    SetHeadlessVecDraw(nullptr);  // no drawer: nothing, and no crash
    EXPECT_TRUE(blank(screen.Frame([&] { Draw(*layout, TRect(0, 0, 80, 40)); })));
}

TEST_F(TextDrawTest, TextOnTheScreenIsPlacedInTheViewport)
{
    // Windows draw inside a viewport of their own: the text moves with it.
    Screen screen(120, 60);
    auto layout = Layout("Moved", 60, 20);
    const platform::Surface& frame = screen.Frame([&] {
        screen.renderer->PushViewport(TRect(40, 30, 100, 50));
        Draw(*layout, TRect(0, 0, 60, 20));
        screen.renderer->PopViewport();
    });
    TRect ink(1000, 1000, -1, -1);
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            if (frame.Pixel(x, y) != 0xFFFFFFFFu)
                ink = TRect(std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x),
                            std::max(ink.bottom, y));
    EXPECT_GE(ink.left, 40);
    EXPECT_LE(ink.left, 43);
    EXPECT_GE(ink.top, 30);
    EXPECT_LE(ink.bottom, 50);
}

// What a drawing tells it lit: every pixel the glyphs change lies inside,
// and little else, in the viewport's pixels and whatever the clip; unknown
// where it is not the screen's pixels.
TEST_F(TextDrawTest, TheInkOfADrawingBoundsEveryPixelItLights)
{
    struct Case {
        const char* what;
        const char* text;
        int flags;
        TRect clip;     // empty: the whole screen
        int firstLine;  // lines scrolled past
        float scale;
    };
    const Case cases[] = {
        {"a centred word", "Lesson", kTextCenter | kTextMiddle, TRect(), 0, 1.0f},
        {"bold, outlined, italic and underlined",
         "<outline color='FFAA00' size='2'><b>Wide</b></outline> <i>fjord</i> <u>line</u>", kTextCenter, TRect(), 0,
         1.0f},
        {"lines on the right", "one<br>two, three", kTextRight | kTextBottom, TRect(), 0, 1.0f},
        {"clipped to its left half: the ink is the whole text's", "Lesson", kTextCenter | kTextMiddle,
         TRect(0, 0, 70, 60), 0, 1.0f},
        {"scrolled one line on", "one<br>two<br>three", 0, TRect(), 1, 1.0f},
        {"drawn smaller", "Lesson", kTextCenter | kTextMiddle, TRect(), 0, 0.6f},
    };
    Screen screen(160, 60);
    const TRect viewport(20, 6, 140, 54);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = Layout(c.text, 120, 48, c.flags, 16);
        layout->SetFirstLine(static_cast<float>(c.firstLine));
        TTextInk ink;
        const auto draw = [&](TTextInk* into, const TRect& clip) {
            return screen.Frame([&] {
                screen.renderer->PushClipRect(clip);
                screen.renderer->PushViewport(viewport);
                TTextDrawParams params;
                params.rect = TRect(0, 0, 120, 48);
                params.scale = c.scale;
                params.ink = into;
                layout->Draw(params);
                screen.renderer->PopViewport();
                screen.renderer->PopClipRect();
            });
        };
        const platform::Surface whole = draw(nullptr, TRect(0, 0, 160, 60));
        draw(&ink, c.clip.right > 0 ? c.clip : TRect(0, 0, 160, 60));
        ASSERT_TRUE(ink.known);
        TRect lit(1000, 1000, -1, -1);
        for (int y = 0; y < whole.Height(); ++y)
            for (int x = 0; x < whole.Width(); ++x)
                if (whole.Pixel(x, y) != 0xFFFFFFFFu)
                    lit = TRect(std::min(lit.left, x), std::min(lit.top, y), std::max(lit.right, x + 1),
                                std::max(lit.bottom, y + 1));
        ASSERT_LT(lit.left, lit.right) << "the text shows";
        // From the viewport's corner; a pixel of faint coverage may blend to
        // white and leave the ink a pixel wider than what shows.
        lit = TRect(lit.left - viewport.left, lit.top - viewport.top, lit.right - viewport.left,
                    lit.bottom - viewport.top);
        EXPECT_LE(ink.rect.left, lit.left);
        EXPECT_LE(ink.rect.top, lit.top);
        EXPECT_GE(ink.rect.right, lit.right);
        EXPECT_GE(ink.rect.bottom, lit.bottom);
        EXPECT_GE(ink.rect.left, lit.left - 1);
        EXPECT_GE(ink.rect.top, lit.top - 1);
        EXPECT_LE(ink.rect.right, lit.right + 1);
        EXPECT_LE(ink.rect.bottom, lit.bottom + 1);
    }

    // Nothing at scale 0: known, and empty.
    auto layout = Layout("Lesson", 120, 48, 0, 16);
    TTextInk ink;
    TTextDrawParams params;
    params.rect = TRect(0, 0, 120, 48);
    params.scale = 0.0f;
    params.ink = &ink;
    screen.Frame([&] { layout->Draw(params); });
    EXPECT_TRUE(ink.known);
    EXPECT_GE(ink.rect.left, ink.rect.right);
    // Into a texture: not the screen's pixels.
    params.scale = 1.0f;
    params.target = TTexture::Create(120, 48, true);
    ASSERT_TRUE(params.target);
    screen.Frame([&] { layout->Draw(params); });
    EXPECT_FALSE(ink.known);
}

TEST_F(TextDrawTest, TheInkOfADrawingScaledForTheDisplayIsUnknown)
{
    Screen screen(240, 100, std::make_unique<ScaledBackEnd>(240, 100, 2.0f));
    auto layout = Layout("Scaled", 100, 40, 0, 12);
    TTextInk ink;
    ink.known = true;
    TTextDrawParams params;
    params.rect = TRect(5, 5, 105, 45);
    params.ink = &ink;
    screen.Frame([&] { layout->Draw(params); });
    EXPECT_FALSE(ink.known);
}

TEST_F(TextDrawTest, SpriteModeMeasuresLinesByTheBaseSize)
{
    // A second line of 30 pixels under one of 14 in a box 40 high: it does
    // not fit, unless the layout was made in sprite mode, which measures
    // every line by the base size.
    Screen screen(80, 60);
    const auto inked = [](const platform::Surface& frame, int top) {
        for (int y = top; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.Pixel(x, y) != 0xFFFFFFFFu)
                    return true;
        return false;
    };
    const char* text = "a<br><font size='30'>b</font>";
    auto plain = Layout(text, 80, 40);
    SetGlobal("textspriterender", "1");
    auto sprite = Layout(text, 80, 40);
    ClearFrameworkGlobals();
    EXPECT_FALSE(inked(screen.Frame([&] { Draw(*plain, TRect(0, 0, 80, 40)); }), 16));
    EXPECT_TRUE(inked(screen.Frame([&] { Draw(*sprite, TRect(0, 0, 80, 40)); }), 16));
}

TEST_F(TextDrawTest, HoveringALinkColoursAllItsRuns)
{
    Screen screen(200, 30);
    auto layout = Layout("<a id='go' color='FF0000'>one <b>two</b> three</a> four", 200, 30);
    const auto redPixels = [](const platform::Surface& frame, int from, int to) {
        int count = 0;
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = from; x < to; ++x) {
                const uint32_t p = frame.Pixel(x, y);
                count += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) < 100;
            }
        return count;
    };
    EXPECT_EQ(redPixels(screen.Frame([&] { Draw(*layout, TRect(0, 0, 200, 30)); }), 0, 200), 0);
    const TWindowPoint over{5, 5};
    ASSERT_TRUE(layout->SetHoverLink(&over, 0));
    const platform::Surface& frame = screen.Frame([&] { Draw(*layout, TRect(0, 0, 200, 30)); });
    const TRect bounds = layout->GetBounds(1.0f);
    // Every run of the link turns red; "four" stays black.
    const auto& runs = layout->GetLines()[0].runs;
    for (const TTextRun& run : runs) {
        if (run.linkId == TSharedString("go") && run.end > run.start) {
            EXPECT_GT(redPixels(frame, run.xStart + 1, run.xEnd + 1), 20) << run.start;
        }
    }
    EXPECT_EQ(redPixels(frame, runs.back().xStart + 2, bounds.right + 1), 0);
}

TEST_F(TextDrawTest, ScreenTextReachesTheDeviceAsSpanListsAlone)
{
    // Text on the screen is handed over as span lists only: what the span
    // observer sees, drawn again as it was seen, is the whole frame (the
    // text benchmark's floor replays a frame so).
    Screen screen(200, 60);
    auto layout = Layout("<font color='FF0000'>red</font> <b>bold</b> <i>italic</i><br>"
                         "<outline color='0088FF'>outlined</outline> <u>under</u>typed<cursor>",
                         190, 50);
    struct SpanList {
        std::vector<platform::PaletteSpan> spans;
        int32_t originX, originY;
        std::vector<uint32_t> palette;
    };
    std::vector<SpanList> lists;
    int arrays = 0;
    screen.renderer->SetSpanObserver([&lists](const platform::PaletteSpan* spans, int32_t count, int32_t originX,
                                              int32_t originY, const uint32_t* palette, int32_t paletteSize) {
        lists.push_back({{spans, spans + count}, originX, originY, {palette, palette + paletteSize}});
    });
    screen.renderer->SetDrawObserver([&arrays](int32_t, const TVertexArray&) { ++arrays; });
    const platform::Surface drawn = screen.Frame([&] { Draw(*layout, TRect(5, 5, 195, 55)); });
    screen.renderer->SetSpanObserver(nullptr);
    screen.renderer->SetDrawObserver(nullptr);
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(arrays, 0);
    // Each list carries the palette up to its last colour and no further: a
    // recorded frame keeps and fingerprints every list's palette.
    for (const SpanList& list : lists) {
        uint32_t colours = 0;
        for (const platform::PaletteSpan& span : list.spans)
            colours = std::max<uint32_t>(colours, span.colour + 1u);
        EXPECT_EQ(list.palette.size(), colours);
    }

    const platform::Surface& replayed = screen.Frame([&] {
        for (const SpanList& list : lists)
            EXPECT_TRUE(screen.renderer->DrawSpans(list.spans.data(), static_cast<int32_t>(list.spans.size()),
                                                   list.originX, list.originY, list.palette.data(),
                                                   static_cast<int32_t>(list.palette.size())));
    });
    int differences = 0;
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            differences += drawn.Pixel(x, y) != replayed.Pixel(x, y);
    EXPECT_EQ(differences, 0);
}

TEST_F(TextDrawTest, OverlayShowsItsText)
{
    // The overlay draws in the built-in font, which the build makes: its
    // three lines in red in a black box of 300 x 60 at the top left, the
    // second column at 150. Fifteen frames 20 ms apart give 50 frames per
    // second; the sprite count and texture memory come from the globals.
    uint32_t now = 1000;  // outlives the screen, which resets the clock
    Screen screen(320, 80);
    SetPlatformTimerSource([&now] { return now; });
    SetGlobal("current_sprite_count", "7");
    SetGlobal("texture_ram_allocated", "1048576");
    for (int i = 0; i < 14; ++i, now += 20)
        screen.Frame([] {}, 0xFF336699u);
    screen.renderer->ToggleDebugOverlay();
    const platform::Surface& frame = screen.Frame([] {}, 0xFF336699u);
    ClearFrameworkGlobals();
    EXPECT_EQ(screen.renderer->GetFramesPerSecond(), 50.0f);

    int red[3] = {};
    int tabbed = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 300; ++x) {
            const uint32_t p = frame.Pixel(x, y);
            ASSERT_EQ(p & 0x0000FFFFu, 0u) << x << "," << y;  // black and red only
            if ((p >> 16 & 0xFF) > 128) {
                red[std::min(y / 16, 2)]++;
                tabbed += x >= 150 && y >= 16;
            }
        }
    EXPECT_GT(red[0], 100);
    EXPECT_GT(red[1], 100);
    EXPECT_GT(red[2], 100);
    EXPECT_GT(tabbed, 100);  // "Sprites" and "TexMem" at the tab
    EXPECT_EQ(frame.Pixel(310, 70), 0xFF336699u);
    EXPECT_TRUE(raster_test::MatchesGolden(frame, "overlay", "text"));
}

TEST_F(TextDrawTest, FontCache)
{
    const TVecFont builtIn(std::vector<uint8_t>(kBuiltInFont, kBuiltInFont + kBuiltInFontSize));
    const int sampleGlyphs = TVecFont(text_test::SampleFont()).GetGlyphCount();
    ASSERT_NE(builtIn.GetGlyphCount(), sampleGlyphs);

    // "__DEFAULT" is the built-in font, whatever the file system holds.
    fonts.Add("__default", text_test::SampleFont());
    const std::shared_ptr<TVecFont> byDefault = GetFont("__DEFAULT");
    ASSERT_TRUE(byDefault);
    EXPECT_EQ(byDefault->GetGlyphCount(), builtIn.GetGlyphCount());
    EXPECT_EQ(GetFont("__DEFAULT"), byDefault);

    // A missing face is "fonts/default.mvec", kept under its own name.
    const std::shared_ptr<TVecFont> missing = GetFont("fonts/missing.mvec");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->GetGlyphCount(), sampleGlyphs);
    EXPECT_EQ(GetFont("fonts/missing.mvec"), missing);
    EXPECT_NE(GetFont("fonts/default.mvec"), missing);

    // Without that either, the built-in font.
    RegisterMemoryFile("fonts/default.mvec", nullptr, 0);
    EXPECT_EQ(GetFont("other.mvec")->GetGlyphCount(), builtIn.GetGlyphCount());

    // Emptying the cache makes fonts anew; a layout keeps the font it uses.
    auto layout = Layout("a", 50, 20);
    const std::weak_ptr<TVecFont> used = GetFont("sample.mvec");
    ClearFontCache();
    EXPECT_FALSE(used.expired());
    EXPECT_NE(GetFont("sample.mvec"), used.lock());
    layout.reset();
    EXPECT_TRUE(used.expired());
}

}  // namespace
