// The lesson designer in the screen harness, over a fixture screen holding
// every control and one holding half of them (the rest missing or of another
// kind): the controls found, the template lesson, the five sliders (every
// value of every range kept when another slider moves, read back from its own
// position, values outside a range kept), the labels, the environment,
// format and text kind calls, the record round trip, the choosers queued for
// the sleeping main script and marking the current choice, the preview and
// the greeting; the bindings after the designer is gone.
#include "screens/app/designer/diy_window.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "screens/app/disable_button.h"
#include "tests/screens/screen_test_support.h"
#include "tutor/lesson_record.h"
#include "tutor/user_history.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/text_edit.h"
#include "ui/text_markup.h"
#include "ui/window_manager.h"

namespace {

using screen_test::ScreenRig;
using screen_test::Str;
using Setting = DiyWindow::Setting;

// Every control of the designer, and the other windows it touches.
const char kFullScreen[] = R"(
local function Label(name) return Text{ name = name, label = '', x = 0, y = 0, w = 200, h = 20 } end
local function Bar(name) return Slider{ name = name, x = 0, y = 0, w = 200, h = 20, hslider = true } end
DiyWindow{ name = 'designer', x = 0, y = 0, w = 1024, h = 768,
  Label('welcome'), Button{ name = 'changeplayer', x = 0, y = 0, w = 10, h = 10 },
  Window{ name = 'DiyRightWindow', x = 0, y = 0, w = 10, h = 10 },
  Window{ name = 'BackgroundSubWindow', x = 0, y = 0, w = 10, h = 10 },
  Window{ name = 'LessonTextSubWindow', x = 0, y = 0, w = 10, h = 10,
    Bitmap{ name = 'scroll_container', x = 0, y = 0, w = 10, h = 10 },
    Label('txt_text_preview'), Bar('sld_scroll') },
  Window{ name = 'TimeSubWindow', x = 0, y = 0, w = 10, h = 10,
    Bar('sld_time'), Label('txt_time_value'), Label('txt_time_min'), Label('txt_time_max') },
  Window{ name = 'ErrorsSubWindow', x = 0, y = 0, w = 10, h = 10,
    Bar('sld_errors'), Label('txt_errors_value'), Label('txt_errors_min'), Label('txt_errors_max') },
  Window{ name = 'WordsSubWindow', x = 0, y = 0, w = 10, h = 10, Label('txt_words'),
    Bar('sld_words'), Label('txt_words_value'), Label('txt_words_min'), Label('txt_words_max') },
  Window{ name = 'WpmSubWindow', x = 0, y = 0, w = 10, h = 10, Label('txt_wpm'),
    Bar('sld_wpm'), Label('txt_wpm_value'), Label('txt_wpm_min'), Label('txt_wpm_max') },
  Window{ name = 'AccuracySubWindow', x = 0, y = 0, w = 10, h = 10,
    Bar('sld_accuracy'), Label('txt_accuracy_value'), Label('txt_accuracy_min'), Label('txt_accuracy_max') },
  Label('txt_select'), Button{ name = 'btn_import', x = 0, y = 0, w = 10, h = 10 },
  Button{ name = 'btn_diy_menu0', x = 0, y = 0, w = 10, h = 10 },
  TextEdit{ name = 'txt_title_txt', label = '', x = 0, y = 0, w = 300, h = 20, length = 60 },
  Label('txt_lesson_environment'),
  RDisableButton{ name = 'btn_cancel', x = 0, y = 0, w = 10, h = 10, disabled = true },
  RDisableButton{ name = 'btn_delete', x = 0, y = 0, w = 10, h = 10, disabled = true },
  RDisableButton{ name = 'btn_start', x = 0, y = 0, w = 10, h = 10, disabled = true },
}()
)";

// Half of the controls: the others are missing or of another kind (a text
// where a slider or a button belongs, a plain text for the title, a plain
// button for Undo).
const char kHalfScreen[] = R"(
local function Label(name) return Text{ name = name, label = '', x = 0, y = 0, w = 200, h = 20 } end
local function Bar(name) return Slider{ name = name, x = 0, y = 0, w = 200, h = 20, hslider = true } end
DiyWindow{ name = 'designer', x = 0, y = 0, w = 1024, h = 768,
  Window{ name = 'BackgroundSubWindow', x = 0, y = 0, w = 10, h = 10 },
  Window{ name = 'TimeSubWindow', x = 0, y = 0, w = 10, h = 10,
    Label('sld_time'), Label('txt_time_value'), Bar('txt_time_min') },
  Window{ name = 'WordsSubWindow', x = 0, y = 0, w = 10, h = 10,
    Bar('sld_words'), Label('txt_words_max') },
  Bar('sld_wpm'), Label('txt_wpm_min'), Bar('sld_accuracy'), Label('txt_accuracy_value'),
  Label('sld_errors'), Label('txt_errors_max'), Label('txt_wpm_value'),
  Label('DiyRightWindow'), Label('btn_import'), Label('scroll_container'), Label('sld_scroll'),
  Button{ name = 'btn_diy_menu0', x = 0, y = 0, w = 10, h = 10 },
  Label('txt_title_txt'), Label('txt_select'), Label('txt_lesson_environment'),
  Button{ name = 'btn_cancel', x = 0, y = 0, w = 10, h = 10 },
}()
)";

// The designer's string table: 'welcome' carries a %1% slot that the greeting fills with the
// learner's name, 'diy_unlimited' and 'diy_minutes' label the time ends, 'diy_keys' and the two
// report names label the ten-key and standard modes, and each 'environment_' entry is a line the
// environment text can show.
const std::vector<std::pair<std::string, std::string>> kStrings = {
    {"welcome", "Welcome, %1%!"},
    {"diy_select_lesson", "Pick a lesson"},
    {"diy_unlimited", "No limit"},
    {"diy_minutes", "minutes"},
    {"diy_keys", "Keys"},
    {"reports_wpm", "WPM"},
    {"reports_kpm", "KPM"},
    {"environment_standard", "Lesson screen"},
    {"environment_speed", "Speed test"},
    {"environment_penguin", "Penguin game"},
    {"environment_rockslide", "Rock slide game"},
};

// A lesson with values inside every slider range.
CLessonRecord Lesson(int lessonType = 3, int source = 31)
{
    // The word count of 100 and the speed goal of 80 differ from the fallback values of 1 and 25
    // (80 is the ten-key fallback), so a test can tell a template that was read from one that was
    // not; type 3 and source 31 match the fallbacks.
    CLessonRecord record;
    record.SetTitle("Template");
    record.SetLessonType(lessonType);
    record.SetCustLessonSource(source);
    record.SetWordCount(100);
    // Times are kept in seconds and shown in minutes: 20 * 60 is shown as "20", and 0 is the left
    // end of the time slider, labelled "No limit".
    record.SetMaxTime(0);
    record.SetMaxErrors(255);
    record.SetSpeedGoal(80);
    record.SetAccuracyGoal(90);
    return record;
}

// A screen rig with a learner already logged in, the designer's strings in place and a template
// lesson written, plus helpers that read labels, move sliders and check the Cancel button.
class DesignerRig : public ScreenRig {
public:
    // A learner on the standard keyboard (mode 0) or the ten-key pad (1),
    // logged in; the template is Lesson().
    explicit DesignerRig(int mode = 0)
    {
        // The name, keyboard mode and current user have to be in the preferences before the login
        // reads them.
        tutor.store->Prefs().SetString("name", "Ana", 0, false);
        tutor.store->Prefs().SetInt("m_Mode", mode, 0, false);
        tutor.prefs->SetCurrentUser(0);
        EXPECT_TRUE(Doc().UserLogin());
        // After the login, which loads the string table of the learner's
        // language.
        SetStrings(kStrings);
        WriteTemplate(Lesson());
    }
    // Writes under the rig's asset folder, where the designer looks for kTemplateFile when it
    // opens; a test can overwrite it or remove it before calling Open.
    void WriteTemplate(const CLessonRecord& record) { Write(DiyWindow::kTemplateFile, record.FileBytes()); }
    // An empty reply from Lua means the screen script returned nothing. The result is null when no
    // DiyWindow named 'designer' exists.
    DiyWindow* Open(const char* script = kFullScreen)
    {
        EXPECT_EQ(Lua(script), "");
        return FindAs<DiyWindow>("designer");
    }
    // "(none)" tells a missing control, or one that is not a text, apart from a text whose label
    // is empty.
    std::string Shown(const char* name)
    {
        TText* text = FindAs<TText>(name);
        return text != nullptr ? Str(text->GetText()) : "(none)";
    }
    // Moves a slider as the user does: its message reaches the designer.
    void Move(const char* name, float position)
    {
        TSlider* slider = FindAs<TSlider>(name);
        ASSERT_NE(slider, nullptr) << name;
        // Positions run from 0 at the left end to 1 at the right end, the scale PositionOf uses
        // and the scale a value beyond the end is pinned to.
        slider->SetValue(position, false);
    }
    // False when the button is missing or of another kind. In kFullScreen it starts disabled, so a
    // true result means the designer enabled it, which the tests tie to unsaved edits.
    bool CancelEnabled()
    {
        auto* button = FindAs<RDisableButton>("btn_cancel");
        return button != nullptr && !button->IsDisabled();
    }
};

// Reads every setting in enum order: time in minutes, errors, words, speed goal, accuracy goal.
// The fixed arrays in the tests follow this order, e.g. {20, 3, 4, 10, 30}.
std::array<int32_t, DiyWindow::kSettingCount> Values(const DiyWindow& designer)
{
    std::array<int32_t, DiyWindow::kSettingCount> values{};
    for (int i = 0; i < DiyWindow::kSettingCount; ++i)
        values[i] = designer.GetValue(static_cast<Setting>(i));
    return values;
}

// --- The window, its controls and the template ------------------------------------------

TEST(DiyWindowTest, ControlsAreFoundByNameAndKind)
{
    DesignerRig screen;
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // 36 is the number of controls the designer found and kept from kFullScreen.
    EXPECT_EQ(designer->CountControls(), 36);
    // The designer is the topmost layer the rig reports.
    EXPECT_EQ(designer->GetDialog(), screen.Top());
    // The editing panel is shown, and the text of what to do.
    EXPECT_TRUE(screen.Find("DiyRightWindow")->GetFlags() & kWindowVisible);
    EXPECT_EQ(screen.Shown("txt_select"), "Pick a lesson");
    // Opening the designer and reading the template is not an edit, and it loads no lesson.
    EXPECT_FALSE(designer->GetToSave());
    EXPECT_FALSE(designer->IsLessonLoaded());
    EXPECT_EQ(screen.Lua("return GetMenu()"), "LES_MENU");
}

TEST(DiyWindowTest, EveryFunctionRunsWithHalfTheControlsMissingOrOfAnotherKind)
{
    DesignerRig screen;
    DiyWindow* designer = screen.Open(kHalfScreen);
    ASSERT_NE(designer, nullptr);
    // Present and of their kind: four panels (a text is a window too), the
    // menu button, three sliders and eight texts.
    EXPECT_EQ(designer->CountControls(), 16);
    // Each script function is called with the controls it needs absent. 'import' and the unknown
    // 'x' leave the text kind at 'fiction'. The current environment reads 'standard' after 'speed'
    // because dictation is typed on the lesson screen.
    EXPECT_EQ(screen.Lua(R"(
      SetWelcomeName(); ChangeText('fiction'); ChangeText('import'); ChangeText('x')
      ChangeEnvironment('speed'); ChangeEnvironment('x'); SetFormat('dictation'); SetFormat('x')
      ChangeTextWindow(); ChangeEnvironmentWindow(); ResetQuitFlag()
      return GetMenu(), GetToSave(), GetCurrentText(), GetCurrentEnvironment(), DisplayFormat(), DisplayTextPreview()
    )"),
              "LES_MENU, true, fiction, standard, true, true");
    // Every update and store call has to pass over the missing and wrongly typed controls without
    // failing.
    designer->UpdateValueLabels();
    designer->UpdateRangeLabels();
    designer->UpdateSliderPositions();
    designer->SetTitleText();
    designer->ShowEditPanel();
    designer->StoreToRecord();
    designer->EnableButton("btn_cancel", true);
    EXPECT_FALSE(designer->ReadSliders("sld_time")) << "a text named like the slider is no slider";
    // 'sld_words' is a real slider here, so moving it to the position of 500 reads back 500 while
    // the other settings are left out.
    screen.Move("sld_words", DiyWindow::PositionOf(500, {1, 999}));
    EXPECT_EQ(designer->GetValue(DiyWindow::kSettingWords), 500);
    screen.Settle();
    // 'txt_title_txt' is a plain text in this screen, so SetTitleText and StoreToRecord leave its
    // empty label alone.
    EXPECT_EQ(screen.Shown("txt_title_txt"), "") << "of another kind: untouched";
    // The accuracy label is found even though its panel is absent; it shows the template's 90 with
    // the percent sign.
    EXPECT_EQ(screen.Shown("txt_accuracy_value"), "90%");
}

TEST(DiyWindowTest, TheTemplateIsReadFromTheAssetFolder)
{
    // One case for each way the template can be present, missing or unreadable, on either keyboard
    // mode.
    struct Case {
        const char* what;
        int mode;
        std::string templateBytes;  // empty: no template file
        std::array<int32_t, DiyWindow::kSettingCount> values;
        int32_t lessonType;
        int32_t source;
    } const cases[] = {
        {"the template", 0, Lesson(12, 3).FileBytes(), {0, 255, 100, 80, 90}, 12, 3},
        {"no template: the defaults", 0, "", {0, 255, 1, 25, 50}, 3, 31},
        {"no template, ten-key: its lowest goal", 1, "", {0, 255, 1, 80, 50}, 3, 31},
        {"an unreadable template", 0, "not a lesson file", {0, 255, 1, 25, 50}, 3, 31},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig screen(c.mode);
        // Removes the template the rig wrote, so cases without bytes open with no file at all.
        std::filesystem::remove(screen.assets / DiyWindow::kTemplateFile);
        if (!c.templateBytes.empty())
            screen.Write(DiyWindow::kTemplateFile, c.templateBytes);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // Without a usable template the values fall back to each range's left end, {0, 255, 1, 25,
        // 50}: no time limit, 255 errors, one word and the lowest speed and accuracy goals. The
        // ten-key speed goal becomes 80, its own range's minimum.
        EXPECT_EQ(Values(*designer), c.values);
        EXPECT_EQ(designer->GetLessonType(), c.lessonType);
        // At opening the previous lesson type equals the current one, and the format is standard
        // even for the game type 12.
        EXPECT_EQ(designer->GetPreviousLessonType(), c.lessonType);
        EXPECT_EQ(designer->GetSource(), c.source);
        EXPECT_EQ(designer->GetFormat(), DiyWindow::kFormatStandard);
        EXPECT_FALSE(designer->IsLessonLoaded());
    }
}

// --- Sliders ----------------------------------------------------------------------------

TEST(DiyWindowSliderTest, EveryValueSurvivesAnotherSliderAndReadsBackFromItsPosition)
{
    // The expected ranges per keyboard mode. Only the speed goal differs: 25-120 on the standard
    // keyboard, 80-400 on the ten-key pad.
    struct Case {
        int mode;
        std::array<DiyWindow::Range, DiyWindow::kSettingCount> ranges;
    } const cases[] = {
        {0, {{{0, 15}, {0, 255}, {1, 999}, {25, 120}, {50, 100}}}},
        {1, {{{0, 15}, {0, 255}, {1, 999}, {80, 400}, {50, 100}}}},
    };
    for (const Case& c : cases) {
        DesignerRig screen(c.mode);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        for (int s = 0; s < DiyWindow::kSettingCount; ++s) {
            const Setting setting = static_cast<Setting>(s);
            const DiyWindow::Range range = designer->GetRange(setting);
            ASSERT_EQ(range.minimum, c.ranges[s].minimum) << s;
            ASSERT_EQ(range.maximum, c.ranges[s].maximum) << s;
            // Pairs each setting with the next one in a cycle, so accuracy pairs with time and
            // every slider serves once as the one moved without a change.
            const Setting other = static_cast<Setting>((s + 1) % DiyWindow::kSettingCount);
            const char* otherSlider = DiyWindow::kSettingControls[other].slider;
            // Sweeps every integer of the range. For time, value 7 in {0, 15} gives position 7/15,
            // which has to read back as exactly 7, so the conversion has to round back to the same
            // integer at every step.
            for (int32_t value = range.minimum; value <= range.maximum; ++value) {
                SCOPED_TRACE(std::string(DiyWindow::kSettingControls[s].slider) + " " + std::to_string(value) +
                             " mode " + std::to_string(c.mode));
                designer->SetValue(setting, value);
                designer->UpdateSliderPositions();
                const auto before = Values(*designer);
                // Another slider moved to where it is: nothing changes.
                screen.Move(otherSlider, screen.FindAs<TSlider>(otherSlider)->GetValue());
                ASSERT_EQ(Values(*designer), before);
                // This slider moved to the value's position reads the value.
                designer->SetValue(setting, range.minimum == value ? range.maximum : range.minimum);
                screen.Move(DiyWindow::kSettingControls[s].slider, DiyWindow::PositionOf(value, range));
                ASSERT_EQ(designer->GetValue(setting), value);
            }
        }
    }
}

TEST(DiyWindowSliderTest, OnlyTheMovedSliderIsRead)
{
    DesignerRig screen;
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // Four words, and values no slider can show (a lesson file may hold any).
    CLessonRecord record = Lesson();
    // Time 20 minutes is above 15, errors 300 above 255, speed 10 below 25 and accuracy 30 below
    // 50. Only the four words fit a range.
    record.SetWordCount(4);
    record.SetMaxTime(20 * 60);
    record.SetMaxErrors(300);
    record.SetSpeedGoal(10);
    record.SetAccuracyGoal(30);
    designer->LoadFromRecord(record);
    designer->UpdateSliderPositions();
    designer->UpdateValueLabels();
    // Loading a record and redrawing its sliders and labels is not an edit, so Cancel stays
    // disabled.
    EXPECT_FALSE(designer->GetToSave());
    EXPECT_FALSE(screen.CancelEnabled());

    screen.Move("sld_errors", DiyWindow::PositionOf(3, {0, 255}));
    // Only the errors slider is read. The other out-of-range values stay unclamped even though
    // their sliders sit pinned at an end.
    EXPECT_EQ(Values(*designer), (std::array<int32_t, 5>{20, 3, 4, 10, 30}));
    // The labels show the stored values, including 20 minutes past the time slider's end.
    EXPECT_EQ(screen.Shown("txt_time_value"), "20");
    EXPECT_EQ(screen.Shown("txt_errors_value"), "3");
    EXPECT_EQ(screen.Shown("txt_words_value"), "4");
    // A slider move made by the user is an edit: it marks the lesson unsaved and enables Cancel.
    EXPECT_TRUE(designer->GetToSave());
    EXPECT_TRUE(screen.CancelEnabled());
    // The slider showing a value beyond its end reads its end when moved.
    screen.Move("sld_time", 1.0f);
    EXPECT_EQ(designer->GetValue(DiyWindow::kSettingTime), 15);

    // The lesson list's slider is no setting (it moves the list), nor is
    // the preview's.
    TMessage list(kSliderSet, "sliderContent");
    EXPECT_TRUE(designer->OnMessage(list));
    TMessage preview(kSliderSet, "sld_scroll");
    EXPECT_TRUE(designer->OnMessage(preview));
    EXPECT_EQ(Values(*designer), (std::array<int32_t, 5>{15, 3, 4, 10, 30}));
}

TEST(DiyWindowSliderTest, LabelsShowValuesAndEndsInTheirFormats)
{
    struct Case {
        int mode;
        // Pairs of a control name and the text it should show right after the designer opens on
        // the template.
        std::vector<std::pair<const char*, const char*>> shown;
    } const cases[] = {
        {0,
         {{"txt_time_value", "0"},
          {"txt_time_min", "No limit"},
          {"txt_time_max", "15 minutes"},
          {"txt_errors_value", "255"},
          {"txt_errors_min", "0"},
          {"txt_errors_max", "255"},
          {"txt_words_value", "100"},
          {"txt_words_min", "1"},
          {"txt_words_max", "999"},
          {"txt_wpm_value", "80"},
          {"txt_wpm_min", "25"},
          {"txt_wpm_max", "120"},
          {"txt_accuracy_value", "90%"},
          {"txt_accuracy_min", "50%"},
          {"txt_accuracy_max", "100%"},
          {"txt_wpm", "WPM"},
          {"txt_words", ""}}},
        {1,
         {{"txt_wpm_value", "80"},
          {"txt_wpm_min", "80"},
          {"txt_wpm_max", "400"},
          {"txt_wpm", "KPM"},
          {"txt_words", "Keys"}}},
    };
    // Each mode opens its own designer on the template Lesson(), so the value labels show 0, 255,
    // 100, 80 and 90.
    for (const Case& c : cases) {
        DesignerRig screen(c.mode);
        ASSERT_NE(screen.Open(), nullptr);
        for (const auto& [name, text] : c.shown)
            EXPECT_EQ(screen.Shown(name), text) << name << " mode " << c.mode;
    }
    // The positions the designer set: the value's share of its range.
    DesignerRig screen;
    ASSERT_NE(screen.Open(), nullptr);
    EXPECT_FLOAT_EQ(screen.FindAs<TSlider>("sld_words")->GetValue(), 99.0f / 998.0f);
    EXPECT_FLOAT_EQ(screen.FindAs<TSlider>("sld_errors")->GetValue(), 1.0f);
    EXPECT_FLOAT_EQ(screen.FindAs<TSlider>("sld_accuracy")->GetValue(), 0.8f);
}

// --- Environment, format and text kind ------------------------------------------------------

TEST(DiyWindowChoiceTest, CallSequences)
{
    // The expected lesson type, format, previous type, source, source flag, unsaved state and
    // environment line after the calls. Format 0 is standard, 1 dictation and 3 speed.
    struct Case {
        const char* what;
        CLessonRecord start;
        const char* calls;  // Lua
        int32_t lessonType;
        int32_t format;
        int32_t previous;
        int32_t source;
        int32_t sourceFlag;
        bool unsaved;
        const char* environmentLine;
    };
    CLessonRecord dictation = Lesson();
    dictation.SetDictation(true);
    // How the types follow the calls. Speed sets type 11 and makes it the previous type. Standard
    // goes back to the previous type, but goes to 3 when that previous type is 11. An unknown
    // environment makes the current type its own previous type. Unknown names and formats still
    // count as edits, while choosing the format the record already has does not. Only a known text
    // kind changes the source, and 'import' waits for a file.
    const Case cases[] = {
        {"nothing", Lesson(), "", 3, 0, 3, 31, 31, false, "Lesson screen"},
        {"speed", Lesson(), "ChangeEnvironment('speed')", 11, 3, 11, 31, 31, true, "Speed test"},
        {"speed, then standard: type 3, not 11", Lesson(), "ChangeEnvironment('speed') SetFormat('standard')", 3, 0, 11,
         31, 31, true, "Speed test"},
        {"penguin, format speed and back", Lesson(),
         "ChangeEnvironment('penguin') SetFormat('speed')"
         " SetFormat('standard')",
         12, 0, 12, 31, 31, true, "Penguin game"},
        {"a game after speed: the game's format", Lesson(11), "ChangeEnvironment('rockslide')", 21, 0, 21, 31, 31, true,
         "Rock slide game"},
        {"names are case-sensitive", Lesson(12), "ChangeEnvironment('Speed')", 12, 0, 12, 31, 31, true, "Penguin game"},
        {"an unknown environment: the type is its own previous", Lesson(12),
         "SetFormat('speed')"
         " ChangeEnvironment('moon')",
         11, 3, 11, 31, 31, true, "Speed test"},
        {"dictation", Lesson(12), "SetFormat('dictation')", 3, 1, 12, 31, 31, true, "Penguin game"},
        {"transcription, then standard", Lesson(12), "SetFormat('transcription') SetFormat('standard')", 12, 0, 12, 31,
         31, true, "Penguin game"},
        {"dictation again: no edit", dictation, "SetFormat('dictation')", 3, 1, 3, 31, 31, false, "Lesson screen"},
        {"an unknown format", Lesson(), "SetFormat('Speed')", 3, 0, 3, 31, 31, true, "Lesson screen"},
        {"a text kind", Lesson(), "ChangeText('fiction')", 3, 0, 3, 1, 0x1000, true, "Lesson screen"},
        {"the last text kind counts", Lesson(), "ChangeText('10key') ChangeText('paragraphs')", 3, 0, 3, 42, 0x1000,
         true, "Lesson screen"},
        {"import: nothing yet", Lesson(), "ChangeText('import')", 3, 0, 3, 31, 31, true, "Lesson screen"},
        {"an unknown text kind", Lesson(), "ChangeText('Fiction')", 3, 0, 3, 31, 31, true, "Lesson screen"},
        {"type 17 has no environment", Lesson(17), "", 17, 0, 17, 31, 31, false, "Lesson screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig screen;
        screen.WriteTemplate(c.start);
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        // The calls run after the designer has opened on the case's template, so each starts from
        // that record's type and flags.
        ASSERT_EQ(screen.Lua(c.calls), "");
        // The environment line shows the latest DisplayFormat (SetFormat
        // leaves it to the script).
        EXPECT_EQ(screen.Shown("txt_lesson_environment"), c.environmentLine);
        // Running DisplayFormat here has to leave every field checked below unchanged.
        ASSERT_EQ(screen.Lua("DisplayFormat()"), "");
        EXPECT_EQ(designer->GetLessonType(), c.lessonType);
        EXPECT_EQ(designer->GetFormat(), c.format);
        EXPECT_EQ(designer->GetPreviousLessonType(), c.previous);
        EXPECT_EQ(designer->GetSource(), c.source);
        // The text kind goes into the lesson record at once, not only into the designer's own
        // field.
        EXPECT_EQ(designer->GetLesson().GetCustLessonSource(), c.source);
        EXPECT_EQ(designer->GetSourceFlag(), c.sourceFlag);
        EXPECT_EQ(designer->GetToSave(), c.unsaved);
        EXPECT_EQ(screen.Lua("return GetToSave()"), c.unsaved ? "true" : "false");
        EXPECT_EQ(screen.CancelEnabled(), c.unsaved);
    }
}

TEST(DiyWindowChoiceTest, ATextKindEmptiesTheTextAndImportAsksForAFile)
{
    // A probe of the designer that notes the messages it is offered.
    static std::vector<std::string> offered;
    struct Probe : DiyWindow {
        static std::unique_ptr<TWindow> Make() { return std::make_unique<Probe>(); }
        bool OnMessage(TMessage& message) override
        {
            if (message.GetType() == kButtonPress)
                offered.push_back(Str(message.GetName()));
            return DiyWindow::OnMessage(message);
        }
    };
    offered.clear();
    DesignerRig screen;
    // A template whose text came from an import, so the designer opens holding that content.
    CLessonRecord imported = Lesson(3, DiyWindow::kImportSource);
    imported.SetContent("typed <text>");
    screen.WriteTemplate(imported);
    screen.rig.ui.manager->RegisterWindowType("ProbeDesigner", &Probe::Make);
    std::string script = kFullScreen;
    // Replaces the nine characters of "DiyWindow" with the probe's type name and keeps the brace,
    // so the same screen builds a Probe.
    script.replace(script.find("DiyWindow{"), 9, "ProbeDesigner");
    DiyWindow* designer = screen.Open(script.c_str());
    ASSERT_NE(designer, nullptr);
    EXPECT_EQ(Str(designer->GetContent()), "typed <text>");

    ASSERT_EQ(screen.Lua("ChangeText('import')"), "");
    EXPECT_EQ(Str(designer->GetContent()), "typed <text>") << "nothing changes before a file is read";
    // ChangeText('import') posts an 'importtext' button press instead of handling it at once; the
    // press reaches the designer on the next pass.
    EXPECT_TRUE(offered.empty()) << "posted, not sent";
    screen.Pass();
    EXPECT_EQ(offered, std::vector<std::string>{"importtext"});

    // A known text kind discards the imported content, both in the designer and in its lesson, and
    // sets that kind's source.
    ASSERT_EQ(screen.Lua("ChangeText('symbol')"), "");
    EXPECT_EQ(Str(designer->GetContent()), "");
    EXPECT_EQ(Str(designer->GetLesson().GetContent()), "");
    EXPECT_EQ(designer->GetLesson().GetCustLessonSource(), 5);
}

TEST(DiyWindowChoiceTest, TheCurrentChoiceAndItsToggle)
{
    struct Case {
        const char* what;
        CLessonRecord start;
        const char* calls;
        const char* text;
        const char* environment;
    } const cases[] = {
        {"the template", Lesson(), "", "commonwords", "standard"},
        {"a kind and a game", Lesson(), "ChangeText('10key') ChangeEnvironment('bubblepop')", "10key", "bubblepop"},
        {"speed", Lesson(), "ChangeEnvironment('speed')", "commonwords", "speed"},
        {"dictation is typed on the lesson screen", Lesson(12), "SetFormat('dictation')", "commonwords", "standard"},
        {"type 17 is standard", Lesson(17, 0), "", "top500words", "standard"},
        {"a text read back from an import has no kind", Lesson(3, 46), "", "", "standard"},
        {"the import's flag", Lesson(3, DiyWindow::kSourceFlagImport), "", "import", "standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig screen;
        screen.WriteTemplate(c.start);
        ASSERT_NE(screen.Open(), nullptr);
        ASSERT_EQ(screen.Lua(c.calls), "");
        // The choosers' toggles (the choosers' own tests open them in a layer
        // over the designer's).
        ASSERT_EQ(screen.Lua(R"(
          for _, name in { 'text_commonwords', 'text_10key', 'text_top500words', 'text_import', 'text_',
                           'environment_standard', 'environment_speed', 'environment_bubblepop' } do
            Button{ name = name, type = kToggle, x = 0, y = 0, w = 10, h = 10 }()
          end
        )"),
                  "");
        // These getters also check the toggle named after the current choice, which the toggles
        // just created show.
        EXPECT_EQ(screen.Lua("return GetCurrentText(), GetCurrentEnvironment()"),
                  std::string(c.text) + ", " + c.environment);
        std::vector<std::string> checked;
        for (const char* name : {"text_commonwords", "text_10key", "text_top500words", "text_import", "text_",
                                 "environment_standard", "environment_speed", "environment_bubblepop"}) {
            if (screen.FindAs<TButton>(name)->IsChecked())
                checked.push_back(name);
        }
        std::vector<std::string> expected;
        // With no text kind, no text toggle is checked, not even the one named 'text_'. Exactly
        // one environment toggle is always expected.
        if (*c.text != '\0')
            expected.push_back(std::string("text_") + c.text);
        expected.push_back(std::string("environment_") + c.environment);
        EXPECT_EQ(checked, expected);
    }
}

// --- The record ------------------------------------------------------------------------------

TEST(DiyWindowRecordTest, RoundTrip)
{
    // Each case loads a record, runs optional calls and stores the record back. Only time, type
    // and the three flags can change on the way, so those are the only stored fields the cases
    // list.
    struct Case {
        const char* what;
        int32_t maxTime, maxErrors, speedGoal, accuracyGoal, words, lessonType, source;
        bool transcription, dictation, stopOnError;
        const char* extraCalls;  // Lua, between the load and the store
        // The stored record.
        int32_t storedTime, storedType;
        bool storedTranscription, storedDictation, storedStop;
    } const cases[] = {
        {"a plain lesson", 420, 12, 40, 95, 250, 3, 41, false, false, false, "", 420, 3, false, false, false},
        {"seconds below a minute are dropped", 90, 0, 25, 50, 1, 3, 0, false, false, false, "", 60, 3, false, false,
         false},
        {"no time limit", 0, 255, 120, 100, 999, 3, 31, false, false, false, "", 0, 3, false, false, false},
        {"transcription wins over dictation", 60, 5, 30, 60, 10, 3, 31, true, true, false, "", 60, 3, true, true,
         false},
        {"dictation", 60, 5, 30, 60, 10, 3, 31, false, true, false, "", 60, 3, false, true, false},
        {"a speed test", 120, 255, 30, 60, 150, 11, 42, false, false, false, "", 120, 11, false, false, false},
        {"a game that stops on errors sets flag 0", 0, 3, 30, 60, 50, 12, 31, false, false, false, "", 0, 12, false,
         false, true},
        {"flag 0 of the file stays", 0, 3, 30, 60, 50, 3, 31, false, false, true, "", 0, 3, false, false, true},
        {"transcription chosen sets both flags", 0, 3, 30, 60, 50, 4, 31, false, false, false,
         "SetFormat('transcription')", 0, 3, true, true, false},
        {"a format back to standard clears them", 0, 3, 30, 60, 50, 4, 31, true, true, false, "SetFormat('standard')",
         0, 4, false, false, true},
        {"speed from dictation", 0, 3, 30, 60, 50, 3, 31, false, true, false, "SetFormat('speed')", 0, 11, false, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesignerRig screen;
        DiyWindow* designer = screen.Open();
        ASSERT_NE(designer, nullptr);
        CLessonRecord record;
        record.SetTitle("Lesson \xE9");
        record.SetContent("some text");
        record.SetMaxTime(c.maxTime);
        record.SetMaxErrors(c.maxErrors);
        record.SetSpeedGoal(c.speedGoal);
        record.SetAccuracyGoal(c.accuracyGoal);
        record.SetWordCount(c.words);
        record.SetLessonType(c.lessonType);
        record.SetCustLessonSource(c.source);
        record.SetTranscription(c.transcription);
        record.SetDictation(c.dictation);
        record.SetStopOnError(c.stopOnError);
        // The designer's own record holds the file; the settings come from it.
        designer->GetLesson().CopyFrom(record);
        designer->LoadFromRecord(record);
        ASSERT_EQ(screen.Lua(c.extraCalls), "");
        // StoreToRecord writes into the designer's own lesson, so the title and content copied in
        // before have to survive it.
        designer->StoreToRecord();
        const CLessonRecord& stored = designer->GetLesson();
        // The title field was never filled, so its empty text leaves the record's single-byte
        // title as it was.
        EXPECT_EQ(Str(stored.GetTitle()), "Lesson \xE9") << "an empty title field keeps the title";
        EXPECT_EQ(Str(stored.GetContent()), "some text");
        EXPECT_EQ(stored.GetMaxTime(), c.storedTime);
        EXPECT_EQ(stored.GetMaxErrors(), c.maxErrors);
        EXPECT_EQ(stored.GetSpeedGoal(), c.speedGoal);
        EXPECT_EQ(stored.GetAccuracyGoal(), c.accuracyGoal);
        EXPECT_EQ(stored.GetWordCount(), c.words);
        EXPECT_EQ(stored.GetCustLessonSource(), c.source);
        EXPECT_EQ(stored.GetLessonType(), c.storedType);
        EXPECT_EQ(stored.IsTranscription(), c.storedTranscription);
        EXPECT_EQ(stored.IsDictation(), c.storedDictation);
        EXPECT_EQ(stored.IsStopOnError(), c.storedStop);
    }
}

TEST(DiyWindowRecordTest, TheFormatIsDerivedTranscriptionFirst)
{
    // Transcription decides first, then dictation, then type 11 as speed. Every other type, 17
    // included, is standard.
    struct Case {
        bool transcription, dictation;
        int32_t lessonType;
        int32_t format;
    } const cases[] = {
        {true, true, 11, DiyWindow::kFormatTranscription}, {true, false, 3, DiyWindow::kFormatTranscription},
        {false, true, 11, DiyWindow::kFormatDictation},    {false, false, 11, DiyWindow::kFormatSpeed},
        {false, false, 3, DiyWindow::kFormatStandard},     {false, false, 17, DiyWindow::kFormatStandard},
    };
    DesignerRig screen;
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // One designer loads every record in turn, so the format has to come from each record alone,
    // not from the one loaded before it.
    for (const Case& c : cases) {
        CLessonRecord record = Lesson(c.lessonType);
        record.SetTranscription(c.transcription);
        record.SetDictation(c.dictation);
        designer->LoadFromRecord(record);
        EXPECT_EQ(designer->GetFormat(), c.format) << c.transcription << c.dictation << " " << c.lessonType;
    }
}

TEST(DiyWindowRecordTest, StopOnErrorIsSetNeverCleared)
{
    DesignerRig screen;
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // The penguin game turns stop-on-error on. Going back to standard gives type 3, yet the flag
    // stays on.
    ASSERT_EQ(screen.Lua("ChangeEnvironment('penguin')"), "");
    designer->StoreToRecord();
    EXPECT_TRUE(designer->GetLesson().IsStopOnError());
    ASSERT_EQ(screen.Lua("ChangeEnvironment('standard')"), "");
    designer->StoreToRecord();
    EXPECT_TRUE(designer->GetLesson().IsStopOnError());
    EXPECT_EQ(designer->GetLesson().GetLessonType(), 3);
}

TEST(DiyWindowRecordTest, TheTitleComesBackAsTyped)
{
    DesignerRig screen;
    DiyWindow* designer = screen.Open();
    ASSERT_NE(designer, nullptr);
    // Fills the edit field from the template's title before the user's text replaces it.
    designer->SetTitleText();
    EXPECT_EQ(Str(screen.FindAs<TTextEdit>("txt_title_txt")->GetText()), "Template");
    // Single-byte text with mark-up characters, as the user typed it.
    screen.FindAs<TTextEdit>("txt_title_txt")
        ->SetText("Ma\xF1"
                  "ana <b>\\");
    designer->StoreToRecord();
    EXPECT_EQ(Str(designer->GetLesson().GetTitle()), "Ma\xF1"
                                                     "ana <b>\\");
    EXPECT_EQ(Str(designer->GetTitle()), "Ma\xF1"
                                         "ana <b>\\");
}

// --- Preview, greeting and bindings ---------------------------------------------------------

TEST(DiyWindowTest, ThePreviewShowsTheFirst1000BytesEscaped)
{
    DesignerRig screen;
    std::string text;
    // Ten-byte pieces holding mark-up characters, a backslash and a single-byte 0xE9, repeated 120
    // times to give exactly 1200 bytes, past the 1000-byte preview limit.
    while (text.size() < 1200)
        text += "a<b \\c \xE9t ";
    text.resize(1200);
    CLessonRecord imported = Lesson(3, DiyWindow::kImportSource);
    imported.SetContent(TSharedString(text.data(), static_cast<int>(text.size())));
    screen.WriteTemplate(imported);
    ASSERT_NE(screen.Open(), nullptr);
    // The lesson as it will be typed is the user's current lesson now.
    const CLessonRecord& current = screen.Doc().GetHistory().GetCurrentLesson();
    ASSERT_EQ(Str(current.GetContent()), text);
    // The preview is the first 1000 bytes run through EscapeMarkup, so '<' and '\' become literal
    // text.
    EXPECT_EQ(screen.Shown("txt_text_preview"), Str(EscapeMarkup(std::string_view(text.data(), 1000))));
    EXPECT_EQ(screen.Shown("txt_text_preview").find("\xE9"), std::string::npos) << "UTF-8 in the mark-up";
}

TEST(DiyWindowTest, TheGreetingEscapesTheName)
{
    DesignerRig screen;
    // Changed after the rig's login, so the greeting has to read the current name when
    // SetWelcomeName runs.
    screen.tutor.prefs->ChangeUserName(0, "<b>x\\");
    ASSERT_NE(screen.Open(), nullptr);
    ASSERT_EQ(screen.Lua("SetWelcomeName()"), "");
    // The name's '<' and '\' are escaped before it fills the %1% slot, so "<b>x\" shows as
    // "\<b>x\\".
    EXPECT_EQ(screen.Shown("welcome"), "Welcome, \\<b>x\\\\!");
}

TEST(DiyWindowTest, TheFunctionsDoNothingOnceTheDesignerIsGone)
{
    DesignerRig screen;
    ASSERT_NE(screen.Open(), nullptr);
    ASSERT_EQ(screen.Lua("DestroyWindow('designer')"), "");
    // The window is destroyed on the next pass, not inside the Lua call.
    screen.Pass();
    ASSERT_EQ(screen.FindAs<DiyWindow>("designer"), nullptr);
    // With no designer, each function has to return nil and do nothing, including the choosers,
    // which would otherwise queue a dialog.
    EXPECT_EQ(screen.Lua(R"(
      SetWelcomeName(); ChangeText('fiction'); ChangeEnvironment('speed'); SetFormat('speed')
      ChangeTextWindow(); ChangeEnvironmentWindow(); ResetQuitFlag()
      return GetMenu() == nil, GetToSave() == nil, GetCurrentText() == nil, GetCurrentEnvironment() == nil,
             DisplayFormat() == nil, DisplayTextPreview() == nil
    )"),
              "true, true, true, true, true, true");
    // An empty queue shows that neither chooser call queued a dialog for the main script.
    EXPECT_EQ(screen.Lua("return table.getn(gCommandQueue)"), "0");
}

// --- The choosers ------------------------------------------------------------------------------

TEST(DiyWindowChooserTest, TheTextsAreTheProgramsOwn)
{
    // Each text is a Lua chunk that wraps a DisplayDialog call for one chooser script in a
    // function and appends it to gCommandQueue, so the main script opens the dialog on a later
    // turn.
    EXPECT_STREQ(DiyWindow::kTextChooser, "gTempFunction = function()\tDisplayDialog { \"scripts/textwindow.lua\"};"
                                          "end; table.insert( gCommandQueue,gTempFunction );");
    EXPECT_STREQ(DiyWindow::kTenKeyTextChooser,
                 "gTempFunction = function()\tDisplayDialog { \"scripts/textwindownums.lua\"};end; "
                 "table.insert( gCommandQueue,gTempFunction );");
    EXPECT_STREQ(DiyWindow::kEnvironmentChooser,
                 "gTempFunction = function()\tDisplayDialog { \"scripts/environmentwindow.lua\"};end; "
                 "table.insert( gCommandQueue,gTempFunction );");
    EXPECT_STREQ(DiyWindow::kTenKeyEnvironmentChooser,
                 "gTempFunction = function()\tDisplayDialog { \"scripts/environmentwindownums.lua\"};end; "
                 "table.insert( gCommandQueue,gTempFunction );");
}

TEST(DiyWindowChooserTest, EachOpensOnTheNextTurnsOfTheSleepingScriptMarkingTheChoice)
{
    // The chooser expected for each keyboard mode: the ten-key pad gets the variants whose names
    // end in "nums".
    struct Case {
        int mode;
        const char* open;
        const char* script;  // the chooser that must open
        const char* marked;  // its checked toggle
    } const cases[] = {
        {0, "ChangeTextWindow()", "textwindow", "text_commonwords"},
        {1, "ChangeTextWindow()", "textwindownums", "text_commonwords"},
        {0, "ChangeEnvironmentWindow()", "environmentwindow", "environment_standard"},
        {1, "ChangeEnvironmentWindow()", "environmentwindownums", "environment_standard"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        DesignerRig screen(c.mode);
        // Each chooser says which it is and marks the choice as the shipped
        // ones do.
        for (const char* name : {"textwindow", "textwindownums", "environmentwindow", "environmentwindownums"}) {
            screen.Write(std::string("scripts/") + name + ".lua",
                         std::string("Window{ name = '") + name +
                             "', x = 0, y = 0, w = 10, h = 10,"
                             " Button{ name = 'text_commonwords', type = kRadio, x = 0, y = 0, w = 10, h = 10 },"
                             " Button{ name = 'environment_standard', type = kRadio, x = 0, y = 0, w = 10, h = 10 } }()"
                             " GetCurrentText() GetCurrentEnvironment()");
        }
        // The main script takes the functions off gCommandQueue. Without it running, a queued
        // chooser would never open.
        ASSERT_TRUE(screen.StartMainScript());
        ASSERT_NE(screen.Open(), nullptr);
        ASSERT_EQ(screen.Lua(c.open), "");
        // Calling the chooser only queues it, so the designer is still the only layer.
        EXPECT_EQ(screen.Depth(), 1);
        // No further input: the main script's next turns open it.
        screen.Pass();
        screen.Pass();
        ASSERT_EQ(screen.Depth(), 2);
        EXPECT_NE(screen.Top()->FindChild(c.script, -1), nullptr);
        // The template's source and type make 'text_commonwords' and 'environment_standard' the
        // current choices, and the getters in the chooser script check them.
        EXPECT_TRUE(screen.FindAs<TButton>(c.marked)->IsChecked());
    }
}

}  // namespace
