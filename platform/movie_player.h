// Movies over the main window. A movie player is a control that plays a movie
// file in a child window covering the main window's drawing area and is
// driven through members called by name (methods, and properties read or
// written). No movie player exists on this system: its runtime never loads,
// so no control and no movie window is ever made, and the program's movie
// window (ui/flash_movie.h) takes its failure path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// A value handed to a control's member or returned by it.
struct MovieValue {
    enum class Kind { None, Text, Boolean, Integer };
    Kind kind = Kind::None;
    std::u16string text;
    bool boolean = false;
    int32_t integer = 0;
};

enum class MovieCall { Method, GetProperty, PutProperty };

// The automation side of a movie control.
class MovieControl {
public:
    virtual ~MovieControl() = default;
    // Looks the member up by name and calls it; `result` (when given)
    // receives what it returns. False when the name is unknown or the call
    // fails.
    virtual bool Invoke(const std::u16string& name, MovieCall call, const std::vector<MovieValue>& arguments,
                        MovieValue* result) = 0;
};

// A child window of the main window: a movie's host window, or the blocker
// laid over it to keep the mouse away. Destroying the object destroys the
// window.
class MovieWindow {
public:
    virtual ~MovieWindow() = default;
    // False once the window was destroyed by someone else.
    virtual bool Exists() const = 0;
};

// Loads the player's runtime, once per process. False, with the reason, when
// there is none: always, on this system.
bool LoadMovieRuntime(std::string& reason);

}  // namespace platform
