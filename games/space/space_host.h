// SpaceGame: the host window of the space game ("SpaceGame" in the screens'
// table). Its session judges every key; the game hears of correct and wrong
// keys. When the session ends on a key the ship flies away (the whole text
// typed) or explodes (anything else); the host's 200 ms timer ends the game
// once the game is finished, with the session's result or, when the junk
// destroyed the ship first, the destroyed text.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KSpaceGame;
}

class SpaceGame : public BGameWindow {
public:
    SpaceGame();
    ~SpaceGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "SpaceGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The game; null when the host has no session.
    TolvaGames::KSpaceGame* GetSpaceGame() const { return m_pSpace; }

private:
    TolvaGames::KSpaceGame* m_pSpace = nullptr;  // the game child
};
