/*
 * Keeps the display device for the renderer. It sets up a windowed or full-screen display with
 * fallbacks, brackets each frame with BeginDraw and EndDraw, brings the display back after lost
 * surfaces, and redirects drawing into textures. SetDisplay runs RunSetDisplay under m_inSetup; a
 * failed create goes to OnSetupFailed, whose Fallback answer makes SetDisplay call itself for the
 * other mode. BeginDraw and EndDraw call Restore on lost surfaces, and Restore either restores the
 * surfaces and assets or calls SetDisplay again. The flags m_haveDevice, m_deviceLost,
 * m_inFallback and m_fatal, together with m_lostTime and m_framesSinceRestore, decide which path
 * each later call takes.
 */
#include "render/platform_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "framework/platform.h"
#include "framework/platform_timer.h"
#include "framework/portal.h"
#include "framework/settings.h"
#include "framework/task.h"
#include "framework/xml_node.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "render/texture.h"

using platform::DisplayResult;
using platform::MessageBoxKind;

namespace {

// Holds the last constructed instance. The destructor clears it only while it still points to that
// object, so destroying an older instance leaves a newer one registered.
TPlatformData* g_platformData = nullptr;

// SetDeviceLostThrottled ignores a repeat mark within this many milliseconds of the last one, so
// frequent calls do not keep pushing m_lostTime forward.
constexpr uint32_t kLostThrottleMs = 250;
// An embedded display with an external parent skips set-up until this long after its last loss.
constexpr uint32_t kParentLostWaitMs = 1000;
// Drawing into a texture waits at most this many 1 ms sleeps for the last frame.
constexpr int kMaxFlipWaits = 1000;

// Clears a flag when the scope ends.
class TFlagScope {
public:
    // Used for m_inSetup and m_inRestore, so a re-entered call sees the flag. The flag is cleared
    // on every return path of the scope.
    explicit TFlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~TFlagScope() { m_flag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& m_flag;
};

bool IsBlack(uint32_t argb)
{
    // The alpha byte is ignored, so 0xFF000000 counts as black; the calibration corners keep their
    // alpha.
    return (argb & 0x00FFFFFFu) == 0;
}

}  // namespace

// Texts of the message boxes shown by RunSetDisplay, OnSetupFailed and SetDisplay. The kFallback
// texts accompany a switch to full screen.
const char* const TPlatformData::kOutOfMemoryText =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again. Closing other applications might also help.";
const char* const TPlatformData::kWindowOutOfMemoryText =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again.";
const char* const TPlatformData::kPalettisedText =
    "You cannot run this application when your video mode is 8 bits or less. Change your display settings and "
    "run again.";
const char* const TPlatformData::kResolutionText =
    "You cannot run this application at your current screen resolution. Change your display settings and run "
    "again.";
const char* const TPlatformData::kReconfiguringText =
    "Your video card doesn't have enough memory in the current mode. Changing to another mode. This setting "
    "will be saved so you won't see this box again. This will take less than a minute. Press OK to continue.";
const char* const TPlatformData::kTooFewColoursText =
    "DirectX requires that you have your screen set to 256 color mode or higher for any DirectX application to "
    "run. Please go to your control panel and select 256 color mode or install new video drivers to run this "
    "game. Exiting.";
const char* const TPlatformData::kFallbackPalettisedText =
    "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
const char* const TPlatformData::kFallbackSmallText =
    "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to full screen.";
const char* const TPlatformData::kFallbackMemoryText =
    "Cannot run in a window: Insufficient video memory. Switching to full screen.";
const char* const TPlatformData::kFallbackFailedText =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try changing the "
    "screen resolution and color depth. If that fails, then your video card does not support this game.";
const char* const TPlatformData::kFullScreenFailedText =
    "Failed to initialize full screen mode. Your video card is not supported. Trying to run in a window.";
const char* const TPlatformData::kWindowFailedText = "Failed to initialize windowed mode. Trying full screen.";

TPlatformData* GetPlatformData()
{
    // Null before any instance is constructed and after the registered one is destroyed.
    return g_platformData;
}

// ---- Construction ------------------------------------------------------------

TPlatformData::TPlatformData(std::unique_ptr<platform::DisplaySystem> system) : m_context(std::move(system))
{
    // Registered before the handler is installed. The handler looks the object up through
    // GetPlatformData instead of capturing it, so a call after the destructor has cleared the
    // pointer does nothing.
    g_platformData = this;
    SetVSyncHandler([](bool on) {
        if (TPlatformData* data = GetPlatformData())
            data->SetVSync(on);
    });
    m_context.SetWaitForVerticalBlank(IsEnabled("vsync"));
    // Without a portal page the low-memory flag comes from the saved settings. With one it starts
    // false and can only be turned on during the run by OnOutOfVideoMemory.
    if (!GetSituation().portalPage)
        LoadDisplaySettings();
}

TPlatformData::~TPlatformData()
{
    m_target.reset();
    if (g_platformData == this) {
        SetVSyncHandler({});
        g_platformData = nullptr;
    }
}

void TPlatformData::SetSituationAdjuster(std::function<void(TDisplaySituation&)> adjust)
{
    m_adjust = std::move(adjust);
}

TDisplaySituation TPlatformData::GetSituation() const
{
    // Without a TPlatform every field keeps its default, including hasPlatform, so RunSetDisplay
    // does nothing. Fields this method never sets, such as externalParent, change only through the
    // adjuster, which runs last and can override any field.
    TDisplaySituation situation;
    if (TPlatform* platform = TPlatform::Get()) {
        situation.hasPlatform = true;
        if (TPlatformImpl* impl = platform->GetImpl()) {
            situation.active = impl->IsActive() && impl->IsAppActive();
            situation.suspended = impl->IsSuspended();
            situation.embedded = impl->IsEmbedded();
            situation.portalPage = impl->HasPortalPage();
        }
        situation.zylom = IsZylomMode();
        float scale = 1.0f;
        // The scale stays 1.0 when the platform leaves it untouched.
        platform->GetDisplayScale(scale);
        situation.displayScale = scale;
    }
    if (m_adjust)
        m_adjust(situation);
    return situation;
}

void TPlatformData::LoadDisplaySettings()
{
    TXmlNode document;
    document.ParseFile("common:display.xml");
    if (TXmlNode* settings = document.FindChild("Settings")) {
        // A missing attribute reads as "0", and any nonzero number turns the flag on. Without a
        // Settings node the flag keeps its current value.
        m_lowMemoryVideo = std::atoi(settings->GetAttribute("LowMemoryVideo", "0").CStr()) != 0;
        if (m_lowMemoryVideo)
            LogPrintf("Low memory video card setting enabled!");
    }
}

// ---- Services of the rest of the program -------------------------------------

void TPlatformData::ExitProgram()
{
    m_context.GetSystem().ExitProcess(-1);
}

void TPlatformData::ShowBox(const char* caption, const char* text, MessageBoxKind kind, bool owned)
{
    m_context.GetSystem().ShowMessageBox(caption, text, kind, owned);
}

void TPlatformData::ReleaseAssets()
{
    // The device may be drawing into a texture whose surface is about to go:
    // it draws on the screen until the texture target is set again.
    if (platform::RasterDevice* device = GetDevice()) {
        if (device->GetRenderTarget() != m_context.GetBackBuffer())
            device->SetRenderTarget(m_context.GetBackBuffer());
    }
    if (TAssetManager* manager = TAssetManager::Get())
        manager->ReleaseAll();
}

void TPlatformData::InvalidateScreen()
{
    if (TPlatform* platform = TPlatform::Get()) {
        if (TWindowManagerBase* manager = platform->GetWindowManager())
            manager->Invalidate();
    }
}

bool TPlatformData::IsPresentingSuppressed()
{
    TPlatform* platform = TPlatform::Get();
    TWindowManagerBase* manager = platform != nullptr ? platform->GetWindowManager() : nullptr;
    // With no platform or window manager, presenting is never suppressed.
    return manager != nullptr && manager->IsDrawingSuspended();
}

// ---- Device ------------------------------------------------------------------

platform::RasterDevice* TPlatformData::GetDevice()
{
    // Null until a set-up succeeds, even while the context still holds a device.
    return m_haveDevice ? m_context.GetDevice() : nullptr;
}

platform::Surface* TPlatformData::GetBackBuffer()
{
    return m_haveDevice ? m_context.GetBackBuffer() : nullptr;
}

bool TPlatformData::IsDeviceReady()
{
    if (m_deviceLost)
        return false;
    // A false answer also marks the device lost and timestamps the loss when the device or back
    // buffer is missing.
    if (m_haveDevice && m_context.GetDevice() != nullptr && m_context.GetBackBuffer() != nullptr)
        return true;
    SetDeviceLost();
    return false;
}

void TPlatformData::SetDeviceLost()
{
    m_deviceLost = true;
    m_lostTime = GetPlatformTimer();
    // m_lostMarked records that m_lostTime holds a real time, which the throttle and the parent
    // wait in RunSetDisplay both check.
    m_lostMarked = true;
}

void TPlatformData::SetDeviceLostThrottled()
{
    // Example: a loss marked at 1000 ms and a call at 1200 ms gives 200, which is within 250, so
    // the call is ignored; a call at 1300 ms marks the loss again.
    if (m_lostMarked && GetPlatformTimer() - m_lostTime <= kLostThrottleMs)
        return;
    SetDeviceLost();
}

bool TPlatformData::IsFlipDone()
{
    // Any answer other than StillDrawing counts as done, errors included.
    return m_context.GetSystem().CheckPresentDone() != DisplayResult::StillDrawing;
}

bool TPlatformData::GetDisplayScale(float& scale)
{
    // While drawing into a texture the scale is 1.0 and not embedded. Otherwise the return value
    // reports embedding, which LimitPresent needs before it scales.
    if (m_target) {
        scale = 1.0f;
        return false;
    }
    const TDisplaySituation situation = GetSituation();
    scale = situation.displayScale;
    return situation.embedded;
}

// ---- Display set-up ----------------------------------------------------------

bool TPlatformData::SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet, bool child)
{
    // A set-up already running (a message box may pump messages): later.
    if (m_inSetup) {
        // A re-entered call sleeps 50 ms and returns false without touching the display.
        m_context.GetSystem().Sleep(50);
        return false;
    }
    Fallback next = Fallback::None;
    {
        // The guard ends before the fallback calls below, so the recursive SetDisplay is not
        // refused as re-entry.
        TFlagScope guard(m_inSetup);
        next = RunSetDisplay(width, height, fullScreen, force, quiet, child);
    }
    // The other mode is tried once the first attempt is over.
    switch (next) {
    case Fallback::None:
        break;
    case Fallback::FullScreen:
        // OnSetupFailed sets m_inFallback before it answers, so if this second attempt fails it
        // reaches the fatal branch instead of recursing again.
        SetDisplay(width, height, true, true, false, false);
        break;
    case Fallback::WindowThenBox:
        // The window is tried before the box is shown, so the box appears over the new window.
        SetDisplay(width, height, false, true, false, false);
        // quiet is passed by reference to RunSetDisplay, so the portal mode that turned it on
        // there also silences these boxes.
        if (!quiet)
            ShowBox("Error", kFullScreenFailedText, MessageBoxKind::Plain);
        break;
    case Fallback::BoxThenFullScreen:
        if (!quiet)
            ShowBox("Error", kWindowFailedText, MessageBoxKind::Plain);
        // The full-screen attempt is not forced. Its mode still differs from the failed windowed
        // one recorded in m_fullScreen, so the nothing-changes check does not stop it.
        SetDisplay(width, height, true, false, false, false);
        break;
    }
    // True only with a device that is not marked lost, whichever attempt produced it.
    return m_haveDevice && !m_deviceLost;
}

TPlatformData::Fallback TPlatformData::RunSetDisplay(int width, int height, bool fullScreen, bool force, bool& quiet,
                                                     bool child)
{
    // The situation is read once, so changes during the set-up are not seen.
    const TDisplaySituation situation = GetSituation();
    platform::DisplaySystem& system = m_context.GetSystem();

    // 2. The Zylom portal runs the program in a window, without boxes.
    if (situation.zylom) {
        // The mode is forced to windowed here, but the low-memory, palettised, size and memory
        // checks below can still switch it to full screen.
        fullScreen = false;
        quiet = true;
    }
    // 3.
    if (!situation.hasPlatform)
        return Fallback::None;
    if (situation.suspended) {
        // While suspended the call sleeps and changes nothing.
        system.Sleep(100);
        return Fallback::None;
    }
    // 4. A video card that ran out of memory once runs full screen.
    if (m_lowMemoryVideo) {
        if (situation.portalPage) {
            // With a portal page there is no full-screen way out, so the program ends after the
            // box.
            ShowBox("Error", kOutOfMemoryText, MessageBoxKind::Warning);
            ExitProgram();
            return Fallback::None;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
        fullScreen = true;
    }
    // 5.
    if (!IsUsable(situation) && !force)
        return Fallback::None;
    // 6. (No window is re-parented on this system; a lost parent still ends the program.)
    const bool parented = situation.embedded && situation.externalParent;
    // The parent checks apply only to an embedded display with an external parent; both flags come
    // from the situation adjuster.
    if (parented && !situation.externalParentAlive) {
        LogPrintf("Error: mExternalWindowParent is lost, exiting!");
        ExitProgram();
        return Fallback::None;
    }
    // 7.
    if (m_fatal) {
        // m_fatal is set by OnSetupFailed after an unrecoverable failure, so any later set-up ends
        // the program.
        ExitProgram();
        return Fallback::None;
    }
    // 8.
    if (parented && m_lostMarked && GetPlatformTimer() - m_lostTime < kParentLostWaitMs)
        return Fallback::None;
    // 9.
    m_framesSinceRestore = 0;
    // 10. A palettised desktop only runs full screen.
    if (!fullScreen && m_context.GetDesktopColourCount() != -1) {
        // Any desktop colour count other than -1 is treated as palettised. A window whose parent
        // lives outside the program cannot switch to full screen, so it ends instead.
        if (parented) {
            ShowBox("Error", kPalettisedText, MessageBoxKind::Warning);
            ExitProgram();
            return Fallback::None;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (PALLETTED)");
        fullScreen = true;
    }
    // 11. Nothing changes.
    if (fullScreen == m_fullScreen && GetDisplayWidth() == width && GetDisplayHeight() == height && !force)
        return Fallback::None;
    // 12. A window must be smaller than the desktop.
    if (!fullScreen && !situation.portalPage) {
        // The window is measured at display scale and must be strictly smaller than the desktop.
        // Example: 800 x 600 at scale 1.5 is 1200 x 900, which is too wide for a 1024 x 768
        // desktop and so goes full screen.
        const int scaledWidth = static_cast<int>(width * situation.displayScale);
        const int scaledHeight = static_cast<int>(height * situation.displayScale);
        if (!(scaledWidth < m_context.GetDesktopWidth() && scaledHeight < m_context.GetDesktopHeight())) {
            if (parented) {
                ShowBox("Error", kResolutionText, MessageBoxKind::Warning);
                ExitProgram();
                return Fallback::None;
            }
            LogPrintf("SetDisplay Forcing Fullscreen (SMALL)");
            fullScreen = true;
        }
    }
    // 13.
    if (!fullScreen && m_context.IsWindowMemoryShort()) {
        if (parented) {
            ShowBox("Error", kWindowOutOfMemoryText, MessageBoxKind::Warning);
            ExitProgram();
            return Fallback::None;
        }
        LogPrintf("SetDisplay Forcing Fullscreen (MEMORY)");
        fullScreen = true;
    }
    // 14. Every asset lets go of its device data; the program hears of the reset.
    ReleaseAssets();
    // Assets release their device data before the reset is announced and before the old objects
    // are destroyed.
    if (TPlatform* platform = TPlatform::Get()) {
        if (TPlatformImpl* impl = platform->GetImpl())
            impl->RaiseDisplayReset();
    }
    // 16.
    m_fullScreen = fullScreen;
    // m_fullScreen takes the requested mode before Create, so a failed attempt still records it,
    // and Restore and the fallbacks reuse it.
    TRenderDeviceState& state = GetState();
    state.viewport = state.displayRect = state.clipRect = TRect(0, 0, width, height);
    // m_haveDevice goes false before the objects are destroyed, so GetDevice returns null from
    // here on and stays null if Create fails.
    m_haveDevice = false;
    m_deviceLost = false;
    m_context.DestroyObjects();
    // 17.
    if (m_reconfigure) {
        // The reconfiguring box is shown once, after the old objects are gone. OnOutOfVideoMemory
        // is what sets the flag.
        ShowBox("Reconfiguring", kReconfiguringText, MessageBoxKind::Warning, true);
        m_reconfigure = false;
    }
    // 18.
    const int depth = fullScreen && m_lowMemoryVideo ? 16 : 32;
    const TDisplayEmbedding embedding{situation.embedded, situation.externalParent, situation.displayScale};
    if (!m_context.Create(fullScreen, width, height, depth, child, embedding))
        return OnSetupFailed(width, height, fullScreen, quiet, situation);
    // 19.
    m_inFallback = false;
    if (!child)
        system.ShowWindow(fullScreen);
    // 20. The device and what it can do; the state it starts with.
    m_haveDevice = true;
    const platform::DeviceCaps& caps = m_context.GetCaps();
    // These three flags are only turned on here, never cleared, so this function never clears a
    // limit found on an earlier device.
    if (caps.separateTextureMemories)
        m_separateTextureMemories = true;
    if (caps.noGouraudSpecular)
        state.noGouraudSpecular = true;
    if (caps.squareTexturesOnly)
        state.squareTexturesOnly = true;
    // A new device has no scene open, so EndDraw must not end one.
    m_inScene = false;
    ApplyInitialDeviceState(*m_context.GetDevice());
    TPlatform* platform = TPlatform::Get();
    TAssetManager* assets = TAssetManager::Get();
    // The new back buffer is shown once, but only when assets exist, a window manager is there and
    // presenting is not suppressed.
    if (assets != nullptr && assets->GetEntryCount() > 0 && platform != nullptr &&
        platform->GetWindowManager() != nullptr && !IsPresentingSuppressed())
        m_context.Present();
    // 21.
    if (IsDeviceReady()) {
        // The default cursor is set at most once per object, and only when the context holds no
        // cursor image.
        if (!m_defaultCursorSet && !m_context.GetCursorImage()) {
            m_defaultCursorSet = true;
            if (platform != nullptr)
                platform->SetCursor(nullptr, 2, 2, false);
        }
        RestoreAssets();
        InvalidateScreen();
        // After a full-screen display has worked once, OnSetupFailed treats a later full-screen
        // failure as recoverable and waits instead of falling back.
        if (fullScreen)
            m_wasFullScreen = true;
    }
    return Fallback::None;
}

TPlatformData::Fallback TPlatformData::OnSetupFailed(int width, int height, bool fullScreen, bool quiet,
                                                     const TDisplaySituation& situation)
{
    platform::DisplaySystem& system = m_context.GetSystem();
    // 1. Too few colours for anything.
    if (m_context.IsFewerThan256Colours()) {
        if (!quiet)
            ShowBox("Error", kTooFewColoursText, MessageBoxKind::Plain);
        m_fatal = true;
        ExitProgram();
        return Fallback::None;
    }
    // 2.
    if (situation.embedded && situation.externalParent) {
        // A display with an external parent only marks the loss, and RunSetDisplay waits
        // kParentLostWaitMs before trying again.
        SetDeviceLost();
        return Fallback::None;
    }
    // 3. Full screen worked before: wait for the recovery.
    if (m_wasFullScreen && fullScreen) {
        // The failure is marked as a loss and the call sleeps 150 ms; the next Restore or set-up
        // retries.
        SetDeviceLost();
        system.Sleep(150);
        return Fallback::None;
    }
    // 4. In the background a failure proves nothing: try again later.
    const bool usable = IsUsable(situation);
    const bool foreground = system.IsForeground();
    // Example: a windowed create that fails while the program is minimised in the background is
    // only marked lost and is retried later. Inside a fallback chain this wait is skipped.
    if (!m_inFallback && !(usable && foreground)) {
        LogPrintf("SetDisplay marking DirectX Broken: %s, %s", usable ? "ACTIVE" : "INACTIVE",
                  foreground ? "FOREGROUND" : "BACKGROUND");
        SetDeviceLost();
        return Fallback::None;
    }
    // 5. A window that cannot be: full screen, with the reason.
    if (!fullScreen) {
        const char* reason = nullptr;
        // The reasons are checked in this order, and only the first that applies is shown.
        if (m_context.GetDesktopColourCount() != -1)
            reason = kFallbackPalettisedText;
        else if (!(width < m_context.GetDesktopWidth() && height < m_context.GetDesktopHeight()))
            reason = kFallbackSmallText;
        else if (m_context.IsWindowMemoryShort())
            reason = kFallbackMemoryText;
        if (reason != nullptr) {
            if (!quiet)
                ShowBox("Error", reason, MessageBoxKind::Plain);
            // m_inFallback is set before the full-screen attempt, so its failure ends in the fatal
            // branch.
            m_inFallback = true;
            return Fallback::FullScreen;
        }
    }
    // 6. The other mode failed as well.
    if (m_inFallback) {
        LogPrintf("ERROR FALLBACK FAILED");
        // The box is shown even when quiet. The quit is posted and m_fatal makes the next set-up
        // end the program.
        ShowBox("Error", kFallbackFailedText, MessageBoxKind::Error, true);
        if (TPlatform* platform = TPlatform::Get())
            platform->PostQuit(0);
        m_fatal = true;
        return Fallback::None;
    }
    // 7. Try the other mode.
    m_inFallback = true;
    // Example: a full-screen failure answers WindowThenBox, so SetDisplay tries a window and then
    // shows kFullScreenFailedText.
    return fullScreen ? Fallback::WindowThenBox : Fallback::BoxThenFullScreen;
}

bool TPlatformData::ResetDisplay(bool fullScreen)
{
    if (!fullScreen) {
        // A window needs a desktop that is not palettised and larger than the display, enough
        // window memory, and no low-memory flag.
        const bool windowAllowed = m_context.GetDesktopColourCount() == -1 &&
                                   m_context.GetDesktopWidth() > GetDisplayWidth() &&
                                   m_context.GetDesktopHeight() > GetDisplayHeight() &&
                                   !m_context.IsWindowMemoryShort() && !m_lowMemoryVideo;
        // A refused window changes nothing.
        if (!windowAllowed)
            return false;
    }
    SetDisplay(GetDisplayWidth(), GetDisplayHeight(), fullScreen, false, false, false);
    // True means an attempt was made, not that it succeeded.
    return true;
}

// ---- Frames ------------------------------------------------------------------

bool TPlatformData::BeginDraw()
{
    // A device marked lost draws nothing until Restore or a set-up clears the mark.
    if (GetDevice() == nullptr || m_deviceLost)
        return false;
    platform::DisplaySystem& system = m_context.GetSystem();
    // 2. The last frame is still being shown: skip this one.
    DisplayResult result = system.CheckPresentDone();
    // Running out of video memory while presenting is recorded, but the frame still goes on to
    // BeginScene.
    if (result == DisplayResult::OutOfVideoMemory)
        OnOutOfVideoMemory();
    else if (result == DisplayResult::StillDrawing)
        return false;
    // 3.
    result = system.BeginScene();
    if (result == DisplayResult::OutOfVideoMemory)
        OnOutOfVideoMemory();
    if (result == DisplayResult::SurfaceLost) {
        LogPrintf("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
        // Inside Restore another Restore cannot start, so the loss is only marked.
        if (m_inRestore) {
            SetDeviceLost();
            return false;
        }
        Restore();
        if (!IsDeviceReady()) {
            m_inScene = false;
            return false;
        }
        // After a Restore the scene is begun only once more; any further failure marks the device
        // lost.
        result = system.BeginScene();
        if (result != DisplayResult::Ok) {
            if (result == DisplayResult::OutOfVideoMemory)
                OnOutOfVideoMemory();
            SetDeviceLost();
            m_inScene = false;
            return false;
        }
    } else if (result != DisplayResult::Ok) {
        m_inScene = false;
        return false;
    }
    // 4, 5. (There is no depth buffer to clear.)
    ++m_framesSinceRestore;
    // Restore compares this count against 3 to tell a display that keeps getting lost.
    ApplyDeviceViewport(GetState().viewport);
    m_inScene = true;
    return true;
}

void TPlatformData::LimitPresent(const std::vector<TRect>& changed)
{
    float scale = 1.0f;
    // The changed rectangles are scaled only for an embedded display whose scale is not 1.0.
    const bool scaled = GetDisplayScale(scale) && scale != 1.0f;
    m_presentLimit.clear();
    for (const TRect& r : changed) {
        platform::Rect rect{r.left, r.top, r.right, r.bottom};
        if (scaled) {
            // Outwards, so that every pixel the scaled drawing touched is inside.
            rect = platform::Rect{
                static_cast<int32_t>(std::floor(r.left * scale)), static_cast<int32_t>(std::floor(r.top * scale)),
                static_cast<int32_t>(std::ceil(r.right * scale)), static_cast<int32_t>(std::ceil(r.bottom * scale))};
        }
        if (!rect.IsEmpty())
            m_presentLimit.push_back(rect);
    }
    // An empty list still counts as a limit for the next present.
    m_presentLimited = true;
}

void TPlatformData::EndDraw(bool present)
{
    // A limit holds for the frame that ends here only.
    const bool limited = m_presentLimited;
    // The limit is taken and cleared before any early return, so it never carries over to a later
    // frame.
    m_presentLimited = false;
    if (GetDevice() == nullptr || !m_inScene)
        return;
    m_inScene = false;
    DisplayResult result = m_context.GetSystem().EndScene();
    if (result == DisplayResult::SceneEndFailed) {
        // A failed EndScene only marks the loss and does not call Restore.
        SetDeviceLost();
        return;
    }
    // Without presenting, the result checked below is EndScene's.
    if (present && result == DisplayResult::Ok && !IsPresentingSuppressed()) {
        if (limited)
            m_context.LimitNextPresent(m_presentLimit);
        result = m_context.Present();
    }
    if (result == DisplayResult::Ok)
        return;
    if (result == DisplayResult::OutOfVideoMemory)
        OnOutOfVideoMemory();
    // Any failure other than lost surfaces is logged, and every failure ends in Restore.
    if (result != DisplayResult::SurfaceLost)
        LogPrintf("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
    Restore();
}

// ---- Recovery ----------------------------------------------------------------

void TPlatformData::Restore()
{
    platform::DisplaySystem& system = m_context.GetSystem();
    if (m_inRestore) {
        // A Restore reached from inside Restore only marks the loss and sleeps 50 ms.
        SetDeviceLost();
        system.Sleep(50);
        return;
    }
    TFlagScope guard(m_inRestore);
    if (GetSituation().suspended) {
        system.Sleep(50);
        return;
    }
    const int width = GetDisplayWidth();
    const int height = GetDisplayHeight();
    // Before the first set-up there is no display to bring back (a set-up of
    // size 0 could only fail and end the program).
    if (width <= 0 || height <= 0)
        return;
    // Assets let go of their device data before either way of recovery.
    ReleaseAssets();
    // 4. Nothing to restore: the display is made again.
    if (!m_haveDevice || m_reconfigure) {
        LogPrintf("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
        SetDisplay(width, height, m_fullScreen, true, true, false);
        return;
    }
    // 5. Can the display be used as it stands?
    DisplayResult result = system.CheckDisplay();
    // The loop leaves only by return. Execution falls through only when the first check is Ok.
    // Wrong mode leads to a new set-up. An inactive program, ExclusiveModeAlreadySet or a fifth
    // pass returns with the assets still released. A later Ok also leads to a full set-up, not a
    // surface restore.
    for (int pass = 1; result != DisplayResult::Ok; ++pass) {
        if (result == DisplayResult::WrongMode) {
            SetDisplay(width, height, m_fullScreen, true, false, false);
            return;
        }
        if (!GetSituation().active)
            return;
        system.Sleep(100);
        if (result == DisplayResult::ExclusiveModeAlreadySet)
            return;
        // A missing exclusive mode is claimed; any other failure is checked again.
        result = result == DisplayResult::NoExclusiveMode ? system.ClaimDisplay() : system.CheckDisplay();
        if (pass == 5)
            return;
        if (result == DisplayResult::Ok) {
            LogPrintf("Restore: Test Cooperative level failed. Calling SetDisplay");
            SetDisplay(width, height, m_fullScreen, true, false, false);
            return;
        }
    }
    // 6. Lost again so soon: restoring surfaces does not help.
    if (m_framesSinceRestore < 3) {
        if (!GetSituation().active) {
            SetDeviceLost();
            return;
        }
        LogPrintf("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()",
                  static_cast<int>(m_framesSinceRestore));
        SetDisplay(width, height, m_fullScreen, true, false, false);
        return;
    }
    // 7.
    m_framesSinceRestore = 0;
    // The mark is cleared before the surfaces come back, because RestoreAssets goes through
    // IsDeviceReady and would refuse a device still marked lost.
    m_deviceLost = false;
    result = system.RestoreSurfaces();
    if (result == DisplayResult::Ok) {
        RestoreAssets();
        InvalidateScreen();
        return;
    }
    if (result == DisplayResult::WrongMode)
        LogPrintf("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
    else
        LogPrintf("RestoreAllSurfaces failed!\n");
    // Any failure to restore the surfaces ends in a forced set-up that may show boxes.
    SetDisplay(width, height, m_fullScreen, true, false, false);
}

void TPlatformData::OnOutOfVideoMemory()
{
    // Once per run, and only with a device.
    if (m_lowMemoryVideo || !m_haveDevice)
        return;
    LogPrintf("OutOfVideoMemory triggered!");
    // From now on full screen is forced at 16 bits, and m_reconfigure makes the next Restore set
    // the display up again with the reconfiguring box.
    m_lowMemoryVideo = true;
    SetDeviceLost();
    m_reconfigure = true;
    // Later runs start in the low-memory mode too.
    TXmlNode settings("Settings");
    settings.SetAttribute("LowMemoryVideo", "1");
    const TSharedString text = settings.ToString();
    // A failed write is only logged; the flag still holds for this run.
    if (!WriteFileAtomically("common:display.xml", text.CStr(), text.Length()))
        LogPrintf("TPlatformData::OnOutOfVideoMemory: cannot write common:display.xml");
}

void TPlatformData::RestoreAssets()
{
    // IsDeviceReady marks the device lost when it finds no device or back buffer.
    if (!IsDeviceReady()) {
        LogPrintf("RestoreAssets: DX broken");
        return;
    }
    // Assets come back first, then the restore list runs, and the screen is drawn anew.
    if (TAssetManager* manager = TAssetManager::Get())
        manager->RestoreAll();
    if (TPlatform* platform = TPlatform::Get())
        platform->GetRestoreList().Update(TTaskList::kModeNormal);
    InvalidateScreen();
}

// ---- Texel offset ------------------------------------------------------------

void TPlatformData::CalibrateTexelOffset()
{
    if (m_texelTestDone)
        return;
    // The test runs at most once per object, even when a texture cannot be made.
    m_texelTestDone = true;
    TRenderer* renderer = TRenderer::GetInstance();

    // 1. A white 16 x 16 texture with black corners (0, 0) and (15, 15).
    std::shared_ptr<TTexture> corners = TTexture::Create(16, 16, false);
    if (!corners)
        return;
    renderer->FillRect(TRect(0, 0, 16, 16), TColorF(1.0f, 1.0f, 1.0f, 1.0f), corners);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (corners->Lock(pixels, pitch)) {
        // The mask keeps alpha and clears the colour, making the corner black but not transparent.
        pixels[0] &= 0xFF000000u;
        // pitch counts pixels here, so this is the texel at column 15 of row 15.
        pixels[15 * pitch + 15] &= 0xFF000000u;
        corners->Unlock();
    }

    // 2. Drawn with each candidate offset side by side; the first offset that
    // puts both black corners where they belong wins.
    if (std::shared_ptr<TTexture> test = TTexture::Create(1024, 512, true)) {
        renderer->FillRect(TRect(0, 0, 512, 512), TColorF(1.0f, 0.0f, 0.0f, 1.0f), test);
        float offsets[10];
        // The candidates are -0.5, -0.4 up to 0.4.
        for (int i = 0; i < 10; ++i)
            offsets[i] = static_cast<float>(i * 0.1 - 0.5);
        if (renderer->BeginRenderTarget(test, 0)) {
            renderer->Begin2d();
            renderer->SetTextureFilter(0);
            for (int i = 0; i < 10; ++i) {
                GetState().texelOffset = offsets[i];
                // Copy i is drawn at x = 16 * i, so the ten copies fill the first 160 x 16 texels,
                // inside the red area.
                TDrawParams params(TVec2(static_cast<float>(16 * i), 0.0f), 1.0f, 1.0f, TDrawParams::kUseCentre);
                params.centre = TVec2(0.0f, 0.0f);
                renderer->DrawTexture(corners, params);
            }
            renderer->SetTextureFilter(1);
            renderer->End2d();
            renderer->EndRenderTarget();
        }
        // -0.5 is kept when no copy matches, or when the lock or the drawing fails and only red
        // remains.
        float offset = -0.5f;
        if (test->Lock(pixels, pitch)) {
            for (int i = 0; i < 10; ++i) {
                // Copy i passes when its top-left texel (16i, 0) and bottom-right texel (16i + 15,
                // 15) are black. For i = 3 these are pixels[48] and pixels[15 * pitch + 63].
                if (IsBlack(pixels[16 * i]) && IsBlack(pixels[15 * pitch + 16 * i + 15])) {
                    offset = offsets[i];
                    break;
                }
            }
            test->Unlock();
        }
        GetState().texelOffset = offset;
    }

    // 3. A black screen.
    const TRect display = GetState().displayRect;
    // The clip rect is pushed so the fill covers the whole display whatever clip was active.
    renderer->PushClipRect(display);
    renderer->FillRect(display, TColorF(0.0f, 0.0f, 0.0f, 1.0f));
    renderer->PopClipRect();
}

// ---- Drawing into textures ---------------------------------------------------

bool TPlatformData::BeginRenderTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode)
{
    // m_target is set only after these checks, so a refused texture leaves the display scale as it
    // was.
    if (GetDevice() == nullptr || m_deviceLost || !texture)
        return false;
    const TRenderSurfaceInfo info = texture->GetRenderSurface();
    // A texture without a usable surface or with a zero size is refused.
    if (info.surface == nullptr || info.surface->IsEmpty() || info.width <= 0 || info.height <= 0)
        return false;
    platform::DisplaySystem& system = m_context.GetSystem();
    platform::RasterDevice& device = *GetDevice();

    // 2. From here on the display scale is 1.0.
    m_target = texture;
    // The mode is kept for EndRenderTarget, which hands it to FinishTextureTarget.
    m_targetMode = mode;
    // 3.
    for (int i = 0; i < kMaxFlipWaits && system.CheckPresentDone() == DisplayResult::StillDrawing; ++i)
        system.Sleep(1);

    // Modes 0 to 3 draw over the texture's own pixels; the mask and unknown
    // modes draw into a cleared surface of the part inside the display.
    platform::Surface* drawTarget = info.surface;
    // Example: a 2048 x 256 texture on a 1024 x 768 display gets a 1024 x 256 scratch surface,
    // never smaller than 1 x 1.
    if (mode < 0 || mode > 3) {
        const int width = std::max(1, std::min(info.width, GetDisplayWidth()));
        const int height = std::max(1, std::min(info.height, GetDisplayHeight()));
        m_scratch.Reset(width, height);
        drawTarget = &m_scratch;
    }
    device.SetRenderTarget(drawTarget);

    // 5, 6. The texture's rectangle is the viewport; the screen is drawn anew
    // after this.
    TRenderer* renderer = TRenderer::GetInstance();
    // The viewport is pushed before BeginDraw; every failure path below pops it again.
    renderer->PushViewport(TRect(0, 0, info.width, info.height));
    InvalidateScreen();

    // 9.
    if (!BeginDraw()) {
        // A failed frame undoes each step in reverse: target, scratch, render target back to the
        // back buffer, and viewport.
        m_target.reset();
        m_scratch.Reset(0, 0);
        if (platform::RasterDevice* current = GetDevice())
            current->SetRenderTarget(m_context.GetBackBuffer());
        renderer->PopViewport();
        return false;
    }
    // A recovery inside BeginDraw (lost surfaces) gave every texture a new
    // surface and may have made a new device and reset the viewport: draw
    // into the texture as it is now.
    if (mode >= 0 && mode <= 3) {
        // The surface is fetched again because a recovery may have replaced it. Without one, the
        // frame is closed and the call fails.
        const TRenderSurfaceInfo now = texture->GetRenderSurface();
        if (now.surface == nullptr || now.surface->IsEmpty()) {
            m_target.reset();
            EndDraw(false);
            if (platform::RasterDevice* current = GetDevice())
                current->SetRenderTarget(m_context.GetBackBuffer());
            renderer->PopViewport();
            return false;
        }
        drawTarget = now.surface;
    }
    platform::RasterDevice* current = GetDevice();
    TRenderDeviceState& state = GetState();
    const TRect viewport(0, 0, info.width, info.height);
    // A changed target or viewport is set again, the projection is marked stale, and the device
    // viewport becomes the part of the viewport inside the clip rect.
    if (current != nullptr && (current->GetRenderTarget() != drawTarget || state.viewport != viewport)) {
        current->SetRenderTarget(drawTarget);
        state.viewport = viewport;
        state.projectionStale = true;
        TRect deviceRect;
        deviceRect.Intersect(viewport, state.clipRect);
        ApplyDeviceViewport(deviceRect);
    }
    return true;
}

void TPlatformData::EndRenderTarget()
{
    if (!m_target)
        return;
    // 1. The display scale is the platform's again.
    std::shared_ptr<TRenderTexture> texture = std::move(m_target);
    // m_target is empty before EndDraw, so the display scale is the platform's again for the rest
    // of this call.
    m_target.reset();
    const int32_t mode = m_targetMode;
    // 2.
    EndDraw(false);
    // The screen target comes back before FinishTextureTarget works on the texture's pixels.
    if (platform::RasterDevice* device = GetDevice())
        device->SetRenderTarget(m_context.GetBackBuffer());
    TRenderer::GetInstance()->PopViewport();
    // 3 - 5.
    FinishTextureTarget(texture, mode);
    // The scratch surface is freed only after FinishTextureTarget, because mode 4 reads from it.
    m_scratch.Reset(0, 0);
}

void TPlatformData::FinishTextureTarget(const std::shared_ptr<TRenderTexture>& texture, int32_t mode)
{
    const TRenderSurfaceInfo info = texture->GetRenderSurface();
    platform::Surface* surface = info.surface;
    if (surface == nullptr)
        return;
    // Only the part inside both the texture and its surface is touched.
    const int width = std::min(info.width, surface->Width());
    const int height = std::min(info.height, surface->Height());
    if (mode >= 0 && mode <= 3) {
        // Modes 0, 2 and 3 end opaque; so does a texture without alpha in
        // every mode (its pixels are always opaque). Mode 1 leaves the alpha
        // that the drawing wrote.
        if (mode == 1 && info.alpha)
            return;
        for (int y = 0; y < height; ++y) {
            uint32_t* row = surface->Row(y);
            // Setting the alpha byte to 0xFF makes each texel opaque and keeps its colour.
            for (int x = 0; x < width; ++x)
                row[x] |= 0xFF000000u;
        }
    } else if (mode == 4 && info.alpha) {
        // Each texel's alpha becomes the drawn coverage (the three colour
        // channels carry it); the colours stay. Only the part inside the
        // display was drawn.
        const int copyWidth = std::min(width, m_scratch.Width());
        const int copyHeight = std::min(height, m_scratch.Height());
        for (int y = 0; y < copyHeight; ++y) {
            uint32_t* row = surface->Row(y);
            const uint32_t* drawn = m_scratch.Row(y);
            for (int x = 0; x < copyWidth; ++x)
                row[x] = (row[x] & 0x00FFFFFFu) | ((drawn[x] & 0xFFu) << 24);
        }
    }
}
