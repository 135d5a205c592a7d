// What the X server says about an SDL window, where SDL runs on X11: whether
// a window manager is there to make windows full screen, and where the
// server has the window now. Off X11 (or without the X11 library) every
// question answers so that SDL's own way is taken.
#pragma once

struct SDL_Window;

namespace platform {

// True when a window manager runs on the window's X server (a client that
// redirects the root window's children), or when the window is not on X11.
bool HasWindowManager(SDL_Window* window);

// True when a window manager that makes windows full screen on request runs
// on the window's X server, or when the window is not on X11.
bool HasFullScreenWindowManager(SDL_Window* window);

// True when the window, as the X server has it once it has handled every
// request so far, covers the rectangle (screen coordinates), or when the
// window is not on X11.
bool WindowCoversArea(SDL_Window* window, int x, int y, int width, int height);

}  // namespace platform
