// What the lesson window shows, on its harness: the rows as a lesson is
// typed, the clock, the captions and the header, the key guide, the ready
// prompt with its voice-over, the results panel by verdict and by where the
// lesson came from, the pulse of the lesson label, and a screen without the
// controls the window writes to.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "screens/app/disable_button.h"
#include "screens/app/markup_text.h"
#include "screens/lesson/lesson_window.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/lesson/lesson_test_support.h"
#include "tutor/document.h"
#include "tutor/lesson_record.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/text.h"
#include "ui/text_markup.h"

namespace {

using lesson_test::Lesson;
using lesson_test::LessonRig;
using lesson_test::OpenCustom;
using lesson_test::Str;

// The mark the end-key test expects at the end of each wrapped line of text.
const std::string kP = "\xC2\xB6";
// Untyped lesson text is wrapped in this colour. Blue wraps a correctly typed character and Red a
// wrong one, as the row tests check.
const std::string kBlack = "<font color=\"000000\">";
const std::string kEnd = "</font>";

std::string Blue(const std::string& c)
{
    return "<font color=\"0000FF\">" + c + kEnd;
}
std::string Red(const std::string& c)
{
    return "<font color=\"FF0000\">" + c + kEnd;
}

// The text of a label of the lesson screen; "(none)" when there is none.
std::string TextOf(LessonRig& screen, const char* name)
{
    TText* text = screen.FindAs<TText>(name);
    return text != nullptr ? Str(text->GetText()) : "(none)";
}

// Reads the rows txt_line0 onwards. Rows come in pairs: the lesson text of a line, then what has
// been typed under it, so line i sits in rows 2*(i - first) and 2*(i - first)+1.
std::vector<std::string> RowTexts(LessonRig& screen, int rows)
{
    std::vector<std::string> texts;
    for (int r = 0; r < rows; ++r)
        texts.push_back(TextOf(screen, ("txt_line" + std::to_string(r)).c_str()));
    return texts;
}

bool Shown(LessonRig& screen, const char* name)
{
    TWindow* window = screen.Find(name);
    return window != nullptr && window->IsVisibleOnScreen();
}

// A custom lesson of type 3 with this text, launched: typing has begun.
LessonWindow* Typing(LessonRig& screen, const char* text, int type = 3)
{
    CLessonRecord lesson = Lesson(type, "Rows");
    lesson.SetContent(text);
    LessonWindow* window = OpenCustom(screen, lesson);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(window != nullptr && window->m_pRun != nullptr && window->m_pRun->IsRunning());
    return window;
}

// --- Rows --------------------------------------------------------------------------------------

TEST(LessonWindowRowsTest, TypedCharactersBlueAndRedUnderTheTextWithTheCursor)
{
    LessonRig screen;
    LessonWindow* window = Typing(screen, "fd<a jk");
    ASSERT_NE(window, nullptr);
    std::vector<std::string> rows = RowTexts(screen, 4);
    // The "<" of the text is shown escaped as "\<", so the markup does not read it as a tag.
    EXPECT_EQ(rows[0], kBlack + "fd\\<a jk" + kEnd);
    EXPECT_EQ(rows[1], "<cursor>");
    EXPECT_EQ(rows[2], "");

    screen.Type("fx<");
    rows = RowTexts(screen, 2);
    // The wrong key 'x' is drawn in red, and the escaped "<" after it counts as one typed
    // character.
    EXPECT_EQ(rows[1], Blue("f") + Red("x") + Blue("\\<") + "<cursor>")
        << "a wrong key is shown and the text moves on (the lesson does not stop on errors)";
    // Backspace takes away the escaped "<" as a single character, leaving "f" and "x".
    screen.Type("\b");
    EXPECT_EQ(RowTexts(screen, 2)[1], Blue("f") + Red("x") + "<cursor>") << "Backspace takes the \"<\" back whole";
}

TEST(LessonWindowRowsTest, ALessonThatRefusesBackspaceKeepsWhatWasTyped)
{
    LessonRig screen;
    CLessonRecord lesson = Lesson(3, "No Backspace");
    lesson.SetContent("fdsa");
    lesson.SetBackspaceDisabled(true);
    ASSERT_NE(OpenCustom(screen, lesson), nullptr);
    // With backspace refused, the "\b" is dropped and the "f" stays.
    screen.Type("f\b");
    EXPECT_EQ(RowTexts(screen, 2)[1], Blue("f") + "<cursor>");
}

TEST(LessonWindowRowsTest, OverstrikeWritesTheTypedTextOverTheRestOfTheLine)
{
    LessonRig screen;
    // Layout 1 turns overstrike on, as the assertion below requires.
    screen.Doc().GetSettings().SetLessonLayout(1);
    LessonWindow* window = Typing(screen, "a<b");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->m_bOverstrike);
    screen.Type("a<");
    EXPECT_EQ(RowTexts(screen, 2), (std::vector<std::string>{Blue("a") + Blue("\\<") + "<cursor>b", ""}));
}

TEST(LessonWindowRowsTest, EndKeyLinesExpectALineFeedAtEveryWrap)
{
    LessonRig screen;
    CSettings& settings = screen.Doc().GetSettings();
    settings.SetEndKeyRequired(true);
    settings.SetFontSize(2);  // 40 columns
    const std::string words = "fdsa jkl; fdsa jkl; fdsa jkl; fdsa jkl; fdsa jkl;";
    LessonWindow* window = Typing(screen, words.c_str(), 1);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->m_bEndKey);
    // With 40 columns, 39 characters are shown and the end mark takes the last column. words[39]
    // is the blank after the fourth "jkl;", which the run replaces with "\n", so the rest starts
    // at 40.
    const std::string first = words.substr(0, 39);
    EXPECT_EQ(TextOf(screen, "txt_line0"), kBlack + first + kP + kEnd);
    // The run and the lesson expect the line feed in place of the blank.
    const std::string marked = first + "\n" + words.substr(40);
    EXPECT_EQ(Str(window->m_pRun->GetText()), marked);
    EXPECT_EQ(Str(window->m_pLesson->GetContent()), marked);
    screen.Type(first + "\n");
    EXPECT_EQ(window->m_pRun->GetErrorCount(), 0);
    EXPECT_EQ(window->m_nLine, 1);
    EXPECT_EQ(TextOf(screen, "txt_line3"), "<cursor>");
}

TEST(LessonWindowRowsTest, DictationShowsOnlyWhatIsTyped)
{
    LessonRig screen;
    CLessonRecord lesson = Lesson(3, "Dictation");
    lesson.SetContent("fdsa");
    lesson.SetDictation(true);
    LessonWindow* window = OpenCustom(screen, lesson);
    ASSERT_NE(window, nullptr);
    screen.Type("f");
    // Dictation leaves the text row empty and shows only what has been typed.
    EXPECT_EQ(RowTexts(screen, 2), (std::vector<std::string>{"", Blue("f") + "<cursor>"}));
}

TEST(LessonWindowRowsTest, ALongLessonScrollsItsRows)
{
    LessonRig screen;
    std::string text;
    // Each chunk is 55 characters long, ten "fdsa jkl; " runs split as the display wraps them.
    // With the last blank dropped, the text makes ten display lines.
    for (int i = 0; i < 10; ++i)
        text += "fdsa jkl; fdsa jkl; fdsa jkl; fdsa jkl; fdsa jkl; fdsa ";
    text.pop_back();
    LessonWindow* window = Typing(screen, text.c_str());
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(window->m_displayLines.size(), 10u);
    for (int line = 0; line < 4; ++line)
        screen.Type(Str(window->m_pRun->GetText()).substr(static_cast<size_t>(line) * 55, 55));
    EXPECT_EQ(window->m_nLine, 4);
    EXPECT_EQ(window->m_nFirstLine, 1);
    EXPECT_EQ(TextOf(screen, "txt_line0"), kBlack + Str(window->m_displayLines[1]) + kEnd);
    EXPECT_EQ(TextOf(screen, "txt_line7"), "<cursor>");
}

TEST(LessonWindowRowsTest, ACharacterWithNoLineLeftIsToldAndNotShown)
{
    LessonRig screen;
    LessonWindow* window = Typing(screen, "fd");
    ASSERT_NE(window, nullptr);
    // m_nLine is pushed past the session's text. Empty rows are added so the vectors have an entry
    // at that index.
    window->m_nLine = 1;  // the display and the session at odds
    window->m_typedLines.emplace_back();
    window->m_typedPlain.emplace_back();
    screen.rig.log.Clear();
    // The character is refused with a log line, and the last typed row stays empty.
    window->ShowTypedChar('f', true);
    EXPECT_TRUE(screen.rig.log.Has("after the last line")) << screen.rig.log.Text();
    EXPECT_EQ(window->m_typedPlain.back(), TSharedString());
}

// --- Clock, captions and header -----------------------------------------------------------------

TEST(LessonWindowLabelsTest, TheClockInMinutesAndSeconds)
{
    LessonRig screen;
    LessonWindow* window = Typing(screen, "fdsa");
    ASSERT_NE(window, nullptr);
    window->m_bTimerHidden = false;  // as a lesson that shows its timer
    struct Case {
        uint32_t minutes, seconds;
        const char* shown;
    } const cases[] = {{0, 5, "0:05"}, {0, 59, "0:59"}, {1, 0, "1:00"}, {12, 30, "12:30"}};
    for (const Case& c : cases) {
        // ShowClock reports that it wrote the label. Minutes are not limited to two digits, so
        // 12:30 is shown as it is.
        EXPECT_TRUE(window->ShowClock(c.minutes, c.seconds));
        EXPECT_EQ(TextOf(screen, "txt_timer"), c.shown);
    }
    // Through the lesson's clock: 750 seconds after the first key.
    screen.Type("f");
    // The rig clock is in milliseconds: 750000 is 750 seconds, which is 12 minutes 30.
    screen.rig.now += 750000;
    screen.hooks->UpdateTimer();
    EXPECT_EQ(TextOf(screen, "txt_timer"), "12:30");
    // A lesson that hides its timer writes nothing.
    window->m_bTimerHidden = true;
    // A hidden timer makes ShowClock return false and leave the label as it was.
    EXPECT_FALSE(window->ShowClock(0, 7));
    EXPECT_EQ(TextOf(screen, "txt_timer"), "12:30");
}

TEST(LessonWindowLabelsTest, CaptionsAndTheHeaderByWhereTheLessonCameFrom)
{
    LessonRig screen;
    screen.SetStrings({{"lesson_header", "Lesson"},
                       {"lesson_header_practice", "Practice"},
                       {"lesson_header_history", "Replay"},
                       {"lesson_header_custom", "Custom"},
                       {"lesson_header_speed", "Speed test"},
                       {"lesson_count_up", "Time"},
                       {"lesson_count_down", "Time left"},
                       {"lesson_wpm", "WPM"},
                       {"lesson_kpm", "KPM"}});
    // The screen with one of the other choosers' buttons.
    std::string script = lesson_test::kLessonScreen;
    // Puts another chooser's button into the lesson script ahead of btn_back, so that its hiding
    // can be checked.
    script.insert(script.find("    Button{ name = 'btn_back'"),
                  "    Button{ name = 'subnav_history', x = 300, y = 680, w = 100, h = 44 },\n");
    screen.Write("scripts/lessonwindow.lua", script);
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    TButton* subnav = screen.FindAs<TButton>("subnav_history");
    ASSERT_NE(subnav, nullptr);
    struct Case {
        int where;
        const char* title;
    } const headers[] = {
        {CAppState::kFromLesson, "Lesson"},    {CAppState::kFromHistory, "Replay"},
        {CAppState::kFromGameHall, "Lesson"},  {CAppState::kFromDoItYourself, "Custom"},
        {CAppState::kFromSpeed, "Speed test"}, {CAppState::kFromPractice, "<b>Practice</b>"},
    };
    for (const Case& c : headers) {
        SCOPED_TRACE(c.where);
        // The header depends only on m_nWhereFrom. The game hall gets the plain lesson title, and
        // practice alone gets a bold title and hides the subnav button.
        window->m_nWhereFrom = c.where;
        window->SetHeader();
        EXPECT_EQ(TextOf(screen, "txt_window_title"), c.title);
        EXPECT_EQ(subnav->IsVisibleOnScreen(), c.where != CAppState::kFromPractice)
            << "practice hides the other choosers' buttons";
    }

    struct Meter {
        bool timed;
        bool speedMeter;
        int mode;
        const char* timer;
        const char* speed;
    } const meters[] = {
        {false, true, 0, "Time", "WPM"},
        {true, true, 1, "Time left", "KPM"},
        {false, true, 2, "Time", ""},
        {true, false, 1, "Time left", "(unchanged)"},
    };
    for (const Meter& m : meters) {
        SCOPED_TRACE(m.mode);
        // A marker text, so that a case which writes nothing to the speed label can be told apart.
        screen.FindAs<TText>("txt_wpm_guage")->SetText("(unchanged)");
        window->m_bTimed = m.timed;
        window->m_bSpeedMeter = m.speedMeter;
        window->m_nMode = m.mode;
        // Timed lessons show the count-down caption. Mode 0 gives WPM, mode 1 KPM and mode 2 an
        // empty caption, and with the speed meter off the label is left alone.
        window->ShowMeterLabels();
        EXPECT_EQ(TextOf(screen, "txt_timer_guage"), m.timer);
        EXPECT_EQ(TextOf(screen, "txt_wpm_guage"), m.speed);
    }
}

TEST(LessonWindowLabelsTest, TheKeyGuideEscapesTheKeysNameAndHowTo)
{
    LessonRig screen;
    // Key hints whose items all hold a "<".
    std::string hints;
    // Eighteen hints, each holding a "<", so the how-to text always needs escaping.
    for (int i = 0; i < 18; ++i)
        hints += "<" + std::to_string(i) + "\a";
    screen.rig.files.Add(Str(CContentSet::FileName(CTolvaDoc::kKeyHintSet, false)), hints);
    screen.SetStrings({{"lesson_press", "Press the"},
                       {"lesson_key", "key"},
                       {"lesson_use", "Use "},
                       {"keys_tab", " Tab "},
                       {"keys_tab_howto", "el dedo me\xF1ique izquierdo."}});
    LessonWindow* window = Typing(screen, "fdsa");
    ASSERT_NE(window, nullptr);
    CTolvaDoc& doc = screen.Doc();

    doc.ShowKeyHint('<', doc.GetHandTable());
    ASSERT_NE(Str(doc.GetKeyHowTo()).find('<'), std::string::npos);
    window->ShowKeyGuide();
    // The key's name is escaped as "\<", and the sentence is closed with a full stop.
    EXPECT_EQ(TextOf(screen, "txt_instructions1"), "Press the \\< key.");
    EXPECT_EQ(TextOf(screen, "txt_instructions2"), "Use " + Str(EscapeMarkup(Str(doc.GetKeyHowTo()))));

    // A Spanish Tab: the single-byte how-to as UTF-8.
    doc.ShowKeyHint('\t', doc.GetHandTable());
    window->ShowKeyGuide();
    // The spaces around the Tab name are trimmed, and the one non-ASCII byte of the how-to comes
    // out as the two-byte sequence that is expected.
    EXPECT_EQ(TextOf(screen, "txt_instructions1"), "Press the Tab key.");
    EXPECT_EQ(TextOf(screen, "txt_instructions2"), "Use el dedo me\xC3\xB1ique izquierdo.");

    // Clearing leaves both guide labels empty, not hidden.
    window->ClearKeyGuide();
    EXPECT_EQ(TextOf(screen, "txt_instructions1"), "");
    EXPECT_EQ(TextOf(screen, "txt_instructions2"), "");
}

// --- The ready prompt ---------------------------------------------------------------------------

// The voice-over clips asked for since the last call: none is in the rig's
// files, so each is logged as missing.
std::vector<std::string> Clips(LessonRig& screen)
{
    // Collects the name between each marker and the next ".ogg", then clears the log so the next
    // call sees only newer requests.
    const std::string text = screen.rig.log.Text();
    const std::string marker = "OGG file not found: vo/en/";
    std::vector<std::string> clips;
    // Searching again from one past the last find, so each marker is counted once.
    for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
        const size_t start = at + marker.size();
        clips.push_back(text.substr(start, text.find(".ogg", start) - start));
    }
    screen.rig.log.Clear();
    return clips;
}

TEST(LessonWindowPanelsTest, TheReadyPromptSaysMoreBeforeTheFirstLesson)
{
    struct Case {
        int position;
        const char* note;
        bool firstTime;
        const char* clip;
    } const cases[] = {
        {0, "Welcome", true, "007_lesson"},
        {1, "Press Enter", false, "008_lesson"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        LessonRig screen(c.position, 0);
        screen.SetStrings({{"lesson_enterFirst", "Welcome"}, {"lesson_enter", "Press Enter"}});
        screen.SetWhereFrom(CAppState::kFromLesson);
        // Log cleared so that Clips sees only the clips asked for while the screen opens.
        screen.rig.log.Clear();
        LessonWindow* window = screen.OpenScreen();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->m_bFirstStartPending);
        EXPECT_EQ(TextOf(screen, "txt_note2"), c.note);
        EXPECT_TRUE(Shown(screen, "PreWindow"));
        EXPECT_FALSE(Shown(screen, "PostWindow"));
        EXPECT_EQ(Shown(screen, "firstTime"), c.firstTime);
        // Exactly one clip is asked for, and which one depends on the syllabus position.
        EXPECT_EQ(Clips(screen), std::vector<std::string>{c.clip});

        // The first start shows the lesson's description in the panel.
        screen.Char('\r');
        ASSERT_NE(window->m_pLesson, nullptr);
        EXPECT_FALSE(Shown(screen, "firstTime"));
        EXPECT_TRUE(Shown(screen, "PreWindow"));
        EXPECT_EQ(TextOf(screen, "txt_note2"), Str(EscapeMarkup(Str(window->m_pLesson->GetDescription()))));
        EXPECT_FALSE(Shown(screen, "txt_note1"));
    }
}

TEST(LessonWindowPanelsTest, ALessonWithoutADescriptionKeepsTheReadyPrompt)
{
    LessonRig screen;
    screen.SetStrings({{"lesson_enter", "Press Enter"}});
    CLessonRecord lesson = Lesson(3, "Plain");
    lesson.SetDescription("");
    LessonWindow* window = OpenCustom(screen, lesson);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pLesson, nullptr);
    // An empty description leaves the "Press Enter" prompt in the panel.
    window->ShowIntro();
    EXPECT_TRUE(Shown(screen, "PreWindow"));
    EXPECT_EQ(TextOf(screen, "txt_note2"), "Press Enter");
}

TEST(LessonWindowPanelsTest, TheIntroductionOfADictationAndAnEscapedDescription)
{
    LessonRig screen;
    CLessonRecord lesson = Lesson(3, "Dictation");
    lesson.SetDescription("Type <this> \\ now");
    lesson.SetDictation(true);
    LessonWindow* window = OpenCustom(screen, lesson, false);
    ASSERT_NE(window, nullptr);
    window->StartNewRun();
    ASSERT_NE(window->m_pRun, nullptr);
    window->m_pRun->m_strIntro = "Listen <well>";
    window->ShowPanels();
    EXPECT_EQ(TextOf(screen, "txt_note2"), "Type \\<this> \\\\ now");
    // A run's introduction goes, escaped, into txt_note1, which is made visible.
    EXPECT_EQ(TextOf(screen, "txt_note1"), "Listen \\<well>");
    EXPECT_TRUE(Shown(screen, "txt_note1"));
}

// --- Results -----------------------------------------------------------------------------------

TEST(LessonWindowResultsTest, TheFiguresOfTheCoachAndThePictureByVerdict)
{
    LessonRig screen;
    screen.SetStrings({{"reports_wpm", "WPM"}, {"reports_awpm", "AWPM"}});
    LessonWindow* window = Typing(screen, "fdsa");
    ASSERT_NE(window, nullptr);
    screen.TypeToTheEnd(*window);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    ASSERT_NE(window->m_pTeach, nullptr);
    EXPECT_TRUE(Shown(screen, "PostWindow"));
    EXPECT_FALSE(Shown(screen, "PreWindow"));
    EXPECT_EQ(TextOf(screen, "txt_message"), Str(window->m_strResult));
    const CTeach& teach = *window->m_pTeach;
    // Each figure is taken from m_pTeach and set in bold italic, with a unit from the strings
    // where it has one.
    EXPECT_EQ(TextOf(screen, "txt_ResAccuracy"), "<b><i>" + std::to_string(teach.GetAccuracy()) + " %</i></b>");
    EXPECT_EQ(TextOf(screen, "txt_ResSpeed"), "<b><i>" + std::to_string(teach.GetSpeed()) + " WPM</i></b>");
    EXPECT_EQ(TextOf(screen, "txt_ResErrors"), "<b><i>" + std::to_string(teach.GetErrors()) + "</i></b>");
    EXPECT_EQ(TextOf(screen, "txt_adjustedSpeed"),
              "<b><i>" + std::to_string(teach.GetAdjustedSpeed()) + " AWPM</i></b>");

    // The picture praises verdicts 2 and 3 only.
    for (const auto& [verdict, praised] :
         std::vector<std::pair<int, bool>>{{0, false}, {1, false}, {2, true}, {3, true}}) {
        SCOPED_TRACE(verdict);
        // The verdict is set on the finished run and the results are drawn again for each value.
        window->m_pPrevRun->m_nVerdict = verdict;
        window->ShowResults();
        EXPECT_EQ(Shown(screen, "img_goodJob"), praised);
    }
    // With no finished run, the picture is shown.
    window->m_pPrevRun.reset();
    window->ShowResults();
    EXPECT_TRUE(Shown(screen, "img_goodJob")) << "no finished run";

    // Without a result record (a run without a lesson gives none) the
    // figures are emptied, not left from the lesson before.
    window->SetResult("No lesson", nullptr);
    window->ShowResults();
    EXPECT_EQ(TextOf(screen, "txt_message"), "No lesson");
    for (const char* name : {"txt_ResAccuracy", "txt_ResSpeed", "txt_ResErrors", "txt_adjustedSpeed"})
        EXPECT_EQ(TextOf(screen, name), "") << name;
}

TEST(LessonWindowResultsTest, TheWayOnFromTheResultsByWhereTheLessonCameFrom)
{
    struct Case {
        int where;
        bool startDisabled;
        bool back;
        bool print;
    } const cases[] = {
        {CAppState::kFromLesson, false, false, false},     {CAppState::kFromPractice, true, true, false},
        {CAppState::kFromHistory, true, true, false},      {CAppState::kFromGameHall, false, false, false},
        {CAppState::kFromDoItYourself, true, true, false}, {CAppState::kFromSpeed, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        LessonRig screen;
        // The screen is opened from a lesson or from the game hall, and m_nWhereFrom is then
        // overwritten for the case.
        screen.SetWhereFrom(c.where == CAppState::kFromLesson ? CAppState::kFromLesson : CAppState::kFromGameHall);
        LessonWindow* window = screen.OpenScreen();
        ASSERT_NE(window, nullptr);
        auto* start = screen.FindAs<RDisableButton>("btn_start");
        auto* pause = screen.FindAs<RDisableButton>("btn_pause");
        ASSERT_NE(start, nullptr);
        ASSERT_NE(pause, nullptr);
        // Start is set disabled and pause enabled beforehand, so a change to either one is
        // visible.
        start->SetDisabled(true);
        pause->SetDisabled(false);
        window->m_nWhereFrom = c.where;
        window->ShowResultsScreen();
        EXPECT_EQ(start->IsDisabled(), c.startDisabled);
        // Pause is disabled on every results screen. Start is disabled everywhere except for
        // lessons and the game hall; Back shows for those others too; Print shows only after a
        // speed test.
        EXPECT_TRUE(pause->IsDisabled());
        EXPECT_EQ(Shown(screen, "btn_back"), c.back);
        EXPECT_EQ(Shown(screen, "btn_Print"), c.print);
        EXPECT_TRUE(Shown(screen, "PostWindow"));
    }
}

// --- The pulse ---------------------------------------------------------------------------------

TEST(LessonWindowPulseTest, TheLessonLabelsColourRisesAndFallsWithinItsBounds)
{
    LessonRig screen;
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->m_pPulseText, nullptr);
    // The pulse animation is running as soon as the screen opens.
    ASSERT_NE(window->GetWindowAnim(), nullptr);
    EXPECT_FALSE(window->GetWindowAnim()->IsStopped());
    float lowest = 1.0f;
    float highest = 0.0f;
    int turns = 0;
    bool rising = window->m_bPulseRising;
    // Each tick must keep the colour grey and opaque. A change in m_bPulseRising between ticks
    // counts as one turn.
    for (int tick = 0; tick < 200; ++tick) {
        EXPECT_TRUE(window->OnTimer()) << "the task goes on";
        const TColorF& c = window->m_pulseColor;
        EXPECT_EQ(c.r, c.g);
        EXPECT_EQ(c.r, c.b);
        EXPECT_EQ(c.a, 1.0f);
        lowest = std::min(lowest, c.r);
        highest = std::max(highest, c.r);
        turns += window->m_bPulseRising != rising;
        rising = window->m_bPulseRising;
    }
    EXPECT_GT(lowest, -0.001f);
    // The peak stays just above 0.7, and the low stays at zero or above.
    EXPECT_LT(highest, 0.72f);
    EXPECT_GT(highest, 0.7f);
    EXPECT_EQ(turns, 2) << "up to 0.7 in 71 ticks, down below 0.01 in 70";
}

// --- A screen without its controls ------------------------------------------------------------

TEST(LessonWindowBareScreenTest, ALessonRunsOnAScreenWithoutControlsAndEachIsToldOnce)
{
    LessonRig screen;
    // A script with the lesson window alone and none of the labels, panels or pictures it writes
    // to.
    screen.Write("scripts/lessonwindow.lua",
                 "MakeDialog { name = 'LessonDialog', LessonWindow { name = 'lesson', x = 0, y = 0, w = 1024, "
                 "h = 768 } }\n");
    screen.SetWhereFrom(CAppState::kFromLesson);
    LessonWindow* window = screen.OpenScreen();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(window->GetWindowAnim(), nullptr);
    // With no label to pulse, the animation is stopped.
    EXPECT_TRUE(window->GetWindowAnim()->IsStopped()) << "without its label nothing pulses";
    // Two Enters prepare the run and start it, the same as on the full screen.
    screen.Char('\r');
    screen.Char('\r');
    ASSERT_NE(window->m_pRun, nullptr);
    screen.TypeToTheEnd(*window);
    ASSERT_NE(window->m_pPrevRun, nullptr);
    window->ShowResultsScreen();
    window->UpdateTimer();
    for (int i = 0; i < 3; ++i)
        window->OnTimer();
    // Every missing control is touched many times, by typing, results, timer updates and ticks,
    // but it is logged only once. Each name is counted in the whole log.
    const std::string log = screen.rig.log.Text();
    for (const char* name : {"txt_window_title", "txt_note2", "PreWindow", "img_goodJob", "firstTime"}) {
        size_t count = 0;
        for (size_t at = log.find(name); at != std::string::npos; at = log.find(name, at + 1))
            ++count;
        EXPECT_EQ(count, 1u) << name << "\n" << log;
    }
}

}  // namespace

// --- On screen ---------------------------------------------------------------------------------

namespace frames {

// Holds a "<" and a backslash, so the frames show escaped characters.
const char kWords[] = "fdsa jkl; fdsa jkl; as lad; fall sad dad; lass jak; a <flask> as \\ all";

// The screen with the shipped strings and a custom lesson of the text, two
// minutes long (its clock counts down) and showing its clock, launched.
LessonWindow* Open(LessonRig& screen, const std::string& text, int type = 3)
{
    screen.Stage({"strings/en/strings.xml"});
    screen.UseStagedStrings();
    CLessonRecord lesson = Lesson(type, "Rows");
    lesson.SetContent(text.c_str());
    // With a two-minute limit the clock counts down. ShowClock then writes 2:00, or 0:00 if the
    // lesson turns out untimed.
    lesson.SetMaxTime(120);
    LessonWindow* window = OpenCustom(screen, lesson);
    if (window != nullptr) {
        // As a lesson that shows its timer.
        window->m_bTimerHidden = false;
        window->ShowClock(window->m_bTimed ? 2 : 0, 0);
    }
    screen.ShowFixtureCaptions();
    return window;
}

// Types one key at a time. A '~' types the character after it, so "x~~" types 'x' then '~'.
void Keys(LessonRig& screen, const std::string& keys)
{
    for (size_t i = 0; i < keys.size(); ++i)
        screen.Type(std::string(1, keys[i] == '~' ? keys[++i] : keys[i]));
}

}  // namespace frames

TEST(LessonWindowFramesTest, TheStandardLayoutMidLine)
{
    LessonRig screen;
    ASSERT_NE(frames::Open(screen, frames::kWords), nullptr);
    frames::Keys(screen, "fdsa jkl; fx");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_rows_standard", "screens"));
}

TEST(LessonWindowFramesTest, OverstrikeWithTheRestOfTheLine)
{
    LessonRig screen;
    screen.Doc().GetSettings().SetLessonLayout(1);
    ASSERT_NE(frames::Open(screen, frames::kWords), nullptr);
    frames::Keys(screen, "fdsa jkl; fx");
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_rows_overstrike", "screens"));
}

TEST(LessonWindowFramesTest, EndKeyMarksAtTheWraps)
{
    LessonRig screen;
    CSettings& settings = screen.Doc().GetSettings();
    settings.SetEndKeyRequired(true);
    settings.SetFontSize(2);
    // Two copies of the words, so the text wraps over more than two display lines.
    const std::string text = std::string(frames::kWords) + " " + frames::kWords;
    LessonWindow* window = frames::Open(screen, text, 1);
    ASSERT_NE(window, nullptr);
    ASSERT_GT(window->m_displayLines.size(), 2u);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_rows_endkey", "screens"));
}

TEST(LessonWindowFramesTest, ScrolledRows)
{
    LessonRig screen;
    std::string text;
    for (int i = 0; i < 6; ++i)
        text += std::string(frames::kWords) + " ";
    text.pop_back();
    LessonWindow* window = frames::Open(screen, text);
    ASSERT_NE(window, nullptr);
    // The first four lines typed, the fifth begun.
    size_t typed = 2;
    for (size_t line = 0; line < 4; ++line)
        typed += CountMarkupChars(window->m_displayLines[line]);
    screen.Type(Str(window->m_pRun->GetText()).substr(0, typed));
    ASSERT_EQ(window->m_nFirstLine, 1);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_rows_scrolled", "screens"));
}

TEST(LessonWindowFramesTest, TheResultsPanel)
{
    LessonRig screen;
    LessonWindow* window = frames::Open(screen, "fdsa jkl;");
    ASSERT_NE(window, nullptr);
    // One wrong key ('x' for 'a'), and the text typed to its end, so the results panel is what
    // gets drawn.
    frames::Keys(screen, "fdsx jkl;");
    ASSERT_NE(window->m_pPrevRun, nullptr);
    EXPECT_TRUE(raster_test::MatchesGolden(screen.DrawFrame(), "lesson_results", "screens"));
}
