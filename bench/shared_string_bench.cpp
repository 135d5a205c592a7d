// TSharedString beside std::string doing the same work: building a large text
// with +=, reading a text byte by byte, copying and comparing.
#include "framework/shared_string.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// The largest text built, 1,048,576 bytes; the 64 KB argument of the by-char benchmarks sits
// beside it to show how the cost grows with length.
constexpr int kBuildSize = 1 << 20;   // 1 MB
constexpr int kReadSize = 5 * 1024;   // 5 KB
// Appended whole by the by-piece benchmarks and repeated by SampleText to fill texts of any
// length.
const char kPiece[] = "The quick brown fox jumps over the lazy dog. ";  // 45 bytes

// Repeats kPiece until the text reaches `size`, then trims it to exactly `size`: for 5,120 bytes
// that is 114 pieces (5,130 bytes) cut back by 10, and for 12 it leaves "The quick br".
std::string SampleText(int size) {
    std::string text;
    while (static_cast<int>(text.size()) < size) text += kPiece;
    text.resize(static_cast<size_t>(size));
    return text;
}

// --- building with += --------------------------------------------------------

void BM_BuildByChar_SharedString(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TSharedString s;
        // `i & 15` keeps the offset in 0 to 15, so the appended letters cycle through 'a' to 'p'.
        for (int i = 0; i < size; ++i) s += static_cast<char>('a' + (i & 15));
        // Passing the built text's pointer to DoNotOptimize keeps the compiler from dropping the
        // whole loop as unused work.
        benchmark::DoNotOptimize(s.CStr());
    }
    // Counts the bytes appended in every iteration, so the report gives a throughput that can be
    // set against the std::string run.
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BuildByChar_SharedString)->Arg(64 << 10)->Arg(kBuildSize)->Unit(benchmark::kMillisecond);

void BM_BuildByChar_StdString(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < size; ++i) s += static_cast<char>('a' + (i & 15));
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BuildByChar_StdString)->Arg(64 << 10)->Arg(kBuildSize)->Unit(benchmark::kMillisecond);

void BM_BuildByPiece_SharedString(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const TSharedString piece(kPiece);
    for (auto _ : state) {
        TSharedString s;
        while (s.Length() < size) s += piece;
        benchmark::DoNotOptimize(s.CStr());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BuildByPiece_SharedString)->Arg(kBuildSize)->Unit(benchmark::kMillisecond);

void BM_BuildByPiece_StdString(benchmark::State& state) {
    const int size = static_cast<int>(state.range(0));
    const std::string piece(kPiece);
    for (auto _ : state) {
        std::string s;
        while (static_cast<int>(s.size()) < size) s += piece;
        benchmark::DoNotOptimize(s.data());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_BuildByPiece_StdString)->Arg(kBuildSize)->Unit(benchmark::kMillisecond);

// --- reading byte by byte, the length taken once -------------------------------

void BM_CharAtLoop_SharedString(benchmark::State& state) {
    // Built once outside the timed loop, so only the reads are measured.
    const TSharedString text(SampleText(kReadSize).c_str());
    for (auto _ : state) {
        unsigned sum = 0;
        // Taken once per pass, so the loop times CharAt alone rather than a Length call on every
        // byte.
        const int length = text.Length();
        // The cast to unsigned char adds each byte as 0 to 255; the sum goes to DoNotOptimize so
        // the reads are kept.
        for (int i = 0; i < length; ++i) sum += static_cast<unsigned char>(text.CharAt(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kReadSize);
}
BENCHMARK(BM_CharAtLoop_SharedString);

void BM_CharAtLoop_StdString(benchmark::State& state) {
    const std::string text = SampleText(kReadSize);
    for (auto _ : state) {
        unsigned sum = 0;
        const size_t length = text.size();
        for (size_t i = 0; i < length; ++i) sum += static_cast<unsigned char>(text[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetBytesProcessed(state.iterations() * kReadSize);
}
BENCHMARK(BM_CharAtLoop_StdString);

// --- copying and comparing ----------------------------------------------------

// Argument: the text's length (short texts fit std::string's inline buffer).
void BM_Copy_SharedString(benchmark::State& state) {
    const TSharedString text(SampleText(static_cast<int>(state.range(0))).c_str());
    for (auto _ : state) {
        TSharedString copy(text);
        benchmark::DoNotOptimize(copy.CStr());
    }
}
// 12 gives the short case ("The quick br"), kReadSize the 5,120-byte one.
BENCHMARK(BM_Copy_SharedString)->Arg(12)->Arg(kReadSize);

void BM_Copy_StdString(benchmark::State& state) {
    const std::string text = SampleText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::string copy(text);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Copy_StdString)->Arg(12)->Arg(kReadSize);

// Two equal texts in separate blocks: the whole text is compared.
void BM_CompareEqual_SharedString(benchmark::State& state) {
    const std::string sample = SampleText(static_cast<int>(state.range(0)));
    const TSharedString a(sample.c_str());
    const TSharedString b(sample.c_str());
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareEqual_SharedString)->Arg(12)->Arg(kReadSize);

void BM_CompareEqual_StdString(benchmark::State& state) {
    const std::string a = SampleText(static_cast<int>(state.range(0)));
    // A std::string copy holds its own buffer, so this pair also compares every byte.
    const std::string b = a;
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareEqual_StdString)->Arg(12)->Arg(kReadSize);

// Copies of one text share a block and compare equal without reading it.
void BM_CompareShared_SharedString(benchmark::State& state) {
    const TSharedString a(SampleText(kReadSize).c_str());
    const TSharedString b(a);
    for (auto _ : state) {
        bool equal = a == b;
        benchmark::DoNotOptimize(equal);
    }
}
BENCHMARK(BM_CompareShared_SharedString);

// Copy a text, then order it against another: what a map keyed by text does.
void BM_CopyAndCompare_SharedString(benchmark::State& state) {
    const std::string sample = SampleText(kReadSize);
    const TSharedString a(sample.c_str());
    // Equal to `a` for all 5,120 bytes and one byte longer, so ordering must read the whole shared
    // prefix before it is decided.
    const TSharedString other((sample + "x").c_str());
    for (auto _ : state) {
        TSharedString copy(a);
        bool less = copy < other;
        benchmark::DoNotOptimize(less);
    }
}
BENCHMARK(BM_CopyAndCompare_SharedString);

void BM_CopyAndCompare_StdString(benchmark::State& state) {
    const std::string a = SampleText(kReadSize);
    const std::string other = a + "x";
    for (auto _ : state) {
        std::string copy(a);
        // The copy is a proper prefix of `other`, so std::string orders it first and `less` is
        // true on every iteration.
        bool less = copy < other;
        benchmark::DoNotOptimize(less);
    }
}
BENCHMARK(BM_CopyAndCompare_StdString);

}  // namespace
