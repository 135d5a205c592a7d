// Whether a file a game read is one the games' asset table names.
#pragma once

#include <string>

namespace games_e2e {

// A file below the staged asset folder ("games/pirate/sfx/error.ogg") is in
// the table when the table names it as a sound or an animation, names it
// less its extension as a picture, or when an animation the table names
// refers to it (the frames of an animation).
bool InGameManifest(const std::string& file);

}  // namespace games_e2e
