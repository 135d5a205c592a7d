// RKeyboardWindow ("KeyboardWindow"): the panel under the lesson text and in
// the lesson choosers, with the start and pause buttons, a glow that pulses
// on the start button, the speed as a number and on a dial, the skill bar and
// the lesson's percent bar. Its children come from its own screen script,
// "scripts/keyboard.lua", which it runs as it is made.
//
// Children it uses, found by name at any depth (each one missing or of
// another kind is skipped): "btn_start", "btn_pause" (RDisableButton),
// "btn_start_spritelayer" (RSpriteLayer, carries the glow), "txt_wpm"
// (TText), "dial_wpm" (Gauges::KDial), "lesson_skill_bar",
// "lesson_percent_bar" (TImage), and the dial's scale labels
// "txt_wpmguage_min", "_low", "_lowmid", "_mid", "_midhigh", "_high",
// "_max" (TText), which take the keystroke scale on the ten-key pad.
//
// Functions for the scripts: EnableStart, DisableStart, EnablePause,
// DisablePause. Every panel binds them; they act on the newest panel still
// open, and once none is open they do nothing.
//
// The user's typing mode, level and speed-meter setting come from the
// document of the application state; without one, the defaults of a new
// player (standard keyboard, level 0, speed meter shown).
#pragma once

#include <cstdint>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "ui/window.h"

class TAnimatedSprite;

class RKeyboardWindow : public TWindow {
public:
    // The panel's screen script and the glow's animation.
    static constexpr const char* kScript = "scripts/keyboard.lua";
    static constexpr const char* kGlow = "buttons/greenbutton";
    // Where the glow sits in its sprite layer.
    static constexpr float kGlowX = 38.0f;
    static constexpr float kGlowY = 27.0f;
    // The dial's full scale: words per minute on the standard keyboard,
    // keystrokes per minute on the ten-key pad.
    static constexpr float kFullScaleStandard = 120.0f;
    static constexpr float kFullScaleTenKey = 400.0f;

    // Makes the glow, runs the panel's script (its children) and binds the
    // four functions.
    RKeyboardWindow();
    ~RKeyboardWindow() override;

    // The creator of the type "KeyboardWindow" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The glow's picture and place, the skill bar for the user's level, the
    // ten-key scale, an empty percent bar and a speed of 0.
    void PostInit(const TStyleLookup& style) override;
    // While the glow is visible: starts its animation again whenever it has
    // ended. Its sprite layer draws each new picture of it, and nothing else
    // is drawn for it.
    void Draw() override;

    void EnableStart();
    void DisableStart();
    void EnablePause();
    void DisablePause();

    // Shows the left part of the bar's picture: the image window of that
    // name gets the picture's width times the fraction (clamped to 0..1) as
    // its width. An image without a picture keeps its size.
    void SetBar(const TSharedString& name, float fraction);
    void SetSkillBar(float fraction);
    void SetPercentBar(float fraction);
    // With the speed meter on: the number, and the dial at the speed's share
    // of the full scale.
    void SetSpeed(int32_t speed);

    // The skill bar's fraction for a level: 0.6 for level 1, 0.9 for level
    // 2, 0.3 for any other.
    static float SkillBarFraction(int level);

    const std::shared_ptr<TAnimatedSprite>& GetGlow() const { return m_sprite; }

private:
    // The child of that name when it is of the class T; null otherwise.
    template <class T> T* FindAs(const char* name);
    // Enables or disables the button of that name.
    void SetButtonDisabled(const char* name, bool disabled);

    std::shared_ptr<TAnimatedSprite> m_sprite;
    TLifetime m_lifetime;
};
