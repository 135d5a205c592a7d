// The credits roll redrawn every 16 ms on a 1024 x 768 headless screen
// through the real window manager: a roll of 944 x 512 over a 500-line file
// (pairs and centred lines with headers), in the default font at 24 pixels,
// a pass of 40 s, in the default font the build converted.
//
//   Frame   the clock moved 16 ms, a frame drawn with the roll
//   Floor   the same frame with, in place of the roll, one layout of only
//           the lines on the screen (made once, drawn every frame)
//
// Counters: "relayouts" is the number of text layouts done after the first
// frame (the roll must do none); "lines" the lines the roll holds.
//
// With TOLVA_BENCH_PNG set to a path, the first frame of the roll is written
// there as a PNG.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "platform/presenter.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "screens/app/credits.h"
#include "tests/framework/platform_test_support.h"
#include "ui/font_cache.h"
#include "ui/screen.h"
#include "ui/style_lookup.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kRollWidth = 944;
constexpr int kRollHeight = 512;
constexpr int kFontSize = 24;
constexpr int kLines = 500;
constexpr uint32_t kFrameTime = 16;

constexpr char kFace[] = "fonts/default.mvec";

uint32_t g_now = 1000;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BenchHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return g_now; }
    bool IsForeground() override { return true; }
    bool IsFullScreen() override { return false; }
    bool IsDisplayReady() override { return true; }
    bool IsDisplayUsable() override { return true; }
    bool KeepsFramePaceInBackground() override { return false; }
    void PostQuit(int) override { }
    TTaskList& GetFrameTasks() override { return tasks; }

    TTaskList tasks;
};

// Sections of a header, eight pairs and a centred line, with a blank line
// between them.
std::string CreditsFile()
{
    std::string file;
    for (int line = 0; line < kLines; ++line) {
        const int n = line % 11;
        if (n == 0)
            file += "[Section " + std::to_string(line / 11) + "]\n";
        else if (n <= 8)
            file += "Library number " + std::to_string(line) + " (package)|Licence-" + std::to_string(n) + ".0\n";
        else if (n == 9)
            file += "A centred line of thanks to the people who wrote it.\n";
        else
            file += "\n";
    }
    return file;
}

// The roll's style: numbers and the file name.
class RollStyle : public TStyleLookup {
public:
    double GetNumber(const char* name, double defaultValue) const override
    {
        auto it = numbers.find(name);
        return it != numbers.end() ? it->second : defaultValue;
    }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        if (std::string(name) == "file")
            return "bench/credits.txt";
        if (std::string(name) == "font")
            return kFace;
        return defaultValue;
    }
    bool GetBool(const char*, bool defaultValue) const override { return defaultValue; }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

    std::map<std::string, double> numbers{
        {"x", 40},         {"y", 136},           {"w", kRollWidth}, {"h", kRollHeight}, {"fontsize", kFontSize},
        {"columngap", 24}, {"columnwidth", 436}, {"time", 40000}};
};

// The floor: one layout of the lines that are on the screen.
class FloorWindow : public TWindow {
public:
    FloorWindow()
    {
        std::string text;
        for (int line = 0; line < kRollHeight / kFontSize + 3; ++line)
            text += "Library number " + std::to_string(line) + " (package)          Licence-1.0\n";
        m_layout = CreateTextLayout(TSharedString(text.c_str()), kRollWidth, kRollHeight, 0, kFace, kFontSize,
                                    TColorF(0.1f, 0.2f, 0.3f, 1.0f));
    }
    void Draw() override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        const bool began = renderer->Begin2d();
        TTextDrawParams params;
        params.rect = TRect(0, -kFontSize, kRollWidth, kRollHeight + 2 * kFontSize);
        m_layout->Draw(params);
        if (began)
            renderer->End2d();
    }

private:
    std::unique_ptr<TTextLayout> m_layout;
};

struct Scene {
    explicit Scene(bool floor)
    {
        SetPlatformTimerSource([] { return g_now; });
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
        font = ReadFile(std::string(TOLVA_ASSET_DIR) + "/" + kFace);
        RegisterMemoryFile(kFace, font.data(), static_cast<int>(font.size()));
        file = CreditsFile();
        RegisterMemoryFile("bench/credits.txt", file.data(), static_cast<int>(file.size()));

        manager = std::make_unique<TWindowManager>(std::make_unique<BenchHost>());
        manager->SetRenderer(GetProgramRenderer());
        manager->EnsureRootScreen(kWidth, kHeight);
        TScreen* root = manager->GetRoot();
        std::unique_ptr<TWindow> window;
        if (floor) {
            window = std::make_unique<FloorWindow>();
        } else {
            auto made = std::make_unique<TCredits>();
            made->Init(RollStyle());
            credits = made.get();
            window = std::move(made);
        }
        window->SetPosition(40, 136);
        window->SetSize(kRollWidth, kRollHeight);
        root->AttachChild(std::move(window), true);
    }
    ~Scene()
    {
        manager.reset();
        ClearFontCache();
        RegisterMemoryFile(kFace, nullptr, 0);
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
    }

    void Frame()
    {
        g_now += kFrameTime;
        manager->Invalidate();
        manager->DrawFrame();
    }

    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform{env};
    TBkMiniVecDraw drawer;
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    std::string font;
    std::string file;
    std::unique_ptr<TWindowManager> manager;
    TCredits* credits = nullptr;
};

void BM_Frame(benchmark::State& state)
{
    Scene scene(false);
    scene.Frame();
    if (const char* path = std::getenv("TOLVA_BENCH_PNG"))
        platform::WriteSurfacePng(scene.headless->GetPresenter().LastFrame(), path);
    const uint64_t layoutsBefore = TTextLayout::GetRelayoutCount();
    for (auto _ : state)
        scene.Frame();
    state.counters["relayouts"] = static_cast<double>(TTextLayout::GetRelayoutCount() - layoutsBefore);
    state.counters["lines"] = scene.credits->GetLeftLayout()->GetLineCount();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_Floor(benchmark::State& state)
{
    Scene scene(true);
    scene.Frame();
    for (auto _ : state)
        scene.Frame();
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

}  // namespace
