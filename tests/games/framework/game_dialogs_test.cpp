// The games' pause and end dialogs as the program shows them: the shipped
// scripts and art over a game screen whose host is a small test host, opened
// by the main script; Esc pauses, Enter resumes; the end dialog opens with no
// further event and Enter closes it with the game screen.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "platform/raster_surface.h"
#include "screens/app/help_window.h"
#include "screens/app/scrollable.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/cls_rm_base.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text.h"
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
        screen.Stage({"scripts/pausegame.lua",         "scripts/hubparts.lua",
                      "scripts/endtypinggame.lua",     "images/dialog/backdrop.png",
                      "images/dialog/panel.png",       "images/dialog/pause_panel.png",
                      "images/dialog/button.png",      "images/dialog/button_pressed.png",
                      "images/dialog/button_over.png", "images/hub/up.png",
                      "images/hub/up_pressed.png",     "images/hub/up_over.png",
                      "images/hub/down.png",           "images/hub/down_pressed.png",
                      "images/hub/down_over.png",      "images/hub/rail_top.png",
                      "images/hub/rail_mid.png",       "images/hub/rail_bot.png",
                      "images/hub/thumb.png",          "images/hub/thumb_over.png"});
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

    // The pause dialog of a game name, queued as a host queues it, over
    // the open test game.
    PauseWindow* Pause(const std::string& gamename)
    {
        TWindowManager& manager = *screen.rig.ui.manager;
        const std::string lua = "gTempFunction = function()\tDisplayDialog { \"scripts/pausegame.lua\", gamename=\"" +
                                gamename + "\" };end; table.insert( gCommandQueue,gTempFunction );";
        manager.DoWindowLuaString(manager.GetTopModal(), TSharedString(lua.c_str()));
        screen.Settle();
        return screen.FindAs<PauseWindow>("pausepanel");
    }

    // The how-to text of an open pause dialog is seen whole: in its area, or
    // scrolled by the down button to its last line.
    void ExpectWholeHowTo(PauseWindow& pause, const std::string& howTo, bool scrolls)
    {
        RScrollable* scroller = pause.GetScroller();
        ASSERT_NE(scroller, nullptr);
        TText* text = screen.FindAs<TText>("txt_help_message");
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(Str(text->GetText()), howTo);
        TSlider* slider = scroller->GetSlider();
        const bool sliding = slider != nullptr && (slider->GetFlags() & kWindowVisible) != 0;
        EXPECT_EQ(sliding, scrolls);
        TWindow* down = screen.Find("btn_scrollDown");
        ASSERT_NE(down, nullptr);
        EXPECT_EQ((down->GetFlags() & kWindowVisible) != 0, sliding) << "the buttons show when the text scrolls";
        for (int i = 0; sliding && i < 10; ++i) {
            TMessage press(kButtonPress, "btn_scrollDown");
            EXPECT_TRUE(pause.OnMessage(press));
        }
        const TRect bounds = text->GetTextBounds();
        EXPECT_LE(text->GetScreenRect().top + bounds.bottom, scroller->GetScreenRect().bottom)
            << "the last line is in view";
        EXPECT_NE(screen.Find("quit"), nullptr);
    }

    LessonRig screen;
};

// Each game's how-to, in each language, in the pause window: whole, or
// scrolling to its last line; never cut.
TEST_F(GameDialogsTest, EveryHowToIsSeenWhole)
{
    const char* const games[] = {"gumball",   "chameleon", "pirate",    "undersea", "shark",    "ridewave",
                                 "checkout",  "spacejunk", "roadrace",  "faroff",   "roadtrip", "cazy",
                                 "rockslide", "penguin",   "bubblepop", "creature"};
    const char* const howTos[] = {
        "games_gumball_howto",   "games_chameleon_howto", "games_pirate_howto",   "games_undersea_howto",
        "games_shark_howto",     "games_ridewave_howto",  "games_checkout_howto", "games_space_howto",
        "games_roadrace_howto",  "games_faroff_howto",    "games_roadtrip_howto", "games_catering_howto",
        "games_rockslide_howto", "games_penguin_howto",   "games_bubble_howto",   "games_creature_howto"};
    for (const char* language : {"en", "sp"}) {
        screen.UseStagedStrings(language);
        ASSERT_NE(Open(), nullptr) << screen.rig.log.Text();
        for (size_t i = 0; i < std::size(games); ++i) {
            SCOPED_TRACE(std::string(language) + " " + games[i]);
            PauseWindow* pause = Pause(games[i]);
            ASSERT_NE(pause, nullptr) << screen.rig.log.Text();
            const std::string howTo = Str(TPlatform::Get()->GetStringTable()->GetString(howTos[i]));
            TText* text = screen.FindAs<TText>("txt_help_message");
            ASSERT_NE(text, nullptr);
            const bool scrolls = pause->GetScroller()->GetSlider() != nullptr &&
                                 (pause->GetScroller()->GetSlider()->GetFlags() & kWindowVisible) != 0;
            ExpectWholeHowTo(*pause, howTo, scrolls);
            screen.Char(13);
            screen.Settle();
            ASSERT_EQ(screen.Find("pausepanel"), nullptr);
        }
    }
}

// A how-to longer than its area scrolls, with its buttons and slider; a
// short one shows neither.
TEST_F(GameDialogsTest, ALongHowToScrolls)
{
    std::string longText;
    for (int i = 1; i <= 12; ++i)
        longText += "Sentence number " + std::to_string(i) + " of a long way to play the game. ";
    longText.pop_back();
    screen.SetStrings({{"games_gumball_title", "Gumball lab"},
                       {"games_gumball_howto", longText},
                       {"games_shark_title", "Shark race"},
                       {"games_shark_howto", "Type the text."},
                       {"games_pause_continue", "Continue"},
                       {"games_pause_quit", "Quit game"}});
    ASSERT_NE(Open(), nullptr) << screen.rig.log.Text();
    PauseWindow* pause = Pause("gumball");
    ASSERT_NE(pause, nullptr) << screen.rig.log.Text();
    ExpectWholeHowTo(*pause, longText, true);
    EXPECT_EQ(pause->GetScroller()->GetScrollPosition(), 1.0f);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "game_pause_dialog_scrolled", "games"));
    screen.Char(13);
    screen.Settle();
    pause = Pause("shark");
    ASSERT_NE(pause, nullptr);
    ExpectWholeHowTo(*pause, "Type the text.", false);
}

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
