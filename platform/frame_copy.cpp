/*
 * Fits a frame into an output and copies it there. PlaceFrame sizes and centres the frame's
 * rectangle. FindChangedRects finds bands of rows that differ between two frames, and
 * FrameToOutput turns a changed frame rectangle into the output pixels it affects. CopyFrame clips
 * an output rectangle to the shown area and picks one of three copiers: straight, repeated or
 * blended. ClearAroundFrame paints the border black. CopyFrame writes nothing unless the placement
 * was made for this frame's size.
 */
#include "platform/frame_copy.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// Scaled copies OR this in, so the output's top byte is always opaque.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
// Unchanged rows between two changed parts that still make them one rectangle.
constexpr int kJoinGap = 8;
// More changed parts than this are copied as the one rectangle around them.
constexpr size_t kMostRects = 32;

// C++ division truncates toward zero, so a nonzero remainder with mixed signs is stepped down:
// -7/2 gives q=-3, then -4.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// ceil(a/b) is -floor(-a/b): 7/2 gives -FloorDiv(-7,2) = 4.
int64_t CeilDiv(int64_t a, int64_t b)
{
    return -FloorDiv(-a, b);
}

Rect Clip(const Rect& rect, int width, int height)
{
    return rect.Intersect(Rect{0, 0, width, height});
}

// a + (b - a) * weight / 256, on the red, green and blue bytes of both words.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t weight)
{
    // Red and blue sit 16 bits apart and are weighted in one multiply. Each product sum is at most
    // 255*256 = 65280, so it never carries into the other channel. The top byte is dropped, and
    // weight 0 gives a's colour.
    const uint32_t keep = 256 - weight;
    const uint32_t redBlue = (((a & 0xFF00FFu) * keep + (b & 0xFF00FFu) * weight) >> 8) & 0xFF00FFu;
    const uint32_t green = (((a & 0x00FF00u) * keep + (b & 0x00FF00u) * weight) >> 8) & 0x00FF00u;
    return redBlue | green;
}

// Where an output pixel's centre falls in the frame, in 1/256 frame pixels,
// measured from the centre of the frame's first pixel (never below 0).
inline int SampleAt(int outputIndex, int frameSize, int shownSize)
{
    // This is ((i+0.5)*frame/shown - 0.5)*256. For frame 2 and shown 3: i=1 gives 128 (column 0,
    // weight 128), and i=2 gives 298 (column 1, weight 42).
    const int64_t at = FloorDiv((2 * static_cast<int64_t>(outputIndex) + 1) * frameSize * 256 - 256LL * shownSize,
                                2 * static_cast<int64_t>(shownSize));
    // Output pixels left of the first frame pixel's centre come out negative, e.g. -43 for i=0
    // above. The clamp makes them take that pixel unblended.
    return static_cast<int>(std::max<int64_t>(at, 0));
}

void CopyUnscaled(const Surface& frame, const FramePlacement& placement, const Rect& part, const PixelView& output)
{
    const size_t bytes = static_cast<size_t>(part.Width()) * 4;
    for (int y = part.top; y < part.bottom; ++y) {
        const uint32_t* from = frame.Row(y - placement.shown.top) + (part.left - placement.shown.left);
        std::memcpy(output.Row(y) + part.left, from, bytes);
    }
}

void CopyRepeated(const Surface& frame, const FramePlacement& placement, const Rect& part, const PixelView& output)
{
    // The caller has checked IsWholeMultiple, so one factor serves both axes; with factor 3,
    // output offsets 0..2 all read frame pixel 0.
    const int factor = placement.shown.Width() / placement.frameWidth;
    for (int y = part.top; y < part.bottom; ++y) {
        const uint32_t* from = frame.Row((y - placement.shown.top) / factor);
        uint32_t* to = output.Row(y);
        for (int x = part.left; x < part.right; ++x)
            to[x] = from[(x - placement.shown.left) / factor] | kOpaqueBlack;
    }
}

// Bilinear scaling in two passes: each needed frame row is blended across once into a cached row,
// then output rows blend two cached rows vertically.
void CopyBlended(const Surface& frame, const FramePlacement& placement, const Rect& part, const PixelView& output)
{
    const int frameWidth = placement.frameWidth;
    const int frameHeight = placement.frameHeight;
    const int shownWidth = placement.shown.Width();
    const int shownHeight = placement.shown.Height();
    const int columns = part.Width();

    // Per output column: the frame column to its left and the weight of the
    // one to its right.
    std::vector<int> column(columns);
    std::vector<uint32_t> columnWeight(columns);
    for (int i = 0; i < columns; ++i) {
        const int at = SampleAt(part.left + i - placement.shown.left, frameWidth, shownWidth);
        // On the last column the weight is forced to 0, so column[i] + 1 is never read past the
        // row's end; in the example above i=2 uses column 1 alone.
        column[i] = std::min(at >> 8, frameWidth - 1);
        columnWeight[i] = column[i] + 1 < frameWidth ? static_cast<uint32_t>(at & 0xFF) : 0u;
    }
    // Frame rows blended across, two at a time, kept while output rows need them.
    std::vector<uint32_t> across[2] = {std::vector<uint32_t>(columns), std::vector<uint32_t>(columns)};
    // -1 marks a slot that holds no row yet.
    int acrossRow[2] = {-1, -1};
    // Slot 0 holds the upper row and slot 1 the lower. As y advances, the old lower row often
    // becomes the new upper one, so it is swapped into place instead of being blended again.
    auto blendAcross = [&](int frameRow, int slot) {
        if (acrossRow[slot] == frameRow)
            return;
        const int other = slot ^ 1;
        if (acrossRow[other] == frameRow) {
            std::swap(across[slot], across[other]);
            std::swap(acrossRow[slot], acrossRow[other]);
            return;
        }
        const uint32_t* from = frame.Row(frameRow);
        uint32_t* to = across[slot].data();
        for (int i = 0; i < columns; ++i) {
            const uint32_t left = from[column[i]];
            to[i] = columnWeight[i] != 0 ? Blend(left, from[column[i] + 1], columnWeight[i]) : left;
        }
        acrossRow[slot] = frameRow;
    };

    for (int y = part.top; y < part.bottom; ++y) {
        const int at = SampleAt(y - placement.shown.top, frameHeight, shownHeight);
        // The same clamps as the columns, so frame row frameHeight is never read.
        const int upper = std::min(at >> 8, frameHeight - 1);
        const uint32_t weight = upper + 1 < frameHeight ? static_cast<uint32_t>(at & 0xFF) : 0u;
        blendAcross(upper, 0);
        uint32_t* to = output.Row(y) + part.left;
        const uint32_t* top = across[0].data();
        // The output row falls on a frame row's centre or below the last row, so the lower row is
        // neither needed nor loaded.
        if (weight == 0) {
            for (int i = 0; i < columns; ++i)
                to[i] = top[i] | kOpaqueBlack;
            continue;
        }
        blendAcross(upper + 1, 1);
        const uint32_t* bottom = across[1].data();
        for (int i = 0; i < columns; ++i)
            to[i] = Blend(top[i], bottom[i], weight) | kOpaqueBlack;
    }
}

}  // namespace

// Both sides must divide exactly and by the same factor. Factor 1 passes too.
bool FramePlacement::IsWholeMultiple() const
{
    if (IsEmpty() || shown.Width() % frameWidth != 0 || shown.Height() % frameHeight != 0)
        return false;
    return shown.Width() / frameWidth == shown.Height() / frameHeight;
}

// The result is floor((offset+0.5)*frame/shown). For shown width 3 and frame 2, offset 1 gives
// frame x 1. Offset -1 gives floor(-2/6) = -1, outside the frame.
void FramePlacement::OutputToFrame(int& x, int& y) const
{
    if (IsEmpty())
        return;
    x = static_cast<int>(FloorDiv((2 * (static_cast<int64_t>(x) - shown.left) + 1) * frameWidth, 2LL * shown.Width()));
    y = static_cast<int>(FloorDiv((2 * (static_cast<int64_t>(y) - shown.top) + 1) * frameHeight, 2LL * shown.Height()));
}

Rect FramePlacement::FrameToOutput(const Rect& frameRect) const
{
    if (IsEmpty())
        return Rect{};
    const Rect part = Clip(frameRect, frameWidth, frameHeight);
    if (part.IsEmpty())
        return Rect{};
    Rect out;
    // With a whole factor each frame pixel covers exactly factor by factor output pixels, so plain
    // multiplication is exact.
    if (IsWholeMultiple()) {
        const int factor = shown.Width() / frameWidth;
        out = Rect{part.left * factor, part.top * factor, part.right * factor, part.bottom * factor};
    } else {
        // Each output pixel blends the two frame pixels on either side of its
        // centre: one more frame pixel each way, and a pixel of rounding.
        const int64_t w = shown.Width();
        const int64_t h = shown.Height();
        // The bounds are in coordinates relative to shown, clipped to its size, and then moved by
        // shown's corner.
        out.left = static_cast<int32_t>(FloorDiv((part.left - 1LL) * w, frameWidth) - 1);
        out.top = static_cast<int32_t>(FloorDiv((part.top - 1LL) * h, frameHeight) - 1);
        out.right = static_cast<int32_t>(CeilDiv((part.right + 1LL) * w, frameWidth) + 1);
        out.bottom = static_cast<int32_t>(CeilDiv((part.bottom + 1LL) * h, frameHeight) + 1);
        out = Clip(out, shown.Width(), shown.Height());
    }
    return Rect{out.left + shown.left, out.top + shown.top, out.right + shown.left, out.bottom + shown.top};
}

// Aspect ratios are compared by cross-multiplying in 64 bits, and (2ab+c)/(2c) rounds half up.
// Output 800x600 with frame 320x200: 160000 <= 192000, so height = 320320/640 = 500 and top = 50.
FramePlacement PlaceFrame(int outputWidth, int outputHeight, int frameWidth, int frameHeight)
{
    // The sizes are kept even when the placement is empty; the empty `shown` is what makes IsEmpty
    // true.
    FramePlacement placement{frameWidth, frameHeight, outputWidth, outputHeight, Rect{}};
    if (outputWidth <= 0 || outputHeight <= 0 || frameWidth <= 0 || frameHeight <= 0)
        return placement;
    int64_t width = outputWidth;
    int64_t height = outputHeight;
    if (static_cast<int64_t>(outputWidth) * frameHeight <= static_cast<int64_t>(outputHeight) * frameWidth) {
        // As wide as the output; black above and below.
        height = (2LL * frameHeight * outputWidth + frameWidth) / (2LL * frameWidth);
    } else {
        // As high as the output; black left and right.
        width = (2LL * frameWidth * outputHeight + frameHeight) / (2LL * frameHeight);
    }
    // At least one pixel each way, so a very thin frame still shows; rounding never exceeds the
    // output.
    width = std::clamp<int64_t>(width, 1, outputWidth);
    height = std::clamp<int64_t>(height, 1, outputHeight);
    // An odd leftover pixel goes to the bottom or right.
    const int left = static_cast<int>((outputWidth - width) / 2);
    const int top = static_cast<int>((outputHeight - height) / 2);
    placement.shown = Rect{left, top, left + static_cast<int>(width), top + static_cast<int>(height)};
    return placement;
}

std::vector<Rect> FindChangedRects(const uint32_t* before, int beforePitch, const uint32_t* after, int afterPitch,
                                   int width, int height)
{
    std::vector<Rect> rects;
    if (width <= 0 || height <= 0)
        return rects;
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    Rect open;
    bool isOpen = false;
    for (int y = 0; y < height; ++y) {
        const uint32_t* a = before + static_cast<size_t>(y) * beforePitch;
        const uint32_t* b = after + static_cast<size_t>(y) * afterPitch;
        // Whole rows are compared first. Only differing rows are scanned inward from both ends,
        // and those loops stop because some word differs.
        if (std::memcmp(a, b, rowBytes) == 0)
            continue;
        int left = 0;
        while (a[left] == b[left])
            ++left;
        int right = width;
        while (a[right - 1] == b[right - 1])
            --right;
        // A band grows while fewer than kJoinGap unchanged rows separate it from the new row. Rows
        // 10 and 17 join, since 17 - 11 = 6.
        if (isOpen && y - open.bottom < kJoinGap) {
            open.left = std::min(open.left, left);
            open.right = std::max(open.right, right);
            open.bottom = y + 1;
        } else {
            if (isOpen)
                rects.push_back(open);
            open = Rect{left, y, right, y + 1};
            isOpen = true;
        }
    }
    if (isOpen)
        rects.push_back(open);
    // The rects come in row order, so the first gives the top and the last gives the bottom of the
    // one bounding rectangle.
    if (rects.size() > kMostRects) {
        Rect all = rects.front();
        for (const Rect& rect : rects) {
            all.left = std::min(all.left, rect.left);
            all.right = std::max(all.right, rect.right);
            all.bottom = rect.bottom;
        }
        rects.assign(1, all);
    }
    return rects;
}

void CopyFrame(const Surface& frame, const FramePlacement& placement, const Rect& outputRect, const PixelView& output)
{
    if (placement.IsEmpty() || output.IsEmpty() || frame.Width() != placement.frameWidth ||
        frame.Height() != placement.frameHeight)
        return;
    // Only output pixels inside both the requested rectangle and the shown area are written.
    const Rect part = Clip(outputRect, output.width, output.height).Intersect(placement.shown);
    if (part.IsEmpty())
        return;
    // IsUnscaled is tested first because factor 1 also passes IsWholeMultiple.
    if (placement.IsUnscaled())
        CopyUnscaled(frame, placement, part, output);
    else if (placement.IsWholeMultiple())
        CopyRepeated(frame, placement, part, output);
    else
        CopyBlended(frame, placement, part, output);
}

void ClearAroundFrame(const FramePlacement& placement, const PixelView& output)
{
    if (output.IsEmpty())
        return;
    // The placement is clipped to this output in case the two differ in size; an empty shown area
    // leaves the whole output black.
    const Rect shown = Clip(placement.shown, output.width, output.height);
    for (int y = 0; y < output.height; ++y) {
        uint32_t* row = output.Row(y);
        if (shown.IsEmpty() || y < shown.top || y >= shown.bottom) {
            std::fill(row, row + output.width, kOpaqueBlack);
            continue;
        }
        std::fill(row, row + shown.left, kOpaqueBlack);
        std::fill(row + shown.right, row + output.width, kOpaqueBlack);
    }
}

}  // namespace platform
