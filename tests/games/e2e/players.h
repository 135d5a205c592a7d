// The players of the games whose session judges the keys.
#pragma once

#include <ostream>
#include <vector>

#include "tests/games/e2e/player.h"

namespace games_e2e {

// Test output shows a stroke as the character or the virtual key.
inline void PrintTo(const Stroke& stroke, std::ostream* out)
{
    if (stroke.kind == Stroke::Kind::kChar)
        *out << "'" << static_cast<char>(stroke.code) << "'";
    else
        *out << "key " << stroke.code;
}

// The session's next character. Nothing while the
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
