// The lesson designer over a catalogue of 10,000 lessons, in the screen
// harness (the real window manager and script host, the shipped designer
// script, strings and pictures, a 1024 x 768 headless screen):
//
//   Open            the list made again: the catalogue read twice (every
//                   lesson, then the learner's typing mode's), both lists
//                   sorted by name and the first 19 rows shown
//   Save            a lesson of the list saved: its lesson file and then the
//                   whole catalogue written, each to a temporary file that is
//                   synced and renamed over the old one
//   CatalogueFloor  the floor: the catalogue's bytes read and written back
//                   atomically in the same way
//
// Targets: Open and Save each at most twice the floor, Open under 100 ms.
// The writes sync to the disk, so Save and the floor follow the disk more
// than the processor.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/file_handle.h"
#include "framework/file_system.h"
#include "screens/app/command_queue.h"
#include "screens/app/designer/diy_window.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"

namespace {

constexpr int kLessons = 10000;

// Titles that do not come in order, so that the sort has work to do.
std::string Title(int i)
{
    static const char* const kWords[] = {"Home",  "top",  "Bottom", "numbers",   "Capitals", "punctuation",
                                         "Short", "long", "Quotes", "addresses", "Mixed",    "drill"};
    char title[64];
    std::snprintf(title, sizeof title, "%s %s %05d", kWords[(i * 7) % 12], kWords[(i * 5 + 3) % 12],
                  (i * 7919) % kLessons);
    return title;
}

struct Designer {
    Designer()
    {
        screen.UseStagedStrings();
        screen.Stage({"scripts/diywindow.lua", "scripts/hubparts.lua", "fonts/default.mvec", "resources/empty.mcq"});
        for (const char* folder : {"images/designer", "images/hub"}) {
            for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/" + folder))
                screen.Stage({(std::string(folder) + "/" + entry.path().filename().string()).c_str()});
        }
        std::filesystem::create_directories(user / "custom");
        SetRootDirectories(user.Path(), user.Path(), user.Path());
        std::string catalogue;
        for (int i = 0; i < kLessons; ++i) {
            catalogue += "\"" + Title(i) + "\"\t" + std::to_string(30000 + i) + ".mcq\t" +
                         (i % 10 == 0 ? "speed" : "standard") + "\t" + (i % 4 == 0 ? "TENKEY" : "STANDARD") + "\n";
        }
        file_test::WriteBytes(user / "custom/dir.LST", catalogue);
        // The lesson that is saved; the others are never read.
        CLessonRecord record;
        const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/resources/empty.mcq");
        record.ReadBytes(bytes.data(), bytes.size(), false);
        BuildPathIndex();
        screen.tutor.store->Prefs().SetString("name", "Mira", 0, false);
        screen.tutor.prefs->SetCurrentUser(0);
        screen.Doc().UserLogin();
        screen.StartMainScript();
        screen.app->SetWhereFrom("FROMDOITYOURSELF");
        QueueLuaCommand("DoModal(\"scripts/diywindow.lua\");");
        screen.Settle();
        designer = screen.FindAs<DiyWindow>("designer");
        if (designer != nullptr && designer->GetRow(0) != nullptr) {
            record.SetTitle(designer->GetRow(0)->name);
            file_test::WriteBytes(user / ("custom/" + std::string(designer->GetRow(0)->fileName.CStr())),
                                  record.FileBytes());
        }
    }
    ~Designer() { SetRootDirectories("", "", ""); }

    file_test::TempFolder user;
    screen_test::ScreenRig screen;
    DiyWindow* designer = nullptr;
};

void Open(benchmark::State& state)
{
    Designer rig;
    if (rig.designer == nullptr || rig.designer->GetAllLessons().size() != kLessons) {
        state.SkipWithError("the designer did not list the catalogue");
        return;
    }
    for (auto _ : state) {
        rig.designer->LoadLessonList();
        benchmark::DoNotOptimize(rig.designer->GetRow(0));
    }
    state.counters["shown"] = static_cast<double>(rig.designer->GetShownLessons().size());
}
BENCHMARK(Open)->Unit(benchmark::kMillisecond);

void Save(benchmark::State& state)
{
    Designer rig;
    if (rig.designer == nullptr || !rig.designer->ClickRow("btn_file0") || !rig.designer->IsLessonLoaded()) {
        state.SkipWithError("no lesson of the list could be chosen");
        return;
    }
    for (auto _ : state) {
        rig.designer->Save(false);
        // The "saved" message each save queues is not shown.
        state.PauseTiming();
        rig.screen.Lua("gCommandQueue = {}");
        state.ResumeTiming();
    }
    if (rig.designer->IsUnsaved())
        state.SkipWithError("the lesson was not saved");
}
BENCHMARK(Save)->Unit(benchmark::kMillisecond);

void CatalogueFloor(benchmark::State& state)
{
    Designer rig;
    for (auto _ : state) {
        TFileHandle file;
        std::string bytes;
        if (!file.Open(kCustomLessonCatalogue, kFileReadBinary)) {
            state.SkipWithError("the catalogue cannot be read");
            break;
        }
        char buffer[4096];
        int got = 0;
        while ((got = file.Read(buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<size_t>(got));
        file.Close();
        if (!WriteFileAtomically(kCustomLessonCatalogue, bytes.data(), static_cast<int>(bytes.size()))) {
            state.SkipWithError("the catalogue cannot be written");
            break;
        }
    }
}
BENCHMARK(CatalogueFloor)->Unit(benchmark::kMillisecond);

}  // namespace
