// The chameleon game launched as the program launches it (from a course
// lesson of its type and from the games hall), on the shipped screen, host,
// dialogs and art, typed as character events: a wrong key, Enter for a
// blank, Backspace, Esc (the pause dialog refuses keys until Enter resumes).
// Typed to the end, the snail crawls and the end dialog opens on the first
// tick past 2000 ms; Enter closes it, the game is reported complete and the
// store, read afresh, holds the lesson. A session that ends on too many
// errors brings no snail and the dialog on the next tick. Either way keys
// after the end are swallowed and one dialog opens.
#include <gtest/gtest.h>

#include <string>

#include "games/chameleon/chameleon_game.h"
#include "games/chameleon/chameleon_host.h"
#include "games/chameleon/chameleon_pieces.h"
#include "tests/games/game_launch_support.h"
#include "tutor/lesson_record.h"

namespace {

using game_launch::From;
using game_launch::LaunchRig;

class ChameleonLaunchTest : public ::testing::TestWithParam<From> {
protected:
    // The game's own window behind the host.
    TolvaGames::KChameleonGame* Game(const game_launch::Launched& game)
    {
        return static_cast<ChameleonGame*>(game.host)->GetChameleonGame();
    }
    // Play goes on for `ms`, a turn of the main loop each 20 ms.
    void Play(uint32_t ms)
    {
        for (uint32_t passed = 0; passed < ms; passed += 20)
            rig.Pass(20);
    }
    // The end dialogs opened so far.
    int EndDialogs() { return std::stoi(rig.Lua("return gEndDialogs")); }

    LaunchRig rig;
};

// The end dialogs are counted as the main script opens them.
void CountEndDialogs(LaunchRig& rig)
{
    rig.Lua("gEndDialogs = 0\n"
            "local display = DisplayDialog\n"
            "DisplayDialog = function(t)\n"
            "  if t[1] == 'scripts/endtypinggame.lua' then\n"
            "    gEndDialogs = gEndDialogs + 1\n"
            "    gEndGame = t.gamename\n"
            "    gEndBody = t.body\n"
            "  end\n"
            "  return display(t)\n"
            "end");
}

TEST_P(ChameleonLaunchTest, TypedToTheEndTheSnailCrawlsAndTheDialogFollows)
{
    CountEndDialogs(rig);
    const size_t storedBefore = rig.StoredLessons().size();
    const game_launch::Launched game = rig.Launch("ChameleonGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    ASSERT_TRUE(game.host->IsKindOf(ChameleonGame::GetClassId()));
    TolvaGames::KChameleonGame* chameleon = Game(game);
    ASSERT_NE(chameleon, nullptr);
    CClsRmBase* session = game.host->GetSession();
    const std::string text = screen_test::Str(session->GetText());
    ASSERT_GT(text.size(), 3u);
    EXPECT_EQ(screen_test::Str(chameleon->GetAntQueue().front()->GetText()), text.substr(0, 1));

    // A wrong key flings an ant; Backspace never reaches the game.
    const uint8_t wrong = text[0] == 'q' ? 'z' : 'q';
    rig.Char(wrong);
    ASSERT_NE(chameleon->GetLastFlungAnt(), nullptr);
    EXPECT_EQ(session->GetPosition(), 0) << "stop on error";
    const size_t objects = chameleon->GetObjects().size();
    rig.Char(8);
    EXPECT_EQ(chameleon->GetObjects().size(), objects);

    // Esc pauses: keys are refused until Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    rig.Char(static_cast<uint8_t>(text[0]));
    EXPECT_EQ(session->GetPosition(), 0);
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());

    // Typed to the end, a blank as Enter.
    for (size_t i = 0; i < text.size(); ++i) {
        rig.Pass(60);
        rig.Char(text[i] == ' ' ? '\r' : static_cast<uint8_t>(text[i]));
    }
    EXPECT_TRUE(chameleon->IsEndStarted()) << "the snail";
    EXPECT_FALSE(chameleon->m_bFinished);
    // Keys after the end are swallowed.
    rig.Char(static_cast<uint8_t>(text[0]));
    Play(1900);
    EXPECT_EQ(rig.Find("endbody"), nullptr) << "the snail crawls first";
    EXPECT_FALSE(chameleon->m_bFinished);
    Play(400);
    ASSERT_TRUE(chameleon->m_bFinished);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Lua("return gEndGame"), "chameleon");
    EXPECT_EQ(rig.EndDialogText(), screen_test::Str(game.host->GetEndText()));
    EXPECT_EQ("#" + rig.EndDialogText(), rig.Lua("return gEndBody"));
    Play(1000);
    EXPECT_EQ(EndDialogs(), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
    if (GetParam() == From::kSyllabus) {
        const std::vector<CLessonRecord> stored = rig.StoredLessons();
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 4);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(0), 0);
}

TEST_P(ChameleonLaunchTest, TooManyErrorsEndWithoutTheSnail)
{
    CountEndDialogs(rig);
    const game_launch::Launched game = rig.Launch("ChameleonGame", GetParam());
    ASSERT_TRUE(game) << rig.rig.log.Text();
    TolvaGames::KChameleonGame* chameleon = Game(game);
    ASSERT_NE(chameleon, nullptr);
    game.host->GetLessonRecord()->SetMaxErrors(2);
    const std::string text = screen_test::Str(game.host->GetSession()->GetText());
    const uint8_t wrong = text[0] == 'q' ? 'z' : 'q';
    for (int i = 0; i < 3; ++i) {
        rig.Pass(60);
        rig.Char(wrong);
    }
    ASSERT_TRUE(game.host->IsEnded());
    EXPECT_FALSE(chameleon->IsEndStarted()) << "no snail";
    EXPECT_TRUE(chameleon->m_bFinished);
    rig.Char(static_cast<uint8_t>(text[0]));
    Play(200);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Lua("return gEndGame"), "chameleon");
    Play(1000);
    EXPECT_EQ(EndDialogs(), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Launches, ChameleonLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall),
                         [](const ::testing::TestParamInfo<From>& info) {
                             return std::string(info.param == From::kSyllabus ? "CourseLesson" : "GamesHall");
                         });

}  // namespace
