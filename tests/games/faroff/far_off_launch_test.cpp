// The far-off voyage launched as the program launches it
// (tests/games/game_launch_support.h), from a course lesson and from the
// games hall's entry; typed as character events. Typed to the end at a
// steady rhythm the far coast comes in and the end dialog opens some 14.8 s
// after the last key; with long pauses the airship sinks and crashes, and
// the end dialog shows the fail text once the splash is over. Esc pauses
// until "Continue".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/faroff/far_off_game.h"
#include "games/faroff/far_off_host.h"
#include "tests/games/game_launch_support.h"
#include "tutor/cls_rm_base.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KFarOffGame;

constexpr int kEnter = 13;

KFarOffGame* VoyageOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(FarOffGame::GetClassId()))
        return nullptr;
    return static_cast<FarOffGame*>(game.host)->GetFarOffGame();
}

// The next character of the session's text, or 0 once it is gone or over.
char Expected(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return session->GetText().CStr()[session->GetPosition()];
}

class FarOffLaunchTest : public ::testing::TestWithParam<From> { };

TEST_P(FarOffLaunchTest, TypedSteadilyTheFarCoastComesInThenItEnds)
{
    LaunchRig rig;
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("FarOffGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KFarOffGame* voyage = VoyageOf(game);
    ASSERT_NE(voyage, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/faroffgame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 5);

    // Esc pauses over the voyage; keys wait until it goes on.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Char(static_cast<uint8_t>(Expected(game)));
    EXPECT_EQ(game.host->GetSession()->GetPosition(), 0);
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    // Typed to the end at a steady rhythm, Enter for a blank.
    for (char next = Expected(game); next != 0; next = Expected(game)) {
        rig.Pass(150);
        rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
        ASSERT_TRUE(voyage->IsStarted());
    }
    ASSERT_TRUE(game.host->IsEnded());
    ASSERT_TRUE(voyage->GetBlimp()->IsFinishing()) << "the goal was met";
    EXPECT_FALSE(voyage->GetBlimp()->IsFalling());
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // The far coast passes some 14.8 s of game time after the last key.
    const int32_t lastKey = voyage->GetElapsedTime();
    int32_t finished = -1;
    for (int i = 0; i < 250 && !rig.EndDialogOpen(); ++i) {
        rig.Pass(100);
        if (finished < 0 && voyage->IsFinished())
            finished = voyage->GetElapsedTime();
    }
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    // (the voyage's tick and this loop's steps may each add a little)
    EXPECT_GE(finished - lastKey, 14790);
    EXPECT_LE(finished - lastKey, 15100);
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Far-off voyage");
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");

    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    if (GetParam() == From::kSyllabus) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 5);
    }
}

TEST_P(FarOffLaunchTest, WithLongPausesTheAirshipCrashesAndTheFailTextShows)
{
    LaunchRig rig;
    const Launched game = rig.Launch("FarOffGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KFarOffGame* voyage = VoyageOf(game);
    ASSERT_NE(voyage, nullptr);
    // A key, then a long wait: idle, the airship sinks 5 px/s.
    for (int key = 0; key < 200 && !voyage->IsRaceOver() && Expected(game) != 0; ++key) {
        rig.Char(static_cast<uint8_t>(Expected(game)));
        for (int i = 0; i < 100 && !voyage->IsRaceOver(); ++i)
            rig.Pass(100);
    }
    ASSERT_TRUE(voyage->IsRaceOver()) << voyage->GetBlimp()->GetDrop();
    ASSERT_NE(game.host->GetSession(), nullptr);
    EXPECT_TRUE(game.host->GetSession()->IsRunning());
    for (int i = 0; i < 30 && !rig.EndDialogOpen(); ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen());
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_fail_text"));
    EXPECT_EQ(rig.EndDialogText(), label.substr(label.rfind('\n', 0) == 0 ? 1 : 0));
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Launches, FarOffLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall),
                         [](const auto& info) {
                             return std::string(info.param == From::kSyllabus ? "CourseLesson" : "GamesHall");
                         });

}  // namespace
