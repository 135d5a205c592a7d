// TFlashMovie: a movie played over the whole drawing area of the main window
// (splash movies, intros) by a movie player control, driven through the
// control's members by name. While a movie is up the framework's own drawing
// is suspended; a movie either takes the mouse itself (the framework's
// windows then get no mouse buttons) or lies under a blocker window that keeps
// the mouse away from it. The script host holds at most one movie
// ("StartMovie", "IsMoviePlaying", "StopMovie").
//
// No movie player exists on this system (platform/movie_player.h): Start
// always fails and leaves the cursor, the window manager's flags and the
// screen as they were; with no control, IsPlaying is false, GetFlashVersion
// 0 and every call to the control false.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/shared_string.h"
#include "platform/movie_player.h"

class TFlashMovie {
public:
    // Keeps the movie's file name and the framework cursor's state.
    explicit TFlashMovie(const TSharedString& path);
    // Stops the movie.
    ~TFlashMovie();

    TFlashMovie(const TFlashMovie&) = delete;
    TFlashMovie& operator=(const TFlashMovie&) = delete;

    // Shows the movie: `loop` plays it over and over, `setTexts` fills its
    // text variables from the string table, `allowInput` lets it take the
    // mouse. False when it cannot be shown; everything is then as before.
    bool Start(bool loop, bool setTexts, bool allowInput);
    // The control's "Playing"; false when that cannot be read.
    bool IsPlaying();
    // Takes the movie off the screen and gives the framework back its
    // drawing, mouse and cursor. May run more than once. A movie that never
    // ran changes nothing.
    void Stop();
    // The control's major version; 0 when it cannot be asked.
    int GetFlashVersion();

    // Calls a method of the control with no argument, `first`, or `first`
    // and `second` (UTF-8); `result` receives a text the method returns, as
    // UTF-8. False when the control is gone or the call fails.
    bool CallMethod(const char* name, const char* first = nullptr, const char* second = nullptr,
                    TSharedString* result = nullptr);
    // Writes a property of the control; false when the control is gone or
    // refuses.
    bool SetProperty(const char* name, const TSharedString& value);
    bool SetProperty(const char* name, const char* value) { return SetProperty(name, TSharedString(value)); }
    bool SetProperty(const char* name, bool value);
    bool SetProperty(const char* name, int32_t value);
    // Reads a property of the control; false (and `value` untouched) when the
    // control is gone or the read fails.
    bool GetProperty(const char* name, bool& value);
    bool GetProperty(const char* name, int32_t& value);

    const TSharedString& GetPath() const { return m_path; }

private:
    // Calls a member of a control whose host window still exists.
    bool Invoke(const char* name, platform::MovieCall call, const std::vector<platform::MovieValue>& arguments,
                platform::MovieValue* result);
    void ShowFrameworkCursor(bool shown);

    TSharedString m_path;
    std::unique_ptr<platform::MovieWindow> m_hostWindow;     // holds the control; null when not running
    std::unique_ptr<platform::MovieWindow> m_blockerWindow;  // over the host window when the movie takes no input
    std::unique_ptr<platform::MovieControl> m_control;
    bool m_cursorWasShown = true;  // the framework cursor's state before the movie
    bool m_blockedMouse = false;   // this movie set the window manager's mouse block
    bool m_hasRun = false;         // a start succeeded: Stop has a screen to wipe and a cursor to give back
};
