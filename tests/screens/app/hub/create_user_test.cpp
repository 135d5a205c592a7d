// The new player dialog: CreateNewUser as one table on the in-memory prefs
// (refusals write nothing; a new player's keys; the name as it is stored;
// the tester's shortcut), the dialog without its controls, the slider and
// its labels following the keyboard radios, the screen radios on a display
// that switches or refuses, and the shipped script: the prompt in the name
// field, the refusals it explains, and a new player from the login screen
// and from the chooser.
#include "screens/app/hub/create_user.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "screens/app/hub/choose_player.h"
#include "screens/app/hub/hub_screens.h"
#include "screens/lesson/custom_text_edit.h"
#include "tests/screens/screen_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/screen_size.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/window_script.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;

// Gives the text of a TText window, or "(no text)" for a null window or one of another kind, so a
// missing or wrong label fails as a readable value instead of a crash.
std::string TextOf(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(window)->GetText())
                                                                      : "(no text)";
}

// Builds count distinct names P0, P1, ... P(count-1); for example, Players(3) is {"P0", "P1",
// "P2"}. Players(999) therefore already holds "P5", which the refusal table relies on.
std::vector<std::string> Players(int count)
{
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i)
        names.push_back("P" + std::to_string(i));
    return names;
}

// The dialog's controls without pictures: the name field (no prompt, so a
// name can be put in as it stands), the three radio groups, the slider and
// its labels, and Done.
const char kDialog[] = R"(
CreateUserWindow{ name = 'dialog', x = 0, y = 0, w = 800, h = 600,
  TextEdit{ name = 'txt_userrname', label = '', x = 0, y = 0, w = 300, h = 30, length = 15,
            enablewindow = 'btn_done' },
  Window{ name = 'languages', x = 0, y = 40, w = 400, h = 30,
    BeginGroup(),
    Button{ name = 'rad_english', type = kRadio, x = 0, y = 0, w = 100, h = 30 },
    Button{ name = 'rad_spanish', type = kRadio, x = 100, y = 0, w = 100, h = 30 },
  },
  Window{ name = 'keyboards', x = 0, y = 80, w = 400, h = 30,
    BeginGroup(),
    Button{ name = 'rad_standard', type = kRadio, x = 0, y = 0, w = 100, h = 30 },
    Button{ name = 'rad_tenkey', type = kRadio, x = 100, y = 0, w = 100, h = 30 },
    Button{ name = 'rad_microsoft', type = kRadio, x = 200, y = 0, w = 100, h = 30 },
  },
  Slider{ name = 'sld_wpm', x = 0, y = 120, w = 300, h = 20 },
  Text{ name = 'txt_wpm', label = '', x = 320, y = 120, w = 80, h = 20 },
  Text{ name = 'txt_min', label = '', x = 0, y = 150, w = 150, h = 20 },
  Text{ name = 'txt_max', label = '', x = 150, y = 150, w = 150, h = 20 },
  Text{ name = 'txt_sub_goal', label = '', x = 0, y = 180, w = 400, h = 20 },
  Button{ name = 'btn_done', x = 0, y = 220, w = 100, h = 30 },
}()
)";

// The string table the rig serves to the dialog's lookups: the prompt, the two units and the two
// captions. The labels expected below are built from these short values, such as "25 wpm" from the
// unit "wpm".
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"create_enter_name", "Type"},
    {"create_wpm", "wpm"},
    {"create_kpm", "kpm"},
    {"create_sub_goal_wpm", "Words a minute"},
    {"create_sub_goal_kpm", "Keys a minute"},
    {"welcome", "Hi %1%"},
};

// Each test gets its own ScreenRig, which starts with no players: one creation in
// ADialogWithoutItsControls leaves exactly one.
class CreateUserTest : public ::testing::Test {
protected:
    // The strings are set before any script runs, so the dialog finds them when it is built and
    // fills its prompt and labels.
    CreateUserTest() { screen.SetStrings(kStrings); }

    // The dialog of that script in the bottom layer.
    void Open(const std::string& script = kDialog)
    {
        // The rig's Lua returns an empty string on success and the error text otherwise, so this
        // both runs the script and shows any error in the failure.
        ASSERT_EQ(screen.Lua(script), "");
        // FindAs gives the window of that name as a TCreateUser; the result is checked at once,
        // since every later call goes through dialog.
        dialog = screen.FindAs<TCreateUser>("dialog");
        ASSERT_NE(dialog, nullptr);
    }
    // A radio chosen as the player chooses it: clicked, and its message
    // delivered.
    void Choose(const char* radio)
    {
        ASSERT_TRUE(screen.ClickWindow(radio)) << radio;
        screen.Pass();
    }
    bool Checked(const char* radio)
    {
        // Script results come back as text, so the toggle state is compared with "true".
        return screen.Lua(std::string("return GetButtonToggleState('") + radio + "')") == "true";
    }
    TSlider* Slider() { return screen.FindAs<TSlider>("sld_wpm"); }
    // Returns the script's answer as text, "true" or "false", exactly as the shipped script would
    // see it.
    std::string CreateNewUser() { return screen.Lua("return CreateNewUser()"); }

    ScreenRig screen;
    // Null until Open finds the dialog.
    TCreateUser* dialog = nullptr;
};

// What a new player's records hold, of what the dialog decides.
struct Stored {
    std::string name;
    int mode = 0;
    int style = 1;
    int standardGoal = 40;
    int tenKeyGoal = 130;
    bool spanish = false;
    // Read back under m_nSyllabusPos[1] when mode is 1, and under m_nSyllabusPos[0] otherwise.
    int position = 0;  // in the player's mode
};

TEST(CreateNewUserTest, OneNewPlayerOrNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> players;
        std::string name;  // put into the field as it stands
        std::vector<const char*> radios;
        // The slider runs from 0 to 1 over the keyboard's range. On ten-key (80 to 400), 0.375
        // gives 80 + 0.375 × 320 = 200. On standard (25 to 120), 1.0 gives 120.
        float slider;  // moved to this after the radios; below 0: not moved
        bool created;
        Stored stored;
        // The cases show -1 for a name without the exact upper-case prefix or with nothing after
        // it. A letter or a negative number after the prefix gives 0, and a number past the end is
        // held at 25 (99 gives 25).
        int tester;  // TesterPosition of the name: -1 not a tester's
    };
    // The limits traced here: 998 players still take one more, 999 refuse. A name is cut to 15
    // bytes before the taken-name check, so "Christopher Colin" collides with a stored
    // "Christopher Col".
    const Case cases[] = {
        {"a first player", {}, "Ana", {}, -1, true, {"Ana"}, -1},
        {"an empty name", {"Ana"}, "", {}, -1, false, {}, -1},
        {"a blank first", {"Ana"}, " Bo", {}, -1, false, {}, -1},
        {"a punctuation mark first", {"Ana"}, "!", {}, -1, false, {}, -1},
        // Letters are letters in every language the program speaks.
        {"an accented capital first", {"Ana"}, "\xC9lise", {}, -1, true, {"\xC9lise"}, -1},
        {"an accented small letter first", {"Ana"}, "\xED\xF1igo", {}, -1, true, {"\xED\xF1igo"}, -1},
        {"a letter of 0x80-0x9F first", {"Ana"}, "\x8Aimon", {}, -1, true, {"\x8Aimon"}, -1},
        {"an inverted question mark first", {"Ana"}, "\xBFQui\xE9n", {}, -1, false, {}, -1},
        {"a multiplication sign first", {"Ana"}, "\xD7x", {}, -1, false, {}, -1},
        {"a masculine ordinal first", {"Ana"}, "\xBAuno", {}, -1, false, {}, -1},
        {"a digit first", {"Ana"}, "7up", {}, -1, true, {"7up"}, -1},
        {"a name taken", {"Ana", "Bo"}, "Bo", {}, -1, false, {}, -1},
        {"the case counts", {"Ana"}, "ana", {}, -1, true, {"ana"}, -1},
        {"998 players make room for one more", Players(998), "Last", {}, -1, true, {"Last"}, -1},
        {"999 players are the most", Players(999), "Late", {}, -1, false, {}, -1},
        {"ten-key with goal 200", {}, "Ana", {"rad_tenkey"}, 0.375f, true, {"Ana", 1, 1, 40, 200}, -1},
        {"the ergonomic keyboard", {}, "Ana", {"rad_microsoft"}, -1, true, {"Ana", 0, 2, 40, 130}, -1},
        {"standard with goal 120", {}, "Ana", {"rad_tenkey", "rad_standard"}, 1.0f, true, {"Ana", 0, 1, 120}, -1},
        {"Spanish", {}, "Ana", {"rad_spanish"}, -1, true, {"Ana", 0, 1, 40, 130, true}, -1},
        {"a tester at 12", {}, "QARVELD12", {}, -1, true, {"QARVELD12", 0, 1, 40, 130, false, 12}, 12},
        {"a tester beyond the syllabus", {}, "QARVELD99", {}, -1, true, {"QARVELD99", 0, 1, 40, 130, false, 25}, 25},
        {"a tester at a letter", {}, "QARVELDx", {}, -1, true, {"QARVELDx"}, 0},
        {"a tester below 0", {}, "QARVELD-3", {}, -1, true, {"QARVELD-3"}, 0},
        {"a blank after the prefix", {}, "QARVELD 7", {}, -1, true, {"QARVELD 7", 0, 1, 40, 130, false, 7}, 7},
        {"a ten-key tester", {}, "QARVELD4", {"rad_tenkey"}, -1, true, {"QARVELD4", 1, 1, 40, 130, false, 4}, 4},
        {"the prefix alone", {}, "QARVELD", {}, -1, true, {"QARVELD"}, -1},
        {"the prefix in lower case", {}, "qarveld12", {}, -1, true, {"qarveld12"}, -1},
        // The profile keeps 15 bytes, and its save writes them over the
        // slot's name: the name is taken as it will be stored.
        {"a long name is cut", {}, "Christopher Colin", {}, -1, true, {"Christopher Col"}, -1},
        {"a long name that is taken once cut", {"Christopher Col"}, "Christopher Colin", {}, -1, false, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so no case sees another's players, writes or current index.
        ScreenRig rig;
        rig.SetStrings(kStrings);
        const int count = static_cast<int>(c.players.size());
        if (count > 0)
            rig.AddUsers(c.players, 0);
        // Kept so a refusal can be shown to leave the current player where it was.
        const int currentBefore = rig.tutor.prefs->GetCurrentUserIndex();
        ASSERT_EQ(rig.Lua(kDialog), "");
        for (const char* radio : c.radios) {
            ASSERT_TRUE(rig.ClickWindow(radio));
            rig.Pass();
        }
        // The slider moves after the radios because choosing a keyboard puts the slider back at
        // that keyboard's default. "standard with goal 120" goes to ten-key and back, then sets
        // 1.0.
        if (c.slider >= 0.0f)
            rig.FindAs<TSlider>("sld_wpm")->SetValue(c.slider, false);
        // The explicit length puts the bytes in as they stand, high bytes included; kDialog's
        // field has no prompt to clear first.
        rig.FindAs<TText>("txt_userrname")->SetText(TSharedString(c.name.data(), static_cast<int>(c.name.size())));
        // TesterPosition is checked for every case, refused or not, since it depends only on the
        // name.
        EXPECT_EQ(TCreateUser::TesterPosition(TSharedString(c.name.c_str()), TSharedString(c.name.c_str())), c.tester);
        // Both counters start from zero here, so only what CreateNewUser itself writes is counted;
        // a refusal must leave both untouched.
        rig.tutor.store->writes.clear();
        rig.tutor.store->fileWrites = 0;

        EXPECT_EQ(rig.Lua("return CreateNewUser()"), c.created ? "true" : "false");
        tutor_test::RecordingStore& store = *rig.tutor.store;
        if (!c.created) {
            EXPECT_TRUE(store.writes.empty()) << store.writes.size() << " values written";
            EXPECT_EQ(store.fileWrites, 0);
            EXPECT_EQ(rig.tutor.prefs->GetNumUsers(), count);
            EXPECT_EQ(rig.tutor.prefs->GetCurrentUserIndex(), currentBefore);
            EXPECT_EQ(Str(rig.FindAs<TText>("txt_userrname")->GetText()), c.name) << "the field keeps its text";
            continue;
        }
        // The new player is appended: with 998 players it lands at index 998, and it becomes the
        // current player.
        const int n = count;
        EXPECT_EQ(rig.tutor.prefs->GetNumUsers(), count + 1);
        EXPECT_EQ(rig.tutor.prefs->GetCurrentUserIndex(), n);
        EXPECT_GT(store.fileWrites, 0);
        const Stored& s = c.stored;
        // The position key follows the mode, so "a ten-key tester" is read from m_nSyllabusPos[1]
        // and the rest from m_nSyllabusPos[0].
        const int position = s.mode == 1 ? 1 : 0;
        // The end-key choice is read back through CSettings for slot n rather than as a raw key.
        CSettings settings;
        settings.Load(store, n);
        // The golden list of a new player's keys.
        const std::vector<std::string> expected = {
            "name=" + s.name,
            "voicelevel=750",
            "soundlevel=750",
            "musiclevel=515",
            "m_Mode=" + std::to_string(s.mode),
            "m_nKbdStyle=" + std::to_string(s.style),
            "m_goalSpeed[0]=" + std::to_string(s.standardGoal),
            "m_goalSpeed[1]=" + std::to_string(s.tenKeyGoal),
            "m_bSpanish=" + std::to_string(s.spanish ? 1 : 0),
            "m_registerDate=03/07/24",
            "m_nSyllabusPos[" + std::to_string(position) + "]=" + std::to_string(s.position),
            "end key=0",
            "m_bFullScreenMode=0",
        };
        // Rebuilt in the golden list's order from what the store holds, so one EXPECT_EQ shows
        // every wrong key at once.
        std::vector<std::string> written;
        for (const std::string& line : expected) {
            // The key is the text before '=', e.g. "m_nSyllabusPos[1]" from
            // "m_nSyllabusPos[1]=12".
            const std::string key = line.substr(0, line.find('='));
            // Names and dates are read as strings with "(none)" as the default, and the rest as
            // ints with -1, so a key never written shows up as such.
            if (key == "name" || key == "m_registerDate")
                written.push_back(key + "=" + Str(store.GetString(key.c_str(), "(none)", n)));
            else if (key == "end key")
                written.push_back(key + "=" + (settings.IsEndKeyRequired() ? "1" : "0"));
            else
                written.push_back(key + "=" + std::to_string(store.GetInt(key.c_str(), -1, n)));
        }
        EXPECT_EQ(written, expected);
        // The slot in prefs holds the cut name too, e.g. "Christopher Col", so the roster and the
        // records agree.
        EXPECT_EQ(Str(rig.tutor.prefs->GetUserName(n)), s.name) << "the slot holds the name as stored";
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(Str(rig.tutor.prefs->GetUserName(i)), c.players[static_cast<size_t>(i)]) << "others keep theirs";
    }
}

// With no radios, language and keyboard fall back to English and style 1; the missing slider,
// labels and Done are simply skipped.
TEST_F(CreateUserTest, ADialogWithoutItsControls)
{
    // No radios: English on the standard keyboard. No labels, no slider, no
    // Done: the dialog still opens and follows the messages.
    Open(R"(
      CreateUserWindow{ name = 'dialog', x = 0, y = 0, w = 400, h = 300,
        TextEdit{ name = 'txt_userrname', label = '', x = 0, y = 0, w = 300, h = 30 },
        Text{ name = 'sld_wpm', label = '', x = 0, y = 40, w = 300, h = 30 },
      }()
    )");
    // The message names a window called sld_wpm, but that window is a Text, so the dialog does not
    // treat it as a slider and reports it unhandled.
    TMessage slider(kSliderSet, "sld_wpm", nullptr);
    EXPECT_FALSE(dialog->OnMessage(slider)) << "a text window is no slider";
    // A keyboard press is handled even though no keyboard radio exists; the mode stays 0.
    TMessage keyboard(kButtonPress, "rad_tenkey", nullptr);
    EXPECT_TRUE(dialog->OnMessage(keyboard));
    EXPECT_EQ(dialog->GetMode(), 0) << "no keyboard radio checked: the table's last row";
    screen.FindAs<TText>("txt_userrname")->SetText("Ana");
    EXPECT_EQ(CreateNewUser(), "true");
    // Slot 0, since the fixture started with no players.
    EXPECT_EQ(screen.tutor.store->GetInt("m_bSpanish", -1, 0), 0);
    EXPECT_EQ(screen.tutor.store->GetInt("m_nKbdStyle", -1, 0), 1);

    // Without the name field nobody is made.
    ASSERT_EQ(screen.Lua("DestroyWindow('txt_userrname')"), "");
    // Without the name field there is no name to read, so the count stays at the one player made
    // above.
    EXPECT_EQ(CreateNewUser(), "false");
    EXPECT_EQ(screen.tutor.prefs->GetNumUsers(), 1);
}

TEST_F(CreateUserTest, TheSliderAndItsLabelsFollowTheKeyboard)
{
    Open();
    EXPECT_TRUE(Checked("rad_english"));
    EXPECT_TRUE(Checked("rad_standard"));
    // The field starts with the create_enter_name string as its prompt.
    EXPECT_EQ(TextOf(screen.Find("txt_userrname")), "Type") << "the prompt";
    // Done is hidden until the field holds a name; it is the window the field's enablewindow
    // names.
    EXPECT_EQ(screen.Find("btn_done")->GetFlags() & kWindowVisible, 0u) << "Done waits for a name";

    struct Step {
        const char* radio;  // chosen, or null
        float slider;       // moved to this, or below 0
        float value;        // the slider's value afterwards
        const char* goal;
        const char* minimum;
        const char* maximum;
        const char* caption;
    } const steps[] = {
        {nullptr, -1, 15.0f / 95.0f, "40", "25 wpm", "120 wpm", "Words a minute"},
        {"rad_tenkey", -1, 0.15625f, "130", "80 kpm", "400 kpm", "Keys a minute"},
        {nullptr, 0.5f, 0.5f, "240", "80 kpm", "400 kpm", "Keys a minute"},
        {nullptr, 0.0f, 0.0f, "80", "80 kpm", "400 kpm", "Keys a minute"},
        {"rad_standard", -1, 15.0f / 95.0f, "40", "25 wpm", "120 wpm", "Words a minute"},
        {nullptr, 1.0f, 1.0f, "120", "25 wpm", "120 wpm", "Words a minute"},
        {"rad_microsoft", -1, 15.0f / 95.0f, "40", "25 wpm", "120 wpm", "Words a minute"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.radio ? step.radio : "slider") + " " + step.goal);
        if (step.radio != nullptr)
            Choose(step.radio);
        if (step.slider >= 0.0f)
            Slider()->SetValue(step.slider, false);
        // Compared within float tolerance, since the value is computed from a division.
        EXPECT_FLOAT_EQ(Slider()->GetValue(), step.value);
        EXPECT_EQ(TextOf(screen.Find("txt_wpm")), step.goal);
        EXPECT_EQ(TextOf(screen.Find("txt_min")), step.minimum);
        EXPECT_EQ(TextOf(screen.Find("txt_max")), step.maximum);
        EXPECT_EQ(TextOf(screen.Find("txt_sub_goal")), step.caption);
    }
    // The ergonomic radio sets style 2, matching the row in the creation table.
    EXPECT_EQ(dialog->GetKeyboardStyle(), 2);
}

// --- The screen radios ------------------------------------------------------------------------

// The tutor's platform with a display that switches or refuses as asked, the
// window manager and its script host, and a dialog of the two screen radios.
class CreateUserScreenModeTest : public ::testing::Test {
protected:
    // The order matters: the platform comes first, then the store and prefs, then the script host
    // and hooks, and registration comes last so the dialog's type is known before any script
    // builds it.
    CreateUserScreenModeTest()
    {
        platform.Build();
        auto recording = std::make_unique<tutor_test::RecordingStore>();
        // Kept as a raw pointer before ownership moves into prefs, so the test can still read the
        // store.
        store = recording.get();
        prefs = CAppPrefs::Create(std::move(recording));
        ui.manager->SetScript(host);
        // The hooks are process-wide; the destructor clears them.
        SetUiHooks(hooks);
        RegisterWindowTypes(*ui.manager, GetTutorWindowTypes());
        RegisterScreenWindowTypes(*ui.manager, *hooks);
    }
    // Resets the process-wide hooks and screen size so later tests do not inherit this fixture's
    // display.
    ~CreateUserScreenModeTest() override
    {
        SetUiHooks(nullptr);
        SetScreenSize(0, 0);
    }

    // Builds the dialog with only the two screen radios in the top modal layer. It returns null
    // when the dialog is missing or of another kind, and the caller asserts on that.
    TCreateUser* Open()
    {
        EXPECT_TRUE(host->DoLuaString(R"(
          CreateUserWindow{ name = 'dialog', x = 0, y = 0, w = 400, h = 100,
            Window{ name = 'screens', x = 0, y = 0, w = 400, h = 40,
              BeginGroup(),
              Button{ name = 'rad_full_on', type = kRadio, x = 0, y = 0, w = 100, h = 40 },
              Button{ name = 'rad_full_off', type = kRadio, x = 200, y = 0, w = 100, h = 40 },
            },
          }()
        )"));
        TWindow* found = ui.manager->GetTopModal()->FindChild("dialog", -1);
        return found != nullptr && found->IsKindOf(TCreateUser::GetClassId()) ? static_cast<TCreateUser*>(found)
                                                                              : nullptr;
    }
    bool Checked(const char* radio)
    {
        TWindow* found = ui.manager->GetTopModal()->FindChild(radio, -1);
        return found != nullptr && static_cast<TButton*>(found)->IsChecked();
    }
    // A full press at height 20, the middle of the 40-high radios: x 50 lands on rad_full_on (0 to
    // 100) and x 250 on rad_full_off (200 to 300). The Tick delivers what the press queued.
    void Click(int x)
    {
        ui.Send(kEventMouseMove, x, 20);
        ui.Send(kEventMouseDown, x, 20);
        ui.Send(kEventMouseUp, x, 20);
        ui.Tick();
    }

    tutor_test::TutorPlatform platform;
    tutor_test::RecordingStore* store = nullptr;
    CAppPrefs* prefs = nullptr;
    UiFixture ui;
    // Shared with the window manager through SetScript, so scripts run here build windows in ui.
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    std::shared_ptr<CScreenHooks> hooks = std::make_shared<CScreenHooks>();
};

TEST_F(CreateUserScreenModeTest, TheDisplayFollowsUnlessItRefuses)
{
    struct Case {
        const char* what;
        bool fullAtStart;
        bool switchWorks;
        bool bigScreen;  // windowed mode allowed
        // The display's fields are reset for each case, because one fixture and one display serve
        // every case.
        int clickX;      // 50 full screen, 250 window
        int switches;
        bool flag;
        bool fullAfter;
    } const cases[] = {
        {"full screen already", true, true, true, 50, 0, true, true},
        {"a window already", false, true, true, 250, 0, false, false},
        {"to full screen", false, true, true, 50, 1, true, true},
        {"to a window", true, true, true, 250, 1, false, false},
        {"full screen refused", false, false, true, 50, 1, false, false},
        {"a window on a small screen", true, true, false, 250, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform.display->fullScreen = c.fullAtStart;
        platform.display->switchWorks = c.switchWorks;
        platform.display->switches = 0;
        SetScreenSize(c.bigScreen ? 1920 : 1024, c.bigScreen ? 1080 : 768);
        TCreateUser* dialog = Open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetFullScreenFlag(), c.fullAtStart);
        EXPECT_EQ(Checked("rad_full_on"), c.fullAtStart) << "the radios show the display";
        EXPECT_EQ(Checked("rad_full_off"), !c.fullAtStart);

        Click(c.clickX);
        EXPECT_EQ(platform.display->switches, c.switches);
        EXPECT_EQ(platform.display->fullScreen, c.fullAfter);
        EXPECT_EQ(dialog->GetFullScreenFlag(), c.flag) << "the flag is the display's mode";
        EXPECT_EQ(Checked("rad_full_on"), c.flag) << "the radio of the display's mode is checked";
        EXPECT_EQ(Checked("rad_full_off"), !c.flag);
        // The dialog is destroyed and the destruction delivered, so the next case's Open builds a
        // fresh one.
        ASSERT_TRUE(host->DoLuaString("DestroyWindow('dialog')"));
        ui.Tick();
    }
}

// --- The shipped dialog ------------------------------------------------------------------------

class ShippedCreateUserTest : public ::testing::Test {
protected:
    // Both languages' strings are staged, so the dialog's language radios can switch the table.
    ShippedCreateUserTest()
    {
        screen.Stage({"scripts/login.lua", "scripts/classroomwindow.lua", "scripts/chooseplayer.lua",
                      "scripts/createuser.lua", "scripts/hubparts.lua", "scripts/tips.lua", "scripts/yesno.lua",
                      "strings/en/strings.xml", "strings/sp/strings.xml"});
        screen.UseStagedStrings();
    }
    std::string Shown(const char* name) { return TextOf(screen.Find(name)); }
    // Each byte becomes one character event; the cast keeps high bytes from going negative.
    void Type(const std::string& text)
    {
        for (char c : text)
            screen.rig.ui.Key(kEventChar, static_cast<uint8_t>(c));
    }
    // Opens the dialog from the screen's button of that name.
    void OpenFrom(const char* button)
    {
        ASSERT_TRUE(screen.ClickWindow(button)) << button;
        screen.Settle();
        ASSERT_NE(screen.FindAs<TCreateUser>("createuser"), nullptr);
    }
    bool LoggedIn() { return screen.Doc().IsLoggedIn(); }

    ScreenRig screen;
};

// The field holds the prompt as single-byte text, while the text engine receives a multibyte form.
// Only the first bytes of the display text, as many as the expected form has, are compared.
TEST(ShippedCreateUserDialogTest, ThePromptIsSingleByteTextInBothLanguages)
{
    struct Case {
        const char* language;
        std::string prompt;  // the field's text: Latin-1
        std::string shown;   // what the field hands the text engine
    } const cases[] = {
        {"en", "Type your name here", "Type your name here"},
        {"sp", "Escriba aqu\xED su nombre", "Escriba aqu\xC3\xAD su nombre"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        ScreenRig rig;
        // Only createuser.lua and hubparts.lua are staged, and the dialog script is run directly,
        // without the main script.
        rig.Stage({"scripts/createuser.lua", "scripts/hubparts.lua"});
        rig.UseStagedStrings(c.language);
        ASSERT_TRUE(rig.rig.host->DoLuaString("ReadFile('scripts/createuser.lua')"));
        auto* field = rig.FindAs<TCustomTextEdit>("txt_userrname");
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(Str(field->GetText()), c.prompt);
        EXPECT_EQ(Str(field->GetDisplayText()).substr(0, c.shown.size()), c.shown);
        // The prompt is still in place, not cleared.
        EXPECT_FALSE(field->IsCleared());
        EXPECT_EQ(rig.Lua("return CreateNewUser()"), "false") << "the prompt is no name";
        EXPECT_EQ(rig.tutor.prefs->GetNumUsers(), 0);
    }
}

// The checks come in a fixed order: the player limit first, then a taken name, then the name's
// first character. "-x-" is refused as taken, not for its first character.
TEST(ShippedCreateUserDialogTest, RefusalsSayWhyInTheOrderAsked)
{
    struct Case {
        const char* what;
        std::vector<std::string> players;
        std::string typed;
        std::string said;
    } const cases[] = {
        {"999 players", Players(999), "Zoe",
         "There are 999 players already. Please delete one before you add another."},
        {"999 players, the name taken too", Players(999), "P5",
         "There are 999 players already. Please delete one before you add another."},
        {"the name taken", {"Ana"}, "Ana", "A player with this name already exists. Please choose another name."},
        {"a name taken that a new name could not start",
         {"-x-"},
         "-x-",
         "A player with this name already exists. Please choose another name."},
        {"a punctuation mark first", {"Ana"}, "-Bo", "A name must begin with a letter or a digit."},
        {"a blank first", {}, " Bo", "A name must begin with a letter or a digit."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScreenRig rig;
        rig.Stage({"scripts/login.lua", "scripts/createuser.lua", "scripts/hubparts.lua", "strings/en/strings.xml"});
        rig.UseStagedStrings();
        if (!c.players.empty())
            rig.AddUsers(c.players, 0);
        ASSERT_TRUE(rig.StartMainScript());
        ASSERT_TRUE(rig.ClickWindow("newplayer"));
        rig.Settle();
        // Depth 2 is the dialog over the login screen.
        ASSERT_EQ(rig.Depth(), 2);
        EXPECT_FALSE(rig.Find("btn_done")->IsVisibleOnScreen());
        for (char ch : c.typed)
            rig.rig.ui.Key(kEventChar, static_cast<uint8_t>(ch));
        ASSERT_TRUE(rig.ClickWindow("btn_done")) << "Done shows once a name is typed";
        rig.Settle();
        EXPECT_EQ(rig.Depth(), 2) << "the dialog stays";
        // The refusal is explained in the dialog's txt_refusal text, while the dialog stays open.
        EXPECT_EQ(TextOf(rig.Find("txt_refusal")), c.said);
        EXPECT_EQ(TextOf(rig.Find("txt_userrname")), c.typed) << "the field keeps the name";
        EXPECT_EQ(rig.tutor.prefs->GetNumUsers(), static_cast<int>(c.players.size()));
    }
}

TEST_F(ShippedCreateUserTest, ANewPlayerFromTheLoginScreenGoesToTheClassroom)
{
    ASSERT_TRUE(screen.StartMainScript());
    // Given up: back to the login screen, nobody made.
    OpenFrom("newplayer");
    ASSERT_TRUE(screen.ClickWindow("btn_cancel"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_NE(screen.FindAs<TLogin>("login"), nullptr);
    EXPECT_EQ(screen.tutor.prefs->GetNumUsers(), 0);

    OpenFrom("newplayer");
    Type("Ana");
    ASSERT_TRUE(screen.ClickWindow("rad_tenkey"));
    screen.Settle();
    EXPECT_EQ(Shown("txt_min"), "80 kpm");
    // Enter presses Done.
    screen.rig.ui.Key(kEventChar, 13);
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    ASSERT_NE(screen.FindAs<ClassroomWindow>("classroom"), nullptr);
    EXPECT_EQ(Shown("welcome"), "Welcome, Ana!");
    EXPECT_TRUE(LoggedIn());
    EXPECT_EQ(screen.tutor.prefs->GetCurrentUserIndex(), 0);
    // Mode 1 is the ten-key choice made above, with its default goal of 130.
    EXPECT_EQ(screen.Doc().GetMode(), 1);
    EXPECT_EQ(screen.Doc().GetProfile().GetGoalSpeed(1), 130);
}

TEST_F(ShippedCreateUserTest, ASpanishNewPlayerIsGreetedInSpanish)
{
    ASSERT_TRUE(screen.StartMainScript());
    OpenFrom("newplayer");
    Type("Ana");
    ASSERT_TRUE(screen.ClickWindow("rad_spanish"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("btn_done"));
    screen.Settle();
    ASSERT_NE(screen.FindAs<ClassroomWindow>("classroom"), nullptr);
    // Searched for rather than matched whole, so the check holds whatever precedes the greeting.
    EXPECT_NE(Shown("welcome").find("Le damos la bienvenida, Ana!"), std::string::npos) << Shown("welcome");
    EXPECT_TRUE(screen.Doc().GetProfile().IsSpanish());
}

// The language chosen is spoken at once, by the dialog and by the login
// screen under it (the prompt, the goal's units too); closed without a new
// player, both speak the language of before; a Spanish player goes on in
// Spanish. A name may begin with an accented letter.
TEST_F(ShippedCreateUserTest, TheLanguageChosenIsSpokenAtOnce)
{
    ASSERT_TRUE(screen.StartMainScript());
    OpenFrom("newplayer");
    EXPECT_EQ(Shown("createtitle"), "New player");
    ASSERT_TRUE(screen.ClickWindow("rad_spanish"));
    screen.Settle();
    EXPECT_EQ(Shown("createtitle"), "Nuevo jugador");
    EXPECT_EQ(Shown("rad_englishlabel"), "Ingl\xC3\xA9s");
    EXPECT_EQ(Shown("txt_min"), "25 ppm");
    // The prompt stays single-byte text even while the labels around it are multibyte.
    EXPECT_EQ(Shown("txt_userrname"), "Escriba aqu\xED su nombre") << "the prompt, as single-byte text";
    EXPECT_EQ(TextOf(screen.rig.ui.manager->GetModalStack().back()->FindChild("startlabel", -1)), "Empezar")
        << "the login screen under it";
    ASSERT_TRUE(screen.ClickWindow("rad_english"));
    screen.Settle();
    EXPECT_EQ(Shown("createtitle"), "New player");
    EXPECT_EQ(Shown("txt_min"), "25 wpm");

    ASSERT_TRUE(screen.ClickWindow("rad_spanish"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("btn_cancel"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 1);
    EXPECT_EQ(TextOf(screen.Find("startlabel")), "Start") << "given up: the language of before";
    // Cancelling puts the strings language back to English as well as the labels.
    EXPECT_EQ(Str(screen.tutor.prefs->GetStringsLanguage()), "en");

    OpenFrom("newplayer");
    EXPECT_EQ(Shown("createtitle"), "New player");
    Type("\xCD\xF1igo");
    ASSERT_TRUE(screen.ClickWindow("rad_spanish"));
    screen.Settle();
    // Switching language replaces only the prompt, never typed text.
    EXPECT_EQ(Shown("txt_userrname"), "\xCD\xF1igo") << "a name typed is no prompt: it stays";
    ASSERT_TRUE(screen.ClickWindow("btn_done"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 1);
    ASSERT_NE(screen.FindAs<ClassroomWindow>("classroom"), nullptr);
    EXPECT_EQ(Shown("welcome"), "\xC2\xA1Le damos la bienvenida, \xC3\x8D\xC3\xB1igo!");
    EXPECT_TRUE(screen.Doc().GetProfile().IsSpanish());
}

// A press on the goal slider's rail takes the thumb, and the goal, there.
TEST_F(ShippedCreateUserTest, TheGoalSliderTakesAPressOnItsRail)
{
    ASSERT_TRUE(screen.StartMainScript());
    OpenFrom("newplayer");
    TWindow* slider = screen.Find("sld_wpm");
    ASSERT_NE(slider, nullptr);
    const TRect rail = slider->GetScreenRect();
    // Presses land on the rail's vertical middle.
    const int y = (rail.top + rail.bottom) / 2;
    EXPECT_EQ(Shown("txt_wpm"), "40");
    // On standard's 25 to 120 range, 0.9 of the rail is about 25 + 0.9 × 95 = 110.5, shown as 110,
    // and 0.1 is about 34.
    for (const auto& [fraction, goal] : {std::pair{0.9, "110"}, std::pair{0.1, "34"}}) {
        const int x = rail.left + static_cast<int>(fraction * (rail.right - rail.left));
        screen.rig.ui.Send(kEventMouseMove, x, y);
        screen.rig.ui.Send(kEventMouseDown, x, y);
        screen.rig.ui.Send(kEventMouseUp, x, y);
        screen.Pass();
        EXPECT_EQ(Shown("txt_wpm"), goal) << fraction;
    }
}

TEST_F(ShippedCreateUserTest, ANewPlayerFromTheChooserJoinsItsList)
{
    screen.AddUsers({"Mira", "Noor"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_TRUE(LoggedIn());
    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2);

    // Mira's records are written before the dialog opens.
    const int writesBefore = screen.tutor.store->fileWrites;
    OpenFrom("newplayer");
    EXPECT_FALSE(LoggedIn());
    EXPECT_GT(screen.tutor.store->fileWrites, writesBefore);
    Type("O'Neil");
    ASSERT_TRUE(screen.ClickWindow("btn_done"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2) << "back in the chooser";
    EXPECT_TRUE(LoggedIn());
    // The new player comes after Mira and Noor, at index 2.
    EXPECT_EQ(screen.tutor.prefs->GetCurrentUserIndex(), 2);
    // The script's two results come back joined by ", ".
    EXPECT_EQ(screen.Lua("return GetLabel('button2'), GetButtonToggleState('button2')"), "O'Neil, true")
        << "listed and checked";

    // Cancel keeps the classroom, now greeting the new player.
    ASSERT_TRUE(screen.ClickWindow("cancel"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    ASSERT_NE(screen.FindAs<ClassroomWindow>("classroom"), nullptr);
    EXPECT_EQ(Shown("welcome"), "Welcome, O'Neil!");
}

TEST_F(ShippedCreateUserTest, GivingUpInTheChooserLeavesNobodyLoggedIn)
{
    screen.AddUsers({"Mira"}, 0);
    ASSERT_TRUE(screen.StartMainScript());
    ASSERT_TRUE(screen.ClickWindow("start"));
    screen.Settle();
    ASSERT_TRUE(screen.ClickWindow("changeplayer"));
    screen.Settle();
    OpenFrom("newplayer");
    ASSERT_TRUE(screen.ClickWindow("btn_cancel"));
    screen.Settle();
    ASSERT_EQ(screen.Depth(), 2) << "back in the chooser";
    // Cancelling the dialog after opening it from the chooser leaves the earlier logout in force.
    EXPECT_FALSE(LoggedIn());
    // Nobody is logged in below: Cancel leads to the login screen.
    ASSERT_TRUE(screen.ClickWindow("cancel"));
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 1);
    EXPECT_NE(screen.FindAs<TLogin>("login"), nullptr);
}

}  // namespace
