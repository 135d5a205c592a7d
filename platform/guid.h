// Random identifiers from the kernel's random source.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills the buffer with random bytes (getrandom); false when the system
// cannot give them.
bool FillRandomBytes(void* buffer, size_t size);

// A random (version 4, RFC 4122 variant) GUID as 16 bytes: data1 (32 bits),
// data2 and data3 (16 bits each) as numbers, then the 8 bytes of data4.
// Without the system's random source the bytes come from the clock and the
// process id, so two GUIDs still differ.
struct GuidParts {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};
};
GuidParts NewGuid();

}  // namespace platform
