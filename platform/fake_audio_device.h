// A sound output for tests and benchmarks: nothing plays by itself; Advance
// mixes a number of output frames, which moves every playing buffer's cursors,
// and keeps what was mixed for inspection. Asleep (AudioDevice::
// SleepWhenSilent) it mixes nothing, as a closed device runs no callback, and
// it counts how often it stopped and started.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/audio_device.h"

namespace platform {

class FakeAudioDevice : public AudioDevice {
public:
    // `lookAheadFrames`: the period the write cursors run ahead by. A device
    // made with `open` false behaves as one that failed to open.
    explicit FakeAudioDevice(int lookAheadFrames = 1024, bool open = true);
    ~FakeAudioDevice() override;

    bool IsOpen() const override { return m_open; }

    // Mixes `frames` output frames (any number; the mixer runs in periods of
    // at most the look-ahead, as a real device would) and keeps them when
    // capture is on.
    void Advance(int frames);
    // Advances by a time in milliseconds (rounded down to whole frames).
    void AdvanceMs(int milliseconds);

    void SetCapture(bool capture) { m_capture = capture; }
    // The frames mixed while capture was on: interleaved stereo samples.
    const std::vector<int16_t>& GetCaptured() const { return m_captured; }
    void ClearCaptured() { m_captured.clear(); }

    // Times the output stopped and started again.
    int GetStops() const { return m_stops; }
    int GetStarts() const { return m_starts; }
    // Run while the output stops, with the sleeping state held: what another
    // thread does at that moment.
    void SetWhileStopping(std::function<void()> action) { m_whileStopping = std::move(action); }

protected:
    void StopOutput() override;
    bool StartOutput() override;

private:
    bool m_open;
    // Atomic: a manager's thread may stop the output while a test reads.
    std::atomic<bool> m_running{true};
    std::atomic<int> m_stops{0};
    std::atomic<int> m_starts{0};
    std::function<void()> m_whileStopping;
    bool m_capture = false;
    int m_period;
    std::vector<int16_t> m_block;
    std::vector<int16_t> m_captured;
};

}  // namespace platform
