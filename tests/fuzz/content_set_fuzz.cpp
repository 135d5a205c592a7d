// Reads arbitrary bytes as a content set with every loader and looks up
// entries with every kind of limit; entries and tables stay within the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/file_system.h"
#include "tutor/content_set.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The copy lives until the file is unregistered at the end, so it outlasts every load below
    // that reads the registered bytes.
    const std::string copy(reinterpret_cast<const char*>(data), size);
    const TSharedString name = CContentSet::FileName(9000, false);
    RegisterMemoryFile(name, copy.data(), static_cast<int>(copy.size()));
    CContentSet sets;

    const auto checkTable = [&] {
        const int length = sets.GetText().Length();
        // k also takes the value GetEntryCount(), one past the last entry, so that lookup must
        // stay within the text as well.
        for (int k = 0; k <= sets.GetEntryCount(); ++k) {
            const int start = sets.GetEntryStart(k);
            const int end = sets.GetEntryEnd(k);
            if (start < 0 || start > length || end < 0 || end > length)
                std::abort();
            sets.GetEntryText(k);
        }
        if (sets.GetEntryCount() > CContentSet::kMaxEntries)
            std::abort();
    };
    // The table check follows each of the three entry loaders in turn.
    sets.LoadEntries(9000);
    checkTable();
    sets.LoadUnitEntries(9000);
    checkTable();
    sets.LoadSingle(9000);
    checkTable();
    sets.LoadAsText(9000);
    // Once loaded as text, no byte of value 7 may remain.
    if (sets.GetText().FindChar(7) >= 0)
        std::abort();
    sets.LoadIntoBufferAsText(9000);
    if (sets.GetBufferLength() > CContentSet::kBufferSize ||
        std::strlen(sets.GetBuffer()) != static_cast<size_t>(sets.GetBufferLength()))
        std::abort();

    const int count = sets.CountEntries(9000);
    char buffer[16];
    // Indexes run from -1 to two past the count (below 64), and the limits include negative, zero
    // and sizes beyond the 16-byte buffer, so every copy must end with a zero inside it.
    for (int i = -1; i <= count + 1 && i < 64; ++i) {
        for (int max : {-1, 0, 3, 15, 16, 1000}) {
            const int copied = sets.CopyEntry(buffer, sizeof buffer, 9000, i, max);
            if (copied < 0 || copied >= static_cast<int>(sizeof buffer) || buffer[copied] != '\0')
                std::abort();
        }
        if (sets.GetEntry(9000, i).Length() >= CContentSet::kBufferSize)
            std::abort();
    }
    // Unregisters the name before copy is destroyed.
    RegisterMemoryFile(name, nullptr, 0);
    return 0;
}
