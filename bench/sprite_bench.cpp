// A screen of 500 animated sprites on a 1024 x 768 headless display: 32 x 32
// frames of one 8-frame atlas, alpha-blended, in 25 groups on mixed layers,
// each looping its animation at 16 ms a frame.
//
//   Floor      the same 500 quads (source rectangles, registration points,
//              alpha) drawn straight through TTexture::Draw
//   TreeDraw   the sprite tree drawn from its root
//   Update     the timer moved 16 ms and the platform's task list run (every
//              sprite's animation resumed once)
//   Frame      both, as the program does per frame
//
// Counters: the heap taken by one playing sprite (its sprite, script host,
// coroutine and task) and the Lua heap of its state. With TOLVA_BENCH_PNG set
// to a path, the first tree frame is written there as a PNG.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "lua/lua.h"
#include "platform/presenter.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/animation_script.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "ui/animation_script_host.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kGroups = 25;
constexpr int kPerGroup = 20;
constexpr int kFrameSize = 32;
constexpr int kFrames = 8;

uint32_t g_now = 1000;

// Little-endian animation file: 8 frames of 32 x 32 side by side, the
// registration point in the middle, and a looping script.
std::string AnimationFile()
{
    std::string b;
    auto i32 = [&b](int32_t v) {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
    };
    auto f32 = [&](float v) {
        int32_t bits;
        static_assert(sizeof bits == sizeof v);
        __builtin_memcpy(&bits, &v, 4);
        i32(bits);
    };
    auto str = [&](const std::string& s) {
        i32(static_cast<int32_t>(s.size()));
        b += s;
    };
    b += "ANIM";
    i32(0);
    i32(2);
    str("bench");
    str("");
    b += "IMGN";
    i32(0);
    i32(0);
    i32(kFrameSize * kFrames);
    i32(kFrameSize);
    str("atlas.png");
    str("");
    b += "FRMS";
    i32(kFrames);
    for (int f = 0; f < kFrames; ++f) {
        i32(kFrameSize / 2);
        i32(kFrameSize / 2);
        i32(f * kFrameSize);
        i32(0);
        i32(kFrameSize);
        i32(kFrameSize);
        f32(1.0f);
        f32(-10000000.0f);
        for (int t = 0; t < 5; ++t)
            f32(0.0f);
        str("");
        i32(0);
    }
    b += "SCRP";
    str("function DoAnim() delay(16) while true do frames{1,2,3,4,5,6,7,8} end end");
    return b;
}

// A soft disc per frame, its colour changing from frame to frame.
std::string AtlasImage()
{
    const int w = kFrameSize * kFrames;
    std::vector<uint32_t> pixels(static_cast<size_t>(w) * kFrameSize);
    for (int y = 0; y < kFrameSize; ++y)
        for (int x = 0; x < w; ++x) {
            const int f = x / kFrameSize;
            const float dx = static_cast<float>(x % kFrameSize) - 15.5f;
            const float dy = static_cast<float>(y) - 15.5f;
            const float d = (dx * dx + dy * dy) / (16.0f * 16.0f);
            const uint32_t a = d >= 1.0f ? 0u : static_cast<uint32_t>(255.0f * (1.0f - d));
            const uint32_t r = static_cast<uint32_t>(60 + 24 * f), g = static_cast<uint32_t>(220 - 20 * f), bl = 200;
            pixels[static_cast<size_t>(y) * w + x] = a << 24 | r << 16 | g << 8 | bl;
        }
    return image_test::WriteRgbaPng(static_cast<uint32_t>(w), kFrameSize, pixels);
}

size_t HeapInUse()
{
    return mallinfo2().uordblks;
}

struct Scene {
    Scene()
    {
        SetPlatformTimerSource([] { return g_now; });
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        headless = backEnd.get();
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        InstallAnimationScripts();
        animationFile = AnimationFile();
        atlasFile = AtlasImage();
        RegisterMemoryFile("bench/sprite.anm", animationFile.data(), static_cast<int>(animationFile.size()));
        RegisterMemoryFile("bench/atlas.png", atlasFile.data(), static_cast<int>(atlasFile.size()));
        texture = TAnimatedTexture::Get("bench/sprite", "", "");
        atlas = TTexture::Get("bench/atlas.png");

        // One sprite first, so that the library code and the texture are
        // loaded before the heap is measured.
        auto probe = TAnimatedSprite::Create(0);
        probe->SetTexture(texture);
        probe->Play("DoAnim");
        probe.reset();

        const size_t before = HeapInUse();
        root = TSprite::Create(0);
        for (int g = 0; g < kGroups; ++g) {
            auto group = TSprite::Create(g % 3 - 1);
            group->GetDrawParams() = TDrawParams(
                TVec2(static_cast<float>(100 + (g % 5) * 200), static_cast<float>(80 + (g / 5) * 150)), 1.0f, 1.0f, 0);
            root->AddChild(group);
            for (int i = 0; i < kPerGroup; ++i) {
                auto sprite = TAnimatedSprite::Create(i % 3 - 1);
                sprite->SetTexture(texture);
                sprite->GetDrawParams() = TDrawParams(
                    TVec2(static_cast<float>((i % 5) * 36 - 72), static_cast<float>((i / 5) * 30 - 45)),
                    0.6f + 0.02f * static_cast<float>(i), 1.0f, 0);
                group->AddChild(sprite);
                sprite->Play("DoAnim");
                sprites.push_back(sprite);
            }
            // Staggered starts: each group a frame ahead of the next.
            g_now += 16;
            platform.platform->GetTaskList().Update(TTaskList::kModeNormal);
        }
        bytesPerSprite = static_cast<double>(HeapInUse() - before) / (kGroups * kPerGroup);
        double luaKb = 0;
        for (const auto& sprite : sprites)
            luaKb += lua_getgccount(sprite->GetHost()->GetLuaState());
        luaKbPerSprite = luaKb / static_cast<double>(sprites.size());

        // The floor's quads: every sprite's frame rectangle, registration
        // point, transform and alpha, as the tree would draw it.
        for (const auto& group : root->GetChildren())
            for (const auto& child : group->GetChildren()) {
                auto sprite = std::static_pointer_cast<TAnimatedSprite>(child);
                const int f = sprite->GetCurrentFrame();
                TDrawParams params = sprite->GetDrawParams().Combine(group->GetDrawParams());
                params.flags |= TDrawParams::kUseSourceRect | TDrawParams::kUseCentre;
                params.sourceRect = TRect(f * kFrameSize, 0, (f + 1) * kFrameSize, kFrameSize);
                params.centre = TVec2(kFrameSize / 2, kFrameSize / 2);
                floor.push_back(params);
            }
    }

    // One frame on a cleared screen, `draw` inside 2D.
    template <class Draw> void Frame(Draw draw)
    {
        renderer->BeginDraw();
        renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.1f, 0.1f, 0.15f, 1.0f));
        renderer->Begin2d();
        draw();
        renderer->End2d();
        renderer->EndFrame();
    }
    void DrawTree()
    {
        Frame([this] { root->Draw(TDrawParams(), -1); });
    }

    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform{env};
    TRenderer* renderer = nullptr;
    THeadlessBackEnd* headless = nullptr;
    std::string animationFile;
    std::string atlasFile;
    std::shared_ptr<TAnimatedTexture> texture;
    std::shared_ptr<TTexture> atlas;
    std::shared_ptr<TSprite> root;
    std::vector<std::shared_ptr<TAnimatedSprite>> sprites;
    std::vector<TDrawParams> floor;
    double bytesPerSprite = 0;
    double luaKbPerSprite = 0;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_Floor(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.Frame([&scene] {
            for (const TDrawParams& params : scene.floor)
                scene.atlas->Draw(params);
        });
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_TreeDraw(benchmark::State& state)
{
    Scene& scene = TheScene();
    bool written = false;
    for (auto _ : state) {
        scene.DrawTree();
        if (!written) {
            written = true;
            if (const char* path = std::getenv("TOLVA_BENCH_PNG"))
                platform::WriteSurfacePng(scene.headless->GetPresenter().LastFrame(), path);
        }
    }
    state.counters["heap_bytes_per_sprite"] = scene.bytesPerSprite;
    state.counters["lua_kb_per_sprite"] = scene.luaKbPerSprite;
}
BENCHMARK(BM_TreeDraw)->Unit(benchmark::kMillisecond);

void BM_Update(benchmark::State& state)
{
    Scene& scene = TheScene();
    TTaskList& tasks = scene.platform.platform->GetTaskList();
    for (auto _ : state) {
        g_now += 16;
        tasks.Update(TTaskList::kModeNormal);
    }
}
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);

void BM_Frame(benchmark::State& state)
{
    Scene& scene = TheScene();
    TTaskList& tasks = scene.platform.platform->GetTaskList();
    for (auto _ : state) {
        g_now += 16;
        tasks.Update(TTaskList::kModeNormal);
        scene.DrawTree();
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

}  // namespace
