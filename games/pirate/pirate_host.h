// PirateGame: the host window of the pirate race ("PirateGame" in the
// screens' table). Its session judges every key; the race hears of correct
// and wrong letters. When the session ends on a key the race is won (the
// whole text typed) or lost, and the host ends at once within that key: the
// end dialog is queued with the session's result. Otherwise its 200 ms timer
// ends the game when the race is lost (the countdown ran out).
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KPirateGame;
}

class PirateGame : public BGameWindow {
public:
    PirateGame();
    ~PirateGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "PirateGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The race; null when the host has no session.
    TolvaGames::KPirateGame* GetPirateGame() const { return m_pPirate; }

private:
    TolvaGames::KPirateGame* m_pPirate = nullptr;  // the game child
};
