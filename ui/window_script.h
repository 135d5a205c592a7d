// TWindowScript: the window system's script host. Screens and dialogs are Lua
// tables; the host turns them into windows (a registry of window type names,
// each with a creator, one Lua constructor function per name, and the stack
// of windows under construction), offers the window functions to the scripts,
// and brings window messages into the script: straight into its waiting
// coroutine ("HandleGetMessage") or into the Lua queues gMessageQueue and
// gCommandQueue.
//
// The platform makes one (its windowScript factory); the window manager
// installs it with SetScript and puts its frame task on the per-frame list.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "framework/shared_string.h"
#include "ui/script.h"
#include "ui/window.h"
#include "ui/window_script_host.h"

class TFlashMovie;
class TLuaTable;
class TWindowStyle;

class TWindowScript : public TScript, public TWindowScriptHost, public std::enable_shared_from_this<TWindowScript> {
public:
    // Waiting states: after construction; while the coroutine waits in
    // "HandleGetMessage"; after a delivery whose resume failed.
    static constexpr int kWaitingNew = 1;
    static constexpr int kWaitingForMessage = 3;
    static constexpr int kWaitingFailed = 0;

    // Opens a new state, binds the window functions, registers the built-in
    // window types and the message metatable.
    TWindowScript();
    ~TWindowScript() override;

    // --- TWindowScriptHost ---
    // A message (or a command function, or both) for the script. While the
    // coroutine waits for a message it is resumed with them; while it runs or
    // nothing waits they are queued in gMessageQueue and gCommandQueue.
    // False when the coroutine is suspended elsewhere: the function then runs
    // at once and the message is dropped.
    bool DeliverMessage(std::unique_ptr<TMessage> message, TLuaFunction* function) override;
    void PushWindow(TWindow* window) override;
    // Removes the current window unless it is the only one.
    void PopWindow() override;
    void ResetWindowStack(TWindow* window) override;
    // Defines the Lua constructor function of the type; a later registration
    // replaces the creator.
    void RegisterWindowType(const TSharedString& name, TWindowCreator creator) override;
    bool SetLocalizeLabels(bool on) override;
    bool RunScript(const TSharedString& path) override;
    // Runs Lua text and leaves the stack as it was (TScript::DoLuaString
    // leaves the result).
    bool DoLuaString(const TSharedString& text) override;
    void SetGlobalString(const char* name, const TSharedString& value) override
    {
        TScript::SetGlobalString(name, value);
    }
    TTask* TakeFrameTask() override;
    lua_State* GetLuaState() override { return GetState(); }
    void OnWindowDestroyed(TWindow* window) override;
    // The main window is asked to close: a held movie is stopped and
    // forgotten ("StopMovie") and the coroutine resumed once with no values.
    void CancelMovie() override;
    // "GetState", "QueryMuteGame", "QueryRestartMode" and "QueryJumpToMenu"
    // bound to the game state (held weakly), and "_SetState".
    void BindGameState(const std::shared_ptr<TGameState>& state) override;

    // The coroutine is suspended (in a wait): queued commands will run.
    bool TakesCommands() const override { return IsYielded(); }

    // Takes an offered call: resumes the waiting coroutine with (nil, closure).
    bool OfferCall() override;

    // --- Window creation ---
    // The window under which new windows are attached; null when the stack is
    // empty.
    TWindow* GetCurrentWindow() const { return m_windowStack.empty() ? nullptr : m_windowStack.back(); }
    int GetWindowStackSize() const { return static_cast<int>(m_windowStack.size()); }
    // Creates the window that the table describes ("typename") under the
    // current window; true when a window was made and is the current window.
    bool GenericCreate(const TLuaTable& table);
    // Attaches, initialises from the style and pushes a new window; false
    // when the current window refused it (the caller still owns it).
    bool AddCreatedWindow(TWindow* window, const TWindowStyle& style);
    TWindowCreator FindWindowType(const TSharedString& name) const;

    // --- The movie ---
    // "StartMovie": a movie for the name, held while it plays; false (and
    // nothing held) for an empty name or a movie that cannot be shown.
    bool StartMovie(const TSharedString& name, bool translate, bool allowInput);
    // "IsMoviePlaying": a movie is held and plays.
    bool IsMoviePlaying();
    // "StopMovie": a held movie is stopped and forgotten.
    void StopMovie();
    TFlashMovie* GetMovie() const { return m_movie.get(); }

    int GetWaitingState() const { return m_waitingState; }
    bool IsLocalizingLabels() const { return m_localizeLabels; }

    // Sees every text DoLuaString is handed, before it runs (a test's view of
    // what the program queues for the main script); null for none.
    using LuaTextWatch = std::function<void(const TSharedString&)>;
    void SetLuaTextWatch(LuaTextWatch watch) { m_luaTextWatch = std::move(watch); }

private:
    // --- Functions for the scripts ---
    // Most act on the top layer or on the current window and do nothing
    // (or answer empty) without one.
    TSharedString LuaGetLabel(const TSharedString& name);
    void LuaSetLabel(const TSharedString& name, const TSharedString& text);
    void LuaSetBitmap(const TSharedString& name, const TSharedString& file, float scale);
    void LuaSetPosition(const TSharedString& name, int x, int y);
    int LuaSetCommand(lua_State* L);
    void LuaSetWindowName(const TSharedString& name);
    void LuaFillRect(TLuaTable* rect, TLuaTable* colour);
    void LuaDoSelectLayer(int layer);
    bool LuaEnableWindow(const TSharedString& name, bool on);
    bool LuaGetButtonToggleState(const TSharedString& name);
    void LuaSetButtonToggleState(const TSharedString& name, bool on);
    void LuaRealSetFocus(const TSharedString& name);
    void LuaUpdateWindow();
    TSharedString LuaPushModal(const TSharedString& name);
    void LuaClearModalChildren();
    int LuaGetWindowDepth();
    void LuaDoPopModal(const TSharedString& name);
    bool LuaImageLoaded(const TSharedString& name);
    void LuaDestroyWindow(const TSharedString& name);
    void LuaDoFitToChildren();
    int LuaHandleGetMessage(lua_State* L);
    int LuaGenericCreate(lua_State* L);
    void LuaPostCreate(TLuaTable* table, const TSharedString& typeName);
    void LuaPopWindow() { PopWindow(); }
    std::unique_ptr<TMessage> LuaCreateCloseMessage();
    int LuaPostMessage(lua_State* L);
    int LuaPostMessageToParent(lua_State* L);

    void BindWindowFunctions();
    // Runs the built-in window and dialog library.
    void RunWindowLibrary();
    // Pushes a message for the script: a carrier's Lua message, any other
    // message as a new message object, none as an empty command message.
    void PushDeliveredMessage(std::unique_ptr<TMessage> message);
    // Runs Lua text that files the value on the top in a queue.
    void Enqueue(const char* global, const char* queue);
    void PostLuaMessage(lua_State* L, const char* function, bool toParent);

    std::vector<TWindow*> m_windowStack;  // not owned; the last is the current window
    std::map<TSharedString, TWindowCreator> m_windowTypes;
    std::unique_ptr<TFlashMovie> m_movie;  // the movie on the screen, if any
    int m_waitingState = kWaitingNew;
    bool m_localizeLabels = false;
    LuaTextWatch m_luaTextWatch;
};
