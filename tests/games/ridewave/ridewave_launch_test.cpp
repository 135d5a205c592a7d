// The jet-ski race launched as the program launches it
// (tests/games/game_launch_support.h), from the games hall's entry and from
// the custom lesson player; typed as character events. A last key typed
// wrong still wins (a wrong key moves on); the end dialog opens once the
// finish line has run. A race left idle after one key ends with the
// countdown, its time up. Esc pauses until Enter. A frame of the race in
// progress on the real screen is a golden frame.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game_text.h"
#include "games/ridewave/ridewave_game.h"
#include "games/ridewave/ridewave_host.h"
#include "tests/games/game_launch_support.h"
#include "tests/platform/raster_test_util.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KRideWaveGame;

constexpr int kEnter = 13;

KRideWaveGame* RaceOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(RideWaveGame::GetClassId()))
        return nullptr;
    return static_cast<RideWaveGame*>(game.host)->GetRideWaveGame();
}

// The next character of the session's text, or 0 once it is gone or over.
char Expected(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return session->GetText().CStr()[session->GetPosition()];
}

int WrongKey(const Launched& game)
{
    return Expected(game) == 'q' ? 'z' : 'q';
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

class RideWaveLaunchTest : public ::testing::TestWithParam<From> { };

TEST_P(RideWaveLaunchTest, ALastKeyTypedWrongStillWins)
{
    LaunchRig rig;
    rig.StageFolder("games/wave");  // the race's art lies under "wave"
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("RideWaveGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRideWaveGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/ridewavegame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 15);
    EXPECT_FALSE(rig.Doc().GetHistory().GetCurrentLesson().IsStopOnError());

    // Esc pauses over the race; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);
    EXPECT_FALSE(race->IsStarted());

    // Typed to the last key, Enter for a blank; the last key wrong.
    for (char next = Expected(game); next != 0; next = Expected(game)) {
        rig.Pass(100);
        const bool last = game.session->GetPosition() + 1 == game.session->GetTextLength();
        rig.Char(last ? WrongKey(game) : next == ' ' ? kEnter : static_cast<uint8_t>(next));
        ASSERT_TRUE(race->IsStarted());
    }
    EXPECT_TRUE(race->IsWon());
    EXPECT_FALSE(race->IsLost());
    ASSERT_EQ(race->GetSplats().size(), 1u);
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // The finish line runs for five seconds first.
    for (int i = 0; i < 49; ++i)
        rig.Pass(100);
    EXPECT_EQ(EndDialogs(rig), 0);
    EXPECT_FALSE(race->IsFinished());
    for (int i = 0; i < 5; ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Ride the wave");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    // Back where the lesson was chosen.
    EXPECT_EQ(rig.TopName(), GetParam() == From::kCustomPlayer ? "PlayerDialog" : "LessonDialog");
    // The practice counts in the reloaded store (only course lessons join
    // the history, and no course lesson is of this type).
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(0), 0);
    EXPECT_EQ(rig.StoredLessons().size(), storedBefore);
}

INSTANTIATE_TEST_SUITE_P(Launches, RideWaveLaunchTest, ::testing::Values(From::kGamesHall, From::kCustomPlayer),
                         [](const auto& info) { return info.param == From::kGamesHall ? "GamesHall" : "Custom"; });

TEST(RideWaveLaunchEndTest, IdleAfterOneKeyTheCountdownEndsTheRace)
{
    LaunchRig rig;
    rig.StageFolder("games/wave");  // the race's art lies under "wave"
    const Launched game = rig.Launch("RideWaveGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRideWaveGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    rig.Pass(100);
    rig.Char(static_cast<uint8_t>(Expected(game)));
    const int position = game.session->GetPosition();
    for (int i = 0; i < 120 && !race->IsLost(); ++i)
        rig.Pass(1000);
    ASSERT_TRUE(race->IsLost());
    EXPECT_FALSE(race->GetTicker()->m_visible);
    // Keys are refused once lost.
    rig.Char(static_cast<uint8_t>(Expected(game)));
    EXPECT_EQ(game.host->GetSession()->GetPosition(), position);
    EXPECT_EQ(EndDialogs(rig), 0);

    // Five seconds later: the time is up, with one dialog.
    for (int i = 0; i < 50; ++i)
        rig.Pass(100);
    EXPECT_EQ(EndDialogs(rig), 0);
    EXPECT_NE(game.host->GetSession(), nullptr);
    for (int i = 0; i < 5; ++i)
        rig.Pass(100);
    ASSERT_EQ(game.host->GetSession(), nullptr);
    EXPECT_TRUE(race->IsFinished());
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    ASSERT_TRUE(rig.EndDialogOpen());
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_fail_text"));
    EXPECT_EQ(rig.EndDialogText(), label.substr(label.rfind('\n', 0) == 0 ? 1 : 0));
    rig.Pass(2000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

// What the player sees of a race in progress on its screen, on a custom
// lesson's text (the hall's text is drawn afresh).
TEST(RideWaveLaunchFrameTest, ARaceInProgress)
{
    LaunchRig rig;
    rig.StageFolder("games/wave");  // the race's art lies under "wave"
    const Launched game = rig.Launch("RideWaveGame", From::kCustomPlayer);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    // The splats land by the platform's generator: a fixed seed.
    TPlatform::Get()->SeedRandom(1);
    for (int i = 0; i < 14; ++i) {
        rig.Pass(150);
        const char next = Expected(game);
        rig.Char(i % 6 == 5 ? WrongKey(game) : next == ' ' ? kEnter : static_cast<uint8_t>(next));
    }
    rig.Pass(2000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "ridewave_race_screen", "games"));
}

}  // namespace
