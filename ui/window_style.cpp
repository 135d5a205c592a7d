/*
 * Reads window style attributes from Lua style tables. A name is looked up in the table and then
 * along its "parent" chain; if that fails, it is looked up in gCurrentDefaultStyle and that
 * table's parents. Each getter pushes the style table, looks the name up, and passes the result to
 * a reader, which gets a null state when nothing was found and then returns the default.
 */
#include "ui/window_style.h"

#include "lua/lua.h"
#include "ui/lua_handles.h"
#include "ui/script.h"

bool TWindowStyle::Lookup(lua_State* L, const char* name, bool useDefault)
{
    return name && LookupAt(L, name, useDefault, 0);
}

// Expects the value to search on top of the stack. On success it leaves exactly one value, the
// found one, above it; on failure the stack is unchanged. The depth count caps the parent chain at
// kMaxChain tables.
bool TWindowStyle::LookupAt(lua_State* L, const char* name, bool useDefault, int depth)
{
    if (!lua_checkstack(L, 4))
        return false;
    const bool isTable = lua_istable(L, -1);
    lua_pushstring(L, name);
    if (isTable)
        LuaProtectedGetTable(L, -2);
    else
        lua_rawget(L, LUA_GLOBALSINDEX);  // a value that is no table: the global of that name
    if (!lua_isnil(L, -1))
        return true;
    lua_pop(L, 1);

    // Only the first call may fall back to the default style, because recursive calls pass false.
    // That default table is then searched along its own parents.
    if (useDefault) {
        LuaGetGlobal(L, "gCurrentDefaultStyle");
    } else if (isTable) {
        lua_pushliteral(L, "parent");
        LuaProtectedGetTable(L, -2);
    } else {
        return false;
    }
    if (!lua_istable(L, -1) || depth + 1 > kMaxChain) {
        lua_pop(L, 1);
        return false;
    }
    if (LookupAt(L, name, false, depth + 1)) {
        // Drops the intermediate table so that only the found value stays above the searched one.
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    return false;
}

template <class Read> auto TWindowStyle::ReadAttribute(const char* name, Read read) const -> decltype(read(nullptr))
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L || !name)
        return read(nullptr);
    // The guard restores the stack height once the reader has taken the value.
    TLuaStackGuard guard(L);
    if (!m_table->Push())
        return read(nullptr);
    return read(Lookup(L, name, true) ? L : nullptr);
}

double TWindowStyle::GetNumber(const char* name, double defaultValue) const
{
    return ReadAttribute(name, [defaultValue](lua_State* L) { return L ? TScript::PopNumber(L) : defaultValue; });
}

TSharedString TWindowStyle::GetString(const char* name, const TSharedString& defaultValue) const
{
    return ReadAttribute(name, [&defaultValue](lua_State* L) { return L ? TScript::PopString(L) : defaultValue; });
}

bool TWindowStyle::GetBool(const char* name, bool defaultValue) const
{
    return ReadAttribute(name, [defaultValue](lua_State* L) { return L ? TScript::PopBool(L) : defaultValue; });
}

TColorF TWindowStyle::GetColor(const char* name, const TColorF& defaultValue) const
{
    return ReadAttribute(
        name, [&defaultValue](lua_State* L) { return L ? TScript::PopColor(L, defaultValue) : defaultValue; });
}

std::unique_ptr<TLuaTable> TWindowStyle::GetTable(const char* name) const
{
    // Found values that are not tables give null here, as non-functions do in GetFunction.
    return ReadAttribute(
        name, [](lua_State* L) { return L && lua_istable(L, -1) ? std::make_unique<TLuaTable>(L) : nullptr; });
}

std::unique_ptr<TLuaFunction> TWindowStyle::GetFunction(const char* name) const
{
    return ReadAttribute(
        name, [](lua_State* L) { return L && lua_isfunction(L, -1) ? std::make_unique<TLuaFunction>(L) : nullptr; });
}
