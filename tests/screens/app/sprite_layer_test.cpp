// The sprite layer: made from script tables ("RSpriteLayer"); its kind test
// (not an RWindow); sprites drawn in the layer's coordinates over its
// picture; the frames its animated sprites ask for; an animated sprite
// framed at two clock times.
#include "screens/app/sprite_layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"
#include "tests/ui/widget_test_support.h"
#include "ui/animation_script_host.h"

namespace {

using widget_test::MarkedPixels;
using widget_test::WidgetRig;

// Four 8 x 8 frames side by side: red, green, blue, yellow.
constexpr uint32_t kFrameColours[4] = {0xFFE02020u, 0xFF20C020u, 0xFF2040E0u, 0xFFE0E020u};

class SpriteLayerTest : public ::testing::Test {
protected:
    SpriteLayerTest()
    {
        InstallAnimationScripts();
        rig.ui.manager->RegisterWindowType("RSpriteLayer", &RSpriteLayer::Create);
        rig.AddPicture("layer.png", 60, 40, MarkedPixels(60, 40, 0xFF807060u));
        std::vector<uint32_t> atlas(32 * 8);
        for (size_t i = 0; i < atlas.size(); ++i)
            atlas[i] = kFrameColours[(i % 32) / 8];
        rig.AddPicture("anim/atlas.png", 32, 8, atlas);
        // The default animation: each frame for 60 ms, the registration
        // point at the frame's top left.
        std::vector<sprite_test::AnmFrame> frames(4);
        for (int i = 0; i < 4; ++i) {
            frames[static_cast<size_t>(i)].x = i * 8;
            frames[static_cast<size_t>(i)].w = 8;
            frames[static_cast<size_t>(i)].h = 8;
        }
        rig.files.Add("anim/blink.anm", sprite_test::MakeAnm(2, "atlas.png", frames));
    }
    ~SpriteLayerTest() override { SetAnimationScriptFactory(nullptr); }

    RSpriteLayer* Make(const std::string& fields)
    {
        return rig.Make<RSpriteLayer>(rig.ui.root, "RSpriteLayer{ name = 'layer', " + fields + " }()", "layer");
    }
    // Moves the clock on and runs the platform's tasks (the animations).
    void Advance(uint32_t milliseconds)
    {
        rig.now += milliseconds;
        rig.running.platform->GetTaskList().Update(TTaskList::kModeNormal);
    }

    WidgetRig rig;
};

TEST_F(SpriteLayerTest, ScriptsCreateItAndItIsNoColourWindow)
{
    RSpriteLayer* layer = Make("x = 10, y = 10, w = 60, h = 40");
    ASSERT_NE(layer, nullptr);
    EXPECT_STREQ(layer->GetClassName(), "RSpriteLayer");
    EXPECT_TRUE(layer->IsKindOf(RSpriteLayer::GetClassId()));
    EXPECT_TRUE(layer->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(layer->IsKindOf(RWindow::GetClassId()));
    EXPECT_FALSE(layer->IsKindOf(TImage::GetClassId()));
    ASSERT_NE(layer->GetRootSprite(), nullptr);
    EXPECT_EQ(layer->GetRootSprite()->GetLayer(), 0);
    EXPECT_EQ(layer->GetRootSprite()->GetTexture(), nullptr);
    layer->AddSprite(nullptr);
    EXPECT_TRUE(layer->GetRootSprite()->GetChildren().empty());
}

// A drawn layer asks for nothing more; an animated sprite in it asks for the
// layer's part of the screen whenever it shows something new (another frame
// or alpha, the end of its animation), and nothing once the layer is gone.
TEST_F(SpriteLayerTest, AnimatedSpritesAskForTheLayersPartWhenTheyChange)
{
    RSpriteLayer* layer = Make("x = 10, y = 20, w = 60, h = 40");
    ASSERT_NE(layer, nullptr);
    auto still = TSprite::Create(0, sprite_test::SolidTexture(6, 6, 0xFFFFFFFFu));
    layer->AddSprite(still);
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/blink", "", ""));
    layer->AddSprite(sprite);
    TWindowManager& manager = *rig.ui.manager;
    rig.Settle();
    rig.Settle();  // a drawn layer asks for no other frame

    const struct {
        const char* what;
        std::function<void()> act;
        bool asks;
    } steps[] = {
        {"the frame it shows", [&] { sprite->SetCurrentFrame(0); }, false},
        {"another frame", [&] { sprite->SetCurrentFrame(2); }, true},
        {"the alpha it has", [&] { sprite->LuaSetAlpha(sprite->GetDrawParams().alpha); }, false},
        {"another alpha", [&] { sprite->LuaSetAlpha(0.5f); }, true},
        {"a played frame",
         [&] {
             sprite->Play("DoAnim");
             rig.Settle();
             Advance(60);
         },
         true},
        {"the end of the animation",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 rig.Settle();
                 Advance(60);
             }
             ASSERT_FALSE(sprite->IsPlaying(-1));
         },
         true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        rig.Settle();
        step.act();
        EXPECT_EQ(manager.IsInvalidated(), step.asks);
        if (step.asks) {
            EXPECT_FALSE(manager.IsWholeScreenInvalidated());
            EXPECT_EQ(manager.GetInvalidRect(), TRect(10, 20, 70, 60));
        }
    }

    // The layer goes; its sprite lives on and asks for nothing.
    layer->GetParent()->RemoveChild(layer);
    manager.DeleteLater(layer);
    manager.FlushDeletions();
    rig.Settle();
    sprite->SetCurrentFrame(3);
    EXPECT_FALSE(manager.IsInvalidated());
}

TEST_F(SpriteLayerTest, SpritesDrawInTheLayersCoordinatesOverItsPicture)
{
    RSpriteLayer* layer = Make("x = 20, y = 30, image = 'layer.png', bgcolor = {0, 0, 0, 0.5}");
    ASSERT_NE(layer, nullptr);
    auto square = TSprite::Create(0, sprite_test::SolidTexture(6, 6, 0xFFFFFFFFu));
    // The texture is placed by its centre: (10, 10) is its middle.
    square->GetDrawParams() = TDrawParams(TVec2(10.0f, 10.0f), 1.0f, 1.0f, 0);
    layer->AddSprite(square);
    const platform::Surface& frame = rig.DrawFrame(TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(frame.Pixel(30, 40) & 0xFFFFFF, 0xFFFFFFu) << "the sprite, over the darkened picture";
    EXPECT_EQ(frame.Pixel(40, 50) & 0xFFFFFF, 0x403830u) << "the picture under the half-black colour";
}

TEST_F(SpriteLayerTest, FramesOfAnAnimatedSpriteAtTwoClockTimes)
{
    RSpriteLayer* layer = Make("x = 10, y = 10, image = 'layer.png'");
    ASSERT_NE(layer, nullptr);
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(TAnimatedTexture::Get("anim/blink", "", ""));
    ASSERT_NE(sprite->GetAnimatedTexture(), nullptr);
    sprite->GetDrawParams() = TDrawParams(TVec2(20.0f, 12.0f), 1.0f, 2.0f, 0);
    layer->AddSprite(sprite);
    sprite->Play("DoAnim");
    const TColorF background(0.9f, 0.9f, 0.9f, 1.0f);
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(background), "sprite_layer_0ms", "screens"));
    Advance(60);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(background), "sprite_layer_60ms", "screens"));
}

}  // namespace
