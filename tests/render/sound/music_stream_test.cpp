// The background music stream: Ogg Vorbis and MP3 files of the user's own,
// decoded as the reference decoders do, looped without a seam, at a volume of
// their own over the master volume, and refused (handle 0 and a log line)
// when they cannot be played; a stream whose data changes format or cannot
// come back from its start ends instead of spinning.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/file_data.h"
#include "platform/audio_mixer.h"
#include "render/sound/music_stream.h"
#include "sound_test_support.h"
#include "tests/framework/file_test_support.h"

using namespace sound_test;

namespace {

std::string Corpus(const std::string& folder, const std::string& name)
{
    return std::string(TOLVA_TEST_DATA) + "/fuzz/" + folder + "/" + name;
}

std::vector<int16_t> ReadSamples(const std::string& path)
{
    const std::string bytes = file_test::ReadBytes(path);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Every sample of the file, once, through the music spooler.
std::vector<int16_t> DecodeWhole(const std::string& path)
{
    std::vector<int16_t> samples;
    std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(path.c_str());
    if (!spooler)
        return samples;
    std::vector<uint8_t> chunk(16384);
    for (;;) {
        int written = 0;
        const bool more = spooler->Fill(static_cast<int>(chunk.size()), chunk.data(), &written, false);
        const size_t at = samples.size();
        samples.resize(at + static_cast<size_t>(written) / 2);
        std::memcpy(samples.data() + at, chunk.data(), static_cast<size_t>(written / 2 * 2));
        if (!more)
            return samples;
    }
}

class MusicStreamTest : public ::testing::Test {
protected:
    // Opens the music and checks that it has a buffer of the expected format.
    uint32_t OpenMusic(const std::string& path, int volume, int rate, int channels)
    {
        const uint32_t handle = MusicStreamOpen(path.c_str(), volume);
        EXPECT_NE(handle, 0u) << path << "\n" << log.Text();
        std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
        if (!stream || !stream->GetBuffer()) {
            ADD_FAILURE() << "no stream for " << path;
            return handle;
        }
        EXPECT_EQ(stream->GetBuffer()->GetFormat().rate, rate) << path;
        EXPECT_EQ(stream->GetBuffer()->GetFormat().channels, channels) << path;
        EXPECT_TRUE(stream->IsLooping());
        return handle;
    }

    // Plays `ms` of output, then runs a maintenance pass as the sound thread would.
    void PlayAndService(int ms)
    {
        system.device->AdvanceMs(ms);
        timer.Advance(TSoundManager::kMaintenanceInterval + 1);
        system.manager->Update(true);
    }

    std::string Copy(const std::string& from, const std::string& name)
    {
        const std::string to = temp / name;
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
        return to;
    }

    ManualTimer timer;
    FakeSoundSystem system{true, 1024};
    file_test::TempFolder temp;
    file_test::LogCapture log{temp.Path()};
};

TEST_F(MusicStreamTest, DecodesAsTheReferenceDecodersAndLoopsWithoutASeam)
{
    // Each file is half a second long: the first half of the 2-second buffer
    // (one second) holds it twice, end straight into start.
    struct Case {
        const char* file;
        int rate;
        int channels;
    };
    const Case cases[] = {
        {"tone_22050_mono.ogg", 22050, 1},
        {"tone_44100_stereo.ogg", 44100, 2},
        {"tone_22050_mono.mp3", 22050, 1},
        {"tone_44100_stereo.mp3", 44100, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<int16_t> reference = ReadSamples(Fixture(c.file) + ".pcm");
        ASSERT_EQ(reference.size(), static_cast<size_t>(c.rate / 2 * c.channels));
        const uint32_t handle = OpenMusic(Fixture(c.file), 100, c.rate, c.channels);
        std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
        ASSERT_TRUE(stream && stream->GetBuffer());
        const std::vector<int16_t> ring = RingFrames(*stream->GetBuffer());
        ASSERT_EQ(ring.size(), 4 * reference.size());
        for (size_t i = 0; i < 2 * reference.size(); ++i)
            ASSERT_EQ(ring[i], reference[i % reference.size()]) << "sample " << i;
        // The second half waits for the sound thread.
        EXPECT_TRUE(std::all_of(ring.begin() + static_cast<long>(2 * reference.size()), ring.end(),
                                [](int16_t s) { return s == 0; }));
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, PlaysThroughRefillsAndLoopsOfALongerFile)
{
    // Three seconds of music in a two-second ring: refills of every half, the
    // loop's seam inside a half, seven seconds of output compared sample by
    // sample (at 44,100 Hz and full volume the output is the music itself).
    for (const char* file : {"long_44100_stereo.ogg", "long_44100_stereo.mp3"}) {
        SCOPED_TRACE(file);
        const std::vector<int16_t> whole = DecodeWhole(Fixture(file));
        ASSERT_EQ(whole.size(), 3u * 44100 * 2);
        const uint32_t handle = OpenMusic(Fixture(file), 100, 44100, 2);
        ASSERT_TRUE(MusicStreamPlay(handle));
        system.device->ClearCaptured();
        system.device->SetCapture(true);
        for (int ms = 0; ms < 7000; ms += 250)
            PlayAndService(250);
        system.device->SetCapture(false);
        const std::vector<int16_t>& played = system.device->GetCaptured();
        ASSERT_EQ(played.size(), 7u * 44100 * 2);
        for (size_t i = 0; i < played.size(); ++i)
            ASSERT_EQ(played[i], whole[i % whole.size()]) << "output sample " << i;
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, VolumeMultipliesTheMasterVolumeAndNoGroup)
{
    struct Case {
        int volume;
        float master;
        float musicGroup;  // group 1001, the built-in music's, must not apply
        float expected;
    };
    const Case cases[] = {
        {100, 1.0f, 1.0f, 1.0f}, {51, 1.0f, 0.515f, 0.51f}, {100, 0.5f, 0.2f, 0.5f},
        {40, 0.5f, 1.0f, 0.2f},  {100, 0.0f, 1.0f, 0.0f},  // muted
        {0, 1.0f, 1.0f, 0.0f},   {150, 0.8f, 1.0f, 0.8f},   {-20, 1.0f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.volume << " at master " << c.master);
        system.manager->SetMasterVolume(c.master);
        system.manager->SetGroupVolume(1001, c.musicGroup);
        const uint32_t handle = OpenMusic(Fixture("tone_44100_stereo.ogg"), c.volume, 44100, 2);
        std::shared_ptr<TSoundStream> stream = MusicStreamGet(handle);
        ASSERT_TRUE(stream);
        const int expected = TSoundStream::VolumeToDevice(c.expected);
        EXPECT_EQ(stream->GetBuffer()->GetVolume(), expected);
        ASSERT_TRUE(MusicStreamPlay(handle));
        EXPECT_EQ(stream->GetBuffer()->GetVolume(), expected);
        // Volume changes elsewhere keep the music's own level.
        system.manager->SetGroupVolume(1001, 0.1f);
        system.manager->ApplyVolumes();
        EXPECT_EQ(stream->GetBuffer()->GetVolume(), expected);
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, VolumeChangesWhilePlayingAndMuteSilences)
{
    const std::vector<int16_t> whole = DecodeWhole(Fixture("long_44100_stereo.ogg"));
    const uint32_t handle = OpenMusic(Fixture("long_44100_stereo.ogg"), 100, 44100, 2);
    ASSERT_TRUE(MusicStreamPlay(handle));
    system.device->SetCapture(true);

    // Each step plays a tenth of a second at the volume set before it.
    struct Step {
        int volume;
        float master;
    };
    const Step steps[] = {{100, 1.0f}, {50, 1.0f}, {50, 0.0f}, {50, 1.0f}, {10, 1.0f}, {100, 1.0f}};
    std::vector<int32_t> gains;
    for (const Step& step : steps) {
        ASSERT_TRUE(MusicStreamSetVolume(handle, step.volume));
        system.manager->SetMasterVolume(step.master);
        const int device = TSoundStream::VolumeToDevice(step.master * step.volume / 100.0f);
        EXPECT_EQ(MusicStreamGet(handle)->GetBuffer()->GetVolume(), device);
        gains.push_back(platform::VolumeToFixedGain(device));
        system.device->AdvanceMs(100);
    }
    const std::vector<int16_t>& played = system.device->GetCaptured();
    const size_t stepSamples = 4410 * 2;
    ASSERT_EQ(played.size(), std::size(steps) * stepSamples);
    for (size_t i = 0; i < played.size(); ++i) {
        const int32_t gain = gains[i / stepSamples];
        ASSERT_EQ(played[i], platform::ClampSample(platform::ApplyGain(whole[i], gain))) << "sample " << i;
    }
    // The muted step is silence.
    EXPECT_EQ(gains[2], 0);
    EXPECT_TRUE(MusicStreamFree(handle));
}

TEST_F(MusicStreamTest, KindIsToldByContentNotByName)
{
    const std::string oggAsMp3 = Copy(Fixture("tone_22050_mono.ogg"), "music.mp3");
    const std::string mp3AsOgg = Copy(Fixture("tone_22050_mono.mp3"), "music.ogg");
    const std::string noExtension = Copy(Fixture("tone_44100_stereo.mp3"), "music");
    EXPECT_EQ(DecodeWhole(oggAsMp3), ReadSamples(Fixture("tone_22050_mono.ogg.pcm")));
    EXPECT_EQ(DecodeWhole(mp3AsOgg), ReadSamples(Fixture("tone_22050_mono.mp3.pcm")));
    EXPECT_EQ(DecodeWhole(noExtension), ReadSamples(Fixture("tone_44100_stereo.mp3.pcm")));
}

TEST_F(MusicStreamTest, PathsAreProgramTextConvertedForTheSystem)
{
    // On disk the name is UTF-8; the program holds it in Windows-1252.
    const std::string onDisk = Copy(Fixture("tone_22050_mono.ogg"), "m\xC3\xBAsica \xE2\x82\xAC.ogg");
    const std::string programText = temp.Path() + "/m\xFAsica \x80.ogg";
    const std::string backslashes = temp.Path() + "\\m\xFAsica \x80.ogg";
    for (const std::string& path : {programText, backslashes, onDisk}) {
        const uint32_t handle = MusicStreamOpen(path.c_str(), 100);
        EXPECT_NE(handle, 0u) << path;
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, SystemPathsOpenAsTheyStand)
{
    // A path from the file browser holds the system's own bytes: a "\" is
    // part of the name, and a Latin-1 name is not program text to convert.
    // Each of these has a decoy beside it, where the program-text reading
    // of the path would lead: the exact name must win.
    struct Case {
        const char* name;   // the file chosen
        const char* decoy;  // where the old reading of that path led
    };
    const Case cases[] = {
        {"a\\b.ogg", "a/b.ogg"},
        {"m\xFAsica.ogg", "m\xC3\xBAsica.ogg"},
    };
    std::filesystem::create_directory(temp / "a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string chosen = Copy(Fixture("tone_22050_mono.ogg"), c.name);
        Copy(Fixture("tone_44100_stereo.mp3"), c.decoy);
        EXPECT_EQ(DecodeWhole(chosen), ReadSamples(Fixture("tone_22050_mono.ogg.pcm")));
        const uint32_t handle = MusicStreamOpen(chosen.c_str(), 100);
        EXPECT_NE(handle, 0u);
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, RefusesWhatItCannotPlayWithALogLine)
{
    struct Case {
        std::string path;
        const char* logged;
    };
    const Case cases[] = {
        {temp / "missing.ogg", "file not found"},
        {"", "file not found"},
        {temp.Path(), "file not found"},
        {Corpus("music_stream", "empty.mp3"), "not Ogg Vorbis or MPEG audio"},
        {Corpus("music_stream", "text.mp3"), "not Ogg Vorbis or MPEG audio"},
        {Corpus("music_stream", "random.mp3"), "not Ogg Vorbis or MPEG audio"},
        {Corpus("music_stream", "id3_only.mp3"), "cannot decode"},
        {Corpus("music_stream", "frame_header_only.mp3"), "cannot decode"},
        {Corpus("music_stream", "first_frame_cut.mp3"), "cannot decode"},
        {Corpus("music_stream", "ogg_header_cut.ogg"), "cannot decode"},
        {Corpus("ogg_sound", "not_vorbis.ogg"), "cannot decode"},
        {Corpus("ogg_sound", "bad_checksum.ogg"), "cannot decode"},
        {Corpus("ogg_sound", "three_channels.ogg"), "cannot decode"},
        {Fixture("empty_22050_mono.ogg"), "no sound in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        log.Clear();
        EXPECT_EQ(MusicStreamOpen(c.path.c_str(), 100), 0u);
        const std::string text = log.Text();
        EXPECT_NE(text.find(std::string("MusicStream: ") + c.logged), std::string::npos) << text;
        EXPECT_NE(text.find(c.path), std::string::npos) << text;
    }
    EXPECT_EQ(system.manager->GetStreamCount(), 0u);
}

TEST_F(MusicStreamTest, TruncatedFilesPlayWhatIsThere)
{
    for (const std::string& path : {Corpus("music_stream", "audio_cut.mp3"), Corpus("ogg_sound", "audio_cut.ogg")}) {
        SCOPED_TRACE(path);
        const std::vector<int16_t> whole = DecodeWhole(path);
        ASSERT_FALSE(whole.empty());
        const uint32_t handle = MusicStreamOpen(path.c_str(), 100);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(MusicStreamPlay(handle));
        for (int i = 0; i < 8; ++i)
            PlayAndService(500);
        EXPECT_TRUE(MusicStreamGet(handle)) << "the music goes on looping";
        EXPECT_TRUE(MusicStreamFree(handle));
    }
}

TEST_F(MusicStreamTest, AChangeOfFormatEndsTheMusic)
{
    // Mono 22,050 Hz, then stereo 44,100 Hz: the first part plays once.
    for (const char* file : {"chained_mono_stereo.ogg", "chained_mono_stereo.mp3"}) {
        SCOPED_TRACE(file);
        const std::vector<int16_t> first = ReadSamples(
            Fixture(std::string("tone_22050_mono.") + (std::string(file).ends_with(".ogg") ? "ogg" : "mp3") + ".pcm"));
        std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(Fixture(file).c_str());
        ASSERT_TRUE(spooler);
        EXPECT_EQ(spooler->GetRate(), 22050);
        EXPECT_EQ(spooler->GetChannels(), 1);
        std::vector<int16_t> out(22050);
        int written = 0;
        EXPECT_FALSE(spooler->Fill(44100, reinterpret_cast<uint8_t*>(out.data()), &written, true));
        // The decoder may hand over the first link a little differently at a
        // stream's end (an MPEG stream keeps the padding it cannot know of).
        ASSERT_GE(written / 2, static_cast<int>(first.size()));
        EXPECT_TRUE(std::equal(first.begin(), first.end(), out.begin()));
        EXPECT_FALSE(spooler->Fill(44100, reinterpret_cast<uint8_t*>(out.data()), &written, true));
        EXPECT_EQ(written, 0);
        EXPECT_NE(log.Text().find("changes its format; the music ends"), std::string::npos);

        // Through the sound manager: the stream plays out and is released.
        const uint32_t handle = MusicStreamOpen(Fixture(file).c_str(), 100);
        ASSERT_NE(handle, 0u);
        ASSERT_TRUE(MusicStreamPlay(handle));
        for (int i = 0; i < 10 && MusicStreamGet(handle); ++i)
            PlayAndService(500);
        EXPECT_FALSE(MusicStreamGet(handle));
        EXPECT_FALSE(MusicStreamPlay(handle));
        system.manager->NotifyStreams();
        EXPECT_EQ(system.manager->GetStreamCount(), 0u);
        EXPECT_EQ(system.manager->GetFinishedCount(), 0u);
    }
}

TEST_F(MusicStreamTest, AFileEmptiedWhilePlayingEndsTheMusic)
{
    // The file loses its sound while it plays (emptied, or cut to its
    // headers): once the samples read before run out, the stream cannot come
    // back to its start and ends rather than looping over nothing.
    struct Case {
        const char* file;
        uintmax_t keep;  // bytes left in the file
    };
    const Case cases[] = {
        {"long_44100_stereo.ogg", 0},
        {"long_44100_stereo.ogg", 4311},  // the three header packets
        {"long_44100_stereo.mp3", 0},
        {"long_44100_stereo.mp3", 417},  // the encoder's header frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.file << " cut to " << c.keep);
        const std::string path = Copy(Fixture(c.file), "playing");
        std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(path.c_str());
        ASSERT_TRUE(spooler);
        std::filesystem::resize_file(path, c.keep);
        log.Clear();
        std::vector<uint8_t> out(176400);
        int written = 0;
        bool more = true;
        for (int fills = 0; more && fills < 4; ++fills)
            more = spooler->Fill(static_cast<int>(out.size()), out.data(), &written, true);
        EXPECT_FALSE(more);
        EXPECT_FALSE(spooler->Fill(static_cast<int>(out.size()), out.data(), &written, true));
        EXPECT_EQ(written, 0);
        EXPECT_NE(log.Text().find("the music ends"), std::string::npos) << log.Text();
    }
}

TEST_F(MusicStreamTest, AVeryShortFileFillsInBoundedWork)
{
    // 110 samples: a second would take 200 returns to the start; a fill makes
    // at most kMaxRewindsPerFill and leaves the rest silent.
    const std::vector<int16_t> whole = DecodeWhole(Fixture("short_22050_mono.ogg"));
    ASSERT_EQ(whole.size(), 110u);
    std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(Fixture("short_22050_mono.ogg").c_str());
    ASSERT_TRUE(spooler);
    std::vector<int16_t> out(22050);
    int written = 0;
    EXPECT_TRUE(spooler->Fill(44100, reinterpret_cast<uint8_t*>(out.data()), &written, true));
    const size_t copies = TMusicSpooler::kMaxRewindsPerFill + 1;
    ASSERT_EQ(static_cast<size_t>(written), copies * whole.size() * 2);
    for (size_t i = 0; i < copies * whole.size(); ++i)
        ASSERT_EQ(out[i], whole[i % whole.size()]) << i;
    EXPECT_TRUE(std::all_of(out.begin() + static_cast<long>(copies * whole.size()), out.end(),
                            [](int16_t s) { return s == 0; }));
}

TEST_F(MusicStreamTest, HandlesLiveAsLongAsTheirMusic)
{
    EXPECT_FALSE(MusicStreamPlay(0));
    EXPECT_FALSE(MusicStreamSetVolume(0, 50));
    EXPECT_FALSE(MusicStreamFree(0));

    const uint32_t first = OpenMusic(Fixture("tone_44100_stereo.mp3"), 50, 44100, 2);
    const uint32_t second = OpenMusic(Fixture("tone_22050_mono.ogg"), 50, 22050, 1);
    EXPECT_NE(first, second);
    EXPECT_EQ(system.manager->GetStreamCount(), 2u);
    EXPECT_TRUE(MusicStreamPlay(first));
    // The voice-over's and the built-in music's groups are not the music's.
    system.manager->StopStreams(1002);
    system.manager->StopStreams(1001);
    EXPECT_TRUE(MusicStreamGet(first));

    EXPECT_TRUE(MusicStreamFree(first));
    EXPECT_EQ(system.manager->GetStreamCount(), 1u);
    EXPECT_FALSE(MusicStreamPlay(first));
    EXPECT_FALSE(MusicStreamSetVolume(first, 10));
    EXPECT_FALSE(MusicStreamFree(first));

    // Stopping every stream stops the music too.
    system.manager->StopStreams(-1);
    EXPECT_FALSE(MusicStreamGet(second));
    EXPECT_FALSE(MusicStreamFree(second));
    const uint32_t third = MusicStreamOpen(Fixture("tone_22050_mono.ogg").c_str(), 50);
    EXPECT_NE(third, 0u);
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_TRUE(MusicStreamFree(third));
}

TEST(MusicStreamWithoutOutputTest, NoDeviceRunsSilentlyAndNoManagerRefuses)
{
    file_test::TempFolder temp;
    file_test::LogCapture log(temp.Path());
    const std::string path = Fixture("tone_44100_stereo.ogg");
    EXPECT_EQ(MusicStreamOpen(path.c_str(), 100), 0u);
    EXPECT_NE(log.Text().find("MusicStream: no sound manager for " + path), std::string::npos);

    ManualTimer timer;
    FakeSoundSystem system(false);
    const uint32_t handle = MusicStreamOpen(path.c_str(), 100);
    ASSERT_NE(handle, 0u);
    EXPECT_FALSE(MusicStreamGet(handle)->HasBuffer());
    EXPECT_TRUE(MusicStreamPlay(handle));
    EXPECT_TRUE(MusicStreamSetVolume(handle, 30));
    timer.Advance(10000);
    system.manager->Update(true);
    EXPECT_TRUE(MusicStreamGet(handle)) << "looping music never ends on its clock";
    EXPECT_TRUE(MusicStreamFree(handle));
}

}  // namespace
