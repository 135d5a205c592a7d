// lsn_compile: compiles the readable sources of the syllabus lessons into
// their definition files.
//
//   lsn_compile -o FOLDER [--stamp FILE] SOURCE...
//
// Every block of every source becomes FOLDER/0<n>.LSN, with the English
// line of each text, and FOLDER_sp/0<n>.LSN, with the Spanish line (so each
// stored text holds one language, and a placement text only the checkpoints
// of its own language). Nothing is written unless all sources are sound; a
// fault is reported as "source:line: message" and the exit status is 1.
// Definition files of the two folders that no block makes any more are
// removed (links are left alone), and FILE is touched last.
//
// Source format (UTF-8, one block per lesson):
//
//   # A comment: a line whose first character is "#".
//   [standard 3.2]           standard keyboard, position 3, item 2: file 06017
//   title: The keys E and I
//   description: Reach up with your middle fingers.
//   content: COMMON_WORDS
//   content-from-code flag: yes
//   text length: 150
//   location code: LL_DRILL
//   characters text: ei
//   evaluation flag: no
//   level: 0
//   game code: GDW
//
//   [tenkey 0.0]             ten-key pad, position 0, item 0: file 08000
//   [review 8600]            a review lesson of level-2 users (8600 to 8602
//                            standard, 8700 to 8702 ten-key)
//
// A block's file number is the first file of its position plus its item
// (standard positions 0 to 25 start at 6000, 6001, 6007, 6015, ... 6183;
// ten-key positions 0 to 6 at 8000, 8001, 8007, 8015, 8024, 8032, 8048); an
// item must lie in its position's run (the last positions have items 0 to 41
// and 0 to 19). A field is "name: value" on one line; lines indented with
// blanks continue the value, joined with one space. The fields, each at most
// once a block, with their defaults:
//
//   title                   text, required
//   description             text, empty
//   content                 text (the lesson text) or a content code word
//   content-from-code flag  yes or no (no): content is a code word
//   evaluation flag         yes or no (no)
//   syllabus lesson number  0 or more (0)
//   reserved number         a whole number (0)
//   reserved flag           yes or no (no)
//   text length             0 to 32767 (0): characters of a generated text
//   location code           LL_INTRO, LL_DRILL, ..., required
//   characters text         the keys the lesson teaches, "diagnostic" or "advanced"
//   problem-keys flag       yes or no (no)
//   level                   0 to 2 (0)
//   game code               GDW, GDW2, REM, REM2, COW or another word (empty)
//   syllabus position number, item number   review blocks only (0)
//
// Texts are written in UTF-8 and stored in Latin-1; characters beyond it
// (curly quotes, long dashes) are refused. Escapes: \\ backslash, \s space,
// \# \- \= the character itself, \n line feed (between the English and the
// Spanish line of a title, a description or a text), \@ line break, \A end of sentence, \) passage gap, \~
// placement checkpoint, \{name} dictation sound mark.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/lesson_source.h"

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    std::string folder;
    std::string stamp;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            folder = argv[++i];
        else if (std::strcmp(argv[i], "--stamp") == 0 && i + 1 < argc)
            stamp = argv[++i];
        else
            sources.push_back(argv[i]);
    }
    if (folder.empty() || sources.empty()) {
        std::fprintf(stderr, "usage: %s -o FOLDER [--stamp FILE] SOURCE...\n", argv[0]);
        return 2;
    }

    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> errors;
    for (const std::string& source : sources) {
        std::string text;
        if (!content_tool::ReadWholeFile(source, text)) {
            errors.push_back({source, 0, "cannot be read"});
            continue;
        }
        ParseLessonSource(text, source, blocks, errors);
    }
    CheckLessonNumbers(blocks, errors);
    if (!errors.empty()) {
        content_tool::PrintMessages(errors);
        return 1;
    }

    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    const std::string folders[2] = {folder, folder + "_sp"};
    std::error_code error;
    size_t count = 0;
    for (int language = 0; language < 2; ++language) {
        fs::create_directories(folders[language], error);
        std::map<std::string, std::string> files;
        for (const LessonBlock& block : blocks)
            files[LessonFileName(block.number)] = EncodeLessonDefinition(
                LanguageDefinition(block.definition, language == 1));
        for (const auto& [name, bytes] : files) {
            const fs::path path = fs::path(folders[language]) / name;
            if (fs::is_symlink(path, error)) {
                std::fprintf(stderr, "lsn_compile: %s would hide the file it links to\n", path.c_str());
                return 1;
            }
            if (!content_tool::WriteIfChanged(path.string(), bytes)) {
                std::fprintf(stderr, "lsn_compile: %s cannot be written\n", path.c_str());
                return 1;
            }
        }
        // Definition files that no block makes any more.
        for (const fs::directory_entry& entry : fs::directory_iterator(folders[language], error)) {
            const std::string name = entry.path().filename().string();
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".LSN") == 0 && files.count(name) == 0 &&
                !entry.is_symlink(error))
                fs::remove(entry.path(), error);
        }
        count = files.size();
    }
    // Written on every run: its time tells the build that the files are made.
    const std::string made = std::to_string(count) + " lesson files\n";
    if (!stamp.empty() && !platform::WriteFileAtomically(stamp, made.data(), made.size())) {
        std::fprintf(stderr, "lsn_compile: %s cannot be written\n", stamp.c_str());
        return 1;
    }
    std::printf("lsn_compile: %zu lesson files in %s and %s\n", count, folders[0].c_str(), folders[1].c_str());
    return 0;
}
