// GumballGame: the host window of the paint lab. Its session judges every
// key (stop on error: a wrong key must be typed again) and the lab hears of
// each correct or wrong one; when the session ends on a key the lab is won
// (the whole text typed) or lost, and once it raises its finished flag the
// host's timer opens the end dialog. The host plays the lab's theme in a
// loop in place of the user's music, which comes back when the host goes.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KGumballGame;
}

class GumballGame : public BGameWindow {
public:
    GumballGame();
    ~GumballGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "GumballGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The lab, while the host has it.
    TolvaGames::KGumballGame* GetGumballGame() const;

    // The end dialog, while the host holds its session.
    void ShowEndDialog();
};
