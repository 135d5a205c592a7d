// Road trip fixtures: stub art in the rig's assets, maps written by the test
// (a clean two-way grid and its one-fault variants) and their files, plain
// or packed.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <functional>
#include <queue>
#include <string>
#include <vector>

#include "games/roadtrip/road_pieces.h"
#include "games/roadtrip/road_trip_game.h"

#include "tests/games/harness/game_test_support.h"

namespace road_test {

// A map as a test builds it: node i has id i + 1 unless `id` says otherwise.
struct Node {
    float x = 0.0f;
    float y = 0.0f;
    std::vector<int> links;  // ids, in order
    int id = 0;              // 0: i + 1
};
using Map = std::vector<Node>;

// A two-way grid of columns x rows, on the screen clear of the item column
// and the countdown; each node's roads up, right, down, left.
inline Map Grid(int columns = 13, int rows = 13)
{
    Map map(static_cast<size_t>(columns * rows));
    const float stepX = 600.0f / static_cast<float>(columns);
    const float stepY = 680.0f / static_cast<float>(rows);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            Node& node = map[static_cast<size_t>(r * columns + c)];
            node.x = 180.0f + stepX * static_cast<float>(c);
            node.y = 40.0f + stepY * static_cast<float>(r);
            const int id = r * columns + c + 1;
            if (r > 0)
                node.links.push_back(id - columns);
            if (c + 1 < columns)
                node.links.push_back(id + 1);
            if (r + 1 < rows)
                node.links.push_back(id + columns);
            if (c > 0)
                node.links.push_back(id - 1);
        }
    }
    return map;
}

inline std::string Number(float value)
{
    std::string text = std::to_string(value);
    return text;
}

// The map file: a "roadmap" of nodes, "id" first.
inline std::string Xml(const Map& map)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<roadmap>\n";
    for (size_t i = 0; i < map.size(); ++i) {
        const Node& node = map[i];
        xml += "<node><id>" + std::to_string(node.id != 0 ? node.id : static_cast<int>(i) + 1) + "</id><x>" +
               Number(node.x) + "</x><y>" + Number(node.y) + "</y>";
        for (int link : node.links)
            xml += "<neighbor>" + std::to_string(link) + "</neighbor>";
        xml += "</node>\n";
    }
    return xml + "</roadmap>\n";
}

// The packed form of a file: "ZXML", both lengths, a zlib stream.
inline std::string Packed(const std::string& plain)
{
    uLongf size = compressBound(plain.size());
    std::string packed(size, '\0');
    EXPECT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(plain.data()),
                       plain.size()),
              Z_OK);
    packed.resize(size);
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    return "ZXML" + le32(static_cast<uint32_t>(size)) + le32(static_cast<uint32_t>(plain.size())) + packed;
}

// One colour per picture; the cards of two frames, the car of one, the
// monsters of two.
inline void StubRoadTripArt(game_test::GameRig& rig)
{
    for (const char* dot : {"yellow", "white", "pink", "green", "blue"})
        rig.StubPicture(std::string("games/roadtrip/") + dot, 32, 32, 0xFFE0E0A0u);
    for (const char* item : {"gas", "steer", "oil", "map", "burger"}) {
        rig.StubPicture(std::string("games/roadtrip/") + item + "powerup", 56, 56, 0xFFC04040u);
        rig.StubAnimation(std::string("games/roadtrip/") + item, 2, 120, 80, 0xFF4040C0u);
    }
    rig.StubAnimation("games/roadtrip/car", 1, 64, 40, 0xFFC03030u);
    rig.StubAnimation("games/roadtrip/smog1", 2, 72, 72, 0xFF806090u);
    rig.StubAnimation("games/roadtrip/smog2", 2, 72, 72, 0xFF708060u);
    rig.StubPicture("games/roadtrip/goodcloud", 76, 60, 0xFFF0F0F0u);
    rig.StubPicture("games/roadtrip/typingcloud", 700, 260, 0xFFFFFFFFu);
}

// The first letter of a shortest drive from the car's node to `target`
// over the game's roads, by the letters the nodes show, through none of the
// `avoid` nodes; 0 when no road leads there or the car stands on it.
inline char NextLetter(const TolvaGames::KRoadTripGame& game, int target, const std::vector<int>& avoid = {})
{
    const auto& nodes = game.GetNodes();
    const int from = game.GetCarNode();
    if (from == target)
        return 0;
    std::vector<int> firstStep(nodes.size(), -1);
    std::vector<bool> seen(nodes.size(), false);
    for (int node : avoid) {
        if (node >= 0 && node < static_cast<int>(seen.size()) && node != target)
            seen[static_cast<size_t>(node)] = true;
    }
    std::queue<int> queue;
    seen[static_cast<size_t>(from)] = true;
    queue.push(from);
    while (!queue.empty()) {
        const int at = queue.front();
        queue.pop();
        const auto& node = nodes[static_cast<size_t>(at)];
        for (int k = 0; k < node->GetNeighborCount(); ++k) {
            const int next = node->GetNeighbor(k)->GetId() - 1;
            if (seen[static_cast<size_t>(next)])
                continue;
            seen[static_cast<size_t>(next)] = true;
            firstStep[static_cast<size_t>(next)] = at == from ? next : firstStep[static_cast<size_t>(at)];
            queue.push(next);
        }
    }
    const int step = firstStep[static_cast<size_t>(target)];
    return step < 0 ? 0 : nodes[static_cast<size_t>(step)]->GetLetter().CStr()[0];
}

// The nodes near the monsters: where each stands (the node nearest to it)
// and where it heads.
inline std::vector<int> MonsterNodes(const TolvaGames::KRoadTripGame& game)
{
    std::vector<int> near;
    for (int i = 0; i < 2; ++i) {
        const auto& monster = game.GetMonster(i);
        near.push_back(monster->m_node);
        int nearest = -1;
        float best = 1e9f;
        for (size_t n = 0; n < game.GetNodes().size(); ++n) {
            const float d = (game.GetNodes()[n]->GetPosition() - monster->GetPosition()).Length();
            if (d < best) {
                best = d;
                nearest = static_cast<int>(n);
            }
        }
        near.push_back(nearest);
    }
    return near;
}

// Drives the car to `target` with `type` (one character each), typing any
// cloud met on the way; false when the car cannot get there (lost, no road).
// With `wait`, the drive keeps clear of the monsters, and waits for them to
// move on when they block every road.
inline bool DriveTo(const TolvaGames::KRoadTripGame& game, int target, const std::function<void(char)>& type,
                    const std::function<void()>& wait = nullptr)
{
    for (int guard = 0; guard < 2000; ++guard) {
        if (game.IsLost())
            return false;
        if (game.GetCloud()->m_active) {
            type(game.GetCloudText().CStr()[game.GetCloudPosition()]);
            continue;
        }
        if (game.GetCarNode() == target)
            return true;
        const char letter = NextLetter(game, target, wait ? MonsterNodes(game) : std::vector<int>());
        if (letter != 0) {
            type(letter);
        } else if (wait) {
            wait();
        } else {
            return false;
        }
    }
    return false;
}

}  // namespace road_test
