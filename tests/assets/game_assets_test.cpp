// The games' staged art and sounds: every name a game loads resolves
// through the program's loaders and meets what the game expects of it
// (sizes, frames, clear places over labels and the contrast of the white
// labels drawn there); every sound decodes with our decoder, lasts as its
// kind should, is not silent, keeps below full scale, and a loop's seam is
// no rougher than its inside.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "framework/xml_node.h"
#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/sound/ogg_decoder.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/render/sprite_test_support.h"
#include "ui/animation_script_host.h"

namespace {

const std::string kStaged = TOLVA_ASSET_DIR;

struct Rect {
    int left, top, right, bottom;
};

// A picture a game loads: its size, where it must be clear (nothing drawn
// over what the game puts there), and where white or black labels stand on
// it.
struct Picture {
    const char* path;
    int width, height;
    std::vector<Rect> clear;
    std::vector<Rect> whiteLabels;
    std::vector<Rect> blackLabels = {};
};

const std::vector<Picture>& Pictures()
{
    static const std::vector<Picture> pictures = {
        // The pirate race: ships, waves, and the foreground drawn over the
        // ticker and labels (words per minute, countdown).
        {"games/pirate/pirateship", 180, 160, {}, {}},
        {"games/pirate/treasureship", 180, 160, {}, {}},
        {"games/pirate/vikingship", 180, 160, {}, {}},
        {"games/pirate/wave2", 1024, 768, {{0, 0, 1024, 340}}, {{42, 645, 186, 689}, {849, 634, 971, 706}}},
        {"games/pirate/wave3", 1024, 768, {{0, 0, 1024, 290}}, {}},
        {"games/pirate/foreground", 1024, 768, {{0, 0, 1024, 120}, {42, 645, 186, 689}, {849, 634, 971, 706}}, {}},
        {"games/pirate/foreground_es", 1024, 768, {{0, 0, 1024, 120}, {42, 645, 186, 689}, {849, 634, 971, 706}}, {}},
        {"games/pirate/background", 1024, 768, {}, {{0, 0, 1024, 110}}},
        {"games/pirate/preview", 240, 180, {}, {}},
        // The gumball lab.
        {"games/gumball/vials", 300, 220, {}, {}},
        {"games/gumball/redgumball", 90, 90, {}, {}},
        {"games/gumball/holes", 124, 338, {}, {}},
        {"games/gumball/win", 1024, 768, {}, {}},
        {"games/gumball/lose", 1024, 768, {}, {}},
        {"games/gumball/tubefkg", 640, 600, {}, {}},
        {"games/gumball/tubebkg", 640, 600, {}, {}},
        {"games/gumball/tubehalfball", 120, 64, {}, {}},
        {"games/gumball/background", 1024, 768, {}, {}},
        {"games/gumball/preview", 240, 180, {}, {}},
        {"games/gumball/hall", 540, 270, {}, {}},
        // The checkout: the till over the scan bar, the near side drawn at
        // (0, 488) with the bag's front (clear above it, where items drop in)
        // and the display under the word and typed labels (370-676 x
        // 531-616 on the screen), the groceries centred on the belt's line.
        {"games/checkout/counter", 1024, 768, {}, {}},
        {"games/checkout/scanbar", 40, 150, {}, {}},
        {"games/checkout/foreground", 1024, 280, {{0, 0, 220, 188}}, {{370, 43, 676, 128}}},
        {"games/checkout/win", 1024, 768, {}, {}},
        {"games/checkout/lose", 1024, 768, {}, {}},
        {"games/checkout/aspargus", 120, 100, {}, {}},
        {"games/checkout/bananas", 120, 100, {}, {}},
        {"games/checkout/bread", 120, 100, {}, {}},
        {"games/checkout/butter", 120, 100, {}, {}},
        {"games/checkout/candy_sudwuds", 120, 100, {}, {}},
        {"games/checkout/candybox", 120, 100, {}, {}},
        {"games/checkout/cauliflower", 120, 100, {}, {}},
        {"games/checkout/detergent", 120, 100, {}, {}},
        {"games/checkout/chicken", 120, 100, {}, {}},
        {"games/checkout/fish", 120, 100, {}, {}},
        {"games/checkout/flipflops", 120, 100, {}, {}},
        {"games/checkout/hotdog", 120, 100, {}, {}},
        {"games/checkout/magazine", 120, 100, {}, {}},
        {"games/checkout/milk", 120, 100, {}, {}},
        {"games/checkout/muffins", 120, 100, {}, {}},
        {"games/checkout/pies", 120, 100, {}, {}},
        {"games/checkout/pizza", 120, 100, {}, {}},
        {"games/checkout/potatoes", 120, 100, {}, {}},
        {"games/checkout/sunflowers", 120, 100, {}, {}},
        {"games/checkout/waterbottles", 120, 100, {}, {}},
        {"games/checkout/background", 1024, 768, {}, {}},
        {"games/checkout/preview", 240, 180, {}, {}},
        // The chameleon's branch: the leaves, over everything, stay clear of
        // the head, the front ants and the snail's path.
        {"games/chameleon/chamBody", 1024, 768, {}, {}},
        {"games/chameleon/leaf", 1024, 288, {{120, 0, 700, 100}, {290, 0, 700, 220}}, {}},
        {"games/chameleon/background", 1024, 768, {}, {}},
        {"games/chameleon/preview", 540, 270, {}, {}},
        // The undersea sing-along: the signs centred on (109, 665) and
        // (913, 665) under the game's black score (its whole rectangle) and
        // countdown (the line of its digits).
        {"games/undersea/score", 160, 120, {}, {}, {{23, 40, 140, 107}}},
        {"games/undersea/score_es", 160, 120, {}, {}, {{23, 40, 140, 107}}},
        {"games/undersea/time", 160, 120, {}, {}, {{16, 46, 138, 94}}},
        {"games/undersea/time_es", 160, 120, {}, {}, {{16, 46, 138, 94}}},
        {"games/undersea/background", 1024, 768, {}, {}},
        {"games/undersea/preview", 240, 180, {}, {}},
        {"games/undersea/hall", 540, 270, {}, {}},
        {"games/undersea/left_arrow", 64, 64, {}, {}},
        {"games/undersea/left_arrow_pressed", 64, 64, {}, {}},
        {"games/undersea/left_arrow_over", 64, 64, {}, {}},
        {"games/undersea/right_arrow", 64, 64, {}, {}},
        {"games/undersea/right_arrow_pressed", 64, 64, {}, {}},
        {"games/undersea/right_arrow_over", 64, 64, {}, {}},
        // The space game: the control panel, centred at (512, 602), is clear
        // above its console where the junk flies, and dark under the green
        // and white labels (words per minute, its unit, the health) and the
        // ticker.
        {"games/spacejunk/blueplanet", 240, 240, {}, {}},
        {"games/spacejunk/greenplanet", 240, 240, {}, {}},
        {"games/spacejunk/orangeplanet", 240, 240, {}, {}},
        {"games/spacejunk/asteroid01", 100, 100, {}, {}},
        {"games/spacejunk/asteroid02", 100, 100, {}, {}},
        {"games/spacejunk/sat01", 120, 120, {}, {}},
        {"games/spacejunk/sat02", 120, 120, {}, {}},
        {"games/spacejunk/sat03", 120, 120, {}, {}},
        {"games/spacejunk/sat04", 120, 120, {}, {}},
        {"games/spacejunk/greenfull.png", 18, 40, {}, {}},
        {"games/spacejunk/yellowfull.png", 18, 40, {}, {}},
        {"games/spacejunk/redfull.png", 18, 40, {}, {}},
        {"games/spacejunk/greenempty", 18, 40, {}, {}},
        {"games/spacejunk/yellowempty", 18, 40, {}, {}},
        {"games/spacejunk/redempty", 18, 40, {}, {}},
        {"games/spacejunk/controlPanel.png",
         1024,
         332,
         {{0, 0, 1024, 95}},
         {{88, 211, 150, 251}, {82, 251, 152, 289}, {285, 221, 755, 279}, {853, 229, 921, 257}}},
        {"games/spacejunk/background", 1024, 768, {}, {}},
        {"games/spacejunk/preview", 240, 180, {}, {}},
        // Ride the wave: the jet ski, centred at (512, 584), is dark under
        // the ticker and the countdown; its spray leaves them clear.
        {"games/wave/jetski", 640, 368, {}, {{63, 235, 583, 285}, {252, 324, 392, 368}}},
        {"games/wave/splash01", 640, 368, {{63, 235, 583, 285}, {252, 324, 392, 368}}, {}},
        {"games/wave/splash02", 640, 368, {{63, 235, 583, 285}, {252, 324, 392, 368}}, {}},
        {"games/wave/splash03", 640, 368, {{63, 235, 583, 285}, {252, 324, 392, 368}}, {}},
        {"games/wave/dialacc", 82, 82, {}, {}},
        {"games/wave/dialwpm", 82, 82, {}, {}},
        {"games/wave/dialwpm_es", 82, 82, {}, {}},
        {"games/wave/needle", 12, 76, {}, {}},
        {"games/wave/rockbstacle", 200, 160, {}, {}},
        {"games/wave/splat", 220, 220, {}, {}},
        {"games/wave/sinking_jetski_01", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_02", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_03", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_04", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_05", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_06", 840, 368, {}, {}},
        {"games/wave/sinking_jetski_07", 840, 368, {}, {}},
        {"games/wave/finish_line_01", 1024, 768, {}, {}},
        {"games/wave/finish_line_02", 1024, 768, {}, {}},
        {"games/wave/finish_line_03", 1024, 768, {}, {}},
        {"games/wave/finish_line_04", 1024, 768, {}, {}},
        {"games/wave/finish_line_05", 1024, 768, {}, {}},
        {"games/wave/finish_line_06", 1024, 768, {}, {}},
        {"games/wave/finish_line_07", 1024, 768, {}, {}},
        {"games/wave/finish_line_08", 1024, 768, {}, {}},
        {"games/wave/finish_line_09", 1024, 768, {}, {}},
        {"games/wave/finish_line_10", 1024, 768, {}, {}},
        {"games/wave/finish_line_11", 1024, 768, {}, {}},
        {"games/wave/background", 1024, 768, {}, {}},
        {"games/wave/preview", 240, 180, {}, {}},
        {"games/wave/hall", 540, 270, {}, {}},
        // The road race: the road is light where the good-job label is
        // drawn; the dashboard over it leaves the windscreen clear and is
        // dark under the ticker.
        {"games/roadrace/road01", 1024, 768, {}, {}, {{285, 132, 685, 228}}},
        {"games/roadrace/road02", 1024, 768, {}, {}, {{285, 132, 685, 228}}},
        {"games/roadrace/dashboard", 1024, 768, {{175, 36, 850, 395}}, {{200, 555, 720, 605}}},
        {"games/roadrace/dialacc", 164, 164, {}, {}},
        {"games/roadrace/dialwpm", 164, 164, {}, {}},
        {"games/roadrace/dialwpm_es", 164, 164, {}, {}},
        {"games/roadrace/needle", 18, 150, {}, {}},
        {"games/roadrace/signback", 160, 240, {}, {}},
        {"games/roadrace/signbuckle", 160, 240, {}, {}},
        {"games/roadrace/signpass", 160, 240, {}, {}},
        {"games/roadrace/signspeed", 160, 240, {}, {}},
        {"games/roadrace/bugsplat1", 120, 120, {}, {}},
        {"games/roadrace/bugsplat2", 120, 120, {}, {}},
        {"games/roadrace/background", 1024, 768, {}, {}},
        {"games/roadrace/preview", 240, 180, {}, {}},
        // The far-off voyage: a black letter on every tile; the clouds' strips
        // meet with no cloud cut at their ends; the dials' covers leave the
        // needles' travel clear.
        {"games/faroff/lettertile", 46, 54, {}, {}, {{8, 8, 38, 46}}},
        {"games/faroff/clouds1", 1024, 300, {{0, 0, 24, 300}, {1000, 0, 1024, 300}}, {}},
        {"games/faroff/clouds2", 1024, 300, {{0, 0, 24, 300}, {1000, 0, 1024, 300}}, {}},
        {"games/faroff/western", 1024, 220, {}, {}},
        {"games/faroff/east1", 1024, 260, {}, {}},
        {"games/faroff/east2", 720, 150, {}, {}},
        {"games/faroff/dialbkg", 120, 120, {}, {}},
        {"games/faroff/dialneedle", 80, 14, {}, {}},
        {"games/faroff/dialfrg", 120, 120, {{26, 18, 94, 102}}, {}},
        {"games/faroff/dial2bkg", 140, 110, {}, {}},
        {"games/faroff/dial2needle", 100, 18, {}, {}},
        {"games/faroff/dial2frg", 140, 110, {{28, 14, 126, 96}}, {}},
        {"games/faroff/background", 1024, 768, {}, {}},
        {"games/faroff/preview", 540, 270, {}, {}},
        // The penguin race: the iceberg's word in a 167 x 40 box 10 px below
        // its middle; the speed sign under the black words-per-minute labels.
        {"games/penguin/iceberg", 260, 170, {}, {}, {{48, 76, 212, 114}}},
        {"games/penguin/background", 1024, 768, {}, {}, {{142, 112, 226, 165}}},
        {"games/penguin/preview", 540, 270, {}, {}},
        // The road trip: a node's black letter on its dot; the markers and the
        // cloud on the map leave the node's dot and letter clear; the cloud
        // at the screen's middle is white under the ticker.
        {"games/roadtrip/yellow", 32, 32, {}, {}, {{8, 8, 24, 24}}},
        {"games/roadtrip/white", 32, 32, {}, {}, {{8, 8, 24, 24}}},
        {"games/roadtrip/pink", 32, 32, {}, {}, {{8, 8, 24, 24}}},
        {"games/roadtrip/green", 32, 32, {}, {}, {{8, 8, 24, 24}}},
        {"games/roadtrip/blue", 32, 32, {}, {}, {{8, 8, 24, 24}}},
        {"games/roadtrip/gaspowerup", 56, 56, {{20, 20, 36, 36}}, {}},
        {"games/roadtrip/steerpowerup", 56, 56, {{20, 20, 36, 36}}, {}},
        {"games/roadtrip/oilpowerup", 56, 56, {{20, 20, 36, 36}}, {}},
        {"games/roadtrip/mappowerup", 56, 56, {{20, 20, 36, 36}}, {}},
        {"games/roadtrip/burgerpowerup", 56, 56, {{20, 20, 36, 36}}, {}},
        {"games/roadtrip/goodcloud", 76, 60, {{28, 20, 48, 40}}, {}},
        {"games/roadtrip/typingcloud", 700, 260, {}, {}, {{78, 71, 598, 121}}},
        {"games/roadtrip/preview", 540, 270, {}, {}},
        // The rock slide: a white letter on every rock, however it turns; the
        // score on the sign of the background or of its Spanish cover; the
        // foreground leaves the climber clear above the bushes.
        {"games/rockslide/rock1", 64, 64, {}, {{14, 14, 50, 50}}},
        {"games/rockslide/rock2", 64, 64, {}, {{14, 14, 50, 50}}},
        {"games/rockslide/rock3", 64, 64, {}, {{14, 14, 50, 50}}},
        {"games/rockslide/score_es", 220, 140, {}, {}, {{34, 39, 167, 82}}},
        {"games/rockslide/foreground", 1024, 186, {{840, 0, 940, 100}}, {}},
        {"games/rockslide/background", 1024, 768, {}, {}, {{709, 87, 841, 130}}},
        // The catering game: a tray's white word in a 167 x 40 box round its
        // middle; the clock's white time on the dining room's wall (the
        // menu's coloured course names are below).
        {"games/catering/purple", 300, 100, {}, {{67, 30, 233, 70}}},
        {"games/catering/gold", 300, 100, {}, {{67, 30, 233, 70}}},
        {"games/catering/green", 300, 100, {}, {{67, 30, 233, 70}}},
        {"games/catering/aqua", 300, 100, {}, {{67, 30, 233, 70}}},
        {"games/catering/pink", 300, 100, {}, {{67, 30, 233, 70}}},
        {"games/catering/cover", 670, 500, {}, {}},
        {"games/catering/mess", 600, 400, {}, {}},
        {"games/catering/pizza", 200, 160, {}, {}},
        {"games/catering/salmon", 200, 160, {}, {}},
        {"games/catering/sandwich", 200, 160, {}, {}},
        {"games/catering/ham", 200, 160, {}, {}},
        {"games/catering/tomatoes", 200, 160, {}, {}},
        {"games/catering/shrimp", 200, 160, {}, {}},
        {"games/catering/mushrooms", 200, 160, {}, {}},
        {"games/catering/cheese", 200, 160, {}, {}},
        {"games/catering/grapes", 200, 160, {}, {}},
        {"games/catering/cheesecake", 200, 160, {}, {}},
        {"games/catering/sundae", 200, 160, {}, {}},
        {"games/catering/cake", 200, 160, {}, {}},
        {"games/catering/saladtom", 200, 160, {}, {}},
        {"games/catering/saladmush", 200, 160, {}, {}},
        {"games/catering/saladshri", 200, 160, {}, {}},
        {"games/catering/saladegg", 200, 160, {}, {}},
        {"games/catering/soda", 200, 160, {}, {}},
        {"games/catering/smoothie", 200, 160, {}, {}},
        {"games/catering/rootbeer", 200, 160, {}, {}},
        {"games/catering/drink", 200, 160, {}, {}},
        {"games/catering/martini", 200, 160, {}, {}},
        {"games/catering/background", 1024, 768, {}, {{804, 395, 956, 446}}},
        // The creature lab: a strand's white word in a 167 x 25 box 50 px
        // below its middle; the timer's and errors' white labels on the
        // lab's wall (the chart's green part names are below).
        {"games/creature/dnapurple", 200, 150, {}, {{18, 114, 182, 136}}},
        {"games/creature/dnagold", 200, 150, {}, {{18, 114, 182, 136}}},
        {"games/creature/dnagreen", 200, 150, {}, {{18, 114, 182, 136}}},
        {"games/creature/dnaaqua", 200, 150, {}, {{18, 114, 182, 136}}},
        {"games/creature/dnapink", 200, 150, {}, {{18, 114, 182, 136}}},
        {"games/creature/rabbithead", 220, 200, {}, {}},
        {"games/creature/rabbitbody", 240, 160, {}, {}},
        {"games/creature/rabbittail", 260, 160, {}, {}},
        {"games/creature/rabbitflegs", 320, 360, {}, {}},
        {"games/creature/rabbitblegs", 200, 220, {}, {}},
        {"games/creature/bearhead", 220, 200, {}, {}},
        {"games/creature/bearbody", 240, 160, {}, {}},
        {"games/creature/beartail", 260, 160, {}, {}},
        {"games/creature/bearflegs", 320, 360, {}, {}},
        {"games/creature/bearblegs", 200, 220, {}, {}},
        {"games/creature/fishhead", 220, 200, {}, {}},
        {"games/creature/fishbody", 240, 160, {}, {}},
        {"games/creature/fishtail", 260, 160, {}, {}},
        {"games/creature/fishflegs", 320, 360, {}, {}},
        {"games/creature/fishblegs", 200, 220, {}, {}},
        {"games/creature/parrothead", 220, 200, {}, {}},
        {"games/creature/parrotbody", 240, 160, {}, {}},
        {"games/creature/parrottail", 260, 160, {}, {}},
        {"games/creature/parrotflegs", 320, 360, {}, {}},
        {"games/creature/parrotblegs", 200, 220, {}, {}},
        {"games/creature/chamhead", 220, 200, {}, {}},
        {"games/creature/chambody", 240, 160, {}, {}},
        {"games/creature/chamtail", 260, 160, {}, {}},
        {"games/creature/chamflegs", 320, 360, {}, {}},
        {"games/creature/chamblegs", 200, 220, {}, {}},
        {"games/creature/charthead", 170, 120, {}, {}},
        {"games/creature/chartbody", 170, 120, {}, {}},
        {"games/creature/charttail", 170, 120, {}, {}},
        {"games/creature/chartflegs", 170, 120, {}, {}},
        {"games/creature/chartblegs", 170, 120, {}, {}},
        {"games/creature/chartoutline", 170, 120, {}, {}},
        {"games/creature/frontleglabel", 200, 100, {}, {}},
        {"games/creature/finishscreen", 960, 524, {}, {}},
        {"games/creature/background", 1024, 768, {}, {{843, 521, 1000, 543}}},
        {"games/creature/timebar", 58, 194, {}, {}},
        {"games/creature/errorbar", 58, 194, {}, {}},
        {"games/creature/preview", 540, 270, {}, {}},
        // The shark race: the cockpit clear over the radar band and the
        // window, the ticker on its dark screen; the radar's dark well
        // under the countdown (centred at 515, 20) and the words a minute.
        {"games/shark/foreground", 1024, 768, {{0, 0, 1024, 102}, {560, 330, 960, 600}}, {{265, 658, 735, 716}}},
        {"games/shark/radar", 1024, 108, {}, {{454, 0, 576, 40}, {482, 61, 535, 103}}},
        {"games/shark/radarsharkside", 64, 28, {}, {}},
        {"games/shark/radarsharkfront", 200, 160, {}, {}},
        {"games/shark/shrimp", 120, 104, {}, {}},
        {"games/shark/seahorsesplat", 120, 110, {}, {}},
        {"games/shark/seahorse", 96, 140, {}, {}},
        {"games/shark/shark01", 200, 372, {}, {}},
        {"games/shark/shark02", 200, 372, {}, {}},
        {"games/shark/shark03", 200, 372, {}, {}},
        {"games/shark/shark04", 200, 372, {}, {}},
        {"games/shark/shark05", 200, 372, {}, {}},
        {"games/shark/SharkAttack_lose_01", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_02", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_03", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_04", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_05", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_lose_06", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_01", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_02", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_03", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_04", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_05", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_06", 1024, 768, {}, {}},
        {"games/shark/SharkAttack_win_07", 1024, 768, {}, {}},
        {"games/shark/wateranimation01", 800, 448, {}, {}},
        {"games/shark/wateranimation02", 800, 448, {}, {}},
        {"games/shark/wateranimation03", 800, 448, {}, {}},
        {"games/shark/wateranimation04", 800, 448, {}, {}},
        {"games/shark/background", 1024, 768, {}, {}},
        {"games/shark/preview", 540, 270, {}, {}},
    };
    return pictures;
}

// An animation a game loads: at least `frames` frames of one size, the
// registration point when given (`anyPoint` otherwise), the frame held
// longest (`heldFrame` shown `heldMs` or more), a last frame left empty,
// the first `frames` frames all different (a game that shows single frames
// for what happens),
// every frame shown `frameMs` (when given), named points on every frame.
// A cropped animation's frames are parts of one width x height frame,
// each registered to land where it was drawn in it.
constexpr int kAnyPoint = -100000;
struct Animation {
    const char* path;
    int frames, width, height;
    int regX = kAnyPoint, regY = kAnyPoint;
    int heldFrame = -1, heldMs = 0;
    bool emptyLast = false;
    int frameMs = 0;
    std::vector<const char*> points = {};
    bool cropped = false;
    bool distinct = false;
    int unplayed = -1;  // a frame DoAnim leaves out (the game shows it)
};

const std::vector<Animation>& Animations()
{
    static const std::vector<Animation> animations = {
        // The gumball lab: a gumball's letter box is centred 5 px up and
        // left of its registration point; the puff, placed at the screen's
        // origin, falls over the vials and ends empty; the balls, at the
        // origin too, fall down their stretches of the tube.
        {"games/gumball/gumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/redgumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/bluegumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/yellowgumball.xml", 1, 100, 100, 55, 55},
        {"games/gumball/ball1.xml", 6, 464, 224, -403, 10, 5, 40},
        {"games/gumball/ball2.xml", 6, 464, 224, -403, -150, 5, 40},
        {"games/gumball/ball3.xml", 1, 464, 224, -403, -310},
        {"games/gumball/paint.xml", 1, 160, 160},
        {"games/gumball/redbubbles.xml", 1, 60, 120},
        {"games/gumball/bluebubbles.xml", 1, 60, 120},
        {"games/gumball/yellowbubbles.xml", 1, 60, 120},
        {"games/gumball/puff.xml", 2, 300, 220, -7, -402, -1, 0, true},
        // The chameleon's branch: an ant's frame 5 is its flung pose, left out
        // of its steps; head and eye are registered onto the body; the
        // snail's foot stands on the ground.
        {"games/chameleon/ant.xml", 7, 136, 150, 12, 6, -1, 0, false, 0, {}, false, false, 5},
        {"games/chameleon/cham.xml", 2, 200, 140, -120, -440},
        {"games/chameleon/cham_eye.xml", 5, 40, 40, -158, -470},
        {"games/chameleon/snail.xml", 2, 300, 130, 20, 105},
        // The undersea singers, centred on their place: frame 0 at rest, 1
        // for a right key, 2 for a wrong one. The crab dances and rests.
        {"games/undersea/tug.xml", 3, 320, 280, 160, 140, -1, 0, false, 0, {}, false, true},
        {"games/undersea/sealion.xml", 3, 320, 280, 160, 140, -1, 0, false, 0, {}, false, true},
        {"games/undersea/shark.xml", 3, 320, 280, 160, 140, -1, 0, false, 0, {}, false, true},
        {"games/undersea/starfish.xml", 3, 320, 280, 160, 140, -1, 0, false, 0, {}, false, true},
        {"games/undersea/crab.xml", 2, 200, 160, 100, 80},
        // The space game: the ship turns about (128, 128) of its frames
        // (frame 0 at rest, 3 turning), the explosion takes a second; the
        // guns' muzzles on every frame of both.
        {"games/spacejunk/ship.xml", 4, 256, 256, 0, 0, -1, 0, false, 0, {"leftgun", "rightgun"}},
        {"games/spacejunk/exp.xml", 10, 200, 200, 0, 0, -1, 0, false, 100, {"leftgun", "rightgun"}},
        // Ride the wave: the rider ahead bobs through the whole race; the
        // warning blinks for the second before the jet ski sinks.
        {"games/wave/jetskier.xml", 4, 200, 200, 100, 100},
        {"games/wave/warning.xml", 7, 180, 150, 90, 75, -1, 0, false, 140},
        // The road race: the car ahead drives through the race; the fly-over
        // stands at the screen's origin, 60 ms a frame.
        {"games/roadrace/car.xml", 4, 240, 160, 120, 80},
        {"games/roadrace/plane1.xml", 8, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane2.xml", 6, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane3.xml", 8, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane4.xml", 6, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane5.xml", 8, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane6.xml", 6, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        {"games/roadrace/plane7.xml", 10, 1024, 768, kAnyPoint, kAnyPoint, -1, 0, false, 60, {}, true},
        // The far-off voyage: the airship turns its propeller, sputtering or
        // not, and the sea and the vessels move, for the whole voyage; the
        // splash rests on its last frame, where the game ends.
        {"games/faroff/blimp.xml", 4, 240, 140, 120, 70},
        {"games/faroff/sputter.xml", 4, 240, 140, 120, 70},
        {"games/faroff/splash.xml", 10, 250, 250, 130, 130},
        {"games/faroff/ocean.xml", 4, 1024, 100, 0, 0},
        {"games/faroff/norman.xml", 6, 180, 140, 90, 70},
        {"games/faroff/tallship.xml", 6, 220, 180, 110, 90},
        {"games/faroff/steamboat.xml", 6, 220, 150, 110, 75},
        // The penguin race: the hop takes the game's 0.84 s, the leap 0.96 s;
        // the floe's break-up ends empty (its resting frame); the parts of
        // the fall, placed at (-35, 55), show the screen from (0, 440), 60 ms
        // a frame.
        {"games/penguin/jump.xml", 7, 140, 160, 70, 80, -1, 0, false, 120},
        {"games/penguin/start.xml", 8, 240, 300, 120, 150, -1, 0, false, 120},
        {"games/penguin/dive.xml", 12, 300, 240, 150, 150},
        {"games/penguin/win1.xml", 9, 200, 200, 100, 100, -1, 0, false, 140},
        {"games/penguin/win2.xml", 9, 200, 200, 100, 100},
        {"games/penguin/berg.xml", 8, 320, 220, 160, 110, -1, 0, true},
        {"games/penguin/fin.xml", 4, 140, 80, 70, 40},
        {"games/penguin/seal.xml", 9, 180, 140, 90, 70},
        {"games/penguin/idle.xml", 8, 100, 120, 50, 60},
        {"games/penguin/clap.xml", 7, 100, 120, 50, 60},
        {"games/penguin/fail1.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail2.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail3.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail4.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail5.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail6.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail7.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail8.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        {"games/penguin/fail9.xml", 6, 400, 300, -35, -385, -1, 0, false, 60},
        // The road trip: an item's card still to find (frame 0) and found
        // (frame 1); the smog monsters puff through the longest countdown.
        {"games/roadtrip/gas.xml", 2, 120, 80, 60, 40, -1, 0, false, 0, {}, false, true},
        {"games/roadtrip/steer.xml", 2, 120, 80, 60, 40, -1, 0, false, 0, {}, false, true},
        {"games/roadtrip/oil.xml", 2, 120, 80, 60, 40, -1, 0, false, 0, {}, false, true},
        {"games/roadtrip/map.xml", 2, 120, 80, 60, 40, -1, 0, false, 0, {}, false, true},
        {"games/roadtrip/burger.xml", 2, 120, 80, 60, 40, -1, 0, false, 0, {}, false, true},
        {"games/roadtrip/car.xml", 1, 64, 40, 32, 20},
        {"games/roadtrip/smog1.xml", 6, 72, 72, 36, 36},
        {"games/roadtrip/smog2.xml", 6, 72, 72, 36, 36},
        // The rock slide: a step of the climb for each word; the climb onto
        // the top ends 40 px above the climber's place.
        {"games/rockslide/climb.xml", 4, 120, 160, 60, 80, -1, 0, false, 50},
        {"games/rockslide/fall.xml", 8, 160, 160, 80, 80},
        {"games/rockslide/mount.xml", 9, 160, 260, 80, 190},
        {"games/rockslide/goat.xml", 6, 140, 120, 70, 60},
        // The bubble dance: a pop ends on an empty frame (a popped bubble is
        // still drawn); the platform is dark (frame 0) or lit (frame 1); each
        // dance, light and star comes back to rest.
        {"games/bubble/blue.xml", 6, 80, 80, 40, 40, -1, 0, true, 50},
        {"games/bubble/green.xml", 6, 80, 80, 40, 40, -1, 0, true, 50},
        {"games/bubble/red.xml", 6, 80, 80, 40, 40, -1, 0, true, 50},
        {"games/bubble/yellow.xml", 6, 80, 80, 40, 40, -1, 0, true, 50},
        {"games/bubble/platform.xml", 2, 360, 70, 180, 35, -1, 0, false, 0, {}, false, true},
        {"games/bubble/dance1.xml", 8, 160, 180, 80, 90},
        {"games/bubble/dance2.xml", 8, 160, 180, 80, 90},
        {"games/bubble/dance3.xml", 8, 160, 180, 80, 90},
        {"games/bubble/lightsleft.xml", 8, 240, 180, 120, 40},
        {"games/bubble/lightsright.xml", 8, 240, 180, 120, 40},
        {"games/bubble/topstar.xml", 5, 140, 140, 70, 70},
        {"games/bubble/leftstar.xml", 5, 140, 140, 70, 70},
        {"games/bubble/starright.xml", 5, 140, 140, 70, 70},
        // The shark race's swimmers: any number of frames, resting on the
        // last.
        {"games/shark/ray.xml", 1, 210, 150},
        {"games/shark/whale.xml", 1, 350, 224},
        {"games/shark/school.xml", 1, 280, 160},
    };
    return animations;
}

// A sound a game loads: an effect, a looping track, a theme played once
// (which lasts as long as the game's race, `seconds`, and ends in silence)
// or a jingle played once, again on every key (under 2 s, ending in
// silence).
enum class Kind { kEffect, kLoop, kTheme, kJingle };
struct Sound {
    const char* path;
    Kind kind;
    double seconds = 0;
};

const std::vector<Sound>& Sounds()
{
    static const std::vector<Sound> sounds = {
        {"games/pirate/sfx/losing 1.ogg", Kind::kEffect},        {"games/pirate/sfx/start the race.ogg", Kind::kEffect},
        {"games/pirate/sfx/you lose.ogg", Kind::kEffect},        {"games/pirate/sfx/you win.ogg", Kind::kEffect},
        {"games/pirate/sfx/error.ogg", Kind::kEffect},           {"games/pirate/sfx/keystroke.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 1.ogg", Kind::kEffect},       {"games/pirate/sfx/ambient 2.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 3.ogg", Kind::kEffect},       {"games/pirate/sfx/winning 1.ogg", Kind::kEffect},
        {"games/pirate/sfx/winning 2.ogg", Kind::kEffect},       {"games/pirate/sfx/winning 3.ogg", Kind::kEffect},
        {"games/pirate/sfx/Pirate_music_loop.ogg", Kind::kLoop}, {"games/gumball/sfx/error.ogg", Kind::kEffect},
        {"games/gumball/sfx/start whistle.ogg", Kind::kEffect},  {"games/gumball/sfx/Spray.ogg", Kind::kEffect},
        {"games/gumball/sfx/lab_spin.ogg", Kind::kEffect},       {"games/gumball/sfx/Gumballtheme.ogg", Kind::kLoop},
        // The checkout.
        {"games/checkout/sfx/checkouttheme.ogg", Kind::kLoop},
        {"games/checkout/sfx/into bag.ogg", Kind::kEffect},
        {"games/checkout/sfx/throw away.ogg", Kind::kEffect},
        {"games/checkout/sfx/Checkoutwin.ogg", Kind::kEffect},
        // The chameleon's branch.
        {"games/chameleon/sfx/slurp.ogg", Kind::kEffect},
        {"games/chameleon/sfx/ant yell 1.ogg", Kind::kEffect},
        {"games/chameleon/sfx/ant yell 2.ogg", Kind::kEffect},
        {"games/chameleon/sfx/ant yell 3.ogg", Kind::kEffect},
        {"games/chameleon/sfx/ant yell 4.ogg", Kind::kEffect},
        {"games/chameleon/sfx/ant yell 5.ogg", Kind::kEffect},
        // The undersea song's endings; its notes are checked with the song.
        {"games/undersea/sfx/tug_done.ogg", Kind::kJingle},
        {"games/undersea/sfx/sealion_done.ogg", Kind::kJingle},
        {"games/undersea/sfx/shark_done.ogg", Kind::kJingle},
        {"games/undersea/sfx/starfish_done.ogg", Kind::kJingle},
        // The space game.
        {"games/spacejunk/sfx/explode.ogg", Kind::kEffect},
        {"games/spacejunk/sfx/shoot explode.ogg", Kind::kEffect},
        {"games/spacejunk/sfx/zoom away.ogg", Kind::kEffect},
        {"games/spacejunk/sfx/spin ship.ogg", Kind::kEffect},
        // Ride the wave.
        {"games/wave/sfx/splat.ogg", Kind::kEffect},
        {"games/wave/sfx/speed away.ogg", Kind::kEffect},
        {"games/wave/sfx/Ride the wave loop.ogg", Kind::kLoop},
        // The road race: its theme plays once over the race.
        {"games/roadrace/sfx/splat.ogg", Kind::kEffect},
        {"games/roadrace/sfx/Auto_Engine_Rev.ogg", Kind::kEffect},
        {"games/roadrace/sfx/racetheme.ogg", Kind::kTheme, 100},
        // The far-off voyage: the vessels' engines and the three levels' tune.
        {"games/faroff/sfx/ship 1.ogg", Kind::kLoop},
        {"games/faroff/sfx/ship 2.ogg", Kind::kLoop},
        {"games/faroff/sfx/ship 3(steam).ogg", Kind::kLoop},
        {"games/faroff/sfx/beginner music.ogg", Kind::kLoop},
        {"games/faroff/sfx/intermediate music.ogg", Kind::kLoop},
        {"games/faroff/sfx/advanced music.ogg", Kind::kLoop},
        // The penguin race.
        {"games/penguin/sfx/Penguin splash.ogg", Kind::kEffect},
        {"games/penguin/sfx/iceberg smash.ogg", Kind::kEffect},
        {"games/penguin/sfx/pengieeye.ogg", Kind::kEffect},
        {"games/penguin/sfx/penguin jump.ogg", Kind::kEffect},
        // The road trip.
        {"games/roadtrip/sfx/Found Item.ogg", Kind::kEffect},
        {"games/roadtrip/sfx/Smog Monster.ogg", Kind::kEffect},
        {"games/roadtrip/sfx/wrong letter.ogg", Kind::kEffect},
        {"games/roadtrip/sfx/RoadTrip_Loop.ogg", Kind::kLoop},
        // The rock slide.
        {"games/rockslide/sfx/correct.ogg", Kind::kEffect},
        {"games/rockslide/sfx/error.ogg", Kind::kEffect},
        {"games/rockslide/sfx/Lose.ogg", Kind::kEffect},
        {"games/rockslide/sfx/win.ogg", Kind::kEffect},
        {"games/rockslide/sfx/rock lands.ogg", Kind::kEffect},
        // The bubble dance (its music is one of the program's tracks).
        {"games/bubble/sfx/negative 1.ogg", Kind::kEffect},
        {"games/bubble/sfx/negative 2.ogg", Kind::kEffect},
        {"games/bubble/sfx/negative 3.ogg", Kind::kEffect},
        {"games/bubble/sfx/positive 1.ogg", Kind::kEffect},
        {"games/bubble/sfx/positive 2.ogg", Kind::kEffect},
        // The catering game.
        {"games/catering/sfx/Incorrect letter.ogg", Kind::kEffect},
        {"games/catering/sfx/course complete.ogg", Kind::kEffect},
        {"games/catering/sfx/word complete.ogg", Kind::kEffect},
        {"games/catering/sfx/meal complete.ogg", Kind::kEffect},
        {"games/catering/sfx/Cateringloop.ogg", Kind::kLoop},
        // The creature lab.
        {"games/creature/sfx/error.ogg", Kind::kEffect},
        {"games/creature/sfx/word complete.ogg", Kind::kEffect},
        {"games/creature/sfx/animal part complete.ogg", Kind::kEffect},
        {"games/creature/sfx/Bear.ogg", Kind::kEffect},
        {"games/creature/sfx/chameleon.ogg", Kind::kEffect},
        {"games/creature/sfx/Parrot.ogg", Kind::kEffect},
        {"games/creature/sfx/Fish.ogg", Kind::kEffect},
        {"games/creature/sfx/bunny.ogg", Kind::kEffect},
        {"games/creature/sfx/Dnagame.ogg", Kind::kLoop},
        // The shark race.
        {"games/shark/sfx/splat.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark Lose.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark swim by.ogg", Kind::kEffect},
        {"games/shark/sfx/fish swim by.ogg", Kind::kEffect},
        {"games/shark/sfx/Shark win.ogg", Kind::kEffect},
        {"games/shark/sfx/shark theme.ogg", Kind::kTheme, 150},
    };
    return sounds;
}

// A staged PNG's pixels as 0xAARRGGBB words.
bool ReadPng(const std::string& path, int& width, int& height, std::vector<uint32_t>& pixels)
{
    const std::string bytes = file_test::ReadBytes(kStaged + "/" + path);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    pixels.assign(static_cast<size_t>(width) * height, 0);
    return png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) != 0;
}

double Luminance(uint32_t pixel)
{
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel((pixel >> 16) & 0xFF) + 0.7152 * channel((pixel >> 8) & 0xFF) +
           0.0722 * channel(pixel & 0xFF);
}

TEST(GameAssets, PicturesLoadAndKeepTheirPlacesClear)
{
    sprite_test::PlatformRig rig(64, 64);
    for (const Picture& picture : Pictures()) {
        SCOPED_TRACE(picture.path);
        // A name with ".png" in it is the file's name.
        const std::string path = picture.path;
        const std::string file = path.find(".png") == std::string::npos ? path + ".png" : path;
        rig.files.Add(file, file_test::ReadBytes(kStaged + "/" + file));
        auto texture = TTexture::Get(picture.path);
        ASSERT_TRUE(texture) << "does not load";
        EXPECT_EQ(texture->GetWidth(), static_cast<uint32_t>(picture.width));
        EXPECT_EQ(texture->GetHeight(), static_cast<uint32_t>(picture.height));

        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(file, width, height, pixels));
        auto each = [&](const Rect& r, auto check) {
            for (int y = r.top; y < std::min(r.bottom, height); ++y)
                for (int x = r.left; x < std::min(r.right, width); ++x)
                    if (!check(pixels[static_cast<size_t>(y) * width + x]))
                        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ")";
            return ::testing::AssertionSuccess();
        };
        for (const Rect& r : picture.clear)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 0; })) << "must be clear";
        for (const Rect& r : picture.whiteLabels)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 255 && 1.05 / (Luminance(p) + 0.05) >= 4.5; }))
                << "white labels need a contrast of 4.5:1";
        for (const Rect& r : picture.blackLabels)
            EXPECT_TRUE(each(r, [](uint32_t p) { return (p >> 24) == 255 && (Luminance(p) + 0.05) / 0.05 >= 4.5; }))
                << "black labels need a contrast of 4.5:1";
    }
}

// Places of a picture over what the game draws beneath it, which must show
// through (at most `maxAlpha` opaque), and coloured labels with the ground
// they stand on.
struct SeeThrough {
    const char* path;
    Rect rect;
    int maxAlpha;
};
struct LabelGround {
    const char* path;
    Rect rect;
    uint32_t colour;  // 0xRRGGBB
};

const std::vector<SeeThrough>& SeeThroughs()
{
    static const std::vector<SeeThrough> places = {
        // The checkout's scanner glass, over the sweeping scan bar.
        {"games/checkout/counter", {500, 272, 740, 300}, 160},
    };
    return places;
}

const std::vector<LabelGround>& LabelGrounds()
{
    static const std::vector<LabelGround> grounds = {
        // The checkout's green word label on the till's display.
        {"games/checkout/foreground", {370, 43, 676, 82}, 0x00FF00},
        // The catering menu's course names, each in its colour.
        {"games/catering/background", {757, 115, 995, 140}, 0xFFFF49},
        {"games/catering/background", {757, 160, 995, 185}, 0xCF00FF},
        {"games/catering/background", {757, 205, 995, 230}, 0x43EB16},
        {"games/catering/background", {757, 250, 995, 275}, 0xFF0000},
        {"games/catering/background", {757, 295, 995, 320}, 0x00FFFF},
        // The creature chart's green part names round the chart.
        {"games/creature/background", {743, 619, 787, 637}, 0x00FF00},
        {"games/creature/background", {841, 598, 880, 612}, 0x00FF00},
        {"games/creature/background", {946, 661, 994, 679}, 0x00FF00},
        {"games/creature/background", {945, 700, 997, 745}, 0x00FF00},
        {"games/creature/background", {746, 708, 785, 744}, 0x00FF00},
        // The lab results' green title and the animals' names (round their
        // middles: the names are short), the front legs' at both places.
        {"games/creature/finishscreen", {20, 24, 300, 100}, 0x00FF00},
        {"games/creature/finishscreen", {114, 405, 214, 425}, 0x00FF00},
        {"games/creature/finishscreen", {354, 66, 454, 86}, 0x00FF00},
        {"games/creature/finishscreen", {798, 110, 898, 130}, 0x00FF00},
        {"games/creature/finishscreen", {781, 370, 881, 390}, 0x00FF00},
        {"games/creature/finishscreen", {588, 100, 688, 120}, 0x00FF00},
        {"games/creature/finishscreen", {569, 493, 669, 513}, 0x00FF00},
    };
    return grounds;
}

TEST(GameAssets, LabelsAndWhatLiesBeneathShowThrough)
{
    auto pixelsOf = [](const char* path, int& width, int& height, std::vector<uint32_t>& pixels) {
        return ReadPng(std::string(path) + ".png", width, height, pixels);
    };
    for (const SeeThrough& place : SeeThroughs()) {
        SCOPED_TRACE(place.path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(pixelsOf(place.path, width, height, pixels));
        int opaque = 0;
        for (int y = place.rect.top; y < std::min(place.rect.bottom, height); ++y)
            for (int x = place.rect.left; x < std::min(place.rect.right, width); ++x)
                opaque += static_cast<int>(pixels[static_cast<size_t>(y) * width + x] >> 24) > place.maxAlpha;
        EXPECT_EQ(opaque, 0) << "pixels too opaque to see through";
    }
    for (const LabelGround& ground : LabelGrounds()) {
        SCOPED_TRACE(ground.path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(pixelsOf(ground.path, width, height, pixels));
        const double label = Luminance(0xFF000000u | ground.colour);
        int faint = 0;
        for (int y = ground.rect.top; y < std::min(ground.rect.bottom, height); ++y)
            for (int x = ground.rect.left; x < std::min(ground.rect.right, width); ++x) {
                const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                const double l = Luminance(p);
                faint += (p >> 24) != 255 || (std::max(l, label) + 0.05) / (std::min(l, label) + 0.05) < 4.5;
            }
        EXPECT_EQ(faint, 0) << "the label needs a contrast of 4.5:1";
    }
}

// A staged animation and its atlas put in the rig's files: the atlas's path
// (empty when the file names none).
std::string AddStagedAnimation(sprite_test::PlatformRig& rig, const std::string& path)
{
    const std::string xml = file_test::ReadBytes(kStaged + "/" + path);
    rig.files.Add(path, xml);
    const size_t name = xml.find("<img name=\"");
    if (name == std::string::npos)
        return std::string();
    const std::string atlas =
        path.substr(0, path.rfind('/') + 1) + xml.substr(name + 11, xml.find('"', name + 11) - name - 11);
    rig.files.Add(atlas, file_test::ReadBytes(kStaged + "/" + atlas));
    return atlas;
}

TEST(GameAssets, AnimationsLoadAndRestOnTheirLastFrame)
{
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const Animation& animation : Animations()) {
        SCOPED_TRACE(animation.path);
        const std::string atlas = AddStagedAnimation(rig, animation.path);
        ASSERT_FALSE(atlas.empty());
        EXPECT_FALSE(file_test::ReadBytes(kStaged + "/" + atlas).empty()) << atlas;
        EXPECT_NE(atlas.substr(0, atlas.size() - 4) + ".xml", std::string(animation.path));

        auto texture = TAnimatedTexture::Get(animation.path, "", "");
        ASSERT_TRUE(texture) << "does not load";
        const int count = texture->GetFrameCount();
        EXPECT_GE(count, animation.frames);
        for (int f = 0; f < count; ++f) {
            int32_t w = 0, h = 0, x = 0, y = 0;
            texture->GetFrameSize(f, w, h);
            texture->GetFrameRegistration(f, x, y);
            if (animation.cropped) {
                // At the sprite's place (0, 0) the part lies inside the frame.
                EXPECT_TRUE(x <= 0 && y <= 0 && w - x <= animation.width && h - y <= animation.height)
                    << "frame " << f << ": " << w << " x " << h << " at (" << -x << ", " << -y << ")";
            } else {
                EXPECT_EQ(w, animation.width) << f;
                EXPECT_EQ(h, animation.height) << f;
            }
            if (animation.regX != kAnyPoint) {
                EXPECT_EQ(x, animation.regX) << f;
                EXPECT_EQ(y, animation.regY) << f;
            }
            for (const char* point : animation.points)
                EXPECT_TRUE(texture->GetFramePoint(f, point, x, y)) << point << " on frame " << f;
        }
        int atlasWidth = 0, atlasHeight = 0;
        std::vector<uint32_t> atlasPixels;
        ASSERT_TRUE(ReadPng(atlas, atlasWidth, atlasHeight, atlasPixels));
        const std::vector<TAnimationFrame>& frames = texture->GetAnimation().frames;
        auto framePixels = [&](const TAnimationFrame& frame) {
            std::vector<uint32_t> pixels;
            for (int y = frame.y; y < std::min(frame.y + frame.h, atlasHeight); ++y)
                for (int x = frame.x; x < std::min(frame.x + frame.w, atlasWidth); ++x)
                    pixels.push_back(atlasPixels[static_cast<size_t>(y) * atlasWidth + x]);
            return pixels;
        };
        if (animation.emptyLast) {
            const std::vector<uint32_t> last = framePixels(frames.back());
            EXPECT_TRUE(std::all_of(last.begin(), last.end(), [](uint32_t p) { return (p >> 24) == 0; }))
                << "the last frame is empty";
        }
        if (animation.distinct) {
            for (int f = 0; f < animation.frames && f < count; ++f)
                for (int g = f + 1; g < animation.frames && g < count; ++g)
                    EXPECT_NE(framePixels(frames[static_cast<size_t>(f)]), framePixels(frames[static_cast<size_t>(g)]))
                        << "frames " << f << " and " << g << " look the same";
        }

        // DoAnim shows every frame once and stays on the last.
        auto sprite = TAnimatedSprite::Create(0);
        sprite->SetTexture(texture);
        sprite->Play("DoAnim");
        std::vector<int> shown(static_cast<size_t>(count), 0);
        // (Looping animations run for a whole race.)
        for (int ms = 0; ms < 240000 && sprite->IsPlaying(0); ++ms) {
            ++shown[static_cast<size_t>(sprite->GetCurrentFrame())];
            rig.Advance(1);
        }
        EXPECT_FALSE(sprite->IsPlaying(0));
        EXPECT_EQ(sprite->GetCurrentFrame(), count - 1) << "rests on the last frame";
        for (int f = 0; f < count; ++f) {
            if (f == animation.unplayed)
                EXPECT_EQ(shown[static_cast<size_t>(f)], 0) << "frame " << f << " is the game's to show";
            else
                EXPECT_GT(shown[static_cast<size_t>(f)], 0) << "frame " << f << " never shown";
        }
        if (animation.heldFrame >= 0) {
            EXPECT_GE(shown[static_cast<size_t>(animation.heldFrame)], animation.heldMs);
        }
        // The last frame rests; every other one shows its time.
        for (int f = 0; animation.frameMs > 0 && f + 1 < count; ++f)
            EXPECT_EQ(shown[static_cast<size_t>(f)], animation.frameMs) << "frame " << f;
        sprite->Die();
    }
    SetAnimationScriptFactory(nullptr);
}

// Letters drawn in black on an animation's frames: the box (from the
// registration point) where the game centres them is opaque and light enough
// for a contrast of 4.5:1 on every frame the letter is shown with; the frame
// shown without a letter (`bare`) has no such ground there, and frames from
// `lettered` on (the game hides the letter) are not looked at.
struct LetterBox {
    const char* path;
    Rect box;  // from the registration point, inset to where glyphs fall
    int bare = -1;
    int lettered = 1000;
};

TEST(GameAssets, BlackLettersStandOnCalmGround)
{
    // An ant's letter: a 73 x 82 box whose top-left corner is the
    // registration point (centred 36.5, 41 from it), inset 6 px.
    const LetterBox boxes[] = {
        {"games/chameleon/ant.xml", {6, 6, 67, 76}, 5},
        // A bubble's 50 x 50 letter box round its middle, on frame 0 (its
        // pop hides the letter).
        {"games/bubble/blue.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/green.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/red.xml", {-22, -22, 22, 22}, -1, 1},
        {"games/bubble/yellow.xml", {-22, -22, 22, 22}, -1, 1},
    };
    sprite_test::PlatformRig rig(64, 64);
    for (const LetterBox& row : boxes) {
        SCOPED_TRACE(row.path);
        const std::string atlas = AddStagedAnimation(rig, row.path);
        auto texture = TAnimatedTexture::Get(row.path, "", "");
        ASSERT_TRUE(texture);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(atlas, width, height, pixels));
        for (int f = 0; f < std::min(texture->GetFrameCount(), row.lettered); ++f) {
            const TAnimationFrame& frame = texture->GetAnimation().frames[static_cast<size_t>(f)];
            int32_t regX = 0, regY = 0;
            texture->GetFrameRegistration(f, regX, regY);
            int calm = 0, total = 0;
            for (int y = regY + row.box.top; y < regY + row.box.bottom; ++y)
                for (int x = regX + row.box.left; x < regX + row.box.right; ++x) {
                    ASSERT_TRUE(x >= 0 && y >= 0 && x < frame.w && y < frame.h) << "the box leaves frame " << f;
                    const uint32_t p = pixels[static_cast<size_t>(frame.y + y) * width + frame.x + x];
                    ++total;
                    calm += (p >> 24) == 255 && (Luminance(p) + 0.05) / 0.05 >= 4.5;
                }
            if (f == row.bare)
                EXPECT_LT(calm, total / 2) << "frame " << f << " is shown without a letter";
            else
                EXPECT_EQ(calm, total) << "frame " << f << ": black letters need a light, opaque ground";
        }
    }
}

// The eye's looks: frames 0 to 4 are five different pictures.
TEST(GameAssets, TheChameleonsEyeHasFiveLooks)
{
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    ASSERT_TRUE(ReadPng("games/chameleon/cham_eye_frames.png", width, height, pixels));
    ASSERT_GE(width, 5 * 40);
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b) {
            bool same = true;
            for (int y = 0; y < 40 && same; ++y)
                for (int x = 0; x < 40 && same; ++x)
                    same = pixels[static_cast<size_t>(y) * width + a * 40 + x] ==
                           pixels[static_cast<size_t>(y) * width + b * 40 + x];
            EXPECT_FALSE(same) << "looks " << a << " and " << b;
        }
}

// A dial: its face, the needle turned over it. The needle stands upright
// with its pivot 3 px below its middle, placed on the face's middle: the
// face is drawn round its middle, with the hub there, and the needle is
// widest at its pivot (its hub).
struct Dial {
    const char* face;
    const char* needle;
};

const std::vector<Dial>& Dials()
{
    static const std::vector<Dial> dials = {
        {"games/wave/dialacc", "games/wave/needle"},
        {"games/wave/dialwpm", "games/wave/needle"},
        {"games/wave/dialwpm_es", "games/wave/needle"},
        {"games/roadrace/dialacc", "games/roadrace/needle"},
        {"games/roadrace/dialwpm", "games/roadrace/needle"},
        {"games/roadrace/dialwpm_es", "games/roadrace/needle"},
    };
    return dials;
}

TEST(GameAssets, DialHubsLieUnderTheNeedlesPivots)
{
    for (const Dial& dial : Dials()) {
        SCOPED_TRACE(dial.face);
        int width = 0, height = 0;
        std::vector<uint32_t> face;
        ASSERT_TRUE(ReadPng(std::string(dial.face) + ".png", width, height, face));
        int left = width, top = height, right = -1, bottom = -1;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if ((face[static_cast<size_t>(y) * width + x] >> 24) != 0) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        EXPECT_NEAR((left + right + 1) / 2.0, width / 2.0, 1.0) << "the face is centred";
        EXPECT_NEAR((top + bottom + 1) / 2.0, height / 2.0, 1.0);
        EXPECT_LT(Luminance(face[static_cast<size_t>(height / 2) * width + width / 2]), 0.05) << "a dark hub";

        int needleWidth = 0, needleHeight = 0;
        std::vector<uint32_t> needle;
        ASSERT_TRUE(ReadPng(std::string(dial.needle) + ".png", needleWidth, needleHeight, needle));
        // The rows where the needle is widest, and the middle of those.
        int widest = 0;
        double sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < needleHeight; ++y) {
            int first = -1, last = -1;
            for (int x = 0; x < needleWidth; ++x)
                if ((needle[static_cast<size_t>(y) * needleWidth + x] >> 24) >= 128) {
                    first = first < 0 ? x : first;
                    last = x;
                }
            const int span = first < 0 ? 0 : last - first + 1;
            if (span > widest) {
                widest = span;
                sumX = sumY = count = 0;
            }
            if (span == widest && span > 0) {
                sumX += (first + last + 1) / 2.0;
                sumY += y + 0.5;
                ++count;
            }
        }
        ASSERT_GT(count, 0);
        EXPECT_NEAR(sumX / count, needleWidth / 2.0, 1.0) << "the pivot on the needle's axis";
        EXPECT_NEAR(sumY / count, needleHeight / 2.0 + 3, 1.0) << "the pivot 3 px below the needle's middle";
    }
}

// The decoded samples of a staged sound, mono or the first channel.
std::vector<double> Decode(const std::string& path, double& seconds)
{
    const std::string bytes = file_test::ReadBytes(kStaged + "/" + path);
    std::unique_ptr<TOggDecoder> decoder = TOggDecoder::OpenMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    std::vector<double> samples;
    if (!decoder)
        return samples;
    seconds = decoder->GetDuration();
    const int channels = decoder->GetChannels();
    std::vector<int16_t> block(4096);
    for (int read; (read = decoder->Read(reinterpret_cast<uint8_t*>(block.data()), int(block.size() * 2))) > 0;)
        for (int i = 0; i + channels <= read / 2; i += channels)
            samples.push_back(block[i] / 32768.0);
    return samples;
}

// The loudness of a sound: the largest RMS level of a 50 ms window (half a
// window apart), in dB below full scale.
double Loudness(const std::vector<double>& samples)
{
    constexpr size_t kWindow = 2205;
    double loudest = 0;
    for (size_t start = 0; start < samples.size(); start += kWindow / 2) {
        const size_t end = std::min(samples.size(), start + kWindow);
        double sum = 0;
        for (size_t i = start; i < end; ++i)
            sum += samples[i] * samples[i];
        loudest = std::max(loudest, sum / kWindow);
    }
    return 10 * std::log10(std::max(loudest, 1e-12));
}

TEST(GameAssets, SoundsPlayAsTheirKindShould)
{
    std::vector<double> effectLevels;
    for (const Sound& sound : Sounds()) {
        SCOPED_TRACE(sound.path);
        double seconds = 0;
        const std::vector<double> samples = Decode(sound.path, seconds);
        ASSERT_FALSE(samples.empty()) << "missing or not Ogg Vorbis";
        double peak = 0;
        for (const double s : samples)
            peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.1) << "silent";
        EXPECT_LT(peak, 0.999) << "at full scale";
        switch (sound.kind) {
        case Kind::kEffect:
            EXPECT_GE(seconds, 0.05);
            EXPECT_LE(seconds, 4.0);
            break;
        case Kind::kLoop: {
            EXPECT_GE(seconds, 10.0);
            EXPECT_LE(seconds, 120.0);
            // Played twice over, the step across the seam is no larger than
            // the largest step inside the loop.
            double inside = 0;
            for (size_t i = 1; i < samples.size(); ++i)
                inside = std::max(inside, std::fabs(samples[i] - samples[i - 1]));
            EXPECT_LE(std::fabs(samples.front() - samples.back()), inside);
            break;
        }
        case Kind::kTheme:
        case Kind::kJingle: {
            if (sound.kind == Kind::kTheme) {
                EXPECT_NEAR(seconds, sound.seconds, 1.0);
            } else {
                EXPECT_GE(seconds, 0.5);
                EXPECT_LT(seconds, 2.0);
            }
            const size_t tail = std::min<size_t>(samples.size(), 4410);
            EXPECT_LT(Loudness(std::vector<double>(samples.end() - tail, samples.end())), -50.0)
                << "does not end in silence";
            break;
        }
        }
        if (sound.kind == Kind::kEffect)
            effectLevels.push_back(Loudness(samples));
    }
    // Effects within 3 dB of each other.
    ASSERT_FALSE(effectLevels.empty());
    const auto [low, high] = std::minmax_element(effectLevels.begin(), effectLevels.end());
    EXPECT_LE(*high - *low, 3.0);
}

// The fundamental of a sound in Hz, by the cumulative mean normalised
// difference of 2048 samples from 50 ms in (the first dip below 0.15,
// refined between its neighbours); 0 when none is found.
double Pitch(const std::vector<double>& samples)
{
    constexpr size_t kStart = 2205, kWindow = 2048, kLongest = 1100;  // down to 40 Hz
    if (samples.size() < kStart + kWindow + kLongest + 2)
        return 0;
    std::vector<double> cmnd(kLongest + 2, 1.0);
    double sum = 0;
    for (size_t tau = 1; tau < cmnd.size(); ++tau) {
        double d = 0;
        for (size_t i = 0; i < kWindow; ++i) {
            const double step = samples[kStart + i] - samples[kStart + i + tau];
            d += step * step;
        }
        sum += d;
        cmnd[tau] = sum > 0 ? d * static_cast<double>(tau) / sum : 1.0;
    }
    for (size_t tau = 2; tau + 1 < cmnd.size(); ++tau) {
        if (cmnd[tau] >= 0.15)
            continue;
        while (tau + 2 < cmnd.size() && cmnd[tau + 1] < cmnd[tau])
            ++tau;
        const double a = cmnd[tau - 1], b = cmnd[tau], c = cmnd[tau + 1];
        const double bend = a - 2 * b + c;
        const double best = static_cast<double>(tau) + (bend > 0 ? (a - c) / (2 * bend) : 0.0);
        return 44100.0 / best;
    }
    return 0;
}

// An element and everything in it as canonical XML without blanks between
// elements: what "xmllint --noblanks --c14n" prints of the same document.
std::string Canonical(const TXmlNode& node, const std::string& name)
{
    std::string text;
    for (const char c : std::string(node.GetText().CStr()))
        text += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    std::string out = "<" + name + ">" + text;
    TXmlNode& walk = const_cast<TXmlNode&>(node);
    walk.ResetChildIterator();
    TSharedString childName;
    TXmlNode* child = nullptr;
    while (walk.NextChild(childName, child))
        out += Canonical(*child, childName.CStr());
    return out + "</" + name + ">";
}

std::string RunCommand(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, read);
        if (pclose(pipe) != 0)
            out = "failed: " + command;
    }
    return out;
}

// The undersea song file: xmllint and our reader see the same document; a
// melody per singer, in order, with the number of names its tune has (the
// notes and one more for the key that completes the song); every name a
// note whose sound is in tune, short, and about as loud as the others.
TEST(GameAssets, UnderseaSongReadsAlikeAndSingsInTune)
{
    const std::string path = "games/undersea/sfx/21001.xml";
    const std::string staged = kStaged + "/" + path;
    ASSERT_EQ(std::system(("xmllint --noout '" + staged + "'").c_str()), 0) << "xmllint (libxml2-utils)";

    sprite_test::PlatformRig rig(64, 64);
    rig.files.Add(path, file_test::ReadBytes(staged));
    TXmlNode root;
    root.ParseFile(path.c_str());
    const TXmlNode* music = root.FindChild("music");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(Canonical(*music, "music"), RunCommand("xmllint --noblanks --c14n '" + staged + "'"));

    const struct {
        const char* singer;
        int names;
    } melodies[] = {{"tug", 28}, {"sealion", 43}, {"shark", 33}, {"starfish", 31}};
    ASSERT_EQ(music->GetChildCount(), 4);
    TXmlNode& walk = const_cast<TXmlNode&>(*music);
    walk.ResetChildIterator();
    TSharedString name;
    TXmlNode* melody = nullptr;
    std::vector<double> levels;
    for (const auto& expected : melodies) {
        SCOPED_TRACE(expected.singer);
        ASSERT_TRUE(walk.NextChild(name, melody));
        ASSERT_EQ(std::string(name.CStr()), "melody");
        const TXmlNode* complete = melody->FindChild("complete");
        const TXmlNode* notes = melody->FindChild("notes");
        const TXmlNode* sequence = melody->FindChild("sequence");
        ASSERT_TRUE(complete && notes && sequence && melody->FindChild("title"));
        EXPECT_EQ(std::string(complete->GetText().CStr()), std::string(expected.singer) + "_done");

        // Single blanks, none at the ends, every name a note.
        const std::string names = sequence->GetText().CStr();
        EXPECT_EQ(names.find("  "), std::string::npos);
        ASSERT_FALSE(names.empty());
        EXPECT_NE(names.front(), ' ');
        EXPECT_NE(names.back(), ' ');
        std::istringstream words(names);
        int count = 0;
        for (std::string word; words >> word; ++count)
            EXPECT_NE(notes->FindChild(word.c_str()), nullptr) << word << " has no note";
        EXPECT_EQ(count, expected.names);

        TXmlNode& noteWalk = const_cast<TXmlNode&>(*notes);
        noteWalk.ResetChildIterator();
        TXmlNode* note = nullptr;
        while (noteWalk.NextChild(name, note)) {
            const std::string clip = std::string("games/undersea/sfx/") + note->GetText().CStr() + ".ogg";
            SCOPED_TRACE(clip);
            EXPECT_EQ(std::string(note->GetText().CStr()).rfind(std::string(expected.singer) + "_", 0), 0u);
            double seconds = 0;
            const std::vector<double> samples = Decode(clip, seconds);
            ASSERT_FALSE(samples.empty()) << "missing or not Ogg Vorbis";
            EXPECT_GE(seconds, 0.15);
            EXPECT_LT(seconds, 0.5);
            levels.push_back(Loudness(samples));
            // The note's name: a letter, "s" (sharp) or "b" (flat), an octave.
            const std::string noteName = name.CStr();
            const int steps[] = {9, 11, 0, 2, 4, 5, 7};
            ASSERT_TRUE(noteName.size() >= 2 && noteName[0] >= 'A' && noteName[0] <= 'G') << noteName;
            int semitones = steps[noteName[0] - 'A'] + 12 * (noteName.back() - '0' + 1) - 69;
            if (noteName.size() == 3)
                semitones += noteName[1] == 's' ? 1 : -1;
            const double wanted = 440.0 * std::pow(2.0, semitones / 12.0);
            const double heard = Pitch(samples);
            ASSERT_GT(heard, 0) << "no pitch found";
            EXPECT_LE(std::fabs(1200.0 * std::log2(heard / wanted)), 30.0)
                << noteName << ": " << heard << " Hz, not " << wanted;
        }
    }
    EXPECT_FALSE(walk.NextChild(name, melody)) << "more than four melodies";
    // The notes within 3 dB of each other: no singer shouts.
    ASSERT_FALSE(levels.empty());
    const auto [low, high] = std::minmax_element(levels.begin(), levels.end());
    EXPECT_LE(*high - *low, 3.0) << "quietest " << *low << " dB, loudest " << *high << " dB";
}

// Animations a game swaps on one sprite mid-way: the same frames, so the
// frame shown goes on in the other.
TEST(GameAssets, SwappedAnimationsKeepInStep)
{
    const struct {
        const char* first;
        const char* second;
    } pairs[] = {
        {"games/faroff/blimp.xml", "games/faroff/sputter.xml"},
    };
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.first);
        AddStagedAnimation(rig, pair.first);
        AddStagedAnimation(rig, pair.second);
        auto first = TAnimatedTexture::Get(pair.first, "", "");
        auto second = TAnimatedTexture::Get(pair.second, "", "");
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->GetFrameCount(), second->GetFrameCount());
    }
    SetAnimationScriptFactory(nullptr);
}

// The far-off climb indicator: its needle turns about its own middle, which
// stands 50 px left of the face's middle on the face's dark pivot; turned
// 0.3 rad up or down or not at all, its tip stands on the light scale.
TEST(GameAssets, TheClimbNeedleTurnsAboutItsPivot)
{
    int width = 0, height = 0, needleWidth = 0, needleHeight = 0;
    std::vector<uint32_t> face, needle;
    ASSERT_TRUE(ReadPng("games/faroff/dial2bkg.png", width, height, face));
    ASSERT_TRUE(ReadPng("games/faroff/dial2needle.png", needleWidth, needleHeight, needle));
    auto faceAt = [&](double x, double y) { return face[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; };
    auto needleAt = [&](int x, int y) { return needle[static_cast<size_t>(y) * needleWidth + x]; };
    const double pivotX = width / 2.0 - 50, pivotY = height / 2.0;
    EXPECT_LT(Luminance(faceAt(pivotX, pivotY)), 0.05) << "a dark pivot";
    EXPECT_LT(Luminance(needleAt(needleWidth / 2, needleHeight / 2)), 0.05) << "the hub in the needle's middle";
    int tip = 0;
    for (int x = needleWidth / 2; x < needleWidth; ++x)
        if ((needleAt(x, needleHeight / 2) >> 24) >= 128)
            tip = x - needleWidth / 2;
    EXPECT_GT(tip, 30) << "the needle points right from its middle";
    for (int x = 0; x < needleWidth / 2 - 10; ++x)
        for (int y = 0; y < needleHeight; ++y)
            ASSERT_EQ(needleAt(x, y) >> 24, 0u) << "drawn left of the hub at (" << x << ", " << y << ")";
    for (const double angle : {-0.3, 0.0, 0.3}) {
        const uint32_t p = faceAt(pivotX + (tip - 3) * std::cos(angle), pivotY + (tip - 3) * std::sin(angle));
        EXPECT_EQ(p >> 24, 255u) << angle;
        EXPECT_GT(Luminance(p), 0.2) << "the tip at " << angle << " rad is off the scale";
    }
}

// Animations a game plays one after another, each for its frames at a
// fixed time a frame: the chain fits the time the game gives it.
TEST(GameAssets, ChainedAnimationsFitTheirTime)
{
    const struct {
        std::vector<const char*> paths;
        int msAFrame;
        int mostMs;
    } chains[] = {
        {{"games/penguin/fail1.xml", "games/penguin/fail2.xml", "games/penguin/fail3.xml", "games/penguin/fail4.xml",
          "games/penguin/fail5.xml", "games/penguin/fail6.xml", "games/penguin/fail7.xml", "games/penguin/fail8.xml"},
         60,
         5000},
    };
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const auto& chain : chains) {
        int ms = 0;
        for (const char* path : chain.paths) {
            AddStagedAnimation(rig, path);
            auto texture = TAnimatedTexture::Get(path, "", "");
            ASSERT_TRUE(texture) << path;
            ms += chain.msAFrame * texture->GetFrameCount();
        }
        EXPECT_LT(ms, chain.mostMs) << chain.paths.front();
    }
    SetAnimationScriptFactory(nullptr);
}

// Pictures the game tints: white wherever they are drawn (the tint is
// multiplied into their colour), none of them empty, all of one size so
// that, drawn at one place, they fit together.
TEST(GameAssets, TintedPicturesAreWhite)
{
    const std::vector<const char*> pictures = {"games/creature/charthead.png", "games/creature/chartbody.png",
                                               "games/creature/charttail.png", "games/creature/chartflegs.png",
                                               "games/creature/chartblegs.png"};
    int firstWidth = 0, firstHeight = 0;
    for (const char* path : pictures) {
        SCOPED_TRACE(path);
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        ASSERT_TRUE(ReadPng(path, width, height, pixels));
        if (firstWidth == 0) {
            firstWidth = width;
            firstHeight = height;
        }
        EXPECT_EQ(width, firstWidth);
        EXPECT_EQ(height, firstHeight);
        int drawn = 0, coloured = 0;
        for (const uint32_t p : pixels) {
            drawn += (p >> 24) != 0;
            // (Edges, stored unpremultiplied, may round a shade off white.)
            coloured += (p >> 24) != 0 && (((p >> 16) & 0xFF) < 240 || ((p >> 8) & 0xFF) < 240 || (p & 0xFF) < 240);
        }
        EXPECT_GT(drawn, 0);
        EXPECT_EQ(coloured, 0);
    }
}

// The creature's parts in every one of the 5^5 mixes of animals, each part
// centred where the creature places it: every part overlaps the body, so
// the creature holds together, and nothing leaves the lab results' dark
// screen, where the creature stands 256 px left and 192 px up of its
// middle. Five mixes are drawn on the screen, side by side, into
// game_sheets/creature_mixes.png of the build folder for review.
TEST(GameAssets, EveryCreatureMixHoldsTogether)
{
    const char* animals[] = {"rabbit", "bear", "fish", "parrot", "cham"};
    const struct {
        const char* part;
        int x, y;
    } kinds[] = {{"body", 310, 192}, {"head", 393, 125}, {"tail", 128, 192}, {"flegs", 257, 162}, {"blegs", 253, 243}};
    struct Part {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<uint32_t> pixels;
        bool Solid(int x, int y) const
        {
            x -= left;
            y -= top;
            return x >= 0 && y >= 0 && x < width && y < height &&
                   (pixels[static_cast<size_t>(y) * width + x] >> 24) >= 128;
        }
    };
    int screenWidth = 0, screenHeight = 0;
    std::vector<uint32_t> screen;
    ASSERT_TRUE(ReadPng("games/creature/finishscreen.png", screenWidth, screenHeight, screen));
    const int toScreenX = screenWidth / 2 - 256, toScreenY = screenHeight / 2 - 192;
    const int inset = 16;  // the screen's rim

    Part parts[5][5];  // [kind][animal], in the creature's own space
    for (int k = 0; k < 5; ++k)
        for (int a = 0; a < 5; ++a) {
            Part& part = parts[k][a];
            const std::string path = std::string("games/creature/") + animals[a] + kinds[k].part + ".png";
            SCOPED_TRACE(path);
            ASSERT_TRUE(ReadPng(path, part.width, part.height, part.pixels));
            part.left = kinds[k].x - part.width / 2;
            part.top = kinds[k].y - part.height / 2;
            for (int y = part.top; y < part.top + part.height; ++y)
                for (int x = part.left; x < part.left + part.width; ++x)
                    if (part.Solid(x, y)) {
                        const int sx = x + toScreenX, sy = y + toScreenY;
                        ASSERT_TRUE(sx >= inset && sy >= inset && sx < screenWidth - inset && sy < screenHeight - inset)
                            << "off the results screen at (" << x << ", " << y << ")";
                    }
        }
    // touches[k][a][b]: part k of animal a overlaps the body of animal b.
    bool touches[5][5][5] = {};
    for (int k = 1; k < 5; ++k)
        for (int a = 0; a < 5; ++a)
            for (int b = 0; b < 5; ++b) {
                const Part& part = parts[k][a];
                for (int y = part.top; y < part.top + part.height && !touches[k][a][b]; ++y)
                    for (int x = part.left; x < part.left + part.width && !touches[k][a][b]; ++x)
                        touches[k][a][b] = part.Solid(x, y) && parts[0][b].Solid(x, y);
            }
    int mixes = 0, loose = 0;
    for (int mix = 0; mix < 5 * 5 * 5 * 5 * 5; ++mix) {
        int animal[5];
        for (int k = 0, rest = mix; k < 5; ++k, rest /= 5)
            animal[k] = rest % 5;
        ++mixes;
        for (int k = 1; k < 5; ++k)
            if (!touches[k][animal[k]][animal[0]]) {
                if (++loose == 1)
                    ADD_FAILURE() << animals[animal[k]] << kinds[k].part << " does not reach " << animals[animal[0]]
                                  << "body";
            }
    }
    EXPECT_EQ(mixes, 3125);
    EXPECT_EQ(loose, 0);

    // The review strip: five mixes, each on its own copy of the screen.
    const int picks[5][5] = {{0, 1, 2, 3, 4}, {1, 2, 3, 4, 0}, {2, 3, 4, 0, 1}, {3, 4, 0, 1, 2}, {4, 0, 1, 2, 3}};
    std::vector<uint32_t> strip(static_cast<size_t>(screenWidth) * 5 * screenHeight);
    const int order[5] = {2, 4, 0, 3, 1};  // tail, back legs, body, front legs, head: back to front
    for (int m = 0; m < 5; ++m) {
        for (int y = 0; y < screenHeight; ++y)
            for (int x = 0; x < screenWidth; ++x)
                strip[static_cast<size_t>(y) * screenWidth * 5 + m * screenWidth + x] =
                    screen[static_cast<size_t>(y) * screenWidth + x];
        for (const int k : order) {
            const Part& part = parts[k][picks[m][k]];
            for (int y = 0; y < part.height; ++y)
                for (int x = 0; x < part.width; ++x) {
                    const uint32_t p = part.pixels[static_cast<size_t>(y) * part.width + x];
                    const uint32_t alpha = p >> 24;
                    uint32_t& q = strip[static_cast<size_t>(y + part.top + toScreenY) * screenWidth * 5 +
                                        m * screenWidth + x + part.left + toScreenX];
                    uint32_t out = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const uint32_t c = (((p >> shift) & 0xFF) * alpha + ((q >> shift) & 0xFF) * (255 - alpha)) /
                                           255;
                        out |= c << shift;
                    }
                    q = out;
                }
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(screenWidth * 5);
    image.height = static_cast<png_uint_32>(screenHeight);
    image.format = PNG_FORMAT_BGRA;
    const std::string review = kStaged + "/../game_sheets/creature_mixes.png";
    EXPECT_TRUE(png_image_write_to_file(&image, review.c_str(), 0, strip.data(), 0, nullptr)) << review;
}

// One tune played at several tempos: each track lasts the same beats.
TEST(GameAssets, TunesAtSeveralTemposKeepTheirBeats)
{
    const struct {
        const char* path;
        double beatsPerMinute;
    } tracks[] = {
        {"games/faroff/sfx/beginner music.ogg", 96},
        {"games/faroff/sfx/intermediate music.ogg", 120},
        {"games/faroff/sfx/advanced music.ogg", 144},
    };
    double beats = 0;
    for (const auto& track : tracks) {
        SCOPED_TRACE(track.path);
        double seconds = 0;
        ASSERT_FALSE(Decode(track.path, seconds).empty());
        const double heard = seconds * track.beatsPerMinute / 60;
        if (beats == 0)
            beats = heard;
        EXPECT_NEAR(heard, beats, 0.05);
    }
}

}  // namespace
