// The checkout's host on the lesson window's harness with the real typing
// session and document on the in-memory store: every kind of key at each
// place of a word in each state of the host and its session, the idle fill
// (never spinning), the session's clock held while no word is shown, and
// the ends with one end dialog each.
#include "games/checkout/checkout_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/checkout/checkout_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KCheckoutGame;

constexpr char kText[] = "12 34 56";
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEsc = 27;
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kTab = 9;
constexpr char kFailText[] = "\nThe checkout is closed.\nTry again.";

class CheckoutHostTest : public ::testing::Test {
protected:
    CheckoutHostTest()
    {
        // The real session judges the keys.
        BGameWindow::SetSessionFactory(nullptr);
        rig.screen.PutDefinition(lesson_test::Definition(1, 3, "LL_GROC", kText));
        rig.screen.Login(1, 3);
        rig.screen.SetStrings({{"games_fail_text", kFailText}});
    }
    ~CheckoutHostTest() override { Close(); }

    // The host as a script makes it, on a layer of its own whose clock has
    // run for `layerMs` before.
    CheckoutGame* Open(uint32_t layerMs = 0)
    {
        Close();
        // The learner is on the checkout lesson again (an end moves them on).
        rig.screen.Login(1, 3);
        rig.screen.SetStrings({{"games_fail_text", kFailText}});
        auto modal = std::make_unique<TModalWindow>();
        modal->SetName("checkoutlayer");
        modal->SetSize(1024, 768);
        layer = rig.screen.rig.ui.manager->PushModal(std::move(modal));
        if (layerMs != 0)
            Pass(layerMs);
        const TWindowCreator create = rig.screen.rig.ui.manager->FindWindowType("CheckoutGame");
        EXPECT_NE(create, nullptr);
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(CheckoutGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        host = layer->AttachChild(std::unique_ptr<CheckoutGame>(static_cast<CheckoutGame*>(window.release())), false);
        host->PostInit(MapStyle());
        return host;
    }
    void Close()
    {
        if (layer == nullptr)
            return;
        rig.screen.rig.ui.manager->PopModal();
        rig.screen.rig.ui.manager->FlushDeletions();
        rig.RunQueue();
        layer = nullptr;
        host = nullptr;
    }

    KCheckoutGame* Game() { return host->GetCheckoutGame(); }
    CClsRmBase* Session() { return host->GetSession(); }
    uint32_t Now() { return host->GetWindowAnim()->GetTime(); }
    // The clock moves in the game's own steps, so each tick sees the game
    // as it stands.
    void Pass(uint32_t ms)
    {
        for (; ms > 20; ms -= 20)
            rig.screen.Pass(20);
        rig.screen.Pass(ms);
    }
    // Time passes until the next word is shown and the host's tick has
    // seen it; false when none comes.
    bool WaitForWord()
    {
        Pass(20);
        for (int step = 0; step < 300 && !Game()->IsScannerReady(); ++step)
            Pass(20);
        Pass(200);
        return Game()->IsScannerReady();
    }
    // Types the text's keys from the position: Enter for a blank.
    void Type(const std::string& keys)
    {
        for (char key : keys)
            host->OnChar(key == ' ' ? kEnter : static_cast<uint8_t>(key));
    }

    host_test::HostRig rig{{{"games_fail_text", kFailText}}};
    TModalWindow* layer = nullptr;
    CheckoutGame* host = nullptr;
};

TEST_F(CheckoutHostTest, TheCheckoutTakesTheSessionsTextAndItsRow)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_NE(Session(), nullptr);
    ASSERT_NE(Game(), nullptr);
    EXPECT_EQ(static_cast<TWindow*>(Game())->GetParent(), host);
    EXPECT_EQ(Str(Session()->GetText()), kText);
    EXPECT_EQ(Game()->GetCheckoutText()->GetWords().size(), 3u);
    EXPECT_FALSE(host->GetLessonRecord()->IsStopOnError());
    EXPECT_EQ(host->GetTextType(), 8);
    EXPECT_EQ(host->GetIdleStamp(), 0u);
    EXPECT_TRUE(Session()->IsRunning());
}

// What became of one key: what OnChar answered, what the game did, what the
// session got and how far its position moved.
enum class GameCall { kNone, kCorrect, kWrong, kScan, kReject };
const char* const kGameCallNames[] = {"none", "correct", "wrong", "scan", "reject"};

struct KeyRow {
    const char* name;
    uint8_t key;
    // Inside the first word (after "1") and at its end (after "12").
    GameCall inside;
    GameCall atEnd;
    int sessionKey;  // what the session records; -1: nothing
};
const KeyRow kKeys[] = {
    {"right letter", 0, GameCall::kCorrect, GameCall::kReject, 0},  // 0: the expected letter, "3" at the end
    {"wrong letter", '7', GameCall::kWrong, GameCall::kReject, '7'},
    {"Enter", kEnter, GameCall::kWrong, GameCall::kScan, ' '},
    {"Esc", kEsc, GameCall::kNone, GameCall::kNone, -1},
    {"Backspace", kBackspace, GameCall::kNone, GameCall::kNone, -1},
    {"hand X", 'X', GameCall::kWrong, GameCall::kReject, 'X'},
    {"Tab", kTab, GameCall::kWrong, GameCall::kReject, kTab},
    {"byte 1", 1, GameCall::kNone, GameCall::kNone, -1},
};

enum class State { kReady, kNotReady, kHostPaused, kSessionPaused, kSessionEnded, kNoSession };
const char* const kStateNames[] = {"ready",          "scanner not ready", "host paused",
                                   "session paused", "session ended",     "no session"};

TEST_F(CheckoutHostTest, EachKeyAtEachPlaceInEachState)
{
    for (const KeyRow& row : kKeys) {
        for (bool atEnd : {false, true}) {
            for (State state : {State::kReady, State::kNotReady, State::kHostPaused, State::kSessionPaused,
                                State::kSessionEnded, State::kNoSession}) {
                SCOPED_TRACE(std::string(row.name) + (atEnd ? ", word end, " : ", inside a word, ") +
                             kStateNames[static_cast<int>(state)]);
                ASSERT_NE(Open(), nullptr);
                ASSERT_TRUE(WaitForWord());
                Type(atEnd ? "12" : "1");
                KCheckoutGame* game = Game();
                CClsRmBase* session = Session();
                switch (state) {
                case State::kReady:
                    break;
                case State::kNotReady:
                    game->GetScanner()->SetReady(false);
                    Pass(200);
                    ASSERT_FALSE(game->IsScannerReady());
                    EXPECT_TRUE(session->IsPaused()) << "the tick holds the session's clock";
                    break;
                case State::kHostPaused:
                    host->PauseGame("checkout");
                    break;
                case State::kSessionPaused:
                    session->Pause();
                    break;
                case State::kSessionEnded:
                    session->SetEnded();
                    break;
                case State::kNoSession:
                    host->ShowEndDialog();
                    ASSERT_EQ(Session(), nullptr);
                    break;
                }
                const uint8_t key = row.key != 0 ? row.key : atEnd ? '3' : '2';
                const size_t items = game->GetItems().size();
                const int word = game->GetCheckoutText()->GetWordIndex();
                const float landing = game->GetLandingHeight();
                const int typed = game->GetCheckoutText()->GetTypedCount();
                const std::string typedText = Str(game->GetCheckoutText()->GetTyped());
                const size_t keysLogged = session != nullptr && Session() != nullptr ? session->GetKeyLog().size() : 0;
                const int position = Session() != nullptr ? Session()->GetPosition() : -1;

                const bool judged = state == State::kReady || state == State::kSessionPaused;
                const GameCall call = judged ? (atEnd ? row.atEnd : row.inside) : GameCall::kNone;
                const bool refused = row.sessionKey < 0 || state == State::kNotReady || state == State::kHostPaused ||
                                     state == State::kNoSession;
                EXPECT_EQ(host->OnChar(key), !refused);

                GameCall seen = GameCall::kNone;
                if (game->GetItems().size() != items) {
                    EXPECT_EQ(game->GetCheckoutText()->GetWordIndex(), word + 1);
                    seen = game->GetLandingHeight() < landing ? GameCall::kScan : GameCall::kReject;
                } else if (game->GetCheckoutText()->GetTypedCount() != typed) {
                    const std::string now = Str(game->GetCheckoutText()->GetTyped());
                    seen = now.find("ff0000", typedText.size()) != std::string::npos ? GameCall::kWrong
                                                                                     : GameCall::kCorrect;
                }
                EXPECT_STREQ(kGameCallNames[static_cast<int>(seen)], kGameCallNames[static_cast<int>(call)]);
                if (Session() != nullptr) {
                    const std::vector<CKeyEvent>& log = Session()->GetKeyLog();
                    if (judged && row.sessionKey >= 0) {
                        ASSERT_EQ(log.size(), keysLogged + 1);
                        EXPECT_EQ(log.back().key, row.key == 0 ? key : row.sessionKey);
                        EXPECT_EQ(Session()->GetPosition(), position + 1) << "stop on error is off";
                        EXPECT_TRUE(Session()->IsRunning());
                    } else {
                        EXPECT_EQ(log.size(), keysLogged);
                        EXPECT_EQ(Session()->GetPosition(), position);
                    }
                }
                EXPECT_EQ(host->IsPaused(), state == State::kHostPaused || row.key == kEsc) << "Esc pauses";
            }
        }
    }
}

// Red letters on the typed label: how many wrong keys the game showed.
int RedKeys(KCheckoutGame* game)
{
    const std::string typed = Str(game->GetCheckoutText()->GetTyped());
    int count = 0;
    for (size_t at = typed.find("ff0000"); at != std::string::npos; at = typed.find("ff0000", at + 1))
        ++count;
    return count;
}

TEST_F(CheckoutHostTest, AnIdleWordFillsItselfOnceTheIdleTimeIsPast)
{
    struct Case {
        const char* name;
        const char* typed;  // before the player goes idle
        int32_t fillKeys;   // the position's move by the fill
    } const cases[] = {
        {"inside a word", "1", 2},
        {"at a word end", "12", 1},
        {"at the start of a later word", "12 ", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(WaitForWord());
        Type(c.typed);
        if (std::string(c.typed).ends_with(' ')) {
            ASSERT_TRUE(WaitForWord());
        }
        const uint32_t stamp = host->GetIdleStamp();
        const int32_t position = Session()->GetPosition();
        const int word = Game()->GetCheckoutText()->GetWordIndex();
        // Up to the idle time exactly: nothing.
        while (Now() + 200 < stamp + CheckoutGame::kIdleMs)
            Pass(200);
        Pass(stamp + CheckoutGame::kIdleMs - Now());
        ASSERT_EQ(Now(), stamp + CheckoutGame::kIdleMs);
        host->OnTimer();
        EXPECT_EQ(Session()->GetPosition(), position);
        EXPECT_EQ(host->GetIdleStamp(), stamp);
        // 1 ms past it: the rest of the word and its end, the item thrown.
        Pass(1);
        host->OnTimer();
        EXPECT_EQ(Session()->GetPosition(), position + c.fillKeys);
        EXPECT_EQ(Session()->CharAt(Session()->GetPosition() - 1), ' ');
        EXPECT_EQ(Game()->GetCheckoutText()->GetWordIndex(), word + 1);
        EXPECT_EQ(Game()->GetItems().back()->GetState(), TolvaGames::KGroceryItem::kOnBelt);
        EXPECT_EQ(host->GetIdleStamp(), Now());
        EXPECT_EQ(Session()->GetKeyLog().back().key, 'X');
    }
}

TEST_F(CheckoutHostTest, AFillWaitsForTheWordWithoutSpinning)
{
    // The layer's clock is past the idle time before the host opens: every
    // tick until the first word shows tries the fill, and the filler key is
    // refused without moving anything.
    ASSERT_NE(Open(8000), nullptr);
    int ticks = 0;
    for (int step = 0; step < 300 && !Game()->IsScannerReady(); ++step) {
        Pass(20);
        ticks += step % 10 == 9;
        EXPECT_EQ(Session()->GetPosition(), 0);
        EXPECT_EQ(host->GetIdleStamp(), 0u) << "the stamp stays while the key is refused";
        EXPECT_TRUE(Session()->IsPaused() || ticks == 0);
        EXPECT_EQ(RedKeys(Game()), 0);
    }
    ASSERT_TRUE(Game()->IsScannerReady());
    EXPECT_GT(ticks, 3);
    // The word shows between two ticks, while the session is still paused
    // from the last one: the next tick fills it all the same and stops at
    // its end.
    ASSERT_TRUE(Session()->IsPaused());
    for (int step = 0; step < 10 && Session()->GetPosition() == 0; ++step)
        Pass(20);
    EXPECT_EQ(Session()->GetPosition(), 3);
    EXPECT_EQ(RedKeys(Game()), 0) << "the next word's label is fresh";
    EXPECT_EQ(Game()->GetCheckoutText()->GetWordIndex(), 1);
    EXPECT_EQ(Game()->GetItems().size(), 2u);
    EXPECT_EQ(Game()->GetItems().front()->GetState(), TolvaGames::KGroceryItem::kThrownAway);
    EXPECT_EQ(Session()->m_nErrors, 3);
    EXPECT_GT(host->GetIdleStamp(), 8000u);
    // It does not go on into the next word.
    Pass(400);
    EXPECT_EQ(Session()->GetPosition(), 3);
}

TEST_F(CheckoutHostTest, AHandTypedXDoesNotPostponeTheFill)
{
    ASSERT_NE(Open(), nullptr);
    ASSERT_TRUE(WaitForWord());
    Type("1");
    const uint32_t stamp = host->GetIdleStamp();
    Pass(4000);
    ASSERT_TRUE(host->OnChar('X'));
    EXPECT_EQ(host->GetIdleStamp(), stamp);
    EXPECT_EQ(Session()->GetPosition(), 2);
    while (Now() <= stamp + CheckoutGame::kIdleMs + 200 && Session()->GetPosition() == 2)
        Pass(20);
    EXPECT_EQ(Session()->GetPosition(), 3);
    EXPECT_LE(Now(), stamp + CheckoutGame::kIdleMs + 220);
}

TEST_F(CheckoutHostTest, AFillThatReachesTheEndEndsTheGameOnce)
{
    ASSERT_NE(Open(), nullptr);
    for (const char* word : {"12 ", "34 "}) {
        ASSERT_TRUE(WaitForWord());
        Type(word);
    }
    ASSERT_TRUE(WaitForWord());
    Type("5");
    for (int step = 0; step < 500 && Session() != nullptr; ++step)
        Pass(20);
    ASSERT_EQ(Session(), nullptr) << "the fill ended the session";
    EXPECT_TRUE(Game()->IsWon()) << "the position reached the end";
    const std::string body = Str(host->GetEndText());
    EXPECT_NE(body, "");
    for (int tick = 0; tick < 20; ++tick)
        Pass(200);
    EXPECT_EQ(rig.RunQueue(), "scripts/endtypinggame.lua|checkout|#" + body + ";");
    EXPECT_NE(rig.screen.Doc().GetLessonOutcome(), 3);
}

TEST_F(CheckoutHostTest, TheSessionsClockRunsOnlyWhileAWordIsShown)
{
    ASSERT_NE(Open(), nullptr);
    // Before the first word: each tick leaves the session paused.
    Pass(400);
    EXPECT_TRUE(Session()->IsPaused());
    const uint32_t start = Now();
    uint32_t shown = 0;
    const std::string text = kText;
    size_t at = 0;
    while (at < text.size()) {
        ASSERT_TRUE(WaitForWord());
        EXPECT_TRUE(Session()->IsRunning()) << "the tick after the word showed";
        const uint32_t from = Now();
        for (; at < text.size(); ++at) {
            Pass(100);
            host->OnChar(text[at] == ' ' ? kEnter : static_cast<uint8_t>(text[at]));
            if (text[at] == ' ') {
                ++at;
                break;
            }
        }
        shown += Now() - from;
        if (Session() != nullptr && Session()->IsRunning()) {
            Pass(200);
            EXPECT_TRUE(Session()->IsPaused()) << "the tick after the scan";
        }
    }
    ASSERT_NE(Session(), nullptr);
    EXPECT_EQ(Session()->GetState(), CClsRmBase::kStateEnded);
    const uint32_t total = Now() - start;
    const int32_t elapsed = Session()->m_nElapsedMs;
    SCOPED_TRACE("shown " + std::to_string(shown) + " ms of " + std::to_string(total));
    // A tick per word of slack, and the clock's own step.
    EXPECT_GE(elapsed, static_cast<int32_t>(shown) - 3 * 200);
    EXPECT_LE(elapsed, static_cast<int32_t>(shown) + 3 * 200 + 200);
    EXPECT_LT(elapsed * 2, static_cast<int32_t>(total)) << "the belt's time does not count";
    EXPECT_GT(Session()->m_nWpm, 0);
}

TEST_F(CheckoutHostTest, EachEndQueuesOneDialog)
{
    enum class End { kWholeText, kTooManyErrors, kOutOfWords };
    struct Case {
        End end;
        bool won;
        bool waitsForTheGame;  // the end picture stays 2000 ms first
        bool timeUp;           // the game ended by itself: outcome 3
    } const cases[] = {
        {End::kWholeText, true, true, false},
        {End::kTooManyErrors, false, true, false},
        {End::kOutOfWords, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        rig.screen.Doc().SetLessonOutcome(0);
        ASSERT_NE(Open(), nullptr);
        ASSERT_TRUE(WaitForWord());
        std::string body = std::string(kFailText).substr(1);
        switch (c.end) {
        case End::kWholeText:
            Type("12 ");
            ASSERT_TRUE(WaitForWord());
            Type("34 ");
            ASSERT_TRUE(WaitForWord());
            Type("56");
            break;
        case End::kTooManyErrors:
            host->GetLessonRecord()->SetMaxErrors(1);
            Type("77");
            break;
        case End::kOutOfWords:
            Game()->SetOutOfWords();
            break;
        }
        if (c.waitsForTheGame) {
            ASSERT_NE(Session(), nullptr);
            EXPECT_EQ(Session()->GetState(), CClsRmBase::kStateEnded);
            EXPECT_EQ(Game()->IsWon(), c.won);
            EXPECT_EQ(Game()->IsLost(), !c.won);
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
            Pass(1600);
            EXPECT_EQ(rig.RunQueue(), "") << "the end picture first";
            EXPECT_NE(Session(), nullptr);
        }
        for (int tick = 0; tick < 10; ++tick)
            Pass(200);
        EXPECT_EQ(Session(), nullptr);
        EXPECT_EQ(rig.RunQueue(), "scripts/endtypinggame.lua|checkout|#" + body + ";");
        EXPECT_EQ(rig.screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        EXPECT_FALSE(host->OnChar('1')) << "no session: keys are refused";
        Pass(8000);
        EXPECT_EQ(rig.RunQueue(), "") << "no fill and no second end";
    }
}

}  // namespace
