// The bubble dance's host on the game hosts' harness (a learner on a small
// syllabus, sessions that record what the host asks of them): the game it
// builds from the session (its text in lower case), the keys it hands on,
// its end by the pop count, and its music in place of the user's.
#include "games/bubble/bubble_host.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_pieces.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/host_test_support.h"
#include "tutor/app_state.h"
#include "tutor/cls_rm_base.h"
#include "tutor/lesson_record.h"
#include "ui/modal_window.h"
#include "ui/window_manager.h"

namespace {

using lesson_test::Str;
using TolvaGames::KBubble;
using TolvaGames::KBubbleGame;

constexpr char kMusic[] = "music/10dance_01.ogg";
constexpr char kUserTrack[] = "music/05Jazz_01.ogg";
// A lesson text long enough for thirty bubbles, in mixed case.
constexpr char kText[] = "Pack My Box with five dozen liquor jugs and then some";

// A session whose text is kText.
class LongTextRun : public game_test::EndingRun {
public:
    using EndingRun::EndingRun;
    bool BeginTyping() override
    {
        SetText(kText);
        return EndingRun::BeginTyping();
    }
};

class BubbleHostTest : public ::testing::Test, protected host_test::HostRig {
protected:
    BubbleHostTest() : HostRig({{"games_creature_text_win", "\nYou won!"}, {"games_creature_text_lose", "\nToo bad."}})
    {
        BGameWindow::SetSessionFactory([this] { return std::make_unique<LongTextRun>(screen.runs, endShort); });
        screen.Stage({kUserTrack, "games/bubble/sfx/negative 1.ogg", "games/bubble/sfx/negative 2.ogg",
                      "games/bubble/sfx/negative 3.ogg", "games/bubble/sfx/positive 1.ogg",
                      "games/bubble/sfx/positive 2.ogg"});
        game_test::ResetGameState();
    }
    BubbleGame* Open() { return OpenHost<BubbleGame>("BubbleGame"); }
    void Close(BubbleGame* host)
    {
        layer->RemoveChild(host);
        std::unique_ptr<TWindow> gone(host);
    }
    // Pops `pops` bubbles through the host's keys, then releases bubbles up
    // to the game's end.
    static void PlayTo(BubbleGame& host, int pops)
    {
        KBubbleGame* game = host.GetBubbleGame();
        for (int i = 0; i < pops; ++i) {
            KBubble& bubble = *game->GetBubbles().back();
            bubble.SetPosition(bubble.GetPosition().x, 150.0f, 0);
            game->Update(game->GetElapsedTime());
            ASSERT_TRUE(host.OnChar(static_cast<uint8_t>(bubble.GetLetter().CStr()[0])));
            ASSERT_TRUE(bubble.IsPopped());
            game->ReleaseBubble();
        }
        while (!game->IsFinished())
            game->ReleaseBubble();
    }
};

TEST_F(BubbleHostTest, TheGameTypesTheSessionTextInLowerCase)
{
    BubbleGame* host = Open();
    ASSERT_NE(host, nullptr);
    KBubbleGame* game = host->GetBubbleGame();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(Str(host->GetSession()->GetText()), kText);
    EXPECT_EQ(Str(game->GetText()), "packmyboxwithfivedozenliquorjugsandthensome");
    EXPECT_TRUE(Current().IsStopOnError());
    EXPECT_EQ(host->GetTextType(), 10);
}

TEST_F(BubbleHostTest, MoreThanTwentyPopsWin)
{
    struct Case {
        int pops;
        const char* dialog;
    };
    for (const Case& c : {Case{20, "Too bad."}, Case{21, "You won!"}}) {
        SCOPED_TRACE(c.pops);
        BubbleGame* host = Open();
        ASSERT_NE(host->GetBubbleGame(), nullptr);
        EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), "") << "nothing before the game finishes";
        PlayTo(*host, c.pops);
        EXPECT_EQ(host->GetBubbleGame()->GetPopCount(), c.pops);
        for (int tick = 0; tick < 3; ++tick)
            EXPECT_TRUE(host->OnTimer());
        EXPECT_EQ(RunQueue(), std::string("scripts/endtypinggame.lua|bubblepop|#") + c.dialog + ";");
        EXPECT_EQ(TimeUps(), 1);
        EXPECT_EQ(host->GetSession(), nullptr);
        CloseHosts();
    }
}

TEST_F(BubbleHostTest, EscPausesAndEveryOtherKeyIsALetterForTheGame)
{
    BubbleGame* host = Open();
    KBubbleGame* game = host->GetBubbleGame();
    ASSERT_NE(game, nullptr);
    EXPECT_TRUE(host->OnChar(27));
    EXPECT_TRUE(host->IsPaused());
    EXPECT_EQ(RunQueue(), "scripts/pausegame.lua|bubblepop|;");
    EXPECT_EQ(game->GetMissCount(), 0);
    host->ResumeGame();
    // Enter reaches the game as it is: a miss with no bubble in the band.
    EXPECT_TRUE(host->OnChar('\r'));
    EXPECT_TRUE(host->OnChar('A'));
    EXPECT_EQ(game->GetMissCount(), 2);
    EXPECT_EQ(TimeUps(), 0);
}

TEST_F(BubbleHostTest, TheDanceTrackPlaysInPlaceOfTheUsersMusic)
{
    screen.Stage({kMusic});
    CAppState::GetInstance()->PlayUserMusic();
    game_test::SoundLog sounds;
    BubbleGame* host = Open();
    ASSERT_NE(host->GetBubbleGame(), nullptr);
    ASSERT_NE(host->GetMusicCopy(), nullptr);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "stop all music/05jazz_01.ogg 1001",
                                "play music/10dance_01.ogg 1001 loop",
                            }));
    sounds.lines.clear();
    Close(host);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "stop music/10dance_01.ogg 1001",
                                "stop all music/05jazz_01.ogg 1001",
                                "play music/05jazz_01.ogg 1001 loop",
                            }));
}

TEST_F(BubbleHostTest, WithoutItsMusicFileTheHostStopsNothingOfItsOwn)
{
    CAppState::GetInstance()->PlayUserMusic();
    game_test::SoundLog sounds;
    BubbleGame* host = Open();
    ASSERT_NE(host->GetBubbleGame(), nullptr);
    EXPECT_EQ(host->GetMusicCopy(), nullptr);
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "stop all music/05jazz_01.ogg 1001",
                                "missing music/10dance_01.ogg 1001",
                            }));
    sounds.lines.clear();
    Close(host);
    // The user's music comes back; nothing of the host's is stopped.
    EXPECT_EQ(sounds.lines, (std::vector<std::string>{
                                "stop all music/05jazz_01.ogg 1001",
                                "play music/05jazz_01.ogg 1001 loop",
                            }));
}

}  // namespace
