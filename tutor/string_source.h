// The readable source of the string tables (tools/str_build.cpp documents the
// format for authors): one UTF-8 file of rows "label | English | Spanish",
// from which the build writes strings/en/strings.xml and
// strings/sp/strings.xml in the form TStringTable reads.
//
// A label's text is stored in one of two encodings, chosen by the section of
// the source that holds it:
//   - mark-up: the text goes to the text engine as it stands (labels of text
//     windows, dialog texts, units shown in results), so it is UTF-8; the
//     characters the program's fonts hold are allowed (Windows-1252's);
//   - single-byte: the text becomes text of the tutor core, which is Latin-1
//     like lesson texts and content sets (key hints, list entries, lesson
//     instructions, file names), and reaches the engine escaped.
// In the XML file every byte from 128 up is written as "&#NNN;", so a Spanish
// "ñ" is "&#195;&#177;" in a mark-up label and "&#241;" in a single-byte one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tutor/source_text.h"

enum class StringEncoding { Markup, SingleByte };

// The languages of the string tables, in the order of a row's texts.
inline constexpr int kStringLanguageCount = 2;
inline constexpr const char* kStringLanguages[kStringLanguageCount] = {"en", "sp"};

struct StringRow {
    std::string label;
    StringEncoding encoding = StringEncoding::Markup;
    std::string text[kStringLanguageCount];  // the stored bytes, by language
    std::string file;
    int line = 0;
};

// Reads the rows of a source; false, with the messages (for the file named),
// when anything is wrong. Besides each row's own form, the place holders of
// every text are checked: "%%", "%1%" to "%5%" or the name of another label
// between percent signs; a lone "%" is refused.
bool ParseStringSource(std::string_view source, const std::string& fileName, std::vector<StringRow>& rows,
                       std::vector<SourceMessage>& errors);

// The index of a language ("en", "sp") in a row's texts; -1 for another.
int StringLanguageIndex(std::string_view language);

// The string file of one language: a spreadsheet saved as XML, a row per
// label, the label in the first cell and the text in the second.
std::string EncodeStringTable(const std::vector<StringRow>& rows, int language);
