// Function prototypes, closures and upvalues.
#pragma once

#include "lua/lua_object.h"

// A new empty prototype (every vector empty, maximum stack size 0).
Proto* luaF_newproto(lua_State* L);
// A new native closure with nelems upvalues (set to nil).
Closure* luaF_newCclosure(lua_State* L, int nelems);
// A new Lua closure with nelems upvalue pointers (null) and table of globals e.
Closure* luaF_newLclosure(lua_State* L, int nelems, const TObject* e);

// The open upvalue of a stack slot, created when there is none yet.
UpVal* luaF_findupval(lua_State* L, StkId level);
// Closes every open upvalue at or above level: their values move into them.
void luaF_close(lua_State* L, StkId level);

void luaF_freeproto(lua_State* L, Proto* f);
void luaF_freeclosure(lua_State* L, Closure* c);

// The name of the local_number-th local variable active at pc (1-based),
// or null.
const char* luaF_getlocalname(const Proto* func, int local_number, int pc);
