// The penguin game's pieces on the games' harness with stub art: the floe's
// label and its one break-up, the fall's chain of parts, the spectators' and
// the seal's waits.
#include "games/penguin/penguin_pieces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/framework/game_text.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/sound.h"
#include "screens/app/markup_text.h"
#include "tests/games/harness/game_test_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SceneGame;
using game_test::SoundLog;

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

class PenguinPiecesTest : public ::testing::Test {
protected:
    PenguinPiecesTest()
    {
        rig.StubPicture("games/penguin/iceberg", 26, 17, 0xFFE0F0FFu);
        rig.StubAnimation("games/penguin/berg", 8, 32, 22, 0xFF8090A0u);
        rig.StubAnimation("games/penguin/idle", 2, 10, 12, 0xFF202020u);
        rig.StubAnimation("games/penguin/clap", 2, 10, 12, 0xFF303030u);
        rig.StubAnimation("games/penguin/seal", 2, 18, 14, 0xFF404040u);
        rig.screen.Stage({"fonts/arial.mvec", "fonts/couriermono.mvec", "games/penguin/sfx/iceberg smash.ogg"});
        game = rig.AddGame<SceneGame>();
    }

    GameRig rig;
    SoundLog sounds;
    SceneGame* game = nullptr;
};

TEST_F(PenguinPiecesTest, TheLabelColoursTheLettersTyped)
{
    struct Case {
        int typed;
        const char* label;
    };
    const Case cases[] = {
        {0, "<font color='FFFFF'></font>floe"},
        {1, "<font color='FFFFF'>f</font>loe"},
        {4, "<font color='FFFFF'>floe</font>"},
        {6, "<font color='FFFFF'>floe</font>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(KIceberg::LabelText("floe", c.typed)), c.label) << c.typed;

    // The floe shows it: a letter a correct key, whatever was typed; the
    // word in the monospace face.
    std::shared_ptr<KIceberg> floe = KIceberg::Create(game, "floe", TVec2(-10.0f, 1.0f), nullptr, nullptr,
                                                      TVec2(500.0f, 400.0f));
    int typed = 0;
    for (const Case& c : cases) {
        while (typed < c.typed) {
            floe->OnCorrect("z");
            ++typed;
        }
        floe->OnError("f");
        EXPECT_EQ(Str(floe->GetLabelText()), c.label) << c.typed;
        EXPECT_EQ(floe->GetLabel()->GetText(), EscapeMarkupExceptTags(c.label)) << c.typed;
    }
    EXPECT_EQ(floe->GetLettersTyped(), 6);
    EXPECT_EQ(floe->GetLabel()->GetPosition(), TVec2(0.0f, 10.0f));
    EXPECT_EQ(Str(GetGameFontName()), "fonts/couriermono.mvec");
    EXPECT_EQ(floe->GetPosition(), TVec2(500.0f, 400.0f));
}

TEST_F(PenguinPiecesTest, AFloeBreaksUpOncePastTheLine)
{
    std::shared_ptr<TAnimatedSprite> berg = TAnimatedSprite::Create(0);
    berg->SetTexture(TAnimatedTexture::Get("games/penguin/berg.xml", "", ""));
    berg->SetCurrentFrame(7);
    std::shared_ptr<TSound> smash = TSound::Get("games/penguin/sfx/iceberg smash.ogg", true, 1000);
    // 100 px/s leftwards from x 160: past 150 after 100 ms.
    std::shared_ptr<KIceberg> floe = KIceberg::Create(game, "ice", TVec2(-100.0f, 12.5f), berg, smash,
                                                      TVec2(160.0f, 600.0f));
    game->AddObject(floe);
    game->Start(rig.layer);
    rig.Step(80);
    EXPECT_TRUE(floe->m_visible);
    EXPECT_NEAR(floe->GetPosition().x, 152.0f, 0.01f);
    EXPECT_NEAR(floe->GetPosition().y, 601.0f, 0.01f);
    rig.Step(40);
    EXPECT_FALSE(floe->m_visible);
    EXPECT_FALSE(floe->GetLabel()->m_visible);
    EXPECT_EQ(berg->GetCurrentFrame(), 0);
    const float stoppedAt = floe->GetPosition().x;
    EXPECT_LT(stoppedAt, 150.0f);
    rig.Step(500);
    // Hidden, it is no longer updated: it stands still and breaks up once.
    EXPECT_EQ(floe->GetPosition().x, stoppedAt);
    EXPECT_EQ(std::count(sounds.lines.begin(), sounds.lines.end(), "play games/penguin/sfx/iceberg smash.ogg 1000"), 1);
}

// --- The fall --------------------------------------------------------------------

TEST_F(PenguinPiecesTest, TheFallPlaysItsPartsOneAnUpdate)
{
    // Parts of 3 frames and 1, a third that does not load (the one before
    // plays again for its length), then six of 2.
    const int frames[KPenFail::kParts] = {3, 1, 0, 2, 2, 2, 2, 2, 2};
    for (int i = 0; i < KPenFail::kParts; ++i) {
        if (frames[i] > 0)
            rig.StubAnimation("games/penguin/fail" + std::to_string(i + 1), frames[i], 40, 30, 0xFF0000FFu);
    }
    std::shared_ptr<KPenFail> fail = KPenFail::Create(game);
    EXPECT_EQ(fail->GetPosition(), TVec2(0.0f, 4000.0f));

    // Nothing before Play.
    fail->Update(500);
    EXPECT_EQ(fail->GetStage(), 0);
    EXPECT_FALSE(fail->IsPlaying());

    // Played at game time 0: it runs on its playing flag alone.
    ASSERT_EQ(game->GetElapsedTime(), 0);
    fail->Play();
    EXPECT_TRUE(fail->IsPlaying());
    EXPECT_EQ(fail->GetPosition(), TVec2(-35.0f, 55.0f));
    EXPECT_EQ(fail->GetStage(), 1);
    EXPECT_EQ(fail->GetNextSwitch(), 180);
    // A second Play changes nothing.
    fail->Update(100);
    fail->Play();
    EXPECT_EQ(fail->GetStage(), 1);
    EXPECT_EQ(fail->GetNextSwitch(), 180);

    struct Step {
        int32_t time;
        int stage;
        int32_t nextSwitch;
    };
    const Step steps[] = {
        {179, 1, 180},  // not yet
        {180, 2, 240},  // the part of one frame
        {239, 2, 240},
        // Late by far: still one part an update.
        {1000, 3, 300},
        {1001, 4, 420},
        {1002, 5, 540},
        {1003, 6, 660},
        {1004, 7, 780},
        {1005, 8, 900},
        {1006, 9, 1020},
        {5000, 9, 1020},  // the last part stays
    };
    for (const Step& step : steps) {
        fail->Update(step.time);
        EXPECT_EQ(fail->GetStage(), step.stage) << step.time;
        EXPECT_EQ(fail->GetNextSwitch(), step.nextSwitch) << step.time;
    }
    EXPECT_EQ(fail->GetSprite()->GetFrameCount(), 2);
}

// --- The crowd and the seal -------------------------------------------------------

TEST_F(PenguinPiecesTest, SpectatorsAndTheSealWaitTenSecondsThenFiveToTwenty)
{
    std::shared_ptr<KPenguinCrowd> crowd = KPenguinCrowd::Create(game);
    std::shared_ptr<KSeal> seal = KSeal::Create(game);
    const TVec2 places[4] = {{300.0f, 200.0f}, {400.0f, 200.0f}, {500.0f, 210.0f}, {600.0f, 205.0f}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(crowd->GetSpectators()[static_cast<size_t>(i)]->GetPosition(), places[i]) << i;

    // A hidden spectator keeps its own timer: the crowd updates it.
    crowd->GetSpectators()[3]->m_visible = false;
    crowd->Update(10000);
    seal->Update(10000);
    for (const auto& spectator : crowd->GetSpectators())
        EXPECT_EQ(spectator->GetWait(), KPenguinSpectator::kFirstWaitMs);
    EXPECT_EQ(seal->GetWait(), KPenguinSpectator::kFirstWaitMs);

    TPlatform::Get()->SeedRandom(7);
    std::vector<uint32_t> draws;
    for (int i = 0; i < 5; ++i)
        draws.push_back(TPlatform::Get()->Random() % 15000u + 5000u);
    TPlatform::Get()->SeedRandom(7);
    crowd->Update(10001);
    seal->Update(10001);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(crowd->GetSpectators()[i]->GetWait(), draws[i]) << i;
        EXPECT_EQ(crowd->GetSpectators()[i]->GetWaited(), 0) << i;
    }
    EXPECT_EQ(seal->GetWait(), draws[4]);
    for (uint32_t wait : draws) {
        EXPECT_GE(wait, 5000u);
        EXPECT_LT(wait, 20000u);
    }

    // The seal's next turn comes just after its wait.
    seal->Update(10001 + static_cast<int32_t>(draws[4]));
    EXPECT_EQ(seal->GetWaited(), static_cast<int32_t>(draws[4]));
    seal->Update(10002 + static_cast<int32_t>(draws[4]));
    EXPECT_EQ(seal->GetWaited(), 0);
}

}  // namespace
