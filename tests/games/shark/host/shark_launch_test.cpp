// The shark race launched as the program launches it (from a syllabus
// lesson of type 7, the games hall and the custom lesson player) and played
// with character events: wrong keys advance, Enter types a blank, Backspace
// and Esc reach no key of the race (Esc pauses, Enter resumes). A whole text
// with a wrong last key wins, and the end dialog opens on the host's first
// tick after the race finished; a countdown loss locks the keys, ends the
// lesson as timed out and shows the fail text. One end dialog each time.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/shark/shark_game.h"
#include "games/shark/shark_host.h"
#include "tests/games/game_launch_support.h"

namespace {

using game_launch::From;
using game_launch::LaunchRig;
using TolvaGames::KSharkGame;

struct LaunchCase {
    From from;
    const char* below;  // the layer on top once the race is over
    bool inHistory;     // a syllabus lesson joins the past lessons
};
void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << game_launch::FromName(c.from);
}

class SharkLaunchTest : public ::testing::TestWithParam<LaunchCase> {
protected:
    KSharkGame* Race(const game_launch::Launched& game)
    {
        auto* host = static_cast<SharkGame*>(game.host);
        return host->IsKindOf(SharkGame::GetClassId()) ? host->GetSharkGame() : nullptr;
    }
    int EndDialogs()
    {
        const std::vector<std::string> layers = rig.Layers();
        return static_cast<int>(std::count(layers.begin(), layers.end(), "scripts/endtypinggame.lua"));
    }

    LaunchRig rig;
};

TEST_P(SharkLaunchTest, AWrongLastKeyWinsAndTheEndDialogFollowsTheFinish)
{
    const size_t storedBefore = rig.StoredLessons().size();
    const game_launch::Launched game = rig.Launch("SharkGame", GetParam().from);
    ASSERT_TRUE(game);
    KSharkGame* race = Race(game);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 7);
    const std::string text = game_launch::Str(game.session->GetText());
    ASSERT_GT(text.size(), 4u);
    ASSERT_NE(text.find(' '), std::string::npos);

    // Esc pauses: the pause dialog; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(game.session->GetPosition(), 0);

    // Every key: the second wrong (it advances), blanks by Enter, a
    // Backspace that changes nothing, the last key wrong.
    int wrong = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        rig.Pass(100);
        if (i == 3) {
            rig.Char(8);
            EXPECT_EQ(game.session->GetPosition(), 3);
        }
        const bool miss = i == 1 || i + 1 == text.size();
        const char key = miss ? (text[i] == '~' ? '^' : '~') : text[i] == ' ' ? '\r' : text[i];
        rig.Char(static_cast<uint8_t>(key));
        wrong += miss;
        if (i + 1 < text.size()) {
            EXPECT_EQ(game.session->GetPosition(), static_cast<int>(i + 1)) << i;
        }
    }
    EXPECT_TRUE(race->IsWon());
    EXPECT_FALSE(race->IsLost());
    EXPECT_EQ(race->GetSplats().size(), static_cast<size_t>(wrong));
    EXPECT_EQ(race->GetTicker()->GetCount(), static_cast<int>(text.size()));
    const std::string result = game_launch::Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // The race finishes five seconds on; the host's next tick (200 ms)
    // queues the end dialog.
    int steps = 0;
    while (!race->IsFinished() && steps++ < 400)
        rig.Pass(20);
    ASSERT_TRUE(race->IsFinished());
    EXPECT_EQ(rig.Find("endbody"), nullptr);
    for (int i = 0; i < 10 && rig.Find("endbody") == nullptr; ++i) {
        rig.Pass(20);
        rig.Settle(5, 0);
    }
    ASSERT_NE(rig.Find("endbody"), nullptr) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(game.host->GetSession(), nullptr);
    rig.Pass(1000);
    rig.Settle();
    EXPECT_EQ(EndDialogs(), 1);

    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), GetParam().below) << rig.rig.log.Text();
    EXPECT_NE(rig.Doc().GetLessonOutcome(), 3);
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    ASSERT_EQ(stored.size(), storedBefore + (GetParam().inHistory ? 1 : 0));
    if (GetParam().inHistory) {
        EXPECT_EQ(stored.back().GetLessonType(), 7);
    }
}

TEST_P(SharkLaunchTest, ACountdownLossLocksTheKeysAndEndsTheLessonAsTimedOut)
{
    const size_t storedBefore = rig.StoredLessons().size();
    const game_launch::Launched game = rig.Launch("SharkGame", GetParam().from);
    ASSERT_TRUE(game);
    KSharkGame* race = Race(game);
    ASSERT_NE(race, nullptr);
    const std::string text = game_launch::Str(game.session->GetText());
    rig.Char(static_cast<uint8_t>(text[0]));
    for (int second = 0; second < 151 && !race->IsLost(); ++second)
        rig.Pass(1000);
    ASSERT_TRUE(race->IsLost());
    ASSERT_FALSE(race->IsFinished());

    // Lost: a letter, Enter and Backspace change nothing; Esc still pauses.
    const int position = game.session->GetPosition();
    const int typed = race->GetTicker()->GetCount();
    for (int key : {static_cast<int>(static_cast<uint8_t>(text[1])), int('\r'), 8})
        rig.Char(key);
    EXPECT_EQ(game.session->GetPosition(), position);
    EXPECT_EQ(race->GetTicker()->GetCount(), typed);
    EXPECT_TRUE(game.session->IsRunning());
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    rig.Resume();
    EXPECT_EQ(game.session->GetPosition(), position) << "the session is untouched";

    // Finished five seconds on: the lesson ends as timed out, the fail text.
    for (int i = 0; i < 80 && rig.Find("endbody") == nullptr; ++i) {
        rig.Pass(100);
        rig.Settle(5, 0);
    }
    ASSERT_NE(rig.Find("endbody"), nullptr) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), "Better luck next time! Keep practicing and try again.");
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    rig.Pass(1000);
    rig.Settle();
    EXPECT_EQ(EndDialogs(), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), GetParam().below);
    // The session's time was up: the lesson's results are kept.
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    ASSERT_EQ(stored.size(), storedBefore + (GetParam().inHistory ? 1 : 0));
    if (GetParam().inHistory) {
        EXPECT_EQ(stored.back().GetLessonType(), 7);
    }
}

INSTANTIATE_TEST_SUITE_P(Launches, SharkLaunchTest,
                         ::testing::Values(LaunchCase{From::kSyllabus, "LessonDialog", true},
                                           LaunchCase{From::kGamesHall, "LessonDialog", false},
                                           LaunchCase{From::kCustomPlayer, "PlayerDialog", false}));

}  // namespace
