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
    style.keys_per_second = 8.0;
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
        add(hall);
    }
    return rows;
}

// Part B's rows; none until its file is linked in.
__attribute__((weak)) std::vector<RunRow> RunRowsB()
{
    return {};
}

}  // namespace games_e2e
