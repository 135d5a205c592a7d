// Steps 2 and 3 of the walk: the placement test, typed key by key, and the
// syllabus lessons after it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/e2e/paper_reader.h"
#include "tests/e2e/screens.h"
#include "tests/e2e/stored_prefs.h"
#include "tests/e2e/walk.h"

namespace e2e {

namespace {

// The lesson screen's End button, and a place beside the screen's controls
// for the pointer to rest.
constexpr Rect kLessonEndButton{40, 660, 150, 42};
constexpr Point kAside{1010, 300};

// Milliseconds from key to key while typing well (200 words a minute): far
// above every placement stage's speed limit.
constexpr int kBriskKeyMs = 60;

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

// The fixed text of a syllabus lesson ("standard 3.1") in the player's
// language, from the lesson's source.
std::string LessonText(const std::string& lesson, bool spanish)
{
    const std::string file = "standard_0" + lesson.substr(9, lesson.find('.') - 9) + ".txt";
    std::ifstream in(std::string(TOLVA_SOURCE_DIR) + "/assets/source/lessons/" + file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            inside = line == "[" + lesson + "]";
        else if (inside && line.rfind("content: ", 0) == 0) {
            const std::string content = line.substr(9);
            const size_t split = content.find("\\n");
            return spanish ? content.substr(split + 2) : content.substr(0, split);
        }
    }
    return {};
}

// A key other than `expected`, as a typist's slip gives it.
char Slip(char expected)
{
    return expected == 'k' ? 'j' : 'k';
}

// The text with every `every`th character slipped.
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
    return desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel);
}

// Waits for the results' coach's comment.
bool CoachCommentShows(Desktop& desktop)
{
    return desktop.WaitForScreen(kWholeScreen, ShowsCoachComment);
}

}  // namespace

void PlacementTest(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    TypePlacementTest(walk);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    int position = -1;
    EXPECT_TRUE(desktop.WaitFor("the placement level stored",
                                [&] {
                                    const StoredPrefs prefs(desktop.UserFolder());
                                    position = prefs.Int("m_nSyllabusPos[0]", prefs.FindUser(ToCp1252(walk.player)));
                                    return position == 3;
                                }))
        << "stored syllabus position " << position << "; " << desktop.Problem();
    walk.level = 1;
    walk.syllabusPosition = position;

    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << "the classroom button does not lead back: " << desktop.Problem();
}

void TypePlacementTest(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    ASSERT_TRUE(OpenLessonScreen(walk)) << "no lesson screen: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 10s);
    walk.Shot("placement-ready");
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the placement test: " << desktop.Problem();

    // Two stages typed briskly and without a slip pass (their limits are 20
    // and 25 words a minute at 80 and 82 percent); the third, typed with
    // every other key wrong, brings the accuracy (counted from the first key
    // of the test) below its 84 percent: the test ends at its checkpoint with
    // two stages passed, level 1, which enters the standard syllabus at
    // position 3 (the keys e and i).
    const std::vector<std::string> stages = PlacementStages(walk.Spanish());
    ASSERT_GE(stages.size(), 4u) << "the placement text has too few stages";
    desktop.Type(stages[0], kBriskKeyMs);
    walk.Shot("placement-typing");
    desktop.Type(stages[1], kBriskKeyMs);
    desktop.Type(WithSlips(stages[2], 2), kBriskKeyMs);
    desktop.Type(stages[3].substr(0, 1), kBriskKeyMs);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults))
        << "the placement test did not end at the third checkpoint: " << desktop.Problem();
    desktop.WaitForStill(kLessonResults, 300ms, 10s);
    walk.Shot("placement-result");
}

void SyllabusLessons(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    ASSERT_TRUE(OpenLessonScreen(walk)) << "no lesson screen: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 10s);
    walk.Shot("lesson1-ready");

    // The first lesson of the keys e and i: the new keys one by one, typed
    // cleanly; such a lesson goes on to the next without results.
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the lesson: " << desktop.Problem();
    const std::string intro = LessonText("standard 3.0", walk.Spanish());
    desktop.Type(intro.substr(0, 10), kBriskKeyMs);
    walk.Shot("lesson1-typing");
    desktop.Type(intro.substr(10), kBriskKeyMs);
    walk.lessons.push_back({"standard 3.0", -1, -1, false, false});
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel))
        << "the next lesson did not follow the first: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 10s);
    walk.Shot("lesson2-ready");

    // The drill, typed through with every fifth key wrong: its results and the
    // coach's comment. The walk learns the look of the paper's letters here.
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the lesson: " << desktop.Problem();
    const std::string drill = LessonText("standard 3.1", walk.Spanish());
    PaperReader reader;
    std::string why;
    Image drillPaper;
    EXPECT_TRUE(desktop.WaitFor("the drill's text on the paper", [&] {
        drillPaper = desktop.Grab(kLessonPaper);
        return reader.Learn(drillPaper, drill, &why);
    })) << why;
    drillPaper.WritePng(desktop.OutputFolder() + "/drill-paper.png");
    desktop.Type(WithSlips(drill.substr(0, 60), 5), 50);
    walk.Shot("lesson2-typing");
    desktop.Type(WithSlips(drill.substr(60), 5), 50);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults)) << desktop.Problem();
    EXPECT_TRUE(CoachCommentShows(desktop)) << "no coach's comment with the results";
    desktop.WaitForStill(kLessonResults, 300ms, 10s);
    walk.Shot("lesson2-results");
    walk.lessons.push_back({"standard 3.1", -1, -1, false, false});

    // The practice after it: begun, then cut short. Esc does nothing in a
    // lesson (the lesson goes on); the End button ends it and the same
    // lesson is offered again.
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel)) << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 10s);
    walk.Shot("lesson3-ready");
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the lesson: " << desktop.Problem();
    desktop.Type("fjdk", kBriskKeyMs);
    // Esc, and the pointer onto the End button after it: once the button
    // shows it pointed at, Esc has been handled, before the pointer.
    desktop.MoveTo(kAside.x, kAside.y);
    const Image endButton = desktop.Grab(kLessonEndButton);
    desktop.Key("Escape");
    desktop.MoveTo(kLessonEnd.x, kLessonEnd.y);
    EXPECT_TRUE(desktop.WaitForChange(kLessonEndButton, endButton))
        << "the End button does not show the pointer: " << desktop.Problem();
    EXPECT_TRUE(Typing(desktop.Grab())) << "Esc ended the lesson";
    walk.Shot("lesson3-escape");
    desktop.Click(kLessonEnd.x, kLessonEnd.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel))
        << "the End button does not end the lesson: " << desktop.Problem();
    walk.Shot("lesson3-cut-short");
    walk.lessons.push_back({"standard 3.2", -1, -1, true, false});

    // Typed again, through: the tutor made its text up, the walk reads it off
    // the paper.
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the lesson: " << desktop.Problem();
    Image paper;
    std::string practice;
    EXPECT_TRUE(desktop.WaitFor("the practice text on the paper", [&] {
        paper = desktop.Grab(kLessonPaper);
        practice = reader.Read(paper);
        return practice.size() > 20 && practice.find('?') == std::string::npos;
    })) << practice;
    paper.WritePng(desktop.OutputFolder() + "/practice-paper.png");
    walk.notes.push_back("practice text read: " + practice);
    EXPECT_EQ(practice.find('?'), std::string::npos) << "unreadable paper: " << practice;
    ASSERT_GT(practice.size(), 20u) << practice;
    desktop.Type(practice, 50);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsResults))
        << "the practice did not end where the walk read its end: " << desktop.Problem();
    EXPECT_TRUE(CoachCommentShows(desktop)) << "no coach's comment with the results";
    desktop.WaitForStill(kLessonResults, 300ms, 10s);
    walk.Shot("lesson3-results");
    walk.lessons.push_back({"standard 3.2", -1, -1, false, false});

    // The game item: Enter opens the chameleon game.
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel)) << desktop.Problem();
    walk.Shot("game-ready");
    desktop.Key("Return");
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, [](const Image& screen) { return !IsLessonScreen(screen); }))
        << "the game item opened no game: " << desktop.Problem();
    desktop.WaitForStill(kWholeScreen, 300ms, 3s);
    walk.Shot("game-opened");
    const std::string keys = "asdfjkl;ei ";
    bool ended = false;
    for (int burst = 0; burst < 200 && !ended; ++burst) {
        for (char key : keys)
            desktop.TypeChar(static_cast<unsigned char>(key));
        ended = ShowsGameEnd(desktop.Grab());
        if (burst == 3)
            walk.Shot("game-playing");
    }
    // A busy program may still be at the keys typed last.
    ended = ended || desktop.WaitForScreen(kWholeScreen, ShowsGameEnd);
    ASSERT_TRUE(ended) << "the game did not end: " << desktop.Problem();
    desktop.WaitForStill(kDialogPanel, 300ms, 5s);
    walk.Shot("game-end");
    walk.lessons.push_back({"standard 3.3", -1, -1, false, true});

    // OK goes back to the lessons, and the Classroom button to the classroom.
    desktop.Click(kDialogOk.x, kDialogOk.y);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, IsLessonScreen))
        << "OK at the end of the game does not lead back to the lessons: " << desktop.Problem();
    desktop.WaitForStill(kLessonPaper, 300ms, 5s);
    walk.Shot("after-game");
    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();

    // The player moved on through the items of position 3.
    const StoredPrefs prefs(desktop.UserFolder());
    const int user = prefs.FindUser(ToCp1252(walk.player));
    walk.syllabusPosition = prefs.Int("m_nSyllabusPos[0]", user);
    EXPECT_GE(walk.syllabusPosition, 3);
    // What the statistics hold now, for the steps that compare with it.
    for (const char* key : {"nHistoryLessons", "m_doneLessons[0]", "m_nSyllabusPos[0]", "m_nCurrentLesNum[0]"})
        walk.stats[key] = prefs.Text(key, user);
    EXPECT_GT(prefs.Int("nHistoryLessons", user), 0) << "no past lesson was kept";
    std::string kept;
    for (const auto& [key, value] : walk.stats)
        kept += key + "=" + value + " ";
    walk.notes.push_back("stored after the lessons: " + kept);
}

void OneLesson(Walk& walk)
{
    Desktop& desktop = walk.desktop;
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
    ASSERT_TRUE(OpenLessonScreen(walk)) << "no lesson screen: " << desktop.Problem();
    ASSERT_TRUE(BeginTyping(walk)) << "Enter does not begin the lesson: " << desktop.Problem();
    desktop.Type(LessonText("standard 3.0", walk.Spanish()), kBriskKeyMs);
    ASSERT_TRUE(desktop.WaitForScreen(kWholeScreen, ShowsReadyPanel))
        << "the next lesson did not follow the first: " << desktop.Problem();
    walk.Shot("lesson-done");
    walk.lessons.push_back({"standard 3.0", -1, -1, false, false});
    desktop.Click(kLessonClassroom.x, kLessonClassroom.y);
    ASSERT_TRUE(OnClassroom(walk)) << desktop.Problem();
}

}  // namespace e2e
