// Content items: what Content::Create makes, shared ownership through
// GetSharedThis, weak parents, and the kind tests.
#include "tutor/content_tree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ContentTree, CreateMakesASharedContent)
{
    std::shared_ptr<Content> content = Content::Create("Fables", "practice/fables.txt", {}, 1);
    EXPECT_STREQ(content->name.CStr(), "Fables");
    EXPECT_STREQ(content->fileName.CStr(), "practice/fables.txt");
    EXPECT_EQ(content->typingMode, 1);
    EXPECT_EQ(content->wordCount, 0);
    EXPECT_TRUE(content->children.empty());
    EXPECT_TRUE(content->parent.expired());

    // Two more pointers to the one object, sharing its ownership.
    std::shared_ptr<Content> first = content->GetSharedThis();
    std::shared_ptr<Content> second = content->GetSharedThis();
    EXPECT_EQ(first.get(), content.get());
    EXPECT_EQ(second.get(), content.get());
    EXPECT_EQ(content.use_count(), 3);
    std::weak_ptr<Content> watched = content;
    {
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
    const std::shared_ptr<ContentItem> item = Content::Create("x", "y", {}, 0);
    EXPECT_STREQ(item->GetClassName(), "Content");
    EXPECT_TRUE(item->IsKindOf(Content::GetClassId()));
    EXPECT_TRUE(item->IsKindOf(ContentItem::GetClassId()));
    EXPECT_FALSE(item->IsKindOf(nullptr));
    EXPECT_NE(Content::GetClassId(), ContentItem::GetClassId());
    // The base's own test accepts only the base.
    EXPECT_TRUE(item->ContentItem::IsKindOf(ContentItem::GetClassId()));
    EXPECT_FALSE(item->ContentItem::IsKindOf(Content::GetClassId()));
    EXPECT_STREQ(item->ContentItem::GetClassName(), "ContentItem");
}

}  // namespace
