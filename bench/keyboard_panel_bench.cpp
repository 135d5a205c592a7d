// The keyboard panel of the tests' fixture (buttons, the start glow, the
// speed read-out, the dial with its scale, the two bars) in a lesson, on a
// 1024 x 768 headless screen through the real window manager and script host.
//
//   PanelFrame    the clock moved 16 ms, the platform's tasks run (the glow
//                 loops), the speed, the percent bar and the skill bar changed,
//                 a frame drawn
//   PicturesFrame the floor: the same pictures and labels as plain image and
//                 text windows (the needle unturned, the glow's first frame,
//                 the bars at fixed widths), a frame drawn
//
// Target: the panel's frame at most 1.3 times the floor, and under 2 ms.
//
// With TOLVA_BENCH_PNG set to a folder, each benchmark writes its last frame
// there.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "platform/presenter.h"

#include "tests/screens/lesson/keyboard_panel_fixture.h"

namespace {

using keyboard_panel_test::PanelRig;

constexpr uint32_t kFrameTime = 16;

void WriteLastFrame(PanelRig& rig, const char* name)
{
    if (const char* folder = std::getenv("TOLVA_BENCH_PNG"))
        platform::WriteSurfacePng(rig.rig.screen.headless->GetPresenter().LastFrame(),
                                  std::string(folder) + "/" + name + ".png");
}

void PanelFrame(benchmark::State& state)
{
    PanelRig rig;
    RKeyboardWindow* panel = rig.MakePanel();
    if (panel == nullptr) {
        state.SkipWithError("no panel");
        return;
    }
    int frame = 0;
    for (auto _ : state) {
        rig.Advance(kFrameTime);
        ++frame;
        panel->SetSpeed(frame % 121);
        panel->SetPercentBar(static_cast<float>(frame % 100) / 100.0f);
        panel->SetSkillBar(static_cast<float>(frame % 3) * 0.3f + 0.3f);
        benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 100));
    }
    state.counters["glow_frame"] = panel->GetGlow()->GetCurrentFrame();
    WriteLastFrame(rig, "keyboard_panel");
}
BENCHMARK(PanelFrame)->Unit(benchmark::kMillisecond);

// The fixture's pictures and labels where the panel shows them, as plain
// windows.
std::string PicturesScript()
{
    std::string s = "Window{ name = 'floor', x = 20, y = 20, w = 560, h = 160, "
                    "RWindow{ w = 560, h = 160, bgcolor = {0.15, 0.19, 0.25, 1} }, "
                    "Bitmap{ x = 16, y = 16, image = 'kb/start0.png' }, "
                    "Bitmap{ x = 16, y = 16, w = 64, h = 30, image = 'buttons/greenbutton.png' }, "
                    "Bitmap{ x = 150, y = 16, image = 'kb/pause3.png' }, "
                    "Text{ x = 250, y = 20, w = 110, h = 44, flags = 5, "
                    "font = {'fonts/text_sample.mvec', 30, {1, 1, 1, 1}}, label = '60' }, "
                    "Bitmap{ x = 16, y = 96, w = 120, h = 12, image = 'kb/skill.png' }, "
                    "Bitmap{ x = 16, y = 124, w = 100, h = 12, image = 'kb/percent.png' }, "
                    "Window{ x = 400, y = 8, w = 144, h = 144, Bitmap{ x = 2, y = 2, image = 'kb/face.png' }, "
                    "Bitmap{ x = 62, y = 68, image = 'kb/needle.png' }";
    for (int i = 0; i < 7; ++i)
        s += ", Text{ x = " + std::to_string(10 + i * 18) +
             ", y = 40, w = 28, h = 14, flags = 5, "
             "font = {'fonts/text_sample.mvec', 10, {0.1, 0.1, 0.2, 1}}, label = '" +
             keyboard_panel_test::kStandardScale[i] + "' }";
    return s + " } }()";
}

void PicturesFrame(benchmark::State& state)
{
    PanelRig rig;
    if (!rig.rig.Lua(PicturesScript()).empty() || rig.rig.ui.root->FindChild("floor", -1) == nullptr) {
        state.SkipWithError("no floor window");
        return;
    }
    for (auto _ : state) {
        rig.Advance(kFrameTime);
        benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 100));
    }
    WriteLastFrame(rig, "keyboard_panel_floor");
}
BENCHMARK(PicturesFrame)->Unit(benchmark::kMillisecond);

}  // namespace
