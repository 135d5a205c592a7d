// mcq_build: writes the lesson files that come with the program (the speed
// test, the designer's template and the seed of the custom lessons) and the
// seed catalogue, from one readable source.
//
//   mcq_build -o STAGED_FOLDER [--stamp FILE] SOURCE
//
// Source format (UTF-8). Lines whose first character is "#" are comments. A
// block starts with the file's path below the staged folder in brackets and
// gives the lesson's fields, one "name: value" a line:
//
//   [resources/custom/20001.mcq]
//   title: Common words
//   description: Words you use every day.
//   type: 3                lesson type (11 a speed test)
//   mode: 0                0 standard keyboard, 1 ten-key pad
//   source: 31             content source (the kind of text generated)
//   words: 100             word count (keys on the ten-key pad); a lesson
//                          with a text counts the words of its text
//   time: 0                time limit in seconds (0 none)
//   errors: 255            maximum errors
//   speed goal: 0          0: the user's own goal
//   accuracy goal: 0       0: the user's own goal
//   settings: 4 5 8        the settings that are on (0 to 15)
//   flags: 19              the lesson flags that are on (0 to 23)
//   language: en           en or sp: the language of the lesson's own text;
//                          a learner of the other language is not shown it
//   text: ...              the lesson text (escapes as in the content sets:
//                          \@ line break, \A end of sentence, ...)
//
// Fields not given are 0 (the text empty; the content source 46, no
// generated text). Every file below resources/custom/ is listed in
// resources/custom/dir.LST, in the order of the source: its title, its file
// name, "speed" for lesson type 11 ("standard" otherwise), "TENKEY" for
// mode 1 and "EN" or "SP" for a language. A lesson file is written as CLessonRecord::WriteFile writes it;
// lesson files of resources/custom/ that no block makes any more are removed.
// A fault is reported as "source:line: message" (exit status 1).
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tools/content_tool_files.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_file.h"
#include "tutor/lesson_record.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kCustomFolder = "resources/custom/";
constexpr const char* kCatalogueName = "dir.LST";

struct LessonBlock {
    std::string path;
    int line = 0;
    CLessonRecord record;
    int32_t textLanguage = 0;  // the catalogue's language word (Content)
};

class Parser {
public:
    Parser(const std::string& fileName, std::vector<SourceMessage>& errors) : m_fileName(fileName), m_errors(errors) { }

    std::vector<LessonBlock> Parse(std::string_view source)
    {
        const std::vector<std::string_view> lines = SplitSourceLines(source);
        for (size_t i = 0; i < lines.size(); ++i) {
            const int number = static_cast<int>(i) + 1;
            const std::string_view line = TrimBlanks(lines[i]);
            if (line.empty() || line[0] == '#')
                continue;
            if (line.front() == '[') {
                if (line.back() != ']' || line.size() < 3) {
                    Error(number, "a block starts with a file path in brackets");
                    continue;
                }
                LessonBlock block;
                block.path = std::string(line.substr(1, line.size() - 2));
                block.line = number;
                block.record.m_eCustLessonSource = CLessonRecord::kNoContentSource;
                if (block.path.size() < 5 || block.path.substr(block.path.size() - 4) != ".mcq" ||
                    block.path.find("..") != std::string::npos || block.path.front() == '/')
                    Error(number, "a lesson file is a path below the staged folder ending in \".mcq\"");
                for (const LessonBlock& other : m_blocks) {
                    if (other.path == block.path)
                        Error(number, "the file " + block.path + " is given twice");
                }
                m_blocks.push_back(std::move(block));
                continue;
            }
            if (m_blocks.empty()) {
                Error(number, "a field before the first block");
                continue;
            }
            Field(number, line, m_blocks.back());
        }
        return std::move(m_blocks);
    }

private:
    void Error(int line, const std::string& text) { m_errors.push_back({m_fileName, line, text}); }

    bool Number(int line, std::string_view value, int low, int high, int32_t& out)
    {
        const std::string text(value);
        char* end = nullptr;
        const long number = std::strtol(text.c_str(), &end, 10);
        if (text.empty() || *end != '\0' || number < low || number > high) {
            Error(line, "\"" + text + "\" is no number from " + std::to_string(low) + " to " + std::to_string(high));
            return false;
        }
        out = static_cast<int32_t>(number);
        return true;
    }

    // "4 5 8": the entries of a table that are on.
    template <size_t N> void Indices(int line, std::string_view value, std::array<int32_t, N>& table, size_t count)
    {
        size_t at = 0;
        while (at < value.size()) {
            const size_t start = value.find_first_not_of(' ', at);
            if (start == std::string_view::npos)
                break;
            size_t end = value.find(' ', start);
            if (end == std::string_view::npos)
                end = value.size();
            int32_t index = 0;
            if (Number(line, value.substr(start, end - start), 0, static_cast<int>(count) - 1, index))
                table[static_cast<size_t>(index)] = 1;
            at = end;
        }
    }

    TSharedString Text(int line, std::string_view value)
    {
        std::string bytes;
        std::string message;
        if (!DecodeSourceText(value, bytes, message))
            Error(line, message);
        return TSharedString(bytes.c_str());
    }

    void Field(int line, std::string_view text, LessonBlock& block)
    {
        CLessonRecord& record = block.record;
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            Error(line, "a field is \"name: value\"");
            return;
        }
        const std::string_view name = TrimBlanks(text.substr(0, colon));
        const std::string_view value = TrimBlanks(text.substr(colon + 1));
        if (name == "title")
            record.m_strTitle = Text(line, value);
        else if (name == "description")
            record.m_strDesc = Text(line, value);
        else if (name == "text")
            record.m_strContent = Text(line, value);
        else if (name == "type")
            Number(line, value, 0, 21, record.m_nLessonType);
        else if (name == "mode")
            Number(line, value, 0, 1, record.m_mode);
        else if (name == "source")
            Number(line, value, 0, 47, record.m_eCustLessonSource);
        else if (name == "words")
            Number(line, value, 1, 999, record.m_nWordCount);
        else if (name == "time")
            Number(line, value, 0, 15 * 60, record.m_nMaxTime);
        else if (name == "errors")
            Number(line, value, 0, 255, record.m_nMaxErrors);
        else if (name == "speed goal")
            Number(line, value, 0, 400, record.m_nSpeedGoal);
        else if (name == "accuracy goal")
            Number(line, value, 0, 100, record.m_nAccuracyGoal);
        else if (name == "settings")
            Indices(line, value, record.m_bSettings, record.m_bSettings.size());
        else if (name == "flags")
            Indices(line, value, record.m_bFlags, record.m_bFlags.size() - 1);
        else if (name == "language" && (value == "en" || value == "sp"))
            block.textLanguage = value == "en" ? Content::kLanguageEnglish : Content::kLanguageSpanish;
        else if (name == "language")
            Error(line, "the language of a lesson's own text is en or sp");
        else
            Error(line, "unknown field \"" + std::string(name) + "\"");
    }

    const std::string& m_fileName;
    std::vector<SourceMessage>& m_errors;
    std::vector<LessonBlock> m_blocks;
};

bool Write(const std::string& path, const std::string& bytes)
{
    return content_tool::WriteMadeFile("mcq_build", path, bytes);
}

}  // namespace

int main(int argc, char** argv)
{
    std::string output;
    std::string stamp;
    std::vector<std::string> sources;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (arg == "--stamp" && i + 1 < argc)
            stamp = argv[++i];
        else
            sources.push_back(arg);
    }
    if (output.empty() || sources.size() != 1) {
        std::fprintf(stderr, "usage: %s -o STAGED_FOLDER [--stamp FILE] SOURCE\n", argv[0]);
        return 2;
    }
    const std::string& source = sources.front();
    std::string text;
    if (!content_tool::ReadWholeFile(source, text)) {
        std::fprintf(stderr, "%s:0: cannot be read\n", source.c_str());
        return 1;
    }
    std::vector<SourceMessage> errors;
    Parser parser(source, errors);
    std::vector<LessonBlock> blocks = parser.Parse(text);
    if (!errors.empty()) {
        content_tool::PrintMessages(errors);
        return 1;
    }

    // A lesson with a text counts its words as the designer does.
    for (LessonBlock& block : blocks) {
        if (!block.record.m_strContent.IsEmpty())
            block.record.m_nWordCount = CountLessonWords(block.record.m_strContent);
    }

    bool written = true;
    std::vector<std::shared_ptr<Content>> catalogue;
    for (LessonBlock& block : blocks) {
        written &= Write(output + "/" + block.path, block.record.FileBytes());
        if (block.path.compare(0, kCustomFolder.size(), kCustomFolder) == 0) {
            const std::string name = block.path.substr(kCustomFolder.size());
            std::shared_ptr<Content> item = Content::Create(block.record.m_strTitle, TSharedString(name.c_str()), {},
                                                            block.record.m_mode);
            item->lessonKind = block.record.m_nLessonType == 11 ? 2 : 1;
            item->textLanguage = block.textLanguage;
            catalogue.push_back(std::move(item));
        }
    }
    if (!catalogue.empty())
        written &= Write(output + "/" + std::string(kCustomFolder) + kCatalogueName,
                         CustomLessonCatalogueBytes(catalogue));
    // Seed lessons that no block makes any more: the seeding copies every
    // file of the folder.
    std::set<std::string> made;
    for (const LessonBlock& block : blocks)
        made.insert(fs::path(output + "/" + block.path).filename().string());
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(output + "/" + std::string(kCustomFolder), error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".mcq" && made.count(name) == 0 && !entry.is_symlink(error))
            fs::remove(entry.path(), error);
    }
    if (written && !stamp.empty())
        written &= Write(stamp, "mcq_build\n");
    return written ? 0 : 1;
}
