// Reads arbitrary bytes as the road trip's map file through both reading
// passes and the check. A map the check lets through must meet what the game
// relies on: enough nodes, ids in order, one to four roads each, all inside
// the map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "games/roadtrip/road_map.h"

using namespace TolvaGames;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string copy(reinterpret_cast<const char*>(data), size);
    RegisterMemoryFile("games/roadtrip/roadnodes.xml", copy.data(), static_cast<int>(copy.size()));
    const TRoadMapFile map = ReadRoadMap("games/roadtrip/roadnodes.xml");
    const std::vector<TRoadMapProblem> problems = ValidateRoadMap(map);
    for (const TRoadMapProblem& problem : problems) {
        if (problem.node < -1 || problem.node >= static_cast<int>(map.nodes.size()))
            std::abort();
    }
    if (IsRoadMapRefused(problems))
        return 0;
    const int count = static_cast<int>(map.nodes.size());
    if (count < kRoadMinNodes)
        std::abort();
    std::vector<int> roads(static_cast<size_t>(count), 0);
    for (const TRoadMapFile::TLink& link : map.links) {
        if (link.from < 1 || link.from > count || link.to < 1 || link.to > count)
            std::abort();
        ++roads[static_cast<size_t>(link.from - 1)];
    }
    for (int i = 0; i < count; ++i) {
        if (map.nodes[static_cast<size_t>(i)].id != i + 1 || roads[static_cast<size_t>(i)] < 1 ||
            roads[static_cast<size_t>(i)] > 4)
            std::abort();
    }
    return 0;
}
