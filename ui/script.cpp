#include "ui/script.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "framework/asset_manager.h"
#include "framework/file_system.h"
#include "framework/log.h"
#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"

namespace {

// The scripts that exist: "_SCRIPT" is trusted only when it names one.
std::unordered_set<const TScript*>& LiveScripts()
{
    static std::unordered_set<const TScript*> scripts;
    return scripts;
}

// DumpTable (t) writes a table's entries, nested tables indented, to
// DebugOut.
const char kDumpTable[] =
    "function _Internal_DumpEntry( key, value, indent )\n"
    "  local line = string.rep( ' ', indent ) .. tostring( key ) .. ' -> '\n"
    "  if type( value ) == 'table' then\n"
    "    return line .. '{\\n' .. _Internal_DumpTable( value, indent + 2 ) .. string.rep( ' ', indent ) .. '}\\n'\n"
    "  end\n"
    "  return line .. tostring( value ) .. '\\n\\n'\n"
    "end\n"
    "function _Internal_DumpTable( t, indent )\n"
    "  if indent > 10 then\n"
    "    return string.rep( ' ', indent ) .. '...\\n'\n"
    "  end\n"
    "  local _accumulated_table_data = ''\n"
    "  table.foreach( t, function( key, value )\n"
    "    _accumulated_table_data = _accumulated_table_data .. _Internal_DumpEntry( key, value, indent )\n"
    "  end )\n"
    "  return _accumulated_table_data\n"
    "end\n"
    "function DumpTable( t )\n"
    "  DebugOut( 'Dump Table: \\n' .. _Internal_DumpTable( t, 2 ) )\n"
    "  _accumulated_table_data = ''\n"
    "end\n";

const char kGetClosure[] =
    "function GetClosure( f, ... ) return function() return f( arg[1], arg[2], arg[3], arg[4], arg[5], arg[6] ); "
    "end; end";

// "_ALERT": every Lua error that reaches it goes to the log.
int LuaAlert(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    LogPrintf("Lua error: %s", text ? text : "");
    return 0;
}

// "DebugOut": the program keeps no debug output.
void DebugOut(const TSharedString&)
{
}

int WriteChunk(lua_State*, const void* bytes, size_t size, void* data)
{
    static_cast<std::string*>(data)->append(static_cast<const char*>(bytes), size);
    return 0;
}

// Lua text compiled in a scratch state, under that chunk name; empty when
// it does not compile.
std::string CompileText(const char* text, size_t size, const char* name)
{
    std::string bytes;
    lua_State* scratch = lua_open();
    if (!scratch)
        return bytes;
    try {
        if (luaL_loadbuffer(scratch, text, size, name) == 0)
            lua_dump(scratch, WriteChunk, &bytes);
    } catch (const LuaPanicError&) {
        bytes.clear();
    }
    lua_close(scratch);
    return bytes;
}

// The DumpTable functions compiled once (empty when that failed): every
// state loads the chunk instead of parsing the text again, and animated
// sprites make states many times a second.
const std::string& DumpTableChunk()
{
    static const std::string chunk = CompileText(kDumpTable, sizeof(kDumpTable) - 1, "DumpTable");
    return chunk;
}

const char* TopText(lua_State* L)
{
    const char* text = lua_tostring(L, -1);
    return text ? text : "";
}

// Calls listed at most in a traceback; deeper ones are summed up as "...".
constexpr int kTracebackLevels = 20;

// Writes "stack traceback:" and the calls under way on the state, innermost
// first, one per line: where each stands and what it is.
void CollectTraceback(lua_State* L, void* data)
{
    std::string& text = *static_cast<std::string*>(data);
    text = "stack traceback:";
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (level == kTracebackLevels) {
            text += "\n\t...";
            break;
        }
        if (!lua_getinfo(L, "Sln", &ar))
            break;
        char line[LUA_IDSIZE + 96];
        if (ar.currentline > 0)
            std::snprintf(line, sizeof line, "\n\t%s:%d:", ar.short_src, ar.currentline);
        else
            std::snprintf(line, sizeof line, "\n\t%s:", ar.short_src);
        text += line;
        const char* name = ar.name ? ar.name : "?";
        if (ar.namewhat && *ar.namewhat)
            std::snprintf(line, sizeof line, " in function `%.60s'", name);
        else if (ar.what && std::strcmp(ar.what, "main") == 0)
            std::snprintf(line, sizeof line, " in main chunk");
        else if (ar.what && std::strcmp(ar.what, "Lua") == 0)
            std::snprintf(line, sizeof line, " in function <%.40s:%d>", ar.short_src, ar.linedefined);
        else
            std::snprintf(line, sizeof line, " ?");
        text += line;
    }
}

// lua_resume that logs a failure as `what` ": " and the error, with the
// traceback of the calls that failed; the error value is popped.
int ResumeLogged(lua_State* L, int n, const char* what)
{
    std::string traceback;
    const int status = lua_resumeinspect(L, n, CollectTraceback, &traceback);
    if (status != 0) {
        if (traceback.empty())
            LogPrintf("%s: %s", what, TopText(L));
        else
            LogPrintf("%s: %s\n%s", what, TopText(L), traceback.c_str());
        lua_pop(L, 1);
    }
    return status;
}

}  // namespace

// --- TScriptCode ----------------------------------------------------------------------

TScriptCode::TScriptCode(std::string bytes) : m_bytes(std::move(bytes))
{
}

const void* TScriptCode::ClassId()
{
    return reinterpret_cast<const void*>(&TScriptCode::ClassId);
}

bool TScriptCode::IsKindOf(const void* classId) const
{
    return classId == ClassId() || TAsset::IsKindOf(classId);
}

void TScriptCode::RegisterLoader(TAssetManager& manager)
{
    manager.RegisterLoader("lua", [](const TSharedString& name) -> std::shared_ptr<TAsset> {
        TSharedString error;
        std::shared_ptr<TScriptCode> code = CompileScript(name, &error);
        if (!code)
            LogPrintf("CompileScript: %s", error.IsEmpty() ? name.CStr() : error.CStr());
        return code;
    });
}

std::shared_ptr<TScriptCode> CompileScript(const TSharedString& name, TSharedString* error)
{
    if (name.IsEmpty())
        return nullptr;
    TAssetManager* assets = TAssetManager::Get();
    if (assets) {
        std::shared_ptr<TAsset> found = assets->Find(name);
        if (found && found->IsKindOf(TScriptCode::ClassId()))
            return std::static_pointer_cast<TScriptCode>(found);
    }

    // A scratch state without libraries compiles the file.
    lua_State* scratch = lua_open();
    if (!scratch)
        return nullptr;
    std::string bytes;
    try {
        if (luaL_loadfile(scratch, name.CStr()) != 0) {
            if (error)
                *error = LuaToSharedString(scratch, -1);
            lua_close(scratch);
            return nullptr;
        }
        lua_dump(scratch, WriteChunk, &bytes);
    } catch (const LuaPanicError& failure) {
        if (error)
            *error = failure.what();
        lua_close(scratch);
        return nullptr;
    }
    lua_close(scratch);
    if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX))
        return nullptr;
    auto code = std::make_shared<TScriptCode>(std::move(bytes));
    if (assets)
        assets->Add(name, code);
    return code;
}

// --- TScript: life --------------------------------------------------------------------

TScript::TScript(lua_State* state) : TAnimTask(nullptr), m_state(state ? state : lua_open())
{
    Stop();
    LiveScripts().insert(this);
    if (!m_state) {
        LogPrintf("TScript: cannot open a Lua state");
        return;
    }
    InitState();
}

TScript::TScript(std::unique_ptr<TLuaThread> thread, TScript* parent)
    : TAnimTask(nullptr), m_state(thread->GetState()), m_thread(std::move(thread))
{
    Stop();
    LiveScripts().insert(this);
    m_parent = parent->m_lifetime.Track(parent);
    if (parent->SetUpHolds(m_state)) {
        lua_pushlightuserdata(m_state, this);
        LuaSetGlobal(m_state, "_SCRIPT");
        return;
    }
    InitState();
}

TScript::~TScript()
{
    m_tables.clear();
    LiveScripts().erase(this);
    if (m_thread) {
        // "_SCRIPT" goes back to the script this one was made from.
        if (m_thread->IsAlive()) {
            LuaGetGlobal(m_state, "_SCRIPT");
            const bool named = lua_touserdata(m_state, -1) == this;
            lua_pop(m_state, 1);
            if (named) {
                std::shared_ptr<TScript> parent = m_parent.lock();
                if (parent)
                    lua_pushlightuserdata(m_state, parent.get());
                else
                    lua_pushnil(m_state);
                LuaSetGlobal(m_state, "_SCRIPT");
            }
        }
        m_thread.reset();
    } else if (m_state) {
        m_setUp.reset();
        lua_close(m_state);
    }
}

TScript* TScript::FromState(lua_State* L)
{
    LuaGetGlobal(L, "_SCRIPT");
    void* named = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    auto* script = static_cast<TScript*>(named);
    return LiveScripts().count(script) ? script : nullptr;
}

void TScript::InitState()
{
    lua_State* L = GetState();
    if (!L)
        return;
    TLuaStackGuard guard(L);
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    lua_pushcfunction(L, LuaAlert);
    LuaSetGlobal(L, "_ALERT");
    BindFunction(L, "DebugOut", &DebugOut);
    const std::string& dumpTable = DumpTableChunk();
    if (dumpTable.empty())
        lua_dobuffer(L, kDumpTable, sizeof(kDumpTable) - 1, "DumpTable");
    else
        lua_dobuffer(L, dumpTable.data(), dumpTable.size(), "DumpTable");
    lua_pushlightuserdata(L, this);
    LuaSetGlobal(L, "_SCRIPT");
    if (!m_thread)
        KeepSetUp();
}

void TScript::KeepSetUp()
{
    lua_State* L = m_state;
    TLuaStackGuard guard(L);
    // record[1]: the globals table; record[2]: table -> copy of its entries,
    // for the globals and every table in them ("_SCRIPT" left out: it names
    // each script in turn).
    lua_newtable(L);
    const int record = lua_gettop(L);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_rawseti(L, record, 1);
    lua_newtable(L);
    const int copies = lua_gettop(L);
    const auto copyEntries = [L](int table) {
        lua_newtable(L);
        const int copy = lua_gettop(L);
        lua_pushnil(L);
        while (lua_next(L, table) != 0) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, copy);
        }
    };
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    const int globals = lua_gettop(L);
    lua_pushvalue(L, globals);
    copyEntries(globals);
    lua_pushstring(L, "_SCRIPT");
    lua_pushnil(L);
    lua_rawset(L, -3);
    lua_rawset(L, copies);
    lua_pushnil(L);
    while (lua_next(L, globals) != 0) {
        if (lua_istable(L, -1) && !lua_rawequal(L, -1, globals)) {
            const int table = lua_gettop(L);
            lua_pushvalue(L, table);
            copyEntries(table);
            lua_rawset(L, copies);
        }
        lua_pop(L, 1);
    }
    lua_settop(L, copies);
    lua_rawseti(L, record, 2);
    m_setUp = std::make_unique<TLuaObjectWrapper>(L);
}

bool TScript::SetUpHolds(lua_State* thread) const
{
    lua_State* L = GetState();
    if (!m_setUp || !L || !thread || m_setUp->GetState() != L)
        return false;
    TLuaStackGuard guard(L);
    if (!lua_checkstack(L, 8) || !m_setUp->Push())
        return false;
    const int record = lua_gettop(L);
    lua_rawgeti(L, record, 1);
    lua_pushvalue(thread, LUA_GLOBALSINDEX);
    lua_xmove(thread, L, 1);
    if (!lua_rawequal(L, -1, -2))
        return false;
    lua_settop(L, record);
    lua_rawgeti(L, record, 2);
    const int copies = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, copies) != 0) {
        // A table and the copy of its entries: each entry must still be there.
        if (!lua_rawholds(L, -2, -1))
            return false;
        lua_pop(L, 1);
    }
    return true;
}

void TScript::TrackTable(std::unique_ptr<TLuaTable> table)
{
    if (table)
        m_tables.push_back(std::move(table));
}

void TScript::ClearTables()
{
    // A native function further up may still read a table argument.
    if (!TLuaTableUse::Any())
        m_tables.clear();
}

// --- TScript: the coroutine -----------------------------------------------------------

lua_State* TScript::GetState() const
{
    // A coroutine script's state goes with its parent's.
    if (m_thread && !m_thread->IsAlive())
        return nullptr;
    return m_state;
}

bool TScript::IsYielded() const
{
    lua_State* L = GetState();
    return L && lua_isyielded(L);
}

int TScript::Resume(int n)
{
    lua_State* L = GetState();
    if (!L)
        return LUA_ERRRUN;
    ClearTables();
    return ResumeLogged(L, n, "lua_resume ERROR");
}

bool TScript::OnTick()
{
    // Only a suspended coroutine is continued: resuming anything else would
    // start whatever value lies on the top of the stack.
    if (!IsYielded()) {
        Stop();
        return true;
    }
    if (Resume(0) != 0 || !IsYielded())
        Stop();
    return true;
}

void TScript::StartTask(int32_t delay)
{
    Start(delay > 0 ? delay : kFrameInterval, true, true, false);
}

bool TScript::OfferCall()
{
    if (lua_State* L = GetState())
        lua_pop(L, 1);
    return false;
}

// --- TScript: calls into Lua ----------------------------------------------------------

int TScript::RunFunction(int n, int r)
{
    lua_State* L = GetState();
    if (!L)
        return LUA_ERRRUN;
    ClearTables();
    const int base = lua_gettop(L) - n - 1;  // the height under the function
    if (n < 0 || base < 0) {
        LogPrintf("TScript::RunFunction: no function to call");
        return LUA_ERRRUN;
    }

    if (IsYielded() && r <= 1) {
        // The call is bound into a closure (its first six arguments) and
        // offered to the suspended coroutine.
        LuaGetGlobal(L, "_ALERT");
        lua_insert(L, base + 1);
        LuaGetGlobal(L, "GetClosure");
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            const int top = lua_gettop(L);
            lua_dostring(L, kGetClosure);
            lua_settop(L, top);
            LuaGetGlobal(L, "GetClosure");
        }
        lua_insert(L, base + 2);
        const int status = lua_pcall(L, n + 1, 1, base + 1);
        lua_remove(L, base + 1);  // the error handler
        if (status != 0)
            return status;
        auto closure = std::make_unique<TLuaFunction>(L);
        closure->Push();
        if (OfferCall()) {
            // Its result is the value the coroutine yielded next.
            if (r == 1 && lua_gettop(L) == 0)
                lua_pushnil(L);
            return 0;
        }
        // Declined (and popped): the closure is called here.
        closure->Push();
        n = 0;
    }
    return CallProtected(base, n, r);
}

int TScript::CallProtected(int base, int n, int r)
{
    lua_State* L = GetState();
    LuaGetGlobal(L, "_ALERT");
    lua_insert(L, base + 1);
    const int status = lua_pcall(L, n, r, base + 1);
    lua_remove(L, base + 1);
    if (status != 0) {
        if (r > 1)
            LogPrintf("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)", r, status);
        return status;
    }
    if (r == 1 && !IsYielded() && lua_isfunction(L, -1)) {
        // The returned function becomes the coroutine, run now and on every frame.
        if (GetOverdue() == -1)
            StartTask(0);
        ResumeLogged(L, 0, "lua_resume error");
    }
    return 0;
}

int TScript::DoLuaString(const char* text, int length)
{
    lua_State* L = GetState();
    if (!L || !text)
        return LUA_ERRRUN;
    const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // The chunk is named by its own text (luaL_loadbuffer shortens it in messages).
    return DoLuaBuffer(text, size, std::string(text, size));
}

int TScript::DoKeptLuaString(const char* text, int length)
{
    if (!GetState() || !text)
        return LUA_ERRRUN;
    const size_t size = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    std::string name(text, size);
    // A handful of texts in practice (one an animation); a text that does
    // not compile is left to DoLuaString to report, and kept no more than
    // 256 texts.
    static std::unordered_map<std::string, std::string> kept;
    auto found = kept.find(name);
    if (found == kept.end() && kept.size() < 256) {
        std::string bytes = CompileText(text, size, name.c_str());
        if (!bytes.empty())
            found = kept.emplace(name, std::move(bytes)).first;
    }
    if (found == kept.end())
        return DoLuaString(text, length);
    return DoLuaBuffer(found->second.data(), found->second.size(), name);
}

int TScript::DoLuaBuffer(const char* bytes, size_t size, const std::string& name)
{
    lua_State* L = GetState();
    const int top = lua_gettop(L);
    const char* stage = "parsing";
    int status = luaL_loadbuffer(L, bytes, size, name.c_str());
    if (status == 0) {
        stage = "running";
        status = RunFunction(0, 1);
        if (status == 0)
            return 0;
    }
    // A run-time error reached "_ALERT" already, whose nil replaced it; a
    // compile error is reported here.
    if (lua_type(L, -1) == LUA_TSTRING) {
        TSharedString report;
        report.AssignFormat("Lua Error: %s\n\twhen %s", lua_tostring(L, -1), stage);
        LogPrintf("DoLuaString %s %s", report.CStr(), name.c_str());
        LuaGetGlobal(L, "LuaErrorMessage");
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
        } else {
            PushLuaString(L, report);
            lua_pcall(L, 1, 0, 0);
        }
    }
    if (lua_gettop(L) > top)
        lua_settop(L, top);
    return status;
}

bool TScript::RunScript(const TSharedString& name)
{
    lua_State* L = GetState();
    if (!L)
        return false;
    TLuaStackGuard guard(L);
    if (name.IsEmpty() || !FileExists(name))
        return false;
    TSharedString error;
    std::shared_ptr<TScriptCode> code = CompileScript(name, &error);
    int status = -1;
    if (code)
        status = luaL_loadbuffer(L, code->GetBytes(), static_cast<size_t>(code->GetSize()), name.CStr());
    if (status != 0) {
        TSharedString message = error;
        if (!code || message.IsEmpty())
            message = status > 0 ? LuaToSharedString(L, -1) : error;
        LuaGetGlobal(L, "_ALERT");
        PushLuaString(L, message);
        lua_pcall(L, 1, 0, 0);
        return false;
    }
    status = RunFunction(0, 1);
    if (status != 0) {
        LogPrintf("Failed to run script %s: %d", name.CStr(), status);
        return false;
    }
    return true;
}

std::unique_ptr<TLuaThread> TScript::CreateCoroutineThread()
{
    lua_State* L = GetState();
    if (!L)
        return nullptr;
    auto thread = std::make_unique<TLuaThread>(L);
    if (!thread->GetState())
        return nullptr;
    return thread;
}

std::unique_ptr<TScript> TScript::CreateThreadScript()
{
    std::unique_ptr<TLuaThread> thread = CreateCoroutineThread();
    if (!thread)
        return nullptr;
    return std::unique_ptr<TScript>(new TScript(std::move(thread), this));
}

// --- Readers --------------------------------------------------------------------------

double TScript::PopNumber(lua_State* L)
{
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

TSharedString TScript::PopString(lua_State* L)
{
    TSharedString text = LuaToSharedString(L, -1);
    lua_pop(L, 1);
    return text;
}

bool TScript::PopBool(lua_State* L)
{
    bool value = false;
    switch (lua_type(L, -1)) {
    case LUA_TNIL:
        break;
    case LUA_TBOOLEAN:
        value = lua_toboolean(L, -1) != 0;
        break;
    case LUA_TNUMBER:
        value = lua_tonumber(L, -1) != 0;
        break;
    case LUA_TSTRING:
        LogPrintf("PopBool used on lua string %s", lua_tostring(L, -1));
        break;
    default:
        LogPrintf("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)", lua_type(L, -1));
        break;
    }
    lua_pop(L, 1);
    return value;
}

TColorF TScript::PopColor(lua_State* L, const TColorF& defaultValue)
{
    TColorF color = defaultValue;
    if (lua_istable(L, -1)) {
        float* components[4] = {&color.r, &color.g, &color.b, &color.a};
        for (int i = 0; i < 4; ++i) {
            lua_rawgeti(L, -1, i + 1);
            *components[i] = static_cast<float>(lua_tonumber(L, -1));
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return color;
}

void TScript::SetGlobalString(const char* name, const TSharedString& value)
{
    lua_State* L = GetState();
    if (!L || !name)
        return;
    PushLuaString(L, value);
    LuaSetGlobal(L, name);
}
