#include "platform/frame_damage.h"

#include <algorithm>
#include <cstdint>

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
    // the same order in both frames, when the draws that count as the same
    // are paired in order: those shared at the start and at the end, and
    // between them the longest run in order that both lists share (draws
    // added or taken out between leave the rest paired), or, for lists too
    // long to pair that way, those at the same place.
    size_t start = 0;
    while (start < before.size() && start < after.size() && before[start] == after[start])
        ++start;
    size_t endBefore = before.size();
    size_t endAfter = after.size();
    while (endBefore > start && endAfter > start && before[endBefore - 1] == after[endAfter - 1]) {
        --endBefore;
        --endAfter;
    }
    const size_t n = endBefore - start;
    const size_t m = endAfter - start;
    std::vector<Rect> areas;
    const auto differs = [&](const DrawRecord& record) { Add(areas, record.bounds, most); };
    constexpr size_t kMostPairings = size_t{1} << 18;
    if (n == 0 || m == 0 || n * m > kMostPairings) {
        for (size_t i = 0; i < std::max(n, m); ++i) {
            const bool inBefore = i < n;
            const bool inAfter = i < m;
            if (inBefore && inAfter && before[start + i] == after[start + i])
                continue;
            if (inBefore)
                differs(before[start + i]);
            if (inAfter)
                differs(after[start + i]);
        }
        return areas;
    }
    // shared[i][j]: the longest run the lists share from before[i] and
    // after[j] on.
    std::vector<uint32_t> shared((n + 1) * (m + 1), 0);
    const auto at = [&](size_t i, size_t j) -> uint32_t& { return shared[i * (m + 1) + j]; };
    for (size_t i = n; i-- > 0;)
        for (size_t j = m; j-- > 0;)
            at(i, j) = before[start + i] == after[start + j] ? at(i + 1, j + 1) + 1
                                                             : std::max(at(i + 1, j), at(i, j + 1));
    size_t i = 0, j = 0;
    while (i < n && j < m) {
        if (before[start + i] == after[start + j]) {
            ++i;
            ++j;
        } else if (at(i + 1, j) >= at(i, j + 1)) {
            differs(before[start + i++]);
        } else {
            differs(after[start + j++]);
        }
    }
    for (; i < n; ++i)
        differs(before[start + i]);
    for (; j < m; ++j)
        differs(after[start + j]);
    return areas;
}

}  // namespace platform
