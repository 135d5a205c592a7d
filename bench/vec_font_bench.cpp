// A 600-character paragraph in the default font, 16 and 32 pixels per em,
// drawn into a 1024 x 768 frame: by the glyph rasteriser with an empty glyph
// cache (every glyph scan-converted), by the same from its cache (runs
// replayed), and by FreeType from the source font (each glyph loaded,
// rendered and blended into the frame, nothing cached). Times are per
// paragraph.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <benchmark/benchmark.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/vec_font.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kMargin = 20;

const char kParagraph[] =
    "Touch typing is a habit of the hands more than of the eyes: each finger rests on its home key and "
    "reaches out to a few neighbours, so that the eyes can stay on the text. Learners begin with the "
    "home row, then add the rows above and below, the numbers and the symbols, one small lesson at a time. "
    "Speed comes later and by itself; accuracy has to be earned first, because every mistake that is "
    "practised becomes a habit too. A few minutes every day do more than an hour once a week, and short "
    "games keep the practice from turning dull. Watch the words per minute climb, week on week. Rest well, then go";
// Keeps the 600 used in every SetItemsProcessed call equal to the paragraph's length.
static_assert(sizeof(kParagraph) - 1 == 600);

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The renderer on a headless 1024 x 768 screen, inside a frame and 2D.
struct Screen {
    Screen()
    {
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        // The raw pointer is taken before ownership moves into the renderer, so
        // BM_FreeTypeParagraph can reach the back buffer.
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        // Clip, frame and 2D mode are entered in this order; the destructor leaves 2D, ends the
        // frame and destroys the renderer.
        renderer->BeginDraw();
        renderer->Begin2d();
    }
    ~Screen()
    {
        renderer->End2d();
        renderer->EndFrame();
        TRenderer::DestroyInstance();
    }
    TRenderer* renderer;
    THeadlessBackEnd* headless;
};

struct Fixture {
    Fixture() : font(ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec")) { }
    // Declared first, so the screen is built before the font and drawer and destroyed after them.
    Screen screen;
    TVecFont font;
    TBkMiniVecDraw drawer;
};

Fixture& Shared()
{
    // One renderer, font and drawer, built on first use and shared by every benchmark, so each
    // must set any cache state it depends on.
    static Fixture fixture;
    return fixture;
}

// The paragraph as the text engine draws it: glyphs at quarter-pixel pen
// offsets, lines wrapped at the frame's margin.
void DrawParagraph(Fixture& f, int size)
{
    // Pen positions are in quarter pixels, hence the factor 4; the wrap test uses the same units,
    // so lines wrap at 4 * (1024 - 40) = 3936.
    const float scale = 4.0f * size * GetVecFontSpacingFactor() / (f.font.GetAscent() + f.font.GetDescent());
    f.drawer.SetScale(scale, scale);
    f.drawer.SetColor(1, TColorF(0.1f, 0.1f, 0.2f, 1.0f), 1.0f);
    // The first baseline is 36 at 16 pixels; each wrap moves it down 1.25 em, 20 pixels at 16 and
    // 40 at 32.
    float y = static_cast<float>(kMargin + size);
    f.drawer.Begin(kMargin, y);
    float pen = 0.0f;
    for (const char* p = kParagraph; *p != '\0'; ++p) {
        const int glyph = f.font.FindGlyph(static_cast<unsigned char>(*p));
        // A character with no glyph is skipped without moving the pen.
        if (glyph < 0)
            continue;
        const float advance = f.font.GetGlyphAdvance(glyph) * scale;
        if (pen + advance > 4.0f * (kWidth - 2 * kMargin)) {
            pen = 0.0f;
            y += size * 1.25f;
            f.drawer.Begin(kMargin, y);
        }
        // The pen is rounded to a whole quarter pixel; the vertical offset is 0 from the line's
        // Begin.
        f.drawer.DrawGlyph(f.font.GetGlyphStrokes(glyph), static_cast<int>(std::lround(pen)), 0);
        pen += advance;
    }
    f.drawer.Flush();
}

void BM_VecFontFirstDraw(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        // Timing is paused so emptying the cache is not counted, leaving only scan conversion.
        state.PauseTiming();
        f.drawer.ClearCache();
        state.ResumeTiming();
        DrawParagraph(f, static_cast<int>(state.range(0)));
    }
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_VecFontFirstDraw)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_VecFontCachedReplay(benchmark::State& state)
{
    Fixture& f = Shared();
    // An untimed first draw fills the cache, so every timed draw replays it.
    f.drawer.ClearCache();
    DrawParagraph(f, static_cast<int>(state.range(0)));
    for (auto _ : state)
        DrawParagraph(f, static_cast<int>(state.range(0)));
    state.SetItemsProcessed(state.iterations() * 600);
}
BENCHMARK(BM_VecFontCachedReplay)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// FreeType: load, render (unhinted, anti-aliased) and blend every glyph.
void BM_FreeTypeParagraph(benchmark::State& state)
{
    Fixture& f = Shared();
    FT_Library library;
    FT_Face face;
    // The face is only opened if the library initialised.
    if (FT_Init_FreeType(&library) != 0 || FT_New_Face(library, TOLVA_FONT_DEFAULT, 0, &face) != 0) {
        state.SkipWithError("FreeType cannot open the default font");
        return;
    }
    const int size = static_cast<int>(state.range(0));
    // A width of 0 tells FreeType to use the height.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size));
    platform::Surface& frame = *f.screen.headless->GetBackBuffer();
    // The RGB of the drawer's colour: 0.1 * 255 rounds to 0x1A and 0.2 * 255 is 0x33.
    const uint32_t colour = 0x1A1A33;
    for (auto _ : state) {
        double pen = kMargin;
        int baseline = kMargin + size;
        for (const char* p = kParagraph; *p != '\0'; ++p) {
            if (FT_Load_Char(face, static_cast<unsigned char>(*p), FT_LOAD_RENDER | FT_LOAD_NO_HINTING) != 0)
                continue;
            const FT_GlyphSlot slot = face->glyph;
            // linearHoriAdvance is 16.16 fixed point, so dividing by 65536 gives pixels.
            const double advance = slot->linearHoriAdvance / 65536.0;
            // Wraps once the glyph would pass x = 1004, the right margin.
            if (pen + advance > kWidth - kMargin) {
                pen = kMargin;
                baseline += static_cast<int>(size * 1.25f);
            }
            const FT_Bitmap& bitmap = slot->bitmap;
            const int left = static_cast<int>(pen) + slot->bitmap_left;
            // bitmap_top is measured upward from the baseline to the bitmap's top row.
            const int top = baseline - slot->bitmap_top;
            for (unsigned row = 0; row < bitmap.rows; ++row) {
                const int y = top + static_cast<int>(row);
                if (y < 0 || y >= kHeight)
                    continue;
                uint32_t* out = frame.Row(y);
                const unsigned char* in = bitmap.buffer + row * bitmap.pitch;
                for (unsigned column = 0; column < bitmap.width; ++column) {
                    const int x = left + static_cast<int>(column);
                    const uint32_t a = in[column];
                    // Transparent pixels and pixels outside the frame are left untouched.
                    if (a == 0 || x < 0 || x >= kWidth)
                        continue;
                    const uint32_t d = out[x];
                    // The destination's top byte is kept and each colour channel becomes (c * a +
                    // d * (255 - a)) / 255: for a = 128, c = 51 and d = 255 that is 152.
                    uint32_t mixed = d & 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8)
                        mixed |= ((((colour >> shift) & 0xFF) * a + ((d >> shift) & 0xFF) * (255 - a)) / 255) << shift;
                    out[x] = mixed;
                }
            }
            pen += advance;
        }
        // Tells the compiler the frame's memory is used, so the blending writes are not optimised
        // away.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 600);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_FreeTypeParagraph)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
