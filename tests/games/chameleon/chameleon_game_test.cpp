// The chameleon game on the games' harness: the queue's slots, the ants'
// letters after correct and wrong keys, their walk to the front, a flung ant,
// the eye's looks, the snail ending and the finished flag (on stub art); the
// names the game opens and golden frames of a game (on the staged art).
#include "games/chameleon/chameleon_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/chameleon/chameleon_pieces.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The rotation of an object's transform (radians, clockwise on the screen).
float Turn(const KObject& object)
{
    const TMat3& m = object.m_transform.transform;
    return std::atan2(m.m[0].y, m.m[0].x);
}

float Distance(const TVec2& a, const TVec2& b)
{
    return (a - b).Length();
}

TEST(AntSlotPosition, SlotsRunUpTheBranch70PxApart)
{
    const struct {
        uint32_t slot;
        float x, y;
        float tolerance;
    } cases[] = {
        {0, 222.0f, 415.0f, 0.0f},    {1, 289.4f, 396.1f, 0.05f},   {2, 356.8f, 377.1f, 0.05f},
        {12, 1030.7f, 187.9f, 0.05f}, {13, 1098.1f, 169.0f, 0.05f},
    };
    for (const auto& c : cases) {
        const TVec2 at = AntSlotPosition(c.slot);
        EXPECT_NEAR(at.x, c.x, c.tolerance) << c.slot;
        EXPECT_NEAR(at.y, c.y, c.tolerance) << c.slot;
    }
    EXPECT_NEAR(Distance(AntSlotPosition(7), AntSlotPosition(8)), 70.0f, 1e-3f);
    // A huge slot stays a number: the product is worked out in double.
    const TVec2 far = AntSlotPosition(4000000000u);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
    EXPECT_GT(far.x, 1e11f);
}

// A game on stub art: one-colour pictures and animations (the ant with six
// frames unless asked otherwise); the font and the sounds staged.
class ChameleonTest : public ::testing::Test {
protected:
    explicit ChameleonTest(int antFrames = 6)
    {
        rig.StubPicture("games/chameleon/chamBody", 1024, 768, 0xFF305030);
        rig.StubPicture("games/chameleon/leaf", 1024, 288, 0x80208020);
        rig.StubAnimation("games/chameleon/ant", antFrames, 120, 140, 0xFF803020);
        rig.StubAnimation("games/chameleon/cham", 4, 200, 140, 0xFF40A040);
        rig.StubAnimation("games/chameleon/cham_eye", 5, 40, 40, 0xFF208020);
        rig.StubAnimation("games/chameleon/snail", 3, 300, 130, 0xFFE08030);
        rig.screen.Stage({"fonts/arial.mvec", "games/chameleon/sfx/slurp.ogg", "games/chameleon/sfx/ant yell 1.ogg",
                          "games/chameleon/sfx/ant yell 2.ogg", "games/chameleon/sfx/ant yell 3.ogg",
                          "games/chameleon/sfx/ant yell 4.ogg", "games/chameleon/sfx/ant yell 5.ogg"});
    }

    KChameleonGame* Build(const std::string& text)
    {
        game = rig.AddGame<KChameleonGame>(TSharedString(text.data(), static_cast<int>(text.size())));
        // As its host starts it: the 20 ms tick runs from now.
        game->Start(rig.layer);
        return game;
    }
    std::vector<std::string> Labels() const
    {
        std::vector<std::string> labels;
        for (const auto& ant : game->GetAntQueue())
            labels.push_back(Str(ant->GetText()));
        return labels;
    }
    static std::vector<std::string> Expected(const std::string& text, size_t first)
    {
        std::vector<std::string> labels;
        for (size_t i = first; i < first + kInitialAnts; ++i)
            labels.push_back(i < text.size() ? text.substr(i, 1) : "");
        return labels;
    }

    GameRig rig;
    SoundLog sounds;
    KChameleonGame* game = nullptr;
};

class ChameleonFiveFrameAntTest : public ChameleonTest {
protected:
    ChameleonFiveFrameAntTest() : ChameleonTest(5) { }
};

TEST_F(ChameleonTest, TheSceneStandsWhereItsArtIsDrawnFor)
{
    Build("abc");
    // Pictures stand at their centres: the body's top-left corner at the
    // origin, the leaves' at (0, 480); the head and its eye at the origin
    // (their frames are registered onto the body).
    EXPECT_EQ(game->GetBody()->GetPosition(), TVec2(512.0f, 384.0f));
    EXPECT_EQ(game->GetLeaf()->GetPosition(), TVec2(512.0f, 480.0f + 144.0f));
    EXPECT_EQ(game->GetChameleon()->GetPosition(), TVec2(0.0f, 0.0f));
    EXPECT_EQ(game->GetChameleon()->GetEye()->GetPosition(), TVec2(0.0f, 0.0f));
    // The chameleon is added first (drawn over the ants), the ants in queue
    // order (newer under older); the body and the leaves are drawn by the
    // game itself, the snail only once the ending starts.
    ASSERT_EQ(game->GetObjects().size(), static_cast<size_t>(kInitialAnts + 1));
    EXPECT_EQ(game->GetObjects().front(), game->GetChameleon());
    for (size_t i = 0; i < game->GetAntQueue().size(); ++i)
        EXPECT_EQ(game->GetObjects()[i + 1], game->GetAntQueue()[i]) << i;
    EXPECT_EQ(game->GetElapsedTime(), 0) << "no first-key wait: the clock runs";
    rig.Step(100);
    EXPECT_EQ(game->GetElapsedTime(), 100);
}

TEST_F(ChameleonTest, TheQueueHoldsThirteenAntsWithTheNextLetters)
{
    const std::string texts[] = {"abcdefghij klmnopqrs", "ab cd"};
    for (const std::string& text : texts) {
        for (const int correct : {0, 1, 12, 13, 30}) {
            SCOPED_TRACE(text + ", " + std::to_string(correct) + " correct keys");
            Build(text);
            for (int i = 0; i < correct; ++i) {
                // A wrong key now and then changes neither the queue nor
                // the letters.
                if (i % 3 == 1) {
                    const std::vector<std::string> before = Labels();
                    game->OnWrongKey("x");
                    EXPECT_EQ(Labels(), before);
                    EXPECT_EQ(game->GetNextLetterIndex(), kInitialAnts + i);
                }
                game->OnCorrectKey(text.substr(i % text.size(), 1).c_str());
                rig.Step(40);
            }
            ASSERT_EQ(game->GetAntQueue().size(), static_cast<size_t>(kInitialAnts));
            EXPECT_EQ(Labels(), Expected(text, static_cast<size_t>(correct)));
            // The labels show the letters.
            for (const auto& ant : game->GetAntQueue())
                EXPECT_EQ(Str(ant->GetLabel()->GetText()), Str(ant->GetText()));
            // Eaten ants stay, hidden at slot 0, in both lists.
            int eaten = 0;
            for (const auto& piece : game->GetPieces()) {
                const auto* ant = static_cast<const KAnt*>(piece.get());
                if (ant->GetState() != KAnt::kEaten)
                    continue;
                ++eaten;
                EXPECT_FALSE(ant->m_visible);
                EXPECT_EQ(ant->GetPosition(), AntSlotPosition(0));
            }
            EXPECT_EQ(eaten, correct);
            EXPECT_EQ(game->GetPieces().size(), static_cast<size_t>(kInitialAnts + correct));
            rig.layer->RemoveChild(game);
            rig.screen.rig.ui.manager->DeleteLater(game);
            rig.Step(20);
        }
    }
}

TEST_F(ChameleonTest, AntsWalkToTheFrontAndFollowTheirLeaders)
{
    Build("abcdefghijklmnopqrstuvwxyz");
    const auto& queue = game->GetAntQueue();
    // Ant k starts at slot k + 1, 70 px behind ant k - 1; the first walks
    // from slot 1 to the front.
    for (size_t k = 0; k < queue.size(); ++k) {
        EXPECT_EQ(queue[k]->GetPosition(), AntSlotPosition(static_cast<uint32_t>(k + 1))) << k;
        if (k > 0) {
            EXPECT_NEAR(Distance(queue[k]->GetPosition(), queue[k - 1]->GetPosition()), 70.0f, 1e-3f) << k;
        }
    }
    const std::shared_ptr<KAnt> first = queue[0];
    EXPECT_EQ(first->GetState(), KAnt::kMovingToFront);
    EXPECT_TRUE(first->GetSprite()->IsPlaying(0)) << "it steps as it walks";
    // 768 px/s: 15.36 px a tick, 70 px in the fifth.
    for (int step = 1; step <= 4; ++step) {
        rig.Step(20);
        EXPECT_NEAR(Distance(first->GetPosition(), AntSlotPosition(1)), 15.36f * step, 0.01f) << step;
    }
    rig.Step(20);
    EXPECT_EQ(first->GetPosition(), AntSlotPosition(0)) << "lands on the fifth step";
    EXPECT_TRUE(first->GetRule()->m_active);
    rig.Step(20);
    EXPECT_FALSE(first->GetRule()->m_active) << "done on the sixth";
    rig.Step(1000);
    for (size_t k = 1; k < queue.size(); ++k)
        EXPECT_NEAR(Distance(queue[k]->GetPosition(), AntSlotPosition(static_cast<uint32_t>(k))), 0.0f, 0.01f) << k;

    // A correct key: the front is eaten, the next walks to slot 0 stepping,
    // every follower takes one step, the new ant joins one slot behind the
    // last.
    for (const auto& ant : queue)
        ASSERT_FALSE(ant->GetSprite()->IsPlaying(0));
    const std::shared_ptr<KAnt> last = queue.back();
    game->OnCorrectKey("a");
    EXPECT_EQ(first->GetState(), KAnt::kEaten);
    ASSERT_EQ(queue.front()->GetState(), KAnt::kMovingToFront);
    EXPECT_EQ(queue.back()->GetPosition(), AntSlotPosition(kInitialAnts));
    EXPECT_NEAR(Distance(queue.back()->GetPosition(), last->GetPosition()), 70.0f, 0.01f);
    for (const auto& ant : queue)
        EXPECT_TRUE(ant->GetSprite()->IsPlaying(0)) << Str(ant->GetText());
    EXPECT_FALSE(first->GetSprite()->IsPlaying(0));
    rig.Step(1000);
    EXPECT_EQ(queue.front()->GetPosition(), AntSlotPosition(0));
    for (size_t k = 1; k < queue.size(); ++k)
        EXPECT_NEAR(Distance(queue[k]->GetPosition(), AntSlotPosition(static_cast<uint32_t>(k))), 0.0f, 0.01f) << k;
    EXPECT_EQ(sounds.lines.back(), "play games/chameleon/sfx/slurp.ogg 1000");
}

TEST_F(ChameleonTest, EatenAntsLeaveThePlatformsTasks)
{
    // A long game: every key eats an ant and adds one, and the platform's
    // tasks (the sprites' script hosts and their running animations) stay
    // as many as the queue needs.
    std::string text;
    while (text.size() < 200)
        text += "the quick brown fox ";
    Build(text);
    TTaskList& tasks = TPlatform::Get()->GetTaskList();
    int typed = 0;
    auto type = [&](int keys) {
        for (int i = 0; i < keys; ++i, ++typed) {
            game->OnCorrectKey(text.substr(static_cast<size_t>(typed), 1).c_str());
            rig.Step(60);
        }
        rig.Step(1000);
        return tasks.Count();
    };
    const int after30 = type(30);
    EXPECT_EQ(type(90), after30);
    // An eaten ant is never shown again; the one at the front still steps.
    for (const auto& piece : game->GetPieces()) {
        const auto* ant = static_cast<const KAnt*>(piece.get());
        if (ant->GetState() == KAnt::kEaten) {
            EXPECT_FALSE(ant->GetSprite()->IsPlaying(0));
        }
    }
    game->OnCorrectKey("u");
    EXPECT_TRUE(game->GetAntQueue().front()->GetSprite()->IsPlaying(0));
}

TEST_F(ChameleonTest, KeysTakeTheSpriteMadeReadyBetweenKeys)
{
    // Setting up a sprite's script host (a Lua state) is most of a key's
    // work: an update without a key makes the next ant's sprite ready, and
    // the update of a key's own frame leaves that to the next.
    Build("abcdefghijklmnopqrstuvwxyz");
    const auto& queue = game->GetAntQueue();
    rig.Step(20);
    const std::shared_ptr<TAnimatedSprite> ready = game->GetReadySprite();
    ASSERT_NE(ready, nullptr);
    EXPECT_FALSE(ready->IsPlaying(0));
    game->OnCorrectKey("a");
    EXPECT_EQ(queue.back()->GetSprite(), ready);
    EXPECT_TRUE(ready->IsPlaying(0)) << "the new ant steps with the others";
    EXPECT_EQ(game->GetReadySprite(), nullptr);
    rig.Step(20);
    EXPECT_EQ(game->GetReadySprite(), nullptr) << "the key's frame";
    rig.Step(20);
    const std::shared_ptr<TAnimatedSprite> next = game->GetReadySprite();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next, ready);
    // A wrong key's flung ant takes it too; without one ready, a key makes
    // its sprite.
    game->OnWrongKey("x");
    EXPECT_EQ(game->GetLastFlungAnt()->GetSprite(), next);
    game->OnCorrectKey("b");
    EXPECT_NE(queue.back()->GetSprite(), nullptr);
    EXPECT_TRUE(queue.back()->GetSprite()->IsPlaying(0));
}

TEST_F(ChameleonTest, AWrongKeyFlingsAnUnlabelledAnt)
{
    Build("abcdefghijklmnopqrstuvwxyz");
    rig.Step(1000);
    TPlatform* platform = TPlatform::Get();
    platform->SeedRandom(7);
    const uint32_t yell = platform->Random() % 5 + 1;
    platform->SeedRandom(7);
    const size_t pieces = game->GetPieces().size();
    const size_t objects = game->GetObjects().size();
    game->OnWrongKey("x");
    const std::shared_ptr<KAnt> flung = game->GetLastFlungAnt();
    ASSERT_NE(flung, nullptr);
    EXPECT_EQ(game->GetPieces().size(), pieces) << "no piece: keys do not reach it";
    ASSERT_EQ(game->GetObjects().size(), objects + 1);
    EXPECT_EQ(game->GetObjects().back(), flung);
    EXPECT_EQ(flung->GetState(), KAnt::kFlung);
    EXPECT_EQ(Str(flung->GetText()), "");
    EXPECT_FALSE(flung->GetLabel()->m_visible);
    EXPECT_EQ(flung->GetPosition(), AntSlotPosition(0));
    EXPECT_EQ(flung->GetSprite()->GetCurrentFrame(), 5) << "the flung pose";
    EXPECT_FALSE(flung->GetSprite()->IsPlaying(0));
    EXPECT_EQ(sounds.lines.back(), "play games/chameleon/sfx/ant yell " + std::to_string(yell) + ".ogg 1000");

    // Up and left, falling and turning: 25 ticks later.
    rig.Step(500);
    EXPECT_NEAR(flung->GetPosition().x, 72.0f, 0.01f);
    EXPECT_NEAR(flung->GetPosition().y, 391.5f, 0.01f);
    EXPECT_NEAR(Turn(*flung), 0.125f, 1e-4f);
    game->OnCorrectKey("a");
    EXPECT_FALSE(flung->GetSprite()->IsPlaying(0)) << "no steps for a flung ant";
    EXPECT_TRUE(flung->GetRule()->m_active);
    rig.Step(5000);
    EXPECT_FALSE(flung->GetRule()->m_active) << "out of its box";
    EXPECT_FALSE(flung->m_visible) << "off the screen for good";
    const TVec2 gone = flung->GetPosition();
    rig.Step(200);
    EXPECT_EQ(flung->GetPosition(), gone);
}

TEST_F(ChameleonFiveFrameAntTest, AnAntWithoutTheFlungPoseKeepsItsFrame)
{
    Build("abc");
    rig.Step(1000);
    game->OnWrongKey("x");
    EXPECT_EQ(game->GetLastFlungAnt()->GetSprite()->GetCurrentFrame(), 0);
    EXPECT_FALSE(game->GetLastFlungAnt()->GetLabel()->m_visible);
}

TEST_F(ChameleonTest, TheEyeLooksElsewhereByTheHouseRand)
{
    Build("abc");
    const std::shared_ptr<TAnimatedSprite>& eye = game->GetChameleon()->GetEye()->GetSprite();
    // Seeded 1, the house rand gives 41, 18467, 6334: look 1 after more than
    // 1000 ms, then 3467 ms later look 4.
    rig.Step(1000);
    EXPECT_EQ(eye->GetCurrentFrame(), 0);
    rig.Step(20);
    EXPECT_EQ(eye->GetCurrentFrame(), 1);
    EXPECT_EQ(game->GetChameleon()->GetEye()->GetInterval(), 3467u);
    rig.Step(3460);
    EXPECT_EQ(eye->GetCurrentFrame(), 1);
    rig.Step(20);
    EXPECT_EQ(eye->GetCurrentFrame(), 4);
}

TEST_F(ChameleonTest, TheSnailEndingFinishesTheGameAfterTwoSeconds)
{
    Build("abc");
    rig.Step(300);
    EXPECT_FALSE(game->m_bFinished);
    const size_t objects = game->GetObjects().size();
    game->SetWon();
    ASSERT_EQ(game->GetObjects().size(), objects + 1);
    EXPECT_EQ(game->GetObjects().back(), game->GetSnail()) << "drawn just above the body";
    EXPECT_EQ(game->GetSnail()->GetPosition(), TVec2(320.0f, 675.0f));
    EXPECT_TRUE(game->GetSnail()->GetSprite()->IsPlaying(0));
    game->SetWon();
    EXPECT_EQ(game->GetObjects().size(), objects + 1) << "once";
    // Keys are still taken.
    game->OnCorrectKey("a");
    game->OnWrongKey("x");
    EXPECT_EQ(game->GetAntQueue().size(), static_cast<size_t>(kInitialAnts));
    rig.Step(2000);
    EXPECT_FALSE(game->m_bFinished) << "not at 2000 ms";
    rig.Step(20);
    EXPECT_TRUE(game->m_bFinished);
}

TEST_F(ChameleonTest, TheEndingCountsAcrossTheWrapOfGameTime)
{
    // Updates handed times that run over the top of the 32-bit range: the
    // steps are unsigned differences.
    Build("abc");
    const uint32_t start = 0x7FFFFFFFu - 1000u;
    game->Update(static_cast<int32_t>(start));
    game->SetWon();
    game->Update(static_cast<int32_t>(start + 1500u));
    game->Update(static_cast<int32_t>(start + 2000u));
    EXPECT_FALSE(game->m_bFinished);
    game->Update(static_cast<int32_t>(start + 2001u));
    EXPECT_TRUE(game->m_bFinished);
}

// --- On the staged art ----------------------------------------------------------------

// The rows of the committed list of what a game opens.
struct OpenedName {
    std::string kind;  // "picture", "animation" or "sound"
    std::string name;
};

std::vector<OpenedName> OpenedNames()
{
    std::ifstream in(std::string(TOLVA_TEST_DATA) + "/../games/chameleon/opened_names.txt");
    std::vector<OpenedName> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const size_t space = line.find(' ');
        rows.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return rows;
}

class ChameleonStagedTest : public ::testing::Test {
protected:
    ChameleonStagedTest()
    {
        for (const OpenedName& row : OpenedNames()) {
            if (row.kind == "picture") {
                Stage(row.name + ".png");
            } else if (row.kind == "animation") {
                Stage(row.name);
                Stage(row.name.substr(0, row.name.size() - 4) + "_frames.png");
            } else {
                Stage(row.name);
            }
        }
        Stage("fonts/arial.mvec");
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }
    KChameleonGame* Build(const std::string& text)
    {
        game = rig.AddGame<KChameleonGame>(TSharedString(text.data(), static_cast<int>(text.size())));
        game->Start(rig.layer);
        return game;
    }

    GameRig rig;
    SoundLog sounds;
    KChameleonGame* game = nullptr;
};

TEST_F(ChameleonStagedTest, ItOpensTheListedNamesAndNoOther)
{
    Build("The quick brown fox");
    game->OnCorrectKey("T");
    game->OnWrongKey("x");
    const std::vector<OpenedName> names = OpenedNames();
    ASSERT_FALSE(names.empty());
    for (const OpenedName& row : names) {
        SCOPED_TRACE(row.name);
        // Held by the game: the cache gives the live asset back.
        if (row.kind == "picture")
            EXPECT_GT(TTexture::Get(row.name.c_str(), 0).use_count(), 1);
        else if (row.kind == "animation")
            EXPECT_GT(TAnimatedTexture::Get(row.name.c_str(), "", "").use_count(), 1);
        else
            EXPECT_GT(TSound::Get(row.name.c_str(), true, 1000).use_count(), 1);
    }
    // Only the listed files (and the font) are in the asset folder: nothing
    // else was asked for.
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
}

// What a player sees: the queue at rest, an ant flung mid-air while the
// tongue is out, the snail ending.
TEST_F(ChameleonStagedTest, GoldenFramesOfAGame)
{
    Build("Chameleons eat ants & snails?");
    rig.Step(1500);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "chameleon_queue", "games"));
    game->OnWrongKey("x");
    rig.Step(400);
    game->OnCorrectKey("C");
    rig.Step(140);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "chameleon_flung", "games"));
    rig.Step(2000);
    game->SetWon();
    rig.Step(1800);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "chameleon_snail", "games"));
}

}  // namespace
