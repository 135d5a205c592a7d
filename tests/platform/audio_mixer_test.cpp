// The mixer: its arithmetic (volume to gain, resampling, clamping) and the
// ring-buffer behaviour of its sound buffers, stepped through a fake device;
// the output that sleeps while nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/audio_mixer.h"
#include "platform/fake_audio_device.h"

using namespace platform;

namespace {

// --- Arithmetic ----------------------------------------------------------------

struct GainCase {
    // In hundredths of a decibel, as the cases show: the gain is 10^(volume / 2000), so -2000
    // gives 0.1 and -600 gives 0.501187.
    int volume;
    double gain;
    // The gain as a 16.16 fixed-point factor rounded to nearest: 0.501187 × 65536 = 32845.8 gives
    // 32846, and 0.001 × 65536 = 65.5 gives 66.
    int32_t fixed;
};

// Volumes above 0 act as full gain and anything at or below -10000 as silence; one step above the
// bottom, -9999, still rounds up to a fixed gain of 1 rather than 0.
TEST(MixerArithmetic, VolumeToGain)
{
    const GainCase cases[] = {
        {0, 1.0, 65536},         {300, 1.0, 65536},  // above full counts as full
        {-600, 0.501187, 32846},                     // -6 dB: about half
        {-2000, 0.1, 6554},      {-2500, 0.0562341, 3685}, {-6000, 0.001, 66},
        {-9999, 1.00115e-5, 1},  {-10000, 0.0, 0},  // the bottom of the scale is silence
        {-20000, 0.0, 0},
    };
    for (const GainCase& c : cases) {
        // The tolerance is relative to the expected gain, with a tiny absolute floor so the cases
        // whose gain is 0 still compare.
        EXPECT_NEAR(VolumeToGain(c.volume), c.gain, c.gain * 1e-5 + 1e-12) << c.volume;
        EXPECT_EQ(VolumeToFixedGain(c.volume), c.fixed) << c.volume;
    }
}

// The step is how far the source position moves per output frame, in 32.32 fixed point: 22050 Hz
// into 44100 gives 2^31, half a source frame, and 88200 gives two whole frames.
TEST(MixerArithmetic, ResampleStep)
{
    struct Case {
        int rate;
        uint64_t step;
    };
    // For 48000 and 8000 the expected step is the integer quotient, so the fraction is truncated,
    // not rounded; a rate of 0 gives a step of 0.
    const Case cases[] = {
        {44100, 1ull << 32},
        {22050, 1ull << 31},
        {11025, 1ull << 30},
        {88200, 2ull << 32},
        {48000, (48000ull << 32) / 44100},
        {8000, (8000ull << 32) / 44100},
        {0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResampleStep(c.rate, 44100), c.step) << c.rate;
}

// InterpolateSample moves from a toward b by frac / 65536 of the distance, and the cases show the
// result rounds toward negative infinity: -32768 + 65535 × 32768 / 65536 = -0.5 gives -1, and
// 32767 - 65535 × 65535 / 65536 ≈ -32767.00002 gives -32768.
TEST(MixerArithmetic, Interpolation)
{
    struct Case {
        int32_t a;
        int32_t b;
        // A 16-bit fraction of the way from a to b: 32768 is halfway, and 65535 is as close to b
        // as it gets without reaching it.
        uint32_t frac;
        int32_t result;
    };
    const Case cases[] = {
        {0, 100, 0, 0},
        {0, 100, 32768, 50},
        {100, 0, 32768, 50},
        {-100, 100, 16384, -50},
        {-32768, 32767, 0, -32768},
        {-32768, 32767, 32768, -1},
        {-32768, 32767, 65535, 32766},  // stays inside the range at the extremes
        {32767, -32768, 65535, -32768},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InterpolateSample(c.a, c.b, c.frac), c.result) << c.a << " " << c.b << " " << c.frac;
}

// ApplyGain multiplies by a 16.16 gain and drops the fraction: 32767 × 6554 / 65536 = 3276.9 gives
// 3276. ClampSample saturates a 32-bit sum to the 16-bit range instead of wrapping it, so 32768
// stays 32767.
TEST(MixerArithmetic, GainAndClamping)
{
    struct GainCase {
        int32_t sample;
        int32_t gain;
        int32_t result;
    };
    const GainCase gains[] = {
        {32767, 65536, 32767}, {-32768, 65536, -32768}, {1000, 32768, 500},
        {-1000, 32768, -500},  {12345, 0, 0},           {32767, 6554, 3276},
    };
    for (const GainCase& c : gains)
        EXPECT_EQ(ApplyGain(c.sample, c.gain), c.result) << c.sample << " x " << c.gain;

    struct ClampCase {
        int32_t sum;
        int16_t result;
    };
    const ClampCase clamps[] = {
        {0, 0},           {32767, 32767},   {32768, 32767},    {200000, 32767},
        {-32768, -32768}, {-32769, -32768}, {-200000, -32768}, {-5, -5},
    };
    for (const ClampCase& c : clamps)
        EXPECT_EQ(ClampSample(c.sum), c.result) << c.sum;
}

// --- Buffers through the fake device -------------------------------------------

// Writes interleaved 16-bit samples into a buffer from offset 0.
void WriteSamples(SoundBuffer& buffer, const std::vector<int16_t>& samples, uint32_t offset = 0)
{
    void* part1 = nullptr;
    void* part2 = nullptr;
    uint32_t size1 = 0;
    uint32_t size2 = 0;
    // Two bytes per 16-bit sample, whatever the channel count.
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    ASSERT_TRUE(buffer.Lock(offset, bytes, &part1, &size1, &part2, &size2));
    std::memcpy(part1, samples.data(), size1);
    if (size2 > 0)
        std::memcpy(part2, reinterpret_cast<const uint8_t*>(samples.data()) + size1, size2);
    ASSERT_TRUE(buffer.Unlock(part1, size1, part2, size2));
}

// Each sample is its position plus start, so a captured value tells which source sample produced
// it; the default start of 1 keeps the first sample from looking like silence.
std::vector<int16_t> Ramp(int count, int start = 1)
{
    std::vector<int16_t> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(start + i);
    return samples;
}

// Every format made here is 16-bit; only the cases that build a SoundFormat directly try other
// sample widths.
SoundFormat Format(int rate, int channels)
{
    SoundFormat format;
    format.rate = rate;
    format.channels = channels;
    format.bits = 16;
    return format;
}

// A stereo 16-bit frame is 4 bytes, so 1002 bytes end in part of a frame; the cases also bound the
// rate on both sides (99 and 200001 Hz are refused) and refuse 0 or 3 channels, 8-bit samples,
// zero bytes and more than kMaxBufferBytes.
TEST(Mixer, RefusesFormatsAndSizesItCannotPlay)
{
    FakeAudioDevice device;
    struct Case {
        SoundFormat format;
        uint32_t bytes;
        bool accepted;
    };
    const Case cases[] = {
        {Format(22050, 1), 1000, true},
        {Format(44100, 2), 1000, true},
        {{44100, 2, 8}, 1000, false},  // 8-bit
        {Format(44100, 3), 1200, false},
        {Format(44100, 0), 1000, false},
        {Format(99, 1), 1000, false},
        {Format(200001, 1), 1000, false},
        {Format(44100, 2), 0, false},
        {Format(44100, 2), 1002, false},  // not whole frames
        {Format(44100, 2), kMaxBufferBytes + 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device.CreateBuffer(c.format, c.bytes) != nullptr, c.accepted)
            << c.format.rate << " Hz, " << c.format.channels << " ch, " << c.format.bits << " bits, " << c.bytes;

    // A device constructed with false as its second argument is one that did not open; it gives
    // out no buffer even for an accepted format.
    FakeAudioDevice closed(1024, false);
    EXPECT_EQ(closed.CreateBuffer(Format(44100, 2), 1000), nullptr);
}

TEST(Mixer, LockGivesOneOrTwoPartsAndRefusesBadRanges)
{
    FakeAudioDevice device;
    auto buffer = device.CreateBuffer(Format(44100, 1), 100);
    ASSERT_NE(buffer, nullptr);
    void* part1 = nullptr;
    // part2 and size2 start with values a correct Lock must overwrite, so the checks below show
    // that a range not reaching the end clears the second part.
    void* part2 = reinterpret_cast<void*>(1);
    uint32_t size1 = 0;
    uint32_t size2 = 7;

    // Bytes 20 to 69 of the 100-byte buffer lie before its end, so everything comes in the first
    // part.
    ASSERT_TRUE(buffer->Lock(20, 50, &part1, &size1, &part2, &size2));
    EXPECT_EQ(size1, 50u);
    EXPECT_EQ(part2, nullptr);
    EXPECT_EQ(size2, 0u);
    EXPECT_FALSE(buffer->Lock(0, 10, &part1, &size1, &part2, &size2));  // one lock at a time
    EXPECT_TRUE(buffer->Unlock(part1, size1, part2, size2));
    EXPECT_FALSE(buffer->Unlock(part1, size1, part2, size2));  // nothing locked

    // From byte 80 only 20 bytes remain before the end; the other 30 come from the start of the
    // ring as a second part.
    ASSERT_TRUE(buffer->Lock(80, 50, &part1, &size1, &part2, &size2));
    EXPECT_EQ(size1, 20u);
    EXPECT_NE(part2, nullptr);
    EXPECT_EQ(size2, 30u);
    EXPECT_TRUE(buffer->Unlock(part1, size1, part2, size2));

    // A range of zero bytes, one longer than the buffer and one starting at its size are all
    // refused.
    EXPECT_FALSE(buffer->Lock(0, 0, &part1, &size1, &part2, &size2));
    EXPECT_FALSE(buffer->Lock(0, 101, &part1, &size1, &part2, &size2));
    EXPECT_FALSE(buffer->Lock(100, 2, &part1, &size1, &part2, &size2));
    // Parts that are not the locked ones are refused.
    ASSERT_TRUE(buffer->Lock(0, 10, &part1, &size1, &part2, &size2));
    uint8_t other[10];
    EXPECT_FALSE(buffer->Unlock(other, 10, nullptr, 0));
}

TEST(Mixer, WrappedWriteLandsAtBothEnds)
{
    FakeAudioDevice device(64);
    auto buffer = device.CreateBuffer(Format(44100, 1), 20);  // 10 frames
    ASSERT_NE(buffer, nullptr);
    WriteSamples(*buffer, Ramp(6, 100), 14);  // frames 7, 8, 9, then 0, 1, 2
    // Capture starts only now, so the captured samples begin with the first frame mixed after
    // Play.
    device.SetCapture(true);
    buffer->Play(false);
    device.Advance(10);
    const std::vector<int16_t>& out = device.GetCaptured();
    // The output starts at source frame 0, which got the fourth written sample, 103; frames 3 to 6
    // were never written and hold zeros.
    const int16_t expected[10] = {103, 104, 105, 0, 0, 0, 0, 100, 101, 102};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(out[2 * i], expected[i]) << i;
        EXPECT_EQ(out[2 * i + 1], expected[i]) << i;  // mono on both channels
    }
}

TEST(Mixer, SameRateStereoPassesThroughUnchanged)
{
    FakeAudioDevice device(256);
    auto buffer = device.CreateBuffer(Format(44100, 2), 4000);
    ASSERT_NE(buffer, nullptr);
    // 2000 samples of 16 bits fill the 4000-byte buffer exactly: 1000 stereo frames, all played by
    // the single Advance(1000) without wrapping.
    std::vector<int16_t> samples(2000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((i % 2 ? -1 : 1) * static_cast<int>(i * 13 % 32768));
    WriteSamples(*buffer, samples);
    device.SetCapture(true);
    buffer->Play(false);
    device.Advance(1000);
    // Equality sample for sample shows that same-rate stereo at full volume goes through
    // unchanged.
    EXPECT_EQ(device.GetCaptured(), samples);
}

// A voice at the output's rate, mixed over periods that end neither with
// the buffer nor with each other: every output frame is the source frame it
// stands for, scaled, on both channels of a mono voice; a voice played once
// falls silent at its end, a looping one starts over.
TEST(Mixer, SameRateVoicesKeepTheirFramesAcrossPeriodsAndTheEnd)
{
    struct Case {
        int channels;
        bool looping;
    };
    const Case cases[] = {{1, true}, {1, false}, {2, true}, {2, false}};
    constexpr int kFrames = 37;
    constexpr int kVolume = -600;
    for (const Case& c : cases) {
        FakeAudioDevice device(16);
        // The buffer holds exactly kFrames frames, so the periods below cross its end: 5, 29, 11
        // and 40 add to 85 output frames, past frame 37 and again past 74.
        auto buffer = device.CreateBuffer(Format(44100, c.channels), 2 * kFrames * c.channels);
        ASSERT_NE(buffer, nullptr);
        const std::vector<int16_t> source = Ramp(kFrames * c.channels, -9000);
        std::vector<int16_t> scaled(source.size());
        for (size_t i = 0; i < source.size(); ++i)
            scaled[i] = static_cast<int16_t>(source[i] * 7);
        WriteSamples(*buffer, scaled);
        buffer->SetVolume(kVolume);
        device.SetCapture(true);
        buffer->Play(c.looping);
        for (const int period : {5, 29, 11, 40})
            device.Advance(period);
        const std::vector<int16_t>& out = device.GetCaptured();
        // Two output samples per frame, since the output is stereo whatever the voice's channel
        // count.
        ASSERT_EQ(out.size(), size_t{2 * 85});
        const int32_t gain = VolumeToFixedGain(kVolume);
        for (int i = 0; i < 85; ++i) {
            const int frame = i % kFrames;
            for (int channel = 0; channel < 2; ++channel) {
                // A mono voice feeds its one sample to both output channels; a stereo one feeds
                // each channel its own sample.
                const int16_t in = scaled[static_cast<size_t>(frame * c.channels + (c.channels == 2 ? channel : 0))];
                // The expected value goes through the same ApplyGain and ClampSample as the mixer,
                // so only the choice of source frame is under test; from frame 37 on, a voice
                // played once gives zeros.
                const int16_t expected = c.looping || i < kFrames ? ClampSample(ApplyGain(in, gain)) : 0;
                ASSERT_EQ(out[static_cast<size_t>(2 * i + channel)], expected)
                    << c.channels << " channels, looping " << c.looping << ", frame " << i << ", channel " << channel;
            }
        }
    }
}

TEST(Mixer, ResamplesToTheOutputRate)
{
    struct Case {
        int rate;
        int sourceFrames;
        int outputFrames;  // until a buffer played once stops
    };
    const Case cases[] = {
        {44100, 441, 441}, {22050, 441, 882}, {11025, 441, 1764},
        {88200, 882, 441}, {48000, 480, 442},  // 480 frames last 441.0 output frames; the step rounds down
    };
    // Each source frame lasts 44100 / rate output frames: 441 frames at 22050 Hz last 882 output
    // frames, and at 11025 Hz 1764.
    for (const Case& c : cases) {
        FakeAudioDevice device(4096);
        auto buffer = device.CreateBuffer(Format(c.rate, 1), static_cast<uint32_t>(c.sourceFrames * 2));
        ASSERT_NE(buffer, nullptr);
        std::vector<int16_t> samples(static_cast<size_t>(c.sourceFrames), 1000);
        WriteSamples(*buffer, samples);
        device.SetCapture(true);
        buffer->Play(false);
        // 4000 output frames outlast every case, the longest being 1764, so each buffer has played
        // out by then.
        device.Advance(4000);
        EXPECT_FALSE(buffer->IsPlaying()) << c.rate;
        const std::vector<int16_t>& out = device.GetCaptured();
        int played = 0;
        // Every source sample is 1000, so the leading run of 1000 in the left channel counts the
        // frames played; the bound stops the count at the end of the captured frames.
        while (played < 4000 && out[2 * static_cast<size_t>(played)] == 1000)
            ++played;
        EXPECT_EQ(played, c.outputFrames) << c.rate;
    }
}

TEST(Mixer, UpsamplingInterpolatesBetweenFrames)
{
    FakeAudioDevice device(64);
    auto buffer = device.CreateBuffer(Format(22050, 1), 8);  // 4 frames
    ASSERT_NE(buffer, nullptr);
    // At 22050 Hz into 44100 each step is half a source frame, so odd output frames lie halfway
    // between two source frames: (0 + 1000) / 2 = 500, (1000 - 1000) / 2 = 0, (-1000 + 3000) / 2 =
    // 1000.
    WriteSamples(*buffer, {0, 1000, -1000, 3000});
    device.SetCapture(true);
    buffer->Play(true);
    device.Advance(8);
    const int16_t expected[8] = {0, 500, 1000, 0, -1000, 1000, 3000, 1500};  // the loop's end leads to its start
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(device.GetCaptured()[2 * static_cast<size_t>(i)], expected[i]) << i;
}

TEST(Mixer, SumsVoicesAndClamps)
{
    struct Case {
        int16_t a;
        int16_t b;
        int16_t mixed;
    };
    const Case cases[] = {
        {1000, 2000, 3000},
        {30000, 30000, 32767},
        {-30000, -30000, -32768},
        {32767, -32768, -1},
    };
    for (const Case& c : cases) {
        FakeAudioDevice device;
        // Four frames each, 8 bytes mono and 16 bytes stereo, both looping, so every one of the 4
        // captured frames holds both voices.
        auto first = device.CreateBuffer(Format(44100, 1), 8);
        auto second = device.CreateBuffer(Format(44100, 2), 16);
        WriteSamples(*first, std::vector<int16_t>(4, c.a));
        WriteSamples(*second, std::vector<int16_t>(8, c.b));
        first->Play(true);
        second->Play(true);
        device.SetCapture(true);
        device.Advance(4);
        // Both channels of every frame are checked; the sum 32767 + -32768 = -1 fits and is kept,
        // while sums of ±60000 are clamped.
        for (int16_t sample : device.GetCaptured())
            EXPECT_EQ(sample, c.mixed) << c.a << " + " << c.b;
    }
}

TEST(Mixer, VolumeScalesTheBuffer)
{
    struct Case {
        int volume;
        int16_t result;
    };
    // 20000 × 6554 / 65536 = 2000.06 gives 2000 at -2000, and 20000 × 32846 / 65536 = 10023.8
    // gives 10023 at -600; volumes outside the range act as its nearest end.
    const Case cases[] = {{0, 20000}, {-2000, 2000}, {-600, 10023}, {-10000, 0}, {-12000, 0}, {500, 20000}};
    for (const Case& c : cases) {
        FakeAudioDevice device;
        auto buffer = device.CreateBuffer(Format(44100, 1), 8);
        WriteSamples(*buffer, std::vector<int16_t>(4, 20000));
        buffer->SetVolume(c.volume);
        // SetVolume keeps the volume clamped to the range from kVolumeSilent to kVolumeFull, and
        // GetVolume reports that clamped value.
        EXPECT_EQ(buffer->GetVolume(), std::clamp(c.volume, kVolumeSilent, kVolumeFull));
        buffer->Play(true);
        device.SetCapture(true);
        device.Advance(4);
        EXPECT_EQ(device.GetCaptured()[0], c.result) << c.volume;
    }
}

// Here the device's argument of 1024 is the look-ahead in output frames: the write cursor leads
// the play cursor by that many output frames converted to source bytes.
TEST(Mixer, CursorsRunTheLookAheadApartAndWrap)
{
    FakeAudioDevice device(1024);
    // 22,050 Hz mono: 1,024 output frames read 512 frames, 1,024 bytes.
    auto buffer = device.CreateBuffer(Format(22050, 1), 44100);
    ASSERT_NE(buffer, nullptr);
    // Both start as 1 so the checks show that GetCursors writes them.
    uint32_t play = 1;
    uint32_t write = 1;
    buffer->GetCursors(&play, &write);
    // Before Play the play cursor is at 0, and the write cursor is already the look-ahead beyond
    // it.
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 1024u);

    buffer->Play(true);
    device.Advance(2000);  // 1,000 source frames
    buffer->GetCursors(&play, &write);
    // 2000 output frames at half rate are 1000 source frames, 2000 bytes.
    EXPECT_EQ(play, 2000u);
    EXPECT_EQ(write, 3024u);

    device.Advance(42000);  // 21,000 more: 22,000 frames = 44,000 bytes
    buffer->GetCursors(&play, &write);
    // 44000 + 1024 = 45024 passes the 44100-byte end and wraps to 924, while the play cursor is
    // still at 44000.
    EXPECT_EQ(play, 44000u);
    EXPECT_EQ(write, (44000u + 1024u) % 44100u);  // the write cursor wraps first

    // 200 output frames are 100 source frames, 200 bytes: 44000 + 200 = 44200 wraps to 100, and a
    // looping buffer keeps playing.
    device.Advance(200);
    buffer->GetCursors(&play, &write);
    EXPECT_EQ(play, 100u);  // and then the play cursor
    EXPECT_TRUE(buffer->IsPlaying());
}

TEST(Mixer, StopKeepsThePositionAndPlayResumesThere)
{
    FakeAudioDevice device(16);
    auto buffer = device.CreateBuffer(Format(44100, 1), 200);
    ASSERT_NE(buffer, nullptr);
    WriteSamples(*buffer, Ramp(100));
    buffer->Play(false);
    // 30 output frames at the same rate move the play cursor 30 mono frames, 60 bytes.
    device.Advance(30);
    buffer->Stop();
    EXPECT_FALSE(buffer->IsPlaying());
    device.SetCapture(true);
    device.Advance(50);
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCursors(&play, &write);
    // Advancing while stopped moves nothing: the cursor is still at 60, and the write cursor still
    // leads by the 16-frame look-ahead, 32 bytes.
    EXPECT_EQ(play, 60u);
    EXPECT_EQ(write, 60u + 32u);  // a stopped buffer is not one that played out
    for (int16_t sample : device.GetCaptured())
        EXPECT_EQ(sample, 0);

    device.ClearCaptured();
    // Resuming continues at frame 30, whose Ramp value is 31; output frame 4, sample index 8, then
    // holds 35.
    buffer->Play(false);
    device.Advance(5);
    EXPECT_EQ(device.GetCaptured()[0], 31);
    EXPECT_EQ(device.GetCaptured()[8], 35);
}

TEST(Mixer, PlayedOnceStopsAtTheEndWithEqualCursors)
{
    FakeAudioDevice device(16);
    auto buffer = device.CreateBuffer(Format(44100, 1), 40);  // 20 frames
    ASSERT_NE(buffer, nullptr);
    WriteSamples(*buffer, Ramp(20));
    device.SetCapture(true);
    buffer->Play(false);
    device.Advance(30);
    EXPECT_FALSE(buffer->IsPlaying());
    uint32_t play = 1;
    uint32_t write = 2;
    buffer->GetCursors(&play, &write);
    // A buffer played once to its end reports both cursors back at 0, not left at the buffer's
    // size.
    EXPECT_EQ(play, write);
    EXPECT_EQ(play, 0u);
    const std::vector<int16_t>& out = device.GetCaptured();
    EXPECT_EQ(out[2 * 19], 20);
    // Frames 20 to 29 of the output are silent because the buffer was not looping and so did not
    // start over.
    EXPECT_EQ(out[2 * 20], 0);  // silence after the end, no wrap
    EXPECT_EQ(out[2 * 29], 0);

    // Played again it starts over from the beginning.
    device.ClearCaptured();
    buffer->Play(true);
    device.Advance(25);
    EXPECT_EQ(device.GetCaptured()[0], 1);
    // Output frame 20 comes after the last of the 20 frames, so looping takes it back to frame 0,
    // value 1.
    EXPECT_EQ(device.GetCaptured()[2 * 20], 1);  // looping this time
    EXPECT_TRUE(buffer->IsPlaying());
}

TEST(Mixer, ReleasedBufferLeavesTheMix)
{
    FakeAudioDevice device;
    auto buffer = device.CreateBuffer(Format(44100, 1), 8);
    WriteSamples(*buffer, std::vector<int16_t>(4, 500));
    buffer->Play(true);
    EXPECT_EQ(device.GetMixer().GetPlayingCount(), 1);
    // Destroying the buffer alone takes it out of the mixer's playing voices, with no Stop first.
    buffer.reset();
    EXPECT_EQ(device.GetMixer().GetPlayingCount(), 0);
    device.SetCapture(true);
    device.Advance(4);
    EXPECT_EQ(device.GetCaptured()[0], 0);
}

TEST(Mixer, BufferOnTheStorageOfOneLetGoStartsSilent)
{
    // A buffer let go leaves its ring and staging area for the next ones; the
    // next buffer must neither play nor hand out the old samples.
    const uint32_t sizes[] = {1000, 352800};
    for (const uint32_t bytes : sizes) {
        FakeAudioDevice device(256);
        Mixer& mixer = device.GetMixer();
        auto old = device.CreateBuffer(Format(44100, 2), bytes);
        ASSERT_NE(old, nullptr);
        // The old buffer is filled with a nonzero value, so any of it reappearing in the new
        // buffer would show.
        WriteSamples(*old, std::vector<int16_t>(bytes / 2, 1234));
        old.reset();
        // Once released, the old buffer's storage is held by the mixer as spare, at least its
        // size.
        const size_t spare = mixer.GetSpareBytes();
        EXPECT_GE(spare, bytes) << bytes;

        auto fresh = device.CreateBuffer(Format(44100, 2), bytes);
        ASSERT_NE(fresh, nullptr);
        EXPECT_LT(mixer.GetSpareBytes(), spare) << bytes << ": the ring came from the spare storage";
        void* part1 = nullptr;
        uint32_t size1 = 0;
        // Null second-part pointers are passed because the locked range starts at 0 and ends at
        // the buffer's end, so there is no second part.
        ASSERT_TRUE(fresh->Lock(0, bytes, &part1, &size1, nullptr, nullptr));
        const auto* locked = static_cast<const int16_t*>(part1);
        EXPECT_TRUE(std::all_of(locked, locked + size1 / 2, [](int16_t v) { return v == 0; })) << bytes;
        ASSERT_TRUE(fresh->Unlock(part1, size1, nullptr, 0));

        device.SetCapture(true);
        fresh->Play(false);
        // bytes / 4 is the number of stereo 16-bit frames, so exactly one pass over the buffer is
        // mixed and captured.
        device.Advance(static_cast<int>(bytes / 4));
        const std::vector<int16_t>& out = device.GetCaptured();
        EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; })) << bytes;

        // What is written through a staging area that held other samples
        // lands whole.
        const std::vector<int16_t> ramp = Ramp(static_cast<int>(bytes / 2));
        WriteSamples(*fresh, ramp);
        ASSERT_TRUE(fresh->Lock(0, bytes, &part1, &size1, nullptr, nullptr));
        locked = static_cast<const int16_t*>(part1);
        EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), locked)) << bytes;
        ASSERT_TRUE(fresh->Unlock(part1, size1, nullptr, 0));
    }
}

TEST(Mixer, SpareStorageIsBounded)
{
    FakeAudioDevice device;
    Mixer& mixer = device.GetMixer();
    const uint32_t bytes = 352800;  // two seconds of 44,100 Hz stereo
    std::vector<std::unique_ptr<SoundBuffer>> buffers;
    // 30 buffers of 352800 bytes are far more than the mixer keeps: once they are released, the
    // spare it holds stays at or below kMostSpareBytes.
    for (int i = 0; i < 30; ++i)
        buffers.push_back(device.CreateBuffer(Format(44100, 2), bytes));
    buffers.clear();
    EXPECT_GT(mixer.GetSpareBytes(), 0u);
    EXPECT_LE(mixer.GetSpareBytes(), Mixer::kMostSpareBytes);
    // A small buffer does not take a large ring: that stays for large ones.
    const size_t spare = mixer.GetSpareBytes();
    // A 100-byte buffer is made without taking any of the spare bytes.
    auto small = device.CreateBuffer(Format(44100, 1), 100);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(mixer.GetSpareBytes(), spare);
}

TEST(Mixer, SharedBufferPlaysSamplesWhereTheyLie)
{
    // A sound decoded whole plays from its own samples: no ring is made, the
    // samples stay alive while the buffer holds them, and nothing can write
    // to them through the buffer.
    FakeAudioDevice device(16);
    const std::vector<int16_t> ramp = Ramp(40);  // 20 stereo frames
    // The vector is the owner; samples below is an aliasing shared_ptr that points at the vector's
    // bytes but shares ownership of the vector itself, so watch sees when the last holder lets go.
    auto bytes = std::make_shared<std::vector<uint8_t>>(ramp.size() * 2);
    std::memcpy(bytes->data(), ramp.data(), bytes->size());
    std::weak_ptr<std::vector<uint8_t>> watch = bytes;
    std::shared_ptr<const uint8_t> samples(bytes, bytes->data());

    struct RefusedCase {
        const char* what;
        SoundFormat format;
        bool samples;
        uint32_t bytes;
    };
    // Each refused case differs in one thing from the accepted call further down; 78 bytes is not
    // a whole number of 4-byte stereo frames, and 50 Hz is a rate the format check refuses.
    const RefusedCase refused[] = {
        {"no samples", Format(44100, 2), false, 80},
        {"no bytes", Format(44100, 2), true, 0},
        {"part of a frame", Format(44100, 2), true, 78},
        {"unplayable format", Format(50, 2), true, 80},
    };
    for (const RefusedCase& c : refused) {
        EXPECT_EQ(device.GetMixer().CreateSharedBuffer(c.format, c.samples ? samples : nullptr, c.bytes), nullptr)
            << c.what;
    }

    auto buffer = device.GetMixer().CreateSharedBuffer(Format(44100, 2), samples, 80);
    ASSERT_NE(buffer, nullptr);
    EXPECT_TRUE(buffer->IsShared());
    // A shared buffer takes nothing from the spare storage.
    EXPECT_EQ(device.GetMixer().GetSpareBytes(), 0u);
    // With both local owners reset, only the buffer can be keeping the vector alive.
    samples.reset();
    bytes.reset();
    EXPECT_FALSE(watch.expired()) << "the buffer keeps its samples alive";

    void* part1 = nullptr;
    uint32_t size1 = 0;
    // Both kinds of lock are refused, so the shared samples cannot be written through the buffer.
    EXPECT_FALSE(buffer->Lock(0, 8, &part1, &size1, nullptr, nullptr));
    EXPECT_FALSE(buffer->LockToOverwrite(0, 8, &part1, &size1, nullptr, nullptr));

    device.SetCapture(true);
    buffer->Play(false);
    // 30 output frames: the 20 stereo frames play as the first 40 captured samples, then 10
    // frames, 20 samples, of silence.
    device.Advance(30);
    EXPECT_FALSE(buffer->IsPlaying());
    const std::vector<int16_t>& out = device.GetCaptured();
    ASSERT_GE(out.size(), 60u);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + 40, out.begin() + 60, [](int16_t v) { return v == 0; }));

    buffer.reset();
    EXPECT_TRUE(watch.expired()) << "let go with the buffer";
    EXPECT_EQ(device.GetMixer().GetSpareBytes(), 0u) << "nothing of it is kept as spare storage";
}

}  // namespace

// --- The output sleeps while nothing plays ---------------------------------------

// A device with a short sound of its own: 30 mono frames, sample i = 100 + i.
struct SleepFixture {
    FakeAudioDevice device{16};
    // The sound is made from device, so device must be declared first: members are initialized in
    // declaration order.
    std::unique_ptr<SoundBuffer> sound = device.CreateBuffer(Format(44100, 1), 60);

    SleepFixture()
    {
        WriteSamples(*sound, Ramp(30, 100));
        device.SetCapture(true);
    }
    // The left samples captured since the last look.
    std::vector<int16_t> TakeLeft()
    {
        // Output frames are stereo, so the even indices hold the left channel; the capture is
        // cleared so that the next call sees only what was mixed after this one.
        std::vector<int16_t> left;
        for (size_t i = 0; i < device.GetCaptured().size(); i += 2)
            left.push_back(device.GetCaptured()[i]);
        device.ClearCaptured();
        return left;
    }
};

TEST(OutputSleep, SleepsAfterTheLastVoiceAndWakesForTheNextWithItsFirstSamples)
{
    SleepFixture f;
    f.sound->Play(false);
    EXPECT_FALSE(f.device.SleepWhenSilent()) << "a voice plays";
    // 40 output frames outlast the 30-frame sound played once.
    f.device.Advance(40);  // the sound ends
    EXPECT_EQ(f.TakeLeft()[0], 100);
    // With no voice playing, SleepWhenSilent returns true and stops the output, which GetStops
    // counts.
    ASSERT_TRUE(f.device.SleepWhenSilent());
    EXPECT_EQ(f.device.GetStops(), 1);
    EXPECT_TRUE(f.device.SleepWhenSilent()) << "asleep already: stopped once";
    EXPECT_EQ(f.device.GetStops(), 1);
    // While the output is asleep, Advance mixes and captures nothing.
    f.device.Advance(64);
    EXPECT_TRUE(f.TakeLeft().empty()) << "asleep, nothing is mixed";

    // The next sound wakes it before anything is mixed: it plays from its start.
    f.sound->Play(false);
    EXPECT_FALSE(f.device.IsAsleep());
    // Play on a voice wakes the output at once, and GetStarts counts that one start.
    EXPECT_EQ(f.device.GetStarts(), 1);
    f.device.Advance(4);
    EXPECT_EQ(f.TakeLeft(), (std::vector<int16_t>{100, 101, 102, 103}));

    // A voice stopped (paused) plays no more: the output sleeps with it.
    f.sound->Stop();
    EXPECT_TRUE(f.device.SleepWhenSilent());
    f.sound->Play(false);
    f.device.Advance(2);
    EXPECT_EQ(f.TakeLeft(), (std::vector<int16_t>{104, 105})) << "resumed where it stopped";
}

TEST(OutputSleep, ASoundStartedAsTheOutputStopsIsNotLost)
{
    // In the same frame, before the look for voices, after it, and while the
    // output stops (another thread tells the sound to play meanwhile): the
    // output runs afterwards and the sound plays from its start.
    enum class When { Before, After, WhileStopping };
    for (const When when : {When::Before, When::After, When::WhileStopping}) {
        SleepFixture f;
        if (when == When::WhileStopping) {
            // The hook calls Play from another thread and joins it, so that call has finished
            // before the stop it interrupts returns.
            f.device.SetWhileStopping([&] { std::thread([&] { f.sound->Play(false); }).join(); });
        }
        if (when == When::Before)
            f.sound->Play(false);
        f.device.SleepWhenSilent();
        if (when == When::After)
            f.sound->Play(false);
        // The cast gives 0, 1 or 2 for Before, After and WhileStopping, to tell the cases apart in
        // failure messages.
        const int at = static_cast<int>(when);
        EXPECT_FALSE(f.device.IsAsleep()) << at;
        f.device.Advance(3);
        // Every timing must leave the output awake, with the sound from its first frame: 100, 101,
        // 102.
        EXPECT_EQ(f.TakeLeft(), (std::vector<int16_t>{100, 101, 102})) << at;
    }
}

TEST(OutputSleep, ADeviceThatDidNotOpenNeitherSleepsNorWakes)
{
    FakeAudioDevice device(16, false);
    // A device that did not open has no output to stop: SleepWhenSilent returns false and GetStops
    // stays 0.
    EXPECT_FALSE(device.SleepWhenSilent());
    EXPECT_EQ(device.GetStops(), 0);
    auto buffer = device.GetMixer().CreateBuffer(Format(44100, 1), 60);
    buffer->Play(false);
    // Playing a voice does not start it either.
    EXPECT_EQ(device.GetStarts(), 0);
}
