// The gumball lab as a player reaches it: chosen in the games hall, started
// on the lesson screen, typed as character events (a wrong key, Backspace,
// Enter for a blank, Esc with its pause dialog), won by typing the whole
// text or lost by too many errors, then the end dialog, OK, and the lesson
// in the store; the lab's theme in place of the user's music while it runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/gumball/gumball_game.h"
#include "games/gumball/gumball_host.h"
#include "games/gumball/gumball_pieces.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tutor/lesson_record.h"
#include "tutor/user_stats.h"

namespace {

using game_launch::From;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KGumballGame;

constexpr char kThemeLoops[] = "play games/gumball/sfx/Gumballtheme.ogg 1001 loop";
constexpr char kUserMusicStops[] = "stop all music/05jazz_01.ogg 1001";
constexpr char kThemeStops[] = "stop all games/gumball/sfx/Gumballtheme.ogg 1001";
constexpr char kUserMusicPlays[] = "play music/05jazz_01.ogg 1001 loop";
// The backgrounds of the win and lose pictures.
constexpr uint32_t kWinColour = 0xFF3FBF6Fu;
constexpr uint32_t kLoseColour = 0xFF8FA6BDu;

long IndexOf(const std::vector<std::string>& lines, const std::string& line, size_t from = 0)
{
    const auto found = std::find(lines.begin() + static_cast<long>(std::min(from, lines.size())), lines.end(), line);
    return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
}

struct Ending {
    const char* name;
    bool lost;  // too many errors rather than the whole text
};
void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << ending.name;
}

class GumballLaunchTest : public ::testing::TestWithParam<Ending> { };

TEST_P(GumballLaunchTest, FromTheGamesHallToTheStore)
{
    const bool lost = GetParam().lost;
    LaunchRig rig;
    rig.StageFolder("music/05Jazz_01.ogg");
    rig.app->PlayUserMusic();
    game_test::SoundLog sounds;
    const size_t storedBefore = rig.StoredLessons().size();
    const int writesBefore = rig.tutor.store->fileWrites;

    const game_launch::Launched game = rig.Launch("GumballGame", From::kGamesHall);
    ASSERT_TRUE(game);
    ASSERT_TRUE(game.host->IsKindOf(GumballGame::GetClassId()));
    KGumballGame* lab = static_cast<GumballGame*>(game.host)->GetGumballGame();
    ASSERT_NE(lab, nullptr);
    // The user's music stops, then the theme loops in the music group.
    const long stop = IndexOf(sounds.lines, kUserMusicStops);
    EXPECT_GE(stop, 0);
    EXPECT_GT(IndexOf(sounds.lines, kThemeLoops), stop);

    const std::string text = Str(game.session->GetText());
    ASSERT_GT(text.size(), 3u);
    auto front = [&] { return Str(lab->GetQueue().front()->GetText()); };
    ASSERT_EQ(front(), text.substr(0, 1));
    rig.DrawFrame();

    // A wrong key: the lab puffs, nothing moves; Backspace does nothing.
    const char wrong = text[0] == 'q' ? 'z' : 'q';
    rig.Char(static_cast<uint8_t>(wrong));
    rig.Char(8);
    EXPECT_EQ(game.session->GetPosition(), 0);
    EXPECT_EQ(front(), text.substr(0, 1));

    // Esc: the pause dialog; keys are refused until Enter resumes.
    ASSERT_TRUE(rig.Pause());
    EXPECT_TRUE(game.host->IsPaused());
    rig.Char(static_cast<uint8_t>(text[0]));
    EXPECT_EQ(game.session->GetPosition(), 0);
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    if (lost) {
        // An error past those the lesson allows ends it.
        // A few seconds of typing first.
        game.host->GetLessonRecord()->SetMaxErrors(2);
        for (size_t i = 0; i < 8 && i + 1 < text.size(); ++i) {
            rig.Pass(300);
            const char c = text[static_cast<size_t>(game.session->GetPosition())];
            rig.Char(static_cast<uint8_t>(c == '\n' ? ' ' : c));
        }
        const char now = text[static_cast<size_t>(game.session->GetPosition())];
        const char miss = now == 'q' ? 'z' : 'q';
        rig.Char(static_cast<uint8_t>(miss));
        rig.Pass(100);
        rig.Char(static_cast<uint8_t>(miss));
    } else {
        // The whole text, Enter for its first blank.
        bool enter = false;
        for (int guard = 0; guard < 1000 && game.session->IsRunning(); ++guard) {
            char c = text[static_cast<size_t>(game.session->GetPosition())];
            if (c == ' ' && !enter) {
                c = '\r';
                enter = true;
            }
            rig.Pass(100);
            rig.Char(static_cast<uint8_t>(c));
        }
        EXPECT_TRUE(enter || text.find(' ') == std::string::npos);
    }
    ASSERT_EQ(game.session->GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(lab->IsWon(), !lost);
    EXPECT_EQ(lab->IsLost(), lost);
    const std::string body = Str(game.host->GetEndText());
    EXPECT_FALSE(body.empty());
    // Later keys are swallowed.
    const size_t pieces = lab->GetPieces().size();
    rig.Char(static_cast<uint8_t>(text[0]));
    EXPECT_EQ(lab->GetPieces().size(), pieces);
    EXPECT_EQ(rig.DrawFrame().Pixel(20, 20) | 0xFF000000u, lost ? kLoseColour : kWinColour);

    // The end dialog on the host's first tick after the lab is finished.
    EXPECT_EQ(rig.Find("endbody"), nullptr);
    for (int turn = 0; turn < 200 && !lab->IsFinished(); ++turn)
        rig.Pass(20);
    ASSERT_TRUE(lab->IsFinished());
    // The host's next tick (every 200 ms) sees it.
    EXPECT_NE(game.host->GetSession(), nullptr);
    rig.Pass(200);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), body);
    EXPECT_EQ(rig.Find("endtitle") != nullptr ? Str(static_cast<TText*>(rig.Find("endtitle"))->GetText()) : "",
              "Gumball lab");
    const int depth = rig.Depth();
    rig.Pass(1000);
    rig.Settle();
    EXPECT_EQ(rig.Depth(), depth) << "one dialog";

    // OK: the screen closes, the game is complete, the theme stops and the
    // user's music comes back.
    sounds.lines.clear();
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog") << rig.rig.log.Text();
    const long themeStops = IndexOf(sounds.lines, kThemeStops);
    EXPECT_GE(themeStops, 0);
    EXPECT_GT(IndexOf(sounds.lines, kUserMusicPlays, static_cast<size_t>(themeStops)), themeStops);

    EXPECT_EQ(rig.StoredLessons().size(), storedBefore);
    // The results of a whole text, in the store read afresh (the lesson
    // flow keeps nothing of a lesson stopped by its errors).
    if (!lost) {
        EXPECT_GT(rig.tutor.store->fileWrites, writesBefore);
        EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(0), 0);
    }
    for (const char* bad : {"Lua error", "_ALERT", "Missing string for label", "cannot load"})
        EXPECT_EQ(rig.rig.log.Text().find(bad), std::string::npos) << bad << "\n" << rig.rig.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Endings, GumballLaunchTest, ::testing::Values(Ending{"won", false}, Ending{"lost", true}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
