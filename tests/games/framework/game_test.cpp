// The play field on the hand-driven clock: its game time, ticks and pauses,
// the start/stop message, keys for the pieces, and what a frame shows (draw
// order, hidden objects, a stub scene against its golden frame).
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/clock.h"
#include "games/framework/game.h"
#include "games/framework/game_object.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

// An object that notes every game time it is given.
class Watcher : public KObject {
public:
    static std::shared_ptr<Watcher> Create(TWindow* parent) { return (new Watcher(parent))->GetSharedThis(); }
    std::shared_ptr<Watcher> GetSharedThis() { return SharedAs(this); }
    void Update(int32_t gameTime) override
    {
        times.push_back(gameTime);
        if (onUpdate)
            onUpdate();
        KObject::Update(gameTime);
    }

    std::vector<int32_t> times;
    std::function<void()> onUpdate;

protected:
    using KObject::KObject;
};

// A piece that counts the keys it heard.
class CountingPiece : public KGamePiece {
public:
    static std::shared_ptr<CountingPiece> Create(const TSharedString& text, TWindow* parent)
    {
        return (new CountingPiece(text, parent))->GetSharedThis();
    }
    std::shared_ptr<CountingPiece> GetSharedThis() { return SharedAs(this); }
    void OnKeystroke() override { ++keys; }
    void Animate() override { }
    void Update(int32_t gameTime) override
    {
        ++updates;
        KGamePiece::Update(gameTime);
    }

    int keys = 0;
    int updates = 0;

protected:
    using KGamePiece::KGamePiece;
};

// A game as every game draws: inside its own 2D block.
class TestGame : public KGame {
public:
    void Draw() override
    {
        TRenderer* renderer = TRenderer::GetInstance();
        const bool began = renderer->Begin2d();
        KGame::Draw();
        if (began)
            renderer->End2d();
        drawnIn2d = !renderer->IsIn2d();
    }
    bool drawnIn2d = false;
};

constexpr uint32_t kRed = 0xFFE02020u;
constexpr uint32_t kGreen = 0xFF20C040u;
constexpr uint32_t kBlue = 0xFF2040E0u;
constexpr uint32_t kBlack = 0xFF000000u;

class GameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.StubPicture("games/stub/red", 64, 64, kRed);
        rig.StubPicture("games/stub/green", 64, 64, kGreen);
        rig.StubPicture("games/stub/blue", 32, 32, kBlue);
        game = rig.AddGame<TestGame>();
        host = rig.screen.rig.ui.AddProbe(rig.layer, "host", TRect(0, 0, 10, 10));
    }
    // A solid stub with its top-left corner at (x, y).
    std::shared_ptr<KGraphic> Stub(const char* name, float x, float y)
    {
        std::shared_ptr<KGraphic> graphic = KGraphic::Create(game, name);
        graphic->SetPosition(x, y, 1);
        return graphic;
    }
    uint32_t Pixel(int x, int y) { return rig.DrawFrame().Pixel(x, y) | 0xFF000000u; }
    int StartStopMessages()
    {
        int count = 0;
        for (const std::string& line : rig.screen.rig.Messages())
            count += line == "host message 1257 " ? 1 : 0;
        return count;
    }

    game_test::GameRig rig;
    TestGame* game = nullptr;
    Probe<TWindow>* host = nullptr;
};

TEST_F(GameTest, ABuiltGameCoversTheScreenTakesTheFocusAndKeepsTheLayersTime)
{
    EXPECT_EQ(game->GetClock(), &rig.Clock());
    EXPECT_EQ(game->GetWidth(), 1024);
    EXPECT_EQ(game->GetHeight(), 768);
    EXPECT_STREQ(game->GetClassName(), "KGame");
    EXPECT_TRUE(game->IsKindOf(KGame::GetClassId()));
    EXPECT_TRUE(game->IsKindOf(TWindow::GetClassId()));
    EXPECT_FALSE(game->IsKindOf(TImage::GetClassId()));
    EXPECT_EQ(rig.screen.rig.ui.manager->GetFocusWindow(), game);
    EXPECT_EQ(game->GetElapsedTime(), 0);

    // Game time runs with the layer's clock before any Start, and objects
    // read it through their game.
    rig.Step(130);
    EXPECT_EQ(game->GetElapsedTime(), 130);
    EXPECT_EQ(KGraphic::Create(game, "games/stub/red")->GetGameTime(), 130);
}

TEST_F(GameTest, TicksAfterStartCarryTheTimeSinceTheGameWasBuilt)
{
    auto watcher = Watcher::Create(game);
    game->AddObject(watcher);
    rig.Step(100);
    EXPECT_TRUE(watcher->times.empty());  // built, not started: no ticks

    game->Start(host);
    rig.Step(60);
    EXPECT_EQ(watcher->times, (std::vector<int32_t>{120, 140, 160}));
    EXPECT_EQ(StartStopMessages(), 1);

    game->AddObject(Stub("games/stub/red", 10, 10));
    game->Stop(host, 0);
    rig.Step(100);
    EXPECT_EQ(watcher->times.size(), 3u);
    EXPECT_EQ(StartStopMessages(), 2);
    EXPECT_EQ(game->GetElapsedTime(), 260);  // the time still runs
    EXPECT_EQ(Pixel(40, 40), kRed);          // and the objects are still drawn
}

TEST_F(GameTest, TimeSpentInsideAnUpdateCountsNowhere)
{
    auto watcher = Watcher::Create(game);
    watcher->onUpdate = [this] { rig.MoveTimer(15); };
    game->AddObject(watcher);
    // A window of the same layer with a 200 ms tick on the same clock.
    host->StartAnim(200, true, true, false);
    game->Start(host);
    rig.Step(1000);
    EXPECT_EQ(watcher->times.size(), 50u);
    EXPECT_EQ(watcher->times.back(), 1000);
    EXPECT_EQ(game->GetElapsedTime(), 1000);
    EXPECT_EQ(host->timerTicks, 5);
}

TEST_F(GameTest, TogglePauseStopsTheGameTimeAndATickDoesNotUndoIt)
{
    game->Start(host);
    rig.Step(100);
    game->TogglePause();
    EXPECT_TRUE(rig.Clock().IsPaused());
    rig.Step(300);
    EXPECT_EQ(game->GetElapsedTime(), 100);
    game->TogglePause();
    EXPECT_FALSE(rig.Clock().IsPaused());
    rig.Step(40);
    EXPECT_EQ(game->GetElapsedTime(), 140);

    // A tick that runs while a toggle holds the clock (the tick was due
    // before the pause) leaves it paused.
    game->TogglePause();
    EXPECT_TRUE(game->OnTimer());
    EXPECT_TRUE(rig.Clock().IsPaused());
    game->TogglePause();
    EXPECT_FALSE(rig.Clock().IsPaused());
}

TEST_F(GameTest, KeysReachEveryPieceAndPiecesAreObjects)
{
    auto first = CountingPiece::Create("cat", game);
    auto second = CountingPiece::Create("dog", game);
    game->AddPiece(first);
    game->AddObject(Watcher::Create(game));
    game->AddPiece(second);
    EXPECT_EQ(game->GetObjects().size(), 3u);
    EXPECT_EQ(game->GetPieces().size(), 2u);
    EXPECT_STREQ(first->GetClassName(), "KGamePiece");
    EXPECT_TRUE(first->IsKindOf(KGamePiece::ClassId()));
    EXPECT_TRUE(first->IsKindOf(KObject::ClassId()));
    EXPECT_EQ(first->GetText(), TSharedString("cat"));

    game->OnCorrectKey("c");
    game->OnWrongKey("x");
    game->OnCorrectKey("a");
    EXPECT_EQ(first->keys, 3);
    EXPECT_EQ(second->keys, 3);
    game->Update(20);
    EXPECT_EQ(first->updates, 1);
    second->m_visible = false;
    game->Update(40);
    EXPECT_EQ(second->updates, 1);
    EXPECT_EQ(first->updates, 2);
}

TEST_F(GameTest, AnObjectAddedDuringAPassWaitsForTheNext)
{
    auto adder = Watcher::Create(game);
    auto late = Watcher::Create(game);
    adder->onUpdate = [&] {
        if (game->GetObjects().size() == 1)
            game->AddObject(late);
    };
    game->AddObject(adder);
    game->Update(20);
    EXPECT_TRUE(late->times.empty());
    game->Update(40);
    EXPECT_EQ(late->times, (std::vector<int32_t>{40}));
}

TEST_F(GameTest, TheFirstAddedLiesOnTopAndHiddenObjectsAreNotDrawn)
{
    auto a = Stub("games/stub/red", 100, 100);
    auto b = Stub("games/stub/green", 100, 100);
    auto c = Stub("games/stub/green", 300, 100);
    auto child = Stub("games/stub/blue", 0, 0);
    c->AddChild(child);
    game->AddObject(a);
    game->AddObject(b);
    game->AddObject(c);
    EXPECT_EQ(Pixel(130, 130), kRed);  // A over B
    EXPECT_EQ(Pixel(330, 130), kGreen);
    // The child (32 x 32 centred on its parent's origin) lies over its parent.
    EXPECT_EQ(Pixel(332, 132), kBlue);

    c->m_visible = false;
    a->m_visible = false;
    EXPECT_EQ(Pixel(130, 130), kGreen);
    EXPECT_EQ(Pixel(330, 130), kBlack);
    EXPECT_EQ(Pixel(332, 132), kBlack);  // its child went with it
    EXPECT_TRUE(game->drawnIn2d);
}

TEST_F(GameTest, APlainWindowAfterTheGameDrawsRightInThisFrameAndTheNext)
{
    game->AddObject(Stub("games/stub/red", 0, 0));
    auto image = std::make_unique<TImage>();
    image->SetPosition(500, 400);
    image->SetImage(TTexture::Get("games/stub/green", 0), 1.0f);
    rig.layer->AttachChild(std::move(image), false);
    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        const platform::Surface& surface = rig.DrawFrame();
        EXPECT_EQ(surface.Pixel(10, 10) | 0xFF000000u, kRed);
        EXPECT_EQ(surface.Pixel(530, 430) | 0xFF000000u, kGreen);
        EXPECT_EQ(surface.Pixel(600, 430) | 0xFF000000u, kBlack);
        EXPECT_FALSE(TRenderer::GetInstance()->IsIn2d());
    }
}

TEST_F(GameTest, AStubSceneMatchesItsGoldenFrame)
{
    rig.StubPicture("games/stub/panel", 96, 64, 0xFFD0A030u);
    rig.screen.Write("games/stub/arrow.png",
                     image_test::WriteRgbaPng(32, 16, widget_test::MarkedPixels(32, 16, 0xFF30A0D0u)));
    // A panel turned by 30 degrees clockwise and scaled by 1.5, carrying an
    // arrow at its right that is half transparent and flipped; beside it an
    // unturned copy of the same arrow.
    auto panel = Stub("games/stub/panel", 0, 0);
    panel->SetPosition(400.0f, 300.0f, 0);
    panel->m_transform.transform.Rotate(0.5235988f);
    panel->m_transform.transform.ScaleUniform(1.5f);
    auto arrow = KGraphic::Create(game, "games/stub/arrow");
    arrow->SetPosition(60.0f, 0.0f, 0);
    arrow->m_transform.alpha = 0.5f;
    arrow->m_transform.flags = TDrawParams::kFlipHorizontal;
    panel->AddChild(arrow);
    auto plain = KGraphic::Create(game, "games/stub/arrow");
    plain->SetPosition(700.0f, 300.0f, 0);
    game->AddObject(panel);
    game->AddObject(plain);
    rig.Step(200);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "stub_scene", "games"));
}

}  // namespace
