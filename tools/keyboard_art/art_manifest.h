// The manifest of the named pictures drawn from the SVG templates: one row a
// staged file,
//
//   path | template | width height | name=value; name=value ...
//
// The values join the house style's for the template (a value of the row
// wins). A path ending in ".xml" is an animation: "frames=N" pictures side
// by side in an atlas of the same name ending in ".png", the template drawn
// once a frame with {frame} (0 to N-1) and {pulse} (0 at the first frame,
// rising to 1 halfway and back), and the XML sequence that the animated
// texture reads (every frame registered at its centre, or at "pivot=x y",
// the point a needle turns about, which the template reads as {pivot x} and
// {pivot y}; shown 60 ms apart by the default "DoAnim"). Lines starting with "#" and blank lines are
// comments. A fault is reported as "file:line: message".
#pragma once

#include <string>
#include <vector>

#include "tools/keyboard_art/svg_art.h"

namespace keyboard_art {

struct ManifestRow {
    std::string path;
    std::string templateName;
    int width = 0;
    int height = 0;
    Values values;
    int frames = 0;  // an animation's; 0 for a still picture
    int pivotX = 0;  // an animation's registration point
    int pivotY = 0;
    int line = 0;
};

bool ParseManifest(const std::string& text, const std::string& file, std::vector<ManifestRow>& rows,
                   std::string& error);

// Draws a row into `output` (an animation's atlas beside it).
bool DrawManifestRow(const ManifestRow& row, const ArtSet& art, const std::string& output, std::string& error);

}  // namespace keyboard_art
