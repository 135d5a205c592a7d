// The rock slide launched as the program launches it
// (tests/games/game_launch_support.h): a fresh user folder seeds the custom
// lessons that come with the program, and the rock slide lesson of the
// learner's keyboard is chosen in the custom lesson player and started.
// Twenty words typed as character events (some wrong; Esc pauses and costs
// nothing) win, the end dialog opening 2 s later; a column of ten rocks
// loses, the dialog 2 s later too. A number-pad learner plays on the
// standard keyboard and gets the number pad back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/rockslide/rock_pieces.h"
#include "games/rockslide/rock_slide_game.h"
#include "games/rockslide/rock_slide_host.h"
#include "tests/games/game_launch_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/settings.h"

namespace {

using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KRockSlideGame;

constexpr int kEnter = 13;
constexpr const char kScreen[] = "scripts/rockslidegame.lua";

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

// The label as the end dialog shows it: less its first line feed.
std::string EndText(const char* label)
{
    const std::string text = Str(TPlatform::Get()->GetStringTable()->GetString(label));
    return text.substr(text.rfind('\n', 0) == 0 ? 1 : 0);
}

class RockSlideLaunchTest : public ::testing::TestWithParam<int> {
protected:
    ~RockSlideLaunchTest() override { SetRootDirectories("", "", ""); }

    // The learner of the parameter's keyboard, a fresh user folder, the
    // custom lesson player; the rock slide lesson is selected and started.
    Launched LaunchFromThePlayer()
    {
        Launched launched;
        SetRootDirectories(user.Path(), user.Path(), user.Path());
        rig.StageFolder("resources/custom");
        rig.StageFolder("games/rockslide");
        rig.Doc().SetMode(GetParam());
        rig.OpenChooser("scripts/customLessonPlayer.lua");
        rig.Settle();
        // The seeded catalogue as the player lists it: the lessons of the
        // (English) learner's keyboard, speed tests apart.
        const int filter = kCatalogueStandardKind | (GetParam() == 1 ? kCatalogueTenKeyMode : kCatalogueStandardMode) |
                           kCatalogueEnglish;
        const std::vector<std::shared_ptr<Content>> listed = ReadCustomLessonCatalogue(kCustomLessonCatalogue, filter);
        int row = -1;
        for (size_t i = 0; i < listed.size(); ++i) {
            if (Str(listed[i]->fileName) == (GetParam() == 1 ? "20022.mcq" : "20021.mcq"))
                row = static_cast<int>(i);
        }
        if (!rig.ClickCustomLessonRow(row)) {
            ADD_FAILURE() << "the player lists no rock slide lesson (row " << row << ")\n" << rig.rig.log.Text();
            return launched;
        }
        rig.Pass();
        EXPECT_TRUE(rig.ClickWindow("btn_start"));
        for (int turn = 0; turn < 10 && rig.TopName() != kScreen; ++turn)
            rig.Settle();
        if (rig.TopName() != kScreen) {
            ADD_FAILURE() << "the rock slide did not open; the top is " << rig.TopName() << "\n" << rig.rig.log.Text();
            return launched;
        }
        launched.layer = rig.Top();
        launched.host = rig.FindAs<RockSlideGame>("rockslidehost");
        launched.session = launched.host != nullptr ? launched.host->GetSession() : nullptr;
        return launched;
    }
    // Time passing as the main loop sees it, a turn each 100 ms.
    void PassInSteps(int ms)
    {
        for (; ms > 0; ms -= 100)
            rig.Pass(100);
    }
    static KRockSlideGame* GameOf(const Launched& game)
    {
        return game.host != nullptr ? static_cast<RockSlideGame*>(game.host)->GetRockSlideGame() : nullptr;
    }

    file_test::TempFolder user;
    LaunchRig rig;
};

TEST_P(RockSlideLaunchTest, TwentyWordsTypedWinAndLeadBackToThePlayer)
{
    const Launched game = LaunchFromThePlayer();
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRockSlideGame* slide = GameOf(game);
    ASSERT_NE(slide, nullptr);
    const CLessonRecord& lesson = rig.Doc().GetHistory().GetCurrentLesson();
    EXPECT_EQ(lesson.GetLessonType(), 21);
    EXPECT_EQ(lesson.m_mode, GetParam());
    EXPECT_EQ(rig.app->GetWhereFromCode(), CAppState::kFromDoItYourself);
    // Played on the standard keyboard, whatever the learner's.
    EXPECT_EQ(rig.Doc().GetSettings().GetMode(), 0);
    if (GetParam() == 1) {
        // The number-pad lesson's own goal of 20, taken as it stands.
        EXPECT_EQ(slide->GetFallTime(), 12166);
    }
    const size_t storedBefore = rig.StoredLessons().size();

    // A wrong key first: it starts the fall and costs nothing at 0.
    rig.Pass(100);
    rig.Char(1);
    ASSERT_TRUE(slide->IsStarted());
    EXPECT_EQ(slide->GetScore(), 0.0f);
    for (int word = 0; word < 20; ++word) {
        const TSharedString text = slide->GetWords()[static_cast<size_t>(slide->GetWordIndex())];
        for (int i = 0; i < text.Length() && i < KRockSlideGame::kWordLetters; ++i) {
            rig.Pass(100);
            rig.Char(static_cast<uint8_t>(text.CharAt(i)));
        }
        ASSERT_EQ(slide->GetFinishedWords(), word + 1) << Str(text);
        if (word == 4) {
            // A wrong letter costs a point.
            const float score = slide->GetScore();
            rig.Char(kEnter);
            EXPECT_EQ(slide->GetScore(), score - 1.0f);
        }
        if (word == 8) {
            // Esc pauses: no point lost, keys refused until Continue.
            const float score = slide->GetScore();
            const int position = slide->GetLetterPosition();
            ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
            EXPECT_TRUE(game.host->IsPaused());
            rig.Char('q');
            EXPECT_EQ(slide->GetScore(), score);
            EXPECT_EQ(slide->GetLetterPosition(), position);
            rig.Resume();
            EXPECT_FALSE(game.host->IsPaused());
            EXPECT_EQ(rig.Top(), game.layer);
            EXPECT_EQ(slide->GetScore(), score);
        }
    }
    ASSERT_TRUE(slide->IsWon());

    // The climb onto the top first; the dialog 2 s after the win.
    PassInSteps(1800);
    EXPECT_EQ(EndDialogs(rig), 0);
    PassInSteps(600);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), EndText("games_creature_text_win"));
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Rock slide");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(EndDialogs(rig), 0);
    // The learner's own keyboard again.
    EXPECT_EQ(rig.Doc().GetSettings().GetMode(), GetParam());
    EXPECT_EQ(rig.Doc().GetMode(), GetParam());

    // Back where the lesson was chosen; only course lessons join the
    // history in the reloaded store.
    EXPECT_EQ(rig.TopName(), "PlayerDialog");
    EXPECT_EQ(rig.StoredLessons().size(), storedBefore);
}

TEST_P(RockSlideLaunchTest, ATenthRockInAColumnLosesAndTheDialogFollows)
{
    const Launched game = LaunchFromThePlayer();
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KRockSlideGame* slide = GameOf(game);
    ASSERT_NE(slide, nullptr);
    rig.Pass(100);
    rig.Char(1);
    const int32_t limit = slide->GetFallTime() * 12;
    for (int32_t ms = 0; ms < limit && !slide->IsLost(); ms += 200)
        rig.Pass(200);
    ASSERT_TRUE(slide->IsLost());
    EXPECT_EQ(slide->GetStack(0).size(), 10u);
    PassInSteps(1800);
    EXPECT_EQ(EndDialogs(rig), 0) << "the fall plays first";
    PassInSteps(600);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), EndText("games_creature_text_lose"));
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

INSTANTIATE_TEST_SUITE_P(Keyboards, RockSlideLaunchTest, ::testing::Values(0, 1),
                         [](const auto& info) { return std::string(info.param == 0 ? "Standard" : "NumberPad"); });

}  // namespace
