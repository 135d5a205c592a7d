// The start of a typing session on a small syllabus held in memory, driven as
// the lesson window drives it (construction, Begin, Start, NormalizeText,
// SetEnded, BeginTyping, then the keys): the placement assessment typed key by
// key, its thresholds and levels; starting a syllabus lesson over after a
// game; dictation; the introductions; and the starts from the practice
// screen, the past lessons and the games hall.
#include "tutor/cls_rm_base.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/content_set.h"
#include "tutor/document.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/prefs_key.h"
#include "tutor/settings.h"
#include "tutor/tutor_random.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"

namespace {

using tutor_test::Str;

constexpr int kBackspace = 8;
constexpr int kReplayKey = 18;  // Control+R
constexpr int kEscape = 27;

// The placement text: runs of ten characters with a checkpoint between each
// two, nine checkpoints in all.
constexpr int kRunLength = 10;
constexpr int kCheckpoints = CLessonInfo::kMaxCheckpoints;
const std::string kStandardRun = "fjdksla;gh";
const std::string kTenKeyRun = "4567891230";

std::string PlacementSource(const std::string& run)
{
    std::string text = run;
    for (int i = 0; i < kCheckpoints; ++i)
        text += "\x1F~" + run;
    return text;
}

std::string PlacementText(const std::string& run)
{
    std::string text;
    for (int i = 0; i <= kCheckpoints; ++i)
        text += run;
    return text;
}

// A syllabus item: its location code (the lesson type) and whether the
// progress record judges its result.
struct ItemKind {
    const char* location;
    bool evaluation;
};
constexpr ItemKind kIntro{"LL_INTRO", false};
constexpr ItemKind kDrill{"LL_DRILL", false};
constexpr ItemKind kProficiency{"LL_PROF", false};
constexpr ItemKind kLesson{"LL_LAPTOP", false};
constexpr ItemKind kGame{"LL_RACE", false};
constexpr ItemKind kEvaluation{"LL_LAPTOP", true};
constexpr ItemKind kBuilder{"LL_PROF", true};

// Positions 1 to 3 of the standard keyboard (6, 8 and 8 items); position 3
// ends with a proficiency builder after its evaluation.
const std::vector<std::vector<ItemKind>> kRuns = {
    {kIntro, kDrill, kProficiency, kLesson, kDrill, kEvaluation},
    {kIntro, kDrill, kProficiency, kLesson, kDrill, kProficiency, kGame, kEvaluation},
    {kIntro, kDrill, kProficiency, kLesson, kDrill, kProficiency, kEvaluation, kBuilder},
};

std::string Title(int position, int item)
{
    return "P" + std::to_string(position) + "I" + std::to_string(item);
}

using tutor_test::Key;
using tutor_test::Keys;

// Public: the tables' set-up and check functions work on it.
class SessionStart : public testing::Test {
public:
    SessionStart()
    {
        SetTutorSeedSource([] { return 20240307u; });
        files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false), kStandardRun + "\a" + kTenKeyRun + "\a");
        PutPlacement(0, kStandardRun);
        PutPlacement(1, kTenKeyRun);
        for (size_t p = 0; p < kRuns.size(); ++p) {
            for (size_t item = 0; item < kRuns[p].size(); ++item)
                PutItem(static_cast<int>(p) + 1, static_cast<int>(item), kRuns[p][item]);
        }
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        doc = app->GetDocument();
        app->SetWhereFrom("FROMLESSON");
        env.AddUsers({"Ana"});
        doc->UserLogin();
    }
    ~SessionStart() override
    {
        session.reset();
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        SetTutorSeedSource(nullptr);
    }

    void PutPlacement(int mode, const std::string& run)
    {
        LessonDefinition d;
        d.title = "Placement";
        d.content = PlacementSource(run).c_str();
        d.characters = "diagnostic";
        d.locationCode = "LL_LAPTOP";
        d.syllabusLessonNumber = 1;
        files.Put(LessonDefinitionFileName(FirstLessonNumber(mode, 0)), EncodeLessonDefinition(d));
    }
    void PutItem(int position, int item, const ItemKind& kind)
    {
        LessonDefinition d;
        d.position = position;
        d.item = item;
        d.title = Title(position, item).c_str();
        d.content = ("fj dk " + Title(position, item)).c_str();
        d.evaluation = kind.evaluation;
        d.locationCode = kind.location;
        d.characters = "fj";
        files.Put(LessonDefinitionFileName(FirstLessonNumber(0, position) + item), EncodeLessonDefinition(d));
    }

    // The user's stored progress in a typing mode, read by a new login.
    void SetProgress(int position, int item, bool builder = false, int mode = 0)
    {
        tutor_test::RecordingStore& store = *env.store;
        store.SetInt(CPrefsKey("m_nSyllabusPos").Index(mode), position, 0, false);
        store.SetInt(CPrefsKey("m_nCurrentLesNum").Index(mode), item, 0, false);
        store.SetInt(CPrefsKey("m_bProficiencyBuilder").Index(mode), builder ? 1 : 0, 0, false);
        doc->UserLogin();
    }
    // A learner at the very start of both modes, typing in this one.
    void NewLearner(int mode)
    {
        // Level 0 as stored (the login reads it): the progress bound again
        // at position 0 is a fresh start only for a learner without a level.
        for (int m = 0; m < 2; ++m)
            env.store->SetInt(CPrefsKey("m_level").Index(m), 0, 0, false);
        SetProgress(0, 0, false, 1);
        SetProgress(0, 0, false, 0);
        doc->GetSettings().SetMode(mode);
        doc->GetProfile().SetFreshStart(true);
    }

    CUserHistory& History() { return doc->GetHistory(); }
    CLessonRecord& Lesson() { return History().GetCurrentLesson(); }

    // The current lesson becomes a plain one of this text and type, as a
    // screen that starts a lesson of its own leaves it.
    CLessonRecord& SetLesson(const std::string& text, int type = 3)
    {
        Lesson().CopyFrom(CLessonRecord());
        Lesson().SetContent(text.c_str());
        Lesson().SetLessonType(type);
        Lesson().SetMaxErrors(255);
        return Lesson();
    }

    // A new session driven as the lesson window drives it up to the keys.
    CClsRmBase& Drive()
    {
        session = std::make_unique<CClsRmBase>();
        tutor_test::StartAsTheLessonWindowDoes(*session);
        return *session;
    }

    // Types the keys; per key "C" correct, "W" judged wrong, "-" not handled.
    std::string Type(const std::vector<Key>& keys)
    {
        std::string results;
        for (const Key& key : keys) {
            env.now += key.after;
            bool handled = false;
            bool correct = false;
            session->OnKey(key.code, &handled, &correct);
            results += !handled ? '-' : correct ? 'C' : 'W';
        }
        return results;
    }

    // The voice-over clips asked for since the last call, in order: none of
    // them is in the fixture's files, so each one asked for is logged as
    // missing.
    std::vector<std::string> Clips()
    {
        const std::string text = log.Text();
        const std::string marker = "OGG file not found: vo/en/";
        std::vector<std::string> clips;
        for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            const size_t start = at + marker.size();
            clips.push_back(text.substr(start, text.find(".ogg", start) - start));
        }
        log.Clear();
        return clips;
    }

    tutor_test::TutorEnvironment env;
    tutor_test::MemoryFiles files;
    file_test::LogLines log;
    CAppState* app = nullptr;
    CTolvaDoc* doc = nullptr;
    std::unique_ptr<CClsRmBase> session;
};

// --- The placement assessment ---

// One stage of a placement: the time between its keys, and how many of its
// first keys are wrong.
struct Stage {
    uint32_t interval;
    int wrong = 0;
};

TEST_F(SessionStart, PlacementTypedKeyByKey)
{
    struct Case {
        const char* name;
        int mode;
        uint32_t wait;  // before the first key
        std::vector<Stage> stages;
        bool toTheEnd;  // after the stages, the rest of the text at 100 ms
        int passed;
        int speedThreshold;
        double accuracyThreshold;
        int endPosition;
    };
    // A stage of ten characters typed at i ms a key is timed from its first
    // key to its last, nine gaps: it reads 120000 / 9i words a minute, or
    // 600000 / 9i keys a minute on the ten-key pad; the adjusted speed is
    // that times the stage's own accuracy (533 ms and 2 errors in 10:
    // 25 x 0.8 = 20; then 476 ms with 1 error in 10: 28 x 0.9 = 25).
    const Stage fast{100};
    const std::vector<Case> cases = {
        {"two stages passed, the third fast enough in accuracy only",
         0,
         2000,
         {fast, fast, {480}},
         false,
         3,
         30,
         0.84,
         31},
        {"the third stage short of accuracy as well", 0, 2000, {fast, fast, {480, 6}}, false, 2, 30, 0.84, 31},
        {"each threshold met exactly, then accuracy short",
         0,
         2000,
         {{533, 2}, {476, 1}, {400, 3}},
         false,
         2,
         30,
         0.84,
         31},
        // Over the whole test the first stages' slips would sink the sixth
        // (53 of 60 is below 0.9); its own 9 of 10 meet it.
        {"each stage is judged on its own keys",
         0,
         2000,
         {{100, 2}, {100, 1}, {100, 1}, {100, 1}, {100, 1}, {100, 1}, {700}},
         false,
         7,
         50,
         0.92,
         71},
        {"one below the first speed", 0, 2000, {{667}}, false, 1, 20, 0.8, 11},
        {"the first stage short of accuracy", 0, 2000, {{100, 3}}, false, 0, 20, 0.8, 11},
        {"a long wait before the first key and the earlier stages stay out of a stage's speed",
         0,
         30000,
         {{600}, {480}, {400}, {1000}},
         false,
         4,
         35,
         0.86,
         41},
        {"every checkpoint passed, to the end of the text", 0, 2000, std::vector<Stage>(kCheckpoints, fast), true,
         kCheckpoints, 65, 0.98, kRunLength * (kCheckpoints + 1)},
        {"a new learner on the ten-key pad", 1, 2000, {{400}, {392}, {400}}, false, 3, 190, 0.86, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLearner(c.mode);
        const std::string text = PlacementText(c.mode == 1 ? kTenKeyRun : kStandardRun);
        CClsRmBase& s = Drive();
        ASSERT_TRUE(s.IsAssessmentMode());
        ASSERT_TRUE(s.IsRunning());
        ASSERT_EQ(Str(s.GetText()), text);
        EXPECT_TRUE(Lesson().IsNotKeptInHistory());

        std::vector<Key> keys;
        for (size_t stage = 0; stage < c.stages.size(); ++stage) {
            for (int k = 0; k < kRunLength; ++k) {
                const int at = static_cast<int>(stage) * kRunLength + k;
                const int code = k < c.stages[stage].wrong ? '#' : static_cast<uint8_t>(text[static_cast<size_t>(at)]);
                // The gap before a stage's first key closes the stage before.
                const uint32_t after = at == 0  ? c.wait
                                       : k == 0 ? c.stages[stage - 1].interval
                                                : c.stages[stage].interval;
                keys.push_back({code, after});
            }
        }
        const size_t reached = c.stages.size() * kRunLength;
        const std::vector<Key> rest = Keys(text.substr(reached, c.toTheEnd ? std::string::npos : 1));
        keys.push_back({rest[0].code, c.stages.back().interval});
        keys.insert(keys.end(), rest.begin() + 1, rest.end());
        Type(keys);

        EXPECT_EQ(s.m_nStage, c.passed);
        EXPECT_EQ(s.m_nSpeedThreshold, c.speedThreshold);
        EXPECT_NEAR(s.m_dAccThreshold, c.accuracyThreshold, 1e-9);
        EXPECT_EQ(s.GetPosition(), c.endPosition);
        EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
        EXPECT_EQ(Type({{static_cast<uint8_t>(text[static_cast<size_t>(s.GetPosition() % text.size())])}}), "-")
            << "an ended placement takes no more keys";
    }
}

// A learner who stops to read the next line before typing it on, or who
// pauses the lesson inside a stage, places where the same typing without the
// pauses places: each stage is timed from its first key to its last on the
// lesson clock, and so is the speed the placement ends with. The time left
// runs from the first key over all the stages, without going back, and
// stands still while the lesson is paused. So also when a key the lesson
// ignores (Escape, or Backspace, which the placement refuses) closes each
// stage and the lesson is paused there, before the next stage has a key of
// its own.
TEST_F(SessionStart, PlacementPausesBetweenStagesCostNothing)
{
    struct Case {
        const char* name;
        uint32_t wait;         // before the first key
        uint32_t pause;        // before the first key of every later stage
        uint32_t held;         // paused with the lesson's Pause in the middle of every stage
        int stageKey;          // a key not judged that closes every stage, then
        uint32_t heldAtStage;  // paused so long before the next stage's first key
    };
    const std::vector<Case> cases = {
        {"typed straight on", 2000, 300, 0, 0, 0},
        {"a pause to read each next line", 2000, 17000, 0, 0, 0},
        {"a long wait before the first key and long pauses", 60000, 45000, 0, 0, 0},
        {"the lesson paused inside every stage", 2000, 300, 20000, 0, 0},
        {"an Escape closes every stage and the lesson is paused there", 2000, 300, 0, kEscape, 20000},
        {"a Backspace closes every stage and the lesson is paused there", 2000, 300, 0, kBackspace, 20000},
    };
    // Every stage at 300 ms a key, no errors: 10 characters over 2.7 s, 44
    // words a minute, passes the thresholds 20 to 40 and stops at 45: six
    // stages and level 5. The end key, after the sixth stage, counts as a
    // character but its pause does not: 61 characters over 6 x 2.7 s.
    constexpr uint32_t kInterval = 300;
    constexpr int kStages = 6;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NewLearner(0);
        const std::string text = PlacementText(kStandardRun);
        CClsRmBase& s = Drive();
        ASSERT_TRUE(s.IsAssessmentMode());
        env.now += c.wait;
        EXPECT_EQ(s.GetElapsedMs(), 0) << "the time left waits for the first key";

        uint32_t firstKey = 0;
        uint32_t held = 0;
        int32_t shown = 0;
        for (int at = 0; s.IsRunning() && at < static_cast<int>(text.size()); ++at) {
            if (c.held != 0 && at % kRunLength == kRunLength / 2) {
                s.Pause();
                env.now += c.held;
                EXPECT_EQ(s.GetElapsedMs(), shown) << "the clock stands while paused, at " << at;
                s.Resume();
                held += c.held;
            }
            uint32_t after = at == 0 ? 0 : at % kRunLength == 0 ? c.pause : kInterval;
            if (c.stageKey != 0 && at != 0 && at % kRunLength == 0) {
                ASSERT_EQ(Type({{c.stageKey, after}}), "-") << "at " << at;
                s.Pause();
                const int32_t paused = s.GetElapsedMs();
                env.now += c.heldAtStage;
                EXPECT_EQ(s.GetElapsedMs(), paused) << "the clock stands while paused, at " << at;
                s.Resume();
                held += c.heldAtStage;
                after = 0;
            }
            ASSERT_EQ(Type({{static_cast<uint8_t>(text[static_cast<size_t>(at)]), after}}), "C");
            if (at == 0)
                firstKey = env.now;
            EXPECT_GE(s.GetElapsedMs(), shown) << "the clock never goes back, at " << at;
            shown = s.GetElapsedMs();
        }
        EXPECT_EQ(s.m_nStage, kStages);
        EXPECT_EQ(s.GetPosition(), kStages * kRunLength + 1);
        EXPECT_EQ(s.GetWpm(), 45);
        EXPECT_EQ(History().GetSyllabusPos(), 13) << "level 5's entry point";
        EXPECT_EQ(s.GetElapsedMs(), static_cast<int32_t>(env.now - firstKey - held))
            << "the lesson clock ran from the first key to the last, pauses between stages included";
    }
}

TEST_F(SessionStart, PlacementStagesKeepErrorsAndTheFirstKeyAndRefuseBackspace)
{
    doc->GetProfile().SetFreshStart(true);
    CClsRmBase& s = Drive();
    env.now += 5000;
    const std::string run = kStandardRun;
    EXPECT_EQ(Type({{run[0]}, {'#'}, {kBackspace}}), "CW-");
    const int32_t firstKey = static_cast<int32_t>(env.now - 200);
    EXPECT_EQ(s.GetPosition(), 2) << "Backspace is refused throughout the placement";
    EXPECT_EQ(Type(Keys(run.substr(2))), "CCCCCCCC");
    EXPECT_EQ(s.m_nStage, 0);

    // The key at the checkpoint closes the first stage (accuracy 0.9 at 120
    // words a minute, from its first key to its last) and opens the second,
    // timed from that key while the lesson clock runs on.
    EXPECT_EQ(Type({{run[0]}}), "C");
    EXPECT_EQ(s.m_nStage, 1);
    EXPECT_EQ(s.GetErrorCount(), 1) << "errors carry over into the next stage";
    EXPECT_EQ(s.m_nAssessErrors, 1) << "but not into its accuracy";
    EXPECT_EQ(s.GetKeystrokeCount(), 1);
    EXPECT_EQ(s.m_nAssessChars, 1);
    EXPECT_EQ(s.m_nAssessStart, firstKey);
    EXPECT_EQ(s.m_nStartTime, static_cast<int32_t>(env.now));
    EXPECT_EQ(s.GetElapsedMs(), static_cast<int32_t>(env.now) - firstKey);
    env.now += 300;
    EXPECT_EQ(s.GetElapsedMs(), static_cast<int32_t>(env.now) - firstKey);
    EXPECT_EQ(s.m_nSpeedThreshold, 25);
    EXPECT_NEAR(s.m_dAccThreshold, 0.82, 1e-9);
    EXPECT_EQ(History().GetLessonInfo().GetCheckpoint(), 2 * kRunLength);
    EXPECT_TRUE(s.IsRunning());

    // The placement started over takes its checkpoints from the first again.
    s.Restart();
    EXPECT_EQ(History().GetLessonInfo().GetCheckpoint(), kRunLength);
    EXPECT_EQ(s.GetPosition(), 0);
}

TEST_F(SessionStart, PlacementThresholds)
{
    struct Case {
        const char* name;
        int docMode;
        int speedThreshold;
        double accuracyThreshold;
        double accuracy;
        int awpm;
        bool passes;
        int speedAfter;
        double accuracyAfter;
    };
    const std::vector<Case> cases = {
        {"standard: both met exactly", 0, 20, 0.8, 0.8, 20, true, 25, 0.82},
        {"standard: 41 of 50 meets 0.8 + 0.02", 0, 25, 0.8 + 0.02, 41.0 / 50.0, 25, true, 30, 0.84},
        {"standard: one below the speed", 0, 25, 0.82, 1.0, 24, false, 25, 0.82},
        {"standard: below the accuracy", 0, 25, 0.82, 0.81, 90, false, 25, 0.82},
        {"ten-key: both met exactly", 1, 150, 0.8, 0.8, 150, true, 170, 0.83},
        {"ten-key: one below the speed", 1, 170, 0.83, 1.0, 169, false, 170, 0.83},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClsRmBase s;
        s.m_nDocMode = c.docMode;
        s.m_nSpeedThreshold = c.speedThreshold;
        s.m_dAccThreshold = c.accuracyThreshold;
        s.SetAccuracy(c.accuracy);
        s.SetAdjustedWpm(c.awpm);
        EXPECT_EQ(s.CheckAssessmentStage(), c.passes);
        EXPECT_EQ(s.m_nSpeedThreshold, c.speedAfter);
        EXPECT_NEAR(s.m_dAccThreshold, c.accuracyAfter, 1e-9);
    }
}

TEST_F(SessionStart, PlacementLevelsByStagesPassed)
{
    // The standard keyboard's entry point of each level: position, and the
    // profile's level there.
    struct Entry {
        int position;
        int profileLevel;
    };
    const Entry entries[8] = {{1, 0}, {3, 0}, {7, 0}, {10, 0}, {11, 1}, {13, 1}, {14, 1}, {25, 2}};
    // Stages passed, the level they give (9 and more give the top level) and
    // the clip that tells the learner.
    struct Case {
        int stages;
        int level;
        const char* clip;
    };
    const std::vector<Case> cases = {
        {-1, 0, "009_lesson"}, {0, 0, "009_lesson"}, {1, 0, "009_lesson"}, {2, 1, "009_lesson"},
        {3, 2, "009_lesson"},  {4, 3, "009_lesson"}, {5, 4, "010_lesson"}, {6, 5, "010_lesson"},
        {7, 6, "010_lesson"},  {8, 7, "011_lesson"}, {9, 7, "011_lesson"}, {10, 7, "011_lesson"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("stages " + std::to_string(c.stages));
        NewLearner(0);
        CClsRmBase s;
        s.Begin();
        s.BeginTyping();
        Clips();
        s.m_nStage = c.stages;
        s.EndAssessment();
        EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
        EXPECT_EQ(History().GetSyllabusPos(), entries[c.level].position);
        EXPECT_EQ(doc->GetProfile().GetLevel(0), entries[c.level].profileLevel);
        EXPECT_EQ(Clips(), std::vector<std::string>{c.clip});
    }

    // Without the spoken comments the level is set in silence.
    CSettings::SharedDefaultBits()[13] = 0;
    NewLearner(0);
    CClsRmBase s;
    s.m_nStage = 4;
    s.EndAssessment();
    EXPECT_EQ(History().GetSyllabusPos(), entries[3].position);
    EXPECT_EQ(Clips(), std::vector<std::string>{});
}

// --- Starting a syllabus lesson over after a game ---

TEST_F(SessionStart, StartOverAfterAGame)
{
    struct Case {
        const char* name;
        int position;
        int item;
        bool builder;
        std::function<void(SessionStart&)> setup;
        int positionAfter;
        int itemAfter;
    };
    const std::vector<Case> cases = {
        {"back over the proficiency lesson and the drill to the lesson before", 2, 6, false, nullptr, 2, 3},
        {"back to the introduction", 2, 3, false, nullptr, 2, 0},
        {"from an introduction to the evaluation of the position before", 2, 0, false, nullptr, 1, 5},
        {"after a proficiency builder: three items back, then over the drills", 3, 7, true, nullptr, 3, 3},
        {"a lesson that cannot be read ends the walk", 2, 6, false,
         [](SessionStart& t) { t.files.Remove(LessonDefinitionFileName(FirstLessonNumber(0, 2) + 4)); }, 2, 4},
        {"a drill at the very first item: a step that goes nowhere ends the walk", 1, 0, false,
         [](SessionStart& t) { t.PutItem(1, 0, kDrill); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup)
            c.setup(*this);
        SetProgress(c.position, c.item, c.builder);
        doc->SetResultFlag(true);
        app->StartOverGameAfterCompletion();
        EXPECT_EQ(History().GetSyllabusPos(), c.positionAfter);
        EXPECT_EQ(History().GetCurrentLessonNumber(0), c.itemAfter);
        EXPECT_FALSE(History().InProficiencyBuilder(0));
        EXPECT_FALSE(doc->GetResultFlag());
        if (c.setup) {
            // The fixture's syllabus again for the next case.
            PutItem(2, 4, kDrill);
            PutItem(1, 0, kIntro);
        }
    }
}

TEST_F(SessionStart, StartOverOfANewLearnerStaysAtTheStart)
{
    ASSERT_TRUE(doc->GetProfile().IsFreshStart());
    doc->SetResultFlag(true);
    app->StartOverGameAfterCompletion();
    EXPECT_EQ(History().GetSyllabusPos(), 0);
    EXPECT_EQ(History().GetCurrentLessonNumber(0), 0);
    EXPECT_FALSE(doc->GetResultFlag());

    // Elsewhere than on the syllabus lesson screen nothing moves.
    SetProgress(2, 6);
    doc->SetResultFlag(true);
    app->SetWhereFrom("FROMGAMEHALL");
    app->StartOverGameAfterCompletion();
    EXPECT_EQ(History().GetCurrentLessonNumber(0), 6);
    EXPECT_TRUE(doc->GetResultFlag());
}

// --- Starts ---

TEST_F(SessionStart, StartsByWhereTheLessonComesFrom)
{
    struct Case {
        const char* name;
        const char* whereFrom;
        std::function<void(SessionStart&)> setup;
        std::function<void(SessionStart&, CClsRmBase&)> check;
    };
    const std::vector<Case> cases = {
        {"the syllabus lesson screen prepares the lesson due", "FROMLESSON",
         [](SessionStart& t) { t.SetProgress(2, 3); },
         [](SessionStart& t, CClsRmBase& s) {
             EXPECT_EQ(Str(s.GetText()), "fj dk P2I3");
             EXPECT_EQ(Str(t.Lesson().GetTitle()), "P2I3");
             EXPECT_EQ(t.Lesson().GetLessonType(), 3);
             EXPECT_FALSE(s.IsAssessmentMode());
         }},
        {"a new learner on the syllabus lesson screen takes the placement", "FROMLESSON", nullptr,
         [](SessionStart&, CClsRmBase& s) {
             EXPECT_TRUE(s.IsAssessmentMode());
             EXPECT_EQ(Str(s.GetText()), PlacementText(kStandardRun));
         }},
        {"practice: type 3, no stop on errors, Backspace as the user says (allowed)", "FROMPRACTICE",
         [](SessionStart& t) {
             t.SetLesson("practice text", 0).SetAccuracyGoal(100);
             t.doc->GetSettings().SetBackspaceDisabled(false);
         },
         [](SessionStart& t, CClsRmBase& s) {
             EXPECT_EQ(Str(s.GetText()), "practice text");
             EXPECT_EQ(t.Lesson().GetLessonType(), 3);
             EXPECT_FALSE(t.Lesson().IsStopOnError());
             EXPECT_FALSE(t.Lesson().IsBackspaceDisabled());
             EXPECT_FALSE(s.IsAssessmentMode());
         }},
        {"practice: Backspace as the user says (refused)", "FROMPRACTICE",
         [](SessionStart& t) {
             t.SetLesson("practice text", 0);
             t.doc->GetSettings().SetBackspaceDisabled(true);
         },
         [](SessionStart& t, CClsRmBase&) { EXPECT_TRUE(t.Lesson().IsBackspaceDisabled()); }},
        {"a past lesson is typed as a replay", "FROMHISTORY",
         [](SessionStart& t) {
             t.SetProgress(2, 3);
             t.SetLesson("typed before");
         },
         [](SessionStart& t, CClsRmBase& s) {
             EXPECT_EQ(Str(s.GetText()), "typed before");
             EXPECT_TRUE(t.Lesson().IsHistoryReplay());
             EXPECT_EQ(t.History().GetCurrentLessonNumber(0), 3) << "the syllabus is left alone";
         }},
        {"the games hall makes the game's lesson current", "FROMGAMEHALL",
         [](SessionStart& t) { t.SetLesson("not the game's"); },
         [](SessionStart& t, CClsRmBase&) {
             EXPECT_EQ(t.Lesson().GetLessonType(), 6);
             EXPECT_TRUE(t.Lesson().IsTimed());
         }},
        {"the games hall without a logged-in user keeps the current lesson", "FROMGAMEHALL",
         [](SessionStart& t) {
             t.doc->Logout();
             t.SetLesson("kept as it is", 4);
         },
         [](SessionStart& t, CClsRmBase& s) {
             EXPECT_EQ(Str(s.GetText()), "kept as it is");
             EXPECT_EQ(t.Lesson().GetLessonType(), 4);
             EXPECT_FALSE(t.Lesson().IsTimed());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app->SetWhereFrom("FROMLESSON");
        NewLearner(0);
        if (c.setup)
            c.setup(*this);
        app->SetWhereFrom(c.whereFrom);
        session = std::make_unique<CClsRmBase>();
        session->SetGameKind(6);
        session->Begin();
        EXPECT_EQ(session->GetState(), CClsRmBase::kStateEnded) << "Begin leaves the session waiting";
        EXPECT_TRUE(session->m_bErrorSoundOn);
        session->Start();
        EXPECT_TRUE(session->IsRunning()) << "no introduction";
        EXPECT_EQ(session->m_pLesson, &Lesson());
        c.check(*this, *session);
    }
}

TEST_F(SessionStart, TimerShownFromTheSettingsTheLessonAndTheLevel)
{
    struct Case {
        bool setting;
        int type;
        int level;
        bool timed;
        bool shown;
    };
    const std::vector<Case> cases = {
        {true, 2, 1, false, true}, {true, 3, 0, true, true},   {true, 3, 0, false, false},
        {true, 1, 2, true, false}, {false, 3, 1, true, false}, {true, 11, 2, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " at level " + std::to_string(c.level));
        doc->GetSettings().SetTimerShown(c.setting);
        doc->GetProfile().SetLevel(0, c.level);
        SetLesson("abc", c.type).m_bFlags[CLessonRecord::kFlagTimed] = c.timed ? 1 : 0;
        CClsRmBase s;
        s.LoadLesson(true);
        s.SetTimerShown(!c.shown);
        s.UpdateTimerShown();
        EXPECT_EQ(s.IsTimerShown(), c.shown);
    }
}

// --- Introductions ---

TEST_F(SessionStart, FirstIntroductionHoldsTheLessonClock)
{
    app->SetWhereFrom("FROMHISTORY");
    SetLesson("abcdef").m_bFlags[CLessonRecord::kFlagTimed] = 1;
    session = std::make_unique<CClsRmBase>();
    env.now += 5000;
    EXPECT_EQ(session->GetElapsedMs(), 5000);
    session->Begin();
    session->Start();
    EXPECT_TRUE(session->m_bClockHeld);
    env.now += 1000;
    EXPECT_EQ(session->GetElapsedMs(), 0) << "held at 0 until the first key";

    Type(Keys("ab"));
    env.now += 400;
    session->PlayIntro();  // a later introduction leaves the clock alone
    EXPECT_EQ(session->GetElapsedMs(), 500);
    EXPECT_EQ(session->GetPosition(), 0);

    // So is the placement's: its time left runs from its first key.
    app->SetWhereFrom("FROMLESSON");
    doc->GetProfile().SetFreshStart(true);
    session = std::make_unique<CClsRmBase>();
    env.now += 700;
    session->Begin();
    session->Start();
    EXPECT_TRUE(session->m_bClockHeld);
    env.now += 1000;
    EXPECT_EQ(session->GetElapsedMs(), 0);
}

TEST_F(SessionStart, TranscriptionWaitsOnItsInstructions)
{
    app->SetWhereFrom("FROMHISTORY");
    SetLesson("copy this").SetTranscription(true);
    Lesson().m_transInstr = "Copy page 4 of the guide.";
    session = std::make_unique<CClsRmBase>();
    session->Begin();
    session->Start();
    EXPECT_EQ(Str(session->m_strIntro), "Copy page 4 of the guide.");
    EXPECT_TRUE(session->m_bIntroPending);
    EXPECT_EQ(session->GetState(), CClsRmBase::kStateEnded) << "the window shows the instructions first";
    EXPECT_EQ(Type(Keys("c")), "-");
    session->NormalizeText();
    session->SetEnded();
    session->BeginTyping();
    EXPECT_EQ(Type(Keys("c")), "C");

    // An introduction of a lesson without one clears the text.
    SetLesson("plain");
    session->PlayIntro();
    EXPECT_EQ(Str(session->m_strIntro), "");
    EXPECT_FALSE(session->m_bIntroPending);
    EXPECT_TRUE(session->IsRunning());
}

// --- Dictation ---

TEST_F(SessionStart, DictationFollowsTheTypist)
{
    app->SetWhereFrom("FROMHISTORY");
    // Clips start at 0, 6 and 12 of "ab cd ef gh ij".
    SetLesson("\x1F{one}ab cd \x1F{two}ef gh \x1F{three}ij").ExtractDictationMarks();
    Lesson().SetDictation(true);
    CClsRmBase& s = Drive();
    ASSERT_EQ(Str(s.GetText()), "ab cd ef gh ij");
    EXPECT_TRUE(s.m_bIntroPending);
    EXPECT_TRUE(s.IsRunning());

    // The spoken comment on the lesson (one of 125 to 127, by the fixed
    // seed), then the first clip when typing begins.
    EXPECT_EQ(Clips(), (std::vector<std::string>{"125_lessoncomments", "one"}));

    // Each step: the key, what it gave, the clip it played, then the current
    // clip, the position and the keystrokes counted.
    struct Step {
        int key;
        char result;
        const char* played;
        int clip;
        int position;
        int keystrokes;
    };
    const std::vector<Step> steps = {
        {'a', 'C', nullptr, 0, 1, 1},      {'b', 'C', nullptr, 0, 2, 2},
        {kReplayKey, '-', "one", 0, 2, 3},  // the current clip again: counted, not judged
        {' ', 'C', nullptr, 0, 3, 4},      {'c', 'C', nullptr, 0, 4, 5},
        {'d', 'C', "two", 1, 5, 6},  // two characters before the next clip's start
        {kReplayKey, '-', "two", 1, 5, 7}, {' ', 'C', nullptr, 1, 6, 8},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.key);
        EXPECT_EQ(Type({{step.key}}), std::string(1, step.result));
        EXPECT_EQ(Clips(), step.played ? std::vector<std::string>{step.played} : std::vector<std::string>{});
        EXPECT_EQ(s.m_nDictClip, step.clip);
        EXPECT_EQ(s.GetPosition(), step.position);
        EXPECT_EQ(s.GetKeystrokeCount(), step.keystrokes);
    }
    EXPECT_EQ(Str(s.GetTypedLog()), "ab cd ");

    // A resume plays the first clip again and makes it the current one.
    s.Pause();
    s.Resume();
    EXPECT_EQ(s.m_nDictClip, 0);
    EXPECT_TRUE(s.IsRunning());
    EXPECT_EQ(Clips(), std::vector<std::string>{"one"});

    // Clip numbers below 0 play nothing; outside the list the empty name.
    EXPECT_FALSE(s.PlayDictationClip(-1));
    EXPECT_EQ(Clips(), std::vector<std::string>{});
    EXPECT_TRUE(s.PlayDictationClip(7));
    EXPECT_EQ(Clips(), std::vector<std::string>{""});

    // Over many seeds the comments are 125, 126 and 127, each of them.
    std::set<std::string> comments;
    for (uint32_t seed = 0; seed < 40; ++seed) {
        SetTutorSeedSource([seed] { return seed; });
        s.PlayDictationComment();
        for (const std::string& clip : Clips())
            comments.insert(clip);
    }
    EXPECT_EQ(comments, (std::set<std::string>{"125_lessoncomments", "126_lessoncomments", "127_lessoncomments"}));
}

TEST_F(SessionStart, DictationWithoutSpokenCommentsPlaysItsClipsOnly)
{
    CSettings::SharedDefaultBits()[13] = 0;
    doc->UserLogin();
    app->SetWhereFrom("FROMHISTORY");
    SetLesson("\x1F{one}ab cd").ExtractDictationMarks();
    Lesson().SetDictation(true);
    Drive();
    EXPECT_EQ(Clips(), std::vector<std::string>{"one"});
}

TEST_F(SessionStart, SpeedTestAnnouncesItselfOncePerRun)
{
    app->SetWhereFrom("FROMSPEED");
    SetLesson("the quick brown fox", 11);
    CClsRmBase& s = Drive();
    EXPECT_EQ(Clips(), std::vector<std::string>{"025_speedtest"});
    s.Pause();
    s.Resume();
    Drive();
    EXPECT_EQ(Clips(), std::vector<std::string>{}) << "a resume and a second speed test are silent";
}

TEST(SessionStartOnPlatform, DictationIntroductionFromTheStringTable)
{
    tutor_test::TutorPlatform platform;
    platform.WriteStrings("en", {{"lesson_dictation_intro", "Listen, then type."}});
    platform.Build();
    ASSERT_TRUE(platform.platformObject->GetStringTable()->LoadFile("strings/en/strings.xml"));
    tutor_test::TutorEnvironment env;
    CAppState::AllowRecreateForTests();
    CAppState* app = CAppState::GetInstance();
    app->SetWhereFrom("FROMHISTORY");
    CLessonRecord& lesson = app->GetDocument()->GetHistory().GetCurrentLesson();
    lesson.SetContent("ab cd");
    lesson.SetLessonType(3);
    lesson.SetDictation(true);
    {
        CClsRmBase s;
        s.Begin();
        s.Start();
        EXPECT_EQ(Str(s.m_strIntro), "Listen, then type.");
        EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    }
    CAppState::Destroy();
    CAppState::AllowRecreateForTests();
}

}  // namespace
