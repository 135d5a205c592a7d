// The rock slide's tests share its staged folder and a manual clock: the
// game's tick stays off and the test updates it by hand, so every fall is
// stepped exactly as the test says.
#pragma once

#include <filesystem>
#include <string>

#include "games/rockslide/rock_slide_game.h"
#include "tests/games/harness/game_test_support.h"

namespace rockslide_test {

// Every file the build stages under games/rockslide, and the fonts.
inline void StageArt(game_test::GameRig& rig)
{
    const std::filesystem::path staged = std::string(TOLVA_ASSET_DIR);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(staged / "games/rockslide")) {
        if (!entry.is_regular_file())
            continue;
        const std::string name = std::filesystem::relative(entry.path(), staged).generic_string();
        rig.screen.Stage({name.c_str()});
    }
    rig.screen.Stage({"fonts/arial.mvec", "fonts/couriermono.mvec"});
}

// `ms` of game time in updates of 20 ms (the last one shorter), the clock
// moved before each.
inline void Advance(game_test::GameRig& rig, TolvaGames::KRockSlideGame& game, int32_t ms)
{
    while (ms > 0) {
        const int32_t step = ms < 20 ? ms : 20;
        rig.MoveTimer(static_cast<uint32_t>(step));
        game.Update(game.GetElapsedTime());
        ms -= step;
    }
}

// The letters of the word being dealt (cut to ten), typed right.
inline void TypeWord(TolvaGames::KRockSlideGame& game)
{
    const TSharedString word = game.GetWords()[static_cast<size_t>(game.GetWordIndex())];
    for (int i = game.GetLetterPosition(); i < word.Length() && i < TolvaGames::KRockSlideGame::kWordLetters; ++i)
        game.OnLetter(word.Substring(i, 1));
}

}  // namespace rockslide_test
