// The grocery checkout launched as the program launches it
// (tests/games/game_launch_support.h): from the games hall by a player of
// the standard keyboard, whose typing mode is the ten-key pad's only while
// the game runs, and from a lesson of the ten-key course. Played as
// character events: words with Enter at their ends, a wrong digit, a digit
// where a word ends, seven seconds without a key, Esc and Enter to go on;
// the end dialog opens by itself and its OK completes the game. A frame of
// the checkout as launched is a golden frame.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/checkout/checkout_game.h"
#include "games/checkout/checkout_host.h"
#include "tests/games/game_launch_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/lesson_definition.h"
#include "tutor/settings.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KCheckoutGame;

constexpr int kEnter = 13;

KCheckoutGame* CheckoutOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(CheckoutGame::GetClassId()))
        return nullptr;
    return static_cast<CheckoutGame*>(game.host)->GetCheckoutGame();
}

// The next character of the session's text, or 0 once it is gone or over.
char Expected(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || session->GetState() == CClsRmBase::kStateEnded ||
        session->GetPosition() >= session->GetTextLength())
        return 0;
    return session->GetText().CStr()[session->GetPosition()];
}

// Time passes until a word is shown and the host's tick has seen it (the
// game reads its scanner on its next step).
bool WaitForWord(LaunchRig& rig, KCheckoutGame* game)
{
    rig.Pass(20);
    for (int step = 0; step < 300 && !game->IsScannerReady(); ++step)
        rig.Pass(20);
    rig.Pass(200);
    return game->IsScannerReady();
}

// The ten-key course's lesson at the place the launch helper logs in at
// (position 1, item 4): a checkout lesson of numbers.
void PutTenKeyLesson(LaunchRig& rig)
{
    rig.rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(1, 1) + 4)),
                      EncodeLessonDefinition(lesson_test::Definition(1, 4, "LL_GROC", "45 654 4.5 56 64")));
    rig.tutor.store->Prefs().SetInt("m_nSyllabusPos[1]", 1, 0, false);
    rig.tutor.store->Prefs().SetInt("m_nCurrentLesNum[1]", 4, 0, false);
}

struct LaunchCase {
    From from;
    int mode;  // the player's own typing mode
};
void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << game_launch::FromName(c.from) << ", mode " << c.mode;
}

class CheckoutLaunchTest : public ::testing::TestWithParam<LaunchCase> { };

TEST_P(CheckoutLaunchTest, PlayedToTheEndWithEveryKindOfKey)
{
    LaunchRig rig;
    // The player's stored mode, which every login reads.
    rig.tutor.store->Prefs().SetInt("m_Mode", GetParam().mode, 0, false);
    rig.Doc().GetSettings().SetMode(GetParam().mode);
    if (GetParam().mode == 1)
        PutTenKeyLesson(rig);
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("CheckoutGame", GetParam().from);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCheckoutGame* checkout = CheckoutOf(game);
    ASSERT_NE(checkout, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/checkoutgame.lua");
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 8);
    EXPECT_EQ(rig.Doc().GetMode(), 1) << "the game is typed on the ten-key pad";
    const std::string text = Str(game.session->GetText());
    ASSERT_NE(text.find(' '), std::string::npos) << text;
    const int words = static_cast<int>(checkout->GetCheckoutText()->GetWords().size());
    ASSERT_GE(words, 4) << text;

    // The first word: its first key right, a wrong digit, the rest, Enter.
    ASSERT_TRUE(WaitForWord(rig, checkout));
    rig.Char(Expected(game));
    rig.Pass(100);
    rig.Char(Expected(game) == '9' ? '8' : '9');
    for (char next = Expected(game); next != ' ' && next != 0; next = Expected(game)) {
        rig.Pass(100);
        rig.Char(next);
    }
    rig.Pass(100);
    rig.Char(kEnter);
    EXPECT_EQ(checkout->GetCheckoutText()->GetWordIndex(), 1);
    EXPECT_EQ(checkout->GetLandingHeight(), KCheckoutGame::kFirstLandingHeight) << "a word with an error";

    // The second: typed right, then a digit where it ends: thrown away.
    ASSERT_TRUE(WaitForWord(rig, checkout));
    for (char next = Expected(game); next != ' ' && next != 0; next = Expected(game)) {
        rig.Pass(100);
        rig.Char(next);
    }
    rig.Char('5');
    EXPECT_EQ(checkout->GetCheckoutText()->GetWordIndex(), 2);
    EXPECT_EQ(checkout->GetLandingHeight(), KCheckoutGame::kFirstLandingHeight);

    // The third: seven seconds without a key fill it.
    ASSERT_TRUE(WaitForWord(rig, checkout));
    const int32_t position = game.host->GetSession()->GetPosition();
    for (int step = 0; step < 40 && checkout->GetCheckoutText()->GetWordIndex() == 2; ++step)
        rig.Pass(200);
    EXPECT_EQ(checkout->GetCheckoutText()->GetWordIndex(), 3);
    EXPECT_GT(game.host->GetSession()->GetPosition(), position + 1);
    EXPECT_EQ(game.host->GetSession()->CharAt(game.host->GetSession()->GetPosition() - 1), ' ');

    // Esc pauses over the checkout; Enter goes on.
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    // The rest typed right, Enter at each word end.
    for (int guard = 0; guard < 1000 && Expected(game) != 0; ++guard) {
        ASSERT_TRUE(WaitForWord(rig, checkout));
        for (char next = Expected(game); next != 0; next = Expected(game)) {
            rig.Pass(100);
            rig.Char(next == ' ' ? kEnter : static_cast<uint8_t>(next));
            if (next == ' ')
                break;
        }
    }
    ASSERT_NE(game.host->GetSession(), nullptr);
    EXPECT_TRUE(checkout->IsWon());
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // The end picture, then the dialog with no further key.
    for (int step = 0; step < 200 && rig.Find("endbody") == nullptr; ++step)
        rig.Pass(20);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Grocery checkout");
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");

    // The player's own mode, now and after a new login.
    EXPECT_EQ(rig.Doc().GetMode(), GetParam().mode);
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    if (GetParam().from == From::kSyllabus) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 8);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(1), 0);
    rig.Doc().Logout();
    rig.Doc().UserLogin();
    EXPECT_EQ(rig.Doc().GetMode(), GetParam().mode);
}

INSTANTIATE_TEST_SUITE_P(Launches, CheckoutLaunchTest,
                         ::testing::Values(LaunchCase{From::kGamesHall, 0}, LaunchCase{From::kSyllabus, 1}));

// What the player sees as the checkout opens: the shop, the belt and the
// first word over the scanner, on the course's lesson text.
TEST(CheckoutLaunchFrameTest, TheFirstWordAtTheScanner)
{
    LaunchRig rig;
    rig.tutor.store->Prefs().SetInt("m_Mode", 1, 0, false);
    PutTenKeyLesson(rig);
    // The items' pictures come from the platform's generator.
    TPlatform::Get()->SeedRandom(1);
    const Launched game = rig.Launch("CheckoutGame", From::kSyllabus);
    ASSERT_TRUE(game);
    KCheckoutGame* checkout = CheckoutOf(game);
    ASSERT_NE(checkout, nullptr);
    ASSERT_TRUE(WaitForWord(rig, checkout));
    rig.Char(Expected(game));
    rig.Pass(100);
    rig.Char(Expected(game) == '9' ? '8' : '9');
    rig.Pass(300);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "checkout_screen", "games"));
}

}  // namespace
