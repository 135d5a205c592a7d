// The paint lab on the staged art, at a fixed clock and seed: the files a
// run opens (watched by the kernel as they are opened) are those of the list
// beside this test, and what a player sees before the first key, mid-game
// and once won (golden frames).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "games/gumball/gumball_game.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

namespace {

using TolvaGames::KGumballGame;

// The names a run of the lab opens, one a line.
std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/gumball/names.txt");
}

using game_test::OpenWatch;

class GumballSceneTest : public ::testing::Test {
protected:
    GumballSceneTest()
    {
        for (const std::string& name : ListedNames())
            rig.screen.Stage({name.c_str()});
        rig.screen.Stage({"fonts/arial.mvec"});
    }

    KGumballGame* Make()
    {
        game_test::ResetGameState();
        KGumballGame* game = rig.AddGame<KGumballGame>(TSharedString("gumballs, paint!"));
        game->Start(rig.layer);
        return game;
    }
    // Correct keys `ms` apart.
    void Type(KGumballGame* game, int keys, uint32_t ms)
    {
        for (int i = 0; i < keys; ++i) {
            game->OnCorrectKey("g");
            rig.Step(ms);
        }
    }

    game_test::GameRig rig;
};

TEST_F(GumballSceneTest, ARunOpensTheListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    OpenWatch watch(rig.screen.assets.Path(), {"games/gumball", "games/gumball/sfx"});
    game_test::SoundLog sounds;
    KGumballGame* game = Make();
    rig.Step(100);
    game->OnWrongKey("x");
    Type(game, 4, 200);
    game->SetWon();
    rig.Step(2100);
    rig.DrawFrame();
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(watch.Opened(), std::set<std::string>(listed.begin(), listed.end()));
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    for (const char* bad : {"cannot load", "lua_resume error"})
        EXPECT_EQ(rig.screen.rig.log.Text().find(bad), std::string::npos) << rig.screen.rig.log.Text();
}

TEST_F(GumballSceneTest, WhatAPlayerSees)
{
    // Over the lab's backdrop, as its screen shows it.
    rig.screen.Stage({"games/gumball/background.png"});
    auto backdrop = std::make_unique<TImage>();
    backdrop->SetSize(1024, 768);
    backdrop->SetImage(TTexture::Get("games/gumball/background", 0), 1.0f);
    rig.layer->AttachChild(std::move(backdrop), false);
    KGumballGame* game = Make();
    rig.Step(1000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "gumball_start", "games"));
    // Three keys, then the tube's chain under way: the second ball rolls.
    Type(game, 3, 200);
    rig.Step(220);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "gumball_playing", "games"));
    game->SetWon();
    rig.Step(100);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "gumball_won", "games"));
}

}  // namespace
