// Helpers of the interpreter tests that go through the embedding interface:
// the stack described as text, and small native functions for scripts
// (protected calls, errors, calls through native code and coroutines)
// written with the interface only, as the libraries will be.
#pragma once

#include <cstdio>
#include <string>

#include "lua/lua.h"
#include "lua/lua_aux.h"

namespace luatest {

// One value described: nil, true, 12, "text", L"text", table, function,
// userdata, thread; wide units outside printable ASCII as \x{hex}.
inline std::string DescribeAt(lua_State* L, int idx)
{
    char buf[64];
    switch (lua_type(L, idx)) {
    case LUA_TNONE:
        return "none";
    case LUA_TNIL:
        return "nil";
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) ? "true" : "false";
    case LUA_TNUMBER:
        std::snprintf(buf, sizeof(buf), "%.14g", lua_tonumber(L, idx));
        return buf;
    case LUA_TSTRING:
        return "\"" + std::string(lua_tostring(L, idx), lua_strlen(L, idx)) + "\"";
    case LUA_TWSTRING: {
        const lua_WChar* w = lua_towstring(L, idx);
        size_t n = lua_strlen(L, idx);
        std::string out = "L\"";
        for (size_t i = 0; i < n; i++) {
            if (w[i] >= 32 && w[i] < 127) {
                out += static_cast<char>(w[i]);
            } else {
                std::snprintf(buf, sizeof(buf), "\\x{%x}", w[i]);
                out += buf;
            }
        }
        return out + "\"";
    }
    case LUA_TTABLE:
        return "table";
    case LUA_TFUNCTION:
        return "function";
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return "userdata";
    case LUA_TTHREAD:
        return "thread";
    default:
        return "?";
    }
}

// The values from index first to the top, joined with ", ".
inline std::string StackText(lua_State* L, int first = 1)
{
    std::string out;
    for (int i = first; i <= lua_gettop(L); i++) {
        if (!out.empty())
            out += ", ";
        out += DescribeAt(L, i);
    }
    return out;
}

// pcall(f, ...): true and the results, or false and the error value.
inline int NativePCall(lua_State* L)
{
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

// xpcall(f, handler): as pcall, the error value passed through the handler;
// a third result tells the status.
inline int NativeXPCall(lua_State* L)
{
    lua_settop(L, 2);
    lua_insert(L, 1);  // the handler below the function
    int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    lua_pushnumber(L, status);
    return lua_gettop(L);
}

// error(v): raises v as it is.
inline int NativeError(lua_State* L)
{
    lua_settop(L, 1);
    return lua_error(L);
}

// callnative(f, ...): calls f through native code; returns its results.
inline int NativeCallNative(lua_State* L)
{
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// cocreate(f): a new thread with f as its body.
inline int NativeCoCreate(lua_State* L)
{
    lua_State* co = lua_newthread(L);
    lua_pushvalue(L, 1);
    lua_xmove(L, co, 1);
    return 1;
}

// coresume(co, ...): true and the values yielded or returned, or false and
// the error value.
inline int NativeCoResume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    int n = lua_gettop(L) - 1;
    lua_xmove(L, co, n);
    int status = lua_resume(co, n);
    if (status != 0) {
        lua_xmove(co, L, 1);
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    int nres = lua_gettop(co);
    lua_xmove(co, L, nres);
    lua_pushboolean(L, 1);
    lua_insert(L, -(nres + 1));
    return nres + 1;
}

// coyield(...): yields its arguments.
inline int NativeCoYield(lua_State* L)
{
    return lua_yield(L, lua_gettop(L));
}

// costatus(co): "running", "suspended" or "dead".
inline int NativeCoStatus(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    lua_Debug ar;
    if (co == L)
        lua_pushstring(L, "running");
    else if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0)
        lua_pushstring(L, "dead");
    else
        lua_pushstring(L, "suspended");
    return 1;
}

inline void OpenApiTestLibrary(lua_State* L)
{
    lua_register(L, "pcall", NativePCall);
    lua_register(L, "xpcall", NativeXPCall);
    lua_register(L, "error", NativeError);
    lua_register(L, "callnative", NativeCallNative);
    lua_register(L, "cocreate", NativeCoCreate);
    lua_register(L, "coresume", NativeCoResume);
    lua_register(L, "coyield", NativeCoYield);
    lua_register(L, "costatus", NativeCoStatus);
}

// One chunk and what it returns, as StackText shows it ("error: ..." when it raises).
struct ScriptCase {
    const char* code;
    const char* expected;
};

// Runs a chunk named "=test" under a protected call and gives what it returned
// as text (its error after "error: "); the stack is left empty.
inline std::string RunChunkText(lua_State* L, const std::string& code)
{
    lua_settop(L, 0);
    int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
    if (status == 0)
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    std::string out = status == 0 ? StackText(L) : "error: " + StackText(L);
    lua_settop(L, 0);
    return out;
}

}  // namespace luatest
