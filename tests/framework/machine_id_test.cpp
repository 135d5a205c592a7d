/*
 * Checks the machine identifier in two ways. MachineIdFromBytes is compared with fixed eight-byte
 * inputs whose sixteen-letter results are known. GetMachineId is checked on the running host for
 * its length and for the range of each letter.
 */
#include "framework/machine_id.h"

#include <gtest/gtest.h>

namespace {

TEST(MachineIdTest, FormedFromTheAddressBytes)
{
    const struct {
        uint8_t bytes[8];
        const char* id;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, "@B@C@D@E@F@G@H@I"},
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77}, "QBSDQDWHQFFJWKDK"},
        // A six-byte address padded with zeros.
        {{0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0, 0}, "FBTERDFFBIDIFIFL"},
        // Bytes 6 and 7 never count: they are replaced by bytes 3 and 4.
        {{0x52, 0x54, 0x00, 0x12, 0x34, 0x56, 0xAB, 0xCD}, "FBTERDFFBIDIFIFL"},
        {{0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0}, "_I_J_K_L_M@G_O@I"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(MachineIdFromBytes(c.bytes), c.id);
    }
}

TEST(MachineIdTest, SixteenLettersInTheirRanges)
{
    const TSharedString id = GetMachineId();
    ASSERT_EQ(id.Length(), 16);
    for (int i = 0; i < 16; i += 2) {
        EXPECT_GE(id.CharAt(i), '@');
        EXPECT_LE(id.CharAt(i), '_');
        // The odd letter's range moves up one per pair: 'B' to 'I' for the first pair, and 'I' to
        // 'P' for the last (i = 14).
        EXPECT_GE(id.CharAt(i + 1), 'B' + i / 2);
        EXPECT_LE(id.CharAt(i + 1), 'B' + i / 2 + 7);
    }
}

}  // namespace
