// The shipped keyboards (the staged layout and hands files and their
// pictures) read by the on-screen keyboard on a headless 980 x 590 screen:
//   PostInit/<layout>/cold   BKeyboardBase::PostInit with hands, every
//                            picture and the caps' font read anew (a new
//                            asset manager, the font cache cleared);
//   PostInit/<layout>/warm   the same with the pictures and the font cached;
//   Floor/<layout>/cold      the floor: TTexture::Get of the same pictures
//                            (background, every key's two, the hands of
//                            the rest pose), read anew;
//   Floor/<layout>/warm      the same, cached.
// Target: cold PostInit at most 1.5 times its floor and under 60 ms.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "render/bk_mini_vec_draw.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "ui/font_cache.h"
#include "ui/style_lookup.h"

namespace {

constexpr int kWidth = 980, kHeight = 590;

class ModeStyle : public TStyleLookup {
public:
    explicit ModeStyle(const char* mode) : m_mode(mode) { }
    double GetNumber(const char*, double defaultValue) const override { return defaultValue; }
    TSharedString GetString(const char* name, const TSharedString& defaultValue) const override
    {
        return std::strcmp(name, "mode") == 0 ? TSharedString(m_mode) : defaultValue;
    }
    bool GetBool(const char* name, bool defaultValue) const override
    {
        return std::strcmp(name, "forceGhostHands") == 0 ? true : defaultValue;
    }
    TColorF GetColor(const char*, const TColorF& defaultValue) const override { return defaultValue; }

private:
    const char* m_mode;
};

struct Screen {
    Screen()
    {
        SetPlatformTimerSource([] { return 1000u; });
        setenv("TOLVA_ASSET_DIR", TOLVA_ASSET_DIR, 1);
        ResetFileSystem();
        BuildPathIndex();
        manager = std::make_unique<TAssetManager>();
        renderer = TRenderer::GetInstance();
        renderer->SetBackEnd(std::make_unique<THeadlessBackEnd>(kWidth, kHeight));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        SetHeadlessVecDraw(&drawer);
    }
    ~Screen()
    {
        SetHeadlessVecDraw(nullptr);
        manager.reset();
        TRenderer::DestroyInstance();
        ClearFontCache();
        ResetFileSystem();
    }
    // Everything read so far forgotten.
    void Forget()
    {
        manager.reset();
        ClearFontCache();
        manager = std::make_unique<TAssetManager>();
    }

    std::unique_ptr<TAssetManager> manager;
    TRenderer* renderer = nullptr;
    TBkMiniVecDraw drawer;
};

// The pictures a keyboard of the mode reads.
std::vector<std::string> Pictures(const char* mode)
{
    BKeyboardBase keyboard;
    keyboard.PostInit(ModeStyle(mode));
    std::set<std::string> names;
    names.insert((keyboard.GetKeyImageFolder() + keyboard.GetBackgroundImage()).CStr());
    for (const auto& [code, key] : keyboard.GetKeys()) {
        names.insert((keyboard.GetKeyImageFolder() + key->upImageName).CStr());
        names.insert((keyboard.GetKeyImageFolder() + key->downImageName).CStr());
    }
    // The hands of the rest pose, which the keyboard shows when it is made
    // (the other poses' pictures are read when a character shows them).
    const auto rest = keyboard.GetHandPoses().find(BKeyboardBase::kRestPose);
    if (rest != keyboard.GetHandPoses().end()) {
        names.insert(rest->second->leftImagePath.CStr());
        names.insert(rest->second->rightImagePath.CStr());
    }
    return std::vector<std::string>(names.begin(), names.end());
}

const char* const kModes[] = {"", "ergonomic", "numeric", "undersea", "reportkey"};

void PostInit(benchmark::State& state)
{
    Screen screen;
    const char* mode = kModes[state.range(0)];
    const bool cold = state.range(1) != 0;
    // Warm: another keyboard holds the pictures in the cache.
    std::unique_ptr<BKeyboardBase> keeper;
    if (!cold) {
        keeper = std::make_unique<BKeyboardBase>();
        keeper->PostInit(ModeStyle(mode));
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            screen.Forget();
            state.ResumeTiming();
        }
        auto keyboard = std::make_unique<BKeyboardBase>();
        keyboard->PostInit(ModeStyle(mode));
        benchmark::DoNotOptimize(keyboard->GetKeys().size());
        state.PauseTiming();
        keyboard.reset();
        state.ResumeTiming();
    }
}

void Floor(benchmark::State& state)
{
    Screen screen;
    const std::vector<std::string> pictures = Pictures(kModes[state.range(0)]);
    const bool cold = state.range(1) != 0;
    std::vector<std::shared_ptr<TTexture>> keeper;
    if (!cold) {
        for (const std::string& name : pictures)
            keeper.push_back(TTexture::Get(name.c_str()));
    }
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            screen.Forget();
            state.ResumeTiming();
        }
        std::vector<std::shared_ptr<TTexture>> held;
        held.reserve(pictures.size());
        for (const std::string& name : pictures)
            held.push_back(TTexture::Get(name.c_str()));
        benchmark::DoNotOptimize(held.data());
        state.PauseTiming();
        held.clear();
        state.ResumeTiming();
    }
    state.counters["pictures"] = static_cast<double>(pictures.size());
}

void Modes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"layout", "cold"});
    for (int mode = 0; mode < 5; ++mode) {
        b->Args({mode, 1});
        b->Args({mode, 0});
    }
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK(PostInit)->Apply(Modes);
BENCHMARK(Floor)->Apply(Modes);

}  // namespace
