// The end of a fuzz target's stage when the fuzzer, not the corpus driver,
// runs it.
#pragma once

#include <cstdint>
#include <cstdlib>

namespace fuzz_support {

// The corpus driver ends a run with a last call without data; the fuzzer ends
// it by leaving the program, and the objects the program makes as inputs first
// need them (the file system's state, the caches) are destroyed then, the
// newest first. Called at the start of each input once the stage stands, this
// sets up the stage's take-down again at the 2nd, 4th, 8th... input: the
// latest set up runs first at exit, before the objects made in the inputs
// before it go, so the stage and its folders go while what they use stands.
// A take-down finds the stage gone when a later one has run.
inline void TakeDownAtExit(void (*takeDown)())
{
    static uint64_t inputs = 0;
    static uint64_t next = 2;
    if (++inputs < next)
        return;
    next *= 2;
    if (std::atexit(takeDown) != 0)
        std::abort();
}

}  // namespace fuzz_support
