#pragma once
// What changed between two frames drawn from recordings (DrawRecording):
// the parts of the target where the second frame's draws may leave other
// pixels than the first's did.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/raster_device.h"

namespace platform {

// The rectangles, apart from one another, outside which both lists of draws
// leave the same pixels over the same pixels: the draws the two lists share
// in the same order are left out (at the start, at the end, and between them
// the longest such run of the draws the earlier list holds once); every
// other draw of either list lies inside. No more than `most` rectangles:
// beyond that the two whose union adds the least are joined, and so are two
// whose union adds fewer than `joinBelow` pixels (each rectangle is drawn on
// its own, which costs about as much as that many pixels); without those
// joins, no pixel more. Beyond twice `most` draws that differ (text drawn a
// glyph at a time), they are taken on a grid of tiles of 8 pixels or more:
// their tiles whole, worked out in time that grows with the draws and the
// tiles, not with the square of the draws.
std::vector<Rect> FrameDamage(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after,
                              size_t most = 16, int64_t joinBelow = 16384);

}  // namespace platform
