// The report's bar graph in the screen harness (the real window manager and
// script host, a 1024 x 768 headless screen), the graph of the screen tests'
// data script, at 20 and at 2,000 bars of three stacked columns each.
//
//   Fill/N         Clear, AddGroup for each bar, Rebuild (N bar labels and
//                  the axis laid out), the retired windows deleted
//   Frame/N        the graph scrolled to the middle of its row and drawn in a
//                  frame: the grid, the visible bars with their overlay and
//                  labels, the axis labels; the frame presented
//   SegmentFloor/N the floor: a frame in which the renderer draws the same
//                  visible segment quads in one Begin2d/End2d, presented
//
// Targets: Frame/2000 at most 1.5 times Frame/20 (bars out of sight cost
// next to nothing), and at most 3 times its floor.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "render/renderer.h"
#include "screens/app/bar_graph.h"
#include "screens/app/scrollable.h"
#include "tests/screens/screen_test_support.h"
#include "ui/window_renderer.h"

namespace {

struct GraphScene {
    GraphScene()
    {
        screen.rig.fonts.Add("fonts/arial", text_test::SampleFont());
        screen.Stage({"ui/reports/graphs/bar_overlay.png"});
        const std::vector<uint8_t> bytes = text_test::ReadFile(std::string(TOLVA_TEST_DATA) + "/screens/bar_graph.lua");
        graph = screen.rig.Make<VBarGraph>(screen.rig.ui.root, std::string(bytes.begin(), bytes.end()), "graph");
    }

    void Fill(int bars)
    {
        graph->Clear();
        for (int i = 0; i < bars; ++i) {
            VBarGraph::TColumns values;
            values[0] = {10.0 + i % 17, 20.0 + i % 23};
            values[1] = {15.0 + i % 13};
            values[2] = {5.0 + i % 7, 12.0 + i % 11, 30.0 + i % 5};
            graph->AddGroup(TSharedString::Format("%d", i + 1), values, i % 2);
        }
        graph->Rebuild();
        screen.rig.ui.manager->FlushDeletions();
    }

    // Filled, scrolled to the middle of the row, drawn by the program's
    // renderer; false (and the benchmark skipped) without a graph.
    bool PrepareFrames(benchmark::State& state)
    {
        if (graph == nullptr) {
            state.SkipWithError("the graph was not made");
            return false;
        }
        Fill(static_cast<int>(state.range(0)));
        graph->GetScroller()->SetScrollPosition(0.5f);
        graph->GetScroller()->ApplyScroll();
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        return true;
    }

    // One frame of the graph alone.
    void DrawGraph()
    {
        TWindowRenderer* renderer = GetProgramRenderer();
        if (!renderer->BeginDraw())
            return;
        graph->DrawWindow();
        renderer->EndFrame();
    }

    screen_test::ScreenRig screen;
    VBarGraph* graph = nullptr;
};

void Fill(benchmark::State& state)
{
    GraphScene scene;
    if (scene.graph == nullptr) {
        state.SkipWithError("the graph was not made");
        return;
    }
    const int bars = static_cast<int>(state.range(0));
    for (auto _ : state)
        scene.Fill(bars);
    state.counters["bars"] = bars;
}
BENCHMARK(Fill)->Arg(20)->Arg(2000)->Unit(benchmark::kMillisecond);

void Frame(benchmark::State& state)
{
    GraphScene scene;
    if (!scene.PrepareFrames(state))
        return;
    for (auto _ : state)
        scene.DrawGraph();
}
BENCHMARK(Frame)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

void SegmentFloor(benchmark::State& state)
{
    GraphScene scene;
    if (!scene.PrepareFrames(state))
        return;
    // The segment quads of a frame, moved from their bars' viewports onto
    // the screen.
    TRenderer* renderer = TRenderer::GetInstance();
    std::vector<TLitVertex> quads;
    renderer->SetDrawObserver([&quads, renderer](int32_t primitive, const TVertexArray& vertices) {
        if (primitive != kPrimitiveTriangleStrip || vertices.GetKind() != 1 || vertices.GetCount() != 4)
            return;
        const TRect viewport = renderer->GetViewport();
        const auto* corners = static_cast<const TLitVertex*>(vertices.GetVertices());
        for (int i = 0; i < 4; ++i) {
            TLitVertex corner = corners[i];
            corner.x += static_cast<float>(viewport.left);
            corner.y += static_cast<float>(viewport.top);
            quads.push_back(corner);
        }
    });
    scene.DrawGraph();
    renderer->SetDrawObserver(nullptr);

    TWindowRenderer* frames = GetProgramRenderer();
    for (auto _ : state) {
        if (!frames->BeginDraw())
            continue;
        renderer->Begin2d();
        renderer->SetTexture(nullptr);
        for (size_t i = 0; i + 4 <= quads.size(); i += 4) {
            TVertexArray vertices;
            vertices.MakeKind1(&quads[i], 4);
            renderer->DrawVertices(kPrimitiveTriangleStrip, vertices);
        }
        renderer->End2d();
        frames->EndFrame();
    }
    state.counters["quads"] = static_cast<double>(quads.size() / 4);
}
BENCHMARK(SegmentFloor)->Arg(20)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
