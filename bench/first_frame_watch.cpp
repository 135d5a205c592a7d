// Watches a program start on the X server of $DISPLAY, as a user sitting in
// front of it would: starts it, then reports how long after the exec its
// window was mapped, how long until the program first drew into the shown
// window (its first frame, seen through the server's DAMAGE extension, even a
// black one) and until the window first showed something other than black,
// and, once it has settled, its resident memory, its threads and whether it
// loaded an OpenGL stack. Used by bench/startup_memory.sh; it prints figures
// and fails only when it cannot measure.
//
//   first_frame_watch [--settle SECONDS] [--timeout SECONDS] -- program [arguments...]

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

double NowMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

void SleepMs(int ms)
{
    timespec pause{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

std::set<Window> TopLevels(Display* display)
{
    std::set<Window> result;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        result.insert(children, children + count);
        XFree(children);
    }
    return result;
}

bool HasProperty(Display* display, Window window, Atom property)
{
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format, &items, &after,
                           &data) != Success)
        return false;
    if (data != nullptr)
        XFree(data);
    return type != None;
}

// The program's own window under a top-level window: the one a window
// manager marked with WM_STATE (below its frame), else the top-level itself.
Window ClientWindow(Display* display, Window top, Atom wmState, int depth = 0)
{
    if (HasProperty(display, top, wmState) || depth > 3)
        return top;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(display, top, &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count && found == 0; ++i) {
            const Window inner = ClientWindow(display, children[i], wmState, depth + 1);
            if (HasProperty(display, inner, wmState))
                found = inner;
        }
        if (children != nullptr)
            XFree(children);
    }
    return found != 0 ? found : top;
}

// Whether any pixel of the window's visible part is not black.
bool ShowsSomething(Display* display, Window window)
{
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable)
        return false;
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool found = false;
    for (int y = 0; y < image->height && !found; y += 2) {
        for (int x = 0; x < image->width; x += 2) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != 0) {
                found = true;
                break;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

int IgnoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}  // windows come and go while we look

struct ProcessFigures {
    double rssMb = 0;
    int threads = 0;
    std::map<std::string, int> threadNames;
    std::vector<std::string> openGl;
};

ProcessFigures ReadProcess(pid_t pid)
{
    ProcessFigures figures;
    const std::string base = "/proc/" + std::to_string(pid);
    std::ifstream status(base + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            figures.rssMb = std::atof(line.c_str() + 6) / 1024.0;
        else if (line.rfind("Threads:", 0) == 0)
            figures.threads = std::atoi(line.c_str() + 8);
    }
    const std::string listing = "ls " + base + "/task 2>/dev/null";
    if (FILE* tasks = popen(listing.c_str(), "r")) {
        char tid[32];
        while (std::fscanf(tasks, "%31s", tid) == 1) {
            std::ifstream comm(base + "/task/" + tid + "/comm");
            std::string name;
            std::getline(comm, name);
            // Numbered workers count as one kind.
            while (!name.empty() && (std::isdigit(static_cast<unsigned char>(name.back())) || name.back() == '-'))
                name.pop_back();
            ++figures.threadNames[name];
        }
        pclose(tasks);
    }
    std::ifstream maps(base + "/maps");
    std::set<std::string> seen;
    for (std::string line; std::getline(maps, line);) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos)
            continue;
        const std::string file = line.substr(slash + 1);
        const bool gl = file.rfind("libGL", 0) == 0 || file.rfind("libEGL", 0) == 0 || file.rfind("libLLVM", 0) == 0 ||
                        file.find("_dri.so") != std::string::npos || file.rfind("libglapi", 0) == 0;
        if (gl && seen.insert(file).second)
            figures.openGl.push_back(file);
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv)
{
    double settle = 3.0;
    double timeout = 20.0;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--settle" && first + 1 < argc)
            settle = std::atof(argv[++first]);
        else if (arg == "--timeout" && first + 1 < argc)
            timeout = std::atof(argv[++first]);
        else if (arg == "--") {
            ++first;
            break;
        } else
            break;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: first_frame_watch [--settle S] [--timeout S] -- program [arguments...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "first_frame_watch: no X display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreXErrors);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    const std::set<Window> before = TopLevels(display);

    const double start = NowMs();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("first_frame_watch: fork");
        return 2;
    }
    if (pid == 0) {
        execvp(argv[first], argv + first);
        std::perror("first_frame_watch: exec");
        _exit(127);
    }

    int damageEvent = 0;
    int damageError = 0;
    const bool haveDamage = XDamageQueryExtension(display, &damageEvent, &damageError) != 0;
    const Atom wmClass = XInternAtom(display, "WM_CLASS", False);
    // The program's own windows (those with a class; a window manager's
    // frames have none), watched for drawing from the moment they exist.
    std::set<Window> watched;

    bool drawnSinceCheck = false;
    double lastCheck = -1e9;
    double mappedAt = -1;
    double frameAt = -1;
    double shownAt = -1;
    Window shownWindow = 0;
    int status = 0;
    bool ended = false;
    auto done = [&] {
        if (shownAt >= 0 && (frameAt >= 0 || !haveDamage))
            return true;
        // A black first screen: a moment more for a picture, then go on.
        return frameAt >= 0 && NowMs() - start - frameAt > 3000;
    };
    while (NowMs() - start < timeout * 1000.0 && !done()) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::vector<Window> shown;
        for (Window top : TopLevels(display)) {
            if (before.count(top) != 0)
                continue;
            const Window client = ClientWindow(display, top, wmState);
            if (haveDamage && watched.count(client) == 0 && HasProperty(display, client, wmClass)) {
                // The window and those inside it (some programs draw into a
                // window of their own within the one they show).
                std::vector<Window> drawn{client};
                Window root = 0;
                Window parent = 0;
                Window* children = nullptr;
                unsigned count = 0;
                if (XQueryTree(display, client, &root, &parent, &children, &count) != 0 && children != nullptr) {
                    drawn.insert(drawn.end(), children, children + count);
                    XFree(children);
                }
                for (Window window : drawn)
                    XDamageCreate(display, window, XDamageReportNonEmpty);
                watched.insert(client);
            }
            XWindowAttributes attributes;
            if (XGetWindowAttributes(display, top, &attributes) == 0 || attributes.map_state != IsViewable ||
                attributes.width < 64 || attributes.height < 64)
                continue;
            if (mappedAt < 0)
                mappedAt = NowMs() - start;
            shown.push_back(client);
        }
        // Reading a window back is costly for the server: soon after it was
        // drawn into, else every 50 ms.
        const double sinceCheck = NowMs() - lastCheck;
        if (shownAt < 0 && !shown.empty() && ((drawnSinceCheck && sinceCheck >= 10) || sinceCheck >= 50)) {
            lastCheck = NowMs();
            drawnSinceCheck = false;
            for (Window client : shown) {
                if (ShowsSomething(display, client)) {
                    shownAt = NowMs() - start;
                    shownWindow = client;
                    // Its report of the drawing may still be on its way.
                    if (frameAt < 0 && haveDamage)
                        frameAt = shownAt;
                    break;
                }
            }
        }
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (!haveDamage || event.type != damageEvent + XDamageNotify)
                continue;
            const auto& damage = reinterpret_cast<const XDamageNotifyEvent&>(event);
            XWindowAttributes attributes;
            if (frameAt < 0 && XGetWindowAttributes(display, damage.drawable, &attributes) != 0 &&
                attributes.map_state == IsViewable)
                frameAt = NowMs() - start;
            drawnSinceCheck = true;
            XDamageSubtract(display, damage.damage, None, None);
        }
        SleepMs(2);
    }

    auto text = [](double ms) {
        return ms < 0 ? std::string("(never)") : std::to_string(static_cast<int>(ms + 0.5)) + " ms";
    };
    std::printf("  window mapped after   %s\n", text(mappedAt).c_str());
    if (haveDamage)
        std::printf("  first frame after     %s\n", text(frameAt).c_str());
    std::printf("  first picture after   %s%s\n", text(shownAt).c_str(),
                shownAt < 0 && frameAt >= 0 ? " (its first screen is black)" : "");
    if (shownWindow != 0) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, shownWindow, &attributes) != 0)
            std::printf("  its window            %dx%d\n", attributes.width, attributes.height);
    }
    if (ended) {
        std::printf("  the program ended early (status %d)\n", status);
        XCloseDisplay(display);
        return 1;
    }

    const double settleUntil = NowMs() + settle * 1000.0;
    while (NowMs() < settleUntil)
        SleepMs(20);
    const ProcessFigures figures = ReadProcess(pid);
    std::printf("  after %.0f s more       RSS %.1f MB, %d threads:", settle, figures.rssMb, figures.threads);
    for (const auto& [name, count] : figures.threadNames)
        std::printf(" %s x%d", name.c_str(), count);
    std::printf("\n  OpenGL loaded         %s", figures.openGl.empty() ? "no" : "yes:");
    for (const std::string& file : figures.openGl)
        std::printf(" %s", file.c_str());
    std::printf("\n");
    std::fflush(stdout);

    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            XCloseDisplay(display);
            return 0;
        }
        SleepMs(20);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    XCloseDisplay(display);
    return 0;
}
