// RandomIntInRange against an independent computation on the standard
// library's Mersenne Twister, seeded alike, for widths from 1 to 2^32 - 1 and
// the widest range.
#include "tutor/random_int.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "framework/random.h"

namespace {

TEST(RandomIntInRange, DrawsLikeTheGeneratorScaledToTheWidth)
{
    struct Case {
        int lo;
        int hi;
    };
    const Case cases[] = {
        {0, 0},
        {7, 7},
        {0, 1},
        {-3, 3},
        {1, 6},
        {0, 99},
        {-1000, 1000},
        {0, INT_MAX},
        {INT_MIN, -1},
        {INT_MIN, INT_MAX - 1},
        {INT_MIN + 1, INT_MAX},
        {INT_MIN, INT_MAX},
        {INT_MAX - 1, INT_MAX},
        {INT_MIN, INT_MIN + 1},
    };
    for (const Case& c : cases) {
        TRandom generator;
        // Both generators are seeded alike, with the seed varied by lo so each case draws a
        // different stream. The test relies on TRandom producing the same 32-bit outputs as
        // std::mt19937 for the same seed.
        generator.Seed(5489u + static_cast<uint32_t>(c.lo));
        std::mt19937 reference(5489u + static_cast<uint32_t>(c.lo));
        // The width is computed in long double because hi - lo + 1 overflows int; for INT_MIN to
        // INT_MAX it is 2^32.
        const long double width = static_cast<long double>(c.hi) - c.lo + 1;
        for (int i = 0; i < 2000; ++i) {
            // u x width is exact in a long double's 64-bit mantissa.
            const long double u = static_cast<long double>(reference()) / 4294967296.0L;
            // The expected draw is lo plus the floor of the output scaled to [0, 1), times the
            // width. For example, 0 to 99 with output 2^31 gives 0 + floor(0.5 x 100) = 50.
            const long double expected = c.lo + std::floor(u * width);
            const int drawn = RandomIntInRange(generator, c.lo, c.hi);
            ASSERT_EQ(static_cast<long double>(drawn), expected) << c.lo << ".." << c.hi << " draw " << i;
            ASSERT_GE(drawn, c.lo);
            ASSERT_LE(drawn, c.hi);
        }
    }
}

TEST(RandomIntInRange, HiBelowLoGivesLoAndStillDraws)
{
    TRandom generator;
    TRandom twin;
    // Each call with hi below lo returns lo but still uses one draw, so the generator stays in
    // step with a twin advanced once per call.
    for (const auto& [lo, hi] : {std::pair{5, 4}, std::pair{INT_MAX, INT_MIN}, std::pair{0, -1}}) {
        EXPECT_EQ(RandomIntInRange(generator, lo, hi), lo);
        twin.Next();
    }
    EXPECT_EQ(generator.Next(), twin.Next());
}

}  // namespace
