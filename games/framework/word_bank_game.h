// BWordBankGame: the host base of the games where the player picks the next
// word from a bank by typing its first letter (catering, creature). The game
// holds the bank; the session holds only the words picked so far: each pick
// (SetWordBankText) makes the word the session's current one, so that the
// session judges its letters and keeps speed, accuracy and errors as for
// any lesson. Before the first pick the session's text is 22 blanks.
//
// BWordBankHost: what the catering and creature hosts share beside it: the
// construction order, the session start on a generated bank, the keys, the
// timer and the ends. The game's own calls (its letter call and flags) are
// the host's hooks; every one is made only while the host has a game.
//
// Keys: paused refuses; Esc only pauses (it is no letter for the game);
// Enter is a blank; without a session, and for Backspace, the key is
// refused; a session not running swallows the key. Otherwise the game hears
// the letter first (a word picked by it is then the session's current word),
// then the session judges it. A blank while the session expects one (the
// blanks that follow the current word) is counted as an error and never
// typed into that tail: the blanks between words would otherwise be correct
// keys, and a run of them would type the lesson to its end.
//
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "framework/shared_string.h"
#include "games/framework/game_window.h"

namespace TolvaGames {
class KGame;
}

class BWordBankGame : public BGameWindow {
public:
    // Blanks after the word being typed, and the session's text before the
    // first pick.
    static constexpr int kTrailingBlanks = 12;
    static constexpr int kEmptyBlanks = 22;

    // Stop on error set.
    BWordBankGame();
    // Stop on error, text type and names from the row.
    explicit BWordBankGame(const TGameHostRow& row);
    ~BWordBankGame() override;

    // Not registered under a type name.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();
    const char* GetClassName() const override { return "BWordBankGame"; }
    bool IsKindOf(TClassId id) const override;

    // The session's text becomes the words picked so far run together, the
    // word and 12 blanks; the position the word's first letter. Counters and
    // the key log stay. Nothing without a session.
    void SetWordBankText(const TSharedString& word);
    // The session's text becomes 22 blanks; nothing without a session.
    void ClearWordBankText();
};

class BWordBankHost : public BWordBankGame {
public:
    // Makes the game from the bank and the speed goal.
    using GameMaker = std::function<std::unique_ptr<TolvaGames::KGame>(const TSharedString& bank, int32_t goal)>;

    explicit BWordBankHost(const TGameHostRow& row);
    ~BWordBankHost() override;

    bool OnChar(uint8_t character) override;
    // Every 200 ms: a game done ends as won or lost.
    bool OnTimer() override;
    // The generated bank: 500 characters, words of at most 8 letters (or the
    // ten-key games' text for a ten-key user), stop on error written, the
    // lesson's own text in front.
    void StartSession() override;

    // The ends, once each host: a game that ended by itself stops the
    // session (outcome 3, its time up) and shows the session's result; a
    // session that ended on a key keeps the text set then.
    void ShowWinDialog();
    void ShowLoseDialog();

protected:
    // The construction after the base's: the session on a new bank, the
    // focus, the game made from the bank, the host's music (null: none),
    // then the session empty. The destructor stops the music.
    void BuildHost(const GameMaker& makeGame, const char* music);

    // --- The game's calls ---
    virtual void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) = 0;
    virtual bool IsGameDone(TolvaGames::KGame& game) = 0;
    virtual bool IsGameWon(TolvaGames::KGame& game) = 0;
    // The lose text of a game that is done; null: the session's result.
    virtual const char* GetLoseTextKey(TolvaGames::KGame& game) = 0;
    // Whether the host ends at once when the session ends on a key (else it
    // waits for the game to be done).
    virtual bool EndsWhenTheSessionEnds() const = 0;

private:
    void ShowEnd(bool won);
};
