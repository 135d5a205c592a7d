// RScrollable: a scrolling container. When it is set up from its style it
// moves its children into an inner window, the interior, and moves the
// interior by its scroll position, vertically or horizontally; the first
// slider among its children stays with it and sets the position. The help
// text and the bar graphs scroll in one. Scripts create it with the window
// type "RScrollable".
//
// Ownership: the scrollable owns its interior from its construction; PostInit
// attaches the interior as its child, and from then on the window tree owns
// it. Children added after PostInit go into the interior only through
// AddToInterior.
//
// Style: that of "RWindow", "vscroll" (false: horizontal), "except" (a list
// of names of children that stay outside the interior), "step" (pixels; the
// interior then rests only at whole steps, and the list's end, so that a
// column of equal rows never shows a row cut; 0, the default: anywhere).
//
// The mouse wheel over the scrollable moves the interior by a step (the
// style's, or kWheelStep without one) and the slider with it.
#pragma once

#include <memory>
#include <vector>

#include "framework/shared_string.h"
#include "screens/app/app_window.h"

class TSlider;

class RScrollable : public RWindow {
public:
    RScrollable();
    ~RScrollable() override;

    // The creator of the type "RScrollable" and the class identity.
    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Reads the style, moves the children into the interior (the excepted
    // ones and the first slider stay), fits the interior and attaches it.
    void PostInit(const TStyleLookup& style) override;
    // A slider moved (a message of type 9, whatever its name): the slider's
    // value becomes the scroll position and the interior moves.
    bool OnMessage(TMessage& message) override;
    // The wheel (button codes 6, away from the user: towards the start, and
    // 7: towards the end); false for other buttons, or when nothing is
    // hidden, so that the wheel goes on to the windows around.
    bool OnMouseButton(const TWindowPoint& point, int32_t code) override;
    // The interior or the slider taken away is forgotten.
    void RemoveChild(TWindow* child) override;

    // Fits the interior to its children; shows the slider when the interior
    // is wider or taller than the scrollable, hides it otherwise.
    void UpdateScrollBar();
    // Places the interior by the scroll position: the part of it that does
    // not fit, times the position (0 to 1; outside that range the nearest
    // end, not a number 0), truncated.
    void ApplyScroll();
    // Adds the window to the interior, with notification; false when there
    // is no interior or it refused the window (the caller owns it then).
    bool AddToInterior(TWindow* window);
    // Runs the visitor over the interior's children.
    void ForEachInteriorChild(TWindowSpider& spider, bool backToFront);

    // Null once the interior was taken away.
    RWindow* GetInterior() const { return m_interior; }
    // The first slider child; null when there is none.
    TSlider* GetSlider() const { return m_slider; }
    float GetScrollPosition() const { return m_scrollPosition; }
    // Sets the position only; ApplyScroll moves the interior.
    void SetScrollPosition(float position) { m_scrollPosition = position; }
    bool IsVertical() const { return m_vertical; }
    int32_t GetStep() const { return m_step; }

    // A wheel notch without a step of the style, in pixels.
    static constexpr int32_t kWheelStep = 40;
    bool IsAlwaysShowingSlider() const { return m_alwaysShowSlider; }
    const std::vector<TSharedString>& GetExceptedNames() const { return m_exceptedNames; }

private:
    friend class RGiveToInterior;

    bool IsExcepted(const TSharedString& name) const;
    // The part of the interior that does not fit along the axis (0 when it
    // fits), and how far the interior is moved along it now.
    int32_t HiddenLength() const;
    int32_t ScrolledLength() const;

    std::unique_ptr<RWindow> m_ownInterior;  // until PostInit attaches it
    RWindow* m_interior = nullptr;
    TSlider* m_slider = nullptr;  // a child, not owned
    float m_scrollPosition = 0.0f;
    bool m_vertical = true;
    int32_t m_step = 0;
    bool m_alwaysShowSlider = false;
    std::vector<TSharedString> m_exceptedNames;
};

// The visitor that moves a scrollable's children into its interior. Every
// visit goes on to the next child.
class RGiveToInterior : public TWindowSpider {
public:
    explicit RGiveToInterior(RScrollable* scrollable) : m_scrollable(scrollable) { }
    bool Visit(TWindow* child) override;

private:
    RScrollable* m_scrollable;
    TWindow* m_lastStayed = nullptr;  // the child that stays, visited last
};
