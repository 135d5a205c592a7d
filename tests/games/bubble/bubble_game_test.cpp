// The bubble dance on the games' harness and the staged art: its pace by
// speed goal and its speed-ups, when bubbles are released, the band around
// the platform, the letters (pops, misses, the miss limit, the end at the
// third threshold), the names it opens, and golden frames of a dance.
#include "games/bubble/bubble_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/bubble/bubble_pieces.h"
#include "games/framework/game_text.h"
#include "render/animated_sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// Every name this list gives is staged by the fixture, and a dance must open exactly this set of
// names.
std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/bubble/names.txt");
}

// A dance on the staged art and fonts, built at game time 0.
class BubbleTest : public ::testing::Test {
protected:
    // Staging happens before any game is built, so each game built in a test finds its art and the
    // font.
    BubbleTest()
    {
        for (const std::string& name : ListedNames())
            Stage(name);
        Stage("fonts/arial.mvec");
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // The game as its host builds it; `start` off leaves its tick off, for
    // tests that update it by hand.
    KBubbleGame* Build(const std::string& text = "pop the bubbles", int goal = 30, bool start = false)
    {
        // Each call points `game` at a newly added game, so the case loops get a fresh dance per
        // case whose first bubble is already out.
        game = rig.AddGame<KBubbleGame>(TSharedString(text.c_str()), goal);
        if (start)
            game->Start(rig.layer);
        return game;
    }
    // The platform's next draw, with the generator put back to give it again.
    uint32_t NextDraw(uint32_t seed)
    {
        // The generator is seeded, read once and seeded again with the same value, so the game's
        // next Random call gives this same draw; that lets a test predict which sound plays.
        TPlatform::Get()->SeedRandom(seed);
        const uint32_t draw = TPlatform::Get()->Random();
        TPlatform::Get()->SeedRandom(seed);
        return draw;
    }
    // Puts a bubble at height y (its x stays).
    static void Place(KBubble& bubble, float y) { bubble.SetPosition(bubble.GetPosition().x, y, 0); }

    // The rig owns the clock, the layer and the staged screen that every game here is built on.
    GameRig rig;
    KBubbleGame* game = nullptr;
};

// --- Pace ----------------------------------------------------------------------------

TEST_F(BubbleTest, ThePaceAndThresholdsOfASpeedGoal)
{
    struct Case {
        int goal;
        float speed;
        int32_t interval;
        std::array<int32_t, 3> thresholds;
    };
    // Speed goes with the square of the goal (20 gives 78.90 × (20/30)² = 35.07), up to the 75 cap
    // of 493.15. The interval falls roughly as 1/goal (10 gives about three times 2027). Goals
    // above 40 move the thresholds to 15/30/45, and goals above 75 move them to 20/40/60.
    const Case cases[] = {
        // Below 10 the slowest pace: a goal of 0 would never let a bubble rise.
        {-3, 8.77f, 6083, {10, 20, 30}},   {0, 8.77f, 6083, {10, 20, 30}},    {10, 8.77f, 6083, {10, 20, 30}},
        {20, 35.07f, 3041, {10, 20, 30}},  {25, 54.79f, 2433, {10, 20, 30}},  {30, 78.90f, 2027, {10, 20, 30}},
        {40, 140.27f, 1520, {10, 20, 30}}, {41, 147.38f, 1483, {15, 30, 45}}, {50, 219.18f, 1216, {15, 30, 45}},
        {75, 493.15f, 811, {15, 30, 45}},  {76, 493.15f, 811, {20, 40, 60}},  {100, 493.15f, 811, {20, 40, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        Build("abc", c.goal);
        EXPECT_NEAR(game->GetPace().speed, c.speed, 0.005f);
        EXPECT_EQ(game->GetPace().interval, c.interval);
        EXPECT_EQ(game->GetThresholds(), c.thresholds);
        // The first bubble rises at that speed.
        ASSERT_EQ(game->GetBubbles().size(), 1u);
        // The first bubble is released while the game is built and takes the pace's speed.
        EXPECT_EQ(game->GetBubbles()[0]->GetSpeed(), game->GetPace().speed);
    }
}

TEST_F(BubbleTest, SpeedUpsAtTheFirstTwoThresholds)
{
    Build("abcdefghijklmnopqrstuvwxyz", 30);
    // Through nine letters the pace stays as built; the tenth release reaches the first threshold.
    while (game->GetTextPosition() < 9)
        game->ReleaseBubble();
    EXPECT_EQ(game->GetPace().interval, 2027);
    game->ReleaseBubble();  // the 10th
    // Each speed-up multiplies the speed by about 1.266 (78.90 to 99.86 to 126.39) and the
    // interval by about 0.889 (2027 to 1802 to 1602).
    EXPECT_NEAR(game->GetPace().speed, 99.86f, 0.005f);
    EXPECT_EQ(game->GetPace().interval, 1802);
    // No update has run, so the level's time has not moved.
    EXPECT_EQ(game->GetLevelTime(), 0);
    // The 10th bubble still rises at the old speed, the 11th at the new.
    EXPECT_NEAR(game->GetBubbles()[9]->GetSpeed(), 78.90f, 0.005f);
    game->ReleaseBubble();
    EXPECT_NEAR(game->GetBubbles()[10]->GetSpeed(), 99.86f, 0.005f);
    while (game->GetTextPosition() < 20)
        game->ReleaseBubble();
    EXPECT_NEAR(game->GetPace().speed, 126.39f, 0.005f);
    EXPECT_EQ(game->GetPace().interval, 1602);
    // Twenty releases reach only the second threshold of 10/20/30.
    EXPECT_FALSE(game->IsFinished());
}

TEST_F(BubbleTest, TheLowestGoalsStillGiveAGameThatRuns)
{
    for (int goal : {0, -3}) {
        SCOPED_TRACE(goal);
        // Goals at or below 10 fall back to the slowest pace, 8.77 px/s every 6083 ms.
        Build("abc", goal, true);
        const float start = game->GetBubbles()[0]->GetPosition().y;
        rig.Step(1000);
        // About 8.77 px in a second, straight up.
        EXPECT_NEAR(start - game->GetBubbles()[0]->GetPosition().y, 8.77f, 0.2f);
        // At 16 s one more bubble is out: the second is due after 2.5 × 6083 = 15207.5 ms, and the
        // third not until about 21290 ms.
        rig.Step(15000);
        EXPECT_EQ(game->GetBubbles().size(), 2u);
    }
}

// --- Releases ------------------------------------------------------------------------

TEST_F(BubbleTest, ReleasesComeAfterTwoAndAHalfIntervalsThenEveryInterval)
{
    // Built at game time 0: the first bubble at once, and updates count from
    // there.
    Build("abcdefghijklmnopqrstuvwxyz", 30);
    // Update takes absolute game time, so the counts below only hold from a clock at 0.
    ASSERT_EQ(rig.Clock().GetTime(), 0u);
    ASSERT_EQ(game->GetBubbles().size(), 1u);
    EXPECT_EQ(game->GetBubbles()[0]->GetLetter(), "a");
    game->Update(5067);  // 2.5 x 2027 = 5067.5
    EXPECT_EQ(game->GetBubbles().size(), 1u);
    game->Update(5068);
    EXPECT_EQ(game->GetBubbles().size(), 2u);
    int32_t now = 5068;
    // Each later release needs more than one whole interval after the update that made the last
    // one, so now + 2027 gives nothing and now + 2028 gives the next bubble.
    for (size_t count = 3; count <= 10; ++count) {
        game->Update(now + 2027);
        EXPECT_EQ(game->GetBubbles().size(), count - 1);
        now += 2028;
        game->Update(now);
        EXPECT_EQ(game->GetBubbles().size(), count);
    }
    // The 10th sped up the pace: the 11th waits 2.5 new intervals (4505).
    game->Update(now + 4505);
    EXPECT_EQ(game->GetBubbles().size(), 10u);
    game->Update(now + 4506);
    EXPECT_EQ(game->GetBubbles().size(), 11u);
    // The eleventh bubble carries the eleventh letter of the text.
    EXPECT_EQ(game->GetBubbles()[10]->GetLetter(), "k");
}

TEST_F(BubbleTest, ABubbleRisesStraightUpFromBelowTheScreen)
{
    Build("abc", 30, true);
    const std::shared_ptr<KBubble> bubble = game->GetBubbles()[0];
    const TVec2 start = bubble->GetPosition();
    // Bubbles start below the screen at a random x between 100 and 923.
    EXPECT_EQ(start.y, KBubble::kStartY);
    EXPECT_GE(start.x, 100.0f);
    EXPECT_LE(start.x, 923.0f);
    rig.Step(2000);
    EXPECT_EQ(bubble->GetPosition().x, start.x);
    // Two seconds at 78.90 px/s is about 157.8 px.
    EXPECT_NEAR(start.y - bubble->GetPosition().y, 2 * 78.90f, 2.0f);
}

// --- The band ------------------------------------------------------------------------

TEST_F(BubbleTest, TheBandAroundThePlatform)
{
    struct Case {
        float y;
        bool inside;
    };
    // The cases bracket each edge of the band by half a pixel.
    const Case cases[] = {{60.0f, false}, {60.5f, true},   {150.0f, true},
                          {264.5f, true}, {265.0f, false}, {400.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        Build();
        Place(*game->GetBubbles()[0], c.y);
        // Update(0) settles the current bubble from positions alone, with no time passing.
        game->Update(0);
        EXPECT_EQ(game->IsActive(), c.inside);
        EXPECT_EQ(game->GetPlatform()->IsLit(), c.inside);
        EXPECT_EQ(game->GetCurrentBubble() != nullptr, c.inside);
    }
}

TEST_F(BubbleTest, OfTwoBubblesInTheBandTheLaterIsCurrent)
{
    Build("ab");
    game->ReleaseBubble();
    const std::shared_ptr<KBubble> first = game->GetBubbles()[0];
    const std::shared_ptr<KBubble> second = game->GetBubbles()[1];
    Place(*first, 100.0f);
    Place(*second, 200.0f);
    game->Update(0);
    // The later release wins even though the first sits higher.
    EXPECT_EQ(game->GetCurrentBubble(), second);
    game->OnLetter("b");
    EXPECT_TRUE(second->IsPopped());
    // A pop leaves no current bubble until the next update picks one again.
    EXPECT_FALSE(game->IsActive());
    // The earlier one is current again at the next update.
    game->Update(0);
    EXPECT_EQ(game->GetCurrentBubble(), first);
    EXPECT_TRUE(game->IsActive());
    game->OnLetter("a");
    EXPECT_TRUE(first->IsPopped());
    EXPECT_EQ(game->GetPopCount(), 2);
}

TEST_F(BubbleTest, ABubbleThatRisesAboveTheBandDarkensThePlatform)
{
    Build("abc", 30, true);
    const std::shared_ptr<KBubble> bubble = game->GetBubbles()[0];
    while (!game->IsActive() && rig.Clock().GetTime() < 20000)
        rig.Step(20);
    ASSERT_TRUE(game->IsActive());
    EXPECT_TRUE(game->GetPlatform()->IsLit());
    while (bubble->GetPosition().y >= KBubbleGame::kBandTop && rig.Clock().GetTime() < 20000)
        rig.Step(20);
    EXPECT_FALSE(game->IsActive());
    EXPECT_FALSE(game->GetPlatform()->IsLit());
    EXPECT_EQ(game->GetMissCount(), 0);
    EXPECT_EQ(game->GetPopCount(), 0);
}

// --- Letters -------------------------------------------------------------------------

TEST_F(BubbleTest, ALetterPopsTheCurrentBubbleOrIsAMiss)
{
    enum class Setup { kNoBubbleInBand, kInBand, kPoppedAlready, kPastTheText };
    struct Case {
        const char* name;
        Setup setup;
        const char* letter;
        bool pops;
    };
    const Case cases[] = {
        {"no bubble in the band", Setup::kNoBubbleInBand, "a", false},
        {"the right letter", Setup::kInBand, "a", true},
        {"a wrong letter", Setup::kInBand, "b", false},
        {"upper case", Setup::kInBand, "A", false},
        {"Enter", Setup::kInBand, "\r", false},
        {"an empty letter", Setup::kInBand, "", false},
        {"the current bubble popped", Setup::kPoppedAlready, "a", false},
        {"a bubble past the text's end", Setup::kPastTheText, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build("a");
        // Text "a" has one letter, so the second bubble carries an empty letter; an empty key does
        // not pop it.
        if (c.setup == Setup::kPastTheText)
            game->ReleaseBubble();
        const std::shared_ptr<KBubble> bubble = game->GetBubbles().back();
        if (c.setup != Setup::kNoBubbleInBand)
            Place(*bubble, 150.0f);
        game->Update(0);
        int pops = 0;
        // The band's only bubble is popped first, so the second "a" finds no current bubble and is
        // a miss.
        if (c.setup == Setup::kPoppedAlready) {
            game->OnLetter("a");
            game->Update(0);
            pops = 1;
        }
        SoundLog sounds;
        // A pop plays positive 1 or 2 by draw % 2 and a miss plays negative 1 to 3 by draw % 3; a
        // draw of 5 gives positive 2 or negative 3.
        const uint32_t draw = NextDraw(77);
        game->OnLetter(c.letter);
        EXPECT_EQ(bubble->IsPopped(), c.pops || c.setup == Setup::kPoppedAlready);
        EXPECT_EQ(game->GetPopCount(), pops + (c.pops ? 1 : 0));
        // Every case that does not pop counts one miss, even with no bubble in the band.
        EXPECT_EQ(game->GetMissCount(), c.pops ? 0 : 1);
        const std::string sound = c.pops ? "positive " + std::to_string(draw % 2 + 1)
                                         : "negative " + std::to_string(draw % 3 + 1);
        // Each letter plays exactly one sound, whatever the case.
        EXPECT_EQ(sounds.lines, std::vector<std::string>{"play games/bubble/sfx/" + sound + ".ogg 1000"});
        if (c.pops) {
            EXPECT_FALSE(game->IsActive());
            EXPECT_FALSE(bubble->GetLabel()->m_visible);
            EXPECT_FALSE(game->GetPlatform()->IsLit() && game->IsActive());
        }
    }
}

TEST_F(BubbleTest, APopMakesTheDancerDanceAndTheBubbleStayWhereItPopped)
{
    Build("a", 30, true);
    while (!game->IsActive() && rig.Clock().GetTime() < 20000)
        rig.Step(20);
    const std::shared_ptr<KBubble> bubble = game->GetCurrentBubble();
    ASSERT_NE(bubble, nullptr);
    const TVec2 popped = bubble->GetPosition();
    // The sprite's frame before the pop shows whether the dancer moved after it.
    const int32_t frames = game->GetDancer()->GetSprite()->GetCurrentFrame();
    game->OnLetter("a");
    rig.Step(200);
    EXPECT_NE(game->GetDancer()->GetSprite()->GetCurrentFrame(), frames);
    // A popped bubble stops rising and stays at the spot where it popped.
    EXPECT_EQ(bubble->GetPosition().x, popped.x);
    EXPECT_EQ(bubble->GetPosition().y, popped.y);
}

TEST_F(BubbleTest, TheTwentySixthMissFinishesAndLettersAreIgnoredAfter)
{
    Build("abc");
    // Twenty-five misses leave the game running; the limit falls on the twenty-sixth.
    for (int i = 0; i < 25; ++i)
        game->OnLetter("x");
    EXPECT_EQ(game->GetMissCount(), 25);
    EXPECT_FALSE(game->IsFinished());
    game->OnWrongKey("x");  // a wrong key counts as a miss too
    EXPECT_EQ(game->GetMissCount(), 26);
    EXPECT_TRUE(game->IsFinished());

    // After the end, even the right letter on a bubble in the band neither pops nor plays a sound.
    Place(*game->GetBubbles()[0], 150.0f);
    game->Update(0);
    SoundLog sounds;
    game->OnLetter("a");
    game->OnLetter("x");
    game->OnWrongKey("x");
    EXPECT_EQ(game->GetPopCount(), 0);
    EXPECT_EQ(game->GetMissCount(), 26);
    EXPECT_TRUE(sounds.lines.empty());
}

TEST_F(BubbleTest, TheGameEndsAsTheThirdThresholdsBubbleIsReleasedEvenPastTheText)
{
    // The blank is dropped, so the text holds the three letters a, b and c.
    Build("ab c");  // blanks are left out: two letters
    EXPECT_EQ(game->GetText(), "abc");
    // With goal 30 the third threshold is 30, so the game is still running after 29 releases.
    while (game->GetTextPosition() < 29)
        game->ReleaseBubble();
    EXPECT_FALSE(game->IsFinished());
    game->ReleaseBubble();
    EXPECT_TRUE(game->IsFinished());
    ASSERT_EQ(game->GetBubbles().size(), 30u);
    EXPECT_EQ(game->GetBubbles()[2]->GetLetter(), "c");
    // Bubbles past the text's end carry an empty letter.
    EXPECT_EQ(game->GetBubbles()[3]->GetLetter(), "");
    // Updates go on after the end; bubbles may still be released.
    game->Update(10000);
    EXPECT_EQ(game->GetBubbles().size(), 31u);
}

TEST_F(BubbleTest, TheLightsAndStarsBurstNowAndThen)
{
    Build("abc", 30, true);
    // The lights and stars first burst after an interval drawn from 3000 up to 13000 ms.
    for (const auto& effect : game->GetEffects()) {
        EXPECT_GE(effect->GetInterval(), 3000);
        EXPECT_LT(effect->GetInterval(), 13000);
    }
    // Within 13 s every effect has burst once and drawn a shorter interval.
    rig.Step(13100);
    for (const auto& effect : game->GetEffects()) {
        EXPECT_GE(effect->GetInterval(), 1000);
        EXPECT_LT(effect->GetInterval(), 6000);
        EXPECT_LT(effect->GetAccumulated(), 6000);
    }
}

TEST_F(BubbleTest, ADanceOpensTheListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    // The watch records which files are opened under the two folders.
    game_test::OpenWatch watch(rig.screen.assets.Path(), {"games/bubble", "games/bubble/sfx"});
    SoundLog sounds;
    // Every dance and colour comes up over a few games of thirty bubbles.
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        TPlatform::Get()->SeedRandom(seed);
        Build("abcdefghijklmnopqrstuvwxyzabcd", 30, true);
        while (game->GetTextPosition() < 30)
            game->ReleaseBubble();
        for (int i = 0; i < 8; ++i)
            game->OnLetter("x");
        rig.Step(14000);
        rig.DrawFrame();
    }
    EXPECT_EQ(watch.Opened(), std::set<std::string>(listed.begin(), listed.end()));
    // No sound line may report a missing file.
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    // The log must show no load failure and no script error.
    for (const char* bad : {"cannot load", "lua_resume error"})
        EXPECT_EQ(rig.screen.rig.log.Text().find(bad), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees ----------------------------------------------------------------

class BubbleFrameTest : public BubbleTest {
protected:
    // The background is staged and attached to the layer before any game, so it draws behind the
    // dance.
    BubbleFrameTest()
    {
        Stage("games/bubble/background.png");
        auto scene = std::make_unique<TImage>();
        scene->SetPosition(0, 0);
        scene->SetSize(1024, 768);
        scene->SetImage(TTexture::Get("games/bubble/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(scene), false);
    }
    // Runs the dance until a bubble is in the band.
    void StepUntilLit()
    {
        // This waits at most 2000 steps of 20 ms, that is 40 s of game time.
        for (int i = 0; i < 2000 && !game->IsActive(); ++i)
            rig.Step(20);
        ASSERT_TRUE(game->IsActive());
    }
};

TEST_F(BubbleFrameTest, BubblesRisingWithOneInTheBand)
{
    Build("dance all night long", 30, true);
    // Nine seconds first, so several bubbles are on screen when one enters the band.
    rig.Step(9000);
    StepUntilLit();
    rig.Step(300);
    ASSERT_TRUE(game->GetPlatform()->IsLit());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "bubble_rising", "games"));
}

TEST_F(BubbleFrameTest, APopMidDance)
{
    Build("dance all night long", 30, true);
    rig.Step(9000);
    StepUntilLit();
    // Typing the current bubble's own letter always pops it.
    game->OnLetter(game->GetCurrentBubble()->GetLetter());
    rig.Step(200);
    EXPECT_EQ(game->GetPopCount(), 1);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "bubble_pop", "games"));
}

}  // namespace
