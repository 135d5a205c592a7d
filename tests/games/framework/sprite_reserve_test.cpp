// A sprite reserve makes sprites ready, and lets sprites go, only in an
// update that follows no key.
#include "games/framework/sprite_reserve.h"

#include <gtest/gtest.h>

#include <memory>

#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

TEST(SpriteReserveTest, MakesReadyAndLetsGoBetweenKeys)
{
    game_test::GameRig rig;
    rig.StubAnimation("games/test/walker", 3, 20, 20, 0xFF808080u);
    int made = 0;
    KSpriteReserve reserve([&made](const TSharedString& animation) {
        ++made;
        std::shared_ptr<TAnimatedSprite> sprite = TAnimatedSprite::Create(0);
        if (std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get(animation, "", ""))
            sprite->SetTexture(texture);
        return sprite;
    });
    const TSharedString walker("games/test/walker.xml");
    const TSharedString missing("games/test/missing.xml");

    // Nothing is made ready for an animation never taken; the first is made
    // when it is taken.
    reserve.Tend();
    EXPECT_EQ(made, 0);
    std::shared_ptr<TAnimatedSprite> first = reserve.Take(walker);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(made, 1);
    // The update of a key's frame makes nothing; the next does.
    reserve.OnKey();
    reserve.Tend();
    EXPECT_EQ(reserve.GetReady(walker), nullptr);
    reserve.Tend();
    std::shared_ptr<TAnimatedSprite> ready = reserve.GetReady(walker);
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(made, 2);
    EXPECT_FALSE(ready->IsPlaying(0));
    EXPECT_EQ(reserve.Take(walker), ready);
    EXPECT_EQ(reserve.GetReady(walker), nullptr);
    ready->Play("DoAnim");
    EXPECT_TRUE(ready->IsPlaying(0));
    // Without one ready, a new one.
    EXPECT_NE(reserve.Take(walker), nullptr);
    EXPECT_EQ(made, 3);

    // Let go, a sprite stops at once and is held until an update after no
    // key.
    std::weak_ptr<TAnimatedSprite> gone = ready;
    reserve.LetGo(ready);
    EXPECT_FALSE(ready->IsPlaying(0));
    ready.reset();
    reserve.OnKey();
    reserve.Tend();
    EXPECT_FALSE(gone.expired());
    reserve.Tend();
    EXPECT_TRUE(gone.expired());
    // One still held elsewhere stays, its scripts gone: it can play again.
    reserve.LetGo(first);
    reserve.Tend();
    first->Play("DoAnim");
    EXPECT_TRUE(first->IsPlaying(0));

    // An animation that does not load: a sprite that plays nothing, ready
    // all the same.
    EXPECT_EQ(reserve.Take(missing)->GetTexture(), nullptr);
    reserve.Tend();
    std::shared_ptr<TAnimatedSprite> blank = reserve.GetReady(missing);
    ASSERT_NE(blank, nullptr);
    blank->Play("DoAnim");
    EXPECT_FALSE(blank->IsPlaying(0));
}

}  // namespace
