// The games' staged folders read cold on a headless screen:
//   Load/<game>    every picture through TTexture::Get and every animation
//                  through TAnimatedTexture::Get (its atlas with it), every
//                  sound decoded whole by the Ogg decoder, as a sound kept in
//                  memory is;
//   Floor/<game>   the same files read alone: every PNG decoded, every Ogg
//                  decoded.
// Target: Load within 1.3 times its floor and under 150 ms a game.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "render/animated_texture.h"
#include "render/headless_back_end.h"
#include "render/image_decoder.h"
#include "render/renderer.h"
#include "render/sound/ogg_decoder.h"
#include "render/texture.h"

namespace {

const char* const kGames[] = {"pirate", "gumball", "spacejunk", "wave", "roadrace"};

struct Screen {
    Screen()
    {
        SetPlatformTimerSource([] { return 1000u; });
        setenv("TOLVA_ASSET_DIR", TOLVA_ASSET_DIR, 1);
        ResetFileSystem();
        BuildPathIndex();
        manager = std::make_unique<TAssetManager>();
        TAnimatedTexture::RegisterLoaders(*manager);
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

size_t DecodeSound(const std::string& path)
{
    std::ifstream in(std::string(TOLVA_ASSET_DIR) + "/" + path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::move(bytes));
    if (!decoder)
        return 0;
    std::vector<uint8_t> block(1 << 16);
    size_t total = 0;
    for (int read; (read = decoder->Read(block.data(), static_cast<int>(block.size()))) > 0;)
        total += static_cast<size_t>(read);
    return total;
}

void Load(benchmark::State& state)
{
    Screen screen;
    const Folder folder = List(kGames[state.range(0)]);
    for (auto _ : state) {
        state.PauseTiming();
        screen.Forget();
        state.ResumeTiming();
        std::vector<std::shared_ptr<TTexture>> held;
        for (const std::string& picture : folder.pictures)
            held.push_back(TTexture::Get(picture.c_str()));
        for (const std::string& animation : folder.animations)
            held.push_back(TAnimatedTexture::Get(animation.c_str(), "", ""));
        size_t bytes = 0;
        for (const std::string& sound : folder.sounds)
            bytes += DecodeSound(sound);
        benchmark::DoNotOptimize(bytes);
        state.PauseTiming();
        held.clear();
        state.ResumeTiming();
    }
}

void Floor(benchmark::State& state)
{
    Screen screen;
    const Folder folder = List(kGames[state.range(0)]);
    for (auto _ : state) {
        size_t bytes = 0;
        for (const std::string& png : folder.pngs) {
            TDecodedImage image;
            DecodePng(png.c_str(), image);
            bytes += image.pixels.size();
        }
        for (const std::string& sound : folder.sounds)
            bytes += DecodeSound(sound);
        benchmark::DoNotOptimize(bytes);
    }
}

void Games(benchmark::internal::Benchmark* b)
{
    b->ArgName("game");
    for (int game = 0; game < static_cast<int>(std::size(kGames)); ++game)
        b->Arg(game);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(Load)->Apply(Games);
BENCHMARK(Floor)->Apply(Games);

}  // namespace
