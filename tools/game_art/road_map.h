// The road trip's map: a seeded generator of the graph of dots and roads
// the car drives on, the rules every map keeps, the map file the game reads
// (games/roadtrip/roadnodes.xml) and a reader of it, and the pictures of the
// roads (the screen's background) and of the map for review.
//
// Source (roadmap.txt), one "name value" a line ("#" starts a comment line):
//   seed N        the generator's seed
//   columns N     dots across and down, on a jittered grid between the item
//   rows N        column and the right edge, the top and bottom edges
//   drop N        percent of the grid's roads left out (the map stays joined)
//   diagonals N   percent of the blocks crossed by a diagonal road
// Map file: a "roadmap" element of "node" elements, each with "id" first (N
// on the N-th node), "x", "y" (the dot's centre on the 1024 x 768 screen)
// and a "neighbor" element per road leaving it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace game_art {

struct MapNode {
    double x = 0;
    double y = 0;
    std::vector<int> neighbours;  // ids, 1-based, clockwise from up
};

// Node i has id i + 1.
using RoadMap = std::vector<MapNode>;

struct MapSource {
    uint32_t seed = 0;
    int columns = 0;
    int rows = 0;
    int drop = 0;
    int diagonals = 0;
    int seedLine = 0;
};

// The start nodes (indices) the game puts the car on, and the ranges it
// draws items (10-149) and monsters and clouds (20-149) from.
inline constexpr int kMapStarts[] = {0, 152, 168};
inline constexpr int kFirstItemNode = 10;
inline constexpr int kFirstMonsterNode = 20;
inline constexpr int kLastRandomNode = 149;

bool ParseMapSource(const std::string& text, const std::string& file, MapSource& source, std::string& error);
// The map of a source; false with "file:line: message" naming the seed when
// the map breaks a rule.
bool GenerateRoadMap(const MapSource& source, const std::string& file, RoadMap& map, std::string& error);

// One rule a map keeps and how the map breaks it ("" when it keeps it).
struct MapRule {
    std::string name;
    std::string fault;
};
// Every rule, in a fixed order: "count", "links", "both ways", "connected",
// "crossing", "length", "nearest", "gap", "item column", "countdown",
// "edges", "starts", "spread".
std::vector<MapRule> CheckRoadMap(const RoadMap& map);

std::string RoadMapXml(const RoadMap& map);
// The tool's own reader of a map file: false with a message on a file that
// is no map (ids out of order or not first, a value that is no number).
bool ReadRoadMapXml(const std::string& text, RoadMap& map, std::string& error);

// Roads from node `from`: the fewest letters to each node (-1: unreachable).
std::vector<int> Letters(const RoadMap& map, int from);
// The fewest letters from `start` that visit every node of `stops`.
int ShortestTour(const RoadMap& map, int start, const std::vector<int>& stops);

// The roads picture (element "roads"): ground, the item column's and the
// countdown's panels, the roads; no words.
std::string RoadsSvg(const RoadMap& map, uint32_t seed);
// The same with every dot and a letter per node over it (element "review"),
// the letters given as the game gives them (seeded).
std::string ReviewSvg(const RoadMap& map, uint32_t seed);

}  // namespace game_art
