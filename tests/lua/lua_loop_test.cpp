// Loops and closures: numeric and generic for, while and repeat, break and
// continue with loop counts, and captured locals across rounds.
#include <gtest/gtest.h>

#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

class LoopTest : public LuaRunTest {
protected:
    template <size_t N>
    void Check(const Case (&cases)[N])
    {
        for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
    }
};

TEST_F(LoopTest, NumericFor)
{
    const Case cases[] = {
        {"local s = '' for i = 1, 3 do s = s .. i end return s", "\"123\""},
        {"local s = '' for i = 10, 1, -3 do s = s .. i .. ' ' end return s", "\"10 7 4 1 \""},
        {"local s = '' for i = 1, 2, 0.5 do s = s .. i .. ' ' end return s", "\"1 1.5 2 \""},
        {"local n = 0 for i = 1, 0 do n = n + 1 end for i = 0, 1, -1 do n = n + 1 end return n", "0"},
        // The limit and the step may be numeric strings.
        {"local s = '' for i = '1', '3' do s = s .. i end for i = 3, 1, '-1' do s = s .. i end return s",
         "\"123321\""},
        // The control variable is local to the loop.
        {"local i = 5 for i = 1, 3 do end return i", "5"},
        // The expressions are evaluated once.
        {"local n = 0 local function lim() n = n + 1 return 3 end for i = 1, lim() do end return n", "1"},
        {"for i = 1, {} do end", "error: t:1: `for' limit must be a number"},
        {"for i = 1, nil do end", "error: t:1: `for' limit must be a number"},
        {"local t = setmetatable({}, {__sub = function() return 'x' end}) for i = t, 2 do end",
         "error: t:1: `for' initial value must be a number"},
        {"local t = setmetatable({}, {__sub = function() return 0 end}) for i = 1, 2, t do end",
         "error: t:1: `for' step must be a number"},
        {"for i = 'a', 2 do end", "error: t:1: attempt to perform arithmetic on a string value"},
    };
    Check(cases);
}

TEST_F(LoopTest, GenericFor)
{
    const Case cases[] = {
        // A table is traversed with the global next.
        {"local s = 0 for k, v in {10, 20, x = 5} do s = s + v end return s", "35"},
        {"local n = 0 for k in {a = 1, b = 2, 3} do n = n + 1 end return n", "3"},
        {"local s = 0 for k, v in next, {1, 2, 3} do s = s + k * v end return s", "14"},
        {"local function iter(st, c) if c < st then return c + 1, c * 2 end end"
         " local r = '' for a, b in iter, 3, 0 do r = r .. a .. b .. ' ' end return r",
         "\"10 22 34 \""},
        // More loop variables than results: the rest are nil.
        {"local function gen(s, c) if c < 2 then return c + 1, 'x', 'y' end end"
         " local r = '' for a, b, c, d in gen, nil, 0 do r = r .. a .. b .. c .. (d == nil and 'n' or 'v') end"
         " return r",
         "\"1xyn2xyn\""},
        {"for k in 5 do end", "error: t:1: attempt to call a number value"},
        {"for k in nil do end", "error: t:1: attempt to call a nil value"},
    };
    Check(cases);
    // Without the global next a table cannot be traversed.
    EXPECT_EQ(Eval("next = nil for k in {1} do end"), "error: t:1: attempt to call a nil value");
}

TEST_F(LoopTest, WhileAndRepeat)
{
    const Case cases[] = {
        {"local x = 0 while x < 10 do x = x + 3 end return x", "12"},
        {"local x = 10 repeat x = x - 1 until x < 5 return x", "4"},
        {"local n = 0 while false do n = 1 end return n", "0"},
        {"local n = 0 while true do n = n + 1 if n == 4 then break end end return n", "4"},
        // A repeat body's locals are not visible in its until condition.
        {"local x = 'outer' local n = 0 repeat local x = 'inner' n = n + 1 until x == 'outer' return n", "1"},
    };
    Check(cases);
}

TEST_F(LoopTest, BreakAndContinueCounts)
{
    const Case cases[] = {
        {"local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end s = s .. i .. j .. ' ' end end"
         " return s",
         "\"11 21 31 \""},
        {"local s = '' for i = 1, 3 do for j = 1, 3 do if i == 2 and j == 2 then break 2 end s = s .. i .. j .. ' ' end"
         " end return s",
         "\"11 12 13 21 \""},
        {"local s = '' for i = 1, 3 do for j = 1, 3 do if j == 2 then break end s = s .. i .. j .. ' ' end end return s",
         "\"11 21 31 \""},
        {"local s = '' for i = 1, 2 do local j = 0 while true do j = j + 1 repeat"
         " if j == 2 then continue 3 end s = s .. i .. j .. ' ' until true end end return s",
         "\"11 21 \""},
        {"local s = '' for i = 1, 2 do local j = 0 while true do j = j + 1 repeat"
         " if j == 2 then break 3 end s = s .. i .. j .. ' ' until true end end return s",
         "\"11 \""},
        // continue in while re-evaluates the condition.
        {"local k, s = 0, '' while k < 5 do k = k + 1 if k & 1 == 0 then continue end s = s .. k end return s",
         "\"135\""},
        // continue in repeat evaluates the until condition.
        {"local n, seen = 0, '' repeat n = n + 1 if n & 1 == 1 then continue end seen = seen .. n until n >= 6"
         " return n, seen",
         "6, \"246\""},
        {"local n = 0 repeat n = n + 1 continue until n == 3 return n", "3"},
        {"local i, s = 0, '' while i < 6 and s ~= 'x' do i = i + 1 if i == 3 then continue end s = s .. i end return s",
         "\"12456\""},
        // continue in a generic for goes on with the next key.
        {"local s = 0 for k, v in {1, 2, 3, 4} do if v == 2 then continue end s = s + v end return s", "8"},
        // break out of nested non-loop blocks.
        {"local n = 0 while true do do if true then n = n + 1 break end end end return n", "1"},
    };
    Check(cases);
}

TEST_F(LoopTest, ClosuresAndUpvalues)
{
    const Case cases[] = {
        {"local function mk(n) return function() n = n + 1 return n end end"
         " local c1, c2 = mk(10), mk(20) return c1(), c1(), c2()",
         "11, 12, 21"},
        // Two closures made in one scope share the local.
        {"local function pair() local v = 0 return function() v = v + 1 return v end, function() return v end end"
         " local inc, get = pair() inc() inc() return get()",
         "2"},
        // An upvalue of an upvalue.
        {"local a = 1 local function f() return function() a = a + 1 return a end end local g = f() g() return a, g()",
         "2, 3"},
        // A local recursive function sees itself.
        {"local function fact(n) if n < 2 then return 1 end return n * fact(n - 1) end return fact(10)", "3628800"},
        // Body locals are fresh in every round.
        {"local fs = {} for i = 1, 3 do local j = i fs[i] = function() return j end end return fs[1](), fs[2](), fs[3]()",
         "1, 2, 3"},
        // The control variables are one variable for the whole loop, shared by its closures.
        {"local fs = {} for i = 1, 3 do fs[i] = function() return i end end return fs[1](), fs[2](), fs[3]()",
         "3, 3, 3"},
        // Upvalues of a loop left with break are closed.
        {"local f for i = 1, 3 do local x = i * 10 f = function() return x end if i == 2 then break end end"
         " return f()",
         "20"},
        {"local f for i = 1, 2 do for j = 1, 2 do local x = i .. j f = function() return x end break 2 end end"
         " return f()",
         "\"11\""},
    };
    Check(cases);
}

// continue closes the captured locals of the blocks it leaves, so closures
// made in different rounds never share a body local.
TEST_F(LoopTest, ContinueClosesCapturedLocalsPerRound)
{
    const Case cases[] = {
        {"local fs, i = {}, 0 while i < 3 do i = i + 1 local x = i * 10 fs[i] = function() return x end"
         " if i ~= 99 then continue end end return fs[1](), fs[2](), fs[3]()",
         "10, 20, 30"},
        {"local fs, i = {}, 0 while i < 3 do i = i + 1 local x = i fs[i] = function() x = x + 100 return x end continue end"
         " return fs[1](), fs[1](), fs[2](), fs[3]()",
         "101, 201, 102, 103"},
        {"local fs, n = {}, 0 repeat n = n + 1 local x = n fs[n] = function() return x end continue until n == 3"
         " return fs[1](), fs[2](), fs[3]()",
         "1, 2, 3"},
        {"local fs = {} for i = 1, 3 do local y = i fs[i] = function() y = y + 1 return y end continue end"
         " return fs[1](), fs[1](), fs[2](), fs[3]()",
         "2, 3, 3, 4"},
        {"local fs = {} for k, v in {'a', 'b', 'c'} do local w = v fs[k] = function() return w end continue end"
         " return fs[1](), fs[2](), fs[3]()",
         "\"a\", \"b\", \"c\""},
        // From inside nested blocks of the body.
        {"local fs = {} for i = 1, 3 do do local x = i fs[i] = function() return x end if true then continue end end"
         " end return fs[1](), fs[2](), fs[3]()",
         "1, 2, 3"},
        // continue 2 leaves an inner loop whose body captured a local.
        {"local fs, n = {}, 0 for i = 1, 3 do for j = 1, 2 do local x = i n = n + 1"
         " fs[n] = function() return x end continue 2 end end return fs[1](), fs[2](), fs[3](), n",
         "1, 2, 3, 3"},
        {"local fs, i = {}, 0 while i < 3 do i = i + 1 for j = 1, 2 do local x = i * 10 + j"
         " fs[i] = function() return x end continue 2 end end return fs[1](), fs[2](), fs[3]()",
         "11, 21, 31"},
    };
    Check(cases);
}

TEST_F(LoopTest, ClosuresSurviveCollection)
{
    EXPECT_EQ(Eval("local fs = {} for i = 1, 50 do local t = {i} fs[i] = function() return t[1] end continue end"
                   " collectgarbage() local s = 0 for i = 1, 50 do s = s + fs[i]() end return s"),
              "1275");
}

} // namespace
