// The table library, driven by scripts: each case is a chunk and the values
// it returns (or the error it raises).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "tests/lua/lua_api_support.h"

namespace {

using Case = luatest::ScriptCase;

// Fixture: a state with the base and table libraries loaded. RunCases runs each chunk and compares
// the printed list of its results (empty for none) with the expected text.
class TableLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Uses the default allocator; this file does not count memory.
        L = lua_open();
        luaopen_base(L);
        luaopen_table(L);
        // Clears whatever the library openers left, so each chunk starts on an empty stack.
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    void RunCases(const std::vector<Case>& cases)
    {
        // The chunk text is streamed with each mismatch so the failing case can be found.
        for (const Case& c : cases)
            EXPECT_EQ(luatest::RunChunkText(L, c.code), c.expected) << c.code;
    }

    lua_State* L = nullptr;
};

TEST_F(TableLibTest, SizesInsertAndRemove)
{
    // Worked cases: getn takes a numeric n field ({n = 5} gives 5); setn keeps the size aside, so
    // rawget finds no n; inserting at 4 into an empty table makes the size 4; removing from an
    // empty table returns nothing, printed as an empty list. Argument errors name the function
    // `?'.
    RunCases({
        {"return table.getn({1, 2, 3}), table.getn({n = 5}), table.getn({})", "3, 5, 0"},
        {"local t = {1, 2} table.setn(t, 7) return table.getn(t), rawget(t, 'n')", "7, nil"},
        {"local t = {'b'} table.insert(t, 'c') table.insert(t, 1, 'a') return t[1], t[2], t[3], table.getn(t)",
         R"~("a", "b", "c", 3)~"},
        {"local t = {} table.insert(t, 4, 'x') return table.getn(t), t[4]", R"~(4, "x")~"},
        {"local t = {'a', 'b', 'c'} return table.remove(t), table.remove(t, 1), t[1], table.getn(t)",
         R"~("c", "a", "b", 1)~"},
        {"return table.remove({})", ""},
        {"return pcall(table.insert, {}, -5, 1)", R"~(false, "bad argument #2 to `?' (position out of bounds)")~"},
        {"return pcall(table.getn, 1)", R"~(false, "bad argument #1 to `?' (table expected, got number)")~"},
        {"return pcall(table.insert, 1, 2)", R"~(false, "bad argument #1 to `?' (table expected, got number)")~"},
        {"return pcall(table.insert)", R"~(false, "bad argument #1 to `?' (table expected, got no value)")~"},
        {"return pcall(table.remove, 'x')", R"~(false, "bad argument #1 to `?' (table expected, got string)")~"},
        {"return pcall(table.insert, {}, 'a', 1)",
         R"~(false, "bad argument #2 to `?' (number expected, got string)")~"},
    });
}

// Without a field "n" or a kept size, a size is counted up to the first nil;
// insertions keep the size they set, in the field "n" when the table has a
// numeric one, else aside.
TEST_F(TableLibTest, InsertIntoTablesWithHolesFieldsAndKeptSizes)
{
    // Traces: {'a', nil, 'c'} has size 1, so inserting 'z' at 1 moves 'a' to 2 and leaves 'c' at
    // 3, size 2. In the 300-table case every table gets size 3, every seventh (42) is dropped, and
    // the 129 surviving odd tables get a fourth element: 258 × 3 + 129 = 903. The last case leaves
    // {-3000, 3000}.
    RunCases({
        {"return table.getn({1, 2, nil, 4}), table.getn({nil, 2})", "2, 0"},
        {"local t = {} t[1] = 'a' t[2] = 'b' t[4] = 'd' table.insert(t, 'c')"
         " return t[3], t[4], table.getn(t)",
         R"~("c", "d", 3)~"},
        {"local t = {'a', nil, 'c'} table.insert(t, 1, 'z') return t[1], t[2], t[3], table.getn(t)",
         R"~("z", "a", "c", 2)~"},
        {"local t = {'a', 'b', 'c', 'd'} table.insert(t, 3, 'x') return table.concat(t, ','), table.getn(t)",
         R"~("a,b,x,c,d", 5)~"},
        {"local t = {'a'} table.insert(t, 5, 'e') return table.getn(t), t[2], t[5]", R"~(5, nil, "e")~"},
        {"local t = {n = 0} table.insert(t, 'a') table.insert(t, 1, 'b') return t.n, t[1], t[2]", R"~(2, "b", "a")~"},
        {"local t = {n = 'x', 'a'} table.insert(t, 'b') return t.n, table.getn(t), t[2]", R"~("x", 2, "b")~"},
        {"local t = {n = -1, 'a'} table.insert(t, 'b') return t.n, table.getn(t)", "-1, 2"},
        {"local t = {} table.setn(t, 3) table.insert(t, 'x') return t[4], table.getn(t), t[1]", R"~("x", 4, nil)~"},
        {"local t = {1, 2, 3} table.insert(t, 'x') t[5] = 5 return table.getn(t), table.remove(t), table.getn(t)",
         R"~(4, "x", 3)~"},
        // Sizes kept for many tables in turn, while the sizes table grows and
        // loses the entries of collected tables.
        {"local ts = {} for i = 1, 300 do ts[i] = {} end"
         " for round = 1, 3 do for i = 1, 300 do table.insert(ts[i], round) end end"
         " local k = 0 for i = 1, 300 do k = k + 1 if k == 7 then k = 0 ts[i] = nil end end"
         " collectgarbage()"
         " for i = 1, 300, 2 do if ts[i] then table.insert(ts[i], 1, 0) end end"
         " local sum = 0 for i = 1, 300 do if ts[i] then sum = sum + table.getn(ts[i]) end end"
         " return sum, ts[1][1], ts[1][4], table.getn(ts[2]), table.remove(ts[3]), table.getn(ts[3])",
         "903, 0, 3, 3, 3, 3"},
        // Many fresh tables, each with its kept size; the sizes go with them.
        {"local last for i = 1, 3000 do local t = {} table.insert(t, i) table.insert(t, 1, -i) last = t end"
         " collectgarbage() return table.getn(last), last[1], last[2]",
         "2, -3000, 3000"},
    });
}

TEST_F(TableLibTest, ConcatJoinsBytesOnly)
{
    // Numbers are joined as text, and 2 to 3 picks "23". A range at the largest int index works. A
    // wide string in the table counts as a non-string, and a wide separator is a type error on
    // argument 2.
    RunCases({
        {"return table.concat({'a', 2, 'c'}, ', ')", R"~("a, 2, c")~"},
        {"return table.concat({}), table.concat({1, 2, 3, 4}, '', 2, 3)", R"~("", "23")~"},
        {"return table.concat({[2147483647] = 'last'}, ',', 2147483647, 2147483647)", R"~("last")~"},
        {"return pcall(table.concat, {1, {}})", R"~(false, "bad argument #1 to `?' (table contains non-strings)")~"},
        {"return pcall(table.concat, {'a', L\"b\"})",
         R"~(false, "bad argument #1 to `?' (table contains non-strings)")~"},
        {"return pcall(table.concat, {'a'}, L\"-\")",
         R"~(false, "bad argument #2 to `?' (string expected, got wstring)")~"},
    });
    // Long results pass through several buffer flushes.
    RunCases({{"local t = {} for i = 1, 2000 do t[i] = 'abcdef' end local s = table.concat(t, '.') "
               "local e = '' for i = 1, 2000 do e = e .. 'abcdef' if i < 2000 then e = e .. '.' end end "
               "return s == e, table.getn(t)",
               "true, 2000"}});
}

TEST_F(TableLibTest, SortAndIteration)
{
    // A comparator that always answers true is caught as an invalid order. The default order
    // compares all bytes past embedded zeros ('' < 'a' < 'a\0a' < 'a\0b' < 'b') and uses __lt for
    // tables, sorting n from 9..1 to 1..9. Errors from a comparator, or from one that clears a
    // slot, reach pcall. foreachi and foreach return the first non-nil result of their function.
    RunCases({
        {"local t = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0} table.sort(t) return table.concat(t, ',')",
         R"~("0,1,2,3,4,5,6,7,8,9")~"},
        {"local t = {'pear', 'fig', 'apple'} table.sort(t, function(a, b) return a > b end) return table.concat(t, ' "
         "')",
         R"~("pear fig apple")~"},
        {"local t, x = {}, 1 for i = 1, 1000 do x = x * 13 + 7 while x >= 1000 do x = x - 1000 end t[i] = x end "
         "table.sort(t) for i = 2, 1000 do if t[i - 1] > t[i] then return false end end return true",
         "true"},
        {"return pcall(table.sort, {3, 2, 1, 4, 5, 6, 7, 8}, function() return true end)",
         R"~(false, "invalid order function for sorting")~"},
        {"return pcall(table.sort, {1, 'x', 2})", "false, \"attempt to compare string with number\""},
        {"return pcall(table.sort, {}, 1)", R"~(false, "bad argument #2 to `?' (function expected, got number)")~"},
        // Sorting by "<" without a comparator: strings with embedded zeros,
        // values that need their __lt handler, values without an order, and
        // elements that live in the hash part.
        {"local t = {'a\\0b', 'a', '', 'a\\0a', 'b'} table.sort(t)"
         " return t[1] == '', t[2] == 'a', t[3] == 'a\\0a', t[4] == 'a\\0b', t[5] == 'b'",
         "true, true, true, true, true"},
        {"local mt = {__lt = function(a, b) return a.n < b.n end} local t = {}"
         " for i = 1, 9 do t[i] = setmetatable({n = 10 - i}, mt) end table.sort(t)"
         " return t[1].n, t[5].n, t[9].n",
         "1, 5, 9"},
        {"return pcall(table.sort, {L\"b\", L\"a\"})", "false, \"attempt to compare two wstring values\""},
        {"return pcall(table.sort, {'b', L\"a\"})", "false, \"attempt to compare wstring with string\""},
        {"return pcall(table.sort, {3, 2, {}})", "false, \"attempt to compare table with number\""},
        {"local t = {} for i = 8, 1, -1 do t[i] = 9 - i end table.sort(t) return table.concat(t, ',')",
         R"~("1,2,3,4,5,6,7,8")~"},
        {"local t = {n = 4, 'd', 'c', 'b', 'a', 'z'} table.sort(t) return table.concat(t, ',', 1, 5)",
         R"~("a,b,c,d,z")~"},
        // A comparator that raises, and one that changes the table as it goes.
        {"return pcall(table.sort, {3, 1, 2}, function(a, b) error('no order', 0) end)", R"~(false, "no order")~"},
        {"local t = {5, 4, 3, 2, 1} local ok = pcall(table.sort, t, function(a, b) t[3] = nil return true end)"
         " return ok",
         "false"},
        {"return table.foreachi({'a', 'b'}, function(i, v) if v == 'b' then return i end end)", "2"},
        {"return table.foreach({x = 1}, function(k, v) return k .. v end)", R"~("x1")~"},
        {"return table.foreach({}, print)", ""},
    });
}

// The default order sorts arrays of numbers or strings in place; the result
// must be the one that the general algorithm gives, also for values that are
// equal but distinguishable (0 and -0) or unordered (NaN).
TEST_F(TableLibTest, DefaultOrderMatchesTheGeneralSort)
{
    // same() counts two NaNs as equal and uses the sign of 1/x to tell 0 from -0. check() sorts
    // one copy with the default order and another with an explicit "<" comparator, and compares
    // the two.
    const char* setup = "local function same(a, b)"
                        "  for i = 1, table.getn(a) do"
                        "    local x, y = a[i], b[i]"
                        "    if x ~= y and not (x ~= x and y ~= y) then return false end"
                        "    if x == 0 and 1 / x ~= 1 / y then return false end"
                        "  end"
                        "  return true"
                        " end"
                        " local function check(values)"
                        "  local a, b = {}, {}"
                        "  for i = 1, table.getn(values) do a[i] = values[i] b[i] = values[i] end"
                        "  table.sort(a) table.sort(b, function(x, y) return x < y end)"
                        "  return same(a, b)"
                        " end ";
    // Mixed zeros, NaNs among numbers, 500 values in 0..96 with many repeats, and 300 strings
    // "k0".."k22".
    const char* bodies[] = {
        "local z, nz = 0, -0 return check({3, nz, 1, z, nz, 2, z, 1, nz})",
        "local nan = 0 / 0 return check({5, nan, 1, 4, nan, 2, 3, nan, 0, 7, 6, nan})",
        "local t, x = {}, 7 for i = 1, 500 do x = x * 31 + 11 while x >= 97 do x = x - 97 end t[i] = x end"
        " return check(t)",
        "local t, x = {}, 3 for i = 1, 300 do x = x * 17 + 5 while x >= 23 do x = x - 23 end t[i] = 'k' .. x end"
        " return check(t)",
    };
    // Each body is appended to the shared setup and must return true.
    for (const char* body : bodies)
        EXPECT_EQ(luatest::RunChunkText(L, std::string(setup) + body), "true") << body;
}

}  // namespace
