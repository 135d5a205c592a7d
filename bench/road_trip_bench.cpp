// The road trip on its shipped map, art and fonts in the games' harness (the
// real window manager, a headless screen), one core:
//   RoadTripBuild  the game built (the map read twice, its nodes and their
//                  labels made, letters drawn, items placed) beside the
//                  floor of the same run: the nodes' letter labels alone
//                  rendered once each. Target: within 1.5 times the floor,
//                  under 250 ms.
//   RoadTripFrame  a frame of the whole scene (labelled nodes, items, car,
//                  monsters, countdown) beside its floor: the same quads
//                  straight through TSprite::Draw with their parameters
//                  worked out beforehand; and a 20 ms update on its own.
//                  Targets: the frame within 1.3 times the floor and under
//                  4 ms, the update under 0.1 ms.
// Wall times inflate while other builds share the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/roadtrip/road_map.h"
#include "games/roadtrip/road_pieces.h"
#include "games/roadtrip/road_trip_game.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct Quad {
    std::shared_ptr<TSprite> sprite;
    TDrawParams params;
};

void Collect(const KObject& object, const TDrawParams& parent, std::vector<Quad>& quads)
{
    const TDrawParams combined = object.m_transform.Combine(parent);
    if (object.m_graphic)
        quads.push_back({object.m_graphic, combined});
    for (const auto& child : object.GetChildren()) {
        if (child->m_visible)
            Collect(*child, combined, quads);
    }
}

void StageRoadTrip(game_test::GameRig& rig)
{
    const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staged / "games/roadtrip")) {
        if (entry.is_regular_file())
            rig.screen.Stage({std::filesystem::relative(entry.path(), staged).generic_string().c_str()});
    }
    rig.screen.Stage({"fonts/arial.mvec"});
}

void BM_RoadTripBuild(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        StageRoadTrip(rig);
        double build = 0;
        double floor = 0;
        constexpr int kRuns = 5;
        for (int run = 0; run < kRuns; ++run) {
            auto start = std::chrono::steady_clock::now();
            KRoadTripGame* game = rig.AddGame<KRoadTripGame>("are we there yet", 30);
            build += Ms(std::chrono::steady_clock::now() - start) / kRuns;
            std::vector<TSharedString> letters;
            for (const auto& node : game->GetNodes())
                letters.push_back(node->GetLetter());
            start = std::chrono::steady_clock::now();
            for (const TSharedString& letter : letters) {
                auto label =
                    (new KBillboard(game, letter, 35, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 3, 3, 30, 30, true, false))
                        ->GetSharedThis();
                benchmark::DoNotOptimize(label.get());
            }
            floor += Ms(std::chrono::steady_clock::now() - start) / kRuns;
            game->Stop(rig.layer, 0);
        }
        state.counters["build_ms"] = build;
        state.counters["labels_floor_ms"] = floor;
        state.counters["ratio"] = floor > 0 ? build / floor : 0;
    }
}
BENCHMARK(BM_RoadTripBuild)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_RoadTripFrame(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        StageRoadTrip(rig);
        KRoadTripGame* game = rig.AddGame<KRoadTripGame>("are we there yet", 30);
        game->Start(rig.layer);
        game->OnLetter(game->GetChoices()[0]);
        rig.Step(500);
        TRenderer* renderer = TRenderer::GetInstance();
        constexpr int kFrames = 100;
        double frame = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 384));
            frame += Ms(std::chrono::steady_clock::now() - start) / kFrames;
        }
        std::vector<Quad> quads;
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                Collect(*game->GetObjects()[i], identity, quads);
        }
        Collect(*game->GetCountdown()->GetLabel(), identity, quads);
        double floor = 0;
        for (int i = 0; i < kFrames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, 1024, 768), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            renderer->Begin2d();
            for (const Quad& quad : quads)
                quad.sprite->Draw(quad.params, -1);
            renderer->End2d();
            renderer->EndFrame();
            floor += Ms(std::chrono::steady_clock::now() - start) / kFrames;
        }
        // Updates on the game's own time, 20 ms apart.
        int32_t time = game->GetElapsedTime();
        double update = 0;
        constexpr int kUpdates = 1000;
        for (int i = 0; i < kUpdates; ++i) {
            time += KGame::kTickMs;
            const auto start = std::chrono::steady_clock::now();
            game->Update(time);
            update += Ms(std::chrono::steady_clock::now() - start) / kUpdates;
        }
        state.counters["frame_ms"] = frame;
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = floor > 0 ? frame / floor : 0;
        state.counters["update_ms"] = update;
    }
}
BENCHMARK(BM_RoadTripFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
