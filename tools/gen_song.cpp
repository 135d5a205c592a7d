// gen_song: writes a game's song file from its readable source
// (tools/game_art/song.h gives both formats).
//
//   gen_song -o SONG.xml SOURCE
//
// The endings' scores are looked for in sfx/ beside SOURCE. A fault is
// reported as "file:line: message" and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/game_art/song.h"
#include "tools/keyboard_art/svg_art.h"

int main(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "-o") != 0) {
        std::fprintf(stderr, "usage: gen_song -o SONG.xml SOURCE\n");
        return 1;
    }
    std::string text;
    std::string error;
    game_art::Song song;
    const std::string folder = std::filesystem::path(argv[3]).parent_path().string();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(argv[2]).parent_path(), ignored);
    if (!keyboard_art::ReadFile(argv[3], text)) {
        error = std::string(argv[3]) + ": cannot be read";
    } else if (game_art::ParseSong(text, argv[3], folder.empty() ? "." : folder, song, error) &&
               keyboard_art::WriteText(game_art::SongXml(song), argv[2], error)) {
        return 0;
    }
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
}
