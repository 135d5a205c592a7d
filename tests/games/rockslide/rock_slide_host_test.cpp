// The rock slide's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type and the game it builds from its own session, the keys that
// reach the game, the end check of its timer, its two ends played out on
// the game's own tick, and the keyboard a ten-key user plays on.
#include "games/rockslide/rock_slide_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/rockslide/rock_pieces.h"
#include "games/rockslide/rock_slide_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace {

using lesson_test::Str;
using TolvaGames::KRockSlideGame;

constexpr const char kWinDialog[] = "scripts/endtypinggame.lua|rockslide|#You reached the top!\nWell done.;";
constexpr const char kLoseDialog[] = "scripts/endtypinggame.lua|rockslide|#The rocks won.\nTry again.;";

class RockSlideHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    RockSlideHostTest()
        : HostRig({{"games_creature_text_win", "\nYou reached the top!\nWell done."},
                   {"games_creature_text_lose", "\nThe rocks won.\nTry again."}})
    {
    }

    RockSlideGame* Open() { return OpenHost<RockSlideGame>("RockSlideGame"); }
    // A lesson file's goal, as the custom lesson player leaves the lesson:
    // the host's session keeps it (files carry any goal).
    RockSlideGame* OpenWithGoal(int goal)
    {
        screen.SetWhereFrom(CAppState::kFromDoItYourself);
        Current().SetSpeedGoal(goal);
        return Open();
    }

    // Time passes on the game layer: the game's tick and the host's timer.
    void Run(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20)
            screen.Pass(20);
    }
    // The letters of the word being dealt, typed into the host.
    static void TypeWord(RockSlideGame& host)
    {
        KRockSlideGame* game = host.GetRockSlideGame();
        const TSharedString word = game->GetWords()[static_cast<size_t>(game->GetWordIndex())];
        for (int i = game->GetLetterPosition(); i < word.Length() && i < KRockSlideGame::kWordLetters; ++i)
            host.OnChar(static_cast<uint8_t>(word.CharAt(i)));
    }
};

TEST_F(RockSlideHostTest, TheGameTypesTheHostsOwnTextAtTheLessonsGoal)
{
    Current().SetStopOnError(false);
    RockSlideGame* host = OpenWithGoal(40);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetSession(), nullptr);
    EXPECT_EQ(host->GetTextType(), 21);
    EXPECT_TRUE(host->GetStopOnError());
    EXPECT_FALSE(Current().IsStopOnError()) << "the host's stop on error is not written";
    KRockSlideGame* game = host->GetRockSlideGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->GetParent(), host);
    // The session's text, cut into words: the game's list holds them all.
    const std::string text = Str(host->GetSession()->GetText());
    ASSERT_FALSE(text.empty());
    for (const TSharedString& word : game->GetWords())
        EXPECT_NE(text.find(Str(word)), std::string::npos) << Str(word);
    // Goal 40: 730 / 120 s to fall.
    EXPECT_EQ(game->GetFallTime(), 6083);
}

TEST_F(RockSlideHostTest, GoalsOfNothingOrBelowPlayAtTheSlowestSpeed)
{
    for (int goal : {0, -5}) {
        SCOPED_TRACE(goal);
        RockSlideGame* host = OpenWithGoal(goal);
        ASSERT_NE(host->GetRockSlideGame(), nullptr);
        KRockSlideGame* game = host->GetRockSlideGame();
        EXPECT_EQ(game->GetFallTime(), 24333);
        host->OnChar('\x01');
        Run(1000);
        EXPECT_EQ(game->GetWordIndex(), 0) << "no word dealt a tick";
        EXPECT_GT(game->GetFallingRocks()[0]->GetPosition().y, 176.0f);
        CloseHosts();
    }
}

TEST_F(RockSlideHostTest, EveryKeyButEscAndBackspaceIsALetterOfTheGame)
{
    RockSlideGame* host = Open();
    KRockSlideGame* game = host->GetRockSlideGame();
    ASSERT_NE(game, nullptr);
    // Backspace and Esc are no letters: the game is not even started.
    EXPECT_FALSE(host->OnChar(8));
    EXPECT_TRUE(host->OnChar(27));
    EXPECT_TRUE(host->IsPaused());
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|rockslide|;");
    EXPECT_FALSE(host->OnChar('a')) << "refused while paused";
    host->ResumeGame();
    // The first letter starts the game; Enter is a letter as it is (wrong).
    const TSharedString word = game->GetWords()[0];
    EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(word.CharAt(0))));
    EXPECT_TRUE(game->IsStarted());
    EXPECT_EQ(game->GetLetterPosition(), word.Length() > 1 ? 1 : 0);
    EXPECT_TRUE(host->OnChar(13));
    EXPECT_EQ(game->GetLetterPosition(), word.Length() > 1 ? 1 : 0);
    // The session never sees a key.
    for (const std::string& call : screen.runs.calls)
        EXPECT_EQ(call.rfind("OnKey", 0), std::string::npos) << call;
}

TEST_F(RockSlideHostTest, TheEndWaitsForTheFinishedFlag)
{
    using TEnd = RockSlideGame::TEnd;
    struct Case {
        bool finished, won, lost;
        TEnd end;
    } const cases[] = {
        {false, false, false, TEnd::kNone}, {false, true, false, TEnd::kNone}, {false, false, true, TEnd::kNone},
        {false, true, true, TEnd::kNone},   {true, false, false, TEnd::kNone}, {true, true, false, TEnd::kWin},
        {true, false, true, TEnd::kLose},   {true, true, true, TEnd::kWin},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RockSlideGame::EndFor(c.finished, c.won, c.lost), c.end)
            << c.finished << " " << c.won << " " << c.lost;
}

TEST_F(RockSlideHostTest, TwentyWordsWinAndTheDialogOpensOnceTwoSecondsLater)
{
    RockSlideGame* host = Open();
    KRockSlideGame* game = host->GetRockSlideGame();
    ASSERT_NE(game, nullptr);
    for (int word = 0; word < 20; ++word) {
        TypeWord(*host);
        Run(100);
    }
    ASSERT_TRUE(game->IsWon());
    Run(1800);
    EXPECT_EQ(RunQueue(), "") << "the climb onto the top plays first";
    EXPECT_EQ(TimeUps(), 0);
    Run(600);
    EXPECT_EQ(RunQueue(), kWinDialog);
    EXPECT_EQ(TimeUps(), 1);
    EXPECT_EQ(host->GetSession(), nullptr);
    Run(1000);
    EXPECT_EQ(RunQueue(), "");
    EXPECT_EQ(TimeUps(), 1);
}

TEST_F(RockSlideHostTest, AFullColumnLosesAndTheDialogOpensOnceTwoSecondsLater)
{
    RockSlideGame* host = OpenWithGoal(1000);
    KRockSlideGame* game = host->GetRockSlideGame();
    ASSERT_NE(game, nullptr);
    host->OnChar('\x01');
    for (int guard = 0; guard < 1000 && !game->IsLost(); ++guard)
        Run(20);
    ASSERT_TRUE(game->IsLost());
    Run(1800);
    EXPECT_EQ(RunQueue(), "") << "the fall plays first";
    Run(600);
    EXPECT_EQ(RunQueue(), kLoseDialog);
    EXPECT_EQ(TimeUps(), 1);
    Run(1000);
    EXPECT_EQ(RunQueue(), "");
}

TEST_F(RockSlideHostTest, ATenKeyUserPlaysOnTheStandardKeyboardAndGetsTheirModeBack)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        CTolvaDoc& doc = screen.Doc();
        doc.SetMode(mode);
        RockSlideGame* host = OpenWithGoal(40);
        EXPECT_EQ(doc.GetSettings().GetMode(), 0);
        EXPECT_EQ(host->GetTypingMode(), mode);
        ASSERT_NE(host->GetRockSlideGame(), nullptr);
        // The goal as it stands, not divided for the number pad.
        EXPECT_EQ(host->GetRockSlideGame()->GetFallTime(), 6083);
        CloseHosts();
        EXPECT_EQ(doc.GetMode(), mode);
        EXPECT_EQ(doc.GetSettings().GetMode(), mode);
    }
}

}  // namespace
