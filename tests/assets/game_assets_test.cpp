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
        for (int ms = 0; ms < 200000 && sprite->IsPlaying(0); ++ms) {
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
// shown without a letter (`bare`) has no such ground there.
struct LetterBox {
    const char* path;
    Rect box;  // from the registration point, inset to where glyphs fall
    int bare = -1;
};

TEST(GameAssets, BlackLettersStandOnCalmGround)
{
    // An ant's letter: a 73 x 82 box whose top-left corner is the
    // registration point (centred 36.5, 41 from it), inset 6 px.
    const LetterBox boxes[] = {
        {"games/chameleon/ant.xml", {6, 6, 67, 76}, 5},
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
        for (int f = 0; f < texture->GetFrameCount(); ++f) {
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

}  // namespace
