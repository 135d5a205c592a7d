// The path index built at start-up (BuildPathIndex) over an asset folder of
// 200 files and a user data folder that is also the common folder:
//
//   BuildPathIndex/linked:0  the user folder holds 100 files of its own
//   BuildPathIndex/linked:1  the same, and links that a walk following them would
//                            take for ever: nine folders each with a file
//                            and links to four others of them, a link to
//                            the folder itself, a link to a tree of 10,000
//                            files elsewhere (as to a home folder), a chain
//                            of 30 links leading out of the folder and a
//                            chain of 40 nested folders
//
// The counter "entries" is the number of names in the index afterwards.
// Target: the linked folder indexes within twice the time of the plain one.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/settings.h"

namespace {

namespace fs = std::filesystem;

void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

class IndexFixture : public benchmark::Fixture {
public:
    void SetUp(const benchmark::State& state) override
    {
        std::string dir = (fs::temp_directory_path() / "tolva-index-bench-XXXXXX").string();
        if (mkdtemp(dir.data()) == nullptr)
            return;
        m_dir = dir;
        const fs::path root = m_dir;
        for (int i = 0; i < 200; ++i)
            Touch(root / "assets" / ("f" + std::to_string(i % 10)) / (std::to_string(i) + ".png"));
        const fs::path user = root / "user";
        for (int i = 0; i < 100; ++i)
            Touch(user / (i % 2 == 0 ? "custom" : "") / (std::to_string(i) + ".mcq"));
        if (state.range(0) != 0)
            AddLinks(root, user);
        SetWorkingDirectory(m_dir);
        SetRootDirectories(user.string(), user.string(), user.string());
    }

    void TearDown(const benchmark::State&) override
    {
        ResetFileSystem();
        std::error_code error;
        fs::remove_all(m_dir, error);
    }

protected:
    static void AddLinks(const fs::path& root, const fs::path& user)
    {
        for (int folder = 0; folder < 9; ++folder) {
            const fs::path here = user / "web" / ("n" + std::to_string(folder));
            Touch(here / "file.txt");
            for (int step = 1; step <= 4; ++step)
                fs::create_directory_symlink("../n" + std::to_string((folder + step) % 9),
                                             here / ("to" + std::to_string(step)));
        }
        fs::create_directory_symlink(user, user / "loop");
        const fs::path elsewhere = root / "elsewhere";
        for (int i = 0; i < 10000; ++i)
            Touch(elsewhere / ("f" + std::to_string(i / 500)) / (std::to_string(i) + ".txt"));
        fs::create_directory_symlink(elsewhere, user / "home");
        fs::path link = user / "chain";
        for (int step = 0; step < 30; ++step) {
            const fs::path target = root / "links" / ("c" + std::to_string(step));
            fs::create_directories(target);
            fs::create_directory_symlink(target, link);
            link = target / "next";
        }
        fs::path deep = user;
        for (int level = 0; level < 40; ++level)
            deep /= "d";
        Touch(deep / "x.txt");
    }

    std::string m_dir;
};

BENCHMARK_DEFINE_F(IndexFixture, BuildPathIndex)(benchmark::State& state)
{
    for (auto _ : state)
        BuildPathIndex();
    size_t entries = 0;
    TSharedString cursor;
    while (ListDirectory("", cursor, true))
        ++entries;
    state.counters["entries"] = static_cast<double>(entries);
}
BENCHMARK_REGISTER_F(IndexFixture, BuildPathIndex)->ArgName("linked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
