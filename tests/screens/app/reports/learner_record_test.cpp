// The learner's record, end to end: every way a lesson is typed, through the
// real lesson window (and the game's own screen for a game), from a new
// player; then what the prefs file holds (as a program killed right after
// the results would find it) and what the shipped reports screen shows:
// the summary, the printed summary's figures, the progress graph, the course
// map and the key report. Each row is then quit and started again, and the
// reports must show the same. What each kind of run keeps:
//
//   kind of run                          past    report      in the  practice  keys
//                                        lesson  record      totals  time      analysed
//   key introduction typed through       x       -           -       -         -
//   drill typed through                  x       -           -       x         -
//   course lesson, quiz, advanced quiz   x       lesson      x       x         x
//   course lesson ended by the learner   x       -           -       -         -
//   placement test                       -       -           -       -         x
//   practice text                        -       -           -       x         -
//   custom or designed lesson            -       lesson      x       x         -
//   speed test, to its end or its time   -       speed test  -       x         x
//   games-hall lesson or game            -       -           -       x         -
//   past lesson typed again              -       -           -       x         -
//   game of a course lesson              x       lesson      x       x         -
//   game of a custom lesson, over        -       lesson      x       x         -
//   practice
//   game that ended by itself            x (a course lesson's)  -    -         -
//
// A game typed on the number pad keeps its time in the pad's statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "framework/platform.h"
#include "framework/string_table.h"
#include "games/chameleon/chameleon_game.h"
#include "games/chameleon/chameleon_host.h"
#include "games/checkout/checkout_game.h"
#include "games/checkout/checkout_host.h"
#include "games/framework/game_window.h"
#include "screens/app/bar_graph.h"
#include "screens/app/command_queue.h"
#include "screens/app/disable_button.h"
#include "screens/app/report_summary.h"
#include "screens/app/reports/report_key_prop.h"
#include "screens/app/reports/report_syllabus.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/keyboard/key_proficiency_keyboard.h"
#include "screens/lesson/lesson_window.h"
#include "tests/games/game_launch_support.h"
#include "tutor/app_prefs.h"
#include "tutor/prefs_key.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "tutor/user_stats.h"
#include "ui/text.h"

namespace {

using screen_test::Str;

constexpr int kUser = 0;
constexpr const char* kText = "fdsa jkl; fdsa jkl;";
constexpr const char* kTenKeyText = "456 654 4561 654";

// The printed summary's templates, made to show their figures: the time,
// the level, the counts, the speeds.
const char* const kPrintedFigures[][2] = {
    {"reports_summary_long_progress_1", "&lt;hours&gt;:&lt;min&gt;|&lt;level&gt;|&lt;cntQuiz&gt;|&lt;cntSpTst&gt;"},
    {"reports_summary_long_progress_2", "&lt;hours&gt;:&lt;min&gt;|&lt;level&gt;|&lt;cntQuiz&gt;|&lt;cntSpTst&gt;"},
    {"reports_summary_long_progress_3", "&lt;hours&gt;:&lt;min&gt;|&lt;level&gt;|&lt;cntQuiz&gt;|&lt;cntSpTst&gt;"},
    {"reports_summary_long_goal_met_1", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
    {"reports_summary_long_goal_met_2", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
    {"reports_summary_long_goal_met_3", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
    {"reports_summary_long_goal_working_1", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
    {"reports_summary_long_goal_working_2", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
    {"reports_summary_long_goal_working_3", "&lt;curSpeed&gt;|&lt;acc&gt;|&lt;curAdjust&gt;"},
};

// The whole numbers in a text, in order.
std::vector<int> Numbers(const std::string& text)
{
    std::vector<int> numbers;
    for (size_t at = text.find_first_of("0123456789"); at != std::string::npos;
         at = text.find_first_of("0123456789", text.find_first_not_of("0123456789", at))) {
        numbers.push_back(std::stoi(text.substr(at)));
        if (text.find_first_not_of("0123456789", at) == std::string::npos)
            break;
    }
    return numbers;
}

// The first whole number in a text; -1 for none.
int FirstNumber(const std::string& text)
{
    const size_t at = text.find_first_of("0123456789");
    return at == std::string::npos ? -1 : std::stoi(text.substr(at));
}

// What the prefs file holds of the player.
struct Stored {
    int mode = 0;         // the typing mode stored
    int pastLessons = 0;  // in the list of past lessons
    // The report records of the mode (the new player's blank one left out):
    // kind and title.
    std::vector<std::pair<int, std::string>> records;
    bool inTotals = false;
    std::array<int, 2> practiceMs{};  // by mode
    int doneLessons = 0;              // analysed
    int gameCount = 0;
    int level = 0;
    int position = 0;
    bool finishedAdvanced = false;

    // What a restart must find again; the game count counts the course's
    // lessons prepared, so the one the lesson screen prepares after the
    // results raises it before the next save.
    bool operator==(const Stored& o) const
    {
        return mode == o.mode && pastLessons == o.pastLessons && records == o.records && inTotals == o.inTotals &&
               practiceMs == o.practiceMs && doneLessons == o.doneLessons && level == o.level && position == o.position;
    }
};

std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    out << "mode " << s.mode << ", past " << s.pastLessons << ", records {";
    for (const auto& [kind, title] : s.records)
        out << " " << kind << " \"" << title << "\"";
    return out << " }, in totals " << s.inTotals << ", practice " << s.practiceMs[0] << "/" << s.practiceMs[1]
               << " ms, analysed " << s.doneLessons << ", games " << s.gameCount << ", level " << s.level
               << ", position " << s.position << ", advanced finished " << s.finishedAdvanced;
}

// What the reports screen shows.
struct Shown {
    // The summary page.
    std::string bubble;
    int hours = -1;
    int minutes = -1;
    std::string level;
    int speed = -1;
    int accuracy = -1;
    int adjusted = -1;
    // The printed summary's figures.
    std::string printed;
    std::string printedFigures;
    // The progress graph: its bars and its greeting.
    int bars = -1;
    std::string graphBubble;
    // The course map's current row and the certificate it offers (the
    // level's print button enabled; 0 none).
    int currentRow = -1;
    int certificate = 0;
    // The key report: the accuracy shown on the key typed first.
    int keyAccuracy = -1;

    bool operator==(const Shown&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Shown& s)
{
    return out << "bubble \"" << s.bubble << "\", " << s.hours << " h " << s.minutes << " min, level " << s.level
               << ", speed " << s.speed << ", accuracy " << s.accuracy << ", adjusted " << s.adjusted << ", printed \""
               << s.printed << "\" / \"" << s.printedFigures << "\", bars " << s.bars << ", graph \"" << s.graphBubble
               << "\", row " << s.currentRow << ", certificate " << s.certificate << ", key " << s.keyAccuracy;
}

class RecordRig : public game_launch::LaunchRig {
public:
    RecordRig()
    {
        Stage({"scripts/reports.lua", "scripts/reportsummary.lua", "scripts/reportGraphs.lua", "scripts/reportSyl.lua",
               "scripts/reportsyllabuselement.lua", "scripts/reportKey.lua", "resources/speedtest.mcq"});
        for (const char* folder : {"images/reports", "keyboards/reports", "keyboards/numeric"})
            StageFolder(folder);
        // The course as far as the rows go: the placement test of five
        // checkpoints, position 1 with a quiz, the advanced lesson.
        LessonDefinition placement = lesson_test::Definition(0, 0, "LL_LAPTOP", "");
        placement.content = "ffff\x1f~dddd\x1f~ssss\x1f~aaaa\x1f~jjjj\x1f~kkkk";
        placement.characters = "diagnostic";
        PutDefinition(placement);
        PutDefinition(lesson_test::Definition(1, 3, "LL_LAPTOP", kText));
        LessonDefinition quiz = lesson_test::Definition(1, 4, "LL_LAPTOP", kText);
        quiz.evaluation = true;
        PutDefinition(quiz);
        LessonDefinition advanced = lesson_test::Definition(25, 0, "LL_LAPTOP", kText);
        advanced.problemKeys = true;
        advanced.syllabusLessonNumber = 70;
        advanced.level = 2;
        advanced.characters = "advanced";
        PutDefinition(advanced);
        for (const LessonDefinition& d : {lesson_test::Definition(1, 3, "LL_LAPTOP", kTenKeyText),
                                          lesson_test::Definition(2, 0, "LL_LAPTOP", "789 987")})
            rig.files.Add(Str(LessonDefinitionFileName(FirstLessonNumber(1, d.position) + d.item)),
                          EncodeLessonDefinition(d));
        rig.files.Add("practice.txt", kText);
        tutor.store->keepFile = true;
    }

    // A new player, as the new player dialog makes one and saves it, then
    // (unless at the placement test) logged in at a course position and
    // level.
    void NewPlayer(int mode, int position, int item, int level)
    {
        CTolvaDoc& doc = Doc();
        doc.ResetUser();
        CUserProfile& profile = doc.GetProfile();
        profile.SetName("Ana");
        profile.SetRegisterDateToday();
        doc.SetMode(mode);
        profile.SetGoalSpeed(0, 30);
        profile.SetGoalSpeed(1, 150);
        doc.SaveAll();
        if (position > 0) {
            TPrefs& prefs = tutor.store->Prefs();
            prefs.SetInt(CPrefsKey("m_nSyllabusPos").Index(mode), position, kUser, false);
            prefs.SetInt(CPrefsKey("m_nCurrentLesNum").Index(mode), item, kUser, false);
            prefs.SetInt(CPrefsKey("m_level").Index(mode), level, kUser, false);
            doc.UserLogin();
            doc.SaveAll();
        }
        rig.log.Clear();
    }

    // --- Runs ---
    LessonWindow* Screen(int where)
    {
        SetWhereFrom(where);
        return OpenScreen();
    }
    // A syllabus lesson (or the placement test): Enter prepares, Enter
    // starts, the text is typed.
    void Syllabus()
    {
        LessonWindow* window = Screen(CAppState::kFromLesson);
        ASSERT_NE(window, nullptr);
        Char('\r');
        Char('\r');
        TypeToTheEnd(*window);
    }
    void Practice()
    {
        OpenChooser("scripts/practicewindow.lua");
        app->m_strPracticeFile = "practice.txt";
        LessonWindow* window = Screen(CAppState::kFromPractice);
        ASSERT_NE(window, nullptr);
        window->SetLessonTitle("My own text");
        window->LaunchPractice();
        TypeToTheEnd(*window);
    }
    // A custom lesson as the custom lesson player (or the designer) starts
    // one.
    void Custom(int type, bool designer, int mode = 0)
    {
        CLessonRecord lesson = lesson_test::Lesson(type, designer ? "Designed" : "Custom");
        lesson.SetContent(mode == 1 ? kTenKeyText : kText);
        lesson.m_mode = mode;
        Doc().GetHistory().SetCurrentLesson(lesson, true);
        LessonWindow* window = Screen(CAppState::kFromDoItYourself);
        ASSERT_NE(window, nullptr);
        if (designer)
            window->MarkOpenedFromDesigner();
        window->LaunchLesson();
        TypeToTheEnd(*window);
    }
    // A course lesson ended with the end button after a few keys.
    void SyllabusEndedByTheLearner()
    {
        LessonWindow* window = Screen(CAppState::kFromLesson);
        ASSERT_NE(window, nullptr);
        Char('\r');
        Char('\r');
        Type("fds");
        ASSERT_TRUE(ClickWindow("btn_endlesson"));
        Settle();
        ASSERT_NE(window->m_pPrevRun, nullptr);
        ASSERT_TRUE(window->m_pPrevRun->WasEndedByUser());
    }
    // The program's speed test from the speed tests' list: a few keys, then
    // its time runs out.
    void SpeedTest()
    {
        OpenChooser("scripts/speedTest.lua");
        app->LaunchTolvaSpeedTest();
        LessonWindow* window = LessonWindow::GetCurrent();
        ASSERT_NE(window, nullptr);
        ASSERT_NE(window->m_pRun, nullptr);
        for (int i = 0; i < 20 && window->m_pRun != nullptr; ++i) {
            Pass(150);
            Char(static_cast<uint8_t>(window->m_pRun->GetExpectedCharText().CStr()[0]));
        }
        for (int i = 0; i < 200 && !window->m_bRunOver; ++i)
            Pass(1000);
        ASSERT_TRUE(window->m_bRunOver) << "the speed test's time did not run out";
    }
    // The games hall's entry of a lesson typed on the lesson screen.
    void HallLesson(int type)
    {
        SetGameHallLessonType(type);
        LessonWindow* window = Screen(CAppState::kFromGameHall);
        ASSERT_NE(window, nullptr);
        // The first start prepares the lesson, the second starts it.
        for (int i = 0; i < 2; ++i) {
            ASSERT_TRUE(ClickWindow("btn_start"));
            Settle();
        }
        TypeToTheEnd(*window);
    }
    // A lesson of the list of past lessons typed again.
    void History()
    {
        Doc().GetHistory().SetCurrentLesson(lesson_test::Lesson(3, "Past lesson"), false);
        Doc().AddToHistory();
        Doc().SaveAll();
        OpenChooser("scripts/historywindow.lua");
        SetHistoryLessonIndex(Doc().GetHistoryLessonCount() - 1);
        LessonWindow* window = Screen(CAppState::kFromHistory);
        ASSERT_NE(window, nullptr);
        window->LaunchHistoryLesson();
        TypeToTheEnd(*window);
    }

    // A game played to its end dialog, closed with Enter: typed through,
    // or (`ownEnd`) a few keys and then the game's own end.
    void Game(const std::string& host, game_launch::From from, bool ownEnd = false)
    {
        const game_launch::Launched game = Launch(host, from);
        ASSERT_TRUE(game);
        Play(game, ownEnd);
    }
    // The chameleon game of a past lesson, or over practice with a lesson of
    // its type current.
    void GameFrom(int where)
    {
        StageFolder("games/chameleon");
        CLessonRecord lesson = lesson_test::Lesson(4, "Chameleon");
        lesson.SetContent(kText);
        if (where == CAppState::kFromHistory) {
            Doc().GetHistory().SetCurrentLesson(lesson, false);
            Doc().AddToHistory();
            Doc().SaveAll();
            OpenChooser("scripts/historywindow.lua");
            SetHistoryLessonIndex(Doc().GetHistoryLessonCount() - 1);
            LessonWindow* window = Screen(where);
            ASSERT_NE(window, nullptr);
            window->LaunchHistoryLesson();
        } else {
            Doc().GetHistory().SetCurrentLesson(lesson, true);
            OpenChooser("scripts/practicewindow.lua");
            ASSERT_NE(Screen(where), nullptr);
            rig.ui.manager->DoWindowLuaString(Top(), "gTempFunction = function() \t\tDoModal ( "
                                                     "'scripts/chameleongame.lua' ); end; table.insert( "
                                                     "gCommandQueue,gTempFunction ); ");
        }
        for (int turn = 0; turn < 10 && TopName() != "scripts/chameleongame.lua"; ++turn)
            Settle();
        game_launch::Launched game;
        game.layer = Top();
        game.host = FindAs<ChameleonGame>("ChameleonGame");
        if (game.host == nullptr) {
            for (TWindow* child : Top()->GetChildren())
                if (child->IsKindOf(ChameleonGame::GetClassId()))
                    game.host = static_cast<ChameleonGame*>(child);
        }
        ASSERT_TRUE(game) << "the game screen did not open; the top layer is " << TopName() << "\n" << rig.log.Text();
        Play(game, false);
    }
    void Play(const game_launch::Launched& game, bool ownEnd)
    {
        if (ownEnd) {
            ASSERT_TRUE(game.host->IsKindOf(ChameleonGame::GetClassId()));
            for (int i = 0; i < 3; ++i) {
                Pass(100);
                Char(static_cast<uint8_t>(game.host->GetSession()->GetExpectedCharText().CStr()[0]));
            }
            static_cast<ChameleonGame*>(game.host)->GetChameleonGame()->m_bFinished = true;
            Pass(250);
        } else if (game.host->IsKindOf(CheckoutGame::GetClassId())) {
            // Each word over the scanner once it is ready; Enter scans it
            // (the last one ends the text).
            auto* checkout = static_cast<CheckoutGame*>(game.host);
            for (int i = 0; i < 5000 && checkout->GetSession() != nullptr &&
                            checkout->GetSession()->GetState() != CClsRmBase::kStateEnded;
                 ++i) {
                Pass(100);
                const TolvaGames::KCheckoutGame* play = checkout->GetCheckoutGame();
                if (play == nullptr || !play->IsScannerReady())
                    continue;
                const std::vector<TSharedString>& words = play->GetCheckoutText()->GetWords();
                const size_t index = static_cast<size_t>(play->GetCheckoutText()->GetWordIndex());
                const int typed = play->GetCheckoutText()->GetTypedCount();
                if (index >= words.size())
                    break;
                if (typed < words[index].Length())
                    Char(static_cast<uint8_t>(words[index].CStr()[typed]));
                else if (index + 1 < words.size())
                    Char('\r');
            }
        } else {
            TypeSessionText(game);
        }
        // The game plays its end before it asks for the end dialog.
        for (int i = 0; i < 1200 && Find("endbody") == nullptr; ++i)
            Pass(50);
        ASSERT_TRUE(EndDialogOpen()) << rig.log.Text();
        CloseEndDialog();
    }

    // --- What is kept and shown ---
    // What the prefs file holds now.
    Stored ReadStored()
    {
        tutor_test::RecordingStore file(tutor_test::MemoryPrefs(tutor.store->onFile));
        Stored s;
        s.mode = file.GetInt("m_Mode", 0, kUser);
        const int mode = s.mode;
        s.pastLessons = file.GetInt("nHistoryLessons", 0, kUser);
        CUserStats stats;
        stats.Load(file, kUser);
        for (int i = 0; i <= stats.GetLastLessonStatIndex(mode); ++i) {
            CLessonStat stat;
            if (stats.GetLessonStat(i, mode, stat) && (stat.eType != 0 || stat.nKeystrokes != 0))
                s.records.push_back({stat.eType, Str(stat.strTitle)});
        }
        s.inTotals = stats.HasTotals(mode);
        for (int m = 0; m < 2; ++m)
            s.practiceMs[static_cast<size_t>(m)] = stats.GetTotalPracticeTime(m);
        s.doneLessons = stats.GetDoneLessons(mode);
        s.gameCount = file.GetInt("m_nGameCnt", 0, kUser);
        s.level = file.GetInt(CPrefsKey("m_level").Index(mode), 0, kUser);
        s.position = file.GetInt(CPrefsKey("m_nSyllabusPos").Index(mode), 0, kUser);
        s.finishedAdvanced = file.GetInt(mode == 1 ? "mFinishedAdvancedNums" : "mFinishedAdvancedKeys", 0, kUser) != 0;
        return s;
    }

    std::string Shows(const char* name)
    {
        TText* text = CastToText(Find(name));
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }

    // The reports screen opened over the top layer, each tab read, closed.
    Shown ReadReports()
    {
        // The printed summary's templates of the test, over the program's
        // (which a login loads again).
        std::string xml = "<Workbook><Table>";
        for (const auto& [label, text] : kPrintedFigures)
            xml += std::string("<Row><Cell><Data>") + label + "</Data></Cell><Cell><Data>" + text +
                   "</Data></Cell></Row>";
        xml += "</Table></Workbook>";
        TPlatform::Get()->GetStringTable()->LoadBytes(xml.data(), xml.size());
        Shown s;
        QueueLuaCommand("DoModal( 'scripts/reports.lua' );");
        Settle();
        EXPECT_NE(FindAs<ReportSummary>("reportsummary"), nullptr) << rig.log.Text();
        s.bubble = Shows("summary_speechbubble");
        // "... 1 h 33 min": the last two numbers.
        const std::vector<int> time = Numbers(Shows("summary_typingtime"));
        s.hours = time.size() >= 2 ? time[time.size() - 2] : -1;
        s.minutes = time.empty() ? -1 : time.back();
        s.level = Shows("summary_level");
        s.speed = FirstNumber(Shows("summary_averagespeed_stat"));
        s.accuracy = FirstNumber(Shows("summary_averageaccuracy_stat"));
        s.adjusted = FirstNumber(Shows("summary_adjustedspeed_stat"));
        if (ReportSummary* summary = FindAs<ReportSummary>("reportsummary")) {
            s.printed = Str(summary->BuildProgressParagraph());
            s.printedFigures = Str(summary->BuildGoalParagraph());
        }

        EXPECT_TRUE(ClickWindow("btn_progress"));
        Settle();
        if (VBarGraph* graph = FindAs<VBarGraph>("BarGraph"))
            s.bars = static_cast<int>(graph->GetBars().size());
        s.graphBubble = Shows("summary_speechbubble");

        EXPECT_TRUE(ClickWindow("btn_curriculum"));
        Settle();
        std::vector<TWindow*> pending = {Top()};
        while (!pending.empty()) {
            TWindow* window = pending.back();
            pending.pop_back();
            if (window->IsKindOf(ReportSyllabusElement::GetClassId()) &&
                static_cast<ReportSyllabusElement*>(window)->GetState() == ReportSyllabusElement::kCurrent)
                s.currentRow = static_cast<ReportSyllabusElement*>(window)->GetPosition();
            for (TWindow* child : window->GetChildren())
                pending.push_back(child);
        }
        for (int n = 1; n <= 3; ++n) {
            const std::string name = "print_certificate_0" + std::to_string(n) + (Doc().GetMode() == 1 ? "b" : "");
            RDisableButton* button = FindAs<RDisableButton>(name.c_str());
            if (button != nullptr && !button->IsDisabled())
                s.certificate = n;
        }

        EXPECT_TRUE(ClickWindow("btn_proficiencies"));
        Settle();
        if (ReportKeyProp* keys = FindAs<ReportKeyProp>("reportkey"); keys != nullptr && keys->GetKeyboard())
            s.keyAccuracy = keys->GetKeyboard()->GetKeyAccuracy(Doc().GetMode() == 1 ? '4' : 'f');

        EXPECT_TRUE(ClickWindow("btn_back"));
        Settle();
        return s;
    }

    // Every screen closed, the program quit (or killed: nothing more
    // written), and started again on what the prefs file holds; the player
    // logs in.
    void Restart(bool quit)
    {
        TWindowManager& manager = *rig.ui.manager;
        for (int i = 0; i < 10 && manager.GetModalStack().size() > 1; ++i) {
            manager.DoPopModal(Top()->GetName());
            Settle();
        }
        // A quit logs the player out and saves the whole store; a killed
        // program leaves the file as it was last written.
        if (quit)
            Doc().Logout();
        const std::string file = quit ? tutor.store->Prefs().WriteChunks() : tutor.store->onFile;
        CAppState::Destroy();
        auto store = std::make_unique<tutor_test::RecordingStore>(tutor_test::MemoryPrefs(file));
        store->keepFile = true;
        store->onFile = file;
        tutor.store = store.get();
        tutor.prefs = CAppPrefs::Create(std::move(store));
        CAppState::AllowRecreateForTests();
        app = CAppState::GetInstance();
        tutor.prefs->SetCurrentUser(kUser);
        Doc().UserLogin();
        rig.log.Clear();
    }
};

// --- The table ---

using Records = std::vector<std::pair<int, std::string>>;

struct Row {
    std::string name;
    int mode = 0;
    int position = 1;  // where the new player starts; 0: at the placement test
    int item = 3;
    int level = 0;
    std::function<void(RecordRig&)> run;
    // What the file holds afterwards.
    int pastLessons = 0;
    Records records = {};
    bool inTotals = false;
    int practiceMode = -1;  // the mode whose practice time grew; -1 none
    bool analysed = false;
    int levelAfter = -1;  // -1: as before
    int positionAfter = -1;
    bool finishedAdvanced = false;  // the advanced course finished
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

constexpr int kLesson = 3;
constexpr int kLevelTwoLesson = 5;
constexpr int kSpeedTest = 2;

std::vector<Row> Rows()
{
    using From = game_launch::From;
    const auto syllabus = [](RecordRig& r) { r.Syllabus(); };
    return {
        {.name = "KeyIntroduction", .item = 0, .run = syllabus, .pastLessons = 1},
        {.name = "Drill", .item = 1, .run = syllabus, .pastLessons = 1, .practiceMode = 0},
        {.name = "CourseLesson",
         .run = syllabus,
         .pastLessons = 1,
         .records = {{kLesson, "Lesson"}},
         .inTotals = true,
         .practiceMode = 0,
         .analysed = true},
        {.name = "CourseLessonEndedByTheLearner",
         .run = [](RecordRig& r) { r.SyllabusEndedByTheLearner(); },
         .pastLessons = 1},
        {.name = "PlacementTest",
         .position = 0,
         .item = 0,
         .run = syllabus,
         .analysed = true,
         .levelAfter = 1,
         .positionAfter = 11},
        {.name = "Quiz",
         .item = 4,
         .run = syllabus,
         .pastLessons = 1,
         .records = {{kLesson, "Lesson"}},
         .inTotals = true,
         .practiceMode = 0,
         .analysed = true,
         .positionAfter = 2},
        {.name = "AdvancedQuiz",
         .position = 25,
         .item = 0,
         .level = 2,
         .run = syllabus,
         .pastLessons = 1,
         .records = {{kLevelTwoLesson, "Lesson"}},
         .inTotals = true,
         .practiceMode = 0,
         .analysed = true,
         .finishedAdvanced = true},
        {.name = "PracticeText", .run = [](RecordRig& r) { r.Practice(); }, .practiceMode = 0},
        {.name = "CustomLesson",
         .run = [](RecordRig& r) { r.Custom(3, false); },
         .records = {{kLesson, "Custom"}},
         .inTotals = true,
         .practiceMode = 0},
        {.name = "DesignerLesson",
         .run = [](RecordRig& r) { r.Custom(3, true); },
         .records = {{kLesson, "Designed"}},
         .inTotals = true,
         .practiceMode = 0},
        {.name = "SpeedTestOfTheCustomPlayer",
         .run = [](RecordRig& r) { r.SpeedTest(); },
         .records = {{kSpeedTest, "Speed test \xB7 Prueba de velocidad"}},
         .practiceMode = 0,
         .analysed = true},
        {.name = "SpeedTestOfTheGamesHall",
         .run = [](RecordRig& r) { r.HallLesson(11); },
         .records = {{kSpeedTest, "Lesson"}},
         .practiceMode = 0,
         .analysed = true},
        {.name = "GamesHallLessonOnTheLessonScreen", .run = [](RecordRig& r) { r.HallLesson(17); }, .practiceMode = 0},
        {.name = "PastLessonTypedAgain", .run = [](RecordRig& r) { r.History(); }, .pastLessons = 1, .practiceMode = 0},
        {.name = "GameOfACourseLesson",
         .run = [](RecordRig& r) { r.Game("ChameleonGame", From::kSyllabus); },
         .pastLessons = 1,
         .records = {{kLesson, "Lesson"}},
         .inTotals = true,
         .practiceMode = 0},
        {.name = "GameOfACourseLessonEndedByItself",
         .run = [](RecordRig& r) { r.Game("ChameleonGame", From::kSyllabus, true); },
         .pastLessons = 1},
        {.name = "GameOfTheGamesHall",
         .run = [](RecordRig& r) { r.Game("ChameleonGame", From::kGamesHall); },
         .practiceMode = 0},
        {.name = "GameOfTheGamesHallEndedByItself",
         .run = [](RecordRig& r) { r.Game("ChameleonGame", From::kGamesHall, true); }},
        {.name = "GameOfACustomLesson",
         .run = [](RecordRig& r) { r.Game("ChameleonGame", From::kCustomPlayer); },
         .records = {{kLesson, "Game lesson"}},
         .inTotals = true,
         .practiceMode = 0},
        {.name = "GameOfAPastLesson",
         .run = [](RecordRig& r) { r.GameFrom(CAppState::kFromHistory); },
         .pastLessons = 1,
         .practiceMode = 0},
        {.name = "GameOverPractice",
         .run = [](RecordRig& r) { r.GameFrom(CAppState::kFromPractice); },
         .records = {{kLesson, "Chameleon"}},
         .inTotals = true,
         .practiceMode = 0},
        {.name = "CourseLessonOnTheNumberPad",
         .mode = 1,
         .run = syllabus,
         .pastLessons = 1,
         .records = {{kLesson, "Lesson"}},
         .inTotals = true,
         .practiceMode = 1,
         .analysed = true},
        {.name = "CustomLessonOnTheNumberPad",
         .mode = 1,
         .run = [](RecordRig& r) { r.Custom(3, false, 1); },
         .records = {{kLesson, "Custom"}},
         .inTotals = true,
         .practiceMode = 1},
        // The checkout game is typed on the number pad: its time is the
        // pad's; the learner's own mode is the one stored.
        {.name = "NumberPadGameOfTheGamesHall",
         .run = [](RecordRig& r) { r.Game("CheckoutGame", From::kGamesHall); },
         .practiceMode = 1},
    };
}

// The level's name as the summary gives it.
std::string LevelName(int level)
{
    return level == 1 ? "Level: Intermediate" : level == 2 ? "Level: Advanced" : "Level: Beginner";
}

class LearnerRecord : public ::testing::TestWithParam<Row> { };

TEST_P(LearnerRecord, KeptAndShownTheSameAfterARestart)
{
    const Row& row = GetParam();
    RecordRig rig;
    rig.NewPlayer(row.mode, row.position, row.item, row.level);
    row.run(rig);
    if (HasFatalFailure())
        return;
    rig.Settle();

    // What the file holds right after the results: what a program killed
    // now would find.
    const Stored stored = rig.ReadStored();
    SCOPED_TRACE(::testing::Message() << "stored: " << stored);
    EXPECT_EQ(stored.mode, row.mode) << "the learner's own mode";
    EXPECT_EQ(stored.pastLessons, row.pastLessons);
    EXPECT_EQ(stored.records, row.records);
    EXPECT_EQ(stored.inTotals, row.inTotals);
    for (int m = 0; m < 2; ++m)
        EXPECT_EQ(stored.practiceMs[static_cast<size_t>(m)] > 0, m == row.practiceMode) << "practice in mode " << m;
    EXPECT_EQ(stored.doneLessons, row.analysed ? 1 : 0);
    EXPECT_GE(stored.gameCount, 0);
    const int level = row.levelAfter >= 0 ? row.levelAfter : row.level;
    EXPECT_EQ(stored.level, level);
    EXPECT_EQ(stored.position, row.positionAfter >= 0 ? row.positionAfter : row.position);
    EXPECT_EQ(stored.finishedAdvanced, row.finishedAdvanced);

    // What the reports show of it.
    const Shown shown = rig.ReadReports();
    SCOPED_TRACE(::testing::Message() << "shown: " << shown);
    // The summary's greeting gives the figures once the totals hold a
    // lesson; until then it says which lessons count.
    if (row.inTotals) {
        EXPECT_EQ(shown.bubble.rfind(row.mode == 1 ? "You key <b>" : "You type <b>", 0), 0u);
        EXPECT_GT(shown.speed, 0);
    } else {
        EXPECT_NE(shown.bubble.find("Welcome to your reports!"), std::string::npos);
        EXPECT_EQ(shown.speed, 0);
    }
    // Any practice at all shows as a minute at least.
    const bool practised = stored.practiceMs[static_cast<size_t>(row.mode)] > 0;
    EXPECT_EQ(shown.hours * 60 + shown.minutes > 0, practised);
    EXPECT_EQ(shown.level, LevelName(level));
    // The printed figures are the page's: the time, the level, the speeds;
    // it counts the graph's bars.
    int lessons = 0;
    int speedTests = 0;
    for (const auto& [kind, title] : row.records)
        ++(kind == kSpeedTest ? speedTests : lessons);
    const std::string levelWord = shown.level.substr(shown.level.find(' ') + 1);
    std::string lowerLevel;
    for (char c : levelWord)
        lowerLevel += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(shown.printed, std::to_string(shown.hours) + ":" + std::to_string(shown.minutes) + "|" + lowerLevel +
                                 "|" + std::to_string(lessons) + "|" + std::to_string(speedTests));
    EXPECT_EQ(shown.printedFigures, std::to_string(shown.speed) + "|" + std::to_string(shown.accuracy) + "|" +
                                        std::to_string(shown.adjusted));
    EXPECT_EQ(shown.bars, lessons + speedTests);
    if (shown.bars > 0)
        EXPECT_EQ(shown.graphBubble, "Point at a bar to see the results of that lesson.");
    else
        EXPECT_NE(shown.graphBubble.find("becomes a bar here"), std::string::npos);
    EXPECT_EQ(shown.currentRow, stored.position);
    // The certificate of the level reached; of the whole course once the
    // advanced quiz is passed.
    EXPECT_EQ(shown.certificate, row.finishedAdvanced ? 3 : level);
    EXPECT_EQ(shown.keyAccuracy > 0, row.analysed);

    // Quit and start again: the same.
    rig.Restart(true);
    EXPECT_EQ(rig.ReadStored(), stored);
    EXPECT_EQ(rig.ReadReports(), shown);
}

INSTANTIATE_TEST_SUITE_P(Runs, LearnerRecord, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) { return info.param.name; });

}  // namespace
