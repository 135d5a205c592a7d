// The penguin game's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type and the game it builds, the keys it judges itself (the ready
// gate, the skipped blanks and line breaks, Enter, Esc and Backspace, a
// session running, ended or gone, paused or not), and its two ends.
#include "games/penguin/penguin_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_pieces.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"

namespace {

using lesson_test::Str;
using TolvaGames::KPenguinGame;

// The line the sound log gets when the eye sound plays; in these tests one more appears for each
// key the game is told is wrong.
constexpr char kEye[] = "play games/penguin/sfx/pengieeye.ogg 1000";

// HostRig is a protected base, so the tests call screen, RunQueue, OpenHost and CloseHosts
// directly. Its constructor runs before the sound log below is made.
class PenguinHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    // The lose text starts with a line feed; the fall's dialog body carries the text after it,
    // behind a '#'.
    PenguinHostTest()
        : HostRig({{"games_penguin_text_lose", "\nThe penguin fell in.\nTry again."},
                   {"words_per_minute_abbreviation", "wpm"},
                   {"keys_per_minute_abbreviation", "kpm"}})
    {
        // Stages the eye and jump sounds that keys in these tests can set off.
        screen.Stage({"games/penguin/sfx/pengieeye.ogg", "games/penguin/sfx/penguin jump.ogg"});
    }

    // Makes the host as a script would, by its type name, on the game layer; null when that fails,
    // and the ASSERT after each call stops the test.
    PenguinGame* Open() { return OpenHost<PenguinGame>("PenguinGame"); }
    // Tests compare counts before and after a key, so the eye the game plays when built cancels
    // out.
    int Eyes() const { return static_cast<int>(std::count(sounds.lines.begin(), sounds.lines.end(), kEye)); }

    game_test::SoundLog sounds;
};

TEST_F(PenguinHostTest, TheGameRidesTheSessionsText)
{
    // In ten-key mode the pace comes from a quarter of the goal: 400 gives 100, then n 16. 120
    // gives 30, which falls to the least pace, 10.
    struct Case {
        int mode;
        int goal;
        int32_t n;  // the pace the game was given
        const char* unit;
    } const cases[] = {
        {0, 120, 20, "wpm"},
        {1, 120, 10, "kpm"},  // a quarter of 120 in ten-key: the least pace
        {1, 400, 16, "kpm"},
    };
    // CloseHosts ends each case, so every Open starts on an empty layer with no recorded calls.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.goal);
        // The lesson takes the learner's goal of the typing mode.
        screen.Doc().GetSettings().SetMode(c.mode);
        screen.Doc().GetProfile().SetGoalSpeed(c.mode, c.goal);
        PenguinGame* host = Open();
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->GetSession(), nullptr);
        KPenguinGame* game = host->GetPenguinGame();
        ASSERT_NE(game, nullptr);
        // Compared as TWindow pointers because the two getters return different types for the same
        // game.
        EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
        EXPECT_TRUE(Current().IsStopOnError());
        EXPECT_EQ(host->GetTextType(), 12);
        // The game's floes carry the words of the session's own text.
        EXPECT_EQ(game->GetWords(), KPenguinGame::SplitWords(host->GetSession()->GetText()));
        EXPECT_EQ(game->GetPace().n, c.n);
        EXPECT_EQ(Str(game->GetUnitLabel()->GetText()), c.unit);
        CloseHosts();
    }
    // No music of its own.
    for (const std::string& line : sounds.lines)
        EXPECT_EQ(line.find("loop"), std::string::npos) << line;
}

TEST_F(PenguinHostTest, TheHostJudgesEachKeyAgainstTheExpectedCharacter)
{
    enum class Call { kNone, kCorrect, kWrong };
    // Text "ab  c\nde": blanks at 2 and 3, c at 4, the line feed at 5. From 2, 'c' skips the
    // blanks and lands at 5. A space or Enter skips them too, but is then judged wrong against 'c'
    // and stays at 4.
    struct Case {
        const char* name;
        uint8_t key;
        bool running;
        bool paused;
        bool ready;
        int32_t from;  // the session's position before the key
        bool taken;
        int32_t at;  // ... after it
        Call call;
        // A session already ended still moves its position; only its OnKey calls stop.
        bool pressed;  // the session saw the key
        bool pauses;   // the pause dialog was queued
    } const cases[] = {
        {"letter", 'a', true, false, true, 0, true, 1, Call::kCorrect, true, false},
        {"wrong letter", 'x', true, false, true, 0, true, 0, Call::kWrong, true, false},
        {"letter after two blanks", 'c', true, false, true, 2, true, 5, Call::kCorrect, true, false},
        {"letter after a line feed", 'd', true, false, true, 5, true, 7, Call::kCorrect, true, false},
        {"space", ' ', true, false, true, 2, true, 4, Call::kWrong, true, false},
        {"Enter", 13, true, false, true, 2, true, 4, Call::kWrong, true, false},
        {"Esc", 27, true, false, true, 0, false, 0, Call::kNone, false, true},
        {"Backspace", 8, true, false, true, 1, false, 1, Call::kNone, false, false},
        {"ended session", 'c', false, false, true, 2, true, 4, Call::kCorrect, false, false},
        {"ended session, wrong", 'x', false, false, true, 0, true, 0, Call::kWrong, false, false},
        {"ended session, Esc", 27, false, false, true, 0, false, 0, Call::kNone, false, true},
        {"paused", 'a', true, true, true, 0, false, 0, Call::kNone, false, false},
        {"paused, Esc", 27, true, true, true, 0, false, 0, Call::kNone, false, false},
        {"not ready", 'a', true, false, false, 0, false, 0, Call::kNone, false, false},
        {"not ready, Esc", 27, true, false, false, 0, false, 0, Call::kNone, false, true},
        {"not ready, ended", 'c', false, false, false, 2, false, 2, Call::kNone, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PenguinGame* host = Open();
        ASSERT_NE(host, nullptr);
        KPenguinGame* game = host->GetPenguinGame();
        ASSERT_NE(game, nullptr);
        CClsRmBase* session = host->GetSession();
        // Position and state are set directly on the session, bypassing its own typing.
        session->SetText("ab  c\nde");
        session->m_nPos = c.from;
        if (!c.running)
            session->m_nState = CClsRmBase::kStateEnded;
        // Pausing here queues the pause dialog; the RunQueue below drains it, so afterwards only
        // what the key queues is seen.
        if (c.paused)
            host->PauseGame("penguin");
        RunQueue();
        // The ready flag is forced after the host is set up, so each case picks the gate state it
        // tests.
        game->m_bReady = c.ready;
        const int eyes = Eyes();
        const int typed = game->GetIcebergs()[0]->GetLettersTyped();
        // Cleared so that the OnKey search below sees only this key's calls.
        screen.runs.calls.clear();

        EXPECT_EQ(host->OnChar(c.key), c.taken);
        EXPECT_EQ(session->GetPosition(), c.at);
        EXPECT_EQ(game->GetIcebergs()[0]->GetLettersTyped() - typed, c.call == Call::kCorrect ? 1 : 0);
        EXPECT_EQ(Eyes() - eyes, c.call == Call::kWrong ? 1 : 0);
        const bool pressed = std::find_if(screen.runs.calls.begin(), screen.runs.calls.end(), [](const std::string& s) {
                                 return s.rfind("OnKey", 0) == 0;
                             }) != screen.runs.calls.end();
        EXPECT_EQ(pressed, c.pressed);
        // Enter reaches the session as a space, code 32.
        if (c.key == 13 && c.pressed) {
            EXPECT_EQ(screen.runs.calls.back(), "OnKey 32");
        }
        // Esc queues the pause script with the game name and an empty body, but not when the game
        // is already paused.
        EXPECT_EQ(RunQueue(), c.pauses ? "scripts/pausegame.lua|penguin|;" : "");
        EXPECT_EQ(host->IsPaused(), c.paused || c.pauses);
        CloseHosts();
    }
}

TEST_F(PenguinHostTest, TheLastLetterSendsThePenguinAshoreAndItsLandingEnds)
{
    PenguinGame* host = Open();
    ASSERT_NE(host, nullptr);
    KPenguinGame* game = host->GetPenguinGame();
    CClsRmBase* session = host->GetSession();
    session->SetText("ab  c\nd");
    // Position 5 is the line feed before 'd', the last letter, so 'd' ends the session.
    session->m_nPos = 5;
    EXPECT_TRUE(host->OnChar('d'));
    EXPECT_EQ(session->GetState(), CClsRmBase::kStateEnded);
    EXPECT_TRUE(host->IsEnded());
    EXPECT_TRUE(game->IsJumping());
    const std::string body = Str(host->GetEndText());
    // The end text is the session's result text without its first line feed.
    EXPECT_EQ(body, Str(RemoveFirstLineFeed(session->GetResultText())));
    // Keys after the end still reach the game (the eye), not the session.
    const int eyes = Eyes();
    EXPECT_TRUE(host->OnChar('x'));
    EXPECT_EQ(Eyes(), eyes + 1);

    // Before the game has finished, a timer tick queues no dialog.
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "");
    // Landed, the second win, finished.
    for (int32_t t : {1000, 2500, 4000})
        game->Update(t);
    ASSERT_TRUE(game->m_bFinished);
    ASSERT_FALSE(game->IsFallen());
    for (int tick = 0; tick < 3; ++tick)
        EXPECT_TRUE(host->OnTimer());
    // After the game finishes, the host queues the end script with the saved end text as its '#'
    // body.
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|penguin|#" + body + ";");
    // A text typed through never tells the session its time is up.
    EXPECT_EQ(TimeUps(), 0);
    EXPECT_EQ(host->GetSession(), nullptr);
    // No session: refused.
    EXPECT_FALSE(host->OnChar('a'));
}

TEST_F(PenguinHostTest, AFallEndsWithTheFallsText)
{
    // The outcome is set to 0 first, so the 3 checked after the fall must come from the host.
    screen.Doc().SetLessonOutcome(0);
    PenguinGame* host = Open();
    ASSERT_NE(host, nullptr);
    KPenguinGame* game = host->GetPenguinGame();
    // No key: the first floe carries the penguin to the break-up line.
    for (int32_t t = 20; t <= 30000 && !game->m_bFinished; t += 20)
        game->Update(t);
    ASSERT_TRUE(game->IsFallen());
    ASSERT_TRUE(game->m_bFinished);
    EXPECT_TRUE(host->OnTimer());
    EXPECT_TRUE(host->OnTimer());
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|penguin|#The penguin fell in.\nTry again.;");
    // The fall tells the session its time is up once, and the dialog shows the lose text.
    EXPECT_EQ(TimeUps(), 1);
    EXPECT_EQ(screen.Doc().GetLessonOutcome(), 3);
    EXPECT_EQ(host->GetSession(), nullptr);
    // Once the session is released, keys are refused.
    EXPECT_FALSE(host->OnChar('a'));
}

}  // namespace
