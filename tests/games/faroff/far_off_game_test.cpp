// The far-off voyage on the games' harness and the staged art: the scenery's
// scroll, the dials, the letter rows, the airship's rise, sink, fall and
// crash, the climb indicator's pace, the vessels' sounds, the ends of the
// voyage, the names it opens and golden frames of what a player sees.
#include "games/faroff/far_off_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "games/faroff/far_off_scenery.h"
#include "games/framework/game_text.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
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

std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/faroff/names.txt");
}

// The turn of a transform (radians, -pi to pi).
float Turn(const TMat3& m)
{
    return std::atan2(m.m[0].y, m.m[0].x);
}

std::string Row(const std::deque<std::shared_ptr<KTextTile>>& row)
{
    std::string text;
    for (const auto& tile : row)
        text += tile->GetText().Length() > 0 ? Str(tile->GetText()) : "_";
    return text;
}

class FarOffTest : public ::testing::Test {
protected:
    FarOffTest()
    {
        for (const std::string& name : ListedNames())
            Stage(name);
        Stage("fonts/arial.mvec");
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // The voyage as its host builds and starts it.
    KFarOffGame* Build(const std::string& text = "sail away", bool start = true)
    {
        game = rig.AddGame<KFarOffGame>(TSharedString(text.c_str()), 30);
        if (start)
            game->Start(rig.layer);
        return game;
    }

    GameRig rig;
    KFarOffGame* game = nullptr;
};

// --- The scenery ---------------------------------------------------------------------

TEST_F(FarOffTest, TheSceneryScrollsFromItsFirstCorrectKeyAtItsOwnSpeed)
{
    Build("sail", false);
    struct Case {
        KFarOffScroller* object;
        float speed;
        float y;
        float lowest;  // the range of the base x
        float highest;
        bool ship;
        bool wholePixels;
    };
    const Case cases[] = {
        {game->GetClouds().get(), 12.0f, 200.0f, 812.0f, 1811.0f, false, true},
        {game->GetWestLand().get(), 100.0f, 315.0f, 512.0f, 512.0f, false, false},
        {game->GetEastLand().get(), 100.0f, 270.0f, 20512.0f, 20512.0f, false, true},
        {game->GetNorman().get(), 15.0f, 365.0f, 1000.0f, 1000.0f, true, false},
        {game->GetTallShip().get(), 10.0f, 360.0f, 1024.0f, 2523.0f, true, false},
        {game->GetSteamboat().get(), 150.0f, 350.0f, 3512.0f, 7511.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.object->GetClassName());
        const float base = c.object->GetBaseX();
        EXPECT_GE(base, c.lowest);
        EXPECT_LE(base, c.highest);
        EXPECT_EQ(base, std::floor(base));
        // Not started: its place stays.
        c.object->Update(5000);
        EXPECT_EQ(c.object->GetPosition().x, base);
        EXPECT_EQ(c.object->GetPosition().y, c.y);
        // Started at game time 0, then 2.5 s.
        c.object->OnCorrect("s");
        c.object->OnCorrect("s");  // a later key does not start the clock again
        c.object->Update(2500);
        const float x = base - c.speed * 2.5f;
        EXPECT_FLOAT_EQ(c.object->GetPosition().x, c.wholePixels ? std::floor(x) : x);
        EXPECT_EQ(c.object->GetPosition().y, c.y);
        if (c.ship) {
            static_cast<KFarOffShip*>(c.object)->SetFinishing();
            c.object->Update(3500);
            EXPECT_FLOAT_EQ(c.object->GetPosition().x, x - 100.0f);
        }
    }
    // A fractional scroll: the clouds and the far coast on whole pixels only.
    game->GetClouds()->Update(2550);
    EXPECT_EQ(game->GetClouds()->GetPosition().x, std::floor(game->GetClouds()->GetX()));
    game->GetWestLand()->Update(2505);
    EXPECT_NE(game->GetWestLand()->GetPosition().x, std::floor(game->GetWestLand()->GetPosition().x));
}

TEST_F(FarOffTest, TheFarCoastReachesItsEndFromItsStartOrFromAFinishedRace)
{
    struct Case {
        bool finish;
        double seconds;  // from the start to x -155
    };
    for (const Case c : {Case{false, (20512.0 + 155.0) / 100.0}, Case{true, (1324.0 + 155.0) / 100.0}}) {
        SCOPED_TRACE(c.finish ? "finished race" : "from the start");
        Build("sail", false);
        KEastLand& coast = *game->GetEastLand();
        if (c.finish)
            game->FinishRace();
        coast.OnCorrect("s");
        const int32_t end = static_cast<int32_t>(c.seconds * 1000.0);
        coast.Update(end - 20);
        EXPECT_GT(coast.GetX(), -155.0f);
        coast.Update(end + 10);
        EXPECT_LE(coast.GetX(), -155.0f);
    }
}

TEST_F(FarOffTest, TheAltitudeGaugeClampsItsNeedle)
{
    Build();
    KDialLeft& dial = *game->GetDialLeft();
    EXPECT_EQ(dial.GetNeedle()->GetPosition().y, 35.0f);
    for (const auto& [value, y] : std::vector<std::pair<float, float>>{
             {-50.0f, -35.0f}, {-35.0f, -35.0f}, {0.0f, 0.0f}, {35.0f, 35.0f}, {50.0f, 35.0f}}) {
        dial.SetValue(value);
        EXPECT_EQ(dial.GetNeedle()->GetPosition().y, y) << value;
        EXPECT_EQ(dial.GetNeedle()->GetPosition().x, 0.0f);
    }
    // Its own key hooks step the value, unclamped, and place the needle by it.
    for (int i = 0; i < 4; ++i)
        dial.OnError("x");
    EXPECT_EQ(dial.GetValue(), 37.0f);
    EXPECT_EQ(dial.GetNeedle()->GetPosition().y, 35.0f);
    dial.OnCorrect("x");
    dial.OnCorrect("x");
    dial.OnCorrect("x");
    dial.OnCorrect("x");
    dial.OnCorrect("x");
    EXPECT_EQ(dial.GetNeedle()->GetPosition().y, 34.5f);
}

TEST_F(FarOffTest, TheClimbIndicatorRestsInThreePositions)
{
    struct Case {
        const char* calls;  // E: OnError, C: OnCorrect
        float turn;
    };
    for (const Case c : {Case{"E", 0.3f}, Case{"EE", 0.3f}, Case{"EEC", 0.0f}, Case{"C", -0.3f}, Case{"CC", -0.3f},
                         Case{"CEC", -0.3f}, Case{"CE", 0.0f}, Case{"EEEC", 0.0f}}) {
        Build();
        KDialRight& dial = *game->GetDialRight();
        for (const char* call = c.calls; *call != '\0'; ++call) {
            if (*call == 'E')
                dial.OnError("x");
            else
                dial.OnCorrect("x");
        }
        const TMat3& needle = dial.GetNeedle()->GetDrawParams().transform;
        EXPECT_NEAR(Turn(needle), c.turn, 1e-5) << c.calls;
        EXPECT_EQ(needle.m[2].x, 816.0f);
        EXPECT_EQ(needle.m[2].y, 675.0f);
    }
}

// --- The letter rows ------------------------------------------------------------------

TEST_F(FarOffTest, TheRowsStartWithTheLeadOfFourBlanks)
{
    Build("sail away");
    EXPECT_EQ(Str(game->GetText()), "    sail away");
    EXPECT_EQ(Row(game->GetUpcomingTiles()), "    sail a");
    EXPECT_EQ(Row(game->GetTypedTiles()), "____");
    // Tile k waits at slot k + 1 until the first key; nothing moves before.
    rig.Step(2000);
    for (int k = 0; k < kUpcomingTiles; ++k)
        EXPECT_EQ(game->GetUpcomingTiles()[static_cast<size_t>(k)]->GetPosition().x, 300.0f + 47.0f * (k + 1)) << k;
    EXPECT_EQ(game->GetBlimp()->GetPosition().y, 200.0f);
    EXPECT_EQ(game->GetDialLeft()->GetNeedle()->GetPosition().y, 35.0f);
    // Tiles are pieces and objects both.
    EXPECT_EQ(game->GetPieces().size(), 14u);
    EXPECT_EQ(game->GetObjects().size(), 24u);
}

TEST_F(FarOffTest, TilesAfterRightAndWrongKeysAtEachPace)
{
    struct Case {
        int32_t pace;
        bool correct;
        bool lowered;
        const char* look;  // the airship's animation: 0 normal, 1 sputter
        int lookIndex;
    };
    const Case cases[] = {
        {-10, true, true, "sputter", 1}, {-1, true, true, "sputter", 1},   {0, true, false, "normal", 0},
        {1, true, false, "normal", 0},   {-10, false, true, "sputter", 1}, {-1, false, true, "sputter", 1},
        {0, false, false, "sputter", 1}, {1, false, false, "sputter", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pace) + (c.correct ? " right" : " wrong"));
        Build("sail");
        game->SetPace(c.pace);
        if (c.correct)
            game->OnCorrectKey("s");
        else
            game->OnWrongKey("q");
        EXPECT_EQ(Row(game->GetUpcomingTiles()), "   sail___");
        EXPECT_EQ(Row(game->GetTypedTiles()), c.correct ? "___s" : "___q");
        const KTextTile& typed = *game->GetTypedTiles().back();
        EXPECT_EQ(typed.IsWrong(), !c.correct);
        EXPECT_EQ(typed.IsLowered(), c.lowered);
        // It starts at slot 4 of the lower row, 30 px lower when lowered.
        EXPECT_EQ(typed.GetPosition().x, 488.0f);
        EXPECT_EQ(typed.GetPosition().y, c.lowered ? 730.0f : 700.0f);
        EXPECT_EQ(game->GetBlimp()->GetLook(), c.lookIndex) << c.look;
        EXPECT_TRUE(game->GetBlimp()->IsStarted());
        // Only the first ten tiles and the lower row's four are in the rows.
        EXPECT_EQ(game->GetUpcomingTiles().size(), 10u);
        EXPECT_EQ(game->GetTypedTiles().size(), 4u);
        EXPECT_EQ(game->GetPieces().size(), 16u);
        rig.Step(1000);
        // Settled: the upper row from slot 0, the next character at slot 4.
        for (int k = 0; k < kUpcomingTiles; ++k) {
            const TVec2 at = game->GetUpcomingTiles()[static_cast<size_t>(k)]->GetPosition();
            EXPECT_NEAR(at.x, 300.0f + 47.0f * k, 0.01f) << k;
            EXPECT_EQ(at.y, 640.0f);
        }
        EXPECT_EQ(Str(game->GetUpcomingTiles()[4]->GetText()), "a");
        EXPECT_EQ(game->GetTypedTiles().front()->GetPosition().x, 300.0f);
        EXPECT_EQ(game->GetTypedTiles().front()->GetPosition().y, 700.0f);
    }
}

TEST_F(FarOffTest, EatenTilesStayInTheListsHiddenAndPastTheTextTheyAreEmpty)
{
    Build("ab");
    game->OnCorrectKey("a");
    game->OnWrongKey("x");
    rig.Step(500);
    EXPECT_EQ(Row(game->GetUpcomingTiles()), "  ab______");
    EXPECT_EQ(Row(game->GetTypedTiles()), "__ax");
    int eaten = 0;
    for (const auto& piece : game->GetPieces()) {
        const auto* tile = static_cast<const KTextTile*>(piece.get());
        if (tile->GetState() == KTextTile::kEaten) {
            ++eaten;
            EXPECT_FALSE(tile->m_visible);
            EXPECT_EQ(tile->GetRule(), nullptr);
            EXPECT_EQ(tile->GetPosition().x, 300.0f);
            EXPECT_EQ(tile->GetPosition().y, 640.0f);
            EXPECT_EQ(tile->GetLabel()->GetGraphic(), nullptr);
        }
    }
    EXPECT_EQ(eaten, 4);
    EXPECT_EQ(game->GetPieces().size(), 18u);
    // The passes over the objects start past the eaten tiles only: after a
    // longer run every object they skip is hidden and every row tile is met.
    for (int i = 0; i < 30; ++i) {
        game->OnCorrectKey("a");
        rig.Step(20);
    }
    const size_t live = game->GetLiveStart();
    EXPECT_GT(live, 24u);
    for (size_t i = 24; i < live; ++i)
        EXPECT_FALSE(game->GetObjects()[i]->m_visible) << i;
    for (const auto* row : {&game->GetUpcomingTiles(), &game->GetTypedTiles()}) {
        for (const auto& tile : *row) {
            EXPECT_GE(tile->GetObjectIndex(), live);
            EXPECT_EQ(game->GetObjects()[tile->GetObjectIndex()].get(), tile.get());
        }
    }
}

// --- The airship ----------------------------------------------------------------------

TEST_F(FarOffTest, TheAirshipsDropByPace)
{
    struct Case {
        int32_t pace;
        float startDrop;
        float dropAfter2s;
    };
    for (const Case c : {Case{0, 30.0f, 10.0f}, Case{0, 5.0f, 0.0f}, Case{-10, 30.0f, 40.0f}, Case{-1, 30.0f, 60.0f},
                         Case{1, 30.0f, 60.0f}}) {
        SCOPED_TRACE(c.pace);
        Build("sail", false);
        KBlimp& blimp = *game->GetBlimp();
        blimp.SetDrop(c.startDrop);
        blimp.SetPace(c.pace);
        blimp.OnCorrect("s");
        blimp.Update(2000);
        EXPECT_NEAR(blimp.GetDrop(), c.dropAfter2s, 1e-4);
        EXPECT_NEAR(blimp.GetPosition().y, 200.0f + c.dropAfter2s, 1e-4);
        EXPECT_EQ(blimp.GetPosition().x, 600.0f);
        EXPECT_FALSE(blimp.IsFalling());
    }
}

TEST_F(FarOffTest, From150TheAirshipFallsAndAt250ItCrashes)
{
    Build();
    KBlimp& blimp = *game->GetBlimp();
    game->OnCorrectKey("s");
    blimp.SetDrop(149.0f);
    game->SetPace(1);
    rig.Step(100);
    EXPECT_TRUE(blimp.IsFalling());
    // The rhythm back does not save it: it falls 50 px/s while it rises 10.
    game->SetPace(0);
    rig.Step(1000);
    EXPECT_NEAR(blimp.GetDrop(), 192.5f, 1.0f);
    EXPECT_FALSE(game->IsRaceOver());
    rig.Step(1500);
    EXPECT_TRUE(game->IsRaceOver());
    EXPECT_TRUE(blimp.IsCrashed());
    EXPECT_EQ(blimp.GetLook(), 2);
    const float y = blimp.GetPosition().y;
    rig.Step(300);
    EXPECT_FALSE(game->IsFinished());
    EXPECT_EQ(blimp.GetPosition().y, y) << "the splash stays where it is";
    // Keys no longer change the splash.
    game->OnCorrectKey("a");
    EXPECT_EQ(blimp.GetLook(), 2);
    rig.Step(1000);
    EXPECT_TRUE(game->IsFinished()) << "the splash showed its last frame";
}

TEST_F(FarOffTest, AFinishedRaceStopsTheRhythmsEffectButNotAFall)
{
    struct Case {
        bool falling;
        float dropAfter;
    };
    for (const Case c : {Case{false, 100.0f}, Case{true, 150.0f}}) {
        Build();
        KBlimp& blimp = *game->GetBlimp();
        game->OnCorrectKey("s");
        blimp.SetDrop(100.0f);
        if (c.falling)
            game->FailRace();
        game->FinishRace();
        game->SetPace(-10);
        rig.Step(1000);
        EXPECT_NEAR(blimp.GetDrop(), c.dropAfter, 1.5f) << c.falling;
        EXPECT_TRUE(game->GetNorman()->IsFinishing());
        EXPECT_EQ(game->GetEastLand()->GetBaseX(), 1324.0f);
    }
}

TEST_F(FarOffTest, NothingMovesBeforeTheFirstKeyAndAKeyAtTimeZeroStartsAll)
{
    Build();
    rig.Step(3000);
    EXPECT_FALSE(game->IsStarted());
    EXPECT_FALSE(game->GetBlimp()->IsStarted());
    EXPECT_EQ(game->GetWestLand()->GetPosition().x, 512.0f);
    // A fresh voyage typed at game time 0.
    Build();
    ASSERT_EQ(game->GetElapsedTime(), 0);
    game->OnCorrectKey("s");
    EXPECT_TRUE(game->IsStarted());
    EXPECT_TRUE(game->GetBlimp()->IsStarted());
    EXPECT_TRUE(game->GetNorman()->IsStarted());
    rig.Step(1000);
    EXPECT_LT(game->GetWestLand()->GetPosition().x, 512.0f);
    // A wrong first key starts the game, the airship and the west coast only.
    Build();
    game->OnWrongKey("x");
    EXPECT_TRUE(game->IsStarted());
    EXPECT_TRUE(game->GetBlimp()->IsStarted());
    EXPECT_TRUE(game->GetWestLand()->IsStarted());
    EXPECT_FALSE(game->GetEastLand()->IsStarted());
    EXPECT_FALSE(game->GetNorman()->IsStarted());
}

TEST_F(FarOffTest, TheClimbIndicatorStepsAtMostOnceIn500Ms)
{
    Build();
    game->OnCorrectKey("s");
    const TSprite& needle = *game->GetDialRight()->GetNeedle();
    struct Turned {
        int32_t time;
        float turn;
    };
    std::vector<Turned> steps;
    float last = Turn(needle.GetDrawParams().transform);
    auto run = [&](int32_t pace, int ticks) {
        game->SetPace(pace);
        for (int i = 0; i < ticks; ++i) {
            rig.Step(20);
            const float turn = Turn(needle.GetDrawParams().transform);
            if (std::fabs(turn - last) > 1e-4f)
                steps.push_back({game->GetElapsedTime(), turn});
            last = turn;
        }
    };
    // Sinking from the cruising height: the first step compares with 0 (the
    // needle climbs once), then each step sinks, to the mark and no further.
    run(1, 150);
    ASSERT_EQ(steps.size(), 3u);
    EXPECT_GT(steps[0].time, 500);
    const float sinking[] = {-0.3f, 0.0f, 0.3f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(steps[i].turn, sinking[i], 1e-5) << i;
        if (i > 0) {
            EXPECT_GT(steps[i].time - steps[i - 1].time, 500) << i;
        }
    }
    // Rising again: back through level to the climbing mark.
    steps.clear();
    run(0, 150);
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_NEAR(steps[0].turn, 0.0f, 1e-5);
    EXPECT_NEAR(steps[1].turn, -0.3f, 1e-5);
    EXPECT_GT(steps[1].time - steps[0].time, 500);
}

TEST_F(FarOffTest, AVesselsSoundPlaysOnlyWhileItIsOnScreen)
{
    SoundLog sounds;
    Build();
    game->OnCorrectKey("s");
    // Norman starts at x 1000: on screen at once.
    rig.Step(100);
    EXPECT_TRUE(game->IsShipSoundPlaying(1));
    game->FinishRace();
    // Past the left edge at 100 px/s.
    rig.Step(11000);
    EXPECT_FALSE(game->IsShipSoundPlaying(1));
    int plays = 0;
    int stops = 0;
    for (const std::string& line : sounds.lines) {
        plays += line == "play games/faroff/sfx/ship 2.ogg 1000 loop";
        stops += line == "stop all games/faroff/sfx/ship 2.ogg 1000";
    }
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(stops, 1);
}

TEST_F(FarOffTest, AVesselsSoundStopsWithTheVoyage)
{
    SoundLog sounds;
    Build();
    game->OnCorrectKey("s");
    rig.Step(100);
    ASSERT_TRUE(game->IsShipSoundPlaying(1));
    sounds.lines.clear();
    // The screen closes over a vessel still in sight: its engine stops.
    rig.layer->RemoveChild(game);
    std::unique_ptr<TWindow> gone(game);
    gone.reset();
    EXPECT_EQ(sounds.lines, std::vector<std::string>{"stop all games/faroff/sfx/ship 2.ogg 1000"});
}

TEST_F(FarOffTest, TheVoyageEndsWhenTheFarCoastHasPassed)
{
    Build();
    game->OnCorrectKey("s");
    game->FinishRace();
    rig.Step(14700);
    EXPECT_FALSE(game->IsFinished());
    rig.Step(200);
    EXPECT_TRUE(game->IsFinished());
}

TEST_F(FarOffTest, ACrashEndsTheVoyageOnceTheSplashShowsItsLastFrame)
{
    // 0: the splash is missing.
    for (const int frames : {0, 1, 2, 12}) {
        SCOPED_TRACE(frames);
        GameRig own;
        for (const std::string& name : ListedNames()) {
            if (name.find("splash") == std::string::npos)
                own.screen.Stage({name.c_str()});
        }
        own.screen.Stage({"fonts/arial.mvec"});
        if (frames > 0)
            own.StubAnimation("games/faroff/splash", frames, 40, 40, 0xFF2060C0);
        KFarOffGame* voyage = own.AddGame<KFarOffGame>(TSharedString("sail"), 30);
        voyage->Start(own.layer);
        voyage->OnCorrectKey("s");
        voyage->GetBlimp()->SetDrop(250.0f);
        own.Step(20);
        ASSERT_TRUE(voyage->IsRaceOver());
        own.Step(20);
        EXPECT_EQ(voyage->IsFinished(), frames <= 1);
        // A stub's frames show 60 ms apart.
        own.Step(60 * static_cast<uint32_t>(frames) + 100);
        EXPECT_TRUE(voyage->IsFinished());
    }
}

TEST_F(FarOffTest, AVoyageOpensTheListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    game_test::OpenWatch watch(rig.screen.assets.Path(), {"games/faroff", "games/faroff/sfx"});
    SoundLog sounds;
    Build();
    game->OnCorrectKey("s");
    game->SetPace(-1);
    game->OnCorrectKey("a");
    game->FailRace();
    for (int i = 0; i < 60; ++i) {
        rig.Step(100);
        rig.DrawFrame();
    }
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(watch.Opened(), std::set<std::string>(listed.begin(), listed.end()));
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    // Nor does drawing a frame log anything (the gauge's needle asked for a
    // 2D pass inside the game's, which logs a line every frame).
    for (const char* bad : {"cannot load", "lua_resume error", "Begin2d called"})
        EXPECT_EQ(rig.screen.rig.log.Text().find(bad), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees ---------------------------------------------------------------

class FarOffFrameTest : public FarOffTest {
protected:
    FarOffFrameTest()
    {
        Stage("games/faroff/background.png");
        auto scene = std::make_unique<TImage>();
        scene->SetPosition(0, 0);
        scene->SetSize(1024, 768);
        scene->SetImage(TTexture::Get("games/faroff/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(scene), false);
    }
    // The text's next characters, 150 ms apart, every `wrongEvery`th typed
    // wrong, the pace for each from `paces` in turn.
    void Type(const std::string& text, int wrongEvery, const std::vector<int32_t>& paces)
    {
        for (size_t i = 0; i < text.size(); ++i) {
            game->SetPace(paces[i % paces.size()]);
            if (wrongEvery > 0 && static_cast<int>(i) % wrongEvery == wrongEvery - 1)
                game->OnWrongKey("q");
            else
                game->OnCorrectKey(std::string(1, text[i]).c_str());
            rig.Step(150);
        }
    }
};

TEST_F(FarOffFrameTest, MidRace)
{
    Build("over the sea to the far shore we sail");
    Type("over the sea to t", 6, {0, 0, 0, -1, 0, 1});
    rig.Step(300);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "faroff_midrace", "games"));
}

TEST_F(FarOffFrameTest, TheCrash)
{
    Build("over the sea to the far shore we sail");
    Type("over th", 0, {-10});
    game->FailRace();
    for (int i = 0; i < 400 && !game->IsRaceOver(); ++i)
        rig.Step(20);
    ASSERT_TRUE(game->IsRaceOver());
    rig.Step(360);  // the splash half way
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "faroff_crash", "games"));
}

}  // namespace
