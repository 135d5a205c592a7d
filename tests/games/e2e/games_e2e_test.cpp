#include <gtest/gtest.h>

#include "tests/games/e2e/e2e_rig.h"

namespace games_e2e {
namespace {

TEST(GamesEndToEnd, Smoke)
{
    E2eRig rig;
    game_launch::Launched game = rig.Start("ChameleonGame", Where::kLesson);
    ASSERT_TRUE(game);
    std::unique_ptr<Player> player = MakePlayer("ChameleonGame");
    E2eRig::Played played = rig.Play(
        "ChameleonGame", *player, {}, [&] { return rig.Find("endbody") != nullptr; }, 120000);
    EXPECT_TRUE(played.done) << played.strokes;
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    for (auto& t : rig.LuaTexts())
        std::cout << t << "\n";
    for (auto& t : rig.UnparsedLuaTexts())
        ADD_FAILURE() << t;
    for (auto& t : rig.TroubleInLog())
        ADD_FAILURE() << t;
    for (auto& t : rig.OpenedGameFiles())
        std::cout << "opened " << t << "\n";
}

}  // namespace
}  // namespace games_e2e
