// ReportKeyProp ("ReportKeyProp"): the key report of the reports screen. Its
// script ("scripts/reportKey.lua") lays out, inside this window, the key
// proficiency keyboard "KeysProficiencyWindow" (a KKeyboardProp, every key
// tinted by the player's accuracy on it) and the texts "txt_Letter" and
// "txt_desc", which name the key under the pointer and its main problem, and
// "txt_title", the report's title (the number pad's in ten-key mode).
//
// The pointer over a key shows its character (the capital in the shifted
// view) and its problem's name and description; over no key, or a key that
// has no figures of its own (shift, space, Enter), both texts are empty. In
// standard mode a click on either shift key switches between the small and
// the capital view, both shift keys glowing while the capitals show; in
// ten-key mode a click anywhere shows the pad again as it first was.
//
// A layout without the keyboard, without a text window, or with one shift
// key only is shown as it is: what is missing is left out.
//
// Printing: the Lua function PrintKeyReport asks for the printed key report
// through the deferred print (screens/app/deferred_print.h), which lays out
// "scripts/reportkeys_print.lua" in a window of its own, 750 by 768, and
// prints it whole on one portrait page.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/lifetime.h"
#include "framework/shared_string.h"
#include "screens/app/deferred_print.h"
#include "ui/window.h"

class BKeyboardKey;
class KKeyboardProp;

class ReportKeyProp : public TWindow {
public:
    using Poker = TDeferredPrint::Poker;

    // The left and the right shift key's codes in the layout.
    static constexpr int32_t kLeftShiftKey = -100;
    static constexpr int32_t kRightShiftKey = -101;
    // The printed page's window.
    static constexpr int32_t kPageWidth = 750;
    static constexpr int32_t kPageHeight = 768;
    static constexpr const char* kPrintScript = "scripts/reportkeys_print.lua";
    static constexpr const char* kKeyboardName = "KeysProficiencyWindow";

    ReportKeyProp();
    ~ReportKeyProp() override;

    // The creator of the type "ReportKeyProp" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds the keyboard, binds PrintKeyReport and, in ten-key mode, gives
    // "txt_title" the number pad's title.
    void PostInit(const TStyleLookup& style) override;
    // The deferred print's ticks.
    bool OnTimer() override;
    // A shift key switches the view (standard mode); true when a key was
    // hit. In ten-key mode the pad is shown afresh and the click goes on.
    bool OnMouseDown(const TWindowPoint& point) override;
    // Describes the key under the point; true when there is one.
    bool OnMouseMove(const TWindowPoint& point) override;

    // Writes the key's character (escaped) into "txt_Letter" and "name :
    // description" into "txt_desc"; without a name both are emptied.
    void ShowKeyInfo(const TSharedString& letter, const TSharedString& name, const TSharedString& description);

    // The Lua function: the print request (ignored while one is pending).
    void PrintKeyReport();
    // Prints the key report's page.
    void PrintKeys();

    int GetPrintState() const { return m_printing.GetState(); }
    bool IsShiftedView() const { return m_shiftedView; }
    KKeyboardProp* GetKeyboard() const { return m_keyboard; }

private:
    // The key under a point of this window; empty without a keyboard.
    std::shared_ptr<BKeyboardKey> KeyAt(const TWindowPoint& point) const;
    // The glow of both shift keys on (the shifted view) or off.
    void GlowShiftKeys(bool on);

    TDeferredPrint m_printing;
    KKeyboardProp* m_keyboard = nullptr;  // a descendant, not owned
    bool m_shiftedView = false;
    TLifetime m_lifetime;
};
