// The sound output for real: SDL's audio drivers ("disk" captures what plays
// into a file, "dummy" only runs the callback) and the sound thread running in
// real time, which lets the device fall asleep while nothing plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "platform/audio_device.h"
#include "sound_test_support.h"
#include "tests/framework/file_test_support.h"

using namespace sound_test;

namespace {

// Waits until the condition holds, at most `seconds`.
template <typename Condition> bool WaitFor(Condition condition, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

// Selects an SDL audio driver for the test, and restores the one before.
class AudioDriver {
public:
    explicit AudioDriver(const char* name)
    {
        if (const char* old = getenv("SDL_AUDIODRIVER"))
            m_old = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver()
    {
        if (m_old.empty())
            unsetenv("SDL_AUDIODRIVER");
        else
            setenv("SDL_AUDIODRIVER", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

TEST(SoundOutput, DeviceThatCannotOpenLeavesASilentPath)
{
    AudioDriver driver("no-such-driver");
    platform::SdlAudioDevice device;
    EXPECT_FALSE(device.Open());
    EXPECT_FALSE(device.IsOpen());
    platform::SoundFormat format{44100, 2, 16};
    EXPECT_EQ(device.CreateBuffer(format, 4000), nullptr);

    TSoundManager manager;
    EXPECT_FALSE(manager.Init());
    EXPECT_EQ(manager.GetDevice(), nullptr);
    // Streams still run, on their clocks.
    auto stream = TSoundStream::Create(&manager, std::make_unique<PatternSpooler>(2205, 22050), false, 0, nullptr);
    EXPECT_FALSE(stream->CreateBuffer(22050, 1, 16, 2.0f));
    stream->Play(false);
    stream.reset();
    EXPECT_TRUE(WaitFor([&] { return manager.GetFinishedCount() == 1; }, 5.0));
    manager.NotifyStreams();
}

TEST(SoundOutput, DummyDriverRunsTheMixer)
{
    AudioDriver driver("dummy");
    platform::SdlAudioDevice device;
    ASSERT_TRUE(device.Open());
    EXPECT_EQ(device.GetMixer().GetLookAhead(), platform::SdlAudioDevice::kPeriodFrames);
    platform::SoundFormat format{22050, 1, 16};
    std::unique_ptr<platform::SoundBuffer> buffer = device.CreateBuffer(format, 44100);
    ASSERT_NE(buffer, nullptr);
    buffer->Play(true);
    EXPECT_TRUE(WaitFor(
        [&] {
            uint32_t play = 0;
            buffer->GetCursors(&play, nullptr);
            return play > 0;
        },
        5.0));
    buffer.reset();
    device.Close();
    EXPECT_FALSE(device.IsOpen());
}

TEST(SoundOutput, OutputGoesOnWhileTheManagerIsLocked)
{
    AudioDriver driver("dummy");
    TSoundManager manager;  // SDL's output and the sound thread
    ASSERT_TRUE(manager.Init());
    auto stream = TSoundStream::Create(&manager, std::make_unique<PatternSpooler>(10 * 22050, 22050), true, 0, nullptr);
    ASSERT_TRUE(stream->CreateBuffer(22050, 1, 16, 2.0f));
    // The audio callback mixes with the manager's mutex held elsewhere (here,
    // for as long as the wait takes; the sound thread waits meanwhile).
    manager.Lock();
    stream->Play(false);
    const bool moved = WaitFor(
        [&] {
            uint32_t play = 0;
            stream->GetBuffer()->GetCursors(&play, nullptr);
            return play > 0;
        },
        5.0);
    manager.Unlock();
    EXPECT_TRUE(moved);
    stream->Stop(false);
}

TEST(SoundOutput, DeviceSleepsWhileNothingPlaysAndWakesForTheNextSound)
{
    AudioDriver driver("dummy");
    TSoundManager manager;  // SDL's output and the sound thread
    ASSERT_TRUE(manager.Init());
    platform::AudioDevice* device = manager.GetDevice();
    // Nothing plays yet: the thread lets the device fall asleep.
    EXPECT_TRUE(WaitFor([&] { return device->IsAsleep(); }, 10.0));
    for (int round = 0; round < 2; ++round) {
        // A tenth of a second of sound.
        auto stream = TSoundStream::Create(&manager, std::make_unique<PatternSpooler>(2205, 22050), false, 0, nullptr);
        ASSERT_TRUE(stream->CreateBuffer(22050, 1, 16, 2.0f)) << round;
        stream->Play(false);
        EXPECT_FALSE(device->IsAsleep()) << round << ": awake before anything of the sound was mixed";
        EXPECT_TRUE(WaitFor(
            [&] {
                uint32_t play = 0;
                stream->GetBuffer()->GetCursors(&play, nullptr);
                return play > 0;
            },
            5.0))
            << round << ": the sound plays";
        stream.reset();
        // It ends, the thread's pass hands it over, and the device falls asleep.
        EXPECT_TRUE(WaitFor([&] { return device->IsAsleep(); }, 10.0)) << round;
        manager.NotifyStreams();
    }
}

TEST(SoundOutput, StreamsEndOnTheSoundThreadAndDieOnTheMainThread)
{
    // No device: the stream ends by its clock, found by the thread's pass.
    TSoundManager manager([] { return std::make_unique<platform::FakeAudioDevice>(1024, false); });
    EXPECT_FALSE(manager.Init());
    auto target = std::make_shared<RecordingTarget>();
    auto stream = TSoundStream::Create(&manager, std::make_unique<PatternSpooler>(2205, 22050), false, 0, target);
    stream->Play(false);
    stream.reset();
    ASSERT_TRUE(WaitFor([&] { return manager.GetFinishedCount() == 1; }, 10.0));
    EXPECT_EQ(manager.GetStreamCount(), 0u);
    EXPECT_TRUE(target->notified.empty());  // handed over, not destroyed, by the sound thread
    manager.NotifyStreams();
    ASSERT_EQ(target->notified.size(), 1u);
    EXPECT_EQ(target->thread, std::this_thread::get_id());
}

TEST(SoundOutput, DiskDriverCapturesTheSoundThatPlays)
{
    file_test::TempFolder temp;
    const std::string capture = temp / "capture.raw";
    AudioDriver driver("disk");
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    ResetFileSystem();
    setenv("TOLVA_ASSET_DIR", TOLVA_TEST_DATA, 1);
    SetWorkingDirectory(temp.Path());
    BuildPathIndex();
    unsetenv("TOLVA_ASSET_DIR");
    TAssetManager assets;

    std::vector<int16_t> decoded;
    {
        TSoundManager manager;
        ASSERT_TRUE(manager.Init()) << "SDL's disk audio driver did not open";
        std::shared_ptr<TSound> sound = TSound::Get("sound/tone_44100_stereo.ogg", true, 1000);
        ASSERT_NE(sound, nullptr);
        decoded.assign(reinterpret_cast<const int16_t*>(sound->GetData()->GetSamples()),
                       reinterpret_cast<const int16_t*>(sound->GetData()->GetSamples()) +
                           sound->GetData()->GetDecodedBytes() / 2);
        std::shared_ptr<TSoundInstance> instance = sound->Play(false);
        ASSERT_NE(instance, nullptr);
        ASSERT_TRUE(WaitFor([&] { return manager.GetStreamCount() == 0; }, 10.0));
        manager.NotifyStreams();
        EXPECT_TRUE(sound->GetData()->Instances().empty());
        EXPECT_EQ(instance->GetStream(), nullptr);
    }  // closing the device finishes the file
    unsetenv("SDL_DISKAUDIOFILE");
    ResetFileSystem();

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const int16_t* begin = reinterpret_cast<const int16_t*>(bytes.data());
    const std::vector<int16_t> out(begin, begin + bytes.size() / 2);
    ASSERT_EQ(decoded.size(), 44100u);
    // The whole sound appears once, sample for sample, at full volume.
    auto at = std::search(out.begin(), out.end(), decoded.begin(), decoded.end());
    ASSERT_NE(at, out.end()) << "the sound is not in the " << out.size() << " captured samples";
    EXPECT_EQ((at - out.begin()) % 2, 0);  // on a frame boundary
    EXPECT_TRUE(std::all_of(out.begin(), at, [](int16_t s) { return s == 0; }));
    EXPECT_TRUE(std::all_of(at + static_cast<ptrdiff_t>(decoded.size()), out.end(), [](int16_t s) { return s == 0; }));
}

}  // namespace
