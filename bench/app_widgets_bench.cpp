// The application widgets as the keyboard panel has them during every lesson,
// on a 1024 x 768 headless screen through the real window manager: an RWindow
// showing a background picture of the whole screen, 40 plain windows, and an
// RSpriteLayer carrying one looping 64 x 64 animated sprite (8 frames of
// 16 ms).
//
//   Frame         the clock moved 16 ms, the platform's task list run (the
//                 sprite's animation), a frame drawn; the layer asks for the
//                 next frame itself
//   FrameHidden   the floor: the same with the sprite layer hidden (the screen
//                 invalidated by hand, since nothing else asks for a frame)
//
// With TOLVA_BENCH_PNG set to a path, the first frame with the layer is
// written there as a PNG.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "platform/presenter.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "screens/app/app_window.h"
#include "screens/app/sprite_layer.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "tests/render/sprite_test_support.h"
#include "ui/animation_script_host.h"
#include "ui/screen.h"
#include "ui/window_manager.h"
#include "ui/window_manager_host.h"
#include "ui/window_renderer.h"

namespace {

// The headless screen's size; BackgroundImage uses it too, so the background covers the whole
// screen.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPlainWindows = 40;
constexpr int kFrameSize = 64;
constexpr int kFrames = 8;
// Each Frame moves the clock by this much, the same span as the delay(16) in the animation script.
constexpr uint32_t kFrameTime = 16;

// The one clock of the benchmark: BenchHost::GetTimer and the platform timer source set in Scene
// both return it, and only Scene::Frame moves it.
uint32_t g_now = 1000;

// Reports a ready, usable display in the foreground and not full screen, with the clock taken from
// g_now.
class BenchHost : public TWindowManagerHost {
public:
    uint32_t GetTimer() override { return g_now; }
    bool IsForeground() override { return true; }
    bool IsFullScreen() override { return false; }
    bool IsDisplayReady() override { return true; }
    bool IsDisplayUsable() override { return true; }
    bool KeepsFramePaceInBackground() override { return false; }
    void PostQuit(int) override { }
    TTaskList& GetFrameTasks() override { return tasks; }

    TTaskList tasks;
};

// The screen's background: soft diagonal bands.
std::string BackgroundImage()
{
    std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // Diagonal bands 48 pixels wide: at x = 30, y = 20 the sum is 50, 50 / 48 = 1, so band
            // 1 and the pixel is 0xFF688090; band 0 gives 0xFF507090.
            const uint32_t band = static_cast<uint32_t>((x + y) / 48 % 2);
            pixels[static_cast<size_t>(y) * kWidth + x] = 0xFF000000u | (0x50u + band * 0x18u) << 16 |
                                                          (0x70u + band * 0x10u) << 8 | 0x90u;
        }
    return image_test::WriteRgbaPng(kWidth, kHeight, pixels);
}

// Eight 64 x 64 frames side by side: a disc that changes colour.
std::string AtlasImage()
{
    const int w = kFrameSize * kFrames;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < w; ++x) {
            // The atlas is 512 pixels wide and f picks the frame's column: x = 200 is frame 3.
            const int f = x / kFrameSize;
            const float dx = static_cast<float>(x % kFrameSize) - 31.5f;
            const float dy = static_cast<float>(y) - 31.5f;
            // The squared distance from the frame's centre over 32 squared, so d < 1 inside a
            // radius of 32 and alpha falls from about 254 at the centre (d is about 0.0005) to 0
            // at the edge; a corner gives d of about 1.94 and alpha 0.
            const float d = (dx * dx + dy * dy) / (32.0f * 32.0f);
            const uint32_t a = d >= 1.0f ? 0u : static_cast<uint32_t>(255.0f * (1.0f - d));
            // The colour moves with the frame: 80 + 20f in the upper byte and 220 - 20f in the
            // next, so 80/220 for frame 0 and 220/80 for frame 7.
            pixels[static_cast<size_t>(y) * w + x] = a << 24 | static_cast<uint32_t>(80 + 20 * f) << 16 |
                                                     static_cast<uint32_t>(220 - 20 * f) << 8 | 90u;
        }
    return image_test::WriteRgbaPng(static_cast<uint32_t>(w), kFrameSize, pixels);
}

std::string AnimationFile()
{
    std::vector<sprite_test::AnmFrame> frames(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        sprite_test::AnmFrame& frame = frames[static_cast<size_t>(f)];
        // Each frame starts 64 pixels further along the atlas built above.
        frame.x = f * kFrameSize;
        frame.w = kFrameSize;
        frame.h = kFrameSize;
        frame.regx = kFrameSize / 2;
        frame.regy = kFrameSize / 2;
    }
    // The script that Play("DoAnim") starts: a 16 ms delay, then frames 1 to 8 over and over.
    const std::string script = "function DoAnim() delay(16) while true do frames{1,2,3,4,5,6,7,8} end end";
    return sprite_test::MakeAnm(2, "atlas.png", frames, &script);
}

struct Scene {
    Scene()
    {
        // Set first, so everything made below reads g_now as its time.
        SetPlatformTimerSource([] { return g_now; });
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        // Kept before the move hands the back end to the renderer, so BM_Frame can read the
        // presenter's last frame.
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        InstallAnimationScripts();
        background = BackgroundImage();
        atlas = AtlasImage();
        animation = AnimationFile();
        // The three files go under bench/ names, which TTexture::Get and TAnimatedTexture::Get
        // load further down.
        RegisterMemoryFile("bench/background.png", background.data(), static_cast<int>(background.size()));
        RegisterMemoryFile("bench/atlas.png", atlas.data(), static_cast<int>(atlas.size()));
        RegisterMemoryFile("bench/start.anm", animation.data(), static_cast<int>(animation.size()));

        manager = std::make_unique<TWindowManager>(std::make_unique<BenchHost>());
        manager->SetRenderer(GetProgramRenderer());
        manager->EnsureRootScreen(kWidth, kHeight);
        TScreen* root = manager->GetRoot();

        auto panel = std::make_unique<RWindow>();
        panel->SetImage(TTexture::Get("bench/background.png"), 1.0f);
        root->AttachChild(std::move(panel), true);
        for (int i = 0; i < kPlainWindows; ++i) {
            auto window = std::make_unique<TWindow>();
            // Eight columns 120 pixels apart and rows 100 apart: i = 39 sits at 860, 420, so the
            // 40 windows fill five rows.
            window->SetPosition(20 + (i % 8) * 120, 20 + (i / 8) * 100);
            window->SetSize(100, 80);
            root->AttachChild(std::move(window), true);
        }
        auto made = std::make_unique<RSpriteLayer>();
        made->SetPosition(600, 560);
        made->SetSize(160, 120);
        // AttachChild hands back a plain pointer; the root screen owns the layer.
        layer = root->AttachChild(std::move(made), true);
        sprite = TAnimatedSprite::Create(0);
        sprite->SetTexture(TAnimatedTexture::Get("bench/start", "", ""));
        // Draws the sprite at 80, 60, the middle of the 160 x 120 layer.
        sprite->GetDrawParams() = TDrawParams(TVec2(80.0f, 60.0f), 1.0f, 1.0f, 0);
        layer->AddSprite(sprite);
        sprite->Play("DoAnim");
    }
    // Undoes the set-up in order: the scene's sprite reference, then the manager with its windows,
    // then the script factory, and the renderer last.
    ~Scene()
    {
        sprite.reset();
        manager.reset();
        SetAnimationScriptFactory(nullptr);
        TRenderer::DestroyInstance();
    }

    void Frame()
    {
        // The clock moves before the tasks run, so the animation sees the new time; the frame is
        // drawn after it.
        g_now += kFrameTime;
        platform.platform->GetTaskList().Update(TTaskList::kModeNormal);
        manager->DrawFrame();
    }

    // Declared before platform, which is built from it; members are built in the order they are
    // declared.
    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform{env};
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    std::string background;
    std::string atlas;
    std::string animation;
    std::unique_ptr<TWindowManager> manager;
    RSpriteLayer* layer = nullptr;
    std::shared_ptr<TAnimatedSprite> sprite;
};

void BM_Frame(benchmark::State& state)
{
    Scene scene;
    bool written = false;
    for (auto _ : state) {
        scene.Frame();
        // Only the first frame is written, and only when TOLVA_BENCH_PNG is set.
        if (!written) {
            written = true;
            if (const char* path = std::getenv("TOLVA_BENCH_PNG"))
                platform::WriteSurfacePng(scene.headless->GetPresenter().LastFrame(), path);
        }
    }
    // Set to 1 when the manager still wants a frame after the loop, which is how the layer asks
    // for the next frame; sprite_frame is the frame the animation reached.
    state.counters["still_invalidated"] = scene.manager->IsInvalidated() ? 1 : 0;
    state.counters["sprite_frame"] = scene.sprite->GetCurrentFrame();
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

void BM_FrameHidden(benchmark::State& state)
{
    Scene scene;
    // Hides the sprite layer, so nothing asks for frames and the loop calls Invalidate itself.
    scene.layer->SetFlags(0);
    for (auto _ : state) {
        scene.manager->Invalidate();
        scene.Frame();
    }
}
BENCHMARK(BM_FrameHidden)->Unit(benchmark::kMillisecond);

}  // namespace
