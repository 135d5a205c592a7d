#pragma once
// What changed between two frames drawn from recordings (DrawRecording):
// the parts of the target where the second frame's draws may leave other
// pixels than the first's did.

#include <cstddef>
#include <vector>

#include "platform/raster_device.h"

namespace platform {

// The rectangles, apart from one another, outside which both lists of draws
// leave the same pixels over the same pixels: the draws each list shares with
// the other at its start and at its end, and at the same place between, are
// left out; every other draw of either list lies inside. At most `most`
// rectangles: beyond that the two whose union adds the least are joined.
std::vector<Rect> FrameDamage(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after,
                              size_t most = 8);

}  // namespace platform
