/*
 * Scales one draw by the range's width and keeps the top 32 bits.
 */
#include "tutor/random_int.h"

#include <cstdint>

#include "framework/random.h"

int RandomIntInRange(TRandom& generator, int lo, int hi)
{
    const uint64_t next = generator.Next();
    if (hi < lo)
        return lo;
    // At most 2^32, so the product stays below 2^64.
    const uint64_t width = static_cast<uint64_t>(static_cast<int64_t>(hi) - lo + 1);
    // With lo 1, hi 6 and next 2^31, width 6 gives offset 3 and result 4.
    const int64_t offset = static_cast<int64_t>((next * width) >> 32);
    return static_cast<int>(lo + offset);
}
