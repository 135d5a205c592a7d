// The games' staged folders (every folder of games/) read cold on a headless
// screen:
//   Load/<game>    every picture through TTexture::Get, every animation
//                  through TAnimatedTexture::Get (its atlas with it), every
//                  sound through TSound::Get kept in memory, as the games
//                  load them;
//   Floor/<game>   the same files read alone: every PNG decoded into memory
//                  of just its size, every Ogg read into memory and opened
//                  by the decoder, and decoded whole when it is short enough
//                  to be kept decoded (longer ones are decoded while they
//                  play, on both sides).
// Both sides start cold: each pass keeps what it read to its end, as a game
// does, then drops it and gives the freed memory back to the system, so the
// next pass, Load or Floor, writes into fresh pages. The asset manager is
// new for every Load pass.
// Target: Load within 1.3 times its floor and under 150 ms a game.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_handle.h"
#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "render/animated_texture.h"
#include "render/headless_back_end.h"
#include "render/image_decoder.h"
#include "render/renderer.h"
#include "render/sound/ogg_decoder.h"
#include "render/sound/sound.h"
#include "render/texture.h"

namespace {

struct Screen {
    Screen()
    {
        SetPlatformTimerSource([] { return 1000u; });
        setenv("TOLVA_ASSET_DIR", TOLVA_ASSET_DIR, 1);
        ResetFileSystem();
        BuildPathIndex();
        manager = std::make_unique<TAssetManager>();
        TAnimatedTexture::RegisterLoaders(*manager);
        TSound::RegisterLoader(*manager);
        renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(1024, 768));
    }
    ~Screen()
    {
        manager.reset();
        TRenderer::DestroyInstance();
        ResetFileSystem();
    }
    void Forget()
    {
        manager.reset();
        manager = std::make_unique<TAssetManager>();
        TAnimatedTexture::RegisterLoaders(*manager);
        TSound::RegisterLoader(*manager);
    }
    std::unique_ptr<TAssetManager> manager;
    TRenderer* renderer = nullptr;
};

// The folder's files below the staged folder: animations, the pictures no
// animation uses as its atlas, all PNGs, the sounds.
struct Folder {
    std::vector<std::string> animations, pictures, pngs, sounds;
};

Folder List(const std::string& game)
{
    Folder folder;
    const std::string root = std::string(TOLVA_ASSET_DIR) + "/";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "games/" + game)) {
        const std::string path = entry.path().string().substr(root.size());
        const std::string extension = entry.path().extension().string();
        if (extension == ".xml")
            folder.animations.push_back(path);
        else if (extension == ".png")
            folder.pngs.push_back(path);
        else if (extension == ".ogg")
            folder.sounds.push_back(path);
    }
    for (const std::string& png : folder.pngs)
        if (png.size() < 11 || png.compare(png.size() - 11, 11, "_frames.png") != 0)
            folder.pictures.push_back(png);
    return folder;
}

// What the floor keeps of a pass until its end, as the loaders keep their
// assets: decoded pictures, open decoders and decoded samples.
struct Kept {
    std::vector<std::unique_ptr<uint32_t[]>> images;
    std::vector<std::unique_ptr<TOggDecoder>> decoders;
    std::vector<std::vector<uint8_t>> samples;
};

// An Ogg read as a sound kept in memory is: the file's bytes, opened by the
// decoder, decoded whole when it lasts no longer than a sound kept decoded.
void ReadSound(const std::string& path, Kept& kept)
{
    TFileHandle* file = FileOpen(path.c_str(), 0);
    if (file == nullptr)
        return;
    FileSeek(file, 0, 2);
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max(FileTell(file), 0)));
    FileSeek(file, 0, 1);
    const int got = FileRead(file, bytes.data(), static_cast<int>(bytes.size()));
    FileClose(file);
    bytes.resize(static_cast<size_t>(std::max(got, 0)));
    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::move(bytes));
    if (!decoder)
        return;
    if (decoder->GetDuration() > TSoundData::kDecodeWholeSeconds) {
        kept.decoders.push_back(std::move(decoder));
        return;
    }
    std::vector<uint8_t>& samples = kept.samples.emplace_back(
        static_cast<size_t>((decoder->GetDuration() + 0.1) * decoder->GetChannels() * decoder->GetRate() * 2) + 4);
    size_t total = 0;
    for (int read; total < samples.size() &&
                   (read = decoder->Read(samples.data() + total, static_cast<int>(samples.size() - total))) > 0;)
        total += static_cast<size_t>(read);
}

void Load(benchmark::State& state, const std::string& game)
{
    Screen screen;
    const Folder folder = List(game);
    for (auto _ : state) {
        state.PauseTiming();
        screen.Forget();
        state.ResumeTiming();
        std::vector<std::shared_ptr<TAsset>> held;
        for (const std::string& picture : folder.pictures)
            held.push_back(TTexture::Get(picture.c_str()));
        for (const std::string& animation : folder.animations)
            held.push_back(TAnimatedTexture::Get(animation.c_str(), "", ""));
        for (const std::string& sound : folder.sounds)
            held.push_back(TSound::Get(sound.c_str(), true, 0));
        benchmark::DoNotOptimize(held.data());
        state.PauseTiming();
        held.clear();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

void Floor(benchmark::State& state, const std::string& game)
{
    Screen screen;
    const Folder folder = List(game);
    for (auto _ : state) {
        Kept kept;
        for (const std::string& png : folder.pngs)
            DecodePngTo(png.c_str(), [&kept](const TImageHeader& header, size_t& pitch) {
                pitch = header.width;
                return kept.images
                    .emplace_back(std::make_unique_for_overwrite<uint32_t[]>(size_t{header.width} * header.height))
                    .get();
            });
        for (const std::string& sound : folder.sounds)
            ReadSound(sound, kept);
        benchmark::DoNotOptimize(kept.images.data());
        state.PauseTiming();
        kept = Kept();
        malloc_trim(0);
        state.ResumeTiming();
    }
}

// Load and Floor of every staged game folder, by name.
const int kRegistered = [] {
    std::vector<std::string> games;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TOLVA_ASSET_DIR) + "/games"))
        if (entry.is_directory())
            games.push_back(entry.path().filename().string());
    std::sort(games.begin(), games.end());
    for (const char* side : {"Load", "Floor"})
        for (const std::string& game : games)
            benchmark::RegisterBenchmark((std::string(side) + "/" + game).c_str(), side[0] == 'L' ? Load : Floor, game)
                ->Unit(benchmark::kMillisecond);
    return 0;
}();

}  // namespace
