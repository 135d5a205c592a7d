// The hosts whose game judges every letter itself, on the game hosts'
// harness (a learner on a small syllabus, real sessions that record what the
// host asks of them): the keys (only the game hears them; Esc only pauses),
// the win and lose ends with their dialogs, and the switch of a ten-key
// user's keyboard for a game played on the standard keyboard.
#include "games/framework/letter_host.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "games/framework/game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;

// A letter game that notes the letters it hears and carries the end flags.
class RecordingLetterGame : public TolvaGames::KGame {
public:
    explicit RecordingLetterGame(std::vector<std::string>& letters) : m_letters(letters) { }
    void OnLetter(const TSharedString& letter) { m_letters.push_back(Str(letter)); }

    bool finished = false;
    bool won = false;
    bool lost = false;

private:
    std::vector<std::string>& m_letters;
};

// A letter host over the recording game, with the rock slide's end check;
// `standardKeyboard` switches a ten-key user's keyboard as the rock slide
// does, and its destructor puts the mode back.
class LetterHost : public BLetterGame {
public:
    LetterHost(const char* type, std::vector<std::string>& letters, bool standardKeyboard = false)
        : BLetterGame(*FindGameHostRow(type)), m_standardKeyboard(standardKeyboard)
    {
        ResetSession();
        if (m_standardKeyboard)
            SwitchToStandardKeyboard();
        StartSession();
        TakeHostFocus();
        SetGame(std::make_unique<RecordingLetterGame>(letters));
    }
    ~LetterHost() override
    {
        if (m_standardKeyboard)
            RestoreTypingMode();
    }
    RecordingLetterGame* Game() const { return static_cast<RecordingLetterGame*>(m_pGame); }
    bool OnTimer() override
    {
        if (Game() != nullptr && Game()->finished && Game()->won)
            ShowWinDialog();
        else if (Game() != nullptr && Game()->lost)
            ShowLoseDialog();
        return true;
    }
    // The road trip's end check keeps a lose text of its game's.
    void SetLoseText(const char* text) { m_strEndText = text; }
    using BGameWindow::EndGame;

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override
    {
        static_cast<RecordingLetterGame&>(game).OnLetter(letter);
    }

private:
    bool m_standardKeyboard;
};

class LetterHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    LetterHostTest()
        : HostRig({{"games_creature_text_win", "\nYou cleared the road!\nWell done."},
                   {"games_creature_text_lose", "\nThe rocks won't stop.\nTry again."},
                   {"games_roadtrip_text_win", "\nYou're home.\nWell done."}})
    {
    }

    LetterHost* Open(const char* type = "RockSlideGame", bool standardKeyboard = false)
    {
        LetterHost* host = layer->AttachChild(std::make_unique<LetterHost>(type, letters, standardKeyboard), false);
        host->PostInit(MapStyle());
        return host;
    }
    void Close()
    {
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
    int Count(const std::string& call) const
    {
        return static_cast<int>(std::count(screen.runs.calls.begin(), screen.runs.calls.end(), call));
    }

    std::vector<std::string> letters;
};

// --- Keys -----------------------------------------------------------------------------

TEST_F(LetterHostTest, OnlyTheGameHearsTheKeysAndEscOnlyPauses)
{
    enum class Session { Running, Ended, None };
    struct Key {
        int key;
        const char* letter;  // what the game hears of it; null: nothing
    };
    // Enter reaches the game as it is, never as a blank.
    const Key keys[] = {{'a', "a"}, {'A', "A"},    {' ', " "},   {13, "\r"},
                        {10, "\n"}, {27, nullptr}, {8, nullptr}, {0xE9, "\xE9"}};
    for (const Key& k : keys) {
        for (Session session : {Session::Running, Session::Ended, Session::None}) {
            for (bool paused : {false, true}) {
                SCOPED_TRACE("key " + std::to_string(k.key) + " session " + std::to_string(static_cast<int>(session)) +
                             (paused ? " paused" : ""));
                LetterHost* host = Open();
                ASSERT_NE(host->GetSession(), nullptr);
                CClsRmBase* run = host->GetSession();
                if (session == Session::Ended)
                    run->SetEnded();
                if (session == Session::None)
                    host->EndGame(nullptr);
                if (paused)
                    host->PauseGame("before");
                RunQueue();
                screen.runs.calls.clear();
                letters.clear();
                const int position = session == Session::None ? 0 : run->GetPosition();

                const bool esc = k.key == 27;
                const bool refused = paused || k.key == 8 || (session == Session::None && !esc);
                EXPECT_EQ(host->OnChar(static_cast<uint8_t>(k.key)), !refused);
                const bool heard = !refused && k.letter != nullptr;
                EXPECT_EQ(letters, heard ? std::vector<std::string>{k.letter} : std::vector<std::string>{});
                EXPECT_TRUE(screen.runs.calls.empty()) << "the session never sees a key: " << screen.runs.calls[0];
                if (session != Session::None) {
                    EXPECT_EQ(run->GetPosition(), position);
                    EXPECT_TRUE(run->GetKeyLog().empty());
                    EXPECT_TRUE(run->GetTypedLog().IsEmpty());
                }
                EXPECT_EQ(RunQueue(), esc && !paused ? "scripts/pausegame.lua|rockslide|;" : "");
                EXPECT_EQ(host->IsPaused(), paused || esc);
                Close();
            }
        }
    }
    EXPECT_EQ(screen.runs.alive, 0);
}

TEST_F(LetterHostTest, ResumeGameLetsLettersThroughAgain)
{
    LetterHost* host = Open("BubbleGame");
    ASSERT_TRUE(host->OnChar(27));
    EXPECT_FALSE(host->OnChar('q'));
    screen.Lua("ResumeGame()");
    EXPECT_TRUE(host->OnChar('q'));
    EXPECT_EQ(letters, std::vector<std::string>{"q"});
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|bubblepop|;");
}

// --- Ends -----------------------------------------------------------------------------

TEST_F(LetterHostTest, EachEndActsOnceWithTheHostsText)
{
    enum class End { kWin, kLose, kLoseWithCheckText };
    struct Case {
        const char* type;
        End end;
        const char* dialog;
    } const cases[] = {
        {"RockSlideGame", End::kWin, "scripts/endtypinggame.lua|rockslide|#You cleared the road!\nWell done.;"},
        {"RockSlideGame", End::kLose, "scripts/endtypinggame.lua|rockslide|#The rocks won't stop.\nTry again.;"},
        {"BubbleGame", End::kWin, "scripts/endtypinggame.lua|bubblepop|#You cleared the road!\nWell done.;"},
        {"RoadTripGame", End::kWin, "scripts/endtypinggame.lua|roadtrip|#You're home.\nWell done.;"},
        // The road trip's lose text is its game's, kept as the check set it.
        {"RoadTripGame", End::kLoseWithCheckText,
         "scripts/endtypinggame.lua|roadtrip|#\"Out of gas\" - that's\nthe end.;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " end " + std::to_string(static_cast<int>(c.end)));
        screen.Doc().SetLessonOutcome(0);
        LetterHost* host = Open(c.type);
        ASSERT_TRUE(host->OnChar('a'));
        RunQueue();
        screen.runs.calls.clear();
        switch (c.end) {
        case End::kWin:
            host->ShowWinDialog();
            break;
        case End::kLose:
            host->ShowLoseDialog();
            break;
        case End::kLoseWithCheckText:
            host->SetLoseText("\"Out of gas\" - that's\nthe end.");
            host->ShowLoseDialog();
            break;
        }
        EXPECT_EQ(host->GetSession(), nullptr) << "released";
        EXPECT_TRUE(host->IsEnded());
        EXPECT_EQ(screen.runs.alive, 0);
        // A second call and later ticks, with every flag raised, do nothing.
        host->ShowWinDialog();
        host->ShowLoseDialog();
        host->Game()->finished = host->Game()->won = host->Game()->lost = true;
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), c.dialog);
        EXPECT_EQ(screen.Doc().GetLessonOutcome(), 3);
        EXPECT_EQ(Count("TimeUp"), 1);
        EXPECT_FALSE(host->OnChar('a')) << "no session, no letter";
        Close();
    }
}

TEST_F(LetterHostTest, TheTimerEndsByTheGamesFlags)
{
    struct Case {
        bool finished;
        bool won;
        bool lost;
        const char* body;  // null: no end yet
    } const cases[] = {
        {true, true, false, "You cleared the road!\nWell done."},
        {false, false, true, "The rocks won't stop.\nTry again."},
        {true, false, true, "The rocks won't stop.\nTry again."},
        // Finished, neither won nor lost: the next tick tests again.
        {true, false, false, nullptr},
        {false, true, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.finished) + std::to_string(c.won) + std::to_string(c.lost));
        LetterHost* host = Open();
        host->Game()->finished = c.finished;
        host->Game()->won = c.won;
        host->Game()->lost = c.lost;
        host->OnTimer();
        EXPECT_EQ(RunQueue(),
                  c.body == nullptr ? "" : "scripts/endtypinggame.lua|rockslide|#" + std::string(c.body) + ";");
        EXPECT_EQ(host->GetSession() == nullptr, c.body != nullptr);
        Close();
    }
}

// --- The keyboard-mode switch ---------------------------------------------------------

TEST_F(LetterHostTest, AStandardKeyboardGamePutsBackOnlyWhatWasSwitched)
{
    enum class User { kTenKey, kStandard, kKeptByGamesHallCheckout };
    struct Case {
        User user;
        int modeDuring;  // the settings' mode while the game runs
        int modeAfter;   // the document's mode once the host is gone
    } const cases[] = {
        {User::kTenKey, 0, 1},
        {User::kStandard, 0, 0},
        // A games-hall checkout kept the standard mode and switched to
        // ten-key: the kept mode comes back and is forgotten.
        {User::kKeptByGamesHallCheckout, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.user));
        CTolvaDoc& doc = screen.Doc();
        doc.SetMode(c.user == User::kTenKey ? 1 : 0);
        if (c.user == User::kKeptByGamesHallCheckout) {
            CLessonRecord hallLesson;
            hallLesson.SetupGameHallLesson(8, doc, 1);
            ASSERT_EQ(doc.GetKeptMode(), 0);
            ASSERT_EQ(doc.GetMode(), 1);
        }
        const int profileMode = doc.GetProfile().GetMode();
        doc.SetResultFlag(true);

        LetterHost* host = Open("RockSlideGame", true);
        EXPECT_EQ(doc.GetSettings().GetMode(), c.modeDuring);
        EXPECT_EQ(doc.GetProfile().GetMode(), profileMode) << "the settings alone switch";
        EXPECT_EQ(host->GetTypingMode(), profileMode) << "the mode read stays the user's";
        host->Game()->finished = host->Game()->won = true;
        host->OnTimer();
        RunQueue();
        EXPECT_EQ(doc.GetSettings().GetMode(), c.modeDuring) << "until the host is gone";
        Close();

        EXPECT_EQ(doc.GetMode(), c.modeAfter);
        EXPECT_EQ(doc.GetProfile().GetMode(), c.modeAfter);
        EXPECT_EQ(doc.GetKeptMode(), -1);
        // Nothing switched back for the document as a whole when the host
        // only undid its own switch: the result flag stays.
        EXPECT_EQ(doc.GetResultFlag(), c.user != User::kKeptByGamesHallCheckout);
    }
}

TEST_F(LetterHostTest, AHostWithoutTheSwitchLeavesAKeptModeAlone)
{
    CTolvaDoc& doc = screen.Doc();
    doc.SetModeKeepingPrevious(1);
    Open("BubbleGame");
    EXPECT_EQ(doc.GetSettings().GetMode(), 1);
    Close();
    EXPECT_EQ(doc.GetMode(), 1);
    EXPECT_EQ(doc.GetKeptMode(), 0);
}

TEST_F(LetterHostTest, DestructionWithoutTheApplicationStateChangesNothing)
{
    screen.Doc().SetMode(1);
    LetterHost* host = Open("RockSlideGame", true);
    host->Game()->lost = true;
    host->OnTimer();
    RunQueue();
    ASSERT_EQ(host->GetSession(), nullptr);
    // The application goes first, as at shutdown; the host must not reach
    // its freed document.
    CAppState::Destroy();
    ASSERT_EQ(CAppState::GetExisting(), nullptr);
    Close();
    EXPECT_EQ(CAppState::GetExisting(), nullptr);
}

}  // namespace
