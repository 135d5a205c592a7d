// The runs of the games whose session judges every key.
#include <string>
#include <vector>

#include "games/framework/game_window.h"
#include "tests/games/e2e/runs.h"
#include "tutor/lesson_record.h"

namespace games_e2e {

namespace {

// The lesson allows two errors: a few wrong keys end it.
void FewErrors(E2eRig& rig, const game_launch::Launched& game)
{
    (void)rig;
    if (CLessonRecord* lesson = game.host->GetLessonRecord())
        lesson->SetMaxErrors(2);
}

// Half the keys wrong.
Style Sloppy()
{
    Style style;
    style.mistake_rate = 0.5;
    style.seed = 7;
    return style;
}

Style Quick()
{
    Style style;
    style.keys_per_second = 12.0;
    return style;
}

Learner Spanish()
{
    Learner learner;
    learner.language = "sp";
    return learner;
}

}  // namespace

const char* EndingName(Ending ending)
{
    switch (ending) {
    case Ending::kWon:
        return "Won";
    case Ending::kLostByGame:
        return "LostByGame";
    case Ending::kLostOnKey:
        return "LostOnKey";
    case Ending::kWonByGame:
        return "WonByGame";
    }
    return "?";
}

std::string RowName(const RunRow& row)
{
    if (!row.name.empty())
        return row.name;
    std::string game = row.hostType;
    if (game.size() > 4 && game.ends_with("Game"))
        game.resize(game.size() - 4);
    std::string name = game + "_" + EndingName(row.ending) + "_" + WhereName(row.where);
    if (row.learner.language != "en")
        name += "_Spanish";
    if (row.learner.mode == 1)
        name += "_TenKey";
    return name;
}

void PrintTo(const RunRow& row, std::ostream* out)
{
    *out << RowName(row);
}

std::vector<RunRow> RunRowsA()
{
    std::vector<RunRow> rows;
    auto add = [&rows](RunRow row) { rows.push_back(std::move(row)); };

    // Each game won from a lesson of its type, lost on a key (errors past
    // the lesson's most, in Spanish), and won from its entry in the games
    // hall.
    const char* const games[] = {"ChameleonGame", "GumballGame", "PirateGame",   "SharkGame",    "FarOffGame",
                                 "PenguinGame",   "SpaceGame",   "RoadRaceGame", "RideWaveGame", "UnderseaGame"};
    for (const char* game : games) {
        // The gumball lab and the ride on the wave have no course lesson:
        // their lessons are the user's own.
        const std::string type = game;
        const bool custom = type == "GumballGame" || type == "RideWaveGame";
        RunRow won;
        won.hostType = game;
        won.where = custom ? Where::kCustom : Where::kLesson;
        won.ending = Ending::kWon;
        add(won);
        RunRow lost = won;
        lost.ending = Ending::kLostOnKey;
        lost.learner = Spanish();
        lost.style = Sloppy();
        lost.prepare = FewErrors;
        add(lost);
        RunRow hall = won;
        hall.where = Where::kGamesHall;
        hall.style = Quick();
        hall.limitMs = 240000;
        // The hall's text is longer than the undersea song: the song ends
        // the game first.
        if (type == "UnderseaGame")
            hall.ending = Ending::kWonByGame;
        add(hall);
    }

    // Each game that can end by itself, lost that way: a few keys, then
    // none, until its countdown runs out (pirate, shark, wave, undersea),
    // the airship falls (far-off), the penguin is carried into the sea, or
    // the junk wrecks the ship (space).
    const struct {
        const char* game;
        uint32_t limitMs;
    } ownEnds[] = {
        {"PirateGame", 60000}, {"SharkGame", 170000},    {"FarOffGame", 150000},   {"PenguinGame", 90000},
        {"SpaceGame", 150000}, {"RideWaveGame", 150000}, {"UnderseaGame", 100000},
    };
    for (const auto& own : ownEnds) {
        RunRow row;
        row.hostType = own.game;
        row.where = std::string(own.game) == "RideWaveGame" ? Where::kCustom : Where::kLesson;
        row.ending = Ending::kLostByGame;
        row.keysBeforeIdle = 3;
        row.limitMs = own.limitMs;
        add(row);
    }

    // A replay from the history and a game from practice; the penguin on
    // the number pad.
    RunRow history;
    history.hostType = "ChameleonGame";
    history.where = Where::kHistory;
    add(history);
    RunRow practice;
    practice.hostType = "PirateGame";
    practice.where = Where::kPractice;
    add(practice);
    RunRow pad;
    pad.hostType = "PenguinGame";
    pad.learner.mode = 1;
    add(pad);

    // A learner whose store holds no goal (0): the pirate race still ends,
    // typed through or left alone.
    RunRow noGoal;
    noGoal.hostType = "PirateGame";
    noGoal.learner.goal = 0;
    noGoal.name = "Pirate_Won_Lesson_NoGoal";
    add(noGoal);
    noGoal.ending = Ending::kLostByGame;
    noGoal.keysBeforeIdle = 3;
    noGoal.limitMs = 120000;
    noGoal.name = "Pirate_LostByGame_Lesson_NoGoal";
    add(noGoal);
    return rows;
}

// Part B's rows; none until its file is linked in.
__attribute__((weak)) std::vector<RunRow> RunRowsB()
{
    return {};
}

}  // namespace games_e2e
