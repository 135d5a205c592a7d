// str_build: writes the string table of one language from the readable source
// of the string tables.
//
//   str_build --language en|sp -o OUTPUT.xml SOURCE
//
// A fault is reported as "source:line: message" and the exit status is 1;
// the output is then not written.
//
// Source format (UTF-8). Lines whose first character is "#" are comments;
// "#! mark-up" and "#! single-byte" begin a section, and every row belongs to
// the section above it. A row is
//
//   label | English text | Spanish text
//
// with blanks around the fields ignored. Escapes: \\ backslash, \| bar, \#
// "#" (a label that begins with "#"), \s space (at a text's ends), \n line
// break. No text is empty.
//
// Mark-up rows hold texts that the text engine shows as they stand (labels of
// text windows, dialogs, units): they are stored in UTF-8, and may hold what
// the program's fonts hold (Latin-1 and Windows-1252's curly quotes, dashes
// and euro sign). Single-byte rows hold texts that become the tutor's own
// single-byte text (key hints, list entries, lesson instructions, file
// names): Latin-1 only. A character outside the section's set stops the build.
//
// Place holders are checked as the string table reads them: "%1%" to "%5%"
// take the lookup's arguments, "%%" is a percent sign and "%name%" inserts
// the text of the label "name", which the source must give; a lone "%" is
// refused. A text used as a printf format writes "%%d" for its "%d".
//
// In the file, every byte from 128 up is written "&#NNN;", so a Spanish "ñ"
// is "&#195;&#177;" in a mark-up row and "&#241;" in a single-byte row.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/string_source.h"

int main(int argc, char** argv)
{
    std::string output;
    std::string language;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else if (std::strcmp(argv[i], "--language") == 0 && i + 1 < argc)
            language = argv[++i];
        else
            sources.push_back(argv[i]);
    }
    const int index = StringLanguageIndex(language);
    if (output.empty() || index < 0 || sources.size() != 1) {
        std::fprintf(stderr, "usage: %s --language en|sp -o OUTPUT.xml SOURCE\n", argv[0]);
        return 2;
    }
    const std::string& source = sources.front();
    std::string text;
    if (!content_tool::ReadWholeFile(source, text)) {
        std::fprintf(stderr, "%s:0: cannot be read\n", source.c_str());
        return 1;
    }
    std::vector<StringRow> rows;
    std::vector<SourceMessage> errors;
    if (!ParseStringSource(text, source, rows, errors)) {
        content_tool::PrintMessages(errors);
        return 1;
    }
    if (!content_tool::WriteIfChanged(output, EncodeStringTable(rows, index))) {
        std::fprintf(stderr, "str_build: %s cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
