// The shipped lesson screens in the screen tests' headless harness, on the
// build's staged scripts, strings, fonts, pictures and keyboards (the stage
// of the walk through them, tests/screens/lesson/lesson_walk_support.h).
//
//   BuildScreen/<n>   a screen made from its script: DoModal of it over the
//                     classroom's layer until its first frame is drawn. The
//                     screens: 0 the lesson screen (with its keyboard panel),
//                     1 the practice chooser, 2 the past lessons, 3 the custom
//                     lessons, 4 the speed tests, 5 the finger guide
//   SameWindowsFromCpp/<n>  the floor: as many plain windows, of the same
//                     names, places and nesting, made from C++ in a layer of
//                     their own (as window_library_bench makes its floor)
//   MidLessonFrame    a lesson of 1,000 characters half typed on the lesson
//                     screen: each iteration the clock moves 15 ms (the
//                     timers', the dial's and the pulse's turn), one key in
//                     six is typed, then the frame is drawn
//   UnchangedFrame    the floor: the same screen drawn with nothing changed
//
// Targets: a screen built within 10 times its floor and under 50 ms; the
// mid-lesson frame within 1.3 times its floor. Compare figures of one run:
// the machine is shared with other builds, so wall times can be inflated.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/screens/lesson/lesson_walk_support.h"
#include "tutor/lesson_record.h"
#include "ui/animation_script_host.h"
#include "ui/modal_window.h"
#include "ui/style_lookup.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::LessonRig;

struct Screen {
    const char* script;
    const char* dialog;
    int whereFrom;
};
const Screen kScreens[] = {
    {"scripts/lessonwindow.lua", "LessonDialog", CAppState::kFromLesson},
    {"scripts/practicewindow.lua", "PracticeDialog", CAppState::kFromPractice},
    {"scripts/historywindow.lua", "HistoryDialog", CAppState::kFromHistory},
    {"scripts/customLessonPlayer.lua", "PlayerDialog", CAppState::kFromDoItYourself},
    {"scripts/speedTest.lua", "SpeedDialog", CAppState::kFromSpeed},
    {"scripts/fingerguide.lua", "GuideDialog", CAppState::kFromPractice},
};

// The walk's stage: the learner at the typed lesson of the standard
// syllabus, in English, the sessions the real ones.
struct Stage {
    Stage()
    {
        InstallAnimationScripts();
        lesson_walk::StageLessonScreens(screen);
        lesson_walk::Login(screen, "en", 0, 3);
        screen.UseStagedStrings("en");
        LessonWindow::SetRunFactory(nullptr);
        screen.StartMainScript();
    }
    ~Stage() { SetAnimationScriptFactory(nullptr); }

    // Opens a screen over the bottom layer; false when it did not open.
    bool Open(const Screen& s)
    {
        screen.SetWhereFrom(s.whereFrom);
        TWindowManager& manager = *screen.rig.ui.manager;
        manager.DoWindowLuaString(manager.GetTopModal(), TSharedString("DoModal(\"") + s.script + "\");");
        return screen.Top() != nullptr && screen.Top()->GetName() == TSharedString(s.dialog);
    }
    // Closes it: popped, then deleted by the next turn of the pump.
    void Close(const Screen& s)
    {
        screen.rig.ui.manager->DoPopModal(s.dialog);
        screen.Settle();
    }

    LessonRig screen;
};

// --- A screen built from its script, and its floor ---------------------------------------

void BM_BuildScreen(benchmark::State& state)
{
    const Screen& s = kScreens[state.range(0)];
    Stage stage;
    for (auto _ : state) {
        if (!stage.Open(s)) {
            state.SkipWithError(("the screen did not open:\n" + stage.screen.rig.log.Text()).c_str());
            break;
        }
        benchmark::DoNotOptimize(stage.screen.DrawFrame().Pixel(512, 384));
        state.PauseTiming();
        stage.Close(s);
        state.ResumeTiming();
    }
    state.SetLabel(s.script);
}

// A window of the screen as a plain window: its name, its place in its
// parent and its parent's index (-1 for the layer's children).
struct Node {
    TSharedString name;
    TRect rect;
    int parent = -1;
};

void Collect(TWindow* window, int parent, std::vector<Node>& nodes)
{
    const TRect screenRect = window->GetScreenRect();
    const TRect parentRect = window->GetParent() != nullptr ? window->GetParent()->GetScreenRect() : TRect();
    nodes.push_back({window->GetName(),
                     TRect(screenRect.left - parentRect.left, screenRect.top - parentRect.top,
                           screenRect.right - parentRect.left, screenRect.bottom - parentRect.top),
                     parent});
    const int index = static_cast<int>(nodes.size()) - 1;
    for (TWindow* child : window->GetChildren())
        Collect(child, index, nodes);
}

class NodeStyle : public TStyleLookup {
public:
    double GetNumber(const char* name, double defaultValue) const override
    {
        const TRect& r = node->rect;
        switch (name[0]) {
        case 'x':
            return r.left;
        case 'y':
            return r.top;
        case 'w':
            return r.right - r.left;
        case 'h':
            return r.bottom - r.top;
        default:
            return defaultValue;
        }
    }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        return name[0] == 'n' ? node->name : defaultValue;
    }
    bool GetBool(const char*, bool defaultValue) const override { return defaultValue; }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

    const Node* node = nullptr;
};

void BM_SameWindowsFromCpp(benchmark::State& state)
{
    const Screen& s = kScreens[state.range(0)];
    std::vector<Node> nodes;
    {
        Stage stage;
        if (!stage.Open(s)) {
            state.SkipWithError("the screen did not open");
            return;
        }
        for (TWindow* child : stage.screen.Top()->GetChildren())
            Collect(child, -1, nodes);
    }
    NodeStyle style;
    std::vector<TWindow*> made(nodes.size());
    for (auto _ : state) {
        auto layer = std::make_unique<TModalWindow>();
        layer->SetSize(1024, 768);
        for (size_t i = 0; i < nodes.size(); ++i) {
            style.node = &nodes[i];
            std::unique_ptr<TWindow> window = ResolveCreator(&TWindow::Create);
            TWindow* parent = nodes[i].parent < 0 ? layer.get() : made[nodes[i].parent];
            made[i] = window.get();
            if (parent != nullptr && parent->AddChild(made[i], true)) {
                window.release();
                made[i]->Init(style);
            } else {
                made[i] = nullptr;
            }
        }
        benchmark::DoNotOptimize(layer->GetChildCount());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(nodes.size()));
    state.SetLabel(std::to_string(nodes.size()) + " windows");
}

void ScreenArgs(benchmark::internal::Benchmark* bench)
{
    for (int i = 0; i < static_cast<int>(std::size(kScreens)); ++i)
        bench->Arg(i);
}
BENCHMARK(BM_BuildScreen)->Apply(ScreenArgs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SameWindowsFromCpp)->Apply(ScreenArgs)->Unit(benchmark::kMillisecond);

// --- The mid-lesson frame, and its floor --------------------------------------------------

constexpr uint32_t kFrame = 15;
constexpr int kFramesPerKey = 6;

// The lesson screen with a lesson of 1,000 characters half typed.
struct MidLesson {
    MidLesson()
    {
        std::string text;
        while (text.size() < 1000)
            text += "fdsa jkl; ";
        text.resize(1000);
        CLessonRecord lesson;
        lesson.SetLessonType(3);
        lesson.SetTitle("Bench");
        lesson.SetContent(TSharedString(text.data(), static_cast<int>(text.size())));
        lesson.SetMaxErrors(1000);
        stage.screen.Doc().GetHistory().SetCurrentLesson(lesson, true);
        stage.Open({"scripts/lessonwindow.lua", "LessonDialog", CAppState::kFromDoItYourself});
        window = LessonWindow::GetCurrent();
        if (window == nullptr)
            return;
        window->LaunchLesson();
        for (int i = 0; i < 500 && Running(); ++i)
            TypeKey();
        stage.screen.DrawFrame();
    }
    bool Running() const { return window != nullptr && window->m_pRun != nullptr && window->m_pRun->IsRunning(); }
    void TypeKey()
    {
        stage.screen.rig.now += kFrame;
        stage.screen.Char(static_cast<uint8_t>(window->m_pRun->GetExpectedCharText().CStr()[0]));
    }

    Stage stage;
    LessonWindow* window = nullptr;
};

void BM_MidLessonFrame(benchmark::State& state)
{
    MidLesson lesson;
    int frame = 0;
    for (auto _ : state) {
        if (!lesson.Running()) {
            state.SkipWithError("the lesson is not running");
            break;
        }
        lesson.stage.screen.Pass(kFrame);
        if (++frame % kFramesPerKey == 0)
            lesson.TypeKey();
        benchmark::DoNotOptimize(lesson.stage.screen.DrawFrame().Pixel(512, 384));
    }
}
BENCHMARK(BM_MidLessonFrame)->Unit(benchmark::kMillisecond)->Iterations(1500);

void BM_UnchangedFrame(benchmark::State& state)
{
    MidLesson lesson;
    if (!lesson.Running()) {
        state.SkipWithError("the lesson is not running");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(lesson.stage.screen.DrawFrame().Pixel(512, 384));
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMillisecond)->Iterations(1500);

}  // namespace
