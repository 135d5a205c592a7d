// The progress report in the screen harness (the real window manager and
// script host, a 1024 x 768 headless screen, the shipped script and
// strings), for a player with 20 and with 2,000 finished lessons.
//
//   Open/N   the report opened: its script run in a bare window, the graph
//            filled from the lesson records and laid out, the window
//            retired again (the retired windows deleted)
//   Frame/N  one frame of the open report as it opens (the row at its
//            start), drawn by the program's renderer and presented
//
// Targets: Frame/2000 within 2 times Frame/20 (the scroller shows about 20
// bars either way), Open/2000 under 250 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "screens/app/reports/report_graphs.h"
#include "screens/app/scrollable.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/user_stats.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

struct ReportScene {
    explicit ReportScene(int lessons)
    {
        screen.Stage({"scripts/hubparts.lua", "scripts/reportGraphs.lua", "strings/en/strings.xml",
                      "ui/reports/graphs/bar_overlay.png", "images/reports/left.png", "images/reports/left_pressed.png",
                      "images/reports/left_over.png", "images/reports/right.png", "images/reports/right_pressed.png",
                      "images/reports/right_over.png"});
        screen.UseStagedStrings();
        screen.AddUsers({"Mira"}, 0);
        CUserStats& stats = screen.Doc().GetStats();
        for (int i = 0; i < lessons; ++i)
            stats.AddSession(0, i % 7, 60000, 100 + (i * 37) % 150, i % 5 == 0 ? 2 : 3, "Lesson", "asdf", 30);
        stats.AddDoneLessons(0, lessons);
    }

    // The report in a bare window of the screen; null when it was not made.
    ReportGraphs* Open()
    {
        auto page = std::make_unique<TWindow>();
        page->SetSize(861, 500);
        TWindow* shown = screen.rig.ui.manager->GetTopModal()->AttachChild(std::move(page), false);
        screen.rig.ui.manager->RunWindowScript(shown, "scripts/reportGraphs.lua");
        window = shown;
        TWindow* found = shown->FindChild("reportgraphs", -1);
        return found != nullptr && found->IsKindOf(ReportGraphs::GetClassId()) ? static_cast<ReportGraphs*>(found)
                                                                               : nullptr;
    }
    void Close()
    {
        screen.rig.ui.manager->GetTopModal()->RemoveChild(window);
        screen.rig.ui.manager->DeleteLater(window);
        screen.rig.ui.manager->FlushDeletions();
        window = nullptr;
    }

    screen_test::ScreenRig screen;
    TWindow* window = nullptr;
};

void Open(benchmark::State& state)
{
    ReportScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        if (scene.Open() == nullptr) {
            state.SkipWithError("the report was not made");
            return;
        }
        scene.Close();
    }
    state.counters["lessons"] = static_cast<double>(state.range(0));
}
BENCHMARK(Open)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void Frame(benchmark::State& state)
{
    ReportScene scene(static_cast<int>(state.range(0)));
    ReportGraphs* report = scene.Open();
    if (report == nullptr) {
        state.SkipWithError("the report was not made");
        return;
    }
    scene.screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
    for (auto _ : state)
        scene.screen.DrawFrame();
    scene.screen.rig.ui.manager->SetRenderer(&scene.screen.rig.ui.renderer);
    state.counters["bars"] = static_cast<double>(report->GetLessonIndexes().size());
}
BENCHMARK(Frame)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
