// Saving the prefs store with 20 users of 2,000 keys each: the whole save
// (chunks built, enciphered, written to a temporary file, synced, renamed),
// building the chunks alone, and loading the file back.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/prefs.h"
#include "framework/settings.h"

namespace {

namespace fs = std::filesystem;

// Gives each case a fresh store in its own temporary directory: SetUp points the file system
// there, sets the two globals and fills 20 users with 2,000 keys each; Save, BuildChunks and Load
// then work on that store, and TearDown drops it before resetting the file system and deleting the
// directory.
class PrefsFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State&) override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-prefs-bench-XXXXXX").string();
        // mkdtemp rewrites the XXXXXX of dir in place, so dir must be writable storage of its own.
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        SetRootDirectories(m_dir, m_dir, m_dir);
        SetGlobal("encryptionkey", "qwmtzvkrLPDN");
        SetGlobal("installkey", "c:/program files/tolva");
        m_prefs = std::make_unique<TPrefs>(true);
        for (int user = 0; user < 20; ++user)
            for (int key = 0; key < 2000; ++key)
                m_prefs->SetString(TSharedString::Format("m_history%04d", key),
                                   TSharedString::Format("%d,%d,%d", user, key * 7, key % 97), user, false);
    }

    void TearDown(const benchmark::State&) override
    {
        m_prefs.reset();
        ResetFileSystem();
        fs::remove_all(m_dir);
    }

protected:
    std::string m_dir;
    std::unique_ptr<TPrefs> m_prefs;
};

BENCHMARK_DEFINE_F(PrefsFixture, Save)(benchmark::State& state)
{
    for (auto _ : state) {
        if (!m_prefs->Save())
            state.SkipWithError("the save failed");
    }
    // Read once after the loop, so it gives the size the last save left.
    state.counters["file_bytes"] = static_cast<double>(fs::file_size(fs::path(m_dir) / "prefs.dat"));
}
BENCHMARK_REGISTER_F(PrefsFixture, Save)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PrefsFixture, BuildChunks)(benchmark::State& state)
{
    for (auto _ : state) {
        std::string chunks = m_prefs->WriteChunks();
        benchmark::DoNotOptimize(chunks.size());
    }
}
BENCHMARK_REGISTER_F(PrefsFixture, BuildChunks)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(PrefsFixture, Load)(benchmark::State& state)
{
    // Load needs prefs.dat on disk, so one untimed save comes first.
    m_prefs->Save();
    for (auto _ : state) {
        TPrefs loaded(false);
        benchmark::DoNotOptimize(loaded.GetUserCount());
    }
}
BENCHMARK_REGISTER_F(PrefsFixture, Load)->Unit(benchmark::kMillisecond);

}  // namespace
