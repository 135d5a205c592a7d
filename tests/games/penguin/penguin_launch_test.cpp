// The penguin game launched as the program launches it
// (tests/games/game_launch_support.h), from a course lesson and from the
// games hall's entry, at two speed goals and once on the ten-key pad; typed
// as character events, never a blank (the host skips them), a key refused
// while the next floe is not there typed again once it is. Every word's
// first letter is a jump; the end dialog opens once the penguin has landed
// and the second win played. Esc pauses without a peep; a player who stops
// sees the penguin fall and the fall's text.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KPenguinGame;

constexpr char kEye[] = "play games/penguin/sfx/pengieeye.ogg 1000";
// Two sentences, two blanks after the full stop.
constexpr char kTwoSentences[] = "Ice floes drift.  Penguins hop on them.";

KPenguinGame* GameOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(PenguinGame::GetClassId()))
        return nullptr;
    return static_cast<PenguinGame*>(game.host)->GetPenguinGame();
}

// The next letter the player types (blanks and line breaks are skipped), or
// 0 once the session is gone or over.
char NextLetter(const Launched& game)
{
    CClsRmBase* session = game.host->GetSession();
    if (session == nullptr || !session->IsRunning())
        return 0;
    const TSharedString text = session->GetText();
    for (int32_t i = session->GetPosition(); i < text.Length(); ++i) {
        if (text.CharAt(i) != ' ' && text.CharAt(i) != '\n')
            return text.CharAt(i);
    }
    return 0;
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

struct LaunchCase {
    From from;
    int goal;
    bool tenKey;
};
void PrintTo(const LaunchCase& c, std::ostream* out)
{
    *out << game_launch::FromName(c.from) << ", goal " << c.goal << (c.tenKey ? ", ten-key" : "");
}

class PenguinLaunchTest : public ::testing::TestWithParam<LaunchCase> {
protected:
    void SetUp() override
    {
        const LaunchCase& c = GetParam();
        const int mode = c.tenKey ? 1 : 0;
        if (c.tenKey)
            rig.Doc().GetSettings().SetMode(1);
        rig.Doc().GetProfile().SetGoalSpeed(mode, c.goal);
        rig.syllabusText = kTwoSentences;
    }
    int Eyes() const { return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), kEye)); }

    LaunchRig rig;
    game_test::SoundLog sounds;
};

TEST_P(PenguinLaunchTest, EveryWordAJumpThenTheShore)
{
    const LaunchCase& c = GetParam();
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("PenguinGame", c.from);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KPenguinGame* penguin = GameOf(game);
    ASSERT_NE(penguin, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/penguingame.lua");
    const CLessonRecord& lesson = rig.Doc().GetHistory().GetCurrentLesson();
    EXPECT_EQ(lesson.GetLessonType(), 12);
    EXPECT_TRUE(lesson.IsStopOnError());
    EXPECT_EQ(penguin->GetPace().n, std::max(10, (c.tenKey ? c.goal / 4 : c.goal) / 6));
    const std::string text = Str(game.session->GetText());
    if (c.from == From::kSyllabus) {
        // One blank or two after the full stop, as the learner's settings
        // have it: the same seven words.
        EXPECT_EQ(penguin->GetWords().size(), 7u) << text;
    }
    EXPECT_EQ(penguin->GetWords(), KPenguinGame::SplitWords(game.session->GetText()));

    // Esc: the pause dialog, no peep; keys wait for Continue.
    rig.Pass(100);
    const int eyes = Eyes();
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Char(NextLetter(game));
    EXPECT_EQ(Eyes(), eyes);
    EXPECT_EQ(game.session->GetPosition(), 0);
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);

    // Typed letter by letter; a key refused while the next floe is not
    // there is typed again once it is.
    const size_t words = penguin->GetWords().size();
    size_t word = 0;
    size_t letter = 0;
    int refused = 0;
    for (char next = NextLetter(game); next != 0; next = NextLetter(game)) {
        rig.Pass(100);
        const int32_t at = game.session->GetPosition();
        rig.Char(static_cast<uint8_t>(next));
        if (game.session->GetPosition() == at) {
            ++refused;
            ASSERT_FALSE(penguin->m_bReady);
            continue;
        }
        if (letter == static_cast<size_t>(penguin->GetWords()[word].Length())) {
            ++word;
            letter = 0;
        }
        ++letter;
        // The first letter of a word is the jump onto its floe.
        ASSERT_EQ(penguin->GetCurrentIceberg(), static_cast<int32_t>(word)) << "word " << word;
        ASSERT_EQ(penguin->IsJumping(), word > 0 && letter == 1 ? true : penguin->IsJumping());
    }
    EXPECT_EQ(word, words - 1);
    EXPECT_GT(refused, 0);
    EXPECT_FALSE(penguin->IsFallen());
    ASSERT_TRUE(penguin->IsJumping()) << "the last letter sends the penguin ashore";
    const std::string result = Str(game.host->GetEndText());
    EXPECT_NE(result, "");

    // Landed 0.84 s later; finished 3 s after that; the end dialog on the
    // host's next tick.
    rig.Pass(100);
    for (int i = 0; i < 36; ++i)
        rig.Pass(100);
    EXPECT_FALSE(penguin->m_bFinished);
    EXPECT_EQ(EndDialogs(rig), 0);
    for (int i = 0; i < 5; ++i)
        rig.Pass(100);
    EXPECT_TRUE(penguin->IsSecondWinShown());
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), result);
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Penguin hop");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");

    // A course lesson is kept in the history; every game counts as practice.
    const std::vector<CLessonRecord> stored = rig.StoredLessons();
    if (c.from == From::kSyllabus) {
        ASSERT_EQ(stored.size(), storedBefore + 1);
        EXPECT_EQ(stored.back().GetLessonType(), 12);
    }
    EXPECT_GT(rig.StoredStats()->GetTotalPracticeTime(c.tenKey ? 1 : 0), 0);
    // No music of its own.
    for (const std::string& line : sounds.lines)
        EXPECT_EQ(line.find("loop"), std::string::npos) << line;
    EXPECT_FALSE(rig.rig.log.Has("cannot load")) << rig.rig.log.Text();
}

INSTANTIATE_TEST_SUITE_P(Launches, PenguinLaunchTest,
                         ::testing::Values(LaunchCase{From::kSyllabus, 30, false},
                                           LaunchCase{From::kGamesHall, 30, false},
                                           LaunchCase{From::kGamesHall, 120, false},
                                           LaunchCase{From::kGamesHall, 120, true}),
                         [](const auto& info) {
                             std::string name = info.param.from == From::kSyllabus ? "CourseLesson" : "GamesHall";
                             name += "Goal" + std::to_string(info.param.goal);
                             return name + (info.param.tenKey ? "TenKey" : "");
                         });

TEST(PenguinLaunchEndTest, StoppingAfterOneSentenceTheFallEndsIt)
{
    LaunchRig rig;
    rig.syllabusText = kTwoSentences;
    const Launched game = rig.Launch("PenguinGame", From::kSyllabus);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KPenguinGame* penguin = GameOf(game);
    ASSERT_NE(penguin, nullptr);
    // "Ice floes drift." and the first letter of the next sentence.
    for (char next = NextLetter(game); penguin->GetCurrentIceberg() < 3; next = NextLetter(game)) {
        rig.Pass(100);
        rig.Char(static_cast<uint8_t>(next));
    }
    for (int i = 0; i < 600 && !penguin->IsFallen(); ++i)
        rig.Pass(100);
    ASSERT_TRUE(penguin->IsFallen());
    EXPECT_EQ(EndDialogs(rig), 0);
    for (int i = 0; i < 52; ++i)
        rig.Pass(100);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    const std::string label = Str(TPlatform::Get()->GetStringTable()->GetString("games_penguin_text_lose"));
    EXPECT_EQ(rig.EndDialogText(), label.substr(label.rfind('\n', 0) == 0 ? 1 : 0));
    EXPECT_EQ(rig.Doc().GetLessonOutcome(), 3);
    for (int tick = 0; tick < 10; ++tick)
        rig.Pass(200);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

}  // namespace
