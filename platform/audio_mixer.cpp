/*
 * Mixes 16-bit PCM buffers into a stereo 16-bit output. Each SoundBuffer owns one MixerVoice that
 * is also listed in the mixer's m_voices. The mixer's mutex guards every voice field, so the
 * caller's calls (Play, Stop, cursors, volume) and Mix on the output thread take turns. Mix sums
 * each playing voice into a 32-bit stereo array, resampling with 32.32 fixed-point steps and
 * linear interpolation, then clamps the sums to 16 bits. Rings and lock staging areas come from a
 * spare pool under its own mutex and go back when a lock ends or a buffer is destroyed; a start
 * watch called after Play lets the owner wake its output.
 */
#include "platform/audio_mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

// One buffer as the mixer sees it. Every field is guarded by the mixer's mutex.
struct MixerVoice {
    SoundFormat format;
    uint32_t frames = 0;    // frames in the ring
    SampleStorage samples;  // the ring, interleaved when stereo
    // A shared buffer's samples, held elsewhere and never written (then
    // `samples` is empty).
    std::shared_ptr<const uint8_t> shared;
    const int16_t* data = nullptr;  // what the mix reads: the ring or the shared samples
    // The upper 32 bits are the frame index and the lower 32 bits the fraction of a frame.
    uint64_t position = 0;          // 32.32 fixed point, in frames
    // Source rate over output rate in 32.32 form; exactly 1 << 32 when the two rates match.
    uint64_t step = 0;              // position advance per output frame
    bool playing = false;
    bool looping = false;
    bool finished = false;  // a play-once run reached the end
    int volume = kVolumeFull;
    // Fixed-point gain that VolumeToFixedGain derives from volume; Mix multiplies samples by it.
    int32_t gain = kFixedGainOne;
};

bool SoundFormat::IsPlayable() const
{
    // 16-bit mono or stereo between 100 and 200000 Hz; AddBuffer refuses every other format.
    return bits == 16 && (channels == 1 || channels == 2) && rate >= 100 && rate <= 200000;
}

double VolumeToGain(int volume)
{
    // Volume counts hundredths of a decibel, gain = 10^(volume/2000): -2000 gives 0.1 and -600
    // about 0.501. Any volume at or below kVolumeSilent gives exactly 0, and volumes above
    // kVolumeFull are clamped to it.
    if (volume <= kVolumeSilent)
        return 0.0;
    if (volume > kVolumeFull)
        volume = kVolumeFull;
    return std::pow(10.0, volume / 2000.0);
}

int32_t VolumeToFixedGain(int volume)
{
    // Rounded to the nearest fixed-point step.
    return static_cast<int32_t>(std::lround(VolumeToGain(volume) * kFixedGainOne));
}

uint64_t ResampleStep(int sourceRate, int outputRate)
{
    if (sourceRate <= 0 || outputRate <= 0)
        return 0;
    // Example: 22050 Hz into 44100 gives 0x80000000, half a source frame per output frame. A rate
    // of zero or less gives step 0.
    return (static_cast<uint64_t>(sourceRate) << 32) / static_cast<uint64_t>(outputRate);
}

int32_t InterpolateSample(int32_t a, int32_t b, uint32_t frac)
{
    // frac is the distance from a toward b in 65536ths. For a = 0, b = 1000 and frac = 32768 the
    // result is 500; the product is taken in 64 bits.
    return a + static_cast<int32_t>((static_cast<int64_t>(b - a) * frac) >> 16);
}

// --- SampleStorage -----------------------------------------------------------

SampleStorage::SampleStorage(size_t count) : m_data(count > 0 ? new int16_t[count]() : nullptr), m_count(count)
{
}

SampleStorage::~SampleStorage()
{
    Release();
}

SampleStorage::SampleStorage(SampleStorage&& other) noexcept : m_data(other.m_data), m_count(other.m_count)
{
    // The source is emptied so that its destructor frees nothing.
    other.m_data = nullptr;
    other.m_count = 0;
}

SampleStorage& SampleStorage::operator=(SampleStorage&& other) noexcept
{
    // A move into itself would release the data it is about to take, so it is skipped.
    if (this != &other) {
        Release();
        m_data = other.m_data;
        m_count = other.m_count;
        other.m_data = nullptr;
        other.m_count = 0;
    }
    return *this;
}

void SampleStorage::Release()
{
    delete[] m_data;
    m_data = nullptr;
    m_count = 0;
}

// --- SoundBuffer -------------------------------------------------------------

SoundBuffer::SoundBuffer(std::shared_ptr<Mixer> mixer, std::shared_ptr<MixerVoice> voice, const SoundFormat& format,
                         uint32_t size)
    : m_mixer(std::move(mixer)), m_voice(std::move(voice)), m_format(format), m_size(size)
{
}

SoundBuffer::~SoundBuffer()
{
    // Out of the mix first: from then on the callback no longer reads the ring.
    m_mixer->Remove(m_voice.get());
    // The ring and any staging area go back to the pool. A shared voice's samples are empty, and
    // GiveSpare drops empty storage.
    m_mixer->GiveSpare(std::move(m_voice->samples));
    m_mixer->GiveSpare(std::move(m_staging));
}

bool SoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2, uint32_t* size2)
{
    return LockRange(offset, bytes, part1, size1, part2, size2, true);
}

bool SoundBuffer::LockToOverwrite(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                                  uint32_t* size2)
{
    // No bytes are copied from the ring, so any byte the caller leaves unwritten carries the
    // reused storage's old contents into the ring on Unlock.
    return LockRange(offset, bytes, part1, size1, part2, size2, false);
}

bool SoundBuffer::LockRange(uint32_t offset, uint32_t bytes, void** part1, uint32_t* size1, void** part2,
                            uint32_t* size2, bool read)
{
    // Refused while a lock is held, for shared buffers (their samples are never written), for an
    // empty or oversized range, and for an offset past the end.
    if (m_locked || m_voice->shared || bytes == 0 || bytes > m_size || offset >= m_size || !part1 || !size1)
        return false;
    // A range past the ring's end wraps. Example: m_size 1000, offset 900 and 300 bytes give a
    // first part of 100 bytes at 900 and a second of 200 at 0.
    const uint32_t first = std::min(bytes, m_size - offset);
    const uint32_t second = bytes - first;
    // The second pair of pointers is needed only when the range wraps.
    if (second > 0 && (!part2 || !size2))
        return false;
    // The staging area is spare storage for the time of the lock (one area
    // then serves every buffer filled in turn). A plain lock copies the
    // ring's bytes into it; a lock to overwrite leaves what it held.
    const size_t units = (static_cast<size_t>(bytes) + 1) / 2;
    // units rounds up to whole 16-bit samples, so 3 bytes take 2.
    m_staging = m_mixer->TakeSpare(units, false);
    m_stagingBytes = bytes;
    uint8_t* staging = reinterpret_cast<uint8_t*>(m_staging.data());
    if (read) {
        // The ring is read under the mixer's mutex, which guards every voice field.
        std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
        const uint8_t* ring = reinterpret_cast<const uint8_t*>(m_voice->samples.data());
        std::memcpy(staging, ring + offset, first);
        if (second > 0)
            std::memcpy(staging + first, ring, second);
    }
    m_locked = true;
    // The start and split of the lock are kept so that Unlock copies back into the same two
    // places.
    m_lockOffset = offset;
    m_lockSize1 = first;
    *part1 = staging;
    *size1 = first;
    if (part2)
        *part2 = second > 0 ? staging + first : nullptr;
    if (size2)
        *size2 = second;
    return true;
}

bool SoundBuffer::Unlock(void* part1, uint32_t size1, void* part2, uint32_t size2)
{
    // Unlock without a lock fails and changes nothing.
    if (!m_locked)
        return false;
    m_locked = false;
    const uint8_t* staging = reinterpret_cast<const uint8_t*>(m_staging.data());
    const uint32_t second = m_stagingBytes - m_lockSize1;
    // Only the pointers this lock handed out, with sizes no larger than it gave, are written back.
    // Anything else is dropped with a false result, but the lock still ends and the staging area
    // still goes back to the pool.
    const bool theirs = part1 == staging && size1 <= m_lockSize1 &&
                        (size2 == 0 || (part2 == staging + m_lockSize1 && size2 <= second));
    if (theirs) {
        std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
        uint8_t* ring = reinterpret_cast<uint8_t*>(m_voice->samples.data());
        // size1 bytes go to the lock's offset and size2 bytes to the ring's start, the same wrap
        // LockRange made.
        std::memcpy(ring + m_lockOffset, staging, size1);
        if (size2 > 0)
            std::memcpy(ring, staging + m_lockSize1, size2);
    }
    m_mixer->GiveSpare(std::move(m_staging));
    return theirs;
}

bool SoundBuffer::IsShared() const
{
    return m_voice->shared != nullptr;
}

void SoundBuffer::Play(bool loop)
{
    {
        std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
        m_voice->playing = true;
        m_voice->looping = loop;
        // Clearing finished stops GetCursors from pinning the write cursor to the play cursor.
        m_voice->finished = false;
    }
    // The voice plays first: an output that looks for voices before it stops
    // sees this one, or is told after it stopped.
    m_mixer->TellStarted();
}

void SoundBuffer::Stop()
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_voice->playing = false;
}

bool SoundBuffer::IsPlaying() const
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_voice->playing;
}

bool SoundBuffer::IsLooping() const
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_voice->looping;
}

void SoundBuffer::GetCursors(uint32_t* play, uint32_t* write) const
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    const MixerVoice& voice = *m_voice;
    // The play cursor is the byte of the frame the position is on: frame 10 of 16-bit stereo
    // (4-byte blocks) is byte 40.
    const uint32_t playByte = static_cast<uint32_t>(voice.position >> 32) * voice.format.BlockAlign();
    if (play)
        *play = playByte;
    if (write)
        *write = voice.finished ? playByte : (playByte + m_mixer->LookAheadBytes(voice)) % m_size;
}

void SoundBuffer::SetPosition(uint32_t offset)
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    // The offset wraps to the buffer and rounds down to a whole frame, and the fraction is
    // cleared. With m_size 4000 and 4-byte blocks, offset 4006 gives frame 1.
    m_voice->position = static_cast<uint64_t>((offset % m_size) / m_format.BlockAlign()) << 32;
    m_voice->finished = false;
}

void SoundBuffer::SetVolume(int volume)
{
    // Clamped first, so GetVolume returns a value in range; the gain is computed outside the lock.
    volume = std::clamp(volume, kVolumeSilent, kVolumeFull);
    const int32_t gain = VolumeToFixedGain(volume);
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    m_voice->volume = volume;
    m_voice->gain = gain;
}

int SoundBuffer::GetVolume() const
{
    std::lock_guard<std::mutex> lock(m_mixer->m_mutex);
    return m_voice->volume;
}

// --- Mixer -------------------------------------------------------------------

Mixer::Mixer(int outputRate) : m_outputRate(outputRate > 0 ? outputRate : kMixRate)
{
}

Mixer::~Mixer() = default;

std::unique_ptr<SoundBuffer> Mixer::CreateBuffer(const SoundFormat& format, uint32_t bytes)
{
    return AddBuffer(format, bytes, nullptr);
}

std::unique_ptr<SoundBuffer> Mixer::CreateSharedBuffer(const SoundFormat& format,
                                                       std::shared_ptr<const uint8_t> samples, uint32_t bytes)
{
    // A shared buffer without samples is refused.
    if (!samples)
        return nullptr;
    return AddBuffer(format, bytes, std::move(samples));
}

std::unique_ptr<SoundBuffer> Mixer::AddBuffer(const SoundFormat& format, uint32_t bytes,
                                              std::shared_ptr<const uint8_t> shared)
{
    // bytes must be whole frames, a multiple of 4 for 16-bit stereo, and at most kMaxBufferBytes.
    if (!format.IsPlayable() || bytes == 0 || bytes > kMaxBufferBytes || bytes % format.BlockAlign() != 0)
        return nullptr;
    auto voice = std::make_shared<MixerVoice>();
    voice->format = format;
    voice->frames = bytes / format.BlockAlign();
    if (shared) {
        voice->data = reinterpret_cast<const int16_t*>(shared.get());
        voice->shared = std::move(shared);
    } else {
        // The ring of bytes/2 samples comes from the pool cleared, so a buffer that was never
        // written plays silence.
        voice->samples = TakeSpare(bytes / 2, true);
        voice->data = voice->samples.data();
    }
    voice->step = ResampleStep(format.rate, m_outputRate);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Listed under the mutex, after every field is set, so Mix never sees a voice half-built.
        m_voices.push_back(voice);
    }
    // shared_from_this requires the mixer to be held by a shared_ptr, and each buffer keeps the
    // mixer alive through it.
    return std::unique_ptr<SoundBuffer>(new SoundBuffer(shared_from_this(), std::move(voice), format, bytes));
}

void Mixer::Remove(const MixerVoice* voice)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Found by address. Only the list's reference is dropped; the buffer's m_voice still holds the
    // voice.
    m_voices.erase(std::remove_if(m_voices.begin(), m_voices.end(),
                                  [voice](const std::shared_ptr<MixerVoice>& v) { return v.get() == voice; }),
                   m_voices.end());
}

SampleStorage Mixer::TakeSpare(size_t count, bool cleared)
{
    SampleStorage storage;
    {
        std::lock_guard<std::mutex> lock(m_spareMutex);
        auto best = m_spare.end();
        for (auto it = m_spare.begin(); it != m_spare.end(); ++it) {
            // Not storage of more than twice the size: a small buffer does not
            // take what a large one will ask for.
            const size_t capacity = it->capacity();
            if (capacity >= count && capacity / 2 <= count && (best == m_spare.end() || capacity < best->capacity()))
                best = it;
        }
        // Example: for 1000 samples, storage of 1500 fits and storage of 2500 does not; the
        // smallest fit is taken.
        if (best != m_spare.end()) {
            storage = std::move(*best);
            m_spare.erase(best);
            m_spareBytes -= storage.Bytes();
        }
    }
    // No fit: fresh storage of exactly count samples.
    if (storage.capacity() == 0)
        return SampleStorage(count);  // new storage is zeroed
    // Reused storage still holds old samples, so only a cleared request zeroes its first count
    // samples.
    if (cleared)
        std::memset(storage.data(), 0, count * sizeof(int16_t));
    return storage;
}

void Mixer::GiveSpare(SampleStorage&& storage)
{
    const size_t bytes = storage.Bytes();
    // Empty storage, and any piece larger than the whole pool's limit, is dropped.
    if (bytes == 0 || bytes > kMostSpareBytes)
        return;
    std::lock_guard<std::mutex> lock(m_spareMutex);
    // The oldest pieces are evicted first until the new one fits under kMostSpareBytes.
    while (m_spareBytes + bytes > kMostSpareBytes) {
        m_spareBytes -= m_spare.front().Bytes();
        m_spare.erase(m_spare.begin());
    }
    m_spare.push_back(std::move(storage));
    m_spareBytes += bytes;
}

size_t Mixer::GetSpareBytes() const
{
    std::lock_guard<std::mutex> lock(m_spareMutex);
    return m_spareBytes;
}

void Mixer::SetLookAhead(int outputFrames)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Negative frame counts become 0.
    m_lookAhead = std::max(outputFrames, 0);
}

int Mixer::GetLookAhead() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lookAhead;
}

int Mixer::GetPlayingCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(std::count_if(m_voices.begin(), m_voices.end(),
                                          [](const std::shared_ptr<MixerVoice>& v) { return v->playing; }));
}

void Mixer::SetStartWatch(std::function<void()> watch)
{
    std::lock_guard<std::mutex> lock(m_watchMutex);
    m_startWatch = std::move(watch);
}

void Mixer::TellStarted()
{
    // The watch runs with m_watchMutex held, so SetStartWatch(nullptr) waits for a call in
    // progress, and no call begins after it returns.
    std::lock_guard<std::mutex> lock(m_watchMutex);
    if (m_startWatch)
        m_startWatch();
}

// The source bytes that one device period consumes, rounded up to whole
// frames and kept below the buffer's size. The caller holds the mutex.
uint32_t Mixer::LookAheadBytes(const MixerVoice& voice) const
{
    // Rounded up: a look-ahead of 1024 frames with a 22050 Hz source into 44100 gives 512 frames.
    // Capping at frames - 1 keeps the write cursor from landing on the play cursor.
    const uint64_t frames = (static_cast<uint64_t>(m_lookAhead) * voice.format.rate + m_outputRate - 1) / m_outputRate;
    return static_cast<uint32_t>(std::min<uint64_t>(frames, voice.frames - 1)) * voice.format.BlockAlign();
}

void Mixer::Mix(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    // Interleaved stereo, cleared on each call. The 32-bit sums keep values past 16 bits until
    // ClampSample.
    m_sum.assign(static_cast<size_t>(frames) * 2, 0);
    for (const auto& voice : m_voices) {
        if (voice->playing)
            MixVoice(*voice, frames);
    }
    for (size_t i = 0; i < m_sum.size(); ++i)
        out[i] = ClampSample(m_sum[i]);
}

namespace {

// Past the buffer's end a looping voice starts over and a voice played once
// finishes: false then, the voice's mix over.
bool WrapAtEnd(MixerVoice& voice, uint64_t& position, uint64_t end)
{
    if (position < end)
        return true;
    if (voice.looping) {
        // The modulo keeps the part past the end: a position half a frame past the end restarts at
        // frame 0 plus one half.
        position %= end;
        return true;
    }
    voice.playing = false;
    voice.finished = true;
    // Reset to 0 so that the next Play starts from the beginning.
    position = 0;
    return false;
}

}  // namespace

void Mixer::MixVoice(MixerVoice& voice, int frames)
{
    const int16_t* samples = voice.data;
    const uint64_t end = static_cast<uint64_t>(voice.frames) << 32;
    const bool stereo = voice.format.channels == 2;
    const int32_t gain = voice.gain;
    int32_t* sum = m_sum.data();
    uint64_t position = voice.position;
    constexpr uint64_t kOneFrame = uint64_t{1} << 32;
    // The direct path needs a step of exactly one frame, no fraction and a position inside the
    // buffer.
    if (voice.step == kOneFrame && (position & (kOneFrame - 1)) == 0 && (position >> 32) < voice.frames) {
        // At the output's rate (every sound the program ships) each output
        // frame is the next source frame as it is: the loop below without
        // its interpolation, up to the buffer's end at a time.
        for (int i = 0; i < frames;) {
            const uint32_t index = static_cast<uint32_t>(position >> 32);
            // A run stops at the buffer's end so WrapAtEnd can loop or finish there. With 1024
            // frames asked and 300 left, a looping voice mixes 300, then goes on from frame 0.
            const int run = static_cast<int>(std::min<uint64_t>(frames - i, voice.frames - index));
            int32_t* out = sum + 2 * i;
            if (stereo) {
                const int16_t* in = samples + 2 * static_cast<size_t>(index);
                for (int k = 0; k < 2 * run; ++k)
                    out[k] += ApplyGain(in[k], gain);
            } else {
                const int16_t* in = samples + index;
                for (int k = 0; k < run; ++k) {
                    const int32_t value = ApplyGain(in[k], gain);
                    // A mono frame is added to both output channels.
                    out[2 * k] += value;
                    out[2 * k + 1] += value;
                }
            }
            i += run;
            position += static_cast<uint64_t>(run) << 32;
            if (!WrapAtEnd(voice, position, end))
                break;
        }
        voice.position = position;
        return;
    }
    for (int i = 0; i < frames; ++i) {
        const uint32_t index = static_cast<uint32_t>(position >> 32);
        // The top 16 bits of the fraction, the precision InterpolateSample takes.
        const uint32_t frac = static_cast<uint32_t>(position >> 16) & 0xFFFF;
        // The frame after the last one is the first again in a loop; a buffer
        // played once holds its last frame.
        uint32_t next = index + 1;
        if (next >= voice.frames)
            next = voice.looping ? 0 : index;
        int32_t left;
        int32_t right;
        if (stereo) {
            left = InterpolateSample(samples[2 * index], samples[2 * next], frac);
            right = InterpolateSample(samples[2 * index + 1], samples[2 * next + 1], frac);
        } else {
            left = right = InterpolateSample(samples[index], samples[next], frac);
        }
        sum[2 * i] += ApplyGain(left, gain);
        sum[2 * i + 1] += ApplyGain(right, gain);
        position += voice.step;
        // A voice that finished adds nothing to the rest of this output.
        if (!WrapAtEnd(voice, position, end))
            break;
    }
    voice.position = position;
}

}  // namespace platform
