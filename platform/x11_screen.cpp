/*
 * Answers questions about an SDL window from the X server behind it. Each function first fetches
 * the window's X display and window from SDL's window-manager info, and answers true when that
 * fails, so a window not on X11 takes SDL's own way. Property reads go through one helper that
 * syncs the connection and swaps in an error handler that only sets a file-level flag. That helper
 * then restores the previous handler, so a read on a window that has gone yields an empty result.
 * Without X11 support all three functions return true.
 */
#include "platform/x11_screen.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if TOLVA_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>
#endif

namespace platform {

#if TOLVA_HAVE_X11 && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Fills display and handle from SDL's window-manager info. Gives false for a null window, a failed
// query or another subsystem, and also for a null display or zero window, in which case the
// outputs are still written.
bool X11Handles(SDL_Window* window, Display*& display, Window& handle)
{
    if (window == nullptr)
        return false;
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo needs the caller's SDL version in the struct before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    display = info.info.x11.display;
    handle = info.info.x11.window;
    return display != nullptr && handle != 0;
}

// Set by NoteFailure while ReadProperty's request is in flight, and read only after the second
// XSync, which has delivered any error for that request.
bool g_requestFailed = false;

int NoteFailure(Display*, XErrorEvent*)
{
    g_requestFailed = true;
    return 0;
}

// The 32-bit items of a property; empty when it is not there (or its window
// is gone).
std::vector<unsigned long> ReadProperty(Display* display, Window window, Atom property, Atom type)
{
    std::vector<unsigned long> items;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    // This first sync hands errors from earlier requests to the previous handler, so the flag set
    // below can only come from this read.
    XSync(display, False);
    g_requestFailed = false;
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteFailure);
    // Reads up to 4096 32-bit units without deleting the property; a property of another type is
    // refused by the type check below.
    const int status = XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format, &count,
                                          &after, &data);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (status == Success && !g_requestFailed && data != nullptr && actualType == type && format == 32) {
        // Xlib returns 32-bit property items as an array of long, so each item is read as unsigned
        // long even where long is 64 bits.
        const unsigned long* values = reinterpret_cast<const unsigned long*>(data);
        items.assign(values, values + count);
    }
    if (data != nullptr)
        XFree(data);
    return items;
}

}  // namespace

bool HasWindowManager(SDL_Window* window)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Handles(window, display, handle))
        return true;
    XWindowAttributes root;
    // A failed attribute query counts as a manager being there, the same answer as off X11.
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) == 0)
        return true;
    // all_event_masks is the union of every client's selection on the root, and only one client at
    // a time may select SubstructureRedirect, so the bit shows whether some client holds it.
    return (root.all_event_masks & SubstructureRedirectMask) != 0;
}

bool HasFullScreenWindowManager(SDL_Window* window)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Handles(window, display, handle))
        return true;
    const Window root = DefaultRootWindow(display);
    // A manager names a window of its own on the root window, and that
    // window names itself (a name left behind by a manager that ended points
    // nowhere).
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const std::vector<unsigned long> named = ReadProperty(display, root, check, XA_WINDOW);
    if (named.empty() || named.front() == 0)
        return false;
    const std::vector<unsigned long> self = ReadProperty(display, named.front(), check, XA_WINDOW);
    if (self.empty() || self.front() != named.front())
        return false;
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // The manager counts only if the full-screen state atom is among those it lists as supported;
    // an empty or unreadable list gives false.
    for (unsigned long atom : ReadProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM)) {
        if (atom == fullScreen)
            return true;
    }
    return false;
}

bool WindowCoversArea(SDL_Window* window, int x, int y, int width, int height)
{
    Display* display = nullptr;
    Window handle = 0;
    if (!X11Handles(window, display, handle))
        return true;
    // Flushes pending requests so that moves and resizes already sent are reflected in the
    // geometry read below.
    XSync(display, False);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, handle, &attributes) == 0)
        return false;
    int left = 0;
    int top = 0;
    Window child = 0;
    // The attributes' x and y are relative to the parent, which differs from the screen once a
    // manager frames the window, so the origin is translated to root coordinates.
    if (!XTranslateCoordinates(display, handle, attributes.root, 0, 0, &left, &top, &child))
        return false;
    // Every edge of the window must reach past the rectangle: a window at (0,0) sized 1920x1080
    // covers (0,0,1920,1080), while one at (1,0) fails because its left edge 1 is past 0.
    return left <= x && top <= y && left + attributes.width >= x + width && top + attributes.height >= y + height;
}

#else

bool HasWindowManager(SDL_Window*)
{
    return true;
}

bool HasFullScreenWindowManager(SDL_Window*)
{
    return true;
}

bool WindowCoversArea(SDL_Window*, int, int, int, int)
{
    return true;
}

#endif

}  // namespace platform
