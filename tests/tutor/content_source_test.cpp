// Content set sources: what each form of source builds, byte for byte, the
// faults with their lines, and built sets read back through the content set
// loaders.
#include "tutor/content_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_document_fake.h"

namespace {

using tutor_test::Str;

// Builds the source under the name s.txt, which heads every message, and returns the bytes whether
// or not any messages were found. errors is cleared first, so it holds only this call's messages,
// each turned to text by SourceMessage::ToString.
std::string Build(const std::string& source, std::vector<std::string>& errors)
{
    std::string bytes;
    std::vector<SourceMessage> found;
    BuildContentSet(source, "s.txt", bytes, found);
    errors.clear();
    for (const SourceMessage& message : found)
        errors.push_back(message.ToString());
    return bytes;
}

TEST(ContentSource, Forms)
{
    struct Case {
        const char* what;
        // In a source, \s stands for a blank, and \A, \@ and \) each become 0x1F followed by that
        // character. The codes case splits its expected literal right after \x1F so that the A is
        // not read as one more hex digit.
        const char* source;
        // In the built bytes every entry ends with \a, and in a file of passages each passage
        // closes with 0x1F and a blank. Two passages therefore give A1.\aA2.\a\x1F B1.\a\x1F.
        std::string bytes;
    };
    // In the first case the # line drops out and leading blanks are cut. The lines of a block then
    // join with single blanks, so the blank line before delta does not end the entry, while ---
    // does. With keep line breaks, the leading blanks and inner line feeds stay and only trailing
    // blanks go. In one entry per line, blank lines are skipped.
    const Case cases[] = {
        {"blocks fold into one line", "# words\nalpha beta\n  gamma\n\ndelta\n---\nsecond\n",
         "alpha beta gamma delta\asecond\a"},
        {"a separator after the last entry", "one\n---\ntwo\n---\n", "one\atwo\a"},
        {"line breaks kept", "#! keep line breaks\n\n  Once upon\n\n\na time.   \n---\nEnd\n",
         "  Once upon\n\n\na time.\aEnd\a"},
        {"one entry per line", "#! one entry per line\nthe Enter key\n\n  Use your\\s\n\\sfinger\n",
         "the Enter key\aUse your \a finger\a"},
        {"leading separator", "#! leading separator\n#! one entry per line\nA quote.\nAnother.\n",
         "\aA quote.\aAnother.\a"},
        {"passages", "#! passages\n#! one entry per line\nA1.\nA2.\n===\nB1.\n", "A1.\aA2.\a\x1F B1.\a\x1F "},
        {"passages of blocks, closed at the end", "#! passages\nA1\n---\nA2\n===\nB1\n---\n===\n",
         "A1\aA2\a\x1F B1\a\x1F "},
        {"codes", "#! one entry per line\nOne.\\A Two.\\@Three\\)four\n",
         "One.\x1F"
         "A Two.\x1F@Three\x1F)four\a"},
        {"escaped markers", "#! one entry per line\n\\# not a comment\n\\---\n", "# not a comment\a---\a"},
        {"Latin-1", "Espa\xC3\xB1ol\n", "Espa\xF1ol\a"},
        {"one text: paragraphs become line break codes, a lone lead byte ends it",
         "#! one text\n\n# a story\nOnce upon\n  a time.\n\n\nThe end.\\@\n\n",
         "Once upon a time.\x1F@The end.\x1F@\x1F"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        EXPECT_EQ(Build(c.source, errors), c.bytes) << c.what;
        // The text after << is built only when the expectation fails, so front() is read only when
        // errors holds at least one message.
        EXPECT_TRUE(errors.empty()) << c.what << ": " << errors.front();
    }
}

TEST(ContentSource, Faults)
{
    struct Case {
        const char* source;
        std::vector<std::string> messages;
    };
    const std::string tooLong = "x\n" + std::string(325000, 'y') + "\n";
    // Each case lists every message in order, so a source with two faults must report both, each
    // tied to its own line.
    const Case cases[] = {
        {"", {"s.txt:1: the file holds no entry"}},
        {"# only a comment\n", {"s.txt:1: the file holds no entry"}},
        {"---\nx\n", {"s.txt:1: empty entry"}},
        {"a\n---\n---\nb\n", {"s.txt:3: empty entry"}},
        {"#! passages\na\n===\n===\nb\n", {"s.txt:4: empty passage"}},
        {"a\n===\n", {"s.txt:2: \"===\" separates passages only after \"#! passages\""}},
        {"#! one entry per line\na\n---\n", {"s.txt:3: \"---\" separates entries only in a file of entry blocks"}},
        {"a\n#! passages\n", {"s.txt:2: options come before the first entry"}},
        {"#! shuffle\na\n",
         {"s.txt:1: unknown option \"shuffle\" (options: one entry per line, keep line breaks, leading separator, "
          "passages, one text)"}},
        {"one\n\xE2\x80\x9Ctwo\xE2\x80\x9D\n", {"s.txt:2: curly quote U+201C: write a straight quote (' or \")"}},
        {"#! one entry per line\nok\nbad \\x\nworse \\\n",
         {"s.txt:3: bad escape \"\\x\"", "s.txt:4: a backslash ends the text: write \\\\ for a backslash"}},
        {tooLong.c_str(),
         {"s.txt:1: entry of 325002 bytes: an entry holds at most 324999",
          "s.txt:2: the set holds 325003 bytes; a set holds at most 324999"}},
        {"#! one text\na\n---\nb\n===\n",
         {"s.txt:3: a file of one text has no \"---\" lines", "s.txt:5: a file of one text has no \"===\" lines"}},
        {"#! one text\n#! leading separator\na\n", {"s.txt:2: \"one text\" goes with no other option"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> errors;
        Build(c.source, errors);
        // The source, cut to 60 characters, labels a failure, which keeps the long case from
        // flooding the output.
        EXPECT_EQ(errors, c.messages) << std::string(c.source).substr(0, 60);
    }
}

TEST(ContentSource, BuiltSetsReadBack)
{
    // The set's loaders below find the bytes that are placed here with Put.
    tutor_test::MemoryFiles files;
    tutor_test::FakeDocument document;
    CContentSet& sets = document.contentSet;
    std::vector<std::string> errors;

    const std::string hints = Build(
        file_test::ReadBytes(std::string(TOLVA_TEST_DATA) + "/tutor/content_sources/9005_key_hints.txt"), errors);
    ASSERT_TRUE(errors.empty());
    // The built bytes go under the name FileName gives for set 9005 with false, which is the name
    // the loaders look up.
    files.Put(CContentSet::FileName(9005, false), hints);
    // The pieces of a hint join as they are.
    EXPECT_EQ(Str(sets.GetEntry(9005, 1)) + "index" + Str(sets.GetEntry(9005, 2)) + "right" +
                  Str(sets.GetEntry(9005, 3)),
              "Use your index finger of the right hand.");
    EXPECT_EQ(sets.CountEntries(9005), 4);

    files.Put(CContentSet::FileName(9125, false),
              Build("#! passages\n#! one entry per line\nOne.\nTwo.\n===\nThree.\n===\nFour.\nFive.\n", errors));
    // LoadUnitEntries takes each passage as one entry: its text keeps the passage's entries with
    // their \a ends, and the passage marks are gone.
    ASSERT_TRUE(sets.LoadUnitEntries(9125));
    EXPECT_EQ(sets.GetEntryCount(), 2);
    EXPECT_EQ(Str(sets.GetEntryText(0)), "One.\aTwo.\a");
    EXPECT_EQ(Str(sets.GetEntryText(1)), "Three.\a");
    EXPECT_EQ(Str(sets.GetEntryText(2)), "Four.\aFive.\a");

    files.Put(CContentSet::FileName(9100, false), Build("#! one entry per line\nfig jig\ndig\nrig\n", errors));
    // With LoadEntries an entry comes back without its \a. GetText joins the entries with a blank
    // after each, giving fig jig dig rig followed by a blank.
    ASSERT_TRUE(sets.LoadEntries(9100));
    EXPECT_EQ(sets.GetEntryCount(), 2);
    EXPECT_EQ(Str(sets.GetEntryText(1)), "dig");
    EXPECT_EQ(Str(sets.GetText()), "fig jig dig rig ");

    files.Put(CContentSet::FileName(9026, false),
              Build("#! leading separator\n#! one entry per line\nA quote.\nAnother.\n", errors));
    // LoadFile keeps the set as built, so the leading \a that the option adds is still first.
    ASSERT_TRUE(sets.LoadFile(9026));
    EXPECT_EQ(Str(sets.GetText()), "\aA quote.\aAnother.\a");
}

}  // namespace
