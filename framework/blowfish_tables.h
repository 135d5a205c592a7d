// Initial Blowfish state: the P-array and the four S-boxes, filled with the
// fractional hexadecimal digits of pi.
#pragma once

#include <cstdint>

extern const uint32_t kBlowfishInitialP[18];
extern const uint32_t kBlowfishInitialS[4][256];
