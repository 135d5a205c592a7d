// The creature lab launched as the program launches it
// (tests/games/game_launch_support.h), from the games hall's entry, in both
// typing modes: its screen's two gauges reach the lab; the strands' words
// typed as character events build a creature whose head had to wait (and
// whose parts take the colours aimed at where the generated bank allows),
// with a pause on the way; the lab results, the head's animal heard last,
// one end dialog with the session's result.
// Two more runs lose by time and by errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_host.h"
#include "screens/lesson/gauges.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tutor/lesson_definition.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace {

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;
using screen_test::Str;
using TolvaGames::KCreatureGame;

constexpr int P = KCreatureGame::kPurple;
constexpr int G = KCreatureGame::kGold;
constexpr int N = KCreatureGame::kGreen;
constexpr int A = KCreatureGame::kAqua;
constexpr int K = KCreatureGame::kPink;

KCreatureGame* LabOf(const Launched& game)
{
    if (game.host == nullptr || !game.host->IsKindOf(CreatureGame::GetClassId()))
        return nullptr;
    return static_cast<CreatureGame*>(game.host)->GetCreatureGame();
}

// Time passes in turns of the main loop 100 ms apart (one turn runs each
// timer once).
void PassTime(LaunchRig& rig, int ms)
{
    for (int passed = 0; passed < ms; passed += 100)
        rig.Pass(100);
}

int EndDialogs(LaunchRig& rig)
{
    int count = 0;
    for (const std::string& layer : rig.Layers())
        count += layer.find("endtypinggame") != std::string::npos;
    return count;
}

std::string Label(const char* label)
{
    const std::string text = Str(TPlatform::Get()->GetStringTable()->GetString(label));
    return text.substr(text.rfind('\n', 0) == 0 ? 1 : 0);
}

// The ten-key course's lesson at the place the launch helper logs in at,
// for a player whose own mode is the ten-key pad's.
void PutTenKeyLesson(LaunchRig& rig)
{
    rig.rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(1, 1) + 4)),
                      EncodeLessonDefinition(lesson_test::Definition(1, 4, "LL_GROC", "45 654 4.5 56 64")));
    rig.tutor.store->Prefs().SetInt("m_nSyllabusPos[1]", 1, 0, false);
    rig.tutor.store->Prefs().SetInt("m_nCurrentLesNum[1]", 4, 0, false);
}

// The common words the bank of a standard-keyboard player is drawn from,
// and a learner far enough on the keyboard to know the keys of many words.
void StageWords(LaunchRig& rig)
{
    for (int file = 9074; file <= 9082; ++file)
        rig.StageFolder("resources/contents/0" + std::to_string(file) + ".CNT");
    rig.Login(10, 0);
    // The generators from a fixed start, as in the games' harness.
    game_test::ResetGameState();
}

void UseMode(LaunchRig& rig, int mode)
{
    rig.tutor.store->Prefs().SetInt("m_Mode", mode, 0, false);
    rig.Doc().GetSettings().SetMode(mode);
    if (mode == 1)
        PutTenKeyLesson(rig);
}

// The shown strand of a colour.
std::shared_ptr<TolvaGames::KDNA> Shown(KCreatureGame& lab, int colour)
{
    const auto& strands = lab.GetStrands();
    return strands[static_cast<size_t>(colour)]->m_visible ? strands[static_cast<size_t>(colour)]
                                                           : strands[static_cast<size_t>(colour + 5)];
}

// The strand the first letter of the colour's shown word picks: the first
// shown strand, A then B of each colour in turn, that starts with it.
std::shared_ptr<TolvaGames::KDNA> PickedBy(KCreatureGame& lab, int colour)
{
    const char first = Shown(lab, colour)->GetWord().CharAt(0);
    for (int c = 0; c < KCreatureGame::kColours; ++c) {
        for (const int index : {c, c + KCreatureGame::kColours}) {
            const auto& strand = lab.GetStrands()[static_cast<size_t>(index)];
            if (strand->m_visible && strand->GetWord().CharAt(0) == first)
                return strand;
        }
    }
    return nullptr;
}

// Whether the colour's own word can be picked: no strand before it shares
// its first letter (late in the bank a word is dealt at random).
bool Pickable(KCreatureGame& lab, int colour)
{
    return PickedBy(lab, colour) == Shown(lab, colour);
}

// The colour's word typed as character events, 100 ms a key.
void TypeWord(LaunchRig& rig, KCreatureGame& lab, int colour)
{
    const std::shared_ptr<TolvaGames::KDNA> picked = PickedBy(lab, colour);
    ASSERT_EQ(picked, Shown(lab, colour));
    for (const char c : Str(picked->GetWord())) {
        rig.Pass(100);
        rig.Char(static_cast<uint8_t>(c));
    }
    ASSERT_EQ(lab.GetCurrentStrand(), picked);
}

// Words picked until the part under way is finished, in the target colour
// where the bank allows: the target's word where it can be picked, else a
// word of another colour picked fewer than twice for this part, so that only
// the target reaches three (else any word that can be picked: the generated
// bank may offer few first letters). `wait`: the second word is of another
// colour, so the part is judged at its third word and waits.
void BuildPart(LaunchRig& rig, KCreatureGame& lab, int part, int target, bool wait)
{
    int tally[KCreatureGame::kColours] = {};
    for (int picks = 0; picks < 20 && lab.GetPartChoice(part).animalName.IsEmpty(); ++picks) {
        int colour = -1;
        if (!(wait && picks == 1) && Pickable(lab, target))
            colour = target;
        for (int c = 0; c < KCreatureGame::kColours && colour < 0; ++c) {
            if (c != target && tally[c] < 2 && Pickable(lab, c))
                colour = c;
        }
        // A bank of few first letters: whatever can be picked.
        for (int c = 0; c < KCreatureGame::kColours && colour < 0; ++c) {
            if (Pickable(lab, c))
                colour = c;
        }
        ASSERT_GE(colour, 0) << "no colour can be picked";
        ASSERT_NO_FATAL_FAILURE(TypeWord(rig, lab, colour));
        ++tally[colour];
    }
    ASSERT_FALSE(lab.GetPartChoice(part).animalName.IsEmpty());
}

class CreatureLaunchTest : public ::testing::TestWithParam<int> { };

TEST_P(CreatureLaunchTest, ACreatureWithAWaitingHeadAndParrotFrontLegs)
{
    LaunchRig rig;
    StageWords(rig);
    UseMode(rig, GetParam());
    const size_t storedBefore = rig.StoredLessons().size();
    const Launched game = rig.Launch("CreatureGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCreatureGame* lab = LabOf(game);
    ASSERT_NE(lab, nullptr);
    EXPECT_EQ(rig.TopName(), "scripts/creaturegame.lua");
    // The hall's lesson is made by the host's text type, the word-bank
    // hosts' shared 10.
    EXPECT_EQ(rig.Doc().GetHistory().GetCurrentLesson().GetLessonType(), 10);
    EXPECT_TRUE(rig.Doc().GetHistory().GetCurrentLesson().IsStopOnError());
    // The screen's gauges reach the lab: the time full, no errors.
    ASSERT_NE(lab->GetTimeGauge(), nullptr);
    ASSERT_NE(lab->GetErrorGauge(), nullptr);
    EXPECT_EQ(lab->GetTimeGauge(), rig.FindAs<KBarGauge>("timeBar"));
    EXPECT_EQ(lab->GetErrorGauge(), rig.FindAs<KBarGauge>("errorBar"));
    EXPECT_EQ(lab->GetTimeGauge()->GetValue(), 1.0f);
    EXPECT_EQ(lab->GetErrorGauge()->GetValue(), 0.0f);
    EXPECT_EQ(Str(game.session->GetText()), std::string(22, ' '));

    game_test::SoundLog sounds;
    // The head waits (its second word is not gold), aiming at a chameleon's;
    // then a bear's body, a fish's tail, a parrot's front legs. Esc pauses
    // on the way, no error counted; Enter resumes.
    ASSERT_NO_FATAL_FAILURE(BuildPart(rig, *lab, TolvaGames::kPartHead, G, true));
    ASSERT_TRUE(rig.Pause()) << rig.rig.log.Text();
    EXPECT_TRUE(game.host->IsPaused());
    rig.Resume();
    EXPECT_FALSE(game.host->IsPaused());
    EXPECT_EQ(rig.Top(), game.layer);
    EXPECT_EQ(lab->GetErrors(), 0);
    const int parts[][2] = {{TolvaGames::kPartBody, P},
                            {TolvaGames::kPartTail, A},
                            {TolvaGames::kPartFrontLegs, N},
                            {TolvaGames::kPartBackLegs, K}};
    for (const auto& part : parts) {
        EXPECT_FALSE(lab->IsWon());
        ASSERT_NO_FATAL_FAILURE(BuildPart(rig, *lab, part[0], part[1], false));
    }
    ASSERT_TRUE(lab->IsWon());
    EXPECT_LE(lab->GetPartShift(), -6) << "the head waited";
    EXPECT_LT(lab->GetTimeGauge()->GetValue(), 1.0f);
    EXPECT_EQ(game.host->GetSession()->GetErrorCount(), lab->GetErrors());
    ASSERT_NE(lab->GetCreature(), nullptr);
    for (int part = 0; part < TolvaGames::kPartCount; ++part)
        EXPECT_EQ(Str(lab->GetCreature()->GetName(part)->GetText()), Str(lab->GetPartChoice(part).animalName));
    // The head's animal last, after the last word's sound.
    std::vector<std::string> plays;
    for (const std::string& line : sounds.lines) {
        if (line.rfind("play ", 0) == 0)
            plays.push_back(line);
    }
    ASSERT_GE(plays.size(), 2u);
    const std::map<std::string, std::string> sounds_of = {
        {"Bear", "Bear"}, {"Chameleon", "chameleon"}, {"Parrot", "Parrot"}, {"Fish", "Fish"}, {"Rabbit", "bunny"}};
    const std::string head = Str(lab->GetPartChoice(TolvaGames::kPartHead).animalName);
    ASSERT_EQ(sounds_of.count(head), 1u) << head;
    EXPECT_EQ(plays.back(), "play games/creature/sfx/" + sounds_of.at(head) + ".ogg 1000");
    EXPECT_EQ(plays[plays.size() - 2], "play games/creature/sfx/word complete.ogg 1000");
    EXPECT_EQ(std::count(plays.begin(), plays.end(), "play games/creature/sfx/animal part complete.ogg 1000"), 5);

    // The lab results for five seconds, then the end dialog (the host sees
    // the lab done at its next timer tick, up to 200 ms on).
    PassTime(rig, 4800);
    EXPECT_EQ(EndDialogs(rig), 0);
    PassTime(rig, 600);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_NE(rig.EndDialogText(), "");
    EXPECT_EQ(Str(rig.FindAs<TText>("endtitle")->GetText()), "Creature lab");
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
    EXPECT_EQ(rig.TopName(), "LessonDialog");
    // A games-hall lesson joins no history: the reloaded store holds the
    // lessons it held.
    EXPECT_EQ(rig.StoredLessons().size(), storedBefore);
    EXPECT_EQ(rig.Doc().GetMode(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(Modes, CreatureLaunchTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param == 0 ? "Standard" : "TenKey"; });

TEST(CreatureLaunchEndTest, TheTimeRunsOut)
{
    LaunchRig rig;
    StageWords(rig);
    UseMode(rig, 0);
    const Launched game = rig.Launch("CreatureGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCreatureGame* lab = LabOf(game);
    ASSERT_NE(lab, nullptr);
    // Nothing runs before the first letter.
    rig.Pass(3000);
    EXPECT_EQ(lab->GetTimeGauge()->GetValue(), 1.0f);
    rig.Char('#');
    for (int i = 0; i < 119; ++i)
        rig.Pass(1000);
    EXPECT_FALSE(lab->IsLost());
    EXPECT_GT(lab->GetTimeGauge()->GetValue(), 0.0f);
    PassTime(rig, 1100);
    ASSERT_TRUE(lab->IsTimeOut());
    PassTime(rig, 700);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), Label("games_fail_text"));
    rig.Pass(1000);
    EXPECT_EQ(EndDialogs(rig), 1);
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

TEST(CreatureLaunchEndTest, TheTwentySixthErrorLoses)
{
    LaunchRig rig;
    StageWords(rig);
    UseMode(rig, 0);
    const Launched game = rig.Launch("CreatureGame", From::kGamesHall);
    ASSERT_TRUE(game) << rig.rig.log.Text();
    KCreatureGame* lab = LabOf(game);
    ASSERT_NE(lab, nullptr);
    game.host->GetLessonRecord()->SetMaxErrors(255);
    for (int i = 0; i < 26; ++i) {
        rig.Pass(100);
        rig.Char('#');
    }
    EXPECT_EQ(lab->GetErrors(), 26);
    EXPECT_EQ(lab->GetErrorGauge()->GetValue(), 1.0f);
    ASSERT_TRUE(lab->IsLost());
    EXPECT_FALSE(lab->IsTimeOut());
    PassTime(rig, 700);
    ASSERT_TRUE(rig.EndDialogOpen()) << rig.rig.log.Text();
    EXPECT_EQ(rig.EndDialogText(), Label("games_creature_text_lose"));
    rig.CloseEndDialog();
    EXPECT_EQ(rig.GameCompletions(), 1);
}

}  // namespace
