// The key rows: each pair both ways, characters outside the rows unchanged,
// and the pairs as the standard key tables place them.
#include "screens/lesson/keyboard/key_rows.h"

#include <gtest/gtest.h>

#include <set>

#include "screens/lesson/keyboard/keyboard_base.h"
#include "tutor/key_tables.h"

namespace {

TEST(KeyRowsTest, EveryPairBothWays)
{
    std::set<char> seen;
    for (int i = 0; i < kKeyRowLength; ++i) {
        const char plain = kUnshiftedKeyRow[i];
        const char shifted = kShiftedKeyRow[i];
        EXPECT_EQ(BKeyboardBase::ToShiftedChar(plain), shifted) << plain;
        EXPECT_EQ(ToUnshiftedChar(shifted), plain) << shifted;
        // A character of one row is not in the other: it maps to itself.
        EXPECT_EQ(BKeyboardBase::ToShiftedChar(shifted), shifted) << shifted;
        EXPECT_EQ(ToUnshiftedChar(plain), plain) << plain;
        EXPECT_TRUE(seen.insert(plain).second) << plain;
        EXPECT_TRUE(seen.insert(shifted).second) << shifted;
    }
    EXPECT_EQ(seen.size(), 94u);
    // The printable characters without the space.
    for (int c = 33; c < 127; ++c)
        EXPECT_EQ(seen.count(static_cast<char>(c)), 1u) << c;
}

TEST(KeyRowsTest, OutsidersStayAsTheyAre)
{
    const char outsiders[] = {' ', '\0', '\t', '\n', '\r', '\x7F', static_cast<char>(0xE9), static_cast<char>(0x80)};
    for (char c : outsiders) {
        EXPECT_EQ(BKeyboardBase::ToShiftedChar(c), c) << static_cast<int>(c);
        EXPECT_EQ(ToUnshiftedChar(c), c) << static_cast<int>(c);
    }
    EXPECT_EQ(BKeyboardBase::ToShiftedChar('1'), '!');
    EXPECT_EQ(BKeyboardBase::ToShiftedChar('A'), 'A');
    EXPECT_EQ(ToUnshiftedChar('~'), '`');
    EXPECT_EQ(ToUnshiftedChar('a'), 'a');
    EXPECT_EQ(FindInKeyRow(kUnshiftedKeyRow, '\0'), -1);
}

// The keyboard's shift display and the hands rely on it: a shifted
// character is typed on its unshifted character's key, with a shift key.
TEST(KeyRowsTest, EachPairDiffersByTheShiftBitInBothStandardTables)
{
    for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable()}) {
        for (int i = 0; i < kKeyRowLength; ++i) {
            const CKeyEntry& plain = LookupKey(*table, static_cast<unsigned char>(kUnshiftedKeyRow[i]));
            const CKeyEntry& shifted = LookupKey(*table, static_cast<unsigned char>(kShiftedKeyRow[i]));
            EXPECT_NE(plain.bits, 0u) << kUnshiftedKeyRow[i];
            EXPECT_FALSE(plain.IsShifted()) << kUnshiftedKeyRow[i];
            EXPECT_EQ(shifted.bits, plain.bits + CKeyEntry::kShift) << kShiftedKeyRow[i];
        }
    }
}

}  // namespace
