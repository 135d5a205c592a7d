// Window styles read out of Lua tables: where an attribute is found (the
// window's table, the default style, that style's parents), the chain's
// bound, metamethods, and how each getter converts what it finds. Every row
// also checks that the Lua stack is left as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/lua.h"
#include "lua/lua_lib.h"
#include "tests/ui/script_test_support.h"
#include "ui/lua_handles.h"
#include "ui/window_style.h"

namespace {

using script_test::LogLines;
using script_test::RunLua;

class WindowStyleTest : public ::testing::Test {
protected:
    WindowStyleTest()
    {
        luaopen_base(L);
        luaopen_table(L);
        luaopen_string(L);
        // The stack is emptied after the libraries load so that the sentinel pushed next is its
        // only value. Every row checks for a height of 1, and a getter that popped too much would
        // take the sentinel.
        lua_settop(L, 0);
        lua_pushstring(L, "sentinel");
    }
    ~WindowStyleTest() override { lua_close(L); }

    // Sets the window table and the default style, and pins the window table.
    std::unique_ptr<TLuaTable> Style(const std::string& window, const std::string& defaultStyle)
    {
        // Sets both globals the lookup reads: the window's own table and the default style.
        EXPECT_EQ(RunLua(L, "window = " + window + "\ngCurrentDefaultStyle = " + defaultStyle), "");
        lua_getglobal(L, "window");
        // The handle takes the table from the top of the stack, which is why the stack is back to
        // the sentinel alone afterwards.
        return std::make_unique<TLuaTable>(L);
    }

    lua_State* L = lua_open();
};

TEST_F(WindowStyleTest, LookupOrder)
{
    // A chain of n styles: the default style and n - 1 parents, the last of
    // which has the attribute.
    auto chain = [](int n) {
        // For n = 3 this builds {parent = {parent = {font = 'far'}}}, so the value sits in the
        // n-th style counted from the default.
        return "(function() local s = {font = 'far'} for i = 2, " + std::to_string(n) +
               " do s = {parent = s} end return s end)()";
    };
    struct Case {
        const char* what;
        std::string window;
        std::string defaultStyle;
        const char* expected;
    } const cases[] = {
        {"own value first", "{font = 'own'}", "{font = 'default'}", "own"},
        {"default style", "{}", "{font = 'default'}", "default"},
        {"default's parent", "{}", "{parent = {font = 'parent'}}", "parent"},
        {"default's grandparent", "{}", "{parent = {parent = {font = 'grand'}}}", "grand"},
        {"own parent ignored", "{parent = {font = 'ignored'}}", "{}", "none"},
        {"own parent ignored, default used", "{parent = {font = 'ignored'}}", "{font = 'default'}", "default"},
        {"default not a table", "{}", "'style'", "none"},
        {"no default", "{}", "nil", "none"},
        {"default's parent not a table", "{}", "{parent = 'style'}", "none"},
        {"cycle", "{}", "(function() local a, b = {}, {} a.parent = b b.parent = a return a end)()", "none"},
        {"cycle with the value", "{}",
         "(function() local a, b = {}, {font = 'b'} a.parent = b b.parent = a return a end)()", "b"},
        {"32 styles", "{}", chain(32), "far"},
        {"33 styles", "{}", chain(33), "none"},
        {"__index of the window", "setmetatable({}, {__index = {font = 'meta'}})", "{font = 'default'}", "meta"},
        {"failing __index", "setmetatable({}, {__index = function() error('bad') end})", "{font = 'default'}",
         "default"},
        {"__index of a parent", "{}", "{parent = setmetatable({}, {__index = function(t, k) return k end})}", "font"},
    };
    // The rows show the window's own table is searched first, and its own parent key is never
    // followed. Then come the default style and that style's parents. Both cycles end, and a chain
    // of 32 styles is searched while 33 is not. A failing __index on the window falls through to
    // the default.
    for (const Case& c : cases) {
        auto table = Style(c.window, c.defaultStyle);
        const TWindowStyle style(table.get());
        EXPECT_EQ(std::string(style.GetString("font", "none").CStr()), c.expected) << c.what;
        EXPECT_EQ(lua_gettop(L), 1) << c.what;
    }
}

TEST_F(WindowStyleTest, LookupLeavesTheFoundValueAboveTheTable)
{
    auto table = Style("{}", "{parent = {size = 3}}");
    table->Push();
    // The found value from the default style's parent is pushed above the table, giving the
    // sentinel, table, value height of 3.
    ASSERT_TRUE(TWindowStyle::Lookup(L, "size", true));
    EXPECT_EQ(lua_gettop(L), 3);
    EXPECT_EQ(lua_tonumber(L, -1), 3);
    EXPECT_TRUE(lua_istable(L, -2));
    lua_pop(L, 1);
    // With false, the same key is not found, since it lives only in the default style's parent.
    // That and the missing key push nothing, leaving the height at 2.
    EXPECT_FALSE(TWindowStyle::Lookup(L, "size", false));
    EXPECT_FALSE(TWindowStyle::Lookup(L, "none", true));
    EXPECT_EQ(lua_gettop(L), 2);
}

TEST_F(WindowStyleTest, GettersConvertWhatTheyFind)
{
    LogLines log;
    // Each value feeds a conversion row below; 'inherited' exists only in the default style.
    auto table = Style("{ number = 12.75, text = '12', letters = 'abc', zero = 0, one = 1, no = false, "
                       "list = {255, 0, 0}, sub = {x = 1}, act = function() hit = true end, negative = -7.9, "
                       "huge = 1e300 }",
                       "{ inherited = 5 }");
    const TWindowStyle style(table.get());
    const TColorF fallback(0.1f, 0.2f, 0.3f, 0.4f);
    auto color = [](const TColorF& c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    };
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
    } const cases[] = {
        {"number", std::to_string(style.GetNumber("number", -1)), std::to_string(12.75)},
        {"numeric text", std::to_string(style.GetNumber("text", -1)), std::to_string(12.0)},
        // Found but not numeric: 0, not the default.
        {"letters", std::to_string(style.GetNumber("letters", -1)), std::to_string(0.0)},
        {"missing number", std::to_string(style.GetNumber("none", -1)), std::to_string(-1.0)},
        {"inherited number", std::to_string(style.GetNumber("inherited", -1)), std::to_string(5.0)},
        {"int truncated", std::to_string(style.GetInt("negative", 0)), "-7"},
        {"int saturated", std::to_string(style.GetInt("huge", 0)), "2147483647"},
        {"text", style.GetString("letters", "d").CStr(), "abc"},
        {"number as text", style.GetString("one", "d").CStr(), "1"},
        {"table as text", style.GetString("sub", "d").CStr(), ""},
        {"missing text", style.GetString("none", "d").CStr(), "d"},
        {"bool 0", std::to_string(style.GetBool("zero", true)), "0"},
        {"bool 1", std::to_string(style.GetBool("one", false)), "1"},
        {"bool false", std::to_string(style.GetBool("no", true)), "0"},
        {"bool text", std::to_string(style.GetBool("letters", true)), "0"},
        {"bool table", std::to_string(style.GetBool("sub", true)), "0"},
        {"bool missing", std::to_string(style.GetBool("none", true)), "1"},
        // Colours as they stand, no scaling, missing components 0.
        {"color", color(style.GetColor("list", fallback)), color(TColorF(255.0f, 0.0f, 0.0f, 0.0f))},
        {"color of a number", color(style.GetColor("number", fallback)), color(fallback)},
        {"missing color", color(style.GetColor("none", fallback)), color(fallback)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
        EXPECT_EQ(lua_gettop(L), 1) << c.what;
    }
    // The second line names type 5, the table held in 'sub'.
    EXPECT_TRUE(log.Has("PopBool used on lua string abc"));
    EXPECT_TRUE(log.Has("PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"));

    // Returns a new handle for a table value and nullptr for anything else or a missing key.
    std::unique_ptr<TLuaTable> sub = style.GetTable("sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetInt("x", 0), 1);
    EXPECT_EQ(style.GetTable("letters"), nullptr);
    EXPECT_EQ(style.GetTable("none"), nullptr);
    std::unique_ptr<TLuaFunction> act = style.GetFunction("act");
    ASSERT_NE(act, nullptr);
    // Calling the handle runs the Lua function, which sets the global hit.
    act->Call();
    EXPECT_EQ(script_test::Global(L, "hit"), "true");
    EXPECT_EQ(style.GetFunction("sub"), nullptr);
    EXPECT_EQ(style.GetFunction("none"), nullptr);
    EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(WindowStyleTest, StyleWithoutATableAnswersDefaults)
{
    // A style with no table answers every getter with its default.
    const TWindowStyle none(nullptr);
    EXPECT_EQ(none.GetInt("x", 4), 4);
    EXPECT_EQ(std::string(none.GetString("name", "d").CStr()), "d");
    EXPECT_EQ(none.GetTable("x"), nullptr);

    // A style whose table has gone with its state.
    auto table = Style("{x = 1}", "nil");
    const TWindowStyle style(table.get());
    // The style's table belonged to the closed state, so the getter falls back to its default. The
    // new state is the one the destructor closes.
    lua_close(L);
    L = lua_open();
    EXPECT_EQ(style.GetInt("x", 4), 4);
}

}  // namespace
