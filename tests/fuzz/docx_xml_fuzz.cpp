// Feeds arbitrary bytes to the document import as its main part: the parser
// (no DOCTYPE, any depth, UTF-8 or UTF-16) and the text collection. The text
// is single-byte lesson text with no zero byte, nothing a lesson cannot show
// beyond the blanks and control characters, and never longer than the part.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "screens/app/docx_text.h"
#include "tutor/text_cleanup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view xml(reinterpret_cast<const char*>(data), data ? size : 0);
    const std::string text = ParseDocumentXml(xml);
    // A character reference ("&#9;") is longer than its one byte; a separator
    // stands for at least "<w:p>".
    if (text.size() > xml.size())
        std::abort();
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == 0 || (byte > 32 && !IsDisplayableChar(byte)))
            std::abort();
    }
    return 0;
}
