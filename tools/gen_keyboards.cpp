// gen_keyboards: makes the on-screen keyboards' layout files, hands files and
// pictures from the keyboard table and the SVG templates, into the staged
// asset folder.
//
//   gen_keyboards --out STAGED KEYBOARDS.txt ART_FOLDER
//
// KEYBOARDS.txt is the table of keyboards (tools/keyboard_art/
// keyboard_source.h gives its format); ART_FOLDER holds style.txt and the
// templates (templates/*.svg). Every keyboard of the table is made; a file
// whose bytes would not change is left as it is. A fault is reported as
// "file:line: message" and the exit status is 1.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/keyboard_art/keyboard_build.h"

int main(int argc, char** argv)
{
    if (argc != 5 || std::strcmp(argv[1], "--out") != 0) {
        std::fprintf(stderr, "usage: gen_keyboards --out STAGED KEYBOARDS.txt ART_FOLDER\n");
        return 1;
    }
    std::string error;
    if (!keyboard_art::GenerateKeyboards(argv[3], argv[4], argv[2], error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    return 0;
}
