// The road race on the games' harness and the staged art: the race's wait
// for the first correct key, its signs, its win (the fly-over, the good-job
// label and its font, the finish), a text completed by wrong keys alone, its
// sounds and music, the Spanish dial, the names it opens, and golden frames
// of what a player sees.
#include "games/roadrace/roadrace_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/framework/game_object.h"
#include "games/framework/game_text.h"
#include "games/roadrace/roadrace_pieces.h"
#include "render/animated_sprite.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/user_profile.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The names a race opens, one a line.
std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/roadrace/names.txt");
}

// The picture a sprite shows, without its folder and extension.
std::string Picture(const std::shared_ptr<TSprite>& sprite)
{
    if (!sprite || !sprite->GetTexture())
        return "";
    std::string name = Str(sprite->GetTexture()->GetFileName());
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// The turn of a transform (radians, -pi to pi).
float Turn(const TMat3& m)
{
    return std::atan2(m.m[0].y, m.m[0].x);
}

int Signs(const KGame& game)
{
    int count = 0;
    for (const auto& object : game.GetObjects())
        count += std::string(object->GetClassName()) == "KRoadSign";
    return count;
}

// A race on the staged art, fonts and strings, built at game time 0 in the
// English profile.
class RoadRaceTest : public ::testing::Test {
protected:
    RoadRaceTest()
    {
        for (const std::string& name : ListedNames())
            Stage(name);
        Stage("games/roadrace/dialwpm_es.png");
        Stage("fonts/arial.mvec");
        Stage("fonts/couriermono.mvec");
        Stage("myriad_pro.mvec");
        rig.screen.UseStagedStrings();
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // The race as its host builds and starts it; `start` off leaves its tick
    // off, for tests that update it by hand.
    KRoadRaceGame* Build(const std::string& text = "drive the car home", bool start = true)
    {
        session = rig.Session(text);
        game = rig.AddGame<KRoadRaceGame>(session->GetText(), 30, session.get());
        if (start)
            game->Start(rig.layer);
        return game;
    }

    GameRig rig;
    std::unique_ptr<CClsRmBase> session;
    KRoadRaceGame* game = nullptr;
};

TEST_F(RoadRaceTest, WrongKeysBeforeTheFirstCorrectKeyOnlySplatAndTurnTheDials)
{
    Build();
    const std::string road = Picture(game->GetRoad()->GetGraphic());
    // Both dials stand at value 0 from the start: the needle 3 px above the hub.
    for (const auto& dial : {game->GetAccuracyDial(), game->GetSpeedDial()}) {
        EXPECT_EQ(dial->GetNeedle()->GetPosition().x, 82.0f);
        EXPECT_EQ(dial->GetNeedle()->GetPosition().y, 79.0f);
    }
    session->SetAccuracy(0.5);
    session->SetWpm(14);
    for (int i = 0; i < 3; ++i) {
        game->OnWrongKey("x");
        rig.Step(500);
    }
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(game->GetSplats().size(), 3u);
    EXPECT_NEAR(Turn(game->GetAccuracyDial()->GetNeedle()->m_transform.transform), 0.46f * 6.2831855f, 1e-4);
    EXPECT_NEAR(Turn(game->GetSpeedDial()->GetNeedle()->m_transform.transform), 0.175f * 6.2831855f, 1e-4);
    rig.Step(20000);
    EXPECT_EQ(game->GetCar()->GetPosition().y, 250.0f);
    EXPECT_EQ(game->GetCar()->GetPosition().x, 520.0f);
    EXPECT_EQ(game->GetSign()->GetPosition().x, 400.0f);
    EXPECT_EQ(game->GetSign()->GetPosition().y, 240.0f);
    EXPECT_EQ(Picture(game->GetRoad()->GetGraphic()), road);
    EXPECT_EQ(Signs(*game), 0);
}

TEST_F(RoadRaceTest, AFirstCorrectKeyAtTimeZeroStartsTheRace)
{
    Build();
    ASSERT_EQ(game->GetElapsedTime(), 0);
    game->OnCorrectKey("d");
    EXPECT_TRUE(game->IsStarted());
    EXPECT_EQ(game->GetCar()->m_y, 251.0f);
    EXPECT_EQ(game->GetTicker()->GetCount(), 1);
    const std::string road = Picture(game->GetRoad()->GetGraphic());
    rig.Step(300);
    EXPECT_NE(Picture(game->GetRoad()->GetGraphic()), road) << "the road runs";
    // The first sign is drawn but never updated: it stands still.
    EXPECT_EQ(game->GetSign()->GetPosition().y, 240.0f);
}

TEST_F(RoadRaceTest, LineFeedsBecomeBlanksInTheSessionToo)
{
    Build("drive\nthe\n\ncar");
    EXPECT_EQ(Str(session->GetText()), "drive the  car");
    EXPECT_EQ(Str(game->GetText()), "drive the  car");
}

TEST_F(RoadRaceTest, ASignEverySevenSecondsOfRacingOnly)
{
    Build();
    const std::shared_ptr<KRoadSign> first = game->GetSign();
    game->OnCorrectKey("d");
    const int32_t start = game->GetElapsedTime();
    std::vector<int32_t> spawned;
    for (int signs = Signs(*game); spawned.size() < 2;) {
        rig.Step(20);
        if (Signs(*game) != signs) {
            signs = Signs(*game);
            spawned.push_back(game->GetElapsedTime() - start);
            EXPECT_NE(game->GetSign(), first);
        }
        if (spawned.empty()) {
            EXPECT_EQ(first->GetPosition().y, 240.0f);
        }
    }
    // The first update past 7 s of racing, each time.
    EXPECT_GT(spawned[0], 7000);
    EXPECT_LE(spawned[0], 7020);
    EXPECT_GT(spawned[1] - spawned[0], 7000);
    EXPECT_LE(spawned[1] - spawned[0], 7020);
    // The current sign moves with the list; once the race is won no sign comes.
    EXPECT_GT(game->GetSign()->GetPosition().y, 240.0f);
    game->ShowGoodJob();
    rig.Step(30000);
    EXPECT_EQ(Signs(*game), 2);
}

TEST_F(RoadRaceTest, AfterTheWinKeysChangeNothing)
{
    Build();
    game->OnCorrectKey("d");
    game->OnWrongKey("x");
    session->SetAccuracy(0.5);
    session->SetWpm(70);
    game->ShowGoodJob();
    const TMat3 needle = game->GetAccuracyDial()->GetNeedle()->m_transform.transform;
    const float carY = game->GetCar()->m_y;
    const int count = game->GetTicker()->GetCount();
    SoundLog sounds;
    game->OnCorrectKey("r");
    game->OnWrongKey("x");
    EXPECT_TRUE(sounds.lines.empty());
    EXPECT_EQ(game->GetSplats().size(), 1u);
    EXPECT_EQ(game->GetCar()->m_y, carY);
    EXPECT_EQ(game->GetTicker()->GetCount(), count);
    EXPECT_EQ(Turn(game->GetAccuracyDial()->GetNeedle()->m_transform.transform), Turn(needle));
}

TEST_F(RoadRaceTest, TheGoodJobLabelOnlyOnceTheFlyOverIsDone)
{
    Build();
    game->OnCorrectKey("d");
    rig.Step(1000);
    EXPECT_EQ(Str(GetGameFontName()), "fonts/couriermono.mvec") << "the ticker's";
    game->ShowGoodJob();
    EXPECT_TRUE(game->IsWon());
    EXPECT_EQ(Str(GetGameFontName()), "myriad_pro.mvec");
    EXPECT_EQ(Str(game->GetGoodJob()->GetText()), "Good job!");
    EXPECT_EQ(game->GetFlyOver()->GetPosition().x, 0.0f);
    EXPECT_EQ(game->GetFlyOver()->GetPosition().y, 0.0f);
    // Parts of 8, 6, 8, 6, 8, 6 and 10 frames at 60 ms: 3120 ms in all.
    rig.Step(3100);
    rig.DrawFrame();
    EXPECT_EQ(game->GetFlyOver()->GetPart(), 7);
    EXPECT_FALSE(game->IsGoodJobDrawn());
    rig.Step(40);
    rig.DrawFrame();
    EXPECT_TRUE(game->GetFlyOver()->IsDone());
    EXPECT_TRUE(game->IsGoodJobDrawn());
    // The face stays for later billboards of any game.
    rig.layer->RemoveChild(game);
    delete game;
    game = nullptr;
    EXPECT_EQ(Str(GetGameFontName()), "myriad_pro.mvec");
}

TEST_F(RoadRaceTest, FinishedOnTheFirstUpdateWhoseEndTimeIsAbove10000)
{
    struct Case {
        const char* what;
        std::vector<int32_t> updates;  // after the win
        bool finished;
    } const cases[] = {
        {"10000 ms is not above", {10000, 11000}, false},
        {"the end time counts only from the updates after the win", {10001}, false},
        {"above 10000 on the update before", {10001, 10002}, true},
        {"in steps", {4000, 8000, 10020, 10040}, true},
        {"in steps, one short", {4000, 8000, 10020}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Build("drive", false);
        game->OnCorrectKey("d");  // at time 0
        game->ShowGoodJob();
        for (const int32_t time : c.updates)
            game->Update(time);
        EXPECT_EQ(game->IsFinished(), c.finished);
    }
}

TEST_F(RoadRaceTest, ATextCompletedByWrongKeysAloneStillFinishes)
{
    Build("?");
    rig.Step(500);
    game->OnWrongKey("x");
    ASSERT_FALSE(game->IsStarted());
    game->ShowGoodJob();
    EXPECT_TRUE(game->IsStarted());
    rig.Step(3200);
    EXPECT_TRUE(game->GetFlyOver()->IsDone());
    rig.Step(6800);
    EXPECT_FALSE(game->IsFinished());
    rig.Step(40);
    EXPECT_TRUE(game->IsFinished());
}

TEST_F(RoadRaceTest, ItsSoundsAndMusic)
{
    SoundLog sounds;
    Build();
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/roadrace/sfx/Auto_Engine_Rev.ogg 1000",
                                                      "play games/roadrace/sfx/racetheme.ogg 1001"}));
    sounds.lines.clear();
    game->OnWrongKey("x");
    game->OnCorrectKey("d");
    game->OnWrongKey("y");
    game->ShowGoodJob();
    game->OnWrongKey("z");
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/roadrace/sfx/splat.ogg 1000",
                                                      "play games/roadrace/sfx/splat.ogg 1000"}));
    sounds.lines.clear();
    rig.layer->RemoveChild(game);
    delete game;
    game = nullptr;
    // The theme stops, and the user's music is asked for again (its file is
    // not in the test's assets).
    ASSERT_EQ(sounds.lines.size(), 2u);
    EXPECT_EQ(sounds.lines[0], "stop all games/roadrace/sfx/racetheme.ogg 1001");
    EXPECT_EQ(sounds.lines[1].rfind("missing music/", 0), 0u) << sounds.lines[1];
}

TEST_F(RoadRaceTest, TheSpeedDialSpeaksTheUsersLanguage)
{
    const struct {
        bool spanish;
        const char* face;
    } cases[] = {{false, "dialwpm"}, {true, "dialwpm_es"}};
    for (const auto& c : cases) {
        rig.screen.Doc().GetProfile().SetSpanish(c.spanish);
        Build();
        EXPECT_EQ(Picture(game->GetSpeedDial()->GetFace()->GetGraphic()), c.face);
        EXPECT_EQ(Picture(game->GetAccuracyDial()->GetFace()->GetGraphic()), "dialacc");
    }
}

TEST_F(RoadRaceTest, ARaceOpensTheListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    game_test::OpenWatch watch(rig.screen.assets.Path(), {"games/roadrace", "games/roadrace/sfx"});
    SoundLog sounds;
    Build();
    // Enough splats and signs for both splat pictures and all four signs.
    for (int i = 0; i < 8; ++i)
        game->OnWrongKey("x");
    game->OnCorrectKey("d");
    for (int i = 0; i < 8; ++i) {
        rig.Step(7100);
        rig.DrawFrame();
    }
    game->ShowGoodJob();
    for (int i = 0; i < 40; ++i) {
        rig.Step(100);
        rig.DrawFrame();
    }
    EXPECT_TRUE(game->IsGoodJobDrawn());
    EXPECT_EQ(watch.Opened(), std::set<std::string>(listed.begin(), listed.end()));
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    for (const char* bad : {"cannot load", "lua_resume error"})
        EXPECT_EQ(rig.screen.rig.log.Text().find(bad), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees -------------------------------------------------------------

class RoadRaceFrameTest : public RoadRaceTest {
protected:
    RoadRaceFrameTest()
    {
        Stage("games/roadrace/background.png");
        auto scene = std::make_unique<TImage>();
        scene->SetPosition(0, 0);
        scene->SetSize(1024, 768);
        scene->SetImage(TTexture::Get("games/roadrace/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(scene), false);
    }
    // The next letters of the text, 100 ms apart; every `wrongEvery`th one
    // typed wrong, which moves on as a wrong key does in this race.
    void Type(int count, int wrongEvery)
    {
        for (int i = 0; i < count; ++i) {
            const TSharedString letter = session->GetText().Substring(session->m_nPos, 1);
            session->m_nPos += 1;
            if (wrongEvery > 0 && i % wrongEvery == wrongEvery - 1)
                game->OnWrongKey("q");
            else
                game->OnCorrectKey(letter);
            rig.Step(100);
        }
    }
};

TEST_F(RoadRaceFrameTest, RacingWithASignAndSplats)
{
    Build("drive the car all the way home along the coast before the sun goes down");
    session->SetAccuracy(0.9);
    session->SetWpm(42);
    Type(30, 10);
    rig.Step(4200);  // the first sign of the race on its way
    ASSERT_EQ(Signs(*game), 1);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadrace_racing", "games"));
}

TEST_F(RoadRaceFrameTest, AFlyOverPart)
{
    Build();
    session->SetAccuracy(1.0);
    session->SetWpm(35);
    Type(10, 0);
    game->ShowGoodJob();
    rig.Step(1500);
    ASSERT_EQ(game->GetFlyOver()->GetPart(), 4);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadrace_flyover", "games"));
}

TEST_F(RoadRaceFrameTest, TheGoodJobLabel)
{
    Build();
    session->SetAccuracy(1.0);
    session->SetWpm(35);
    Type(10, 0);
    game->ShowGoodJob();
    rig.Step(4000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "roadrace_goodjob", "games"));
    EXPECT_TRUE(game->IsGoodJobDrawn());
}

}  // namespace
