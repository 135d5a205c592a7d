// The road trip's host on the lesson window's harness, over the test grid
// and stub art: the window type, the game it builds (the first cloud's label,
// the lesson's speed goal, a fifth of it for a ten-key user), letters to the
// game, and its end check: won first, else lost with the game's lose text,
// each once.
#include "games/roadtrip/road_trip_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/framework/game_text.h"
#include "games/roadtrip/road_trip_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"

namespace {

using lesson_test::Str;
using TolvaGames::KRoadTripGame;

// The fixture sets both cloud texts and the win, lose, smog and fail texts, and writes the grid
// map before any host opens.
class RoadTripHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    RoadTripHostTest()
        : HostRig({{"games_roadtrip_text_cloud1", "are we there"},
                   {"games_roadtrip_text_cloud2", "one more"},
                   {"games_roadtrip_text_win", "\nAll found.\nWell done."},
                   {"games_roadtrip_text_lose", "Out of time.\nAgain!"},
                   {"games_roadtrip_text_smog", "Smogged.\nAgain!"},
                   {"games_fail_text", "\nNo luck.\nAgain!"}})
    {
        screen.Write("games/roadtrip/roadnodes.xml", road_test::Xml(road_test::Grid()));
    }

    RoadTripGame* Open() { return OpenHost<RoadTripGame>("RoadTripGame"); }
};

TEST_F(RoadTripHostTest, TheGameTakesTheCloudLabelAndTheSpeedGoal)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        // In mode 1 the expected goal is a fifth of the lesson's speed goal, and the countdown
        // label is built with the game's own functions.
        screen.Doc().SetMode(mode);
        RoadTripGame* host = Open();
        ASSERT_NE(host->GetSession(), nullptr);
        KRoadTripGame* game = host->GetRoadTripGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetParent(), host);
        EXPECT_FALSE(Current().IsStopOnError());
        EXPECT_EQ(Str(game->GetCloudText()), "are we there");
        const int goal = mode == 1 ? Current().GetSpeedGoal() / 5 : Current().GetSpeedGoal();
        EXPECT_EQ(Str(game->GetCountdown()->GetLabel()->GetText()),
                  Str(TolvaGames::KGameTimer::TimeText(static_cast<float>(KRoadTripGame::CountdownSeconds(goal)))));
        // Every key but Esc and Backspace is the game's; the session sees none.
        const int position = host->GetSession()->GetPosition();
        // 'Q' is consumed and starts the game without moving the session's position; Backspace (8)
        // returns false and is left to the host.
        EXPECT_TRUE(host->OnChar('Q'));
        EXPECT_TRUE(game->IsStarted());
        EXPECT_EQ(host->GetSession()->GetPosition(), position);
        EXPECT_FALSE(host->OnChar(8));
        CloseHosts();
    }
}

TEST_F(RoadTripHostTest, TheEndCheckReadsWonFirstThenLostOnce)
{
    struct Case {
        bool won;
        bool lost;
        const char* dialog;
    } const cases[] = {
        {true, false, "scripts/endtypinggame.lua|roadtrip|#All found.\nWell done.;"},
        {false, true, "scripts/endtypinggame.lua|roadtrip|#Smogged.\nAgain!;"},
        {true, true, "scripts/endtypinggame.lua|roadtrip|#All found.\nWell done.;"},
        {false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.won ? "won " : "") + (c.lost ? "lost" : ""));
        screen.Doc().SetLessonOutcome(0);
        RoadTripGame* host = Open();
        KRoadTripGame* game = host->GetRoadTripGame();
        ASSERT_NE(game, nullptr);
        // The flags are set directly, then three timer ticks run so a repeated end would show up
        // as extra dialogs or time-ups.
        game->m_bWon = c.won;
        game->m_bLost = c.lost;
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE(host->OnTimer());
        // A set win flag always wins, even with lost set; the queued dialog drops the win text's
        // leading newline, and with only lost set the smog text is shown.
        EXPECT_EQ(RunQueue(), c.dialog);
        const bool ended = c.won || c.lost;
        // An end gives exactly one time-up, lesson outcome 3 and a released session; with neither
        // flag, nothing is queued.
        EXPECT_EQ(TimeUps(), ended ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, ended);
        EXPECT_EQ(host->GetSession() == nullptr, ended);
        CloseHosts();
    }
}

TEST_F(RoadTripHostTest, AMapTheGameCannotRunOnEndsAtTheFirstTickWithTheFailText)
{
    // A map with one node whose only road leads back to itself is refused.
    screen.Write("games/roadtrip/roadnodes.xml", "<roadmap><node><id>1</id><neighbor>1</neighbor></node></roadmap>");
    RoadTripGame* host = Open();
    KRoadTripGame* game = host->GetRoadTripGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(game->IsMapRefused());
    // The key is still consumed though the game never starts, and the first tick ends it with the
    // fail text, keeping that text's leading newline.
    EXPECT_TRUE(host->OnChar('a'));
    EXPECT_FALSE(game->IsStarted());
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|roadtrip|#\nNo luck.\nAgain!;");
    EXPECT_EQ(TimeUps(), 1);
    CloseHosts();
}

}  // namespace
