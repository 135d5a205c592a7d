// The chameleon as the games' benchmark plays it (tests/games/busiest_play.h):
// its ants must walk on screen there as they do for a learner, or the
// benchmark's figures leave their movement out.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "framework/file_system.h"
#include "games/chameleon/chameleon_game.h"
#include "games/chameleon/chameleon_host.h"
#include "games/chameleon/chameleon_pieces.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/busiest_play.h"

namespace {

// The user's folders of the launch, given back at the end.
class UserFolders {
public:
    UserFolders() { SetRootDirectories(m_folder.Path(), m_folder.Path(), m_folder.Path()); }
    ~UserFolders() { SetRootDirectories("", "", ""); }

private:
    file_test::TempFolder m_folder;
};

TEST(ChameleonBusiestPlay, TheAntsWalkUpTheBranch)
{
    UserFolders folders;
    game_launch::LaunchRig rig;
    const busiest_play::GameCase* game = busiest_play::FindGame("ChameleonGame");
    ASSERT_NE(game, nullptr);
    BGameWindow* host = busiest_play::LaunchLesson(rig, *game);
    ASSERT_NE(host, nullptr) << rig.rig.log.Text();
    TolvaGames::KChameleonGame* chameleon = static_cast<ChameleonGame*>(host)->GetChameleonGame();
    ASSERT_NE(chameleon, nullptr);

    // Well into the game, at the benchmark's pace.
    busiest_play::Run run(rig, *game, host);
    const auto frame = [&run] {
        run.BeginFrame();
        if (const int key = run.NextKey())
            run.SendKey(key);
        run.EndFrame();
    };
    while (!run.Over() && run.GetPlayed() < 40)
        frame();
    ASSERT_FALSE(run.Over());

    // Every queued ant but the last two on the branch's part of the screen,
    // each about a slot from the next.
    const auto& queue = chameleon->GetAntQueue();
    ASSERT_EQ(queue.size(), 13u);
    for (size_t i = 0; i + 2 < queue.size(); ++i) {
        const TVec2 at = queue[i]->GetPosition();
        EXPECT_LT(at.x, 1024.0f) << "ant " << i;
        if (i > 0) {
            const TVec2 before = queue[i - 1]->GetPosition();
            const float gap = std::hypot(at.x - before.x, at.y - before.y);
            EXPECT_GT(gap, 40.0f) << "ant " << i;
            EXPECT_LT(gap, 120.0f) << "ant " << i;
        }
    }

    // Over a key's time they move up the branch, toward the mouth.
    std::vector<std::shared_ptr<TolvaGames::KAnt>> ants(queue.begin() + 1, queue.begin() + 8);
    std::vector<float> xs;
    for (const auto& ant : ants)
        xs.push_back(ant->GetPosition().x);
    for (int i = 0; i < 4; ++i)
        frame();
    int moved = 0;
    for (size_t i = 0; i < ants.size(); ++i)
        moved += ants[i]->GetPosition().x < xs[i] - 20.0f ? 1 : 0;
    EXPECT_GE(moved, 5);
}

}  // namespace
