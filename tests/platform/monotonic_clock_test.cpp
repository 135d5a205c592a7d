/*
 * Checks that MonotonicMilliseconds advances at least as far as a 20 ms sleep, allowing one
 * millisecond for rounding.
 */
#include "platform/monotonic_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

TEST(MonotonicClockTest, AdvancesWithRealTime)
{
    const uint64_t before = platform::MonotonicMilliseconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t after = platform::MonotonicMilliseconds();
    EXPECT_GE(after - before, 19u);
}
