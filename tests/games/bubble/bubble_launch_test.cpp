// The bubble dance launched as the program launches it
// (tests/games/game_launch_support.h): from the custom lesson player, on the
// dance lessons that come with the program (the player seeds the user's
// folder with them), one for each keyboard. The test waits for the platform
// to light and types the current bubble's letter as a character event. Enough
// pops win, typing nothing or missing 26 times loses, and Esc only pauses.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_host.h"
#include "games/bubble/bubble_pieces.h"
#include "screens/lesson/custom_lesson_player.h"
#include "tests/games/game_launch_support.h"
#include "tutor/user_profile.h"

namespace {

using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KBubbleGame;

constexpr int kEsc = 27;
constexpr char kScreen[] = "scripts/bubblegame.lua";

std::string Label(const char* name)
{
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString(name));
    return label.substr(label.rfind('\n', 0) == 0 ? 1 : 0);
}

// A learner on the standard keyboard or the ten-key pad with a user folder of
// its own, the dance chosen in the custom lesson player and started.
class BubbleLaunch {
public:
    BubbleLaunch(bool tenKey, const char* title) { Open(tenKey, title); }
    ~BubbleLaunch() { SetRootDirectories("", "", ""); }

    void Open(bool tenKey, const char* title)
    {
        SetRootDirectories(folder.Path(), folder.Path(), folder.Path());
        rig.StageFolder("resources/custom");
        rig.StageFolder("games/bubble");
        rig.StageFolder("music/10dance_01.ogg");
        rig.Doc().SetMode(tenKey ? 1 : 0);
        // The lessons take the user's own goals: 30 words a minute on the
        // keyboard, 120 keys a minute on the pad.
        rig.Doc().GetProfile().SetGoalSpeed(0, 30);
        rig.Doc().GetProfile().SetGoalSpeed(1, 120);
        storedBefore = rig.StoredLessons().size();

        rig.OpenChooser("scripts/customLessonPlayer.lua");
        rig.Settle();
        auto* player = rig.FindAs<CustomLessonPlayer>("player_window");
        ASSERT_NE(player, nullptr) << rig.rig.log.Text();
        int row = -1;
        for (size_t i = 0; i < player->rootItems.size(); ++i) {
            if (Str(player->rootItems[i]->name) == title)
                row = static_cast<int>(i);
        }
        ASSERT_GE(row, 0) << "the player lists no \"" << title << "\"";
        ASSERT_TRUE(rig.ClickCustomLessonRow(row));
        rig.Pass();
        ASSERT_TRUE(rig.ClickWindow("btn_start"));
        for (int turn = 0; turn < 10 && rig.TopName() != kScreen; ++turn)
            rig.Settle();
        ASSERT_EQ(rig.TopName(), kScreen) << rig.rig.log.Text();
        host = FindHost(rig.Top());
        ASSERT_NE(host, nullptr);
        game = host->GetBubbleGame();
        ASSERT_NE(game, nullptr);
    }

    // Steps the main loop until the platform lights (false when the game
    // finished first).
    bool WaitForTheBand()
    {
        for (int i = 0; i < 20000 && !game->IsFinished(); ++i) {
            if (game->IsActive())
                return true;
            rig.Pass(20);
        }
        return false;
    }
    // Steps the main loop until the end dialog opens.
    bool WaitForTheEnd()
    {
        for (int i = 0; i < 5000; ++i) {
            if (rig.Find("endbody") != nullptr)
                return true;
            rig.Pass(20);
        }
        return false;
    }

    LaunchRig rig;
    file_test::TempFolder folder;
    size_t storedBefore = 0;
    BubbleGame* host = nullptr;
    KBubbleGame* game = nullptr;

private:
    static BubbleGame* FindHost(TWindow* window)
    {
        if (window == nullptr)
            return nullptr;
        if (window->IsKindOf(BubbleGame::GetClassId()))
            return static_cast<BubbleGame*>(window);
        for (TWindow* child : window->GetChildren()) {
            if (BubbleGame* found = FindHost(child))
                return found;
        }
        return nullptr;
    }
};

struct Keyboard {
    const char* name;
    bool tenKey;
    const char* title;  // as the catalogue holds it: single-byte
};
const Keyboard kKeyboards[] = {
    {"StandardKeyboard", false, "Bubble dance \xb7 El baile de las burbujas"},
    {"TenKeyPad", true, "Number bubble dance \xb7 El baile de las burbujas num\xe9ricas"},
};

class BubbleLaunchTest : public ::testing::TestWithParam<Keyboard> { };

TEST_P(BubbleLaunchTest, TwentyOnePopsWin)
{
    BubbleLaunch launch(GetParam().tenKey, GetParam().title);
    ASSERT_NE(launch.game, nullptr);
    LaunchRig& rig = launch.rig;
    CLessonRecord& lesson = rig.Doc().GetHistory().GetCurrentLesson();
    EXPECT_EQ(lesson.GetLessonType(), 20);
    EXPECT_EQ(lesson.GetMode(), GetParam().tenKey ? 1 : 0);
    // Goal 30 on the keyboard; 120 on the pad, which counts as 30.
    EXPECT_EQ(launch.host->GetRowSpeedGoal(), 30);
    EXPECT_EQ(launch.game->GetPace().interval, 2027);
    EXPECT_EQ(launch.game->GetThresholds()[2], 30);

    // Esc pauses without a miss; Enter resumes.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_EQ(launch.game->GetMissCount(), 0);
    rig.Resume();
    EXPECT_FALSE(launch.host->IsPaused());

    while (launch.game->GetPopCount() < 21 && launch.WaitForTheBand()) {
        const std::string letter = Str(launch.game->GetCurrentBubble()->GetLetter());
        ASSERT_EQ(letter.size(), 1u);
        rig.Char(static_cast<uint8_t>(letter[0]));
    }
    EXPECT_EQ(launch.game->GetPopCount(), 21);
    EXPECT_EQ(launch.game->GetMissCount(), 0);
    // Running on untouched to the 30th release; the next tick ends it.
    while (!launch.game->IsFinished())
        rig.Pass(20);
    EXPECT_EQ(launch.game->GetBubbles().size(), 30u);
    EXPECT_EQ(rig.Find("endbody"), nullptr);
    rig.Pass(200);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), Label("games_creature_text_win"));
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Bubble dance");
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(launch.host->GetSession(), nullptr);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);

    EXPECT_EQ(rig.TopName(), "PlayerDialog");
    // A game whose time ran out adds nothing to the course's history.
    EXPECT_EQ(rig.StoredLessons().size(), launch.storedBefore);
}

INSTANTIATE_TEST_SUITE_P(Launches, BubbleLaunchTest, ::testing::ValuesIn(kKeyboards),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BubbleLaunchEndTest, TypingNothingOrMissingTwentySixTimesLoses)
{
    for (bool misses : {false, true}) {
        SCOPED_TRACE(misses ? "26 misses" : "typing nothing");
        BubbleLaunch launch(false, kKeyboards[0].title);
        ASSERT_NE(launch.game, nullptr);
        LaunchRig& rig = launch.rig;
        if (misses) {
            for (int i = 0; i < 26; ++i) {
                rig.Pass(20);
                rig.Char(launch.game->IsActive() ? '#' : 'a');
            }
            EXPECT_TRUE(launch.game->IsFinished());
        }
        ASSERT_TRUE(launch.WaitForTheEnd()) << rig.rig.log.Text();
        EXPECT_EQ(launch.game->GetPopCount(), 0);
        EXPECT_EQ(launch.game->GetMissCount(), misses ? 26 : 0);
        EXPECT_EQ(rig.EndDialogText(), Label("games_creature_text_lose"));
        rig.CloseEndDialog();
        EXPECT_EQ(rig.GameCompletions(), 1);
    }
}

}  // namespace
