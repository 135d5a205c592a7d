// The still layer: frame after frame it gives the bytes of drawing its
// pictures plainly, while it draws only what it must (nothing while the
// pixels under it stay, the pictures counted since, everything when the
// pixels under it or what the draws can reach changed), and it draws
// plainly where the frame's pixels are not to be taken.
#include "render/still_layer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "render/sprite.h"
#include "tests/render/sprite_test_support.h"

namespace {

using sprite_test::ScreenRig;
using Outcome = TStillLayer::Outcome;

// A picture with translucent, filtered edges: alpha and colour vary across.
std::shared_ptr<TTexture> Picture()
{
    std::shared_ptr<TTexture> texture = TTexture::Create(20, 14, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!texture || !texture->Lock(pixels, pitch))
        return nullptr;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            const uint32_t alpha = (x == 0 || y == 0 || x == 19 || y == 13) ? 0 : 60 + 12 * static_cast<uint32_t>(x);
            pixels[y * pitch + x] = alpha << 24 | static_cast<uint32_t>(x * 12) << 16 |
                                    static_cast<uint32_t>(y * 18) << 8 | 0x40;
        }
    texture->Unlock();
    return texture;
}

// Picture i: turned and placed its own way; picture 3 lies among the first
// three, the later ones further right.
TDrawParams PictureParams(size_t i)
{
    const float xs[] = {14.0f, 23.0f, 32.0f, 22.0f, 44.0f, 53.0f};
    const float x = i < 6 ? xs[i] : 10.0f + 8.0f * static_cast<float>(i);
    TDrawParams params(TVec2(x, 12.0f + 5.0f * static_cast<float>(i % 3)), 1.0f, 1.0f, 0);
    TDrawParams turned;
    turned.transform.Rotate(0.3f + 0.7f * static_cast<float>(i));
    return turned.Combine(params);
}

class StillLayerTest : public ::testing::Test {
protected:
    // The backdrop, a picture drawn in `colour` over the whole screen.
    void Backdrop(uint32_t colour)
    {
        if (!backdrop || backdropColour != colour)
            backdrop = sprite_test::SolidTexture(64, 48, colour);
        backdropColour = colour;
        rig.renderer->DrawTexture(backdrop, TDrawParams(TVec2(32.0f, 24.0f), 1.0f, 1.0f, 0));
    }

    void DrawPictures(size_t from, size_t to)
    {
        for (size_t i = from; i < to; ++i)
            rig.renderer->DrawTexture(picture, PictureParams(i));
    }

    TRect Bounds(size_t count)
    {
        TRect bounds(1000, 1000, -1000, -1000);
        for (size_t i = 0; i < count; ++i) {
            TRect one;
            auto sprite = TSprite::Create(0, picture);
            sprite->GetBounds(one, PictureParams(i), 0);
            bounds.Union(bounds, TRect(one.left - 2, one.top - 2, one.right + 2, one.bottom + 2));
        }
        return bounds;
    }

    // A frame with `count` pictures drawn through the layer, then one drawn
    // plainly; both frames' pixels, and the ranges the layer drew.
    struct Frames {
        platform::Surface layered;
        platform::Surface plain;
        std::vector<std::pair<size_t, size_t>> drawn;
    };
    Frames Draw(uint32_t colour, size_t count, const TRect& clip = TRect(0, 0, 64, 48))
    {
        Frames frames;
        rig.renderer->PushClipRect(clip);
        rig.Frame([&] {
            Backdrop(colour);
            layer.Draw(count, Bounds(count), [&](size_t from, size_t to) {
                frames.drawn.push_back({from, to});
                DrawPictures(from, to);
            });
        });
        frames.layered = rig.LastFrame();
        rig.Frame([&] {
            Backdrop(colour);
            DrawPictures(0, count);
        });
        frames.plain = rig.LastFrame();
        rig.renderer->PopClipRect();
        return frames;
    }

    ScreenRig rig{64, 48};
    std::shared_ptr<TTexture> picture = Picture();
    std::shared_ptr<TTexture> backdrop;
    uint32_t backdropColour = 0;
    TStillLayer layer;
};

// The frames' pixels inside the clip (outside it the screen keeps what
// earlier frames left).
bool SameFrames(const platform::Surface& a, const platform::Surface& b, const TRect& clip = TRect(0, 0, 64, 48))
{
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return false;
    for (int y = clip.top; y < clip.bottom; ++y)
        for (int x = clip.left; x < clip.right; ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

TEST_F(StillLayerTest, GivesThePlainFrameWhileDrawingOnlyWhatItMust)
{
    using Drawn = std::vector<std::pair<size_t, size_t>>;
    struct Step {
        const char* what;
        uint32_t backdrop;
        size_t count;
        Outcome outcome;
        Drawn drawn;
    };
    const Step steps[] = {
        {"nothing at rest yet", 0xFF204060u, 0, Outcome::kDrawn, {}},
        {"the first pictures: drawn and kept", 0xFF204060u, 3, Outcome::kKept, {{0, 3}}},
        {"the same pixels under them: put back", 0xFF204060u, 3, Outcome::kReplayed, {}},
        {"again", 0xFF204060u, 3, Outcome::kReplayed, {}},
        {"one more, inside the rectangle: only it is drawn", 0xFF204060u, 4, Outcome::kReplayed, {{3, 4}}},
        {"and then kept with the others", 0xFF204060u, 4, Outcome::kReplayed, {}},
        {"other pixels under them: all drawn again", 0xFF806040u, 4, Outcome::kKept, {{0, 4}}},
        {"kept over the new ones", 0xFF806040u, 4, Outcome::kReplayed, {}},
        {"pictures beyond the rectangle: it grows, and only they are drawn",
         0xFF806040u,
         6,
         Outcome::kReplayed,
         {{4, 6}}},
        {"the grown rectangle put back", 0xFF806040u, 6, Outcome::kReplayed, {}},
        {"other pixels under the grown part: all drawn again", 0xFF80FF40u, 6, Outcome::kKept, {{0, 6}}},
        {"fewer pictures than kept: all drawn again", 0xFF806040u, 2, Outcome::kKept, {{0, 2}}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const Frames frames = Draw(step.backdrop, step.count);
        EXPECT_TRUE(SameFrames(frames.layered, frames.plain));
        EXPECT_EQ(layer.GetLastOutcome(), step.outcome);
        EXPECT_EQ(frames.drawn, step.drawn);
    }
}

TEST_F(StillLayerTest, KeepsToTheClipRectangle)
{
    // The layer reaches beyond the clip: what it keeps and puts back stays
    // within the clip, and a clip that lets more through redraws.
    const TRect narrow(10, 8, 40, 30);
    for (int i = 0; i < 2; ++i) {
        const Frames frames = Draw(0xFF204060u, 5, narrow);
        EXPECT_TRUE(SameFrames(frames.layered, frames.plain, narrow));
    }
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kReplayed);
    const Frames wide = Draw(0xFF204060u, 5);
    EXPECT_TRUE(SameFrames(wide.layered, wide.plain));
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kKept);
}

TEST_F(StillLayerTest, DrawsPlainlyWhereTheFramesPixelsAreNotToBeTaken)
{
    Draw(0xFF204060u, 3);
    ASSERT_EQ(layer.GetLastOutcome(), Outcome::kKept);

    // Draws being watched must all be made.
    int watched = 0;
    rig.renderer->SetDrawObserver([&watched](int32_t, const TVertexArray&) { ++watched; });
    const Frames frames = Draw(0xFF204060u, 3);
    rig.renderer->SetDrawObserver(nullptr);
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kDrawn);
    EXPECT_EQ(frames.drawn, (std::vector<std::pair<size_t, size_t>>{{0, 3}}));
    EXPECT_TRUE(SameFrames(frames.layered, frames.plain));
    EXPECT_GT(watched, 0);
    // What was kept is still good afterwards.
    const Frames after = Draw(0xFF204060u, 3);
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kReplayed);
    EXPECT_TRUE(after.drawn.empty());
    EXPECT_TRUE(SameFrames(after.layered, after.plain));

    // Outside a frame: drawn (to no effect), nothing kept.
    int calls = 0;
    layer.Draw(3, Bounds(3), [&](size_t, size_t) { ++calls; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kDrawn);

    // Wholly outside the screen.
    rig.Frame([&] { layer.Draw(1, TRect(100, 100, 120, 120), [&](size_t, size_t) { ++calls; }); });
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(layer.GetLastOutcome(), Outcome::kDrawn);
}

}  // namespace
