// The application state: its life as a singleton, the where-from codes, the
// special keys, today's date, the shared texts, the game flow and the lesson
// timer on a hand-driven clock.
#include "tutor/app_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/task.h"
#include "tests/tutor/tutor_test_support.h"
#include "tutor/document.h"
#include "tutor/tutor_context.h"
#include "tutor/user_profile.h"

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
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
    }
    ~AppStateTest() override
    {
        CAppState::Destroy();
        CAppState::AllowRecreateForTests();
    }

    TutorEnvironment env;
    CAppState* app = nullptr;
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

    const std::shared_ptr<int> fileWrites = env.store->fileWritesSeen;
    CAppState::Destroy();
    EXPECT_EQ(CAppState::GetInstance(), nullptr) << "nothing is made after the teardown";
    EXPECT_EQ(CAppState::GetExisting(), nullptr);
    EXPECT_EQ(GetTutorDocument(), nullptr);
    EXPECT_EQ(CAppPrefs::GetExisting(), nullptr) << "the document took the application prefs with it";
    EXPECT_EQ(*fileWrites, 1) << "and they wrote the prefs file";
    CAppState::Destroy();  // a second teardown does nothing
    EXPECT_EQ(CAppState::GetInstance(), nullptr);
}

TEST_F(AppStateTest, WhereFromNamesAreExact)
{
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
    for (const auto& [code, name] : table) {
        app->SetWhereFrom(name.c_str());
        EXPECT_EQ(app->GetWhereFromCode(), code) << name;
        EXPECT_EQ(Str(app->GetWhereFrom()), name) << name;
    }

    // Names not in the table give 0, from any code before.
    const std::vector<TSharedString> others = {
        "FromLesson", "fromspeed", "", "FROMSPEED ", " FROMSPEED", "FROM", "FROMSPEEDS",
    };
    for (const TSharedString& name : others) {
        app->SetWhereFrom("FROMSPEED");
        app->SetWhereFrom(name);
        EXPECT_EQ(app->GetWhereFromCode(), 0) << Str(name);
        EXPECT_EQ(Str(app->GetWhereFrom()), "FROMLESSON") << Str(name);
    }
    app->SetWhereFrom("FROMSPEED");
    app->SetWhereFrom("FROMLESSON");
    EXPECT_EQ(app->GetWhereFromCode(), 0);

    // Codes without a name read back as empty.
    for (int code : {12, 18, -1, 1000}) {
        app->m_nWhereFrom = code;
        EXPECT_EQ(Str(app->GetWhereFrom()), "") << code;
    }
}

TEST_F(AppStateTest, SpecialKeys)
{
    const std::vector<std::pair<int, int>> cases = {
        {0, 0},    {1, '1'},  {2, 13},   {3, 10},   {4, 9},    {5, 8},       {6, '\\'},       {7, '.'},
        {8, ' '},  {9, 'a'},  {10, 'A'}, {11, 'B'}, {12, '~'}, {13, 27},     {14, 7},         {15, 31},
        {16, 193}, {17, 182}, {18, 195}, {19, 'T'}, {20, '@'}, {21, 'A'},    {22, '{'},       {23, '}'},
        {24, 12},  {25, 10},  {26, '~'}, {27, 0},   {-1, 0},   {1 << 30, 0}, {-(1 << 30), 0},
    };
    for (const auto& [kind, code] : cases) {
        EXPECT_EQ(CAppState::GetSpecialKey(kind), code) << kind;
        if (kind >= 0 && kind < 27) {
            EXPECT_EQ(app->m_specialKeys[static_cast<size_t>(kind)], code) << kind;
        }
    }
}

TEST_F(AppStateTest, CurrentDateIsMonthDayYear)
{
    const std::vector<std::pair<CLocalDate, std::string>> cases = {
        {{2008, 3, 7}, "03/07/2008"},
        {{2024, 12, 31}, "12/31/2024"},
        {{999, 1, 1}, "01/01/999"},
        {{2030, 10, 9}, "10/09/2030"},
    };
    for (const auto& [date, text] : cases) {
        env.today = date;
        EXPECT_EQ(Str(CAppState::GetCurrentDate()), text);
    }
}

TEST_F(AppStateTest, ModeAndLanguageFollowTheProfile)
{
    CUserProfile& profile = app->m_pDoc->GetProfile();
    EXPECT_FALSE(app->IsTenKeyMode());
    EXPECT_EQ(Str(app->GetCurrentLanguage()), "en");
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
    for (const Case& c : {Case{"FROMGAMEHALL", true}, Case{"FROMSPEED", true}, Case{"FROMLESSON", false}}) {
        app->m_pDoc->SetResultFlag(true);
        app->SetWhereFrom(c.whereFrom);
        app->StartOverGameAfterCompletion();
        EXPECT_EQ(app->m_pDoc->GetResultFlag(), c.flagAfter) << c.whereFrom;
    }

    app->OnGameComplete();
    app->PlayerListChanged();
    EXPECT_EQ(env.hooks->log, Log{"OnGameComplete"});
}

TEST_F(AppStateTest, SpeedTestThatCannotBeReadOpensNothing)
{
    // No asset folder holds the test here.
    app->SetWhereFrom("FROMGAMEHALL");
    app->LaunchTolvaSpeedTest();
    EXPECT_EQ(Str(app->GetWhereFrom()), "FROMSPEED");
    EXPECT_TRUE(env.hooks->log.empty()) << "no lesson is launched";
}

// ---------------------------------------------------------------------------
// The lesson timer

TEST(LessonTimer, TicksOnItsOwnClockUntilRemoved)
{
    TutorEnvironment env;
    env.now = 5000;
    TTaskList tasks;
    auto* timer = new TTimer();
    EXPECT_EQ(timer->GetClock(), &timer->GetOwnClock());
    EXPECT_FALSE(timer->GetOwnClock().IsPaused()) << "the clock runs from the timer's making";
    EXPECT_EQ(timer->GetTime(), 0u);
    timer->Start(200, true, true, false);
    tasks.Add(timer);

    struct Step {
        uint32_t now;
        int ticks;
    };
    int expected = 0;
    for (const Step& step : {Step{5199, 0}, Step{5200, 1}, Step{5300, 0}, Step{5400, 1}, Step{5600, 1}}) {
        env.now = step.now;
        tasks.Update(TTaskList::kModeNormal);
        expected += step.ticks;
        EXPECT_EQ(static_cast<int>(env.hooks->log.size()), expected) << step.now;
    }
    EXPECT_EQ(env.hooks->log.front(), "UpdateTimer");
    EXPECT_EQ(tasks.Count(), 1) << "the task keeps running";

    // Paused, its clock holds the timer still.
    timer->GetOwnClock().Pause();
    env.now = 9000;
    tasks.Update(TTaskList::kModeNormal);
    EXPECT_EQ(static_cast<int>(env.hooks->log.size()), expected);

    ASSERT_TRUE(tasks.Remove(timer));
    delete timer;  // the owner deletes it with its clock
}

}  // namespace
