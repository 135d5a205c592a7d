// The gumball lab on the staged art (its pictures and animations; not its
// sounds, below) in the games' harness (the real window manager, animation
// scripts and a 1024 x 768 headless screen): 5,000
// correct keys typed at 10 a second, each followed by five turns of the
// loop (a 20 ms tick of the game and its sprites) and a frame drawn after
// each turn. One run, on one core; the figures are counters:
//
//   key_us            a correct key (OnCorrectKey), the mean
//   frame_first_ms    tick plus frame before the first key: the first floor
//   frame_100_ms      tick plus frame around key 100
//   frame_5000_ms     tick plus frame around key 5,000
//   frame_max_ms      the slowest tick plus frame of the run
//   sprites_ms        the second floor: the sprites of the frame at key
//                     5,000 drawn straight through TSprite::Draw, with their
//                     combined parameters worked out beforehand, in a frame
//   kb_per_key        resident memory grown per key over the run
//
// Targets: frame_5000 within 1.5 x frame_first; every frame within 1.3 x
// sprites and under 4 ms; a key under 2 ms; under 16 KB a key. The machine
// may be shared: wall times then run high.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sprite_floor.h"
#include "games/framework/game.h"
#include "games/gumball/gumball_game.h"
#include "games/gumball/gumball_pieces.h"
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

constexpr int kKeys = 5000;
constexpr int kTicksPerKey = 5;  // 10 keys a second

// What the lab's Draw shows, in its order.
std::vector<SpriteFloor::Entry> FrameSprites(const KGumballGame& game)
{
    std::vector<SpriteFloor::Entry> out;
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    Collect(*game.GetVialsPicture(), fresh, out);
    const auto& objects = game.GetObjects();
    for (size_t i = objects.size(); i-- > 0;) {
        const KObject& object = *objects[i];
        if (!object.m_visible)
            continue;
        if (&object == game.GetTube().get()) {
            const KTube& tube = *game.GetTube();
            Collect(*tube.GetBackGlass(), fresh, out);
            for (int ball = 0; ball < 3; ++ball)
                Collect(*tube.GetBall(ball), fresh, out);
            Collect(*tube.GetFrontGlass(), fresh, out);
            if (tube.GetHalfBall()->m_visible)
                Collect(*tube.GetHalfBall(), fresh, out);
            continue;
        }
        Collect(object, fresh, out);
    }
    return out;
}

void BM_GumballRun(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        std::ifstream list(std::string(TOLVA_TEST_DATA) + "/../games/gumball/names.txt");
        // The lab's sounds stay out: the harness's sound device never ends a
        // stream, so every effect played would keep its stream's buffer.
        for (std::string name; std::getline(list, name);) {
            if (!name.empty() && name.find("/sfx/") == std::string::npos)
                rig.screen.Stage({name.c_str()});
        }
        rig.screen.Stage({"fonts/arial.mvec"});
        std::string text;
        while (text.size() < kKeys)
            text += "the quick brown fox jumps over the lazy dog ";
        KGumballGame* game = rig.AddGame<KGumballGame>(TSharedString(text.c_str()));
        game->Start(rig.layer);

        auto tickAndFrame = [&rig] {
            const Clock::time_point start = Clock::now();
            rig.Step(KGame::kTickMs);
            rig.DrawFrame();
            return Ms(Clock::now() - start);
        };
        for (int i = 0; i < 10; ++i)
            tickAndFrame();  // settle
        double first = 0.0;
        for (int i = 0; i < 50; ++i)
            first += tickAndFrame();
        first /= 50.0;

        const double kbBefore = ResidentKb();
        double keyMs = 0.0;
        double frame100 = 0.0;
        double frame5000 = 0.0;
        double frameMax = 0.0;
        for (int key = 1; key <= kKeys; ++key) {
            const Clock::time_point start = Clock::now();
            game->OnCorrectKey("a");
            keyMs += Ms(Clock::now() - start);
            double frames = 0.0;
            for (int tick = 0; tick < kTicksPerKey; ++tick) {
                const double ms = tickAndFrame();
                frames += ms;
                frameMax = std::max(frameMax, ms);
            }
            if (key == 100)
                frame100 = frames / kTicksPerKey;
            if (key == kKeys)
                frame5000 = frames / kTicksPerKey;
        }
        const double kbAfter = ResidentKb();

        // The second floor: the frame's sprites straight, the game hidden.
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

        state.counters["key_us"] = keyMs * 1000.0 / kKeys;
        state.counters["frame_first_ms"] = first;
        state.counters["frame_100_ms"] = frame100;
        state.counters["frame_5000_ms"] = frame5000;
        state.counters["frame_max_ms"] = frameMax;
        state.counters["sprites_ms"] = sprites;
        state.counters["kb_per_key"] = (kbAfter - kbBefore) / kKeys;
    }
}
BENCHMARK(BM_GumballRun)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
