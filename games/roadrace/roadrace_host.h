// RoadRaceGame: the host window of the road race. Its session judges every
// key (no stop on error: a wrong key moves on) and the race hears of each
// correct or wrong one. When the session ends on a key with the whole text
// typed, the race shows its fly-over and good-job label, and the host's
// timer opens the end dialog once the race raises its finished flag; when it
// ends short, the host opens the end dialog at once, within that key, with
// the fail text, and the race hears nothing of it.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KRoadRaceGame;
}

class RoadRaceGame : public BGameWindow {
public:
    RoadRaceGame();
    ~RoadRaceGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "RoadRaceGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The race, while the host has it.
    TolvaGames::KRoadRaceGame* GetRoadRaceGame() const;

    // The end dialog, while the host holds its session.
    void ShowEndDialog();
};
