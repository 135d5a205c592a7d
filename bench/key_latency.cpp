// Key to screen: how long after a key press reaches the X server the typing
// program's window shows it. The key goes in through the XTest extension, as
// a keyboard would send it, and the window's pixels are watched through the
// server's DAMAGE extension: the time is taken when the server reports the
// first drawing into the watched part of the window (the part where typed
// text shows, so that a blinking caret or a pulsing button elsewhere does not
// count). Between keys the window is left to settle. Used by
// bench/key_latency.sh; it prints figures and fails only when it cannot
// measure.
//
//   key_latency --name TEXT [--region X,Y,W,H] [--keys N] [--pause MS]
//               [--letters TEXT] [--timeout MS] [--label TEXT]
//
// --name: a part of the title of the window to type into (the first mapped
// window whose title holds it); --region: the watched part, in the window's
// pixels (default: all of it); --keys: how many keys (60); --pause: ms
// between a key's release and the next press (150); --letters: the keys
// typed, one after another, again and again ("fjdksla"); --timeout: ms to
// wait for a key to show before it counts as lost (1000).

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <sys/select.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;  // windows come and go while we look
}

// The first viewable window below `parent` (depth first) whose title holds
// the text.
Window FindWindow(Display* display, Window parent, const std::string& name)
{
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, parent, &root, &up, &children, &count) == 0)
        return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && found == 0; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
            continue;
        char* title = nullptr;
        if (XFetchName(display, children[i], &title) != 0 && title != nullptr) {
            if (std::strstr(title, name.c_str()) != nullptr)
                found = children[i];
            XFree(title);
        }
        if (found == 0)
            found = FindWindow(display, children[i], name);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

struct WatchedArea {
    int x = 0;
    int y = 0;
    int width = 0;  // 0: the whole window
    int height = 0;

    bool Overlaps(const XRectangle& area) const
    {
        if (width == 0)
            return true;
        return area.x < x + width && x < area.x + area.width && area.y < y + height && y < area.y + area.height;
    }
};

// Waits up to `timeoutMs` for damage inside the region; the time it was
// reported, or a negative number when none came.
double WaitForDamage(Display* display, int damageEvent, const WatchedArea& region, double timeoutMs)
{
    const double end = NowMs() + timeoutMs;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damageEvent + XDamageNotify)
                continue;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            if (region.Overlaps(damage.area))
                return NowMs();
        }
        const double left = end - NowMs();
        if (left <= 0)
            return -1.0;
        fd_set read;
        FD_ZERO(&read);
        const int fd = ConnectionNumber(display);
        FD_SET(fd, &read);
        timeval wait{static_cast<long>(left / 1000), static_cast<long>(static_cast<int64_t>(left * 1000) % 1000000)};
        select(fd + 1, &read, nullptr, nullptr, &wait);
    }
}

// Takes every damage report until the region has been quiet for `quietMs`
// (or `limitMs` passed).
void Settle(Display* display, int damageEvent, const WatchedArea& region, double quietMs, double limitMs)
{
    const double end = NowMs() + limitMs;
    while (NowMs() < end) {
        if (WaitForDamage(display, damageEvent, region, quietMs) < 0)
            return;
    }
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    // Nearest rank.
    size_t rank = static_cast<size_t>(fraction * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<size_t>(rank, 1, values.size());
    return values[rank - 1];
}

int Usage()
{
    std::fprintf(stderr, "usage: key_latency --name TEXT [--region X,Y,W,H] [--keys N] [--pause MS] [--letters TEXT] "
                         "[--timeout MS] [--label TEXT]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string name;
    std::string label;
    std::string letters = "fjdksla";
    WatchedArea region;
    int keys = 60;
    int pauseMs = 150;
    double timeoutMs = 1000;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr)
            return Usage();
        if (arg == "--name")
            name = value;
        else if (arg == "--label")
            label = value;
        else if (arg == "--letters")
            letters = value;
        else if (arg == "--keys")
            keys = std::atoi(value);
        else if (arg == "--pause")
            pauseMs = std::atoi(value);
        else if (arg == "--timeout")
            timeoutMs = std::atof(value);
        else if (arg == "--region") {
            if (std::sscanf(value, "%d,%d,%d,%d", &region.x, &region.y, &region.width, &region.height) != 4 ||
                region.width <= 0 || region.height <= 0)
                return Usage();
        } else {
            return Usage();
        }
        ++i;
    }
    if (name.empty() || letters.empty() || keys < 1)
        return Usage();
    if (label.empty())
        label = name;

    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "key_latency: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    int xtestEvent = 0, xtestError = 0, major = 0, minor = 0;
    int damageEvent = 0, damageError = 0;
    if (!XTestQueryExtension(display, &xtestEvent, &xtestError, &major, &minor) ||
        !XDamageQueryExtension(display, &damageEvent, &damageError)) {
        std::fprintf(stderr, "key_latency: the server lacks XTest or DAMAGE\n");
        return 2;
    }
    const Window window = FindWindow(display, DefaultRootWindow(display), name);
    if (window == 0) {
        std::fprintf(stderr, "key_latency: no window titled \"%s\"\n", name.c_str());
        return 2;
    }
    XDamageCreate(display, window, XDamageReportRawRectangles);
    // The pointer rests inside the window, out of the way: without a window
    // manager the keyboard follows it.
    int windowX = 0;
    int windowY = 0;
    Window child = 0;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &windowX, &windowY, &child);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    XTestFakeMotionEvent(display, -1, windowX + attributes.width - 4, windowY + attributes.height - 4, CurrentTime);
    XFlush(display);
    Settle(display, damageEvent, region, 300, 5000);

    std::vector<double> times;
    int lost = 0;
    for (int i = 0; i < keys; ++i) {
        const char letter[2] = {letters[static_cast<size_t>(i) % letters.size()], 0};
        const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(letter));
        if (code == 0) {
            std::fprintf(stderr, "key_latency: no key for \"%s\"\n", letter);
            return 2;
        }
        // Nothing left over from the key before.
        Settle(display, damageEvent, region, 30, 1000);
        const double pressed = NowMs();
        XTestFakeKeyEvent(display, code, True, CurrentTime);
        XFlush(display);
        const double shown = WaitForDamage(display, damageEvent, region, timeoutMs);
        XTestFakeKeyEvent(display, code, False, CurrentTime);
        XFlush(display);
        if (shown < 0)
            ++lost;
        else
            times.push_back(shown - pressed);
        Settle(display, damageEvent, region, pauseMs, pauseMs * 4.0);
    }
    XCloseDisplay(display);
    if (times.empty()) {
        std::fprintf(stderr, "key_latency: no key showed within %.0f ms\n", timeoutMs);
        return 1;
    }
    std::printf("%-28s keys %3zu  median %6.1f ms  p90 %6.1f ms  min %6.1f  max %6.1f  lost %d\n", label.c_str(),
                times.size(), Percentile(times, 0.5), Percentile(times, 0.9),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), lost);
    return 0;
}
