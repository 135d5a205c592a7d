// CheckoutGame: the host window of the grocery checkout ("CheckoutGame" in
// the screens' table). The game shows one word at a time over the item at
// the scanner, so the host judges the keys itself: Enter where the text has
// a blank scans the item (the session gets a blank), another key there
// throws it away (the session gets that key, a wrong one); inside a word the
// key is compared with the expected character. Keys count only while the
// scanner is ready, and the session's clock runs only then: each tick
// pauses the session while no word is shown and resumes it while one is,
// and a key arriving while a word is shown resumes it first.
//
// A player who types nothing for 7 s while a word is shown gets the rest of
// the word filled with "X" up to and including the word end, which throws
// the item away. A hand-typed "X" does not count as activity. The fill ends
// for the tick, its stamp unchanged, at the first filler key that is refused
// or leaves the position where it was, so it never spins.
//
// Esc only pauses; a key the session would not judge (neither Enter nor Tab
// nor a displayable character) is refused. Neither reaches the game.
//
// The game ends on its finished or out-of-words flag. When the host goes,
// the typing mode a games-hall start switched to for the ten-key pad is
// given back.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "games/framework/game_window.h"

namespace TolvaGames {
class KCheckoutGame;
}

class CheckoutGame : public BGameWindow {
public:
    // How long without a typed key before a word fills itself (ms).
    static constexpr uint32_t kIdleMs = 7000;
    // The key the fill types.
    static constexpr uint8_t kFiller = 'X';
    // Filler keys one tick types at most: no word of a game is this long.
    static constexpr int kMaxFillKeys = 64;

    CheckoutGame();
    ~CheckoutGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "CheckoutGame"; }
    bool IsKindOf(TClassId id) const override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The checkout, while the host has it.
    TolvaGames::KCheckoutGame* GetCheckoutGame() const;
    // The time of the last key typed or of the last fill (the host's clock).
    uint32_t GetIdleStamp() const { return m_idleStamp; }

    // The end dialog, while the host holds its session.
    void ShowEndDialog();

private:
    // The host's clock: its window animation's, which is its layer's.
    uint32_t Now();
    // Fills the current word when the player has been idle long enough.
    void FillIdleWord();

    uint32_t m_idleStamp = 0;
};
