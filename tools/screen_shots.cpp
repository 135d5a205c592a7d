// Walks the shipped screens as a learner does and writes what each state
// shows as a PNG picture, so that the screens can be looked at whole.
//
// The lesson screens: the lesson's ready prompt, the lesson half typed, its
// results, the practice chooser with a text selected, the finger guide after
// a key, the chooser of past lessons and that of custom lessons with a lesson
// selected, and a speed test's results; each in English and Spanish, on the
// standard keyboard and on the ten-key pad.
//
// The sixteen games, each launched as a learner launches it (from the games
// hall, or from the custom lesson player for the games the hall does not
// list) and played: just opened, under way, paused, won, lost, and the end
// dialog after the win and after the loss; in English and Spanish.
//
//   screen_shots [folder [only]]
//
// The pictures are written to the folder (made when missing; by default
// shots/ in the build folder) as lesson_<language>_<mode>_<state>.png and
// game_<game>_<language>_<state>.png; with `only`, just the walks whose
// pictures' names hold it (say "bubble" or "lesson_sp").
// The screens run in the screen tests' headless harness on the build's staged
// assets, on a clock that only moves when the walk says, so a walk writes the
// same pictures every time: the lesson walk those of its golden frames
// (tests/data/screens/lesson_walk_*), as long as both walks take the same
// steps. Exits 1 when a state could not be reached or a game's run logged a
// missing label, picture or sound or a script's error (the reason is printed
// and the other states are still written), 2 on bad usage.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/prefs.h"
#include "games/bubble/bubble_game.h"
#include "games/bubble/bubble_host.h"
#include "games/bubble/bubble_pieces.h"
#include "games/catering/catering_game.h"
#include "games/catering/catering_host.h"
#include "games/catering/catering_pieces.h"
#include "games/checkout/checkout_game.h"
#include "games/checkout/checkout_host.h"
#include "games/creature/creature_game.h"
#include "games/creature/creature_host.h"
#include "games/creature/creature_pieces.h"
#include "games/penguin/penguin_game.h"
#include "games/penguin/penguin_host.h"
#include "games/roadtrip/road_trip_game.h"
#include "games/roadtrip/road_trip_host.h"
#include "games/rockslide/rock_slide_game.h"
#include "games/rockslide/rock_slide_host.h"
#include "games/undersea/undersea_game.h"
#include "games/undersea/undersea_host.h"
#include "platform/presenter.h"
#include "screens/app/disable_button.h"
#include "tests/games/game_launch_support.h"
#include "tests/games/harness/game_test_support.h"
#include "tests/games/roadtrip/road_trip_support.h"
#include "tests/screens/lesson/lesson_walk_support.h"
#include "tutor/content_tree.h"
#include "tutor/custom_lessons.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/animation_script_host.h"

namespace {

using lesson_test::LessonRig;

struct Walk {
    const char* language;
    int mode;  // 0 the standard keyboard, 1 the ten-key pad
    const char* name;
};
constexpr Walk kWalks[] = {
    {"en", 0, "en_standard"},
    {"en", 1, "en_tenkey"},
    {"sp", 0, "sp_standard"},
    {"sp", 1, "sp_tenkey"},
};

// A step of a walk that did not happen.
struct Stop {
    std::string what;
};

class ScreenShots {
public:
    ScreenShots(std::filesystem::path folder, std::string only) : m_folder(std::move(folder)), m_only(std::move(only))
    {
    }

    // Whether the pictures of a walk whose names start so are wanted.
    bool Wanted(const std::string& prefix) const { return prefix.find(m_only) != std::string::npos; }

    // Runs one part of a walk on a fresh stage; a part that stops is
    // reported and the walk goes on with the next.
    void Part(const Walk& walk, const char* part, const std::function<void(LessonRig&)>& steps)
    {
        const std::string prefix = std::string("lesson_") + walk.name;
        if (!Wanted(prefix))
            return;
        InstallAnimationScripts();
        {
            LessonRig screen;
            lesson_walk::StageLessonScreens(screen);
            lesson_walk::Login(screen, walk.language, walk.mode, 3);
            screen.UseStagedStrings(walk.language);
            Run(prefix, part, [&] { steps(screen); });
        }
        SetAnimationScriptFactory(nullptr);
    }

    // Runs `steps`, its pictures named after `prefix`; a stop is reported.
    void Run(const std::string& prefix, const char* part, const std::function<void()>& steps)
    {
        m_prefix = prefix;
        try {
            steps();
        } catch (const Stop& stop) {
            std::fprintf(stderr, "screen_shots: %s, %s: %s\n", prefix.c_str(), part, stop.what.c_str());
            ++m_failures;
        }
    }

    // The frame as it stands, written under the state's name.
    void Shoot(LessonRig& screen, const char* state) { Shoot(screen.DrawFrame(), state); }
    void Shoot(const platform::Surface& frame, const char* state)
    {
        const std::filesystem::path path = m_folder / (m_prefix + "_" + state + ".png");
        if (!platform::WriteSurfacePng(frame, path.string())) {
            std::fprintf(stderr, "screen_shots: cannot write %s\n", path.string().c_str());
            ++m_failures;
            return;
        }
        std::printf("%s\n", path.string().c_str());
    }

    int Failures() const { return m_failures; }

private:
    std::filesystem::path m_folder;
    std::string m_only;
    std::string m_prefix;
    int m_failures = 0;
};

void Click(LessonRig& screen, const char* name)
{
    if (!screen.ClickWindow(name))
        throw Stop{std::string("no ") + name + " to click on the screen"};
    screen.Settle();
}

LessonWindow& CurrentLesson(LessonRig& screen)
{
    LessonWindow* window = LessonWindow::GetCurrent();
    if (window == nullptr || window->m_pRun == nullptr)
        throw Stop{"the lesson screen did not start a lesson:\n" + screen.rig.log.Text()};
    return *window;
}

// The syllabus lesson: its ready prompt, a key right, one wrong and taken
// back, the next right; then paused, started over and typed to its results.
void TheLesson(ScreenShots& shots, LessonRig& screen)
{
    screen.SetWhereFrom(CAppState::kFromLesson);
    if (screen.OpenScreen() == nullptr)
        throw Stop{"the lesson screen did not open:\n" + screen.rig.log.Text()};
    screen.Settle();
    shots.Shoot(screen, "ready");
    screen.Char('\r');
    screen.Char('\r');
    LessonWindow& window = CurrentLesson(screen);
    // The clock as the walk's test moves it.
    const auto expected = [&] { return static_cast<uint8_t>(window.m_pRun->GetExpectedCharText().CStr()[0]); };
    screen.Pass(100);
    screen.Char(expected());
    screen.Char('x');
    screen.Pass(100);
    screen.Char(8);
    screen.Pass(100);
    screen.Char(expected());
    screen.Pass(100);
    shots.Shoot(screen, "typing");
    screen.Pass(100);
    Click(screen, "btn_pause");
    Click(screen, "btn_startover");
    screen.TypeToTheEnd(window);
    screen.Settle();
    shots.Shoot(screen, "results");
}

// The practice chooser: a category, a text in it selected; then the finger
// guide from its button, told the walk's last key.
void ThePracticeChooser(ScreenShots& shots, LessonRig& screen, int mode)
{
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    // A double click opens the category.
    for (const char* row : {"btn_file0", "btn_file1"}) {
        if (!screen.ClickWindow(row))
            throw Stop{std::string("no ") + row + " to click on the screen"};
        screen.Pass();
        Click(screen, row);
    }
    Click(screen, "btn_file1");
    shots.Shoot(screen, "practice");
    Click(screen, "btn_fingerguide");
    for (int key : mode == 1 ? std::vector<int>{'5', '+', '\r'} : std::vector<int>{'!', '\r', '~', 'J'}) {
        screen.Char(key);
        screen.Pass();
    }
    shots.Shoot(screen, "guide");
}

// The choosers behind the practice chooser's tabs: a past lesson selected,
// a custom lesson of the catalogue the first listing seeds selected, the
// speed test typed until its time is up.
void TheChoosersTabs(ScreenShots& shots, LessonRig& screen, int mode)
{
    file_test::TempFolder user;
    SetRootDirectories(user.Path(), user.Path(), user.Path());
    lesson_walk::StageFolder(screen, "resources/custom");
    CLessonRecord past = lesson_test::Lesson(3, "Home row");
    past.m_mode = mode;
    past.SetDescription("The keys under your fingers.");
    screen.Doc().GetHistory().SetCurrentLesson(past, false);
    screen.Doc().AddToHistory();

    struct Reset {
        ~Reset() { SetRootDirectories("", "", ""); }
    } reset;
    screen.SetWhereFrom(CAppState::kFromPractice);
    screen.OpenChooser("scripts/practicewindow.lua");
    screen.Settle();
    Click(screen, "tab_history");
    Click(screen, "btn_file0");
    shots.Shoot(screen, "history");
    Click(screen, "tab_custom");
    Click(screen, "btn_file0");
    shots.Shoot(screen, "custom");
    Click(screen, "tab_speed");
    Click(screen, "btn_tolvaspeed");
    LessonWindow& window = CurrentLesson(screen);
    for (int i = 0; i < 40 && window.m_pRun != nullptr && window.m_pRun->IsRunning(); ++i) {
        const TSharedString expected = window.m_pRun->GetExpectedCharText();
        screen.Pass(200);
        screen.Char(static_cast<uint8_t>(expected.IsEmpty() ? ' ' : expected.CStr()[0]));
    }
    for (int i = 0; i < 130; ++i)
        screen.Pass(1000);
    screen.Settle();
    shots.Shoot(screen, "speed_results");
}

// --- The games ---------------------------------------------------------------

using game_launch::From;
using game_launch::Launched;
using game_launch::LaunchRig;

constexpr int kEnter = 13;

// A game under way: the rig, the launched host, and how its player types.
struct Play {
    Play(LaunchRig& rig, Launched game, uint32_t keyMs, bool keepFrames = false)
        : rig(rig), game(game), keyMs(keyMs), keepFrames(keepFrames)
    {
    }

    LaunchRig& rig;
    Launched game;
    uint32_t keyMs = 100;  // between two keys
    // While set, the frame before each key is kept: a game that ends within
    // its last key shows its end dialog at once.
    bool keepFrames = false;
    std::optional<platform::Surface> beforeKey;

    void Key(int c)
    {
        rig.Pass(keyMs);
        if (keepFrames)
            beforeKey = rig.DrawFrame();
        rig.Char(c);
    }
    void Wait(int ms)
    {
        for (; ms > 0; ms -= 100)
            rig.Pass(100);
    }
    template <class Host> Host& HostAs() { return *static_cast<Host*>(game.host); }
    CClsRmBase* Session() { return game.host->GetSession(); }
    bool Over()
    {
        CClsRmBase* session = Session();
        return game.host->IsEnded() || session == nullptr || session->GetState() == CClsRmBase::kStateEnded;
    }
    // The session's next character; 0 once it is over or at its end.
    char Expected()
    {
        CClsRmBase* session = Session();
        if (Over() || session->GetPosition() >= session->GetTextLength())
            return 0;
        return session->GetText().CStr()[session->GetPosition()];
    }
    // A key that is not the session's next character.
    uint8_t Wrong() { return Expected() == 'q' ? 'z' : 'q'; }
};

// A player of a game: a few moves, the moves that win, those that lose.
// Each returns false when the game did not go that way.
struct Player {
    std::function<void(Play&)> start;
    std::function<bool(Play&)> win;
    std::function<bool(Play&)> lose;
};

// --- Session-judged games: the session's text, key by key.

// Types up to `keys` keys of the session's text (all: -1) until `done`.
void TypeText(Play& play, int keys, const std::function<bool()>& done = nullptr)
{
    for (int typed = 0; (keys < 0 || typed < keys) && typed < 5000; ++typed) {
        const char next = play.Expected();
        if (next == 0 || (done && done()))
            return;
        play.Key(static_cast<uint8_t>(next));
    }
}

bool TypeToTheEnd(Play& play)
{
    TypeText(play, -1);
    return play.Over();
}

// One key right, then wrong keys past an error limit of two.
bool TooManyErrors(Play& play)
{
    play.game.host->GetLessonRecord()->SetMaxErrors(2);
    TypeText(play, 1);
    for (int i = 0; i < 200 && !play.Over(); ++i)
        play.Key(play.Wrong());
    return play.Over();
}

// One key right, then nothing until the game ends by itself.
bool Idle(Play& play, int ms, const std::function<bool()>& lost)
{
    TypeText(play, 1);
    for (int waited = 0; waited < ms && !lost(); waited += 100)
        play.rig.Pass(100);
    return lost();
}

const Player kSessionPlayer = {
    [](Play& play) { TypeText(play, 8); },
    TypeToTheEnd,
    TooManyErrors,
};

// --- The penguin: the letters of the text, blanks skipped, each once the
// next floe is there.

char PenguinLetter(Play& play)
{
    CClsRmBase* session = play.Session();
    if (play.Over())
        return 0;
    const TSharedString text = session->GetText();
    for (int32_t i = session->GetPosition(); i < text.Length(); ++i) {
        if (text.CharAt(i) != ' ' && text.CharAt(i) != '\n')
            return text.CharAt(i);
    }
    return 0;
}

void TypePenguin(Play& play, int keys)
{
    TolvaGames::KPenguinGame* penguin = play.HostAs<PenguinGame>().GetPenguinGame();
    for (int typed = 0, guard = 0; typed < keys && guard < 20000; ++guard) {
        const char next = PenguinLetter(play);
        if (next == 0)
            return;
        if (!penguin->m_bReady) {
            play.rig.Pass(100);
            continue;
        }
        play.Key(static_cast<uint8_t>(next));
        ++typed;
    }
}

const Player kPenguinPlayer = {
    [](Play& play) { TypePenguin(play, 8); },
    [](Play& play) {
        TypePenguin(play, 100000);
        return play.Over();
    },
    [](Play& play) {
        TolvaGames::KPenguinGame* penguin = play.HostAs<PenguinGame>().GetPenguinGame();
        TypePenguin(play, 3);
        return Idle(play, 60000, [&] { return penguin->IsFallen(); });
    },
};

// --- The checkout: a word, Enter at its end, once the scanner shows it.

void TypeCheckout(Play& play, int keys)
{
    TolvaGames::KCheckoutGame* checkout = play.HostAs<CheckoutGame>().GetCheckoutGame();
    for (int typed = 0, guard = 0; typed < keys && guard < 20000; ++guard) {
        const char next = play.Expected();
        if (next == 0)
            return;
        if (!checkout->IsScannerReady()) {
            play.rig.Pass(20);
            continue;
        }
        play.Key(next == ' ' ? kEnter : static_cast<uint8_t>(next));
        ++typed;
    }
}

const Player kCheckoutPlayer = {
    [](Play& play) { TypeCheckout(play, 6); },
    [](Play& play) {
        TypeCheckout(play, 100000);
        return play.Over();
    },
    [](Play& play) {
        play.game.host->GetLessonRecord()->SetMaxErrors(2);
        TolvaGames::KCheckoutGame* checkout = play.HostAs<CheckoutGame>().GetCheckoutGame();
        TypeCheckout(play, 1);
        for (int i = 0; i < 2000 && !play.Over(); ++i) {
            if (checkout->IsScannerReady())
                play.Key(play.Wrong());
            else
                play.rig.Pass(20);
        }
        return play.Over();
    },
};

// --- The undersea sing-along: the text as the other games until the song
// is sung through, lost by the countdown after a right key.

const Player kUnderseaPlayer = {
    kSessionPlayer.start,
    [](Play& play) {
        TolvaGames::KUnderseaGame* undersea = play.HostAs<UnderseaGame>().GetUnderseaGame();
        TypeText(play, -1, [&] { return undersea->m_bWon; });
        return undersea->m_bWon;
    },
    [](Play& play) {
        TolvaGames::KUnderseaGame* undersea = play.HostAs<UnderseaGame>().GetUnderseaGame();
        return Idle(play, 300000, [&] { return undersea->m_bFinished; });
    },
};

// --- The letter games.

// The bubble dance: the letter of the lit bubble.
void PopBubbles(Play& play, int pops)
{
    TolvaGames::KBubbleGame* bubbles = play.HostAs<BubbleGame>().GetBubbleGame();
    for (int guard = 0; guard < 20000 && bubbles->GetPopCount() < pops && !bubbles->IsFinished(); ++guard) {
        if (!bubbles->IsActive() || bubbles->GetCurrentBubble() == nullptr) {
            play.rig.Pass(20);
            continue;
        }
        play.rig.Char(static_cast<uint8_t>(bubbles->GetCurrentBubble()->GetLetter().CharAt(0)));
    }
}

const Player kBubblePlayer = {
    [](Play& play) { PopBubbles(play, 4); },
    [](Play& play) {
        TolvaGames::KBubbleGame* bubbles = play.HostAs<BubbleGame>().GetBubbleGame();
        PopBubbles(play, 21);
        for (int i = 0; i < 5000 && !bubbles->IsFinished(); ++i)
            play.rig.Pass(20);
        return bubbles->IsFinished() && bubbles->GetPopCount() > 20;
    },
    [](Play& play) {
        TolvaGames::KBubbleGame* bubbles = play.HostAs<BubbleGame>().GetBubbleGame();
        for (int i = 0; i < 26 && !bubbles->IsFinished(); ++i) {
            play.rig.Pass(20);
            play.rig.Char(bubbles->IsActive() ? '#' : 'a');
        }
        return bubbles->IsFinished();
    },
};

// The road trip: the shortest way to each item by the letters shown.
bool DriveToItems(Play& play, size_t items)
{
    TolvaGames::KRoadTripGame* trip = play.HostAs<RoadTripGame>().GetRoadTripGame();
    const auto type = [&](char c) {
        play.rig.Pass(20);
        play.rig.Char(static_cast<uint8_t>(c));
    };
    const auto wait = [&] { play.rig.Pass(200); };
    const std::vector<int> nodes(trip->GetItemNodes().begin(), trip->GetItemNodes().end());
    for (size_t i = 0; i < items && i < nodes.size(); ++i) {
        if (!road_test::DriveTo(*trip, nodes[i], type, wait))
            return false;
    }
    return true;
}

const Player kRoadTripPlayer = {
    [](Play& play) { DriveToItems(play, 1); },
    [](Play& play) {
        TolvaGames::KRoadTripGame* trip = play.HostAs<RoadTripGame>().GetRoadTripGame();
        return DriveToItems(play, trip->GetItemNodes().size()) && trip->IsWon();
    },
    [](Play& play) {
        TolvaGames::KRoadTripGame* trip = play.HostAs<RoadTripGame>().GetRoadTripGame();
        play.rig.Char('Z');
        for (int i = 0; i < 200 && !trip->IsLost(); ++i)
            play.rig.Pass(1000);
        return trip->IsLost();
    },
};

// The rock slide: the falling word, letter by letter.
void TypeRockWords(Play& play, int words)
{
    TolvaGames::KRockSlideGame* slide = play.HostAs<RockSlideGame>().GetRockSlideGame();
    if (!slide->IsStarted())
        play.Key(1);
    for (int word = 0; word < words && !slide->IsWon() && !slide->IsLost(); ++word) {
        const TSharedString text = slide->GetWords()[static_cast<size_t>(slide->GetWordIndex())];
        for (int i = 0; i < text.Length() && i < TolvaGames::KRockSlideGame::kWordLetters; ++i)
            play.Key(static_cast<uint8_t>(text.CharAt(i)));
    }
}

const Player kRockSlidePlayer = {
    [](Play& play) { TypeRockWords(play, 3); },
    [](Play& play) {
        TypeRockWords(play, 40);
        return play.HostAs<RockSlideGame>().GetRockSlideGame()->IsWon();
    },
    [](Play& play) {
        TolvaGames::KRockSlideGame* slide = play.HostAs<RockSlideGame>().GetRockSlideGame();
        play.Key(1);
        for (int ms = 0; ms < 600000 && !slide->IsLost(); ms += 200)
            play.rig.Pass(200);
        return slide->IsLost();
    },
};

// --- The word-bank games: a word picked by its first letter, then the
// rest of it.

void ServeWords(Play& play, int words)
{
    TolvaGames::KCateringGame* catering = play.HostAs<CateringGame>().GetCateringGame();
    for (int word = 0; word < words && !catering->IsWon() && !catering->IsLost(); ++word) {
        std::shared_ptr<TolvaGames::KTray> next;
        for (const auto& tray : catering->GetTrays()) {
            if (!next && tray->m_visible && tray != catering->GetCurrentTray() && tray->GetWord().Length() > 0)
                next = tray;
        }
        if (!next)
            return;
        play.Key(static_cast<uint8_t>(next->GetWord().CharAt(0)));
        const TSharedString picked = catering->GetCurrentTray()->GetWord();
        for (int i = 1; i < picked.Length(); ++i)
            play.Key(static_cast<uint8_t>(picked.CharAt(i)));
    }
}

const Player kCateringPlayer = {
    [](Play& play) { ServeWords(play, 3); },
    [](Play& play) {
        ServeWords(play, 40);
        return play.HostAs<CateringGame>().GetCateringGame()->IsWon();
    },
    [](Play& play) {
        TolvaGames::KCateringGame* catering = play.HostAs<CateringGame>().GetCateringGame();
        for (int i = 0; i < 40 && !catering->IsLost(); ++i)
            play.Key('~');
        return catering->IsLost();
    },
};

// The first shown strand that its own first letter picks: strands A then B
// of each colour in turn.
void BuildCreature(Play& play, int words)
{
    TolvaGames::KCreatureGame* lab = play.HostAs<CreatureGame>().GetCreatureGame();
    for (int word = 0; word < words && !lab->IsWon() && !lab->IsLost(); ++word) {
        std::shared_ptr<TolvaGames::KDNA> picked;
        for (int c = 0; c < TolvaGames::KCreatureGame::kColours && !picked; ++c) {
            for (const int index : {c, c + TolvaGames::KCreatureGame::kColours}) {
                const auto& strand = lab->GetStrands()[static_cast<size_t>(index)];
                if (!picked && strand->m_visible && strand->GetWord().Length() > 0)
                    picked = strand;
            }
        }
        if (!picked)
            return;
        const TSharedString text = picked->GetWord();
        for (int i = 0; i < text.Length(); ++i)
            play.Key(static_cast<uint8_t>(text.CharAt(i)));
    }
}

const Player kCreaturePlayer = {
    [](Play& play) { BuildCreature(play, 4); },
    [](Play& play) {
        BuildCreature(play, 100);
        return play.HostAs<CreatureGame>().GetCreatureGame()->IsWon();
    },
    [](Play& play) {
        TolvaGames::KCreatureGame* lab = play.HostAs<CreatureGame>().GetCreatureGame();
        play.game.host->GetLessonRecord()->SetMaxErrors(255);
        for (int i = 0; i < 40 && !lab->IsLost(); ++i)
            play.Key('#');
        return lab->IsLost();
    },
};

struct Game {
    const char* host;    // the host's window type name
    const char* name;    // in the pictures' names
    const char* custom;  // the shipped custom lesson it is played from; null: the games hall
    std::vector<std::string> art;
    const Player& player;
    uint32_t keyMs = 100;
    // Where the learner stands in the course: far enough on to know the
    // keys of many words, but the rock slide's words come from the keys of
    // the course's early lessons.
    int position = 10;
    int item = 0;
};

const Game kGames[] = {
    {"ChameleonGame", "chameleon", nullptr, {"games/chameleon"}, kSessionPlayer},
    {"GumballGame", "gumball", nullptr, {"games/gumball"}, kSessionPlayer},
    {"PirateGame", "pirate", nullptr, {"games/pirate"}, kSessionPlayer},
    {"SharkGame", "shark", nullptr, {"games/shark"}, kSessionPlayer},
    {"CheckoutGame", "checkout", nullptr, {"games/checkout"}, kCheckoutPlayer},
    {"FarOffGame", "faroff", nullptr, {"games/faroff"}, kSessionPlayer},
    {"PenguinGame", "penguin", nullptr, {"games/penguin"}, kPenguinPlayer},
    {"CateringGame", "catering", "20031.mcq", {"games/catering"}, kCateringPlayer},
    {"CreatureGame", "creature", nullptr, {"games/creature"}, kCreaturePlayer},
    {"SpaceGame", "space", nullptr, {"games/spacejunk"}, kSessionPlayer, 20},
    {"RoadRaceGame", "roadrace", nullptr, {"games/roadrace"}, kSessionPlayer},
    {"RideWaveGame", "ridewave", nullptr, {"games/wave"}, kSessionPlayer},
    {"UnderseaGame", "undersea", nullptr, {"games/undersea"}, kUnderseaPlayer},
    {"RoadTripGame", "roadtrip", nullptr, {"games/roadtrip"}, kRoadTripPlayer},
    {"RockSlideGame", "rockslide", "20021.mcq", {"games/rockslide"}, kRockSlidePlayer, 100, 1, 3},
    {"BubbleGame", "bubble", "20020.mcq", {"games/bubble"}, kBubblePlayer},
};

// The learner, in the language, who knows the keys of many words; the
// game's art, the program's fonts, music, sounds and voice in the language,
// the custom lessons that come with the program in a user folder of the
// run's own.
void Stage(LaunchRig& rig, const Game& game, const std::string& language)
{
    for (const std::string& folder : game.art)
        rig.StageFolder(folder);
    for (const char* folder : {"fonts", "music", "sfx", "audio", "resources/custom", "resources/contents_sp"})
        rig.StageFolder(folder);
    rig.StageFolder("vo/" + language);
    TPrefs& prefs = rig.tutor.store->Prefs();
    prefs.SetInt("m_bSpanish", language == "sp" ? 1 : 0, 0, false);
    rig.Login(game.position, game.item);
    rig.Doc().GetProfile().SetSpanish(language == "sp");
    rig.UseStagedStrings(language);
    game_test::ResetGameState();
}

// Opens the game as the learner does: its entry in the games hall, or its
// lesson in the custom lesson player.
Launched Open(LaunchRig& rig, const Game& game)
{
    if (game.custom == nullptr) {
        Launched launched = rig.Launch(game.host, From::kGamesHall);
        if (!launched)
            throw Stop{"the game did not open from the games hall:\n" + rig.rig.log.Text()};
        return launched;
    }
    rig.OpenChooser("scripts/customLessonPlayer.lua");
    rig.Settle();
    const int mode = rig.Doc().GetSettings().GetMode();
    const std::vector<std::shared_ptr<Content>> listed = ReadCustomLessonCatalogue(
        kCustomLessonCatalogue, kCatalogueStandardKind | (mode == 1 ? kCatalogueTenKeyMode : kCatalogueStandardMode));
    int row = -1;
    for (size_t i = 0; i < listed.size(); ++i) {
        if (screen_test::Str(listed[i]->fileName) == game.custom)
            row = static_cast<int>(i);
    }
    if (!rig.ClickCustomLessonRow(row))
        throw Stop{std::string("the custom lesson player lists no ") + game.custom};
    rig.Pass();
    Click(rig, "btn_start");
    const std::string screen = "scripts/" + game_launch::FindGameOfHost(game.host).name + "game.lua";
    for (int turn = 0; turn < 10 && rig.TopName() != screen; ++turn)
        rig.Settle();
    Launched launched;
    launched.layer = rig.Top();
    std::vector<TWindow*> pending = {rig.Top()};
    while (!pending.empty() && launched.host == nullptr) {
        TWindow* window = pending.back();
        pending.pop_back();
        if (window->IsKindOf(BGameWindow::GetClassId()) && std::string(window->GetClassName()) == game.host)
            launched.host = static_cast<BGameWindow*>(window);
        for (TWindow* child : window->GetChildren())
            pending.push_back(child);
    }
    if (rig.TopName() != screen || launched.host == nullptr)
        throw Stop{"the game did not open from the custom lesson player; the top layer is " + rig.TopName() + "\n" +
                   rig.rig.log.Text()};
    launched.session = launched.host->GetSession();
    return launched;
}

// Steps the main loop until the end dialog is on top.
void WaitForTheEndDialog(LaunchRig& rig, const char* after)
{
    for (int i = 0; i < 1200 && rig.Find("endbody") == nullptr; ++i)
        rig.Pass(100);
    rig.Settle();
    if (rig.Find("endbody") == nullptr)
        throw Stop{std::string("no end dialog after the ") + after + ":\n" + rig.rig.log.Text()};
}

// The game as it ends: the last frame before the end dialog covers it, at
// most half a second on; the frame before the last key when that key ended
// it.
void ShootTheEnd(ScreenShots& shots, Play& play, const char* state)
{
    if (play.rig.Find("endbody") != nullptr && play.beforeKey) {
        shots.Shoot(*play.beforeKey, state);
        return;
    }
    platform::Surface frame = play.rig.DrawFrame();
    for (int ms = 0; ms < 500; ms += 20) {
        play.rig.Pass(20);
        if (play.rig.Find("endbody") != nullptr)
            break;
        frame = play.rig.DrawFrame();
    }
    shots.Shoot(frame, state);
}

// Just opened, under way, paused; won, and the end dialog.
void TheGameWon(ScreenShots& shots, LaunchRig& rig, const Game& game)
{
    Play play(rig, Open(rig, game), game.keyMs);
    rig.Settle();
    shots.Shoot(rig, "start");
    game.player.start(play);
    rig.Pass(300);
    shots.Shoot(rig, "mid");
    if (!rig.Pause())
        throw Stop{"Esc brought no pause dialog:\n" + rig.rig.log.Text()};
    shots.Shoot(rig, "pause");
    rig.Resume();
    play.keepFrames = true;
    if (!game.player.win(play))
        throw Stop{"the player did not win:\n" + rig.rig.log.Text()};
    ShootTheEnd(shots, play, "win");
    WaitForTheEndDialog(rig, "win");
    shots.Shoot(rig, "end_win");
}

// Lost, and the end dialog.
void TheGameLost(ScreenShots& shots, LaunchRig& rig, const Game& game)
{
    Play play(rig, Open(rig, game), game.keyMs, true);
    rig.Settle();
    if (!game.player.lose(play))
        throw Stop{"the player did not lose:\n" + rig.rig.log.Text()};
    ShootTheEnd(shots, play, "loss");
    WaitForTheEndDialog(rig, "loss");
    shots.Shoot(rig, "end_loss");
}

// What a game's run may not log: a missing label, picture or sound, a
// script's error.
void CheckTheLog(LaunchRig& rig)
{
    const std::string log = rig.rig.log.Text();
    for (const char* bad :
         {"#####", "OGG file not found", "Error loading", "lua_resume error", "Lua Error", "Lua error", "_ALERT"}) {
        if (log.find(bad) != std::string::npos)
            throw Stop{std::string("the log holds \"") + bad + "\":\n" + log};
    }
}

void Games(ScreenShots& shots)
{
    for (const char* language : {"en", "sp"}) {
        for (const Game& game : kGames) {
            const std::string prefix = std::string("game_") + game.name + "_" + language;
            if (!shots.Wanted(prefix))
                continue;
            for (const auto& [part, run] :
                 {std::pair{"the game won", &TheGameWon}, std::pair{"the game lost", &TheGameLost}}) {
                file_test::TempFolder user;
                SetRootDirectories(user.Path(), user.Path(), user.Path());
                {
                    LaunchRig rig;
                    shots.Run(prefix, part, [&] {
                        Stage(rig, game, language);
                        run(shots, rig, game);
                        CheckTheLog(rig);
                    });
                }
                SetRootDirectories("", "", "");
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 3 || (argc >= 2 && (argv[1][0] == '-' || argv[1][0] == '\0'))) {
        std::fprintf(stderr, "usage: screen_shots [folder [only]]\n");
        return 2;
    }
    // Absolute: the harness moves the working folder.
    const std::filesystem::path folder = std::filesystem::absolute(argc >= 2 ? argv[1] : TOLVA_SCREEN_SHOTS_DIR);
    const std::string only = argc == 3 ? argv[2] : "";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::fprintf(stderr, "screen_shots: cannot make %s: %s\n", folder.string().c_str(), error.message().c_str());
        return 1;
    }
    ScreenShots shots(folder, only);
    for (const Walk& walk : kWalks) {
        shots.Part(walk, "the lesson", [&](LessonRig& screen) { TheLesson(shots, screen); });
        shots.Part(walk, "the practice chooser",
                   [&](LessonRig& screen) { ThePracticeChooser(shots, screen, walk.mode); });
        shots.Part(walk, "the choosers' tabs", [&](LessonRig& screen) { TheChoosersTabs(shots, screen, walk.mode); });
    }
    Games(shots);
    return shots.Failures() == 0 ? 0 : 1;
}
