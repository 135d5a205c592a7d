// The far-off voyage's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// session it prepares (the pace tracked for every launch), its key handling
// by session state, pause and race, the pace it hands the voyage from timed
// keys and on its timer, the race's end by the session's grade, its end
// dialog and its music by level.
#include "games/faroff/far_off_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/faroff/far_off_game.h"
#include "games/faroff/far_off_scenery.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/user_profile.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KFarOffGame;

// A session that ends with the grade the test gives once it ends.
class GradedRun : public game_test::EndingRun {
public:
    // Keeps a reference to the fixture's grade rather than a copy, so a value the test sets before
    // the key that ends the session is the one the verdict gets; the fixture must outlive every
    // session it makes.
    GradedRun(lesson_test::RunLog& log, bool& endShort, const int& grade) : EndingRun(log, endShort), m_grade(grade) { }
    void OnKey(int32_t key, bool* handled, bool* correct) override
    {
        // The base session judges the key first; only once that key leaves it in the ended state
        // is its verdict overwritten, and a negative grade keeps the verdict the base chose.
        EndingRun::OnKey(key, handled, correct);
        if (m_nState == kStateEnded && m_grade >= 0)
            m_nVerdict = m_grade;
    }

private:
    const int& m_grade;
};

// HostRig supplies the screen, the run log, endShort, RunQueue, TimeUps and CloseHosts that every
// test below uses to drive one host at a time.
class FarOffHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    // The fail text starts with a newline; the crash test expects it queued without that leading
    // newline.
    FarOffHostTest() : HostRig({{"games_fail_text", "\nLost at sea.\nTry again."}})
    {
        // Every session a host creates from here on is a GradedRun sharing the fixture's run log,
        // endShort flag and grade, so the tests steer a session's end through these fixture
        // fields.
        BGameWindow::SetSessionFactory([this] { return std::make_unique<GradedRun>(screen.runs, endShort, grade); });
        // Stages the three level tracks under the same paths MusicForLevel returns, so the host
        // can start its music on open.
        for (const char* music : {"beginner", "intermediate", "advanced"})
            screen.Stage({(std::string("games/faroff/sfx/") + music + " music.ogg").c_str()});
        game_test::ResetGameState();
    }

    FarOffGame* Open() { return OpenHost<FarOffGame>("FarOffGame"); }
    // `ms` of the layer's clock pass, in turns of the loop.
    void Wait(uint32_t ms)
    {
        // Passes the clock in 20 ms turns with any remainder as a last shorter turn: 1100 ms is 55
        // turns, 210 ms is ten turns and then 10 ms.
        for (; ms >= 20; ms -= 20)
            screen.Pass(20);
        if (ms > 0)
            screen.Pass(ms);
    }

    // The grade the session ends with; -1 leaves the lesson end's.
    int grade = -1;
};

TEST_F(FarOffHostTest, TheVoyageTakesTheSessionWhoseGameKindTracksThePace)
{
    for (const int whereFrom : {CAppState::kFromLesson, CAppState::kFromGameHall}) {
        SCOPED_TRACE(whereFrom);
        screen.SetWhereFrom(whereFrom);
        FarOffGame* host = Open();
        ASSERT_NE(host, nullptr);
        ASSERT_NE(host->GetSession(), nullptr);
        KFarOffGame* game = host->GetFarOffGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(game->GetParent(), host);
        // The voyage shows the session's text behind four leading spaces.
        EXPECT_EQ(Str(game->GetText()), "    " + Str(host->GetSession()->GetText()));
        EXPECT_FALSE(Current().IsStopOnError());
        EXPECT_EQ(host->GetTextType(), 5);
        const auto& calls = screen.runs.calls;
        // The pace tracking is tied to the game kind the host gives the session, the same 5 as the
        // text type.
        EXPECT_NE(std::find(calls.begin(), calls.end(), "SetGameKind 5"), calls.end());
        // A key judged by the session is tracked for its pace.
        ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(Str(host->GetSession()->GetText())[0])));
        EXPECT_EQ(host->GetSession()->GetKeyLog().size(), 1u);
        EXPECT_EQ(host->GetPaceRecord().runLength, 1) << "the pace tracker counted the key";
        // Each pass closes its host so the next Open builds a fresh host and session.
        CloseHosts();
    }
}

TEST_F(FarOffHostTest, KeysBySessionStatePauseAndRace)
{
    enum class Session { kRunning, kEnded, kNone };
    struct Case {
        const char* name;
        uint8_t key;  // 0: the next character of the text
        Session session;
        bool paused;
        bool raceOver;
        bool taken;
        int advance;       // the session's position
        int typedTiles;    // tiles the voyage added to its lower row
        bool pauseQueued;  // the pause dialog
        bool paceWritten;
    };
    // Read across: while running, any printable key, wrong ones, a blank and Enter included,
    // advances the session by one and adds a tile; Esc is refused but queues the pause dialog;
    // Backspace does nothing. An ended session swallows every key and still writes the pace. With
    // no session, while paused or after the race, keys are refused, and Esc queues the pause
    // except while paused.
    const Case cases[] = {
        {"letter", 0, Session::kRunning, false, false, true, 1, 1, false, true},
        {"wrong letter", '#', Session::kRunning, false, false, true, 1, 1, false, true},
        {"space for a letter", ' ', Session::kRunning, false, false, true, 1, 1, false, true},
        {"Enter for a letter", '\r', Session::kRunning, false, false, true, 1, 1, false, true},
        {"Esc", 27, Session::kRunning, false, false, false, 0, 0, true, false},
        {"Backspace", 8, Session::kRunning, false, false, false, 0, 0, false, false},
        {"letter, ended", 0, Session::kEnded, false, false, true, 0, 0, false, true},
        {"Esc, ended", 27, Session::kEnded, false, false, true, 0, 0, true, true},
        {"letter, no session", 0, Session::kNone, false, false, false, 0, 0, false, false},
        {"Esc, no session", 27, Session::kNone, false, false, false, 0, 0, true, false},
        {"letter, paused", 0, Session::kRunning, true, false, false, 0, 0, false, false},
        {"Esc, paused", 27, Session::kRunning, true, false, false, 0, 0, false, false},
        {"letter, race over", 0, Session::kRunning, false, true, false, 0, 0, false, false},
        {"Esc, race over", 27, Session::kRunning, false, true, false, 0, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarOffGame* host = Open();
        KFarOffGame* game = host->GetFarOffGame();
        ASSERT_NE(game, nullptr);
        CClsRmBase* session = host->GetSession();
        const std::string text = Str(session->GetText());
        if (c.session == Session::kEnded)
            session->SetEnded();
        if (c.paused)
            host->PauseGame("faroff");
        RunQueue();
        // One correct key starts the voyage; a drop of 250 and a single 20 ms update then put the
        // race over.
        if (c.raceOver) {
            game->OnCorrectKey("x");
            game->GetBlimp()->SetDrop(250.0f);
            game->Update(game->GetElapsedTime() + 20);
            ASSERT_TRUE(game->IsRaceOver());
        }
        const size_t pieces = game->GetPieces().size();
        const int position = session->GetPosition();
        // Position and pieces are read before the key so the expectations compare differences.
        const uint8_t key = c.key != 0 ? c.key : static_cast<uint8_t>(text[static_cast<size_t>(position)]);
        // After the end dialog the session pointer is dropped, so its position is not checked for
        // this case.
        if (c.session == Session::kNone) {
            // The end dialog lets the session go.
            host->ShowEndDialog();
            RunQueue();
            session = nullptr;
        }
        // A sentinel pace: any value other than 99 afterwards means the host wrote the pace for
        // this key.
        game->SetPace(99);
        EXPECT_EQ(host->OnChar(key), c.taken);
        if (session != nullptr) {
            EXPECT_EQ(session->GetPosition() - position, c.advance);
        }
        // Each typed tile adds two pieces to the voyage.
        EXPECT_EQ(game->GetPieces().size() - pieces, 2u * static_cast<size_t>(c.typedTiles));
        EXPECT_EQ(game->GetPace() != 99, c.paceWritten);
        // RunQueue drains the queued commands, so the pause dialog is seen only if this key queued
        // it.
        EXPECT_EQ(RunQueue().find("pausegame.lua|faroff|") != std::string::npos, c.pauseQueued);
        CloseHosts();
    }
}

TEST_F(FarOffHostTest, ThePaceFromTimedKeysAndTheTimer)
{
    struct Case {
        const char* name;
        std::vector<uint32_t> gaps;  // ms before each key
        bool tick;                   // a timer turn after the keys
        int32_t pace;
    };
    // Twenty keys 200 ms apart set the rhythm the last gap is judged against.
    const std::vector<uint32_t> steady(20, 200);
    auto with = [&](uint32_t last) {
        std::vector<uint32_t> gaps = steady;
        gaps.push_back(last);
        return gaps;
    };
    // Against the steady 200 ms rhythm, a last gap of 400 ms gives pace -1, a gap of 0 gives +1,
    // and a wait of over a second with no key gives -10 on the timer.
    const Case cases[] = {
        {"steady", steady, false, 0},
        {"one key 200 ms late", with(400), false, -1},
        {"one key at once", with(0), false, 1},
        {"a gap over a second, then a tick", steady, true, -10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FarOffGame* host = Open();
        // A text long enough for the 21 keys of the longest case.
        host->GetSession()->SetText("the quick brown fox jumps over the lazy dog again and again");
        KFarOffGame* game = host->GetFarOffGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        size_t at = 0;
        for (const uint32_t gap : c.gaps) {
            Wait(gap);
            ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[at++])));
        }
        // The pace is still 0 after the keys, so the -10 can only come from the timer turn that
        // CheckEnd(200) makes.
        if (c.tick) {
            EXPECT_EQ(game->GetPace(), 0);
            Wait(1100);
            host->CheckEnd(200);
        }
        EXPECT_EQ(game->GetPace(), c.pace);
        CloseHosts();
    }
}

TEST_F(FarOffHostTest, TheSessionsGradeDecidesTheRace)
{
    // Grades 0 to 3 under both endings; grades above 1 make the airship finish, the others make it
    // fall.
    for (const bool wholeText : {false, true}) {
        for (const int g : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(g) + (wholeText ? " whole text" : " short"));
            grade = g;
            FarOffGame* host = Open();
            KFarOffGame* game = host->GetFarOffGame();
            ASSERT_NE(game, nullptr);
            const std::string text = Str(host->GetSession()->GetText());
            ASSERT_TRUE(TypeToEnd(*host, text, wholeText ? End::kWholeText : End::kShort));
            EXPECT_TRUE(host->IsEnded());
            EXPECT_EQ(game->GetBlimp()->IsFinishing(), g > 1);
            EXPECT_EQ(game->GetBlimp()->IsFalling(), g <= 1);
            // The voyage heard the last key after the race's outcome.
            EXPECT_EQ(Str(game->GetTypedTiles().back()->GetText()), std::string(1, wholeText ? text.back() : text[0]));
            // The session is over: a later key is swallowed, the pace still written.
            game->SetPace(99);
            EXPECT_TRUE(host->OnChar('x'));
            EXPECT_NE(game->GetPace(), 99);
            // No dialog until the voyage is finished; then the session's result.
            host->CheckEnd(200);
            EXPECT_EQ(RunQueue(), "");
            // Pulling the east land to -200 and one update finishes the voyage, after which
            // CheckEnd queues the end dialog.
            game->GetEastLand()->SetBase(-200.0f);
            game->Update(game->GetElapsedTime() + 20);
            host->CheckEnd(200);
            const std::string dialogs = RunQueue();
            // rfind at position 0 checks that the queued commands start with the end dialog
            // carrying the session's result.
            EXPECT_EQ(dialogs.rfind("scripts/endtypinggame.lua|faroff|#", 0), 0u) << dialogs;
            EXPECT_EQ(dialogs.find("Lost at sea"), std::string::npos);
            // A graded end counts no time-up; the crash test below counts one.
            EXPECT_EQ(TimeUps(), 0);
            CloseHosts();
        }
    }
}

TEST_F(FarOffHostTest, ACrashWhileTheSessionRunsEndsWithTheFailText)
{
    FarOffGame* host = Open();
    KFarOffGame* game = host->GetFarOffGame();
    ASSERT_NE(game, nullptr);
    ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(Str(host->GetSession()->GetText())[0])));
    // A drop of 250 with one update crashes the airship while the session is still running.
    game->GetBlimp()->SetDrop(250.0f);
    game->Update(game->GetElapsedTime() + 20);
    ASSERT_TRUE(game->IsRaceOver());
    EXPECT_FALSE(host->OnChar('a')) << "refused once the race is over";
    // Updates with growing time steps, at most 100, until the voyage's crash splash is finished.
    for (int i = 0; i < 100 && !game->IsFinished(); ++i)
        game->Update(game->GetElapsedTime() + 20 * (i + 2));
    host->CheckEnd(200);
    EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|faroff|#Lost at sea.\nTry again.;");
    EXPECT_EQ(TimeUps(), 1);
    // The crash leaves the lesson with outcome 3.
    EXPECT_EQ(screen.Doc().GetLessonOutcome(), 3);
    // Later ticks queue nothing.
    host->CheckEnd(200);
    EXPECT_EQ(RunQueue(), "");
}

TEST_F(FarOffHostTest, TheMusicByLevelPlaysWhileTheHostLives)
{
    // Levels 3 and -1 fall back to the beginner track.
    for (const auto& [level, music] : std::vector<std::pair<int, std::string>>{
             {0, "beginner"}, {1, "intermediate"}, {2, "advanced"}, {3, "beginner"}, {-1, "beginner"}}) {
        EXPECT_EQ(FarOffGame::MusicForLevel(level), "games/faroff/sfx/" + music + " music.ogg") << level;
    }
    // The learner of the harness is a beginner.
    game_test::SoundLog sounds;
    Open();
    EXPECT_NE(std::find(sounds.lines.begin(), sounds.lines.end(), "play games/faroff/sfx/beginner music.ogg 1001 loop"),
              sounds.lines.end());
    // Cleared so the first line after closing is the host's stop of its track.
    sounds.lines.clear();
    CloseHosts();
    ASSERT_FALSE(sounds.lines.empty());
    EXPECT_EQ(sounds.lines.front(), "stop all games/faroff/sfx/beginner music.ogg 1001");
}

}  // namespace
