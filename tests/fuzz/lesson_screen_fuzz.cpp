// Plays arbitrary bytes as a custom lesson file on the shipped lesson screen,
// as the custom lesson player starts one: the file's bytes read as a lesson
// record, made the learner's current lesson, the lesson screen opened
// and the lesson launched (prepared from the file's texts and settings), then
// every key it expects typed, with a wrong key, a backspace and a line end
// now and then, until the lesson ends or time runs out; the screen closed.
//
// The first byte picks the learner: the language (bit 0) and the ten-key pad
// (bit 1); the rest is the file. The session's position never leaves its
// text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "tests/fuzz/fuzz_stage.h"
#include "tests/screens/lesson/lesson_walk_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"

namespace {

// Keys typed at most, and how often the clock moves meanwhile.
constexpr int kMostKeys = 400;
constexpr int kKeysPerTurn = 40;

struct Stage {
    lesson_test::LessonRig screen;

    Stage() { lesson_walk::StageLessonScreens(screen); }
};

std::unique_ptr<Stage>& TheStage()
{
    static std::unique_ptr<Stage> stage;
    return stage;
}

void CheckRun(const CClsRmBase& run)
{
    if (run.m_nPos < 0 || run.m_nPos > run.GetText().Length())
        std::abort();  // the position stays within the text
}

void Play(lesson_test::LessonRig& screen, LessonWindow& window)
{
    for (int key = 0; key < kMostKeys && window.m_pRun != nullptr && window.m_pRun->IsRunning(); ++key) {
        CheckRun(*window.m_pRun);
        const TSharedString expected = window.m_pRun->GetExpectedCharText();
        if (expected.IsEmpty())
            break;
        if (key % kKeysPerTurn == 0)
            screen.Pass(250);
        if (key % 29 == 5)
            screen.Char('#');  // a wrong key
        if (key % 37 == 11)
            screen.Char(8);  // a backspace
        if (key % 53 == 17)
            screen.Char('\r');
        screen.Char(static_cast<uint8_t>(expected.CStr()[0]));
    }
    if (window.m_pRun != nullptr && window.m_pRun->IsRunning()) {
        // A timed lesson's clock runs out; any other is ended by the learner.
        screen.Pass(2000);
        if (LessonWindow::GetCurrent() == &window && window.m_pRun != nullptr && window.m_pRun->IsRunning())
            window.EndLesson(true);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Stage>& stage = TheStage();
    if (data == nullptr) {
        stage.reset();  // the end of a run: the harness's folders go
        return 0;
    }
    if (!stage)
        stage = std::make_unique<Stage>();
    fuzz_support::TakeDownAtExit([] { TheStage().reset(); });
    if (size == 0)
        return 0;
    lesson_test::LessonRig& screen = stage->screen;
    CLessonRecord record;
    if (!record.ReadBytes(data + 1, size - 1, false))
        return 0;

    lesson_walk::Login(screen, (data[0] & 1) != 0 ? "sp" : "en", (data[0] & 2) != 0 ? 1 : 0, 3);
    const size_t baseLayers = screen.Layers().size();
    screen.Doc().GetHistory().SetCurrentLesson(record, true);
    screen.SetWhereFrom(CAppState::kFromDoItYourself);
    LessonWindow* window = screen.OpenScreen();
    if (window != nullptr) {
        window->LaunchLesson();
        if (LessonWindow::GetCurrent() == window) {
            Play(screen, *window);
            screen.Settle();
        }
    }
    // Back to where the input started: every layer it opened goes.
    for (int guard = 0; guard < 8 && screen.Layers().size() > baseLayers; ++guard) {
        screen.rig.ui.manager->DoPopModal(screen.Top()->GetName());
        screen.Settle();
    }
    return 0;
}
