/*
 * Runs a virtual X server and the tutor program under it as child processes, drives the program
 * with synthetic key and pointer events, and reads pixels, logs and files back. StartServer
 * launches Xvfb, learns its display number through a pipe, and opens one Xlib connection that all
 * input, window queries and Grab calls share. StartProgram then forks the program with an
 * environment that points every folder into the output tree. Input and screen calls do nothing
 * while no display is open, so Start must come first. Every wait goes through WaitFor, which polls
 * a test every 20 ms and records the reason in m_problem at the limit or when the program has
 * exited.
 */
#include "tests/e2e/desktop.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/e2e/screens.h"
#include "tests/framework/find_program.h"

namespace e2e {

namespace {

namespace fs = std::filesystem;

// m_display is kept as void* in the header; each use here casts it back to an Xlib Display through
// this.
Display* AsDisplay(void* display)
{
    return static_cast<Display*>(display);
}

using test_support::FindProgram;

// Reads the whole file as bytes; a missing or unreadable file gives an empty string, which Log and
// the Xvfb failure message then treat as no text.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// StartServer installs this as the process-wide Xlib error handler, so a protocol error such as
// BadWindow is dropped instead of ending the test process. The failing call's own return value,
// zero or a null image, is what the caller sees.
int IgnoreErrors(Display*, XErrorEvent*)
{
    return 0;
}  // windows come and go while we look

// Decodes UTF-8 into code points; a malformed byte stands for itself.
std::vector<char32_t> CodePoints(const std::string& text)
{
    std::vector<char32_t> codes;
    for (size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte's high bits give the count of continuation bytes: 0xC0 and up one, 0xE0
        // and up two, 0xF0 and up three. Bytes below 0xC0, including stray continuation bytes,
        // stand alone.
        int extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
        // A sequence cut off by the end of the text keeps only its lead byte, so the loop never
        // reads past the string.
        if (extra > 0 && i + extra >= text.size())
            extra = 0;
        // Keeps the lead byte's payload bits. Example: "é" is C3 A9; extra 1 masks 0xC3 with 0x1F
        // to 0x03, then the loop shifts in 0xA9 & 0x3F = 0x29, giving 0xE9.
        char32_t code = extra == 0 ? byte : byte & (0x3F >> extra);
        bool good = true;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            // A byte that is not 10xxxxxx ends the sequence. The lead byte is then emitted alone,
            // and the next pass starts right after it, so the following bytes are decoded on their
            // own.
            if ((next & 0xC0) != 0x80) {
                good = false;
                break;
            }
            code = (code << 6) | (next & 0x3F);
        }
        if (!good) {
            code = byte;
            extra = 0;
        }
        codes.push_back(code);
        i += 1 + extra;
    }
    return codes;
}

unsigned long KeysymOf(char32_t code)
{
    // These control characters have named X keys whose keysyms are not their code points.
    switch (code) {
    case '\n':
    case '\r':
        return XK_Return;
    case '\t':
        return XK_Tab;
    case '\b':
        return XK_BackSpace;
    case 27:
        return XK_Escape;
    default:
        break;
    }
    // Printable ASCII and Latin-1 keysyms equal their code points. Any other character, including
    // control codes not listed above, takes the X Unicode keysym form 0x01000000 | code; for
    // example, U+0151 becomes 0x01000151.
    if ((code >= 0x20 && code <= 0x7E) || (code >= 0xA0 && code <= 0xFF))
        return code;
    return 0x01000000 | code;
}

void Pause(Milliseconds time)
{
    std::this_thread::sleep_for(time);
}

}  // namespace

// Calls test once per pixel; an empty image counts 0.
int Image::Count(const std::function<bool(uint32_t)>& test) const
{
    int count = 0;
    for (uint32_t pixel : pixels)
        count += test(pixel) ? 1 : 0;
    return count;
}

Image Image::Part(const Rect& rect) const
{
    // A rectangle that is empty or reaches outside the image yields an empty Image rather than a
    // clipped one. For a 1024-wide image, x 1000 with w 30 ends at 1030 and gives nothing.
    Image part;
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.x + rect.w > width || rect.y + rect.h > height)
        return part;
    part.width = rect.w;
    part.height = rect.h;
    part.pixels.reserve(static_cast<size_t>(rect.w) * rect.h);
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        // Source rows are width pixels apart, so the part is built by copying w pixels from each
        // of its h rows.
        const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * width;
        part.pixels.insert(part.pixels.end(), row + rect.x, row + rect.x + rect.w);
    }
    return part;
}

double Image::Difference(const Image& other) const
{
    // Images of different sizes, or an empty one, compare as wholly different (1.0).
    if (width != other.width || height != other.height || pixels.empty())
        return 1.0;
    size_t differ = 0;
    for (size_t i = 0; i < pixels.size(); ++i)
        differ += pixels[i] != other.pixels[i] ? 1 : 0;
    // Example: 786432 pixels of which 7864 differ gives about 0.01.
    return static_cast<double>(differ) / static_cast<double>(pixels.size());
}

bool Image::WritePng(const std::string& path) const
{
    if (pixels.empty())
        return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // libpng reports errors by longjmp to this point. The same branch handles a failed struct
    // allocation, freeing whatever was created and closing the file.
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    // 8-bit RGB without alpha, matching the three bytes per pixel written below.
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 3);
    png_write_info(png, info);
    // One row buffer is reused for every row. Each 0xRRGGBB pixel splits into R, G and B bytes, so
    // 0x3366CC becomes 0x33, 0x66 and 0xCC.
    std::vector<png_byte> row(static_cast<size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t pixel = At(x, y);
            row[x * 3] = static_cast<png_byte>(pixel >> 16);
            row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
            row[x * 3 + 2] = static_cast<png_byte>(pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose's result counts, because buffered data is written out at close.
    return std::fclose(file) == 0;
}

bool Near(uint32_t pixel, uint32_t colour, int tolerance)
{
    // Compares blue, green and red separately and ignores the top byte. With tolerance 12,
    // 0x102030 against 0x15202A differs by 5, 0 and 6 and is near; a difference of 13 in any one
    // channel makes it not.
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((pixel >> shift) & 0xFF);
        const int b = static_cast<int>((colour >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance)
            return false;
    }
    return true;
}

bool Desktop::Available(std::string* why)
{
    // Each refusal stores its reason in why when the caller passed somewhere to put it, then
    // returns false.
    auto refuse = [&](const std::string& reason) {
        if (why != nullptr)
            *why = reason;
        return false;
    };
    // An empty result from FindProgram is taken to mean Xvfb was not found.
    if (FindProgram("Xvfb").empty())
        return refuse("Xvfb is not installed (the walk needs a virtual X server)");
#ifndef TOLVA_PROGRAM
    return refuse("the program is not part of this build");
#else
    // The binary must exist and be executable by this process.
    if (access(TOLVA_PROGRAM, X_OK) != 0)
        return refuse(std::string(TOLVA_PROGRAM) + " is not built");
#endif
    return true;
}

Desktop::Desktop(std::string outputFolder) : m_output(std::move(outputFolder))
{
    std::error_code error;
    // Each desktop starts from an empty output folder, so logs, shots and program files from an
    // earlier run cannot satisfy this run's waits.
    fs::remove_all(m_output, error);
    m_home = m_output + "/home";
    // StartProgram points TOLVA_USER_DIR and TOLVA_COMMON_DIR here, and Log and MarkLog read
    // logfile.txt in it.
    m_userFolder = m_home + "/.local/share/Helmstrand/Tolva";
    m_printFolder = m_output + "/printed";
    m_desktopFolder = m_home + "/Desktop";
    m_documentsFolder = m_home + "/Documents";
    m_runtimeFolder = m_output + "/run";
    m_programOutput = m_output + "/program-output.txt";
    for (const std::string& folder : {m_home, m_userFolder, m_printFolder, m_desktopFolder, m_documentsFolder,
                                      m_runtimeFolder, m_output + "/shots", m_home + "/.config"})
        fs::create_directories(folder, error);
    // The XDG user-dirs file places Desktop and Documents inside this home; the program finds it
    // through XDG_CONFIG_HOME, set in StartProgram.
    std::ofstream(m_home + "/.config/user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                      << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
    // The XDG runtime folder must be private to its owner; XDG_RUNTIME_DIR points here.
    chmod(m_runtimeFolder.c_str(), 0700);
    m_leakSuppressions = m_output + "/leak-suppressions.txt";
    // LSAN_OPTIONS in StartProgram names this file; its one rule hides leaks reported from the
    // D-Bus library.
    std::ofstream(m_leakSuppressions) << "leak:libdbus-1.so\n";
}

Desktop::~Desktop()
{
    // The program is stopped before the server it is a client of. SIGKILL plus a blocking wait
    // leaves neither a running program nor a zombie.
    if (m_programPid > 0) {
        kill(m_programPid, SIGKILL);
        waitpid(m_programPid, nullptr, 0);
        m_programPid = -1;
    }
    StopServer();
}

bool Desktop::StartServer()
{
    const std::string xvfb = FindProgram("Xvfb");
    if (xvfb.empty()) {
        Fail("Xvfb is not installed");
        return false;
    }
    // With -displayfd, Xvfb picks a free display and writes its number and a newline to this pipe,
    // so concurrent desktops do not collide.
    int channel[2];
    if (pipe(channel) != 0) {
        Fail("no pipe for Xvfb's display number");
        return false;
    }
    const std::string serverLog = m_output + "/xvfb.txt";
    m_serverPid = fork();
    if (m_serverPid == 0) {
        // In the child, stdout and stderr go to xvfb.txt, which the failure message below quotes.
        close(channel[0]);
        const std::string fd = std::to_string(channel[1]);
        // The screen matches the program's frame, in 24-bit colour: "1024x768x24".
        const std::string screen = std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24";
        const int log = open(serverLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        // -nolisten tcp limits the server to local connections. -noreset stops it from resetting
        // when its last client leaves, so a Restart finds it as it was.
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
              "-noreset", static_cast<char*>(nullptr));
        // Reached only if exec failed. Exiting closes the write end, so the parent's read sees end
        // of file.
        _exit(127);
    }
    // The parent must close its own write end, or the read would never see end of file if Xvfb
    // died without writing. A failed fork also lands here and leaves the number empty.
    close(channel[1]);
    std::string number;
    char c = 0;
    // Reads one byte at a time up to the newline. An empty number means Xvfb failed before
    // choosing a display.
    while (read(channel[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(channel[0]);
    if (number.empty()) {
        Fail("Xvfb did not start: " + ReadFile(serverLog));
        return false;
    }
    m_displayName = ":" + number;
    // This one connection serves all input, Grab and window queries until StopServer closes it.
    Display* display = XOpenDisplay(m_displayName.c_str());
    if (display == nullptr) {
        Fail("cannot open the display " + m_displayName);
        return false;
    }
    m_display = display;
    XSetErrorHandler(IgnoreErrors);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    // Every key and pointer event is sent through XTest, so no walk can work without it.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        Fail("the X server has no XTest extension");
        return false;
    }
    // Keycodes with no symbols, for the characters the keyboard map lacks.
    int first = 0;
    int last = 0;
    XDisplayKeycodes(display, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (map != nullptr) {
        // From the low end up, so that the highest is taken first; keycode 8
        // is left alone (some clients ignore it).
        for (int code = std::max(first, 9); code <= last; ++code) {
            bool empty = true;
            for (int k = 0; k < perCode; ++k)
                empty = empty && map[(code - first) * perCode + k] == NoSymbol;
            if (empty)
                m_spareKeycodes.push_back(static_cast<unsigned>(code));
        }
        // The array from XGetKeyboardMapping belongs to the caller and is freed with XFree.
        XFree(map);
    }
    return true;
}

void Desktop::StopServer()
{
    // The connection is closed while the server is still there to answer.
    if (m_display != nullptr) {
        XCloseDisplay(AsDisplay(m_display));
        m_display = nullptr;
    }
    if (m_serverPid > 0) {
        kill(m_serverPid, SIGTERM);
        // Polls up to 250 times at 20 ms, about 5 s, for Xvfb to exit on SIGTERM; waitpid with
        // WNOHANG returns 0 while it still runs.
        for (int i = 0; i < 250 && waitpid(m_serverPid, nullptr, WNOHANG) == 0; ++i)
            Pause(20ms);
        // Signal 0 only checks that the process still exists. If it does, SIGKILL and a blocking
        // wait follow.
        if (kill(m_serverPid, 0) == 0) {
            kill(m_serverPid, SIGKILL);
            waitpid(m_serverPid, nullptr, 0);
        }
        m_serverPid = -1;
    }
}

bool Desktop::StartProgram(const std::vector<std::string>& arguments)
{
#ifndef TOLVA_PROGRAM
    Fail("the program is not part of this build");
    return false;
#else
    const std::string program = TOLVA_PROGRAM;
    // A fresh run has no exit status yet. The log file is read from its start, while the output
    // file's mark is set after the fork.
    m_exitStatus = -1;
    m_logMark = 0;
    m_outputMark = 0;
    // argv[0] is the program's path, followed by the caller's arguments.
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    m_programPid = fork();
    if (m_programPid == 0) {
        // Only the child changes its environment; the test process keeps its own.
        setenv("DISPLAY", m_displayName.c_str(), 1);
        // An inherited SDL_VIDEODRIVER is removed so the program uses the X server named by
        // DISPLAY. Audio goes to SDL's dummy driver, so no sound device is needed.
        unsetenv("SDL_VIDEODRIVER");
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The toolkit drops a click that comes within a few milliseconds of
        // the window taking the focus, taking it for the click that gave the
        // focus; on a busy machine a step's click and a late focus event can
        // come in one batch. Here no click gives the focus (Start hands it
        // over), so every click the walk makes must count.
        setenv("SDL_MOUSE_FOCUS_CLICKTHROUGH", "1", 1);
        // Home, data, config, runtime and the program's own folders all point into the output
        // tree, so the run touches none of the test user's files.
        setenv("HOME", m_home.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_home + "/.local/share").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (m_home + "/.config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", m_runtimeFolder.c_str(), 1);
        setenv("TOLVA_USER_DIR", m_userFolder.c_str(), 1);
        setenv("TOLVA_COMMON_DIR", m_userFolder.c_str(), 1);
        setenv("TOLVA_DESKTOP_DIR", m_desktopFolder.c_str(), 1);
        setenv("TOLVA_PRINT_DIR", m_printFolder.c_str(), 1);
        unsetenv("TOLVA_ASSET_DIR");
        // A UTF-8 locale, as a desktop session has: the X input method then
        // hands the program accented letters (in the C locale it drops them).
        setenv("LC_ALL", "C.UTF-8", 1);
        // Sanitizer builds: a fault or a leak of the program's own ends it with
        // a status the walk sees; the system's D-Bus library keeps a buffer
        // to the end, which is not the program's leak.
        setenv("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=0:exitcode=86", 1);
        // Exit status 86 from ASan or UBSan reaches Quit's status check as a failure distinct from
        // a signal.
        setenv("LSAN_OPTIONS", ("suppressions=" + m_leakSuppressions + ":print_suppressions=0").c_str(), 1);
        setenv("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1:exitcode=86", 1);
        // Exit codes 126, 125 and 127 mark a failed chdir, a failed user switch and a failed exec.
        // Reap turns each into the exit status the waits report.
        if (chdir(m_home.c_str()) != 0)
            _exit(126);
        // O_APPEND makes every run of this desktop add to one output file; the marks pick out this
        // run's part.
        const int out = open(m_programOutput.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        // Supplementary groups and the group change first, because after setuid to an ordinary
        // user the process may no longer change them.
        if (m_programUser != static_cast<uid_t>(-1) &&
            (setgroups(0, nullptr) != 0 || setgid(m_programGroup) != 0 || setuid(m_programUser) != 0))
            _exit(125);
        // execv takes char* pointers into argv's strings, which stay alive until exec replaces the
        // process.
        std::vector<char*> pointers;
        for (std::string& argument : argv)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
        execv(program.c_str(), pointers.data());
        _exit(127);
    }
    if (m_programPid < 0) {
        Fail("cannot fork the program");
        return false;
    }
    // The output file holds every run; this run's part starts here.
    std::error_code error;
    // A missing file gives mark 0.
    const auto size = fs::file_size(m_programOutput, error);
    m_outputMark = error ? 0 : static_cast<size_t>(size);
    return true;
#endif
}

bool Desktop::Start(const std::vector<std::string>& arguments)
{
    // The server starts once and is kept across Restart; only the program is forked each time.
    // After the window appears, Start succeeds once more than kScreenWidth * 100 = 102400 of the
    // 786432 screen pixels are non-black.
    if (m_display == nullptr && !StartServer())
        return false;
    if (!StartProgram(arguments))
        return false;
    Display* display = AsDisplay(m_display);
    unsigned long window = 0;
    // ProgramWindow is polled until a large viewable top-level window exists. A program that exits
    // first ends the wait at once.
    if (!WaitFor(
            "the program's window", [&] { return (window = ProgramWindow()) != 0; }, kPatience))
        return false;
    // No window manager hands out the focus: the window takes it, as it would
    // from a click, and the click that gave it follows, in the screen's
    // corner, where nothing answers it. The toolkit takes a click that comes
    // right after the focus (on a busy machine: in the same batch of events)
    // for the one that gave the focus and drops it; without this one a step's
    // first click could be that click.
    XSetInputFocus(display, window, RevertToPointerRoot, CurrentTime);
    XFlush(display);
    Click(kScreenWidth - 1, kScreenHeight - 1);
    // Shown: the frame covers the screen and is not black.
    return WaitForScreen(
        {0, 0, kScreenWidth, kScreenHeight},
        [](const Image& image) { return image.Count([](uint32_t p) { return p != 0; }) > kScreenWidth * 100; },
        kPatience);
}

bool Desktop::Restart(const std::vector<std::string>& arguments)
{
    // A program still running is killed outright. One that has ended is simply started again with
    // the same home, files and server.
    if (Running())
        Kill(SIGKILL);
    return Start(arguments);
}

void Desktop::Reap(bool wait)
{
    // There is nothing to reap when no program was started or it has already been reaped.
    if (m_programPid <= 0)
        return;
    int status = 0;
    // With wait false, WNOHANG makes waitpid return 0 while the program runs, which leaves the pid
    // in place.
    const pid_t done = waitpid(m_programPid, &status, wait ? 0 : WNOHANG);
    if (done == m_programPid) {
        // A normal exit keeps its code. Death by a signal becomes 128 plus the signal, so SIGKILL
        // gives 137.
        m_exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        m_programPid = -1;
    }
}

bool Desktop::Running()
{
    Reap(false);
    // Running reaps as a side effect; calling it is how m_exitStatus gets set.
    return m_programPid > 0;
}

void Desktop::Kill(int signal)
{
    if (m_programPid <= 0)
        return;
    kill(m_programPid, signal);
    // Polls up to 500 times at 20 ms, about 10 s, for the signal to end the program; each poll
    // reaps it if it has ended.
    for (int i = 0; i < 500 && Running(); ++i)
        Pause(20ms);
    // If it is still alive after that, SIGKILL and a blocking reap follow, so Kill returns only
    // once the program is gone.
    if (Running()) {
        kill(m_programPid, SIGKILL);
        Reap(true);
    }
}

bool Desktop::Quit(Milliseconds limit)
{
    Display* display = AsDisplay(m_display);
    const unsigned long window = ProgramWindow();
    if (display == nullptr || window == 0) {
        Fail("no program window to close");
        return false;
    }
    // The window's close button: the window manager's close request.
    XEvent event{};
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW, as a window manager sends for the
    // close button; data.l[1] is the timestamp.
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With no event mask, the event goes only to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    // The question shows; Enter answers Yes.
    if (!WaitForScreen(kWholeScreen, ShowsDialogPanel))
        return false;
    Key("Return");
    if (!WaitFor(
            "the program to end", [&] { return !Running(); }, limit)) {
        // WaitFor gives up early once the program has ended; still running
        // here means it did not quit.
        return false;
    }
    // A program that ended by itself with a nonzero status, such as 86 from a sanitizer, counts as
    // a failed quit.
    if (m_exitStatus != 0) {
        Fail("the program ended with status " + std::to_string(m_exitStatus));
        return false;
    }
    return true;
}

unsigned long Desktop::ProgramWindow()
{
    Display* display = AsDisplay(m_display);
    if (display == nullptr)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    Window found = 0;
    // Only the root's direct children are checked, in XQueryTree's bottom-to-top stacking order.
    // The last match wins, so the topmost qualifying window is returned.
    if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            // Unmapped windows and windows under 64 pixels on a side are passed over, as is a
            // window whose attributes cannot be read because it is already gone.
            if (XGetWindowAttributes(display, children[i], &attributes) != 0 && attributes.map_state == IsViewable &&
                attributes.width >= 64 && attributes.height >= 64)
                found = children[i];
        }
        if (children != nullptr)
            XFree(children);
    }
    return found;
}

void Desktop::Settle()
{
    // XSync sends every queued request and waits until the server has handled them all, so fake
    // events are in the server's queue before the next step.
    XSync(AsDisplay(m_display), False);
}

void Desktop::MoveTo(int x, int y)
{
    Display* display = AsDisplay(m_display);
    if (display == nullptr)
        return;
    // Screen -1 means the pointer's current screen; CurrentTime sends the event without delay.
    XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
    Settle();
}

void Desktop::Click(int x, int y, int button)
{
    Display* display = AsDisplay(m_display);
    if (display == nullptr)
        return;
    MoveTo(x, y);
    // Pauses separate the move, the press and the release so they do not reach the program as one
    // burst; the button is held down for 40 ms.
    Pause(30ms);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), True, CurrentTime);
    Settle();
    Pause(40ms);
    XTestFakeButtonEvent(display, static_cast<unsigned>(button), False, CurrentTime);
    Settle();
    Pause(30ms);
}

void Desktop::Drag(int fromX, int fromY, int toX, int toY, int steps)
{
    Display* display = AsDisplay(m_display);
    if (display == nullptr)
        return;
    MoveTo(fromX, fromY);
    Pause(30ms);
    // Uses button 1 only, pressed at the start point before any motion.
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    Settle();
    // Takes at least one step. Points use integer division: from (0,0) to (100,50) in 8 steps,
    // step 3 is (37,18), and the last step lands exactly on the target.
    steps = std::max(steps, 1);
    for (int i = 1; i <= steps; ++i) {
        Pause(20ms);
        MoveTo(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps);
    }
    Pause(30ms);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    Settle();
    Pause(30ms);
}

unsigned Desktop::KeycodeFor(unsigned long keysym, bool& shifted)
{
    Display* display = AsDisplay(m_display);
    // shifted is set on every path; it stays false unless Shift is needed.
    shifted = false;
    // A keysym already in the server's map uses its existing keycode.
    KeyCode code = XKeysymToKeycode(display, keysym);
    if (code != 0) {
        // A symbol on the keycode's second level needs Shift.
        shifted = XkbKeycodeToKeysym(display, code, 0, 0) != keysym &&
                  XkbKeycodeToKeysym(display, code, 0, 1) == keysym;
        return code;
    }
    // The keyboard map lacks it: a spare keycode gets it (with its other case
    // on the second level), as a layout with that letter would have it. The
    // program learns the new map from the server before the key arrives.
    if (m_spareKeycodes.empty())
        return 0;
    // Spares are taken from the back, highest keycode first, and never given back. A symbol bound
    // once is found by XKeysymToKeycode next time, so only each new missing symbol uses up a
    // spare.
    const unsigned spare = m_spareKeycodes.back();
    m_spareKeycodes.pop_back();
    KeySym lower = 0;
    KeySym upper = 0;
    // XConvertCase gives the lower and upper forms. For a symbol without case both equal the
    // symbol, and shifted stays false.
    XConvertCase(keysym, &lower, &upper);
    KeySym symbols[2] = {lower, upper};
    // Binds two levels on the spare keycode: lower on level 0, upper on level 1.
    XChangeKeyboardMapping(display, static_cast<int>(spare), 2, symbols, 1);
    Settle();
    Pause(100ms);
    shifted = keysym != lower;
    return spare;
}

void Desktop::PressKeycode(unsigned keycode, bool shifted, unsigned modifiers)
{
    Display* display = AsDisplay(m_display);
    // Modifier keycodes are looked up fresh each time from the left-hand keysyms in the current
    // map.
    const KeyCode shift = XKeysymToKeycode(display, XK_Shift_L);
    const KeyCode control = XKeysymToKeycode(display, XK_Control_L);
    const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
    std::vector<KeyCode> held;
    // Modifiers are pressed in the order Control, Alt, Shift and released in reverse around the
    // key. Shift goes in once even when both shifted and ShiftMask ask for it.
    if ((modifiers & ControlMask) != 0)
        held.push_back(control);
    if ((modifiers & Mod1Mask) != 0)
        held.push_back(alt);
    if (shifted || (modifiers & ShiftMask) != 0)
        held.push_back(shift);
    for (KeyCode code : held)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, True, CurrentTime);
    XTestFakeKeyEvent(display, keycode, False, CurrentTime);
    for (auto code = held.rbegin(); code != held.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    Settle();
}

void Desktop::Key(const std::string& name)
{
    if (m_display == nullptr)
        return;
    unsigned modifiers = 0;
    std::string rest = name;
    // Peels known modifier prefixes off the front, so "ctrl+shift+Tab" gives Control and Shift
    // with the key "Tab". An unknown prefix stops the loop and the rest is looked up whole; a '+'
    // at the very end is never treated as a separator.
    for (size_t plus = rest.find('+'); plus != std::string::npos && plus + 1 < rest.size(); plus = rest.find('+')) {
        const std::string modifier = rest.substr(0, plus);
        if (modifier == "ctrl")
            modifiers |= ControlMask;
        else if (modifier == "alt")
            modifiers |= Mod1Mask;
        else if (modifier == "shift")
            modifiers |= ShiftMask;
        else
            break;
        rest = rest.substr(plus + 1);
    }
    // Whatever text remains must be an X keysym name.
    const KeySym symbol = XStringToKeysym(rest.c_str());
    if (symbol == NoSymbol) {
        Fail("no key is named " + name);
        return;
    }
    bool shifted = false;
    const unsigned code = KeycodeFor(symbol, shifted);
    // When no keycode can carry the symbol, nothing is pressed.
    if (code != 0)
        PressKeycode(code, shifted, modifiers);
    Pause(20ms);
}

void Desktop::TypeChar(char32_t code)
{
    if (m_display == nullptr)
        return;
    bool shifted = false;
    // KeysymOf turns the code point into a keysym, and KeycodeFor may bind a spare keycode for it.
    const unsigned keycode = KeycodeFor(KeysymOf(code), shifted);
    if (keycode == 0) {
        Fail("no key types U+" + std::to_string(static_cast<unsigned>(code)));
        return;
    }
    PressKeycode(keycode, shifted, 0);
}

void Desktop::Type(const std::string& text, int msPerKey)
{
    // Each key starts msPerKey after the previous one started. The sleep is to a deadline, so
    // TypeChar's own time, such as the 100 ms after binding a spare keycode, is not added on top.
    for (char32_t code : CodePoints(text)) {
        const auto began = std::chrono::steady_clock::now();
        TypeChar(code);
        std::this_thread::sleep_until(began + Milliseconds(msPerKey));
    }
}

void Desktop::Fail(const std::string& what)
{
    // Only the most recent reason is kept; Problem appends the log's tail to it.
    m_problem = what;
}

bool Desktop::WaitFor(const std::string& what, const std::function<bool()>& test, Milliseconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (true) {
        // The test runs first, so a condition that is already true succeeds even after the program
        // has exited.
        if (test())
            return true;
        // While no program has run, m_exitStatus is -1 and this branch is skipped, so the wait
        // runs to its limit. After an exit, the test gets one last try, since the awaited thing
        // may have arrived just before the end.
        if (!Running() && m_exitStatus != -1) {
            if (test())
                return true;
            Fail("the program ended (status " + std::to_string(m_exitStatus) + ") while waiting for " + what);
            return false;
        }
        if (std::chrono::steady_clock::now() >= until) {
            Fail("gave up after " + std::to_string(limit.count()) + " ms waiting for " + what);
            return false;
        }
        // Polls every 20 ms. The limit is checked after the test, so a limit of 0 still tries
        // once.
        Pause(20ms);
    }
}

std::string Desktop::Log() const
{
    // The log file comes first, then the program's output, each from its own mark. A file shorter
    // than its mark, or a missing one, adds nothing.
    const std::string file = ReadFile(m_userFolder + "/logfile.txt");
    const std::string output = ReadFile(m_programOutput);
    return (m_logMark < file.size() ? file.substr(m_logMark) : std::string()) +
           (m_outputMark < output.size() ? output.substr(m_outputMark) : std::string());
}

void Desktop::MarkLog()
{
    std::error_code error;
    // A missing file gets mark 0, so everything written to it later counts.
    auto size = fs::file_size(m_userFolder + "/logfile.txt", error);
    m_logMark = error ? 0 : static_cast<size_t>(size);
    size = fs::file_size(m_programOutput, error);
    m_outputMark = error ? 0 : static_cast<size_t>(size);
}

bool Desktop::WaitForLog(const std::string& text, Milliseconds limit)
{
    // The whole log is reread on each 20 ms poll.
    return WaitFor(
        "\"" + text + "\" in the log", [&] { return Log().find(text) != std::string::npos; }, limit);
}

bool Desktop::WaitForScreen(const Rect& rect, const std::function<bool(const Image&)>& test, Milliseconds limit)
{
    // Each poll grabs rect afresh and hands the image to test.
    return WaitFor(
        "the screen to show it", [&] { return test(Grab(rect)); }, limit);
}

bool Desktop::WaitForChange(const Rect& rect, const Image& before, Milliseconds limit, double share)
{
    // With share 0, a single changed pixel ends the wait; a grab of a different size from before
    // counts as 1.0.
    return WaitFor(
        "the screen to change", [&] { return Grab(rect).Difference(before) > share; }, limit);
}

bool Desktop::WaitForStill(const Rect& rect, Milliseconds still, Milliseconds limit)
{
    // Any change restarts the clock. The wait succeeds once the region has stayed the same for
    // still since its last change, so with 300 ms it takes at least 300 ms from this first grab.
    Image last = Grab(rect);
    auto since = std::chrono::steady_clock::now();
    return WaitFor(
        "the screen to keep still",
        [&] {
            Image now = Grab(rect);
            const auto time = std::chrono::steady_clock::now();
            if (now != last) {
                last = std::move(now);
                since = time;
                return false;
            }
            return time - since >= still;
        },
        limit);
}

bool Desktop::WaitForFile(const std::string& path, Milliseconds limit)
{
    // The path itself serves as the description in a failure message.
    return WaitFor(
        path, [&] { return fs::exists(path); }, limit);
}

Image Desktop::Grab(const Rect& rect)
{
    Image image;
    Display* display = AsDisplay(m_display);
    // No display or an empty rectangle gives an empty Image. So does a rectangle the server
    // refuses, because the error handler drops the error and XGetImage returns null.
    if (display == nullptr || rect.w <= 0 || rect.h <= 0)
        return image;
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y, static_cast<unsigned>(rect.w),
                             static_cast<unsigned>(rect.h), AllPlanes, ZPixmap);
    if (shot == nullptr)
        return image;
    image.width = rect.w;
    image.height = rect.h;
    image.pixels.resize(static_cast<size_t>(rect.w) * rect.h);
    // The common 32-bit xRGB layout is copied word by word with the top byte cleared. Any other
    // layout goes pixel by pixel through XGetPixel, masked to its low 24 bits.
    const bool direct = shot->bits_per_pixel == 32 && shot->red_mask == 0xFF0000 && shot->green_mask == 0xFF00 &&
                        shot->blue_mask == 0xFF && shot->byte_order == LSBFirst;
    for (int y = 0; y < rect.h; ++y) {
        uint32_t* row = image.pixels.data() + static_cast<size_t>(y) * rect.w;
        if (direct) {
            // Rows in the XImage are bytes_per_line apart, which may be more than w * 4.
            const auto* source = reinterpret_cast<const uint32_t*>(shot->data +
                                                                   static_cast<size_t>(y) * shot->bytes_per_line);
            for (int x = 0; x < rect.w; ++x)
                row[x] = source[x] & 0xFFFFFF;
        } else {
            for (int x = 0; x < rect.w; ++x)
                row[x] = static_cast<uint32_t>(XGetPixel(shot, x, y) & 0xFFFFFF);
        }
    }
    XDestroyImage(shot);
    return image;
}

std::string Desktop::Shot(const std::string& name)
{
    char number[16];
    // Shots are numbered from 01 in the order taken; the counter rises even if the write fails.
    std::snprintf(number, sizeof number, "%02d-", ++m_shots);
    std::string file;
    // Characters other than letters, digits, '-' and '_' become '_', so a third shot named "menu
    // open!" is saved as "03-menu_open_.png".
    for (char c : name)
        file += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    const std::string path = m_output + "/shots/" + number + file + ".png";
    // The path is returned whether or not the PNG could be written.
    Grab().WritePng(path);
    return path;
}

std::string Desktop::Problem() const
{
    std::string log = Log();
    // Only the last 3000 characters of the log are kept, marked with a leading "...".
    if (log.size() > 3000)
        log = "..." + log.substr(log.size() - 3000);
    return m_problem + "\n--- the program's log ---\n" + log;
}

}  // namespace e2e
