#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/message_box.h"
#include "platform/presenter.h"
#include "platform/x11_shm_output.h"

namespace platform {

namespace {

class SdlDisplaySystem final : public DisplaySystem {
public:
    explicit SdlDisplaySystem(Window& window) : m_window(window), m_native(window.NativeWindow()) { }

    ~SdlDisplaySystem() override
    {
        m_presenter.reset();
        if (m_cursor != nullptr)
            SDL_FreeCursor(m_cursor);
    }

    SdlDisplaySystem(const SdlDisplaySystem&) = delete;
    SdlDisplaySystem& operator=(const SdlDisplaySystem&) = delete;

    DesktopMode ReadDesktopMode() override
    {
        DesktopMode desktop;
        int index = m_native != nullptr ? SDL_GetWindowDisplayIndex(m_native) : 0;
        if (index < 0)
            index = 0;
        SDL_DisplayMode mode;
        if (SDL_GetDesktopDisplayMode(index, &mode) != 0)
            return desktop;
        desktop.width = mode.w;
        desktop.height = mode.h;
        const int bits = static_cast<int>(SDL_BITSPERPIXEL(mode.format));
        desktop.colourCount = bits > 0 && bits <= 8 ? (1 << bits) : -1;
        return desktop;
    }

    DisplayResult CreateTarget(bool fullScreen, int width, int height, int bitsPerPixel, bool child) override
    {
        (void)bitsPerPixel;  // full screen keeps the desktop's own mode
        ReleasePresenter();
        if (m_native == nullptr || width <= 0 || height <= 0)
            return DisplayResult::Failed;
        if (fullScreen) {
            if (!m_window.SetFullScreen(true))
                return DisplayResult::Failed;
        } else {
            m_window.SetFullScreen(false);
            if (!child)
                m_window.SetClientSize(width, height);
        }
        // On X11, memory shared with the server over a connection of our
        // own (SDL's window surface waits for the server's answer after
        // every frame); else the window's own surface; a renderer only where
        // there is none. TOLVA_X11_SHARED=0 leaves the first out.
        m_sdlSurface = false;
        const char* shared = SDL_getenv("TOLVA_X11_SHARED");
        std::unique_ptr<PresentOutput> output = shared == nullptr || shared[0] != '0' ? CreateX11SharedOutput(m_native)
                                                                                      : nullptr;
        if (output) {
            auto surface = std::make_unique<SurfacePresenter>(std::move(output));
            m_surfacePresenter = surface.get();
            m_presenter = std::move(surface);
            m_presentedBy = "memory shared with the X server";
        } else if (auto surface = CreateWindowSurfacePresenter(m_native)) {
            m_surfacePresenter = surface.get();
            m_presenter = std::move(surface);
            m_presentedBy = "the window surface";
            m_sdlSurface = true;
        } else if (auto renderer = SdlPresenter::Create(m_native, width, height)) {
            m_presenter = std::move(renderer);
            m_presentedBy.clear();
        } else {
            return DisplayResult::Failed;
        }
        m_frameWidth = width;
        m_frameHeight = height;
        m_fullScreen = fullScreen;
        m_vsyncApplied = -1;
        return DisplayResult::Ok;
    }

    void DestroyTarget() override { ReleasePresenter(); }

    DeviceCaps GetDeviceCaps() override { return DeviceCaps{}; }

    DisplayIdentity GetIdentity() override
    {
        DisplayIdentity identity;
        if (const char* driver = SDL_GetCurrentVideoDriver())
            identity.driver = driver;
        identity.description = "software rasteriser";
        if (!m_presentedBy.empty()) {
            identity.description += ", presented by " + m_presentedBy;
        } else if (SDL_Renderer* renderer = m_native != nullptr ? SDL_GetRenderer(m_native) : nullptr) {
            SDL_RendererInfo info;
            if (SDL_GetRendererInfo(renderer, &info) == 0 && info.name != nullptr)
                identity.description += std::string(", presented by the ") + info.name + " renderer";
        }
        SDL_version version;
        SDL_GetVersion(&version);
        identity.versionHigh = (static_cast<uint32_t>(version.major) << 16) | version.minor;
        identity.versionLow = version.patch;
        return identity;
    }

    void ShowWindow(bool fullScreen) override
    {
        // Before the first frame the window waits for it, so that it does
        // not show an empty (black) window for as long as the program takes
        // to draw; the frame shows it (Present).
        if (!m_presented) {
            m_showPending = true;
            m_showFullScreen = fullScreen;
            m_window.SetShowPending();
            return;
        }
        ShowNow(fullScreen);
    }

    void ShowNow(bool fullScreen)
    {
        m_window.Show();
        if (fullScreen) {
            m_window.Raise();
        } else if (m_frameWidth > 0 && m_frameHeight > 0) {
            // A window that was hidden while it got its size may have kept its
            // old place: centred on the screen once it shows.
            m_window.SetClientSize(m_frameWidth, m_frameHeight);
        }
    }

    bool IsForeground() override { return m_window.IsForeground(); }

    DisplayResult CheckPresentDone() override { return DisplayResult::Ok; }
    DisplayResult BeginScene() override { return DisplayResult::Ok; }
    DisplayResult EndScene() override { return DisplayResult::Ok; }

    void LimitNextPresent(const std::vector<Rect>& changed) override
    {
        if (m_surfacePresenter != nullptr)
            m_surfacePresenter->LimitNextCompare(changed);
    }

    DisplayResult Present(const Surface& frame, bool waitForVerticalBlank) override
    {
        if (!m_presenter)
            return DisplayResult::Failed;
        // Full screen waits for the refresh as a page flip would; a window
        // only when asked.
        // (A window surface is shown as soon as it is copied.)
        const int vsync = (m_fullScreen || waitForVerticalBlank) ? 1 : 0;
        if (m_surfacePresenter == nullptr && vsync != m_vsyncApplied) {
            if (SDL_Renderer* renderer = SDL_GetRenderer(m_native))
                SDL_RenderSetVSync(renderer, vsync);
            m_vsyncApplied = vsync;
        }
        // Whoever hid the system pointer meanwhile: the program's cursor is
        // the system pointer now.
        if (m_pointerShown && SDL_ShowCursor(SDL_QUERY) == SDL_DISABLE)
            SDL_ShowCursor(SDL_ENABLE);
        m_presented = true;
        if (m_showPending) {
            // The first frame goes into the window's memory while the window
            // is hidden; the window then shows with it.
            m_showPending = false;
            const bool copied = m_presenter->Present(frame);
            ShowNow(m_showFullScreen);
            if (copied && m_sdlSurface && SDL_UpdateWindowSurface(m_native) == 0)
                return DisplayResult::Ok;
            // Showing changed the window's surface (or there is none, or the
            // frame went to the server before the window showed): the frame
            // again, whole, into the window as it is now.
            if (m_surfacePresenter != nullptr)
                m_surfacePresenter->CopyWholeNext();
        }
        return m_presenter->Present(frame) ? DisplayResult::Ok : DisplayResult::Failed;
    }

    DisplayResult CheckDisplay() override { return DisplayResult::Ok; }
    DisplayResult ClaimDisplay() override { return DisplayResult::Ok; }
    DisplayResult RestoreSurfaces() override { return DisplayResult::Ok; }

    bool DrawsPointer() override { return true; }

    bool GetPointerPosition(int& x, int& y) override
    {
        m_window.GetCursorPos(x, y);
        // Back through the transform that placed the frame last.
        if (m_surfacePresenter != nullptr && !m_surfacePresenter->Placement().IsEmpty() &&
            m_surfacePresenter->Placement().frameWidth == m_frameWidth &&
            m_surfacePresenter->Placement().frameHeight == m_frameHeight) {
            m_surfacePresenter->Placement().OutputToFrame(x, y);
        } else if (m_frameWidth > 0 && m_frameHeight > 0) {
            int windowWidth = 0;
            int windowHeight = 0;
            m_window.GetClientSize(windowWidth, windowHeight);
            WindowToFrame(windowWidth, windowHeight, m_frameWidth, m_frameHeight, x, y);
        }
        return true;
    }

    bool SetPointerImage(const Surface* image, int hotSpotX, int hotSpotY) override
    {
        if (image == nullptr || image->IsEmpty()) {
            m_pointerShown = false;
            SDL_ShowCursor(SDL_DISABLE);
            return true;
        }
        SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(image->Pixels()),
                                                                  image->Width(), image->Height(), 32,
                                                                  image->Pitch() * 4, SDL_PIXELFORMAT_ARGB8888);
        SDL_Cursor* cursor = nullptr;
        if (surface != nullptr) {
            // SDL refuses a hot spot outside the picture.
            const int x = std::clamp(hotSpotX, 0, image->Width() - 1);
            const int y = std::clamp(hotSpotY, 0, image->Height() - 1);
            cursor = SDL_CreateColorCursor(surface, x, y);
            SDL_FreeSurface(surface);
        }
        if (cursor == nullptr) {
            // No colour cursors here: the system's own arrow stands in.
            SDL_SetCursor(SDL_GetDefaultCursor());
            m_pointerShown = true;
            SDL_ShowCursor(SDL_ENABLE);
            return false;
        }
        SDL_SetCursor(cursor);
        if (m_cursor != nullptr)
            SDL_FreeCursor(m_cursor);
        m_cursor = cursor;
        m_pointerShown = true;
        SDL_ShowCursor(SDL_ENABLE);
        return true;
    }

    void ShowMessageBox(const std::string& caption, const std::string& text, MessageBoxKind kind, bool owned) override
    {
        platform::ShowMessageBox(caption, text, kind, owned ? m_native : nullptr);
    }

    void ExitProcess(int code) override { std::_Exit(code); }

    void Sleep(uint32_t milliseconds) override { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

private:
    void ReleasePresenter()
    {
        m_surfacePresenter = nullptr;
        m_sdlSurface = false;
        m_presenter.reset();
        m_frameWidth = m_frameHeight = 0;
    }

    Window& m_window;
    SDL_Window* m_native;
    std::unique_ptr<Presenter> m_presenter;
    SurfacePresenter* m_surfacePresenter = nullptr;  // m_presenter, when it copies into the window's pixels
    bool m_sdlSurface = false;                       // those pixels are SDL's window surface
    std::string m_presentedBy;                       // empty: the renderer names itself
    int m_frameWidth = 0;
    int m_frameHeight = 0;
    bool m_fullScreen = false;
    int m_vsyncApplied = -1;
    SDL_Cursor* m_cursor = nullptr;
    bool m_pointerShown = false;
    bool m_presented = false;    // a frame was presented
    bool m_showPending = false;  // ShowWindow waits for the first frame
    bool m_showFullScreen = false;
};

}  // namespace

std::unique_ptr<DisplaySystem> CreateSdlDisplaySystem(Window& window)
{
    return std::make_unique<SdlDisplaySystem>(window);
}

}  // namespace platform
