// TWindowScriptHost: what the window manager needs of its script host, the
// Lua side of the window system: message delivery to the scripts, the stack
// of windows under construction, window type names and running script text.
#pragma once

#include <memory>

#include "framework/shared_string.h"
#include "framework/subsystem_interfaces.h"
#include "ui/window.h"

struct lua_State;
class TLuaFunction;
class TMessage;
class TTask;

class TWindowScriptHost : public TWindowScriptBase {
public:
    // Hands a message that no window handled (or a command function) to the
    // scripts. The host owns the message from now on. True when delivered.
    virtual bool DeliverMessage(std::unique_ptr<TMessage> message, TLuaFunction* function) = 0;

    // The stack of windows under construction; its last entry is the current
    // window.
    virtual void PushWindow(TWindow* window) = 0;
    virtual void PopWindow() = 0;
    // The stack holds just this window (none when null).
    virtual void ResetWindowStack(TWindow* window) = 0;

    // Scripts may create windows of this type by name from now on.
    virtual void RegisterWindowType(const TSharedString& name, TWindowCreator creator) = 0;
    // Text labels go through the string table; returns the previous setting.
    virtual bool SetLocalizeLabels(bool on) = 0;

    virtual bool RunScript(const TSharedString& path) = 0;
    virtual bool DoLuaString(const TSharedString& text) = 0;
    // Sets a Lua global to a text (nothing when the host has no state).
    virtual void SetGlobalString(const char* name, const TSharedString& value)
    {
        (void)name;
        (void)value;
    }

    // A task for the platform's per-frame list, which owns it from then on;
    // null when the host needs none. Asked once, when the host is installed.
    virtual TTask* TakeFrameTask() { return nullptr; }

    // The Lua state where the program's functions for scripts are bound; null
    // when the host has none.
    virtual lua_State* GetLuaState() { return nullptr; }

    // A window is being destroyed: the host forgets it.
    virtual void OnWindowDestroyed(TWindow* window) { (void)window; }
};
