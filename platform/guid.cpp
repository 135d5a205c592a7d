/*
 * Fills buffers from the kernel's getrandom call and builds a GUID from sixteen such bytes. When
 * getrandom fails, the bytes come instead from a counter, the monotonic clock and the process id.
 * The version and variant bits are then forced, and the first eight bytes are read big-endian into
 * data1 to data3.
 */
#include "platform/guid.h"

#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/monotonic_clock.h"

namespace platform {

bool FillRandomBytes(void* buffer, size_t size)
{
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    // getrandom may return fewer bytes than asked, so the loop asks again for the rest. An
    // interrupted call is retried, and any other error gives false.
    while (done < size) {
        ssize_t got = getrandom(bytes + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

GuidParts NewGuid()
{
    uint8_t bytes[16];
    if (!FillRandomBytes(bytes, sizeof bytes)) {
        // A unique fallback: a counter, the clock and the process id mixed.
        static std::atomic<uint64_t> counter{0};
        uint64_t a = MonotonicMilliseconds() * 0x9E3779B97F4A7C15ull ^ counter.fetch_add(1);
        uint64_t b = (static_cast<uint64_t>(getpid()) << 32) ^ (a * 0xBF58476D1CE4E5B9ull);
        std::memcpy(bytes, &a, 8);
        std::memcpy(bytes + 8, &b, 8);
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    GuidParts guid;
    // Byte 0 is the most significant, so the same bytes give the same numbers on any byte order.
    guid.data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    guid.data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    guid.data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    std::memcpy(guid.data4, bytes + 8, 8);
    return guid;
}

}  // namespace platform
