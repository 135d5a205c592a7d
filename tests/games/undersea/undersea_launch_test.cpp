// The undersea game launched as the program launches it
// (tests/games/game_launch_support.h), on its shipped screen, art and song:
// from a course lesson of type 18 and from the games hall; a singer chosen
// by a click on an arrow, the arrows gone with the first key, the melody
// typed as key events. Its ends: the song sung through (the win text five
// seconds later), a text shorter than the melody (the session's result on
// the next tick), the countdown after a right key (the lose text); Esc
// pauses until Enter; the arrows of a closed screen do nothing. Golden
// frames of the screen while choosing, mid-song and won.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game_text.h"
#include "games/undersea/undersea_game.h"
#include "games/undersea/undersea_host.h"
#include "games/undersea/undersea_pieces.h"
#include "tests/games/game_launch_support.h"
#include "tests/platform/raster_test_util.h"
#include "ui/button.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KUnderseaGame;

constexpr int kEnter = 13;

KUnderseaGame* GameOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(UnderseaGame::GetClassId()))
        return nullptr;
    return static_cast<UnderseaGame*>(game.host)->GetUnderseaGame();
}

// The next character of the session's text, or 0 once it is gone or over.
char Expected(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return session->GetText().CStr()[session->GetPosition()];
}

void TypeNext(LaunchRig& rig, const Launched& game)
{
    rig.Pass(100);
    const char next = Expected(game);
    rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
}

// Time passes in turns of the main loop, 100 ms each.
void Wait(LaunchRig& rig, int ms)
{
    for (; ms > 0; ms -= 100)
        rig.Pass(100);
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

std::string Label(const char* name)
{
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString(name));
    return label.substr(0, 1) == "\n" ? label.substr(1) : label;
}

// A launch with the game's art and song in place.
class UnderseaLaunch {
public:
    explicit UnderseaLaunch(From from)
    {
        rig.StageFolder("games/undersea");
        rig.StageFolder("fonts/arial.mvec");
        game = rig.Launch("UnderseaGame", from);
        undersea = GameOf(game);
        host = static_cast<UnderseaGame*>(game.host);
    }
    // A click in the middle of a window of the top layer.
    void Click(const char* name)
    {
        TWindow* window = rig.Top()->FindChild(name, -1);
        ASSERT_NE(window, nullptr) << name;
        const TWindowPoint at = window->LocalToScreen({window->GetWidth() / 2, window->GetHeight() / 2});
        rig.Click(at.x, at.y);
    }

    LaunchRig rig;
    Launched game;
    KUnderseaGame* undersea = nullptr;
    UnderseaGame* host = nullptr;
};

class UnderseaLaunchTest : public ::testing::TestWithParam<From> { };

TEST_P(UnderseaLaunchTest, TheSongSungThroughWinsFiveSecondsLater)
{
    UnderseaLaunch launch(GetParam());
    LaunchRig& rig = launch.rig;
    ASSERT_TRUE(launch.game) << rig.rig.log.Text();
    KUnderseaGame* game = launch.undersea;
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/underseagame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(),
              GetParam() == From::kSyllabus ? 18 : FindGameHostRow("UnderseaGame")->textType);
    // The screen's arrows and keyboard are the host's.
    ASSERT_NE(launch.host->GetLeftArrow(), nullptr);
    ASSERT_NE(launch.host->GetRightArrow(), nullptr);
    ASSERT_NE(launch.host->GetKeyboard(), nullptr);
    EXPECT_EQ(game->GetKeyboard(), launch.host->GetKeyboard());
    // The text in small letters, a short one twice over.
    const std::string text = Str(launch.game.session->GetText());
    const size_t half = text.size() / 2;
    EXPECT_TRUE(text.size() >= 50u || text.substr(0, half) == text.substr(half)) << text;
    for (char c : text)
        EXPECT_FALSE(c >= 'A' && c <= 'Z') << text;

    // A click on the right arrow picks the sea lion, one on the left the
    // tug again.
    rig.Pass(100);
    launch.Click("right_arrow");
    rig.Pass(100);
    EXPECT_EQ(game->GetSingerIndex(), 1);
    launch.Click("left_arrow");
    rig.Pass(100);
    EXPECT_EQ(game->GetSingerIndex(), 0);

    // The tug's melody: 28 names, so 27 notes and the completing key.
    const int names = static_cast<int>(game->GetSlot(0).sequence.size());
    ASSERT_EQ(names, 28);
    ASSERT_GT(static_cast<int>(text.size()), names);
    TypeNext(rig, launch.game);
    EXPECT_TRUE(game->IsStarted());
    EXPECT_EQ(launch.host->GetLeftArrow()->GetWidth(), 0) << "the first key hides the arrows";
    EXPECT_EQ(launch.host->GetRightArrow()->GetHeight(), 0);
    launch.Click("right_arrow");
    EXPECT_EQ(game->GetSingerIndex(), 0);
    for (int i = 1; i < names; ++i)
        TypeNext(rig, launch.game);
    EXPECT_EQ(game->GetScore(), names - 1);
    EXPECT_TRUE(game->m_bWon);
    ASSERT_NE(launch.host->GetSession(), nullptr) << "the text goes on";

    // Five seconds and a tick later the game ends by itself.
    Wait(rig, 4800);
    EXPECT_FALSE(game->m_bFinished);
    EXPECT_FALSE(rig.EndDialogOpen());
    Wait(rig, 600);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(rig.EndDialogText(), Label("games_creature_text_win"));
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Undersea sing-along");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
}

INSTANTIATE_TEST_SUITE_P(Launches, UnderseaLaunchTest, ::testing::Values(From::kSyllabus, From::kGamesHall));

TEST(UnderseaLaunchEndTest, ATextShorterThanTheMelodyEndsOnTheNextTick)
{
    UnderseaLaunch launch(From::kSyllabus);
    LaunchRig& rig = launch.rig;
    ASSERT_TRUE(launch.game) << rig.rig.log.Text();
    // The sea lion sings 43 names; the course's text, doubled, is shorter.
    launch.Click("right_arrow");
    ASSERT_EQ(launch.undersea->GetSingerIndex(), 1);
    const int length = launch.game.session->GetTextLength();
    ASSERT_LT(length, static_cast<int>(launch.undersea->GetSlot(1).sequence.size()));
    for (int i = 0; i < length; ++i)
        TypeNext(rig, launch.game);
    EXPECT_FALSE(launch.undersea->m_bWon);
    EXPECT_TRUE(launch.undersea->m_bFinished) << "the host ends the game";
    Wait(rig, 300);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), Str(launch.host->GetEndText()));
    EXPECT_NE(rig.EndDialogText(), Label("games_karaoke_lose"));
    EXPECT_NE(rig.Doc().GetLessonOutcome(), 3);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

TEST(UnderseaLaunchEndTest, IdleAfterARightKeyTheCountdownLoses)
{
    UnderseaLaunch launch(From::kGamesHall);
    LaunchRig& rig = launch.rig;
    ASSERT_TRUE(launch.game) << rig.rig.log.Text();
    // Esc pauses until Enter; the arrows are hidden by it too.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(launch.host->IsPaused());
    EXPECT_EQ(launch.host->GetLeftArrow()->GetWidth(), 0);
    rig.Resume();
    EXPECT_FALSE(launch.host->IsPaused());
    TypeNext(rig, launch.game);
    ASSERT_TRUE(launch.undersea->IsStarted());
    for (int i = 0; i < 80 && launch.host->GetSession() != nullptr; ++i)
        rig.Pass(1000);
    ASSERT_EQ(launch.host->GetSession(), nullptr);
    EXPECT_TRUE(launch.undersea->m_bLost);
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    ASSERT_TRUE(rig.EndDialogOpen());
    EXPECT_EQ(rig.EndDialogText(), Label("games_karaoke_lose"));
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
    // The screen is gone: its arrows' functions reach nothing.
    rig.rig.log.Clear();
    EXPECT_EQ(rig.Lua("PressRightArrow(); PressLeftArrow(); return 'ok'"), "ok");
}

// What a player sees on the shipped screen: choosing (the arrows, the
// keyboard's hands on the first letter), mid-song and the song won.
TEST(UnderseaLaunchFrameTest, ChoosingSingingAndWon)
{
    UnderseaLaunch launch(From::kSyllabus);
    LaunchRig& rig = launch.rig;
    ASSERT_TRUE(launch.game) << rig.rig.log.Text();
    // The shark: 33 names, fewer than the text's letters.
    launch.Click("right_arrow");
    launch.Click("right_arrow");
    rig.Pass(500);
    ASSERT_EQ(launch.undersea->GetSingerIndex(), 2);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "undersea_choosing", "games"));
    for (int i = 0; i < 12; ++i)
        TypeNext(rig, launch.game);
    rig.Char('#');
    rig.Pass(3000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "undersea_singing", "games"));
    while (!launch.undersea->m_bWon && Expected(launch.game) != 0)
        TypeNext(rig, launch.game);
    ASSERT_TRUE(launch.undersea->m_bWon);
    rig.Pass(1000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "undersea_won", "games"));
}

}  // namespace
