// SettingsWindow ("SettingsWindow", scripts/settings.lua): the player's
// choices. The window keeps a working copy of the current player's language,
// music, volumes, keyboard and goal, lesson display options and full screen;
// it shows the copy in the script's controls (found by name under the top
// layer), takes clicks and slider moves into it, lets the player hear a
// music style or a volume at once, and writes the copy to the profile, the
// settings and the prefs store on Ok. The screen mode chosen is switched to
// on Ok too: switched at the click, the page would jump away from under the
// pointer while the player is still on it.
//
// A browsed music file plays at once but reaches the player's records only
// with Ok: closing the screen without Ok leaves the stored music as it was.
// An unknown music style is logged and changes nothing.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class CPrefsStore;
class CSettings;
class CTolvaDoc;
class CUserProfile;
class TWindowManager;

// Slider positions (0 to 1) for whole values of a range and back. A value is
// placed half a step into its own step, (value - low + 0.5) / span, clamped
// to the rail, so that the position converts back to exactly that value
// however the float is rounded; a value outside the range lands on the
// nearer end. The value of a position is low + trunc(position x span).
namespace SliderScale {

float PositionOf(int value, int low, int span);
int ValueOf(float position, int low, int span);

}  // namespace SliderScale

class SettingsWindow : public TWindow {
public:
    // The controls, in the order the window keeps them.
    enum Control {
        kNameText,
        kEnglish,
        kSpanish,
        kFullOn,
        kFullOff,
        kBuiltInMusic,
        kOwnMusic,
        kVoiceSlider,
        kMusicSlider,
        kSoundsSlider,
        kStandardKeyboard,
        kErgonomicKeyboard,
        kTenKey,
        kGoalCaption,
        kGoalSlider,
        kGoalMinimum,
        kGoalMaximum,
        kGoalValue,
        kTimer,
        kGuide,
        kBackspace,
        kEndKey,
        kOneSpace,
        kTwoSpaces,
        kStandardLayout,
        kOverstrike,
        kMeter,
        kSmallFont,
        kMediumFont,
        kLargeFont,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];

    // The ranges of the goal slider: words a minute on a keyboard, keys a
    // minute on the ten-key pad.
    static constexpr int kWordsLow = 25;
    static constexpr int kWordsSpan = 95;
    static constexpr int kKeysLow = 80;
    static constexpr int kKeysSpan = 320;
    static constexpr int kLevelSpan = 1000;

    // The track Ok stores when no music was chosen.
    static constexpr const char* kDefaultTrack = "music/05Jazz_01.ogg";

    // Sound groups: effects, effects without a group, built-in music, voice.
    static constexpr int kEffectsGroup = 1000;
    static constexpr int kUngroupedGroup = 0;
    static constexpr int kMusicGroup = 1001;
    static constexpr int kVoiceGroup = 1002;

    // The Lua text queued when the display refuses to switch; %s is the
    // string label of the message.
    static constexpr const char* kFullScreenErrorText =
        "gTempFunction = function() DisplayDialog { 'scripts/dialogerror.lua', body='%s' }; end; "
        "table.insert( gCommandQueue,gTempFunction ); ";

    SettingsWindow();
    ~SettingsWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Binds the controls under the top layer and shows the working copy.
    // The window is not fitted to its children.
    void PostInit(const TStyleLookup& style) override;
    // Clicks, slider moves and typing, by the control's name; every other
    // message is left to the windows above.
    bool OnMessage(TMessage& message) override;

    // --- Lua functions ---
    void SetWelcomeName();
    // Stores the three volume sliders' levels for the current player at once.
    void SaveVolumes();
    // Ok: switches the display to the screen mode chosen, then writes the
    // working copy to the player's records. False when the display refused
    // the mode: the rest is written all the same, and the page stays open
    // under the error, showing the mode the display kept.
    bool Save();
    // Cancel: nothing here (the destructor undoes an unkept display switch).
    void Cancel() { }
    // Puts the defaults into the working copy and plays the jazz track.
    void Reset();
    // Checks the style button of the stored track, "music_<style>".
    void SetMusicSelection();
    // Plays a built-in style at once and makes it the working choice.
    void SelectMusic(const TSharedString& style);

    // The browse's completion: the file chosen plays and becomes the
    // working choice.
    static void OnMusicFileChosen(TWindow* caller, int32_t argument);

    // The style of a built-in track's name ("music/NNname_01.ogg", any
    // case), lower-cased; empty for any other name.
    static TSharedString TrackStyle(const TSharedString& track);
    // The track of a style, "" for a style that has none.
    static TSharedString StyleTrack(const TSharedString& style);

    // --- The working copy, for the screen's tests ---
    bool IsSpanish() const { return m_spanish; }
    bool IsBuiltInMusic() const { return m_builtInMusic; }
    const TSharedString& GetTrack() const { return m_track; }
    const TSharedString& GetChosenTrack() const { return m_chosenTrack; }
    const TSharedString& GetOwnFile() const { return m_ownFile; }
    int GetVoiceLevel() const { return m_voiceLevel; }
    int GetMusicLevel() const { return m_musicLevel; }
    int GetSoundLevel() const { return m_soundLevel; }
    int GetMode() const { return m_mode; }
    int GetKeyboardStyle() const { return m_keyboardStyle; }
    int GetGoalWpm() const { return m_goalWpm; }
    int GetGoalKpm() const { return m_goalKpm; }
    bool IsFullScreenNow() const { return m_fullScreenNow; }
    bool IsFullScreenChosen() const { return m_fullScreenChosen; }
    bool IsFullScreenKept() const { return m_fullScreenKept; }
    TWindow* GetControl(Control control) const { return m_controls[control]; }

private:
    void LoadFromUser();
    bool UpdateControls();
    bool UpdateGoalControls();
    void OnGoalSlider();
    // A screen radio was clicked: the mode is only noted.
    void SetFullScreenChoice(bool on);
    // Ok: the display switches to the mode chosen; a refused switch puts the
    // radios back, queues the error dialog and returns false.
    bool ApplyFullScreenChoice();
    void SetBuiltInChoice(bool builtIn);
    void DropOwnMusic();
    // A level slider moved: the level and its sound groups follow.
    void OnLevelSlider(Control slider);
    // Sets a control's position or look; nothing for a control that is
    // missing.
    void SetSlider(Control control, float position);
    void Select(Control control);
    void SetToggle(Control control, bool on);
    void SetText(Control control, const TSharedString& text);
    float SliderPosition(Control control) const;
    TSharedString Label(const char* label) const;
    void ChooseOwnFile(const TSharedString& path);

    TWindow* m_layoutRoot = nullptr;  // not owned
    TWindowManager* m_manager = nullptr;
    std::array<TWindow*, kControlCount> m_controls{};  // not owned
    CTolvaDoc* m_doc = nullptr;
    CSettings* m_settings = nullptr;
    CUserProfile* m_profile = nullptr;
    CPrefsStore* m_store = nullptr;
    int32_t m_user = -1;
    bool m_spanish = false;
    TSharedString m_name;
    bool m_builtInMusic = true;
    TSharedString m_track;
    TSharedString m_ownFile;
    TSharedString m_chosenTrack;
    int32_t m_voiceLevel = 750;
    int32_t m_musicLevel = 515;
    int32_t m_soundLevel = 750;
    int32_t m_mode = 0;
    int32_t m_keyboardStyle = 1;
    int32_t m_goalWpm = 0;
    int32_t m_goalKpm = 0;
    bool m_timerShown = true;
    bool m_guideShown = true;
    bool m_backspaceEnabled = true;
    bool m_endKeyRequired = false;
    bool m_oneSpace = true;
    bool m_fullScreenNow = false;
    bool m_fullScreenKept = false;
    bool m_fullScreenChosen = false;  // the radio's mode, switched to on Ok
    bool m_meterShown = true;
    int32_t m_lessonLayout = 0;
    int32_t m_fontSize = 0;
    TLifetime m_lifetime;
};
