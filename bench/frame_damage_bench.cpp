// Working out what changed between two recorded frames when many draws
// differ (platform::FrameDamage with its defaults: at most 16 rectangles,
// pairs joined below 16,384 pixels). Times are per frame pair.
//
//   Roll/n       n lines of text in two columns, 24 pixels apart, every one
//                moved up 4 pixels (a credits roll, one draw a line; the
//                draw of each line's glyphs as one)
//   Glyphs/n     the same roll drawn a glyph at a time: n glyphs of 12 x 20
//                pixels in lines of 30 to a column
//   Scattered/n  n small draws at random places over 1024 x 768, each
//                changed (a screen full of things that blink)
//
// Counter: "rects", the rectangles of the damage.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/frame_damage.h"

namespace {

using platform::DrawRecord;
using platform::Rect;

struct FramePair {
    std::vector<DrawRecord> before, after;
};

// The background, then the lines of a roll 944 pixels wide from y = 136.
FramePair Roll(int lines, int glyphsALine)
{
    FramePair pair;
    pair.before.push_back(DrawRecord{1, Rect{0, 0, 1024, 768}});
    pair.after.push_back(pair.before.back());
    uint64_t fingerprint = 2;
    for (int line = 0; line < lines; ++line) {
        const int column = line % 2;
        const int top = 136 + (line / 2) * 24 % 512;
        const int left = 40 + column * 460;
        for (int g = 0; g < glyphsALine; ++g) {
            const int width = glyphsALine == 1 ? 300 + line * 37 % 130 : 12;
            const int x = left + g * 14;
            pair.before.push_back(DrawRecord{fingerprint++, Rect{x, top, x + width, top + 20}});
            pair.after.push_back(DrawRecord{fingerprint++, Rect{x, top - 4, x + width, top + 16}});
        }
    }
    return pair;
}

FramePair Scattered(int count)
{
    FramePair pair;
    uint32_t seed = 12345;
    const auto next = [&seed](int below) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<uint32_t>(below));
    };
    uint64_t fingerprint = 1;
    for (int i = 0; i < count; ++i) {
        const int x = next(1000), y = next(750);
        const Rect r{x, y, x + 4 + next(20), y + 4 + next(16)};
        pair.before.push_back(DrawRecord{fingerprint++, r});
        pair.after.push_back(DrawRecord{fingerprint++, r});
    }
    return pair;
}

void Run(benchmark::State& state, const FramePair& pair)
{
    size_t rects = 0;
    for (auto _ : state) {
        std::vector<Rect> damage = platform::FrameDamage(pair.before, pair.after);
        rects = damage.size();
        benchmark::DoNotOptimize(damage.data());
    }
    state.counters["rects"] = static_cast<double>(rects);
}

void BM_Roll(benchmark::State& state)
{
    Run(state, Roll(static_cast<int>(state.range(0)), 1));
}
BENCHMARK(BM_Roll)->Arg(16)->Arg(44)->Arg(128)->Arg(512);

void BM_Glyphs(benchmark::State& state)
{
    Run(state, Roll(static_cast<int>(state.range(0)) / 30, 30));
}
BENCHMARK(BM_Glyphs)->Arg(300)->Arg(1320)->Arg(4000);

void BM_Scattered(benchmark::State& state)
{
    Run(state, Scattered(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_Scattered)->Arg(16)->Arg(64)->Arg(256)->Arg(1024);

}  // namespace
