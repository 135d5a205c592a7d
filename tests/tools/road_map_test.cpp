// The road trip's map: the staged map file, read by the map tool's own
// reader, keeps every rule, its items are reachable from every start and a
// tour over five items stays short; small maps that break one rule each,
// and sources whose seed makes such a map, are refused naming the rule.
#include "tools/game_art/road_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "tests/framework/file_test_support.h"

namespace {

game_art::RoadMap StagedMap()
{
    game_art::RoadMap map;
    std::string error;
    EXPECT_TRUE(game_art::ReadRoadMapXml(
        file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/games/roadtrip/roadnodes.xml"), map, error))
        << error;
    return map;
}

std::vector<std::string> Broken(const game_art::RoadMap& map)
{
    std::vector<std::string> names;
    for (const game_art::MapRule& rule : game_art::CheckRoadMap(map))
        if (!rule.fault.empty())
            names.push_back(rule.name);
    return names;
}

TEST(RoadMap, StagedMapKeepsEveryRule)
{
    const game_art::RoadMap map = StagedMap();
    const std::vector<std::string> rules = {"count",  "links",   "both ways", "connected",   "crossing",
                                            "length", "nearest", "gap",       "item column", "countdown",
                                            "edges",  "starts",  "spread"};
    const std::vector<game_art::MapRule> checked = game_art::CheckRoadMap(map);
    ASSERT_EQ(checked.size(), rules.size());
    for (size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(checked[i].name, rules[i]);
        EXPECT_EQ(checked[i].fault, "") << checked[i].name;
    }
    // Every item node can be reached from every start.
    for (const int start : game_art::kMapStarts) {
        const std::vector<int> letters = game_art::Letters(map, start);
        for (int node = game_art::kFirstItemNode; node <= game_art::kLastRandomNode; ++node)
            EXPECT_GT(letters[static_cast<size_t>(node)], 0) << "from " << start << " to " << node;
    }
}

// Five item nodes drawn as the game draws them (10 to 149, all five again
// when two are equal); the shortest tour over them from each start, at the
// 95th percentile of 1,000 draws, takes at most 60 letters.
TEST(RoadMap, ToursOverFiveItemsStayShort)
{
    const game_art::RoadMap map = StagedMap();
    ASSERT_GT(map.size(), 168u);
    std::mt19937 random(80);
    for (const int start : game_art::kMapStarts) {
        std::vector<int> tours;
        for (int draw = 0; draw < 1000; ++draw) {
            std::vector<int> items(5);
            do {
                for (int& item : items)
                    item = static_cast<int>(random() % 140) + game_art::kFirstItemNode;
                std::vector<int> sorted = items;
                std::sort(sorted.begin(), sorted.end());
                if (std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end())
                    break;
            } while (true);
            tours.push_back(game_art::ShortestTour(map, start, items));
        }
        std::sort(tours.begin(), tours.end());
        EXPECT_GT(tours.front(), 0);
        EXPECT_LE(tours[949], 60) << "from node " << start;
        RecordProperty("p95_from_" + std::to_string(start), tours[949]);
    }
}

game_art::RoadMap Nodes(std::vector<std::pair<double, double>> places, std::vector<std::vector<int>> links)
{
    game_art::RoadMap map;
    for (size_t i = 0; i < places.size(); ++i) {
        game_art::MapNode node;
        node.x = places[i].first;
        node.y = places[i].second;
        node.neighbours = links[i];
        map.push_back(node);
    }
    return map;
}

TEST(RoadMap, BrokenMapsAreRefusedWithTheirRule)
{
    const struct {
        const char* rule;
        game_art::RoadMap map;
    } cases[] = {
        {"crossing", Nodes({{300, 100}, {400, 200}, {300, 200}, {400, 100}}, {{2}, {1}, {4}, {3}})},
        {"length", Nodes({{300, 100}, {700, 100}}, {{2}, {1}})},
        {"both ways", Nodes({{300, 100}, {400, 100}, {500, 100}}, {{2}, {1, 3}, {}})},
        {"item column", Nodes({{100, 300}, {300, 300}}, {{2}, {1}})},
        {"countdown", Nodes({{915, 630}, {915, 500}}, {{2}, {1}})},
        {"edges", Nodes({{300, 10}, {300, 100}}, {{2}, {1}})},
        {"gap", Nodes({{300, 100}, {330, 100}}, {{2}, {1}})},
        {"links", Nodes({{300, 100}, {400, 100}}, {{2, 2}, {1}})},
        {"links", Nodes({{300, 100}, {400, 100}}, {{1, 2}, {1}})},
        {"connected", Nodes({{300, 100}, {400, 100}, {300, 300}, {400, 300}}, {{2}, {1}, {4}, {3}})},
        // A road that passes a nearer dot in its own direction.
        {"nearest", Nodes({{300, 100}, {380, 110}, {500, 100}}, {{3}, {}, {1}})},
        {"count", Nodes({{300, 100}, {400, 100}}, {{2}, {1}})},
    };
    for (const auto& c : cases) {
        const std::vector<std::string> broken = Broken(c.map);
        EXPECT_NE(std::find(broken.begin(), broken.end(), c.rule), broken.end()) << c.rule;
    }
    // The staged map with one node moved into the item column, or one road
    // made one-way, breaks that rule.
    game_art::RoadMap moved = StagedMap();
    moved[40].x = 120;
    std::vector<std::string> broken = Broken(moved);
    EXPECT_NE(std::find(broken.begin(), broken.end(), "item column"), broken.end());
    game_art::RoadMap oneWay = StagedMap();
    oneWay[40].neighbours.pop_back();
    broken = Broken(oneWay);
    EXPECT_NE(std::find(broken.begin(), broken.end(), "both ways"), broken.end());
}

TEST(RoadMap, SourcesThatBreakARuleStopNamingIt)
{
    const struct {
        const char* source;
        const char* fault;
    } cases[] = {
        // Dots too close across, too few in all.
        {"seed 5\ncolumns 30\nrows 12\n", "roadmap.txt:1: seed 5 makes a map that breaks \""},
        {"# few\nseed 6\ncolumns 10\nrows 10\n", "roadmap.txt:2: seed 6 makes a map that breaks \"count\""},
        {"seed 5\ncolumns 16\n", "roadmap.txt:2: no rows"},
        {"seed 5\ncolumns 16\nrows 12\nwidth 3\n", "roadmap.txt:4: \"width 3\""},
        {"seed 5\nseed 6\n", "roadmap.txt:2: seed given twice"},
        {"seed five\n", "roadmap.txt:1: a line is \"name value\""},
    };
    for (const auto& c : cases) {
        game_art::MapSource source;
        game_art::RoadMap map;
        std::string error;
        const bool made = game_art::ParseMapSource(c.source, "roadmap.txt", source, error) &&
                          game_art::GenerateRoadMap(source, "roadmap.txt", map, error);
        EXPECT_FALSE(made) << c.fault;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
}

TEST(RoadMap, ReaderRefusesFilesThatAreNoMap)
{
    const struct {
        const char* xml;
        const char* fault;
    } cases[] = {
        {"<roadmap><node><x>1</x><id>1</id></node></roadmap>", "node 1: its first element is not <id>1</id>"},
        {"<roadmap><node><id>2</id></node></roadmap>", "node 1: its first element is not <id>1</id>"},
        {"<roadmap><node><id>1</id><x>left</x></node></roadmap>", "node 1: \"x\" is no number"},
        {"<roadmap><node></node></roadmap>", "node 1: no id"},
        {"<map/>", "0 roadmap elements"},
    };
    for (const auto& c : cases) {
        game_art::RoadMap map;
        std::string error;
        EXPECT_FALSE(game_art::ReadRoadMapXml(c.xml, map, error)) << c.xml;
        EXPECT_NE(error.find(c.fault), std::string::npos) << error;
    }
    // What the tool writes reads back as it was.
    const game_art::RoadMap map = Nodes({{300.5, 100}, {400, 100}}, {{2}, {1}});
    game_art::RoadMap back;
    std::string error;
    ASSERT_TRUE(game_art::ReadRoadMapXml(game_art::RoadMapXml(map), back, error)) << error;
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].x, 300.5);
    EXPECT_EQ(back[1].neighbours, std::vector<int>{1});
}

}  // namespace
