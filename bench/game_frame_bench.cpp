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
//   SharkFloor, SharkFrame
//                the shark race on the staged art with 0, 20, 200 and 1,000
//                splats on the glass: its sprites drawn straight with their
//                parameters worked out beforehand, beside a running frame
//                (KSharkGame::Update, then KSharkGame::Draw)
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/shark/shark_game.h"
#include "render/headless_back_end.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "tutor/cls_rm_base.h"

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

// --- The shark race ------------------------------------------------------------------------

// The staged art of the race and the fonts of its labels, as memory files;
// one race a splat count, its splats laid by wrong keys.
struct SharkScene {
    SharkScene()
    {
        const std::string root = TOLVA_ASSET_DIR;
        std::vector<std::string> names = {"fonts/arial.mvec", "fonts/couriermono.mvec"};
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/games/shark"))
            if (entry.is_regular_file())
                names.push_back(std::filesystem::relative(entry.path(), root).generic_string());
        for (const std::string& name : names) {
            files.push_back(file_test::ReadBytes(root + "/" + name));
            RegisterMemoryFile(name.c_str(), files.back().data(), static_cast<int>(files.back().size()));
        }
    }

    struct Race {
        std::unique_ptr<CClsRmBase> session;
        std::unique_ptr<KSharkGame> game;
        std::vector<Scene::FloorSprite> floor;
        int32_t time = 0;
    };

    static void Collect(const KObject& object, const TDrawParams& parent, std::vector<Scene::FloorSprite>& out)
    {
        const TDrawParams combined = object.m_transform.Combine(parent);
        if (object.m_graphic)
            out.push_back({object.m_graphic, combined});
        for (const auto& child : object.GetChildren())
            if (child->m_visible)
                Collect(*child, combined, out);
    }

    Race& RaceWith(int splats)
    {
        Race& race = races[splats];
        if (race.game)
            return race;
        race.session = std::make_unique<CClsRmBase>();
        race.session->SetText("a race against the shark under the sea");
        race.game = std::make_unique<KSharkGame>(race.session.get());
        for (int i = 0; i < splats; ++i)
            race.game->OnWrongKey("x");
        race.game->OnCorrectKey("a");
        // The floor: what the race draws, in its order.
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        const auto& objects = race.game->GetObjects();
        for (size_t i = objects.size(); i-- > 0;)
            if (objects[i]->m_visible)
                Collect(*objects[i], identity, race.floor);
        Collect(*race.game->GetCountdown()->GetLabel(), identity, race.floor);
        for (const auto& splat : race.game->GetSplats())
            Collect(*splat, identity, race.floor);
        return race;
    }

    std::vector<std::string> files;
    std::map<int, Race> races;
};

SharkScene& TheSharkScene()
{
    TheScene();
    static SharkScene scene;
    return scene;
}

void BM_SharkFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    SharkScene::Race& race = TheSharkScene().RaceWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Frame([&race] {
            for (const Scene::FloorSprite& entry : race.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_SharkFloor)->Arg(0)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_SharkFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    SharkScene::Race& race = TheSharkScene().RaceWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        race.time += KGame::kTickMs;
        race.game->Update(race.time);
        scene.Frame([&race] { race.game->Draw(); });
    }
}
BENCHMARK(BM_SharkFrame)->Arg(0)->Arg(20)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
