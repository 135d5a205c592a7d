// The application state: its life as a singleton, the where-from codes, the
// special keys, today's date, the shared texts, the game flow and the lesson
// timer on a hand-driven clock.
#include "tutor/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/task.h"
#include "tests/framework/file_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/script_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/tutor_context.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/window_script.h"

namespace {

using tutor_test::Log;
using tutor_test::Str;
using tutor_test::TutorEnvironment;

// The application state on the tutor's test environment; destroyed at the
// end, and allowed to be made again by the next test.
class AppStateTest : public ::testing::Test {
protected:
    AppStateTest()
    {
        // After an earlier test's Destroy, GetInstance makes nothing until this call, as
        // LivesFromTheFirstCallToDestroy shows, so it has to come before GetInstance.
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        // The store dies with the application prefs: what it writes then is
        // counted here.
        env.store->fileWritesOutside = &fileWrites;
    }
    // Destroy runs in the body, before any member goes, so env and fileWrites still exist while
    // the document and the application prefs are torn down; allowing recreation again lets the
    // next test make its own state.
    ~AppStateTest() override
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    // Declared first, so it is made before the application state and outlives its teardown.
    TutorEnvironment env;
    CAppState* app = nullptr;
    // Raised through the store's pointer; read only after Destroy, when the store has gone with
    // the application prefs.
    int fileWrites = 0;
};

TEST_F(AppStateTest, LivesFromTheFirstCallToDestroy)
{
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(CAppState::GetInstance(), app) << "one instance";
    ASSERT_NE(app->m_pDoc, nullptr);
    EXPECT_EQ(GetTutorDocument(), app->m_pDoc.get()) << "the document answers for the tutor";
    EXPECT_EQ(app->GetWhereFromCode(), 0);
    EXPECT_TRUE(app->m_strPracticeFile.IsEmpty());
    EXPECT_EQ(app->m_hMusicStream, 0u);

    // Destroy takes the document with it, and the document the application prefs, so every global
    // getter below reads null.
    CAppState::Destroy();
    EXPECT_EQ(CAppState::GetInstance(), nullptr) << "nothing is made after the teardown";
    EXPECT_EQ(CAppState::GetExisting(), nullptr);
    EXPECT_EQ(GetTutorDocument(), nullptr);
    EXPECT_EQ(CAppPrefs::GetExisting(), nullptr) << "the document took the application prefs with it";
    // Exactly one write: the teardown saves the prefs file once.
    EXPECT_EQ(fileWrites, 1) << "and they wrote the prefs file";
    CAppState::Destroy();  // a second teardown does nothing
    EXPECT_EQ(CAppState::GetInstance(), nullptr);
}

TEST_F(AppStateTest, WhereFromNamesAreExact)
{
    // Code 12 has no name, so the table jumps from 11 to 13; the loop at the end reads such codes
    // back as empty.
    const std::vector<std::pair<int, std::string>> table = {
        {0, "FROMLESSON"},
        {1, "FROMPRACTICE"},
        {2, "FROMHISTORY"},
        {3, "FROMGAMEHALL"},
        {4, "FROMDOITYOURSELF"},
        {5, "FROMLOGIN"},
        {6, "FROMMEDIACTR"},
        {7, "FROMCLASSROOM"},
        {8, "FROMDOWNLOAD"},
        {9, "FROMREPORTS"},
        {10, "FROMSETTINGS"},
        {11, "FROMSPEED"},
        {13, "FROMCUSTOMLESSONLIST"},
        {14, "FROMKEYPROFICIENCYREPORT"},
        {15, "FROMCURRICULUMMAPREPORT"},
        {16, "FROMPROGRESSOVERTIMEREPORT"},
        {17, "FROMFINGERPOSITIONS"},
    };
    // Each name sets its code and reads back as the same text, so both directions of the table are
    // checked in one pass.
    for (const auto& [code, name] : table) {
        app->SetWhereFrom(name.c_str());
        EXPECT_EQ(app->GetWhereFromCode(), code) << name;
        EXPECT_EQ(Str(app->GetWhereFrom()), name) << name;
    }

    // Names not in the table give 0, from any code before.
    const std::vector<TSharedString> others = {
        "FromLesson", "fromspeed", "", "FROMSPEED ", " FROMSPEED", "FROM", "FROMSPEEDS",
    };
    // FROMSPEED is set before each name, so a 0 afterwards shows that the unknown name reset the
    // code rather than left it; a different case, a leading or trailing space, a prefix and a
    // longer word all miss.
    for (const TSharedString& name : others) {
        app->SetWhereFrom("FROMSPEED");
        app->SetWhereFrom(name);
        EXPECT_EQ(app->GetWhereFromCode(), 0) << Str(name);
        EXPECT_EQ(Str(app->GetWhereFrom()), "FROMLESSON") << Str(name);
    }
    // FROMLESSON is itself code 0, so by code alone it cannot be told from an unknown name; both
    // read back as "FROMLESSON".
    app->SetWhereFrom("FROMSPEED");
    app->SetWhereFrom("FROMLESSON");
    EXPECT_EQ(app->GetWhereFromCode(), 0);

    // Codes without a name read back as empty.
    for (int code : {12, 18, -1, 1000}) {
        // The field is written directly to reach codes that no name gives, negative and far-off
        // ones included.
        app->m_nWhereFrom = code;
        EXPECT_EQ(Str(app->GetWhereFrom()), "") << code;
    }
}

TEST_F(AppStateTest, SpecialKeys)
{
    // Pairs of kind and key code. Kinds 0 to 26 have entries: for example 2 gives 13 (carriage
    // return), 4 gives 9 (tab) and 13 gives 27 (escape). Kind 27 and every negative or very large
    // kind give 0.
    const std::vector<std::pair<int, int>> cases = {
        {0, 0},    {1, '1'},  {2, 13},   {3, 10},   {4, 9},    {5, 8},       {6, '\\'},       {7, '.'},
        {8, ' '},  {9, 'a'},  {10, 'A'}, {11, 'B'}, {12, '~'}, {13, 27},     {14, 7},         {15, 31},
        {16, 193}, {17, 182}, {18, 195}, {19, 'T'}, {20, '@'}, {21, 'A'},    {22, '{'},       {23, '}'},
        {24, 12},  {25, 10},  {26, '~'}, {27, 0},   {-1, 0},   {1 << 30, 0}, {-(1 << 30), 0},
    };
    for (const auto& [kind, code] : cases) {
        EXPECT_EQ(CAppState::GetSpecialKey(kind), code) << kind;
        // Only kinds inside the instance's 27 entries are indexed; for each of them the static
        // lookup and the array agree.
        if (kind >= 0 && kind < 27) {
            EXPECT_EQ(app->m_specialKeys[static_cast<size_t>(kind)], code) << kind;
        }
    }
}

TEST_F(AppStateTest, CurrentDateIsMonthDayYear)
{
    // Month and day are padded to two digits and the year is printed as it is, so 999 stays three
    // digits.
    const std::vector<std::pair<CLocalDate, std::string>> cases = {
        {{2008, 3, 7}, "03/07/2008"},
        {{2024, 12, 31}, "12/31/2024"},
        {{999, 1, 1}, "01/01/999"},
        {{2030, 10, 9}, "10/09/2030"},
    };
    for (const auto& [date, text] : cases) {
        // GetCurrentDate is static and takes the date from the environment, so setting env.today
        // is enough.
        env.today = date;
        EXPECT_EQ(Str(CAppState::GetCurrentDate()), text);
    }
}

TEST_F(AppStateTest, ModeAndLanguageFollowTheProfile)
{
    CUserProfile& profile = app->m_pDoc->GetProfile();
    // A new profile gives the keyboard mode and English.
    EXPECT_FALSE(app->IsTenKeyMode());
    EXPECT_EQ(Str(app->GetCurrentLanguage()), "en");
    // Mode 1 is the ten-key pad's; the Spanish flag turns the language code into "sp".
    profile.SetMode(1);
    profile.SetSpanish(true);
    EXPECT_TRUE(app->IsTenKeyMode());
    EXPECT_EQ(Str(app->GetCurrentLanguage()), "sp");
    profile.SetMode(2);  // any mode but the ten-key pad's is the keyboard's
    EXPECT_FALSE(app->IsTenKeyMode());
    // Without a string table the texts are empty, never a marker.
    EXPECT_EQ(Str(app->GetModeSpeedAbbr()), "");
    EXPECT_EQ(Str(CAppState::TolvaGetString("reports_wpm")), "");
}

TEST_F(AppStateTest, GameFlow)
{
    // Only the syllabus lesson flow starts its lesson over after a game; the
    // start-over clears the document's result flag.
    struct Case {
        const char* whereFrom;
        bool flagAfter;
    };
    // Each case sets the flag first, so a false afterwards can only come from the start-over;
    // FROMGAMEHALL and FROMSPEED leave it set.
    for (const Case& c : {Case{"FROMGAMEHALL", true}, Case{"FROMSPEED", true}, Case{"FROMLESSON", false}}) {
        app->m_pDoc->SetResultFlag(true);
        app->SetWhereFrom(c.whereFrom);
        app->StartOverGameAfterCompletion();
        EXPECT_EQ(app->m_pDoc->GetResultFlag(), c.flagAfter) << c.whereFrom;
    }

    // OnGameComplete reaches the tutor's hooks once; PlayerListChanged adds nothing to their log.
    app->OnGameComplete();
    app->PlayerListChanged();
    EXPECT_EQ(env.hooks->log, Log{"OnGameComplete"});
}

TEST_F(AppStateTest, SpeedTestThatCannotBeReadOpensNothing)
{
    // No asset folder holds the test here.
    app->SetWhereFrom("FROMGAMEHALL");
    // The where-from code changes to FROMSPEED even though the file cannot be read.
    app->LaunchTolvaSpeedTest();
    EXPECT_EQ(Str(app->GetWhereFrom()), "FROMSPEED");
    EXPECT_TRUE(env.hooks->log.empty()) << "no lesson is launched";
}

// ---------------------------------------------------------------------------
// The functions for the scripts

// The application state made on a window manager with a script host, as at
// start-up, on a platform whose string table the test fills.
class AppStateFromLua : public ::testing::Test {
protected:
    // The platform is built with its strings, and the script host is attached to the window
    // manager, before the application state is made, so the state's functions are reached through
    // that host. env is made in the body, after the platform, hence the pointer.
    AppStateFromLua()
    {
        platform.Build();
        platform.SetStrings(strings);
        ui.manager->SetScript(host);
        env = std::make_unique<TutorEnvironment>();
        // Two users; user 0's first name is what GetCurrentUser gives once UserLogin has run.
        env->AddUsers({"Ann", "Bob"});
        env->store->Prefs().SetString("m_firstName", "Ann", 0, false);
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
    }
    ~AppStateFromLua() override
    {
        // Destroy runs before env is reset, so the state is torn down while the environment it was
        // made on still exists.
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
        env.reset();
    }

    // Runs the code on the host's Lua state and gives its results as text: several are joined by
    // ", ", and none gives an empty string.
    std::string Lua(const std::string& code) { return script_test::RunLua(host->GetState(), code); }

    // What the functions change, in one line.
    std::string State() const
    {
        std::string hooks;
        for (const std::string& line : env->hooks->log)
            hooks += (hooks.empty() ? "" : ",") + line;
        const CTolvaDoc* doc = app->GetDocument();
        return "from=" + std::to_string(app->GetWhereFromCode()) + (doc->IsLoggedIn() ? " in" : " out") +
               " mode=" + std::to_string(doc->GetMode()) + " opened=" + std::to_string(platform.openedUrls.size()) +
               " hooks=" + hooks;
    }

    // The four abbreviations that GetModeAdjustedAbbr and GetModeSpeedAbbr choose between by mode,
    // and one plain text.
    const std::vector<std::pair<std::string, std::string>> strings = {
        {"reports_awpm", "AWPM"}, {"reports_akpm", "AKPM"}, {"reports_wpm", "WPM"},
        {"reports_kpm", "KPM"},   {"hello", "Hello there"},
    };
    tutor_test::TutorPlatform platform;
    script_test::LogLines log;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    std::unique_ptr<TutorEnvironment> env;
    CAppState* app = nullptr;
};

// The 25 functions of the application state and the document, each step on
// the state the previous ones left.
TEST_F(AppStateFromLua, EveryFunctionReachesItsMember)
{
    struct Step {
        const char* code;
        const char* result;
        const char* state;
    };
    // SetWhereFrom reads a missing argument as an empty name and a number as its text, both code
    // 0, and ignores an extra argument. UserLogin logs in, after which GetCurrentUser names Ann.
    // StartOverGameAfterCompletion adds no hook. OpenBrowser without an argument opens nothing.
    // Logout and UserLogout both answer true. LaunchTolvaSpeedTest sets code 11 though no lesson
    // opens. The metrics are those of font size 0.
    const Step steps[] = {
        {"SetWhereFrom('FROMSPEED')", "", "from=11 out mode=0 opened=0 hooks="},
        {"return GetWhereFrom()", "FROMSPEED", "from=11 out mode=0 opened=0 hooks="},
        {"return SetWhereFrom()", "", "from=0 out mode=0 opened=0 hooks="},  // missing: empty
        {"SetWhereFrom('FROMGAMEHALL', 'extra')", "", "from=3 out mode=0 opened=0 hooks="},
        {"SetWhereFrom(3)", "", "from=0 out mode=0 opened=0 hooks="},  // the text "3"
        {"SetWhereFrom('fromspeed')", "", "from=0 out mode=0 opened=0 hooks="},
        {"return GetModeAdjustedAbbr(), GetModeSpeedAbbr()", "AWPM, WPM", "from=0 out mode=0 opened=0 hooks="},
        {"return GetCurrentDate()", "03/07/2024", "from=0 out mode=0 opened=0 hooks="},
        {"return GetCurrentLanguage(), IsTenKeyMode()", "en, false", "from=0 out mode=0 opened=0 hooks="},
        {"return TolvaGetString('hello')", "Hello there", "from=0 out mode=0 opened=0 hooks="},
        {"return TolvaGetString()", "#####", "from=0 out mode=0 opened=0 hooks="},
        {"return UserLogin()", "true", "from=0 in mode=0 opened=0 hooks="},
        {"return GetCurrentUser()", "Ann", "from=0 in mode=0 opened=0 hooks="},
        {"return GetMaxLines(), GetTextLength(), GetTextWidth(), GetTextHeight(), GetTextSpacing(), GetFontSize()",
         "12, 517, 745, 40, 30, 0", "from=0 in mode=0 opened=0 hooks="},
        {"return PlayVO('hello', 0)", "", "from=0 in mode=0 opened=0 hooks="},
        {"return PlayVO()", "", "from=0 in mode=0 opened=0 hooks="},
        {"return StopVO()", "", "from=0 in mode=0 opened=0 hooks="},
        {"return OnGameComplete()", "", "from=0 in mode=0 opened=0 hooks=OnGameComplete"},
        {"return StartOverGameAfterCompletion()", "", "from=0 in mode=0 opened=0 hooks=OnGameComplete"},
        {"SetWhereFrom('FROMGAMEHALL') StartOverGameAfterCompletion()", "",
         "from=3 in mode=0 opened=0 hooks=OnGameComplete"},
        {"return PlayerListChanged()", "", "from=3 in mode=0 opened=0 hooks=OnGameComplete"},
        {"return OpenBrowser('https://example.org/')", "", "from=3 in mode=0 opened=1 hooks=OnGameComplete"},
        {"OpenBrowser()", "", "from=3 in mode=0 opened=1 hooks=OnGameComplete"},  // "" is refused
        {"return Logout()", "true", "from=3 out mode=0 opened=1 hooks=OnGameComplete"},
        {"return UserLogout()", "true", "from=3 out mode=0 opened=1 hooks=OnGameComplete"},
        {"return LaunchTolvaSpeedTest()", "", "from=11 out mode=0 opened=1 hooks=OnGameComplete"},
    };
    // Nothing is reset between steps, so each row's state is what all earlier steps left.
    for (const Step& step : steps) {
        EXPECT_EQ(Lua(step.code), step.result) << step.code;
        EXPECT_EQ(State(), step.state) << step.code;
    }
    // Only the one real address reached the platform.
    EXPECT_EQ(platform.openedUrls, std::vector<std::string>{"https://example.org/"});

    // Starting over after a game restarts the syllabus lesson, which clears
    // the document's result flag; from the games hall nothing is started.
    for (const auto& [whereFrom, flagAfter] : {std::pair{"FROMGAMEHALL", true}, std::pair{"FROMLESSON", false}}) {
        app->GetDocument()->SetResultFlag(true);
        // The where-from name and the start-over run in one Lua chunk, as a script would call
        // them.
        Lua(std::string("SetWhereFrom('") + whereFrom + "') StartOverGameAfterCompletion()");
        EXPECT_EQ(app->GetDocument()->GetResultFlag(), flagAfter) << whereFrom;
    }

    // The texts follow the ten-key mode and the Spanish profile (the login
    // loaded strings of its own).
    platform.SetStrings(strings);
    // Mode 1 switches the abbreviations to the keystroke ones and makes IsTenKeyMode true.
    app->GetDocument()->GetProfile().SetMode(1);
    app->GetDocument()->GetProfile().SetSpanish(true);
    EXPECT_EQ(Lua("return GetModeAdjustedAbbr(), GetModeSpeedAbbr(), IsTenKeyMode(), GetCurrentLanguage()"),
              "AKPM, KPM, true, sp");
    // The metrics follow the font size.
    app->GetDocument()->GetSettings().SetFontSize(2);
    // Font size 2 gives 10 lines, a height of 36 and a spacing of 35; the text length and width
    // stay at 517 and 745.
    EXPECT_EQ(Lua("return GetMaxLines(), GetTextLength(), GetTextWidth(), GetTextHeight(), GetTextSpacing(), "
                  "GetFontSize()"),
              "10, 517, 745, 36, 35, 2");
    // No function was reached after its object was gone, at any point of this test.
    EXPECT_FALSE(log.Has("destroyed"));
}

TEST_F(AppStateFromLua, TheSpeedTestOpensFromTheDataFolder)
{
    // The test's lesson file in a data folder of its own.
    const std::string assets = platform.env.temp / "data";
    // A type-3 lesson record, written as its own file bytes under the name the application state
    // looks for.
    CLessonRecord test;
    test.SetTitle("Speed test");
    test.SetContent("Type for two minutes.");
    test.SetLessonType(3);
    file_test::WriteBytes(assets + "/" + CAppState::kSpeedTestFile, test.FileBytes());
    platform.env.SaveAndSet("TOLVA_ASSET_DIR", assets);
    // The file system is reset after the variable changes, so the speed test is looked for in the
    // new folder.
    ResetFileSystem();
    EXPECT_EQ(Lua("LaunchTolvaSpeedTest()"), "");
    EXPECT_EQ(Str(app->GetWhereFrom()), "FROMSPEED");
    // One LaunchLesson hook runs, and the history's current lesson now carries the file's title.
    EXPECT_EQ(env->hooks->log, Log{"LaunchLesson"});
    EXPECT_EQ(Str(app->GetDocument()->GetHistory().GetCurrentLesson().GetTitle()), "Speed test");
}

TEST_F(AppStateFromLua, CallsAfterTheTeardownDoNothing)
{
    // Destroyed before any call, so every function below finds its object gone.
    CAppState::Destroy();
    const char* const names[] = {
        "SetWhereFrom",
        "GetWhereFrom",
        "GetModeAdjustedAbbr",
        "GetModeSpeedAbbr",
        "GetCurrentDate",
        "GetCurrentUser",
        "GetCurrentLanguage",
        "IsTenKeyMode",
        "PlayVO",
        "StopVO",
        "OnGameComplete",
        "StartOverGameAfterCompletion",
        "PlayerListChanged",
        "LaunchTolvaSpeedTest",
        "TolvaGetString",
        "Logout",
        "UserLogin",
        "UserLogout",
        "GetMaxLines",
        "GetTextLength",
        "GetTextWidth",
        "GetTextHeight",
        "GetTextSpacing",
        "GetFontSize",
        "OpenBrowser",
    };
    // Keeps the list in step with the 25 functions the previous test reaches.
    ASSERT_EQ(std::size(names), 25u);
    for (const char* name : names) {
        // Every function gets the same two arguments whatever it takes, and each call is made
        // twice.
        const std::string call = std::string(name) + "('FROMLESSON', true)";
        EXPECT_EQ(Lua("return " + call), "") << name;
        EXPECT_EQ(Lua("return " + call), "") << name;
        // The warning appears once per function, though each is called twice.
        EXPECT_EQ(log.Count(std::string("Lua function ") + name + " called after its object was destroyed"), 1)
            << name << ": logged once";
    }
    // No hook ran and no address was opened.
    EXPECT_TRUE(env->hooks->log.empty());
    EXPECT_TRUE(platform.openedUrls.empty());
}

// ---------------------------------------------------------------------------
// The lesson timer

TEST(LessonTimer, TicksOnItsOwnClockUntilRemoved)
{
    // The timer's ticks follow env.now, which starts here at 5000 ms.
    TutorEnvironment env;
    env.now = 5000;
    TTaskList tasks;
    // Allocated here because the task list holds it only until Remove; the test deletes it itself.
    auto* timer = new TTimer();
    EXPECT_EQ(timer->GetClock(), &timer->GetOwnClock());
    EXPECT_FALSE(timer->GetOwnClock().IsPaused()) << "the clock runs from the timer's making";
    EXPECT_EQ(timer->GetTime(), 0u);
    // A 200 ms period: from 5000 ms it is due at 5200, 5400 and 5600.
    timer->Start(200, true, true, false);
    tasks.Add(timer);

    struct Step {
        uint32_t now;
        int ticks;
    };
    int expected = 0;
    // One tick for each update at 5200, 5400 and 5600; none at 5199, or at 5300, halfway to the
    // next.
    for (const Step& step : {Step{5199, 0}, Step{5200, 1}, Step{5300, 0}, Step{5400, 1}, Step{5600, 1}}) {
        env.now = step.now;
        tasks.Update(TTaskList::kModeNormal);
        expected += step.ticks;
        EXPECT_EQ(static_cast<int>(env.hooks->log.size()), expected) << step.now;
    }
    // Each tick reaches the tutor's hooks as UpdateTimer.
    EXPECT_EQ(env.hooks->log.front(), "UpdateTimer");
    EXPECT_EQ(tasks.Count(), 1) << "the task keeps running";

    // Paused, its clock holds the timer still.
    timer->GetOwnClock().Pause();
    env.now = 9000;
    // This is 3400 ms after the last tick, yet no tick comes while the clock is paused.
    tasks.Update(TTaskList::kModeNormal);
    EXPECT_EQ(static_cast<int>(env.hooks->log.size()), expected);

    // Removed before deletion, so the list keeps no pointer to freed memory.
    ASSERT_TRUE(tasks.Remove(timer));
    delete timer;  // the owner deletes it with its clock
}

}  // namespace
