// Presenters: the headless one keeps the frame and writes it as PNG; the SDL
// one runs under SDL's dummy video driver; the surface presenter copies into a
// window of plain memory.

#include "platform/presenter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"

namespace {

using platform::HeadlessPresenter;
using platform::Surface;

TEST(PresenterTest, HeadlessKeepsACopyOfTheLastFrame)
{
    const file_test::TempFolder temp;
    HeadlessPresenter presenter;
    EXPECT_EQ(presenter.FrameCount(), 0u);
    EXPECT_FALSE(presenter.WritePng(temp / "none.png")) << "no frame yet";
    Surface frame(5, 3);
    frame.Fill(0xFF102030u);
    ASSERT_TRUE(presenter.Present(frame));
    frame.Fill(0);  // drawing the next frame does not touch the kept one
    EXPECT_EQ(presenter.LastFrame().Pixel(4, 2), 0xFF102030u);
    Surface bigger(7, 4);
    bigger.SetPixel(6, 3, 0x11223344u);
    ASSERT_TRUE(presenter.Present(bigger));
    EXPECT_EQ(presenter.FrameCount(), 2u);
    EXPECT_EQ(presenter.LastFrame().Width(), 7);
    EXPECT_EQ(presenter.LastFrame().Pixel(6, 3), 0x11223344u);
}

// A limited frame is copied inside its limit only (two rectangles: not
// between them), as a window's presenter copies only what changed; a frame
// that cannot build on the one before is copied whole whatever its limit, and
// a limit holds for one frame.
TEST(PresenterTest, HeadlessCopiesALimitedFrameInsideTheLimit)
{
    constexpr uint32_t kOld = 0xFF000000u, kNew = 0xFFFFFFFFu;
    struct Case {
        const char* name;
        bool firstFrame, otherSize;
        uint32_t inside, between, outside;  // what the presenter keeps at (1, 1), (4, 1) and (6, 3)
    } const cases[] = {
        {"limited", false, false, kNew, kOld, kOld},
        {"the first frame", true, false, kNew, kNew, kNew},
        {"a frame of another size", false, true, kNew, kNew, kNew},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessPresenter presenter;
        Surface frame(c.otherSize ? 6 : 8, 4);
        if (!c.firstFrame) {
            Surface before(8, 4);
            before.Fill(kOld);
            ASSERT_TRUE(presenter.Present(before));
        }
        frame.Fill(kNew);
        presenter.LimitNextCopy({platform::Rect{0, 0, 3, 3}, platform::Rect{5, 0, 6, 2}});
        ASSERT_TRUE(presenter.Present(frame));
        EXPECT_EQ(presenter.LastFrame().Pixel(1, 1), c.inside);
        EXPECT_EQ(presenter.LastFrame().Pixel(5, 1), c.inside);
        EXPECT_EQ(presenter.LastFrame().Pixel(4, 1), c.between);
        EXPECT_EQ(presenter.LastFrame().Pixel(c.otherSize ? 5 : 6, 3), c.outside);
        // The next frame, not limited, is copied whole.
        frame.Fill(0xFF00FF00u);
        ASSERT_TRUE(presenter.Present(frame));
        EXPECT_EQ(presenter.LastFrame().Pixel(c.otherSize ? 5 : 6, 3), 0xFF00FF00u);
    }
}

TEST(PresenterTest, PngRoundTripKeepsEveryByte)
{
    // Pitch wider than the width, and every alpha value.
    Surface frame;
    ASSERT_TRUE(frame.Reset(33, 9, 40));
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 33; ++x)
            frame.SetPixel(x, y,
                           (static_cast<uint32_t>(x * 8 + y) << 24) | static_cast<uint32_t>(x * 0x010305 + y * 0x0700));
    HeadlessPresenter presenter;
    ASSERT_TRUE(presenter.Present(frame));
    const file_test::TempFolder temp;
    const std::string path = temp / "frame.png";
    ASSERT_TRUE(presenter.WritePng(path));
    Surface back;
    ASSERT_TRUE(raster_test::ReadPng(path, back));
    ASSERT_EQ(back.Width(), 33);
    ASSERT_EQ(back.Height(), 9);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 33; ++x)
            ASSERT_EQ(back.Pixel(x, y), frame.Pixel(x, y)) << x << "," << y;
}

TEST(PresenterTest, PngWriteFailuresAreReported)
{
    Surface frame(2, 2);
    EXPECT_FALSE(platform::WriteSurfacePng(frame, "/nonexistent-folder/x/frame.png"));
    const file_test::TempFolder temp;
    EXPECT_FALSE(platform::WriteSurfacePng(Surface(), temp / "empty.png"));
}

TEST(PresenterTest, SdlPresenterUnderTheDummyDriver)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        GTEST_SKIP() << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 640, 480, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        EXPECT_EQ(platform::SdlPresenter::Create(nullptr), nullptr);
        auto presenter = platform::SdlPresenter::Create(window);
        ASSERT_NE(presenter, nullptr) << SDL_GetError();
        Surface frame(1024, 768);
        frame.Fill(0xFF336699u);
        EXPECT_TRUE(presenter->Present(frame));
        EXPECT_TRUE(presenter->Present(frame));
        Surface other(320, 200);  // a new size makes a new texture
        EXPECT_TRUE(presenter->Present(other));
        EXPECT_FALSE(presenter->Present(Surface()));
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// ---- The surface presenter on a window of plain memory -----------------------

constexpr uint32_t kSentinel = 0x00ABCDEFu;

// A window whose pixels are a surface, filled with a sentinel; it records
// what it was asked to show and can lose its pixels or refuse.
class FakeWindowOutput : public platform::PresentOutput {
public:
    FakeWindowOutput(int width, int height) : pixels(width, height) { pixels.Fill(kSentinel); }

    bool Acquire(platform::PixelView& view, bool& fresh) override
    {
        if (!available)
            return false;
        view = platform::PixelView{pixels.Pixels(), pixels.Width(), pixels.Height(), pixels.Pitch()};
        fresh = lost;
        lost = false;
        return true;
    }
    bool Show(const std::vector<platform::Rect>& rects) override
    {
        shown.push_back(rects);
        return showWorks;
    }

    Surface pixels;
    bool available = true;
    bool lost = false;
    bool showWorks = true;
    std::vector<std::vector<platform::Rect>> shown;
};

struct PresenterRig {
    PresenterRig(int width, int height)
    {
        auto made = std::make_unique<FakeWindowOutput>(width, height);
        output = made.get();
        presenter = std::make_unique<platform::SurfacePresenter>(std::move(made));
    }
    FakeWindowOutput* output;
    std::unique_ptr<platform::SurfacePresenter> presenter;
};

// A frame as the renderer draws one: gradient quads, overlapping, blended.
Surface DrawnFrame()
{
    Surface frame(1024, 768);
    platform::RasterDevice device;
    raster_test::Begin2d(device, frame);
    device.Clear(frame.Bounds(), 0xFF203040u);
    raster_test::Lcg random(42);
    for (int i = 0; i < 40; ++i) {
        raster_test::Quad quad = raster_test::MakeQuad(random.Uniform(-50, 1000), random.Uniform(-50, 740),
                                                       random.Uniform(10, 300), random.Uniform(10, 200),
                                                       0x80000000u | (random.Next() & 0xFFFFFF));
        quad.v[2].diffuse = 0xFF000000u | (random.Next() & 0xFFFFFF);
        raster_test::DrawQuad(device, quad);
    }
    return frame;
}

TEST(SurfacePresenterTest, ADrawnFrameArrivesPixelForPixel)
{
    PresenterRig rig(1024, 768);
    const Surface frame = DrawnFrame();
    ASSERT_TRUE(rig.presenter->Present(frame));
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(rig.output->pixels.Pixel(x, y), frame.Pixel(x, y)) << x << "," << y;
    ASSERT_EQ(rig.output->shown.size(), 1u);
    EXPECT_EQ(rig.output->shown[0], (std::vector<platform::Rect>{{0, 0, 1024, 768}}));
}

TEST(SurfacePresenterTest, OnlyWhatChangedIsCopied)
{
    PresenterRig rig(1024, 768);
    Surface frame = DrawnFrame();
    ASSERT_TRUE(rig.presenter->Present(frame));
    // Nothing new: nothing copied, nothing shown.
    ASSERT_TRUE(rig.presenter->Present(frame));
    EXPECT_TRUE(rig.presenter->LastCopied().empty());
    EXPECT_EQ(rig.output->shown.size(), 1u);
    // A button and a caret far from it.
    frame.Fill(platform::Rect{400, 300, 520, 332}, 0xFFFFFFFFu);
    frame.Fill(platform::Rect{900, 700, 902, 718}, 0xFF000000u);
    ASSERT_TRUE(rig.presenter->Present(frame));
    ASSERT_EQ(rig.output->shown.size(), 2u);
    EXPECT_EQ(rig.output->shown[1], (std::vector<platform::Rect>{{400, 300, 520, 332}, {900, 700, 902, 718}}));
    for (int y = 0; y < 768; ++y)
        for (int x = 0; x < 1024; ++x)
            ASSERT_EQ(rig.output->pixels.Pixel(x, y), frame.Pixel(x, y)) << x << "," << y;
}

TEST(SurfacePresenterTest, ScaledCopiesTouchOnlyTheirRectangles)
{
    for (const auto& [width, height] : {std::pair{1280, 1024}, std::pair{2048, 1536}, std::pair{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        PresenterRig rig(width, height);
        Surface frame = DrawnFrame();
        ASSERT_TRUE(rig.presenter->Present(frame));
        const platform::FramePlacement placement = rig.presenter->Placement();
        // Black around the frame, where there is room.
        if (placement.shown.left > 0 || placement.shown.top > 0) {
            EXPECT_EQ(rig.output->pixels.Pixel(0, 0), 0xFF000000u);
        }
        rig.output->pixels.Fill(kSentinel);
        PresenterRig before(width, height);
        ASSERT_TRUE(before.presenter->Present(frame));
        const platform::Rect button{400, 300, 520, 332};
        frame.Fill(button, 0xFFFFFFFFu);
        ASSERT_TRUE(rig.presenter->Present(frame));
        const platform::Rect expected = placement.FrameToOutput(button);
        ASSERT_EQ(rig.output->shown.size(), 2u);
        EXPECT_EQ(rig.output->shown[1], std::vector<platform::Rect>{expected});
        // Inside: what a whole copy of the new frame shows, and every pixel
        // that differs between whole copies of the two frames is inside;
        // outside: untouched.
        PresenterRig after(width, height);
        ASSERT_TRUE(after.presenter->Present(frame));
        for (int y = 0; y < height; ++y) {
            const uint32_t* got = rig.output->pixels.Row(y);
            const uint32_t* now = after.output->pixels.Row(y);
            const uint32_t* was = before.output->pixels.Row(y);
            for (int x = 0; x < width; ++x) {
                const bool inside = x >= expected.left && x < expected.right && y >= expected.top &&
                                    y < expected.bottom;
                if (got[x] != (inside ? now[x] : kSentinel) || (!inside && now[x] != was[x]))
                    FAIL() << x << "," << y << (inside ? " inside" : " outside");
            }
        }
    }
}

TEST(SurfacePresenterTest, LostOrRefusedOutputsGetTheWholeFrameNext)
{
    PresenterRig rig(1024, 768);
    const platform::Rect all{0, 0, 1024, 768};
    Surface frame = DrawnFrame();
    ASSERT_TRUE(rig.presenter->Present(frame));

    // The window lost what it showed (exposed, resized): the same frame, whole.
    rig.output->lost = true;
    ASSERT_TRUE(rig.presenter->Present(frame));
    EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{all});

    // No pixels now: a failure, then the whole frame.
    rig.output->available = false;
    EXPECT_FALSE(rig.presenter->Present(frame));
    rig.output->available = true;
    ASSERT_TRUE(rig.presenter->Present(frame));
    EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{all});

    // Showing failed: the whole frame next time.
    frame.Fill(platform::Rect{0, 0, 8, 8}, 0xFFFFFFFFu);
    rig.output->showWorks = false;
    EXPECT_FALSE(rig.presenter->Present(frame));
    rig.output->showWorks = true;
    ASSERT_TRUE(rig.presenter->Present(frame));
    EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{all});

    // A frame of another size is placed anew.
    Surface small(512, 384);
    small.Fill(0xFF0000FFu);
    ASSERT_TRUE(rig.presenter->Present(small));
    EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{all});
    EXPECT_EQ(rig.output->pixels.Pixel(1023, 767), 0xFF0000FFu);

    EXPECT_FALSE(rig.presenter->Present(Surface()));
}

// Told where the frame changed, the presenter looks only there: the rows
// that changed inside the limit go out across the limit's width, at the
// frame's own size and scaled. A limit holds for one frame, and a frame that
// must go whole goes whole.
TEST(SurfacePresenterTest, ALimitedFrameIsComparedOnlyInsideTheLimit)
{
    for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{1280, 1024}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        PresenterRig rig(width, height);
        Surface frame = DrawnFrame();
        ASSERT_TRUE(rig.presenter->Present(frame));
        const platform::FramePlacement placement = rig.presenter->Placement();
        auto onOutput = [&placement](const platform::Rect& rect) { return placement.FrameToOutput(rect); };
        const platform::Rect button{400, 300, 520, 332};
        const platform::Rect caret{900, 700, 902, 718};

        // Both changed; the limit covers the button only: the caret stays
        // as it was shown.
        frame.Fill(button, 0xFFFFFFFFu);
        frame.Fill(caret, 0xFF000000u);
        rig.presenter->LimitNextCompare({platform::Rect{390, 290, 530, 340}});
        ASSERT_TRUE(rig.presenter->Present(frame));
        EXPECT_EQ(rig.presenter->LastCopied(), (std::vector<platform::Rect>{onOutput({390, 300, 530, 332})}));

        // The next frame is compared whole again: the caret goes out now.
        ASSERT_TRUE(rig.presenter->Present(frame));
        EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{onOutput(caret)});

        // A limit of two rectangles: each is looked at, nothing between.
        frame.Fill(button, 0xFF405060u);
        frame.Fill(caret, 0xFFFFFFFFu);
        rig.presenter->LimitNextCompare({platform::Rect{390, 290, 530, 340}, platform::Rect{890, 690, 910, 720}});
        ASSERT_TRUE(rig.presenter->Present(frame));
        EXPECT_EQ(rig.presenter->LastCopied(),
                  (std::vector<platform::Rect>{onOutput({390, 300, 530, 332}), onOutput({890, 700, 910, 718})}));

        // An empty limit: nothing changed, nothing copied.
        frame.Fill(button, 0xFF102030u);
        rig.presenter->LimitNextCompare({platform::Rect{}});
        ASSERT_TRUE(rig.presenter->Present(frame));
        EXPECT_TRUE(rig.presenter->LastCopied().empty());

        // A limit reaching past the frame is cut to it.
        rig.presenter->LimitNextCompare({platform::Rect{380, 280, 5000, 5000}});
        ASSERT_TRUE(rig.presenter->Present(frame));
        EXPECT_EQ(rig.presenter->LastCopied(), (std::vector<platform::Rect>{onOutput({380, 300, 1024, 332})}));
        // What is shown now is the frame, as a whole copy shows it.
        PresenterRig fresh(width, height);
        ASSERT_TRUE(fresh.presenter->Present(frame));
        for (int y = 0; y < height; ++y)
            ASSERT_EQ(std::memcmp(rig.output->pixels.Row(y), fresh.output->pixels.Row(y), width * 4u), 0) << y;

        // A lost output takes the whole frame whatever the limit says.
        rig.output->lost = true;
        rig.presenter->LimitNextCompare({platform::Rect{0, 0, 1, 1}});
        ASSERT_TRUE(rig.presenter->Present(frame));
        const platform::Rect all{0, 0, width, height};
        EXPECT_EQ(rig.presenter->LastCopied(), std::vector<platform::Rect>{all});
    }
}

}  // namespace
