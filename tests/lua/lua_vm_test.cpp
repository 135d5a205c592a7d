// The virtual machine: operators and coercion, the bit operators and ^,
// concatenation, indexing and assignment with their fallbacks, comparison,
// metamethods, calls and the run-time errors.
#include <gtest/gtest.h>

#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

class VmTest : public LuaRunTest {
protected:
    void Check(const Case* cases, size_t n)
    {
        for (size_t i = 0; i < n; i++) EXPECT_EQ(Eval(cases[i].source), cases[i].expected) << cases[i].source;
    }
    template <size_t N>
    void Check(const Case (&cases)[N])
    {
        Check(cases, N);
    }
};

TEST_F(VmTest, Arithmetic)
{
    const Case cases[] = {
        {"local a, b = 7, 2 return a + b, a - b, a * b, a / b, -a", "9, 5, 14, 3.5, -7"},
        {"return 1 / 0, -1 / 0", "inf, -inf"},
        // Strings and wide strings that read as numbers take part.
        {"return 10 + '5', '3' * '4', ' 0.5 ' / 2, '1e1' - 1, '1d2' + 0", "15, 12, 0.25, 9, 100"},
        {"return -'2', -L\"3\"", "-2, -3"},
        {"return L\"0x1F\" + 0, L\"0x1.8p1\" + 0, L\"5 \" + 0, L\"-2.5e1\" + 0, L\"0X1f\" * 1",
         "31, 3, 5, -25, 31"},
        {"return L\"1e\" + 0, L\"0x1.p\" + 0, L\"0x.8\" + 0, L\"+.5\" + 0, L\"5\\t\\n\" + 0", "1, 1, 0.5, 0.5, 5"},
        // Texts that do not convert.
        {"return '0x10' + 0", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return 'inf' + 0", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return L\" 5\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"0x10p2\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"-0x10\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"5 x\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        // Wide text without any digit does not convert to 0.
        {"return L\"-\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"0x\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\".\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"e5\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"return L\"\" + 0", "error: t:1: attempt to perform arithmetic on a wstring value"},
        // The error names the right operand when the left converts.
        {"return 1 + nil", "error: t:1: attempt to perform arithmetic on a nil value"},
        {"return 'a' + 1", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return '3' + {}", "error: t:1: attempt to perform arithmetic on a table value"},
        {"return {} - '3'", "error: t:1: attempt to perform arithmetic on a table value"},
        {"return -{}", "error: t:1: attempt to perform arithmetic on a table value"},
        {"return -nil", "error: t:1: attempt to perform arithmetic on a nil value"},
    };
    Check(cases);
}

TEST_F(VmTest, BitOperators)
{
    const Case cases[] = {
        {"return 0xF0 & 0x3C, 6 | 3, 1 << 31, 1 << 32, 0x80000000 >> 31, -1 >> 28",
         "48, 7, 2147483648, 1, 1, 15"},
        // Operands are truncated toward zero; results are unsigned 32-bit.
        {"return 2.9 & 3, -1 & -1, -2.9 & 0xFF, 0xFFFFFFFF | 0", "2, 4294967295, 254, 4294967295"},
        // Shift counts are masked by 31.
        {"return 1 << -1, 1 << 33, 8 >> 35", "2147483648, 2, 1"},
        // Outside the 64-bit range, and NaN, an operand is 0; inside, its low 32 bits count.
        {"return 1e20 & 1, 9.3e18 | 0, (0/0) | 5, 4294967296 | 1, -4294967296 | 0", "0, 0, 5, 1, 0"},
        // ^ is exclusive or for two numbers.
        {"return 5 ^ 3, 2 ^ 10, 0xFF ^ 0x0F, (-1) ^ 0, -1 ^ 0, 4294967296 ^ 1", "6, 8, 240, 4294967295, -1, 1"},
        // No coercion, no metamethod; the error names the operand that is no number.
        {"return '1' & 1", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return 1 & '1'", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return nil | 1", "error: t:1: attempt to perform arithmetic on a nil value"},
        {"return 1 << true", "error: t:1: attempt to perform arithmetic on a boolean value"},
        {"return L\"1\" >> 1", "error: t:1: attempt to perform arithmetic on a wstring value"},
        {"local v = setmetatable({}, {__add = function() return 1 end}) return v & 1",
         "error: t:1: attempt to perform arithmetic on local `v' (a table value)"},
    };
    Check(cases);
}

TEST_F(VmTest, PowerGoesThroughGlobalPowForConvertedOperands)
{
    const Case cases[] = {
        {"return '2' ^ 3", "error: t:1: `__pow' (`^' operator) is not a function"},
        {"__pow = 5 return '2' ^ 3", "error: t:1: `__pow' (`^' operator) is not a function"},
        {"__pow = function(a, b) return a * 1000 + b end return '2' ^ 3, 2 ^ '3', L\"2\" ^ 3, 2 ^ 3",
         "2003, 2003, 2003, 1"},
        {"return 'a' ^ 1", "error: t:1: attempt to perform arithmetic on a string value"},
        {"return {} ^ 1", "error: t:1: attempt to perform arithmetic on a table value"},
        {"local v = setmetatable({}, {__pow = function(a, b) return 'p' end}) return v ^ 1, 1 ^ v", "\"p\", \"p\""},
    };
    Check(cases);
}

TEST_F(VmTest, Concatenation)
{
    const Case cases[] = {
        {"return 1 .. 2, 'a' .. 1.5, 1 .. '', '' .. '', 'x' .. '' .. 3", "\"12\", \"a1.5\", \"1\", \"\", \"x3\""},
        {"return 1e100 .. '', 2^53 .. '', 0.1 .. ''", "\"1e+100\", \"55\", \"0.1\""},
        {"local a, b, c, d = 'a', 'b', 'c', 'd' return a .. b .. c .. d", "\"abcd\""},
        // A wide string as the last string makes the concatenation wide.
        {"return L\"x\" .. 12, 12 .. L\"x\", 1 .. 2 .. L\"\", L\"a\" .. 1 .. L\"b\"",
         "L\"x12\", L\"12x\", L\"12\", L\"a1b\""},
        {"return 'x' .. 1", "\"x1\""},
        // Numbers among the joined pieces read as "%.14g" would print them.
        {"local z = 0 return 'n' .. 99999999999999 .. ',' .. 1e14 .. ',' .. -z .. ',' .. 1/0 .. ',' .. -123 .. ',' .. "
         "0.1",
         "\"n99999999999999,1e+14,-0,inf,-123,0.1\""},
        {"local s = '' for i = -2, 2 do s = s .. i .. ';' end return s, 5 .. '', 5 .. '' == '5'",
         "\"-2;-1;0;1;2;\", \"5\", true"},
        // Narrow and wide strings do not mix; the error names the one that does not fit.
        {"return 'a' .. L\"b\"", "error: t:1: attempt to concatenate a string value"},
        {"return L\"a\" .. 'b'", "error: t:1: attempt to concatenate a wstring value"},
        {"return 'x' .. 1 .. L\"y\"", "error: t:1: attempt to concatenate a string value"},
        {"return L\"a\" .. {}", "error: t:1: attempt to concatenate a table value"},
        {"return {} .. L\"a\"", "error: t:1: attempt to concatenate a table value"},
        {"return 'a' .. {}", "error: t:1: attempt to concatenate a table value"},
        {"return {} .. 'a'", "error: t:1: attempt to concatenate a table value"},
        {"return 1 .. nil", "error: t:1: attempt to concatenate a nil value"},
        {"return nil .. 1", "error: t:1: attempt to concatenate a nil value"},
        // __concat, tried on either operand.
        {"local v = setmetatable({}, {__concat = function(a, b) return 'cat' end})"
         " return 'x' .. v, v .. 'x', 1 .. v, L\"w\" .. v, 'a' .. 'b' .. v",
         "\"cat\", \"cat\", \"cat\", \"cat\", \"acat\""},
        // A number before the handled operand reaches the handler as text,
        // one after it as a number.
        {"local function kind(x) return x == '5' and 'text' or x == 5 and 'number' or 'other' end"
         " local v = setmetatable({}, {__concat = function(a, b) return kind(a) .. '/' .. kind(b) end})"
         " return 5 .. v, v .. 5, 5 .. 5 .. v",
         "\"text/other\", \"other/number\", \"5text/other\""},
        {"local v = setmetatable({}, {__concat = function(a, b) return L\"h\" end}) return v .. 'x', L\"x\" .. v .. "
         "L\"!\"",
         "L\"h\", L\"xh\""},
        // The kind is chosen once, by the last string: here a narrow one that
        // meets the wide result of the handler.
        {"local v = setmetatable({}, {__concat = function(a, b) return L\"h\" end}) return 'x' .. v .. L\"!\"",
         "error: t:1: attempt to concatenate a string value"},
    };
    Check(cases);
}

TEST_F(VmTest, BinaryMetamethodsOnEitherOperand)
{
    const char* setup =
        "local mt = {__add = function(a, b) return 'add' end, __sub = function() return 'sub' end,"
        " __mul = function() return 'mul' end, __div = function() return 'div' end,"
        " __unm = function(a, b) return 'unm', b end}"
        " local v = setmetatable({}, mt) local w = setmetatable({}, {__add = 7}) ";
    const Case cases[] = {
        {"return v + 1, 1 + v, v - 1, 2 * v, v / v, -v", "\"add\", \"add\", \"sub\", \"mul\", \"div\", \"unm\""},
        // The left operand's type has a non-function (its type's table): the right one's counts.
        {"return 'x' + v, true + v, L\"1\" - v", "\"add\", \"add\", \"sub\""},
        // A handler that is no function is absent.
        {"return w + v", "\"add\""},
        {"return w + 1", "error: t:1: attempt to perform arithmetic on local `w' (a table value)"},
        {"return 1 + {}", "error: t:1: attempt to perform arithmetic on a table value"},
    };
    for (const Case& c : cases) EXPECT_EQ(Eval(std::string(setup) + c.source), c.expected) << c.source;
}

TEST_F(VmTest, Comparison)
{
    const Case cases[] = {
        {"return 1 < 2, 2 <= 2, 3 > 4, 3 >= 3, 1 == 1, 1 ~= 1", "true, true, false, true, true, false"},
        {"return 'a' < 'b', 'a' < 'a\\0', 'a\\0b' < 'a\\0c', '' < 'a', 'b' <= 'a', 'abc' < 'abd'",
         "true, true, true, true, false, true"},
        {"return 1 == '1', L\"a\" == 'a', L\"a\" == L\"a\", nil == false, {} == {}", "false, false, true, false, false"},
        {"return 0/0 == 0/0, 0/0 < 1", "false, false"},
        // Values of different types, and values without an order.
        {"return nil < 1", "error: t:1: attempt to compare nil with number"},
        {"return 1 < '2'", "error: t:1: attempt to compare number with string"},
        {"return {} < {}", "error: t:1: attempt to compare two table values"},
        {"return true < false", "error: t:1: attempt to compare two boolean values"},
        {"return L\"a\" < L\"b\"", "error: t:1: attempt to compare two wstring values"},
        {"local f = function() end return f < f", "error: t:1: attempt to compare two function values"},
        {"local u = newuserdata() return u <= u", "error: t:1: attempt to compare two userdata values"},
    };
    Check(cases);
}

TEST_F(VmTest, OrderAndEqualityMetamethods)
{
    const Case cases[] = {
        {"local mt = {__lt = function(a, b) return a.n < b.n end, __le = function(a, b) return a.n <= b.n end}"
         " local a, b = setmetatable({n = 1}, mt), setmetatable({n = 2}, mt)"
         " return a < b, a > b, a <= b, a >= b, b <= b",
         "true, false, true, false, true"},
        // Without __le, a <= b is not (b < a).
        {"local mt = {__lt = function(a, b) return a.n < b.n end}"
         " local a, b = setmetatable({n = 1}, mt), setmetatable({n = 2}, mt)"
         " return a <= b, b <= a, a >= a",
         "true, false, true"},
        // Two different handlers are no common handler.
        {"local a = setmetatable({}, {__lt = function() return true end})"
         " local b = setmetatable({}, {__lt = function() return true end}) return a < b",
         "error: t:1: attempt to compare two table values"},
        // A number's type has no handler: the other operand's counts.
        {"local v = setmetatable({}, {__lt = function(a, b) return a == 5 end})"
         " return 5 < v, v < 5, 5 > v, 5 <= v",
         "true, false, false, true"},
        {"local f = function() return true end"
         " local a, b = setmetatable({}, {__eq = f}), setmetatable({}, {__eq = f})"
         " local c = setmetatable({}, {__eq = function() return true end})"
         " return a == b, a ~= b, a == c, a == {}, a == a",
         "true, false, false, false, true"},
        {"local mt = {__eq = function(a, b) return nil end} local a, b = setmetatable({}, mt), setmetatable({}, mt)"
         " return a == b, a ~= b",
         "false, true"},
        {"local mt = {__eq = 5} local a, b = setmetatable({}, mt), setmetatable({}, mt) return a == b", "false"},
        {"local u1, u2 = newuserdata({__eq = function() return 1 end}), newuserdata() return u1 == u1, u1 == u2",
         "true, false"},
    };
    Check(cases);
}

TEST_F(VmTest, IndexingAndAssignment)
{
    const Case cases[] = {
        {"local t = {10, 20, x = 'a', [1.5] = 'f', [true] = 'b'} return t[1], t[2], t.x, t[1.5], t[true], t[3]",
         "10, 20, \"a\", \"f\", \"b\", nil"},
        {"local t = {} t['k'] = 1 t[L\"k\"] = 2 return t.k, t[L\"k\"]", "1, 2"},
        {"local t = {} t[nil] = 1", "error: t:1: table index is nil"},
        {"local t = {} t[0/0] = 1", "error: t:1: table index is NaN"},
        {"return (nil).x", "error: t:1: attempt to index a nil value"},
        {"local t = {} t.x.y = 1", "error: t:1: attempt to index field `x' (a nil value)"},
        // __index: functions and chains of tables.
        {"local t = setmetatable({}, {__index = function(t, k) return k .. '?' end}) return t.x, t[1]",
         "\"x?\", \"1?\""},
        {"local base = {a = 1} local mid = setmetatable({b = 2}, {__index = base})"
         " local t = setmetatable({}, {__index = mid}) return t.a, t.b, t.c",
         "1, 2, nil"},
        {"local mt = {} mt.__index = setmetatable({}, mt) return setmetatable({}, mt).x",
         "error: t:1: loop in gettable"},
        {"local mt = {} mt.__index = function(t, k) return t[k] end return setmetatable({}, mt).x",
         "error: t:1: C stack overflow"},
        // __newindex: only for keys that are absent.
        {"local t = setmetatable({}, {__newindex = function(t, k, v) record(t, k, v) end}) t.a = 1 t.a = 2 return t.a",
         "nil"},
        {"local store = {} local t = setmetatable({x = 1}, {__newindex = store}) t.x = 5 t.y = 6"
         " return t.x, t.y, store.x, store.y",
         "5, nil, nil, 6"},
        {"local mt = {} mt.__newindex = setmetatable({}, mt) setmetatable({}, mt).x = 1",
         "error: t:1: loop in settable"},
        // A handler added after a lookup found none is seen at once, also
        // when it is stored into an existing empty slot of the metatable.
        {"local mt = {__index = 1} mt.__index = nil local t = setmetatable({}, mt) local a = t.x"
         " mt.__index = function(t, k) return k end return a, t.x",
         "nil, \"x\""},
        {"local store, mt = {}, {} local t = setmetatable({}, mt) t[1] = 1 t[1] = nil"
         " mt.__newindex = function(t, k, v) store[k] = v * 10 end t[1] = 2 t[3] = 3"
         " return t[1], t[3], store[1], store[3]",
         "nil, nil, 20, 30"},
        // An empty array slot is still absent for __newindex; a filled one is not.
        {"local store = {} local t = setmetatable({1, 2}, {__newindex = function(t, k, v) store[k] = v * 10 end})"
         " t[2] = nil t[2] = 5 t[1] = 7 return t[1], t[2], store[2]",
         "7, nil, 50"},
        // Values that are not tables find their fields in their type's table.
        {"return ('abc'):len(), ('abc').len ~= nil, (L\"ab\"):len()", "3, true, 2"},
        {"local s = 'x' s.field = 5 return ('y').field, (1).field", "5, nil"},
        {"return (true).x, (1).x, (L\"a\").x", "nil, nil, nil"},
        // A userdata without __index finds its fields in its metatable.
        {"local u = newuserdata({GetName = function(self) return 'named' end}) return u:GetName(), u.Missing",
         "\"named\", nil"},
        {"local u = newuserdata({__index = function(u, k) return k end}) return u.foo", "\"foo\""},
        {"local u = newuserdata() return u.x", "nil"},
        {"local u = newuserdata() u.x = 1", "error: t:1: attempt to index local `u' (a userdata value)"},
        {"local u = newuserdata({__newindex = function(u, k, v) record(u, k, v) end}) u.x = 1", ""},
    };
    Check(cases);
    // The handler saw both assignments to the absent key, and the userdata's.
    ASSERT_EQ(Recorded().size(), 3u);
    EXPECT_EQ(Recorded()[0], "table, \"a\", 1");
    EXPECT_EQ(Recorded()[1], "table, \"a\", 2");
    EXPECT_EQ(Recorded()[2], "userdata, \"x\", 1");
}

TEST_F(VmTest, Calls)
{
    const Case cases[] = {
        {"local t = setmetatable({}, {__call = function(self, a, b) return a + b, self end}) return t(1, 2)",
         "3, table"},
        {"return (1)()", "error: t:1: attempt to call a number value"},
        {"x()", "error: t:1: attempt to call global `x' (a nil value)"},
        {"local function f() return 1, 2, 3 end return f(), f()", "1, 1, 2, 3"},
        {"local function f() return 1, 2, 3 end local t = {f(), f()} return t[1], t[2], t[3], t[4], t[5], (f())",
         "1, 1, 2, 3, nil, 1"},
        {"return twice(1, 2), twice(3)", "1, 3, 3"},
        {"local t = {twice(1, 2)} return t[1], t[2], t[3], t[4]", "1, 2, 1, 2"},
        {"local function none() end local t = {1, none()} return t[1], t[2], (none())", "1, nil, nil"},
        // Extra arguments of a vararg function arrive in the table arg.
        {"local function f(...) return arg.n, arg[1], arg[3] end return f(), f(1, nil, 3)", "0, 3, 1, 3"},
        {"local function f(a, ...) return a, arg.n end return f(), f(1), f(1, 2, 3)", "nil, 1, 1, 2"},
        {"local function f(a, b) local c return a, b, c end return f(1, 2, 3)", "1, 2, nil"},
        // Tail calls do not grow the stack.
        {"local function f(n) if n > 100000 then return n end return f(n + 1) end return f(1)", "100001"},
        {"local function f(n) return 1 + f(n + 1) end return f(1)", "error: t:1: stack overflow"},
        // Method calls.
        {"local o = {n = 5} function o:get(k) return self.n + k end return o:get(1), o.get(o, 2)", "6, 7"},
        {"local o = {a = {b = {}}} function o.a.b.f(x) return x end function o.a.b:g() return self end"
         " return o.a.b.f(4), o.a.b:g() == o.a.b",
         "4, true"},
    };
    Check(cases);
}

TEST_F(VmTest, StateStaysUsableAfterErrors)
{
    EXPECT_EQ(Eval("local function f(n) return 1 + f(n + 1) end return f(1)"), "error: t:1: stack overflow");
    EXPECT_EQ(Eval("local function f(n) if n == 0 then return 0 end return 1 + f(n - 1) end return f(3000)"), "3000");
    EXPECT_EQ(L->ci, L->base_ci);
    EXPECT_EQ(L->nCcalls, 0);
    EXPECT_EQ(Eval("local mt = {} mt.__index = function(t, k) return t[k] end return setmetatable({}, mt).x"),
              "error: t:1: C stack overflow");
    EXPECT_EQ(Eval("return setmetatable({}, {__index = function(t, k) return k end}).ok"), "\"ok\"");
}

TEST_F(VmTest, ErrorsCarryTheirPosition)
{
    EXPECT_EQ(Eval("local a = 1\nlocal b = 2\nreturn a .. {}"), "error: t:3: attempt to concatenate a table value");
    EXPECT_EQ(RunChunk(L, "\n\nx()", "@scripts/test.lua").error, "scripts/test.lua:3: attempt to call global `x' (a nil value)");
    EXPECT_EQ(RunChunk(L, "x()", "x()").error, "[string \"x()\"]:1: attempt to call global `x' (a nil value)");
    // The position of an error after a run of instructions that took no slow path.
    EXPECT_EQ(Eval("local t = {}\nfor i = 1, 3 do t[i] = i end\nlocal s = 0\nfor i = 1, 3 do s = s + t[i] end\n"
                   "return t.x.y"),
              "error: t:5: attempt to index field `x' (a nil value)");
    // An error in a function reports the function's line.
    EXPECT_EQ(Eval("local function f()\n  return nil + 1\nend\n\nreturn f()"),
              "error: t:2: attempt to perform arithmetic on a nil value");
}

TEST_F(VmTest, TableConstructors)
{
    std::string items = "local t = {";
    for (int i = 1; i <= 70; i++) items += std::to_string(i) + ",";
    items += "twice(71, 72)} return t[1], t[32], t[33], t[64], t[70], t[71], t[72], t[73], t[74], t[75]";
    EXPECT_EQ(Eval(items), "1, 32, 33, 64, 70, 71, 72, 71, 72, nil");
    EXPECT_EQ(Eval("local t = {&16 &4 1, 2; x = 3, [10] = 4,} return t[1], t[2], t.x, t[10]"), "1, 2, 3, 4");
    EXPECT_EQ(Eval("local t = {&0 &10} t[10] = 1 t[1] = 2 return t[1], t[10]"), "2, 1");
}

// Size hints are clamped: a huge hint neither misbehaves nor allocates
// gigabytes.
TEST_F(VmTest, HugeSizeHintsAreClamped)
{
    EXPECT_EQ(Eval("local t = {&0 &1e9} t[1] = 5 return t[1]"), "5");
    EXPECT_EQ(Eval("local t = {&1e300 &1e300} t.x = 1 return t.x"), "1");
    EXPECT_EQ(Eval("local t = {&0xFFFFFFFF &0xFFFFFFFF 1} return t[1]"), "1");
    EXPECT_LT(alloc.live, 64u * 1024 * 1024);
    // Hand-made NEWTABLE operands beyond anything the compiler emits.
    ASSERT_EQ(Load(L, "local t = {} t[1] = 1 return t[1]"), 0);
    Proto* p = TopProto(L);
    ASSERT_EQ(GET_OPCODE(p->code[0]), OP_NEWTABLE);
    SETARG_B(p->code[0], MAXARG_B);
    SETARG_C(p->code[0], MAXARG_C);
    ASSERT_EQ(PCall(L, 0), 0);
    EXPECT_EQ(Describe(L->top - 1), "1");
    L->top--;
    EXPECT_LT(alloc.live, 64u * 1024 * 1024);
}

TEST_F(VmTest, CollectionDuringExecutionKeepsLiveValues)
{
    const char* ok =
        "local keep = {}\n"
        "for i = 1, 300 do\n"
        "  local t = {i, s = i .. 'x', w = L\"w\" .. i}\n"
        "  keep[i] = function() return t end\n"
        "  local garbage = {{}, {}, i .. 'g'}\n"
        "  if i & 31 == 0 then collectgarbage() end\n"
        "end\n"
        "collectgarbage()\n"
        "local t = keep[77]()\n"
        "return t[1], t.s, t.w, keep[300]()[1]";
    EXPECT_EQ(Eval(ok), "77, \"77x\", L\"w77\", 300");
    luaC_collectgarbage(L);
    size_t before = alloc.live;
    EXPECT_EQ(Eval("local t = {} for i = 1, 1000 do t[i] = {i} end t = nil collectgarbage() return 1"), "1");
    luaC_collectgarbage(L);
    EXPECT_LE(alloc.live, before + 1024);
}

// Every allocation of compiling and running a program fails in turn: the
// run ends with the memory error or succeeds, the state stays usable, and
// closing it frees everything.
TEST(VmMemoryTest, FailingEachAllocation)
{
    const char* program =
        "local mt = {__add = function(a, b) return a.n + b end, __index = function(t, k) return k .. '!' end}\n"
        "local function mk(n) return setmetatable({n = n}, mt) end\n"
        "local fs, s = {}, L\"\"\n"
        "for i = 1, 20 do\n"
        "  local o = mk(i)\n"
        "  fs[i] = function() return o + 1, o.key end\n"
        "  if i & 3 == 0 then continue end\n"
        "  s = s .. i .. L\",\"\n"
        "end\n"
        "local t = {&4 &8 twice(1, 2, 3)}\n"
        "for k, v in t do s = s .. k end\n"
        "local function va(...) return arg.n, fs[3]() end\n"
        "return s, t[6], va(1, 2)\n";
    const std::string expected = "L\"1,2,3,5,6,7,9,10,11,13,14,15,17,18,19,123456\", 3, 2, 4, \"key!\"";
    bool succeeded = false;
    long n = 1;
    for (; n < 20000 && !succeeded; n++) {
        CountingAllocator alloc;
        lua_State* L = lua_newstate(&CountingAllocator::Alloc, &alloc);
        ASSERT_NE(L, nullptr);
        OpenTestLibrary(L);
        alloc.FailIn(n);
        RunResult r = RunChunk(L, program);
        alloc.Heal();
        if (r.ok()) {
            succeeded = true;
            EXPECT_EQ(r.values, expected);
        } else {
            EXPECT_EQ(r.status, LUA_ERRMEM) << n << ": " << r.error;
            EXPECT_EQ(r.error, "not enough memory");
        }
        EXPECT_EQ(L->ci, L->base_ci);
        EXPECT_EQ(RunChunk(L, "return 1 + 1").values, "2") << n;
        lua_close(L);
        EXPECT_EQ(alloc.live, 0u) << n;
        EXPECT_FALSE(alloc.sizeMismatch) << n;
        if (::testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(succeeded);
    EXPECT_GT(n, 100);  // the program needs many allocations: each failed once
}

TEST_F(VmTest, ValueHelpers)
{
    TObject n;
    TObject s = Str(L, " 12.5e1 ");
    ASSERT_NE(luaV_tonumber(&s, &n), nullptr);
    EXPECT_EQ(nvalue(&n), 125);
    TObject w = WStr(L, u"0x10");
    ASSERT_NE(luaV_tonumber(&w, &n), nullptr);
    EXPECT_EQ(nvalue(&n), 16);
    TObject bad = WStr(L, u"+");
    EXPECT_EQ(luaV_tonumber(&bad, &n), nullptr);

    Push(L, Num(12.5));
    EXPECT_EQ(luaV_towstring(L, L->top - 1), 1);
    EXPECT_EQ(Describe(L->top - 1), "L\"12.5\"");
    EXPECT_EQ(luaV_towstring(L, L->top - 1), 0);  // only numbers convert
    Push(L, Num(3));
    EXPECT_EQ(luaV_tostring(L, L->top - 1), 1);
    EXPECT_EQ(Describe(L->top - 1), "\"3\"");
    L->top -= 2;
}

} // namespace
