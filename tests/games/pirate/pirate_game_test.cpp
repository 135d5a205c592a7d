// The pirate race on the games' harness and the staged art: the race's
// figures from the text and the goal, the still wait before the first
// correct letter, the ships' rocking, the lead and its sounds, the sea's
// ambient sounds for one seed, the end by the countdown and by the host's
// calls, the foreground of each language, the names the race opens, and
// golden frames of the race.
#include "games/pirate/pirate_game.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "games/framework/game_text.h"
#include "games/pirate/pirate_ships.h"
#include "render/sound/sound_manager.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/opened_names.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/lesson_record.h"
#include "tutor/user_profile.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::OpenedName;
using game_test::SoundLog;

// The rows of the pirate race's list, of one kind or (empty) all.
std::vector<OpenedName> OpenedNames(const std::string& kind = "")
{
    return game_test::OpenedNames("pirate", kind);
}

const char kSfx[] = "games/pirate/sfx/";

std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The staged file of a listed name.
std::string StagedFile(const OpenedName& row)
{
    return row.kind == "picture" ? row.name + ".png" : row.name;
}

// A text of `length` letters, words of four letters and a blank.
std::string Text(int length)
{
    std::string text;
    for (int i = 0; i < length; ++i)
        text += i % 5 == 4 ? ' ' : static_cast<char>('a' + i % 5);
    return text;
}

// The rotation of an object's transform (radians).
float Turn(const KObject& object)
{
    const TMat3& m = object.m_transform.transform;
    return std::atan2(m.m[0].y, m.m[0].x);
}

// A race on the staged art and fonts (only what the list names, besides the
// fonts), built at game time 0 in the English profile.
class PirateRaceTest : public ::testing::Test {
protected:
    PirateRaceTest()
    {
        for (const std::string kind : {"picture", "sound"})
            for (const OpenedName& row : OpenedNames(kind))
                Stage(StagedFile(row));
        Stage("games/pirate/foreground_es.png");
        Stage("fonts/arial.mvec");
        Stage("fonts/couriermono.mvec");
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    KPirateGame* Build(int length, int goal, int mode = 0, const std::string& text = "")
    {
        session = rig.Session(text.empty() ? Text(length) : text);
        lesson.SetSpeedGoal(goal);
        lesson.m_mode = mode;
        game = rig.AddGame<KPirateGame>(session.get(), &lesson);
        // As its host starts it: the 20 ms tick runs from now.
        game->Start(rig.layer);
        return game;
    }
    void Correct(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            game->OnCorrectKey("a");
    }
    int Count(const std::string& line) const
    {
        int count = 0;
        for (const std::string& l : sounds.lines)
            count += l == line;
        return count;
    }
    static std::string Played(const char* name, int group = 1000)
    {
        return std::string("play ") + kSfx + name + ".ogg " + std::to_string(group);
    }
    std::vector<const KShipBase*> Ships() const
    {
        return {game->GetPlayer().get(), game->GetTreasure().get(), game->GetRival().get()};
    }
    std::string CountdownText() const { return Str(game->GetCountdown()->GetLabel()->GetText()); }

    GameRig rig;
    SoundLog sounds;
    std::unique_ptr<CClsRmBase> session;
    CLessonRecord lesson;
    KPirateGame* game = nullptr;
};

// --- The race's figures -----------------------------------------------------------

TEST_F(PirateRaceTest, TheRaceComesFromTheTextAndTheGoal)
{
    struct Case {
        int length;
        int goal;
        int mode;
        int quarterGoal;
        double seconds;
        const char* countdown;
        float rivalSpeed;
        float step;
    } const cases[] = {
        {200, 40, 0, 10, 120.0, "2:00", 6.0f, 3.6f},
        {200, 160, 1, 10, 120.0, "2:00", 6.0f, 3.6f},
        // The countdown shows T truncated: it may run out just before the
        // rival arrives.
        {199, 40, 0, 10, 119.4, "1:59", static_cast<float>(720.0 / 119.4), 720.0f / 199.0f},
        // Goals below a word a minute's quarter (no goal stored: 0) race as
        // the slowest goal instead of never ending.
        {200, 3, 0, 1, 1200.0, "20:00", 0.6f, 3.6f},
        {200, 15, 1, 1, 1200.0, "20:00", 0.6f, 3.6f},
        {200, 0, 0, 1, 1200.0, "20:00", 0.6f, 3.6f},
        // Truncation of each quarter: 47 / 4 = 11 words, 11 / 4 = 2.
        {200, 47, 1, 2, 600.0, "10:00", 1.2f, 3.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " " + std::to_string(c.goal) + " " + std::to_string(c.mode));
        Build(c.length, c.goal, c.mode);
        const KPirateGame::TRace& race = game->GetRace();
        EXPECT_EQ(race.quarterGoal, c.quarterGoal);
        EXPECT_NEAR(race.seconds, c.seconds, 1e-9);
        EXPECT_EQ(CountdownText(), c.countdown);
        EXPECT_NEAR(race.rivalSpeed, c.rivalSpeed, 1e-5);
        EXPECT_NEAR(race.playerStep, c.step, 1e-5);
        EXPECT_TRUE(std::isfinite(race.seconds));
    }
}

TEST_F(PirateRaceTest, LineFeedsBecomeBlanksInTheSessionToo)
{
    Build(0, 40, 0, "ab\ncd\n\nef");
    EXPECT_EQ(Str(session->GetText()), "ab cd  ef");
    EXPECT_EQ(Str(game->GetText()), "ab cd  ef");
    EXPECT_NEAR(game->GetRace().playerStep, 80.0f, 1e-5);
}

// --- Before the first correct letter ------------------------------------------------

TEST_F(PirateRaceTest, WrongKeysBeforeTheStartOnlyKnock)
{
    Build(200, 40);
    EXPECT_EQ(sounds.lines, std::vector<std::string>{"play games/pirate/sfx/Pirate_music_loop.ogg 1001 loop"});
    sounds.lines.clear();
    game->OnWrongKey("x");
    rig.Step(5000);
    game->OnWrongKey("y");
    rig.Step(20000);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{Played("error"), Played("error")}));
    EXPECT_FALSE(game->IsStarted());
    EXPECT_EQ(game->GetTicker()->GetCount(), 0);
    EXPECT_EQ(CountdownText(), "2:00");
    EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), "0");
    for (const KShipBase* ship : Ships()) {
        SCOPED_TRACE(ship->GetClassName());
        EXPECT_EQ(ship->GetPosition().x, ship->m_baseX);
        EXPECT_EQ(ship->GetPosition().y, ship->m_baseY);
        EXPECT_FALSE(ship->m_bStarted);
        EXPECT_EQ(Turn(*ship), 0.0f);
    }
}

TEST_F(PirateRaceTest, TheFirstLetterAtTimeZeroStartsTheRace)
{
    Build(200, 40);
    session->SetWpm(17);
    sounds.lines.clear();
    Correct();
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{Played("start the race"), Played("keystroke")}));
    EXPECT_TRUE(game->IsStarted());
    EXPECT_EQ(Str(game->GetWpmLabel()->GetText()), "17");
    EXPECT_EQ(game->GetTicker()->GetCount(), 1);
    rig.Step(1000);
    EXPECT_EQ(CountdownText(), "1:59");
    EXPECT_NEAR(game->GetRival()->m_progress, 6.0f, 1e-3);
    EXPECT_NEAR(game->GetRival()->GetPosition().x, 156.0f, 1e-3);
    EXPECT_NEAR(game->GetPlayer()->GetPosition().x, 153.6f, 1e-3);

    // Every ship rocks at 0.1 rad/s between 3.0 and 3.3; its turn is its
    // angle less 3.14.
    for (const KShipBase* ship : Ships())
        EXPECT_TRUE(ship->m_bStarted) << ship->GetClassName();
    const KShipBase& ship = *game->GetRival();
    int reversals = 0;
    bool forward = ship.m_bForward;
    float low = 10.0f;
    float high = 0.0f;
    for (int i = 0; i < 1000; ++i) {
        rig.Step(20);
        ASSERT_NEAR(Turn(ship), ship.m_angle - 3.14f, 1e-4) << i;
        low = std::min(low, ship.m_angle);
        high = std::max(high, ship.m_angle);
        reversals += ship.m_bForward != forward;
        forward = ship.m_bForward;
    }
    EXPECT_GE(reversals, 4);
    EXPECT_NEAR(low, 3.0f, 0.003f);
    EXPECT_NEAR(high, 3.3f, 0.003f);
    EXPECT_NEAR(Turn(*game->GetPlayer()), Turn(ship), 1e-4) << "all three started together";
}

// --- The lead -----------------------------------------------------------------------

TEST_F(PirateRaceTest, TheLeadChangesWithItsSounds)
{
    Build(200, 40);  // 3.6 px a letter, the rival 6 px a second
    Correct();
    sounds.lines.clear();
    rig.Step(500);
    EXPECT_TRUE(game->PlayerLeads());
    EXPECT_EQ(game->GetTreasure()->m_progress, game->GetPlayer()->m_progress);
    rig.Step(500);
    EXPECT_FALSE(game->PlayerLeads());
    EXPECT_EQ(game->GetTreasure()->m_progress, game->GetRival()->m_progress);
    rig.Step(2000);
    EXPECT_EQ(sounds.lines, std::vector<std::string>{Played("losing 1")}) << "once";

    // A tie is the player's: no time passes in this update.
    sounds.lines.clear();
    const float rival = game->GetRival()->m_progress;
    game->GetPlayer()->m_progress = rival;
    game->Update(game->GetElapsedTime());
    EXPECT_EQ(game->GetRival()->m_progress, rival);
    EXPECT_TRUE(game->PlayerLeads());
    ASSERT_EQ(sounds.lines.size(), 1u);
    EXPECT_EQ(sounds.lines[0].rfind("play games/pirate/sfx/winning ", 0), 0u) << sounds.lines[0];

    // The rival ahead again, then retaken by letters.
    rig.Step(100);
    EXPECT_FALSE(game->PlayerLeads());
    sounds.lines.clear();
    Correct(2);
    rig.Step(20);
    EXPECT_TRUE(game->PlayerLeads());
    EXPECT_EQ(game->GetTreasure()->GetPosition().x, 250.0f + game->GetPlayer()->m_progress);
    int cheers = 0;
    for (const std::string& line : sounds.lines)
        cheers += line.rfind("play games/pirate/sfx/winning ", 0) == 0;
    EXPECT_EQ(cheers, 1);
    EXPECT_EQ(Count(Played("losing 1")), 0);
}

TEST_F(PirateRaceTest, TheSeaSoundsAtItsOwnTimes)
{
    Build(2000, 40);  // twenty minutes: no end in sight
    Correct();
    sounds.lines.clear();
    std::vector<std::string> heard;
    for (uint32_t t = 20; t <= 60000; t += 20) {
        rig.Step(20);
        for (const std::string& line : sounds.lines)
            if (line.find("ambient") != std::string::npos)
                heard.push_back(std::to_string(t) + " " + line.substr(line.find("ambient")));
        sounds.lines.clear();
    }
    const std::vector<std::string> expected = {"8860 ambient 3.ogg 1000", "17000 ambient 3.ogg 1000",
                                               "31280 ambient 2.ogg 1000", "37780 ambient 3.ogg 1000",
                                               "52540 ambient 1.ogg 1000"};
    EXPECT_EQ(heard, expected);
}

// --- The ends -----------------------------------------------------------------------

TEST_F(PirateRaceTest, TheCountdownLosesOnceAndTheRaceSailsOn)
{
    Build(10, 40);  // six seconds
    EXPECT_EQ(CountdownText(), "0:06");
    Correct();
    rig.Step(5980);
    EXPECT_FALSE(game->IsLost());
    sounds.lines.clear();
    // The steps of 20 ms, counted off in floats, leave a sliver for the
    // next tick.
    rig.Step(40);
    EXPECT_TRUE(game->IsLost());
    EXPECT_EQ(CountdownText(), "0:00");
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{"play games/pirate/sfx/you lose.ogg 1000",
                                                      "pause games/pirate/sfx/Pirate_music_loop.ogg 1001 on"}));
    sounds.lines.clear();
    const float rival = game->GetRival()->m_progress;
    rig.Step(2000);
    EXPECT_EQ(sounds.lines, std::vector<std::string>{});
    EXPECT_GT(game->GetRival()->m_progress, rival) << "the game updates on after the end";
}

TEST_F(PirateRaceTest, EachEndPlaysOnlyOnItsFirstCall)
{
    Build(200, 40);
    sounds.lines.clear();
    game->SetWon();
    game->SetWon();
    game->SetLost();
    game->SetLost();
    EXPECT_TRUE(game->IsWon());
    EXPECT_TRUE(game->IsLost());
    const std::string pause = "pause games/pirate/sfx/Pirate_music_loop.ogg 1001 on";
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{Played("you win"), pause, Played("you lose"), pause}));
}

TEST_F(PirateRaceTest, TheLoopEndsWithTheGame)
{
    // The playing copies of the music group.
    const auto loops = [] {
        int count = 0;
        for (const auto& stream : TSoundManager::Get()->GetStreams())
            count += stream->GetGroup() == 1001 && stream->GetInstance() != nullptr;
        return count;
    };
    Build(200, 40);
    EXPECT_EQ(loops(), 1);
    rig.layer->RemoveChild(game);
    delete game;
    game = nullptr;
    EXPECT_EQ(loops(), 0);
}

// --- What it shows and opens --------------------------------------------------------

TEST_F(PirateRaceTest, TheForegroundSpeaksTheUsersLanguage)
{
    const struct {
        bool spanish;
        const char* picture;
    } cases[] = {{false, "games/pirate/foreground"}, {true, "games/pirate/foreground_es"}};
    for (const auto& c : cases) {
        rig.screen.Doc().GetProfile().SetSpanish(c.spanish);
        Build(200, 40);
        const std::shared_ptr<TSprite> graphic = game->GetForeground()->GetGraphic();
        ASSERT_NE(graphic, nullptr);
        EXPECT_EQ(Str(graphic->GetTexture()->GetFileName()).rfind(c.picture, 0), 0u) << c.spanish;
        EXPECT_EQ(game->GetForeground()->GetPosition().x, 512.0f);
        EXPECT_EQ(game->GetForeground()->GetPosition().y, 384.0f);
    }
}

TEST_F(PirateRaceTest, ItOpensTheListedNamesAndNoOther)
{
    Build(200, 40);
    // Held by the race: the cache gives the live asset back.
    ASSERT_FALSE(OpenedNames("picture").empty());
    for (const OpenedName& row : OpenedNames("picture"))
        EXPECT_GT(TTexture::Get(row.name.c_str(), 0).use_count(), 1) << row.name;
    ASSERT_FALSE(OpenedNames("sound").empty());
    for (const OpenedName& row : OpenedNames("sound"))
        EXPECT_GT(TSound::Get(row.name.c_str(), true, row.group).use_count(), 1) << row.name;
    // Only the listed files (and the fonts) are in the asset folder: nothing
    // else was asked for.
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    EXPECT_FALSE(rig.screen.rig.log.Has("cannot load")) << rig.screen.rig.log.Text();
}

// Golden frames on the staged art, with the screen's sky and sea behind.
class PirateFrameTest : public PirateRaceTest {
protected:
    PirateFrameTest()
    {
        Stage("games/pirate/background.png");
        auto sky = std::make_unique<TImage>();
        sky->SetPosition(0, 0);
        sky->SetSize(1024, 768);
        sky->SetImage(TTexture::Get("games/pirate/background", 0), 1.0f);
        rig.layer->AttachChild(std::move(sky), false);
    }
    // The next letters of the text, typed right, 100 ms apart.
    void Type(int count)
    {
        for (int i = 0; i < count; ++i) {
            const TSharedString letter = session->GetText().Substring(session->m_nPos, 1);
            session->m_nPos += 1;
            game->OnCorrectKey(letter);
            rig.Step(100);
        }
    }
};

TEST_F(PirateFrameTest, BeforeTheFirstKeyMidRaceAndLost)
{
    Build(60, 40);  // 12 px a letter, the rival 20 px a second: 36 s
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "pirate_waiting", "games"));
    session->SetWpm(31);
    Type(10);
    rig.Step(9000);  // the rival 80 px ahead
    ASSERT_FALSE(game->PlayerLeads());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "pirate_rival_ahead", "games"));
    rig.Step(27000);
    ASSERT_TRUE(game->IsLost());
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "pirate_lost", "games"));
}

}  // namespace
