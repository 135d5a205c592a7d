// Sounds: loading Ogg Vorbis fixtures by name (groups, keys, the two ways of
// keeping the data), what they decode to, broken files refused, and playing
// copies through the manager on a fake device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/asset_map.h"
#include "framework/file_handle.h"
#include "framework/file_system.h"
#include "sound_test_support.h"
#include "tests/framework/file_test_support.h"

using namespace sound_test;

namespace {

// Reads the whole fixture straight from disk, bypassing the engine's file system, so tests can
// compare raw bytes or register them as a memory file. A file that cannot be opened gives an empty
// vector.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The stream is opened in binary mode so the bytes come back unchanged on every platform.
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every sample a spooler gives for the sound, without looping.
std::vector<int16_t> DecodeAll(const std::shared_ptr<TSoundData>& data)
{
    // A fresh spooler starts at the first sample. Fill is called with looping off, so it reports
    // the end of the data instead of wrapping.
    TMemSpooler spooler(data);
    std::vector<int16_t> samples;
    std::vector<uint8_t> chunk(4096);
    // The guard caps the loop at 10000 chunks of 4096 bytes (about 20 million samples), so a Fill
    // that never reports the end cannot hang the test.
    for (int guard = 0; guard < 10000; ++guard) {
        int written = 0;
        const bool more = spooler.Fill(static_cast<int>(chunk.size()), chunk.data(), &written, false);
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk.data());
        // Fill reports bytes and the data are 16-bit samples, so `written / 2` is the sample
        // count; 4096 bytes give 2048 samples.
        samples.insert(samples.end(), s, s + written / 2);
        // The last chunk is appended before stopping, because the Fill that returns false can
        // still have written samples.
        if (!more)
            break;
    }
    return samples;
}

// Signal to noise ratio (dB) of one channel against the fixture's tone.
double ToneSnr(const std::vector<int16_t>& samples, int rate, int channels, int channel)
{
    // Sums the energy of the expected tone and of the difference from it, frame by frame, for one
    // channel of interleaved data.
    double signal = 0.0;
    double noise = 0.0;
    // Integer division drops a trailing partial frame, so a stray sample cannot index past the
    // end.
    const size_t frames = samples.size() / static_cast<size_t>(channels);
    for (size_t i = 0; i < frames; ++i) {
        const double expected = ToneSample(rate, channel, static_cast<int64_t>(i));
        // Samples are interleaved, so frame i of a channel sits at i * channels + channel; in
        // stereo, channel 1 of frame 3 is sample 7.
        const double error = samples[i * static_cast<size_t>(channels) + static_cast<size_t>(channel)] - expected;
        signal += expected * expected;
        noise += error * error;
    }
    // An exact match would divide by zero, so it returns a fixed 200 dB instead. Otherwise a
    // signal 1000 times the noise energy gives 30 dB, the threshold the tests use.
    return noise == 0.0 ? 200.0 : 10.0 * std::log10(signal / noise);
}

// The asset folder is tests/data: fixtures are "sound/..." and the broken
// files "fuzz/ogg_sound/...".
class SoundTest : public ::testing::Test {
protected:
    // Every test rebuilds the path index from scratch so the state left by an earlier test does
    // not leak in.
    void SetUp() override
    {
        ResetFileSystem();
        // The asset folder is supplied through the environment only while the index is built, and
        // is removed again straight after.
        setenv("TOLVA_ASSET_DIR", TOLVA_TEST_DATA, 1);
        // The working directory becomes the per-test temporary folder, the same folder the log
        // capture is given.
        SetWorkingDirectory(m_temp.Path());
        // Must run after both the environment variable and the working directory are set, since it
        // is the only step between setting and unsetting them.
        BuildPathIndex();
        unsetenv("TOLVA_ASSET_DIR");
    }
    // Resetting again on teardown leaves no index behind for whatever runs next.
    void TearDown() override { ResetFileSystem(); }

    // Declared before m_log on purpose: members are initialised in declaration order, and m_log is
    // constructed from m_temp.Path().
    file_test::TempFolder m_temp;
    file_test::LogCapture m_log{m_temp.Path()};
    // Used to look loaded sounds up by their full asset key, for example
    // "sound/tone_22050_mono.ogg;1;1001".
    TAssetManager m_assets;
};

// --- Loading -----------------------------------------------------------------------

struct ToneCase {
    // File name under the "sound/" folder of the test data.
    const char* file;
    int rate;
    int channels;
    // Passed as the second argument of TSound::Get: true keeps the data in memory, false streams
    // it.
    bool keepInMemory;
};

// Reuses SoundTest's file-system setup for each tone case.
class SoundDecodeTest : public SoundTest, public ::testing::WithParamInterface<ToneCase> { };

TEST_P(SoundDecodeTest, DecodesTheTone)
{
    const ToneCase& c = GetParam();
    // Group 0 is passed, so the asset key ends in ";1;0" or ";0;0".
    std::shared_ptr<TSound> sound = TSound::Get((std::string("sound/") + c.file).c_str(), c.keepInMemory, 0);
    ASSERT_NE(sound, nullptr);
    const std::shared_ptr<TSoundData>& data = sound->GetData();
    EXPECT_EQ(data->GetRate(), c.rate);
    EXPECT_EQ(data->GetChannels(), c.channels);
    // All tone fixtures last half a second.
    EXPECT_NEAR(data->GetDuration(), 0.5, 1e-6);
    // Short sounds kept in memory are decoded at load; streamed ones are not.
    EXPECT_EQ(data->IsDecoded(), c.keepInMemory);
    // A sound decoded at load no longer needs a decoder; a streamed one keeps it.
    EXPECT_EQ(data->GetDecoder() == nullptr, c.keepInMemory);

    const std::vector<int16_t> samples = DecodeAll(data);
    // Half a second of frames times the channel count. For example, 22050 Hz stereo gives 11025 ×
    // 2 = 22050 samples, and 48000 Hz mono gives 24000.
    ASSERT_EQ(samples.size(), static_cast<size_t>(c.rate / 2 * c.channels));
    if (c.keepInMemory) {
        // Only in-memory data report a decoded size, which is two bytes per sample.
        EXPECT_EQ(data->GetDecodedBytes(), static_cast<int>(samples.size() * 2));
    }
    // Each channel is checked on its own, so a silent or swapped channel fails even when the other
    // is right.
    for (int channel = 0; channel < c.channels; ++channel)
        EXPECT_GT(ToneSnr(samples, c.rate, c.channels, channel), 30.0) << "channel " << channel;
}

// Each fixture appears twice, once per way of keeping the data, for twelve cases in all.
const ToneCase kTones[] = {
    {"tone_22050_mono.ogg", 22050, 1, true},   {"tone_22050_mono.ogg", 22050, 1, false},
    {"tone_22050_stereo.ogg", 22050, 2, true}, {"tone_22050_stereo.ogg", 22050, 2, false},
    {"tone_44100_mono.ogg", 44100, 1, true},   {"tone_44100_mono.ogg", 44100, 1, false},
    {"tone_44100_stereo.ogg", 44100, 2, true}, {"tone_44100_stereo.ogg", 44100, 2, false},
    {"tone_48000_mono.ogg", 48000, 1, true},   {"tone_48000_mono.ogg", 48000, 1, false},
    {"tone_48000_stereo.ogg", 48000, 2, true}, {"tone_48000_stereo.ogg", 48000, 2, false},
};
// No name generator is given, so gtest numbers these cases by their index in kTones.
INSTANTIATE_TEST_SUITE_P(Fixtures, SoundDecodeTest, ::testing::ValuesIn(kTones));

TEST_F(SoundTest, LongSoundKeptInMemoryIsDecodedWhilePlaying)
{
    // Asked to be kept in memory, yet a 3-second sound is not decoded at load: it keeps a decoder
    // and is decoded as it is read.
    std::shared_ptr<TSound> sound = TSound::Get("sound/long_22050_mono.ogg", true, 1002);
    ASSERT_NE(sound, nullptr);
    EXPECT_FALSE(sound->GetData()->IsDecoded());
    EXPECT_NE(sound->GetData()->GetDecoder(), nullptr);
    EXPECT_NEAR(sound->GetData()->GetDuration(), 3.0, 1e-6);
    const std::vector<int16_t> samples = DecodeAll(sound->GetData());
    // Three seconds of 22050 Hz mono is 66150 samples.
    EXPECT_EQ(samples.size(), 3u * 22050u);
    EXPECT_GT(ToneSnr(samples, 22050, 1, 0), 30.0);
}

TEST_F(SoundTest, NamesGroupsAndKeys)
{
    // The group can come from a "?group=" suffix or from the third argument. Both lead to the same
    // asset object.
    std::shared_ptr<TSound> bySuffix = TSound::Get("sound/tone_22050_mono.ogg?group=1001", true, 0);
    std::shared_ptr<TSound> byArgument = TSound::Get("sound/tone_22050_mono.ogg", true, 1001);
    ASSERT_NE(bySuffix, nullptr);
    EXPECT_EQ(bySuffix, byArgument);
    // The key is the bare file name, then 1 for kept in memory or 0 for streamed, then the group.
    EXPECT_STREQ(bySuffix->GetAssetName().CStr(), "sound/tone_22050_mono.ogg;1;1001");
    EXPECT_EQ(bySuffix->GetData()->GetGroup(), 1001);
    EXPECT_STREQ(bySuffix->GetData()->GetFileName().CStr(), "sound/tone_22050_mono.ogg");
    EXPECT_STREQ(bySuffix->GetClassName(), "TSound");
    EXPECT_TRUE(bySuffix->IsKindOf(TSound::ClassId()));
    EXPECT_TRUE(bySuffix->IsKindOf(TAsset::ClassId()));

    // Same file and group, but streamed: the middle field of the key is 0, so this is a separate
    // asset.
    std::shared_ptr<TSound> streamed = TSound::Get("sound/tone_22050_mono.ogg", false, 1001);
    ASSERT_NE(streamed, nullptr);
    EXPECT_NE(streamed, bySuffix);
    EXPECT_STREQ(streamed->GetAssetName().CStr(), "sound/tone_22050_mono.ogg;0;1001");

    // Another option before the group, and a group that is no number.
    std::shared_ptr<TSound> other = TSound::Get("sound/tone_22050_mono.ogg?x=1&group=7", true, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetData()->GetGroup(), 7);
    // Once a suffix names a group, the argument 5 is not used. A group that is not a number yields
    // 0.
    EXPECT_EQ(TSound::Get("sound/tone_22050_mono.ogg?group=loud", true, 5)->GetData()->GetGroup(), 0);

    // The extension in capitals is accepted.
    EXPECT_NE(TSound::Get("sound/TONE_22050_MONO.OGG", true, 0), nullptr);

    // A dead sound is loaded anew.
    bySuffix.reset();
    // With both holders gone, the asset manager no longer finds the key, so it does not keep
    // sounds alive by itself.
    byArgument.reset();
    EXPECT_EQ(m_assets.Find("sound/tone_22050_mono.ogg;1;1001"), nullptr);
    // Loading again registers a new object under the same key.
    std::shared_ptr<TSound> again = TSound::Get("sound/tone_22050_mono.ogg", true, 1001);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m_assets.Find("sound/tone_22050_mono.ogg;1;1001"), again);
}

TEST_F(SoundTest, NamesThatGiveNoSound)
{
    // The log is cleared so the checks below see only messages from these calls.
    m_log.Clear();
    // An empty name and a name without ".ogg" are rejected without any "TSound::Get" message.
    EXPECT_EQ(TSound::Get("", true, 0), nullptr);
    EXPECT_EQ(TSound::Get("sound/make_fixtures.sh", true, 0), nullptr);  // no ".ogg": no message
    EXPECT_EQ(m_log.Text().find("TSound::Get"), std::string::npos);

    // A missing file is reported by its name without the suffix. Nothing is registered under the
    // key it would have had.
    EXPECT_EQ(TSound::Get("sound/missing.ogg?group=3", true, 0), nullptr);
    EXPECT_NE(m_log.Text().find("TSound::Get: OGG file not found: sound/missing.ogg"), std::string::npos);
    EXPECT_EQ(m_assets.Find("sound/missing.ogg;1;3"), nullptr);
}

class BrokenSoundTest : public SoundTest, public ::testing::WithParamInterface<std::string> { };

TEST_P(BrokenSoundTest, IsRefusedCleanly)
{
    // The parameter is a bare file name from the broken-file corpus.
    const std::string name = "fuzz/ogg_sound/" + GetParam();
    // Both ways of keeping the data must refuse the file. The log is cleared each time so one pass
    // cannot satisfy the other's checks.
    for (bool keepInMemory : {true, false}) {
        m_log.Clear();
        EXPECT_EQ(TSound::Get(name.c_str(), keepInMemory, 0), nullptr) << keepInMemory;
        const std::string log = m_log.Text();
        // Two messages are expected: the decoder's refusal and the loader's error naming the full
        // path.
        EXPECT_NE(log.find("OGG file could not be opened"), std::string::npos) << keepInMemory;
        EXPECT_NE(log.find("TSound::Get: Error loading " + name), std::string::npos) << keepInMemory;
    }
}

INSTANTIATE_TEST_SUITE_P(Corpus, BrokenSoundTest,
                         ::testing::Values("empty.ogg", "text.ogg", "random.ogg", "oggs_then_garbage.ogg",
                                           "header_cut.ogg", "first_page_only.ogg", "setup_cut.ogg", "bad_checksum.ogg",
                                           "not_vorbis.ogg", "three_channels.ogg"),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // gtest parameter names may contain only letters, digits and
                             // underscores, so the name is cut at the first '.';
                             // "oggs_then_garbage.ogg" becomes "oggs_then_garbage".
                             std::string name = info.param.substr(0, info.param.find('.'));
                             return name;
                         });

// A file the decoder refuses stays with the caller, still open (the decoder
// neither keeps nor closes it), so that it is closed exactly once; a file the
// decoder opens is its own to close.
TEST_F(SoundTest, DecoderTakesTheFileOnlyWhenItOpens)
{
    // Each of these files opens as a file but is rejected by the decoder.
    const char* refused[] = {"fuzz/ogg_sound/not_vorbis.ogg", "fuzz/ogg_sound/setup_cut.ogg",
                             "fuzz/ogg_sound/three_channels.ogg", "fuzz/ogg_sound/random.ogg"};
    for (const char* name : refused) {
        TFilePtr file(FileOpen(name, 0));
        ASSERT_NE(file, nullptr) << name;
        // OpenFile takes the pointer by reference and may take it over. On refusal it returns
        // null.
        EXPECT_EQ(TOggDecoder::OpenFile(file), nullptr) << name;
        ASSERT_NE(file, nullptr) << name;
        // After this seek the next read is expected to start at the file's first byte, which the
        // four-byte comparison below checks.
        FileSeek(file.get(), 0, 1);
        // Reference bytes come straight from disk, not through the file system under test.
        const std::vector<uint8_t> bytes = ReadFileBytes(std::string(TOLVA_TEST_DATA) + "/" + name);
        std::vector<uint8_t> head(4);
        EXPECT_EQ(FileRead(file.get(), head.data(), 4), 4) << name;
        // Only the first four bytes are compared; that is enough to show the handle is still
        // usable and positioned at the start.
        EXPECT_TRUE(std::equal(head.begin(), head.end(), bytes.begin())) << name;
    }

    TFilePtr file(FileOpen("sound/tone_22050_mono.ogg", 0));
    ASSERT_NE(file, nullptr);
    // On success the decoder takes the handle, and the caller's pointer is left null.
    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenFile(file);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(decoder->GetChannels(), 1);
}

TEST_F(SoundTest, TruncatedAudioDecodesWhatIsThere)
{
    // The cut file must load and decode its remaining audio both in memory and streamed.
    for (bool keepInMemory : {true, false}) {
        std::shared_ptr<TSound> sound = TSound::Get("fuzz/ogg_sound/audio_cut.ogg", keepInMemory, 0);
        ASSERT_NE(sound, nullptr) << keepInMemory;
        const std::vector<int16_t> samples = DecodeAll(sound->GetData());
        EXPECT_GT(samples.size(), 0u);
        // The bound is the full 3 s of 44100 Hz stereo, 264600 samples. The cut file must give
        // fewer, yet still some.
        EXPECT_LT(samples.size(), 3u * 44100u * 2u);
        // Only channel 0 is compared with the tone; the surviving part must still match it.
        EXPECT_GT(ToneSnr(samples, 44100, 2, 0), 30.0);
    }
}

TEST_F(SoundTest, ChainedLinkOfAnotherFormatEndsTheData)
{
    for (bool keepInMemory : {true, false}) {
        // The format reported is that of the first link, 22050 Hz mono.
        std::shared_ptr<TSound> sound = TSound::Get("sound/chained_mono_stereo.ogg", keepInMemory, 0);
        ASSERT_NE(sound, nullptr);
        EXPECT_EQ(sound->GetData()->GetRate(), 22050);
        EXPECT_EQ(sound->GetData()->GetChannels(), 1);
        const std::vector<int16_t> samples = DecodeAll(sound->GetData());
        EXPECT_EQ(samples.size(), 11025u) << keepInMemory;  // the first link only
        EXPECT_GT(ToneSnr(samples, 22050, 1, 0), 30.0);
    }
}

TEST_F(SoundTest, SoundFromARegisteredMemoryBlock)
{
    // Fixture gives the on-disk path of a file in the sound folder.
    const std::vector<uint8_t> bytes = ReadFileBytes(Fixture("tone_44100_mono.ogg"));
    // The fixture's bytes are registered under a name that exists nowhere on disk.
    RegisterMemoryFile("memory/tone.ogg", bytes.data(), static_cast<int>(bytes.size()));
    // Streamed, so the data are read from the registered block while the sound is decoded.
    std::shared_ptr<TSound> sound = TSound::Get("memory/tone.ogg", false, 0);
    ASSERT_NE(sound, nullptr);
    // Half a second of 44100 Hz mono is 22050 samples.
    EXPECT_EQ(DecodeAll(sound->GetData()).size(), 22050u);
    // The sound is released before the block is dropped by registering null with size 0 under the
    // same name.
    sound.reset();
    RegisterMemoryFile("memory/tone.ogg", nullptr, 0);
}

TEST_F(SoundTest, AssetMapLoadsSoundsWithTheirGroup)
{
    // A manager with a fake device exists for the lifetime of this test while the map loads
    // assets.
    TSoundManager manager([] { return std::make_unique<platform::FakeAudioDevice>(); }, false);
    TAssetMap map;
    // The map parses the group suffix just as TSound::Get does, and loads the sound kept in memory
    // (";1;" in the key).
    std::shared_ptr<TAsset> asset = map.AddAsset("sound/tone_22050_mono.ogg?group=1000");
    ASSERT_NE(asset, nullptr);
    ASSERT_TRUE(asset->IsKindOf(TSound::ClassId()));
    EXPECT_EQ(std::static_pointer_cast<TSound>(asset)->GetData()->GetGroup(), 1000);
    EXPECT_STREQ(asset->GetAssetName().CStr(), "sound/tone_22050_mono.ogg;1;1000");
    // Without its extension the name is found as an ".ogg" file.
    std::shared_ptr<TAsset> found = map.AddAsset("sound/tone_44100_mono");
    ASSERT_NE(found, nullptr);
    EXPECT_TRUE(found->IsKindOf(TSound::ClassId()));
}

TEST_F(SoundTest, SpoolersOfOneStreamedSoundReadIndependently)
{
    // A streamed sound has one decoder; the first full decode also shows how many samples each
    // spooler should end with.
    std::shared_ptr<TSound> sound = TSound::Get("sound/long_44100_stereo.ogg", false, 0);
    ASSERT_NE(sound, nullptr);
    const std::vector<int16_t> whole = DecodeAll(sound->GetData());
    // Three seconds of 44100 Hz stereo is 264600 samples.
    ASSERT_EQ(whole.size(), 3u * 44100u * 2u);

    // Two spoolers take turns on the one decoder, one of them a chunk ahead.
    TMemSpooler first(sound->GetData());
    // Both spoolers are built on the same data.
    TMemSpooler second(sound->GetData());
    std::vector<int16_t> a;
    std::vector<int16_t> b;
    std::vector<uint8_t> chunk(10000);
    // Appends one chunk of up to 10000 bytes (5000 samples) and returns whether more data follow.
    auto take = [&chunk](TMemSpooler& spooler, std::vector<int16_t>& into) {
        int written = 0;
        const bool more = spooler.Fill(static_cast<int>(chunk.size()), chunk.data(), &written, false);
        const int16_t* s = reinterpret_cast<const int16_t*>(chunk.data());
        into.insert(into.end(), s, s + written / 2);
        return more;
    };
    // The first spooler reads one chunk before the loop, so from then on it is always one chunk
    // ahead of the second.
    take(first, a);
    bool moreA = true;
    bool moreB = true;
    // The turns alternate until both spoolers report the end. Each must resume from its own
    // position even though the other used the decoder in between.
    while (moreA || moreB) {
        if (moreB)
            moreB = take(second, b);
        if (moreA)
            moreA = take(first, a);
    }
    EXPECT_EQ(a, whole);
    EXPECT_EQ(b, whole);
}

TEST_F(SoundTest, LoopingFillWrapsAndEmptyDataEnds)
{
    // A short tone kept in memory gives 11025 mono samples.
    std::shared_ptr<TSound> tone = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    ASSERT_NE(tone, nullptr);
    const std::vector<int16_t> once = DecodeAll(tone->GetData());
    TMemSpooler spooler(tone->GetData());
    // Room for the tone twice plus 100 samples: 22150 samples, or 44300 bytes.
    std::vector<int16_t> looped(once.size() * 2 + 100);
    int written = 0;
    // With looping on, Fill writes the whole buffer and still reports more data.
    EXPECT_TRUE(
        spooler.Fill(static_cast<int>(looped.size() * 2), reinterpret_cast<uint8_t*>(looped.data()), &written, true));
    EXPECT_EQ(written, static_cast<int>(looped.size() * 2));
    for (size_t i = 0; i < looped.size(); ++i)
        ASSERT_EQ(looped[i], once[i % once.size()]) << i;

    // A sound with no samples cannot fill anything, looped or not.
    for (bool keepInMemory : {true, false}) {
        std::shared_ptr<TSound> empty = TSound::Get("sound/empty_22050_mono.ogg", keepInMemory, 0);
        ASSERT_NE(empty, nullptr);
        TMemSpooler emptySpooler(empty->GetData());
        // The buffer is pre-filled with 0xAA so the check below can tell written silence from
        // untouched memory.
        std::vector<uint8_t> out(1000, 0xAA);
        // `written` still holds the last count and must be set back to 0.
        EXPECT_FALSE(emptySpooler.Fill(1000, out.data(), &written, true));
        EXPECT_EQ(written, 0);
        EXPECT_EQ(out, std::vector<uint8_t>(1000, 0));  // silence
    }
}

TEST_F(SoundTest, FillEndsInSilenceWhateverTheDestinationHeld)
{
    // Stream buffers are filled in place of earlier samples: past the data,
    // a fill writes silence over them.
    for (bool keepInMemory : {true, false}) {
        std::shared_ptr<TSound> tone = TSound::Get("sound/tone_22050_mono.ogg", keepInMemory, 0);
        ASSERT_NE(tone, nullptr);
        const std::vector<int16_t> once = DecodeAll(tone->GetData());
        TMemSpooler spooler(tone->GetData());
        // The buffer has 500 samples more than the sound, and every slot starts as 0x5555.
        std::vector<int16_t> out(once.size() + 500, 0x5555);
        int written = 0;
        EXPECT_FALSE(
            spooler.Fill(static_cast<int>(out.size() * 2), reinterpret_cast<uint8_t*>(out.data()), &written, false));
        // Only the sound's own 22050 bytes count as written.
        EXPECT_EQ(written, static_cast<int>(once.size() * 2)) << keepInMemory;
        EXPECT_TRUE(std::equal(once.begin(), once.end(), out.begin())) << keepInMemory;
        // The 500 slots past the sound must be overwritten with zeros, not left at 0x5555.
        EXPECT_EQ(std::vector<int16_t>(out.begin() + static_cast<std::ptrdiff_t>(once.size()), out.end()),
                  std::vector<int16_t>(500, 0))
            << keepInMemory;
    }
    // A spooler whose sound is gone writes silence only.
    std::shared_ptr<TSound> tone = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    // The spooler is made while the sound is alive; the sound is released right after.
    TMemSpooler orphan(tone->GetData());
    tone.reset();
    // Pre-filled with 0xAA, so any slot left untouched would fail the comparison.
    std::vector<uint8_t> out(64, 0xAA);
    int written = 1;
    EXPECT_FALSE(orphan.Fill(64, out.data(), &written, false));
    EXPECT_EQ(out, std::vector<uint8_t>(64, 0));
}

TEST_F(SoundTest, SpoolerSeekAndReset)
{
    // The same file is loaded both ways; the keys differ, so these are two separate assets.
    std::shared_ptr<TSound> tone = TSound::Get("sound/tone_22050_stereo.ogg", true, 0);
    std::shared_ptr<TSound> streamed = TSound::Get("sound/tone_22050_stereo.ogg", false, 0);
    ASSERT_NE(tone, nullptr);
    ASSERT_NE(streamed, nullptr);
    for (const auto& sound : {tone, streamed}) {
        const std::vector<int16_t> whole = DecodeAll(sound->GetData());
        TMemSpooler spooler(sound->GetData());
        // The length is reported in seconds.
        EXPECT_DOUBLE_EQ(spooler.GetLength(), 0.5);
        // A quarter of a second at 22050 Hz is frame 5512 (5512.5 rounded down).
        spooler.Seek(0.25);
        std::vector<int16_t> out(8);
        int written = 0;
        // 16 bytes are 8 samples, which is four stereo frames.
        spooler.Fill(16, reinterpret_cast<uint8_t*>(out.data()), &written, false);
        // Frame 5512 times two channels puts the expected samples at index 11024.
        const size_t at = 22050 / 4 * 2;
        EXPECT_EQ(out, std::vector<int16_t>(whole.begin() + at, whole.begin() + at + 8));
        // Seeking past the end leaves nothing to read; Reset must bring the spooler back to the
        // first sample.
        spooler.Seek(10.0);  // past the end: nothing left
        spooler.Reset();
        spooler.Fill(16, reinterpret_cast<uint8_t*>(out.data()), &written, false);
        EXPECT_EQ(out, std::vector<int16_t>(whole.begin(), whole.begin() + 8));
    }
    // A spooler whose sound is gone has nothing.
    TMemSpooler orphan(tone->GetData());
    tone.reset();
    uint8_t out[8];
    int written = 1;
    // Even with looping on, a spooler without data reports no data and writes nothing.
    EXPECT_FALSE(orphan.Fill(8, out, &written, true));
    EXPECT_EQ(written, 0);
    // Without its sound the spooler reports zero length.
    EXPECT_EQ(orphan.GetLength(), 0.0);
}

// --- Playing ------------------------------------------------------------------------

class SoundPlayTest : public SoundTest {
protected:
    // Runs maintenance passes, playing half a second before each, until no
    // stream is left (at most `passes`), then releases the finished streams.
    void RunUntilQuiet(int passes = 20)
    {
        // Stops early once the manager holds no streams, so a quiet test costs few passes.
        for (int i = 0; i < passes && m_system.manager->GetStreamCount() > 0; ++i) {
            // Each pass plays 500 ms on the device, while the timer moves 501 ms.
            m_system.device->AdvanceMs(500);
            m_timer.Advance(501);
            // The maintenance pass comes after the time has moved, so it sees the streams that
            // played out in that time.
            m_system.manager->Update(true);
        }
        m_system.manager->NotifyStreams();
    }

    // Declared before m_system, so the timer is constructed before the sound system and destroyed
    // after it.
    ManualTimer m_timer;
    FakeSoundSystem m_system;
};

TEST_F(SoundPlayTest, WithoutManagerOrDataNothingPlays)
{
    // A real sound is loaded first, for the second half of the test.
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    ASSERT_NE(sound, nullptr);
    // A default-constructed sound has no data.
    auto bare = std::make_shared<TSound>();
    m_log.Clear();
    EXPECT_EQ(bare->Play(false), nullptr);
    EXPECT_NE(m_log.Text().find("Play of uninitialized sound"), std::string::npos);

    // Removing the manager makes even a loaded sound refuse to play.
    m_system.manager.reset();
    m_log.Clear();
    EXPECT_EQ(sound->Play(false), nullptr);
    EXPECT_NE(m_log.Text().find("No Sound Manager"), std::string::npos);
}

TEST_F(SoundPlayTest, ShortSoundPlaysOnceExactlyAndLeavesItsInstance)
{
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_44100_stereo.ogg", true, 0);
    ASSERT_NE(sound, nullptr);
    const std::vector<int16_t> decoded = DecodeAll(sound->GetData());
    // From here the fake device records everything it outputs.
    m_system.device->SetCapture(true);
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_NE(instance, nullptr);
    std::shared_ptr<TSoundStream> stream = instance->GetStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(stream->IsPlayOnce());  // 0.5 s fits in the 2-second buffer
    EXPECT_EQ(stream->GetInstance(), instance);
    EXPECT_EQ(instance->GetSound(), sound);
    // While playing, the instance is listed in the data's set of instances.
    EXPECT_EQ(sound->GetData()->Instances().count(instance), 1u);
    // The local stream pointer is dropped so only the manager holds the stream. A stream held
    // elsewhere keeps its instance listed, as ManagerGoneBeforeTheSound shows.
    stream.reset();

    RunUntilQuiet();
    // After the passes, no stream is left and the data's set is empty.
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_TRUE(sound->GetData()->Instances().empty());
    // The instance outlives its stream and no longer reaches it.
    EXPECT_EQ(instance->GetStream(), nullptr);
    // Stop on an instance whose stream is gone is expected to be a no-op.
    instance->Stop();
    // Asking to stop a null instance reports that nothing was stopped.
    EXPECT_FALSE(sound->StopInstance(nullptr));

    // At 44,100 Hz stereo and full volume the output is the decoded sound.
    const std::vector<int16_t>& out = m_system.device->GetCaptured();
    ASSERT_GE(out.size(), decoded.size());
    // The decoded samples must appear at the very start of the output, with no offset or gap.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), out.begin()));
    // Everything after the sound must be silence.
    for (size_t i = decoded.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0) << i;
}

TEST_F(SoundPlayTest, ASoundPlayedAgainAndAgainPlaysWholeEachTime)
{
    // A note per key: each copy plays from the decoded samples, with no ring
    // of its own, and must play the sound whole, with silence after it.
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_44100_stereo.ogg", true, 0);
    ASSERT_NE(sound, nullptr);
    const std::vector<int16_t> decoded = DecodeAll(sound->GetData());
    for (int copy = 0; copy < 3; ++copy) {
        // Each copy is checked on a fresh capture.
        m_system.device->ClearCaptured();
        m_system.device->SetCapture(true);
        std::shared_ptr<TSoundInstance> instance = sound->Play(false);
        ASSERT_NE(instance, nullptr);
        // A short sound kept in memory plays from its decoded samples rather than from a buffer of
        // its own.
        EXPECT_TRUE(instance->GetStream()->HasSharedBuffer()) << copy;
        RunUntilQuiet();
        // Capture is turned off before the checks so the recorded output no longer changes.
        m_system.device->SetCapture(false);
        // No spare ring memory may have been allocated in the mixer for this copy.
        EXPECT_EQ(m_system.device->GetMixer().GetSpareBytes(), 0u) << copy << ": no ring was made";
        const std::vector<int16_t>& out = m_system.device->GetCaptured();
        ASSERT_GE(out.size(), decoded.size()) << copy;
        EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), out.begin())) << copy;
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(decoded.size()), out.end(), [](int16_t v) {
            return v == 0;
        })) << copy;
    }
}

TEST_F(SoundPlayTest, LoopPlaysUntilStoppedAndStopAllStopsEveryCopy)
{
    // The group comes from the suffix, and each stream is expected to carry it.
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg?group=1001", true, 0);
    ASSERT_NE(sound, nullptr);
    std::vector<std::shared_ptr<TSoundInstance>> instances;
    // Three looping copies of the same sound play together.
    for (int i = 0; i < 3; ++i)
        instances.push_back(sound->Play(true));
    EXPECT_FALSE(instances[0]->GetStream()->IsPlayOnce());
    EXPECT_EQ(instances[0]->GetStream()->GetGroup(), 1001);
    // Ten passes give the device 5 s, ten times the tone's length, yet looping copies must remain.
    for (int i = 0; i < 10; ++i) {
        m_system.device->AdvanceMs(500);
        m_timer.Advance(501);
        m_system.manager->Update(true);
    }
    EXPECT_EQ(m_system.manager->GetStreamCount(), 3u);
    EXPECT_EQ(sound->GetData()->Instances().size(), 3u);

    // Stopping one copy removes its stream at once, without waiting for a maintenance pass.
    instances[1]->Stop();
    EXPECT_EQ(m_system.manager->GetStreamCount(), 2u);
    EXPECT_EQ(sound->GetData()->Instances().size(), 2u);

    instances.clear();  // the sound's set still holds the playing copies
    EXPECT_EQ(m_system.manager->GetStreamCount(), 2u);
    // StopAll reports true when it stopped something; a second call finds nothing and reports
    // false.
    EXPECT_TRUE(sound->StopAll());
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_TRUE(sound->GetData()->Instances().empty());
    EXPECT_FALSE(sound->StopAll());
}

TEST_F(SoundPlayTest, LongSoundNotLoopedPlaysThroughTheRingAndEnds)
{
    // Streamed, with group 1002. The full decode first shows what the output must contain.
    std::shared_ptr<TSound> sound = TSound::Get("sound/long_44100_stereo.ogg", false, 1002);
    ASSERT_NE(sound, nullptr);
    const std::vector<int16_t> decoded = DecodeAll(sound->GetData());
    m_system.device->SetCapture(true);
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->GetStream()->IsPlayOnce());  // 3 s do not fit: a ring
    // Twenty passes of 500 ms are 10 s of play, enough for the 3 s sound to end.
    RunUntilQuiet();
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_TRUE(sound->GetData()->Instances().empty());
    const std::vector<int16_t>& out = m_system.device->GetCaptured();
    ASSERT_GE(out.size(), decoded.size());
    // The whole sound must come out in order through the ring.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), out.begin()));
}

TEST_F(SoundPlayTest, EmptySoundLoopedEndsInsteadOfSpinning)
{
    for (bool keepInMemory : {true, false}) {
        std::shared_ptr<TSound> sound = TSound::Get("sound/empty_22050_mono.ogg", keepInMemory, 0);
        ASSERT_NE(sound, nullptr);
        // A looped sound with no samples ends as soon as it starts, so the manager never spins
        // trying to fill it.
        std::shared_ptr<TSoundInstance> instance = sound->Play(true);
        ASSERT_NE(instance, nullptr);
        EXPECT_TRUE(instance->GetStream()->HasEnded());
        // Ten passes at most; the stream must be gone well before that.
        RunUntilQuiet(10);
        EXPECT_EQ(m_system.manager->GetStreamCount(), 0u) << keepInMemory;
        EXPECT_TRUE(sound->GetData()->Instances().empty());
    }
}

TEST_F(SoundPlayTest, PauseAndDestructionReachEveryCopy)
{
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    ASSERT_NE(sound, nullptr);
    // SetPaused reports false when there is no copy to pause.
    EXPECT_FALSE(sound->SetPaused(true));  // no copies yet
    std::shared_ptr<TSoundInstance> a = sound->Play(true);
    std::shared_ptr<TSoundInstance> b = sound->Play(true);
    // One call pauses every copy of the sound.
    EXPECT_TRUE(sound->SetPaused(true));
    EXPECT_TRUE(a->GetStream()->IsPaused());
    EXPECT_TRUE(b->GetStream()->IsPaused());
    EXPECT_TRUE(sound->SetPaused(false));
    EXPECT_FALSE(a->GetStream()->IsPaused());

    // The sound's end stops its copies; kept instances do nothing afterwards.
    sound.reset();
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    // Once the sound is released, a kept instance reaches neither its stream nor its sound, and
    // Stop on it is called only to show it is accepted.
    EXPECT_EQ(a->GetStream(), nullptr);
    EXPECT_EQ(a->GetSound(), nullptr);
    a->Stop();
}

TEST_F(SoundPlayTest, APausedSoundGoesOnWhereItStoppedAndNeverPlaysTwice)
{
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_44100_stereo.ogg", true, 0);
    ASSERT_NE(sound, nullptr);
    const std::vector<int16_t> decoded = DecodeAll(sound->GetData());
    m_system.device->SetCapture(true);
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_NE(instance, nullptr);
    // The device plays 200 ms with no maintenance pass. `before` counts the samples captured so
    // far, which must be fewer than the whole sound.
    m_system.device->AdvanceMs(200);
    const size_t before = m_system.device->GetCaptured().size();
    ASSERT_LT(before, decoded.size());
    EXPECT_TRUE(sound->SetPaused(true));
    m_system.device->AdvanceMs(100);
    // `pause` counts the samples the device output during the 100 ms pause, all expected to be
    // silence.
    const size_t pause = m_system.device->GetCaptured().size() - before;
    EXPECT_TRUE(sound->SetPaused(false));
    // 500 ms more is more than the remaining part of the half-second sound needs.
    m_system.device->AdvanceMs(500);
    // Played out, but not yet seen by a maintenance pass: a pause and a
    // resume now must not start it again.
    EXPECT_TRUE(sound->SetPaused(true));
    EXPECT_TRUE(sound->SetPaused(false));
    RunUntilQuiet();
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);

    const std::vector<int16_t>& out = m_system.device->GetCaptured();
    // The output must hold the whole sound plus the paused gap.
    ASSERT_GE(out.size(), decoded.size() + pause);
    const auto at = [&](size_t i) { return out.begin() + static_cast<std::ptrdiff_t>(i); };
    // The expected layout is: the first `before` samples, then `pause` zeros, then the rest of the
    // sound, then silence. If `before` were 17640 and `pause` 8820, the sound would resume at
    // index 26460.
    EXPECT_TRUE(std::equal(decoded.begin(), decoded.begin() + static_cast<std::ptrdiff_t>(before), out.begin()));
    EXPECT_TRUE(std::all_of(at(before), at(before + pause), [](int16_t v) { return v == 0; }));
    EXPECT_TRUE(std::equal(decoded.begin() + static_cast<std::ptrdiff_t>(before), decoded.end(), at(before + pause)));
    EXPECT_TRUE(std::all_of(at(decoded.size() + pause), out.end(), [](int16_t v) { return v == 0; }));
}

TEST_F(SoundPlayTest, ManagerGoneBeforeTheSound)
{
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    // Both copies loop, so neither ends on its own.
    std::shared_ptr<TSoundInstance> instance = sound->Play(true);
    std::shared_ptr<TSoundInstance> held = sound->Play(true);
    ASSERT_NE(instance, nullptr);
    std::shared_ptr<TSoundStream> stream = held->GetStream();
    m_system.manager.reset();                             // releases the streams
    EXPECT_EQ(sound->GetData()->Instances().size(), 1u);  // the held stream still lives
    EXPECT_EQ(instance->GetStream(), nullptr);
    // A stream held past its manager no longer reaches it.
    EXPECT_FALSE(stream->HasBuffer());
    stream->SetPaused(true);
    stream->SetPaused(false);
    // Service on a stream without a manager still returns true.
    EXPECT_TRUE(stream->Service(false));
    stream->Stop(false);
    // Dropping the last holder of the stream removes its instance from the set.
    stream.reset();
    EXPECT_TRUE(sound->GetData()->Instances().empty());
    instance->Stop();
    // With every copy gone, StopAll finds nothing to stop.
    EXPECT_FALSE(sound->StopAll());
}

TEST_F(SoundPlayTest, WithoutADeviceSoundsEndOnTime)
{
    FakeSoundSystem silent(false);  // the manager sounds now play through
    // The newest system's manager is the one TSound::Get and Play use.
    ASSERT_EQ(TSoundManager::Get(), silent.manager.get());
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg", true, 0);
    // The timer moves before Play, so playing time must be counted from when play starts, not from
    // when the timer started.
    m_timer.Advance(200);
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_NE(instance, nullptr);
    // Without a device the stream has no buffer and simply runs against the timer.
    EXPECT_FALSE(instance->GetStream()->HasBuffer());
    // 301 ms after play, 0.301 s of the 0.5 s sound has elapsed, so the stream is still there.
    m_timer.Advance(301);
    silent.manager->Update(true);
    EXPECT_EQ(silent.manager->GetStreamCount(), 1u);  // 0.301 s of 0.5 s played
    // After 802 ms in all, the sound has run out and the pass removes the stream.
    m_timer.Advance(501);
    silent.manager->Update(true);
    EXPECT_EQ(silent.manager->GetStreamCount(), 0u);
    // The instance set empties only after streams are notified.
    silent.manager->NotifyStreams();
    EXPECT_TRUE(sound->GetData()->Instances().empty());
}

}  // namespace

namespace {

TEST_F(SoundPlayTest, TheListenerHearsEveryRequestEvenOfSoundsThatCannotPlay)
{
    std::vector<std::string> heard;
    SetSoundListener([&heard](const TSoundRequest& request) {
        // The labels are indexed by request.kind in the order the listener reports them; the
        // string includes the name, the group, and " on" when the flag is set.
        static const char* const kKinds[] = {"missing", "play", "stop all", "pause", "stop"};
        heard.push_back(std::string(kKinds[request.kind]) + " " + request.name.CStr() + " " +
                        std::to_string(request.group) + (request.flag ? " on" : ""));
    });
    // Loading a sound that exists is not reported; only a failed load is.
    std::shared_ptr<TSound> sound = TSound::Get("sound/tone_22050_mono.ogg?group=1000", true, 0);
    ASSERT_NE(sound, nullptr);
    // A missing sound is reported with the group given as the argument, 1001.
    EXPECT_EQ(TSound::Get("sound/absent.ogg", true, 1001), nullptr);
    std::shared_ptr<TSoundInstance> looped = sound->Play(true);
    ASSERT_NE(looped, nullptr);
    // A non-looping play is reported without " on".
    sound->Play(false);
    sound->SetPaused(true);
    // Stopping one instance is reported with its sound's name and group.
    looped->Stop();
    sound->StopAll();
    // A sound without data plays nothing, yet the request is heard.
    auto bare = std::make_shared<TSound>();
    // With no data the request carries an empty name and group 0, hence the two spaces in "play
    // 0".
    EXPECT_EQ(bare->Play(false), nullptr);
    // Passing null removes the listener.
    SetSoundListener(nullptr);
    sound->Play(false);  // off again: nothing more is heard

    // The requests must be heard in the order they were made, including the play of the sound that
    // could not play.
    EXPECT_EQ(heard, (std::vector<std::string>{
                         "missing sound/absent.ogg 1001",
                         "play sound/tone_22050_mono.ogg 1000 on",
                         "play sound/tone_22050_mono.ogg 1000",
                         "pause sound/tone_22050_mono.ogg 1000 on",
                         "stop sound/tone_22050_mono.ogg 1000",
                         "stop all sound/tone_22050_mono.ogg 1000",
                         "play  0",
                     }));
}

}  // namespace
