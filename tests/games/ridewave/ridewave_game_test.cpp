// The jet-ski race on the games' harness and the staged art: its pieces as
// tables (the rider, a rock, a splat, the dials' needles), the frame strips,
// the race's wait for the first key, its countdown, rocks and ends, its
// sounds and music, the Spanish dial, the names it opens, and golden frames
// of what a player sees.
#include "games/ridewave/ridewave_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/ridewave/ridewave_pieces.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/user_profile.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// Copies exactly Length() bytes from CStr(), so the result never relies on a terminator after the
// text and keeps every byte the shared string counts.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The names a race opens, one a line.
std::vector<std::string> ListedNames()
{
    // The list is read from the game's names.txt next to the test data. It is used twice: the
    // fixture stages every name on it, and the listed-names test expects a race to open exactly
    // this set.
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/ridewave/names.txt");
}

// The picture a sprite shows, without its folder and extension.
std::string Picture(const std::shared_ptr<TSprite>& sprite)
{
    // A missing sprite or texture yields an empty name, so a comparison fails with a readable
    // value instead of dereferencing null.
    if (!sprite || !sprite->GetTexture())
        return "";
    std::string name = Str(sprite->GetTexture()->GetFileName());
    // If there is no slash, find_last_of gives npos and npos + 1 wraps to 0, so the whole name is
    // kept. For example, "games/wave/splat.png" becomes "splat.png".
    name = name.substr(name.find_last_of('/') + 1);
    // Cuts at the first dot, so "splat.png" gives "splat". A name with several dots keeps only
    // what comes before the first one.
    return name.substr(0, name.find('.'));
}

// The turn of a transform (radians, -pi to pi).
float Turn(const TMat3& m)
{
    // For a rotation the first row is (cos, sin), so atan2 gives the angle in (-pi, pi]. The tests
    // therefore wrap their expected angles with std::remainder before comparing.
    return std::atan2(m.m[0].y, m.m[0].x);
}

// Counts obstacles by their class name string. The rock the race is built with counts too, so a
// new race reports 1.
int Rocks(const KGame& game)
{
    int count = 0;
    // Compares the whole class name, so an object of any other class never adds to the count.
    for (const auto& object : game.GetObjects())
        count += std::string(object->GetClassName()) == "KObstacle";
    return count;
}

// A race on the staged art and fonts (the list's names and the Spanish face),
// built at game time 0 in the English profile.
class RideWaveTest : public ::testing::Test {
protected:
    // The Spanish dial face and the two fonts are staged on their own, on top of the listed names.
    // This lets the Spanish-dial test and text drawing find their files in the same fixture.
    RideWaveTest()
    {
        for (const std::string& name : ListedNames())
            Stage(name);
        Stage("games/wave/dialwpm_es.png");
        Stage("fonts/arial.mvec");
        Stage("fonts/couriermono.mvec");
    }
    // Wraps one name in the braced list that the screen's Stage takes.
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // The race as its host builds and starts it; `start` off leaves its tick
    // off, for tests that update it by hand.
    KRideWaveGame* Build(const std::string& text = "ride the wave home", bool start = true)
    {
        // The session lives in the fixture so it outlives the game, which only gets a raw pointer
        // to it. A later Build replaces it.
        session = rig.Session(text);
        // The game takes the session's text, not the caller's. That is why line feeds already
        // turned into blanks by the session are what the race shows.
        game = rig.AddGame<KRideWaveGame>(session->GetText(), 30, session.get());
        // Without Start the game's tick stays off, so a test can call Update with the game times
        // it chooses.
        if (start)
            game->Start(rig.layer);
        return game;
    }
    // A play field for pieces on their own.
    KGame* Field() { return rig.AddGame<game_test::SceneGame>(); }

    // The harness gives the screen, the layer, the clock stepping and the staged assets that every
    // test here uses.
    GameRig rig;
    std::unique_ptr<CClsRmBase> session;
    KRideWaveGame* game = nullptr;
};

// --- The pieces ---------------------------------------------------------------------

TEST_F(RideWaveTest, TheJetSkierOverKeySequences)
{
    // "c" a correct key, "w" a wrong one.
    struct Case {
        // Traced: y starts at 290 with scale 0.1. While below 340, a correct key adds 1 to y and
        // multiplies the scale by 1.05; a wrong key subtracts 1 and multiplies by 0.95, but does
        // nothing at 290. At 340 and above, keys move y by 1 and leave the scale alone. So 50 c's
        // then "ww" gives 340, then 339 with no shrink, then 338 with ×0.95.
        std::string keys;
        float y;
        float scale;
    } const cases[] = {
        {"", 290.0f, 0.1f},
        {"www", 290.0f, 0.1f},  // still at its start
        {"c", 291.0f, 0.1f * 1.05f},
        {"ccw", 291.0f, 0.1f * 1.05f * 1.05f * 0.95f},
        {std::string(50, 'c'), 340.0f, 0.1f * std::pow(1.05f, 50.0f)},
        // From 340 on: 1 px a key, no growing either way.
        {std::string(60, 'c'), 350.0f, 0.1f * std::pow(1.05f, 50.0f)},
        {std::string(50, 'c') + "w", 339.0f, 0.1f * std::pow(1.05f, 50.0f)},
        {std::string(50, 'c') + "ww", 338.0f, 0.1f * std::pow(1.05f, 50.0f) * 0.95f},
    };
    // One field serves every case, but each case makes its own skier, so no key sequence carries
    // over.
    KGame* field = Field();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // The texture check ensures the staged art actually loaded before positions are compared.
        std::shared_ptr<KJetSkier> skier = KJetSkier::Create(field);
        ASSERT_NE(skier->GetSprite()->GetTexture(), nullptr);
        // x follows y: right by y / 100 for a correct key, left for a wrong one.
        double x = 520.0;
        // The expected x is built up in double from the float 0.01f. This matches the skier's
        // drift to within 1e-3 after 60 steps.
        for (const char key : c.keys) {
            const float before = skier->m_y;
            if (key == 'c') {
                skier->OnCorrect("a");
                // The drift uses y after the key has moved it: the first correct key gives 520 +
                // 291 × 0.01 = 522.91.
                x += skier->m_y * static_cast<double>(0.01f);
            } else {
                skier->OnError("x");
                // A wrong key that left y where it was, as at 290, drifts x neither way.
                if (skier->m_y != before)
                    x -= skier->m_y * static_cast<double>(0.01f);
            }
        }
        // y moves in whole pixels, so exact float equality holds.
        EXPECT_EQ(skier->m_y, c.y);
        EXPECT_NEAR(skier->m_x, x, 1e-3);
        // The tolerance is relative because 1.05 raised to the 50th, built up step by step,
        // differs from std::pow in the last bits.
        EXPECT_NEAR(skier->GetScale(), c.scale, c.scale * 1e-5);
        // The object's position must mirror m_x and m_y, because the sprite itself carries no
        // translation.
        EXPECT_EQ(skier->GetPosition().x, skier->m_x);
        EXPECT_EQ(skier->GetPosition().y, skier->m_y);
        // The sprite's own transform only scales: positions are the object's.
        EXPECT_EQ(skier->GetSprite()->GetDrawParams().transform.m[2].x, 0.0f);
        EXPECT_EQ(skier->GetSprite()->GetDrawParams().transform.m[2].y, 0.0f);
    }
}

TEST_F(RideWaveTest, ARockGrowsDropsDriftsAndHides)
{
    // Traced: a rock steps 1 px and grows ×1.05 per update up to 340, which takes 50 updates.
    // After that it steps 5 px without growing, so after 143 updates it is at 340 + 93 × 5 = 805.
    // At 805 it is still visible; the next update sees it past 800 and hides it without moving it.
    struct Case {
        int updates;
        float y;
        float scale;
        bool visible;
    } const cases[] = {
        {0, 290.0f, 0.1f, true},
        {1, 291.0f, 0.1f * 1.05f, true},
        {50, 340.0f, 0.1f * std::pow(1.05f, 50.0f), true},
        {51, 345.0f, 0.1f * std::pow(1.05f, 50.0f), true},
        {143, 805.0f, 0.1f * std::pow(1.05f, 50.0f), true},
        // Past 800 it hides and stays where it was.
        {144, 805.0f, 0.1f * std::pow(1.05f, 50.0f), false},
        {200, 805.0f, 0.1f * std::pow(1.05f, 50.0f), false},
    };
    KGame* field = Field();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.updates);
        std::shared_ptr<KObstacle> rock = KObstacle::Create(field);
        // x drifts left by the new y × 0.01 on each update that moved the rock. Once the rock is
        // hidden, y stops changing and so does x.
        double x = 520.0;
        for (int i = 0; i < c.updates; ++i) {
            const float before = rock->m_y;
            // The time plays no part: a tick is a step.
            rock->Update(i % 2 == 0 ? 0 : 100000);
            if (rock->m_y != before)
                x -= rock->m_y * static_cast<double>(0.01f);
        }
        EXPECT_EQ(rock->m_y, c.y);
        EXPECT_EQ(rock->GetPosition().y, c.y);
        EXPECT_NEAR(rock->GetPosition().x, x, 1e-3);
        EXPECT_NEAR(rock->GetScale(), c.scale, c.scale * 1e-5);
        EXPECT_EQ(rock->m_visible, c.visible);
    }
}

// From a given seed, the splat's x is the first draw mod 1024 and its y the second mod 550. Its
// angle is the third draw mod 360, divided by 6.2, taken as radians. For example, 310 gives 50
// rad, which wraps to about -0.27.
TEST_F(RideWaveTest, ASplatLandsByThreeDrawsOfTheGenerator)
{
    KGame* field = Field();
    TPlatform* platform = TPlatform::Get();
    for (const uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        // Reseeding replays the same three draws for the splat that the test just took.
        platform->SeedRandom(seed);
        const uint32_t r1 = platform->Random();
        const uint32_t r2 = platform->Random();
        const uint32_t r3 = platform->Random();
        platform->SeedRandom(seed);
        std::shared_ptr<KSplash> splat = KSplash::Create(field);
        EXPECT_EQ(Picture(splat->GetGraphic()), "splat");
        EXPECT_EQ(splat->GetPosition().x, static_cast<float>(r1 % 1024));
        EXPECT_EQ(splat->GetPosition().y, static_cast<float>(r2 % 550));
        // std::remainder brings the raw angle into the range that Turn returns.
        const float turn = std::remainder(static_cast<float>(r3 % 360) / 6.2f, 6.2831855f);
        EXPECT_NEAR(Turn(splat->GetGraphic()->GetDrawParams().transform), turn, 1e-4);
        // The draw after Create must equal the seed's fourth draw, which proves Create used
        // exactly three.
        const uint32_t next = platform->Random();
        platform->SeedRandom(seed);
        for (int i = 0; i < 3; ++i)
            platform->Random();
        EXPECT_EQ(next, platform->Random()) << "three draws, no more";
    }
}

// Both dials take their value as a fraction of a full turn. Speed is wpm / 140 + 0.075, so 70 wpm
// gives 0.575. Accuracy 1 gives 0.96 and accuracy 0 gives -0.04.
TEST_F(RideWaveTest, TheNeedlesTurnAboutTheHub)
{
    struct Case {
        const char* what;
        float value;
        float turns;  // of a full turn
    } const cases[] = {
        {"accuracy 1.0", KRideWaveGame::AccuracyValue(1.0), 0.96f},
        {"accuracy 0", KRideWaveGame::AccuracyValue(0.0), -0.04f},
        {"0 wpm", KRideWaveGame::SpeedValue(0), 0.075f},
        // A word a minute is 1/140 of a turn, in floats.
        {"70 wpm", KRideWaveGame::SpeedValue(70), 0.575f},
        {"139 wpm", KRideWaveGame::SpeedValue(139), 139.0f / 140.0f + 0.075f},
        {"140 wpm", KRideWaveGame::SpeedValue(140), 1.075f},
    };
    KGame* field = Field();
    // The dial is built from the face's name without an extension; the face and needle both start
    // at (41, 41).
    std::shared_ptr<KWaveDialAcc> dial = KWaveDialAcc::Create(field, "games/wave/dialacc");
    // The face keeps KGraphic's place: its top-left on the dial's origin.
    EXPECT_EQ(dial->GetFace()->GetPosition().x, 41.0f);
    EXPECT_EQ(dial->GetFace()->GetPosition().y, 41.0f);
    // Unturned until set.
    EXPECT_EQ(dial->GetNeedle()->GetPosition().x, 41.0f);
    EXPECT_EQ(dial->GetNeedle()->GetPosition().y, 41.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checks the mapping first, so a failure here points at AccuracyValue or SpeedValue and
        // not at the needle.
        EXPECT_FLOAT_EQ(c.value, c.turns);
        dial->SetValue(c.value);
        const TMat3& m = dial->GetNeedle()->m_transform.transform;
        // The needle's point 3 px below its middle stays on the hub.
        const TVec2 pivot = TVec2(0.0f, 3.0f) * m;
        EXPECT_NEAR(pivot.x, 41.0f, 1e-4);
        EXPECT_NEAR(pivot.y, 41.0f, 1e-4);
        // 1.075 turns is the same angle as 0.075 turns, so both sides are wrapped before
        // comparing.
        EXPECT_NEAR(Turn(m), std::remainder(c.turns * 6.2831855f, 6.2831855f), 1e-4);
        // A unit-length first row means the transform is a pure rotation.
        EXPECT_NEAR(m.m[0].x * m.m[0].x + m.m[0].y * m.m[0].y, 1.0f, 1e-5) << "no scale";
    }
}

// --- Frame strips -------------------------------------------------------------------

TEST_F(RideWaveTest, FrameStripsAdvanceOnePictureAtATime)
{
    // Traced: a strip starts on picture 1 and moves at most one picture per update. It moves only
    // when more than 200 ms have passed since the last move, or since it was built. The sinking
    // strip stops on 7; the splash wraps after 3 back to 1.
    struct Case {
        const char* what;
        bool loop;                     // the splash, else the sinking jet ski
        uint32_t builtAt;              // game time when the strip was made
        std::vector<int32_t> updates;  // game times
        int frame;
    } const cases[] = {
        {"200 ms is not past the frame time", false, 0, {100, 200}, 1},
        {"past it", false, 0, {201}, 2},
        {"one picture an update however long", false, 0, {5000}, 2},
        {"the count starts again", false, 0, {5000, 5200}, 2},
        {"and moves on", false, 0, {5000, 5201}, 3},
        {"the last stays", false, 0, {201, 402, 603, 804, 1005, 1206, 1407, 1608}, 7},
        {"the splash loops", true, 0, {201, 402}, 3},
        {"back to the first", true, 0, {201, 402, 603}, 1},
        {"counted from when it was built", false, 1000, {1150}, 1},
        {"a long pause after building", false, 1000, {9000}, 2},
    };
    // Each case gets a fresh harness, because the build time has to be reached with Step before
    // the strip is created.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRig local;
        for (const std::string& name : ListedNames())
            local.screen.Stage({name.c_str()});
        KGame* field = local.AddGame<game_test::SceneGame>();
        local.Step(c.builtAt);
        // Confirms the field's clock is at the build time, so "counted from when it was built"
        // really starts there.
        ASSERT_EQ(field->GetElapsedTime(), static_cast<int32_t>(c.builtAt));
        std::shared_ptr<KFrameStrip> strip;
        if (c.loop)
            strip = KSplashAnim::Create(field);
        else
            strip = KSinkingSki::Create(field);
        EXPECT_EQ(Picture(strip->GetGraphic()), c.loop ? "splash01" : "sinking_jetski_01");
        for (const int32_t time : c.updates)
            strip->Update(time);
        EXPECT_EQ(strip->GetFrame(), c.frame);
        // Builds the expected name from a single-digit frame number, which is enough for the
        // splash and the sinking strip.
        const std::string expected = c.loop ? "splash0" + std::to_string(c.frame)
                                            : "sinking_jetski_0" + std::to_string(c.frame);
        EXPECT_EQ(Picture(strip->GetGraphic()), expected);
    }
}

TEST_F(RideWaveTest, TheFinishLineRunsItsElevenPicturesAndStays)
{
    KGame* field = Field();
    std::shared_ptr<KFinishLine> line = KFinishLine::Create(field);
    // Twelve updates, 201 ms apart, would carry it to picture 13, so ending on 11 shows that the
    // last picture holds.
    ASSERT_EQ(line->GetFrameCount(), 11);
    for (int i = 1; i <= 12; ++i)
        line->Update(201 * i);
    EXPECT_EQ(line->GetFrame(), 11);
    EXPECT_EQ(Picture(line->GetGraphic()), "finish_line_11");
}

// --- The race -----------------------------------------------------------------------

TEST_F(RideWaveTest, NothingMovesBeforeTheFirstKey)
{
    // Thirty seconds with no key leave everything at its initial state. That includes the full
    // two-minute countdown and the one rock the race was built with.
    Build();
    rig.Step(30000);
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(game->GetRock()->GetPosition().x, 520.0f);
    EXPECT_EQ(game->GetRock()->GetPosition().y, 290.0f);
    EXPECT_EQ(game->GetSplash()->GetFrame(), 1);
    EXPECT_EQ(Str(game->GetCountdown()->GetLabel()->GetText()), "2:00");
    EXPECT_EQ(Rocks(*game), 1);
    // The dials stand unturned.
    EXPECT_EQ(game->GetAccuracyDial()->GetNeedle()->GetPosition().y, 41.0f);
}

TEST_F(RideWaveTest, AWrongFirstKeyAtTimeZeroStartsTheRace)
{
    // A wrong key is enough to start the race, even at game time 0.
    Build();
    ASSERT_EQ(game->GetElapsedTime(), 0);
    session->SetAccuracy(0.5);
    session->SetWpm(14);
    game->OnWrongKey("x");
    EXPECT_TRUE(game->IsStarted());
    ASSERT_EQ(game->GetSplats().size(), 1u);
    EXPECT_EQ(game->GetTicker()->GetCount(), 1);
    // The dials read the session at the key: accuracy 0.5 gives 0.46 turns, and 14 wpm gives 14 /
    // 140 + 0.075 = 0.175.
    EXPECT_NEAR(Turn(game->GetAccuracyDial()->GetNeedle()->m_transform.transform), 0.46f * 6.2831855f, 1e-4);
    EXPECT_NEAR(Turn(game->GetSpeedDial()->GetNeedle()->m_transform.transform), 0.175f * 6.2831855f, 1e-4);
    rig.Step(1000);
    EXPECT_EQ(Str(game->GetCountdown()->GetLabel()->GetText()), "1:59");
    // Fifty 1-px steps take the rock from 290 to 340. Meanwhile the skier stays at 290, since its
    // only key was wrong.
    EXPECT_EQ(game->GetRock()->GetPosition().y, 340.0f) << "50 ticks";
    EXPECT_EQ(game->GetSplash()->GetFrame(), 2);
    EXPECT_EQ(game->GetJetSkier()->m_y, 290.0f);
}

TEST_F(RideWaveTest, LineFeedsBecomeBlanksInTheSessionToo)
{
    // Each line feed becomes one blank, so the double line feed gives two and the length is
    // unchanged.
    Build("ride\nthe\n\nwave");
    EXPECT_EQ(Str(session->GetText()), "ride the  wave");
    EXPECT_EQ(Str(game->GetText()), "ride the  wave");
}

TEST_F(RideWaveTest, ARockEveryTenSecondsOfRacingOnly)
{
    Build();
    // Twenty seconds of waiting before the first key must not bring a rock.
    rig.Step(20000);
    EXPECT_EQ(Rocks(*game), 1) << "waiting is no racing";
    game->OnCorrectKey("r");
    const int32_t start = game->GetElapsedTime();
    std::vector<int32_t> spawned;
    // Steps of 20 ms measure each new rock to within one step of its spawn, relative to the first
    // key.
    for (int rocks = Rocks(*game); spawned.size() < 2;) {
        rig.Step(20);
        if (Rocks(*game) != rocks) {
            rocks = Rocks(*game);
            spawned.push_back(game->GetElapsedTime() - start);
        }
    }
    // The first update past 10 s of racing, each time.
    EXPECT_GT(spawned[0], 10000);
    EXPECT_LE(spawned[0], 10020);
    EXPECT_GT(spawned[1] - spawned[0], 10000);
    EXPECT_LE(spawned[1] - spawned[0], 10020);
    // Once the race is won no rock comes.
    game->SetWon();
    rig.Step(30000);
    EXPECT_EQ(Rocks(*game), 3);
}

TEST_F(RideWaveTest, TheCountdownLosesOnceAndStops)
{
    Build();
    game->OnCorrectKey("r");
    // The loss falls between 119980 and 120020 ms after the key, in line with the "2:00" label.
    rig.Step(119980);
    EXPECT_FALSE(game->IsLost());
    rig.Step(40);
    ASSERT_TRUE(game->IsLost());
    EXPECT_FALSE(game->GetTicker()->m_visible);
    EXPECT_EQ(Str(game->GetCountdown()->GetLabel()->GetText()), "0:00");
    // The warning plays from its start; a second SetLost would start it again.
    const std::shared_ptr<TAnimatedSprite>& warning = game->GetWarning()->GetSprite();
    rig.Step(600);
    // A frame above 0 that never drops shows the warning runs on and is not restarted by later
    // ticks.
    const int32_t frame = warning->GetCurrentFrame();
    EXPECT_GT(frame, 0);
    rig.Step(20);
    EXPECT_GE(warning->GetCurrentFrame(), frame) << "not restarted by the countdown";
    EXPECT_FALSE(game->IsSinkingShown());
    // The sinking jet ski appears between 620 and 1620 ms after the loss, and the dials and jet
    // ski hide with it.
    rig.Step(1000);
    EXPECT_TRUE(game->IsSinkingShown());
    EXPECT_FALSE(game->GetAccuracyDial()->m_visible);
    EXPECT_FALSE(game->GetSpeedDial()->m_visible);
    EXPECT_FALSE(game->GetJetSki()->m_visible);
    rig.Step(4000);
    EXPECT_TRUE(game->IsFinished());
}

TEST_F(RideWaveTest, FinishedOnTheFirstUpdateWhoseEndTimeIsAbove5000)
{
    // Times count from the end at 0, and each update judges the end time recorded by the update
    // before. So {5000, 6000} is not finished, because at 6000 it sees 5000. {5001, 5002} is
    // finished, because at 5002 it sees 5001.
    struct Case {
        const char* what;
        std::vector<int32_t> updates;  // after the end
        bool finished;
    } const cases[] = {
        {"5000 ms is not above", {5000, 6000}, false},
        {"the end time counts only from the updates after the end", {5001}, false},
        {"above 5000 on the update before", {5001, 5002}, true},
        {"in steps", {2000, 4000, 5020, 5040}, true},
        {"in steps, one short", {2000, 4000, 5020}, false},
    };
    // Winning and losing follow the same rule.
    for (const bool won : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (won ? ", won" : ", lost"));
            // The race is built unstarted so that only these hand-driven updates advance it.
            Build("ride", false);
            game->OnCorrectKey("r");  // at time 0
            if (won)
                game->SetWon();
            else
                game->SetLost();
            for (const int32_t time : c.updates)
                game->Update(time);
            EXPECT_EQ(game->IsFinished(), c.finished);
        }
    }
}

TEST_F(RideWaveTest, TheWinHidesTheRiderAndRunsTheFinishLine)
{
    Build();
    game->OnCorrectKey("r");
    rig.Step(1000);
    // The countdown text is read after the win and must not change while the finish line runs.
    game->SetWon();
    EXPECT_FALSE(game->GetJetSkier()->m_visible);
    EXPECT_TRUE(game->GetTicker()->m_visible);
    const std::string countdown = Str(game->GetCountdown()->GetLabel()->GetText());
    rig.Step(3000);
    // Eleven pictures need ten moves of more than 200 ms each, which fits within the 3000 ms.
    EXPECT_GT(game->GetFinishLine()->GetFrame(), 10);
    EXPECT_EQ(Str(game->GetCountdown()->GetLabel()->GetText()), countdown) << "frozen";
    EXPECT_FALSE(game->IsLost());
    EXPECT_FALSE(game->IsSinkingShown());
}

TEST_F(RideWaveTest, ItsSoundsAndMusic)
{
    SoundLog sounds;
    // Building the race starts the loop and the "speed away" sound.
    Build();
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/wave/sfx/Ride the wave loop.ogg 1001 loop",
                                                      "play games/wave/sfx/speed away.ogg 1000"}));
    sounds.lines.clear();
    // A correct key, SetLost and SetWon log nothing here; each wrong key plays one splat.
    game->OnCorrectKey("r");
    game->OnWrongKey("x");
    game->OnWrongKey("y");
    game->SetLost();
    game->SetWon();
    EXPECT_EQ(sounds.lines,
              (std::vector<std::string>{"play games/wave/sfx/splat.ogg 1000", "play games/wave/sfx/splat.ogg 1000"}));
    sounds.lines.clear();
    // The game is detached from the layer before it is deleted, and the pointer is cleared so the
    // fixture no longer refers to it.
    rig.layer->RemoveChild(game);
    delete game;
    game = nullptr;
    // The loop stops, and the user's music is asked for again (its file is
    // not in the test's assets).
    ASSERT_EQ(sounds.lines.size(), 2u);
    EXPECT_EQ(sounds.lines[0], "stop all games/wave/sfx/Ride the wave loop.ogg 1001");
    EXPECT_EQ(sounds.lines[1].rfind("missing music/", 0), 0u) << sounds.lines[1];
}

TEST_F(RideWaveTest, TheSpeedDialSpeaksTheUsersLanguage)
{
    const struct {
        bool spanish;
        const char* face;
    } cases[] = {{false, "dialwpm"}, {true, "dialwpm_es"}};
    for (const auto& c : cases) {
        // Only the speed dial's face follows the profile's language; the accuracy face is the same
        // either way.
        rig.screen.Doc().GetProfile().SetSpanish(c.spanish);
        Build();
        EXPECT_EQ(Picture(game->GetSpeedDial()->GetFace()->GetGraphic()), c.face);
        EXPECT_EQ(Picture(game->GetAccuracyDial()->GetFace()->GetGraphic()), "dialacc");
    }
}

TEST_F(RideWaveTest, ARaceOpensTheListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    // Watches only the game's two asset folders, so what is opened there must be exactly the list:
    // nothing missing and nothing extra.
    game_test::OpenWatch watch(rig.screen.assets.Path(), {"games/wave", "games/wave/sfx"});
    SoundLog sounds;
    // One race lost to the countdown, one won.
    for (const bool won : {false, true}) {
        Build();
        game->OnWrongKey("x");
        game->OnCorrectKey("r");
        if (won) {
            rig.Step(11000);
            game->SetWon();
            rig.Step(1000);
        } else {
            rig.Step(123000);
        }
        // Drawing a frame means pictures loaded at draw time are counted too.
        rig.DrawFrame();
        EXPECT_EQ(game->IsWon(), won);
        EXPECT_EQ(game->IsLost(), !won);
    }
    EXPECT_EQ(watch.Opened(), std::set<std::string>(listed.begin(), listed.end()));
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    for (const char* bad : {"cannot load", "lua_resume error"})
        EXPECT_EQ(rig.screen.rig.log.Text().find(bad), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees -------------------------------------------------------------

class RideWaveFrameTest : public RideWaveTest {
protected:
    RideWaveFrameTest()
    {
        // The sea is staged and fills the 1024 × 768 screen, so the golden frames show the race
        // over its background.
        Stage("games/wave/background.png");
        auto sea = std::make_unique<TImage>();
        sea->SetPosition(0, 0);
        sea->SetSize(1024, 768);
        sea->SetImage(TTexture::Get("games/wave/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(sea), false);
    }
    // The next letters of the text, 100 ms apart; every `wrongEvery`th one
    // typed wrong, which moves on as a wrong key does in this race.
    void Type(int count, int wrongEvery)
    {
        for (int i = 0; i < count; ++i) {
            // No host passes real keys here, so the session's position is moved by hand. The
            // letter is read before the move.
            const TSharedString letter = session->GetText().Substring(session->m_nPos, 1);
            session->m_nPos += 1;
            // Every wrongEvery-th key is wrong: with 10, keys 10, 20 and 30; with 3 out of 5, only
            // key 3. A value of 0 means none are wrong.
            if (wrongEvery > 0 && i % wrongEvery == wrongEvery - 1)
                game->OnWrongKey("q");
            else
                game->OnCorrectKey(letter);
            rig.Step(100);
        }
    }
};

TEST_F(RideWaveFrameTest, RacingWithARockAndSplats)
{
    // Three seconds of typing plus 8.5 s puts the race past 10 s of racing, so exactly one rock
    // has spawned besides the first.
    Build("ride the wave all the way home to the harbour before the tide turns");
    session->SetAccuracy(0.9);
    session->SetWpm(42);
    Type(30, 10);
    rig.Step(8500);  // the second rock on its way
    ASSERT_EQ(Rocks(*game), 2);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "ridewave_racing", "games"));
}

TEST_F(RideWaveFrameTest, TheWarningThenTheSinkingJetSki)
{
    Build();
    session->SetAccuracy(0.75);
    session->SetWpm(20);
    Type(5, 3);
    game->SetLost();
    // 300 ms into the loss catches the warning. 2000 ms more is past the time the sinking jet ski
    // needs to appear.
    rig.Step(300);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "ridewave_warning", "games"));
    rig.Step(2000);
    ASSERT_TRUE(game->IsSinkingShown());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "ridewave_sinking", "games"));
}

TEST_F(RideWaveFrameTest, TheFinishLine)
{
    Build();
    session->SetAccuracy(1.0);
    session->SetWpm(55);
    Type(12, 0);
    game->SetWon();
    // 3000 ms after the win lets the finish line reach its last picture.
    rig.Step(3000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "ridewave_finish", "games"));
}

}  // namespace
