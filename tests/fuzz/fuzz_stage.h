// The end of a fuzz target's stage when the fuzzer, not the corpus driver,
// runs it.
#pragma once

#include <cstdlib>

namespace fuzz_support {

// The corpus driver ends a run with a last call without data; the fuzzer ends
// it by leaving the program. Set up once the stage is built, the take-down
// then runs before the objects made while it was built (the file system's
// state, the caches) are destroyed, so the stage goes, and its folders with
// it, while what it uses still stands.
inline void TakeDownAtExit(void (*takeDown)())
{
    if (std::atexit(takeDown) != 0)
        std::abort();
}

}  // namespace fuzz_support
