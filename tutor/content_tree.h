// The entries of the lesson lists: every row of a list is a ContentItem. A
// Content is something that can be typed (a practice text, a past lesson, a
// custom lesson, a speed test) with its file name; a ContentCategory is a
// folder of further items; a BackItem is the entry that leads out of a
// category.
//
// Items are made only by their creation functions and are always held by
// shared pointers: GetSharedThis hands out more pointers sharing the one
// ownership, and each item keeps a weak pointer to the category that contains
// it, so the tree has no ownership cycles (a category owns its children, a
// child only observes its parent).
//
// Kind test: each class has a class id, the address of its own GetClassId;
// IsKindOf accepts the class's own id and ContentItem's.
//
// The practice content file (LoadPracticeContent) is XML: the element
// "tolvacontent" with the attributes "filePrefix" (put in front of every
// content's file name) and "typingMode" (given to every content), holding
// "category" elements (attribute "name"; nested categories and contents) and
// "content" elements (attributes "name", "filename" and "wordCount"), in list
// order. Other elements are skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"

class TXmlNode;

using ContentClassId = const void*;

class ContentCategory;

class ContentItem : public std::enable_shared_from_this<ContentItem> {
public:
    static ContentClassId GetClassId();

    // The virtual operations, in slot order.
    virtual const char* GetClassName() const;
    virtual bool IsKindOf(ContentClassId id) const;
    virtual ~ContentItem();

    ContentItem(const ContentItem&) = delete;
    ContentItem& operator=(const ContentItem&) = delete;

    TSharedString name;  // the text of the list row
    // The contents of a category, in file order; empty for the other kinds.
    std::vector<std::shared_ptr<ContentItem>> children;

protected:
    // Made only by the creation functions of the derived classes.
    struct ConstructionKey {
    private:
        friend class Content;
        friend class ContentCategory;
        friend class BackItem;
        ConstructionKey() = default;
    };

    ContentItem() = default;

    // Another shared pointer to this item as its own class.
    template <typename Item> std::shared_ptr<Item> SharedAs() const
    {
        return std::static_pointer_cast<Item>(std::const_pointer_cast<ContentItem>(shared_from_this()));
    }
};

class Content final : public ContentItem {
public:
    // A new content with no words counted.
    static std::shared_ptr<Content> Create(const TSharedString& name, const TSharedString& fileName,
                                           std::weak_ptr<ContentCategory> parent, int typingMode);
    // A new content from the attributes "name" and "filename" of a "content"
    // element (empty when absent) and "wordCount" (0 when absent or empty).
    static std::shared_ptr<Content> CreateFromXml(const TXmlNode& element, std::weak_ptr<ContentCategory> parent,
                                                  int typingMode);
    static ContentClassId GetClassId();

    explicit Content(ConstructionKey) { }

    const char* GetClassName() const override;
    bool IsKindOf(ContentClassId id) const override;

    // Another shared pointer to this content, sharing its ownership.
    std::shared_ptr<Content> GetSharedThis() const { return SharedAs<Content>(); }

    int32_t wordCount = 0;
    // Relative to the practice file's prefix (practice) or a full path.
    TSharedString fileName;
    // Set by the custom lesson lists: 1 a custom lesson, 2 a speed test.
    int32_t lessonKind = 0;
    int32_t typingMode = 0;  // 0 standard keyboard, 1 ten-key pad
    // Set by the custom lesson lists: the language of a lesson whose text is
    // its own (kLanguageEnglish, kLanguageSpanish); 0 a lesson for every
    // learner.
    int32_t textLanguage = 0;
    static constexpr int32_t kLanguageEnglish = 1;
    static constexpr int32_t kLanguageSpanish = 2;
    // Set by the history list: the entry's index in the user's history.
    int32_t historyIndex = 0;
    std::weak_ptr<ContentCategory> parent;  // empty at the top level
};

class ContentCategory final : public ContentItem {
public:
    static std::shared_ptr<ContentCategory> Create(const TSharedString& name, std::weak_ptr<ContentCategory> parent);
    static ContentClassId GetClassId();

    explicit ContentCategory(ConstructionKey) { }

    const char* GetClassName() const override;
    bool IsKindOf(ContentClassId id) const override;

    std::shared_ptr<ContentCategory> GetSharedThis() const { return SharedAs<ContentCategory>(); }

    std::weak_ptr<ContentCategory> parent;  // empty at the top level
};

class BackItem final : public ContentItem {
public:
    // A new back entry named by the string table's "lesson_back_menu", which
    // opens the target category (empty: the top level).
    static std::shared_ptr<BackItem> Create(const std::shared_ptr<ContentCategory>& target);
    static ContentClassId GetClassId();

    explicit BackItem(ConstructionKey) { }

    const char* GetClassName() const override;
    bool IsKindOf(ContentClassId id) const override;

    std::shared_ptr<BackItem> GetSharedThis() const { return SharedAs<BackItem>(); }

    std::weak_ptr<ContentCategory> target;
};

// A new category from a "category" element: its attribute "name", and its
// "category" and "content" children in document order, built the same way.
std::shared_ptr<ContentCategory> BuildContentTree(TXmlNode& element, std::weak_ptr<ContentCategory> parent,
                                                  int typingMode);

// Reads a practice content file: the top-level items (categories with their
// whole subtrees, and contents) in file order, and the file prefix. The
// walk of the document starts with typing mode 0; "tolvacontent" sets the
// prefix and the mode and the walk goes on with its children, ending after
// them. A file that cannot be read gives no items and an empty prefix.
std::vector<std::shared_ptr<ContentItem>> LoadPracticeContent(const TSharedString& file, TSharedString& filePrefix);
// The same on a parsed document.
std::vector<std::shared_ptr<ContentItem>> ReadPracticeContent(TXmlNode& document, TSharedString& filePrefix);
