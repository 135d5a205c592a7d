#include "lua/lua_vm.h"

#include "lua/lua_debug.h"

StkId luaV_execute(lua_State* L)
{
    // No instruction interpreter is built in yet: a Lua function cannot run.
    luaG_runerror(L, "cannot run Lua functions in this build");
}
