// The Enter test of typed keys, the cast of a window to a button, the row in
// a row button's name, the one-colour line: its frame over a picture, the
// blend mode it leaves, and a line asked for outside a frame; and a label
// kept to one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "render/renderer.h"
#include "render/texture.h"
#include "screens/app/screen_helpers.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace {

TEST(ScreenHelpersTest, IsEnterKey)
{
    struct Case {
        int32_t key;
        bool enter;
    };
    const Case cases[] = {
        {3, true}, {10, true}, {13, true}, {0x10D, true}, {0x7F0A, true}, {32, false}, {0, false}, {0x0D00, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsEnterKey(c.key), c.enter) << c.key;
}

TEST(ScreenHelpersTest, CastToButton)
{
    struct DerivedButton : TButton { };
    TButton button;
    DerivedButton derived;
    TSlider slider;
    TWindow window;
    EXPECT_EQ(CastToButton(&button), &button);
    EXPECT_EQ(CastToButton(&derived), &derived);
    EXPECT_EQ(CastToButton(&slider), nullptr);
    EXPECT_EQ(CastToButton(&window), nullptr);
    EXPECT_EQ(CastToButton(nullptr), nullptr);
}

// A picture of 32 x 32: colour bands across, a checker of light and dark.
std::shared_ptr<TTexture> BandedPicture()
{
    std::shared_ptr<TTexture> texture = TTexture::Create(32, 32, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch))
        return nullptr;
    const uint32_t bands[4] = {0xFF2060C0u, 0xFF30A050u, 0xFFC08030u, 0xFF803090u};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint32_t band = bands[y / 8];
            pixels[y * pitch + x] = ((x / 4 + y / 4) % 2) ? band : (band & 0xFF7F7F7Fu);
        }
    }
    texture->Unlock();
    return texture;
}

void DrawQuad(float left, float top, float right, float bottom, uint32_t argb)
{
    TLitVertex quad[4];
    const float corners[4][4] = {{left, top, 0, 0}, {right, top, 1, 0}, {right, bottom, 1, 1}, {left, bottom, 0, 1}};
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i][0];
        quad[i].y = corners[i][1];
        quad[i].z = 0.1f;
        quad[i].diffuse.SetValue(argb);
        quad[i].u = corners[i][2];
        quad[i].v = corners[i][3];
    }
    TVertexArray vertices;
    vertices.MakeKind2(quad, 4);
    TRenderer::GetInstance()->DrawVertices(kPrimitiveTriangleFan, vertices);
}

// Only digits after the prefix name a row, and only rows that exist.
// A text that wraps in its window loses whole characters (an escape counts
// as one) at its end behind an ellipsis, and no blank before it, until it
// lays out on one line; one that fits is left as it is.
TEST(ScreenHelpersTest, ALabelIsKeptToOneLine)
{
    screen_test::ScreenRig screen;
    screen.Stage({"fonts/default.mvec"});
    ASSERT_EQ(screen.Lua("Text{ name = 'row', label = '', x = 0, y = 0, w = 200, h = 26, "
                         "font = { '__DEFAULT', 16, Color(0, 0, 0) } }()"),
              "");
    auto* row = screen.FindAs<TText>("row");
    ASSERT_NE(row, nullptr);
    const auto height = [row] {
        const TRect bounds = row->GetTextBounds();
        return bounds.bottom - bounds.top;
    };
    SetTextOnOneLine(row, "Everyday words");
    EXPECT_EQ(screen_test::Str(row->GetText()), "Everyday words");
    const int oneLine = height();

    const std::string lengthy = "Las 500 palabras m\xC3\xA1s comunes de su idioma, mezcladas \\<b\\>";
    SetTextOnOneLine(row, TSharedString(lengthy.c_str()));
    const std::string shown = screen_test::Str(row->GetText());
    ASSERT_GE(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 3), "\xE2\x80\xA6");
    const std::string kept = shown.substr(0, shown.size() - 3);
    EXPECT_EQ(lengthy.compare(0, kept.size(), kept), 0) << "the start of the name";
    EXPECT_NE(kept.back(), ' ');
    EXPECT_EQ(height(), oneLine);
    EXPECT_LE(height(), row->GetHeight());

    SetTextOnOneLine(row, "");
    EXPECT_EQ(screen_test::Str(row->GetText()), "");
    SetTextOnOneLine(nullptr, "nothing");
}

TEST(ScreenHelpersTest, RowOfButtonName)
{
    const struct {
        const char* name;
        int32_t row;
    } cases[] = {
        {"btn_file0", 0},   {"btn_file6", 6},   {"btn_file7", -1}, {"btn_file06", 6},
        {"btn_file", -1},   {"btn_file-1", -1}, {"btn_filex", -1}, {"btn_file2x", -1},
        {"btn_file 2", -1}, {"btn_fil2", -1},   {"btn_start", -1}, {"btn_file99999999999999999999", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RowOfButtonName(c.name, "btn_file", 7), c.row) << c.name;
    EXPECT_EQ(RowOfButtonName("row12", "row", 13), 12);
}

TEST(ScreenHelpersTest, LinesOverAPictureThenAQuadInTheModeSetBefore)
{
    sprite_test::HeadlessScreen screen(160, 120);
    const std::shared_ptr<TTexture> picture = BandedPicture();
    ASSERT_NE(picture, nullptr);
    screen.Frame([&] {
        TRenderer* renderer = screen.renderer;
        renderer->SetBlendMode(0);
        renderer->SetTexture(picture);
        DrawQuad(20, 20, 140, 100, 0xFFFFFFFFu);
        // Multiply: the quad drawn after the lines darkens what lies below.
        renderer->SetBlendMode(4);
        DrawLine(TVec2(4, 60), TVec2(156, 60), TColor32(255, 0, 0, 255));
        DrawLine(TVec2(80, 4), TVec2(80, 116), TColor32(0, 255, 0, 255));
        DrawLine(TVec2(10, 10), TVec2(110, 110), TColor32(0, 128, 255, 255));
        DrawLine(TVec2(150, 20), TVec2(10, 50), TColor32(255, 255, 255, 128));
        DrawLine(TVec2(130, 115), TVec2(145, 5), TColor32(255, 255, 0, 200));
        DrawLine(TVec2(30.5f, 90.25f), TVec2(70.75f, 80.5f), TColor32(155, 25, 0, 155));
        EXPECT_EQ(renderer->GetBlendMode(), 4);
        EXPECT_EQ(renderer->GetTexture(), nullptr);
        DrawQuad(90, 70, 150, 110, 0xFF808080u);
    });
    EXPECT_TRUE(raster_test::MatchesGolden(screen.LastFrame(), "draw_line", "screens"));
}

TEST(ScreenHelpersTest, TheLinePutsBackEveryBlendMode)
{
    sprite_test::HeadlessScreen screen(16, 16);
    screen.Frame([&] {
        for (int32_t mode = 0; mode <= 4; ++mode) {
            screen.renderer->SetBlendMode(mode);
            DrawLine(TVec2(0, 0), TVec2(15, 15), TColor32(255, 255, 255, 255));
            EXPECT_EQ(screen.renderer->GetBlendMode(), mode);
        }
    });
    // Additive white over black: the diagonal is white.
    EXPECT_EQ(screen.Pixel(7, 7), 0xFFFFFFFFu);
}

TEST(ScreenHelpersTest, ALineOutsideAFrameDrawsNothing)
{
    sprite_test::TestLog log;
    sprite_test::HeadlessScreen screen(16, 16);
    screen.renderer->SetBlendMode(3);
    DrawLine(TVec2(0, 8), TVec2(15, 8), TColor32(255, 255, 255, 255));
    EXPECT_TRUE(log.Logged("not in Begin2d or Begin3d"));
    EXPECT_EQ(screen.renderer->GetBlendMode(), 3);
}

}  // namespace
