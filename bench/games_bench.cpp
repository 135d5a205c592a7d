// The sixteen games as the program runs them, each at its busiest: launched
// from the custom lesson player (a lesson of the game's type whose text is
// long enough for 2,000 keys) in the games' launch harness (the real window
// manager, script host and main script, the shipped screens and art, the
// fake sound device played out as the mixer would, a 1024 x 768 headless
// screen), by a learner far enough on the course to know every key. Then the
// program's loop, one core: 12 ms frames, each its events (a key's key-down,
// character and key-up when one is due: 15 keys a second), the turn of its
// tasks and tick, and its frame drawn; 2,000 keys played, so that the lists
// that only grow are long, or fewer when the game ends first.
//
// A player a game reads the game as the screen shows it and types the key
// a learner would: the session's next character (the games whose session
// judges the key, and the far-off voyage; the penguin skips the blanks and
// waits for its floe); a word then Enter (checkout); a shown word's first
// letter, then the rest of the word (catering, creature); the letter in the band
// (bubble); the falling word (rock slide); the shortest way to the next item
// by the dots' letters, and the cloud texts (road trip). The races that lay
// splats on wrong keys get as many as their own frame benchmarks hold under
// 4 ms (bench/game_frame_bench.cpp), spread over the run.
//
// The floor, the same run: the game's background screen alone (the host
// taken off its screen, an end dialog that opened closed, nothing queued
// for the main script), a turn and a frame at a time.
//
// Counters of each game:
//   frame_p50_ms, frame_p99_ms  a frame's work (events, tasks and tick, draw)
//   key_p50_ms, key_p99_ms      the key's events alone
//   floor_p50_ms, floor_p99_ms  a frame of the background screen
//   ratio                       frame_p99 over floor_p99
//   ratio_p50                   frame_p50 over floor_p50 (steadier where
//                               other work shares the core)
//   keys                        keys played (2,000 unless the game ended)
//   ended                       1 when the game ended before 2,000 keys
//   rss_mb                      resident memory after the last key (the
//                               process keeps what earlier games freed:
//                               run one game alone for its own figure)
//   grown_mb                    ... grown since the game opened
//   heap_mb, heap_grown_mb      the heap in use after the last key, and
//                               grown since the game opened
// The label says how a game ended before its 2,000 keys. With
// TOLVA_BENCH_SHOTS naming a folder, each game's last frame is written there
// as "<host type>.png".
// Targets: frame_p99 under 4 ms and within 3 times the floor; key_p99 under
// 2 ms. The machine may be shared: run alone on a core (taskset -c N).
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

#include "bench/sprite_floor.h"
#include "framework/event.h"
#include "framework/file_system.h"
#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_pieces.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_pieces.h"
#include "games/checkout/checkout_game.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_pieces.h"
#include "games/framework/game.h"
#include "games/framework/game_window.h"
#include "games/penguin/penguin_game.h"
#include "games/roadtrip/road_trip_game.h"
#include "games/rockslide/rock_slide_game.h"
#include "platform/presenter.h"
#include "render/sound/sound_manager.h"
#include "tests/framework/file_test_support.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"

namespace {

using namespace TolvaGames;
using bench_floor::Clock;
using bench_floor::Ms;
using bench_floor::ResidentKb;
using game_launch::LaunchRig;

constexpr uint32_t kFrameMs = 12;
constexpr int kKeys = 2000;
constexpr double kKeyGapMs = 1000.0 / 15.0;
// Three times the time the keys take at their pace: a game that waits for
// its moments (the bubble band, a floe, the scanner) still gets its keys.
constexpr int kMostFrames = static_cast<int>(kKeys * kKeyGapMs * 3 / kFrameMs);
constexpr int kFloorFrames = 500;

// The lesson text: 2,200 characters of words of the whole keyboard's
// letters; the checkout's, prices on the number pad.
std::string LessonText(bool numbers)
{
    static const char* const kWords[] = {"the",  "quick", "brown", "fox",  "jumps", "over",  "lazy",   "dog",
                                         "pack", "my",    "box",   "with", "five",  "dozen", "liquor", "jugs"};
    static const char* const kPrices[] = {"45", "654", "4.5", "56", "64", "12.3", "789", "30.06"};
    std::string text;
    for (size_t i = 0; text.size() < 2200; ++i) {
        if (!text.empty())
            text += ' ';
        text += numbers ? kPrices[i % 8] : kWords[i % 16];
    }
    return text;
}

int WordCount(const std::string& text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1;
}

// --- Players --------------------------------------------------------------------------

// What a player sees: the rig, the host, the time since the game opened,
// and its own place in the game.
struct Play {
    LaunchRig& rig;
    BGameWindow* host;
    double now = 0;
    double waitUntil = 0;
    size_t item = 0;
};

template <class T> T* GameAs(const Play& play)
{
    return static_cast<T*>(play.host->GetGame());
}

// The session's next character, or 0 once it is gone, over or typed.
int SessionNext(const Play& play)
{
    CClsRmBase* session = play.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return static_cast<uint8_t>(session->GetText().CharAt(session->GetPosition()));
}

// A key the session takes as wrong.
int SessionWrong(const Play& play)
{
    return SessionNext(play) == 'q' ? 'z' : 'q';
}

// The next letter past the blanks, once the penguin's floe is there.
int PenguinNext(const Play& play)
{
    CClsRmBase* session = play.host->GetSession();
    if (session == nullptr || !session->IsRunning() || !GameAs<KPenguinGame>(play)->m_bReady)
        return 0;
    const TSharedString text = session->GetText();
    for (int32_t i = session->GetPosition(); i < text.Length(); ++i) {
        if (text.CharAt(i) != ' ' && text.CharAt(i) != '\n')
            return static_cast<uint8_t>(text.CharAt(i));
    }
    return 0;
}

// The word's digits as the scanner shows it, then Enter; the next word once
// the scanner has shown it and the host's tick has seen it.
int CheckoutNext(Play& play)
{
    if (play.now < play.waitUntil)
        return 0;
    if (!GameAs<KCheckoutGame>(play)->IsScannerReady()) {
        play.waitUntil = play.now + 200;
        return 0;
    }
    const int next = SessionNext(play);
    if (next == ' ') {
        play.waitUntil = play.now + 200;
        return 13;
    }
    return next;
}

// Within a word its next letter; between words the first letter of a shown
// word (the first shown word with that letter is picked, and the session
// then holds it).
template <class Piece>
int WordBankNext(const Play& play, const std::vector<std::shared_ptr<Piece>>& pieces,
                 const std::shared_ptr<Piece>& current)
{
    const int next = SessionNext(play);
    if (next != ' ' && next != 0)
        return next;
    for (const auto& piece : pieces) {
        if (piece->m_visible && piece != current && piece->GetWord().Length() > 0)
            return static_cast<uint8_t>(piece->GetWord().CharAt(0));
    }
    return 0;
}

int CateringNext(Play& play)
{
    const KCateringGame* game = GameAs<KCateringGame>(play);
    return WordBankNext(play, game->GetTrays(), game->GetCurrentTray());
}

int CreatureNext(Play& play)
{
    const KCreatureGame* game = GameAs<KCreatureGame>(play);
    return WordBankNext(play, game->GetStrands(), game->GetCurrentStrand());
}

// The letter of the bubble in the band.
int BubbleNext(Play& play)
{
    const KBubbleGame* game = GameAs<KBubbleGame>(play);
    if (!game->IsActive() || !game->GetCurrentBubble() || game->GetCurrentBubble()->GetLetter().Length() == 0)
        return 0;
    return static_cast<uint8_t>(game->GetCurrentBubble()->GetLetter().CharAt(0));
}

// The falling word's next letter.
int RockSlideNext(Play& play)
{
    const KRockSlideGame* game = GameAs<KRockSlideGame>(play);
    if (game->IsFinished() || game->GetWordIndex() >= static_cast<int>(game->GetWords().size()))
        return 0;
    const TSharedString& word = game->GetWords()[static_cast<size_t>(game->GetWordIndex())];
    if (game->GetLetterPosition() >= word.Length())
        return 0;
    return static_cast<uint8_t>(word.CharAt(game->GetLetterPosition()));
}

// The cloud's text while it covers the road; otherwise a step of the
// shortest way to the next item clear of the monsters.
int RoadTripNext(Play& play)
{
    const KRoadTripGame* game = GameAs<KRoadTripGame>(play);
    if (game->IsLost() || game->IsWon())
        return 0;
    if (game->GetCloud()->m_active)
        return static_cast<uint8_t>(game->GetCloudText().CharAt(game->GetCloudPosition()));
    const auto& items = game->GetItemNodes();
    while (play.item < items.size() && game->GetCarNode() == items[play.item])
        ++play.item;
    if (play.item >= items.size())
        return 0;
    return static_cast<uint8_t>(road_test::NextLetter(*game, items[play.item], road_test::MonsterNodes(*game)));
}

// --- The games ------------------------------------------------------------------------

struct GameCase {
    const char* host;                  // the host's window type
    std::vector<const char*> folders;  // staged beside the game's own
    std::function<int(Play&)> next;    // the player's key; 0: none now
    int wrongKeys = 0;                 // wrong keys (splats) spread over the run
    bool numbers = false;              // the lesson's text is prices
};

// Splat counts: the shark race held 20 under 4 ms in its own frame
// benchmark, the jet-ski race 10, the road race was measured with 20.
const GameCase kGames[] = {
    {"ChameleonGame", {}, SessionNext},
    {"GumballGame", {}, SessionNext},
    {"PirateGame", {}, SessionNext},
    {"SharkGame", {}, SessionNext, 20},
    {"CheckoutGame", {}, CheckoutNext, 0, true},
    {"FarOffGame", {}, SessionNext},
    {"PenguinGame", {}, PenguinNext},
    {"CateringGame", {}, CateringNext},
    {"CreatureGame", {}, CreatureNext},
    {"SpaceGame", {"games/spacejunk"}, SessionNext},
    {"RoadRaceGame", {}, SessionNext, 20},
    {"RideWaveGame", {"games/wave"}, SessionNext, 10},
    {"UnderseaGame", {"fonts/arial.mvec"}, SessionNext},
    {"RoadTripGame", {}, RoadTripNext},
    {"RockSlideGame", {}, RockSlideNext},
    {"BubbleGame", {"music/10dance_01.ogg"}, BubbleNext},
};

// The virtual-key code of a typed character, as the platform makes it.
int VirtualKeyOf(int c)
{
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 'A';
    switch (c) {
    case '.':
        return 0xBE;
    case ',':
        return 0xBC;
    case ';':
        return 0xBA;
    case '\'':
        return 0xDE;
    default:
        return c;
    }
}

// The host of the type on the top layer.
BGameWindow* FindHost(TWindow* window, const std::string& type)
{
    if (window == nullptr)
        return nullptr;
    if (window->IsKindOf(BGameWindow::GetClassId())) {
        auto* host = static_cast<BGameWindow*>(window);
        if (host->GetRow() != nullptr && type == host->GetRow()->typeName)
            return host;
    }
    for (TWindow* child : window->GetChildren()) {
        if (BGameWindow* found = FindHost(child, type))
            return found;
    }
    return nullptr;
}

// The learner's custom lesson of the game's type, chosen in the shipped
// custom lesson player and started; null when the game did not open.
BGameWindow* LaunchLesson(LaunchRig& rig, const GameCase& game, const std::string& text)
{
    const game_launch::GameOfHost of = game_launch::FindGameOfHost(game.host);
    rig.StageFolder("games/" + of.name);
    for (const char* folder : game.folders)
        rig.StageFolder(folder);
    CLessonRecord record;
    record.SetTitle("Busiest game");
    record.SetLessonType(of.lessonType);
    record.SetContent(text.c_str());
    record.SetWordCount(WordCount(text));
    record.SetMaxTime(0);
    record.SetMaxErrors(255);
    record.SetSpeedGoal(30);
    std::shared_ptr<Content> item = Content::Create("Busiest game", "30001.mcq", {}, 0);
    item->lessonKind = 1;
    if (!record.WriteFile((std::string(kCustomLessonFolder) + "30001.mcq").c_str()) ||
        !WriteCustomLessonCatalogue(kCustomLessonCatalogue, {item}))
        return nullptr;
    rig.OpenChooser("scripts/customLessonPlayer.lua");
    rig.Settle();
    if (!rig.ClickWindow("btn_file0"))
        return nullptr;
    rig.Pass();
    if (!rig.ClickWindow("btn_start"))
        return nullptr;
    const std::string screen = "scripts/" + of.name + "game.lua";
    for (int turn = 0; turn < 10 && rig.TopName() != screen; ++turn)
        rig.Settle();
    return rig.TopName() == screen ? FindHost(rig.Top(), game.host) : nullptr;
}

double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(values.size())));
    return values[std::min(values.size() - 1, rank > 0 ? rank - 1 : 0)];
}

// The heap in use (MB): what the program holds, whatever the process kept
// of earlier games.
double HeapMb()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

bool Over(BGameWindow& host)
{
    return host.IsEnded() || host.GetGame() == nullptr;
}

void BM_Game(benchmark::State& state, const GameCase* game)
{
    for (auto _ : state) {
        file_test::TempFolder user;
        std::vector<double> frames;
        std::vector<double> keys;
        std::vector<double> floor;
        double kbOpened = 0.0;
        double kbAfter = 0.0;
        double heapOpened = 0.0;
        double heapAfter = 0.0;
        std::string how;
        int played = 0;
        bool ended = false;
        {
            LaunchRig rig;
            SetRootDirectories(user.Path(), user.Path(), user.Path());
            // Far enough on the course to know every key of the keyboard.
            rig.Login(10, 0);
            game_test::ResetGameState();
            BGameWindow* host = LaunchLesson(rig, *game, LessonText(game->numbers));
            if (host == nullptr || host->GetGame() == nullptr) {
                state.SkipWithError((std::string(game->host) + " did not open: " + rig.rig.log.Text()).c_str());
                SetRootDirectories("", "", "");
                return;
            }
            sound_test::FakeSoundSystem& sound = rig.rig.sound;
            TWindowManager& manager = *rig.rig.ui.manager;
            kbOpened = ResidentKb();
            heapOpened = HeapMb();

            Play play{rig, host};
            const int wrongEvery = game->wrongKeys > 0 ? kKeys / game->wrongKeys : 0;
            double nextKeyAt = 0.0;
            frames.reserve(static_cast<size_t>(kMostFrames));
            keys.reserve(kKeys);
            for (int frame = 0; frame < kMostFrames && played < kKeys && !Over(*host); ++frame) {
                play.now = frame * static_cast<double>(kFrameMs);
                // The sound thread's share, outside the frame: the device
                // plays on and ended streams leave the playing list.
                if (sound.device != nullptr)
                    sound.device->AdvanceMs(static_cast<int>(kFrameMs));
                if (sound.manager)
                    sound.manager->Update(true);
                int key = 0;
                if (play.now >= nextKeyAt) {
                    const bool wrong = wrongEvery > 0 && played % wrongEvery == wrongEvery / 2;
                    key = wrong ? SessionWrong(play) : game->next(play);
                }
                const Clock::time_point start = Clock::now();
                if (key != 0) {
                    const Clock::time_point keyStart = Clock::now();
                    rig.rig.ui.Key(kEventKeyDown, VirtualKeyOf(key));
                    rig.rig.ui.Key(kEventChar, key);
                    rig.rig.ui.Key(kEventKeyUp, VirtualKeyOf(key));
                    keys.push_back(Ms(Clock::now() - keyStart));
                    ++played;
                    // Late by more than a frame: the pace starts again.
                    nextKeyAt = play.now - nextKeyAt > kFrameMs ? play.now + kKeyGapMs : nextKeyAt + kKeyGapMs;
                }
                if (sound.manager)
                    sound.manager->NotifyStreams();
                rig.Pass(kFrameMs);
                rig.DrawFrame();
                frames.push_back(Ms(Clock::now() - start));
            }
            kbAfter = ResidentKb();
            heapAfter = HeapMb();
            // The last frame, to look at, when a folder is named for it.
            if (const char* shots = std::getenv("TOLVA_BENCH_SHOTS"))
                platform::WriteSurfacePng(rig.DrawFrame(), std::string(shots) + "/" + game->host + ".png");
            ended = played < kKeys;
            if (host->IsEnded()) {
                // The end text's first line.
                const std::string text = host->GetEndText().CStr();
                how = "ended: " + text.substr(0, text.find('\n'));
            } else if (ended) {
                how = "the game's pace held the keys back";
            }

            // The floor: the screen without its host, nothing the game
            // queued for the main script left to open over it.
            rig.Lua("gCommandQueue = {}");
            // An end dialog that opened already goes too.
            TModalWindow* screen = host->GetModalParent();
            for (int i = 0; i < 5 && rig.Top() != screen && rig.Depth() > 1; ++i)
                manager.PopModal();
            TWindow* parent = host->GetParent();
            parent->RemoveChild(host);
            std::unique_ptr<TWindow>{host}.reset();
            manager.FlushDeletions();
            floor.reserve(kFloorFrames);
            for (int frame = 0; frame < kFloorFrames; ++frame) {
                const Clock::time_point start = Clock::now();
                rig.Pass(kFrameMs);
                rig.DrawFrame();
                floor.push_back(Ms(Clock::now() - start));
            }
        }
        SetRootDirectories("", "", "");

        const double frameP99 = Percentile(frames, 0.99);
        const double floorP99 = Percentile(floor, 0.99);
        state.counters["frame_p50_ms"] = Percentile(frames, 0.5);
        state.counters["frame_p99_ms"] = frameP99;
        state.counters["key_p50_ms"] = Percentile(keys, 0.5);
        state.counters["key_p99_ms"] = Percentile(keys, 0.99);
        state.counters["floor_p50_ms"] = Percentile(floor, 0.5);
        state.counters["floor_p99_ms"] = floorP99;
        state.counters["ratio"] = floorP99 > 0.0 ? frameP99 / floorP99 : 0.0;
        const double floorP50 = Percentile(floor, 0.5);
        state.counters["ratio_p50"] = floorP50 > 0.0 ? Percentile(frames, 0.5) / floorP50 : 0.0;
        state.counters["keys"] = played;
        state.counters["ended"] = ended ? 1 : 0;
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["rss_mb"] = kbAfter / 1024.0;
        state.counters["grown_mb"] = (kbAfter - kbOpened) / 1024.0;
        state.counters["heap_mb"] = heapAfter;
        state.counters["heap_grown_mb"] = heapAfter - heapOpened;
        state.SetLabel(how);
    }
}

const bool kRegistered = [] {
    for (const GameCase& game : kGames) {
        std::string name = game.host;
        name = "Games/" + name.substr(0, name.size() - 4);
        benchmark::RegisterBenchmark(name.c_str(), BM_Game, &game)->Iterations(1)->Unit(benchmark::kSecond);
    }
    return true;
}();

}  // namespace
