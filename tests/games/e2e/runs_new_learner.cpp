// The runs of a new learner: every game at syllabus position 1 with the
// keys that position teaches (the left hand's home keys; 4 5 6 on the pad),
// launched from the games hall, or from the custom lesson player for the
// games the hall does not list, in English and Spanish and on the ten-key
// pad, and won by typing what the game shows. What the game shows keeps to
// those keys (the checkout types the pad's numbers for every learner; the
// rock slide is played on the keyboard, a pad learner's too; the road trip's
// dots carry every small letter, as its map needs).
#include <string>
#include <vector>

#include "tests/games/e2e/runs.h"

namespace games_e2e {

namespace {

constexpr const char* kHomeKeys = "fdsa";
constexpr const char* kPadKeys = "456";
constexpr const char* kSmallLetters = "abcdefghijklmnopqrstuvwxyz";

struct NewLearnerGame {
    const char* hostType;
    Ending ending;         // a win: the text typed through, or the game's own
    const char* file;      // its custom lesson, or null: the games hall
    const char* padFile;   // the pad learner's custom lesson
    bool pad;              // the pad learner plays it
    const char* shows;     // what it shows a keyboard learner; null: the home keys
    const char* padShows;  // what it shows a pad learner; null: the pad's keys
};

const NewLearnerGame kGames[] = {
    {"ChameleonGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"GumballGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"PirateGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"SharkGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"CheckoutGame", Ending::kWon, nullptr, nullptr, true, kPadKeys, nullptr},
    {"FarOffGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"PenguinGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"SpaceGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"RoadRaceGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"RideWaveGame", Ending::kWon, nullptr, nullptr, true, nullptr, nullptr},
    {"UnderseaGame", Ending::kWonByGame, nullptr, nullptr, true, nullptr, nullptr},
    {"CreatureGame", Ending::kWonByGame, nullptr, nullptr, true, nullptr, nullptr},
    {"RoadTripGame", Ending::kWonByGame, nullptr, nullptr, false, kSmallLetters, nullptr},
    {"CateringGame", Ending::kWonByGame, "20031.mcq", "20032.mcq", true, nullptr, nullptr},
    {"BubbleGame", Ending::kWonByGame, "20020.mcq", "20023.mcq", true, nullptr, nullptr},
    {"RockSlideGame", Ending::kWonByGame, "20021.mcq", "20022.mcq", true, nullptr, kHomeKeys},
};

// A learner at position 1 who knows its keys.
Learner NewLearner(const char* language, int mode)
{
    Learner learner;
    learner.language = language;
    learner.mode = mode;
    learner.keysKnown = mode == 0 ? 4 : 3;
    return learner;
}

}  // namespace

std::vector<RunRow> RunRowsNewLearner()
{
    std::vector<RunRow> rows;
    for (const NewLearnerGame& game : kGames) {
        std::string name = game.hostType;
        name.resize(name.size() - 4);
        const struct {
            const char* language;
            int mode;
            const char* suffix;
        } learners[] = {{"en", 0, "_English"}, {"sp", 0, "_Spanish"}, {"en", 1, "_TenKey"}};
        for (const auto& who : learners) {
            if (who.mode == 1 && !game.pad)
                continue;
            RunRow row;
            row.hostType = game.hostType;
            row.where = game.file != nullptr ? Where::kCustom : Where::kGamesHall;
            row.customFile = who.mode == 1 ? game.padFile : game.file;
            row.ending = game.ending;
            row.learner = NewLearner(who.language, who.mode);
            row.style.keys_per_second = 8.0;
            row.limitMs = 300000;
            if (who.mode == 0)
                row.shows = game.shows != nullptr ? game.shows : kHomeKeys;
            else
                row.shows = game.padShows != nullptr ? game.padShows : kPadKeys;
            row.name = "NewLearner_" + name + who.suffix;
            rows.push_back(row);
        }
    }
    return rows;
}

}  // namespace games_e2e
