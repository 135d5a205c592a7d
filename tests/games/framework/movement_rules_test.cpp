// Movement rules at the play field's 20 ms ticks: where each puts its object
// and when it turns inactive, the leader a follower keeps, objects that die
// first and game time that goes back.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "games/framework/movement_rules.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

// Each test gets a fresh rig with one game added to it, and every object the test makes belongs to
// that game; the game pointer is set in the constructor so it exists before any Object call passes
// it on.
class MovementRulesTest : public ::testing::Test {
protected:
    MovementRulesTest() { game = rig.AddGame<KGame>(); }

    // Objects are handed out as shared pointers so tests can drop the last reference and see how a
    // rule behaves once its object or leader is gone.
    std::shared_ptr<KObject> Object(float x, float y)
    {
        auto object = std::make_shared<KObject>(game);
        object->SetPosition(x, y, 0);
        return object;
    }

    game_test::GameRig rig;
    KGame* game = nullptr;
};

TEST_F(MovementRulesTest, WhereEachRuleLeavesItsObject)
{
    struct Case {
        const char* name;
        TVec2 start;
        TVec2 leader;  // for the follower
        std::function<std::unique_ptr<KMoveRule>(const std::shared_ptr<KObject>&, const std::shared_ptr<KObject>&)>
            make;
        // The rule is applied at every multiple of 20 from 20 through this value, so 20 means one
        // tick and 1000 means 50 ticks.
        int32_t until;  // applied at 20, 40, ... up to this game time
        TVec2 position;
        bool active;
    };
    using Obj = std::shared_ptr<KObject>;
    // Each helper returns a builder taking the object and the leader; only the follower's builder
    // uses the leader, and the others ignore the second argument.
    const auto move = [](TVec2 target, float speed) {
        return [=](const Obj& object, const Obj&) { return std::make_unique<KMoveToPos>(object, target, speed); };
    };
    const auto follow = [](float minimum, float maximum, float speed) {
        return [=](const Obj& object, const Obj& leader) {
            return std::make_unique<KFollowTheLeader>(object, leader, minimum, maximum, speed);
        };
    };
    const auto physics = [](float vx, float vy, float spin, int minX, int minY, int maxX, int maxY, float ax,
                            float ay) {
        return [=](const Obj& object, const Obj&) {
            return std::make_unique<KMovementPhysics>(object, vx, vy, spin, minX, minY, maxX, maxY, ax, ay);
        };
    };
    const TVec2 origin(0.0f, 0.0f);
    // The first step is measured from game time 0, so 100 px/s for 500 ms gives 50 px. In the
    // diagonal case the distance from (10,10) to (70,90) is 100 along (0.6,0.8), and 500 px/s for
    // 40 ms moves 20 px, giving (22,26). A step of 20 px toward (3,4), only 5 px away, stops on
    // the target instead of overshooting. With the leader at 300, a maximum of 200 snaps the
    // follower to 100 in one tick. With the leader at 240 the step would reach 260, so the minimum
    // of 50 holds it at 250.
    const Case cases[] = {
        {"move halfway", origin, origin, move({100, 0}, 100), 500, {50, 0}, true},
        {"move arrives, still active", origin, origin, move({100, 0}, 100), 1000, {100, 0}, true},
        {"move inactive the tick after", origin, origin, move({100, 0}, 100), 1020, {100, 0}, false},
        {"a long step lands on the target", origin, origin, move({3, 4}, 1000), 20, {3, 4}, true},
        {"a diagonal", {10, 10}, origin, move({70, 90}, 500), 40, {22, 26}, true},
        {"no speed: inactive at once", origin, origin, move({100, 0}, 0), 20, {0, 0}, false},
        {"follow: catches up to the maximum", origin, {300, 0}, follow(50, 200, 500), 20, {100, 0}, true},
        {"follow: stops at the minimum", {240, 0}, {300, 0}, follow(50, 200, 1000), 20, {250, 0}, true},
        {"follow: closer than the minimum", {260, 0}, {300, 0}, follow(50, 200, 1000), 20, {260, 0}, true},
        {"follow: a step", {0, 100}, {0, 300}, follow(50, 200, 500), 20, {0, 110}, true},
        {"follow: on the leader", {300, 0}, {300, 0}, follow(0, 200, 500), 100, {300, 0}, true},
        // Velocity first, then the move: 1000 px/s² gives 20 px/s after the
        // first tick, 0.4 px.
        {"physics: velocity before the move",
         origin,
         origin,
         physics(0, 0, 0, -10, -10, 10, 10, 1000, 0),
         20,
         {0.4f, 0},
         true},
        {"physics: steady", {5, 5}, origin, physics(100, -50, 0, 0, -10, 1000, 1000, 0, 0), 100, {15, 0}, true},
        // Thrown up at 100 px/s and pulled down at 200 px/s²: at tick k
        // y = -2k + 0.04 k (k + 1); the top (-24) at 0.5 s, back at 0 after
        // 49 ticks (the box's edge is inside) and past it at the 50th.
        {"physics: the top", origin, origin, physics(0, -100, 0, -10, -100, 10, 1, 0, 200), 500, {0, -24}, true},
        {"physics: on the edge", origin, origin, physics(0, -100, 0, -10, -100, 10, 1, 0, 200), 980, {0, 0}, true},
        {"physics: out of the box", origin, origin, physics(0, -100, 0, -10, -100, 10, 1, 0, 200), 1000, {0, 2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto object = Object(c.start.x, c.start.y);
        auto leader = Object(c.leader.x, c.leader.y);
        // Every builder gets the leader, so the leader's final position can be checked in every
        // case, not only the follower ones.
        std::unique_ptr<KMoveRule> rule = c.make(object, leader);
        for (int32_t t = 20; t <= c.until; t += 20)
            rule->Apply(t);
        EXPECT_NEAR(object->GetPosition().x, c.position.x, 1e-3);
        EXPECT_NEAR(object->GetPosition().y, c.position.y, 1e-3);
        // The flag is read right after the last tick. A move still reads active on the tick it
        // arrives and turns inactive only on the tick after.
        EXPECT_EQ(rule->m_active, c.active);
        EXPECT_NEAR(leader->GetPosition().x, c.leader.x, 1e-6);  // the leader is never moved
    }
}

TEST_F(MovementRulesTest, TwoApplicationsAtOneTimeEndAMove)
{
    auto object = Object(0, 0);
    // The first Apply at 100 covers the 100 ms since time 0, so 100 px/s moves the object 10 px.
    KMoveToPos rule(object, TVec2(100, 0), 100);
    rule.Apply(100);
    EXPECT_TRUE(rule.m_active);
    // A second Apply at the same time is a zero step, and that alone ends the move, 90 px short of
    // the target.
    rule.Apply(100);
    EXPECT_FALSE(rule.m_active);
    EXPECT_NEAR(object->GetPosition().x, 10.0f, 1e-4);
}

TEST_F(MovementRulesTest, SpinTurnsClockwiseAboutTheObjectsOrigin)
{
    auto object = Object(40, 30);
    // Spin is in radians per second: pi for 25 ticks of 20 ms is pi/2, a quarter turn. With no
    // velocity the position stays inside the 0..100 box.
    KMovementPhysics rule(object, 0, 0, std::numbers::pi_v<float>, 0, 0, 100, 100, 0, 0);
    for (int32_t t = 20; t <= 500; t += 20)
        rule.Apply(t);
    // A quarter turn clockwise on a screen whose y axis points down: the
    // object's x axis points down the screen, its y axis to the left.
    const TMat3& m = object->m_transform.transform;
    EXPECT_NEAR(m.m[0].x, 0.0f, 1e-4);
    EXPECT_NEAR(m.m[0].y, 1.0f, 1e-4);
    EXPECT_NEAR(m.m[1].x, -1.0f, 1e-4);
    EXPECT_NEAR(m.m[1].y, 0.0f, 1e-4);
    EXPECT_FLOAT_EQ(object->GetPosition().x, 40.0f);
    EXPECT_FLOAT_EQ(object->GetPosition().y, 30.0f);
}

TEST_F(MovementRulesTest, JumpToTarget)
{
    auto object = Object(5, 5);
    // JumpToTarget puts the physics object at (0,0) and leaves the rule active.
    KMovementPhysics physics(object, 10, 10, 0, 0, 0, 100, 100, 0, 0);
    physics.JumpToTarget();
    EXPECT_FLOAT_EQ(object->GetPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(object->GetPosition().y, 0.0f);
    EXPECT_TRUE(physics.m_active);

    // Jumping lands the object on the move's target, and the rule stays active, whereas a
    // zero-length Apply would end it.
    KMoveToPos move(object, TVec2(70, 80), 10);
    move.JumpToTarget();
    EXPECT_FLOAT_EQ(object->GetPosition().x, 70.0f);
    EXPECT_FLOAT_EQ(object->GetPosition().y, 80.0f);
    EXPECT_TRUE(move.m_active);

    auto leader = Object(300, 200);
    // The follower's target is the leader's position. Jumping puts the object on the leader itself
    // and ignores the minimum distance of 10.
    KFollowTheLeader follow(object, leader, 10, 20, 30);
    EXPECT_FLOAT_EQ(follow.GetTarget().x, 300.0f);
    follow.JumpToTarget();
    EXPECT_FLOAT_EQ(object->GetPosition().y, 200.0f);
}

// The rule holds the leader with shared ownership: dropping the test's pointer leaves the leader
// alive and still followed, and only destroying the rule frees it.
TEST_F(MovementRulesTest, AFollowerKeepsItsLeaderAlive)
{
    auto object = Object(0, 0);
    auto leader = Object(300, 0);
    std::weak_ptr<KObject> watch = leader;
    auto rule = std::make_unique<KFollowTheLeader>(object, leader, 50, 200, 500);
    leader.reset();
    EXPECT_FALSE(watch.expired());
    rule->Apply(20);
    EXPECT_NEAR(object->GetPosition().x, 100.0f, 1e-3);
    rule.reset();
    EXPECT_TRUE(watch.expired());
}

// After the object dies, each rule's GetPosition reads 0 rather than the object's 40, so a rule
// does not keep its object alive. Apply and JumpToTarget then do nothing.
TEST_F(MovementRulesTest, ARuleWhoseObjectDiedChangesNothing)
{
    auto leader = Object(300, 0);
    auto make = [&](const std::shared_ptr<KObject>& object) -> std::vector<std::unique_ptr<KMoveRule>> {
        std::vector<std::unique_ptr<KMoveRule>> rules;
        rules.push_back(std::make_unique<KMoveToPos>(object, TVec2(100, 0), 100));
        rules.push_back(std::make_unique<KFollowTheLeader>(object, leader, 50, 200, 500));
        rules.push_back(std::make_unique<KMovementPhysics>(object, 10, 0, 1, 0, 0, 1, 1, 0, 0));
        return rules;
    };
    auto object = Object(40, 0);
    auto rules = make(object);
    object.reset();
    for (auto& rule : rules) {
        rule->Apply(20);
        rule->Apply(40);
        rule->JumpToTarget();
        EXPECT_FLOAT_EQ(rule->GetPosition().x, 0.0f);
        EXPECT_TRUE(rule->m_active);  // the move does not end either: nothing moved
    }
    // The follower rule also left its still-living leader where it was.
    EXPECT_FLOAT_EQ(leader->GetPosition().x, 300.0f);

    // A follower without a leader stands still.
    auto follower = Object(10, 20);
    // A null leader gives no target, so Apply and JumpToTarget leave the follower at its start.
    KFollowTheLeader alone(follower, nullptr, 50, 200, 500);
    alone.Apply(20);
    alone.JumpToTarget();
    alone.Apply(40);
    EXPECT_FLOAT_EQ(follower->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(follower->GetPosition().y, 20.0f);

    // Built for no object at all.
    for (auto& rule : make(nullptr)) {
        rule->Apply(20);
        rule->JumpToTarget();
        EXPECT_FLOAT_EQ(rule->GetPosition().y, 0.0f);
    }
}

TEST_F(MovementRulesTest, GameTimeGoingBackIsNoStep)
{
    // Taken as an unsigned step, 500 after 1000 would be some 49 days.
    auto object = Object(0, 0);
    KMoveToPos move(object, TVec2(1000, 0), 100);
    auto spun = Object(0, 0);
    KMovementPhysics physics(spun, 100, 0, 1, -1000, -1000, 1000, 1000, 0, 0);
    // The first Apply at 1000 covers the second since time 0: 100 px at 100 px/s.
    move.Apply(1000);
    physics.Apply(1000);
    // An earlier time is not treated like a repeated one: it neither moves the object nor ends the
    // move, even though an equal time does end it (see TwoApplicationsAtOneTimeEndAMove).
    move.Apply(500);
    physics.Apply(500);
    EXPECT_NEAR(object->GetPosition().x, 100.0f, 1e-3);
    EXPECT_NEAR(spun->GetPosition().x, 100.0f, 1e-3);
    EXPECT_TRUE(move.m_active);
    EXPECT_TRUE(physics.m_active);
    // The last time stays: the next step is measured from 1000.
    move.Apply(1020);
    physics.Apply(1020);
    // The step from 1000 to 1020 is 20 ms, and 100 px/s gives 2 px.
    EXPECT_NEAR(object->GetPosition().x, 102.0f, 1e-3);
    EXPECT_NEAR(spun->GetPosition().x, 102.0f, 1e-3);

    auto follower = Object(0, 0);
    auto leader = Object(1000, 0);
    // With a maximum of 2000 the follower is never snapped, so it moves at 100 px/s: 100 px by
    // time 1000, and nothing for the earlier time.
    KFollowTheLeader follow(follower, leader, 10, 2000, 100);
    follow.Apply(1000);
    follow.Apply(500);
    EXPECT_NEAR(follower->GetPosition().x, 100.0f, 1e-3);
}

}  // namespace
