// PenguinGame: the host window of the penguin game ("PenguinGame" in the
// screens' table). It judges each key itself against the session's expected
// character, skipping the blanks and line breaks of the text (the player
// never types them), and refuses keys while the game is not ready (no next
// floe yet). The game hears the expected character, as a correct or a wrong
// key; the session records every key. When the session ends on a key the
// penguin jumps onto the shore; the host's 200 ms timer ends the game once
// it is finished, with the session's result or, when the penguin fell, the
// fall's text. Esc only pauses. No music of its own.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KPenguinGame;
}

class PenguinGame : public BGameWindow {
public:
    PenguinGame();
    ~PenguinGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "PenguinGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The game; null when the host has no session.
    TolvaGames::KPenguinGame* GetPenguinGame() const { return m_pPenguin; }

private:
    TolvaGames::KPenguinGame* m_pPenguin = nullptr;  // the game child
};
