// What the players of players_b.cpp share with their tests.
#pragma once

#include <vector>

#include "tests/games/e2e/player.h"

namespace TolvaGames {
class KRoadTripGame;
}

namespace games_e2e {

// A shortest drive over the road trip's roads from the car's node to the
// nearest item not collected yet: the nodes in order, the item's last; empty
// when the car stands on it or no road leads there. With `keepClear` the
// drive passes neither where a monster stands or heads nor the node nearest
// to it.
std::vector<int> RoadTripDrive(const TolvaGames::KRoadTripGame& game, bool keepClear);

}  // namespace games_e2e
