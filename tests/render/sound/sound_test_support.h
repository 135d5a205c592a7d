// Helpers of the sound tests: a platform timer moved by hand, the tones the
// Ogg fixtures were made from, a spooler of known samples, a notification
// target that records what it is told, and a sound manager on a fake device.
#pragma once

#include <stdlib.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "framework/platform_timer.h"
#include "platform/fake_audio_device.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"
#include "render/sound/stream_spooler.h"

namespace sound_test {

// The platform timer reads a value the test moves.
class ManualTimer {
public:
    ManualTimer()
    {
        SetPlatformTimerSource([this] { return m_now.load(); });
    }
    ~ManualTimer() { SetPlatformTimerSource(nullptr); }
    ManualTimer(const ManualTimer&) = delete;
    ManualTimer& operator=(const ManualTimer&) = delete;

    void Advance(uint32_t ms) { m_now += ms; }
    uint32_t Now() const { return m_now; }

private:
    std::atomic<uint32_t> m_now{1000};
};

// Sample i of a channel of the fixture tones (see tests/data/sound/make_fixtures.sh).
inline int16_t ToneSample(int rate, int channel, int64_t i)
{
    const double frequency = channel == 0 ? 440.0 : 660.0;
    return static_cast<int16_t>(std::lround(12000.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
}

inline std::string Fixture(const std::string& name)
{
    return std::string(TOLVA_TEST_DATA) + "/sound/" + name;
}

// Mono 16-bit samples with a value of their own for every frame: frame i
// holds PatternSample(i). The data is `frames` long; Fill behaves as the
// sound spooler does (silence after the end, wrapping with loop).
inline int16_t PatternSample(int64_t frame)
{
    return static_cast<int16_t>(1 + frame % 30000);
}

class PatternSpooler : public TStreamSpooler {
public:
    PatternSpooler(int64_t frames, int rate, int* fills = nullptr) : m_frames(frames), m_rate(rate), m_fills(fills)
    {
    }

    bool Fill(int bytes, uint8_t* destination, int* written, bool loop) override
    {
        if (m_fills)
            ++*m_fills;
        std::memset(destination, 0, static_cast<size_t>(bytes));
        int16_t* out = reinterpret_cast<int16_t*>(destination);
        const int frames = bytes / 2;
        int done = 0;
        while (done < frames) {
            if (m_position >= m_frames) {
                if (!loop || m_frames == 0) {
                    *written = done * 2;
                    return false;
                }
                m_position = 0;
            }
            out[done++] = PatternSample(m_position++);
        }
        *written = bytes;
        return true;
    }
    void Seek(double seconds) override { m_position = static_cast<int64_t>(seconds * m_rate); }
    double GetLength() override { return static_cast<double>(m_frames) / m_rate; }

private:
    int64_t m_frames;
    int m_rate;
    int* m_fills;
    int64_t m_position = 0;
};

// Records the streams it is told of and the thread that told it.
class RecordingTarget : public TStreamNotify {
public:
    void Notify(TSoundStream* stream) override
    {
        notified.push_back(stream);
        thread = std::this_thread::get_id();
    }
    std::vector<TSoundStream*> notified;
    std::thread::id thread;
};

// A sound manager without its thread, on a fake device that the test steps.
struct FakeSoundSystem {
    explicit FakeSoundSystem(bool deviceOpens = true, int lookAheadFrames = 1024)
    {
        manager = std::make_unique<TSoundManager>(
            [this, deviceOpens, lookAheadFrames] {
                auto made = std::make_unique<platform::FakeAudioDevice>(lookAheadFrames, deviceOpens);
                device = made.get();
                return made;
            },
            false);
        initialized = manager->Init();
        if (!initialized)
            device = nullptr;  // the manager let go of the device that failed
    }

    platform::FakeAudioDevice* device = nullptr;
    std::unique_ptr<TSoundManager> manager;
    bool initialized = false;
};

// The mono frames of the buffer's ring (mono 16-bit buffers).
inline std::vector<int16_t> RingFrames(platform::SoundBuffer& buffer)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t size1 = 0;
    uint32_t size2 = 0;
    std::vector<int16_t> frames;
    if (!buffer.Lock(0, buffer.GetSize(), &part1, &size1, &part2, &size2))
        return frames;
    frames.resize(size1 / 2);
    std::memcpy(frames.data(), part1, size1);
    buffer.Unlock(part1, 0, part2, 0);
    return frames;
}

}  // namespace sound_test
