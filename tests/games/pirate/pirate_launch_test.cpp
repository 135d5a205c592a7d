// The pirate race launched as the program launches it
// (tests/games/game_launch_support.h): from the games hall, in ten-key too,
// and from a course lesson of its type; typed as character events with a
// wrong key, Enter for a blank, Backspace and Esc. Each of its three ends
// opens one end dialog with no further event: the whole text typed, too
// many errors, and the countdown. A frame of the race in progress on the
// real screen is a golden frame.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/framework/game_text.h"
#include "games/pirate/pirate_game.h"
#include "games/pirate/pirate_host.h"
#include "tests/games/game_launch_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/settings.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KPirateGame;

constexpr int kEnter = 13;
constexpr int kBackspace = 8;

KPirateGame* RaceOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(PirateGame::GetClassId()))
        return nullptr;
    return static_cast<PirateGame*>(game.host)->GetPirateGame();
}

// The next character of the session's text, or 0 once it is gone or over.
char Expected(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return session->GetText().CStr()[session->GetPosition()];
}

// A key that is not the next character.
int WrongKey(const Launched& game)
{
    return Expected(game) == 'q' ? 'z' : 'q';
}

// How many end dialogs are open.
int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

struct LaunchCase {
    From from;
    bool tenKey;
};
void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << game_launch::FromName(c.from) << (c.tenKey ? ", ten-key" : "");
}

class PirateLaunchTest : public ::testing::TestWithParam<LaunchCase> { };

TEST_P(PirateLaunchTest, TypedToTheEndWithEveryKindOfKey)
{
    LaunchRig rig;
    if (GetParam().tenKey)
        rig.Doc().GetSettings().SetMode(1);
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("PirateGame", GetParam().from);
    ASSERT_TRUE(game);
    KPirateGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/pirategame.lua");
    // A lesson of the course is of the game's type; the hall's is made of
    // the host's text type.
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(),
              GetParam().from == From::kSyllabus ? 19 : FindGameHostRow("PirateGame")->textType);
    EXPECT_EQ(game.host->GetTypingMode(), GetParam().tenKey ? 1 : 0);
    EXPECT_EQ(game.session->GetText().Find("\n"), -1);

    // A wrong key and Backspace before the first letter: nothing moves.
    rig.Pass(100);
    rig.Char(WrongKey(game));
    rig.Pass(100);
    rig.Char(kBackspace);
    rig.Pass(500);
    EXPECT_FALSE(race->IsStarted());
    EXPECT_EQ(game.session->GetPosition(), 0);

    // Esc pauses over the race; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    // Typed to the end, Enter for every blank.
    int blanks = 0;
    for (char next = Expected(game); next != 0; next = Expected(game)) {
        rig.Pass(100);
        blanks += next == ' ';
        rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
        ASSERT_TRUE(race->IsStarted());
    }
    EXPECT_GT(blanks, 0);
    EXPECT_TRUE(race->IsWon());
    EXPECT_FALSE(race->IsLost());
    EXPECT_EQ(game.host->GetSession(), nullptr) << "ended within the last key";
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Pirate race");
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");

    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    if (GetParam().from == From::kSyllabus) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 19);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(GetParam().tenKey ? 1 : 0), 0);
}

INSTANTIATE_TEST_SUITE_P(Launches, PirateLaunchTest,
                         ::testing::Values(LaunchCase{From::kGamesHall, false}, LaunchCase{From::kGamesHall, true},
                                           LaunchCase{From::kSyllabus, false}));

TEST(PirateLaunchEndTest, TooManyErrorsEndOnceHoweverManyTicks)
{
    LaunchRig rig;
    const Launched game = rig.Launch("PirateGame", From::kGamesHall);
    ASSERT_TRUE(game);
    KPirateGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    game.host->GetLessonRecord()->SetMaxErrors(2);
    rig.Pass(100);
    rig.Char(static_cast<uint8_t>(Expected(game)));
    for (int i = 0; i < 10 && game.host->GetSession() != nullptr; ++i) {
        rig.Pass(100);
        rig.Char(WrongKey(game));
    }
    ASSERT_EQ(game.host->GetSession(), nullptr);
    EXPECT_TRUE(race->IsLost());
    EXPECT_FALSE(race->IsWon());
    ASSERT_TRUE(rig.EndDialogOpen());
    for (int tick = 0; tick < 20; ++tick)
        rig.Pass(200);
    EXPECT_EQ(EndDialogs(rig), 1);
    EXPECT_EQ(rig.EndDialogText(), Str(game.host->GetEndText()));
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(EndDialogs(rig), 0);
}

TEST(PirateLaunchEndTest, TheCountdownEndsTheRace)
{
    LaunchRig rig;
    const Launched game = rig.Launch("PirateGame", From::kGamesHall);
    ASSERT_TRUE(game);
    KPirateGame* race = RaceOf(game);
    ASSERT_NE(race, nullptr);
    rig.Pass(100);
    rig.Char(static_cast<uint8_t>(Expected(game)));
    const int seconds = race->GetRace().countdown;
    for (int i = 0; i < seconds + 5 && game.host->GetSession() != nullptr; ++i)
        rig.Pass(1000);
    ASSERT_EQ(game.host->GetSession(), nullptr) << "the race lasts " << seconds << " s";
    EXPECT_TRUE(race->IsLost());
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    ASSERT_TRUE(rig.EndDialogOpen());
    // The label as written, less its first line feed.
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_pirate_text_lose"));
    ASSERT_EQ(label.substr(0, 1), "\n");
    EXPECT_EQ(rig.EndDialogText(), label.substr(1));
    EXPECT_NE(label.find('\n', 1), std::string::npos) << "later line feeds stay";
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
}

// What the player sees of a race in progress on its screen, on the course's
// lesson text (the hall's text is drawn afresh).
TEST(PirateLaunchFrameTest, ARaceInProgress)
{
    LaunchRig rig;
    const Launched game = rig.Launch("PirateGame", From::kSyllabus);
    ASSERT_TRUE(game);
    for (int i = 0; i < 12; ++i) {
        rig.Pass(150);
        const char next = Expected(game);
        rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
    }
    rig.Pass(2000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "pirate_race_screen", "games"));
}

}  // namespace
