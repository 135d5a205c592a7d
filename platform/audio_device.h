// The sound output: a mixer (platform/audio_mixer.h) and whatever drains it.
// The real device is SDL's audio output at 44,100 Hz stereo 16-bit, whose
// callback runs the mixer; FakeAudioDevice (platform/fake_audio_device.h) lets
// tests move time by hand. A device that could not be opened stays usable:
// it reports IsOpen false and creates no buffers, so callers take their silent
// path.
//
// An open output sleeps while nothing plays: its owner calls SleepWhenSilent
// when voices may have ended, and the output stops when no voice plays (SDL's
// device is closed, for a paused one keeps SDL's thread mixing silence). A
// buffer told to play starts it again at once, on the thread that told it,
// before anything of the sound was mixed: no sound loses its start, and a
// voice that starts while the output stops starts it again.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "platform/audio_mixer.h"

namespace platform {

class AudioDevice {
public:
    virtual ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // True while output runs (or, for the fake device, can be stepped).
    virtual bool IsOpen() const = 0;

    // A secondary buffer mixed into the output; null when the device is not
    // open or the mixer refuses the format or size.
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, uint32_t bytes);
    // A buffer that plays samples held elsewhere (Mixer::CreateSharedBuffer).
    std::unique_ptr<SoundBuffer> CreateSharedBuffer(const SoundFormat& format, std::shared_ptr<const uint8_t> samples,
                                                    uint32_t bytes);

    Mixer& GetMixer() { return *m_mixer; }

    // Stops the output when no voice plays; nothing when it is not open.
    // True when the output sleeps afterwards.
    bool SleepWhenSilent();
    // True while the output is stopped for want of anything to play.
    bool IsAsleep() const;

protected:
    AudioDevice();
    // What drains the mixer: stopped when the output falls asleep, started
    // when a voice wakes it (false: it could not start; the next voice
    // tries again). Called one at a time.
    virtual void StopOutput() = 0;
    virtual bool StartOutput() = 0;
    // Voices no longer wake the output: called first by the destructor of a
    // device whose StartOutput must not run any more.
    void StopWaking();
    // Runs `change` (an opening or a closing of the output) with the sleeping
    // state held; the output is awake afterwards.
    template <typename Change> void ChangeOutput(Change change)
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        change();
        m_asleep = false;
    }

    std::shared_ptr<Mixer> m_mixer;

private:
    void Wake();
    void WakeLocked();

    // Guards the sleeping state and the stop and start of the output.
    mutable std::mutex m_stateMutex;
    bool m_asleep = false;
    // A voice started while the state was taken: whoever holds it looks.
    std::atomic<bool> m_wakeWanted{false};
};

// The output of SDL: the output format and a 1,024-frame period. The
// callback only takes the mixer's lock. Asleep, the device is closed (SDL's
// audio subsystem stays up): closing waits for SDL's thread, some tens of
// milliseconds, and opening again takes well under a period.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kPeriodFrames = 1024;

    SdlAudioDevice();
    ~SdlAudioDevice() override;

    // Starts SDL's audio subsystem and the output; false (the device stays
    // closed) when that fails. Calling it again on an open device does nothing.
    bool Open();
    void Close();
    bool IsOpen() const override { return m_open; }

protected:
    void StopOutput() override;
    bool StartOutput() override;

private:
    static void Callback(void* userdata, unsigned char* stream, int length);
    // Opens SDL's device and starts it; false when SDL refuses.
    bool OpenDevice();

    unsigned m_device = 0;  // SDL_AudioDeviceID, 0 while closed or asleep
    bool m_open = false;
    bool m_subsystem = false;
};

// Opens SDL's output; a device that failed to open is returned all the same.
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace platform
