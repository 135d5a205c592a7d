/*
 * Checks FirstHardwareAddress against an independent reading of /sys/class/net that applies the
 * same choice. If some interface qualifies, both must give the same eight bytes. Otherwise the
 * function must return false and leave the caller's buffer as it was.
 */
#include "platform/network_address.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

std::string ReadLine(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The same choice made from /sys/class/net: the non-loopback interface with
// the lowest index whose address is not all zero.
bool ExpectedFromSysfs(uint8_t out[8])
{
    std::error_code error;
    int bestIndex = INT_MAX;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", error)) {
        const int index = std::atoi(ReadLine(entry.path() / "ifindex").c_str());
        const long flags = std::strtol(ReadLine(entry.path() / "flags").c_str(), nullptr, 16);
        const std::string address = ReadLine(entry.path() / "address");
        // Bit 0x8 of the hex flags file is the loopback flag; an unreadable ifindex parses as 0
        // and is skipped; index >= bestIndex keeps the lowest index seen so far.
        if ((flags & 0x8) != 0 || index <= 0 || index >= bestIndex) {
            continue;
        }
        uint8_t bytes[8] = {};
        int count = 0;
        bool nonZero = false;
        // The address is colon-separated hex, so each byte starts three characters on; a six-byte
        // address fills bytes 0 to 5 and leaves 6 and 7 zero.
        for (size_t at = 0; at < address.size() && count < 8; at += 3) {
            unsigned value = 0;
            if (std::sscanf(address.c_str() + at, "%2x", &value) != 1) {
                break;
            }
            bytes[count++] = static_cast<uint8_t>(value);
            nonZero = nonZero || value != 0;
        }
        if (count == 0 || !nonZero) {
            continue;
        }
        bestIndex = index;
        std::copy(bytes, bytes + 8, out);
    }
    return bestIndex != INT_MAX;
}

TEST(NetworkAddressTest, FirstNonLoopbackInterfaceByIndex)
{
    uint8_t expected[8] = {};
    const bool haveExpected = ExpectedFromSysfs(expected);

    // Preset to 1 to 8 so that an untouched buffer differs from one written with zeros, which the
    // else branch checks.
    uint8_t address[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const bool found = platform::FirstHardwareAddress(address);
    if (!std::filesystem::exists("/sys/class/net")) {
        GTEST_SKIP() << "no /sys/class/net to compare with";
    }
    ASSERT_EQ(found, haveExpected);
    if (found) {
        EXPECT_EQ(std::string(address, address + 8), std::string(expected, expected + 8));
    } else {
        EXPECT_EQ(std::string(address, address + 8), std::string("\1\2\3\4\5\6\7\10", 8));
    }
}

}  // namespace
