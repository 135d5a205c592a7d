// The shark race's tests: its art as the build stages it, and a rig that
// builds the race on it with a session, a sound log and the staged strings.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "games/shark/shark_game.h"
#include "tests/games/harness/game_test_support.h"
#include "tutor/cls_rm_base.h"

namespace shark_test {

// Every file the race opens (the animations' atlases with them).
inline const std::vector<const char*>& SharkArt()
{
    static const std::vector<const char*> files = {
        "games/shark/foreground.png",
        "games/shark/radar.png",
        "games/shark/radarsharkside.png",
        "games/shark/radarsharkfront.png",
        "games/shark/shrimp.png",
        "games/shark/seahorsesplat.png",
        "games/shark/seahorse.png",
        "games/shark/shark01.png",
        "games/shark/shark02.png",
        "games/shark/shark03.png",
        "games/shark/shark04.png",
        "games/shark/shark05.png",
        "games/shark/SharkAttack_lose_01.png",
        "games/shark/SharkAttack_lose_02.png",
        "games/shark/SharkAttack_lose_03.png",
        "games/shark/SharkAttack_lose_04.png",
        "games/shark/SharkAttack_lose_05.png",
        "games/shark/SharkAttack_lose_06.png",
        "games/shark/SharkAttack_win_01.png",
        "games/shark/SharkAttack_win_02.png",
        "games/shark/SharkAttack_win_03.png",
        "games/shark/SharkAttack_win_04.png",
        "games/shark/SharkAttack_win_05.png",
        "games/shark/SharkAttack_win_06.png",
        "games/shark/SharkAttack_win_07.png",
        "games/shark/wateranimation01.png",
        "games/shark/wateranimation02.png",
        "games/shark/wateranimation03.png",
        "games/shark/wateranimation04.png",
        "games/shark/ray.xml",
        "games/shark/ray_frames.png",
        "games/shark/whale.xml",
        "games/shark/whale_frames.png",
        "games/shark/school.xml",
        "games/shark/school_frames.png",
        "games/shark/sfx/splat.ogg",
        "games/shark/sfx/Shark Lose.ogg",
        "games/shark/sfx/Shark swim by.ogg",
        "games/shark/sfx/fish swim by.ogg",
        "games/shark/sfx/Shark win.ogg",
        "games/shark/sfx/shark theme.ogg",
    };
    return files;
}

// The fonts the race's labels use.
inline const std::vector<const char*>& SharkFonts()
{
    static const std::vector<const char*> files = {"fonts/arial.mvec", "fonts/couriermono.mvec"};
    return files;
}

inline void StageSharkArt(screen_test::ScreenRig& screen)
{
    for (const char* file : SharkArt())
        screen.Stage({file});
    for (const char* file : SharkFonts())
        screen.Stage({file});
    screen.UseStagedStrings();
}

// A race on the staged art, built at game time 0 with the C generator seeded
// with 1 (the harness's start).
class SharkRig {
public:
    explicit SharkRig(const std::string& text = "the shark swims by")
    {
        StageSharkArt(rig.screen);
        session = rig.Session(text);
        game = rig.AddGame<TolvaGames::KSharkGame>(session.get());
    }

    // Sounds asked for since the last call, and the log emptied.
    std::vector<std::string> TakeSounds()
    {
        std::vector<std::string> lines;
        lines.swap(sounds.lines);
        return lines;
    }

    game_test::GameRig rig;
    game_test::SoundLog sounds;
    std::unique_ptr<CClsRmBase> session;
    TolvaGames::KSharkGame* game = nullptr;
};

}  // namespace shark_test
