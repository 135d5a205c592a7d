// The road trip launched as the program launches it
// (tests/games/game_launch_support.h), from a course lesson of type 16 and
// from the games hall's entry, on the shipped map: the test reads the shown
// letters and drives to every item as character events, clouds included,
// with a pause on the way (keys refused until Continue): won, the end dialog
// with the win text, Enter, the game reported complete once. Also a drive
// that runs out of time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/roadtrip/road_pieces.h"
#include "games/roadtrip/road_trip_game.h"
#include "games/roadtrip/road_trip_host.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/roadtrip/road_trip_support.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KRoadTripGame;

KRoadTripGame* TripOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(RoadTripGame::GetClassId()))
        return nullptr;
    return static_cast<RoadTripGame*>(game.host)->GetRoadTripGame();
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

class RoadTripLaunchTest : public ::testing::TestWithParam<From> { };

TEST_P(RoadTripLaunchTest, DrivingOntoEveryItemWins)
{
    LaunchRig rig;
    const size_t storedBefore = rig.StoredLessons().size();
    game_test::ResetGameState();
    const Launched game = rig.Launch("RoadTripGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRoadTripGame* trip = TripOf(game);
    ASSERT_NE(trip, nullptr);
    ASSERT_FALSE(trip->IsMapRefused()) << rig.rig.log.Text();
    EXPECT_EQ(rig.TopName(), "scripts/roadtripgame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 16);

    // Esc pauses: keys are refused until Continue.
    const int start = trip->GetCarNode();
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    rig.Char(static_cast<uint8_t>(trip->GetChoices()[0].CStr()[0]));
    EXPECT_EQ(trip->GetCarNode(), start);
    EXPECT_FALSE(trip->IsStarted());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());

    auto type = [&](char c) {
        rig.Pass(20);
        rig.Char(static_cast<uint8_t>(c));
    };
    auto wait = [&] { rig.Pass(200); };
    for (int item : trip->GetItemNodes())
        ASSERT_TRUE(road_test::DriveTo(*trip, item, type, wait))
            << "lost on the way to " << item << " at " << trip->GetCarNode() << " lost " << Str(trip->GetLoseTextKey())
            << " " << trip->GetCountdown()->GetRemaining() << " " << trip->GetCloud()->m_active;
    ASSERT_TRUE(trip->m_bWon);

    rig.Pass(400);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), "All five items found: the trip is a success!\nWell done.");
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Road trip");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
    if (GetParam() == From::kSyllabus) {
        const std::vector<CLessonRecord> stored = rig.StoredLessons();
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 16);
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, RoadTripLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall),
                         [](const auto& info) {
                             return std::string(info.param == From::kSyllabus ? "CourseLesson" : "GamesHall");
                         });

TEST(RoadTripLaunchEndTest, TheClockRunsOutAfterTheFirstLetter)
{
    LaunchRig rig;
    game_test::ResetGameState();
    const Launched game = rig.Launch("RoadTripGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRoadTripGame* trip = TripOf(game);
    ASSERT_NE(trip, nullptr);
    rig.Char('Z');
    ASSERT_TRUE(trip->IsStarted());
    // However the monsters roam, the countdown ends the trip in time.
    for (int i = 0; i < 150 && !rig.EndDialogOpen(); ++i)
        rig.Pass(1000);
    ASSERT_TRUE(trip->m_bLost);
    ASSERT_TRUE(rig.EndDialogOpen());
    EXPECT_EQ(rig.EndDialogText(), Str(trip->GetLoseTextKey()));
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

}  // namespace
