// The shark race on the staged art, built at game time 0 and updated by hand
// every 20 ms: the first key, the creatures a correct key may set off, the
// splats, the radar, the countdown and the two ends, what it opens, and
// what a player sees.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/random.h"
#include "games/framework/game_text.h"
#include "games/shark/shark_sea_life.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/shark/shark_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

namespace {

using namespace TolvaGames;
using shark_test::SharkRig;

std::string Text(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The countdown's label as shown.
std::string Clock(KSharkGame& game)
{
    return Text(game.GetCountdown()->GetLabel()->GetText());
}

// Updates the race every `step` ms (the tick: 20) from `from` to `to`
// (both game times).
void Race(KSharkGame& game, int32_t from, int32_t to, int32_t step = 20)
{
    for (int32_t t = from + step; t <= to; t += step)
        game.Update(t);
}

// A seed of the C generator whose first draw % 100 is `r`.
uint32_t SeedFor(int r)
{
    for (uint32_t seed = 1;; ++seed) {
        SeedCRand(seed);
        if (CRand() % 100 == r) {
            SeedCRand(seed);
            return seed;
        }
    }
}

TEST(SharkGameTest, TheRaceWaitsForItsFirstKeyWithTheThemePlaying)
{
    SharkRig shark("the shark\nswims by\n");
    KSharkGame& game = *shark.game;
    EXPECT_EQ(Text(shark.session->GetText()), "the shark swims by ") << "line feeds made blanks";
    EXPECT_EQ(shark.TakeSounds(), std::vector<std::string>{"play games/shark/sfx/shark theme.ogg 1001"});
    EXPECT_EQ(Clock(game), "2:30");
    EXPECT_FALSE(game.GetLoseAnimation()->m_visible);
    EXPECT_FALSE(game.GetWinAnimation()->m_visible);
    EXPECT_EQ(game.GetWater()->GetPosition(), TVec2(398.0f, 222.0f));

    // Game time 0 is a normal time for updates: nothing moves before a key.
    Race(game, -20, 3000);
    EXPECT_FALSE(game.IsStarted());
    EXPECT_FLOAT_EQ(game.GetRadar()->GetDistance(), 182.5f);
    EXPECT_EQ(game.GetWater()->GetPictureIndex(), 1);
    EXPECT_EQ(Clock(game), "2:30");
}

TEST(SharkGameTest, AWrongFirstKeyStartsTheRaceAndLaysASplat)
{
    // Seeded with 1: the first draws are 41, 18467, 6334 and 26500.
    SharkRig shark;
    KSharkGame& game = *shark.game;
    shark.TakeSounds();
    game.OnWrongKey("x");
    EXPECT_TRUE(game.IsStarted());
    EXPECT_EQ(shark.TakeSounds(), std::vector<std::string>{"play games/shark/sfx/splat.ogg 1000"});
    ASSERT_EQ(game.GetSplats().size(), 1u);
    const KSplat& splat = *game.GetSplats()[0];
    EXPECT_STREQ(splat.GetPictureName(), "seahorsesplat");
    EXPECT_EQ(splat.GetPosition(), TVec2(623.0f, 404.0f));
    EXPECT_FLOAT_EQ(splat.GetAngle(), 220.0f / 6.2f);
    const TMat3& turn = splat.GetGraphic()->GetDrawParams().transform;
    EXPECT_NEAR(turn.m[0].x, std::cos(220.0f / 6.2f), 1e-5);
    EXPECT_NEAR(turn.m[0].y, std::sin(220.0f / 6.2f), 1e-5);

    // The countdown runs from the wrong key; the ticker shows it in red.
    Race(game, 0, 500);
    EXPECT_EQ(Clock(game), "2:29");
    EXPECT_EQ(game.GetTicker()->GetCount(), 1);
}

TEST(SharkGameTest, ACorrectKeyNowAndThenSetsACreatureSwimming)
{
    SharkRig shark;
    KSharkGame& game = *shark.game;
    shark.TakeSounds();
    const char* const kFish = "play games/shark/sfx/fish swim by.ogg 1000";
    const char* const kShark = "play games/shark/sfx/Shark swim by.ogg 1000";
    struct Case {
        int r;
        std::shared_ptr<KObject> swimmer;  // set off by it; null: none
        std::vector<std::string> sounds;
    };
    const std::vector<Case> cases = {
        {99, nullptr, {}},
        {6, nullptr, {}},
        {2, nullptr, {kFish}},
        {0, game.GetSchool(), {kFish}},
        {1, game.GetRay(), {kFish}},
        {3, game.GetWhale(), {kFish}},
        {4, game.GetSeahorse(), {kFish}},
        {5, game.GetShark(), {kShark}},
    };
    auto active = [&] {
        return std::vector<bool>{game.GetSchool()->IsActive(), game.GetRay()->IsActive(), game.GetWhale()->IsActive(),
                                 game.GetSeahorse()->IsActive(), game.GetShark()->IsActive()};
    };
    const std::vector<std::shared_ptr<KObject>> order = {game.GetSchool(), game.GetRay(), game.GetWhale(),
                                                         game.GetSeahorse(), game.GetShark()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.r);
        std::vector<bool> expected = active();
        for (size_t i = 0; i < order.size(); ++i)
            expected[i] = expected[i] || order[i] == c.swimmer;
        SeedFor(c.r);
        game.OnCorrectKey("a");
        EXPECT_EQ(active(), expected);
        EXPECT_EQ(shark.TakeSounds(), c.sounds);
    }
    // Every correct key reached the ticker and the radar.
    EXPECT_EQ(game.GetTicker()->GetCount(), static_cast<int>(cases.size()));
    EXPECT_FLOAT_EQ(game.GetRadar()->GetDistance(), 182.5f - 0.075f * static_cast<float>(cases.size()));
}

TEST(SharkGameTest, TheRadarTicksEvery120MsAndCorrectKeysPushTheSharkBack)
{
    SharkRig shark;
    KSharkGame& game = *shark.game;
    const KSharkdar& radar = *game.GetRadar();
    struct Case {
        int32_t until;  // updates every 20 ms up to here
        int keys;       // correct keys then
        int ticks;      // radar ticks so far
        int correct;    // correct keys so far
    };
    // The first tick after more than 100 ms: every sixth update.
    const Case cases[] = {{0, 1, 0, 1}, {100, 0, 0, 1}, {120, 0, 1, 1}, {1200, 3, 10, 4}, {1800, 0, 15, 4}};
    int32_t t = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.until);
        Race(game, t, c.until);
        t = c.until;
        for (int i = 0; i < c.keys; ++i)
            game.OnCorrectKey("a");
        EXPECT_NEAR(radar.GetDistance(), 182.5f + 0.075f * static_cast<float>(c.ticks - c.correct), 1e-4);
        EXPECT_EQ(radar.GetSideView()->GetPosition(), TVec2(radar.GetDistance(), 41.0f));
        // The front view stays centred in its scope and grows about it.
        const TMat3& front = radar.GetFrontView()->m_transform.transform;
        EXPECT_EQ(radar.GetFrontView()->GetPosition(), TVec2(805.0f, 25.0f));
        const double scale = 0.25 * std::pow(1.0005, c.ticks) * std::pow(0.9995, c.correct);
        EXPECT_NEAR(front.m[0].x, scale, 1e-6);
        EXPECT_NEAR(front.m[1].y, scale, 1e-6);
    }
}

TEST(SharkGameTest, TheCountdownRunningOutLosesTheRace)
{
    SharkRig shark;
    KSharkGame& game = *shark.game;
    game.OnWrongKey("x");
    game.OnWrongKey("y");
    shark.TakeSounds();
    // Long strides to the last second, then the tick.
    Race(game, 0, 149000, 1000);
    Race(game, 149000, 149980);
    EXPECT_FALSE(game.IsLost());
    EXPECT_FALSE(game.GetLoseAnimation()->m_visible);
    EXPECT_TRUE(shark.TakeSounds().empty());
    // Expired at 150 s (the countdown sums its steps in floats: one update
    // late at most).
    int32_t end = 149980;
    while (!game.IsLost() && end < 150100)
        game.Update(end += 20);
    EXPECT_GE(end, 150000);
    EXPECT_LE(end, 150020);
    ASSERT_TRUE(game.IsLost());
    EXPECT_FALSE(game.IsWon());
    EXPECT_TRUE(game.GetLoseAnimation()->m_visible);
    EXPECT_FALSE(game.GetWinAnimation()->m_visible);
    EXPECT_EQ(shark.TakeSounds(), (std::vector<std::string>{"stop all games/shark/sfx/shark theme.ogg 1001",
                                                            "play games/shark/sfx/Shark Lose.ogg 1001"}));

    // The radar and the countdown stop; the rest plays on; finished on the
    // first update more than 5000 ms after the end.
    const float distance = game.GetRadar()->GetDistance();
    Race(game, end, end + 5000);
    EXPECT_FALSE(game.IsFinished());
    EXPECT_FLOAT_EQ(game.GetRadar()->GetDistance(), distance);
    EXPECT_EQ(Clock(game), "0:00");
    EXPECT_EQ(game.GetLoseAnimation()->GetPictureIndex(), 6);
    game.Update(end + 5020);
    EXPECT_TRUE(game.IsFinished());
    EXPECT_TRUE(shark.TakeSounds().empty()) << "the lose sound once";
}

TEST(SharkGameTest, AWonRaceShowsTheTreasureAndFinishesFiveSecondsLater)
{
    SharkRig shark;
    KSharkGame& game = *shark.game;
    game.OnCorrectKey("a");
    Race(game, 0, 1000);
    shark.TakeSounds();
    game.SetWon();
    EXPECT_TRUE(game.IsWon());
    EXPECT_TRUE(game.GetWinAnimation()->m_visible);
    EXPECT_EQ(shark.TakeSounds(), (std::vector<std::string>{"stop all games/shark/sfx/shark theme.ogg 1001",
                                                            "play games/shark/sfx/Shark win.ogg 1001"}));
    // The treasure was made at time 0: its first update steps at once; it
    // ends on its sixth and seventh pictures by turns.
    game.Update(1020);
    EXPECT_EQ(game.GetWinAnimation()->GetPictureIndex(), 2);
    const std::string clock = Clock(game);
    Race(game, 1020, 6000);
    EXPECT_FALSE(game.IsFinished()) << "5000 ms since the update before the end was seen";
    EXPECT_EQ(Clock(game), clock);
    game.Update(6020);
    EXPECT_TRUE(game.IsFinished());
    EXPECT_EQ(game.GetWinAnimation()->GetPictureIndex() >= 6, true);
}

TEST(SharkGameTest, TheEndCountsWrapSafeTimes)
{
    // The first key comes just before the game time wraps round: the end
    // still comes on the first update more than 5000 ms on.
    SharkRig shark;
    KSharkGame& game = *shark.game;
    shark.rig.MoveTimer(0x7FFFFC18u);  // 1000 ms before the wrap
    int32_t t = game.GetElapsedTime();
    game.OnCorrectKey("a");
    game.SetWon();
    int updates = 0;
    while (!game.IsFinished() && updates < 1000) {
        t = static_cast<int32_t>(static_cast<uint32_t>(t) + 20u);
        game.Update(t);
        ++updates;
    }
    EXPECT_EQ(updates, 251);
}

TEST(SharkGameTest, DestroyingTheRaceGivesTheUsersMusicBack)
{
    SharkRig shark;
    shark.TakeSounds();
    shark.rig.layer->RemoveChild(shark.game);
    delete shark.game;
    shark.game = nullptr;
    const std::vector<std::string> sounds = shark.TakeSounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_NE(sounds.back().find("music/"), std::string::npos) << sounds.back();
}

TEST(SharkGameTest, TheRaceOpensEveryNameOfItsListAndNoOther)
{
    // Only the list is staged (with the fonts and strings): a name the race
    // opens beyond it would be missing; each listed name is live while the
    // race runs through a swimmer, a splat of each kind and both ends.
    SharkRig shark;
    KSharkGame& game = *shark.game;
    for (uint32_t seed : {SeedFor(0), SeedFor(1), SeedFor(3), SeedFor(4), SeedFor(5)}) {
        SeedCRand(seed);
        game.OnCorrectKey("a");
    }
    SeedCRand(1);
    game.OnWrongKey("x");
    SeedCRand(3);  // a shrimp
    game.OnWrongKey("y");
    Race(game, 0, 3000);
    game.SetWon();
    game.SetLost();
    Race(game, 3000, 5000);
    for (const std::string& line : shark.sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    EXPECT_EQ(shark.rig.screen.rig.log.Text().find("cannot load"), std::string::npos)
        << shark.rig.screen.rig.log.Text();

    TAssetManager* assets = TAssetManager::Get();
    ASSERT_NE(assets, nullptr);
    for (const std::string name : shark_test::SharkArt()) {
        SCOPED_TRACE(name);
        const std::string stem = name.substr(0, name.rfind('.'));
        if (name.ends_with(".png")) {
            if (!name.ends_with("_frames.png")) {
                EXPECT_NE(assets->Find(TTexture::MakeKey(stem.c_str(), 0)), nullptr);
            }
        } else if (name.ends_with(".xml")) {
            EXPECT_NE(assets->Find(TAnimatedTexture::MakeKey(name.c_str(), "", "")), nullptr);
        } else {
            const bool music = name.find("Shark Lose") != std::string::npos ||
                               name.find("Shark win") != std::string::npos || name.find("theme") != std::string::npos;
            EXPECT_NE(assets->Find(TSharedString::Format("%s;1;%d", name.c_str(), music ? 1001 : 1000)), nullptr);
        }
    }
}

// --- What a player sees -------------------------------------------------------------------

// The screen's sea behind the race, as its script puts it.
void AddBackground(SharkRig& shark)
{
    shark.rig.screen.Stage({"games/shark/background.png"});
    auto background = std::make_unique<TImage>();
    background->SetImage(TTexture::Get("games/shark/background"), 1.0f);
    TWindow* window = shark.rig.layer->AttachChild(std::move(background), false);
    // Behind the race, over the rig's black backdrop.
    window->MoveAbove(shark.rig.layer->FindChild("backdrop", 1));
}

TEST(SharkGameTest, MidRaceWithSplatsAndASwimmer)
{
    SharkRig shark("sea life swims past the window of the little submarine");
    AddBackground(shark);
    KSharkGame& game = *shark.game;
    // A whale from the first key, a few right keys and three splats.
    SeedFor(3);
    game.OnCorrectKey("s");
    for (const char* key : {"e", "a", " "})
        game.OnCorrectKey(key);
    for (const char* key : {"q", "p", "z"})
        game.OnWrongKey(key);
    game.OnCorrectKey("i");
    Race(game, 0, 1300);
    EXPECT_TRUE(game.GetWhale()->IsActive());
    EXPECT_TRUE(raster_test::MatchesGolden(shark.rig.DrawFrame(), "shark_race", "games"));
}

TEST(SharkGameTest, LostAndWon)
{
    struct Case {
        const char* golden;
        bool won;
    };
    for (const Case c : {Case{"shark_lost", false}, Case{"shark_won", true}}) {
        SCOPED_TRACE(c.golden);
        SharkRig shark("a race against the shark");
        AddBackground(shark);
        KSharkGame& game = *shark.game;
        game.OnWrongKey("x");
        game.OnCorrectKey(" ");
        if (c.won) {
            Race(game, 0, 2000);
            game.SetWon();
            Race(game, 2000, 3500);
        } else {
            Race(game, 0, 151500, 100);
        }
        EXPECT_TRUE(raster_test::MatchesGolden(shark.rig.DrawFrame(), c.golden, "games"));
    }
}

}  // namespace
