// The document import: the committed documents (made by the word processor
// from the sources beside them) read as their text and as the word
// processor's own text export; the text collection rules over small parts;
// the character mapping; archives written by minizip that are broken,
// hostile or odd; paths that are not archives; the scratch copy; and a
// .docx file as the user's own text lesson.
#include "screens/app/docx_text.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "platform/text_encoding.h"
#include "screens/app/screen_hooks.h"
#include "tests/framework/file_test_support.h"
#include "tests/screens/app/zip_test_support.h"
#include "tests/tutor/tutor_document_fake.h"
#include "tutor/lesson_snapshot.h"
#include "tutor/text_file_lesson.h"
#include "tutor/user_history.h"
#include "tutor/user_stats.h"

namespace {

using zip_test::DocumentXml;
using zip_test::Entry;
using zip_test::WriteZip;

// Folder of the committed fixtures; each case below reads `<name>.docx` from it and also the
// `<name>.txt` export written beside it.
const std::string kFixtures = std::string(TOLVA_TEST_DATA) + "/docx/";

// Builds the string from an explicit length rather than from the terminator, so the result holds
// exactly `Length()` bytes.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// Runs of blanks (space, tab, line feed, carriage return) as one space, none
// at either end.
std::string CollapseBlanks(const std::string& text)
{
    // `blank` records that blanks were skipped. A space is written only before the next non-blank,
    // and only once `out` holds something. So "  a \t b\n" gives "a b": the leading run adds
    // nothing, the middle run adds one space, and the trailing run adds none.
    std::string out;
    bool blank = false;
    for (const char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            blank = true;
            continue;
        }
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// The word processor's UTF-8 export with each character mapped as the import
// maps it. A soft hyphen is an element of the document, not a character of a
// run, so the import never sees it; the export writes it out.
std::string MapExport(const std::string& utf8)
{
    std::string out;
    // `rfind` from position 0 only tests whether the export starts with the UTF-8 byte-order mark.
    // If it does, decoding starts at byte 3 so the mark never reaches the mapping.
    size_t pos = utf8.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (pos < utf8.size()) {
        char32_t code;
        // The loop relies on `DecodeUtf8` moving `pos` past each character it reads. On a bad
        // sequence the test fails and returns what was mapped up to that point.
        if (!platform::DecodeUtf8(utf8, pos, code)) {
            ADD_FAILURE() << "the export is not UTF-8";
            return out;
        }
        // The narrowing cast keeps the single byte `MapDocxChar` chose, so a kept Latin-1 code
        // such as 0xE9 stays the byte 0xE9.
        if (code != 0xAD)
            out += static_cast<char>(MapDocxChar(code));
    }
    return out;
}

TEST(DocxFixtures, CommittedDocumentsGiveTheirText)
{
    struct Case {
        const char* file;
        const char* text;
    } const cases[] = {
        {"paragraphs", "Hello world"},
        // Empty paragraphs in between do not widen the gap.
        {"blank_lines", "Hello world"},
        {"bold_split", "A word split by a bold run"},
        // The blanks a run keeps stay; the import adds none after them.
        {"edge_blanks", "   padded  tabbed"},
        {"typography", "\"Curly\" 'quotes' - en ? em caf\xE9 ? a?b softhyphen"},
        {"plain_punctuation", "\"straight\" 'quotes' a=b x<y & z"},
        {"table", "here cell one cell two cell three cell four"},
        {"hyperlink", "Go to the link text and end"},
        {"tab_break", "one two three"},
    };
    // Each fixture is checked twice: once against the exact text written here, and once against
    // the word processor's export.
    for (const Case& c : cases) {
        const std::string docx = kFixtures + c.file + ".docx";
        EXPECT_EQ(Str(ReadDocxText(docx.c_str())), c.text) << c.file;
        // The word processor's own reading of the same document.
        const std::string exported = file_test::ReadBytes(kFixtures + c.file + ".txt");
        // An empty export means the `.txt` beside the fixture is absent or empty, and the message
        // names the script that makes it.
        ASSERT_FALSE(exported.empty()) << c.file << ": run tests/data/docx/make_fixtures.sh";
        // Both sides go through `CollapseBlanks`, because the export's spacing between paragraphs
        // differs from the import's single spaces. Only the order of the non-blank characters and
        // single gaps is compared.
        EXPECT_EQ(CollapseBlanks(Str(ReadDocxText(docx.c_str()))), CollapseBlanks(MapExport(exported))) << c.file;
    }
}

TEST(DocxCollect, TextOfDocumentParts)
{
    // Every case body is wrapped in this document and body, with the `w` and `mc` prefixes bound.
    // That way `ParseDocumentXml` always gets a whole part and each case only shows what lies
    // inside the body.
    const std::string w = "<w:document xmlns:w=\"urn:w\" xmlns:mc=\"urn:mc\"><w:body>";
    const std::string end = "</w:body></w:document>";
    struct Case {
        const char* what;
        std::string body;
        std::string text;
    } const cases[] = {
        {"two paragraphs", "<w:p><w:r><w:t>Hello</w:t></w:r></w:p><w:p><w:r><w:t>world</w:t></w:r></w:p>",
         "Hello world"},
        {"two runs of one paragraph", "<w:p><w:r><w:t>Hello</w:t></w:r><w:r><w:t>world</w:t></w:r></w:p>",
         "Helloworld"},
        {"a kept blank joins them", "<w:p><w:r><w:t xml:space=\"preserve\">Hello </w:t><w:t>world</w:t></w:r></w:p>",
         "Hello world"},
        {"kept blanks are kept exactly",
         "<w:p><w:r><w:t xml:space=\"preserve\">link </w:t><w:t>text</w:t>"
         "<w:t xml:space=\"preserve\"> end</w:t></w:r></w:p>",
         "link text end"},
        {"kept blanks inside", "<w:p><w:r><w:t xml:space=\"preserve\">a  \tb</w:t></w:r></w:p>", "a  \tb"},
        {"other runs are trimmed", "<w:p><w:r><w:t>\n  a b \t</w:t><w:t xml:space=\"default\"> c </w:t></w:r></w:p>",
         "a bc"},
        {"a run of blanks only", "<w:p><w:r><w:t>x</w:t><w:t>   </w:t><w:t>y</w:t></w:r></w:p>", "xy"},
        {"table cells",
         "<w:p><w:r><w:t>here</w:t></w:r></w:p><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell one</w:t>"
         "</w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>cell two</w:t></w:r></w:p></w:tc></w:tr></w:tbl>",
         "here cell one cell two"},
        {"tab, breaks and the no-break hyphen",
         "<w:p><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t><w:cr/><w:t>d</w:t><w:noBreakHyphen/>"
         "<w:t>e</w:t></w:r></w:p>",
         "a b c d-e"},
        {"tab stops are not text",
         "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"720\"/></w:tabs></w:pPr><w:r><w:t>a</w:t></w:r>"
         "<w:r><w:t>b</w:t></w:r></w:p>",
         "ab"},
        {"no blank at the start or the end", "<w:p/><w:p><w:r><w:tab/><w:t>a</w:t><w:br/></w:r></w:p><w:p/><w:p/>",
         "a"},
        {"entities and references", "<w:p><w:r><w:t>&lt;&amp;&gt;&quot;&apos;&#x201C;&#8217;&#233;</w:t></w:r></w:p>",
         "<&>\"'\"'\xE9"},
        {"whole characters, one \"?\" each",
         "<w:p><w:r><w:t>a\xF0\x9F\x98\x80"
         "b\xE2\x80\x94"
         "c</w:t></w:r></w:p>",
         "a?b?c"},
        {"the fallback repeats the choice",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires=\"wps\"><w:t>box</w:t></mc:Choice>"
         "<mc:Fallback><w:pict><w:p><w:r><w:t>box</w:t></w:r></w:p></w:pict></mc:Fallback></mc:AlternateContent>"
         "<w:t>after</w:t></w:r></w:p>",
         "boxafter"},
        {"deleted text and field codes are not text",
         "<w:p><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:r><w:instrText>PAGE</w:instrText></w:r>"
         "<w:r><w:t>kept</w:t></w:r></w:p>",
         "kept"},
        {"text outside runs and other prefixes", "<w:p>loose<x:t xmlns:x=\"urn:x\">other</x:t></w:p>", ""},
        {"a run inside a run", "<w:p><w:t>a<w:t>b</w:t>c</w:t></w:p>", "ac"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDocumentXml(w + c.body + end), c.text) << c.what;
}

TEST(DocxCollect, RefusedAndMalformedPartsGiveNothing)
{
    file_test::LogLines log;
    // Three levels of entities that would expand to 10 × 10 × 9 = 900 letters. The part must give
    // nothing and log the refusal, so the DOCTYPE is turned down rather than expanded.
    const std::string laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document><w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>";
    EXPECT_EQ(ParseDocumentXml(laughs), "");
    EXPECT_TRUE(log.Has("DOCTYPE is refused"));
    // A DOCTYPE that names an outside file with `SYSTEM` is refused the same way and gives empty
    // text.
    const std::string external = "<!DOCTYPE w:document SYSTEM \"/etc/passwd\"><w:document/>";
    EXPECT_EQ(ParseDocumentXml(external), "");
    // In order: an empty part, a root never closed, text that is not XML, a second element after
    // the root, and a closing tag that does not match. Each must give empty text and log under the
    // `ParseDocumentXml` name.
    for (const std::string& bad : {std::string(), std::string("<w:document>"), std::string("plain text"),
                                   DocumentXml({"a"}) + "<w:p/>", std::string("<w:t>a</w:x>")}) {
        log.Clear();
        EXPECT_EQ(ParseDocumentXml(bad), "") << bad;
        EXPECT_TRUE(log.Has("ParseDocumentXml")) << bad;
    }
}

TEST(DocxCollect, Utf16Parts)
{
    // UTF-16 with its byte-order mark, in both byte orders.
    std::string utf8 = DocumentXml({"caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D"});
    // `DocumentXml` writes a declaration naming UTF-8. It is renamed so the declared encoding
    // matches the UTF-16 bytes built below.
    utf8.replace(utf8.find("UTF-8"), 5, "UTF-16");
    const std::u16string units = platform::Utf8ToUtf16(utf8);
    for (const bool little : {true, false}) {
        // The byte-order mark leads the part: FF FE for little-endian, FE FF for big-endian.
        std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
        for (const char16_t unit : units) {
            // Each 16-bit unit is split into two bytes. For example, U+201C is low 0x1C and high
            // 0x20, so little-endian writes 1C 20 and big-endian writes 20 1C.
            const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
            bytes += little ? low : high;
            bytes += little ? high : low;
        }
        // The result is the same in both byte orders. é arrives as the single byte 0xE9 and the
        // curly quotes as straight ones, as `MapDocxChar` maps them.
        EXPECT_EQ(ParseDocumentXml(bytes), "caf\xE9 \"ok\"") << (little ? "little-endian" : "big-endian");
    }
}

TEST(DocxCollect, MapDocxChar)
{
    struct Case {
        char32_t code;
        int byte;
    } const cases[] = {
        {'A', 'A'},     {' ', ' '},     {'\t', '\t'},   {0, 0},          {0x7F, '?'},   {0x201C, '"'}, {0x201D, '"'},
        {0x2018, '\''}, {0x2019, '\''}, {0x2013, '-'},  {0x2014, '?'},   {0x2026, '?'}, {0x20AC, '?'}, {0xE9, 0xE9},
        {0xFF, 0xFF},   {0xA0, '?'},    {0xAD, '?'},    {0x80, '?'},     {0x93, '"'},   {0x91, '\''},  {0x96, '-'},
        {0x99, 0x99},   {0x100, '?'},   {0x1F600, '?'}, {0x10FFFF, '?'},
    };
    // The code point is printed in hex, so a failing row names the character that failed.
    for (const Case& c : cases)
        EXPECT_EQ(MapDocxChar(c.code), c.byte) << std::hex << static_cast<uint32_t>(c.code);
}

// Archives on disk, with "user:" in the same temporary folder.
class DocxArchiveTest : public testing::Test {
protected:
    // The file system is reset first, and the folder is created before it becomes the root. All
    // three roots point at the same `user` folder so the scratch copy can be found at a known
    // path.
    DocxArchiveTest()
    {
        ResetFileSystem();
        std::filesystem::create_directories(folder / "user");
        SetRootDirectories(folder / "user", folder / "user", folder / "user");
    }
    // Resetting again on the way out keeps one test's roots from reaching the next.
    ~DocxArchiveTest() override { ResetFileSystem(); }

    // The text of an archive of these entries.
    std::string TextOf(const std::vector<Entry>& entries)
    {
        // Every call writes to the same `doc.docx`. The old file is removed first so `WriteZip`
        // never adds to a previous archive.
        const std::string path = folder / "doc.docx";
        std::filesystem::remove(path);
        if (!WriteZip(path, entries)) {
            ADD_FAILURE() << "zip not written";
            // The returned text matches no expected text, so the case also fails on its own
            // comparison.
            return "not written";
        }
        return Str(ReadDocxText(path.c_str()));
    }
    // The place where a read of a file archive leaves its copy of `word/document.xml`, as
    // `TheScratchCopy` checks.
    std::string Scratch() const { return folder / "user/document.xml"; }

    file_test::TempFolder folder;
    file_test::LogLines log;
};

TEST_F(DocxArchiveTest, ArchivesAndTheirEntries)
{
    const std::string xml = DocumentXml({"Hello", "world"});
    // A part name of 5 + 300 = 305 bytes, longer than 255. Passing over it must not stop the
    // search for the main part.
    std::string longName = "word/";
    longName.append(300, 'x');
    struct Case {
        const char* what;
        std::vector<Entry> entries;
        const char* text;
        const char* logged;
    } const cases[] = {
        {"deflated", {{.name = "word/document.xml", .data = xml}}, "Hello world", nullptr},
        {"stored", {{.name = "word/document.xml", .data = xml, .method = 0}}, "Hello world", nullptr},
        {"among other parts",
         {{.name = "[Content_Types].xml", .data = "<Types/>"},
          {.name = longName, .data = "x"},
          {.name = "word/document.xml", .data = xml}},
         "Hello world",
         nullptr},
        {"the name in another letter case", {{.name = "Word/Document.XML", .data = xml}}, "Hello world", nullptr},
        {"no main part", {{.name = "word/document2.xml", .data = xml}}, "", "has no word/document.xml"},
        {"empty archive", {}, "", "ReadDocxText"},
        {"broken checksum",
         {{.name = "word/document.xml", .data = xml, .rawCrc = zip_test::Crc(xml) ^ 1}},
         "",
         "fails its checksum"},
        {"shorter than declared",
         {{.name = "word/document.xml", .data = xml, .rawUncompressedSize = xml.size() + 10}},
         "",
         "shorter than its declared size"},
        {"encrypted", {{.name = "word/document.xml", .data = xml, .password = "secret"}}, "", "is encrypted"},
        {"declared past the limit",
         {{.name = "word/document.xml", .data = xml, .rawUncompressedSize = kXmlMaxUnpackedSize + 1}},
         "",
         "inflates past the limit"},
        {"empty main part", {{.name = "word/document.xml", .data = ""}}, "", "no element found"},
        {"malformed main part", {{.name = "word/document.xml", .data = "<w:document><w:p>"}}, "", "ParseDocumentXml"},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(TextOf(c.entries), c.text) << c.what;
        // With nothing expected in the log, the log must stay wholly empty. A case that succeeds
        // logs nothing at all.
        if (c.logged)
            EXPECT_TRUE(log.Has(c.logged)) << c.what << "\n" << log.Text();
        else
            EXPECT_EQ(log.Text(), "") << c.what;
    }
}

TEST_F(DocxArchiveTest, BrokenFilesGiveNothing)
{
    const std::string path = folder / "doc.docx";
    // One good archive whose bytes, `whole`, are cut or damaged to make the broken cases below.
    ASSERT_TRUE(WriteZip(path, {{.name = "word/document.xml", .data = DocumentXml({"Hello"})}}));
    const std::string whole = file_test::ReadBytes(path);
    struct Case {
        const char* what;
        std::string bytes;
    } const cases[] = {
        {"empty file", ""},
        {"not a zip", "Hello world, in plain text.\n"},
        {"only the signature", "PK\x03\x04"},
        {"cut before its directory", whole.substr(0, whole.size() / 2)},
        {"cut inside its directory", whole.substr(0, whole.size() - 30)},
        {"directory only", whole.substr(whole.find("PK\x01\x02"))},
        {"entry data damaged",
         [&] {
             // The deflated data starts past the local header, its name and its extra field.
             const auto u16 = [&](size_t at) {
                 return size_t(uint8_t(whole[at])) | size_t(uint8_t(whole[at + 1])) << 8;
             };
             // A local header is 30 bytes. Its name length sits at offset 26 and its extra-field
             // length at offset 28, both little-endian 16-bit numbers, and the data follows both.
             const size_t data = 30 + u16(26) + u16(28);
             std::string bytes = whole;
             // Flips bytes at `data` + 2, 5, 8 and 11 (four bytes), well inside the deflated
             // stream. Either inflating or the checksum must then fail.
             for (size_t at = data + 2; at < data + 12; at += 3)
                 bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
             return bytes;
         }()},
    };
    // Each case overwrites the same path. It is read both from disk and from memory, and the disk
    // read must log why it failed.
    for (const Case& c : cases) {
        file_test::WriteBytes(path, c.bytes);
        log.Clear();
        EXPECT_EQ(Str(ReadDocxText(path.c_str())), "") << c.what;
        EXPECT_NE(log.Text(), "") << c.what;
        EXPECT_EQ(ReadDocxTextFromMemory(c.bytes.data(), c.bytes.size()), "") << c.what;
    }
}

TEST_F(DocxArchiveTest, PathsThatAreNoArchive)
{
    const std::string xml = DocumentXml({"zipped"});
    // Only the name with ".zip" appended exists.
    ASSERT_TRUE(WriteZip(folder / "only.docx.zip", {{.name = "word/document.xml", .data = xml}}));
    // Only `only.docx.zip` exists, so reading `only.docx` succeeds by finding the name with `.zip`
    // added.
    EXPECT_EQ(Str(ReadDocxText((folder / "only.docx").c_str())), "zipped");

    // A path of more than 255 bytes is used whole.
    std::string deep = folder.Path();
    // Adds 26-byte folder names until the path reaches 300 bytes or more.
    while (deep.size() < 300)
        deep += "/a-folder-with-a-long-name";
    std::filesystem::create_directories(deep);
    ASSERT_TRUE(WriteZip(deep + "/long.docx", {{.name = "word/document.xml", .data = xml}}));
    EXPECT_EQ(Str(ReadDocxText((deep + "/long.docx").c_str())), "zipped");

    // A folder, a pipe nobody writes to (no waiting for a writer), a device
    // that never ends, and nothing.
    std::filesystem::create_directories(folder / "folder.docx");
    // A named pipe with no writer. The read must fail and log rather than block waiting for one,
    // which the loop below checks.
    ASSERT_EQ(mkfifo((folder / "pipe.docx").c_str(), 0600), 0);
    // A folder, the pipe, an endless device, a missing file, an empty path and the root folder.
    // Each must give empty text with the same log line.
    for (const std::string& path : {folder / "folder.docx", folder / "pipe.docx", std::string("/dev/zero"),
                                    folder / "missing.docx", std::string(), std::string("/")}) {
        log.Clear();
        EXPECT_EQ(Str(ReadDocxText(path.c_str())), "") << path;
        EXPECT_TRUE(log.Has("not a zip archive that can be read")) << path;
    }
    // A path with a zero byte in it is not cut short there.
    std::string cut = folder / "only.docx.zip";
    // With the zero byte and "x" kept, the path names no file, so `nullptr` shows the string was
    // not ended at the zero, where `only.docx.zip` would have opened.
    cut += '\0';
    cut += "x";
    EXPECT_EQ(OpenDocxArchive(cut), nullptr);
}

TEST_F(DocxArchiveTest, TheScratchCopy)
{
    const std::string first = DocumentXml({"first"});
    EXPECT_EQ(TextOf({{.name = "word/document.xml", .data = first}}), "first");
    // A successful read leaves the part's exact bytes as the scratch copy.
    EXPECT_EQ(file_test::ReadBytes(Scratch()), first);
    // A failed read leaves the copy of the last good one.
    EXPECT_EQ(TextOf({{.name = "word/other.xml", .data = first}}), "");
    EXPECT_EQ(file_test::ReadBytes(Scratch()), first);

    // A folder where the copy goes: the copy fails, the text never comes from
    // an old copy.
    std::filesystem::remove(Scratch());
    // A folder now stands where the copy is written, so writing the copy must fail.
    std::filesystem::create_directories(Scratch());
    log.Clear();
    // "second" and then "third" both come from their own archives even though no copy could be
    // written. The failure is only logged.
    EXPECT_EQ(TextOf({{.name = "word/document.xml", .data = DocumentXml({"second"})}}), "second");
    EXPECT_EQ(TextOf({{.name = "word/document.xml", .data = DocumentXml({"third"})}}), "third");
    EXPECT_TRUE(log.Has("document.xml not written")) << log.Text();
    EXPECT_TRUE(std::filesystem::is_directory(Scratch()));
}

TEST_F(DocxArchiveTest, AnEntryPastTheLimitIsNeverWritten)
{
    // 64 MiB and one byte of zeros deflate to some 64 KiB.
    const std::string path = folder / "bomb.docx";
    ASSERT_TRUE(WriteZip(path, {{.name = "word/document.xml", .zeros = uint64_t(kXmlMaxUnpackedSize) + 1}}));
    // The archive itself must stay under 1 MiB, so the size limit is reached only by inflating.
    ASSERT_LT(std::filesystem::file_size(path), 1u << 20);
    EXPECT_EQ(Str(ReadDocxText(path.c_str())), "");
    EXPECT_TRUE(log.Has("inflates past the limit"));
    // Nothing is written, not even a partial copy, because the declared or inflated size is
    // refused first.
    EXPECT_FALSE(file_test::Exists(Scratch()));
    EXPECT_TRUE(std::filesystem::is_empty(folder / "user")) << "nothing was written in the user folder";
}

TEST_F(DocxArchiveTest, AMillionNestedElements)
{
    // No recursion per element, so no stack overflow; the text is found.
    constexpr int kDepth = 1000000;
    std::string xml = "<w:document><w:body><w:p><w:r>";
    // Each level adds "<a>" (3 bytes) and "</a>" (4 bytes), so 7 bytes per level, plus room for
    // the fixed tags.
    xml.reserve(kDepth * 7 + 100);
    for (int i = 0; i < kDepth; ++i)
        xml += "<a>";
    xml += "<w:t>deep</w:t>";
    for (int i = 0; i < kDepth; ++i)
        xml += "</a>";
    xml += "<w:t>er</w:t></w:r></w:p></w:body></w:document>";
    // Both runs are found on either side of the deep nesting, and the unknown `<a>` elements add
    // no text.
    EXPECT_EQ(TextOf({{.name = "word/document.xml", .data = xml}}), "deeper");
}

TEST_F(DocxArchiveTest, ArchivesInMemory)
{
    const std::string path = folder / "doc.docx";
    ASSERT_TRUE(WriteZip(path, {{.name = "word/document.xml", .data = DocumentXml({"in", "memory"})}}));
    const std::string bytes = file_test::ReadBytes(path);
    EXPECT_EQ(ReadDocxTextFromMemory(bytes.data(), bytes.size()), "in memory");
    // A null pointer with size 0 gives empty text.
    EXPECT_EQ(ReadDocxTextFromMemory(nullptr, 0), "");
    // Reading from memory leaves no scratch copy.
    EXPECT_FALSE(file_test::Exists(Scratch())) << "no copy of an archive in memory";
}

// A .docx chosen as the user's own text becomes the lesson, through the
// screens' hooks as the program installs them.
class DocxLessonTest : public DocxArchiveTest {
protected:
    DocxLessonTest()
    {
        // The history is wired to the fake document before `Init`, which takes the document's
        // settings and profile.
        document.progress = &history;
        // The preparer sets the imported text as the lesson's content unchanged. The content
        // checked below is therefore exactly what the import produced.
        SetLessonPreparer([](CLessonRecord& record, CLessonSnapshot&, const TSharedString& text, CUserProfile&,
                             CSettings&) { record.SetContent(text); });
        history.Init(&document.settings, &document.profile, &stats, true);
        // The screens' hooks are installed as the program installs them, so `LoadTextFile` takes
        // the same path to a lesson.
        SetUiHooks(std::make_shared<CScreenHooks>());
    }
    ~DocxLessonTest() override
    {
        // Hooks and preparer are cleared so no later test sees this test's lambda or hooks.
        SetUiHooks(nullptr);
        SetLessonPreparer(nullptr);
    }

    tutor_test::FakeDocument document;
    CUserStats stats;
    CUserHistory history;
};

TEST_F(DocxLessonTest, ADocxFileIsTheLesson)
{
    // The upper-case extension must still be read as a `.docx`.
    ASSERT_TRUE(WriteZip(folder / "A.DOCX", {{.name = "word/document.xml",
                                              .data = DocumentXml({"My \xE2\x80\x9Cown\xE2\x80\x9D", "document."})}}));
    const TextFileLesson made = LoadTextFile((folder / "A.DOCX").c_str(), {}, history);
    ASSERT_TRUE(made.Ok()) << DescribeTextFileRefusal(made.refusal);
    // The two paragraphs are joined by one space and the curly quotes become straight ones.
    EXPECT_EQ(Str(made.lesson.GetContent()), "My \"own\" document.");
    EXPECT_EQ(history.GetCurrentLesson(), made.lesson);

    // A document that cannot be read makes no lesson.
    file_test::WriteBytes(folder / "B.docx", "not a zip");
    // An unreadable document gives no text, so it is refused as `Empty`, and the current lesson
    // stays the one made above.
    EXPECT_EQ(LoadTextFile((folder / "B.docx").c_str(), {}, history).refusal, TextFileRefusal::Empty);
    EXPECT_EQ(history.GetCurrentLesson(), made.lesson);
}

}  // namespace
