/*
 * Builds the machine identifier: GetMachineId takes the first interface's hardware address, or 8
 * random bytes when there is none, and MachineIdFromBytes folds neighbouring bytes into 16
 * letters.
 */
#include "framework/machine_id.h"

#include <cstring>
#include <random>

#include "platform/network_address.h"

TSharedString MachineIdFromBytes(const uint8_t bytes[8])
{
    uint8_t b[8];
    std::memcpy(b, bytes, sizeof(b));
    b[6] = b[3];
    b[7] = b[4];

    char text[16];
    for (int i = 0; i < 8; ++i) {
        // For i = 7 the pair wraps round to b7 and b0, so each byte takes part in two characters.
        const int x = b[i] ^ b[(i + 1) % 8];
        text[2 * i] = static_cast<char>(64 + (x & 31));
        text[2 * i + 1] = static_cast<char>(66 + i + (x >> 5));
    }
    return TSharedString(text, 16);
}

TSharedString GetMachineId()
{
    uint8_t bytes[8] = {};
    if (!platform::FirstHardwareAddress(bytes)) {
        std::random_device device;
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(device());
        }
    }
    return MachineIdFromBytes(bytes);
}
