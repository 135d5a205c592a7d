// The space game's tests on the games' harness: the committed list of what
// the game and its host open (opened_names.txt beside this file), stub art
// for every listed picture and animation (the ship's frames 256 x 256 at
// (0, 0) with both muzzles on each frame, the explosion's without them), the
// staged sounds, and a few helpers.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/platform.h"
#include "games/space/space_pieces.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/opened_names.h"

namespace space_test {

using game_test::OpenedName;

// The rows of the space game's list, of one kind or (empty) all.
inline std::vector<OpenedName> OpenedNames(const std::string& kind = "")
{
    return game_test::OpenedNames("space", kind);
}

// The staged file of a listed picture.
inline std::string PictureFile(const std::string& name)
{
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0 ? name : name + ".png";
}

// The muzzles of the stub ship, in its frame.
constexpr int kLeftGunX = 200;
constexpr int kLeftGunY = 70;
constexpr int kRightGunX = 200;
constexpr int kRightGunY = 186;

// An animation of `frames` frames of width x height registered at (0, 0),
// each with the points given.
inline std::string StubAnimationXml(const std::string& atlas, int frames, int width, int height,
                                    const std::vector<game_test::StubPoint>& points)
{
    std::string xml = "<sequence name=\"stub\"><img name=\"" + atlas + "\" w=\"" + std::to_string(width * frames) +
                      "\" h=\"" + std::to_string(height) + "\"/><framelist>";
    for (int i = 0; i < frames; ++i) {
        xml += "<frame x=\"" + std::to_string(i * width) + "\" y=\"0\" w=\"" + std::to_string(width) + "\" h=\"" +
               std::to_string(height) + "\" regx=\"0\" regy=\"0\">";
        for (const game_test::StubPoint& point : points)
            xml += "<anchor name=\"" + point.name + "\" x=\"" + std::to_string(point.x) + "\" y=\"" +
                   std::to_string(point.y) + "\"/>";
        xml += "</frame>";
    }
    return xml + "</framelist></sequence>";
}

// Stub pictures and animations of every listed name, the staged sounds.
inline void StubArt(game_test::GameRig& rig)
{
    for (const OpenedName& row : OpenedNames("picture")) {
        const std::string file = PictureFile(row.name);
        rig.StubPicture(file.substr(0, file.size() - 4), 16, 16, 0xFF8090A0u);
    }
    rig.StubPicture("games/spacejunk/stubship", 256 * 4, 256, 0xFF4060C0u);
    rig.screen.Write("games/spacejunk/ship.xml",
                     StubAnimationXml("stubship.png", 4, 256, 256,
                                      {{"leftgun", kLeftGunX, kLeftGunY}, {"rightgun", kRightGunX, kRightGunY}}));
    rig.StubPicture("games/spacejunk/stubexp", 200 * 4, 200, 0xFFE08020u);
    rig.screen.Write("games/spacejunk/exp.xml", StubAnimationXml("stubexp.png", 4, 200, 200, {}));
    for (const OpenedName& row : OpenedNames("sound"))
        rig.screen.Stage({row.name.c_str()});
}

// The staged art: every listed name, the animations' atlases and the fonts.
inline void StageArt(game_test::GameRig& rig)
{
    for (const OpenedName& row : OpenedNames()) {
        if (row.kind == "picture")
            rig.screen.Stage({PictureFile(row.name).c_str()});
        else if (row.kind != "label")
            rig.screen.Stage({row.name.c_str()});
    }
    rig.screen.Stage({"games/spacejunk/ship_frames.png", "games/spacejunk/exp_frames.png", "fonts/arial.mvec",
                      "fonts/couriermono.mvec"});
}

// A seed of the platform's generator whose draws, after `skip` of them, give
// `edge` with rand() % 3 and then `coordinate` with rand() % `range`.
inline uint32_t SeedForStart(int skip, uint32_t edge, uint32_t coordinate, uint32_t range)
{
    TPlatform* platform = TPlatform::Get();
    for (uint32_t seed = 1; seed < 10000000u; ++seed) {
        platform->SeedRandom(seed);
        for (int i = 0; i < skip; ++i)
            platform->Random();
        if (platform->Random() % 3u != edge)
            continue;
        if (platform->Random() % range == coordinate)
            return seed;
    }
    ADD_FAILURE() << "no seed gives edge " << edge << " at " << coordinate;
    return 1;
}

constexpr float kPi = 3.1415927f;

// A screen point through a transform.
inline TVec2 Through(float x, float y, const TMat3& m)
{
    return TVec2(x, y) * m;
}

}  // namespace space_test
