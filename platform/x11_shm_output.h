// A window's pixels in memory shared with the X server, shown over a display
// connection of their own: the server says by an event when it has read what
// a frame put there, so the next frame waits only while it has not (a round
// trip then), and no frame waits for the server to answer.
#pragma once

#include <memory>

#include "platform/presenter.h"

struct SDL_Window;

namespace platform {

// Null where the window is not on X11, the server has no shared memory for
// this client (another machine) or the window's pixels are not 32-bit words
// of the frame's channel order. The window is borrowed and must outlive the
// output.
std::unique_ptr<PresentOutput> CreateX11SharedOutput(SDL_Window* window);

}  // namespace platform
