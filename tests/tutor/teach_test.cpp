// The coach: key groups, the verdict by level, goals and teaching pace, the
// feedback built from a fixture phrase set, the problem lesson from the last
// lesson's analysis and the problem keys from the cumulative one.
#include "tutor/teach.h"

#include <gtest/gtest.h>

#include <set>

#include <string>
#include <vector>

#include "tests/tutor/tutor_document_fake.h"
#include "tutor/error_analysis.h"
#include "tutor/user_stats.h"

namespace {

using tutor_test::Str;

const std::string kStandardOrder = "fjdksla;eighru'tyqwopvbnmzxc,.HJKLYEAR?!1234567890/";
const std::string kTenKeyOrder = "456789123.0";

using tutor_test::CoachPhraseSet;

class Teach : public testing::Test {
protected:
    Teach()
    {
        files.Put(CContentSet::FileName(CTeach::kPhraseSet, false), CoachPhraseSet());
        files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false), kStandardOrder + "\a" + kTenKeyOrder + "\a");
    }

    std::shared_ptr<CTeach> Coach() { return CTeach::Create(&stats, &document); }

    // The last lesson's accuracy of each listed key.
    void SetLastAccuracies(const std::vector<std::pair<char, int>>& accuracies)
    {
        CUserStats::AnalysisBlock block{};
        for (const auto& [key, accuracy] : accuracies) {
            const CKeyEntry& entry = LookupKey(GetStyle1KeyTable(), static_cast<unsigned char>(key));
            int base = CErrorAnalysis::kMarkAccuracy;
            if (key >= 'a' && key <= 'z')
                base = CErrorAnalysis::kLetterAccuracy;
            else if (key >= 'A' && key <= 'Z')
                base = CErrorAnalysis::kCapitalAccuracy;
            else if (key >= '0' && key <= '9')
                base = CErrorAnalysis::kDigitAccuracy;
            block[static_cast<size_t>(base + entry.classIndex)] = accuracy;
        }
        stats.SetLastAnalysis(0, block.data());
    }

    // The cumulative accuracy of typed small letters (their speed not 0).
    void SetTotalAccuracies(const std::vector<std::pair<char, int>>& accuracies)
    {
        CUserStats::AnalysisRecord record{};
        for (const auto& [letter, accuracy] : accuracies) {
            record[static_cast<size_t>(CErrorAnalysis::kLetterSpeed + letter - 'a')] = 40;
            record[static_cast<size_t>(CErrorAnalysis::kLetterAccuracy + letter - 'a')] = accuracy;
        }
        stats.SetTotalAnalysis(document.GetMode(), record.data());
    }

    void Know(int count)
    {
        document.profile.SetKeysKnown(0, count);
        document.knownKeys.Setup(0, 3);
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CUserStats stats;
};

TEST_F(Teach, KeyGroups)
{
    const std::pair<char, int> cases[] = {{'a', 1}, {';', 2}, {'\'', 4}, {'O', 11}, {'Q', 12}, {'?', 13},   {'5', 15},
                                          {'~', 0}, {' ', 0}, {'j', 2},  {'"', 13}, {'/', 24}, {'\xF1', 0}, {'\n', 0}};
    for (const auto& [c, group] : cases)
        EXPECT_EQ(CTeach::GetKeyGroup(c), group) << c;
}

TEST_F(Teach, VerdictsByLevelGoalsAndPace)
{
    struct Case {
        int level;
        int goalSpeed;
        int goalAccuracy;
        int pace;
        int accuracy;
        int speed;
        int verdict;
    };
    const Case cases[] = {
        // Below level 2 only the accuracy counts.
        {0, 20, 90, 0, 85, 10, 2},
        {0, 20, 90, 0, 84, 99, 0},
        {0, 20, 90, 1, 85, 10, 3},
        {0, 20, 90, 1, 84, 10, 0},
        {0, 20, 90, 2, 85, 10, 3},
        {0, 20, 90, 2, 84, 10, 2},
        // Level 2: target 84, score 78, the first test at 76.
        {2, 40, 95, 0, 90, 30, 2},
        // Level 2 with a target above 100: verdict 1 between the tests.
        {2, 200, 100, 0, 100, 180, 1},
        {2, 200, 100, 0, 100, 200, 2},
        {2, 200, 100, 0, 100, 100, 0},
        {2, 200, 100, 2, 100, 180, 2},
        {2, 200, 100, 1, 100, 250, 3},
    };
    for (const Case& c : cases) {
        document.LoadProfile(
            {{"m_level[0]", c.level}, {"m_goalSpeed[0]", c.goalSpeed}, {"m_goalAcc[0]", c.goalAccuracy}});
        document.LoadSettings({{"m_TeachingPace", c.pace}});
        TSharedString feedback;
        const std::shared_ptr<CTeach> coach = Coach();
        EXPECT_EQ(coach->Evaluate(feedback, c.accuracy, c.speed, c.speed, 0), c.verdict)
            << "level " << c.level << " goals " << c.goalSpeed << "/" << c.goalAccuracy << " pace " << c.pace
            << " accuracy " << c.accuracy << " speed " << c.speed;
        EXPECT_EQ(coach->GetVerdict(), c.verdict);
        EXPECT_EQ(coach->GetGoalSpeed(), c.goalSpeed);
        EXPECT_EQ(coach->GetGoalAccuracy(), c.goalAccuracy);
    }
}

// On the pad speeds are keys a minute: a fifth of them weighs in the blend
// as words do on the keyboard. A lost game typed quickly at 25 percent is no
// success, and a good pad lesson is one.
TEST_F(Teach, TenKeySpeedsWeighAsWords)
{
    struct Case {
        int accuracy;
        int speed;  // keys a minute
        int verdict;
    };
    // Goal 130 keys a minute at 90 percent: target 5 + 72 = 77.
    const Case cases[] = {{25, 400, 0}, {25, 1000, 0}, {95, 150, 2}, {88, 140, 2}, {70, 200, 0}};
    for (const Case& c : cases) {
        document.SetSettings(1, 1);
        document.LoadProfile({{"m_Mode", 1}, {"m_level[1]", 2}, {"m_goalSpeed[1]", 130}, {"m_goalAcc[1]", 90}});
        TSharedString feedback;
        EXPECT_EQ(Coach()->Evaluate(feedback, c.accuracy, c.speed, c.speed, 10), c.verdict)
            << c.accuracy << " percent at " << c.speed << " keys a minute";
    }
}

// A pad learner is judged as a keyboard learner at a fifth of the goal and
// of the speed, at every pace: the verdicts span on the pad what they span on
// the keyboard. (Verdict 1 needs a target above 100, which no goal of the pad,
// 400 keys a minute at the most, reaches; nor does a keyboard goal up to 100
// words a minute.)
TEST_F(Teach, APadLessonIsJudgedAsAKeyboardLessonAtAFifthOfItsSpeeds)
{
    std::set<int> padVerdicts;
    for (int pace = 0; pace <= 2; ++pace) {
        for (int goal = 80; goal <= 400; goal += 40) {
            for (int goalAccuracy : {80, 95}) {
                for (int accuracy = 0; accuracy <= 100; accuracy += 20) {
                    for (int speed = 0; speed <= 1000; speed += 100) {
                        TSharedString feedback;
                        document.SetSettings(1, 1);
                        document.LoadSettings({{"m_Mode", 1}, {"m_TeachingPace", pace}});
                        document.LoadProfile({{"m_Mode", 1},
                                              {"m_level[1]", 2},
                                              {"m_goalSpeed[1]", goal},
                                              {"m_goalAcc[1]", goalAccuracy}});
                        const int pad = Coach()->Evaluate(feedback, accuracy, speed, speed, 0);
                        document.SetSettings(0, 1);
                        document.LoadSettings({{"m_Mode", 0}, {"m_TeachingPace", pace}});
                        document.LoadProfile({{"m_Mode", 0},
                                              {"m_level[0]", 2},
                                              {"m_goalSpeed[0]", goal / 5},
                                              {"m_goalAcc[0]", goalAccuracy}});
                        const int keyboard = Coach()->Evaluate(feedback, accuracy, speed / 5, speed / 5, 0);
                        ASSERT_EQ(pad, keyboard) << "pace " << pace << " goal " << goal << "/" << goalAccuracy
                                                 << " accuracy " << accuracy << " speed " << speed;
                        padVerdicts.insert(pad);
                    }
                }
            }
        }
    }
    EXPECT_EQ(padVerdicts, (std::set<int>{0, 2, 3}));
}

TEST_F(Teach, FeedbackIsTheRemarkAndTheFivePatterns)
{
    const std::shared_ptr<CTeach> coach = Coach();
    TSharedString feedback;
    EXPECT_EQ(coach->Evaluate(feedback, 95, 31, 29, 1), 2);  // level 0, goal accuracy 90
    const std::string text = Str(feedback);
    ASSERT_EQ(text.rfind("R", 0), 0u) << text;
    const int remark = std::stoi(text.substr(1));
    EXPECT_GE(remark, 26);
    EXPECT_LE(remark, 27);
    EXPECT_EQ(text.substr(text.find(' ') + 1), "Accuracy 95%. Speed 31 wpm. 1 error. Adjusted 29 wpm.");
    EXPECT_EQ(coach->GetErrors(), 1);
    EXPECT_EQ(coach->GetSpeed(), 31);
    EXPECT_EQ(coach->GetAdjustedSpeed(), 29);
    EXPECT_EQ(coach->GetAccuracy(), 95);

    // Ten-key mode names its own speed; any error count but 1 takes entry 4.
    document.SetSettings(1, 1);
    coach->Evaluate(feedback, 95, 120, 110, 0);
    EXPECT_NE(Str(feedback).find("Accuracy 95%. Keys 120 kpm. 0 errors. Adjusted 110 kpm."), std::string::npos);
}

TEST_F(Teach, ASpeedOfOneTakesTheSingularUnit)
{
    struct Case {
        const char* what;
        int mode;
        int speed;
        int adjusted;
        size_t entries;  // of the phrase set
        const char* sentences;
    } const cases[] = {
        {"both 1", 0, 1, 1, 38, "Speed 1 word/min. 0 errors. Adjusted 1 word/min."},
        {"the speed 1", 0, 1, 0, 38, "Speed 1 word/min. 0 errors. Adjusted 0 wpm."},
        {"the adjusted speed 1", 0, 2, 1, 38, "Speed 2 wpm. 0 errors. Adjusted 1 word/min."},
        {"on the pad", 1, 1, 1, 38, "Keys 1 key/min. 0 errors. Adjusted 1 key/min."},
        {"a set without the singular units", 0, 1, 1, 36, "Speed 1 wpm. 0 errors. Adjusted 1 wpm."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        files.Put(CContentSet::FileName(CTeach::kPhraseSet, false), CoachPhraseSet("Accuracy %d%%. ", c.entries));
        document.contentSet.ClearCache();
        document.SetSettings(c.mode, 1);
        TSharedString feedback;
        Coach()->Evaluate(feedback, 95, c.speed, c.adjusted, 0);
        const std::string text = Str(feedback);
        EXPECT_EQ(text.substr(text.find("Accuracy 95%. ") + 14), c.sentences);
    }
}

TEST_F(Teach, RemarksComeFromTheVerdictsRange)
{
    struct Case {
        int pace;
        int accuracy;
        int first;
        int last;
    };
    // Level 0, goal accuracy 90: 85 and up is 2 (3 from pace 1), below is 0.
    const Case cases[] = {{0, 95, 26, 27}, {1, 95, 28, 31}, {0, 50, 14, 19}};
    for (const Case& c : cases) {
        document.LoadSettings({{"m_TeachingPace", c.pace}});
        std::vector<bool> seen(32);
        for (int k = 0; k < 60; ++k) {
            TSharedString feedback;
            Coach()->Evaluate(feedback, c.accuracy, 20, 20, 0);
            const int remark = std::stoi(Str(feedback).substr(1));
            ASSERT_GE(remark, c.first);
            ASSERT_LE(remark, c.last);
            seen[static_cast<size_t>(remark)] = true;
        }
        for (int i = c.first; i <= c.last; ++i)
            EXPECT_TRUE(seen[static_cast<size_t>(i)]) << "remark " << i << " never drawn";
    }
}

TEST_F(Teach, ProficiencyBuilderRemarksAndAFailedEvaluation)
{
    TSharedString feedback;
    document.proficiencyBuilder = true;
    EXPECT_EQ(Coach()->Evaluate(feedback, 95, 20, 20, 0), 2);
    EXPECT_EQ(Str(feedback).rfind("Good job.Accuracy 95%.", 0), 0u) << Str(feedback);
    document.LoadSettings({{"m_TeachingPace", 1}});
    EXPECT_EQ(Coach()->Evaluate(feedback, 95, 20, 20, 0), 3);
    EXPECT_EQ(Str(feedback).rfind("Don't get discouraged.", 0), 0u) << "verdict 3 is not verdict 2";
    // A Spanish learner reads them in Spanish.
    document.LoadProfile({{"m_bSpanish", 1}});
    EXPECT_EQ(Coach()->Evaluate(feedback, 95, 20, 20, 0), 3);
    EXPECT_EQ(Str(feedback).rfind("No se desanime.", 0), 0u) << Str(feedback);
    document.LoadSettings({{"m_TeachingPace", 0}});
    EXPECT_EQ(Coach()->Evaluate(feedback, 95, 20, 20, 0), 2);
    EXPECT_EQ(Str(feedback).rfind("Buen trabajo.", 0), 0u) << Str(feedback);
    document.LoadSettings({{"m_TeachingPace", 1}});
    document.LoadProfile({{"m_bSpanish", 0}});

    // After a failed evaluation the remark is one of verdict 0's, while the
    // verdict returned stays the one computed.
    document.proficiencyBuilder = false;
    document.evaluationFlag = false;
    const std::shared_ptr<CTeach> coach = Coach();
    EXPECT_EQ(coach->Evaluate(feedback, 95, 20, 20, 0), 3);
    EXPECT_EQ(coach->GetVerdict(), 3);
    const int remark = std::stoi(Str(feedback).substr(1));
    EXPECT_GE(remark, 14);
    EXPECT_LE(remark, 19);
}

TEST_F(Teach, APatternThatDoesNotFitGivesNothingOfItsOwn)
{
    files.Put(CContentSet::FileName(CTeach::kPhraseSet, false), CoachPhraseSet("Accuracy %5d%%. %n"));
    document.contentSet.ClearCache();
    file_test::LogLines log;
    TSharedString feedback;
    Coach()->Evaluate(feedback, 95, 31, 29, 2);
    EXPECT_EQ(Str(feedback).substr(Str(feedback).find(' ') + 1), "Speed 31 wpm. 2 errors. Adjusted 29 wpm.");
    EXPECT_TRUE(log.Has("CTeach::BuildFeedback: the pattern \"Accuracy %5d%%. %n\" is refused")) << log.Text();
}

TEST_F(Teach, NoDocumentNoVerdict)
{
    TSharedString feedback = "old";
    const std::shared_ptr<CTeach> coach = CTeach::Create(&stats, nullptr);
    EXPECT_EQ(coach->Evaluate(feedback, 100, 50, 50, 0), 0);
    EXPECT_EQ(Str(feedback), "");
    EXPECT_EQ(coach->FindProblemLesson(25), 0);
    EXPECT_EQ(coach->shared_from_this(), coach);
}

TEST_F(Teach, FindProblemLesson)
{
    struct Case {
        const char* what;
        int mode;
        int known;  // keys of the order
        std::vector<std::pair<char, int>> accuracies;
        int limit;
        int result;
    };
    const Case cases[] = {
        {"the worst key below 30 percent", 0, 8, {{'f', 25}, {'j', 20}, {'k', 28}}, 25, 2},
        {"a tie keeps the earlier key", 0, 8, {{'f', 20}, {'j', 20}}, 25, 1},
        {"a group equal to the limit is passed over", 0, 8, {{'f', 25}, {'j', 20}}, 2, 1},
        {"every key at 30 percent or better", 0, 8, {{'f', 30}, {'j', 95}}, 25, 0},
        {"no accuracy never counts", 0, 8, {{'f', 0}, {'j', -5}}, 25, 0},
        {"keys not known are not looked at", 0, 2, {{'d', 5}}, 25, 0},
        {"capitals, marks and digits", 0, 51, {{'H', 20}, {'?', 10}, {'1', 15}}, 25, 13},
        {"ten-key mode", 1, 11, {{'4', 5}}, 25, 0},
    };
    for (const Case& c : cases) {
        document.SetSettings(c.mode, 1);
        document.profile.SetKeysKnown(c.mode, c.known);
        document.knownKeys.Setup(c.mode, 3);
        SetLastAccuracies(c.accuracies);
        EXPECT_EQ(Coach()->FindProblemLesson(static_cast<int16_t>(c.limit)), c.result) << c.what;
    }
}

TEST_F(Teach, FindProblemLessonSetsUpEmptyKnownKeysAndSkipsLatinOne)
{
    // A key order with a Latin-1 letter first: it has no counters of its
    // own and no group, whatever the counters of the table's zero entry say.
    files.Put(CContentSet::FileName(CKnownKeys::kKeyOrderSet, false),
              "\xF1\xE7" + kStandardOrder + "\a" + kTenKeyOrder + "\a");
    document.contentSet.ClearCache();
    Know(3);
    EXPECT_EQ(Str(document.knownKeys.GetKnown()), "\xF1\xE7"
                                                  "f");
    SetLastAccuracies({{'a', 5}, {'f', 25}});
    EXPECT_EQ(Coach()->FindProblemLesson(25), 1);

    // No keys known: they are set up for the standard keyboard at the
    // user's level there (30 keys at level 1).
    document.profile.SetKeysKnown(0, 0);
    document.knownKeys.Setup(0, 3);
    document.LoadProfile({{"m_level[0]", 1}});
    SetLastAccuracies({{'l', 12}, {'y', 3}});
    EXPECT_EQ(Coach()->FindProblemLesson(25), 6);
    EXPECT_EQ(document.knownKeys.GetKnown().Length(), 30);
}

TEST_F(Teach, GetProblemKeys)
{
    struct Case {
        const char* what;
        std::vector<std::pair<char, int>> accuracies;
        const char* keys;
    };
    const Case cases[] = {
        // "e" at 1 percent keeps its bare weight 1305, below "t" at 50 (902 x 75).
        {"0 or 1 percent keep the bare weight", {{'e', 1}, {'t', 50}}, "te"},
        {"2 percent weighs 1305 x 99", {{'e', 2}, {'t', 50}}, "et"},
        {"0 percent too", {{'e', 0}, {'q', 0}}, "eq"},
        {"at most seven",
         {{'a', 50}, {'b', 50}, {'c', 50}, {'d', 50}, {'e', 50}, {'f', 50}, {'g', 50}, {'h', 50}},
         "eahdcfg"},
        // 23 x (100 - 70) = 30 x (100 - 77).
        {"a tie goes to the earlier letter", {{'x', 154}, {'j', 140}}, "jx"},
        {"none typed", {}, ""},
        {"an accuracy over 200 percent is no problem", {{'e', 250}, {'t', 50}}, "t"},
    };
    for (const Case& c : cases) {
        SetTotalAccuracies(c.accuracies);
        EXPECT_EQ(Str(Coach()->GetProblemKeys(3)), c.keys) << c.what;
    }
    SetTotalAccuracies({{'e', 50}});
    EXPECT_EQ(Str(Coach()->GetProblemKeys(1)), "") << "only selector 3 is in use";

    // Among the keys a learner knows: the worst of those, however badly
    // the others went.
    SetTotalAccuracies({{'e', 90}, {'t', 10}, {'o', 10}, {'k', 60}, {'d', 80}});
    EXPECT_EQ(Str(Coach()->GetProblemKeys(3)), "toedk");
    EXPECT_EQ(Str(Coach()->GetProblemKeys(3, "fdsajkl;ei")), "edk");
    EXPECT_EQ(Str(Coach()->GetProblemKeys(3, "123")), "") << "no letter among them";
}

}  // namespace
