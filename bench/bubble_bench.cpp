// The bubble dance on the staged art (pictures and animations; not its
// sounds, which the harness's sound device would keep) in the games' harness
// (the real window manager, animation scripts and a 1024 x 768 headless
// screen), on one core: the 30 bubbles of a goal-30 game spread over the
// screen, with the dancer dancing, the platform lit and the five lights and
// stars bursting. One run; the figures are counters:
//
//   frame_ms    a 20 ms tick (KBubbleGame::Update and the sprites'
//               animations) plus a frame drawn, the mean
//   frame_max_ms  the slowest of them
//   sprites_ms  the floor: the same frame's sprites drawn straight through
//               TSprite::Draw with their combined parameters worked out
//               beforehand
//   pop_us      KBubbleGame::OnLetter popping the current bubble, the mean
//   miss_us     KBubbleGame::OnLetter missing, the mean
//
// Targets: a frame within 1.3 x the floor and under 4 ms; OnLetter under
// 0.5 ms. The machine may be shared: wall times then run high.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/sprite_floor.h"
#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_pieces.h"
#include "games/framework/game.h"
#include "render/animated_sprite.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

namespace {

using namespace TolvaGames;
using bench_floor::Clock;
using bench_floor::Collect;
using bench_floor::Ms;
using bench_floor::SpriteFloor;

constexpr int kFrames = 200;

// What the game's Draw shows, in its order: the stage from the last added,
// then the bubbles.
std::vector<SpriteFloor::Entry> FrameSprites(const KBubbleGame& game)
{
    std::vector<SpriteFloor::Entry> out;
    const TDrawParams fresh(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    const auto& objects = game.GetObjects();
    for (size_t i = objects.size(); i-- > 0;) {
        if (objects[i]->m_visible)
            Collect(*objects[i], fresh, out);
    }
    for (const auto& bubble : game.GetBubbles())
        Collect(*bubble, fresh, out);
    return out;
}

// The bubbles spread from just below the platform to the bottom of the
// screen, one in the band.
void Spread(const KBubbleGame& game)
{
    const auto& bubbles = game.GetBubbles();
    for (size_t i = 0; i < bubbles.size(); ++i)
        bubbles[i]->SetPosition(bubbles[i]->GetPosition().x, 740.0f - 20.0f * static_cast<float>(i), 0);
}

void PlayEffects(KBubbleGame& game)
{
    for (const auto& effect : game.GetEffects())
        effect->GetSprite()->Play("DoAnim");
    game.GetDancer()->GetSprite()->Play("DoAnim");
}

void BM_BubbleDance(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        std::ifstream list(std::string(TOLVA_TEST_DATA) + "/../games/bubble/names.txt");
        for (std::string name; std::getline(list, name);) {
            if (!name.empty() && name[0] != '#' && name.find("/sfx/") == std::string::npos)
                rig.screen.Stage({name.c_str()});
        }
        rig.screen.Stage({"fonts/arial.mvec"});
        const std::string text = "thequickbrownfoxjumpsoverthelazydog";

        // OnLetter: pops of a bubble placed in the band, and misses.
        double popMs = 0.0;
        double missMs = 0.0;
        constexpr int kPops = 20;
        constexpr int kMisses = 25;
        {
            KBubbleGame* game = rig.AddGame<KBubbleGame>(TSharedString(text.c_str()), 30);
            for (int i = 0; i < kPops; ++i) {
                KBubble& bubble = *game->GetBubbles().back();
                bubble.SetPosition(bubble.GetPosition().x, 150.0f, 0);
                game->Update(game->GetElapsedTime());
                const TSharedString letter = bubble.GetLetter();
                const Clock::time_point start = Clock::now();
                game->OnLetter(letter);
                popMs += Ms(Clock::now() - start);
                game->ReleaseBubble();
            }
            for (int i = 0; i < kMisses; ++i) {
                const Clock::time_point start = Clock::now();
                game->OnLetter("#");
                missMs += Ms(Clock::now() - start);
            }
            rig.layer->RemoveChild(game);
            std::unique_ptr<TWindow> off(game);
        }

        // The frame: thirty bubbles on screen, everything playing.
        KBubbleGame* game = rig.AddGame<KBubbleGame>(TSharedString(text.c_str()), 30);
        while (game->GetBubbles().size() < 30)
            game->ReleaseBubble();
        Spread(*game);
        game->Start(rig.layer);
        for (int i = 0; i < 10; ++i) {  // settle
            rig.Step(KGame::kTickMs);
            rig.DrawFrame();
        }
        double frames = 0.0;
        double frameMax = 0.0;
        for (int frame = 0; frame < kFrames; ++frame) {
            if (frame % 25 == 0) {
                Spread(*game);
                PlayEffects(*game);
            }
            const Clock::time_point start = Clock::now();
            rig.Step(KGame::kTickMs);
            rig.DrawFrame();
            const double ms = Ms(Clock::now() - start);
            frames += ms;
            frameMax = std::max(frameMax, ms);
        }

        // The floor: the frame's sprites straight, the game hidden.
        Spread(*game);
        PlayEffects(*game);
        rig.Step(KGame::kTickMs);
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

        state.counters["frame_ms"] = frames / kFrames;
        state.counters["frame_max_ms"] = frameMax;
        state.counters["sprites_ms"] = sprites / 50.0;
        state.counters["pop_us"] = popMs * 1000.0 / kPops;
        state.counters["miss_us"] = missMs * 1000.0 / kMisses;
    }
}
BENCHMARK(BM_BubbleDance)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
