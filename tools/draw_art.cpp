// draw_art: draws one named picture of the art manifest from its SVG
// template (an animation: its atlas and sequence).
//
//   draw_art -o OUTPUT MANIFEST ART_FOLDER PATH
//
// MANIFEST is assets/source/art/manifest.txt (tools/keyboard_art/
// art_manifest.h gives its format), ART_FOLDER holds style.txt and
// templates/ (and words.txt, the words of the pictures that carry text:
// tools/keyboard_art/art_words.h). PATH is the row's staged path. A fault is reported as
// "file:line: message" and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/keyboard_art/art_manifest.h"
#include "tools/keyboard_art/art_words.h"
#include "tools/keyboard_art/font_cache_leaks.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "%s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 6 || std::strcmp(argv[1], "-o") != 0)
        return Fail("usage: draw_art -o OUTPUT MANIFEST ART_FOLDER PATH");
    const std::string manifest = argv[3];
    std::ifstream in(manifest, std::ios::binary);
    if (!in)
        return Fail(manifest + ": cannot be read");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    std::vector<keyboard_art::ManifestRow> rows;
    if (!keyboard_art::ParseManifest(text.str(), manifest, rows, error))
        return Fail(error);
    keyboard_art::ArtSet art;
    if (!art.Open(argv[4], error))
        return Fail(error);
    for (keyboard_art::ManifestRow& row : rows) {
        if (row.path != argv[5])
            continue;
        if (row.values.count("words") != 0) {
            const std::string wordsFile = std::string(argv[4]) + "/words.txt";
            std::ifstream wordsIn(wordsFile, std::ios::binary);
            if (!wordsIn)
                return Fail(wordsFile + ": cannot be read");
            std::stringstream wordsText;
            wordsText << wordsIn.rdbuf();
            keyboard_art::WordTable words;
            if (!keyboard_art::ParseWords(wordsText.str(), wordsFile, words, error) ||
                !keyboard_art::ApplyWords(words, row.values, error))
                return Fail(manifest + ":" + std::to_string(row.line) + ": " + error);
        }
        if (!keyboard_art::DrawManifestRow(row, art, argv[2], error))
            return Fail(manifest + ":" + std::to_string(row.line) + ": " + error);
        return 0;
    }
    return Fail(manifest + ": no row for " + argv[5]);
}
