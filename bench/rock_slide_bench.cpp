// The rock slide on its staged art in the games' harness (the real window
// manager, a headless 1024 x 768 screen), on one core.
//
//   RockSlideLetters  games of ten-letter words typed at ten keys a second
//                     (the game's 20 ms updates between): the time of an
//                     ordinary letter's OnLetter and of a word-finishing
//                     one (ten new rocks with their letters, the score
//                     label), beside their floors of the same run: the
//                     KBillboard work alone (the score label's SetText; ten
//                     letter billboards made and the score's SetText).
//                     Targets: within 1.3 times the floor; a word-finishing
//                     letter under 4 ms. The correct sound's TSound::Play,
//                     which every correct letter makes, is timed beside them.
//   RockSlideFrame/0  ten columns of nine rocks (one more loses) and a
//                     word's ten rocks falling with their letters;
//   RockSlideFrame/1  ten full columns (the game lost), the last word's
//                     rocks still listed: an update at the same game time
//                     and KRockSlideGame::Draw, beside the floor of the same
//                     sprites drawn straight through TSprite::Draw with their
//                     parameters worked out beforehand. Target: within 1.3
//                     times the floor, under 4 ms.
//
// On a machine shared with other builds the wall times run high; the ratios
// to the floors, measured in the same run, hold better.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/rockslide/rock_pieces.h"
#include "games/rockslide/rock_slide_game.h"
#include "render/renderer.h"
#include "render/sound/sound.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void StageArt(game_test::GameRig& rig)
{
    const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staged / "games/rockslide")) {
        if (entry.is_regular_file())
            rig.screen.Stage({std::filesystem::relative(entry.path(), staged).generic_string().c_str()});
    }
    rig.screen.Stage({"fonts/arial.mvec"});
}

// Ten-letter words, each of its own letters.
std::string TenLetterWords()
{
    std::string text;
    for (int word = 0; word < 50; ++word) {
        for (int i = 0; i < 10; ++i)
            text += static_cast<char>('a' + (word + i) % 26);
        text += ' ';
    }
    return text;
}

// `ms` of game time in updates of 20 ms.
void Advance(game_test::GameRig& rig, KRockSlideGame& game, int32_t ms)
{
    for (; ms > 0; ms -= 20) {
        rig.MoveTimer(20);
        game.Update(game.GetElapsedTime());
    }
}

void BM_RockSlideLetters(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        StageArt(rig);
        const std::string text = TenLetterWords();
        double letterMs = 0;
        int letters = 0;
        double wordMs = 0;
        double worstWordMs = 0;
        int words = 0;
        double letterFloor = 0;
        double wordFloor = 0;
        double soundMs = 0;
        const std::shared_ptr<TSound> correct = TSound::Get("games/rockslide/sfx/correct.ogg", true, 1000);
        for (int round = 0; round < 5; ++round) {
            auto* game = rig.AddGame<KRockSlideGame>(TSharedString(text.c_str()), 40);
            while (!game->IsWon()) {
                const TSharedString word = game->GetWords()[static_cast<size_t>(game->GetWordIndex())];
                const TSharedString letter = word.Substring(game->GetLetterPosition(), 1);
                const int finished = game->GetFinishedWords();
                auto start = std::chrono::steady_clock::now();
                game->OnLetter(letter);
                const double ms = Ms(std::chrono::steady_clock::now() - start);
                const bool dealt = game->GetFinishedWords() != finished && !game->IsWon();
                // The floor of the same run: the billboards' work alone.
                auto* score = new KBillboard(game, "0", 30, TColorF(0.0f, 0.0f, 0.0f, 1.0f), 0, 0, 135, 45, false,
                                             false);
                const std::shared_ptr<KBillboard> held = score->GetSharedThis();
                start = std::chrono::steady_clock::now();
                if (dealt) {
                    for (int i = 0; i < 10; ++i) {
                        auto* label = new KBillboard(game, word.Substring(i, 1), 50, TColorF(1.0f, 1.0f, 1.0f, 1.0f),
                                                     -25, -25, 25, 25, true, false);
                        benchmark::DoNotOptimize(label->GetSharedThis());
                    }
                }
                held->SetText(TSharedString::Format("%i", static_cast<int>(game->GetScore())));
                const double floor = Ms(std::chrono::steady_clock::now() - start);
                // Beside them, the sound every correct letter plays.
                start = std::chrono::steady_clock::now();
                correct->Play(false);
                const double sound = Ms(std::chrono::steady_clock::now() - start);
                if (dealt || game->GetFinishedWords() == finished)
                    soundMs += sound;
                if (dealt) {
                    wordMs += ms;
                    worstWordMs = std::max(worstWordMs, ms);
                    wordFloor += floor;
                    ++words;
                } else if (game->GetFinishedWords() == finished) {
                    letterMs += ms;
                    letterFloor += floor;
                    ++letters;
                }
                Advance(rig, *game, 100);
            }
            rig.layer->DeleteChildren();
            rig.screen.rig.ui.manager->FlushDeletions();
            rig.layer->AttachChild(std::make_unique<game_test::Backdrop>(), false);
        }
        state.counters["sound_us"] = soundMs * 1000 / (letters + words);
        state.counters["letter_us"] = letterMs * 1000 / letters;
        state.counters["letter_floor_us"] = letterFloor * 1000 / letters;
        state.counters["word_us"] = wordMs * 1000 / words;
        state.counters["word_floor_us"] = wordFloor * 1000 / words;
        state.counters["worst_word_ms"] = worstWordMs;
        state.counters["words"] = words;
    }
}
BENCHMARK(BM_RockSlideLetters)->Iterations(1)->Unit(benchmark::kSecond);

struct FrameSprite {
    std::shared_ptr<TSprite> sprite;
    TDrawParams params;
};

void Collect(const KObject& object, const TDrawParams& parent, std::vector<FrameSprite>& sprites)
{
    const TDrawParams combined = object.m_transform.Combine(parent);
    if (object.m_graphic)
        sprites.push_back({object.m_graphic, combined});
    for (const auto& child : object.GetChildren()) {
        if (child->m_visible)
            Collect(*child, combined, sprites);
    }
}

void BM_RockSlideFrame(benchmark::State& state)
{
    const bool full = state.range(0) != 0;
    for (auto _ : state) {
        game_test::GameRig rig;
        StageArt(rig);
        auto* game = rig.AddGame<KRockSlideGame>(TSharedString(TenLetterWords().c_str()), 40);
        // Every word given up: a rock in every column each.
        game->OnLetter("?");
        const size_t rows = full ? 10 : 9;
        while (game->GetStack(0).size() < rows)
            Advance(rig, *game, 20);
        if (!full) {
            // The next word's rocks halfway down.
            const int index = game->GetWordIndex();
            while (game->GetWordIndex() == index)
                Advance(rig, *game, 20);
            Advance(rig, *game, 300);
        }
        const int32_t now = game->GetElapsedTime();
        TRenderer* renderer = TRenderer::GetInstance();
        auto frame = [&] {
            const auto start = std::chrono::steady_clock::now();
            game->Update(now);
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            game->Draw();
            renderer->EndFrame();
            return Ms(std::chrono::steady_clock::now() - start);
        };
        // The game's order: its objects from the last added, the falling
        // rocks, the stacks.
        std::vector<FrameSprite> sprites;
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                Collect(*game->GetObjects()[i], identity, sprites);
        }
        int falling = 0;
        for (const auto& rock : game->GetFallingRocks()) {
            if (rock->m_visible) {
                Collect(*rock, identity, sprites);
                ++falling;
            }
        }
        for (int column = 0; column < KRockSlideGame::kColumns; ++column) {
            for (const auto& rock : game->GetStack(column))
                Collect(*rock, identity, sprites);
        }
        auto floor = [&] {
            const auto start = std::chrono::steady_clock::now();
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            renderer->Begin2d();
            for (const FrameSprite& sprite : sprites)
                sprite.sprite->Draw(sprite.params, -1);
            renderer->End2d();
            renderer->EndFrame();
            return Ms(std::chrono::steady_clock::now() - start);
        };
        for (int i = 0; i < 10; ++i) {
            frame();
            floor();
        }
        double frameMs = 0;
        double floorMs = 0;
        constexpr int kRuns = 100;
        for (int i = 0; i < kRuns; ++i) {
            frameMs += frame() / kRuns;
            floorMs += floor() / kRuns;
        }
        state.counters["frame_ms"] = frameMs;
        state.counters["floor_ms"] = floorMs;
        state.counters["ratio"] = frameMs / floorMs;
        state.counters["sprites"] = static_cast<double>(sprites.size());
        state.counters["falling"] = falling;
        state.counters["lost"] = game->IsLost() ? 1 : 0;
    }
}
BENCHMARK(BM_RockSlideFrame)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
