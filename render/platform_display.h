// TPlatformDisplay: the display back end as the platform object holds it. It
// creates the renderer with TPlatformData as the renderer's back end, forwards
// the platform's display calls to it, owns the vector-font drawer, supplies the built-in cursor picture when
// the platform asks for the default cursor, and destroys the renderer when it
// goes (the platform's shut-down).
#pragma once

#include <memory>

#include "framework/subsystem_interfaces.h"
#include "platform/display_system.h"

class TBkMiniVecDraw;
class TPlatform;
class TPlatformData;

class TPlatformDisplay final : public TDisplayBackEnd {
public:
    explicit TPlatformDisplay(std::unique_ptr<platform::DisplaySystem> system);
    ~TPlatformDisplay() override;
    TPlatformDisplay(const TPlatformDisplay&) = delete;
    TPlatformDisplay& operator=(const TPlatformDisplay&) = delete;

    bool IsDeviceReady() override;
    bool IsDisplayReady() override;
    void Restore() override;
    bool ResetDisplay(bool fullScreen) override;
    bool IsFullScreen() override;
    bool SetDisplay(int width, int height, bool fullScreen, bool hasExternalParent) override;
    void CalibrateTexelOffset() override;
    void ReplaceClipRect(int width, int height) override;
    void ResetFrameCount() override;
    void ReadDesktopMode() override;
    void OnOutOfVideoMemory() override;
    void ToggleDebugOverlay() override;
    void GetCursorPos(int& x, int& y) override;
    void ShowCursor(bool visible) override;
    // The vector-font drawer: made and calibrated when the first mode is set;
    // null before.
    TBkMiniVecDraw* GetVecDraw() const { return m_vecDraw.get(); }
    // An empty image that is not for icon mode means the built-in cursor.
    void SetCursorImage(const std::shared_ptr<TTexture>& image, int hotSpotX, int hotSpotY, bool system) override;
    void TrackCursor(int& x, int& y) override;
    void EraseCursor() override;

private:
    std::shared_ptr<TTexture> m_builtInCursor;
    std::unique_ptr<TBkMiniVecDraw> m_vecDraw;
};

// The program's one vector-font drawer (the platform display's); while no
// platform display has one, the headless drawer; else null.
TBkMiniVecDraw* GetVecDraw();

// The drawer that GetVecDraw gives while no platform display has one, for
// drawing text without a platform (tests, benchmarks). Not owned; null takes
// it away.
void SetHeadlessVecDraw(TBkMiniVecDraw* drawer);

// The built-in 32 x 32 cursor picture, loaded once as a system-memory image.
std::shared_ptr<TTexture> LoadBuiltInCursor();

// The factory of the platform's display slot: the SDL display on the main
// window, or a headless display when the main window is not an SDL window.
std::unique_ptr<TDisplayBackEnd> CreatePlatformDisplay(TPlatform& platform);
