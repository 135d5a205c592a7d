// The rows of the games' runs table: each row launches one game from one
// place, plays it with its player to one ending and checks what every run
// checks (games_e2e_test.cpp). The rows come from two lists: RunRowsA
// (runs.cpp) and RunRowsB (runs_b.cpp, linked in when it is there).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/games/e2e/e2e_rig.h"
#include "tests/games/e2e/player.h"

namespace games_e2e {

// How a run ends.
enum class Ending {
    kWon,         // the whole text typed right
    kLostByGame,  // the game's own end: its countdown, monsters, pile, misses or fall
    kLostOnKey,   // the session ends on a key: errors past the lesson's most
    kWonByGame,   // the game's own end, won before the text is through (the undersea song sung)
};
const char* EndingName(Ending ending);

struct RunRow {
    const char* hostType = "";  // a row of kGameHostRows
    Where where = Where::kLesson;
    Ending ending = Ending::kWon;
    Learner learner = {};
    Style style = {};
    // Game time the play may take before the run fails (ms).
    uint32_t limitMs = 120000;
    // Run once the game is open, before the play: what brings the row's end
    // about (a lesson's error limit, a short countdown), or null.
    std::function<void(E2eRig&, const game_launch::Launched&)> prepare = nullptr;
    // A text for a syllabus launch in place of the rig's; null keeps it.
    const char* lessonText = nullptr;
    // How many keys the player types before it stops (a game ending by
    // itself); -1 no limit.
    int keysBeforeIdle = -1;
    // The case's name when the usual one (RowName) would not tell the row
    // from another: letters, digits and "_".
    std::string name = {};
    // A custom launch of this lesson that comes with the program
    // ("20020.mcq"), chosen in the custom lesson player; null: a lesson made
    // for the run.
    const char* customFile = nullptr;
    // The characters the game may show a new learner (and the player so
    // type), besides the blank and Enter; empty: not checked. With it, the
    // pieces that carry them must stand inside the picture as well.
    std::string shows = {};
};

// The case's name: the row's own, else the game, the ending, where from,
// the language and keyboard when not English and standard
// ("Pirate_LostOnKey_Lesson_Spanish").
std::string RowName(const RunRow& row);
// Test output names a row by its name.
void PrintTo(const RunRow& row, std::ostream* out);

// The rows of the session-judged games (runs.cpp) and of the others
// (runs_b.cpp); B's list is empty while its file is not linked in.
std::vector<RunRow> RunRowsA();
std::vector<RunRow> RunRowsB();
// A new learner's run of each game (runs_new_learner.cpp): at syllabus
// position 1 with its first keys, in English and Spanish, and on the ten-key
// pad where the game takes it, won by typing what the game shows.
std::vector<RunRow> RunRowsNewLearner();

}  // namespace games_e2e
