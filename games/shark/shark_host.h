// SharkGame: the host window of the shark race. Its session judges every key
// (stop on error off: a wrong key advances) and the race hears of a correct
// or wrong key; once the race is lost every key is refused (Esc still
// pauses). When the session ends on a key the race is won if the whole text
// was typed, lost otherwise. Its 200 ms timer ends the game once the race
// raises its finished flag; a race that ended by itself (the countdown) ends
// the lesson as timed out, with the fail text.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KSharkGame;
}

class SharkGame : public BGameWindow {
public:
    SharkGame();

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "SharkGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The end dialog (while the host holds its session).
    void ShowEndDialog();

    // The race, or null without a session.
    TolvaGames::KSharkGame* GetSharkGame() const;
};
