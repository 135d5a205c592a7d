/*
 * Reads the desktop size through the platform's display context and keeps one copy in two
 * file-level globals, which read 0 until ReadScreenSize or SetScreenSize has run.
 */
#include "tutor/screen_size.h"

#include "render/dx_context.h"
#include "render/platform_data.h"

namespace {

int g_width = 0;
int g_height = 0;

}  // namespace

int GetScreenWidth()
{
    TPlatformData* display = GetPlatformData();
    // Without platform data, as before a display exists, the size reads 0.
    return display != nullptr ? display->GetContext().GetDesktopWidth() : 0;
}

int GetScreenHeight()
{
    TPlatformData* display = GetPlatformData();
    return display != nullptr ? display->GetContext().GetDesktopHeight() : 0;
}

void ReadScreenSize()
{
    g_width = GetScreenWidth();
    g_height = GetScreenHeight();
}

void SetScreenSize(int width, int height)
{
    g_width = width;
    g_height = height;
}

int GetStoredScreenWidth()
{
    return g_width;
}

int GetStoredScreenHeight()
{
    return g_height;
}
