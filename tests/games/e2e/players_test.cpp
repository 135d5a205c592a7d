// The session players on small fixture states of a host (the hosts'
// harness: a learner, a lesson of a fixture text, the host made as a script
// makes it), so that a run that goes wrong points at the game rather than at
// its player.
#include "tests/games/e2e/players.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/chameleon/chameleon_host.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "tests/games/harness/host_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"

namespace games_e2e {
namespace {

class PlayersTest : public ::testing::Test, protected host_test::HostRig {
protected:
    PlayersTest() : HostRig({{"games_creature_text_lose", "Lost"}, {"games_penguin_text_lose", "Lost"}}) { }

    // A host of the type on a custom lesson of `text` and `type`.
    template <class Host> Host* Open(const char* typeName, int type, const char* text)
    {
        screen.SetWhereFrom(CAppState::kFromDoItYourself);
        Current().SetLessonType(type);
        Current().SetContent(text);
        Current().SetMaxErrors(255);
        return OpenHost<Host>(typeName);
    }
};

TEST_F(PlayersTest, TheSessionPlayerTypesTheSessionsNextCharacter)
{
    // (a game's text has its line breaks made blanks)
    ChameleonGame* host = Open<ChameleonGame>("ChameleonGame", 4, "ab\ncd");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetSession(), nullptr);
    CClsRmBase& session = *host->GetSession();
    ASSERT_EQ(screen_test::Str(session.GetText()), "ab cd");
    SessionPlayer player;
    const struct {
        int32_t position;
        std::vector<Stroke> strokes;
    } cases[] = {
        {0, {Stroke::Char('a')}},
        {1, {Stroke::Char('b')}},
        {2, {Stroke::Char(' ')}},
        {4, {Stroke::Char('d')}},
        {5, {}},  // past the end: nothing
    };
    for (const auto& c : cases) {
        session.m_nPos = c.position;
        EXPECT_EQ(player.Next(*host), c.strokes) << "at " << c.position;
    }
    // Paused: nothing to type until it goes on.
    session.m_nPos = 0;
    host->PauseGame("chameleon");
    EXPECT_TRUE(player.Next(*host).empty());
    host->ResumeGame();
    EXPECT_EQ(player.Next(*host), std::vector<Stroke>{Stroke::Char('a')});
    // A session over: nothing.
    session.SetEnded();
    EXPECT_TRUE(player.Next(*host).empty());
}

TEST_F(PlayersTest, ThePenguinPlayerSkipsBlanksAndWaitsForTheFloe)
{
    PenguinGame* host = Open<PenguinGame>("PenguinGame", 12, "ab.  cd\nef");
    ASSERT_NE(host, nullptr);
    ASSERT_NE(host->GetSession(), nullptr);
    TolvaGames::KPenguinGame* penguin = host->GetPenguinGame();
    ASSERT_NE(penguin, nullptr);
    CClsRmBase& session = *host->GetSession();
    PenguinPlayer player;
    penguin->m_bReady = true;
    const struct {
        int32_t position;
        std::vector<Stroke> strokes;
    } cases[] = {
        {0, {Stroke::Char('a')}},
        {2, {Stroke::Char('.')}},
        {3, {Stroke::Char('c')}},  // two blanks passed over
        {4, {Stroke::Char('c')}},
        {7, {Stroke::Char('e')}},  // a line break passed over
        {10, {}},
    };
    for (const auto& c : cases) {
        session.m_nPos = c.position;
        EXPECT_EQ(player.Next(*host), c.strokes) << "at " << c.position;
    }
    // Not ready for a key: nothing.
    session.m_nPos = 0;
    penguin->m_bReady = false;
    EXPECT_TRUE(player.Next(*host).empty());
}

TEST(Players, EveryGameOfTheSessionHasOne)
{
    for (const char* type : {"ChameleonGame", "GumballGame", "PirateGame", "SharkGame", "FarOffGame", "PenguinGame",
                             "SpaceGame", "RoadRaceGame", "RideWaveGame", "UnderseaGame"})
        EXPECT_NE(MakePlayer(type), nullptr) << type;
    EXPECT_EQ(MakePlayer("NoSuchGame"), nullptr);
}

}  // namespace
}  // namespace games_e2e
