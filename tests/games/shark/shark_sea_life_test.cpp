// The shark race's sea life on the staged art, updated by hand every 20 ms
// of game time: swimmers that speed up as they go and wait at their start,
// the seahorse's zigzag, the shark's dive and its pictures, and the frame
// animations' steps.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "games/shark/shark_sea_life.h"
#include "render/animated_sprite.h"
#include "tests/games/shark/shark_test_support.h"

namespace {

using namespace TolvaGames;

class SharkSeaLifeTest : public ::testing::Test {
protected:
    SharkSeaLifeTest()
    {
        shark_test::StageSharkArt(rig.screen);
        game = rig.AddGame<game_test::SceneGame>();
    }

    // Updates `object` every 20 ms from `from` while `going` holds, at most
    // `limit` ms; the time of the last update.
    template <class Object, class Going> int32_t Swim(Object& object, int32_t from, int32_t limit, Going going)
    {
        int32_t t = from;
        while (going() && t - from < limit) {
            t += 20;
            object.Update(t);
        }
        return t;
    }

    game_test::GameRig rig;
    game_test::SoundLog sounds;
    KGame* game = nullptr;
};

TEST_F(SharkSeaLifeTest, TheRayCrossesFasterAndFasterAndWaitsAtItsStart)
{
    std::shared_ptr<KRay> ray = KRay::Create(game);
    EXPECT_EQ(ray->GetPosition(), TVec2(-250.0f, 50.0f));
    ray->Update(20);
    EXPECT_EQ(ray->GetPosition(), TVec2(-250.0f, 50.0f)) << "idle until set off";

    // Set off at game time 0: each update moves it by the velocity times
    // the time since then, so it passes x 1200 on the update at 1.7 s.
    ray->OnCorrect("a");
    ray->Update(20);
    EXPECT_FLOAT_EQ(ray->GetPosition().x, -250.0f + 0.4f);
    ray->Update(40);
    EXPECT_FLOAT_EQ(ray->GetPosition().x, -250.0f + 0.4f + 0.8f);
    const int32_t back = Swim(*ray, 40, 5000, [&] { return ray->IsActive(); });
    EXPECT_EQ(back, 1700);
    EXPECT_EQ(ray->GetPosition(), TVec2(-250.0f, 50.0f)) << "back at its start";
    ray->Update(1720);
    EXPECT_EQ(ray->GetPosition(), TVec2(-250.0f, 50.0f));

    // Set off again at 2000: slow again, from the new set-off.
    rig.MoveTimer(2000);
    ASSERT_EQ(game->GetElapsedTime(), 2000);
    ray->OnCorrect("a");
    ray->Update(2020);
    EXPECT_FLOAT_EQ(ray->GetPosition().x, -250.0f + 0.4f);

    // Already swimming: a key at 3000 does not restart it.
    rig.MoveTimer(1000);
    ray->OnCorrect("a");
    const float before = ray->GetPosition().x;
    ray->Update(3020);
    EXPECT_FLOAT_EQ(ray->GetPosition().x - before, 20.0f * 1.02f);
}

TEST_F(SharkSeaLifeTest, EachSwimmerKeepsItsPathAndPlaysInItsWindow)
{
    struct Case {
        const char* name;
        std::shared_ptr<KSharkSwimmer> swimmer;
        TVec2 start;
        float vy;    // pixels a second of the first moves
        float left;  // the window of x where DoAnim starts again
        float right;
    };
    const std::vector<Case> cases = {
        {"ray", KRay::Create(game), TVec2(-250.0f, 50.0f), 8.0f, 200.0f, 250.0f},
        {"whale", KWhale::Create(game), TVec2(-250.0f, 350.0f), -1.0f, 200.0f, 250.0f},
        {"school", KSchool::Create(game), TVec2(-250.0f, 350.0f), 0.0f, 500.0f, 550.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.swimmer->GetPosition(), c.start);
        const int32_t setOff = game->GetElapsedTime();
        c.swimmer->OnCorrect("a");
        c.swimmer->Update(setOff + 1000);
        EXPECT_FLOAT_EQ(c.swimmer->GetPosition().x, c.start.x + 20.0f);
        EXPECT_FLOAT_EQ(c.swimmer->GetPosition().y, c.start.y + c.vy);
        // Inside its window every update starts the animation again: it
        // shows its first frame; past it the animation runs to its end.
        int32_t t = setOff + 1000;
        bool inside = false;
        while (c.swimmer->IsActive()) {
            t += 20;
            c.swimmer->Update(t);
            rig.Step(20);
            const float x = c.swimmer->GetPosition().x;
            if (x > c.left && x < c.right) {
                inside = true;
                EXPECT_EQ(c.swimmer->GetSprite()->GetCurrentFrame(), 0) << x;
            }
        }
        EXPECT_TRUE(inside);
        EXPECT_EQ(c.swimmer->GetSprite()->GetCurrentFrame(), c.swimmer->GetSprite()->GetFrameCount() - 1)
            << "rests on its last frame";
        EXPECT_EQ(c.swimmer->GetPosition(), c.start);
    }
}

TEST_F(SharkSeaLifeTest, TheSeahorseZigzagsByBandsOfX)
{
    struct Case {
        float x;
        float vy;
    };
    // The vertical speed before is 0.5: kept where no band holds x.
    const Case cases[] = {{25.0f, 1.0f}, {75.0f, 0.5f},  {125.0f, -1.0f}, {50.0f, 0.5f},   {1025.0f, 1.0f},
                          {0.0f, 0.5f},  {-30.0f, 0.5f}, {925.0f, -1.0f}, {1050.0f, 0.5f}, {1100.0f, 0.5f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(KSeahorse::ZigzagVelocity(c.x, 0.5f, 1.0f), c.vy) << c.x;

    // The swimming seahorse turns as it crosses the bands.
    std::shared_ptr<KSeahorse> seahorse = KSeahorse::Create(game);
    EXPECT_EQ(seahorse->GetPosition(), TVec2(-250.0f, 250.0f));
    seahorse->OnCorrect("a");
    int32_t t = 0;
    while (seahorse->GetPosition().x < 110.0f) {
        t += 20;
        seahorse->Update(t);
        if (seahorse->GetPosition().x > 0.0f && seahorse->GetPosition().x < 50.0f) {
            EXPECT_FLOAT_EQ(seahorse->GetVelocityY(), 1.0f);
        }
    }
    while (seahorse->GetPosition().x < 100.0f || seahorse->GetPosition().x > 150.0f) {
        t += 20;
        seahorse->Update(t);
    }
    EXPECT_FLOAT_EQ(seahorse->GetVelocityY(), -1.0f);
}

TEST_F(SharkSeaLifeTest, TheSharkDivesPastInAboutEightSecondsCyclingItsPictures)
{
    std::shared_ptr<KShark> shark = KShark::Create(game, nullptr);
    EXPECT_EQ(shark->GetPosition(), TVec2(500.0f, -350.0f));
    shark->OnCorrect("a");
    // Every 20 ms: 4 px down; a new picture on the update after more than
    // 100 ms (every 120 ms), 5 back to 1.
    std::vector<int> pictures = {shark->GetPictureIndex()};
    int32_t t = 0;
    while (shark->IsActive() && t < 20000) {
        t += 20;
        shark->Update(t);
        if (pictures.back() != shark->GetPictureIndex())
            pictures.push_back(shark->GetPictureIndex());
        if (t == 120) {
            EXPECT_EQ(shark->GetPictureIndex(), 2);
        }
    }
    EXPECT_EQ(t, 7760) << "from -350 past 1200 at 200 px a second";
    EXPECT_EQ(shark->GetPosition(), TVec2(500.0f, -350.0f));
    ASSERT_GE(pictures.size(), 6u);
    EXPECT_EQ(std::vector<int>(pictures.begin(), pictures.begin() + 6), (std::vector<int>{1, 2, 3, 4, 5, 1}));

    // At another rate it dives in the same time: the step is the time since
    // the last update.
    rig.MoveTimer(static_cast<uint32_t>(t));
    shark->OnCorrect("a");
    const int32_t from = t;
    while (shark->IsActive() && t - from < 20000) {
        t += 50;
        shark->Update(t);
    }
    EXPECT_EQ(t - from, 7800);
}

TEST_F(SharkSeaLifeTest, TheSharkSoundsOnceEachDive)
{
    auto swimBy = TSound::Get("games/shark/sfx/Shark swim by.ogg", true, 1000);
    ASSERT_NE(swimBy, nullptr);
    std::shared_ptr<KShark> shark = KShark::Create(game, swimBy);
    sounds.lines.clear();
    shark->OnCorrect("a");
    shark->OnCorrect("b");
    EXPECT_EQ(sounds.lines, std::vector<std::string>{"play games/shark/sfx/Shark swim by.ogg 1000"});
}

TEST_F(SharkSeaLifeTest, FrameAnimationsStepEvery200MsAndEndTheirOwnWay)
{
    struct Case {
        const char* name;
        std::shared_ptr<KSharkFrames> frames;
        std::vector<int> pictures;  // after each 220 ms
    };
    const std::vector<Case> cases = {
        {"eat", KSharkEat::Create(game), {2, 3, 4, 5, 6, 6, 6}},
        {"treasure", KSharkTreasure::Create(game), {2, 3, 4, 5, 6, 7, 6, 7, 6}},
        {"water", KWaterAnim::Create(game), {2, 3, 4, 1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.frames->GetPictureIndex(), 1);
        int previous = 1;
        int32_t t = 0;
        for (int expected : c.pictures) {
            // Ten updates gather 200 ms: not above it yet.
            for (int i = 0; i < 10; ++i) {
                t += 20;
                c.frames->Update(t);
            }
            EXPECT_EQ(c.frames->GetPictureIndex(), previous) << t;
            t += 20;
            c.frames->Update(t);
            EXPECT_EQ(c.frames->GetPictureIndex(), expected) << t;
            previous = expected;
        }
    }
}

TEST_F(SharkSeaLifeTest, AFrameAnimationLongHiddenStepsOnItsFirstUpdate)
{
    // Made at game time 0, first updated at 5000: one step, the rest of the
    // time dropped.
    std::shared_ptr<KSharkEat> eat = KSharkEat::Create(game);
    eat->Update(5000);
    EXPECT_EQ(eat->GetPictureIndex(), 2);
    eat->Update(5020);
    EXPECT_EQ(eat->GetPictureIndex(), 2);
}

}  // namespace
