// The safe pattern formatter: one table of patterns with their declared
// values, each giving a piece or refusing the pattern, and the cut at 255
// bytes.
#include "tutor/safe_format.h"

#include <gtest/gtest.h>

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
        // Refused: other conversions, flags, widths, a lone percent, a
        // wrong count or order.
        {"%i", "d", {1}, nullptr},
        {"%x", "d", {1}, nullptr},
        {"%5d", "d", {1}, nullptr},
        {"%-d", "d", {1}, nullptr},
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
    EXPECT_EQ(Str(SafeFormat("%5d errors", "d", {3}, "CTeach::BuildFeedback")), "");
    EXPECT_TRUE(log.Has("CTeach::BuildFeedback: the pattern \"%5d errors\" is refused: '%5' at byte 0 is not a plain "
                        "%d or %s"))
        << log.Text();
}

}  // namespace
