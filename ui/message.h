// TMessage: a window message. Windows and scripts post messages to the window
// manager's queue; the manager delivers them after the event during which
// they were posted (to their target, else along the focus route, last to the
// script host).
#pragma once

#include <cstdint>

#include "framework/shared_string.h"

class TWindow;

// A class identity: the address of a class's own function (see TWindow).
using TClassId = const void*;

// Message types of the window system. Applications add types of their own.
enum TMessageType : int32_t {
    kCloseWindow = 1,        // name: name or id text of the modal layer to close
    kDefaultAction = 2,      // Enter pressed and no default button closed the layer
    kButtonPress = 3,        // name: the button's name
    kPressAnyKey = 4,        // "mouse:up", "raw:" + key, or a script's name: unhandled input
    kQuitNow = 5,            // the program ends
    kModalClosed = 6,        // name: id text of a modal layer that is gone
    kTextEditCharacter = 7,  // name: the text edit that handled a character
    kScriptCommand = 8,      // a carrier for a script command
    kSliderSet = 9,          // slider messages; name: the slider's name
    kSliderDragEnd = 10,
    kSliderPressBefore = 11,
    kSliderPressAfter = 12,
};

class TMessage {
public:
    TMessage(int32_t type, const TSharedString& name, TWindow* target = nullptr);
    virtual ~TMessage();

    TMessage(const TMessage&) = delete;
    TMessage& operator=(const TMessage&) = delete;

    static TClassId GetClassId();
    virtual const char* GetClassName() const;
    virtual bool IsKindOf(TClassId id) const;

    // A carrier of a script's message answers the message it carries; this is
    // what a layer's focus child is offered. Null for a plain message.
    virtual TMessage* GetCarriedMessage() { return nullptr; }

    int32_t GetType() const { return m_type; }
    const TSharedString& GetName() const { return m_name; }
    TWindow* GetTarget() const { return m_target; }
    void SetTarget(TWindow* target) { m_target = target; }

private:
    int32_t m_type;
    TSharedString m_name;
    TWindow* m_target;  // not owned; null: the default route
};
