// The sound output: a mixer (platform/audio_mixer.h) and whatever drains it.
// The real device is SDL's audio output at 44,100 Hz stereo 16-bit, whose
// callback runs the mixer; FakeAudioDevice (platform/fake_audio_device.h) lets
// tests move time by hand. A device that could not be opened stays usable:
// it reports IsOpen false and creates no buffers, so callers take their silent
// path.
#pragma once

#include <memory>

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

protected:
    AudioDevice();
    std::shared_ptr<Mixer> m_mixer;
};

// The output of SDL: the output format and a 1,024-frame period. The
// callback only takes the mixer's lock.
class SdlAudioDevice : public AudioDevice {
public:
    static constexpr int kPeriodFrames = 1024;

    SdlAudioDevice();
    ~SdlAudioDevice() override;

    // Starts SDL's audio subsystem and the output; false (the device stays
    // closed) when that fails. Calling it again on an open device does nothing.
    bool Open();
    void Close();
    bool IsOpen() const override { return m_device != 0; }

private:
    static void Callback(void* userdata, unsigned char* stream, int length);

    unsigned m_device = 0;  // SDL_AudioDeviceID, 0 while closed
    bool m_subsystem = false;
};

// Opens SDL's output; a device that failed to open is returned all the same.
std::unique_ptr<AudioDevice> OpenAudioDevice();

}  // namespace platform
