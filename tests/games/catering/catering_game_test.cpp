// The catering game on the games' harness and the staged art: the bank's
// words, the dealing and the places, the letters (picks, words, wrong
// letters), the courses and the meal, the clock from the first letter, the
// trays' labels, and golden frames of what a player sees.
#include "games/catering/catering_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "games/catering/catering_pieces.h"
#include "games/framework/game_text.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// Copies exactly Length() bytes from CStr(), so the result never depends on a terminator being
// present and keeps any byte within that length.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Converts in order so whole word lists can be compared with gtest against std::string vectors,
// and mismatches print readably.
std::vector<std::string> Strs(const std::vector<TSharedString>& words)
{
    std::vector<std::string> out;
    for (const TSharedString& word : words)
        out.push_back(Str(word));
    return out;
}

// A bank of 26 words, each of its own first letter.
const char* const kBank = "apple banana cherry date elder fig grape hazel iris juniper kiwi lemon mango nut olive pear "
                          "quince rasp sloe tomato ugli vanilla walnut xigua yam zest";

// Every picture the fixture stages before a game is built; the last entry is the room that
// CateringFrameTest draws behind the game.
const char* const kPictureNames[] = {
    "purple",     "gold",     "green", "aqua",     "pink",       "cover",     "mess",     "pizza",
    "salmon",     "sandwich", "ham",   "tomatoes", "shrimp",     "mushrooms", "cheese",   "grapes",
    "cheesecake", "sundae",   "cake",  "saladtom", "saladmush",  "saladshri", "saladegg", "soda",
    "smoothie",   "rootbeer", "drink", "martini",  "background",
};
// The four effects staged for every test, compared against log lines through SoundLine.
const char* const kSounds[] = {"Incorrect letter", "course complete", "word complete", "meal complete"};

// The whole line SoundLog is expected to hold when an effect from the sfx folder plays; tests
// compare full strings, so every part must match what the game logs.
std::string SoundLine(const char* name)
{
    return std::string("play games/catering/sfx/") + name + ".ogg 1000";
}

// Each test gets a fresh GameRig with the art, the sounds and two fonts staged. Build puts a game
// on the rig, Type feeds it letters one at a time, and the helpers below read the trays and places
// back.
class CateringTest : public ::testing::Test {
protected:
    CateringTest()
    {
        for (const char* name : kPictureNames)
            Stage(std::string("games/catering/") + name + ".png");
        for (const char* name : kSounds)
            Stage(std::string("games/catering/sfx/") + name + ".ogg");
        Stage("fonts/arial.mvec");
        Stage("fonts/couriermono.mvec");
        rig.screen.UseStagedStrings();
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // Each call adds a new game to the rig and repoints `game`, so a test that builds twice reads
    // only the latest. With start false, Start is skipped, for tests that drive Update with their
    // own times.
    KCateringGame* Build(const std::string& text = kBank, bool start = true)
    {
        game = rig.AddGame<KCateringGame>(nullptr, TSharedString(text.c_str()), 30);
        if (start)
            game->Start(rig.layer);
        return game;
    }
    // Each character becomes its own one-letter string, so blanks, capitals and digits reach
    // OnLetter exactly as typed.
    void Type(const std::string& letters)
    {
        for (char c : letters)
            game->OnLetter(TSharedString(&c, 1));
    }
    // The visible tray whose word starts with `letter`.
    std::shared_ptr<KTray> TrayOf(char letter)
    {
        // Trays with empty words are skipped before CharAt(0) is read. The first visible match in
        // tray order wins, and nullptr comes back when none matches.
        for (const auto& tray : game->GetTrays()) {
            if (tray->m_visible && tray->GetWord().Length() > 0 && tray->GetWord().CharAt(0) == letter)
                return tray;
        }
        return nullptr;
    }
    // The word of the visible tray of that colour (A or B).
    std::string WordOfColour(int colour)
    {
        // The A tray of a colour sits at index colour and its B tray at colour + kColours; for
        // gold (1) that is 1, then 6. The tray being typed is skipped, so Serve never restarts a
        // half-typed word.
        for (int k : {colour, colour + KCateringGame::kColours}) {
            const auto& tray = game->GetTrays()[static_cast<size_t>(k)];
            if (tray->m_visible && tray != game->GetCurrentTray())
                return Str(tray->GetWord());
        }
        // An empty result means neither tray of that colour is free to start.
        return "";
    }
    // Picks and types a whole word of that colour.
    std::string Serve(int colour)
    {
        const std::string word = WordOfColour(colour);
        // Fails the test here rather than letting Type send nothing and the later checks fail with
        // less to go on.
        EXPECT_FALSE(word.empty());
        Type(word);
        return word;
    }
    int TakenPlaces()
    {
        int taken = 0;
        // IsPlaceTaken's bool adds as 0 or 1, so this counts taken places among the kPlaces.
        for (int p = 0; p < KCateringGame::kPlaces; ++p)
            taken += game->IsPlaceTaken(p);
        return taken;
    }

    GameRig rig;
    KCateringGame* game = nullptr;
};

// --- The bank ----------------------------------------------------------------------

TEST_F(CateringTest, SplitWordsLosesBlanksAndPadsFromTheFirstTenWords)
{
    struct Case {
        const char* text;
        // Only these leading words are checked exactly; the rest of the 25 is padding checked by
        // membership below.
        std::vector<std::string> words;  // before the padding
    };
    const Case cases[] = {
        {"ab cd ef", {"ab", "cd", "ef"}},
        // After a full stop's double blank the next word keeps no blank.
        {"Hello.  World", {"Hello.", "World"}},
        {"ab   cd", {"ab", "cd"}},
        {" ab cd ", {"ab", "cd"}},
        {"whole", {"whole"}},
        {"", {"?"}},
        {"   ", {"?"}},
        {"a b c d e f g h i", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}},
    };
    // The reset before each case gives every split the same random start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        game_test::ResetGameState();
        const std::vector<std::string> words = Strs(KCateringGame::SplitWords(c.text));
        // Every bank, even an empty one, comes out as exactly 25 words.
        ASSERT_EQ(words.size(), 25u);
        EXPECT_EQ(std::vector<std::string>(words.begin(), words.begin() + static_cast<long>(c.words.size())), c.words);
        // Padding copies words of the text only (a short bank is drawn
        // whole, never past its end).
        const std::set<std::string> own(c.words.begin(), c.words.end());
        // Empty or all-blank text yields "?" and is padded with "?" alone, so every word must be
        // in `own`.
        for (const std::string& word : words)
            EXPECT_EQ(own.count(word), 1u) << word;
    }
    // A seed gives one padding; from ten words on, it draws from the first ten.
    game_test::ResetGameState();
    // Twelve words, so indices 12 to 24 are padding. Repeating after a reset must give the same
    // list, and each padding word must start before 'k', i.e. one of a to j, the first ten.
    const std::vector<std::string> once = Strs(KCateringGame::SplitWords("a b c d e f g h i j k l"));
    game_test::ResetGameState();
    EXPECT_EQ(Strs(KCateringGame::SplitWords("a b c d e f g h i j k l")), once);
    for (size_t i = 12; i < once.size(); ++i)
        EXPECT_LT(once[i][0], 'k') << i;
    // 25 words or more are left as they are, nothing drawn.
    std::string many;
    // Builds "w0 w1 … w29", thirty words, more than the 25 needed.
    for (int i = 0; i < 30; ++i)
        many += (i > 0 ? " w" : "w") + std::to_string(i);
    // The next random value after seed 7 is recorded, and the seed is reset. If SplitWords drew
    // anything, the value read afterwards would differ from `next`.
    TPlatform::Get()->SeedRandom(7);
    const uint32_t next = TPlatform::Get()->Random();
    TPlatform::Get()->SeedRandom(7);
    EXPECT_EQ(KCateringGame::SplitWords(many.c_str()).size(), 30u);
    EXPECT_EQ(TPlatform::Get()->Random(), next);
}

// --- Dealing and places ----------------------------------------------------------------

TEST_F(CateringTest, ConstructionDealsOneWordOfEachFirstLetterToTheATrays)
{
    Build();
    const auto& trays = game->GetTrays();
    // Ten trays: an A and a B for each of the five colours.
    ASSERT_EQ(trays.size(), 10u);
    const char* const expected[] = {"apple", "banana", "cherry", "date", "elder"};
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(Str(trays[static_cast<size_t>(c)]->GetWord()), expected[c]);
        EXPECT_TRUE(trays[static_cast<size_t>(c)]->m_visible);
        // The B trays start with no word and hidden.
        EXPECT_EQ(Str(trays[static_cast<size_t>(5 + c)]->GetWord()), "");
        EXPECT_FALSE(trays[static_cast<size_t>(5 + c)]->m_visible);
    }
    // The first word is not entered as dealt.
    EXPECT_EQ(Strs(game->GetDealtWords()), (std::vector<std::string>{"banana", "cherry", "date", "elder"}));
    // Five words are counted as served from the deal alone, one per A tray.
    EXPECT_EQ(game->GetWordsServed(), 5);
    EXPECT_EQ(TakenPlaces(), 5);
    EXPECT_FALSE(game->IsPlaceTaken(7));
    // Five distinct positions prove the five A trays sit on five different places.
    std::set<std::pair<float, float>> spots;
    for (int c = 0; c < 5; ++c)
        spots.insert({trays[static_cast<size_t>(c)]->GetPosition().x, trays[static_cast<size_t>(c)]->GetPosition().y});
    EXPECT_EQ(spots.size(), 5u);
    EXPECT_FALSE(game->GetMess()->m_visible);
    EXPECT_TRUE(game->GetCover()->m_visible);
}

TEST_F(CateringTest, NextWordSkipsClashesAndDealtWordsThenFallsBackToRandom)
{
    // "apple" takes purple; gold's turn finds "avocado" (a clash with
    // apple's a) and "apple" again, then "bean".
    Build("apple avocado apple bean corn dill egg");
    // Gold gets "bean" after the clash and the repeat are passed over, and the rest follow in bank
    // order.
    EXPECT_EQ(Str(game->GetTrays()[1]->GetWord()), "bean");
    EXPECT_EQ(Str(game->GetTrays()[2]->GetWord()), "corn");
    EXPECT_EQ(Str(game->GetTrays()[3]->GetWord()), "dill");
    EXPECT_EQ(Str(game->GetTrays()[4]->GetWord()), "egg");

    // A bank where every word clashes: the deal falls back to a random word,
    // not entered as dealt.
    Build("aa ab ac ad");
    EXPECT_EQ(Str(game->GetTrays()[0]->GetWord()), "aa");
    for (int c = 1; c < 5; ++c)
        EXPECT_EQ(Str(game->GetTrays()[static_cast<size_t>(c)]->GetWord()).substr(0, 1), "a");
    EXPECT_TRUE(game->GetDealtWords().empty());
}

TEST_F(CateringTest, PlacesZeroToSixOnlyAndFreedByExactPosition)
{
    Build();
    // Two rounds show that filling, failing to free and freeing behave the same the second time.
    for (int round = 0; round < 2; ++round) {
        // Places 0 to 6 are filled; place 7 must stay free however often a slot is taken.
        while (TakenPlaces() < 7)
            game->TakeFreeSlot();
        EXPECT_FALSE(game->IsPlaceTaken(7));
        game->FreeSlot(TVec2(530.0f, 680.0f));  // place 7: never taken
        // A position 0.5 off place 0 frees nothing: FreeSlot matches positions exactly, not
        // nearest.
        game->FreeSlot(TVec2(180.5f, 350.0f));  // no place
        EXPECT_EQ(TakenPlaces(), 7);
        game->FreeSlot(TVec2(180.0f, 350.0f));
        EXPECT_FALSE(game->IsPlaceTaken(0));
        // With only place 0 free, the next slot taken is at x 180.
        EXPECT_EQ(game->TakeFreeSlot().x, 180.0f);
    }
}

// --- Letters -----------------------------------------------------------------------

TEST_F(CateringTest, LettersPickTypeAndMissAsTheTableSays)
{
    struct Case {
        const char* name;
        const char* bank;
        std::string letters;
        // The deal's five plus one for each pick, since a pick deals the partner tray a word.
        int served;
        // Letters typed into the current word; it drops back to 0 when a word completes.
        int lettersTyped;
        int wrong;
        std::vector<std::string> sounds;
    };
    // Expected sound lines are built once so the table can list them in playing order.
    const std::string word = SoundLine("word complete");
    const std::string wrong = SoundLine("Incorrect letter");
    const Case cases[] = {
        {"a pick", kBank, "b", 6, 1, 0, {}},
        {"a pick and the word", kBank, "banana", 6, 0, 0, {word}},
        {"a one-letter word", "i apple bee cow dog eel fox", "i", 6, 0, 0, {word}},
        {"a first letter no tray has", kBank, "q", 5, 0, 1, {wrong}},
        {"a capital is another letter", kBank, "B", 5, 0, 1, {wrong}},
        {"a blank starts no word", kBank, " ", 5, 0, 1, {wrong}},
        {"a wrong letter mid-word", kBank, "bx", 6, 1, 1, {wrong}},
        {"the word goes on after it", kBank, "bxanana", 6, 0, 1, {wrong, word}},
        {"a blank between words", kBank, "banana c", 7, 1, 1, {word, wrong}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SoundLog is declared inside the loop, so each case's log starts empty and holds only
        // that case's sounds.
        game_test::ResetGameState();
        SoundLog sounds;
        Build(c.bank);
        Type(c.letters);
        EXPECT_EQ(game->GetWordsServed(), c.served);
        EXPECT_EQ(game->GetLettersTyped(), c.lettersTyped);
        EXPECT_EQ(game->GetWrongLetters(), c.wrong);
        EXPECT_EQ(sounds.lines, c.sounds);
    }
}

TEST_F(CateringTest, APickDealsThePartnerAWordAtAFreePlace)
{
    Build();
    // Tray 1 is gold's A tray, holding "banana" from the deal.
    const auto picked = game->GetTrays()[1];
    const TVec2 pickedSpot = picked->GetPosition();
    Type("ba");
    EXPECT_EQ(game->GetCurrentTray(), picked);
    // The typed part sits inside the font tag and the rest of the word follows it plain.
    EXPECT_EQ(Str(picked->GetLabelText()), "<font color='FFFFF'>ba</font>nana");
    // Gold's B tray is 1 + kColours = 6.
    const auto partner = game->GetTrays()[6];
    EXPECT_EQ(Str(partner->GetWord()), "fig") << "the next word from the words served on";
    EXPECT_TRUE(partner->m_visible);
    // Positions are folded into one number, x·1000 + y, so a single comparison shows the partner
    // did not land on the picked tray's place.
    EXPECT_NE(partner->GetPosition().x * 1000 + partner->GetPosition().y, pickedSpot.x * 1000 + pickedSpot.y);
    EXPECT_EQ(TakenPlaces(), 6);
    // The pick, not the finished word, already counts toward gold in the current course.
    EXPECT_EQ(game->GetCourseCounts()[1], 1);
    // Fig is another gold word to start while banana is typed, but one word
    // at a time: its f is a wrong letter now.
    Type("f");
    EXPECT_EQ(game->GetWrongLetters(), 1);
    // Finishing banana hides its tray and frees its place (6 back to 5), and the letter count
    // resets.
    Type("nana");
    EXPECT_FALSE(picked->m_visible);
    EXPECT_EQ(TakenPlaces(), 5);
    EXPECT_EQ(game->GetLettersTyped(), 0);
    // The picked tray of a colour may be B: picking fig deals a new A tray.
    const auto oldA = game->GetTrays()[1];
    // f now picks fig on the B tray; a new A tray object replaces index 1 and gets a word that
    // avoids fig's first letter.
    Type("f");
    EXPECT_EQ(game->GetCurrentTray(), partner);
    EXPECT_NE(game->GetTrays()[1], oldA);
    EXPECT_TRUE(game->GetTrays()[1]->m_visible);
    EXPECT_NE(Str(game->GetTrays()[1]->GetWord()).substr(0, 1), "f");
}

TEST_F(CateringTest, TheSixteenthWrongLetterLosesAndLaterLettersChangeNothing)
{
    SoundLog sounds;
    Build();
    // Fifteen wrong letters are still within bounds; q starts no dealt word in kBank.
    Type(std::string(15, 'q'));
    EXPECT_FALSE(game->IsLost());
    Type("q");
    EXPECT_TRUE(game->IsLost());
    // Each of the sixteen wrong letters played one sound.
    EXPECT_EQ(sounds.lines.size(), 16u);
    EXPECT_TRUE(game->GetMess()->m_visible);
    EXPECT_FALSE(game->GetCover()->m_visible);
    for (const auto& tray : game->GetTrays())
        EXPECT_FALSE(tray->m_visible);
    // After the loss, a pick letter and a wrong letter change no count and play nothing.
    Type("bq");
    EXPECT_EQ(game->GetWrongLetters(), 16);
    EXPECT_EQ(game->GetWordsServed(), 5);
    EXPECT_EQ(sounds.lines.size(), 16u);
}

// --- Courses and the meal ---------------------------------------------------------------

TEST_F(CateringTest, ACourseIsNamedAfterItsColourPickedTwiceElseTheFirstPicked)
{
    struct Case {
        // Picks per colour within one course.
        std::array<int, 5> counts;
        int colour;
    };
    // Cases: a colour picked twice or more wins ({0,3,…}→1, {0,0,1,0,2}→4). With no repeat, the
    // lowest colour index picked wins ({0,1,1,1,0}→1). No picks gives -1.
    const Case cases[] = {
        {{0, 3, 0, 0, 0}, 1}, {{0, 0, 1, 0, 2}, 4}, {{1, 0, 0, 2, 0}, 3},
        {{0, 1, 1, 1, 0}, 1}, {{0, 0, 0, 1, 1}, 3}, {{0, 0, 0, 0, 0}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KCateringGame::CourseColour(c.counts), c.colour);
}

TEST_F(CateringTest, EachFinishedCourseUnderlinesItsLabelAlone)
{
    SoundLog sounds;
    Build();
    const auto& labels = game->GetCourseLabels();
    // A label starts without an underline; labels[1] reads Appetizers.
    const std::string plain = Str(labels[1]->GetText());
    EXPECT_EQ(plain.find("<u"), std::string::npos);
    EXPECT_NE(plain.find("Appetizers"), std::string::npos);
    // Course 0: aqua, aqua, purple: dessert (the fifth label).
    Serve(3);
    Serve(3);
    Serve(0);
    // The whole coloured text underlined (as the billboard escaped it).
    const std::string dessert = Str(labels[4]->GetText());
    // The label must start with the escaped underline tag around the coloured title and end with
    // the escaped closing tag.
    EXPECT_EQ(dessert.rfind("<u\\><font color = '00ffff'\\>Dessert</font>", 0), 0u) << dessert;
    EXPECT_EQ(dessert.substr(dessert.size() - 5), "</u\\>") << dessert;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Str(labels[static_cast<size_t>(i)]->GetText()).find("<u"), std::string::npos);
    // The finished course's picks are recorded and the running counts reset for the next course.
    EXPECT_EQ(game->GetCourseRecords()[0], (std::array<int, 5>{1, 0, 0, 2, 0}));
    EXPECT_EQ(game->GetCourseCounts(), (std::array<int, 5>{0, 0, 0, 0, 0}));
    // Course 1: green, gold, pink: the first in colour order, gold: drinks.
    Serve(2);
    Serve(1);
    Serve(4);
    EXPECT_EQ(Str(labels[0]->GetText()).rfind("<u\\>", 0), 0u);
    EXPECT_EQ(Str(labels[4]->GetText()).find("<u"), std::string::npos) << "the earlier mark goes";
    int courses = 0;
    for (const std::string& line : sounds.lines)
        courses += line == SoundLine("course complete");
    // One course-complete sound per finished course, two here.
    EXPECT_EQ(courses, 2);
}

TEST_F(CateringTest, DishesByColourAndCourseWithTheirOffsets)
{
    struct Case {
        int colour;
        int course;
        const char* dish;
        float x;
        float y;
    };
    // Each colour and course has its own picture and spot; for every colour but gold (1), course 4
    // reuses course 0's picture at a different spot.
    const Case cases[] = {
        {4, 0, "pizza", 600, 600},    {4, 1, "salmon", 400, 600},    {4, 2, "sandwich", 650, 550},
        {4, 3, "ham", 350, 550},      {4, 4, "pizza", 500, 500},     {0, 0, "tomatoes", 600, 600},
        {0, 1, "shrimp", 410, 550},   {0, 2, "mushrooms", 650, 550}, {0, 3, "cheese", 350, 550},
        {0, 4, "tomatoes", 500, 500}, {3, 0, "grapes", 600, 600},    {3, 1, "cheesecake", 400, 600},
        {3, 2, "sundae", 650, 450},   {3, 3, "cake", 330, 540},      {3, 4, "grapes", 500, 500},
        {2, 0, "saladtom", 600, 600}, {2, 1, "saladmush", 400, 600}, {2, 2, "saladshri", 650, 550},
        {2, 3, "saladegg", 350, 550}, {2, 4, "saladtom", 500, 500},  {1, 0, "soda", 600, 550},
        {1, 1, "smoothie", 400, 550}, {1, 2, "rootbeer", 650, 500},  {1, 3, "drink", 350, 500},
        {1, 4, "martini", 500, 450},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.colour) + " " + std::to_string(c.course));
        EXPECT_EQ(std::string(KCateringGame::DishPicture(c.colour, c.course)), std::string("games/catering/") + c.dish);
        const TVec2 spot = KCateringGame::DishSpot(c.colour, c.course);
        EXPECT_EQ(spot.x, c.x);
        EXPECT_EQ(spot.y, c.y);
    }
}

TEST_F(CateringTest, TheFifteenthWordServesTheMealAndFiveSecondsLaterTheGameIsDone)
{
    SoundLog sounds;
    Build();
    // Three words per course over five courses. The course colours come out gold, purple, green,
    // pink, gold by the twice-else-lowest rule.
    const int plan[15] = {1, 1, 0, 0, 0, 2, 2, 4, 3, 4, 4, 3, 3, 1, 2};
    for (int i = 0; i < 15; ++i) {
        Serve(plan[i]);
        rig.Step(100);
        // The win comes on the fifteenth word only.
        EXPECT_EQ(game->IsWon(), i == 14) << i;
    }
    EXPECT_TRUE(game->IsWon());
    // The five dealt at the start plus fifteen more, one for each pick.
    EXPECT_EQ(game->GetWordsServed(), 20);
    EXPECT_FALSE(game->GetCover()->m_visible);
    ASSERT_EQ(game->GetDishes().size(), 5u);
    // gold, purple, green, pink, gold: soda, shrimp, saladshri, ham, martini.
    const char* const dishes[] = {"soda", "shrimp", "saladshri", "ham", "martini"};
    for (size_t k = 0; k < 5; ++k) {
        const std::string name = Str(game->GetDishes()[k]->GetGraphic()->GetTexture()->GetFileName());
        EXPECT_NE(name.find(std::string("/") + dishes[k] + "."), std::string::npos) << name;
    }
    // The meal sound after the last course and word sounds.
    ASSERT_GE(sounds.lines.size(), 3u);
    const size_t n = sounds.lines.size();
    // The last word plays course, word and meal sounds in that order.
    EXPECT_EQ(sounds.lines[n - 3], SoundLine("course complete"));
    EXPECT_EQ(sounds.lines[n - 2], SoundLine("word complete"));
    EXPECT_EQ(sounds.lines[n - 1], SoundLine("meal complete"));
    // After the last serve's 100 ms step, 4900 ms more is still short of done; the next 200 ms
    // crosses it.
    rig.Step(4900);
    EXPECT_FALSE(game->IsDone());
    rig.Step(200);
    EXPECT_TRUE(game->IsDone());
    // Letters after the game is done deal nothing.
    Type("b");
    EXPECT_EQ(game->GetWordsServed(), 20);
}

// The key that serves the meal reads no file: every dish is loaded when the
// game is built. With the dishes gone from the art folder after the build,
// the meal shows them all the same.
TEST_F(CateringTest, TheMealShowsDishesTheBuildLoaded)
{
    Build();
    const std::filesystem::path art = std::filesystem::path(rig.screen.assets.Path()) / "games/catering";
    for (int colour = 0; colour < KCateringGame::kColours; ++colour) {
        for (int course = 0; course < KCateringGame::kCourses; ++course)
            std::filesystem::remove(art / (Str(KCateringGame::DishPicture(colour, course)).substr(15) + ".png"));
    }
    // The path index is rebuilt so it no longer lists the removed files.
    BuildPathIndex();
    for (int colour : {1, 1, 0, 0, 0, 2, 2, 4, 3, 4, 4, 3, 3, 1, 2}) {
        Serve(colour);
        rig.Step(100);
    }
    ASSERT_TRUE(game->IsWon());
    ASSERT_EQ(game->GetDishes().size(), 5u);
    const char* const dishes[] = {"soda", "shrimp", "saladshri", "ham", "martini"};
    for (size_t k = 0; k < 5; ++k) {
        // Each dish still has a texture, which must have been loaded at build time.
        ASSERT_NE(game->GetDishes()[k]->GetGraphic()->GetTexture(), nullptr) << dishes[k];
        const std::string name = Str(game->GetDishes()[k]->GetGraphic()->GetTexture()->GetFileName());
        EXPECT_NE(name.find(std::string("/") + dishes[k] + "."), std::string::npos) << name;
    }
}

// --- The clock ---------------------------------------------------------------------

TEST_F(CateringTest, TheClockStartsWithTheFirstLetterEvenAtTimeZero)
{
    Build();
    // Twenty seconds with no letter leave the clock untouched at a full minute.
    rig.Step(20000);
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(Str(game->GetTimeText()), "1:00");
    EXPECT_EQ(game->GetTimeLeft(), 60.0f);

    // A game built and typed into at game time 0.
    Build();
    // This game is built at game time 0, so the first letter arrives at time 0 too.
    ASSERT_EQ(game->GetElapsedTime(), 0);
    Type("q");
    EXPECT_TRUE(game->IsStarted());
    game->Update(100);
    // 100 ms after that letter 59.9 s are left, which shows as 0:59: the seconds are rounded down.
    EXPECT_FLOAT_EQ(game->GetTimeLeft(), 59.9f);
    EXPECT_EQ(Str(game->GetTimeText()), "0:59");
}

TEST_F(CateringTest, TheTimeLabelIsSetOnlyWhenItsTextChanges)
{
    Build("apple banana cherry date elder", false);
    // The wrong letter starts the clock at time 0 without changing any tray.
    Type("q");
    const auto label = game->GetTimeLabel();
    std::shared_ptr<TSprite> picture = label->GetGraphic();
    int renders = 0;
    // Updates every 100 ms to 2.9 s. The text becomes 0:59 at 100 ms, 0:58 at 1100 and 0:57 at
    // 2100, so the picture is replaced three times.
    for (int32_t t = 100; t <= 2900; t += 100) {
        game->Update(t);
        if (label->GetGraphic() != picture) {
            ++renders;
            picture = label->GetGraphic();
        }
    }
    EXPECT_EQ(renders, 3) << "0:59, 0:58, 0:57";
    EXPECT_EQ(Str(game->GetTimeText()), "0:57");
    EXPECT_EQ(label->GetPosition().x, 880.0f);
    EXPECT_EQ(label->GetPosition().y, 420.0f);
}

TEST_F(CateringTest, SixtySecondsAfterTheFirstLetterTheMealIsLost)
{
    // Ticks of 20 ms lose within a tick of the minute (the time left is a
    // float worn down step by step); one step of a whole minute loses too.
    for (const int32_t step : {KGame::kTickMs, 60000}) {
        SCOPED_TRACE(step);
        Build("apple banana cherry date elder", false);
        Type("a");
        int32_t t = 0;
        // The 61000 cap ends the loop even if no loss ever came.
        while (!game->IsLost() && t < 61000) {
            t += step;
            game->Update(t);
            // No loss may come before the full minute.
            EXPECT_TRUE(t >= 60000 || !game->IsLost()) << t;
        }
        ASSERT_TRUE(game->IsLost());
        EXPECT_LE(t, 60000 + KGame::kTickMs);
        EXPECT_EQ(Str(game->GetTimeText()), "0:00") << "never a negative time";
        EXPECT_TRUE(game->GetMess()->m_visible);
        // The game is done exactly 5000 ms after the loss, not at 4980.
        game->Update(t + 4980);
        EXPECT_FALSE(game->IsDone());
        game->Update(t + 5000);
        EXPECT_TRUE(game->IsDone());
        EXPECT_FALSE(game->IsWon());
    }
}

// --- The trays ---------------------------------------------------------------------

TEST_F(CateringTest, ATraysLabelMarksTheLettersTyped)
{
    // The first n letters go inside the font tag; n equal to the length tags the whole word.
    EXPECT_EQ(Str(KTray::LabelText("", 0)), "<font color='FFFFF'></font>");
    EXPECT_EQ(Str(KTray::LabelText("cake", 4)), "<font color='FFFFF'>cake</font>");
    EXPECT_EQ(Str(KTray::LabelText("cake", 1)), "<font color='FFFFF'>c</font>ake");
    Build();
    // A tray with no word shows an empty label.
    auto spare = KTray::Create(game, "", KCateringGame::kPictures[0]);
    EXPECT_EQ(Str(spare->GetLabelText()), "");
    auto tray = KTray::Create(game, "cake", KCateringGame::kPictures[0]);
    // Before typing, a tray shows one blank per letter of its word.
    EXPECT_EQ(Str(tray->GetLabelText()), "    ");
    for (int i = 0; i < 4; ++i)
        tray->OnCorrect("x");
    EXPECT_EQ(Str(tray->GetLabelText()), "<font color='FFFFF'>cake</font>");
    EXPECT_NE(Str(tray->GetLabel()->GetText()).find("cake</font"), std::string::npos);
    // A word wider than the box is drawn smaller.
    auto wide = KTray::Create(game, "extraordinarily", KCateringGame::kPictures[0]);
    // The smaller size is kept after a letter is typed too.
    EXPECT_LT(wide->GetLabel()->GetFontSize(), KTray::kLabelFontSize);
    wide->OnCorrect("e");
    EXPECT_LT(wide->GetLabel()->GetFontSize(), KTray::kLabelFontSize);
}

TEST_F(CateringTest, EveryPictureAndSoundTheGameOpensIsStaged)
{
    // Names the game opens: cover and mess, each tray picture and all twenty-five dishes, checked
    // in the asset folder as files.
    std::vector<std::string> names = {"games/catering/cover", "games/catering/mess"};
    for (const char* picture : KCateringGame::kPictures)
        names.push_back(picture);
    for (int colour = 0; colour < 5; ++colour) {
        for (int course = 0; course < 5; ++course)
            names.push_back(KCateringGame::DishPicture(colour, course));
    }
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/" + name + ".png")) << name;
    for (const char* sound : kSounds)
        EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/games/catering/sfx/" + sound + ".ogg"));
    EXPECT_TRUE(std::filesystem::exists(std::string(TOLVA_ASSET_DIR) + "/games/catering/sfx/Cateringloop.ogg"));

    SoundLog sounds;
    Build();
    // A real build, a finished word and a drawn frame must log no missing sound and no failed
    // load.
    Type("banana");
    rig.DrawFrame();
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    EXPECT_EQ(rig.screen.rig.log.Text().find("cannot load"), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees -------------------------------------------------------------

class CateringFrameTest : public CateringTest {
protected:
    // The dining room behind the game, as the screen shows it.
    CateringFrameTest()
    {
        // The room fills the 1024×768 screen and is attached in the fixture's constructor, before
        // any test builds the game.
        auto room = std::make_unique<TImage>();
        room->SetPosition(0, 0);
        room->SetSize(1024, 768);
        room->SetImage(TTexture::Get("games/catering/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(room), false);
    }
};

TEST_F(CateringFrameTest, TheTableMidCourse)
{
    Build();
    // Gold twice then purple ends course 0; then two letters of a green word are typed before the
    // frame is drawn.
    Serve(1);
    Serve(1);
    Serve(0);
    Type(WordOfColour(2).substr(0, 2));
    rig.Step(5000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "catering_table", "games"));
}

TEST_F(CateringFrameTest, TheMeal)
{
    Build();
    const int plan[15] = {1, 1, 0, 0, 0, 2, 2, 4, 3, 4, 4, 3, 3, 1, 2};
    // The same plan as the meal test, served without steps between words.
    for (int colour : plan)
        Serve(colour);
    rig.Step(1000);
    ASSERT_TRUE(game->IsWon());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "catering_meal", "games"));
}

TEST_F(CateringFrameTest, TheMess)
{
    Build();
    // Three letters start the clock and leave banana half typed, so the clock running out gives
    // the mess.
    Type("ban");
    rig.Step(61000);
    ASSERT_TRUE(game->IsLost());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "catering_mess", "games"));
}

}  // namespace
