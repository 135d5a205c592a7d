// Run-time errors with the position and the variable names of the running
// Lua function, the check of compiled code, and the debug information of
// call records (the lua_getstack / lua_getinfo family is in lua.h).
#pragma once

#include <string>

#include "lua/lua_object.h"

struct CallInfo;

// The instruction index a call record's Lua function is at, -1 for a native
// function; and the source line of that instruction (-1 when unknown).
int luaG_currentpc(CallInfo* ci);
int luaG_currentline(CallInfo* ci);

// Formats the message, prefixes "chunk:line: " when a Lua function is running,
// pushes it and raises a run-time error (status 1) through the error handler
// when one is set.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...);

// Raises the error object on the top of the stack as a run-time error,
// calling the error handler of the running protected call first.
[[noreturn]] void luaG_errormsg(lua_State* L);

// "attempt to %s a %s value", or "attempt to %s %s `%s' (a %s value)" when
// the value is a register of the running Lua function whose name is known
// (a local, a global, a field or a method).
[[noreturn]] void luaG_typeerror(lua_State* L, const TObject* o, const char* opname);

// The concatenation error for the operands p1 and p2; wide tells whether the
// concatenation was building a wide string. Names the operand that could not
// take part: p2 when p1 is a string of the concatenation's kind, else p1.
[[noreturn]] void luaG_concaterror(lua_State* L, const TObject* p1, const TObject* p2, bool wide);

// The arithmetic error: names p2 when p1 converts to a number, else p1.
[[noreturn]] void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2);

// The error of a bit operator: names the first operand that is not a number
// (strings do not count as numbers for these operators).
[[noreturn]] void luaG_biterror(lua_State* L, const TObject* p1, const TObject* p2);

// "attempt to compare two %s values" or "attempt to compare %s with %s".
[[noreturn]] void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2);

// Checks compiled code before it may run: 1 when every instruction keeps to
// the registers, constants, upvalues, nested functions and code of its
// prototype, else 0.
int luaG_checkcode(const Proto* pt);

// An error value as text for printing and logging: a string as it is, a
// wide string by the low byte of each unit, a number in "%.14g", anything
// else "(error object is a %s value)".
std::string luaG_errortext(const TObject* o);
