// BLetterGame: the base of the hosts whose game judges every letter itself
// (road trip, rock slide, bubble). Each key goes to the game's own letter
// operation as a one-character text; the session never sees a key. It runs
// untouched from PostInit until an end handler stops it with its time up, so
// the lesson outcome of these games is always 3 (the time ran out).
//
// Keys: while paused every key is refused; Esc only pauses (it reaches
// neither the game nor the session, so a pause costs the player nothing);
// without a session, and for Backspace, the key is refused; every other key,
// Enter included as it is, goes to the game and is taken.
//
// Ends: ShowWinDialog and ShowLoseDialog are the family's end handler with
// the host's end texts (kLetterHostEnds): the first call stops the session
// (outcome 3, its time up), queues the end dialog and releases the session;
// any later call does nothing. A lose text of its own kept by the host (the
// road trip's, set by its end check) stands as it is.
//
// The typing mode: a host that plays on the standard keyboard switches in
// ResetSession (SwitchToStandardKeyboard) and puts it back in its destructor
// (RestoreTypingMode), see games/framework/generated_session.h.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "framework/shared_string.h"
#include "games/framework/game_window.h"

namespace TolvaGames {
class KGame;
}

// The end texts of a letter host by its window type name: the labels shown
// when the game is won and lost; a null lose label keeps the end text the
// host set.
struct TLetterHostEnds {
    const char* typeName;
    const char* winTextKey;
    const char* loseTextKey;
};
extern const TLetterHostEnds kLetterHostEnds[3];
// The end texts of a window type name; null for another name.
const TLetterHostEnds* FindLetterHostEnds(const char* typeName);

class BLetterGame : public BGameWindow {
public:
    // Stop on error, text type and names from the row.
    explicit BLetterGame(const TGameHostRow& row);
    ~BLetterGame() override;

    bool OnChar(uint8_t character) override;

    // The ends of the game, once each host; later calls do nothing.
    void ShowWinDialog();
    void ShowLoseDialog();

protected:
    // The game's own letter operation with the key as a one-character text.
    virtual void SendLetter(TolvaGames::KGame& game, const TSharedString& letter) = 0;

private:
    const TLetterHostEnds* m_pEnds = nullptr;
};
