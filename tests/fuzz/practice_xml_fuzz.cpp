// Reads arbitrary bytes as a practice content file; every item of the tree
// observes the category that holds it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "tutor/content_tree.h"

namespace {

// Walks one item of the loaded tree and aborts unless its parent link points at the category that
// holds it; items at the top of the list must have no parent, so Walk starts them with nullptr.
void Walk(const std::shared_ptr<ContentItem>& item, const std::shared_ptr<ContentCategory>& parent, int depth)
{
    // Nesting deeper than 1000 levels counts as a failed input, and the recursion stops before it
    // runs out of stack.
    if (depth > 1000)
        std::abort();
    if (item->IsKindOf(Content::GetClassId())) {
        // A content item is a leaf, so the walk stops here.
        if (std::static_pointer_cast<Content>(item)->parent.lock() != parent)
            std::abort();
        return;
    }
    // Anything that is not a content item is taken as a category.
    const auto category = std::static_pointer_cast<ContentCategory>(item);
    if (category->parent.lock() != parent)
        std::abort();
    for (const auto& child : category->children)
        Walk(child, category, depth + 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy keeps the bytes alive for as long as the memory file is registered.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    RegisterMemoryFile("resources/practice.xml", copy.data(), static_cast<int>(copy.size()));
    TSharedString prefix;
    const std::vector<std::shared_ptr<ContentItem>> items = LoadPracticeContent("resources/practice.xml", prefix);
    for (const auto& item : items)
        Walk(item, nullptr, 0);
    // Unregistering the file means the next input starts without it.
    RegisterMemoryFile("resources/practice.xml", nullptr, 0);
    return 0;
}
