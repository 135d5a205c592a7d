// A play field of 200 pieces on a 1024 x 768 headless display: 64 x 64
// pictures, a third of them turned or scaled, a third carrying a 32 x 32
// child, all partly transparent, each moved in its update.
//
//   EmptyFrame   a cleared screen presented, for the share of the frame that
//                is not the scene's
//   Floor        the same sprites drawn straight through TSprite::Draw with
//                their combined parameters worked out beforehand
//   GameFrame    per frame KGame::Update, then KGame::Draw, as the tick and
//                the window system run them
//   CorrectKey   KGame::OnCorrectKey over 10,000 pieces (a long word game)
// and the checkout game's frame (below).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "games/checkout/checkout_game.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"

using namespace TolvaGames;

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kPieces = 200;
constexpr int kKeyPieces = 10000;

std::string SolidPng(uint32_t size, uint32_t argb)
{
    return image_test::WriteRgbaPng(size, size, std::vector<uint32_t>(static_cast<size_t>(size) * size, argb));
}

// A piece that drifts right a pixel per update and wraps at the edge.
class Drifter : public KGamePiece {
public:
    static std::shared_ptr<Drifter> Create(TWindow* parent) { return (new Drifter(parent))->GetSharedThis(); }
    std::shared_ptr<Drifter> GetSharedThis() { return SharedAs(this); }
    void Update(int32_t gameTime) override
    {
        SetPosition(GetPosition().x >= kWidth ? -static_cast<float>(kWidth) : 1.0f, 0.0f, 1);
        KGamePiece::Update(gameTime);
    }
    void OnKeystroke() override { ++keys; }
    void Animate() override { }

    int keys = 0;

private:
    explicit Drifter(TWindow* parent) : KGamePiece("word", parent) { }
};

struct Scene {
    Scene()
    {
        SetPlatformTimerSource([] { return 1000u; });
        renderer = TRenderer::GetInstance();
        auto backEnd = std::make_unique<THeadlessBackEnd>(kWidth, kHeight);
        renderer->SetBackEnd(std::move(backEnd));
        renderer->PushClipRect(TRect(0, 0, kWidth, kHeight));
        pieceFile = SolidPng(64, 0xFFC08030u);
        childFile = SolidPng(32, 0xFF3080C0u);
        RegisterMemoryFile("bench/piece.png", pieceFile.data(), static_cast<int>(pieceFile.size()));
        RegisterMemoryFile("bench/child.png", childFile.data(), static_cast<int>(childFile.size()));
        std::shared_ptr<TTexture> piece = TTexture::Get("bench/piece", 0);
        std::shared_ptr<TTexture> child = TTexture::Get("bench/child", 0);

        for (int i = 0; i < kPieces; ++i) {
            std::shared_ptr<Drifter> drifter = Drifter::Create(&game);
            drifter->m_graphic = TSprite::Create(0, piece);
            drifter->SetPosition(static_cast<float>((i * 53) % kWidth), static_cast<float>(40 + (i * 29) % 700), 0);
            drifter->m_transform.alpha = 0.75f;
            if (i % 3 == 0) {
                drifter->m_transform.transform.Rotate(0.1f * static_cast<float>(i));
                drifter->m_transform.transform.ScaleUniform(0.8f + 0.002f * static_cast<float>(i));
            } else if (i % 3 == 1) {
                std::shared_ptr<KObject> attached = std::make_shared<KObject>(&game);
                attached->m_graphic = TSprite::Create(0, child);
                attached->SetPosition(16.0f, -16.0f, 0);
                drifter->AddChild(attached);
            }
            game.AddPiece(drifter);
        }
        // The floor: every sprite with the parameters the tree gives it.
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game.GetObjects().size(); i-- > 0;) {
            const KObject& object = *game.GetObjects()[i];
            const TDrawParams combined = object.m_transform.Combine(identity);
            floor.push_back({object.m_graphic, combined});
            for (const auto& attached : object.GetChildren())
                floor.push_back({attached->m_graphic, attached->m_transform.Combine(combined)});
        }

        for (int i = 0; i < kKeyPieces; ++i)
            keyGame.AddPiece(Drifter::Create(&keyGame));
    }

    template <class Draw> void Frame(Draw draw)
    {
        renderer->BeginDraw();
        renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.1f, 0.1f, 0.15f, 1.0f));
        renderer->Begin2d();
        draw();
        renderer->End2d();
        renderer->EndFrame();
    }

    struct FloorSprite {
        std::shared_ptr<TSprite> sprite;
        TDrawParams params;
    };

    platform_test::PlatformEnvironment env;
    platform_test::PlatformUnderTest platform{env};
    TRenderer* renderer = nullptr;
    std::string pieceFile;
    std::string childFile;
    KGame game;
    KGame keyGame;
    std::vector<FloorSprite> floor;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

void BM_EmptyFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state)
        scene.Frame([] {});
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMillisecond);

void BM_Floor(benchmark::State& state)
{
    Scene& scene = TheScene();
    for (auto _ : state) {
        scene.Frame([&scene] {
            for (const Scene::FloorSprite& entry : scene.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_Floor)->Unit(benchmark::kMillisecond);

void BM_GameFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    int32_t time = 0;
    for (auto _ : state) {
        time += KGame::kTickMs;
        scene.game.Update(time);
        scene.Frame([&scene] { scene.game.Draw(); });
    }
}
BENCHMARK(BM_GameFrame)->Unit(benchmark::kMillisecond);

void BM_CorrectKey(benchmark::State& state)
{
    Scene& scene = TheScene();
    const TSharedString typed("a");
    for (auto _ : state)
        scene.keyGame.OnCorrectKey(typed);
}
BENCHMARK(BM_CorrectKey)->Unit(benchmark::kMicrosecond);

}  // namespace

// --- The checkout ------------------------------------------------------------------------
//
// The checkout game on the staged art, after 200 words scanned in turn (each
// item ridden to the scanner, its word typed, Enter): 201 items kept in the
// list, most in the bag or gone.
//
//   CheckoutFrame   KCheckoutGame::Update a tick on, then KCheckoutGame::Draw
//   CheckoutFloor   the same sprites (the scan bar, the counter, the items,
//                   the foreground) drawn straight through TSprite::Draw
//   CheckoutUpdate  KCheckoutGame::Update alone over the 201 items

namespace {

constexpr int kScannedWords = 200;

// The game on a time of the benchmark's own: no window manager, so no clock.
class TimedCheckout : public KCheckoutGame {
public:
    using KCheckoutGame::KCheckoutGame;
    int32_t GetElapsedTime() override { return now; }
    int32_t now = 0;
};

struct CheckoutScene {
    CheckoutScene()
    {
        Scene& scene = TheScene();  // the display, the platform and the timer
        (void)scene;
        IndexDirectory(std::string(TOLVA_ASSET_DIR) + "/games/checkout", "games/checkout/");
        IndexDirectory(std::string(TOLVA_ASSET_DIR) + "/fonts", "fonts/");
        std::string text = "word";
        for (int i = 0; i < kScannedWords; ++i)
            text += " word";
        game = std::make_unique<TimedCheckout>(TSharedString(text.c_str()));
        for (int word = 0; word < kScannedWords; ++word) {
            while (!game->IsScannerReady())
                Tick();
            for (const char c : std::string("word"))
                game->OnCorrectKey(TSharedString(&c, 1));
            game->ScanItem();
        }
        // The last scanned items settle.
        for (int i = 0; i < 100; ++i)
            Tick();

        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        auto add = [this, &identity](const KObject& object) {
            if (object.m_graphic)
                floor.push_back({object.m_graphic, object.m_transform.Combine(identity)});
        };
        add(*game->GetScanner());
        add(*game->GetObjects()[0]);  // the counter
        for (const auto& item : game->GetItems())
            add(*item);
    }

    void Tick()
    {
        game->now += KGame::kTickMs;
        game->Update(game->now);
    }

    std::unique_ptr<TimedCheckout> game;
    std::vector<Scene::FloorSprite> floor;
};

CheckoutScene& TheCheckout()
{
    static CheckoutScene checkout;
    return checkout;
}

void BM_CheckoutFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    CheckoutScene& checkout = TheCheckout();
    for (auto _ : state) {
        checkout.Tick();
        scene.Frame([&checkout] { checkout.game->Draw(); });
    }
    state.counters["items"] = static_cast<double>(checkout.game->GetItems().size());
}
BENCHMARK(BM_CheckoutFrame)->Unit(benchmark::kMillisecond);

void BM_CheckoutFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    CheckoutScene& checkout = TheCheckout();
    // The foreground is drawn over the items, as the game draws it.
    const std::shared_ptr<KObject> foreground = KGraphic::Create(checkout.game.get(), "games/checkout/foreground");
    foreground->SetPosition(0.0f, 488.0f, 1);
    const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
    const TDrawParams foregroundParams = foreground->m_transform.Combine(identity);
    for (auto _ : state) {
        scene.Frame([&] {
            for (const Scene::FloorSprite& entry : checkout.floor)
                entry.sprite->Draw(entry.params, -1);
            if (foreground->m_graphic)
                foreground->m_graphic->Draw(foregroundParams, -1);
        });
    }
}
BENCHMARK(BM_CheckoutFloor)->Unit(benchmark::kMillisecond);

void BM_CheckoutUpdate(benchmark::State& state)
{
    CheckoutScene& checkout = TheCheckout();
    for (auto _ : state)
        checkout.Tick();
}
BENCHMARK(BM_CheckoutUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace
