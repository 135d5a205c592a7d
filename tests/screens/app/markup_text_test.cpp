// Mark-up for the text engine: game texts escaped with their tags kept (and
// read back as the engine reads them), UTF-8 encoding and decoding, and the
// cursor steps and count, which must land where the engine's own reading of
// a text starts its characters, whatever bytes the text holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text_encoding.h"
#include "screens/app/markup_text.h"

namespace {

TSharedString Shared(std::string_view bytes)
{
    // The explicit length keeps zero bytes inside the text and needs no terminator. The all-bytes
    // text further down ends in a zero.
    return TSharedString(bytes.data(), static_cast<int>(bytes.size()));
}

std::string Bytes(const TSharedString& text)
{
    // Length is used rather than strlen, so a zero byte in the middle is not cut off.
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

const char* KindName(TMarkupTagKind kind)
{
    // Only the eight tag kinds used here are named. Any other kind prints "other", so a tag
    // recognized as something unexpected shows up as a mismatch.
    switch (kind) {
    case TMarkupTagKind::kBold:
        return "b";
    case TMarkupTagKind::kEndBold:
        return "/b";
    case TMarkupTagKind::kUnderline:
        return "u";
    case TMarkupTagKind::kEndUnderline:
        return "/u";
    case TMarkupTagKind::kFont:
        return "font";
    case TMarkupTagKind::kEndFont:
        return "/font";
    case TMarkupTagKind::kOutline:
        return "outline";
    case TMarkupTagKind::kEndOutline:
        return "/outline";
    default:
        return "other";
    }
}

// The mark-up as the engine reads it: each tag as {kind}, the characters it
// shows as UTF-8.
std::string Reading(const TSharedString& markup)
{
    const std::string_view text(markup.CStr(), static_cast<size_t>(markup.Length()));
    TMarkupReader reader(text);
    std::string out;
    // At a '<' a tag is tried first, and on success reading jumps past its '>'. Otherwise
    // DecodeUtf8 moves pos on and reports the character. The loop relies on pos advancing even
    // when nothing is appended.
    for (size_t pos = 0; pos < text.size();) {
        TMarkupTag tag;
        size_t next = 0;
        if (text[pos] == '<' && reader.ReadTag(pos, tag, next)) {
            out += std::string("{") + KindName(RecognizeTag(tag.View())) + "}";
            pos = next;
            continue;
        }
        char32_t code = 0;
        bool escaped = false;
        if (DecodeUtf8(text, pos, code, escaped))
            platform::AppendUtf8(out, code);
    }
    return out;
}

// Each case gives the input, its escaped bytes, and how the engine reads the escaped bytes. Known
// lower-case tags come back as {kind}. Everything else, including unknown or upper-case tags and
// lone brackets, comes back as the exact characters typed. A doubled backslash reads as one.
TEST(MarkupTextTest, EscapeMarkupExceptTagsKeepsTheFormattingTags)
{
    struct Case {
        std::string_view text;
        std::string_view escaped;
        std::string_view reading;
    };
    const Case cases[] = {
        {"<b>bold</b>", "<b\\>bold</b\\>", "{b}bold{/b}"},
        {"<font color='ff0000'>X</font>", "<font color='ff0000'\\>X</font>", "{font}X{/font}"},
        {"<outline color='ffffff' size=2>A</outline>", "<outline color='ffffff' size=2\\>A</outline>",
         "{outline}A{/outline}"},
        {"<u>x</u>", "<u\\>x</u\\>", "{u}x{/u}"},
        {"<font>", "<font\\>", "{font}"},
        {"a<b", "a\\<b", "a<b"},
        {"x>y", "x\\>y", "x>y"},
        {"<i>", "\\<i\\>", "<i>"},
        {"<br>x<center>", "\\<br\\>x\\<center\\>", "<br>x<center>"},
        {"<B>", "\\<B\\>", "<B>"},
        {"<bold>", "\\<bold\\>", "<bold>"},
        {"x\\<b>y", "x\\\\<b\\>y", "x\\{b}y"},
        {"\\", "\\\\", "\\"},
        {"a<", "a\\<", "a<"},
        {"a>", "a\\>", "a>"},
        {"1 > 0 </font> 2", "1 \\> 0 </font> 2", "1 > 0 {/font} 2"},
        // "<font" without a ">" after it stays text.
        {"<font", "<font", "<font"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const TSharedString escaped = EscapeMarkupExceptTags(Shared(c.text));
        EXPECT_EQ(Bytes(escaped), c.escaped);
        EXPECT_EQ(Reading(escaped), c.reading);
    }
}

TEST(MarkupTextTest, EscapeMarkupShowsSingleByteText)
{
    // ">" stays bare: outside a tag the engine shows it as itself, and it
    // counts as one character just as "\>" does.
    const TSharedString escaped = EscapeMarkup("a<b>\\c");
    // Only '<' and '\' get a backslash. "a<b>\c" reads back as six characters, the same count as
    // the fully escaped spelling.
    EXPECT_EQ(Bytes(escaped), "a\\<b>\\\\c");
    EXPECT_EQ(Reading(escaped), "a<b>\\c");
    EXPECT_EQ(CountMarkupChars(escaped), 6u);
    EXPECT_EQ(CountMarkupChars("a\\<b\\>\\\\c"), 6u);
    // Each input byte is taken as the code point of its value, so the single byte 0xE9 becomes the
    // two bytes C3 A9.
    EXPECT_EQ(Bytes(EscapeMarkup("\xE9")), "\xC3\xA9");
}

TEST(MarkupTextTest, EncodeUtf8)
{
    struct Case {
        char32_t code;
        std::string_view bytes;
    };
    // The cases sit on each length boundary: 0x7F/0x80, 0x7FF/0x800, then 0xFFFF and 0x1F600.
    // Surrogates and values above 0x10FFFF become the three bytes EF BF BD. Zero gives an empty
    // string, not a zero byte.
    const Case cases[] = {
        {0x20AC, "\xE2\x82\xAC"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
        {0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<uint32_t>(c.code));
        EXPECT_EQ(Bytes(EncodeUtf8(c.code)), c.bytes);
    }
}

TEST(MarkupTextTest, Utf8SequenceLength)
{
    struct Case {
        uint8_t byte;
        int length;
    };
    // Lone continuation bytes 0x80–0xBF count as 1, as do 0xF5–0xFF. 0xC0 already counts as 2,
    // even though the decoder below rejects C0 80.
    const Case cases[] = {
        {0x00, 1}, {0x41, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xC3, 2},
        {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 4}, {0xF4, 4}, {0xF5, 1}, {0xFF, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.byte));
        EXPECT_EQ(Utf8SequenceLength(c.byte), c.length);
    }
}

TEST(MarkupTextTest, DecodeUtf8ReadsOneCharacterWithinItsBytes)
{
    struct Case {
        std::string_view bytes;
        char32_t code;
        int length;
    };
    // Any cut, overlong, surrogate or out-of-range sequence gives back its lead byte's own value
    // with length 1. The backslash of "\<" is decoded alone, since this decoder knows no escapes.
    // Empty input still reports length 1, so a caller stepping by length always moves.
    const Case cases[] = {
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xC3\xA9x", 0xE9, 2},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"A", 0x41, 1},
        {"\\<", 0x5C, 1},
        {"\x80", 0x80, 1},
        {"\xF0", 0xF0, 1},
        // Cut at the end of the bytes: only the bytes given are read.
        {"\xE2\x82", 0xE2, 1},
        {"\xF0\x9F\x98", 0xF0, 1},
        {"\xC3", 0xC3, 1},
        {"\xC3\x41", 0xC3, 1},
        {"\xC0\x80", 0xC0, 1},
        {"\xE0\x80\x80", 0xE0, 1},
        {"\xED\xA0\x80", 0xED, 1},
        {"\xF5\x80\x80\x80", 0xF5, 1},
        {"\xFF", 0xFF, 1},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        // Exactly the bytes, no zero after them: a read past the end shows
        // in the sanitizer build.
        const std::vector<char> buffer(c.bytes.begin(), c.bytes.end());
        uint8_t length = 0;
        EXPECT_EQ(DecodeUtf8(buffer.data(), buffer.data() + buffer.size(), length), c.code);
        EXPECT_EQ(length, c.length);
    }
    uint8_t length = 0;
    EXPECT_EQ(DecodeUtf8(nullptr, nullptr, length), 0u);
    EXPECT_EQ(length, 1);
}

TEST(MarkupTextTest, DecodeUtf8AtReadsFromAPosition)
{
    const TSharedString text = Shared("a\xE2\x82\xAC\xC3");
    struct Case {
        uint32_t pos;
        char32_t code;
        int length;
    };
    // Position 2 falls inside the three-byte sequence, so only its continuation byte 0x82 is read.
    // Position 4 is a lone C3 at the end. Positions at or past the length (5, 99) give 0 with
    // length 1.
    const Case cases[] = {{0, 'a', 1}, {1, 0x20AC, 3}, {2, 0x82, 1}, {4, 0xC3, 1}, {5, 0, 1}, {99, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pos);
        uint8_t length = 0;
        EXPECT_EQ(DecodeUtf8At(text, c.pos, length), c.code);
        EXPECT_EQ(length, c.length);
    }
}

TEST(MarkupTextTest, CursorSteps)
{
    enum Step { kForward, kBack, kMarkupBack };
    struct Case {
        Step step;
        std::string_view text;
        uint32_t from;
        uint32_t to;
    };
    // Forward stays put at or past the end, so 7 stays 7. From inside a character it goes to that
    // character's end. A continuation byte after a complete sequence is a step of its own. Back
    // first clamps a position past the end (9 becomes 3), then steps. Markup back treats a
    // backslash and the character after it, even a multi-byte one, as one step.
    const Case cases[] = {
        {kForward, "ab", 1, 2},
        {kForward, "ab", 2, 2},
        {kForward, "ab", 7, 7},
        {kForward, "a\xC3\xA9z", 1, 3},
        {kForward, "a\xC3\xA9z", 2, 3},  // from inside a character: to its end
        {kForward, "a\x80\x80", 1, 2},   // stray continuation bytes, one each
        {kForward, "\xC3\xA9\xA9", 0, 2},
        {kBack, "ab", 0, 0},
        {kBack, "a\xC3\xA9", 3, 1},
        {kBack, "a\xC3\xA9", 9, 1},
        {kBack, "\xE2\x82\xAC\x82", 4, 3},  // a stray byte after a whole sequence
        {kBack, "\xF0\x9F\x98\x80", 4, 0},
        {kMarkupBack, "ab\\<", 4, 2},
        {kMarkupBack, "a\\\\", 3, 1},
        {kMarkupBack, "ab", 2, 1},
        {kMarkupBack, "", 0, 0},
        {kMarkupBack, "\\\\>", 3, 2},  // an escaped backslash, then a bare ">"
        {kMarkupBack, "\\\\\\<", 4, 2},
        {kMarkupBack, "x\\\xC3\xA9", 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)) + " from " + std::to_string(c.from));
        uint32_t pos = c.from;
        const TSharedString text = Shared(c.text);
        if (c.step == kForward)
            Utf8StepForward(text, pos);
        else if (c.step == kBack)
            Utf8StepBack(text, pos);
        else
            MarkupStepBack(text, pos);
        EXPECT_EQ(pos, c.to);
    }
}

TEST(MarkupTextTest, CountMarkupChars)
{
    struct Case {
        std::string_view text;
        uint32_t count;
    };
    // A backslash and whatever follows it count as one character ("\a" shows "a"), and a lone
    // final backslash counts as one. Each byte that does not belong to a valid sequence counts
    // alone, so C3 41 is 2.
    const Case cases[] = {
        {"a\\<b", 3},
        {"\\\\", 1},
        {"\xC3\xA9", 1},
        {"", 0},
        {"a\\", 2},  // a lone backslash at the end is a step of its own
        {"a\x80", 2},
        {"\xC3\x41", 2},
        {"\xF0\x9F\x98\x80", 1},
        {"\\a", 1},  // the engine shows "a"
        {"\\\xE2\x82\xAC", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
        EXPECT_EQ(CountMarkupChars(Shared(c.text)), c.count);
    }
}

// Where the engine's reading of a text starts its characters, and where
// UTF-8 alone starts them (the backslash of an escape being one).
struct Boundaries {
    // These are the starts of characters as the engine reads them, with an escape pair being one.
    // For "\<" followed by C3 A9 this gives {0, 2, 4}.
    std::vector<size_t> markup;
    // These are the same starts plus the byte after each escaping backslash, so the example gives
    // {0, 1, 2, 4}.
    std::vector<size_t> utf8;
};

Boundaries EngineBoundaries(std::string_view text)
{
    Boundaries b;
    for (size_t pos = 0; pos < text.size();) {
        b.markup.push_back(pos);
        b.utf8.push_back(pos);
        char32_t code = 0;
        bool escaped = false;
        DecodeUtf8(text, pos, code, escaped);
        if (escaped)
            b.utf8.push_back(b.markup.back() + 1);
    }
    // The text's length is added as a final start, so a step forward from the last character lands
    // on the end and the count is size() - 1.
    b.markup.push_back(text.size());
    b.utf8.push_back(text.size());
    return b;
}

size_t Before(const std::vector<size_t>& starts, size_t pos)
{
    // Starts are pushed in ascending order, so the last one below pos is the nearest. The answer
    // is 0 when none lies below.
    size_t found = 0;
    for (const size_t start : starts) {
        if (start < pos)
            found = start;
    }
    return found;
}

size_t After(const std::vector<size_t>& starts, size_t pos)
{
    // This returns the first start beyond pos, or pos itself when there is none.
    for (const size_t start : starts) {
        if (start > pos)
            return start;
    }
    return pos;
}

// Steps from every position, both ways, the count, and the character read at
// each start, against the engine.
void ExpectAgreement(std::string_view bytes)
{
    SCOPED_TRACE(testing::PrintToString(std::string(bytes)));
    const TSharedString text = Shared(bytes);
    const Boundaries b = EngineBoundaries(bytes);
    EXPECT_EQ(CountMarkupChars(text), b.markup.size() - 1);
    // p runs one past the end. Forward from the end or beyond must not move, while both backward
    // steps behave as if they started from the end.
    for (size_t p = 0; p <= bytes.size() + 1; ++p) {
        const size_t at = std::min(p, bytes.size());
        uint32_t pos = static_cast<uint32_t>(p);
        Utf8StepForward(text, pos);
        EXPECT_EQ(pos, p >= bytes.size() ? p : After(b.utf8, p)) << "forward from " << p;
        pos = static_cast<uint32_t>(p);
        Utf8StepBack(text, pos);
        EXPECT_EQ(pos, Before(b.utf8, at)) << "back from " << p;
        pos = static_cast<uint32_t>(p);
        MarkupStepBack(text, pos);
        EXPECT_EQ(pos, Before(b.markup, at)) << "mark-up back from " << p;
    }
    // At every UTF-8 start, the decoded length must reach exactly the next start. The code must
    // match the engine's decoding for a multi-byte character, or the raw byte otherwise. Starts at
    // a backslash are left out, since the engine reads them as an escape.
    for (size_t i = 0; i + 1 < b.utf8.size(); ++i) {
        const size_t start = b.utf8[i];
        uint8_t length = 0;
        const char32_t code = DecodeUtf8At(text, static_cast<uint32_t>(start), length);
        EXPECT_EQ(length, b.utf8[i + 1] - start) << "at " << start;
        size_t pos = start;
        char32_t engineCode = 0;
        bool escaped = false;
        if (bytes[start] != '\\') {
            DecodeUtf8(bytes, pos, engineCode, escaped);
            EXPECT_EQ(code, length > 1 ? engineCode : static_cast<unsigned char>(bytes[start])) << "at " << start;
        }
    }
}

TEST(MarkupTextTest, CursorAgreesWithTheEngineOnEveryKindOfByte)
{
    std::string all;
    // Every byte from 1 to 255 is added, with zero appended last. EscapeMarkup then turns bytes
    // 0x80 and above into two-byte sequences and escapes '<' and '\'.
    for (int byte = 1; byte < 256; ++byte)
        all += static_cast<char>(byte);
    all += '\0';
    const std::string texts[] = {
        Bytes(EscapeMarkup(all)),
        "caf\xC3\xA9",
        "5 \xE2\x82\xAC",
        "\xF0\x9F\x98\x80!",
        "\xC3\xA9\xA9",
        "\xE2\x82\xAC\x82",
        "\xF0\x9F\x98\x80\x80",
        "ab\xC3",
        "ab\xE2\x82",
        "\xC3\x41",
        "\xE2\x82\x41",
        "\xF0\x9F\x41",
        "\xC0\x80",
        "\xE0\x80\x80",
        "\xF0\x80\x80\x80",
        "\xED\xA0\x80",
        "\xF5\x80\xF6\xF7\xF8\xF9\xFA\xFB\xFC\xFD\xFE\xFF",
        "\\<\xC3\xA9\\\\\xE2\x82\xAC\\>",
        "\\\xC3\xA9",
        "\\\\\xC3\xA9",
        "\\\xF0\x9F\x98\x80",
        "\\\x80\\",
        "\\\\\\",
    };
    for (const std::string& text : texts)
        ExpectAgreement(text);
}

TEST(MarkupTextTest, CursorAgreesWithTheEngineOnRandomTexts)
{
    // The fixed seed 45 makes the 300 texts the same on every run, so a failure repeats.
    std::mt19937 random(45);
    // The lone backslash joins whatever token follows it, or stands alone at the end of the text.
    // Bytes from 128 to 255 can form valid sequences or break them.
    const char* const escapes[] = {"\\<", "\\>", "\\\\", "\\"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int tokens = static_cast<int>(random() % 24);
        for (int t = 0; t < tokens; ++t) {
            switch (random() % 3) {
            case 0:
                text += static_cast<char>('a' + random() % 26);
                break;
            case 1:
                text += escapes[random() % 4];
                break;
            default:
                text += static_cast<char>(128 + random() % 128);
                break;
            }
        }
        ExpectAgreement(text);
        // Each random text is also checked after escaping, which turns every byte of 128 and above
        // into a valid two-byte sequence.
        ExpectAgreement(Bytes(EscapeMarkup(text)));
    }
}

}  // namespace
