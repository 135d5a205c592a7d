// Lesson text clean-up: the byte rules over every byte value, a table of
// texts per pass, both compositions, removing and restoring a character, and
// the two trimmers of a loaded text.
#include "tutor/text_cleanup.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/tutor/tutor_document_fake.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/lesson_record.h"

namespace {

using tutor_test::Str;

// Passes the byte count explicitly, so each case's std::string length decides the text length
// rather than a terminator.
TSharedString Text(const std::string& bytes)
{
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Spaces(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}

TEST(TextCleanup, DisplayableCharsAreTheTypeableBytes)
{
    std::string refused;
    for (int c = 0; c < 256; ++c) {
        if (!IsDisplayableChar(static_cast<uint8_t>(c)))
            refused += std::to_string(c) + " ";
    }
    std::string expected;
    for (int c = 0; c < 32; ++c)
        expected += std::to_string(c) + " ";
    // The expected refusals are every byte below 32 plus 127, 128, 160 and 173, so each other byte
    // from 32 to 255, accented letters included, counts as displayable.
    expected += "127 128 160 173 ";
    EXPECT_EQ(refused, expected);
}

TEST(TextCleanup, NormalizeLessonChar)
{
    struct Case {
        int in;
        int out;
        bool accepted;
    };
    const Case cases[] = {
        {147, '"', true},  {148, '"', true},   {145, '\'', true},  {146, '\'', true}, {150, '-', true},
        {3, '\n', true},   {'\n', '\n', true}, {'\r', '\r', true}, {' ', ' ', true},  {8, 8, true},
        {'a', 'a', true},  {0xF1, 0xF1, true}, {151, 151, true},  // the em dash is displayable as it is
        {1, '?', false},   {'\t', '?', false}, {0, '?', false},    {127, '?', false}, {128, '?', false},
        {160, '?', false}, {173, '?', false},  {27, '?', false},
    };
    // NormalizeLessonChar rewrites the byte in place and returns whether it was accepted. A
    // refused byte comes back as '?'. Byte 3 becomes a newline, and newline, carriage return and 8
    // are accepted unchanged, while tab is refused.
    for (const Case& c : cases) {
        uint8_t byte = static_cast<uint8_t>(c.in);
        EXPECT_EQ(NormalizeLessonChar(byte), c.accepted) << c.in;
        EXPECT_EQ(byte, c.out) << c.in;
    }
}

TEST(TextCleanup, FilterTextForTenKey)
{
    struct Case {
        std::string in;
        int profileMode;
        std::string out;
    };
    const Case cases[] = {
        {"12a.3\n", kModeTenKey, "12.3\n"},
        {"4 5\r\n6,7", kModeTenKey, "4 5\r\n67"},
        {"letters", kModeTenKey, "?"},
        {"", kModeTenKey, "?"},
        {"letters 12", kModeStandard, "letters 12"},
        {"", kModeStandard, ""},
        {"letters", 7, "letters"},  // an unknown mode is the standard keyboard's
    };
    // In ten-key mode only digits, '.', space, CR and LF survive, and a result with nothing left
    // becomes "?", even from an empty input. Any other mode value, 7 included, returns the text
    // untouched, so an empty text stays empty.
    for (const Case& c : cases)
        EXPECT_EQ(Str(FilterTextForTenKey(Text(c.in), c.profileMode)), c.out) << c.in;
}

// One pass over a text with options.
struct PassCase {
    std::string in;
    std::string out;
    TextCleanupOptions options{};
};

// Each case gets a fresh text, so one case's result never feeds the next. The pass name and the
// input are printed on failure.
void CheckPass(const char* name, const std::function<void(TSharedString&, const TextCleanupOptions&)>& pass,
               const std::vector<PassCase>& cases)
{
    for (const PassCase& c : cases) {
        TSharedString text = Text(c.in);
        pass(text, c.options);
        EXPECT_EQ(Str(text), c.out) << name << " of \"" << c.in << "\"";
    }
}

TextCleanupOptions OneSpace()
{
    TextCleanupOptions options;
    options.oneSpaceAfterSentence = true;
    return options;
}

TextCleanupOptions TenKeySettings()
{
    TextCleanupOptions options;
    options.settingsMode = kModeTenKey;
    return options;
}

TEST(TextCleanup, FilterChars)
{
    // Refused bytes are removed rather than turned into '?'. Only a text left with nothing becomes
    // "?", while an empty input stays empty. Byte 8 is accepted by NormalizeLessonChar yet dropped
    // here.
    CheckPass("FilterChars", [](TSharedString& t, const TextCleanupOptions&) { FilterChars(t); },
              {
                  {"a\tb", "ab"},
                  {"", ""},
                  {"\x01\x02\x1B", "?"},
                  {"\x93hi\x94 it\x92s \x96 ok", "\"hi\" it's - ok"},
                  {"a\x03"
                   "b\r\n",
                   "a\nb\r\n"},
                  {"a\xA0"
                   "b\xAD"
                   "c\x7F\x80",
                   "abc"},
                  {"caf\xE9 \xBFs\xED?", "caf\xE9 \xBFs\xED?"},
                  // A Backspace byte could never be typed as a character.
                  {"ab\bc", "abc"},
                  {"\b", "?"},
              });
}

TEST(TextCleanup, CollapseSpaces)
{
    // Leading and trailing spaces go and inner runs shrink to one. After a '.', the gap becomes
    // two spaces unless oneSpaceAfterSentence is set, and "a.     b" shrinks to exactly two. No
    // gap is added where none was ("a.b"). A text of only spaces becomes "?".
    CheckPass("CollapseSpaces", CollapseSpaces,
              {
                  {"  a   b. c ", "a b.  c"},
                  {"  a   b. c ", "a b. c", OneSpace()},
                  {"a.     b", "a.  b"},
                  {"a.b", "a.b"},
                  {"   ", "?"},
                  {"", ""},
                  {"a\t\tb \n c", "a\t\tb \n c"},  // only the space counts
                  {"end. ", "end."},
                  {"x. y. z", "x.  y.  z"},
              });
}

TEST(TextCleanup, NormalizeNewlines)
{
    // CR LF and a lone CR both become LF. With ten-key settings, "\n\n" is replaced by "\n" in one
    // left-to-right pass, so "1\n\n\n2" turns its first pair into one newline and keeps the third,
    // giving "1\n\n2". Six or eight LFs both end as four.
    CheckPass("NormalizeNewlines", NormalizeNewlines,
              {
                  {"a\r\nb\rc", "a\nb\nc"},
                  {"1\n\n2", "1\n\n2"},
                  {"1\n\n2", "1\n2", TenKeySettings()},
                  {"1\n\n\n2", "1\n\n2", TenKeySettings()},  // one replace-all: pairs from the left
                  {"\r\r\r\r", "\n\n"},
                  {"\n\n\n\n\n\n", "\n\n\n\n"},
                  {"\n\n\n\n\n\n\n\n", "\n\n\n\n"},
                  {"\r\n\r\n\r\n\r\n\r\n", "\n\n\n"},
                  {"", ""},
              });
}

TEST(TextCleanup, TrimTextEnd)
{
    // Trailing white space and the refused bytes 127, 160 and 173 are stripped. Trailing bytes
    // such as 0xE1, 0xBB or '~' stop the trim.
    CheckPass("TrimTextEnd", [](TSharedString& t, const TextCleanupOptions&) { TrimTextEnd(t); },
              {
                  {"abc \n\t", "abc"},
                  {" \n", ""},
                  {"", ""},
                  {"end.\r\n", "end."},
                  {"x\xA0\xAD", "x"},
                  {"a \x7F", "a"},
                  // Accented letters and the code page's signs end words too.
                  {"est\xE1 \n", "est\xE1"},
                  {"a\xBB", "a\xBB"},
                  {"~", "~"},
              });
}

TEST(TextCleanup, JoinLines)
{
    // Each LF becomes one space, including a final one. A CR is left alone.
    CheckPass("JoinLines", [](TSharedString& t, const TextCleanupOptions&) { JoinLines(t); },
              {{"a\nb\n", "a b "}, {"a\rb", "a\rb"}, {"", ""}});
}

TEST(TextCleanup, DropLongWords)
{
    struct Case {
        std::string in;
        int limit;
        std::string out;
    };
    const Case cases[] = {
        {"ab abcd xyz ", 3, "ab xyz "},
        {"abcd", 3, "?"},
        {"ab  cd", 3, "ab cd"},
        {"  ab", 3, "ab"},
        {"ab wxyz", 3, "ab "},
        {"ab\tcd\n\r", 3, "ab\tcd\n"},        // a kept word keeps the character that ends it
        {"\xE9\xE9\xE9", 3, "\xE9\xE9\xE9"},  // bytes from 128 up are never white space
        {"", 3, "?"},
        {"a b", 0, "?"},
        {"a b", -5, "?"},
        {"  keep   all  ", kKeepAllWords, "  keep   all  "},
        {"twelve-chars thirteen-char", kGameWordLimit, "twelve-chars "},
    };
    // Words longer than the limit are dropped, and so are the empty words between repeated
    // separators, which is why "ab  cd" keeps one space and a trailing CR after "\n" goes. A limit
    // of zero or below, or nothing left, gives "?", while kKeepAllWords returns the text as it
    // was. The last case shows kGameWordLimit keeps a 12-byte word and drops a 13-byte one.
    for (const Case& c : cases) {
        TSharedString text = Text(c.in);
        DropLongWords(text, c.limit);
        EXPECT_EQ(Str(text), c.out) << c.in << " limit " << c.limit;
    }
}

TEST(TextCleanup, Compositions)
{
    // Traced: FilterChars drops the tab and \x01, the spaces collapse with two after the period,
    // and the trailing CR LF run is trimmed away.
    TSharedString lesson = Text("  Hello   world. Bye\t \r\n\r\n\r\n\r\n\x01");
    NormalizeText(lesson, {});
    EXPECT_EQ(Str(lesson), "Hello world.  Bye");

    TSharedString tenKey = Text("1 2\r\n\r\n3\r\n");
    NormalizeText(tenKey, TenKeySettings());
    EXPECT_EQ(Str(tenKey), "1 2\n3");

    // The newline is joined into a space, the 15-letter word is dropped under the game limit, 0x93
    // becomes '"' and the trailing LF goes.
    TSharedString game = Text("The quick\r\nextraordinarily brown. fox\x93\n");
    NormalizeTextForGame(game, kGameWordLimit, {});
    EXPECT_EQ(Str(game), "The quick brown.  fox\"");

    TSharedString oneSpace = Text("Go. Now\n\nthen");
    NormalizeTextForGame(oneSpace, kGameWordLimit, OneSpace());
    EXPECT_EQ(Str(oneSpace), "Go. Now then");

    // Nothing typeable: something to type all the same.
    for (const char* junk : {"\x01\x02", "   ", "\t"}) {
        // A plain C string assigns here, and each junk text is reset before the game pass so both
        // compositions start from the same bytes.
        TSharedString text = junk;
        NormalizeText(text, {});
        EXPECT_EQ(Str(text), "?") << junk;
        text = junk;
        NormalizeTextForGame(text, kGameWordLimit, {});
        EXPECT_EQ(Str(text), "?") << junk;
    }
    // An empty text stays empty; only text that had bytes and lost them all becomes "?".
    TSharedString empty;
    NormalizeText(empty, {});
    EXPECT_EQ(Str(empty), "");
}

TEST(TextCleanup, OptionsComeFromTheDocument)
{
    // Called with no document set up, it yields the default options; the fake document below
    // supplies both modes and the one-space flag.
    EXPECT_FALSE(TextCleanupOptions::FromDocument().oneSpaceAfterSentence) << "no document: the defaults";
    tutor_test::FakeDocument document;
    document.LoadSettings({{"m_Mode", 1}});
    document.LoadProfile({{"m_Mode", 1}});
    document.settings.SetOneSpaceAfterSentence(true);
    const TextCleanupOptions options = TextCleanupOptions::FromDocument();
    EXPECT_TRUE(options.oneSpaceAfterSentence);
    EXPECT_EQ(options.settingsMode, 1);
    EXPECT_EQ(options.profileMode, 1);
    EXPECT_EQ(options.documentMode, 1);
}

TEST(TextCleanup, RemoveAndRestoreAChar)
{
    CLessonRecord lesson;
    lesson.SetContent("banana");
    TSharedString text = "banana";
    TSharedString saved;
    // The return value is the count removed, and saved receives the untouched text. A non-null
    // lesson also gets the reduced text as its content, which RestoreLessonText then replaces with
    // saved.
    EXPECT_EQ(RemoveChar(text, saved, 'a', &lesson), 3);
    EXPECT_EQ(Str(text), "bnn");
    EXPECT_EQ(Str(saved), "banana");
    EXPECT_EQ(Str(lesson.GetContent()), "bnn");
    RestoreLessonText(saved, &lesson);
    EXPECT_EQ(Str(lesson.GetContent()), "banana");

    struct Case {
        std::string in;
        int c;
        int count;
        std::string out;
    };
    // Values outside 0..255 match no byte. Zero matches nothing here because the texts hold no
    // zero byte. In every case saved still receives the input.
    const Case cases[] = {
        {"caf\xE9\xE9", 0xE9, 2, "caf"}, {"aaaa", 'a', 4, ""}, {"abc", 'z', 0, "abc"}, {"abc", 0, 0, "abc"},
        {"abc", 'a' + 256, 0, "abc"},  // not a byte: matches nothing
        {"abc", -1, 0, "abc"},
    };
    for (const Case& c : cases) {
        text = Text(c.in);
        EXPECT_EQ(RemoveChar(text, saved, c.c, nullptr), c.count) << c.in << " " << c.c;
        EXPECT_EQ(Str(text), c.out);
        EXPECT_EQ(Str(saved), c.in);
    }
    // A null lesson is accepted and nothing is written.
    RestoreLessonText("x", nullptr);
}

TEST(TextCleanup, Trimmers)
{
    struct Case {
        std::string in;
        std::string leading;
        std::string trailing;
    };
    const Case cases[] = {
        {Spaces(99) + "word", "word", Spaces(99) + "word"},
        // However many blanks lead, only they go.
        {Spaces(100) + "word", "word", Spaces(100) + "word"},
        {Spaces(5000) + "word", "word", Spaces(5000) + "word"},
        {"   ", "   ", ""},
        {"word \t ", "word \t ", "word"},
        {"word", "word", "word"},
        {"\t a b \t", "a b \t", "\t a b"},
        {"\n a", "\n a", "\n a"},  // only spaces and tabs are blanks
        {"", "", ""},
    };
    // Only spaces and tabs count as blanks, and the 100 and 5000-space rows show no cap on how
    // many go. An all-blank text is returned unchanged by the leading trimmer but emptied by the
    // trailing one.
    for (const Case& c : cases) {
        EXPECT_EQ(Str(TrimLeadingBlanks(Text(c.in))), c.leading) << c.in.size();
        EXPECT_EQ(Str(TrimTrailingBlanks(Text(c.in))), c.trailing) << c.in.size();
    }
}

}  // namespace
