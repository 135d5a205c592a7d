// The far-off voyage on the staged art (its pictures and animations; not its
// sounds, which the harness's sound device would keep buffering) in the
// games' harness (the real window manager, animation scripts and a
// 1024 x 768 headless screen): a race of 2,000 correct keys at 8 a second,
// the pace steady as a host writes it, each key followed by the turns of the
// loop until the next (125 ms, a 20 ms tick of the voyage each) and a frame.
// One run, on one core; the figures are counters:
//
//   key_10_us      keys 1 to 10, from the event through the next tick (mean)
//   key_2000_us    keys 1,991 to 2,000 the same
//   kb_per_key     resident memory grown per key over the race
//   frame_ms       the frame after key 2,000
//   sprites_ms     its floor: the same frame's visible sprites drawn straight
//                  through TSprite::Draw with their combined parameters
//                  worked out beforehand
//
// Targets: key 2,000 within 1.5 x key 10; the frame within 1.3 x the floor
// and under 4 ms. The machine may be shared: wall times then run high.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sprite_floor.h"
#include "games/faroff/far_off_game.h"
#include "games/faroff/far_off_scenery.h"
#include "games/framework/game.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

namespace {

using namespace TolvaGames;
using bench_floor::Clock;
using bench_floor::Collect;
using bench_floor::Ms;
using bench_floor::ResidentKb;
using bench_floor::SpriteFloor;

constexpr int kKeys = 2000;
constexpr uint32_t kKeyGapMs = 125;  // 8 keys a second

// What the voyage's Draw shows, in its order.
std::vector<SpriteFloor::Entry> FrameSprites(const KFarOffGame& game)
{
    std::vector<SpriteFloor::Entry> out;
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    const auto& objects = game.GetObjects();
    for (size_t i = objects.size(); i-- > 0;) {
        if (objects[i]->m_visible)
            Collect(*objects[i], fresh, out);
    }
    const TDrawParams identity;
    out.push_back({game.GetDialRight()->GetNeedle(), identity});
    out.push_back({game.GetDialRight()->GetCover(), identity});
    return out;
}

void BM_FarOffRace(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        std::ifstream list(std::string(TOLVA_TEST_DATA) + "/../games/faroff/names.txt");
        for (std::string name; std::getline(list, name);) {
            if (!name.empty() && name.find("/sfx/") == std::string::npos)
                rig.screen.Stage({name.c_str()});
        }
        rig.screen.Stage({"fonts/arial.mvec"});
        std::string text;
        while (text.size() < kKeys + 10)
            text += "over the sea to the far shore we sail ";
        KFarOffGame* game = rig.AddGame<KFarOffGame>(TSharedString(text.c_str()), 30);
        game->Start(rig.layer);

        double key10 = 0.0;
        double key2000 = 0.0;
        double kbBefore = 0.0;
        for (int key = 1; key <= kKeys; ++key) {
            if (key == 11)
                kbBefore = ResidentKb();
            const Clock::time_point start = Clock::now();
            game->SetPace(KFarOffGame::kPaceSteady);
            game->OnCorrectKey(TSharedString(text.substr(static_cast<size_t>(key - 1), 1).c_str()));
            rig.Step(KGame::kTickMs);
            const double ms = Ms(Clock::now() - start);
            // Each figure the mean of the ten keys up to it: one key alone is
            // too short to time on a shared machine.
            if (key <= 10)
                key10 += ms / 10.0;
            if (key > kKeys - 10)
                key2000 += ms / 10.0;
            rig.Step(kKeyGapMs - KGame::kTickMs);
            rig.DrawFrame();
        }
        const double kbAfter = ResidentKb();

        double frame = 0.0;
        for (int i = 0; i < 50; ++i) {
            const Clock::time_point start = Clock::now();
            rig.DrawFrame();
            frame += Ms(Clock::now() - start);
        }
        frame /= 50.0;

        // The floor: the frame's sprites straight, the voyage hidden.
        SpriteFloor* floor = rig.layer->AttachChild(std::make_unique<SpriteFloor>(), false);
        floor->SetSize(1024, 768);
        floor->entries = FrameSprites(*game);
        rig.layer->RemoveChild(game);
        std::unique_ptr<TWindow> off(game);
        double sprites = 0.0;
        for (int i = 0; i < 50; ++i) {
            const Clock::time_point start = Clock::now();
            rig.DrawFrame();
            sprites += Ms(Clock::now() - start);
        }
        sprites /= 50.0;

        state.counters["key_10_us"] = key10 * 1000.0;
        state.counters["key_2000_us"] = key2000 * 1000.0;
        state.counters["kb_per_key"] = (kbAfter - kbBefore) / (kKeys - 10);
        state.counters["frame_ms"] = frame;
        state.counters["sprites_ms"] = sprites;
    }
}
BENCHMARK(BM_FarOffRace)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
