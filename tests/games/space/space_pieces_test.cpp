// The space game's ship and junk on the games' harness and stub art: the
// ship's aim, its turn (steps, an exact landing, the long way round), its
// shot cycle and its endings; the junk's seeded starts with their speeds and
// the time they take to reach the ship, its spin and its explosion.
#include "games/space/space_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "tests/games/space/space_test_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SceneGame;
using game_test::SoundLog;
using space_test::kPi;

const std::string kSpin = "play games/spacejunk/sfx/spin ship.ogg 1000";

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

class SpacePiecesTest : public ::testing::Test {
protected:
    SpacePiecesTest()
    {
        space_test::StubArt(rig);
        game = rig.AddGame<SceneGame>();
        ship = KSpaceShip::Create(game);
        game->AddObject(ship);
    }
    std::shared_ptr<KSpaceJunk> Junk()
    {
        std::shared_ptr<KSpaceJunk> junk = KSpaceJunk::Create(game, ship, 5);
        game->AddObject(junk);
        return junk;
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }

    GameRig rig;
    SoundLog sounds;
    SceneGame* game = nullptr;
    std::shared_ptr<KSpaceShip> ship;
};

// --- The ship --------------------------------------------------------------------

TEST_F(SpacePiecesTest, TheShipStartsPointingUpAndFacingLeft)
{
    // Built at rotation pi with the angle at 3 pi / 2: the first update turns
    // it from there.
    EXPECT_EQ(ship->GetState(), KSpaceShip::kTurning);
    EXPECT_FLOAT_EQ(ship->GetAngle(), 4.712389f);
    EXPECT_FLOAT_EQ(ship->GetTargetAngle(), 0.0f);
    const TMat3& m = ship->m_transform.transform;
    const TVec2 pivot = space_test::Through(128.0f, 128.0f, m);
    EXPECT_NEAR(pivot.x, 512.0f, 1e-3f);
    EXPECT_NEAR(pivot.y, 290.0f, 1e-3f);
    // The frame's right edge (where the guns are) lies left of the pivot.
    const TVec2 nose = space_test::Through(228.0f, 128.0f, m);
    EXPECT_NEAR(nose.x, 412.0f, 1e-3f);
    EXPECT_NEAR(nose.y, 290.0f, 1e-3f);
}

TEST_F(SpacePiecesTest, AimAtGivesTheDirectionFromThePivotClockwiseFromTheRight)
{
    struct Case {
        float x;
        float y;
        float angle;
    } const cases[] = {
        {512.0f, 500.0f, kPi / 2.0f},         // below
        {700.0f, 290.0f, 0.0f},               // right
        {512.0f, 100.0f, 3.0f * kPi / 2.0f},  // above
        {300.0f, 290.0f, kPi},                // left
        {612.0f, 390.0f, kPi / 4.0f},         // down and right
        {412.0f, 190.0f, 5.0f * kPi / 4.0f},  // up and left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        ship->AimAt(c.x, c.y);
        EXPECT_NEAR(ship->GetTargetAngle(), c.angle, 1e-5f);
        EXPECT_GE(ship->GetTargetAngle(), 0.0f);
        EXPECT_LT(ship->GetTargetAngle(), 2.0f * kPi);
    }
}

TEST_F(SpacePiecesTest, TheShipTurnsSixRadiansASecondAndLandsOnItsTarget)
{
    ship->m_angle = 1.0f;
    ship->m_target = 2.0f;
    ship->Update(100);
    EXPECT_NEAR(ship->GetAngle(), 1.6f, 1e-5f);
    EXPECT_EQ(ship->GetSprite()->GetCurrentFrame(), KSpaceShip::kTurningFrame);
    // Within one step: taken exactly, the frame at rest.
    ship->Update(200);
    EXPECT_EQ(ship->GetAngle(), 2.0f);
    EXPECT_EQ(ship->GetSprite()->GetCurrentFrame(), KSpaceShip::kRestFrame);
    // The transform follows the angle: a point right of the pivot turns
    // clockwise with it.
    const TVec2 nose = space_test::Through(228.0f, 128.0f, ship->m_transform.transform);
    EXPECT_NEAR(nose.x, 512.0f + 100.0f * std::cos(2.0f), 1e-3f);
    EXPECT_NEAR(nose.y, 290.0f + 100.0f * std::sin(2.0f), 1e-3f);

    // Down too.
    ship->m_target = 1.0f;
    ship->Update(300);
    EXPECT_NEAR(ship->GetAngle(), 1.4f, 1e-5f);
    EXPECT_EQ(ship->GetSprite()->GetCurrentFrame(), KSpaceShip::kTurningFrame);
}

TEST_F(SpacePiecesTest, TheTurnNeverWrapsAcrossZero)
{
    // From 6.1 to 0.2 the ship turns back through pi, about 5.9 radians: just
    // under a second at 6 rad/s.
    ship->m_angle = 6.1f;
    ship->m_target = 0.2f;
    float last = ship->GetAngle();
    int32_t time = 0;
    for (int step = 1; step <= 9; ++step) {
        time += 100;
        ship->Update(time);
        EXPECT_LT(ship->GetAngle(), last) << step;
        EXPECT_GT(ship->GetAngle(), 0.2f) << step;
        EXPECT_EQ(ship->GetSprite()->GetCurrentFrame(), KSpaceShip::kTurningFrame) << step;
        last = ship->GetAngle();
    }
    ship->Update(time + 100);
    EXPECT_EQ(ship->GetAngle(), 0.2f);
    EXPECT_EQ(ship->GetSprite()->GetCurrentFrame(), KSpaceShip::kRestFrame);
}

TEST_F(SpacePiecesTest, AShotLandsOnTheNextUpdateThenTheShipHoldsStill)
{
    std::shared_ptr<KSpaceJunk> junk = Junk();
    ship->m_angle = 1.0f;
    ship->m_target = 3.0f;
    ship->QueueShot(junk);
    EXPECT_EQ(ship->GetState(), KSpaceShip::kShotOrdered);
    EXPECT_EQ(junk->GetState(), KSpaceJunk::kFlying) << "not before the ship's update";

    ship->Update(20);
    EXPECT_EQ(junk->GetState(), KSpaceJunk::kExploding);
    EXPECT_EQ(ship->GetState(), KSpaceShip::kShotPause);
    EXPECT_EQ(ship->GetAngle(), 1.0f) << "no turn in the update that fires";

    // 200 ms still; the spin sound starts the next turn, in the same update.
    ship->Update(120);
    ship->Update(220);
    EXPECT_EQ(ship->GetState(), KSpaceShip::kShotPause);
    EXPECT_EQ(ship->GetAngle(), 1.0f);
    EXPECT_EQ(Count(kSpin), 0);
    ship->Update(221);
    EXPECT_EQ(ship->GetState(), KSpaceShip::kTurning);
    EXPECT_EQ(Count(kSpin), 1);
    EXPECT_NEAR(ship->GetAngle(), 1.006f, 1e-5f);
}

TEST_F(SpacePiecesTest, TwoShotsBeforeAnUpdateExplodeOnlyTheLastJunk)
{
    std::shared_ptr<KSpaceJunk> first = Junk();
    std::shared_ptr<KSpaceJunk> second = Junk();
    ship->QueueShot(first);
    ship->QueueShot(second);
    ship->Update(20);
    EXPECT_EQ(second->GetState(), KSpaceJunk::kExploding);
    EXPECT_EQ(first->GetState(), KSpaceJunk::kFlying);
    ASSERT_EQ(ship->GetShots().size(), 2u);
    EXPECT_EQ(ship->GetShots()[0], first);
}

TEST_F(SpacePiecesTest, TheShipFliesAwayToTheRightUntilItExplodes)
{
    ship->FlyAway();
    EXPECT_EQ(ship->GetState(), KSpaceShip::kFlyingAway);
    ASSERT_NE(ship->GetFlightRule(), nullptr);
    EXPECT_EQ(ship->GetFlightRule()->GetTarget().x, 2000.0f);
    EXPECT_EQ(ship->GetFlightRule()->GetTarget().y, 309.0f);
    // Pointing right: the muzzles lie right of the pivot.
    const TVec2 nose = space_test::Through(228.0f, 128.0f, ship->m_transform.transform);
    EXPECT_NEAR(nose.x, 612.0f, 1e-3f);
    const TVec2 start = ship->GetPosition();
    ship->Update(100);
    const TVec2 flown = ship->GetPosition();
    EXPECT_NEAR(std::hypot(flown.x - start.x, flown.y - start.y), 100.0f, 0.5f) << "1000 px/s";
    EXPECT_GT(flown.x, start.x);

    // Exploding stops the flight.
    ship->Explode();
    EXPECT_EQ(ship->GetState(), KSpaceShip::kExploded);
    ship->Update(200);
    EXPECT_EQ(ship->GetPosition().x, flown.x);
    EXPECT_EQ(ship->GetPosition().y, flown.y);
    ASSERT_NE(ship->GetSprite()->GetAnimatedTexture(), nullptr);
    EXPECT_NE(Str(ship->GetSprite()->GetAnimatedTexture()->GetAnimationFileName()).find("exp.xml"), std::string::npos);
}

// --- The junk --------------------------------------------------------------------

TEST_F(SpacePiecesTest, JunkSetsOffFromAnEdgeAtASpeedForTwelveSecondsToTheCentre)
{
    struct Case {
        uint32_t edge;
        uint32_t coordinate;
        uint32_t range;
        float x;
        float y;
        float speed;    // px/s
        double hitsAt;  // s: within 75 px of (512, 309) on both axes
    } const cases[] = {
        {0, 0, 1024, 0.0f, -20.0f, 54.35f, 9.56},
        {0, 512, 1024, 512.0f, -20.0f, 33.67f, 7.55},
        {2, 384, 768, -20.0f, 384.0f, 44.33f, 10.41},
        {1, 384, 768, 1044.0f, 384.0f, 44.33f, 10.41},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // The picture is drawn first, then the edge, then the coordinate.
        TPlatform::Get()->SeedRandom(space_test::SeedForStart(1, c.edge, c.coordinate, c.range));
        std::shared_ptr<KSpaceJunk> junk = KSpaceJunk::Create(game, ship, 5);
        EXPECT_EQ(junk->GetStart().x, c.x);
        EXPECT_EQ(junk->GetStart().y, c.y);
        EXPECT_EQ(junk->GetPosition().x, c.x);
        EXPECT_EQ(junk->GetPosition().y, c.y);
        EXPECT_NEAR(junk->GetSpeed(), c.speed, 0.005f);
        ASSERT_NE(junk->GetRule(), nullptr);
        EXPECT_EQ(junk->GetRule()->GetTarget().x, 512.0f);
        EXPECT_EQ(junk->GetRule()->GetTarget().y, 309.0f);
        // The junk does not move itself; its rule moves it.
        junk->Update(1000);
        EXPECT_EQ(junk->GetPosition().x, c.x);
        int32_t time = 0;
        for (;; time += 10) {
            junk->GetRule()->Apply(time);
            const TVec2 d = junk->GetPosition() - TVec2(512.0f, 309.0f);
            if ((std::abs(d.x) < 75.0f && std::abs(d.y) < 75.0f) || time > 20000)
                break;
        }
        EXPECT_NEAR(time / 1000.0, c.hitsAt, 0.015);
    }
}

TEST_F(SpacePiecesTest, JunkSpinsHalfARadianASecondWhileItFlies)
{
    std::shared_ptr<KSpaceJunk> junk = Junk();
    const TMat3& m = junk->GetGraphic()->GetDrawParams().transform;
    junk->Update(1000);
    EXPECT_NEAR(std::atan2(m.m[0].y, m.m[0].x), 0.5f, 1e-5f);
    junk->Update(1500);
    EXPECT_NEAR(std::atan2(m.m[0].y, m.m[0].x), 0.75f, 1e-5f);
}

TEST_F(SpacePiecesTest, TheBlastShowsUpAndLeftForASecondThenTheJunkIsGone)
{
    std::shared_ptr<KSpaceJunk> junk = Junk();
    junk->SetPosition(300.0f, 200.0f, 0);
    junk->Update(500);
    junk->Explode();
    EXPECT_EQ(junk->GetState(), KSpaceJunk::kExploding);
    EXPECT_EQ(junk->GetGraphic(), junk->GetExplosion());
    EXPECT_EQ(junk->GetPosition().x, 200.0f);
    EXPECT_EQ(junk->GetPosition().y, 100.0f);
    junk->Update(1499);
    EXPECT_TRUE(junk->m_visible);
    junk->Update(1500);
    EXPECT_FALSE(junk->m_visible);
    // No longer updated by the game.
    game->Update(5000);
    EXPECT_EQ(junk->GetExplosionClock(), 1000.0f);
}

}  // namespace
