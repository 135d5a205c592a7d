// The players of the games' end-to-end runs: each reads the game as the
// screen shows it and answers with the strokes that play it right. The rig
// owns pace and mistakes; a player only says what is right to type next.
#pragma once

#include <memory>
#include <string>
#include <vector>

class BGameWindow;

namespace games_e2e {

// One stroke as the platform delivers it: a character (a Windows-1252 byte)
// or a virtual key (Enter 13, Esc 27, Backspace 8, arrows 37-40).
struct Stroke {
    enum class Kind { kChar, kVirtualKey } kind = Kind::kChar;
    int code = 0;

    static Stroke Char(unsigned char c) { return Stroke{Kind::kChar, c}; }
    static Stroke Key(int vk) { return Stroke{Kind::kVirtualKey, vk}; }
    bool operator==(const Stroke&) const = default;
};

// Pace and mistakes are the rig's: it sends the player's strokes at
// keys_per_second, speeding up or slowing down by rhythm, and replaces a
// stroke by a wrong character at mistake_rate (seeded).
struct Style {
    double keys_per_second = 5.0;
    int rhythm = 0;  // -1 slowing, 0 steady, 1 quickening
    double mistake_rate = 0.0;
    unsigned seed = 1;
};

class Player {
public:
    virtual ~Player() = default;
    // The right strokes to send next, read from the game as the screen shows
    // it (the host window and its game); empty while there is nothing to
    // type yet.
    virtual std::vector<Stroke> Next(BGameWindow& host) = 0;
};

// One factory, by the host's window type name (a row of kGameHostRows); null
// for a type without a player.
std::unique_ptr<Player> MakePlayer(const std::string& host_type);

// The players of checkout, catering, creature, bubble, rock slide and road
// trip (players_b.cpp); null for another type. MakePlayer asks it first.
std::unique_ptr<Player> MakePlayerB(const std::string& host_type);

}  // namespace games_e2e
