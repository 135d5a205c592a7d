// The road trip's pieces on stub art: a node's label and roads, an item laid
// and collected, the car turned toward its target, the monsters' animation
// and the cloud's place.
#include "games/roadtrip/road_pieces.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "screens/app/markup_text.h"
#include "tests/games/roadtrip/road_trip_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;

class RoadPiecesTest : public ::testing::Test {
protected:
    RoadPiecesTest()
    {
        // The art is stubbed before the scene game is added, so every piece these tests create can
        // open its art names; the last test checks that none of them logged a load failure.
        road_test::StubRoadTripArt(rig);
        field = rig.AddGame<game_test::SceneGame>();
    }

    GameRig rig;
    KGame* field = nullptr;
};

TEST_F(RoadPiecesTest, ANodeShowsBUntilItsLetterAndHoldsFourRoads)
{
    std::shared_ptr<KRoadNode> node = KRoadNode::Create(field, TVec2(300.0f, 200.0f), 7);
    EXPECT_EQ(node->GetId(), 7);
    EXPECT_EQ(node->GetPosition(), TVec2(300.0f, 200.0f));
    // A new node's letter is "b" until SetLetter is called, and the label's text follows the
    // letter each time it changes.
    EXPECT_EQ(node->GetLetter(), TSharedString("b"));
    EXPECT_EQ(node->GetLabel()->GetText(), TSharedString("b"));
    // The label is the node's first child and the dot is its graphic; the item test below relies
    // on the dot, not the node, taking an item's marker as its child.
    EXPECT_EQ(node->GetChildren().front(), node->GetLabel());
    EXPECT_EQ(node->GetGraphic(), node->GetDot());
    node->SetLetter("q");
    EXPECT_EQ(node->GetLabel()->GetText(), TSharedString("q"));
    // The label sits at the node's origin, so it moves with the node rather than at an offset.
    EXPECT_EQ(node->GetLabel()->GetPosition(), TVec2(0.0f, 0.0f));

    // Each neighbour is a temporary whose only strong reference is dropped once AddNeighbor
    // returns; all four are accepted.
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(node->AddNeighbor(KRoadNode::Create(field, TVec2(), i + 1)));
    std::shared_ptr<KRoadNode> fifth = KRoadNode::Create(field, TVec2(), 5);
    // A fifth road is refused and the count stays at four, so a node never holds more than four
    // roads.
    EXPECT_FALSE(node->AddNeighbor(fifth));
    EXPECT_EQ(node->GetNeighborCount(), 4);
    // The roads hold their nodes weakly: the game's list keeps them.
    EXPECT_EQ(node->GetNeighbor(0), nullptr);
}

TEST_F(RoadPiecesTest, AnItemIsCollectedExactlyOnce)
{
    std::shared_ptr<KRoadNode> node = KRoadNode::Create(field, TVec2(400.0f, 300.0f), 12);
    node->SetLetter("x");
    std::shared_ptr<KRoadItem> item = KRoadItem::Create(field, "games/roadtrip/oil.xml");
    EXPECT_EQ(item->GetIcon()->GetCurrentFrame(), 0);
    // Placing the item puts its marker's graphic under the node's dot, at the dot's origin, and
    // wraps the node's label in an outline tag.
    item->PlaceOnNode(field, "games/roadtrip/oilpowerup", node);
    EXPECT_EQ(item->GetNode(), node);
    // The label keeps the outline tag (a billboard escapes every other mark).
    EXPECT_EQ(KRoadItem::OutlinedLetter("x"), TSharedString("<outline color='ffffff' size=2>x</outline>"));
    // The label equals the escaped form of the outlined letter, so the outline tag survives the
    // escaping while anything else would be escaped.
    EXPECT_EQ(node->GetLabel()->GetText(), EscapeMarkupExceptTags("<outline color='ffffff' size=2>x</outline>"));
    ASSERT_TRUE(item->GetMarker());
    ASSERT_EQ(node->GetDot()->GetChildren().size(), 1u);
    EXPECT_EQ(node->GetDot()->GetChildren()[0], item->GetMarker()->GetGraphic());
    EXPECT_EQ(item->GetMarker()->GetPosition(), TVec2(0.0f, 0.0f));
    EXPECT_FALSE(item->IsCollected());

    // The first Collect returns true, flips the icon to frame 1, takes the marker off the dot,
    // hides it and puts the plain letter back on the label.
    EXPECT_TRUE(item->Collect());
    EXPECT_EQ(item->GetIcon()->GetCurrentFrame(), 1);
    EXPECT_TRUE(node->GetDot()->GetChildren().empty());
    EXPECT_FALSE(item->GetMarker()->m_visible);
    EXPECT_TRUE(item->IsCollected());
    EXPECT_EQ(node->GetLabel()->GetText(), TSharedString("x"));

    node->ShowLabel("changed");
    // A second Collect returns false and leaves both the label set by ShowLabel and the icon's
    // frame as they are, so an item is counted only once.
    EXPECT_FALSE(item->Collect());
    EXPECT_EQ(node->GetLabel()->GetText(), TSharedString("changed"));
    EXPECT_EQ(item->GetIcon()->GetCurrentFrame(), 1);
}

TEST_F(RoadPiecesTest, TheCarTurnsTowardItsTargetWherePutItStands)
{
    // The expected angle is atan2(-dy, -dx): a target 100 px to the left gives 0, one to the right
    // gives pi, and one above (dy = -100) gives pi / 2.
    constexpr float kPi = 3.14159265358979f;
    struct Case {
        float dx, dy;
        float angle;
    } const cases[] = {
        {-100.0f, 0.0f, 0.0f},        {100.0f, 0.0f, kPi},       {0.0f, -100.0f, kPi / 2},
        {0.0f, 100.0f, -kPi / 2},     {-70.0f, -70.0f, kPi / 4}, {70.0f, -70.0f, 3 * kPi / 4},
        {70.0f, 70.0f, -3 * kPi / 4}, {-70.0f, 70.0f, -kPi / 4},
    };
    // The car left of the move's length and right of it.
    for (float carX : {20.0f, 600.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(carX) + " " + std::to_string(c.dx) + " " + std::to_string(c.dy));
            std::shared_ptr<KRoadCar> car = KRoadCar::Create(field);
            car->SetPosition(carX, 300.0f, 0);
            // The uniform scale of 2 does not survive: the expected rows are unit cosine and sine,
            // so FaceTarget writes a pure rotation over the whole matrix.
            car->m_transform.transform.ScaleUniform(2.0f);
            car->m_moveRule = std::make_unique<KMoveToPos>(car, TVec2(carX + c.dx, 300.0f + c.dy), 150.0f);
            car->FaceTarget();
            const TMat3& m = car->m_transform.transform;
            EXPECT_NEAR(m.m[0].x, std::cos(c.angle), 1e-5f);
            EXPECT_NEAR(m.m[0].y, std::sin(c.angle), 1e-5f);
            EXPECT_NEAR(m.m[1].x, -std::sin(c.angle), 1e-5f);
            EXPECT_NEAR(m.m[1].y, std::cos(c.angle), 1e-5f);
            // Turning leaves the position exactly where SetPosition put it, for a car on either
            // side of the target.
            EXPECT_EQ(car->GetPosition(), TVec2(carX, 300.0f));
        }
    }
    // A target under the car, or no rule, keeps the turn the car has.
    std::shared_ptr<KRoadCar> car = KRoadCar::Create(field);
    car->SetPosition(200.0f, 200.0f, 0);
    // A real turn first (target 100 px above, so pi / 2), kept as the reference the next two calls
    // must not change.
    car->m_moveRule = std::make_unique<KMoveToPos>(car, TVec2(200.0f, 100.0f), 150.0f);
    car->FaceTarget();
    const TMat3 turned = car->m_transform.transform;
    car->m_moveRule = std::make_unique<KMoveToPos>(car, TVec2(200.0f, 200.0f), 150.0f);
    car->FaceTarget();
    car->m_moveRule.reset();
    car->FaceTarget();
    EXPECT_EQ(car->m_transform.transform.m[0].x, turned.m[0].x);
    EXPECT_EQ(car->m_transform.transform.m[0].y, turned.m[0].y);
}

TEST_F(RoadPiecesTest, MonstersPlayAndTheCloudWaitsWherePlaced)
{
    std::shared_ptr<KSmogMonster> first = KSmogMonster::Create(field, true);
    std::shared_ptr<KSmogMonster> second = KSmogMonster::Create(field, false);
    // The monster created with true starts on node 5; both monsters show frame 0 at first and
    // frame 1 after 80 ms of rig time.
    EXPECT_EQ(first->m_node, 5);
    EXPECT_EQ(first->GetPicture()->GetCurrentFrame(), 0);
    rig.Step(80);
    EXPECT_EQ(first->GetPicture()->GetCurrentFrame(), 1);
    EXPECT_EQ(second->GetPicture()->GetCurrentFrame(), 1);

    std::shared_ptr<KTypingCloud> cloud = KTypingCloud::Create(field);
    // A new cloud starts inactive on node 5 with a graphic; PlaceAt then sets its node, its stored
    // position and its drawn position together.
    EXPECT_EQ(cloud->GetNode(), 5);
    EXPECT_FALSE(cloud->m_active);
    ASSERT_TRUE(cloud->GetGraphic());
    cloud->PlaceAt(33, TVec2(420.0f, 250.0f));
    EXPECT_EQ(cloud->GetNode(), 33);
    EXPECT_EQ(cloud->GetStoredPosition(), TVec2(420.0f, 250.0f));
    EXPECT_EQ(cloud->GetPosition(), TVec2(420.0f, 250.0f));
    cloud->Activate();
    EXPECT_TRUE(cloud->m_active);
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
}

}  // namespace
