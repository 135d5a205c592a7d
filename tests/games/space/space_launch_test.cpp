// The space game launched as the program launches it (from a course lesson
// of its type and from the games hall's "LT_SPACEGAME" entry), on the shipped
// screen, host, dialogs and art, typed as character events 20 ms apart: a
// shot every second word, the whole text typed and the ship flying away, the
// end dialog on the tick after 2000 ms, Enter, the game reported complete
// and the lesson in the store. Left idle, the junk hits the ship four times
// and the game ends by itself with the destroyed text. Esc opens the game's
// pause dialog until Enter. Keys and ticks after the end reach nothing. A
// frame of a game in progress on its screen is a golden frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/space/space_game.h"
#include "games/space/space_host.h"
#include "games/space/space_pieces.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/lesson_record.h"
#include "ui/text.h"

namespace {

using game_launch::From;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KSpaceGame;
using TolvaGames::KSpaceShip;

class SpaceLaunchTest : public ::testing::TestWithParam<From> {
protected:
    SpaceLaunchTest()
    {
        rig.StageFolder("games/spacejunk");
        rig.Lua("gEndDialogs = 0\n"
                "local display = DisplayDialog\n"
                "DisplayDialog = function(t)\n"
                "  if t[1] == 'scripts/endtypinggame.lua' then\n"
                "    gEndDialogs = gEndDialogs + 1\n"
                "    gEndGame = t.gamename\n"
                "  end\n"
                "  if t[1] == 'scripts/pausegame.lua' then gPauseGame = t.gamename end\n"
                "  return display(t)\n"
                "end");
    }
    KSpaceGame* Game(const game_launch::Launched& game)
    {
        if (game.host == nullptr || !game.host->IsKindOf(SpaceGame::GetClassId()))
            return nullptr;
        return static_cast<SpaceGame*>(game.host)->GetSpaceGame();
    }
    // Play goes on for `ms`, a turn of the main loop each 20 ms.
    void Play(uint32_t ms)
    {
        for (uint32_t passed = 0; passed < ms; passed += 20)
            rig.Pass(20);
    }
    int EndDialogs() { return std::stoi(rig.Lua("return gEndDialogs")); }

    LaunchRig rig;
};

TEST_P(SpaceLaunchTest, TypedToTheEndTheShipFliesAway)
{
    const size_t storedBefore = rig.StoredLessons().size();
    const game_launch::Launched game = rig.Launch("SpaceGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KSpaceGame* space = Game(game);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/spacegame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 9);
    const std::string text = Str(game.session->GetText());
    ASSERT_GT(text.size(), 3u);

    // Esc: the game's pause dialog, keys refused until Enter.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Lua("return gPauseGame"), "spacejunk");
    EXPECT_EQ(Str(rig.FindAs<TText>("pausetitle")->GetText()), "Space junk");
    rig.Char(static_cast<uint8_t>(text[0]));
    EXPECT_EQ(game.session->GetPosition(), 0);
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());

    // Typed to the end, a blank as Enter: a shot every second word.
    int blanks = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        rig.Pass(20);
        blanks += text[i] == ' ';
        rig.Char(text[i] == ' ' ? '\r' : static_cast<uint8_t>(text[i]));
        if (i + 1 < text.size()) {
            EXPECT_EQ(space->GetShip()->GetShots().size(), static_cast<size_t>(blanks / 2)) << i;
        }
    }
    ASSERT_GE(blanks, 2);
    EXPECT_TRUE(space->IsWon());
    EXPECT_EQ(space->GetShip()->GetState(), KSpaceShip::kFlyingAway);
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");
    // Keys after the end are swallowed.
    rig.Char(static_cast<uint8_t>(text[0]));
    Play(1900);
    EXPECT_EQ(rig.Find("endbody"), nullptr) << "the ship flies away first";
    Play(400);
    ASSERT_TRUE(space->m_bFinished);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Lua("return gEndGame"), "space");
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Space junk");
    Play(1000);
    EXPECT_EQ(EndDialogs(), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
    if (GetParam() == From::kSyllabus) {
        const std::vector<CLessonRecord> stored = rig.StoredLessons();
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 9);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(0), 0);
    // Keys and ticks after the game screen closed.
    rig.Char('a');
    rig.Char(27);
    Play(500);
    EXPECT_EQ(rig.GameCompletions(), 1);
}

TEST_P(SpaceLaunchTest, LeftIdleTheJunkDestroysTheShip)
{
    const game_launch::Launched game = rig.Launch("SpaceGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KSpaceGame* space = Game(game);
    ASSERT_NE(space, nullptr);
    // Each junk reaches the ship in under 11 s.
    for (int second = 0; second < 50 && !space->IsDestroyed(); ++second)
        Play(1000);
    ASSERT_TRUE(space->IsDestroyed());
    EXPECT_EQ(space->GetHits(), 4);
    EXPECT_EQ(space->GetShip()->GetState(), KSpaceShip::kExploded);
    ASSERT_NE(game.host->GetSession(), nullptr) << "the host waits for the explosion";
    Play(1400);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(game.host->GetSession(), nullptr);
    EXPECT_EQ(rig.Lua("return gEndGame"), "space");
    // The label as written, less its first line feed.
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_space_text_destroyed"));
    ASSERT_EQ(label.substr(0, 1), "\n");
    EXPECT_EQ(rig.EndDialogText(), label.substr(1));
    Play(1000);
    EXPECT_EQ(EndDialogs(), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    rig.Char('a');
    Play(500);
}

INSTANTIATE_TEST_SUITE_P(Launches, SpaceLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall),
                         [](const ::testing::TestParamInfo<From>& info) {
                             return std::string(info.param == From::kSyllabus ? "CourseLesson" : "GamesHall");
                         });

// What the player sees of a game in progress on its screen, on the course's
// lesson text.
TEST(SpaceLaunchFrameTest, AGameInProgress)
{
    LaunchRig rig;
    rig.StageFolder("games/spacejunk");
    // The planet and the junk as the same seed places them.
    game_test::ResetGameState();
    const game_launch::Launched game = rig.Launch("SpaceGame", From::kSyllabus);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    const std::string text = Str(game.session->GetText());
    rig.Pass(2000);
    for (size_t i = 0; i < 10 && i < text.size(); ++i) {
        rig.Pass(60);
        rig.Char(text[i] == ' ' ? '\r' : static_cast<uint8_t>(text[i]));
    }
    rig.Pass(40);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "space_game_screen", "games"));
}

}  // namespace
