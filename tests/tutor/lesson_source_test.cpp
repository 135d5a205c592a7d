// Lesson sources: the fixtures compile to the bytes of a hand-written
// definition file, the block headers and fields as authors write them, and
// each kind of fault reported with its line. The text of every source
// (escapes, UTF-8 to Latin-1) is checked here too.
#include "tutor/lesson_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/hex_fixture.h"
#include "tests/tutor/tutor_test_support.h"

namespace {

using tutor_test::Str;

// This is the fixture folder under the test data root; the file names below are appended to it.
const std::string kSources = std::string(TOLVA_TEST_DATA) + "/tutor/lesson_sources/";

// Turns each message into its "file:line: text" form, which is how the tests below compare
// messages.
std::vector<std::string> Messages(const std::vector<SourceMessage>& errors)
{
    std::vector<std::string> lines;
    for (const SourceMessage& error : errors)
        lines.push_back(error.ToString());
    return lines;
}

// The blocks of a source given as text, named "s.txt"; the messages in `errors`.
std::vector<LessonBlock> Parse(const std::string& source, std::vector<std::string>& errors)
{
    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> found;
    // The parse and the number check add to one list. A source's field faults and its duplicate
    // lesson files therefore come out together, in the order they were found.
    ParseLessonSource(source, "s.txt", blocks, found);
    CheckLessonNumbers(blocks, found);
    errors = Messages(found);
    return blocks;
}

TEST(LessonSource, TheFixturesCompileToTheHandWrittenFile)
{
    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> errors;
    // Both fixtures are parsed into one block list and one message list, so lesson numbers are
    // checked across the two files together.
    for (const char* name : {"placement.txt", "lessons.txt"})
        EXPECT_TRUE(ParseLessonSource(file_test::ReadBytes(kSources + name), name, blocks, errors));
    EXPECT_TRUE(CheckLessonNumbers(blocks, errors));
    EXPECT_TRUE(errors.empty()) << Messages(errors).front();
    std::vector<int> numbers;
    for (const LessonBlock& block : blocks)
        numbers.push_back(block.number);
    // The numbers follow the blocks in file order, with placement.txt first.
    EXPECT_EQ(numbers, (std::vector<int>{6000, 8000, 6016, 6017}));
    EXPECT_EQ(blocks[2].line, 3);
    EXPECT_EQ(blocks[2].file, "lessons.txt");

    // The encoding must match the hand-written bytes exactly, and decoding those bytes must give
    // back the parsed definition, so the two directions agree.
    const std::string expected = tutor_test::HexFixture("tutor/lesson_sources/06016.hex");
    EXPECT_EQ(EncodeLessonDefinition(blocks[2].definition), expected);
    LessonDefinition read;
    ASSERT_TRUE(DecodeLessonDefinition(expected.data(), expected.size(), read));
    EXPECT_EQ(read, blocks[2].definition);

    // The last block takes its content from a code word: contentFromCode is set, and content holds
    // the word as written.
    const LessonDefinition& drill = blocks[3].definition;
    EXPECT_EQ(drill.position, 3);
    EXPECT_EQ(drill.item, 2);
    EXPECT_TRUE(drill.contentFromCode);
    EXPECT_EQ(Str(drill.content), "COMMON_WORDS");
    EXPECT_EQ(drill.textLength, 150);
    EXPECT_EQ(Str(drill.gameCode), "GDW");
    // Escapes in the placement text become the byte 0x1F followed by the escaped character, as in
    // the SourceText cases.
    EXPECT_EQ(Str(blocks[0].definition.content), "fjfj dkdk\x1F~ the lake\x1F~ is deep");
    EXPECT_TRUE(blocks[1].definition.evaluation);
    EXPECT_EQ(blocks[1].mode, 1);
    // A file name is the lesson number in five digits, zero-filled, followed by ".LSN".
    EXPECT_EQ(LessonFileName(6017), "06017.LSN");
}

TEST(LessonSource, EveryFieldAndTheBlockKinds)
{
    std::vector<std::string> errors;
    // The standard block sets every field. The ten-key block gives only a title and location code,
    // and the review block also names its position and item, which only review blocks may do.
    const std::vector<LessonBlock> blocks = Parse(R"(
[standard 25.41]
title: Last
description: The last item
  of the last position.
content: ADVANCED
content-from-code flag: no
evaluation flag: no
syllabus lesson number: 12
reserved number: -3
reserved flag: yes
text length: 32767
location code: LL_PROF
characters text: advanced
problem-keys flag: yes
level: 2
game code: REM2

[tenkey 6.19]
title: Ten
location code: LL_GROC

[review 8702]
title: Review
location code: LL_LAPTOP
syllabus position number: 6
item number: 9
)",
                                                  errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(blocks.size(), 3u);
    const LessonDefinition& d = blocks[0].definition;
    EXPECT_EQ(blocks[0].number, 6224);
    // The indented line continues the description and is joined to it with one space.
    EXPECT_EQ(Str(d.description), "The last item of the last position.");
    EXPECT_EQ(d.syllabusLessonNumber, 12);
    // The reserved number takes a negative value, and 32767 is the largest text length accepted.
    EXPECT_EQ(d.reservedNumber, -3);
    EXPECT_TRUE(d.reservedFlag);
    EXPECT_EQ(d.textLength, 32767);
    EXPECT_TRUE(d.problemKeys);
    EXPECT_EQ(d.level, 2);
    EXPECT_EQ(Str(d.gameCode), "REM2");
    // The ten-key block gets mode 1, and fields it does not give, such as the description, stay
    // empty.
    EXPECT_EQ(blocks[1].number, 8067);
    EXPECT_EQ(blocks[1].mode, 1);
    EXPECT_TRUE(blocks[1].definition.description.IsEmpty());
    // A review block is named by its file number. 8702 lies in the ten-key range 8700 to 8702, so
    // this block also gets mode 1, and its position and item come from its fields.
    EXPECT_EQ(blocks[2].number, 8702);
    EXPECT_TRUE(blocks[2].review);
    EXPECT_EQ(blocks[2].mode, 1);
    EXPECT_EQ(blocks[2].definition.position, 6);
    EXPECT_EQ(blocks[2].definition.item, 9);
}

TEST(LessonSource, TheBrokenFixture)
{
    std::vector<LessonBlock> blocks;
    std::vector<SourceMessage> errors;
    // Parsing goes on past each fault, so one run reports them all, and ParseLessonSource returns
    // false for this file.
    EXPECT_FALSE(ParseLessonSource(file_test::ReadBytes(kSources + "broken.txt"), "broken.txt", blocks, errors));
    CheckLessonNumbers(blocks, errors);
    // Messages come in line order. The two block faults, a missing title and a duplicate file, are
    // reported at the block's header line, 13.
    EXPECT_EQ(Messages(errors), (std::vector<std::string>{
                                    "broken.txt:5: unknown field \"colour\"",
                                    "broken.txt:6: field \"title\" is given twice in one block (first on line 3)",
                                    "broken.txt:7: level 7 is outside 0 to 2",
                                    "broken.txt:8: evaluation flag is yes or no, not \"maybe\"",
                                    "broken.txt:9: curly quote U+201C: write a straight quote (' or \")",
                                    "broken.txt:10: bad escape \"\\q\"",
                                    "broken.txt:11: position 30 is outside 0 to 25",
                                    "broken.txt:13: the lesson has no title",
                                    "broken.txt:13: lesson file 06017.LSN is defined twice (first at broken.txt:2)",
                                }));
}

TEST(LessonSource, Faults)
{
    struct Case {
        const char* source;
        const char* message;
    };
    // Each source holds a single fault, and the loop checks that exactly that message comes out.
    // The item range depends on the position: position 0 allows item 0 only, position 1 items 0 to
    // 5, and ten-key position 6 items 0 to 19.
    const Case cases[] = {
        {"title: x", "s.txt:1: field \"title\" comes before any block header"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\n\n  more",
         "s.txt:5: an indented line continues a field's value, and no field is open"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\nlevel 2", "s.txt:4: a field is written \"name: value\""},
        {"[standard 1.0", "s.txt:1: a block header is written [standard P.I], [tenkey P.I] or [review N]"},
        {"[qwerty 1.0]", "s.txt:1: unknown block \"qwerty\": use standard, tenkey or review"},
        {"[standard 1]", "s.txt:1: the lesson is named by its position and item: [standard 3.2]"},
        {"[standard 1.x]", "s.txt:1: the lesson is named by its position and item: [standard 3.2]"},
        {"[tenkey 7.0]", "s.txt:1: position 7 is outside 0 to 6"},
        {"[standard 1.6]", "s.txt:1: item 6 is outside 0 to 5 of position 1"},
        {"[standard 0.1]", "s.txt:1: item 1 is outside 0 to 0 of position 0"},
        {"[tenkey 6.20]", "s.txt:1: item 20 is outside 0 to 19 of position 6"},
        {"[review 8603]", "s.txt:1: a review lesson is file 8600 to 8602 (standard) or 8700 to 8702 (ten-key), not "
                          "\"8603\""},
        {"[standard 1.0]\ntitle: t\nlocation code: LL_LAPTOP\nitem number: 3",
         "s.txt:4: field \"item number\" is given only in review blocks: the header names the lesson"},
        {"[standard 1.0]\ntitle: t", "s.txt:1: the lesson has no location code"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\ntext length: 32768",
         "s.txt:4: text length 32768 is outside 0 to 32767"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\nsyllabus lesson number: -1",
         "s.txt:4: syllabus lesson number -1 is outside 0 to 2147483647"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\nreserved number: 99999999999",
         "s.txt:4: reserved number 99999999999 is outside -2147483648 to 2147483647"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\nlevel: two", "s.txt:4: level is a whole number, not \"two\""},
        {"[standard 1.0]\ntitle: t\nlocation code: L\nproblem-keys flag: Yes",
         "s.txt:4: problem-keys flag is yes or no, not \"Yes\""},
        {"[standard 1.0]\ntitle: caf\xC3\xA9 \xE2\x80\x94 bar\nlocation code: L",
         "s.txt:2: character U+2014 is not Latin-1"},
        {"[standard 1.0]\ntitle: t\nlocation code: L\n[standard 1.0]\ntitle: u\nlocation code: L",
         "s.txt:4: lesson file 06001.LSN is defined twice (first at s.txt:1)"},
    };
    // Parse runs both the parse and the number check, so duplicate-file faults show up here too.
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Parse(c.source, errors);
        EXPECT_EQ(errors, std::vector<std::string>{c.message}) << c.source;
    }
}

TEST(LessonSource, CommentsBlankLinesAndLineEnds)
{
    std::vector<std::string> errors;
    // A byte order mark and a comment open the text, and lines end in CR LF. A comment line and a
    // blank line fall inside the block.
    const std::vector<LessonBlock> blocks = Parse(
        "\xEF\xBB\xBF# comment\r\n[standard 2.3]\r\ntitle: A\r\n# between\r\n  b\r\n\r\nlocation code: LL_X\r\n",
        errors);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(blocks.size(), 1u);
    // Position 0 holds one item and position 1 holds six, as the fault cases show. So [standard
    // 2.3] comes after 1 + 6 + 3 = 10 lessons and is numbered 6010.
    EXPECT_EQ(blocks[0].number, 6010);
    // The comment line between "title: A" and the indented "b" does not close the field, so the
    // title reads "A b".
    EXPECT_EQ(Str(blocks[0].definition.title), "A b");
    EXPECT_EQ(Str(blocks[0].definition.locationCode), "LL_X");
    EXPECT_EQ(blocks[0].line, 2);
}

TEST(SourceText, EscapesAndCharacters)
{
    struct Case {
        const char* text;
        const char* bytes;    // null: refused
        const char* message;  // when refused
    };
    // In accepted texts, UTF-8 letters become single Latin-1 bytes. The escapes \\, \#, \- and \=
    // give the character itself and \s gives a space. The escapes \@, \A, \) and \~, and a sound
    // mark \{...}, put a 0x1F byte before the character. \n gives a newline.
    const Case cases[] = {
        {"plain", "plain", nullptr},
        {"se\xC3\xB1or \xC2\xBF\xC3\xBF", "se\xF1or \xBF\xFF", nullptr},
        {"\\\\ \\# \\- \\= \\s", "\\ # - =  ", nullptr},
        {"a\\@b\\Ac\\)d\\~e",
         "a\x1F@b\x1F"
         "Ac\x1F)d\x1F~e",
         nullptr},
        {"x\\{dict01.ogg}y", "x\x1F{dict01.ogg}y", nullptr},
        {"one\\ntwo", "one\ntwo", nullptr},
        {"\\q", nullptr, "bad escape \"\\q\""},
        {"\\\xC3\xB1", nullptr, "bad escape \"\\\xC3\xB1\""},
        {"end\\", nullptr, "a backslash ends the text: write \\\\ for a backslash"},
        {"\\{}", nullptr, "a sound mark is written \\{file name}"},
        {"\\{open", nullptr, "a sound mark is written \\{file name}"},
        {"\\{a\\sb}", nullptr, "a sound mark's file name holds no escapes"},
        {"\xE2\x80\x98x\xE2\x80\x99", nullptr, "curly quote U+2018: write a straight quote (' or \")"},
        {"\xE2\x80\x9D", nullptr, "curly quote U+201D: write a straight quote (' or \")"},
        {"\xE2\x82\xAC", nullptr, "character U+20AC is not Latin-1"},
        {"a\tb", nullptr, "control character U+0009 in the text"},
        {"\xC2\x85", nullptr, "control character U+0085 in the text"},
        {"\xC3", nullptr, "the text is not valid UTF-8"},
        {"\xC0\xAF", nullptr, "the text is not valid UTF-8"},
        {"\xED\xA0\x80", nullptr, "the text is not valid UTF-8"},
        {"\xFF", nullptr, "the text is not valid UTF-8"},
    };
    // Refused texts include an unknown escape, a trailing backslash, and a sound mark that is
    // empty, unclosed or holds an escape. Also refused are curly quotes, characters above Latin-1,
    // control characters, a cut UTF-8 sequence, an overlong form, an encoded surrogate and a byte
    // that never starts a sequence. For accepted texts only the output is compared; for refused
    // ones only the message.
    for (const Case& c : cases) {
        std::string out;
        std::string message;
        const bool decoded = DecodeSourceText(c.text, out, message);
        EXPECT_EQ(decoded, c.bytes != nullptr) << c.text;
        if (c.bytes != nullptr)
            EXPECT_EQ(out, c.bytes) << c.text;
        else
            EXPECT_EQ(message, c.message) << c.text;
    }
}

}  // namespace
