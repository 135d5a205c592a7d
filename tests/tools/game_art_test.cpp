// The games' art tool on small fixtures: what it writes reads back through
// the program's own loaders (pictures, animations with their registration
// and named points, a DoAnim that rests on its last frame), bad sources stop
// it naming the file and line, and two runs write the same bytes.
#include "tools/game_art/game_art.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "render/animated_sprite.h"
#include "render/animated_texture.h"
#include "render/texture.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/render/sprite_test_support.h"
#include "ui/animation_script_host.h"

namespace {

// Draw opens the art set under this folder before each run. If it fails to open, the run stops
// with its error.
const std::string kArt = std::string(TOLVA_TEST_DATA) + "/../../assets/source/art";

// A 40 x 30 document: a box picture at the top-left, a ball in three frames
// that moves right by {step}, its registration mark and a "spout" point that
// moves with it, and a blinking lamp.
const char* kSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">
  <rect id="box" x="0" y="0" width="10" height="8" fill="#FF0000"/>
  <circle id="ball" cx="{step*10+5}" cy="15" r="4" fill="{ink}"/>
  <rect id="reg" x="{step*10+4}" y="18" width="2" height="2" fill="none"/>
  <rect id="spout" x="{step*10+8}" y="10" width="2" height="2" fill="none"/>
  <rect id="on" x="30" y="0" width="10" height="10" fill="#FFFF00"/>
  <rect id="off" x="30" y="0" width="10" height="10" fill="#404040"/>
</svg>
)";

// Columns: output name | source, optionally "#element" | width height | options. "ball*3" repeats
// one element for three frames, each with its own {step}. reg and points name elements, and reg
// can also be given as two numbers. ms gives a time for each frame, and atlas renames the frames
// picture, which is otherwise "<name>_frames.png".
const char* kManifest = R"(# fixture
box.png | toy.svg#box | 10 8
scene.png | toy.svg | 40 30
ball.xml | toy.svg | 40 30 | frames=ball*3; reg=reg; points=spout; ms=50,50,120
lamp.xml | toy.svg | 40 30 | frames=on,off,on; reg=0 0; atlas=lamp_strip.png
)";

void Write(const std::string& path, const std::string& text)
{
    // Each call replaces the file's contents.
    std::ofstream(path, std::ios::binary) << text;
}

std::string Read(const std::string& path)
{
    // A missing file reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Files drawn into out/, offered to the loaders as "g/<name>".
void Offer(sprite_test::PlatformRig& rig, const file_test::TempFolder& folder, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        rig.files.Add(std::string("g/") + name, Read(folder / ("out/" + std::string(name))));
}

// Draws a fixture folder's manifest into out/; the error, or "".
std::string Draw(const file_test::TempFolder& folder, const std::string& manifest, const std::string& svg = kSvg)
{
    // The SVG and the manifest are written again on every call, so each run starts from the text
    // passed in.
    Write(folder / "toy.svg", svg);
    Write(folder / "art.txt", manifest);
    keyboard_art::ArtSet art;
    std::string error;
    std::vector<game_art::Drawn> drawn;
    // "failed" stands in when a step fails without a message, so a failure never reads as the
    // empty success string.
    if (!art.Open(kArt, error) || !game_art::DrawFolder(folder / "art.txt", art, folder / "out", drawn, error))
        return error.empty() ? "failed" : error;
    return "";
}

TEST(GameArt, WhatItWritesReadsBackThroughTheLoaders)
{
    file_test::TempFolder folder;
    ASSERT_EQ(Draw(folder, kManifest), "");
    for (const char* name : {"box.png", "scene.png", "ball.xml", "ball_frames.png", "lamp.xml", "lamp_strip.png"})
        EXPECT_TRUE(std::filesystem::exists(folder / ("out/" + std::string(name)))) << name;

    sprite_test::PlatformRig rig(64, 64);
    // The animation scripts are installed before any sprite plays.
    // SetAnimationScriptFactory(nullptr) at the end leaves later tests without them.
    InstallAnimationScripts();
    Offer(rig, folder, {"box.png", "scene.png", "ball.xml", "ball_frames.png", "lamp.xml", "lamp_strip.png"});

    auto box = TTexture::Get("g/box.png");
    ASSERT_TRUE(box);
    EXPECT_EQ(box->GetWidth(), 10u);
    EXPECT_EQ(box->GetHeight(), 8u);
    auto scene = TTexture::Get("g/scene.png");
    ASSERT_TRUE(scene);
    EXPECT_EQ(scene->GetWidth(), 40u);

    auto ball = TAnimatedTexture::Get("g/ball.xml", "", "");
    ASSERT_TRUE(ball);
    ASSERT_EQ(ball->GetFrameCount(), 3);
    for (int f = 0; f < 3; ++f) {
        int32_t x = -1, y = -1, w = 0, h = 0;
        EXPECT_TRUE(ball->GetFrameSize(f, w, h));
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 30);
        ball->GetFrameRegistration(f, x, y);
        // The registration is the centre of the mark. At frame 1 the reg rect spans x 14-16 and y
        // 18-20, giving (15, 19). The spout at frame 1 spans x 18-20 and y 10-12, giving (19, 11).
        EXPECT_EQ(x, f * 10 + 5) << "the registration follows its mark, frame " << f;
        EXPECT_EQ(y, 19);
        ASSERT_TRUE(ball->GetFramePoint(f, "spout", x, y)) << f;
        EXPECT_EQ(x, f * 10 + 9);
        EXPECT_EQ(y, 11);
    }
    auto lamp = TAnimatedTexture::Get("g/lamp.xml", "", "");
    ASSERT_TRUE(lamp);
    ASSERT_EQ(lamp->GetFrameCount(), 3);
    int32_t x = -1, y = -1;
    // lamp gives "reg=0 0" as numbers, so every frame reports (0, 0).
    lamp->GetFrameRegistration(2, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);

    // DoAnim: 50, 50, then 120 ms, and the sprite stays on the last frame.
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(ball);
    sprite->Play("DoAnim");
    EXPECT_EQ(sprite->GetCurrentFrame(), 0);
    // Each Advance moves one frame time (50, then 50). After the last frame's 120 ms and another
    // 500, the sprite is still on frame 2.
    rig.Advance(50);
    EXPECT_EQ(sprite->GetCurrentFrame(), 1);
    rig.Advance(50);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2);
    rig.Advance(120);
    rig.Advance(500);
    EXPECT_EQ(sprite->GetCurrentFrame(), 2) << "the animation rests on its last frame";
    EXPECT_FALSE(sprite->IsPlaying(0));
    sprite->Die();
    SetAnimationScriptFactory(nullptr);
}

TEST(GameArt, FramesWiderThanTheAtlasWrapIntoRows)
{
    file_test::TempFolder folder;
    ASSERT_EQ(Draw(folder, "wide.xml | toy.svg | 400 30 | frames=on*5\n"), "");
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    Offer(rig, folder, {"wide.xml", "wide_frames.png"});
    auto wide = TAnimatedTexture::Get("g/wide.xml", "", "");
    ASSERT_TRUE(wide) << rig.LogText();
    ASSERT_EQ(wide->GetFrameCount(), 5) << "every frame inside the atlas";
    // With 400-pixel frames the atlas takes two frames to a row: frame 0 at (0, 0), 1 at (400, 0),
    // 2 at (0, 30), 3 at (400, 30) and 4 at (0, 60).
    EXPECT_EQ(wide->GetAnimation().frames[3].x, 400);
    EXPECT_EQ(wide->GetAnimation().frames[3].y, 30);
    EXPECT_EQ(wide->GetAnimation().frames[4].x, 0);
    EXPECT_EQ(wide->GetAnimation().frames[4].y, 60);
    SetAnimationScriptFactory(nullptr);
}

// "play": DoAnim shows the frames listed, in order, and rests on the last of
// them; a frame left out stays in the atlas for the game to show by number.
TEST(GameArt, PlayListsTheFramesDoAnimShows)
{
    file_test::TempFolder folder;
    // "play=0-1,4" mixes a range with a single index, so DoAnim shows frames 0, 1 and 4 and skips
    // 2 and 3.
    ASSERT_EQ(Draw(folder, "lamp.xml | toy.svg | 40 30 | frames=on,off,on,off,on; ms=10,20,30,40,50; play=0-1,4\n"),
              "");
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    for (const char* name : {"lamp.xml", "lamp_frames.png"})
        rig.files.Add(std::string("g/") + name, Read(folder / ("out/" + std::string(name))));
    auto lamp = TAnimatedTexture::Get("g/lamp.xml", "", "");
    ASSERT_TRUE(lamp);
    EXPECT_EQ(lamp->GetFrameCount(), 5);
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(lamp);
    sprite->Play("DoAnim");
    std::vector<int> shown;
    // The frame is sampled every millisecond for up to a second, and only changes are recorded, so
    // the result lists each frame shown once.
    for (int ms = 0; ms < 1000 && sprite->IsPlaying(0); ++ms) {
        if (shown.empty() || shown.back() != sprite->GetCurrentFrame())
            shown.push_back(sprite->GetCurrentFrame());
        rig.Advance(1);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 4}));
    EXPECT_EQ(sprite->GetCurrentFrame(), 4) << "rests on the last frame played";
    sprite->SetCurrentFrame(3);
    EXPECT_EQ(sprite->GetCurrentFrame(), 3) << "a frame left out is still there";
}

// Frames cut to what they draw show the same pixels at the same places as
// the whole frames: read back through the loaders, each cut frame's
// registration moves its part back where the whole frame has it, and its
// points move with it. A frame that draws nothing keeps one clear pixel.
TEST(GameArt, CroppedFramesLandWhereTheyWereDrawn)
{
    file_test::TempFolder folder;
    // A "nothing" group holding an unfilled 1 x 1 rect is added before "</svg>" to give an empty
    // frame. "spout:reg" ties the point to the reg element. The only difference between the rows
    // is crop=yes.
    ASSERT_EQ(Draw(folder,
                   "whole.xml | toy.svg | 40 30 | frames=ball*3,nothing; reg=0 0; points=spout:reg\n"
                   "cut.xml | toy.svg | 40 30 | frames=ball*3,nothing; reg=0 0; points=spout:reg; crop=yes\n",
                   std::string(kSvg).replace(std::string(kSvg).find("</svg>"), 6,
                                             "<g id=\"nothing\"><rect width=\"1\" height=\"1\" fill=\"none\"/></g>"
                                             "</svg>")),
              "");
    sprite_test::PlatformRig rig(64, 64);
    Offer(rig, folder, {"whole.xml", "whole_frames.png", "cut.xml", "cut_frames.png"});
    auto whole = TAnimatedTexture::Get("g/whole.xml", "", "");
    auto cut = TAnimatedTexture::Get("g/cut.xml", "", "");
    ASSERT_TRUE(whole && cut) << rig.LogText();
    ASSERT_EQ(cut->GetFrameCount(), 4);
    platform::Surface wholePixels;
    platform::Surface cutPixels;
    ASSERT_TRUE(raster_test::ReadPng(folder / "out/whole_frames.png", wholePixels));
    ASSERT_TRUE(raster_test::ReadPng(folder / "out/cut_frames.png", cutPixels));
    for (int f = 0; f < 4; ++f) {
        SCOPED_TRACE(f);
        const TAnimationFrame& w = whole->GetAnimation().frames[f];
        const TAnimationFrame& c = cut->GetAnimation().frames[f];
        // Each ball frame is cut to at most 12 x 12, and the empty frame to a single pixel.
        EXPECT_LE(c.w, f < 3 ? 12 : 1) << "cut to the ball";
        EXPECT_LE(c.h, f < 3 ? 12 : 1);
        // The cut frame's top-left on the screen, for a sprite at (0, 0).
        const int left = -c.regx;
        const int top = -c.regy;
        // Every pixel of the whole frame is compared. Inside the cut rectangle it must match the
        // cut atlas, and outside it the whole frame must be clear. Any pixel with alpha 0 counts
        // as 0, so the colour under transparent pixels is ignored. If regx is -7, then left is 7,
        // and whole-frame x 7 reads cut column c.x.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint32_t expected = wholePixels.Pixel(w.x + x, w.y + y);
                const bool inside = x >= left && x < left + c.w && y >= top && y < top + c.h;
                const uint32_t got = inside ? cutPixels.Pixel(c.x + x - left, c.y + y - top) : 0;
                ASSERT_EQ(expected >> 24 == 0 ? 0u : expected, got >> 24 == 0 ? 0u : got) << "at " << x << ", " << y;
            }
        int32_t wx = 0, wy = 0, cx = 0, cy = 0;
        ASSERT_TRUE(whole->GetFramePoint(f, "spout", wx, wy));
        ASSERT_TRUE(cut->GetFramePoint(f, "spout", cx, cy));
        // A point in the cut frame, shifted by the cut frame's top-left, must land where the whole
        // frame has it.
        EXPECT_EQ(cx + left, wx);
        EXPECT_EQ(cy + top, wy);
    }
}

// "loop=N" shows the frames N times over and then rests on the last.
TEST(GameArt, LoopingAnimationsRepeatThenRestOnTheirLastFrame)
{
    file_test::TempFolder folder;
    // A single ms value serves both frames. With loop=3, the eight samples at 50 ms steps show
    // three passes of 0 and 1, then rest on 1.
    ASSERT_EQ(Draw(folder, "lamp.xml | toy.svg | 40 30 | frames=on,off; ms=50; loop=3\n"), "");
    sprite_test::PlatformRig rig(64, 64);
    InstallAnimationScripts();
    Offer(rig, folder, {"lamp.xml", "lamp_frames.png"});
    auto lamp = TAnimatedTexture::Get("g/lamp.xml", "", "");
    ASSERT_TRUE(lamp) << rig.LogText();
    auto sprite = TAnimatedSprite::Create(0);
    sprite->SetTexture(lamp);
    sprite->Play("DoAnim");
    std::string shown;
    for (int step = 0; step < 8; ++step) {
        shown += std::to_string(sprite->GetCurrentFrame());
        rig.Advance(50);
    }
    EXPECT_EQ(shown, "01010111");
    EXPECT_FALSE(sprite->IsPlaying(0));
    sprite->Die();
    SetAnimationScriptFactory(nullptr);
}

TEST(GameArt, BadSourcesNameFileAndLine)
{
    const struct {
        const char* what;
        std::string manifest;
        std::string expected;  // in the message, after "art.txt:"
    } cases[] = {
        {"missing element", "# a\nbox.png | toy.svg#nobox | 10 8\n", "2: toy.svg: no element \"nobox\""},
        {"missing frame element", "ball.xml | toy.svg | 40 30 | frames=ball,gone\n", "1: toy.svg: frame 1: no element"},
        {"unknown anchor", "\nball.xml | toy.svg | 40 30 | frames=ball; points=tap:nowhere\n",
         "2: toy.svg: frame 0: no element \"nowhere\""},
        {"frames off the atlas", "big.xml | toy.svg | 600 400 | frames=on*3\n", "1: the frames fall off the atlas"},
        {"registration far off the frame", "b.xml | toy.svg | 40 30 | frames=ball; reg=2000 0\n",
         "1: the registration"},
        {"a time per frame", "b.xml | toy.svg | 40 30 | frames=ball*3; ms=50,60\n", "1: \"ms\" gives one time"},
        {"names differing by case", "box.png | toy.svg#box | 10 8\nBox.png | toy.svg#box | 10 8\n",
         "2: Box.png clashes with a name of line 1"},
        {"atlas named as a picture", "a.png | toy.svg#box | 10 8\nb.xml | toy.svg | 40 30 | frames=ball; atlas=a.png\n",
         "2: a.png clashes"},
        {"no frames", "b.xml | toy.svg | 40 30\n", "1: an animation has \"frames="},
        {"picture with frames", "b.png | toy.svg | 40 30 | frames=ball\n", "1: frames, reg, points"},
        {"path outside the folder", "../b.png | toy.svg | 40 30\n", "1: a name is a file name"},
        {"play past the frames", "b.xml | toy.svg | 40 30 | frames=ball*3; play=0-3\n", "1: \"play\" lists frames"},
        {"play of no frames", "b.xml | toy.svg | 40 30 | frames=ball*3; play=1,x\n", "1: \"play\" lists frames"},
        {"play on a picture", "b.png | toy.svg | 40 30 | play=0\n", "1: frames, reg, points"},
        {"no times to loop", "b.xml | toy.svg | 40 30 | frames=ball; loop=0\n", "1: \"loop\" is the times"},
    };
    for (const auto& c : cases) {
        file_test::TempFolder folder;
        const std::string error = Draw(folder, c.manifest);
        EXPECT_NE(error.find(folder / ("art.txt:" + c.expected)), std::string::npos) << c.what << ": " << error;
    }
    file_test::TempFolder folder;
    // A placeholder with no value is reported against the SVG file and its own line.
    const std::string error = Draw(folder, "b.png | toy.svg | 40 30\n", "<svg>{nomark}</svg>\n");
    EXPECT_NE(error.find("toy.svg:1: no value for \"{nomark}\""), std::string::npos) << error;
}

TEST(GameArt, TwoRunsWriteTheSameBytes)
{
    // Two fresh folders are used so that the second run can't read the first one's output.
    file_test::TempFolder first;
    file_test::TempFolder second;
    ASSERT_EQ(Draw(first, kManifest), "");
    ASSERT_EQ(Draw(second, kManifest), "");
    for (const char* name : {"box.png", "scene.png", "ball.xml", "ball_frames.png", "lamp.xml", "lamp_strip.png"})
        EXPECT_EQ(Read(first / ("out/" + std::string(name))), Read(second / ("out/" + std::string(name)))) << name;
}

}  // namespace
