/*
 * Builds, checks, stores and draws a game's road map: dots on a 1024 x 768 screen joined by roads,
 * each node holding its position and the 1-based ids of its neighbours. ParseMapSource reads a
 * seed and a grid size. GenerateRoadMap grows a jittered grid from that seed, drops and adds
 * roads, numbers the nodes so the start ids land on three corners, then runs CheckRoadMap, whose
 * named rules each carry an empty fault when kept. RoadMapXml and ReadRoadMapXml write and read
 * the nodes in id order, Letters and ShortestTour count hops along roads, and RoadsSvg and
 * ReviewSvg draw the board. Every random choice comes from a std::mt19937 seeded by the source, so
 * one seed always gives the same map and art.
 */
#include "tools/game_art/road_map.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <queue>
#include <random>
#include <sstream>

#include "framework/shared_string.h"
#include "framework/xml_node.h"
#include "tools/keyboard_art/svg_art.h"

namespace game_art {

namespace {

// Limits for CheckRoadMap: 169 to 400 nodes inclusive, every road shorter than 300 px, and any two
// dots at least 40 px apart.
constexpr int kFewestNodes = 169;
constexpr int kMostNodes = 400;
constexpr double kLongestRoad = 300;
constexpr double kClosestDots = 40;
// Dots keep this far from what they must stay clear of.
constexpr double kMargin = 24;
// The item column, and the countdown's label centred on (915, 630).
constexpr double kItemColumn = 150;
// The countdown's box. InCountdown widens it by kMargin, so dots must stay strictly outside x 830
// to 1000 and y 570 to 690.
constexpr double kCountLeft = 854, kCountTop = 594, kCountRight = 976, kCountBottom = 666;
// Another dot closer than a road's end and this near its direction hides the
// way the road's letter shows.
constexpr double kDirectionDegrees = 25;
constexpr double kPi = 3.14159265358979323846;

// The playable area: where dots may stand.
constexpr double kLeft = kItemColumn + kMargin + 6;
// With kMargin 24 the playable box runs from x 180 to 1000 and y 30 to 738. GenerateRoadMap
// spreads its grid exactly over it, so the grid's outer corners are these corners.
constexpr double kRight = 1024 - kMargin;
constexpr double kTop = kMargin + 6;
constexpr double kBottom = 768 - kMargin - 6;

double Distance(const MapNode& a, const MapNode& b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

// The comparisons are strict, so a point on the widened box's edge, such as x = 1000, counts as
// outside.
bool InCountdown(double x, double y)
{
    return x > kCountLeft - kMargin && x < kCountRight + kMargin && y > kCountTop - kMargin &&
           y < kCountBottom + kMargin;
}

// Whether segments ab and cd cross at a point inside both.
bool Cross(const MapNode& a, const MapNode& b, const MapNode& c, const MapNode& d)
{
    // Gives the sign of the cross product of pq and pr, treating anything within 1e-9 as on the
    // line (0).
    auto side = [](const MapNode& p, const MapNode& q, const MapNode& r) {
        const double cross = (q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x);
        return cross > 1e-9 ? 1 : cross < -1e-9 ? -1 : 0;
    };
    const int s1 = side(a, b, c), s2 = side(a, b, d), s3 = side(c, d, a), s4 = side(c, d, b);
    // Each segment's ends lie strictly on opposite sides of the other segment: a proper crossing.
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return true;
    // Collinear overlap.
    auto on = [](const MapNode& p, const MapNode& q, const MapNode& r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
               r.y <= std::max(p.y, q.y);
    };
    // A zero side with the point inside the other segment's bounding box also counts, so an end
    // that touches the middle of the other road is a crossing. CheckRoadMap skips pairs that share
    // an end.
    return (s1 == 0 && on(a, b, c)) || (s2 == 0 && on(a, b, d)) || (s3 == 0 && on(c, d, a)) || (s4 == 0 && on(c, d, b));
}

bool Connected(const RoadMap& map)
{
    if (map.empty())
        return false;
    // Hop counts from index 0, following each neighbour list as given. Any node left at -1 means
    // the map is split.
    const std::vector<int> letters = Letters(map, 0);
    return std::none_of(letters.begin(), letters.end(), [](int n) { return n < 0; });
}

// Neighbours clockwise from up.
void SortNeighbours(RoadMap& map)
{
    for (MapNode& node : map) {
        // The angle is measured clockwise from straight up on a screen whose y grows downward. A
        // neighbour above gives 0, one to the right pi/2, and one to the left -pi/2, which is
        // lifted to 3pi/2.
        auto angle = [&](int id) {
            const MapNode& other = map[static_cast<size_t>(id - 1)];
            const double a = std::atan2(other.x - node.x, node.y - other.y);
            return a < 0 ? a + 2 * kPi : a;
        };
        std::sort(node.neighbours.begin(), node.neighbours.end(), [&](int a, int b) { return angle(a) < angle(b); });
    }
}

std::string Fmt(double value)
{
    return keyboard_art::Number(value);
}

}  // namespace

bool ParseMapSource(const std::string& text, const std::string& file, MapSource& source, std::string& error)
{
    // The source is reset to MapSource()'s defaults, so fields not given keep them.
    source = MapSource();
    std::istringstream in(text);
    std::string raw;
    int line = 0;
    std::map<std::string, int> seen;
    while (std::getline(in, raw)) {
        ++line;
        const std::string content = keyboard_art::Trim(raw);
        if (content.empty() || content[0] == '#')
            continue;
        std::istringstream words(content);
        std::string name;
        long long value = -1;
        std::string rest;
        auto fail = [&](const std::string& message) {
            error = file + ":" + std::to_string(line) + ": " + message;
            return false;
        };
        // Refuses a missing or non-numeric value, a third word and a negative number. For example,
        // "rows 12 x" and "seed -1" both fail.
        if (!(words >> name >> value) || (words >> rest) || value < 0)
            return fail("a line is \"name value\", the value a whole number from 0");
        // The name is recorded before its range is checked, so a second line for it is refused as
        // a duplicate even if the first was also faulty.
        if (!seen.emplace(name, line).second)
            return fail(name + " given twice");
        // A value outside its range falls to the last branch, just as an unknown name does. For
        // example, "rows 41" or "seed 4294967296" is refused with the list of names and ranges.
        if (name == "seed" && value <= 0xFFFFFFFFll) {
            source.seed = static_cast<uint32_t>(value);
            // The seed's line is kept so that GenerateRoadMap's faults point at it.
            source.seedLine = line;
        } else if (name == "columns" && value >= 2 && value <= 40) {
            source.columns = static_cast<int>(value);
        } else if (name == "rows" && value >= 2 && value <= 40) {
            source.rows = static_cast<int>(value);
        } else if (name == "drop" && value <= 100) {
            source.drop = static_cast<int>(value);
        } else if (name == "diagonals" && value <= 100) {
            source.diagonals = static_cast<int>(value);
        } else {
            return fail("\"" + name + " " + std::to_string(value) +
                        "\": seed, columns and rows (2 to 40), drop and diagonals (percent)");
        }
    }
    // drop and diagonals may be left out. The fault for a missing required name cites the last
    // line read.
    for (const char* name : {"seed", "columns", "rows"})
        if (!seen.count(name)) {
            error = file + ":" + std::to_string(line) + ": no " + name;
            return false;
        }
    return true;
}

bool GenerateRoadMap(const MapSource& source, const std::string& file, RoadMap& map, std::string& error)
{
    // Every draw below comes from this one stream in a fixed order. Adding, removing or reordering
    // a draw changes the map every existing seed makes.
    std::mt19937 random(source.seed);
    auto draw = [&](uint32_t below) { return static_cast<int>(random() % below); };
    // The jittered grid, without the points under the countdown.
    const double stepX = (kRight - kLeft) / (source.columns - 1);
    const double stepY = (kBottom - kTop) / (source.rows - 1);
    std::vector<std::vector<int>> grid(static_cast<size_t>(source.columns),
                                       std::vector<int>(static_cast<size_t>(source.rows), -1));
    RoadMap points;
    std::vector<std::pair<int, int>> places;
    for (int r = 0; r < source.rows; ++r) {
        for (int c = 0; c < source.columns; ++c) {
            MapNode node;
            // The four grid corners are not jittered and sit exactly on the playable box's
            // corners, which the "starts" rule measures against.
            const bool corner = (c == 0 || c == source.columns - 1) && (r == 0 || r == source.rows - 1);
            // draw(13) - 6 ranges from -6 to 6. Both draws are taken for each non-corner point,
            // even one then dropped under the countdown, which keeps the stream in step.
            node.x = kLeft + c * stepX + (corner ? 0 : draw(13) - 6);
            node.y = kTop + r * stepY + (corner ? 0 : draw(13) - 6);
            node.x = std::clamp(node.x, kLeft, kRight);
            node.y = std::clamp(node.y, kTop, kBottom);
            // A skipped point leaves -1 in grid, so no road is ever made to it.
            if (InCountdown(node.x, node.y))
                continue;
            grid[static_cast<size_t>(c)][static_cast<size_t>(r)] = static_cast<int>(points.size());
            points.push_back(node);
            places.emplace_back(c, r);
        }
    }
    std::vector<std::vector<int>> links(points.size());
    auto linked = [&](int a, int b) {
        return std::find(links[static_cast<size_t>(a)].begin(), links[static_cast<size_t>(a)].end(), b) !=
               links[static_cast<size_t>(a)].end();
    };
    auto link = [&](int a, int b) {
        links[static_cast<size_t>(a)].push_back(b);
        links[static_cast<size_t>(b)].push_back(a);
    };
    // Off the grid to the right or bottom this gives -1, like a removed point. c and r are never
    // negative here.
    auto at = [&](int c, int r) {
        return c < source.columns && r < source.rows ? grid[static_cast<size_t>(c)][static_cast<size_t>(r)] : -1;
    };
    // Each point links only right and down, so every grid road is added once and no point gets
    // more than four.
    for (int r = 0; r < source.rows; ++r)
        for (int c = 0; c < source.columns; ++c)
            if (at(c, r) >= 0) {
                if (at(c + 1, r) >= 0)
                    link(at(c, r), at(c + 1, r));
                if (at(c, r + 1) >= 0)
                    link(at(c, r), at(c, r + 1));
            }
    // Roads left out, each end keeping two, the map joined.
    std::vector<std::pair<int, int>> roads;
    // Each road is listed once, lower index first.
    for (size_t a = 0; a < links.size(); ++a)
        for (const int b : links[a])
            if (static_cast<int>(a) < b)
                roads.emplace_back(static_cast<int>(a), b);
    // Fisher–Yates shuffle: draw(i) picks a position from 0 to i - 1 for the last unshuffled slot.
    for (size_t i = roads.size(); i > 1; --i)
        std::swap(roads[i - 1], roads[static_cast<size_t>(draw(static_cast<uint32_t>(i)))]);
    auto unlink = [&](int a, int b) {
        auto& la = links[static_cast<size_t>(a)];
        auto& lb = links[static_cast<size_t>(b)];
        la.erase(std::find(la.begin(), la.end(), b));
        lb.erase(std::find(lb.begin(), lb.end(), a));
    };
    // Depth-first search from index 0. It counts the points reached and compares that with the
    // total.
    auto joined = [&]() {
        std::vector<bool> seen(links.size(), false);
        std::vector<int> stack = {0};
        seen[0] = true;
        size_t count = 1;
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            for (const int m : links[static_cast<size_t>(n)])
                if (!seen[static_cast<size_t>(m)]) {
                    seen[static_cast<size_t>(m)] = true;
                    ++count;
                    stack.push_back(m);
                }
        }
        return count == links.size();
    };
    // draw(100) comes first, so it is taken for every road whatever the checks after it. A road is
    // dropped with a chance of drop percent, and only when both ends still have three or more
    // roads, which leaves each end at least two. It is put back if the map splits. Earlier drops
    // lower the counts the later roads see.
    for (const auto& [a, b] : roads) {
        if (draw(100) >= source.drop || links[static_cast<size_t>(a)].size() < 3 ||
            links[static_cast<size_t>(b)].size() < 3 || !linked(a, b))
            continue;
        unlink(a, b);
        if (!joined())
            link(a, b);
    }
    // Diagonals across whole blocks, where both ends have room.
    for (int r = 0; r + 1 < source.rows; ++r)
        for (int c = 0; c + 1 < source.columns; ++c) {
            // The block's corners, clockwise from top-left: (c, r), (c+1, r), (c+1, r+1), (c,
            // r+1).
            const int corners[] = {at(c, r), at(c + 1, r), at(c + 1, r + 1), at(c, r + 1)};
            // Only a block with all four corners spends a draw(100). A block missing a point under
            // the countdown takes none.
            if (std::find(std::begin(corners), std::end(corners), -1) != std::end(corners) ||
                draw(100) >= source.diagonals)
                continue;
            // corners[turn + 2] is the opposite corner. So turn 0 joins top-left to bottom-right
            // and turn 1 joins top-right to bottom-left, and a block gets at most one diagonal.
            const int turn = draw(2);
            const int a = corners[turn], b = corners[turn + 2];
            // Both ends need fewer than four roads, so no node goes past the four-neighbour limit
            // of the "links" rule.
            if (links[static_cast<size_t>(a)].size() < 4 && links[static_cast<size_t>(b)].size() < 4)
                link(a, b);
        }
    // Ids: the three corners the game starts from, the rest shuffled.
    const size_t count = points.size();
    std::vector<int> index(count, -1);
    // The grid indices of the top-left, top-right and bottom-left corners. They receive
    // kMapStarts[0], [1] and [2], in that order.
    const int starts[] = {at(0, 0), at(source.columns - 1, 0), at(0, source.rows - 1)};
    std::vector<int> free;
    // Every index that is not a start id, shuffled and then handed out in point order to the other
    // points.
    for (int i = 0; i < static_cast<int>(count); ++i)
        if (std::find(std::begin(kMapStarts), std::end(kMapStarts), i) == std::end(kMapStarts))
            free.push_back(i);
    for (size_t i = free.size(); i > 1; --i)
        std::swap(free[i - 1], free[static_cast<size_t>(draw(static_cast<uint32_t>(i)))]);
    // Only a map with more than kMapStarts[2] points can hold the start ids. A smaller one keeps
    // its points' order and then fails the "starts" rule, so GenerateRoadMap returns false.
    if (count > static_cast<size_t>(kMapStarts[2])) {
        size_t next = 0;
        for (size_t p = 0; p < count; ++p) {
            const auto start = std::find(std::begin(starts), std::end(starts), static_cast<int>(p));
            index[p] = start != std::end(starts) ? kMapStarts[start - std::begin(starts)] : free[next++];
        }
    } else {
        for (size_t p = 0; p < count; ++p)
            index[p] = static_cast<int>(p);
    }
    // index[p] is point p's place in map. Neighbour lists store that place plus one: the 1-based
    // id that the XML carries.
    map.assign(count, MapNode());
    for (size_t p = 0; p < count; ++p) {
        MapNode& node = map[static_cast<size_t>(index[p])];
        // Positions are rounded to whole pixels before the checks, so the rules judge the map
        // exactly as it will be written.
        node.x = std::round(points[p].x);
        node.y = std::round(points[p].y);
        for (const int other : links[p])
            node.neighbours.push_back(index[static_cast<size_t>(other)] + 1);
    }
    // Sorting makes each neighbour list run clockwise from up, and the XML keeps that order.
    SortNeighbours(map);
    // The first broken rule, in CheckRoadMap's order, is reported at the seed's line with the
    // seed's value.
    for (const MapRule& rule : CheckRoadMap(map))
        if (!rule.fault.empty()) {
            error = file + ":" + std::to_string(source.seedLine) + ": seed " + std::to_string(source.seed) +
                    " makes a map that breaks \"" + rule.name + "\": " + rule.fault;
            return false;
        }
    return true;
}

std::vector<MapRule> CheckRoadMap(const RoadMap& map)
{
    std::vector<MapRule> rules;
    // Appends a rule with an empty fault, meaning kept, and hands back that fault to be filled.
    // Every rule is returned, kept or broken, in the order it is added.
    auto rule = [&](const char* name) -> std::string& {
        rules.push_back(MapRule{name, ""});
        return rules.back().fault;
    };
    const int count = static_cast<int>(map.size());
    auto where = [&](int i) {
        return "node " + std::to_string(i + 1) + " at (" + Fmt(map[static_cast<size_t>(i)].x) + ", " +
               Fmt(map[static_cast<size_t>(i)].y) + ")";
    };
    if (count < kFewestNodes || count > kMostNodes)
        rule("count") = std::to_string(count) + " nodes, not 169 to 400";
    else
        rule("count");

    std::string& links = rule("links");
    // Stops at the first fault. Each node needs 1 to 4 neighbours, each an id from 1 to count,
    // never its own, and none listed twice.
    for (int i = 0; i < count && links.empty(); ++i) {
        const std::vector<int>& n = map[static_cast<size_t>(i)].neighbours;
        if (n.empty() || n.size() > 4)
            links = where(i) + " has " + std::to_string(n.size()) + " neighbours, not 1 to 4";
        for (size_t k = 0; k < n.size() && links.empty(); ++k) {
            if (n[k] < 1 || n[k] > count)
                links = where(i) + " names no node " + std::to_string(n[k]);
            else if (n[k] == i + 1)
                links = where(i) + " leads to itself";
            else if (std::count(n.begin(), n.end(), n[k]) > 1)
                links = where(i) + " lists node " + std::to_string(n[k]) + " twice";
        }
    }
    auto valid = [&](int id) { return id >= 1 && id <= count; };
    std::string& both = rule("both ways");
    for (int i = 0; i < count && both.empty(); ++i)
        for (const int id : map[static_cast<size_t>(i)].neighbours) {
            // For an invalid id the lookup falls back to node i's own list, which keeps the index
            // in range. Such ids are already faults under "links".
            const std::vector<int>& back = map[static_cast<size_t>(valid(id) ? id - 1 : i)].neighbours;
            if (valid(id) && std::find(back.begin(), back.end(), i + 1) == back.end()) {
                both = "the road from " + where(i) + " to node " + std::to_string(id) + " goes one way";
                break;
            }
        }
    // Each road is taken once, from its lower-numbered end's list. A one-way road listed only at
    // its higher end is therefore left out of the rules below.
    std::vector<std::pair<int, int>> roads;
    for (int i = 0; i < count; ++i)
        for (const int id : map[static_cast<size_t>(i)].neighbours)
            if (valid(id) && i < id - 1)
                roads.emplace_back(i, id - 1);
    {
        // Connectivity is judged on a copy where every road runs both ways, so it does not depend
        // on the "both ways" rule.
        RoadMap joined(map.size());
        for (const auto& [a, b] : roads) {
            joined[static_cast<size_t>(a)].neighbours.push_back(b + 1);
            joined[static_cast<size_t>(b)].neighbours.push_back(a + 1);
        }
        rule("connected") = Connected(joined) ? "" : "some nodes cannot be reached from node 1";
    }
    std::string& crossing = rule("crossing");
    // Compares every pair of roads and stops at the first crossing found.
    for (size_t r = 0; r < roads.size() && crossing.empty(); ++r)
        for (size_t s = r + 1; s < roads.size(); ++s) {
            const auto [a, b] = roads[r];
            const auto [c, d] = roads[s];
            // Roads that share an end meet at that node, which is not a crossing.
            if (a == c || a == d || b == c || b == d)
                continue;
            if (Cross(map[static_cast<size_t>(a)], map[static_cast<size_t>(b)], map[static_cast<size_t>(c)],
                      map[static_cast<size_t>(d)])) {
                crossing = "the road " + std::to_string(a + 1) + "-" + std::to_string(b + 1) + " crosses " +
                           std::to_string(c + 1) + "-" + std::to_string(d + 1);
                break;
            }
        }
    std::string& length = rule("length");
    for (const auto& [a, b] : roads)
        if (Distance(map[static_cast<size_t>(a)], map[static_cast<size_t>(b)]) >= kLongestRoad) {
            length = "the road " + std::to_string(a + 1) + "-" + std::to_string(b + 1) + " is 300 px or longer";
            break;
        }
    std::string& nearest = rule("nearest");
    for (int i = 0; i < count && nearest.empty(); ++i) {
        const MapNode& u = map[static_cast<size_t>(i)];
        for (const int id : u.neighbours) {
            if (!valid(id))
                continue;
            const MapNode& v = map[static_cast<size_t>(id - 1)];
            const double reach = Distance(u, v);
            for (int w = 0; w < count && nearest.empty(); ++w) {
                const MapNode& other = map[static_cast<size_t>(w)];
                const double near = Distance(u, other);
                // Only nodes strictly nearer to u than v is are considered. A node at u's own
                // position is skipped, since the "gap" rule already faults it.
                if (w == i || w == id - 1 || near >= reach || near == 0)
                    continue;
                // The cosine of the angle between u→v and u→w. Example: u (0, 0), v (100, 0), w
                // (50, 10) gives near ≈ 51 and cosine = 5000 / (100 × 51) ≈ 0.98, which is above
                // cos 25° ≈ 0.906, so w breaks the rule.
                const double cosine = ((v.x - u.x) * (other.x - u.x) + (v.y - u.y) * (other.y - u.y)) / (reach * near);
                if (cosine > std::cos(kDirectionDegrees * kPi / 180))
                    nearest = "node " + std::to_string(w + 1) + " stands nearer " + where(i) +
                              " in the direction of its road to node " + std::to_string(id);
            }
        }
    }
    std::string& gap = rule("gap");
    for (int i = 0; i < count && gap.empty(); ++i)
        for (int j = i + 1; j < count; ++j)
            if (Distance(map[static_cast<size_t>(i)], map[static_cast<size_t>(j)]) < kClosestDots) {
                gap = where(i) + " and " + where(j) + " are closer than 40 px";
                break;
            }
    std::string& column = rule("item column");
    std::string& countdown = rule("countdown");
    std::string& edges = rule("edges");
    for (int i = 0; i < count; ++i) {
        const MapNode& n = map[static_cast<size_t>(i)];
        if (column.empty() && n.x < kItemColumn + kMargin)
            column = where(i) + " stands in or next to the item column (x < 150)";
        if (countdown.empty() && InCountdown(n.x, n.y))
            countdown = where(i) + " stands on or next to the countdown";
        if (edges.empty() && (n.x > 1024 - kMargin || n.y < kMargin || n.y > 768 - kMargin))
            edges = where(i) + " stands at the screen's edge";
    }
    std::string& starts = rule("starts");
    if (count > kMapStarts[2]) {
        const double corners[][2] = {{kLeft, kTop}, {kRight, kTop}, {kLeft, kBottom}, {kRight, kBottom}};
        std::vector<int> used;
        for (const int s : kMapStarts) {
            // Finds the nearest of the four playable corners. The comparison is strict, so on a
            // tie the earlier corner wins, in the order top-left, top-right, bottom-left,
            // bottom-right.
            int best = 0;
            MapNode corner;
            for (int k = 1; k < 4; ++k) {
                const MapNode& n = map[static_cast<size_t>(s)];
                if (std::hypot(n.x - corners[k][0], n.y - corners[k][1]) <
                    std::hypot(n.x - corners[best][0], n.y - corners[best][1]))
                    best = k;
            }
            corner.x = corners[best][0];
            corner.y = corners[best][1];
            // A start must be within 100 px of its corner, and no two starts may share one. For
            // example, a start at (180, 100) is 70 px from (180, 30) and passes.
            if (Distance(map[static_cast<size_t>(s)], corner) > 100 ||
                std::find(used.begin(), used.end(), best) != used.end()) {
                starts = "start " + where(s) + " is not in a corner of its own";
                break;
            }
            used.push_back(best);
        }
    } else {
        starts = "no node 168 to start from";
    }
    std::string& spread = rule("spread");
    // Splits the playable box into a 3 x 3 grid of cells. Each cell that holds any node must hold
    // one whose index runs from first to kLastRandomNode inclusive. This is checked once for each
    // of the two starting indices.
    for (const int first : {kFirstItemNode, kFirstMonsterNode}) {
        bool cells[3][3] = {}, random[3][3] = {};
        for (int i = 0; i < count; ++i) {
            const MapNode& n = map[static_cast<size_t>(i)];
            // The + 1 keeps the far edge in the last cell: x = 1000 gives 2460 / 821 ≈ 2.996, so
            // cell 2. x = 453 gives cell 0 and x = 454 gives cell 1. The clamp catches nodes
            // outside the box.
            const int cx = std::clamp(static_cast<int>((n.x - kLeft) * 3 / (kRight - kLeft + 1)), 0, 2);
            const int cy = std::clamp(static_cast<int>((n.y - kTop) * 3 / (kBottom - kTop + 1)), 0, 2);
            cells[cx][cy] = true;
            random[cx][cy] = random[cx][cy] || (i >= first && i <= kLastRandomNode);
        }
        // Once a fault is set, the loop condition ends this and any later pass, so the first fault
        // found is kept.
        for (int cx = 0; cx < 3 && spread.empty(); ++cx)
            for (int cy = 0; cy < 3; ++cy)
                if (cells[cx][cy] && !random[cx][cy]) {
                    spread = "no node " + std::to_string(first) + "-149 in the map's ninth " + std::to_string(cx) +
                             ", " + std::to_string(cy);
                    break;
                }
    }
    return rules;
}

std::string RoadMapXml(const RoadMap& map)
{
    std::ostringstream xml;
    // Ids are written as position plus one, which is the form ReadRoadMapXml demands back.
    xml << "<?xml version=\"1.0\"?>\n<roadmap>\n";
    for (size_t i = 0; i < map.size(); ++i) {
        xml << "  <node>\n    <id>" << i + 1 << "</id>\n    <x>" << Fmt(map[i].x) << "</x>\n    <y>" << Fmt(map[i].y)
            << "</y>\n";
        for (const int id : map[i].neighbours)
            xml << "    <neighbor>" << id << "</neighbor>\n";
        xml << "  </node>\n";
    }
    xml << "</roadmap>\n";
    return xml.str();
}

bool ReadRoadMapXml(const std::string& text, RoadMap& map, std::string& error)
{
    // The map is cleared first, so on failure it holds the nodes read before the fault.
    map.clear();
    TXmlNode root;
    root.ParseString(text.data(), text.size());
    // The whole text must be a number: "12" and "1.5" pass, while "" and "12px" fail.
    auto number = [](const TXmlNode& node, double& value) {
        const std::string t = node.GetText().CStr();
        char* end = nullptr;
        value = std::strtod(t.c_str(), &end);
        return !t.empty() && end && *end == '\0';
    };
    TSharedString name;
    TXmlNode* roadmap = nullptr;
    int found = 0;
    root.ResetChildIterator();
    // Every <roadmap> child of the root is read and its nodes appended. The count is checked only
    // afterwards, so a file with two of them fails after reading both.
    while (root.NextChild(name, roadmap)) {
        if (std::string(name.CStr()) != "roadmap")
            continue;
        ++found;
        TXmlNode* node = nullptr;
        roadmap->ResetChildIterator();
        while (roadmap->NextChild(name, node)) {
            // Children other than <node> are skipped.
            if (std::string(name.CStr()) != "node")
                continue;
            MapNode entry;
            const std::string at = "node " + std::to_string(map.size() + 1);
            TXmlNode* value = nullptr;
            bool first = true;
            node->ResetChildIterator();
            while (node->NextChild(name, value)) {
                const std::string field = name.CStr();
                double v = 0;
                // Every child of a node must be numeric, even one of an unknown name that is then
                // ignored.
                if (!number(*value, v)) {
                    error = at + ": \"" + field + "\" is no number";
                    return false;
                }
                // The first child must be <id> equal to the node's position plus one, so ids run
                // 1, 2, 3… in file order.
                if (first && (field != "id" || v != static_cast<double>(map.size() + 1))) {
                    error = at + ": its first element is not <id>" + std::to_string(map.size() + 1) + "</id>";
                    return false;
                }
                first = false;
                if (field == "x")
                    entry.x = v;
                else if (field == "y")
                    entry.y = v;
                else if (field == "neighbor")
                    entry.neighbours.push_back(static_cast<int>(v));
                else if (field == "id" && v != static_cast<double>(map.size() + 1)) {
                    error = at + ": a second id";
                    return false;
                }
            }
            // A node with no child elements has no id.
            if (first) {
                error = at + ": no id";
                return false;
            }
            map.push_back(entry);
        }
    }
    if (found != 1) {
        error = "the file holds " + std::to_string(found) + " roadmap elements, not one";
        return false;
    }
    return true;
}

// Breadth-first search from the 0-based node from. Each reached node gets its fewest road hops, a
// neighbour of from getting 1. Invalid ids are skipped and lists are followed as given.
std::vector<int> Letters(const RoadMap& map, int from)
{
    std::vector<int> letters(map.size(), -1);
    // A from outside the map leaves every count at -1.
    if (from < 0 || from >= static_cast<int>(map.size()))
        return letters;
    std::queue<int> queue;
    letters[static_cast<size_t>(from)] = 0;
    queue.push(from);
    while (!queue.empty()) {
        const int n = queue.front();
        queue.pop();
        for (const int id : map[static_cast<size_t>(n)].neighbours)
            if (id >= 1 && id <= static_cast<int>(map.size()) && letters[static_cast<size_t>(id - 1)] < 0) {
                letters[static_cast<size_t>(id - 1)] = letters[static_cast<size_t>(n)] + 1;
                queue.push(id - 1);
            }
    }
    return letters;
}

int ShortestTour(const RoadMap& map, int start, const std::vector<int>& stops)
{
    // One hop table per stop and one from start, so each order's total is a sum of lookups. start
    // and stops are 0-based indices.
    std::vector<std::vector<int>> from;
    for (const int stop : stops)
        from.push_back(Letters(map, stop));
    const std::vector<int> first = Letters(map, start);
    std::vector<int> order(stops.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    int best = -1;
    // next_permutation starting from the sorted order 0…n-1 walks all n! orders: 3 stops give 6
    // tours and 8 stops give 40320.
    do {
        int total = first[static_cast<size_t>(stops[static_cast<size_t>(order[0])])];
        for (size_t i = 1; i < order.size() && total >= 0; ++i) {
            const int step =
                from[static_cast<size_t>(order[i - 1])][static_cast<size_t>(stops[static_cast<size_t>(order[i])])];
            // An unreachable leg makes this order's total -1 and ends its sum.
            total = step < 0 ? -1 : total + step;
        }
        if (total >= 0 && (best < 0 || total < best))
            best = total;
    } while (std::next_permutation(order.begin(), order.end()));
    // The fewest hops over all orders, or -1 when no order reaches every stop.
    return best;
}

namespace {

// The ground, the two panels and the roads, as SVG elements.
std::string RoadsBody(const RoadMap& map, uint32_t seed)
{
    std::ostringstream svg;
    svg << "    <rect width=\"1024\" height=\"768\" fill=\"#DCE8C4\"/>\n";
    // Soft patches of meadow and a few ponds between the roads, seeded.
    std::mt19937 random(seed ^ 0x5EEDu);
    svg << "    <g fill=\"#C9DDAA\">\n";
    // C++17 sequences the << operands left to right, so each ellipse's four draws are taken in
    // order and a seed always gives the same 14 patches. Centres range over x 200 to 979 and y 40
    // to 729, radii over 60 to 119 by 30 to 69.
    for (int i = 0; i < 14; ++i)
        svg << "      <ellipse cx=\"" << 200 + random() % 780 << "\" cy=\"" << 40 + random() % 690 << "\" rx=\""
            << 60 + random() % 60 << "\" ry=\"" << 30 + random() % 40 << "\"/>\n";
    svg << "    </g>\n";
    // The roads: a dark rim, the asphalt, a dashed middle line.
    std::vector<std::pair<size_t, size_t>> roads;
    // Each road once, from its lower index, so no road is stroked twice.
    for (size_t i = 0; i < map.size(); ++i)
        for (const int id : map[i].neighbours)
            if (id >= 1 && static_cast<size_t>(id) <= map.size() && i < static_cast<size_t>(id - 1))
                roads.emplace_back(i, static_cast<size_t>(id - 1));
    auto path = [&]() {
        std::string d;
        for (const auto& [a, b] : roads)
            d += "M" + Fmt(map[a].x) + " " + Fmt(map[a].y) + " L" + Fmt(map[b].x) + " " + Fmt(map[b].y) + " ";
        return d;
    };
    // One path is stroked three times, widest first. Every rim thus lies under every asphalt
    // stroke, and where roads meet no rim shows across another road.
    const std::string d = path();
    svg << "    <g fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n"
        << "      <path d=\"" << d << "\" stroke=\"#4A4F57\" stroke-width=\"22\"/>\n"
        << "      <path d=\"" << d << "\" stroke=\"#767C86\" stroke-width=\"17\"/>\n"
        << "      <path d=\"" << d << "\" stroke=\"#F4F1E8\" stroke-width=\"2\" stroke-dasharray=\"7 7\"/>\n"
        << "    </g>\n";
    // Every dot stands on a round junction.
    svg << "    <g fill=\"#767C86\" stroke=\"#4A4F57\" stroke-width=\"2.5\">\n";
    // The junctions are drawn after the roads, so they cover the rounded road ends at each dot.
    for (const MapNode& node : map)
        svg << "      <circle cx=\"" << Fmt(node.x) << "\" cy=\"" << Fmt(node.y) << "\" r=\"12\"/>\n";
    svg << "    </g>\n";
    // The item column and the countdown's dark panel (its digits are yellow).
    svg << "    <rect x=\"-12\" y=\"-12\" width=\"162\" height=\"792\" rx=\"16\" fill=\"#B9C99A\" stroke=\"#7D8C61\" "
           "stroke-width=\"3\"/>\n"
        << "    <rect x=\"" << Fmt(kCountLeft - 8) << "\" y=\"" << Fmt(kCountTop - 8) << "\" width=\""
        << Fmt(kCountRight - kCountLeft + 16) << "\" height=\"" << Fmt(kCountBottom - kCountTop + 16)
        << "\" rx=\"14\" fill=\"#2B3440\" stroke=\"#1F2A36\" stroke-width=\"3\"/>\n";
    // The panels come last and cover any patch or road beneath. The column's rect ends at x = -12
    // + 162 = 150, the item column's edge. The countdown panel pads its box by 8 px on every side:
    // (846, 586), 138 x 88.
    return svg.str();
}

}  // namespace

// Wraps the body in a 1024 x 768 document whose coordinates are the screen's own, under the group
// id "roads".
std::string RoadsSvg(const RoadMap& map, uint32_t seed)
{
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\" viewBox=\"0 0 1024 768\">\n"
           "  <g id=\"roads\">\n" +
           RoadsBody(map, seed) + "  </g>\n</svg>\n";
}

std::string ReviewSvg(const RoadMap& map, uint32_t seed)
{
    // Letters as the game gives them: none that a neighbour or a neighbour's
    // first four neighbours carry ("b" for a node not yet lettered).
    std::mt19937 random(seed);
    std::vector<char> letters(map.size(), 'b');
    // Letters are given in index order, so only neighbours with lower indices already carry real
    // letters.
    for (size_t i = 0; i < map.size(); ++i) {
        std::string excluded;
        for (const int id : map[i].neighbours) {
            if (id < 1 || static_cast<size_t>(id) > map.size())
                continue;
            excluded += letters[static_cast<size_t>(id - 1)];
            const std::vector<int>& next = map[static_cast<size_t>(id - 1)].neighbours;
            // Only the first four entries of each neighbour's list are read. They include node i
            // itself, which is still 'b'.
            for (size_t k = 0; k < next.size() && k < 4; ++k)
                if (next[k] >= 1 && static_cast<size_t>(next[k]) <= map.size())
                    excluded += letters[static_cast<size_t>(next[k] - 1)];
        }
        char letter = 'a';
        // A node with at most four neighbours excludes at most 4 × 5 = 20 letters, so at least 6
        // remain and the redrawing ends.
        do
            letter = static_cast<char>('a' + random() % 26);
        while (excluded.find(letter) != std::string::npos);
        letters[i] = letter;
    }
    static const char* const kDots[] = {"#F0C24B", "#FFFFFF", "#F4A6C8", "#7BD389", "#7CC4E8"};
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"768\" viewBox=\"0 0 1024 768\">\n"
        << "  <g id=\"review\">\n"
        << RoadsBody(map, seed) << "    <g stroke=\"#1F2A36\" stroke-width=\"2\">\n";
    // Dot colours are drawn from the same stream after the letters, so any change to the letter
    // draws changes the colours too.
    for (size_t i = 0; i < map.size(); ++i)
        svg << "      <circle cx=\"" << Fmt(map[i].x) << "\" cy=\"" << Fmt(map[i].y) << "\" r=\"14\" fill=\""
            << kDots[random() % 5] << "\"/>\n";
    svg << "    </g>\n    <g font-family=\"DejaVu Sans\" font-weight=\"bold\" font-size=\"17\" "
           "text-anchor=\"middle\">\n";
    for (size_t i = 0; i < map.size(); ++i) {
        // Start nodes, by 0-based index in kMapStarts, get their letter in a colour of their own.
        const bool start = std::find(std::begin(kMapStarts), std::end(kMapStarts), static_cast<int>(i)) !=
                           std::end(kMapStarts);
        // The baseline sits 6 px below the dot's centre, so the 17 px letter lands roughly in the
        // middle of its r = 14 dot.
        svg << "      <text x=\"" << Fmt(map[i].x) << "\" y=\"" << Fmt(map[i].y + 6) << "\" fill=\""
            << (start ? "#D1495B" : "#000000") << "\">" << letters[i] << "</text>\n";
    }
    svg << "    </g>\n  </g>\n</svg>\n";
    return svg.str();
}

}  // namespace game_art
