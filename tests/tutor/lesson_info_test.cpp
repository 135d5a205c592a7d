// The syllabus lesson reader: definition files read whole or refused when
// cut short, file numbers by position, item and level, the current lesson
// adapted to the user (a scenario table on a fake document, messages byte
// for byte), checkpoints, content code words, lesson types and the lesson
// request.
#include "tutor/lesson_info.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "tests/tutor/hex_fixture.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/lesson_snapshot.h"

namespace {

using tutor_test::Str;

class LessonInfo : public testing::Test {
protected:
    // Stores d, encoded, under the English file name of lesson n in the in-memory files the reader
    // loads from.
    void Put(int n, const LessonDefinition& d) { files.Put(LessonDefinitionFileName(n), EncodeLessonDefinition(d)); }

    // A lesson of a position and item, written as file `n`.
    LessonDefinition Lesson(int position, int item)
    {
        LessonDefinition d;
        d.position = position;
        d.item = item;
        d.title = "Title";
        d.description = "Description";
        d.content = "text";
        d.locationCode = "LL_LAPTOP";
        // The characters "ei" are not one of the special values that keep a lesson from giving new
        // keys.
        d.characters = "ei";
        return d;
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CLessonInfo info;
};

// Before any load, title and description are a single space and there are no characters. There is
// no checkpoint (-1), and the countdown to the next review lesson starts at 4.
TEST_F(LessonInfo, ConstructedEmpty)
{
    EXPECT_EQ(Str(info.GetTitle()), " ");
    EXPECT_EQ(Str(info.GetDescription()), " ");
    EXPECT_TRUE(info.GetChars().IsEmpty());
    EXPECT_EQ(info.GetCheckpoint(), -1);
    EXPECT_EQ(info.GetReviewCountdown(), 4);
}

TEST_F(LessonInfo, LoadReadsTheHandWrittenFile)
{
    // Lesson 6016 is looked up under a five-digit name in resources/lescont.
    files.Put("resources/lescont/06016.LSN", tutor_test::HexFixture("tutor/lesson_sources/06016.hex"));
    ASSERT_TRUE(info.Load(6016));
    const LessonDefinition& d = info.GetDefinition();
    EXPECT_EQ(d.position, 3);
    EXPECT_EQ(d.item, 1);
    EXPECT_EQ(Str(d.title), "E and I");
    EXPECT_EQ(Str(d.description), "Reach up, se\xF1or.");
    // The literal is split because a hex escape would take the following A as one more digit. Load
    // keeps the 0x1F bytes as they are.
    EXPECT_EQ(Str(d.content), "eie iei\x1F"
                              "A ie\x1F@ei ee ii");
    EXPECT_EQ(Str(d.locationCode), "LL_INTRO");
    EXPECT_EQ(Str(d.characters), "ei");
    EXPECT_TRUE(d.gameCode.IsEmpty());
    // A file without a game code or evaluation mark reads those as empty and false.
    EXPECT_FALSE(d.evaluation);
}

TEST_F(LessonInfo, FilesCutShortOrBrokenLeaveTheFieldsAsTheyWere)
{
    LessonDefinition good = Lesson(3, 1);
    good.gameCode = "GDW";
    Put(6016, good);
    ASSERT_TRUE(info.Load(6016));
    // This is the definition that a failed load must leave untouched.
    const LessonDefinition before = info.GetDefinition();

    LessonDefinition other = Lesson(4, 0);
    other.title = "Another lesson";
    const std::string bytes = EncodeLessonDefinition(other);
    // Every proper prefix of the file, from empty up to one byte short, is refused, and none
    // changes the loaded definition.
    for (size_t length = 0; length < bytes.size(); ++length) {
        files.Put("resources/lescont/06023.LSN", bytes.substr(0, length));
        EXPECT_FALSE(info.Load(6023)) << length << " bytes";
        EXPECT_EQ(info.GetDefinition(), before) << length << " bytes";
    }
    // A title length that is negative, or that runs past the file.
    for (uint32_t length : {0xFFFFFFFFu, 0x7FFFFFFFu, static_cast<uint32_t>(bytes.size())}) {
        std::string broken = bytes;
        for (size_t b = 0; b < 4; ++b)
            broken[8 + b] = static_cast<char>(length >> (8 * b));
        files.Put("resources/lescont/06023.LSN", broken);
        EXPECT_FALSE(info.Load(6023)) << length;
        EXPECT_EQ(info.GetDefinition(), before);
    }
    // 6999 was never put, so there is no file to load.
    EXPECT_FALSE(info.Load(6999)) << "no file";
    // Bytes after the last field are not read; a zero byte ends a text.
    std::string longer = bytes + "trailing";
    // The title starts at offset 12, so a zero at its fourth byte ends it there and "Another
    // lesson" reads as "Ano". Its stored length still carries the reader on to the characters
    // "ei".
    longer[12 + 3] = '\0';
    files.Put("resources/lescont/06023.LSN", longer);
    ASSERT_TRUE(info.Load(6023));
    EXPECT_EQ(Str(info.GetTitle()), "Ano");
    EXPECT_EQ(Str(info.GetChars()), "ei");
}

TEST_F(LessonInfo, FirstLessonNumbers)
{
    struct Case {
        int mode;
        int position;
        int first;
    };
    // Mode 0 positions run from 0 to 25 and ten-key ones from 0 to 6. A position outside that
    // range, such as 26, -1 or 7, gives the number of position 1.
    const Case cases[] = {{0, 0, 6000},  {0, 1, 6001}, {0, 3, 6015}, {0, 24, 6172}, {0, 25, 6183}, {0, 26, 6001},
                          {0, -1, 6001}, {1, 0, 8000}, {1, 4, 8024}, {1, 6, 8048},  {1, 7, 8001}};
    for (const Case& c : cases) {
        // The lookup is static but still depends on the mode set in the document.
        document.SetSettings(c.mode, 1);
        EXPECT_EQ(CLessonInfo::GetFirstLessonNumber(c.position), c.first) << c.mode << " " << c.position;
    }
}

TEST_F(LessonInfo, CurrentLessonNumber)
{
    document.syllabusPos = 3;
    document.item = 2;
    // The current lesson is the first lesson of the position plus the item: 6015 + 2 = 6017.
    EXPECT_EQ(info.GetCurrentLessonNumber(), 6017);
    Put(6017, Lesson(3, 2));
    // The item read back confirms that the file at the computed number was the one loaded.
    EXPECT_TRUE(info.LoadCurrentLesson());
    EXPECT_EQ(info.GetDefinition().item, 2);

    document.SetSettings(1, 1);
    document.syllabusPos = 2;
    document.item = 1;
    // 8008 is item 1 of ten-key position 2, so that position starts at 8007.
    EXPECT_EQ(info.GetCurrentLessonNumber(), 8008);
}

TEST_F(LessonInfo, EveryFifthLessonOfALevelTwoUserIsAReview)
{
    for (int mode : {0, 1}) {
        document.SetSettings(mode, 1);
        document.profile.SetLevel(mode, 2);
        document.syllabusPos = mode == 0 ? 25 : 6;
        document.item = 7;
        const int normal = CLessonInfo::GetFirstLessonNumber(document.syllabusPos) + 7;
        const int firstReview = mode == 0 ? 8600 : 8700;
        std::set<int> reviews;
        CLessonInfo reader;
        // Each call counts down. Four calls give the normal lesson (6183 + 7 = 6190 in mode 0),
        // and the fifth gives one of three review lessons and sets the countdown back to 4.
        for (int round = 0; round < 30; ++round) {
            for (int k = 0; k < 4; ++k)
                EXPECT_EQ(reader.GetCurrentLessonNumber(), normal) << "mode " << mode << " round " << round;
            const int review = reader.GetCurrentLessonNumber();
            EXPECT_GE(review, firstReview);
            EXPECT_LE(review, firstReview + 2);
            EXPECT_EQ(reader.GetReviewCountdown(), 4);
            reviews.insert(review);
        }
        // Thirty draws are expected to reach all three lessons of the range.
        EXPECT_EQ(reviews.size(), 3u);
    }
}

// The current lesson adapted to the user: each row a definition, the user's
// settings and what the reader makes of them.
struct AdaptCase {
    const char* what;
    // The user.
    int mode = 0;
    int gamesFreq = 1;
    int age = 2;
    bool spanish = false;
    int holdPos = 0;
    // The definition.
    int position = 5;
    int item = 1;
    const char* gameCode = "";
    const char* location = "LL_LAPTOP";
    int level = 0;
    bool fromCode = false;
    int textLength = 100;
    const char* chars = "ur";
    // What it becomes.
    const char* expectLocation = "LL_LAPTOP";
    const char* expectGame = "";
    const char* expectTitle = "Title";
    const char* expectDescription = "Description";
    int expectLength = 100;
    int expectProfileLevel = 0;
    bool newKeys = true;
};

// These messages are written into the description by the reader and compared byte for byte.
const char* const kExtra = "You're doing very well so far! Here's another lesson to challenge you!";
// The literals are split where a hex escape would otherwise swallow the next letter as a digit.
const char* const kExtraSp = "\xA1Va muy bien! \xA1"
                             "Aqu\xED tiene otra lecci\xF3n para ponerse a prueba!";
const char* const kAnotherGame = "You're doing great so far! Let's try another game to challenge you!";
const char* const kAnotherGameSp = "\xA1Lo est\xE1 haciendo muy bien! \xA1P\xF3ngase a prueba con otro juego!";
const char* const kGamePractice = "How about a game while you do some extra practice with these keys?";
const char* const kGamePracticeSp = "\xBFQu\xE9 le parece un juego para practicar un poco m\xE1s estas teclas?";
const char* const kReview = "More practice using the keys you learned! Place your fingers on the home row, and get "
                            "ready to type. Good luck and have fun!";
const char* const kReviewSp = "\xA1M\xE1s pr\xE1"
                              "ctica con las teclas que ya conoce! Coloque los dedos sobre la fila gu\xED"
                              "a y prep\xE1rese para escribir. \xA1"
                              "Buena suerte y que lo disfrute!";
const char* const kQuiz = "It's time for another quiz! We're still shooting for perfect typing!";
const char* const kQuizSp = "\xA1"
                            "Es hora de otro examen! \xA1La meta sigue siendo escribir sin un solo error!";

std::vector<AdaptCase> AdaptCases()
{
    // Rows within a group build on the one before, so "... in Spanish" keeps every field of the
    // previous row; c = {} starts a new group from the defaults.
    std::vector<AdaptCase> cases;
    auto add = [&](AdaptCase c) { cases.push_back(c); };
    AdaptCase c;
    c.what = "plain lesson";
    add(c);

    c = {};
    c.what = "frequency 0 makes a GDW game extra practice";
    c.gamesFreq = 0, c.gameCode = "GDW", c.location = "LL_RACE";
    // With frequency 0, a GDW game becomes practice at the laptop with COW, a new title and the
    // extra-practice message.
    c.expectLocation = "LL_LAPTOP", c.expectGame = "COW", c.expectTitle = "Extra Practice",
    c.expectDescription = kExtra;
    add(c);
    c.what = "... in Spanish";
    c.spanish = true, c.expectDescription = kExtraSp,
    c.expectTitle = "Pr\xE1"
                    "ctica adicional";
    add(c);
    c = {};
    c.what = "frequency 0 leaves other games";
    c.gamesFreq = 0, c.gameCode = "REM", c.location = "LL_FLY", c.expectLocation = "LL_FLY", c.expectGame = "REM";
    add(c);

    c = {};
    // Frequency 1 changes the game code only, dropping its 2, and keeps the location.
    c.what = "frequency 1: GDW2 stays where it is and becomes COW";
    c.gameCode = "GDW2", c.location = "LL_LAPTOP", c.expectGame = "COW";
    add(c);
    c.what = "frequency 1: REM2 becomes REM";
    c.gameCode = "REM2", c.expectGame = "REM";
    add(c);

    c = {};
    // With frequency 2, REM2 goes to LL_FLY before position 13 and to LL_SUB from it, always with
    // REM and the game-practice message.
    c.what = "frequency 2, REM2 before position 13: far-off game";
    c.gamesFreq = 2, c.gameCode = "REM2", c.position = 12;
    c.expectLocation = "LL_FLY", c.expectGame = "REM", c.expectDescription = kGamePractice;
    add(c);
    c.what = "frequency 2, REM2 from position 13: shark game";
    c.position = 13, c.expectLocation = "LL_SUB";
    add(c);
    c.what = "... in Spanish";
    c.spanish = true, c.expectDescription = kGamePracticeSp;
    add(c);
    c = {};
    // In ten-key mode, GDW2 becomes GDW and the lesson's level picks the place: LL_RACE at level
    // 0, LL_GROC at level 1.
    c.what = "frequency 2, ten-key, level 0: road race";
    c.mode = 1, c.gamesFreq = 2, c.gameCode = "GDW2";
    c.expectLocation = "LL_RACE", c.expectGame = "GDW", c.expectDescription = kAnotherGame;
    add(c);
    c.what = "frequency 2, ten-key, level 1: checkout";
    c.level = 1, c.expectLocation = "LL_GROC", c.expectProfileLevel = 1;
    add(c);
    c.what = "... in Spanish";
    c.spanish = true, c.expectDescription = kAnotherGameSp;
    add(c);
    c = {};
    c.what = "frequency 2 leaves other game codes";
    c.gamesFreq = 2, c.gameCode = "COW", c.expectGame = "COW";
    add(c);

    c = {};
    // A lesson of level 2 is left as it is, whatever the frequency.
    c.what = "a level-2 lesson skips the rule";
    c.gamesFreq = 0, c.gameCode = "GDW", c.location = "LL_RACE", c.level = 2;
    c.expectLocation = "LL_RACE", c.expectGame = "GDW", c.expectProfileLevel = 2;
    add(c);

    c = {};
    // Generated text gets its length from the user's age: 60, 80 and 100 for ages 0 to 2. A text
    // from the lesson keeps its 100.
    c.what = "generated text, age 0";
    c.age = 0, c.fromCode = true, c.expectLength = 60;
    add(c);
    c.what = "generated text, age 1";
    c.age = 1, c.expectLength = 80;
    add(c);
    c.what = "generated text, age 2";
    c.age = 2, c.expectLength = 100;
    add(c);
    c.what = "a lesson text keeps its length";
    c.age = 0, c.fromCode = false;
    add(c);

    c = {};
    // A nonzero hold position changes the description by item. At position 10, item 5 gets the
    // review message, item 6 the quiz message, and any other item keeps its own; the user's level
    // becomes 0 each time.
    c.what = "review, position 10 item 5";
    c.holdPos = 7, c.position = 10, c.item = 5, c.level = 1, c.expectDescription = kReview;
    add(c);
    c.what = "... in Spanish";
    c.spanish = true, c.expectDescription = kReviewSp;
    add(c);
    c.what = "review, position 10 item 6";
    c.spanish = false, c.item = 6, c.expectDescription = kQuiz;
    add(c);
    c.what = "... in Spanish";
    c.spanish = true, c.expectDescription = kQuizSp;
    add(c);
    c.what = "review, another item";
    c.spanish = false, c.item = 4, c.expectDescription = "Description";
    add(c);
    c = {};
    // Without a hold position the user's level takes the lesson's level, and a level outside 0 to
    // 2 gives 0.
    c.what = "no review: the user's level follows the lesson";
    c.level = 1, c.expectProfileLevel = 1;
    add(c);
    c.what = "a level outside 0 to 2 sets level 0";
    c.level = 5, c.expectProfileLevel = 0;
    add(c);

    // The characters "diagnostic" and "advanced", and the locations LL_INTRO and LL_DRILL, each
    // stop the two new-key calls.
    for (const char* chars : {"diagnostic", "advanced"}) {
        c = {};
        c.what = "no new keys from a special lesson";
        c.chars = chars, c.newKeys = false;
        add(c);
    }
    for (const char* location : {"LL_INTRO", "LL_DRILL"}) {
        c = {};
        c.what = "no new keys from an introduction or a drill";
        c.location = location, c.expectLocation = location, c.newKeys = false;
        add(c);
    }
    return cases;
}

TEST_F(LessonInfo, LoadCurrentLessonAdaptsTheLessonToTheUser)
{
    for (const AdaptCase& c : AdaptCases()) {
        SCOPED_TRACE(c.what);
        document.SetSettings(c.mode, c.gamesFreq);
        document.SetProfile(c.age, c.spanish);
        document.holdPos = c.holdPos;
        document.syllabusPos = c.position;
        document.item = c.item;
        // The log is cleared so that only this row's calls are compared.
        document.log.clear();
        LessonDefinition d = Lesson(c.position, c.item);
        d.gameCode = c.gameCode;
        d.locationCode = c.location;
        d.level = c.level;
        d.contentFromCode = c.fromCode;
        d.textLength = c.textLength;
        d.characters = c.chars;
        // FirstLessonNumber takes the mode as an argument, so the definition lands at the number
        // the reader computes from the document.
        Put(FirstLessonNumber(c.mode, c.position) + c.item, d);

        CLessonInfo reader;
        ASSERT_TRUE(reader.LoadCurrentLesson());
        const LessonDefinition& got = reader.GetDefinition();
        EXPECT_EQ(Str(got.locationCode), c.expectLocation);
        EXPECT_EQ(Str(got.gameCode), c.expectGame);
        EXPECT_EQ(Str(got.title), c.expectTitle);
        EXPECT_EQ(Str(got.description), c.expectDescription);
        EXPECT_EQ(got.textLength, c.expectLength);
        // A hold position always leaves level 0; otherwise the user gets the row's expected level.
        EXPECT_EQ(document.profile.GetLevel(c.mode), c.holdPos != 0 ? 0 : c.expectProfileLevel);
        // The calls come in this order: logged in, outcome 0, then, for a lesson with new keys,
        // the keys taken from the lesson and the last new key learned.
        tutor_test::Log expected = {"SetLoggedIn true", "SetLessonOutcome 0"};
        if (c.newKeys) {
            expected.push_back("SetNewKeysFromLesson");
            expected.push_back("LearnLastNewKey");
        }
        EXPECT_EQ(document.log, expected);
    }
}

TEST_F(LessonInfo, FrequencyTwoDrawsARaceOrTheSharkForAGame)
{
    // In mode 0 with frequency 2, GDW2 always becomes GDW but the place is drawn, and forty loads
    // are expected to show both LL_RACE and LL_SUB.
    document.SetSettings(0, 2);
    LessonDefinition d = Lesson(1, 0);
    d.gameCode = "GDW2";
    Put(6001, d);
    std::set<std::string> places;
    for (int k = 0; k < 40; ++k) {
        CLessonInfo reader;
        ASSERT_TRUE(reader.LoadCurrentLesson());
        EXPECT_EQ(Str(reader.GetDefinition().gameCode), "GDW");
        places.insert(Str(reader.GetDefinition().locationCode));
    }
    EXPECT_EQ(places, (std::set<std::string>{"LL_RACE", "LL_SUB"}));
}

TEST_F(LessonInfo, AMissingLessonLoadsNothing)
{
    document.syllabusPos = 4;
    // Nothing is put for this position, so the load fails after logging in and before any outcome
    // is set, and the title stays a single space.
    EXPECT_FALSE(info.LoadCurrentLesson());
    EXPECT_EQ(document.log, tutor_test::Log{"SetLoggedIn true"});
    EXPECT_EQ(Str(info.GetTitle()), " ");

    SetTutorDocument(nullptr);
    // With no document the load fails; the fake is put back before the test ends.
    EXPECT_FALSE(info.LoadCurrentLesson());
    SetTutorDocument(&document);
}

TEST_F(LessonInfo, PlacementCheckpoints)
{
    LessonDefinition d = Lesson(0, 0);
    d.characters = "diagnostic";
    // Only a diagnostic lesson has its marks taken out. Each 0x1F followed by ~ is removed, and
    // its place in the remaining text becomes a checkpoint, so "ab", mark, "cd", mark, "e" gives 2
    // and 4.
    d.content = "ab\x1F~cd\x1F~e";
    Put(6000, d);
    document.syllabusPos = 0;
    ASSERT_TRUE(info.LoadCurrentLesson());
    EXPECT_EQ(Str(info.GetDefinition().content), "abcde");
    EXPECT_EQ(info.GetCheckpoint(), 2);
    info.NextCheckpoint();
    EXPECT_EQ(info.GetCheckpoint(), 4);
    info.NextCheckpoint();
    EXPECT_EQ(info.GetCheckpoint(), -1);
    // After the last checkpoint the value stays -1 however often NextCheckpoint is called;
    // ResetCheckpoints goes back to the first.
    for (int k = 0; k < 20; ++k)
        info.NextCheckpoint();
    EXPECT_EQ(info.GetCheckpoint(), -1);
    info.ResetCheckpoints();
    EXPECT_EQ(info.GetCheckpoint(), 2);

    // Other lessons leave the checkpoints alone.
    Put(6001, Lesson(1, 0));
    document.syllabusPos = 1;
    ASSERT_TRUE(info.LoadCurrentLesson());
    EXPECT_EQ(info.GetCheckpoint(), 2);

    // Nine are kept, with the -1 after them; every mark goes.
    std::string text;
    // Twelve marks follow single letters, but only the first nine give checkpoints, 1 to 9.
    for (int k = 0; k < 12; ++k)
        text += "x\x1F~";
    d.content = text.c_str();
    Put(6000, d);
    document.syllabusPos = 0;
    ASSERT_TRUE(info.LoadCurrentLesson());
    EXPECT_EQ(Str(info.GetDefinition().content), "xxxxxxxxxxxx");
    info.ResetCheckpoints();
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(info.GetCheckpoint(), k + 1);
        info.NextCheckpoint();
    }
    EXPECT_EQ(info.GetCheckpoint(), -1);

    // A lead byte that is not a mark stays.
    d.content = "a\x1F"
                "A\x1F\x1F~b\x1F";
    Put(6000, d);
    ASSERT_TRUE(info.LoadCurrentLesson());
    EXPECT_EQ(Str(info.GetDefinition().content), "a\x1F"
                                                 "A\x1F"
                                                 "b\x1F");
    info.ResetCheckpoints();
    EXPECT_EQ(info.GetCheckpoint(), 4);
}

// Each language has its own definition files; a Spanish learner whose file
// is missing reads the Spanish line of the other one, an English learner
// never the Spanish file.
TEST_F(LessonInfo, EachLanguageReadsItsOwnFile)
{
    LessonDefinition english = Lesson(3, 1);
    // In an English file the line after the newline is the Spanish text, while the Spanish file
    // lives under resources/lescont_sp.
    english.title = "Keys\nTeclas";
    LessonDefinition spanish = Lesson(3, 1);
    spanish.title = "Las teclas";
    files.Put(LessonDefinitionFileName(6016), EncodeLessonDefinition(english));
    files.Put(LessonDefinitionFileName(6016, true), EncodeLessonDefinition(spanish));
    EXPECT_EQ(Str(LessonDefinitionFileName(6016, true)), "resources/lescont_sp/06016.LSN");

    document.SetProfile(2, true);
    ASSERT_TRUE(info.Load(6016));
    // A Spanish learner reads the Spanish file when it exists, and an English learner gets the
    // first line of the English one.
    EXPECT_EQ(Str(info.GetTitle()), "Las teclas");
    document.SetProfile(2, false);
    ASSERT_TRUE(info.Load(6016));
    EXPECT_EQ(Str(info.GetTitle()), "Keys");

    files.Remove(LessonDefinitionFileName(6016, true));
    document.SetProfile(2, true);
    ASSERT_TRUE(info.Load(6016));
    // With no Spanish file, a Spanish learner takes the second line of the English one.
    EXPECT_EQ(Str(info.GetTitle()), "Teclas");

    files.Put(LessonDefinitionFileName(6016, true), EncodeLessonDefinition(spanish));
    files.Remove(LessonDefinitionFileName(6016));
    document.SetProfile(2, false);
    // An English learner with no English file fails, even though the Spanish one exists.
    EXPECT_FALSE(info.Load(6016));
}

// A title or fixed text written for each language gives each learner the
// line of theirs; the placement's checkpoints are those of that line.
TEST_F(LessonInfo, TitlesAndFixedTextsInTheUsersLanguage)
{
    struct Case {
        const char* title;
        const char* content;
        bool fromCode;
        bool spanish;
        const char* wantTitle;
        const char* wantContent;
    };
    // A title or text without a newline goes to both languages. An empty half gives an empty
    // string, so "English only\n" leaves a Spanish learner no title.
    const Case cases[] = {
        {"Capitals\nMay\xFAsculas", "fall\nfalda", false, false, "Capitals", "fall"},
        {"Capitals\nMay\xFAsculas", "fall\nfalda", false, true, "May\xFAsculas", "falda"},
        {"f d s a", "fff ddd", false, true, "f d s a", "fff ddd"},
        {"Words\nPalabras", "COMMON_WORDS", true, true, "Palabras", "COMMON_WORDS"},
        {"English only\n", "\nsolo", false, false, "English only", ""},
        {"English only\n", "\nsolo", false, true, "", "solo"},
    };
    for (const Case& c : cases) {
        LessonDefinition d = Lesson(3, 1);
        d.title = c.title;
        d.content = c.content;
        d.contentFromCode = c.fromCode;
        Put(6016, d);
        document.SetProfile(2, c.spanish);
        ASSERT_TRUE(info.Load(6016));
        EXPECT_EQ(Str(info.GetTitle()), c.wantTitle) << c.title << (c.spanish ? " (sp)" : " (en)");
        EXPECT_EQ(Str(info.GetDefinition().content), c.wantContent) << c.content;
    }

    // The note shown before the lesson too: not both languages at once.
    LessonDefinition drill = Lesson(3, 1);
    drill.description = "Drill: the keys e i.\nEjercicio: las teclas e i.";
    Put(6016, drill);
    for (bool spanish : {false, true}) {
        document.SetProfile(2, spanish);
        ASSERT_TRUE(info.Load(6016));
        // The description is split the same way as the title.
        EXPECT_EQ(Str(info.GetDescription()), spanish ? "Ejercicio: las teclas e i." : "Drill: the keys e i.");
    }

    LessonDefinition placement = Lesson(0, 0);
    placement.characters = "diagnostic";
    // Each language's line carries its own marks, so the Spanish "abc", mark, "d" gives one
    // checkpoint at 3, then -1.
    placement.content = "ab\x1F~cd\x1F~e\nabc\x1F~d";
    Put(6000, placement);
    document.syllabusPos = 0;
    for (bool spanish : {false, true}) {
        document.SetProfile(2, spanish);
        ASSERT_TRUE(info.LoadCurrentLesson());
        EXPECT_EQ(Str(info.GetDefinition().content), spanish ? "abcd" : "abcde");
        info.ResetCheckpoints();
        EXPECT_EQ(info.GetCheckpoint(), spanish ? 3 : 2);
        info.NextCheckpoint();
        EXPECT_EQ(info.GetCheckpoint(), spanish ? -1 : 4);
    }
}

TEST_F(LessonInfo, ContentCodeWords)
{
    struct Case {
        const char* word;
        int low;
        int high;
    };
    // Each code word with the from-code flag sets source to a number drawn from its range, bounds
    // included: 9 to 20 for transcription and 21 to 30 for dictation. Other words give a single
    // value.
    const Case cases[] = {
        {"COMMON_WORDS", 31, 31},     {"FAMOUS_QUOTES", 2, 2},  {"CLASSIC_LIT", 1, 1},  {"HURDLE_WORDS", 3, 3},
        {"PATTERN_WORDS", 37, 37},    {"500_WORDS", 0, 0},      {"SYMBOL_TEXT", 5, 5},  {"FUN_FACTS", 7, 7},
        {"NUMBER_PRACTICE", 4, 4},    {"SENTENCES", 41, 41},    {"PARAGRAPHS", 42, 42}, {"BASIC", 43, 43},
        {"PROFICIENCY_EVAL", 44, 44}, {"TRANSCRIPTION", 9, 20}, {"DICTATION", 21, 30},  {"SPEEDTEST", 45, 45},
    };
    for (const Case& c : cases) {
        LessonDefinition d = Lesson(2, 0);
        d.content = c.word;
        d.contentFromCode = true;
        Put(6007, d);
        std::set<int> drawn;
        // Two hundred loads are expected to reach every value of a range, and each load brings the
        // word back.
        for (int k = 0; k < 200; ++k) {
            ASSERT_TRUE(info.Load(6007));
            int source = -5;
            // A code word yields no text; the caller makes the text from source.
            EXPECT_TRUE(info.GetContent(source).IsEmpty()) << c.word;
            EXPECT_GE(source, c.low) << c.word;
            EXPECT_LE(source, c.high) << c.word;
            drawn.insert(source);
            // The word is gone: a second look finds no code.
            EXPECT_TRUE(info.GetContent(source).IsEmpty());
            // Once read, the content holds no code, so source gets 47, as for any content that is
            // not a code word.
            EXPECT_EQ(source, 47);
        }
        EXPECT_EQ(drawn.size(), static_cast<size_t>(c.high - c.low + 1)) << c.word;
    }

    // Other words, and case that differs, keep the content.
    for (const char* word : {"common_words", "POEMS", ""}) {
        LessonDefinition d = Lesson(2, 0);
        d.content = word;
        d.contentFromCode = true;
        Put(6007, d);
        ASSERT_TRUE(info.Load(6007));
        int source = -5;
        EXPECT_EQ(Str(info.GetContent(source)), word);
        EXPECT_EQ(source, 47);
    }
    // Without the flag the source is left alone.
    Put(6007, Lesson(2, 0));
    ASSERT_TRUE(info.Load(6007));
    int source = -5;
    EXPECT_EQ(Str(info.GetContent(source)), "text");
    // Without the flag, GetContent does not touch source.
    EXPECT_EQ(source, -5);
}

TEST_F(LessonInfo, LessonTypes)
{
    struct Case {
        const char* location;
        int type;
    };
    // Each location code maps to a type. Unknown, lower-case or empty codes give 3, the same as
    // LL_LAPTOP.
    const Case cases[] = {{"LL_INTRO", 0},        {"LL_DRILL", 1},      {"LL_PROF", 2},
                          {"LL_LAPTOP", 3},       {"LL_CHAMELEON", 4},  {"LL_FLY", 5},
                          {"LL_RACE", 6},         {"LL_PENGUIN", 12},   {"LL_SUB", 7},
                          {"LL_GROC", 8},         {"LL_SPACE", 9},      {"LL_DOHRAYME", 17},
                          {"LL_ASTARISBORN", 18}, {"LL_SENSELESS", 16}, {"LL_SNAILSPACE", 19},
                          {"LL_ELSEWHERE", 3},    {"ll_intro", 3},      {"", 3}};
    for (const Case& c : cases) {
        LessonDefinition d = Lesson(2, 0);
        d.locationCode = c.location;
        Put(6007, d);
        ASSERT_TRUE(info.Load(6007));
        // The type is worked out when asked, from the profile at that moment, so a fresh start
        // gives 3 for every location.
        document.profile.SetFreshStart(false);
        EXPECT_EQ(info.GetLessonType(), c.type) << c.location;
        // Only types below 3 (intro, drill and proficiency) count as key lessons.
        EXPECT_EQ(info.IsKeyLesson(), c.type < 3) << c.location;
        document.profile.SetFreshStart(true);
        EXPECT_EQ(info.GetLessonType(), 3) << c.location;
    }
}

TEST_F(LessonInfo, FillRequest)
{
    struct Case {
        const char* location;
        bool problemKeys;
        int syllabusLessonNumber;
        int textLength;
        int type;
        int stopOnError;
        int advancedQuiz;
        int requestLength;
    };
    // 40000 does not fit the request's length, which keeps the low 16 bits: 40000 - 65536 =
    // -25536.
    const Case cases[] = {
        {"LL_LAPTOP", false, 0, 150, 3, 0, 0, 150},
        {"LL_CHAMELEON", true, 0, 40000, 4, 1, 0, -25536},
        {"LL_INTRO", true, 3, 20, 0, 0, 1, 20},
        {"LL_LAPTOP", false, 3, 20, 3, 0, 0, 20},
    };
    for (const Case& c : cases) {
        LessonDefinition d = Lesson(1, 0);
        d.locationCode = c.location;
        d.problemKeys = c.problemKeys;
        d.syllabusLessonNumber = c.syllabusLessonNumber;
        d.textLength = c.textLength;
        Put(6001, d);

        CLessonSnapshot request;
        // Filling with 0x55 makes every field that FillRequest does not set show that pattern, so
        // kept fields compare against before.
        std::memset(static_cast<void*>(&request), 0x55, sizeof request);
        const CLessonSnapshot before = request;
        info.FillRequest(request);
        EXPECT_EQ(request.m_lessonType, c.type) << c.location;
        // The title, time and error limit are fixed values, not the lesson's own.
        EXPECT_STREQ(request.m_title.data(), "Lesson Title");
        EXPECT_EQ(request.m_maxTime, 2048);
        EXPECT_EQ(request.m_maxErrors, 231);
        EXPECT_EQ(request.m_textLength, c.requestLength);
        EXPECT_EQ(request.m_speedGoal, 0);
        EXPECT_EQ(request.m_accuracyGoal, 0);
        EXPECT_EQ(request.m_contentKind, 0);
        EXPECT_EQ(request.m_contentSource, 0x1026u);
        EXPECT_EQ(request.m_newKey, 0);
        EXPECT_EQ(request.m_fromSyllabus, 1);
        // Only the intro case with syllabus lesson 3 sets the advanced quiz; the laptop case with
        // the same number stays 0.
        EXPECT_EQ(request.m_advancedQuiz, c.advancedQuiz);
        EXPECT_EQ(request.m_keyGroup, (std::array<char, 7>{}));
        EXPECT_EQ(request.m_unusedValues, (std::array<int32_t, 6>{}));
        // Settings 2, 11, 14 and 15 keep the caller's values, 6 and 8 become 1, and the rest
        // become 0.
        for (int s = 0; s < 16; ++s) {
            const bool kept = s == 2 || s == 11 || s == 14 || s == 15;
            const int expected = kept ? before.m_settings[s] : (s == 6 || s == 8) ? 1 : 0;
            EXPECT_EQ(request.m_settings[s], expected) << "setting " << s;
        }
        // Flags 8, 23 and 24 are kept and flag 14 becomes 1. Flag 0 follows the case: problem keys
        // alone do not set it, since the intro case has them and gets 0. The rest become 0.
        for (int f = 0; f < 25; ++f) {
            const bool kept = f == 8 || f == 23 || f == 24;
            const int expected = kept ? before.m_flags[f] : f == 14 ? 1 : f == 0 ? c.stopOnError : 0;
            EXPECT_EQ(request.m_flags[f], expected) << "flag " << f;
        }
        EXPECT_EQ(request.m_mode, before.m_mode) << "the mode is the caller's";
        // memcmp compares the raw bytes, because the line holds the fill pattern rather than a
        // text.
        EXPECT_EQ(std::memcmp(request.m_sourceLine.data(), before.m_sourceLine.data(), request.m_sourceLine.size()), 0);
    }

    CLessonSnapshot cleared;
    cleared.m_maxTime = 5;
    cleared.m_flags[3] = 1;
    // Clear zeroes both fields set just before it.
    cleared.Clear();
    EXPECT_EQ(cleared.m_maxTime, 0);
    EXPECT_EQ(cleared.m_flags[3], 0);
}

TEST_F(LessonInfo, ReadersForTheSyllabusReport)
{
    LessonDefinition d = Lesson(3, 0);
    d.title = "Position three";
    Put(6015, d);
    d.title = "Ten-key three";
    Put(8015, d);
    // CreateForLesson loads the first lesson of a position in the document's mode: 6015 in mode 0
    // and 8015 in ten-key mode.
    EXPECT_EQ(Str(CLessonInfo::CreateForLesson(3)->GetTitle()), "Position three");
    document.SetSettings(1, 1);
    EXPECT_EQ(Str(CLessonInfo::CreateForLesson(3)->GetTitle()), "Ten-key three");
    // Without a file the reader is still made, with the single-space title.
    EXPECT_EQ(Str(CLessonInfo::CreateForLesson(5)->GetTitle()), " ") << "no file";
}

TEST_F(LessonInfo, EvaluationItemsPerMode)
{
    // Each mode keeps its own evaluation item.
    info.SetEvalLesson(0, 4);
    info.SetEvalLesson(1, 7);
    EXPECT_EQ(info.GetEvalLesson(0), 4);
    EXPECT_EQ(info.GetEvalLesson(1), 7);
}

}  // namespace
