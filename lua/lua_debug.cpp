#include "lua/lua_debug.h"

#include <cstdarg>

#include "lua/lua_do.h"
#include "lua/lua_tm.h"

void luaG_errormsg(lua_State* L)
{
    if (L->errfunc != 0) {
        StkId errfunc = restorestack(L, L->errfunc);
        if (!ttisfunction(errfunc)) luaD_throw(L, LUA_ERRERR);
        setobj(L->top, L->top - 1);  // the message becomes the argument
        setobj(L->top - 1, errfunc);
        incr_top(L);
        luaD_call(L, L->top - 2, 1);
    }
    luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    luaG_errormsg(L);
}

void luaG_typeerror(lua_State* L, const TObject* o, const char* opname)
{
    luaG_runerror(L, "attempt to %s a %s value", opname, luaT_typename(ttype(o)));
}
