// Rules that hold across the games, seen whole through the end-to-end rig:
// the far-off voyage hears a slowing and a quickening rhythm, the penguin
// jumps on every word's first letter whatever blanks part the words, a first
// key at game time 0 starts every game that waits for one, and a history
// index out of range keeps the current lesson.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "games/faroff/far_off_game.h"
#include "games/faroff/far_off_host.h"
#include "games/framework/game.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "games/pirate/pirate_game.h"
#include "games/pirate/pirate_host.h"
#include "games/ridewave/ridewave_game.h"
#include "games/ridewave/ridewave_host.h"
#include "games/roadrace/roadrace_game.h"
#include "games/roadrace/roadrace_host.h"
#include "games/shark/shark_game.h"
#include "games/shark/shark_host.h"
#include "games/undersea/undersea_game.h"
#include "games/undersea/undersea_host.h"
#include "tests/games/e2e/e2e_rig.h"
#include "tests/games/e2e/players.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"

namespace games_e2e {
namespace {

using screen_test::Str;

// A text long enough for the pace to settle and then change.
constexpr char kLongText[] =
    "fdsa jkl; fdsa jkl; asdf ;lkj asdf ;lkj fads jlk; fads jlk; sad lad fall ask dad all lads";

// A slowing rhythm reaches the voyage as pace -1, a quickening one as 1.
class FarOffRhythm : public ::testing::TestWithParam<int> { };

TEST_P(FarOffRhythm, ReachesTheVoyage)
{
    const int rhythm = GetParam();
    const int32_t pace = rhythm < 0 ? TolvaGames::KFarOffGame::kPaceSlower : TolvaGames::KFarOffGame::kPaceFaster;
    E2eRig rig;
    rig.syllabusText = kLongText;
    const game_launch::Launched game = rig.Start("FarOffGame", Where::kLesson);
    ASSERT_TRUE(game);
    auto* host = static_cast<FarOffGame*>(game.host);
    SessionPlayer player;
    Style style;
    style.rhythm = rhythm;
    bool heard = false;
    rig.Play(
        "FarOffGame", player, style,
        [&] {
            if (TolvaGames::KFarOffGame* voyage = host->GetFarOffGame())
                heard = heard || voyage->GetPace() == pace;
            return heard;
        },
        60000);
    EXPECT_TRUE(heard) << "the voyage never heard the rhythm";
}

INSTANTIATE_TEST_SUITE_P(GamesRules, FarOffRhythm, ::testing::Values(-1, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param < 0 ? "Slowing" : "Quickening");
                         });

TEST(GamesRules, PenguinJumpsOnEveryWordsFirstLetterPastTwoBlanks)
{
    E2eRig rig;
    rig.syllabusText = "Ask dad.  All lads.  Sad fall.";
    const game_launch::Launched game = rig.Start("PenguinGame", Where::kLesson);
    ASSERT_TRUE(game);
    TolvaGames::KPenguinGame* penguin = static_cast<PenguinGame*>(game.host)->GetPenguinGame();
    ASSERT_NE(penguin, nullptr);
    const std::vector<std::string> expected = {"Ask", "dad.", "All", "lads.", "Sad", "fall."};
    std::vector<std::string> words;
    for (const TSharedString& word : penguin->GetWords())
        words.push_back(Str(word));
    EXPECT_EQ(words, expected);

    // Each first letter of a word after the first sends the penguin on to
    // that word's floe.
    PenguinPlayer player;
    const std::string text = Str(game.host->GetSession()->GetText());
    int jumps = 0;
    for (int guard = 0; guard < 4000 && game.host->GetSession() != nullptr && game.host->GetSession()->IsRunning();
         ++guard) {
        const std::vector<Stroke> next = player.Next(*game.host);
        if (next.empty()) {
            rig.Frame(false);
            continue;
        }
        const int32_t at = game.host->GetSession()->GetPosition();
        int32_t word = at;
        while (word < static_cast<int32_t>(text.size()) && (text[word] == ' ' || text[word] == '\n'))
            ++word;
        const bool firstLetter = word > 0 && (text[word - 1] == ' ' || text[word - 1] == '\n');
        const int32_t floe = penguin->GetCurrentIceberg();
        rig.Tap(next.front());
        if (firstLetter) {
            ++jumps;
            EXPECT_TRUE(penguin->IsJumping() || penguin->GetCurrentIceberg() == floe + 1)
                << "no jump on \"" << text[word] << "\" at " << word;
        }
        rig.Wait(120);
    }
    EXPECT_EQ(jumps, 5);
}

// The games that wait for a first key, and whether each has started.
struct Waiting {
    const char* hostType;
    std::function<bool(TolvaGames::KGame&)> started;
};
void PrintTo(const Waiting& waiting, std::ostream* out)
{
    *out << waiting.hostType;
}

template <class Game> std::function<bool(TolvaGames::KGame&)> StartedOf()
{
    return [](TolvaGames::KGame& game) {
        auto* typed = dynamic_cast<Game*>(&game);
        return typed != nullptr && typed->IsStarted();
    };
}

const Waiting kWaitingGames[] = {
    {"PirateGame", StartedOf<TolvaGames::KPirateGame>()},     {"SharkGame", StartedOf<TolvaGames::KSharkGame>()},
    {"FarOffGame", StartedOf<TolvaGames::KFarOffGame>()},     {"RoadRaceGame", StartedOf<TolvaGames::KRoadRaceGame>()},
    {"RideWaveGame", StartedOf<TolvaGames::KRideWaveGame>()}, {"UnderseaGame", StartedOf<TolvaGames::KUnderseaGame>()},
};

class FirstKeyAtZero : public ::testing::TestWithParam<Waiting> { };

TEST_P(FirstKeyAtZero, StartsTheGame)
{
    const Waiting& waiting = GetParam();
    E2eRig rig;
    // A lesson of the game's type over the lesson screen; the game screen
    // opens as the lesson screen queues it.
    const game_launch::GameOfHost of = game_launch::FindGameOfHost(waiting.hostType);
    CLessonRecord lesson;
    lesson.SetTitle("Game lesson");
    lesson.SetLessonType(of.lessonType);
    lesson.SetContent("jkl; fdsa");
    lesson.SetMaxErrors(255);
    rig.Doc().GetHistory().SetCurrentLesson(lesson, true);
    rig.OpenScreen();
    rig.Settle();
    rig.StageFolder(of.name == "ridewave" ? "games/wave" : "games/" + of.name);
    const game_launch::Launched game = rig.OpenGameScreen(waiting.hostType, Where::kLesson, -1);
    ASSERT_TRUE(game);
    TolvaGames::KGame* play = game.host->GetGame();
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(waiting.started(*play));
    EXPECT_EQ(play->GetElapsedTime(), 0) << "the game's clock ran before the first key";
    std::unique_ptr<Player> player = MakePlayer(waiting.hostType);
    const std::vector<Stroke> first = player->Next(*game.host);
    ASSERT_FALSE(first.empty());
    // The key comes right after the tick that opened the game.
    rig.Queue(first.front());
    rig.DeliverNow();
    EXPECT_EQ(play->GetElapsedTime(), 0);
    EXPECT_EQ(game.host->GetSession()->GetPosition(), 1);
    EXPECT_TRUE(waiting.started(*play)) << "the first key did not start the game";
}

INSTANTIATE_TEST_SUITE_P(GamesRules, FirstKeyAtZero, ::testing::ValuesIn(kWaitingGames),
                         [](const ::testing::TestParamInfo<Waiting>& info) {
                             return std::string(info.param.hostType);
                         });

TEST(GamesRules, AHistoryIndexOutOfRangeKeepsTheCurrentLesson)
{
    E2eRig rig;
    CLessonRecord lesson;
    lesson.SetTitle("Current game lesson");
    lesson.SetLessonType(4);
    lesson.SetContent("jkl; fdsa");
    lesson.SetMaxErrors(255);
    rig.Doc().GetHistory().SetCurrentLesson(lesson, true);
    rig.OpenScreen();
    rig.Settle();
    const int pastLessons = rig.Doc().GetHistoryLessonCount();
    const game_launch::Launched game = rig.OpenGameScreen("ChameleonGame", Where::kHistory, pastLessons + 5);
    ASSERT_TRUE(game);
    ASSERT_NE(game.host->GetSession(), nullptr);
    EXPECT_EQ(Str(game.host->GetSession()->GetText()), "jkl; fdsa");
    EXPECT_EQ(Str(rig.Doc().GetHistory().GetCurrentLesson().GetTitle()), "Current game lesson");
    EXPECT_TRUE(rig.rig.log.Has("there is no past lesson " + std::to_string(pastLessons + 5)));
    // The game plays that lesson to its end.
    SessionPlayer player;
    const E2eRig::Played played = rig.Play(
        "ChameleonGame", player, {}, [&] { return rig.Find("endbody") != nullptr; }, 60000);
    EXPECT_TRUE(played.done);
    EXPECT_EQ(played.strokes, 9);
}

}  // namespace
}  // namespace games_e2e
