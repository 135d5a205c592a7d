// A user's statistics with 1,000 and 5,000 lessons in each typing mode: the
// record's save into the store (without flush) and its load, beside the save
// of the whole store to its file that the flush of a record's save costs, and
// building the file's bytes alone.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/prefs_store.h"
#include "tutor/user_stats.h"

namespace {

namespace fs = std::filesystem;

class UserStatsFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-stats-bench-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX of the buffer in place, which is why it gets
        // dir.data() and m_dir is copied from dir only afterwards.
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        // All three roots point at the temporary directory, so the store's file (prefs.dat, read
        // in PrefsSave) lands there.
        SetRootDirectories(m_dir, m_dir, m_dir);
        SetGlobal("encryptionkey", "qwmtzvkrLPDN");
        m_store = std::make_unique<CPrefsFileStore>(std::make_unique<TPrefs>(true));
        m_store->SetString("name", "Ann Lee", 0, false);

        m_stats = std::make_unique<CUserStats>();
        const int lessons = static_cast<int>(state.range(0));
        // Each mode gets the same number of sessions, their values varying with i: for i = 14 the
        // arguments are 1, 60238, 264, 5, "Lesson 14" and 39.
        for (int mode = 0; mode < 2; ++mode)
            for (int i = 0; i < lessons; ++i)
                m_stats->AddSession(mode, i % 13, 60000 + i * 17, 250 + i % 300, 3 + i % 3,
                                    TSharedString::Format("Lesson %d", i % 120), "asdfjkl;", 25 + i % 40);
        CUserStats::AnalysisRecord analysis;
        for (int i = 0; i < CUserStats::kAnalysisRecordCount; ++i)
            analysis[static_cast<size_t>(i)] = i * 31;
        m_stats->SetTotalAnalysis(0, analysis.data());
        m_stats->SetTotalAnalysis(1, analysis.data());
        // A first save, so the store already holds the record: StatsLoad has values to read and
        // StatsSave overwrites existing ones.
        m_stats->Save(*m_store, 0, false);
    }

    void TearDown(const benchmark::State&) override
    {
        // The store and stats are released before the file system is reset and the directory is
        // removed.
        m_store.reset();
        m_stats.reset();
        ResetFileSystem();
        fs::remove_all(m_dir);
    }

protected:
    std::string m_dir;
    std::unique_ptr<CPrefsFileStore> m_store;
    std::unique_ptr<CUserStats> m_stats;
};

BENCHMARK_DEFINE_F(UserStatsFixture, StatsSave)(benchmark::State& state)
{
    for (auto _ : state)
        m_stats->Save(*m_store, 0, false);
    // Read once after the loop, from mode 0.
    state.counters["store_values"] = m_store->GetValueCount(0);
}
BENCHMARK_REGISTER_F(UserStatsFixture, StatsSave)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(UserStatsFixture, StatsLoad)(benchmark::State& state)
{
    CUserStats loaded;
    for (auto _ : state) {
        loaded.Load(*m_store, 0);
        benchmark::DoNotOptimize(loaded.GetLastLessonStatIndex(1));
    }
    // Checked after the loop, against the record the fixture saved.
    if (loaded.GetLastLessonStatIndex(1) != m_stats->GetLastLessonStatIndex(1))
        state.SkipWithError("the lessons did not load");
}
BENCHMARK_REGISTER_F(UserStatsFixture, StatsLoad)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(UserStatsFixture, PrefsSave)(benchmark::State& state)
{
    for (auto _ : state) {
        if (!m_store->Save())
            state.SkipWithError("the save failed");
    }
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fs::path(m_dir) / "prefs.dat"));
}
BENCHMARK_REGISTER_F(UserStatsFixture, PrefsSave)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(UserStatsFixture, PrefsBuildChunks)(benchmark::State& state)
{
    for (auto _ : state) {
        // Only the bytes are built; nothing is written to disk.
        std::string chunks = m_store->GetPrefs().WriteChunks();
        benchmark::DoNotOptimize(chunks.size());
    }
}
BENCHMARK_REGISTER_F(UserStatsFixture, PrefsBuildChunks)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
