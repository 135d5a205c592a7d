// Steps 2 and 3 of the walk: the placement test, typed key by key, and the
// syllabus lessons after it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {

namespace {

// Keys a second while typing well: far above every stage's speed limit.
constexpr int kBriskKeyMs = 90;

// The placement text's stages in the player's language, as the lesson's
// source gives them: the text runs from checkpoint to checkpoint.
std::vector<std::string> PlacementStages(bool spanish)
{
    std::ifstream in(std::string(TOLVA_SOURCE_DIR) + "/assets/source/lessons/standard_00.txt");
    std::string line;
    std::string content;
    while (std::getline(in, line)) {
        if (line.rfind("content: ", 0) == 0) {
            content = line.substr(9);
            break;
        }
    }
    const size_t split = content.find("\\n");
    const std::string text = spanish ? (split == std::string::npos ? "" : content.substr(split + 2))
                                     : content.substr(0, split);
    std::vector<std::string> stages;
    size_t start = 0;
    for (size_t mark = text.find("\\~"); mark != std::string::npos; mark = text.find("\\~", start)) {
        stages.push_back(text.substr(start, mark - start));
        start = mark + 2;
    }
    stages.push_back(text.substr(start));
    return stages;
}

// A key other than `expected`, as a typist's slip gives it.
char Slip(char expected)
{
    return expected == 'k' ? 'j' : 'k';
}

// The text with every third character slipped.
std::string WithSlips(const std::string& text, int every)
{
    std::string typed = text;
    for (size_t i = 1; i < typed.size(); i += static_cast<size_t>(every))
        typed[i] = Slip(typed[i]);
    return typed;
}

// From the classroom to the lesson screen's ready panel.
bool OpenLessonScreen(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    desktop.Click(kClassroomLesson.x, kClassroomLesson.y);
    return desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel, 20s);
}

// Enter on the ready panel until typing begins.
bool BeginTyping(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    for (int tries = 0; tries < 3; ++tries) {
        desktop.Key("Return");
        if (desktop.WaitForScreen(kWholeScreen, Typing, 3s))
            return true;
    }
    return false;
}

}  // namespace

void PlacementTest(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    ASSERT_TRUE(OpenLessonScreen(walk)) << "no lesson screen: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 10s);
    walk.Shot("placement-ready");
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the placement test: " << desktop.Problem();

    // Two stages typed briskly and without a slip pass (their limits are 20
    // and 25 words a minute at 80 and 82 percent); the third, typed with
    // every third key wrong, falls below its 84 percent: the test ends at its
    // checkpoint with two stages passed, level 1, which enters the standard
    // syllabus at position 3 (the keys e and i).
    const std::vector<std::string> stages = PlacementStages(walk.Spanish());
    ASSERT_GE(stages.size(), 4u) << "the placement text has too few stages";
    desktop.Type(stages[0], kBriskKeyMs);
    walk.Shot("placement-typing");
    desktop.Type(stages[1], kBriskKeyMs);
    desktop.Type(WithSlips(stages[2], 3), kBriskKeyMs);
    desktop.Type(stages[3].substr(0, 1), kBriskKeyMs);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults, 10s))
        << "the placement test did not end at the third checkpoint: " << desktop.Problem();
    desktop.WaitForStill(kLessonResults, 300ms, 10s);
    walk.Shot("placement-result");

    int position = -1;
    EXPECT_TRUE(desktop.WaitFor(
        "the placement level stored",
        [&] {
            const StoredPrefs prefs(desktop.UserFolder());
            position = prefs.Int("m_nSyllabusPos[0]", prefs.FindUser(ToCp1252(walk.player)));
            return position == 3;
        },
        10s))
        << "stored syllabus position " << position << "; " << desktop.Problem();
    walk.level = 1;
    walk.syllabusPosition = position;

    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << "the classroom button does not lead back: " << desktop.Problem();
}

void SyllabusLessons(Walk& walk)
{
    walk.notes.push_back("SyllabusLessons: not walked yet");
}

void OneLesson(Walk& walk)
{
    walk.notes.push_back("OneLesson: not walked yet");
}

}  // namespace e2e
