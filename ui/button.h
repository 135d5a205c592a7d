// TButton: the clickable widget of the screens: push buttons, check boxes
// (toggle buttons) and radio buttons. A layered window with one layer per
// visual state, each holding an image window. It follows the pointer with the
// window manager's mouse capture, plays a rollover and a click sound, may
// limit its clickable area to the non-black pixels of a mask image, and on a
// click posts its messages and runs its command. Scripts create it with the
// window type "Button".
//
// Layers: a push button shows 0 normal, 1 pressed, 2 pointer over it; toggle
// and radio buttons 0 unchecked, 1 checked, 2 pointer over it unchecked,
// 3 pointer over it checked.
//
// Style: "sound", "rolloversound", "mask", "type" (0 push, 1 toggle, 2 radio),
// "scale" (of the state pictures), "sendToParent", "beginGroup", "close",
// "default" (Enter presses it), "cancel" (Esc presses it), "on", "graphics" (a table of picture names, one per state;
// an empty entry shows the previous state's picture), "hflip", "vflip", "rotate", "command" (a function run on a
// click), then the window's own name and placement. Windows added after Init (a "label" text) are in every layer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ui/layered_window.h"
#include "ui/modal_window.h"

class TLuaFunction;
class TSound;
class TTexture;

class TButton : public TLayeredWindow, public TDefaultButtonInterface {
public:
    // Kinds.
    enum : int { kPush = 0, kToggle = 1, kRadio = 2 };
    // Visual states.
    enum : int { kStateNormal = 0, kStatePressed = 1, kStateOver = 2 };
    // Options.
    enum : uint32_t {
        kOptionSendToParent = 1,  // the press message goes to the layer below
        kOptionChecked = 2,
        kOptionClose = 4,    // a click closes the button's layer
        kOptionDefault = 8,  // Enter presses the button
        kOptionCancel = 16,  // Esc presses the button
    };
    // Bits of SetOptions (the style's booleans).
    enum : uint32_t {
        kSetBeginGroup = 1,
        kSetSendToParent = 2,
        kSetClose = 4,
        kSetDefault = 8,
        kSetCancel = 16,
    };
    // Sound slots.
    enum : int { kClickSound = 1, kRolloverSound = 2 };

    // What a click runs.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void Execute(TButton& button) = 0;
    };
    // A script's command: the function is handed to the script host with a
    // message "LuaAction:" and the button's name.
    class LuaAction : public Action {
    public:
        explicit LuaAction(std::unique_ptr<TLuaFunction> function);
        ~LuaAction() override;
        void Execute(TButton& button) override;
        TLuaFunction* GetFunction() const { return m_function.get(); }

    private:
        std::unique_ptr<TLuaFunction> m_function;
    };

    TButton();
    ~TButton() override;

    // The creator of the type "Button" and the class identity of TButton.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    bool OnAttach() override;
    void Init(const TStyleLookup& style) override;
    void PostInit(const TStyleLookup& style) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    // Plays the sound of a state entered by the pointer and shows the layer
    // of the state (and the checked option).
    virtual void SetStateLayer(int newState, int oldState);
    virtual void SetState(int state);

    // --- TDefaultButtonInterface ---
    bool IsDefaultButton() const override { return (m_options & kOptionDefault) != 0; }
    bool IsCancelButton() const override { return (m_options & kOptionCancel) != 0; }
    // True when the button is still in the window tree after the click.
    bool ClickAsDefault() override { return !Click(); }

    void SetKind(int kind);
    int GetKind() const { return m_kind; }
    int GetState() const { return m_state; }
    // Adds the options of the kSet bits; options are never taken away.
    void SetOptions(uint32_t bits);
    uint32_t GetOptions() const { return m_options; }
    bool IsChecked() const { return (m_options & kOptionChecked) != 0; }
    // Checks or unchecks the button; checking a radio button unchecks the
    // other buttons of its group.
    void SetToggleState(bool on);
    // Flips the checked option, nothing else.
    void ToggleChecked() { m_options ^= kOptionChecked; }
    void SetAction(std::unique_ptr<Action> action);
    Action* GetAction() const { return m_action.get(); }
    // Loads the sound of the slot (kClickSound, kRolloverSound).
    void SetSound(int index, const TSharedString& name);
    std::shared_ptr<TSound> GetSound(int index) const;
    // Copies the texture's pixels as the hit mask; nothing changes when they
    // cannot be read.
    void SetMask(const std::shared_ptr<TTexture>& texture);
    bool HasMask() const { return !m_mask.empty(); }
    // True when the point (button coordinates) is NOT on the button: outside
    // it, or on a dark pixel of the mask. The pointer then leaves the button.
    bool HitTest(const TWindowPoint& point);
    // Posts the button's messages and runs its command. True when the
    // command took the button out of the window tree. Enter on the default
    // button and a text link click through it too, so a button that refuses
    // clicks overrides it.
    virtual bool Click();

    // The text of the descendant text window named "label".
    void SetLabel(const TSharedString& text);
    TSharedString GetLabel();

private:
    int m_kind = kPush;
    int m_state = kStateNormal;
    uint32_t m_options = 0;
    std::unique_ptr<Action> m_action;
    std::array<std::shared_ptr<TSound>, 3> m_sounds;
    std::vector<uint32_t> m_mask;  // ARGB, maskWidth x maskHeight
    int32_t m_maskWidth = 0;
    int32_t m_maskHeight = 0;
};
