/*
 * Shows an SDL simple message box with caption and text converted from Windows-1252 to UTF-8;
 * kinds other than Warning and Error get the information icon.
 */
#include "platform/message_box.h"

#include <SDL.h>

#include "platform/text_encoding.h"

namespace platform {

bool ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind, SDL_Window* owner)
{
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    if (kind == MessageBoxKind::Warning)
        flags = SDL_MESSAGEBOX_WARNING;
    else if (kind == MessageBoxKind::Error)
        flags = SDL_MESSAGEBOX_ERROR;
    return SDL_ShowSimpleMessageBox(flags, Cp1252ToUtf8(caption).c_str(), Cp1252ToUtf8(text).c_str(), owner) == 0;
}

}  // namespace platform
