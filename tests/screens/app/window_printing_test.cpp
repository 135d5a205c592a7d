// Window trees drawn into textures for printing: a page taller than the
// screen keeps its last rows, a window nested under ancestors away from the
// origin is drawn from its own corner and put back, nothing comes of a window
// without size or while a frame is being drawn; drawn with alpha, a text
// window and other windows keep only what they cover. The busy pointer and
// the cast to a text window.
#include "screens/app/window_printing.h"

#include <gtest/gtest.h>

#include <memory>

#include "framework/platform.h"
#include "screens/lesson/ktext.h"
#include "tests/screens/app/printing_test_support.h"
#include "tests/screens/screen_test_support.h"

namespace {

using printing_test::AddColour;
using printing_test::AddPlain;
using printing_test::AddText;
using printing_test::ColourWindow;
using printing_test::DrawingRig;
using printing_test::TexturePixel;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFE02020u;
constexpr uint32_t kBlue = 0xFF2040E0u;

class WindowPrintingTest : public ::testing::Test, public DrawingRig { };

TEST_F(WindowPrintingTest, PageTallerThanTheScreenKeepsItsLastRows)
{
    auto page = std::make_unique<TWindow>();
    printing_test::Place(page.get(), TRect(25, 35, 775, 1035));
    AddColour(page.get(), TRect(0, 990, 750, 1000), kRed);   // the last ten rows
    AddColour(page.get(), TRect(740, 0, 750, 1000), kBlue);  // the right edge, on top

    const std::shared_ptr<TTexture> texture = RenderWindowToTexture(page.get(), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetWidth(), 750u);
    EXPECT_EQ(texture->GetHeight(), 1000u);
    EXPECT_EQ(TexturePixel(texture, 10, 500), kWhite);
    EXPECT_EQ(TexturePixel(texture, 10, 995), kRed);
    EXPECT_EQ(TexturePixel(texture, 10, 999), kRed);
    EXPECT_EQ(TexturePixel(texture, 745, 999), kBlue);
    EXPECT_EQ(TexturePixel(texture, 745, 0), kBlue);
    EXPECT_EQ(TexturePixel(texture, 739, 989), kWhite);
    // Put back where it was.
    EXPECT_EQ(page->GetRect(), TRect(25, 35, 775, 1035));

    // Wider and taller than the screen: drawn in parts that meet exactly.
    auto wide = std::make_unique<TWindow>();
    printing_test::Place(wide.get(), TRect(0, 0, 1100, 900));
    AddColour(wide.get(), TRect(1000, 740, 1060, 800), kBlue);  // over both seams
    AddColour(wide.get(), TRect(1080, 880, 1100, 900), kRed);
    const std::shared_ptr<TTexture> big = RenderWindowToTexture(wide.get(), false);
    ASSERT_NE(big, nullptr);
    for (const auto& [x, y] : {std::pair{1000, 740}, {1023, 767}, {1024, 768}, {1059, 799}, {1023, 768}})
        EXPECT_EQ(TexturePixel(big, x, y), kBlue) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{999, 767}, {1060, 768}, {1024, 800}, {500, 850}})
        EXPECT_EQ(TexturePixel(big, x, y), kWhite) << x << ", " << y;
    EXPECT_EQ(TexturePixel(big, 1099, 899), kRed);
}

TEST_F(WindowPrintingTest, WindowUnderAncestorsAwayFromTheOriginIsDrawnFromItsOwnCorner)
{
    auto outer = std::make_unique<TWindow>();
    printing_test::Place(outer.get(), TRect(50, 60, 1000, 700));
    TWindow* middle = AddPlain(outer.get(), TRect(100, 200, 600, 600));
    TWindow* window = AddPlain(middle, TRect(30, 40, 130, 90));
    AddColour(window, TRect(0, 0, 10, 10), kRed);
    AddColour(window, TRect(90, 40, 100, 50), kBlue);

    const std::shared_ptr<TTexture> texture = RenderWindowToTexture(window, false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TexturePixel(texture, 0, 0), kRed);
    EXPECT_EQ(TexturePixel(texture, 9, 9), kRed);
    EXPECT_EQ(TexturePixel(texture, 50, 25), kWhite);
    EXPECT_EQ(TexturePixel(texture, 99, 49), kBlue);
    EXPECT_EQ(window->GetRect(), TRect(30, 40, 130, 90));
    EXPECT_EQ(window->GetScreenRect(), TRect(180, 300, 280, 350));
}

TEST_F(WindowPrintingTest, NothingForNoWindowNoSizeOrWhileAFrameIsDrawn)
{
    EXPECT_EQ(RenderWindowToTexture(nullptr, false), nullptr);
    auto flat = std::make_unique<TWindow>();
    printing_test::Place(flat.get(), TRect(0, 0, 200, 0));
    EXPECT_EQ(RenderWindowToTexture(flat.get(), false), nullptr);
    EXPECT_EQ(RenderWindowToTexture(flat.get(), true), nullptr);

    // Inside a frame the renderer takes no texture target: no picture (an
    // untouched texture would print as a black box), the window put back.
    auto window = std::make_unique<ColourWindow>(kRed);
    printing_test::Place(window.get(), TRect(40, 50, 140, 150));
    TRenderer* renderer = TRenderer::GetInstance();
    ASSERT_TRUE(renderer->BeginDraw());
    EXPECT_EQ(RenderWindowToTexture(window.get(), false), nullptr);
    EXPECT_EQ(RenderWindowToTexture(window.get(), true), nullptr);
    renderer->EndFrame();
    EXPECT_EQ(window->GetRect(), TRect(40, 50, 140, 150));

    const std::shared_ptr<TTexture> texture = RenderWindowToTexture(window.get(), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(TexturePixel(texture, 50, 50), kRed);
}

TEST_F(WindowPrintingTest, WithAlphaWindowsKeepTheirCoverageAndTextWindowsTheirLayout)
{
    // Any window: drawn for its colours, then for its coverage.
    auto frame = std::make_unique<TWindow>();
    printing_test::Place(frame.get(), TRect(300, 300, 340, 340));
    AddColour(frame.get(), TRect(10, 10, 30, 30), kRed);
    const std::shared_ptr<TTexture> boxes = RenderWindowToTexture(frame.get(), true);
    ASSERT_NE(boxes, nullptr);
    EXPECT_TRUE(boxes->HasAlpha());
    EXPECT_EQ(TexturePixel(boxes, 20, 20), kRed);
    EXPECT_EQ(TexturePixel(boxes, 2, 2) >> 24, 0u);
    EXPECT_EQ(TexturePixel(boxes, 35, 20) >> 24, 0u);

    // A text window: its layout as it stands, drawn over what the texture
    // holds, which is not cleared first.
    auto holder = std::make_unique<TWindow>();
    TText* text = AddText(holder.get(), TRect(0, 0, 160, 60), "HH", 24);
    const std::shared_ptr<TTexture> ground = TTexture::Create(160, 60, true);
    ASSERT_NE(ground, nullptr);
    TRenderer::GetInstance()->FillRect(TRect(0, 0, 160, 60), TColorF(1.0f, 1.0f, 1.0f, 1.0f), ground);
    RenderTextToTexture(text, ground);
    int inked = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            inked += TexturePixel(ground, x, y) == 0xFF000000u;
    EXPECT_GT(inked, 50);
    EXPECT_EQ(TexturePixel(ground, 159, 59), kWhite);

    // Drawn with alpha, the text window is that drawing on a new texture.
    const std::shared_ptr<TTexture> glyphs = RenderWindowToTexture(text, true);
    const std::shared_ptr<TTexture> fresh = TTexture::Create(160, 60, true);
    ASSERT_NE(glyphs, nullptr);
    RenderTextToTexture(text, fresh);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 160; ++x)
            ASSERT_EQ(TexturePixel(glyphs, x, y), TexturePixel(fresh, x, y)) << x << ", " << y;
}

TEST_F(WindowPrintingTest, CastToTextAcceptsTextWindowsOnly)
{
    auto plain = std::make_unique<TWindow>();
    auto text = std::make_unique<TText>();
    auto label = std::make_unique<KText>();  // a label of its own, no text window
    auto colour = std::make_unique<ColourWindow>(kRed);
    EXPECT_EQ(CastToText(nullptr), nullptr);
    EXPECT_EQ(CastToText(plain.get()), nullptr);
    EXPECT_EQ(CastToText(colour.get()), nullptr);
    EXPECT_EQ(CastToText(text.get()), text.get());
    EXPECT_EQ(CastToText(label.get()), nullptr);
}

// The busy pointer is the shipped hourglass; off gives the program's pointer
// back: its own picture when there is one, else the built-in arrow.
TEST(BusyCursorTest, HourglassThenTheArrow)
{
    screen_test::ScreenRig screen;
    screen.Stage({"cursor/hourglass.png"});
    TPlatformImpl* impl = TPlatform::Get()->GetImpl();

    SetBusyCursor(true);
    ASSERT_NE(impl->GetCursorImage(), nullptr);
    EXPECT_EQ(impl->GetCursorImage()->GetWidth(), 32u);
    EXPECT_EQ(impl->GetCursorImage()->GetHeight(), 32u);
    EXPECT_EQ(impl->GetCursorHotSpotX(), 16);
    EXPECT_EQ(impl->GetCursorHotSpotY(), 16);

    SetBusyCursor(false);
    EXPECT_EQ(impl->GetCursorImage(), nullptr);
    EXPECT_EQ(impl->GetCursorHotSpotX(), 2);
    EXPECT_EQ(impl->GetCursorHotSpotY(), 2);

    screen.rig.AddPicture("cursor/cursor.png", 32, 32, widget_test::MarkedPixels(32, 32, 0xFF000000u));
    SetBusyCursor(true);
    SetBusyCursor(false);
    ASSERT_NE(impl->GetCursorImage(), nullptr);
    EXPECT_EQ(impl->GetCursorImage()->GetWidth(), 32u);
    EXPECT_EQ(impl->GetCursorHotSpotX(), 1);
    EXPECT_EQ(impl->GetCursorHotSpotY(), 1);
}

}  // namespace
