// What the background music costs the sound thread: CPU time per second of
// music (44,100 Hz stereo, looping a 3-second file) for Ogg Vorbis and MP3,
// through the music spooler, beside the floor of decoding the same file
// straight through libvorbisfile and libmpg123 as the reference decoders do;
// and the whole maintenance pass of a playing music stream on a fake device.
// "core_percent" is the share of one core that one second of music takes
// (0.5 means half a percent).
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <mpg123.h>
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include "framework/platform_timer.h"
#include "platform/fake_audio_device.h"
#include "render/sound/music_stream.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"

namespace {

constexpr int kSecondBytes = 44100 * 2 * 2;

std::string MusicFile(int64_t kind)
{
    return std::string(TOLVA_TEST_DATA) + (kind == 0 ? "/sound/long_44100_stereo.ogg" : "/sound/long_44100_stereo.mp3");
}

const char* KindName(int64_t kind)
{
    return kind == 0 ? "ogg" : "mp3";
}

// Runs the body once per iteration, one second of music each, and gives the
// share of a core that took.
template <typename Body> void RunSeconds(benchmark::State& state, Body body)
{
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        body();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.counters["core_percent"] = elapsed / static_cast<double>(state.iterations()) * 100.0;
}

void BM_MusicSpoolerSecond(benchmark::State& state)
{
    state.SetLabel(KindName(state.range(0)));
    std::unique_ptr<TMusicSpooler> spooler = TMusicSpooler::Open(MusicFile(state.range(0)).c_str());
    if (!spooler || spooler->GetRate() != 44100 || spooler->GetChannels() != 2) {
        state.SkipWithError("the music fixture is missing");
        return;
    }
    std::vector<uint8_t> buffer(kSecondBytes);
    RunSeconds(state, [&] {
        int written = 0;
        spooler->Fill(kSecondBytes, buffer.data(), &written, true);
        benchmark::DoNotOptimize(buffer.data());
    });
}
BENCHMARK(BM_MusicSpoolerSecond)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The floor: libvorbisfile reading the file as oggdec does.
void BM_VorbisfileFloorSecond(benchmark::State& state)
{
    state.SetLabel("ogg");
    OggVorbis_File file;
    if (ov_fopen(MusicFile(0).c_str(), &file) != 0) {
        state.SkipWithError("the music fixture is missing");
        return;
    }
    std::vector<char> buffer(kSecondBytes);
    RunSeconds(state, [&] {
        int total = 0;
        while (total < kSecondBytes) {
            int link = 0;
            const long got = ov_read(&file, buffer.data() + total, kSecondBytes - total, 0, 2, 1, &link);
            if (got <= 0)
                ov_pcm_seek(&file, 0);
            else
                total += static_cast<int>(got);
        }
        benchmark::DoNotOptimize(buffer.data());
    });
    ov_clear(&file);
}
BENCHMARK(BM_VorbisfileFloorSecond)->Unit(benchmark::kMillisecond);

// The floor: libmpg123 reading the file as mpg123 -s does.
void BM_Mpg123FloorSecond(benchmark::State& state)
{
    state.SetLabel("mp3");
    mpg123_init();
    int error = 0;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (handle)
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    if (!handle || mpg123_open(handle, MusicFile(1).c_str()) != MPG123_OK) {
        state.SkipWithError("the music fixture is missing");
        if (handle)
            mpg123_delete(handle);
        return;
    }
    std::vector<unsigned char> buffer(kSecondBytes);
    RunSeconds(state, [&] {
        size_t total = 0;
        while (total < kSecondBytes) {
            size_t done = 0;
            const int result = mpg123_read(handle, buffer.data() + total, kSecondBytes - total, &done);
            total += done;
            if (result == MPG123_DONE || (result != MPG123_OK && result != MPG123_NEW_FORMAT))
                mpg123_seek(handle, 0, SEEK_SET);
        }
        benchmark::DoNotOptimize(buffer.data());
    });
    mpg123_close(handle);
    mpg123_delete(handle);
}
BENCHMARK(BM_Mpg123FloorSecond)->Unit(benchmark::kMillisecond);

std::atomic<uint32_t> g_now{1000};

// A playing music stream on a fake device: each iteration plays half a
// second (not timed: that is the mixer's work) and times one maintenance pass
// as the sound thread runs it; every pass refills half a second's worth on
// average. The counter gives the share of a core per second of music.
void BM_MusicStreamServicePass(benchmark::State& state)
{
    state.SetLabel(KindName(state.range(0)));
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
        const uint32_t handle = MusicStreamOpen(MusicFile(state.range(0)).c_str(), 51);
        if (!device || handle == 0) {
            state.SkipWithError("the music fixture or the fake device is missing");
        } else {
            MusicStreamPlay(handle);
            double held = 0.0;
            for (auto _ : state) {
                device->AdvanceMs(500);
                g_now += 501;
                const auto start = std::chrono::steady_clock::now();
                manager.Lock();
                manager.Update(true);
                manager.Unlock();
                const double pass = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                state.SetIterationTime(pass);
                held += pass;
            }
            // Each pass stands for half a second of music.
            state.counters["core_percent"] = held / (state.iterations() * 0.5) * 100.0;
            MusicStreamFree(handle);
        }
    }
    SetPlatformTimerSource(nullptr);
}
BENCHMARK(BM_MusicStreamServicePass)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
