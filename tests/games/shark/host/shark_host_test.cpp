// The shark race's host on the lesson harness (a learner logged in, the
// lesson engine's own session) with the staged art: its row, the keys it
// hands the race and the lock once the race is lost, the outcome of the key
// that ends the session, and the end dialog on its timer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/shark/shark_game.h"
#include "games/shark/shark_host.h"
#include "tests/games/shark/shark_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::LessonRig;
using lesson_test::Str;
using TolvaGames::KSharkGame;

// The fixture holds a lesson rig with the shark art staged and a modal of the full 1024 by 768
// screen named gamelayer, which the tests attach hosts to. DisplayDialog is replaced in Lua so
// that each dialog appends its script, game name and body, split by bars and ended by a semicolon,
// to a global string.
class SharkHostTest : public ::testing::Test {
protected:
    SharkHostTest()
    {
        shark_test::StageSharkArt(screen);
        // The dialogs are noted, not opened.
        screen.Lua("function DisplayDialog(t) dialogs = (dialogs or '') .. t[1] .. '|' .. (t.gamename or '') .. '|' "
                   ".. (t.body or '') .. ';' end");
        // The layer is pushed on the window manager, and the fixture keeps only a raw pointer to
        // it.
        auto modal = std::make_unique<TModalWindow>();
        modal->SetName("gamelayer");
        modal->SetSize(1024, 768);
        layer = screen.rig.ui.manager->PushModal(std::move(modal));
    }

    SharkGame* Open()
    {
        // The host is attached to the layer and given the map style by PostInit.
        SharkGame* host = layer->AttachChild(std::make_unique<SharkGame>(), false);
        host->PostInit(MapStyle());
        return host;
    }
    std::string RunQueue()
    {
        // The note is cleared first, so the result holds only the dialogs of commands queued since
        // the last call. The queue is emptied after it runs, so a second call with nothing new
        // returns "".
        screen.Lua("dialogs = ''; for i, f in ipairs(gCommandQueue) do f() end; gCommandQueue = {}");
        return screen.Lua("return dialogs");
    }
    // Updates the race by hand every `step` ms from `from` to `to`.
    static void Race(KSharkGame& game, int32_t from, int32_t to, int32_t step = 20)
    {
        // The first update is at from + step, and `to` is included when it lies on a step. From 0
        // to 4000 in steps of 20 gives 200 updates, 20 through 4000. Each update gets the running
        // time, so a second call from 4000 carries on where the first stopped.
        for (int32_t t = from + step; t <= to; t += step)
            game.Update(t);
    }

    LessonRig screen;
    TModalWindow* layer = nullptr;
};

TEST_F(SharkHostTest, TheRowAndTheRace)
{
    // The shark's row in the hosts' table: no stop on error, text type 7, and "shark" as the game
    // name the pause and end dialogs carry between the bars.
    const TGameHostRow* row = FindGameHostRow("SharkGame");
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->stopOnError);
    EXPECT_EQ(row->textType, 7);
    EXPECT_STREQ(row->pauseName, "shark");
    EXPECT_STREQ(row->endName, "shark");

    // The window type of the screens' table makes the host and its race.
    std::unique_ptr<TWindow> made = ResolveCreator(screen.rig.ui.manager->FindWindowType("SharkGame"));
    ASSERT_NE(made, nullptr);
    // release hands the made window from the unique_ptr to the layer.
    SharkGame* host = layer->AttachChild(std::unique_ptr<SharkGame>(static_cast<SharkGame*>(made.release())), false);
    EXPECT_STREQ(host->GetClassName(), "SharkGame");
    EXPECT_TRUE(host->IsKindOf(SharkGame::GetClassId()));
    EXPECT_TRUE(host->IsKindOf(BGameWindow::GetClassId()));
    ASSERT_NE(host->GetSession(), nullptr);
    ASSERT_NE(host->GetSharkGame(), nullptr);
    // The host's generic game and its shark race are one object.
    EXPECT_EQ(static_cast<TolvaGames::KGame*>(host->GetSharkGame()), host->GetGame());
    EXPECT_FALSE(host->GetLessonRecord()->IsStopOnError());
}

TEST_F(SharkHostTest, AWrongLastKeyStillWinsAndTheTimerEndsFiveSecondsLater)
{
    SharkGame* host = Open();
    KSharkGame* game = host->GetSharkGame();
    ASSERT_NE(game, nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    // There must be at least one right key before the wrong last one.
    ASSERT_GT(text.size(), 2u);
    // Every key but the last right; the last wrong: it advances all the same.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[i]))) << i;
    // The wrong key is whichever of '~' and '^' is not the last character, so it can never match
    // by chance.
    ASSERT_TRUE(host->OnChar(text.back() == '~' ? '^' : '~'));
    EXPECT_EQ(host->GetSession()->GetState(), CClsRmBase::kStateEnded);
    EXPECT_TRUE(game->IsWon());
    EXPECT_FALSE(game->IsLost());
    // One splat, for the one wrong key.
    EXPECT_EQ(game->GetSplats().size(), 1u);
    // The end text is read while the session still exists; the dialog's body must match it later.
    const std::string result = Str(host->GetEndText());

    // Keys after the end are swallowed; the timer waits for the finished
    // flag, then queues one end dialog.
    EXPECT_TRUE(host->OnChar('a'));
    Race(*game, 0, 4000);
    host->OnTimer();
    // At 4000 ms the race has not finished, so the tick queues nothing.
    EXPECT_EQ(RunQueue(), "");
    Race(*game, 4000, 6000);
    ASSERT_TRUE(game->IsFinished());
    host->OnTimer();
    // A second tick after the finish must not queue a second dialog.
    host->OnTimer();
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|shark|#" + result + ";");
    EXPECT_EQ(host->GetSession(), nullptr);
    // A won race does not leave outcome 3, which the countdown loss below does.
    EXPECT_NE(screen.Doc().GetLessonOutcome(), 3);
}

TEST_F(SharkHostTest, OnceLostEveryKeyIsRefusedButEscStillPauses)
{
    SharkGame* host = Open();
    KSharkGame* game = host->GetSharkGame();
    ASSERT_NE(game, nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    // The loss is forced directly; the RunQueue that follows clears whatever was queued up to now.
    game->SetLost();
    RunQueue();
    const int32_t position = host->GetSession()->GetPosition();
    for (uint8_t key : {static_cast<uint8_t>(text[1]), uint8_t('q'), uint8_t('\r'), uint8_t(8)})
        EXPECT_FALSE(host->OnChar(key)) << int(key);
    EXPECT_EQ(RunQueue(), "");
    // Esc is reported as not handled, yet it still queues the pause dialog.
    EXPECT_FALSE(host->OnChar(27));
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|shark|;");
    EXPECT_TRUE(host->IsPaused());
    EXPECT_EQ(host->GetSession()->GetPosition(), position) << "the session is untouched";
    EXPECT_TRUE(host->GetSession()->IsRunning());
    // Only the first key reached the ticker.
    EXPECT_EQ(game->GetTicker()->GetCount(), 1);
}

TEST_F(SharkHostTest, TheCountdownEndsTheLessonAsTimedOutWithTheFailText)
{
    SharkGame* host = Open();
    KSharkGame* game = host->GetSharkGame();
    ASSERT_NE(game, nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    // 156000 ms in steps of 100 is long enough for the race to be both lost and finished.
    Race(*game, 0, 156000, 100);
    ASSERT_TRUE(game->IsLost());
    ASSERT_TRUE(game->IsFinished());
    host->OnTimer();
    host->OnTimer();
    const std::string fail = "Better luck next time! Keep practicing and try again.";
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|shark|#" + fail + ";");
    EXPECT_EQ(screen.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(host->GetSession(), nullptr);
    EXPECT_TRUE(host->IsEnded());
}

TEST_F(SharkHostTest, TheScreenScriptOpensTheRaceOverTheSea)
{
    screen.Stage({"scripts/sharkgame.lua", "games/shark/background.png"});
    ASSERT_TRUE(screen.StartMainScript());
    TWindowManager& manager = *screen.rig.ui.manager;
    // The screen opens as the program opens it, through DoModal run in the top modal's Lua.
    manager.DoWindowLuaString(manager.GetTopModal(), "DoModal(\"scripts/sharkgame.lua\");");
    screen.Settle();
    EXPECT_EQ(Str(screen.Top()->GetName()), "scripts/sharkgame.lua") << "the end dialog closes it by that name";
    SharkGame* host = screen.FindAs<SharkGame>("sharkgame");
    ASSERT_NE(host, nullptr) << screen.rig.log.Text();
    // Both the host and its background fill the whole screen.
    EXPECT_EQ(host->GetScreenRect(), TRect(0, 0, 1024, 768));
    ASSERT_NE(host->GetSharkGame(), nullptr);
    TWindow* background = screen.Find("sharkbackground");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->GetScreenRect(), TRect(0, 0, 1024, 768));
}

}  // namespace
