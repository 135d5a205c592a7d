// Content items: the creation functions, shared ownership through
// GetSharedThis, weak parents and targets, the kind tests, and the practice
// content file read into a tree.
#include "tutor/content_tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/string_table.h"
#include "framework/xml_node.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"

namespace {

using tutor_test::Str;

TEST(ContentTree, CreateMakesASharedContent)
{
    // The third argument is left empty and the new content has no parent. The last argument sets
    // typingMode, and wordCount starts at zero.
    std::shared_ptr<Content> content = Content::Create("Fables", "practice/fables.txt", {}, 1);
    EXPECT_STREQ(content->name.CStr(), "Fables");
    EXPECT_STREQ(content->fileName.CStr(), "practice/fables.txt");
    EXPECT_EQ(content->typingMode, 1);
    EXPECT_EQ(content->wordCount, 0);
    EXPECT_TRUE(content->children.empty());
    EXPECT_TRUE(content->parent.expired());

    // Two more pointers to the one object, sharing its ownership.
    std::shared_ptr<Content> first = content->GetSharedThis();
    // With content, first and second all owning the object, use_count reads 3.
    std::shared_ptr<Content> second = content->GetSharedThis();
    EXPECT_EQ(first.get(), content.get());
    EXPECT_EQ(second.get(), content.get());
    EXPECT_EQ(content.use_count(), 3);
    std::weak_ptr<Content> watched = content;
    {
        // Once the other three pointers are reset, last alone keeps the object alive. When it
        // leaves the block the object goes, so the object holds no owning pointer to itself.
        std::shared_ptr<Content> last = content->GetSharedThis();
        content.reset();
        first.reset();
        second.reset();
        EXPECT_FALSE(watched.expired()) << "held by the last pointer";
    }
    EXPECT_TRUE(watched.expired()) << "no cycle keeps it";
}

TEST(ContentTree, KindTests)
{
    const std::shared_ptr<ContentCategory> category = ContentCategory::Create("Stories", {});
    const std::vector<std::shared_ptr<ContentItem>> items = {Content::Create("x", "y", {}, 0), category,
                                                             BackItem::Create(category)};
    // ids and names run in the same order as items, so the inner loop expects IsKindOf to hold
    // only where i equals j. No kind counts as another, each counts as ContentItem, and none
    // counts as a null id.
    const ContentClassId ids[] = {Content::GetClassId(), ContentCategory::GetClassId(), BackItem::GetClassId()};
    const char* names[] = {"Content", "ContentCategory", "BackItem"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_STREQ(items[i]->GetClassName(), names[i]);
        EXPECT_TRUE(items[i]->IsKindOf(ContentItem::GetClassId()));
        EXPECT_FALSE(items[i]->IsKindOf(nullptr));
        for (size_t j = 0; j < items.size(); ++j)
            EXPECT_EQ(items[i]->IsKindOf(ids[j]), i == j) << names[i] << " as " << names[j];
        // The base's own test accepts only the base.
        EXPECT_TRUE(items[i]->ContentItem::IsKindOf(ContentItem::GetClassId()));
        // The qualified call skips the override, so it reports only the base id and name, whatever
        // the object's kind.
        EXPECT_FALSE(items[i]->ContentItem::IsKindOf(ids[i]));
        EXPECT_STREQ(items[i]->ContentItem::GetClassName(), "ContentItem");
    }
    EXPECT_EQ(category->GetSharedThis().get(), category.get());
    // The cast is sound because the third item was made by BackItem::Create.
    const auto back = std::static_pointer_cast<BackItem>(items[2]);
    EXPECT_EQ(back->GetSharedThis().get(), back.get());
}

TEST(ContentTree, ContentFromXmlAttributes)
{
    struct Case {
        const char* xml;
        const char* name;
        const char* fileName;
        int words;
    };
    // A missing or empty wordCount gives 0, and "12 words" gives 12 from its leading digits. A
    // missing name or filename gives an empty string.
    const Case cases[] = {
        {"<content name=\"Fox\" filename=\"fox.txt\" wordCount=\"120\"/>", "Fox", "fox.txt", 120},
        {"<content name=\"Fox\" filename=\"fox.txt\"/>", "Fox", "fox.txt", 0},
        {"<content name=\"Fox\" wordCount=\"\"/>", "Fox", "", 0},
        {"<content wordCount=\"12 words\"/>", "", "", 12},
        {"<content/>", "", "", 0},
    };
    for (const Case& c : cases) {
        TXmlNode document;
        document.ParseString(c.xml);
        TSharedString name;
        TXmlNode* element = nullptr;
        // The child iterator is reset before NextChild, which then hands back the first element of
        // the parsed text together with its name.
        document.ResetChildIterator();
        ASSERT_TRUE(document.NextChild(name, element)) << c.xml;
        const std::shared_ptr<Content> content = Content::CreateFromXml(*element, {}, 1);
        EXPECT_EQ(Str(content->name), c.name) << c.xml;
        EXPECT_EQ(Str(content->fileName), c.fileName) << c.xml;
        EXPECT_EQ(content->wordCount, c.words) << c.xml;
        // typingMode comes from the argument to CreateFromXml, never from the element.
        EXPECT_EQ(content->typingMode, 1);
    }
}

// A practice file three levels deep, with elements the reader skips.
const char* const kPractice = R"(<?xml version="1.0"?>
<tolvacontent filePrefix="practice/" typingMode="1">
  <content name="Warm-up" filename="warmup.txt" wordCount="40"/>
  <category name="Stories">
    <category name="Fables">
      <category name="Short">
        <content name="The Fox" filename="fox.txt" wordCount="120"/>
      </category>
      <note text="skipped"/>
      <content name="The Crow" filename="crow.txt"/>
    </category>
    <category name="Empty"/>
  </category>
</tolvacontent>
<content name="After the document" filename="late.txt"/>
)";

// The tree as lines: depth, kind and name, with what the item holds.
void Describe(const std::shared_ptr<ContentItem>& item, int depth, std::vector<std::string>& lines)
{
    // Each level of depth adds two blanks. Children are visited right after their parent, so the
    // lines follow the order of the document.
    std::string line(static_cast<size_t>(depth) * 2, ' ');
    line += item->GetClassName();
    line += " " + Str(item->name);
    // Only content items add their file name, word count and typing mode; categories show just
    // their kind and name.
    if (item->IsKindOf(Content::GetClassId())) {
        const auto content = std::static_pointer_cast<Content>(item);
        line += " " + Str(content->fileName) + " " + std::to_string(content->wordCount) + " mode " +
                std::to_string(content->typingMode);
    }
    lines.push_back(line);
    for (const auto& child : item->children)
        Describe(child, depth + 1, lines);
}

TEST(ContentTree, PracticeFileThreeLevelsDeep)
{
    tutor_test::MemoryFiles files;
    files.Put("resources/practice.xml", kPractice);
    // prefix starts with a value that the load must replace with the filePrefix of the document
    // element.
    TSharedString prefix = "stale";
    std::vector<std::shared_ptr<ContentItem>> items = LoadPracticeContent("resources/practice.xml", prefix);
    EXPECT_EQ(Str(prefix), "practice/");
    std::vector<std::string> lines;
    for (const auto& item : items)
        Describe(item, 0, lines);
    // Neither the note element nor the content after the document element appears. Every content
    // takes typing mode 1 from the document element, The Crow has no wordCount and shows 0, and
    // Empty stays a category with no children.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "Content Warm-up warmup.txt 40 mode 1",
                         "ContentCategory Stories",
                         "  ContentCategory Fables",
                         "    ContentCategory Short",
                         "      Content The Fox fox.txt 120 mode 1",
                         "    Content The Crow crow.txt 0 mode 1",
                         "  ContentCategory Empty",
                     }));

    // Each item observes the category that holds it; the top level has none.
    auto stories = std::static_pointer_cast<ContentCategory>(items[1]);
    auto fables = std::static_pointer_cast<ContentCategory>(stories->children[0]);
    auto shortOnes = std::static_pointer_cast<ContentCategory>(fables->children[0]);
    auto fox = std::static_pointer_cast<Content>(shortOnes->children[0]);
    // Items at the top level observe no category, so their parent is expired.
    EXPECT_TRUE(std::static_pointer_cast<Content>(items[0])->parent.expired());
    EXPECT_TRUE(stories->parent.expired());
    EXPECT_EQ(fables->parent.lock(), stories);
    EXPECT_EQ(shortOnes->parent.lock(), fables);
    EXPECT_EQ(fox->parent.lock(), shortOnes);

    // The back entry of each level leads to the level above it.
    for (const auto& category : {shortOnes, fables, stories}) {
        // Each back item targets the parent of its category. For Stories that parent is empty, so
        // its back item's target is expired from the start.
        const std::shared_ptr<BackItem> back = BackItem::Create(category->parent.lock());
        EXPECT_EQ(back->target.lock(), category->parent.lock());
    }
    EXPECT_TRUE(BackItem::Create(stories->parent.lock())->target.expired()) << "the top level";

    // The tree dies with its holders: children only observe their parents.
    std::weak_ptr<Content> watched = fox;
    std::weak_ptr<ContentCategory> watchedCategory = stories;
    // This back item only observes Fables, so it does not keep Fables alive.
    const std::shared_ptr<BackItem> back = BackItem::Create(fables);
    lines.clear();
    fox.reset();
    shortOnes.reset();
    fables.reset();
    stories.reset();
    items.clear();
    // Once the test's pointers are reset and the top-level list is cleared, nothing owns the tree.
    // The parent links are weak, so no child keeps its parent alive.
    EXPECT_TRUE(watched.expired());
    EXPECT_TRUE(watchedCategory.expired());
    EXPECT_TRUE(back->target.expired());
}

TEST(ContentTree, PracticeFilesWithoutTheDocumentElementOrMissing)
{
    tutor_test::MemoryFiles files;
    // Without a document element, both elements still read as top-level items: the content gets
    // typing mode 0 and no prefix is set.
    files.Put("bare.xml", "<content name=\"A\" filename=\"a.txt\"/><category name=\"B\"/>");
    TSharedString prefix;
    std::vector<std::shared_ptr<ContentItem>> items = LoadPracticeContent("bare.xml", prefix);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::static_pointer_cast<Content>(items[0])->typingMode, 0);
    EXPECT_TRUE(prefix.IsEmpty());

    prefix = "stale";
    // A file that cannot be read gives no items and clears the prefix left from before.
    EXPECT_TRUE(LoadPracticeContent("resources/missing.xml", prefix).empty());
    EXPECT_TRUE(prefix.IsEmpty());
}

TEST(ContentTree, BackItemNames)
{
    {
        // No platform, no string table: the missing-label marker.
        EXPECT_EQ(Str(BackItem::Create(nullptr)->name), "#####");
    }
    // The platform writes an English string file with the back label and builds. Once its string
    // table has loaded that file, a new back item takes its name from lesson_back_menu.
    tutor_test::TutorPlatform platform;
    platform.WriteStrings("en", {{"lesson_back_menu", "Back"}});
    platform.Build();
    ASSERT_TRUE(platform.platformObject->GetStringTable()->LoadFile("strings/en/strings.xml"));
    // This back item is created after the load and so gets the loaded label.
    EXPECT_EQ(Str(BackItem::Create(nullptr)->name), "Back");
}

}  // namespace
