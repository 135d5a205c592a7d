// The platform's millisecond clock: unsigned 32-bit milliseconds since the
// timer was started, wrapping after 2^32 ms. Clocks and timed tasks read it;
// compare its values by wrap-safe differences.
#pragma once

#include <cstdint>
#include <functional>

// The current time: the monotonic system clock minus the start time, or the
// replacement source when one is set.
uint32_t GetPlatformTimer();

// Makes the present the timer's zero (the platform records its start time
// when it is built). The timer also starts by itself on first use.
void RestartPlatformTimer();

// Replaces the time source (tests drive time by hand); an empty function
// brings back the system clock. Set it before other threads read the timer.
void SetPlatformTimerSource(std::function<uint32_t()> source);
