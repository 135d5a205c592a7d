// The jet-ski race's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type, the race it builds from the session, the keys it refuses once
// the race is won or lost, and its three ends (the whole text, a session
// that ends short, the countdown), each with one end dialog once the race
// has finished, however many ticks follow.
#include "games/ridewave/ridewave_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/framework/game_text.h"
#include "games/ridewave/ridewave_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KRideWaveGame;

class RideWaveHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    RideWaveHostTest() : HostRig({{"games_fail_text", "\nThe tide turned.\nTry again."}}) { }

    // The host as a script makes it: by its window type name.
    RideWaveGame* Open()
    {
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType("RideWaveGame");
        EXPECT_NE(create, nullptr);
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(RideWaveGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        RideWaveGame* host = layer->AttachChild(
            std::unique_ptr<RideWaveGame>(static_cast<RideWaveGame*>(window.release())), false);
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
    static void RunOn(KRideWaveGame* game, int32_t ms)
    {
        for (int32_t t = 20; t <= ms; t += 20)
            game->Update(game->GetElapsedTime() + t);
    }
};

TEST_F(RideWaveHostTest, TheRaceTakesTheSession)
{
    RideWaveGame* host = Open();
    ASSERT_NE(host->GetSession(), nullptr);
    KRideWaveGame* game = host->GetRideWaveGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(game->GetParent(), host);
    EXPECT_FALSE(Current().IsStopOnError()) << "a wrong key moves on";
    EXPECT_EQ(game->GetText(), host->GetSession()->GetText());
    EXPECT_EQ(std::string(host->GetRow()->endTextKey), "games_fail_text");
}

TEST_F(RideWaveHostTest, EachEndQueuesOneDialogOnceTheRaceHasFinished)
{
    enum class End { kWholeText, kShort, kCountdown };
    struct Case {
        End end;
        bool won;
        bool timeUp;  // outcome 3 and TimeUp: the race ended by itself
    } const cases[] = {
        {End::kWholeText, true, false},
        {End::kShort, false, false},
        {End::kCountdown, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        screen.Doc().SetLessonOutcome(0);
        RideWaveGame* host = Open();
        KRideWaveGame* game = host->GetRideWaveGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        ASSERT_GT(text.size(), 2u);
        std::string body;
        if (c.end == End::kCountdown) {
            ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
            game->SetLost();  // as the countdown's end does
            body = "The tide turned.\nTry again.";
        } else {
            endShort = c.end == End::kShort;
            const size_t keys = c.end == End::kWholeText ? text.size() : 1;
            for (size_t i = 0; i < keys; ++i)
                ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[i])));
            endShort = false;
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
        }
        EXPECT_EQ(game->IsWon(), c.won);
        EXPECT_EQ(game->IsLost(), !c.won);
        // Once won or lost every key is refused and the race hears nothing.
        const int ticker = game->GetTicker()->GetCount();
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[1])));
        EXPECT_EQ(game->GetTicker()->GetCount(), ticker);

        // Nothing before the race has finished.
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "");
        RunOn(game, 5100);
        ASSERT_TRUE(game->IsFinished());
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|ridewave|#" + body + ";");
        EXPECT_EQ(TimeUps(), c.timeUp ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_FALSE(screen.rig.log.Has("Missing string")) << "only the end label";
        screen.runs.calls.clear();
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
}

}  // namespace
