/*
 * A settings page that keeps a working copy of the learner's choices and writes it back only when
 * asked. The constructor finds the document, profile, settings and preference store, binds the
 * page's Lua functions and loads the copy with LoadFromUser. PostInit then finds the named
 * controls and shows the copy in them. Slider and button messages change only the copy, but the
 * volume levels, the music choice and the chosen file take effect at once. Save applies the screen
 * mode first and then writes every choice; Reset puts the defaults back into the copy and the
 * controls.
 */
#include "screens/app/settings_window.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/log.h"
#include "framework/platform.h"
#include "framework/string_table.h"
#include "render/sound/sound_manager.h"
#include "screens/app/command_queue.h"
#include "screens/app/file_browser.h"
#include "screens/app/hub/welcome_name.h"
#include "tutor/app_prefs.h"
#include "tutor/app_state.h"
#include "tutor/document.h"
#include "tutor/prefs_store.h"
#include "tutor/settings.h"
#include "tutor/user_profile.h"
#include "ui/button.h"
#include "ui/lua_binding.h"
#include "ui/message.h"
#include "ui/modal_window.h"
#include "ui/slider.h"
#include "ui/text.h"
#include "ui/window_manager.h"
#include "ui/window_script_host.h"

// ---------------------------------------------------------------------------
// Slider scales

float SliderScale::PositionOf(int value, int low, int span)
{
    // Without a span there is no scale, so every value sits at the start.
    if (span <= 0)
        return 0.0f;
    // The half adds half a step, which puts the position in the middle of the value's slot so that
    // ValueOf truncates back to the same value. For example, with low 0 and a span of 1000, value
    // 750 gives 750.5 / 1000 = 0.7505, and ValueOf then gives trunc(750.5) = 750.
    const double position = (static_cast<double>(value) - low + 0.5) / span;
    // Values below low or above low + span end at the nearest end of the slider.
    return static_cast<float>(std::clamp(position, 0.0, 1.0));
}

// The inverse of PositionOf, where position 1 gives low + span, so the range of values includes
// both ends.
int SliderScale::ValueOf(float position, int low, int span)
{
    // A position that is not a number counts as the start, because clamp passes NaN through
    // unchanged.
    if (std::isnan(position))
        position = 0.0f;
    const double clamped = std::clamp(static_cast<double>(position), 0.0, 1.0);
    // Truncation rounds toward low, which is why PositionOf aims at the middle of each slot.
    return low + static_cast<int>(std::trunc(clamped * span));
}

// ---------------------------------------------------------------------------

const char* const SettingsWindow::kControlNames[kControlCount] = {
    "txt_name_txt",        "rad_english",    "rad_spanish",   "rad_full_on", "rad_full_off", "rad_tolva",
    "rad_custom",          "sld_voice",      "sld_music",     "sld_sounds",  "rad_standard", "rad_microsoft",
    "rad_tenkey",          "txt_sub_goal",   "sld_wpm",       "txt_wpm_min", "txt_wpm_max",  "txt_wpm_value",
    "btn_timer",           "btn_guide",      "btn_backspace", "btn_end",     "rad_one",      "rad_two",
    "rad_standard_layout", "rad_overstrike", "btn_meter",     "rad_small",   "rad_medium",   "rad_large",
};

namespace {

// The built-in styles and their tracks below "music/".
struct MusicStyle {
    // The style name that SelectMusic receives from scripts; TrackStyle recovers it from a stored
    // track path.
    const char* style;
    const char* file;
};
// Each file is "NN" + name + "_01.ogg", the shape TrackStyle parses; "05Jazz" has a capital, and
// TrackStyle lowercases before comparing, so it still maps back to "jazz".
constexpr MusicStyle kMusicStyles[] = {
    {"blues", "01blues_01.ogg"}, {"classical", "02classical_01.ogg"}, {"country", "03country_01.ogg"},
    {"easy", "04easy_01.ogg"},   {"jazz", "05Jazz_01.ogg"},           {"reggae", "06reggae_01.ogg"},
    {"rock", "07rock_01.ogg"},   {"hiphop", "08hiphop_01.ogg"},       {"worldbeat", "09worldbeat_01.ogg"},
    {"dance", "10dance_01.ogg"}, {"latin", "11latin_01.ogg"},         {"kids", "12kids_01.ogg"},
};

// What kind of window each control must be.
enum class Kind { kText, kButton, kSlider };

// Controls not listed here, the radios and toggles alike, are all buttons.
Kind KindOf(int control)
{
    switch (control) {
    case SettingsWindow::kNameText:
    case SettingsWindow::kGoalCaption:
    case SettingsWindow::kGoalMinimum:
    case SettingsWindow::kGoalMaximum:
    case SettingsWindow::kGoalValue:
        return Kind::kText;
    case SettingsWindow::kVoiceSlider:
    case SettingsWindow::kMusicSlider:
    case SettingsWindow::kSoundsSlider:
    case SettingsWindow::kGoalSlider:
        return Kind::kSlider;
    default:
        return Kind::kButton;
    }
}

// PostInit keeps a control only when this holds, so the casts in SetSlider, Select, SetToggle,
// SetText and SliderPosition always match the stored window's kind.
bool Fits(const TWindow& window, Kind kind)
{
    switch (kind) {
    case Kind::kText:
        return window.IsKindOf(TText::GetClassId());
    case Kind::kSlider:
        return window.IsKindOf(TSlider::GetClassId());
    case Kind::kButton:
        return window.IsKindOf(TButton::GetClassId());
    }
    return false;
}

// Levels run in thousandths, so level 750 sets the group to 0.75; without a sound manager nothing
// changes.
void SetGroupVolume(int group, int level)
{
    if (TSoundManager* manager = TSoundManager::Get())
        manager->SetGroupVolume(group, static_cast<float>(level) / 1000.0f);
}

// The application state the start-up made (a window made without one, as a
// test of the window types does, works on nothing).
CAppState* AppState()
{
    return CAppState::GetExisting();
}

}  // namespace

// When no application state or preferences exist, the record pointers stay null and every later
// read or write of them is skipped.
SettingsWindow::SettingsWindow()
{
    // 2. The records the window works on.
    if (CAppState* app = AppState()) {
        m_doc = app->GetDocument();
        if (m_doc != nullptr) {
            m_settings = &m_doc->GetSettings();
            m_profile = &m_doc->GetProfile();
        }
    }
    // The store's volume keys are read and written for this user index.
    if (CAppPrefs* prefs = CAppPrefs::GetExisting()) {
        m_store = &prefs->GetStore();
        m_user = prefs->GetCurrentUserIndex();
    }
    m_manager = GetWindowManager();

    // 3. The Lua functions.
    TWindowScriptHost* host = m_manager != nullptr ? m_manager->GetScriptHost() : nullptr;
    // Scripts in the page call these names; each one runs the member on this window, and Ok runs
    // Save.
    if (lua_State* L = host != nullptr ? host->GetLuaState() : nullptr) {
        BindMember(L, "SetWelcomeName", this, m_lifetime, &SettingsWindow::SetWelcomeName);
        BindMember(L, "SaveVolumes", this, m_lifetime, &SettingsWindow::SaveVolumes);
        BindMember(L, "Ok", this, m_lifetime, &SettingsWindow::Save);
        BindMember(L, "Cancel", this, m_lifetime, &SettingsWindow::Cancel);
        BindMember(L, "Reset", this, m_lifetime, &SettingsWindow::Reset);
        BindMember(L, "SetMusicSelection", this, m_lifetime, &SettingsWindow::SetMusicSelection);
        BindMember(L, "SelectMusic", this, m_lifetime, &SettingsWindow::SelectMusic);
    }

    // 4. The working copy.
    LoadFromUser();
}

// The display switches only on Ok: closing without it leaves the display as
// it was.
SettingsWindow::~SettingsWindow() = default;

// The creator of the window type; GetClassId uses this function's address as the class identity.
std::unique_ptr<TWindow> SettingsWindow::Create()
{
    return std::make_unique<SettingsWindow>();
}

TClassId SettingsWindow::GetClassId()
{
    return reinterpret_cast<TClassId>(&SettingsWindow::Create);
}

const char* SettingsWindow::GetClassName() const
{
    return "SettingsWindow";
}

bool SettingsWindow::IsKindOf(TClassId id) const
{
    return id == GetClassId() || TWindow::IsKindOf(id);
}

// Only the members whose source exists are read; the others keep their initial values.
void SettingsWindow::LoadFromUser()
{
    if (m_profile != nullptr) {
        m_spanish = m_profile->IsSpanish();
        m_name = m_profile->GetName();
        m_mode = m_profile->GetMode();
        m_keyboardStyle = m_profile->GetKeyboardStyle();
        m_goalWpm = m_profile->GetGoalSpeed(0);
        m_goalKpm = m_profile->GetGoalSpeed(1);
    }
    if (m_settings != nullptr) {
        m_builtInMusic = m_settings->IsBuiltInMusic();
        m_track = m_settings->GetAmbientFile();
        m_chosenTrack = m_track;
        m_ownFile = m_settings->GetExternalMusicFile();
        m_timerShown = m_settings->IsTimerShown();
        m_guideShown = m_settings->IsKeyboardGuideShown();
        m_endKeyRequired = m_settings->IsEndKeyRequired();
        m_oneSpace = m_settings->IsOneSpaceAfterSentence();
        m_meterShown = m_settings->IsSpeedMeterShown();
        m_lessonLayout = m_settings->GetLessonLayout();
        m_fontSize = m_settings->GetFontSize();
        m_backspaceEnabled = !m_settings->IsBackspaceDisabled();
    }
    // Stored volumes that are missing default to 750, 515 and 750, the same levels Reset restores.
    if (m_store != nullptr) {
        m_voiceLevel = m_store->GetInt("voicelevel", 750, m_user);
        m_musicLevel = m_store->GetInt("musiclevel", 515, m_user);
        m_soundLevel = m_store->GetInt("soundlevel", 750, m_user);
    }
    // All three screen flags start from the display's current mode, so Save toggles nothing until
    // a radio changes the choice.
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    m_fullScreenNow = prefs != nullptr && prefs->IsFullScreen();
    m_fullScreenKept = m_fullScreenNow;
    m_fullScreenChosen = m_fullScreenNow;
}

// The controls live in the page's layout, so they are looked up under the top modal window when
// there is one, otherwise under this window.
void SettingsWindow::PostInit(const TStyleLookup&)
{
    m_layoutRoot = m_manager != nullptr ? m_manager->GetTopModal() : nullptr;
    TWindow* root = m_layoutRoot != nullptr ? m_layoutRoot : this;
    // Entry i of kControlNames is looked up for control i, so the order of the names must follow
    // the Control numbering that KindOf and the setters use.
    for (int i = 0; i < kControlCount; ++i) {
        TWindow* found = root->FindChild(kControlNames[i], -1);
        // A control that is missing or of the wrong kind stays null, and every setter below then
        // skips it quietly.
        m_controls[i] = found != nullptr && Fits(*found, KindOf(i)) ? found : nullptr;
    }
    UpdateControls();
}

// ---------------------------------------------------------------------------
// Controls

void SettingsWindow::SetSlider(Control control, float position)
{
    // Passing false sets the value without the change message, as the slider's second argument is
    // used in this file.
    if (m_controls[control] != nullptr)
        static_cast<TSlider*>(m_controls[control])->SetValue(position, false);
}

void SettingsWindow::Select(Control control)
{
    if (m_controls[control] != nullptr)
        static_cast<TButton*>(m_controls[control])->SetToggleState(true);
}

void SettingsWindow::SetToggle(Control control, bool on)
{
    if (m_controls[control] != nullptr)
        static_cast<TButton*>(m_controls[control])->SetToggleState(on);
}

void SettingsWindow::SetText(Control control, const TSharedString& text)
{
    if (m_controls[control] != nullptr)
        static_cast<TText*>(m_controls[control])->SetText(text);
}

float SettingsWindow::SliderPosition(Control control) const
{
    return m_controls[control] != nullptr ? static_cast<TSlider*>(m_controls[control])->GetValue() : 0.0f;
}

// The label in the platform's string table; the empty text when there is no platform or table.
TSharedString SettingsWindow::Label(const char* label) const
{
    TPlatform* platform = TPlatform::Get();
    TStringTable* table = platform != nullptr ? platform->GetStringTable() : nullptr;
    return table != nullptr ? table->GetString(label) : TSharedString();
}

// Pushes the whole working copy into the controls; called after PostInit's lookup and again by
// Reset.
bool SettingsWindow::UpdateControls()
{
    SetText(kNameText, m_name);
    Select(m_spanish ? kSpanish : kEnglish);
    Select(m_builtInMusic ? kBuiltInMusic : kOwnMusic);
    // Each level passes through its slider's message: the groups follow.
    SetSlider(kVoiceSlider, SliderScale::PositionOf(m_voiceLevel, 0, kLevelSpan));
    SetSlider(kMusicSlider, SliderScale::PositionOf(m_musicLevel, 0, kLevelSpan));
    SetSlider(kSoundsSlider, SliderScale::PositionOf(m_soundLevel, 0, kLevelSpan));
    // Mode 0 is typing words with keyboard style 1 or 2; mode 1 is the ten-key pad, whose style 3
    // is never selected here.
    if (m_mode == 0) {
        if (m_keyboardStyle == 1)
            Select(kStandardKeyboard);
        else if (m_keyboardStyle == 2)
            Select(kErgonomicKeyboard);
    } else if (m_mode == 1) {
        Select(kTenKey);
    }
    UpdateGoalControls();
    SetText(kGoalValue, TSharedString());
    // These three are only pressed here: the layout creates them unpressed.
    if (m_timerShown)
        SetToggle(kTimer, true);
    if (m_guideShown)
        SetToggle(kGuide, true);
    if (m_backspaceEnabled)
        SetToggle(kBackspace, true);
    SetToggle(kEndKey, m_endKeyRequired);
    Select(m_oneSpace ? kOneSpace : kTwoSpaces);
    if (m_lessonLayout == 1)
        Select(kOverstrike);
    else if (m_lessonLayout == 0)
        Select(kStandardLayout);
    // The small, medium and large radios are consecutive controls, so font size 0 to 2 picks one
    // of them by offset; other sizes select none.
    if (m_fontSize >= 0 && m_fontSize <= 2)
        Select(static_cast<Control>(kSmallFont + m_fontSize));
    Select(m_fullScreenChosen ? kFullOn : kFullOff);
    // The meter's button is pressed while the meter is hidden.
    SetToggle(kMeter, !m_meterShown);
    return true;
}

// Only modes 0 and 1 have a goal; for any other mode the goal controls are left as they are.
bool SettingsWindow::UpdateGoalControls()
{
    if (m_mode != 0 && m_mode != 1)
        return true;
    // Mode 1 measures keys per minute and mode 0 words per minute; each has its own range and its
    // own goal member.
    const bool keys = m_mode == 1;
    SetText(kGoalCaption, Label(keys ? "settings_goal_kpm" : "settings_goal_wpm"));
    const TSharedString unit = Label(keys ? "lesson_kpm" : "lesson_wpm");
    const int low = keys ? kKeysLow : kWordsLow;
    const int span = keys ? kKeysSpan : kWordsSpan;
    // The range labels read, for example, "low wpm" and "low+span wpm", matching the slider's ends
    // as ValueOf maps them.
    SetSlider(kGoalSlider, SliderScale::PositionOf(keys ? m_goalKpm : m_goalWpm, low, span));
    SetText(kGoalMinimum, TSharedString::Format("%d ", low) + unit);
    SetText(kGoalMaximum, TSharedString::Format("%d ", low + span) + unit);
    return true;
}

// Writes the slider's value into the goal of the current mode and shows the number in a text named
// "txt_WPM_Goal".
void SettingsWindow::OnGoalSlider()
{
    if (m_mode != 0 && m_mode != 1)
        return;
    const float position = SliderPosition(kGoalSlider);
    int& goal = m_mode == 1 ? m_goalKpm : m_goalWpm;
    goal = m_mode == 1 ? SliderScale::ValueOf(position, kKeysLow, kKeysSpan)
                       : SliderScale::ValueOf(position, kWordsLow, kWordsSpan);
    // This text is looked up under this window, not under the layout root PostInit used.
    TWindow* text = FindChild("txt_WPM_Goal", -1);
    if (text != nullptr && text->IsKindOf(TText::GetClassId()))
        static_cast<TText*>(text)->SetText(TSharedString::Format("%d", goal));
}

// Each level slider turns its position into a level from 0 to kLevelSpan and applies it to its
// sound groups at once; Save stores it later.
void SettingsWindow::OnLevelSlider(Control slider)
{
    const float position = SliderPosition(slider);
    const int level = SliderScale::ValueOf(position, 0, kLevelSpan);
    if (slider == kVoiceSlider) {
        m_voiceLevel = level;
        SetGroupVolume(kVoiceGroup, level);
    } else if (slider == kMusicSlider) {
        m_musicLevel = level;
        SetGroupVolume(kMusicGroup, level);
        // The application's music volume is a percentage of the slider, so position 0.5 gives 50.
        if (CAppState* app = AppState())
            app->SetMusicVolume(static_cast<int>(std::clamp(static_cast<double>(position), 0.0, 1.0) * 100.0));
    } else {
        // The sounds slider drives two groups, the effects and the ungrouped sounds.
        m_soundLevel = level;
        SetGroupVolume(kEffectsGroup, level);
        SetGroupVolume(kUngroupedGroup, level);
    }
}

// Returns true only for the messages the page handled, so others go on to the windows around.
bool SettingsWindow::OnMessage(TMessage& message)
{
    const TSharedString& name = message.GetName();
    const int32_t type = message.GetType();
    // Slider messages come by the slider's name; a volume slider that PostInit did not find is
    // left to others.
    if (type == kSliderSet) {
        if (name == "sld_voice" || name == "sld_music" || name == "sld_sounds") {
            const Control slider = name == "sld_voice"   ? kVoiceSlider
                                   : name == "sld_music" ? kMusicSlider
                                                         : kSoundsSlider;
            if (m_controls[slider] == nullptr)
                return false;
            OnLevelSlider(slider);
            return true;
        }
        if (name == "sld_wpm") {
            OnGoalSlider();
            // A moved goal slider clears the typed value text.
            SetText(kGoalValue, TSharedString());
            return true;
        }
        return false;
    }
    // Characters typed into the goal value box are reported as handled here, though nothing is
    // stored.
    if (type == kTextEditCharacter)
        return name == "txt_wpm_value";
    if (type != kButtonPress)
        return false;

    // Each radio or toggle below changes only the working copy, except the music choices, which
    // act on the player immediately.
    if (name == "rad_english" || name == "rad_spanish") {
        m_spanish = name == "rad_spanish";
    } else if (name == "rad_tolva") {
        SetBuiltInChoice(true);
        DropOwnMusic();
    } else if (name == "rad_custom") {
        SetBuiltInChoice(false);
        if (CAppState* app = AppState())
            app->StopMusic();
    } else if (name == "rad_standard" || name == "rad_microsoft" || name == "rad_tenkey") {
        // Ten-key sets mode 1 and style 3; the two keyboards set mode 0 and style 1 or 2, and the
        // goal controls switch to that mode's scale.
        m_mode = name == "rad_tenkey" ? 1 : 0;
        m_keyboardStyle = name == "rad_standard" ? 1 : name == "rad_microsoft" ? 2 : 3;
        UpdateGoalControls();
    } else if (name == "btn_timer") {
        m_timerShown = !m_timerShown;
    } else if (name == "btn_guide") {
        m_guideShown = !m_guideShown;
    } else if (name == "btn_backspace") {
        m_backspaceEnabled = !m_backspaceEnabled;
    } else if (name == "btn_end") {
        m_endKeyRequired = !m_endKeyRequired;
    } else if (name == "rad_one" || name == "rad_two") {
        m_oneSpace = name == "rad_one";
    } else if (name == "rad_standard_layout" || name == "rad_overstrike") {
        m_lessonLayout = name == "rad_overstrike" ? 1 : 0;
    } else if (name == "btn_meter") {
        m_meterShown = !m_meterShown;
    } else if (name == "rad_small" || name == "rad_medium" || name == "rad_large") {
        m_fontSize = name == "rad_small" ? 0 : name == "rad_medium" ? 1 : 2;
    } else if (name == "rad_full_on" || name == "rad_full_off") {
        SetFullScreenChoice(name == "rad_full_on");
    } else if (name == "btn_browse") {
        // The browser calls OnMusicFileChosen with this window as caller when it closes.
        FileBrowserDialog::Show(this, &SettingsWindow::OnMusicFileChosen, FileBrowserDialog::kBrowseMusic, 0);
    } else {
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Full screen

void SettingsWindow::SetFullScreenChoice(bool on)
{
    m_fullScreenChosen = on;
}

// Returns true when the display already shows the chosen mode or the toggle succeeded, and false
// when it was refused.
bool SettingsWindow::ApplyFullScreenChoice()
{
    const bool on = m_fullScreenChosen;
    // ToggleFullScreen flips the mode, so it is only called when the choice differs from the
    // current mode.
    if (on == m_fullScreenNow)
        return true;
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs != nullptr && prefs->ToggleFullScreen()) {
        m_fullScreenNow = on;
        return true;
    }
    // Refused: the radios go back to the mode the display kept. Then the
    // error dialog, on the main script's queue.
    m_fullScreenChosen = m_fullScreenNow;
    // Passing the current mode back to the radios keeps the page consistent with the display.
    Select(m_fullScreenNow ? kFullOn : kFullOff);
    TWindowScriptHost* host = m_manager != nullptr ? m_manager->GetScriptHost() : nullptr;
    if (host == nullptr)
        return false;
    // The error script is built from kFullScreenErrorText with the label name of the refused
    // direction.
    const TSharedString text = TSharedString::Format(kFullScreenErrorText, on ? "settings_error_fullscreen_on"
                                                                              : "settings_error_fullscreen_off");
    // The script is only woken when the text was accepted by the host.
    if (host->DoLuaString(text))
        WakeScriptForCommand();
    return false;
}

// ---------------------------------------------------------------------------
// Music

TSharedString SettingsWindow::StyleTrack(const TSharedString& style)
{
    for (const MusicStyle& row : kMusicStyles) {
        if (style == row.style)
            return TSharedString("music/") + row.file;
    }
    return TSharedString();
}

// The reverse of StyleTrack: for example, "music/05Jazz_01.ogg" has length 19, above 15,
// lowercases to "music/05jazz_01.ogg", and yields "jazz"; any other shape gives the empty text.
TSharedString SettingsWindow::TrackStyle(const TSharedString& track)
{
    // "music/", two digits, a name of letters, "_01.ogg".
    constexpr int kHead = 8;
    constexpr int kTail = 7;
    const int length = track.Length();
    // At least one character of name must lie between the 8-character head and the 7-character
    // tail.
    if (length <= kHead + kTail)
        return TSharedString();
    std::string text(track.CStr(), static_cast<size_t>(length));
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (text.compare(0, 6, "music/") != 0 || text[6] < '0' || text[6] > '9' || text[7] < '0' || text[7] > '9' ||
        text.compare(text.size() - kTail, kTail, "_01.ogg") != 0)
        return TSharedString();
    // Only letters may remain, so a path with digits, signs or a longer suffix in the name gives
    // the empty text.
    const std::string style = text.substr(kHead, text.size() - kHead - kTail);
    for (char c : style) {
        if (c < 'a' || c > 'z')
            return TSharedString();
    }
    return TSharedString(style.c_str());
}

// Switching between built-in and own music stops what is playing; choosing the same kind again
// leaves it playing.
void SettingsWindow::SetBuiltInChoice(bool builtIn)
{
    if (builtIn != m_builtInMusic) {
        if (CAppState* app = AppState())
            app->StopMusic();
    }
    m_builtInMusic = builtIn;
}

// Releases the loaded music and forgets the own file in the working copy.
void SettingsWindow::DropOwnMusic()
{
    if (CAppState* app = AppState())
        app->FreeMusic();
    m_ownFile = TSharedString();
}

// Plays a built-in style at once and records it as the chosen track; the stored track changes only
// on Save.
void SettingsWindow::SelectMusic(const TSharedString& style)
{
    const TSharedString path = StyleTrack(style);
    // An unknown style is logged and changes nothing.
    if (path.IsEmpty()) {
        LogPrintf("SettingsWindow: no music style \"%s\"", style.CStr());
        return;
    }
    CAppState* app = AppState();
    if (app != nullptr)
        app->FreeMusic();
    m_ownFile = TSharedString();
    // Leaving own music stops it before the built-in track starts.
    if (!m_builtInMusic && app != nullptr)
        app->StopMusic();
    m_builtInMusic = true;
    m_chosenTrack = path;
    if (app != nullptr)
        app->PlayMusic(path, false);
}

// Presses the style button "music_" + style for the stored track, for example "music_jazz", when
// the track has the built-in shape and a modal page is open.
void SettingsWindow::SetMusicSelection()
{
    const TSharedString style = TrackStyle(m_track);
    if (style.IsEmpty() || m_manager == nullptr || m_manager->GetTopModal() == nullptr)
        return;
    TWindow* found = m_manager->GetTopModal()->FindChild(TSharedString("music_") + style, -1);
    if (found != nullptr && found->IsKindOf(TButton::GetClassId()))
        static_cast<TButton*>(found)->SetToggleState(true);
}

// Runs as the browser's callback, so it checks that the caller really is a settings page and that
// a file was picked.
void SettingsWindow::OnMusicFileChosen(TWindow* caller, int32_t)
{
    if (caller == nullptr || !caller->IsKindOf(GetClassId()) || !FileBrowserDialog::WasFileChosen())
        return;
    static_cast<SettingsWindow*>(caller)->ChooseOwnFile(FileBrowserDialog::GetSelectedPath());
}

// Starts the picked file at once and makes it the own-music choice of the working copy.
void SettingsWindow::ChooseOwnFile(const TSharedString& path)
{
    CAppState* app = AppState();
    if (app != nullptr) {
        app->FreeMusic();
        app->PlayMusicStream(path);
    }
    // The working copy only: the player's records change with Ok.
    m_track = TSharedString();
    m_ownFile = path;
    // Reapplies the music slider's level so that the new stream plays at the page's volume.
    if (m_controls[kMusicSlider] != nullptr)
        OnLevelSlider(kMusicSlider);
    m_builtInMusic = false;
    if (app != nullptr)
        app->PlayMusic(path, true);
}

// ---------------------------------------------------------------------------
// Ok, Reset and the volumes

bool SettingsWindow::Save()
{
    // The screen mode first. A refused one is told over the page, which
    // stays open showing the mode the display kept; the rest of the
    // learner's choices are written all the same.
    const bool switched = ApplyFullScreenChoice();
    // After the attempt the kept mode is whatever the display now shows, whether the switch worked
    // or not.
    m_fullScreenKept = m_fullScreenNow;
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (m_profile != nullptr)
        m_profile->SetSpanish(m_spanish);
    // The string table is reloaded in the chosen language before anything else reads it.
    if (prefs != nullptr)
        prefs->LoadStrings(m_spanish ? "sp" : "en", true);
    if (m_store != nullptr)
        m_store->SetString("m_userName", m_name, m_user, false);
    if (m_profile != nullptr)
        m_profile->SetName(m_name);
    if (m_settings != nullptr)
        m_settings->SetAmbientFile(m_track);
    // The three volume levels are written for the user index read when the page opened.
    if (m_store != nullptr) {
        m_store->SetInt("voicelevel", m_voiceLevel, m_user, false);
        m_store->SetInt("musiclevel", m_musicLevel, m_user, false);
        m_store->SetInt("soundlevel", m_soundLevel, m_user, true);
    }
    if (m_doc != nullptr)
        m_doc->SetMode(m_mode);
    if (m_profile != nullptr) {
        m_profile->SetKeyboardStyle(m_keyboardStyle);
        m_profile->SetGoalSpeed(0, m_goalWpm);
        m_profile->SetGoalSpeed(1, m_goalKpm);
    }
    if (m_settings != nullptr) {
        m_settings->SetTimerShown(m_timerShown);
        m_settings->SetKeyboardGuideShown(m_guideShown);
        m_settings->SetBackspaceDisabled(!m_backspaceEnabled);
        m_settings->SetEndKeyRequired(m_endKeyRequired);
        m_settings->SetOneSpaceAfterSentence(m_oneSpace);
        m_settings->SetLessonLayout(m_lessonLayout);
        m_settings->SetFontSize(m_fontSize);
        m_settings->SetBuiltInMusic(m_builtInMusic);
        // Built-in music with a chosen track stores that track; own music with a file stores the
        // file; anything else falls back to kDefaultTrack with built-in music forced on.
        if (m_builtInMusic && !m_chosenTrack.IsEmpty()) {
            m_track = m_chosenTrack;
            m_settings->SetAmbientFile(m_track);
        } else if (!m_builtInMusic && !m_ownFile.IsEmpty()) {
            m_settings->SetExternalMusicFile(m_ownFile);
        } else {
            m_track = kDefaultTrack;
            m_settings->SetAmbientFile(m_track);
            m_settings->SetBuiltInMusic(true);
        }
    }
    if (m_settings != nullptr) {
        m_settings->SetSpeedMeterShown(m_meterShown);
        m_settings->Save(true);
    }
    // The caller learns whether the screen mode held; every other choice was written either way.
    return switched;
}

// Restores the defaults into the working copy and the controls only; nothing is stored until Save,
// and the screen mode choice is left as it is.
void SettingsWindow::Reset()
{
    m_spanish = false;
    Select(kEnglish);
    m_mode = 0;
    m_keyboardStyle = 1;
    Select(kStandardKeyboard);
    m_goalKpm = 130;
    m_goalWpm = 40;
    // The jazz style starts playing at once, as SelectMusic does for any style.
    m_builtInMusic = true;
    DropOwnMusic();
    SelectMusic("jazz");
    // Setting the sliders goes through their messages, which put the levels into the working copy
    // and the sound groups.
    SetSlider(kVoiceSlider, SliderScale::PositionOf(750, 0, kLevelSpan));
    SetSlider(kMusicSlider, SliderScale::PositionOf(515, 0, kLevelSpan));
    SetSlider(kSoundsSlider, SliderScale::PositionOf(750, 0, kLevelSpan));
    m_timerShown = true;
    m_guideShown = true;
    m_backspaceEnabled = true;
    m_meterShown = true;
    m_oneSpace = true;
    m_endKeyRequired = false;
    m_lessonLayout = 0;
    m_fontSize = 0;
    UpdateControls();
}

// Writes the three volume sliders' current levels to the store without touching the rest of the
// working copy.
void SettingsWindow::SaveVolumes()
{
    CAppPrefs* prefs = CAppPrefs::GetExisting();
    if (prefs == nullptr)
        return;
    CPrefsStore& store = prefs->GetStore();
    // The user index comes from the store's "curuser" key here, not from the index read when the
    // page opened.
    const int user = store.GetInt("curuser", -1, -1);
    struct Row {
        const char* slider;
        const char* key;
    };
    static constexpr Row kRows[] = {
        {"sld_sounds", "soundlevel"}, {"sld_music", "musiclevel"}, {"sld_voice", "voicelevel"}};
    for (const Row& row : kRows) {
        // Sliders are looked up under this window; one that is missing or not a slider is skipped.
        TWindow* found = FindChild(row.slider, -1);
        if (found == nullptr || !found->IsKindOf(TSlider::GetClassId()))
            continue;
        const float position = static_cast<TSlider*>(found)->GetValue();
        store.SetInt(row.key, SliderScale::ValueOf(position, 0, kLevelSpan), user, true);
    }
}

// The Lua binding reaches the free function of the same name through this member.
void SettingsWindow::SetWelcomeName()
{
    ::SetWelcomeName(*this);
}
