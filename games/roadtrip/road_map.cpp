/*
 * Reads the road trip map file and builds the game's road network from it. WalkRoadMap walks the
 * XML and feeds one pass for the nodes and another for the roads, so the file is parsed once per
 * pass. MakeRoadNodes must run before LinkRoadNodes, because links address the node list by id -
 * 1. Letters must come after the links, since each draw avoids the letters of nearby nodes.
 * ValidateRoadMap rebuilds the roads on its own, the same way the link pass does, and checks ids,
 * positions, road counts and reachability without touching the game.
 */
#include "games/roadtrip/road_map.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/xml_node.h"
#include "games/framework/game.h"
#include "games/roadtrip/road_pieces.h"

namespace TolvaGames {

namespace {

uint32_t Random()
{
    TPlatform* platform = TPlatform::Get();
    return platform != nullptr ? platform->Random() : 0;
}

// Every child element of every "node" of every top-level "roadmap": `value`
// with the child's name and text, then `nodeEnd` after each node.
void WalkRoadMap(const TSharedString& file,
                 const std::function<void(const TSharedString&, const TSharedString&)>& value,
                 const std::function<void()>& nodeEnd)
{
    TXmlNode root;
    root.ParseFile(file);
    TSharedString name;
    TXmlNode* map = nullptr;
    root.ResetChildIterator();
    // The same name string is reused at every level; each NextChild overwrites it before it is
    // compared.
    while (root.NextChild(name, map)) {
        if (!(name == "roadmap"))
            continue;
        TXmlNode* node = nullptr;
        map->ResetChildIterator();
        while (map->NextChild(name, node)) {
            if (!(name == "node"))
                continue;
            TXmlNode* child = nullptr;
            node->ResetChildIterator();
            while (node->NextChild(name, child))
                value(name, child->GetText());
            // A node element with no children still ends a node, so the node pass records a copy
            // of the carried values.
            nodeEnd();
        }
    }
}

// The screen, the item column and the countdown's label (122 x 72 centred
// on (915, 630)).
constexpr float kScreenWidth = 1024.0f;
constexpr float kScreenHeight = 768.0f;
constexpr float kItemColumn = 150.0f;
constexpr float kCountLeft = 854.0f, kCountTop = 594.0f, kCountRight = 976.0f, kCountBottom = 666.0f;

}  // namespace

std::vector<TRoadMapFile::TNode> ReadRoadNodes(const TSharedString& file)
{
    std::vector<TRoadMapFile::TNode> nodes;
    // One TNode lives across the whole walk, and each node end pushes a copy of it.
    TRoadMapFile::TNode current;
    WalkRoadMap(
        file,
        [&](const TSharedString& name, const TSharedString& text) {
            if (name == "id")
                current.id = text.ToInt();
            else if (name == "x")
                current.x = text.ToFloat();
            else if (name == "y")
                current.y = text.ToFloat();
        },
        [&] { nodes.push_back(current); });
    return nodes;
}

std::vector<TRoadMapFile::TLink> ReadRoadLinks(const TSharedString& file)
{
    std::vector<TRoadMapFile::TLink> links;
    // The last id read stays in effect across node ends, since the node-end callback does nothing
    // here.
    int id = 0;
    WalkRoadMap(
        file,
        [&](const TSharedString& name, const TSharedString& text) {
            if (name == "id")
                id = text.ToInt();
            else if (name == "neighbor")
                links.push_back({id, text.ToInt()});
        },
        [] {});
    return links;
}

TRoadMapFile ReadRoadMap(const TSharedString& file)
{
    // Braced initialisation evaluates the node pass before the link pass.
    return {ReadRoadNodes(file), ReadRoadLinks(file)};
}

void MakeRoadNodes(KGame& game, const std::vector<TRoadMapFile::TNode>& read, TRoadNodeList& nodes)
{
    for (const TRoadMapFile::TNode& node : read) {
        // Nodes are appended in file order, so list index i holds the (i + 1)th node element,
        // which the link pass relies on.
        std::shared_ptr<KRoadNode> made = KRoadNode::Create(&game, TVec2(node.x, node.y), node.id);
        game.AddObject(made);
        nodes.push_back(made);
    }
}

void LinkRoadNodes(const std::vector<TRoadMapFile::TLink>& links, const TRoadNodeList& nodes)
{
    const int count = static_cast<int>(nodes.size());
    for (const TRoadMapFile::TLink& link : links) {
        // Ids are 1-based: with 10 nodes, a link {3, 7} joins nodes[2] to nodes[6], while {0, 5}
        // is logged and skipped.
        if (link.from < 1 || link.from > count || link.to < 1 || link.to > count) {
            LogPrintf("Road map: the road from %d to %d leaves the %d nodes; left out", link.from, link.to, count);
            continue;
        }
        // AddNeighbor can still refuse a road here once the from node already has its maximum.
        nodes[static_cast<size_t>(link.from - 1)]->AddNeighbor(nodes[static_cast<size_t>(link.to - 1)]);
    }
}

void LoadRoadNodes(KGame& game, const TSharedString& file, TRoadNodeList& nodes)
{
    MakeRoadNodes(game, ReadRoadNodes(file), nodes);
}

void LoadRoadNeighbors(const TSharedString& file, const TRoadNodeList& nodes)
{
    LinkRoadNodes(ReadRoadLinks(file), nodes);
}

void AssignNodeLetters(const TRoadNodeList& nodes)
{
    for (const std::shared_ptr<KRoadNode>& node : nodes) {
        // The set is built afresh for each node from the letters its neighbours carry at that
        // moment. Nodes not yet lettered still carry the constructor's "b", so "b" can be excluded
        // for that reason. Through any two-way road, the node's own current letter is among them
        // too.
        std::set<std::string> excluded;
        for (int i = 0; i < node->GetNeighborCount(); ++i) {
            std::shared_ptr<KRoadNode> neighbor = node->GetNeighbor(i);
            if (!neighbor)
                continue;
            excluded.insert(neighbor->GetLetter().CStr());
            // Only the inner loop is capped at kMaxNeighbors; the outer one runs over every stored
            // neighbour.
            for (int j = 0; j < std::min(neighbor->GetNeighborCount(), KRoadNode::kMaxNeighbors); ++j) {
                if (std::shared_ptr<KRoadNode> next = neighbor->GetNeighbor(j))
                    excluded.insert(next->GetLetter().CStr());
            }
        }
        // At most 4 + 16 letters are taken, so a free one always comes.
        TSharedString letter;
        do {
            // A draw of 30 gives 30 % 26 = 4, the letter e.
            letter = TSharedString::Format("%c", static_cast<char>('a' + Random() % 26));
        } while (excluded.count(letter.CStr()) != 0);
        node->SetLetter(letter);
    }
}

TRoadItemNodes DrawItemNodes()
{
    // A span of 140 covers the node indices 10 to 149.
    const uint32_t span = kRoadItemLastNode - kRoadItemFirstNode + 1;
    TRoadItemNodes drawn{};
    for (;;) {
        for (int& index : drawn)
            index = static_cast<int>(Random() % span) + kRoadItemFirstNode;
        // Duplicates are found on a sorted copy, and the draw order is returned, so item i keeps
        // the i-th drawn node.
        TRoadItemNodes sorted = drawn;
        std::sort(sorted.begin(), sorted.end());
        if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
            return drawn;
    }
}

void PlaceItems(KGame& game, const TRoadNodeList& nodes, const TRoadItems& items, TRoadItemNodes& itemNodes)
{
    // Index 149 must exist, so the list needs at least 150 nodes; otherwise itemNodes is left as
    // it was.
    if (static_cast<int>(nodes.size()) <= kRoadItemLastNode) {
        LogPrintf("Road map: %d nodes leave no room for the items", static_cast<int>(nodes.size()));
        return;
    }
    itemNodes = DrawItemNodes();
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i])
            items[i]->PlaceOnNode(&game, kRoadItems[i].marker, nodes[static_cast<size_t>(itemNodes[i])]);
    }
}

std::vector<TRoadMapProblem> ValidateRoadMap(const TRoadMapFile& map)
{
    std::vector<TRoadMapProblem> problems;
    auto refuse = [&](int node, std::string text) {
        problems.push_back({TRoadMapLevel::kRefused, node, std::move(text)});
    };
    auto warn = [&](int node, std::string text) {
        problems.push_back({TRoadMapLevel::kWarning, node, std::move(text)});
    };
    const int count = static_cast<int>(map.nodes.size());
    // An empty map returns at once, because every later check indexes the nodes.
    if (count == 0) {
        refuse(-1, "no map file or no nodes in it");
        return problems;
    }
    if (count < kRoadMinNodes)
        refuse(-1, std::to_string(count) + " nodes, fewer than " + std::to_string(kRoadMinNodes));
    // This warns once the parking index lies inside the map, that is, with more than
    // kRoadCloudParking nodes.
    if (count >= kRoadCloudParking + 1)
        warn(-1, std::to_string(count) + " nodes reach the cloud's parking node " + std::to_string(kRoadCloudParking));

    for (int i = 0; i < count; ++i) {
        const TRoadMapFile::TNode& node = map.nodes[static_cast<size_t>(i)];
        // A wrong id is refused, but the node's position is still checked.
        if (node.id != i + 1)
            refuse(i, "id " + std::to_string(node.id) + " where " + std::to_string(i + 1) + " belongs");
        // A position that is not a number skips the screen checks, since comparisons with NaN
        // prove nothing.
        if (!std::isfinite(node.x) || !std::isfinite(node.y)) {
            refuse(i, "a position that is no number");
            continue;
        }
        // The else chain gives each node at most one placement warning, with off-screen taking
        // precedence over the other two.
        if (node.x < 0.0f || node.x > kScreenWidth || node.y < 0.0f || node.y > kScreenHeight)
            warn(i, "off the screen");
        else if (node.x < kItemColumn)
            warn(i, "over the item column");
        else if (node.x >= kCountLeft && node.x <= kCountRight && node.y >= kCountTop && node.y <= kCountBottom)
            warn(i, "under the countdown");
    }

    // The roads as the second pass links them.
    std::vector<std::vector<int>> roads(static_cast<size_t>(count));
    for (const TRoadMapFile::TLink& link : map.links) {
        const bool fromInside = link.from >= 1 && link.from <= count;
        // This mirrors LinkRoadNodes. The refusal is pinned to the from node when that id is in
        // range, and to the whole map otherwise.
        if (!fromInside || link.to < 1 || link.to > count) {
            refuse(fromInside ? link.from - 1 : -1, "a road from " + std::to_string(link.from) + " to " +
                                                        std::to_string(link.to) + ", outside the ids 1.." +
                                                        std::to_string(count));
            continue;
        }
        // Roads are stored as 0-based indices, in file order per node.
        roads[static_cast<size_t>(link.from - 1)].push_back(link.to - 1);
    }
    for (int i = 0; i < count; ++i) {
        const std::vector<int>& out = roads[static_cast<size_t>(i)];
        // A node with no road, or with more than AddNeighbor keeps, is refused, and its roads are
        // not checked further.
        if (out.empty() || static_cast<int>(out.size()) > KRoadNode::kMaxNeighbors) {
            refuse(i, std::to_string(out.size()) + " roads, not 1 to " + std::to_string(KRoadNode::kMaxNeighbors));
            continue;
        }
        for (size_t k = 0; k < out.size(); ++k) {
            const int to = out[k];
            // Each road gets at most one warning: a self road first, then a repeat of an earlier
            // road, then a missing road back.
            if (to == i)
                warn(i, "a road to itself");
            else if (std::find(out.begin(), out.begin() + static_cast<long>(k), to) !=
                     out.begin() + static_cast<long>(k))
                warn(i, "the road to " + std::to_string(to + 1) + " twice");
            else {
                const std::vector<int>& back = roads[static_cast<size_t>(to)];
                // The road is one-way when the target's own list holds no road back to node i.
                if (std::find(back.begin(), back.end(), i) == back.end())
                    warn(i, "a one-way road to " + std::to_string(to + 1));
            }
        }
    }

    // Every node can be driven to from every start.
    std::vector<bool> unreachable(static_cast<size_t>(count), false);
    for (int start : kRoadStarts) {
        // A start index past the node count is skipped; a map that passes the node-count check has
        // every start in range.
        if (start >= count)
            continue;
        std::vector<bool> seen(static_cast<size_t>(count), false);
        std::vector<int> stack{start};
        seen[static_cast<size_t>(start)] = true;
        // A depth-first search over forward roads only, so one-way roads can leave nodes behind.
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            const std::vector<int>& out = roads[static_cast<size_t>(at)];
            // The cap matches AddNeighbor, which keeps only the first kMaxNeighbors roads of a
            // node.
            for (size_t k = 0; k < out.size() && k < static_cast<size_t>(KRoadNode::kMaxNeighbors); ++k) {
                if (!seen[static_cast<size_t>(out[k])]) {
                    seen[static_cast<size_t>(out[k])] = true;
                    stack.push_back(out[k]);
                }
            }
        }
        for (int i = 0; i < count; ++i) {
            // A node missed from any single start is marked, so one warning covers all the starts.
            if (!seen[static_cast<size_t>(i)])
                unreachable[static_cast<size_t>(i)] = true;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (unreachable[static_cast<size_t>(i)])
            warn(i, "not reachable from every start");
    }
    return problems;
}

bool IsRoadMapRefused(const std::vector<TRoadMapProblem>& problems)
{
    // Warnings alone never refuse a map; one refusal is enough.
    return std::any_of(problems.begin(), problems.end(),
                       [](const TRoadMapProblem& problem) { return problem.level == TRoadMapLevel::kRefused; });
}

}  // namespace TolvaGames
