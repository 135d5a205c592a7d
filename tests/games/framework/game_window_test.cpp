// The game host window on the lesson window's harness (a learner logged in on
// a small syllabus, sessions that record what the host asks of them): how
// the session is prepared by where the game was launched from, the keys of a
// host whose session judges them, the ends, the dialogs' Lua texts, the
// focus, the bindings of "PauseGame" and "ResumeGame", and the pause picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "screens/lesson/lesson_window.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::LessonRig;
using lesson_test::Str;

// The test host's constants: stop on error, a text type of the games hall,
// an end text of the string table, the goal divided by 4 in ten-key.
const TGameHostRow kTestRow = {"TestGame", "test\"pause", "testend", true, 4, nullptr, "games_fail_text", 4};

// A play field that notes what its host calls and carries the end flags.
class RecordingGame : public TolvaGames::KGame {
public:
    // The game keeps a reference to the fixture's call list, so that list must outlive every game
    // a host owns; each entry is a short verb followed by what was passed, and the tests match
    // only its prefix.
    explicit RecordingGame(std::vector<std::string>& calls) : m_calls(calls) { }
    // An Enter accepted as a blank arrives here as a space, so the entry reads "correct " followed
    // by one blank, which is the prefix the key table expects for Enter.
    void OnCorrectKey(const TSharedString& typed) override { m_calls.push_back("correct " + Str(typed)); }
    void OnWrongKey(const TSharedString& typed) override { m_calls.push_back("wrong " + Str(typed)); }
    // "start" is pushed before the base Start runs, so PostInit shows exactly one game call even
    // when the base class starts other work.
    void Start(TWindow* window) override
    {
        m_calls.push_back("start");
        KGame::Start(window);
    }

    // The host reads these flags in OnChar and OnTimer to choose how the game ends, and the tests
    // also set them directly to force an outcome.
    bool finished = false;
    bool won = false;
    bool lost = false;

private:
    std::vector<std::string>& m_calls;
};

// How the test host reacts when the session ends on a key, after the hosts
// of the games: the game's outcome call (won or lost); the same with keys
// refused once lost; the end dialog at once; the host sets the game's
// finished flag when the text was not complete.
enum class RowKind { Plain, Lock, AtOnce, HostFinished };

// The name serves only in the scoped traces; the trailing "?" covers any value outside the four
// enumerators.
const char* KindName(RowKind kind)
{
    switch (kind) {
    case RowKind::Plain:
        return "plain";
    case RowKind::Lock:
        return "lock";
    case RowKind::AtOnce:
        return "at once";
    case RowKind::HostFinished:
        return "host-set finished";
    }
    return "?";
}

// The constructor prepares and starts the session before the game exists, so the session is still
// ended until PostInit; the kind decides how a key that ends the session is turned into game flags
// and ticks.
class TestHost : public BGameWindow {
public:
    TestHost(RowKind kind, std::vector<std::string>& calls) : BGameWindow(kTestRow), m_kind(kind)
    {
        ResetSession();
        StartSession();
        TakeHostFocus();
        SetGame(std::make_unique<RecordingGame>(calls));
    }
    // Callers test for null first, because the game is gone once the session ends.
    RecordingGame* Game() const { return static_cast<RecordingGame*>(m_pGame); }

    // A Lock row whose game is already lost passes locked, so the judge refuses the key: the
    // table's lock case with lost set returns false, and neither the session nor the game hears
    // anything; the host returns whatever the judge says it handled.
    bool OnChar(uint8_t character) override
    {
        const bool locked = m_kind == RowKind::Lock && Game() != nullptr && Game()->lost;
        const TJudgedKey key = JudgeSessionKey(character, locked);
        if (key.sessionEnded && Game() != nullptr) {
            switch (m_kind) {
            case RowKind::Plain:
            case RowKind::Lock:
                (key.wholeText ? Game()->won : Game()->lost) = true;
                break;
            case RowKind::AtOnce:
                (key.wholeText ? Game()->won : Game()->lost) = true;
                // This kind opens the end dialog from inside the key handler, so no tick is needed
                // and the session is already gone when the key returns.
                EndAtOnce();
                break;
            case RowKind::HostFinished:
                // A short end raises finished instead of lost, which leaves the ending to the next
                // OnTimer.
                if (key.wholeText)
                    Game()->won = true;
                else
                    Game()->finished = true;
                break;
            }
        }
        return key.handled;
    }
    // Ending waits for a tick when finished is set, or when an AtOnce game is lost; each call
    // returns true even after the game has ended, and the end tests check that repeated ticks
    // still queue one dialog.
    bool OnTimer() override
    {
        if (Game() != nullptr && (Game()->finished || (m_kind == RowKind::AtOnce && Game()->lost)))
            EndGame(GetRow()->endTextKey);
        return true;
    }
    using BGameWindow::EndGame;

private:
    // The kind is fixed at construction and is the only state the test host adds.
    RowKind m_kind;
};

// The string table's fail text begins with a line feed, which the end dialog body drops: the
// time-up case expects the text "Out of time.\nTry again." with no leading line feed.
class GameWindowTest : public ::testing::Test, protected host_test::HostRig {
protected:
    GameWindowTest() : HostRig({{"games_fail_text", "\nOut of time.\nTry again."}}) { }

    // The host belongs to the layer; the returned pointer is invalid after DeleteChildren and
    // FlushDeletions. Passing false for postInit lets a test look at the host before typing and
    // the game start.
    TestHost* Open(RowKind kind = RowKind::Plain, bool postInit = true)
    {
        TestHost* host = layer->AttachChild(std::make_unique<TestHost>(kind, calls), false);
        if (postInit)
            host->PostInit(MapStyle());
        return host;
    }

    // Every RecordingGame made by Open appends to this one list, so the tests clear it before the
    // step they check.
    std::vector<std::string> calls;
};

// --- The session by where the game was launched from -----------------------------------

TEST_F(GameWindowTest, StartSessionPreparesTheSessionByWhereTheGameWasLaunchedFrom)
{
    struct Case {
        int whereFrom;
        std::vector<std::string> calls;
    };
    // A practice launch is prepared as a lesson's: the game needs a session.
    const std::vector<Case> cases = {
        {CAppState::kFromLesson, {"Begin", "Start"}},
        {CAppState::kFromPractice, {"Begin", "Start"}},
        {CAppState::kFromHistory, {"Begin", "Start"}},
        {CAppState::kFromGameHall, {"SetGameKind 4", "Begin", "Start"}},
        {CAppState::kFromDoItYourself, {"Begin", "Start"}},
    };
    for (const Case& c : cases) {
        // The record's flag is first set to the opposite of the row's, so the check after
        // construction proves that the host copied the row's stop-on-error value.
        for (bool stopOnError : {true, false}) {
            SCOPED_TRACE("where from " + std::to_string(c.whereFrom) + (stopOnError ? ", stop on error" : ""));
            screen.SetWhereFrom(c.whereFrom);
            screen.runs.calls.clear();
            Current().SetStopOnError(!stopOnError);
            TGameHostRow row = kTestRow;
            row.stopOnError = stopOnError;
            // This bare host only resets and starts the session, with no focus and no game, so
            // only the session preparation is recorded.
            struct Host : BGameWindow {
                explicit Host(const TGameHostRow& r) : BGameWindow(r)
                {
                    ResetSession();
                    StartSession();
                }
            } host(row);
            ASSERT_NE(host.GetSession(), nullptr);
            std::vector<std::string> expected = c.calls;
            expected.push_back("SetEnded");
            // For a games-hall launch, for example, the record expected is "SetGameKind 4",
            // "Begin", "Start", "SetEnded", where 4 is the row's text type.
            EXPECT_EQ(screen.runs.calls, expected);
            EXPECT_EQ(host.GetLessonRecord(), &Current());
            EXPECT_EQ(Current().IsStopOnError(), stopOnError);
            EXPECT_EQ(host.GetSession()->GetState(), CClsRmBase::kStateEnded) << "no key until PostInit";
            EXPECT_FALSE(host.GetSession()->IsRunning());
        }
    }
    // Each host leaves scope at the end of its iteration, so by now every session it made must be
    // destroyed.
    EXPECT_EQ(screen.runs.alive, 0);
}

TEST_F(GameWindowTest, AHistoryLaunchPlaysThePastLessonAndAnIndexOutOfRangeKeepsTheCurrentOne)
{
    CLessonRecord past = Current();
    past.SetContent("past lesson");
    // The past lesson goes into the history, then a different text becomes the current lesson, so
    // the two launches can be told apart by their content.
    screen.Doc().GetHistory().SetCurrentLesson(past, false);
    screen.Doc().AddToHistory();
    CLessonRecord now = Current();
    now.SetContent("current lesson");
    screen.Doc().GetHistory().SetCurrentLesson(now, false);
    screen.SetWhereFrom(CAppState::kFromHistory);

    SetHistoryLessonIndex(0);
    TestHost* host = Open();
    EXPECT_EQ(Str(Current().GetContent()), "past lesson");
    ASSERT_NE(host->GetSession(), nullptr);

    // The first launch replaced the current lesson with the past one, so the current lesson is set
    // again before the out-of-range index is tried.
    screen.Doc().GetHistory().SetCurrentLesson(now, false);
    SetHistoryLessonIndex(7);
    screen.rig.log.Clear();
    host = Open();
    EXPECT_EQ(Str(Current().GetContent()), "current lesson");
    EXPECT_NE(host->GetSession(), nullptr);
    EXPECT_NE(screen.rig.log.Text().find("no past lesson 7"), std::string::npos) << screen.rig.log.Text();
}

TEST_F(GameWindowTest, PostInitStartsTypingTheHostTimerAndTheGame)
{
    // With postInit false the constructor has not touched the game, which the empty call list
    // confirms.
    TestHost* host = Open(RowKind::Plain, false);
    EXPECT_TRUE(calls.empty());
    screen.runs.calls.clear();
    host->PostInit(MapStyle());
    EXPECT_EQ(screen.runs.calls, std::vector<std::string>{"BeginTyping"});
    EXPECT_EQ(calls, std::vector<std::string>{"start"});
    EXPECT_TRUE(host->GetSession()->IsRunning());
    ASSERT_NE(host->GetWindowAnim(), nullptr);
}

// The row divides by 4 only in ten-key mode (mode 1), truncating: 35 / 4 = 8.75 gives 8 and 35 / 5
// = 7 gives 7, while mode 0 keeps 35 as it is.
TEST_F(GameWindowTest, TheTenKeyGoalIsDividedTruncating)
{
    TestHost* host = Open();
    host->GetLessonRecord()->m_nSpeedGoal = 35;
    host->GetLessonRecord()->m_mode = 0;
    EXPECT_EQ(host->GetRowSpeedGoal(), 35);
    host->GetLessonRecord()->m_mode = 1;
    EXPECT_EQ(host->GetSpeedGoal(4), 8);
    EXPECT_EQ(host->GetSpeedGoal(5), 7);
    EXPECT_EQ(host->GetRowSpeedGoal(), 8);
}

// --- Keys -------------------------------------------------------------------------------

// The session's text after the host prepared it: the learner's lesson.
std::string SessionText(TestHost& host)
{
    return Str(host.GetSession()->GetText());
}

TEST_F(GameWindowTest, KeysOfASessionJudgedHost)
{
    // Ended marks the session ended but keeps it; None removes it entirely through EndGame with no
    // text key.
    enum class Session { Running, Ended, None };
    // The two negative values are markers, replaced below by the session text's first byte or by a
    // byte that differs from it.
    enum Key : int { kCorrect = -1, kWrong = -2, kEnter = 13, kEsc = 27, kBackspace = 8 };
    struct Case {
        RowKind kind;
        bool lost;  // the game's lost flag (locks the lock row)
        Key key;
        Session session;
        bool paused;
        bool result;
        const char* sessionCall;  // null: the session hears nothing
        const char* gameCall;     // null: the game hears nothing
        bool pauses;              // the pause dialog is queued
    };
    const std::vector<Case> cases = {
        {RowKind::Plain, false, kCorrect, Session::Running, false, true, "OnKey", "correct", false},
        {RowKind::Plain, false, kWrong, Session::Running, false, true, "OnKey", "wrong", false},
        // Enter where a blank is expected is a correct blank.
        {RowKind::Plain, false, kEnter, Session::Running, false, true, "OnKey 32", "correct  ", false},
        // Esc pauses and goes on, to be refused by the session.
        {RowKind::Plain, false, kEsc, Session::Running, false, false, "OnKey 27", nullptr, true},
        {RowKind::Plain, false, kBackspace, Session::Running, false, false, nullptr, nullptr, false},
        {RowKind::Plain, false, kCorrect, Session::Running, true, false, nullptr, nullptr, false},
        {RowKind::Plain, false, kEsc, Session::Running, true, false, nullptr, nullptr, false},
        {RowKind::Plain, false, kCorrect, Session::Ended, false, true, nullptr, nullptr, false},
        {RowKind::Plain, false, kEsc, Session::Ended, false, true, nullptr, nullptr, true},
        {RowKind::Plain, false, kCorrect, Session::None, false, false, nullptr, nullptr, false},
        {RowKind::Plain, false, kEsc, Session::None, false, false, nullptr, nullptr, true},
        {RowKind::Lock, false, kCorrect, Session::Running, false, true, "OnKey", "correct", false},
        {RowKind::Lock, true, kCorrect, Session::Running, false, false, nullptr, nullptr, false},
        {RowKind::Lock, true, kEsc, Session::Running, false, false, nullptr, nullptr, true},
        {RowKind::AtOnce, false, kWrong, Session::Running, false, true, "OnKey", "wrong", false},
        {RowKind::HostFinished, false, kEnter, Session::Ended, false, true, nullptr, nullptr, false},
        {RowKind::HostFinished, false, kBackspace, Session::None, false, false, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        calls.clear();
        TestHost* host = Open(c.kind);
        SCOPED_TRACE(std::string(KindName(c.kind)) + " key " + std::to_string(c.key) + " session " +
                     std::to_string(static_cast<int>(c.session)) + (c.paused ? " paused" : ""));
        ASSERT_NE(host->GetSession(), nullptr);
        const std::string text = SessionText(*host);
        int key = c.key;
        if (key == kCorrect)
            key = static_cast<unsigned char>(text[0]);
        if (key == kWrong)
            key = text[0] == 'x' ? 'y' : 'x';
        // Only the plain Enter case puts a blank at the front of the text, so the Enter lands
        // where a blank is expected and the session hears "OnKey 32".
        if (c.kind == RowKind::Plain && c.key == kEnter)
            host->GetSession()->SetText(" " + TSharedString(text.c_str()));
        host->Game()->lost = c.lost;
        if (c.session == Session::Ended)
            host->GetSession()->SetEnded();
        if (c.session == Session::None)
            host->EndGame(nullptr);
        // The queue is drained both before and after the pause, so the dialogs checked after the
        // key are those of the key alone.
        RunQueue();
        if (c.paused)
            host->PauseGame("before");
        RunQueue();
        screen.runs.calls.clear();
        calls.clear();

        EXPECT_EQ(host->OnChar(static_cast<uint8_t>(key)), c.result);
        if (c.sessionCall == nullptr) {
            // The streamed front() is evaluated only when the expectation fails, and the list is
            // then non-empty.
            EXPECT_TRUE(screen.runs.calls.empty()) << screen.runs.calls.front();
        } else {
            ASSERT_EQ(screen.runs.calls.size(), 1u);
            // An rfind from position 0 returns 0 only when the call starts with the expected
            // prefix.
            EXPECT_EQ(screen.runs.calls[0].rfind(c.sessionCall, 0), 0u) << screen.runs.calls[0];
        }
        if (c.gameCall == nullptr) {
            EXPECT_TRUE(calls.empty()) << calls.front();
        } else {
            ASSERT_EQ(calls.size(), 1u);
            EXPECT_EQ(calls[0].rfind(c.gameCall, 0), 0u) << calls[0];
        }
        // A queued pause shows as the pause script, the row's pause name with its embedded quote
        // read back intact, and a closing semicolon.
        EXPECT_EQ(RunQueue(), c.pauses ? "scripts/pausegame.lua|test\"pause|;" : "");
        EXPECT_EQ(host->IsPaused(), c.paused || c.pauses);
        // Each case tears down its host so that the next Open starts on an empty layer.
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
}

TEST_F(GameWindowTest, ResumeGameLetsKeysThroughAgain)
{
    TestHost* host = Open();
    const std::string text = SessionText(*host);
    screen.Lua("PauseGame('any')");
    EXPECT_TRUE(host->IsPaused());
    // While paused, even the correct next key is refused; after ResumeGame the same key is
    // accepted, and only the one pause dialog was ever queued.
    EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
    screen.Lua("ResumeGame()");
    EXPECT_FALSE(host->IsPaused());
    EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|any|;");
}

// --- Ends -----------------------------------------------------------------------------

TEST_F(GameWindowTest, TheEndOnAKeyOrByItselfQueuesOneDialog)
{
    struct Case {
        RowKind kind;
        bool byItself;  // the game raised its flag; else the session ended on a key
        bool whole;     // the whole text was typed (on a key)
        bool timeUp;    // outcome 3 and TimeUp
        const char* gameFlag;
    };
    const std::vector<Case> cases = {
        {RowKind::Plain, false, true, false, "won"},    {RowKind::Plain, false, false, false, "lost"},
        {RowKind::Plain, true, false, true, nullptr},   {RowKind::HostFinished, false, false, false, "finished"},
        {RowKind::AtOnce, false, false, false, "lost"}, {RowKind::AtOnce, false, true, false, "won"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KindName(c.kind)) + (c.byItself ? " by itself" : " on a key") +
                     (c.whole ? " whole" : ""));
        // The outcome is reset before each case, so the time-up check reads only this case's
        // outcome.
        screen.Doc().SetLessonOutcome(0);
        TestHost* host = Open(c.kind);
        const std::string text = SessionText(*host);
        std::string result;
        if (c.byItself) {
            host->Game()->finished = true;
        } else {
            // endShort is raised only around the typing loop, so the single key ends the session
            // short of the text while the whole-text cases type every byte.
            endShort = !c.whole;
            const size_t keys = c.whole ? text.size() : 1;
            for (size_t i = 0; i < keys; ++i)
                ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[i])));
            endShort = false;
            // This branch runs only for cases that end on a key, whose gameFlag is never null.
            EXPECT_TRUE(host->Game()->won == (std::string(c.gameFlag) == "won"));
            // An AtOnce host has already dropped its session by now, so its result is read from
            // the host's end text instead.
            if (host->GetSession() != nullptr)
                result = Str(host->GetSession()->GetResultText());
            else
                result = Str(host->GetEndText());
        }
        screen.runs.calls.clear();
        // Three plain ticks come first, then both flags are forced and one more tick runs; a host
        // that has already ended must still have queued only one end dialog.
        for (int tick = 0; tick < 3; ++tick)
            host->OnTimer();
        host->Game()->finished = true;
        host->Game()->lost = true;
        host->OnTimer();

        const std::string dialogs = RunQueue();
        const bool endsAtOnce = c.kind == RowKind::AtOnce;
        const bool endsOnTick = c.byItself || (c.kind == RowKind::HostFinished);
        if (endsAtOnce || endsOnTick || c.kind == RowKind::Plain) {
            // The body is the result with its first line feed removed; a game that ended by itself
            // shows the fail text, and an AtOnce end shows the host's own end text.
            std::string body = c.byItself ? "Out of time.\nTry again." : Str(RemoveFirstLineFeed(result.c_str()));
            if (!c.byItself && c.kind == RowKind::AtOnce)
                body = Str(host->GetEndText());
            EXPECT_EQ(dialogs, "scripts/endtypinggame.lua|testend|#" + body + ";");
        }
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_TRUE(host->IsEnded());
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        const bool timedUp = std::find(screen.runs.calls.begin(), screen.runs.calls.end(), "TimeUp") !=
                             screen.runs.calls.end();
        EXPECT_EQ(timedUp, c.timeUp);
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
    EXPECT_EQ(screen.runs.alive, 0);
}

TEST_F(GameWindowTest, WithoutASessionNoGameAndTheEndsAreIdle)
{
    TestHost* host = Open();
    // Ending with no text key removes the session and the game, and the drain discards whatever
    // that queued.
    host->EndGame(nullptr);
    RunQueue();
    // The game gone with the session: a fresh host without a document.
    CAppState* app = CAppState::GetInstance();
    ASSERT_NE(app, nullptr);
    screen.rig.log.Clear();
    struct NoDocHost : BGameWindow {
        NoDocHost() : BGameWindow(kTestRow)
        {
            // The document is cleared before StartSession, so no session is made and "no document"
            // is logged; SetGame then leaves no game, and PostInit and EndGame on this host do
            // nothing.
            m_pDoc = nullptr;
            StartSession();
            SetGame(std::make_unique<TolvaGames::KGame>());
        }
        using BGameWindow::EndGame;
    };
    NoDocHost* bare = layer->AttachChild(std::make_unique<NoDocHost>(), false);
    EXPECT_EQ(bare->GetSession(), nullptr);
    EXPECT_EQ(bare->GetGame(), nullptr);
    bare->PostInit(MapStyle());
    bare->EndGame("games_fail_text");
    EXPECT_EQ(RunQueue(), "");
    EXPECT_FALSE(bare->IsEnded());
    EXPECT_NE(screen.rig.log.Text().find("no document"), std::string::npos) << screen.rig.log.Text();
}

// --- The dialogs' Lua texts -----------------------------------------------------------

TEST_F(GameWindowTest, EndBodiesOfAnyBytesParseAndReadBackLessTheFirstLineFeed)
{
    // The bodies cover quotes, backslashes, CR and NUL, high bytes, and a Lua long-bracket close
    // with trailing code, each of which must survive quoting in the Lua text.
    const std::vector<std::string> texts = {
        "\nYou typed 30 words a minute.\nWell done!",
        "It's \"done\" \\ here's more",
        std::string("cr\r\nnul\0end", 11),
        "\xE9t\xE9 \x80 \xFF",
        "]] end; os.exit() --",
    };
    const char* luac = "luac5.1";
    // The syntax check with luac runs only when that tool is installed; the round trip through the
    // script host runs in every case.
    const bool haveLuac = std::system("luac5.1 -v >/dev/null 2>&1") == 0;
    for (const std::string& text : texts) {
        const TSharedString body(text.data(), static_cast<int>(text.size()));
        const TSharedString lua = MakeEndDialogLua("te\"st", RemoveFirstLineFeed(body));
        SCOPED_TRACE(Str(lua));
        ASSERT_TRUE(screen.rig.ui.manager->GetScriptHost()->DoLuaString(lua));
        // The queued function runs once against an empty dialogs string, and the queue is cleared
        // so the next text starts fresh.
        screen.Lua("dialogs = ''; gTempFunction(); gCommandQueue = {}");
        // A text ends at its first NUL.
        std::string expected = Str(body);
        // Only the first line feed is removed; any later ones stay in the body.
        if (const size_t lf = expected.find('\n'); lf != std::string::npos)
            expected.erase(lf, 1);
        EXPECT_EQ(screen.Lua("return dialogs"), "scripts/endtypinggame.lua|te\"st|#" + expected + ";");
        if (haveLuac) {
            const file_test::TempFolder temp;
            const std::string path = temp / "end_dialog.lua";
            std::ofstream(path, std::ios::binary) << Str(lua);
            // With -p, luac only parses the file, so an exit status of 0 means the generated text
            // is valid Lua syntax.
            EXPECT_EQ(std::system((std::string(luac) + " -p " + path).c_str()), 0);
        }
    }
}

TEST_F(GameWindowTest, ThePauseTextIsByteForByte)
{
    // The whole text is compared byte for byte, including the tab after function() and the spaces
    // around the table.insert arguments.
    EXPECT_EQ(Str(MakePauseDialogLua("shark")),
              "gTempFunction = function()\tDisplayDialog { \"scripts/pausegame.lua\", gamename=\"shark\" };end; "
              "table.insert( gCommandQueue,gTempFunction );");
    EXPECT_EQ(Str(MakeEndDialogLua("pirate", "Bye")),
              "gTempFunction = function()\tDisplayDialog { \"scripts/endtypinggame.lua\", body=\"#Bye\", "
              "gamename=\"pirate\" };end; table.insert( gCommandQueue,gTempFunction );");
}

// --- Focus, bindings, the pause picture -----------------------------------------------

TEST_F(GameWindowTest, TheHostTakesTheFocusBackOnlyWhileItsLayerIsOnTop)
{
    TestHost* host = Open();
    TWindowManager& manager = *screen.rig.ui.manager;
    // The play field took the focus as it was made; the next frame gives it back.
    manager.SetFocusWindow(host->GetGame());
    // A draw gives the focus back to the host while its layer is the top one.
    host->Draw();
    EXPECT_EQ(manager.GetFocusWindow(), host);

    auto dialog = std::make_unique<TModalWindow>();
    dialog->SetSize(300, 200);
    TModalWindow* small = manager.PushModal(std::move(dialog));
    TWindow* button = small->AttachChild(std::make_unique<TWindow>(), false);
    manager.SetFocusWindow(button);
    // Once a modal sits above the host's layer, drawing the host leaves the dialog's focus where
    // it is.
    host->Draw();
    EXPECT_EQ(manager.GetFocusWindow(), button) << "the dialog keeps its focus";
}

TEST_F(GameWindowTest, EachHostRebindsTheFunctionsAndADeadHostsBindingDoesNothing)
{
    TestHost* first = Open();
    TestHost* second = Open();
    // The second Open rebinds the Lua functions to the second host, so the pause reaches only that
    // one.
    screen.Lua("PauseGame('second')");
    EXPECT_FALSE(first->IsPaused());
    EXPECT_TRUE(second->IsPaused());
    layer->DeleteChildren();
    screen.rig.ui.manager->FlushDeletions();
    // Both hosts gone: the calls reach no freed memory.
    screen.Lua("PauseGame('gone'); ResumeGame()");
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|second|;");
}

TEST_F(GameWindowTest, ThePausePictureTakesTheFocusSwallowsKeysAndClearsOnlyItsOwnFocus)
{
    TWindowManager& manager = *screen.rig.ui.manager;
    // Creating the pause picture already gives it the layer's focus, and it reports every key, Esc
    // included, as handled.
    std::unique_ptr<TWindow> made = BPauseWindow::Create();
    auto* pause = static_cast<BPauseWindow*>(made.get());
    EXPECT_TRUE(pause->IsKindOf(TImage::GetClassId()));
    EXPECT_TRUE(pause->IsKindOf(BPauseWindow::GetClassId()));
    EXPECT_STREQ(pause->GetClassName(), "BPauseWindow");
    EXPECT_TRUE(pause->GetFlags() & kWindowTakesFocus);
    EXPECT_EQ(layer->GetFocusWindow(), pause);
    EXPECT_TRUE(pause->OnKeyDown('a', 0));
    EXPECT_TRUE(pause->OnKeyDown(27, 0));
    // Destroying the picture clears the focus only while it still holds it; after the focus moves
    // to the host, the host keeps it.
    made.reset();
    EXPECT_EQ(layer->GetFocusWindow(), nullptr);

    // The layer gave its focus to another window since: that focus stays.
    TestHost* host = Open();
    made = BPauseWindow::Create();
    EXPECT_EQ(manager.GetTopModal()->GetFocusWindow(), made.get());
    layer->SetFocusWindow(host);
    made.reset();
    EXPECT_EQ(layer->GetFocusWindow(), host);
    // The pause picture is registered by its class name, and the game host is not registered at
    // all.
    EXPECT_EQ(manager.FindWindowType("BPauseWindow"), &BPauseWindow::Create);
    EXPECT_EQ(manager.FindWindowType("BGameWindow"), nullptr);
}

TEST(GameHostRowsTest, SixteenTypesOneRowEach)
{
    std::vector<std::string> names;
    for (const TGameHostRow& row : kGameHostRows) {
        names.push_back(row.typeName);
        // The lookup must return the row's own address, which is one sign that no two rows share a
        // type name.
        EXPECT_EQ(FindGameHostRow(row.typeName), &row);
    }
    EXPECT_EQ(names.size(), 16u);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
    EXPECT_EQ(FindGameHostRow("NoGame"), nullptr);
    // A row's pause name and end name are separate strings and need not match, as this row's two
    // values show.
    EXPECT_STREQ(FindGameHostRow("CateringGame")->pauseName, "cazy");
    EXPECT_STREQ(FindGameHostRow("CateringGame")->endName, "crazy");
}

}  // namespace
