/*
 * Forwards the platform's display calls to the one TPlatformData that GetPlatformData finds. While
 * there is none, each call does nothing or gives a fixed answer. The constructor builds that back
 * end and gives it to the renderer. The destructor drops the cursor picture and the drawer before
 * destroying the renderer. SetDisplay makes the vector-font drawer on its first call, and
 * GetVecDraw falls back to the headless drawer set by SetHeadlessVecDraw. CreatePlatformDisplay
 * chooses an SDL or a headless display system from the main window.
 */
#include "render/platform_display.h"

#include "framework/file_system.h"
#include "framework/platform.h"
#include "framework/system_cursor.h"
#include "platform/headless_display.h"
#include "platform/sdl_display.h"
#include "render/bk_mini_vec_draw.h"
#include "render/platform_data.h"
#include "render/renderer.h"
#include "render/texture.h"

TPlatformDisplay::TPlatformDisplay(std::unique_ptr<platform::DisplaySystem> system)
{
    TRenderer::GetInstance()->SetBackEnd(std::make_unique<TPlatformData>(std::move(system)));
}

TPlatformDisplay::~TPlatformDisplay()
{
    m_builtInCursor.reset();
    // The drawer goes before the renderer it draws through.
    m_vecDraw.reset();
    TRenderer::DestroyInstance();
}

bool TPlatformDisplay::IsDeviceReady()
{
    TPlatformData* data = GetPlatformData();
    return data != nullptr && data->IsDeviceReady();
}

bool TPlatformDisplay::IsDisplayReady()
{
    TPlatformData* data = GetPlatformData();
    // Without a back end no frame is still being shown, so the display counts as ready, while
    // IsDeviceReady answers false in the same case.
    return data == nullptr || data->IsFlipDone();
}

void TPlatformDisplay::Restore()
{
    if (TPlatformData* data = GetPlatformData())
        data->Restore();
}

bool TPlatformDisplay::ResetDisplay(bool fullScreen)
{
    TPlatformData* data = GetPlatformData();
    return data != nullptr && data->ResetDisplay(fullScreen);
}

bool TPlatformDisplay::IsFullScreen()
{
    TPlatformData* data = GetPlatformData();
    return data != nullptr && data->IsFullScreen();
}

bool TPlatformDisplay::SetDisplay(int width, int height, bool fullScreen, bool hasExternalParent)
{
    TPlatformData* data = GetPlatformData();
    if (data == nullptr)
        return false;
    // hasExternalParent is passed as child, so the main window keeps its place. force and quiet
    // are off, so the fallback chain may show its message boxes.
    const bool ok = data->SetDisplay(width, height, fullScreen, false, false, hasExternalParent);
    // m_vecDraw is null only until the first SetDisplay, so calibration and the first clear run
    // once, whether or not the set-up succeeded. Later mode changes keep the same drawer.
    if (!m_vecDraw) {
        // The drawer finds how the device's lines fall on pixels, then the
        // screen starts out transparent black.
        m_vecDraw = std::make_unique<TBkMiniVecDraw>();
        m_vecDraw->CalibrateBlending();
        TRenderer::GetInstance()->FillRect(TRect(0, 0, width, height), TColorF(0.0f, 0.0f, 0.0f, 0.0f));
    }
    return ok;
}

void TPlatformDisplay::CalibrateTexelOffset()
{
    if (TPlatformData* data = GetPlatformData())
        data->CalibrateTexelOffset();
}

void TPlatformDisplay::ReplaceClipRect(int width, int height)
{
    TRenderer* renderer = TRenderer::GetInstance();
    // The top clip rectangle is replaced, not added to, so the stack depth stays the same. With
    // 800 x 600, the top becomes (0, 0, 800, 600).
    renderer->PopClipRect();
    renderer->PushClipRect(TRect(0, 0, width, height));
}

void TPlatformDisplay::ResetFrameCount()
{
    if (TPlatformData* data = GetPlatformData())
        data->ResetFrameCount();
}

void TPlatformDisplay::ReadDesktopMode()
{
    if (TPlatformData* data = GetPlatformData())
        data->ReadDesktopMode();
}

void TPlatformDisplay::OnOutOfVideoMemory()
{
    if (TPlatformData* data = GetPlatformData())
        data->OnOutOfVideoMemory();
}

void TPlatformDisplay::ToggleDebugOverlay() { TRenderer::GetInstance()->ToggleDebugOverlay(); }

void TPlatformDisplay::GetCursorPos(int& x, int& y)
{
    if (TPlatformData* data = GetPlatformData())
        data->GetCursorPos(x, y);
}

void TPlatformDisplay::ShowCursor(bool visible)
{
    if (TPlatformData* data = GetPlatformData())
        data->ShowCursor(visible);
}

void TPlatformDisplay::SetCursorImage(const std::shared_ptr<TTexture>& image, int hotSpotX, int hotSpotY,
                                      bool system)
{
    TPlatformData* data = GetPlatformData();
    if (data == nullptr)
        return;
    std::shared_ptr<TTexture> shown = image;
    // An empty image outside icon mode stands for the default cursor. The built-in picture is
    // loaded on first need and kept in m_builtInCursor. In icon mode an empty image is passed on
    // as it is.
    if (!shown && !system) {
        if (!m_builtInCursor)
            m_builtInCursor = LoadBuiltInCursor();
        shown = m_builtInCursor;
    }
    data->SetCursorImage(shown, hotSpotX, hotSpotY, system);
}

void TPlatformDisplay::TrackCursor(int& x, int& y)
{
    if (TPlatformData* data = GetPlatformData())
        data->DrawCursor(x, y);
}

void TPlatformDisplay::EraseCursor()
{
    if (TPlatformData* data = GetPlatformData())
        data->EraseCursor();
}

namespace {

TBkMiniVecDraw* g_headlessVecDraw = nullptr;

}  // namespace

TBkMiniVecDraw* GetVecDraw()
{
    TPlatform* platform = TPlatform::Get();
    // The platform's display slot may hold another TDisplayBackEnd, and only a TPlatformDisplay
    // has a drawer.
    auto* display = platform != nullptr ? dynamic_cast<TPlatformDisplay*>(platform->GetDisplay()) : nullptr;
    TBkMiniVecDraw* drawer = display != nullptr ? display->GetVecDraw() : nullptr;
    // The platform display's drawer wins. The headless one is used only while that is null, for
    // example before the first SetDisplay or with no platform.
    return drawer != nullptr ? drawer : g_headlessVecDraw;
}

void SetHeadlessVecDraw(TBkMiniVecDraw* drawer)
{
    g_headlessVecDraw = drawer;
}

std::shared_ptr<TTexture> LoadBuiltInCursor()
{
    // Registers the built-in PNG bytes as an in-memory file under kSystemCursorName, so the image
    // can then be loaded by that name.
    RegisterMemoryFile(kSystemCursorName, kSystemCursorPng, kSystemCursorPngSize);
    return TTexture::GetSystemMemoryImage(kSystemCursorName);
}

std::unique_ptr<TDisplayBackEnd> CreatePlatformDisplay(TPlatform& platform)
{
    std::unique_ptr<platform::DisplaySystem> system;
    platform::Window* window = platform.GetImpl() != nullptr ? platform.GetImpl()->GetWindow() : nullptr;
    // SDL is used only when the platform has a window with a native handle; otherwise the display
    // runs headless.
    if (window != nullptr && window->NativeWindow() != nullptr)
        system = platform::CreateSdlDisplaySystem(*window);
    else
        system = std::make_unique<platform::HeadlessDisplaySystem>();
    return std::make_unique<TPlatformDisplay>(std::move(system));
}
