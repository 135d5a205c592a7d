// The stream's service state machine against a fake device whose cursors move
// by hand: the first fill, refills of the half the play cursor left, the end
// of a sound played once, loops, pause and the sound switch, and the streams
// that run without a device on their clocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/sound/sound_hold.h"
#include "sound_test_support.h"

using namespace sound_test;

namespace {

// 22,050 Hz mono: 2 seconds are 88,200 bytes, each half 22,050 frames (1 s);
// the output reads two of its frames per source frame.
constexpr int kRate = 22050;
constexpr uint32_t kBufferBytes = 88200;
constexpr int kHalfFrames = 22050;
constexpr int kLookAhead = 1024;  // output frames: 512 source frames

class SoundStreamTest : public ::testing::Test {
protected:
    // A stream over `frames` frames of the pattern, with its buffer.
    std::shared_ptr<TSoundStream> MakeStream(int64_t frames, bool loop, int group = 0)
    {
        auto stream = TSoundStream::Create(
            m_system.manager.get(), std::make_unique<PatternSpooler>(frames, kRate, &m_fills), loop, group, m_target);
        EXPECT_TRUE(stream->CreateBuffer(kRate, 1, 16, 2.0f));
        return stream;
    }

    // Plays `ms` of output, then moves the timer past the maintenance
    // interval and runs a pass as the sound thread would.
    void PlayAndService(int ms)
    {
        m_system.device->AdvanceMs(ms);
        m_timer.Advance(TSoundManager::kMaintenanceInterval + 1);
        m_system.manager->Update(true);
    }

    // The left channel of what the device played.
    std::vector<int16_t> Played() const
    {
        std::vector<int16_t> left;
        const std::vector<int16_t>& out = m_system.device->GetCaptured();
        for (size_t i = 0; i < out.size(); i += 2)
            left.push_back(out[i]);
        return left;
    }

    // At 22,050 Hz every second output frame is exactly a source frame: the
    // frames of the pattern played from output frame `from` on.
    void ExpectPattern(const std::vector<int16_t>& played, size_t from, int64_t firstFrame, int64_t frames,
                       int64_t loopFrames = 0)
    {
        for (int64_t i = 0; i < frames; ++i) {
            int64_t frame = firstFrame + i;
            if (loopFrames > 0)
                frame %= loopFrames;
            const size_t at = from + static_cast<size_t>(2 * i);
            ASSERT_LT(at, played.size());
            ASSERT_EQ(played[at], PatternSample(frame)) << "source frame " << firstFrame + i;
        }
    }

    ManualTimer m_timer;
    FakeSoundSystem m_system{true, kLookAhead};
    std::shared_ptr<RecordingTarget> m_target = std::make_shared<RecordingTarget>();
    int m_fills = 0;
};

TEST_F(SoundStreamTest, BufferSizesFollowTheFormat)
{
    struct Case {
        int rate;
        int channels;
        uint32_t bytes;
    };
    const Case cases[] = {
        {22050, 1, 88200}, {44100, 2, 352800}, {48000, 2, 384000}, {11025, 1, 44104}, {8000, 1, 32000},
    };
    for (const Case& c : cases) {
        auto stream = TSoundStream::Create(m_system.manager.get(), std::make_unique<PatternSpooler>(10, c.rate), false,
                                           0, nullptr);
        ASSERT_TRUE(stream->CreateBuffer(c.rate, c.channels, 16, 2.0f));
        EXPECT_EQ(stream->GetBufferSize(), c.bytes) << c.rate;
        EXPECT_EQ(stream->GetBytesToPlay(), c.bytes);
        EXPECT_FLOAT_EQ(stream->GetBufferLength(), static_cast<float>(c.bytes) / (c.rate * c.channels * 2));
        stream->Stop(false);
    }
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
}

TEST_F(SoundStreamTest, FirstFillWritesTheFirstHalf)
{
    auto stream = MakeStream(10 * kRate, false);
    EXPECT_EQ(m_fills, 1);
    EXPECT_EQ(stream->GetLastFilledHalf(), 1);
    EXPECT_FALSE(stream->HasEnded());
    EXPECT_EQ(stream->GetBufferSize(), kBufferBytes);
    const std::vector<int16_t> ring = RingFrames(*stream->GetBuffer());
    ASSERT_EQ(ring.size(), 2u * kHalfFrames);
    EXPECT_EQ(ring[0], PatternSample(0));
    EXPECT_EQ(ring[kHalfFrames - 1], PatternSample(kHalfFrames - 1));
    EXPECT_EQ(ring[kHalfFrames], 0);  // the second half waits for the first pass
    EXPECT_FALSE(stream->GetBuffer()->IsPlaying());
}

TEST_F(SoundStreamTest, PassesRefillTheHalfThePlayCursorLeft)
{
    auto stream = MakeStream(10 * kRate, false);
    stream->Play(false);
    EXPECT_TRUE(stream->GetBuffer()->IsLooping());
    m_system.device->SetCapture(true);

    // 0.5 s: the write cursor is before the middle: the second half is filled.
    PlayAndService(500);
    EXPECT_EQ(stream->GetLastFilledHalf(), 2);
    EXPECT_EQ(m_fills, 2);
    // A second pass at once finds nothing new to fill.
    PlayAndService(0);
    EXPECT_EQ(m_fills, 2);

    // Just before the middle, with the write cursor past it: nothing can be filled.
    PlayAndService(480);
    EXPECT_EQ(m_fills, 2);
    // 1.2 s: the play cursor is in the second half: the first half is refilled.
    PlayAndService(220);
    EXPECT_EQ(stream->GetLastFilledHalf(), 1);
    EXPECT_EQ(m_fills, 3);
    // 2.1 s: around the ring again.
    PlayAndService(900);
    EXPECT_EQ(stream->GetLastFilledHalf(), 2);
    EXPECT_EQ(m_fills, 4);

    // What played is the pattern without a gap.
    const std::vector<int16_t> played = Played();
    ExpectPattern(played, 0, 0, static_cast<int64_t>(played.size() / 2));
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
}

TEST_F(SoundStreamTest, SoundPlayedOnceEndsAndIsReleasedOnTheMainThread)
{
    // Half a second of data: it ends during the first fill.
    auto stream = MakeStream(kRate / 2, false);
    EXPECT_TRUE(stream->HasEnded());
    stream->Play(true);
    EXPECT_TRUE(stream->IsPlayOnce());
    EXPECT_FALSE(stream->GetBuffer()->IsLooping());
    m_system.device->SetCapture(true);
    // The main thread is told when there is something to release.
    int told = 0;
    m_system.manager->SetFinishedWatch([&told] { ++told; });

    PlayAndService(500);  // the second half gets silence; one half is still to play
    EXPECT_EQ(stream->GetBytesToPlay(), static_cast<int64_t>(kBufferBytes / 2));
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    EXPECT_EQ(told, 0);
    PlayAndService(600);  // the play cursor left the first half: nothing is left
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_EQ(m_system.manager->GetFinishedCount(), 1u);
    EXPECT_EQ(told, 1);
    m_system.manager->SetFinishedWatch(nullptr);
    EXPECT_FALSE(stream->HasSpooler());
    EXPECT_FALSE(stream->GetBuffer()->IsPlaying());
    EXPECT_TRUE(m_target->notified.empty());  // not destroyed on the sound thread's pass

    TSoundStream* address = stream.get();
    stream.reset();
    m_system.manager->NotifyStreams();
    ASSERT_EQ(m_target->notified.size(), 1u);
    EXPECT_EQ(m_target->notified[0], address);
    EXPECT_EQ(m_system.manager->GetFinishedCount(), 0u);

    const std::vector<int16_t> played = Played();
    ExpectPattern(played, 0, 0, kRate / 2);
    for (size_t i = kRate; i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << i;  // silence after the sound, nothing played twice
}

// Sounds shorter than the 2-second buffer, played once with passes every half
// second: every frame is heard once, then silence, and the stream ends soon
// after the buffer played out.
TEST_F(SoundStreamTest, SoundsPlayedOnceAreHeardWholeAndOnce)
{
    const int64_t lengths[] = {kRate / 4, kRate, kRate * 3 / 2, kRate * 199 / 100};
    for (int64_t frames : lengths) {
        auto stream = MakeStream(frames, false);
        stream->Play(true);
        m_system.device->ClearCaptured();
        m_system.device->SetCapture(true);
        int passes = 0;
        while (m_system.manager->GetStreamCount() > 0 && passes < 10) {
            PlayAndService(500);
            ++passes;
        }
        m_system.device->SetCapture(false);
        EXPECT_EQ(m_system.manager->GetStreamCount(), 0u) << frames;
        EXPECT_LE(passes, 5) << frames;  // 2 s of buffer and one pass to notice
        const std::vector<int16_t> played = Played();
        ExpectPattern(played, 0, 0, frames);
        for (size_t i = static_cast<size_t>(2 * frames); i < played.size(); ++i)
            ASSERT_EQ(played[i], 0) << frames << ": output frame " << i;
        stream.reset();
        m_system.manager->NotifyStreams();
    }
    EXPECT_EQ(m_target->notified.size(), 4u);
}

TEST_F(SoundStreamTest, BufferThatPlayedOutIsEndedByItsEqualCursors)
{
    auto stream = MakeStream(kRate / 4, false);
    stream->Play(true);
    // No pass for 2.5 s: the buffer plays to its end and stops by itself.
    m_system.device->AdvanceMs(2500);
    EXPECT_FALSE(stream->GetBuffer()->IsPlaying());
    PlayAndService(0);  // cursors at 0, 0: the second half is taken for the next one
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    PlayAndService(0);  // the same half again with the play cursor at the write cursor: the end
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    stream.reset();
    m_system.manager->NotifyStreams();
    EXPECT_EQ(m_target->notified.size(), 1u);
}

TEST_F(SoundStreamTest, LongSoundPlaysThroughTheRingAndEnds)
{
    // 3.2 s of data in a ring of 2 s, passes every 0.5 s.
    const int64_t frames = kRate * 32 / 10;
    auto stream = MakeStream(frames, false);
    stream->Play(false);
    m_system.device->SetCapture(true);
    int passes = 0;
    while (m_system.manager->GetStreamCount() > 0 && passes < 20) {
        PlayAndService(500);
        ++passes;
    }
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    // It ends within one and a half halves after its data.
    EXPECT_GE(passes * 500, 3200);
    EXPECT_LE(passes * 500, 3200 + 1500);
    const std::vector<int16_t> played = Played();
    ExpectPattern(played, 0, 0, frames);
    for (size_t i = static_cast<size_t>(2 * frames); i < played.size(); ++i)
        ASSERT_EQ(played[i], 0) << i;
    stream.reset();
    m_system.manager->NotifyStreams();
    EXPECT_EQ(m_target->notified.size(), 1u);
}

TEST_F(SoundStreamTest, LoopsRepeatUntilStopped)
{
    // 0.3 s looped: the data wraps inside every half.
    const int64_t frames = kRate * 3 / 10;
    auto stream = MakeStream(frames, true);
    stream->Play(false);
    m_system.device->SetCapture(true);
    for (int i = 0; i < 12; ++i)
        PlayAndService(500);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    ExpectPattern(Played(), 0, 0, 6 * kRate, frames);

    stream->Stop(false);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_FALSE(stream->GetBuffer()->IsPlaying());
    stream.reset();
    EXPECT_EQ(m_target->notified.size(), 1u);  // destroyed with the last reference
}

TEST_F(SoundStreamTest, PauseHoldsThePositionAndResumesThere)
{
    auto stream = MakeStream(10 * kRate, false);
    stream->Play(false);
    m_system.device->SetCapture(true);
    PlayAndService(300);
    stream->SetPaused(true);
    EXPECT_TRUE(stream->IsPaused());
    EXPECT_FALSE(stream->GetBuffer()->IsPlaying());
    uint32_t play = 0;
    uint32_t write = 0;
    stream->GetBuffer()->GetCursors(&play, &write);
    for (int i = 0; i < 6; ++i)
        PlayAndService(500);  // passes while paused neither refill nor end it
    uint32_t playAfter = 0;
    stream->GetBuffer()->GetCursors(&playAfter, &write);
    EXPECT_EQ(playAfter, play);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);

    stream->SetPaused(false);
    EXPECT_FALSE(stream->IsPaused());
    EXPECT_TRUE(stream->GetBuffer()->IsPlaying());
    PlayAndService(500);
    PlayAndService(500);
    // The output: 0.3 s of pattern, 3 s of silence, then the pattern goes on.
    const std::vector<int16_t> played = Played();
    const size_t pausedAt = static_cast<size_t>(play / 2) * 2;  // output frames before the pause
    ExpectPattern(played, 0, 0, static_cast<int64_t>(pausedAt / 2));
    for (size_t i = pausedAt; i < pausedAt + 3 * 44100; ++i)
        ASSERT_EQ(played[i], 0) << i;
    ExpectPattern(played, pausedAt + 3 * 44100, static_cast<int64_t>(pausedAt / 2), kRate);
}

TEST_F(SoundStreamTest, PausedSoundPlayedOnceIsNotTakenForEnded)
{
    auto stream = MakeStream(kRate * 3 / 2, false);
    stream->Play(true);
    PlayAndService(300);
    stream->SetPaused(true);
    for (int i = 0; i < 6; ++i)
        PlayAndService(500);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    stream->SetPaused(false);
    for (int i = 0; i < 8 && m_system.manager->GetStreamCount() > 0; ++i)
        PlayAndService(500);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
}

TEST_F(SoundStreamTest, SoundSwitchPausesAndResumesOnlyWhatItPaused)
{
    auto byOwner = MakeStream(10 * kRate, true, 1000);
    auto bySwitch = MakeStream(10 * kRate, true, 1001);
    byOwner->Play(false);
    bySwitch->Play(false);
    byOwner->SetPaused(true);

    m_system.manager->Disable();  // through the platform's interface
    EXPECT_FALSE(m_system.manager->IsEnabled());
    EXPECT_TRUE(bySwitch->IsPaused());
    EXPECT_TRUE(bySwitch->IsPausedBySwitch());
    EXPECT_FALSE(bySwitch->GetBuffer()->IsPlaying());
    EXPECT_FALSE(byOwner->IsPausedBySwitch());

    // A stream started while sound is off waits for the switch.
    auto late = MakeStream(10 * kRate, true);
    late->Play(false);
    EXPECT_TRUE(late->IsPausedBySwitch());
    EXPECT_FALSE(late->GetBuffer()->IsPlaying());

    m_system.manager->Enable();
    EXPECT_FALSE(bySwitch->IsPaused());
    EXPECT_TRUE(bySwitch->GetBuffer()->IsPlaying());
    EXPECT_TRUE(late->GetBuffer()->IsPlaying());
    EXPECT_TRUE(byOwner->IsPaused());
    EXPECT_FALSE(byOwner->GetBuffer()->IsPlaying());
}

TEST_F(SoundStreamTest, AHoldPausesWhatPlaysSoTheOutputSleepsAndResumesItWhereItStopped)
{
    auto music = MakeStream(10 * kRate, true, 1001);
    music->Play(false);
    m_system.device->SetCapture(true);
    PlayAndService(300);
    TSoundHold hold;
    hold.Begin(m_system.manager.get());
    EXPECT_TRUE(music->IsPaused());
    EXPECT_TRUE(music->IsHeld());
    EXPECT_EQ(hold.GetHeldCount(), 1u);
    uint32_t play = 0;
    uint32_t write = 0;
    music->GetBuffer()->GetCursors(&play, &write);
    EXPECT_TRUE(m_system.device->SleepWhenSilent()) << "a voice plays under the hold";
    for (int i = 0; i < 6; ++i)
        PlayAndService(500);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);

    hold.End();
    EXPECT_FALSE(music->IsPaused());
    EXPECT_FALSE(m_system.device->IsAsleep());
    EXPECT_EQ(hold.GetHeldCount(), 0u);
    // A sound started as the hold ends plays as well.
    auto effect = MakeStream(kRate, false, 1000);
    effect->Play(true);
    EXPECT_TRUE(effect->GetBuffer()->IsPlaying());
    effect->Stop(false);
    PlayAndService(500);
    PlayAndService(500);
    // Asleep, the output mixed nothing: the music goes on at the frame where
    // it stopped.
    ExpectPattern(Played(), 0, 0, static_cast<int64_t>(play / 2) + kRate);
}

TEST_F(SoundStreamTest, AHoldLeavesAloneWhatItDoesNotHoldOrWhatTheOwnerChanged)
{
    auto kept = MakeStream(10 * kRate, true, 7);
    auto pausedBefore = MakeStream(10 * kRate, true);
    auto pausedDuring = MakeStream(10 * kRate, true);
    auto resumedDuring = MakeStream(10 * kRate, true);
    auto stoppedDuring = MakeStream(10 * kRate, true);
    auto switched = MakeStream(10 * kRate, true);
    for (const auto& stream : {kept, pausedBefore, pausedDuring, resumedDuring, stoppedDuring, switched})
        stream->Play(false);
    pausedBefore->SetPaused(true);

    TSoundHold hold;
    hold.Begin(m_system.manager.get(), [](const TSoundStream& stream) { return stream.GetGroup() == 7; });
    EXPECT_EQ(hold.GetHeldCount(), 4u);
    EXPECT_TRUE(kept->GetBuffer()->IsPlaying());
    EXPECT_FALSE(pausedBefore->IsHeld());
    pausedDuring->SetPaused(true);
    resumedDuring->SetPaused(false);
    stoppedDuring->Stop(false);
    m_system.manager->Disable();
    m_system.manager->Enable();
    auto startedDuring = MakeStream(10 * kRate, true);
    startedDuring->Play(false);
    EXPECT_TRUE(startedDuring->GetBuffer()->IsPlaying());
    EXPECT_EQ(hold.GetHeldCount(), 1u) << "only the switched one is held still";
    EXPECT_TRUE(switched->IsPaused()) << "the sound switch does not end a hold";

    hold.End();
    EXPECT_TRUE(kept->GetBuffer()->IsPlaying());
    EXPECT_FALSE(pausedBefore->GetBuffer()->IsPlaying());
    EXPECT_FALSE(pausedDuring->GetBuffer()->IsPlaying());
    EXPECT_TRUE(resumedDuring->GetBuffer()->IsPlaying());
    EXPECT_FALSE(stoppedDuring->GetBuffer()->IsPlaying());
    EXPECT_TRUE(switched->GetBuffer()->IsPlaying());
    EXPECT_TRUE(startedDuring->GetBuffer()->IsPlaying());

    // A hold dropped (its holder gone) stops what it still holds, and only that.
    const size_t before = m_system.manager->GetStreamCount();
    {
        TSoundHold gone;
        gone.Begin(m_system.manager.get(), [&](const TSoundStream& stream) {
            return &stream != switched.get() && &stream != resumedDuring.get();
        });
        EXPECT_EQ(gone.GetHeldCount(), 2u);
        resumedDuring->SetPaused(false);
    }
    EXPECT_EQ(m_system.manager->GetStreamCount(), before - 1);
    EXPECT_FALSE(switched->GetBuffer()->IsPlaying());
    EXPECT_TRUE(resumedDuring->GetBuffer()->IsPlaying());
}

TEST_F(SoundStreamTest, VolumeMapsToHundredthsOfADecibel)
{
    struct Case {
        float volume;
        int device;
    };
    const Case cases[] = {{0.0f, -10000}, {0.25f, -3750},  {0.5f, -2500},   {1.0f, 0},
                          {1.5f, 0},      {-1.0f, -10000}, {0.001f, -4995}, {std::nanf(""), -10000}};
    auto stream = MakeStream(kRate, true);
    for (const Case& c : cases) {
        stream->SetVolume(c.volume);
        EXPECT_EQ(stream->GetDeviceVolume(), c.device) << c.volume;
        EXPECT_EQ(stream->GetBuffer()->GetVolume(), c.device) << c.volume;
    }
}

TEST_F(SoundStreamTest, GroupAndMasterVolumesReachThePlayingStreams)
{
    auto effects = MakeStream(kRate, true, 1000);
    auto other = MakeStream(kRate, true, 7);
    effects->Play(false);
    other->Play(false);
    m_system.manager->SetMasterVolume(0.5f);
    m_system.manager->SetGroupVolume(1000, 0.5f);
    EXPECT_FLOAT_EQ(m_system.manager->GetVolume(1000), 0.25f);
    EXPECT_FLOAT_EQ(m_system.manager->GetVolume(7), 0.5f);
    EXPECT_FLOAT_EQ(m_system.manager->GetVolume(-1), 0.5f);
    EXPECT_EQ(effects->GetBuffer()->GetVolume(), -3750);
    EXPECT_EQ(other->GetBuffer()->GetVolume(), -2500);

    // A stream started later gets its group's volume when it plays.
    auto late = MakeStream(kRate, true, 1000);
    late->Play(false);
    EXPECT_EQ(late->GetBuffer()->GetVolume(), -3750);
}

TEST_F(SoundStreamTest, StopStreamsByGroup)
{
    auto a = MakeStream(kRate, true, 1000);
    auto b = MakeStream(kRate, true, 1001);
    auto c = MakeStream(kRate, true, 1001);
    a.reset();
    b.reset();
    c.reset();
    m_system.manager->StopStreams(1001);
    ASSERT_EQ(m_system.manager->GetStreamCount(), 1u);
    EXPECT_EQ(m_system.manager->GetStreams().front()->GetGroup(), 1000);
    EXPECT_EQ(m_target->notified.size(), 2u);
    m_system.manager->StopStreams(-1);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_EQ(m_target->notified.size(), 3u);
}

TEST_F(SoundStreamTest, MaintenanceWaitsMoreThanHalfASecond)
{
    auto stream = MakeStream(10 * kRate, false);
    stream->Play(false);
    m_system.device->AdvanceMs(600);
    m_timer.Advance(TSoundManager::kMaintenanceInterval - 200);
    // The sound thread sleeps until the pass has something to do.
    EXPECT_EQ(m_system.manager->GetMaintenanceDelay(), 201u);
    m_timer.Advance(200);
    EXPECT_EQ(m_system.manager->GetMaintenanceDelay(), 1u);
    m_system.manager->Update(true);
    EXPECT_EQ(m_fills, 1);  // exactly 500 ms: not yet
    m_timer.Advance(1);
    EXPECT_EQ(m_system.manager->GetMaintenanceDelay(), 1u);
    m_system.manager->Update(true);
    EXPECT_EQ(m_fills, 2);
    m_system.manager->Update(true);  // the interval starts again
    EXPECT_EQ(m_fills, 2);
    EXPECT_EQ(m_system.manager->GetMaintenanceDelay(), TSoundManager::kMaintenanceInterval + 1);
}

TEST_F(SoundStreamTest, PassReleasesEndedStreamsAtOnceWhenAsked)
{
    auto stream = MakeStream(kRate / 2, false);
    stream->Play(true);
    stream.reset();
    for (int i = 0; i < 4; ++i) {
        m_system.device->AdvanceMs(500);
        m_timer.Advance(501);
        m_system.manager->Update(false);
    }
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_EQ(m_system.manager->GetFinishedCount(), 0u);
    EXPECT_EQ(m_target->notified.size(), 1u);
}

// --- Without an audio device -----------------------------------------------------

class DevicelessStreamTest : public ::testing::Test {
protected:
    std::shared_ptr<TSoundStream> MakeStream(double seconds, bool loop)
    {
        auto stream = TSoundStream::Create(
            m_system.manager.get(), std::make_unique<PatternSpooler>(static_cast<int64_t>(seconds * kRate), kRate),
            loop, 0, m_target);
        EXPECT_FALSE(stream->CreateBuffer(kRate, 1, 16, 2.0f));
        return stream;
    }
    void Pass(uint32_t ms)
    {
        m_timer.Advance(ms);
        m_system.manager->Update(true);
    }

    ManualTimer m_timer;
    FakeSoundSystem m_system{false};
    std::shared_ptr<RecordingTarget> m_target = std::make_shared<RecordingTarget>();
};

TEST_F(DevicelessStreamTest, DeviceThatFailsLeavesTheManagerUninitialized)
{
    EXPECT_FALSE(m_system.initialized);
    EXPECT_FALSE(m_system.manager->IsInitialized());
    EXPECT_EQ(m_system.manager->GetDevice(), nullptr);
}

TEST_F(DevicelessStreamTest, SoundEndsByItsClock)
{
    auto stream = MakeStream(1.5, false);
    stream->Play(false);
    EXPECT_FALSE(stream->HasBuffer());
    Pass(1000);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    Pass(501);  // 1.501 s > 1.5 s
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
    EXPECT_EQ(m_system.manager->GetFinishedCount(), 1u);
}

TEST_F(DevicelessStreamTest, LoopNeverEndsByItsClock)
{
    auto stream = MakeStream(0.5, true);
    stream->Play(false);
    for (int i = 0; i < 20; ++i)
        Pass(501);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
}

TEST_F(DevicelessStreamTest, PauseHoldsTheClockAndResumeGoesOn)
{
    auto stream = MakeStream(2.0, false);
    stream->Play(false);
    m_timer.Advance(1200);
    stream->SetPaused(true);
    EXPECT_TRUE(stream->IsPaused());
    Pass(5000);
    EXPECT_EQ(stream->GetPlayTime(), 1200u);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    stream->SetPaused(false);
    EXPECT_EQ(stream->GetPlayTime(), 1200u);  // not from 0
    Pass(600);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    Pass(501);  // 2.301 s
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
}

TEST_F(DevicelessStreamTest, SoundSwitchHoldsTheClock)
{
    auto stream = MakeStream(1.0, false);
    stream->Play(false);
    m_system.manager->SetEnabled(false);
    EXPECT_TRUE(stream->IsPausedBySwitch());
    Pass(3000);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 1u);
    m_system.manager->SetEnabled(true);
    EXPECT_FALSE(stream->IsPaused());
    Pass(1001);
    EXPECT_EQ(m_system.manager->GetStreamCount(), 0u);
}

// The platform's start-up leaves the device closed: the first sound made, or
// the platform's StartOutput once the first frame is out, opens it, once.
TEST(DeferredOutput, FirstSoundOrStartOutputOpensTheDeviceOnce)
{
    struct Case {
        const char* name;
        bool deviceOpens;
        bool soundFirst;  // a sound is made before StartOutput
    };
    const Case cases[] = {
        {"sound first", true, true},
        {"start output first", true, false},
        {"device fails, sound first", false, true},
        {"device fails, start output first", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ManualTimer timer;
        int opens = 0;
        platform::FakeAudioDevice* device = nullptr;
        TSoundManager manager(
            [&] {
                ++opens;
                auto made = std::make_unique<platform::FakeAudioDevice>(kLookAhead, c.deviceOpens);
                device = made.get();
                return made;
            },
            false);
        manager.Initialize();
        EXPECT_EQ(opens, 0);
        EXPECT_FALSE(manager.IsInitialized());

        auto target = std::make_shared<RecordingTarget>();
        auto makeSound = [&] {
            auto stream = TSoundStream::Create(&manager, std::make_unique<PatternSpooler>(kHalfFrames, kRate), false, 0,
                                               target);
            const bool buffered = stream->CreateBuffer(kRate, 1, 16, 2.0f);
            EXPECT_EQ(buffered, c.deviceOpens);
            return stream;
        };
        std::shared_ptr<TSoundStream> stream;
        if (c.soundFirst)
            stream = makeSound();
        manager.StartOutput();
        if (!c.soundFirst)
            stream = makeSound();
        manager.StartOutput();
        EXPECT_EQ(opens, 1);
        EXPECT_EQ(manager.IsInitialized(), c.deviceOpens);
        if (!c.deviceOpens)
            continue;

        // The sound is heard.
        device->SetCapture(true);
        stream->Play(true);
        device->AdvanceMs(100);
        const std::vector<int16_t>& out = device->GetCaptured();
        ASSERT_FALSE(out.empty());
        EXPECT_NE(std::count(out.begin(), out.end(), PatternSample(0)), 0);
    }
}

}  // namespace
