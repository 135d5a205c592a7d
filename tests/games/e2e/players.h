// The players of the games whose session judges the keys.
#pragma once

#include <vector>

#include "tests/games/e2e/player.h"

namespace games_e2e {

// The session's next character; a line break is Enter. Nothing while the
// host has no running session or is paused. With skipBlanks, blanks and
// line breaks are passed over to the next character typed.
class SessionPlayer : public Player {
public:
    explicit SessionPlayer(bool skipBlanks = false) : m_skipBlanks(skipBlanks) { }
    std::vector<Stroke> Next(BGameWindow& host) override;

private:
    bool m_skipBlanks;
};

// The penguin's: the session's next character that is no blank, once the
// penguin is ready for a key.
class PenguinPlayer : public SessionPlayer {
public:
    PenguinPlayer() : SessionPlayer(true) { }
    std::vector<Stroke> Next(BGameWindow& host) override;
};

}  // namespace games_e2e
