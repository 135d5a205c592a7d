// The base library and coroutines, driven by scripts: each case is a chunk
// and the values it returns (or the error it raises).
#include <gtest/gtest.h>

#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "framework/file_system.h"
#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "tests/lua/lua_api_support.h"

namespace {

using Case = luatest::ScriptCase;

// Each test gets a fresh state with only the base library, and the memory files it registered are
// removed before the state closes.
class BaseLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // require reads this variable when no global LUA_PATH is set, so clearing it keeps results
        // independent of the environment the tests run in.
        unsetenv("LUA_PATH");
        L = lua_open();
        luaopen_base(L);
        lua_settop(L, 0);
    }
    void TearDown() override
    {
        for (const char* name : registered)
            RegisterMemoryFile(name, nullptr, 0);
        lua_close(L);
    }

    // Positions in expected messages read "test:1:", the chunk name this helper uses.
    std::string Run(const std::string& code) { return luatest::RunChunkText(L, code); }

    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases)
            EXPECT_EQ(Run(c.code), c.expected) << c.code;
    }

    void AddFile(const char* name, const std::string& content)
    {
        contents.push_back(content);
        RegisterMemoryFile(name, contents.back().data(), static_cast<int>(contents.back().size()));
        registered.push_back(name);
    }

    lua_State* L = nullptr;
    std::vector<const char*> registered;
    // A std::list, so registered contents never move when more files are added.
    std::list<std::string> contents;
};

TEST_F(BaseLibTest, GlobalsAndRegistryEntries)
{
    // The last case reads undefinedname once before the handlers are set, then again afterwards,
    // showing that an earlier miss does not bypass __index; __newindex turns newglobal = 1 into 2.
    RunCases({
        {"return _VERSION", "\"Lua 5.0.2\""},
        {"return _G == getfenv(), type(_LOADED), next(_LOADED)", "true, \"table\", nil"},
        {"return type(coroutine.create), type(coroutine.wrap), type(coroutine.status)",
         "\"function\", \"function\", \"function\""},
        {"return math, io, os, debug, string", "nil, nil, nil, nil, nil"},
        // Globals go through the handlers of the table of globals, also after
        // a lookup found none.
        {"local before = undefinedname setmetatable(_G, {__index = function(t, k) return k .. '!' end,"
         " __newindex = function(t, k, v) rawset(t, k, v + 1) end})"
         " local v = undefinedname newglobal = 1 setmetatable(_G, nil) return before, v, newglobal",
         "nil, \"undefinedname!\", 2"},
    });
    // Names in type-tag order, 1 to 9, so names[tag - 1] is the registry key expected to hold the
    // metatable for that tag.
    const char* names[] = {"_boolean",  "_lightuserdata", "_number", "_string", "_table",
                           "_function", "_userdata",      "_thread", "_wstring"};
    for (int tag = 1; tag <= 9; tag++) {
        lua_pushstring(L, names[tag - 1]);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushtypemetatable(L, tag);
        EXPECT_TRUE(lua_istable(L, -1)) << names[tag - 1];
        // rawequal compares identity without metamethods: the registry entry and the metatable
        // pushed for the tag must be the same table.
        EXPECT_TRUE(lua_rawequal(L, -1, -2)) << names[tag - 1];
        lua_settop(L, 0);
    }
    // getmetatable sees the per-type metatable of every value but nil.
    RunCases({{"return getmetatable(1) ~= nil, getmetatable(nil)", "true, nil"}});
}

TEST_F(BaseLibTest, ConversionsBetweenNarrowAndWide)
{
    // towstring of nil returns the byte string "nil", booleans and missing arguments raise errors,
    // and functions, threads and tables become wstrings.
    RunCases({
        {R"(return tostring(L"h\xE9") == "h\233")", "true"},
        {R"(return towstring("h\233") == L"h\xE9")", "true"},  // bytes widen without sign
        {R"(return towstring("\128\255"))", R"(L"\x{80}\x{ff}")"},
        {R"(return tostring(L""), towstring(""))", R"("", L"")"},
        {"return towstring(12), towstring(1.5)", R"(L"12", L"1.5")"},
        {"return towstring(nil), type(towstring(nil))", R"("nil", "string")"},
        {"return pcall(towstring, true)", R"~(false, "bad argument #1 to `towstring' (value expected)")~"},
        {"return pcall(towstring)", R"~(false, "bad argument #1 to `towstring' (value expected)")~"},
        {"return type(towstring(print)), type(towstring(coroutine.create(function() end)))",
         R"~("wstring", "wstring")~"},
        {R"(local w = towstring({}) return tostring(w) == tostring(w), type(w))", R"(true, "wstring")"},
        {"return tostring(nil), tostring(true), tostring(12), tostring('x')", R"("nil", "true", "12", "x")"},
        {"return tostring(setmetatable({}, {__tostring = function() return 'me' end}))", R"("me")"},
        {R"(return towstring(L"ab"))", R"(L"ab")"},
    });
    // Tables show "table: " and the address in both forms.
    EXPECT_EQ(Run("local t = {} return tostring(t) == tostring(towstring(t))"), "true");
}

TEST_F(BaseLibTest, ToNumberInBases)
{
    // Results are unsigned 32-bit: '-1' in base 16 wraps to 4294967295, and text that isn't wholly
    // digits of the base, such as '12x' or an embedded zero byte, gives nil.
    RunCases({
        {"return tonumber('ff', 16), tonumber(L\"ff\", 16), tonumber(L\"12\")", "255, 255, 12"},
        {"return tonumber('  10  '), tonumber('1e2'), tonumber('x'), tonumber({})", "10, 100, nil, nil"},
        {"return tonumber('777', 8), tonumber('zz', 36), tonumber('11 ', 2)", "511, 1295, 3"},
        {"return tonumber('ffffffff', 16), tonumber('-1', 16)", "4294967295, 4294967295"},
        // Unsigned 32 bits: a negative numeral wraps, a magnitude beyond 32 bits gives the largest value.
        {"return tonumber('-10', 16), tonumber(' -0', 2), tonumber('0x10', 16)", "4294967280, 0, 16"},
        {"return tonumber('100000000', 16), tonumber('-100000000', 16), tonumber('zzzzzzzzzzzzzzzzzzzz', 36)",
         "4294967295, 4294967295, 4294967295"},
        {"return tonumber('12x', 16), tonumber('', 16), tonumber('1\\0', 16)", "nil, nil, nil"},
        {"return pcall(tonumber, 'z', 37)", R"~(false, "bad argument #2 to `tonumber' (base out of range)")~"},
        {"return pcall(tonumber, 'z', 1)", R"~(false, "bad argument #2 to `tonumber' (base out of range)")~"},
        {"return pcall(tonumber)", R"~(false, "bad argument #1 to `tonumber' (value expected)")~"},
    });
    // A wide text of 100 units or more is never a number in another base.
    std::string digits(100, '1');
    // A wide text of exactly 100 units is rejected outright.
    EXPECT_EQ(Run("return tonumber(L\"" + digits + "\", 2)"), "nil");
    // 99 binary ones exceed 32 bits, so the value saturates at 4294967295 instead of being
    // rejected.
    EXPECT_EQ(Run("return tonumber(L\"" + digits.substr(0, 99) + "\", 2)"), "4294967295");
}

TEST_F(BaseLibTest, PrintWritesWideTextAsUtf8)
{
    struct PrintCase {
        const char* code;
        const char* output;
    };
    // Wide units above 0x7FF take three UTF-8 bytes; the last case shows print calling the global
    // tostring, so replacing it changes every value printed.
    const PrintCase cases[] = {
        {R"(print(L"ab", 1))", "ab\t1\n"},
        {R"(print(L"\x263A", "x", nil, true))", "\xE2\x98\xBA\tx\tnil\ttrue\n"},
        {"print()", "\n"},
        {"tostring = function() return 'T' end print(1, {})", "T\tT\n"},
    };
    for (const PrintCase& c : cases) {
        ::testing::internal::CaptureStdout();
        std::string result = Run(c.code);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.code;
        // print returns nothing, so the chunk's result text is empty.
        EXPECT_EQ(result, "") << c.code;
    }
    // A wide argument goes through towstring, yet a non-string result is still reported with the
    // `tostring' message.
    RunCases({
        {"tostring = function() return {} end return pcall(print, 1)",
         "false, \"`tostring' must return a string to `print'\""},
        {"towstring = function() return true end return pcall(print, L\"x\")",
         "false, \"`tostring' must return a string to `print'\""},
    });
}

TEST_F(BaseLibTest, ErrorsMetatablesAndEnvironments)
{
    // error with level 0 adds no position; assert returns only its first argument; a __metatable
    // field is returned by getmetatable and blocks setmetatable; a __fenv field does the same for
    // environments, and level 0 or '0' changes the environment that loadstring gives new chunks.
    RunCases({
        {"return pcall(error, 'm')", R"(false, "m")"},
        {"return pcall(function() error('m') end)", R"(false, "test:1: m")"},
        {"return pcall(function() error('m', 0) end)", R"(false, "m")"},
        {"return pcall(error, {})", "false, table"},
        // Text gets the position; a wide string or any other value does not.
        {"return pcall(function() error(12) end)", R"(false, "test:1: 12")"},
        {"return pcall(function() error(L\"w\") end)", R"(false, L"w")"},
        {"return pcall(function() error(true) end)", "false, true"},
        {"return pcall(assert, false)", R"(false, "assertion failed!")"},
        {"return pcall(assert, nil, 'why')", R"(false, "why")"},
        {"return assert(1, 2)", "1"},
        {"local t = setmetatable({}, {__metatable = 'locked'}) return getmetatable(t), pcall(setmetatable, t, {})",
         R"("locked", false, "cannot change a protected metatable")"},
        {"return pcall(setmetatable, {}, 1)",
         R"~(false, "bad argument #2 to `setmetatable' (nil or table expected)")~"},
        {"local function f() return x end setfenv(f, {x = 5}) return f()", "5"},
        {"return pcall(setfenv, -1, {})", R"~(false, "bad argument #1 to `setfenv' (level must be non-negative)")~"},
        {"return pcall(getfenv, 50)", R"~(false, "bad argument #1 to `getfenv' (invalid level)")~"},
        {"return pcall(setfenv, print, {})", "false, \"`setfenv' cannot change environment of given function\""},
        {"local e = setmetatable({}, {__fenv = 'hidden'}) local function f() end setfenv(f, e) "
         "return getfenv(f), pcall(setfenv, f, {})",
         "\"hidden\", false, \"`setfenv' cannot change a protected environment\""},
        {"setfenv(0, {x = 9}) local f = loadstring('return x') setfenv(0, _G) return f(), x", "9, nil"},
        {"return type(getfenv(0)), getfenv(0) == _G", "\"table\", true"},
        {"setfenv('0', {y = 4}) local f = loadstring('return y') setfenv(0, _G) return f(), y", "4, nil"},
        {"return xpcall(function() error('m', 0) end, function(e) return 'h:' .. e end)", R"(false, "h:m")"},
        {"return xpcall(function() return 1, 2 end, print)", "true, 1, 2"},
    });
}

TEST_F(BaseLibTest, TableFunctions)
{
    // unpack follows the size rules: a field n of 2 cuts three elements to two, and ipairs stops
    // at the first nil, so 'd' is never reached.
    RunCases({
        {"return unpack({1, 2, 3})", "1, 2, 3"},
        {"return unpack({n = 2, 'a', 'b', 'c'})", R"("a", "b")"},
        {"local s = '' for i, v in ipairs({'a', 'b', nil, 'd'}) do s = s .. i .. v end return s", R"("1a2b")"},
        {"local n = 0 for k, v in pairs({x = 1, y = 2, 3}) do n = n + v end return n", "6"},
        {"return next({}), next({7})", "nil, 1, 7"},
        {"return rawequal('a', 'a'), rawequal({}, {})", "true, false"},
        {"local t = setmetatable({}, {__index = function() return 1 end}) return t.x, rawget(t, 'x')", "1, nil"},
        {"local t = setmetatable({}, {__newindex = function() end}) rawset(t, 'x', 2) return t.x", "2"},
        {"return type(1), type(L\"a\"), type(print), type(nil)", R"("number", "wstring", "function", "nil")"},
        {"return pcall(type)", R"~(false, "bad argument #1 to `type' (value expected)")~"},
        {"return pcall(ipairs, 1)", R"~(false, "bad argument #1 to `ipairs' (table expected, got number)")~"},
    });
}

TEST_F(BaseLibTest, LoadingAndGarbageCollection)
{
    // A failed loadstring returns nil and the message; a second argument replaces the source text
    // in the chunk name.
    RunCases({
        {"return loadstring('return 1 + 1')()", "2"},
        {"return loadstring('return +')", R"(nil, "[string "return +"]:1: unexpected symbol near `+'")"},
        {"return loadstring('x(', 'named')", R"(nil, "[string "named"]:1: unexpected symbol near `<eof>'")"},
        {"local a, b = gcinfo() return type(a), type(b)", R"("number", "number")"},
        {"collectgarbage() collectgarbage(100000) local a, b = gcinfo() return b >= 100000 or b", "true"},
    });
}

TEST_F(BaseLibTest, NewProxy)
{
    // newproxy(true) gives a fresh metatable, a proxy argument shares that proxy's metatable, and
    // no argument or false shares one common metatable.
    RunCases({
        {"return type(newproxy()), getmetatable(newproxy()) == getmetatable(newproxy(false))", R"("userdata", true)"},
        {"local p = newproxy(true) local q = newproxy(p) return getmetatable(p) == getmetatable(q), "
         "getmetatable(p) ~= getmetatable(newproxy())",
         "true, true"},
        {"local p = newproxy(true) getmetatable(p).__index = function(_, k) return k .. '!' end return p.hi",
         R"("hi!")"},
        {"return pcall(newproxy, {})", R"~(false, "bad argument #1 to `newproxy' (boolean or proxy expected)")~"},
        {"return pcall(newproxy, newproxy())",
         R"~(false, "bad argument #1 to `newproxy' (boolean or proxy expected)")~"},
    });
}

TEST_F(BaseLibTest, Coroutines)
{
    // coroutine.wrap passes wstrings and non-string values such as tables through unchanged, but
    // text, including a number, gets the position of the calling line, "test:2:", even after
    // error(..., 0).
    RunCases({
        {"local co = coroutine.create(function(a, b) local c = coroutine.yield(a + b) return c * 2 end) "
         "local r1 = {coroutine.resume(co, 1, 2)} local s1 = coroutine.status(co) "
         "local r2 = {coroutine.resume(co, 5)} "
         "return r1[1], r1[2], s1, r2[1], r2[2], coroutine.status(co), coroutine.resume(co)",
         R"(true, 3, "suspended", true, 10, "dead", false, "cannot resume dead coroutine")"},
        {"local co co = coroutine.create(function() return coroutine.status(co) end) return coroutine.resume(co)",
         R"(true, "running")"},
        {"local co = coroutine.create(function() error('in co', 0) end) return coroutine.resume(co)",
         R"(false, "in co")"},
        {"local f = coroutine.wrap(function(x) while true do x = coroutine.yield(x * 2) end end) return f(1), f(2), "
         "f(3)",
         "2, 4, 6"},
        {"local f = coroutine.wrap(function() error({}) end) local ok, e = pcall(f) return ok, type(e)",
         R"(false, "table")"},
        {"local f = coroutine.wrap(function() error('w', 0) end)\nlocal function g() return (f()) end return pcall(g)",
         R"(false, "test:2: w")"},
        {"local f = coroutine.wrap(function() error(7, 0) end)\nlocal function g() return (f()) end return pcall(g)",
         R"(false, "test:2: 7")"},
        {"local f = coroutine.wrap(function() error(L\"w\", 0) end)\nlocal function g() return (f()) end return "
         "pcall(g)",
         R"(false, L"w")"},
        {"return pcall(coroutine.create, print)", R"~(false, "bad argument #1 to `?' (Lua function expected)")~"},
        {"return pcall(coroutine.resume, 1)", R"~(false, "bad argument #1 to `?' (coroutine expected)")~"},
        {"return pcall(coroutine.status, {})", R"~(false, "bad argument #1 to `?' (coroutine expected)")~"},
        {"return pcall(coroutine.yield, 1)", R"~(false, "attempt to yield across metamethod/C-call boundary")~"},
    });
}

TEST_F(BaseLibTest, RequireLoadsModulesOnceThroughThePath)
{
    // count rises on each run of the file, so a value of 1 after two requires shows it ran once;
    // _REQUIREDNAME is nil again once loading ends.
    AddFile("mods/greet.lua", "count = (count or 0) + 1 return 'hello ' .. _REQUIREDNAME");
    AddFile("mods/plain.lua", "loaded_plain = true");
    AddFile("mods/broken.lua", "return +");
    // With LUA_PATH set to nil, the default path "?;?.lua" is searched, and a non-table _LOADED is
    // refused.
    RunCases({
        {"LUA_PATH = 'none/?.lua;mods/?.lua' return require('greet'), require('greet'), count, _REQUIREDNAME",
         R"("hello greet", "hello greet", 1, nil)"},
        {"return require('plain'), _LOADED.plain", "true, true"},
        {"return pcall(require, 'missing')",
         R"(false, "could not load package `missing' from path `none/?.lua;mods/?.lua'")"},
        {"return pcall(require, 'broken')",
         R"~(false, "error loading package `broken' (mods/broken.lua:1: unexpected symbol near `+')")~"},
        {"LUA_PATH = nil return pcall(require, 'greet2')",
         R"(false, "could not load package `greet2' from path `?;?.lua'")"},
        {"_LOADED = 1 return pcall(require, 'x')", "false, \"`_LOADED' is not a table\""},
    });
}

TEST_F(BaseLibTest, RequireReadsTheEnvironmentPathWhenNoGlobalIsSet)
{
    AddFile("envmods/m.lua", "return 'env'");
    setenv("LUA_PATH", "envmods/?.lua", 1);
    std::string result = Run("return require('m')");
    // Unset at once, so the variable cannot reach later tests even if the expectation below fails.
    unsetenv("LUA_PATH");
    EXPECT_EQ(result, R"("env")");
}

}  // namespace
