// A dialog through the window library: DoModal of a generated dialog script
// of 1,000 "Window" children, run inside the script host's waiting coroutine
// on the real window manager, until the dialog has closed itself and its
// layer is deleted. Beside it the floor: the same 1,000 windows made from
// C++ (ResolveCreator, AddChild, Init over a plain style) in a layer, which
// is then deleted. Each iteration is one dialog.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/event.h"
#include "framework/file_system.h"
#include "framework/task.h"
#include "lua/lua.h"
#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_script.h"

namespace {

constexpr int kWindows = 1000;

// A host with a clock of its own and the per-frame task list.
class BenchHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return time; }
    bool IsForeground() override { return true; }
    bool IsFullScreen() override { return false; }
    bool IsDisplayReady() override { return true; }
    bool IsDisplayUsable() override { return true; }
    bool KeepsFramePaceInBackground() override { return false; }
    void PostQuit(int) override { }
    TTaskList& GetFrameTasks() override { return tasks; }

    uint32_t time = 1000;
    TTaskList tasks;
};

std::string DialogScript()
{
    std::string text = "-- A dialog of many plain windows that closes itself.\n";
    for (int i = 0; i < kWindows; ++i) {
        text += "Window{ name = 'w" + std::to_string(i) + "', x = " + std::to_string(i % 40 * 20) +
                ", y = " + std::to_string(i / 40 * 20) + ", w = 16, h = 16 }()\n";
    }
    return text + "CloseWindow('done')\n";
}

void SendTick(TWindowManager& manager)
{
    TEvent tick;
    tick.kind = kEventTick;
    manager.HandleEvent(tick);
}

void BM_DoModalOfAGeneratedDialog(benchmark::State& state)
{
    const std::string script = DialogScript();
    RegisterMemoryFile("scripts/bench_dialog.lua", script.data(), static_cast<int>(script.size()));
    {
        auto hostPtr = std::make_unique<BenchHost>();
        BenchHost& host = *hostPtr;
        TWindowManager manager(std::move(hostPtr));
        manager.EnsureRootScreen(1024, 768);
        auto scripts = std::make_shared<TWindowScript>();
        manager.SetScript(scripts);
        // The main script waits for messages.
        scripts->DoLuaString("return function() while true do WaitForMessage() end end");
        for (auto _ : state) {
            // Run inside the waiting coroutine, up to the wait for the close.
            scripts->DoLuaString("result = DoModal('scripts/bench_dialog.lua')");
            // The close message pops the layer; the next event deletes it and
            // tells the script, whose DoModal returns.
            SendTick(manager);
            host.time += 16;
            SendTick(manager);
        }
        lua_State* L = scripts->GetState();
        lua_getglobal(L, "result");
        const char* result = lua_tostring(L, -1);
        if (!result || std::string(result) != "done" || manager.GetModalStack().size() != 1)
            state.SkipWithError("the dialog did not close");
        lua_pop(L, 1);
        manager.SetScript(nullptr);
    }
    RegisterMemoryFile("scripts/bench_dialog.lua", nullptr, 0);
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_DoModalOfAGeneratedDialog)->Unit(benchmark::kMillisecond);

// A style of plain values: each window's name and rectangle.
class PlainStyle : public TStyleLookup {
public:
    double GetNumber(const char* name, double defaultValue) const override
    {
        switch (name[0]) {
        case 'x':
            return index % 40 * 20;
        case 'y':
            return index / 40 * 20;
        case 'w':
        case 'h':
            return 16;
        default:
            return defaultValue;
        }
    }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        return name[0] == 'n' ? names[index] : defaultValue;
    }
    bool GetBool(const char*, bool defaultValue) const override { return defaultValue; }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

    std::vector<TSharedString> names;
    int index = 0;
};

void BM_TheSameWindowsFromCpp(benchmark::State& state)
{
    PlainStyle style;
    for (int i = 0; i < kWindows; ++i)
        style.names.push_back(TSharedString(("w" + std::to_string(i)).c_str()));
    for (auto _ : state) {
        auto layer = std::make_unique<TModalWindow>();
        layer->SetSize(1024, 768);
        for (int i = 0; i < kWindows; ++i) {
            style.index = i;
            std::unique_ptr<TWindow> window = ResolveCreator(&TWindow::Create);
            TWindow* child = window.get();
            if (layer->AddChild(child, true)) {
                window.release();
                child->Init(style);
            }
        }
        benchmark::DoNotOptimize(layer->GetChildCount());
    }
    state.SetItemsProcessed(state.iterations() * kWindows);
}
BENCHMARK(BM_TheSameWindowsFromCpp)->Unit(benchmark::kMillisecond);

}  // namespace
