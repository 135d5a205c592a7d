// Fuzz target for the flat-file archive reader: the directory parser must
// never read outside the archive, and every entry it keeps must lie inside it.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_data.h"
#include "framework/flat_file_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<TFlatFileEntry> entries;
    if (!ParseFlatFileDirectory(data, size, "fuzz.bkp", entries))
        return 0;
    for (const TFlatFileEntry& entry : entries) {
        if (entry.offset < 0 || entry.size < 0 || static_cast<uint64_t>(entry.offset + entry.size) > size)
            std::abort();
        // Read each entry out as the file layer would, in both read modes.
        for (int mode : {kFileReadBinary, kFileReadText}) {
            TMemoryFile file;
            if (!file.Open(TFileLocation::Memory(data + entry.offset, entry.size), mode))
                std::abort();
            std::string bytes(static_cast<size_t>(entry.size), '\0');
            if (file.Read(bytes.data(), static_cast<int>(bytes.size())) > entry.size)
                std::abort();
        }
    }
    return 0;
}
