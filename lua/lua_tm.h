// Tag methods (metamethods): event names, handler lookup with the absence
// cache of a metatable's flags byte, and the per-type metatable rules.
#pragma once

#include "lua/lua_object.h"

// Events, in the order of their names; the first eight have a bit in a
// table's flags byte.
enum TMS {
    TM_INDEX,
    TM_NEWINDEX,
    TM_GC,
    TM_MODE,
    TM_EQ,
    TM_ADD,
    TM_SUB,
    TM_MUL,
    TM_DIV,
    TM_POW,
    TM_UNM,
    TM_LT,
    TM_LE,
    TM_CONCAT,
    TM_CALL,
    TM_N  // number of events
};

// Names of the value types 0 to 9, for messages.
extern const char* const luaT_typenames[10];
// Names of the events.
extern const char* const luaT_eventname[TM_N];

// The type name of a value tag ("no value" for -1).
const char* luaT_typename(int tag);

// Interns the event names in the global state and fixes them.
void luaT_init(lua_State* L);

// Raw lookup of an event's handler in a metatable; caches its absence in the
// flags byte (events 0 to 7) and returns null when absent.
const TObject* luaT_gettm(Table* events, TMS event, TString* ename);

// The handler of an event for a value: the raw field of a table's or full
// userdata's metatable; for any other type the per-type slot itself.
const TObject* luaT_gettmbyobj(lua_State* L, const TObject* o, TMS event);

// The metatable in force for a value: a table's or userdata's own, else the
// table in its type's slot (null when the slot holds no table).
Table* luaT_getmetatable(lua_State* L, const TObject* o);

// Handler lookup that first tests the absence bit of the flags byte.
const TObject* luaT_fasttm(lua_State* L, Table* et, TMS event);
