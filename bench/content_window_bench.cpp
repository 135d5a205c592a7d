// The lesson choosers' list on a headless 1024 x 768 screen: 500 items
// browsed by a slider drag from the top to the bottom and back, eight rows
// refilled at each step, each row's KText caption laid out and drawn anew
// (a quarter of the captions too long for the row, so they shrink).
//   Refill  one step of the drag: ContentWindow::ShowList on the eight rows
//           (target: under 4 ms, and at most twice the floor);
//   Floor   the same eight captions laid out once at the sizes the rows
//           ended at and drawn into one texture.
// The glyph cache is warm; the order of the steps is the same in both.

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
#include "render/texture.h"
#include "screens/lesson/content_window.h"
#include "screens/lesson/ktext.h"
#include "tutor/content_tree.h"
#include "ui/button.h"
#include "ui/font_cache.h"
#include "ui/image.h"
#include "ui/lua_handles.h"
#include "ui/screen.h"
#include "ui/script.h"
#include "ui/text_layout.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"
#include "ui/window_style.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
constexpr int kRows = 8;
constexpr int kItems = 500;
constexpr int kRowWidth = 396, kRowHeight = 46;
constexpr int kFontSize = 22;
constexpr int kLayoutFlags = 4;  // middle
const char kFace[] = "fonts/default.mvec";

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

class BenchChooser : public ContentWindow {
public:
    BenchChooser() { rowCount = kRows; }
    void OnItemSelected(const std::shared_ptr<ContentItem>&) override { }
    void OnItemActivated(const std::shared_ptr<ContentItem>&) override { }
};

// Every fourth caption overflows its row and shrinks.
std::string Caption(int i)
{
    if (i % 4 == 3)
        return "Practice text " + std::to_string(i) + ": a long passage of everyday sentences, told slowly";
    return "Practice text " + std::to_string(i);
}

struct Fixture {
    Fixture()
    {
        font = ReadFile(std::string(TOLVA_ASSET_DIR) + "/fonts/default.mvec");
        RegisterMemoryFile(kFace, font.data(), static_cast<int>(font.size()));
        renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(kWidth, kHeight));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
        manager = std::make_unique<TWindowManager>(std::make_unique<BenchHost>());
        manager->SetRenderer(GetProgramRenderer());
        manager->SetDrawingSuspended(true);
        TScreen* root = manager->SetRoot(std::make_unique<TScreen>());

        lua_State* L = script.GetState();
        const std::string style = "return { flags = 4, font = { 'fonts/default.mvec', 22, {0.1, 0.1, 0.2, 1} } }";
        luaL_loadbuffer(L, style.data(), style.size(), "style");
        lua_pcall(L, 0, 1, 0);
        styleTable = std::make_unique<TLuaTable>(L);

        chooser = root->AttachChild(std::make_unique<BenchChooser>(), false);
        chooser->SetSize(kWidth, kHeight);
        for (int r = 0; r < kRows; ++r) {
            auto button = std::make_unique<TButton>();
            button->SetName(TSharedString::Format("btn_file%d", r));
            button->SetPosition(20, 70 + r * 52);
            button->SetSize(492, kRowHeight);
            TButton* row = chooser->AttachChild(std::move(button), false);
            auto image = std::make_unique<TImage>();
            image->SetName("img");
            row->AttachChild(std::move(image), false);
            auto label = std::make_unique<KText>();
            label->SetName("txt");
            label->SetPosition(52, 0);
            label->SetSize(kRowWidth, kRowHeight);
            KText* text = row->AttachChild(std::move(label), false);
            text->PostInit(TWindowStyle(styleTable.get()));
        }
        for (int i = 0; i < kItems; ++i) {
            const std::string name = Caption(i);
            chooser->rootItems.push_back(
                Content::Create(TSharedString(name.data(), static_cast<int>(name.size())), "t.txt", {}, 0));
        }
        chooser->shownItems = chooser->rootItems;

        // The drag: down to the bottom and back up, one item a step.
        const int last = kItems - kRows;
        for (int first = 0; first <= last; ++first)
            steps.push_back(first);
        for (int first = last - 1; first > 0; --first)
            steps.push_back(first);

        renderer->BeginDraw();
        renderer->Begin2d();
        // One pass of the drag warms the glyph cache and notes the size each
        // row ends at, for the floor.
        for (int first : steps) {
            chooser->ShowList(first, false);
            std::vector<int> shown;
            for (int r = 0; r < kRows; ++r)
                shown.push_back(Label(r)->GetFontSize());
            sizes.push_back(shown);
            manager->FlushDeletions();
        }
        rowsTexture = TTexture::Create(kRowWidth, kRowHeight * kRows, true);
    }
    ~Fixture()
    {
        renderer->End2d();
        renderer->EndFrame();
        rowsTexture.reset();
        styleTable.reset();
        manager.reset();
        SetHeadlessVecDraw(nullptr);
        TRenderer::DestroyInstance();
        ClearFontCache();
        RegisterMemoryFile(kFace, nullptr, 0);
    }

    KText* Label(int row)
    {
        return static_cast<KText*>(
            chooser->FindChild(TSharedString::Format("btn_file%d", row), -1)->FindChild("txt", -1));
    }

    std::vector<uint8_t> font;
    TRenderer* renderer = nullptr;
    TBkMiniVecDraw drawer;
    std::unique_ptr<TWindowManager> manager;
    TScript script;
    std::unique_ptr<TLuaTable> styleTable;
    BenchChooser* chooser = nullptr;
    std::vector<int> steps;
    std::vector<std::vector<int>> sizes;
    std::shared_ptr<TTexture> rowsTexture;
};

Fixture& Shared()
{
    static Fixture fixture;
    return fixture;
}

void BM_ContentWindowRefill(benchmark::State& state)
{
    Fixture& f = Shared();
    size_t step = 0;
    for (auto _ : state) {
        f.chooser->ShowList(f.steps[step], false);
        step = (step + 1) % f.steps.size();
        // The captions' old pictures go as a frame would let them go.
        state.PauseTiming();
        f.manager->FlushDeletions();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ContentWindowRefill)->Unit(benchmark::kMicrosecond);

void BM_ContentWindowFloor(benchmark::State& state)
{
    Fixture& f = Shared();
    size_t step = 0;
    for (auto _ : state) {
        const int first = f.steps[step];
        for (int r = 0; r < kRows; ++r) {
            const ContentItem& item = *f.chooser->shownItems[static_cast<size_t>(first + r)];
            std::unique_ptr<TTextLayout> layout = CreateTextLayout(item.name, kRowWidth, kRowHeight, kLayoutFlags,
                                                                   kFace, f.sizes[step][static_cast<size_t>(r)],
                                                                   TColorF(0.1f, 0.1f, 0.2f, 1.0f));
            layout->SetReplaceMode();
            TTextDrawParams params;
            params.rect = TRect(0, r * kRowHeight, kRowWidth, (r + 1) * kRowHeight);
            params.target = f.rowsTexture;
            layout->Draw(params);
            DestroyTextLayout(std::move(layout));
        }
        step = (step + 1) % f.steps.size();
    }
}
BENCHMARK(BM_ContentWindowFloor)->Unit(benchmark::kMicrosecond);

}  // namespace
