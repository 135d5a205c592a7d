// A lesson typed on the lesson window's harness (tests/screens/lesson): the
// fixture screen on a 1024 x 768 headless screen, a 1,000-character custom
// lesson in 56 columns and 12 rows, the real typing session, keys at 30 a
// second of the hand-driven clock; one key in 20 wrong and one in 50 a
// Backspace. The argument is the layout: 0 standard, 1 overstrike.
//
//   KeyToFrame   one key: its character event through the window manager to
//                the session and the rows, then the frame drawn; p50 and p99
//                of the iterations in microseconds, as for every benchmark
//                here
//   KeyAlone     the key's own work: its character event through the window
//                manager, the window, the session and the rows, no frame
//   FrameAlone   the floor: the frame drawn with no key before it
//   OnKeyAlone   the floor: the session's judging of the key alone, as the
//                window calls it
//   PrepareEndKey  a 640,000-byte text broken into lines of 55 columns and
//                its line ends marked for the end key
//   EscapeFloor  the floor: the same text escaped as mark-up in one piece
//
// The screen starts a new lesson, outside the timing, whenever one is typed
// to its end. The machine is shared with other builds: wall times can be
// inflated; compare figures of one run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "screens/lesson/lesson_text_layout.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "ui/text_markup.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint32_t kKeyInterval = 33;  // 30 keys a second

std::string LessonText()
{
    std::string text;
    while (text.size() < 1000)
        text += "fdsa jkl; ";
    return text.substr(0, 1000);
}

// The harness with the lesson open and typing, in the standard layout (0)
// or overstrike (1).
struct Typing {
    explicit Typing(int layout = 0)
    {
        // The real session, not the harness's recording one.
        LessonWindow::SetRunFactory(nullptr);
        screen.Doc().GetSettings().SetLessonLayout(layout);
        CLessonRecord lesson;
        lesson.SetLessonType(3);
        lesson.SetTitle("Bench");
        const std::string text = LessonText();
        lesson.SetContent(TSharedString(text.data(), static_cast<int>(text.size())));
        lesson.SetMaxErrors(1000);
        screen.Doc().GetHistory().SetCurrentLesson(lesson, true);
        screen.SetWhereFrom(CAppState::kFromDoItYourself);
        window = screen.OpenScreen();
        Restart();
        screen.DrawFrame();
    }
    void Restart()
    {
        window->LaunchLesson();
        text = window->m_pRun->GetText();
    }
    // The next key: what the lesson expects, one in 20 wrong, one in 50 a
    // Backspace; a new lesson when one is done.
    int NextKey(benchmark::State& state)
    {
        if (window->m_pRun == nullptr || !window->m_pRun->IsRunning()) {
            state.PauseTiming();
            Restart();
            state.ResumeTiming();
        }
        ++count;
        if (count % 50 == 0)
            return '\b';
        const int expected = static_cast<uint8_t>(text.CStr()[window->m_pRun->GetPosition()]);
        return count % 20 == 0 ? (expected == 'x' ? 'y' : 'x') : expected;
    }

    lesson_test::LessonRig screen;
    LessonWindow* window = nullptr;
    TSharedString text;
    int count = 0;
};

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    const size_t at = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[at];
}

// The percentiles of the samples, in microseconds.
void Report(benchmark::State& state, const std::vector<double>& samples)
{
    state.counters["p50_us"] = Percentile(samples, 0.50);
    state.counters["p99_us"] = Percentile(samples, 0.99);
}

double Us(Clock::duration d)
{
    return std::chrono::duration<double, std::micro>(d).count();
}

// Keys typed as character events, each timed with the frame after it or
// alone.
void TypeKeys(benchmark::State& state, bool withFrame)
{
    Typing typing(static_cast<int>(state.range(0)));
    std::vector<double> samples;
    for (auto _ : state) {
        const int key = typing.NextKey(state);
        typing.screen.rig.now += kKeyInterval;
        const Clock::time_point start = Clock::now();
        typing.screen.Char(key);
        if (withFrame)
            typing.screen.DrawFrame();
        samples.push_back(Us(Clock::now() - start));
    }
    Report(state, samples);
}

void BM_KeyToFrame(benchmark::State& state)
{
    TypeKeys(state, true);
}
BENCHMARK(BM_KeyToFrame)->Unit(benchmark::kMillisecond)->Iterations(3000)->Arg(0)->Arg(1);

void BM_KeyAlone(benchmark::State& state)
{
    TypeKeys(state, false);
}
BENCHMARK(BM_KeyAlone)->Unit(benchmark::kMicrosecond)->Iterations(3000)->Arg(0)->Arg(1);

void BM_FrameAlone(benchmark::State& state)
{
    Typing typing(static_cast<int>(state.range(0)));
    std::vector<double> samples;
    for (auto _ : state) {
        typing.screen.rig.now += kKeyInterval;
        const Clock::time_point start = Clock::now();
        typing.screen.DrawFrame();
        samples.push_back(Us(Clock::now() - start));
    }
    Report(state, samples);
}
BENCHMARK(BM_FrameAlone)->Unit(benchmark::kMillisecond)->Iterations(1000)->Arg(0)->Arg(1);

void BM_OnKeyAlone(benchmark::State& state)
{
    Typing typing;
    std::vector<double> samples;
    for (auto _ : state) {
        const int key = typing.NextKey(state);
        typing.screen.rig.now += kKeyInterval;
        bool handled = false;
        bool correct = false;
        const Clock::time_point start = Clock::now();
        typing.window->m_pRun->OnKey(key, &handled, &correct);
        samples.push_back(Us(Clock::now() - start));
    }
    Report(state, samples);
}
BENCHMARK(BM_OnKeyAlone)->Unit(benchmark::kMicrosecond)->Iterations(3000);

// A long text of words, blanks, line feeds, Tabs and single-byte letters.
std::string LongText()
{
    const std::string piece = "fdsa jkl; <tag> back\\slash a\tb se\xF1or \xE9t\xE9 caf\xE9 words and more words\n";
    std::string text;
    text.reserve(640000 + piece.size());
    while (text.size() < 640000)
        text += piece;
    text.resize(640000);
    return text;
}

void BM_PrepareEndKey(benchmark::State& state)
{
    const std::string text = LongText();
    for (auto _ : state) {
        std::vector<TSharedString> lines;
        std::vector<lesson_text::LineSpan> spans;
        lesson_text::BreakIntoLines(text, 55, lines, &spans);
        TSharedString marked = lesson_text::MarkLineEnds(text, lines, spans);
        benchmark::DoNotOptimize(marked);
    }
}
BENCHMARK(BM_PrepareEndKey)->Unit(benchmark::kMillisecond);

void BM_EscapeFloor(benchmark::State& state)
{
    const std::string text = LongText();
    for (auto _ : state) {
        TSharedString escaped = EscapeMarkup(text);
        benchmark::DoNotOptimize(escaped);
    }
}
BENCHMARK(BM_EscapeFloor)->Unit(benchmark::kMillisecond);

}  // namespace
