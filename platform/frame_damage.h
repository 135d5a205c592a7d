#pragma once
// What changed between two frames drawn from recordings (DrawRecording):
// the parts of the target where the second frame's draws may leave other
// pixels than the first's did.

#include <cstddef>
#include <vector>

#include "platform/raster_device.h"

namespace platform {

// The rectangles, apart from one another, outside which both lists of draws
// leave the same pixels over the same pixels: the draws the two lists share
// in the same order are left out (at the start, at the end, and between them
// the longest such run of the draws the earlier list holds once); every
// other draw of either list lies inside, and no pixel more while there are
// no more than `most` rectangles: beyond that the two whose union adds the
// least are joined.
std::vector<Rect> FrameDamage(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after,
                              size_t most = 16);

}  // namespace platform
