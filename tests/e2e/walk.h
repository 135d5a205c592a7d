// A learner's first week with the tutor, walked on the running program as a
// person would walk it: one player, in English or in Spanish, from a fresh
// install on. Each step is a function of its own file; the walk test runs them
// in order on one Walk, which carries the desktop and what the steps saw on
// the way, so that later steps (a restart above all) can compare with it.
//
// A step reports its faults through the test framework (EXPECT_ and ASSERT_);
// after a fatal failure the walk stops. Each step leaves the program on the
// classroom, the hub every step starts from, unless it says otherwise.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "tests/e2e/desktop.h"

namespace e2e {

// One lesson typed through and the results it showed.
struct LessonDone {
    std::string title;  // as the program showed it (empty when not read)
    int speed = -1;     // words per minute shown, -1 when not read
    int accuracy = -1;  // percent shown, -1 when not read
    bool cutShort = false;
    bool game = false;  // a game item of the syllabus, played to its end
};

struct Walk {
    Walk(Desktop& desktop, std::string language, std::string player)
        : desktop(desktop), language(std::move(language)), player(std::move(player))
    {
    }

    Desktop& desktop;
    std::string language;  // "en" or "es"
    std::string player;    // the player's name as typed (UTF-8)

    // What the walk has recorded so far, for the steps after it.
    int level = -1;                               // the placement level the program stored
    int syllabusPosition = -1;                    // where the player stands in the syllabus
    std::vector<LessonDone> lessons;              // lessons typed, in order
    std::map<std::string, std::string> stats;     // statistics shown (label to value)
    std::map<std::string, std::string> settings;  // settings chosen (name to value)
    std::vector<std::string> notes;               // what the walk noticed on the way, for the report
    std::vector<std::string> designedLessons;     // titles of the lessons made in the designer, in order
    std::vector<std::string> printed;             // documents printed: file names in the print folder

    bool Spanish() const { return language == "es"; }
    // The text of the player's language.
    const char* Say(const char* english, const char* spanish) const { return Spanish() ? spanish : english; }
    // A screenshot of the step into the output folder.
    std::string Shot(const std::string& name) { return desktop.Shot(language + "-" + name); }
};

// The folder of a walk's files: the build's, or the test framework's
// temporary one.
inline std::string OutputFolder(const std::string& walk)
{
#ifdef TOLVA_E2E_OUTPUT
    return std::string(TOLVA_E2E_OUTPUT) + "/" + walk;
#else
    return ::testing::TempDir() + "tolva-e2e-" + walk;
#endif
}

// What the screen showed when a step failed, taken as the walk ends.
struct ShotOnFailure {
    Walk& walk;
    ~ShotOnFailure()
    {
        if (::testing::Test::HasFailure())
            walk.Shot("failed");
    }
};

// Steps, in the order the walk runs them.
// 1. A fresh start: a new player (a name with an accent, the walk's language,
//    the standard keyboard), logged in, on the classroom.
void FirstStart(Walk& walk);
// 2. The placement test, typed key by key, places the player at a known level.
void PlacementTest(Walk& walk);
// The placement test typed to its result, which the lesson screen shows; the
// stored level is not looked at.
void TypePlacementTest(Walk& walk);
// 3. Syllabus lessons typed through (one with errors, one cut short with Esc),
//    their results and the coach's comment; a game item played to its end.
void SyllabusLessons(Walk& walk);
// One syllabus lesson typed through, for the short walk.
void OneLesson(Walk& walk);
// 4. Practice: a practice text, a custom lesson, the designer from a text file
//    and from a .docx.
void Practice(Walk& walk);
// 5. Reports: graphs, key report, summary, printed to PDF; a certificate.
void Reports(Walk& walk);
// 6. Settings changed; the games hall, every game opened and left.
void SettingsAndHall(Walk& walk);
// 7. Quit and start again, everything kept; killed during a save, nothing lost.
void RestartAndKill(Walk& walk);

// Shared moves of the steps (walk_start.cpp).
// The classroom is shown (waits for it).
bool OnClassroom(Walk& walk);
// Back to the classroom from wherever the program is, by Esc and the screens'
// own buttons; false when it cannot get there.
bool BackToClassroom(Walk& walk);
// On the lesson screen's ready panel: Enter until typing has begun (the
// Pause button live); false when it does not.
bool BeginTyping(Walk& walk);

}  // namespace e2e
