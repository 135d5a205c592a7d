// TWindowManagerHost: what the window manager asks of the platform: the
// clock, the state of the main window and the display, the per-frame task
// list and the program's end. The platform's host answers from TPlatform;
// tests give one of their own (a hand-driven clock, a window in the
// background).
#pragma once

#include <cstdint>
#include <memory>

class TTaskList;

class TWindowManagerHost {
public:
    virtual ~TWindowManagerHost() = default;

    // Milliseconds of the platform clock (wrapping unsigned 32-bit).
    virtual uint32_t GetTimer() = 0;
    // The main window is in the foreground.
    virtual bool IsForeground() = 0;
    virtual bool IsFullScreen() = 0;
    // The last frame has been shown.
    virtual bool IsDisplayReady() = 0;
    // The display device can draw.
    virtual bool IsDisplayUsable() = 0;
    // Frames keep their foreground pace in the background: the program runs
    // inside an external parent window or a portal page.
    virtual bool KeepsFramePaceInBackground() = 0;
    // Ends the program with the exit code.
    virtual void PostQuit(int exitCode) = 0;
    // The platform's per-frame task list.
    virtual TTaskList& GetFrameTasks() = 0;
};

// The host of the running program: TPlatform::Get() when there is a platform
// object; without one, the platform timer, a foreground window, a usable
// display and a task list of its own.
std::unique_ptr<TWindowManagerHost> CreatePlatformWindowManagerHost();
