// The course map: which certificate button is enabled and which windows are
// taken off the page for each mode, level and finished course; the rows'
// marks around the player's position, their titles (escaped; none for a
// lesson file that is missing), a row without a position; the level names on
// the number pad; the certificate choice a button queues; and golden frames
// of the shipped map on the keyboard and on the number pad.
#include "screens/app/reports/report_syllabus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "screens/app/disable_button.h"
#include "screens/app/screen_hooks.h"
#include "screens/app/window_printing.h"
#include "screens/lesson/ktext.h"
#include "tests/framework/file_test_support.h"
#include "tests/platform/raster_test_util.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/settings.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_renderer.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

// The screens' hooks, noting the Lua text handed to the main script.
// A frame on the reports screen's paper colour.
const platform::Surface& Frame(ScreenRig& screen)
{
    // Drawn on the reports screen's paper colour, so the golden images of the map show the same
    // background the shipped screen has.
    return screen.rig.DrawFrame(TColorF(0.957f, 0.945f, 0.910f, 1.0f));
}

// Hooks that keep a copy of each Lua command and then pass it on, so tests can read what a click
// asked the main script to run.
class RecordingHooks : public CScreenHooks {
public:
    void QueueLuaCommand(const TSharedString& luaText) override
    {
        // Kept as std::string, in the order of the calls, so EXPECT_EQ can compare whole command
        // texts.
        queued.push_back(Str(luaText));
        // Passing the command on to the base hooks leaves the screens working as they do without
        // the recording.
        CScreenHooks::QueueLuaCommand(luaText);
    }
    // Cleared by the tests before each action they watch, so only that action's commands are in
    // it.
    std::vector<std::string> queued;
};

// Rows of the test: one without a position, and the positions 2 to 5; a
// page without any of its windows.
const char kRows[] = R"(
Window{ name = 'rows', x = 0, y = 0, w = 300, h = 300,
  ReportSyllabusElement{ name = 'nowhere', x = 0, y = 0, w = 280, h = 32 },
  ReportSyllabusElement{ name = 'row2', SylPos = 2, x = 0, y = 32, w = 280, h = 32 },
  ReportSyllabusElement{ name = 'row3', SylPos = 3, x = 0, y = 64, w = 280, h = 32 },
  ReportSyllabusElement{ name = 'row4', SylPos = 4.9, x = 0, y = 96, w = 280, h = 32 },
  ReportSyllabusElement{ name = 'row5', SylPos = 5, x = 0, y = 128, w = 280, h = 32 },
  ReportSyllabus{ name = 'bare', x = 0, y = 160, w = 280, h = 32 },
}()
)";

// The first lesson file of each position of the keyboard and of the pad.
const int kStandardFirst[] = {6000, 6001, 6007, 6015, 6023, 6029, 6036, 6044, 6051, 6059, 6066, 6075, 6081,
                              6090, 6099, 6105, 6114, 6120, 6128, 6135, 6143, 6149, 6159, 6166, 6172, 6183};
// Seven positions on the pad against the keyboard's 26; both lists are staged so either mode's
// rows can find a lesson file.
const int kTenKeyFirst[] = {8000, 8001, 8007, 8015, 8024, 8032, 8048};

// Builds map pages on their own window, outside the reports screen, with the recording hooks put
// in place of the screen's.
class ReportSyllabusTest : public ::testing::Test {
protected:
    ReportSyllabusTest()
    {
        hooks = std::make_shared<RecordingHooks>();
        // SetUiHooks sets hooks for the whole program, not just this fixture; the destructor puts
        // screen.hooks back so later tests do not keep recording into this fixture's hooks.
        SetUiHooks(hooks);
        screen.Stage({"scripts/hubparts.lua", "scripts/reportSyl.lua", "scripts/reportsyllabuselement.lua",
                      "strings/en/strings.xml", "images/reports/syl_passed.png", "images/reports/syl_current.png",
                      "images/reports/syl_future.png", "images/reports/star.png", "images/reports/star_dim.png",
                      "images/reports/certificate.png", "images/reports/certificate_pressed.png",
                      "images/reports/certificate_over.png", "images/reports/certificate_disabled.png"});
        // The first lesson file of each position is copied from the asset folder, so each row can
        // read its title.
        for (int number : kStandardFirst)
            StageLesson(number);
        for (int number : kTenKeyFirst)
            StageLesson(number);
        // The test rows are written as a script file so Open can run them like the shipped map.
        screen.Write("scripts/rows.lua", kRows);
        screen.UseStagedStrings();
        screen.AddUsers({"Mira"}, 0);
        // The map's script asks for the mode before its page exists, as the
        // reports screen lets it.
        BindSyllabusFunctions(screen.rig.host->GetLuaState());
    }
    // Puts back the hooks that were replaced in the constructor.
    ~ReportSyllabusTest() override { SetUiHooks(screen.hooks); }

    void StageLesson(int number)
    {
        // The number is written after a leading zero, so 6000 becomes resources/lescont/06000.LSN
        // and 8007 becomes 08007.LSN, the file one test removes.
        const std::string name = "resources/lescont/0" + std::to_string(number) + ".LSN";
        const std::string bytes = file_test::ReadBytes(std::string(TOLVA_ASSET_DIR) + "/" + name);
        // An assertion here returns only from StageLesson, not from the constructor, but the test
        // is still marked as failed and names the missing file.
        ASSERT_FALSE(bytes.empty()) << name;
        screen.Write(name, bytes);
    }
    CUserProfile& Profile() { return screen.Doc().GetProfile(); }
    // Profile and settings are given the same mode, so both places the mode is kept agree.
    void SetMode(int mode)
    {
        Profile().SetMode(mode);
        screen.Doc().GetSettings().SetMode(mode);
    }
    // Each call makes a new 861 by 500 page and frees the one before it, so a pointer taken from
    // an earlier page does not last past the next Open.
    TWindow* Open(const char* script)
    {
        page = std::make_unique<TWindow>();
        page->SetSize(861, 500);
        screen.rig.ui.manager->RunWindowScript(page.get(), script);
        return page.get();
    }
    // Returns null when no window has the name or when the window found is not a syllabus row.
    ReportSyllabusElement* Row(const char* name)
    {
        TWindow* found = page->FindChild(name, -1);
        return found != nullptr && found->IsKindOf(ReportSyllabusElement::GetClassId())
                   ? static_cast<ReportSyllabusElement*>(found)
                   : nullptr;
    }
    // The marks a row shows.
    std::string Marks(TWindow* row)
    {
        // Lists only the visible marks, joined by single spaces in a fixed order; a row with only
        // its current mark showing gives "syl_current", and a row with no mark showing gives an
        // empty string.
        std::string shown;
        for (const char* mark : {"syl_passed", "syl_current", "syl_future"}) {
            TWindow* window = row->FindChild(mark, -1);
            if (window != nullptr && (window->GetFlags() & kWindowVisible) != 0)
                shown += shown.empty() ? mark : std::string(" ") + mark;
        }
        return shown;
    }
    std::string Title(TWindow* row)
    {
        TWindow* area = row->FindChild("syl_txt_Area", -1);
        // "(none)" means the title window is missing or is not a KText.
        return area != nullptr && area->IsKindOf(KText::GetClassId()) ? Str(static_cast<KText*>(area)->GetLabel())
                                                                      : "(none)";
    }

    ScreenRig screen;
    std::shared_ptr<RecordingHooks> hooks;
    // Null once a test has moved the page into the screen; the next Open makes a new one.
    std::unique_ptr<TWindow> page;
};

// Each case sets a mode, a level and which courses are finished, then checks every level window of
// that mode for size and enabled state.
TEST_F(ReportSyllabusTest, TheCertificateOfThePlayersLevelIsEnabledAndWhatDoesNotApplyHidden)
{
    const struct {
        int mode;
        int level;
        bool finished;       // the mode's course finished
        bool otherFinished;  // the other mode's
        const char* enabled;
        std::set<std::string> hidden;
        // clang-format off
    } cases[] = {
        {0, 2, true, false, "print_certificate_03",
         {"print_certificate_01", "print_certificate_02", "stard_1", "stard_2", "star_3"}},
        {0, 2, false, true, "print_certificate_02",
         {"print_certificate_01", "print_certificate_03", "stard_1", "star_2", "star_3"}},
        {0, 3, false, false, "print_certificate_02",
         {"print_certificate_01", "print_certificate_03", "stard_1", "star_2", "star_3"}},
        {0, 1, false, false, "print_certificate_01",
         {"print_certificate_02", "print_certificate_03", "star_1", "star_2", "star_3"}},
        {0, 0, false, false, "",
         {"print_certificate_01", "print_certificate_02", "print_certificate_03", "star_1", "star_2", "star_3"}},
        {1, 0, true, false, "print_certificate_03b",
         {"print_certificate_01b", "print_certificate_02b", "stard_1b", "stard_2b", "star_3b"}},
        {1, 2, false, false, "print_certificate_02b",
         {"print_certificate_01b", "print_certificate_03b", "stard_1b", "star_2b", "star_3b"}},
        {1, 1, false, true, "print_certificate_01b",
         {"print_certificate_02b", "print_certificate_03b", "star_1b", "star_2b", "star_3b"}},
        {1, -1, false, false, "",
         {"print_certificate_01b", "print_certificate_02b", "print_certificate_03b", "star_1b", "star_2b",
          "star_3b"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " level " + std::to_string(c.level) +
                     (c.finished ? " finished" : ""));
        // Reset clears levels and finished flags left by the case before, so each case starts from
        // a clean profile.
        Profile().Reset();
        SetMode(c.mode);
        Profile().SetLevel(c.mode, c.level);
        if (c.finished)
            Profile().SetFinishedAdvanced(c.mode);
        if (c.otherFinished)
            Profile().SetFinishedAdvanced(1 - c.mode);
        TWindow* map = Open("scripts/reportSyl.lua");
        ASSERT_NE(map->FindChild("reportsyllabus", -1), nullptr);
        // The pad's level windows have the suffix "b"; the check below looks for the other mode's
        // name and expects it not to be on the page.
        const std::string suffix = c.mode == 1 ? "b" : "";
        EXPECT_EQ(map->FindChild(("print_certificate_01" + std::string(c.mode == 1 ? "" : "b")).c_str(), -1), nullptr)
            << "one set of level windows a mode";
        for (const char* base : {"print_certificate_01", "print_certificate_02", "print_certificate_03", "star_1",
                                 "star_2", "star_3", "stard_1", "stard_2", "stard_3"}) {
            const std::string name = base + suffix;
            TWindow* window = map->FindChild(name.c_str(), -1);
            ASSERT_NE(window, nullptr) << name;
            // The map hides a window by giving it no size, so a window counts as hidden when both
            // its width and height are zero.
            const bool hidden = window->GetWidth() == 0 && window->GetHeight() == 0;
            EXPECT_EQ(hidden, c.hidden.count(name) == 1) << name;
            // Only disable buttons are checked; when enabled is empty, as for level 0 or -1, every
            // certificate button must be disabled.
            if (window->IsKindOf(RDisableButton::GetClassId())) {
                EXPECT_EQ(static_cast<RDisableButton*>(window)->IsDisabled(), name != c.enabled) << name;
            }
        }
        // The level names in italics, moved beside the pad's shorter course.
        TText* beginner = CastToText(map->FindChild("reports_beginner", -1));
        ASSERT_NE(beginner, nullptr);
        EXPECT_EQ(Str(beginner->GetText()), "<i>Beginner</i>");
        // On the pad each name moves from its place in the script; for example intermediate goes
        // from 184 to 184 + 35 = 219 and advanced from 344 to 344 - 20 = 324.
        const int shifts[] = {40, 35, -20};
        const int scripted[] = {24, 184, 344};
        const char* names[] = {"reports_beginner", "reports_intermediate", "reports_advanced"};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(map->FindChild(names[i], -1)->GetRect().top, scripted[i] + (c.mode == 1 ? shifts[i] : 0))
                << names[i];
        EXPECT_EQ(screen.rig.log.Count("Lua error"), 0);
    }
}

// The mark a row shows depends on how its position compares with the player's position in the
// history.
TEST_F(ReportSyllabusTest, RowsAreMarkedAroundThePlayersPositionWithTheirTitles)
{
    const struct {
        int mode;
        int position;
        const char* row3;
        const char* row4;
        const char* row5;
    } cases[] = {
        {0, 4, "syl_passed", "syl_current", "syl_future"},
        {0, 3, "syl_current", "syl_future", "syl_future"},
        {0, 9, "syl_passed", "syl_passed", "syl_passed"},
        {1, 5, "syl_passed", "syl_passed", "syl_current"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " at " + std::to_string(c.position));
        SetMode(c.mode);
        // The history keeps its position as a short, so the case's int is cast.
        screen.Doc().GetHistory().SetSyllabusPos(static_cast<short>(c.position));
        Open("scripts/rows.lua");
        EXPECT_EQ(Marks(Row("row3")), c.row3);
        EXPECT_EQ(Marks(Row("row4")), c.row4);
        // SylPos 4.9 is read as 4, so with the player at 4 this row shows current.
        EXPECT_EQ(Row("row4")->GetPosition(), 4) << "truncated";
        EXPECT_EQ(Marks(Row("row5")), c.row5);
        // Without a position: -1, before every lesson.
        EXPECT_EQ(Row("nowhere")->GetPosition(), -1);
        // A row with no position reads -1, which is before every position, so it always shows
        // passed.
        EXPECT_EQ(Marks(Row("nowhere")), "syl_passed");
        // Row 3 is passed once the player is past it and current when the player is on it; none of
        // the cases puts the player before it.
        EXPECT_EQ(Row("row3")->GetState(),
                  c.position > 3 ? ReportSyllabusElement::kPassed : ReportSyllabusElement::kCurrent);
    }

    // Titles of the mode's lessons; the pad's position 2 without its file.
    std::filesystem::remove(screen.assets / "resources/lescont/08007.LSN");
    BuildPathIndex();
    SetMode(0);
    Open("scripts/rows.lua");
    EXPECT_EQ(Title(Row("row3")), "e i \xC2\xB7 1") << "a Latin-1 title as mark-up";
    SetMode(1);
    Open("scripts/rows.lua");
    // A row whose lesson file is missing shows a single space as its title.
    EXPECT_EQ(Title(Row("row2")), " ");
    EXPECT_NE(Title(Row("row3")), " ");
}

TEST_F(ReportSyllabusTest, TheEnabledButtonQueuesTheCertificateChoice)
{
    // The main script must be running for the queued certificate command to have somewhere to go.
    ASSERT_TRUE(screen.StartMainScript());
    const struct {
        int level;
        bool finished;
        const char* completion;
    } cases[] = {
        {1, false, "false"},
        {2, false, "false"},
        {2, true, "true"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.finished ? " finished" : ""));
        Profile().Reset();
        SetMode(0);
        Profile().SetLevel(0, c.level);
        if (c.finished)
            Profile().SetFinishedAdvanced(0);
        Open("scripts/reportSyl.lua");
        // The page is moved into the top window so that clicks reach it; page is null after this.
        TWindow* shown = screen.Top()->AttachChild(std::move(page), false);
        ASSERT_NE(shown, nullptr);
        screen.Settle();
        // Commands queued while the page was being set up are cleared, so only the clicks are
        // counted.
        hooks->queued.clear();
        // Every button clicked: only the enabled one answers (the others
        // have no size).
        for (const char* name : {"print_certificate_01", "print_certificate_02", "print_certificate_03"}) {
            screen.ClickWindow(name);
            screen.Settle();
        }
        ASSERT_EQ(hooks->queued.size(), 1u);
        // The level and the finished flag only change iscompletion; accuracy and speed are sent as
        // -1.
        EXPECT_EQ(hooks->queued[0], std::string("DisplayDialog { 'scripts/selectcertificate.lua', \n\t\t"
                                                "accuracy=-1, AWPM=-1, body='Choose a certificate for what you "
                                                "have achieved so far.', iscompletion = '") +
                                        c.completion + "'};");
        // The click only queues the dialog's command, so no new screen has been opened after it
        // runs.
        EXPECT_EQ(screen.Depth(), 1);
        screen.Top()->RemoveChild(shown);
        // Taken out of the top window first, then deleted later, so the window is not destroyed
        // while the manager may still hold it.
        screen.rig.ui.manager->DeleteLater(shown);
    }
    EXPECT_TRUE(screen.Waits());

    // The Lua function passes its arguments in order.
    hooks->queued.clear();
    // Called straight from Lua, the values come out in their own order: 97 goes to accuracy and 42
    // goes to AWPM.
    screen.Lua("GenerateCertificate(true, true, 97, 42)");
    ASSERT_EQ(hooks->queued.size(), 1u);
    EXPECT_EQ(hooks->queued[0], "DisplayDialog { 'scripts/selectcertificate.lua', \n\t\taccuracy=97, AWPM=42, "
                                "body='Congratulations! You have reached a new milestone. Choose a certificate to "
                                "celebrate it.', iscompletion = 'true'};");
}

TEST_F(ReportSyllabusTest, TheShippedMapOnTheKeyboardAndOnThePad)
{
    // The shipped renderer draws the golden images; the test renderer is put back at the end.
    screen.rig.ui.manager->SetRenderer(GetProgramRenderer());
    const struct {
        int mode;
        int level;
        int position;
        const char* golden;
    } cases[] = {
        {0, 2, 14, "reports_syllabus"},
        {1, 1, 3, "reports_syllabus_tenkey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        Profile().Reset();
        SetMode(c.mode);
        Profile().SetLevel(c.mode, c.level);
        screen.Doc().GetHistory().SetSyllabusPos(static_cast<short>(c.position));
        Open("scripts/reportSyl.lua");
        // Placed where the map sits on the reports screen, so the frame matches the screen's
        // layout.
        page->SetPosition(82, 194);
        TWindow* shown = screen.rig.ui.manager->GetTopModal()->AttachChild(std::move(page), false);
        ASSERT_NE(shown, nullptr);
        // No "#####" in the log means every string the map asked for was found.
        EXPECT_EQ(screen.rig.log.Count("#####"), 0);
        EXPECT_TRUE(raster_test::MatchesGolden(Frame(screen), c.golden, "screens"));
        screen.rig.ui.manager->GetTopModal()->RemoveChild(shown);
        screen.rig.ui.manager->DeleteLater(shown);
    }
    screen.rig.ui.manager->SetRenderer(&screen.rig.ui.renderer);
}

}  // namespace
