// The space game on the games' harness: the scene it builds and the
// generator's order, what typed keys do (shots, new junk, the word count, the
// ticker, the words-per-minute figure), hits and the health segments, the two
// endings and the finished flag, the beam's lines (and none from a frame
// without muzzles), the names it opens, and golden frames on the staged art.
#include "games/space/space_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/framework/movement_rules.h"
#include "games/space/space_pieces.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/space/space_test_support.h"
#include "tests/platform/raster_test_util.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// Prefix of every sound this game plays; Played glues it to a name so that, for example, "explode"
// becomes "play games/spacejunk/sfx/explode.ogg 1000", the exact line the sound log is compared
// against.
const char kSfx[] = "games/spacejunk/sfx/";

// Copies exactly Length() characters starting at CStr(), so the result never runs past the
// string's stated length.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

std::string Played(const char* name)
{
    return std::string("play ") + kSfx + name + ".ogg 1000";
}

// The picture a graphic shows, as its file name.
std::string Picture(const KObject& object)
{
    if (!object.GetGraphic() || !object.GetGraphic()->GetTexture())
        return "";
    return Str(object.GetGraphic()->GetTexture()->GetFileName());
}

class SpaceGameTest : public ::testing::Test {
protected:
    // Every test here runs on stub art; the two strings are set so the WPM unit label and the
    // health label have text to look up.
    SpaceGameTest()
    {
        space_test::StubArt(rig);
        rig.screen.SetStrings({{"words_per_minute_abbreviation", "WPM"}, {"games_health", "Health"}});
    }

    // Each call makes a fresh session and game. The WPM of 17 is what the figure shows once a key
    // refreshes it. Callers that build twice delete the layer's children first, since the earlier
    // game was handed the raw pointer of the session this call replaces.
    KSpaceGame* Build(const std::string& text = "ab cd ef gh ij kl mn op qr st")
    {
        session = rig.Session(text);
        session->SetWpm(17);
        game = rig.AddGame<KSpaceGame>(TSharedString("unused"), 40, session.get());
        return game;
    }
    // Each character of `keys` as a correct key, "!" as a wrong one.
    void Type(const std::string& keys)
    {
        for (char key : keys) {
            if (key == '!')
                game->OnWrongKey("x");
            else
                game->OnCorrectKey(TSharedString(&key, 1));
        }
    }
    // Counts log lines equal to `line` exactly, so "explode" and "shoot explode" are told apart.
    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }

    GameRig rig;
    SoundLog sounds;
    std::unique_ptr<CClsRmBase> session;
    KSpaceGame* game = nullptr;
};

// --- The scene -------------------------------------------------------------------

TEST_F(SpaceGameTest, TheSceneAndTheGeneratorsOrder)
{
    // What the generator gives after the harness's seed: the planet's
    // picture, its y, its x; the junk's picture, edge and coordinate.
    TPlatform* platform = TPlatform::Get();
    // The first seeding reads the six draws ahead of time; the second puts the generator back so
    // Build takes the very same draws in the same order.
    platform->SeedRandom(1);
    uint32_t r[6];
    for (uint32_t& value : r)
        value = platform->Random();
    platform->SeedRandom(1);
    Build("ab\ncd\nef");

    // The session's line feeds become blanks in the game's text.
    EXPECT_EQ(Str(game->GetText()), "ab cd ef");
    EXPECT_EQ(Str(session->GetText()), "ab cd ef") << "the session types what the ticker shows";

    const char* const planets[] = {"blueplanet", "greenplanet", "orangeplanet"};
    // The planet's picture is chosen by r[0] % 3: a draw of 7, for example, gives index 1,
    // "greenplanet".
    EXPECT_NE(Picture(*game->GetPlanet()).find(planets[r[0] % 3]), std::string::npos) << Picture(*game->GetPlanet());
    EXPECT_EQ(game->GetPlanet()->GetPosition().y, static_cast<float>(r[1] % 800));
    EXPECT_EQ(game->GetPlanet()->GetPosition().x, static_cast<float>(r[2] % 1200));

    const char* const junk[] = {"asteroid01", "asteroid02", "sat01", "sat02", "sat03", "sat04"};
    ASSERT_EQ(game->GetJunk().size(), 1u);
    EXPECT_NE(Picture(*game->GetCurrentJunk()).find(junk[r[3] % 6]), std::string::npos);
    // Edge 0 puts the junk just above the top (y -20, x below 1024); edge 1 just past the right (x
    // 1044); edge 2 just past the left (x -20). For example, edge 1 with r[5] = 900 starts at
    // (1044, 132).
    const uint32_t edge = r[4] % 3;
    const TVec2 start = game->GetCurrentJunk()->GetStart();
    const TVec2 expected = edge == 0   ? TVec2(static_cast<float>(r[5] % 1024), -20.0f)
                           : edge == 1 ? TVec2(1044.0f, static_cast<float>(r[5] % 768))
                                       : TVec2(-20.0f, static_cast<float>(r[5] % 768));
    EXPECT_EQ(start.x, expected.x);
    EXPECT_EQ(start.y, expected.y);
    // From its first frame the ship aims at where the first junk starts.
    EXPECT_NEAR(game->GetShip()->GetTargetAngle(), KSpaceShip::AngleTowards(start.x, start.y), 1e-6f);

    // The ship first, then the junk: the ship is drawn over it.
    ASSERT_EQ(game->GetObjects().size(), 2u);
    EXPECT_EQ(game->GetObjects()[0], game->GetShip());
    EXPECT_EQ(game->GetObjects()[1], game->GetCurrentJunk());

    // Fixed places of the panel's labels, the three health segments and the panel.
    struct Place {
        const char* what;
        const KObject* object;
        float x;
        float y;
    } const places[] = {
        {"number", game->GetWpmLabel().get(), 119.0f, 667.0f},
        {"unit", game->GetUnitLabel().get(), 117.0f, 706.0f},
        {"health", game->GetHealthLabel().get(), 887.0f, 679.0f},
        {"green", game->GetSegments()[0].get(), 877.0f, 706.0f},
        {"yellow", game->GetSegments()[1].get(), 897.0f, 706.0f},
        {"red", game->GetSegments()[2].get(), 917.0f, 706.0f},
        {"panel", game->GetPanel().get(), 512.0f, 602.0f},
    };
    for (const Place& p : places) {
        SCOPED_TRACE(p.what);
        EXPECT_EQ(p.object->GetPosition().x, p.x);
        EXPECT_EQ(p.object->GetPosition().y, p.y);
    }
    // The figure reads "0" until a key refreshes it.
    EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), "0");
    EXPECT_NE(Picture(*game->GetSegments()[0]).find("greenfull.png"), std::string::npos);
}

// --- Keys ------------------------------------------------------------------------

TEST_F(SpaceGameTest, EverySecondWordShootsAndMakesNewJunk)
{
    // Each space ends a word, and every second word fires a shot and brings new junk, resetting
    // the count. "ab cd ef " traced: the space after "cd" fires one shot (junk 2, count 0) and the
    // one after "ef" leaves the count at 1. The ticker counts all 9 keys. "ab cd" has one space
    // only: one word, no shot.
    struct Case {
        const char* keys;  // "!" a wrong key
        int hitsFirst;     // TakeHit calls before the keys
        size_t shots;
        size_t junk;
        int words;
        int ticker;  // keys the ticker recorded
        const char* wpm;
    } const cases[] = {
        {"abc", 0, 0, 1, 0, 3, "17"},
        {"ab cd", 0, 0, 1, 1, 5, "17"},
        {"ab cd ", 0, 1, 2, 0, 6, "17"},
        {"ab cd ef gh ", 0, 2, 3, 0, 12, "17"},
        {"ab cd ef ", 0, 1, 2, 1, 9, "17"},
        // Wrong keys only refresh the figure; the ticker never shows them.
        {"!!a!", 0, 0, 1, 0, 1, "17"},
        {"!", 0, 0, 1, 0, 0, "17"},
        // After the fourth hit keys are ignored.
        {"ab cd ef gh ", 4, 0, 1, 0, 0, "0"},
        {"ab cd ef gh ", 3, 2, 3, 0, 12, "17"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys + std::string(" after ") + std::to_string(c.hitsFirst) + " hits");
        Build();
        for (int i = 0; i < c.hitsFirst; ++i)
            game->TakeHit();
        Type(c.keys);
        EXPECT_EQ(game->GetShip()->GetShots().size(), c.shots);
        EXPECT_EQ(game->GetJunk().size(), c.junk);
        // The objects are the ship plus every junk ever made, so there is one more object than
        // there is junk.
        EXPECT_EQ(game->GetObjects().size(), c.junk + 1);
        EXPECT_EQ(game->GetCurrentJunk(), game->GetJunk().back());
        EXPECT_EQ(game->GetWordsSinceJunk(), c.words);
        EXPECT_EQ(game->GetTicker()->GetCount(), c.ticker);
        EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), c.wpm);
        EXPECT_EQ(game->GetWpmLabel()->GetPosition().x, 119.0f);
        EXPECT_EQ(game->GetWpmLabel()->GetPosition().y, 667.0f);
        // One "shoot explode" sound for each shot, and the beam is on once any shot was fired.
        EXPECT_EQ(Count(Played("shoot explode")), static_cast<int>(c.shots));
        EXPECT_EQ(game->IsBeamOn(), c.shots > 0);
        // Empties the log and the layer so the next Build starts from nothing.
        sounds.lines.clear();
        rig.layer->DeleteChildren();
    }
}

TEST_F(SpaceGameTest, AShotAimsAtTheJunkWhereItWasAndOnlyAtFlyingJunk)
{
    // The junk is moved first so the shot's target is a known point.
    Build();
    std::shared_ptr<KSpaceJunk> first = game->GetCurrentJunk();
    first->SetPosition(300.0f, 100.0f, 0);
    Type("ab cd ");
    ASSERT_EQ(game->GetShip()->GetShots().size(), 1u);
    // The shot goes at the junk that was current when the second word ended, and the beam ends at
    // where that junk stood.
    EXPECT_EQ(game->GetShip()->GetShots()[0], first);
    EXPECT_EQ(game->GetBeamTarget().x, 300.0f);
    EXPECT_EQ(game->GetBeamTarget().y, 100.0f);
    // With the shot ordered, the ship turns toward the replacement junk.
    const TVec2 next = game->GetCurrentJunk()->GetPosition();
    EXPECT_NEAR(game->GetShip()->GetTargetAngle(), KSpaceShip::AngleTowards(next.x, next.y), 1e-6f);

    // The current junk exploding (or hidden): no shot, but a new junk.
    game->GetCurrentJunk()->Explode();
    Type("ef gh ");
    EXPECT_EQ(game->GetShip()->GetShots().size(), 1u);
    EXPECT_EQ(game->GetJunk().size(), 3u);
    // Hidden current junk likewise takes no shot and still gets a successor: four in all.
    game->GetCurrentJunk()->m_visible = false;
    Type("ij kl ");
    EXPECT_EQ(game->GetShip()->GetShots().size(), 1u);
    EXPECT_EQ(game->GetJunk().size(), 4u);
}

// --- Hits ------------------------------------------------------------------------

TEST_F(SpaceGameTest, HitsDarkenTheSegmentsAndTheFourthDestroysTheShip)
{
    Build();
    // The first three hits darken the green, yellow and red segments in turn without moving them;
    // the fourth darkens nothing and explodes the ship.
    struct Step {
        int segment;  // the segment that goes dark; -1: none
        const char* picture;
        float x;
    } const steps[] = {
        {0, "greenempty", 877.0f},
        {1, "yellowempty", 897.0f},
        {2, "redempty", 917.0f},
        {-1, nullptr, 0.0f},
    };
    for (int hit = 1; hit <= 4; ++hit) {
        SCOPED_TRACE(hit);
        const Step& s = steps[hit - 1];
        game->TakeHit();
        EXPECT_EQ(game->GetHits(), hit);
        if (s.segment >= 0) {
            const KObject& segment = *game->GetSegments()[s.segment];
            EXPECT_NE(Picture(segment).find(s.picture), std::string::npos) << Picture(segment);
            EXPECT_EQ(segment.GetPosition().x, s.x);
            EXPECT_EQ(segment.GetPosition().y, 706.0f);
        }
        EXPECT_EQ(game->IsDestroyed(), hit == 4);
        EXPECT_EQ(game->GetShip()->GetState() == KSpaceShip::kExploded, hit == 4);
    }
    // The red segment stays dark after the fourth hit.
    EXPECT_NE(Picture(*game->GetSegments()[2]).find("redempty"), std::string::npos);
}

TEST_F(SpaceGameTest, JunkThatReachesTheShipHitsIt)
{
    // Level with (512, 309) and 80 px aside: not yet; within 75 px on both
    // axes at once: a hit.
    struct Case {
        float x;
        float y;
        bool hit;
    } const cases[] = {
        {592.0f, 309.0f, false}, {432.0f, 309.0f, false}, {512.0f, 229.0f, false},
        {586.9f, 309.0f, true},  {438.0f, 240.0f, true},  {580.0f, 230.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        Build();
        std::shared_ptr<KSpaceJunk> junk = game->GetCurrentJunk();
        junk->SetPosition(c.x, c.y, 0);
        // No time passes: the rule does not move it.
        game->Update(0);
        EXPECT_EQ(junk->GetState() == KSpaceJunk::kExploding, c.hit);
        EXPECT_EQ(game->GetHits(), c.hit ? 1 : 0);
        // A hit also brings new junk.
        EXPECT_EQ(game->GetJunk().size(), c.hit ? 2u : 1u);
        EXPECT_EQ(Count(Played("explode")), c.hit ? 1 : 0);
        if (c.hit) {
            // After a hit the ship turns toward the new junk.
            const TVec2 next = game->GetCurrentJunk()->GetPosition();
            EXPECT_NEAR(game->GetShip()->GetTargetAngle(), KSpaceShip::AngleTowards(next.x, next.y), 1e-6f);
        }
        sounds.lines.clear();
        rig.layer->DeleteChildren();
    }
}

TEST_F(SpaceGameTest, JunkFliesFromTheFirstUpdateAndOnlyTheCurrentOneMoves)
{
    Build();
    std::shared_ptr<KSpaceJunk> first = game->GetCurrentJunk();
    const TVec2 start = first->GetPosition();
    game->Update(1000);
    const TVec2 moved = first->GetPosition();
    // Between game time 0 and 1000 the junk covers GetSpeed() pixels, so the speed is in pixels a
    // second of game time.
    EXPECT_NEAR(std::hypot(moved.x - start.x, moved.y - start.y), first->GetSpeed(), 0.01f);
    // Two words: a shot is ordered and a new junk comes; the old one stays
    // still until the ship's update explodes it.
    Type("ab cd ");
    std::shared_ptr<KSpaceJunk> second = game->GetCurrentJunk();
    game->Update(1500);
    EXPECT_EQ(first->GetState(), KSpaceJunk::kExploding);
    // Between 1000 and 1500 the old junk did not fly on; it moved only by the explosion's shift of
    // -100 on each axis.
    EXPECT_EQ(first->GetPosition().x, moved.x - 100.0f) << "only the blast's shift";
    EXPECT_EQ(first->GetPosition().y, moved.y - 100.0f);
    // The new current junk has already left its start.
    EXPECT_NE(second->GetPosition().x, second->GetStart().x);
}

// --- Endings ---------------------------------------------------------------------

TEST_F(SpaceGameTest, WonAndDestroyed)
{
    // SetWon after the ship was destroyed does nothing.
    Build();
    // Four hits destroy the ship, so the later SetWon neither ends the game as won nor plays the
    // zoom sound.
    for (int i = 0; i < 4; ++i)
        game->TakeHit();
    game->SetWon();
    EXPECT_FALSE(game->IsWon());
    EXPECT_EQ(game->GetShip()->GetState(), KSpaceShip::kExploded);
    EXPECT_EQ(Count(Played("zoom away")), 0);
    rig.layer->DeleteChildren();

    // SetDestroyed after SetWon still explodes the ship.
    Build();
    game->SetWon();
    EXPECT_TRUE(game->IsWon());
    // Winning sends the ship flying away with one zoom sound; destroying it afterwards still
    // explodes it and plays one "explode".
    EXPECT_EQ(game->GetShip()->GetState(), KSpaceShip::kFlyingAway);
    EXPECT_EQ(Count(Played("zoom away")), 1);
    game->SetDestroyed();
    EXPECT_TRUE(game->IsDestroyed());
    EXPECT_EQ(game->GetShip()->GetState(), KSpaceShip::kExploded);
    EXPECT_EQ(Count(Played("explode")), 1);
}

TEST_F(SpaceGameTest, FinishedInTheFirstUpdatePastTheEnding)
{
    // Counted from the ending at 500: a destroyed ship finishes after 1000 ms and a won one after
    // 2000 ms. For won, updates up to 2500 leave it unfinished and 2520 sets the flag.
    struct Case {
        bool won;
        int32_t ms;
    } const cases[] = {{false, 1000}, {true, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.won ? "won" : "destroyed");
        Build();
        game->Update(500);
        if (c.won)
            game->SetWon();
        else
            game->SetDestroyed();
        // Once ended no hit is tested: junk at the ship stays as it is.
        game->GetCurrentJunk()->SetPosition(512.0f, 309.0f, 0);
        for (int32_t t = 520; t <= 500 + c.ms; t += 20) {
            game->Update(t);
            ASSERT_FALSE(game->m_bFinished) << t;
        }
        // The junk parked on the ship during the ending caused no hit.
        EXPECT_EQ(game->GetHits(), 0);
        game->Update(500 + c.ms + 20);
        EXPECT_TRUE(game->m_bFinished);
        game->Update(500 + c.ms + 40);
        EXPECT_TRUE(game->m_bFinished) << "it stays set";
        rig.layer->DeleteChildren();
    }
}

// --- The beam --------------------------------------------------------------------

TEST_F(SpaceGameTest, TheBeamRunsFromBothMuzzlesForTwoHundredMilliseconds)
{
    Build();
    // A known target point for the beam's end.
    game->GetCurrentJunk()->SetPosition(700.0f, 100.0f, 0);
    EXPECT_TRUE(game->BeamLines().empty()) << "off before a shot";
    Type("ab cd ");
    // The muzzles are fixed points on the ship, carried through its current transform into screen
    // coordinates.
    const TMat3 transform = game->GetShip()->m_transform.transform;
    const TVec2 left = space_test::Through(space_test::kLeftGunX, space_test::kLeftGunY, transform);
    const TVec2 right = space_test::Through(space_test::kRightGunX, space_test::kRightGunY, transform);
    const TVec2 target(700.0f, 100.0f);
    // Each muzzle gets a full red core line and two fainter lines shifted one pixel each way along
    // both axes.
    const TVec2 one(1.0f, 1.0f);
    struct Line {
        TVec2 from;
        TVec2 to;
        uint32_t colour;  // 0xAARRGGBB
    } const expected[] = {
        {left, target, 0xFFFF0000u},
        {left + one, target + one, 0x9B9B1900u},
        {left - one, target - one, 0x9B9B1900u},
        {right, target, 0xFFFF0000u},
        {right + one, target + one, 0x9B9B1900u},
        {right - one, target - one, 0x9B9B1900u},
    };
    const std::vector<KSpaceGame::TBeamLine> lines = game->BeamLines();
    ASSERT_EQ(lines.size(), 6u);
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        // Start points come through a float transform, so they are compared to within 1e-3; end
        // points are the junk's position exactly.
        EXPECT_NEAR(lines[i].from.x, expected[i].from.x, 1e-3f);
        EXPECT_NEAR(lines[i].from.y, expected[i].from.y, 1e-3f);
        EXPECT_EQ(lines[i].to.x, expected[i].to.x);
        EXPECT_EQ(lines[i].to.y, expected[i].to.y);
        EXPECT_EQ(lines[i].colour.GetValue(), expected[i].colour);
    }
    // The shot came at game time 0. At 200 ms the beam is still on; it goes off only once more
    // than 200 ms have passed.
    game->Update(200);
    EXPECT_TRUE(game->IsBeamOn()) << "200 ms is not past";
    game->Update(201);
    EXPECT_FALSE(game->IsBeamOn());
    EXPECT_TRUE(game->BeamLines().empty());
}

TEST_F(SpaceGameTest, AFrameWithoutMuzzlesDrawsNoBeam)
{
    // The explosion's frames name no muzzles: destroyed while the beam is on
    // (it no longer times out), the ship draws no beam from them.
    Build();
    Type("ab cd ");
    ASSERT_EQ(game->BeamLines().size(), 6u);
    game->SetDestroyed();
    game->Update(500);
    EXPECT_TRUE(game->IsBeamOn());
    EXPECT_TRUE(game->BeamLines().empty());
    // Drawn all the same.
    rig.DrawFrame();
}

// --- What it opens ---------------------------------------------------------------

TEST_F(SpaceGameTest, ItOpensTheListedNames)
{
    // Every name it asks for is in the list and staged by the build.
    Build();
    // Drives every path: a shot, four hits, a win (ignored after the hits), a destruction, and 300
    // ms of updates.
    Type("ab cd ");
    for (int i = 0; i < 4; ++i)
        game->TakeHit();
    game->SetWon();
    game->SetDestroyed();
    rig.Step(300);
    std::vector<std::string> listed;
    // Labels are left out; pictures are turned into their file names before the check.
    for (const space_test::OpenedName& row : space_test::OpenedNames()) {
        if (row.kind != "label")
            listed.push_back(row.kind == "picture" ? space_test::PictureFile(row.name) : row.name);
    }
    // Every listed name must exist as a file under the asset folder.
    for (const std::string& name : listed)
        EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/" + name)) << name;
    for (const std::string& line : sounds.lines) {
        EXPECT_EQ(line.rfind("missing", 0), std::string::npos) << line;
        // Takes the text between the first and the last space: "play games/spacejunk/sfx/shoot
        // explode.ogg 1000" gives "games/spacejunk/sfx/shoot explode.ogg", inner spaces kept.
        const std::string name = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
    // No load failures and no missing string lookups were logged during the whole run.
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
    EXPECT_FALSE(rig.screen.rig.log.Has("Missing string")) << rig.screen.rig.log.Text();
}

// --- What a player sees ----------------------------------------------------------

class SpaceSceneTest : public ::testing::Test {
protected:
    // Unlike the stub fixture, this one stages the real art and strings and starts the game on the
    // layer, so frames can be matched against golden images.
    SpaceSceneTest()
    {
        space_test::StageArt(rig);
        rig.screen.UseStagedStrings();
        session = rig.Session("the ship turns to face the junk as it comes in from the edge of space");
        session->SetWpm(23);
        game = rig.AddGame<KSpaceGame>(TSharedString(), 40, session.get());
        game->Start(rig.layer);
    }
    // 60 ms of stepping after each key.
    void Type(const std::string& keys)
    {
        for (char key : keys) {
            game->OnCorrectKey(TSharedString(&key, 1));
            rig.Step(60);
        }
    }
    bool Matches(const char* name) { return raster_test::MatchesGolden(rig.DrawFrame(), name, "games"); }

    GameRig rig;
    std::unique_ptr<CClsRmBase> session;
    KSpaceGame* game = nullptr;
};

TEST_F(SpaceSceneTest, GoldenFrames)
{
    // After three seconds the first junk is well on its way in.
    rig.Step(3000);
    EXPECT_TRUE(Matches("space_junk_flying"));
    // A shot with its beam, just after the shot lands.
    Type("the ship ");
    rig.Step(20);
    ASSERT_TRUE(game->IsBeamOn());
    EXPECT_TRUE(Matches("space_shot"));
    // Two hits taken.
    game->TakeHit();
    game->TakeHit();
    // 400 ms of stepping after the two hits, before the frame is matched.
    rig.Step(400);
    EXPECT_TRUE(Matches("space_two_hits"));
    // The fly-away.
    game->SetWon();
    // 300 ms into the fly-away.
    rig.Step(300);
    EXPECT_TRUE(Matches("space_fly_away"));
}

}  // namespace
