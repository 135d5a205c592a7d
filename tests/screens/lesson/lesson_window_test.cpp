// The lesson window on its harness: a syllabus lesson from the opening of
// the screen to the next lesson, the flows of every where-from code and
// every way a run ends, the keys on their way to the session, the clock, the
// layout by font size and lesson type, the mended faults (the chooser
// reopened on the way back, a past lesson out of range, a bad font size, the
// current window after a swap, the typing mode of a games-hall run), and the
// ready prompt and the prepared lesson on screen.
#include "screens/lesson/lesson_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "screens/app/disable_button.h"
#include "screens/lesson/keyboard_panel.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/lesson_info.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/text_file_lesson.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text.h"

namespace {

using lesson_test::Lesson;
using lesson_test::LessonRig;
using lesson_test::OpenCustom;
using lesson_test::Str;
using Calls = std::vector<std::string>;

std::string TextOf(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(window)->GetText())
                                                                      : "(no text)";
}

TEST(LessonWindowFlowTest, ASyllabusLessonFromTheScreenToTheNextLesson)
{
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_TRUE(screen.Waits()) << "the main script waits in the screen's DoModal";
    EXPECT_TRUE(window->m_bFirstStartPending);
    EXPECT_EQ(window->m_pRun, nullptr);

    // Enter prepares the lesson, Enter starts it.
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart);
    EXPECT_FALSE(window->m_bFirstStartPending);
    EXPECT_EQ(window->m_pRun->GetState(), CClsRmBase::kStateEnded);
    screen.Char('\r');
    lesson_test::RunLog driven;
    {
        lesson_test::RecordingRun session(driven);
        tutor_test::StartAsTheLessonWindowDoes(session);
    }
    EXPECT_EQ(screen.runs.calls, driven.calls) << "the session is driven as the core's tests drive it";
    EXPECT_EQ(screen.runs.calls, (Calls{"Begin", "Start", "NormalizeText", "SetEnded", "BeginTyping"}));
    ASSERT_TRUE(window->m_pRun->IsRunning());
    EXPECT_FALSE(window->m_bAwaitingStart);
    const std::string text = Str(window->m_pRun->GetText());
    ASSERT_FALSE(text.empty());

    // A wrong key taken back, then the text.
    screen.Type("q\b");
    screen.Type(text);
    EXPECT_EQ(window->m_pRun, nullptr);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_EQ(window->m_pPrevRun->GetState(), CClsRmBase::kStateEnded);
    EXPECT_EQ(window->m_pPrevRun->GetErrorCount(), 1);
    EXPECT_TRUE(window->m_bRunOver);
    EXPECT_FALSE(window->m_strResult.IsEmpty()) << "the session handed its result";
    EXPECT_NE(window->m_pTeach, nullptr);
    EXPECT_TRUE(screen.OnScreen(*window)) << "the results stay on the screen";

    // The store, read afresh, holds the lesson.
    tutor_test::RecordingStore stored(tutor_test::MemoryPrefs(screen.tutor.store->Prefs().WriteChunks()));
    CUserStats stats;
    stats.Load(stored, 0);
    EXPECT_EQ(stats.GetDoneLessons(0), 1);
    EXPECT_EQ(stored.GetInt("nHistoryLessons", 0, 0), 1);
    EXPECT_EQ(stored.GetInt("m_nSyllabusPos[0]", 0, 0), 1);
    EXPECT_EQ(stored.GetInt("m_nCurrentLesNum[0]", 0, 0), 4) << "on to the next item";

    // Enter prepares the next lesson; the finished run stays the previous.
    CClsRmBase* finished = window->m_pPrevRun.get();
    screen.runs.calls.clear();
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart);
    EXPECT_EQ(window->m_pPrevRun.get(), finished);
    EXPECT_EQ(screen.runs.calls, (Calls{"Begin", "Start", "NormalizeText", "SetEnded"}));
    EXPECT_EQ(window->m_nLessonType, 4) << "the next item of the syllabus";
}

// --- The flows ------------------------------------------------------------------------------

// How a run ends.
enum class Ending {
    kLastKey,       // the last character typed
    kTimeUp,        // a timed lesson's time runs out
    kEndLesson,     // EndLesson (false), as the screen's end command asks
    kGameLaunch,    // a game lesson started: its game is queued
    kGameComplete,  // the same, the game reporting completion when it opens
};

struct FlowCase {
    const char* name;
    int where;
    bool designer;
    Ending ending;
    int type;  // the lesson type of the run
    // What it leaves once the main script has run what was queued.
    bool results;        // the finished run's results on the screen
    bool prepared;       // a new run awaits its start
    bool closed;         // the lesson screen's layer is gone
    const char* opened;  // the screens the Lua texts opened
};

const FlowCase kFlows[] = {
    {"syllabus typed to the end", 0, false, Ending::kLastKey, 3, true, false, false, ""},
    {"syllabus introduction typed", 0, false, Ending::kLastKey, 0, false, true, false, ""},
    {"syllabus time up", 0, false, Ending::kTimeUp, 3, true, false, false, ""},
    {"syllabus introduction time up", 0, false, Ending::kTimeUp, 0, false, true, false, ""},
    {"syllabus ended", 0, false, Ending::kEndLesson, 3, false, true, false, ""},
    {"syllabus game", 0, false, Ending::kGameLaunch, 8, false, true, false, "checkoutgame;"},
    {"syllabus game completed", 0, false, Ending::kGameComplete, 8, false, true, false, "checkoutgame;"},
    {"practice typed to the end", 1, false, Ending::kLastKey, 3, true, false, false, ""},
    {"practice time up", 1, false, Ending::kTimeUp, 3, true, false, false, ""},
    {"practice ended", 1, false, Ending::kEndLesson, 3, false, false, true, ""},
    {"history typed to the end", 2, false, Ending::kLastKey, 3, true, false, false, ""},
    {"history introduction typed", 2, false, Ending::kLastKey, 0, false, false, true, ""},
    {"history introduction time up", 2, false, Ending::kTimeUp, 0, false, false, true, ""},
    {"history ended", 2, false, Ending::kEndLesson, 3, false, false, true, ""},
    {"history game", 2, false, Ending::kGameLaunch, 8, false, false, true, "checkoutgame;"},
    {"history game completed", 2, false, Ending::kGameComplete, 8, false, false, true, "checkoutgame;"},
    {"games hall typed to the end", 3, false, Ending::kLastKey, 17, true, false, false, ""},
    {"games hall time up", 3, false, Ending::kTimeUp, 17, true, false, false, ""},
    {"games hall ended", 3, false, Ending::kEndLesson, 17, false, true, false, ""},
    {"games hall game", 3, false, Ending::kGameLaunch, 14, false, true, false, "gumballgame;"},
    {"games hall game completed", 3, false, Ending::kGameComplete, 14, false, true, false, "gumballgame;"},
    {"custom typed to the end", 4, false, Ending::kLastKey, 3, true, false, false, ""},
    {"custom introduction typed", 4, false, Ending::kLastKey, 0, false, false, true, "customLessonPlayer;"},
    {"custom introduction time up", 4, false, Ending::kTimeUp, 0, false, false, true, "customLessonPlayer;"},
    {"custom ended", 4, false, Ending::kEndLesson, 3, false, false, true, "customLessonPlayer;"},
    {"custom game", 4, false, Ending::kGameLaunch, 4, false, false, true, "customLessonPlayer;chameleongame;"},
    {"custom game completed", 4, false, Ending::kGameComplete, 4, false, false, true,
     "customLessonPlayer;chameleongame;"},
    {"designer typed to the end", 4, true, Ending::kLastKey, 3, true, false, false, ""},
    {"designer introduction typed", 4, true, Ending::kLastKey, 0, false, false, true, ""},
    {"designer ended", 4, true, Ending::kEndLesson, 3, false, false, true, ""},
    {"designer game", 4, true, Ending::kGameLaunch, 19, false, false, true, "pirategame;"},
    {"speed test typed to the end", 11, false, Ending::kLastKey, 11, true, false, false, ""},
    {"speed test time up", 11, false, Ending::kTimeUp, 11, true, false, false, ""},
    {"speed test ended", 11, false, Ending::kEndLesson, 11, false, false, true, "speedTest;"},
    {"speed test from the designer ended", 11, true, Ending::kEndLesson, 11, false, false, true, ""},
};

// The syllabus item of position 1 whose lesson has the type.
int SyllabusItem(int type)
{
    switch (type) {
    case 0:
        return 0;
    case 8:
        return 2;
    default:
        return 3;
    }
}

// The screens opened so far are forgotten.
void Forget(LessonRig& screen)
{
    ASSERT_EQ(screen.Lua("opened = ''"), "");
}

// Opens the screen as the flow's caller does and launches the run.
LessonWindow* Launch(LessonRig& screen, const FlowCase& c)
{
    LessonWindow* window = nullptr;
    switch (c.where) {
    case CAppState::kFromLesson:
        screen.SetWhereFrom(c.where);
        window = screen.OpenScreen();
        Forget(screen);
        screen.Char('\r');
        screen.Char('\r');
        break;
    case CAppState::kFromPractice:
        screen.rig.files.Add("practice.txt", "fdsa jkl; fdsa jkl;");
        screen.app->m_strPracticeFile = "practice.txt";
        screen.OpenChooser("scripts/practicewindow.lua");
        screen.SetWhereFrom(c.where);
        window = screen.OpenScreen();
        window->SetLessonTitle("My own text");
        Forget(screen);
        window->LaunchPractice();
        break;
    case CAppState::kFromHistory:
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(c.type, "Past"), false);
        screen.Doc().AddToHistory();
        screen.OpenChooser("scripts/historywindow.lua");
        screen.SetWhereFrom(c.where);
        SetHistoryLessonIndex(screen.Doc().GetHistoryLessonCount() - 1);
        window = screen.OpenScreen();
        Forget(screen);
        window->LaunchHistoryLesson();
        break;
    case CAppState::kFromGameHall:
        SetGameHallLessonType(c.type);
        screen.SetWhereFrom(c.where);
        window = screen.OpenScreen();
        Forget(screen);
        window->StartLesson();
        window->StartLesson();
        break;
    default:
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(c.type, "Custom"), true);
        screen.SetWhereFrom(c.where);
        window = screen.OpenScreen();
        if (c.designer)
            window->MarkOpenedFromDesigner();
        Forget(screen);
        screen.hooks->LaunchLesson();
        break;
    }
    return window;
}

TEST(LessonWindowFlowTest, EveryFlowByHowItsRunEnds)
{
    for (const FlowCase& c : kFlows) {
        SCOPED_TRACE(c.name);
        LessonRig screen(1, c.where == CAppState::kFromLesson ? SyllabusItem(c.type) : 3);
        if (c.ending == Ending::kGameComplete) {
            ASSERT_EQ(screen.Lua("gGameCompletes = true"), "");
        }
        LessonWindow* window = Launch(screen, c);
        ASSERT_NE(window, nullptr);
        if (c.ending != Ending::kGameLaunch && c.ending != Ending::kGameComplete) {
            ASSERT_NE(window->m_pRun, nullptr);
            ASSERT_TRUE(window->m_pRun->IsRunning());
            EXPECT_EQ(window->m_nLessonType, c.type);
        }
        switch (c.ending) {
        case Ending::kLastKey:
            screen.TypeToTheEnd(*window);
            break;
        case Ending::kTimeUp:
            screen.Type(Str(window->m_pRun->GetExpectedCharText()));
            window->m_nTimeLimit = 2;
            window->m_bTimed = true;
            screen.Pass(2000);
            break;
        case Ending::kEndLesson:
            window->EndLesson(false);
            break;
        default:
            break;
        }
        screen.Settle();

        EXPECT_EQ(screen.rig.Global("opened"), c.opened);
        EXPECT_LE(screen.runs.most, 2) << "runs alive at once";
        const std::vector<std::string> layers = screen.Layers();
        const bool open = std::find(layers.begin(), layers.end(), "LessonDialog") != layers.end();
        EXPECT_EQ(open, !c.closed);
        if (c.closed) {
            EXPECT_EQ(LessonWindow::GetCurrent(), nullptr) << "the window went with its layer";
            EXPECT_EQ(screen.runs.alive, 0);
            continue;
        }
        ASSERT_EQ(LessonWindow::GetCurrent(), window);
        if (c.results) {
            EXPECT_EQ(window->m_pRun, nullptr);
            ASSERT_NE(window->m_pPrevRun, nullptr);
            EXPECT_TRUE(window->m_bRunOver);
            EXPECT_FALSE(window->m_strResult.IsEmpty());
        }
        if (c.prepared) {
            ASSERT_NE(window->m_pRun, nullptr);
            EXPECT_TRUE(window->m_bAwaitingStart);
            EXPECT_EQ(window->m_pRun->GetState(), CClsRmBase::kStateEnded);
        }
    }
}

TEST(LessonWindowFlowTest, RoundTripsThroughAChooserLeaveOneChooser)
{
    struct Case {
        int where;
        const char* chooser;
        const char* layer;
    } const cases[] = {
        {CAppState::kFromPractice, "scripts/practicewindow.lua", "PracticeDialog"},
        {CAppState::kFromHistory, "scripts/historywindow.lua", "HistoryDialog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooser);
        LessonRig screen;
        screen.rig.files.Add("practice.txt", "fdsa jkl;");
        screen.app->m_strPracticeFile = "practice.txt";
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(3, "Past"), false);
        screen.Doc().AddToHistory();
        TModalWindow* chooser = screen.OpenChooser(c.chooser);
        const size_t depth = screen.Layers().size();
        for (int round = 0; round < 3; ++round) {
            screen.SetWhereFrom(c.where);
            LessonWindow* window = screen.OpenScreen();
            ASSERT_NE(window, nullptr);
            if (c.where == CAppState::kFromPractice) {
                window->LaunchPractice();
            } else {
                window->LaunchHistoryLesson();
            }
            screen.TypeToTheEnd(*window);
            ASSERT_NE(window->m_pPrevRun, nullptr) << "the results show";
            window->GoBack();
            screen.Settle();
            EXPECT_EQ(screen.Layers().size(), depth) << "round " << round;
            EXPECT_EQ(screen.Top(), chooser);
            EXPECT_EQ(screen.Layers().back(), c.layer);
        }
        EXPECT_EQ(screen.rig.Global("opened"),
                  std::string(c.chooser).substr(8, std::string(c.chooser).size() - 12) + ";")
            << "the chooser was not opened again";
    }
}

// The learner's own text longer than a lesson holds is typed from its first
// part, and the learner is told so once the screen is up; a text that fits
// says nothing.
TEST(LessonWindowFlowTest, PracticeOnATextTooLongForALessonTellsTheLearner)
{
    struct Case {
        const char* what;
        size_t size;
        const char* shown;
    };
    const size_t limit = static_cast<size_t>(kTextFileLimit);
    const Case cases[] = {
        {"fits", limit, ""},
        {"longer", limit + 1, "scripts/error.lua practice_text_cut_title/practice_text_cut "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LessonRig screen;
        screen.rig.files.Add("practice.txt", std::string(c.size, 'f'));
        screen.app->m_strPracticeFile = "practice.txt";
        screen.OpenChooser("scripts/practicewindow.lua");
        screen.SetWhereFrom(CAppState::kFromPractice);
        LessonWindow* window = screen.OpenScreen();
        ASSERT_EQ(screen.Lua("gShown = '' DisplayDialog = function(t) gShown = gShown .. t[1] .. ' ' .. t.title .. "
                             "'/' .. t.body .. ' ' end"),
                  "");
        window->LaunchPractice();
        ASSERT_NE(window->m_pRun, nullptr);
        EXPECT_TRUE(window->m_pRun->IsRunning());
        EXPECT_EQ(screen.Lua("while table.getn(gCommandQueue) > 0 do local f = table.remove(gCommandQueue) f() end "
                             "return gShown"),
                  c.shown);
    }
}

TEST(LessonWindowFlowTest, ThePastLessonOfAnIndexOutOfRangeLeavesTheCurrentLesson)
{
    for (int index : {-1, 1, 7}) {
        SCOPED_TRACE(index);
        LessonRig screen;
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(3, "Past"), false);
        screen.Doc().AddToHistory();
        screen.Doc().GetHistory().SetCurrentLesson(Lesson(3, "Mine"), false);
        screen.Doc().GetHistory().GetCurrentLesson().SetContent("my own place");
        screen.OpenChooser("scripts/historywindow.lua");
        screen.SetWhereFrom(CAppState::kFromHistory);
        SetHistoryLessonIndex(index);
        LessonWindow* window = screen.OpenScreen();
        screen.rig.log.Clear();
        window->LaunchHistoryLesson();
        EXPECT_TRUE(screen.rig.log.Has("there is no past lesson " + std::to_string(index)));
        const CLessonRecord& current = screen.Doc().GetHistory().GetCurrentLesson();
        EXPECT_EQ(Str(current.GetTitle()), "Mine");
        EXPECT_EQ(Str(current.GetContent()), "my own place");
        EXPECT_EQ(screen.runs.calls, Calls{}) << "no session was started";
        EXPECT_EQ(screen.runs.alive, 0);
        screen.Settle();
        EXPECT_EQ(screen.Layers().back(), "HistoryDialog") << "back to the chooser";
    }
}

TEST(LessonWindowFlowTest, AGamesHallRunTakesTheHallsLessonTypeAsItsGameKind)
{
    struct Case {
        int stored;  // -1: none stored
        const char* kind;
    } const cases[] = {{-1, "SetGameKind 22"}, {9, "SetGameKind 9"}, {16, "SetGameKind 16"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        LessonRig screen;
        if (c.stored >= 0)
            SetGameHallLessonType(c.stored);
        screen.SetWhereFrom(CAppState::kFromGameHall);
        LessonWindow* window = screen.OpenScreen();
        EXPECT_EQ(window->m_pRun, nullptr) << "the games hall prepares on its first start";
        window->StartLesson();
        ASSERT_NE(window->m_pRun, nullptr);
        ASSERT_FALSE(screen.runs.calls.empty());
        EXPECT_EQ(screen.runs.calls.front(), c.kind);
    }
}

TEST(LessonWindowFlowTest, AGamesHallRunOnTheTenKeyPadGivesTheUsersModeBack)
{
    // The checkout game is typed on the ten-key pad; its run keeps the
    // user's mode to give it back.
    LessonRig screen;
    ASSERT_EQ(screen.Doc().GetMode(), 0);
    SetGameHallLessonType(8);
    screen.SetWhereFrom(CAppState::kFromGameHall);
    LessonWindow* window = screen.OpenScreen();
    window->StartLesson();
    EXPECT_EQ(screen.Doc().GetMode(), 1) << "prepared for the game";
    window->EndLesson(false);
    EXPECT_EQ(screen.Doc().GetKeptMode(), 0) << "the next run switched again";
    EXPECT_EQ(screen.Doc().GetMode(), 1);

    // The run that ends gives the mode back before the next one is made;
    // the screen closed gives back what its prepared run took.
    screen.Doc().RestorePreviousMode();
    window->m_pRun.reset();
    SetGameHallLessonType(9);
    window->StartLesson();
    EXPECT_EQ(screen.Doc().GetMode(), 0) << "a typed games-hall lesson keeps the mode";
    SetGameHallLessonType(8);
    window->EndLesson(false);
    ASSERT_EQ(screen.Doc().GetMode(), 1);
    screen.rig.ui.manager->DoPopModal("LessonDialog");
    screen.Settle();
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    EXPECT_EQ(screen.Doc().GetMode(), 0);
    EXPECT_EQ(screen.Doc().GetKeptMode(), -1);
}

TEST(LessonWindowFlowTest, EveryGamesHallRunOfATenKeyGameIsMadeInTheUsersMode)
{
    // The checkout game's run switches to the ten-key pad and keeps the
    // user's mode. A run that ends gives the mode back before the next run
    // is made, both when the game is launched and when it reports its end:
    // every run begins in the user's own mode, as the first did.
    LessonRig screen;
    ASSERT_EQ(screen.Lua("gGameCompletes = true"), "");
    SetGameHallLessonType(8);
    screen.SetWhereFrom(CAppState::kFromGameHall);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    window->StartLesson();
    window->StartLesson();
    screen.Settle();
    EXPECT_EQ(screen.rig.Global("opened"), "checkoutgame;");
    EXPECT_EQ(screen.runs.beginModes, (std::vector<int>{0, 0, 0})) << "the game's end made the third run";
    EXPECT_EQ(screen.Doc().GetMode(), 1) << "the run prepared last is the game's";

    screen.rig.ui.manager->DoPopModal("LessonDialog");
    screen.Settle();
    EXPECT_EQ(screen.Doc().GetMode(), 0);
    EXPECT_EQ(screen.Doc().GetKeptMode(), -1);
}

TEST(LessonWindowFlowTest, TheSpeedTestStartsInTheScreenItSwapsIn)
{
    LessonRig screen;
    screen.Stage({"resources/speedtest.mcq"});
    screen.OpenChooser("scripts/speedTest.lua");
    const size_t depth = screen.Layers().size();
    screen.app->LaunchTolvaSpeedTest();
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen.Layers().size(), depth) << "swapped into the chooser's layer";
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(window->m_nWhereFrom, CAppState::kFromSpeed);
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_pRun->IsRunning());
    EXPECT_EQ(window->m_nLessonType, 11);

    // Ended, it goes back to the speed tests.
    ASSERT_EQ(screen.Lua("opened = ''"), "");
    window->EndLesson(false);
    screen.Settle();
    EXPECT_EQ(screen.rig.Global("opened"), "speedTest;");
    EXPECT_EQ(screen.Layers().size(), depth);
    EXPECT_EQ(screen.Layers().back(), "SpeedDialog");
}

// --- Games ------------------------------------------------------------------------------------

TEST(LessonWindowGameTest, TheGameScreenIsQueuedForTheMainScript)
{
    // The text as the main script receives it, for each game lesson type;
    // the other lesson types are typed in the window.
    struct Case {
        int type;
        const char* game;  // null: typed here
    } const cases[] = {
        {4, "chameleon"}, {5, "faroff"},     {6, "roadrace"},  {7, "shark"},    {8, "checkout"},  {9, "space"},
        {10, "catering"}, {12, "penguin"},   {13, "creature"}, {14, "gumball"}, {15, "ridewave"}, {18, "undersea"},
        {19, "pirate"},   {0, nullptr},      {3, nullptr},     {11, nullptr},   {16, "roadtrip"}, {17, nullptr},
        {20, "bubble"},   {21, "rockslide"}, {22, nullptr},
    };
    UiFixture ui;
    auto host = std::make_shared<RecordingScriptHost>(ui.log);
    ui.manager->SetScript(host);
    LessonWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        ui.log.clear();
        window.LaunchGame(c.type);
        if (c.game == nullptr) {
            EXPECT_EQ(LessonWindow::GameName(c.type), nullptr);
            EXPECT_EQ(ui.log, Log{});
            continue;
        }
        EXPECT_EQ(ui.log, (Log{std::string("lua gTempFunction = function() \t\tDoModal ( 'scripts/") + c.game +
                               "game.lua' ); end; table.insert( gCommandQueue,gTempFunction ); "}));
    }
}

TEST(LessonWindowGameTest, TheGameOpensOnTheKeyThatStartsItsLesson)
{
    // The main script sleeps in the screen's DoModal; the key that starts a
    // game lesson wakes it, and the game is up when that key's event ends.
    LessonRig screen(1, 2);
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    screen.Char('\r');
    ASSERT_EQ(window->m_nLessonType, 8);
    screen.Char('\r');
    EXPECT_EQ(screen.Layers().back(), "GameDialog");
    EXPECT_EQ(screen.rig.Global("opened"), "checkoutgame;");
    EXPECT_EQ(LessonWindow::GetCurrent(), window) << "the screen waits under its game";
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart) << "the next run is prepared";
}

// --- Keys --------------------------------------------------------------------------------------

TEST(LessonWindowKeysTest, OnlyEnterStartsAndOnlyInTheSyllabusFlow)
{
    struct Case {
        int where;
        int key;
        bool starts;
    } const cases[] = {
        {0, 3, true},  {0, 10, true}, {0, 13, true},  {0, 'a', false}, {0, 9, false},
        {0, 8, false}, {3, 3, false}, {3, 10, false}, {3, 13, false},  {3, 'a', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.where) + " key " + std::to_string(c.key));
        LessonRig screen;
        screen.SetWhereFrom(c.where);
        LessonWindow* window = screen.OpenScreen();
        screen.Char(c.key);
        EXPECT_EQ(window->m_pRun != nullptr, c.starts);
        EXPECT_EQ(window->m_bFirstStartPending, c.where == 0 && !c.starts);
        // Prepared, not typing: the same keys again.
        if (window->m_pRun == nullptr)
            continue;
        screen.Char(c.key);
        EXPECT_TRUE(window->m_pRun->IsRunning()) << "the second Enter starts";
        EXPECT_TRUE(std::find(screen.runs.calls.begin(), screen.runs.calls.end(), "OnKey 10") ==
                    screen.runs.calls.end())
            << "no key reached the session before typing";
    }
}

TEST(LessonWindowKeysTest, EnterStartsAGamesHallLessonOnceItsPanelAsksForIt)
{
    // The hall's first start prepares the run and shows the panel that says
    // "press Enter"; Enter then starts it, as the start button does. The
    // speed test is typed in the window; a game opens its screen.
    struct Case {
        int type;
        int key;
        bool typing;     // the run is typed in the window
        bool gameOpens;  // the game's screen was queued
    } const cases[] = {
        {11, '\r', true, false}, {11, 10, true, false},  {11, 3, true, false},
        {11, 'a', false, false}, {4, '\r', false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " key " + std::to_string(c.key));
        LessonRig screen;
        SetGameHallLessonType(c.type);
        screen.SetWhereFrom(CAppState::kFromGameHall);
        LessonWindow* window = screen.OpenScreen();
        window->StartLesson();
        ASSERT_NE(window->m_pRun, nullptr);
        ASSERT_TRUE(window->m_bAwaitingStart);
        screen.Char(c.key);
        EXPECT_EQ(window->m_pRun->IsRunning(), c.typing);
        EXPECT_EQ(screen.rig.Global("opened") == "chameleongame;", c.gameOpens);
    }
}

TEST(LessonWindowKeysTest, KeysReachTheSessionAsItsSpecialKeys)
{
    struct Case {
        int typed;
        const char* reaches;
    } const cases[] = {
        {3, "OnKey 10"},    {10, "OnKey 10"}, {13, "OnKey 10"},    {9, "OnKey 9"},
        {'f', "OnKey 102"}, {8, "OnKey 8"},   {0xE9, "OnKey 233"}, {0xFF, "OnKey 255"},
    };
    LessonRig screen;
    LessonWindow* window = OpenCustom(screen, Lesson(3, "Keys"));
    ASSERT_TRUE(window->m_pRun->IsRunning());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        screen.runs.calls.clear();
        screen.Char(c.typed);
        EXPECT_EQ(screen.runs.calls, Calls{c.reaches});
    }
}

// Keys of a paused run are dropped, but Enter goes on (wherever the lesson
// came from: a custom lesson here), as Start does.
TEST(LessonWindowKeysTest, KeysOfAPausedRunAreDroppedButEnterGoesOn)
{
    LessonRig screen;
    LessonWindow* window = OpenCustom(screen, Lesson(3, "Paused"));
    window->PauseLesson();
    screen.runs.calls.clear();
    screen.Type("f ");
    EXPECT_EQ(screen.runs.calls, Calls{});
    screen.Char('\r');
    EXPECT_EQ(screen.runs.calls, Calls{"Resume"}) << "Enter resumes a paused run";
    screen.Char('f');
    EXPECT_EQ(screen.runs.calls.back(), "OnKey 102");
    window->PauseLesson();
    screen.runs.calls.clear();
    window->StartLesson();
    EXPECT_EQ(screen.runs.calls, Calls{"Resume"}) << "a start resumes a paused run";
}

// Escape reaches the session as any other key: it judges nothing, but at a
// placement's checkpoint it closes the stage, as any key does there. A
// learner who presses it at every checkpoint, pauses the lesson there and
// goes on with Enter is placed as without the pauses: six stages at 300 ms a
// key, 45 words a minute.
TEST(LessonWindowKeysTest, AnEscapeAtEachPlacementCheckpointThenAPauseCostsNothing)
{
    LessonRig screen(0, 0);
    // A blank in every run: where the screen wraps a line it breaks at a
    // blank, which an end key replaces, so that the checkpoints keep their
    // places in the text.
    const std::string run = "fjdk la;gh";
    std::string source = run;
    for (int i = 0; i < 9; ++i)
        source += "\x1F~" + run;
    LessonDefinition placement = lesson_test::Definition(0, 0, "LL_LAPTOP", source.c_str());
    placement.characters = "diagnostic";
    screen.PutDefinition(placement);
    screen.Doc().GetProfile().SetFreshStart(true);
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    screen.Char('\r');
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    ASSERT_TRUE(window->m_pRun->IsAssessmentMode());
    ASSERT_TRUE(window->m_pRun->IsRunning());
    const std::string text = Str(window->m_pRun->GetText());
    ASSERT_EQ(text.size(), 10 * run.size());

    for (size_t at = 0; window->m_pRun != nullptr && at < text.size(); ++at) {
        screen.Pass(300);
        if (at != 0 && at % run.size() == 0) {
            CLessonInfo& reader = screen.Doc().GetHistory().GetLessonInfo();
            ASSERT_EQ(reader.GetCheckpoint(), static_cast<int>(at));
            screen.runs.calls.clear();
            screen.Char(27);
            EXPECT_EQ(screen.runs.calls, Calls{"OnKey 27"});
            EXPECT_NE(reader.GetCheckpoint(), static_cast<int>(at)) << "the Escape closed the stage";
            window->PauseLesson();
            ASSERT_TRUE(window->m_pRun->IsPaused()) << "at " << at;
            screen.Pass(20000);
            screen.Char('\r');
            ASSERT_TRUE(window->m_pRun->IsRunning()) << "Enter goes on, at " << at;
        }
        screen.Char(static_cast<uint8_t>(text[at]));
    }
    EXPECT_EQ(window->m_pRun, nullptr) << "the placement ended";
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_EQ(window->m_pPrevRun->m_nStage, 6);
    EXPECT_EQ(window->m_pPrevRun->GetPosition(), 61);
    EXPECT_EQ(window->m_pPrevRun->GetWpm(), 45);
}

// --- The keyboard panel ------------------------------------------------------------------------

TEST(LessonWindowPanelTest, TheStartAndPauseButtonsFollowTheRun)
{
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pKeyboardPanel, nullptr);
    auto* start = screen.FindAs<RDisableButton>("btn_start");
    auto* pause = screen.FindAs<RDisableButton>("btn_pause");
    ASSERT_NE(start, nullptr);
    ASSERT_NE(pause, nullptr);
    const auto buttons = [&] {
        return std::string(start->IsDisabled() ? "start off" : "start on") +
               (pause->IsDisabled() ? ", pause off" : ", pause on");
    };

    screen.Char('\r');
    EXPECT_EQ(buttons(), "start on, pause off") << "prepared";
    screen.Char('\r');
    EXPECT_EQ(buttons(), "start off, pause on") << "typing";
    // A pause shows itself, and Start is the way on.
    TWindow* note = screen.Find("PausedWindow");
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->IsVisibleOnScreen());
    window->PauseLesson();
    EXPECT_EQ(buttons(), "start on, pause off") << "paused";
    EXPECT_TRUE(note->IsVisibleOnScreen());
    window->ResumeLesson();
    EXPECT_EQ(buttons(), "start off, pause on") << "resumed";
    EXPECT_FALSE(note->IsVisibleOnScreen());
    window->PauseLesson();
    window->StartLessonOver();
    EXPECT_EQ(buttons(), "start off, pause on") << "started over";
    EXPECT_FALSE(note->IsVisibleOnScreen());
    screen.TypeToTheEnd(*window);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_EQ(buttons(), "start on, pause off") << "over: the next lesson can start, nothing to pause";
    EXPECT_FALSE(note->IsVisibleOnScreen());
}

// --- The clock ---------------------------------------------------------------------------------

TEST(LessonWindowClockTest, ATimedLessonEndsWhenItsWholeSecondsAreUp)
{
    struct Case {
        int limit;         // seconds
        uint32_t elapsed;  // ms since the first key
        bool over;
    } const cases[] = {
        {60, 59999, false}, {60, 60000, true}, {60, 61000, true},
        {90, 89999, false}, {90, 90000, true}, {0, 600000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " s at " + std::to_string(c.elapsed) + " ms");
        LessonRig screen;
        CLessonRecord lesson = Lesson(3, "Timed");
        lesson.SetContent("fdsa jkl; fdsa jkl; fdsa jkl;");
        lesson.SetMaxTime(c.limit);
        LessonWindow* window = OpenCustom(screen, lesson);
        ASSERT_EQ(window->m_nTimeLimit, c.limit);
        EXPECT_EQ(window->m_bTimed, c.limit != 0);
        screen.Type("f");
        const uint32_t firstKey = screen.rig.now;
        screen.runs.calls.clear();
        screen.rig.now = firstKey + c.elapsed;
        screen.hooks->UpdateTimer();
        EXPECT_EQ(window->m_pRun == nullptr, c.over);
        EXPECT_EQ(window->m_bRunOver, c.over);
        EXPECT_EQ(screen.runs.calls, c.over ? Calls{"TimeUp"} : Calls{});
        if (c.over) {
            EXPECT_FALSE(window->m_strResult.IsEmpty()) << "the session finished the lesson";
        }
    }
}

// A lesson counted down shows its clock whenever the player has the timer
// on, as the lesson ends when the time runs out, from its whole time before
// the first key; otherwise the lesson's own timer setting decides. A clock not written has no caption over it.
TEST(LessonWindowClockTest, ACountdownShowsItsClockWhenTheTimerIsOn)
{
    struct Case {
        const char* what;
        int limit;
        bool lessonTimer;  // the lesson's setting 4, as its file gives it
        bool userTimer;    // the player's Show timer
        const char* clock;
        const char* caption;  // its label, or "" for none
    } const cases[] = {
        {"counted down, the lesson asks for no clock", 120, false, true, "2:00", "lesson_count_down"},
        {"counted down, both ask", 120, true, true, "2:00", "lesson_count_down"},
        {"counted down, the timer off", 120, false, false, "", ""},
        // A beginner's lesson that is not counted down asks for none (the
        // preparation of the lesson decides, whatever its file says).
        {"counted up, for a beginner", 0, true, true, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LessonRig screen;
        screen.Doc().GetSettings().SetTimerShown(c.userTimer);
        CLessonRecord lesson = Lesson(3, "Clock");
        lesson.SetMaxTime(c.limit);
        lesson.m_bSettings[CLessonRecord::kSettingTimerShown] = c.lessonTimer ? 1 : 0;
        LessonWindow* window = OpenCustom(screen, lesson);
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->m_pRun, nullptr);
        // The lesson clock stands still until the first key, and so does
        // the timer that writes it: the start itself shows the whole time.
        EXPECT_EQ(TextOf(screen.Find("txt_timer")), c.clock) << "before the first key";
        screen.hooks->UpdateTimer();
        EXPECT_EQ(window->m_bTimerHidden, *c.clock == '\0');
        EXPECT_EQ(TextOf(screen.Find("txt_timer")), c.clock);
        const std::string caption = *c.caption != '\0'
                                        ? screen.rig.Lua(std::string("return TolvaGetString('") + c.caption + "')")
                                        : "";
        EXPECT_EQ(TextOf(screen.Find("txt_timer_guage")), caption);
    }
}

TEST(LessonWindowClockTest, ThePreparedAndTheFinishedRunKeepTheirClock)
{
    // Nothing is timed before the start or after the end.
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    screen.hooks->UpdateTimer();
    screen.Char('\r');
    window->m_nTimeLimit = 1;
    window->m_bTimed = true;
    screen.Pass(5000);
    EXPECT_NE(window->m_pRun, nullptr) << "prepared, not started";
    EXPECT_TRUE(window->m_bAwaitingStart);
    screen.Char('\r');
    screen.Type(Str(window->m_pRun->GetExpectedCharText()));
    screen.Pass(1000);
    ASSERT_EQ(window->m_pRun, nullptr) << "time up";
    screen.runs.calls.clear();
    screen.Pass(5000);
    EXPECT_EQ(screen.runs.calls, Calls{});
}

// --- Layout ------------------------------------------------------------------------------------

TEST(LessonWindowLayoutTest, LinesAndRowsByFontSizeEndKeyAndLessonType)
{
    struct Case {
        int fontSize;
        bool endKey;
        int type;
        // The layout.
        int width;
        int rows;
        int threshold;
        bool alwaysScroll;
        bool cursor;
        bool keyGuide;
        bool endKeyLines;
    } const cases[] = {
        {0, false, 3, 56, 12, 3, false, true, true, false},
        {1, false, 3, 49, 12, 3, false, true, true, false},
        {2, false, 3, 41, 10, 2, false, true, true, false},
        {3, false, 3, 56, 12, 3, false, true, true, false},   // not a size: as size 0
        {-1, false, 3, 56, 12, 3, false, true, true, false},  // likewise
        {0, true, 3, 55, 12, 3, false, true, true, true},
        {1, true, 1, 48, 12, 3, false, true, true, true},
        {2, true, 0, 40, 10, 2, false, false, true, false},  // an introduction hides the cursor
        {0, false, 0, 56, 12, 3, false, false, true, false},
        {0, false, 4, 1, 6, 0, true, true, false, false},
        {2, false, 9, 1, 6, 0, true, true, false, false},
        {0, false, 7, 1, 12, 3, true, true, false, false},
        {2, false, 15, 1, 10, 2, true, true, false, false},
        {2, false, 8, 41, 1, 0, true, true, false, false},
        {0, false, 10, 56, 12, 0, true, false, false, false},
        {0, false, 12, 56, 12, 5, true, true, false, false},
        {2, false, 12, 41, 10, 4, true, true, false, false},
        {0, false, 11, 56, 12, 3, false, true, true, false},
        {1, false, 21, 49, 12, 3, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("font size " + std::to_string(c.fontSize) + (c.endKey ? ", end key" : "") + ", type " +
                     std::to_string(c.type));
        LessonRig screen;
        CSettings& settings = screen.Doc().GetSettings();
        settings.SetFontSize(c.fontSize);
        settings.SetEndKeyRequired(c.endKey);
        settings.SetKeyboardGuideShown(true);
        LessonWindow* window = OpenCustom(screen, Lesson(c.type, "Layout"), false);
        EXPECT_EQ(window->m_lineTexts.size(), c.fontSize == 2 ? 10u : 12u) << "rows found";
        window->StartNewRun();
        ASSERT_EQ(window->m_nLessonType, c.type);
        EXPECT_EQ(window->m_nLineWidth, c.width);
        EXPECT_EQ(window->m_nRows, c.rows);
        EXPECT_EQ(window->m_nScrollThreshold, c.threshold);
        EXPECT_EQ(window->m_bAlwaysScroll, c.alwaysScroll);
        EXPECT_EQ(window->m_bShowCursor, c.cursor);
        EXPECT_EQ(window->m_bKeyGuide, c.keyGuide);
        EXPECT_EQ(window->m_bEndKey, c.endKeyLines);
        EXPECT_EQ(window->m_nFirstLine, 0);
        EXPECT_FALSE(window->m_bTimed);
    }
}

// --- The current window and the hooks ----------------------------------------------------------

TEST(LessonWindowLifeTest, ASwapKeepsTheNewWindowCurrent)
{
    LessonRig screen;
    LessonWindow* old = OpenCustom(screen, Lesson(3, "Swap"));
    old->StartNewRun();
    ASSERT_EQ(screen.runs.alive, 2);

    // The new screen is built before the old one is deleted.
    LessonWindow* swapped = screen.OpenScreen("SwapToModal");
    ASSERT_NE(swapped, nullptr);
    EXPECT_NE(swapped, old);
    screen.Settle();
    EXPECT_EQ(LessonWindow::GetCurrent(), swapped) << "the old window's end left the new one current";
    EXPECT_EQ(screen.runs.alive, 0) << "the old window's runs went with it";
    swapped->LaunchLesson();
    EXPECT_TRUE(swapped->m_pRun->IsRunning());
}

TEST(LessonWindowLifeTest, TheHooksReachOnlyAnOpenScreen)
{
    LessonRig screen;
    CScreenHooks& hooks = *screen.hooks;
    auto callEach = [&hooks] {
        hooks.UpdateTimer();
        hooks.UpdateSkillBar();
        hooks.SetResult("late", std::shared_ptr<CTeach>());
        hooks.OnGameComplete();
        hooks.LaunchLesson();
    };
    callEach();  // no window at all
    EXPECT_EQ(screen.runs.alive, 0);

    // Results reach the open screen.
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    hooks.SetResult("Well typed", std::shared_ptr<CTeach>());
    EXPECT_EQ(Str(window->m_strResult), "Well typed");

    // A closed screen awaiting its deletion takes no more calls.
    screen.rig.ui.manager->DoPopModal("LessonDialog");
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    callEach();
    EXPECT_EQ(Str(window->m_strResult), "Well typed");
    EXPECT_EQ(window->m_pRun, nullptr);
    screen.Settle();
    callEach();
    EXPECT_EQ(screen.runs.alive, 0);
}

TEST(LessonWindowLifeTest, MissingControlsAreToldOnceAndSkipped)
{
    // A screen whose controls are missing or of other kinds: no text windows
    // where labels belong, a picture that is a text, no panels, one row.
    LessonRig screen;
    screen.Write("scripts/lessonwindow.lua", R"(
      MakeDialog {
        name = 'LessonDialog',
        LessonWindow {
          name = 'lesson', x = 0, y = 0, w = 1024, h = 768,
          Window{ name = 'txt_wpm', x = 0, y = 0, w = 10, h = 10 },
          Text{ name = 'img_goodJob', label = '', x = 0, y = 20, w = 100, h = 20 },
          Text{ name = 'txt_line0', label = '', x = 0, y = 40, w = 100, h = 20 },
          Window{ name = 'txt_line1', x = 0, y = 60, w = 10, h = 10 },
          Window{ name = 'btn_back', x = 0, y = 80, w = 10, h = 10 },
          Window{ name = 'KeysWindow', x = 0, y = 100, w = 10, h = 10 },
        },
      }
    )");
    screen.SetWhereFrom(CAppState::kFromLesson);
    screen.StartMainScript();
    screen.rig.log.Clear();
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    const std::string log = screen.rig.log.Text();
    EXPECT_EQ(screen.rig.log.Count("LessonWindow: the screen lacks"), 1) << log;
    for (const char* name : {"txt_wpm", "txt_errors", "KeysWindow", "PreWindow", "PostWindow", "firstTime", "btn_Print",
                             "txt_window_title", "txt_note2", "img_goodJob", "txt_line1", "txt_line11"})
        EXPECT_NE(log.find(name), std::string::npos) << name;
    for (const char* name : {"btn_back", "txt_line0,"})
        EXPECT_EQ(log.find(name), std::string::npos) << name;
    EXPECT_EQ(window->m_labels[LessonWindow::kLabelWpm], nullptr);
    EXPECT_EQ(window->m_pPreWindow, nullptr);
    EXPECT_EQ(window->m_pKeysWindow, nullptr) << "a plain window is no keyboard";
    ASSERT_EQ(window->m_lineTexts.size(), 12u);
    EXPECT_NE(window->m_lineTexts[0], nullptr);
    EXPECT_EQ(window->m_lineTexts[1], nullptr);
    EXPECT_EQ(screen.Find("btn_back")->GetFlags() & kWindowVisible, 0u) << "hidden all the same";

    // The lesson runs on such a screen.
    screen.Char('\r');
    screen.Char('\r');
    screen.TypeToTheEnd(*window);
    EXPECT_NE(window->m_pPrevRun, nullptr);
    EXPECT_EQ(screen.rig.log.Count("LessonWindow: the screen lacks"), 1);
}

// --- On screen ---------------------------------------------------------------------------------

TEST(LessonWindowScreenTest, TheReadyPromptAndThePreparedLesson)
{
    // The fixture screen opened from program code in the syllabus flow, with
    // the shipped strings: the ready prompt in the panel before typing, the
    // results panel, the back and the print buttons hidden. The first Enter
    // prepares the lesson and shows its description in the panel.
    LessonRig screen;
    screen.Stage({"strings/en/strings.xml"});
    screen.UseStagedStrings();
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    screen.ShowFixtureCaptions();
    for (const char* name : {"PostWindow", "firstTime", "btn_back", "btn_Print"})
        EXPECT_FALSE(screen.Find(name)->IsVisibleOnScreen()) << name;
    EXPECT_TRUE(screen.Find("PreWindow")->IsVisibleOnScreen());
    EXPECT_NE(window->m_pKeysWindow, nullptr);
    EXPECT_FALSE(screen.rig.log.Has("the screen lacks")) << screen.rig.log.Text();
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_window_opened", "screens"));
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_window_prepared", "screens"));
}

// --- The shipped screen ------------------------------------------------------------------------

TEST(LessonWindowShippedTest, TheClassroomsLessonButtonOpensTheScreenAndItsClassroomButtonCloses)
{
    // The program's own scripts: the login screen, the classroom and the
    // lesson screen, with the shipped strings.
    LessonRig screen;
    screen.Stage({"scripts/login.lua", "scripts/classroomwindow.lua", "scripts/hubparts.lua",
                  "scripts/lessonwindow.lua", "scripts/keyboard.lua", "strings/en/strings.xml"});
    screen.UseStagedStrings();
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_NE(screen.Find("classroom"), nullptr);
    screen.app->SetWhereFrom("FROMCLASSROOM");

    screen.rig.log.Clear();
    ASSERT_TRUE(screen.ClickWindow("lessonbutton"));
    screen.Settle();
    LessonWindow* window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen.Layers().back(), "LessonDialog");
    EXPECT_EQ(screen.app->GetWhereFromCode(), CAppState::kFromLesson);
    EXPECT_TRUE(window->m_bFirstStartPending) << "the syllabus flow's ready prompt";
    EXPECT_FALSE(screen.rig.log.Has("the screen lacks")) << screen.rig.log.Text();
    EXPECT_FALSE(screen.rig.log.Has("Lua error")) << screen.rig.log.Text();
    for (const auto& [name, shown] : std::vector<std::pair<const char*, const char*>>{
             {"txt_window_title", "Lesson"},
             {"txt_note2", "Press Enter when you are ready to begin."},
             {"txt_wpm_guage", ""},  // the speed's caption comes with the lesson's settings
             {"txt_timer_guage", "Time"},
             {"caption_txt_ResAccuracy", "Accuracy"},
             {"btn_classroomlabel", "Classroom"},
         })
        EXPECT_EQ(TextOf(screen.Find(name)), shown) << name;
    ASSERT_EQ(window->m_lineTexts.size(), 12u);

    // Enter prepares the lesson, Enter starts it; left half typed, the way
    // back to the classroom. The lesson timer ticks on without the window.
    screen.Char('\r');
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    screen.Type(Str(window->m_pRun->GetExpectedCharText()));
    ASSERT_TRUE(window->m_pRun->IsRunning());
    ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
    screen.Settle();
    screen.Pass(1000);
    screen.Pass(1000);
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    EXPECT_EQ(screen.runs.alive, 0) << "the runs went with the window";
    EXPECT_NE(screen.Find("classroom"), nullptr);

    // Opened again, the lesson is typed to its end; back to the classroom.
    ASSERT_TRUE(screen.ClickWindow("lessonbutton"));
    screen.Settle();
    window = LessonWindow::GetCurrent();
    ASSERT_NE(window, nullptr);
    screen.Char('\r');
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    screen.TypeToTheEnd(*window);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_FALSE(window->m_strResult.IsEmpty());
    ASSERT_TRUE(screen.ClickWindow("btn_classroom"));
    screen.Settle();
    EXPECT_EQ(LessonWindow::GetCurrent(), nullptr);
    EXPECT_EQ(screen.runs.alive, 0);
    EXPECT_TRUE(screen.Find("lessonbutton")->IsVisibleOnScreen());
}

}  // namespace
