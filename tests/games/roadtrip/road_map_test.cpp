// The road trip's map: the two reading passes over files written by the test
// (plain and packed), the check on one-fault variants of a clean grid, the
// letters over generated maps, the item places, and the shipped map.
#include "games/roadtrip/road_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/roadtrip/road_pieces.h"
#include "screens/app/markup_text.h"
#include "tests/games/roadtrip/road_trip_support.h"

using namespace TolvaGames;

namespace {

using game_test::GameRig;
using road_test::Grid;
using road_test::Map;

class RoadMapTest : public ::testing::Test {
protected:
    RoadMapTest()
    {
        // The stub art is set up before the game is added to the rig.
        road_test::StubRoadTripArt(rig);
        field = rig.AddGame<game_test::SceneGame>();
    }

    // The map written as games/roadtrip/test.xml and read through both
    // passes into the node list.
    TRoadNodeList Load(const std::string& bytes)
    {
        // The nodes are made first, as objects of the game; the second pass then links them within
        // that same list, so it needs the list the first pass filled.
        rig.screen.Write("games/roadtrip/test.xml", bytes);
        TRoadNodeList nodes;
        LoadRoadNodes(*field, "games/roadtrip/test.xml", nodes);
        LoadRoadNeighbors("games/roadtrip/test.xml", nodes);
        return nodes;
    }

    // Validates what is read back from the written file without making any nodes.
    std::vector<TRoadMapProblem> Check(const Map& map)
    {
        rig.screen.Write("games/roadtrip/check.xml", road_test::Xml(map));
        return ValidateRoadMap(ReadRoadMap("games/roadtrip/check.xml"));
    }

    static std::vector<int> LinkIds(const KRoadNode& node)
    {
        std::vector<int> ids;
        for (int i = 0; i < node.GetNeighborCount(); ++i)
            ids.push_back(node.GetNeighbor(i)->GetId());
        return ids;
    }

    // Every node's neighbours carry letters different from each other and
    // from the node's own.
    static void ExpectNeighboursApart(const TRoadNodeList& nodes)
    {
        for (const auto& node : nodes) {
            // The set starts with the node's own letter, so an insert that fails means a neighbour
            // repeats it or repeats another neighbour.
            std::set<std::string> seen{node->GetLetter().CStr()};
            for (int i = 0; i < node->GetNeighborCount(); ++i)
                EXPECT_TRUE(seen.insert(node->GetNeighbor(i)->GetLetter().CStr()).second)
                    << "node " << node->GetId() << " neighbour " << node->GetNeighbor(i)->GetId();
        }
    }

    GameRig rig;
    KGame* field = nullptr;
};

TEST_F(RoadMapTest, ReadsValuesFromElementTextInheritingWhatANodeLacks)
{
    // Only <node> children of a <roadmap> root count: the nodes nested in <junk> and under <other>
    // are skipped, and a second <roadmap> root is read too. A value a node lacks is carried over
    // from the node before it: x 200 reaches id 2, and y 310 reaches ids 3 and 4. An attribute on
    // <x> doesn't stop its text being read.
    const std::string xml =
        "<roadmap>"
        "<node><x>200</x><y>300.5</y><neighbor>2</neighbor></node>"  // no id: 0; the road leaves from id 0
        "<node><id>2</id><y>310</y><neighbor>3</neighbor><other>9</other></node>"        // x kept from before
        "<node><neighbor>1</neighbor><id>3</id><x>250</x><neighbor>2</neighbor></node>"  // first road from id 2
        "<junk><node><id>77</id></node></junk>"
        "</roadmap>"
        "<other><node><id>88</id></node></other>"
        "<roadmap><node><id>4</id><x attr=\"1\">260</x><neighbor>3</neighbor></node></roadmap>";
    for (const std::string& bytes : {xml, road_test::Packed(xml)}) {
        // The first four bytes tell the plain run from the packed run in a failure message.
        SCOPED_TRACE(bytes.substr(0, 4));
        const TRoadNodeList nodes = Load(bytes);
        ASSERT_EQ(nodes.size(), 4u);
        struct Expect {
            int id;
            float x, y;
            std::vector<int> links;
        } const expected[] = {
            {0, 200.0f, 300.5f, {}},
            {2, 200.0f, 310.0f, {3, 0}},  // the first node's id is 0
            {3, 250.0f, 310.0f, {2}},
            {4, 260.0f, 310.0f, {3}},
        };
        for (size_t i = 0; i < nodes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(nodes[i]->GetId(), expected[i].id);
            EXPECT_EQ(nodes[i]->GetPosition(), TVec2(expected[i].x, expected[i].y));
            EXPECT_EQ(LinkIds(*nodes[i]), expected[i].links);
        }
        // The road from id 0 is left out, logged.
        EXPECT_TRUE(rig.screen.rig.log.Has("the road from 0 to 2"));
        // Every node is in the game's objects.
        EXPECT_EQ(field->GetObjects().back(), nodes.back());
    }
}

TEST_F(RoadMapTest, AnUnreadableOrEmptyFileGivesNoNodes)
{
    for (const std::string& bytes :
         {std::string(), std::string("ZXML\x05\0\0\0", 8), std::string("<roadmap>"), std::string("not xml at all")}) {
        // An empty file, eight unreadable bytes, an unclosed root and text that isn't XML all give
        // an empty list instead of failing.
        EXPECT_TRUE(Load(bytes).empty());
    }
    TRoadNodeList nodes;
    LoadRoadNodes(*field, "games/roadtrip/missing.xml", nodes);
    LoadRoadNeighbors("games/roadtrip/missing.xml", nodes);
    EXPECT_TRUE(nodes.empty());
    // A missing file is one refusal for the whole map, shown by node -1.
    const std::vector<TRoadMapProblem> problems = ValidateRoadMap(ReadRoadMap("games/roadtrip/missing.xml"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].level, TRoadMapLevel::kRefused);
    EXPECT_EQ(problems[0].node, -1);
}

TEST_F(RoadMapTest, AFifthRoadIsRefusedAndTheLinksStayInRange)
{
    // In the 169-node grid, entries 84 to 86 already have four roads each. Ids are one more than
    // their index, so the log calls entry 84 "node 85".
    Map map = Grid();
    map[84].links.push_back(1);    // a fifth road
    map[85].links.push_back(170);  // beyond the map
    map[86].links.push_back(-3);
    const TRoadNodeList nodes = Load(road_test::Xml(map));
    ASSERT_EQ(nodes.size(), 169u);
    EXPECT_EQ(nodes[84]->GetNeighborCount(), 4);
    EXPECT_EQ(nodes[85]->GetNeighborCount(), 4);
    EXPECT_EQ(nodes[86]->GetNeighborCount(), 4);
    EXPECT_TRUE(rig.screen.rig.log.Has("node 85 has 4 roads already"));
    EXPECT_TRUE(rig.screen.rig.log.Has("the road from 86 to 170"));
    // A neighbour index out of range gives null instead of reading past the list.
    EXPECT_EQ(nodes[0]->GetNeighbor(4), nullptr);
    EXPECT_EQ(nodes[0]->GetNeighbor(-1), nullptr);
}

TEST_F(RoadMapTest, TheCheckRefusesWhatTheGameCannotRunOnAndWarnsOfFaults)
{
    // The clean grid gives no problems, so any problem below comes from the one change made in
    // that case.
    EXPECT_TRUE(Check(Grid()).empty());

    struct Case {
        const char* name;
        TRoadMapLevel level;
        int node;
        void (*make)(Map&);
    } const cases[] = {
        {"168 nodes", TRoadMapLevel::kRefused, -1,
         [](Map& m) {
             m.pop_back();
             for (auto& n : m)
                 n.links.erase(std::remove(n.links.begin(), n.links.end(), 169), n.links.end());
         }},
        {"id out of order", TRoadMapLevel::kRefused, 40, [](Map& m) { m[40].id = 40; }},
        {"no road", TRoadMapLevel::kRefused, 50, [](Map& m) { m[50].links.clear(); }},
        {"five roads", TRoadMapLevel::kRefused, 84, [](Map& m) { m[84].links.push_back(1); }},
        {"road to 0", TRoadMapLevel::kRefused, 14, [](Map& m) { m[14].links.push_back(0); }},
        {"road past the last id", TRoadMapLevel::kRefused, 13, [](Map& m) { m[13].links.push_back(170); }},
        {"x no number", TRoadMapLevel::kRefused, 60, [](Map& m) { m[60].x = std::nanf(""); }},
        {"y infinite", TRoadMapLevel::kRefused, 61, [](Map& m) { m[61].y = std::numeric_limits<float>::infinity(); }},
        {"one-way", TRoadMapLevel::kWarning, 0, [](Map& m) { m[1].links.pop_back(); }},
        {"self", TRoadMapLevel::kWarning, 1, [](Map& m) { m[1].links.push_back(2); }},
        {"twice", TRoadMapLevel::kWarning, 2, [](Map& m) { m[2].links.push_back(4); }},
        {"unreachable", TRoadMapLevel::kWarning, 12,
         [](Map& m) {
             m[11].links.erase(std::find(m[11].links.begin(), m[11].links.end(), 13));
             m[25].links.erase(std::find(m[25].links.begin(), m[25].links.end(), 13));
         }},
        {"off the screen", TRoadMapLevel::kWarning, 70, [](Map& m) { m[70].y = 800.0f; }},
        {"item column", TRoadMapLevel::kWarning, 71, [](Map& m) { m[71].x = 149.0f; }},
        {"countdown", TRoadMapLevel::kWarning, 72,
         [](Map& m) {
             // Wrong values for a position only warn; NaN or infinite coordinates refuse the map.
             m[72] = {915.0f, 630.0f, m[72].links};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map = Grid();
        c.make(map);
        const std::vector<TRoadMapProblem> problems = Check(map);
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(),
                                [&](const TRoadMapProblem& p) { return p.level == c.level && p.node == c.node; }));
        // Warnings alone never refuse a map; only a refusal does.
        EXPECT_EQ(IsRoadMapRefused(problems), c.level == TRoadMapLevel::kRefused);
    }

    // So many nodes that one is the second cloud's parking place.
    const std::vector<TRoadMapProblem> big = Check(Grid(6, 223));
    ASSERT_EQ(big.size(), 1u);
    EXPECT_EQ(big[0].level, TRoadMapLevel::kWarning);
    EXPECT_EQ(big[0].node, -1);
    EXPECT_TRUE(Check(Grid(6, 222)).empty());
}

// Two-way maps of 169 to 400 nodes with one to four roads each: a chain,
// then roads between random pairs with room.
Map RandomMap(std::mt19937& random, bool twoWay)
{
    // Node positions run 20 to a row, 30 px apart from (200, 40). Links hold 1-based ids (b + 1),
    // as the map files do.
    const int count = std::uniform_int_distribution<int>(169, 400)(random);
    Map map(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        map[static_cast<size_t>(i)] = {
            200.0f + static_cast<float>(i % 20) * 30.0f, 40.0f + static_cast<float>(i / 20) * 30.0f, {}};
    auto add = [&](int a, int b) {
        auto& from = map[static_cast<size_t>(a)].links;
        auto& to = map[static_cast<size_t>(b)].links;
        // A road is skipped if it would join a node to itself, if the source already has four
        // roads, or if it is already there. On two-way maps it is also skipped if the target is
        // full, so both ends always gain the road together.
        if (a == b || from.size() >= 4 || std::find(from.begin(), from.end(), b + 1) != from.end())
            return;
        if (twoWay && to.size() >= 4)
            return;
        from.push_back(b + 1);
        if (twoWay)
            to.push_back(a + 1);
    };
    for (int i = 0; i + 1 < count; ++i)
        add(i, i + 1);
    // A one-way map gets no back links, so this road closes the chain into a loop and every node
    // can still reach every other.
    if (!twoWay)
        add(count - 1, 0);
    std::uniform_int_distribution<int> any(0, count - 1);
    // This makes twice as many random attempts as there are nodes; attempts that are skipped add
    // nothing.
    for (int k = 0; k < count * 2; ++k)
        add(any(random), any(random));
    return map;
}

TEST_F(RoadMapTest, LettersKeepEveryNodesNeighboursApartOnTwoWayMaps)
{
    std::mt19937 random(96);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const Map map = RandomMap(random, true);
        // Seeding before Load fixes the draws taken while the nodes are made and then while they
        // are lettered.
        TPlatform::Get()->SeedRandom(static_cast<uint32_t>(round) + 11);
        const TRoadNodeList nodes = Load(road_test::Xml(map));
        AssignNodeLetters(nodes);
        for (const auto& node : nodes)
            EXPECT_NE(node->GetLetter(), TSharedString("b")) << node->GetId();
        ExpectNeighboursApart(nodes);
    }
    // One-way roads exclude less, yet the drawing ends too.
    for (int round = 0; round < 3; ++round) {
        const TRoadNodeList nodes = Load(road_test::Xml(RandomMap(random, false)));
        AssignNodeLetters(nodes);
        for (const auto& node : nodes)
            EXPECT_EQ(node->GetLetter().Length(), 1);
    }
}

TEST_F(RoadMapTest, TheGridsLettersComeInTheGeneratorsOrder)
{
    // The dots take one draw each while the nodes are made, then the letters
    // node by node.
    const TRoadNodeList nodes = Load(road_test::Xml(Grid()));
    AssignNodeLetters(nodes);
    std::string letters;
    for (const auto& node : nodes)
        letters += node->GetLetter().CStr();
    // Pins the exact sequence of letters, so any change in the number or order of draws during
    // loading or lettering changes this string.
    EXPECT_EQ(letters,
              "qmxearmqdrugeraqymfegawtjymzjriswvrsnlkkvnalxdnpywzmriydpytrxearcdhxneohvqinlseqaclxgzeajuzgzyewzckd"
              "wpkfkewfylathxyvlxlkxicygncjtuqjtrzfseyqkcgdziukjtzswamonychduqpnepwj");
}

TEST_F(RoadMapTest, ItemsLieOnFiveDifferentNodesDrawnAgainAsAWhole)
{
    TPlatform* platform = TPlatform::Get();
    // Each of 300 seeds must give five different nodes within the item range.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        platform->SeedRandom(seed);
        const TRoadItemNodes drawn = DrawItemNodes();
        std::set<int> distinct(drawn.begin(), drawn.end());
        EXPECT_EQ(distinct.size(), 5u) << seed;
        EXPECT_GE(*distinct.begin(), kRoadItemFirstNode);
        EXPECT_LE(*distinct.rbegin(), kRoadItemLastNode);
    }
    // A seed whose first five draws collide and whose next five differ.
    uint32_t seed = 1;
    std::vector<int> draws;
    for (;; ++seed) {
        platform->SeedRandom(seed);
        draws.clear();
        for (int i = 0; i < 10; ++i)
            draws.push_back(static_cast<int>(platform->Random() % 140) + 10);
        const std::set<int> first(draws.begin(), draws.begin() + 5);
        const std::set<int> next(draws.begin() + 5, draws.end());
        if (first.size() < 5 && next.size() == 5)
            break;
    }
    platform->SeedRandom(seed);
    const TRoadItemNodes drawn = DrawItemNodes();
    // DrawItemNodes must return the second five values. That shows a set with a clash is thrown
    // away and drawn again as a whole, not repaired one entry at a time. The search loop has no
    // upper bound.
    EXPECT_EQ(std::vector<int>(drawn.begin(), drawn.end()), std::vector<int>(draws.begin() + 5, draws.end())) << seed;
}

TEST_F(RoadMapTest, PlacedItemsOutlineTheirNodesLetters)
{
    const TRoadNodeList nodes = Load(road_test::Xml(Grid()));
    AssignNodeLetters(nodes);
    TRoadItems items;
    for (size_t i = 0; i < items.size(); ++i)
        items[i] = KRoadItem::Create(field, kRoadItems[i].card);
    TRoadItemNodes itemNodes{};
    PlaceItems(*field, nodes, items, itemNodes);
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& node = nodes[static_cast<size_t>(itemNodes[i])];
        EXPECT_EQ(items[i]->GetNode(), node);
        // The node's label must be its letter outlined, then escaped in every part except its
        // tags.
        EXPECT_EQ(node->GetLabel()->GetText(), EscapeMarkupExceptTags(KRoadItem::OutlinedLetter(node->GetLetter())));
    }
    // A list too short for the items places none.
    TRoadItems spare{KRoadItem::Create(field, kRoadItems[0].card)};
    TRoadItemNodes untouched{1, 2, 3, 4, 5};
    // With only 149 nodes, PlaceItems gives the item no node and leaves the index array as it was.
    PlaceItems(*field, TRoadNodeList(nodes.begin(), nodes.begin() + 149), spare, untouched);
    EXPECT_EQ(spare[0]->GetNode(), nullptr);
    EXPECT_EQ(untouched[0], 1);
}

TEST_F(RoadMapTest, TheShippedMapPassesTheCheckAndKeepsNeighboursApart)
{
    // Copies the map file that ships with the game into the rig, so the real data is checked.
    rig.screen.Stage({"games/roadtrip/roadnodes.xml"});
    const TRoadMapFile map = ReadRoadMap("games/roadtrip/roadnodes.xml");
    ASSERT_GE(map.nodes.size(), 169u);
    // Any problem, even a warning, fails the test.
    for (const TRoadMapProblem& problem : ValidateRoadMap(map))
        ADD_FAILURE() << problem.node << ": " << problem.text;
    // The letters must keep neighbours apart under each of three seeds, because each seed gives a
    // different drawing.
    for (uint32_t seed : {1u, 7u, 2026u}) {
        TPlatform::Get()->SeedRandom(seed);
        TRoadNodeList nodes;
        LoadRoadNodes(*field, "games/roadtrip/roadnodes.xml", nodes);
        LoadRoadNeighbors("games/roadtrip/roadnodes.xml", nodes);
        AssignNodeLetters(nodes);
        ExpectNeighboursApart(nodes);
    }
}

}  // namespace
