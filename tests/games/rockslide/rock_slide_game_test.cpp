// The rock slide on the games' harness and the staged art, its clock moved
// by hand: the word list and the rocks of a word, the wait for the first
// letter, the judging of letters and the score, the fall and the stacks, the
// words given up, the win and the loss, the names it opens, and golden
// frames of what a player sees.
#include "games/rockslide/rock_slide_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/rockslide/rock_pieces.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/opened_names.h"
#include "tests/games/rockslide/rock_slide_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/document.h"
#include "tutor/user_profile.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;
using rockslide_test::Advance;
using rockslide_test::TypeWord;

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

constexpr const char kCorrect[] = "play games/rockslide/sfx/correct.ogg 1000";
constexpr const char kError[] = "play games/rockslide/sfx/error.ogg 1000";
constexpr const char kLands[] = "play games/rockslide/sfx/rock lands.ogg 1000";
constexpr const char kLose[] = "play games/rockslide/sfx/Lose.ogg 1000";
constexpr const char kWin[] = "play games/rockslide/sfx/win.ogg 1000";

// The speeds of a goal as the game works them out, each step a float.
struct Speeds {
    int32_t fallTime;
    float acceleration;
    float rate;
};
Speeds SpeedsOf(int32_t goal)
{
    const float v = static_cast<float>(goal);
    const float a = v / 10.0f;
    const float t = 730.0f / (30.0f * a);
    return {static_cast<int32_t>(t * 1000.0f), 1460.0f / (t * t), v / 30.0f};
}
float Grown(float value, int deals)
{
    for (int i = 0; i < deals; ++i)
        value = value + 0.05f * value;
    return value;
}

class RockSlideTest : public ::testing::Test {
protected:
    RockSlideTest() { rockslide_test::StageArt(rig); }

    // A game as its host builds it, at game time 0, its tick off.
    KRockSlideGame* Build(const std::string& text, int32_t goal = 30)
    {
        game = rig.AddGame<KRockSlideGame>(TSharedString(text.data(), static_cast<int>(text.size())), goal);
        return game;
    }
    void Type(const std::string& letters)
    {
        for (char letter : letters)
            game->OnLetter(TSharedString(&letter, 1));
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }
    // Updates until the word index moves on (at most `limit` ms).
    void UntilNextWord(int32_t limit = 60000)
    {
        const int index = game->GetWordIndex();
        for (int32_t ms = 0; ms < limit && game->GetWordIndex() == index; ms += 20)
            Advance(rig, *game, 20);
    }

    GameRig rig;
    SoundLog sounds;
    KRockSlideGame* game = nullptr;
};

// --- Building --------------------------------------------------------------------

TEST_F(RockSlideTest, TheWordsArePaddedToFiftyShortestFirst)
{
    Build("cc a bbb dd");
    const std::vector<TSharedString>& words = game->GetWords();
    ASSERT_EQ(words.size(), 50u);
    std::set<std::string> seen;
    for (size_t i = 0; i < words.size(); ++i) {
        seen.insert(Str(words[i]));
        if (i > 0) {
            EXPECT_LE(words[i - 1].Length(), words[i].Length()) << i;
        }
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "bbb", "cc", "dd"}));
    // The first word dealt is the shortest.
    ASSERT_EQ(game->GetFallingRocks().size(), 1u);
    EXPECT_EQ(Str(game->GetFallingRocks()[0]->GetLetter()), "a");
}

TEST_F(RockSlideTest, TheFirstWordHangsAtTheTopUntilTheFirstLetterHoweverLong)
{
    Build("abcd");
    const std::vector<std::shared_ptr<KRock>>& rocks = game->GetFallingRocks();
    ASSERT_EQ(rocks.size(), 4u);
    for (size_t i = 0; i < rocks.size(); ++i) {
        EXPECT_EQ(rocks[i]->GetPosition().x, 34.0f + 65.0f * static_cast<float>(i));
        EXPECT_EQ(rocks[i]->GetPosition().y, 176.0f);
        EXPECT_EQ(Str(rocks[i]->GetLetter()), std::string(1, static_cast<char>('a' + i)));
        EXPECT_EQ(Str(rocks[i]->GetLabel()->GetText()), Str(rocks[i]->GetLetter()));
        ASSERT_NE(rocks[i]->GetGraphic(), nullptr);
        EXPECT_NE(rocks[i]->GetGraphic()->GetTexture(), nullptr);
    }
    // The speeds of goal 30: 8111 ms to fall, 22.19 px/s² and a rate of 1,
    // both raised 5 % by the first word.
    const Speeds speeds = SpeedsOf(30);
    EXPECT_EQ(game->GetFallTime(), 8111);
    EXPECT_NEAR(speeds.acceleration, 22.19f, 0.005f);
    EXPECT_FLOAT_EQ(game->GetFallAcceleration(), Grown(speeds.acceleration, 1));
    EXPECT_FLOAT_EQ(game->GetBonusRate(), 1.05f);

    Advance(rig, *game, 60000);
    EXPECT_FALSE(game->IsStarted());
    for (const auto& rock : rocks) {
        EXPECT_EQ(rock->GetPosition().y, 176.0f);
        EXPECT_EQ(rock->GetPhysics(), nullptr);
    }
    EXPECT_EQ(game->GetGoat()->GetPlays(), 0);
    EXPECT_EQ(game->GetDropTime(), 0);
    EXPECT_EQ(game->GetWordIndex(), 0);
    // The first update after the first letter comes more than 10 s after the
    // game was built: the goat's first bleat.
    Type("x");
    Advance(rig, *game, 20);
    EXPECT_EQ(game->GetGoat()->GetPlays(), 1);
    EXPECT_GE(game->GetGoat()->GetInterval(), 3000);
    EXPECT_LT(game->GetGoat()->GetInterval(), 13000);
}

TEST_F(RockSlideTest, AFirstLetterAtGameTimeZeroDropsTheRocksOnce)
{
    Build("abcd");
    ASSERT_EQ(game->GetElapsedTime(), 0);
    Type("x");
    EXPECT_TRUE(game->IsStarted());
    std::vector<KMovementPhysics*> rules;
    for (const auto& rock : game->GetFallingRocks()) {
        ASSERT_NE(rock->GetPhysics(), nullptr);
        rules.push_back(rock->GetPhysics());
    }
    Type("y");
    for (size_t i = 0; i < rules.size(); ++i)
        EXPECT_EQ(game->GetFallingRocks()[i]->GetPhysics(), rules[i]) << i;
    Advance(rig, *game, 20);
    EXPECT_GT(game->GetFallingRocks()[0]->GetPosition().y, 176.0f);
    EXPECT_EQ(game->GetDropTime(), 20);
}

TEST_F(RockSlideTest, GoalsBelowTenPlayAsTen)
{
    const Speeds ten = SpeedsOf(10);
    for (int32_t goal : {0, -5, 9, 10}) {
        SCOPED_TRACE(goal);
        Build("abcd", goal);
        EXPECT_EQ(game->GetFallTime(), ten.fallTime);
        EXPECT_EQ(game->GetFallTime(), 24333);
        EXPECT_FLOAT_EQ(game->GetFallAcceleration(), Grown(ten.acceleration, 1));
        Type("a");
        Advance(rig, *game, 1000);
        EXPECT_GT(game->GetFallingRocks()[1]->GetPosition().y, 176.0f);
        // One word dealt, not one a tick.
        EXPECT_EQ(game->GetWordIndex(), 0);
        EXPECT_FLOAT_EQ(game->GetBonusRate(), Grown(ten.rate, 1));
    }
}

// --- Letters ---------------------------------------------------------------------

TEST_F(RockSlideTest, LettersAreJudgedAgainstTheWordInOrder)
{
    // No time passes: every correct letter earns the 8 whole seconds of goal
    // 30 and the rate (1.05 for the first word, 1.1025 for the second).
    struct Case {
        const char* text;
        const char* typed;
        float score;
        const char* shown;
        int position;
        int index;
        int finished;
        const char* sounds;  // c: correct, e: error
    } const cases[] = {
        {"ab", "a", 9.05f, "9", 1, 0, 0, "c"},
        {"ab", "ab", 18.1f, "18", 0, 1, 1, "cc"},
        {"ab", "aba", 27.2025f, "27", 1, 1, 1, "ccc"},
        // Case counts: an upper-case letter is wrong; at 0 nothing is lost.
        {"ab", "A", 0.0f, "0", 0, 0, 0, "e"},
        {"ab", "b", 0.0f, "0", 0, 0, 0, "e"},
        {"ab", "ax", 8.05f, "8", 1, 0, 0, "ce"},
        // From 0.05 a wrong letter leaves -0.95, shown as 0; the next one
        // changes nothing.
        {"ab", "axxxxxxxxx", 0.05f, "0", 1, 0, 0, "ceeeeeeeee"},
        {"ab", "axxxxxxxxxx", -0.95f, "0", 1, 0, 0, "ceeeeeeeeee"},
        {"ab", "axxxxxxxxxxx", -0.95f, "0", 1, 0, 0, "ceeeeeeeeeee"},
        // A word of twelve letters is finished after ten; the eleventh letter
        // belongs to the next word.
        {"abcdefghijkl", "abcdefghij", 90.5f, "90", 0, 1, 1, "cccccccccc"},
        {"abcdefghijkl", "abcdefghijk", 89.5f, "89", 0, 1, 1, "cccccccccce"},
        // An empty word: every letter is wrong.
        {"", "a", 0.0f, "0", 0, 0, 0, "e"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " typed " + c.typed);
        sounds.lines.clear();
        Build(c.text);
        Type(c.typed);
        EXPECT_NEAR(game->GetScore(), c.score, 1e-4);
        EXPECT_EQ(Str(game->GetScoreLabel()->GetText()), c.shown);
        EXPECT_EQ(game->GetScoreLabel()->GetPosition().x, 775.0f);
        EXPECT_EQ(game->GetScoreLabel()->GetPosition().y, 108.0f);
        EXPECT_EQ(game->GetLetterPosition(), c.position);
        EXPECT_EQ(game->GetWordIndex(), c.index);
        EXPECT_EQ(game->GetFinishedWords(), c.finished);
        std::vector<std::string> expected;
        for (const char* s = c.sounds; *s != '\0'; ++s)
            expected.push_back(*s == 'c' ? kCorrect : kError);
        EXPECT_EQ(sounds.lines, expected);
    }
}

TEST_F(RockSlideTest, ATypedLetterHidesItsRockAndAFinishedWordDropsTheNext)
{
    Build("abc");
    Type("ab");
    const std::vector<std::shared_ptr<KRock>> first = game->GetFallingRocks();
    EXPECT_FALSE(first[0]->m_visible);
    EXPECT_FALSE(first[1]->m_visible);
    EXPECT_TRUE(first[2]->m_visible);
    Advance(rig, *game, 1000);
    // The score counts whole seconds left: 8111 - 1000 ms leaves 7.
    const float before = game->GetScore();
    Type("c");
    EXPECT_NEAR(game->GetScore() - before, 7.0f + 1.05f, 1e-4);
    EXPECT_EQ(game->GetFinishedWords(), 1);
    ASSERT_EQ(game->GetFallingRocks().size(), 3u);
    for (const auto& rock : game->GetFallingRocks()) {
        EXPECT_TRUE(rock->m_visible);
        EXPECT_NE(rock->GetPhysics(), nullptr);
    }
    EXPECT_EQ(game->GetDropTime(), 0);
    // The climber goes a step up.
    ASSERT_NE(game->GetClimber()->GetMoveRule(), nullptr);
    EXPECT_FLOAT_EQ(game->GetClimber()->GetMoveRule()->GetTarget().y, 625.0f - 18.5f);
    Advance(rig, *game, 300);
    EXPECT_FLOAT_EQ(game->GetClimber()->GetPosition().y, 625.0f - 18.5f);
}

TEST_F(RockSlideTest, AnEmptyWordIsPassedOverAtTheNextUpdateWithoutCounting)
{
    Build("");
    EXPECT_TRUE(game->GetFallingRocks().empty());
    Type("a");
    Advance(rig, *game, 20);
    EXPECT_EQ(game->GetWordIndex(), 1);
    EXPECT_EQ(game->GetFinishedWords(), 0);
}

// --- Falling ---------------------------------------------------------------------

TEST_F(RockSlideTest, RocksFallFromRestAndPileUpInTheirColumns)
{
    Build("abcd");
    Type("a");
    const std::vector<std::shared_ptr<KRock>> rocks = game->GetFallingRocks();
    const float acceleration = game->GetFallAcceleration();
    // Velocity first, then the step: after n ticks of dt the rock has
    // fallen a dt² n (n + 1) / 2.
    for (int n = 1; n <= 100; ++n) {
        Advance(rig, *game, 20);
        const float expected = 176.0f + acceleration * 0.0004f * static_cast<float>(n * (n + 1)) / 2.0f;
        ASSERT_NEAR(rocks[1]->GetPosition().y, expected, 0.01f) << n;
    }
    // Each turns at a spin of its own: one of -1.0, -0.8, ... 0.8 rad/s.
    for (size_t i = 1; i < rocks.size(); ++i) {
        const TMat3& m = rocks[i]->m_transform.transform;
        const float spin5 = std::atan2(m.m[0].y, m.m[0].x) / 2.0f * 5.0f;
        EXPECT_NEAR(spin5, std::round(spin5), 1e-3) << i;
        EXPECT_GE(std::round(spin5), -5.0f);
        EXPECT_LE(std::round(spin5), 4.0f);
    }
    // The typed rock never falls.
    EXPECT_EQ(rocks[0]->GetPosition().y, 176.0f);
    sounds.lines.clear();
    for (int guard = 0; guard < 1000 && rocks[3]->GetPhysics() != nullptr; ++guard)
        Advance(rig, *game, 20);
    for (size_t i = 1; i < rocks.size(); ++i) {
        EXPECT_EQ(rocks[i]->GetPosition().y, 730.0f) << i;
        EXPECT_EQ(rocks[i]->GetPhysics(), nullptr);
        EXPECT_FALSE(rocks[i]->GetLabel()->m_visible);
        ASSERT_EQ(game->GetStack(static_cast<int>(i)).size(), 1u);
        EXPECT_EQ(game->GetStack(static_cast<int>(i))[0], rocks[i]);
        EXPECT_EQ(game->GetLandingHeight(static_cast<int>(i)), 670.0f);
    }
    EXPECT_EQ(Count(kLands), 3);
    EXPECT_TRUE(game->GetStack(0).empty());
    EXPECT_EQ(game->GetLandingHeight(0), 730.0f);
    // Given up after its fall time: it does not count, and the next word
    // lands a rock higher in each column.
    UntilNextWord();
    EXPECT_EQ(game->GetWordIndex(), 1);
    EXPECT_EQ(game->GetFinishedWords(), 0);
    const std::vector<std::shared_ptr<KRock>> second = game->GetFallingRocks();
    // Column 0 lands lowest, last.
    for (int guard = 0; guard < 1000 && second[0]->GetPhysics() != nullptr; ++guard)
        Advance(rig, *game, 20);
    EXPECT_EQ(second[0]->GetPosition().y, 730.0f);
    EXPECT_EQ(second[1]->GetPosition().y, 670.0f);
    EXPECT_EQ(game->GetLandingHeight(1), 610.0f);
    EXPECT_EQ(game->GetLandingHeight(0), 670.0f);
}

TEST_F(RockSlideTest, TheTenthRockInOneColumnLosesWhileTheOthersAreEmpty)
{
    // Every word is "a", given up: a rock in column 0 each.
    Build("a", 1000);
    Type("x");
    for (int guard = 0; guard < 10000 && !game->IsLost(); ++guard)
        Advance(rig, *game, 20);
    ASSERT_TRUE(game->IsLost());
    EXPECT_EQ(game->GetWordIndex(), 9);
    EXPECT_EQ(game->GetFinishedWords(), 0);
    EXPECT_EQ(game->GetStack(0).size(), 10u);
    EXPECT_EQ(game->GetLandingHeight(0), 130.0f);
    for (int column = 1; column < KRockSlideGame::kColumns; ++column)
        EXPECT_TRUE(game->GetStack(column).empty()) << column;
    EXPECT_EQ(Count(kLose), 1);
    EXPECT_EQ(Count(kLands), 10);
    // The climber falls off the screen.
    EXPECT_EQ(game->GetClimber()->GetSprite()->GetTexture().get(), game->GetClimber()->GetFallTexture().get());
    ASSERT_NE(game->GetClimber()->GetMoveRule(), nullptr);
    EXPECT_FLOAT_EQ(game->GetClimber()->GetMoveRule()->GetTarget().y, 625.0f + 2000.0f);
    // Letters are ignored, no new rocks come, and the game is finished more
    // than 2 s later.
    sounds.lines.clear();
    Type("a");
    EXPECT_TRUE(sounds.lines.empty());
    Advance(rig, *game, 2000);
    EXPECT_TRUE(game->GetFallingRocks().empty());
    EXPECT_EQ(game->GetEndWait(), 2000);
    EXPECT_FALSE(game->IsFinished());
    Advance(rig, *game, 20);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_FALSE(game->IsWon());
    EXPECT_EQ(Count(kLose), 0);
}

TEST_F(RockSlideTest, ColumnsFillingTogetherLoseOnce)
{
    // Every word is "ab": columns 0 and 1 reach ten in the same update.
    Build("ab", 1000);
    Type("x");
    for (int guard = 0; guard < 10000 && !game->IsLost(); ++guard)
        Advance(rig, *game, 20);
    ASSERT_TRUE(game->IsLost());
    EXPECT_EQ(game->GetStack(0).size(), 10u);
    EXPECT_EQ(game->GetStack(1).size(), 10u);
    EXPECT_EQ(Count(kLose), 1);
    EXPECT_FLOAT_EQ(game->GetClimber()->GetMoveRule()->GetTarget().y, 625.0f + 2000.0f);
}

TEST_F(RockSlideTest, EveryWordDealtRaisesTheRatesAndTheListStartsAgainAfterItsEnd)
{
    // Five words of each length from 1 to 10; each word is given up with
    // its last letter untyped, so its last column gets a rock: five a
    // column, and the game goes on.
    std::string text;
    for (int length = 1; length <= 10; ++length)
        for (int k = 0; k < 5; ++k)
            text += std::string(static_cast<size_t>(length), static_cast<char>('a' + k)) + " ";
    Build(text, 1000);
    const Speeds speeds = SpeedsOf(1000);
    ASSERT_EQ(game->GetWords().size(), 50u);
    Type("?");
    for (int deal = 1; deal <= 50; ++deal) {
        SCOPED_TRACE(deal);
        const TSharedString word = game->GetWords()[static_cast<size_t>(game->GetWordIndex())];
        Type(Str(word.Substring(0, word.Length() - 1)));
        UntilNextWord();
        EXPECT_FLOAT_EQ(game->GetBonusRate(), Grown(speeds.rate, deal + 1));
        EXPECT_FLOAT_EQ(game->GetFallAcceleration(), Grown(speeds.acceleration, deal + 1));
    }
    EXPECT_FALSE(game->IsLost());
    EXPECT_EQ(game->GetFinishedWords(), 0);
    for (int column = 0; column < KRockSlideGame::kColumns; ++column)
        EXPECT_EQ(game->GetStack(column).size(), 5u) << column;
    // The fifty-first deal is the first word again.
    EXPECT_EQ(game->GetWordIndex(), 0);
    ASSERT_EQ(game->GetFallingRocks().size(), 1u);
    EXPECT_EQ(Str(game->GetFallingRocks()[0]->GetLetter()), Str(game->GetWords()[0]));
}

// --- The win ---------------------------------------------------------------------

TEST_F(RockSlideTest, TwentyWordsWinAndTheClimberReachesTheTop)
{
    Build("ab");
    for (int word = 0; word < 20; ++word) {
        TypeWord(*game);
        Advance(rig, *game, 300);
    }
    ASSERT_TRUE(game->IsWon());
    EXPECT_FALSE(game->IsLost());
    EXPECT_EQ(game->GetFinishedWords(), 20);
    EXPECT_EQ(Count(kWin), 1);
    EXPECT_EQ(Count(kCorrect), 40);
    EXPECT_EQ(game->GetClimber()->GetSprite()->GetTexture().get(), game->GetClimber()->GetMountTexture().get());
    EXPECT_FLOAT_EQ(game->GetClimber()->GetPosition().y, 625.0f - 370.0f);
    EXPECT_TRUE(game->GetFallingRocks().empty());
    // Letters are ignored after.
    const float score = game->GetScore();
    sounds.lines.clear();
    Type("ab");
    EXPECT_TRUE(sounds.lines.empty());
    EXPECT_EQ(game->GetScore(), score);
    // 300 ms of the end wait are gone; finished once more than 2000 are.
    Advance(rig, *game, 1700);
    EXPECT_FALSE(game->IsFinished());
    Advance(rig, *game, 20);
    EXPECT_TRUE(game->IsFinished());
}

// --- What it opens ---------------------------------------------------------------

TEST_F(RockSlideTest, ItOpensTheListedNamesAllStaged)
{
    std::vector<std::string> listed;
    for (const game_test::OpenedName& row : game_test::OpenedNames("rockslide")) {
        if (row.kind == "label")
            continue;
        listed.push_back(row.kind == "picture" ? row.name + ".png" : row.name);
        EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/" + listed.back())) << listed.back();
    }
    ASSERT_FALSE(listed.empty());
    // A win and a loss ask for every sound.
    rig.screen.Doc().GetProfile().SetSpanish(true);
    Build("ab");
    for (int word = 0; word < 20; ++word)
        TypeWord(*game);
    Build("a", 1000);
    Type("x");
    for (int guard = 0; guard < 1000 && !game->IsLost(); ++guard)
        Advance(rig, *game, 20);
    ASSERT_TRUE(game->IsLost());
    std::set<std::string> played;
    for (const std::string& line : sounds.lines) {
        EXPECT_EQ(line.rfind("missing", 0), std::string::npos) << line;
        const std::string name = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
        played.insert(name);
    }
    EXPECT_EQ(played.size(), 5u);
    for (const char* picture : {"games/rockslide/rock1", "games/rockslide/score_es", "games/rockslide/foreground"})
        EXPECT_GT(TTexture::Get(picture, 0).use_count(), 1) << picture;
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
}

// --- What a player sees ----------------------------------------------------------

class RockSlideFrameTest : public RockSlideTest {
protected:
    RockSlideFrameTest()
    {
        auto cliff = std::make_unique<TImage>();
        cliff->SetPosition(0, 0);
        cliff->SetSize(1024, 768);
        cliff->SetImage(TTexture::Get("games/rockslide/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(cliff), false);
    }
    bool Matches(const char* name) { return raster_test::MatchesGolden(rig.DrawFrame(), name, "games"); }

    // Three words given up and two finished, then the rocks of the next
    // word halfway down.
    void PlayAWhile()
    {
        Build("the rocks roll down the steep slope so climb fast", 40);
        Type("t");
        for (int word = 0; word < 3; ++word)
            UntilNextWord();
        TypeWord(*game);
        Advance(rig, *game, 400);
        TypeWord(*game);
        Advance(rig, *game, 2500);
    }
};

TEST_F(RockSlideFrameTest, RocksFallingOverTheStacks)
{
    PlayAWhile();
    EXPECT_TRUE(Matches("rockslide_falling"));
}

TEST_F(RockSlideFrameTest, RocksFallingOverTheStacksInSpanish)
{
    rig.screen.Doc().GetProfile().SetSpanish(true);
    PlayAWhile();
    EXPECT_TRUE(Matches("rockslide_falling_es"));
}

TEST_F(RockSlideFrameTest, TheWin)
{
    Build("up we go");
    for (int word = 0; word < 20; ++word) {
        TypeWord(*game);
        Advance(rig, *game, 300);
    }
    ASSERT_TRUE(game->IsWon());
    EXPECT_TRUE(Matches("rockslide_won"));
}

}  // namespace
