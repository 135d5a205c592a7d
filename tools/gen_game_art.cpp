// gen_game_art: draws the pictures and animations of one game folder from
// its SVG sources and manifest (tools/game_art/game_art.h gives its format).
//
//   gen_game_art -o FOLDER MANIFEST ART_FOLDER [--sheet SHEET.png]
//
// FOLDER is the game's staged folder, ART_FOLDER holds the house style
// (style.txt). With --sheet, a contact sheet of everything drawn is written
// too, for review. A fault is reported as "file:line: message" and the exit
// status is 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/game_art/game_art.h"
#include "tools/keyboard_art/font_cache_leaks.h"

int main(int argc, char** argv)
{
    if ((argc != 5 && argc != 7) || std::strcmp(argv[1], "-o") != 0 ||
        (argc == 7 && std::strcmp(argv[5], "--sheet") != 0)) {
        std::fprintf(stderr, "usage: gen_game_art -o FOLDER MANIFEST ART_FOLDER [--sheet SHEET.png]\n");
        return 1;
    }
    std::string error;
    keyboard_art::ArtSet art;
    std::vector<game_art::Drawn> drawn;
    if (!art.Open(argv[4], error) || !game_art::DrawFolder(argv[3], art, argv[2], drawn, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (argc == 7) {
        std::error_code ignored;
        std::filesystem::create_directories(std::filesystem::path(argv[6]).parent_path(), ignored);
        platform::Surface sheet;
        game_art::ContactSheet(drawn, 160, sheet);
        if (!keyboard_art::WritePicture(sheet, argv[6], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
