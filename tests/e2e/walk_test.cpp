// A learner's first week, walked on the running program under a virtual X
// server: in English and in Spanish, each with one player, every step in
// order; and a short walk (first start, one lesson, quit) for the sanitizer
// build. The screenshots of every step stay in the build folder
// (tests/e2e/<walk>/shots). Skipped, with the reason, where Xvfb or the
// program is missing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/e2e/walk.h"

namespace e2e {
namespace {

struct Step {
    const char* name;
    std::function<void(Walk&)> run;
};

const std::vector<Step>& WholeWalk()
{
    static const std::vector<Step> steps{
        {"first start", FirstStart},
        {"placement test", PlacementTest},
        {"syllabus lessons", SyllabusLessons},
        {"practice", Practice},
        {"reports", Reports},
        {"settings and the games hall", SettingsAndHall},
        {"quit, restart and kill", RestartAndKill},
    };
    return steps;
}

// Runs the steps in order on one walk; a step that fails fatally ends it.
void RunSteps(Walk& walk, const std::vector<Step>& steps)
{
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const auto began = std::chrono::steady_clock::now();
        step.run(walk);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                began);
        std::printf("[walk %s] %s: %.1f s\n", walk.language.c_str(), step.name, took.count() / 1000.0);
        if (::testing::Test::HasFatalFailure()) {
            walk.desktop.Shot("failed-" + std::string(step.name));
            return;
        }
    }
    for (const std::string& note : walk.notes)
        std::printf("[walk %s] note: %s\n", walk.language.c_str(), note.c_str());
}

class WalkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!Desktop::Available(&why))
            GTEST_SKIP() << why;
    }
};

TEST_F(WalkTest, English)
{
    Desktop desktop(OutputFolder("english"));
    Walk walk(desktop, "en", "Chloë Brandt");
    RunSteps(walk, WholeWalk());
}

TEST_F(WalkTest, Spanish)
{
    Desktop desktop(OutputFolder("spanish"));
    Walk walk(desktop, "es", "Inés Peña");
    RunSteps(walk, WholeWalk());
}

// The sanitizer build's walk: a new player, the placement test, one lesson,
// and the program quit as a user quits it, ending cleanly.
TEST_F(WalkTest, Short)
{
    Desktop desktop(OutputFolder("short"));
    Walk walk(desktop, "en", "Zoë Short");
    RunSteps(walk, {{"first start", FirstStart},
                    {"placement test", PlacementTest},
                    {"one lesson", OneLesson},
                    {"quit", [](Walk& w) { EXPECT_TRUE(w.desktop.Quit()) << w.desktop.Problem(); }}});
}

}  // namespace
}  // namespace e2e
