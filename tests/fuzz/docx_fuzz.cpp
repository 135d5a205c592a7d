// Feeds arbitrary bytes to the document import as a zip archive held in
// memory: the archive reader, the inflation with its limit and the checksum,
// then the parse of whatever main part comes out. The text is single-byte
// lesson text: no zero byte, nothing a lesson cannot show beyond the blanks
// and control characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "screens/app/docx_text.h"
#include "tutor/text_cleanup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = ReadDocxTextFromMemory(data, size);
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0 || (byte > 32 && !IsDisplayableChar(byte)))
            std::abort();
    }
    return 0;
}
