// The display system of the running program: frames are copied into the main
// SDL window's own surface (an SDL renderer draws them only where the window
// has no surface), in a window of the frame's size or full screen on the
// desktop's own mode with the frame scaled, its shape kept and black around
// it; the pointer maps back through the same transform. The system draws the
// pointer: the program's cursor picture becomes an SDL colour cursor.
#pragma once

#include <memory>

#include "platform/display_system.h"
#include "platform/window.h"

namespace platform {

// A display system on the window (borrowed; it must outlive the system). A
// window without an SDL window behind it can make no target.
std::unique_ptr<DisplaySystem> CreateSdlDisplaySystem(Window& window);

}  // namespace platform
