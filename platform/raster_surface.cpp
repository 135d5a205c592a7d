/*
 * Stores a surface's 32-bit pixels and keeps caches keyed to their version. Allocate takes the
 * memory from malloc, from calloc or, for a large surface, from a 2 MB-aligned mapping, and the
 * Free deleter gives it back the same way. Allocate and every writable accessor bump version_; the
 * alpha-run index and the filtered-picture cache each compare a version of their own with it, so
 * any change of the pixels makes them stale. Process-wide atomics count releases, hand out surface
 * identities and total the pixels that filtered pictures hold.
 */
#include "platform/raster_surface.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

namespace {

// `bytes` of zeroed memory starting on a 2 MB boundary, asked for in huge
// pages; `mapped` receives the length to unmap. Null when the system has no
// memory to map.
uint32_t* MapLarge(size_t bytes, size_t& mapped)
{
    constexpr size_t kHuge = size_t{2} << 20;
    // Rounds up to whole 2 MB units and maps one unit more, so the block holds an aligned stretch
    // of that length wherever the system places it; anonymous mappings start zeroed.
    const size_t length = (bytes + kHuge - 1) / kHuge * kHuge;
    void* block = mmap(nullptr, length + kHuge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // Trimmed to the aligned part.
    const uintptr_t start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t aligned = (start + kHuge - 1) & ~(uintptr_t{kHuge} - 1);
    if (aligned > start)
        munmap(block, aligned - start);
    // For 3 MB asked (length 4 MB, 6 MB mapped) starting 0.5 MB past a boundary, 1.5 MB goes from
    // the head and 0.5 MB from the tail.
    const size_t tail = (start + length + kHuge) - (aligned + length);
    if (tail > 0)
        munmap(reinterpret_cast<void*>(aligned + length), tail);
    // Only advice: without huge pages the memory is plain pages.
    (void)madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    mapped = length;
    return reinterpret_cast<uint32_t*>(aligned);
}

}  // namespace

// mapped tells the two kinds of memory apart: a mapping goes back with munmap over its whole
// length, the rest with free.
void Surface::Free::operator()(uint32_t* pixels) const
{
    if (mapped != 0)
        munmap(pixels, mapped);
    else
        std::free(pixels);
}

namespace {
// Bumped by every destructor and every Allocate; relaxed ordering, as only the count is read.
std::atomic<uint64_t> surfaceReleases{0};
}  // namespace

uint64_t Surface::Releases()
{
    return surfaceReleases.load(std::memory_order_relaxed);
}

Surface::~Surface()
{
    surfaceReleases.fetch_add(1, std::memory_order_relaxed);
}

uint64_t Surface::Identity::Next()
{
    static std::atomic<uint64_t> last{0};
    // Identities start at 1 and, incremented on one shared atomic, are never repeated, even across
    // threads.
    return ++last;
}

Rect Rect::Intersect(const Rect& other) const
{
    // No normalisation: disjoint rectangles give an inverted rectangle, which IsEmpty reports as
    // empty.
    return Rect{std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
}

Surface::Surface(int width, int height)
{
    Reset(width, height);
}

Surface::Surface(int width, int height, Contents contents)
{
    // Contents only chooses between malloc and calloc for a small surface; a large one is mapped
    // and reads zero either way.
    Allocate(width, height, 0, contents);
}

bool Surface::Reset(int width, int height, int pitch)
{
    return Allocate(width, height, pitch, Contents::Cleared);
}

bool Surface::Allocate(int width, int height, int pitch, Contents contents)
{
    // The version and the release count move before validation, so even a failed call makes
    // stamps, indexes and cached pictures stale.
    ++version_;
    surfaceReleases.fetch_add(1, std::memory_order_relaxed);
    if (pitch == 0)
        pitch = width;
    if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || pitch < width || pitch > kMaxSide) {
        width_ = height_ = pitch_ = 0;
        pixels_.reset();
        count_ = 0;
        return false;
    }
    // At most 16384 x 16384 pixels, 1 GiB, computed in size_t so it cannot overflow int.
    const size_t count = static_cast<size_t>(pitch) * static_cast<size_t>(height);
    // The old pixels go first, so the old and the new block are never held together.
    pixels_.reset();
    size_t mapped = 0;
    uint32_t* pixels = nullptr;
    // A zero count allocates nothing and leaves pixels_ null, which the check below accepts as an
    // empty surface.
    if (count * sizeof(uint32_t) >= kLargeBytes)
        pixels = MapLarge(count * sizeof(uint32_t), mapped);
    else if (count != 0 && contents == Contents::Unset)
        pixels = static_cast<uint32_t*>(std::malloc(count * sizeof(uint32_t)));
    else if (count != 0)
        pixels = static_cast<uint32_t*>(std::calloc(count, sizeof(uint32_t)));
    pixels_ = std::unique_ptr<uint32_t[], Free>(pixels, Free{mapped});
    if (count != 0 && !pixels_) {
        width_ = height_ = pitch_ = 0;
        count_ = 0;
        return false;
    }
    width_ = width;
    height_ = height;
    pitch_ = pitch;
    count_ = count;
    return true;
}

Surface::Surface(const Surface& other)
{
    *this = other;
}

Surface& Surface::operator=(const Surface& other)
{
    if (this == &other)
        return *this;
    // Copies the whole buffer with the source's pitch, padding included; if Reset fails this
    // surface is left empty. identity_ is not assigned here, so the copy keeps its own number.
    if (!Reset(other.width_, other.height_, other.pitch_))
        return *this;
    if (count_ != 0)
        std::memcpy(pixels_.get(), other.pixels_.get(), count_ * sizeof(uint32_t));
    return *this;
}

uint32_t Surface::Pixel(int x, int y) const
{
    // Reads through the const Row, so reading leaves the version unchanged.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    return Row(y)[x];
}

void Surface::SetPixel(int x, int y, uint32_t value)
{
    // Checked before the writable Row, so a write outside the surface leaves the version
    // unchanged.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    Row(y)[x] = value;
}

void Surface::Fill(const Rect& rect, uint32_t value)
{
    const Rect r = rect.Intersect(Bounds());
    if (r.IsEmpty())
        return;
    for (int y = r.top; y < r.bottom; ++y)
        std::fill_n(Row(y) + r.left, r.Width(), value);
}

void Surface::CopyRect(const Surface& source, const Rect& sourceRect, int x, int y)
{
    // Work in 64 bits so that extreme coordinates cannot overflow.
    int64_t sl = sourceRect.left, st = sourceRect.top, sr = sourceRect.right, sb = sourceRect.bottom;
    // An edge clipped at one surface moves the other by as much: a source left of -3 with x = 10
    // becomes left 0 at x = 13, and a negative x moves the source's left edge the same way.
    int64_t dx = x, dy = y;
    // Clip against the source, moving the destination with the left and top edges.
    if (sl < 0) {
        dx -= sl;
        sl = 0;
    }
    if (st < 0) {
        dy -= st;
        st = 0;
    }
    sr = std::min<int64_t>(sr, source.width_);
    sb = std::min<int64_t>(sb, source.height_);
    // Clip against the destination.
    if (dx < 0) {
        sl -= dx;
        dx = 0;
    }
    if (dy < 0) {
        st -= dy;
        dy = 0;
    }
    sr = std::min<int64_t>(sr, sl + (width_ - dx));
    sb = std::min<int64_t>(sb, st + (height_ - dy));
    if (sr <= sl || sb <= st)
        return;
    const size_t bytes = static_cast<size_t>(sr - sl) * sizeof(uint32_t);
    for (int64_t row = 0; row < sb - st; ++row)
        std::memmove(Row(static_cast<int>(dy + row)) + dx, source.Row(static_cast<int>(st + row)) + sl, bytes);
}

namespace {

// Which of four pixels are transparent and which opaque, a bit each.
struct FourAlphas {
    // Bit k stands for pixel k of the four.
    int transparent;
    int opaque;
};

inline FourAlphas AlphaKinds(const uint32_t* pixels)
{
#if defined(__SSE2__)
    // The shift leaves each alpha alone in its lane; the compares give all-ones lanes, and
    // movemask gathers their top bits into the same four-bit masks as the loop below.
    const __m128i alpha = _mm_srli_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels)), 24);
    return {_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, _mm_setzero_si128()))),
            _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))))};
#else
    FourAlphas four{0, 0};
    for (int k = 0; k < 4; ++k) {
        four.transparent |= ((pixels[k] >> 24) == 0) << k;
        four.opaque |= ((pixels[k] >> 24) == 255) << k;
    }
    return four;
#endif
}

}  // namespace

const Surface::AlphaRuns* Surface::GetAlphaRuns() const
{
    // The first request at a version only records it and returns null; a second request with no
    // change between builds the index, so pixels rewritten between every draw are never scanned.
    if (runs_ && runsVersion_ == version_)
        return runs_.get();
    if (askedVersion_ != version_) {
        askedVersion_ = version_;
        return nullptr;
    }
    if (!runs_)
        runs_ = std::make_unique<AlphaRuns>();
    AlphaRuns& index = *runs_;
    index.start.assign(static_cast<size_t>(height_) + 1, 0);
    index.runs.clear();
    index.opaque.assign(static_cast<size_t>(height_), AlphaRuns::Run{0, 0});
    for (int y = 0; y < height_; ++y) {
        const uint32_t* row = Row(y);
        const size_t rowStart = index.runs.size();
        AlphaRuns::Run& longest = index.opaque[static_cast<size_t>(y)];
        int x = 0;
        while (x < width_) {
            // Four pixels at a time through what is all transparent, all
            // opaque, or all neither; one at a time where they differ.
            while (x + 4 <= width_ && AlphaKinds(row + x).transparent == 0xF)
                x += 4;
            while (x < width_ && (row[x] >> 24) == 0)
                ++x;
            if (x == width_)
                break;
            const int begin = x;
            int opaqueBegin = -1;
            // Opaque pixels from x up to `end` lengthen the opaque run.
            const auto opaqueTo = [&](int end) {
                if (opaqueBegin < 0)
                    opaqueBegin = x;
                // Records the stretch from the first opaque pixel so far up to end when it beats
                // the row's longest; widths up to kMaxSide fit in uint16_t.
                if (end - opaqueBegin > longest.end - longest.begin)
                    longest = {static_cast<uint16_t>(opaqueBegin), static_cast<uint16_t>(end)};
            };
            while (x < width_) {
                // Near the row end, masks of -1 fail the test below, so the last pixels are taken
                // one at a time.
                const FourAlphas four = x + 4 <= width_ ? AlphaKinds(row + x) : FourAlphas{-1, -1};
                // A block with no transparent pixel either lengthens the opaque run (all opaque)
                // or ends it (none opaque); a mixed block falls through to one pixel.
                if (four.transparent == 0 && (four.opaque == 0xF || four.opaque == 0)) {
                    if (four.opaque == 0)
                        opaqueBegin = -1;
                    else
                        opaqueTo(x + 4);
                    x += 4;
                    continue;
                }
                const uint32_t alpha = row[x] >> 24;
                if (alpha == 0)
                    break;
                if (alpha != 255)
                    opaqueBegin = -1;
                else
                    opaqueTo(x + 1);
                ++x;
            }
            index.runs.push_back({static_cast<uint16_t>(begin), static_cast<uint16_t>(x)});
        }
        // Too many runs merge into one from the first begin to the last end, covering the
        // transparent gaps between them too.
        if (index.runs.size() - rowStart > AlphaRuns::kMaxRuns) {
            const AlphaRuns::Run whole{index.runs[rowStart].begin, index.runs.back().end};
            index.runs.resize(rowStart);
            index.runs.push_back(whole);
        }
        index.start[static_cast<size_t>(y) + 1] = static_cast<uint32_t>(index.runs.size());
    }
    runsVersion_ = version_;
    return runs_.get();
}

bool Surface::AlphaRuns::Opaque(const Rect& area) const
{
    // A row without opaque pixels keeps the run {0, 0}, so any non-empty area on it fails, its
    // right edge being above 0.
    if (area.IsEmpty() || area.top < 0 || static_cast<size_t>(area.bottom) > opaque.size())
        return false;
    for (int y = area.top; y < area.bottom; ++y) {
        const Run run = opaque[static_cast<size_t>(y)];
        if (area.left < run.begin || area.right > run.end)
            return false;
    }
    return true;
}

void Surface::IndexAlphaRuns() const
{
    // Marks the version as asked already, so the call below builds the index at once.
    askedVersion_ = version_;
    GetAlphaRuns();
}

namespace {

std::atomic<int64_t> filteredPixelsKept{0};

int64_t PixelsOf(const Surface* picture)
{
    return picture != nullptr ? int64_t{picture->Width()} * picture->Height() : 0;
}

}  // namespace

// The moved-from entry is left without a picture, so its own Drop later subtracts nothing and the
// total stays balanced.
Surface::Filtered::Filtered(Filtered&& other) noexcept
    : key(other.key), seen(other.seen), used(other.used), area(other.area), picture_(std::move(other.picture_))
{
}

Surface::Filtered& Surface::Filtered::operator=(Filtered&& other) noexcept
{
    if (this != &other) {
        // This entry's picture leaves the total before the other's arrives.
        Drop();
        key = other.key;
        seen = other.seen;
        used = other.used;
        area = other.area;
        picture_ = std::move(other.picture_);
    }
    return *this;
}

void Surface::Filtered::Keep(std::unique_ptr<Surface> picture)
{
    // A replaced picture is dropped first so its pixels leave the total.
    Drop();
    picture_ = std::move(picture);
    filteredPixelsKept += PixelsOf(picture_.get());
}

void Surface::Filtered::Drop()
{
    filteredPixelsKept -= PixelsOf(picture_.get());
    picture_.reset();
}

int64_t Surface::Filtered::PixelsKept()
{
    return filteredPixelsKept;
}

std::vector<Surface::Filtered>& Surface::FilteredCache() const
{
    // A change of the pixels empties the cache; destroying the entries drops their pictures, and
    // their pixels leave the total.
    if (filteredVersion_ != version_) {
        filtered_.clear();
        filteredVersion_ = version_;
    }
    return filtered_;
}

}  // namespace platform
