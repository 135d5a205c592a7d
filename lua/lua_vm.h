// The execution loop of Lua functions.
#pragma once

#include "lua/lua_object.h"

// Runs the Lua function whose frame luaD_precall prepared; returns the first
// result slot, or null when the thread yielded.
StkId luaV_execute(lua_State* L);
