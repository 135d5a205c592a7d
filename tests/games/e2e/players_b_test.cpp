// The players of the checkout, catering, creature, bubble, rock slide and
// road trip, each on its host made by window type name on the game hosts'
// harness (a learner on a small syllabus, the real session and game, a
// fixture text or map): the player alone plays the game to its win, with
// no stroke the game counts as wrong, and says nothing while nothing may be
// typed. A failure here points at the game or the player, not at the rig.
#include "tests/games/e2e/players_b.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_host.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_host.h"
#include "games/catering/catering_pieces.h"
#include "games/checkout/checkout_game.h"
#include "games/checkout/checkout_host.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_host.h"
#include "games/roadtrip/road_pieces.h"
#include "games/roadtrip/road_trip_game.h"
#include "games/roadtrip/road_trip_host.h"
#include "games/rockslide/rock_slide_game.h"
#include "games/rockslide/rock_slide_host.h"
#include "tests/games/e2e/e2e_rig.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"

namespace {

using games_e2e::Stroke;
using lesson_test::Str;

constexpr char kLessonText[] = "dad fads a sad lass falls as dad adds salads";

class PlayersBTest : public ::testing::Test, protected host_test::HostRig {
protected:
    PlayersBTest() : HostRig({})
    {
        // The real session judges what the host gives it.
        BGameWindow::SetSessionFactory(nullptr);
        screen.PutDefinition(lesson_test::Definition(1, 3, "LL_GROC", kLessonText));
        screen.Login(1, 3);
        screen.SetStrings({{"games_fail_text", "\nOut of time.\nTry again."},
                           {"games_creature_text_win", "\nYou won!"},
                           {"games_creature_text_lose", "\nToo bad."},
                           {"games_roadtrip_text_cloud1", "are we there"},
                           {"games_roadtrip_text_cloud2", "one more"},
                           {"games_roadtrip_text_win", "\nAll found."},
                           {"games_roadtrip_text_lose", "\nOut of time."},
                           {"games_roadtrip_text_smog", "\nSmogged."}});
        screen.Write("games/roadtrip/roadnodes.xml", road_test::Xml(road_test::Grid()));
        game_test::ResetGameState();
    }

    // A lesson of the custom player with this goal: the host's session
    // keeps the lesson as it stands.
    void UseGoal(int goal)
    {
        screen.SetWhereFrom(CAppState::kFromDoItYourself);
        Current().SetSpeedGoal(goal);
        Current().SetContent(kLessonText);
    }

    // The player of `type` plays the host: every `gapMs` of the clock the
    // first stroke it asks for goes to the host's key handler, until `done`
    // or `limitMs` have passed. Returns the strokes sent; `silentWhile`,
    // when given, is checked before each turn: the player must then ask for
    // nothing.
    std::vector<Stroke> Play(BGameWindow& host, const std::string& type, const std::function<bool()>& done, int limitMs,
                             const std::function<bool()>& silentWhile = nullptr, int gapMs = 100)
    {
        std::unique_ptr<games_e2e::Player> player = games_e2e::MakePlayerB(type);
        EXPECT_NE(player, nullptr) << type;
        std::vector<Stroke> sent;
        if (player == nullptr)
            return sent;
        for (int t = 0; t < limitMs && !done(); t += gapMs) {
            const std::vector<Stroke> strokes = player->Next(host);
            if (silentWhile && silentWhile()) {
                EXPECT_TRUE(strokes.empty()) << "at " << t << " ms";
            }
            if (!strokes.empty()) {
                sent.push_back(strokes.front());
                EXPECT_TRUE(host.OnChar(static_cast<uint8_t>(strokes.front().code)))
                    << "stroke " << strokes.front().code << " at " << t << " ms";
            }
            for (int step = 0; step < gapMs; step += 20)
                screen.Pass(20);
        }
        EXPECT_TRUE(done()) << type << " not done after " << limitMs << " ms";
        return sent;
    }
    // Time passes until the game's end dialog is queued; returns it.
    std::string WaitForEndDialog(BGameWindow& host)
    {
        for (int t = 0; t < 10000 && host.GetSession() != nullptr; t += 20)
            screen.Pass(20);
        return RunQueue();
    }
};

TEST_F(PlayersBTest, EachPlayerReadsOnlyItsOwnGame)
{
    // Another game's host gives a player nothing to read.
    BGameWindow* pirate = OpenHost<BGameWindow>("PirateGame");
    ASSERT_NE(pirate, nullptr);
    ASSERT_NE(pirate->GetGame(), nullptr);
    for (const char* type :
         {"CheckoutGame", "CateringGame", "CreatureGame", "BubbleGame", "RockSlideGame", "RoadTripGame"}) {
        SCOPED_TRACE(type);
        std::unique_ptr<games_e2e::Player> player = games_e2e::MakePlayerB(type);
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->Next(*pirate).empty());
    }
    // Nor does its own game while the pause dialog is up.
    CheckoutGame* checkout = OpenHost<CheckoutGame>("CheckoutGame");
    ASSERT_NE(checkout, nullptr);
    for (int t = 0; t < 10000 && !checkout->GetCheckoutGame()->IsScannerReady(); t += 20)
        screen.Pass(20);
    std::unique_ptr<games_e2e::Player> player = games_e2e::MakePlayerB("CheckoutGame");
    EXPECT_FALSE(player->Next(*checkout).empty());
    checkout->PauseGame("checkout");
    EXPECT_TRUE(player->Next(*checkout).empty());
    EXPECT_EQ(games_e2e::MakePlayerB("PirateGame"), nullptr);
    EXPECT_EQ(games_e2e::MakePlayerB(""), nullptr);
}

TEST_F(PlayersBTest, TheCheckoutPlayerTypesEachWordThenEnterAndBagsEveryItem)
{
    CheckoutGame* host = OpenHost<CheckoutGame>("CheckoutGame");
    ASSERT_NE(host, nullptr);
    TolvaGames::KCheckoutGame* game = host->GetCheckoutGame();
    ASSERT_NE(game, nullptr);
    const std::vector<Stroke> sent = Play(
        *host, "CheckoutGame", [&] { return game->IsWon() || game->IsLost(); }, 60000,
        [&] { return !game->IsScannerReady(); });
    EXPECT_TRUE(game->IsWon());
    // The text's keys, a blank as Enter, and no Enter after the last word.
    std::string typed;
    for (const Stroke& stroke : sent)
        typed += stroke.kind == Stroke::Kind::kVirtualKey && stroke.code == 13 ? ' ' : static_cast<char>(stroke.code);
    EXPECT_EQ(typed, kLessonText);
    for (const auto& item : game->GetItems())
        EXPECT_NE(item->GetState(), TolvaGames::KGroceryItem::kThrownAway);
    EXPECT_EQ(WaitForEndDialog(*host).rfind("scripts/endtypinggame.lua|checkout|#", 0), 0u);
}

// The two word-bank games: a word on show, picked by a first letter no
// other shown word starts with, then the rest of it, to the game's win.
TEST_F(PlayersBTest, TheWordBankPlayersPickFreeWordsAndTypeThemWithoutAWrongLetter)
{
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        screen.Doc().SetMode(mode);
        {
            CateringGame* host = OpenHost<CateringGame>("CateringGame");
            ASSERT_NE(host, nullptr);
            TolvaGames::KCateringGame* game = host->GetCateringGame();
            ASSERT_NE(game, nullptr);
            Play(
                *host, "CateringGame", [&] { return game->IsWon() || game->IsLost(); }, 60000);
            EXPECT_TRUE(game->IsWon());
            EXPECT_EQ(game->GetWrongLetters(), 0);
            EXPECT_EQ(game->GetWordsServed(), TolvaGames::KCateringGame::kMealWords);
            EXPECT_EQ(host->GetSession()->GetErrorCount(), 0);
            EXPECT_EQ(WaitForEndDialog(*host).rfind("scripts/endtypinggame.lua|crazy|#", 0), 0u);
            CloseHosts();
        }
        {
            CreatureGame* host = OpenHost<CreatureGame>("CreatureGame");
            ASSERT_NE(host, nullptr);
            TolvaGames::KCreatureGame* game = host->GetCreatureGame();
            ASSERT_NE(game, nullptr);
            Play(
                *host, "CreatureGame", [&] { return game->IsWon() || game->IsLost(); }, 120000);
            EXPECT_TRUE(game->IsWon());
            EXPECT_EQ(game->GetErrors(), 0);
            EXPECT_EQ(host->GetSession()->GetErrorCount(), 0);
            EXPECT_EQ(WaitForEndDialog(*host).rfind("scripts/endtypinggame.lua|creature|#", 0), 0u);
            CloseHosts();
        }
    }
}

TEST_F(PlayersBTest, TheBubblePlayerPopsTheBubbleInTheBandAndOnlyThen)
{
    UseGoal(40);
    BubbleGame* host = OpenHost<BubbleGame>("BubbleGame");
    ASSERT_NE(host, nullptr);
    TolvaGames::KBubbleGame* game = host->GetBubbleGame();
    ASSERT_NE(game, nullptr);
    Play(
        *host, "BubbleGame", [&] { return game->IsFinished(); }, 180000, [&] { return !game->IsActive(); }, 40);
    EXPECT_EQ(game->GetMissCount(), 0);
    EXPECT_GT(game->GetPopCount(), 20) << game->GetBubbles().size() << " bubbles, text " << Str(game->GetText());
    EXPECT_EQ(WaitForEndDialog(*host), "scripts/endtypinggame.lua|bubblepop|#You won!;");
}

TEST_F(PlayersBTest, TheRockSlidePlayerTypesTheFallingWordToTheTop)
{
    UseGoal(40);
    RockSlideGame* host = OpenHost<RockSlideGame>("RockSlideGame");
    ASSERT_NE(host, nullptr);
    TolvaGames::KRockSlideGame* game = host->GetRockSlideGame();
    ASSERT_NE(game, nullptr);
    // Before the first letter the word waits at the top; the player types it.
    ASSERT_FALSE(game->IsStarted());
    const std::vector<Stroke> first = games_e2e::MakePlayerB("RockSlideGame")->Next(*host);
    const TSharedString word = game->GetWords()[0];
    ASSERT_EQ(first.size(), static_cast<size_t>(std::min(word.Length(), TolvaGames::KRockSlideGame::kWordLetters)));
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].code, static_cast<unsigned char>(word.CharAt(static_cast<int>(i))));
    float scoreSeen = 0.0f;
    Play(
        *host, "RockSlideGame",
        [&] {
            // A wrong letter costs a point: the score never falls.
            EXPECT_GE(game->GetScore(), scoreSeen);
            scoreSeen = game->GetScore();
            return game->IsWon() || game->IsLost();
        },
        120000);
    EXPECT_TRUE(game->IsWon());
    EXPECT_EQ(game->GetFinishedWords(), TolvaGames::KRockSlideGame::kWordsToWin);
    EXPECT_EQ(WaitForEndDialog(*host), "scripts/endtypinggame.lua|rockslide|#You won!;");
}

// The shortest drives on the test grid, where a drive is as long as the
// blocks between the car and the item.
TEST_F(PlayersBTest, TheRoadTripDriveIsAShortestOneOverTheRoadsAndKeepsClearOfMonsters)
{
    RoadTripGame* host = OpenHost<RoadTripGame>("RoadTripGame");
    ASSERT_NE(host, nullptr);
    const TolvaGames::KRoadTripGame* game = host->GetRoadTripGame();
    ASSERT_NE(game, nullptr);
    constexpr int kColumns = 13;
    auto blocks = [](int a, int b) {
        return std::abs(a % kColumns - b % kColumns) + std::abs(a / kColumns - b / kColumns);
    };
    int nearest = 1 << 20;
    for (const int item : game->GetItemNodes())
        nearest = std::min(nearest, blocks(game->GetCarNode(), item));
    const std::vector<int> drive = games_e2e::RoadTripDrive(*game, false);
    ASSERT_EQ(static_cast<int>(drive.size()), nearest);
    int at = game->GetCarNode();
    for (const int node : drive) {
        EXPECT_EQ(blocks(at, node), 1) << "a road between " << at << " and " << node;
        at = node;
    }
    EXPECT_NE(std::find(game->GetItemNodes().begin(), game->GetItemNodes().end(), at), game->GetItemNodes().end());
    // Clear of the monsters: neither where one stands nor where it heads.
    for (const int node : games_e2e::RoadTripDrive(*game, true)) {
        EXPECT_NE(node, game->GetMonster(0)->m_node);
        EXPECT_NE(node, game->GetMonster(1)->m_node);
    }
}

TEST_F(PlayersBTest, TheRoadTripPlayerDrivesToEveryItemAndTypesBothClouds)
{
    RoadTripGame* host = OpenHost<RoadTripGame>("RoadTripGame");
    ASSERT_NE(host, nullptr);
    TolvaGames::KRoadTripGame* game = host->GetRoadTripGame();
    ASSERT_NE(game, nullptr);
    // The first cloud waits on an item's node: the player must drive there.
    const int item = game->GetItemNodes()[0];
    game->GetCloud()->PlaceAt(item, game->GetNodes()[static_cast<size_t>(item)]->GetPosition());
    Play(
        *host, "RoadTripGame", [&] { return game->IsWon() || game->IsLost(); }, 110000);
    EXPECT_TRUE(game->IsWon());
    EXPECT_FALSE(game->IsLost());
    // The first cloud was typed (the second one took its place).
    EXPECT_EQ(Str(game->GetCloudText()), "one more");
    EXPECT_EQ(WaitForEndDialog(*host), "scripts/endtypinggame.lua|roadtrip|#All found.;");
}

// What a key costs or earns in each game, as the game counts it.
std::string Counters(BGameWindow& host)
{
    auto n = [](auto value) { return std::to_string(value) + " "; };
    if (auto* checkout = host.IsKindOf(CheckoutGame::GetClassId()) ? static_cast<CheckoutGame&>(host).GetCheckoutGame()
                                                                   : nullptr) {
        return n(checkout->GetCheckoutText()->GetWordIndex()) + n(checkout->GetCheckoutText()->GetTypedCount()) +
               Str(checkout->GetCheckoutText()->GetTyped());
    }
    if (auto* catering = host.IsKindOf(CateringGame::GetClassId()) ? static_cast<CateringGame&>(host).GetCateringGame()
                                                                   : nullptr)
        return n(catering->GetWordsServed()) + n(catering->GetLettersTyped()) + n(catering->GetWrongLetters());
    if (auto* creature = host.IsKindOf(CreatureGame::GetClassId()) ? static_cast<CreatureGame&>(host).GetCreatureGame()
                                                                   : nullptr)
        return n(creature->GetWordsServed()) + n(creature->GetLettersTyped()) + n(creature->GetErrors());
    if (auto* bubble = host.IsKindOf(BubbleGame::GetClassId()) ? static_cast<BubbleGame&>(host).GetBubbleGame()
                                                               : nullptr)
        return n(bubble->GetPopCount()) + n(bubble->GetMissCount());
    if (auto* rocks = host.IsKindOf(RockSlideGame::GetClassId()) ? static_cast<RockSlideGame&>(host).GetRockSlideGame()
                                                                 : nullptr)
        return n(rocks->GetFinishedWords()) + n(rocks->GetLetterPosition()) + n(rocks->GetScore());
    if (auto* trip = host.IsKindOf(RoadTripGame::GetClassId()) ? static_cast<RoadTripGame&>(host).GetRoadTripGame()
                                                               : nullptr)
        return n(trip->GetCarNode()) + n(trip->GetCloudPosition()) + n(trip->IsStarted());
    return "?";
}

// A player that stops after a number of strokes.
class Limited : public games_e2e::Player {
public:
    Limited(games_e2e::Player& inner, int limit) : m_inner(inner), m_limit(limit) { }
    std::vector<Stroke> Next(BGameWindow& host) override
    {
        if (strokes >= m_limit)
            return {};
        std::vector<Stroke> next = m_inner.Next(host);
        strokes += !next.empty();
        return next;
    }
    int strokes = 0;

private:
    games_e2e::Player& m_inner;
    int m_limit;
};

struct PauseCase {
    const char* type;
    games_e2e::Where where;
    const char* customFile;
};

class PlayersBPauseTest : public ::testing::TestWithParam<PauseCase> { };

// Played as the program runs, Esc after a few right keys opens the pause
// dialog and costs nothing the game counts (no miss, error, point, letter or
// word); keys typed under the dialog count nothing either, and Continue
// gives the game back, which then takes the player's next key.
TEST_P(PlayersBPauseTest, EscCostsTheGameNothing)
{
    const PauseCase& c = GetParam();
    games_e2e::Learner learner;
    learner.keysKnown = 30;
    games_e2e::E2eRig rig(learner);
    const game_launch::Launched game = rig.Start(c.type, c.where, c.customFile);
    ASSERT_TRUE(game);
    std::unique_ptr<games_e2e::Player> player = games_e2e::MakePlayerB(c.type);
    ASSERT_NE(player, nullptr);
    // A few right keys first.
    Limited first(*player, 5);
    rig.Play(
        c.type, first, {}, [&] { return first.strokes >= 5; }, 60000);
    BGameWindow* host = rig.LiveHost(c.type);
    ASSERT_NE(host, nullptr);
    ASSERT_TRUE(rig.WaitFor([&] { return !player->Next(*host).empty(); }, 30000)) << "nothing to type";
    const std::vector<Stroke> next = player->Next(*host);
    const std::string before = Counters(*host);
    rig.Tap(Stroke::Key(27));
    ASSERT_TRUE(rig.WaitFor([&] { return rig.Find("continue") != nullptr; }, 2000));
    EXPECT_TRUE(host->IsPaused());
    EXPECT_EQ(Counters(*host), before) << "Esc cost the game";
    EXPECT_TRUE(player->Next(*host).empty()) << "a player types under the pause dialog";
    for (int i = 0; i < 3; ++i) {
        rig.Tap(next.front().kind == Stroke::Kind::kChar ? next.front() : Stroke::Char('x'));
        rig.Wait(100);
    }
    EXPECT_EQ(Counters(*host), before) << "a key under the pause dialog reached the game";
    rig.Tap(Stroke::Key(13));
    ASSERT_TRUE(rig.WaitFor([&] { return rig.Find("continue") == nullptr && !host->IsPaused(); }, 2000));
    ASSERT_TRUE(rig.WaitFor([&] { return !player->Next(*host).empty(); }, 30000)) << "nothing to type";
    const std::vector<Stroke> again = player->Next(*host);
    rig.Tap(again.front());
    rig.Wait(100);
    EXPECT_NE(Counters(*host), before) << "the game took no key after Continue";
}

INSTANTIATE_TEST_SUITE_P(Games, PlayersBPauseTest,
                         ::testing::Values(PauseCase{"CheckoutGame", games_e2e::Where::kLesson, nullptr},
                                           PauseCase{"CateringGame", games_e2e::Where::kCustom, "20031.mcq"},
                                           PauseCase{"CreatureGame", games_e2e::Where::kGamesHall, nullptr},
                                           PauseCase{"BubbleGame", games_e2e::Where::kCustom, "20020.mcq"},
                                           PauseCase{"RockSlideGame", games_e2e::Where::kCustom, "20021.mcq"},
                                           PauseCase{"RoadTripGame", games_e2e::Where::kLesson, nullptr}),
                         [](const auto& info) {
                             const std::string type = info.param.type;
                             return type.substr(0, type.size() - 4);
                         });

}  // namespace
