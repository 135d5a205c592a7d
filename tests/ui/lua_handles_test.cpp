// Handles on Lua values: text from script values, the typed getters of a
// table handle, calling a function handle, coroutine handles, the stack guard,
// and handles that outlive their state.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lua/lua.h"
#include "lua/lua_lib.h"
#include "tests/ui/script_test_support.h"
#include "ui/lua_handles.h"

namespace {

using script_test::LogLines;
using script_test::RunLua;

// Copies the shared string's C text, so comparisons work on std::string.
std::string Text(const TSharedString& s)
{
    return std::string(s.CStr());
}

// Each test gets a fresh state with the base and table libraries and an empty stack. The state is
// closed at the end only if the test left L set.
class HandleTest : public ::testing::Test {
protected:
    HandleTest()
    {
        luaopen_base(L);
        luaopen_table(L);
        lua_settop(L, 0);
    }
    ~HandleTest() override
    {
        if (L)
            lua_close(L);
    }

    // A handle on the value of a Lua expression.
    template <class Handle> std::unique_ptr<Handle> Pin(const std::string& expression)
    {
        // The chunk is named "pin", which is why errors from functions defined here read [string
        // "pin"]:1. The handle takes the single result from the stack top; the stack checks in
        // later tests show it is gone afterwards.
        const std::string code = "return " + expression;
        luaL_loadbuffer(L, code.data(), code.size(), "pin");
        lua_pcall(L, 0, 1, 0);
        return std::make_unique<Handle>(L);
    }

    lua_State* L = lua_open();
};

// Pushes seven values and reads each one as text.
TEST_F(HandleTest, TextFromScriptValues)
{
    lua_pushstring(L, "label");
    lua_pushnumber(L, 2.5);
    lua_pushnumber(L, 42);
    lua_pushlstring(L, "ab\0cd", 5);
    lua_pushnil(L);
    lua_newtable(L);
    lua_pushboolean(L, 1);
    struct Case {
        int index;
        const char* text;
        int capacity;
    } const cases[] = {
        {1, "label", 6},
        {2, "2.5", 4},
        {3, "42", 3},
        {4, "ab", 3},
        // Values without a text form: the empty text of a null C pointer.
        {5, "", 16},
        {6, "", 16},
        {7, "", 16},
        {-7, "label", 6},
    };
    for (const Case& c : cases) {
        const TSharedString s = LuaToSharedString(L, c.index);
        EXPECT_EQ(Text(s), c.text) << "index " << c.index;
        EXPECT_EQ(s.Capacity(), c.capacity) << "index " << c.index;
    }
    // Reading text neither pops nor pushes.
    EXPECT_EQ(lua_gettop(L), 7);
}

TEST_F(HandleTest, TableGettersByNumberAndName)
{
    auto table = Pin<TLuaTable>("{ 'first', 12, '7.5', true, {1, 0.5}, {}, "
                                "name = 'box', size = '30', huge = 1e300, nan = 0/0, flag = false, "
                                "color = {0.25, 0.5, 0.75, 1}, partial = {1, 'x'}, letters = 'abc', sub = {x = 4} }");
    // Opaque black, so a colour that keeps the fallback's b and a reads as 0 and 1.
    const TColorF fallback(0.0f, 0.0f, 0.0f, 1.0f);
    struct Case {
        const char* what;
        std::string got;
        std::string expected;
    };
    auto color = [](const TColorF& c) {
        return std::to_string(c.r) + " " + std::to_string(c.g) + " " + std::to_string(c.b) + " " + std::to_string(c.a);
    };
    // Worked cases: 1e300 saturates to 2147483647, NaN gives 0 and '7.5' truncates to 7. False
    // gives the default, not 0.
    const Case cases[] = {
        {"string 1", Text(table->GetString(1, "d")), "first"},
        {"number as string", Text(table->GetString(2, "d")), "12"},
        {"boolean as string", Text(table->GetString(4, "d")), "d"},
        {"table as string", Text(table->GetString(5, "d")), "d"},
        {"missing string", Text(table->GetString(99, "d")), "d"},
        {"named string", Text(table->GetString("name", "d")), "box"},
        {"number", std::to_string(table->GetNumber(2, -1)), std::to_string(12.0)},
        {"numeric text", std::to_string(table->GetNumber(3, -1)), std::to_string(7.5)},
        {"letters", std::to_string(table->GetNumber("letters", -1)), std::to_string(-1.0)},
        {"boolean number", std::to_string(table->GetNumber(4, -1)), std::to_string(-1.0)},
        {"named int", std::to_string(table->GetInt("size", -1)), "30"},
        {"huge int", std::to_string(table->GetInt("huge", -1)), "2147483647"},
        {"nan int", std::to_string(table->GetInt("nan", -1)), "0"},
        {"truncated int", std::to_string(table->GetInt(3, -1)), "7"},
        {"missing int", std::to_string(table->GetInt("none", -1)), "-1"},
        {"false is no nil", std::to_string(table->GetInt("flag", -1)), "-1"},
        {"color", color(table->GetColor("color", fallback)), color(TColorF(0.25f, 0.5f, 0.75f, 1.0f))},
        // Components missing or not numbers keep the default's.
        {"short color", color(table->GetColor(5, fallback)), color(TColorF(1.0f, 0.5f, 0.0f, 1.0f))},
        {"partial color", color(table->GetColor("partial", fallback)), color(TColorF(1.0f, 0.0f, 0.0f, 1.0f))},
        {"empty color", color(table->GetColor(6, fallback)), color(fallback)},
        {"color not a table", color(table->GetColor("name", fallback)), color(fallback)},
        {"missing color", color(table->GetColor(99, fallback)), color(fallback)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.expected) << c.what;

    // A field holding a table gives a new handle; text or a missing field gives nullptr.
    std::unique_ptr<TLuaTable> sub = table->GetTable("sub");
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->GetInt("x", 0), 4);
    EXPECT_EQ(table->GetTable("name"), nullptr);
    EXPECT_EQ(table->GetTable(99), nullptr);
    // On success PushField leaves the value on the stack for the caller to pop. For a missing
    // field it returns false and leaves nothing, as the final stack check shows.
    EXPECT_TRUE(table->PushField(1));
    EXPECT_EQ(Text(LuaToSharedString(L, -1)), "first");
    lua_pop(L, 1);
    EXPECT_FALSE(table->PushField("none"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(HandleTest, AHandleOnAnythingButATableReadsDefaults)
{
    // Text, a number, nil and a function: every getter returns its default, and the stack stays
    // empty.
    for (const char* value : {"'text'", "12", "nil", "print"}) {
        auto table = Pin<TLuaTable>(value);
        EXPECT_EQ(Text(table->GetString(1, "d")), "d") << value;
        EXPECT_EQ(table->GetInt("len", 5), 5) << value;
        EXPECT_EQ(table->GetTable(1), nullptr) << value;
        EXPECT_FALSE(table->PushField("x")) << value;
        EXPECT_EQ(lua_gettop(L), 0) << value;
    }
}

TEST_F(HandleTest, MetamethodsApplyAndTheirErrorsReadAsMissing)
{
    LogLines log;
    // The __index function appends '!' to the key but raises an error for 'bad'. The error is
    // logged and reads as a missing field, so the default comes back.
    auto table = Pin<TLuaTable>("setmetatable({}, {__index = function(t, k) if k == 'bad' then error('no field') end "
                                "return k .. '!' end})");
    EXPECT_EQ(Text(table->GetString("good", "d")), "good!");
    EXPECT_EQ(Text(table->GetString("bad", "d")), "d");
    EXPECT_TRUE(log.Has("Lua error reading a field: [string \"pin\"]:1: no field"));
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(HandleTest, PinnedValuesSurviveCollectionAndAreReleased)
{
    auto table = Pin<TLuaTable>("{ keep = 'me' }");
    // Two full collections do not free the pinned table.
    EXPECT_EQ(RunLua(L, "collectgarbage() collectgarbage()"), "");
    EXPECT_EQ(Text(table->GetString("keep", "")), "me");
    ASSERT_TRUE(table->Push());
    // The copy in the global "seen" keeps the table reachable. A nil entry after the handle goes
    // therefore shows that the handle removed its own registry entry, not that the table was
    // collected.
    lua_pushvalue(L, -1);
    lua_setglobal(L, "seen");
    lua_pop(L, 1);
    // The registry holds the value under the handle's address until it goes.
    lua_pushlightuserdata(L, table.get());
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_istable(L, -1));
    lua_pop(L, 1);
    void* key = table.get();
    table.reset();
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);
}

TEST_F(HandleTest, FunctionCallKeepsTheStackAndSwallowsErrors)
{
    LogLines log;
    // Captures the error message that reaches _ALERT in the global "alerted" so the test can read
    // it.
    lua_register(L, "_ALERT", [](lua_State* L1) {
        lua_pushvalue(L1, -1);
        lua_setglobal(L1, "alerted");
        return 0;
    });
    EXPECT_EQ(RunLua(L, "calls = 0 function count() calls = calls + 1 return 'result' end "
                        "function fail() error('broken') end"),
              "");
    // "below" sits under the handle calls; it must still be the only stack entry afterwards.
    lua_pushstring(L, "below");
    auto count = Pin<TLuaFunction>("count");
    auto fail = Pin<TLuaFunction>("fail");
    auto notAFunction = Pin<TLuaFunction>("{}");
    // Two calls to count, one failing call and one call on a non-function. calls reaches 2 only
    // from count, and the 'result' values are not left on the stack.
    count->Call();
    count->Call();
    fail->Call();
    notAFunction->Call();
    EXPECT_EQ(script_test::Global(L, "calls"), "2");
    // The chunk name "test" is that of the RunLua chunk that defined fail.
    EXPECT_EQ(script_test::Global(L, "alerted"), "[string \"test\"]:1: broken");
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(Text(LuaToSharedString(L, 1)), "below");
}

// The guard restores the top both ways. Fifty extra values are dropped, and after settop 0 the top
// returns to 1, but that slot then reads nil because the original value was not kept.
TEST_F(HandleTest, StackGuardPutsTheTopBack)
{
    lua_pushnumber(L, 1);
    {
        TLuaStackGuard guard(L);
        for (int i = 0; i < 50; ++i)
            lua_pushnumber(L, i);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    {
        TLuaStackGuard guard(L);
        lua_settop(L, 0);
    }
    EXPECT_EQ(lua_gettop(L), 1);
    EXPECT_TRUE(lua_isnil(L, 1));
}

TEST_F(HandleTest, ThreadHandleKeepsItsCoroutineUntilItGoes)
{
    // The coroutine state differs from L, and creating it leaves L's stack empty. It survives a
    // collection while the handle lives.
    auto thread = std::make_unique<TLuaThread>(L);
    ASSERT_NE(thread->GetState(), nullptr);
    EXPECT_NE(thread->GetState(), L);
    EXPECT_TRUE(thread->IsAlive());
    EXPECT_EQ(lua_gettop(L), 0);
    lua_State* co = thread->GetState();
    EXPECT_EQ(RunLua(L, "collectgarbage()"), "");
    // Its globals are the state's.
    EXPECT_EQ(RunLua(co, "shared = 5"), "");
    EXPECT_EQ(script_test::Global(L, "shared"), "5");
    thread.reset();
    EXPECT_EQ(RunLua(L, "collectgarbage()"), "");
}

// After the state closes, the table handle falls back to defaults and the thread reports itself
// not alive.
TEST_F(HandleTest, HandlesOutliveTheirState)
{
    auto table = Pin<TLuaTable>("{ 1 }");
    auto function = Pin<TLuaFunction>("print");
    auto thread = std::make_unique<TLuaThread>(L);
    lua_close(L);
    L = nullptr;
    EXPECT_EQ(table->GetState(), nullptr);
    EXPECT_FALSE(table->Push());
    EXPECT_EQ(table->GetInt(1, 9), 9);
    EXPECT_FALSE(thread->IsAlive());
    function->Call();
    table.reset();
    function.reset();
    thread.reset();
}

}  // namespace
