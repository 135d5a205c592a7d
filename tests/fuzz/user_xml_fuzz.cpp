// Reads arbitrary bytes as the two XML files that a user can put into the
// data folders, where the program reads them at start-up: the display's
// settings "common:display.xml" (plain or packed) and a string file
// "user:strings*.xml", added to the string table.
//
// The display's low-memory setting must survive being written back as the
// display writes it; an attribute value of the file, whatever its bytes,
// must read back the same once written. The labels the string file names
// look up with arguments of every kind; a text without place holders looks
// up to itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "framework/file_system.h"
#include "framework/shared_string.h"
#include "framework/string_table.h"
#include "framework/xml_node.h"
#include "platform/headless_display.h"
#include "render/platform_data.h"

namespace {

void CheckDisplaySettings()
{
    const TPlatformData display(std::make_unique<platform::HeadlessDisplaySystem>());

    // What the display writes when it runs out of video memory.
    TXmlNode written("Settings");
    written.SetAttribute("LowMemoryVideo", display.IsLowMemoryVideo() ? "1" : "0");
    const TSharedString text = written.ToString();
    TXmlNode again;
    again.ParseString(text.CStr());
    TXmlNode* settings = again.FindChild("Settings");
    if (settings == nullptr || (settings->GetAttribute("LowMemoryVideo") == "1") != display.IsLowMemoryVideo())
        std::abort();

    // The file's own value, written and read back.
    TXmlNode file;
    file.ParseFile("common:display.xml");
    if (TXmlNode* own = file.FindChild("Settings")) {
        const TSharedString value = own->GetAttribute("LowMemoryVideo");
        TXmlNode copy("Settings");
        copy.SetAttribute("LowMemoryVideo", value);
        TXmlNode read;
        read.ParseString(copy.ToString().CStr());
        TXmlNode* back = read.FindChild("Settings");
        if (back == nullptr || back->GetAttribute("LowMemoryVideo") != value)
            std::abort();
    }
}

void CheckStringFile(const std::string& bytes)
{
    TStringTable table;
    table.LoadXml("user:strings_mine.xml");
    const std::string title = "<Row><Data>windowtitle</Data><Data>Tolva</Data></Row>";
    table.LoadBytes(title.data(), title.size());
    const TSharedString arguments[5] = {"10", "%%", "%windowtitle%", "%", "a%b"};
    // The cells' texts as the file spells them (entities are not decoded
    // here, so some name no label).
    int lookups = 0;
    for (size_t at = bytes.find("<Data"); at != std::string::npos && lookups < 64; at = bytes.find("<Data", at + 1)) {
        const size_t open = bytes.find('>', at);
        const size_t close = open == std::string::npos ? open : bytes.find('<', open);
        if (close == std::string::npos)
            break;
        const TSharedString label(bytes.data() + open + 1, static_cast<int>(close - open - 1));
        const TSharedString* text = table.Find(label);
        if (text == nullptr)
            continue;
        ++lookups;
        const TSharedString found = table.Lookup(label, 5, arguments);
        if (text->FindChar('%') < 0 && found != *text)
            std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), data != nullptr ? size : 0);
    RegisterMemoryFile("common:display.xml", bytes.data(), static_cast<int>(bytes.size()));
    RegisterMemoryFile("user:strings_mine.xml", bytes.data(), static_cast<int>(bytes.size()));
    CheckDisplaySettings();
    CheckStringFile(bytes);
    RegisterMemoryFile("common:display.xml", nullptr, 0);
    RegisterMemoryFile("user:strings_mine.xml", nullptr, 0);
    return 0;
}
