#pragma once
// Surfaces of the software rasteriser: 32-bit pixels stored as the bytes blue,
// green, red, alpha (the little-endian word 0xAARRGGBB), with a row pitch.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace platform {

// A rectangle in pixels; right and bottom are exclusive.
struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // The common part of both rectangles; empty (possibly with right < left)
    // when they do not overlap.
    Rect Intersect(const Rect& other) const;
    bool operator==(const Rect&) const = default;
};

class Surface {
public:
    // Largest width or height a surface may have.
    static constexpr int kMaxSide = 16384;

    Surface() = default;
    // A surface of width x height pixels, all transparent black, pitch = width.
    // An invalid size (negative, or a side above kMaxSide) gives an empty surface.
    Surface(int width, int height);
    // Pixels left as the allocator gives them, for a caller that writes every
    // pixel before any is read: a picture made whole costs no clear first.
    enum class Contents { Cleared, Unset };
    Surface(int width, int height, Contents contents);
    Surface(const Surface& other);
    Surface& operator=(const Surface& other);
    Surface(Surface&&) = default;
    Surface& operator=(Surface&&) = default;

    // Re-allocates the surface as width x height transparent-black pixels with a
    // row pitch of `pitch` pixels (0: the width). Returns false, leaving an empty
    // surface, when a side is negative or above kMaxSide or the pitch is below
    // the width.
    bool Reset(int width, int height, int pitch = 0);

    int Width() const { return width_; }
    int Height() const { return height_; }
    // Distance between rows, in pixels.
    int Pitch() const { return pitch_; }
    bool IsEmpty() const { return width_ == 0 || height_ == 0; }
    Rect Bounds() const { return Rect{0, 0, width_, height_}; }

    // Every writable access (these two, SetPixel, Fill, CopyRect, Reset, an
    // assignment) counts as a change of the pixels. A pointer kept from one
    // is written before the surface is read again, or MarkChanged follows
    // the writes (a locked texture is not drawn from).
    uint32_t* Row(int y)
    {
        ++version_;
        return pixels_.get() + static_cast<size_t>(y) * pitch_;
    }
    const uint32_t* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * pitch_; }
    uint32_t* Pixels()
    {
        ++version_;
        return pixels_.get();
    }
    const uint32_t* Pixels() const { return pixels_.get(); }
    // The pixels were written through a pointer kept from earlier.
    void MarkChanged() { ++version_; }

    // Names the pixels as they are: two equal stamps, of this surface or of
    // any other, mean the same pixels. Any change gives a new stamp, and no
    // stamp is given twice in the life of the program.
    struct Stamp {
        uint64_t surface = 0;
        uint64_t version = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp GetStamp() const { return Stamp{identity_.value, version_}; }
    // Counts the surfaces destroyed and the pixels let go (Reset) in the life
    // of the program: a pointer to a surface kept while this stays the same
    // still points to it.
    static uint64_t Releases();

    ~Surface();

    // The runs of pixels whose alpha is not zero, row by row: all that a
    // picture blended by its alpha can change where it is drawn. Row y's runs
    // are runs[start[y]] .. runs[start[y + 1] - 1], left to right, apart; a
    // row with more runs than kMaxRuns has the one run from its first such
    // pixel to its last.
    struct AlphaRuns {
        static constexpr size_t kMaxRuns = 8;
        struct Run {
            uint16_t begin, end;  // pixels begin .. end - 1
        };
        std::vector<uint32_t> start;  // height + 1 entries
        std::vector<Run> runs;
        std::vector<Run> opaque;  // each row's longest run of opaque pixels (empty: none)
        bool Empty(int y) const { return start[y] == start[y + 1]; }
        int First(int y) const { return runs[start[y]].begin; }  // rows that are not empty
        int Last(int y) const { return runs[start[y + 1] - 1].end - 1; }
        // Whether every pixel of the area (within the surface) is opaque, as
        // far as each row's longest opaque run tells.
        bool Opaque(const Rect& area) const;
    };
    // The index of the pixels as they are. Made the second time it is asked
    // for without a change between (a picture drawn again): a surface that
    // changes between draws is not indexed. Null until then.
    const AlphaRuns* GetAlphaRuns() const;
    // The index if it is made for the pixels as they are, without asking
    // for it.
    const AlphaRuns* IndexedAlphaRuns() const { return runs_ && runsVersion_ == version_ ? runs_.get() : nullptr; }
    // Makes the index now, for pixels that will not change (a picture just
    // loaded): the work of loading, rather than of the first frames that
    // draw it.
    void IndexAlphaRuns() const;

    // This surface filtered for a draw at another size (a magnified or
    // shrunk picture), kept for a draw that comes back unchanged: the
    // rasteriser's cache, emptied by any change of the pixels. `key` says
    // where and how the picture is sampled; `seen` counts the draws with that
    // key; the picture holds the filtered texels of the draw's rectangle once
    // the draw is seen again and again.
    class Filtered {
    public:
        static constexpr size_t kMaxEntries = 64;
        // Pixels kept by one surface, and by every surface together.
        static constexpr int64_t kMaxPixels = int64_t{1} << 21;
        static constexpr int64_t kMaxPixelsInAll = int64_t{1} << 23;

        Filtered() = default;
        using Key = std::array<int64_t, 26>;
        explicit Filtered(const Key& key) : key(key) { }
        Filtered(Filtered&& other) noexcept;
        Filtered& operator=(Filtered&& other) noexcept;
        ~Filtered() { Drop(); }

        const Surface* Picture() const { return picture_.get(); }
        void Keep(std::unique_ptr<Surface> picture);
        void Drop();
        // The pixels of the pictures that every surface keeps.
        static int64_t PixelsKept();

        Key key{};
        int seen = 0;
        uint64_t used = 0;  // when last drawn from, counted in lookups
        Rect area;          // where the picture lies on the target

    private:
        std::unique_ptr<Surface> picture_;
    };
    // The cache as it is for the pixels as they are.
    std::vector<Filtered>& FilteredCache() const;

    // Pixel access; coordinates outside the surface read 0 and write nothing.
    uint32_t Pixel(int x, int y) const;
    void SetPixel(int x, int y, uint32_t value);

    // Sets every pixel of the rectangle, clipped to the surface, to the value.
    void Fill(const Rect& rect, uint32_t value);
    void Fill(uint32_t value) { Fill(Bounds(), value); }

    // Copies the source rectangle of `source` to (x, y) of this surface; the
    // copy is clipped to both surfaces. Copying a surface onto itself is allowed
    // when the two rectangles do not overlap.
    void CopyRect(const Surface& source, const Rect& sourceRect, int x, int y);

private:
    int width_ = 0;
    int height_ = 0;
    int pitch_ = 0;
    // Zeroed by the allocator: a large surface's pages are zero until first
    // written, so the parts a texture never writes (the padding up to a power
    // of two) cost neither a clear nor memory. A surface of at least
    // kLargeBytes is mapped from the system on a 2 MB boundary and asked for in
    // huge pages: the first drawing into a screen-sized surface then takes a
    // handful of page faults instead of hundreds, which is much of the time
    // before the first frame.
    static constexpr size_t kLargeBytes = size_t{2} << 20;
    struct Free {
        size_t mapped;  // bytes of the mapping; 0 (as value-initialised): from malloc
        void operator()(uint32_t* pixels) const;
    };
    std::unique_ptr<uint32_t[], Free> pixels_;
    size_t count_ = 0;
    bool Allocate(int width, int height, int pitch, Contents contents);
    // Each surface's own number; a surface moved from takes a new one, as its
    // pixels go with the move.
    struct Identity {
        uint64_t value = Next();
        Identity() = default;
        Identity(const Identity&) : value(Next()) { }
        Identity(Identity&& other) noexcept : value(other.value) { other.value = Next(); }
        Identity& operator=(const Identity&)
        {
            value = Next();
            return *this;
        }
        Identity& operator=(Identity&& other) noexcept
        {
            value = other.value;
            other.value = Next();
            return *this;
        }
        static uint64_t Next();
    };
    Identity identity_;
    uint64_t version_ = 0;
    mutable uint64_t askedVersion_ = ~uint64_t{0};
    mutable uint64_t runsVersion_ = ~uint64_t{0};
    mutable std::unique_ptr<AlphaRuns> runs_;
    mutable uint64_t filteredVersion_ = ~uint64_t{0};
    mutable std::vector<Filtered> filtered_;
};

}  // namespace platform
