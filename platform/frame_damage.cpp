#include "platform/frame_damage.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <utility>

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

// The parts of `rect` outside `cut` (up to four), appended to `out`.
void Subtract(const Rect& rect, const Rect& cut, std::vector<Rect>& out)
{
    const Rect common = rect.Intersect(cut);
    if (common.IsEmpty()) {
        out.push_back(rect);
        return;
    }
    if (rect.top < common.top)
        out.push_back(Rect{rect.left, rect.top, rect.right, common.top});
    if (common.bottom < rect.bottom)
        out.push_back(Rect{rect.left, common.bottom, rect.right, rect.bottom});
    if (rect.left < common.left)
        out.push_back(Rect{rect.left, common.top, common.left, common.bottom});
    if (common.right < rect.right)
        out.push_back(Rect{common.right, common.top, rect.right, common.bottom});
}

// The union of rectangles i and j takes in every rectangle it meets (and
// those it then meets): true when what it adds to the pixels they cover is
// as much as the rectangles it saves would cost, at `cost` pixels each.
bool Spreads(const std::vector<Rect>& areas, size_t i, size_t j, int64_t cost)
{
    std::vector<bool> taken(areas.size(), false);
    taken[i] = taken[j] = true;
    Rect joined = Union(areas[i], areas[j]);
    int64_t covered = Area(areas[i]) + Area(areas[j]);
    int64_t saved = cost;
    for (size_t x = 0; x < areas.size();) {
        if (!taken[x] && !areas[x].Intersect(joined).IsEmpty()) {
            taken[x] = true;
            joined = Union(joined, areas[x]);
            covered += Area(areas[x]);
            saved += cost;
            x = 0;
        } else {
            ++x;
        }
    }
    return Area(joined) - covered >= saved;
}

// Joins the two rectangles whose union adds the least while there are more
// than `most`, or while that union adds fewer than `joinBelow` pixels; a
// union takes in every rectangle it meets (and those it then meets), and
// then what it adds must stay under `joinBelow` for each rectangle it saves.
void Join(std::vector<Rect>& areas, size_t most, int64_t joinBelow)
{
    const size_t limit = std::max<size_t>(most, 1);
    // Rectangles apart from one another: no union adds fewer than 0 pixels.
    if (areas.size() <= limit && joinBelow <= 0)
        return;
    // What the union of each pair adds, worked out once, and each
    // rectangle's partner, the one whose union with it adds the least: a
    // join changes only the pairs of the rectangles it takes out and of the
    // one it makes, and the partners that were among them.
    const size_t n = areas.size();
    std::vector<int64_t> added(n * n, 0);
    std::vector<size_t> partner(n, SIZE_MAX);
    std::vector<bool> stale(n, false);
    const auto cost = [&areas](size_t i, size_t j) {
        return Area(Union(areas[i], areas[j])) - Area(areas[i]) - Area(areas[j]);
    };
    const auto findPartner = [&](size_t i) {
        size_t best = SIZE_MAX;
        for (size_t x = 0; x < areas.size(); ++x)
            if (x != i && (best == SIZE_MAX || added[i * n + x] < added[i * n + best]))
                best = x;
        partner[i] = best;
        stale[i] = false;
    };
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 1; j < n; ++j)
            added[i * n + j] = added[j * n + i] = cost(i, j);
    for (size_t i = 0; i < n; ++i)
        findPartner(i);
    // The last rectangle takes the place of the one taken out.
    const auto remove = [&](size_t k) {
        const size_t last = areas.size() - 1;
        for (size_t x = 0; x <= last; ++x)
            if (partner[x] == k)
                stale[x] = true;
            else if (partner[x] == last)
                partner[x] = k;
        if (k != last) {
            areas[k] = areas[last];
            partner[k] = partner[last];
            stale[k] = stale[last];
            for (size_t x = 0; x < last; ++x) {
                added[k * n + x] = added[last * n + x];
                added[x * n + k] = added[x * n + last];
            }
            added[k * n + k] = 0;
        }
        areas.pop_back();
    };
    while (areas.size() > 1) {
        size_t bestI = SIZE_MAX;
        for (size_t i = 0; i < areas.size(); ++i)
            if (bestI == SIZE_MAX || added[i * n + partner[i]] < added[bestI * n + partner[bestI]])
                bestI = i;
        const size_t bestJ = partner[bestI];
        const bool needed = areas.size() > limit;
        if (!needed && added[bestI * n + bestJ] >= joinBelow)
            return;
        Rect joined = Union(areas[bestI], areas[bestJ]);
        if (!needed && Spreads(areas, bestI, bestJ, joinBelow)) {
            // Never this pair, as things stand.
            added[bestI * n + bestJ] = added[bestJ * n + bestI] = INT64_MAX;
            findPartner(bestI);
            findPartner(bestJ);
            continue;
        }
        remove(std::max(bestI, bestJ));
        remove(std::min(bestI, bestJ));
        for (size_t i = 0; i < areas.size();) {
            if (!areas[i].Intersect(joined).IsEmpty()) {
                joined = Union(joined, areas[i]);
                remove(i);
                i = 0;
            } else {
                ++i;
            }
        }
        areas.push_back(joined);
        const size_t k = areas.size() - 1;
        for (size_t x = 0; x < k; ++x) {
            added[k * n + x] = added[x * n + k] = cost(k, x);
            if (!stale[x] && added[x * n + k] < added[x * n + partner[x]])
                partner[x] = k;
        }
        added[k * n + k] = 0;
        findPartner(k);
        for (size_t x = 0; x < k; ++x)
            if (stale[x])
                findPartner(x);
    }
}

// Adds what the rectangle covers, keeping the list's rectangles apart: a
// rectangle it overlaps is taken into it when their union adds fewer than
// `joinBelow` pixels to what the two cover (a picture moved a little: one
// rectangle, not the new one cut into slivers around the old); of the rest,
// the parts no rectangle holds yet are added. Beyond twice `most`, the pairs
// whose unions add the least are joined until `most` are left (a join at
// every rectangle added beyond `most` would weigh every pair each time).
void Add(std::vector<Rect>& areas, Rect rect, size_t most, int64_t joinBelow)
{
    if (rect.IsEmpty())
        return;
    for (size_t i = 0; i < areas.size();) {
        const Rect common = areas[i].Intersect(rect);
        if (!common.IsEmpty() &&
            Area(Union(areas[i], rect)) - (Area(areas[i]) + Area(rect) - Area(common)) < joinBelow) {
            rect = Union(rect, areas[i]);
            areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(i));
            i = 0;
        } else {
            ++i;
        }
    }
    std::erase_if(areas, [&rect](const Rect& r) { return rect.Intersect(r) == r; });
    std::vector<Rect> pieces{rect};
    std::vector<Rect> cut;
    for (const Rect& r : areas) {
        cut.clear();
        for (const Rect& piece : pieces)
            Subtract(piece, r, cut);
        pieces.swap(cut);
        if (pieces.empty())
            return;
    }
    areas.insert(areas.end(), pieces.begin(), pieces.end());
    if (areas.size() > 2 * most)
        Join(areas, most, 0);
}

// Many changed draws (a roll of text, a screen of blinking things): their
// union on a grid of square tiles, as rectangles apart from one another, at
// most `most` of them. The tiles are the smallest of 8, 16, 32... pixels that
// leave at most kGridCells over the draws' bounding box and at most `most`
// rectangles; every changed pixel lies in a tile marked. The cost grows with
// the draws and the tiles, never with their product.
// `forEach(f)` calls f with each draw's rectangle, none empty.
template <typename ForEach> std::vector<Rect> GridAreas(const ForEach& forEach, size_t most)
{
    constexpr int64_t kGridCells = 4096;
    Rect box;
    forEach([&box](const Rect& r) { box = box.IsEmpty() ? r : Union(box, r); });
    const int64_t width = box.Width(), height = box.Height();
    int shift = 3;  // tiles of 1 << shift pixels a side
    while (((width >> shift) + 1) * ((height >> shift) + 1) > kGridCells)
        ++shift;
    std::vector<int32_t> marks;
    std::vector<std::pair<int64_t, int64_t>> runs, above;
    std::vector<size_t> open, openAbove;
    std::vector<Rect> areas;
    for (;; ++shift) {
        const int64_t tile = int64_t{1} << shift;
        const int64_t cols = ((width - 1) >> shift) + 1, rows = ((height - 1) >> shift) + 1;
        // Each draw adds one at its first tile and takes it back past its
        // last, in both directions; summed, a tile's count is the draws on it.
        const int64_t stride = cols + 1;
        marks.assign(static_cast<size_t>(stride * (rows + 1)), 0);
        forEach([&](const Rect& r) {
            const int64_t c0 = (r.left - box.left) >> shift, c1 = ((r.right - 1 - box.left) >> shift) + 1;
            const int64_t r0 = (r.top - box.top) >> shift, r1 = ((r.bottom - 1 - box.top) >> shift) + 1;
            ++marks[r0 * stride + c0];
            --marks[r0 * stride + c1];
            --marks[r1 * stride + c0];
            ++marks[r1 * stride + c1];
        });
        for (int64_t y = 0; y < rows; ++y)
            for (int64_t x = 0; x < cols; ++x) {
                int32_t& m = marks[y * stride + x];
                if (x > 0)
                    m += marks[y * stride + x - 1];
                if (y > 0)
                    m += marks[(y - 1) * stride + x];
                if (x > 0 && y > 0)
                    m -= marks[(y - 1) * stride + x - 1];
            }
        // Each row's runs of marked tiles; a run the same as one of the row
        // above makes that rectangle taller.
        areas.clear();
        above.clear();
        openAbove.clear();
        const auto edge = [](int64_t start, int64_t at, int64_t end) {
            return static_cast<int32_t>(std::min(start + at, end));
        };
        for (int64_t y = 0; y < rows && areas.size() <= most; ++y) {
            runs.clear();
            open.clear();
            for (int64_t x = 0; x < cols;) {
                if (marks[y * stride + x] <= 0) {
                    ++x;
                    continue;
                }
                const int64_t start = x;
                while (x < cols && marks[y * stride + x] > 0)
                    ++x;
                runs.emplace_back(start, x);
            }
            size_t a = 0;
            for (const auto& run : runs) {
                while (a < above.size() && above[a].first < run.first)
                    ++a;
                const int32_t bottom = edge(box.top, (y + 1) * tile, box.bottom);
                if (a < above.size() && above[a] == run) {
                    areas[openAbove[a]].bottom = bottom;
                    open.push_back(openAbove[a]);
                } else {
                    areas.push_back(Rect{edge(box.left, run.first * tile, box.right),
                                         edge(box.top, y * tile, box.bottom),
                                         edge(box.left, run.second * tile, box.right), bottom});
                    open.push_back(areas.size() - 1);
                }
            }
            above.swap(runs);
            openAbove.swap(open);
        }
        if (areas.size() <= most || (cols == 1 && rows == 1))
            return areas;
    }
}

std::vector<Rect> ChangedAreas(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after, size_t most,
                               int64_t joinBelow)
{
    // A pixel outside every draw that differs is touched by the same draws in
    // the same order in both frames, when the draws that count as the same
    // are paired in order: those shared at the start and at the end, and
    // pairs between them in the same order in both lists (draws added or
    // taken out between leave the rest paired).
    // Draws are the same by their fingerprints alone: the rectangle a draw
    // may write is worked out more tightly once its texture's transparent
    // texels are indexed, so the same draw can come with a smaller one.
    const auto same = [](const DrawRecord& x, const DrawRecord& y) { return x.fingerprint == y.fingerprint; };
    size_t start = 0;
    while (start < before.size() && start < after.size() && same(before[start], after[start]))
        ++start;
    size_t endBefore = before.size();
    size_t endAfter = after.size();
    while (endBefore > start && endAfter > start && same(before[endBefore - 1], after[endAfter - 1])) {
        --endBefore;
        --endAfter;
    }
    const size_t n = endBefore - start;
    const size_t m = endAfter - start;
    std::vector<Rect> areas;
    // Between them, the draws found once in the earlier list are paired with
    // the same draws of the later one, and of those pairs the longest run in
    // the same order in both lists is kept (a draw that moved ahead of
    // others is not paired).
    std::unordered_map<uint64_t, size_t> once;  // fingerprint -> index; SIZE_MAX: found twice
    once.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        const auto [it, added] = once.emplace(before[start + i].fingerprint, i);
        if (!added)
            it->second = SIZE_MAX;
    }
    std::vector<std::pair<size_t, size_t>> pairs;  // (before, after), after rising
    for (size_t j = 0; j < m; ++j) {
        const auto it = once.find(after[start + j].fingerprint);
        if (it != once.end() && it->second != SIZE_MAX)
            pairs.emplace_back(it->second, j);
    }
    // The longest run of pairs whose earlier index rises too: tails[k] ends
    // the best run of k + 1 pairs found so far; link[] leads back.
    std::vector<size_t> tails;
    std::vector<size_t> link(pairs.size(), SIZE_MAX);
    for (size_t p = 0; p < pairs.size(); ++p) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), pairs[p].first,
                                         [&](size_t q, size_t value) { return pairs[q].first < value; });
        if (at != tails.begin())
            link[p] = *(at - 1);
        if (at == tails.end())
            tails.push_back(p);
        else
            *at = p;
    }
    std::vector<bool> pairedBefore(n, false), pairedAfter(m, false);
    for (size_t p = tails.empty() ? SIZE_MAX : tails.back(); p != SIZE_MAX; p = link[p]) {
        pairedBefore[pairs[p].first] = true;
        pairedAfter[pairs[p].second] = true;
    }
    const auto forEachChanged = [&](const auto& f) {
        for (size_t i = 0; i < n; ++i)
            if (!pairedBefore[i] && !before[start + i].bounds.IsEmpty())
                f(before[start + i].bounds);
        for (size_t j = 0; j < m; ++j)
            if (!pairedAfter[j] && !after[start + j].bounds.IsEmpty())
                f(after[start + j].bounds);
    };
    size_t count = 0;
    forEachChanged([&count](const Rect&) { ++count; });
    // Each rectangle added weighs those already kept: beyond `most` draws
    // (text drawn a glyph at a time), a grid.
    if (count > most)
        return GridAreas(forEachChanged, most);
    forEachChanged([&](const Rect& r) { Add(areas, r, most, joinBelow); });
    return areas;
}

}  // namespace

std::vector<Rect> FrameDamage(const std::vector<DrawRecord>& before, const std::vector<DrawRecord>& after, size_t most,
                              int64_t joinBelow)
{
    std::vector<Rect> areas = ChangedAreas(before, after, 2 * most, joinBelow);
    Join(areas, most, joinBelow);
    return areas;
}

}  // namespace platform
