// CateringGame: the host window of the catering game ("CateringGame" in the
// screens' table), a word-bank host: the game gets the generated bank and
// deals its words on trays; each letter reaches the game first (a tray it
// picks makes its word the session's), then the session judges it. The
// game ends only through its done flag, 5 s after the meal was served or
// lost: a session that ends on a key keeps its result for that end. Both
// ends show the session's result.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/word_bank_game.h"

namespace TolvaGames {
class KCateringGame;
}

class CateringGame : public BWordBankHost {
public:
    static constexpr const char* kMusic = "games/catering/sfx/Cateringloop.ogg";

    CateringGame();
    ~CateringGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "CateringGame"; }
    bool IsKindOf(TClassId id) const override;

    // The catering game, while the host has it.
    TolvaGames::KCateringGame* GetCateringGame() const;

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override;
    bool IsGameDone(TolvaGames::KGame& game) override;
    bool IsGameWon(TolvaGames::KGame& game) override;
    const char* GetLoseTextKey(TolvaGames::KGame& game) override;
    bool EndsWhenTheSessionEnds() const override { return false; }
};
