// DisplaySystem: what the display back end gets from the machine's display.
// It reads the desktop mode, makes and destroys the presentation target that
// shows frames of a given size in the main window (windowed, or full screen on
// the desktop's own mode with the frame scaled), presents finished frames,
// reports how the steps of a frame went, places the pointer image, shows
// message boxes and, where the display cannot go on, ends the process.
//
// The SDL one (CreateSdlDisplaySystem, platform/sdl_display.h) runs the
// program; HeadlessDisplaySystem (platform/headless_display.h) answers from a
// capability record and keeps frames in memory, so that every decision the
// display takes can be driven without a screen.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/raster_surface.h"

namespace platform {

// The desktop's display mode.
struct DesktopMode {
    int32_t width = 0;
    int32_t height = 0;
    // Colours of a palettised desktop (8 bits per pixel or fewer); -1 above.
    int32_t colourCount = -1;
};

// What a display call reports.
enum class DisplayResult {
    Ok,
    // The last frame is still being shown.
    StillDrawing,
    // The surfaces were lost and must be restored.
    SurfaceLost,
    // The desktop's mode changed under the display.
    WrongMode,
    OutOfVideoMemory,
    // Closing a frame failed: the device must be rebuilt.
    SceneEndFailed,
    // Another program owns the display exclusively.
    ExclusiveModeAlreadySet,
    // The program lost its exclusive hold on the display.
    NoExclusiveMode,
    Failed,
};

// What the drawing device can do.
struct DeviceCaps {
    int32_t maxTextureWidth = Surface::kMaxSide;
    int32_t maxTextureHeight = Surface::kMaxSide;
    bool separateTextureMemories = false;
    bool noGouraudSpecular = false;
    bool squareTexturesOnly = false;
};

// Who draws the display, for the log.
struct DisplayIdentity {
    std::string driver;
    std::string description;
    uint32_t versionHigh = 0;
    uint32_t versionLow = 0;
    uint32_t vendorId = 0;
    uint32_t deviceId = 0;
    uint32_t subSystemId = 0;
    uint32_t revision = 0;
    uint32_t guid[4] = {};
};

enum class MessageBoxKind {
    Plain,    // a note with an OK button
    Warning,  // an exclamation mark
    Error,    // a stop sign
};

class DisplaySystem {
public:
    virtual ~DisplaySystem() = default;

    // --- Desktop and target ---
    virtual DesktopMode ReadDesktopMode() = 0;
    // Makes the main window show frames of width x height: in a window of
    // that drawing size, or full screen (bitsPerPixel is the depth asked of
    // a full-screen mode). `child`: the window keeps its place and style.
    virtual DisplayResult CreateTarget(bool fullScreen, int width, int height, int bitsPerPixel, bool child) = 0;
    virtual void DestroyTarget() = 0;
    virtual DeviceCaps GetDeviceCaps() = 0;
    virtual DisplayIdentity GetIdentity() = 0;
    // Shows the main window after a set-up (and brings it to the front when
    // full screen).
    virtual void ShowWindow(bool fullScreen) = 0;
    // The main window is the foreground window.
    virtual bool IsForeground() = 0;

    // --- Frames ---
    // Whether the last frame has been shown (StillDrawing while it has not).
    virtual DisplayResult CheckPresentDone() = 0;
    virtual DisplayResult BeginScene() = 0;
    virtual DisplayResult EndScene() = 0;
    // Shows the frame; with waitForVerticalBlank a windowed present waits for
    // the screen's refresh.
    virtual DisplayResult Present(const Surface& frame, bool waitForVerticalBlank) = 0;
    // The next frame presented differs from the one before only inside these
    // rectangles (frame pixels, apart; none: nothing changed), so only those
    // parts need looking at. A display that gains nothing from knowing
    // ignores it.
    virtual void LimitNextPresent(const std::vector<Rect>& changed) { (void)changed; }

    // --- Recovery ---
    // Whether the display can be used as it stands.
    virtual DisplayResult CheckDisplay() = 0;
    // Takes the display back for the program.
    virtual DisplayResult ClaimDisplay() = 0;
    // Restores lost surfaces.
    virtual DisplayResult RestoreSurfaces() = 0;

    // --- Pointer ---
    // True when the system draws the pointer image itself; otherwise the
    // display draws it into each presented frame.
    virtual bool DrawsPointer() = 0;
    // The pointer position in frame pixels; false when it is not known.
    virtual bool GetPointerPosition(int& x, int& y) = 0;
    // The pointer image (ARGB, alpha 0 transparent) with its hot spot; null
    // shows no pointer. False when the system cannot show it.
    virtual bool SetPointerImage(const Surface* image, int hotSpotX, int hotSpotY) = 0;

    // --- Messages and process ---
    // Program text (Windows-1252). `owned`: the box belongs to the main window.
    virtual void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind,
                                bool owned) = 0;
    // Ends the process at once with the exit code.
    virtual void ExitProcess(int code) = 0;
    virtual void Sleep(uint32_t milliseconds) = 0;
};

// A point of the window (windowWidth x windowHeight) in the frame of
// frameWidth x frameHeight that is shown scaled into it, centred, with its
// aspect kept (bars at two sides where the aspects differ). Points on the bars
// land outside the frame.
void WindowToFrame(int windowWidth, int windowHeight, int frameWidth, int frameHeight, int& x, int& y);

}  // namespace platform
