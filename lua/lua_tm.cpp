/*
 * Type and event names, interning of the event names, and handler lookup. luaT_gettm does a raw
 * lookup in a metatable and records a missing handler of events 0 to 7 as a bit in the table's
 * flags byte. luaT_fasttm tests that bit first, so repeated misses skip the lookup. Values other
 * than tables and userdata use their type's slot in the global state.
 */
#include "lua/lua_tm.h"

#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"

const char* const luaT_typenames[10] = {
    "nil", "boolean", "userdata", "number", "string", "table", "function", "userdata", "thread", "wstring",
};

const char* const luaT_eventname[TM_N] = {
    "__index", "__newindex", "__gc", "__mode", "__eq", "__add", "__sub", "__mul",
    "__div", "__pow", "__unm", "__lt", "__le", "__concat", "__call",
};

const char* luaT_typename(int tag)
{
    // Tags -1 and 10 (prototype) both fall outside the ten names.
    if (tag >= 0 && tag < 10) return luaT_typenames[tag];
    return "no value";
}

void luaT_init(lua_State* L)
{
    for (int i = 0; i < TM_N; i++) {
        G(L)->tmname[i] = luaS_new(L, luaT_eventname[i]);
        // Kept alive so that tmname never refers to a collected string.
        luaS_fix(G(L)->tmname[i]);
    }
}

const TObject* luaT_gettm(Table* events, TMS event, TString* ename)
{
    const TObject* tm = luaH_getstr(events, ename);
    if (ttisnil(tm)) {
        // Only eight bits fit the byte: for example TM_EQ (4) sets 0x10.
        if (event < 8) events->flags |= static_cast<lu_byte>(1u << event);
        return nullptr;
    }
    return tm;
}

const TObject* luaT_fasttm(lua_State* L, Table* et, TMS event)
{
    if (et == nullptr) return nullptr;
    if (event < 8 && (et->flags & (1u << event)) != 0) return nullptr;
    return luaT_gettm(et, event, G(L)->tmname[event]);
}

const TObject* luaT_gettmbyobj(lua_State* L, const TObject* o, TMS event)
{
    switch (ttype(o)) {
    case LUA_TTABLE:
        return luaH_getstr(hvalue(o)->metatable, G(L)->tmname[event]);
    case LUA_TUSERDATA:
        return luaH_getstr(uvalue(o)->metatable, G(L)->tmname[event]);
    default:
        if (ttype(o) < 0 || ttype(o) >= NUM_TAGS) return &luaO_nilobject;
        // The event is not used here; callers test the slot with ttisfunction.
        return &G(L)->mt[ttype(o)];
    }
}

Table* luaT_getmetatable(lua_State* L, const TObject* o)
{
    switch (ttype(o)) {
    case LUA_TTABLE:
        return hvalue(o)->metatable;
    case LUA_TUSERDATA:
        return uvalue(o)->metatable;
    default: {
        if (ttype(o) < 0 || ttype(o) >= NUM_TAGS) return nullptr;
        const TObject* slot = &G(L)->mt[ttype(o)];
        return ttistable(slot) ? hvalue(slot) : nullptr;
    }
    }
}
