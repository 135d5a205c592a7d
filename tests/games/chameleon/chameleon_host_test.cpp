// The chameleon game's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type, the game it builds from the session's text, and its ends (the
// whole text: the snail, then the dialog once the game is finished; a session
// that ends short: the dialog on the next tick; the finished flag while the
// session runs), each with one end dialog however many ticks follow.
#include "games/chameleon/chameleon_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/chameleon/chameleon_game.h"
#include "games/chameleon/chameleon_pieces.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;

class ChameleonHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    ChameleonHostTest() : HostRig({{"games_creature_text_lose", "\nThe game is over.\nTry again."}}) { }

    ChameleonGame* Open() { return OpenHost<ChameleonGame>("ChameleonGame"); }
};

TEST_F(ChameleonHostTest, TheGameTakesTheSessionsText)
{
    ChameleonGame* host = Open();
    ASSERT_NE(host->GetSession(), nullptr);
    TolvaGames::KChameleonGame* game = host->GetChameleonGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(game->GetParent(), host);
    EXPECT_TRUE(Current().IsStopOnError());
    const std::string text = Str(host->GetSession()->GetText());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(Str(game->GetAntQueue().front()->GetText()), text.substr(0, 1));
    // A correct key eats the front ant, a wrong one flings another.
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    EXPECT_EQ(Str(game->GetAntQueue().front()->GetText()), text.substr(1, 1));
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[1] == 'x' ? 'y' : 'x')));
    ASSERT_NE(game->GetLastFlungAnt(), nullptr);
    EXPECT_EQ(Str(game->GetAntQueue().front()->GetText()), text.substr(1, 1)) << "stop on error";
}

TEST_F(ChameleonHostTest, EachEndQueuesOneDialog)
{
    // The game's own end is its finished flag.
    for (const End end : kEnds) {
        SCOPED_TRACE(static_cast<int>(end));
        const bool snail = end == End::kWholeText;
        screen.Doc().SetLessonOutcome(0);
        ChameleonGame* host = Open();
        TolvaGames::KChameleonGame* game = host->GetChameleonGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        std::string body = "The game is over.\nTry again.";
        if (end == End::kGameOwn) {
            game->m_bFinished = true;
        } else {
            ASSERT_TRUE(TypeToEnd(*host, text, end));
            EXPECT_TRUE(host->IsEnded());
            ASSERT_NE(host->GetSession(), nullptr) << "kept until the tick";
            EXPECT_EQ(game->IsEndStarted(), snail);
            EXPECT_EQ(game->m_bFinished, !snail) << "the host ends a short game itself";
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
            EXPECT_EQ(RunQueue(), "") << "nothing before the tick";
            // Keys after the end are swallowed.
            EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
        }
        if (snail) {
            // The snail crawls 2000 ms of game time first.
            EXPECT_TRUE(host->OnTimer());
            EXPECT_EQ(RunQueue(), "");
            game->m_bFinished = true;
        }
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|chameleon|#" + body + ";");
        // Outcome 3 and TimeUp: the game ended by itself.
        EXPECT_EQ(TimeUps(), end == End::kGameOwn ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, end == End::kGameOwn);
        EXPECT_EQ(host->GetSession(), nullptr);
        // Keys after the end are refused.
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
        CloseHosts();
    }
}

}  // namespace
