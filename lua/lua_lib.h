// Openers of the script libraries. A script state offers the base library
// (with "coroutine"), then the string and table libraries, opened in that order.
#pragma once

#include "lua/lua.h"

int luaopen_base(lua_State* L);
// Leaves the "table" library table on the stack.
int luaopen_table(lua_State* L);
// Leaves the "string" library table on the stack; it becomes the per-type
// metatable of strings.
int luaopen_string(lua_State* L);
