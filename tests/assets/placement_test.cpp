// The placement test of the built course typed key by key, as a new learner
// types it on the syllabus lesson screen: the real document, progress record
// and syllabus reader on the staged lessons, a typing session driven as the
// lesson window drives it, and a clock that moves only when a key is typed.
// Each typist keeps one pace and one pattern of wrong keys; the checkpoints
// come from the placement lesson itself, so the stages are the course's own.
// The stages the typist passes decide where the learner enters the course:
// the position and item, the profile's level, the keys known, the goal, the
// clip that tells the learner, and the lesson that comes next.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "render/sound/sound.h"
#include "tests/assets/staged_content.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/text_generators.h"
#include "tutor/tutor_random.h"
#include "tutor/typing_mode.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"

namespace {

using namespace staged_content;

constexpr int kEnter = 13;
// Time spent on the instructions before the first key: the placement's
// clocks start at the first key, so it counts for nothing.
constexpr uint32_t kReadingMs = 4000;

// Where a placement level puts the learner: the position (item 0), the key
// that becomes the last one known, the lowest goal speed and the profile's
// level there, and the clip that tells the learner.
struct Entry {
    int position;
    char key;
    int minimumGoal;
    int profileLevel;
    const char* clip;
};

Entry EntryOf(int mode, int level)
{
    static const Entry standard[8] = {
        {1, 'f', 20, 0, "009_lesson"},  {3, 'i', 20, 0, "009_lesson"},  {7, 'p', 20, 0, "009_lesson"},
        {10, ',', 20, 0, "009_lesson"}, {11, 'Y', 30, 1, "010_lesson"}, {13, '!', 30, 1, "010_lesson"},
        {14, '3', 30, 1, "010_lesson"}, {25, '/', 40, 2, "011_lesson"},
    };
    static const Entry tenKey[8] = {
        {1, '6', 100, 0, "009_lesson"}, {2, '9', 100, 0, "009_lesson"}, {3, '3', 20, 0, "009_lesson"},
        {5, '.', 150, 1, "009_lesson"}, {6, '.', 200, 2, "010_lesson"}, {6, '.', 200, 2, "010_lesson"},
        {6, '.', 200, 2, "010_lesson"}, {6, '.', 200, 2, "011_lesson"},
    };
    return mode == kModeTenKey ? tenKey[level] : standard[level];
}

// A typist: a steady speed (words a minute on the keyboard, keys a minute on
// the pad) and one key in `wrongEvery` typed wrong (0: none). Each stage's
// speed is its characters over the time from its first key to the key that
// reaches the next checkpoint, so a steady typist types every stage at that
// speed; the accuracy counts every key typed so far.
struct Typist {
    const char* name;
    int speed;
    int wrongEvery;
    // What the placement makes of it: the stages passed, the checkpoint at
    // which it ends (counted from 1; 0 when the typist reaches the end of
    // the text), and the level.
    int stages;
    int endCheckpoint;
    int level;
};

// The standard keyboard: stage k asks for an adjusted speed of 20 + 5 (k - 1)
// and an accuracy of 0.8 + 0.02 (k - 1); the course has eight checkpoints.
const std::vector<Typist> kStandardTypists = {
    // 15 wpm: accurate enough for the first stage, short of its 20 wpm.
    {"HuntAndPeck", 15, 0, 1, 1, 0},
    // Fast, but an accuracy of 0.75 is short of the first stage's 0.8.
    {"FastAndCareless", 60, 4, 0, 1, 0},
    // 33 wpm with one key in 25 wrong: about 32 adjusted, past the third
    // stage's 30 and short of the fourth's 35.
    {"SteadyBeginner", 33, 25, 4, 4, 3},
    // 60 wpm with one key in 8 wrong: fast enough throughout; the accuracy
    // (0.875 and a little above) meets the fourth stage's 0.86 and misses
    // the fifth's 0.88.
    {"QuickButSloppy", 60, 8, 4, 5, 3},
    // 75 wpm, one key in 50 wrong: every stage up to the eighth's 55 wpm and
    // 0.94, to the end of the text.
    {"Skilled", 75, 50, 8, 0, 7},
};

// The ten-key pad: stage k asks for 150 + 20 (k - 1) keys a minute and an
// accuracy of 0.8 + 0.03 (k - 1). The eighth stage asks for 1.01, more than
// any typist has: seven stages at most, level 6, which enters the course at
// the same place as level 7.
const std::vector<Typist> kTenKeyTypists = {
    {"NewToThePad", 100, 0, 1, 1, 0},
    {"FastAndCareless", 250, 4, 0, 1, 0},
    // 200 keys a minute, one in 40 wrong: 195 adjusted, past the third
    // stage's 190 and short of the fourth's 210.
    {"SteadyBeginner", 200, 40, 4, 4, 3},
    // 280 keys a minute, one in 10 wrong: 0.9 meets the fourth stage's 0.89
    // and misses the fifth's 0.92.
    {"QuickButSloppy", 280, 10, 4, 5, 3},
    // 300 keys a minute without a slip: seven stages, stopped at the eighth.
    {"Expert", 300, 0, 7, 8, 6},
};

struct Case {
    int mode;
    bool spanish;
    Typist typist;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << (c.mode == kModeTenKey ? "ten-key" : "standard") << (c.spanish ? ", Spanish, " : ", English, ")
         << c.typist.name;
}

class Placement : public testing::TestWithParam<Case> {
protected:
    Placement()
    {
        SetTutorSeedSource([this] { return seed++; });
        ClearCommonWordsPool();
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        doc = app->GetDocument();
        app->SetWhereFrom("FROMLESSON");
        env.AddUsers({"Newcomer"});
        doc->UserLogin();
        doc->ResetUser();
        doc->GetProfile().SetSpanish(GetParam().spanish);
        doc->SetMode(Mode());
    }
    ~Placement() override
    {
        session.reset();
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        SetTutorSeedSource(nullptr);
    }

    int Mode() const { return GetParam().mode; }
    CUserHistory& History() { return doc->GetHistory(); }

    // A new session driven as the lesson window drives it up to the keys.
    CClsRmBase& Drive()
    {
        session = std::make_unique<CClsRmBase>();
        tutor_test::StartAsTheLessonWindowDoes(*session);
        return *session;
    }

    // The checkpoints of the placement lesson the reader has loaded, in order.
    std::vector<int> Checkpoints()
    {
        CLessonInfo reader = History().GetLessonInfo();
        reader.ResetCheckpoints();
        std::vector<int> checkpoints;
        for (int at; (at = reader.GetCheckpoint()) >= 0; reader.NextCheckpoint())
            checkpoints.push_back(at);
        return checkpoints;
    }

    // The key the typist presses for the character at `index`: a wrong one
    // for every `wrongEvery`-th key; on the pad Enter stands for the gap
    // between two numbers, as the placement's instructions ask.
    int KeyFor(const Typist& typist, const std::string& text, size_t index) const
    {
        const char expected = text[index];
        if (typist.wrongEvery > 0 && (index + 1) % static_cast<size_t>(typist.wrongEvery) == 0)
            return expected == '5' ? '4' : '5';
        if (Mode() == kModeTenKey && (expected == ' ' || expected == '\r'))
            return kEnter;
        return static_cast<uint8_t>(expected);
    }

    // Types the text at the typist's pace until the session stops taking
    // keys; the number of keys judged.
    int TypeUntilEnded(const Typist& typist, const std::string& text)
    {
        const int perMinute = Mode() == kModeTenKey ? typist.speed : typist.speed * 5;
        const uint32_t interval = static_cast<uint32_t>(60000 / perMinute);
        int judged = 0;
        for (size_t i = 0; i < text.size() && session->IsRunning(); ++i) {
            env.now += i == 0 ? kReadingMs : interval;
            bool handled = false;
            bool correct = false;
            session->OnKey(KeyFor(typist, text, i), &handled, &correct);
            judged += handled ? 1 : 0;
        }
        return judged;
    }

    tutor_test::TutorEnvironment env;
    StagedFiles files;
    uint32_t seed = 1;
    CAppState* app = nullptr;
    CTolvaDoc* doc = nullptr;
    std::unique_ptr<CClsRmBase> session;
};

TEST_P(Placement, TypingDecidesWhereTheLearnerEntersTheCourse)
{
    const Typist& typist = GetParam().typist;
    ASSERT_TRUE(doc->GetProfile().IsFreshStart());
    ASSERT_EQ(History().GetSyllabusPos(), 0);

    // The placement lesson of the course, its checkpoints at word starts.
    CClsRmBase& s = Drive();
    ASSERT_TRUE(s.IsAssessmentMode());
    ASSERT_TRUE(s.IsRunning());
    const LessonDefinition& placement = History().GetLessonInfo().GetDefinition();
    ASSERT_EQ(Bytes(placement.characters), "diagnostic");
    EXPECT_EQ(placement.position, 0);
    const std::string text = Bytes(s.GetText());
    EXPECT_EQ(text, Bytes(placement.content)) << "the text is typed as the checkpoints were counted on it";
    const std::vector<int> checkpoints = Checkpoints();
    ASSERT_GE(checkpoints.size(), 8u) << "eight stages reach the top level";
    int previous = 0;
    for (int at : checkpoints) {
        ASSERT_GT(at, previous);
        ASSERT_LT(at, static_cast<int>(text.size()));
        EXPECT_TRUE(text[static_cast<size_t>(at) - 1] == ' ' || text[static_cast<size_t>(at) - 1] == '\r')
            << "a stage ends between two words: \"" << text.substr(static_cast<size_t>(at) - 1, 12) << "\"";
        previous = at;
    }

    app->m_pVOSound.reset();
    const int judged = TypeUntilEnded(typist, text);

    // Where the placement ended: the key that reached the checkpoint is the
    // last one judged, or the text was typed to its end.
    const int endPosition = typist.endCheckpoint == 0 ? static_cast<int>(text.size())
                                                      : checkpoints[typist.endCheckpoint - 1] + 1;
    EXPECT_EQ(s.m_nStage, typist.stages);
    EXPECT_EQ(s.GetPosition(), endPosition);
    EXPECT_EQ(judged, endPosition);
    EXPECT_EQ(s.GetState(), CClsRmBase::kStateEnded);
    EXPECT_FALSE(s.IsAssessmentMode());
    EXPECT_TRUE(History().GetCurrentLesson().IsNotKeptInHistory());
    bool handled = true;
    bool correct = false;
    s.OnKey(KeyFor(typist, text, static_cast<size_t>(endPosition) % text.size()), &handled, &correct);
    EXPECT_FALSE(handled) << "an ended placement takes no more keys";

    // Where the level puts the learner.
    const Entry entry = EntryOf(Mode(), typist.level);
    EXPECT_FALSE(doc->GetProfile().IsFreshStart());
    EXPECT_EQ(History().GetSyllabusPos(), entry.position);
    EXPECT_EQ(History().GetCurrentLessonNumber(Mode()), 0);
    EXPECT_EQ(doc->GetProfile().GetLevel(Mode()), entry.profileLevel);
    EXPECT_GE(doc->GetProfile().GetGoalSpeed(Mode()), entry.minimumGoal);
    const std::string order = Bytes(doc->GetKnownKeys().GetOrder());
    ASSERT_NE(order.find(entry.key), std::string::npos);
    EXPECT_EQ(Bytes(doc->GetKnownKeys().GetKnown()), order.substr(0, order.find(entry.key) + 1));

    // The clip in the learner's language, shipped with the course.
    const std::string clip = std::string("vo/") + (GetParam().spanish ? "sp" : "en") + "/" + entry.clip + ".ogg";
    ASSERT_TRUE(app->m_pVOSound) << clip << " did not load";
    EXPECT_EQ(Bytes(app->m_pVOSound->GetData()->GetFileName()), clip);

    // The next lesson is the first item of that position, no placement.
    CClsRmBase& next = Drive();
    EXPECT_FALSE(next.IsAssessmentMode());
    EXPECT_TRUE(next.IsRunning());
    const LessonDefinition& first = History().GetLessonInfo().GetDefinition();
    EXPECT_EQ(first.position, entry.position);
    EXPECT_EQ(first.item, 0);
    EXPECT_EQ(Bytes(History().GetCurrentLesson().GetTitle()), Bytes(first.title));
    EXPECT_FALSE(Bytes(next.GetText()).empty());
    EXPECT_EQ(doc->GetProfile().GetLevel(Mode()), entry.profileLevel);
}

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (int mode : {kModeStandard, kModeTenKey}) {
        for (bool spanish : {false, true}) {
            for (const Typist& typist : mode == kModeTenKey ? kTenKeyTypists : kStandardTypists)
                cases.push_back({mode, spanish, typist});
        }
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<Case>& info)
{
    return std::string(info.param.mode == kModeTenKey ? "TenKey" : "Standard") +
           (info.param.spanish ? "Spanish" : "English") + info.param.typist.name;
}

INSTANTIATE_TEST_SUITE_P(Typists, Placement, testing::ValuesIn(Cases()), CaseName);

}  // namespace
