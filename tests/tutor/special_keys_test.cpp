// The special-key table: the codes the tutor's keystroke code asks for by
// kind, and kinds outside the table.
#include "tutor/special_keys.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

TEST(SpecialKeys, CodesByKind)
{
    struct Case {
        int kind;
        int code;
    };
    const Case cases[] = {
        {kSpecialKeyCarriageReturn, 13},
        {kSpecialKeyLineFeed, 10},
        {kSpecialKeyTab, 9},
        {kSpecialKeyBackspace, 8},
        {kSpecialKeySpace, 32},
        {kSpecialKeyEscape, 27},
        {25, 10},
        {16, 193},
        {26, '~'},
        {0, 0},
        {27, 0},
        {-1, 0},
        {INT_MIN, 0},
        {INT_MAX, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetSpecialKey(c.kind), c.code) << c.kind;
}

}  // namespace
