// The pirate race's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type, the race it builds from the session and the lesson, and its
// three ends (the whole text, a session that ends short, the countdown),
// each with one end dialog however many ticks follow.
#include "games/pirate/pirate_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "games/pirate/pirate_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/games/harness/opened_names.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;

class PirateHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    // The string table holds the listed labels only, each with a text of
    // two line feeds.
    PirateHostTest() : HostRig({})
    {
        std::vector<std::pair<std::string, std::string>> rows;
        for (const game_test::OpenedName& row : game_test::OpenedNames("pirate", "label"))
            rows.push_back({row.name, "\nThe rival's ship won.\nTry again."});
        screen.SetStrings(rows);
    }

    PirateGame* Open() { return OpenHost<PirateGame>("PirateGame"); }
};

TEST_F(PirateHostTest, TheRaceTakesTheSessionAndTheLesson)
{
    PirateGame* host = Open();
    ASSERT_NE(host->GetSession(), nullptr);
    TolvaGames::KPirateGame* game = host->GetPirateGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(game->GetParent(), host);
    EXPECT_TRUE(Current().IsStopOnError());
    // The goal the session's start left in the current lesson.
    ASSERT_EQ(host->GetLessonRecord(), &Current());
    const int quarter = std::max(Current().GetSpeedGoal() / 4, 1);
    const int length = host->GetSession()->GetTextLength();
    EXPECT_EQ(game->GetRace().quarterGoal, quarter);
    EXPECT_NEAR(game->GetRace().seconds, length / 10.0 / quarter * 60.0, 1e-9);
    EXPECT_EQ(game->GetText(), host->GetSession()->GetText());
}

TEST_F(PirateHostTest, EachEndQueuesOneDialog)
{
    // The race's own end is the countdown running out.
    for (const End end : kEnds) {
        SCOPED_TRACE(static_cast<int>(end));
        const bool won = end == End::kWholeText;
        screen.Doc().SetLessonOutcome(0);
        PirateGame* host = Open();
        TolvaGames::KPirateGame* game = host->GetPirateGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        std::string body;
        if (end == End::kGameOwn) {
            game->SetLost();
            body = "The rival's ship won.\nTry again.";
        } else {
            ASSERT_TRUE(TypeToEnd(*host, text, end));
            EXPECT_EQ(host->GetSession(), nullptr) << "released within the key";
            EXPECT_TRUE(host->IsEnded());
            EXPECT_EQ(game->IsWon(), won);
            EXPECT_EQ(game->IsLost(), !won);
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
            // Queued before any tick.
            EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|pirate|#" + body + ";");
            body.clear();
        }
        // The countdown may run out after an end on a key: nothing more.
        game->SetLost();
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), body.empty() ? "" : "scripts/endtypinggame.lua|pirate|#" + body + ";");
        // Outcome 3 and TimeUp: the race ended by itself.
        EXPECT_EQ(TimeUps(), end == End::kGameOwn ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, end == End::kGameOwn);
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_FALSE(screen.rig.log.Has("Missing string")) << "only listed labels";
        // Keys after the end are refused.
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
        CloseHosts();
    }
}

}  // namespace
