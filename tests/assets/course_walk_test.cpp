// The built course walked as a learner walks it, in both typing modes, both
// languages and every age: the document's own progress record, syllabus reader and
// known keys on the staged lessons and content sets, every lesson prepared
// with its real text. Passing every evaluation leads from position 1 to the
// last level knowing every key; each item on the way loads and has a text
// made of keys the learner knows (a fixed text only of keys up to the
// position's last one in the key order), and the level changes where the
// course says. A failed evaluation starts the position over, every third
// standard position adds a proficiency builder, a weak key sends the learner
// back to review its position, and stepping back from any position lands on
// an evaluation item.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "tests/assets/staged_content.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/error_analysis.h"
#include "tutor/key_groups.h"
#include "tutor/known_keys.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/text_generators.h"
#include "tutor/tutor_random.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"

namespace {

using namespace staged_content;

constexpr int kPassAccuracy = 100;
constexpr int kPassSpeed = 500;

struct Course {
    int mode;
    bool spanish;
    int age;  // the profile's age value: 0, 1 or 2
};

// The key position that teaches a key: the coach's key groups on the
// standard keyboard; on the ten-key pad 1 to 5 in the order's runs ("456",
// "789", "123", "0", ".").
int TenKeyGroup(char c)
{
    const std::string order = "4567891230.";
    const size_t at = order.find(c);
    if (at == std::string::npos)
        return 0;
    return at < 9 ? static_cast<int>(at / 3) + 1 : static_cast<int>(at) - 5;
}

// What a learner holds after one lesson: where it was, what was typed.
struct Step {
    int position;
    int item;
    int level;
    bool evaluation;
    bool builder;  // the progress record was in a proficiency builder
    bool fromCode;
    std::string word;  // the content code word, or empty for a fixed text
    std::string known;
    std::string text;
};

class CourseWalk : public testing::TestWithParam<Course> {
protected:
    CourseWalk()
    {
        SetTutorSeedSource([this] { return seed++; });
        // A fresh run of the program: no common word taken yet.
        ClearCommonWordsPool();
        CAppState::AllowRecreateForTests();
        doc = CAppState::GetInstance()->GetDocument();
        env.AddUsers({"Walker"});
        doc->UserLogin();
        doc->ResetUser();
        doc->GetProfile().SetSpanish(GetParam().spanish);
        doc->GetProfile().Save(false);
        env.store->SetInt("m_age", GetParam().age, 0, false);
        doc->GetProfile().Load();
        EXPECT_EQ(doc->GetProfile().GetAge(), GetParam().age);
        EXPECT_EQ(doc->GetProfile().IsSpanish(), GetParam().spanish);
        doc->SetMode(Mode());
        // Placed at the first level: position 1, its first key known.
        History().SetPlacementLevel(0);
        doc->GetProfile().SetFreshStart(false);
        order = Bytes(doc->GetKnownKeys().GetOrder());
        // Every letter typed before, none badly: the coach's problem keys
        // (the words of the capitals' lessons and the proficiency builders)
        // are the most frequent letters.
        CUserStats::AnalysisRecord typed{};
        for (int i = 0; i < 26; ++i)
            typed[static_cast<size_t>(CErrorAnalysis::kLetterSpeed + i)] = 40;
        doc->GetStats().SetTotalAnalysis(0, typed.data());
    }
    ~CourseWalk() override
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        SetTutorSeedSource(nullptr);
    }

    int Mode() const { return GetParam().mode; }
    CUserHistory& History() { return doc->GetHistory(); }
    const CLessonInfo& Info() { return History().GetLessonInfo(); }
    int Position() { return History().GetSyllabusPos(); }
    int Group(char c) const { return Mode() == 1 ? TenKeyGroup(c) : GetKeyGroup(c); }
    int Level(int position) const
    {
        if (Mode() == 1)
            return position <= 4 ? 0 : position == 5 ? 1 : 2;
        return position <= 10 ? 0 : position <= 24 ? 1 : 2;
    }
    // The keys of the order up to the last one that position p teaches.
    std::string KeysUpTo(int p) const
    {
        size_t last = 0;
        for (size_t i = 0; i < order.size(); ++i) {
            if (Group(order[i]) >= 1 && Group(order[i]) <= p)
                last = i + 1;
        }
        return order.substr(0, last);
    }

    // The lesson due now, prepared as the lesson screen prepares it.
    Step Prepare()
    {
        const bool builder = History().InProficiencyBuilder(Mode());
        History().PrepareNextLesson();
        const LessonDefinition d = Info().GetDefinition();
        Step step{d.position,
                  d.item,
                  doc->GetProfile().GetLevel(Mode()),
                  d.evaluation,
                  builder,
                  d.contentFromCode,
                  d.contentFromCode ? Bytes(d.content) : std::string(),
                  Bytes(doc->GetKnownKeys().GetKnown()),
                  ""};
        History().PrepareCurrentLesson();
        step.text = Bytes(History().GetCurrentLesson().GetContent());
        return step;
    }

    // The text of a step is one the learner can type there.
    void ExpectTypeable(const Step& step)
    {
        SCOPED_TRACE("position " + std::to_string(step.position) + ", item " + std::to_string(step.item) + " (" +
                     (step.fromCode ? step.word : std::string("fixed text")) + ")");
        ASSERT_FALSE(step.text.empty()) << "no text";
        // Line breaks are carriage returns in a prepared text.
        std::string lines = step.text;
        std::replace(lines.begin(), lines.end(), '\r', '\n');
        EXPECT_EQ(FindForbiddenByte(lines), std::string::npos);
        // A fixed text: keys up to the position's last one; a generated one:
        // keys known when it was made (the last level practises them all).
        const std::string allowed = step.fromCode ? step.known : KeysUpTo(step.position);
        std::set<char> unknown;
        for (char c : step.text) {
            if (c != ' ' && c != '\n' && c != '\r' && allowed.find(c) == std::string::npos)
                unknown.insert(c);
        }
        if (step.position < LastPosition(Mode())) {
            EXPECT_TRUE(unknown.empty()) << "keys not known: \"" << std::string(unknown.begin(), unknown.end())
                                         << "\" in \"" << step.text.substr(0, 200) << "\"";
        }
        // A word rule that found no word gives the known keys as one run:
        // words are separated.
        if (step.fromCode) {
            EXPECT_NE(step.text.find_first_of(" \r\n"), std::string::npos)
                << "one run of keys: \"" << step.text.substr(0, 200) << "\"";
        }
    }

    // Lessons from here, each passed, until the position changes or the
    // learner reaches the last position; the steps taken.
    std::vector<Step> PassPosition(int accuracy = kPassAccuracy, int speed = kPassSpeed)
    {
        std::vector<Step> steps;
        const int start = Position();
        for (int guard = 0; guard < 80 && Position() == start && start < LastPosition(Mode()); ++guard) {
            steps.push_back(Prepare());
            History().RecordResult(accuracy, speed);
        }
        return steps;
    }

    tutor_test::TutorEnvironment env;
    StagedFiles files;
    uint32_t seed = 1;
    CTolvaDoc* doc = nullptr;
    std::string order;
};

TEST_P(CourseWalk, PassingEveryEvaluationLeadsToTheLastLevelKnowingEveryKey)
{
    const int last = LastPosition(Mode());
    ASSERT_FALSE(order.empty());
    std::vector<int> levelAt(static_cast<size_t>(last + 1), -1);
    for (int p = 1; p < last; ++p) {
        ASSERT_EQ(Position(), p);
        const std::vector<Step> steps = PassPosition();
        SCOPED_TRACE("position " + std::to_string(p));
        ASSERT_FALSE(steps.empty());
        // Every item in order, the evaluation last; every third standard
        // position adds a proficiency builder after it.
        const bool builder = Mode() == 0 && p % 3 == 0;
        ASSERT_EQ(steps.size(), static_cast<size_t>(ItemCount(Mode(), p)));
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step& step = steps[i];
            EXPECT_EQ(step.position, p);
            EXPECT_EQ(step.item, static_cast<int>(i));
            EXPECT_EQ(step.level, Level(p));
            ExpectTypeable(step);
        }
        EXPECT_TRUE(steps.back().evaluation);
        EXPECT_EQ(steps.back().builder, builder);
        if (builder) {
            EXPECT_TRUE(steps[steps.size() - 2].evaluation);
        }
        levelAt[static_cast<size_t>(p)] = steps.back().level;
        // The position's keys are known once it is passed.
        const std::string known = Bytes(doc->GetKnownKeys().GetKnown());
        EXPECT_EQ(known, KeysUpTo(p));
    }
    ASSERT_EQ(Position(), last);
    // The last position: the last level, every key known.
    const Step step = Prepare();
    EXPECT_EQ(step.position, last);
    EXPECT_EQ(doc->GetProfile().GetLevel(Mode()), 2);
    EXPECT_EQ(Bytes(doc->GetKnownKeys().GetKnown()), order);
    EXPECT_TRUE(Bytes(doc->GetKnownKeys().GetUnknown()).empty());
    // The levels change at standard positions 11 and 25, ten-key 5 and 6.
    for (int p = 2; p < last; ++p) {
        const bool changes = Mode() == 0 ? p == 11 : p == 5;
        EXPECT_EQ(levelAt[static_cast<size_t>(p)] != levelAt[static_cast<size_t>(p - 1)], changes) << p;
    }
}

TEST_P(CourseWalk, EveryItemOfTheLastPositionAndEveryReviewLoadsWithAText)
{
    const int last = LastPosition(Mode());
    // The reviews, told apart by their titles.
    std::set<std::string> reviewTitles;
    for (int k = 0; k < kReviewCount; ++k) {
        CLessonInfo review;
        ASSERT_TRUE(review.Load((Mode() == 0 ? kStandardReviewFirst : kTenKeyReviewFirst) + k));
        reviewTitles.insert(Bytes(review.GetTitle()));
    }
    ASSERT_EQ(reviewTitles.size(), static_cast<size_t>(kReviewCount));
    History().SetPlacementLevel(Mode() == 0 ? 7 : 6);
    History().SetSyllabusPos(static_cast<short>(last));
    doc->GetKnownKeys().AddKey(order.back());
    // Item 0, then items drawn at random, and every fifth lesson a review.
    std::set<int> items;
    std::set<std::string> reviews;
    const int itemCount = ItemCount(Mode(), last);
    for (int round = 0; round < 600 && (static_cast<int>(items.size()) < itemCount || reviews.size() < 3); ++round) {
        const Step step = Prepare();
        EXPECT_EQ(step.level, 2);
        ExpectTypeable(step);
        const std::string title = Bytes(Info().GetTitle());
        if (reviewTitles.count(title) != 0)
            reviews.insert(title);
        else
            items.insert(step.item);
        History().RecordResult(kPassAccuracy, kPassSpeed);
    }
    EXPECT_EQ(static_cast<int>(items.size()), itemCount);
    EXPECT_EQ(reviews.size(), reviewTitles.size());
}

TEST_P(CourseWalk, AFailedEvaluationStartsThePositionOver)
{
    std::vector<Step> steps;
    for (int i = 0; i < ItemCount(Mode(), 1); ++i) {
        steps.push_back(Prepare());
        if (i + 1 < ItemCount(Mode(), 1)) {
            EXPECT_TRUE(History().RecordResult(kPassAccuracy, kPassSpeed));
        }
    }
    ASSERT_TRUE(steps.back().evaluation);
    // Too slow and too many errors: the same position from its first item.
    EXPECT_FALSE(History().RecordResult(50, 0));
    EXPECT_FALSE(History().GetEvaluationFlag());
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(History().GetCurrentLessonNumber(Mode()), 0);
    const Step again = Prepare();
    EXPECT_EQ(again.position, 1);
    EXPECT_EQ(again.item, 0);
    ExpectTypeable(again);
}

// Proficiency builders belong to the standard keyboard's course.
class StandardCourseWalk : public CourseWalk { };

TEST_P(StandardCourseWalk, AWeakKeyInAProficiencyBuilderSendsTheLearnerBackToReviewIt)
{
    // Up to position 6, then its lessons passed up to the builder.
    for (int p = 1; p < 6; ++p)
        PassPosition();
    ASSERT_EQ(Position(), 6);
    std::vector<Step> steps;
    while (!History().InProficiencyBuilder(0)) {
        steps.push_back(Prepare());
        History().RecordResult(kPassAccuracy, kPassSpeed);
        ASSERT_LT(steps.size(), 20u);
    }
    ASSERT_TRUE(steps.back().evaluation);
    // The builder is an evaluation item of its own; "a" was typed badly.
    const Step builder = Prepare();
    EXPECT_TRUE(builder.evaluation);
    EXPECT_TRUE(builder.builder);
    ExpectTypeable(builder);
    CUserStats::AnalysisBlock block{};
    block[CErrorAnalysis::kLetterAccuracy] = 10;  // "a", taught at position 1
    doc->GetStats().SetLastAnalysis(0, block.data());
    EXPECT_FALSE(History().RecordResult(kPassAccuracy, kPassSpeed));
    EXPECT_TRUE(History().IsRemedial(0));
    EXPECT_EQ(History().GetHoldSyllPos(), 6);
    EXPECT_EQ(Position(), 1);
    doc->GetStats().SetLastAnalysis(0, CUserStats::AnalysisBlock{}.data());
    // The review walks position 1 again; its evaluation ends it after the
    // held position, with the keys known before kept.
    const std::string known = Bytes(doc->GetKnownKeys().GetKnown());
    const std::vector<Step> review = PassPosition();
    ASSERT_FALSE(review.empty());
    for (const Step& step : review) {
        EXPECT_EQ(step.position, 1);
        ExpectTypeable(step);
    }
    EXPECT_FALSE(History().IsRemedial(0));
    EXPECT_EQ(History().GetHoldSyllPos(), 0);
    EXPECT_EQ(Position(), 7);
    EXPECT_EQ(Bytes(doc->GetKnownKeys().GetKnown()).substr(0, known.size()), known);
}

TEST_P(CourseWalk, SteppingBackLandsOnTheEvaluationOfThePositionBefore)
{
    // From position 1 the learner stays there: the placement test before it
    // is only for a fresh start.
    History().SetSyllabusPos(1);
    History().StepBack();
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(History().GetCurrentLessonNumber(Mode()), 0);
    for (int p = 2; p <= LastPosition(Mode()); ++p) {
        SCOPED_TRACE("from position " + std::to_string(p));
        History().SetSyllabusPos(static_cast<short>(p));
        History().StepBack();
        EXPECT_TRUE(Info().IsEvaluation());
        EXPECT_EQ(Info().GetDefinition().position, p - 1);
        EXPECT_EQ(Info().GetDefinition().item, History().GetCurrentLessonNumber(Mode()));
    }
}

std::string CourseName(const testing::TestParamInfo<Course>& info)
{
    return std::string(info.param.mode == 0 ? "Standard" : "TenKey") + (info.param.spanish ? "Spanish" : "English") +
           "Age" + std::to_string(info.param.age);
}

std::vector<Course> Courses(std::vector<int> modes)
{
    std::vector<Course> courses;
    for (int mode : modes) {
        for (bool spanish : {false, true}) {
            for (int age = 0; age <= 2; ++age)
                courses.push_back({mode, spanish, age});
        }
    }
    return courses;
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseWalk, testing::ValuesIn(Courses({0, 1})), CourseName);
INSTANTIATE_TEST_SUITE_P(Courses, StandardCourseWalk, testing::ValuesIn(Courses({0})), CourseName);

}  // namespace
