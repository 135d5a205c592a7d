// syllabus_check: checks the syllabus lessons and the content sets together.
//
//   syllabus_check LESSON_SOURCES ASSETS [--words-en FILE]... [--words-sp FILE]...
//                  [--block-en FILE] [--block-sp FILE] [--figures]
//
// Reads every "*.txt" lesson source of the folder LESSON_SOURCES (the format
// of lsn_compile) and the built content sets of the asset folder ASSETS
// (resources/contents/ and resources/contents_sp/), and reports every rule
// they break, one line each, with the exit status 1. The rules: every file
// of each position's run and the review lessons exist, with fields matching
// their numbers; a text gives at most an English and a Spanish line;
// position 0 is the placement test ("diagnostic", 1 to 9 checkpoints in
// each language's line); every position but the last has an evaluation item (at
// standard positions 3, 6 ... 24 the item after it as well), the last
// position and the reviews none; levels by position (2 for reviews); every
// lesson after the placement test is a syllabus lesson (number above 0) but
// the proficiency builders; the characters taught are in the key orders (set
// 9006) and in the key group of the position, an evaluation item's end with
// the position's last key, and texts written into lessons use only keys known
// at their position; the key orders are the key groups one after the other,
// the same in both languages, begin with the keys of levels 0 and 1 and hold
// the placement keys in order; one advanced quiz per mode, "advanced", at the
// last position; location and content codes are known, sentences come from
// position 11 on and proficiency evaluations only at positions 3, 6 ... 24, a generated
// text is 1 to 32767 characters long, the content sets a code word reads
// exist in both languages in the form their reader needs, no generated text
// of a lesson or a game is empty or "?" for any learner at any position
// (tutor/generated_text_check.h), and the coach's
// sentence patterns (set 9008, entries 1 to 5) and the string tables'
// "lesson_transcription" (strings/en/ and strings/sp/ of ASSETS) hold exactly
// the conversions the program fills in. What learners type is checked in
// each language and for each age value: at least 8 % of every evaluation
// text and drill are keys of its position, and of the sentences of a
// sentence item from position 13 on (all together), and no generated text
// can come out under half the length its lesson asks for.
//
// With word lists (--words-en, --words-sp: one word a line, UTF-8; the
// system's word list and the words a spelling checker accepted), every word
// of a text written into a lesson is a word of its language or stands in a
// drill group; the words of a block list (--block-en, --block-sp: blank-
// separated, "#" comment lines) are no words for lessons.
//
// With phrase lists (--phrases-en, --phrases-sp: the phrases of the drills
// that teach marks, one a line, "#" comment lines), every mark of a drill
// line from position 10 on stands in a whole phrase of the list.
//
// With --figures it also prints, for the learner with the fewest keys, how
// many different pieces each game's text holds and how many are words.
//
// Without lesson sources there is no syllabus to check: the exit status is
// then 77 (a skipped test).
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/generated_text_check.h"
#include "tutor/lesson_source.h"
#include "tutor/source_text.h"
#include "tutor/syllabus_check.h"

namespace fs = std::filesystem;

namespace {

// The Latin-1 words of a list file; a word beyond Latin-1 is no word a
// lesson can hold and is left out.
bool ReadWordList(const std::string& path, std::set<std::string>& words, bool blankSeparated)
{
    std::string text;
    if (!content_tool::ReadWholeFile(path, text))
        return false;
    for (std::string_view line : SplitSourceLines(text)) {
        if (blankSeparated && !line.empty() && line[0] == '#')
            continue;
        const std::vector<std::string_view> found = blankSeparated ? content_tool::BlankSeparated(line)
                                                                   : std::vector<std::string_view>{TrimBlanks(line)};
        for (std::string_view word : found) {
            std::string latin1;
            std::string message;
            if (!word.empty() && word.find('\\') == std::string_view::npos && DecodeSourceText(word, latin1, message))
                words.insert(latin1);
        }
    }
    return true;
}

// The phrases of a phrase list: one a line, "#" comment lines skipped.
bool ReadPhrases(const std::string& path, std::set<std::string>& phrases)
{
    std::string text;
    if (!content_tool::ReadWholeFile(path, text))
        return false;
    for (std::string_view line : SplitSourceLines(text)) {
        line = TrimBlanks(line);
        std::string latin1;
        std::string message;
        if (!line.empty() && line[0] != '#' && DecodeSourceText(line, latin1, message))
            phrases.insert(latin1);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> paths;
    std::vector<std::string> wordFiles[2];
    std::vector<std::string> blockFiles[2];
    std::vector<std::string> phraseFiles[2];
    bool figures = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--figures")
            figures = true;
        else if ((arg == "--words-en" || arg == "--words-sp") && hasValue)
            wordFiles[arg == "--words-sp"].push_back(argv[++i]);
        else if ((arg == "--block-en" || arg == "--block-sp") && hasValue)
            blockFiles[arg == "--block-sp"].push_back(argv[++i]);
        else if ((arg == "--phrases-en" || arg == "--phrases-sp") && hasValue)
            phraseFiles[arg == "--phrases-sp"].push_back(argv[++i]);
        else
            paths.push_back(arg);
    }
    if (paths.size() != 2) {
        std::fprintf(stderr,
                     "usage: %s LESSON_SOURCES ASSETS [--words-en FILE]... [--words-sp FILE]... [--block-en FILE] "
                     "[--block-sp FILE] [--phrases-en FILE] [--phrases-sp FILE] [--figures]\n",
                     argv[0]);
        return 2;
    }
    const fs::path lessons = paths[0];
    const fs::path assets = paths[1];
    LessonWords words;
    for (int language = 0; language < 2; ++language) {
        for (const std::string& file : wordFiles[language]) {
            if (!ReadWordList(file, words.words[language], false)) {
                std::fprintf(stderr, "syllabus_check: the word list %s cannot be read\n", file.c_str());
                return 2;
            }
        }
        for (const std::string& file : blockFiles[language]) {
            std::set<std::string> blocked;
            if (!ReadWordList(file, blocked, true)) {
                std::fprintf(stderr, "syllabus_check: the block list %s cannot be read\n", file.c_str());
                return 2;
            }
            for (const std::string& word : blocked)
                words.words[language].erase(word);
        }
        for (const std::string& file : phraseFiles[language]) {
            if (!ReadPhrases(file, words.phrases[language])) {
                std::fprintf(stderr, "syllabus_check: the phrase list %s cannot be read\n", file.c_str());
                return 2;
            }
        }
    }
    std::vector<std::string> sources;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(lessons, error)) {
        if (entry.path().extension() == ".txt" && entry.is_regular_file(error))
            sources.push_back(entry.path().string());
    }
    std::sort(sources.begin(), sources.end());
    if (sources.empty()) {
        std::printf("syllabus_check: no lesson sources in %s: no syllabus to check\n", lessons.c_str());
        return 77;
    }

    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> errors;
    for (const std::string& source : sources) {
        std::string text;
        if (!content_tool::ReadWholeFile(source, text))
            errors.push_back({source, 0, "cannot be read"});
        else
            ParseLessonSource(text, source, blocks, errors);
    }
    if (!errors.empty()) {
        content_tool::PrintMessages(errors);
        return 1;
    }
    std::vector<SyllabusFile> files;
    for (const LessonBlock& block : blocks)
        files.push_back({block.number, block.file + ":" + std::to_string(block.line), block.definition});

    const auto readSet = [&](int set, bool spanish, std::string& bytes) {
        const fs::path path = assets / "resources" / (spanish ? "contents_sp" : "contents") /
                              ("0" + std::to_string(set) + ".CNT");
        return content_tool::ReadWholeFile(path.string(), bytes);
    };
    const auto readStrings = [&](bool spanish, std::string& bytes) {
        const fs::path path = assets / "strings" / (spanish ? "sp" : "en") / "strings.xml";
        return content_tool::ReadWholeFile(path.string(), bytes);
    };
    std::vector<std::string> faults = CheckSyllabus(files, readSet, readStrings, &words);
    std::vector<GameTextFigure> found;
    for (std::string& fault : CheckGeneratedTexts(files, readSet, &found))
        faults.push_back(std::move(fault));
    for (const std::string& fault : faults)
        std::fprintf(stderr, "%s\n", fault.c_str());
    if (!faults.empty()) {
        std::fprintf(stderr, "syllabus_check: %zu faults\n", faults.size());
        return 1;
    }
    std::printf("syllabus_check: %zu lesson files and their content sets are sound\n", files.size());
    if (figures) {
        for (const GameTextFigure& figure : found)
            std::printf("%s, %s: %d different pieces, %d of them words\n", figure.game.c_str(), figure.learner.c_str(),
                        figure.pieces, figure.words);
    }
    return 0;
}
