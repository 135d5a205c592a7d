// The hardware address of the machine's first network interface, from which
// the program forms its machine identifier.
#pragma once

#include <cstdint>

namespace platform {

// Writes the hardware address of the non-loopback interface with the lowest
// interface index that has one (all zero counts as none), zero-padded to 8
// bytes. Returns false, leaving `address` unchanged, when there is none.
bool FirstHardwareAddress(uint8_t address[8]);

}  // namespace platform
