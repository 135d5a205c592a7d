// The checkout game on the hand-driven clock: the words it splits, the two
// labels, an item's ride along the belt to the scanner and the bar's sweep,
// scanning and rejecting, the end, the sounds, and what a player sees on the
// shipped art.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/checkout/checkout_game.h"
#include "games/framework/game_text.h"
#include "render/sprite.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tutor/app_state.h"
#include "ui/font_cache.h"

using namespace TolvaGames;

namespace {

const char* const kSounds[] = {"games/checkout/sfx/checkouttheme.ogg", "games/checkout/sfx/into bag.ogg",
                               "games/checkout/sfx/throw away.ogg", "games/checkout/sfx/Checkoutwin.ogg"};

std::vector<std::string> Strings(const std::vector<TSharedString>& words)
{
    std::vector<std::string> out;
    for (const TSharedString& word : words)
        out.emplace_back(word.CStr());
    return out;
}

// --- Words --------------------------------------------------------------------------

TEST(CheckoutWords, OneWordPerBlank)
{
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"a b", {"a", "b"}},
        {"a  b", {"a", "", "b"}},  // a sentence's two blanks: an empty word between
        {"abc", {"abc"}},
        {" a", {" a"}},  // a blank at the start does not split
        {"1.5 3.99", {"1.5", "3.99"}},
        {"", {""}},
        {"a ", {"a", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Strings(KCheckoutText::SplitWords(c.text)), c.words);
    }
}

// --- The game on the rig --------------------------------------------------------------

class CheckoutTest : public ::testing::Test {
protected:
    CheckoutTest()
    {
        for (const char* sound : kSounds)
            rig.screen.Stage({sound});
    }

    KCheckoutGame* Build(const char* text)
    {
        game = rig.AddGame<KCheckoutGame>(text);
        game->Start(rig.layer);
        return game;
    }

    // Steps until the scanner is ready for a word; false when it never is.
    bool WaitForScanner()
    {
        for (int i = 0; i < 400 && !game->IsScannerReady(); ++i)
            rig.Step(20);
        return game->IsScannerReady();
    }

    // Types a word inside it: letters of `keys`, a '!' before a key making it
    // a wrong one.
    void Type(const std::string& keys)
    {
        for (size_t i = 0; i < keys.size(); ++i) {
            if (keys[i] == '!' && i + 1 < keys.size())
                game->OnWrongKey(TSharedString(&keys[++i], 1));
            else
                game->OnCorrectKey(TSharedString(&keys[i], 1));
        }
    }

    int Count(const std::string& line) const
    {
        return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), line));
    }

    game_test::SoundLog sounds;
    game_test::GameRig rig;
    KCheckoutGame* game = nullptr;
};

TEST_F(CheckoutTest, LabelsFollowTheKeysOfAWord)
{
    struct Case {
        const char* name;
        const char* text;
        std::string keys;
        const char* typedLabel;
        bool complete;
        bool next;             // NextWord's answer
        const char* nextWord;  // the word label after it
    };
    const Case cases[] = {
        {"all right", "ab cd", "ab", " ab", true, true, " cd"},
        {"one wrong", "ab cd", "a!x", " a<font color='ff0000'\\>x</font>", false, false, " cd"},
        {"a wrong <", "ab cd", "a!<", " a<font color='ff0000'\\>\\<</font>", false, false, " cd"},
        {"a wrong \\", "ab cd", "!\\b", " <font color='ff0000'\\>\\\\</font>b", false, false, " cd"},
        {"short", "ab cd", "a", " a", false, false, " cd"},
        {"past the last word", "ab", "ab", " ab", true, false, " ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game_test::ResetGameState();
        KCheckoutGame local(c.text);
        game = &local;
        KCheckoutText& text = *local.GetCheckoutText();
        EXPECT_STREQ(GetGameFontName().CStr(), "fonts/couriermono.mvec");
        Type(c.keys);
        EXPECT_EQ(text.IsComplete(), c.complete);
        EXPECT_STREQ(text.GetTypedLabel()->GetText().CStr(), c.typedLabel);
        EXPECT_EQ(text.NextWord(), c.next);
        EXPECT_STREQ(text.GetWordLabel()->GetText().CStr(), c.nextWord);
        const bool past = std::string(c.name) == "past the last word";
        EXPECT_EQ(local.IsOutOfWords(), past);
        // Past the last word the labels stay; else the typed label is reset.
        EXPECT_STREQ(text.GetTypedLabel()->GetText().CStr(), past ? c.typedLabel : " ");
        game = nullptr;
    }
}

TEST_F(CheckoutTest, AnEmptyWordIsCompleteAtOnce)
{
    // The two blanks after a sentence: Enter on the empty word between them
    // scans its item, as the session counts a right blank.
    Build("ok.  Go");
    KCheckoutText& text = *game->GetCheckoutText();
    Type("ok.");
    EXPECT_TRUE(text.NextWord());
    EXPECT_STREQ(text.GetWordLabel()->GetText().CStr(), " ");
    EXPECT_TRUE(text.IsComplete());
    EXPECT_TRUE(text.NextWord());
    EXPECT_STREQ(text.GetWordLabel()->GetText().CStr(), " Go");
    EXPECT_FALSE(text.IsComplete());
    EXPECT_FALSE(game->IsOutOfWords());
}

TEST_F(CheckoutTest, TheFirstItemReachesTheScannerAndTheBarSweeps)
{
    Build("ab cd");
    ASSERT_EQ(game->GetElapsedTime(), 0);  // built at time 0: started all the same
    ASSERT_EQ(game->GetItems().size(), 1u);
    const KGroceryItem& item = *game->GetItems()[0];
    const KScanner& scanner = *game->GetScanner();
    EXPECT_EQ(item.GetState(), KGroceryItem::kOnBelt);

    int atScanner = -1, ready = -1;
    float leftmost = KScanner::kStartX, lowestTilt = 10.0f, highestTilt = 0.0f;
    for (int t = 20; t <= 3000; t += 20) {
        rig.Step(20);
        if (item.GetState() == KGroceryItem::kOnBelt) {
            lowestTilt = std::min(lowestTilt, item.GetTilt());
            highestTilt = std::max(highestTilt, item.GetTilt());
        }
        if (atScanner < 0 && item.GetState() == KGroceryItem::kAtScanner)
            atScanner = t;
        if (ready < 0 && game->IsScannerReady())
            ready = t;
        if (atScanner < 0) {
            EXPECT_EQ(scanner.GetState(), KScanner::kIdle) << t;
        }
        leftmost = std::min(leftmost, scanner.GetX());
    }
    // 600 px at 480 px a second, then 195 px along and back (the game sees
    // the bar ready a tick after it turns so).
    EXPECT_NEAR(atScanner, 1250, 20);
    EXPECT_NEAR(item.GetX(), 600.0f, 10.0f);
    EXPECT_NEAR(ready - atScanner, 840, 60);
    EXPECT_NEAR(leftmost, 520.0f, 10.0f);
    EXPECT_NEAR(scanner.GetX(), KScanner::kStartX, 10.0f);
    EXPECT_EQ(scanner.GetState(), KScanner::kReady);
    // It rocks within 3.1 and 3.18 (a step over at most).
    EXPECT_GE(lowestTilt, 3.1f - 0.003f);
    EXPECT_LE(highestTilt, 3.18f + 0.003f);
    EXPECT_LT(lowestTilt, 3.11f);
    EXPECT_GT(highestTilt, 3.17f);
}

TEST_F(CheckoutTest, ScannedItemsFillTheBagAndThrownOnesFallAway)
{
    Build("ab cd ef gh ij");
    struct Step {
        const char* keys;
        bool reject;
        int state;  // of the item that waited, once it has come to rest
        const char* sound;
    };
    const Step steps[] = {
        {"ab", false, KGroceryItem::kInBag, "play games/checkout/sfx/into bag.ogg 1000"},
        {"c!x", false, KGroceryItem::kGone, "play games/checkout/sfx/into bag.ogg 1000"},
        {"ef", false, KGroceryItem::kInBag, "play games/checkout/sfx/into bag.ogg 1000"},
        {"gh", true, KGroceryItem::kGone, "play games/checkout/sfx/throw away.ogg 1000"},
    };
    std::vector<float> landings;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.keys);
        ASSERT_TRUE(WaitForScanner());
        const std::shared_ptr<KGroceryItem> waiting = game->GetItems().back();
        ASSERT_EQ(waiting->GetState(), KGroceryItem::kAtScanner);
        const float landing = game->GetLandingHeight();
        Type(step.keys);
        const int before = Count(step.sound);
        if (step.reject)
            game->RejectItem();
        else
            game->ScanItem();
        EXPECT_EQ(Count(step.sound), before + 1);
        EXPECT_FALSE(game->GetScanner()->IsReady());
        EXPECT_EQ(game->GetItems().back()->GetState(), KGroceryItem::kOnBelt);  // the next one comes
        const bool bagged = step.state == KGroceryItem::kInBag;
        EXPECT_EQ(waiting->GetState(), bagged ? KGroceryItem::kScanned : KGroceryItem::kThrownAway);
        EXPECT_EQ(game->GetLandingHeight(), bagged ? landing - 8.0f : landing);
        rig.Step(1500);
        EXPECT_EQ(waiting->GetState(), step.state);
        if (bagged) {
            landings.push_back(waiting->GetY());
            EXPECT_GT(waiting->GetY(), waiting->GetLandingHeight());
            EXPECT_LT(waiting->GetY(), waiting->GetLandingHeight() + 20.0f);
            EXPECT_LT(waiting->GetX(), 160.0f);
        } else {
            EXPECT_GT(waiting->GetY(), 900.0f);
        }
    }
    // The second bagged item lies 8 px higher than the first.
    ASSERT_EQ(landings.size(), 2u);
    EXPECT_NEAR(landings[0] - landings[1], 8.0f, 16.0f);
    EXPECT_EQ(game->GetItems().size(), 5u);  // none leave the list
    EXPECT_FALSE(game->IsOutOfWords());
}

TEST_F(CheckoutTest, TheLastWordIsThrownAwayPastTheEnd)
{
    Build("ab");
    ASSERT_TRUE(WaitForScanner());
    const std::shared_ptr<KGroceryItem> waiting = game->GetItems().back();
    Type("ab");
    game->ScanItem();
    EXPECT_TRUE(game->IsOutOfWords());
    EXPECT_EQ(waiting->GetState(), KGroceryItem::kThrownAway);
    // Keys after the end touch no word.
    game->OnCorrectKey("x");
    game->OnWrongKey("y");
    game->RejectItem();
    EXPECT_TRUE(game->IsOutOfWords());
}

TEST_F(CheckoutTest, WonOrLostFinishesTwoSecondsLater)
{
    Build("ab cd");
    rig.Step(200);
    EXPECT_EQ(Count("play games/checkout/sfx/Checkoutwin.ogg 1000"), 0);
    game->SetLost();
    game->SetWon();
    EXPECT_FALSE(game->IsFinished());
    rig.Step(20);
    EXPECT_EQ(Count("play games/checkout/sfx/Checkoutwin.ogg 1000"), 1);
    rig.Step(1960);
    EXPECT_FALSE(game->IsFinished());
    rig.Step(40);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_GE(game->GetEndElapsed(), 2000);
    rig.Step(200);
    EXPECT_EQ(Count("play games/checkout/sfx/Checkoutwin.ogg 1000"), 1);  // once
}

TEST_F(CheckoutTest, LostPlaysNoWinSound)
{
    Build("ab cd");
    game->SetLost();
    rig.Step(2100);
    EXPECT_TRUE(game->IsFinished());
    EXPECT_EQ(Count("play games/checkout/sfx/Checkoutwin.ogg 1000"), 0);
}

TEST_F(CheckoutTest, TheThemeLoopsWhileTheGameLives)
{
    for (const bool withApp : {true, false}) {
        SCOPED_TRACE(withApp ? "with the application state" : "without");
        if (!withApp)
            CAppState::Destroy();
        sounds.lines.clear();
        {
            KCheckoutGame local("ab");
            ASSERT_FALSE(sounds.lines.empty());
            EXPECT_EQ(sounds.lines.back(), "play games/checkout/sfx/checkouttheme.ogg 1001 loop");
            sounds.lines.clear();
        }
        ASSERT_FALSE(sounds.lines.empty());
        EXPECT_EQ(sounds.lines.front(), "stop all games/checkout/sfx/checkouttheme.ogg 1001");
        // The program's music comes back only when the program is there.
        EXPECT_EQ(sounds.lines.size() > 1, withApp) << ::testing::PrintToString(sounds.lines);
    }
}

TEST(CheckoutArt, MissingArtDrawsNothingAndMissingSoundsAreSilent)
{
    game_test::SoundLog log;
    game_test::GameRig bare;  // an asset folder without the checkout's files
    auto* local = bare.AddGame<KCheckoutGame>("ab cd");
    local->Start(bare.layer);
    bare.Step(3000);
    EXPECT_TRUE(local->IsScannerReady());
    EXPECT_FALSE(local->GetItems()[0]->GetGraphic());
    EXPECT_FALSE(local->GetScanner()->GetGraphic());
    local->ScanItem();
    bare.DrawFrame();
    EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                            [](const std::string& line) { return line.rfind("play", 0) == 0; }),
              0);
}

// --- The game under a window that judges word ends ---------------------------------------

// Turns the window manager's character events into the game's calls as its
// host does: at a blank of the text Enter scans the item and any other key
// rejects it; inside a word the key is compared with the text. A plain index
// into the text stands for the session, which moves on after every key
// (right or wrong). No key counts while the scanner is not ready.
class WordEnds : public TWindow {
public:
    WordEnds(KCheckoutGame* game, const char* text) : m_game(game), m_text(text) { SetSize(1024, 768); }

    bool OnChar(uint8_t key) override
    {
        if (!m_game->IsScannerReady() || index >= m_text.size())
            return false;
        const char expected = m_text[index];
        if (expected == ' ') {
            if (key == 13)
                m_game->ScanItem();
            else
                m_game->RejectItem();
        } else if (key == static_cast<uint8_t>(expected)) {
            m_game->OnCorrectKey(TSharedString(&expected, 1));
        } else {
            const char typed = key == 13 ? ' ' : static_cast<char>(key);
            m_game->OnWrongKey(TSharedString(&typed, 1));
        }
        ++index;
        return true;
    }

    size_t index = 0;

private:
    KCheckoutGame* m_game;
    std::string m_text;
};

TEST_F(CheckoutTest, TwoSentencesTypedWithEnterAtWordEnds)
{
    const char kText[] = "Buy milk.  Get eggs.";
    Build(kText);
    WordEnds* host = rig.layer->AttachChild(std::make_unique<WordEnds>(game, kText), false);
    rig.screen.rig.ui.manager->SetFocusWindow(host);
    auto press = [&](uint8_t key) {
        ASSERT_TRUE(WaitForScanner());
        EXPECT_TRUE(rig.screen.rig.ui.Key(kEventChar, key)) << key;
        rig.Step(20);
    };

    // Refused while the first item rides in.
    EXPECT_FALSE(game->IsScannerReady());
    rig.screen.rig.ui.Key(kEventChar, 'B');
    EXPECT_EQ(host->index, 0u);

    // "Buy" and Enter; "milk." with a wrong letter and Enter; Enter on the
    // empty word between the sentences; "Get" and a letter where Enter
    // belongs; "eggs.".
    for (const uint8_t key : std::string("Buy\rmizk.\r\rGetxeggs."))
        press(key);
    EXPECT_EQ(host->index, std::string(kText).size());

    const std::vector<int> expected = {KGroceryItem::kInBag, KGroceryItem::kGone, KGroceryItem::kInBag,
                                       KGroceryItem::kGone, KGroceryItem::kAtScanner};
    rig.Step(1500);
    ASSERT_EQ(game->GetItems().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(game->GetItems()[i]->GetState(), expected[i]) << "item " << i;
    EXPECT_EQ(game->GetLandingHeight(), 700.0f - 2 * 8.0f);
    EXPECT_TRUE(game->GetCheckoutText()->IsComplete());  // "eggs." typed whole
    EXPECT_FALSE(game->IsOutOfWords());
    EXPECT_EQ(Count("play games/checkout/sfx/into bag.ogg 1000"), 3);
    EXPECT_EQ(Count("play games/checkout/sfx/throw away.ogg 1000"), 1);
}

}  // namespace

// --- What a player sees ------------------------------------------------------------------

namespace {

class CheckoutSceneTest : public CheckoutTest {
protected:
    CheckoutSceneTest()
    {
        rig.screen.Stage({"fonts/couriermono.mvec", "games/checkout/counter.png", "games/checkout/scanbar.png",
                          "games/checkout/foreground.png", "games/checkout/win.png", "games/checkout/lose.png",
                          "games/checkout/background.png"});
        for (const char* picture : KGroceryItem::kPictures)
            rig.screen.Stage({(std::string(picture) + ".png").c_str()});
        ClearFontCache();
    }
};

TEST_F(CheckoutSceneTest, TheBeltTheWordAndTheBag)
{
    Build("ab cd ef");
    ASSERT_TRUE(WaitForScanner());
    Type("ab");
    game->ScanItem();
    // The scanned item drops into the bag while the next one slides in.
    rig.Step(1000);
    ASSERT_EQ(game->GetItems()[0]->GetState(), KGroceryItem::kFallingIntoBag);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "checkout_belt", "games"));

    // The next word over the scanner, one key of it wrong; the first item in
    // the bag.
    ASSERT_TRUE(WaitForScanner());
    Type("c!x");
    ASSERT_EQ(game->GetItems()[0]->GetState(), KGroceryItem::kInBag);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "checkout_word", "games"));

    game->SetWon();
    rig.Step(20);
    EXPECT_TRUE(raster_test::MatchesGolden(rig.DrawFrame(), "checkout_won", "games"));
}

// The items at rest (bagged, or thrown and gone): every frame shows them
// exactly as drawing them all whole would, as the bag fills up above the
// counter's front and items come to rest on the pile.
TEST_F(CheckoutSceneTest, ItemsAtRestShowAsDrawn)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += (i > 0 ? " " : "") + std::string(2, static_cast<char>('a' + i % 26));
    Build(text.c_str());
    const auto frame = [this](bool watched) {
        // Draws being watched are all made: the plain frame.
        if (watched)
            TRenderer::GetInstance()->SetDrawObserver([](int32_t, const TVertexArray&) {});
        platform::Surface surface = rig.DrawFrame();
        TRenderer::GetInstance()->SetDrawObserver(nullptr);
        return surface;
    };
    size_t bagged = 0;
    for (int word = 0; word < 28; ++word) {
        ASSERT_TRUE(WaitForScanner());
        // Every seventh word has a wrong key: its item is thrown away.
        const std::string letters(2, static_cast<char>('a' + word % 26));
        Type(word % 7 == 3 ? "!" + letters : letters);
        game->ScanItem();
        rig.Step(20);  // the game sees the scanner taken
        bagged += word % 7 == 3 ? 0 : 1;
        if (word % 4 != 0)
            continue;
        for (int i = 0; i < 3; ++i) {
            rig.Step(300);
            const platform::Surface layered = frame(false);
            EXPECT_TRUE(raster_test::SameSurface(layered, frame(true))) << "word " << word << ", step " << i;
        }
    }
    rig.Step(3000);
    size_t resting = 0;
    while (resting < game->GetItems().size() && game->GetItems()[resting]->IsAtRest())
        ++resting;
    EXPECT_EQ(resting, 28u);
    EXPECT_EQ(game->GetLandingHeight(), 700.0f - 8.0f * static_cast<float>(bagged));
    frame(false);
    const platform::Surface replayed = frame(false);
    // A frame drawn where it differs from the last reads no pixels back
    // while it is recorded: the layer draws its pictures into the recording.
    EXPECT_EQ(game->GetRestingItems().GetLastOutcome(), TStillLayer::Outcome::kDrawn);
    EXPECT_TRUE(raster_test::SameSurface(replayed, frame(true)));
}

}  // namespace
