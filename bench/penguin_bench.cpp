// The penguin game on its staged art in the games' harness (the real window
// manager, a headless 1024 x 768 screen), on one core: a text of 1,000 words
// at a goal of 120 typed at its pace (a word each floe, as soon as its floe
// is there), a 20 ms tick at a time.
//   PenguinPlay  counters: tick plus frame (KPenguinGame::Update through the
//                tick, then the whole frame drawn) at word 10 and at word
//                1,000 (ms), each beside its floor of the same run: the
//                frame's visible sprites drawn straight through TSprite::Draw
//                with their parameters worked out beforehand (ms); the
//                floes made so far.
// Targets: every frame within 1.3 times its floor and under 4 ms; word
// 1,000 within 1.2 times word 10. The machine may be shared with other
// builds: compare the figures of one run only.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_object.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_pieces.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"
#include "tutor/cls_rm_base.h"

using namespace TolvaGames;

namespace {

constexpr int kWords = 1000;
constexpr int kSamples = 50;

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

struct FrameSprite {
    std::shared_ptr<TSprite> sprite;
    TDrawParams params;
};

void CollectSprites(const KObject& object, const TDrawParams& parent, std::vector<FrameSprite>& sprites)
{
    const TDrawParams combined = object.m_transform.Combine(parent);
    if (object.m_graphic)
        sprites.push_back({object.m_graphic, combined});
    for (const auto& child : object.GetChildren()) {
        if (child->m_visible)
            CollectSprites(*child, combined, sprites);
    }
}

void StageArt(game_test::GameRig& rig)
{
    rig.screen.Stage({"games/penguin/iceberg.png", "fonts/arial.mvec", "fonts/couriermono.mvec"});
    for (const char* name : {"jump", "start", "dive", "win1", "win2", "berg", "fin", "seal", "idle", "clap", "fail1",
                             "fail2", "fail3", "fail4", "fail5", "fail6", "fail7", "fail8", "fail9"}) {
        const std::string base = std::string("games/penguin/") + name;
        rig.screen.Stage({(base + ".xml").c_str(), (base + "_frames.png").c_str()});
    }
}

class PenguinPlay {
public:
    PenguinPlay()
    {
        StageArt(rig);
        const char* const kWordList[] = {"ice", "floe", "penguin", "hop", "drift", "sea", "cold", "snow"};
        std::string text;
        for (int i = 0; i < kWords; ++i)
            text += std::string(i > 0 ? " " : "") + kWordList[i % 8];
        session = rig.Session(text);
        game = rig.AddGame<KPenguinGame>(session->GetText(), 120, session.get(), false);
        game->Start(rig.layer);
    }

    // Ticks until word `word` (0-based) is the penguin's: each word typed as
    // soon as the host would take its first letter.
    void PlayTo(int word)
    {
        while (game->GetCurrentIceberg() < word) {
            rig.Step(KGame::kTickMs);
            if (!game->m_bReady)
                continue;
            const TSharedString& current = game->GetWords()[static_cast<size_t>(game->GetCurrentIceberg())];
            while (game->GetLettersTyped() < current.Length())
                game->OnCorrectKey("a");
            game->OnCorrectKey("a");
        }
    }

    double TickAndFrame()
    {
        const auto start = std::chrono::steady_clock::now();
        rig.Step(KGame::kTickMs);
        benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 384));
        return Ms(std::chrono::steady_clock::now() - start);
    }

    // Ticks and frames, after as many unmeasured ones (the caches warm up).
    double Frame()
    {
        for (int i = 0; i < kSamples; ++i)
            TickAndFrame();
        double total = 0;
        for (int i = 0; i < kSamples; ++i)
            total += TickAndFrame();
        return total / kSamples;
    }

    // The visible sprites as the game draws them, straight through
    // TSprite::Draw.
    double Floor()
    {
        std::vector<FrameSprite> sprites;
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                CollectSprites(*game->GetObjects()[i], identity, sprites);
        }
        CollectSprites(*game->GetFail(), identity, sprites);
        TRenderer* renderer = TRenderer::GetInstance();
        double total = 0;
        for (int i = 0; i < kSamples; ++i) {
            const auto start = std::chrono::steady_clock::now();
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, 1024, 768), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            renderer->Begin2d();
            for (const FrameSprite& sprite : sprites)
                sprite.sprite->Draw(sprite.params, -1);
            renderer->End2d();
            renderer->EndFrame();
            total += Ms(std::chrono::steady_clock::now() - start);
        }
        return total / kSamples;
    }

    game_test::GameRig rig;
    std::unique_ptr<CClsRmBase> session;
    KPenguinGame* game = nullptr;
};

void BM_PenguinPlay(benchmark::State& state)
{
    for (auto _ : state) {
        PenguinPlay play;
        play.PlayTo(10);
        const double frame10 = play.Frame();
        const double floor10 = play.Floor();
        play.PlayTo(kWords - 1);
        const double frame1000 = play.Frame();
        const double floor1000 = play.Floor();
        state.counters["frame_word10_ms"] = frame10;
        state.counters["floor_word10_ms"] = floor10;
        state.counters["frame_word1000_ms"] = frame1000;
        state.counters["floor_word1000_ms"] = floor1000;
        state.counters["floes"] = static_cast<double>(play.game->GetIcebergs().size());
        state.counters["fallen"] = play.game->IsFallen() ? 1 : 0;
    }
}
BENCHMARK(BM_PenguinPlay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
