// Window placement from style codes. Plain values are pixels in the parent's
// coordinates; values in reserved ranges mean "from the far edge", "centred"
// or "relative to the parent's size":
//   position 0..40000 pixels; 40001..106666 centred, offset by code - 80000;
//   above 106666 from the far edge, offset by code - 160000; below 0 from the
//   far edge unless "align" is given.
//   size 0..80000 pixels; above 80000 up to the far edge, plus code - 160000;
//   -80000..-1 the window extends backward from its position.
// TWindow::ApplyPlacement reads the codes of a style and fills in what is
// still 0 of the window's position and size.
#pragma once

#include <cstdint>

// Codes of the reserved ranges.
constexpr int32_t kPlacePixelsMax = 40000;    // positions up to here are pixels
constexpr int32_t kPlaceCentre = 80000;       // centred position; sizes up to here are pixels
constexpr int32_t kPlaceCentreMax = 106666;   // centred positions end here
constexpr int32_t kPlaceFarEdge = 160000;     // far-edge position; full relative size

// Resolves one axis: `pos` and `size` are the codes on entry and the pixels
// on return. parentExtent is the parent's width or height; centreAnchor and
// farAnchor say that the position names the window's centre or far edge
// (the "align" bits), alignGiven that the style has an "align" at all.
// Without a parent only the anchors are applied.
void ResolveAxis(int32_t& pos, int32_t& size, int32_t parentExtent, bool centreAnchor, bool farAnchor,
                 bool alignGiven, bool hasParent = true);
