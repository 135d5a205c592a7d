// The built syllabus read by the program's own lesson reader: every item of
// every position of both modes loads as the file of its position and item,
// sets the user's level of its position (0, 1 from standard position 11 or
// ten-key 5, 2 at the last position), names a content code the reader knows,
// and the evaluation items, walked in order, make every key of the key order
// known. The placement tests hold their stages' checkpoints in each
// language, each language's file holds one language, and a level-2 user's
// every fifth lesson is a review.
#include <gtest/gtest.h>

#include <string>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/lesson_definition.h"
#include "tutor/lesson_info.h"
#include "tutor/user_profile.h"

namespace {

using tutor_test::Str;

const std::string kStaged = TOLVA_ASSET_DIR;

class SyllabusFiles : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        const auto put = [&](int n) {
            for (bool spanish : {false, true}) {
                const TSharedString name = LessonDefinitionFileName(n, spanish);
                files.Put(name, file_test::ReadBytes(kStaged + "/" + name.CStr()));
            }
        };
        for (int p = 0; p <= LastPosition(Mode()); ++p) {
            for (int item = 0; item < ItemCount(Mode(), p); ++item)
                put(FirstLessonNumber(Mode(), p) + item);
        }
        for (int k = 0; k < kReviewCount; ++k)
            put((Mode() == 0 ? kStandardReviewFirst : kTenKeyReviewFirst) + k);
        for (bool spanish : {false, true}) {
            const TSharedString name = CContentSet::FileName(9006, spanish);
            files.Put(name, file_test::ReadBytes(kStaged + "/" + name.CStr()));
        }
        document.SetSettings(Mode(), 1);
        document.SetProfile(2, false);
    }
    int Mode() const { return GetParam(); }
    int Level(int position) const
    {
        if (Mode() == 1)
            return position <= 4 ? 0 : position == 5 ? 1 : 2;
        return position <= 10 ? 0 : position <= 24 ? 1 : 2;
    }

    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CLessonInfo info;
};

TEST_P(SyllabusFiles, EveryItemLoadsAndSetsTheLevelOfItsPosition)
{
    for (int p = 0; p <= LastPosition(Mode()); ++p) {
        for (int item = 0; item < ItemCount(Mode(), p); ++item) {
            SCOPED_TRACE("position " + std::to_string(p) + ", item " + std::to_string(item));
            document.syllabusPos = p;
            document.item = item;
            document.profile.SetLevel(Mode(), p == 0 ? 0 : Level(p - 1));
            ASSERT_TRUE(info.LoadCurrentLesson());
            const LessonDefinition& d = info.GetDefinition();
            EXPECT_EQ(d.position, p);
            EXPECT_EQ(d.item, item);
            EXPECT_EQ(document.profile.GetLevel(Mode()), Level(p));
            EXPECT_GT(d.title.Length(), 0);
            if (d.contentFromCode) {
                int source = -1;
                info.GetContent(source);
                EXPECT_NE(source, kOtherContentSource) << Str(d.content);
            } else {
                EXPECT_GT(d.content.Length(), 0);
            }
        }
    }
}

TEST_P(SyllabusFiles, TheEvaluationItemsMakeEveryKeyKnown)
{
    document.knownKeys.Setup(Mode(), 0);
    const std::string order = Str(document.knownKeys.GetOrder());
    ASSERT_FALSE(order.empty());
    for (int p = 1; p < LastPosition(Mode()); ++p) {
        int evaluations = 0;
        for (int item = 0; item < ItemCount(Mode(), p); ++item) {
            ASSERT_TRUE(info.Load(FirstLessonNumber(Mode(), p) + item));
            if (!info.IsEvaluation())
                continue;
            ++evaluations;
            // Loading an evaluation item learns the last of its keys, and
            // with it every key before it in the order.
            document.knownKeys.AddKey(Str(info.GetChars()).back());
        }
        EXPECT_GE(evaluations, 1) << "position " << p;
        // After a position's evaluation its keys and all before them are known.
        const std::string known = Str(document.knownKeys.GetKnown());
        EXPECT_EQ(known, order.substr(0, known.size())) << "position " << p;
        for (char c : Str(info.GetChars()))
            EXPECT_NE(known.find(c), std::string::npos) << "position " << p << ": " << c;
    }
    EXPECT_EQ(Str(document.knownKeys.GetKnown()), order);
}

TEST_P(SyllabusFiles, ThePlacementTestHoldsItsStagesCheckpoints)
{
    document.syllabusPos = 0;
    document.item = 0;
    for (bool spanish : {false, true}) {
        SCOPED_TRACE(spanish ? "Spanish" : "English");
        document.SetProfile(2, spanish);
        ASSERT_TRUE(info.LoadCurrentLesson());
        EXPECT_EQ(Str(info.GetChars()), "diagnostic");
        const std::string text = Str(info.GetDefinition().content);
        EXPECT_EQ(text.find('\x1F'), std::string::npos) << "the marks are gone";
        int stages = 0;
        int previous = 0;
        for (info.ResetCheckpoints(); info.GetCheckpoint() >= 0; info.NextCheckpoint()) {
            EXPECT_GT(info.GetCheckpoint(), previous);
            EXPECT_LT(info.GetCheckpoint(), static_cast<int>(text.size())) << "a key is typed at every checkpoint";
            previous = info.GetCheckpoint();
            ++stages;
        }
        // Eight stages: passing all of them places the typist at the last level.
        EXPECT_EQ(stages, 8);
    }
}

// Each language's file holds that language's line of every text, so a
// stored placement text holds no more checkpoints than the reader's list
// keeps.
TEST_P(SyllabusFiles, EachLanguagesFileHoldsOneLanguage)
{
    const auto check = [&](int n) {
        for (bool spanish : {false, true}) {
            const TSharedString name = LessonDefinitionFileName(n, spanish);
            const std::string bytes = file_test::ReadBytes(kStaged + "/" + name.CStr());
            LessonDefinition d;
            ASSERT_TRUE(DecodeLessonDefinition(bytes.data(), bytes.size(), d)) << name.CStr();
            for (const TSharedString& text : {d.title, d.description, d.content})
                EXPECT_EQ(Str(text).find('\n'), std::string::npos) << name.CStr() << ": " << Str(text);
            const std::string content = Str(d.content);
            int marks = 0;
            for (size_t at = content.find("\x1F~"); at != std::string::npos; at = content.find("\x1F~", at + 2))
                ++marks;
            if (Str(d.characters) == "diagnostic") {
                EXPECT_GE(marks, 1) << name.CStr();
                EXPECT_LE(marks, CLessonInfo::kMaxCheckpoints) << name.CStr();
            } else {
                EXPECT_EQ(marks, 0) << name.CStr();
            }
        }
    };
    for (int p = 0; p <= LastPosition(Mode()); ++p) {
        for (int item = 0; item < ItemCount(Mode(), p); ++item)
            check(FirstLessonNumber(Mode(), p) + item);
    }
    for (int k = 0; k < kReviewCount; ++k)
        check((Mode() == 0 ? kStandardReviewFirst : kTenKeyReviewFirst) + k);
}

TEST_P(SyllabusFiles, ALevelTwoUserGetsAReviewEveryFifthLesson)
{
    document.syllabusPos = LastPosition(Mode());
    document.item = 3;
    document.profile.SetLevel(Mode(), 2);
    const int first = Mode() == 0 ? kStandardReviewFirst : kTenKeyReviewFirst;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(info.LoadCurrentLesson());
            EXPECT_EQ(info.GetDefinition().item, 3);
        }
        const int number = info.GetCurrentLessonNumber();
        EXPECT_GE(number, first);
        EXPECT_LT(number, first + kReviewCount);
        ASSERT_TRUE(info.Load(number));
        EXPECT_EQ(info.GetDefinition().level, 2);
        EXPECT_FALSE(info.IsEvaluation()) << "a review that passed would lead past the last position";
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, SyllabusFiles, testing::Values(0, 1), [](const testing::TestParamInfo<int>& info) {
    return info.param == 0 ? "Standard" : "TenKey";
});

}  // namespace
