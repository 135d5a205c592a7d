/*
 * Reads a table of named word sets and merges the sets that a picture's values ask for into those
 * values. ParseWords fills a map from each key to its name=value pairs, and ApplyWords then reads
 * that map. ApplyWords copies the named sets first, in the order given, and then the values' own
 * entries over them. A later set therefore wins over an earlier one, and the values' own entries
 * win over every set.
 */
#include "tools/keyboard_art/art_words.h"

#include <sstream>

namespace keyboard_art {

bool ParseWords(const std::string& text, const std::string& file, WordTable& table, std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = Trim(raw);
        if (content.empty() || content[0] == '#')
            continue;
        // The lambda captures `line` by reference, so every message names the line being read at
        // the time it fails.
        auto fail = [&](const std::string& message) {
            error = file + ":" + std::to_string(line) + ": " + message;
            return false;
        };
        const size_t bar = content.find('|');
        if (bar == std::string::npos)
            return fail("expected \"key | name=value; ...\"");
        const std::string key = Trim(content.substr(0, bar));
        if (key.empty() || key.find(' ') != std::string::npos)
            return fail("a key is one word");
        // The duplicate check has to come before `table[key]`, because operator[] inserts the key
        // and the check would then always succeed.
        if (table.count(key) != 0)
            return fail(key + " is given twice");
        Values& values = table[key];
        // Pairs are split on ';' only, so "a=1; b=2" gives a="1" and b="2", and a value cannot
        // hold a ';'.
        std::stringstream pairs(content.substr(bar + 1));
        std::string pair;
        while (std::getline(pairs, pair, ';')) {
            if (Trim(pair).empty())
                continue;
            const size_t equals = pair.find('=');
            // The name is the text before the first '=', so a value may itself contain '='. A pair
            // with no name, such as "=x", is refused.
            if (equals == std::string::npos || Trim(pair.substr(0, equals)).empty())
                return fail("a value is \"name=value\": " + Trim(pair));
            // Values are escaped as they are stored. A name repeated within one row keeps its last
            // value.
            values[Trim(pair.substr(0, equals))] = EscapeXml(Trim(pair.substr(equals + 1)));
        }
    }
    return true;
}

bool ApplyWords(const WordTable& table, Values& values, std::string& error)
{
    const auto words = values.find("words");
    if (words == values.end())
        return true;
    Values joined;
    std::istringstream keys(words->second);
    std::string key;
    // Keys are separated by whitespace. An unknown key stops the merge before `values` is
    // replaced, so the caller's values are left unchanged.
    while (keys >> key) {
        const auto set = table.find(key);
        if (set == table.end()) {
            error = "no words \"" + key + "\"";
            return false;
        }
        for (const auto& [name, value] : set->second)
            joined[name] = value;
    }
    // The values' own entries are copied last so that they win. The "words" entry itself stays in
    // the result.
    for (const auto& [name, value] : values)
        joined[name] = value;
    values = std::move(joined);
    return true;
}

}  // namespace keyboard_art
