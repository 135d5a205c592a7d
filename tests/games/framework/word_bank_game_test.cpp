// The hosts of the games where the player picks the next word from a bank,
// on the game hosts' harness (a learner on a small syllabus, real sessions
// that note the calls made of them) with a recording game that picks from a
// fixed bank: the session's text as words are picked, the construction, the
// keys (the game first, then the session; the blanks after a word are no
// text to type) and the ends of the catering and creature rows.
#include "games/framework/word_bank_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"

namespace {

using lesson_test::Str;

// A game with a fixed bank: a letter typed while the session waits in the
// blanks after a word picks the bank's word of that first letter.
class RecordingBankGame : public TolvaGames::KGame {
public:
    // The letters vector belongs to the fixture, so it outlives every host and game opened in a
    // test.
    RecordingBankGame(BWordBankGame& host, std::vector<std::string>& letters) : m_host(host), m_letters(letters) { }
    // Every letter is recorded before anything else, even one that picks nothing. A word is picked
    // only while a session exists and expects a blank, which means a fresh session or a word typed
    // to its end. The three words start with different letters, so at most one matches; a letter
    // such as "x" or "s" picks nothing.
    void OnLetter(const TSharedString& letter)
    {
        m_letters.push_back(Str(letter));
        CClsRmBase* session = m_host.GetSession();
        if (session == nullptr || Str(session->GetExpectedCharText()) != " ")
            return;
        for (const char* word : {"jsk", "fad", "lds"}) {
            if (word[0] == letter.CStr()[0])
                m_host.SetWordBankText(word);
        }
    }

    // The factory passed to BuildHost fills bank and goal. Tests set done, won and timedOut to
    // steer the host's IsGameDone, IsGameWon and GetLoseTextKey overrides.
    std::string bank;
    int32_t goal = -1;
    bool done = false;
    bool won = false;
    bool timedOut = false;

private:
    BWordBankGame& m_host;
    std::vector<std::string>& m_letters;
};

// The catering row waits for its game; the creature row ends at once when
// the session ends on a key and takes its lose text by the game's time-out.
class BankHost : public BWordBankHost {
public:
    // The row found for the type name supplies settings such as pauseName and endName, which the
    // expected script calls use. m_creature is set before BuildHost because the music path passed
    // to it depends on it.
    BankHost(const char* type, std::vector<std::string>& letters) : BWordBankHost(*FindGameHostRow(type))
    {
        m_creature = std::string(type) == "CreatureGame";
        BuildHost(
            [this, &letters](const TSharedString& bank, int32_t goal) {
                auto game = std::make_unique<RecordingBankGame>(*this, letters);
                game->bank = Str(bank);
                game->goal = goal;
                return game;
            },
            m_creature ? "games/creature/sfx/Dnagame.ogg" : "games/catering/sfx/Cateringloop.ogg");
    }
    // The cast holds because the only factory this host is given makes RecordingBankGame. It can
    // be null, which is why the tests assert on it first.
    RecordingBankGame* Game() const { return static_cast<RecordingBankGame*>(m_pGame); }

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override
    {
        static_cast<RecordingBankGame&>(game).OnLetter(letter);
    }
    bool IsGameDone(TolvaGames::KGame& game) override { return static_cast<RecordingBankGame&>(game).done; }
    bool IsGameWon(TolvaGames::KGame& game) override { return static_cast<RecordingBankGame&>(game).won; }
    // The catering host returns no key, so its dialog shows the session's result. The creature
    // host picks the fail text on a time-out and the error text otherwise.
    const char* GetLoseTextKey(TolvaGames::KGame& game) override
    {
        if (!m_creature)
            return nullptr;
        return static_cast<RecordingBankGame&>(game).timedOut ? "games_fail_text" : "games_creature_text_lose";
    }
    bool EndsWhenTheSessionEnds() const override { return m_creature; }

private:
    bool m_creature = false;
};

class WordBankTest : public ::testing::Test, protected host_test::HostRig {
protected:
    // Both texts begin with a line break that the dialog bodies expected in EachEndQueuesOneDialog
    // do not carry.
    WordBankTest()
        : HostRig({{"games_fail_text", "\nOut of time.\nTry again."},
                   {"games_creature_text_lose", "\nToo many errors.\nTry again."}})
    {
    }

    // Skipping PostInit leaves the session ended (see TheGameGetsTheBankAndTheSessionStartsEmpty).
    // A limit of 255 errors keeps wrong keys and blanks from ending a lesson, except where
    // EachEndQueuesOneDialog lowers it to 0 to force an end.
    BankHost* Open(const char* type, bool postInit = true)
    {
        BankHost* host = layer->AttachChild(std::make_unique<BankHost>(type, letters), false);
        if (postInit)
            host->PostInit(MapStyle());
        if (host->GetLessonRecord() != nullptr)
            host->GetLessonRecord()->SetMaxErrors(255);
        return host;
    }
    // Deletions are flushed so each host is really gone before the next Open; the final check that
    // no runs stay alive depends on this.
    void Close()
    {
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
    // Types the keys as characters; false when one was refused.
    static bool Type(BankHost& host, const std::string& keys)
    {
        bool taken = true;
        // OnChar is on the left of &&, so every key is still sent after one is refused.
        for (char c : keys)
            taken = host.OnChar(static_cast<uint8_t>(c)) && taken;
        return taken;
    }
    // Counts exact matches among the calls the real sessions noted.
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(screen.runs.calls.begin(), screen.runs.calls.end(), call));
    }

    std::vector<std::string> letters;
};

// --- The session's text -----------------------------------------------------------------

TEST_F(WordBankTest, EachPickBecomesTheSessionsCurrentWord)
{
    BankHost* host = Open("CateringGame");
    CClsRmBase& session = *host->GetSession();
    EXPECT_EQ(Str(session.GetText()), std::string(22, ' '));

    // A pick replaces the 22 starting blanks with the picked word followed by 12 blanks.
    host->SetWordBankText("fads");
    EXPECT_EQ(Str(session.GetText()), "fads" + std::string(12, ' '));
    EXPECT_EQ(session.GetPosition(), 0);
    ASSERT_TRUE(Type(*host, "fads"));

    // Blanks typed past a word count as errors and leave the position.
    ASSERT_TRUE(Type(*host, "  "));
    // Four letters typed and two blanks refused as errors leave the position at 4.
    EXPECT_EQ(session.GetPosition(), 4);
    host->SetWordBankText("jkl");
    ASSERT_TRUE(Type(*host, "jkl"));
    const int errors = session.GetErrorCount();
    const int keystrokes = session.GetKeystrokeCount();
    const size_t logged = session.GetKeyLog().size();

    // The third pick appends "sad" after the words already picked and keeps 12 trailing blanks.
    // The position stays at 7, and picking changes no error, keystroke or key-log count.
    host->SetWordBankText("sad");
    EXPECT_EQ(Str(session.GetText()), "fadsjklsad" + std::string(12, ' '));
    EXPECT_EQ(session.GetPosition(), 7);
    EXPECT_EQ(session.GetErrorCount(), errors);
    EXPECT_EQ(session.GetKeystrokeCount(), keystrokes);
    EXPECT_EQ(session.GetKeyLog().size(), logged);
}

TEST_F(WordBankTest, WithoutASessionTheBankWritesNothing)
{
    BankHost* host = Open("CateringGame");
    // The lose dialog, once the queue runs, removes the session. Later bank writes neither fail
    // nor create a new session.
    host->ShowLoseDialog();
    RunQueue();
    ASSERT_EQ(host->GetSession(), nullptr);
    host->SetWordBankText("fad");
    host->ClearWordBankText();
    EXPECT_EQ(host->GetSession(), nullptr);
    EXPECT_TRUE(host->IsKindOf(BWordBankGame::GetClassId()));
    EXPECT_TRUE(host->IsKindOf(BGameWindow::GetClassId()));
}

// --- Construction -----------------------------------------------------------------------

TEST_F(WordBankTest, TheGameGetsTheBankAndTheSessionStartsEmpty)
{
    for (const char* type : {"CateringGame", "CreatureGame"}) {
        SCOPED_TRACE(type);
        game_test::SoundLog sounds;
        // Stop-on-error is cleared first so the check below shows that building the host turns it
        // back on.
        Current().SetStopOnError(false);
        BankHost* host = Open(type, false);
        ASSERT_NE(host->GetSession(), nullptr);
        ASSERT_NE(host->Game(), nullptr);
        EXPECT_FALSE(host->Game()->bank.empty());
        EXPECT_NE(host->Game()->bank, std::string(22, ' '));
        EXPECT_EQ(host->Game()->goal, host->GetLessonRecord()->GetSpeedGoal());
        EXPECT_TRUE(Current().IsStopOnError());
        EXPECT_EQ(Str(host->GetSession()->GetText()), std::string(22, ' '));
        EXPECT_EQ(host->GetSession()->GetState(), CClsRmBase::kStateEnded) << "no key until PostInit";
        const std::string music = std::string(type) == "CreatureGame" ? "games/creature/sfx/Dnagame.ogg"
                                                                      : "games/catering/sfx/Cateringloop.ogg";
        // No music file in the fixture: nothing plays, nothing to stop.
        EXPECT_EQ(sounds.lines, std::vector<std::string>{"missing " + music + " 1001"});
        Close();
        EXPECT_EQ(sounds.lines.size(), 1u);
    }
}

// --- Keys -----------------------------------------------------------------------------

TEST_F(WordBankTest, TheGameHearsTheLetterBeforeTheSessionJudgesIt)
{
    enum class Session { Running, Ended, None };
    enum class Before { kNothing, kWordPicked, kWordTyped };
    struct Case {
        const char* what;
        Before before;
        std::string keys;
        int position;  // after the keys, on a running session
        int errors;
    };
    // "jsk" is picked by its "j"; the session then waits at its "s".
    const Case cases[] = {
        {"picking letter", Before::kNothing, "j", 1, 0},
        {"letter mid-word", Before::kWordPicked, "s", 2, 0},
        {"wrong letter", Before::kWordPicked, "x", 1, 1},
        {"blank after a word", Before::kWordTyped, " ", 3, 1},
        {"twelve blanks", Before::kWordTyped, std::string(12, ' '), 3, 12},
        {"Enter", Before::kWordTyped, "\r", 3, 1},
        {"Esc", Before::kWordPicked, "\x1b", 1, 0},
        {"Backspace", Before::kWordPicked, "\b", 1, 0},
    };
    // All 96 combinations open a fresh host: both games, each case, a running, ended or removed
    // session, and paused or not.
    for (const char* type : {"CateringGame", "CreatureGame"}) {
        for (const Case& c : cases) {
            for (Session session : {Session::Running, Session::Ended, Session::None}) {
                for (bool paused : {false, true}) {
                    SCOPED_TRACE(std::string(type) + " " + c.what + " session " +
                                 std::to_string(static_cast<int>(session)) + (paused ? " paused" : ""));
                    BankHost* host = Open(type);
                    CClsRmBase* run = host->GetSession();
                    ASSERT_NE(run, nullptr);
                    // The setup keys are typed while the session still runs, before it is ended or
                    // removed, so "j" picks "jsk".
                    if (c.before != Before::kNothing) {
                        ASSERT_TRUE(Type(*host, c.before == Before::kWordPicked ? "j" : "jsk"));
                    }
                    const int position = run->GetPosition();
                    if (session == Session::Ended)
                        run->SetEnded();
                    if (session == Session::None) {
                        host->ShowLoseDialog();
                        run = nullptr;
                    }
                    if (paused)
                        host->PauseGame("before");
                    RunQueue();
                    // Letters from the setup keys are cleared, so only the case's own keys are
                    // compared.
                    letters.clear();

                    const bool esc = c.keys == "\x1b";
                    const bool backspace = c.keys == "\b";
                    // Pausing and Backspace refuse every key. Without a session every key but Esc
                    // is refused.
                    const bool refused = paused || backspace || (session == Session::None && !esc);
                    EXPECT_EQ(Type(*host, c.keys), !refused);
                    // Only a running session passes keys to the game, and Esc never reaches it.
                    // Enter reaches the game as a blank.
                    const bool heard = !refused && !esc && session == Session::Running;
                    std::vector<std::string> expected;
                    if (heard) {
                        for (char key : c.keys)
                            expected.push_back(key == '\r' ? " " : std::string(1, key));
                    }
                    EXPECT_EQ(letters, expected);
                    if (run != nullptr) {
                        const bool judged = heard && session == Session::Running;
                        EXPECT_EQ(run->GetPosition(), judged ? c.position : position);
                        EXPECT_EQ(run->GetErrorCount(), judged ? c.errors : 0);
                        EXPECT_EQ(run->GetState(),
                                  session == Session::Running ? CClsRmBase::kStateRunning : CClsRmBase::kStateEnded)
                            << "blanks never type the lesson to its end";
                    }
                    // Esc queues the pause script with the row's pauseName whenever the game is
                    // not paused, even if the session has ended or is gone.
                    EXPECT_EQ(RunQueue(), esc && !paused ? "scripts/pausegame.lua|" +
                                                               std::string(FindGameHostRow(type)->pauseName) + "|;"
                                                         : "");
                    Close();
                }
            }
        }
    }
}

// --- Ends -----------------------------------------------------------------------------

TEST_F(WordBankTest, EachEndQueuesOneDialog)
{
    enum class End { kWon, kTimedOut, kLostByErrors, kSessionEndedOnAKey };
    struct Case {
        const char* type;
        End end;
        const char* body;  // null: the session's result
        bool timeUp;       // outcome 3 and TimeUp: the game ended by itself
        bool atOnce;       // the dialog comes with the key, before the game is done
    } const cases[] = {
        {"CateringGame", End::kWon, nullptr, true, false},
        {"CateringGame", End::kTimedOut, nullptr, true, false},
        {"CateringGame", End::kLostByErrors, nullptr, true, false},
        {"CateringGame", End::kSessionEndedOnAKey, nullptr, false, false},
        {"CreatureGame", End::kWon, nullptr, true, false},
        {"CreatureGame", End::kTimedOut, "Out of time.\nTry again.", true, false},
        {"CreatureGame", End::kLostByErrors, "Too many errors.\nTry again.", true, false},
        {"CreatureGame", End::kSessionEndedOnAKey, nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " end " + std::to_string(static_cast<int>(c.end)));
        // The outcome is reset for each case so that an outcome of 3 can only come from this host.
        screen.Doc().SetLessonOutcome(0);
        BankHost* host = Open(c.type);
        ASSERT_TRUE(Type(*host, "jsk"));
        RecordingBankGame& game = *host->Game();
        screen.runs.calls.clear();
        std::string queued;
        // With the error limit at 0, the wrong "x" ends the session. The creature host queues its
        // dialog with that key, while the catering host waits for its game.
        if (c.end == End::kSessionEndedOnAKey) {
            // The lesson's own error limit.
            host->GetLessonRecord()->SetMaxErrors(0);
            ASSERT_TRUE(Type(*host, "x"));
            queued = RunQueue();
            EXPECT_EQ(queued.empty(), !c.atOnce);
        }
        host->OnTimer();
        EXPECT_EQ(RunQueue(), "") << "nothing before the game is done";
        game.done = true;
        game.won = c.end == End::kWon;
        game.timedOut = c.end == End::kTimedOut;
        // Three more ticks and both explicit dialog calls still add no second script to the single
        // one expected.
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE(host->OnTimer());
        host->ShowWinDialog();
        host->ShowLoseDialog();
        queued += RunQueue();

        // With no fixed body, the expected body is the host's end text, which must not be empty.
        std::string body = c.body != nullptr ? c.body : Str(host->GetEndText());
        EXPECT_EQ(queued,
                  "scripts/endtypinggame.lua|" + std::string(FindGameHostRow(c.type)->endName) + "|#" + body + ";");
        if (c.body == nullptr) {
            EXPECT_FALSE(body.empty()) << "the session's result";
        }
        EXPECT_EQ(host->GetSession(), nullptr);
        EXPECT_TRUE(host->IsEnded());
        // Outcome 3 and one TimeUp call appear only when the game ended by itself, never when the
        // session ended on a key.
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        EXPECT_EQ(Count("TimeUp"), c.timeUp ? 1 : 0);
        Close();
    }
    // Every session made across the cases has been destroyed by the end.
    EXPECT_EQ(screen.runs.alive, 0);
}

}  // namespace
