// The lesson text clean-up on a 640,000-byte text (the most a user's file
// gives): NormalizeText and NormalizeTextForGame(12), against a floor in the
// same run: one pass that copies the displayable bytes of the text into a new
// string. Target: under 20 ms each. The worst case of the word and space
// passes (a text of nothing but runs of blanks and sentence ends) is measured
// too.
#include <string>

#include <benchmark/benchmark.h>

#include "framework/shared_string.h"
#include "tutor/text_cleanup.h"
#include "tutor/text_file_lesson.h"

namespace {

// Prose of a user's file: words of 2 to 16 letters, double spaces and
// sentence ends, CR LF line ends and blank lines, curly quotes, dashes, tabs
// and accented letters, cut at the limit.
std::string Prose()
{
    uint32_t state = 5;
    auto next = [&state](uint32_t range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    std::string text;
    text.reserve(static_cast<size_t>(kTextFileLimit) + 64);
    int words = 0;
    while (text.size() < static_cast<size_t>(kTextFileLimit)) {
        const uint32_t length = 2 + next(15);
        if (next(20) == 0)
            text += '\x93';
        for (uint32_t i = 0; i < length; ++i)
            text += next(30) == 0 ? '\xE9' : static_cast<char>('a' + next(26));
        ++words;
        if (words % 12 == 0)
            text += next(2) == 0 ? ".  " : ". ";
        else if (words % 97 == 0)
            text += "\r\n\r\n\r\n\r\n";
        else if (words % 13 == 0)
            text += "\r\n";
        else if (words % 31 == 0)
            text += " \x96\t ";
        else
            text += next(10) == 0 ? "  " : " ";
    }
    text.resize(static_cast<size_t>(kTextFileLimit));
    return text;
}

// Runs of spaces and sentence ends only: the most work per byte for the
// space and word passes.
std::string Blanks()
{
    std::string text;
    while (text.size() < static_cast<size_t>(kTextFileLimit))
        text += "a.    \n\n\n\n\r\n";
    text.resize(static_cast<size_t>(kTextFileLimit));
    return text;
}

const TSharedString& Text(int which)
{
    static const std::string prose = Prose();
    static const std::string blanks = Blanks();
    static const TSharedString texts[2] = {TSharedString(prose.data(), static_cast<int>(prose.size())),
                                           TSharedString(blanks.data(), static_cast<int>(blanks.size()))};
    return texts[which];
}

void Label(benchmark::State& state)
{
    state.SetLabel(state.range(0) == 0 ? "prose" : "blanks");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kTextFileLimit);
}

void BM_Floor_CopyDisplayable(benchmark::State& state)
{
    const TSharedString& source = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string out;
        out.reserve(static_cast<size_t>(source.Length()));
        const char* bytes = source.CStr();
        for (int i = 0; i < source.Length(); ++i) {
            if (IsDisplayableChar(static_cast<uint8_t>(bytes[i])))
                out += bytes[i];
        }
        TSharedString text(out.data(), static_cast<int>(out.size()));
        benchmark::DoNotOptimize(text);
    }
    Label(state);
}

void BM_NormalizeText(benchmark::State& state)
{
    const TSharedString& source = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TSharedString text = source;
        NormalizeText(text, {});
        benchmark::DoNotOptimize(text);
    }
    Label(state);
}

void BM_NormalizeTextForGame(benchmark::State& state)
{
    const TSharedString& source = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TSharedString text = source;
        NormalizeTextForGame(text, kGameWordLimit, {});
        benchmark::DoNotOptimize(text);
    }
    Label(state);
}

void BM_RemoveChar(benchmark::State& state)
{
    const TSharedString& source = Text(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TSharedString text = source;
        TSharedString saved;
        benchmark::DoNotOptimize(RemoveChar(text, saved, 'e', nullptr));
    }
    Label(state);
}

}  // namespace

BENCHMARK(BM_Floor_CopyDisplayable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NormalizeTextForGame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveChar)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
