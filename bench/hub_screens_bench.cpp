// The classroom as a player sees it, in the screen harness (the real window
// manager and script host, the shipped classroom script, strings and
// pictures, a 1024 x 768 headless screen): its lesson label pulses, and each
// tick of the pulse draws the label's part of the screen again.
//
//   ClassroomPulse   the clock moved one tick of the pulse, the pump's turn
//                    (the pulse's steps) and the frame drawn
//   FrameCopy        the floor: one 1024 x 768 frame copied
//
// Target: a pulse frame under 3 ms.
#include <benchmark/benchmark.h>

#include "platform/raster_surface.h"
#include "screens/app/hub/hub_screens.h"
#include "tests/screens/screen_test_support.h"

namespace {

void ClassroomPulse(benchmark::State& state)
{
    screen_test::ScreenRig screen;
    screen.Stage({"scripts/classroomwindow.lua", "scripts/hubparts.lua", "strings/en/strings.xml",
                  "images/hub/lesson.png", "images/hub/lesson_pressed.png", "images/hub/lesson_over.png",
                  "images/hub/lesson_disabled.png", "images/hub/button.png", "images/hub/button_pressed.png",
                  "images/hub/button_over.png"});
    screen.UseStagedStrings();
    screen.AddUsers({"Mira"}, 0);
    screen.Doc().UserLogin();
    screen.StartMainScript();
    screen.rig.host->DoLuaString("SwapToModal('scripts/classroomwindow.lua')");
    if (screen.FindAs<ClassroomWindow>("classroom") == nullptr) {
        state.SkipWithError("the classroom did not open");
        return;
    }
    for (auto _ : state) {
        screen.Pass(ClassroomWindow::kPulseTick);
        benchmark::DoNotOptimize(screen.DrawFrame().Pixel(512, 340));
    }
}
BENCHMARK(ClassroomPulse)->Unit(benchmark::kMillisecond);

void FrameCopy(benchmark::State& state)
{
    platform::Surface from(1024, 768);
    platform::Surface to(1024, 768);
    for (auto _ : state) {
        to.CopyRect(from, from.Bounds(), 0, 0);
        benchmark::DoNotOptimize(to.Pixels());
    }
}
BENCHMARK(FrameCopy)->Unit(benchmark::kMillisecond);

}  // namespace
