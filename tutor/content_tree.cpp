#include "tutor/content_tree.h"

#include <utility>

// --- ContentItem ---

ContentClassId ContentItem::GetClassId()
{
    return reinterpret_cast<ContentClassId>(&ContentItem::GetClassId);
}

const char* ContentItem::GetClassName() const
{
    return "ContentItem";
}

bool ContentItem::IsKindOf(ContentClassId id) const
{
    return id == GetClassId();
}

ContentItem::~ContentItem() = default;

// --- Content ---

std::shared_ptr<Content> Content::Create(const TSharedString& name, const TSharedString& fileName,
                                         std::weak_ptr<ContentCategory> parent, int typingMode)
{
    auto content = std::make_shared<Content>(ConstructionKey());
    content->selfRef = content;
    content->name = name;
    content->fileName = fileName;
    content->parent = std::move(parent);
    content->typingMode = typingMode;
    return content;
}

ContentClassId Content::GetClassId()
{
    return reinterpret_cast<ContentClassId>(&Content::GetClassId);
}

const char* Content::GetClassName() const
{
    return "Content";
}

bool Content::IsKindOf(ContentClassId id) const
{
    return id == GetClassId() || ContentItem::IsKindOf(id);
}
