// TSoundStream: one playing copy of a sound on the output. It owns a 2-second
// ring buffer of the audio device and a spooler that fills it half a buffer at
// a time (or, for a sound decoded whole, a buffer over its samples); the sound manager's maintenance pass services it
// (TSoundStream::Service) and the manager's playing list owns it. Without an audio device it plays silently on its
// clock and ends when the clock passes the sound's length (a looping stream never ends by itself).
//
// Every operation takes the sound manager's mutex.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/clock.h"
#include "platform/audio_mixer.h"
#include "render/sound/stream_spooler.h"

namespace platform {
class AudioDevice;
}  // namespace platform

class TSoundInstance;
class TSoundManager;
class TStreamNotify;

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
public:
    // Makes the stream and hands it to the manager's playing list (which owns
    // it from then on). A null manager makes a stream nobody services.
    static std::shared_ptr<TSoundStream> Create(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler,
                                                bool loop, int group, std::shared_ptr<TStreamNotify> target);
    // Closes the spooler, tells the notification target, releases the buffer.
    virtual ~TSoundStream();
    TSoundStream(const TSoundStream&) = delete;
    TSoundStream& operator=(const TSoundStream&) = delete;

    // Creates the device buffer of `seconds` of that format and fills its
    // first half. False when the manager has no device or the buffer cannot
    // be made; the stream then runs without one.
    bool CreateBuffer(int rate, int channels, int bits, float seconds);
    // Instead of a ring: a device buffer that plays the first `bytes` bytes
    // of 16-bit samples held elsewhere (a sound decoded whole), which the
    // buffer keeps alive. Nothing is filled or copied; the stream ends when
    // the buffer has played out. False as for CreateBuffer.
    bool CreateSharedBuffer(int rate, int channels, std::shared_ptr<const uint8_t> samples, uint32_t bytes);
    // Refills the half of the buffer that the play cursor has left (the first
    // half on the first fill); a shared buffer needs no filling. False once
    // the stream has ended.
    bool Service(bool firstFill);
    // Starts playing from the current position: looping ring, or once (a
    // stream that once plays once always does). While sound is switched off
    // the stream is marked paused by the switch instead. The clock restarts.
    void Play(bool once);
    void SetPaused(bool paused);
    // The global sound switch: a disabled stream pauses and is marked; an
    // enabled one resumes when it carries the mark.
    void SetEnabledState(bool disabled);
    // A hold of the output (TSoundHold): a stream that plays pauses and is
    // marked held; a release resumes it only while it carries the mark (its
    // owner pausing, resuming or stopping it in between takes the mark off).
    void SetHeld(bool held);
    // 0 to 1 (clamped), times the stream's level: -10,000 at 0, else
    // -(1 - v) x 5000 hundredths of a dB.
    void SetVolume(float volume);
    // A factor of the stream's own (0 to 1, clamped; 1 at creation) on every
    // volume it is given: music whose level is set by its player rather than
    // by a sound group. It takes effect with the next SetVolume.
    void SetLevel(float level);
    float GetLevel() const { return m_level; }
    // Stops the buffer and takes the stream out of the manager's playing list
    // (into the finished list when `moveToFinished`); the stream dies when
    // nobody else holds it.
    void Stop(bool moveToFinished);

    // The device volume that SetVolume gives.
    static int VolumeToDevice(float volume);

    int GetGroup() const { return m_group; }
    bool IsPaused() const { return m_paused; }
    bool IsPausedBySwitch() const { return m_pausedBySwitch; }
    bool IsHeld() const { return m_held; }
    bool IsPlayOnce() const { return m_playOnce; }
    bool IsLooping() const { return m_loop; }
    bool HasEnded() const { return m_ended; }
    bool HasBuffer() const { return m_buffer != nullptr; }
    bool HasSharedBuffer() const { return m_shared; }
    bool HasSpooler() const { return m_spooler != nullptr; }
    uint32_t GetBufferSize() const { return m_bufferSize; }
    float GetBufferLength() const { return m_bufferLength; }
    int GetLastFilledHalf() const { return m_lastFilled; }
    int64_t GetBytesToPlay() const { return m_bytesToPlay; }
    int GetDeviceVolume() const { return m_deviceVolume; }
    platform::SoundBuffer* GetBuffer() const { return m_buffer.get(); }
    const std::shared_ptr<TStreamNotify>& GetNotifyTarget() const { return m_target; }
    // The play time on the stream's clock, in milliseconds.
    uint32_t GetPlayTime() const { return m_clock.GetTime(); }

    std::shared_ptr<TSoundInstance> GetInstance() const { return m_instance.lock(); }
    void SetInstance(const std::shared_ptr<TSoundInstance>& instance) { m_instance = instance; }

private:
    friend class TSoundManager;
    // The manager is going away: the stream lets go of it and of its buffer.
    void ForgetManager();

    TSoundStream(TSoundManager* manager, std::unique_ptr<TStreamSpooler> spooler, bool loop, int group,
                 std::shared_ptr<TStreamNotify> target);
    // The output device, with the format filled in, when the manager has one
    // and the format is playable; null otherwise. The caller holds the lock.
    platform::AudioDevice* OutputFor(int rate, int channels, int bits, platform::SoundFormat* format);
    // Starts the buffer (or marks the stream paused by the switch).
    void StartPlaying(bool once);
    void CloseSpooler();

    TSoundManager* m_manager;
    std::unique_ptr<TStreamSpooler> m_spooler;
    std::shared_ptr<TStreamNotify> m_target;
    std::unique_ptr<platform::SoundBuffer> m_buffer;
    bool m_ended = false;
    bool m_playOnce = false;
    bool m_paused = false;
    bool m_pausedBySwitch = false;
    bool m_held = false;  // paused by a hold of the output
    bool m_loop;
    bool m_shared = false;     // the buffer plays samples held elsewhere
    bool m_playedOut = false;  // ... and has played them to the end
    uint32_t m_bufferSize = 0;
    float m_bufferLength = 0.0f;
    int64_t m_bytesToPlay = 0;
    int m_group;
    int m_lastFilled = 0;  // 0 none, 1 first half, 2 second half
    int m_deviceVolume = platform::kVolumeFull;
    float m_level = 1.0f;
    TClock m_clock;
    std::weak_ptr<TSoundInstance> m_instance;
};
