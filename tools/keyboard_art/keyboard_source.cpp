/*
 * Parses the keyboard table text line by line into KeyboardSource blocks. A "[keyboard NAME]"
 * header opens a block. "row:" lines go through ParseRow into keys placed by column in units.
 * "like:" copies an earlier block's values and rows, and any other "name: value" line lands in the
 * block's values with its line number. `current` points into `keyboards` and is only re-taken
 * right after each push_back, so it never dangles. Parsing stops at the first fault with
 * "file:line: message".
 */
#include "tools/keyboard_art/keyboard_source.h"

#include <cstdlib>
#include <sstream>

#include "tools/keyboard_art/svg_art.h"

namespace keyboard_art {

namespace {

// A positive number of units, or false.
bool ParseUnits(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The whole text must be the number: "1.5" passes, "1.5u" stops at 'u', and 0, negatives and
    // anything above 64 are refused.
    return *end == '\0' && value > 0 && value <= 64;
}

// "W" or "WxH".
bool ParseSize(const std::string& text, double& width, double& height)
{
    // "2x3" gives width 2 and height 3; "2" alone gives width 2 with height 1.
    const size_t x = text.find('x');
    if (x == std::string::npos) {
        height = 1;
        return ParseUnits(text, width);
    }
    return ParseUnits(text.substr(0, x), width) && ParseUnits(text.substr(x + 1), height);
}

bool ParseRow(const std::string& text, int line, SourceRow& row, std::string& message)
{
    std::istringstream words(text);
    std::string word;
    // Sums the widths of the keys and gaps so far, so each key's left edge is what precedes it: in
    // "tab:1.5 q", q lies at column 1.5.
    double column = 0;
    bool right = false;
    row.line = line;
    while (words >> word) {
        // Only one "|" is allowed; the column keeps counting across it, and later keys are marked
        // as the right half.
        if (word == "|") {
            if (right) {
                message = "a row has one \"|\"";
                return false;
            }
            right = true;
            continue;
        }
        SourceKey key;
        key.token = word;
        // A size follows the last ":" of a token longer than one character
        // (":" alone is no key of the table, ";" is).
        const size_t colon = word.size() > 1 ? word.rfind(':') : std::string::npos;
        // A token such as ":2" has its colon at 0 and stays whole, as the token ":2" with the
        // default size.
        if (colon != std::string::npos && colon > 0) {
            key.token = word.substr(0, colon);
            if (!ParseSize(word.substr(colon + 1), key.width, key.height)) {
                message = "bad size in \"" + word + "\" (units \"W\" or \"WxH\", above 0)";
                return false;
            }
        }
        // A gap only moves the column on; "gap" without a size moves it by 1.
        if (key.token == "gap") {
            column += key.width;
            continue;
        }
        key.column = column;
        key.rightHalf = right;
        key.line = line;
        column += key.width;
        row.keys.push_back(key);
    }
    // A row holding only gaps or "|" is refused.
    if (row.keys.empty()) {
        message = "a row without keys";
        return false;
    }
    return true;
}

}  // namespace

std::string KeyboardSource::Value(const std::string& key) const
{
    const auto it = values.find(key);
    return it == values.end() ? std::string() : it->second;
}

bool ParseKeyboardSource(const std::string& text, const std::string& file, std::vector<KeyboardSource>& keyboards,
                         std::string& error)
{
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    KeyboardSource* current = nullptr;
    auto fail = [&](const std::string& message) {
        error = file + ":" + std::to_string(line) + ": " + message;
        return false;
    };
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = Trim(raw);
        // A comment must have "#" as its first character after trimming.
        if (content.empty() || content[0] == '#')
            continue;
        if (content.front() == '[') {
            if (content.back() != ']' || content.rfind("[keyboard ", 0) != 0)
                return fail("a block starts with \"[keyboard NAME]\"");
            KeyboardSource keyboard;
            // 10 is the length of "[keyboard ", and 11 adds the closing "]".
            keyboard.name = Trim(content.substr(10, content.size() - 11));
            keyboard.file = file;
            keyboard.line = line;
            if (keyboard.name.empty())
                return fail("a keyboard without a name");
            for (const KeyboardSource& other : keyboards) {
                if (other.name == keyboard.name)
                    return fail("keyboard \"" + keyboard.name + "\" is given twice");
            }
            keyboards.push_back(keyboard);
            current = &keyboards.back();
            continue;
        }
        if (current == nullptr)
            return fail("a line before the first \"[keyboard NAME]\"");
        // Splits at the first colon, so a value may itself hold colons, as in "row: backspace:2".
        const size_t colon = content.find(':');
        if (colon == std::string::npos)
            return fail("expected \"name: value\"");
        const std::string name = Trim(content.substr(0, colon));
        const std::string value = Trim(content.substr(colon + 1));
        if (name == "row") {
            SourceRow row;
            std::string message;
            if (!ParseRow(value, line, row, message))
                return fail(message);
            current->rows.push_back(row);
            continue;
        }
        if (name == "like") {
            const KeyboardSource* base = nullptr;
            for (const KeyboardSource& other : keyboards) {
                // The `&other != current` test keeps a block from naming itself, so only earlier
                // blocks count.
                if (other.name == value && &other != current)
                    base = &other;
            }
            if (base == nullptr)
                return fail("\"like\" names no keyboard above: \"" + value + "\"");
            // "like" overwrites values and rows, so anything given before it would be lost.
            if (!current->values.empty() || !current->rows.empty())
                return fail("\"like\" comes first in its block");
            current->values = base->values;
            current->valueLines = base->valueLines;
            current->rows = base->rows;
            continue;
        }
        // A name given again replaces the earlier value, including one copied by "like".
        current->values[name] = value;
        current->valueLines[name] = line;
    }
    // A text that is empty or holds only comments gives this fault.
    if (keyboards.empty()) {
        error = file + ": no keyboard";
        return false;
    }
    return true;
}

}  // namespace keyboard_art
