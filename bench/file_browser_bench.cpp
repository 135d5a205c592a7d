// The file browser in the screen harness (the real window manager and script
// host, the shipped script, strings and pictures, a 1024 x 768 headless
// screen), over folders of the benchmark's own:
//
//   Refresh            a folder of 10,000 files (half of them "txt") and
//                      1,000 folders listed again: the listing, the three
//                      passes, the six rows and the path label
//   ListingFloor       the floor: opendir, readdir and fstatat of every entry
//                      of the same folder
//   LongPathRefresh    an empty folder whose path is 4,000 bytes long listed
//                      again: mostly the path label losing its start
//
// Targets: Refresh at most 1.5 times the floor and under 30 ms with the
// folder in the page cache; the long path's label under 2 ms.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "framework/file_system.h"
#include "platform/folders.h"
#include "screens/app/file_browser.h"
#include "tests/screens/screen_test_support.h"

namespace {

constexpr int kFiles = 10000;
constexpr int kFolders = 1000;

void Touch(const std::string& path)
{
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
        close(fd);
}

// The folders, made once for the whole run.
struct Trees {
    Trees()
    {
        for (int i = 0; i < kFolders; ++i)
            std::filesystem::create_directories(big + "/folder " + std::to_string(i));
        for (int i = 0; i < kFiles; ++i)
            Touch(big + "/file " + std::to_string(i) + (i % 2 == 0 ? ".txt" : ".png"));
        // Components of 249 bytes and their separators: 4,000 bytes with
        // the browser's "/" at the end.
        deep = temp.Path();
        while (deep.size() + 250 < 3999)
            deep += "/" + std::string(249, 'd');
        deep += "/" + std::string(3999 - deep.size() - 1, 'e');
        std::filesystem::create_directories(deep);
    }

    file_test::TempFolder temp;
    std::string big = temp / "big";
    std::string deep;
};

Trees& SharedTrees()
{
    static Trees trees;
    return trees;
}

// The dialog opened at `folder` (as the desktop) in a new rig.
struct OpenBrowser {
    explicit OpenBrowser(const std::string& folder)
    {
        screen.UseStagedStrings();
        screen.Stage({"scripts/filebrowser.lua", "scripts/hubparts.lua", "fonts/default.mvec", "ui/back_arrow.png",
                      "ui/folder2.png", "ui/disk.png", "images/browser/row.png", "images/browser/row_checked.png",
                      "images/browser/row_over.png", "images/browser/row_over_checked.png"});
        screen.rig.env.SaveAndSet(platform::kDesktopDirVariable, folder);
        SetRootDirectories(GetUserRoot(), GetCommonRoot(), platform::DesktopFolder(GetUserRoot()));
        screen.StartMainScript();
        FileBrowserDialog::Show(screen.Top(), nullptr, FileBrowserDialog::kBrowseDocuments, 0);
        screen.Settle();
        dialog = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
    }

    screen_test::ScreenRig screen;
    FileBrowserDialog* dialog = nullptr;
};

void Refresh(benchmark::State& state)
{
    Trees& trees = SharedTrees();
    OpenBrowser browser(trees.big);
    if (browser.dialog == nullptr || browser.dialog->GetListedCount() != kFiles + kFolders) {
        state.SkipWithError("the browser did not list the folder");
        return;
    }
    for (auto _ : state) {
        browser.dialog->Refresh();
        benchmark::DoNotOptimize(browser.dialog->GetShownEntries().size());
    }
    state.counters["shown"] = static_cast<double>(browser.dialog->GetShownEntries().size());
}
BENCHMARK(Refresh)->Unit(benchmark::kMillisecond);

void ListingFloor(benchmark::State& state)
{
    Trees& trees = SharedTrees();
    for (auto _ : state) {
        DIR* dir = opendir(trees.big.c_str());
        if (dir == nullptr) {
            state.SkipWithError("cannot open the folder");
            break;
        }
        int64_t bytes = 0;
        while (const dirent* entry = readdir(dir)) {
            struct stat info;
            if (fstatat(dirfd(dir), entry->d_name, &info, 0) == 0)
                bytes += info.st_size;
        }
        closedir(dir);
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(ListingFloor)->Unit(benchmark::kMillisecond);

void LongPathRefresh(benchmark::State& state)
{
    Trees& trees = SharedTrees();
    OpenBrowser browser(trees.deep);
    if (browser.dialog == nullptr || browser.dialog->GetCurrentFolder().Length() != 4000) {
        state.SkipWithError("the browser did not open the long path");
        return;
    }
    for (auto _ : state)
        browser.dialog->Refresh();
}
BENCHMARK(LongPathRefresh)->Unit(benchmark::kMicrosecond);

}  // namespace
