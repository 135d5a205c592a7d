// The sound output's costs: the mixer with 16 playing voices (CPU time per
// second of audio), how long one maintenance pass of the sound manager
// holds its mutex while two streams decode Ogg Vorbis, and how soon the first
// sound after a silence is mixed by SDL's output that slept meanwhile.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "platform/audio_device.h"
#include "platform/audio_mixer.h"
#include "platform/fake_audio_device.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"

namespace {

// 16 looping voices of mixed formats and volumes; one iteration mixes one
// second of output in 1,024-frame periods, as the audio callback would.
void BM_Mix16VoicesOneSecond(benchmark::State& state)
{
    auto mixer = std::make_shared<platform::Mixer>();
    mixer->SetLookAhead(1024);
    const platform::SoundFormat formats[] = {{22050, 1, 16}, {44100, 1, 16}, {44100, 2, 16}, {48000, 2, 16}};
    std::mt19937 random(16);
    std::vector<std::unique_ptr<platform::SoundBuffer>> buffers;
    for (int i = 0; i < 16; ++i) {
        const platform::SoundFormat& format = formats[i % 4];
        const uint32_t bytes = static_cast<uint32_t>(format.BytesPerSecond() * 2);
        auto buffer = mixer->CreateBuffer(format, bytes);
        void* part1 = nullptr;
        void* part2 = nullptr;
        uint32_t size1 = 0;
        uint32_t size2 = 0;
        buffer->Lock(0, bytes, &part1, &size1, &part2, &size2);
        int16_t* samples = static_cast<int16_t*>(part1);
        for (uint32_t s = 0; s < size1 / 2; ++s)
            samples[s] = static_cast<int16_t>(static_cast<int>(random() % 20000) - 10000);
        buffer->Unlock(part1, size1, part2, size2);
        buffer->SetVolume(-(i * 150));
        buffer->Play(true);
        buffers.push_back(std::move(buffer));
    }
    std::vector<int16_t> out(1024 * 2);
    for (auto _ : state) {
        for (int done = 0; done < platform::kMixRate; done += 1024) {
            const int frames = std::min(1024, platform::kMixRate - done);
            mixer->Mix(out.data(), frames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["voices"] = 16;
    state.counters["audio_seconds_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Mix16VoicesOneSecond)->Unit(benchmark::kMicrosecond);

std::atomic<uint32_t> g_now{1000};

// Two looping music streams (44,100 Hz stereo, one decoded from its file, one
// from the bytes kept in memory) on a fake device. Each iteration plays half a
// second and runs one maintenance pass as the sound thread does (lock, Update,
// unlock); the time measured is the time the mutex was held. Every other pass
// refills a half of both buffers (1 second of decoding each).
void BM_ServicePassTwoStreamsDecoding(benchmark::State& state)
{
    const std::filesystem::path data = std::filesystem::path(TOLVA_TEST_DATA);
    ResetFileSystem();
    setenv("TOLVA_ASSET_DIR", data.c_str(), 1);
    SetWorkingDirectory(std::filesystem::temp_directory_path().string());
    BuildPathIndex();
    unsetenv("TOLVA_ASSET_DIR");
    SetPlatformTimerSource([] { return g_now.load(); });
    {
        platform::FakeAudioDevice* device = nullptr;
        TSoundManager manager(
            [&device] {
                auto made = std::make_unique<platform::FakeAudioDevice>();
                device = made.get();
                return made;
            },
            false);
        manager.Init();
        std::shared_ptr<TSound> fromFile = TSound::Get("sound/long_44100_stereo.ogg", false, 1001);
        std::shared_ptr<TSound> fromMemory = TSound::Get("sound/long_44100_stereo.ogg", true, 1001);
        if (!device || !fromFile || !fromMemory || fromMemory->GetData()->IsDecoded()) {
            state.SkipWithError("the fixtures or the fake device are missing");
        } else {
            fromFile->Play(true);
            fromMemory->Play(true);
            double longest = 0.0;
            double refills = 0.0;
            int64_t refillCount = 0;
            for (auto _ : state) {
                device->AdvanceMs(500);
                g_now += 501;
                const auto start = std::chrono::steady_clock::now();
                manager.Lock();
                manager.Update(true);
                manager.Unlock();
                const double held = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(held);
                longest = std::max(longest, held);
                if (held > 1e-4) {  // a pass that decoded
                    refills += held;
                    ++refillCount;
                }
            }
            state.counters["longest_hold_us"] = longest * 1e6;
            state.counters["decoding_pass_us"] = refillCount > 0 ? refills / refillCount * 1e6 : 0.0;
            state.counters["decoding_passes"] = static_cast<double>(refillCount);
        }
        fromFile.reset();
        fromMemory.reset();
    }
    SetPlatformTimerSource(nullptr);
    ResetFileSystem();
}
BENCHMARK(BM_ServicePassTwoStreamsDecoding)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200);

// SDL's output on its dummy driver (its thread runs the callback in real
// time, as with a sound server): the output falls asleep (not timed), then a
// sound is told to play; the time measured runs until the callback has mixed
// its first samples (its play cursor moved). Target: within one period
// (1,024 frames, 23 ms), as when the output had kept running.
void BM_FirstSoundAfterSilence(benchmark::State& state)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    platform::SdlAudioDevice device;
    if (!device.Open()) {
        state.SkipWithError("SDL's dummy audio driver did not open");
        return;
    }
    const platform::SoundFormat format{44100, 1, 16};
    std::unique_ptr<platform::SoundBuffer> buffer = device.CreateBuffer(format, 44100 * 2);
    double longest = 0.0;
    for (auto _ : state) {
        buffer->Stop();
        buffer->SetPosition(0);
        if (!device.SleepWhenSilent()) {
            state.SkipWithError("the output did not fall asleep");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        buffer->Play(false);
        uint32_t play = 0;
        // Looked at between yields: the callback needs the mixer's lock.
        while (play == 0) {
            std::this_thread::yield();
            buffer->GetCursors(&play, nullptr);
        }
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(waited);
        longest = std::max(longest, waited);
    }
    state.counters["longest_ms"] = longest * 1e3;
    state.counters["period_ms"] = 1e3 * platform::SdlAudioDevice::kPeriodFrames / platform::kMixRate;
    buffer.reset();
    device.Close();
}
BENCHMARK(BM_FirstSoundAfterSilence)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
