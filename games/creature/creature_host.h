// CreatureGame: the host window of the creature lab, a word-bank host. It
// builds the lab on a generated bank, hands it every typed letter before the
// session judges it, and ends at once when the session ends on a key, else
// when the lab is done: won with the session's result, lost with the
// time-out text or the creature lab's own lose text.
//
// Before the session starts typing it finds the lab's two gauges on its
// screen: "timeBar" and "errorBar" inside "game_background_image", in the
// host's parent window; a gauge that is missing, or no bar gauge, is left
// out and the lab plays without it.
//
// The lab's music plays while the host lives. When it goes the typing mode
// is put back by the hosts' one rule (BGameWindow::RestoreTypingMode): only
// what was switched or kept comes back.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/word_bank_game.h"

namespace TolvaGames {
class KCreatureGame;
}

class CreatureGame : public BWordBankHost {
public:
    static constexpr const char* kMusic = "games/creature/sfx/Dnagame.ogg";

    CreatureGame();
    ~CreatureGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "CreatureGame"; }
    bool IsKindOf(TClassId id) const override;
    // The gauges to the lab, then the base's start.
    void PostInit(const TStyleLookup& style) override;

    // The lab, while the host has it.
    TolvaGames::KCreatureGame* GetCreatureGame() const;

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override;
    bool IsGameDone(TolvaGames::KGame& game) override;
    bool IsGameWon(TolvaGames::KGame& game) override;
    const char* GetLoseTextKey(TolvaGames::KGame& game) override;
    bool EndsWhenTheSessionEnds() const override { return true; }
};
