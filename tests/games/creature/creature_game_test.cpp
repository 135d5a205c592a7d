// The creature lab on the games' harness and the staged art: the strands and
// their words, the chart, the creature and its lab results, the parts judged
// as words are picked (a part that waits), errors and time with the gauges
// (and without them), the dealing and the places, the names the game opens,
// and the lab results as a player sees them.
#include "games/creature/creature_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "games/creature/creature_pieces.h"
#include "games/framework/game_text.h"
#include "games/framework/game_window.h"
#include "games/framework/word_bank_game.h"
#include "render/sprite.h"
#include "render/texture.h"
#include "screens/lesson/gauges.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/open_watch.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/cls_rm_base.h"
#include "ui/image.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using game_test::SoundLog;

// Copies exactly Length() characters from CStr(), so the result never depends on a terminating
// zero in the shared string.
std::string Str(const TSharedString& text)
{
    return std::string(text.CStr(), static_cast<size_t>(text.Length()));
}

// The names listed in the creature folder's names.txt serve twice: the fixture stages each of
// them, and the open-watch test accepts only these names as files the game may open.
std::vector<std::string> ListedNames()
{
    return game_test::ListedNames(std::string(TOLVA_TEST_DATA) + "/../games/creature/names.txt");
}

// The picture a sprite shows, without its folder and extension.
std::string Picture(const std::shared_ptr<TSprite>& sprite)
{
    // A missing sprite or a sprite without a texture gives an empty name, so a comparison fails
    // plainly instead of crashing.
    if (!sprite || !sprite->GetTexture())
        return "";
    std::string name = Str(sprite->GetTexture()->GetFileName());
    // Keeps what follows the last slash; with no slash, find_last_of gives npos, npos + 1 wraps to
    // 0 and the whole name stays. For example, "games/creature/dnaaqua.png" becomes "dnaaqua.png"
    // here and "dnaaqua" on the next line.
    name = name.substr(name.find_last_of('/') + 1);
    return name.substr(0, name.find('.'));
}

// Formats the tint of the piece's graphic as "r g b a" with %g, so whole values print bare and
// fractions print short. A tint of (0.25, 0.5, 1, 1) reads "0.25 0.5 1 1", matching the strings
// the chart and part tests expect.
std::string Tint(const std::shared_ptr<KSprite>& piece)
{
    const TColorF& c = piece->GetGraphic()->GetDrawParams().tint;
    // Sixty-four bytes hold four %g values with their blanks, and snprintf truncates rather than
    // overruns if they do not fit.
    char text[64];
    std::snprintf(text, sizeof(text), "%g %g %g %g", c.r, c.g, c.b, c.a);
    return text;
}

// A host with a running session of 22 blanks, as the word-bank hosts start.
class SessionHost : public BWordBankGame {
public:
    // The session is made first so that ClearWordBankText has a session to work on. It is then set
    // running directly, so the game's letters reach a running session without any host start.
    SessionHost()
    {
        m_pSession = std::make_unique<CClsRmBase>();
        ClearWordBankText();
        m_pSession->m_nState = CClsRmBase::kStateRunning;
    }
};

// A bar gauge that notes every value it is given.
class RecordingGauge : public KBarGauge {
public:
    // Records the value and then forwards it to the base gauge, so the bar still moves. Tests read
    // the last value given and how many were given, for example 50 after fifty 20 ms updates.
    void SetValue(float value) override
    {
        values.push_back(value);
        KBarGauge::SetValue(value);
    }
    std::vector<float> values;
};

// A bank of 52 three-letter words, each of its own first letter, so that
// a strand is picked by its colour's word alone.
std::string DistinctBank()
{
    // Each pass adds a lower-case and an upper-case word, "aog Aix " for 'a', giving 52 words with
    // distinct first letters. The trailing blank is harmless because splitting drops blanks at
    // either end.
    std::string bank;
    for (char first = 'a'; first <= 'z'; ++first)
        bank += std::string(1, first) + "og " + std::string(1, static_cast<char>(first - 'a' + 'A')) + "ix ";
    return bank;
}

// Every test builds its games through this fixture. The constructor stages the listed art, the
// font and the staged strings once. Build and Drop keep at most one game on the rig's layer, and
// the gauges and host are members so that the game can keep pointers to them.
class CreatureTest : public ::testing::Test {
protected:
    CreatureTest()
    {
        for (const std::string& name : ListedNames())
            Stage(name);
        Stage("fonts/arial.mvec");
        rig.screen.UseStagedStrings();
    }
    void Stage(const std::string& name) { rig.screen.Stage({name.c_str()}); }

    // A game as its host makes it; `start` off leaves its tick off, for
    // tests that update it by hand.
    KCreatureGame* Build(const std::string& bank = DistinctBank(), bool start = true, bool gauges = true)
    {
        // A second Build in the same test, as in the looping tests, first removes the earlier
        // game, so only one game answers letters and holds places.
        Drop();
        // The game is added under the session host with the bank as its word text; the host's
        // session receives the picked word.
        game = rig.AddGame<KCreatureGame>(&host, TSharedString(bank.c_str()), 30);
        // Without gauges the game runs with none set, which the error and time tests cover
        // alongside the gauged case.
        if (gauges) {
            game->SetTimeGauge(&timeGauge);
            game->SetErrorGauge(&errorGauge);
        }
        // Started games tick on the rig's layer, and rig.Step drives them. Unstarted ones move
        // only through explicit Update calls, which lets the time test control the clock exactly.
        if (start)
            game->Start(rig.layer);
        return game;
    }
    // The game built last leaves the layer.
    void Drop()
    {
        // Nothing was built yet, as on the first Build of a test.
        if (game == nullptr)
            return;
        // The game is removed from the layer, queued for deletion and flushed at once, so it is
        // destroyed before the next one is built. Clearing the pointer keeps a later Drop from
        // touching freed memory.
        rig.layer->RemoveChild(game);
        rig.screen.rig.ui.manager->DeleteLater(game);
        rig.screen.rig.ui.manager->FlushDeletions();
        game = nullptr;
    }
    // The shown strand of a colour.
    std::shared_ptr<KDNA> Shown(int colour) const
    {
        // The strand list holds each colour's first strand at the colour's index and its partner
        // five places later, the same layout the pick test reads with 5 + G.
        const auto& strands = game->GetStrands();
        // Returns whichever of the pair is visible; when neither is, it returns the partner, and
        // PickWord's visibility check then fails.
        return strands[static_cast<size_t>(colour)]->m_visible ? strands[static_cast<size_t>(colour)]
                                                               : strands[static_cast<size_t>(colour + 5)];
    }
    // Picks the colour's shown strand by its first letter and types its
    // word to the end.
    void PickWord(int colour)
    {
        // Because DistinctBank words start with distinct letters, the strand's first letter alone
        // selects it. A bank with shared first letters could let another strand take the word,
        // which the last check reports.
        const std::shared_ptr<KDNA> strand = Shown(colour);
        ASSERT_TRUE(strand->m_visible) << colour;
        const std::string word = Str(strand->GetWord());
        ASSERT_FALSE(word.empty());
        // Letters go one at a time through OnLetter, as a player's keys do, so each one is judged
        // and counted.
        for (char c : word)
            game->OnLetter(std::string(1, c).c_str());
        ASSERT_EQ(game->GetCurrentStrand(), strand) << "another strand took " << word;
    }
    // An ASSERT failing inside PickWord only leaves that call, so callers wrap Pick in
    // ASSERT_NO_FATAL_FAILURE to stop the test.
    void Pick(const std::vector<int>& colours)
    {
        for (int colour : colours)
            PickWord(colour);
    }
    std::string SessionText() const { return Str(host.GetSession()->GetText()); }

    // The rig is declared first so that it is destroyed last; the game is owned by the rig's
    // layer, and the fixture only points at it.
    GameRig rig;
    SessionHost host;
    RecordingGauge timeGauge;
    RecordingGauge errorGauge;
    KCreatureGame* game = nullptr;
};

// Short aliases for the five KCreatureGame colour constants keep the pick lists readable. Tests
// also use them as indices into the strand list and into tables that hold one entry per colour.
constexpr int P = KCreatureGame::kPurple;
constexpr int G = KCreatureGame::kGold;
constexpr int N = KCreatureGame::kGreen;
constexpr int A = KCreatureGame::kAqua;
constexpr int K = KCreatureGame::kPink;

// --- The pieces --------------------------------------------------------------------

TEST_F(CreatureTest, AStrandShowsItsTypedLettersInGold)
{
    // The game is started only so that KDNA, the chart and the creature pieces have a game to
    // belong to. The pieces made here are created directly, not dealt.
    Build();
    // With no letters typed, the label text is blanks of the word's length, while the label itself
    // shows the word. After n letters, the first n are wrapped in a gold font tag.
    const struct {
        const char* word;
        int typed;
        const char* text;  // the label's text before the billboard escapes it
    } rows[] = {
        {"", 0, ""},
        {"gene", 0, "    "},
        {"gene", 1, "<font color='ebdb25'>g</font>ene"},
        {"gene", 3, "<font color='ebdb25'>gen</font>e"},
        {"gene", 4, "<font color='ebdb25'>gene</font>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.word) + " " + std::to_string(row.typed));
        // The picture path names the strand's art; Picture reduces it to "dnaaqua" for comparison.
        auto strand = KDNA::Create(game, row.word, "games/creature/dnaaqua");
        EXPECT_EQ(Picture(strand->GetGraphic()), "dnaaqua");
        // Untyped, the label shows the word itself.
        EXPECT_EQ(Str(strand->GetLabel()->GetText()), row.word);
        // Taken before any letter, so the check below can tell whether a letter changed what the
        // label shows.
        const std::string shown = Str(strand->GetLabel()->GetText());
        for (int i = 0; i < row.typed; ++i)
            strand->OnCorrect("x");
        EXPECT_EQ(strand->GetLettersTyped(), row.typed);
        EXPECT_EQ(Str(strand->GetLabelText()), row.text);
        EXPECT_EQ(Str(strand->GetLabel()->GetText()) != shown, row.typed > 0);
        // The word stands 50 px below the strand's middle, also after a letter.
        EXPECT_EQ(strand->GetLabel()->GetPosition().x, 0.0f);
        EXPECT_EQ(strand->GetLabel()->GetPosition().y, 50.0f);
        // The label is the strand's only child, and letters add no further children.
        EXPECT_EQ(strand->GetChildren().size(), 1u);
    }
}

TEST_F(CreatureTest, TheChartShowsTheHeadWhiteAndTakesATintByPart)
{
    Build();
    // The chart's six pieces all sit at the origin and overlap, each part's picture over the same
    // outline. They are ordered head, body, tail, front legs, back legs, outline.
    auto chart = KCreatureFill::Create(game);
    const char* pictures[] = {"charthead", "chartbody", "charttail", "chartflegs", "chartblegs", "chartoutline"};
    ASSERT_EQ(chart->GetChildren().size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(Picture(chart->GetChildren()[i]->GetGraphic()), pictures[i]);
        EXPECT_EQ(chart->GetChildren()[i]->GetPosition().x, 0.0f);
        EXPECT_EQ(chart->GetChildren()[i]->GetPosition().y, 0.0f);
    }
    // Before any pick, the head is white and the other four parts are opaque black.
    EXPECT_EQ(Tint(chart->GetPiece(kPartHead)), "1 1 1 1");
    for (int part : {kPartBody, kPartTail, kPartFrontLegs, kPartBackLegs})
        EXPECT_EQ(Tint(chart->GetPiece(part)), "0 0 0 1");
    EXPECT_EQ(Tint(chart->GetOutline()), "1 1 1 1");
    // Setting one part's colour sets that piece's tint; Tint prints it with %g.
    chart->SetPieceColour(kPartTail, TColorF(0.25f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(Tint(chart->GetPiece(kPartTail)), "0.25 0.5 1 1");
    // Part indices one past the end and below zero are passed on purpose. The test expects these
    // calls to return, and GetPiece to give null for kPartCount.
    chart->SetPieceColour(kPartCount, TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    chart->SetPieceColour(-1, TColorF(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(chart->GetPiece(kPartCount), nullptr);
}

// Pictures are named without their folder in the tables, so the creature folder is prefixed here.
KCreaturePart Part(const char* animal, const char* picture)
{
    return KCreaturePart{animal, (std::string("games/creature/") + picture).c_str()};
}

// Where the front legs' name and the pointer stand depends on whether the front legs' animal is
// exactly "Fish" or "Parrot". Any other name, including "fish", takes the other place.
TEST_F(CreatureTest, ACreaturePlacesItsPartsNamesAndPointer)
{
    Build();
    const struct {
        const char* frontAnimal;
        const char* frontPicture;
        float nameX, nameY;  // the front legs' name
        float pointerX, pointerY;
    } rows[] = {
        {"Fish", "fishflegs", 414.0f, 40.0f, 300.0f, 0.0f},
        {"Parrot", "parrotflegs", 414.0f, 40.0f, 300.0f, 0.0f},
        {"Bear", "bearflegs", 607.0f, 310.0f, 440.0f, 270.0f},
        // The comparison is exact: another spelling is no fish.
        {"fish", "fishflegs", 607.0f, 310.0f, 440.0f, 270.0f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.frontAnimal);
        auto creature = KCreature::Create(game, Part("Rabbit", "rabbithead"), Part("Bear", "bearbody"),
                                          Part("Chameleon", "chamtail"), Part(row.frontAnimal, row.frontPicture),
                                          Part("Rabbit", "rabbitblegs"));
        // Pictures first, tail to head, then the names, then the pointer.
        const auto& children = creature->GetChildren();
        // Eleven children are expected: five pictures, five names and the pointer.
        ASSERT_EQ(children.size(), 11u);
        // The draw order runs tail, body, back legs, front legs, head, so the head is drawn over
        // the rest.
        const char* order[] = {"chamtail", "bearbody", "rabbitblegs", row.frontPicture, "rabbithead"};
        for (size_t i = 0; i < 5; ++i)
            EXPECT_EQ(Picture(children[i]->GetGraphic()), order[i]);
        // Both tables are indexed by part in the order head, body, tail, front legs, back legs;
        // the tail's name stands left of the creature, at x -60.
        const float pictures[kPartCount][2] = {{393, 125}, {310, 192}, {128, 192}, {257, 162}, {253, 243}};
        const float names[kPartCount][2] = {{624, 50}, {180, 6}, {-60, 345}, {row.nameX, row.nameY}, {395, 433}};
        for (int part = 0; part < kPartCount; ++part) {
            EXPECT_EQ(creature->GetPicture(part)->GetPosition().x, pictures[part][0]) << part;
            EXPECT_EQ(creature->GetPicture(part)->GetPosition().y, pictures[part][1]) << part;
            EXPECT_EQ(creature->GetName(part)->GetPosition().x, names[part][0]) << part;
            EXPECT_EQ(creature->GetName(part)->GetPosition().y, names[part][1]) << part;
        }
        EXPECT_EQ(Picture(creature->GetPointer()->GetGraphic()), "frontleglabel");
        EXPECT_EQ(creature->GetPointer()->GetPosition().x, row.pointerX);
        EXPECT_EQ(creature->GetPointer()->GetPosition().y, row.pointerY);
    }
}

// Each part's name is its own animal's name, so a mixed creature shows five different names and an
// all-bear one shows "Bear" five times.
TEST_F(CreatureTest, ACreatureNamesEachPartsAnimal)
{
    Build();
    const char* const five[] = {"Rabbit", "Bear", "Fish", "Parrot", "Chameleon"};
    auto mixed = KCreature::Create(game, Part(five[0], "rabbithead"), Part(five[1], "bearbody"),
                                   Part(five[2], "fishtail"), Part(five[3], "parrotflegs"), Part(five[4], "chamblegs"));
    auto bear = KCreature::Create(game, Part("Bear", "bearhead"), Part("Bear", "bearbody"), Part("Bear", "beartail"),
                                  Part("Bear", "bearflegs"), Part("Bear", "bearblegs"));
    for (int part = 0; part < kPartCount; ++part) {
        EXPECT_EQ(Str(mixed->GetName(part)->GetText()), five[part]);
        EXPECT_EQ(Str(bear->GetName(part)->GetText()), "Bear");
    }
}

// The results hold three children: the finish screen, the creature moved to (-256, -192) relative
// to the results, and the heading.
TEST_F(CreatureTest, TheLabResultsHoldTheFinishScreenTheCreatureAndTheHeading)
{
    Build();
    auto creature = KCreature::Create(game, Part("Bear", "bearhead"), Part("Bear", "bearbody"),
                                      Part("Bear", "beartail"), Part("Bear", "bearflegs"), Part("Bear", "bearblegs"));
    auto results = KCreatureResult::Create(game, creature);
    ASSERT_EQ(results->GetChildren().size(), 3u);
    EXPECT_EQ(Picture(results->GetFinishScreen()->GetGraphic()), "finishscreen");
    EXPECT_EQ(results->GetChildren()[1], creature);
    EXPECT_EQ(creature->GetPosition().x, -256.0f);
    EXPECT_EQ(creature->GetPosition().y, -192.0f);
    EXPECT_EQ(Str(results->GetHeading()->GetText()), "Lab results");
    EXPECT_EQ(results->GetHeading()->GetPosition().x, -325.0f);
    EXPECT_EQ(results->GetHeading()->GetPosition().y, -200.0f);
}

// Both languages are checked for each label and animal key. Each must resolve to text that is not
// empty and does not contain "#####".
TEST_F(CreatureTest, EveryLabelIsGivenInBothLanguagesAndTheAnimalsAreTold)
{
    const char* const labels[] = {"games_creature_head",      "games_creature_body",      "games_creature_tail",
                                  "games_creature_frontlegs", "games_creature_backlegs",  "games_creature_timer",
                                  "games_creature_errors",    "games_creature_labresults"};
    const char* const animals[] = {"games_creature_bear", "games_creature_chameleon", "games_creature_parrot",
                                   "games_creature_fish", "games_creature_rabbit"};
    for (const char* language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        rig.screen.UseStagedStrings(language);
        for (const char* label : labels) {
            const std::string text = Str(LocalizedText(label));
            EXPECT_FALSE(text.empty()) << label;
            EXPECT_EQ(text.find("#####"), std::string::npos) << label;
        }
        // Told apart on the creature, and the fish and the parrot by the
        // front legs' rule.
        std::set<std::string> names;
        for (const char* animal : animals) {
            const std::string name = Str(LocalizedText(animal));
            EXPECT_EQ(name.find("#####"), std::string::npos) << animal;
            names.insert(name);
        }
        // All five animal names must differ within a language, so no two parts' animals read
        // alike.
        EXPECT_EQ(names.size(), 5u);
    }
}

// --- The bank, the dealing and the places ------------------------------------------

TEST_F(CreatureTest, TheBankLosesTheBlanksOfDoubleBlanksBeforeItIsPadded)
{
    // Runs of blanks collapse and blanks at either end are dropped. Text that is empty or only
    // blanks gives the single word "?", so the bank is never empty.
    const struct {
        const char* text;
        std::vector<std::string> words;
    } rows[] = {
        {"one two", {"one", "two"}},
        {"end.  Next word", {"end.", "Next", "word"}},
        {"a   b", {"a", "b"}},
        {"alone", {"alone"}},
        {" lead trail ", {"lead", "trail"}},
        {"   ", {"?"}},
        {"", {"?"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<std::string> words;
        for (const TSharedString& word : KCreatureGame::SplitBank(row.text))
            words.push_back(Str(word));
        EXPECT_EQ(words, row.words);
    }
    // Padded to 60 from the clean words only: no strand shows a word that
    // only a blank could pick.
    Build("Stop.  Go on.  Then stop.", false);
    ASSERT_EQ(game->GetWordList().size(), 60u);
    // No entry may start with a blank, or a strand could show a word whose first key is Space.
    for (const TSharedString& word : game->GetWordList())
        EXPECT_NE(Str(word).substr(0, 1), " ");
}

TEST_F(CreatureTest, DealingSkipsShownFirstLettersAndDealtWordsThenDrawsAtRandom)
{
    // Built without a start, so no tick changes the first deal before it is read.
    Build("ant bee art cat bee dog", false);
    // The first deal: ant (purple, not noted), then bee, cat, dog; "art"
    // shares ant's letter, the second "bee" was dealt.
    std::vector<std::string> shown;
    for (int colour = 0; colour < 5; ++colour)
        shown.push_back(Str(game->GetStrands()[static_cast<size_t>(colour)]->GetWord()));
    EXPECT_EQ(shown[0], "ant");
    EXPECT_EQ(shown[1], "bee");
    EXPECT_EQ(shown[2], "cat");
    EXPECT_EQ(shown[3], "dog");
    // Nothing fits for pink: a word of the list at random, not noted.
    EXPECT_EQ(game->GetDealtWords().size(), 3u);
    // Only membership in the list is checked, because the pink word is drawn at random and the
    // seed is not fixed here.
    EXPECT_NE(std::find(game->GetWordList().begin(), game->GetWordList().end(), TSharedString(shown[4].c_str())),
              game->GetWordList().end());
    // The partner strands stay hidden with empty words until a pick deals one of them.
    for (int colour = 5; colour < 10; ++colour) {
        EXPECT_FALSE(game->GetStrands()[static_cast<size_t>(colour)]->m_visible);
        EXPECT_EQ(Str(game->GetStrands()[static_cast<size_t>(colour)]->GetWord()), "");
    }
}

TEST_F(CreatureTest, EveryOneOfTheEightPlacesIsHandedOut)
{
    std::set<int> reached;
    // Forty seeds give forty different first deals. Seeding before each Build makes every deal
    // repeatable.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TPlatform::Get()->SeedRandom(seed);
        Build(DistinctBank(), false);
        for (int place = 0; place < KCreatureGame::kPlaces; ++place) {
            if (game->IsPlaceTaken(place))
                reached.insert(place);
        }
        // Taking and freeing: a freed place is handed out again.
        for (int i = 0; i < 30; ++i) {
            // A taken slot is mapped back to its place by an exact comparison with each place's
            // position. A position matching no place fails the ASSERT below.
            const TVec2 at = game->TakeFreeSlot();
            int place = 0;
            while (place < KCreatureGame::kPlaces &&
                   !(KCreatureGame::PlacePosition(place).x == at.x && KCreatureGame::PlacePosition(place).y == at.y))
                ++place;
            ASSERT_LT(place, KCreatureGame::kPlaces);
            reached.insert(place);
            // Each slot taken is freed again at once, so after the 30 rounds exactly the five
            // strands' places are still taken.
            game->FreeSlot(at);
            EXPECT_FALSE(game->IsPlaceTaken(place));
        }
        // Five strands stand at five different places.
        int taken = 0;
        for (int place = 0; place < KCreatureGame::kPlaces; ++place)
            taken += game->IsPlaceTaken(place);
        EXPECT_EQ(taken, 5);
    }
    // Across all seeds, the first deals together with the take-and-free rounds must reach each of
    // the eight places.
    EXPECT_EQ(reached.size(), 8u);
}

// --- Letters -----------------------------------------------------------------------

TEST_F(CreatureTest, APickMakesTheWordTheSessionsAndDealsThePartnerAFreePlace)
{
    // The sound log notes each play call as a line, which the counts below read.
    SoundLog sounds;
    Build();
    const std::shared_ptr<KDNA> gold = Shown(G);
    const std::string word = Str(gold->GetWord());
    // One letter is enough to pick the gold strand, since its first letter is unique in the bank.
    game->OnLetter(word.substr(0, 1).c_str());
    EXPECT_EQ(game->GetCurrentStrand(), gold);
    // At the pick, the session's text becomes the word followed by 12 blanks, 15 characters for
    // these three-letter words. Its position stays 0.
    EXPECT_EQ(SessionText(), word + std::string(12, ' '));
    EXPECT_EQ(host.GetSession()->GetPosition(), 0);
    EXPECT_EQ(game->GetLettersTyped(), 1);
    // Five words were dealt at the start, and the pick dealt the partner a sixth.
    EXPECT_EQ(game->GetWordsServed(), 6);
    // The B strand of gold now shows a new word at a place of its own.
    const std::shared_ptr<KDNA> partner = game->GetStrands()[5 + G];
    EXPECT_TRUE(partner->m_visible);
    EXPECT_FALSE(partner->GetWord().IsEmpty());
    // The two places are compared as one combined number, x * 1000 + y.
    EXPECT_NE(partner->GetPosition().x * 1000 + partner->GetPosition().y,
              gold->GetPosition().x * 1000 + gold->GetPosition().y);

    // A wrong letter mid-word is an error and the word stays.
    game->OnLetter("#");
    EXPECT_EQ(game->GetErrors(), 1);
    EXPECT_EQ(game->GetLettersTyped(), 1);
    // A blank starts no word either.
    for (char c : word.substr(1))
        game->OnLetter(std::string(1, c).c_str());
    // Finishing the word hides the picked strand and resets the letter count to 0.
    EXPECT_FALSE(gold->m_visible);
    EXPECT_EQ(game->GetLettersTyped(), 0);
    // With no word under way, a blank picks nothing and counts as the second error.
    game->OnLetter(" ");
    EXPECT_EQ(game->GetErrors(), 2);
    // The error sound only from OnWrongKey, once an error.
    EXPECT_EQ(std::count(sounds.lines.begin(), sounds.lines.end(), "play games/creature/sfx/error.ogg 1000"), 2);
    EXPECT_EQ(std::count(sounds.lines.begin(), sounds.lines.end(), "play games/creature/sfx/word complete.ogg 1000"),
              1);
}

// --- Parts -------------------------------------------------------------------------

TEST_F(CreatureTest, PartsAreJudgedAtThePickAndAWaitingPartMovesTheWin)
{
    // Each of these tables is indexed by a colour constant, so kAnimal[A] and kTint[A] belong to
    // aqua. The sound names follow the sound files' own spellings.
    const char* const kAnimal[5] = {"Bear", "Chameleon", "Parrot", "Fish", "Rabbit"};
    const char* const kPictureAnimal[5] = {"bear", "cham", "parrot", "fish", "rabbit"};
    const char* const kTint[5] = {"1 0 1 1", "1 1 0 1", "0 1 0 1", "0.25 0.5 1 1", "1 0 0 1"};
    const char* const kSound[5] = {"Bear", "chameleon", "Parrot", "Fish", "bunny"};
    const char* const kPartPicture[kPartCount] = {"head", "body", "tail", "flegs", "blegs"};
    const struct {
        const char* what;
        std::vector<int> picks;
        int colours[kPartCount];  // the colour each part takes; -1 none
        int shift;                // the part shift after the picks
    } rows[] = {
        {"all purple", {P, P, P, P, P, P, P, P, P, P, P, P, P, P, P}, {P, P, P, P, P}, -5},
        {"gold, purple, gold, gold head", {G, P, G, G, P, P, P, A, A, A, N, N, N, K, K, K}, {G, P, A, N, K}, -6},
        {"back legs wait", {P, P, P, G, G, G, N, N, N, A, A, A, K, P, K, K}, {P, G, N, A, K}, -6},
        {"never three of one colour", {P, G, N, A, K, P, G, N, A, K}, {-1, -1, -1, -1, -1}, -13},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SoundLog sounds;
        Build();
        // All picks but the last run first, so the win can be shown to come only with the last
        // word.
        ASSERT_NO_FATAL_FAILURE(Pick(std::vector<int>(row.picks.begin(), row.picks.end() - 1)));
        EXPECT_FALSE(game->IsWon()) << "not before the last word";
        ASSERT_NO_FATAL_FAILURE(PickWord(row.picks.back()));
        EXPECT_EQ(game->GetPartShift(), row.shift);
        const bool complete = row.colours[0] >= 0;
        EXPECT_EQ(game->IsWon(), complete);
        // Every pick deals one more word, so the count is the five of the first deal plus one per
        // pick.
        EXPECT_EQ(game->GetWordsServed(), 5 + static_cast<int>(row.picks.size()));
        int parts = 0;
        for (int part = 0; part < kPartCount; ++part) {
            const int colour = row.colours[part];
            const std::shared_ptr<KSprite> piece = game->GetChart()->GetPiece(part);
            // A part that no colour finished keeps an empty animal name and the chart's starting
            // tint.
            if (colour < 0) {
                EXPECT_EQ(Str(game->GetPartChoice(part).animalName), "");
                EXPECT_EQ(Tint(piece), part == kPartHead ? "1 1 1 1" : "0 0 0 1") << part;
                continue;
            }
            ++parts;
            EXPECT_EQ(Str(game->GetPartChoice(part).animalName), kAnimal[colour]) << part;
            EXPECT_EQ(Str(game->GetPartChoice(part).pictureName),
                      std::string("games/creature/") + kPictureAnimal[colour] + kPartPicture[part])
                << part;
            EXPECT_EQ(Tint(piece), kTint[colour]) << part;
        }
        // The part sound plays once for each finished part, and never for picks that finish no
        // part.
        const std::string partSound = "play games/creature/sfx/animal part complete.ogg 1000";
        EXPECT_EQ(std::count(sounds.lines.begin(), sounds.lines.end(), partSound), parts);
        if (complete) {
            // The head's animal sounds last, after the last word's sound.
            ASSERT_GE(sounds.lines.size(), 2u);
            // The head's colour selects the closing animal sound, which follows the last word's
            // sound.
            EXPECT_EQ(sounds.lines.back(),
                      std::string("play games/creature/sfx/") + kSound[row.colours[0]] + ".ogg 1000");
            EXPECT_EQ(sounds.lines[sounds.lines.size() - 2], "play games/creature/sfx/word complete.ogg 1000");
            for (const auto& strand : game->GetStrands())
                EXPECT_FALSE(strand->m_visible);
            ASSERT_NE(game->GetResults(), nullptr);
            EXPECT_EQ(game->GetResults()->GetPosition().x, 512.0f);
            EXPECT_EQ(game->GetResults()->GetPosition().y, 282.0f);
            EXPECT_FALSE(game->GetLabel(KCreatureGame::kTimerLabel)->m_visible);
            EXPECT_FALSE(game->GetLabel(KCreatureGame::kErrorsLabel)->m_visible);
            // Letters after the win change nothing.
            game->OnLetter("#");
            EXPECT_EQ(game->GetErrors(), 0);
            // The game reports done between 4900 and 5100 ms after the win.
            rig.Step(4900);
            EXPECT_FALSE(game->IsDone());
            rig.Step(200);
            EXPECT_TRUE(game->IsDone());
            EXPECT_FALSE(game->IsTimeOut());
        } else {
            // Only the time ends it.
            EXPECT_EQ(game->GetResults(), nullptr);
            // Picks started the clock, so 121000 ms runs past the two minutes whatever the picks
            // took.
            rig.Step(121000);
            EXPECT_TRUE(game->IsLost());
            EXPECT_TRUE(game->IsTimeOut());
            EXPECT_TRUE(game->IsDone());
            EXPECT_FALSE(game->IsWon());
        }
    }
}

// The key that completes the creature, and those that finish its parts,
// read no file: every part picture and animal sound is loaded when the game
// is built. With them gone from the art folder after the build, the creature
// is whole all the same and its head's animal sounds.
TEST_F(CreatureTest, TheWinShowsAndPlaysWhatTheBuildLoaded)
{
    SoundLog sounds;
    Build();
    const char* const animals[] = {"rabbit", "bear", "fish", "parrot", "cham"};
    const char* const parts[kPartCount] = {"head", "body", "tail", "flegs", "blegs"};
    // The art is deleted only after the build, and BuildPathIndex then rebuilds the file index.
    // Any load at win time would therefore fail to find the file.
    const std::filesystem::path art = std::filesystem::path(rig.screen.assets.Path()) / "games/creature";
    for (const char* animal : animals) {
        for (const char* part : parts)
            std::filesystem::remove(art / (std::string(animal) + part + ".png"));
    }
    for (const char* sound : {"Bear", "chameleon", "Parrot", "Fish", "bunny"})
        std::filesystem::remove(art / "sfx" / (std::string(sound) + ".ogg"));
    BuildPathIndex();

    ASSERT_NO_FATAL_FAILURE(Pick({G, P, G, G, P, P, P, A, A, A, N, N, N, K, K, K}));
    ASSERT_TRUE(game->IsWon());
    ASSERT_NE(game->GetCreature(), nullptr);
    // This pick order makes the head gold, which is the chameleon's, so the head picture and the
    // last sound are the chameleon's.
    const char* const shown[kPartCount] = {"chamhead", "bearbody", "fishtail", "parrotflegs", "rabbitblegs"};
    for (int part = 0; part < kPartCount; ++part)
        EXPECT_EQ(Picture(game->GetCreature()->GetPicture(part)->GetGraphic()), shown[part]) << part;
    ASSERT_FALSE(sounds.lines.empty());
    EXPECT_EQ(sounds.lines.back(), "play games/creature/sfx/chameleon.ogg 1000");
}

// --- Errors, time and gauges -------------------------------------------------------

TEST_F(CreatureTest, TwentyFiveErrorsFillTheGaugeAndTheTwentySixthLoses)
{
    for (const bool gauges : {true, false}) {
        SCOPED_TRACE(gauges ? "gauges" : "no gauges");
        errorGauge.values.clear();
        // The gauge record is cleared first, so the checks see only this game's values.
        Build(DistinctBank(), true, gauges);
        for (int i = 0; i < 25; ++i)
            game->OnLetter("#");
        EXPECT_FALSE(game->IsLost());
        if (gauges) {
            ASSERT_FALSE(errorGauge.values.empty());
            // Twenty-five errors fill the error gauge, 25 / 25 = 1.0, without ending the game.
            EXPECT_EQ(errorGauge.values.back(), 1.0f);
            EXPECT_EQ(errorGauge.GetValue(), 1.0f);
        }
        // A second passes so that the loss below is plainly tied to the 26th error and not to
        // time.
        rig.Step(1000);
        EXPECT_FALSE(game->IsLost()) << "play goes on";
        game->OnLetter("#");
        EXPECT_TRUE(game->IsLost());
        EXPECT_FALSE(game->IsTimeOut());
        for (const auto& strand : game->GetStrands())
            EXPECT_FALSE(strand->m_visible);
        // The game reports done between 400 and 520 ms after the loss.
        rig.Step(400);
        EXPECT_FALSE(game->IsDone());
        rig.Step(120);
        EXPECT_TRUE(game->IsDone());
        EXPECT_FALSE(game->IsWon());
        EXPECT_EQ(game->GetErrors(), 26);
    }
}

TEST_F(CreatureTest, TheTimeRunsOutTwoMinutesAfterTheFirstLetter)
{
    for (const bool gauges : {true, false}) {
        for (const bool oneStep : {false, true}) {
            SCOPED_TRACE(std::string(gauges ? "gauges" : "no gauges") + (oneStep ? ", one step" : ", ticks"));
            timeGauge.values.clear();
            errorGauge.values.clear();
            // Built by hand at game time 0; the first letter comes at 0 too.
            Build(DistinctBank(), false, gauges);
            // No letter has come yet, so 5000 ms moves neither the clock nor either gauge.
            game->Update(5000);
            EXPECT_EQ(game->GetTimeLeft(), 120.0f) << "no clock before the first letter";
            EXPECT_TRUE(timeGauge.values.empty());
            EXPECT_TRUE(errorGauge.values.empty());
            game->OnLetter("#");
            EXPECT_TRUE(game->IsStarted());
            // The two minutes are counted from this elapsed time, not from the build.
            const int32_t start = game->GetElapsedTime();
            // The time left is counted down in floats, tick by tick: the
            // loss may come one tick after the two minutes.
            int32_t lostAt = 120000;
            if (oneStep) {
                game->Update(start + 120000);
            } else {
                // Updates every 20 ms stop at the loss. The bound of 120040 allows the float
                // countdown to end one tick late, and the check below allows one tick early.
                for (int32_t t = 20; t <= 120040 && !game->IsLost(); t += 20) {
                    game->Update(start + t);
                    lostAt = t;
                    if (t == 1000) {
                        EXPECT_NEAR(game->GetTimeLeft(), 119.0f, 1e-3);
                        if (gauges) {
                            // Fifty updates by 1000 ms give fifty time-gauge values, the last
                            // 119/120. The single error shows as 1/25.
                            ASSERT_EQ(timeGauge.values.size(), 50u);
                            EXPECT_NEAR(timeGauge.values.back(), 119.0f / 120.0f, 1e-5);
                            EXPECT_FLOAT_EQ(errorGauge.values.back(), 1.0f / 25.0f);
                        }
                    }
                }
                EXPECT_GE(lostAt, 119980);
            }
            EXPECT_TRUE(game->IsLost());
            EXPECT_TRUE(game->IsTimeOut());
            EXPECT_FALSE(game->IsDone());
            // The game reports done between 480 and 520 ms after the loss, in both ways of passing
            // time.
            game->Update(start + lostAt + 480);
            EXPECT_FALSE(game->IsDone());
            game->Update(start + lostAt + 520);
            EXPECT_TRUE(game->IsDone());
            if (gauges) {
                EXPECT_LE(timeGauge.values.back(), 0.0f);
            } else {
                // Without gauges nothing reaches the recorder, which the empty list proves.
                EXPECT_TRUE(timeGauge.values.empty());
            }
        }
    }
}

// --- What the game opens -----------------------------------------------------------

TEST_F(CreatureTest, AGameOpensOnlyListedNamesEveryOneStaged)
{
    const std::vector<std::string> listed = ListedNames();
    ASSERT_FALSE(listed.empty());
    // The watch notes which files in the two creature folders are opened while the game is built,
    // played to a win and drawn.
    game_test::OpenWatch watch(rig.screen.assets.Path(), {"games/creature", "games/creature/sfx"});
    SoundLog sounds;
    Build();
    Pick({K, K, K, A, A, A, N, N, N, G, G, G, P, P, P});
    ASSERT_TRUE(game->IsWon());
    rig.DrawFrame();
    const std::set<std::string> opened = watch.Opened();
    EXPECT_FALSE(opened.empty());
    for (const std::string& name : opened)
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    // No play line may start with "missing", and the log must have no "cannot load" line.
    for (const std::string& line : sounds.lines)
        EXPECT_NE(line.rfind("missing", 0), 0u) << line;
    EXPECT_EQ(rig.screen.rig.log.Text().find("cannot load"), std::string::npos) << rig.screen.rig.log.Text();
}

// --- What a player sees ------------------------------------------------------------

// The lab's screen as its script makes it: the lab behind, the two gauges
// in the troughs of its panel.
class CreatureFrameTest : public CreatureTest {
protected:
    CreatureFrameTest()
    {
        // The lab's background and the two bar pictures are staged on top of the listed art.
        for (const char* name : {"background", "timebar", "errorbar"})
            Stage(std::string("games/creature/") + name + ".png");
        // The script builds the background with two bars 58 by 194 at x 850 and 932. The time bar
        // starts full (startingPos 1) and the error bar empty (0). The script returns an empty
        // string, which the check expects.
        EXPECT_EQ(rig.screen.Lua(R"(
            local function Gauge(name, x, bar, start)
              return KBar{ name = name, x = x, y = 318, w = 58, h = 194, bar = bar,
                BasePosX = 0, BasePosY = 194, StartPosX = 58, StartPosY = 194, EndPosX = 58, EndPosY = 0,
                startingPos = start }
            end
            Bitmap{ name = "game_background_image", image = "games/creature/background.png",
              x = 0, y = 0, w = 1024, h = 768,
              Gauge("timeBar", 850, "games/creature/timebar.png", 1),
              Gauge("errorBar", 932, "games/creature/errorbar.png", 0) }()
            return "")"),
                  "");
    }
    KBarGauge* Bar(const char* name)
    {
        TWindow* bar = rig.layer->FindChild(name, -1);
        // Null is returned unless the found window is a KBarGauge, so the static_cast never
        // applies to another kind of window.
        return bar != nullptr && bar->IsKindOf(KBarGauge::GetClassId()) ? static_cast<KBarGauge*>(bar) : nullptr;
    }
    // A game on the screen's gauges.
    void BuildOnScreen()
    {
        // Built without the fixture's gauges and then given the screen's bars, so the frame shows
        // the values the game sets.
        Build(DistinctBank(), true, false);
        ASSERT_NE(Bar("timeBar"), nullptr);
        ASSERT_NE(Bar("errorBar"), nullptr);
        game->SetTimeGauge(Bar("timeBar"));
        game->SetErrorGauge(Bar("errorBar"));
    }
};

TEST_F(CreatureFrameTest, TheLabInPlay)
{
    for (const char* language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        rig.screen.UseStagedStrings(language);
        ASSERT_NO_FATAL_FAILURE(BuildOnScreen());
        // The head done in aqua (a fish's), the body under way, four errors,
        // a gold word half typed, half a minute gone.
        Pick({A, A, A, P});
        for (int i = 0; i < 4; ++i)
            game->OnLetter("#");
        const std::string word = Str(Shown(G)->GetWord());
        game->OnLetter(word.substr(0, 1).c_str());
        game->OnLetter(word.substr(1, 1).c_str());
        // Thirty seconds of ticks move the time bar before the frame is drawn.
        rig.Step(30000);
        EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), std::string("creature_playing_") + language, "games"));
    }
}

TEST_F(CreatureFrameTest, TheLabResultsOfAMixedCreatureWithParrotFrontLegs)
{
    for (const char* language : {"en", "sp"}) {
        SCOPED_TRACE(language);
        rig.screen.UseStagedStrings(language);
        ASSERT_NO_FATAL_FAILURE(BuildOnScreen());
        // These picks make the head gold, the body pink, the tail aqua, the front legs green and
        // the back legs purple. The front legs are the parrot's, since green is the parrot's
        // colour.
        Pick({G, P, G, G, K, K, K, A, A, A, N, N, N, P, P, P});
        ASSERT_TRUE(game->IsWon());
        // One second after the win, the results are shown and the game is not yet done.
        rig.Step(1000);
        EXPECT_TRUE(
            raster_test::MatchesGolden(rig.DrawFrame(), std::string("creature_labresults_") + language, "games"));
    }
}

}  // namespace
