// The user's progress record on a whole fixture syllabus in memory: results
// as a scenario table, stepping back, the item picked, the games chance, the
// placement levels, the normal form of requests and the requests handed to
// the preparation, and the stored keys.
#include "tutor/user_history.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/tutor/tutor_document_fake.h"
#include "tutor/error_analysis.h"
#include "tutor/key_groups.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_key.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

// The ten-key order, appended to the key-order set after the standard groups. Lesson() takes every
// second character of it as a position's new key: index 2p-1, so position 1 gets '5' and position
// 5 gets '.'.
const std::string kTenKeyOrder = "456789123.0";

// The keys that standard position p teaches: its key group.
std::string Group(int p)
{
    // The group is built by asking GetKeyGroup about every 7-bit code from 1 to 127, so its keys
    // come in ascending code order. A position no key maps to gives an empty string.
    std::string keys;
    for (int c = 1; c < 128; ++c) {
        if (GetKeyGroup(static_cast<char>(c)) == p)
            keys += static_cast<char>(c);
    }
    return keys;
}

// The groups in the order of the positions.
std::string StandardOrder()
{
    // Concatenates the groups of positions 1 to 24 in order. The fixture stores this as the
    // standard key order, so the known keys at a position are a prefix of this string.
    std::string order;
    for (int p = 1; p <= 24; ++p)
        order += Group(p);
    return order;
}

// The numbers of the flags a request has set.
std::vector<int> FlagsOn(const CLessonSnapshot& request)
{
    // Collects the indices of the non-zero flags in ascending order, so expected lists such as {0,
    // 3, 19, 23} must also be ascending.
    std::vector<int> on;
    for (int i = 0; i < CLessonSnapshot::kFlagCount; ++i) {
        if (request.m_flags[static_cast<size_t>(i)] != 0)
            on.push_back(i);
    }
    return on;
}

// Mirrors the levels written into the fixture lessons. Ten-key positions up to 4 are level 0,
// position 5 is level 1, and later positions are level 2. Standard positions up to 10 are level 0,
// 11 to 24 are level 1, and later ones are level 2. For example, standard position 15 gives 1.
int LevelOf(int mode, int position)
{
    if (mode == 1)
        return position <= 4 ? 0 : position == 5 ? 1 : 2;
    return position <= 10 ? 0 : position <= 24 ? 1 : 2;
}

// The item a position's evaluation is on: its last, and the one before at
// every third standard position (the proficiency builder's).
int EvaluationItem(int mode, int position)
{
    // Returns only the last item's index, ItemCount - 1. The case tables reach the builder's
    // earlier evaluation item by counting back from this one with a negative item.
    return ItemCount(mode, position) - 1;
}

// What the preparation was handed.
struct Prepared {
    // Points at whatever record the preparer was given: the history's current lesson or a record
    // local to the test. The test does not own it, so it is only compared, never dereferenced
    // after the record goes away.
    CLessonRecord* record;
    // A copy of the request as it was when the preparer ran, so later changes to the history's
    // request do not alter what was recorded.
    CLessonSnapshot request;
    std::string text;
};

// Every test starts with a full in-memory syllabus for both modes and a recording preparer, and
// the history is bound with a reset, so it begins as a fresh start at position 0.
class UserHistory : public testing::Test {
protected:
    UserHistory()
    {
        // The key-order file holds the standard order and then the ten-key order, each ended by a
        // '\a' character.
        files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false), StandardOrder() + "\a" + kTenKeyOrder + "\a");
        // Writes one definition file for every item of every position from 0 to the mode's last,
        // so any position or item a test steps to can be loaded.
        for (int mode = 0; mode < 2; ++mode) {
            for (int p = 0; p <= LastPosition(mode); ++p) {
                for (int item = 0; item < ItemCount(mode, p); ++item)
                    PutLesson(mode, p, item);
            }
        }
        // Lets the fake document reach this history object.
        document.progress = &history;
        // Each call is recorded, then the record gets content: the given text, or "made" when the
        // text is empty. Tests therefore see a non-empty content either way.
        SetLessonPreparer([this](CLessonRecord& record, CLessonSnapshot& request, const TSharedString& text,
                                 CUserProfile&, CSettings&) {
            prepared.push_back({&record, request, Str(text)});
            record.SetContent(text.IsEmpty() ? TSharedString("made") : text);
        });
        // The same call the placement cases repeat before each level, so the known keys start from
        // this setup.
        document.knownKeys.Setup(0, 3);
        // The final true resets the progress. This is why a new fixture reports a fresh start and
        // position 0.
        history.Init(&document.settings, &document.profile, &stats, true);
    }
    // Puts the default preparer back, so the lambda capturing this fixture is not left installed
    // after the fixture is destroyed.
    ~UserHistory() override { SetLessonPreparer(nullptr); }

    // Builds a lesson definition. Titles look like "P4I2" and descriptions like "About 4.2". Items
    // 0, 1 and 2 are LL_INTRO, LL_DRILL and LL_PROF, and item 3 onward is LL_LAPTOP; the tests
    // read these back as request types 0, 1, 2 and 3.
    LessonDefinition Lesson(int mode, int p, int item)
    {
        LessonDefinition d;
        d.position = p;
        d.item = item;
        d.title = ("P" + std::to_string(p) + "I" + std::to_string(item)).c_str();
        d.description = ("About " + std::to_string(p) + "." + std::to_string(item)).c_str();
        d.content = "COMMON_WORDS";
        d.contentFromCode = true;
        d.textLength = 100;
        d.locationCode = item == 0 ? "LL_INTRO" : item == 1 ? "LL_DRILL" : item == 2 ? "LL_PROF" : "LL_LAPTOP";
        // Position 0 teaches "diagnostic", standard positions 1 to 24 teach their key group, and
        // ten-key positions 1 to 5 teach one key of kTenKeyOrder. Every other position has no new
        // characters.
        if (p == 0)
            d.characters = "diagnostic";
        else if (mode == 0 && p <= 24)
            d.characters = Group(p).c_str();
        else if (mode == 1 && p <= 5)
            d.characters = std::string(1, kTenKeyOrder[static_cast<size_t>(2 * p - 1)]).c_str();
        d.level = LevelOf(mode, p);
        const int count = ItemCount(mode, p);
        const bool builder = mode == 0 && p > 0 && p % 3 == 0;
        // No item of a mode's last position is an evaluation. Otherwise the last item is one, and
        // so is the item before it at standard positions divisible by 3. At position 6 with n
        // items, items n-1 and n-2 are both evaluations.
        d.evaluation = p < LastPosition(mode) && (item == count - 1 || (builder && item == count - 2));
        return d;
    }
    void PutLesson(int mode, int p, int item, const LessonDefinition* d = nullptr)
    {
        // Lessons are numbered consecutively from the position's first number, so item 2 of a
        // position is FirstLessonNumber + 2.
        const int n = FirstLessonNumber(mode, p) + item;
        // Writes the given definition when there is one, otherwise the default from Lesson().
        // Passing nullptr after an override restores the standard lesson.
        files.Put(LessonDefinitionFileName(n), EncodeLessonDefinition(d != nullptr ? *d : Lesson(mode, p, item)));
    }

    // The progress of a mode as stored, then bound again (the current
    // lesson loaded).
    struct State {
        // The case tables fill these fields by position in this order, so reordering them changes
        // every case. For example, {6, -1, false, true} is position 6, the last item, not
        // remedial, in the builder.
        int position = 1;
        int item = 0;
        bool remedial = false;
        bool builder = false;
        bool morePractice = false;
        int hold = 0;
        int evalLesson = 0;
        int evalReps = 0;
    };
    void SetState(const State& s, int mode = 0)
    {
        // Switches to the mode with a games frequency of 1, so the stored values below land in
        // that mode's keys.
        document.SetSettings(mode, 1);
        tutor_test::RecordingStore store;
        // Stores each value under the mode's indexed key, such as "m_nSyllabusPos[0]". Bool fields
        // convert to 0 or 1 through the int parameter.
        const auto put = [&](const char* name, int value) {
            store.SetInt(CPrefsKey(name).Index(mode), value, 0, false);
        };
        put("m_nSyllabusPos", s.position);
        put("m_nCurrentLesNum", s.item);
        put("m_bRemedial", s.remedial);
        put("m_bProficiencyBuilder", s.builder);
        put("m_bNeedsMorePractice", s.morePractice);
        put("m_nHoldSyllPos", s.hold);
        put("m_nEvalLesson", s.evalLesson);
        put("m_nCurrentEvalReps", s.evalReps);
        // Every state starts with 5 total reps. An expected 5 therefore means the count was kept,
        // 0 means it was cleared, and the review case's 6 means it grew by one.
        put("m_nTotalReps", 5);
        // Load only reads the stored values. Init with false then binds the history again without
        // a reset, which loads the current lesson that GetLessonInfo reports on.
        history.Load(store, 0);
        history.Init(&document.settings, &document.profile, &stats, false);
    }

    int Position(int mode = 0)
    {
        // The position is read for the current mode, so the mode is switched first while the games
        // frequency is kept.
        document.SetSettings(mode, document.settings.GetGamesFreq());
        return history.GetSyllabusPos();
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CUserStats stats;
    CUserHistory history;
    std::vector<Prepared> prepared;
};

TEST_F(UserHistory, ANewPlayerStartsFresh)
{
    // The fixture's reset Init left the profile on a fresh start.
    EXPECT_TRUE(document.profile.IsFreshStart());
    EXPECT_EQ(history.GetSyllabusPos(), 0) << "a fresh start keeps position 0";
    // At position 0 a result does not move the player on, and the position stays 0.
    EXPECT_FALSE(history.RecordResult(100, 100));
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 0);
    EXPECT_EQ(history.GetSyllabusPos(), 0);
    // All six unused request values stay at -1 for the diagnostic lesson.
    EXPECT_EQ(history.GetRequest().m_unusedValues, (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
    // Position 0's characters in the fixture are "diagnostic".
    EXPECT_EQ(Str(history.GetNewKeys()), "diagnostic");

    // Outside a fresh start a stored 0 reads as 1, and stays.
    document.profile.SetFreshStart(false);
    // The stored value is still 0. Only the reading changes once the fresh start is off, and the
    // next line shows that the save writes 1.
    EXPECT_EQ(history.GetSyllabusPos(), 1);
    tutor_test::RecordingStore store;
    history.Save(store, 0, false);
    EXPECT_EQ(store.GetInt("m_nSyllabusPos[0]", -1, 0), 1);
}

TEST_F(UserHistory, RecordResult)
{
    struct Case {
        const char* what;
        int mode;
        State state;
        bool evaluation;  // the state's item is the position's evaluation item
        int accuracy;
        int speed;
        // Fields from here on have defaults, so a short initializer stops early. "a passed
        // evaluation moves on" gives only position 5 and item 0, and takes not remedial, no
        // builder, hold 0, both just-flags false, evaluation flag true and 0 total reps.
        int outcome = 0;
        int problemAccuracy = 0;  // the last lesson's "a" (group 1), when not 0
        bool level2 = false;
        // Expected.
        bool movedOn = false;
        int position = 0;
        int item = 0;
        bool remedial = false;
        bool builder = false;
        int hold = 0;
        bool justIntermediate = false;
        bool justMasteredAll = false;
        // True unless the case shows a failed evaluation. Only those cases list false here.
        bool evaluationFlag = true;
        int totalReps = 0;
    };
    // The rows show the evaluation's accuracy bound: 60 fails and 61 passes at positions 4 and 24.
    // They also show that speed is judged by position: at 15, speed 21 fails and 22 passes, while
    // at 20, speed 15 already passes.
    const Case cases[] = {
        {"an item that is no evaluation",
         0,
         {4, 1},
         false,
         20,
         5,
         0,
         0,
         false,
         true,
         4,
         2,
         false,
         false,
         0,
         false,
         false,
         true,
         5},
        {"more practice: back to item 1",
         0,
         {4, 2, false, false, true, 0, 2},
         false,
         90,
         40,
         0,
         0,
         false,
         false,
         4,
         1,
         false,
         false,
         0,
         false,
         false,
         true,
         5},
        {"more practice: back to item 3",
         0,
         {4, 4, false, false, true, 0, 3},
         false,
         90,
         40,
         0,
         0,
         false,
         false,
         4,
         3,
         false,
         false,
         0,
         false,
         false,
         true,
         5},
        {"a failed evaluation restarts the lesson",
         0,
         {4},
         true,
         59,
         40,
         0,
         0,
         false,
         false,
         4,
         0,
         false,
         false,
         0,
         false,
         false,
         false,
         5},
        // The accuracy must be above 60 %, as the final quiz asks for its
        // certificate.
        {"exactly 60 % fails the evaluation",
         0,
         {4},
         true,
         60,
         40,
         0,
         0,
         false,
         false,
         4,
         0,
         false,
         false,
         0,
         false,
         false,
         false,
         5},
        {"a passed evaluation moves on", 0, {4}, true, 61, 20, 0, 0, false, true, 5, 0},
        {"exactly 60 % fails the last evaluation",
         0,
         {24},
         true,
         60,
         40,
         0,
         0,
         false,
         false,
         24,
         0,
         false,
         false,
         0,
         false,
         false,
         false,
         5},
        {"61 % passes the last evaluation into the builder",
         0,
         {24, -2},
         true,
         61,
         40,
         0,
         0,
         false,
         false,
         24,
         -1,
         false,
         true,
         0,
         false,
         false,
         true,
         5},
        {"position 10 reaches the intermediate keys",
         0,
         {10},
         true,
         90,
         20,
         0,
         0,
         false,
         true,
         11,
         0,
         false,
         false,
         0,
         true},
        {"factor 0.75 at 15: 21 fails",
         0,
         {15},
         true,
         90,
         21,
         0,
         0,
         false,
         false,
         15,
         0,
         false,
         false,
         0,
         false,
         false,
         false,
         5},
        {"factor 0.75 at 15: 22 starts the proficiency builder",
         0,
         {15, -2},
         true,
         61,
         22,
         0,
         0,
         false,
         false,
         15,
         -1,
         false,
         true,
         0,
         false,
         false,
         true,
         5},
        {"factor 0.5 at 20: 15 is enough", 0, {20}, true, 61, 15, 0, 0, false, true, 21, 0},
        {"position 6 starts the proficiency builder",
         0,
         {6, -2},
         true,
         95,
         40,
         0,
         0,
         false,
         false,
         6,
         -1,
         false,
         true,
         0,
         false,
         false,
         true,
         5},
        {"the builder without a problem lesson moves on",
         0,
         {6, -1, false, true},
         true,
         10,
         0,
         0,
         0,
         false,
         true,
         7,
         0},
        {"the builder with a problem lesson starts a review",
         0,
         {6, -1, false, true},
         true,
         10,
         0,
         0,
         12,
         false,
         false,
         1,
         0,
         true,
         false,
         6},
        {"the builder at 24 has mastered all",
         0,
         {24, -1, false, true},
         true,
         90,
         40,
         0,
         0,
         false,
         true,
         25,
         0,
         false,
         false,
         0,
         false,
         true},
        {"the builder after a time-up stays", 0, {9, -1, false, true}, true, 90, 40, 3, 0, false, false, 9, 0},
        {"the builder after too many errors stays", 0, {9, -1, false, true}, true, 90, 40, 4, 0, false, false, 9, 0},
        {"the review's evaluation ends it", 0, {3, -1, true, false, false, 6}, true, 90, 40, 0, 0, false, false, 7, 0},
        {"level 2 is not judged", 0, {7}, true, 0, 0, 0, 0, true, true, 8, 0},
        {"ten-key 4 reaches the intermediate keys",
         1,
         {4},
         true,
         90,
         150,
         0,
         0,
         false,
         false,
         5,
         0,
         false,
         false,
         0,
         true},
        {"ten-key 5 has mastered all", 1, {5}, true, 90, 150, 0, 0, false, false, 6, 0, false, false, 0, false, true},
        {"ten-key fails too", 1, {3}, true, 90, 99, 0, 0, false, false, 3, 0, false, false, 0, false, false, false, 5},
    };
    // Each case reloads its whole state through SetState, so only the analysis block, outcome,
    // level and just-flags are reset by hand below.
    for (const Case& c : cases) {
        State state = c.state;
        // Negative items count back from the last (-1), the evaluation item.
        if (state.item < 0)
            state.item = EvaluationItem(c.mode, state.position) + state.item + 1;
        else if (c.evaluation)
            state.item = EvaluationItem(c.mode, state.position);
        SetState(state, c.mode);
        // Guards the fixture syllabus. If a case's state did not land on an evaluation as
        // intended, the checks that follow would test the wrong path.
        ASSERT_EQ(history.GetLessonInfo().IsEvaluation(), c.evaluation) << c.what;
        // Per the case names, outcome 3 is a time-up and outcome 4 is too many errors. In those
        // cases the builder stays where it is.
        document.outcome = c.outcome;
        CUserStats::AnalysisBlock block{};
        // A non-zero accuracy for "a" makes the last lesson show a problem. In the builder case
        // with 12, that sends the player to a review at position 1, holding position 6.
        block[CErrorAnalysis::kLetterAccuracy] = c.problemAccuracy;  // "a"
        stats.SetLastAnalysis(0, block.data());
        // The level is set only for the level-2 case and is not set back. That case comes after
        // every other standard case, and the ten-key cases use a different mode's level.
        if (c.level2)
            document.profile.SetLevel(c.mode, 2);
        // Clears the just-intermediate and just-mastered flags, so a flag raised by an earlier
        // case cannot make a later one pass.
        history.ClearJustFlags();

        EXPECT_EQ(history.RecordResult(c.accuracy, c.speed), c.movedOn) << c.what;
        // Resolves a negative expected item with the same count-back as the state, using the
        // state's position.
        const int expectedItem = c.item < 0 ? EvaluationItem(c.mode, c.state.position) + c.item + 1 : c.item;
        // Position() switches to the case's mode before reading, because the position is kept per
        // mode.
        EXPECT_EQ(Position(c.mode), c.position) << c.what;
        EXPECT_EQ(history.GetCurrentLessonNumber(c.mode), expectedItem) << c.what;
        EXPECT_EQ(history.IsRemedial(c.mode), c.remedial) << c.what;
        EXPECT_EQ(history.InProficiencyBuilder(c.mode), c.builder) << c.what;
        EXPECT_EQ(history.GetHoldSyllPos(), c.hold) << c.what;
        EXPECT_EQ(history.IsJustIntermediate(), c.justIntermediate) << c.what;
        EXPECT_EQ(history.IsJustMasteredAll(), c.justMasteredAll) << c.what;
        EXPECT_EQ(history.GetEvaluationFlag(), c.evaluationFlag) << c.what;
        EXPECT_EQ(history.GetTotalReps(c.mode), c.totalReps) << c.what;
        // No case ends with more practice set, including the two that started with it.
        EXPECT_FALSE(history.NeedsMorePractice(c.mode)) << c.what;
    }
}

TEST_F(UserHistory, AnEvaluationKeepsItsItemAndAReviewNeedsKeyPractice)
{
    // A failed first try at position 5's evaluation item.
    SetState({5, EvaluationItem(0, 5)});
    EXPECT_FALSE(history.RecordResult(10, 10));
    tutor_test::RecordingStore store;
    history.Save(store, 0, false);
    // The saved evaluation lesson is the item of the first try, so a retry can return to it.
    EXPECT_EQ(store.GetInt("m_nEvalLesson[0]", -1, 0), EvaluationItem(0, 5)) << "the first try's item is kept";

    // A review (remedial) state holding position 8. Only at item 0 does it ask for problem-key
    // practice.
    SetState({2, 0, true, false, false, 8});
    EXPECT_TRUE(history.NeedsProblemKeyPractice());
    SetState({2, 1, true, false, false, 8});
    EXPECT_FALSE(history.NeedsProblemKeyPractice());
}

TEST_F(UserHistory, StepBack)
{
    // From an item past 0: one item back.
    SetState({5, 3});
    // Only the item moves within the position.
    history.StepBack();
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 2);
    EXPECT_EQ(Position(), 5);

    // From item 0 of position 5: the evaluation item of position 4.
    SetState({5, 0});
    // Crossing back into the previous position lands on that position's evaluation item, not on
    // its item 0.
    history.StepBack();
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(history.GetCurrentLessonNumber(0), EvaluationItem(0, 4));
    EXPECT_TRUE(history.GetLessonInfo().IsEvaluation());

    // A lesson of the run that cannot be read: item 0 of position 4.
    file_test::LogLines log;
    // Deletes item 2's definition at position 4. The step back into that position then stops
    // there, falls to item 0, and logs which item could not be loaded.
    files.Remove(LessonDefinitionFileName(FirstLessonNumber(0, 4) + 2));
    SetState({5, 0});
    history.StepBack();
    EXPECT_EQ(Position(), 4);
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 0);
    EXPECT_TRUE(log.Has("CUserHistory::StepBack: item 2 of position 4 cannot be loaded; back to item 0")) << log.Text();

    // A run without an evaluation item: the walk ends at the run's end.
    for (int item = 0; item < ItemCount(0, 7); ++item) {
        LessonDefinition d = Lesson(0, 7, item);
        d.evaluation = false;
        PutLesson(0, 7, item, &d);
    }
    SetState({8, 0});
    history.StepBack();
    EXPECT_EQ(Position(), 7);
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 0);
    EXPECT_TRUE(log.Has("CUserHistory::StepBack: position 7 has no evaluation item; back to item 0"));
}

TEST_F(UserHistory, PickLessonItemAndGames)
{
    // Below level 2, or at item 0: the current item.
    SetState({5, 3});
    EXPECT_EQ(history.PickLessonItem(), 3);
    SetState({25, 0});
    EXPECT_EQ(history.PickLessonItem(), 0);

    struct Case {
        int mode;
        int frequency;
        int lowest;
        int highest;
        bool games;  // game items come too
    };
    // Each row is mode, games frequency, lowest item, highest item and whether games appear. Items
    // above 28 (standard) or 10 (ten-key) are game items, so frequency 0 keeps the picks to lesson
    // items.
    const Case cases[] = {{0, 0, 1, 28, false}, {0, 1, 1, 41, true}, {1, 0, 1, 10, false}, {1, 2, 1, 19, true}};
    for (const Case& c : cases) {
        // Past the taught positions at item 4, and with level 2 set next, the pick ranges over the
        // whole table instead of returning the current item.
        SetState({c.mode == 0 ? 25 : 6, 4}, c.mode);
        document.SetSettings(c.mode, c.frequency);
        document.profile.SetLevel(c.mode, 2);
        int games = 0;
        // 200 random picks are enough to see a game item when games are allowed. Every pick must
        // stay inside the range.
        for (int k = 0; k < 200; ++k) {
            const int item = history.PickLessonItem();
            ASSERT_GE(item, c.lowest);
            ASSERT_LE(item, c.highest);
            games += item > (c.mode == 0 ? 28 : 10) ? 1 : 0;
        }
        EXPECT_EQ(games > 0, c.games) << c.mode << " " << c.frequency;
    }

    // The games chance: never at 0, one in four at 1, one in two else.
    for (const auto& [frequency, low, high] : {std::tuple{0, 0, 0}, std::tuple{1, 70, 130}, std::tuple{2, 160, 240}}) {
        document.SetSettings(0, frequency);
        int yes = 0;
        for (int k = 0; k < 400; ++k)
            yes += history.ShouldPlayGame() ? 1 : 0;
        EXPECT_GE(yes, low) << frequency;
        EXPECT_LE(yes, high) << frequency;
    }
}

TEST_F(UserHistory, SetPlacementLevel)
{
    struct Case {
        int mode;
        int level;
        int position;
        int known;  // keys of the order, up to the level's key
        int goal;
        int profileLevel;
    };
    // The goals start at the profile's lowest (25 standard, 80 ten-key).
    const Case cases[] = {{0, 0, 1, 3, 25, 0},   {0, 1, 3, 10, 25, 0},  {0, 3, 10, 29, 25, 0}, {0, 4, 11, 41, 30, 1},
                          {0, 6, 14, 63, 30, 1}, {0, 7, 25, 88, 40, 2}, {1, 0, 1, 3, 100, 0},  {1, 2, 3, 9, 80, 0},
                          {1, 3, 5, 10, 150, 1}, {1, 7, 6, 10, 200, 2}};
    // Before each level the known keys and the goal are cleared. A goal of 0 lets the placement's
    // own goal show, and the known keys do not carry over from the previous case.
    for (const Case& c : cases) {
        document.SetSettings(c.mode, 1);
        document.profile.SetKeysKnown(c.mode, 0);
        document.knownKeys.Setup(c.mode, 3);
        document.profile.SetGoalSpeed(c.mode, 0);
        // For example, standard level 4 gives position 11, 41 known keys, goal 30 and profile
        // level 1. Ten-key level 3 gives position 5, 10 keys, goal 150 and profile level 1.
        history.SetPlacementLevel(c.level);
        EXPECT_EQ(history.GetSyllabusPos(), c.position) << c.mode << " " << c.level;
        EXPECT_EQ(document.knownKeys.GetKnown().Length(), c.known) << c.mode << " " << c.level;
        EXPECT_EQ(document.profile.GetGoalSpeed(c.mode), c.goal) << c.mode << " " << c.level;
        EXPECT_EQ(document.profile.GetLevel(c.mode), c.profileLevel) << c.mode << " " << c.level;
    }
    // A higher goal stays; a level outside 0 to 7 changes nothing.
    document.SetSettings(0, 1);
    // 60 is above level 7's goal of 40, so placing at level 7 must leave it.
    document.profile.SetGoalSpeed(0, 60);
    history.SetPlacementLevel(7);
    EXPECT_EQ(document.profile.GetGoalSpeed(0), 60);
    // Levels 8 and -1 leave the position at 25, where the level-7 placement put it.
    history.SetPlacementLevel(8);
    history.SetPlacementLevel(-1);
    EXPECT_EQ(history.GetSyllabusPos(), 25);
}

TEST_F(UserHistory, NormaliseRequest)
{
    struct Case {
        const char* what;
        int mode;
        int level;
        int type;
        std::vector<int> flags;  // flags set
        int maxTime;
        int maxErrors;
        // Expected.
        std::vector<int> settingsOn;
        std::vector<int> flagsOn;
        int time;
        int errors;
    };
    // Each request starts with settings 6 and 8 on, as a syllabus request.
    const Case cases[] = {
        {"an introduction", 0, 0, 0, {}, 300, 10, {6, 8, 9}, {0}, 0, 10},
        {"a drill at level 1", 0, 1, 1, {0}, 300, 0, {4, 8}, {}, 0, 255},
        {"a practice lesson keeps its time", 0, 0, 3, {0}, 300, 0, {8}, {}, 300, 255},
        {"a game keeps stop on error", 0, 0, 4, {0}, 1, 0, {6, 8}, {0}, 0, 255},
        {"a timed game", 0, 0, 5, {19}, 90, 0, {4, 6, 8}, {19}, 90, 0},
        {"speed meter on", 0, 0, 5, {1}, 0, 5, {5, 6}, {1}, 0, 5},
        {"display off", 0, 0, 5, {1, 2}, 0, 5, {6}, {1, 2}, 0, 5},
        {"ten-key practice at level 1 is in number-pad form", 1, 1, 3, {}, 0, 5, {4, 8}, {18}, 0, 5},
        {"timed ten-key practice keeps its form flag", 1, 1, 3, {18, 19}, 0, 5, {4, 8}, {18, 19}, 0, 5},
        {"ten-key practice at level 0", 1, 0, 3, {}, 0, 5, {8}, {}, 0, 5},
        {"the number-pad form only for ten-key practice", 0, 1, 3, {18}, 0, 5, {4, 8}, {}, 0, 5},
    };
    for (const Case& c : cases) {
        document.SetSettings(c.mode, 1);
        document.profile.SetLevel(c.mode, c.level);
        CLessonSnapshot request;
        request.m_mode = c.mode;
        request.m_lessonType = c.type;
        request.m_maxTime = c.maxTime;
        request.m_maxErrors = static_cast<int16_t>(c.maxErrors);
        request.m_settings[6] = 1;
        request.m_settings[8] = 1;
        for (int flag : c.flags)
            request.m_flags[static_cast<size_t>(flag)] = 1;
        history.NormaliseRequest(request);

        // Gathers the indices of the settings that are on in ascending order, to compare with the
        // expected list.
        std::vector<int> settingsOn;
        for (int i = 0; i < CLessonSnapshot::kSettingCount; ++i) {
            if (request.m_settings[static_cast<size_t>(i)] != 0)
                settingsOn.push_back(i);
        }
        EXPECT_EQ(settingsOn, c.settingsOn) << c.what;
        EXPECT_EQ(FlagsOn(request), c.flagsOn) << c.what;
        EXPECT_EQ(request.m_maxTime, c.time) << c.what;
        EXPECT_EQ(request.m_maxErrors, c.errors) << c.what;
    }
}

TEST_F(UserHistory, PrepareNextAndCurrentLesson)
{
    // Item 2 of position 4, the LL_PROF lesson.
    SetState({4, 2});
    // The coach's problem keys go into the request's key group.
    CUserStats::AnalysisRecord record{};
    // Gives all 26 letters the same speed figure in the total analysis, so the chosen problem keys
    // depend only on how the analysis weighs the keys known at position 4.
    for (int i = 0; i < 26; ++i)
        record[static_cast<size_t>(CErrorAnalysis::kLetterSpeed + i)] = 40;
    stats.SetTotalAnalysis(0, record.data());
    // The lesson screen. The later part uses 3 for somewhere else.
    document.whereFrom = 0;
    history.PrepareNextLesson();
    const CLessonSnapshot& request = history.GetRequest();
    EXPECT_EQ(request.m_lessonType, 2);  // "LL_PROF"
    EXPECT_EQ(request.m_textLength, 100);
    EXPECT_EQ(request.m_maxTime, 0);
    EXPECT_EQ(request.m_maxErrors, 231);
    EXPECT_EQ(request.m_accuracyGoal, 90);
    EXPECT_EQ(request.m_speedGoal, 0);
    // Among the keys known at position 4: the heaviest letters of the home
    // row and of e i g h (all typed as well).
    EXPECT_EQ(std::string(request.m_keyGroup.begin(), request.m_keyGroup.end()), "eaishdl");
    EXPECT_EQ(request.m_contentSource, 0x1026u);
    EXPECT_EQ(Str(history.GetCurrentLesson().GetTitle()), "P4I2");
    EXPECT_EQ(Str(history.GetCurrentLesson().GetDescription()), "About 4.2");

    // Elsewhere than the lesson screen the record keeps its title.
    document.whereFrom = 3;
    // Item 3 is prepared from elsewhere than the lesson screen, and the record keeps the previous
    // lesson's title.
    SetState({4, 3});
    history.PrepareNextLesson();
    EXPECT_EQ(Str(history.GetCurrentLesson().GetTitle()), "P4I2");

    // Hands the current record over once, with an empty text. The fixture's preparer then fills it
    // with "made".
    history.PrepareCurrentLesson();
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].record, &history.GetCurrentLesson());
    EXPECT_EQ(prepared[0].text, "");
    EXPECT_EQ(prepared[0].request.m_lessonType, 3);
    // The game count: games prepared less the lessons prepared since, never
    // below none.
    EXPECT_EQ(history.GetGameCount(), 0);
    // Turning item 3 into LL_RACE makes it a game. Each prepare of it adds one to the count,
    // giving 2 after two prepares.
    LessonDefinition game = Lesson(0, 4, 3);
    game.locationCode = "LL_RACE";
    PutLesson(0, 4, 3, &game);
    history.PrepareNextLesson();
    history.PrepareCurrentLesson();
    history.PrepareCurrentLesson();
    EXPECT_EQ(history.GetGameCount(), 2);
    PutLesson(0, 4, 3, nullptr);
    history.PrepareNextLesson();
    // Each ordinary lesson prepared takes one off, 2 to 1 to 0, and the count then stays at 0.
    for (int expected : {1, 0, 0}) {
        history.PrepareCurrentLesson();
        EXPECT_EQ(history.GetGameCount(), expected);
    }

    // At the most a stored count holds, one game more keeps it there rather
    // than wrapping to a negative count.
    tutor_test::RecordingStore full;
    full.SetInt(CPrefsKey("m_nSyllabusPos").Index(0), 4, 0, false);
    full.SetInt(CPrefsKey("m_nCurrentLesNum").Index(0), 3, 0, false);
    // 32767 is the largest int16_t, the most the stored count can hold.
    full.SetInt("m_nGameCnt", 32767, 0, false);
    history.Load(full, 0);
    ASSERT_EQ(history.GetGameCount(), 32767);
    PutLesson(0, 4, 3, &game);
    history.PrepareNextLesson();
    ASSERT_GT(history.GetRequest().m_lessonType, 3) << "a game";
    history.PrepareCurrentLesson();
    // Preparing another game leaves the count at 32767 instead of wrapping.
    EXPECT_EQ(history.GetGameCount(), 32767);
    // Restores the standard item 3 for any later use of the syllabus.
    PutLesson(0, 4, 3, nullptr);
}

TEST_F(UserHistory, AdvanceLesson)
{
    // Each advance loads the next item and rebuilds the request: drill, proficiency, then
    // practice.
    SetState({4, 0});
    history.AdvanceLesson();  // to the drill
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 1);
    EXPECT_EQ(history.GetRequest().m_lessonType, 1);
    EXPECT_EQ(history.GetRequest().m_contentSource, 0x1027u);
    EXPECT_EQ(Str(history.GetCurrentLesson().GetTitle()), "P4I1");
    history.AdvanceLesson();  // to the proficiency lesson
    EXPECT_EQ(history.GetRequest().m_contentSource, 0x1028u);
    EXPECT_EQ(history.GetRequest().m_flags[0], 0);
    history.AdvanceLesson();  // a practice lesson: the request as the reader fills it
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 3);
    EXPECT_EQ(history.GetRequest().m_contentSource, 0x1026u);
    EXPECT_EQ(Str(history.GetCurrentLesson().GetTitle()), "P4I2");

    // A replay from the history does not move.
    CLessonRecord replay;
    replay.SetHistoryReplay(true);
    history.SetCurrentLesson(replay, false);
    history.AdvanceLesson();
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 3);
}

TEST_F(UserHistory, SetCurrentLessonHandsOverItsRequest)
{
    SetState({4, 1});
    CLessonRecord record;
    record.SetContent("typed text");
    record.SetLessonType(3);
    record.SetMaxTime(120);
    record.SetMaxErrors(0);
    record.SetSpeedGoal(35);
    record.SetAccuracyGoal(97);
    record.SetCustLessonSource(4);
    // Flag 8 set to 3 is what later gives the current lesson type 11.
    record.m_bFlags[8] = 3;
    record.m_bFlags[13] = 1;
    record.m_bSettings[12] = 1;

    // Without fill: a copy, nothing prepared.
    history.SetCurrentLesson(record, false);
    EXPECT_TRUE(prepared.empty());
    EXPECT_EQ(history.GetCurrentLesson(), record);

    // With fill the request is rebuilt from the record and handed to the preparer together with
    // the record's text.
    history.SetCurrentLesson(record, true);
    ASSERT_EQ(prepared.size(), 1u);
    const CLessonSnapshot& request = prepared[0].request;
    EXPECT_EQ(prepared[0].text, "typed text");
    EXPECT_EQ(request.m_mode, 0);
    EXPECT_EQ(request.m_lessonType, 3);
    // "typed text" is 10 characters, and 10 × 5 = 50.
    EXPECT_EQ(request.m_textLength, 50) << "ten characters, five times over";
    EXPECT_EQ(request.m_maxTime, 120);
    // A maximum of 0 errors arrives in the request as 255.
    EXPECT_EQ(request.m_maxErrors, 255);
    EXPECT_EQ(request.m_speedGoal, 0) << "an untimed request takes the profile's goals";
    EXPECT_EQ(request.m_accuracyGoal, 90);
    EXPECT_EQ(request.m_contentKind, 18);
    EXPECT_EQ(request.m_contentSource, 4u);
    EXPECT_EQ(request.m_flags[13], 1);
    EXPECT_EQ(request.m_settings[12], 1);
    EXPECT_EQ(history.GetCustomRequest().m_contentSource, 4u);
    CLessonRecord& current = history.GetCurrentLesson();
    EXPECT_TRUE(current.IsNotKeptInHistory());
    EXPECT_EQ(current.GetLessonType(), 11) << "flag 8 = 3 marks a speed test";

    // A lesson file's own text; a timed ten-key record sized by its words.
    document.SetSettings(1, 1);
    CLessonRecord words;
    words.SetWordCount(40);
    words.SetCustLessonSource(0x8000);
    words.m_bFlags[19] = 1;
    words.SetSpeedGoal(150);
    words.SetAccuracyGoal(80);
    prepared.clear();
    history.SetCurrentLesson(words, true);
    ASSERT_EQ(prepared.size(), 1u);
    // In ten-key mode the word count of 40 is the length as given, not multiplied by five.
    EXPECT_EQ(prepared[0].request.m_textLength, 40);
    EXPECT_EQ(prepared[0].request.m_speedGoal, 150);
    EXPECT_EQ(prepared[0].request.m_accuracyGoal, 80);
    EXPECT_EQ(prepared[0].request.m_contentSource, 0x8000u);
    EXPECT_EQ(prepared[0].request.m_contentKind, 0);
    // The fixture's preparer gave the empty text "made", and the record is marked accordingly.
    EXPECT_TRUE(history.GetCurrentLesson().IsNotKeptInHistory()) << "the preparer made a text";

    // A text longer than the request's length can count asks for the most.
    document.SetSettings(0, 1);
    CLessonRecord longText;
    // 7000 characters × 5 = 35000, which is above 32767, so the request's length is capped at
    // INT16_MAX.
    longText.SetContent(TSharedString(std::string(7000, 'a').c_str()));
    prepared.clear();
    history.SetCurrentLesson(longText, true);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].request.m_textLength, INT16_MAX);
}

TEST_F(UserHistory, CurrentLessonStaysOneRecord)
{
    // A typing session keeps a pointer to the current lesson, and a lesson
    // made from a text may be handed back as the current one.
    CLessonRecord* current = &history.GetCurrentLesson();
    CLessonRecord other;
    other.SetContent("other text");
    history.SetCurrentLesson(other, false);
    EXPECT_EQ(&history.GetCurrentLesson(), current);
    EXPECT_EQ(Str(current->GetContent()), "other text");

    current->SetTitle("own");
    // Handing the current record back to itself keeps its fields, such as the new title, and still
    // prepares it once with its content.
    history.SetCurrentLesson(*current, true);
    EXPECT_EQ(&history.GetCurrentLesson(), current);
    EXPECT_EQ(Str(current->GetTitle()), "own");
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].text, "other text");
}

TEST_F(UserHistory, BuildLessonFromTextHandsOverItsRequest)
{
    SetState({4, 1});
    // The flags as given. Flags 11 and 24 do not come through, and the request gains flag 19; the
    // expected list below shows the result.
    std::array<int32_t, 25> flags{};
    flags[0] = 1;
    flags[3] = 1;
    flags[8] = 3;
    flags[11] = 1;  // not copied
    flags[23] = 1;
    flags[24] = 1;
    CLessonRecord record;
    // Arguments after the flags are content source, text, length, time, errors, speed goal,
    // accuracy goal and a custom source. In standard mode the length of 30 comes out as 150 (30 ×
    // 5).
    history.BuildLessonFromText(record, 6, flags, 5, "given", 30, 60, 255, 35, 90, 31);
    ASSERT_EQ(prepared.size(), 1u);
    EXPECT_EQ(prepared[0].record, &record);
    EXPECT_EQ(prepared[0].text, "given");
    const CLessonSnapshot& request = prepared[0].request;
    EXPECT_EQ(request.m_lessonType, 6);
    EXPECT_EQ(request.m_textLength, 150);
    EXPECT_EQ(request.m_maxTime, 60);
    EXPECT_EQ(request.m_maxErrors, 255);
    EXPECT_EQ(request.m_speedGoal, 35) << "a timed request keeps its goals";
    EXPECT_EQ(request.m_accuracyGoal, 90);
    EXPECT_EQ(request.m_contentKind, 17);
    // The source 5 comes back as 0x1005, while the ten-key call below keeps 0x8000 as given.
    EXPECT_EQ(request.m_contentSource, 0x1005u);
    EXPECT_EQ(FlagsOn(request), (std::vector<int>{0, 3, 19, 23}));
    EXPECT_EQ(request.m_settings[4], 1);
    EXPECT_EQ(request.m_settings[5], 1);
    EXPECT_EQ(request.m_settings[8], 1);
    EXPECT_EQ(request.m_settings[9], 1);
    EXPECT_EQ(record.GetCustLessonSource(), 31);
    EXPECT_TRUE(record.IsNotKeptInHistory());
    EXPECT_EQ(record.GetLessonType(), 11);

    // Ten-key: the length in characters; nothing prepared leaves the record.
    document.SetSettings(1, 1);
    // A preparer that does nothing, so the record keeps its default state and is not marked as not
    // kept.
    SetLessonPreparer([](CLessonRecord&, CLessonSnapshot&, const TSharedString&, CUserProfile&, CSettings&) {});
    CLessonRecord other;
    // In ten-key mode the length of 90 stays 90.
    history.BuildLessonFromText(other, 8, {}, 0x8000, "", 90, 0, 255, 100, 90, 31);
    EXPECT_EQ(history.GetCustomRequest().m_textLength, 90);
    EXPECT_EQ(history.GetCustomRequest().m_contentSource, 0x8000u);
    EXPECT_FALSE(other.IsNotKeptInHistory());
}

TEST_F(UserHistory, StoredKeysAndRoundTrip)
{
    // Standard position 6 in the builder, one item before the last, remedial, more practice, hold
    // 9, evaluation lesson 4 and 2 evaluation reps.
    SetState({6, EvaluationItem(0, 6) - 1, true, true, true, 9, 4, 2});
    document.SetSettings(1, 1);
    // Gives ten-key its own position, 3, so the save must write separate values for both modes.
    history.SetSyllabusPos(3);
    document.SetSettings(0, 1);
    tutor_test::RecordingStore store;
    // True asks for a flush. Only the final write carries it, as the checks below show.
    history.Save(store, 0, true);

    // The saved key order: the game count, then ten keys for mode 0 and the same ten for mode 1,
    // then "dummyvalue".
    std::vector<std::string> golden = {"m_nGameCnt"};
    for (int mode = 0; mode < 2; ++mode) {
        for (const char* name :
             {"m_nPractContent", "m_nSyllabusPos", "m_nCurrentLesNum", "m_nTotalReps", "m_nCurrentEvalReps",
              "m_bRemedial", "m_nHoldSyllPos", "m_bProficiencyBuilder", "m_bNeedsMorePractice", "m_nEvalLesson"})
            golden.push_back(std::string(name) + "[" + std::to_string(mode) + "]");
    }
    golden.push_back("dummyvalue");
    EXPECT_EQ(store.Keys(), golden);
    for (size_t i = 0; i + 1 < store.writes.size(); ++i)
        EXPECT_FALSE(store.writes[i].flush) << store.writes[i];
    EXPECT_TRUE(store.writes.back().flush);

    // A fresh history loads the saved store and saves it again. The defaults -7 and -8 differ, so
    // a key missing from either store fails the comparison.
    CUserHistory loaded;
    loaded.Load(store, 0);
    tutor_test::RecordingStore again;
    loaded.Save(again, 0, false);
    for (const std::string& key : golden)
        EXPECT_EQ(again.GetInt(key.c_str(), -7, 0), store.GetInt(key.c_str(), -8, 0)) << key;
    EXPECT_EQ(store.GetInt("m_nSyllabusPos[0]", 0, 0), 6);
    EXPECT_EQ(store.GetInt("m_nSyllabusPos[1]", 0, 0), 3);
    EXPECT_EQ(store.GetInt("m_bRemedial[0]", 0, 0), 1);
    EXPECT_EQ(store.GetInt("m_nHoldSyllPos[0]", 0, 0), 9);
    EXPECT_EQ(store.GetInt("m_nEvalLesson[0]", 0, 0), 4);

    // Absent keys load as 0; a negative game count, as earlier versions
    // stored, as none.
    tutor_test::RecordingStore empty;
    // The only key present. Every other key is missing and loads as 0.
    empty.SetInt("m_nGameCnt", -2, 0, false);
    loaded.Load(empty, 0);
    EXPECT_EQ(loaded.GetGameCount(), 0);
    EXPECT_EQ(loaded.GetCurrentLessonNumber(0), 0);
    EXPECT_FALSE(loaded.IsRemedial(0));
    EXPECT_EQ(loaded.GetLessonInfo().GetEvalLesson(0), 0);
}

TEST_F(UserHistory, InitWithResetStartsOverButKeepsThePracticeContent)
{
    tutor_test::RecordingStore store;
    // Practice content, a position and a ten-key remedial flag are stored. After the reset only
    // the practice content survives.
    store.SetInt("m_nPractContent[0]", 7, 0, false);
    store.SetInt("m_nSyllabusPos[0]", 12, 0, false);
    store.SetInt("m_bRemedial[1]", 1, 0, false);
    history.Load(store, 0);
    history.Init(&document.settings, &document.profile, &stats, true);
    EXPECT_EQ(history.GetPractContent(0), 7);
    EXPECT_FALSE(history.IsRemedial(1));
    EXPECT_EQ(history.GetSyllabusPos(), 0);
    EXPECT_TRUE(document.profile.IsFreshStart());

    // Logging out of a syllabus lesson of type 0 to 2 starts it over.
    SetState({4, 2});
    history.PrepareNextLesson();
    history.ResetItemForSyllabusTypes();
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 0);
    // Item 3 has type 3, so its item stays.
    SetState({4, 3});
    history.PrepareNextLesson();
    history.ResetItemForSyllabusTypes();
    EXPECT_EQ(history.GetCurrentLessonNumber(0), 3);
}

}  // namespace
