// The hub screens in the screen harness: the greeting of every screen that
// registers SetWelcomeName (names with mark-up, place-holder and Latin-1
// bytes; no players), and the classroom on the hand-driven clock and the fake
// audio device: the menu clip by syllabus position and never twice, the
// chooser queued and opened with no further event when nobody is logged in,
// the refresh that rebuilds the classroom without doubling it, the pulse and
// the Spanish marker.
#include "screens/app/hub/hub_screens.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <filesystem>
#include <string>
#include <vector>

#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "screens/app/hub/welcome_name.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/user_history.h"
#include "tutor/user_profile.h"
#include "ui/text.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

std::string TextOf(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(window)->GetText())
                                                                      : "(no text)";
}

// --- The greeting ------------------------------------------------------------------------

const char kLogin[] = R"(
LoginWindow{ name = 'login', x = 0, y = 0, w = 400, h = 300,
  Text{ name = 'welcome', label = '', x = 0, y = 0, w = 400, h = 40 },
  Button{ name = 'changeplayer', x = 0, y = 50, w = 100, h = 30 },
  Text{ name = 'other', label = '', x = 0, y = 100, w = 400, h = 40 },
}()
)";

TEST(WelcomeNameTest, TheNameIsTheFirstSubstitutionAsMarkup)
{
    struct Case {
        const char* what;
        std::string name;
        std::string shown;  // the text window's mark-up
    } const cases[] = {
        {"a plain name", "Mira", "Hello, Mira!"},
        {"mark-up characters", "A<b>\\", "Hello, A\\<b>\\\\!"},
        {"a leading place holder is no label", "%other%", "Hello, \\%other%!"},
        {"a lone percent sign", "%", "Hello, \\%!"},
        {"two percent signs", "%%", "Hello, \\%%!"},
        {"a percent sign inside", "50%", "Hello, 50%!"},
        {"Latin-1 and Windows-1252 bytes", "Jos\xE9 \x93N\x94", "Hello, Jos\xC3\xA9 \xE2\x80\x9CN\xE2\x80\x9D!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRig screen;
        screen.SetStrings({{"welcome", "Hello, %1%!"}, {"other", "a label"}});
        screen.AddUsers({"First", c.name}, 1);
        ASSERT_EQ(screen.Lua(kLogin), "");
        EXPECT_EQ(TextOf(screen.Find("welcome")), c.shown);
        EXPECT_NE(TextOf(screen.Find("welcome")), "#####");
    }
}

TEST(WelcomeNameTest, WithoutPlayersTheGreetingAndTheChangeButtonHide)
{
    ScreenRig screen;
    screen.SetStrings({{"welcome", "Hello, %1%!"}});
    ASSERT_EQ(screen.Lua(R"(
      Window{ name = 'holder', x = 0, y = 0, w = 400, h = 300,
        Text{ name = 'welcome', label = '', x = 0, y = 0, w = 400, h = 40 },
        Button{ name = 'changeplayer', x = 0, y = 50, w = 100, h = 30 },
      }()
    )"),
              "");
    TWindow* welcome = screen.Find("welcome");
    TWindow* change = screen.Find("changeplayer");
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(change, nullptr);
    welcome->SetFlags(welcome->GetFlags() | kWindowFullCover);
    SetWelcomeName(*screen.Find("holder"));
    EXPECT_EQ(welcome->GetFlags() & 0xFF00u, kWindowFullCover) << "hidden, the other flags kept";
    EXPECT_EQ(change->GetFlags() & kWindowVisible, 0u);
    EXPECT_EQ(TextOf(welcome), "") << "no text set";

    // A screen without the change button, and one without either.
    ASSERT_EQ(screen.Lua("DestroyWindow('changeplayer')"), "");
    SetWelcomeName(*screen.Find("holder"));
    ASSERT_EQ(screen.Lua("DestroyWindow('welcome')"), "");
    SetWelcomeName(*screen.Find("holder"));
}

// With players but nobody current (the current one's record lost its name
// to a damaged file), nobody is greeted: no "Hello, !". The change button
// stays, and a player chosen later is greeted again.
TEST(WelcomeNameTest, NobodyCurrentIsNotGreeted)
{
    ScreenRig screen;
    screen.SetStrings({{"welcome", "Hello, %1%!"}});
    screen.AddUsers({"Ann"}, -1);
    ASSERT_EQ(screen.Lua(R"(
      Window{ name = 'holder', x = 0, y = 0, w = 400, h = 300,
        Text{ name = 'welcome', label = '', x = 0, y = 0, w = 400, h = 40 },
        Button{ name = 'changeplayer', x = 0, y = 50, w = 100, h = 30 },
      }()
    )"),
              "");
    TWindow* welcome = screen.Find("welcome");
    TWindow* change = screen.Find("changeplayer");
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(change, nullptr);
    SetWelcomeName(*screen.Find("holder"));
    EXPECT_EQ(welcome->GetFlags() & kWindowVisible, 0u);
    EXPECT_NE(change->GetFlags() & kWindowVisible, 0u);
    EXPECT_EQ(TextOf(welcome), "");

    screen.tutor.prefs->SetCurrentUser(0);
    SetWelcomeName(*screen.Find("holder"));
    EXPECT_NE(welcome->GetFlags() & kWindowVisible, 0u);
    EXPECT_EQ(TextOf(welcome), "Hello, Ann!");
}

TEST(WelcomeNameTest, EveryScreenServesItsOwnGreeting)
{
    // The newest live screen that bound the name answers; once it is gone
    // the one before it does.
    ScreenRig screen;
    screen.SetStrings({{"welcome", "Hi %1%"}});
    screen.AddUsers({"Ana"}, 0);
    ASSERT_EQ(screen.Lua(kLogin), "");
    ASSERT_EQ(screen.Lua("TipsWindow{ name = 'tips', x = 0, y = 0, w = 10, h = 10,"
                         " Text{ name = 'welcome', label = '', x = 0, y = 0, w = 10, h = 10 } }()"),
              "");
    TWindow* tipsGreeting = screen.Find("tips")->FindChild("welcome", -1);
    ASSERT_EQ(screen.Lua("SetWelcomeName()"), "");
    EXPECT_EQ(TextOf(tipsGreeting), "Hi Ana");
    screen.tutor.prefs->ChangeUserName(0, "Bo");
    ASSERT_EQ(screen.Lua("DestroyWindow('tips')"), "");
    screen.Pass();
    ASSERT_EQ(screen.Lua("SetWelcomeName()"), "");
    EXPECT_EQ(TextOf(screen.Find("login")->FindChild("welcome", -1)), "Hi Bo");
}

// --- The classroom ------------------------------------------------------------------------

// A classroom of the two labels, a greeting and a change button, and a
// chooser that closes on its button.
const char kClassroom[] = R"(
local contents = {
  Text{ name = 'txt_spanish_on', label = 'Spanish', x = 0, y = 0, w = 100, h = 20 },
  Text{ name = 'txt_lesson1', label = 'Lessons', x = 0, y = 30, w = 100, h = 20 },
  Text{ name = 'welcome', label = '', x = 0, y = 60, w = 300, h = 20 },
}
if gClassroomRefresh then
  Group(contents)()
else
  ClassroomWindow{ name = 'classroom', x = 0, y = 0, w = 1024, h = 768, Group(contents) }()
end
SetWelcomeName()
builds = (builds or 0) + 1
)";
const char kChooser[] = R"(
ChoosePlayerWindow{ name = 'chooser', x = 100, y = 100, w = 200, h = 100,
  Button{ name = 'close', x = 0, y = 0, w = 200, h = 100, command = function() CloseWindow() end },
}()
)";

class ClassroomTest : public ::testing::Test {
protected:
    ClassroomTest()
    {
        screen.SetStrings({{"welcome", "Hi %1%"}, {"Spanish", "ES"}, {"Lessons", "Lessons"}});
        screen.Write("scripts/classroomwindow.lua", kClassroom);
        screen.Write("scripts/chooseplayer.lua", kChooser);
        const std::string clip = file_test::ReadBytes(sound_test::Fixture("tone_22050_mono.ogg"));
        for (const char* name : {"vo/en/005_menu.ogg", "vo/en/006_menu.ogg"})
            screen.Write(name, clip);
    }

    // Opens the classroom in the bottom layer as the login screen does.
    void OpenClassroom()
    {
        EXPECT_TRUE(screen.rig.host->DoLuaString("SwapToModal('scripts/classroomwindow.lua')"));
        classroom = screen.FindAs<ClassroomWindow>("classroom");
        ASSERT_NE(classroom, nullptr);
    }
    // The clips of the voice group's streams.
    std::vector<std::string> Speaking() { return screen_test::VoiceClips(); }
    int Count(const char* name)
    {
        int count = 0;
        std::function<void(TWindow*)> walk = [&](TWindow* window) {
            if (window->GetName() == name)
                ++count;
            for (TWindow* child : window->GetChildren())
                walk(child);
        };
        walk(screen.rig.ui.root);
        return count;
    }

    ScreenRig screen;
    ClassroomWindow* classroom = nullptr;
};

TEST_F(ClassroomTest, TheMenuClipByPositionAndNeverTwice)
{
    using Files = std::vector<std::string>;
    screen.AddUsers({"Ana", "Ben"}, 0);
    ASSERT_TRUE(screen.Doc().UserLogin());
    // The login loaded the player's string file; the test's rows again.
    screen.SetStrings({{"welcome", "Hi %1%"}});
    ASSERT_TRUE(screen.StartMainScript());

    screen.Doc().GetHistory().SetSyllabusPos(0);
    OpenClassroom();
    EXPECT_EQ(Speaking(), Files{"vo/en/005_menu.ogg"});
    EXPECT_EQ(screen.Depth(), 1) << "a player is logged in: no chooser";

    // Entering again: 005 played already; at position 1 the other clip, once.
    screen.Doc().GetHistory().SetSyllabusPos(1);
    OpenClassroom();
    EXPECT_EQ(Speaking(), Files{"vo/en/006_menu.ogg"});
    TSoundManager::Get()->StopStreams(1002);
    OpenClassroom();
    EXPECT_EQ(Speaking(), Files{});
    screen.Doc().GetHistory().SetSyllabusPos(0);
    OpenClassroom();
    EXPECT_EQ(Speaking(), Files{});
    EXPECT_EQ(TextOf(screen.Find("welcome")), "Hi Ana");
}

TEST_F(ClassroomTest, NobodyLoggedInOpensTheChooserThenRefreshes)
{
    screen.AddUsers({"Ana", "Ben"}, 1);
    ASSERT_TRUE(screen.StartMainScript());
    OpenClassroom();
    EXPECT_EQ(screen.Lua("return type(gTempFunction), table.getn(gCommandQueue)"), "function, 1");
    EXPECT_TRUE(Speaking().empty());

    // No further input: the main script's next turns open the chooser.
    screen.Pass();
    screen.Pass();
    ASSERT_EQ(screen.Depth(), 2) << "the chooser is up";
    ASSERT_NE(screen.FindAs<TWindow>("chooser"), nullptr);
    const int childrenBefore = classroom->GetChildCount();

    // The chooser closes; the classroom is built again in place.
    screen.tutor.prefs->ChangeUserName(1, "Bea");
    ASSERT_TRUE(screen.ClickWindow("close"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(screen.rig.Global("builds"), "2");
    EXPECT_EQ(screen.FindAs<ClassroomWindow>("classroom"), classroom);
    EXPECT_EQ(classroom->GetChildCount(), childrenBefore) << "rebuilt, not doubled";
    EXPECT_EQ(Count("classroom"), 1);
    EXPECT_EQ(Count("txt_lesson1"), 1);
    EXPECT_EQ(classroom->GetLessonLabel(), screen.Find("txt_lesson1")) << "the new label pulses";
    EXPECT_EQ(classroom->GetSpanishMarker(), screen.Find("txt_spanish_on"));
    EXPECT_EQ(TextOf(screen.Find("welcome")), "Hi Bea");
    // The refresh did not queue the chooser again.
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
}

TEST_F(ClassroomTest, ARefreshOfAClassroomThatLeftItsLayerDoesNothing)
{
    screen.AddUsers({"Ana"}, 0);
    ASSERT_TRUE(screen.Doc().UserLogin());
    ASSERT_TRUE(screen.StartMainScript());
    OpenClassroom();
    ASSERT_TRUE(screen.rig.host->DoLuaString("ClearModalChildren()"));
    classroom->RequestRefresh();
    EXPECT_EQ(screen.rig.Global("builds"), "1");
    EXPECT_EQ(classroom->GetChildCount(), 3);
}

TEST_F(ClassroomTest, ThePulseTurnsAfter71Steps)
{
    screen.AddUsers({"Ana"}, 0);
    ASSERT_TRUE(screen.Doc().UserLogin());
    ASSERT_TRUE(screen.StartMainScript());
    OpenClassroom();
    TText* label = classroom->GetLessonLabel();
    ASSERT_NE(label, nullptr);
    // Four steps of 0.01 a tick: the 71st step, in the 18th tick, turns it.
    struct Step {
        int tick;
        float grey;
        bool rising;
    } const steps[] = {{1, 0.04f, true}, {17, 0.68f, true}, {18, 0.70f, false}, {19, 0.66f, false}};
    int tick = 0;
    for (const Step& step : steps) {
        while (tick < step.tick) {
            screen.Pass(ClassroomWindow::kPulseTick);
            ++tick;
        }
        SCOPED_TRACE(step.tick);
        EXPECT_NEAR(classroom->GetPulseColor().r, step.grey, 1e-4);
        EXPECT_FLOAT_EQ(classroom->GetPulseColor().g, classroom->GetPulseColor().r);
        EXPECT_FLOAT_EQ(classroom->GetPulseColor().a, 1.0f);
        EXPECT_EQ(classroom->IsRising(), step.rising);
        EXPECT_TRUE(screen.rig.ui.manager->IsInvalidated()) << "each step redraws";
    }
    // What a step redraws is where the label's glyphs lie, inside its own
    // part of the screen. (The first frame hides the Spanish marker of an
    // English player, which asks for the marker's part once more.)
    screen.DrawFrame();
    screen.DrawFrame();
    ASSERT_FALSE(screen.rig.ui.manager->IsInvalidated());
    screen.Pass(ClassroomWindow::kPulseTick);
    EXPECT_FALSE(screen.rig.ui.manager->IsWholeScreenInvalidated());
    const TRect part = screen.rig.ui.manager->GetInvalidRect();
    const TRect whole = label->GetScreenRect();
    EXPECT_TRUE(part.left > whole.left && part.top > whole.top && part.right < whole.right &&
                part.bottom < whole.bottom);
}

TEST_F(ClassroomTest, AClassroomWithoutItsLabelsStillRuns)
{
    screen.AddUsers({"Ana"}, 0);
    ASSERT_TRUE(screen.Doc().UserLogin());
    screen.Write("scripts/bare.lua", "ClassroomWindow{ name = 'classroom', x = 0, y = 0, w = 1024, h = 768,"
                                     " Window{ name = 'txt_lesson1', x = 0, y = 0, w = 10, h = 10 } }()");
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.rig.host->DoLuaString("SwapToModal('scripts/bare.lua')"));
    classroom = screen.FindAs<ClassroomWindow>("classroom");
    ASSERT_NE(classroom, nullptr);
    EXPECT_EQ(classroom->GetLessonLabel(), nullptr) << "a window of another kind is no label";
    EXPECT_EQ(classroom->GetSpanishMarker(), nullptr);
    screen.Doc().GetProfile().SetSpanish(true);
    screen.Pass(ClassroomWindow::kPulseTick);
    screen.DrawFrame();
    EXPECT_NEAR(classroom->GetPulseColor().r, 0.04f, 1e-4);
}

TEST_F(ClassroomTest, TheSpanishMarkerFollowsTheProfileAtTheNextDraw)
{
    screen.AddUsers({"Ana"}, 0);
    ASSERT_TRUE(screen.Doc().UserLogin());
    ASSERT_TRUE(screen.StartMainScript());
    OpenClassroom();
    TWindow* marker = screen.Find("txt_spanish_on");
    ASSERT_NE(marker, nullptr);
    for (bool spanish : {true, false, true}) {
        screen.Doc().GetProfile().SetSpanish(spanish);
        screen.DrawFrame();
        EXPECT_EQ((marker->GetFlags() & kWindowVisible) != 0, spanish);
    }
}

}  // namespace

namespace {

// --- The shipped screens ------------------------------------------------------------------

class ShippedHubTest : public ::testing::Test {
protected:
    ShippedHubTest()
    {
        screen.Stage({"scripts/login.lua", "scripts/classroomwindow.lua", "scripts/chooseplayer.lua",
                      "scripts/tips.lua", "scripts/help.lua", "scripts/hubparts.lua", "scripts/yesno.lua",
                      "scripts/savefailed.lua", "strings/en/strings.xml", "strings/sp/strings.xml"});
        screen.UseStagedStrings();
    }
    std::string Shown(const char* name) { return TextOf(screen.Find(name)); }

    ScreenRig screen;
};

TEST_F(ShippedHubTest, LoginStartClassroomChangePlayer)
{
    screen.AddUsers({"Mira", "Noor"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_NE(screen.FindAs<TWindow>("login"), nullptr);
    EXPECT_EQ(Shown("welcome"), "Welcome, Mira!");

    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_NE(screen.FindAs<ClassroomWindow>("classroom"), nullptr);
    EXPECT_TRUE(screen.Doc().IsLoggedIn());
    EXPECT_EQ(Shown("welcome"), "Welcome, Mira!");

    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2) << "the chooser is up";
    EXPECT_EQ(Shown("button0"), "(no text)");
}

TEST_F(ShippedHubTest, TheChooserLogsTheChosenPlayerIn)
{
    screen.AddUsers({"Mira", "Noor"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    EXPECT_EQ(screen.Lua("return GetButtonToggleState('button0'), GetButtonToggleState('button1')"), "true, false");

    ASSERT_TRUE(screen.ClickWindow("button1"));
    ASSERT_TRUE(screen.ClickWindow("ok"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(screen.tutor.prefs->GetCurrentUserIndex(), 1);
    EXPECT_TRUE(screen.Doc().IsLoggedIn());
    EXPECT_EQ(screen.Find("lessonbutton") != nullptr, true) << "back in the classroom";
    EXPECT_EQ(Shown("welcome"), "Welcome, Noor!");
}

TEST_F(ShippedHubTest, NobodyLoggedInCancelGoesToLogin)
{
    // A fresh install: Start finds no player, the classroom asks for one,
    // the chooser is empty, and Cancel leads back to the login screen.
    ASSERT_TRUE(screen.StartMainScript());
    EXPECT_EQ(screen.Find("welcome")->GetFlags() & kWindowVisible, 0u);
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2) << "the chooser opened by itself";
    EXPECT_FALSE(screen.Doc().IsLoggedIn());
    EXPECT_TRUE(screen.Find("chooserempty")->IsVisibleOnScreen());
    ASSERT_TRUE(screen.ClickWindow("ok"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 2) << "OK without players does nothing";

    ASSERT_TRUE(screen.ClickWindow("cancel"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_NE(screen.FindAs<TWindow>("login"), nullptr);
    EXPECT_EQ(screen.Find("classroom"), nullptr);
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1) << "the login screen asks for nobody";
}

TEST_F(ShippedHubTest, DeleteAsksAndLogsOutBeforeTheSlotsMove)
{
    screen.AddUsers({"Mira", "Noor", "Ola"}, 2);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_TRUE(screen.Doc().IsLoggedIn());
    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("button0"));
    ASSERT_TRUE(screen.ClickWindow("delete"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 3) << "the question is up";
    EXPECT_EQ(Shown("yesnobody"), "Mira and all of this player's progress will be deleted.");
    const int writesBefore = screen.tutor.store->fileWrites;
    ASSERT_TRUE(screen.ClickWindow("yes"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 2);
    EXPECT_FALSE(screen.Doc().IsLoggedIn()) << "logged out before the deletion";
    EXPECT_GT(screen.tutor.store->fileWrites, writesBefore);
    EXPECT_EQ(screen.tutor.prefs->GetNumUsers(), 2);
    EXPECT_EQ(Str(screen.tutor.prefs->GetUserName(0)), "Noor");
    EXPECT_EQ(Str(screen.tutor.store->GetString("name", "", 1)), "Ola") << "Ola's records stayed hers";

    // Nobody is logged in now: Cancel leads to the login screen.
    ASSERT_TRUE(screen.ClickWindow("cancel"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_NE(screen.FindAs<TWindow>("login"), nullptr);
}

// The classroom's help is the classroom's whichever screen the player came
// back from (the designer leaves its where-from code behind); Esc closes it
// as Close does.
TEST_F(ShippedHubTest, TheClassroomsHelpIsItsOwnAndEscClosesIt)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    for (const char* before : {"FROMDOITYOURSELF", "FROMSPEED", "FROMCLASSROOM"}) {
        SCOPED_TRACE(before);
        screen.Lua(std::string("SetWhereFrom('") + before + "')");
        ASSERT_TRUE(screen.ClickWindow("helpbutton"));
        screen.Settle();
        ASSERT_EQ(screen.Depth(), 2);
        EXPECT_EQ(Shown("txt_help_message").rfind("<b>The classroom</b>", 0), 0u) << Shown("txt_help_message");
        screen.rig.ui.Key(kEventChar, 27);
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 1) << "Esc closed the help";
    }
}

// Quit in the classroom asks first, as closing the window does: No stays,
// Yes quits (there may be no window frame to close in full screen).
TEST_F(ShippedHubTest, TheClassroomQuitsAfterAsking)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    for (const char* answer : {"no", "yes"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(screen.ClickWindow("quit"));
        screen.Settle();
        ASSERT_EQ(screen.Depth(), 2);
        EXPECT_EQ(Shown("yesnotitle"), "Quit Tolva?");
        ASSERT_TRUE(screen.ClickWindow(answer));
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 1);
        EXPECT_EQ(screen.rig.ui.host->quits, std::string(answer) == "yes" ? std::vector<int>{0} : std::vector<int>{});
    }
}

// When the progress cannot be saved, the quit question says so, where and
// why, and offers to save again and quit (asking again while it fails), to
// quit all the same, or to stay.
TEST_F(ShippedHubTest, TheQuitQuestionSaysWhenTheProgressIsNotSaved)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    std::vector<int>& quits = screen.rig.ui.host->quits;
    const auto ask = [&] {
        EXPECT_TRUE(screen.ClickWindow("quit"));
        screen.Settle();
        EXPECT_EQ(screen.Depth(), 2);
    };
    const auto answer = [&](const char* button) {
        EXPECT_TRUE(screen.ClickWindow(button));
        screen.Settle();
    };

    screen.tutor.store->saveError = ENOSPC;
    ask();
    EXPECT_EQ(Shown("savefailedtitle"), "Quit Tolva?");
    const std::string body = Shown("savefailedbody");
    EXPECT_EQ(body.rfind("Your progress could not be saved in the folder", 0), 0u) << body;
    EXPECT_NE(body.find("There is no space left on the disk. Free some space"), std::string::npos) << body;
    EXPECT_EQ(Shown("retrylabel"), "Save and quit");
    EXPECT_EQ(Shown("yeslabel"), "Quit anyway");
    EXPECT_EQ(Shown("nolabel"), "Stay in Tolva");
    answer("retry");
    EXPECT_EQ(screen.Depth(), 2) << "it still fails: asked again";
    EXPECT_TRUE(quits.empty());
    answer("no");
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_TRUE(quits.empty());

    // It works again: saved, and quits.
    ask();
    screen.tutor.store->saveError = 0;
    answer("retry");
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(quits, std::vector<int>{0});

    // Quit all the same.
    quits.clear();
    screen.tutor.store->saveError = EACCES;
    ask();
    EXPECT_NE(Shown("savefailedbody").find("Tolva is not allowed to write in that folder."), std::string::npos);
    answer("yes");
    EXPECT_EQ(quits, std::vector<int>{0});

    // Saving works: the plain question, which says the progress is saved.
    quits.clear();
    screen.tutor.store->saveError = 0;
    ask();
    EXPECT_EQ(Shown("yesnobody"), "Do you really want to quit? Your progress is saved.");
    answer("no");
    EXPECT_TRUE(quits.empty());
}

// The login screen, where nobody is logged in, quits at once, unless what
// there is to keep cannot be saved.
TEST_F(ShippedHubTest, TheLoginQuitsAtOnceUnlessItCannotSave)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    std::vector<int>& quits = screen.rig.ui.host->quits;
    screen.tutor.store->saveError = EROFS;
    ASSERT_TRUE(screen.ClickWindow("quit"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    EXPECT_NE(Shown("savefailedbody").find("The disk can only be read, not written."), std::string::npos);
    ASSERT_TRUE(screen.ClickWindow("no"));
    screen.Settle();
    EXPECT_TRUE(quits.empty());

    screen.tutor.store->saveError = 0;
    ASSERT_TRUE(screen.ClickWindow("quit"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_EQ(quits, std::vector<int>{0});
}

TEST_F(ShippedHubTest, TipsOpenAndCloseOverTheScreen)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("tips"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    EXPECT_EQ(screen.Lua("return GetWhereFrom()"), "FROMLOGIN");
    EXPECT_EQ(Shown("tip1"), "Sit up straight, keep your feet flat on the floor and your wrists relaxed.");
    EXPECT_EQ(Shown("welcome"), "Welcome, Mira!");
    ASSERT_TRUE(screen.ClickWindow("back"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_NE(screen.FindAs<TWindow>("login"), nullptr);
}

TEST_F(ShippedHubTest, NamesOfAnyBytesShowRightAfterTheyWentThroughThePrefsFile)
{
    // Typed names are ASCII, but renamed players and older prefs files give
    // Latin-1 and mark-up characters.
    screen.AddUsers({"Nu\xF1"
                     "ez",
                     "Ren\xE9"
                     "e",
                     "<b>", "O'Hara"},
                    1);
    const std::string file = screen.tutor.store->Prefs().WriteChunks();
    // The program again on that file.
    CAppState::Destroy();
    CAppState::AllowRecreateForTests();
    auto store = std::make_unique<tutor_test::RecordingStore>(tutor_test::MemoryPrefs(file));
    screen.tutor.store = store.get();
    screen.tutor.prefs = CAppPrefs::Create(std::move(store));
    screen.app = CAppState::GetInstance();
    screen.UseStagedStrings();
    ASSERT_EQ(screen.tutor.prefs->GetNumUsers(), 4);
    EXPECT_EQ(Str(screen.tutor.prefs->GetUserName(0)), "Nu\xF1"
                                                       "ez");

    ASSERT_TRUE(screen.StartMainScript());
    EXPECT_EQ(Shown("welcome"), "Welcome, Ren\xC3\xA9"
                                "e!");
    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);
    EXPECT_EQ(screen.Lua("return GetLabel('button0'), GetLabel('button1'), GetLabel('button2'), GetLabel('button3')"),
              "Nu\xC3\xB1"
              "ez, Ren\xC3\xA9"
              "e, \\<b>, O'Hara");
    for (const char* button : {"button2", "button3"}) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(screen.ClickWindow(button));
        ASSERT_TRUE(screen.ClickWindow("ok"));
        screen.Settle();
        ASSERT_EQ(screen.Depth(), 1);
        EXPECT_EQ(Shown("welcome"), button == std::string("button2") ? "Welcome, \\<b>!" : "Welcome, O'Hara!");
        ASSERT_TRUE(screen.ClickWindow("changeplayer"));
        screen.Settle();
    }
}

}  // namespace
