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

class TableLibTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        L = lua_open();
        luaopen_base(L);
        luaopen_table(L);
        lua_settop(L, 0);
    }
    void TearDown() override { lua_close(L); }

    void RunCases(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) EXPECT_EQ(luatest::RunChunk(L, c.code), c.expected) << c.code;
    }

    lua_State* L = nullptr;
};

TEST_F(TableLibTest, SizesInsertAndRemove)
{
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
    });
}

TEST_F(TableLibTest, ConcatJoinsBytesOnly)
{
    RunCases({
        {"return table.concat({'a', 2, 'c'}, ', ')", R"~("a, 2, c")~"},
        {"return table.concat({}), table.concat({1, 2, 3, 4}, '', 2, 3)", R"~("", "23")~"},
        {"return table.concat({[2147483647] = 'last'}, ',', 2147483647, 2147483647)", R"~("last")~"},
        {"return pcall(table.concat, {1, {}})", R"~(false, "bad argument #1 to `?' (table contains non-strings)")~"},
        {"return pcall(table.concat, {'a', L\"b\"})", R"~(false, "bad argument #1 to `?' (table contains non-strings)")~"},
        {"return pcall(table.concat, {'a'}, L\"-\")", R"~(false, "bad argument #2 to `?' (string expected, got wstring)")~"},
    });
    // Long results pass through several buffer flushes.
    RunCases({{"local t = {} for i = 1, 2000 do t[i] = 'abcdef' end local s = table.concat(t, '.') "
               "local e = '' for i = 1, 2000 do e = e .. 'abcdef' if i < 2000 then e = e .. '.' end end "
               "return s == e, table.getn(t)",
               "true, 2000"}});
}

TEST_F(TableLibTest, SortAndIteration)
{
    RunCases({
        {"local t = {5, 3, 8, 1, 9, 2, 7, 4, 6, 0} table.sort(t) return table.concat(t, ',')", R"~("0,1,2,3,4,5,6,7,8,9")~"},
        {"local t = {'pear', 'fig', 'apple'} table.sort(t, function(a, b) return a > b end) return table.concat(t, ' ')",
         R"~("pear fig apple")~"},
        {"local t, x = {}, 1 for i = 1, 1000 do x = x * 13 + 7 while x >= 1000 do x = x - 1000 end t[i] = x end "
         "table.sort(t) for i = 2, 1000 do if t[i - 1] > t[i] then return false end end return true",
         "true"},
        {"return pcall(table.sort, {3, 2, 1, 4, 5, 6, 7, 8}, function() return true end)",
         R"~(false, "invalid order function for sorting")~"},
        {"return pcall(table.sort, {1, 'x', 2})", "false, \"attempt to compare string with number\""},
        {"return pcall(table.sort, {}, 1)", R"~(false, "bad argument #2 to `?' (function expected, got number)")~"},
        {"return table.foreachi({'a', 'b'}, function(i, v) if v == 'b' then return i end end)", "2"},
        {"return table.foreach({x = 1}, function(k, v) return k .. v end)", R"~("x1")~"},
        {"return table.foreach({}, print)", ""},
    });
}

} // namespace
