// The key report on the real window manager and script host: a report laid
// out by a script of the test's own over the keyboard fixtures (a layout with
// a key for every character of the sets, and the number pad), for a player
// whose statistics give chosen keys chosen accuracies and problems, with a
// string table whose texts name their labels. The pointer and the clicks in
// both views and both typing modes, layouts with parts missing, the title of
// the ten-key mode, and the Lua function outliving its window.
#include "screens/app/reports/report_key_prop.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screens/lesson/keyboard/key_text.h"
#include "tests/screens/app/reports/key_report_test_support.h"

namespace {

using proficiency_test::Errors;
using proficiency_test::Record;
using screen_test::ScreenRig;
using screen_test::Str;

// Every label the report shows, with itself as its text.
std::vector<std::pair<std::string, std::string>> LabelStrings()
{
    std::vector<std::pair<std::string, std::string>> rows;
    for (const char* label :
         {"reports_keys_header", "reports_10key_header", "reports_proficiencies", "IDS_PROG_ERR_MIRROR",
          "IDS_PROG_ERR_DOUB",   "IDS_PROG_ERR_DROP",    "IDS_PROG_ERR_FING",     "IDS_PROG_ERR_HAND",
          "IDS_PROG_ERR_NUMB",   "IDS_PROG_ERR_SYMB",    "IDS_PROG_ERR_SHIFT",    "IDS_PROG_ERR_SUBST",
          "IDS_PROG_ERR_TRANS",  "IDS_PROG_ERR_ROW",     "IDS_PROG_ERR_COL",      "IDS_PROG_ERR_DATA",
          "IDS_PROG_ERR_NONE",   "IDS_PROG_ERR_ROW2",    "IDS_PROG_ESTR_MIRROR",  "IDS_PROG_ESTR_DOUB",
          "IDS_PROG_ESTR_DROP",  "IDS_PROG_ESTR_FING",   "IDS_PROG_ESTR_HAND",    "IDS_PROG_ESTR_NUMB",
          "IDS_PROG_ESTR_SYMB",  "IDS_PROG_ESTR_SHIFT",  "IDS_PROG_ESTR_SUBST",   "IDS_PROG_ESTR_TRANS",
          "IDS_PROG_ESTR_ROW",   "IDS_PROG_ESTR_COL",    "IDS_PROG_ESTR_DATA",    "IDS_PROG_ESTR_NONE",
          "IDS_PROG_ESTR_ROW2"})
        rows.emplace_back(label, label);
    return rows;
}

// The report of the tests: the keyboard away from the report's corner, the
// report away from the screen's, and the three texts.
const char kReportScript[] = R"(
ReportKeyProp{ name = 'report', x = 100, y = 50, w = 600, h = 400,
  KeyboardProp{ name = 'KeysProficiencyWindow', mode = MODE, ReportMode = true, showHands = false,
                x = 40, y = 60, w = 300, h = 130 },
  Text{ name = 'txt_title', label = 'reports_keys_header', x = 0, y = 0, w = 600, h = 40 },
  Text{ name = 'txt_Letter', label = '', x = 0, y = 300, w = 80, h = 60 },
  Text{ name = 'txt_desc', label = '', x = 100, y = 300, w = 480, h = 60 },
}()
)";

// Mouse events and what the report shows after each.
struct MouseStep {
    const char* what;
    bool click;
    // The key pointed at ("" none: the point `beside`), and how far from its
    // centre.
    int32_t key;
    int dx;
    int dy;
    const char* letter;
    const char* description;
    bool result;
    bool glow;
    bool shifted;
};

class KeyReportTest : public ::testing::Test {
protected:
    KeyReportTest()
    {
        keyboard_test::AddFixturePictures(screen.rig.files);
        proficiency_test::AddFullLayoutPictures(screen.rig.files);
        screen.rig.fonts.Add(BKeyText::kFont, text_test::SampleFont());
        const std::string full = file_test::ReadBytes(proficiency_test::kFullLayout);
        screen.rig.files.Add("keyboards/reports/reportkey.xml", full);
        screen.rig.files.Add("keyboards/numeric/numeric.xml",
                             file_test::ReadBytes(keyboard_test::kFixtureFolder + "/numeric/numeric.xml"));
        screen.SetStrings(LabelStrings());
        screen.AddUsers({"Mira"}, 0);
    }

    // The player's analysis of the mode; before the report is made, which
    // reads it once.
    void UseRecord(int mode, const Record& record) { key_report_test::UseRecord(screen, mode, record); }

    // Opens a report script (MODE stands for the keyboard's mode) as a
    // screen of its own; the report window, or null.
    ReportKeyProp* Open(std::string script, const char* mode = "'reportkey'")
    {
        const size_t at = script.find("MODE");
        if (at != std::string::npos)
            script.replace(at, 4, mode);
        screen.Write("scripts/keys.lua", "SetWindowName('KeysScreen')\n" + script);
        if (!screen.Waits()) {
            EXPECT_TRUE(screen.StartMainScript());
        }
        QueueLuaCommand("DoModal( 'scripts/keys.lua' );");
        screen.Settle();
        return screen.FindAs<ReportKeyProp>("report");
    }

    std::string Shown(const char* name) { return key_report_test::Shown(screen, name); }

    // The centre of a key in the report's points.
    static TWindowPoint KeyCentre(const ReportKeyProp& report, int32_t code)
    {
        const TWindowPoint centre = key_report_test::KeyCentre(*report.GetKeyboard(), code);
        const TRect& place = report.GetKeyboard()->GetRect();
        return {place.left + centre.x, place.top + centre.y};
    }

    // Whether a key has the shift keys' glow.
    static bool Glows(const KKeyboardProp& keyboard, int32_t code)
    {
        const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(code);
        if (!key || !key->highlight)
            return false;
        const TColorF& tint = key->highlight->GetDrawParams().tint;
        return tint.r == 0.5f && tint.g == 0.5f && tint.b == 0.0f && tint.a == 1.0f;
    }

    // The cap a key shows.
    static std::string Cap(const KKeyboardProp& keyboard, int32_t code)
    {
        const std::shared_ptr<BKeyboardKey> key = keyboard.GetKey(code);
        return key && key->upTexts.size() == 1 ? Str(key->upTexts[0]->GetText()) : "?";
    }

    // Runs the steps on the report, each by a direct call of its mouse
    // operation, and checks what shows after it.
    void RunSteps(ReportKeyProp& report, const std::vector<MouseStep>& steps, TWindowPoint beside)
    {
        KKeyboardProp& keyboard = *report.GetKeyboard();
        for (const MouseStep& step : steps) {
            SCOPED_TRACE(step.what);
            TWindowPoint point = beside;
            if (step.key != 0) {
                point = KeyCentre(report, step.key);
                point.x += step.dx;
                point.y += step.dy;
            }
            const bool result = step.click ? report.OnMouseDown(point) : report.OnMouseMove(point);
            EXPECT_EQ(result, step.result);
            EXPECT_EQ(Shown("txt_Letter"), step.letter);
            EXPECT_EQ(Shown("txt_desc"), step.description);
            EXPECT_EQ(Glows(keyboard, ReportKeyProp::kLeftShiftKey), step.glow);
            EXPECT_EQ(Glows(keyboard, ReportKeyProp::kRightShiftKey), step.glow);
            EXPECT_EQ(report.IsShiftedView(), step.shifted);
            EXPECT_EQ(Cap(keyboard, 'a'), step.shifted ? "A" : "a");
        }
    }

    ScreenRig screen;
};

// Key codes of the fixture layout.
constexpr int32_t kLeftShift = ReportKeyProp::kLeftShiftKey;
constexpr int32_t kRightShift = ReportKeyProp::kRightShiftKey;

TEST_F(KeyReportTest, PointingAndShiftClicksOnTheStandardKeyboard)
{
    UseRecord(0, Record()
                     .Accuracy('a', 60)
                     .Accuracy('A', 75)
                     .Error(Errors::kPaired, 'A', 2)
                     .Accuracy('s', 90)
                     .Accuracy(',', 80)
                     .Accuracy('<', 40)
                     .Accuracy('1', 72)
                     .Error(Errors::kTransposed, '1', 1));
    ReportKeyProp* report = Open(kReportScript);
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetKeyboard(), nullptr);
    EXPECT_EQ(Shown("txt_title"), "reports_keys_header");

    const char* kSubst = "IDS_PROG_ERR_SUBST : IDS_PROG_ESTR_SUBST";
    const char* kData = "IDS_PROG_ERR_DATA : IDS_PROG_ESTR_DATA";
    // Keys are 16 x 16 with transparent corners; "`" is the layout's first
    // key, at its left edge.
    const std::vector<MouseStep> steps = {
        {"a, small", false, 'a', 0, 0, "a", kSubst, true, false, false},
        {"a key without a problem", false, 's', 0, 0, "s", "IDS_PROG_ERR_NONE : IDS_PROG_ESTR_NONE", true, false,
         false},
        {"a key without figures", false, 'q', 0, 0, "q", kData, true, false, false},
        {"the backslash, escaped", false, '\\', 0, 0, "\\\\", kData, true, false, false},
        {"the comma", false, ',', 0, 0, ",", kSubst, true, false, false},
        {"a digit", false, '1', 0, 0, "1", "IDS_PROG_ERR_TRANS : IDS_PROG_ESTR_TRANS", true, false, false},
        {"the first column of the edge key", false, '`', -8, 0, "`", kData, true, false, false},
        {"beside the edge key", false, '`', -9, 0, "", "", false, false, false},
        {"a shift key", false, kLeftShift, 0, 0, "", "", true, false, false},
        {"the space bar", false, ' ', 0, 0, "", "", true, false, false},
        {"Enter", false, 13, 0, 0, "", "", true, false, false},
        {"a again", false, 'a', 0, 0, "a", kSubst, true, false, false},
        {"a click on a letter changes nothing", true, 'a', 0, 0, "a", kSubst, true, false, false},
        {"a click beside the keys", true, 0, 0, 0, "a", kSubst, false, false, false},
        {"the left shift: capitals", true, kLeftShift, 0, 0, "a", kSubst, true, true, true},
        {"A, the capital", false, 'a', 0, 0, "A", "IDS_PROG_ERR_MIRROR : IDS_PROG_ESTR_MIRROR", true, true, true},
        {"the less-than sign, escaped", false, ',', 0, 0, "\\<", "IDS_PROG_ERR_SYMB : IDS_PROG_ESTR_SYMB", true, true,
         true},
        {"the bar", false, '\\', 0, 0, "|", kData, true, true, true},
        {"beside the keys, shifted", false, 0, 0, 0, "", "", false, true, true},
        {"the right shift: small letters", true, kRightShift, 0, 0, "", "", true, false, false},
        {"the right shift again", true, kRightShift, 0, 0, "", "", true, true, true},
        {"the left shift: back", true, kLeftShift, 0, 0, "", "", true, false, false},
    };
    RunSteps(*report, steps, TWindowPoint{20, 250});
}

TEST_F(KeyReportTest, TenKeyClicksShowThePadAfreshAndGoOn)
{
    Record record(true);
    record.Accuracy('5', 65).Accuracy('.', 95);
    UseRecord(1, record);
    ReportKeyProp* report = Open(kReportScript, "'numeric'");
    ASSERT_NE(report, nullptr);
    ASSERT_NE(report->GetKeyboard(), nullptr);
    EXPECT_EQ(Shown("txt_title"), "reports_10key_header");
    KKeyboardProp& keyboard = *report->GetKeyboard();
    ASSERT_TRUE(keyboard.GetKey('5') && keyboard.GetKey('5')->highlight);

    const char* kSubst = "IDS_PROG_ERR_SUBST : IDS_PROG_ESTR_SUBST";
    const std::vector<MouseStep> steps = {
        {"5", false, '5', 0, 0, "5", kSubst, true, false, false},
        {"the star", false, '*', 0, 0, "*", "IDS_PROG_ERR_DATA : IDS_PROG_ESTR_DATA", true, false, false},
        {"the point", false, '.', 0, 0, ".", "IDS_PROG_ERR_NONE : IDS_PROG_ESTR_NONE", true, false, false},
        {"Enter", false, 13, 0, 0, "", "", true, false, false},
        {"a click on a key", true, '5', 0, 0, "", "", false, false, false},
        {"a click beside the keys", true, 0, 0, 0, "", "", false, false, false},
    };
    // The cap of "a" is not on the pad: its steps read "?"; checked apart.
    for (const MouseStep& step : steps) {
        SCOPED_TRACE(step.what);
        TWindowPoint point{20, 250};
        if (step.key != 0)
            point = KeyCentre(*report, step.key);
        // A glow taken off shows whether the click drew the pad afresh.
        keyboard.GetKey('5')->ClearHighlight();
        const bool result = step.click ? report->OnMouseDown(point) : report->OnMouseMove(point);
        EXPECT_EQ(result, step.result);
        if (!step.click) {
            EXPECT_EQ(Shown("txt_Letter"), step.letter);
            EXPECT_EQ(Shown("txt_desc"), step.description);
        }
        EXPECT_FALSE(report->IsShiftedView());
        EXPECT_EQ(static_cast<bool>(keyboard.GetKey('5')->highlight), step.click);
    }
}

TEST_F(KeyReportTest, ThePointerAndClicksReachTheReportThroughTheWindows)
{
    UseRecord(0, Record().Accuracy('a', 60).Accuracy('A', 90));
    ReportKeyProp* report = Open(kReportScript);
    ASSERT_NE(report, nullptr);
    auto onScreen = [&](int32_t code) { return report->LocalToScreen(KeyCentre(*report, code)); };

    const TWindowPoint a = onScreen('a');
    screen.rig.ui.Send(kEventMouseMove, a.x, a.y);
    EXPECT_EQ(Shown("txt_Letter"), "a");
    EXPECT_EQ(Shown("txt_desc"), "IDS_PROG_ERR_SUBST : IDS_PROG_ESTR_SUBST");

    const TWindowPoint shift = onScreen(kRightShift);
    screen.Click(shift.x, shift.y);
    screen.Settle();
    EXPECT_TRUE(report->IsShiftedView());
    screen.rig.ui.Send(kEventMouseMove, a.x, a.y);
    EXPECT_EQ(Shown("txt_Letter"), "A");
    EXPECT_EQ(Shown("txt_desc"), "IDS_PROG_ERR_NONE : IDS_PROG_ESTR_NONE");
    screen.rig.ui.Send(kEventMouseMove, 5, 5);
    EXPECT_EQ(Shown("txt_Letter"), "A") << "outside the report nothing changes";
    const TWindowPoint corner = report->LocalToScreen({590, 390});
    screen.rig.ui.Send(kEventMouseMove, corner.x, corner.y);
    EXPECT_EQ(Shown("txt_Letter"), "");
    EXPECT_EQ(Shown("txt_desc"), "");
}

TEST_F(KeyReportTest, MissingPartsAreLeftOut)
{
    UseRecord(0, Record().Accuracy('a', 60));
    const TWindowPoint point{200, 120};

    // No keyboard of the name (the keyboard is there under another name):
    // the pointer and clicks change nothing.
    {
        ReportKeyProp* report = Open(R"(
ReportKeyProp{ name = 'report', x = 0, y = 0, w = 600, h = 400,
  KeyboardProp{ name = 'other', mode = 'reportkey', showHands = false, x = 0, y = 0, w = 300, h = 130 },
  Text{ name = 'txt_Letter', label = 'reports_keys_header', x = 0, y = 300, w = 80, h = 60 },
  Text{ name = 'txt_desc', label = 'reports_keys_header', x = 100, y = 300, w = 480, h = 60 },
}()
)");
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->GetKeyboard(), nullptr);
        for (int x = 0; x < 600; x += 7) {
            EXPECT_FALSE(report->OnMouseMove({x, point.y}));
            EXPECT_FALSE(report->OnMouseDown({x, point.y}));
        }
        EXPECT_EQ(Shown("txt_Letter"), "reports_keys_header");
        EXPECT_EQ(Shown("txt_desc"), "reports_keys_header");
        screen.Lua("PopModal('KeysScreen')");
        screen.Settle();
    }
    // No text windows ("txt_Letter" is not a text, "txt_desc" and the title
    // are missing): the key is still found and the view switches.
    {
        ReportKeyProp* report = Open(R"(
ReportKeyProp{ name = 'report', x = 0, y = 0, w = 600, h = 400,
  KeyboardProp{ name = 'KeysProficiencyWindow', mode = 'reportkey', showHands = false, x = 0, y = 0, w = 300, h = 130 },
  Window{ name = 'txt_Letter', x = 0, y = 300, w = 80, h = 60 },
}()
)");
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(report->OnMouseMove(KeyCentre(*report, 'a')));
        EXPECT_TRUE(report->OnMouseMove(KeyCentre(*report, kLeftShift)));
        EXPECT_TRUE(report->OnMouseDown(KeyCentre(*report, kLeftShift)));
        EXPECT_TRUE(report->IsShiftedView());
        screen.Lua("PopModal('KeysScreen')");
        screen.Settle();
    }
}

TEST_F(KeyReportTest, ALayoutWithOneShiftKeyLightsTheOneItHas)
{
    std::string layout = file_test::ReadBytes(proficiency_test::kFullLayout);
    const size_t name = layout.find("<name>right_shift</name>");
    ASSERT_NE(name, std::string::npos);
    const size_t begin = layout.rfind("<key>", name);
    const size_t end = layout.find("</key>", name) + 6;
    layout.erase(begin, end - begin);
    screen.rig.files.Add("keyboards/reports/reportkey.xml", layout);
    UseRecord(0, Record().Accuracy('a', 60));
    ReportKeyProp* report = Open(kReportScript);
    ASSERT_NE(report, nullptr);
    KKeyboardProp& keyboard = *report->GetKeyboard();
    ASSERT_FALSE(keyboard.GetKey(kRightShift));

    // Where the right shift key was there is no key.
    EXPECT_FALSE(report->OnMouseDown(TWindowPoint{40 + 234 * 1, 60 + 66}));
    EXPECT_FALSE(report->IsShiftedView());
    for (const bool shifted : {true, false}) {
        EXPECT_TRUE(report->OnMouseDown(KeyCentre(*report, kLeftShift)));
        EXPECT_EQ(report->IsShiftedView(), shifted);
        EXPECT_EQ(Glows(keyboard, kLeftShift), shifted);
        EXPECT_EQ(Cap(keyboard, 'a'), shifted ? "A" : "a");
    }
}

TEST_F(KeyReportTest, ThePrintFunctionOutlivesNoReport)
{
    UseRecord(0, Record().Accuracy('a', 60));
    ReportKeyProp* report = Open(kReportScript);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kIdle);
    EXPECT_EQ(screen.Lua("PrintKeyReport()"), "");
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kRequested);
    EXPECT_EQ(screen.Lua("PrintKeyReport()"), "");
    EXPECT_EQ(report->GetPrintState(), TDeferredPrint::kRequested) << "a second request is ignored";

    // The report goes with its screen before the print: the function does
    // nothing, the pending print ends without printing.
    screen.Lua("PopModal('KeysScreen')");
    screen.Settle();
    EXPECT_EQ(screen.Find("report"), nullptr);
    EXPECT_EQ(screen.Lua("PrintKeyReport()"), "");
    for (int tick = 0; tick < 4; ++tick)
        screen.Pass(TDeferredPrint::kTickInterval);
    EXPECT_EQ(screen.rig.log.Count("the report closed before it was printed"), 1);
    EXPECT_EQ(screen.rig.log.Count("Key report: nothing was printed"), 0);
}

}  // namespace
