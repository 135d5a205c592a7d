// Reads arbitrary bytes as the custom lesson catalogue, writes the items read
// and reads what was written: the same items come back (those without a file
// name are not written), writing them again gives the same bytes, and each
// filter keeps the items of its kind or mode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "tutor/custom_lessons.h"

namespace {

constexpr const char* kFile = "fuzz/dir.lst";

std::string Bytes(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

bool SameItem(const Content& a, const Content& b)
{
    return Bytes(a.name) == Bytes(b.name) && Bytes(a.fileName) == Bytes(b.fileName) && a.lessonKind == b.lessonKind &&
           a.typingMode == b.typingMode;
}

bool SameItems(const std::vector<const Content*>& a, const std::vector<std::shared_ptr<Content>>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!b[i] || !SameItem(*a[i], *b[i]))
            return false;
    return true;
}

std::vector<std::shared_ptr<Content>> ReadBytes(const std::string& bytes, int filter)
{
    RegisterMemoryFile(kFile, bytes.data(), static_cast<int>(bytes.size()));
    std::vector<std::shared_ptr<Content>> items = ReadCustomLessonCatalogue(kFile, filter);
    RegisterMemoryFile(kFile, nullptr, 0);
    return items;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x7FFFFFFF)
        return 0;
    const std::string input(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    const std::vector<std::shared_ptr<Content>> read = ReadBytes(input, 0);

    const std::string written = CustomLessonCatalogueBytes(read);
    std::vector<const Content*> expected;
    for (const std::shared_ptr<Content>& item : read)
        if (!item->fileName.IsEmpty())
            expected.push_back(item.get());
    const std::vector<std::shared_ptr<Content>> again = ReadBytes(written, 0);
    if (!SameItems(expected, again))
        std::abort();  // what was written reads back as the items written
    if (CustomLessonCatalogueBytes(again) != written)
        std::abort();

    struct Filter {
        int bits;
        bool (*keeps)(const Content&);
    } const filters[] = {
        {kCatalogueStandardKind, [](const Content& c) { return c.lessonKind != 2; }},
        {kCatalogueSpeedKind, [](const Content& c) { return c.lessonKind == 2; }},
        {kCatalogueStandardMode, [](const Content& c) { return c.typingMode != 1; }},
        {kCatalogueTenKeyMode, [](const Content& c) { return c.typingMode == 1; }},
    };
    for (const Filter& filter : filters) {
        std::vector<const Content*> kept;
        for (const Content* item : expected)
            if (filter.keeps(*item))
                kept.push_back(item);
        if (!SameItems(kept, ReadBytes(written, filter.bits)))
            std::abort();  // a filter keeps the written items of its kind or mode
    }
    return 0;
}
