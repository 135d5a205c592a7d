// Walks the shipped lesson screens as a learner does and writes what each
// state shows as a PNG picture, so that the screens can be looked at whole:
// the lesson's ready prompt, the lesson half typed, its results, the practice
// chooser with a text selected, the finger guide after a key, the chooser of
// past lessons and that of custom lessons with a lesson selected, and a speed
// test's results; each in English and Spanish, on the standard keyboard and
// on the ten-key pad.
//
//   screen_shots [folder]
//
// The pictures are written to the folder (made when missing; by default
// shots/ in the build folder) as lesson_<language>_<mode>_<state>.png.
// The screens run in the screen tests' headless harness on the build's staged
// assets, on a clock that only moves when the walk says, so a walk writes the
// same pictures every time: those of the walk's golden frames
// (tests/data/screens/lesson_walk_*), as long as both walks take the same
// steps. Exits 1 when a state could not be reached (the
// reason is printed and the other states are still written), 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/presenter.h"
#include "screens/app/disable_button.h"
#include "tests/screens/lesson/lesson_walk_support.h"
#include "ui/animation_script_host.h"

namespace {

using lesson_test::LessonRig;

struct Walk {
    const char* language;
    int mode;  // 0 the standard keyboard, 1 the ten-key pad
    const char* name;
};
constexpr Walk kWalks[] = {
    {"en", 0, "en_standard"},
    {"en", 1, "en_tenkey"},
    {"sp", 0, "sp_standard"},
    {"sp", 1, "sp_tenkey"},
};

// A step of a walk that did not happen.
struct Stop {
    std::string what;
};

class ScreenShots {
public:
    explicit ScreenShots(std::filesystem::path folder) : m_folder(std::move(folder)) { }

    // Runs one part of a walk on a fresh stage; a part that stops is
    // reported and the walk goes on with the next.
    void Part(const Walk& walk, const char* part, const std::function<void(LessonRig&)>& steps)
    {
        InstallAnimationScripts();
        {
            LessonRig screen;
            lesson_walk::StageLessonScreens(screen);
            lesson_walk::Login(screen, walk.language, walk.mode, 3);
            screen.UseStagedStrings(walk.language);
            m_walk = &walk;
            try {
                steps(screen);
            } catch (const Stop& stop) {
                std::fprintf(stderr, "screen_shots: %s, %s: %s\n", walk.name, part, stop.what.c_str());
                ++m_failures;
            }
        }
        SetAnimationScriptFactory(nullptr);
    }

    // The frame as it stands, written under the state's name.
    void Shoot(LessonRig& screen, const char* state)
    {
        const std::filesystem::path path = m_folder / (std::string("lesson_") + m_walk->name + "_" + state + ".png");
        if (!platform::WriteSurfacePng(screen.DrawFrame(), path.string())) {
            std::fprintf(stderr, "screen_shots: cannot write %s\n", path.string().c_str());
            ++m_failures;
            return;
        }
        std::printf("%s\n", path.string().c_str());
    }

    int Failures() const { return m_failures; }

private:
    std::filesystem::path m_folder;
    const Walk* m_walk = nullptr;
    int m_failures = 0;
};

void Click(LessonRig& screen, const char* name)
{
    if (!screen.ClickWindow(name))
        throw Stop{std::string("no ") + name + " to click on the screen"};
    screen.Settle();
}

LessonWindow& CurrentLesson(LessonRig& screen)
{
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window->m_pRun == nullptr)
        throw Stop{"the lesson screen did not start a lesson:\n" + screen.rig.log.Text()};
    return *window;
}

// The syllabus lesson: its ready prompt, a key right, one wrong and taken
// back, the next right; then paused, started over and typed to its results.
void TheLesson(ScreenShots& shots, LessonRig& screen)
{
    screen.SetWhereFrom(CAppState::kFromLesson);
    if (screen.OpenScreen() == nullptr)
        throw Stop{"the lesson screen did not open:\n" + screen.rig.log.Text()};
    screen.Settle();
    shots.Shoot(screen, "ready");
    screen.Char('\r');
    screen.Char('\r');
    LessonWindow& window = CurrentLesson(screen);
    // The clock as the walk's test moves it.
    const auto expected = [&] { return static_cast<uint8_t>(window.m_pRun->GetExpectedCharText().CStr()[0]); };
    screen.Pass(100);
    screen.Char(expected());
    screen.Char('x');
    screen.Pass(100);
    screen.Char(8);
    screen.Pass(100);
    screen.Char(expected());
    screen.Pass(100);
    shots.Shoot(screen, "typing");
    screen.Pass(100);
    Click(screen, "btn_pause");
    Click(screen, "btn_startover");
    screen.TypeToTheEnd(window);
    screen.Settle();
    shots.Shoot(screen, "results");
}

// The practice chooser: a category, a text in it selected; then the finger
// guide from its button, told the walk's last key.
void ThePracticeChooser(ScreenShots& shots, LessonRig& screen, int mode)
{
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    // A double click opens the category.
    for (const char* row : {"btn_file0", "btn_file1"}) {
        if (!screen.ClickWindow(row))
            throw Stop{std::string("no ") + row + " to click on the screen"};
        screen.Pass();
        Click(screen, row);
    }
    Click(screen, "btn_file1");
    shots.Shoot(screen, "practice");
    Click(screen, "btn_fingerguide");
    for (int key : mode == 1 ? std::vector<int>{'5', '+', '\r'} : std::vector<int>{'!', '\r', '~', 'J'}) {
        screen.Char(key);
        screen.Pass();
    }
    shots.Shoot(screen, "guide");
}

// The choosers behind the practice chooser's tabs: a past lesson selected,
// a custom lesson of the catalogue the first listing seeds selected, the
// speed test typed until its time is up.
void TheChoosersTabs(ScreenShots& shots, LessonRig& screen, int mode)
{
    file_test::TempFolder user;
    SetRootDirectories(user.Path(), user.Path(), user.Path());
    lesson_walk::StageFolder(screen, "resources/custom");
    CLessonRecord past = lesson_test::Lesson(3, "Home row");
    past.m_mode = mode;
    past.SetDescription("The keys under your fingers.");
    screen.Doc().GetHistory().SetCurrentLesson(past, false);
    screen.Doc().AddToHistory();

    struct Reset {
        ~Reset() { SetRootDirectories("", "", ""); }
    } reset;
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    Click(screen, "tab_history");
    Click(screen, "btn_file0");
    shots.Shoot(screen, "history");
    Click(screen, "tab_custom");
    Click(screen, "btn_file0");
    shots.Shoot(screen, "custom");
    Click(screen, "tab_speed");
    Click(screen, "btn_tolvaspeed");
    LessonWindow& window = CurrentLesson(screen);
    for (int i = 0; i < 40 && window.m_pRun != nullptr && window.m_pRun->IsRunning(); ++i) {
        const TSharedString expected = window.m_pRun->GetExpectedCharText();
        screen.Pass(200);
        screen.Char(static_cast<uint8_t>(expected.IsEmpty() ? ' ' : expected.CStr()[0]));
    }
    for (int i = 0; i < 130; ++i)
        screen.Pass(1000);
    screen.Settle();
    shots.Shoot(screen, "speed_results");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: screen_shots [folder]\n");
        return 2;
    }
    const std::filesystem::path folder = argc == 2 ? argv[1] : TOLVA_SCREEN_SHOTS_DIR;
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "screen_shots: cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    ScreenShots shots(folder);
    for (const Walk& walk : kWalks) {
        shots.Part(walk, "the lesson", [&](LessonRig& screen) { TheLesson(shots, screen); });
        shots.Part(walk, "the practice chooser",
                   [&](LessonRig& screen) { ThePracticeChooser(shots, screen, walk.mode); });
        shots.Part(walk, "the choosers' tabs", [&](LessonRig& screen) { TheChoosersTabs(shots, screen, walk.mode); });
    }
    return shots.Failures() == 0 ? 0 : 1;
}
