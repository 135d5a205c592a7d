// The hub screens whose layout lives in scripts: the classroom
// ("ClassroomWindow", scripts/classroomwindow.lua), the login screen
// ("LoginWindow", class TLogin, scripts/login.lua) and the tips screen
// ("TipsWindow", scripts/tips.lua). Each offers its script SetWelcomeName
// (welcome_name.h); the newest live screen that bound the name serves it.
//
// The classroom greets the player, pulses its lesson label "txt_lesson1"
// between black and grey, shows the Spanish marker "txt_spanish_on" while the
// player's profile is Spanish, plays the menu voice-over once a run and, when
// nobody is logged in, queues the player chooser for the main script.
#pragma once

#include <memory>

#include "framework/lifetime.h"
#include "framework/math_types.h"
#include "ui/window.h"

class TText;

class ClassroomWindow : public TWindow {
public:
    // The script that builds the classroom, and that RequestRefresh runs again.
    static constexpr const char* kScript = "scripts/classroomwindow.lua";
    // The Lua global that is true while RequestRefresh runs the script: the
    // script then builds the classroom's contents into the classroom itself
    // (its current window) instead of a new classroom.
    static constexpr const char* kRefreshGlobal = "gClassroomRefresh";
    // Queued when nobody is logged in: the chooser, then a refresh.
    static constexpr const char* kChoosePlayerText =
        "gTempFunction = function()  DisplayDialog { 'scripts/chooseplayer.lua' };  RequestRefresh(); end; "
        "table.insert( gCommandQueue,gTempFunction ); ";
    // One step of the pulse, ms; the label is drawn anew every kPulseTick ms,
    // the steps of that time taken at once: some 16 frames a second are
    // enough for the eye on a slow change of colour, and a quarter of the
    // frames.
    static constexpr int32_t kPulseDelay = 15;
    static constexpr int32_t kPulseTick = 4 * kPulseDelay;

    ClassroomWindow();
    ~ClassroomWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Starts the pulse, then names and places the window.
    void Init(const TStyleLookup& style) override;
    // Finds the two labels, then the voice-over or the chooser. The window
    // is not fitted to its children.
    void PostInit(const TStyleLookup& style) override;
    // Shows the Spanish marker for a Spanish profile; draws nothing itself.
    void Draw() override;
    // The pulse's steps since the last tick.
    bool OnTimer() override;

    // --- Lua functions ---
    void SetWelcomeName();
    // Builds the classroom's contents again from its script, in place of
    // those it has. Nothing once the classroom has left its layer.
    void RequestRefresh();

    const TColorF& GetPulseColor() const { return m_pulse; }
    bool IsRising() const { return m_rising; }
    TText* GetLessonLabel() const { return m_lessonLabel; }
    TText* GetSpanishMarker() const { return m_spanishMarker; }

private:
    // "txt_spanish_on" and "txt_lesson1" under the screen, when they are
    // text windows.
    void FindLabels();

    TWindow* m_screen = nullptr;  // the top layer at construction, not owned
    TText* m_spanishMarker = nullptr;
    TText* m_lessonLabel = nullptr;
    TColorF m_pulse{0.0f, 0.0f, 0.0f, 1.0f};
    bool m_rising = true;
    TLifetime m_lifetime;
};

class TLogin : public TWindow {
public:
    TLogin();
    ~TLogin() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The greeting, then what every window does.
    void PostInit(const TStyleLookup& style) override;

    void SetWelcomeName();

private:
    TLifetime m_lifetime;
};

class TipsWindow : public TWindow {
public:
    TipsWindow();
    ~TipsWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;

    void SetWelcomeName();

private:
    TLifetime m_lifetime;
};
