// One virtual X server (Xvfb) and one running tutor on it, driven as a person
// drives it: real key and pointer events through the server's XTest
// extension, the screen read back from the server, the program's log and its
// files watched. Every wait is on a condition with a time limit; nothing is
// called inside the program.
//
// The server's screen is 1024 by 768, the program's frame size, so the
// program full screen covers it exactly and a point of a screen script is the
// same point on the server's screen.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

using namespace std::chrono_literals;
using Milliseconds = std::chrono::milliseconds;

struct Rect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// How long the program may take, on a busy machine, to show what a step
// waits for (a wait ends as soon as it is seen): the limit of every wait
// that is not a probe expected to fail.
inline constexpr Milliseconds kPatience = 60s;

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr Rect kWholeScreen{0, 0, kScreenWidth, kScreenHeight};

// Pixels read back from the server, 0xRRGGBB, row by row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool Empty() const { return pixels.empty(); }
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool operator==(const Image& other) const = default;
    // The part of it in `rect` (its own coordinates).
    Image Part(const Rect& rect) const;
    // How many pixels satisfy `test`.
    int Count(const std::function<bool(uint32_t)>& test) const;
    // The share of pixels (0..1) that differ from `other` (1 when the sizes differ).
    double Difference(const Image& other) const;
    // Writes it as an 8-bit RGB PNG; false when the file cannot be written.
    bool WritePng(const std::string& path) const;
};

// Whether a pixel is close to a colour (each channel within `tolerance`).
bool Near(uint32_t pixel, uint32_t colour, int tolerance = 12);

class Desktop {
public:
    // Whether a walk can run here: Xvfb and the XTest extension are present
    // and the program is built. Otherwise false, with the reason in `why`.
    static bool Available(std::string* why);

    // A desktop whose files (home, log, screenshots, printed pages) live in
    // `outputFolder`, emptied first. The server starts with the first Start.
    explicit Desktop(std::string outputFolder);
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    // Starts the program (and the server, the first time) and waits until its
    // window shows something other than black. False, with Problem() set, when
    // it does not.
    bool Start(const std::vector<std::string>& arguments = {});
    // Quits as a user does: the window's close button, then Enter on the
    // question. True when the program then ended by itself with status 0.
    bool Quit(Milliseconds limit = kPatience);
    // Sends `signal` to the program and waits for it to end.
    void Kill(int signal);
    // Start again with the same home (after Quit or Kill).
    bool Restart(const std::vector<std::string>& arguments = {});
    // The program's next starts run as this user and group (a desktop's
    // ordinary user, for a test that runs as root, whom permissions do not
    // stop); the folders the program writes must be theirs.
    void RunProgramAs(uid_t user, gid_t group)
    {
        m_programUser = user;
        m_programGroup = group;
    }
    bool Running();
    // The program's exit status once it has ended (128 + signal when killed);
    // -1 while it runs or before it started.
    int ExitStatus() const { return m_exitStatus; }

    // Input, as real X events. Points are screen points.
    void MoveTo(int x, int y);
    void Click(int x, int y, int button = 1);
    void Drag(int fromX, int fromY, int toX, int toY, int steps = 8);
    // A key by its X name, with modifiers joined by "+": "Return", "Escape",
    // "BackSpace", "ctrl+p", "alt+Return", "shift+Tab".
    void Key(const std::string& name);
    // Types UTF-8 text key by key, `msPerKey` apart: letters with accents and
    // the other Latin-1 characters too ("\n" is Return, "\t" Tab).
    void Type(const std::string& text, int msPerKey = 40);
    // One character (a Unicode code point) pressed and released.
    void TypeChar(char32_t code);

    // Waits. Each returns false at its limit, or at once when the program has
    // ended, with Problem() saying what was awaited.
    // The log (the program's log file, then its standard output and error)
    // holds `text` after the mark.
    bool WaitForLog(const std::string& text, Milliseconds limit = kPatience);
    // The log's mark: the log as it is now counts as already seen.
    void MarkLog();
    bool WaitForScreen(const Rect& rect, const std::function<bool(const Image&)>& test, Milliseconds limit = kPatience);
    // The region differs from `before` in more than `share` of its pixels.
    bool WaitForChange(const Rect& rect, const Image& before, Milliseconds limit = kPatience, double share = 0.0);
    // The region stays the same for `still` (after any change before it).
    // For a screenshot's sake only (an animation settled): what a step does
    // next waits for what it needs, never for stillness, which a busy program
    // shows before it has drawn what comes.
    bool WaitForStill(const Rect& rect, Milliseconds still = 300ms, Milliseconds limit = kPatience);
    bool WaitForFile(const std::string& path, Milliseconds limit = kPatience);
    // Waits for `test`, checked every 20 ms, with the same failure rules.
    bool WaitFor(const std::string& what, const std::function<bool()>& test, Milliseconds limit = kPatience);

    // The screen as the server shows it.
    Image Grab(const Rect& rect = kWholeScreen);
    // Writes the screen to "<output>/shots/NN-<name>.png" (numbered in order)
    // and returns the path.
    std::string Shot(const std::string& name);

    // The log read so far: the log file and the program's output, after the mark.
    std::string Log() const;
    // What failed last, with the log's tail, for a test's message.
    std::string Problem() const;

    const std::string& OutputFolder() const { return m_output; }
    const std::string& Home() const { return m_home; }
    // The program's "user:" folder (its prefs, log and custom lessons).
    const std::string& UserFolder() const { return m_userFolder; }
    // The folder that the test print backend writes printed pages into.
    const std::string& PrintFolder() const { return m_printFolder; }
    // The "desktop:" folder.
    const std::string& DesktopFolder() const { return m_desktopFolder; }
    // The user's documents folder (named in the home's user-dirs.dirs), where
    // the file browser starts.
    const std::string& DocumentsFolder() const { return m_documentsFolder; }
    std::string DisplayName() const { return m_displayName; }
    pid_t ProgramPid() const { return m_programPid; }

private:
    bool StartServer();
    void StopServer();
    bool StartProgram(const std::vector<std::string>& arguments);
    void Reap(bool wait);
    unsigned long ProgramWindow();
    unsigned KeycodeFor(unsigned long keysym, bool& shifted);
    void PressKeycode(unsigned keycode, bool shifted, unsigned modifiers);
    void Fail(const std::string& what);
    void Settle();

    std::string m_output;
    std::string m_home;
    std::string m_userFolder;
    std::string m_printFolder;
    std::string m_desktopFolder;
    std::string m_documentsFolder;
    std::string m_runtimeFolder;
    std::string m_programOutput;
    std::string m_leakSuppressions;
    std::string m_displayName;
    void* m_display = nullptr;  // Display*
    pid_t m_serverPid = -1;
    pid_t m_programPid = -1;
    uid_t m_programUser = static_cast<uid_t>(-1);  // -1: the test's own
    gid_t m_programGroup = static_cast<gid_t>(-1);
    int m_exitStatus = -1;
    size_t m_logMark = 0;
    size_t m_outputMark = 0;
    int m_shots = 0;
    std::vector<unsigned> m_spareKeycodes;
    std::string m_problem;
};

}  // namespace e2e
