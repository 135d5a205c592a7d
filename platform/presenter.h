#pragma once
// Presenters show finished frames: copied into a window's own pixels (the
// window surface), drawn by an SDL renderer where a window has no surface, or
// kept in memory by the headless presenter (tests, CI, screenshots).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/frame_copy.h"
#include "platform/raster_surface.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace platform {

class Presenter {
public:
    virtual ~Presenter() = default;
    // Shows the frame; false when it could not be shown.
    virtual bool Present(const Surface& frame) = 0;
};

// Writes the surface as an 8-bit RGBA PNG file, alpha included. False when
// the surface is empty or the file cannot be written.
bool WriteSurfacePng(const Surface& surface, const std::string& path);

// Keeps a copy of the last frame presented.
class HeadlessPresenter : public Presenter {
public:
    bool Present(const Surface& frame) override;
    // The next frame differs from the one presented before only inside these
    // rectangles (apart; none: nothing changed): only those parts are copied,
    // as a window's presenter copies only what changed. The first frame, or
    // one of another size, is copied whole all the same.
    void LimitNextCopy(std::vector<Rect> changed)
    {
        limit_ = std::move(changed);
        limited_ = true;
    }
    const Surface& LastFrame() const { return lastFrame_; }
    // Frames presented so far.
    uint32_t FrameCount() const { return frameCount_; }
    // Writes the last frame as PNG; false before the first frame or when the
    // file cannot be written.
    bool WritePng(const std::string& path) const;

private:
    Surface lastFrame_;
    uint32_t frameCount_ = 0;
    bool limited_ = false;  // the next present copies limit_ only
    std::vector<Rect> limit_;
};

// Where a SurfacePresenter copies frames: the pixels of a window.
class PresentOutput {
public:
    virtual ~PresentOutput() = default;
    // The pixels the next frame goes into; false when the window has none now.
    // `fresh`: they do not hold the frame presented last (new or resized, or
    // the window lost what it showed).
    virtual bool Acquire(PixelView& pixels, bool& fresh) = 0;
    // Shows the rectangles of the pixels that were written (at least one).
    virtual bool Show(const std::vector<Rect>& rects) = 0;
};

// Copies frames into a window's pixels: scaled to fit with their shape kept,
// centred on black, and only the parts that differ from the frame before (a
// frame with nothing new copies nothing).
class SurfacePresenter final : public Presenter {
public:
    explicit SurfacePresenter(std::unique_ptr<PresentOutput> output) : output_(std::move(output)) { }

    bool Present(const Surface& frame) override;
    // The next frame is copied whole.
    void CopyWholeNext() { whole_ = true; }
    // The next frame differs from the one presented before only inside these
    // rectangles (frame pixels, apart): only there is it compared and copied.
    // None: nothing changed. A frame that must be copied whole (the first, a
    // lost output) is copied whole all the same.
    void LimitNextCompare(std::vector<Rect> changed)
    {
        limit_ = std::move(changed);
        limited_ = true;
    }
    // Where the last frame went on the output; empty before the first.
    const FramePlacement& Placement() const { return placement_; }
    // The output rectangles the last present wrote; none when nothing changed.
    const std::vector<Rect>& LastCopied() const { return copied_; }

private:
    std::unique_ptr<PresentOutput> output_;
    FramePlacement placement_;
    // The frame presented last, kept while frames are scaled (the output then
    // does not hold it pixel for pixel).
    Surface previous_;
    bool whole_ = true;
    bool limited_ = false;  // the next compare looks inside limit_ only
    std::vector<Rect> limit_;
    std::vector<Rect> copied_;
};

// A surface presenter on the window's own surface (SDL's window framebuffer:
// shared memory on X11); null when the window has none. The window is
// borrowed and must outlive the presenter.
std::unique_ptr<SurfacePresenter> CreateWindowSurfacePresenter(SDL_Window* window);

// Presents through an SDL renderer of a window: the frame is uploaded to a
// streaming texture and drawn scaled to the renderer's logical size (the
// window, or the whole desktop in full-screen-desktop mode, letterboxed).
class SdlPresenter : public Presenter {
public:
    // A presenter for the window (borrowed; it must outlive the presenter);
    // null when SDL cannot make a renderer for it.
    static std::unique_ptr<SdlPresenter> Create(SDL_Window* window, int logicalWidth = 1024, int logicalHeight = 768);
    ~SdlPresenter() override;
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    bool Present(const Surface& frame) override;

    // Only Create makes presenters.
    class CreateKey {
        friend class SdlPresenter;
        CreateKey() = default;
    };
    SdlPresenter(CreateKey, SDL_Renderer* renderer) : renderer_(renderer) { }

private:
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    int textureWidth_ = 0;
    int textureHeight_ = 0;
};

}  // namespace platform
