// The sixteen games as the program runs them, each at its busiest: the
// games, their players and the program's loop are those of
// tests/games/busiest_play.h (launched from the custom lesson player with a
// lesson long enough for 2,000 keys, the shipped screens and art, the fake
// sound device played out as the mixer would, a 1024 x 768 headless screen;
// 12 ms frames, 15 keys a second, 10 for the chameleon, whose ants walk no
// faster). 2,000 keys are played, so that the lists that only grow are long,
// or fewer when the game ends first.
//
// The floor, the same run: the game's background screen alone (the host
// taken off its screen, an end dialog that opened closed, nothing queued
// for the main script), a turn and a frame at a time, each frame drawn
// whole (a frame is drawn only where it differs from the last, so the same
// screen again would cost next to nothing).
//
// Counters of each game:
//   frame_p50_ms, frame_p99_ms  a frame's work (events, tasks and tick, draw)
//   key_p50_ms, key_p99_ms      the key's events alone
//   floor_p50_ms, floor_p99_ms  a frame of the background screen
//   ratio                       frame_p99 over floor_p99
//   ratio_p50                   frame_p50 over floor_p50 (steadier where
//                               other work shares the core)
//   frame_cpu_p99_ms, key_cpu_p99_ms, floor_cpu_p99_ms
//                               the same on the thread's own processor time:
//                               what the work costs when other programs
//                               take the core in between
//   keys                        keys played (2,000 unless the game ended)
//   ended                       1 when the game ended before 2,000 keys
//   rss_mb                      resident memory after the last key (the
//                               process keeps what earlier games freed:
//                               run one game alone for its own figure)
//   grown_mb                    ... grown since the game opened
//   heap_mb, heap_grown_mb      the heap in use after the last key, and
//                               grown since the game opened
// The label says how a game ended before its 2,000 keys. With
// TOLVA_BENCH_SHOTS naming a folder, each game's last frame is written there
// as "<host type>.png".
// Targets: frame_p99 under 4 ms and within 3 times the floor; key_p99 under
// 2 ms. The machine may be shared: run alone on a core (taskset -c N).
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "bench/sprite_floor.h"
#include "framework/file_system.h"
#include "games/framework/game_window.h"
#include "platform/presenter.h"
#include "render/renderer.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/busiest_play.h"

namespace {

using bench_floor::Clock;
using bench_floor::Ms;
using bench_floor::ResidentKb;
using busiest_play::GameCase;
using game_launch::LaunchRig;

constexpr int kFloorFrames = 500;

// The time the thread has run (ms), whoever else takes the core.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// The heap in use (MB): what the program holds, whatever the process kept
// of earlier games.
double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

void BM_Game(benchmark::State& state, const GameCase* game)
{
    for (auto _ : state) {
        file_test::TempFolder user;
        std::vector<double> frames;
        std::vector<double> keys;
        std::vector<double> floor;
        std::vector<double> frameCpu;
        std::vector<double> keyCpu;
        std::vector<double> floorCpu;
        double kbOpened = 0.0;
        double kbAfter = 0.0;
        double heapOpened = 0.0;
        double heapAfter = 0.0;
        std::string how;
        int played = 0;
        bool ended = false;
        {
            LaunchRig rig;
            SetRootDirectories(user.Path(), user.Path(), user.Path());
            BGameWindow* host = busiest_play::LaunchLesson(rig, *game);
            if (host == nullptr || host->GetGame() == nullptr) {
                state.SkipWithError((std::string(game->host) + " did not open: " + rig.rig.log.Text()).c_str());
                SetRootDirectories("", "", "");
                return;
            }
            TWindowManager& manager = *rig.rig.ui.manager;
            kbOpened = ResidentKb();
            heapOpened = HeapMb();

            busiest_play::Run run(rig, *game, host);
            frames.reserve(static_cast<size_t>(busiest_play::Run::MostFrames(*game)));
            keys.reserve(busiest_play::kKeys);
            while (!run.Over()) {
                run.BeginFrame();
                const int key = run.NextKey();
                const Clock::time_point start = Clock::now();
                const double startCpu = ThreadMs();
                if (key != 0) {
                    run.SendKey(key);
                    keys.push_back(Ms(Clock::now() - start));
                    keyCpu.push_back(ThreadMs() - startCpu);
                }
                run.EndFrame();
                frames.push_back(Ms(Clock::now() - start));
                frameCpu.push_back(ThreadMs() - startCpu);
            }
            played = run.GetPlayed();
            kbAfter = ResidentKb();
            heapAfter = HeapMb();
            // The last frame, to look at, when a folder is named for it.
            if (const char* shots = std::getenv("TOLVA_BENCH_SHOTS"))
                platform::WriteSurfacePng(rig.DrawFrame(), std::string(shots) + "/" + game->host + ".png");
            ended = played < busiest_play::kKeys;
            if (host->IsEnded()) {
                // The end text's first line.
                const std::string text = host->GetEndText().CStr();
                how = "ended: " + text.substr(0, text.find('\n'));
            } else if (ended) {
                how = "the game's pace held the keys back";
            }

            // The floor: the screen without its host, nothing the game
            // queued for the main script left to open over it.
            rig.Lua("gCommandQueue = {}");
            // An end dialog that opened already goes too.
            TModalWindow* screen = host->GetModalParent();
            for (int i = 0; i < 5 && rig.Top() != screen && rig.Depth() > 1; ++i)
                manager.PopModal();
            TWindow* parent = host->GetParent();
            parent->RemoveChild(host);
            std::unique_ptr<TWindow>{host}.reset();
            manager.FlushDeletions();
            floor.reserve(kFloorFrames);
            for (int frame = 0; frame < kFloorFrames; ++frame) {
                const Clock::time_point start = Clock::now();
                const double startCpu = ThreadMs();
                rig.Pass(busiest_play::kFrameMs);
                TRenderer::GetInstance()->ForgetRecordedFrame();
                rig.DrawFrame();
                floor.push_back(Ms(Clock::now() - start));
                floorCpu.push_back(ThreadMs() - startCpu);
            }
        }
        SetRootDirectories("", "", "");

        const double frameP99 = Percentile(frames, 0.99);
        const double floorP99 = Percentile(floor, 0.99);
        state.counters["frame_p50_ms"] = Percentile(frames, 0.5);
        state.counters["frame_p99_ms"] = frameP99;
        state.counters["key_p50_ms"] = Percentile(keys, 0.5);
        state.counters["key_p99_ms"] = Percentile(keys, 0.99);
        state.counters["floor_p50_ms"] = Percentile(floor, 0.5);
        state.counters["floor_p99_ms"] = floorP99;
        state.counters["ratio"] = floorP99 > 0.0 ? frameP99 / floorP99 : 0.0;
        const double floorP50 = Percentile(floor, 0.5);
        state.counters["ratio_p50"] = floorP50 > 0.0 ? Percentile(frames, 0.5) / floorP50 : 0.0;
        state.counters["frame_cpu_p99_ms"] = Percentile(frameCpu, 0.99);
        state.counters["key_cpu_p99_ms"] = Percentile(keyCpu, 0.99);
        state.counters["floor_cpu_p99_ms"] = Percentile(floorCpu, 0.99);
        state.counters["keys"] = played;
        state.counters["ended"] = ended ? 1 : 0;
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["rss_mb"] = kbAfter / 1024.0;
        state.counters["grown_mb"] = (kbAfter - kbOpened) / 1024.0;
        state.counters["heap_mb"] = heapAfter;
        state.counters["heap_grown_mb"] = heapAfter - heapOpened;
        state.SetLabel(how);
    }
}

const bool kRegistered = [] {
    for (const GameCase& game : busiest_play::Games()) {
        std::string name = game.host;
        name = "Games/" + name.substr(0, name.size() - 4);
        benchmark::RegisterBenchmark(name.c_str(), BM_Game, &game)->Iterations(1)->Unit(benchmark::kSecond);
    }
    return true;
}();

}  // namespace
