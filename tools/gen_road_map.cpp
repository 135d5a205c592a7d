// gen_road_map: makes the road trip's map from its source, seeded
// (tools/game_art/road_map.h gives the formats and the rules).
//
//   gen_road_map -o roadnodes.xml --svg ROADS.svg --review REVIEW.svg SOURCE
//
// Writes the map file, the SVG of its roads (the screen's background, drawn
// by the art tool) and the SVG of the roads with every dot and letter, for
// review. A source or seed whose map breaks a rule writes nothing: the fault
// is reported as "file:line: message" and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/game_art/road_map.h"
#include "tools/keyboard_art/svg_art.h"

int main(int argc, char** argv)
{
    if (argc != 8 || std::strcmp(argv[1], "-o") != 0 || std::strcmp(argv[3], "--svg") != 0 ||
        std::strcmp(argv[5], "--review") != 0) {
        std::fprintf(stderr, "usage: gen_road_map -o roadnodes.xml --svg ROADS.svg --review REVIEW.svg SOURCE\n");
        return 1;
    }
    const std::string sourceFile = argv[7];
    std::string text;
    std::string error;
    game_art::MapSource source;
    game_art::RoadMap map;
    if (!keyboard_art::ReadFile(sourceFile, text)) {
        error = sourceFile + ": cannot be read";
    } else if (game_art::ParseMapSource(text, sourceFile, source, error) &&
               game_art::GenerateRoadMap(source, sourceFile, map, error)) {
        std::error_code ignored;
        for (const char* path : {argv[2], argv[4], argv[6]})
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
        if (keyboard_art::WriteText(game_art::RoadMapXml(map), argv[2], error) &&
            keyboard_art::WriteText(game_art::RoadsSvg(map, source.seed), argv[4], error) &&
            keyboard_art::WriteText(game_art::ReviewSvg(map, source.seed), argv[6], error))
            return 0;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}
