#include "platform/frame_damage.h"

#include <algorithm>

namespace platform {

namespace {

Rect Union(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

int64_t Area(const Rect& r)
{
    return r.IsEmpty() ? 0 : int64_t{r.Width()} * r.Height();
}

// Adds the rectangle, keeping the list's rectangles apart and no more than
// `most` of them.
void Add(std::vector<Rect>& areas, Rect rect, size_t most)
{
    if (rect.IsEmpty())
        return;
    // A rectangle that meets another takes it in, and the union may then
    // meet others.
    for (size_t i = 0; i < areas.size();) {
        if (!areas[i].Intersect(rect).IsEmpty()) {
            rect = Union(rect, areas[i]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    areas.push_back(rect);
    while (areas.size() > std::max<size_t>(most, 1)) {
        size_t bestI = 0, bestJ = 1;
        int64_t best = INT64_MAX;
        for (size_t i = 0; i < areas.size(); ++i)
            for (size_t j = i + 1; j < areas.size(); ++j) {
                const int64_t added = Area(Union(areas[i], areas[j])) - Area(areas[i]) - Area(areas[j]);
                if (added < best) {
                    best = added;
                    bestI = i;
                    bestJ = j;
                }
            }
        const Rect joined = Union(areas[bestI], areas[bestJ]);
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestJ));
        areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(bestI));
        Add(areas, joined, most);
    }
}

}  // namespace

std::vector<Rect> FrameDamage(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after, size_t most)
{
    // A pixel outside every draw that differs is touched by the same draws in
    // the same order in both frames: those shared at the start, at the same
    // place in the middle, and at the end.
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    size_t endBefore = before.size();
    size_t endAfter = after.size();
    while (endBefore > start && endAfter > start && before[endBefore - 1] == after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    std::vector<Rect> areas;
    for (size_t i = start; i < std::max(endBefore, endAfter); ++i) {
        const bool inBefore = i < endBefore;
        const bool inAfter = i < endAfter;
        if (inBefore && inAfter && before[i] == after[i])
            continue;
        if (inBefore)
            Add(areas, before[i].bounds, most);
        if (inAfter)
            Add(areas, after[i].bounds, most);
    }
    return areas;
}

}  // namespace platform
