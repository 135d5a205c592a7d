// TScript: a Lua state (or a coroutine of another script's state) run as a
// timed task. It opens the libraries, offers "_ALERT", "DebugOut" and
// "DumpTable", runs script files and Lua text, calls Lua functions for the
// program, and runs a function that a script hands it as its coroutine, which
// the task resumes frame after frame until it ends.
//
// While the coroutine is suspended in a yield, calls into the state still
// work: a call made through RunFunction is offered to the coroutine first
// (OfferCall; the window script host runs it inside the coroutine) and
// otherwise made at once.
//
// TScriptCode is a script file compiled once into a binary chunk, shared
// through the asset manager while somebody holds it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/asset.h"
#include "framework/lifetime.h"
#include "framework/math_types.h"
#include "framework/shared_string.h"
#include "framework/task.h"

struct lua_State;
class TAssetManager;
class TLuaObjectWrapper;
class TLuaTable;
class TLuaThread;

class TScriptCode : public TAsset {
public:
    explicit TScriptCode(std::string bytes);

    static const void* ClassId();
    const char* GetClassName() const override { return "TScriptCode"; }
    bool IsKindOf(const void* classId) const override;

    // The binary chunk, `GetSize` bytes (zero bytes among them).
    const char* GetBytes() const { return m_bytes.data(); }
    int GetSize() const { return static_cast<int>(m_bytes.size()); }

    // Makes "lua" files loadable by name (TAssetMap): a script is compiled
    // once (CompileScript) and its chunk shared while anybody holds it; one
    // that does not compile is logged with the compiler's message, which
    // names the file and the line, and gives nothing.
    static void RegisterLoader(TAssetManager& manager);

private:
    std::string m_bytes;
};

// The compiled chunk of a script file: the live one of the asset manager, or
// a new one. Empty when the name is empty or the file does not compile; the
// compiler's message then goes to `error` when given.
std::shared_ptr<TScriptCode> CompileScript(const TSharedString& name, TSharedString* error = nullptr);

class TScript : public TAnimTask {
public:
    // Runs on the given state, which it then owns and closes; null opens a
    // new one.
    explicit TScript(lua_State* state = nullptr);
    ~TScript() override;

    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The live script named by the state's "_SCRIPT"; null when there is none.
    static TScript* FromState(lua_State* L);

    // The state the script runs on; null when it could not be opened, or
    // for a coroutine script once its parent's state is closed.
    lua_State* GetState() const;

    // Opens the libraries and sets "_ALERT", "DebugOut", "DumpTable" and
    // "_SCRIPT" (this script).
    void InitState();

    // Keeps the table until the next call into Lua.
    void TrackTable(std::unique_ptr<TLuaTable> table);
    int GetTrackedTableCount() const { return static_cast<int>(m_tables.size()); }

    // The state is suspended in a yield.
    bool IsYielded() const;
    // Continues the coroutine with the top n values; an error is logged with
    // the traceback of the calls that failed, and popped. Returns the status
    // (0 success).
    int Resume(int n);

    // The task's tick: resumes the coroutine once; stops the task when it
    // failed or ended.
    bool OnTick() override;

    // A coroutine that asks to run again on every pass runs once per frame
    // interval, so that the main loop may sleep in between.
    static constexpr int32_t kFrameInterval = 12;  // ms
    // Starts the task repeating every `delay` ms from now; a delay below 1
    // means every frame.
    void StartTask(int32_t delay);

    // Calls the function below its n arguments on the top of the stack and
    // leaves r results (or, on failure, the error value); returns the status.
    // A function returned as the one result of a call while no coroutine is
    // suspended becomes the coroutine: it runs at once up to its first yield
    // and then on every frame.
    int RunFunction(int n, int r);
    // Compiles and runs Lua text (`length` bytes, -1: up to its zero byte).
    // On success its one result is left on the stack; returns the status.
    int DoLuaString(const char* text, int length = -1);
    // The same for a text run again and again (each new animated sprite runs
    // its animation's script): compiled once in the process and kept by its
    // text, then loaded compiled.
    int DoKeptLuaString(const char* text, int length = -1);
    // Compiles (once) and runs a script file; false when it is missing,
    // does not compile or fails.
    bool RunScript(const TSharedString& name);

    // A script on a new coroutine of this script's state; it shares the
    // globals and becomes "_SCRIPT" until it is deleted, when "_SCRIPT" goes
    // back to this script. The coroutine's script sets the libraries and
    // functions of InitState up again, unless everything InitState left in
    // the globals is still there as it left it: then only "_SCRIPT" changes
    // (setting the same functions again would change nothing a script can
    // see, and costs more than the rest of a coroutine).
    std::unique_ptr<TScript> CreateThreadScript();

    // Offered a call while the coroutine is suspended, with the closure that
    // makes it on the top of the stack; true when it took the call. This one
    // pops the closure and declines.
    virtual bool OfferCall();

    // Readers of the value on the top of a stack; each pops it.
    // A number or numeric string, else 0.
    static double PopNumber(lua_State* L);
    // A text (numbers converted), else the empty text.
    static TSharedString PopString(lua_State* L);
    // nil false, booleans as they are, numbers true unless 0; strings and
    // other types are logged and read false.
    static bool PopBool(lua_State* L);
    // A table's elements 1 to 4 as red, green, blue and alpha, as they stand
    // (missing ones 0); anything but a table gives the default.
    static TColorF PopColor(lua_State* L, const TColorF& defaultValue = TColorF());

    // Sets a global to a text; the stack is left as it was.
    void SetGlobalString(const char* name, const TSharedString& value);

protected:
    // A script whose lifetime scripts and bindings may track.
    TLifetime& GetLifetime() { return m_lifetime; }
    // A script on the coroutine (made on the parent's state) that
    // CreateThreadScript makes; for derived scripts that run coroutines.
    TScript(std::unique_ptr<TLuaThread> thread, TScript* parent);
    // A new coroutine of this script's state; null when none can be made.
    std::unique_ptr<TLuaThread> CreateCoroutineThread();

private:
    void ClearTables();
    // Loads and runs a chunk (text or compiled) under `name`: DoLuaString.
    int DoLuaBuffer(const char* bytes, size_t size, const std::string& name);
    // Keeps what InitState left in a fresh state's globals: the globals
    // table, and a copy of it and of every table in it.
    void KeepSetUp();
    // The globals of the coroutine state `thread` are this script's, and
    // hold what KeepSetUp kept.
    bool SetUpHolds(lua_State* thread) const;
    // The call of RunFunction's last step; `base` is the stack height under
    // the function.
    int CallProtected(int base, int n, int r);

    lua_State* m_state = nullptr;
    std::unique_ptr<TLuaThread> m_thread;  // set for a coroutine script
    std::weak_ptr<TScript> m_parent;       // the script a coroutine script was made from
    std::vector<std::unique_ptr<TLuaTable>> m_tables;
    std::unique_ptr<TLuaObjectWrapper> m_setUp;  // KeepSetUp's record; a script on its own state only
    TLifetime m_lifetime;
};
