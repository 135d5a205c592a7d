// The typing session judging a lesson of 5,000 keystrokes through OnKey
// (about 5 % wrong keys, some of them taken back with Backspace), with the
// error sound off: a plain lesson, the far-off game with the pace tracker,
// and a lesson of type 0 that shows the key hint after every key. Floor, in
// the same run: a plain loop comparing the same keys with the text. Target:
// under 1 microsecond a key for the first two.
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "framework/prefs.h"
#include "framework/settings.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_store.h"
#include "tutor/user_history.h"

namespace {

constexpr int kKeystrokes = 5000;

// The lesson text and the keys a typist presses for it: right keys, about one
// in twenty wrong, every third wrong key taken back.
struct Script {
    std::string text;
    std::vector<int> keys;
};

const Script& MakeScript()
{
    static const Script script = [] {
        Script s;
        uint32_t state = 5;
        auto next = [&state] {
            state = state * 1103515245u + 12345u;
            return state >> 16;
        };
        while (static_cast<int>(s.text.size()) < kKeystrokes + 100) {
            const int length = 2 + static_cast<int>(next() % 7);
            for (int i = 0; i < length; ++i)
                s.text += static_cast<char>('a' + next() % 26);
            s.text += ' ';
        }
        size_t pos = 0;
        int wrong = 0;
        while (static_cast<int>(s.keys.size()) < kKeystrokes) {
            if (next() % 20 == 0) {
                s.keys.push_back('#');
                ++pos;
                if (++wrong % 3 == 0) {
                    s.keys.push_back(8);
                    --pos;
                }
                continue;
            }
            s.keys.push_back(static_cast<uint8_t>(s.text[pos++]));
        }
        return s;
    }();
    return script;
}

// The application state on an in-memory prefs store and a clock that moves
// 150 ms a key; one for the run, since the application state is made once.
class BenchApp {
public:
    BenchApp()
    {
        SetPlatformTimerSource([this] { return now; });
        // The key hints' texts, as the content files hold them.
        for (int i = 0; i < 18; ++i)
            keyHints += "key hint part " + std::to_string(i) + "\a";
        RegisterMemoryFile(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false), keyHints.data(),
                           static_cast<int>(keyHints.size()));
        SetGlobal("encryptionkey", CAppPrefs::kEncryptionKey);
        auto prefs = std::make_unique<TPrefs>(false);
        CAppPrefs::Create(std::make_unique<CPrefsFileStore>(std::move(prefs)));
        doc = CAppState::GetInstance()->GetDocument();
    }
    ~BenchApp()
    {
        CAppState::Destroy();
        CAppPrefs::Destroy();
        SetPlatformTimerSource(nullptr);
    }

    uint32_t now = 1000;
    std::string keyHints;
    CTolvaDoc* doc = nullptr;
};

BenchApp& App()
{
    static BenchApp app;
    return app;
}

void TypeLesson(benchmark::State& state, int lessonType, int gameKind)
{
    BenchApp& app = App();
    const Script& script = MakeScript();
    CLessonRecord& lesson = app.doc->GetHistory().GetCurrentLesson();
    lesson.SetContent(TSharedString(script.text.data(), static_cast<int>(script.text.size())));
    lesson.SetLessonType(lessonType);
    lesson.SetMaxErrors(100000);
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<CClsRmBase>();
        session->SetGameKind(gameKind);
        session->LoadLesson(true);
        session->SetErrorSound(false);
        session->BeginTyping();
        state.ResumeTiming();
        bool handled = false;
        bool correct = false;
        for (int key : script.keys) {
            app.now += 150;
            session->OnKey(key, &handled, &correct);
        }
        benchmark::DoNotOptimize(session->GetPosition());
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kKeystrokes);
}

void BM_Lesson(benchmark::State& state)
{
    TypeLesson(state, 3, CClsRmBase::kDefaultGameKind);
}
BENCHMARK(BM_Lesson);

void BM_LessonWithPace(benchmark::State& state)
{
    TypeLesson(state, 3, CClsRmBase::kPaceGameKind);
}
BENCHMARK(BM_LessonWithPace);

void BM_LessonWithKeyHint(benchmark::State& state)
{
    TypeLesson(state, 0, CClsRmBase::kDefaultGameKind);
}
BENCHMARK(BM_LessonWithKeyHint);

// The floor: the same keys compared with the text in a plain loop.
void BM_Floor(benchmark::State& state)
{
    const Script& script = MakeScript();
    for (auto _ : state) {
        int pos = 0;
        int errors = 0;
        for (int key : script.keys) {
            if (key == 8) {
                --pos;
                continue;
            }
            if (static_cast<uint8_t>(script.text[static_cast<size_t>(pos)]) != key)
                ++errors;
            ++pos;
        }
        benchmark::DoNotOptimize(pos);
        benchmark::DoNotOptimize(errors);
    }
    state.SetItemsProcessed(state.iterations() * kKeystrokes);
}
BENCHMARK(BM_Floor);

}  // namespace
