// A modal message box of the system: a caption, a text and an OK button.
#pragma once

#include <string>

#include "platform/display_system.h"

struct SDL_Window;

namespace platform {

// Shows the box and waits until the user closes it. Caption and text are
// program text (Windows-1252). `owner` may be null. False when the system
// could not show the box (no display), so nobody saw it.
bool ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind, SDL_Window* owner);

}  // namespace platform
