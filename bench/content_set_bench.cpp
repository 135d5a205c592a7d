// The lookups of one key hint (eight entries of content set 9005, as the
// document joins the how-to text of a shifted key): the content set with its
// byte cache, the same with the file opened and read for each lookup, and a
// floor that only copies the set's bytes and searches them for the entry.
// Targets: cached at least 20 times faster than opening the file, and at
// most 3 times the floor.
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "tutor/content_set.h"

namespace {

namespace fs = std::filesystem;

// The items of a shifted key's how-to: finger, "finger of your", hand,
// "hand", the shift pieces, the end.
constexpr int kHintItems[] = {12, 4, 14, 5, 6, 15, 7, 8};

// A key-hint set as long as the course's: forty short pieces.
std::string KeyHintSet()
{
    std::string bytes;
    for (int i = 0; i < 40; ++i)
        bytes += "piece " + std::to_string(i) + " of a key hint, with some words\a";
    return bytes;
}

class ContentSetFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-content-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        m_bytes = KeyHintSet();
        fs::create_directories(m_dir + "/assets/resources/contents");
        std::ofstream(m_dir + "/assets/resources/contents/09005.CNT", std::ios::binary) << m_bytes;
        ResetFileSystem();
        SetWorkingDirectory(m_dir);
        BuildPathIndex();
    }

    void TearDown(const benchmark::State&) override
    {
        ResetFileSystem();
        fs::remove_all(m_dir);
    }

protected:
    std::string m_dir;
    std::string m_bytes;
};

BENCHMARK_DEFINE_F(ContentSetFixture, KeyHintCached)(benchmark::State& state)
{
    CContentSet sets;
    for (auto _ : state) {
        for (int item : kHintItems)
            benchmark::DoNotOptimize(sets.GetEntry(9005, item));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kHintItems)));
}
BENCHMARK_REGISTER_F(ContentSetFixture, KeyHintCached);

BENCHMARK_DEFINE_F(ContentSetFixture, KeyHintOpeningTheFile)(benchmark::State& state)
{
    CContentSet sets;
    for (auto _ : state) {
        for (int item : kHintItems) {
            sets.ClearCache();
            benchmark::DoNotOptimize(sets.GetEntry(9005, item));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kHintItems)));
}
BENCHMARK_REGISTER_F(ContentSetFixture, KeyHintOpeningTheFile);

// What any lookup must at least do: copy the set and find the entry in it.
BENCHMARK_DEFINE_F(ContentSetFixture, KeyHintFloor)(benchmark::State& state)
{
    std::string copy(m_bytes.size(), '\0');
    for (auto _ : state) {
        for (int item : kHintItems) {
            std::memcpy(copy.data(), m_bytes.data(), m_bytes.size());
            const char* text = copy.data();
            const char* end = text + copy.size();
            const char* start = text;
            for (int k = 0; k < item && start < end; ++k) {
                const void* next = std::memchr(start, 7, static_cast<size_t>(end - start));
                start = next != nullptr ? static_cast<const char*>(next) + 1 : end;
            }
            const void* stop = start < end ? std::memchr(start + 1, 7, static_cast<size_t>(end - start - 1)) : nullptr;
            const int length = static_cast<int>((stop != nullptr ? static_cast<const char*>(stop) : end) - start);
            benchmark::DoNotOptimize(TSharedString(start, length));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(kHintItems)));
}
BENCHMARK_REGISTER_F(ContentSetFixture, KeyHintFloor);

}  // namespace
