// The printed long summary in the screen harness (the real window manager
// and script host, a 1024 x 768 headless screen, the shipped page scripts and
// strings), for a player with 200 lessons and a key paragraph of 120 lines
// (the shipped box holds 46 a page): five Letter pages at 300 dpi into a PDF
// held in memory.
//
//   Summary   the whole document: each page's script run, its paragraphs
//             built, its graph filled, its children drawn into textures
//             and placed on the page
//   Floor     the same pictures, already drawn, handed to the same PDF
//             backend page by page
//
// Target: Summary at most 2 times Floor, and under 1 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "platform/print_backend.h"
#include "screens/app/report_summary.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/user_stats.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

// A printer that keeps the document in memory and the pictures it was given.
class MemoryPrinter : public platform::PdfSpoolBackend {
public:
    MemoryPrinter() : PdfSpoolBackend(nullptr, [] { return std::time_t(1577934245); }) { }

    struct Picture {
        int x, y, width, height, srcWidth, srcHeight;
        std::vector<uint32_t> pixels;
    };
    bool keep = false;
    std::vector<std::vector<Picture>> pages;
    size_t bytes = 0;

    bool StartPage() override
    {
        if (keep)
            pages.emplace_back();
        return PdfSpoolBackend::StartPage();
    }
    bool DrawImage(int x, int y, int width, int height, const uint32_t* pixels, int srcWidth, int srcHeight,
                   int pitch) override
    {
        if (keep && !pages.empty()) {
            std::vector<uint32_t> copy;
            for (int row = 0; row < srcHeight; ++row)
                copy.insert(copy.end(), pixels + static_cast<size_t>(row) * pitch,
                            pixels + static_cast<size_t>(row) * pitch + srcWidth);
            pages.back().push_back({x, y, width, height, srcWidth, srcHeight, std::move(copy)});
        }
        return PdfSpoolBackend::DrawImage(x, y, width, height, pixels, srcWidth, srcHeight, pitch);
    }

protected:
    bool Open(const std::string&, bool, platform::PaperSize& paper) override
    {
        paper = platform::LetterPaper();
        return true;
    }
    platform::PrintOutcome Deliver(const std::vector<unsigned char>& pdf) override
    {
        bytes = pdf.size();
        return {true, 1, ""};
    }
};

struct SummaryScene {
    SummaryScene()
    {
        screen.Stage({"scripts/hubparts.lua", "scripts/reportsummarylong_parts.lua",
                      "scripts/reportsummarylong1_print.lua", "scripts/reportsummarylong2_print.lua",
                      "scripts/reportsummarylong3_print.lua", "scripts/reportsummarylong4_print.lua",
                      "strings/en/strings.xml", "fonts/myriad_pro.mvec", "ui/reports/graphs/bar_overlay.png"});
        screen.UseStagedStrings();
        // The key paragraph's introduction, 118 lines long.
        std::string intro = "<Workbook><Table><Row><Cell><Data>reports_summary_long_keyprof1</Data></Cell><Cell><Data>"
                            "&lt;name>, these are your keys.";
        for (int i = 2; i < 119; ++i)
            intro += "\nLine " + std::to_string(i) + " of the key paragraph, short enough for one line.";
        intro += "</Data></Cell></Row></Table></Workbook>";
        TPlatform::Get()->GetStringTable()->LoadBytes(intro.data(), intro.size());
        screen.AddUsers({"Mira"}, 0);
        CUserStats& stats = screen.Doc().GetStats();
        for (int i = 0; i < 200; ++i)
            stats.AddSession(0, i % 7, 60000, 100 + (i * 37) % 150, i % 5 == 0 ? 2 : 3, "Lesson", "asdf", 30);
        stats.AddDoneLessons(0, 200);
        stats.AddPracticeTime(0, 200 * 60000);
        screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
        summary = std::make_unique<ReportSummary>();
        summary->SetPrintBackend(&printer);
    }
    ~SummaryScene() { screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer); }

    screen_test::ScreenRig screen;
    MemoryPrinter printer;
    std::unique_ptr<ReportSummary> summary;
};

void Summary(benchmark::State& state)
{
    SummaryScene scene;
    for (auto _ : state)
        scene.summary->PrintLongSummary();
    scene.printer.keep = true;
    scene.summary->PrintLongSummary();
    if (scene.printer.pages.size() != 5)
        state.SkipWithError("the summary did not print five pages");
    state.counters["pages"] = static_cast<double>(scene.printer.pages.size());
    state.counters["pdf_bytes"] = static_cast<double>(scene.printer.bytes);
}
BENCHMARK(Summary)->Unit(benchmark::kMillisecond);

void Floor(benchmark::State& state)
{
    SummaryScene scene;
    scene.printer.keep = true;
    scene.summary->PrintLongSummary();
    const std::vector<std::vector<MemoryPrinter::Picture>> pages = scene.printer.pages;
    scene.printer.keep = false;
    for (auto _ : state) {
        scene.printer.BeginDoc("Typing summary", false);
        for (const auto& page : pages) {
            scene.printer.StartPage();
            for (const auto& p : page)
                scene.printer.DrawImage(p.x, p.y, p.width, p.height, p.pixels.data(), p.srcWidth, p.srcHeight,
                                        p.srcWidth);
            scene.printer.EndPage();
        }
        scene.printer.EndDoc();
    }
    state.counters["pages"] = static_cast<double>(pages.size());
}
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

}  // namespace
