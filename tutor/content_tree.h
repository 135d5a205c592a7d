// The entries of the lesson lists: every row of a list is a ContentItem. A
// Content is something that can be typed (a practice text, a past lesson, a
// custom lesson, a speed test) with its file name; categories of further items
// and the entry that leads out of a category join it with the practice tree.
//
// Items are always held by shared pointers: each keeps a weak pointer to
// itself, from which GetSharedThis hands out more, and a weak pointer to the
// category that contains it, so the tree has no ownership cycles (a category
// owns its children, a child only observes its parent).
//
// Kind test: each class has a class id, the address of its own GetClassId;
// IsKindOf accepts the class's own id and ContentItem's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"

using ContentClassId = const void*;

class ContentCategory;

class ContentItem {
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
    ContentItem() = default;
};

class Content final : public ContentItem {
public:
    // Made only by the creation functions.
    struct ConstructionKey {
    private:
        friend class Content;
        ConstructionKey() = default;
    };

    // A new content with no words counted.
    static std::shared_ptr<Content> Create(const TSharedString& name, const TSharedString& fileName,
                                           std::weak_ptr<ContentCategory> parent, int typingMode);
    static ContentClassId GetClassId();

    explicit Content(ConstructionKey) { }

    const char* GetClassName() const override;
    bool IsKindOf(ContentClassId id) const override;

    // Another shared pointer to this content, sharing its ownership.
    std::shared_ptr<Content> GetSharedThis() const { return selfRef.lock(); }

    std::weak_ptr<Content> selfRef;
    int32_t wordCount = 0;
    // Relative to the practice file's prefix (practice) or a full path.
    TSharedString fileName;
    // Set by the custom lesson lists: 1 a custom lesson, 2 a speed test.
    int32_t lessonKind = 0;
    int32_t typingMode = 0;  // 0 standard keyboard, 1 ten-key pad
    // Set by the history list: the entry's index in the user's history.
    int32_t historyIndex = 0;
    std::weak_ptr<ContentCategory> parent;  // empty at the top level
};
