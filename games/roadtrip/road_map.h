// The road trip's map: the map file (games/roadtrip/roadnodes.xml, plain or
// packed XML), the two passes that read it, the letters of the nodes, the
// places of the five items and the check that tells whether the game can run
// on a map.
//
// The file: every top-level "roadmap" element holds "node" elements; a node's
// values are the text of its child elements "id", "x", "y" and one
// "neighbor" (an id) per road leaving it. The id, x and y start at 0 once for
// the file, and a node that lacks one keeps the value of the node before it.
// The first pass makes the nodes; the second links them, each "neighbor"
// from the id read last (so a "neighbor" before the node's "id" leaves from
// the node before). Node i must have id i + 1.
//
// The draws of the platform's generator are part of the behaviour: a dot
// colour per node as it is made, then the letters node by node, then the
// item places.
//
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/shared_string.h"

namespace TolvaGames {

class KGame;
class KRoadItem;
class KRoadNode;

using TRoadNodeList = std::vector<std::shared_ptr<KRoadNode>>;

// The map file as the two passes read it.
struct TRoadMapFile {
    struct TNode {
        int id = 0;
        float x = 0.0f;
        float y = 0.0f;
    };
    struct TLink {
        int from = 0;  // ids as read
        int to = 0;
    };
    std::vector<TNode> nodes;  // the first pass
    std::vector<TLink> links;  // the second, in file order
};

// The start node indices of the car, and the range of the items' nodes.
inline constexpr int kRoadStarts[3] = {0, 152, 168};
inline constexpr int kRoadItemFirstNode = 10;
inline constexpr int kRoadItemLastNode = 149;
// The least node count the game runs on, and the node the second cloud parks
// on once typed (beyond any map the game draws from).
inline constexpr int kRoadMinNodes = 169;
inline constexpr int kRoadCloudParking = 1337;

// The items in the game's order: the card's animation and the marker.
struct TRoadItemArt {
    const char* card;
    const char* marker;
};
inline constexpr TRoadItemArt kRoadItems[5] = {
    {"games/roadtrip/gas.xml", "games/roadtrip/gaspowerup"},
    {"games/roadtrip/steer.xml", "games/roadtrip/steerpowerup"},
    {"games/roadtrip/oil.xml", "games/roadtrip/oilpowerup"},
    {"games/roadtrip/map.xml", "games/roadtrip/mappowerup"},
    {"games/roadtrip/burger.xml", "games/roadtrip/burgerpowerup"},
};
using TRoadItems = std::array<std::shared_ptr<KRoadItem>, 5>;
using TRoadItemNodes = std::array<int, 5>;

// The passes over the file; a file that does not read gives nothing.
std::vector<TRoadMapFile::TNode> ReadRoadNodes(const TSharedString& file);
std::vector<TRoadMapFile::TLink> ReadRoadLinks(const TSharedString& file);
TRoadMapFile ReadRoadMap(const TSharedString& file);

// The first pass: a node per node element, added to the game's objects and
// appended to `nodes`.
void LoadRoadNodes(KGame& game, const TSharedString& file, TRoadNodeList& nodes);
// The same over passes read before.
void MakeRoadNodes(KGame& game, const std::vector<TRoadMapFile::TNode>& read, TRoadNodeList& nodes);
void LinkRoadNodes(const std::vector<TRoadMapFile::TLink>& links, const TRoadNodeList& nodes);
// The second pass: the roads. A road from or to an id outside 1..N is left
// out, logged (the check refuses such a map).
void LoadRoadNeighbors(const TSharedString& file, const TRoadNodeList& nodes);
// A letter per node, in list order: a draw from a..z, drawn again while a
// neighbour or a neighbour's neighbour carries it.
void AssignNodeLetters(const TRoadNodeList& nodes);
// Five different node indices in 10..149, drawn again as a whole until they
// differ.
TRoadItemNodes DrawItemNodes();
// Draws the item nodes into `itemNodes` and lays the items there. A list too
// short for them places nothing.
void PlaceItems(KGame& game, const TRoadNodeList& nodes, const TRoadItems& items, TRoadItemNodes& itemNodes);

// What the check finds: a map with a refusal cannot be played; a warning is
// a fault of the map's making that the game survives.
enum class TRoadMapLevel { kRefused, kWarning };
struct TRoadMapProblem {
    TRoadMapLevel level;
    int node;  // the node index; -1 for the whole map
    std::string text;
};
std::vector<TRoadMapProblem> ValidateRoadMap(const TRoadMapFile& map);
bool IsRoadMapRefused(const std::vector<TRoadMapProblem>& problems);

}  // namespace TolvaGames
