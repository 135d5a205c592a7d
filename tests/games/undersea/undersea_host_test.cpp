// The undersea game's host on the lesson window's harness (a learner on a
// small syllabus, sessions that record what the host asks of them): the
// window type, its PostInit (the arrows of the screen, the keyboard of its
// own, the session's text doubled when short and lower-cased), the arrows
// hidden by every key, and its ends (the session ended on a key; the game
// finished by itself, won or lost), each with one end dialog however many
// ticks follow.
#include "games/undersea/undersea_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "games/undersea/undersea_game.h"
#include "tests/games/harness/host_test_support.h"
#include "tests/games/undersea/recording_keyboard.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/cls_rm_base.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "ui/button.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;

using undersea_test::RecordingKeyboard;

// Names the window, gives it a 64 x 64 size so that a hidden one reads as 0 wide, and returns the
// pointer while the parent owns the window.
template <class T> T* Named(TWindow* parent, std::unique_ptr<T> window, const char* name)
{
    window->SetName(name);
    window->SetSize(64, 64);
    return parent->AttachChild(std::move(window), false);
}

class UnderseaHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    // The two end texts the dialogs show. Each starts with a line feed, which the host drops.
    UnderseaHostTest()
        : HostRig({{"games_creature_text_win", "\nWell done!\nYou made it."},
                   {"games_karaoke_lose", "\nThe song is not over.\nTry again."}})
    {
    }

    // The host as a script makes it, by its window type name; `prepare`
    // runs before its PostInit (the screen's windows, the session's text).
    template <class Prepare> UnderseaGame* Open(Prepare prepare)
    {
        // Looked up by the name a script uses; a missing type fails the test and gives null.
        const TWindowCreator create = screen.rig.ui.manager->FindWindowType("UnderseaGame");
        EXPECT_NE(create, nullptr);
        if (create == nullptr)
            return nullptr;
        std::unique_ptr<TWindow> window = create();
        EXPECT_TRUE(window->IsKindOf(UnderseaGame::GetClassId()));
        EXPECT_TRUE(window->IsKindOf(BGameWindow::GetClassId()));
        // Safe to cast only after the IsKindOf checks above; the layer takes ownership.
        auto* host = layer->AttachChild(std::unique_ptr<UnderseaGame>(static_cast<UnderseaGame*>(window.release())),
                                        false);
        EXPECT_EQ(host->GetGame(), nullptr) << "made in PostInit";
        // The screen's windows and the session's text must exist before PostInit, which looks them
        // up.
        prepare(*host);
        host->PostInit(MapStyle());
        return host;
    }
    UnderseaGame* Open()
    {
        return Open([](UnderseaGame&) {});
    }
    void Close()
    {
        // Cleared so that TimeUps counts only the next case's calls.
        screen.runs.calls.clear();
        layer->DeleteChildren();
        screen.rig.ui.manager->FlushDeletions();
    }
    // How many TimeUp calls the session was asked for.
    int TimeUps() const
    {
        int count = 0;
        for (const std::string& call : screen.runs.calls)
            count += call == "TimeUp";
        return count;
    }
};

TEST_F(UnderseaHostTest, PostInitDoublesAShortTextInLowerCase)
{
    // 20 + 29 = 49 characters, the longest text that gets doubled; text50 is one over and stays
    // single.
    const std::string text49 = "The Sea Lion Sings: " + std::string(29, 'A');
    const std::string text50 = text49 + "B";
    ASSERT_EQ(text49.size(), 49u);
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {text49, "the sea lion sings: " + std::string(29, 'a') + "the sea lion sings: " + std::string(29, 'a')},
        {text50, "the sea lion sings: " + std::string(29, 'a') + "b"},
        {"Q", "qq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingKeyboard* keyboard = nullptr;
        UnderseaGame* host = Open([&](UnderseaGame& h) {
            h.GetSession()->SetText(TSharedString(c.text.data(), static_cast<int>(c.text.size())));
            // Attached inside the host, so PostInit finds it as the host's keyboard.
            keyboard = Named(&h, std::make_unique<RecordingKeyboard>(), "ukeyboard");
        });
        ASSERT_NE(host->GetSession(), nullptr);
        EXPECT_EQ(Str(host->GetSession()->GetText()), c.expected) << "the session's own text";
        TolvaGames::KUnderseaGame* game = host->GetUnderseaGame();
        ASSERT_NE(game, nullptr);
        EXPECT_EQ(static_cast<TWindow*>(game), static_cast<TWindow*>(host->GetGame()));
        EXPECT_EQ(game->GetParent(), host);
        EXPECT_EQ(game->GetKeyboard(), keyboard);
        // The game shows the hands for the session's first character, already lower-cased.
        EXPECT_EQ(keyboard->shown, c.expected.substr(0, 1)) << "the game's text is the session's";
        EXPECT_TRUE(Current().IsStopOnError());
        EXPECT_EQ(screen.runs.calls.back(), "BeginTyping");
        // The session judges the game's text: its first character is right.
        ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(c.expected[0])));
        EXPECT_TRUE(game->IsStarted());
        Close();
    }
}

TEST_F(UnderseaHostTest, ItFindsTheScreensArrowsAndOnlyItsOwnKeyboard)
{
    enum Arrows { kButtons, kNotButtons, kNone };
    for (Arrows arrows : {kButtons, kNotButtons, kNone}) {
        SCOPED_TRACE(static_cast<int>(arrows));
        TButton* left = nullptr;
        TButton* right = nullptr;
        if (arrows == kButtons) {
            // Only in this case are the arrows buttons, and only then are they found.
            left = Named(layer, std::make_unique<TButton>(), "left_arrow");
            right = Named(layer, std::make_unique<TButton>(), "right_arrow");
        } else if (arrows == kNotButtons) {
            // Windows of the right names that are not buttons are not taken as arrows.
            Named(layer, std::make_unique<TWindow>(), "left_arrow");
            Named(layer, std::make_unique<TWindow>(), "right_arrow");
        }
        // A keyboard of that name outside the host is not the host's.
        Named(layer, std::make_unique<RecordingKeyboard>(), "ukeyboard");
        UnderseaGame* host = Open();
        EXPECT_EQ(host->GetLeftArrow(), left);
        EXPECT_EQ(host->GetRightArrow(), right);
        EXPECT_EQ(host->GetKeyboard(), nullptr);
        ASSERT_NE(host->GetUnderseaGame(), nullptr);
        EXPECT_EQ(host->GetUnderseaGame()->GetKeyboard(), nullptr);
        // Every key hides the arrows, paused or not; a key refused too.
        const std::string text = Str(host->GetSession()->GetText());
        // Esc pauses, is refused, and still hides the arrows, which shrink to 0 x 0.
        EXPECT_FALSE(host->OnChar(27)) << "Esc pauses and is refused";
        EXPECT_TRUE(host->IsPaused());
        if (left != nullptr) {
            EXPECT_EQ(left->GetWidth(), 0);
            EXPECT_EQ(left->GetHeight(), 0);
            EXPECT_EQ(right->GetWidth(), 0);
        }
        // While paused even the right character is refused, and the game does not start.
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
        EXPECT_FALSE(host->GetUnderseaGame()->IsStarted());
        Close();
    }
}

TEST_F(UnderseaHostTest, AnArrowThatAScriptDeletedReadsAsMissing)
{
    TButton* left = Named(layer, std::make_unique<TButton>(), "left_arrow");
    TButton* right = Named(layer, std::make_unique<TButton>(), "right_arrow");
    UnderseaGame* host = Open();
    ASSERT_EQ(host->GetLeftArrow(), left);
    // Removed and deleted as a script would; the host then gets null for that arrow.
    layer->RemoveChild(left);
    screen.rig.ui.manager->DeleteLater(left);
    screen.rig.ui.manager->FlushDeletions();
    EXPECT_EQ(host->GetLeftArrow(), nullptr);
    // Another window in its place is not the arrow.
    TButton* other = Named(layer, std::make_unique<TButton>(), "other");
    EXPECT_EQ(host->GetLeftArrow(), nullptr);
    const std::string text = Str(host->GetSession()->GetText());
    // The key hides the remaining arrow only; the other window keeps its 64 width.
    EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
    EXPECT_EQ(right->GetWidth(), 0);
    EXPECT_EQ(other->GetWidth(), 64);
}

TEST_F(UnderseaHostTest, EachEndQueuesOneDialog)
{
    enum class End { kSessionOnKey, kWon, kLost };
    struct Case {
        End end;
        std::string body;
        // Only a game that ended by itself causes a TimeUp call and lesson outcome 3.
        bool timeUp;  // outcome 3 and TimeUp: the game ended by itself
    } const cases[] = {
        {End::kSessionOnKey, "", false},
        {End::kWon, "Well done!\nYou made it.", true},
        {End::kLost, "The song is not over.\nTry again.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.end));
        // Reset so the outcome check sees only this case's value.
        screen.Doc().SetLessonOutcome(0);
        UnderseaGame* host = Open();
        TolvaGames::KUnderseaGame* game = host->GetUnderseaGame();
        ASSERT_NE(game, nullptr);
        const std::string text = Str(host->GetSession()->GetText());
        std::string body = c.body;
        if (c.end == End::kSessionOnKey) {
            // With endShort set only around this key, the session ends on it.
            endShort = true;
            ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
            endShort = false;
            EXPECT_TRUE(game->m_bFinished) << "the host ends the game";
            ASSERT_NE(host->GetSession(), nullptr) << "kept until the tick";
            // The session's end text with its first line feed dropped.
            body = Str(host->GetEndText());
            EXPECT_EQ(body.find('\n'), body.rfind('\n')) << "the first line feed is gone";
            EXPECT_EQ(RunQueue(), "") << "nothing before the tick";
            // Keys after the end are swallowed.
            EXPECT_TRUE(host->OnChar(static_cast<uint8_t>(text[1])));
        } else {
            ASSERT_TRUE(host->OnChar(static_cast<uint8_t>(text[0])));
            // Sets the game's end flags directly, as the game would on its own win or loss.
            game->m_bWon = c.end == End::kWon;
            game->m_bLost = !game->m_bWon;
            game->m_bFinished = true;
        }
        // Each of the four ticks returns true, yet the queue below holds only one end dialog.
        for (int tick = 0; tick < 4; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "scripts/endtypinggame.lua|undersea|#" + body + ";");
        EXPECT_EQ(TimeUps(), c.timeUp ? 1 : 0);
        EXPECT_EQ(screen.Doc().GetLessonOutcome() == 3, c.timeUp);
        // The session is released after the tick that queued the end.
        EXPECT_EQ(host->GetSession(), nullptr);
        // After that, keys are refused.
        EXPECT_FALSE(host->OnChar(static_cast<uint8_t>(text[0])));
        Close();
    }
}

}  // namespace
