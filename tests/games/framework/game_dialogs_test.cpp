// The games' pause and end dialogs as the program shows them: the shipped
// scripts and art over a game screen whose host is a small test host, opened
// by the main script; Esc pauses, Enter resumes; the end dialog opens with no
// further event and Enter closes it with the game screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "platform/raster_surface.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/cls_rm_base.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::LessonRig;
using lesson_test::Str;

// The dialogs' backdrop colour, opaque.
constexpr uint32_t kBackdrop = 0xFF1B3A57u;

// The pixels on the frame's four edges that are not the backdrop: the game
// showing at the border of a dialog that should cover it.
int EdgePixelsShowingTheGame(const platform::Surface& frame)
{
    int showing = 0;
    for (int x = 0; x < frame.Width(); ++x)
        showing += (frame.Pixel(x, 0) != kBackdrop) + (frame.Pixel(x, frame.Height() - 1) != kBackdrop);
    for (int y = 1; y + 1 < frame.Height(); ++y)
        showing += (frame.Pixel(0, y) != kBackdrop) + (frame.Pixel(frame.Width() - 1, y) != kBackdrop);
    return showing;
}

const TGameHostRow kDialogRow = {"TestGame", "test", "test", true, 4, nullptr, "games_end_title", 1};

// Ends at once when the session ends on a key.
class DialogHost : public BGameWindow {
public:
    DialogHost() : BGameWindow(kDialogRow)
    {
        ResetSession();
        StartSession();
        TakeHostFocus();
        SetGame(std::make_unique<TolvaGames::KGame>());
    }
    static std::unique_ptr<TWindow> Create() { return std::make_unique<DialogHost>(); }
    bool OnChar(uint8_t character) override
    {
        const TJudgedKey key = JudgeSessionKey(character, false);
        if (key.sessionEnded)
            EndAtOnce();
        return key.handled;
    }
};

class GameDialogsTest : public ::testing::Test {
protected:
    GameDialogsTest()
    {
        screen.UseStagedStrings();
        screen.Stage({"scripts/pausegame.lua", "scripts/endtypinggame.lua", "images/dialog/backdrop.png",
                      "images/dialog/panel.png", "images/dialog/button.png", "images/dialog/button_pressed.png",
                      "images/dialog/button_over.png"});
        screen.rig.ui.manager->RegisterWindowType("TestGame", &DialogHost::Create);
        screen.Write("scripts/testgame.lua",
                     "MakeDialog { TestGame { name = 'host', x = 0, y = 0, w = 1024, h = 768 } }\n");
    }

    DialogHost* Open()
    {
        if (!screen.Waits()) {
            EXPECT_TRUE(screen.StartMainScript());
        }
        TWindowManager& manager = *screen.rig.ui.manager;
        manager.DoWindowLuaString(manager.GetTopModal(), "DoModal(\"scripts/testgame.lua\");");
        screen.Settle();
        return screen.FindAs<DialogHost>("host");
    }

    LessonRig screen;
};

TEST_F(GameDialogsTest, EscPausesEnterResumesAndTheEndDialogClosesWithTheGame)
{
    DialogHost* host = Open();
    ASSERT_NE(host, nullptr) << screen.rig.log.Text();
    TModalWindow* gameLayer = screen.Top();
    // The play field took the focus as it was made; the first frame gives
    // it back to the host.
    screen.DrawFrame();
    ASSERT_EQ(screen.rig.ui.manager->GetFocusWindow(), host);

    screen.Char(27);
    screen.Settle();
    ASSERT_NE(screen.Top(), gameLayer) << screen.rig.log.Text();
    EXPECT_NE(screen.Find("continue"), nullptr);
    EXPECT_TRUE(host->IsPaused());
    EXPECT_EQ(EdgePixelsShowingTheGame(screen.DrawFrame()), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "game_pause_dialog", "games"));
    screen.Char(13);
    screen.Settle();
    EXPECT_EQ(screen.Top(), gameLayer);
    EXPECT_FALSE(host->IsPaused());

    const std::string text = Str(host->GetSession()->GetText());
    for (char c : text) {
        screen.Pass(100);
        screen.Char(static_cast<unsigned char>(c));
    }
    // No further event: the queued command wakes the main script.
    screen.Settle();
    ASSERT_NE(screen.Top(), gameLayer) << screen.rig.log.Text();
    ASSERT_NE(screen.Find("endbody"), nullptr);
    EXPECT_EQ(EdgePixelsShowingTheGame(screen.DrawFrame()), 0);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "game_end_dialog", "games"));
    screen.Char(13);
    screen.Settle();
    EXPECT_EQ(screen.FindAs<DialogHost>("host"), nullptr) << "the game screen closed with the dialog";
    EXPECT_EQ(screen.Find("endbody"), nullptr);
}

}  // namespace
