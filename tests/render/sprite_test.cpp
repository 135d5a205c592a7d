// Sprites: drawing order by layer, re-sorting and re-parenting, bounds, the
// pixel-exact hit test and the count of living sprites.
#include "render/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/settings.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"

namespace {

using sprite_test::ScreenRig;
using sprite_test::SolidTexture;

// Formats a rectangle as "left,top,right,bottom" so that a failed check prints all four sides in
// one string.
std::string RectText(const TRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Draw parameters that differ only in position; the other three arguments are the same as in every
// other call of this file, so the cases below change only what they name.
TDrawParams At(float x, float y)
{
    return TDrawParams(TVec2(x, y), 1.0f, 1.0f, 0);
}

class SpriteTest : public ::testing::Test {
protected:
    // A 48 x 48 headless screen. It also sets the platform timer and resets the file system, so
    // each test starts from the same state.
    ScreenRig rig{48, 48};
};

TEST_F(SpriteTest, ChildrenOnNegativeLayersDrawBehindThePictureTheOthersInFront)
{
    // Overlapping squares: the parent's red square, a green one on layer -1
    // down and right, a blue one on layer 0 up and left, a translucent white
    // one on layer 2 over the middle.
    auto parent = TSprite::Create(0, SolidTexture(16, 16, 0xFFFF0000));
    // Placement of each square: the parent at (24, 24) covers 16 to 31. The layer -1 child is
    // offset (8, 8) from it, so it is centred on (32, 32) and covers 24 to 39. The layer 0 child
    // is centred on (16, 16) and covers 8 to 23. The layer 2 child is centred on (24, 24) and
    // covers 20 to 27.
    auto behind = TSprite::Create(-1, SolidTexture(16, 16, 0xFF00FF00));
    auto front = TSprite::Create(0, SolidTexture(16, 16, 0xFF0000FF));
    auto top = TSprite::Create(2, SolidTexture(8, 8, 0x80FFFFFF));
    // Added out of order: the list sorts itself.
    parent->AddChild(top);
    parent->AddChild(front);
    parent->AddChild(behind);
    parent->GetDrawParams() = At(24, 24);
    behind->GetDrawParams() = At(8, 8);
    front->GetDrawParams() = At(-8, -8);
    top->GetDrawParams() = At(0, 0);
    ASSERT_EQ(parent->GetChildren().size(), 3u);
    // Children are ordered by layer: -1, then 0, then 2. This follows from the layers, not from
    // the order of the AddChild calls.
    EXPECT_EQ(parent->GetChildren()[0], behind);
    EXPECT_EQ(parent->GetChildren()[1], front);
    EXPECT_EQ(parent->GetChildren()[2], top);

    rig.Frame([&] { parent->Draw(TDrawParams(), -1); });
    EXPECT_EQ(rig.Pixel(30, 30), 0xFFFF0000u) << "the parent covers the layer -1 child";
    // Pixel (36, 36) lies outside the parent's square, which ends at 31, so only green reaches it.
    EXPECT_EQ(rig.Pixel(36, 36), 0xFF00FF00u);
    EXPECT_EQ(rig.Pixel(18, 18), 0xFF0000FFu) << "the layer 0 child covers the parent";
    EXPECT_TRUE(raster_test::MatchesGolden(rig.LastFrame(), "layers", "sprites"));

    // Depth 0 draws the parent alone; an invisible sprite draws nothing.
    rig.Frame([&] { parent->Draw(TDrawParams(), 0); });
    EXPECT_EQ(rig.Pixel(36, 36), 0xFF000000u);
    EXPECT_EQ(rig.Pixel(18, 18), 0xFFFF0000u);
    parent->SetVisible(false);
    rig.Frame([&] { parent->Draw(TDrawParams(), -1); });
    EXPECT_EQ(rig.Pixel(24, 24), 0xFF000000u);
    EXPECT_EQ(rig.Pixel(36, 36), 0xFF000000u);
}

// Three siblings share layer 1. Moving one of them must not change the relative order of the other
// two.
TEST_F(SpriteTest, SetLayerResortsSiblingsStably)
{
    auto parent = TSprite::Create(0);
    auto first = TSprite::Create(1);
    auto second = TSprite::Create(1);
    auto third = TSprite::Create(1);
    parent->AddChild(first);
    parent->AddChild(second);
    parent->AddChild(third);
    EXPECT_EQ(parent->GetChildren(), (std::vector<std::shared_ptr<TSprite>>{first, second, third}));

    first->SetLayer(2);
    // Layer 2 is now the highest, so first moves to the end. Second and third keep the order in
    // which they were added.
    EXPECT_EQ(parent->GetChildren(), (std::vector<std::shared_ptr<TSprite>>{second, third, first}));
    third->SetLayer(-5);
    // Layer -5 puts third at the front. Second still comes before first, as before.
    EXPECT_EQ(parent->GetChildren(), (std::vector<std::shared_ptr<TSprite>>{third, second, first}));
    EXPECT_EQ(third->GetLayer(), -5);
}

TEST_F(SpriteTest, ReparentingMovesTheChildAndKeepsItAlive)
{
    auto a = TSprite::Create(0);
    auto b = TSprite::Create(0);
    std::weak_ptr<TSprite> child;
    {
        auto made = TSprite::Create(0);
        child = made;
        a->AddChild(made);
    }
    ASSERT_FALSE(child.expired()) << "the parent holds its child";
    EXPECT_EQ(child.lock()->GetParent(), a.get());

    // AddChild on another parent takes the child out of a's list and points GetParent at b.
    b->AddChild(child.lock());
    EXPECT_TRUE(a->GetChildren().empty());
    ASSERT_EQ(b->GetChildren().size(), 1u);
    EXPECT_EQ(child.lock()->GetParent(), b.get());

    b->AddChild(child.lock());
    EXPECT_EQ(b->GetChildren().size(), 1u) << "adding again changes nothing";
    // A no longer owns the child, so RemoveChild on a reports false.
    EXPECT_FALSE(a->RemoveChild(child.lock()));

    // The parent's list holds the only reference: removing the child ends it.
    EXPECT_TRUE(b->RemoveChild(b->GetChildren().front()));
    EXPECT_TRUE(child.expired());
}

TEST_F(SpriteTest, RemovingAllChildrenAndDyingDetachChildren)
{
    auto parent = TSprite::Create(0);
    auto kept = TSprite::Create(0);
    parent->AddChild(kept);
    parent->AddChild(TSprite::Create(0));
    parent->RemoveAllChildren();
    EXPECT_TRUE(parent->GetChildren().empty());
    EXPECT_EQ(kept->GetParent(), nullptr);

    parent->AddChild(kept);
    parent.reset();
    // When the parent is destroyed, the child's parent pointer is cleared. A dangling pointer
    // would otherwise be left here.
    EXPECT_EQ(kept->GetParent(), nullptr) << "a dead parent leaves no pointer behind";
}

TEST_F(SpriteTest, Bounds)
{
    auto texture = SolidTexture(64, 32, 0xFFFFFFFF);
    struct Case {
        const char* name;
        TDrawParams own;
        bool textured;
        const char* expected;
    };
    // A 64 x 32 texture centred on (100, 100) gives 100 - 32 = 68 and 100 - 16 = 84. With an
    // explicit centre point of (10, 4), the top-left corner becomes (90, 96) instead.
    TDrawParams centred = At(100, 100);
    centred.flags = TDrawParams::kUseCentre;
    centred.centre = TVec2(10, 4);
    TDrawParams source = At(100, 100);
    source.flags = TDrawParams::kUseSourceRect;
    source.sourceRect = TRect(0, 0, 10, 20);
    // Both sides are doubled: 128 x 64 around (100, 100) gives 36..164 by 68..132. The "nothing"
    // case, which has no texture, yields a rectangle whose left is greater than its right.
    const TDrawParams scaled(TVec2(100, 100), 1.0f, 2.0f, 0);
    // Left is 10.75 - 32 = -21.25, which becomes -21. Top is -10.75 - 16 = -26.75, which becomes
    // -26. Right 42.75 becomes 42, and bottom 5.25 becomes 5.
    TDrawParams fractional = At(10.75f, -10.75f);
    const Case cases[] = {
        {"nothing", At(100, 100), false, "10000000,10000000,-10000000,-10000000"},
        {"centred on the position", At(100, 100), true, "68,84,132,116"},
        {"placed by the centre point", centred, true, "90,96,154,128"},
        {"source rectangle", source, true, "95,90,105,110"},
        {"scaled", scaled, true, "36,68,164,132"},
        {"truncated toward zero", fractional, true, "-21,-26,42,5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = TSprite::Create(0, c.textured ? texture : nullptr);
        sprite->GetDrawParams() = c.own;
        TRect bounds;
        sprite->GetBounds(bounds, TDrawParams(), -1);
        EXPECT_EQ(RectText(bounds), c.expected);
        sprite->SetVisible(false);
        sprite->GetBounds(bounds, TDrawParams(), -1);
        EXPECT_EQ(RectText(bounds), c.expected) << "visibility plays no part";
    }
}

TEST_F(SpriteTest, BoundsUniteTheChildrenDownToTheDepth)
{
    auto parent = TSprite::Create(0, SolidTexture(10, 10, 0xFFFFFFFF));
    parent->GetDrawParams() = At(10, 10);
    auto child = TSprite::Create(0, SolidTexture(64, 32, 0xFFFFFFFF));
    child->GetDrawParams() = At(100, 100);
    auto grandchild = TSprite::Create(0, SolidTexture(2, 2, 0xFFFFFFFF));
    grandchild->GetDrawParams() = At(200, 0);
    parent->AddChild(child);
    child->AddChild(grandchild);

    TRect bounds;
    parent->GetBounds(bounds, TDrawParams(), 0);
    // Depth 0 counts the parent alone, a 10 x 10 square around (10, 10). Depth 1 adds the child at
    // (10 + 100, 10 + 100), which spans 78..142 by 94..126.
    EXPECT_EQ(RectText(bounds), "5,5,15,15");
    parent->GetBounds(bounds, TDrawParams(), 1);
    EXPECT_EQ(RectText(bounds), "5,5,142,126");
    parent->GetBounds(bounds, TDrawParams(), -1);
    // The grandchild's position is relative to the child at (110, 110). It therefore sits at (310,
    // 110), and its 2 x 2 square reaches 311 on the right.
    EXPECT_EQ(RectText(bounds), "5,5,311,126");
    // Under a parent record the whole tree moves.
    parent->GetBounds(bounds, At(-5, 1), -1);
    // The parent record's offset of (-5, 1) moves every side by the same amount: 5 - 5 = 0 and 311
    // - 5 = 306.
    EXPECT_EQ(RectText(bounds), "0,6,306,127");
}

TEST_F(SpriteTest, HitTestPixelReadsTheDrawnAlpha)
{
    // A 16 x 16 picture, opaque but for a transparent 4 x 4 hole at its
    // pixels (4, 4) to (7, 7); drawn centred on (20, 20), so the hole covers
    // the screen pixels (16, 16) to (19, 19).
    std::shared_ptr<TTexture> texture = TTexture::Create(16, 16, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(texture->Lock(pixels, pitch));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            pixels[y * pitch + x] = (x >= 4 && x < 8 && y >= 4 && y < 8) ? 0x00000000u : 0xFF336699u;
    texture->Unlock();
    auto sprite = TSprite::Create(0, texture);
    // The picture covers screen pixels 12 to 27. Pixel 28 is the first one outside it.
    sprite->GetDrawParams() = At(20, 20);

    struct Case {
        int x, y, threshold;
        bool hit;
    };
    // A threshold of -1 tests only the bounds. A positive threshold needs the pixel's alpha to be
    // at least that value, so 255 passes on the opaque 0xFF pixels.
    const Case cases[] = {
        {17, 17, -1, true},  // bounds only: the hole counts
        {17, 17, 1, false},  // nothing drawn there
        {13, 13, 1, true},  {13, 13, 255, true}, {27, 27, 1, true}, {28, 20, -1, false},  // right edge is outside
        {11, 20, 1, false}, {12, 12, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + " threshold " + std::to_string(c.threshold));
        EXPECT_EQ(sprite->HitTestPixel(c.x, c.y, TDrawParams(), -1, c.threshold), c.hit);
    }

    // Half transparent: below the threshold of 200.
    auto faint = TSprite::Create(0, SolidTexture(8, 8, 0x80FFFFFF));
    faint->GetDrawParams() = At(10, 10);
    // The faint square's alpha is 0x80 = 128. That is at least 100 but less than 200.
    EXPECT_TRUE(faint->HitTestPixel(10, 10, TDrawParams(), -1, 100));
    EXPECT_FALSE(faint->HitTestPixel(10, 10, TDrawParams(), -1, 200));

    // Never hit: invisible, or without a texture, or while a frame is drawn.
    sprite->SetVisible(false);
    EXPECT_FALSE(sprite->HitTestPixel(13, 13, TDrawParams(), -1, -1));
    sprite->SetVisible(true);
    EXPECT_FALSE(TSprite::Create(0)->HitTestPixel(0, 0, TDrawParams(), -1, -1));
    ASSERT_TRUE(rig.renderer->BeginDraw());
    // HitTestPixel reports no hit while BeginDraw has started a frame that is not yet ended. Once
    // EndFrame runs, the same query hits again.
    EXPECT_FALSE(sprite->HitTestPixel(13, 13, TDrawParams(), -1, 1));
    rig.renderer->EndFrame();
    EXPECT_TRUE(sprite->HitTestPixel(13, 13, TDrawParams(), -1, 1));
}

TEST_F(SpriteTest, TheCountOfLivingSpritesIsPublished)
{
    // The count must be zero at the start. Every sprite made by earlier tests must already be gone
    // for the numbers below to hold.
    ASSERT_EQ(TSprite::GetLivingCount(), 0);
    auto a = TSprite::Create(0);
    auto b = TSprite::Create(0);
    auto c = TSprite::Create(0);
    EXPECT_EQ(GetConfig("current_sprite_count"), TSharedString("3"));
    b.reset();
    EXPECT_EQ(GetConfig("current_sprite_count"), TSharedString("2"));
    // Children count too and die with their parent.
    a->AddChild(TSprite::Create(0));
    EXPECT_EQ(GetConfig("current_sprite_count"), TSharedString("3"));
    // Destroying a takes its child with it, because a's list held the only reference. The count
    // drops by two, and only c remains.
    a.reset();
    EXPECT_EQ(GetConfig("current_sprite_count"), TSharedString("1"));
}

}  // namespace
