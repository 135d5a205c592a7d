#include "render/sound/sound_stream.h"

#include <algorithm>
#include <cstring>

#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"

std::shared_ptr<TSoundStream> TSoundStream::Create(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler,
                                                   bool loop, int group, std::shared_ptr<TStreamNotify> target)
{
    std::shared_ptr<TSoundStream> stream(new TSoundStream(manager, std::move(spooler), loop, group, std::move(target)));
    if (manager)
        manager->AddStream(stream);
    return stream;
}

TSoundStream::TSoundStream(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler, bool loop, int group,
                           std::shared_ptr<TStreamNotify> target)
    : m_manager(manager), m_spooler(std::move(spooler)), m_target(std::move(target)), m_loop(loop), m_group(group)
{
}

TSoundStream::~TSoundStream()
{
    CloseSpooler();
    if (m_target)
        m_target->Notify(this);
    if (m_buffer)
        m_buffer->Stop();
    m_buffer.reset();
}

void TSoundStream::ForgetManager()
{
    if (m_buffer)
        m_buffer->Stop();
    m_buffer.reset();
    m_shared = false;
    m_manager = nullptr;
}

void TSoundStream::CloseSpooler()
{
    if (m_spooler) {
        m_spooler->Close();
        m_spooler.reset();
    }
}

platform::AudioDevice* TSoundStream::OutputFor(int rate, int channels, int bits, platform::SoundFormat* format)
{
    if (!m_manager || !m_manager->EnsureOutput() || !m_manager->GetDevice())
        return nullptr;
    format->rate = rate;
    format->channels = channels;
    format->bits = bits;
    return format->IsPlayable() ? m_manager->GetDevice() : nullptr;
}

bool TSoundStream::CreateBuffer(int rate, int channels, int bits, float seconds)
{
    TSoundLock lock(m_manager);
    platform::SoundFormat format;
    platform::AudioDevice* device = OutputFor(rate, channels, bits, &format);
    if (!device || !(seconds > 0.0f))
        return false;

    // Whole bytes, then a multiple of 8 (so that each half holds whole frames).
    const double exact = static_cast<double>(format.BytesPerSecond()) * seconds + 0.5;
    uint64_t size = exact >= static_cast<double>(platform::kMaxBufferBytes) ? platform::kMaxBufferBytes
                                                                            : static_cast<uint64_t>(exact);
    size = (size + 7) & ~static_cast<uint64_t>(7);
    if (size == 0)
        size = 4;
    size = std::min<uint64_t>(size, platform::kMaxBufferBytes & ~static_cast<uint64_t>(7));

    std::unique_ptr<platform::SoundBuffer> buffer = device->CreateBuffer(format, static_cast<uint32_t>(size));
    if (!buffer)
        return false;
    m_buffer = std::move(buffer);
    m_bufferSize = static_cast<uint32_t>(size);
    m_bufferLength = static_cast<float>(static_cast<double>(size) / format.BytesPerSecond());
    m_bytesToPlay = m_bufferSize;
    m_ended = false;
    m_lastFilled = 0;
    Service(true);
    return true;
}

bool TSoundStream::CreateSharedBuffer(int rate, int channels, std::shared_ptr<const uint8_t> samples, uint32_t bytes)
{
    TSoundLock lock(m_manager);
    platform::SoundFormat format;
    platform::AudioDevice* device = OutputFor(rate, channels, 16, &format);
    if (!device)
        return false;
    bytes -= bytes % static_cast<uint32_t>(format.BlockAlign());  // whole frames
    std::unique_ptr<platform::SoundBuffer> buffer = device->CreateSharedBuffer(format, std::move(samples), bytes);
    if (!buffer)
        return false;
    m_buffer = std::move(buffer);
    m_shared = true;
    m_bufferSize = bytes;
    m_bufferLength = static_cast<float>(static_cast<double>(bytes) / format.BytesPerSecond());
    m_bytesToPlay = bytes;
    m_ended = true;  // every byte is in the buffer
    m_lastFilled = 0;
    CloseSpooler();
    return true;
}

bool TSoundStream::Service(bool firstFill)
{
    TSoundLock lock(m_manager);
    if (m_shared && m_buffer) {
        // Played out once the buffer stops by itself; a paused one waits.
        return !m_playedOut && (m_paused || m_buffer->IsPlaying());
    }
    if (!m_buffer) {
        // No device: the stream plays on its clock. A looping stream never
        // runs out; the others end once the clock passes the sound's length.
        if (m_spooler && !m_loop)
            return !(m_spooler->GetLength() < m_clock.GetTime() / 1000.0);
        return true;
    }

    uint32_t play = 0;
    uint32_t write = 0;
    m_buffer->GetCursors(&play, &write);
    const uint32_t half = m_bufferSize / 2;
    int chosen;
    if (firstFill)
        chosen = 1;
    else if (write < half)
        chosen = 2;
    else if (play > half)
        chosen = 1;
    else
        return true;  // the write cursor is ahead of the middle but the play cursor is not: wait

    if (chosen == m_lastFilled) {
        // A buffer played once has played out when the play cursor reaches the write cursor.
        if (m_playOnce && play >= write)
            return false;
        return true;
    }
    m_lastFilled = chosen;
    if (m_ended) {
        m_bytesToPlay -= half;
        if (m_bytesToPlay < 1) {
            m_buffer->Stop();
            CloseSpooler();
            return false;
        }
    }

    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t size1 = 0;
    uint32_t size2 = 0;
    // The spooler writes the whole half (silence after the data).
    if (!m_buffer->LockToOverwrite(chosen == 1 ? 0 : half, half, &part1, &size1, &part2, &size2))
        return false;
    int written = 0;
    bool more = false;
    if (m_spooler)
        more = m_spooler->Fill(static_cast<int>(size1), static_cast<uint8_t*>(part1), &written, m_loop);
    else
        std::memset(part1, 0, size1);
    m_ended = !more;
    m_buffer->Unlock(part1, size1, part2, size2);
    return true;
}

void TSoundStream::StartPlaying(bool once)
{
    if (once)
        m_playOnce = true;
    if (m_buffer && m_manager)
        SetVolume(m_manager->GetVolume(m_group));
    if (!m_manager || m_manager->IsEnabled()) {
        if (m_buffer && !m_playedOut)
            m_buffer->Play(!m_playOnce);
    } else {
        m_paused = true;
        m_pausedBySwitch = true;
    }
}

void TSoundStream::Play(bool once)
{
    TSoundLock lock(m_manager);
    m_playedOut = false;
    StartPlaying(once);
    m_clock.Stop();
    m_clock.Start();
    // A stream that sound switched off holds on its clock as well.
    if (m_paused)
        m_clock.Pause();
}

void TSoundStream::SetPaused(bool paused)
{
    TSoundLock lock(m_manager);
    m_held = false;
    if (paused) {
        // A shared buffer that stopped by itself has played out: resuming
        // must not play it again from its start.
        if (m_shared && m_buffer && !m_paused && !m_buffer->IsPlaying())
            m_playedOut = true;
        m_paused = true;
        if (m_buffer)
            m_buffer->Stop();
        m_pausedBySwitch = false;
        m_clock.Pause();
    } else {
        m_paused = false;
        // The buffer resumes where it stopped; the clock goes on from where
        // it was paused.
        StartPlaying(m_playOnce);
        if (m_paused)
            m_clock.Pause();
        else
            m_clock.Start();
    }
}

void TSoundStream::SetEnabledState(bool disabled)
{
    TSoundLock lock(m_manager);
    if (disabled && !m_paused) {
        SetPaused(true);
        m_pausedBySwitch = true;
    } else if (!disabled && m_pausedBySwitch) {
        SetPaused(false);
        m_pausedBySwitch = false;
    }
}

void TSoundStream::SetHeld(bool held)
{
    TSoundLock lock(m_manager);
    if (held && !m_paused) {
        SetPaused(true);
        m_held = true;
    } else if (!held && m_held) {
        SetPaused(false);
    }
}

int TSoundStream::VolumeToDevice(float volume)
{
    // Not above 0 (NaN included): silence.
    if (!(volume > 0.0f))
        return platform::kVolumeSilent;
    volume = std::min(volume, 1.0f);
    return static_cast<int>(-(1.0f - volume) * 5000.0f);
}

void TSoundStream::SetVolume(float volume)
{
    TSoundLock lock(m_manager);
    // Not above 0 (NaN included) stays silence whatever the level.
    if (volume > 1.0f)
        volume = 1.0f;
    m_deviceVolume = VolumeToDevice(volume * m_level);
    if (m_buffer)
        m_buffer->SetVolume(m_deviceVolume);
}

void TSoundStream::SetLevel(float level)
{
    TSoundLock lock(m_manager);
    m_level = level > 0.0f ? std::min(level, 1.0f) : 0.0f;
}

void TSoundStream::Stop(bool moveToFinished)
{
    TSoundLock lock(m_manager);
    // The manager's list may hold the last reference: keep the stream alive
    // until this call is done (and released under the lock).
    std::shared_ptr<TSoundStream> self = shared_from_this();
    m_held = false;
    if (m_buffer)
        m_buffer->Stop();
    if (m_manager) {
        if (moveToFinished)
            m_manager->MoveToFinished(this);
        else
            m_manager->RemoveStream(this);
    }
}
