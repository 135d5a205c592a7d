// The words of the pictures that carry text (the certificates): one UTF-8
// table, words.txt beside the templates, one row a set of words,
//
//   key | name=value; name=value ...
//
// A manifest row names the sets it takes with "words=key key ...": their
// values join the row's in that order, a later set's value winning over an
// earlier one's and the row's own values winning over all. A word is text of
// the picture: "&", "<" and ">" in it are written as SVG entities. Lines
// starting with "#" and blank lines are comments. A fault is reported as
// "file:line: message".
#pragma once

#include <map>
#include <string>

#include "tools/keyboard_art/svg_art.h"

namespace keyboard_art {

using WordTable = std::map<std::string, Values>;

bool ParseWords(const std::string& text, const std::string& file, WordTable& table, std::string& error);

// Adds the sets named by the values' "words" to the values. False with a
// message naming a set the table lacks.
bool ApplyWords(const WordTable& table, Values& values, std::string& error);

}  // namespace keyboard_art
