// The source of the string tables: rows in their sections' encodings, the
// escapes, the faults that stop the build (with their lines), and the file
// of each language as the string table reads it back.
#include "tutor/string_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/string_table.h"

namespace {

// Runs ParseStringSource under the file name "s.txt", which is why every expected message opens
// with "s.txt:" and a line number. With a vector given, each fault is collected as its ToString
// text for the test to compare. With none, each fault fails the test at once, so a call without a
// vector asserts that the source has no faults. The rows come back either way, so a test can check
// both the faults and the rows that survived them.
std::vector<StringRow> Parse(const std::string& source, std::vector<std::string>* messages = nullptr)
{
    std::vector<StringRow> rows;
    std::vector<SourceMessage> errors;
    ParseStringSource(source, "s.txt", rows, errors);
    if (messages != nullptr) {
        for (const SourceMessage& error : errors)
            messages->push_back(error.ToString());
    } else {
        for (const SourceMessage& error : errors)
            ADD_FAILURE() << error.ToString();
    }
    return rows;
}

TEST(StringSource, RowsTakeTheEncodingOfTheirSection)
{
    std::vector<std::string> messages;
    const std::vector<StringRow> rows = Parse("# comment\n"
                                              "#! mark-up\n"
                                              "title | Year | A\xC3\xB1o\n"
                                              "\n"
                                              "#! single-byte\n"
                                              "  name |  Year  | A\xC3\xB1o   \n"
                                              "quote | \xE2\x80\x9Chi\xE2\x80\x9D | x\n",
                                              &messages);
    // The message names the line, the column (en) and the row's label, so the faulty cell can be
    // found.
    EXPECT_EQ(messages, std::vector<std::string>{"s.txt:7: en text of \"quote\": character U+201C is not Latin-1, "
                                                 "and this label's text is single-byte"});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].label, "title");
    EXPECT_EQ(rows[0].encoding, StringEncoding::Markup);
    // text[0] is the English column and text[1] the Spanish one; a mark-up row keeps the UTF-8
    // bytes as written.
    EXPECT_EQ(rows[0].text[1], "A\xC3\xB1o");
    EXPECT_EQ(rows[0].line, 3);
    EXPECT_EQ(rows[1].label, "name");
    EXPECT_EQ(rows[1].encoding, StringEncoding::SingleByte);
    // Fields lose the spaces around them: "  Year  " is read as "Year", and the spaces after the
    // Spanish text go too.
    EXPECT_EQ(rows[1].text[0], "Year");
    // The same two-byte UTF-8 character, in a single-byte section, becomes one byte.
    EXPECT_EQ(rows[1].text[1], "A\xF1o");
}

TEST(StringSource, Escapes)
{
    // Passing no vector makes any fault fail this test. "\\#" lets a label begin with "#" without
    // starting a comment or section line, so the label is "##". "\\|" keeps a bar inside a field.
    // "%%", "%1%", "%%d" and "%##%" all pass; "%##%" names the label "##" of the first row.
    const std::vector<StringRow> rows = Parse("#! mark-up\n"
                                              "\\## | a\\|b \\\\ c | \\sedge\\s\n"
                                              "lines | one\\ntwo | %% and %1% and %##% and %%d\n"
                                              "curly | \xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC | ok\n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "##");
    EXPECT_EQ(rows[0].text[0], "a|b \\ c");
    // "\\s" gives a space that the trimming of the field keeps, at either edge.
    EXPECT_EQ(rows[0].text[1], " edge ");
    EXPECT_EQ(rows[1].text[0], "one\ntwo");
    // Characters outside Latin-1 pass in a mark-up section as long as the fonts hold them, and
    // stay UTF-8.
    EXPECT_EQ(rows[2].text[0], "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC") << "the fonts hold Windows-1252's characters";
}

TEST(StringSource, FaultsNameTheirLine)
{
    struct Case {
        const char* what;
        const char* row;
        const char* message;
    };
    const Case cases[] = {
        {"two fields", "a | b", "s.txt:2: a row is \"label | English | Spanish\"; this one has 2 fields"},
        {"four fields", "a | b | c | d", "s.txt:2: a row is \"label | English | Spanish\"; this one has 4 fields"},
        {"an empty text", "a | b |  ", "s.txt:2: sp text of \"a\": empty"},
        {"a label with a space", "a b | x | y",
         "s.txt:2: label \"a b\": a label is printable ASCII without spaces or \"%\""},
        {"a bad escape", "a | \\t | y",
         "s.txt:2: en text of \"a\": bad escape \"\\t\" (escapes: \\\\ \\| \\# \\s \\n)"},
        {"a tab", "a | x\ty | y",
         "s.txt:2: en text of \"a\": control character U+0009 in the text: write \\n for a line break"},
        {"broken UTF-8", "a | \xC3 | y", "s.txt:2: en text of \"a\": the text is not valid UTF-8"},
        {"beyond the fonts", "a | \xE2\x86\x92 | y",
         "s.txt:2: en text of \"a\": character U+2192 is not one the program's fonts hold"},
        {"a lone percent sign", "a | 100% | y", "s.txt:2: en text of \"a\": a lone \"%\": write %% for a percent sign"},
        {"an argument out of range", "a | x | %6%",
         "s.txt:2: sp text of \"a\": place holder %6% takes no argument: the arguments are %1% to %5%"},
        {"two conversions read as a label", "a | %d of %d | y",
         "s.txt:2: text of \"a\" names the label \"d of \", which the source does not give (write %% for a "
         "percent sign)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> messages;
        const std::vector<StringRow> rows = Parse(std::string("#! mark-up\n") + c.row + "\n", &messages);
        // Exactly one message per case: a faulty row yields no second fault.
        EXPECT_EQ(messages, std::vector<std::string>{c.message}) << c.what;
    }

    std::vector<std::string> messages;
    Parse("x | y | z\n#! single-byte\na | \xC5\x93 | y\nb | x | y\nb | x | y\n#! colour\n", &messages);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "s.txt:1: a row before the first section (#! mark-up or #! single-byte)",
                            "s.txt:3: en text of \"a\": character U+0153 is not Latin-1, and this label's text is "
                            "single-byte",
                            "s.txt:5: label \"b\" is given twice",
                            "s.txt:6: unknown section \"colour\" (sections: mark-up, single-byte)",
                        }));
}

TEST(StringSource, EachLanguageFileReadsBackThroughTheStringTable)
{
    const std::vector<StringRow> rows = Parse("#! mark-up\n"
                                              "title | <b>Year</b> & more | A\xC3\xB1o\n"
                                              "score | %1% of %2% | %1% de %2%\n"
                                              "#! single-byte\n"
                                              "name | Two\\nlines | A\xC3\xB1o\n"
                                              "format | Text %%d | Texto %%d\n");
    ASSERT_EQ(rows.size(), 4u);

    // StringLanguageIndex maps "sp" to the Spanish column, and EncodeStringTable writes the file
    // of that one language.
    const std::string spanish = EncodeStringTable(rows, StringLanguageIndex("sp"));
    // Each byte from 0x80 up becomes a decimal character reference of its own. The two UTF-8 bytes
    // of a mark-up row give two references, and the one Latin-1 byte of a single-byte row gives
    // one.
    EXPECT_NE(spanish.find("A&#195;&#177;o"), std::string::npos) << "mark-up rows store UTF-8";
    EXPECT_NE(spanish.find("A&#241;o"), std::string::npos) << "single-byte rows store Latin-1";
    // So the file is plain ASCII, whatever the encoding of its rows.
    for (char c : spanish)
        EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "every byte from 128 up is a reference";

    TStringTable english;
    const std::string bytes = EncodeStringTable(rows, StringLanguageIndex("en"));
    // LoadBytes reads the encoded file back from a pointer and a length.
    english.LoadBytes(bytes.data(), bytes.size());
    EXPECT_EQ(english.Size(), 4u);
    // The mark-up's "<b>" and "&" come back as written.
    EXPECT_STREQ(english.GetString("title").CStr(), "<b>Year</b> & more");
    // "%1%" and "%2%" take the first and second arguments: "3" and "4" give "3 of 4".
    EXPECT_STREQ(english.GetString("score", "3", "4").CStr(), "3 of 4");
    // The "\\n" escape comes back as a real line feed.
    EXPECT_STREQ(english.GetString("name").CStr(), "Two\nlines");
    // "%%d" comes back as "%d", a literal percent sign.
    EXPECT_STREQ(english.GetString("format").CStr(), "Text %d");

    TStringTable table;
    table.LoadBytes(spanish.data(), spanish.size());
    EXPECT_STREQ(table.GetString("title").CStr(), "A\xC3\xB1o");
    // The Spanish single-byte text loads as its one Latin-1 byte, not as UTF-8.
    EXPECT_STREQ(table.GetString("name").CStr(), "A\xF1o");
    // A language code other than "en" and "sp" gives -1.
    EXPECT_EQ(StringLanguageIndex("fr"), -1);
}

}  // namespace
