// TClock: a pausable millisecond clock on top of the platform timer. The
// window manager pauses the clock of a covered layer so that its timed tasks
// stand still. A new clock is paused at time 0 until its first Start.
#pragma once

#include <cstdint>

class TClock {
public:
    TClock() = default;
    virtual ~TClock() = default;

    // While paused the time at which it was paused; otherwise
    // base + (platform time - start) - time spent paused.
    uint32_t GetTime() const;

    // The clock reads `time` from now on; the paused state does not change.
    uint32_t SetTime(uint32_t time);

    // Runs a paused clock; a running one is left alone (result 0). The first
    // start sets the time to 0 (result 0); a later one continues from where
    // the clock was paused and returns how long it was paused.
    uint32_t Start();

    // Freezes the clock. Returns true when it was already paused.
    bool Pause();

    // Time 0, paused.
    void Stop();

    bool IsPaused() const { return m_paused; }

private:
    uint32_t RunningTime() const;

    bool m_paused = true;
    bool m_started = false;
    uint32_t m_startTime = 0;
    uint32_t m_baseTime = 0;
    uint32_t m_frozenTime = 0;
    uint32_t m_pausedTotal = 0;
};
