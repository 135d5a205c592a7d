// RockSlideGame: the host window of the rock slide. It plays on the standard
// keyboard (a ten-key user's keyboard is switched for the game and put back
// when the host goes) and types a text of its own: 50 characters of common
// words of the user's known keys, none longer than 15 letters. Every key but
// Esc and Backspace goes to the game as a letter (BLetterGame); the session
// never sees one. Its timer ends the game once the game is finished: won,
// the win text; lost, the lose text. The game's fall goes on for 2 s after
// it is won or lost before the dialog opens.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/letter_host.h"

namespace TolvaGames {
class KRockSlideGame;
}

class RockSlideGame : public BLetterGame {
public:
    // The tick the host's timer hands to CheckEnd (ms).
    static constexpr int32_t kTickMs = 200;

    RockSlideGame();
    ~RockSlideGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "RockSlideGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;

    // The generated session (its own text, no stop on error written).
    void StartSession() override;
    // As every host's, then a ten-key user's keyboard switched to the
    // standard one.
    void ResetSession() override;

    // The end check of the timer: the game finished and won, the win dialog;
    // finished and lost, the lose dialog; else nothing.
    void CheckEnd(int32_t tickMs);
    // The end the flags call for: none until the game is finished; then the
    // win when it was won, else the loss when it was lost.
    enum class TEnd { kNone, kWin, kLose };
    static TEnd EndFor(bool finished, bool won, bool lost);

    // The game, while the host has it.
    TolvaGames::KRockSlideGame* GetRockSlideGame() const;

protected:
    void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) override;
};
