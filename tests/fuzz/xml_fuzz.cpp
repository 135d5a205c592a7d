// Feeds arbitrary bytes to the XML reader (plain and packed), writes the tree
// back out and reads that again, and feeds the same bytes to the string-table
// reader with a few lookups.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "framework/shared_string.h"
#include "framework/string_table.h"
#include "framework/xml_node.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    if (data == nullptr) {
        size = 0;
    }

    TXmlNode root;
    root.ParseString(bytes, size);
    // Writing indents every level, so keep the written text small.
    if (size <= 4096) {
        TSharedString written = root.ToString();
        TXmlNode again;
        again.ParseString(written.CStr());
    }
    TSharedString name;
    TXmlNode* child = nullptr;
    root.ResetChildIterator();
    while (root.NextChild(name, child)) {
        child->GetAttribute("data");
        child->GetText();
    }

    TStringTable table;
    table.LoadBytes(data, size);
    std::vector<TSharedString> labels;
    table.GetFlashStrings(labels);
    const TSharedString arguments[5] = {"1", "%%", "%label%", "%", "a%b"};
    int lookups = 0;
    for (const TSharedString& label : labels) {
        if (++lookups > 64) {
            break;
        }
        table.Lookup(label, 5, arguments);
    }
    table.GetString("label", "x");
    return 0;
}
