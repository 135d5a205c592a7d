// Game text on a headless renderer, in the fonts the build converted, each
// beside its floor (the same text laid out and drawn straight into a texture
// of the same size, in the same run):
//   TickerKey / TickerKeyFloor    one key on the typing ticker: both of its
//                                 470 x 29 lines rendered again;
//   LabelText / LabelTextFloor    a new text on a 154 x 53 shrink-to-fit label
//                                 that fits at its kept size (the countdown's
//                                 label, once a second);
//   LabelShrink                   a new label at 30 whose text shrinks through
//                                 several layouts (the worst case, for the
//                                 record: its floor is the one layout drawn).
// Target: within 1.3 times the floor; a ticker key under 2 ms.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "games/framework/game_text.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "ui/font_cache.h"
#include "ui/text_layout.h"

using namespace TolvaGames;

namespace {

const char kTarget[] = "The quick brown fox jumps over the lazy dog while the typist keeps a steady pace.";
const char kLabel[] = "0:59";
const char kLongLabel[] = "Words per minute: 123";

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

struct Fixture {
    Fixture()
    {
        // The font cache (and the game-font name) are made before the
        // fixture, so they outlive it at exit.
        ClearFontCache();
        SetGameFontName("fonts/arial.mvec");
        arial = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/arial.mvec");
        mono = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/couriermono.mvec");
        RegisterMemoryFile("fonts/arial.mvec", arial.data(), static_cast<int>(arial.size()));
        RegisterMemoryFile("fonts/couriermono.mvec", mono.data(), static_cast<int>(mono.size()));
        renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(1024, 768));
        SetHeadlessVecDraw(&drawer);
    }
    ~Fixture()
    {
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        ClearFontCache();
        RegisterMemoryFile("fonts/arial.mvec", nullptr, 0);
        RegisterMemoryFile("fonts/couriermono.mvec", nullptr, 0);
    }

    std::vector<uint8_t> arial;
    std::vector<uint8_t> mono;
    TRenderer* renderer = nullptr;
    TBkMiniVecDraw drawer;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

const TColorF kWhite(1.0f, 1.0f, 1.0f, 1.0f);

// The floor: a layout drawn into a new texture of its size.
std::shared_ptr<TTexture> DrawDirect(const char* text, const char* face, int size, int width, int height)
{
    std::unique_ptr<TTextLayout> layout = CreateTextLayout(text, width, height, kTextCenter | kTextMiddle, face, size,
                                                           kWhite);
    std::shared_ptr<TTexture> texture = TTexture::Create(width, height, true);
    layout->SetReplaceMode();
    TTextDrawParams params;
    params.rect = TRect(0, 0, width, height);
    params.target = texture;
    layout->Draw(params);
    return texture;
}

void BM_TickerKey(benchmark::State& state)
{
    Shared();
    std::shared_ptr<KGameText> ticker = KGameText::Create(nullptr, kTarget, false, kWhite);
    const TSharedString key("x");
    int keys = 0;
    for (auto _ : state) {
        if (++keys == 60) {  // keep the ticker in the text
            state.PauseTiming();
            ticker = KGameText::Create(nullptr, kTarget, false, kWhite);
            for (int i = 0; i < 13; ++i)
                ticker->OnCorrect(key);
            keys = 0;
            state.ResumeTiming();
        }
        ticker->OnCorrect(key);
    }
}
BENCHMARK(BM_TickerKey)->Unit(benchmark::kMicrosecond);

void BM_TickerKeyFloor(benchmark::State& state)
{
    Shared();
    for (auto _ : state) {
        benchmark::DoNotOptimize(DrawDirect("he quick brown fox jump ", "fonts/couriermono.mvec", 25, 470, 29));
        benchmark::DoNotOptimize(
            DrawDirect("<font color='ff0000'>x</font>xxxxxxxxxxx_           ", "fonts/couriermono.mvec", 25, 470, 29));
    }
}
BENCHMARK(BM_TickerKeyFloor)->Unit(benchmark::kMicrosecond);

void BM_LabelText(benchmark::State& state)
{
    Shared();
    SetGameFontName("fonts/arial.mvec");
    auto label = (new KBillboard(nullptr, kLabel, 30, kWhite, 0, 0, 154, 53, true, false))->GetSharedThis();
    for (auto _ : state)
        label->SetText(kLabel);
    state.counters["size"] = static_cast<double>(label->GetFontSize());
}
BENCHMARK(BM_LabelText)->Unit(benchmark::kMicrosecond);

void BM_LabelTextFloor(benchmark::State& state)
{
    Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawDirect(kLabel, "fonts/arial.mvec", 30, 154, 53));
}
BENCHMARK(BM_LabelTextFloor)->Unit(benchmark::kMicrosecond);

void BM_LabelShrink(benchmark::State& state)
{
    Shared();
    SetGameFontName("fonts/arial.mvec");
    uint32_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto label = (new KBillboard(nullptr, "0", 30, kWhite, 0, 0, 154, 53, true, false))->GetSharedThis();
        state.ResumeTiming();
        label->SetText(kLongLabel);
        state.PauseTiming();
        size = label->GetFontSize();
        label.reset();
        state.ResumeTiming();
    }
    state.counters["size"] = static_cast<double>(size);
}
BENCHMARK(BM_LabelShrink)->Unit(benchmark::kMicrosecond);

void BM_LabelShrinkFloor(benchmark::State& state)
{
    Shared();
    SetGameFontName("fonts/arial.mvec");
    const uint32_t size =
        (new KBillboard(nullptr, kLongLabel, 30, kWhite, 0, 0, 154, 53, true, false))->GetSharedThis()->GetFontSize();
    for (auto _ : state)
        benchmark::DoNotOptimize(DrawDirect(kLongLabel, "fonts/arial.mvec", static_cast<int>(size), 154, 53));
    state.counters["size"] = static_cast<double>(size);
}
BENCHMARK(BM_LabelShrinkFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
