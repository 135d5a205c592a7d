// Raising run-time errors.
#pragma once

#include "lua/lua_object.h"

// Formats the message, pushes it and raises a run-time error (status 1)
// through the error handler when one is set.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);

// Raises the error object on the top of the stack as a run-time error,
// calling the error handler of the running protected call first.
[[noreturn]] void luaG_errormsg(lua_State* L);

// "attempt to %s a %s value".
[[noreturn]] void luaG_typeerror(lua_State* L, const TObject* o, const char* opname);
