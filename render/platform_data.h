// TPlatformData: the display back end under TRenderer. It owns the display's
// objects (TDXContext) and decides how the display comes up: full screen or in
// a window, which of the two the machine forces, what the user is told when
// neither works, and how the display survives lost surfaces, mode changes,
// task switches and exhausted video memory. It opens and closes every frame on
// the device and presents it, keeps the device-lost state, restores the device
// data of all assets after a recovery, runs the one-time test that fixes the
// texel offset of the 2D projection, draws into textures, and remembers across
// runs, in "common:display.xml", that the video card ran out of memory.
//
// Drawing into a texture draws straight into the texture's own pixels (modes
// 0 to 3; the texture's content is where drawing starts) or into a cleared
// scratch surface whose drawn coverage becomes the texture's alpha channel
// (mode 4, the mask). As on the screen, only the part of the texture inside
// the display size is drawn.
//
// What it reads of the rest of the program (activation, embedding, portal
// modes, the display scale) it takes from the platform object at each step;
// tests adjust it. The machine's side is a platform::DisplaySystem. There is
// one object: it registers itself, and GetPlatformData finds it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/display_system.h"
#include "render/dx_context.h"
#include "render/render_back_end.h"

// What the display set-up reads of the program's state.
struct TDisplaySituation {
    // A platform object exists.
    bool hasPlatform = false;
    // The application is active (the display may be used).
    bool active = true;
    // The main window lost the foreground while full screen (or was
    // minimised): the display waits.
    bool suspended = false;
    // The program runs inside another window; given on the command line
    // (externalParent), which still exists (externalParentAlive).
    bool embedded = false;
    bool externalParent = false;
    bool externalParentAlive = true;
    // Hosted by a portal page ("-pq="), or in the Zylom portal mode.
    bool portalPage = false;
    bool zylom = false;
    float displayScale = 1.0f;
};

class TPlatformData : public TRenderBackEnd {
public:
    // Texts of the message boxes.
    static const char* const kOutOfMemoryText;
    static const char* const kWindowOutOfMemoryText;
    static const char* const kPalettisedText;
    static const char* const kResolutionText;
    static const char* const kReconfiguringText;
    static const char* const kTooFewColoursText;
    static const char* const kFallbackPalettisedText;
    static const char* const kFallbackSmallText;
    static const char* const kFallbackMemoryText;
    static const char* const kFallbackFailedText;
    static const char* const kFullScreenFailedText;
    static const char* const kWindowFailedText;

    // Creates the context on the system, registers the object, hands "vsync"
    // to the display from now on and reads "common:display.xml" (not inside a
    // portal page).
    explicit TPlatformData(std::unique_ptr<platform::DisplaySystem> system);
    ~TPlatformData() override;
    TPlatformData(const TPlatformData&) = delete;
    TPlatformData& operator=(const TPlatformData&) = delete;

    // After the platform's state is read, `adjust` may change it (tests).
    void SetSituationAdjuster(std::function<void(TDisplaySituation&)> adjust);
    TDisplaySituation GetSituation() const;
    // Reads the low-memory-video setting of "common:display.xml".
    void LoadDisplaySettings();

    // --- TRenderBackEnd ---
    platform::RasterDevice* GetDevice() override;
    bool IsDeviceReady() override;
    void SetDeviceLost() override;
    bool BeginDraw() override;
    void EndDraw(bool present) override;
    // Scaled to the back buffer's pixels; handed to the context when the
    // frame is presented.
    void LimitPresent(const std::vector<TRect>& changed) override;
    bool BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode) override;
    void EndRenderTarget() override;
    bool IsMaskTargetActive() const override { return m_target && m_targetMode == 4; }
    platform::Surface* GetBackBuffer() override;
    // 1.0 (and off) while a texture is drawn into; otherwise the platform's.
    bool GetDisplayScale(float& scale) override;

    // --- Display set-up and recovery ---
    // Brings the display up. force: re-create it even when nothing changed;
    // quiet: no message boxes of the fallback chain; child: the main window
    // keeps its place. True when the device is ready afterwards.
    bool SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet, bool child);
    // Switches mode at the current size; a switch to a window that the desktop
    // or the video memory does not allow is refused (false, nothing changes).
    bool ResetDisplay(bool fullScreen);
    bool IsFullScreen() const { return m_fullScreen; }
    // Recovers a lost device.
    void Restore();
    // The one reaction to running out of video memory.
    void OnOutOfVideoMemory();
    // After a set-up or restore: every asset's device data, the platform's
    // restore tasks, a full redraw.
    void RestoreAssets();
    // The one-time texel test (only the first call works).
    void CalibrateTexelOffset();
    void ResetFrameCount() { m_framesSinceRestore = 0; }
    void ReadDesktopMode() { m_context.ReadDesktopMode(); }
    void SetVSync(bool on) { m_context.SetWaitForVerticalBlank(on); }
    // False while the last frame is still being shown.
    bool IsFlipDone();
    // Marks the device lost unless it was marked less than 250 ms ago.
    void SetDeviceLostThrottled();

    // --- Mouse cursor (forwarded to the context) ---
    bool SetCursorImage(const std::shared_ptr<TRenderTexture>& texture, int hotSpotX, int hotSpotY, bool iconMode)
    {
        return m_context.SetCursorImage(texture, hotSpotX, hotSpotY, iconMode);
    }
    void DrawCursor(int& x, int& y) { m_context.DrawCursor(x, y); }
    void EraseCursor() { m_context.EraseCursor(); }
    void ResetCursor() { m_context.ResetCursor(); }
    void GetCursorPos(int& x, int& y) { m_context.GetCursorPosition(x, y); }
    void ShowCursor(bool on) { m_context.ShowCursor(on); }

    // --- State ---
    TDXContext& GetContext() { return m_context; }
    int32_t GetDisplayWidth() const { return GetState().displayRect.right; }
    int32_t GetDisplayHeight() const { return GetState().displayRect.bottom; }
    bool IsLowMemoryVideo() const { return m_lowMemoryVideo; }
    bool IsReconfigurePending() const { return m_reconfigure; }
    bool IsFatal() const { return m_fatal; }
    bool IsInFallback() const { return m_inFallback; }
    bool WasFullScreen() const { return m_wasFullScreen; }
    bool IsInScene() const { return m_inScene; }
    bool IsDeviceLostFlagSet() const { return m_deviceLost; }
    uint32_t GetFramesSinceRestore() const { return m_framesSinceRestore; }
    bool HasSeparateTextureMemories() const { return m_separateTextureMemories; }
    bool IsTexelTestDone() const { return m_texelTestDone; }
    // The texture being drawn into; empty when none.
    const std::shared_ptr<TRenderTexture>& GetRenderTarget() const { return m_target; }

private:
    enum class Fallback { None, FullScreen, WindowThenBox, BoxThenFullScreen };

    Fallback RunSetDisplay(int width, int height, bool fullScreen, bool force, bool& quiet, bool child);
    Fallback OnSetupFailed(int width, int height, bool fullScreen, bool quiet, const TDisplaySituation& situation);
    void ExitProgram();
    void ShowBox(const char* caption, const char* text, platform::MessageBoxKind kind, bool owned = false);
    void ReleaseAssets();
    void InvalidateScreen();
    bool IsPresentingSuppressed();
    bool IsUsable(const TDisplaySituation& situation) const { return situation.active; }
    void FinishTextureTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode);

    TDXContext m_context;
    std::function<void(TDisplaySituation&)> m_adjust;

    // The device is taken from the context after each successful set-up.
    bool m_haveDevice = false;
    bool m_fullScreen = false;
    bool m_deviceLost = false;
    bool m_reconfigure = false;
    bool m_inFallback = false;
    bool m_fatal = false;
    bool m_separateTextureMemories = false;
    uint32_t m_framesSinceRestore = 0;
    uint32_t m_lostTime = 0;
    bool m_lostMarked = false;
    bool m_wasFullScreen = false;
    bool m_lowMemoryVideo = false;
    bool m_inSetup = false;
    bool m_inRestore = false;
    bool m_inScene = false;
    bool m_presentLimited = false;  // the frame being drawn changed m_presentLimit only
    std::vector<platform::Rect> m_presentLimit;
    bool m_texelTestDone = false;
    bool m_defaultCursorSet = false;

    // Drawing into a texture.
    std::shared_ptr<TRenderTexture> m_target;
    int32_t m_targetMode = 0;
    platform::Surface m_scratch;
};

// The display back end, or null while there is none.
TPlatformData* GetPlatformData();
