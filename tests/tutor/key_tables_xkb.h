// The X keyboard data of the system (xkb-data, x11proto-dev), read to check
// the key tables and the keyboards against an independent description of
// the US layout.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace key_tables_xkb {

// The keysym names of keysymdef.h with values up to 0xff: the byte they type.
inline std::map<std::string, int> Latin1Keysyms()
{
    std::map<std::string, int> names;
    std::ifstream in("/usr/include/X11/keysymdef.h");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string define;
        std::string name;
        std::string value;
        if (!(words >> define >> name >> value) || define != "#define" || name.rfind("XK_", 0) != 0 ||
            value.rfind("0x", 0) != 0)
            continue;
        const int code = std::stoi(value, nullptr, 16);
        if (code <= 0xff)
            names.emplace(name.substr(3), code);
    }
    return names;
}

struct XkbKey {
    std::string name;                 // "AE01"
    std::vector<std::string> levels;  // keysym names by level
};

// The keys of one xkb_symbols section of a symbols file.
inline std::vector<XkbKey> XkbSection(const std::string& file, const std::string& section)
{
    std::ifstream in("/usr/share/X11/xkb/symbols/" + file);
    std::stringstream text;
    text << in.rdbuf();
    const std::string all = text.str();
    const size_t start = all.find("xkb_symbols \"" + section + "\"");
    if (start == std::string::npos)
        return {};
    const size_t end = all.find("\n};", start);
    const std::string body = all.substr(start, end - start);
    std::vector<XkbKey> keys;
    // key <NAME> { [ level1, level2, ... ] };
    for (size_t at = body.find("key <"); at != std::string::npos; at = body.find("key <", at + 1)) {
        const size_t nameEnd = body.find('>', at);
        const size_t open = body.find('[', at);
        const size_t close = body.find(']', at);
        if (nameEnd == std::string::npos || open == std::string::npos || close == std::string::npos || close < open)
            break;
        XkbKey key{body.substr(at + 5, nameEnd - at - 5), {}};
        std::stringstream levels(body.substr(open + 1, close - open - 1));
        std::string level;
        while (std::getline(levels, level, ',')) {
            level.erase(0, level.find_first_not_of(" \t"));
            level.erase(level.find_last_not_of(" \t") + 1);
            key.levels.push_back(level);
        }
        keys.push_back(key);
    }
    return keys;
}

// The key table's row of a key of the main block: 1 the number row ("AE"
// and "TLDE"), 2 the top letter row ("AD" and "BKSL"), 3 the home row ("AC"),
// 4 the bottom row ("AB"); 0 for other keys.
inline int RowOf(const std::string& name)
{
    if (name == "TLDE")
        return 1;
    if (name == "BKSL")
        return 2;
    const std::map<std::string, int> rows = {{"AE", 1}, {"AD", 2}, {"AC", 3}, {"AB", 4}};
    const auto it = rows.find(name.substr(0, 2));
    return it == rows.end() ? 0 : it->second;
}

}  // namespace key_tables_xkb
