// Game objects: positions, how a parent's transform, alpha and flips reach
// its children, which objects are drawn and updated and in what order, shared
// ownership and destruction, pictures and animations (missing ones too).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

// A sprite that notes the parameters it is drawn with.
struct DrawRecord {
    // Label that Find looks a record up by; the first record with a matching name wins.
    std::string name;
    // The parameters handed to the sprite, including the combined transform that Origin maps (0,
    // 0) through.
    TDrawParams params;
};
// Draws nothing and only appends to the shared log, so the log's order is the order in which
// sprites were drawn.
class RecordingSprite : public TSprite {
public:
    // The log is held by reference, so the vector must outlive the sprite; in the tests it is the
    // fixture's draws member.
    RecordingSprite(std::vector<DrawRecord>& log, std::string name)
        : TSprite(0), m_log(log), m_name(std::move(name)) { }
    // The second argument is ignored; only the parameters passed down from the parent are
    // recorded.
    void Draw(const TDrawParams& parent, int32_t) override { m_log.push_back({m_name, parent}); }

private:
    std::vector<DrawRecord>& m_log;
    std::string m_name;
};

// An object that counts its updates and its living instances.
class Node : public KObject {
public:
    // Gives the node a RecordingSprite as its graphic, so drawing the node writes one record under
    // the given name.
    static std::shared_ptr<Node> Create(TWindow* parent, std::vector<DrawRecord>& draws, const std::string& name)
    {
        // Made with plain new, so the GetSharedThis below is what puts the node under shared
        // ownership.
        auto* node = new Node(parent);
        node->m_graphic = std::make_shared<RecordingSprite>(draws, name);
        return node->GetSharedThis();
    }
    // Repeated calls share one control block, as SharedSelfHasOneOwnerAndTheLastReferenceDestroys
    // checks by use counts.
    std::shared_ptr<Node> GetSharedThis() { return SharedAs(this); }
    // Living rises here and falls in the destructor, so it always equals nodes built minus nodes
    // destroyed.
    explicit Node(TWindow* parent) : KObject(parent) { ++Living(); }
    ~Node() override { --Living(); }
    void Update(int32_t gameTime) override
    {
        updates.push_back(gameTime);
        // The base call passes the time on to children; without it a grandchild would record no
        // updates.
        KObject::Update(gameTime);
    }
    static int& Living()
    {
        // A function-local static shared by every Node in every test, which is why the ownership
        // test resets it before counting.
        static int living = 0;
        return living;
    }

    std::vector<int32_t> updates;
};

// Returns a pointer into the vector, valid only until the vector is cleared or grows.
const DrawRecord* Find(const std::vector<DrawRecord>& draws, const std::string& name)
{
    for (const DrawRecord& record : draws)
        if (record.name == name)
            return &record;
    return nullptr;
}

// Where the origin of a drawn record lands on the screen.
TVec2 Origin(const DrawRecord& record)
{
    // Example from the cases below: parent placed at (30, 40) and child at (1, 2) put the child's
    // origin at (31, 42).
    return TVec2(0.0f, 0.0f) * record.params.transform;
}

// Each test gets a fresh rig, so generators restart and the clock moves only through Step or
// MoveTimer.
class GameObjectTest : public ::testing::Test {
protected:
    game_test::GameRig rig;
    std::vector<DrawRecord> draws;
};

TEST_F(GameObjectTest, SetPositionMovesOrPlacesAndKeepsTheRestOfTheMatrix)
{
    KObject object(nullptr);
    object.m_transform.transform.ScaleUniform(2.0f);
    // Mode 1 adds the offset: two calls take the position from (0, 0) to (20, 10), so the offset
    // is not multiplied by the scale of 2.
    object.SetPosition(10.0f, 5.0f, 1);
    object.SetPosition(10.0f, 5.0f, 1);
    EXPECT_EQ(object.GetPosition(), TVec2(20.0f, 10.0f));
    object.SetPosition(10.0f, 5.0f, 0);
    EXPECT_EQ(object.GetPosition(), TVec2(10.0f, 5.0f));
    object.SetPosition(3.0f, 4.0f, 7);  // any mode but 1 places
    EXPECT_EQ(object.GetPosition(), TVec2(3.0f, 4.0f));
    // The diagonal entries still hold the scale of 2 after placing, so setting the position
    // touches only the translation.
    EXPECT_EQ(object.m_transform.transform.m[0].x, 2.0f);
    EXPECT_EQ(object.m_transform.transform.m[1].y, 2.0f);
}

// What a child is drawn with, under a parent set up by the case.
struct ChildCase {
    const char* what;
    // Runs after the child is attached and before the parent is drawn.
    std::function<void(KObject& parent, KObject& child)> setUp;
    float alpha;
    // Compared against the low two bits of the drawn flags only.
    int32_t flips;
    TVec2 origin;  // of the child on the screen
};

TEST_F(GameObjectTest, AChildIsDrawnUnderItsParentsTransform)
{
    const ChildCase cases[] = {
        {"alpha multiplies",
         [](KObject& p, KObject& c) {
             // The child is drawn with the product of the two alphas: 0.5 × 0.5 = 0.25.
             p.m_transform.alpha = 0.5f;
             c.m_transform.alpha = 0.5f;
         },
         0.25f, 0, TVec2(0.0f, 0.0f)},
        {"two horizontal flips cancel",
         [](KObject& p, KObject& c) {
             // Flips combine so that the same flip on parent and child cancels, leaving 0.
             p.m_transform.flags = TDrawParams::kFlipHorizontal;
             c.m_transform.flags = TDrawParams::kFlipHorizontal;
         },
         1.0f, 0, TVec2(0.0f, 0.0f)},
        {"a parent's vertical flip reaches the child",
         [](KObject& p, KObject&) { p.m_transform.flags = TDrawParams::kFlipVertical | TDrawParams::kUseCentre; }, 1.0f,
         TDrawParams::kFlipVertical, TVec2(0.0f, 0.0f)},
        {"a parent scaled by 2 doubles the child's offset",
         [](KObject& p, KObject& c) {
             p.m_transform.transform.ScaleUniform(2.0f);
             c.SetPosition(10.0f, 0.0f, 0);
         },
         1.0f, 0, TVec2(20.0f, 0.0f)},
        {"a parent turned a quarter turn clockwise carries the child down",
         [](KObject& p, KObject& c) {
             p.SetPosition(100.0f, 100.0f, 0);
             // A quarter turn in radians; the child's offset of (10, 0) becomes (0, 10), so it
             // lands at (100, 100) + (0, 10) = (100, 110).
             p.m_transform.transform.Rotate(1.5707964f);
             c.SetPosition(10.0f, 0.0f, 0);
         },
         1.0f, 0, TVec2(100.0f, 110.0f)},
        {"positions add up",
         [](KObject& p, KObject& c) {
             p.SetPosition(30.0f, 40.0f, 0);
             c.SetPosition(1.0f, 2.0f, 0);
         },
         1.0f, 0, TVec2(31.0f, 42.0f)},
    };
    for (const ChildCase& c : cases) {
        SCOPED_TRACE(c.what);
        draws.clear();
        // Fresh nodes for each case, so setup from one case cannot leak into the next.
        auto parent = Node::Create(nullptr, draws, "parent");
        auto child = Node::Create(nullptr, draws, "child");
        parent->AddChild(child);
        c.setUp(*parent, *child);
        // The root parameters the tests use as identity: origin at zero and no flags.
        parent->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
        const DrawRecord* drawn = Find(draws, "child");
        ASSERT_NE(drawn, nullptr);
        EXPECT_FLOAT_EQ(drawn->params.alpha, c.alpha);
        EXPECT_EQ(drawn->params.flags & 3, c.flips);
        // A tolerance is needed because the float rotation leaves small rounding errors.
        EXPECT_NEAR(Origin(*drawn).x, c.origin.x, 1e-4);
        EXPECT_NEAR(Origin(*drawn).y, c.origin.y, 1e-4);
    }
}

TEST_F(GameObjectTest, ChildrenAreDrawnAndUpdatedAfterTheirParentAndHiddenOnesPruneTheirTree)
{
    auto parent = Node::Create(nullptr, draws, "parent");
    auto first = Node::Create(nullptr, draws, "first");
    auto second = Node::Create(nullptr, draws, "second");
    auto grandchild = Node::Create(nullptr, draws, "grandchild");
    parent->AddChild(first);
    parent->AddChild(second);
    first->AddChild(grandchild);
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);

    parent->Draw(identity);
    parent->Update(40);
    std::vector<std::string> order;
    for (const DrawRecord& record : draws)
        order.push_back(record.name);
    // Depth first: a parent before its children, and a child's subtree before its next sibling.
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "first", "grandchild", "second"}));
    EXPECT_EQ(grandchild->updates, (std::vector<int32_t>{40}));

    // A hidden child takes its own children with it, whatever their flags.
    first->m_visible = false;
    draws.clear();
    parent->Draw(identity);
    parent->Update(60);
    order.clear();
    for (const DrawRecord& record : draws)
        order.push_back(record.name);
    EXPECT_EQ(order, (std::vector<std::string>{"parent", "second"}));
    // Hiding a node stops its updates as well as its drawing, and its descendants stop with it.
    EXPECT_EQ(first->updates, (std::vector<int32_t>{40}));
    EXPECT_EQ(grandchild->updates, (std::vector<int32_t>{40}));
    EXPECT_EQ(second->updates, (std::vector<int32_t>{40, 60}));
}

TEST_F(GameObjectTest, SharedSelfHasOneOwnerAndTheLastReferenceDestroys)
{
    // Other tests also create nodes, so the counter starts from zero here.
    Node::Living() = 0;
    {
        std::shared_ptr<Node> made = Node::Create(nullptr, draws, "made");
        std::shared_ptr<Node> again = made->GetSharedThis();
        EXPECT_EQ(made, again);
        // The two pointers share one owner count.
        EXPECT_EQ(made.use_count(), 2);
        auto parent = Node::Create(nullptr, draws, "parent");
        // The parent's child list now holds its own reference.
        parent->AddChild(made->GetSharedThis());
        made.reset();
        again.reset();
        // The parent and the child it holds are both still alive.
        EXPECT_EQ(Node::Living(), 2);  // the parent's list still holds it
    }
    // Leaving the scope drops the parent, and with it the last reference to its child.
    EXPECT_EQ(Node::Living(), 0);

    // An object made without a factory is adopted by its first GetSharedThis.
    Node* raw = new Node(nullptr);
    // The first call adopts the raw pointer; the second joins the same owner count rather than
    // making a second one.
    std::shared_ptr<Node> first = raw->GetSharedThis();
    std::shared_ptr<Node> second = raw->GetSharedThis();
    EXPECT_EQ(first.get(), raw);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.use_count(), 2);
    first.reset();
    EXPECT_EQ(Node::Living(), 1);
    second.reset();
    EXPECT_EQ(Node::Living(), 0);
}

TEST_F(GameObjectTest, KindsAndNames)
{
    KObject object(nullptr);
    EXPECT_STREQ(object.GetClassName(), "KObject");
    EXPECT_TRUE(object.IsKindOf(KObject::ClassId()));
    EXPECT_FALSE(object.IsKindOf(KGamePiece::ClassId()));
    EXPECT_FALSE(object.IsKindOf(TSprite::ClassId()));
    // An object whose parent is no game reads game time 0.
    TWindow plain;
    // A plain window parent and a null parent both give game time 0.
    EXPECT_EQ(KObject(&plain).GetGameTime(), 0);
    EXPECT_EQ(object.GetGameTime(), 0);
}

TEST_F(GameObjectTest, AGraphicStandsAtHalfItsPictureAndAMissingPictureGivesNone)
{
    rig.StubPicture("games/stub/wide", 200, 100, 0xFF20A040u);
    std::shared_ptr<KGraphic> graphic = KGraphic::Create(nullptr, "games/stub/wide");
    ASSERT_NE(graphic->GetGraphic(), nullptr);
    // A 200 × 100 picture puts the graphic at (100, 50), half its size.
    EXPECT_EQ(graphic->GetPosition(), TVec2(100.0f, 50.0f));
    EXPECT_EQ(graphic->GetSharedThis(), graphic);

    rig.screen.rig.log.Clear();
    // Two creations of the same missing picture leave only one log line, as checked below.
    std::shared_ptr<KGraphic> missing = KGraphic::Create(nullptr, "games/stub/not_there");
    std::shared_ptr<KGraphic> again = KGraphic::Create(nullptr, "games/stub/not_there");
    EXPECT_EQ(missing->GetGraphic(), nullptr);
    EXPECT_EQ(missing->GetPosition(), TVec2(0.0f, 0.0f));
    EXPECT_EQ(rig.screen.rig.log.Count("KGraphic: cannot load games/stub/not_there"), 1);
    // Drawn and updated, it shows nothing and does not fail.
    missing->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
    missing->Update(20);
}

TEST_F(GameObjectTest, PlayWaitsForTheLastFrameUnlessForced)
{
    rig.StubAnimation("games/stub/ten", 10, 16, 16, 0xFF3060C0u, {{"hand", 3, 4}});
    std::shared_ptr<KAnimationGraphic> animation = KAnimationGraphic::Create(nullptr, "games/stub/ten");
    const std::shared_ptr<TAnimatedSprite>& sprite = animation->GetSprite();
    ASSERT_NE(sprite->GetAnimatedTexture(), nullptr);
    EXPECT_EQ(sprite->GetFrameCount(), 10);
    EXPECT_EQ(animation->GetGraphic(), sprite);
    // Unlike a still graphic, an animation is not offset by half its frame size.
    EXPECT_EQ(animation->GetPosition(), TVec2(0.0f, 0.0f));
    int x = 0;
    int y = 0;
    EXPECT_TRUE(sprite->GetAnimatedTexture()->GetFramePoint(0, "hand", x, y));
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);

    struct PlayCase {
        int32_t frame;
        bool force;
        bool starts;
    };
    // Of 10 frames, frame 9 is the last: unforced Play starts only from it, while forced Play
    // starts from any frame.
    const PlayCase cases[] = {{3, false, false}, {9, false, true}, {3, true, true}, {0, true, true}};
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "frame " << c.frame << (c.force ? " forced" : ""));
        // Stopping first means each case begins with no running task.
        sprite->Stop();
        sprite->SetCurrentFrame(c.frame);
        animation->Play(c.force);
        EXPECT_EQ(sprite->GetRunningTask() != nullptr, c.starts);
        // Advances time so a started animation can reset its frame before the check.
        rig.Step(20);
        if (c.starts)
            EXPECT_EQ(sprite->GetCurrentFrame(), 0);  // "DoAnim" began again at its first frame
        else
            EXPECT_EQ(sprite->GetCurrentFrame(), c.frame);
    }
}

TEST_F(GameObjectTest, AMissingAnimationIsOneStillFrame)
{
    std::shared_ptr<KAnimationGraphic> animation = KAnimationGraphic::Create(nullptr, "games/stub/no_such_animation");
    const std::shared_ptr<TAnimatedSprite>& sprite = animation->GetSprite();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->GetFrameCount(), 1);
    animation->Play(false);
    animation->Play(true);
    EXPECT_EQ(sprite->GetRunningTask(), nullptr);
    rig.Step(100);
    // Drawing after time has passed must not fail.
    animation->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
}

}  // namespace
