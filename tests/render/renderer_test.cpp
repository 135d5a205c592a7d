// The renderer: draw parameters and the quad builder, the drawing state
// machine and its log lines, blend and texture-stage mapping, the blend mode
// of a single draw, textured draws, the mask target, the alpha test, viewport
// and clip stacks, FillRect on both paths, drawing into textures, the 3D
// states, refused draws and the frames-per-second ring. Frames are drawn by
// the headless back end; pictures are compared with golden images in
// tests/data/renderer/ (TOLVA_UPDATE_GOLDEN=1 rewrites them).

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/log.h"
#include "framework/platform_timer.h"
#include "platform/presenter.h"
#include "platform/raster_device.h"
#include "platform/raster_surface.h"
#include "render/draw_params.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::StageArgument;
using platform::StageOperation;
using platform::Surface;
using platform::TextureStage;

// ---- Helpers -------------------------------------------------------------------

class TestTexture : public TRenderTexture {
public:
    // A zero surface width or height means the surface has the image's own size; a larger surface
    // lets a test draw an image that fills only the top-left part of its surface.
    TestTexture(int width, int height, bool alpha, int surfaceWidth = 0, int surfaceHeight = 0)
        : surface(surfaceWidth ? surfaceWidth : width, surfaceHeight ? surfaceHeight : height), width(width),
          height(height), alpha(alpha)
    {
    }
    // Hands out the logical image size separately from the surface. The tests show that the
    // renderer refuses to bind or draw any texture reported as system memory.
    TRenderSurfaceInfo GetRenderSurface() override
    {
        // The surface pointer stays valid only as long as this texture lives; the renderer keeps
        // the texture alive through its shared_ptr while the texture is bound.
        return TRenderSurfaceInfo{&surface, width, height, systemMemory, alpha};
    }

    Surface surface;
    int width;
    int height;
    bool alpha;
    // False by default; tests set it to check that system-memory images are refused as textures
    // and as render targets.
    bool systemMemory = false;
};

// Textures are shared because the renderer holds its own reference to a bound texture
// (TexturesBindAndUnbind checks this with a weak_ptr).
std::shared_ptr<TestTexture> MakeTexture(int width, int height, bool alpha, int surfaceWidth = 0, int surfaceHeight = 0)
{
    return std::make_shared<TestTexture>(width, height, alpha, surfaceWidth, surfaceHeight);
}

std::shared_ptr<TestTexture> SolidTexture(int width, int height, uint32_t argb)
{
    // The whole surface gets the colour, so any part of the surface beyond the image has it too.
    auto texture = MakeTexture(width, height, true);
    texture->surface.Fill(argb);
    return texture;
}

// The rasteriser tests' texture: a colour gradient, alpha from 0 to 255 in
// columns, transparent black at (1, 1) and transparent white at (2, 2).
std::shared_ptr<TestTexture> GradientTexture(int surfaceSide = 16)
{
    // The image stays 16 x 16 at the surface's top-left corner whatever the surface side; only
    // that corner is copied from the pattern, and the rest of a larger surface is not written
    // here.
    auto texture = MakeTexture(16, 16, true, surfaceSide, surfaceSide);
    const Surface pattern = raster_test::MakeTestTexture(16);
    texture->surface.CopyRect(pattern, pattern.Bounds(), 0, 0);
    return texture;
}

::testing::AssertionResult MatchesGolden(const Surface& surface, const std::string& name)
{
    // Looks up the golden picture of that name in the set named "renderer".
    return raster_test::MatchesGolden(surface, name, "renderer");
}

// Every pixel inside `rect` is `inside`, every other one `outside`.
::testing::AssertionResult FilledExactly(const Surface& surface, const TRect& rect, uint32_t inside, uint32_t outside)
{
    // Walks the surface row by row and reports only the first pixel that differs. The rectangle is
    // half-open: right and bottom are outside. A rectangle without area, such as the TRect() the
    // tests pass, expects `outside` on every pixel, which is how the tests check that nothing was
    // drawn.
    for (int y = 0; y < surface.Height(); ++y)
        for (int x = 0; x < surface.Width(); ++x) {
            const bool in = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
            const uint32_t expected = in ? inside : outside;
            if (surface.Pixel(x, y) != expected) {
                char text[96];
                // snprintf cuts the message to the buffer, so an overlong text can't overrun it.
                std::snprintf(text, sizeof(text), "pixel (%d, %d) is %08X, expected %08X", x, y, surface.Pixel(x, y),
                              expected);
                return ::testing::AssertionFailure() << text;
            }
        }
    return ::testing::AssertionSuccess();
}

TLitVertex Lit(float x, float y, uint32_t argb, float u = 0.0f, float v = 0.0f)
{
    TLitVertex vertex;
    vertex.x = x;
    vertex.y = y;
    // The same depth that BuildQuadVertices gives its vertices; 2D draws in these tests don't
    // depend on it.
    vertex.z = 0.1f;
    vertex.diffuse.SetValue(argb);
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

TScreenVertex ScreenVertex(float x, float y, uint32_t argb, float u = 0.0f, float v = 0.0f)
{
    TScreenVertex vertex;
    vertex.x = x;
    vertex.y = y;
    // Screen vertices carry no depth here; only position, colour and texture coordinates are set.
    vertex.diffuse.SetValue(argb);
    vertex.u = u;
    vertex.v = v;
    return vertex;
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder must exist before the log is opened in it; the log file inside it
        // is what LogText reads.
        ASSERT_FALSE(m_folder.empty());
        OpenLogFile(m_folder.c_str());
        // Every timer read during the test returns m_now, so the frames-per-second test sets time
        // by hand and nothing depends on the real clock.
        SetPlatformTimerSource([this] { return m_now; });
        renderer = TRenderer::GetInstance();
    }

    void TearDown() override
    {
        // Destroying the singleton gives each test a fresh renderer with empty stacks, no back end
        // and an empty frame ring. It also drops any texture the renderer still holds.
        TRenderer::DestroyInstance();
        SetPlatformTimerSource({});
        OpenLogFile(nullptr);
    }

    // A headless display of that size with the display rectangle as the one
    // clip rectangle, as the platform's display set-up leaves it.
    void StartDisplay(int width, int height)
    {
        // The raw pointer is kept before ownership moves to the renderer; it stays usable until
        // the renderer is destroyed or gets another back end.
        auto backEnd = std::make_unique<THeadlessBackEnd>(width, height);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        // The bottom of the clip stack; ClipStackKeepsItsBottom shows that PopClipRect never
        // removes this first entry.
        renderer->PushClipRect(TRect(0, 0, width, height));
    }

    // The buffer the headless back end draws into. What was last presented is the presenter's
    // LastFrame, which can differ from this buffer when a present is limited to a region.
    Surface& Back() { return *headless->GetBackBuffer(); }

    std::string LogText() const
    {
        // Reads the whole log file afresh on each call, so a line logged at any earlier point of
        // the test still matches.
        std::ifstream file(m_folder + "/logfile.txt");
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }

    bool Logged(const std::string& line) const { return LogText().find(line) != std::string::npos; }

    // An untextured quad in viewport coordinates.
    bool DrawRect(float left, float top, float right, float bottom, uint32_t argb)
    {
        // The corners are in fan order top-left, top-right, bottom-right, bottom-left. The
        // positions are relative to the current viewport's corner, as ViewportsAndClipRectangles
        // shows.
        const TLitVertex quad[4] = {Lit(left, top, argb), Lit(right, top, argb), Lit(right, bottom, argb),
                                    Lit(left, bottom, argb)};
        TVertexArray array;
        array.MakeKind2(quad, 4);
        // Returns the renderer's answer, which is false when the draw is refused (no 2D or 3D
        // mode, lost device, viewport off the display).
        return renderer->DrawVertices(kPrimitiveTriangleFan, array);
    }

    // Draws the texture with its top-left texel on pixel (x, y).
    void DrawAt(const std::shared_ptr<TRenderTexture>& texture, float x, float y, int32_t flags = 0,
                int32_t blendMode = -1)
    {
        // kUseCentre puts the image's top-left corner on the position; without it the image is
        // centred there (see the "centred" case of TexelsLandOnPixels). A blend mode of -1 means
        // the draw uses the renderer's current mode.
        TDrawParams params(TVec2(x, y), 1.0f, 1.0f, flags | TDrawParams::kUseCentre);
        params.blendMode = blendMode;
        renderer->DrawTexture(texture, params);
    }

    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    // Starts at 1000 so timer reads are nonzero unless a test sets its own start.
    uint32_t m_now = 1000;

private:
    const file_test::TempFolder m_temp;
    // A reference to the folder's path: m_temp is declared first, so it is built before this
    // reference is bound to it.
    const std::string& m_folder = m_temp.Path();
};

// ---- Draw parameters -------------------------------------------------------------

TEST(DrawParamsTest, ConstructorScalesThenPlaces)
{
    // The arguments are position, alpha, scale and flags. The scale comes before the translation:
    // (1, 1) x 2 = (2, 2), plus (10, 20) gives (12, 22).
    const TDrawParams params(TVec2(10.0f, 20.0f), 0.5f, 2.0f, 8);
    const TVec2 p = TVec2(1.0f, 1.0f) * params.transform;
    EXPECT_EQ(p, TVec2(12.0f, 22.0f));
    EXPECT_EQ(params.alpha, 0.5f);
    EXPECT_EQ(params.flags, 8);
    EXPECT_EQ(params.blendMode, -1);
    EXPECT_FALSE(params.tint != TColorF(1.0f, 1.0f, 1.0f, 1.0f));

    const TDrawParams unscaled(TVec2(-3.0f, 4.0f), 1.0f, 1.0f, 0);
    EXPECT_EQ(TVec2(1.0f, 1.0f) * unscaled.transform, TVec2(-2.0f, 5.0f));
    EXPECT_EQ(unscaled.transform.m[0].x, 1.0f);
}

TEST(DrawParamsTest, CombineWithAParent)
{
    struct Case {
        const char* name;
        int32_t childFlags;
        int32_t parentFlags;
        int32_t childBlend;
        int32_t parentBlend;
        int32_t flags;
        int32_t blend;
    };
    // The two flip bits (1 horizontal, 2 vertical) are combined by exclusive or: 1 with 1 gives 0,
    // and 1 with 2 gives 3. The parent's bits 4 and 8 never pass to the child: 8 with 4 | 8 | 1
    // gives 8 ^ 1 = 9. A child blend mode of -1 takes the parent's; any other child mode is kept.
    const Case cases[] = {
        {"both flip horizontally", 1, 1, -1, -1, 0, -1},
        {"parent flips vertically", 0, 2, -1, 0, 2, 0},
        {"child blend inherits", 1, 2, -1, 2, 3, 2},
        {"child blend kept", 0, 0, 2, 0, 0, 2},
        {"source and centre bits not inherited", 8, 4 | 8 | 1, 1, 4, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDrawParams child(TVec2(1.0f, 2.0f), 0.5f, 2.0f, c.childFlags);
        child.blendMode = c.childBlend;
        child.tint = TColorF(0.25f, 0.5f, 0.75f, 1.0f);
        child.centre = TVec2(3.0f, 4.0f);
        child.sourceRect = TRect(1, 2, 3, 4);
        TDrawParams parent(TVec2(100.0f, 200.0f), 0.5f, 1.0f, c.parentFlags);
        parent.blendMode = c.parentBlend;
        parent.tint = TColorF(0.0f, 0.0f, 0.0f, 0.0f);
        parent.sourceRect = TRect(9, 9, 9, 9);

        const TDrawParams combined = child.Combine(parent);
        EXPECT_EQ(combined.flags, c.flags);
        EXPECT_EQ(combined.blendMode, c.blend);
        // The two alphas multiply: 0.5 x 0.5.
        EXPECT_EQ(combined.alpha, 0.25f);
        // The child's own scale and place come first, then the parent's.
        EXPECT_EQ(TVec2(1.0f, 1.0f) * combined.transform, TVec2(103.0f, 204.0f));
        EXPECT_FALSE(combined.tint != child.tint);
        EXPECT_EQ(combined.centre, child.centre);
        EXPECT_EQ(combined.sourceRect.left, 1);
        EXPECT_EQ(combined.sourceRect.bottom, 4);
    }
}

// ---- Quad builder --------------------------------------------------------------------

TEST(BuildQuadVerticesTest, ColoursPositionsAndCoordinates)
{
    struct Case {
        const char* name;
        float alpha;
        TColorF tint;
        uint32_t diffuse;
    };
    // The alpha byte is the draw alpha clamped to 0..1 and then times 255, cut toward zero: 0.5
    // gives 127 = 0x7F, 1.5 gives 0xFF and NaN gives 0. The tint's own alpha plays no part ("tint
    // keeps the low 8 bits" has tint alpha 0 but an alpha byte of 0xFF). Tint colours are not
    // clamped: 1.5 x 255 = 382 = 0x17E keeps 0x7E, -0.5 gives -127 = 0x81, and 2.0 gives 510 =
    // 0x1FE, so 0xFE.
    const Case cases[] = {
        {"half alpha", 0.5f, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 0x7FFFFFFFu},
        {"alpha clamps above 1", 1.5f, TColorF(1.0f, 1.0f, 1.0f, 1.0f), 0xFFFFFFFFu},
        {"alpha clamps below 0", -0.5f, TColorF(0.5f, 0.25f, 0.0f, 1.0f), 0x007F3F00u},
        {"tint keeps the low 8 bits", 1.0f, TColorF(1.5f, -0.5f, 2.0f, 0.0f), 0xFF7E81FEu},
        {"NaN alpha", std::nanf(""), TColorF(0.0f, 0.0f, 1.0f, 1.0f), 0x000000FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TVec2 corners[4] = {TVec2(0, 0), TVec2(4, 0), TVec2(4, 2), TVec2(0, 2)};
        // Row-vector layout with the translation in the last row: x' = 2x + 10 and y' = y + 20, so
        // (4, 0) goes to (18, 20).
        TMat3 transform(2.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 10.0f, 20.0f, 1.0f);
        TLitVertex quad[4];
        // The corners are both input and output: they come back transformed. The vertices add the
        // offset (-1, 0.5) to those transformed corners, and the texture coordinates go from the
        // first rectangle corner (0.25, 0.125) to the second (0.75, 0.5).
        BuildQuadVertices(TVec2(-1.0f, 0.5f), quad, corners, TVec2(0.25f, 0.125f), TVec2(0.75f, 0.5f), transform,
                          c.alpha, c.tint);
        const TVec2 expectedCorners[4] = {TVec2(10, 20), TVec2(18, 20), TVec2(18, 22), TVec2(10, 22)};
        const float us[4] = {0.25f, 0.75f, 0.75f, 0.25f};
        const float vs[4] = {0.125f, 0.125f, 0.5f, 0.5f};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(corners[i], expectedCorners[i]) << i;
            EXPECT_EQ(quad[i].x, expectedCorners[i].x - 1.0f);
            EXPECT_EQ(quad[i].y, expectedCorners[i].y + 0.5f);
            EXPECT_EQ(quad[i].z, 0.1f);
            EXPECT_EQ(quad[i].reserved, 0.5f);
            EXPECT_EQ(quad[i].diffuse.GetValue(), c.diffuse) << std::hex << quad[i].diffuse.GetValue();
            EXPECT_EQ(quad[i].specular.GetValue(), 0xFF000000u);
            EXPECT_EQ(quad[i].u, us[i]);
            EXPECT_EQ(quad[i].v, vs[i]);
        }
    }
}

// ---- Drawing state machine --------------------------------------------------------------

TEST_F(RendererTest, ModesExcludeEachOtherAndLogMisuse)
{
    StartDisplay(16, 16);
    EXPECT_TRUE(renderer->Begin2d());
    // A refused Begin2d leaves the renderer in 2D, as IsIn2d shows below; each misuse is logged.
    EXPECT_FALSE(renderer->Begin2d());
    EXPECT_TRUE(Logged("Begin2d called when already in Begin2d state"));
    EXPECT_FALSE(renderer->Begin3d());
    EXPECT_TRUE(Logged("Begin3d called when already in Begin2d state"));
    EXPECT_TRUE(renderer->IsIn2d());
    EXPECT_FALSE(renderer->IsIn3d());
    // A mismatched End only logs and leaves the current mode as it was.
    renderer->End3d();
    EXPECT_TRUE(Logged("End3d called when not in Begin3d state"));
    renderer->End2d();
    EXPECT_FALSE(renderer->IsIn2d());
    // A second End2d is logged but does no harm.
    renderer->End2d();
    EXPECT_TRUE(Logged("End2d called when not in Begin2d state"));

    EXPECT_TRUE(renderer->Begin3d());
    EXPECT_FALSE(renderer->Begin3d());
    EXPECT_TRUE(Logged("Begin3d called when already in Begin3d state"));
    EXPECT_FALSE(renderer->Begin2d());
    EXPECT_TRUE(Logged("Begin2d called when already in Begin3d state"));
    EXPECT_TRUE(renderer->IsIn3d());
    renderer->End3d();
    EXPECT_FALSE(renderer->IsIn3d());
}

TEST_F(RendererTest, DrawCallsNeedAMode)
{
    StartDisplay(16, 16);
    // BeginDraw opens the frame, but the draw calls below still need Begin2d or Begin3d.
    ASSERT_TRUE(renderer->BeginDraw());
    EXPECT_FALSE(DrawRect(0, 0, 16, 16, 0xFFFF0000u));
    EXPECT_TRUE(Logged("DrawVertices called when not in Begin2d or Begin3d state"));
    const TLitVertex quad[4] = {Lit(0, 0, 0xFFFF0000u), Lit(16, 0, 0xFFFF0000u), Lit(16, 16, 0xFFFF0000u),
                                Lit(0, 16, 0xFFFF0000u)};
    const uint16_t indices[4] = {0, 1, 2, 3};
    TVertexArray array;
    array.MakeKind1(quad, 4);
    EXPECT_FALSE(renderer->DrawIndexedVertices(kPrimitiveTriangleFan, array, indices, 4));
    EXPECT_TRUE(Logged("DrawIndexedVertices called when not in Begin2d or Begin3d state"));
    // The span fields are x0, x1, y and a palette index, in the order SpansDrawWhatTheirLinesDraw
    // reads them.
    const platform::PaletteSpan span{0, 16, 3, 0};
    const uint32_t palette[1] = {0xFFFF0000u};
    EXPECT_FALSE(renderer->DrawSpans(&span, 1, 0, 0, palette, 1));
    EXPECT_TRUE(Logged("DrawSpans called when not in Begin2d or Begin3d state"));
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));

    {
        // Began is true only for the scope that entered 2D itself; the inner scope finds 2D
        // already open and its end leaves 2D open.
        TDraw2dScope scope;
        EXPECT_TRUE(scope.Began());
        {
            TDraw2dScope inner;
            EXPECT_FALSE(inner.Began());
        }
        EXPECT_TRUE(renderer->IsIn2d());
        EXPECT_TRUE(renderer->DrawIndexedVertices(kPrimitiveTriangleFan, array, indices, 4));
    }
    // The outer scope's end closes 2D.
    EXPECT_FALSE(renderer->IsIn2d());
    EXPECT_TRUE(FilledExactly(Back(), TRect(0, 0, 16, 16), 0xFFFF0000u, 0));
    renderer->EndFrame();
    // EndFrame presents the frame: one frame so far.
    EXPECT_EQ(headless->GetPresenter().FrameCount(), 1u);
}

TEST_F(RendererTest, FramesAndTheDrawingFlag)
{
    // Without a back end nothing begins.
    EXPECT_FALSE(renderer->BeginDraw());
    EXPECT_FALSE(renderer->IsDrawing());
    // With no back end the viewport is empty.
    EXPECT_EQ(renderer->GetViewport().right, 0);

    StartDisplay(8, 8);
    EXPECT_TRUE(renderer->BeginDraw());
    EXPECT_TRUE(renderer->IsDrawing());
    EXPECT_TRUE(headless->IsInScene());
    renderer->EndFrame();
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_FALSE(headless->IsInScene());

    // A lost device skips frames and draws nothing.
    headless->SetDeviceLost();
    EXPECT_FALSE(renderer->BeginDraw());
    EXPECT_FALSE(renderer->IsDrawing());
    ASSERT_TRUE(renderer->Begin2d());
    EXPECT_FALSE(DrawRect(0, 0, 8, 8, 0xFFFFFFFFu));
    renderer->End2d();
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));
    headless->Restore();
    // After Restore the frame can begin again.
    EXPECT_TRUE(renderer->BeginDraw());
    renderer->EndFrame();
}

// A recorded frame that changed two places apart is presented there only,
// not in the rectangle around both (a pixel between them written behind the
// renderer's back is not copied).
TEST_F(RendererTest, ARecordedFrameIsPresentedOnlyWhereItDrew)
{
    StartDisplay(400, 300);
    // Each frame clears to grey, draws a red 4 x 4 square at redLeft and a corner square in
    // another colour, and presents only the area that changed. The first frame has red at x 2..5
    // and the second at x 3..6, so x 2 and x 6 change along with the corner square.
    const auto frame = [this](float redLeft, uint32_t corner) {
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->BeginRecordedFrame());
        ASSERT_TRUE(renderer->Begin2d());
        DrawRect(0, 0, 400, 300, 0xFF202020u);
        DrawRect(redLeft, 2, redLeft + 4, 6, 0xFFFF0000u);
        DrawRect(350, 250, 354, 254, corner);
        renderer->End2d();
        TRect changed;
        ASSERT_TRUE(renderer->EndRecordedFrame(changed));
        // Only in the second frame: the white pixel is written into the back buffer after
        // recording ends, outside both changed places.
        if (redLeft > 2)
            Back().SetPixel(200, 150, 0xFFFFFFFFu);
        // Restricts the next present to the changed area, so the presenter keeps its earlier
        // pixels everywhere else.
        renderer->LimitPresent(changed);
        renderer->EndFrame();
    };
    frame(2, 0xFF0000FFu);
    frame(3, 0xFF00FF00u);
    // The two separate changes of the second frame are kept as two areas rather than merged into
    // one rectangle around both.
    EXPECT_EQ(renderer->GetRecordedAreas().size(), 2u);
    const Surface& shown = headless->GetPresenter().LastFrame();
    // Red only in the second frame, so presented from it.
    EXPECT_EQ(shown.Pixel(6, 3), 0xFFFF0000u);
    // Red in the first frame, grey in the second; presenting the changed area brings the grey.
    EXPECT_EQ(shown.Pixel(2, 3), 0xFF202020u);
    EXPECT_EQ(shown.Pixel(351, 251), 0xFF00FF00u);
    // Still the grey from the first frame's present: the white pixel lies between the two changed
    // areas.
    EXPECT_EQ(shown.Pixel(200, 150), 0xFF202020u);
}

TEST_F(RendererTest, TexturesBindAndUnbind)
{
    StartDisplay(8, 8);
    auto texture = SolidTexture(4, 4, 0xFF00FF00u);
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetTexture(texture);
    EXPECT_EQ(renderer->GetTexture(), texture);
    // Binding passes the texture's own surface to the device.
    EXPECT_EQ(headless->GetDevice()->GetTexture(), &texture->surface);
    // Leaving 2D unbinds the texture from both the renderer and the device.
    renderer->End2d();
    EXPECT_EQ(renderer->GetTexture(), nullptr);
    EXPECT_EQ(headless->GetDevice()->GetTexture(), nullptr);

    // A system-memory image is never bound.
    auto image = SolidTexture(4, 4, 0xFF00FF00u);
    image->systemMemory = true;
    // Refused even outside a mode: neither the renderer nor the device gets the image.
    renderer->SetTexture(image);
    EXPECT_EQ(renderer->GetTexture(), nullptr);
    EXPECT_EQ(headless->GetDevice()->GetTexture(), nullptr);

    // The renderer's reference goes with it.
    std::weak_ptr<TestTexture> weak = texture;
    // Bound outside any mode, the renderer still keeps a strong reference until the singleton is
    // destroyed.
    renderer->SetTexture(texture);
    texture.reset();
    EXPECT_FALSE(weak.expired());
    TRenderer::DestroyInstance();
    EXPECT_TRUE(weak.expired());
}

TEST_F(RendererTest, SquareTexturesOnlyComesFromTheBackEnd)
{
    EXPECT_FALSE(renderer->IsSquareTexturesOnly());
    StartDisplay(8, 8);
    EXPECT_FALSE(renderer->IsSquareTexturesOnly());
    // The flag is read from the back end's state on each call, so a later change to that state
    // shows at once.
    headless->GetState().squareTexturesOnly = true;
    EXPECT_TRUE(renderer->IsSquareTexturesOnly());
}

// ---- Blend and texture-stage mapping -------------------------------------------------

TEST_F(RendererTest, TextureStageFollowsTheBlendMode)
{
    StartDisplay(8, 8);
    // The fields are the colour argument, a flag set only for mask targets, the colour operation,
    // the alpha argument and the alpha operation. Blend mode 1 takes alpha from the texture
    // factor, so its draws come out opaque.
    const TextureStage modulate{StageArgument::Texture, false, StageOperation::Modulate, StageArgument::Texture,
                                StageOperation::Modulate};
    const TextureStage opaque{StageArgument::Texture, false, StageOperation::Modulate, StageArgument::TextureFactor,
                              StageOperation::SelectArg1};
    const TextureStage maskTextured{StageArgument::Texture, true, StageOperation::SelectArg1,
                                    StageArgument::TextureFactor, StageOperation::SelectArg1};
    const TextureStage maskUntextured{StageArgument::Diffuse, true, StageOperation::SelectArg1,
                                      StageArgument::TextureFactor, StageOperation::SelectArg1};
    struct Case {
        int32_t mode;
        bool mask;
        bool textured;
        TextureStage stage;
    };
    // Modes 0, 2, 3, 4 and 7 modulate the texture by the vertex colour, and mode 1 with or without
    // a texture gives the opaque stage. In a mask target, modes 0 and 1 with a texture give the
    // same stage, and modes 3 and 4 without a texture take the colour from the diffuse instead of
    // the texture.
    const Case cases[] = {
        {0, false, true, modulate},       {1, false, true, opaque},         {1, false, false, opaque},
        {2, false, true, modulate},       {3, false, false, modulate},      {4, false, true, modulate},
        {7, false, true, modulate},       {0, true, true, maskTextured},    {1, true, true, maskTextured},
        {3, true, false, maskUntextured}, {4, true, false, maskUntextured},
    };
    auto texture = SolidTexture(4, 4, 0xFFFFFFFFu);
    auto target = MakeTexture(8, 8, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.mask ? " mask" : "")
                                        << (c.textured ? " textured" : ""));
        if (c.mask) {
            // Render-target mode 4 makes the texture a mask target, as in
            // MaskTargetWritesCoverageIntoAlphaOnly.
            ASSERT_TRUE(renderer->BeginRenderTarget(target, 4));
        }
        ASSERT_TRUE(renderer->Begin2d());
        // The texture is bound before the blend mode is set, because the stage depends on both.
        renderer->SetTexture(c.textured ? texture : nullptr);
        renderer->SetBlendMode(c.mode);
        EXPECT_EQ(renderer->GetBlendMode(), c.mode);
        EXPECT_EQ(headless->GetDevice()->GetTextureStage(), c.stage);
        renderer->End2d();
        if (c.mask)
            renderer->EndRenderTarget();
    }
}

TEST_F(RendererTest, BlendModesGiveTheWorkedValues)
{
    // Texel 0x80FF4020 over 0x40102030, worked by hand per channel:
    // round((s x F + d x G) / 255), saturated.
    const uint32_t expected[5] = {0x60883028u, 0xFFFF4020u, 0x80904040u, 0x2000182Au, 0x20100806u};
    // Five 8 x 8 draws at x = 0, 9, 18, 27 and 36 leave a one-pixel gap after each; column 8 is
    // checked at the end.
    StartDisplay(48, 8);
    Back().Fill(0x40102030u);
    auto texture = SolidTexture(8, 8, 0x80FF4020u);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    for (int mode = 0; mode < 5; ++mode) {
        renderer->SetBlendMode(mode);
        DrawAt(texture, static_cast<float>(mode * 9), 0.0f);
    }
    renderer->End2d();
    renderer->EndFrame();
    for (int mode = 0; mode < 5; ++mode)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(Back().Pixel(mode * 9 + x, y), expected[mode])
                    << "mode " << mode << " at " << x << ", " << y << std::hex << " " << Back().Pixel(mode * 9 + x, y);
    EXPECT_EQ(Back().Pixel(8, 0), 0x40102030u);
}

TEST_F(RendererTest, BlendModesOverAKnownBackground)
{
    // Modes 0 to 4, each as its own draw and as the blend mode of the draw
    // parameters; the two rows must agree.
    StartDisplay(100, 40);
    raster_test::FillBackground(Back());
    auto texture = GradientTexture();
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    for (int mode = 0; mode < 5; ++mode) {
        renderer->SetBlendMode(mode);
        // The upper row at y = 2 sets the current mode and draws with -1. The lower row at y = 22
        // draws with its own mode while the current mode is 0, so any difference between the rows
        // shows in the golden image.
        DrawAt(texture, 2.0f + 20.0f * static_cast<float>(mode), 2.0f);
        renderer->SetBlendMode(0);
        DrawAt(texture, 2.0f + 20.0f * static_cast<float>(mode), 22.0f, 0, mode);
    }
    renderer->End2d();
    renderer->EndFrame();
    const Surface& frame = headless->GetPresenter().LastFrame();
    EXPECT_TRUE(MatchesGolden(frame, "blend_modes"));
    // Transparent texels leave the background as it was, except in the
    // opaque mode 1.
    Surface background(100, 40);
    raster_test::FillBackground(background);
    for (int mode : {0, 2, 3, 4})
        for (int row : {2, 22})
            for (int texel : {1, 2}) {
                // Texels (1, 1) and (2, 2) are the transparent ones, so pixel (x, row + texel) in
                // each mode's column must still be background.
                const int x = 2 + 20 * mode + texel;
                EXPECT_EQ(frame.Pixel(x, row + texel), background.Pixel(x, row + texel)) << mode;
            }
}

TEST_F(RendererTest, ADrawsOwnBlendModeIsForThatDrawOnly)
{
    StartDisplay(24, 8);
    Back().Fill(0xFF404040u);
    auto texture = SolidTexture(4, 4, 0x80808080u);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // A draw's own mode doesn't change the current mode.
    DrawAt(texture, 0.0f, 0.0f, 0, 2);  // additive
    EXPECT_EQ(renderer->GetBlendMode(), 0);
    DrawAt(texture, 8.0f, 0.0f);  // the current mode again: alpha blending
    renderer->SetBlendMode(1);
    // The current mode is now 1; a draw in mode 2 and one in mode 1 both leave it at 1 and leave
    // the mode-1 stage on the device.
    DrawAt(texture, 16.0f, 0.0f, 0, 2);
    EXPECT_EQ(renderer->GetBlendMode(), 1);
    DrawAt(texture, 16.0f, 4.0f, 0, 1);  // the same mode as the current one
    EXPECT_EQ(renderer->GetBlendMode(), 1);
    EXPECT_EQ(headless->GetDevice()->GetTextureStage().alphaArg1, StageArgument::TextureFactor);
    renderer->End2d();
    renderer->EndFrame();
    // Additive: 0x40 + 0x80 x 0x80 / 255 = 0x80 per colour; alpha 0xFF + 0x40 saturates.
    EXPECT_EQ(Back().Pixel(1, 1), 0xFF808080u);
    // Alpha blend: (0x80 x 0x80 + 0x40 x 0x7F) / 255 = 0x60; alpha
    // (0x80 x 0x80 + 0xFF x 0x7F) / 255 = 0xBF.
    EXPECT_EQ(Back().Pixel(9, 1), 0xBF606060u);
    // The additive draw at x = 16 gives the same 0xFF808080 as the one at x = 0.
    EXPECT_EQ(Back().Pixel(17, 1), 0xFF808080u);
    // Mode 1: the texel's colour with alpha forced to 0xFF, which here is also 0xFF808080.
    EXPECT_EQ(Back().Pixel(17, 5), 0xFF808080u);
}

// ---- Textured draws -----------------------------------------------------------------

TEST_F(RendererTest, TexelsLandOnPixels)
{
    // A 16 x 16 image in a 32 x 32 surface, drawn opaque: every texel lands
    // on its own pixel, with either filter, flipped or cut by a source
    // rectangle; without the centre flag the image is centred on the position.
    struct Case {
        const char* name;
        int32_t filter;
        int32_t flags;
        TRect source;
        bool centred;
    };
    const Case cases[] = {
        {"point", 0, 0, TRect(), false},
        {"linear", 1, 0, TRect(), false},
        {"flip horizontal", 1, TDrawParams::kFlipHorizontal, TRect(), false},
        {"flip vertical", 0, TDrawParams::kFlipVertical, TRect(), false},
        {"flip both", 1, 3, TRect(), false},
        {"source rectangle", 1, TDrawParams::kUseSourceRect, TRect(3, 5, 11, 9), false},
        {"centred", 1, 0, TRect(), true},
    };
    StartDisplay(40, 40);
    // A 32 x 32 surface holding a 16 x 16 image: texture coordinates must cover just the image, or
    // texels would land two to a pixel.
    auto texture = GradientTexture(32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Back().Fill(0);
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(renderer->Begin2d());
        renderer->SetTextureFilter(c.filter);
        // Mode 1 makes every pixel the texel with alpha 0xFF, so exact values can be checked even
        // with linear filtering.
        renderer->SetBlendMode(1);
        TDrawParams params(TVec2(20.0f, 20.0f), 1.0f, 1.0f, c.flags | (c.centred ? 0 : TDrawParams::kUseCentre));
        params.sourceRect = c.source;
        renderer->DrawTexture(texture, params);
        renderer->End2d();
        renderer->EndFrame();
        // The source rectangle (3, 5, 11, 9) gives w = 8 and h = 4 placed at (20, 20); the centred
        // case has the full 16 x 16 at left = top = 20 - 8 = 12.
        const TRect source = (c.flags & TDrawParams::kUseSourceRect) ? c.source : TRect(0, 0, 16, 16);
        const int w = source.right - source.left;
        const int h = source.bottom - source.top;
        const int left = c.centred ? 20 - w / 2 : 20;
        const int top = c.centred ? 20 - h / 2 : 20;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                const int ix = x - left;
                const int iy = y - top;
                uint32_t expected = 0;
                if (ix >= 0 && ix < w && iy >= 0 && iy < h) {
                    // Bit 1 mirrors columns within the source and bit 2 rows: with w = 16, pixel
                    // ix = 0 reads texel 15.
                    const int tx = source.left + ((c.flags & 1) ? w - 1 - ix : ix);
                    const int ty = source.top + ((c.flags & 2) ? h - 1 - iy : iy);
                    expected = texture->surface.Pixel(tx, ty) | 0xFF000000u;
                }
                ASSERT_EQ(Back().Pixel(x, y), expected) << x << ", " << y;
            }
    }
}

TEST_F(RendererTest, ASourceRectangleWiderThanAnIntKeepsItsWidth)
{
    // 2^31 texels wide (from an animation frame, say), scaled down to 32
    // pixels: drawn to the right of its position, at its size.
    StartDisplay(64, 12);
    auto texture = SolidTexture(16, 16, 0xFFFFFFFFu);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetBlendMode(1);
    TDrawParams params(TVec2(20.0f, 4.0f), 1.0f, 1.0f, TDrawParams::kUseCentre | TDrawParams::kUseSourceRect);
    // The width is 147483648 - (-2000000000) = 2^31, one more than the largest int.
    params.sourceRect = TRect(-2000000000, 0, 147483648, 4);
    // 2^31 / 2^26 = 32 pixels, so the draw covers x 20..51 and the source's 4 rows cover y 4..7.
    params.transform.Scale(1.0f / 67108864.0f, 1.0f);
    renderer->DrawTexture(texture, params);
    renderer->End2d();
    renderer->EndFrame();
    EXPECT_TRUE(FilledExactly(Back(), TRect(20, 4, 52, 8), 0xFFFFFFFFu, 0u));
}

TEST_F(RendererTest, TexturedDrawsScene)
{
    // Scaled, rotated, tinted and translucent draws with linear filtering,
    // clamped edges, and a line list.
    StartDisplay(96, 64);
    raster_test::FillBackground(Back());
    auto texture = GradientTexture(32);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // Without kUseCentre the image is centred on (24, 40); the alpha is 0.75 and the scale 1,
    // stretched further and rotated by the transform.
    TDrawParams rotated(TVec2(24.0f, 40.0f), 0.75f, 1.0f, 0);
    rotated.transform.Scale(2.0f, 1.5f);
    rotated.transform.Rotate(0.5f);
    rotated.tint = TColorF(1.0f, 0.5f, 0.5f, 1.0f);
    renderer->DrawTexture(texture, rotated);
    // Scale 2.5 and flipped horizontally, centred on (70, 32).
    TDrawParams scaled(TVec2(70.0f, 32.0f), 1.0f, 2.5f, TDrawParams::kFlipHorizontal);
    renderer->DrawTexture(texture, scaled);
    // Unbinding makes the line list draw with vertex colours only; six vertices give three
    // segments, the last one half transparent.
    renderer->SetTexture(nullptr);
    const TLitVertex lines[6] = {Lit(2, 2, 0xFFFF0000u),   Lit(40, 2, 0xFFFF0000u), Lit(2, 6, 0xFF00FF00u),
                                 Lit(40, 14, 0xFF0000FFu), Lit(44, 2, 0x80FFFFFFu), Lit(44, 20, 0x80FFFFFFu)};
    TVertexArray array;
    array.MakeKind2(lines, 6);
    EXPECT_TRUE(renderer->DrawVertices(kPrimitiveLineList, array));
    renderer->End2d();
    renderer->EndFrame();
    EXPECT_TRUE(MatchesGolden(headless->GetPresenter().LastFrame(), "textured_draws"));
}

TEST_F(RendererTest, SpansDrawWhatTheirLinesDraw)
{
    // Glyph runs as spans and as the screen-vertex lines they stand for,
    // under a clip rectangle, untextured and with a texture bound.
    StartDisplay(48, 32);
    auto texture = GradientTexture(8);
    const uint32_t palette[3] = {0xFFFFFFFFu, 0x80FF0000u, 0x2000FF00u};
    std::vector<platform::PaletteSpan> spans;
    // Sixty spans with x0 from -3 to 9, lengths x1 - x0 = i % 5 + 1, rows from -2 to 12 and
    // palette indices 0 to 2. With the origins and the clip rectangle, some spans lie partly or
    // wholly outside it.
    for (int i = 0; i < 60; ++i)
        spans.push_back(platform::PaletteSpan{static_cast<int16_t>(i % 13 - 3),
                                              static_cast<int16_t>(i % 13 + i % 5 - 2), static_cast<int16_t>(i / 4 - 2),
                                              static_cast<uint16_t>(i % 3)});
    std::vector<Surface> frames;
    for (const bool asLines : {false, true}) {
        raster_test::FillBackground(Back());
        ASSERT_TRUE(renderer->BeginDraw());
        // Pushed after BeginDraw and popped before EndFrame, so both frames see the same clip.
        renderer->PushClipRect(TRect(4, 2, 40, 30));
        ASSERT_TRUE(renderer->Begin2d());
        for (const bool textured : {false, true}) {
            renderer->SetTexture(textured ? texture : nullptr);
            // The untextured spans start at x = 2 and the textured ones at x = 24.
            const int originX = textured ? 24 : 2, originY = 3;
            if (!asLines) {
                EXPECT_TRUE(renderer->DrawSpans(spans.data(), static_cast<int32_t>(spans.size()), originX, originY,
                                                palette, 3));
                continue;
            }
            std::vector<TScreenVertex> lines;
            for (const platform::PaletteSpan& span : spans) {
                // A span with x1 <= x0 covers no pixel, so it gives no line.
                if (span.x1 <= span.x0)
                    continue;
                TScreenVertex v;
                v.y = static_cast<float>(originY + span.y);
                v.diffuse.SetValue(palette[span.colour]);
                // Each line runs from x0 - 0.5 to x1 - 0.5 on the span's row; the test expects
                // that to colour exactly the span's pixels x0 to x1 - 1.
                v.x = static_cast<float>(originX + span.x0) - 0.5f;
                lines.push_back(v);
                v.x = static_cast<float>(originX + span.x1) - 0.5f;
                lines.push_back(v);
            }
            TVertexArray array;
            array.MakeKind3(lines.data(), static_cast<int32_t>(lines.size()));
            EXPECT_TRUE(renderer->DrawVertices(kPrimitiveLineList, array));
        }
        renderer->End2d();
        renderer->PopClipRect();
        renderer->EndFrame();
        frames.push_back(headless->GetPresenter().LastFrame());
    }
    int differences = 0, drawn = 0;
    Surface background(48, 32);
    raster_test::FillBackground(background);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 48; ++x) {
            // A bool adds as 0 or 1, so these are counts of differing pixels.
            differences += frames[0].Pixel(x, y) != frames[1].Pixel(x, y);
            drawn += frames[0].Pixel(x, y) != background.Pixel(x, y);
        }
    EXPECT_EQ(differences, 0);
    // Makes sure the two frames drew something, so equal frames are not just two empty ones.
    EXPECT_GT(drawn, 50);
}

TEST_F(RendererTest, DrawTextureOnlyInside2d)
{
    StartDisplay(8, 8);
    auto texture = SolidTexture(4, 4, 0xFFFFFFFFu);
    ASSERT_TRUE(renderer->BeginDraw());
    // No mode is open: refused.
    DrawAt(texture, 0.0f, 0.0f);
    ASSERT_TRUE(renderer->Begin3d());
    // DrawTexture is refused in 3D too.
    DrawAt(texture, 0.0f, 0.0f);
    renderer->End3d();
    ASSERT_TRUE(renderer->Begin2d());
    // Inside 2D, a system-memory image is still refused.
    texture->systemMemory = true;
    DrawAt(texture, 0.0f, 0.0f);
    renderer->End2d();
    renderer->EndFrame();
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));
}

// ---- Alpha test and the mask target ----------------------------------------------------

TEST_F(RendererTest, AlphaTestKeepsTransparentTexelsOutOfModes3And4)
{
    // Checkers of opaque texels and transparent black and white ones. In
    // modes 3 and 4 the transparent texels would darken the background
    // (white: inverse colour 0; black: colour 0) if they were drawn.
    StartDisplay(40, 20);
    raster_test::FillBackground(Back());
    Surface background(40, 20);
    raster_test::FillBackground(background);
    auto texture = MakeTexture(16, 16, true);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Opaque texels form a checkerboard of 2 x 2 blocks; the other blocks alternate
            // between transparent black and transparent white by (x + y) % 4.
            const bool opaque = ((x / 2 + y / 2) % 2) == 0;
            texture->surface.SetPixel(x, y, opaque ? 0xFF80C040u : ((x + y) % 4 < 2 ? 0x00000000u : 0x00FFFFFFu));
        }
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // Point filtering keeps opaque neighbours from bleeding into the transparent texels.
    renderer->SetTextureFilter(0);
    DrawAt(texture, 2.0f, 2.0f, 0, 3);
    DrawAt(texture, 22.0f, 2.0f, 0, 4);
    renderer->End2d();
    renderer->EndFrame();
    const Surface& frame = headless->GetPresenter().LastFrame();
    EXPECT_TRUE(MatchesGolden(frame, "alpha_test"));
    int kept = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            if ((texture->surface.Pixel(x, y) >> 24) != 0)
                continue;
            for (int left : {2, 22}) {
                ASSERT_EQ(frame.Pixel(left + x, 2 + y), background.Pixel(left + x, 2 + y)) << x << ", " << y;
                ++kept;
            }
        }
    // 128 transparent texels in each of the two draws.
    EXPECT_EQ(kept, 256);
    // An opaque texel multiplies in mode 4.
    EXPECT_NE(frame.Pixel(22, 2), background.Pixel(22, 2));
}

TEST_F(RendererTest, MaskTargetWritesCoverageIntoAlphaOnly)
{
    StartDisplay(64, 48);
    // Colours with a pattern and alpha 0x55 everywhere.
    auto target = MakeTexture(32, 24, true, 32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            target->surface.SetPixel(
                x, y, 0x55000000u | static_cast<uint32_t>(x * 8) << 16 | static_cast<uint32_t>(y * 8) << 8 | 0x40u);
    const Surface before = target->surface;
    auto sprite = GradientTexture();

    // Mode 4 makes a mask target: only the alpha bytes of the image change.
    ASSERT_TRUE(renderer->BeginRenderTarget(target, 4));
    EXPECT_TRUE(renderer->IsDrawing());
    EXPECT_TRUE(renderer->IsDrawingIntoTexture());
    ASSERT_TRUE(renderer->Begin2d());
    // Coverage adds up in mode 0: a half-covered rectangle, then the sprite's
    // alpha over part of it, a quarter-covered rectangle; blend mode 3
    // replaces coverage with the texture's alpha.
    renderer->FillRect(TRect(2, 2, 14, 10), TColorF(1.0f, 1.0f, 1.0f, 0.5f));
    DrawAt(sprite, 8.0f, 4.0f);
    renderer->FillRect(TRect(20, 14, 30, 30), TColorF(0.0f, 0.0f, 0.0f, 0.25f));
    DrawAt(SolidTexture(6, 6, 0x40FFFFFFu), 12.0f, 8.0f, 0, 3);
    renderer->End2d();
    renderer->EndRenderTarget();
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_FALSE(renderer->IsDrawingIntoTexture());

    EXPECT_TRUE(MatchesGolden(target->surface, "mask_target"));
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const uint32_t pixel = target->surface.Pixel(x, y);
            // Colour bytes never change anywhere, not even under the fills.
            ASSERT_EQ(pixel & 0x00FFFFFFu, before.Pixel(x, y) & 0x00FFFFFFu) << x << ", " << y;
            // Rows 24 and below lie outside the image, so even their alpha of 0x55 stays.
            if (y >= 24) {  // below the image: untouched
                ASSERT_EQ(pixel, before.Pixel(x, y));
            }
        }
    // 0.5 x 255 cut toward zero is 0x7F.
    EXPECT_EQ(target->surface.Pixel(2, 2) >> 24, 0x7Fu);    // the half-covered fill
    // An untouched pixel of the image reads 0 where 0x55 was, so starting a mask target clears the
    // image's alpha.
    EXPECT_EQ(target->surface.Pixel(0, 0) >> 24, 0u);       // nothing drawn
    // 0.25 x 255 = 63.75, so 0x3F.
    EXPECT_EQ(target->surface.Pixel(25, 20) >> 24, 0x3Fu);  // a quarter
    // Inside the 6 x 6 square at (12, 8), drawn in mode 3: its alpha 0x40 replaces the 0x7F below.
    EXPECT_EQ(target->surface.Pixel(13, 9) >> 24, 0x40u);   // replaced
    // The sprite's transparent-black texel (1, 1) adds nothing.
    EXPECT_EQ(target->surface.Pixel(9, 5) >> 24, 0x7Fu);

    // A texture without alpha keeps everything.
    auto opaque = MakeTexture(8, 8, false);
    opaque->surface.Fill(0x12345678u);
    // Without an alpha channel, a mask target leaves every byte of the surface as it was.
    ASSERT_TRUE(renderer->BeginRenderTarget(opaque, 4));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TRect(0, 0, 8, 8), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->End2d();
    renderer->EndRenderTarget();
    EXPECT_TRUE(FilledExactly(opaque->surface, TRect(), 0, 0x12345678u));
}

// ---- Viewport and clipping ------------------------------------------------------------

TEST_F(RendererTest, ClipStackKeepsItsBottom)
{
    // Without a back end the clip stack is empty, and popping it does nothing.
    EXPECT_EQ(renderer->GetClipRect().right, 0);
    renderer->PopClipRect();
    StartDisplay(64, 48);
    EXPECT_EQ(renderer->GetClipRect().right, 64);
    // The display rectangle pushed by StartDisplay stays at the bottom.
    renderer->PopClipRect();
    EXPECT_EQ(renderer->GetClipRect().right, 64);
    renderer->PushClipRect(TRect(1, 2, 3, 4));
    renderer->PushClipRect(TRect(10, 20, 30, 40));  // not intersected with the one below
    EXPECT_EQ(renderer->GetClipRect().left, 10);
    // The back end's clip rectangle follows the top of the stack on each push and pop.
    EXPECT_EQ(headless->GetState().clipRect.bottom, 40);
    renderer->PopClipRect();
    EXPECT_EQ(renderer->GetClipRect().left, 1);
    EXPECT_EQ(headless->GetState().clipRect.left, 1);
    renderer->PopClipRect();
    // The second pop removes (1, 2, 3, 4); the third would remove the bottom and does nothing.
    renderer->PopClipRect();
    EXPECT_EQ(renderer->GetClipRect().right, 64);
    EXPECT_EQ(headless->GetState().clipRect.right, 64);
}

TEST_F(RendererTest, ViewportsAndClipRectangles)
{
    StartDisplay(64, 48);
    ASSERT_TRUE(renderer->BeginDraw());

    renderer->PushViewport(TRect(8, 8, 40, 40));
    EXPECT_EQ(renderer->GetViewport().left, 8);
    // Fill coordinates are relative to the viewport and cut to it: (0, 0, 100, 100) becomes (8, 8,
    // 40, 40) on the display.
    renderer->FillRect(TRect(0, 0, 100, 100), TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(FilledExactly(Back(), TRect(8, 8, 40, 40), 0xFFFF0000u, 0));

    // A clip rectangle inside the viewport: the fill is cut to it, and vertex
    // positions stay relative to the viewport's corner.
    renderer->PushClipRect(TRect(16, 12, 24, 20));
    renderer->FillRect(TRect(0, 0, 100, 100), TColorF(0.0f, 1.0f, 0.0f, 1.0f));
    ASSERT_TRUE(renderer->Begin2d());
    // (10, 6) in the viewport is (18, 14) on the display, inside the clip.
    EXPECT_TRUE(DrawRect(10, 6, 11, 7, 0xFF0000FFu));
    // (0, 0) maps to (8, 8), outside the clip, so the red fill stays there.
    EXPECT_TRUE(DrawRect(0, 0, 1, 1, 0xFF0000FFu));  // clipped away
    renderer->End2d();
    EXPECT_EQ(Back().Pixel(18, 14), 0xFF0000FFu);
    EXPECT_EQ(Back().Pixel(16, 12), 0xFF00FF00u);
    EXPECT_EQ(Back().Pixel(8, 8), 0xFFFF0000u);
    // The clip is half-open: (24, 20) lies just outside it.
    EXPECT_EQ(Back().Pixel(24, 20), 0xFFFF0000u);
    renderer->PopClipRect();

    // Viewports nest; each pop returns to the one before.
    renderer->PushViewport(TRect(30, 30, 64, 48));
    renderer->FillRect(TRect(0, 0, 4, 4), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    EXPECT_EQ(Back().Pixel(30, 30), 0xFFFFFFFFu);
    EXPECT_EQ(Back().Pixel(34, 34), 0xFFFF0000u);
    renderer->PopViewport();
    EXPECT_EQ(renderer->GetViewport().left, 8);
    renderer->PopViewport();
    // With both viewports popped, the display's own viewport remains.
    EXPECT_EQ(renderer->GetViewport().left, 0);
    EXPECT_EQ(renderer->GetViewport().right, 64);
    // One more pop than pushes: logged, and the display viewport stays.
    renderer->PopViewport();
    EXPECT_TRUE(Logged("TRenderer::PopViewport: no viewport to pop"));
    renderer->EndFrame();
}

TEST_F(RendererTest, AViewportOffTheDisplayDrawsNothing)
{
    StartDisplay(32, 24);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // Each viewport lies wholly off the 32 x 24 display: right of it, below it, or above and left
    // of it. Draws are refused and fills write nothing.
    for (const TRect& viewport : {TRect(40, 0, 60, 20), TRect(0, 30, 20, 50), TRect(-20, -20, -5, -5)}) {
        renderer->PushViewport(viewport);
        EXPECT_FALSE(DrawRect(-100, -100, 100, 100, 0xFFFFFFFFu));
        renderer->FillRect(TRect(-100, -100, 100, 100), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
        renderer->PopViewport();
    }
    // A clip rectangle apart from the viewport.
    renderer->PushViewport(TRect(0, 0, 10, 10));
    // The clip rectangle doesn't overlap the viewport at all, so the draw is refused too.
    renderer->PushClipRect(TRect(20, 20, 30, 24));
    EXPECT_FALSE(DrawRect(-100, -100, 100, 100, 0xFFFFFFFFu));
    renderer->PopClipRect();
    renderer->PopViewport();
    renderer->End2d();
    renderer->EndFrame();
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));
}

// ---- FillRect ------------------------------------------------------------------

TEST_F(RendererTest, FillRectInAFrameDrawsAnOpaqueQuad)
{
    StartDisplay(16, 16);
    auto texture = SolidTexture(4, 4, 0xFFFFFFFFu);
    ASSERT_TRUE(renderer->BeginDraw());
    // Inside a frame but outside 2D, the fill is drawn as a quad whose alpha of 0.5 is ignored:
    // opaque red, and 2D is not left open.
    renderer->FillRect(TRect(2, 2, 6, 6), TColorF(1.0f, 0.0f, 0.0f, 0.5f));
    EXPECT_FALSE(renderer->IsIn2d());
    EXPECT_TRUE(FilledExactly(Back(), TRect(2, 2, 6, 6), 0xFFFF0000u, 0));

    // Inside 2D the bound texture comes back; the blend mode stays 0.
    ASSERT_TRUE(renderer->Begin2d());
    renderer->SetTexture(texture);
    renderer->SetBlendMode(2);
    renderer->FillRect(TRect(8, 8, 10, 10), TColorF(0.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_TRUE(renderer->IsIn2d());
    EXPECT_EQ(renderer->GetTexture(), texture);
    EXPECT_EQ(headless->GetDevice()->GetTexture(), &texture->surface);
    EXPECT_EQ(renderer->GetBlendMode(), 0);
    renderer->End2d();
    EXPECT_EQ(Back().Pixel(8, 8), 0xFF0000FFu);

    // Inside 3D: closed for the fill and opened again.
    ASSERT_TRUE(renderer->Begin3d());
    // 3D stays open after the fill, and 2D is not left open.
    renderer->FillRect(TRect(12, 12, 14, 14), TColorF(0.0f, 1.0f, 0.0f, 1.0f));
    EXPECT_TRUE(renderer->IsIn3d());
    EXPECT_FALSE(renderer->IsIn2d());
    renderer->End3d();
    EXPECT_EQ(Back().Pixel(13, 13), 0xFF00FF00u);

    // Empty or inverted rectangles draw nothing.
    Back().Fill(0);
    // Inverted: right and bottom come before left and top.
    renderer->FillRect(TRect(6, 6, 2, 2), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    // Wholly to the right of the 16-pixel-wide display.
    renderer->FillRect(TRect(20, 0, 30, 16), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->EndFrame();
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));
}

TEST_F(RendererTest, FillRectOutsideAFrameWritesTheColour)
{
    struct Case {
        const char* name;
        TColorF colour;
        uint32_t value;
    };
    // Outside a frame, the colour is written as it is, without blending. Each channel is clamped
    // to 0..1 and times 255, cut toward zero: 0.5 gives 0x7F, 2.0 gives 0xFF, -1 gives 0, 0.25
    // gives 0x3F and NaN gives 0. This differs from the quad builder, which keeps only the low 8
    // bits of the tint.
    const Case cases[] = {
        {"half-transparent red", TColorF(1.0f, 0.0f, 0.0f, 0.5f), 0x7FFF0000u},
        {"transparent black", TColorF(0.0f, 0.0f, 0.0f, 0.0f), 0x00000000u},
        {"out of range", TColorF(2.0f, -1.0f, 0.25f, 1.0f), 0xFFFF003Fu},
        {"NaN", TColorF(std::nanf(""), 1.0f, 1.0f, 1.0f), 0xFF00FFFFu},
    };
    StartDisplay(16, 16);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Back().Fill(0x11111111u);
        renderer->FillRect(TRect(1, 2, 5, 7), c.colour);
        EXPECT_TRUE(FilledExactly(Back(), TRect(1, 2, 5, 7), c.value, 0x11111111u));
    }

    // Relative to the viewport, within the clip rectangle and the display.
    Back().Fill(0);
    renderer->PushViewport(TRect(4, 4, 16, 16));
    renderer->PushClipRect(TRect(0, 0, 10, 12));
    renderer->FillRect(TRect(0, 0, 100, 100), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    // The viewport moves the fill to (4, 4), and the clip rectangle (0, 0, 10, 12), in display
    // coordinates, cuts it at x 10 and y 12.
    EXPECT_TRUE(FilledExactly(Back(), TRect(4, 4, 10, 12), 0xFFFFFFFFu, 0));
    renderer->PopClipRect();
    renderer->PopViewport();

    // Into a texture: its own size, not its surface's, and not moved by the viewport.
    auto texture = MakeTexture(10, 6, true, 16, 8);
    renderer->PushViewport(TRect(4, 4, 16, 16));
    // The fill is cut to the texture's 10 x 6, not its 16 x 8 surface: (-5, 2, 40, 40) becomes (0,
    // 2, 10, 6), and the viewport's (4, 4) offset is not applied.
    renderer->FillRect(TRect(-5, 2, 40, 40), TColorF(0.0f, 0.0f, 1.0f, 1.0f), texture);
    renderer->PopViewport();
    EXPECT_TRUE(FilledExactly(texture->surface, TRect(0, 2, 10, 6), 0xFF0000FFu, 0));
}

TEST_F(RendererTest, DisplayScaleStretchesViewportsAndFills)
{
    // Embedded in a parent window at twice the size: a 32 x 24 display drawn
    // into a 64 x 48 back buffer.
    class ScaledBackEnd : public THeadlessBackEnd {
    public:
        ScaledBackEnd() : THeadlessBackEnd(64, 48)
        {
            // All three rectangles are in display pixels; the back buffer is twice that size.
            GetState().viewport = GetState().displayRect = GetState().clipRect = TRect(0, 0, 32, 24);
        }
        bool GetDisplayScale(float& scale) override
        {
            scale = 2.0f;
            return true;
        }
    };
    auto backEnd = std::make_unique<ScaledBackEnd>();
    headless = backEnd.get();
    renderer->SetBackEnd(std::move(backEnd));
    renderer->PushClipRect(TRect(0, 0, 32, 24));

    // Outside a frame the scale is applied to the rectangle: (1, 2, 5, 4) x 2 = (2, 4, 10, 8).
    renderer->FillRect(TRect(1, 2, 5, 4), TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_TRUE(FilledExactly(Back(), TRect(2, 4, 10, 8), 0xFFFF0000u, 0));

    Back().Fill(0);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->PushViewport(TRect(4, 4, 32, 24));
    // The viewport at (4, 4) puts the fill at (4, 4, 8, 6) in display pixels, which is (8, 8, 16,
    // 12) in the back buffer before the offset explained below.
    renderer->FillRect(TRect(0, 0, 4, 2), TColorF(0.0f, 1.0f, 0.0f, 1.0f));
    renderer->PopViewport();
    renderer->EndFrame();
    // The texel offset of the 2D projection is half a display pixel, one
    // pixel of the back buffer: the quad lands one pixel up and left of the
    // scaled rectangle (8, 8, 16, 12), and the viewport cuts off that first
    // row and column.
    EXPECT_TRUE(FilledExactly(Back(), TRect(8, 8, 15, 11), 0xFF00FF00u, 0));
}

// ---- Drawing into textures --------------------------------------------------------

TEST_F(RendererTest, RenderTargetsAreRefusedWhileDrawing)
{
    StartDisplay(16, 16);
    auto texture = MakeTexture(8, 8, true);
    auto image = MakeTexture(8, 8, true);
    image->systemMemory = true;
    // System-memory images and null are refused, and no frame is begun.
    EXPECT_FALSE(renderer->BeginRenderTarget(image, 0));
    EXPECT_FALSE(renderer->BeginRenderTarget(nullptr, 0));
    EXPECT_FALSE(renderer->IsDrawing());

    ASSERT_TRUE(renderer->BeginDraw());
    // Drawing into a texture is refused while a display frame is open.
    EXPECT_FALSE(renderer->BeginRenderTarget(texture, 0));
    EXPECT_FALSE(renderer->IsDrawingIntoTexture());
    renderer->EndRenderTarget();  // not drawing into a texture: the frame goes on
    EXPECT_TRUE(renderer->IsDrawing());
    renderer->EndFrame();

    ASSERT_TRUE(renderer->BeginRenderTarget(texture, 0));
    // A second target while one is active is refused.
    EXPECT_FALSE(renderer->BeginRenderTarget(MakeTexture(4, 4, true), 0));
    // While drawing into a texture, the viewport is the texture's 8 x 8.
    EXPECT_EQ(renderer->GetViewport().right, 8);
    renderer->EndRenderTarget();
    EXPECT_EQ(renderer->GetViewport().right, 16);
    EXPECT_FALSE(renderer->IsDrawing());
    // The one frame presented is from the EndFrame above.
    EXPECT_EQ(headless->GetPresenter().FrameCount(), 1u);  // drawing into a texture presents nothing

    headless->SetDeviceLost();
    // With the device lost, a render target is refused and the display viewport stays.
    EXPECT_FALSE(renderer->BeginRenderTarget(texture, 0));
    EXPECT_FALSE(renderer->IsDrawing());
    EXPECT_EQ(renderer->GetViewport().right, 16);
}

TEST_F(RendererTest, RenderTargetModes)
{
    // A half-transparent white quad over the texture's own pixels; modes 0, 2
    // and 3 end with every alpha byte 255, mode 1 keeps the blended alpha.
    // Worked by hand: colour (0xFF x 0x7F + d x 0x80) / 255, alpha
    // (0x7F x 0x7F + 0x40 x 0x80) / 255 = 0x5F.
    struct Case {
        int32_t mode;
        uint32_t inside;
        uint32_t outside;
    };
    // In modes 0, 2 and 3, even the untouched pixels outside the quad end with alpha 0xFF; only
    // mode 1 leaves them at 0x40.
    const Case cases[] = {
        {0, 0xFF9F9FCFu, 0xFF4040A0u},
        {1, 0x5F9F9FCFu, 0x404040A0u},
        {2, 0xFF9F9FCFu, 0xFF4040A0u},
        {3, 0xFF9F9FCFu, 0xFF4040A0u},
    };
    StartDisplay(32, 32);
    auto white = SolidTexture(4, 4, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto texture = SolidTexture(8, 8, 0x404040A0u);
        ASSERT_TRUE(renderer->BeginRenderTarget(texture, c.mode));
        ASSERT_TRUE(renderer->Begin2d());
        // Alpha 0.5 gives 0x7F; the 4 x 4 white texture covers (2, 2, 6, 6).
        TDrawParams params(TVec2(2.0f, 2.0f), 0.5f, 1.0f, TDrawParams::kUseCentre);
        renderer->DrawTexture(white, params);
        renderer->End2d();
        renderer->EndRenderTarget();
        EXPECT_TRUE(FilledExactly(texture->surface, TRect(2, 2, 6, 6), c.inside, c.outside));
    }
    // Drawing into textures never touches the back buffer.
    EXPECT_TRUE(FilledExactly(Back(), TRect(), 0, 0));
}

TEST_F(RendererTest, RenderTargetsStopAtTheDisplaySize)
{
    // A 96 x 96 texture on a 64 x 48 display: only the part inside the
    // display's size is drawn; a viewport larger than the texture's surface
    // is refused.
    StartDisplay(64, 48);
    auto texture = MakeTexture(96, 96, true);
    raster_test::FillBackground(texture->surface);
    auto sprite = GradientTexture();
    ASSERT_TRUE(renderer->BeginRenderTarget(texture, 0));
    ASSERT_TRUE(renderer->Begin2d());
    renderer->FillRect(TRect(0, 0, 96, 96), TColorF(0.25f, 0.5f, 0.75f, 1.0f));
    for (int i = 0; i < 5; ++i)
        DrawAt(sprite, static_cast<float>(i * 14), static_cast<float>(i * 9));
    renderer->End2d();
    renderer->EndRenderTarget();
    EXPECT_TRUE(MatchesGolden(texture->surface, "render_target"));
    // 0.25, 0.5 and 0.75 times 255, cut toward zero, give 0x3F, 0x7F and 0xBF. (63, 20) is the
    // last column inside the 64-pixel display width, and (20, 47) the last row inside its 48-pixel
    // height.
    EXPECT_EQ(texture->surface.Pixel(63, 20), 0xFF3F7FBFu);
    EXPECT_EQ(texture->surface.Pixel(20, 47), 0xFF3F7FBFu);
    Surface background(96, 96);
    raster_test::FillBackground(background);
    // Outside the display size nothing is drawn, but mode 0 still sets the alpha byte to 0xFF
    // there.
    EXPECT_EQ(texture->surface.Pixel(64, 0), background.Pixel(64, 0) | 0xFF000000u);
    EXPECT_EQ(texture->surface.Pixel(0, 48), background.Pixel(0, 48) | 0xFF000000u);

    auto small = MakeTexture(16, 16, true);
    ASSERT_TRUE(renderer->BeginRenderTarget(small, 1));
    // A viewport larger than the 16 x 16 surface is logged and not pushed.
    renderer->PushViewport(TRect(0, 0, 32, 32));
    EXPECT_TRUE(Logged("Bad viewport: 0, 0, 32, 32"));
    EXPECT_EQ(renderer->GetViewport().right, 16);
    renderer->PopViewport();
    // Popping after the refused push leaves the target's viewport.
    EXPECT_EQ(renderer->GetViewport().right, 16);
    renderer->EndRenderTarget();
    // Ending the target brings back the display viewport.
    EXPECT_EQ(renderer->GetViewport().right, 64);
}

// ---- 3D states ------------------------------------------------------------------------

TEST_F(RendererTest, ThreeDWrapsAndCullsTwoDClampsAndDoesNot)
{
    StartDisplay(16, 8);
    auto texture = MakeTexture(2, 1, true);
    texture->surface.SetPixel(0, 0, 0xFFFF0000u);
    texture->surface.SetPixel(1, 0, 0xFF0000FFu);
    // The u coordinate goes from 0 to 2 across 16 pixels with a 2-texel texture, so each texel
    // spans 4 pixels. In 3D the coordinates wrap, repeating red and blue every 8 pixels; in 2D
    // they clamp, so everything past x = 4 is blue.
    const TScreenVertex strip[4] = {ScreenVertex(0, 0, 0xFFFFFFFFu, 0, 0), ScreenVertex(16, 0, 0xFFFFFFFFu, 2, 0),
                                    ScreenVertex(16, 4, 0xFFFFFFFFu, 2, 1), ScreenVertex(0, 4, 0xFFFFFFFFu, 0, 1)};
    // Clockwise on the screen (y downwards), then counter-clockwise.
    const TScreenVertex triangles[6] = {ScreenVertex(0, 4, 0xFF00FF00u),  ScreenVertex(8, 4, 0xFF00FF00u),
                                        ScreenVertex(0, 8, 0xFF00FF00u),  ScreenVertex(8, 4, 0xFF00FF00u),
                                        ScreenVertex(16, 8, 0xFF00FF00u), ScreenVertex(16, 4, 0xFF00FF00u)};
    TVertexArray quad;
    quad.MakeKind3(strip, 4);
    TVertexArray list;
    list.MakeKind3(triangles, 6);
    for (bool threeD : {true, false}) {
        SCOPED_TRACE(threeD ? "3D" : "2D");
        Back().Fill(0);
        ASSERT_TRUE(renderer->BeginDraw());
        ASSERT_TRUE(threeD ? renderer->Begin3d() : renderer->Begin2d());
        renderer->SetTexture(texture);
        // Point filtering keeps the edge between red and blue sharp.
        renderer->SetTextureFilter(0);
        EXPECT_TRUE(renderer->DrawVertices(kPrimitiveTriangleFan, quad));
        renderer->SetTexture(nullptr);
        EXPECT_TRUE(renderer->DrawVertices(kPrimitiveTriangleList, list));
        threeD ? renderer->End3d() : renderer->End2d();
        renderer->EndFrame();
        for (int x = 0; x < 16; ++x) {
            const bool red = threeD ? (x % 8) < 4 : x < 4;
            EXPECT_EQ(Back().Pixel(x, 1), red ? 0xFFFF0000u : 0xFF0000FFu) << x;
        }
        EXPECT_EQ(Back().Pixel(1, 5), 0xFF00FF00u);
        EXPECT_EQ(Back().Pixel(14, 5), threeD ? 0u : 0xFF00FF00u);
    }
}

// ---- Refused draws -----------------------------------------------------------------

TEST_F(RendererTest, BadDrawsAreRefusedWithoutLosingTheDevice)
{
    StartDisplay(8, 8);
    ASSERT_TRUE(renderer->BeginDraw());
    ASSERT_TRUE(renderer->Begin2d());
    // 65536 vertices is one more than one draw takes; 0xFFFF is accepted below.
    std::vector<TLitVertex> many(0x10000, Lit(0, 0, 0xFFFFFFFFu));
    TVertexArray array;
    array.MakeKind2(many.data(), 0x10000);
    EXPECT_FALSE(renderer->DrawVertices(kPrimitiveTriangleList, array));
    EXPECT_TRUE(Logged("TRenderer::DrawVertices: 65536 vertices are more than one draw can take"));
    array.SetCount(0xFFFF);
    EXPECT_TRUE(renderer->DrawVertices(kPrimitiveTriangleList, array));

    array.SetCount(3);
    EXPECT_FALSE(renderer->DrawVertices(1, array));
    EXPECT_TRUE(Logged("TRenderer::DrawVertices: primitive type 1 is not supported"));
    // A negative count is refused.
    array.SetCount(-1);
    EXPECT_FALSE(renderer->DrawVertices(kPrimitiveTriangleList, array));
    // Vertex data null with a count of 3 is refused.
    array.MakeKind2(nullptr, 3);
    EXPECT_FALSE(renderer->DrawVertices(kPrimitiveTriangleList, array));
    // An array with nothing to draw succeeds.
    EXPECT_TRUE(renderer->DrawVertices(kPrimitiveTriangleList, TVertexArray()));  // nothing to draw
    TVertexArray empty;
    // A count without data is refused.
    empty.SetCount(3);
    EXPECT_FALSE(renderer->DrawVertices(kPrimitiveTriangleList, empty));

    // Index 7 points past the three vertices, so the indexed draw is refused.
    const uint16_t indices[3] = {0, 1, 7};
    array.MakeKind2(many.data(), 3);
    EXPECT_FALSE(renderer->DrawIndexedVertices(kPrimitiveTriangleList, array, indices, 3));
    EXPECT_FALSE(renderer->DrawIndexedVertices(kPrimitiveTriangleList, array, nullptr, 3));

    // The log below reports kMaxSpans + 1 as 32768 spans, so exactly kMaxSpans is accepted later
    // in this test.
    std::vector<platform::PaletteSpan> spans(platform::RasterDevice::kMaxSpans + 1, platform::PaletteSpan{0, 1, 0, 0});
    const uint32_t palette[1] = {0xFFFFFFFFu};
    const int32_t tooMany = static_cast<int32_t>(spans.size());
    EXPECT_FALSE(renderer->DrawSpans(spans.data(), tooMany, 0, 0, palette, 1));
    EXPECT_TRUE(Logged("TRenderer::DrawSpans: bad span list (32768 spans, 1 colours)"));
    EXPECT_FALSE(renderer->DrawSpans(spans.data(), -1, 0, 0, palette, 1));
    EXPECT_FALSE(renderer->DrawSpans(nullptr, 1, 0, 0, palette, 1));
    EXPECT_FALSE(renderer->DrawSpans(spans.data(), 1, 0, 0, nullptr, 1));
    EXPECT_FALSE(renderer->DrawSpans(spans.data(), 1, 0, 0, palette, -1));
    // Exactly kMaxSpans spans are accepted.
    EXPECT_TRUE(renderer->DrawSpans(spans.data(), tooMany - 1, 0, 0, palette, 1));
    EXPECT_TRUE(renderer->DrawSpans(nullptr, 0, 0, 0, nullptr, 0));  // nothing to draw
    // None of the refused calls reached the device in a way that lost it.
    EXPECT_TRUE(headless->IsDeviceReady());
    renderer->End2d();
    renderer->EndFrame();
}

// ---- Frames per second and the overlay ----------------------------------------------

TEST_F(RendererTest, FramesPerSecondOverFourteenIntervals)
{
    struct Case {
        const char* name;
        uint32_t start;
        uint32_t step;
        float fps;
    };
    // Fifteen frames give fourteen intervals, and the figure is 14000 / (total ms). At 10 ms: 14 x
    // 10 = 140 ms, so 100. At 33 ms: 462 ms. Starting 0x100 ms before the 32-bit clock wraps,
    // unsigned subtraction still gives 14 x 20 = 280 ms, so 50. With no time passing the figure is
    // 0.
    const Case cases[] = {
        {"10 ms", 1000, 10, 100.0f},
        {"33 ms", 5, 33, static_cast<float>(14000.0 / 462.0)},
        {"across the clock's wrap", 0xFFFFFF00u, 20, 50.0f},
        {"no time passes", 7, 0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh renderer per case starts with an empty frame ring.
        TRenderer::DestroyInstance();
        renderer = TRenderer::GetInstance();
        m_now = c.start;
        for (int frame = 1; frame <= 14; ++frame) {
            // Frames are counted even without a back end or BeginDraw.
            renderer->EndFrame();
            EXPECT_EQ(renderer->GetFramesPerSecond(), 0.0f) << frame;
            m_now += c.step;
        }
        renderer->EndFrame();
        EXPECT_EQ(renderer->GetFramesPerSecond(), c.fps);
    }

    // The figure changes once every 15 frames.
    TRenderer::DestroyInstance();
    renderer = TRenderer::GetInstance();
    for (int frame = 1; frame <= 15; ++frame, m_now += 10)
        renderer->EndFrame();
    // Frames 1 to 15 at 10 ms steps give 100.
    EXPECT_EQ(renderer->GetFramesPerSecond(), 100.0f);
    for (int frame = 16; frame <= 29; ++frame, m_now += 20) {
        renderer->EndFrame();
        EXPECT_EQ(renderer->GetFramesPerSecond(), 100.0f);
    }
    renderer->EndFrame();
    // Frames 16 to 30 give 14 intervals of 20 ms, so 50. The 10 ms between frames 15 and 16
    // belongs to neither group.
    EXPECT_EQ(renderer->GetFramesPerSecond(), 50.0f);
    // A zero span keeps the last figure.
    for (int frame = 31; frame <= 45; ++frame)
        renderer->EndFrame();
    EXPECT_EQ(renderer->GetFramesPerSecond(), 50.0f);
}

TEST_F(RendererTest, OverlayDrawsItsBoxIntoTheFrame)
{
    StartDisplay(320, 80);
    EXPECT_FALSE(renderer->IsDebugOverlayOn());
    renderer->ToggleDebugOverlay();
    EXPECT_TRUE(renderer->IsDebugOverlayOn());
    Back().Fill(0xFF336699u);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->EndFrame();
    // The overlay box fills (0, 0, 300, 60) with 0, and the rest keeps the back buffer's colour.
    EXPECT_TRUE(FilledExactly(headless->GetPresenter().LastFrame(), TRect(0, 0, 300, 60), 0, 0xFF336699u));
    // Drawing the overlay at EndFrame doesn't leave 2D open.
    EXPECT_FALSE(renderer->IsIn2d());

    renderer->ToggleDebugOverlay();
    Back().Fill(0xFF336699u);
    ASSERT_TRUE(renderer->BeginDraw());
    renderer->EndFrame();
    // Switched off, the overlay draws nothing.
    EXPECT_TRUE(FilledExactly(headless->GetPresenter().LastFrame(), TRect(), 0, 0xFF336699u));
}

TEST_F(RendererTest, WithoutABackEndNothingHappens)
{
    // Begin2d succeeds even without a back end, but no blend mode is set (-1).
    EXPECT_TRUE(renderer->Begin2d());
    EXPECT_EQ(renderer->GetBlendMode(), -1);
    EXPECT_FALSE(DrawRect(0, 0, 4, 4, 0xFFFFFFFFu));
    renderer->FillRect(TRect(0, 0, 4, 4), TColorF(1.0f, 1.0f, 1.0f, 1.0f));
    renderer->PushViewport(TRect(0, 0, 4, 4));
    renderer->PopViewport();
    // Without a back end the texture is not kept; GetTexture is null at the end.
    renderer->SetTexture(SolidTexture(2, 2, 0));
    EXPECT_FALSE(renderer->BeginRenderTarget(MakeTexture(2, 2, true), 0));
    renderer->End2d();
    renderer->EndFrame();
    EXPECT_EQ(renderer->GetTexture(), nullptr);
}

}  // namespace
