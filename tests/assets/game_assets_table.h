// The table of every name the games load from the staged assets: the
// pictures (named without their extension), the animations and the sounds,
// with what each must be. The assets' tests check the files against it; the
// games' end-to-end runs check that a game reads nothing it leaves out.
#pragma once

#include <vector>

namespace game_assets {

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

inline const std::vector<Picture>& Pictures()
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
        {"games/roadtrip/background", 1024, 768, {}, {}},
        // The bubble dance's backdrop, which its screen shows under the game.
        {"games/bubble/background", 1024, 768, {}, {}},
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

inline const std::vector<Animation>& Animations()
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

inline const std::vector<Sound>& Sounds()
{
    static const std::vector<Sound> sounds = {
        {"games/pirate/sfx/losing 1.ogg", Kind::kEffect},
        {"games/pirate/sfx/start the race.ogg", Kind::kEffect},
        {"games/pirate/sfx/you lose.ogg", Kind::kEffect},
        {"games/pirate/sfx/you win.ogg", Kind::kEffect},
        {"games/pirate/sfx/error.ogg", Kind::kEffect},
        {"games/pirate/sfx/keystroke.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 1.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 2.ogg", Kind::kEffect},
        {"games/pirate/sfx/ambient 3.ogg", Kind::kEffect},
        {"games/pirate/sfx/winning 1.ogg", Kind::kEffect},
        {"games/pirate/sfx/winning 2.ogg", Kind::kEffect},
        {"games/pirate/sfx/winning 3.ogg", Kind::kEffect},
        {"games/pirate/sfx/Pirate_music_loop.ogg", Kind::kLoop},
        {"games/gumball/sfx/error.ogg", Kind::kEffect},
        {"games/gumball/sfx/start whistle.ogg", Kind::kEffect},
        {"games/gumball/sfx/Spray.ogg", Kind::kEffect},
        {"games/gumball/sfx/lab_spin.ogg", Kind::kEffect},
        {"games/gumball/sfx/Gumballtheme.ogg", Kind::kLoop},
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

}  // namespace game_assets
