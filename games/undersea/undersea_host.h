// UnderseaGame: the host window of the undersea game ("UnderseaGame" in the
// screens' table). Its screen puts the arrow buttons "left_arrow" and
// "right_arrow" before it and the keyboard "ukeyboard" in it; the host makes
// its game once it is in place (PostInit), from its session's text: a text
// under 50 characters is typed twice over, and all of it in small letters.
// The session judges every key; the first key of any kind hides the arrows
// (sized 0 x 0). When the session ends on a key the host sets the game's
// finished flag; its 200 ms timer ends the game on that flag, with the win
// or the lose text by the game's won flag when the game ended by itself.
//
// The arrows and the keyboard are not owned: one that a script deletes
// reads as missing.
//
// Main thread only.
#pragma once

#include <memory>

#include "games/framework/game_window.h"
#include "games/undersea/window_watch.h"

class BKeyboardBase;
class TButton;

namespace TolvaGames {
class KUnderseaGame;
}

class UnderseaGame : public BGameWindow {
public:
    // The session's text is doubled when it is shorter than this.
    static constexpr int32_t kShortText = 50;

    UnderseaGame();
    ~UnderseaGame() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "UnderseaGame"; }
    bool IsKindOf(TClassId id) const override;
    // Finds the arrows and the keyboard, prepares the session's text, makes
    // the game, starts the timer and the game. Without a session nothing
    // starts.
    void PostInit(const TStyleLookup& style) override;
    bool OnTimer() override;
    bool OnChar(uint8_t character) override;

    // The game; null before PostInit and without a session.
    TolvaGames::KUnderseaGame* GetUnderseaGame() const { return m_pUndersea; }
    // The arrows and the keyboard while they live; null when missing.
    TButton* GetLeftArrow() const;
    TButton* GetRightArrow() const;
    BKeyboardBase* GetKeyboard() const;

private:
    TolvaGames::KUnderseaGame* m_pUndersea = nullptr;  // the game child
    TWindowWatch m_leftArrow;
    TWindowWatch m_rightArrow;
    TWindowWatch m_keyboard;
};
