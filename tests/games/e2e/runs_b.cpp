// The runs of the checkout, catering, creature, bubble, rock slide and road
// trip: each game won, lost by its own end and, where the session can end
// it, lost on a key; from a lesson of its type (the lessons of the custom
// lesson player that come with the program for the games without a syllabus
// lesson) and from its entry in the games hall; in English and Spanish, the
// checkout and the custom lessons on the ten-key pad too.
//
// Cross-game rules seen whole: in the catering and creature games twelve
// blanks in a row do not end the lesson; a learner whose store holds no
// goal plays the rock slide and bubble from lessons of their types, and
// each ends by itself (the pirate's runs hold the same for the pirate race).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "games/framework/game_window.h"
#include "tests/games/e2e/runs.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"

namespace games_e2e {

namespace {

// The lesson allows two errors: a few wrong keys end it.
void FewErrors(E2eRig&, const game_launch::Launched& game)
{
    if (CLessonRecord* lesson = game.host->GetLessonRecord())
        lesson->SetMaxErrors(2);
}

// A word typed with the game's player, then twelve blanks: each one the
// game takes for a wrong letter and the session for an error, and none of
// them types the session's text on or ends it.
void TwelveBlanks(E2eRig& rig, const game_launch::Launched& game)
{
    std::unique_ptr<Player> player = MakePlayer(game.host->GetClassName());
    ASSERT_NE(player, nullptr);
    CClsRmBase* session = game.host->GetSession();
    ASSERT_NE(session, nullptr);
    // The first word, to its end.
    for (int guard = 0; guard < 40; ++guard) {
        const std::vector<Stroke> next = player->Next(*game.host);
        if (next.empty() || (guard > 0 && session->GetPosition() > 0 && session->CharAt(session->GetPosition()) == ' '))
            break;
        rig.Tap(next.front());
        rig.Wait(100);
    }
    ASSERT_GT(session->GetPosition(), 0) << "no word was typed";
    const int32_t position = session->GetPosition();
    const int32_t errors = session->GetErrorCount();
    for (int i = 0; i < 12; ++i) {
        rig.Tap(Stroke::Char(' '));
        rig.Wait(100);
    }
    EXPECT_TRUE(session->IsRunning()) << "twelve blanks ended the lesson";
    EXPECT_EQ(session->GetPosition(), position) << "the blanks were typed into the text";
    EXPECT_EQ(session->GetErrorCount(), errors + 12);
}

Style Sloppy()
{
    Style style;
    style.mistake_rate = 0.5;
    style.seed = 11;
    return style;
}

// Every key wrong.
Style AllWrong()
{
    Style style;
    style.mistake_rate = 1.0;
    style.seed = 5;
    return style;
}

// A learner who knows the first 30 keys of the standard keyboard (a level
// 1 learner's), whose drills the generated games type.
Learner Knowing(const char* language = "en", int mode = 0)
{
    Learner learner;
    learner.language = language;
    learner.mode = mode;
    learner.keysKnown = mode == 0 ? 30 : 11;
    return learner;
}

RunRow Row(const char* hostType, Where where, Ending ending, Learner learner = Knowing())
{
    RunRow row;
    row.hostType = hostType;
    row.where = where;
    row.ending = ending;
    row.learner = std::move(learner);
    return row;
}

}  // namespace

std::vector<RunRow> RunRowsB()
{
    std::vector<RunRow> rows;
    auto add = [&rows](RunRow row) { rows.push_back(std::move(row)); };

    // --- The checkout: the word over the scanner, then Enter ---
    // Its session ends every game on a key: the whole text typed, or the
    // errors past the lesson's most.
    add(Row("CheckoutGame", Where::kLesson, Ending::kWon));
    add(Row("CheckoutGame", Where::kGamesHall, Ending::kWon, Knowing("sp")));
    add(Row("CheckoutGame", Where::kLesson, Ending::kWon, Knowing("en", 1)));
    add(Row("CheckoutGame", Where::kGamesHall, Ending::kWon, Knowing("sp", 1)));
    {
        RunRow row = Row("CheckoutGame", Where::kLesson, Ending::kLostOnKey, Knowing("sp"));
        row.style = Sloppy();
        row.prepare = FewErrors;
        add(row);
    }

    // --- The word banks: a word on show by a free first letter, then the
    // rest of it. The game decides the win and its own losses; a session
    // that ends on a key (errors) ends the creature at once, the catering
    // once its meal is lost.
    struct Bank {
        const char* type;
        Where where;       // a launch from a lesson of the game's type
        const char* file;  // its custom lesson, for the catering
        const char* tenKeyFile;
        uint32_t playMs;  // the game's clock
    };
    const Bank banks[] = {
        {"CateringGame", Where::kCustom, "20031.mcq", "20032.mcq", 60000},
        {"CreatureGame", Where::kCustom, nullptr, nullptr, 120000},
    };
    for (const Bank& bank : banks) {
        RunRow won = Row(bank.type, bank.where, Ending::kWonByGame);
        won.customFile = bank.file;
        add(won);
        if (bank.tenKeyFile != nullptr) {
            RunRow pad = Row(bank.type, bank.where, Ending::kWonByGame, Knowing("sp", 1));
            pad.customFile = bank.tenKeyFile;
            add(pad);
        }
        // A few letters, then the clock runs out.
        RunRow late = Row(bank.type, bank.where, Ending::kLostByGame, Knowing("sp"));
        late.customFile = bank.file;
        late.keysBeforeIdle = 3;
        late.limitMs = bank.playMs + 30000;
        add(late);
        // Every letter wrong: the game's own error limit.
        RunRow wrong = Row(bank.type, bank.where, Ending::kLostByGame);
        wrong.customFile = bank.file;
        wrong.style = AllWrong();
        wrong.name = std::string(bank.type).substr(0, std::string(bank.type).size() - 4) + "_LostByGame_Errors";
        add(wrong);
        RunRow key = Row(bank.type, bank.where, Ending::kLostOnKey);
        key.customFile = bank.file;
        key.style = Sloppy();
        key.prepare = FewErrors;
        key.limitMs = bank.playMs + 30000;
        add(key);
        RunRow blanks = Row(bank.type, bank.where, Ending::kWonByGame);
        blanks.customFile = bank.file;
        blanks.prepare = TwelveBlanks;
        blanks.name = std::string(bank.type).substr(0, std::string(bank.type).size() - 4) + "_TwelveBlanks";
        add(blanks);
    }
    {
        RunRow hall = Row("CreatureGame", Where::kGamesHall, Ending::kWonByGame, Knowing("sp"));
        add(hall);
    }

    // --- The letter games: the bubble in the band, the falling word ---
    // The game decides every end.
    struct Letters {
        const char* type;
        const char* file;
        const char* tenKeyFile;
        uint32_t limitMs;
    };
    const Letters letterGames[] = {
        {"BubbleGame", "20020.mcq", "20023.mcq", 300000},
        {"RockSlideGame", "20021.mcq", "20022.mcq", 300000},
    };
    for (const Letters& game : letterGames) {
        RunRow won = Row(game.type, Where::kCustom, Ending::kWonByGame);
        won.customFile = game.file;
        won.limitMs = game.limitMs;
        add(won);
        RunRow pad = Row(game.type, Where::kCustom, Ending::kWonByGame, Knowing("sp", 1));
        pad.customFile = game.tenKeyFile;
        pad.limitMs = game.limitMs;
        add(pad);
        // A few letters, then the misses or the pile.
        RunRow lost = Row(game.type, Where::kCustom, Ending::kLostByGame, Knowing("sp"));
        lost.customFile = game.file;
        lost.keysBeforeIdle = 3;
        lost.limitMs = game.limitMs;
        add(lost);
        // Every letter wrong: the bubbles' misses; the rock slide's wrong
        // letters cost points until the rocks pile up.
        RunRow wrong = Row(game.type, Where::kCustom, Ending::kLostByGame);
        wrong.customFile = game.file;
        wrong.style = AllWrong();
        wrong.limitMs = game.limitMs;
        wrong.name = std::string(game.type).substr(0, std::string(game.type).size() - 4) + "_LostByGame_Errors";
        add(wrong);
        // No goal in the store: the game still ends by itself.
        Learner noGoal = Knowing();
        noGoal.goal = 0;
        RunRow none = Row(game.type, Where::kCustom, Ending::kLostByGame, noGoal);
        none.customFile = game.file;
        none.keysBeforeIdle = 3;
        none.limitMs = 600000;
        none.name = std::string(game.type).substr(0, std::string(game.type).size() - 4) + "_NoGoal";
        add(none);
    }
    // --- The road trip: the next dot towards an item, the cloud's text ---
    for (const Where where : {Where::kLesson, Where::kGamesHall}) {
        RunRow won = Row("RoadTripGame", where, Ending::kWonByGame,
                         where == Where::kLesson ? Knowing() : Knowing("sp"));
        add(won);
    }
    {
        // A few dots, then the countdown.
        RunRow lost = Row("RoadTripGame", Where::kLesson, Ending::kLostByGame, Knowing("sp"));
        lost.keysBeforeIdle = 3;
        lost.limitMs = 200000;
        add(lost);
    }
    return rows;
}

}  // namespace games_e2e
