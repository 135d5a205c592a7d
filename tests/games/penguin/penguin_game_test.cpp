// The penguin game on the games' harness with the staged art: its pace and
// words, the scene it builds, what typed keys do (letters, jumps, the jump
// onto the shore), the intro, the fall and the wins on the 20 ms tick, the
// names it opens, and golden frames.
#include "games/penguin/penguin_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/penguin/penguin_pieces.h"
#include "render/animated_sprite.h"
#include "render/texture.h"
#include "tests/games/penguin/penguin_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

constexpr char kEye[] = "play games/penguin/sfx/pengieeye.ogg 1000";
constexpr char kJump[] = "play games/penguin/sfx/penguin jump.ogg 1000";
constexpr char kSplash[] = "play games/penguin/sfx/Penguin splash.ogg 1000";

TEST(PenguinPaceTest, TheSpeedGoalSetsThePace)
{
    struct Case {
        int32_t goal;
        int32_t n;
        float interval;
        TVec2 velocity;
        TVec2 spawn;
        float diveTime;
    };
    const Case cases[] = {
        {0, 10, 4.5f, {-83.333f, 10.417f}, {1416.667f, 485.917f}, 5.84f},
        {30, 10, 4.5f, {-83.333f, 10.417f}, {1416.667f, 485.917f}, 5.84f},
        {65, 10, 4.5f, {-83.333f, 10.417f}, {1416.667f, 485.917f}, 5.84f},
        {66, 11, 4.0909f, {-91.667f, 11.458f}, {1458.333f, 480.708f}, 5.6764f},
        {120, 20, 2.25f, {-166.667f, 20.833f}, {1833.333f, 433.833f}, 4.94f},
    };
    for (const Case& c : cases) {
        const KPenguinGame::TPace pace = KPenguinGame::PaceOf(c.goal);
        EXPECT_EQ(pace.n, c.n) << c.goal;
        EXPECT_NEAR(pace.interval, c.interval, 0.001f) << c.goal;
        EXPECT_NEAR(pace.velocity.x, c.velocity.x, 0.001f) << c.goal;
        EXPECT_NEAR(pace.velocity.y, c.velocity.y, 0.001f) << c.goal;
        EXPECT_NEAR(pace.spawn.x, c.spawn.x, 0.01f) << c.goal;
        EXPECT_NEAR(pace.spawn.y, c.spawn.y, 0.01f) << c.goal;
        EXPECT_NEAR(pace.diveTime, c.diveTime, 0.001f) << c.goal;
        // Every pace: the line through x 150 at y 644.25, floes 375 px apart.
        const float toBerg = (150.0f - pace.spawn.x) / pace.velocity.x;
        EXPECT_NEAR(pace.spawn.y + toBerg * pace.velocity.y, 644.25f, 0.01f) << c.goal;
        EXPECT_NEAR(-pace.velocity.x * pace.interval, 375.0f, 0.01f) << c.goal;
    }
}

TEST(PenguinWordsTest, WordsAreTheRunsBetweenBlanksAndLineFeeds)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"a b", {"a", "b"}},
        // A full stop is stored with two blanks after it.
        {"Go on.  We can", {"Go", "on.", "We", "can"}},
        {"abc", {"abc"}},
        {"a\nb", {"a", "b"}},
        {" a \n\n b ", {"a", "b"}},
        {"", {""}},
        {"  ", {""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        for (const TSharedString& word : KPenguinGame::SplitWords(c.text))
            words.push_back(Str(word));
        EXPECT_EQ(words, c.words) << '"' << c.text << '"';
    }
}

class PenguinGameTest : public ::testing::Test {
protected:
    PenguinGameTest()
    {
        penguin_test::StageArt(rig);
        rig.screen.SetStrings({{"words_per_minute_abbreviation", "WPM"}, {"keys_per_minute_abbreviation", "KPM"}});
    }

    KPenguinGame* Build(const std::string& text, int32_t goal = 120, bool tenKey = false)
    {
        session = rig.Session(text);
        session->SetWpm(17);
        game = rig.AddGame<KPenguinGame>(session->GetText(), goal, session.get(), tenKey);
        game->Start(rig.layer);
        return game;
    }
    // Correct keys, one for each letter, straight to the game.
    void Type(const std::string& letters)
    {
        for (char key : letters)
            game->OnCorrectKey(TSharedString(&key, 1));
    }
    // Ticks until `done` holds, at most `limit` ms; the game time then.
    template <class F> int32_t StepUntil(F done, int32_t limit)
    {
        for (int32_t t = 0; t < limit && !done(); t += 20)
            rig.Step(20);
        return game->GetElapsedTime();
    }
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }
    TVec2 Penguin() const { return game->GetPenguin()->GetPosition(); }
    TVec2 Floe(int i) const { return game->GetIcebergs()[static_cast<size_t>(i)]->GetPosition(); }

    GameRig rig;
    SoundLog sounds;
    std::unique_ptr<CClsRmBase> session;
    KPenguinGame* game = nullptr;
};

TEST_F(PenguinGameTest, TheSceneAtTheStart)
{
    Build("ice floes drift", 120, true);
    const KPenguinGame::TPace& pace = game->GetPace();
    // Draw order: the labels over the animations over the floes.
    const std::vector<std::shared_ptr<KObject>>& objects = game->GetObjects();
    ASSERT_EQ(objects.size(), 12u);
    EXPECT_EQ(objects[0], game->GetWpmLabel());
    EXPECT_EQ(objects[1], game->GetUnitLabel());
    EXPECT_EQ(objects[2], game->GetDive());
    EXPECT_EQ(objects[3], game->GetStart());
    EXPECT_EQ(objects[4], game->GetFirstWin());
    EXPECT_EQ(objects[5], game->GetSecondWin());
    EXPECT_EQ(objects[6], game->GetPenguin());
    EXPECT_EQ(objects[7], game->GetBerg());
    EXPECT_EQ(objects[8], game->GetFin());
    EXPECT_EQ(objects[9], game->GetSeal());
    EXPECT_EQ(objects[10], game->GetCrowd());
    EXPECT_EQ(objects[11], game->GetIcebergs()[0]);
    // The fall is the game's own, outside the list.
    EXPECT_EQ(std::find(objects.begin(), objects.end(), game->GetFail()), objects.end());

    EXPECT_EQ(Str(game->GetUnitLabel()->GetText()), "KPM");
    EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), "0");
    EXPECT_EQ(game->GetWpmLabel()->GetPosition(), TVec2(175.0f, 132.0f));
    EXPECT_EQ(game->GetDive()->GetPosition(), TVec2(550.0f, 300.0f));
    EXPECT_EQ(game->GetStart()->GetPosition(), TVec2(850.0f, 4466.0f));
    EXPECT_EQ(game->GetBerg()->GetSprite()->GetCurrentFrame(), 7);
    EXPECT_EQ(Penguin(), TVec2(pace.spawn.x, pace.spawn.y - 121.0f + 4000.0f));
    EXPECT_EQ(Floe(0), pace.spawn);
    EXPECT_EQ(Str(game->GetIcebergs()[0]->GetWord()), "ice");
    EXPECT_EQ(game->GetNextWord(), 1);
    EXPECT_TRUE(game->m_bReady);
    EXPECT_EQ(sounds.lines, std::vector<std::string>{kEye});
}

TEST_F(PenguinGameTest, ItRunsFromConstructionAtGameTimeZero)
{
    // The clock reads 0 when the game is built; the floes drift from the
    // first tick, before any key.
    Build("ab cd");
    ASSERT_EQ(game->GetElapsedTime(), 0);
    const float x = Floe(0).x;
    rig.Step(20);
    EXPECT_NEAR(Floe(0).x, x + 0.02f * game->GetPace().velocity.x, 0.01f);
    EXPECT_NEAR(Penguin().x, Floe(0).x, 0.01f);
    EXPECT_NEAR(game->GetIntroClock(), 0.02f, 1e-5f);
}

TEST_F(PenguinGameTest, TheReadyFlagWaitsForTheNextFloe)
{
    Build("ab cd ef");
    struct Step {
        int32_t until;  // game time (ms)
        bool ready;
        size_t floes;
    };
    // Floes every 2.25 s (a spawn once the clock passes it: the 113th tick);
    // the next floe counts once it has come into the picture, at x 1000, 5 s
    // after it was made.
    const Step steps[] = {
        {20, false, 1}, {2240, false, 1}, {2260, false, 2}, {4520, false, 3}, {7240, false, 3}, {7300, true, 3},
    };
    EXPECT_TRUE(game->m_bReady);
    for (const Step& step : steps) {
        rig.Step(static_cast<uint32_t>(step.until - game->GetElapsedTime()));
        EXPECT_EQ(game->m_bReady, step.ready) << step.until;
        EXPECT_EQ(game->GetIcebergs().size(), step.floes) << step.until;
    }
    // On the newest floe with no word left, the flag stays as it was.
    Type("abcdef");
    EXPECT_EQ(game->GetCurrentIceberg(), 2);
    rig.Step(20);
    EXPECT_TRUE(game->m_bReady);
}

// However quickly the words come, the penguin jumps only to a floe in the
// picture: it never lands beyond the right edge, and stays on the screen
// from the reveal to the shore.
TEST_F(PenguinGameTest, AQuickTypistKeepsThePenguinInThePicture)
{
    const std::string text = "ab cd ef gh ij kl mn op";
    Build(text, 30);
    const float half = 70.0f;  // half the penguin's width
    std::string letters;
    for (char c : text) {
        if (c != ' ')
            letters += c;
    }
    size_t typed = 0;
    for (int32_t t = 0; t < 120000 && !game->m_bFinished; t += 20) {
        rig.Step(20);
        // A key on every tick the host would take one.
        if (game->m_bReady && typed < letters.size()) {
            Type(letters.substr(typed, 1));
            // The text typed through: the host sends the penguin ashore.
            if (++typed == letters.size())
                game->PlayFinish();
        }
        if (game->IsRevealed() && game->GetPenguin()->m_visible && !game->IsJumping()) {
            ASSERT_LE(Penguin().x + half, 1024.0f) << "at " << game->GetElapsedTime() << " ms";
            ASSERT_GE(Penguin().x - half, 0.0f) << "at " << game->GetElapsedTime() << " ms";
        }
    }
    EXPECT_EQ(typed, letters.size());
    EXPECT_FALSE(game->IsFallen());
}

TEST_F(PenguinGameTest, TheFigureMovesOnTheFirstCorrectKeyAndWrongKeysOnlyPeep)
{
    Build("ab cd");
    game->OnWrongKey("a");
    EXPECT_EQ(game->GetWpmLabel()->GetPosition(), TVec2(175.0f, 132.0f));
    EXPECT_EQ(game->GetLettersTyped(), 0);
    EXPECT_EQ(Count(kEye), 2);
    Type("a");
    EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), "17");
    EXPECT_EQ(game->GetWpmLabel()->GetPosition(), TVec2(180.0f, 137.0f));
    EXPECT_EQ(game->GetIcebergs()[0]->GetLettersTyped(), 1);
    EXPECT_EQ(game->GetLettersTyped(), 1);
}

TEST_F(PenguinGameTest, AJumpLandsOnTheNextFloeWithItsHop)
{
    Build("ab cd ef");
    rig.Step(6000);  // past the reveal (5.9 s); three floes
    ASSERT_TRUE(game->IsRevealed());
    ASSERT_EQ(game->GetIcebergs().size(), 3u);
    const TVec2 v = game->GetPace().velocity;
    // (Lifted by 4000 px and back: a little float rounding.)
    EXPECT_NEAR(Penguin().x, Floe(0).x, 0.01f);
    EXPECT_NEAR(Penguin().y, Floe(0).y - 121.0f, 0.1f);

    Type("ab");
    EXPECT_FALSE(game->IsJumping());
    const TVec2 from = Floe(0);
    const TVec2 target = Floe(1) + 0.84f * v;
    Type("c");
    EXPECT_TRUE(game->IsJumping());
    EXPECT_EQ(game->GetCurrentIceberg(), 1);
    EXPECT_EQ(game->GetLettersTyped(), 1);
    EXPECT_EQ(game->GetIcebergs()[1]->GetLettersTyped(), 1);
    EXPECT_EQ(Count(kJump), 1);
    EXPECT_NEAR(game->GetJumpTarget().x, target.x, 0.01f);

    // Mid-jump: the straight line from take-off to landing, 84 px higher.
    rig.Step(420);
    ASSERT_NEAR(game->GetJumpClock(), 0.42f, 1e-4f);
    const TVec2 mid = from + (target - from) * 0.5f + TVec2(0.0f, -125.0f);
    EXPECT_NEAR(game->GetHop(), 84.0f, 0.01f);
    EXPECT_NEAR(Penguin().x, mid.x, 0.05f);
    EXPECT_NEAR(Penguin().y, mid.y - 84.0f, 0.05f);

    // Landed 125 px above where the floe is, then riding it. The landing
    // frame takes the whole jump clock: up to a tick past the target.
    StepUntil([&] { return !game->IsJumping(); }, 1000);
    const TVec2 tick = (target - from) * (0.021f / 0.84f);
    EXPECT_NEAR(Penguin().x, target.x, tick.x);
    EXPECT_NEAR(Penguin().y, target.y - 125.0f, std::abs(tick.y) + 200.0f * 0.021f);
    EXPECT_NEAR(Penguin().x, Floe(1).x, tick.x - 0.021f * v.x);
    const TVec2 landed = Penguin();
    rig.Step(100);
    EXPECT_NEAR(Penguin().x - landed.x, 0.1f * v.x, 0.01f);
}

TEST_F(PenguinGameTest, AWordOrTheFinishInTheAirStartsFromTheFloeAhead)
{
    Build("ab cd ef");
    rig.Step(6000);
    const TVec2 v = game->GetPace().velocity;
    Type("abc");
    rig.Step(200);
    // "cd" done, "e" starts the next jump from floe 1, where it was heading.
    Type("d");
    const TVec2 from = Floe(1);
    const TVec2 target = Floe(2) + 0.84f * v;
    Type("e");
    EXPECT_EQ(game->GetCurrentIceberg(), 2);
    EXPECT_EQ(game->GetJumpClock(), 0.0f);
    rig.Step(20);
    const TVec2 expected = from + (target - from) * (0.02f / 0.84f) + TVec2(0.0f, -125.0f - 4.0f);
    EXPECT_NEAR(Penguin().x, expected.x, 0.05f);
    EXPECT_NEAR(Penguin().y, expected.y, 0.05f);

    // The finish in the air: from floe 2 to the shore.
    Type("f");
    const TVec2 last = Floe(2);
    game->PlayFinish();
    EXPECT_EQ(game->GetCurrentIceberg(), 2);
    EXPECT_EQ(game->GetJumpClock(), 0.0f);
    rig.Step(20);
    const TVec2 shore(800.0f, 743.0f);
    const TVec2 toShore = last + (shore - last) * (0.02f / 0.84f) + TVec2(0.0f, -125.0f - 4.0f);
    EXPECT_NEAR(Penguin().x, toShore.x, 0.05f);
    EXPECT_NEAR(Penguin().y, toShore.y, 0.05f);
}

TEST_F(PenguinGameTest, TheWinsAfterTheShore)
{
    Build("ab");
    rig.Step(6000);
    Type("ab");
    // The key after the last letter, had the host passed one, is the finish.
    Type("x");
    EXPECT_TRUE(game->IsJumping());
    EXPECT_EQ(Count(kEye), 2);
    const int32_t landed = StepUntil([&] { return !game->IsJumping(); }, 2000);
    EXPECT_NEAR(landed - 6000, 840, 20);
    EXPECT_FALSE(game->GetPenguin()->m_visible);
    EXPECT_FALSE(game->IsRiding());
    EXPECT_EQ(game->GetFirstWin()->GetPosition(), TVec2(800.0f, 625.0f));
    EXPECT_EQ(game->GetFirstWin()->GetSprite()->GetCurrentFrame(), 0);

    const int32_t second = StepUntil([&] { return game->IsSecondWinShown(); }, 2000);
    EXPECT_NEAR(second - landed, 1080, 20);
    EXPECT_FALSE(game->GetFirstWin()->m_visible);
    EXPECT_EQ(game->GetSecondWin()->GetPosition(), TVec2(800.0f, 625.0f));
    const int32_t finished = StepUntil([&] { return game->m_bFinished; }, 3000);
    EXPECT_NEAR(finished - landed, 3000, 20);
    EXPECT_FALSE(game->IsFallen());
}

TEST_F(PenguinGameTest, WithoutTypingThePenguinFalls)
{
    Build("ab cd ef gh");
    // The intro: the leap and the splash at the dive time, the penguin
    // shown 0.96 s later.
    const int32_t leap = StepUntil([&] { return game->IsDiveDone(); }, 6000);
    EXPECT_NEAR(leap, 4940, 20);
    EXPECT_FALSE(game->GetDive()->m_visible);
    EXPECT_EQ(game->GetStart()->GetPosition(), TVec2(850.0f, 466.0f));
    EXPECT_EQ(Count(kSplash), 1);
    const int32_t shown = StepUntil([&] { return game->IsRevealed(); }, 2000);
    EXPECT_NEAR(shown - leap, 960, 20);
    EXPECT_FALSE(game->GetStart()->m_visible);
    EXPECT_LT(Penguin().y, 768.0f);

    // Carried past the break-up of the first floe (x 150).
    const int32_t fell = StepUntil([&] { return game->IsFallen(); }, 8000);
    const float toBreak = (game->GetPace().spawn.x - 150.0f) / -game->GetPace().velocity.x;
    EXPECT_NEAR(fell, toBreak * 1000.0f, 60.0f);
    EXPECT_FALSE(game->GetIcebergs()[0]->m_visible);
    EXPECT_FALSE(game->GetPenguin()->m_visible);
    EXPECT_FALSE(game->GetFin()->m_visible);
    EXPECT_TRUE(game->GetFail()->IsPlaying());
    EXPECT_EQ(game->GetFail()->GetPosition(), TVec2(-35.0f, 55.0f));
    EXPECT_EQ(game->GetFail()->GetStage(), 1);
    // Each part of six frames shows for 360 ms.
    rig.Step(380);
    EXPECT_EQ(game->GetFail()->GetStage(), 2);
    rig.Step(360 * 7);
    EXPECT_EQ(game->GetFail()->GetStage(), 9);
    const int32_t finished = StepUntil([&] { return game->m_bFinished; }, 6000);
    EXPECT_NEAR(finished - fell, 5000, 20);
}

// --- Mended behaviours -----------------------------------------------------------

TEST_F(PenguinGameTest, TwoBlanksAfterAFullStopCostNoExtraKey)
{
    Build("Go on.  We can");
    rig.Step(7000);
    ASSERT_EQ(game->GetIcebergs().size(), 4u);
    struct Key {
        char key;
        int32_t floe;  // the penguin's floe after it
    };
    const Key keys[] = {{'G', 0}, {'o', 0}, {'o', 1}, {'n', 1}, {'.', 1}, {'W', 2}, {'e', 2}, {'c', 3}};
    for (const Key& key : keys) {
        Type(std::string(1, key.key));
        EXPECT_EQ(game->GetCurrentIceberg(), key.floe) << key.key;
    }
    EXPECT_EQ(Count(kJump), 3);
}

TEST_F(PenguinGameTest, AJumpBeforeTheRevealStaysOutOfSight)
{
    // Goal 30: the second floe at 4.5 s, the reveal at 6.8 s.
    Build("ab cd", 30);
    rig.Step(4520);
    ASSERT_EQ(game->GetIcebergs().size(), 2u);
    Type("abc");
    rig.Step(420);
    EXPECT_GT(Penguin().y, 3000.0f);
    rig.Step(500);
    ASSERT_FALSE(game->IsJumping());
    ASSERT_FALSE(game->IsRevealed());
    EXPECT_GT(Penguin().y, 3000.0f);
    StepUntil([&] { return game->IsRevealed(); }, 3000);
    // Shown on the floe it jumped to (up to a tick of the jump past it).
    EXPECT_NEAR(Penguin().x, Floe(1).x, 10.0f);
    EXPECT_NEAR(Penguin().y, Floe(1).y - 125.0f, 4.0f);
    rig.Step(1000);
    EXPECT_FALSE(game->IsFallen());
}

TEST_F(PenguinGameTest, AnEarlyFinishLandsWithoutAFall)
{
    // The whole text typed while the first floe is still far right of the
    // shore's x 800: the jump leaves it behind, and no fall follows.
    Build("ab");
    rig.Step(100);
    Type("ab");
    game->PlayFinish();
    ASSERT_GT(Floe(0).x, 800.0f);
    const int32_t finished = StepUntil([&] { return game->m_bFinished; }, 6000);
    EXPECT_NEAR(finished, 100 + 840 + 3000, 40);
    EXPECT_FALSE(game->IsFallen());
    EXPECT_FALSE(game->GetFail()->IsPlaying());
    EXPECT_TRUE(game->IsSecondWinShown());
}

// --- What it opens ---------------------------------------------------------------

TEST_F(PenguinGameTest, ItOpensTheListedNames)
{
    Build("ab cd ef", 120, true);
    rig.Step(2300);
    Type("abc");
    game->OnWrongKey("x");
    rig.Step(15000);
    std::vector<std::string> listed;
    for (const penguin_test::OpenedName& row : penguin_test::OpenedNames()) {
        if (row.kind != "label")
            listed.push_back(row.kind == "picture" ? row.name + ".png" : row.name);
    }
    for (const std::string& name : listed)
        EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/" + name)) << name;
    for (const std::string& line : sounds.lines) {
        EXPECT_EQ(line.rfind("missing", 0), std::string::npos) << line;
        const std::string name = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
    EXPECT_TRUE(game->IsFallen());
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
    EXPECT_FALSE(rig.screen.rig.log.Has("Missing string")) << rig.screen.rig.log.Text();
}

// --- What a player sees ----------------------------------------------------------

class PenguinSceneTest : public PenguinGameTest {
protected:
    PenguinSceneTest()
    {
        rig.screen.UseStagedStrings();
        // Over the bay's picture, as its screen shows it.
        rig.screen.Stage({"games/penguin/background.png"});
        auto bay = std::make_unique<TImage>();
        bay->SetSize(1024, 768);
        bay->SetImage(TTexture::Get("games/penguin/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(bay), false);
    }
    bool Matches(const char* name) { return raster_test::MatchesGolden(rig.DrawFrame(), name, "games"); }
};

TEST_F(PenguinSceneTest, GoldenFrames)
{
    Build("the penguin hops from floe to floe across the bay", 120);
    // Riding mid-text: shown on the first floe, over to the second, three
    // letters of its word typed.
    rig.Step(6000);
    Type("thep");
    rig.Step(2000);
    Type("en");
    rig.Step(1000);
    ASSERT_EQ(game->GetCurrentIceberg(), 1);
    EXPECT_TRUE(Matches("penguin_riding"));
    // No more keys: the fall, its fourth part.
    StepUntil([&] { return game->GetFail()->GetStage() == 4; }, 20000);
    rig.Step(200);
    EXPECT_TRUE(Matches("penguin_fall"));
}

TEST_F(PenguinSceneTest, GoldenFrameOfTheSecondWin)
{
    Build("the penguin", 120);
    rig.Step(6500);
    Type("thepenguin");
    game->PlayFinish();
    StepUntil([&] { return game->IsSecondWinShown(); }, 4000);
    rig.Step(400);
    EXPECT_TRUE(Matches("penguin_second_win"));
}

}  // namespace
