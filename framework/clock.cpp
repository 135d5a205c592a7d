/*
 * Keeps the reading as an offset from the platform timer: RunningTime adds the elapsed time since
 * the start stamp to the base and subtracts all paused time, Pause stores a frozen copy, and Start
 * folds each pause's length into the total.
 */
#include "framework/clock.h"

#include "framework/platform_timer.h"

// All arithmetic is unsigned 32-bit and wraps with the platform timer.
uint32_t TClock::RunningTime() const
{
    return m_baseTime + (GetPlatformTimer() - m_startTime) - m_pausedTotal;
}

uint32_t TClock::GetTime() const
{
    return m_paused ? m_frozenTime : RunningTime();
}

uint32_t TClock::SetTime(uint32_t time)
{
    // Restarting from now with no paused total makes RunningTime read `time` at once; the frozen
    // copy lets a paused clock read it too.
    m_startTime = GetPlatformTimer();
    m_baseTime = time;
    m_frozenTime = time;
    m_pausedTotal = 0;
    return time;
}

uint32_t TClock::Start()
{
    if (!m_paused) {
        return 0;
    }
    m_paused = false;
    if (!m_started) {
        m_started = true;
        SetTime(0);
        return 0;
    }
    // RunningTime still counts this pause, so it exceeds the frozen time by the pause's length:
    // frozen at 500, now 800, gives 300, and the clock reads 500 again.
    const uint32_t pausedFor = RunningTime() - m_frozenTime;
    m_pausedTotal += pausedFor;
    return pausedFor;
}

bool TClock::Pause()
{
    if (m_paused) {
        return true;
    }
    m_frozenTime = RunningTime();
    m_paused = true;
    return false;
}

void TClock::Stop()
{
    SetTime(0);
    m_paused = true;
}
