// The font converter's round trip: every glyph of every font the build made
// (and of a font with cubic outlines) drawn by the glyph rasteriser at 12,
// 16, 32 and 64 pixels per em, with the drawer's scales set to FreeType's,
// against FreeType's own unhinted anti-aliased rendering of the source font:
// the mean difference over the glyphs' boxes stays under 4 % at every size,
// no pixel is off by half, and the ink boxes agree within a pixel. Also the character set of
// the fonts and the copies under other names.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/bk_mini_vec_draw.h"
#include "render/vec_font.h"
#include "tests/render/vec_font_test_support.h"

namespace {

// name is the test-name suffix and the tag in messages, mvec is the converted file that is drawn,
// and source is the font file FreeType opens as the reference.
struct FontCase {
    const char* name;
    std::string mvec;
    std::string source;
};

// The paths come from build-defined macros. The round trip skips the cubic case when its .mvec is
// missing and its source macro holds the text "TOLVA_FONT_CUBIC-NOTFOUND".
std::vector<FontCase> Fonts()
{
    const std::string assets = TOLVA_ASSET_DIR;
    return {
        {"default", assets + "/fonts/default.mvec", TOLVA_FONT_DEFAULT},
        {"arial", assets + "/fonts/arial.mvec", TOLVA_FONT_SANS},
        {"couriermono", assets + "/fonts/couriermono.mvec", TOLVA_FONT_MONO},
        {"myriad_pro", assets + "/fonts/myriad_pro.mvec", TOLVA_FONT_TITLE},
        {"cubic", std::string(TOLVA_TEST_FONT_DIR) + "/cantarell.mvec", TOLVA_FONT_CUBIC},
    };
}

// A file that can't be opened gives an empty vector, which the callers read as "missing".
std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

// The em in file units, kept by the converter in header bytes 6-9.
float EmSize(const std::vector<uint8_t>& data)
{
    // Data shorter than 10 bytes leaves em at 0, which the caller's ASSERT_GT rejects. memcpy
    // reads the float in host byte order without needing alignment.
    float em = 0.0f;
    if (data.size() >= 10)
        std::memcpy(&em, data.data() + 6, 4);
    return em;
}

struct Box {
    // The box starts inverted (left > right), so Empty() is true until the first Add. The ±2^20
    // bounds lie far outside the 192-pixel canvas.
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    bool Empty() const { return left > right; }
    void Add(int x, int y)
    {
        left = std::min(left, x);
        right = std::max(right, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// Each test gets its own FreeType library, released in TearDown.
class FontRoundTripTest : public ::testing::TestWithParam<FontCase> {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&m_library), 0); }
    void TearDown() override { FT_Done_FreeType(m_library); }

    FT_Library m_library = nullptr;
};

TEST_P(FontRoundTripTest, GlyphsMatchFreeType)
{
    const FontCase& font = GetParam();
    const std::vector<uint8_t> data = ReadFile(font.mvec);
    if (data.empty() && font.source == std::string("TOLVA_FONT_CUBIC-NOTFOUND"))
        GTEST_SKIP() << "no font with cubic outlines installed";
    ASSERT_FALSE(data.empty()) << font.mvec;
    const TVecFont vec(data);
    ASSERT_GE(vec.GetGlyphCount(), 100);
    const float em = EmSize(data);
    ASSERT_GT(em, 0.0f);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(m_library, font.source.c_str(), 0, &face), 0) << font.source;
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);

    // Every code point up to 0xFFFF is scanned so that each glyph index maps back to a character
    // FreeType can look up. When several code points reach one glyph, the highest wins.
    std::vector<uint32_t> codes(static_cast<size_t>(vec.GetGlyphCount()));
    for (uint32_t c = 0; c < 0x10000; ++c)
        if (vec.FindGlyph(c) >= 0)
            codes[static_cast<size_t>(vec.FindGlyph(c))] = c;

    // The pen sits at (48, 140) on a 192-pixel square, leaving room above the baseline for
    // ascenders and below it for descenders at 64 pixels per em. The ASSERT below fails any
    // FreeType bitmap that lands outside the canvas.
    constexpr int kSize = 192, kPenX = 48, kPenY = 140;
    vec_font_test::Screen screen(kSize, kSize);
    TBkMiniVecDraw drawer;
    double worstMean = 0.0;
    int worstPixel = 0, worstBox = 0, compared = 0;
    std::string worstMeanAt, worstPixelAt, worstBoxAt, means;
    for (int ppem : {12, 16, 32, 64}) {
        long difference = 0, area = 0;
        ASSERT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)), 0);
        // File units / 128 to quarter pixels.
        const float scale = 512.0f * static_cast<float>(ppem) / em;
        drawer.SetScale(scale, scale);
        for (int index = 0; index < vec.GetGlyphCount(); ++index) {
            const uint8_t* program = vec.GetGlyphStrokes(index);
            const uint32_t code = codes[static_cast<size_t>(index)];
            const FT_UInt ftIndex = FT_Get_Char_Index(face, code);
            ASSERT_NE(ftIndex, 0u) << code;
            ASSERT_EQ(FT_Load_Glyph(face, ftIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP), 0);
            ASSERT_EQ(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL), 0);
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            // The FreeType coverage (0 to 255) is copied into a canvas-sized grid. bitmap_left is
            // counted right of the pen and bitmap_top above the baseline, and rows are stepped by
            // pitch.
            std::vector<int> reference(kSize * kSize, 0);
            for (unsigned y = 0; y < bitmap.rows; ++y)
                for (unsigned x = 0; x < bitmap.width; ++x) {
                    const int sx = kPenX + face->glyph->bitmap_left + static_cast<int>(x);
                    const int sy = kPenY - face->glyph->bitmap_top + static_cast<int>(y);
                    ASSERT_TRUE(sx >= 0 && sx < kSize && sy >= 0 && sy < kSize);
                    reference[static_cast<size_t>(sy * kSize + sx)] = bitmap.buffer[y * bitmap.pitch + x];
                }
            // The glyph is drawn in opaque white so that the channel read at bits 16-23 is set
            // against FreeType's coverage. Flush must run inside the callback so the frame holds
            // the glyph.
            const platform::Surface& frame = screen.Frame([&] {
                drawer.SetColor(1, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
                drawer.Begin(static_cast<float>(kPenX), static_cast<float>(kPenY));
                drawer.DrawGlyph(program, 0, 0);
                drawer.Flush();
            });
            int worst = 0;
            Box ours, theirs, any;
            // Pixels blank in both images are skipped. The ink boxes count only values above 32,
            // so faint anti-aliased fringes don't move their edges.
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const int a = static_cast<int>(frame.Pixel(x, y) >> 16 & 0xFF);
                    const int b = reference[static_cast<size_t>(y * kSize + x)];
                    if (a == 0 && b == 0)
                        continue;
                    any.Add(x, y);
                    worst = std::max(worst, std::abs(a - b));
                    if (a > 32)
                        ours.Add(x, y);
                    if (b > 32)
                        theirs.Add(x, y);
                }
            ++compared;
            const std::string at = std::string(font.name) + " U+" + std::to_string(code) + " at " +
                                   std::to_string(ppem);
            // The mean is taken over the box of everything either inked.
            if (!any.Empty()) {
                // difference and area add up over every glyph at one size, zero pixels inside the
                // box included. The mean for that size is therefore weighted by box area.
                for (int y = any.top; y <= any.bottom; ++y)
                    for (int x = any.left; x <= any.right; ++x)
                        difference += std::abs(static_cast<int>(frame.Pixel(x, y) >> 16 & 0xFF) -
                                               reference[static_cast<size_t>(y * kSize + x)]);
                area += static_cast<long>(any.right - any.left + 1) * (any.bottom - any.top + 1);
            }
            if (worst > worstPixel) {
                worstPixel = worst;
                worstPixelAt = at;
            }
            // When exactly one renderer draws nothing, worstBox becomes 99, which fails the
            // "within one pixel" check.
            if (ours.Empty() != theirs.Empty()) {
                worstBox = 99;
                worstBoxAt = at;
            } else if (!ours.Empty()) {
                const int off = std::max({std::abs(ours.left - theirs.left), std::abs(ours.right - theirs.right),
                                          std::abs(ours.top - theirs.top), std::abs(ours.bottom - theirs.bottom)});
                if (off > worstBox) {
                    worstBox = off;
                    worstBoxAt = at;
                }
            }
        }
        // Dividing by 255 makes the mean a fraction of full coverage: a difference of 5100 over an
        // area of 500 gives 5100 / (255 * 500) = 0.04, the limit. substr(0, 6) trims "0.012345" to
        // "0.0123".
        const double mean = area > 0 ? static_cast<double>(difference) / (255.0 * area) : 0.0;
        means += " " + std::to_string(ppem) + ": " + std::to_string(mean).substr(0, 6);
        if (mean > worstMean) {
            worstMean = mean;
            worstMeanAt = std::to_string(ppem) + " pixels per em";
        }
    }
    FT_Done_Face(face);
    // This is the glyph count times the four sizes, so every glyph was compared at every size.
    EXPECT_EQ(compared, vec.GetGlyphCount() * 4);
    EXPECT_LT(worstMean, 0.04) << worstMeanAt;
    // Under 128 means no pixel differs by half of the 0-255 range.
    EXPECT_LT(worstPixel, 128) << worstPixelAt;
    EXPECT_LE(worstBox, 1) << worstBoxAt;
    // The per-size means and the worst places are printed even when every check passes.
    std::printf("%s: mean difference%s; worst pixel %d (%s), worst box %d (%s)\n", font.name, means.c_str(), worstPixel,
                worstPixelAt.c_str(), worstBox, worstBoxAt.c_str());
}

// The lambda names each instance after its font, for example
// "Fonts/FontRoundTripTest.GlyphsMatchFreeType/arial".
INSTANTIATE_TEST_SUITE_P(Fonts, FontRoundTripTest, ::testing::ValuesIn(Fonts()),
                         [](const ::testing::TestParamInfo<FontCase>& info) { return std::string(info.param.name); });

TEST(FontConverterTest, FontsHoldTheCharacterSet)
{
    // The default font holds printable ASCII, 160-255 and the characters of
    // Windows-1252 at 0x80-0x9F; every font has "W"; the copies under the
    // names callers open are the same files.
    const std::string assets = TOLVA_ASSET_DIR;
    const TVecFont font(ReadFile(assets + "/fonts/default.mvec"));
    // 95 printable ASCII characters (32-126), 96 for 160-255, and the 27 characters Windows-1252
    // defines at 0x80-0x9F.
    EXPECT_EQ(font.GetGlyphCount(), 95 + 96 + 27);
    for (uint32_t code = 32; code <= 255; ++code)
        if (code < 127 || code >= 160) {
            EXPECT_GE(font.FindGlyph(code), 0) << code;
        }
    // These are a sample of the 27 Windows-1252 characters, given by their Unicode code points.
    for (uint32_t code : {0x20ACu, 0x201Au, 0x0192u, 0x2026u, 0x0160u, 0x0152u, 0x017Du, 0x2122u, 0x0178u})
        EXPECT_GE(font.FindGlyph(code), 0) << code;
    // The cubic source is left out; only the shipped fonts must hold "W".
    for (const FontCase& f : Fonts())
        if (f.name != std::string("cubic")) {
            EXPECT_GE(TVecFont(ReadFile(f.mvec)).FindGlyph('W'), 0) << f.name;
        }
    // Both copies are compared byte for byte.
    EXPECT_EQ(ReadFile(assets + "/fonts/arial"), ReadFile(assets + "/fonts/arial.mvec"));
    EXPECT_EQ(ReadFile(assets + "/myriad_pro.mvec"), ReadFile(assets + "/fonts/myriad_pro.mvec"));
}

}  // namespace
