// The practice trees the build makes (resources/practice.xml and
// resources/practicenumbers.xml) read as the practice window reads them: a
// top category per language with its names as written, every text present
// and within what the lesson reads of a file, its word count as the lesson
// file counts words, and the ten-key texts made only of what the number pad
// types.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/assets/staged_content.h"
#include "tutor/content_tree.h"
#include "tutor/data_file.h"
#include "tutor/lesson_file.h"

namespace {

using namespace staged_content;

// The largest text the lesson reads from a file.
constexpr size_t kMaxPracticeText = 640000;

struct PracticeFile {
    const char* name;
    int typingMode;
};

class PracticeFiles : public testing::TestWithParam<PracticeFile> {
protected:
    StagedFiles files;
};

// Every content below the items, depth first.
void ForEachContent(const std::vector<std::shared_ptr<ContentItem>>& items,
                    const std::function<void(const Content&)>& visit)
{
    for (const std::shared_ptr<ContentItem>& item : items) {
        if (item->IsKindOf(Content::GetClassId()))
            visit(static_cast<const Content&>(*item));
        ForEachContent(item->children, visit);
    }
}

TEST_P(PracticeFiles, ATopCategoryPerLanguageAndEveryTextPresentAndCounted)
{
    const PracticeFile file = GetParam();
    TSharedString prefix;
    const std::vector<std::shared_ptr<ContentItem>> top = LoadPracticeContent(file.name, prefix);
    EXPECT_EQ(Bytes(prefix), "resources/practice/");
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(Bytes(top[0]->name), "English");
    EXPECT_EQ(Bytes(top[1]->name), "Espa\xF1ol");  // a single byte, shown through EscapeMarkup
    int texts = 0;
    for (const std::shared_ptr<ContentItem>& language : top) {
        SCOPED_TRACE(Bytes(language->name));
        EXPECT_TRUE(language->IsKindOf(ContentCategory::GetClassId()));
        EXPECT_FALSE(language->children.empty());
        for (const std::shared_ptr<ContentItem>& category : language->children) {
            EXPECT_TRUE(category->IsKindOf(ContentCategory::GetClassId()));
            EXPECT_FALSE(category->children.empty()) << Bytes(category->name);
        }
    }
    ForEachContent(top, [&](const Content& content) {
        SCOPED_TRACE(Bytes(content.name) + " " + Bytes(content.fileName));
        ++texts;
        EXPECT_EQ(content.typingMode, file.typingMode);
        std::string bytes;
        ASSERT_TRUE(
            ReadDataFile(TSharedString((Bytes(prefix) + Bytes(content.fileName)).c_str()), 64 * 1024 * 1024, bytes))
            << "missing";
        ASSERT_FALSE(bytes.empty());
        EXPECT_LE(bytes.size(), kMaxPracticeText);
        EXPECT_EQ(FindForbiddenByte(bytes), std::string::npos);
        EXPECT_EQ(bytes.find_first_of("\x07\x1F"), std::string::npos);
        EXPECT_EQ(content.wordCount, CountLessonWords(TSharedString(bytes.c_str())));
        EXPECT_GT(content.wordCount, 20);
        if (file.typingMode == 1) {
            EXPECT_EQ(bytes.find_first_not_of("0123456789.\n"), std::string::npos) << "not made for the number pad";
        }
    });
    EXPECT_GE(texts, 2 * 3);
}

INSTANTIATE_TEST_SUITE_P(Staged, PracticeFiles,
                         testing::Values(PracticeFile{"resources/practice.xml", 0},
                                         PracticeFile{"resources/practicenumbers.xml", 1}),
                         [](const testing::TestParamInfo<PracticeFile>& info) {
                             return info.param.typingMode == 1 ? "TenKey" : "Standard";
                         });

TEST(PracticeTexts, EveryWordIsSpelledRight)
{
    StagedFiles files;
    for (const char* language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        TSharedString prefix;
        std::set<std::string> words;
        ForEachContent(LoadPracticeContent("resources/practice.xml", prefix), [&](const Content& content) {
            if (Bytes(content.fileName).rfind(std::string(language) + "/", 0) != 0)
                return;
            std::string bytes;
            if (ReadDataFile(TSharedString((Bytes(prefix) + Bytes(content.fileName)).c_str()), 64 * 1024 * 1024, bytes))
                words.merge(LetterWords(bytes));
        });
        ExpectSpelledRight(words, language);
    }
}

}  // namespace
