/*
 * Gives the jet-ski race's rider and rock their numbers, in the specs' field order.
 */
#include "games/ridewave/ridewave_pieces.h"

namespace TolvaGames {

const TRiderSpec KJetSkier::kSpec = {"games/wave/jetskier.xml", 290.0f, 340.0f, 520.0f, 1.0f};
const TObstacleSpec KObstacle::kSpec = {520.0f, 290.0f, 340.0f, 0.01f, 0.01f};

}  // namespace TolvaGames
