/*
 * Parses a lesson source text into LessonBlock entries and records each problem as a SourceMessage
 * with file and line instead of stopping at the first one. LessonParser walks the lines once. A
 * bracketed header closes the previous block and opens a new one. A "name: value" line opens a
 * field whose value may run on over indented lines, and that value is converted and stored only
 * when a blank line, another field or header, or the end of the source closes it.
 * CheckLessonNumbers is a separate pass over the collected blocks that rejects repeated lesson
 * numbers, and LessonFileName turns such a number into the file name used in its messages.
 */
#include "tutor/lesson_source.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <map>

#include "tutor/typing_mode.h"

namespace {

// The fields of a block, by the names the source gives them.
enum class Field {
    Title,
    Description,
    Content,
    ContentFromCode,
    Evaluation,
    SyllabusLessonNumber,
    ReservedNumber,
    ReservedFlag,
    TextLength,
    LocationCode,
    Characters,
    ProblemKeys,
    Level,
    GameCode,
    Position,
    Item,
};

struct FieldName {
    const char* name;
    Field field;
};

// Matched against the whole trimmed text before the colon and case-sensitively, so "Title" or
// "text  length" are unknown fields.
constexpr FieldName kFields[] = {
    {"title", Field::Title},
    {"description", Field::Description},
    {"content", Field::Content},
    {"content-from-code flag", Field::ContentFromCode},
    {"evaluation flag", Field::Evaluation},
    {"syllabus lesson number", Field::SyllabusLessonNumber},
    {"reserved number", Field::ReservedNumber},
    {"reserved flag", Field::ReservedFlag},
    {"text length", Field::TextLength},
    {"location code", Field::LocationCode},
    {"characters text", Field::Characters},
    {"problem-keys flag", Field::ProblemKeys},
    {"level", Field::Level},
    {"game code", Field::GameCode},
    {"syllabus position number", Field::Position},
    {"item number", Field::Item},
};

// Accepts only text that is wholly a decimal integer in long long range: "42" and "-7" pass, while
// "", "+5", "12abc" and a number too large for long long fail, the last because from_chars reports
// out of range.
bool ParseInt(std::string_view text, long long& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc() && end == last;
}

class LessonParser {
public:
    LessonParser(const std::string& fileName, std::vector<LessonBlock>& blocks, std::vector<SourceMessage>& errors)
        : m_fileName(fileName), m_blocks(blocks), m_errors(errors)
    {
    }

    // Lines are numbered from 1 for messages. A '#' in the first column skips the line without
    // closing an open value, so a comment may sit between a field and its continuation; an
    // indented '#' line is a continuation instead.
    void Parse(std::string_view source)
    {
        const std::vector<std::string_view> lines = SplitSourceLines(source);
        for (size_t index = 0; index < lines.size(); ++index) {
            const int number = static_cast<int>(index) + 1;
            const std::string_view line = lines[index];
            if (!line.empty() && line[0] == '#')
                continue;
            if (TrimBlanks(line).empty()) {
                FinishValue();
                continue;
            }
            // Continuation text is trimmed and joined with one space, so "content: a" followed by
            // "    b" gives "a b".
            if (line[0] == ' ' || line[0] == '\t') {
                // m_valueLine is also 0 after a rejected field line, so each continuation of that
                // line reports this error too.
                if (m_valueLine == 0)
                    Error(number, "an indented line continues a field's value, and no field is open");
                else
                    m_value += " " + std::string(TrimBlanks(line));
                continue;
            }
            // The pending value is stored before a header is handled, so a block's last field goes
            // into that block rather than the next one.
            FinishValue();
            if (line[0] == '[')
                Header(number, TrimBlanks(line));
            else
                FieldLine(number, line);
        }
        // Both closing steps run at the end, so a source without a trailing blank line still
        // stores its last value and its last block.
        FinishValue();
        FinishBlock();
    }

private:
    void Error(int line, std::string text) { m_errors.push_back({m_fileName, line, std::move(text)}); }

    // Starts from a cleared block and an empty seen-field map, so the repeat and required-field
    // checks apply to each block on its own.
    void Header(int line, std::string_view header)
    {
        FinishBlock();
        // The fields after a header in error are read, but nothing is made.
        m_open = true;
        m_discard = true;
        m_block = LessonBlock();
        m_seen.clear();
        // header is already trimmed and starts with '[', so "[" alone fails here, while "[]"
        // passes and later fails as an unknown kind with an empty name.
        if (header.back() != ']') {
            Error(line, "a block header is written [standard P.I], [tenkey P.I] or [review N]");
            return;
        }
        header = TrimBlanks(header.substr(1, header.size() - 2));
        const size_t space = header.find(' ');
        const std::string_view kind = header.substr(0, space);
        const std::string_view where = space == std::string_view::npos ? std::string_view()
                                                                       : TrimBlanks(header.substr(space + 1));
        LessonBlock block;
        block.file = m_fileName;
        block.line = line;
        if (kind == "review") {
            long long number = 0;
            // The number must lie in the standard or the ten-key review range; the mode is ten-key
            // whenever the number is at least kTenKeyReviewFirst.
            if (!ParseInt(where, number) ||
                !((number >= kStandardReviewFirst && number < kStandardReviewFirst + kReviewCount) ||
                  (number >= kTenKeyReviewFirst && number < kTenKeyReviewFirst + kReviewCount))) {
                Error(line, "a review lesson is file 8600 to 8602 (standard) or 8700 to 8702 (ten-key), not \"" +
                                std::string(where) + "\"");
                return;
            }
            block.number = static_cast<int>(number);
            block.review = true;
            block.mode = number >= kTenKeyReviewFirst ? kModeTenKey : kModeStandard;
        } else if (kind == "standard" || kind == "tenkey") {
            block.mode = kind == "tenkey" ? kModeTenKey : kModeStandard;
            // Splits at the first dot: "3.2" gives position 3 and item 2, while "3", "3." and
            // "3.2.1" fail because ParseInt needs a whole number on each side.
            const size_t dot = where.find('.');
            long long position = 0;
            long long item = 0;
            if (dot == std::string_view::npos || !ParseInt(where.substr(0, dot), position) ||
                !ParseInt(where.substr(dot + 1), item)) {
                Error(line, "the lesson is named by its position and item: [" + std::string(kind) + " 3.2]");
                return;
            }
            const int last = LastPosition(block.mode);
            if (position < 0 || position > last) {
                Error(line, "position " + std::to_string(position) + " is outside 0 to " + std::to_string(last));
                return;
            }
            // The item is checked against that position's own count, and the lesson number is the
            // position's FirstLessonNumber plus the item.
            const int count = ItemCount(block.mode, static_cast<int>(position));
            if (item < 0 || item >= count) {
                Error(line, "item " + std::to_string(item) + " is outside 0 to " + std::to_string(count - 1) +
                                " of position " + std::to_string(position));
                return;
            }
            block.definition.position = static_cast<int32_t>(position);
            block.definition.item = static_cast<int32_t>(item);
            block.number = FirstLessonNumber(block.mode, static_cast<int>(position)) + static_cast<int>(item);
        } else {
            Error(line, "unknown block \"" + std::string(kind) + "\": use standard, tenkey or review");
            return;
        }
        // Only a fully checked header replaces the empty block and clears the discard mark.
        m_block = block;
        m_discard = false;
    }

    // Checks run in order (colon, known name, open block, repeat, review-only), and the first
    // failure reports and leaves no value open.
    void FieldLine(int line, std::string_view text)
    {
        // The first colon splits the name from the value, so any later colons stay in the value.
        const size_t colon = text.find(':');
        if (colon == std::string_view::npos) {
            Error(line, "a field is written \"name: value\"");
            return;
        }
        const std::string name(TrimBlanks(text.substr(0, colon)));
        const FieldName* field = nullptr;
        for (const FieldName& candidate : kFields) {
            if (name == candidate.name)
                field = &candidate;
        }
        if (field == nullptr) {
            Error(line, "unknown field \"" + name + "\"");
            return;
        }
        if (!m_open) {
            Error(line, "field \"" + name + "\" comes before any block header");
            return;
        }
        // A field counts as seen once its line is accepted, even if its value later fails to
        // convert, so a second try in the same block is still a repeat.
        if (auto seen = m_seen.find(field->field); seen != m_seen.end()) {
            Error(line, "field \"" + name + "\" is given twice in one block (first on line " +
                            std::to_string(seen->second) + ")");
            return;
        }
        // In a discarded block m_block.review is false, so these two fields are rejected there
        // too.
        if ((field->field == Field::Position || field->field == Field::Item) && !m_block.review) {
            Error(line, "field \"" + name + "\" is given only in review blocks: the header names the lesson");
            return;
        }
        m_seen[field->field] = line;
        m_valueField = field;
        m_valueLine = line;
        m_value = std::string(TrimBlanks(text.substr(colon + 1)));
    }

    // Stores the value of the field just read (and its continuation lines).
    void FinishValue()
    {
        // m_valueLine is cleared before the switch, so each value is stored at most once even
        // though Parse calls this on every blank line and header.
        if (m_valueLine == 0)
            return;
        const FieldName& field = *m_valueField;
        const int line = m_valueLine;
        m_valueLine = 0;
        LessonDefinition& d = m_block.definition;
        switch (field.field) {
        case Field::Title:
            Text(line, d.title);
            break;
        case Field::Description:
            Text(line, d.description);
            break;
        case Field::Content:
            Text(line, d.content);
            break;
        case Field::LocationCode:
            Text(line, d.locationCode);
            break;
        case Field::Characters:
            Text(line, d.characters);
            break;
        case Field::GameCode:
            Text(line, d.gameCode);
            break;
        case Field::ContentFromCode:
            Flag(line, field.name, d.contentFromCode);
            break;
        case Field::Evaluation:
            Flag(line, field.name, d.evaluation);
            break;
        case Field::ReservedFlag:
            Flag(line, field.name, d.reservedFlag);
            break;
        case Field::ProblemKeys:
            Flag(line, field.name, d.problemKeys);
            break;
        case Field::SyllabusLessonNumber:
            // Each number has its own range: level 0 to 2 and text length 0 to 32767. Position in
            // a review block is limited by the last position of the block's mode, while item there
            // has no per-position limit.
            Number(line, field.name, 0, INT32_MAX, d.syllabusLessonNumber);
            break;
        case Field::ReservedNumber:
            Number(line, field.name, INT32_MIN, INT32_MAX, d.reservedNumber);
            break;
        case Field::TextLength:
            Number(line, field.name, 0, 32767, d.textLength);
            break;
        case Field::Level:
            Number(line, field.name, 0, 2, d.level);
            break;
        case Field::Position:
            Number(line, field.name, 0, LastPosition(m_block.mode), d.position);
            break;
        case Field::Item:
            Number(line, field.name, 0, INT32_MAX, d.item);
            break;
        }
    }

    // On a decoding error or a NUL byte the field keeps its earlier value, but it still counts as
    // seen.
    void Text(int line, TSharedString& out)
    {
        std::string bytes;
        std::string message;
        if (!DecodeSourceText(m_value, bytes, message)) {
            Error(line, message);
            return;
        }
        if (bytes.find('\0') != std::string::npos) {
            Error(line, "control character U+0000 in the text");
            return;
        }
        out = TSharedString(bytes.data(), static_cast<int>(bytes.size()));
    }

    void Flag(int line, const char* name, bool& out)
    {
        // Only the exact lower-case words count: "Yes" or "true" is an error and leaves the flag
        // unchanged.
        if (m_value == "yes" || m_value == "no")
            out = m_value == "yes";
        else
            Error(line, std::string(name) + " is yes or no, not \"" + m_value + "\"");
    }

    // Example: level "3" parses but is above 2 and reports "level 3 is outside 0 to 2"; "two"
    // reports that it is not a whole number. In both cases out is unchanged.
    void Number(int line, const char* name, long long low, long long high, int32_t& out)
    {
        long long value = 0;
        if (!ParseInt(m_value, value)) {
            Error(line, std::string(name) + " is a whole number, not \"" + m_value + "\"");
        } else if (value < low || value > high) {
            Error(line, std::string(name) + " " + m_value + " is outside " + std::to_string(low) + " to " +
                            std::to_string(high));
        } else {
            out = static_cast<int32_t>(value);
        }
    }

    void FinishBlock()
    {
        // Called for each new header and once at the end; m_open stops a second call from
        // appending the same block twice.
        if (!m_open)
            return;
        m_open = false;
        if (m_discard)
            return;
        // A missing title or location code is reported at the header's line, yet the block is
        // still appended; only the result of ParseLessonSource shows the failure.
        for (Field required : {Field::Title, Field::LocationCode}) {
            if (m_seen.count(required) == 0) {
                for (const FieldName& field : kFields) {
                    if (field.field == required)
                        Error(m_block.line, "the lesson has no " + std::string(field.name));
                }
            }
        }
        m_blocks.push_back(m_block);
    }

    // A reference to the caller's string, which must outlive the parser; ParseLessonSource's
    // argument does.
    const std::string& m_fileName;
    std::vector<LessonBlock>& m_blocks;
    std::vector<SourceMessage>& m_errors;
    LessonBlock m_block;
    bool m_open = false;          // a block header was read
    bool m_discard = false;       // the header was in error
    std::map<Field, int> m_seen;  // the fields of the open block and their lines
    const FieldName* m_valueField = nullptr;
    int m_valueLine = 0;  // the line of the field whose value is being read; 0: none
    std::string m_value;
};

}  // namespace

bool ParseLessonSource(std::string_view source, const std::string& fileName, std::vector<LessonBlock>& blocks,
                       std::vector<SourceMessage>& errors)
{
    // Only errors added during this run count: messages already in the vector do not make it fail,
    // and blocks are appended even when it returns false.
    const size_t before = errors.size();
    LessonParser parser(fileName, blocks, errors);
    parser.Parse(source);
    return errors.size() == before;
}

bool CheckLessonNumbers(const std::vector<LessonBlock>& blocks, std::vector<SourceMessage>& errors)
{
    // Keeps the first block for each number; every later block with that number adds its own
    // message pointing back to the first, so numbers 5, 7, 5, 5 give two messages.
    std::map<int, const LessonBlock*> first;
    bool unique = true;
    for (const LessonBlock& block : blocks) {
        auto [at, inserted] = first.emplace(block.number, &block);
        if (!inserted) {
            errors.push_back({block.file, block.line,
                              "lesson file " + LessonFileName(block.number) + " is defined twice (first at " +
                                  at->second->file + ":" + std::to_string(at->second->line) + ")"});
            unique = false;
        }
    }
    return unique;
}

std::string LessonFileName(int number)
{
    char name[32];
    // Puts a 0 before the decimal number: 123 becomes "0123.LSN" and -4 becomes "0-4.LSN"; 32
    // bytes hold any int.
    std::snprintf(name, sizeof name, "0%d.LSN", number);
    return name;
}
