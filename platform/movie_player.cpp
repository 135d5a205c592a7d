/*
 * Reports, on every call, that this system has no movie player.
 */
#include "platform/movie_player.h"

namespace platform {

bool LoadMovieRuntime(std::string& reason)
{
    reason = "no movie player on this system";
    return false;
}

}  // namespace platform
