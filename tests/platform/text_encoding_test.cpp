/*
 * Tests the platform's Windows-1252, UTF-8 and UTF-16 conversions against the C library's iconv,
 * used as the reference. Inputs that iconv refuses are checked by hand instead: bytes the code
 * page leaves undefined, malformed UTF-8, characters the code page lacks, and lone UTF-16
 * surrogates.
 */
#include "platform/text_encoding.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

using namespace platform;

namespace {

// Converts with the C library's iconv; returns false when iconv refuses the input.
bool Iconv(const char* to, const char* from, const std::string& in, std::string& out)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    // iconv takes a non-const char** and advances it, so it works on a copy and the caller's
    // string stays untouched.
    std::string src = in;
    // Allows four output bytes per input byte plus 16 bytes of slack, so one input byte gets a
    // 20-byte buffer; there is a single iconv call, so output that did not fit would come back as
    // a refusal.
    out.assign(in.size() * 4 + 16, '\0');
    char* inPtr = src.data();
    size_t inLeft = src.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1))
        return false;
    // outLeft counts the bytes iconv left unused, so this cuts the string to what was actually
    // written.
    out.resize(out.size() - outLeft);
    return true;
}

}  // namespace

TEST(TextEncoding, EveryCp1252ByteMatchesIconv)
{
    for (int byte = 1; byte < 256; ++byte) {
        const std::string one(1, static_cast<char>(byte));
        std::string expected;
        // Bytes iconv refuses have no reference to compare with, so the loop skips them.
        if (!Iconv("UTF-8", "CP1252", one, expected))
            continue;  // the five undefined bytes; checked below
        EXPECT_EQ(Cp1252ToUtf8(one), expected) << "byte " << byte;
        EXPECT_EQ(Utf8ToCp1252(expected), one) << "byte " << byte;
    }
}

TEST(TextEncoding, UndefinedBytesRoundTripThroughC1Controls)
{
    for (unsigned char byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
        // Each undefined byte maps to the code point with the same number, which keeps it through
        // a round trip instead of dropping it.
        EXPECT_EQ(Cp1252ToUnicode(byte), static_cast<char32_t>(byte));
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(one)), one);
    }
}

TEST(TextEncoding, Utf8ToCp1252DropsWhatItCannotHold)
{
    struct Case {
        const char* utf8;
        const char* cp1252;
    } cases[] = {
        {"a\xC3\xB1o", "a\xF1o"},                    // ñ
        {"\xE2\x82\xAC" "5", "\x80" "5"},            // euro sign
        {"x\xE4\xB8\xAD" "y", "xy"},                 // CJK: not in the code page
        {"x\xF0\x9F\x98\x80" "y", "xy"},             // emoji
        {"a\xC3", "a"},                              // truncated sequence
        {"a\xC0\xAF" "b", "ab"},                     // overlong slash
        {"a\xED\xA0\x80" "b", "ab"},                 // encoded surrogate
        {"\xFF\xFE", ""},                            // bytes that never start a character
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8ToCp1252(c.utf8), c.cp1252) << c.utf8;
}

TEST(TextEncoding, Utf16AndUtf8MatchIconv)
{
    const std::u16string samples[] = {
        u"", u"plain", u"espa\u00f1ol \u00e1\u00e9", u"\u20ac\u4e2d", u"\U0001F600 smile",
    };
    for (const auto& sample : samples) {
        const std::string bytes(reinterpret_cast<const char*>(sample.data()), sample.size() * 2);
        std::string expected;
        ASSERT_TRUE(Iconv("UTF-8", "UTF-16LE", bytes, expected));
        EXPECT_EQ(Utf16ToUtf8(sample), expected);
        EXPECT_EQ(Utf8ToUtf16(expected), sample);
    }
}

TEST(TextEncoding, LoneSurrogatesBecomeReplacementCharacters)
{
    // An unpaired surrogate, leading or trailing, becomes one replacement character, and the units
    // around it convert as usual.
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
    EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', u'\xDC00', u'b'}), "a\xEF\xBF\xBD" "b");
}
