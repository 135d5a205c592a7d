// FarOffGame: the host window of the far-off voyage. Its session judges every
// key (no stop on error) and tracks the typist's pace, which the host hands
// to the voyage before each key it passes on and, while no key comes, on its
// timer (idle after a second). Once the airship has crashed (race over) the
// host refuses keys. When the session ends on a key, its grade decides the
// race: above 1 the voyage is finished (the far coast comes in), else the
// airship falls; the voyage hears that last key after. The timer opens the
// end dialog once the voyage raises its finished flag: with the session's
// result when it ended on a key, else with the fail text (outcome 3).
//
// The session tracks the pace for every launch, not only the games hall's.
// The host plays the voyage's music for the user's level in a loop in place
// of the user's music, which comes back when the host goes.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "games/framework/game_window.h"
#include "tutor/cls_rm_base.h"

namespace TolvaGames {
class KFarOffGame;
}

class FarOffGame : public BGameWindow {
public:
    FarOffGame();
    ~FarOffGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "FarOffGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The voyage, while the host has it.
    TolvaGames::KFarOffGame* GetFarOffGame() const;
    // The music for a level (0 beginner, 1 intermediate, 2 advanced; any
    // other: beginner).
    static const char* MusicForLevel(int level);
    const CPaceState& GetPaceRecord() const { return m_pace; }

    // The timer's work: the end dialog once the voyage is finished, else the
    // idle test.
    void CheckEnd(int32_t tickMs);
    void ShowEndDialog();

private:
    CPaceState m_pace;
};
