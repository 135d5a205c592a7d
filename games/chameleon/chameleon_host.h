// ChameleonGame: the host window of the chameleon game ("ChameleonGame" in
// the screens' table). Its session judges every key; the game hears of
// correct and wrong keys. When the session ends on a key, the snail ending
// starts when the whole text was typed, else the host sets the game's
// finished flag itself; its 200 ms timer ends the game on the finished flag
// with the session's result.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KChameleonGame;
}

class ChameleonGame : public BGameWindow {
public:
    ChameleonGame();
    ~ChameleonGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "ChameleonGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The game; null when the host has no session.
    TolvaGames::KChameleonGame* GetChameleonGame() const { return m_pChameleon; }

private:
    TolvaGames::KChameleonGame* m_pChameleon = nullptr;  // the game child
};
