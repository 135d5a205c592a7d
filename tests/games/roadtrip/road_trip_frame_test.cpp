// The road trip drawn on the shipped map, art, fonts and strings, over the
// roads picture as its screen shows it, with the rig's fixed clock and seed:
// the start, a cloud being typed, and the car driving off after a monster;
// and every name the game opens is staged.
#include "games/roadtrip/road_trip_game.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_object.h"
#include "games/framework/game_window.h"
#include "games/roadtrip/road_pieces.h"
#include "render/renderer.h"
#include "tests/games/harness/open_watch.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tests/platform/raster_test_util.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;

// The names the game opens, one a line, as the build stages them.
std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/roadtrip/names.txt");
}

// The roads behind the game, as its screen's backdrop lies under it.
class Roads : public TWindow {
public:
    Roads()
    {
        SetName("roads");
        SetSize(1024, 768);
        m_picture = KGraphic::Create(this, "games/roadtrip/background");
    }
    void Draw() override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        const bool began = renderer->Begin2d();
        m_picture->Draw(TDrawParams(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0));
        if (began)
            renderer->End2d();
    }

private:
    std::shared_ptr<KGraphic> m_picture;
};

class RoadTripFrameTest : public ::testing::Test {
protected:
    RoadTripFrameTest()
    {
        for (const std::string& name : ListedNames())
            rig.screen.Stage({name.c_str()});
        rig.screen.Stage({"fonts/arial.mvec"});
        rig.screen.UseStagedStrings();
        rig.layer->AttachChild(std::make_unique<Roads>(), false);
        game = rig.AddGame<KRoadTripGame>(LocalizedText("games_roadtrip_text_cloud1"), 30);
        game->Start(rig.layer);
    }
    void Type(char c)
    {
        rig.Step(20);
        game->OnLetter(TSharedString::Format("%c", c));
    }

    GameRig rig;
    KRoadTripGame* game = nullptr;
};

TEST_F(RoadTripFrameTest, EveryNameOpenedIsStaged)
{
    EXPECT_FALSE(game->IsMapRefused());
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
    EXPECT_FALSE(rig.screen.rig.log.Has("Missing")) << rig.screen.rig.log.Text();
}

TEST_F(RoadTripFrameTest, TheStart)
{
    rig.Step(100);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadtrip_start", "games"));
}

TEST_F(RoadTripFrameTest, ACloudBeingTyped)
{
    const int cloud = game->GetCloud()->GetNode();
    while (!game->GetCloud()->m_active && !game->IsLost())
        Type(road_test::NextLetter(*game, cloud));
    ASSERT_TRUE(game->GetCloud()->m_active);
    for (int i = 0; i < 4; ++i)
        Type(game->GetCloudText().CStr()[i]);
    Type('#');
    rig.Step(500);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadtrip_cloud", "games"));
}

TEST_F(RoadTripFrameTest, TheDriveOff)
{
    Type(game->GetChoices()[0].CStr()[0]);
    rig.Step(400);
    const TVec2 car = game->GetCar()->GetPosition();
    game->GetMonster(0)->SetPosition(car.x + 3.0f, car.y - 2.0f, 0);
    rig.Step(20);
    ASSERT_TRUE(game->m_bLost);
    rig.Step(600);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadtrip_driveoff", "games"));
}

}  // namespace
