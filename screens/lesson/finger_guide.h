// KeyboardPositioningGuide: the finger positioning guide ("Keyboard
// PositioningGuide"), a screen on which the user presses any key and sees
// where it is and which finger types it. Its screen script gives it an
// on-screen keyboard "KeyBoard", a bubble "info_bubble" holding the text
// "txt_key_guide", and a window "keyboardGuide" that takes the keyboard focus;
// typed characters climb from it to the guide, which takes every one.
//
// For a character the keyboard presses its key with the hands in the typing
// pose, and the bubble tells the key's name and how to type it
// ("key_positioning_howto", with the document's key hint). On the ten-key pad
// "/", "*", "-" and "+" are typed off the home keys: the bubble says so
// ("fingerpos_nonstandardpos"). Keys the tutor shows no finger for (the
// backslash, the back quote, "|" and "~"), and every key while there is no
// user, leave the bubble empty and the hands at rest; so does a screen
// without its bubble text.
#pragma once

#include <cstdint>
#include <memory>

#include "ui/window.h"

class BKeyboardBase;
class TText;
class TStyleLookup;

class KeyboardPositioningGuide : public TWindow {
public:
    KeyboardPositioningGuide();
    ~KeyboardPositioningGuide() override;

    // The creator of the type "KeyboardPositioningGuide" and the class
    // identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The window's own finishing step; then the keyboard and the bubble's
    // text are found, and "keyboardGuide" becomes the top layer's focus.
    void PostInit(const TStyleLookup& style) override;
    // Handles nothing.
    bool OnMessage(TMessage& message) override;
    // Shows the character's key, hands and explanation; Enter (3, 10 or 13)
    // as a carriage return. Always handled.
    bool OnChar(uint8_t character) override;

    BKeyboardBase* GetKeyboard() const { return m_keyboard; }
    TText* GetGuideText() const { return m_guideText; }

private:
    // The keyboard at rest, its last key released.
    void RestKeyboard();
    // The bubble's text for a character the document can describe.
    TSharedString ExplainKey(uint8_t character) const;

    BKeyboardBase* m_keyboard = nullptr;
    TText* m_guideText = nullptr;
};
