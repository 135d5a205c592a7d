// The settings screen on the screen harness: the shipped script opened by
// the main script as the classroom opens it, a logged-in player on the
// in-memory prefs store, the sound manager on a fake audio device. What Ok
// writes, the edge cases of the working copy, the music choice (styles, a
// browsed file of the player's own), volumes heard while a slider is dragged,
// and full screen on a display that switches or refuses.
#include "screens/app/settings_window.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "platform/folders.h"
#include "render/sound/sound.h"
#include "render/sound/sound_manager.h"
#include "render/sound/sound_stream.h"
#include "screens/app/file_browser.h"
#include "screens/app/local_file_system.h"
#include "tests/render/sound/sound_test_support.h"
#include "tests/screens/screen_test_support.h"
#include "tests/tutor/tutor_test_support.h"
#include "tests/ui/ui_test_support.h"
#include "tutor/app_prefs.h"
#include "tutor/screen_size.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/image.h"
#include "ui/message.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/window_script.h"

namespace {

using screen_test::ScreenRig;
using tutor_test::Str;

std::string TextOf(TWindow* window)
{
    return window != nullptr && window->IsKindOf(TText::GetClassId()) ? Str(static_cast<TText*>(window)->GetText())
                                                                      : "(no text)";
}

// Checks the round trip for every whole value in each range: PositionOf turns it into a position,
// a slider stores that position, and ValueOf reads it back. For range {25, 95}, values 25 through
// 120 all come back unchanged. A value 25 below the low end maps to 25, and a value 7 past the top
// (127) maps to 120.
TEST(SliderScale, EveryLevelAndGoalComesBackAndOutsideValuesLandOnTheEnds)
{
    // A range runs from low to low + span. So {25, 95} covers 25..120 and {80, 320} covers
    // 80..400, the same ends the goal slider shows later for the two keyboards. {0, 1000} is the
    // scale the three volume sliders use.
    struct Range {
        int low;
        int span;
    } const ranges[] = {{0, 1000}, {25, 95}, {80, 320}};
    for (const Range& range : ranges) {
        for (int value = range.low; value <= range.low + range.span; ++value) {
            // Through a slider, as the screen stores a position.
            TSlider slider;
            slider.SetValue(SliderScale::PositionOf(value, range.low, range.span), true);
            // ASSERT stops at the first value that fails to come back, so one off-by-one reports
            // once instead of for every later value in the range.
            ASSERT_EQ(SliderScale::ValueOf(slider.GetValue(), range.low, range.span), value)
                << "range from " << range.low;
        }
        // Positions computed for values outside the range still read back as the nearest end.
        EXPECT_EQ(
            SliderScale::ValueOf(SliderScale::PositionOf(range.low - 25, range.low, range.span), range.low, range.span),
            range.low);
        EXPECT_EQ(SliderScale::ValueOf(SliderScale::PositionOf(range.low + range.span + 7, range.low, range.span),
                                       range.low, range.span),
                  range.low + range.span);
        // The raw slider ends 0.0 and 1.0 read as the low end and the top of the range.
        EXPECT_EQ(SliderScale::ValueOf(0.0f, range.low, range.span), range.low);
        EXPECT_EQ(SliderScale::ValueOf(1.0f, range.low, range.span), range.low + range.span);
    }
}

// TrackStyle accepts only a name of the form music/ + two digits + style + _01.ogg. Case in the
// name does not matter, and the style comes back in lower case: "MUSIC/12KIDS_01.OGG" gives
// "kids". A single digit, no style, _02, another folder, a space, or a full path all give "".
// StyleTrack goes the other way and needs the style exactly as listed. Its result keeps the case
// of the track names themselves, which is why jazz maps to "05Jazz" and kids to "12kids".
TEST(SettingsMusic, TrackNamesAndStyles)
{
    struct Case {
        const char* track;
        const char* style;  // "" selects nothing
    } const cases[] = {
        {"music/05Jazz_01.ogg", "jazz"},
        {"music/05jazz_01.ogg", "jazz"},
        {"MUSIC/12KIDS_01.OGG", "kids"},
        {"", ""},
        {"music/", ""},
        {"music/05_01.ogg", ""},
        {"music/5jazz_01.ogg", ""},
        {"music/05jazz_02.ogg", ""},
        {"sounds/05jazz_01.ogg", ""},
        {"music/05ja zz_01.ogg", ""},
        {"/home/mira/music/05jazz_01.ogg", ""},
    };
    // The track is streamed with each failure so the message shows which name was misread.
    for (const Case& c : cases)
        EXPECT_EQ(Str(SettingsWindow::TrackStyle(c.track)), c.style) << c.track;
    EXPECT_EQ(Str(SettingsWindow::StyleTrack("jazz")), "music/05Jazz_01.ogg");
    EXPECT_EQ(Str(SettingsWindow::StyleTrack("kids")), "music/12kids_01.ogg");
    EXPECT_EQ(Str(SettingsWindow::StyleTrack("Jazz")), "") << "styles match byte for byte";
    // Each of the twelve listed styles must survive StyleTrack followed by TrackStyle, so every
    // built-in track name has to parse back to its own style.
    for (const char* style : {"blues", "classical", "country", "easy", "jazz", "reggae", "rock", "hiphop", "worldbeat",
                              "dance", "latin", "kids"})
        EXPECT_EQ(Str(SettingsWindow::TrackStyle(SettingsWindow::StyleTrack(style))), style);
}

// The screen opened by the main script over a bottom layer, for the player
// Mira, logged in.
class SettingsScreenTest : public ::testing::Test {
public:
    // Stages everything the settings script, its hub parts, the error dialog and the file browser
    // load, plus the English and Spanish strings. Only the jazz and blues tracks are staged, so
    // later cases can start and play only those two. Three browser icons are added as 2x2
    // pictures. The single player is then logged in, and every test relies on that for its
    // profile.
    SettingsScreenTest()
    {
        screen.Stage({"scripts/settings.lua", "scripts/hubparts.lua", "scripts/dialogerror.lua",
                      "images/dialog/panel.png", "scripts/filebrowser.lua", "strings/en/strings.xml",
                      "strings/sp/strings.xml", "music/05Jazz_01.ogg", "music/01blues_01.ogg", "images/hub/thumb.png",
                      "images/hub/thumb_over.png", "images/hub/rail_top.png", "images/hub/rail_mid.png",
                      "images/hub/rail_bot.png"});
        screen.UseStagedStrings();
        for (const char* icon : {"ui/back_arrow.png", "ui/folder2.png", "ui/disk.png"})
            screen.rig.AddPicture(icon, 2, 2, {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu});
        screen.AddUsers({"Mira"}, 0);
        EXPECT_TRUE(screen.Doc().UserLogin());
    }

    CPrefsStore& Store() { return *screen.tutor.store; }
    CSettings& Settings() { return screen.Doc().GetSettings(); }
    CUserProfile& Profile() { return screen.Doc().GetProfile(); }

    // Starts the main script only when it is not already waiting. Cases that open the screen
    // several times therefore reuse one running main script. The script queues DoModal as the
    // classroom does, and Settle runs until the screen is up. The found window is kept in `window`
    // and is null, with a failure recorded, if the screen did not open.
    SettingsWindow* Open()
    {
        if (!screen.Waits()) {
            EXPECT_TRUE(screen.StartMainScript());
        }
        QueueLuaCommand("DoModal('scripts/settings.lua') ");
        screen.Settle();
        window = screen.FindAs<SettingsWindow>("settings");
        EXPECT_NE(window, nullptr);
        return window;
    }
    // Leaves through Cancel and clears `window`, since the settings window is gone after Settle
    // and the pointer must not be used again.
    void Close()
    {
        ASSERT_TRUE(screen.ClickWindow("btn_cancel"));
        screen.Settle();
        window = nullptr;
    }
    TSlider* Slider(const char* name) { return screen.FindAs<TSlider>(name); }
    // False both when the button is unchecked and when no button of that name exists.
    bool Checked(const char* name)
    {
        auto* button = screen.FindAs<TButton>(name);
        return button != nullptr && button->IsChecked();
    }
    // Runs a single Pass after the click. Flows that open a dialog, such as Browse, call Settle
    // themselves afterwards.
    void Click(const char* name)
    {
        ASSERT_TRUE(screen.ClickWindow(name)) << name;
        screen.Pass();
    }
    // Each store write as its key, with "!" added when that write flushed the file. One list then
    // checks both the order of writes and where the saves fall, e.g. "soundlevel!".
    std::vector<std::string> Writes()
    {
        std::vector<std::string> keys;
        for (const auto& write : screen.tutor.store->writes)
            keys.push_back(write.key + (write.flush ? "!" : ""));
        return keys;
    }
    // The files the sound manager plays, with their groups.
    std::vector<std::string> Playing()
    {
        std::vector<std::string> files;
        for (const auto& stream : TSoundManager::Get()->GetStreams()) {
            std::shared_ptr<TSoundInstance> instance = stream->GetInstance();
            std::shared_ptr<TSound> owner = instance ? instance->GetSound() : nullptr;
            files.push_back(std::to_string(stream->GetGroup()) + " " +
                            (owner ? Str(owner->GetData()->GetFileName()) : std::string("(stream)")));
        }
        return files;
    }

    ScreenRig screen;
    // Set by Open and cleared by Close. Tests that reopen the screen through a dialog find it
    // again themselves.
    SettingsWindow* window = nullptr;
};

// Stores voice 640 and sound 333 first, then clears the write log so only writes made by the
// screen are compared. Music is never stored, so the working copy must carry its default of 515
// through to the prefs on Ok.
TEST_F(SettingsScreenTest, OkWritesTheWorkingCopyInOrder)
{
    Store().SetInt("voicelevel", 640, 0, false);
    Store().SetInt("soundlevel", 333, 0, false);
    screen.tutor.store->writes.clear();
    ASSERT_NE(Open(), nullptr);
    EXPECT_TRUE(Writes().empty()) << "opening writes nothing";
    screen.Lua("Ok()");
    // The language at once; the name and the levels with one save of the
    // prefs file at the last level; then the settings' record, saved once at
    // its end. The profile is not written here.
    EXPECT_EQ(Writes(), (std::vector<std::string>{"m_bSpanish!",
                                                  "m_userName",
                                                  "voicelevel",
                                                  "musiclevel",
                                                  "soundlevel!",
                                                  "m_nWeeklyHours",
                                                  "m_nGoalSpeed",
                                                  "m_bFullScreenMode",
                                                  "m_Mode",
                                                  "m_PastLessonsFreq",
                                                  "m_GamesFreq",
                                                  "m_TeachingPace",
                                                  "m_Sound",
                                                  "m_lessonLayout",
                                                  "m_fontSize",
                                                  "m_nLessonLimit",
                                                  "m_strSpeedTestFile",
                                                  "m_strAmbFile",
                                                  "m_strExternalMusicFile",
                                                  "m_BitSettings",
                                                  "m_defaultBitSettings",
                                                  "dummyvalue!"}));
    EXPECT_EQ(Store().GetInt("voicelevel", 0, 0), 640);
    EXPECT_EQ(Store().GetInt("musiclevel", 0, 0), 515) << "the default level, never stored, stays 515";
    EXPECT_EQ(Store().GetInt("soundlevel", 0, 0), 333);
}

// The language chosen is the one stored and the one whose texts are loaded,
// each chosen over the other.
TEST_F(SettingsScreenTest, OkStoresAndLoadsTheLanguageChosen)
{
    // Each case picks one language after starting from the other, so the store, the profile and
    // the loaded string table can only match the expected values if Ok changed all three.
    // exitTitle is the "exittitle" string as that language's table holds it.
    const struct {
        const char* button;
        bool spanish;
        const char* other;
        const char* exitTitle;
    } cases[] = {
        {"rad_spanish", true, "en", "\xC2\xBFSalir de Tolva?"},
        {"rad_english", false, "sp", "Quit Tolva?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // Profile, store and loaded strings all start on the opposite language.
        Profile().SetSpanish(!c.spanish);
        Store().SetInt("m_bSpanish", c.spanish ? 0 : 1, 0, false);
        screen.UseStagedStrings(c.other);
        ASSERT_NE(Open(), nullptr);
        Click(c.button);
        Click("btn_ok");
        screen.Settle();
        // Clicking the Ok button, unlike calling Ok() from Lua, closes the screen. That is why
        // `window` is cleared at the end of each pass.
        EXPECT_EQ(screen.FindAs<SettingsWindow>("settings"), nullptr) << "Ok closes the screen";
        EXPECT_EQ(Store().GetInt("m_bSpanish", -1, 0), c.spanish ? 1 : 0);
        EXPECT_EQ(Profile().IsSpanish(), c.spanish);
        // Checks that the other language's table was really loaded, not just the flag stored.
        EXPECT_EQ(Str(TPlatform::Get()->GetStringTable()->GetString("exittitle")), c.exitTitle);
        window = nullptr;
    }
}

// Each case sets records before opening, acts on the open screen, then checks the records after
// Ok. The loop runs them in listed order on one fixture, so a case sees whatever earlier cases
// left behind.
TEST_F(SettingsScreenTest, EdgeCasesOfTheWorkingCopy)
{
    struct Case {
        const char* what;
        std::function<void(SettingsScreenTest&)> before;  // before the screen opens
        std::function<void(SettingsScreenTest&)> act;     // on the open screen, before Ok
        std::function<void(SettingsScreenTest&)> check;   // after Ok
    };
    const Case cases[] = {
        {"ten-key goal 87 shows and stays 87",
         [](SettingsScreenTest& t) {
             // Mode 1 is the ten-key keyboard, as the checked rad_tenkey shows. Its goal, 87, lies
             // inside 80..400 and must neither move nor snap when the screen opens and Ok writes
             // it back.
             t.screen.Doc().SetMode(1);
             t.Profile().SetGoalSpeed(1, 87);
         },
         [](SettingsScreenTest& t) {
             EXPECT_TRUE(t.Checked("rad_tenkey"));
             EXPECT_EQ(TextOf(t.screen.Find("txt_WPM_Goal")), "87");
             EXPECT_EQ(TextOf(t.screen.Find("txt_wpm_min")), "80 KPM");
             EXPECT_EQ(TextOf(t.screen.Find("txt_wpm_max")), "400 KPM");
             EXPECT_EQ(TextOf(t.screen.Find("txt_sub_goal")), "Your goal speed, in keystrokes per minute");
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(t.Profile().GetGoalSpeed(1), 87); }},
        {"no stored goal shows and stores 25",
         [](SettingsScreenTest& t) {
             // A stored goal of 0 counts as none. The screen shows the standard low end, 25, and
             // Ok stores that 25.
             t.screen.Doc().SetMode(0);
             t.Profile().SetGoalSpeed(0, 0);
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(TextOf(t.screen.Find("txt_WPM_Goal")), "25"); },
         [](SettingsScreenTest& t) { EXPECT_EQ(t.Profile().GetGoalSpeed(0), 25); }},
        {"goal slider at its ends", nullptr,
         [](SettingsScreenTest& t) {
             // Each keyboard switches the slider onto its own range: standard 0.0→25 and 1.0→120,
             // ten-key 1.0→400 and 0.0→80. Ten-key is left at 0.0, so its goal stays 80. Standard
             // is then set to the top, so Ok stores 120 for mode 0 and mode 0 is the one left
             // chosen.
             const struct {
                 const char* keyboard;
                 float position;
                 int goal;
             } ends[] = {{"rad_standard", 0.0f, 25},
                         {"rad_standard", 1.0f, 120},
                         {"rad_tenkey", 1.0f, 400},
                         {"rad_tenkey", 0.0f, 80}};
             for (const auto& end : ends) {
                 t.Click(end.keyboard);
                 t.Slider("sld_wpm")->SetValue(end.position, false);
                 EXPECT_EQ(TextOf(t.screen.Find("txt_WPM_Goal")), std::to_string(end.goal));
             }
             t.Click("rad_standard");
             t.Slider("sld_wpm")->SetValue(1.0f, false);
         },
         [](SettingsScreenTest& t) {
             EXPECT_EQ(t.Profile().GetGoalSpeed(0), 120);
             EXPECT_EQ(t.Profile().GetGoalSpeed(1), 80);
             EXPECT_EQ(t.screen.Doc().GetMode(), 0);
             EXPECT_EQ(t.Profile().GetKeyboardStyle(), 1);
         }},
        {"typing into the value field changes no goal; the slider empties it",
         [](SettingsScreenTest& t) { t.Profile().SetGoalSpeed(0, 50); },
         [](SettingsScreenTest& t) {
             // Text typed into the value field and its edit message are taken (OnMessage returns
             // true), but the goal stays at the stored 50. A slider move to the position of 60 on
             // {25, 95} then clears the field, and Ok stores 60.
             auto* value = t.screen.FindAs<TText>("txt_wpm_value");
             value->SetText("99");
             TMessage typed(kTextEditCharacter, "txt_wpm_value");
             EXPECT_TRUE(t.window->OnMessage(typed));
             EXPECT_EQ(t.window->GetGoalWpm(), 50);
             t.Slider("sld_wpm")->SetValue(SliderScale::PositionOf(60, 25, 95), false);
             EXPECT_EQ(TextOf(value), "");
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(t.Profile().GetGoalSpeed(0), 60); }},
        {"choosing own music, browsing without a file", nullptr,
         [](SettingsScreenTest& t) {
             // Choosing own music and cancelling the browser leaves no file chosen. After Ok the
             // records keep the jazz track and stay on built-in music. The window is found again
             // after the browser closes so the loop's null check sees the settings screen.
             t.Click("rad_custom");
             t.Click("btn_browse");
             t.screen.Settle();
             ASSERT_NE(t.screen.FindAs<FileBrowserDialog>("FileBrowserDialog"), nullptr);
             t.screen.Lua("BrowseCancel()");
             t.screen.Settle();
             t.window = t.screen.FindAs<SettingsWindow>("settings");
         },
         [](SettingsScreenTest& t) {
             EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/05Jazz_01.ogg");
             EXPECT_TRUE(t.Settings().IsBuiltInMusic());
         }},
        {"jazz", nullptr,
         [](SettingsScreenTest& t) {
             // Group 1001 is the one the music level drives, as the volume test shows with 515
             // giving 0.515. Choosing jazz starts its track there before any Ok.
             t.Click("music_jazz");
             EXPECT_EQ(t.Playing(), (std::vector<std::string>{"1001 music/05Jazz_01.ogg"})) << "jazz plays at once";
         },
         [](SettingsScreenTest& t) {
             EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/05Jazz_01.ogg");
             EXPECT_TRUE(t.Settings().IsBuiltInMusic());
         }},
        {"an unknown style changes nothing",
         [](SettingsScreenTest& t) { t.Settings().SetAmbientFile("music/01blues_01.ogg"); },
         [](SettingsScreenTest& t) {
             // The log is cleared after jazz starts, so the message found can only come from the
             // unknown style. Jazz keeps playing and stays the choice Ok writes, replacing the
             // blues set before opening.
             t.Click("music_jazz");
             t.screen.rig.log.Clear();
             t.screen.Lua("SelectMusic('polka')");
             EXPECT_NE(t.screen.rig.log.Text().find("no music style \"polka\""), std::string::npos);
             EXPECT_EQ(t.Playing(), (std::vector<std::string>{"1001 music/05Jazz_01.ogg"}));
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/05Jazz_01.ogg"); }},
        {"the stored track's style is checked",
         [](SettingsScreenTest& t) { t.Settings().SetAmbientFile("music/01blues_01.ogg"); },
         [](SettingsScreenTest& t) {
             // The stored blues track opens with its own style radio checked and jazz unchecked.
             // Ok writes the same track back.
             EXPECT_TRUE(t.Checked("music_blues"));
             EXPECT_FALSE(t.Checked("music_jazz"));
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/01blues_01.ogg"); }},
        {"an empty track checks no style", [](SettingsScreenTest& t) { t.Settings().SetAmbientFile(""); },
         [](SettingsScreenTest& t) {
             // With no stored track no style is checked, yet after Ok the record holds the jazz
             // track.
             for (const char* style : {"music_blues", "music_jazz", "music_kids"})
                 EXPECT_FALSE(t.Checked(style)) << style;
         },
         [](SettingsScreenTest& t) { EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/05Jazz_01.ogg"); }},
        {"Reset then Ok",
         [](SettingsScreenTest& t) {
             // Every record set here differs from the defaults that Reset puts in the working
             // copy. Ok must then write the defaults: goals 40 and 130, voice and sound 750, music
             // 515, font and layout 0, and built-in music with the jazz track.
             t.Profile().SetSpanish(true);
             t.screen.Doc().SetMode(1);
             t.Store().SetInt("voicelevel", 10, 0, false);
             t.Settings().SetTimerShown(false);
             t.Settings().SetEndKeyRequired(true);
             t.Settings().SetFontSize(2);
             t.Settings().SetLessonLayout(1);
             t.Settings().SetSpeedMeterShown(false);
         },
         [](SettingsScreenTest& t) {
             t.screen.Lua("Reset()");
             EXPECT_TRUE(t.Checked("rad_english"));
             EXPECT_TRUE(t.Checked("rad_standard"));
             EXPECT_TRUE(t.Checked("rad_small"));
             EXPECT_FALSE(t.Checked("btn_meter"));
         },
         [](SettingsScreenTest& t) {
             EXPECT_FALSE(t.Profile().IsSpanish());
             EXPECT_EQ(t.screen.Doc().GetMode(), 0);
             EXPECT_EQ(t.Profile().GetKeyboardStyle(), 1);
             EXPECT_EQ(t.Profile().GetGoalSpeed(0), 40);
             EXPECT_EQ(t.Profile().GetGoalSpeed(1), 130);
             EXPECT_EQ(Str(t.Settings().GetAmbientFile()), "music/05Jazz_01.ogg");
             EXPECT_EQ(t.Store().GetInt("voicelevel", 0, 0), 750);
             EXPECT_EQ(t.Store().GetInt("musiclevel", 0, 0), 515);
             EXPECT_EQ(t.Store().GetInt("soundlevel", 0, 0), 750);
             EXPECT_TRUE(t.Settings().IsTimerShown());
             EXPECT_TRUE(t.Settings().IsKeyboardGuideShown());
             EXPECT_FALSE(t.Settings().IsBackspaceDisabled());
             EXPECT_TRUE(t.Settings().IsSpeedMeterShown());
             EXPECT_TRUE(t.Settings().IsOneSpaceAfterSentence());
             EXPECT_FALSE(t.Settings().IsEndKeyRequired());
             EXPECT_EQ(t.Settings().GetLessonLayout(), 0);
             EXPECT_EQ(t.Settings().GetFontSize(), 0);
             EXPECT_TRUE(t.Settings().IsBuiltInMusic());
         }},
        {"lesson options flip", [](SettingsScreenTest& t) { t.Settings().SetTimerShown(true); },
         [](SettingsScreenTest& t) {
             // Each click flips one option once. The timer, set on before opening, ends off;
             // "rad_two" clears one space after a sentence; the layout becomes 1 and the font 2.
             for (const char* name : {"btn_timer", "btn_end", "btn_meter", "rad_two", "rad_overstrike", "rad_large"})
                 t.Click(name);
         },
         [](SettingsScreenTest& t) {
             EXPECT_FALSE(t.Settings().IsTimerShown());
             EXPECT_FALSE(t.Settings().IsOneSpaceAfterSentence());
             EXPECT_EQ(t.Settings().GetLessonLayout(), 1);
             EXPECT_EQ(t.Settings().GetFontSize(), 2);
         }},
    };
    // Ok() from Lua writes the working copy but leaves the screen open, so Close is still needed
    // before the checks.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The before step is optional. Some cases start from whatever the previous case left.
        if (c.before)
            c.before(*this);
        ASSERT_NE(Open(), nullptr);
        c.act(*this);
        // Checked after act because the browse case replaces the window pointer.
        ASSERT_NE(window, nullptr);
        screen.Lua("Ok()");
        Close();
        c.check(*this);
        // The next case starts from the records as they are now.
        if (CAppState* app = CAppState::GetInstance())
            app->StopMusic();
    }
}

// SaveVolumes writes the three levels in the reverse of Ok's order, and flushes each one.
// Positions for 251, 999 and 3 on {0, 1000} come back as exactly those values.
TEST_F(SettingsScreenTest, SaveVolumesStoresTheThreeSliders)
{
    ASSERT_NE(Open(), nullptr);
    Slider("sld_voice")->SetValue(SliderScale::PositionOf(251, 0, 1000), false);
    Slider("sld_music")->SetValue(SliderScale::PositionOf(999, 0, 1000), false);
    Slider("sld_sounds")->SetValue(SliderScale::PositionOf(3, 0, 1000), false);
    screen.tutor.store->writes.clear();
    screen.Lua("SaveVolumes()");
    EXPECT_EQ(Writes(), (std::vector<std::string>{"soundlevel!", "musiclevel!", "voicelevel!"}));
    EXPECT_EQ(Store().GetInt("voicelevel", 0, 0), 251);
    EXPECT_EQ(Store().GetInt("musiclevel", 0, 0), 999);
    EXPECT_EQ(Store().GetInt("soundlevel", 0, 0), 3);
}

// Group 1002 follows the voice level and group 1001 the music level, each level divided by 1000:
// 500 gives 0.5, and the default 515 gives 0.515. The sounds level sets groups 1000 and 0
// together, so 200 gives 0.2 on both. The store still holds the old voice level at the end.
TEST_F(SettingsScreenTest, GroupVolumesFollowADraggedSlider)
{
    Store().SetInt("voicelevel", 500, 0, false);
    ASSERT_NE(Open(), nullptr);
    TSoundManager* sound = TSoundManager::Get();
    EXPECT_FLOAT_EQ(sound->GetVolume(1002), 0.5f) << "opening applies the working levels";
    EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.515f);

    // Drag the voice thumb to the rail's left end, then to its right end:
    // the group follows while the button is still down.
    TSlider* voice = Slider("sld_voice");
    TImage* thumb = voice->GetThumb();
    const TRect grip = thumb->GetScreenRect();
    const TRect rail = voice->GetScreenRect();
    // The press lands in the middle of the thumb so the slider starts a drag. Moves 50 pixels past
    // either rail end then clamp to levels 0 and 1000.
    const int y = (grip.top + grip.bottom) / 2;
    screen.rig.ui.Send(kEventMouseMove, (grip.left + grip.right) / 2, y);
    screen.rig.ui.Send(kEventMouseDown, (grip.left + grip.right) / 2, y);
    screen.rig.ui.Send(kEventMouseMove, rail.left - 50, y);
    EXPECT_FLOAT_EQ(sound->GetVolume(1002), 0.0f);
    screen.rig.ui.Send(kEventMouseMove, rail.right + 50, y);
    EXPECT_FLOAT_EQ(sound->GetVolume(1002), 1.0f);
    screen.rig.ui.Send(kEventMouseUp, rail.right + 50, y);
    // Releasing past the right end leaves the working voice level at 1000.
    EXPECT_EQ(window->GetVoiceLevel(), 1000);

    Slider("sld_sounds")->SetValue(SliderScale::PositionOf(200, 0, 1000), false);
    EXPECT_FLOAT_EQ(sound->GetVolume(1000), 0.2f);
    EXPECT_FLOAT_EQ(sound->GetVolume(0), 0.2f);
    Slider("sld_music")->SetValue(SliderScale::PositionOf(300, 0, 1000), false);
    EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.3f);
    EXPECT_EQ(Store().GetInt("voicelevel", 0, 0), 500) << "nothing is stored before Ok";
}

// The first name is closed without Ok and the second is kept with Ok, so both outcomes are checked
// with the same browse path. The tone fixture is copied under each name so the browsed file can
// really play.
TEST_F(SettingsScreenTest, ABrowsedFilePlaysAndReachesTheRecordsOnlyWithOk)
{
    // Names as the system has them: a "\" inside a name, and Latin-1 bytes.
    // The file browser starts in the home folder, here the test's own.
    file_test::TempFolder desktop;
    // The environment values are saved and set through the rig, so they can be put back when the
    // test ends.
    screen.rig.env.SaveAndSet("HOME", desktop.Path());
    screen.rig.env.SaveAndSet("XDG_CONFIG_HOME", desktop / "no-config");
    const std::string tone = file_test::ReadBytes(sound_test::Fixture("tone_22050_mono.ogg"));
    const std::vector<std::string> names = {"a\\b.ogg", "m\xFAsica.ogg"};
    for (const std::string& name : names)
        file_test::WriteBytes(desktop / name, tone);
    // Start from built-in blues so any change to the records would show.
    Settings().SetAmbientFile("music/01blues_01.ogg");
    Settings().SetBuiltInMusic(true);

    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        SCOPED_TRACE(name);
        ASSERT_NE(Open(), nullptr);
        Click("rad_custom");
        Click("btn_browse");
        screen.Settle();
        auto* browser = screen.FindAs<FileBrowserDialog>("FileBrowserDialog");
        ASSERT_NE(browser, nullptr);
        FileBrowserEntry* entry = nullptr;
        // Entries are matched by their name as shown; if two matched, the later one would win.
        for (FileBrowserEntry* shown : browser->GetShownEntries()) {
            if (Str(shown->name) == name)
                entry = shown;
        }
        ASSERT_NE(entry, nullptr);
        browser->Activate(entry);
        screen.Settle();
        window = screen.FindAs<SettingsWindow>("settings");
        ASSERT_NE(window, nullptr);
        // The working copy holds the full path in the home folder, not just the name. Playing it
        // replaces the built-in music, shown as a single "-1 (stream)".
        EXPECT_EQ(Str(window->GetOwnFile()), desktop / name);
        EXPECT_FALSE(window->IsBuiltInMusic());
        EXPECT_EQ(Playing(), (std::vector<std::string>{"-1 (stream)"})) << "the file plays, and nothing else";
        // The records are untouched until Ok.
        EXPECT_EQ(Str(Settings().GetAmbientFile()), "music/01blues_01.ogg");
        EXPECT_TRUE(Settings().IsBuiltInMusic());
        if (i == 0) {
            Close();
            EXPECT_EQ(Str(Settings().GetAmbientFile()), "music/01blues_01.ogg") << "closed without Ok";
            EXPECT_TRUE(Settings().IsBuiltInMusic());
            EXPECT_EQ(Str(Settings().GetExternalMusicFile()), "");
        } else {
            screen.Lua("Ok()");
            Close();
            EXPECT_FALSE(Settings().IsBuiltInMusic());
            EXPECT_EQ(Str(Settings().GetExternalMusicFile()), desktop / name);
        }
        // Stops the browsed file so the next pass starts with nothing playing.
        CAppState::GetInstance()->StopMusic();
    }
}

// The greeting and the name field both take the logged-in player's name.
TEST_F(SettingsScreenTest, TheGreetingNamesThePlayer)
{
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(TextOf(screen.Find("welcome")), "Welcome, Mira!");
    EXPECT_EQ(TextOf(screen.Find("txt_name_txt")), "Mira");
}

// At 1920x1080 the switch to full screen succeeds on Ok. Once the size drops to 1024x768, asking
// for a window is refused. Depth 3 is the bottom layer, the settings screen and the error dialog.
// The display stays full screen, and closing the error returns to the same settings window.
TEST_F(SettingsScreenTest, ARefusedSwitchShowsTheErrorDialogOverTheScreen)
{
    // Full screen first (on Ok); then the screen is too small for a window,
    // and the main script, asleep in the settings screen, is woken for the
    // queued error dialog when Ok asks for one.
    SetScreenSize(1920, 1080);
    ASSERT_NE(Open(), nullptr);
    Click("rad_full_on");
    EXPECT_FALSE(window->IsFullScreenNow()) << "only chosen";
    screen.Lua("Ok()");
    ASSERT_TRUE(window->IsFullScreenNow());
    SetScreenSize(1024, 768);
    Click("rad_full_off");
    screen.Lua("Ok()");
    screen.Settle();
    EXPECT_EQ(screen.Depth(), 3) << "the error dialog is over the settings";
    EXPECT_EQ(TextOf(screen.Find("errorbody")), "Tolva cannot show a window on a screen this small.");
    EXPECT_TRUE(window->IsFullScreenNow());
    ASSERT_TRUE(screen.ClickWindow("errorok"));
    screen.Settle();
    EXPECT_EQ(screen.FindAs<SettingsWindow>("settings"), window) << "back on the settings";
    // The screen size goes back to 0 by 0, as the full-screen fixture's destructor also does.
    SetScreenSize(0, 0);
}

// --- Full screen -------------------------------------------------------------------------------

// The tutor's platform with a display that switches or refuses as asked,
// and the settings window over the two screen radios.
class SettingsFullScreenTest : public ::testing::Test {
protected:
    // Builds the tutor platform with prefs over a recording store, gives the UI manager the host
    // script, and sets the hooks before registering the screen window types that take them. The
    // size is set to 1920x1080 and gCommandQueue starts as an empty table, which the refusal cases
    // read.
    SettingsFullScreenTest()
    {
        platform.Build();
        auto recording = std::make_unique<tutor_test::RecordingStore>();
        prefs = CAppPrefs::Create(std::move(recording));
        ui.manager->SetScript(host);
        SetUiHooks(hooks);
        RegisterWindowTypes(*ui.manager, GetTutorWindowTypes());
        RegisterScreenWindowTypes(*ui.manager, *hooks);
        SetScreenSize(1920, 1080);
        EXPECT_TRUE(host->DoLuaString("gCommandQueue = {}"));
    }
    // Clears the hooks and the screen size so later tests do not inherit them.
    ~SettingsFullScreenTest() override
    {
        SetUiHooks(nullptr);
        SetScreenSize(0, 0);
    }

    // Builds a bare settings window with the two radios in one group: full screen at x 0..100 and
    // window at x 200..300, both 40 high. Returns null if the top modal holds no such window or it
    // is of another type.
    SettingsWindow* Open()
    {
        EXPECT_TRUE(host->DoLuaString(R"(
          SettingsWindow{ name = 'settings', x = 0, y = 0, w = 400, h = 100,
            Window{ name = 'screens', x = 0, y = 0, w = 400, h = 40,
              BeginGroup(),
              Button{ name = 'rad_full_on', type = kRadio, x = 0, y = 0, w = 100, h = 40 },
              Button{ name = 'rad_full_off', type = kRadio, x = 200, y = 0, w = 100, h = 40 },
            },
          }()
        )"));
        TWindow* found = ui.manager->GetTopModal()->FindChild("settings", -1);
        return found != nullptr && found->IsKindOf(SettingsWindow::GetClassId()) ? static_cast<SettingsWindow*>(found)
                                                                                 : nullptr;
    }
    // A full move, press and release at y 20, inside the radio row, followed by one Tick. x 50
    // hits the full-screen radio and x 250 the window radio.
    void Click(int x)
    {
        ui.Send(kEventMouseMove, x, 20);
        ui.Send(kEventMouseDown, x, 20);
        ui.Send(kEventMouseUp, x, 20);
        ui.Tick();
    }
    // The number of queued calls as Lua prints it, "0" or "1" in these cases.
    std::string Queued()
    {
        const std::string count = script_test::RunLua(host->GetState(), "return table.getn(gCommandQueue)");
        return count;
    }

    tutor_test::TutorPlatform platform;
    CAppPrefs* prefs = nullptr;
    UiFixture ui;
    std::shared_ptr<TWindowScript> host = std::make_shared<TWindowScript>();
    std::shared_ptr<CScreenHooks> hooks = std::make_shared<CScreenHooks>();
};

// A screen radio only notes the mode chosen: the page stays still under the
// pointer. Ok switches the display to it; closing without Ok leaves the
// display as it was; a refused switch puts the radios back and queues the
// error dialog.
TEST_F(SettingsFullScreenTest, TheScreenModeSwitchesOnlyOnOk)
{
    struct Case {
        const char* what;
        bool fullAtStart;
        bool switchWorks;
        int clickX;  // 50 full screen, 250 window
        bool ok;
        int switches;
        bool fullAfter;
        const char* queued;  // the error's label, "" for none
    } const cases[] = {
        {"full screen already, then Ok", true, true, 50, true, 0, true, ""},
        {"full screen chosen, closed without Ok", false, true, 50, false, 0, false, ""},
        {"full screen chosen, then Ok", false, true, 50, true, 1, true, ""},
        {"a window chosen, then Ok", true, true, 250, true, 1, false, ""},
        {"a window chosen, closed without Ok", true, true, 250, false, 0, true, ""},
        {"refused", false, false, 50, true, 1, false, "settings_error_fullscreen_on"},
        {"a window refused", true, false, 250, true, 1, true, "settings_error_fullscreen_off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake display's mode, its answer and its switch count, together with the command
        // queue, are reset for each case.
        platform.display->fullScreen = c.fullAtStart;
        platform.display->switchWorks = c.switchWorks;
        platform.display->switches = 0;
        ASSERT_TRUE(host->DoLuaString("gCommandQueue = {}"));
        SettingsWindow* window = Open();
        ASSERT_NE(window, nullptr);
        Click(c.clickX);
        EXPECT_EQ(platform.display->switches, 0) << "a click only notes the mode";
        // The chosen mode follows the click alone, whatever the display is showing.
        EXPECT_EQ(window->IsFullScreenChosen(), c.clickX == 50);
        if (c.ok) {
            // Ok says whether the page may close: not after a refusal, which
            // is told over it. The rest of the choices are written either way.
            auto& store = static_cast<tutor_test::RecordingStore&>(prefs->GetStore());
            store.writes.clear();
            // Ok's result is turned into a string in Lua: "false" exactly when the case expects a
            // queued error.
            ASSERT_TRUE(host->DoLuaString("gOk = tostring(Ok())"));
            EXPECT_EQ(script_test::Global(host->GetState(), "gOk"), *c.queued != '\0' ? "false" : "true");
            EXPECT_TRUE(std::any_of(store.writes.begin(), store.writes.end(), [](const tutor_test::StoreWrite& w) {
                return w.key == "soundlevel" && w.flush;
            })) << "the other settings are saved";
        }
        EXPECT_EQ(platform.display->switches, c.switches);
        // The radios show the mode chosen, or after a refusal the display's.
        const bool fullShown = *c.queued != '\0' ? platform.display->fullScreen : c.clickX == 50;
        for (const char* name : {"rad_full_on", "rad_full_off"}) {
            TWindow* radio = ui.manager->GetTopModal()->FindChild(name, -1);
            ASSERT_NE(radio, nullptr);
            EXPECT_EQ(static_cast<TButton*>(radio)->IsChecked(), fullShown == (std::string(name) == "rad_full_on"))
                << name;
        }
        if (*c.queued != '\0') {
            ASSERT_EQ(Queued(), "1");
            // The queued call opens the error dialog with the label as its body.
            ASSERT_TRUE(
                host->DoLuaString("function DisplayDialog(t) gShown = t[1] .. ' ' .. t.body end; gCommandQueue[1]()"));
            EXPECT_EQ(script_test::Global(host->GetState(), "gShown"),
                      std::string("scripts/dialogerror.lua ") + c.queued);
            // A refused switch leaves the mode the case started in.
            EXPECT_EQ(window->IsFullScreenNow(), c.fullAtStart);
        } else {
            EXPECT_EQ(Queued(), "0");
        }
        // Destroying the window is the close without Ok. It must not switch the display, and the
        // display must end in fullAfter.
        ASSERT_TRUE(host->DoLuaString("DestroyWindow('settings')"));
        ui.Tick();
        EXPECT_EQ(platform.display->switches, c.switches) << "closing switches nothing";
        EXPECT_EQ(platform.display->fullScreen, c.fullAfter);
    }
}

}  // namespace
