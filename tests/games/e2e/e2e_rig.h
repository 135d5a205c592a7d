// The games' end-to-end rig: a game launched as the program launches it
// (game_launch::LaunchRig) and then driven as the program runs. Keys enter
// as the platform's own key and text events, through the event translator
// into the fake window and out of the platform's event pump; time passes in
// 12 ms frames, each running the frame tasks, the events and a tick of the
// window manager that draws on the headless screen.
//
// While it lives the rig also notes what the checks of every run read: the
// Lua texts handed to the script host, the sound requests, the files opened
// in the games' folders.
//
//   games_e2e::E2eRig rig;                         // English, standard keyboard
//   game_launch::Launched game = rig.Start("PirateGame", games_e2e::Where::kLesson);
//   auto player = games_e2e::MakePlayer("PirateGame");
//   rig.Play("PirateGame", *player, {}, [&] { return rig.Find("endbody") != nullptr; }, 120000);
//
// (The launch helper's own Pass, Settle and EndDialogOpen move the clock by
// other steps and deliver keys straight to the window manager: once a game
// is open, time and keys go through Frame, Wait and Queue.)
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_translator.h"
#include "tests/games/e2e/player.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"

namespace games_e2e {

// Where a game is launched from, by the application's where-from codes.
enum class Where { kLesson = 0, kPractice = 1, kHistory = 2, kGamesHall = 3, kCustom = 4 };
const char* WhereName(Where where);

// The learner a rig logs in.
struct Learner {
    std::string language = "en";  // "en" or "sp"
    int mode = 0;                 // 0 the standard keyboard, 1 the ten-key pad
    int goal = 30;                // the speed goal; 0 none stored
    int keysKnown = -1;           // the keys of the mode's order known; -1 as stored
};

class E2eRig : public game_launch::LaunchRig {
public:
    static constexpr uint32_t kFrameMs = 12;
    // While nothing is typed a frame is drawn every tenth frame.
    static constexpr int kIdleDrawEvery = 10;

    explicit E2eRig(const Learner& learner = {});
    ~E2eRig();

    // --- Launching ---
    // Launches the game of the host type; the result is false (with a
    // failure recorded) when its screen did not open. Lesson, games hall
    // and custom launches go as the learner starts them; a history launch
    // replays the learner's past lesson of the game's type (stored before
    // the login) from the lesson screen as the history list does; a practice
    // launch opens the game screen over the lesson screen with the lesson of
    // the game's type current.
    // A custom launch with `customFile` chooses that lesson of the custom
    // lesson player's list (one that comes with the program, by its file
    // name) instead of one made for the run.
    game_launch::Launched Start(const std::string& hostType, Where where, const char* customFile = nullptr);
    // The screen of the game opened straight over the top layer (as the
    // lesson screen queues it), the where-from code and history index set
    // first; false when it did not open.
    game_launch::Launched OpenGameScreen(const std::string& hostType, Where where, int historyIndex);

    // --- Time ---
    // One frame: the clock moves on 12 ms, the frame tasks run, the pump's
    // events (keys among them) reach the window manager, and the pump's tick
    // updates the top layer, runs the queued messages and, with `draw`,
    // draws the frame.
    void Frame(bool draw = true);
    // The events waiting now, delivered without the clock moving (as events
    // that arrive right after a tick are), and the pump's next tick.
    void DeliverNow() { PumpEvents(); }
    // Frames for `ms`, a frame drawn every tenth.
    void Wait(uint32_t ms);
    // Frames until `done` answers true or `limitMs` passed (every tenth
    // drawn); whether it did.
    bool WaitFor(const std::function<bool()>& done, uint32_t limitMs);

    // --- Keys ---
    // The platform events of one stroke, queued in the fake window: a
    // character is a key down, its text and a key up; a virtual key a key
    // down and up. The next frame delivers them.
    void Queue(const Stroke& stroke);
    // Queues the stroke and runs a frame.
    void Tap(const Stroke& stroke)
    {
        Queue(stroke);
        Frame(true);
    }

    // --- Playing ---
    struct Played {
        int strokes = 0;
        int mistakes = 0;
        bool done = false;
        // The game time (ms of frames) from the first frame to the first
        // stroke.
        uint32_t firstStrokeAt = 0;
    };
    // Plays the live host of the type with the player at the style's pace
    // until `done` answers true (asked every frame), the host is gone, or
    // `limitMs` passed.
    Played Play(const std::string& hostType, Player& player, const Style& style, const std::function<bool()>& done,
                uint32_t limitMs);
    // The host of the type on any layer; null once it is gone.
    BGameWindow* LiveHost(const std::string& hostType);

    // --- What the checks read ---
    // The texts the script host was handed since the rig was built.
    const std::vector<std::string>& LuaTexts() const { return m_luaTexts; }
    // Each text that does not parse, in luac5.1 -p or in ours, with why.
    std::vector<std::string> UnparsedLuaTexts() const;
    // The log lines with a mark of trouble.
    std::vector<std::string> TroubleInLog() const;
    // The files opened in the games' folders since the rig was built, by
    // their names below the asset folder.
    std::vector<std::string> OpenedGameFiles();
    // gDialogTable's script, gamename and body as Lua sees them now.
    std::string DialogScript();
    std::string DialogGameName();
    std::string DialogBody();
    // The sprites alive when a game screen was first queued; -1 before.
    int SpritesBeforeGame() const { return m_spritesBeforeGame; }
    // The lesson screen's window has the keyboard focus.
    bool LessonHasFocus();

    game_test::SoundLog sounds;
    Learner learner;

private:
    game_launch::Launched LaunchCustomLesson(const std::string& hostType, const char* file);
    void PumpEvents();
    std::string DialogField(const char* field);

    platform::EventTranslator m_translator;
    std::vector<std::string> m_luaTexts;
    std::vector<std::string> m_opened;
    int m_framesSinceDraw = 0;
    int m_spritesBeforeGame = -1;
    std::unique_ptr<file_test::TempFolder> m_customFolder;
};

}  // namespace games_e2e
