// Calls, returns, protected calls, error handlers, the stack and native-call
// limits, variable names in error messages, coroutines (including a main
// state resumed, called into while suspended and resumed again), and errors
// that no protected call catches.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/log.h"
#include "lua/lua.h"
#include "tests/framework/file_test_support.h"
#include "tests/lua/lua_api_support.h"
#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

class CallTest : public LuaRunTest {
protected:
    void SetUp() override
    {
        LuaRunTest::SetUp();
        OpenApiTestLibrary(L);
    }
    void Check(const Case* cases, size_t n)
    {
        for (size_t i = 0; i < n; i++)
            EXPECT_EQ(Eval(cases[i].source), cases[i].expected) << cases[i].source;
    }
    template <size_t N> void Check(const Case (&cases)[N]) { Check(cases, N); }

public:
    void FailEverything() { alloc.FailIn(1, true); }

protected:
    // Runs a chunk that records what it sees; returns the recorded lines.
    std::vector<std::string> Trace(const char* source)
    {
        Recorded().clear();
        std::string r = Eval(source);
        std::vector<std::string> lines = Recorded();
        if (r.rfind("error:", 0) == 0)
            lines.push_back(r);
        return lines;
    }
};

using Lines = std::vector<std::string>;

TEST_F(CallTest, CallsAndResults)
{
    const Case cases[] = {
        {"local function f(...) return arg.n, arg[1], arg[2], arg[3] end return f(1, nil, 3)", "3, 1, nil, 3"},
        {"local function f(a, b, ...) return a, b, arg.n end return f(1)", "1, nil, 0"},
        {"local function f() return 1, 2, 3 end local a, b = f() local c, d, e, g = 0, f() return a, b, c, d, e, g",
         "1, 2, 0, 1, 2, 3"},
        {"local function f() return 1, 2 end return (f())", "1"},
        // A value with a "__call" handler is called through it, itself the first argument.
        {"local t = setmetatable({k = 2}, {__call = function(self, a) return a * self.k end}) return t(21)", "42"},
        {"local t = setmetatable({}, {__call = 1}) return t()",
         "error: t:1: attempt to call local `t' (a table value)"},
        // Through native code and back.
        {"return callnative(function(a, b) return b, a end, 1, 2)", "2, 1"},
        {"return callnative(callnative, callnative, function() return 'deep' end)", "\"deep\""},
        // Tail calls do not grow the call records; native results are adjusted.
        {"local function f(n) if n == 0 then return 'end' end return f(n - 1) end return f(50000)", "\"end\""},
        {"local function f() return twice(1, 2) end local a, b, c, d, e = f() return a, b, c, d, e", "1, 2, 1, 2, nil"},
    };
    Check(cases);
}

// A generic "for" asks its iterator (a Lua function, then a native one) for
// one result per variable, more than the loop's frame holds when it has many
// variables. Run at every depth of a recursion so that some frame ends right
// at the end of the stack.
TEST_F(CallTest, GenericForWithManyVariablesGetsEveryResult)
{
    std::string names, values, sum;
    for (int i = 1; i <= 40; i++) {
        std::string n = "v" + std::to_string(i);
        names += (i > 1 ? "," : "") + n;
        values += (i > 1 ? "," : "") + std::to_string(i);
        sum += (i > 1 ? "+" : "") + n;
    }
    // An iterator without results fills every variable with nil; one with
    // results hands them all over.
    const std::string source = "local function none() end\n"
                               "local function it(s, c) if s or c then return nil end return " +
                               values +
                               " end\n"
                               "local function empty(d)\n"
                               "  if d > 0 then return (empty(d - 1)) end\n"
                               "  local n = 0\n"
                               "  for " +
                               names +
                               " in none do n = n + 1 end\n"
                               "  for " +
                               names +
                               " in callnative, none do n = n + 1 end\n"
                               "  return n\n"
                               "end\n"
                               "local function full(d)\n"
                               "  if d > 0 then return (full(d - 1)) end\n"
                               "  local total = 0\n"
                               "  for " +
                               names + " in it do total = total + " + sum +
                               " end\n"
                               "  for " +
                               names + " in callnative, it do total = total + " + sum +
                               " end\n"
                               "  return total\n"
                               "end\n"
                               "for d = 0, 300 do if empty(d) ~= 0 then return 'empty', d end end\n"
                               "for d = 0, 300 do if full(d) ~= 1640 then return 'full', d end end\n"
                               "return 'all'";
    EXPECT_EQ(Eval(source.c_str()), "\"all\"");
}

TEST_F(CallTest, ProtectedCallsAndErrorHandlers)
{
    const Case cases[] = {
        {"return pcall(function(a) return a, 2 end, 1)", "true, 1, 2"},
        {"return pcall(function() local x = nil return x.y end)",
         "false, \"t:1: attempt to index local `x' (a nil value)\""},
        {"return pcall(error, 'plain')", "false, \"plain\""},
        // Error values need not be strings.
        {"return pcall(error, 42)", "false, 42"},
        {"return pcall(error, L\"w\")", "false, L\"w\""},
        {"local t = {} local ok, e = pcall(error, t) return ok, e == t", "false, true"},
        {"return pcall(error)", "false, nil"},
        // The handler's result replaces the message.
        {"return xpcall(function() error('x') end, function(m) return 'handled ' .. m end)", "false, \"handled x\", 1"},
        {"return xpcall(function() return 'fine' end, function(m) return m end)", "true, \"fine\", 0"},
        // A handler that fails, or is no function: status 5.
        {"return xpcall(function() error('x') end, function(m) error('y') end)",
         "false, \"error in error handling\", 5"},
        {"return xpcall(function() error('x') end, 42)", "false, \"error in error handling\", 5"},
        // Nested protected calls unwind only as far as the innermost.
        {"return pcall(function() local ok, e = pcall(error, 'in') return 'after ' .. e end)", "true, \"after in\""},
    };
    Check(cases);
}

TEST_F(CallTest, StackAndNativeCallLimits)
{
    const Case cases[] = {
        {"local function f(n) return 1 + f(n + 1) end return f(1)", "error: t:1: stack overflow"},
        {"local function f() return 1 + callnative(f) end return f()", "error: C stack overflow"},
        {"local function f(n) if n == 0 then return 0 end return 1 + callnative(f, n - 1) end return f(150)", "150"},
        {"local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end return f(4000)", "4000"},
    };
    Check(cases);
    // Everything is back where it was, and the state goes on working.
    EXPECT_EQ(L->ci, L->base_ci);
    EXPECT_EQ(L->nCcalls, 0);
    EXPECT_EQ(G(L)->nCcalls, 0);
    EXPECT_LE(L->size_ci, LUA_MAXCALLS);
    EXPECT_EQ(Eval("return pcall(function() local function f() return f() + 1 end return f() end)"),
              "false, \"t:1: stack overflow\"");
    EXPECT_EQ(Eval("return 1 + 1"), "2");
}

TEST_F(CallTest, TypeErrorsNameTheirVariables)
{
    const Case cases[] = {
        {"local a a.x = 1", "error: t:1: attempt to index local `a' (a nil value)"},
        {"x.y = 1", "error: t:1: attempt to index global `x' (a nil value)"},
        {"local t = {} t.a.b = 1", "error: t:1: attempt to index field `a' (a nil value)"},
        {"local t = {} return t[1].x", "error: t:1: attempt to index field `?' (a nil value)"},
        {"local t = {} t:m()", "error: t:1: attempt to call method `m' (a nil value)"},
        {"local s s:m()", "error: t:1: attempt to index local `s' (a nil value)"},
        {"nothing()", "error: t:1: attempt to call global `nothing' (a nil value)"},
        {"local t = {} t.f()", "error: t:1: attempt to call field `f' (a nil value)"},
        {"local t = {} return t.x + 1", "error: t:1: attempt to perform arithmetic on field `x' (a nil value)"},
        {"local n = 1 return n + {}", "error: t:1: attempt to perform arithmetic on a table value"},
        {"local a = {} return a & 1", "error: t:1: attempt to perform arithmetic on local `a' (a table value)"},
        {"return y .. 'a'", "error: t:1: attempt to concatenate global `y' (a nil value)"},
        {"local a = {} return 'x' .. a", "error: t:1: attempt to concatenate local `a' (a table value)"},
        {"local w = L\"w\" return w .. 'x'", "error: t:1: attempt to concatenate local `w' (a wstring value)"},
        // Upvalues, constants and temporaries have no name here.
        {"local u local function f() return u.x end return f()", "error: t:1: attempt to index a nil value"},
        {"return (nil)()", "error: t:1: attempt to call a nil value"},
        {"return ({}).x.y", "error: t:1: attempt to index field `x' (a nil value)"},
        {"return {} < 1", "error: t:1: attempt to compare table with number"},
        // The name of a multi-line chunk's variable, at its line.
        {"local a = {}\nlocal b\nreturn a.b, b.c", "error: t:3: attempt to index local `b' (a nil value)"},
    };
    Check(cases);
}

TEST_F(CallTest, CoroutinesPassValuesBothWays)
{
    EXPECT_EQ(Trace("local co = cocreate(function(a, b)"
                    "  local c = coyield(a + b)"
                    "  local d, e = coyield(c * 2)"
                    "  return d + e, 'end' end)"
                    "record(costatus(co)) record(coresume(co, 1, 2)) record(costatus(co))"
                    "record(coresume(co, 10)) record(coresume(co, 5, 6)) record(costatus(co))"
                    "record(coresume(co))"),
              (Lines{"\"suspended\"", "true, 3", "\"suspended\"", "true, 20", "true, 11, \"end\"", "\"dead\"",
                     "false, \"cannot resume dead coroutine\""}));
    // A generator in a loop; the coroutine sees itself running.
    EXPECT_EQ(Trace("local co co = cocreate(function(n) record(costatus(co))"
                    "  for i = 1, n do coyield(i * i) end end)"
                    "local ok, v = coresume(co, 3) while v do record(v) ok, v = coresume(co) end "
                    "record(costatus(co))"),
              (Lines{"\"running\"", "1", "4", "9", "\"dead\""}));
    // Upvalues shared between a coroutine and its creator stay shared across yields.
    EXPECT_EQ(Eval("local n = 0 local co = cocreate(function() while true do n = n + 1 coyield() end end)"
                   "coresume(co) coresume(co) collectgarbage() coresume(co) return n"),
              "3");
}

TEST_F(CallTest, CoroutineErrorsAndLimits)
{
    const Case cases[] = {
        // An error kills the coroutine; its message comes back.
        {"local co = cocreate(function() local x return x.y end) local ok, e = coresume(co)"
         " return ok, e, costatus(co), coresume(co)",
         "false, \"t:1: attempt to index local `x' (a nil value)\", \"dead\", false, \"cannot resume dead coroutine\""},
        // No yield across a metamethod or a native call, nor from a native body.
        {"local co = cocreate(function() return setmetatable({}, {__index = function(t, k) return coyield(k) end}).x "
         "end)"
         " return coresume(co)",
         "false, \"attempt to yield across metamethod/C-call boundary\""},
        {"local co = cocreate(function() return callnative(coyield, 1) end) return coresume(co)",
         "false, \"attempt to yield across metamethod/C-call boundary\""},
        {"local co = cocreate(coyield) return coresume(co, 1)", "false, \"cannot yield a C function\""},
        // A native body runs to its end.
        {"local co = cocreate(callnative) local ok, v = coresume(co, function(x) return x + 1 end, 41)"
         " return ok, v, costatus(co)",
         "true, 42, \"dead\""},
        // A coroutine that resumes itself, or the one that resumed it.
        {"local co co = cocreate(function() return coresume(co) end) return coresume(co)",
         "true, false, \"cannot resume non-suspended coroutine\""},
        {"local a, b a = cocreate(function() return coresume(b) end) b = cocreate(function() return coresume(a) end)"
         " return coresume(a)",
         "true, true, false, \"cannot resume non-suspended coroutine\""},
        // Resumes nested without end stop at the native-call limit instead of exhausting the native stack.
        {"local depth = 0 local function f() depth = depth + 1 local co = cocreate(f) local ok, a, b = coresume(co)"
         " if ok then return a, b end return 'stopped', a end local a, b = f() return a, b, depth > 150, depth <= 200",
         "\"stopped\", \"C stack overflow\", true, true"},
        // A stack overflow inside a coroutine.
        {"local co = cocreate(function() local function f() return 1 + f() end return f() end) return coresume(co)",
         "false, \"t:1: stack overflow\""},
    };
    Check(cases);
    EXPECT_EQ(G(L)->nCcalls, 0);
    EXPECT_EQ(Eval("return 'still fine'"), "\"still fine\"");
}

// lua_canyield answers true exactly where a yield would succeed.
TEST_F(CallTest, CanYieldWhereAYieldWouldWork)
{
    lua_register(L, "canyield", [](lua_State* L1) {
        lua_pushboolean(L1, lua_canyield(L1));
        return 1;
    });
    const Case cases[] = {
        {"return canyield()", "false"},
        {"local co = cocreate(function() return canyield() end) return coresume(co)", "true, true"},
        {"local co = cocreate(function() local function f() return canyield() end return f() end) return coresume(co)",
         "true, true"},
        {"local co = cocreate(function() return setmetatable({}, {__index = function() return canyield() end}).x end)"
         " return coresume(co)",
         "true, false"},
        {"local co = cocreate(function() return callnative(canyield) end) return coresume(co)", "true, false"},
        {"local co = cocreate(function() return pcall(canyield) end) return coresume(co)", "true, true, false"},
        {"local co = cocreate(canyield) return coresume(co)", "true, false"},
    };
    Check(cases);
    // The main state run by lua_resume may yield.
    ASSERT_EQ(Eval("function mainprobe() return canyield() end"), "");
    lua_settop(L, 0);
    lua_getglobal(L, "mainprobe");
    ASSERT_EQ(lua_resume(L, 0), 0);
    EXPECT_EQ(StackText(L), "true");
    lua_settop(L, 0);
}

// The script host's pattern: a function runs as a coroutine on the main
// state itself; while it is suspended in a yield the host calls other
// functions of the same state; then it resumes it.
TEST_F(CallTest, MainStateResumedCalledWhileSuspendedAndResumedAgain)
{
    lua_register(L, "wait", NativeCoYield);
    // A native function that the running state calls sees it running, not yielded.
    lua_register(L, "isyielded", [](lua_State* L1) {
        lua_pushboolean(L1, lua_isyielded(L1));
        return 1;
    });
    ASSERT_EQ(
        Eval("function run(a) local keep = {a} local b = wait(a + 1) done = b * 2 return 'finished', b, keep[1] end"
             " function helper(x) collectgarbage() return x * 10 end"
             " function yielder() return wait(1) end"),
        "");
    EXPECT_EQ(lua_isyielded(L), 0);
    lua_settop(L, 0);
    lua_getglobal(L, "run");
    lua_pushnumber(L, 4);
    ASSERT_EQ(lua_resume(L, 1), 0);
    EXPECT_EQ(StackText(L), "5");  // what it yielded
    EXPECT_EQ(lua_isyielded(L), 1);
    EXPECT_EQ(Eval("return isyielded()"), "false");
    EXPECT_EQ(lua_isyielded(L), 1);
    lua_Debug ar;
    ASSERT_EQ(lua_getstack(L, 0, &ar), 1);  // suspended inside "wait"
    ASSERT_EQ(lua_getinfo(L, "Sn", &ar), 1);
    EXPECT_STREQ(ar.what, "C");
    EXPECT_STREQ(ar.name, "wait");
    lua_settop(L, 0);

    // Calls into the suspended state, one of them failing, one trying to yield.
    lua_getglobal(L, "helper");
    lua_pushnumber(L, 3);
    ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
    EXPECT_EQ(StackText(L), "30");
    lua_settop(L, 0);
    lua_getglobal(L, "nosuch");
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"attempt to call a nil value\"");
    lua_settop(L, 0);
    lua_getglobal(L, "yielder");
    ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"attempt to yield across metamethod/C-call boundary\"");
    lua_settop(L, 0);
    EXPECT_EQ(Eval("return helper(2), done"), "20, nil");
    lua_settop(L, 0);

    // The resume afterwards completes the yield with the new values.
    lua_pushnumber(L, 7);
    ASSERT_EQ(lua_resume(L, 1), 0);
    EXPECT_EQ(StackText(L), "\"finished\", 7, 4");
    EXPECT_EQ(lua_getstack(L, 0, &ar), 0);  // nothing runs any more
    EXPECT_EQ(L->ci, L->base_ci);
    EXPECT_EQ(lua_isyielded(L), 0);
    lua_settop(L, 0);
    EXPECT_EQ(Eval("return done"), "14");

    // Resuming it again is resuming a dead coroutine; an error kills a run.
    EXPECT_EQ(lua_resume(L, 0), LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"cannot resume dead coroutine\"");
    lua_settop(L, 0);
    lua_getglobal(L, "run");
    lua_pushstring(L, "x");
    EXPECT_EQ(lua_resume(L, 1), LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"t:1: attempt to perform arithmetic on local `a' (a string value)\"");
    EXPECT_EQ(L->ci, L->base_ci);
    lua_settop(L, 0);
    EXPECT_EQ(Eval("return helper(1)"), "10");
}

// Where a failing coroutine stood, as lua_resumeinspect's inspector reads it:
// "name:line" per call, innermost first.
void DescribeCalls(lua_State* L, void* data)
{
    std::string& text = *static_cast<std::string*>(data);
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); level++) {
        lua_getinfo(L, "Sln", &ar);
        text += std::string(ar.name ? ar.name : "?") + ":" + std::to_string(ar.currentline) + " ";
    }
}

// The inspector sees the calls that failed before they are unwound; a
// coroutine that yields or ends runs no inspector, and the states are as
// after lua_resume.
TEST_F(CallTest, ResumeInspectSeesTheFailedCalls)
{
    lua_register(L, "wait", NativeCoYield);
    ASSERT_EQ(Eval("function inner(x)\n  return x.field.deeper\nend\n"
                   "function outer(x)\n  wait(1)\n  return inner(x) + 1\nend"),
              "");
    lua_settop(L, 0);
    std::string calls;
    lua_getglobal(L, "outer");
    lua_newtable(L);
    ASSERT_EQ(lua_resumeinspect(L, 1, DescribeCalls, &calls), 0);
    EXPECT_EQ(calls, "");
    lua_settop(L, 0);
    EXPECT_EQ(lua_resumeinspect(L, 0, DescribeCalls, &calls), LUA_ERRRUN);
    EXPECT_EQ(calls, "inner:2 outer:6 ");
    EXPECT_EQ(StackText(L), "\"t:2: attempt to index field `field' (a nil value)\"");
    EXPECT_EQ(L->ci, L->base_ci);
    lua_settop(L, 0);

    // A refused resume fails before anything runs: nothing to inspect.
    calls.clear();
    EXPECT_EQ(lua_resumeinspect(L, 0, DescribeCalls, &calls), LUA_ERRRUN);
    EXPECT_EQ(calls, "");
    lua_settop(L, 0);
    // No inspector is lua_resume.
    lua_getglobal(L, "inner");
    EXPECT_EQ(lua_resumeinspect(L, 0, nullptr, nullptr), LUA_ERRRUN);
    lua_settop(L, 0);
    EXPECT_EQ(Eval("return 'still fine'"), "\"still fine\"");
}

int ThrowRuntime(lua_State*)
{
    throw std::runtime_error("boom");
}

int ThrowBadAlloc(lua_State*)
{
    throw std::bad_alloc();
}

TEST_F(CallTest, ForeignExceptionsBecomeErrors)
{
    lua_register(L, "throwruntime", ThrowRuntime);
    lua_register(L, "throwbadalloc", ThrowBadAlloc);
    EXPECT_EQ(Eval("return pcall(throwruntime)"), "false, \"boom\"");
    EXPECT_EQ(Eval("return pcall(throwbadalloc)"), "false, \"not enough memory\"");
    EXPECT_EQ(Eval("local co = cocreate(function() throwruntime() end) return coresume(co)"), "false, \"boom\"");
    EXPECT_EQ(L->nCcalls, 0);
    EXPECT_EQ(Eval("return 'usable'"), "\"usable\"");
}

// Moves 200 values into a new thread with every allocation failing from now on.
int MoveIntoThreadWithoutMemory(lua_State* L)
{
    lua_State* co = lua_newthread(L);
    for (int i = 0; i < 200; i++)
        lua_pushnumber(L, i);
    static_cast<CallTest*>(lua_touserdata(L, lua_upvalueindex(1)))->FailEverything();
    lua_xmove(L, co, 200);
    return 0;
}

TEST_F(CallTest, MemoryErrorOnAnotherThreadKeepsItsStatus)
{
    lua_settop(L, 0);
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, MoveIntoThreadWithoutMemory, 1);
    EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRMEM);
    alloc.Heal();
    EXPECT_EQ(StackText(L), "\"not enough memory\"");
    lua_settop(L, 0);
    EXPECT_EQ(Eval("return 'usable'"), "\"usable\"");
}

TEST_F(CallTest, ProtectHelperReturnsTheStatus)
{
    lua_settop(L, 0);
    lua_pushstring(L, "below");
    int status = lua_protect(L, [](lua_State* L1) {
        lua_pushnumber(L1, 1);
        lua_pushnil(L1);
        lua_call(L1, 0, 0);
    });
    EXPECT_EQ(status, LUA_ERRRUN);
    EXPECT_EQ(StackText(L), "\"below\", \"attempt to call a nil value\"");
    lua_settop(L, 0);
    int seen = 0;
    EXPECT_EQ(lua_protect(L,
                          [&](lua_State* L1) {
                              lua_pushstring(L1, "pushed");
                              seen = lua_gettop(L1);
                          }),
              0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(StackText(L), "\"pushed\"");
    lua_settop(L, 0);
    // lua_cpcall hands its light userdata to the function.
    static int cpcallSeen;
    int value = 5;
    EXPECT_EQ(lua_cpcall(
                  L,
                  [](lua_State* L1) {
                      cpcallSeen = *static_cast<int*>(lua_touserdata(L1, 1));
                      lua_pushstring(L1, "x");
                      return lua_error(L1);
                  },
                  &value),
              LUA_ERRRUN);
    EXPECT_EQ(cpcallSeen, 5);
    EXPECT_EQ(StackText(L), "\"x\"");
    lua_settop(L, 0);
}

// Errors outside any protected call.
class PanicTest : public CallTest { };

std::vector<std::string> gPanics;

int RecordingPanic(lua_State* L)
{
    gPanics.push_back(DescribeAt(L, -1));
    return 0;
}

TEST_F(PanicTest, UnprotectedErrorsThrowAndLeaveTheStateUsable)
{
    gPanics.clear();
    lua_atpanic(L, RecordingPanic);
    lua_settop(L, 0);
    lua_pushstring(L, "kept");
    lua_pushnil(L);
    try {
        lua_call(L, 0, 0);
        FAIL() << "no exception";
    } catch (const LuaPanicError& e) {
        EXPECT_EQ(e.Status(), LUA_ERRRUN);
        EXPECT_STREQ(e.what(), "attempt to call a nil value");
    }
    EXPECT_EQ(gPanics, (Lines{"\"attempt to call a nil value\""}));
    // The thread is back where the call began.
    EXPECT_EQ(StackText(L), "\"kept\", nil");
    EXPECT_EQ(L->ci, L->base_ci);
    EXPECT_EQ(L->nCcalls, 0);
    lua_settop(L, 0);

    // An error deep inside Lua code, a metamethod that fails, a raised value that is no string.
    ASSERT_EQ(Eval("function deep(n) if n == 0 then local x return x.y end return 1 + deep(n - 1) end"), "");
    lua_getglobal(L, "deep");
    lua_pushnumber(L, 20);
    EXPECT_THROW(lua_call(L, 1, 1), LuaPanicError);
    EXPECT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(L->ci, L->base_ci);
    lua_settop(L, 0);
    ASSERT_EQ(Eval("meta = setmetatable({}, {__index = function(t, k) error(L\"wide \\x263A\") end})"), "");
    lua_getglobal(L, "meta");
    lua_pushstring(L, "k");
    try {
        lua_gettable(L, -2);
        FAIL() << "no exception";
    } catch (const LuaPanicError& e) {
        EXPECT_EQ(std::string(e.what()), "wide :");  // the low byte of each unit
    }
    lua_settop(L, 0);
    lua_pushlightuserdata(L, nullptr);
    try {
        lua_error(L);
    } catch (const LuaPanicError& e) {
        EXPECT_STREQ(e.what(), "(error object is a userdata value)");
    }
    lua_settop(L, 0);
    EXPECT_EQ(gPanics.size(), 4u);
    EXPECT_EQ(Eval("return 'after'"), "\"after\"");
}

TEST_F(PanicTest, RunningOutOfMemoryOutsideProtectedCalls)
{
    gPanics.clear();
    lua_atpanic(L, RecordingPanic);
    lua_settop(L, 0);
    lua_pushstring(L, "kept");
    alloc.FailIn(1, true);
    try {
        lua_pushstring(L, "a string never seen before");
        FAIL() << "no exception";
    } catch (const LuaPanicError& e) {
        EXPECT_EQ(e.Status(), LUA_ERRMEM);
        EXPECT_STREQ(e.what(), "not enough memory");
    }
    alloc.Heal();
    EXPECT_EQ(gPanics, (Lines{"\"not enough memory\""}));
    EXPECT_EQ(StackText(L), "\"kept\"");
    lua_pushstring(L, "now it fits");
    EXPECT_EQ(StackText(L), "\"kept\", \"now it fits\"");
    lua_settop(L, 0);
}

TEST_F(PanicTest, DefaultPanicWritesTheLog)
{
    const file_test::TempFolder temp;
    const std::filesystem::path dir = temp.Path();
    OpenLogFile(dir.c_str());
    lua_settop(L, 0);
    lua_pushstring(L, "written to the log");
    EXPECT_THROW(lua_error(L), LuaPanicError);
    OpenLogFile(nullptr);
    std::ifstream in(dir / "logfile.txt");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("written to the log"), std::string::npos) << text;
    lua_settop(L, 0);
}

}  // namespace
