#include "framework/platform_timer.h"

#include <atomic>

#include "platform/monotonic_clock.h"

namespace {

// 0 until the timer has been started; the system clock counts from boot, so a
// real start time is never 0.
std::atomic<uint64_t> g_startTime{0};

std::function<uint32_t()>& Source()
{
    static std::function<uint32_t()> source;
    return source;
}

uint64_t StartTime()
{
    uint64_t start = g_startTime.load(std::memory_order_acquire);
    if (start == 0) {
        uint64_t now = platform::MonotonicMilliseconds();
        if (now == 0) {
            now = 1;
        }
        // Another thread may have started it meanwhile; its value wins.
        if (!g_startTime.compare_exchange_strong(start, now, std::memory_order_acq_rel)) {
            return start;
        }
        return now;
    }
    return start;
}

}  // namespace

uint32_t GetPlatformTimer()
{
    const auto& source = Source();
    if (source) {
        return source();
    }
    const uint64_t start = StartTime();
    return static_cast<uint32_t>(platform::MonotonicMilliseconds() - start);
}

void RestartPlatformTimer()
{
    uint64_t now = platform::MonotonicMilliseconds();
    if (now == 0) {
        now = 1;
    }
    g_startTime.store(now, std::memory_order_release);
}

void SetPlatformTimerSource(std::function<uint32_t()> source)
{
    Source() = std::move(source);
}
