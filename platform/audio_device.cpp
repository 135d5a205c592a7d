#include "platform/audio_device.h"

#include <SDL.h>

namespace platform {

AudioDevice::AudioDevice() : m_mixer(std::make_shared<Mixer>(kMixRate))
{
}

AudioDevice::~AudioDevice() = default;

std::unique_ptr<SoundBuffer> AudioDevice::CreateBuffer(const SoundFormat& format, uint32_t bytes)
{
    if (!IsOpen())
        return nullptr;
    return m_mixer->CreateBuffer(format, bytes);
}

std::unique_ptr<SoundBuffer> AudioDevice::CreateSharedBuffer(const SoundFormat& format,
                                                             std::shared_ptr<const uint8_t> samples, uint32_t bytes)
{
    if (!IsOpen())
        return nullptr;
    return m_mixer->CreateSharedBuffer(format, std::move(samples), bytes);
}

SdlAudioDevice::SdlAudioDevice() = default;

SdlAudioDevice::~SdlAudioDevice()
{
    Close();
}

bool SdlAudioDevice::Open()
{
    if (m_device != 0)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    m_subsystem = true;

    SDL_AudioSpec wanted{};
    wanted.freq = kMixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = kMixChannels;
    wanted.samples = kPeriodFrames;
    wanted.callback = &SdlAudioDevice::Callback;
    wanted.userdata = m_mixer.get();
    SDL_AudioSpec obtained{};
    // No format changes allowed: SDL converts to the hardware's format itself.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
        return false;
    }
    m_device = device;
    m_mixer->SetLookAhead(obtained.samples > 0 ? obtained.samples : kPeriodFrames);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioDevice::Close()
{
    if (m_device != 0) {
        // Waits for a callback in progress; none runs afterwards.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
}

void SdlAudioDevice::Callback(void* userdata, unsigned char* stream, int length)
{
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<int16_t*>(stream),
                                       length / (kMixChannels * static_cast<int>(sizeof(int16_t))));
}

std::unique_ptr<AudioDevice> OpenAudioDevice()
{
    auto device = std::make_unique<SdlAudioDevice>();
    device->Open();
    return device;
}

}  // namespace platform
