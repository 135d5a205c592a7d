// The road trip on the 13 x 13 grid with stub art and the staged sounds: the
// countdown by speed goal, the started flag, the letters that steer, the
// items, the clouds, the monsters and the lose texts; a refused map.
#include "games/roadtrip/road_trip_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/roadtrip/road_pieces.h"
#include "tests/games/roadtrip/road_trip_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;

// The exact lines the sound log records for the three effects; Count matches whole lines only.
constexpr const char* kFound = "play games/roadtrip/sfx/Found Item.ogg 1000";
constexpr const char* kSmog = "play games/roadtrip/sfx/Smog Monster.ogg 1000";
constexpr const char* kWrong = "play games/roadtrip/sfx/wrong letter.ogg 1000";

class RoadTripGameTest : public ::testing::Test {
protected:
    RoadTripGameTest()
    {
        road_test::StubRoadTripArt(rig);
        rig.screen.Stage({"fonts/arial.mvec", "games/roadtrip/sfx/Found Item.ogg",
                          "games/roadtrip/sfx/Smog Monster.ogg", "games/roadtrip/sfx/wrong letter.ogg",
                          "games/roadtrip/sfx/RoadTrip_Loop.ogg"});
        // The game reads this file when built: the refused-map test rewrites it and checks the
        // outcome right after Build.
        rig.screen.Write("games/roadtrip/roadnodes.xml", road_test::Xml(road_test::Grid()));
        SetStrings("ab", "cd");
    }
    void SetStrings(const std::string& cloud1, const std::string& cloud2)
    {
        rig.screen.SetStrings({{"games_roadtrip_text_cloud1", cloud1},
                               {"games_roadtrip_text_cloud2", cloud2},
                               {"games_roadtrip_text_lose", "out of time"},
                               {"games_roadtrip_text_smog", "smogged"},
                               {"games_fail_text", "no map"}});
    }

    // A new game; the one before stops ticking.
    KRoadTripGame* Build(int32_t goal = 30, const std::string& cloud = "ab")
    {
        // Stopping the previous game on the layer keeps its updates from running alongside the new
        // one's during rig.Step.
        if (game != nullptr)
            game->Stop(rig.layer, 0);
        // The cloud argument is the first cloud's text and goal is the speed goal the countdown is
        // derived from.
        game = rig.AddGame<KRoadTripGame>(TSharedString(cloud.c_str()), goal);
        game->Start(rig.layer);
        return game;
    }
    void Type(char c) { game->OnLetter(TSharedString::Format("%c", c)); }
    bool DriveTo(int node)
    {
        // The support helper presses letters through Type until the car reaches the node, and
        // returns false if it cannot get there.
        return road_test::DriveTo(*game, node, [this](char c) { Type(c); });
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }
    // A letter that no road from the car's node carries.
    char NoRoadLetter() const
    {
        // Returns the first letter from a to z that starts no current choice; empty choices are
        // skipped by the lambda, and 0 is returned only when every letter is taken.
        for (char c = 'a'; c <= 'z'; ++c) {
            const auto& choices = game->GetChoices();
            if (std::none_of(choices.begin(), choices.end(),
                             [c](const TSharedString& s) { return !s.IsEmpty() && s.CStr()[0] == c; }))
                return c;
        }
        return 0;
    }
    // Drives to the cloud until it stops the car (a letter of no road when
    // the car stands on its node already).
    void ReachCloud()
    {
        const int node = game->GetCloud()->GetNode();
        // The guard caps the drive at 500 letters, so a route that never reaches the cloud fails
        // the assertion instead of looping forever.
        for (int guard = 0; guard < 500 && !game->GetCloud()->m_active; ++guard) {
            EXPECT_FALSE(game->GetCloud()->m_active);
            const char c = road_test::NextLetter(*game, node);
            // NextLetter gives 0 when the car already stands on the cloud's node; a no-road letter
            // then keeps the car there and lets the cloud switch on.
            Type(c != 0 ? c : NoRoadLetter());
        }
        ASSERT_TRUE(game->GetCloud()->m_active);
    }
    // Nodes are indexed by id minus one, the same mapping the tests use with GetId() - 1.
    TVec2 NodeAt(int index) const { return game->GetNodes()[static_cast<size_t>(index)]->GetPosition(); }

    GameRig rig;
    game_test::SoundLog sounds;
    KRoadTripGame* game = nullptr;
};

TEST_F(RoadTripGameTest, TheCountdownComesFromTheSpeedGoal)
{
    struct Case {
        int goal;
        int seconds;
        const char* label;
    } const cases[] = {
        {0, 139, "2:19"},  {10, 131, "2:11"}, {25, 119, "1:59"}, {50, 99, "1:39"},   {100, 59, "0:59"},
        {120, 43, "0:43"}, {174, 0, "0:00"},  {177, -1, "0:00"}, {200, -20, "0:00"},
    };
    // The seconds fall as the goal rises and may go negative (177 gives -1), but the countdown's
    // label never shows less than 0:00.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        EXPECT_EQ(KRoadTripGame::CountdownSeconds(c.goal), c.seconds);
        // Each Build replaces the game, so each label is read from a freshly built countdown.
        Build(c.goal);
        EXPECT_EQ(game->GetCountdown()->GetLabel()->GetText(), TSharedString(c.label));
    }
    // No time at all: the first update after the first letter loses.
    Build(177);
    // With -1 seconds, a wrong letter starts the countdown and the very next 20 ms update loses
    // with the out-of-time text.
    Type(NoRoadLetter());
    rig.Step(20);
    EXPECT_TRUE(game->m_bLost);
    EXPECT_EQ(game->GetLoseTextKey(), TSharedString("out of time"));
}

TEST_F(RoadTripGameTest, NothingMovesBeforeTheFirstLetterWhichStartsTheCountdownOnce)
{
    Build(25);
    const TVec2 monster = game->GetMonster(0)->GetPosition();
    // Five minutes pass before any letter: the game stays unstarted, monster 0 has no move rule
    // and stays put, and the countdown holds at 119 s, the value for goal 25.
    rig.Step(5 * 60 * 1000);
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(game->GetMonster(0)->GetPosition(), monster);
    EXPECT_EQ(game->GetMonster(0)->m_moveRule, nullptr);
    EXPECT_EQ(game->GetCountdown()->GetRemaining(), 119.0f);
    EXPECT_FALSE(game->m_bLost);

    // A wrong letter starts it too, and a later letter does not again.
    Type(NoRoadLetter());
    EXPECT_TRUE(game->IsStarted());
    rig.Step(3000);
    Type(NoRoadLetter());
    rig.Step(1000);
    // Started by the first letter, then 3 s and 1 s pass; the second letter does not restart it,
    // so 119 - 4 = 115 s remain.
    EXPECT_NEAR(game->GetCountdown()->GetRemaining(), 115.0f, 0.05f);
    EXPECT_NE(game->GetMonster(0)->m_moveRule, nullptr);

    // A first letter at game time 0 starts it.
    Build(25);
    // The rebuilt game's elapsed time is 0, so this checks that a start at time zero still counts:
    // one second later 118 s remain.
    ASSERT_EQ(game->GetElapsedTime(), 0);
    Type(NoRoadLetter());
    EXPECT_TRUE(game->IsStarted());
    rig.Step(1000);
    EXPECT_NEAR(game->GetCountdown()->GetRemaining(), 118.0f, 0.05f);
}

TEST_F(RoadTripGameTest, LettersOfTheNeighboursSteerAndOthersBuzz)
{
    Build();
    // The cloud parked away stops nothing here.
    game->GetCloud()->PlaceAt(kRoadCloudParking, TVec2(-1000.0f, -1000.0f));
    const int start = game->GetCarNode();
    EXPECT_EQ(start, game->GetStartNode());
    const auto& node = game->GetNodes()[static_cast<size_t>(start)];
    ASSERT_GE(node->GetNeighborCount(), 2);
    // The choices are the letters of the start node's neighbours in road order, padded with empty
    // strings up to four.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(game->GetChoices()[static_cast<size_t>(k)],
                  k < node->GetNeighborCount() ? node->GetNeighbor(k)->GetLetter() : TSharedString());

    // Upper case, digits, a blank and Enter match no road.
    const std::string upper(1, static_cast<char>(game->GetChoices()[0].CStr()[0] - 'a' + 'A'));
    // The upper-case form of the first choice, a digit, a blank and a carriage return each leave
    // the car where it is and play the wrong sound once, four in all.
    for (const std::string& letter : {upper, std::string("7"), std::string(" "), std::string("\r")}) {
        game->OnLetter(letter.c_str());
        EXPECT_EQ(game->GetCarNode(), start);
    }
    EXPECT_EQ(Count(kWrong), 4);

    // The car node moves at once; the picture drives.
    const int first = node->GetNeighbor(0)->GetId() - 1;
    // The car's node changes at once and its move rule targets the new node, while its picture
    // still stands on the start; 100 ms later it is between the two.
    Type(game->GetChoices()[0].CStr()[0]);
    EXPECT_EQ(game->GetCarNode(), first);
    ASSERT_NE(game->GetCar()->m_moveRule, nullptr);
    EXPECT_EQ(game->GetCar()->m_moveRule->GetTarget(), NodeAt(first));
    EXPECT_EQ(game->GetCar()->GetPosition(), NodeAt(start));
    rig.Step(100);
    EXPECT_NE(game->GetCar()->GetPosition(), NodeAt(start));
    EXPECT_NE(game->GetCar()->GetPosition(), NodeAt(first));

    // A letter mid-drive puts the car on its target first.
    const int second = game->GetNodes()[static_cast<size_t>(first)]->GetNeighbor(0)->GetId() - 1;
    // A letter mid-drive first snaps the car onto its current target, then aims the new rule at
    // the next node; no wrong sound is added.
    Type(game->GetChoices()[0].CStr()[0]);
    EXPECT_EQ(game->GetCarNode(), second);
    EXPECT_EQ(game->GetCar()->GetPosition(), NodeAt(first));
    EXPECT_EQ(game->GetCar()->m_moveRule->GetTarget(), NodeAt(second));
    EXPECT_EQ(Count(kWrong), 4);
}

TEST_F(RoadTripGameTest, FiveItemsWinAndLettersStillDrive)
{
    Build();
    const TRoadItemNodes items = game->GetItemNodes();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(game->m_bWon);
        // Driving to each item's node in turn collects that item, and the game is not won until
        // the fifth.
        ASSERT_TRUE(DriveTo(items[static_cast<size_t>(i)]));
        EXPECT_TRUE(game->GetItems()[static_cast<size_t>(i)]->IsCollected());
    }
    EXPECT_EQ(Count(kFound), 5);
    EXPECT_TRUE(game->m_bWon);
    // Winning pauses the music loop exactly once.
    EXPECT_EQ(Count("pause games/roadtrip/sfx/RoadTrip_Loop.ogg 1001 on"), 1);
    const int at = game->GetCarNode();
    // After the win, letters still drive the car; reaching node 0 or node 1, whichever the car is
    // not on, collects nothing more.
    ASSERT_TRUE(DriveTo(at == 0 ? 1 : 0));
    EXPECT_NE(game->GetCarNode(), at);
    EXPECT_EQ(Count(kFound), 5);
}

TEST_F(RoadTripGameTest, CloudsStopTheCarUntilTheirTextIsTyped)
{
    Build();
    const int first = game->GetCloud()->GetNode();
    // The first cloud's node lies in [20, 149], the range of the draw Random() % 130 + 20 used in
    // the seed test below.
    EXPECT_GE(first, 20);
    EXPECT_LE(first, 149);
    EXPECT_EQ(game->GetCloud()->GetPosition(), NodeAt(first));
    ReachCloud();
    EXPECT_EQ(game->GetCarNode(), first);
    EXPECT_EQ(game->GetCloudText(), TSharedString("ab"));
    EXPECT_EQ(game->GetCloudPosition(), 0);

    // Wrong letters change nothing, not even a sound.
    const size_t heard = sounds.lines.size();
    // While the cloud is active, the wrong text letter 'b' and a road letter are both ignored: no
    // progress, no move and no sound.
    Type('b');
    Type(game->GetChoices()[0].CStr()[0]);
    EXPECT_EQ(game->GetCloudPosition(), 0);
    EXPECT_EQ(game->GetCarNode(), first);
    EXPECT_EQ(sounds.lines.size(), heard);
    Type('a');
    EXPECT_EQ(game->GetCloudPosition(), 1);
    // The first correct letter advances the position to 1 and the ticker's count with it.
    EXPECT_EQ(game->GetTicker()->GetCount(), 1);
    const auto firstTicker = game->GetTicker();
    // Finishing "ab" sets up the second cloud: inactive, text "cd", a new ticker, position 0, and
    // the cloud moved onto another node's position.
    Type('b');
    EXPECT_FALSE(game->GetCloud()->m_active);
    EXPECT_EQ(game->GetCloudText(), TSharedString("cd"));
    EXPECT_NE(game->GetTicker(), firstTicker);
    EXPECT_EQ(game->GetCloudPosition(), 0);
    const int second = game->GetCloud()->GetNode();
    EXPECT_EQ(game->GetCloud()->GetPosition(), NodeAt(second));

    ReachCloud();
    Type('c');
    Type('d');
    // Finishing the second text parks the cloud at kRoadCloudParking, off screen, so no third
    // cloud appears.
    EXPECT_FALSE(game->GetCloud()->m_active);
    EXPECT_EQ(game->GetCloud()->GetNode(), kRoadCloudParking);
    EXPECT_EQ(game->GetCloud()->GetPosition(), TVec2(-1000.0f, -1000.0f));
}

TEST_F(RoadTripGameTest, AFirstCloudWithTheSecondTextIsTheOnlyOne)
{
    // When the first cloud already carries the second cloud's text, finishing it parks the cloud
    // instead of placing another.
    SetStrings("cd", "cd");
    Build(30, "cd");
    ReachCloud();
    Type('c');
    Type('d');
    EXPECT_EQ(game->GetCloud()->GetNode(), kRoadCloudParking);
}

TEST_F(RoadTripGameTest, ASecondCloudUnderTheCarWaitsForTheNextDrivingLetter)
{
    Build();
    const int first = game->GetCloud()->GetNode();
    ReachCloud();
    Type('a');
    // The next draw puts the second cloud on the car's node.
    TPlatform* platform = TPlatform::Get();
    // Searches for a seed whose first Random() draw, mapped by % 130 + 20, equals the node the car
    // stands on; reseeding with it makes the second cloud's draw land there.
    uint32_t seed = 1;
    for (;; ++seed) {
        platform->SeedRandom(seed);
        if (static_cast<int>(platform->Random() % 130) + 20 == first)
            break;
    }
    platform->SeedRandom(seed);
    Type('b');
    EXPECT_EQ(game->GetCloud()->GetNode(), first);
    EXPECT_FALSE(game->GetCloud()->m_active);
    // The second cloud under the car stays inactive until the next letter; a no-road letter keeps
    // the car on that node and switches the cloud on.
    Type(NoRoadLetter());
    EXPECT_EQ(game->GetCarNode(), first);
    EXPECT_TRUE(game->GetCloud()->m_active);
    EXPECT_EQ(game->GetCloudText(), TSharedString("cd"));
}

TEST_F(RoadTripGameTest, MonstersStepEveryTwoSecondsAndCatchTheCar)
{
    Build();
    Type(NoRoadLetter());
    const int node = game->GetMonster(0)->m_node;
    // After 1980 ms monster 0 has not stepped; 20 ms more reaches two seconds, gives it a move
    // rule to a neighbour of its node and resets the monster timer to 0.
    rig.Step(1980);
    EXPECT_EQ(game->GetMonster(0)->m_moveRule, nullptr);
    EXPECT_EQ(game->GetMonster(0)->m_node, node);
    rig.Step(20);
    ASSERT_NE(game->GetMonster(0)->m_moveRule, nullptr);
    EXPECT_EQ(game->GetMonsterTime(), 0);
    const auto& from = game->GetNodes()[static_cast<size_t>(node)];
    bool neighbour = false;
    for (int k = 0; k < from->GetNeighborCount(); ++k)
        neighbour = neighbour || from->GetNeighbor(k)->GetId() - 1 == game->GetMonster(0)->m_node;
    EXPECT_TRUE(neighbour);
    EXPECT_EQ(game->GetMonster(0)->m_moveRule->GetTarget(), NodeAt(game->GetMonster(0)->m_node));

    // The next step replaces the rule where the monster stands.
    rig.Step(1980);
    // Two seconds later monster 1 gets a new rule that starts where it stands, so across the swap
    // it moves only about one update's worth, within 3.5 px.
    const TVec2 standing = game->GetMonster(1)->GetPosition();
    const KMoveToPos* old = game->GetMonster(1)->m_moveRule.get();
    rig.Step(20);
    EXPECT_NE(game->GetMonster(1)->m_moveRule.get(), old);
    EXPECT_NEAR(game->GetMonster(1)->GetPosition().x, standing.x, 3.5f);
    EXPECT_NEAR(game->GetMonster(1)->GetPosition().y, standing.y, 3.5f);
}

TEST_F(RoadTripGameTest, AMonsterWithinFivePixelsLosesAndTheCarDrivesOff)
{
    struct Case {
        float dx, dy;
        bool touch;
    } const cases[] = {
        {5.0f, 5.0f, true},  {-5.0f, -5.0f, true}, {0.0f, 0.0f, true},
        {5.5f, 0.0f, false}, {0.0f, -5.5f, false}, {-5.0f, 5.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dx) + " " + std::to_string(c.dy));
        sounds.lines.clear();
        Build();
        Type(NoRoadLetter());
        const TVec2 car = game->GetCar()->GetPosition();
        // Monster 0 is sent far away so only monster 1 can touch; (5, 5) is over 7 px away yet
        // touches while (5.5, 0) does not, so each axis is tested separately against 5 px.
        game->GetMonster(1)->SetPosition(car.x + c.dx, car.y + c.dy, 0);
        game->GetMonster(0)->SetPosition(-500.0f, -500.0f, 0);
        rig.Step(20);
        EXPECT_EQ(game->m_bLost, c.touch);
        EXPECT_EQ(Count(kSmog), c.touch ? 1 : 0);
        if (!c.touch)
            continue;
        EXPECT_EQ(game->GetLoseTextKey(), TSharedString("smogged"));
        ASSERT_NE(game->GetCar()->m_moveRule, nullptr);
        // On losing, the car's rule drives it toward (600, 1000) with the smog lose text.
        EXPECT_EQ(game->GetCar()->m_moveRule->GetTarget(), TVec2(600.0f, 1000.0f));
        // Still touching on the next update: the sound again, and letters
        // are ignored from now on.
        const TVec2 now = game->GetCar()->GetPosition();
        // Touching again on the next update plays the smog sound a second time, and the road
        // letter after it no longer moves the car's node.
        game->GetMonster(1)->SetPosition(now.x, now.y, 0);
        rig.Step(20);
        EXPECT_EQ(Count(kSmog), 2);
        const int node = game->GetCarNode();
        Type(game->GetChoices()[0].CStr()[0]);
        EXPECT_EQ(game->GetCarNode(), node);
        // 200 px a second toward (600, 1000).
        const TVec2 before = game->GetCar()->GetPosition();
        rig.Step(500);
        const TVec2 moved = game->GetCar()->GetPosition() - before;
        // 500 ms at 200 px a second is 100 px, within 5 px.
        EXPECT_NEAR(moved.Length(), 100.0f, 5.0f);
    }
}

TEST_F(RoadTripGameTest, ARefusedMapLeavesNothingToDriveAndLosesAtOnce)
{
    road_test::Map map = road_test::Grid();
    // A grid whose node 40 has no roads and an empty file are both refused the same way.
    map[40].links.clear();
    for (const std::string& bytes : {road_test::Xml(map), std::string()}) {
        rig.screen.Write("games/roadtrip/roadnodes.xml", bytes);
        Build();
        EXPECT_TRUE(game->IsMapRefused());
        EXPECT_TRUE(game->m_bLost);
        EXPECT_TRUE(game->GetNodes().empty());
        EXPECT_EQ(game->GetLoseTextKey(), TSharedString("no map"));
        // Letters and time never start a refused game, and drawing a frame of it still works.
        Type('a');
        rig.Step(3000);
        EXPECT_FALSE(game->IsStarted());
        rig.DrawFrame();
    }
    EXPECT_TRUE(rig.screen.rig.log.Has("cannot be played")) << rig.screen.rig.log.Text();
}

}  // namespace
