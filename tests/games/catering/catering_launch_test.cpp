// The catering game launched as the program launches it
// (tests/games/game_launch_support.h): from the custom lesson player, on
// both keyboards, typed as character events. The words are read from the
// trays; a wrong letter, a blank and an Esc on the way. The meal served,
// the end dialog opens 5 s later; lost by wrong letters or by time, the
// mess shows for those 5 s. The shipped lesson files of the game, and a
// golden frame of the game in progress on the real screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "framework/file_system.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_host.h"
#include "games/catering/catering_pieces.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"

namespace {

using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KCateringGame;
using TolvaGames::KTray;

constexpr uint8_t kEsc = 27;

KCateringGame* GameOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(CateringGame::GetClassId()))
        return nullptr;
    return static_cast<CateringGame*>(game.host)->GetCateringGame();
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

// A letter no tray on the table starts a word with.
uint8_t WrongLetter(KCateringGame& game)
{
    for (const char c : std::string("QZXJ~")) {
        bool used = false;
        for (const auto& tray : game.GetTrays())
            used = used || (tray->m_visible && tray->GetWord().Length() > 0 && tray->GetWord().CharAt(0) == c);
        if (!used)
            return static_cast<uint8_t>(c);
    }
    return '~';
}

// The shipped lesson of the game for the user's keyboard, chosen in the
// shipped custom lesson player over a fresh user folder (the player seeds it
// with the lessons that come with the program) and started.
Launched LaunchShipped(LaunchRig& rig, int mode, file_test::TempFolder& user)
{
    Launched launched;
    rig.StageFolder("games/catering");
    rig.StageFolder("resources/custom");
    SetRootDirectories(user.Path(), user.Path(), user.Path());
    rig.Doc().SetMode(mode);
    rig.OpenChooser("scripts/customLessonPlayer.lua");
    rig.Settle();
    const char* file = mode == 1 ? "20032.mcq" : "20031.mcq";
    const std::vector<std::shared_ptr<Content>> listed = ReadCustomLessonCatalogue(
        kCustomLessonCatalogue,
        kCatalogueStandardKind | (mode == 1 ? kCatalogueTenKeyMode : kCatalogueStandardMode) | kCatalogueEnglish);
    int row = -1;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (Str(listed[i]->fileName) == file)
            row = static_cast<int>(i);
    }
    if (!rig.ClickCustomLessonRow(row)) {
        ADD_FAILURE() << "the custom lesson player shows no row " << row << "\n" << rig.rig.log.Text();
        return launched;
    }
    rig.Pass();
    if (!rig.ClickWindow("btn_start")) {
        ADD_FAILURE() << "the custom lesson player's start button is not there";
        return launched;
    }
    for (int turn = 0; turn < 10 && rig.TopName() != "scripts/cateringgame.lua"; ++turn)
        rig.Settle();
    if (rig.TopName() != "scripts/cateringgame.lua") {
        ADD_FAILURE() << "the game did not open; the top layer is " << rig.TopName() << "\n" << rig.rig.log.Text();
        return launched;
    }
    launched.layer = rig.Top();
    launched.host = rig.FindAs<CateringGame>("cateringhost");
    launched.session = launched.host != nullptr ? launched.host->GetSession() : nullptr;
    return launched;
}

class CateringLaunchTest : public ::testing::TestWithParam<int> {
protected:
    Launched Launch()
    {
        Launched game = LaunchShipped(rig, GetParam(), user);
        if (game)
            catering = GameOf(game);
        return game;
    }
    // Picks a tray of the table by its first letter and types its word.
    std::string ServeAWord(const Launched& game)
    {
        std::shared_ptr<KTray> next;
        for (const auto& tray : catering->GetTrays()) {
            if (tray->m_visible && tray != catering->GetCurrentTray())
                next = next ? next : tray;
        }
        if (!next)
            return "";
        rig.Pass(100);
        rig.Char(static_cast<uint8_t>(next->GetWord().CharAt(0)));
        const std::string word = Str(catering->GetCurrentTray()->GetWord());
        for (size_t i = 1; i < word.size(); ++i) {
            rig.Pass(100);
            rig.Char(static_cast<uint8_t>(word[i]));
        }
        EXPECT_NE(game.host->GetSession(), nullptr);
        return word;
    }

    LaunchRig rig;
    file_test::TempFolder user;
    KCateringGame* catering = nullptr;
};

TEST_P(CateringLaunchTest, TheMealServedThenTheEndDialog)
{
    game_test::SoundLog sounds;
    const Launched game = Launch();
    ASSERT_TRUE(game) << rig.rig.log.Text();
    ASSERT_NE(catering, nullptr);
    const size_t storedBefore = rig.StoredLessons().size();
    EXPECT_EQ(rig.TopName(), "scripts/cateringgame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 10);
    EXPECT_NE(std::find(sounds.lines.begin(), sounds.lines.end(), "play games/catering/sfx/Cateringloop.ogg 1001 loop"),
              sounds.lines.end());
    sounds.lines.clear();

    std::string typed;
    for (int pick = 0; pick < 15; ++pick) {
        SCOPED_TRACE(pick);
        if (pick == 2) {
            // A wrong letter and a blank before the pick: the session counts
            // both and types neither.
            const int errors = game.session->GetErrorCount();
            rig.Char(WrongLetter(*catering));
            rig.Char(' ');
            EXPECT_EQ(catering->GetWrongLetters(), 2);
            EXPECT_EQ(game.session->GetErrorCount(), errors + 2);
            EXPECT_EQ(game.session->GetPosition(), static_cast<int32_t>(typed.size()));
        }
        if (pick == 4) {
            // Esc pauses: no wrong letter, and keys wait for Continue.
            ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
            EXPECT_TRUE(game.host->IsPaused());
            const int served = catering->GetWordsServed();
            rig.Char(static_cast<uint8_t>(catering->GetTrays()[0]->GetWord().CharAt(0)));
            EXPECT_EQ(catering->GetWordsServed(), served);
            rig.Resume();
            EXPECT_FALSE(game.host->IsPaused());
            EXPECT_EQ(catering->GetWrongLetters(), 2);
        }
        const std::string word = ServeAWord(game);
        ASSERT_FALSE(word.empty());
        typed += word;
        EXPECT_EQ(Str(game.session->GetText()), typed + std::string(12, ' '));
        EXPECT_EQ(game.session->GetPosition(), static_cast<int32_t>(typed.size()));
    }
    ASSERT_TRUE(catering->IsWon());
    ASSERT_EQ(catering->GetDishes().size(), 5u);
    ASSERT_GE(sounds.lines.size(), 2u);
    EXPECT_EQ(sounds.lines.back(), "play games/catering/sfx/meal complete.ogg 1000");
    EXPECT_EQ(sounds.lines[sounds.lines.size() - 2], "play games/catering/sfx/word complete.ogg 1000");

    for (int i = 0; i < 45; ++i)
        rig.Pass(100);
    EXPECT_EQ(EndDialogs(rig), 0);
    EXPECT_FALSE(catering->IsDone());
    for (int i = 0; i < 8; ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Catering");
    EXPECT_NE(rig.EndDialogText(), "");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "PlayerDialog");
    // The game ends by itself, as a lesson whose time is up (outcome 3):
    // the store read afresh holds no practice time for it, and a lesson of
    // the player joins no course history.
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(rig.StoredLessons().size(), storedBefore);
    EXPECT_EQ(rig.StoredStats()->GetTotalPracticeTime(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, CateringLaunchTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Standard" : "TenKey"; });

// A game lost, on each keyboard: by the sixteenth wrong letter, or by the
// minute run out after one letter.
class CateringLossTest : public ::testing::TestWithParam<std::tuple<int, bool>> {
protected:
    LaunchRig rig;
    file_test::TempFolder user;
};

TEST_P(CateringLossTest, TheMessThenTheEndDialog)
{
    const auto [mode, byTime] = GetParam();
    const Launched game = LaunchShipped(rig, mode, user);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCateringGame* lost = GameOf(game);
    ASSERT_NE(lost, nullptr);
    if (byTime) {
        rig.Pass(100);
        rig.Char(WrongLetter(*lost));
        for (int i = 0; i < 59; ++i)
            rig.Pass(1000);
        EXPECT_FALSE(lost->IsLost());
        rig.Pass(1100);
    } else {
        for (int i = 0; i < 16; ++i) {
            EXPECT_FALSE(lost->IsLost()) << i;
            rig.Pass(100);
            rig.Char(WrongLetter(*lost));
        }
    }
    ASSERT_TRUE(lost->IsLost());
    EXPECT_TRUE(lost->GetMess()->m_visible);
    EXPECT_EQ(EndDialogs(rig), 0);
    for (int i = 0; i < 55; ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    EXPECT_NE(rig.EndDialogText(), "");
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Losses, CateringLossTest, ::testing::Combine(::testing::Values(0, 1), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == 0 ? "Standard" : "TenKey") +
                                    (std::get<1>(info.param) ? "ByTime" : "ByWrongLetters");
                         });

TEST(CateringLessonFilesTest, OneLessonOfTheGameForEachKeyboard)
{
    std::vector<int> modes;
    for (const char* file : {"resources/custom/20031.mcq", "resources/custom/20032.mcq"}) {
        CLessonRecord record;
        ASSERT_TRUE(record.ReadFile((std::string(TOLVA_ASSET_DIR) + "/" + file).c_str(), false)) << file;
        EXPECT_EQ(record.GetLessonType(), 10) << file;
        modes.push_back(record.GetMode());
    }
    EXPECT_EQ(modes, (std::vector<int>{0, 1}));
}

TEST(CateringLaunchFrameTest, AGameInProgress)
{
    LaunchRig rig;
    file_test::TempFolder user;
    // The bank, its padding and the places as the same seed deals them.
    game_test::ResetGameState();
    const Launched game = LaunchShipped(rig, 0, user);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCateringGame* catering = GameOf(game);
    ASSERT_NE(catering, nullptr);
    for (int word = 0; word < 4; ++word) {
        std::shared_ptr<KTray> next;
        for (const auto& tray : catering->GetTrays()) {
            if (tray->m_visible && tray != catering->GetCurrentTray())
                next = next ? next : tray;
        }
        ASSERT_NE(next, nullptr);
        const std::string text = Str(next->GetWord());
        const size_t letters = word == 3 ? 2 : text.size();
        for (size_t i = 0; i < letters; ++i) {
            rig.Pass(100);
            rig.Char(static_cast<uint8_t>(i == 0 ? text[0] : Str(catering->GetCurrentTray()->GetWord())[i]));
        }
    }
    rig.Pass(2000);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "catering_launch", "games"));
}

}  // namespace
