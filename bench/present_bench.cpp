// Presenting finished 1024 x 768 frames through the SDL display system into a
// real window: on the X server of $DISPLAY when there is one (run it under
// Xvfb: bench/startup_memory.sh starts one, or `xvfb-run -s "-screen 0
// 1280x1024x24" build/bench/present_bench`), else under SDL's dummy driver.
// Cases: every pixel new, one button-sized patch new, nothing new, and every
// pixel new in full screen (the frame scaled to the desktop). Times are per
// frame.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/raster_surface.h"
#include "platform/sdl_display.h"
#include "platform/window.h"

namespace {

using platform::DisplayResult;
using platform::Surface;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// A window with its display system, made once for all cases.
struct Rig {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::DisplaySystem> system;

    static Rig& Get()
    {
        static Rig rig;
        return rig;
    }

private:
    Rig()
    {
        if (std::getenv("DISPLAY") == nullptr)
            setenv("SDL_VIDEODRIVER", "dummy", 0);
        std::string error;
        window = platform::CreateSdlWindow(platform::WindowSettings{}, &error);
        if (window)
            system = platform::CreateSdlDisplaySystem(*window);
    }
};

void Gradient(Surface& frame, uint32_t seed)
{
    for (int y = 0; y < frame.Height(); ++y) {
        uint32_t* row = frame.Row(y);
        for (int x = 0; x < frame.Width(); ++x)
            row[x] = 0xFF000000u | ((static_cast<uint32_t>(x) + seed) & 0xFF) << 16 |
                     ((static_cast<uint32_t>(y) + seed) & 0xFF) << 8 | (seed & 0xFF);
    }
}

void Present(benchmark::State& state, bool fullScreen, int changedWidth, int changedHeight)
{
    Rig& rig = Rig::Get();
    if (!rig.system) {
        state.SkipWithError("no SDL window");
        return;
    }
    if (rig.system->CreateTarget(fullScreen, kWidth, kHeight, 32, false) != DisplayResult::Ok) {
        state.SkipWithError("no target");
        return;
    }
    rig.system->ShowWindow(fullScreen);
    Surface frames[2] = {Surface(kWidth, kHeight), Surface(kWidth, kHeight)};
    Gradient(frames[0], 0);
    Gradient(frames[1], 0);
    if (changedWidth > 0)
        frames[1].Fill(platform::Rect{400, 300, 400 + changedWidth, 300 + changedHeight}, 0xFFFFFFFFu);
    rig.system->Present(frames[0], false);
    SDL_PumpEvents();
    int which = 0;
    for (auto _ : state) {
        which ^= 1;
        if (rig.system->Present(frames[which], false) != DisplayResult::Ok) {
            state.SkipWithError("present failed");
            break;
        }
    }
    rig.system->DestroyTarget();
}

void BM_PresentEveryPixelNew(benchmark::State& state)
{
    Present(state, false, kWidth, kHeight);
}
void BM_PresentAButtonNew(benchmark::State& state)
{
    Present(state, false, 120, 32);
}
void BM_PresentNothingNew(benchmark::State& state)
{
    Present(state, false, 0, 0);
}
void BM_PresentFullScreenEveryPixelNew(benchmark::State& state)
{
    Present(state, true, kWidth, kHeight);
}

BENCHMARK(BM_PresentEveryPixelNew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentAButtonNew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentNothingNew)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentFullScreenEveryPixelNew)->Unit(benchmark::kMicrosecond);

}  // namespace
