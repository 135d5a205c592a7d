// The words of the pictures: the table's rows, the sets a manifest row takes
// (later sets and the row's own values win) and the faults reported.
#include "tools/keyboard_art/art_words.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using keyboard_art::ApplyWords;
using keyboard_art::ParseWords;
using keyboard_art::Values;
using keyboard_art::WordTable;

// Besides plain rows, the table holds a comment line, a key indented by spaces, spaces around ";"
// and "=", an empty value, and "&", "<" and ">", which the assertions below expect back as the
// entities "&amp;", "&lt;" and "&gt;".
const char kTable[] = R"(# words
completion/es/wpm | title=Certificado de Finalización; speed=Velocidad (PPM):; time=Tiempo; dx=0
  teen/es | dx=125 ; dy = 0
marks | a=Tom & Jerry <3>; empty=
)";

TEST(ArtWordsTest, SetsJoinTheRowInOrder)
{
    WordTable table;
    std::string error;
    ASSERT_TRUE(ParseWords(kTable, "words.txt", table, error)) << error;
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table["completion/es/wpm"]["title"], "Certificado de Finalización");
    EXPECT_EQ(table["marks"]["a"], "Tom &amp; Jerry &lt;3&gt;");
    EXPECT_EQ(table["marks"]["empty"], "");

    // The "words" entry names two sets, applied in order. completion/es/wpm gives dx=0, but
    // teen/es comes later and gives dx=125, so dx ends as "125". The row's own time=own beats the
    // set's "Tiempo", and width, which no set names, is kept.
    Values values = {{"words", "completion/es/wpm teen/es"}, {"time", "own"}, {"width", "1024"}};
    ASSERT_TRUE(ApplyWords(table, values, error)) << error;
    EXPECT_EQ(values["dx"], "125");
    EXPECT_EQ(values["dy"], "0");
    EXPECT_EQ(values["time"], "own") << "the row's own value wins";
    EXPECT_EQ(values["speed"], "Velocidad (PPM):");
    EXPECT_EQ(values["width"], "1024");

    // A row with no "words" entry still succeeds, and nothing is added to it.
    Values plain = {{"fill", "#FFFFFF"}};
    EXPECT_TRUE(ApplyWords(table, plain, error));
    EXPECT_EQ(plain.size(), 1u) << "a row without words is left alone";
}

TEST(ArtWordsTest, FaultsNameTheirPlace)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"a | x=1\nb x=2\n", "words.txt:2: expected"},
        {"a | x=1\na | x=2\n", "words.txt:2: a is given twice"},
        {"a b | x=1\n", "words.txt:1: a key is one word"},
        {"\n# c\na | x\n", "words.txt:3: a value is \"name=value\": x"},
        {" | x=1\n", "words.txt:1: a key is one word"},
    };
    for (const auto& c : cases) {
        WordTable table;
        std::string error;
        EXPECT_FALSE(ParseWords(c.text, "words.txt", table, error)) << c.text;
        // rfind(prefix, 0) == 0 holds only when the error begins with the prefix.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    WordTable table;
    std::string error;
    ASSERT_TRUE(ParseWords(kTable, "words.txt", table, error));
    // One unknown set after a known one fails the whole call. That error quotes the name but gives
    // no file or line.
    Values values = {{"words", "marks missing/set"}};
    EXPECT_FALSE(ApplyWords(table, values, error));
    EXPECT_EQ(error, "no words \"missing/set\"");
}

}  // namespace
