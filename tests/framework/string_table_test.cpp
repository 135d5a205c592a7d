/*
 * Unit tests for TStringTable, which loads label/text pairs from spreadsheet XML, either plain or
 * zlib-packed behind a small header, and expands place holders when a label is looked up. Helpers
 * build sheets in memory, pack them as the loader expects, and turn lookups into std::string pairs
 * for comparison. StringTableLookup checks argument, label and escape expansion against one shared
 * sheet, and checks that failed lookups return "#####" and are written to the log. StringTableRows
 * checks how rows and cells are parsed and which labels GetFlashStrings reports. StringTableFiles
 * registers memory files so that LoadFile and LoadXml can be tested without touching the disk.
 */
#include "framework/string_table.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/file_system.h"
#include "framework/log.h"
#include "tests/framework/file_test_support.h"

namespace {

namespace fs = std::filesystem;

// Copies exactly Length() bytes from CStr(), so EXPECT_EQ compares and prints ordinary strings.
std::string Str(const TSharedString& s)
{
    return std::string(s.CStr(), static_cast<size_t>(s.Length()));
}

std::string ReadFile(const fs::path& path)
{
    // Binary mode keeps the bytes exactly as stored, with no newline translation.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// One spreadsheet row as the spreadsheet writes it.
std::string Row(const std::string& label, const std::string& text)
{
    return "<Row><Cell><Data ss:Type=\"String\">" + label + "</Data></Cell><Cell><Data ss:Type=\"String\">" + text +
           "</Data></Cell></Row>\n";
}

std::string Sheet(const std::string& rows)
{
    // Wraps the rows in the minimal XML declaration, workbook, worksheet and table elements that
    // the tests feed to the loader.
    return "<?xml version=\"1.0\"?>\n<Workbook><Worksheet ss:Name=\"Sheet1\"><Table>\n" + rows +
           "</Table></Worksheet></Workbook>\n";
}

std::string Packed(const std::string& plain)
{
    // compressBound gives the worst-case output size, and compress then lowers size to the real
    // compressed length.
    uLongf size = compressBound(plain.size());
    std::string packed(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                       plain.size()),
              Z_OK);
    packed.resize(size);
    // The header is "ZXML" followed by the compressed length and then the plain length, each 4
    // bytes with the low byte first, so a compressed size of 300 is written as 2C 01 00 00.
    std::string header = "ZXML";
    for (uint32_t v : {static_cast<uint32_t>(size), static_cast<uint32_t>(plain.size())})
        for (int i = 0; i < 4; ++i)
            header.push_back(static_cast<char>(v >> (8 * i)));
    return header + packed;
}

std::vector<std::pair<std::string, std::string>> Contents(const TStringTable& table, const char* const* labels)
{
    std::vector<std::pair<std::string, std::string>> out;
    // labels must end with a nullptr entry. Each label not found by Find is reported as
    // "<absent>", so missing rows can be compared in the same vector.
    for (; *labels != nullptr; ++labels) {
        const TSharedString* text = table.Find(*labels);
        out.emplace_back(*labels, text != nullptr ? Str(*text) : "<absent>");
    }
    return out;
}

// ---------------------------------------------------------------------------

class StringTableLookup : public testing::Test {
protected:
    void SetUp() override
    {
        // Empty input is passed through LoadBytes before the real sheet is loaded. The test places
        // no expectation on that call.
        m_table.LoadBytes(nullptr, 0);
        std::string sheet = Sheet(
            Row("score", "Score: %1% of %2%") + Row("six", "Value %6%") + Row("percent", "100%%") +
            Row("one", "[%1%]") + Row("exittitle", "Quit?") + Row("other", "see %1% and %%") +
            Row("embed", "Title: %other%") + Row("missingembed", "Title: %nothere%") + Row("zero", "%0%") +
            Row("huge", "%99999999999999999999%") + Row("padded", "%005%") + Row("open", "50% off") +
            Row("openafter", "a %1% b %") + Row("empty", "") + Row("three", "%3%"));
        m_table.LoadBytes(sheet.data(), sheet.size());
    }

    TStringTable m_table;
};

TEST_F(StringTableLookup, PlaceHolders)
{
    const struct {
        const char* label;
        std::vector<const char*> arguments;
        const char* result;
    } cases[] = {
        {"score", {"10", "20"}, "Score: 10 of 20"},
        {"six", {"1", "2", "3", "4", "5"}, "#####"},
        {"percent", {}, "100%"},
        {"one", {"%exittitle%"}, "[Quit?]"},
        {"one", {"%%"}, "[%]"},
        {"one", {"50% off"}, "[50% off]"},
        {"one", {"%x"}, "#####"},
        {"one", {"%"}, "#####"},
        {"one", {"%nolabel%"}, "#####"},
        {"one", {""}, "[]"},
        {"embed", {}, "Title: see %1% and %%"},
        {"missingembed", {}, "#####"},
        {"zero", {"a"}, "#####"},
        {"huge", {"a"}, "#####"},
        {"padded", {"1", "2", "3", "4", "five"}, "five"},
        {"open", {}, "50% off"},
        {"openafter", {"X"}, "a X b %"},
        {"empty", {}, ""},
        {"nosuchlabel", {}, "#####"},
        {"Score", {"1", "2"}, "#####"},
    };
    for (const auto& c : cases) {
        // Slots without an argument keep a default-constructed TSharedString, and all five are
        // always passed to GetString.
        TSharedString a[5];
        for (size_t i = 0; i < c.arguments.size(); ++i)
            a[i] = c.arguments[i];
        EXPECT_EQ(Str(m_table.GetString(c.label, a[0], a[1], a[2], a[3], a[4])), c.result)
            << c.label << " with " << c.arguments.size() << " arguments";
    }

    // Lookup fails for a place holder beyond the argument count it is given.
    const TSharedString two[2] = {"a", "b"};
    // Lookup receives an explicit argument count, so "%3%" fails when only two arguments are
    // given, and "score" fails when none are given.
    EXPECT_EQ(Str(m_table.Lookup("three", 2, two)), "#####");
    EXPECT_EQ(Str(m_table.Lookup("score", 2, two)), "Score: a of b");
    EXPECT_EQ(Str(m_table.Lookup("score", 0, nullptr)), "#####");
}

TEST_F(StringTableLookup, FailuresAreLogged)
{
    // TempFolder owns the directory that OpenLogFile writes logfile.txt into.
    const file_test::TempFolder temp;
    const std::string& dir = temp.Path();
    OpenLogFile(dir.c_str());
    EXPECT_EQ(Str(m_table.GetString("nosuchlabel")), "#####");
    EXPECT_EQ(Str(m_table.GetString("six")), "#####");
    EXPECT_EQ(Str(m_table.GetString("percent")), "100%");
    // The log is read while it is still open, before OpenLogFile(nullptr) switches logging away
    // and before the folder is removed at the end of the scope.
    std::string log = ReadFile(fs::path(dir) / "logfile.txt");
    OpenLogFile(nullptr);
    EXPECT_NE(log.find(" ##### : Missing string for label 'nosuchlabel'"), std::string::npos) << log;
    EXPECT_NE(log.find(" ##### : Missing string for label 'six'"), std::string::npos) << log;
    // A successful lookup, such as "percent", must leave no trace in the log.
    EXPECT_EQ(log.find("percent"), std::string::npos) << log;
}

// ---------------------------------------------------------------------------

TEST(StringTableRows, ReadsRowsAndCellsAsTheSpreadsheetWritesThem)
{
    // The first row never closes, and the later "first" row replaces the earlier one. A third cell
    // is ignored, a raw "<" ends a cell's text, and a Number cell counts as text. A row with only
    // a label is dropped, and so is a row cut off by the end of the input.
    const std::string rows =
        "<Row><Cell><Data>before</Data></Cell>"  // a label without text: the row is skipped
        "<Row><Cell><Data>first</Data></Cell><Cell><Data>one</Data></Cell><Cell><Data>ignored</Data></Cell></Row>" +
        Row("markup", "&lt;b&gt;bold&lt;/b&gt; &amp; &quot;q&quot; &#225;") + Row("raw", "cut<here") +
        Row("lines", "one&#10;two") + Row("first", "replaced") + Row("Title", "upper") + Row("title", "lower") +
        "<Row ss:Height=\"12\"><Cell ss:StyleID=\"s1\"><Data ss:Type=\"String\">styled</Data></Cell>"
        "<Cell><Data ss:Type=\"Number\">42</Data></Cell></Row>"
        "<Row><Cell><Data>lonely</Data></Cell></Row>" +
        Row("after", "kept") + "<Row><Cell><Data>last</Data></Cell><Cell><Data>unterminated";
    // The input has no XML declaration and no worksheet element, so the table is found directly
    // under the workbook element.
    const std::string sheet = "<Workbook><Table>\n" + rows;  // the file ends inside the last cell
    const char* labels[] = {"before", "first",  "markup", "raw",   "lines", "Title",
                            "title",  "styled", "lonely", "after", "last",  nullptr};
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"before", "<absent>"}, {"first", "replaced"}, {"markup", "<b>bold</b> & \"q\" \xe1"},
        {"raw", "cut"},         {"lines", "one\ntwo"}, {"Title", "upper"},
        {"title", "lower"},     {"styled", "42"},      {"lonely", "<absent>"},
        {"after", "kept"},      {"last", "<absent>"},
    };

    TStringTable plain;
    plain.LoadBytes(sheet.data(), sheet.size());
    // "Title" and "title" are kept as separate entries, so labels are matched case-sensitively.
    EXPECT_EQ(Contents(plain, labels), expected);

    const std::string packed = Packed(sheet);
    TStringTable fromPacked;
    fromPacked.LoadBytes(packed.data(), packed.size());
    EXPECT_EQ(Contents(fromPacked, labels), expected);
    // The packed copy must give the same entry count as the plain one, as well as the same
    // contents.
    EXPECT_EQ(fromPacked.Size(), plain.Size());

    // A packed file cut short gives the rows its text still holds.
    TStringTable cut;
    // 40 bytes leave the 12-byte header and 28 bytes of compressed data. The test only requires
    // that the cut load gives no more rows than the full one.
    cut.LoadBytes(packed.data(), 40);
    EXPECT_LE(cut.Size(), plain.Size());
}

TEST(StringTableRows, FlashLabels)
{
    const std::string withPrefix = Sheet(Row("FLASH_b", "b") + Row("FLASH_a", "a") + Row("flash01_02", "c") +
                                         Row("other", "d"));
    TStringTable table;
    table.LoadBytes(withPrefix.data(), withPrefix.size());
    std::vector<TSharedString> labels;
    table.GetFlashStrings(labels);
    // When labels start with "FLASH_", only those are returned, sorted, and "flash01_02" is left
    // out.
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(Str(labels[0]), "FLASH_a");
    EXPECT_EQ(Str(labels[1]), "FLASH_b");

    const std::string numbered = Sheet(Row("flash01_02", "c") + Row("flash3_4", "e") + Row("flashx_1", "f") +
                                       Row("flash", "g"));
    TStringTable second;
    second.LoadBytes(numbered.data(), numbered.size());
    labels.clear();
    // With no "FLASH_" labels, only labels of the form "flash", digits, "_", digits are returned,
    // so "flashx_1" and a bare "flash" are left out.
    second.GetFlashStrings(labels);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(Str(labels[0]), "flash01_02");
    EXPECT_EQ(Str(labels[1]), "flash3_4");
}

// ---------------------------------------------------------------------------

class StringTableFiles : public testing::Test {
protected:
    void TearDown() override
    {
        // Each name registered in the test is registered again with a null pointer and a zero
        // size, while m_blocks still holds its bytes.
        for (const std::string& name : m_names)
            RegisterMemoryFile(name.c_str(), nullptr, 0);
    }

    // Registers the bytes as a memory file under the name.
    void Register(const char* name, const std::string& bytes)
    {
        // The bytes go into a deque because push_back on a deque keeps earlier elements where they
        // are, so the pointers already handed to RegisterMemoryFile stay valid.
        m_blocks.push_back(bytes);
        m_names.push_back(name);
        RegisterMemoryFile(name, m_blocks.back().data(), static_cast<int>(m_blocks.back().size()));
    }

    std::deque<std::string> m_blocks;
    std::vector<std::string> m_names;
};

TEST_F(StringTableFiles, LoadFileReplacesAndLoadXmlAdds)
{
    Register("strings/en/strings.xml", Sheet(Row("hello", "Hello") + Row("bye", "Bye")));
    // This file is stored packed, so LoadXml must accept the compressed form as well as plain XML.
    Register("user:strings_extra.xml", Packed(Sheet(Row("bye", "Farewell") + Row("extra", "More"))));
    Register("strings/sp/strings.xml", Sheet(Row("hello", "Hola")));

    TStringTable table;
    ASSERT_TRUE(table.LoadFile(TSharedString::Format("strings/%s/strings.xml", "en")));
    ASSERT_TRUE(table.LoadXml("user:strings_extra.xml"));
    EXPECT_EQ(Str(table.GetString("hello")), "Hello");
    // Loading a second file overrides a label that is already present ("bye") and adds a new one
    // ("extra").
    EXPECT_EQ(Str(table.GetString("bye")), "Farewell");
    EXPECT_EQ(Str(table.GetString("extra")), "More");

    // LoadFile clears the table first, so only the single row from the Spanish sheet remains.
    ASSERT_TRUE(table.LoadFile("strings/sp/strings.xml"));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_EQ(Str(table.GetString("hello")), "Hola");

    // A failed LoadXml leaves the table unchanged, while a failed LoadFile still empties it.
    EXPECT_FALSE(table.LoadXml("strings/xx/strings.xml"));
    EXPECT_EQ(table.Size(), 1u);
    EXPECT_FALSE(table.LoadFile("strings/xx/strings.xml"));
    EXPECT_EQ(table.Size(), 0u);
}

// A two-column sheet saved by LibreOffice Calc 7.4 as "Microsoft Excel 2003
// XML" (soffice --headless --convert-to "xml:MS Excel 2003 XML"): styles,
// namespaces, row attributes, a raw line break in a cell, a number cell, and a
// label whose text cell is empty (written as a cell without data).
TEST_F(StringTableFiles, SpreadsheetFixture)
{
    // TOLVA_TEST_DATA is a path macro that must be supplied when the tests are built.
    Register("strings/en/strings.xml", ReadFile(fs::path(TOLVA_TEST_DATA) / "strings" / "strings.xml"));
    TStringTable table;
    ASSERT_TRUE(table.LoadFile("strings/en/strings.xml"));
    const char* labels[] = {"windowtitle", "exittitle", "exitconfirm", "score", "percent", "markup", "quoted",
                            "twolines",    "count",     "notext",      "Title", "title",   nullptr};
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"windowtitle", "Tolva"},
        {"exittitle", "Quit?"},
        {"exitconfirm", "Do you really want to quit, %1%?"},
        {"score", "Score: %1% of %2%"},
        {"percent", "100%%"},
        {"markup", "<b>bold</b> & more"},
        {"quoted", "She said \"hi\", twice"},
        {"twolines", "first line\nsecond line"},
        {"count", "42"},
        {"notext", "<absent>"},
        {"Title", "Upper"},
        {"title", "replaced by the later row"},
    };
    EXPECT_EQ(Contents(table, labels), expected);
    // The 12 labels minus "notext" give 11 entries, with "Title" and "title" counted separately.
    EXPECT_EQ(table.Size(), 11u);
    EXPECT_EQ(Str(table.GetString("exitconfirm", "Ana")), "Do you really want to quit, Ana?");
    EXPECT_EQ(Str(table.GetString("percent")), "100%");
    // Arguments are expanded as well: "%exittitle%" becomes "Quit?" and "%%" becomes "%".
    EXPECT_EQ(Str(table.GetString("score", "%exittitle%", "%%")), "Score: Quit? of %");
}

}  // namespace
