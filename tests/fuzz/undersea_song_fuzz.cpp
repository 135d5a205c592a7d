// Reads arbitrary bytes as the undersea game's song file and sings it: a new
// game on the games' harness (stub pictures, the staged sounds), the singer
// picked by the first byte, then right keys until the song is complete, with
// a wrong key now and then, and the time run to the end.
//
// A melody of N names scores a point for each of its first N - 1 right keys
// and is complete on the N-th (on the first when it has none); the game ends
// the ending's 5 s after that.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "games/undersea/undersea_game.h"
#include "tests/fuzz/fuzz_stage.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/render/image_test_support.h"

using namespace TolvaGames;

namespace {

constexpr char kSongFile[] = "games/undersea/sfx/21001.xml";
// More right keys than this are not typed: the song goes on the same way.
constexpr size_t kMostKeys = 600;

struct Stage {
    game_test::GameRig rig;
    image_test::MemoryFiles files;

    Stage()
    {
        for (const char* picture : {"score", "score_es", "time", "time_es"})
            rig.StubPicture(std::string("games/undersea/") + picture, 16, 12, 0xFFE0D0A0);
        for (const char* singer : {"tug", "sealion", "shark", "starfish"})
            rig.StubAnimation(std::string("games/undersea/") + singer, 3, 32, 28, 0xFF4080C0);
        rig.StubAnimation("games/undersea/crab", 5, 20, 16, 0xFFE04020);
        rig.screen.Stage({"fonts/arial.mvec", "games/undersea/sfx/tug_c3.ogg", "games/undersea/sfx/tug_done.ogg"});
    }
};

std::unique_ptr<Stage>& TheStage()
{
    static std::unique_ptr<Stage> stage;
    return stage;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<Stage>& stage = TheStage();
    if (data == nullptr) {
        stage.reset();  // the end of a run: the harness's folders go
        return 0;
    }
    if (!stage)
        stage = std::make_unique<Stage>();
    fuzz_support::TakeDownAtExit([] { TheStage().reset(); });
    if (size == 0)
        return 0;
    game_test::GameRig& rig = stage->rig;
    stage->files.Add(kSongFile, std::string(reinterpret_cast<const char*>(data + 1), size - 1));

    KUnderseaGame* game = rig.AddGame<KUnderseaGame>(TSharedString("fdsa jkl; fdsa jkl;"), 25, nullptr);
    game->Start(rig.layer);
    for (int i = 0; i < data[0] % KUnderseaGame::kSlotCount; ++i)
        game->PressRightArrow();
    const size_t names = game->GetSlot(game->GetSingerIndex()).sequence.size();
    const size_t completing = names > 0 ? names : 1;
    for (size_t key = 1; key <= completing + 1 && key <= kMostKeys; ++key) {
        if (key % 7 == 0)
            game->OnWrongKey("x");
        game->OnCorrectKey("f");
        if (game->m_bWon != (key >= completing))
            std::abort();  // complete on the N-th right key, not before
        if (static_cast<size_t>(game->GetScore()) != std::min(key, completing - 1))
            std::abort();  // a point for each note played
    }
    rig.Step(KUnderseaGame::kEndingMs + 200);
    if (game->m_bWon && !game->m_bFinished)
        std::abort();  // the ending ends the game

    rig.layer->RemoveChild(game);
    rig.screen.rig.ui.manager->DeleteLater(game);
    rig.Step(20);
    return 0;
}
