// RDisableButton: a push button that can be disabled. Its fourth picture
// layer shows while it is disabled; a disabled button keeps that picture
// whatever the pointer does, swallows its mouse events and never runs its
// command: not on a click, not as the default button on Enter, not from a
// text link. The keyboard panel's start and pause buttons and the reports'
// print buttons are of this kind. Scripts create it with the window type
// "RDisableButton".
//
// Layers: 0 normal, 1 pressed, 2 pointed at, 3 disabled. A push button's
// "graphics" table gives a picture for each of the four (a plain push button
// takes three).
// Style: that of "Button", and "disabled" (the button starts disabled).
#pragma once

#include <memory>

#include "ui/button.h"

class RDisableButton : public TButton {
public:
    static constexpr int kDisabledLayer = 3;

    RDisableButton();
    ~RDisableButton() override;

    // The creator of the type "RDisableButton" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // The button, then the disabled picture of a push button: the fourth
    // entry of "graphics", when it names one.
    void Init(const TStyleLookup& style) override;
    void PostInit(const TStyleLookup& style) override;
    // Each passes the event to the button unless it is disabled (a move and
    // a leave always), then shows the disabled layer, or the pressed (down),
    // pointed-at (up, move) or normal (leave) one. All report the event as
    // handled.
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;
    // A disabled button refuses the click (false: it is still in the tree).
    bool Click() override;

    // Shows layer 3 when disabled, layer 0 when enabled.
    void SetDisabled(bool disabled);
    bool IsDisabled() const { return m_disabled; }

private:
    // The disabled layer, or `enabledLayer`.
    void ShowLayer(int enabledLayer);

    bool m_disabled = false;
};
