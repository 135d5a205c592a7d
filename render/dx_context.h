// TDXContext: the display's objects. It owns the display system (the machine's
// side: presentation target, message boxes, pointer), the screen's back buffer
// and the drawing device on it, and keeps what the display set-up reads of the
// desktop. Every display set-up re-creates the target, the back buffer and the
// device (Create); presenting shows the back buffer, with the mouse cursor drawn
// into the shown frame when the system does not draw the pointer itself.
//
// It also holds the mouse cursor's state: the cursor picture and its hot spot,
// the picture kept while the cursor is hidden, and the pointer position. The
// picture becomes the system's pointer image (magenta and fully transparent
// pixels left out); without a system pointer it is drawn into each frame.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "platform/display_system.h"
#include "platform/raster_device.h"
#include "platform/raster_surface.h"

class TRenderTexture;
class MouseTextureListener;

// How the program sits in another program's window.
struct TDisplayEmbedding {
    // The program runs inside another window (its frame may be scaled).
    bool embedded = false;
    // That window was given on the command line.
    bool externalParent = false;
    // The frame's scale inside it.
    float displayScale = 1.0f;
};

class TDXContext {
public:
    explicit TDXContext(std::unique_ptr<platform::DisplaySystem> system);
    virtual ~TDXContext();
    TDXContext(const TDXContext&) = delete;
    TDXContext& operator=(const TDXContext&) = delete;

    // Makes the presentation target, the back buffer and the device for a
    // display of width x height, full screen (at colourDepth bits per pixel)
    // or in a window. False, without a message box, when the desktop does not
    // allow it or any step fails; the caller decides what the user sees.
    bool Create(bool fullScreen, int width, int height, int colourDepth, bool child,
                const TDisplayEmbedding& embedding);
    // Releases the device, the back buffer and the target.
    void DestroyObjects();
    // Re-reads the desktop's size and colour count.
    void ReadDesktopMode();
    // Shows the back buffer (with the cursor drawn in when the system does
    // not draw the pointer).
    platform::DisplayResult Present();
    // The next present's back buffer differs from the last one's only inside
    // the rectangle (back-buffer pixels); the display is told, unless the
    // frame carries the cursor drawn in, which may have moved anywhere.
    void LimitNextPresent(const std::vector<platform::Rect>& changed)
    {
        m_presentLimit = changed;
        m_presentLimited = true;
    }

    platform::DisplaySystem& GetSystem() { return *m_system; }
    platform::RasterDevice* GetDevice() { return m_device.get(); }
    platform::Surface* GetBackBuffer() { return m_backBuffer.get(); }
    const platform::DeviceCaps& GetCaps() const { return m_caps; }
    bool IsFullScreen() const { return m_fullScreen; }
    int GetBitsPerPixel() const { return m_bitsPerPixel; }

    // --- Desktop and flags ---
    int32_t GetDesktopWidth() const { return m_desktopWidth; }
    int32_t GetDesktopHeight() const { return m_desktopHeight; }
    // -1 above 8 bits per pixel.
    int32_t GetDesktopColourCount() const { return m_desktopColourCount; }
    // The desktop has 16 colours or fewer.
    bool IsFewerThan256Colours() const { return m_fewerThan256Colours; }
    // A windowed creation ran out of video memory: windows are refused for
    // the rest of the run (except inside an external parent window).
    bool IsWindowMemoryShort() const { return m_windowMemoryShort; }
    // Later windowed back buffers go to video memory (never needed here).
    bool IsBackBufferInVideoMemory() const { return m_backBufferInVideoMemory; }
    void SetWaitForVerticalBlank(bool on) { m_waitForVerticalBlank = on; }
    bool GetWaitForVerticalBlank() const { return m_waitForVerticalBlank; }
    // What every successful creation logged about the device, appended.
    const TSharedString& GetDescription() const { return m_description; }

    // --- Mouse cursor ---
    // Sets the cursor picture and hot spot (empty: no cursor). False without a
    // device, or when the picture has no pixels ("Cursor surface missing!");
    // the cursor then shows nothing until the next successful call. Icon mode
    // and the ordinary mode give the same pointer here.
    bool SetCursorImage(const std::shared_ptr<TRenderTexture>& texture, int hotSpotX, int hotSpotY, bool iconMode);
    // Off keeps the current picture aside and shows none; on brings it back
    // with its hot spot.
    void ShowCursor(bool on);
    // The pointer moved over the window to (x, y) (window pixels); x and y
    // become the position in frame pixels.
    void DrawCursor(int& x, int& y);
    // The pointer left the window.
    void EraseCursor();
    // Forgets the position.
    void ResetCursor();
    // The pointer position in frame pixels over the display scale; (-1, -1)
    // while it is not known.
    void GetCursorPosition(int& x, int& y);
    // Builds the pointer again from the cursor picture (after a restore of the
    // display, whose pictures may have been reloaded).
    void RestoreMouseImage();
    // The cursor picture; empty when none is set or it has no pixels.
    std::shared_ptr<TRenderTexture> GetCursorImage() const;
    int GetHotSpotX() const { return m_hotSpotX; }
    int GetHotSpotY() const { return m_hotSpotY; }
    // The pointer image made from the picture (empty: no cursor shown).
    const platform::Surface& GetPointerImage() const { return m_pointerImage; }
    bool IsCursorPositionKnown() const { return m_positionKnown; }

private:
    friend class MouseTextureListener;

    void RefreshPosition(int fallbackX, int fallbackY);
    void InvalidateScreen();
    void DetachRestoreTask();

    std::unique_ptr<platform::DisplaySystem> m_system;
    TSharedString m_description;
    std::unique_ptr<platform::Surface> m_backBuffer;
    std::unique_ptr<platform::RasterDevice> m_device;
    platform::DeviceCaps m_caps;
    bool m_fullScreen = false;
    int m_bitsPerPixel = 32;
    float m_displayScale = 1.0f;

    int32_t m_desktopWidth = 0;
    int32_t m_desktopHeight = 0;
    int32_t m_desktopColourCount = -1;
    bool m_fewerThan256Colours = false;
    bool m_windowMemoryShort = false;
    bool m_backBufferInVideoMemory = false;
    bool m_waitForVerticalBlank = false;
    bool m_presentLimited = false;
    std::vector<platform::Rect> m_presentLimit;

    // Cursor.
    std::shared_ptr<TRenderTexture> m_cursorTexture;
    std::shared_ptr<TRenderTexture> m_hiddenTexture;
    int m_hiddenHotSpotX = 0;
    int m_hiddenHotSpotY = 0;
    int m_hotSpotX = 0;
    int m_hotSpotY = 0;
    bool m_iconMode = false;
    platform::Surface m_pointerImage;
    int m_positionX = -1;
    int m_positionY = -1;
    bool m_positionKnown = false;
    bool m_restoringImage = false;
    MouseTextureListener* m_restoreTask = nullptr;
    // The frame with the cursor drawn in, when the system draws no pointer.
    platform::Surface m_frame;
    bool m_frameShown = false;     // the last present showed m_frame
    platform::Rect m_cursorShown;  // where its cursor lies
};
