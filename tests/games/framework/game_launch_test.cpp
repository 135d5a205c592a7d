// A game launched as the program launches it (tests/games/game_launch_support.h):
// the chameleon's screen is a fixture that opens a small host of the
// chameleon's row, which ends at once when its session ends. From the games
// hall, from a syllabus lesson and from the custom lesson player: Esc shows
// the pause dialog and Enter resumes; typed to the end, the end dialog opens
// with no further event; Enter closes it with the game screen, the game is
// reported complete once, the screen below comes back and the store, read
// afresh, holds what the lesson left: a past lesson, a session, its time.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "tests/games/game_launch_support.h"

namespace {

using game_launch::From;
using game_launch::LaunchRig;

class FixtureHost : public BGameWindow {
public:
    FixtureHost() : BGameWindow(*FindGameHostRow("ChameleonGame"))
    {
        ResetSession();
        StartSession();
        TakeHostFocus();
        SetGame(std::make_unique<TolvaGames::KGame>());
    }
    static std::unique_ptr<TWindow> Create() { return std::make_unique<FixtureHost>(); }
    bool OnChar(uint8_t character) override
    {
        const TJudgedKey key = JudgeSessionKey(character, false);
        if (key.sessionEnded)
            EndAtOnce();
        return key.handled;
    }
};

void UseFixtureGame(LaunchRig& rig)
{
    rig.rig.ui.manager->RegisterWindowType("ChameleonGame", &FixtureHost::Create);
    rig.Write("scripts/chameleongame.lua",
              "MakeDialog { ChameleonGame { name = 'host', x = 0, y = 0, w = 1024, h = 768 } }\n");
}

struct LaunchCase {
    From from;
    const char* below;  // the layer on top once the game is over
    // A syllabus lesson joins the past lessons; a lesson of the hall's or
    // the learner's own text is not kept there.
    bool inHistory;
    // The statistics hold a session of it (a timed lesson of the hall adds
    // its time only).
    bool session;
};
void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << game_launch::FromName(c.from);
}

class GameLaunchTest : public ::testing::TestWithParam<LaunchCase> { };

TEST_P(GameLaunchTest, PausedResumedPlayedToTheEndAndStored)
{
    LaunchRig rig;
    UseFixtureGame(rig);
    const size_t storedBefore = rig.StoredLessons().size();
    const int writesBefore = rig.tutor.store->fileWrites;

    const game_launch::Launched game = rig.Launch("ChameleonGame", GetParam().from);
    ASSERT_TRUE(game);
    EXPECT_EQ(rig.app->GetWhereFromCode(), static_cast<int>(GetParam().from));
    ASSERT_NE(game.session, nullptr);
    EXPECT_TRUE(game.session->IsRunning());
    EXPECT_GT(game.session->GetTextLength(), 10) << "a text of the lesson or the hall's content";
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 4);
    rig.DrawFrame();
    EXPECT_EQ(rig.rig.ui.manager->GetFocusWindow(), game.host);

    // Esc pauses: the pause dialog over the game; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_EQ(rig.Top(), game.layer);
    EXPECT_FALSE(game.host->IsPaused());

    // Typed to the end: the end dialog opens by itself and closes with the
    // game screen.
    rig.TypeSessionText(game);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_NE(rig.EndDialogText(), "");
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), GetParam().below) << rig.rig.log.Text();
    EXPECT_EQ(rig.Find("endbody"), nullptr);
    EXPECT_EQ(rig.Find("host"), nullptr);

    // The store, read afresh.
    EXPECT_GT(rig.tutor.store->fileWrites, writesBefore);
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    ASSERT_EQ(stored.size(), storedBefore + (GetParam().inHistory ? 1 : 0));
    if (GetParam().inHistory) {
        EXPECT_EQ(stored.back().GetLessonType(), 4);
    }
    const std::unique_ptr<CUserStats> stats = rig.StoredStats();
    EXPECT_GT(stats->GetTotalPracticeTime(0), 0);
    EXPECT_EQ(stats->GetLastLessonStatIndex(0), GetParam().session ? 0 : -1);
    if (GetParam().session) {
        EXPECT_EQ(stats->GetLessonStatChars(0, 0), static_cast<int>(std::string(LaunchRig::kLessonText).size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, GameLaunchTest,
                         ::testing::Values(LaunchCase{From::kGamesHall, "LessonDialog", false, false},
                                           LaunchCase{From::kSyllabus, "LessonDialog", true, true},
                                           LaunchCase{From::kCustomPlayer, "PlayerDialog", false, true}));

// A host the lesson screen does not launch, and a game screen that does not
// open, fail the launch with a reason.
TEST(GameLaunchFailureTest, TheReasonIsReported)
{
    LaunchRig rig;
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(rig.Launch("NoSuchGame", From::kGamesHall)), "no game host");
    // A host whose game the lesson screen does not launch yet, while there
    // is one.
    for (const TGameHostRow& row : kGameHostRows) {
        if (game_launch::FindGameOfHost(row.typeName).lessonType < 0) {
            EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(rig.Launch(row.typeName, From::kGamesHall)), "no game host");
            break;
        }
    }
    rig.Write("scripts/chameleongame.lua", "MakeDialog { Window { name = 'nohost', w = 10, h = 10 } }\n");
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(rig.Launch("ChameleonGame", From::kSyllabus)), "did not open");
}

}  // namespace
