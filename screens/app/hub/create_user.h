// TCreateUser ("CreateUserWindow", scripts/createuser.lua): the new player
// dialog. Its script lays out the name field "txt_userrname" (the tutor's
// text edit, whose companion is the Done button "btn_done"), the radio
// groups "rad_english"/"rad_spanish", "rad_standard"/"rad_tenkey"/
// "rad_microsoft" and "rad_full_on"/"rad_full_off", and the goal slider
// "sld_wpm" with its number "txt_wpm", its ends "txt_min" and "txt_max" and
// the caption "txt_sub_goal". The window keeps the slider and its labels in
// step with the keyboard chosen, switches the display when a screen radio
// is chosen, speaks the language chosen at once (this dialog and the screens
// under it; closed without a new player, it goes back to the language of
// before), and offers the script CreateNewUser, which stores the new player
// and makes them current.
//
// Controls are found by name at all depths under the top layer; one that is
// missing, or of another kind, is skipped.
//
// Names are single-byte text of at most 15 bytes (the profile's limit),
// starting with a letter (an accented one too) or a digit; two players never
// share a name as it is stored.
#pragma once

#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TButton;
class TSlider;
class TText;

class TCreateUser : public TWindow {
public:
    // A keyboard radio and what it chooses: the typing mode (0 standard, 1
    // ten-key), the keyboard style (1 standard, 2 ergonomic) and the goal
    // slider's range and starting goal.
    struct KeyboardKind {
        const char* radio;
        int mode;
        int style;
        int minimum;
        int maximum;
        int goal;
    };
    // In the order they are asked; the last row (no radio) stands for none
    // checked.
    static const KeyboardKind kKeyboardKinds[4];
    // Players kept at most.
    static constexpr int kMaxUsers = 999;
    // A name of this prefix and more starts the player at the syllabus
    // position written after it (testers).
    static constexpr const char* kTesterPrefix = "QARVELD";
    static constexpr int kMaxTesterPosition = 25;
    // A new player's volumes (0 to 1000).
    static constexpr int kVoiceLevel = 750;
    static constexpr int kSoundLevel = 750;
    static constexpr int kMusicLevel = 515;

    TCreateUser();
    ~TCreateUser() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Checks the language the strings are in (English but for Spanish), the
    // standard keyboard and the radio of the display's mode, shows the prompt in the name field and the goal on the
    // slider, and hides Done until a name is typed. The window is not fitted to its children.
    void PostInit(const TStyleLookup& style) override;
    // The slider and the radios, by the name of the control that sent the
    // message.
    bool OnMessage(TMessage& message) override;

    // --- Lua function ---
    // Stores a new player from the dialog and makes them current; false,
    // with nothing changed, when 999 players exist, the name is empty, taken
    // or does not start with a letter or digit, or the dialog has no name
    // field.
    bool CreateNewUser();

    // The syllabus position a tester's name asks for: the decimal number
    // after the prefix (leading blanks and one sign allowed; nothing readable
    // is 0), within 0..25. -1 for a name that is not a tester's.
    static int TesterPosition(const TSharedString& typed, const TSharedString& stored);
    // Whether the name may start a player's name: a letter (accented ones
    // too) or a digit first.
    static bool HasValidInitial(const TSharedString& name);

    int GetMode() const { return m_mode; }
    int GetKeyboardStyle() const { return m_style; }
    int GetGoalMinimum() const { return m_minimum; }
    int GetGoalMaximum() const { return m_maximum; }
    int GetGoal() const { return m_goal; }
    bool GetFullScreenFlag() const { return m_fullScreen; }

private:
    // The descendant of the top layer (this window without one) of that name
    // when it is a T.
    template <class T> T* FindControl(const char* name) const;
    bool IsChecked(const char* radio) const;
    void Check(const char* radio) const;

    // The keyboard radio checked first in the table's order decides.
    void ApplyKeyboardKind();
    // The slider at the goal, without its message.
    void PlaceSlider();
    void UpdateRangeLabels();
    void UpdateGoalText();
    void UpdateSubGoalLabel();
    // A screen radio was chosen: the display follows when it is not in that
    // mode already. A refused switch leaves the flag at the display's mode
    // and checks that mode's radio again.
    void ChooseScreenMode(bool fullScreen);
    // A language radio was chosen: its strings are loaded (not stored), and
    // the texts of every layer that still show their labels, and this
    // dialog's own, speak it.
    void ChooseLanguage(const char* language);

    TText* m_goalText = nullptr;      // "txt_wpm", not owned
    TText* m_minimumLabel = nullptr;  // "txt_min", not owned
    TText* m_maximumLabel = nullptr;  // "txt_max", not owned
    TText* m_subGoalLabel = nullptr;  // "txt_sub_goal", not owned
    TSlider* m_slider = nullptr;      // "sld_wpm", not owned
    int m_mode = 0;
    int m_style = 1;
    int m_minimum = 25;
    int m_maximum = 120;
    int m_goal = 40;
    bool m_fullScreen = false;
    // The strings' language when a language radio was first chosen; empty
    // until then. Put back when the dialog closes without a new player.
    TSharedString m_languageBefore;
    bool m_created = false;
    TLifetime m_lifetime;
};
