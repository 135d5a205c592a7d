/*
 * Stands in for a sound device by mixing only when a test calls Advance or AdvanceMs. The mixer is
 * driven in periods no longer than the look-ahead, and stopping or starting the output flips a
 * running flag that Advance checks and bumps counters that tests read.
 */
#include "platform/fake_audio_device.h"

#include <algorithm>

namespace platform {

// The period is at least 1 frame so that Advance always makes progress.
FakeAudioDevice::FakeAudioDevice(int lookAheadFrames, bool open) : m_open(open), m_period(std::max(lookAheadFrames, 1))
{
    m_mixer->SetLookAhead(std::max(lookAheadFrames, 0));
}

FakeAudioDevice::~FakeAudioDevice()
{
    StopWaking();
}

void FakeAudioDevice::StopOutput()
{
    // The hook runs while the output still counts as running.
    if (m_whileStopping)
        m_whileStopping();
    m_running = false;
    ++m_stops;
}

bool FakeAudioDevice::StartOutput()
{
    m_running = true;
    ++m_starts;
    return true;
}

void FakeAudioDevice::Advance(int frames)
{
    // A stopped output mixes nothing; the remaining frames are dropped, not saved for later.
    while (m_running && frames > 0) {
        const int now = std::min(frames, m_period);
        m_block.resize(static_cast<size_t>(now) * kMixChannels);
        m_mixer->Mix(m_block.data(), now);
        if (m_capture)
            m_captured.insert(m_captured.end(), m_block.begin(), m_block.end());
        frames -= now;
    }
}

void FakeAudioDevice::AdvanceMs(int milliseconds)
{
    // E.g. 10 ms at 44100 frames a second gives 441 frames; the 64-bit product cannot overflow.
    Advance(static_cast<int>(static_cast<int64_t>(milliseconds) * m_mixer->GetOutputRate() / 1000));
}

}  // namespace platform
