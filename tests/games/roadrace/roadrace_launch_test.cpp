// The road race launched as the program launches it
// (tests/games/game_launch_support.h), from a course lesson and from the
// games hall's entry; typed as character events. The whole text typed, the
// fly-over plays and the end dialog opens ten seconds after the win. A
// lesson whose error limit ends it early ends within that key with the fail
// text, once however many ticks follow. Esc pauses until Enter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/roadrace/roadrace_game.h"
#include "games/roadrace/roadrace_host.h"
#include "games/roadrace/roadrace_pieces.h"
#include "tests/games/game_launch_support.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KRoadRaceGame;

constexpr int kEnter = 13;

KRoadRaceGame* RaceOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(RoadRaceGame::GetClassId()))
        return nullptr;
    return static_cast<RoadRaceGame*>(game.host)->GetRoadRaceGame();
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

class RoadRaceLaunchTest : public ::testing::TestWithParam<From> { };

TEST_P(RoadRaceLaunchTest, TheWholeTextFliesOverThenEnds)
{
    LaunchRig rig;
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("RoadRaceGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRoadRaceGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/roadracegame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 6);
    EXPECT_FALSE(rig.Doc().GetHistory().GetCurrentLesson().IsStopOnError());

    // A wrong key first: a splat, no race.
    rig.Pass(100);
    rig.Char(WrongKey(game));
    EXPECT_FALSE(race->IsStarted());
    EXPECT_EQ(race->GetSplats().size(), 1u);

    // Esc pauses over the race; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    // Typed to the end, Enter for a blank.
    for (char next = Expected(game); next != 0; next = Expected(game)) {
        rig.Pass(100);
        rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
        ASSERT_TRUE(race->IsStarted());
    }
    ASSERT_TRUE(race->IsWon());
    EXPECT_TRUE(race->GetFlyOver()->IsStarted());
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // The fly-over, then the label; the end dialog ten seconds after the win.
    for (int i = 0; i < 99; ++i)
        rig.Pass(100);
    EXPECT_TRUE(race->GetFlyOver()->IsDone());
    EXPECT_EQ(EndDialogs(rig), 0);
    EXPECT_FALSE(race->IsFinished());
    for (int i = 0; i < 4; ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Road race");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");

    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    if (GetParam() == From::kSyllabus) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 6);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(0), 0);
}

INSTANTIATE_TEST_SUITE_P(Launches, RoadRaceLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall),
                         [](const auto& info) {
                             return std::string(info.param == From::kSyllabus ? "CourseLesson" : "GamesHall");
                         });

TEST(RoadRaceLaunchEndTest, TooManyErrorsEndWithinThatKeyOnce)
{
    LaunchRig rig;
    const Launched game = rig.Launch("RoadRaceGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRoadRaceGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    game.host->GetLessonRecord()->SetMaxErrors(2);
    rig.Pass(100);
    rig.Char(static_cast<uint8_t>(Expected(game)));
    for (int i = 0; i < 10 && game.host->GetSession() != nullptr; ++i) {
        rig.Pass(100);
        rig.Char(WrongKey(game));
    }
    ASSERT_EQ(game.host->GetSession(), nullptr) << "ended within the key";
    EXPECT_FALSE(race->IsWon()) << "the race hears nothing of it";
    ASSERT_TRUE(rig.EndDialogOpen());
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_fail_text"));
    EXPECT_EQ(rig.EndDialogText(), label.substr(label.rfind('\n', 0) == 0 ? 1 : 0));
    for (int tick = 0; tick < 20; ++tick)
        rig.Pass(200);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(EndDialogs(rig), 0);
}

}  // namespace
