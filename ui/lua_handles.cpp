/*
 * Keeps Lua values reachable from native objects by storing each one in the registry under the
 * address of the handle that owns it. Every handle on a state shares one liveness flag. That flag
 * lives in a registry userdata whose collector clears it when the state closes, and handles check
 * it before touching the state. Table handles read a field in three steps: they push it with a
 * protected lookup, hand it to a small reader lambda, and pop it again. A stack guard puts the
 * stack height back, and a thread handle pins a new coroutine the same way.
 */
#include "ui/lua_handles.h"

#include <new>

#include "framework/log.h"
#include "lua/lua.h"
#include "ui/script.h"

namespace {

// The registry entry that tells handles whether their state still lives: a
// userdata holding the flag, whose finaliser (run when the state is closed)
// clears it.
char g_stateLifeKey;

// Lua frees this block without running the destructor, so the collector must reset the pointer
// itself to drop the registry's share of the flag.
struct StateLife {
    std::shared_ptr<bool> alive;
};

int StateLifeCollect(lua_State* L)
{
    // The type check keeps a script that calls the collector with some other value from writing
    // through a bad pointer.
    if (lua_type(L, 1) != LUA_TUSERDATA)
        return 0;
    auto* life = static_cast<StateLife*>(lua_touserdata(L, 1));
    if (life && life->alive) {
        *life->alive = false;
        // Handles keep their own shares of the flag, so they go on reading false after this.
        life->alive.reset();
    }
    return 0;
}

// Returns the state's shared flag, creating the registry entry on first use; the stack is the same
// height on return, so a value a caller left on top stays there.
std::shared_ptr<const bool> StateAliveFlag(lua_State* L)
{
    lua_pushlightuserdata(L, &g_stateLifeKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) == LUA_TUSERDATA) {
        auto* life = static_cast<StateLife*>(lua_touserdata(L, -1));
        lua_pop(L, 1);
        if (life && life->alive)
            return life->alive;
        // The entry exists but its flag was already dropped by the collector, so a fresh false
        // flag is returned.
        return std::make_shared<const bool>(false);
    }
    lua_pop(L, 1);

    lua_pushlightuserdata(L, &g_stateLifeKey);
    // The object is built in place inside Lua's memory; the stack now holds the key and then the
    // userdata, which the final rawset pops together.
    auto* life = new (lua_newuserdata(L, sizeof(StateLife))) StateLife{std::make_shared<bool>(true)};
    lua_newtable(L);
    lua_pushliteral(L, "__gc");
    lua_pushcfunction(L, StateLifeCollect);
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return life->alive;
}

// The value at the index is a text (a string or a number).
bool IsText(lua_State* L, int index)
{
    const int type = lua_type(L, index);
    return type == LUA_TSTRING || type == LUA_TNUMBER;
}

}  // namespace

// lua_tostring also turns a number in that stack slot into a string in place.
TSharedString LuaToSharedString(lua_State* L, int index)
{
    return TSharedString(lua_tostring(L, index));
}

void PushLuaString(lua_State* L, const TSharedString& text)
{
    lua_pushlstring(L, text.CStr(), static_cast<size_t>(text.Length()));
}

void LuaGetGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_rawget(L, LUA_GLOBALSINDEX);
}

void LuaSetGlobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    // The name goes under the value so that rawset sees the key and then the value.
    lua_insert(L, -2);
    lua_rawset(L, LUA_GLOBALSINDEX);
}

void LuaProtectedGetTable(lua_State* L, int index)
{
    // A relative index is made absolute so it still names the table after more values are pushed.
    // For example, a top of 5 with index -2 gives 4. Pseudo-indices at or below the registry index
    // pass through unchanged.
    const int where = (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
    const int status = lua_protect(L, [where](lua_State* L1) { lua_gettable(L1, where); });
    if (status != 0) {
        // The key is still there, the error value above it.
        const char* message = lua_tostring(L, -1);
        LogPrintf("Lua error reading a field: %s", message ? message : "(no message)");
        // Pops the key and the error value, then pushes nil so the stack shape matches a
        // successful lookup.
        lua_pop(L, 2);
        lua_pushnil(L);
    }
}

// --- TLuaStackGuard -----------------------------------------------------------------

TLuaStackGuard::TLuaStackGuard(lua_State* L) : m_state(L), m_top(lua_gettop(L))
{
}

TLuaStackGuard::~TLuaStackGuard()
{
    const int now = lua_gettop(m_state);
    // If the stack grew, it is cut back. If it shrank, it is padded with nils up to the mark, but
    // only when lua_checkstack can make room for them.
    if (now > m_top || lua_checkstack(m_state, m_top - now))
        lua_settop(m_state, m_top);
}

// --- TLuaObjectWrapper ----------------------------------------------------------------

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* L) : m_state(L), m_stateAlive(StateAliveFlag(L))
{
    // StateAliveFlag leaves the stack balanced, so the value is still on top here. The key is slid
    // under it, and settable pops both, storing registry[this] = value.
    lua_pushlightuserdata(L, this);
    lua_insert(L, -2);
    lua_settable(L, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper()
{
    // Once the state is closed its memory is gone, so nothing may be touched.
    if (!*m_stateAlive)
        return;
    lua_pushlightuserdata(m_state, this);
    lua_pushnil(m_state);
    lua_settable(m_state, LUA_REGISTRYINDEX);
}

bool TLuaObjectWrapper::Push() const
{
    if (!*m_stateAlive)
        return false;
    lua_pushlightuserdata(m_state, const_cast<TLuaObjectWrapper*>(this));
    lua_rawget(m_state, LUA_REGISTRYINDEX);
    return true;
}

lua_State* TLuaObjectWrapper::GetState() const
{
    return *m_stateAlive ? m_state : nullptr;
}

// --- TLuaFunction -------------------------------------------------------------------

void TLuaFunction::Call() const
{
    // GetState returns null once the state is gone, and Call then does nothing.
    lua_State* L = GetState();
    if (!L)
        return;
    // The height is taken before the push so that one settop at the end removes the handler, the
    // function and any result or error, and also removes a pushed value that was not a function.
    const int top = lua_gettop(L);
    if (!Push())
        return;
    if (lua_isfunction(L, -1)) {
        // The error handler goes under the function.
        LuaGetGlobal(L, "_ALERT");
        lua_insert(L, -2);
        // After the insert, the handler sits at top+1 and the function at top+2, which is why
        // top+1 is passed as the error handler index.
        lua_pcall(L, 0, 1, top + 1);
    }
    lua_settop(L, top);
}

// --- TLuaTable ------------------------------------------------------------------------

template <class Key> bool TLuaTable::PushFieldOf(Key key) const
{
    lua_State* L = GetState();
    if (!L || !Push())
        return false;
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    if constexpr (std::is_same_v<Key, int>)
        lua_pushnumber(L, key);
    else
        lua_pushstring(L, key);
    // The table is at -2 under the key. On success the key is replaced by the field; if a
    // metamethod raises an error, the key is replaced by nil.
    LuaProtectedGetTable(L, -2);
    // Removes the pinned table so that only the field is left above the caller's stack.
    lua_remove(L, -2);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    return true;
}

bool TLuaTable::PushField(int key) const
{
    return PushFieldOf(key);
}

bool TLuaTable::PushField(const char* name) const
{
    return name && PushFieldOf(name);
}

template <class Key, class Read> auto TLuaTable::ReadField(Key key, Read read) const -> decltype(read(nullptr))
{
    // A missing field calls the reader with a null state so that it returns its default without
    // touching the stack.
    if (!PushFieldOf(key))
        return read(nullptr);
    lua_State* L = GetState();
    auto value = read(L);
    lua_settop(L, -2);  // the field, or what is left of it
    return value;
}

namespace {

// Readers of the field on the top; null: the field is missing.
auto TextReader(const TSharedString& defaultValue)
{
    // The default is captured by reference; this holds because the lambda runs within the same
    // GetString call.
    return [&defaultValue](lua_State* L) { return L && IsText(L, -1) ? LuaToSharedString(L, -1) : defaultValue; };
}

auto NumberReader(double defaultValue)
{
    return [defaultValue](lua_State* L) { return L && lua_isnumber(L, -1) ? lua_tonumber(L, -1) : defaultValue; };
}

// A table value becomes a new handle (which pops it; a nil takes its place).
std::unique_ptr<TLuaTable> ReadTable(lua_State* L)
{
    if (!L || !lua_istable(L, -1))
        return nullptr;
    // The copy is what the new handle pins and pops, so the original field stays on top for
    // ReadField to pop.
    lua_pushvalue(L, -1);
    return std::make_unique<TLuaTable>(L);
}

auto ColorReader(const TColorF& defaultValue)
{
    return [&defaultValue](lua_State* L) {
        TColorF color = defaultValue;
        if (L && lua_istable(L, -1)) {
            float* components[4] = {&color.r, &color.g, &color.b, &color.a};
            // Reads entries 1 to 4 raw. For example, {1, 0.5} sets r = 1 and g = 0.5, while b and
            // a keep the default's values.
            for (int i = 0; i < 4; ++i) {
                lua_rawgeti(L, -1, i + 1);
                if (lua_isnumber(L, -1))
                    *components[i] = static_cast<float>(lua_tonumber(L, -1));
                lua_pop(L, 1);
            }
        }
        return color;
    };
}

}  // namespace

TSharedString TLuaTable::GetString(int key, const TSharedString& defaultValue) const
{
    return ReadField(key, TextReader(defaultValue));
}

TSharedString TLuaTable::GetString(const char* name, const TSharedString& defaultValue) const
{
    return name ? ReadField(name, TextReader(defaultValue)) : defaultValue;
}

double TLuaTable::GetNumber(int key, double defaultValue) const
{
    return ReadField(key, NumberReader(defaultValue));
}

double TLuaTable::GetNumber(const char* name, double defaultValue) const
{
    return name ? ReadField(name, NumberReader(defaultValue)) : defaultValue;
}

int TLuaTable::GetInt(int key, int defaultValue) const
{
    // The default survives the trip through double exactly. For example, 3.9 gives 3, -2.7 gives
    // -2, and 1e20 saturates to the int maximum.
    return LuaNumberToInt(GetNumber(key, static_cast<double>(defaultValue)));
}

int TLuaTable::GetInt(const char* name, int defaultValue) const
{
    return LuaNumberToInt(GetNumber(name, static_cast<double>(defaultValue)));
}

std::unique_ptr<TLuaTable> TLuaTable::GetTable(int key) const
{
    return ReadField(key, ReadTable);
}

std::unique_ptr<TLuaTable> TLuaTable::GetTable(const char* name) const
{
    return name ? ReadField(name, ReadTable) : nullptr;
}

TColorF TLuaTable::GetColor(int key, const TColorF& defaultValue) const
{
    return ReadField(key, ColorReader(defaultValue));
}

TColorF TLuaTable::GetColor(const char* name, const TColorF& defaultValue) const
{
    return name ? ReadField(name, ColorReader(defaultValue)) : defaultValue;
}

bool TLuaTable::AttachToScript(std::unique_ptr<TLuaTable>& table)
{
    if (!table)
        return false;
    lua_State* L = table->GetState();
    if (!L)
        return false;
    // The table only goes to the script object found for this state; when there is none, false is
    // returned and the caller keeps the table.
    TScript* script = TScript::FromState(L);
    if (!script)
        return false;
    script->TrackTable(std::move(table));
    return true;
}

// --- TLuaThread -------------------------------------------------------------------------

TLuaThread::TLuaThread(lua_State* L)
{
    try {
        // lua_newthread pushes the thread onto L, and the wrapper then pins it and pops it.
        lua_State* thread = lua_newthread(L);
        m_pin = std::make_unique<TLuaObjectWrapper>(L);
        // m_thread is set only after the pin exists, so a failure leaves both empty.
        m_thread = thread;
    } catch (const LuaPanicError& error) {
        LogPrintf("TLuaThread: cannot make a coroutine: %s", error.what());
    } catch (const std::bad_alloc&) {
        LogPrintf("TLuaThread: cannot make a coroutine: out of memory");
    }
}

// Destroying m_pin removes the registry entry, after which the coroutine can be collected.
TLuaThread::~TLuaThread() = default;
