// Debug information: call records by level (lost tail calls included), what
// lua_getinfo tells about them and about functions, the names under which
// functions were called, local variables and upvalues.
#include <gtest/gtest.h>

#include <string>

#include "lua/lua.h"
#include "tests/lua/lua_api_support.h"
#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

// info(level): the record at the level as "what source:line def=N namewhat:name nups=N", or "none".
int NativeInfo(lua_State* L)
{
    int level = static_cast<int>(lua_tonumber(L, -1));
    lua_Debug ar;
    if (lua_getstack(L, level, &ar) == 0) {
        lua_pushstring(L, "none");
        return 1;
    }
    if (lua_getinfo(L, "Slnu", &ar) == 0) return 0;
    lua_pushfstring(L, "%s %s:%d def=%d %s:%s nups=%d", ar.what, ar.short_src, ar.currentline, ar.linedefined,
                    ar.namewhat, ar.name != nullptr ? ar.name : "-", ar.nups);
    return 1;
}

// locals(): the active local variables of the caller, "name=value " each.
int NativeLocals(lua_State* L)
{
    lua_Debug ar;
    std::string out;
    if (lua_getstack(L, 1, &ar) != 0) {
        for (int n = 1;; n++) {
            const char* name = lua_getlocal(L, &ar, n);
            if (name == nullptr) break;
            out += std::string(name) + "=" + DescribeAt(L, -1) + " ";
            lua_pop(L, 1);
        }
    }
    lua_pushstring(L, out.c_str());
    return 1;
}

// setlocal(n, v): sets the caller's local n; returns its name or nil.
int NativeSetLocal(lua_State* L)
{
    lua_Debug ar;
    lua_getstack(L, 1, &ar);
    lua_settop(L, 2);
    const char* name = lua_setlocal(L, &ar, static_cast<int>(lua_tonumber(L, 1)));
    lua_pushstring(L, name);
    return 1;
}

class DebugTest : public LuaRunTest {
protected:
    void SetUp() override
    {
        LuaRunTest::SetUp();
        OpenApiTestLibrary(L);
        lua_register(L, "info", NativeInfo);
        lua_register(L, "locals", NativeLocals);
        lua_register(L, "setlocal", NativeSetLocal);
        lua_settop(L, 0);
    }
};

TEST_F(DebugTest, RecordsByLevel)
{
    const Case cases[] = {
        {"return info(0)", "\"C [C]:-1 def=-1 global:info nups=0\""},
        {"return info(1)", "\"main t:1 def=0 :- nups=0\""},
        {"return info(2)", "\"none\""},
        {"local x = 1\n\nreturn info(1)", "\"main t:3 def=0 :- nups=0\""},
        // A function called by a Lua function is named by the call.
        {"local function f()\n  return (info(1))\nend\nreturn f()", "\"Lua t:2 def=1 :- nups=0\""},
        {"local u = 1 local function f() local v = u return (info(1)) end local r = f() return r",
         "\"Lua t:1 def=1 local:f nups=1\""},
        {"g = function() return (info(1)) end return (g())", "\"Lua t:1 def=1 global:g nups=0\""},
        {"local t = {f = info} return t.f(0), t:f(0)",
         "\"C [C]:-1 def=-1 field:f nups=0\", \"C [C]:-1 def=-1 method:f nups=0\""},
        {"local i = info return i(0)", "\"C [C]:-1 def=-1 local:i nups=0\""},
        // A function called from native code is named by a global that holds it.
        {"function viaC() return (info(1)) end return callnative(viaC)", "\"Lua t:1 def=1 global:viaC nups=0\""},
        // A tail call replaces its caller's record; the lost record counts as a level.
        {"local function g() return info(2) end local function f() return g() end return (f())",
         "\"tail (tail call):-1 def=-1 : nups=0\""},
        {"local function g() return info(3) end local function f() return g() end return (f())",
         "\"main t:1 def=0 :- nups=0\""},
        {"local function g() return info(1) end local function f() return g() end return (f())",
         "\"Lua t:1 def=1 :- nups=0\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
    EXPECT_EQ(RunChunk(L, "return info(1)", "@scripts/some/file.lua").values,
              "\"main scripts/some/file.lua:1 def=0 :- nups=0\"");
    EXPECT_EQ(RunChunk(L, "return info(1)", "return info(1)").values,
              "\"main [string \"return info(1)\"]:1 def=0 :- nups=0\"");
    lua_Debug ar;
    EXPECT_EQ(lua_getstack(L, 0, &ar), 0);  // nothing runs
    EXPECT_EQ(lua_getstack(L, -1, &ar), 0);
}

TEST_F(DebugTest, InfoAboutAFunctionValue)
{
    ASSERT_EQ(Eval("local a, b = 1, 2\nfunction two()\n  return a + b\nend"), "");
    lua_Debug ar;
    lua_getglobal(L, "two");
    ASSERT_EQ(lua_getinfo(L, ">Sluf", &ar), 1);
    EXPECT_STREQ(ar.what, "Lua");
    EXPECT_STREQ(ar.source, "=t");
    EXPECT_STREQ(ar.short_src, "t");
    EXPECT_EQ(ar.linedefined, 2);
    EXPECT_EQ(ar.currentline, -1);
    EXPECT_EQ(ar.nups, 2);
    EXPECT_EQ(StackText(L), "function");  // "f" pushed it back; ">" popped it
    lua_settop(L, 0);
    lua_getglobal(L, "info");
    ASSERT_EQ(lua_getinfo(L, ">nS", &ar), 1);
    EXPECT_STREQ(ar.what, "C");
    EXPECT_STREQ(ar.source, "=[C]");
    EXPECT_STREQ(ar.namewhat, "global");  // found among the globals
    EXPECT_STREQ(ar.name, "info");
    EXPECT_EQ(lua_gettop(L), 0);
    lua_getglobal(L, "two");
    EXPECT_EQ(lua_getinfo(L, ">X", &ar), 0);  // unknown option
    // Asking about a value that is no function is an error.
    lua_settop(L, 0);
    int status = lua_protect(L, [](lua_State* L1) {
        lua_Debug d;
        lua_pushnumber(L1, 1);
        lua_getinfo(L1, ">S", &d);
    });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"value for `lua_getinfo' is not a function\"");
    lua_settop(L, 0);
}

TEST_F(DebugTest, LocalVariables)
{
    const Case cases[] = {
        {"local a, b = 1, 'x' do local c = true end local d = locals() return d", "\"a=1 b=\"x\" \""},
        {"local function f(p, q) local r = p return locals() end return f(5)", "\"p=5 q=nil r=5 \""},
        {"for i = 1, 1 do return locals() end", "\"i=1 (for limit)=1 (for step)=1 \""},
        {"local a = 1 local n = setlocal(1, 'changed') return a, n", "\"changed\", \"a\""},
        {"for i = 1, 1 do return setlocal(2, 5) end", "nil"},  // the loop's own locals stay
        {"local a = 1 return setlocal(3, 0)", "nil"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
}

TEST_F(DebugTest, Upvalues)
{
    ASSERT_EQ(Eval("local x, y = 'ex', 'why' function both() return x, y end"), "");
    lua_getglobal(L, "both");
    EXPECT_STREQ(lua_getupvalue(L, 1, 1), "x");
    EXPECT_STREQ(lua_getupvalue(L, 1, 2), "y");
    EXPECT_EQ(lua_getupvalue(L, 1, 3), nullptr);
    EXPECT_EQ(lua_getupvalue(L, 1, 0), nullptr);
    EXPECT_EQ(StackText(L, 2), "\"ex\", \"why\"");
    lua_settop(L, 1);
    lua_pushstring(L, "new");
    EXPECT_STREQ(lua_setupvalue(L, 1, 2), "y");
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(Eval("return both()"), "\"ex\", \"new\"");
    lua_settop(L, 0);
    // A native closure's upvalues have empty names.
    lua_pushnumber(L, 7);
    lua_pushcclosure(L, NativeInfo, 1);
    EXPECT_STREQ(lua_getupvalue(L, 1, 1), "");
    EXPECT_EQ(lua_getupvalue(L, 1, 2), nullptr);
    EXPECT_EQ(StackText(L), "function, 7");
    lua_pushnumber(L, 8);
    EXPECT_STREQ(lua_setupvalue(L, 1, 1), "");
    EXPECT_STREQ(lua_getupvalue(L, 1, 1), "");
    EXPECT_EQ(StackText(L), "function, 7, 8");
    // Not a function.
    lua_pushnumber(L, 1);
    EXPECT_EQ(lua_getupvalue(L, -1, 1), nullptr);
    lua_settop(L, 0);
}

} // namespace
