// Drawing into textures through the display back end: what each of the five
// modes (and an unknown one) leaves in the texture, compared with golden
// images in tests/data/display/ (TOLVA_UPDATE_GOLDEN=1 rewrites them); the
// exact coverage of the mask mode; the limit to the display size; the display
// scale of 1.0 while a texture is drawn into; the redraw of the screen
// afterwards; and the rules that refuse a target.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/presenter.h"
#include "render/texture.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/display_test_support.h"

namespace {

using display_test::DisplayRig;
using display_test::DrawRect;
using display_test::TestTexture;
using platform::Surface;

::testing::AssertionResult MatchesGolden(const Surface& surface, const std::string& name)
{
    return raster_test::MatchesGolden(surface, name, "display");
}

// The texture's starting picture: colour bands and alpha that changes along
// the diagonal, so that every mode's treatment of colour and alpha shows.
std::shared_ptr<TestTexture> StartingTexture(int width, int height, bool alpha)
{
    auto texture = std::make_shared<TestTexture>(width, height, alpha);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t r = static_cast<uint32_t>(x * 255 / (width - 1));
            const uint32_t g = ((x / 8 + y / 8) % 2) ? 200u : 60u;
            const uint32_t b = static_cast<uint32_t>(y * 255 / (height - 1));
            const uint32_t a = alpha ? 64u + static_cast<uint32_t>((x + y) * 191 / (width + height - 2)) : 255u;
            texture->surface.SetPixel(x, y, (a << 24) | (r << 16) | (g << 8) | b);
        }
    return texture;
}

// What every mode draws: a half-transparent red square, an opaque blue one
// that reaches past the display's bottom edge, and a textured picture with
// alpha.
void DrawScene(TRenderer* renderer, const std::shared_ptr<TestTexture>& picture)
{
    ASSERT_TRUE(renderer->Begin2d());
    DrawRect(renderer, 8, 8, 40, 40, 0x80FF0000u);
    DrawRect(renderer, 24, 24, 56, 60, 0xFF0000FFu);
    TDrawParams params(TVec2(40.0f, 4.0f), 1.0f, 1.0f, TDrawParams::kUseCentre);
    renderer->DrawTexture(picture, params);
    renderer->End2d();
}

class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig = std::make_unique<DisplayRig>();
        // A display smaller than the textures: 64 x 48.
        rig->SetDisplay(64, 48, false);
        ASSERT_TRUE(rig->data->IsDeviceReady());
        picture = std::make_shared<TestTexture>(16, 16, true);
        const Surface pattern = raster_test::MakeTestTexture(16);
        picture->surface.CopyRect(pattern, pattern.Bounds(), 0, 0);
    }

    std::unique_ptr<DisplayRig> rig;
    std::shared_ptr<TestTexture> picture;
};

TEST_F(RenderTargetTest, EachModeLeavesItsPicture)
{
    for (int mode : {0, 1, 2, 3, 4, 5}) {
        SCOPED_TRACE(mode);
        auto texture = StartingTexture(64, 64, true);
        ASSERT_TRUE(rig->renderer->BeginRenderTarget(texture, mode));
        EXPECT_EQ(rig->data->IsMaskTargetActive(), mode == 4);
        DrawScene(rig->renderer, picture);
        rig->renderer->EndRenderTarget();
        EXPECT_FALSE(rig->data->GetRenderTarget());
        EXPECT_TRUE(MatchesGolden(texture->surface, "mode" + std::to_string(mode)));
    }
}

TEST_F(RenderTargetTest, ModesZeroToThreeStartFromTheTexture)
{
    // Modes 0 and 1 draw over what the texture holds, as 2 and 3 do: the
    // half-transparent square blends with the texture's own pixels.
    const auto start = StartingTexture(64, 64, true);
    for (int mode : {0, 1, 2, 3}) {
        SCOPED_TRACE(mode);
        auto texture = StartingTexture(64, 64, true);
        ASSERT_TRUE(rig->renderer->BeginRenderTarget(texture, mode));
        ASSERT_TRUE(rig->renderer->Begin2d());
        DrawRect(rig->renderer, 0, 0, 4, 4, 0x80FF0000u);
        rig->renderer->End2d();
        rig->renderer->EndRenderTarget();
        const uint32_t before = start->surface.Pixel(2, 2);
        const uint32_t after = texture->surface.Pixel(2, 2);
        const uint32_t blue = after & 0xFFu;
        EXPECT_NEAR(static_cast<int>(blue), static_cast<int>((before & 0xFFu) / 2), 2);
        EXPECT_NEAR(static_cast<int>((after >> 16) & 0xFFu), static_cast<int>(255 + ((before >> 16) & 0xFFu)) / 2, 2);
        // Alpha: 255 after modes 0, 2 and 3; mode 1 keeps what the drawing wrote.
        if (mode == 1) {
            EXPECT_NE(after >> 24, 255u);
        } else {
            EXPECT_EQ(after >> 24, 255u);
            EXPECT_EQ(texture->surface.Pixel(60, 60) >> 24, 255u);  // the whole texture
        }
    }
}

TEST_F(RenderTargetTest, TheMaskIsExact)
{
    auto texture = StartingTexture(64, 64, true);
    const auto start = StartingTexture(64, 64, true);
    auto coverage = std::make_shared<TestTexture>(4, 4, true);
    coverage->surface.Fill(0x5A000000u);  // alpha 90, black
    ASSERT_TRUE(rig->renderer->BeginRenderTarget(texture, 4));
    ASSERT_TRUE(rig->renderer->Begin2d());
    DrawRect(rig->renderer, 8, 8, 16, 16, 0x80123456u);
    DrawRect(rig->renderer, 12, 12, 20, 20, 0x40FFFFFFu);  // adds up where they overlap
    DrawRect(rig->renderer, 30, 30, 34, 34, 0xFF000000u);
    TDrawParams params(TVec2(40.0f, 8.0f), 1.0f, 1.0f, TDrawParams::kUseCentre);
    rig->renderer->DrawTexture(coverage, params);
    rig->renderer->FillRect(TRect(50, 30, 54, 34), TColorF(0.2f, 0.4f, 0.6f, 200 / 255.0f));
    rig->renderer->End2d();
    rig->renderer->EndRenderTarget();

    struct Probe {
        int x;
        int y;
        uint32_t alpha;
    };
    const Probe probes[] = {
        {9, 9, 0x80},   {13, 13, 0xC0}, {18, 18, 0x40}, {31, 31, 0xFF}, {41, 9, 90},
        {51, 31, 200},  {2, 2, 0},      {60, 40, 0},
    };
    for (const Probe& p : probes) {
        const uint32_t texel = texture->surface.Pixel(p.x, p.y);
        EXPECT_EQ(texel >> 24, p.alpha) << p.x << ", " << p.y;
        EXPECT_EQ(texel & 0x00FFFFFFu, start->surface.Pixel(p.x, p.y) & 0x00FFFFFFu) << "colours stay";
    }
    // Below the display the alpha is the texture's own.
    EXPECT_EQ(texture->surface.Pixel(10, 50), start->surface.Pixel(10, 50));

    // A texture without alpha is left as it was.
    auto opaque = StartingTexture(32, 32, false);
    const auto opaqueStart = StartingTexture(32, 32, false);
    ASSERT_TRUE(rig->renderer->BeginRenderTarget(opaque, 4));
    ASSERT_TRUE(rig->renderer->Begin2d());
    DrawRect(rig->renderer, 0, 0, 32, 32, 0xFFFFFFFFu);
    rig->renderer->End2d();
    rig->renderer->EndRenderTarget();
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(opaque->surface.Pixel(x, y), opaqueStart->surface.Pixel(x, y));
}

TEST_F(RenderTargetTest, OnlyThePartInsideTheDisplayIsDrawn)
{
    // A texture wider and taller than the 64 x 48 display, drawn over whole.
    for (int mode : {0, 1, 4}) {
        SCOPED_TRACE(mode);
        auto texture = StartingTexture(96, 64, false);
        const auto start = StartingTexture(96, 64, false);
        texture->alpha = mode == 4;
        ASSERT_TRUE(rig->renderer->BeginRenderTarget(texture, mode));
        ASSERT_TRUE(rig->renderer->Begin2d());
        DrawRect(rig->renderer, 0, 0, 96, 64, 0xFF00FF00u);
        rig->renderer->End2d();
        rig->renderer->EndRenderTarget();
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 96; ++x) {
                const bool inside = x < 64 && y < 48;
                const uint32_t expected =
                    !inside ? start->surface.Pixel(x, y)
                            : (mode == 4 ? start->surface.Pixel(x, y) | 0xFF000000u : 0xFF00FF00u);
                ASSERT_EQ(texture->surface.Pixel(x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F(RenderTargetTest, TheDisplayScaleIsOneWhileDrawingIntoATexture)
{
    DisplayRig scaled;
    scaled.Adjust([](TDisplaySituation& s) {
        s.embedded = true;
        s.displayScale = 2.0f;
    });
    scaled.SetDisplay(64, 48, false);
    ASSERT_TRUE(scaled.data->IsDeviceReady());
    EXPECT_EQ(scaled.system->target.width, 128);  // the frame is drawn scaled

    float scale = 0.0f;
    EXPECT_TRUE(scaled.data->GetDisplayScale(scale));
    EXPECT_FLOAT_EQ(scale, 2.0f);

    auto texture = std::make_shared<TestTexture>(32, 32, true);
    ASSERT_TRUE(scaled.renderer->BeginRenderTarget(texture, 1));
    EXPECT_FALSE(scaled.data->GetDisplayScale(scale));
    EXPECT_FLOAT_EQ(scale, 1.0f);
    ASSERT_TRUE(scaled.renderer->Begin2d());
    DrawRect(scaled.renderer, 4, 4, 8, 8, 0xFFFFFFFFu);
    scaled.renderer->End2d();
    scaled.renderer->EndRenderTarget();
    // Texture pixels, not scaled ones.
    EXPECT_EQ(texture->surface.Pixel(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(texture->surface.Pixel(7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(texture->surface.Pixel(8, 8), 0u);

    EXPECT_TRUE(scaled.data->GetDisplayScale(scale));
    EXPECT_FLOAT_EQ(scale, 2.0f);
}

TEST_F(RenderTargetTest, TheScreenIsRedrawnAfterwardsAndKeepsItsPicture)
{
    ASSERT_TRUE(rig->Frame([&] { DrawRect(rig->renderer, 0, 0, 64, 48, 0xFF112233u); }));
    const int invalidations = rig->standIns.windowManager->invalidations;
    const size_t viewports = rig->data->GetState().viewportStack.size();
    auto texture = StartingTexture(32, 32, true);
    ASSERT_TRUE(rig->renderer->BeginRenderTarget(texture, 0));
    EXPECT_GT(rig->standIns.windowManager->invalidations, invalidations);
    EXPECT_EQ(rig->renderer->GetViewport().right, 32);
    rig->renderer->EndRenderTarget();
    EXPECT_EQ(rig->data->GetState().viewportStack.size(), viewports);
    EXPECT_EQ(rig->renderer->GetViewport().right, 64);
    EXPECT_EQ(rig->data->GetDevice()->GetRenderTarget(), rig->data->GetBackBuffer());
    EXPECT_EQ(rig->data->GetBackBuffer()->Pixel(10, 10), 0xFF112233u);
    // Nothing was presented by the texture.
    EXPECT_EQ(rig->LastFrame().Pixel(10, 10), 0xFF112233u);
}

// Lost surfaces when the drawing begins: the recovery gives every texture a
// new surface (a blank one comes back cleared), and the drawing goes into the
// texture's new surface, inside the texture's own viewport.
TEST_F(RenderTargetTest, ARecoveryAsTheDrawingBeginsDrawsIntoTheRestoredTexture)
{
    struct Case {
        const char* name;
        int framesBefore;  // fewer than 3: the recovery makes the display anew
        size_t attempts;
    };
    const Case cases[] = {{"surfaces restored", 4, 1}, {"display made anew", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayRig local;
        local.SetDisplay(64, 48, false);
        std::shared_ptr<TTexture> texture = TTexture::Create(32, 32, true);
        ASSERT_TRUE(texture);
        for (int i = 0; i < c.framesBefore; ++i)
            ASSERT_TRUE(local.Frame());
        const size_t attemptsBefore = local.system->attempts.size();
        local.system->beginSceneResults.push_back(platform::DisplayResult::SurfaceLost);
        ASSERT_TRUE(local.renderer->BeginRenderTarget(texture, 1));
        EXPECT_EQ(local.system->attempts.size() - attemptsBefore, c.attempts - 1);
        const platform::Surface* after = texture->GetData()->GetSurface();
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(local.data->GetDevice()->GetRenderTarget(), after);
        EXPECT_EQ(local.renderer->GetViewport().right, 32);
        ASSERT_TRUE(local.renderer->Begin2d());
        DrawRect(local.renderer, 0, 0, 40, 40, 0xFF00FF00u);
        local.renderer->End2d();
        local.renderer->EndRenderTarget();
        EXPECT_EQ(texture->GetData()->GetSurface()->Pixel(31, 31), 0xFF00FF00u);
        EXPECT_EQ(local.data->GetDevice()->GetRenderTarget(), local.data->GetBackBuffer());
        EXPECT_EQ(local.renderer->GetViewport().right, 64);
    }
}

TEST_F(RenderTargetTest, RefusedTargetsChangeNothing)
{
    const size_t viewports = rig->data->GetState().viewportStack.size();
    const auto unchanged = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_FALSE(rig->data->GetRenderTarget());
        EXPECT_FALSE(rig->renderer->IsDrawingIntoTexture());
        EXPECT_EQ(rig->data->GetState().viewportStack.size(), viewports);
        EXPECT_EQ(rig->data->GetDevice()->GetRenderTarget(), rig->data->GetBackBuffer());
        float scale = 0.0f;
        rig->data->GetDisplayScale(scale);
        EXPECT_FLOAT_EQ(scale, 1.0f);
    };

    auto image = StartingTexture(8, 8, true);
    image->systemMemory = true;
    EXPECT_FALSE(rig->renderer->BeginRenderTarget(image, 0));
    unchanged("a system-memory image");

    auto bare = StartingTexture(8, 8, true);
    bare->hasSurface = false;
    EXPECT_FALSE(rig->renderer->BeginRenderTarget(bare, 0));
    unchanged("a texture without a surface");

    auto texture = StartingTexture(8, 8, true);
    rig->system->beginSceneResults.push_back(platform::DisplayResult::Failed);
    EXPECT_FALSE(rig->renderer->BeginRenderTarget(texture, 2));
    unchanged("a scene that does not begin");

    ASSERT_TRUE(rig->renderer->BeginDraw());
    EXPECT_FALSE(rig->renderer->BeginRenderTarget(texture, 0));
    rig->renderer->EndFrame();
    EXPECT_FALSE(rig->data->GetRenderTarget());

    rig->data->SetDeviceLost();
    EXPECT_FALSE(rig->renderer->BeginRenderTarget(texture, 0));
    EXPECT_FALSE(rig->data->GetRenderTarget());
    EXPECT_EQ(texture->surface.Pixel(3, 3), StartingTexture(8, 8, true)->surface.Pixel(3, 3));
}

}  // namespace
