// RideWaveGame: the host window of the jet-ski race. Its session judges every
// key (no stop on error: a wrong key moves on) and the race hears of each
// correct or wrong one; once the race is won or lost the host refuses keys.
// When the session ends on a key the race is won (the whole text typed) or
// lost; when the race raises its finished flag, the host's timer opens the
// end dialog (after the countdown's end, as a lesson whose time ran out).
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KRideWaveGame;
}

class RideWaveGame : public BGameWindow {
public:
    RideWaveGame();
    ~RideWaveGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "RideWaveGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The race, while the host has it.
    TolvaGames::KRideWaveGame* GetRideWaveGame() const;

    // The end dialog, while the host holds its session.
    void ShowEndDialog();
};
