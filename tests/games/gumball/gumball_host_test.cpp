// The gumball lab's host on the lesson window's harness (a learner logged in
// on a small syllabus, the lab's sounds and the user's music staged): the
// theme in place of the user's music, keys judged by the session and heard
// by the lab, the win or loss on the key that ends the session, and the end
// dialog once the lab is finished.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/gumball/gumball_game.h"
#include "games/gumball/gumball_host.h"
#include "games/gumball/gumball_pieces.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/ending_run.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::LessonRig;
using lesson_test::Str;
using TolvaGames::KGumballGame;

constexpr char kTheme[] = "games/gumball/sfx/Gumballtheme.ogg";
// The user's music: the built-in track (staged under its own spelling).
constexpr char kUserTrack[] = "music/05Jazz_01.ogg";

using game_test::EndingRun;

class GumballHostTest : public ::testing::Test {
protected:
    GumballHostTest()
    {
        BGameWindow::SetSessionFactory([this] { return std::make_unique<EndingRun>(screen.runs, endShort); });
        screen.Stage({kTheme, kUserTrack, "games/gumball/sfx/error.ogg", "games/gumball/sfx/start whistle.ogg",
                      "games/gumball/sfx/Spray.ogg", "games/gumball/sfx/lab_spin.ogg"});
        screen.SetStrings({{"games_fail_text", "Try again."}});
        // The dialogs are noted, not opened.
        screen.Lua("function DisplayDialog(t) dialogs = (dialogs or '') .. t[1] .. '|' .. (t.gamename or '') .. '|' "
                   ".. (t.body or '') .. ';' end");
        auto modal = std::make_unique<TModalWindow>();
        modal->SetName("gamelayer");
        modal->SetSize(1024, 768);
        layer = screen.rig.ui.manager->PushModal(std::move(modal));
        game_test::ResetGameState();
    }
    ~GumballHostTest() override { BGameWindow::SetSessionFactory(nullptr); }

    GumballGame* Open()
    {
        GumballGame* host = layer->AttachChild(std::make_unique<GumballGame>(), false);
        host->PostInit(MapStyle());
        return host;
    }
    void Close(GumballGame* host)
    {
        layer->RemoveChild(host);
        std::unique_ptr<TWindow> gone(host);
    }
    std::string RunQueue()
    {
        screen.Lua("dialogs = ''; for i, f in ipairs(gCommandQueue) do f() end; gCommandQueue = {}");
        return screen.Lua("return dialogs");
    }

    LessonRig screen;
    TModalWindow* layer = nullptr;
    bool endShort = false;
};

TEST_F(GumballHostTest, TheThemeTakesThePlaceOfTheUsersMusicWhileTheHostLives)
{
    CAppState::GetInstance()->PlayUserMusic();
    game_test::SoundLog sounds;
    GumballGame* host = Open();
    ASSERT_NE(host->GetGumballGame(), nullptr);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "play games/gumball/sfx/start whistle.ogg 1000",  // the lab is made first
                                "stop all music/05jazz_01.ogg 1001",
                                "play games/gumball/sfx/Gumballtheme.ogg 1001 loop",
                            }));
    sounds.lines.clear();
    Close(host);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "stop all games/gumball/sfx/Gumballtheme.ogg 1001",
                                "stop all music/05jazz_01.ogg 1001",
                                "play music/05jazz_01.ogg 1001 loop",
                            }));
}

TEST_F(GumballHostTest, KeysReachTheLabAndTheKeyThatEndsTheSessionEndsIt)
{
    struct Case {
        const char* name;
        bool endShort;  // the session ends before the text is typed
        bool won;
    };
    for (const Case& c : {Case{"whole text", false, true}, Case{"too many errors", true, false}}) {
        SCOPED_TRACE(c.name);
        endShort = false;
        GumballGame* host = Open();
        KGumballGame* game = host->GetGumballGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        ASSERT_GE(text.size(), 2u);
        EXPECT_EQ(Str(game->GetQueue()[0]->GetText()), text.substr(0, 1));

        // A wrong key: the lab puffs, the queue stays.
        EXPECT_TRUE(host->OnChar(text[0] == 'x' ? 'y' : 'x'));
        EXPECT_EQ(Str(game->GetQueue()[0]->GetText()), text.substr(0, 1));
        EXPECT_FALSE(game->HasFirstKey());
        // Backspace never reaches the lab.
        EXPECT_FALSE(host->OnChar(8));
        // A correct key moves the queue on.
        EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
        EXPECT_EQ(Str(game->GetQueue()[0]->GetText()), text.substr(1, 1));

        // The key that ends the session.
        if (c.endShort) {
            endShort = true;
            EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[1])));
        } else {
            for (size_t i = 1; i < text.size(); ++i)
                EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[i] == '\n' ? ' ' : text[i])));
        }
        EXPECT_EQ(host->GetSession()->GetState(), CClsRmBase::kStateEnded);
        EXPECT_EQ(game->IsWon(), c.won);
        EXPECT_EQ(game->IsLost(), !c.won);
        EXPECT_TRUE(host->IsEnded());
        // Later keys are swallowed.
        const size_t pieces = game->GetPieces().size();
        EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
        EXPECT_EQ(game->GetPieces().size(), pieces);

        // The end dialog once the lab is finished, once.
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "");
        game->Update(game->GetElapsedTime());
        game->Update(game->GetElapsedTime() + 2001);
        ASSERT_TRUE(game->IsFinished());
        const std::string body = Str(host->GetEndText());
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|gumball|#" + body + ";");
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "");
        Close(host);
    }
}

TEST_F(GumballHostTest, AFinishedLabWhoseSessionStillRunsEndsWithTheFailText)
{
    GumballGame* host = Open();
    KGumballGame* game = host->GetGumballGame();
    ASSERT_NE(game, nullptr);
    game->SetLost();
    game->Update(game->GetElapsedTime());
    game->Update(game->GetElapsedTime() + 2001);
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|gumball|#Try again.;");
    Close(host);
}

}  // namespace
