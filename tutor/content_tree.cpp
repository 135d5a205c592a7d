/*
 * Builds the practice menu's tree of items from XML: categories holding content entries and nested
 * categories, plus back items. Each item class identifies itself by the address of its own static
 * GetClassId, and IsKindOf accepts its own id or ContentItem's, so callers can test an item's
 * kind. Objects come from static Create functions that call make_shared with a ConstructionKey and
 * then fill the public fields. ReadPracticeContent walks the document's top level and descends
 * into a tolvacontent element, which sets the file prefix and typing mode for the items below it.
 */
#include "tutor/content_tree.h"

#include <utility>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "framework/xml_node.h"

// --- ContentItem ---

ContentClassId ContentItem::GetClassId()
{
    // A function's address differs for each class, so it serves as an id with no registry.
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
    // Built through make_shared with a ConstructionKey, then the fields are filled in.
    auto content = std::make_shared<Content>(ConstructionKey());
    content->name = name;
    content->fileName = fileName;
    content->parent = std::move(parent);
    content->typingMode = typingMode;
    return content;
}

std::shared_ptr<Content> Content::CreateFromXml(const TXmlNode& element, std::weak_ptr<ContentCategory> parent,
                                                int typingMode)
{
    std::shared_ptr<Content> content = Create(element.GetAttribute("name"), element.GetAttribute("filename"),
                                              std::move(parent), typingMode);
    const TSharedString words = element.GetAttribute("wordCount");
    // wordCount is set only when the attribute is present and non-empty; otherwise it keeps its
    // default.
    if (!words.IsEmpty())
        content->wordCount = words.ToInt();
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
    // Also true for ContentItem's id, so a Content counts as a ContentItem.
    return id == GetClassId() || ContentItem::IsKindOf(id);
}

// --- ContentCategory ---

std::shared_ptr<ContentCategory> ContentCategory::Create(const TSharedString& name,
                                                         std::weak_ptr<ContentCategory> parent)
{
    auto category = std::make_shared<ContentCategory>(ConstructionKey());
    category->name = name;
    category->parent = std::move(parent);
    return category;
}

ContentClassId ContentCategory::GetClassId()
{
    return reinterpret_cast<ContentClassId>(&ContentCategory::GetClassId);
}

const char* ContentCategory::GetClassName() const
{
    return "ContentCategory";
}

bool ContentCategory::IsKindOf(ContentClassId id) const
{
    return id == GetClassId() || ContentItem::IsKindOf(id);
}

// --- BackItem ---

std::shared_ptr<BackItem> BackItem::Create(const std::shared_ptr<ContentCategory>& target)
{
    auto item = std::make_shared<BackItem>(ConstructionKey());
    TPlatform* platform = TPlatform::Get();
    // Without a platform or string table the name falls back to TStringTable::kMissing and the gap
    // is logged, so the item always gets a name.
    if (TStringTable* strings = platform != nullptr ? platform->GetStringTable() : nullptr) {
        item->name = strings->GetString("lesson_back_menu");
    } else {
        LogPrintf("BackItem::Create: no string table for 'lesson_back_menu'");
        item->name = TStringTable::kMissing;
    }
    // The category this item leads back to.
    item->target = target;
    return item;
}

ContentClassId BackItem::GetClassId()
{
    return reinterpret_cast<ContentClassId>(&BackItem::GetClassId);
}

const char* BackItem::GetClassName() const
{
    return "BackItem";
}

bool BackItem::IsKindOf(ContentClassId id) const
{
    return id == GetClassId() || ContentItem::IsKindOf(id);
}

// --- The practice tree ---

std::shared_ptr<ContentCategory> BuildContentTree(TXmlNode& element, std::weak_ptr<ContentCategory> parent,
                                                  int typingMode)
{
    std::shared_ptr<ContentCategory> category = ContentCategory::Create(element.GetAttribute("name"), parent);
    // Resetting first makes NextChild start from the first child.
    element.ResetChildIterator();
    TSharedString name;
    TXmlNode* child = nullptr;
    while (element.NextChild(name, child)) {
        // Children are built depth first, with this category as their parent; elements named
        // neither category nor content are skipped.
        if (name == "category")
            category->children.push_back(BuildContentTree(*child, category, typingMode));
        else if (name == "content")
            category->children.push_back(Content::CreateFromXml(*child, category, typingMode));
    }
    return category;
}

namespace {

// The items of one level of the practice file's walk; "tolvacontent" sets the
// prefix and mode and the walk ends after its children.
void WalkPracticeLevel(TXmlNode& level, std::vector<std::shared_ptr<ContentItem>>& items, TSharedString& filePrefix,
                       int& typingMode)
{
    level.ResetChildIterator();
    TSharedString name;
    TXmlNode* child = nullptr;
    while (level.NextChild(name, child)) {
        // The first tolvacontent element ends this level: its prefix and mode are set, its
        // children are walked, and any later siblings are not read. Items before it keep the
        // earlier typing mode.
        if (name == "tolvacontent") {
            filePrefix = child->GetAttribute("filePrefix");
            typingMode = child->GetAttribute("typingMode").ToInt();
            WalkPracticeLevel(*child, items, filePrefix, typingMode);
            return;
        }
        if (name == "category")
            items.push_back(BuildContentTree(*child, {}, typingMode));
        else if (name == "content")
            items.push_back(Content::CreateFromXml(*child, {}, typingMode));
    }
}

}  // namespace

std::vector<std::shared_ptr<ContentItem>> ReadPracticeContent(TXmlNode& document, TSharedString& filePrefix)
{
    std::vector<std::shared_ptr<ContentItem>> items;
    // Reset here, so a document without tolvacontent leaves the prefix empty and the typing mode
    // 0.
    filePrefix = TSharedString();
    int typingMode = 0;
    WalkPracticeLevel(document, items, filePrefix, typingMode);
    return items;
}

std::vector<std::shared_ptr<ContentItem>> LoadPracticeContent(const TSharedString& file, TSharedString& filePrefix)
{
    TXmlNode document;
    document.ParseFile(file);
    return ReadPracticeContent(document, filePrefix);
}
