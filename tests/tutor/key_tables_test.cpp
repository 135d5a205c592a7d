// The key tables: every entry as listed for the two standard tables and the
// ten-key pad, the reading rule, codes without a key, and a cross-check of the
// standard tables against the US layout of the X keyboard data (rows and
// columns of the main block, the shift level) and against the Latin-1
// characters of the Spanish layout, which have no entry.
#include "tutor/key_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tutor/key_tables_xkb.h"
#include "tutor/error_analysis.h"

namespace {

using key_tables_xkb::Latin1Keysyms;
using key_tables_xkb::XkbKey;
using key_tables_xkb::XkbSection;

// One standard-table entry as listed: stored row, column, finger, hand (1
// right) and shift; the paired character in the style-1 table and in the
// other table; the class index. "6" and "^" are listed with the other table's
// finger.
struct Row {
    // Character code used as the index into each table; the test checks one entry per listed code
    // in both standard tables.
    int c;
    int row;
    int column;
    int finger;
    int hand;
    int shift;
    // The style-1 table's paired value for this character; 0 where that table lists none.
    int pairStyle1;
    int pairOther;
    int classIndex;
};

// Shifted rows share row and column with one unshifted row, which lets StandardTablesAsListed
// check their bits against that row's bits. Codes 13 and 127 are both listed at row 3, column 13,
// with different finger and hand.
const Row kStandardRows[] = {
    {'`', 1, 1, 1, 0, 0, 0, '`', 0},     {'~', 1, 1, 1, 0, 1, '~', '~', 0},   {'1', 1, 2, 1, 0, 0, '0', '1', 1},
    {'!', 1, 2, 1, 0, 1, '_', '!', 0},   {'2', 1, 3, 2, 0, 0, '9', '2', 2},   {'@', 1, 3, 2, 0, 1, ')', '@', 21},
    {'3', 1, 4, 3, 0, 0, '8', '3', 3},   {'#', 1, 4, 3, 0, 1, '*', '#', 2},   {'4', 1, 5, 4, 0, 0, '7', '4', 4},
    {'$', 1, 5, 4, 0, 1, '&', '$', 3},   {'5', 1, 6, 4, 0, 0, '6', '5', 5},   {'%', 1, 6, 4, 0, 1, '^', '&', 4},
    {'6', 1, 7, 4, 0, 0, '5', '6', 6},   {'^', 1, 7, 4, 0, 1, '&', '^', 0},   {'7', 1, 8, 5, 1, 0, '4', '7', 7},
    {'&', 1, 8, 5, 1, 1, '$', '%', 5},   {'8', 1, 9, 6, 1, 0, '3', '8', 8},   {'*', 1, 9, 6, 1, 1, 0, '*', 9},
    {'9', 1, 10, 7, 1, 0, '2', '9', 9},  {'(', 1, 10, 7, 1, 1, '@', '(', 7},  {'0', 1, 11, 8, 1, 0, '1', '0', 0},
    {')', 1, 11, 8, 1, 1, '!', ')', 8},  {'-', 1, 12, 8, 1, 0, 0, '-', 12},   {'_', 1, 12, 8, 1, 1, 0, '_', 0},
    {'=', 1, 13, 8, 1, 0, '1', '=', 18}, {'+', 1, 13, 8, 1, 1, 1, '!', 10},   {8, 1, 14, 8, 1, 0, 0, 0, 0},
    {128, 1, 14, 8, 1, 0, 0, 0, 0},      {9, 2, 1, 1, 0, 0, 0, 0, 0},         {129, 2, 1, 1, 0, 0, 0, 0, 0},
    {'q', 2, 2, 1, 0, 0, 'p', 'q', 16},  {'Q', 2, 2, 1, 0, 1, 'P', 'Q', 16},  {'w', 2, 3, 2, 0, 0, 'o', 'w', 22},
    {'W', 2, 3, 2, 0, 1, 'o', 'W', 22},  {'e', 2, 4, 3, 0, 0, 'i', 'e', 4},   {'E', 2, 4, 3, 0, 1, 'I', 'E', 4},
    {'r', 2, 5, 4, 0, 0, 'u', 'r', 17},  {'R', 2, 5, 4, 0, 1, 'U', 'R', 17},  {'t', 2, 6, 4, 0, 0, 'y', 't', 19},
    {'T', 2, 6, 4, 0, 1, 'Y', 'T', 19},  {'y', 2, 7, 5, 1, 0, 't', 'y', 24},  {'Y', 2, 7, 5, 1, 1, 'T', 'Y', 24},
    {'u', 2, 8, 5, 1, 0, 'r', 'u', 20},  {'U', 2, 8, 5, 1, 1, 'R', 'U', 20},  {'i', 2, 9, 6, 1, 0, 'e', 'i', 8},
    {'I', 2, 9, 6, 1, 1, 'E', 'I', 8},   {'o', 2, 10, 7, 1, 0, 'w', 'o', 14}, {'O', 2, 10, 7, 1, 1, 'W', 'O', 14},
    {'p', 2, 11, 8, 1, 0, 'q', 'p', 15}, {'P', 2, 11, 8, 1, 1, 'Q', 'P', 15}, {'[', 2, 12, 8, 1, 0, 'q', '[', 0},
    {'{', 2, 12, 8, 1, 1, 'Q', '{', 0},  {']', 2, 13, 8, 1, 0, 0, ']', 0},    {'}', 2, 13, 8, 1, 1, 1, '}', 0},
    {'\\', 2, 14, 8, 1, 0, 0, '\\', 0},  {'|', 2, 14, 8, 1, 1, 1, '|', 0},    {'a', 3, 2, 1, 0, 0, ';', 'a', 0},
    {'A', 3, 2, 1, 0, 1, ':', 'A', 0},   {'s', 3, 3, 2, 0, 0, 'l', 's', 18},  {'S', 3, 3, 2, 0, 1, 'L', 'S', 18},
    {'d', 3, 4, 3, 0, 0, 'k', 'd', 3},   {'D', 3, 4, 3, 0, 1, 'K', 'D', 3},   {'f', 3, 5, 4, 0, 0, 'j', 'f', 5},
    {'F', 3, 5, 4, 0, 1, 'J', 'F', 5},   {'g', 3, 6, 4, 0, 0, 'h', 'g', 6},   {'G', 3, 6, 4, 0, 1, 'H', 'G', 6},
    {'h', 3, 7, 5, 1, 0, 'g', 'h', 7},   {'H', 3, 7, 5, 1, 1, 'G', 'H', 7},   {'j', 3, 8, 5, 1, 0, 'f', 'j', 9},
    {'J', 3, 8, 5, 1, 1, 'F', 'J', 9},   {'k', 3, 9, 6, 1, 0, 'd', 'k', 10},  {'K', 3, 9, 6, 1, 1, 'D', 'K', 10},
    {'l', 3, 10, 7, 1, 0, 's', 'l', 11}, {'L', 3, 10, 7, 1, 1, 'S', 'L', 11}, {';', 3, 11, 8, 1, 0, 'a', ';', 16},
    {':', 3, 11, 8, 1, 1, 'A', ':', 15}, {'\'', 3, 12, 8, 1, 0, 0, '\'', 6},  {'"', 3, 12, 8, 1, 1, '1', '"', 1},
    {13, 3, 13, 8, 1, 0, 0, 0, 0},       {130, 4, 1, 1, 0, 0, 0, 0, 0},       {'z', 4, 2, 1, 0, 0, '/', 'z', 25},
    {'Z', 4, 2, 1, 0, 1, '/', 'Z', 25},  {'x', 4, 3, 2, 0, 0, '.', 'x', 23},  {'X', 4, 3, 2, 0, 1, '.', 'X', 23},
    {'c', 4, 4, 3, 0, 0, ',', 'c', 2},   {'C', 4, 4, 3, 0, 1, ',', 'C', 2},   {'v', 4, 5, 4, 0, 0, 'n', 'v', 21},
    {'V', 4, 5, 4, 0, 1, 'N', 'V', 21},  {'b', 4, 6, 4, 0, 0, 'n', 'b', 1},   {'B', 4, 6, 4, 0, 1, 'N', 'B', 1},
    {'n', 4, 7, 5, 1, 0, 'v', 'n', 13},  {'N', 4, 7, 5, 1, 1, 'V', 'N', 13},  {'m', 4, 8, 5, 1, 0, 'c', 'm', 12},
    {'M', 4, 8, 5, 1, 1, 'C', 'M', 12},  {',', 4, 9, 6, 1, 0, 'c', ',', 11},  {'<', 4, 9, 6, 1, 1, 'C', '<', 17},
    {'.', 4, 10, 7, 1, 0, 'x', '.', 13}, {'>', 4, 10, 7, 1, 1, 'X', '>', 19}, {'/', 4, 11, 8, 1, 0, 'z', '/', 14},
    {'?', 4, 11, 8, 1, 1, 'Z', '?', 20}, {131, 4, 12, 8, 1, 0, 0, 0, 0},      {' ', 5, 4, 0, 1, 0, 0, 0, 0},
    {127, 3, 13, 0, 0, 0, 0, 0, 0},
};

// Besides each decoded field, it requires bits 13 and up and both reserved bytes to be zero. An
// entry carrying any flag the test does not name therefore fails. `what` labels each failure.
void ExpectEntry(const CKeyEntry& entry, int row, int column, int finger, int hand, int shift, int paired,
                 int classIndex, const std::string& what)
{
    EXPECT_EQ(entry.StoredRow(), row) << what;
    EXPECT_EQ(entry.StoredColumn(), column) << what;
    EXPECT_EQ(entry.StoredFinger(), finger) << what;
    EXPECT_EQ(entry.IsRightHand() ? 1 : 0, hand) << what;
    EXPECT_EQ(entry.IsShifted() ? 1 : 0, shift) << what;
    EXPECT_EQ(entry.paired, paired) << what;
    EXPECT_EQ(entry.classIndex, classIndex) << what;
    // Shifting by 13 leaves only the high bits, so any nonzero result means a bit beyond the
    // checked fields is set.
    EXPECT_EQ(entry.bits >> 13, 0u) << what << ": bits 13 to 31 are 0";
    EXPECT_EQ(entry.reserved[0] | entry.reserved[1], 0) << what;
}

// Printable characters are shown quoted and others as "code N", so failures on control codes or
// codes from 128 up stay readable.
std::string Describe(int c)
{
    return std::isprint(c) ? std::string("'") + static_cast<char>(c) + "'" : "code " + std::to_string(c);
}

TEST(KeyTables, StandardTablesAsListed)
{
    std::set<int> listed;
    for (const Row& r : kStandardRows) {
        listed.insert(r.c);
        // For '6' and '^' the style-1 check expects finger 5 and the right hand. These two
        // characters are the only place where the tables' expected finger and hand differ; row,
        // column, shift and class are checked the same in both.
        const bool rightIndex = r.c == '6' || r.c == '^';
        ExpectEntry(GetStyle1KeyTable()[r.c], r.row, r.column, rightIndex ? 5 : r.finger, rightIndex ? 1 : r.hand,
                    r.shift, r.pairStyle1, r.classIndex, "style 1 " + Describe(r.c));
        ExpectEntry(GetOtherStylesKeyTable()[r.c], r.row, r.column, r.finger, r.hand, r.shift, r.pairOther,
                    r.classIndex, "other styles " + Describe(r.c));
    }
    // The set drops repeats, so equal sizes prove no character is listed twice.
    EXPECT_EQ(listed.size(), std::size(kStandardRows)) << "each character once";
    // Every shifted character is its key's word plus the shift bit.
    for (const Row& r : kStandardRows) {
        if (!r.shift)
            continue;
        // This finds the unshifted character on the same key. For example, '~' (row 1, column 1,
        // shift) finds '`'.
        const auto key = std::find_if(std::begin(kStandardRows), std::end(kStandardRows), [&](const Row& other) {
            return !other.shift && other.row == r.row && other.column == r.column;
        });
        ASSERT_NE(key, std::end(kStandardRows)) << Describe(r.c);
        // Comparing whole words means a shifted entry may differ from its key's plain entry only
        // by kShift. For example, '~'.bits must equal '`'.bits | kShift in both tables.
        for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable()})
            EXPECT_EQ((*table)[r.c].bits, (*table)[key->c].bits | CKeyEntry::kShift) << Describe(r.c);
    }
    // Every code not in kStandardRows must be entirely empty in both tables: bits, paired and
    // class.
    for (int c = 0; c < kKeyTableSize; ++c) {
        if (listed.count(c))
            continue;
        for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable()}) {
            const CKeyEntry& entry = (*table)[c];
            EXPECT_EQ(entry.bits, 0u) << Describe(c);
            // The OR is zero only when both fields are zero.
            EXPECT_EQ(entry.paired | entry.classIndex, 0) << Describe(c);
        }
    }
}

// Pad entries are expected unshifted with paired 0; codes 13 and 127 both sit at row 3, column 4.
TEST(KeyTables, TenKeyTableAsListed)
{
    struct PadRow {
        int c;
        int row;
        int column;
        int finger;
        int hand;
        int classIndex;
    };
    const PadRow rows[] = {
        {'7', 2, 1, 5, 1, 7},  {'8', 2, 2, 6, 1, 8}, {'9', 2, 3, 7, 1, 9}, {'4', 3, 1, 5, 1, 4}, {'5', 3, 2, 6, 1, 5},
        {'6', 3, 3, 7, 1, 6},  {'1', 4, 1, 5, 1, 1}, {'2', 4, 2, 6, 1, 2}, {'3', 4, 3, 7, 1, 3}, {'0', 5, 1, 0, 1, 0},
        {'.', 5, 2, 7, 1, 10}, {'/', 1, 2, 0, 0, 0}, {'*', 1, 3, 7, 1, 0}, {'-', 1, 4, 8, 1, 0}, {'+', 2, 4, 8, 1, 0},
        {13, 3, 4, 8, 1, 0},   {127, 3, 4, 8, 1, 0},
    };
    std::set<int> listed;
    for (const PadRow& r : rows) {
        listed.insert(r.c);
        ExpectEntry(GetTenKeyTable()[r.c], r.row, r.column, r.finger, r.hand, 0, 0, r.classIndex, Describe(r.c));
    }
    for (int c = 0; c < kKeyTableSize; ++c) {
        if (!listed.count(c)) {
            // For unlisted pad codes only the bits word is checked, not paired or class.
            EXPECT_EQ(GetTenKeyTable()[c].bits, 0u) << Describe(c);
        }
    }
}

// Row(), Column(), Finger(), Hand() and RowSlot() are the read accessors, distinct from the
// Stored* values. In these cases the stored row 5 reads as 3. Right-hand columns 9 to 14 read as
// 16 minus the stored column, e.g. 'i' 9 reads 7. RowSlot is the read row minus 1.
TEST(KeyTables, ReadingRuleTakesTheMagnitudeOfSignedFields)
{
    struct Case {
        int c;
        int row;
        int column;
        int finger;
        int hand;
        int rowSlot;
    };
    const Case cases[] = {
        {' ', 3, 4, 0, 1, 2},  // row 5 reads as 3
        {'a', 3, 2, 1, 0, 2}, {'z', 4, 2, 1, 0, 3},  {'`', 1, 1, 1, 0, 0},
        {'u', 2, 8, 5, 1, 1}, {'i', 2, 7, 6, 1, 1},  // column 9
        {'o', 2, 6, 7, 1, 1}, {'p', 2, 5, 8, 1, 1},  {'[', 2, 4, 8, 1, 1},
        {']', 2, 3, 8, 1, 1}, {'\\', 2, 2, 8, 1, 1},  // column 14 reads as 2
        {8, 1, 2, 8, 1, 0},
    };
    for (const Case& c : cases) {
        // LookupKey is used instead of operator[] so the read goes through the same path as
        // out-of-range codes.
        const CKeyEntry& entry = LookupKey(GetStyle1KeyTable(), c.c);
        EXPECT_EQ(entry.Row(), c.row) << Describe(c.c);
        EXPECT_EQ(entry.Column(), c.column) << Describe(c.c);
        EXPECT_EQ(entry.Finger(), c.finger) << Describe(c.c);
        EXPECT_EQ(entry.Hand(), c.hand) << Describe(c.c);
        EXPECT_EQ(entry.RowSlot(), c.rowSlot) << Describe(c.c);
    }
    // The pad's '0' is stored at row 5, like space in the standard tables, and reads as row 3 too.
    EXPECT_EQ(LookupKey(GetTenKeyTable(), '0').Row(), 3) << "the pad's bottom row 5 as well";
}

TEST(KeyTables, CodesOutsideTheTableReadTheZeroEntry)
{
    // Negative codes such as -1 and -128 are what signed char bytes become. They and the high
    // codes all yield an entry with bits 0, Row() 0 and RowSlot() -1.
    for (int code : {-1, -128, 132, 200, 241, 255, 1000}) {
        for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable(), &GetTenKeyTable()}) {
            const CKeyEntry& entry = LookupKey(*table, code);
            EXPECT_EQ(entry.bits, 0u) << code;
            EXPECT_EQ(entry.Row(), 0) << code;
            EXPECT_EQ(entry.RowSlot(), -1) << code;
        }
    }
    // In range, LookupKey hands back the table's own entry, the same address as operator[].
    EXPECT_EQ(&LookupKey(GetStyle1KeyTable(), 'a'), &GetStyle1KeyTable()['a']);
}

// --- The X keyboard data -----------------------------------------------------------

TEST(KeyTables, StandardTablesMatchTheUsLayout)
{
    // Latin1Keysyms reads the system's keysymdef.h. The size floor separates a missing header from
    // a real mismatch.
    const std::map<std::string, int> keysyms = Latin1Keysyms();
    ASSERT_GT(keysyms.size(), 150u) << "x11proto-dev is installed";
    // The us "basic" section is expected to list the 47 main-block keys; an empty result means the
    // symbols file was not found.
    const std::vector<XkbKey> keys = XkbSection("us", "basic");
    ASSERT_EQ(keys.size(), 47u) << "xkb-data is installed";
    // XKB name prefixes map to stored rows; TLDE and BKSL fall outside this scheme and are set by
    // hand below.
    const std::map<std::string, int> rowOfPrefix = {{"AE", 1}, {"AD", 2}, {"AC", 3}, {"AB", 4}};
    for (const XkbKey& key : keys) {
        int row = 0;
        int column = 0;
        if (key.name == "TLDE") {
            row = 1;
            column = 1;
        } else if (key.name == "BKSL") {
            row = 2;
            column = 14;
        } else {
            row = rowOfPrefix.at(key.name.substr(0, 2));
            // Column is the key number plus one. For example, AE01 gives column 2, where '1' is
            // listed, and AC01 gives column 2 for 'a'.
            column = std::stoi(key.name.substr(2)) + 1;
        }
        // Each us key must have exactly two levels: plain, then shifted.
        ASSERT_EQ(key.levels.size(), 2u) << key.name;
        // at() throws for a keysym name that is not a Latin-1 byte, so an unexpected level fails
        // the test.
        const int plain = keysyms.at(key.levels[0]);
        const int shifted = keysyms.at(key.levels[1]);
        for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable()}) {
            const CKeyEntry& entry = LookupKey(*table, plain);
            EXPECT_EQ(entry.StoredRow(), row) << key.name << " " << key.levels[0];
            EXPECT_EQ(entry.StoredColumn(), column) << key.name << " " << key.levels[0];
            EXPECT_FALSE(entry.IsShifted()) << key.name;
            // The shifted level's entry must be the plain key's word with only kShift added.
            EXPECT_EQ(LookupKey(*table, shifted).bits, entry.bits | CKeyEntry::kShift)
                << key.name << " " << key.levels[1];
        }
    }
}

TEST(KeyTables, LatinOneCharactersOfTheSpanishLayoutHaveNoEntry)
{
    const std::map<std::string, int> keysyms = Latin1Keysyms();
    std::set<int> latin1;
    for (const XkbKey& key : XkbSection("es", "basic")) {
        for (const std::string& level : key.levels) {
            auto it = keysyms.find(level);
            // Only codes from 0x80 up are kept; the ASCII levels are already covered by the listed
            // tables.
            if (it != keysyms.end() && it->second >= 0x80)
                latin1.insert(it->second);
        }
    }
    // The presence of 0xf1 shows the Spanish section was found and read.
    ASSERT_TRUE(latin1.count(0xf1)) << "n with tilde";
    EXPECT_GE(latin1.size(), 8u);
    for (int c : latin1) {
        for (const CKeyTable* table : {&GetStyle1KeyTable(), &GetOtherStylesKeyTable(), &GetTenKeyTable()}) {
            EXPECT_EQ(LookupKey(*table, c).bits, 0u) << c;
            // As a signed byte, too.
            EXPECT_EQ(LookupKey(*table, static_cast<signed char>(c)).bits, 0u) << c;
        }
    }

    // A lesson of them, typed right and typed as other letters of the layout,
    // passes through the analysis and counts nothing.
    std::string text;
    // The text holds each collected code once, in ascending order, since std::set iterates sorted.
    for (int c : latin1)
        text += static_cast<char>(c);
    // The reversal puts a different character at every position except the middle one of an odd
    // count.
    std::string wrong(text.rbegin(), text.rend());
    // Mode 1 is analysed with the ten-key table and mode 0 with the style-1 table.
    for (int mode : {0, 1}) {
        const CKeyTable& table = mode == 1 ? GetTenKeyTable() : GetStyle1KeyTable();
        for (const std::string& typed : {text, wrong}) {
            CUserStats stats;
            CErrorAnalysis analysis(&stats, &table, mode);
            // One interval of 150 per typed character, so timing data is present for every
            // position.
            std::vector<int32_t> intervals(typed.size(), 150);
            analysis.Analyse(TSharedString(typed.data(), static_cast<int>(typed.size())), intervals,
                             TSharedString(text.data(), static_cast<int>(text.size())), false);
            const CUserStats::AnalysisBlock& block = analysis.GetBlock();
            // No counter in the analysis block moves for characters that have no key entry.
            EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](int32_t v) { return v == 0; })) << mode;
            // Stats are fresh each pass, so exactly one lesson is recorded as done for the mode.
            EXPECT_EQ(stats.GetDoneLessons(mode), 1);
        }
    }
}

}  // namespace
