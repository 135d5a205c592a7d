// TWindowWatch: a window that its holder uses but does not own (a button of
// the screen, a keyboard of the host). Get gives the window while it is still
// in the window tree and null once a script has deleted or removed it; a new
// window made at the old one's address is told apart by its id.
//
// Main thread only.
#pragma once

#include <cstdint>

class TWindow;

class TWindowWatch {
public:
    TWindowWatch() = default;
    explicit TWindowWatch(TWindow* window);

    // The window while it hangs in the tree of the window manager's layers;
    // null otherwise.
    TWindow* Get() const;
    // A window was given at all (it may be gone since).
    bool WasSet() const { return m_window != nullptr; }

private:
    TWindow* m_window = nullptr;
    int32_t m_id = 0;
};
