// The key tables: the place of every character on the keyboard (row, column,
// hand, finger, whether a shift key is held), a paired character and the
// character's index within its class. Three constant tables exist: the
// standard keyboard for keyboard style 1, the standard keyboard for the other
// styles (they differ in the finger of "6" and "^" and in the paired
// characters) and the ten-key pad. The document picks the one in use; the
// error analysis, the keyboard display and the finger guide read them.
//
// Stored values: row 1 the number row, 2 the top letter row, 3 the home row,
// 4 the bottom row, 5 the space bar; column 1 to 14 from the left edge of the
// main block; finger 0 thumb, 1 to 4 the left little to index finger, 5 to 8
// the right index to little finger; hand 1 the right hand.
//
// Reading rule: the analysis reads row, column, hand and finger as signed
// fields of their widths (3, 4, 1 and 4 bits) and takes the magnitude. So the
// space bar's row 5 reads as 3, columns 8 to 14 read as 8 down to 2, and the
// right hand reads as 1.
#pragma once

#include <array>
#include <cstdint>

struct CKeyEntry {
    // The bit fields of the word.
    static constexpr uint32_t kRowMask = 0x7;
    static constexpr int kColumnShift = 3;
    static constexpr uint32_t kColumnMask = 0xF << kColumnShift;
    static constexpr uint32_t kRightHand = 0x80;
    static constexpr int kFingerShift = 8;
    static constexpr uint32_t kFingerMask = 0xF << kFingerShift;
    static constexpr uint32_t kShift = 0x1000;

    uint32_t bits = 0;
    int8_t paired = 0;      // the paired character, 0 for none
    int8_t classIndex = 0;  // the index within its class (letters, digits, marks)
    uint8_t reserved[2] = {0, 0};

    // The stored fields.
    constexpr int StoredRow() const { return static_cast<int>(bits & kRowMask); }
    constexpr int StoredColumn() const { return static_cast<int>((bits & kColumnMask) >> kColumnShift); }
    constexpr int StoredFinger() const { return static_cast<int>((bits & kFingerMask) >> kFingerShift); }
    constexpr bool IsRightHand() const { return (bits & kRightHand) != 0; }
    constexpr bool IsShifted() const { return (bits & kShift) != 0; }

    // The fields by the reading rule.
    constexpr int Row() const { return SignedMagnitude(StoredRow(), 3); }
    constexpr int Column() const { return SignedMagnitude(StoredColumn(), 4); }
    constexpr int Hand() const { return IsRightHand() ? 1 : 0; }
    constexpr int Finger() const { return SignedMagnitude(StoredFinger(), 4); }
    // The row's slot, 0 to 4 (-1 for a character without a place).
    constexpr int RowSlot() const { return Row() - 1; }
    // The paired character as a byte value (the magnitude of the signed byte).
    constexpr int Paired() const { return paired < 0 ? -paired : paired; }

private:
    static constexpr int SignedMagnitude(int value, int width)
    {
        const int half = 1 << (width - 1);
        return value >= half ? (1 << width) - value : value;
    }
};
static_assert(sizeof(CKeyEntry) == 8);

// Indexed by character code, 0 to 131.
inline constexpr int kKeyTableSize = 132;
using CKeyTable = std::array<CKeyEntry, kKeyTableSize>;

const CKeyTable& GetStyle1KeyTable();
const CKeyTable& GetOtherStylesKeyTable();
const CKeyTable& GetTenKeyTable();

// The entry of a character code; codes outside 0 to 131 (Latin-1 letters,
// negative bytes) read the all-zero entry.
const CKeyEntry& LookupKey(const CKeyTable& table, int code);
