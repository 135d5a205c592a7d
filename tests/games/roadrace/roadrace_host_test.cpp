// The road race's host on the lesson window's harness (a learner on a small
// syllabus, sessions that record what the host asks of them): the window
// type, the race it builds from the session, and its two ends: the whole
// text (the fly-over, then one end dialog once the race has finished) and a
// session that ends short (the fail text within that key, the race told
// nothing, later ticks queue nothing).
#include "games/roadrace/roadrace_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/framework/game_text.h"
#include "games/roadrace/roadrace_game.h"
#include "games/roadrace/roadrace_pieces.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KRoadRaceGame;

class RoadRaceHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    RoadRaceHostTest()
        : HostRig({{"games_fail_text", "\nOut of the race.\nTry again."}, {"games_goodjob", "Good job!"}})
    {
    }

    // The host as a script makes it: by its window type name.
    RoadRaceGame* Open()
    {
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType("RoadRaceGame");
        EXPECT_NE(create, nullptr);
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(RoadRaceGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        RoadRaceGame* host = layer->AttachChild(
            std::unique_ptr<RoadRaceGame>(static_cast<RoadRaceGame*>(window.release())), false);
        host->PostInit(MapStyle());
        return host;
    }
    int TimeUps() const
    {
        int count = 0;
        for (const std::string& call : screen.runs.calls)
            count += call == "TimeUp";
        return count;
    }
    // Game time passes for the race without its tick: its end runs on.
    static void RunOn(KRoadRaceGame* game, int32_t ms)
    {
        for (int32_t t = 20; t <= ms; t += 20)
            game->Update(game->GetElapsedTime() + t);
    }
};

TEST_F(RoadRaceHostTest, TheRaceTakesTheSession)
{
    RoadRaceGame* host = Open();
    ASSERT_NE(host->GetSession(), nullptr);
    KRoadRaceGame* game = host->GetRoadRaceGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(game->GetParent(), host);
    EXPECT_FALSE(Current().IsStopOnError()) << "a wrong key moves on";
    EXPECT_EQ(game->GetText(), host->GetSession()->GetText());
    EXPECT_EQ(std::string(host->GetRow()->endTextKey), "games_fail_text");
}

TEST_F(RoadRaceHostTest, TheWholeTextFliesOverThenEndsOnceFinished)
{
    RoadRaceGame* host = Open();
    KRoadRaceGame* game = host->GetRoadRaceGame();
    ASSERT_NE(game, nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    ASSERT_GT(text.size(), 2u);
    for (const char letter : text)
        ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(letter)));
    EXPECT_TRUE(game->IsWon());
    EXPECT_TRUE(game->GetFlyOver()->IsStarted());
    const std::string body = Str(host->GetEndText());
    EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
    // Once won every key is refused and the race hears nothing.
    const int ticker = game->GetTicker()->GetCount();
    EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[1])));
    EXPECT_EQ(game->GetTicker()->GetCount(), ticker);

    // Nothing before the race has finished.
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "");
    RunOn(game, 10100);
    ASSERT_TRUE(game->IsFinished());
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|roadrace|#" + body + ";");
    EXPECT_EQ(TimeUps(), 0);
    EXPECT_EQ(host->GetSession(), nullptr);
}

TEST_F(RoadRaceHostTest, ASessionEndingShortEndsWithinThatKey)
{
    RoadRaceGame* host = Open();
    KRoadRaceGame* game = host->GetRoadRaceGame();
    ASSERT_NE(game, nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    endShort = true;
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    endShort = false;
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|roadrace|#Out of the race.\nTry again.;");
    EXPECT_EQ(host->GetSession(), nullptr);
    EXPECT_FALSE(game->IsWon()) << "the race hears nothing";
    EXPECT_FALSE(game->GetFlyOver()->IsStarted());
    EXPECT_EQ(TimeUps(), 0);
    RunOn(game, 12000);
    for (int tick = 0; tick < 4; ++tick)
        EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "");
}

}  // namespace
