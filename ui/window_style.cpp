#include "ui/window_style.h"

#include "lua/lua.h"
#include "ui/lua_handles.h"
#include "ui/script.h"

bool TWindowStyle::Lookup(lua_State* L, const char* name, bool useDefault)
{
    return name && LookupAt(L, name, useDefault, 0);
}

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
        lua_remove(L, -2);
        return true;
    }
    lua_pop(L, 1);
    return false;
}

lua_State* TWindowStyle::Find(const char* name) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L || !name || !m_table->Push())
        return nullptr;
    if (Lookup(L, name, true))
        return L;
    lua_pop(L, 1);
    return nullptr;
}

double TWindowStyle::GetNumber(const char* name, double defaultValue) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return defaultValue;
    TLuaStackGuard guard(L);
    return Find(name) ? TScript::PopNumber(L) : defaultValue;
}

TSharedString TWindowStyle::GetString(const char* name, const TSharedString& defaultValue) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return defaultValue;
    TLuaStackGuard guard(L);
    return Find(name) ? TScript::PopString(L) : defaultValue;
}

bool TWindowStyle::GetBool(const char* name, bool defaultValue) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return defaultValue;
    TLuaStackGuard guard(L);
    return Find(name) ? TScript::PopBool(L) : defaultValue;
}

TColorF TWindowStyle::GetColor(const char* name, const TColorF& defaultValue) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return defaultValue;
    TLuaStackGuard guard(L);
    return Find(name) ? TScript::PopColor(L, defaultValue) : defaultValue;
}

std::unique_ptr<TLuaTable> TWindowStyle::GetTable(const char* name) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return nullptr;
    TLuaStackGuard guard(L);
    if (!Find(name) || !lua_istable(L, -1))
        return nullptr;
    return std::make_unique<TLuaTable>(L);
}

std::unique_ptr<TLuaFunction> TWindowStyle::GetFunction(const char* name) const
{
    lua_State* L = m_table ? m_table->GetState() : nullptr;
    if (!L)
        return nullptr;
    TLuaStackGuard guard(L);
    if (!Find(name) || !lua_isfunction(L, -1))
        return nullptr;
    return std::make_unique<TLuaFunction>(L);
}
