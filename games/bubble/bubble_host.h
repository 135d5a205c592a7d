// BubbleGame: the host window of the bubble dance, a letter host: every key
// but Esc (which pauses) goes to the game's OnLetter as it is, and the game
// judges it. The game gets the session's text in lower case and the lesson's
// speed goal (divided by 4 in ten-key mode). When the game raises its
// finished flag the host's timer ends it: more than 20 pops win.
//
// Music: the host plays the dance track in place of the user's music and
// keeps the playing copy; its destruction stops that copy (when one plays)
// and gives the user's music back.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/letter_host.h"

class TSoundInstance;

namespace TolvaGames {
class KBubbleGame;
}

class BubbleGame : public BLetterGame {
public:
    // More pops than this win.
    static constexpr int32_t kPopsToBeat = 20;

    BubbleGame();
    ~BubbleGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "BubbleGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;

    // The dance, while the host has it.
    TolvaGames::KBubbleGame* GetBubbleGame() const;
    const std::shared_ptr<TSoundInstance>& GetMusicCopy() const { return m_musicCopy; }

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override;

private:
    std::shared_ptr<TSoundInstance> m_musicCopy;
};
