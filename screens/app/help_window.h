// The help window ("HelpWindow") and the pause window ("PauseWindow"): a
// scrolling text with a pair of scroll buttons. Both are built by their
// scripts around an RScrollable named "help_scroller" whose slider moves the
// text; the buttons "btn_scrollUp" and "btn_scrollDown" move it a tenth at a
// time. The help window fills the text "txt_help_message" inside the scroller
// with the help of the screen the user came from (the application state's
// where-from code) when it is set up; a later change of the code does not
// change an open help window. The pause window is a picture ("Bitmap") whose
// script lays out its text itself: the window measures the text its script
// put in the scroller as "txt_help_message" and fits the scroller to it as
// the help window does.
#pragma once

#include <memory>

#include "framework/shared_string.h"
#include "ui/image.h"
#include "ui/window.h"

class RScrollable;
class TMessage;

// The help text of a where-from code: the text of its help label, empty for
// a code without one (the login, the media centre, downloads, 12 and
// negative codes), a fixed English sentence above the last code.
TSharedString GetHelpText(int whereFromCode);

// The scroll buttons of both windows: a button command named "btn_scrollUp"
// or "btn_scrollDown" moves the scroller's slider a tenth up or down. True
// when the message was handled.
bool HandleHelpScrollMessage(RScrollable* scroller, TMessage& message);

class HelpWindow : public TWindow {
public:
    HelpWindow();
    ~HelpWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Fits to the children when the style asks, then fills and measures the
    // help text and lets the scroller fit it: narrowed beside the slider when
    // the text needs scrolling, the scroll buttons hidden when it does not.
    void PostInit(const TStyleLookup& style) override;
    bool OnMessage(TMessage& message) override;

    // Null when the window has no "help_scroller" that is an RScrollable.
    RScrollable* GetScroller() const { return m_scroller; }

private:
    RScrollable* m_scroller = nullptr;  // a descendant, not owned
};

class PauseWindow : public TImage {
public:
    PauseWindow();
    ~PauseWindow() override;

    static std::unique_ptr<TWindow> Create();
    static TClassId GetClassId();

    const char* GetClassName() const override;
    bool IsKindOf(TClassId id) const override;
    // Finds the scroller and fits it to the text "txt_help_message" in it,
    // when there is one.
    void PostInit(const TStyleLookup& style) override;
    bool OnMessage(TMessage& message) override;

    RScrollable* GetScroller() const { return m_scroller; }

private:
    RScrollable* m_scroller = nullptr;  // a descendant, not owned
};
