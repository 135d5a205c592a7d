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
// and the checkout game's frame (below).
//
// The chameleon game on the staged art in the games' harness (the real
// window manager, a headless screen), on one core:
//   ChameleonPlay  5,000 keys, one in five wrong, ten a second, each 100 ms
//                  of play a 20 ms tick and a frame at a time. Counters: a
//                  key's cost (us); tick plus frame at keys 100 and 5,000
//                  (ms); the floors of the same run: tick plus frame before
//                  the first key, and the frame's sprites at key 5,000 drawn
//                  straight through TSprite::Draw (ms); memory per key (KB).
//   Targets: key 5,000 within 1.5 times the first floor; every frame within
//   1.3 times the sprites' floor and under 4 ms; keys under 2 ms; under
//   16 KB a key.
//   UnderseaSinging  the undersea game mid-song on its staged art and song,
//                  with the undersea keyboard showing the hands: tick plus
//                  frame (ms), beside the floor of the same run: the game's
//                  sprites straight through TSprite::Draw and the keyboard's
//                  own drawing. Target: within 1.3 times the floor, under
//                  4 ms.
// They run first: the harness makes a platform of its own, which the other
// cases' scene (made once, kept) must not meet.
//
// A game's own frame on its staged art, beside its floor of the same sprites
// drawn straight through TSprite::Draw with their parameters worked out
// beforehand (target: within 1.3 times the floor and under 4 ms):
//   PirateFrame / PirateFloor   the pirate race mid-race: the ticker, the
//                               labels, three rocking ships, two waves, the
//                               foreground and the countdown; update and draw
//   RideWaveFrame / RideWaveFloor  the jet-ski race after 0 to 500 wrong keys
//                               (below)
//   SpaceFrame / SpaceFloor     the space game at a standing moment: the ship
//                               turned and showing its turning frame, a junk
//                               flying in, one exploding, the beam's six
//                               lines on, the panel, ticker and labels; the
//                               floor draws the same sprites and lines
//                               straight (TSprite::Draw, DrawLine)
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>

#include "games/chameleon/chameleon_game.h"
#include "games/chameleon/chameleon_pieces.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"

#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_pieces.h"
#include "games/checkout/checkout_game.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_pieces.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/pirate/pirate_game.h"
#include "games/pirate/pirate_ships.h"
#include "games/ridewave/ridewave_game.h"
#include "games/ridewave/ridewave_pieces.h"
#include "games/roadrace/roadrace_game.h"
#include "games/roadrace/roadrace_pieces.h"
#include "games/space/space_game.h"
#include "games/space/space_pieces.h"
#include "screens/app/screen_helpers.h"
#include "render/animated_sprite.h"
#include "render/bk_mini_vec_draw.h"
#include "games/shark/shark_game.h"
#include "games/undersea/undersea_game.h"
#include "screens/lesson/gauges.h"
#include "screens/lesson/keyboard/keyboard_base.h"
#include "tests/ui/ui_test_support.h"
#include "render/headless_back_end.h"
#include "render/platform_display.h"
#include "render/renderer.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/framework/platform_test_support.h"
#include "tests/render/image_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"
#include "ui/font_cache.h"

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

// --- The chameleon game ---

constexpr int kChameleonKeys = 5000;

double ResidentKb()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

double Ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Every sprite of a frame with the parameters the object tree gives it, in
// the order the game draws them.
struct FrameSprite {
    std::shared_ptr<TSprite> sprite;
    TDrawParams params;
};

void CollectSprites(const KObject& object, const TDrawParams& parent, std::vector<FrameSprite>& sprites)
{
    const TDrawParams combined = object.m_transform.Combine(parent);
    if (object.m_graphic)
        sprites.push_back({object.m_graphic, combined});
    for (const auto& child : object.GetChildren()) {
        if (child->m_visible)
            CollectSprites(*child, combined, sprites);
    }
}

void BM_ChameleonPlay(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        for (const char* name :
             {"games/chameleon/chamBody.png", "games/chameleon/leaf.png", "games/chameleon/ant.xml",
              "games/chameleon/ant_frames.png", "games/chameleon/cham.xml", "games/chameleon/cham_frames.png",
              "games/chameleon/cham_eye.xml", "games/chameleon/cham_eye_frames.png", "games/chameleon/snail.xml",
              "games/chameleon/snail_frames.png", "fonts/arial.mvec"})
            rig.screen.Stage({name});
        std::string text;
        while (text.size() < kChameleonKeys + 20)
            text += "the quick brown fox jumps over the lazy dog ";
        auto* game = rig.AddGame<KChameleonGame>(TSharedString(text.c_str()));
        game->Start(rig.layer);
        auto tickAndFrame = [&rig] {
            const auto start = std::chrono::steady_clock::now();
            rig.Step(KGame::kTickMs);
            benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 384));
            return Ms(std::chrono::steady_clock::now() - start);
        };
        // The floor before the first key: the queue at rest.
        for (int i = 0; i < 50; ++i)
            tickAndFrame();
        double firstFloor = 0;
        for (int i = 0; i < 50; ++i)
            firstFloor += tickAndFrame() / 50;

        const double memoryBefore = ResidentKb();
        double keyMs = 0;
        double worstKeyMs = 0;
        double frameAt100 = 0;
        double worstFrame = 0;
        for (int key = 1; key <= kChameleonKeys; ++key) {
            const auto start = std::chrono::steady_clock::now();
            if (key % 5 == 0)
                game->OnWrongKey("#");
            else
                game->OnCorrectKey(TSharedString(text.c_str() + key - 1, 1));
            const double ms = Ms(std::chrono::steady_clock::now() - start);
            keyMs += ms;
            worstKeyMs = std::max(worstKeyMs, ms);
            double frames = 0;
            for (int tick = 0; tick < 5; ++tick) {
                const double frame = tickAndFrame();
                frames += frame / 5;
                worstFrame = std::max(worstFrame, frame);
            }
            if (key == 100)
                frameAt100 = frames;
        }
        const double memoryPerKey = (ResidentKb() - memoryBefore) / kChameleonKeys;
        double frameAt5000 = 0;
        for (int i = 0; i < 50; ++i)
            frameAt5000 += tickAndFrame() / 50;

        // The sprites' floor: the frame's sprites straight through
        // TSprite::Draw, in the game's order (body, objects from the last
        // added, leaf).
        std::vector<FrameSprite> sprites;
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        CollectSprites(*game->GetBody(), identity, sprites);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                CollectSprites(*game->GetObjects()[i], identity, sprites);
        }
        CollectSprites(*game->GetLeaf(), identity, sprites);
        TRenderer* renderer = TRenderer::GetInstance();
        double spriteFloor = 0;
        for (int i = 0; i < 50; ++i) {
            const auto start = std::chrono::steady_clock::now();
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            renderer->Begin2d();
            for (const FrameSprite& sprite : sprites)
                sprite.sprite->Draw(sprite.params, -1);
            renderer->End2d();
            renderer->EndFrame();
            spriteFloor += Ms(std::chrono::steady_clock::now() - start) / 50;
        }
        state.counters["key_us"] = keyMs * 1000 / kChameleonKeys;
        state.counters["worst_key_us"] = worstKeyMs * 1000;
        state.counters["frame_at_100_ms"] = frameAt100;
        state.counters["frame_at_5000_ms"] = frameAt5000;
        state.counters["worst_frame_ms"] = worstFrame;
        state.counters["floor_first_ms"] = firstFloor;
        state.counters["floor_sprites_ms"] = spriteFloor;
        state.counters["kb_per_key"] = memoryPerKey;
        state.counters["objects"] = static_cast<double>(game->GetObjects().size());
    }
}
BENCHMARK(BM_ChameleonPlay)->Iterations(1)->Unit(benchmark::kSecond);

// Every staged file of a folder, into the rig's assets.
void StageStagedFolder(game_test::GameRig& rig, const std::string& folder)
{
    const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staged / folder)) {
        if (entry.is_regular_file())
            rig.screen.Stage({std::filesystem::relative(entry.path(), staged).generic_string().c_str()});
    }
}

void BM_UnderseaSinging(benchmark::State& state)
{
    for (auto _ : state) {
        game_test::GameRig rig;
        StageStagedFolder(rig, "games/undersea");
        StageStagedFolder(rig, "keyboards");
        rig.screen.Stage({"fonts/arial.mvec"});
        // The keyboard as the game's screen places it.
        MapStyle style({{"x", 250}, {"y", 540}, {"w", 524}, {"h", 228}, {"scale", 0.55}});
        style.strings["mode"] = "undersea";
        auto* keyboard = rig.layer->AttachChild(std::make_unique<BKeyboardBase>(), false);
        keyboard->PostInit(style);
        const std::string text = "row row row your boat gently down the stream merrily merrily";
        auto* game = rig.AddGame<KUnderseaGame>(TSharedString(text.c_str()), 25, keyboard);
        game->Start(rig.layer);
        // Mid-song: twelve notes sung, a key every 150 ms.
        for (size_t i = 0; i < 12; ++i) {
            rig.Step(150);
            game->OnCorrectKey(TSharedString(text.c_str() + i, 1));
        }
        TRenderer* renderer = TRenderer::GetInstance();
        auto tickAndFrame = [&] {
            const auto start = std::chrono::steady_clock::now();
            rig.Step(KGame::kTickMs);
            benchmark::DoNotOptimize(rig.DrawFrame().Pixel(512, 384));
            return Ms(std::chrono::steady_clock::now() - start);
        };
        for (int i = 0; i < 20; ++i)
            tickAndFrame();
        double frame = 0;
        for (int i = 0; i < 100; ++i)
            frame += tickAndFrame() / 100;

        // The floor: the game's sprites in its order, the countdown's label,
        // the keyboard.
        std::vector<FrameSprite> sprites;
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                CollectSprites(*game->GetObjects()[i], identity, sprites);
        }
        CollectSprites(*game->GetCountdown()->GetLabel(), identity, sprites);
        double floor = 0;
        for (int i = 0; i < 100; ++i) {
            const auto start = std::chrono::steady_clock::now();
            renderer->BeginDraw();
            renderer->FillRect(TRect(0, 0, kWidth, kHeight), TColorF(0.0f, 0.0f, 0.0f, 1.0f));
            keyboard->Draw();
            renderer->Begin2d();
            for (const FrameSprite& sprite : sprites)
                sprite.sprite->Draw(sprite.params, -1);
            renderer->End2d();
            renderer->EndFrame();
            floor += Ms(std::chrono::steady_clock::now() - start) / 100;
        }
        state.counters["frame_ms"] = frame;
        state.counters["floor_ms"] = floor;
        state.counters["ratio"] = floor > 0 ? frame / floor : 0;
        state.counters["score"] = game->GetScore();
    }
}
BENCHMARK(BM_UnderseaSinging)->Iterations(1)->Unit(benchmark::kMillisecond);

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

// --- The pirate race ---------------------------------------------------------------

// A race's text (400 letters, words of five and a blank) on its session,
// its ticker's fonts drawn by `drawer`.
std::string PrepareRace(TBkMiniVecDraw& drawer, CClsRmBase& session)
{
    SetHeadlessVecDraw(&drawer);
    ClearFontCache();
    SetGameFontName("fonts/arial.mvec");
    std::string text;
    for (int i = 0; i < 400; ++i)
        text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 6);
    session.SetText(text.c_str());
    return text;
}

// The staged pictures and fonts, served from memory.
struct StagedFiles {
    explicit StagedFiles(const std::vector<std::string>& names)
    {
        for (const std::string& name : names) {
            std::ifstream file(std::string(TOLVA_ASSET_DIR) + "/" + name, std::ios::binary);
            bytes.emplace_back(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
            RegisterMemoryFile(name.c_str(), bytes.back().data(), static_cast<int>(bytes.back().size()));
        }
    }
    std::vector<std::string> bytes;
};

struct PirateScene {
    PirateScene()
        : files({"fonts/arial.mvec", "fonts/couriermono.mvec", "games/pirate/pirateship.png",
                 "games/pirate/treasureship.png", "games/pirate/vikingship.png", "games/pirate/wave2.png",
                 "games/pirate/wave3.png", "games/pirate/foreground.png"})
    {
        const std::string text = PrepareRace(drawer, session);
        session.SetWpm(37);
        lesson.SetSpeedGoal(40);
        game = std::make_unique<KPirateGame>(&session, &lesson);
        // Mid-race: 60 letters in the first 12 s, the rival ahead.
        for (int i = 0; i < 60; ++i) {
            game->OnCorrectKey(text.substr(static_cast<size_t>(i), 1).c_str());
            time += 200;
            game->Update(time);
        }
        // The floor: the sprites the race draws, in its order.
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;)
            Collect(*game->GetObjects()[i], identity);
        Collect(*game->GetForeground(), identity);
        Collect(*game->GetCountdown()->GetLabel(), identity);
    }
    void Collect(const KObject& object, const TDrawParams& parent)
    {
        const TDrawParams combined = object.m_transform.Combine(parent);
        if (object.m_graphic)
            floor.push_back({object.m_graphic, combined});
        for (const auto& child : object.GetChildren())
            Collect(*child, combined);
    }

    StagedFiles files;
    TBkMiniVecDraw drawer;
    CClsRmBase session;
    CLessonRecord lesson;
    std::unique_ptr<KPirateGame> game;
    int32_t time = 0;
    std::vector<Scene::FloorSprite> floor;
};

PirateScene& ThePirateScene()
{
    TheScene();
    static PirateScene scene;
    return scene;
}

void BM_PirateFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    PirateScene& pirate = ThePirateScene();
    for (auto _ : state) {
        scene.Frame([&pirate] {
            for (const Scene::FloorSprite& entry : pirate.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_PirateFloor)->Unit(benchmark::kMillisecond);

void BM_PirateFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    PirateScene& pirate = ThePirateScene();
    for (auto _ : state) {
        pirate.time += KGame::kTickMs;
        pirate.game->Update(pirate.time);
        scene.Frame([&pirate] { pirate.game->Draw(); });
    }
}
BENCHMARK(BM_PirateFrame)->Unit(benchmark::kMillisecond);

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

// --- The jet-ski race --------------------------------------------------------------------
//
// The jet-ski race on the staged art, racing, after 0, 10, 100 and 500 wrong
// keys (each splat stays on the screen), with a rock on its way:
//
//   RideWaveFrame/N  KRideWaveGame::Update a tick on, then KRideWaveGame::Draw
//   RideWaveFloor/N  the same sprites (the objects, the countdown and its
//                    label twice, the splats) drawn straight through
//                    TSprite::Draw with their parameters worked out beforehand
// Targets: within 1.3 times the floor at every count, under 4 ms up to 10
// splats.

namespace {

struct RideWaveScene {
    explicit RideWaveScene(int wrongKeys)
    {
        const std::string text = PrepareRace(drawer, session);
        session.SetWpm(37);
        session.SetAccuracy(0.9);
        game = std::make_unique<KRideWaveGame>(session.GetText(), 40, &session);
        // 40 correct keys, then the wrong ones, a tick apart: 5 s into the
        // race and on, a rock on its way.
        for (int i = 0; i < 40; ++i) {
            game->OnCorrectKey(text.substr(static_cast<size_t>(i), 1).c_str());
            time += 125;
            game->Update(time);
        }
        for (int i = 0; i < wrongKeys; ++i) {
            game->OnWrongKey("q");
            time += KGame::kTickMs;
            game->Update(time);
        }
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                Collect(*game->GetObjects()[i], identity);
        }
        Collect(*game->GetCountdown(), identity);
        Collect(*game->GetCountdown()->GetLabel(), identity);
        for (const auto& splat : game->GetSplats())
            Collect(*splat, identity);
    }
    void Collect(const KObject& object, const TDrawParams& parent)
    {
        const TDrawParams combined = object.m_transform.Combine(parent);
        if (object.m_graphic)
            floor.push_back({object.m_graphic, combined});
        for (const auto& child : object.GetChildren()) {
            if (child->m_visible)
                Collect(*child, combined);
        }
    }

    TBkMiniVecDraw drawer;
    CClsRmBase session;
    std::unique_ptr<KRideWaveGame> game;
    int32_t time = 0;
    std::vector<Scene::FloorSprite> floor;
};

RideWaveScene& TheRideWaveScene(int wrongKeys)
{
    TheScene();
    static StagedFiles files(
        {"fonts/arial.mvec", "fonts/couriermono.mvec", "games/wave/dialacc.png", "games/wave/dialwpm.png",
         "games/wave/needle.png", "games/wave/jetski.png", "games/wave/splash01.png", "games/wave/splash02.png",
         "games/wave/splash03.png", "games/wave/jetskier.xml", "games/wave/jetskier_frames.png",
         "games/wave/rockbstacle.png", "games/wave/splat.png", "games/wave/warning.xml",
         "games/wave/warning_frames.png", "games/wave/finish_line_01.png", "games/wave/sinking_jetski_01.png"});
    static std::map<int, std::unique_ptr<RideWaveScene>> scenes;
    std::unique_ptr<RideWaveScene>& scene = scenes[wrongKeys];
    if (!scene)
        scene = std::make_unique<RideWaveScene>(wrongKeys);
    return *scene;
}

void BM_RideWaveFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    RideWaveScene& race = TheRideWaveScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Frame([&race] {
            for (const Scene::FloorSprite& entry : race.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_RideWaveFloor)->Arg(0)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMillisecond);

void BM_RideWaveFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    RideWaveScene& race = TheRideWaveScene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        race.time += KGame::kTickMs;
        race.game->Update(race.time);
        scene.Frame([&race] { race.game->Draw(); });
    }
}
// A bounded run: the race stays short of its two minutes.
BENCHMARK(BM_RideWaveFrame)->Arg(0)->Arg(10)->Arg(100)->Arg(500)->Iterations(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The road race ---------------------------------------------------------------------
//
// The road race on the staged art: racing (the road, the car, two signs, 20
// splats, the dashboard, the dials and the ticker) and a part of the
// fly-over after the win:
//
//   RoadRaceFrame/0, /1  KRoadRaceGame::Update a tick on, then
//                        KRoadRaceGame::Draw: racing, the fly-over
//   RoadRaceFloor/0, /1  the same sprites drawn straight through TSprite::Draw
//                        with their parameters worked out beforehand
// Targets: within 1.3 times the floor, under 4 ms.

namespace {

// The race on a time of the benchmark's own: no window manager, so no clock.
class TimedRoadRace : public KRoadRaceGame {
public:
    using KRoadRaceGame::KRoadRaceGame;
    int32_t GetElapsedTime() override { return now; }
    int32_t now = 0;
};

struct RoadRaceScene {
    explicit RoadRaceScene(bool flyOver)
    {
        const std::string text = PrepareRace(drawer, session);
        session.SetWpm(37);
        session.SetAccuracy(0.9);
        game = std::make_unique<TimedRoadRace>(session.GetText(), 40, &session);
        // 40 correct keys and 20 wrong ones, then on past the first sign.
        for (int i = 0; i < 40; ++i) {
            game->OnCorrectKey(text.substr(static_cast<size_t>(i), 1).c_str());
            Tick(125);
        }
        for (int i = 0; i < 20; ++i) {
            game->OnWrongKey("q");
            Tick(KGame::kTickMs);
        }
        while (game->now < 7100)
            Tick(KGame::kTickMs);
        if (flyOver) {
            game->ShowGoodJob();
            for (int i = 0; i < 50; ++i)
                Tick(KGame::kTickMs);
        }
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                Collect(*game->GetObjects()[i], identity);
        }
        if (flyOver)
            Collect(*game->GetFlyOver(), identity);
        Collect(*game->GetSign(), identity);
        for (const auto& splat : game->GetSplats())
            Collect(*splat, identity);
        Collect(*game->GetDashboard(), identity);
        Collect(*game->GetAccuracyDial(), identity);
        Collect(*game->GetSpeedDial(), identity);
        Collect(*game->GetTicker(), identity);
    }
    void Tick(int32_t ms)
    {
        game->now += ms;
        game->Update(game->now);
    }
    void Collect(const KObject& object, const TDrawParams& parent)
    {
        const TDrawParams combined = object.m_transform.Combine(parent);
        if (object.m_graphic)
            floor.push_back({object.m_graphic, combined});
        for (const auto& child : object.GetChildren()) {
            if (child->m_visible)
                Collect(*child, combined);
        }
    }

    TBkMiniVecDraw drawer;
    CClsRmBase session;
    std::unique_ptr<TimedRoadRace> game;
    std::vector<Scene::FloorSprite> floor;
};

RoadRaceScene& TheRoadRaceScene(bool flyOver)
{
    TheScene();
    static StagedFiles files(
        {"fonts/arial.mvec", "fonts/couriermono.mvec", "myriad_pro.mvec", "games/roadrace/dialacc.png",
         "games/roadrace/dialwpm.png", "games/roadrace/needle.png", "games/roadrace/dashboard.png",
         "games/roadrace/road01.png", "games/roadrace/road02.png", "games/roadrace/signback.png",
         "games/roadrace/signbuckle.png", "games/roadrace/signpass.png", "games/roadrace/signspeed.png",
         "games/roadrace/bugsplat1.png", "games/roadrace/bugsplat2.png", "games/roadrace/car.xml",
         "games/roadrace/car_frames.png", "games/roadrace/plane1.xml", "games/roadrace/plane1_frames.png",
         "games/roadrace/plane2.xml", "games/roadrace/plane2_frames.png", "games/roadrace/plane3.xml",
         "games/roadrace/plane3_frames.png", "games/roadrace/plane4.xml", "games/roadrace/plane4_frames.png",
         "games/roadrace/plane5.xml", "games/roadrace/plane5_frames.png", "games/roadrace/plane6.xml",
         "games/roadrace/plane6_frames.png", "games/roadrace/plane7.xml", "games/roadrace/plane7_frames.png"});
    static std::map<bool, std::unique_ptr<RoadRaceScene>> scenes;
    std::unique_ptr<RoadRaceScene>& scene = scenes[flyOver];
    if (!scene)
        scene = std::make_unique<RoadRaceScene>(flyOver);
    return *scene;
}

void BM_RoadRaceFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    RoadRaceScene& race = TheRoadRaceScene(state.range(0) != 0);
    for (auto _ : state) {
        scene.Frame([&race] {
            for (const Scene::FloorSprite& entry : race.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_RoadRaceFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RoadRaceFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    RoadRaceScene& race = TheRoadRaceScene(state.range(0) != 0);
    for (auto _ : state) {
        race.Tick(KGame::kTickMs);
        scene.Frame([&race] { race.game->Draw(); });
    }
}
// A bounded run: the fly-over stays within its parts.
BENCHMARK(BM_RoadRaceFrame)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The space game ----------------------------------------------------------------------

namespace {

// The game on a time of the benchmark's own: no window manager, so no clock.
class TimedSpace : public KSpaceGame {
public:
    using KSpaceGame::KSpaceGame;
    int32_t GetElapsedTime() override { return now; }
    int32_t now = 0;
};

struct SpaceScene {
    SpaceScene()
    {
        Scene& scene = TheScene();  // the display, the platform and the timer
        (void)scene;
        IndexDirectory(std::string(TOLVA_ASSET_DIR) + "/games/spacejunk", "games/spacejunk/");
        IndexDirectory(std::string(TOLVA_ASSET_DIR) + "/fonts", "fonts/");
        std::string text;
        for (int i = 0; i < 400; ++i)
            text += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 6);
        session.SetText(text.c_str());
        session.SetWpm(31);
        game = std::make_unique<TimedSpace>(TSharedString(), 40, &session);
        // Three seconds of junk flying in, two words typed: the shot lands on
        // the next tick and the beam is on.
        for (int i = 0; i < 150; ++i)
            Tick();
        for (int i = 0; i < 12; ++i)
            game->OnCorrectKey(text.substr(static_cast<size_t>(i), 1).c_str());
        for (int i = 0; i < 3; ++i)
            Tick();
        // The ship caught turning.
        game->GetShip()->SetRotation(3.9f);
        game->GetShip()->GetSprite()->SetCurrentFrame(KSpaceShip::kTurningFrame);

        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        Collect(*game->GetPlanet(), identity, under);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                Collect(*game->GetObjects()[i], identity, under);
        }
        lines = game->BeamLines();
        Collect(*game->GetPanel(), identity, over);
        Collect(*game->GetTicker(), identity, over);
        Collect(*game->GetWpmLabel(), identity, over);
        Collect(*game->GetUnitLabel(), identity, over);
        Collect(*game->GetHealthLabel(), identity, over);
        for (const auto& segment : game->GetSegments())
            Collect(*segment, identity, over);
    }
    static void Collect(const KObject& object, const TDrawParams& parent, std::vector<Scene::FloorSprite>& sprites)
    {
        const TDrawParams combined = object.m_transform.Combine(parent);
        if (object.m_graphic)
            sprites.push_back({object.m_graphic, combined});
        for (const auto& child : object.GetChildren())
            Collect(*child, combined, sprites);
    }
    void Tick()
    {
        game->now += KGame::kTickMs;
        game->Update(game->now);
    }

    CClsRmBase session;
    std::unique_ptr<TimedSpace> game;
    std::vector<Scene::FloorSprite> under;
    std::vector<KSpaceGame::TBeamLine> lines;
    std::vector<Scene::FloorSprite> over;
};

SpaceScene& TheSpace()
{
    static SpaceScene space;
    return space;
}

void BM_SpaceFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    SpaceScene& space = TheSpace();
    for (auto _ : state) {
        scene.Frame([&space] {
            for (const Scene::FloorSprite& entry : space.under)
                entry.sprite->Draw(entry.params, -1);
            for (const KSpaceGame::TBeamLine& line : space.lines)
                DrawLine(line.from, line.to, line.colour);
            for (const Scene::FloorSprite& entry : space.over)
                entry.sprite->Draw(entry.params, -1);
        });
    }
    state.counters["lines"] = static_cast<double>(space.lines.size());
}
BENCHMARK(BM_SpaceFloor)->Unit(benchmark::kMillisecond);

void BM_SpaceFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    SpaceScene& space = TheSpace();
    for (auto _ : state) {
        // No time passes: everything stays as set up.
        space.game->Update(space.game->now);
        scene.Frame([&space] { space.game->Draw(); });
    }
    state.counters["beam"] = space.game->IsBeamOn() ? 1.0 : 0.0;
    state.counters["junk"] = static_cast<double>(space.game->GetJunk().size());
}
BENCHMARK(BM_SpaceFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The catering game -------------------------------------------------------------------
//
// The catering game on the staged art: a frame mid-course (ten trays, five
// of them shown with their labels, the cover, the five course labels and
// the clock) and the served meal (the five dishes), and a picking letter:
//
//   CateringFrame/0, /1  KCateringGame::Update a tick on, then
//                        KCateringGame::Draw: mid-course, the meal
//   CateringFloor/0, /1  the same sprites drawn straight through TSprite::Draw
//                        with their parameters worked out beforehand
//   CateringPick         the letter that picks a tray: the session's word
//                        set, the tray's label rendered, its partner dealt
// Targets: within 1.3 times the floor, under 4 ms; a pick under 2 ms.

namespace {

// The game on a time of the benchmark's own: no window manager, so no clock.
class TimedCatering : public KCateringGame {
public:
    using KCateringGame::KCateringGame;
    int32_t GetElapsedTime() override { return now; }
    int32_t now = 0;
};

const char* const kCateringBank = "apple banana cherry date elder fig grape hazel iris juniper kiwi lemon mango nut "
                                  "olive pear quince rasp sloe tomato ugli vanilla walnut xigua yam zest";

// Picks a shown tray and types its word (`letters` of it; 0: all).
void ServeCateringWord(KCateringGame& game, size_t letters = 0)
{
    for (const auto& tray : game.GetTrays()) {
        if (!tray->m_visible || tray == game.GetCurrentTray() || tray->GetWord().Length() == 0)
            continue;
        const std::string word = tray->GetWord().CStr();
        const size_t count = letters == 0 ? word.size() : letters;
        for (size_t i = 0; i < count; ++i)
            game.OnLetter(word.substr(i, 1).c_str());
        return;
    }
}

struct CateringFiles {
    CateringFiles()
    {
        std::vector<std::string> names = {"fonts/arial.mvec", "fonts/couriermono.mvec", "games/catering/cover.png",
                                          "games/catering/mess.png"};
        for (const char* picture : KCateringGame::kPictures)
            names.push_back(std::string(picture) + ".png");
        for (int colour = 0; colour < KCateringGame::kColours; ++colour) {
            for (int course = 0; course < KCateringGame::kCourses; ++course)
                names.push_back(std::string(KCateringGame::DishPicture(colour, course)) + ".png");
        }
        files = std::make_unique<StagedFiles>(names);
    }
    std::unique_ptr<StagedFiles> files;
};

struct CateringScene {
    explicit CateringScene(bool meal)
    {
        game = std::make_unique<TimedCatering>(nullptr, kCateringBank, 40);
        const int words = meal ? 15 : 4;
        for (int i = 0; i < words; ++i) {
            ServeCateringWord(*game);
            Tick(500);
        }
        if (!meal)
            ServeCateringWord(*game, 2);
        Tick(KGame::kTickMs);
        // The cover first, then the objects from the last added.
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        if (game->GetCover()->m_visible)
            SpaceScene::Collect(*game->GetCover(), identity, floor);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                SpaceScene::Collect(*game->GetObjects()[i], identity, floor);
        }
    }
    void Tick(int32_t ms)
    {
        game->now += ms;
        game->Update(game->now);
    }

    std::unique_ptr<TimedCatering> game;
    std::vector<Scene::FloorSprite> floor;
};

CateringScene& TheCateringScene(bool meal)
{
    TheScene();
    static CateringFiles files;
    static std::map<bool, std::unique_ptr<CateringScene>> scenes;
    std::unique_ptr<CateringScene>& scene = scenes[meal];
    if (!scene)
        scene = std::make_unique<CateringScene>(meal);
    return *scene;
}

void BM_CateringFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    CateringScene& catering = TheCateringScene(state.range(0) != 0);
    for (auto _ : state) {
        scene.Frame([&catering] {
            for (const Scene::FloorSprite& entry : catering.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
    state.counters["sprites"] = static_cast<double>(catering.floor.size());
}
BENCHMARK(BM_CateringFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CateringFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    CateringScene& catering = TheCateringScene(state.range(0) != 0);
    for (auto _ : state) {
        // A tick of the clock: 20 ms, the label redrawn once a second.
        catering.Tick(KGame::kTickMs);
        scene.Frame([&catering] { catering.game->Draw(); });
    }
}
// A bounded run: mid-course stays within its minute.
BENCHMARK(BM_CateringFrame)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

void BM_CateringPick(benchmark::State& state)
{
    TheScene();
    static CateringFiles files;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<TimedCatering>(nullptr, kCateringBank, 40);
        const char first[2] = {game->GetTrays()[2]->GetWord().CharAt(0), 0};
        state.ResumeTiming();
        game->OnLetter(first);
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CateringPick)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

// --- The creature lab ------------------------------------------------------------------
//
// The creature lab on the staged art: mid-game (ten strands with their
// words, one half typed, the parts chart with the head done, the part and
// gauge labels, both gauges set on every tick) and the lab results of a
// finished creature:
//
//   CreatureFrame/0, /1  KCreatureGame::Update a tick on, then
//                        KCreatureGame::Draw: mid-game, the lab results
//   CreatureFloor/0, /1  the same sprites drawn straight through TSprite::Draw
//                        with their parameters worked out beforehand
// Targets: within 1.3 times the floor, under 4 ms.

namespace {

// The lab on a time of the benchmark's own: no window manager, so no clock.
class TimedCreature : public KCreatureGame {
public:
    using KCreatureGame::KCreatureGame;
    int32_t GetElapsedTime() override { return now; }
    int32_t now = 0;
};

struct CreatureScene {
    explicit CreatureScene(bool results)
    {
        // Words of their own first letters, so that each colour's word is
        // picked by its letter.
        std::string bank;
        for (char first = 'a'; first <= 'z'; ++first)
            bank += std::string(1, first) + "enome " + std::string(1, static_cast<char>(first - 'a' + 'A')) + "llele ";
        game = std::make_unique<TimedCreature>(nullptr, bank.c_str(), 30);
        game->SetTimeGauge(&timeGauge);
        game->SetErrorGauge(&errorGauge);
        const int picks = results ? 15 : 4;
        for (int i = 0; i < picks; ++i)
            Pick(i / 3 % KCreatureGame::kColours);
        if (!results) {
            // Half a word of the next colour, and a few errors.
            const std::string word = Shown(1)->GetWord().CStr();
            game->OnLetter(word.substr(0, 1).c_str());
            game->OnLetter(word.substr(1, 1).c_str());
            for (int i = 0; i < 4; ++i)
                game->OnLetter("#");
        }
        for (int i = 0; i < 50; ++i)
            Tick(KGame::kTickMs);
        const TDrawParams identity(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
        for (size_t i = game->GetObjects().size(); i-- > 0;) {
            if (game->GetObjects()[i]->m_visible)
                SpaceScene::Collect(*game->GetObjects()[i], identity, floor);
        }
    }
    std::shared_ptr<KDNA> Shown(int colour) const
    {
        const auto& strands = game->GetStrands();
        return strands[static_cast<size_t>(colour)]->m_visible ? strands[static_cast<size_t>(colour)]
                                                               : strands[static_cast<size_t>(colour + 5)];
    }
    void Pick(int colour)
    {
        const std::string word = Shown(colour)->GetWord().CStr();
        for (const char c : word) {
            game->OnLetter(std::string(1, c).c_str());
            Tick(KGame::kTickMs);
        }
    }
    void Tick(int32_t ms)
    {
        game->now += ms;
        game->Update(game->now);
    }
    KBarGauge timeGauge;
    KBarGauge errorGauge;
    std::unique_ptr<TimedCreature> game;
    std::vector<Scene::FloorSprite> floor;
};

CreatureScene& TheCreatureScene(bool results)
{
    TheScene();
    static std::vector<std::string> names = [] {
        std::vector<std::string> list = {"fonts/arial.mvec"};
        for (const char* colour : {"purple", "gold", "green", "aqua", "pink"})
            list.push_back(std::string("games/creature/dna") + colour + ".png");
        for (const char* animal : {"rabbit", "bear", "fish", "parrot", "cham"}) {
            for (const char* part : {"head", "body", "tail", "flegs", "blegs"})
                list.push_back(std::string("games/creature/") + animal + part + ".png");
        }
        for (const char* piece : {"head", "body", "tail", "flegs", "blegs", "outline"})
            list.push_back(std::string("games/creature/chart") + piece + ".png");
        list.push_back("games/creature/frontleglabel.png");
        list.push_back("games/creature/finishscreen.png");
        return list;
    }();
    static StagedFiles files(names);
    static std::map<bool, std::unique_ptr<CreatureScene>> scenes;
    std::unique_ptr<CreatureScene>& scene = scenes[results];
    if (!scene)
        scene = std::make_unique<CreatureScene>(results);
    return *scene;
}

void BM_CreatureFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    CreatureScene& lab = TheCreatureScene(state.range(0) != 0);
    for (auto _ : state) {
        scene.Frame([&lab] {
            for (const Scene::FloorSprite& entry : lab.floor)
                entry.sprite->Draw(entry.params, -1);
        });
    }
}
BENCHMARK(BM_CreatureFloor)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CreatureFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    CreatureScene& lab = TheCreatureScene(state.range(0) != 0);
    for (auto _ : state) {
        lab.Tick(KGame::kTickMs);
        scene.Frame([&lab] { lab.game->Draw(); });
    }
}
// A bounded run: mid-game stays within its two minutes.
BENCHMARK(BM_CreatureFrame)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
