// The commands of the lesson screen on the lesson window's harness: the
// script's six functions before and after their window is gone, the buttons
// the window handles itself, the speed test's certificate, the close message
// on its way to the practice chooser, starting a lesson over and ending it
// on the user's request; and a speed test's results with the print button
// on screen.
#include <gtest/gtest.h>

#include <functional>

#include <memory>
#include <string>
#include <vector>

#include "screens/app/disable_button.h"
#include "screens/lesson/keyboard_panel.h"
#include "screens/lesson/lesson_window.h"
#include "screens/lesson/practice_window.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/chooser_test_support.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/content_set.h"
#include "tutor/content_tree.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/message.h"
#include "ui/text.h"

namespace {

using lesson_test::Lesson;
using lesson_test::LessonRig;
using lesson_test::OpenCustom;
using lesson_test::Str;

// Looks the label up as a TText. The "(none)" text tells a missing label apart from one whose text
// is empty, so a failing expectation shows which of the two it was.
std::string TextOf(LessonRig& screen, const char* name)
{
    TText* text = screen.FindAs<TText>(name);
    return text != nullptr ? Str(text->GetText()) : "(none)";
}

// Requires the window to be visible on screen, not just flagged visible. A name that is not found
// counts as not shown.
bool Shown(LessonRig& screen, const char* name)
{
    TWindow* window = screen.Find(name);
    return window != nullptr && window->IsVisibleOnScreen();
}

// Builds a message of the given type carrying the button's name and hands it straight to the
// window's OnMessage, with no click and no focus involved. The result is whether the window
// reports the message as handled. The type defaults to a button press, so other message types can
// be tried under the same name.
bool Press(LessonWindow& window, const char* button, int32_t type = kButtonPress)
{
    TMessage message(type, button);
    return window.OnMessage(message);
}

// The first certificate body and the other one, told apart.
const std::vector<std::pair<std::string, std::string>> kCertificateStrings = {
    {"selectcertificate_body_first", "A first milestone"},
    {"selectcertificate_body_map", "So far"},
};

// The exact line the recording hooks must log for a certificate, the "\n\t\t" included. The body
// is the first entry of kCertificateStrings and the completion flag is always 'false'. For
// example, CertificateCommand(94, 41) holds "accuracy=94, AWPM=41".
std::string CertificateCommand(int accuracy, int speed)
{
    return "QueueLuaCommand DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=" +
           std::to_string(accuracy) + ", AWPM=" + std::to_string(speed) +
           ", body='A first milestone', iscompletion = 'false'};";
}

// Records what is queued for the main script while it lives; the screens'
// hooks come back with its end.
class QueuedCommands {
public:
    // Swaps the UI hooks for the recorder on construction and puts the rig's own hooks back on
    // destruction. Only commands queued while an instance lives are logged, so where its scope
    // ends decides which hooks see a later step.
    explicit QueuedCommands(LessonRig& screen) : m_screen(screen) { SetUiHooks(m_recording); }
    ~QueuedCommands() { SetUiHooks(m_screen.hooks); }
    // Returns a copy, so later queued commands do not change a log already taken.
    std::vector<std::string> Log() const { return m_recording->log; }

private:
    LessonRig& m_screen;
    std::shared_ptr<tutor_test::RecordingHooks> m_recording = std::make_shared<tutor_test::RecordingHooks>();
};

// The speed test's screen opened on the lesson and launched.
LessonWindow* LaunchSpeedTest(LessonRig& screen, const CLessonRecord& lesson)
{
    // The current lesson and the speed origin are both set before the screen opens, so the window
    // comes up on this lesson as a speed test. It is launched only when the screen opened, and a
    // null return is left for the caller's assertion.
    screen.Doc().GetHistory().SetCurrentLesson(lesson, true);
    screen.SetWhereFrom(CAppState::kFromSpeed);
    LessonWindow* window = screen.OpenScreen();
    if (window != nullptr)
        window->LaunchLesson();
    return window;
}

// --- The script's functions ---------------------------------------------------------------------

TEST(LessonWindowScriptTest, TheSixFunctionsDriveTheWindowAndNothingOnceItIsGone)
{
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);

    // The ready prompt's start prepares the lesson, the next one starts it;
    // arguments are ignored and nothing is returned.
    EXPECT_EQ(screen.Lua("return table.getn({ StartLesson() })"), "0");
    // The first call only prepares a run, which then waits for a second start.
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart);
    // Extra arguments change nothing, and the "0" shows the function returns no values.
    EXPECT_EQ(screen.Lua("return table.getn({ StartLesson('now', 3) })"), "0");
    CClsRmBase* run = window->m_pRun.get();
    ASSERT_EQ(run->GetState(), CClsRmBase::kStateRunning);
    // The first two characters of the run's own text are always right, so the position reads 2 and
    // the states below are not affected by errors.
    screen.Type(Str(run->GetText()).substr(0, 2));
    ASSERT_EQ(run->GetPosition(), 2);

    EXPECT_EQ(screen.Lua("PauseLesson()"), "");
    EXPECT_EQ(run->GetState(), CClsRmBase::kStatePaused);
    EXPECT_EQ(screen.Lua("ResumeLesson()"), "");
    EXPECT_EQ(run->GetState(), CClsRmBase::kStateRunning);
    // HistoryLesson must leave the run object, its position and its state exactly as they were.
    EXPECT_EQ(screen.Lua("HistoryLesson()"), "");
    EXPECT_EQ(window->m_pRun.get(), run) << "HistoryLesson changes nothing";
    EXPECT_EQ(run->GetPosition(), 2);
    EXPECT_EQ(run->GetState(), CClsRmBase::kStateRunning);

    // Starting over keeps the same run object but puts it back at position 0, still running.
    EXPECT_EQ(screen.Lua("StartLessonOver()"), "");
    EXPECT_EQ(window->m_pRun.get(), run);
    EXPECT_EQ(run->GetPosition(), 0);
    EXPECT_EQ(run->GetState(), CClsRmBase::kStateRunning);

    // The user's end: the session finishes and reports, no results panel,
    // and the syllabus prepares its next lesson.
    EXPECT_EQ(screen.Lua("EndLesson()"), "");
    // The ended run moves to m_pPrevRun, while m_pRun holds a fresh run that waits for its start.
    EXPECT_EQ(window->m_pPrevRun.get(), run);
    EXPECT_TRUE(run->WasEndedByUser());
    EXPECT_FALSE(window->m_strResult.IsEmpty()) << "the session handed its result";
    EXPECT_FALSE(Shown(screen, "PostWindow"));
    ASSERT_NE(window->m_pRun, nullptr);
    EXPECT_TRUE(window->m_bAwaitingStart);

    // The screen closed and its window deleted: each call does nothing and
    // is told once.
    screen.rig.ui.manager->DoPopModal("LessonDialog");
    // Settle lets the popped dialog finish closing. The count of 0 shows that both the ended run
    // and the prepared one went with the window.
    screen.Settle();
    ASSERT_EQ(screen.runs.alive, 0);
    // Clearing the log means the counts below see only these calls.
    screen.rig.log.Clear();
    for (const char* name :
         {"StartLesson", "PauseLesson", "ResumeLesson", "EndLesson", "StartLessonOver", "HistoryLesson"}) {
        SCOPED_TRACE(name);
        // Each name is called twice in one chunk, yet only one log line is expected for it: the
        // call after the window is gone is reported once per function.
        EXPECT_EQ(screen.Lua(std::string(name) + "() " + name + "()"), "");
        EXPECT_EQ(screen.rig.log.Count(std::string("Lua function ") + name + " called after its object was destroyed"),
                  1);
    }
    EXPECT_EQ(screen.runs.alive, 0);
    // Only the first layer is left, so none of these calls opened a screen.
    EXPECT_EQ(screen.Layers().back(), screen.Layers().front()) << "no screen opened";

    // A new screen takes the names over.
    window = screen.OpenScreen();
    // The new window binds the same script names, so StartLesson prepares a run on it again.
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(screen.Lua("StartLesson()"), "");
    EXPECT_NE(window->m_pRun, nullptr);
}

// --- The buttons --------------------------------------------------------------------------------

TEST(LessonWindowButtonsTest, EachButtonByTheSyllabusPositionAndTheRun)
{
    // How far the run is walked before the press: kReady starts nothing, kPrepared takes one
    // Enter, kTyping takes two, and kPaused takes two and then a pause.
    enum class Run { kReady, kPrepared, kTyping, kPaused };
    struct Case {
        const char* button;
        int position;  // 0: a fresh start, before the first lesson
        Run run;
        bool handled;
        // The syllabus position and the fresh-start flag expected after the press.
        int positionAfter;
        bool freshAfter;
        const char* runAfter;  // "none", "prepared", "typing", "paused"; "same" for the run untouched
    } const cases[] = {
        {"btn_SkipFirstLesson", 0, Run::kReady, true, 1, false, "prepared"},
        {"btn_SkipFirstLesson", 1, Run::kReady, false, 1, false, "none"},
        {"btn_SkipFirstLesson", 1, Run::kTyping, false, 1, false, "same"},
        {"btn_start", 1, Run::kReady, true, 1, false, "prepared"},
        {"btn_start", 1, Run::kPrepared, true, 1, false, "typing"},
        {"btn_start", 1, Run::kPaused, true, 1, false, "typing"},
        {"btn_back", 1, Run::kTyping, true, 1, false, "same"},
        {"btn_Print", 1, Run::kTyping, true, 1, false, "same"},
        // Names are compared whole, case included.
        {"btn_print", 1, Run::kPrepared, false, 1, false, "same"},
        {"btn_start ", 1, Run::kPrepared, false, 1, false, "same"},
        {"btn_star", 1, Run::kPrepared, false, 1, false, "same"},
        {"btn_SkipFirstLesson2", 0, Run::kReady, false, 0, true, "none"},
    };
    // Each case gets its own rig, so no run or profile state carries over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at position " + std::to_string(c.position));
        LessonRig screen;
        // Position 0 with the fresh-start flag set is the state before the first lesson. Only
        // there does btn_SkipFirstLesson report the press as handled.
        if (c.position == 0) {
            screen.Doc().GetProfile().SetFreshStart(true);
            screen.Doc().GetHistory().SetSyllabusPos(0);
        }
        screen.SetWhereFrom(CAppState::kFromLesson);
        LessonWindow* window = screen.OpenScreen();
        ASSERT_NE(window, nullptr);
        // Enter presses walk the run: the first prepares it and the second starts typing.
        if (c.run != Run::kReady)
            screen.Char('\r');
        if (c.run == Run::kTyping || c.run == Run::kPaused)
            screen.Char('\r');
        if (c.run == Run::kPaused)
            window->PauseLesson();
        // Kept so the check below can tell whether the press replaced the run or left it in place.
        const CClsRmBase* before = window->m_pRun.get();

        EXPECT_EQ(Press(*window, c.button), c.handled);
        EXPECT_EQ(screen.Doc().GetHistory().GetSyllabusPos(), c.positionAfter);
        EXPECT_EQ(screen.Doc().GetProfile().IsFreshStart(), c.freshAfter);
        CClsRmBase* run = window->m_pRun.get();
        // Sorting the result: the same object reads "same", a new run waiting for its start reads
        // "prepared", and any other new run is read by its state.
        std::string state = "none";
        if (run == before && run != nullptr)
            state = "same";
        else if (run != nullptr && window->m_bAwaitingStart)
            state = "prepared";
        else if (run != nullptr)
            state = run->GetState() == CClsRmBase::kStatePaused ? "paused" : "typing";
        // A press that resumes or starts the run it was given leaves the pointer unchanged, which
        // would read "same". For those cases the state is read instead; btn_start on a paused run,
        // for example, must give the same run in the running state, so "typing".
        if (std::string(c.runAfter) == "typing" && run == before) {
            ASSERT_NE(run, nullptr);
            state = run->GetState() == CClsRmBase::kStateRunning ? "typing" : "not typing";
        }
        EXPECT_EQ(state, c.runAfter);
    }
}

TEST(LessonWindowButtonsTest, SkippingTheFirstLessonPlacesTheUserAtTheFirstPosition)
{
    LessonRig screen;
    screen.Doc().GetProfile().SetFreshStart(true);
    screen.Doc().GetHistory().SetSyllabusPos(0);
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(Shown(screen, "firstTime"));
    EXPECT_TRUE(Press(*window, "btn_SkipFirstLesson"));
    EXPECT_FALSE(Shown(screen, "firstTime"));
    EXPECT_TRUE(Shown(screen, "PreWindow")) << "the lesson's panel";
    ASSERT_NE(window->m_pLesson, nullptr);
    // Type 0 is expected here, the first item of position 1, since the skip places the user at
    // that position.
    EXPECT_EQ(window->m_nLessonType, 0) << "the first item of position 1";
    // No more than two runs may be alive at once while the user is placed.
    EXPECT_LE(screen.runs.most, 2);
    // Once placed, the button does nothing more.
    EXPECT_FALSE(Press(*window, "btn_SkipFirstLesson"));
}

TEST(LessonWindowButtonsTest, OtherMessagesAreNotHandled)
{
    LessonRig screen;
    LessonWindow* window = OpenCustom(screen, Lesson(3, "Messages"));
    ASSERT_NE(window, nullptr);
    // None of these message types counts as a press, even under the start button's name, and the
    // typing run keeps running.
    for (int32_t type : {kDefaultAction, kPressAnyKey, kModalClosed, kSliderSet})
        EXPECT_FALSE(Press(*window, "btn_start", type)) << type;
    EXPECT_TRUE(window->m_pRun->IsRunning());
}

// --- The certificate of a speed test -------------------------------------------------------------

TEST(LessonWindowCertificateTest, OnlyASpeedTestRunToItsEndGivesACertificate)
{
    // The certificate shows the accuracy as the results show it: in whole
    // percent, 99 with an error even where the fraction would round to 100.
    struct Case {
        // Only type 11 with a run that was not ended by the user gives a certificate, and 11 is
        // the type these tests use for speed tests.
        int type;
        bool endedByUser;
        double accuracy;
        int percent;  // as the results show it
        int shown;    // the accuracy on the certificate; -1: no certificate
    } const cases[] = {
        {11, false, 0.937, 94, 94}, {11, false, 0.996, 99, 99}, {11, false, 1.0, 100, 100}, {11, false, 0.0, 0, 0},
        {11, true, 0.937, 94, -1},  {3, false, 0.937, 94, -1},  {0, false, 1.0, 100, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + (c.endedByUser ? " ended by the user at " : " at ") +
                     std::to_string(c.accuracy));
        LessonRig screen;
        screen.SetStrings(kCertificateStrings);
        LessonWindow* window = OpenCustom(screen, Lesson(c.type, "Speed"), false);
        ASSERT_NE(window, nullptr);
        CLessonRecord lesson = Lesson(c.type, "Finished");
        // A finished run built by hand. It points at a local lesson, so the run is reset at the
        // end of each case, before that lesson is destroyed while the window still exists.
        window->m_pPrevRun = std::make_unique<CClsRmBase>();
        window->m_pPrevRun->m_pLesson = &lesson;
        window->m_pPrevRun->m_dAccuracy = c.accuracy;
        window->m_pPrevRun->m_nAccuracyPercent = c.percent;
        window->m_pPrevRun->m_nAwpm = 41;
        window->m_pPrevRun->m_bUserEnded = c.endedByUser;

        // Created just before the press, so the log holds only what the press queued.
        QueuedCommands queued(screen);
        EXPECT_TRUE(Press(*window, "btn_Print"));
        // The cases with no certificate must queue nothing at all.
        EXPECT_EQ(queued.Log(),
                  c.shown < 0 ? std::vector<std::string>{} : std::vector<std::string>{CertificateCommand(c.shown, 41)});
        window->m_pPrevRun.reset();
    }
}

TEST(LessonWindowCertificateTest, PrintWithoutAFinishedRunDoesNothing)
{
    // A posted message, or a script that shows the button early, finds no
    // finished run: handled, nothing queued, told to the log.
    LessonRig screen;
    LessonWindow* window = OpenCustom(screen, Lesson(11, "Speed"));
    ASSERT_NE(window, nullptr);
    // The precondition: no finished run exists, only the one still being typed.
    ASSERT_EQ(window->m_pPrevRun, nullptr);
    QueuedCommands queued(screen);
    EXPECT_TRUE(Press(*window, "btn_Print"));
    EXPECT_TRUE(queued.Log().empty());
    EXPECT_TRUE(screen.rig.log.Has("LessonWindow: no finished lesson to print a certificate for"));
    EXPECT_TRUE(window->m_pRun->IsRunning()) << "the run typed is left alone";
}

TEST(LessonWindowCertificateTest, ASpeedTestTypedToItsEndAndOneEndedByTheUser)
{
    // Typed to the end: the results with the print button, whose press
    // queues the certificate of the run's own figures.
    {
        LessonRig screen;
        screen.SetStrings(kCertificateStrings);
        LessonWindow* window = LaunchSpeedTest(screen, Lesson(11, "Speed test"));
        ASSERT_NE(window, nullptr);
        // "fdsx" leaves one wrong key, which the accuracy below checks. TypeToTheEnd then finishes
        // the text so that the results panel appears.
        screen.Type("fdsx");
        screen.TypeToTheEnd(*window);
        ASSERT_NE(window->m_pPrevRun, nullptr);
        EXPECT_TRUE(Shown(screen, "PostWindow"));
        EXPECT_TRUE(Shown(screen, "btn_Print"));
        CClsRmBase& finished = *window->m_pPrevRun;
        ASSERT_LT(finished.GetAccuracy(), 1.0) << "one wrong key";
        QueuedCommands queued(screen);
        // A real click on the visible button, not a direct message; Pass lets the click be
        // delivered.
        ASSERT_TRUE(screen.ClickWindow("btn_Print"));
        screen.Pass();
        ASSERT_NE(window->m_pTeach, nullptr);
        // The expected accuracy is the figure the results panel shows (m_pTeach), and the speed is
        // the finished run's adjusted WPM.
        EXPECT_EQ(queued.Log(), (std::vector<std::string>{
                                    CertificateCommand(window->m_pTeach->GetAccuracy(), finished.GetAdjustedWpm())}))
            << "the accuracy of the results";
    }
    // Ended from the script: no results panel, back to the speed tests, and
    // no certificate from the run the user ended.
    {
        LessonRig screen;
        screen.SetStrings(kCertificateStrings);
        LessonWindow* window = LaunchSpeedTest(screen, Lesson(11, "Speed test"));
        ASSERT_NE(window, nullptr);
        screen.Type("fd");
        // EndLesson from the script, two keys in, marks the run as ended by the user.
        EXPECT_EQ(screen.Lua("EndLesson()"), "");
        ASSERT_NE(window->m_pPrevRun, nullptr);
        EXPECT_TRUE(window->m_pPrevRun->WasEndedByUser());
        // The panel's own visibility flag is read directly, rather than whether it is shown on
        // screen.
        EXPECT_FALSE(window->m_pPostWindow->GetFlags() & kWindowVisible) << "no results panel";
        {
            // The recorder is dropped before Settle, so the screen change that follows goes
            // through the rig's hooks again.
            QueuedCommands queued(screen);
            EXPECT_TRUE(Press(*window, "btn_Print"));
            EXPECT_TRUE(queued.Log().empty());
        }
        screen.Settle();
        // Settling after the user's end opens the speed-test chooser and nothing else.
        EXPECT_EQ(screen.rig.Global("opened"), "speedTest;");
    }
}

// --- The close message ---------------------------------------------------------------------------

TEST(LessonWindowCloseTest, TheClosingScreenGivesThePracticeChooserItsStartButton)
{
    // Hand-made trees: the lesson window alone, under a parent, under a
    // grandparent holding a practice window of another kind or a practice
    // chooser with or without a selection.
    enum class Practice { kNone, kOtherKind, kSelected, kNotSelected };
    struct Case {
        const char* name;
        bool parent;
        bool grandparent;
        Practice practice;
        bool startEnabled;
    } const cases[] = {
        {"alone", false, false, Practice::kNone, false},
        {"under a parent", true, false, Practice::kNone, false},
        {"no practice window", true, true, Practice::kNone, false},
        {"a practice window of another kind", true, true, Practice::kOtherKind, false},
        {"a chooser with a selection", true, true, Practice::kSelected, true},
        {"a chooser without a selection", true, true, Practice::kNotSelected, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonRig screen;
        // A plain window on the stack plays the grandparent. Children attached to it are dropped
        // with it at the end of each case.
        TWindow grandparent;
        TWindow* parent = nullptr;
        // Owns a parent that has no grandparent of its own.
        std::unique_ptr<TWindow> loose;
        RKeyboardWindow* panel = nullptr;
        // A plain window that only has the name: being called practice_window is not enough,
        // because the close path needs a PracticeWindow.
        if (c.practice == Practice::kOtherKind) {
            grandparent.AttachChild(std::make_unique<TWindow>(), false)->SetName("practice_window");
        } else if (c.practice != Practice::kNone) {
            // Deeper than a child: found at any depth.
            TWindow* holder = grandparent.AttachChild(std::make_unique<TWindow>(), false);
            // The PracticeWindow sits one level below the holder and has a keyboard panel whose
            // start button is disabled. Only the close can enable it again.
            auto* practice = holder->AttachChild(std::make_unique<PracticeWindow>(), false);
            practice->SetName("practice_window");
            panel = practice->AttachChild(std::make_unique<RKeyboardWindow>(), false);
            panel->SetName("keyboard_window");
            panel->DisableStart();
            if (c.practice == Practice::kSelected)
                practice->selectedItem = Content::Create("Short words", "short.txt", {}, 0);
        }
        // Picks the parent: a child of the grandparent, a loose window, or none, in which case the
        // lesson window stands alone.
        if (c.grandparent)
            parent = grandparent.AttachChild(std::make_unique<TWindow>(), false);
        else if (c.parent)
            loose = std::make_unique<TWindow>();
        if (loose != nullptr)
            parent = loose.get();
        LessonWindow* window = nullptr;
        std::unique_ptr<TWindow> alone;
        if (parent != nullptr) {
            // AttachChild returns a TWindow*. The cast relies on LessonWindow::Create having made
            // the child.
            window = static_cast<LessonWindow*>(parent->AttachChild(LessonWindow::Create(), false));
        } else {
            alone = LessonWindow::Create();
            window = static_cast<LessonWindow*>(alone.get());
        }
        ASSERT_NE(window, nullptr);
        // The hand-made window took the top layer's focus: it is given back.
        if (TModalWindow* top = screen.Top())
            top->SetFocusWindow(nullptr);
        // The close message is reported unhandled in every case, including the one where it does
        // enable the start button.
        EXPECT_FALSE(Press(*window, "LessonDialog", kCloseWindow)) << "never handled";
        if (panel != nullptr) {
            auto* start = static_cast<RDisableButton*>(panel->FindChild("btn_start", -1));
            ASSERT_NE(start, nullptr);
            // Start is enabled only when the chooser has a selection; kOtherKind and the trees
            // with no chooser have no panel to check.
            EXPECT_EQ(!start->IsDisabled(), c.startEnabled);
        }
    }
}

// However the screen over the practice chooser goes (its close message, Back
// on the results, a run ended without them), the chooser's start button
// comes back for the text still selected.
TEST(LessonWindowCloseTest, TheLessonScreenOverThePracticeChooser)
{
    struct Case {
        const char* how;
        // One way of leaving the lesson screen. Each one must give the chooser back its start
        // button.
        std::function<void(LessonWindow&)> leave;
    } const cases[] = {
        {"closed", [](LessonWindow& window) { EXPECT_FALSE(Press(window, "LessonDialog", kCloseWindow)); }},
        {"Back", [](LessonWindow& window) { window.GoBack(); }},
        {"a run ended without its results", [](LessonWindow& window) { window.StartNextLesson(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        LessonRig screen;
        chooser_test::StageChooserPictures(screen);
        // A single content item, so the first file button selects it.
        screen.Write("resources/practice.xml", R"(<tolvacontent filePrefix="resources/practice/" typingMode="0">
  <content name="Short words" filename="short.txt" wordCount="2"/>
</tolvacontent>
)");
        chooser_test::ChooserScreen chooser;
        chooser.type = "PracticeWindow";
        chooser.dialog = "PracticeDialog";
        chooser.window = "practice_window";
        chooser.startButton = false;
        chooser.extra = "    KeyboardWindow{ name = 'keyboard_window', x = 20, y = 600, w = 200, h = 48 },\n";
        screen.Write("scripts/practicewindow.lua", chooser_test::ChooserScript(chooser));
        screen.OpenChooser("scripts/practicewindow.lua");
        auto* practice = screen.FindAs<PracticeWindow>("practice_window");
        ASSERT_NE(practice, nullptr);
        // Selecting the text; Pass delivers the click before the selection is checked.
        ASSERT_TRUE(screen.ClickWindow("btn_file0"));
        screen.Pass();
        ASSERT_NE(practice->selectedItem, nullptr);
        auto* start = static_cast<RDisableButton*>(practice->FindChild("btn_start", -1));
        ASSERT_NE(start, nullptr);
        // The start button is disabled by hand, so only the way the screen is left can enable it
        // again.
        start->SetDisabled(true);

        // The lesson screen opens over the chooser as a practice lesson.
        screen.SetWhereFrom(CAppState::kFromPractice);
        LessonWindow* window = screen.OpenScreen();
        ASSERT_NE(window, nullptr);
        c.leave(*window);
        EXPECT_FALSE(start->IsDisabled());
    }
}

// --- Starting over and ending ---------------------------------------------------------------------

TEST(LessonWindowStartOverTest, TheSameRunFromItsFirstCharacterThePreviousLeftAlone)
{
    struct Case {
        const char* name;
        int type;
        int limit;  // seconds
        bool paused;
        const char* clock;
    } const cases[] = {
        {"typing", 3, 0, false, "0:00"},
        {"paused", 3, 0, true, "0:00"},
        {"timed", 3, 120, false, "2:00"},
        {"timed and paused", 3, 90, true, "1:30"},
        {"a key's introduction", 0, 0, false, "0:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LessonRig screen;
        // Key hints told apart by their place in the set.
        std::string hints;
        // Sixty hints, each with its place in its text and ended by '\a', so the key named by the
        // guide shows which place in the set is in use.
        for (int i = 0; i < 60; ++i)
            hints += "hint" + std::to_string(i) + "\a";
        screen.rig.files.Add(Str(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false)), hints);
        CLessonRecord lesson = Lesson(c.type, "Over");
        lesson.SetContent("fdsa jkl; fdsa");
        // A limit of 0 makes the clock count up from 0:00; a limit counts down from its full time.
        lesson.SetMaxTime(c.limit);
        LessonWindow* window = OpenCustom(screen, lesson);
        ASSERT_NE(window, nullptr);
        // A previous run, two keys into its lesson.
        screen.Type("fd");
        window->StartNewRun();
        window->StartLesson();
        // A lesson that shows its clock.
        window->m_pLesson->m_bSettings[CLessonRecord::kSettingTimerShown] = 1;
        CClsRmBase* previous = window->m_pPrevRun.get();
        CClsRmBase* run = window->m_pRun.get();
        ASSERT_NE(previous, nullptr);
        ASSERT_NE(run, nullptr);
        ASSERT_EQ(previous->GetPosition(), 2);
        // The previous run's state is kept to prove that starting over does not touch it.
        const int32_t previousState = previous->GetState();
        CTolvaDoc& doc = screen.Doc();
        // Recording the key name the guide gives for 'f', which is what the key-introduction case
        // must return to after starting over.
        doc.ShowKeyHint('f', doc.GetHandTable());
        const std::string firstKey = Str(doc.GetKeyName());
        // Into the run, a wrong key among them, and time gone by.
        screen.Type("fdx");
        screen.Pass(7000);
        if (c.paused)
            window->PauseLesson();
        // In the key-introduction case no error count is checked; the moved hint shows the run
        // went on instead.
        if (c.type != 0) {
            ASSERT_EQ(run->GetErrorCount(), 1);
        } else {
            ASSERT_NE(Str(doc.GetKeyName()), firstKey) << "the hint has moved on";
        }
        screen.runs.calls.clear();

        window->StartLessonOver();
        EXPECT_EQ(window->m_pRun.get(), run) << "no new session";
        EXPECT_EQ(window->m_pPrevRun.get(), previous);
        EXPECT_EQ(previous->GetPosition(), 2);
        EXPECT_EQ(previous->GetState(), previousState);
        // Only the previous run and the current one are alive; starting over made no third.
        EXPECT_EQ(screen.runs.alive, 2);
        EXPECT_EQ(run->GetState(), CClsRmBase::kStateRunning);
        EXPECT_EQ(run->GetPosition(), 0);
        EXPECT_EQ(run->GetErrorCount(), 0);
        EXPECT_EQ(Str(run->GetText()), "fdsa jkl; fdsa");
        // The clock is back at its start: 0:00 counting up, or the full limit counting down.
        EXPECT_EQ(TextOf(screen, "txt_timer"), c.clock);
        EXPECT_FALSE(window->m_bRunOver);
        if (c.type == 0) {
            EXPECT_EQ(Str(doc.GetKeyName()), firstKey);
            EXPECT_NE(TextOf(screen, "txt_instructions1").find(firstKey), std::string::npos)
                << TextOf(screen, "txt_instructions1");
        } else {
            ASSERT_FALSE(window->m_typedLines.empty());
            // The first typed row is cleared as well, so nothing from before the restart is still
            // drawn.
            EXPECT_EQ(Str(window->m_typedLines[0]), "") << "nothing typed shows";
        }

        // Typing goes on from the first character, on a clock started again.
        screen.Type("f");
        EXPECT_EQ(run->GetPosition(), 1);
        screen.Pass(3000);
        // The clock was restarted and does not keep the 7 seconds. Three seconds later it reads
        // 0:03 counting up, or for the 90-second case 90 - 3 = 87 seconds, which is 1:27.
        EXPECT_EQ(TextOf(screen, "txt_timer"), c.limit == 0 ? "0:03" : c.limit == 120 ? "1:57" : "1:27");
    }
}

TEST(LessonWindowStartOverTest, WithoutARunTheCommandsDoNothing)
{
    LessonRig screen;
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    // The ready prompt has not been answered, so there is no run for the commands to act on.
    ASSERT_EQ(window->m_pRun, nullptr);
    screen.runs.calls.clear();
    window->StartLessonOver();
    window->EndLessonByUser();
    window->PauseLesson();
    window->ResumeLesson();
    window->HistoryLesson();
    EXPECT_EQ(window->m_pRun, nullptr);
    EXPECT_EQ(window->m_pPrevRun, nullptr);
    EXPECT_TRUE(window->m_bFirstStartPending) << "the ready prompt stays";
    // None of the commands made any call on a run.
    EXPECT_TRUE(screen.runs.calls.empty());
}

// --- On screen ------------------------------------------------------------------------------------

TEST(LessonWindowFramesTest, ASpeedTestsResultsWithThePrintButton)
{
    LessonRig screen;
    // The shipped English strings, so the golden frame shows real captions.
    screen.Stage({"strings/en/strings.xml"});
    screen.UseStagedStrings();
    CLessonRecord lesson = Lesson(11, "Speed test");
    lesson.SetContent("fdsa jkl; fdsa jkl;");
    LessonWindow* window = LaunchSpeedTest(screen, lesson);
    ASSERT_NE(window, nullptr);
    screen.ShowFixtureCaptions();
    // The one wrong key is the 'x'. The nineteen keys finish the nineteen characters of the text,
    // so the results panel with the print button is up.
    screen.Type("fdsa jkx; fdsa jkl;");
    ASSERT_NE(window->m_pPrevRun, nullptr);
    ASSERT_TRUE(Shown(screen, "btn_Print"));
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_results_speed_test", "screens"));
}

}  // namespace
