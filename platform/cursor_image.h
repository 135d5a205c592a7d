// Pointer images made from cursor pictures. A cursor picture marks the pixels
// that are not part of the pointer with the key colour magenta (red 255,
// green 0, blue 0); pictures with an alpha channel may also leave them fully
// transparent. The pointer image keeps every other pixel, fully opaque, and
// makes the rest transparent (the word 0), so the system's colour cursor and
// the pointer drawn into a frame show the same pixels.
#pragma once

#include <cstdint>

#include "platform/raster_surface.h"

namespace platform {

// The key colour (ARGB without alpha).
inline constexpr uint32_t kCursorKeyColour = 0x00FF00FFu;

// Whether a picture's pixel is left out of the pointer.
inline bool IsCursorPixelTransparent(uint32_t argb, bool hasAlpha)
{
    return (argb & 0x00FFFFFFu) == kCursorKeyColour || (hasAlpha && (argb >> 24) == 0);
}

// The pointer image of a picture of width x height pixels (ARGB words, rows
// `pitch` pixels apart). An empty or oversized picture gives an empty image.
Surface MakeCursorImage(const uint32_t* pixels, int width, int height, int pitch, bool hasAlpha);

// Draws the pointer image onto the frame with its top-left corner at (x, y),
// clipped to the frame; transparent pixels leave the frame as it is.
void DrawCursorImage(Surface& frame, const Surface& image, int x, int y);

}  // namespace platform
