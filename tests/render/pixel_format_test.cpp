/*
 * Checks how single 32-bit ARGB pixels and blocks of them convert to and from the packed formats.
 * Packing keeps the top bits of each channel. Unpacking sets those bits at the top of an 8-bit
 * channel and leaves the low bits zero. The block calls walk rows, with a pitch in pixels on the
 * 32-bit side and in bytes on the packed side. A format with no alpha, or a call told to ignore
 * it, writes or reads opaque alpha.
 */
#include "render/pixel_format.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(PixelFormat, PackKeepsTheTopBitsOfEachChannel)
{
    // Blue 0xFF, green 0x80, red 0x10, alpha 0x7F.
    const uint32_t pixel = 0x7F1080FFu;
    // Worked for 5-6-5: red 0x10 >> 3 = 2 lands at bit 11, green 0x80 >> 2 = 0x20 at bit 5, blue
    // 0xFF >> 3 = 0x1F at the bottom. Alpha 0x7F is below half, so the 1-5-5-5 top bit stays clear
    // and the value equals the 5-5-5 one.
    const struct {
        const char* name;
        TPixelFormat format;
        bool withAlpha;
        uint32_t packed;
    } cases[] = {
        {"4-4-4-4: alpha 7, red 1, green 8, blue 15", kPixelFormat4444, true, 0x718F},
        {"4-4-4-4 without alpha: alpha bits all set", kPixelFormat4444, false, 0xF18F},
        {"5-6-5", kPixelFormat565, false, (0x10u >> 3) << 11 | (0x80u >> 2) << 5 | (0xFFu >> 3)},
        {"1-5-5-5 with alpha below half", kPixelFormat1555, true, (0x10u >> 3) << 10 | (0x80u >> 3) << 5 | 0x1F},
        {"5-5-5 (15 bits)", kPixelFormat555, true, (0x10u >> 3) << 10 | (0x80u >> 3) << 5 | 0x1F},
        {"8-8-8 (24 bits)", kPixelFormat888, true, 0x1080FF},
        {"8-8-8-8 with alpha", kPixelFormat8888, true, 0x7F1080FF},
        {"8-8-8-8 without alpha", kPixelFormat8888, false, 0xFF1080FF},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PackPixel(c.format, pixel, c.withAlpha), c.packed) << c.name;
}

TEST(PixelFormat, UnpackPutsTheTopBitOnBitSeven)
{
    // Each field moves back up with zeros below it. So 0x718F gives 0x70, 0x10, 0x80 and 0xF0, and
    // the all-ones 5-6-5 value gives 0xF8, 0xFC and 0xF8, opaque.
    const struct {
        const char* name;
        TPixelFormat format;
        uint32_t value;
        bool withAlpha;
        uint32_t argb;
    } cases[] = {
        {"4-4-4-4", kPixelFormat4444, 0x718F, true, 0x701080F0},
        {"4-4-4-4 without alpha reads opaque", kPixelFormat4444, 0x718F, false, 0xFF1080F0},
        {"5-6-5 has no alpha", kPixelFormat565, 0xFFFF, true, 0xFFF8FCF8},
        {"1-5-5-5", kPixelFormat1555, 0x8000 | 0x1F, true, 0x800000F8},
        {"8-8-8-8", kPixelFormat8888, 0x12345678, true, 0x12345678},
        {"8-8-8", kPixelFormat888, 0x345678, true, 0xFF345678},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnpackPixel(c.format, c.value, c.withAlpha), c.argb) << c.name;
}

TEST(PixelFormat, BlocksOfPixels)
{
    // Two rows of three pixels with a pitch of four; 24-bit output is three
    // bytes per pixel, low byte first.
    const std::vector<uint32_t> source = {0xFF102030, 0xFF405060, 0xFF708090, 0, 0xFFA0B0C0, 0xFFD0E0F0, 0xFF010203, 0};
    std::vector<uint8_t> packed(2 * 10, 0xEE);
    // Each packed row is 3 * 3 = 9 bytes of a 10-byte pitch, so the 0xEE fill survives in the
    // tenth byte. packed[10 + 6] is the low byte of 0xFF010203.
    ASSERT_TRUE(PackPixels(kPixelFormat888, source.data(), 4, 3, 2, packed.data(), 10, false));
    EXPECT_EQ(packed[0], 0x30);
    EXPECT_EQ(packed[1], 0x20);
    EXPECT_EQ(packed[2], 0x10);
    EXPECT_EQ(packed[9], 0xEE) << "bytes past the row are left";
    EXPECT_EQ(packed[10 + 6], 0x03);

    std::vector<uint32_t> back(2 * 4, 0);
    ASSERT_TRUE(UnpackPixels(kPixelFormat888, packed.data(), 10, 3, 2, back.data(), 4, false));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(back[y * 4 + x], source[y * 4 + x]);

    // 16-bit round trip keeps the top four bits of each channel.
    std::vector<uint16_t> words(3);
    // The word pitch is 6 bytes for three 2-byte pixels. 0xFF102030 packs to 0xF123 and comes back
    // as 0xF0102030, losing the low nibbles.
    ASSERT_TRUE(PackPixels(kPixelFormat4444, source.data(), 4, 3, 1, words.data(), 6, true));
    EXPECT_EQ(words[0], 0xF123);
    std::vector<uint32_t> again(3);
    ASSERT_TRUE(UnpackPixels(kPixelFormat4444, words.data(), 6, 3, 1, again.data(), 3, true));
    EXPECT_EQ(again[0], 0xF0102030u);

    TPixelFormat odd = kPixelFormat8888;
    // With 8 bits BytesPerPixel gives 0, and both block calls then refuse.
    odd.bitCount = 8;
    EXPECT_EQ(odd.BytesPerPixel(), 0u);
    EXPECT_FALSE(PackPixels(odd, source.data(), 4, 3, 2, packed.data(), 10, true));
    EXPECT_FALSE(UnpackPixels(odd, packed.data(), 10, 3, 2, back.data(), 4, true));
}

}  // namespace
