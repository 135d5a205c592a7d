// A millisecond clock that never goes backwards (unaffected by changes of the
// wall-clock time).
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds since an arbitrary fixed point (the system's boot).
uint64_t MonotonicMilliseconds();

}  // namespace platform
