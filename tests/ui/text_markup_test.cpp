// Reading mark-up: tag normalisation, recognition by prefix, attributes,
// colours, and the characters between tags (UTF-8, Windows-1252 bytes,
// backslashes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_encoding.h"
#include "ui/text_markup.h"

namespace {

// Runs the raw text through ParseTag and returns the normalised form, so each case compares two
// plain strings.
std::string Normalised(const std::string& raw)
{
    TMarkupTag tag;
    ParseTag(raw, tag);
    return std::string(tag.View());
}

std::string Attribute(const std::string& rawTag, const char* name)
{
    TMarkupTag tag;
    ParseTag(rawTag, tag);
    std::string_view value;
    return GetTagAttribute(tag.View(), name, value) ? std::string(value) : std::string("<none>");
}

std::string ColorText(const TColorF& c)
{
    char text[64];
    // Each channel is scaled to 0..255 and rounded to nearest by adding 0.5 before truncation, so
    // 1.0 prints as 255 and 0.5 as 128. Alpha is printed last.
    std::snprintf(text, sizeof text, "%d %d %d %d", static_cast<int>(c.r * 255.0f + 0.5f),
                  static_cast<int>(c.g * 255.0f + 0.5f), static_cast<int>(c.b * 255.0f + 0.5f),
                  static_cast<int>(c.a * 255.0f + 0.5f));
    return text;
}

// The characters of a text as the engine reads them, "-" for a place that
// shows nothing.
std::vector<char32_t> Characters(const std::string& text)
{
    std::vector<char32_t> out;
    for (size_t pos = 0; pos < text.size();) {
        char32_t code = 0;
        bool escaped = false;
        const size_t before = pos;
        // A failed decode pushes '-' and the loop goes on, so a trailing backslash still shows as
        // one entry.
        out.push_back(DecodeUtf8(text, pos, code, escaped) ? code : U'-');
        // Each decode must move pos forward, or the loop would never end, and must not step past
        // the end of the text.
        EXPECT_GT(pos, before);
        EXPECT_LE(pos, text.size());
    }
    return out;
}

TEST(TextMarkupTest, Normalisation)
{
    // 128 is the longest tag that is kept, so the "yz" after these characters must be cut off.
    const std::string long128(128, 'x');
    // Outside a value the tag is lower-cased and its spaces are dropped. From an "=" up to the
    // next space the case is kept, so in a id="Next Page" the space inside the quotes survives but
    // also ends the kept case, and the "P" after it is lower-cased.
    struct Case {
        const char* what;
        std::string raw;
        std::string expected;
    } const cases[] = {
        {"spaces dropped, lower case", "FONT  Size = '2'", "fontsize='2'"},
        {"case kept from = to a space", "A ID=\"NextPage\" COLOR=\"FF00aa\"", "aid=\"NextPage\"color=\"FF00aa\""},
        {"a space inside quotes is kept and ends the kept case", "a id=\"Next Page\"", "aid=\"Next page\""},
        {"tabs and line ends are spaces", "font\tsize='3'\ncolor='AB'", "fontsize='3'color='AB'"},
        {"single quotes hold spaces", "font face='My Font'", "fontface='My font'"},
        {"bytes above 127 kept", "font face='\xC3\xB1'", "fontface='\xC3\xB1'"},
        {"cut at 128 characters", long128 + "yz", long128},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Normalised(c.raw), c.expected) << c.what;
}

TEST(TextMarkupTest, ReadingATag)
{
    // pos is where reading starts, and next is where ReadMarkupTag says reading goes on. For
    // "a<B>c" read at 1, the tag is "b" and next is 4, just past the ">". A 130-character tag
    // keeps 128 and gives next 1 + 128 = 129, so its remaining characters are read as text.
    // Exactly 128 ends past the ">" at 130.
    struct Case {
        const char* what;
        std::string text;
        size_t pos;
        bool isTag;
        std::string tag;
        size_t next;
    } const cases[] = {
        {"a tag", "a<B>c", 1, true, "b", 4},
        {"no > after it", "a<b c", 1, false, "", 0},
        {"> only before it", "a>b<c", 3, false, "", 0},
        {"the first > ends it", "<a id='x>y'>", 0, true, "aid='x", 9},
        {"empty tag", "<>", 0, true, "", 2},
        {"not at a <", "abc>", 0, false, "", 0},
        {"a tag longer than 128: the rest is text", "<" + std::string(130, 'q') + ">", 0, true, std::string(128, 'q'),
         129},
        {"exactly 128", "<" + std::string(128, 'q') + ">", 0, true, std::string(128, 'q'), 130},
    };
    for (const Case& c : cases) {
        TMarkupTag tag;
        size_t next = 0;
        ASSERT_EQ(ReadMarkupTag(c.text, c.pos, tag, next), c.isTag) << c.what;
        // The tag and next are only checked when a tag was found; otherwise their contents are not
        // looked at.
        if (c.isTag) {
            EXPECT_EQ(std::string(tag.View()), c.tag) << c.what;
            EXPECT_EQ(next, c.next) << c.what;
        }
    }
    // One reader over a text full of "<": each finds the same ">" (and
    // the one that lies beyond), and a reader that goes back finds it again.
    const std::string many = std::string(300, '<') + ">x<y>";
    // The text is 300 '<' at 0..299, then '>' at 300, 'x' at 301, '<' at 302, 'y' at 303 and '>'
    // at 304.
    TMarkupReader reader(many);
    TMarkupTag tag;
    size_t next = 0;
    ASSERT_TRUE(reader.ReadTag(0, tag, next));
    // From 0 the tag would run to 300, longer than 128, so next is 1 + 128 = 129.
    EXPECT_EQ(next, 129u);
    ASSERT_TRUE(reader.ReadTag(299, tag, next));
    // At 299 the '<' is followed at once by '>', an empty tag whose next is 301.
    EXPECT_EQ(next, 301u);
    ASSERT_TRUE(reader.ReadTag(302, tag, next));
    EXPECT_EQ(std::string(tag.View()), "y");
    // Going back to 5 after reading further on still gives 5 + 1 + 128 = 134, so earlier calls on
    // the same reader do not change the answer.
    ASSERT_TRUE(reader.ReadTag(5, tag, next));
    EXPECT_EQ(next, 134u);
}

TEST(TextMarkupTest, RecognitionByPrefixInTableOrder)
{
    // A tag is matched by its first entry whose name it begins with. So "brpad='3'" is a break,
    // "bold" is bold, "img" falls under "i" and "abbr" under "a", while "br" is not read as "b". A
    // lone "p" or "c" matches nothing, though "/p" ends a paragraph.
    struct Case {
        const char* tag;
        TMarkupTagKind kind;
    } const cases[] = {
        {"br", TMarkupTagKind::kBreak},
        {"brpad='3'", TMarkupTagKind::kBreak},
        {"b", TMarkupTagKind::kBold},
        {"bold", TMarkupTagKind::kBold},
        {"/b", TMarkupTagKind::kEndBold},
        {"/p", TMarkupTagKind::kEndParagraph},
        {"p", TMarkupTagKind::kOther},
        {"img", TMarkupTagKind::kItalic},
        {"i", TMarkupTagKind::kItalic},
        {"/i", TMarkupTagKind::kEndItalic},
        {"u", TMarkupTagKind::kUnderline},
        {"ul", TMarkupTagKind::kUnderline},
        {"/u", TMarkupTagKind::kEndUnderline},
        {"aid='x'", TMarkupTagKind::kLink},
        {"abbr", TMarkupTagKind::kLink},
        {"/a", TMarkupTagKind::kEndLink},
        {"cursor", TMarkupTagKind::kCursor},
        {"center", TMarkupTagKind::kCenter},
        {"left", TMarkupTagKind::kLeft},
        {"right", TMarkupTagKind::kRight},
        {"/center", TMarkupTagKind::kEndCenter},
        {"/left", TMarkupTagKind::kEndLeft},
        {"/right", TMarkupTagKind::kEndRight},
        {"fontsize='2'", TMarkupTagKind::kFont},
        {"/font", TMarkupTagKind::kEndFont},
        {"outline", TMarkupTagKind::kOutline},
        {"/outline", TMarkupTagKind::kEndOutline},
        {"tabpos='150'", TMarkupTagKind::kTab},
        {"c", TMarkupTagKind::kOther},
        {"", TMarkupTagKind::kOther},
        {"/x", TMarkupTagKind::kOther},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RecognizeTag(c.tag), c.kind) << c.tag;
}

TEST(TextMarkupTest, Attributes)
{
    // A value is read only from quotes, and only those of its own attribute. A name counts only
    // where it stands before "=", not inside another value and not as part of a longer name such
    // as "colors".
    struct Case {
        const char* what;
        const char* tag;
        const char* name;
        const char* expected;
    } const cases[] = {
        {"double quotes", "font size=\"12\"", "size", "12"},
        {"single quotes", "font size='12'", "size", "12"},
        {"a value holding the other quote", "a id=\"it's\"", "id", "it's"},
        {"missing", "font size='12'", "color", "<none>"},
        {"unquoted values are not read", "font size=2", "size", "<none>"},
        {"unquoted, with another quoted attribute after it", "font size=2 color=\"FF0000\"", "size", "<none>"},
        {"mixed quotes read their own value", "font size='2' color=\"FF0000\"", "color", "FF0000"},
        {"mixed quotes, first one", "font color=\"FF0000\" size='2'", "size", "2"},
        {"a name inside a quoted value does not count", "font face='color.mvec' color='00FF00'", "color", "00FF00"},
        {"only inside a value", "font face='color.mvec'", "color", "<none>"},
        {"the name must stand before =", "font colors='1' color='2'", "color", "2"},
        {"unterminated value", "font size='12", "size", "<none>"},
        {"empty value", "font face=''", "face", ""},
        {"value keeps its case", "a id='NextPage'", "id", "NextPage"},
        {"spaces around =", "tab pos = '150'", "pos", "150"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Attribute(c.tag, c.name), c.expected) << c.what;

    TMarkupTag tag;
    ParseTag("br pad='10'", tag);
    // A quoted number is read as an int; a missing attribute returns the given default.
    EXPECT_EQ(GetTagInt(tag.View(), "pad", -1), 10);
    EXPECT_EQ(GetTagInt(tag.View(), "size", -1), -1);
    ParseTag("br pad='99999999999'", tag);
    // A value too large for an int is clamped to the int maximum.
    EXPECT_EQ(GetTagInt(tag.View(), "pad", -1), 2147483647);
    ParseTag("br pad='x'", tag);
    // A value with no digits gives 0, not the default.
    EXPECT_EQ(GetTagInt(tag.View(), "pad", -1), 0);
}

TEST(TextMarkupTest, Colours)
{
    // With allowAlpha, exactly eight hex digits are read as red, green, blue and alpha. Any other
    // case reads the digits as one number and takes its lowest three bytes as red, green and blue,
    // with alpha full. For example, "FF00008" is 0xFF00008, whose lowest bytes F0 00 08 give 240 0
    // 8. A leading '#' is skipped, reading stops at the first non-hex character ("12zz" gives 0x12
    // = 18 blue), and no digits at all give opaque black.
    struct Case {
        const char* value;
        bool allowAlpha;
        const char* expected;
    } const cases[] = {
        {"FF0000", false, "255 0 0 255"},
        {"#00ff80", false, "0 255 128 255"},
        {"#FF000080", true, "255 0 0 128"},
        {"FF000080", false, "0 0 128 255"},  // outside the font tag: the lowest three bytes
        {"FF00008", true, "240 0 8 255"},    // seven digits are not eight
        {"FF0000801", true, "0 8 1 255"},    // nine neither
        {"80", true, "0 0 128 255"},
        {"12zz", false, "0 0 18 255"},
        {"", false, "0 0 0 255"},
        {"#", true, "0 0 0 255"},
        {"red", false, "0 0 0 255"},
        {"FFFFFFFFFFFFFFFFFF123456", false, "18 52 86 255"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorText(ParseMarkupColor(c.value, c.allowAlpha)), c.expected) << c.value;
}

TEST(TextMarkupTest, Decoding)
{
    // A complete UTF-8 sequence becomes one character. Any byte that does not start one is read
    // alone as its Windows-1252 character, and the bytes after it are read afresh, as in the
    // truncated, lone-continuation and overlong cases.
    struct Case {
        const char* what;
        std::string text;
        std::vector<char32_t> expected;
    } const cases[] = {
        {"ASCII", "ab", {U'a', U'b'}},
        {"two bytes", "\xC3\xB1x", {U'\u00F1', U'x'}},
        {"three bytes", "\xE2\x82\xAC", {U'\u20AC'}},
        {"four bytes", "\xF0\x9F\x98\x80", {U'\U0001F600'}},
        {"1252 Spanish letters", "a\xF1o \xE9", {U'a', U'\u00F1', U'o', U' ', U'\u00E9'}},
        {"1252 euro and curly quotes", "\x80\x93\x94", {U'\u20AC', U'\u201C', U'\u201D'}},
        {"a 1252 accent before ASCII keeps what follows",
         "\xE1"
         "bc",
         {U'\u00E1', U'b', U'c'}},
        {"a lead byte among the last bytes", "x\xE2\x82", {U'x', U'\u00E2', U'\u201A'}},
        {"a four-byte lead at the end", "\xF0", {U'\u00F0'}},
        {"a lone continuation byte",
         "\x80"
         "a",
         {U'\u20AC', U'a'}},
        {"an overlong sequence", "\xC0\xAF", {U'\u00C0', U'\u00AF'}},
        {"escaped <", "\\<b>", {U'<', U'b', U'>'}},
        {"escaped backslash", "\\\\", {U'\\'}},
        {"escaped UTF-8", "\\\xC3\xB1", {U'\u00F1'}},
        {"a trailing backslash shows nothing", "a\\", {U'a', U'-'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Characters(c.text), c.expected) << c.what;

    // The backslash makes the next character ordinary.
    size_t pos = 0;
    char32_t code = 0;
    bool escaped = false;
    const std::string text = "\\\nx";
    // A backslash before a line end yields the line end itself, with escaped set.
    ASSERT_TRUE(DecodeUtf8(text, pos, code, escaped));
    EXPECT_EQ(code, U'\n');
    EXPECT_TRUE(escaped);
    // Reading the 'x' clears escaped again, so the flag reports only the latest character.
    ASSERT_TRUE(DecodeUtf8(text, pos, code, escaped));
    EXPECT_FALSE(escaped);
}

TEST(TextMarkupTest, EscapingSingleByteText)
{
    // EscapeMarkup reads its input as single bytes. A '<' or '\' gets a backslash in front, a byte
    // above 127 becomes the UTF-8 of its Windows-1252 character, and line ends pass unchanged.
    struct Case {
        const char* what;
        std::string raw;
        std::string escaped;
    } const cases[] = {
        {"plain text", "Tolva 12", "Tolva 12"},
        {"a tag", "<b>x</b>", "\\<b>x\\</b>"},
        {"a backslash", "a\\b", "a\\\\b"},
        {"a backslash before a tag", "\\<i>", "\\\\\\<i>"},
        {"Latin-1 letters", "a\xF1o caf\xE9", "a\xC3\xB1o caf\xC3\xA9"},
        {"Windows-1252 signs", "\x80\x93\x94", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D"},
        {"line ends stay line ends", "a\nb", "a\nb"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TSharedString escaped = EscapeMarkup(c.raw);
        EXPECT_EQ(std::string(escaped.CStr(), static_cast<size_t>(escaped.Length())), c.escaped);
    }

    // Read back as the layout reads it, every byte 1 to 255 is one ordinary
    // character (no tag), the Windows-1252 character of the byte.
    std::string raw;
    // Bytes run from 1. The appended "<b>" checks that a real tag in the input is escaped as well.
    for (int byte = 1; byte < 256; ++byte)
        raw += static_cast<char>(byte);
    raw += "<b>";
    const TSharedString escaped = EscapeMarkup(raw);
    const std::string text(escaped.CStr(), static_cast<size_t>(escaped.Length()));
    std::vector<char32_t> read;
    for (size_t pos = 0; pos < text.size();) {
        TMarkupTag tag;
        size_t next = 0;
        // Only a '<' standing at a character boundary is tried: escaped text must never present
        // one that starts a tag.
        ASSERT_FALSE(text[pos] == '<' && ReadMarkupTag(text, pos, tag, next)) << pos;
        char32_t code = 0;
        bool escapedCharacter = false;
        // A backslash is consumed together with the character it escapes, so each raw byte should
        // give exactly one entry.
        ASSERT_TRUE(DecodeUtf8(text, pos, code, escapedCharacter));
        read.push_back(code);
    }
    // Equal counts show that no byte was split into two characters or merged with a neighbour.
    ASSERT_EQ(read.size(), raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
        EXPECT_EQ(read[i], platform::Cp1252ToUnicode(static_cast<unsigned char>(raw[i]))) << i;
}

}  // namespace
