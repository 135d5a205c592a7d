/*
 * Maps a window point to frame pixels through the placement PlaceFrame computes for both sizes.
 */
#include "platform/display_system.h"

#include "platform/frame_copy.h"

namespace platform {

void WindowToFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, int& x, int& y)
{
    PlaceFrame(windowWidth, windowHeight, frameWidth, frameHeight).OutputToFrame(x, y);
}

}  // namespace platform
