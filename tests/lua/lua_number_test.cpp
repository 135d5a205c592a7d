/*
 * Checks the number and object helpers against tables of cases. Narrow text converts only in
 * decimal form. Wide text of a given length also converts from hexadecimal with a binary exponent.
 * Numbers format with 14 significant digits, and the call returns the length. luaO_num2int accepts
 * only integral values in int range. The floating-byte encoding, the integer logarithm and the
 * chunk identifiers used in messages are also checked. Each table pairs an input with its expected
 * result, and every loop tags a failure with that input.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "lua/lua_number.h"
#include "lua/lua_object.h"

namespace {

// The value is preloaded into the output before each call. When a case expects this value, only
// the returned flag is checked.
const double kNoValue = -12345.678;  // marks "does not convert"

TEST(LuaNumber, NarrowTextConvertsInTheDecimalForm)
{
    struct Case {
        const char* text;
        double value;
    };
    // Surrounding ASCII white space is allowed. A leading sign, a missing integer or fraction part
    // and a "d" or "D" exponent letter are accepted. Overflow gives infinity and underflow gives
    // 0, but hexadecimal, "inf", "nan" and any trailing text are refused.
    const Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  42  ", 42},
        {"\t\n-3.5\r", -3.5},
        {"+7", 7},
        {"1.", 1},
        {".5", 0.5},
        {"-.25", -0.25},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"1d2", 100},
        {"2D+1", 20},
        {"0.1", 0.1},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"1e400", HUGE_VAL},
        {"-1e400", -HUGE_VAL},
        {"1e-400", 0},
        {"0x10", kNoValue},
        {"inf", kNoValue},
        {"nan", kNoValue},
        {"", kNoValue},
        {"   ", kNoValue},
        {".", kNoValue},
        {"-", kNoValue},
        {"1e", kNoValue},
        {"1e+", kNoValue},
        {"e5", kNoValue},
        {"1 2", kNoValue},
        {"12abc", kNoValue},
        {"1..2", kNoValue},
    };
    for (const Case& c : cases) {
        lua_Number n = kNoValue;
        int ok = luaO_str2d(c.text, &n);
        // A failing case checks only the zero result, so a converter that writes into n on failure
        // is not caught here.
        if (c.value == kNoValue) {
            EXPECT_EQ(ok, 0) << c.text;
        } else {
            EXPECT_EQ(ok, 1) << c.text;
            EXPECT_EQ(n, c.value) << c.text;
        }
    }
}

TEST(LuaNumber, WideTextConvertsInTheHexadecimalOrDecimalForm)
{
    struct Case {
        std::u16string text;
        double value;
    };
    // Unlike the narrow form, a wide string must start at its first character, a lone "e" is
    // allowed, and a hexadecimal prefix is accepted. Following the cases, "0x1.8p1" is 1.5 times 2
    // to the first, 3, and "0x10.0p-2" is 16 divided by 4, 4.
    const Case cases[] = {
        {u"12", 12},
        {u"0x1F", 31},
        {u"0X1f", 31},
        {u"0x1.8p1", 3},
        {u"0x.8", 0.5},
        {u"0x10.0p-2", 4},
        {u"-12.5", -12.5},
        {u"+3", 3},
        {u"1.23", 1.23},
        {u"1e2", 100},
        {u"2E-1", 0.2},
        {u"5e", 5},   // an exponent without digits counts as 0
        {u"5 ", 5},
        {u"5\u00A0", kNoValue},  // only ASCII white space may follow
        {u" 5", kNoValue},
        {u"0x1p4", kNoValue},    // without a point "p" ends the number
        {u"-0x10", kNoValue},    // no sign before 0x
        {u"1d2", kNoValue},
        {u"0x", kNoValue},       // text without digits does not convert
        {u"-", kNoValue},
        {u".", kNoValue},
        {u"e5", kNoValue},
        {u"", kNoValue},
        {u"\u0131", kNoValue},
    };
    for (const Case& c : cases) {
        lua_Number n = kNoValue;
        // The length is passed explicitly, so the text need not be null-terminated and the empty
        // case has size 0.
        int ok = luaO_wstr2d(reinterpret_cast<const lua_WChar*>(c.text.data()), c.text.size(), &n);
        // Each 16-bit unit is narrowed to a char only to label failures, so non-ASCII cases print
        // as arbitrary bytes.
        std::string shown(c.text.begin(), c.text.end());
        if (c.value == kNoValue) {
            EXPECT_EQ(ok, 0) << shown;
        } else {
            EXPECT_EQ(ok, 1) << shown;
            EXPECT_EQ(n, c.value) << shown;
        }
    }
}

TEST(LuaNumber, NumbersFormatWithFourteenSignificantDigits)
{
    struct Case {
        double value;
        const char* text;
    };
    // Rows at 14 digits mark the switch: 99999999999999 prints in full, while 1e14 (15 digits) and
    // 12345678901234.5 are rounded to 14 significant digits.
    const Case cases[] = {
        {0, "0"},
        {1, "1"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1e15, "1e+15"},
        {123456789012346.0, "1.2345678901235e+14"},
        {1e-5, "1e-05"},
        {4294967295.0, "4294967295"},
        {1.0 / 3, "0.33333333333333"},
        // Integers print as digits up to 14 of them, then in the exponent form.
        {99999999999999.0, "99999999999999"},
        {-99999999999999.0, "-99999999999999"},
        {1e14, "1e+14"},
        {-1e14, "-1e+14"},
        {9007199254740992.0, "9.007199254741e+15"},
        {-0.0, "-0"},
        {-7, "-7"},
        {12345678901234.5, "12345678901234"},
        {0.5, "0.5"},
    };
    for (const Case& c : cases) {
        // LUAI_MAXNUMBER2STR is the buffer size the formatter expects. The returned count must
        // equal the text's length.
        char buf[LUAI_MAXNUMBER2STR];
        int n = luaO_number2str(c.value, buf);
        EXPECT_STREQ(buf, c.text);
        EXPECT_EQ(n, static_cast<int>(std::string(c.text).size()));
    }
}

TEST(LuaNumber, IntegersAreRecognisedOnlyInRange)
{
    struct Case {
        double value;
        bool isInt;
    };
    // The range ends at the 32-bit int bounds: 2147483647 and -2147483648 pass and 2147483648 does
    // not. NaN and infinity are refused.
    const Case cases[] = {{0, true}, {-1, true}, {2147483647.0, true}, {-2147483648.0, true},
                          {2147483648.0, false}, {1.5, false}, {std::nan(""), false}, {HUGE_VAL, false}};
    for (const Case& c : cases) {
        int k = 0;
        EXPECT_EQ(luaO_num2int(c.value, &k), c.isInt) << c.value;
        if (c.isInt) {
            EXPECT_EQ(k, static_cast<int>(c.value));
        }
    }
}

TEST(LuaObject, FloatingByteAndLogarithm)
{
    struct Case {
        unsigned int x;
        int fb;
        int back;  // fb2int(fb): x rounded up to what the encoding holds
    };
    // The rows fit fb = (e << 3) | m standing for m << e. For example, 100 becomes m 7, e 4, and
    // reads back as 7 << 4 = 112. Values up to 7 keep e 0 and come back unchanged.
    const Case cases[] = {{0, 0, 0}, {7, 7, 7}, {8, (1 << 3) | 4, 8}, {10, (1 << 3) | 5, 10}, {11, (1 << 3) | 6, 12}, {100, (4 << 3) | 7, 112}};
    for (const Case& c : cases) {
        EXPECT_EQ(luaO_int2fb(c.x), c.fb) << c.x;
        EXPECT_EQ(luaO_fb2int(c.fb), c.back) << c.x;
    }
    struct LogCase {
        unsigned int x;
        int log;
    };
    // The result is the floor of the base-2 logarithm, so 255 gives 7 and 256 gives 8. 0 has none
    // and gives -1.
    const LogCase logs[] = {{0, -1}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {255, 7}, {256, 8}, {0xFFFFFFFFu, 31}};
    for (const LogCase& c : logs) EXPECT_EQ(luaO_log2(c.x), c.log) << c.x;
}

TEST(LuaObject, ChunkIdentifiersForMessages)
{
    struct Case {
        std::string source;
        int bufflen;
        std::string id;
    };
    const std::string longName(100, 'n');
    // "=" sources are copied and cut to fit, and "@" sources keep their tail behind "...". Any
    // other source is quoted as [string "..."], cut at its first newline or to fit, with "..."
    // added when shortened.
    const Case cases[] = {
        {"=stdin", 80, "stdin"},
        {"=" + longName, 20, std::string(19, 'n')},
        {"@script.lua", 80, "script.lua"},
        {"@" + longName, 40, "..." + std::string(32, 'n')},
        {"x = 1", 80, "[string \"x = 1\"]"},
        {"x = 1\ny = 2", 80, "[string \"x = 1...\"]"},
        {longName, 40, "[string \"" + std::string(23, 'n') + "...\"]"},
        {"", 60, "[string \"\"]"},
    };
    for (const Case& c : cases) {
        char out[100];
        luaO_chunkid(out, c.source.c_str(), c.bufflen);
        EXPECT_EQ(std::string(out), c.id) << c.source;
        // Every identifier, including its terminator, must fit in bufflen characters.
        EXPECT_LT(std::string(out).size(), static_cast<size_t>(c.bufflen));
    }
}

} // namespace
