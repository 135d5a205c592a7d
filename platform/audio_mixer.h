// The software mixer behind the sound output: secondary sound buffers that
// behave like the ring buffers of a hardware sound API, mixed into one stream
// of 44,100 Hz stereo 16-bit samples.
//
// A SoundBuffer holds 16-bit PCM, mono or stereo, at its own rate. It is a
// ring: Lock hands out the bytes of a range in one or two parts (two when the
// range runs past the end and wraps to the start), Unlock writes them into the
// ring. Play starts it from its current position, looping or once; Stop keeps
// the position. The play cursor is the next byte the mixer will read; the
// write cursor lies the mixer's look-ahead (one device period of the buffer's
// own data) beyond it, and data may safely be written only from there on. A
// buffer played once stops by itself at its end and then reports both cursors
// at 0. Volumes are hundredths of a decibel, -10,000 (silent) to 0 (full).
//
// The mixer resamples each buffer to the output rate by linear interpolation,
// spreads mono over both channels, sums in 32 bits and clamps the sum to 16
// bits. Everything the mixing reads is guarded by the mixer's own mutex, which
// is the only lock the audio callback takes; Lock/Unlock copy through a
// private staging area so that writers never touch memory the callback reads.
//
// A sound played on every key makes and lets go of a buffer each time. The
// mixer keeps the storage of buffers let go (their rings and staging areas,
// a few megabytes at most) and hands it to the next buffers, cleared, so a
// new buffer costs the clearing of memory already at hand: fresh pages cost
// far more to touch the first time than the sound they hold. A sound decoded
// whole needs no ring at all: a shared buffer plays the decoded samples where
// they lie, and costs neither memory nor a copy.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

constexpr int kMixRate = 44100;
constexpr int kMixChannels = 2;
constexpr int kVolumeSilent = -10000;  // hundredths of a decibel
constexpr int kVolumeFull = 0;
constexpr int kFixedGainOne = 65536;  // gain 1.0 in the mixer's fixed point
// The largest buffer the mixer accepts, in bytes.
constexpr uint32_t kMaxBufferBytes = 0x0FFFFFFF;

// The sample format of a buffer.
struct SoundFormat {
    int rate = 0;      // frames per second
    int channels = 0;  // 1 or 2
    int bits = 16;     // bits per sample

    int BlockAlign() const { return bits / 8 * channels; }
    int BytesPerSecond() const { return BlockAlign() * rate; }
    // 16-bit, one or two channels, 100 to 200,000 frames per second.
    bool IsPlayable() const;
};

// --- The mixer's arithmetic --------------------------------------------------

// The gain of a volume in hundredths of a decibel: 10^(volume / 2000). Volumes
// above 0 count as 0; -10,000 and below are silence (gain 0).
double VolumeToGain(int volume);
// The same gain in the mixer's fixed point (1.0 = kFixedGainOne), rounded.
int32_t VolumeToFixedGain(int volume);
// The source position advance per output frame, in 32.32 fixed point.
uint64_t ResampleStep(int sourceRate, int outputRate);
// The sample between a and b at frac / 65536 of the way (frac 0 to 65535).
int32_t InterpolateSample(int32_t a, int32_t b, uint32_t frac);
// A sample scaled by a fixed-point gain.
inline int32_t ApplyGain(int32_t sample, int32_t gain)
{
    return (sample * gain) >> 16;
}
// A 32-bit sum clamped to the 16-bit range.
inline int16_t ClampSample(int32_t sum)
{
    return static_cast<int16_t>(sum > 32767 ? 32767 : (sum < -32768 ? -32768 : sum));
}

class Mixer;
struct MixerVoice;

// Sample storage: zeroed when made, moved but not copied.
class SampleStorage {
public:
    SampleStorage() = default;
    explicit SampleStorage(size_t count);
    ~SampleStorage();
    SampleStorage(SampleStorage&& other) noexcept;
    SampleStorage& operator=(SampleStorage&& other) noexcept;
    SampleStorage(const SampleStorage&) = delete;
    SampleStorage& operator=(const SampleStorage&) = delete;

    int16_t* data() const { return m_data; }
    // The samples it holds.
    size_t capacity() const { return m_count; }
    size_t Bytes() const { return m_count * sizeof(int16_t); }

private:
    void Release();

    int16_t* m_data = nullptr;
    size_t m_count = 0;
};

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const SoundFormat& GetFormat() const { return m_format; }
    uint32_t GetSize() const { return m_size; }

    // Hands out `bytes` bytes from `offset` on: part 1 up to the end of the
    // ring, part 2 (null, size 0, when not needed) from its start. The parts
    // hold the ring's current bytes. False when the range is empty, longer
    // than the buffer, starts outside it, or a lock is already held.
    bool Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    // Lock for a writer that writes every byte it then unlocks: the parts
    // are not read from the ring, and hold anything until written.
    bool LockToOverwrite(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2);
    // Writes the locked parts into the ring. The parts must be those Lock
    // gave (the sizes may be smaller, counting from each part's start).
    bool Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2);
    // A buffer over samples held elsewhere (Mixer::CreateSharedBuffer): it
    // cannot be locked.
    bool IsShared() const;

    // Plays from the current position; `loop` wraps at the end, otherwise the
    // buffer stops there.
    void Play(bool loop);
    // Stops and keeps the position.
    void Stop();
    bool IsPlaying() const;
    bool IsLooping() const;
    // Byte offsets of the play and write cursors.
    void GetCursors(uint32_t* play, uint32_t* write) const;
    // Moves the play cursor (rounded down to whole frames, wrapped into the buffer).
    void SetPosition(uint32_t offset);

    // Hundredths of a decibel, clamped to -10,000 .. 0.
    void SetVolume(int volume);
    int GetVolume() const;

private:
    friend class Mixer;
    SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, const SoundFormat& format,
                uint32_t size);
    bool LockRange(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2,
                   bool read);

    std::shared_ptr<Mixer> m_mixer;
    std::shared_ptr<MixerVoice> m_voice;
    SoundFormat m_format;
    uint32_t m_size;
    // The lock in progress: the staging bytes (spare storage of the mixer,
    // in 16-bit units, given back at the unlock) and where they go.
    SampleStorage m_staging;
    uint32_t m_stagingBytes = 0;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockSize1 = 0;
};

class Mixer : public std::enable_shared_from_this<Mixer> {
public:
    explicit Mixer(int outputRate = kMixRate);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // A new silent, stopped buffer at volume 0; null when the format is not
    // playable or the size is 0, too large or not a whole number of frames.
    std::unique_ptr<SoundBuffer> CreateBuffer(const SoundFormat& format, uint32_t bytes);
    // A stopped buffer at volume 0 that plays the first `bytes` bytes of
    // `samples` (16-bit, in the format) without copying them: the buffer
    // keeps them alive and never writes them; Lock refuses. Null as for
    // CreateBuffer, or without samples.
    std::unique_ptr<SoundBuffer> CreateSharedBuffer(const SoundFormat& format, std::shared_ptr<const uint8_t> samples,
                                                    uint32_t bytes);

    // Mixes the playing buffers into `frames` interleaved stereo frames and
    // moves their play cursors on. This is what the audio callback runs.
    void Mix(int16_t* out, int frames);

    // The output frames mixed per device period; the write cursors run that
    // far (in each buffer's own data) ahead of the play cursors.
    void SetLookAhead(int outputFrames);
    int GetLookAhead() const;
    int GetOutputRate() const { return m_outputRate; }
    int GetPlayingCount() const;
    // Told after a buffer was told to play (on the thread that told it, the
    // lock the audio callback takes not held): an output that stopped for
    // want of anything to play starts again. Null: nobody is told.
    void SetStartWatch(std::function<void()> watch);
    // The bytes of spare storage kept for new buffers.
    size_t GetSpareBytes() const;

    // The most spare storage kept, in bytes.
    static constexpr size_t kMostSpareBytes = 4u << 20;

private:
    friend class SoundBuffer;
    // A buffer on a ring of its own, or on `shared` samples when given.
    std::unique_ptr<SoundBuffer> AddBuffer(const SoundFormat& format, uint32_t bytes,
                                           std::shared_ptr<const uint8_t> shared);
    void Remove(const MixerVoice* voice);
    // Storage for at least `count` samples: the smallest spare storage that
    // holds them and is at most twice as large, else new storage. Those
    // samples are zeros when `cleared`; otherwise spare storage holds what
    // it held.
    SampleStorage TakeSpare(size_t count, bool cleared);
    // Keeps the storage for later buffers; the oldest spare storage goes
    // when more than kMostSpareBytes would be kept.
    void GiveSpare(SampleStorage&& storage);
    void MixVoice(MixerVoice& voice, int frames);
    uint32_t LookAheadBytes(const MixerVoice& voice) const;
    void TellStarted();

    const int m_outputRate;
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<MixerVoice>> m_voices;
    std::vector<int32_t> m_sum;
    int m_lookAhead = 0;
    // Spare storage has its own mutex: the audio callback never waits for it.
    mutable std::mutex m_spareMutex;
    std::vector<SampleStorage> m_spare;  // oldest first
    size_t m_spareBytes = 0;
    // The start watch has its own mutex too, held while it is told, so that
    // whoever takes it away knows it is not told any more.
    std::mutex m_watchMutex;
    std::function<void()> m_startWatch;
};

}  // namespace platform
