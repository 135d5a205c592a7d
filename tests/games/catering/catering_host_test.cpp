// The catering game's host on the game hosts' harness (a learner on a small
// syllabus, sessions that note the calls made of them), with the real game
// and the real bank generators: the host made by its window type name, the
// words dealt on the trays typed as character events (the game picks, the
// session judges), Esc and Backspace on the way, one end dialog once the
// game is done, and the lesson in the store read afresh; a session that
// ends on a key waits for the game. Both keyboards.
#include "games/catering/catering_host.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "games/catering/catering_game.h"
#include "games/catering/catering_pieces.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"

namespace {

using lesson_test::Str;
using TolvaGames::KCateringGame;
using TolvaGames::KTray;

constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;

class CateringHostTest : public ::testing::TestWithParam<int>, protected host_test::HostRig {
protected:
    CateringHostTest() : HostRig({{"games_catering_drinks", "Drinks"}}) { }

    size_t StoredLessonCount()
    {
        tutor_test::RecordingStore stored(tutor_test::MemoryPrefs(screen.tutor.store->Prefs().WriteChunks()));
        return static_cast<size_t>(std::max(0, stored.GetInt("nHistoryLessons", 0, 0)));
    }
    // A visible tray other than the one being typed.
    static std::shared_ptr<KTray> NextTray(KCateringGame& game)
    {
        for (const auto& tray : game.GetTrays()) {
            if (tray->m_visible && tray != game.GetCurrentTray())
                return tray;
        }
        return nullptr;
    }
};

TEST_P(CateringHostTest, TheDealtWordsTypedToTheMealThenOneEndDialog)
{
    const int mode = GetParam();
    screen.Doc().SetMode(mode);
    game_test::SoundLog sounds;
    CateringGame* host = OpenHost<CateringGame>("CateringGame");
    ASSERT_NE(host, nullptr);
    KCateringGame* game = host->GetCateringGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
    EXPECT_EQ(sounds.lines.front(), "missing games/catering/sfx/Incorrect letter.ogg 1000");
    EXPECT_NE(
        std::find(sounds.lines.begin(), sounds.lines.end(), "missing " + std::string(CateringGame::kMusic) + " 1001"),
        sounds.lines.end());
    CClsRmBase* session = host->GetSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(Str(session->GetText()), std::string(22, ' '));
    EXPECT_TRUE(Current().IsStopOnError());
    // The bank: the generator's words (digits on the ten-key pad).
    for (const TSharedString& word : game->GetWords()) {
        EXPECT_LE(word.Length(), mode == 1 ? 12 : 8) << Str(word);
        for (char c : Str(word))
            EXPECT_TRUE(
                mode == 1 ? (std::isdigit(static_cast<unsigned char>(c)) || std::ispunct(static_cast<unsigned char>(c)))
                          : std::isgraph(static_cast<unsigned char>(c)) != 0)
                << Str(word);
    }
    const size_t storedBefore = StoredLessonCount();

    std::string typed;
    for (int word = 0; word < KCateringGame::kWordsPerCourse * KCateringGame::kCourses; ++word) {
        SCOPED_TRACE(word);
        const std::shared_ptr<KTray> tray = NextTray(*game);
        ASSERT_NE(tray, nullptr);
        const std::string first = Str(tray->GetWord()).substr(0, 1);
        ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(first[0])));
        // The tray picked (the first of that letter) is the session's word.
        const std::string picked = Str(game->GetCurrentTray()->GetWord());
        ASSERT_EQ(picked.substr(0, 1), first);
        typed += picked;
        EXPECT_EQ(Str(session->GetText()), typed + std::string(12, ' '));
        if (word == 3) {
            // Esc pauses and is no letter; keys are refused until resumed.
            ASSERT_TRUE(host->OnChar(kEsc));
            EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|cazy|;");
            EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(picked.size() > 1 ? picked[1] : 'x')));
            host->ResumeGame();
            // Backspace is refused.
            EXPECT_FALSE(host->OnChar(kBackspace));
            EXPECT_EQ(game->GetWrongLetters(), 0);
        }
        for (size_t i = 1; i < picked.size(); ++i)
            ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(picked[i])));
        EXPECT_EQ(session->GetPosition(), static_cast<int32_t>(typed.size()));
        if (word == 5) {
            // Enter between words: a wrong letter for the game, an error for
            // the session, and nothing typed into the blanks.
            const int errors = session->GetErrorCount();
            ASSERT_TRUE(host->OnChar(kEnter));
            EXPECT_EQ(game->GetWrongLetters(), 1);
            EXPECT_EQ(session->GetErrorCount(), errors + 1);
            EXPECT_EQ(session->GetPosition(), static_cast<int32_t>(typed.size()));
        }
    }
    EXPECT_TRUE(game->IsWon());
    EXPECT_EQ(game->GetWordsServed(), KCateringGame::kMealWords);
    EXPECT_TRUE(session->IsRunning()) << "the session waits in the blanks";

    // The end waits for the game to be done: 5 s after the meal.
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "");
    game->Update(game->GetElapsedTime() + 4900);
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "");
    game->Update(game->GetElapsedTime() + 5000);
    ASSERT_TRUE(game->IsDone());
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(host->OnTimer());
    const std::string dialogs = RunQueue();
    EXPECT_EQ(dialogs.rfind("scripts/endtypinggame.lua|crazy|#", 0), 0u) << dialogs;
    EXPECT_EQ(dialogs.find(';'), dialogs.size() - 1) << "one dialog";
    EXPECT_EQ(TimeUps(), 1);
    EXPECT_EQ(host->GetSession(), nullptr);
    // The course lesson joins the past lessons in the store, unless it is
    // one kept out of them (the ten-key fixture's).
    EXPECT_EQ(StoredLessonCount(), storedBefore + (Current().IsNotKeptInHistory() ? 0 : 1));
    EXPECT_EQ(Current().IsNotKeptInHistory(), mode == 1);
}

// A session that ends on a key (its own error limit) keeps its result; the
// game hears no more keys and ends by its clock, the dialog once it is done.
TEST_P(CateringHostTest, ASessionEndedOnAKeyWaitsForTheGame)
{
    screen.Doc().SetMode(GetParam());
    CateringGame* host = OpenHost<CateringGame>("CateringGame");
    ASSERT_NE(host, nullptr);
    KCateringGame* game = host->GetCateringGame();
    ASSERT_NE(game, nullptr);
    const std::string word = Str(NextTray(*game)->GetWord());
    endShort = true;
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(word[0])));
    endShort = false;
    ASSERT_EQ(host->GetSession()->GetState(), CClsRmBase::kStateEnded);
    // The text the session's end gave (the harness's session ends bare).
    const std::string result = Str(host->GetEndText());
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "") << "the game is still on";
    // Keys are swallowed: the word stays where it was.
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(word.size() > 1 ? word[1] : 'x')));
    EXPECT_EQ(game->GetLettersTyped(), word.size() > 1 ? 1 : 0);

    game->Update(game->GetElapsedTime() + 60000);
    ASSERT_TRUE(game->IsLost());
    game->Update(game->GetElapsedTime() + 65000);
    ASSERT_TRUE(game->IsDone());
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|crazy|#" + result + ";");
    EXPECT_EQ(TimeUps(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, CateringHostTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Standard" : "TenKey"; });

}  // namespace
