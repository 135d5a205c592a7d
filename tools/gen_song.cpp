// gen_song: writes a game's song file from its readable source
// (tools/game_art/song.h gives both formats).
//
//   gen_song -o SONG.xml SOURCE
//   gen_song --review FOLDER SOURCE SOUNDS
//
// The endings' scores are looked for in sfx/ beside SOURCE. With --review,
// each melody is played from the notes' sounds in the folder SOUNDS into
// FOLDER/<melody>.wav, for listening to. A fault is
// reported as "file:line: message" and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "tools/game_art/song.h"
#include "tools/keyboard_art/svg_art.h"

namespace {

void Report(const std::string& error)
{
    std::fprintf(stderr, "%s\n", error.c_str());
}

}  // namespace

int main(int argc, char** argv)
{
    const bool review = argc == 5 && std::strcmp(argv[1], "--review") == 0;
    if (!review && (argc != 4 || std::strcmp(argv[1], "-o") != 0)) {
        std::fprintf(stderr, "usage: gen_song -o SONG.xml SOURCE\n       gen_song --review FOLDER SOURCE SOUNDS\n");
        return 1;
    }
    std::string text;
    std::string error;
    game_art::Song song;
    const std::string folder = std::filesystem::path(argv[3]).parent_path().string();
    std::error_code ignored;
    const std::filesystem::path output(argv[2]);
    std::filesystem::create_directories(review ? output : output.parent_path(), ignored);
    if (!keyboard_art::ReadFile(argv[3], text)) {
        error = std::string(argv[3]) + ": cannot be read";
    } else if (game_art::ParseSong(text, argv[3], folder.empty() ? "." : folder, song, error)) {
        bool written = true;
        if (!review)
            written = keyboard_art::WriteText(game_art::SongXml(song), argv[2], error);
        for (size_t m = 0; review && written && m < song.melodies.size(); ++m) {
            std::string wav;
            written = game_art::MelodyReview(song, song.melodies[m], argv[4], wav, error) &&
                      keyboard_art::WriteText(wav, (output / (song.melodies[m].name + ".wav")).string(), error);
        }
        if (written)
            return 0;
    }
    Report(error);
    return 1;
}
