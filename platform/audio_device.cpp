#include "platform/audio_device.h"

#include <SDL.h>

namespace platform {

AudioDevice::AudioDevice() : m_mixer(std::make_shared<Mixer>(kMixRate))
{
    m_mixer->SetStartWatch([this] { Wake(); });
}

AudioDevice::~AudioDevice()
{
    StopWaking();
}

void AudioDevice::StopWaking()
{
    m_mixer->SetStartWatch(nullptr);
}

bool AudioDevice::SleepWhenSilent()
{
    {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        if (!IsOpen())
            return false;
        // A voice that wanted the output before this look plays already, and
        // is seen; one that starts after it tells again.
        m_wakeWanted = false;
        if (!m_asleep && m_mixer->GetPlayingCount() == 0) {
            StopOutput();
            m_asleep = true;
        }
    }
    // A voice that started while the output stopped could not take the
    // state: it is woken here.
    if (m_wakeWanted.exchange(false)) {
        std::lock_guard<std::mutex> lock(m_stateMutex);
        WakeLocked();
    }
    return IsAsleep();
}

bool AudioDevice::IsAsleep() const
{
    std::lock_guard<std::mutex> lock(m_stateMutex);
    return m_asleep;
}

void AudioDevice::Wake()
{
    // Told first, then looked at: a SleepWhenSilent that holds the state
    // meanwhile looks once it is done, and the voice never waits for it.
    m_wakeWanted = true;
    std::unique_lock<std::mutex> lock(m_stateMutex, std::try_to_lock);
    if (lock.owns_lock())
        WakeLocked();
}

void AudioDevice::WakeLocked()
{
    m_wakeWanted = false;
    if (m_asleep && StartOutput())
        m_asleep = false;
}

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
    StopWaking();
    Close();
}

bool SdlAudioDevice::Open()
{
    ChangeOutput([this] {
        if (m_open || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return;
        m_subsystem = true;
        if (!OpenDevice()) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
            return;
        }
        m_open = true;
    });
    return m_open;
}

bool SdlAudioDevice::OpenDevice()
{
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
    if (device == 0)
        return false;
    m_device = device;
    m_mixer->SetLookAhead(obtained.samples > 0 ? obtained.samples : kPeriodFrames);
    SDL_PauseAudioDevice(device, 0);
    return true;
}

void SdlAudioDevice::StopOutput()
{
    // Waits for a callback in progress; none runs afterwards.
    SDL_CloseAudioDevice(m_device);
    m_device = 0;
}

bool SdlAudioDevice::StartOutput()
{
    return OpenDevice();
}

void SdlAudioDevice::Close()
{
    ChangeOutput([this] {
        m_open = false;
        if (m_device != 0)
            StopOutput();
        if (m_subsystem) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            m_subsystem = false;
        }
    });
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
