// The committed list of what a game and its host open, in
// tests/games/<folder>/opened_names.txt: a row per name, "picture NAME",
// "animation NAME", "label NAME" or "sound NAME GROUP"; "#" starts a comment.
#pragma once

#include <fstream>
#include <string>
#include <vector>

namespace game_test {

struct OpenedName {
    std::string kind;  // "picture", "animation", "sound" or "label"
    std::string name;
    int group = 0;  // a sound's group
};

// The rows of a game folder's list, of one kind or (empty) all.
inline std::vector<OpenedName> OpenedNames(const std::string& folder, const std::string& kind = "")
{
    std::ifstream in(std::string(TOLVA_TEST_DATA) + "/../games/" + folder + "/opened_names.txt");
    std::vector<OpenedName> rows;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        OpenedName row;
        row.kind = line.substr(0, line.find(' '));
        std::string rest = line.substr(row.kind.size() + 1);
        if (row.kind == "sound") {
            const size_t space = rest.rfind(' ');
            row.group = std::stoi(rest.substr(space + 1));
            rest = rest.substr(0, space);
        }
        row.name = rest;
        if (kind.empty() || row.kind == kind)
            rows.push_back(row);
    }
    return rows;
}

}  // namespace game_test
