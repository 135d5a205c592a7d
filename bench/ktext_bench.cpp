// Text labels on a headless 1024 x 768 screen: 20 captions of 10 to 40
// characters in the default font, as the choosers' rows show them.
//   KTextFrame  the 20 labels as KText windows: each draws its picture;
//   TTextFrame  the same captions as TText windows, each drawing its layout
//               every frame (the peer; the target: KTextFrame costs no more);
//   Rebuild     one label drawn anew into a new picture: a caption that fits
//               (one layout), and one that is shrunk through six layouts
//               (34, 30, 24, 16, 9, 4), the worst case (target: under 2 ms).
// The frames are drawn inside one 2D scene with the glyph cache warm.

#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/task.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "screens/lesson/ktext.h"
#include "ui/font_cache.h"
#include "ui/lua_handles.h"
#include "ui/screen.h"
#include "ui/script.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"
#include "ui/window_style.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kLabelWidth = 240, kLabelHeight = 30;

const char* const kCaptions[20] = {
    "Home row keys",
    "Lesson 1: F and J",
    "Lesson 2: D and K",
    "Lesson 3: S and L",
    "Lesson 4: A and the semicolon",
    "Lesson 5: G and H, reaching in",
    "Review: the whole home row",
    "Speed test: one minute of prose",
    "Numbers row: 1 to 5 with the left hand",
    "Numbers row: 6 to 0 with the right hand",
    "Capitals with the Shift keys",
    "Punctuation: comma and full stop",
    "Practice: common English words",
    "Practice: short paragraphs",
    "Dictation: listen and type",
    "Accuracy drill: slow and steady",
    "Custom lesson: my own text file",
    "Ten-key pad: 4, 5 and 6",
    "Ten-key pad: the whole keypad",
    "Placement test",
};

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), {});
}

class BenchHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return 1000; }
    bool IsForeground() override { return true; }
    bool IsFullScreen() override { return false; }
    bool IsDisplayReady() override { return true; }
    bool IsDisplayUsable() override { return true; }
    bool KeepsFramePaceInBackground() override { return false; }
    void PostQuit(int) override { }
    TTaskList& GetFrameTasks() override { return m_tasks; }

private:
    TTaskList m_tasks;
};

struct Fixture {
    Fixture()
    {
        font = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec");
        RegisterMemoryFile("fonts/default.mvec", font.data(), static_cast<int>(font.size()));
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
        manager = std::make_unique<TWindowManager>(std::make_unique<BenchHost>());
        manager->SetRenderer(GetProgramRenderer());
        manager->SetDrawingSuspended(true);
        TScreen* root = manager->SetRoot(std::make_unique<TScreen>());

        // The style of every label: {font = {face, size, colour}, flags}.
        lua_State* L = script.GetState();
        const std::string style = "return { flags = 5, font = { 'fonts/default.mvec', 20, {0.1, 0.1, 0.2, 1} } }";
        luaL_loadbuffer(L, style.data(), style.size(), "style");
        lua_pcall(L, 0, 1, 0);
        styleTable = std::make_unique<TLuaTable>(L);
        const std::string big = "return { flags = 0, font = { 'fonts/default.mvec', 34, {0.1, 0.1, 0.2, 1} } }";
        luaL_loadbuffer(L, big.data(), big.size(), "big");
        lua_pcall(L, 0, 1, 0);
        bigStyleTable = std::make_unique<TLuaTable>(L);

        labels = root->AttachChild(std::make_unique<TWindow>(), false);
        texts = root->AttachChild(std::make_unique<TWindow>(), false);
        scratch = root->AttachChild(std::make_unique<TWindow>(), false);
        for (TWindow* container : {labels, texts, scratch})
            container->SetSize(kWidth, kHeight);
        for (int i = 0; i < 20; ++i) {
            const int x = 16 + (i % 4) * 250, y = 40 + (i / 4) * 140;
            KText* label = NewLabel(labels, *styleTable, x, y, kLabelWidth, kLabelHeight);
            label->SetText(kCaptions[i]);
            auto text = std::make_unique<TText>();
            text->SetPosition(x, y + 60);
            text->BuildLayout(kCaptions[i], kLabelWidth, kLabelHeight, 5, "fonts/default.mvec", 20,
                              TColorF(0.1f, 0.1f, 0.2f, 1.0f));
            texts->AttachChild(std::move(text), false);
        }
        renderer->BeginDraw();
        renderer->Begin2d();
        labels->DrawWindow();
        texts->DrawWindow();  // the glyph cache is warm from here on
    }
    ~Fixture()
    {
        renderer->End2d();
        renderer->EndFrame();
        styleTable.reset();
        bigStyleTable.reset();
        manager.reset();
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        ClearFontCache();
        RegisterMemoryFile("fonts/default.mvec", nullptr, 0);
    }

    KText* NewLabel(TWindow* parent, const TLuaTable& table, int x, int y, int width, int height)
    {
        auto label = std::make_unique<KText>();
        label->SetPosition(x, y);
        label->SetSize(width, height);
        KText* made = parent->AttachChild(std::move(label), false);
        made->PostInit(TWindowStyle(&table));
        return made;
    }

    std::vector<uint8_t> font;
    TRenderer* renderer = nullptr;
    TBkMiniVecDraw drawer;
    std::unique_ptr<TWindowManager> manager;
    TScript script;
    std::unique_ptr<TLuaTable> styleTable;
    std::unique_ptr<TLuaTable> bigStyleTable;
    TWindow* labels = nullptr;
    TWindow* texts = nullptr;
    TWindow* scratch = nullptr;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_KTextFrame(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.labels->DrawWindow();
}
BENCHMARK(BM_KTextFrame)->Unit(benchmark::kMicrosecond);

void BM_TTextFrame(benchmark::State& state)
{
    Fixture& f = Shared();
    for (auto _ : state)
        f.texts->DrawWindow();
}
BENCHMARK(BM_TTextFrame)->Unit(benchmark::kMicrosecond);

// A fresh label of the style for every run (not timed), then one text.
void Rebuild(benchmark::State& state, const TLuaTable& style, const char* text, int width, int height, int expectedSize)
{
    Fixture& f = Shared();
    for (auto _ : state) {
        state.PauseTiming();
        f.scratch->DeleteChildren();
        f.manager->FlushDeletions();
        KText* label = f.NewLabel(f.scratch, style, 0, 0, width, height);
        state.ResumeTiming();
        label->SetText(text);
        state.PauseTiming();
        if (label->GetFontSize() != expectedSize) {
            const std::string error = "laid out at " + std::to_string(label->GetFontSize()) + ", not at " +
                                      std::to_string(expectedSize);
            state.SkipWithError(error.c_str());
            break;
        }
        state.ResumeTiming();
    }
}

void BM_KTextRebuild(benchmark::State& state)
{
    Rebuild(state, *Shared().styleTable, kCaptions[1], kLabelWidth, kLabelHeight, 20);
}
BENCHMARK(BM_KTextRebuild)->Unit(benchmark::kMicrosecond);

void BM_KTextRebuildSixLayouts(benchmark::State& state)
{
    // In a row 36 pixels high this fits at 4 and at no size above: 34, 30,
    // 24, 16, 9 and 4 are laid out, and the next step, 2, is too small.
    // (The label's first text, the missing string "#####", fits at 34 and
    // leaves the size alone.)
    Rebuild(state, *Shared().bigStyleTable,
            "Numbers row: 6 to 0 with the right hand, then the symbols above them with the Shift key held "
            "down by the other hand; keep the wrists still and reach with the fingers alone. Type each line "
            "twice, slowly the first time and at an even pace the second, and look at the screen, never at "
            "the keys.",
            kLabelWidth, 36, 4);
}
BENCHMARK(BM_KTextRebuildSixLayouts)->Unit(benchmark::kMicrosecond);

}  // namespace
