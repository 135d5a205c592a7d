// The penguin game's tests on the games' harness: the committed list of what
// the game and its host open (opened_names.txt beside this file), the staged
// art and sounds, and a game on a session of a fixture text.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/penguin/penguin_game.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/harness/opened_names.h"

namespace penguin_test {

using game_test::OpenedName;

inline std::vector<OpenedName> OpenedNames(const std::string& kind = "")
{
    return game_test::OpenedNames("penguin", kind);
}

// The staged art: every listed name, the animations' atlases and the fonts.
inline void StageArt(game_test::GameRig& rig)
{
    for (const OpenedName& row : OpenedNames()) {
        if (row.kind == "picture") {
            rig.screen.Stage({(row.name + ".png").c_str()});
        } else if (row.kind == "animation") {
            const std::string atlas = row.name.substr(0, row.name.size() - 4) + "_frames.png";
            rig.screen.Stage({row.name.c_str(), atlas.c_str()});
        } else if (row.kind == "sound") {
            rig.screen.Stage({row.name.c_str()});
        }
    }
    rig.screen.Stage({"fonts/arial.mvec", "fonts/couriermono.mvec"});
}

// The first letter of every word of `text` typed in order, with nothing
// skipped: the keys as the host hands them on.
inline std::string Letters(const std::string& text)
{
    std::string letters;
    for (char c : text) {
        if (c != ' ' && c != '\n')
            letters += c;
    }
    return letters;
}

}  // namespace penguin_test
