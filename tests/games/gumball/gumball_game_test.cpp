// The paint lab on stub art (pictures of one colour, animations of a few
// frames that "DoAnim" shows 60 ms apart) and the lab's own sounds: the two
// queues after correct and wrong keys, how the gumballs move, the vials, the
// tube's chain of balls and half ball, the end and what is drawn.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/framework/movement_rules.h"
#include "games/gumball/gumball_game.h"
#include "games/gumball/gumball_pieces.h"
#include "render/animated_sprite.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/harness/game_test_support.h"

namespace {

using namespace TolvaGames;

constexpr uint32_t kGreen = 0xFF00C000u;
constexpr uint32_t kRed = 0xFFC00000u;
constexpr uint32_t kBlue = 0xFF0000C0u;

const char* const kSounds[] = {"games/gumball/sfx/error.ogg", "games/gumball/sfx/start whistle.ogg",
                               "games/gumball/sfx/Spray.ogg", "games/gumball/sfx/lab_spin.ogg"};

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

class GumballGameTest : public ::testing::Test {
protected:
    GumballGameTest()
    {
        // Small pictures that leave the scene visible; the end pictures
        // cover the screen.
        rig.StubPicture("games/gumball/vials", 40, 40, 0xFF808080u);
        rig.StubPicture("games/gumball/holes", 20, 20, 0xFF404040u);
        rig.StubPicture("games/gumball/win", 1024, 768, kGreen);
        rig.StubPicture("games/gumball/lose", 1024, 768, kRed);
        rig.StubPicture("games/gumball/tubefkg", 32, 32, 0x80FFFFFFu);
        rig.StubPicture("games/gumball/tubebkg", 32, 32, 0x80FFFFFFu);
        rig.StubPicture("games/gumball/tubehalfball", 24, 12, 0xFFFFFFFFu);
        for (const char* name : {"gumball", "bluegumball", "yellowgumball"})
            rig.StubAnimation(std::string("games/gumball/") + name, 4, 40, 40, 0xFFE0E0E0u);
        // The red gumball's animation and its picture are two files.
        rig.StubAnimation("games/gumball/redgumball_frames", 4, 40, 40, kRed);
        rig.screen.Write("games/gumball/redgumball.xml",
                         file_test::ReadBytes(rig.screen.assets / "games/gumball/redgumball_frames.xml"));
        rig.StubPicture("games/gumball/redgumball", 30, 30, kBlue);
        for (const char* name :
             {"ball1", "ball2", "ball3", "paint", "redbubbles", "bluebubbles", "yellowbubbles", "puff"})
            rig.StubAnimation(std::string("games/gumball/") + name, 6, 16, 16, 0xFFA0A0A0u);
        rig.screen.Stage({kSounds[0], kSounds[1], kSounds[2], kSounds[3]});
    }

    KGumballGame* Make(const std::string& text)
    {
        game = rig.AddGame<KGumballGame>(TSharedString(text.c_str()));
        return game;
    }
    void Start() { game->Start(rig.layer); }
    // The game out of the layer and gone; the generators from their start.
    void Drop()
    {
        rig.layer->RemoveChild(game);
        std::unique_ptr<TWindow> gone(game);
        game = nullptr;
        game_test::ResetGameState();
    }

    // The letters of the queue, "." for an empty label.
    std::string Letters() const
    {
        std::string letters;
        for (const auto& gumball : game->GetQueue())
            letters += gumball->GetText().Length() == 0 ? std::string(".") : Str(gumball->GetText());
        return letters;
    }
    std::vector<int> Colours() const
    {
        std::vector<int> colours;
        for (const auto& gumball : game->GetPaintedQueue())
            colours.push_back(gumball->GetColour());
        return colours;
    }
    void Keys(int count)
    {
        for (int i = 0; i < count; ++i)
            game->OnCorrectKey("x");
    }

    game_test::GameRig rig;
    KGumballGame* game = nullptr;
};

TEST_F(GumballGameTest, TheQueuesAfterCorrectKeys)
{
    struct Case {
        const char* text;
        int keys;
        const char* letters;  // "." for an empty label
        std::vector<int> colours;
    };
    const Case cases[] = {
        {"abcdefghijklmno", 0, "abcdefghij", {0, 0, 0}},
        {"abcdefghijklmno", 1, "bcdefghijk", {0, 0, 2}},
        // The house rand() seeded 1, modulo 3: 2, 2, 1, 1, 2, 1, 0, 0, 1, ...
        {"abcdefghijklmno", 3, "defghijklm", {2, 2, 1}},
        {"abcdefghijklmno", 9, "jklmno....", {0, 0, 1}},
        {"abcdefghijklmno", 10, "klmno.....", {}},
        {"abcdefghijklmno", 20, "..........", {}},
        {"abcde", 0, "abcde.....", {0, 0, 0}},
        {"abcde", 1, "bcde......", {0, 0, 2}},
        {"abcde", 9, "..........", {}},
        {"abcde", 10, "..........", {}},
        {"abcde", 20, "..........", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " after " + std::to_string(c.keys));
        Make(c.text);
        const size_t objects = game->GetObjects().size();
        const size_t pieces = game->GetPieces().size();
        EXPECT_EQ(pieces, 13u);
        Keys(c.keys);
        EXPECT_EQ(Letters(), c.letters);
        for (const auto& gumball : game->GetQueue())
            EXPECT_EQ(Str(gumball->GetLabel()->GetText()), Str(gumball->GetText()));
        EXPECT_EQ(game->GetPaintedQueue().size(), 3u);
        if (!c.colours.empty()) {
            EXPECT_EQ(Colours(), c.colours);
        }
        EXPECT_EQ(game->GetObjects().size(), objects + 2 * static_cast<size_t>(c.keys));
        EXPECT_EQ(game->GetPieces().size(), pieces + 2 * static_cast<size_t>(c.keys));
        EXPECT_EQ(game->HasFirstKey(), c.keys > 0);
        // Released pieces stay in both lists, hidden.
        int hidden = 0;
        for (const auto& piece : game->GetPieces())
            hidden += piece->m_visible ? 0 : 1;
        EXPECT_EQ(hidden, 2 * c.keys);
        Drop();
    }
}

TEST_F(GumballGameTest, TheColoursFollowTheHouseRand)
{
    Make("abcdefghij");
    std::vector<int> colours;
    for (int i = 0; i < 6; ++i) {
        game->OnCorrectKey("a");
        colours.push_back(game->GetVials()->GetColour());
        EXPECT_EQ(game->GetPaintedQueue().back()->GetColour(), colours.back());
    }
    // 41, 18467, 6334, 26500, 19169, 15724 modulo 3.
    EXPECT_EQ(colours, (std::vector<int>{2, 2, 1, 1, 2, 1}));
}

TEST_F(GumballGameTest, TheGumballsMoveUpAndSettle)
{
    Make("abcdefghijklmno");
    Start();
    // At rest: the front at place 0, each follower 70 px behind.
    rig.Step(200);
    for (size_t i = 0; i < game->GetQueue().size(); ++i) {
        SCOPED_TRACE(i);
        const TVec2 at = game->GetQueue()[i]->GetPosition();
        EXPECT_NEAR(at.x, GumballPlace(static_cast<int>(i)).x, 0.5f);
        EXPECT_FLOAT_EQ(at.y, 575.0f);
    }
    EXPECT_FALSE(game->GetQueue()[0]->GetRule()->m_active);

    const std::shared_ptr<KGumball> front = game->GetQueue()[0];
    const std::shared_ptr<KPaintedGumball> paintedFront = game->GetPaintedQueue()[0];
    game->OnCorrectKey("a");
    // The new gumball starts at place 10, behind the last.
    const std::shared_ptr<KGumball> last = game->GetQueue().back();
    EXPECT_EQ(last->GetState(), KGumballPiece::kFollowing);
    EXPECT_FLOAT_EQ(last->GetPosition().x, GumballPlace(10).x);
    // The released ones rest hidden at place 0, without a rule.
    for (const std::shared_ptr<KGumballPiece>& released :
         std::vector<std::shared_ptr<KGumballPiece>>{front, paintedFront}) {
        EXPECT_EQ(released->GetState(), KGumballPiece::kReleased);
        EXPECT_FALSE(released->m_visible);
        EXPECT_EQ(released->GetRule(), nullptr);
        EXPECT_EQ(released->GetSprite(), nullptr);
    }
    EXPECT_FLOAT_EQ(front->GetPosition().x, GumballPlace(0).x);
    EXPECT_FLOAT_EQ(paintedFront->GetPosition().x, PaintedGumballPlace(0).x);

    const std::shared_ptr<KGumball> newFront = game->GetQueue()[0];
    EXPECT_EQ(newFront->GetState(), KGumballPiece::kMovingToFront);
    // 70 px at 7680 px/s: there on the first tick, inactive on the next.
    rig.Step(20);
    EXPECT_FLOAT_EQ(newFront->GetPosition().x, GumballPlace(0).x);
    rig.Step(20);
    EXPECT_FALSE(newFront->GetRule()->m_active);
    rig.Step(200);
    for (size_t i = 0; i < game->GetQueue().size(); ++i)
        EXPECT_NEAR(game->GetQueue()[i]->GetPosition().x, GumballPlace(static_cast<int>(i)).x, 0.5f) << i;
    // The painted queue's new front keeps after the one that left: a place
    // behind it.
    EXPECT_NEAR(game->GetPaintedQueue()[0]->GetPosition().x, PaintedGumballPlace(1).x, 0.5f);
    EXPECT_EQ(game->GetPaintedQueue()[0]->GetState(), KGumballPiece::kFollowing);
}

TEST_F(GumballGameTest, ACorrectKeyPlaysTheFollowersAWrongKeyOnlyPuffs)
{
    game_test::SoundLog sounds;
    Make("abcdefghijklmno");
    Start();
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/gumball/sfx/start whistle.ogg 1000"}));
    rig.Step(400);  // every animation has ended
    sounds.lines.clear();

    const std::shared_ptr<KAnimationGraphic>& puff = game->GetVials()->GetPuff();
    game->OnWrongKey("q");
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/gumball/sfx/error.ogg 1000"}));
    rig.Step(130);
    EXPECT_EQ(puff->GetSprite()->GetCurrentFrame(), 2);
    game->OnWrongKey("q");  // mid-run: from its start again
    EXPECT_EQ(puff->GetSprite()->GetCurrentFrame(), 0);
    EXPECT_EQ(Letters(), "abcdefghij");
    EXPECT_EQ(Colours(), (std::vector<int>{0, 0, 0}));
    for (const auto& piece : game->GetPieces())
        EXPECT_FALSE(std::static_pointer_cast<KGumballPiece>(piece)->GetSprite()->IsPlaying(0));
    EXPECT_FALSE(game->HasFirstKey());

    sounds.lines.clear();
    game->OnCorrectKey("a");
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/gumball/sfx/Spray.ogg 1000",
                                                      "play games/gumball/sfx/lab_spin.ogg 1000"}));
    // The followers play, the new front plays on its way, the released ones
    // and the painted front (also following) as their state says.
    for (const auto& gumball : game->GetQueue())
        EXPECT_TRUE(gumball->GetSprite()->IsPlaying(0));
    // The vials: the spray in the colour picked, that vial's bubbles.
    const std::shared_ptr<KVials>& vials = game->GetVials();
    ASSERT_EQ(vials->GetColour(), 2);
    EXPECT_TRUE(vials->GetPaint()->IsPlaying(0));
    EXPECT_FLOAT_EQ(vials->GetPaint()->GetDrawParams().tint.b, 0.5f);
    EXPECT_FLOAT_EQ(vials->GetPaint()->GetDrawParams().tint.g, 1.0f);
    EXPECT_TRUE(vials->GetBubbles(2)->GetSprite()->IsPlaying(0));
    EXPECT_FALSE(vials->GetBubbles(0)->GetSprite()->IsPlaying(0));
    EXPECT_FALSE(vials->GetBubbles(1)->GetSprite()->IsPlaying(0));
}

TEST_F(GumballGameTest, TheHalfBallHidesAfterEachCorrectKey)
{
    Make("abc");
    Start();
    const std::shared_ptr<KGraphic>& halfBall = game->GetTube()->GetHalfBall();
    // Time since the last correct key (or the start), and whether it shows.
    struct Row {
        uint32_t at;
        bool visible;
    };
    const Row rows[] = {{20, true}, {100, true}, {120, false}, {1480, false}, {1500, true}, {3000, true}};
    auto check = [&](uint32_t from) {
        uint32_t now = 0;
        for (const Row& row : rows) {
            rig.Step(row.at - now);
            now = row.at;
            EXPECT_EQ(halfBall->m_visible, row.visible) << "at " << row.at << " ms after " << from;
        }
    };
    check(0);
    game->OnCorrectKey("a");
    EXPECT_TRUE(halfBall->m_visible);
    check(3000);
}

TEST_F(GumballGameTest, TheBallsRollOneAfterTheOther)
{
    Make("abc");
    Start();
    rig.Step(1000);  // the rolls of the start are over
    const std::shared_ptr<KTube>& tube = game->GetTube();
    auto frame = [&](int ball) { return tube->GetBall(ball)->GetSprite()->GetCurrentFrame(); };
    for (int ball = 0; ball < 3; ++ball)
        ASSERT_EQ(frame(ball), 5) << ball;

    // When each ball (re)starts, in ms after the key: frame 0 seen after a
    // last frame.
    game->OnCorrectKey("a");
    std::vector<std::vector<uint32_t>> starts(3);
    int last[3] = {5, 5, 5};
    for (uint32_t t = 0; t <= 2000; t += 20) {
        for (int ball = 0; ball < 3; ++ball) {
            if (frame(ball) < last[ball])
                starts[ball].push_back(t);
            last[ball] = frame(ball);
        }
        // A key while ball 1 rolls does not start it again.
        if (t == 100)
            game->OnCorrectKey("b");
        rig.Step(20);
    }
    // Ball 1 rolls once (6 frames, 60 ms apart: frame 5 at 300 ms); ball 2
    // starts on the tick that sees it there, once; ball 3 likewise after
    // ball 2.
    ASSERT_EQ(starts[0], (std::vector<uint32_t>{0}));
    ASSERT_EQ(starts[1].size(), 1u);
    ASSERT_EQ(starts[2].size(), 1u);
    EXPECT_GE(starts[1][0], 300u);
    EXPECT_LE(starts[1][0], 340u);
    EXPECT_GE(starts[2][0], starts[1][0] + 300u);
    EXPECT_LE(starts[2][0], starts[1][0] + 340u);
}

TEST_F(GumballGameTest, FinishedOnlyMoreThan2000MsAfterTheEnd)
{
    struct Case {
        const char* name;
        uint32_t seen;  // the game time of the update that sees the end
    };
    for (const Case& c : {Case{"early", 500u}, Case{"across the wrap of the game time", 0xFFFFFC00u}}) {
        SCOPED_TRACE(c.name);
        Make("abc");
        game->Update(static_cast<int32_t>(c.seen - 20));
        game->SetLost();
        EXPECT_FALSE(game->IsFinished());
        game->Update(static_cast<int32_t>(c.seen));
        game->Update(static_cast<int32_t>(c.seen + 1000));
        game->Update(static_cast<int32_t>(c.seen + 2000));
        EXPECT_FALSE(game->IsFinished()) << "at 2000 ms";
        game->Update(static_cast<int32_t>(c.seen + 2001));
        EXPECT_TRUE(game->IsFinished());
        Drop();
    }
}

TEST_F(GumballGameTest, WhatIsDrawn)
{
    Make("abc");
    auto pixel = [&](int x, int y) { return rig.DrawFrame().Pixel(x, y) | 0xFF000000u; };
    // The red gumball's picture until the first correct key, at (130, 541).
    EXPECT_EQ(pixel(140, 551), kBlue);
    game->OnWrongKey("q");
    EXPECT_EQ(pixel(140, 551), kBlue);
    game->OnCorrectKey("a");
    EXPECT_NE(pixel(140, 551), kBlue);
    // The end pictures over everything; with both flags the win picture.
    game->SetLost();
    EXPECT_EQ(pixel(500, 300), kRed);
    game->SetWon();
    EXPECT_EQ(pixel(500, 300), kGreen);
}

}  // namespace
