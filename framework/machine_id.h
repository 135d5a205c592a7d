// The machine identifier: 16 letters formed from the hardware address of the
// machine's first network interface, stored at start-up as the framework
// setting "computerid" and checked by the cheat-mode test.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"

// The identifier of this machine. Without a network interface that has a
// hardware address it is formed from 8 random bytes, and so changes from run
// to run.
TSharedString GetMachineId();

// The identifier formed from 8 address bytes b0..b7: b6 and b7 are replaced
// by b3 and b4; then for i from 0 to 7, with x = b(i) XOR b((i + 1) mod 8),
// the characters 64 + (x & 31) and 66 + i + (x >> 5). Even positions run from
// "@" to "_", odd ones from "B" to "P".
TSharedString MachineIdFromBytes(const uint8_t bytes[8]);
