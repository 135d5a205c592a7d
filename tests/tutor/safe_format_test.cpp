// The safe pattern formatter: one table of patterns with their declared
// values, each giving a piece (the one the C library's snprintf writes) or
// refusing the pattern, and the cut at 255 bytes.
#include "tutor/safe_format.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/tutor/tutor_test_support.h"

namespace {

using tutor_test::Str;

struct Case {
    const char* pattern;
    const char* declared;
    std::vector<SafeFormatArg> args;
    const char* result;  // null: refused
};

TSharedString Format(const Case& c, bool& accepted)
{
    TSharedString result = "left over";
    const std::vector<SafeFormatArg>& a = c.args;
    switch (a.size()) {
    case 0:
        accepted = SafeFormat(c.pattern, c.declared, {}, result);
        break;
    case 1:
        accepted = SafeFormat(c.pattern, c.declared, {a[0]}, result);
        break;
    case 2:
        accepted = SafeFormat(c.pattern, c.declared, {a[0], a[1]}, result);
        break;
    default:
        accepted = SafeFormat(c.pattern, c.declared, {a[0], a[1], a[2]}, result);
        break;
    }
    return result;
}

// What the C library writes for an accepted pattern and its values, cut as
// the formatter cuts.
template <int Left, typename... Values>
std::string Printf(const char* pattern, const std::vector<SafeFormatArg>& args, Values... values)
{
    constexpr size_t given = sizeof...(Values);
    if constexpr (Left > 0) {
        if (given < args.size()) {
            const SafeFormatArg& arg = args[given];
            return arg.IsText() ? Printf<Left - 1>(pattern, args, values..., arg.Text().CStr())
                                : Printf<Left - 1>(pattern, args, values..., arg.Value());
        }
    }
    char buffer[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
    std::snprintf(buffer, sizeof buffer, pattern, values...);
#pragma GCC diagnostic pop
    return std::string(buffer).substr(0, kSafeFormatMaxPiece);
}

TEST(SafeFormat, PatternsAndTheirValues)
{
    const Case cases[] = {
        // Accepted: literal text, %% and exactly the declared conversions.
        {"Accuracy: %d%%.", "d", {97}, "Accuracy: 97%."},
        {"%s: %d %s", "sds", {"Speed", 41, "wpm"}, "Speed: 41 wpm"},
        {"%d", "d", {-12}, "-12"},
        {"no values", "", {}, "no values"},
        {"", "", {}, ""},
        {"100%% sure", "", {}, "100% sure"},
        {"%s", "s", {""}, ""},
        {"%s and %s", "ss", {"%d", "%s"}, "%d and %s"},  // values are never read as patterns
        {"Lecci\xF3n %d", "d", {3}, "Lecci\xF3n 3"},
        // The flags "0" and "-" and a width of one or two digits: the
        // groups of a number, columns.
        {"%d,%03d", "dd", {1, 5}, "1,005"},
        {"%d.%03d.%03d", "ddd", {12, 0, 999}, "12.000.999"},
        {"%03d", "d", {1234}, "1234"},
        {"%05d", "d", {-42}, "-0042"},
        {"%5d|", "d", {-42}, "  -42|"},
        {"%-5d|", "d", {7}, "7    |"},
        {"%-05d|", "d", {-42}, "-42  |"},
        {"%0-5d|", "d", {3}, "3    |"},
        {"%-d", "d", {1}, "1"},
        {"%0d", "d", {1}, "1"},
        {"%5s|", "s", {"ab"}, "   ab|"},
        {"%-6s|", "s", {"ab"}, "ab    |"},
        {"%05s|", "s", {"ab"}, "   ab|"},  // zeros pad numbers only
        {"%2s", "s", {"longer"}, "longer"},
        {"%99d",
         "d",
         {1},
         "                                                                                                  1"},
        {"%10d%%", "d", {50}, "        50%"},
        // Refused: other conversions and flags, longer or odd widths, a
        // precision, a lone or unfinished percent, a wrong count or order.
        {"%i", "d", {1}, nullptr},
        {"%x", "d", {1}, nullptr},
        {"%5x", "d", {1}, nullptr},
        {"%100d", "d", {1}, nullptr},
        {"%005d", "d", {1}, nullptr},
        {"%--5d", "d", {1}, nullptr},
        {"%+d", "d", {1}, nullptr},
        {"% d", "d", {1}, nullptr},
        {"%#d", "d", {1}, nullptr},
        {"%*d", "d", {1}, nullptr},
        {"%'d", "d", {1}, nullptr},
        {"%5.2d", "d", {1}, nullptr},
        {"%-%", "", {}, nullptr},
        {"%05", "", {}, nullptr},
        {"%-", "", {}, nullptr},
        {"%.3s", "s", {"abc"}, nullptr},
        {"%n", "d", {1}, nullptr},
        {"%ld", "d", {1}, nullptr},
        {"100%", "", {}, nullptr},
        {"%d%d", "d", {1}, nullptr},
        {"%d", "dd", {1, 2}, nullptr},
        {"text", "d", {1}, nullptr},
        {"%s %d", "ds", {1, "a"}, nullptr},
        {"%\xE9", "", {}, nullptr},
    };
    for (const Case& c : cases) {
        bool accepted = false;
        const TSharedString result = Format(c, accepted);
        if (c.result == nullptr) {
            EXPECT_FALSE(accepted) << c.pattern;
            EXPECT_EQ(Str(result), "") << c.pattern;
            EXPECT_NE(CheckSafePattern(c.pattern, c.declared), "") << c.pattern;
        } else {
            EXPECT_TRUE(accepted) << c.pattern;
            EXPECT_EQ(Str(result), c.result) << c.pattern;
            EXPECT_EQ(Str(result), Printf<3>(c.pattern, c.args)) << c.pattern;
            EXPECT_EQ(CheckSafePattern(c.pattern, c.declared), "") << c.pattern;
        }
    }
}

TEST(SafeFormat, ValuesThatDoNotMatchTheDeclaredListAreRefused)
{
    EXPECT_EQ(Str(SafeFormat("%d", "d", {"not a number"})), "");
    EXPECT_EQ(Str(SafeFormat("%d", "d", {})), "");
    EXPECT_EQ(Str(SafeFormat("%s", "s", {"a", "b"})), "");
    EXPECT_EQ(Str(SafeFormat("%x", "x", {1})), "");
}

TEST(SafeFormat, PiecesStopAt255Bytes)
{
    const std::string literal(300, 'a');
    EXPECT_EQ(Str(SafeFormat(literal.c_str(), "", {})), std::string(255, 'a'));
    // A value that crosses the limit is cut within it; what follows is dropped.
    const std::string head(250, 'h');
    const TSharedString piece = SafeFormat((head + "%s tail %d").c_str(), "sd", {"0123456789", 7});
    EXPECT_EQ(Str(piece), head + "01234");
    // Exactly 255 bytes stay whole.
    EXPECT_EQ(SafeFormat((std::string(253, 'x') + "%d").c_str(), "d", {42}).Length(), 255);
}

TEST(SafeFormat, RefusalsAreLoggedWithTheCaller)
{
    file_test::LogLines log;
    EXPECT_EQ(Str(SafeFormat("%5x errors", "d", {3}, "CTeach::BuildFeedback")), "");
    EXPECT_TRUE(log.Has("CTeach::BuildFeedback: the pattern \"%5x errors\" is refused: '%5x' at byte 0 is not a plain "
                        "%d or %s"))
        << log.Text();
}

}  // namespace
