// The art of one game folder, drawn from its SVG sources by the rows of its
// manifest (art.txt beside the sources):
//
//   name.png | file.svg[#id] | width height [| name=value; ...]
//   name.xml | file.svg | width height | frames=ids; [reg=id | reg=x y];
//              [points=name:id ...]; [ms=N[,N...]]; [atlas=name.png]; ...
//
// A picture is the document drawn at width x height, or only its element
// `id`, where the document places it, at the document's own size (the
// picture is the top-left width x height of the document). An animation draws the element of
// each frame in a frame of width x height: "frames=a,b*3" is a once, then b
// three times. Its frames go into an atlas (by default "<name>_frames.png",
// rows of frames up to 1024 pixels wide, as
// every texture of the program is at most 1024 x 1024) and its sequence into the XML
// file: every frame registered at the centre of the element "reg" (or at
// "x y", which may lie off the frame: a frame drawn away from where its
// sprite stands; or at the frame's centre), its named points at the centres of their
// elements ("points=leftgun" is the element of that id), and a DoAnim that
// shows the frames once, "ms" apart (one time for all or one a frame), and
// rests on the last; "loop=N" shows them N times over before it rests;
// "play=0-4,6" makes DoAnim show only those frames (by index from 0, in that
// order), resting on the last of them, and leaves the others for the game to
// show by number. "crop=yes" keeps of each frame only the part where
// something is drawn, its registration and points moved with it, so that
// frames as large as the screen that draw little fit the atlas and still
// land where drawn. Other values fill the document's "{name}" marks beside
// the house style's; each frame also gets {frame} (from 0), {step} (from 0
// within its element's run) and {steps} (a picture: 0, 0 and 1). Faults are
// "file:line: message".
#pragma once

#include <string>
#include <vector>

#include "platform/raster_surface.h"
#include "tools/keyboard_art/svg_art.h"

namespace game_art {

struct Point {
    std::string name;
    std::string element;
};

struct Frame {
    std::string element;
    int step = 0;
    int steps = 1;
};

struct Row {
    std::string name;  // the staged file name
    std::string source;
    std::string element;  // a picture's element; empty: the whole document
    int width = 0;
    int height = 0;
    keyboard_art::Values values;
    std::vector<Frame> frames;  // empty for a picture
    std::vector<int> times;     // one per frame
    std::vector<int> play;      // the frames DoAnim shows, in order
    std::string registration;   // an element, or empty
    bool fixedRegistration = false;
    int regX = 0;
    int regY = 0;
    std::vector<Point> points;
    std::string atlas;
    int loops = 1;      // times DoAnim shows the frames
    bool crop = false;  // frames cut to what they draw
    int line = 0;

    bool IsAnimation() const { return !frames.empty(); }
};

bool ParseManifest(const std::string& text, const std::string& file, std::vector<Row>& rows, std::string& error);

// The files a row writes (an animation: the XML file, then its atlas).
std::vector<std::string> Outputs(const Row& row);

struct Drawn {
    std::string name;
    platform::Surface picture;  // a picture, or an animation's frames side by side
    int frames = 0;
};

// Draws every row of the manifest `manifest` (its sources beside it) into
// the folder `output`, with the house style of `art` (style.txt). Each
// drawing is handed back for a contact sheet.
bool DrawFolder(const std::string& manifest, const keyboard_art::ArtSet& art, const std::string& output,
                std::vector<Drawn>& drawn, std::string& error);

// The drawings side by side in rows (each scaled to at most `cell` pixels
// high; an animation's frames as a strip), on a light checked ground.
void ContactSheet(const std::vector<Drawn>& drawn, int cell, platform::Surface& sheet);

}  // namespace game_art
