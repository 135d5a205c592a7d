#include "tutor/key_tables.h"

#include <cstddef>

namespace {

// One key of the main block: the character it types, the one it types with
// a shift key (0 for none), its column and its finger.
struct KeySpec {
    int plain;
    int shifted;
    int column;
    int finger;
};

// The standard keyboard, row by row. "6" is the key whose finger depends on
// the table.
constexpr KeySpec kNumberRow[] = {
    {'`', '~', 1, 1},  {'1', '!', 2, 1},  {'2', '@', 3, 2},  {'3', '#', 4, 3}, {'4', '$', 5, 4},
    {'5', '%', 6, 4},  {'6', '^', 7, 4},  {'7', '&', 8, 5},  {'8', '*', 9, 6}, {'9', '(', 10, 7},
    {'0', ')', 11, 8}, {'-', '_', 12, 8}, {'=', '+', 13, 8}, {8, 0, 14, 8},    {128, 0, 14, 8},
};
constexpr KeySpec kTopRow[] = {
    {9, 0, 1, 1},      {129, 0, 1, 1},    {'q', 'Q', 2, 1},  {'w', 'W', 3, 2},  {'e', 'E', 4, 3},
    {'r', 'R', 5, 4},  {'t', 'T', 6, 4},  {'y', 'Y', 7, 5},  {'u', 'U', 8, 5},  {'i', 'I', 9, 6},
    {'o', 'O', 10, 7}, {'p', 'P', 11, 8}, {'[', '{', 12, 8}, {']', '}', 13, 8}, {'\\', '|', 14, 8},
};
constexpr KeySpec kHomeRow[] = {
    {'a', 'A', 2, 1}, {'s', 'S', 3, 2}, {'d', 'D', 4, 3},  {'f', 'F', 5, 4},  {'g', 'G', 6, 4},   {'h', 'H', 7, 5},
    {'j', 'J', 8, 5}, {'k', 'K', 9, 6}, {'l', 'L', 10, 7}, {';', ':', 11, 8}, {'\'', '"', 12, 8}, {13, 0, 13, 8},
};
constexpr KeySpec kBottomRow[] = {
    {130, 0, 1, 1},   {'z', 'Z', 2, 1}, {'x', 'X', 3, 2}, {'c', 'C', 4, 3},  {'v', 'V', 5, 4},  {'b', 'B', 6, 4},
    {'n', 'N', 7, 5}, {'m', 'M', 8, 5}, {',', '<', 9, 6}, {'.', '>', 10, 7}, {'/', '?', 11, 8}, {131, 0, 12, 8},
};

// The paired characters of the style-1 table: the key in the mirror position
// on the other hand, with the irregular pairs as they are ("W" with "o", "C"
// with ","). Each entry is the character and its pair.
constexpr const char* kStyle1Pairs[] = {
    "a;", "sl", "dk", "fj", "gh", "hg", "jf", "kd", "ls",  ";a", "qp", "wo", "ei", "ru", "ty", "yt", "ur",
    "ie", "ow", "pq", "[q", "z/", "x.", "c,", "vn", "bn",  "nv", "mc", ",c", ".x", "/z", "10", "29", "38",
    "47", "56", "65", "74", "83", "92", "01", "=1", "\"1", "~~", "A:", "BN", "C,", "DK", "EI", "FJ", "GH",
    "HG", "IE", "JF", "KD", "LS", "MC", "NV", "OW", "PQ",  "QP", "RU", "SL", "TY", "UR", "VN", "Wo", "X.",
    "YT", "Z/", ":A", "<C", ">X", "?Z", "{Q", "!_", "@)",  "#*", "$&", "%^", "^&", "&$", "(@", ")!",
};
// Characters of the style-1 table paired with code 1.
constexpr const char kStyle1PairedWithOne[] = "+|}";
// The other table pairs every character with itself, except these.
constexpr const char* kOtherPairs[] = {"%&", "&%", "+!"};

// The 22 marks that have an index of their own, in index order.
constexpr const char kMarks[] = "!\"#$%&'()*+,-./:;<=>?@";

constexpr uint32_t Word(int row, int column, int finger, bool rightHand, bool shifted)
{
    return static_cast<uint32_t>(row) | (static_cast<uint32_t>(column) << CKeyEntry::kColumnShift) |
           (rightHand ? CKeyEntry::kRightHand : 0u) | (static_cast<uint32_t>(finger) << CKeyEntry::kFingerShift) |
           (shifted ? CKeyEntry::kShift : 0u);
}

constexpr int8_t StandardClassIndex(int c)
{
    if (c >= 'a' && c <= 'z')
        return static_cast<int8_t>(c - 'a');
    if (c >= 'A' && c <= 'Z')
        return static_cast<int8_t>(c - 'A');
    if (c >= '0' && c <= '9')
        return static_cast<int8_t>(c - '0');
    for (int i = 0; kMarks[i] != 0; ++i) {
        if (kMarks[i] == c)
            return static_cast<int8_t>(i);
    }
    return 0;
}

constexpr void PlaceRow(CKeyTable& table, const KeySpec* keys, size_t count, int row, bool style1)
{
    for (size_t i = 0; i < count; ++i) {
        KeySpec key = keys[i];
        if (key.plain == '6' && style1)
            key.finger = 5;
        const bool right = key.finger >= 5;
        table[static_cast<size_t>(key.plain)].bits = Word(row, key.column, key.finger, right, false);
        if (key.shifted != 0)
            table[static_cast<size_t>(key.shifted)].bits = Word(row, key.column, key.finger, right, true);
    }
}

constexpr CKeyTable MakeStandardTable(bool style1)
{
    CKeyTable table{};
    PlaceRow(table, kNumberRow, std::size(kNumberRow), 1, style1);
    PlaceRow(table, kTopRow, std::size(kTopRow), 2, style1);
    PlaceRow(table, kHomeRow, std::size(kHomeRow), 3, style1);
    PlaceRow(table, kBottomRow, std::size(kBottomRow), 4, style1);
    table[' '].bits = Word(5, 4, 0, true, false);
    table[127].bits = Word(3, 13, 0, false, false);

    for (int c = 0; c < kKeyTableSize; ++c) {
        if (table[static_cast<size_t>(c)].bits == 0)
            continue;
        table[static_cast<size_t>(c)].classIndex = StandardClassIndex(c);
        // The other table pairs each character with itself; the codes below
        // the printable ones and from 127 up have no pair.
        if (!style1 && c > ' ' && c < 127)
            table[static_cast<size_t>(c)].paired = static_cast<int8_t>(c);
    }
    if (style1) {
        for (const char* pair : kStyle1Pairs)
            table[static_cast<unsigned char>(pair[0])].paired = static_cast<int8_t>(pair[1]);
        for (const char* c = kStyle1PairedWithOne; *c != 0; ++c)
            table[static_cast<unsigned char>(*c)].paired = 1;
    } else {
        for (const char* pair : kOtherPairs)
            table[static_cast<unsigned char>(pair[0])].paired = static_cast<int8_t>(pair[1]);
    }
    return table;
}

constexpr CKeyTable MakeTenKeyTable()
{
    struct PadKey {
        int c;
        int row;
        int column;
        int finger;
    };
    // The thumb types the wide "0" below the others.
    constexpr PadKey keys[] = {
        {'7', 2, 1, 5}, {'8', 2, 2, 6}, {'9', 2, 3, 7}, {'4', 3, 1, 5}, {'5', 3, 2, 6}, {'6', 3, 3, 7},
        {'1', 4, 1, 5}, {'2', 4, 2, 6}, {'3', 4, 3, 7}, {'0', 5, 1, 0}, {'.', 5, 2, 7}, {'*', 1, 3, 7},
        {'-', 1, 4, 8}, {'+', 2, 4, 8}, {13, 3, 4, 8},  {127, 3, 4, 8},
    };
    CKeyTable table{};
    for (const PadKey& key : keys)
        table[static_cast<size_t>(key.c)].bits = Word(key.row, key.column, key.finger, true, false);
    // "/" is the only key of the left hand.
    table['/'].bits = Word(1, 2, 0, false, false);
    for (int d = 0; d <= 9; ++d)
        table[static_cast<size_t>('0' + d)].classIndex = static_cast<int8_t>(d);
    table['.'].classIndex = 10;
    return table;
}

constexpr CKeyTable kStyle1Table = MakeStandardTable(true);
constexpr CKeyTable kOtherStylesTable = MakeStandardTable(false);
constexpr CKeyTable kTenKeyTable = MakeTenKeyTable();

constexpr CKeyEntry kNoKey{};

}  // namespace

const CKeyTable& GetStyle1KeyTable()
{
    return kStyle1Table;
}

const CKeyTable& GetOtherStylesKeyTable()
{
    return kOtherStylesTable;
}

const CKeyTable& GetTenKeyTable()
{
    return kTenKeyTable;
}

const CKeyEntry& LookupKey(const CKeyTable& table, int code)
{
    if (code < 0 || code >= kKeyTableSize)
        return kNoKey;
    return table[static_cast<size_t>(code)];
}
