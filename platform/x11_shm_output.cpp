/*
 * Presents frames through the X shared-memory extension on a second X connection opened to the
 * same display as SDL's. CreateX11SharedOutput checks for the extension, a window visual whose
 * pixels are the frame's 32-bit 0x00RRGGBB words, and a matching byte order, then builds
 * X11SharedOutput, which owns that connection and a GC. Each frame, Acquire recreates the shared
 * image when the window size changed and waits until the server has read the previous frame. Show
 * then puts the clipped rectangles and asks for a completion event on the last one. An SDL event
 * watch marks the window's contents lost, so the next Acquire reports a fresh frame.
 */
#include "platform/x11_shm_output.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if TOLVA_HAVE_XSHM && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <bit>
#endif

namespace platform {

#if TOLVA_HAVE_XSHM && defined(SDL_VIDEO_DRIVER_X11)

namespace {

// Set by NoteAttachFailure during XShmAttach only; Create reads it after the sync that delivers
// any error from the attach.
bool g_attachFailed = false;

int NoteAttachFailure(Display*, XErrorEvent*)
{
    g_attachFailed = true;
    return 0;
}

class X11SharedOutput final : public PresentOutput {
public:
    X11SharedOutput(SDL_Window* window, Display* display, Window handle, Visual* visual, int depth)
        : window_(window), windowId_(SDL_GetWindowID(window)), display_(display), handle_(handle), visual_(visual),
          depth_(depth), completion_(XShmGetEventBase(display) + ShmCompletion)
    {
        gc_ = XCreateGC(display_, handle_, 0, nullptr);
        // The watch gets this pointer, so the destructor removes the watch before anything else
        // goes.
        SDL_AddEventWatch(&X11SharedOutput::Watch, this);
    }
    ~X11SharedOutput() override
    {
        SDL_DelEventWatch(&X11SharedOutput::Watch, this);
        Release();
        XFreeGC(display_, gc_);
        // This connection was opened by CreateX11SharedOutput for this output alone, so closing it
        // leaves SDL's connection untouched.
        XCloseDisplay(display_);
    }
    X11SharedOutput(const X11SharedOutput&) = delete;
    X11SharedOutput& operator=(const X11SharedOutput&) = delete;

    bool Acquire(PixelView& pixels, bool& fresh) override
    {
        int width = 0;
        int height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        if (width <= 0 || height <= 0)
            return false;
        // Reads and clears the lost flag in one step, so a watch event arriving after this point
        // is kept for the next frame.
        fresh = lost_.exchange(false);
        // After a size change the old image is dropped; the new image's contents are undefined,
        // hence fresh.
        if (image_ == nullptr || image_->width != width || image_->height != height) {
            Release();
            if (!Create(width, height))
                return false;
            fresh = true;
        }
        // The server may still be reading the last frame's rectangles.
        WaitUntilRead();
        // The row stride in words is bytes_per_line / 4, which Create made sure divides evenly; it
        // may exceed width when the server pads rows.
        pixels = PixelView{reinterpret_cast<uint32_t*>(image_->data), width, height, image_->bytes_per_line / 4};
        return true;
    }

    bool Show(const std::vector<Rect>& rects) override
    {
        if (image_ == nullptr)
            return false;
        // Rectangles are clipped to the image, and those wholly outside are dropped; if none is
        // left, nothing is put and reading_ stays false.
        const Rect all{0, 0, image_->width, image_->height};
        std::vector<Rect> shown;
        for (const Rect& rect : rects) {
            const Rect part = rect.Intersect(all);
            if (!part.IsEmpty())
                shown.push_back(part);
        }
        for (size_t i = 0; i < shown.size(); ++i) {
            const Rect& r = shown[i];
            // Only the last rectangle asks for word of its reading: the
            // server handles them in order.
            const bool last = i + 1 == shown.size();
            // Source and destination coordinates are the same because the image mirrors the window
            // pixel for pixel.
            XShmPutImage(display_, handle_, gc_, image_, r.left, r.top, r.left, r.top, static_cast<unsigned>(r.Width()),
                         static_cast<unsigned>(r.Height()), last ? True : False);
            if (last)
                reading_ = true;
        }
        // Flushes without waiting; the completion event is picked up by the next Acquire.
        XFlush(display_);
        return true;
    }

private:
    bool Create(int width, int height)
    {
        // No data pointer is given: the image's memory comes from the segment attached below.
        image_ = XShmCreateImage(display_, visual_, static_cast<unsigned>(depth_), ZPixmap, nullptr, &segment_,
                                 static_cast<unsigned>(width), static_cast<unsigned>(height));
        if (image_ == nullptr)
            return false;
        // Frames are written as 32-bit words, so a server layout with another pixel size or rows
        // that are not whole words is refused.
        if (image_->bits_per_pixel != 32 || image_->bytes_per_line % 4 != 0) {
            Release();
            return false;
        }
        // The size is stride times height; the private key means no other process finds the
        // segment by key, and 0600 limits access to the owning user.
        segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height,
                                IPC_CREAT | 0600);
        if (segment_.shmid < 0) {
            Release();
            return false;
        }
        void* memory = shmat(segment_.shmid, nullptr, 0);
        if (memory == reinterpret_cast<void*>(-1)) {
            // Marked for removal at once, since no process is attached to it.
            shmctl(segment_.shmid, IPC_RMID, nullptr);
            segment_.shmid = -1;
            Release();
            return false;
        }
        segment_.shmaddr = image_->data = static_cast<char*>(memory);
        segment_.readOnly = False;
        // The server's answer tells whether it could attach (not so for a
        // server on another machine).
        XSync(display_, False);
        g_attachFailed = false;
        // Sync, swap the handler, request, sync, restore: only this attach's error can set the
        // flag.
        int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(NoteAttachFailure);
        const Status attached = XShmAttach(display_, &segment_);
        XSync(display_, False);
        XSetErrorHandler(previous);
        // Once both sides hold it, the segment goes when they let it go.
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        // Both a nonzero status and no error through the handler are needed before the segment
        // counts as attached.
        attached_ = attached != 0 && !g_attachFailed;
        if (!attached_) {
            Release();
            return false;
        }
        return true;
    }

    // Handles a partly built image from Create as well as a complete one. The server lets go
    // first: detach, then sync so the detach has been handled, then drop completion events.
    // Otherwise those events for the old image would satisfy a wait for a put of the new one.
    void Release()
    {
        if (image_ == nullptr)
            return;
        if (attached_) {
            XShmDetach(display_, &segment_);
            XSync(display_, False);
            DropCompletions();
            attached_ = false;
        }
        reading_ = false;
        if (segment_.shmaddr != nullptr)
            shmdt(segment_.shmaddr);
        segment_ = XShmSegmentInfo{};
        segment_.shmid = -1;
        image_->data = nullptr;  // the segment's, not the image's
        XDestroyImage(image_);
        image_ = nullptr;
    }

    // Returns once the server has read what the last frame put: at once when
    // its word came, else after a round trip (which also covers a put the
    // server refused).
    void WaitUntilRead()
    {
        if (!reading_)
            return;
        reading_ = false;
        XEvent event;
        // One completion event stands for the whole last frame, since only the last put asked for
        // it.
        if (XCheckTypedEvent(display_, completion_, &event))
            return;
        // The round trip guarantees the server has handled every put; completions that arrived
        // meanwhile are discarded so they cannot satisfy a later wait.
        XSync(display_, False);
        DropCompletions();
    }

    void DropCompletions()
    {
        XEvent event;
        while (XCheckTypedEvent(display_, completion_, &event)) { }
    }

    // Runs on the thread that queues the event: the window lost what it
    // showed, and the next frame is shown whole.
    static int SDLCALL Watch(void* data, SDL_Event* event)
    {
        auto* self = static_cast<X11SharedOutput*>(data);
        // Events for other windows and other kinds pass through unchanged; SDL ignores an event
        // watch's return value.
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
    Display* display_;
    Window handle_;
    Visual* visual_;
    int depth_;
    int completion_;
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    // A shmid of -1 marks no segment, and a null shmaddr lets Release skip shmdt.
    XShmSegmentInfo segment_{0, -1, nullptr, False};
    bool attached_ = false;
    bool reading_ = false;  // a frame's rectangles were put and their reading not yet seen
    // Atomic because Watch can run on the thread that pushes the event while Acquire runs
    // elsewhere; it starts true so the first frame is shown whole.
    std::atomic<bool> lost_{true};
};

}  // namespace

std::unique_ptr<PresentOutput> CreateX11SharedOutput(SDL_Window* window)
{
    if (window == nullptr)
        return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || info.info.x11.display == nullptr)
        return nullptr;
    const Window handle = info.info.x11.window;
    // Opens its own connection to the same display name, so this output's syncs and event reads
    // never take events from SDL's queue.
    Display* display = XOpenDisplay(DisplayString(info.info.x11.display));
    if (display == nullptr)
        return nullptr;
    XWindowAttributes attributes;
    // The window's pixels must be the frame's words: 0x00RRGGBB in 32 bits.
    if (!XShmQueryExtension(display) || !XGetWindowAttributes(display, handle, &attributes) ||
        attributes.visual == nullptr || (attributes.depth != 24 && attributes.depth != 32) ||
        attributes.visual->red_mask != 0xFF0000ul || attributes.visual->green_mask != 0xFF00ul ||
        attributes.visual->blue_mask != 0xFFul ||
        (ImageByteOrder(display) == LSBFirst) != (std::endian::native == std::endian::little)) {
        XCloseDisplay(display);
        return nullptr;
    }
    // The new output owns the connection from here; every failure path above closes it instead.
    return std::make_unique<X11SharedOutput>(window, display, handle, attributes.visual, attributes.depth);
}

#else

std::unique_ptr<PresentOutput> CreateX11SharedOutput(SDL_Window*)
{
    return nullptr;
}

#endif

}  // namespace platform
