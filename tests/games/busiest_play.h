// The sixteen games at their busiest, as bench/games_bench.cpp plays them and
// as the tests that guard the benchmark see them: each game launched from
// the custom lesson player (a lesson of the game's type whose text is long
// enough for 2,000 keys) in the games' launch rig, by a learner far enough
// on the course to know every key, then the program's loop: 12 ms frames,
// each its events (a key's key-down, character and key-up when one is due),
// the turn of its tasks and tick, and its frame drawn.
//
// A player reads the game as the screen shows it and types the key a
// learner would: the session's next character (the games whose session
// judges the key, and the far-off voyage; the penguin skips the blanks and
// waits for its floe); a word then Enter (checkout); a shown word's first
// letter, then the rest of the word (catering, creature); the letter in the
// band (bubble); the falling word (rock slide); the shortest way to the next
// item by the dots' letters, and the cloud texts (road trip). The races that
// lay splats on wrong keys get as many as their own frame benchmarks hold
// under 4 ms (bench/game_frame_bench.cpp), spread over the run.
//
//   busiest_play::Run run(rig, game, host);
//   while (!run.Over()) {
//       run.BeginFrame();
//       if (const int key = run.NextKey()) run.SendKey(key);
//       run.EndFrame();
//   }
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/event.h"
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
#include "render/sound/sound_manager.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/lesson_record.h"

namespace busiest_play {

using game_launch::LaunchRig;
using namespace TolvaGames;

constexpr uint32_t kFrameMs = 12;
constexpr int kKeys = 2000;

// The lesson text: 2,200 characters of words of the whole keyboard's
// letters; the checkout's, prices on the number pad.
inline std::string LessonText(bool numbers)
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
inline int SessionNext(const Play& play)
{
    CClsRmBase* session = play.host->GetSession();
    if (session == nullptr || !session->IsRunning() || session->GetPosition() >= session->GetTextLength())
        return 0;
    return static_cast<uint8_t>(session->GetText().CharAt(session->GetPosition()));
}

// A key the session takes as wrong.
inline int SessionWrong(const Play& play)
{
    return SessionNext(play) == 'q' ? 'z' : 'q';
}

// The next letter past the blanks, once the penguin's floe is there.
inline int PenguinNext(const Play& play)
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
inline int CheckoutNext(Play& play)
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

inline int CateringNext(Play& play)
{
    const KCateringGame* game = GameAs<KCateringGame>(play);
    return WordBankNext(play, game->GetTrays(), game->GetCurrentTray());
}

inline int CreatureNext(Play& play)
{
    const KCreatureGame* game = GameAs<KCreatureGame>(play);
    return WordBankNext(play, game->GetStrands(), game->GetCurrentStrand());
}

// The letter of the bubble in the band.
inline int BubbleNext(Play& play)
{
    const KBubbleGame* game = GameAs<KBubbleGame>(play);
    if (!game->IsActive() || !game->GetCurrentBubble() || game->GetCurrentBubble()->GetLetter().Length() == 0)
        return 0;
    return static_cast<uint8_t>(game->GetCurrentBubble()->GetLetter().CharAt(0));
}

// The falling word's next letter.
inline int RockSlideNext(Play& play)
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
inline int RoadTripNext(Play& play)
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
    double keysPerSecond = 15.0;       // the player's pace
};

// Splat counts: the shark race held 20 under 4 ms in its own frame
// benchmark, the jet-ski race 10, the road race was measured with 20.
// The chameleon's ants walk at 768 px a second and stand 70 px apart: a
// front ant takes 91 ms to reach the mouth, so at 15 keys a second each one
// is eaten on its way and the queue never comes on screen; 10 keys a second
// keeps them walking.
inline const std::vector<GameCase>& Games()
{
    static const std::vector<GameCase> games = {
        {"ChameleonGame", {}, SessionNext, 0, false, 10.0},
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
    return games;
}

inline const GameCase* FindGame(const std::string& host)
{
    for (const GameCase& game : Games()) {
        if (host == game.host)
            return &game;
    }
    return nullptr;
}

// The virtual-key code of a typed character, as the platform makes it.
inline int VirtualKeyOf(int c)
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
inline BGameWindow* FindHost(TWindow* window, const std::string& type)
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

// Logs a learner in far enough on the course to know every key, and starts
// their custom lesson of the game's type in the shipped custom lesson
// player (the user's folders must be set); null when the game did not open.
inline BGameWindow* LaunchLesson(LaunchRig& rig, const GameCase& game)
{
    rig.Login(10, 0);
    game_test::ResetGameState();
    const std::string text = LessonText(game.numbers);
    const game_launch::GameOfHost of = game_launch::FindGameOfHost(game.host);
    rig.StageFolder("games/" + of.name);
    for (const char* folder : game.folders)
        rig.StageFolder(folder);
    CLessonRecord record;
    record.SetTitle("Busiest game");
    record.SetLessonType(of.lessonType);
    record.SetContent(text.c_str());
    record.SetWordCount(static_cast<int>(std::count(text.begin(), text.end(), ' ')) + 1);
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

// --- The loop -------------------------------------------------------------------------

class Run {
public:
    // Three times the time the keys take at their pace: a game that waits
    // for its moments (the bubble band, a floe, the scanner) still gets its
    // keys.
    static int MostFrames(const GameCase& game)
    {
        return static_cast<int>(kKeys * (1000.0 / game.keysPerSecond) * 3 / kFrameMs);
    }

    Run(LaunchRig& rig, const GameCase& game, BGameWindow* host)
        : m_rig(rig), m_game(game), m_host(host), m_play{rig, host},
          m_wrongEvery(game.wrongKeys > 0 ? kKeys / game.wrongKeys : 0), m_keyGapMs(1000.0 / game.keysPerSecond)
    {
    }

    // The game ended, or the keys or frames are all played.
    bool Over() const
    {
        return m_frame >= MostFrames(m_game) || m_played >= kKeys || m_host->IsEnded() || m_host->GetGame() == nullptr;
    }
    int GetFrame() const { return m_frame; }
    int GetPlayed() const { return m_played; }

    // The sound thread's share, outside the frame: the device plays on and
    // ended streams leave the playing list.
    void BeginFrame()
    {
        m_play.now = m_frame * static_cast<double>(kFrameMs);
        sound_test::FakeSoundSystem& sound = m_rig.rig.sound;
        if (sound.device != nullptr)
            sound.device->AdvanceMs(static_cast<int>(kFrameMs));
        if (sound.manager)
            sound.manager->Update(true);
    }
    // The key the player types in this frame, or 0.
    int NextKey()
    {
        if (m_play.now < m_nextKeyAt)
            return 0;
        const bool wrong = m_wrongEvery > 0 && m_played % m_wrongEvery == m_wrongEvery / 2;
        return wrong ? SessionWrong(m_play) : m_game.next(m_play);
    }
    // The key's events, as the platform delivers them.
    void SendKey(int key)
    {
        m_rig.rig.ui.Key(kEventKeyDown, VirtualKeyOf(key));
        m_rig.rig.ui.Key(kEventChar, key);
        m_rig.rig.ui.Key(kEventKeyUp, VirtualKeyOf(key));
        ++m_played;
        // Late by more than a frame: the pace starts again.
        m_nextKeyAt = m_play.now - m_nextKeyAt > kFrameMs ? m_play.now + m_keyGapMs : m_nextKeyAt + m_keyGapMs;
    }
    // The rest of the frame: the streams told, a turn of the main loop (its
    // tasks and tick) and the frame drawn.
    const platform::Surface& EndFrame()
    {
        if (m_rig.rig.sound.manager)
            m_rig.rig.sound.manager->NotifyStreams();
        m_rig.Pass(kFrameMs);
        ++m_frame;
        return m_rig.DrawFrame();
    }

private:
    LaunchRig& m_rig;
    const GameCase& m_game;
    BGameWindow* m_host;
    Play m_play;
    int m_wrongEvery;
    double m_keyGapMs;
    // The first key comes in the second frame: the first shows the game to
    // the player, and its tick deletes the screen the game replaced, as the
    // program's first tick after the game opened does.
    double m_nextKeyAt = kFrameMs;
    int m_played = 0;
    int m_frame = 0;
};

}  // namespace busiest_play
