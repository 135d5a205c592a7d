#include "lua/lua_debug.h"

#include <cstdarg>
#include <cstring>

#include "lua/lua_do.h"
#include "lua/lua_tm.h"
#include "lua/lua_vm.h"

namespace {

Proto* LuaProto(CallInfo* ci)
{
    return static_cast<LClosure*>(clvalue(ci->base - 1))->p;
}

// Prefixes the message on the top of the stack with the position of the
// running Lua function, if any.
void AddInfo(lua_State* L, const char* msg)
{
    CallInfo* ci = L->ci;
    if ((ci->state & CI_C) != 0) return;
    char buff[LUA_IDSIZE];
    int line = luaG_currentline(ci);
    luaO_chunkid(buff, getstr(LuaProto(ci)->source), LUA_IDSIZE);
    luaO_pushfstring(L, "%s:%d: %s", buff, line, msg);
    setobj(L->top - 2, L->top - 1);  // the prefixed message replaces the bare one
    L->top--;
}

} // namespace

int luaG_currentpc(CallInfo* ci)
{
    if ((ci->state & CI_C) != 0) return -1;
    if ((ci->state & CI_HASFRAME) != 0 && ci->pc != nullptr) ci->savedpc = *ci->pc;
    return static_cast<int>(ci->savedpc - LuaProto(ci)->code) - 1;
}

int luaG_currentline(CallInfo* ci)
{
    int pc = luaG_currentpc(ci);
    if (pc < 0) return -1;
    Proto* p = LuaProto(ci);
    if (pc >= p->sizelineinfo) return 0;
    return p->lineinfo[pc];
}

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
    const char* msg = luaO_pushvfstring(L, fmt, argp);
    va_end(argp);
    AddInfo(L, msg);
    luaG_errormsg(L);
}

void luaG_typeerror(lua_State* L, const TObject* o, const char* opname)
{
    luaG_runerror(L, "attempt to %s a %s value", opname, luaT_typename(ttype(o)));
}

void luaG_concaterror(lua_State* L, const TObject* p1, const TObject* p2, bool wide)
{
    bool firstfits = wide ? (ttiswstring(p1) || ttisnumber(p1)) : ttisstring(p1);
    luaG_typeerror(L, firstfits ? p2 : p1, "concatenate");
}

void luaG_aritherror(lua_State* L, const TObject* p1, const TObject* p2)
{
    TObject temp;
    if (luaV_tonumber(p1, &temp) == nullptr) p2 = p1;  // the first operand is wrong
    luaG_typeerror(L, p2, "perform arithmetic on");
}

void luaG_biterror(lua_State* L, const TObject* p1, const TObject* p2)
{
    luaG_typeerror(L, ttisnumber(p1) ? p2 : p1, "perform arithmetic on");
}

void luaG_ordererror(lua_State* L, const TObject* p1, const TObject* p2)
{
    const char* t1 = luaT_typename(ttype(p1));
    const char* t2 = luaT_typename(ttype(p2));
    if (std::strcmp(t1, t2) == 0)
        luaG_runerror(L, "attempt to compare two %s values", t1);
    luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}
