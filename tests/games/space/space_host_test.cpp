// The space game's host on the lesson window's harness (a learner on a small
// syllabus, sessions that record what the host asks of them): the window
// type, the game it builds from the session, the outcome call on the key that
// ends the session, and the end on the finished flag, with one end dialog
// however many ticks follow.
#include "games/space/space_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "games/space/space_game.h"
#include "games/space/space_pieces.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KSpaceGame;
using TolvaGames::KSpaceShip;

class SpaceHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    SpaceHostTest()
        : HostRig({{"games_space_text_destroyed", "\nThe junk destroyed your ship.\nTry again."},
                   {"words_per_minute_abbreviation", "wpm"},
                   {"games_health", "Health"}})
    {
    }

    // The host as a script makes it: by its window type name.
    SpaceGame* Open()
    {
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType("SpaceGame");
        EXPECT_NE(create, nullptr);
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(SpaceGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        EXPECT_EQ(std::string(window->GetClassName()), "SpaceGame");
        SpaceGame* host = layer->AttachChild(std::unique_ptr<SpaceGame>(static_cast<SpaceGame*>(window.release())),
                                             false);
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
};

TEST_F(SpaceHostTest, TheGameTypesTheSessionsText)
{
    SpaceGame* host = Open();
    ASSERT_NE(host->GetSession(), nullptr);
    KSpaceGame* game = host->GetSpaceGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(game->GetParent(), host);
    EXPECT_TRUE(Current().IsStopOnError());
    EXPECT_EQ(host->GetTextType(), 9);
    EXPECT_EQ(game->GetText(), host->GetSession()->GetText());
    EXPECT_EQ(host->GetSession()->GetText().Find("\n"), -1);
}

TEST_F(SpaceHostTest, EachEndQueuesOneDialog)
{
    enum class End { kWholeText, kShort, kDestroyed };
    struct Case {
        End end;
        bool won;
        bool timeUp;  // outcome 3 and TimeUp: the game ended by itself
    } const cases[] = {
        {End::kWholeText, true, false},
        {End::kShort, false, false},
        {End::kDestroyed, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        screen.Doc().SetLessonOutcome(0);
        SpaceGame* host = Open();
        KSpaceGame* game = host->GetSpaceGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        std::string body = "The junk destroyed your ship.\nTry again.";
        if (c.end == End::kDestroyed) {
            for (int i = 0; i < 4; ++i)
                game->TakeHit();
        } else {
            endShort = c.end == End::kShort;
            const size_t keys = c.end == End::kWholeText ? text.size() : 1;
            for (size_t i = 0; i < keys; ++i)
                ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[i])));
            endShort = false;
            EXPECT_EQ(game->IsWon(), c.won);
            EXPECT_EQ(game->IsDestroyed(), !c.won);
            EXPECT_EQ(game->GetShip()->GetState(), c.won ? KSpaceShip::kFlyingAway : KSpaceShip::kExploded);
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
            // Keys after the session ended are swallowed.
            EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
        }
        // Nothing until the game is finished.
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "");
        ASSERT_NE(host->GetSession(), nullptr);
        game->Update(game->GetElapsedTime() + 3000);
        ASSERT_TRUE(game->m_bFinished);
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|space|#" + body + ";");
        EXPECT_EQ(TimeUps(), c.timeUp ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_FALSE(screen.rig.log.Has("Missing string")) << "only listed labels";
        // Keys after the end are refused.
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
        screen.runs.calls.clear();
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
}

}  // namespace
