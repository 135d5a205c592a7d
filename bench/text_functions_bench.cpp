// The games' and the lesson window's text functions on large inputs, each
// beside a floor measured in the same run:
// - SortWordsByLength of 1,000 to 100,000 words of 1 to 16 letters beside
//   std::stable_sort by length (target: within 3 times it at 100,000);
// - CountMarkupChars and a walk of MarkupStepBack from the end to the start
//   of EscapeMarkup of 640,000 bytes of prose, beside the engine's own
//   DecodeUtf8 loop over the same mark-up (target: within 1.5 times).
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/shared_string.h"
#include "screens/app/markup_text.h"
#include "screens/app/word_lists.h"

namespace {

uint32_t NextNumber(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

std::vector<TSharedString> Words(size_t count)
{
    uint32_t state = 45;
    std::vector<TSharedString> words;
    words.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        std::string word(1 + NextNumber(state) % 16, 'a');
        for (char& c : word)
            c = static_cast<char>('a' + NextNumber(state) % 26);
        words.emplace_back(word.data(), static_cast<int>(word.size()));
    }
    return words;
}

void BM_SortWordsByLength(benchmark::State& state)
{
    const std::vector<TSharedString> words = Words(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<TSharedString> sorted = SortWordsByLength(words);
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortWordsByLength)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Floor_StableSortByLength(benchmark::State& state)
{
    const std::vector<TSharedString> words = Words(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<TSharedString> sorted = words;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const TSharedString& a, const TSharedString& b) { return a.Length() < b.Length(); });
        benchmark::DoNotOptimize(sorted.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Floor_StableSortByLength)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 640,000 bytes of single-byte prose: Spanish and English words with
// accented letters, curly quotes, a euro sign now and then, and the odd "<",
// ">" or backslash that the escaping doubles up.
std::string Prose()
{
    static const char* const kWords[] = {
        "the",
        "keys",
        "practice",
        "lesson",
        "typing",
        "fingers",
        "home",
        "row",
        "speed",
        "accuracy",
        "la",
        "tecla",
        "lecci\xF3n",
        "pr\xE1"
        "ctica",
        "se\xF1or",
        "m\xE1s",
        "r\xE1pido",
        "d\xED"
        "a",
        "a\xF1o",
        "\x93quote\x94",
        "5\x80",
        "a<b",
        "x>y",
        "path\\file",
        "caf\xE9",
        "ni\xF1o",
        "\xBFqu\xE9?",
        "\xA1s\xED!",
    };
    constexpr size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);
    uint32_t state = 7;
    std::string text;
    text.reserve(640064);
    while (text.size() < 640000) {
        text += kWords[NextNumber(state) % kWordCount];
        text += NextNumber(state) % 11 == 0 ? ".\n" : " ";
    }
    text.resize(640000);
    return text;
}

const TSharedString& Markup()
{
    static const TSharedString markup = EscapeMarkup(Prose());
    return markup;
}

void Label(benchmark::State& state)
{
    state.SetBytesProcessed(state.iterations() * Markup().Length());
}

void BM_Floor_EngineDecodeLoop(benchmark::State& state)
{
    const std::string_view text(Markup().CStr(), static_cast<size_t>(Markup().Length()));
    for (auto _ : state) {
        uint32_t count = 0;
        for (size_t pos = 0; pos < text.size(); ++count) {
            char32_t code = 0;
            bool escaped = false;
            DecodeUtf8(text, pos, code, escaped);
        }
        benchmark::DoNotOptimize(count);
    }
    Label(state);
}
BENCHMARK(BM_Floor_EngineDecodeLoop)->Unit(benchmark::kMillisecond);

void BM_CountMarkupChars(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(CountMarkupChars(Markup()));
    Label(state);
}
BENCHMARK(BM_CountMarkupChars)->Unit(benchmark::kMillisecond);

void BM_MarkupStepBackWalk(benchmark::State& state)
{
    const TSharedString& text = Markup();
    for (auto _ : state) {
        uint32_t pos = static_cast<uint32_t>(text.Length());
        uint32_t steps = 0;
        while (pos > 0) {
            MarkupStepBack(text, pos);
            ++steps;
        }
        benchmark::DoNotOptimize(steps);
    }
    Label(state);
}
BENCHMARK(BM_MarkupStepBackWalk)->Unit(benchmark::kMillisecond);

}  // namespace
