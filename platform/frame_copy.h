// Copying finished frames into a window's pixels: where the frame goes in an
// output of another size (scaled with its shape kept, centred, black around
// it) and how a point of the output maps back into the frame; which parts of
// a frame differ from the one before; and the copy itself, straight or
// scaled, rectangle by rectangle.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/raster_surface.h"

namespace platform {

// Pixels to copy into: 32-bit words 0x??RRGGBB, `pitch` words a row.
struct PixelView {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;

    uint32_t* Row(int y) const { return pixels + static_cast<size_t>(y) * pitch; }
    bool IsEmpty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Where a frame is shown on an output.
struct FramePlacement {
    int frameWidth = 0;
    int frameHeight = 0;
    int outputWidth = 0;
    int outputHeight = 0;
    // The frame's rectangle on the output; the rest of the output is black.
    Rect shown;

    bool IsEmpty() const { return shown.IsEmpty() || frameWidth <= 0 || frameHeight <= 0; }
    // The frame is shown pixel for pixel, without scaling.
    bool IsUnscaled() const { return shown.Width() == frameWidth && shown.Height() == frameHeight; }
    // The frame is scaled by the same whole factor both ways.
    bool IsWholeMultiple() const;
    // The frame pixel under a point of the output (the pixel whose area holds
    // the point's centre); points on the black around land outside the frame.
    void OutputToFrame(int& x, int& y) const;
    // The part of the output that shows a rectangle of the frame (the pixels
    // whose colour the rectangle's pixels take part in).
    Rect FrameToOutput(const Rect& frameRect) const;
    bool operator==(const FramePlacement&) const = default;
};

// The frame scaled as large as the output allows with its shape kept, and
// centred. An empty placement when either size is not positive.
FramePlacement PlaceFrame(int outputWidth, int outputHeight, int frameWidth, int frameHeight);

// The rectangles in which `after` differs from `before` (both width x height,
// `pitch` words a row); nearby rows are joined into one rectangle. None when
// nothing changed.
std::vector<Rect> FindChangedRects(const uint32_t* before, int beforePitch, const uint32_t* after, int afterPitch,
                                   int width, int height);

// Copies the frame's rectangle, with the placement's scaling, into the part
// of the output that shows it; output pixels outside `outputRect` are not
// touched. Scaling by a whole factor repeats pixels; any other factor blends
// the four nearest frame pixels. Unscaled, the frame's words are copied as
// they stand; scaled, they come out opaque.
void CopyFrame(const Surface& frame, const FramePlacement& placement, const Rect& outputRect, const PixelView& output);

// Sets the output's pixels around the shown frame to opaque black.
void ClearAroundFrame(const FramePlacement& placement, const PixelView& output);

}  // namespace platform
