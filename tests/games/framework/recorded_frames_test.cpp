// Frames are drawn only where their draws differ from the last frame's. Each
// game played at the benchmark's pace (tests/games/busiest_play.h), for a few
// hundred frames: every so often the screen, built up by those partial
// frames, must be to the byte the frame drawn whole (a frame whose draws are
// watched is drawn as it always was, whole).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "framework/file_system.h"
#include "games/framework/game_window.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/busiest_play.h"
#include "tests/platform/raster_test_util.h"

namespace busiest_play {
// The game's name in a failure.
inline void PrintTo(const GameCase& game, std::ostream* out)
{
    *out << game.host;
}
}  // namespace busiest_play

namespace {

class RecordedFrames : public ::testing::TestWithParam<busiest_play::GameCase> {
protected:
    RecordedFrames() { SetRootDirectories(m_folder.Path(), m_folder.Path(), m_folder.Path()); }
    ~RecordedFrames() override { SetRootDirectories("", "", ""); }

private:
    file_test::TempFolder m_folder;
};

TEST_P(RecordedFrames, BuildTheScreenOfWholeFrames)
{
    const busiest_play::GameCase& game = GetParam();
    game_launch::LaunchRig rig;
    BGameWindow* host = busiest_play::LaunchLesson(rig, game);
    ASSERT_NE(host, nullptr) << rig.rig.log.Text();
    TRenderer* renderer = TRenderer::GetInstance();
    busiest_play::Run run(rig, game, host);
    int compared = 0;
    int partial = 0;
    constexpr int kFrames = 600;
    constexpr int kEvery = 50;
    while (!run.Over() && run.GetFrame() < kFrames) {
        run.BeginFrame();
        if (const int key = run.NextKey())
            run.SendKey(key);
        const platform::Surface& shown = run.EndFrame();
        const TRect change = renderer->GetRecordedChange();
        if (change.right - change.left < 1024 || change.bottom - change.top < 768)
            ++partial;
        if (run.GetFrame() % kEvery != 0)
            continue;
        const platform::Surface recorded = shown;
        renderer->SetDrawObserver([](int32_t, const TVertexArray&) {});
        const platform::Surface& whole = rig.DrawFrame();
        renderer->SetDrawObserver(nullptr);
        EXPECT_TRUE(raster_test::SameSurface(recorded, whole)) << game.host << ", frame " << run.GetFrame();
        ++compared;
    }
    EXPECT_GE(compared, 3);
    // Most frames change a part of the screen only.
    EXPECT_GT(partial, run.GetFrame() / 2) << game.host;
}

INSTANTIATE_TEST_SUITE_P(Games, RecordedFrames, ::testing::ValuesIn(busiest_play::Games()),
                         [](const ::testing::TestParamInfo<busiest_play::GameCase>& info) {
                             return std::string(info.param.host);
                         });

}  // namespace
