// cnt_build: builds a content set file from its readable source.
//
//   cnt_build -o OUTPUT.CNT SOURCE
//
// A fault is reported as "source:line: message" and the exit status is 1;
// the output is then not written.
//
// Source format (UTF-8). Lines whose first character is "#" are comments;
// lines beginning with "#!" before the first entry are options:
//
//   #! one entry per line    every non-blank line is an entry (otherwise
//                            entries are blocks of lines separated by "---")
//   #! keep line breaks      the line breaks of a block stay line feeds
//                            (otherwise the lines fold into one, joined by
//                            single spaces, and blank lines are dropped)
//   #! leading separator     the file opens with a separator, as the sets
//                            whose passages are drawn at random must
//   #! passages              a line "===" ends a passage: its last entry is
//                            followed by the bytes 0x1F and a filler byte
//                            (the end of the file ends the last passage)
//   #! one text              the file is one text (stories, transcriptions,
//                            dictations): a blank line starts a paragraph,
//                            stored as the line break code 0x1F "@", and the
//                            text ends with a lone 0x1F instead of a 7, so
//                            that an "@" put after it makes a line break
//
// A set holds fewer than 325000 bytes.
// Every entry is followed by the byte 7. An entry is never empty and holds
// fewer than 325000 bytes. A block's lines are trimmed of blanks (in "keep
// line breaks" only at their ends). Texts are stored in Latin-1; characters
// beyond it (curly quotes, long dashes) are refused. Escapes: \\ backslash,
// \s space (for the spaces at an entry's ends, as the pieces of the key hints
// are joined as they are), \# \- \= the character itself, \n line feed, \@
// line break, \A end of sentence, \) passage gap, \~ placement checkpoint,
// \{name} dictation sound mark.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/content_source.h"

int main(int argc, char** argv)
{
    std::string output;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else
            sources.push_back(argv[i]);
    }
    if (output.empty() || sources.size() != 1) {
        std::fprintf(stderr, "usage: %s -o OUTPUT.CNT SOURCE\n", argv[0]);
        return 2;
    }
    const std::string& source = sources.front();
    std::string text;
    if (!content_tool::ReadWholeFile(source, text)) {
        std::fprintf(stderr, "%s:0: cannot be read\n", source.c_str());
        return 1;
    }
    std::string bytes;
    std::vector<SourceMessage> errors;
    if (!BuildContentSet(text, source, bytes, errors)) {
        content_tool::PrintMessages(errors);
        return 1;
    }
    if (!content_tool::WriteIfChanged(output, bytes)) {
        std::fprintf(stderr, "cnt_build: %s cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
