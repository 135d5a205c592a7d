// Pictures at rest, drawn once. A list of pictures that only grows and whose
// pictures never change once counted (the checkout's bagged items) leaves
// the same pixels whenever it is drawn over the same pixels: the drawing is
// deterministic. The layer keeps, from the frame it drew them in, the pixels
// under its rectangle and the pixels the draws left there. On later frames,
// while the pixels under the rectangle are still the kept ones, it puts the
// pixels the draws left back instead of drawing, and draws only the
// pictures counted since (its rectangle grows with them). So a frame is the
// draws' own to the byte, and its cost no longer grows with the list.
//
//   layer.Draw(count, bounds, [&](size_t from, size_t to) {
//       for (size_t i = from; i < to; ++i) pictures[i]->Draw(params);
//   });
//
// Where the frame's pixels cannot be read back (outside a frame, while a
// texture is drawn into, on a scaled display, while the renderer's draws
// are watched) the pictures are simply drawn. Main thread only.
#pragma once

#include <cstddef>
#include <functional>

#include "framework/math_types.h"
#include "platform/raster_surface.h"

class TStillLayer {
public:
    // What the last Draw did.
    enum class Outcome {
        kNone,      // nothing drawn yet
        kDrawn,     // drew every picture; nothing kept
        kKept,      // drew every picture and kept the pixels
        kReplayed,  // put the kept pixels back (and drew the pictures counted since)
    };

    // Draws pictures 0 .. count - 1 in order, calling draw(from, to) for the
    // pictures from .. to - 1 it has to draw itself. `bounds` holds every
    // pixel those pictures may touch, in the viewport's pixels (the draws'
    // own coordinates). Pictures once counted must not change.
    void Draw(size_t count, const TRect& bounds, const std::function<void(size_t from, size_t to)>& draw);
    // Lets the kept pixels go.
    void Forget();

    Outcome GetLastOutcome() const { return m_outcome; }

private:
    const platform::Surface* m_target = nullptr;  // compared only
    platform::Rect m_reach;                       // what the draws could reach, in the target's pixels
    platform::Rect m_rect;                        // the kept pixels, inside the reach
    size_t m_count = 0;                           // the pictures in m_after
    bool m_valid = false;
    platform::Surface m_before;
    platform::Surface m_after;
    platform::Surface m_grownBefore;  // what lies under a grown rectangle
    Outcome m_outcome = Outcome::kNone;
};
