// The lesson files that come with the program, read by the program's own
// readers: the speed test (a lesson type 11 without a text that a generator
// fills in the user's language, and does fill in each), the designer's template (every value inside
// the designer's slider ranges), and the seed of the custom lessons (each
// catalogue line's file present, of its line's kind and mode).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/file_system.h"
#include "tests/assets/staged_content.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

using namespace staged_content;

// Content sources whose text a generator makes (no fixed text needed).
bool Generates(int source)
{
    return (source >= 0 && source <= 37) || (source >= 41 && source <= 44);
}

CLessonRecord ReadLesson(const std::string& path)
{
    CLessonRecord record;
    EXPECT_TRUE(record.ReadFile(TSharedString(path.c_str()), false)) << path;
    return record;
}

TEST(ShippedLessons, TheSpeedTestIsATimedLessonWhoseTextIsMadeInTheUsersLanguage)
{
    const CLessonRecord test = ReadLesson(kStaged + "/resources/speedtest.mcq");
    EXPECT_EQ(Bytes(test.m_strVersion), "TOLVA2000");
    EXPECT_EQ(test.GetLessonType(), 11);
    EXPECT_EQ(test.GetMode(), 0);
    EXPECT_TRUE(test.GetContent().IsEmpty()) << "one file serves both languages";
    EXPECT_TRUE(Generates(test.GetCustLessonSource())) << test.GetCustLessonSource();
    EXPECT_GT(test.GetWordCount(), 0);
    EXPECT_GT(test.GetMaxTime(), 0);
    EXPECT_TRUE(test.IsTimed());
    EXPECT_FALSE(test.GetTitle().IsEmpty());
}

// Made current as the speed test screen makes it, the one file gives a text
// in each user's language: every word of it is a word of that language's
// paragraphs for the user's age, and not every one is a word of the other's.
TEST(ShippedLessons, TheSpeedTestPreparesATextInEachLanguage)
{
    const CLessonRecord test = ReadLesson(kStaged + "/resources/speedtest.mcq");
    for (bool spanish : {false, true}) {
        SCOPED_TRACE(spanish ? "Spanish" : "English");
        StagedFiles files;
        tutor_test::FakeDocument document;
        CUserStats stats;
        CUserHistory history;
        document.progress = &history;
        document.SetProfile(2, spanish);
        history.Init(&document.settings, &document.profile, &stats, true);
        history.SetCurrentLesson(test, true);
        const CLessonRecord& lesson = history.GetCurrentLesson();
        EXPECT_EQ(lesson.GetLessonType(), 11);
        const std::string text = Bytes(lesson.GetContent());
        ASSERT_GE(text.size(), static_cast<size_t>(5 * test.GetWordCount()));
        EXPECT_EQ(FindForbiddenByte(text), std::string::npos);
        const std::set<std::string> words = LetterWords(text);
        std::set<std::string> own;
        std::set<std::string> other;
        for (bool language : {false, true}) {
            document.SetProfile(2, language);
            ASSERT_TRUE(document.contentSet.LoadFile(9080));
            (language == spanish ? own : other) = LetterWords(Bytes(document.contentSet.GetText()));
        }
        EXPECT_TRUE(std::includes(own.begin(), own.end(), words.begin(), words.end()));
        EXPECT_FALSE(std::includes(other.begin(), other.end(), words.begin(), words.end()));
    }
}

TEST(ShippedLessons, TheDesignersTemplateLiesInsideEverySliderRange)
{
    const CLessonRecord empty = ReadLesson(kStaged + "/resources/empty.mcq");
    // Minutes 0 to 15 (whole minutes), errors 0 to 255, words 1 to 999, the
    // speed goal within the ranges of both typing modes (25 to 120 words, 80
    // to 400 keys a minute), accuracy 50 to 100 percent.
    EXPECT_EQ(empty.GetMaxTime() % 60, 0);
    EXPECT_GE(empty.GetMaxTime(), 0);
    EXPECT_LE(empty.GetMaxTime() / 60, 15);
    EXPECT_GE(empty.GetMaxErrors(), 0);
    EXPECT_LE(empty.GetMaxErrors(), 255);
    EXPECT_GE(empty.GetWordCount(), 1);
    EXPECT_LE(empty.GetWordCount(), 999);
    EXPECT_GE(empty.GetSpeedGoal(), 80);
    EXPECT_LE(empty.GetSpeedGoal(), 120);
    EXPECT_GE(empty.GetAccuracyGoal(), 50);
    EXPECT_LE(empty.GetAccuracyGoal(), 100);
    // A standard lesson of a generated kind, no title yet.
    EXPECT_EQ(empty.GetLessonType(), 3);
    EXPECT_TRUE(Generates(empty.GetCustLessonSource()));
    EXPECT_TRUE(empty.GetContent().IsEmpty());
    EXPECT_FALSE(empty.IsDictation());
    EXPECT_FALSE(empty.IsTranscription());
}

TEST(ShippedLessons, EachCatalogueLineNamesALessonOfItsKindAndMode)
{
    StagedFiles files;
    // The first read seeds the user's folder from resources/custom.
    const std::vector<std::shared_ptr<Content>> lessons = ReadCustomLessonCatalogue(kCustomLessonCatalogue, 0);
    ASSERT_FALSE(lessons.empty());
    std::set<std::pair<int, int>> kindsAndModes;
    std::set<std::string> fileNames;
    for (const std::shared_ptr<Content>& lesson : lessons) {
        const std::string fileName = Bytes(lesson->fileName);
        SCOPED_TRACE(fileName);
        EXPECT_TRUE(fileNames.insert(fileName).second) << "listed twice";
        EXPECT_FALSE(lesson->name.IsEmpty());
        const std::string diskPath = files.temp / ("user/custom/" + fileName);
        ASSERT_TRUE(file_test::Exists(diskPath)) << "missing";
        const CLessonRecord record = ReadLesson(diskPath);
        EXPECT_EQ(record.GetLessonType() == 11 ? 2 : 1, lesson->lessonKind);
        EXPECT_EQ(record.GetMode(), lesson->typingMode);
        EXPECT_EQ(Bytes(record.GetTitle()), Bytes(lesson->name));
        EXPECT_TRUE(!record.GetContent().IsEmpty() || Generates(record.GetCustLessonSource()));
        EXPECT_EQ(FindForbiddenByte(Bytes(record.GetContent())), std::string::npos);
        kindsAndModes.emplace(lesson->lessonKind, lesson->typingMode);
    }
    // Standard lessons and speed tests for both typing modes.
    EXPECT_EQ(kindsAndModes, (std::set<std::pair<int, int>>{{1, 0}, {1, 1}, {2, 0}, {2, 1}}));
}

// The lessons with a text of their own are shown to the learners of their
// language only: each learner's list holds the sample story of their own
// language and not the other one, and every lesson without a text of its
// own is in both.
TEST(ShippedLessons, EachLearnerSeesTheSampleStoryOfTheirLanguage)
{
    StagedFiles files;
    const auto titles = [](int filter) {
        std::set<std::string> names;
        for (const std::shared_ptr<Content>& lesson : ReadCustomLessonCatalogue(kCustomLessonCatalogue, filter))
            names.insert(Bytes(lesson->name));
        return names;
    };
    const std::set<std::string> all = titles(0);
    const std::set<std::string> english = titles(CatalogueLanguageFilter(false));
    const std::set<std::string> spanish = titles(CatalogueLanguageFilter(true));
    const std::string park = "A day at the park (English)";
    const std::string parque = "Un d\xED"
                               "a en el parque (espa\xF1ol)";
    EXPECT_EQ(english.count(park), 1u);
    EXPECT_EQ(english.count(parque), 0u);
    EXPECT_EQ(spanish.count(parque), 1u);
    EXPECT_EQ(spanish.count(park), 0u);
    for (const std::string& title : all) {
        if (title != park && title != parque) {
            EXPECT_EQ(english.count(title) + spanish.count(title), 2u) << title;
        }
    }
}

}  // namespace
