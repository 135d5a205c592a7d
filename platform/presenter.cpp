/*
 * Holds three presenters and a PNG writer. HeadlessPresenter keeps its own copy of each frame.
 * SurfacePresenter fits each frame onto pixels from a PresentOutput and copies only what changed.
 * It compares with the output itself when the frame is unscaled, and otherwise with a kept copy of
 * the previous frame; it then asks the output to show the written rectangles. WindowSurfaceOutput
 * supplies a window surface's pixels, staging and converting them when the window's format
 * differs. SdlPresenter uploads each whole frame to a streaming texture that the renderer scales.
 */
#include "platform/presenter.h"

#include <SDL.h>
#include <png.h>

#include <atomic>
#include <bit>
#include <cstring>

namespace platform {

bool WriteSurfacePng(const Surface& surface, const std::string& path)
{
    if (surface.IsEmpty())
        return false;
    png_image image;
    std::memset(&image, 0, sizeof(image));
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(surface.Width());
    image.height = static_cast<png_uint_32>(surface.Height());
    // The word 0xAARRGGBB is the bytes B, G, R, A on a little-endian machine.
    image.format = std::endian::native == std::endian::little ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    // The simplified libpng API counts the stride in components: a pitch of 1024 pixels with four
    // components each gives 4096.
    const png_int_32 rowStride = static_cast<png_int_32>(surface.Pitch()) * 4;  // in components
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, surface.Pixels(), rowStride, nullptr);
    png_image_free(&image);
    return ok != 0;
}

bool HeadlessPresenter::Present(const Surface& frame)
{
    // A limit holds for this frame only.
    bool limited = limited_ && frameCount_ > 0;
    limited_ = false;
    // A frame of another size reallocates the kept copy, whose old pixels cannot serve as a base,
    // so the copy is whole even under a limit.
    if (lastFrame_.Width() != frame.Width() || lastFrame_.Height() != frame.Height()) {
        lastFrame_.Reset(frame.Width(), frame.Height());
        limited = false;
    }
    const std::vector<Rect> all{frame.Bounds()};
    // Under a limit, each rectangle is clipped to the frame. An empty limit copies nothing, but
    // the frame is still counted.
    for (const Rect& rect : limited ? limit_ : all) {
        const Rect copied = rect.Intersect(frame.Bounds());
        if (!copied.IsEmpty())
            lastFrame_.CopyRect(frame, copied, copied.left, copied.top);
    }
    ++frameCount_;
    return true;
}

bool HeadlessPresenter::WritePng(const std::string& path) const
{
    // Nothing has been kept before the first present.
    if (frameCount_ == 0)
        return false;
    return WriteSurfacePng(lastFrame_, path);
}

namespace {

// The runs of rows of `area` in which `frame` differs from `before` (a view
// of the same size), each across the area's width; runs fewer than eight rows
// apart are one, and many runs become the one rectangle around them.
std::vector<Rect> ChangedRows(const uint32_t* before, int beforePitch, const Surface& frame, const Rect& area)
{
    constexpr int kJoinGap = 8;
    constexpr size_t kMostRects = 32;
    std::vector<Rect> rects;
    if (area.IsEmpty())
        return rects;
    const size_t rowBytes = static_cast<size_t>(area.Width()) * 4;
    // Each row of the area is compared byte for byte. A changed row fewer than eight rows below
    // the last run's end extends that run over the unchanged rows between them. For example, rows
    // 10 and 15: 15 - 11 = 4 < 8, so they form one run from row 10 to row 16.
    for (int y = area.top; y < area.bottom; ++y) {
        const uint32_t* was = before + static_cast<size_t>(y) * beforePitch + area.left;
        if (std::memcmp(was, frame.Row(y) + area.left, rowBytes) == 0)
            continue;
        if (!rects.empty() && y - rects.back().bottom < kJoinGap)
            rects.back().bottom = y + 1;
        else
            rects.push_back(Rect{area.left, y, area.right, y + 1});
    }
    // More than 32 runs collapse into one rectangle, from the first run's top to the last run's
    // bottom. This bounds how many copies and shown rectangles one frame costs.
    if (rects.size() > kMostRects)
        rects.assign(1, Rect{area.left, rects.front().top, area.right, rects.back().bottom});
    return rects;
}

}  // namespace

bool SurfacePresenter::Present(const Surface& frame)
{
    // Cleared first, so after any failed present LastCopied is empty.
    copied_.clear();
    // A limit holds for this frame only.
    const bool limited = limited_;
    limited_ = false;
    if (frame.IsEmpty())
        return false;
    PixelView output;
    bool fresh = false;
    // When acquiring fails, the next frame is forced whole, since the output may no longer hold
    // the last frame shown.
    if (!output_->Acquire(output, fresh) || output.IsEmpty()) {
        whole_ = true;
        return false;
    }
    const FramePlacement placement = PlaceFrame(output.width, output.height, frame.Width(), frame.Height());
    // A copy is whole when it was requested, when the output's pixels are fresh, or when the
    // placement moved (the output or the frame changed size).
    const bool whole = whole_ || fresh || placement != placement_;
    placement_ = placement;
    const Rect all{0, 0, output.width, output.height};
    // The changed rectangles, in frame pixels: over the whole frame, each
    // narrowed to what changed; inside a limit (drawn there, so most likely
    // changed all over), the rows that changed, across the limit's width.
    auto changed = [&](const uint32_t* before, int beforePitch) {
        if (!limited)
            return FindChangedRects(before, beforePitch, frame.Pixels(), frame.Pitch(), frame.Width(), frame.Height());
        std::vector<Rect> rects;
        for (const Rect& rect : limit_) {
            const std::vector<Rect> rows = ChangedRows(before, beforePitch, frame, rect.Intersect(frame.Bounds()));
            rects.insert(rects.end(), rows.begin(), rows.end());
        }
        return rects;
    };
    if (placement.IsUnscaled()) {
        // The output holds the last frame pixel for pixel: compare with it.
        previous_.Reset(0, 0);
        if (whole) {
            ClearAroundFrame(placement, output);
            CopyFrame(frame, placement, all, output);
            copied_.push_back(all);
        } else {
            // The frame's top-left corner on the output. Changed rectangles come in frame
            // coordinates and are shifted by the placement: with the frame at (64, 0), the
            // rectangle (10, 20, 30, 40) becomes (74, 20, 94, 40).
            const uint32_t* shown = output.Row(placement.shown.top) + placement.shown.left;
            for (Rect rect : changed(shown, output.pitch)) {
                rect = Rect{rect.left + placement.shown.left, rect.top + placement.shown.top,
                            rect.right + placement.shown.left, rect.bottom + placement.shown.top};
                CopyFrame(frame, placement, rect, output);
                copied_.push_back(rect);
            }
        }
    } else if (whole || previous_.Width() != frame.Width() || previous_.Height() != frame.Height()) {
        ClearAroundFrame(placement, output);
        CopyFrame(frame, placement, all, output);
        copied_.push_back(all);
        if (previous_.Width() != frame.Width() || previous_.Height() != frame.Height())
            previous_.Reset(frame.Width(), frame.Height());
        // A full copy of the frame is kept as the base for the next comparison.
        previous_.CopyRect(frame, frame.Bounds(), 0, 0);
    } else {
        for (const Rect& rect : changed(previous_.Pixels(), previous_.Pitch())) {
            // The kept copy is updated only where the frame changed, which keeps it equal to the
            // frame just presented.
            previous_.CopyRect(frame, rect, rect.left, rect.top);
            const Rect onOutput = placement.FrameToOutput(rect);
            CopyFrame(frame, placement, onOutput, output);
            copied_.push_back(onOutput);
        }
    }
    // A frame with nothing changed writes nothing, shows nothing and still succeeds. If showing
    // fails, the next frame is copied whole.
    if (!copied_.empty() && !output_->Show(copied_)) {
        whole_ = true;
        return false;
    }
    whole_ = false;
    return true;
}

namespace {

// The window's own surface. Where its pixels are not 32-bit words of the
// frame's channel order, frames are copied into a staging surface of its size
// and converted rectangle by rectangle. A size change or an exposure of the
// window (seen by an event watch) makes the next frame whole.
class WindowSurfaceOutput final : public PresentOutput {
public:
    // The watch is given `this` and is removed in the destructor, so it never runs on a destroyed
    // object.
    explicit WindowSurfaceOutput(SDL_Window* window) : window_(window), windowId_(SDL_GetWindowID(window))
    {
        SDL_AddEventWatch(&WindowSurfaceOutput::Watch, this);
    }
    ~WindowSurfaceOutput() override { SDL_DelEventWatch(&WindowSurfaceOutput::Watch, this); }
    WindowSurfaceOutput(const WindowSurfaceOutput&) = delete;
    WindowSurfaceOutput& operator=(const WindowSurfaceOutput&) = delete;

    bool Acquire(PixelView& pixels, bool& fresh) override
    {
        // The surface is fetched again on each call, because SDL may replace it when the window is
        // resized.
        surface_ = SDL_GetWindowSurface(window_);
        if (surface_ == nullptr || surface_->w <= 0 || surface_->h <= 0)
            return false;
        // exchange clears the flag and reads it in one step, so an event arriving after this point
        // is kept for the next frame. The flag starts true, so the first frame is always fresh.
        fresh = lost_.exchange(false) || surface_->w != width_ || surface_->h != height_;
        width_ = surface_->w;
        height_ = surface_->h;
        const Uint32 format = surface_->format->format;
        // The frame's word 0xAARRGGBB; the top byte means nothing to a window.
        if (format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888) {
            staging_.Reset(0, 0);
            // SDL's pitch is in bytes; dividing by 4 gives pixels.
            pixels = PixelView{static_cast<uint32_t*>(surface_->pixels), surface_->w, surface_->h, surface_->pitch / 4};
            return true;
        }
        if (staging_.Width() != surface_->w || staging_.Height() != surface_->h) {
            if (!staging_.Reset(surface_->w, surface_->h))
                return false;
            // A newly made staging surface holds none of the last frame.
            fresh = true;
        }
        pixels = PixelView{staging_.Pixels(), staging_.Width(), staging_.Height(), staging_.Pitch()};
        return true;
    }

    bool Show(const std::vector<Rect>& rects) override
    {
        if (surface_ == nullptr)
            return false;
        std::vector<SDL_Rect> shown;
        shown.reserve(rects.size());
        for (const Rect& rect : rects) {
            const Rect part = rect.Intersect(Rect{0, 0, surface_->w, surface_->h});
            if (part.IsEmpty())
                continue;
            // Only staged pixels need converting; on the direct path the frame was written
            // straight into the window's surface.
            if (!staging_.IsEmpty()) {
                // The byte offset uses the window format's own pixel size, which may differ from
                // four bytes.
                uint8_t* to = static_cast<uint8_t*>(surface_->pixels) +
                              static_cast<size_t>(part.top) * surface_->pitch +
                              static_cast<size_t>(part.left) * surface_->format->BytesPerPixel;
                if (SDL_ConvertPixels(part.Width(), part.Height(), SDL_PIXELFORMAT_ARGB8888,
                                      staging_.Row(part.top) + part.left, staging_.Pitch() * 4,
                                      surface_->format->format, to, surface_->pitch) != 0)
                    return false;
            }
            shown.push_back(SDL_Rect{part.left, part.top, part.Width(), part.Height()});
        }
        // If every rectangle fell outside the surface, there is nothing to update, and that counts
        // as success.
        if (shown.empty())
            return true;
        return SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size())) == 0;
    }

private:
    // Runs on the thread that queues the event.
    static int SDLCALL Watch(void* data, SDL_Event* event)
    {
        auto* self = static_cast<WindowSurfaceOutput*>(data);
        if (event->type == SDL_WINDOWEVENT && event->window.windowID == self->windowId_) {
            switch (event->window.event) {
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                self->lost_ = true;
                break;
            default:
                break;
            }
        }
        return 1;
    }

    SDL_Window* window_;
    Uint32 windowId_;
    SDL_Surface* surface_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    Surface staging_;
    std::atomic<bool> lost_{true};
};

}  // namespace

std::unique_ptr<SurfacePresenter> CreateWindowSurfacePresenter(SDL_Window* window)
{
    // A window that has no surface now, or no window at all, gives no presenter.
    if (window == nullptr || SDL_GetWindowSurface(window) == nullptr)
        return nullptr;
    return std::make_unique<SurfacePresenter>(std::make_unique<WindowSurfaceOutput>(window));
}

std::unique_ptr<SdlPresenter> SdlPresenter::Create(SDL_Window* window, int logicalWidth, int logicalHeight)
{
    if (window == nullptr || logicalWidth <= 0 || logicalHeight <= 0)
        return nullptr;
    // SDL's default renderer is tried first, then its software renderer.
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (renderer == nullptr)
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (renderer == nullptr)
        return nullptr;
    // The logical size makes SDL scale the texture to fit the window with its shape kept, with
    // bars around it.
    if (SDL_RenderSetLogicalSize(renderer, logicalWidth, logicalHeight) != 0) {
        SDL_DestroyRenderer(renderer);
        return nullptr;
    }
    return std::make_unique<SdlPresenter>(CreateKey{}, renderer);
}

SdlPresenter::~SdlPresenter()
{
    if (texture_ != nullptr)
        SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr)
        SDL_DestroyRenderer(renderer_);
}

bool SdlPresenter::Present(const Surface& frame)
{
    if (frame.IsEmpty())
        return false;
    // The texture is made again only when the frame size changes.
    if (texture_ == nullptr || textureWidth_ != frame.Width() || textureHeight_ != frame.Height()) {
        if (texture_ != nullptr)
            SDL_DestroyTexture(texture_);
        // SDL's ARGB8888 is the same 32-bit word 0xAARRGGBB.
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.Width(),
                                     frame.Height());
        if (texture_ == nullptr)
            return false;
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeLinear);
        // Scaling is linear. With no blending, the top byte of each pixel is ignored.
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
        textureWidth_ = frame.Width();
        textureHeight_ = frame.Height();
    }
    // Takes the pitch in bytes: pixels times 4.
    if (SDL_UpdateTexture(texture_, nullptr, frame.Pixels(), frame.Pitch() * 4) != 0)
        return false;
    // Clears to black, which fills the bars around the scaled frame.
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (SDL_RenderCopy(renderer_, texture_, nullptr, nullptr) != 0)
        return false;
    SDL_RenderPresent(renderer_);
    return true;
}

}  // namespace platform
