// The embedding interface as a table of calls and their effects: what each
// call returns and what the stack holds afterwards. Then the behaviours that
// need more than one step: pushing without lua_checkstack, per-type
// metatables, boxed pointers and the collector, threads.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "lua/lua.h"
#include "lua/lua_state.h"
#include "tests/lua/lua_api_support.h"
#include "tests/lua/lua_run_support.h"

using namespace luatest;

namespace {

// Runs a chunk and pushes its first result.
void PushEval(lua_State* L, const char* source)
{
    // The reader gives the whole source on its first call and clears the pointer, so the next call
    // returns null with size 0 and the chunk ends. ASSERT_EQ returns from this void helper on a
    // load failure, so the pcall below only runs on a loaded chunk.
    ASSERT_EQ(lua_load(L, [](lua_State*, void* ud, size_t* size) -> const char* {
                  const char** text = static_cast<const char**>(ud);
                  const char* block = *text;
                  *size = block != nullptr ? std::strlen(block) : 0;
                  *text = nullptr;
                  return block;
              }, &source, "=api"),
              0);
    // Asking for one result keeps only the chunk's first value, or nil if it returns none. On
    // failure the error message is at the top and goes into the assertion text.
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
}

// Uses the same "%.14g" format as DescribeAt, so numbers read back here match the stack text. For
// example, 12.5 gives "12.5" and 16 gives "16".
std::string Num(lua_Number n)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.14g", n);
    return buf;
}

// Turns a pointer into "null" or "ptr", so expected strings never depend on addresses.
std::string Ptr(const void* p) { return p == nullptr ? "null" : "ptr"; }

// Narrows each unit with a plain cast, which only reads right for ASCII. It stops at the first
// zero unit. A null pointer gives "null", and the cases use that to tell a refused conversion
// apart from an empty string.
std::string WText(const lua_WChar* w)
{
    if (w == nullptr) return "null";
    std::string out;
    for (; *w != 0; w++) out += static_cast<char>(*w);
    return out;
}

// Pushes upvalue 2 before upvalue 1, then the type of a third upvalue the closure does not have.
// With two upvalues "first" and "second", the results are "second", "first", -1, and -1 is the
// no-value type.
int TwoUpvalues(lua_State* L)
{
    lua_pushvalue(L, lua_upvalueindex(2));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushnumber(L, lua_type(L, lua_upvalueindex(3)));
    return 3;
}

// Pushes 100 values without calling lua_checkstack, so it shows how much room a native call gets
// without asking.
int PushHundred(lua_State* L)
{
    for (int i = 1; i <= 100; i++) lua_pushnumber(L, i);
    return 100;
}

// lua_pushupvalues pushes every upvalue of the running closure and returns their count. That count
// becomes the number of results, so two upvalues 1 and 2 come back as "1, 2".
int PushUpvalues(lua_State* L)
{
    return lua_pushupvalues(L);
}

// Each case runs on an empty stack. It is checked twice: the text its call returns against result,
// and StackText afterwards against stack.
struct ApiCase {
    const char* what;
    std::function<std::string(lua_State*)> call;  // the result as text
    const char* result;
    const char* stack;  // the stack afterwards
};

// Registers the OpenApiTestLibrary natives as globals, replacing any globals of the same names. It
// then empties the stack, so every test starts at index 1.
class ApiTest : public LuaRunTest {
protected:
    void SetUp() override
    {
        LuaRunTest::SetUp();
        OpenApiTestLibrary(L);
        lua_settop(L, 0);
    }
};

TEST_F(ApiTest, CallsAndEffects)
{
    // A static local lets the captureless lambdas below take its address, and the address stays
    // the same for every case.
    static int object = 0;
    const ApiCase cases[] = {
        // Registry slots as indices.
        {"registry key index", [](lua_State* L) {
             // The expected stack shows that the pseudo-index -40001 reaches registry slot 1, just
             // as lua_registrykeyindex(1) does. Type 4 is the string type, as the tostring case's
             // "3 4" also shows.
             lua_pushstring(L, "x");
             lua_rawseti(L, LUA_REGISTRYINDEX, 1);
             lua_pushvalue(L, -40001);
             return std::to_string(lua_type(L, lua_registrykeyindex(1)));
         }, "4", "\"x\""},
        {"absent registry key", [](lua_State* L) {
             // An empty registry slot pushes nil, and its type reads 0.
             lua_pushvalue(L, -40002);
             return std::to_string(lua_type(L, -40002));
         }, "0", "nil"},
        {"table at a registry key", [](lua_State* L) {
             PushEval(L, "return {a = 'found'}");
             // Once the table sits in registry slot 3, lua_registrykeyindex(3) and -40003 both act
             // as a table index for get and set. The 5 written through one is read back through
             // the other.
             lua_rawseti(L, LUA_REGISTRYINDEX, 3);
             lua_pushstring(L, "a");
             lua_gettable(L, lua_registrykeyindex(3));
             lua_pushnumber(L, 5);
             lua_rawseti(L, lua_registrykeyindex(3), 1);
             lua_rawgeti(L, -40003, 1);
             return std::string();
         }, "", "\"found\", 5"},
        {"globals and registry", [](lua_State* L) {
             lua_pushvalue(L, LUA_GLOBALSINDEX);
             lua_pushvalue(L, LUA_REGISTRYINDEX);
             // The globals and the registry are different tables, so the raw comparison gives 0.
             return std::to_string(lua_rawequal(L, -1, -2));
         }, "0", "table, table"},
        // Wide strings.
        {"wide string is a string but has no bytes", [](lua_State* L) {
             // A wide string passes lua_isstring, yet lua_tostring refuses it with null.
             // lua_strlen counts its units: 3 here.
             lua_pushwstring(L, reinterpret_cast<const lua_WChar*>(u"abc"));
             return std::to_string(lua_isstring(L, 1)) + " " + Ptr(lua_tostring(L, 1)) + " " +
                    std::to_string(lua_strlen(L, 1));
         }, "1 null 3", "L\"abc\""},
        {"towstring of a number converts in place", [](lua_State* L) {
             // The number's slot is turned into a wide string: the stack shows L"12.5" and its
             // type reads 9.
             lua_pushnumber(L, 12.5);
             std::string units = WText(lua_towstring(L, 1));
             return units + " " + std::to_string(lua_type(L, 1));
         }, "12.5 9", "L\"12.5\""},
        {"towstring of other values", [](lua_State* L) {
             lua_pushstring(L, "n");
             lua_newtable(L);
             lua_pushnil(L);
             // Only numbers and wide strings convert. A narrow string, a table, nil and index 4,
             // which lies beyond the top, all give null and leave the stack as it was.
             return WText(lua_towstring(L, 1)) + WText(lua_towstring(L, 2)) + WText(lua_towstring(L, 3)) +
                    WText(lua_towstring(L, 4));
         }, "nullnullnullnull", "\"n\", table, nil"},
        {"wide pushes", [](lua_State* L) {
             // A null pointer pushes nil. A counted push keeps the embedded zero unit, and a null
             // with length 0 gives an empty wide string.
             lua_pushwstring(L, nullptr);
             const lua_WChar units[] = {'a', 0, 'b'};
             lua_pushlwstring(L, units, 3);
             lua_pushlwstring(L, nullptr, 0);
             return std::to_string(lua_strlen(L, 2));
         }, "3", "nil, L\"a\\x{0}b\", L\"\""},
        // Strings and numbers.
        {"tostring converts a number in place", [](lua_State* L) {
             lua_pushnumber(L, 3);
             std::string s = lua_tostring(L, 1);
             return s + " " + std::to_string(lua_type(L, 1));
         }, "3 4", "\"3\""},
        {"strlen", [](lua_State* L) {
             lua_pushlstring(L, "a\0b", 3);
             lua_pushnumber(L, 100);
             lua_newtable(L);
             // The embedded zero counts, so "a\0b" has length 3. The number 100 is converted in
             // place to "100", which the stack keeps after index 1 is removed. A table's length is
             // 0.
             std::string r = std::to_string(lua_strlen(L, 1)) + " " + std::to_string(lua_strlen(L, 2)) + " " +
                             std::to_string(lua_strlen(L, 3));
             lua_remove(L, 1);
             return r;
         }, "3 3 0", "\"100\", table"},
        {"pushstring of null", [](lua_State* L) {
             lua_pushstring(L, nullptr);
             lua_pushstring(L, "");
             return std::string();
         }, "", "nil, \"\""},
        {"number tests", [](lua_State* L) {
             // Traced through the concatenation: " 12 " is a number (1, "12") despite its spaces,
             // and the narrow "0x10" is not (0, "0"). The wide "0x10" still converts to 16, which
             // gives "112 00 16".
             lua_pushstring(L, " 12 ");
             lua_pushstring(L, "0x10");
             lua_pushwstring(L, reinterpret_cast<const lua_WChar*>(u"0x10"));
             return std::to_string(lua_isnumber(L, 1)) + Num(lua_tonumber(L, 1)) + " " +
                    std::to_string(lua_isnumber(L, 2)) + Num(lua_tonumber(L, 2)) + " " + Num(lua_tonumber(L, 3));
         }, "112 00 16", "\" 12 \", \"0x10\", L\"0x10\""},
        {"pushfstring", [](lua_State* L) {
             // The formatted string is both returned and left on the stack. %f of 2.5 prints
             // "2.5".
             return std::string(lua_pushfstring(L, "%d %s %f %c %%", 7, "x", 2.5, 'c'));
         }, "7 x 2.5 c %", "\"7 x 2.5 c %\""},
        {"concat", [](lua_State* L) {
             lua_pushstring(L, "a");
             lua_pushnumber(L, 1);
             lua_pushstring(L, "b");
             // Three values join into "a1b". A count of 0 pushes an empty string, a wide string
             // with a number gives a wide result, and a count of 1 leaves the top value unchanged.
             lua_concat(L, 3);
             lua_concat(L, 0);
             lua_pushwstring(L, reinterpret_cast<const lua_WChar*>(u"w"));
             lua_pushnumber(L, 2);
             lua_concat(L, 2);
             lua_concat(L, 1);
             return std::string();
         }, "", "\"a1b\", \"\", L\"w2\""},
        // Types and tests.
        {"type names", [](lua_State* L) {
             // Both userdata kinds share one name, and a missing value is "no value". The stack
             // stays empty.
             return std::string(lua_typename(L, LUA_TNONE)) + "," + lua_typename(L, LUA_TLIGHTUSERDATA) + "," +
                    lua_typename(L, LUA_TUSERDATA) + "," + lua_typename(L, LUA_TWSTRING);
         }, "no value,userdata,userdata,wstring", ""},
        {"indices beyond the top name no value", [](lua_State* L) {
             lua_pushnumber(L, 1);
             // Index 5 lies beyond the top of a one-value stack, so every query on it gives no
             // value, 0 or null.
             return std::to_string(lua_type(L, 5)) + " " + std::to_string(lua_isstring(L, 5)) + " " +
                    Ptr(lua_tostring(L, 5)) + " " + std::to_string(lua_rawequal(L, 1, 5)) + " " +
                    std::to_string(lua_toboolean(L, 5)) + " " + Ptr(lua_touserdata(L, 5));
         }, "-1 0 null 0 0 null", "1"},
        {"equality and order", [](lua_State* L) {
             // Indices 1 and 2 hold the same table with __eq and __lt. Index 3 gets a table whose
             // metatable has no __eq, because the undefined global makes the first operand true.
             // So 1 and 3 are unequal, and index 9 compares as unequal.
             PushEval(L, "local mt = {__eq = function() return true end, __lt = function() return true end}"
                         " return setmetatable({}, mt)");
             lua_pushvalue(L, 1);
             lua_insert(L, 1);
             PushEval(L, "return getmetatable_ == nil and setmetatable({}, {})");
             return std::to_string(lua_rawequal(L, 1, 2)) + std::to_string(lua_equal(L, 1, 2)) +
                    std::to_string(lua_lessthan(L, 1, 2)) + std::to_string(lua_equal(L, 1, 3)) +
                    std::to_string(lua_equal(L, 1, 9));
         }, "11100", "table, table, table"},
        {"native functions", [](lua_State* L) {
             lua_pushcfunction(L, PushHundred);
             PushEval(L, "return function() end");
             // A Lua function is not native, and lua_tocfunction gives null for it. For the native
             // one it gives back the registered pointer.
             return std::to_string(lua_iscfunction(L, 1)) + std::to_string(lua_iscfunction(L, 2)) +
                    (lua_tocfunction(L, 1) == PushHundred ? "same" : "other") + Ptr(lua_tocfunction(L, 2) ? L : nullptr);
         }, "10samenull", "function, function"},
        // Userdata.
        {"boxed pointer and plain blocks", [](lua_State* L) {
             // lua_touserdata and lua_topointer of a boxed pointer give the boxed object itself,
             // not the box. The internal record of index 3, the 5-byte block, is read through
             // L->base, and the case expects its length field as 6.
             lua_pushboxedpointer(L, &object);
             void* block8 = lua_newuserdata(L, 8);
             void* block5 = lua_newuserdata(L, 5);
             lua_pushlightuserdata(L, &object);
             std::string r = std::string(lua_touserdata(L, 1) == &object ? "boxed " : "? ") +
                             (lua_touserdata(L, 2) == block8 ? "block " : "? ") +
                             (lua_touserdata(L, 3) == block5 ? "block " : "? ") +
                             (lua_touserdata(L, 4) == &object ? "light " : "? ") +
                             (lua_topointer(L, 1) == &object ? "same" : "?");
             Udata* u = uvalue(L->base + 2);
             return r + " " + std::to_string(u->len);
         }, "boxed block block light same 6", "userdata, userdata, userdata, userdata"},
        {"boxpointer helpers", [](lua_State* L) {
             lua_boxpointer(L, &object);
             // Boxing and unboxing give back the same address, leaving the box on the stack.
             return std::string(lua_unboxpointer(L, 1) == &object ? "same" : "?");
         }, "same", "userdata"},
        // Table element counts.
        {"tablecount", [](lua_State* L) {
             // Per the expected counts, a numeric n is used with fractions cut, so 3.9 gives 3. An
             // n of 1e20 clamps to 2147483647. A negative, infinite or NaN n falls back to the
             // elements, so {n = -1, 5, 6} gives 2. Otherwise the largest integral key is used,
             // [2.5] gives 2, and a non-table gives 0.
             const char* tables[] = {
                 "return {n = 7}", "return {1, 2, nil, [10] = true}", "return {[2.5] = 1}", "return {}",
                 "return {n = -1, 5, 6}", "return {n = 1/0, 1}", "return {n = 0/0}", "return {n = 1e20}",
                 "return {n = 3.9}", "return {[3e9] = 1, [-4] = 1, [0.5] = 1, 7}", "return {[2147483647.5] = 1}",
                 "return {n = 'x', 1, 2}", "return 5",
             };
             std::string out;
             for (const char* t : tables) {
                 PushEval(L, t);
                 out += std::to_string(lua_tablecount(L, -1)) + " ";
                 lua_pop(L, 1);
             }
             return out;
         }, "7 10 2 0 2 1 0 2147483647 3 1 2147483647 2 0 ", ""},
        // Metatables.
        {"getmetatable reports the per-type tables", [](lua_State* L) {
             lua_newtable(L);
             // A fresh table reports the per-type table for tables as its metatable. nil reports
             // none and pushes nothing, while a number reports one and pushes it; that is the "1,
             // table" on the stack.
             int r1 = lua_getmetatable(L, 1);
             lua_pushtypemetatable(L, LUA_TTABLE);
             std::string same = lua_rawequal(L, 2, 3) ? "shared" : "?";
             lua_settop(L, 0);
             lua_pushnil(L);
             int r2 = lua_getmetatable(L, 1);
             lua_pushnumber(L, 1);
             int r3 = lua_getmetatable(L, 2);
             return std::to_string(r1) + same + std::to_string(r2) + std::to_string(r3);
         }, "1shared01", "nil, 1, table"},
        {"setmetatable", [](lua_State* L) {
             lua_newtable(L);
             lua_pushnil(L);  // the default metatable
             // Setting nil on a table returns 1. Setting a metatable on a number returns 0, yet
             // the offered table is still popped, leaving three values.
             int r1 = lua_setmetatable(L, 1);
             lua_getmetatable(L, 1);
             lua_pushnumber(L, 1);
             lua_newtable(L);
             int r2 = lua_setmetatable(L, 3);
             return std::to_string(r1) + std::to_string(r2) + std::to_string(lua_rawequal(L, 1, 2));
         }, "100", "table, table, 1"},
        // Environments.
        {"function environments", [](lua_State* L) {
             PushEval(L, "return function() return x end");
             lua_newtable(L);
             lua_pushstring(L, "x");
             lua_pushstring(L, "own");
             lua_rawset(L, -3);
             // lua_setfenv changes a Lua function's environment but returns 0 for a native one,
             // whose environment stays the globals. Calling the Lua function then reads x from its
             // own table and gives "own".
             int r1 = lua_setfenv(L, 1);
             lua_pushcfunction(L, PushHundred);
             lua_newtable(L);
             int r2 = lua_setfenv(L, 2);
             lua_getfenv(L, 2);
             lua_pushvalue(L, LUA_GLOBALSINDEX);
             int same = lua_rawequal(L, -1, -2);
             lua_settop(L, 1);
             lua_call(L, 0, 1);
             return std::to_string(r1) + std::to_string(r2) + std::to_string(same);
         }, "101", "\"own\""},
        // Stack manipulation.
        {"settop insert remove replace", [](lua_State* L) {
             for (int i = 1; i <= 5; i++) lua_pushnumber(L, i);
             lua_insert(L, 2);   // 1 5 2 3 4
             lua_remove(L, -2);  // 1 5 2 4
             lua_pushstring(L, "r");
             lua_replace(L, 1);  // r 5 2 4
             lua_settop(L, 6);   // r 5 2 4 nil nil
             lua_settop(L, -2);  // r 5 2 4 nil
             lua_pop(L, 1);
             return std::to_string(lua_gettop(L));
         }, "4", "\"r\", 5, 2, 4"},
        {"checkstack", [](lua_State* L) {
             // The successful request is checked through the call frame's internal top, which must
             // now leave 100 free slots. A request of 3000 is expected to be refused with 0.
             int ok = lua_checkstack(L, 100);
             bool raised = L->ci->top >= L->top + 100;
             int refused = lua_checkstack(L, 3000);
             return std::to_string(ok) + (raised ? "raised" : "?") + std::to_string(refused);
         }, "1raised0", ""},
        {"next", [](lua_State* L) {
             PushEval(L, "return {k = 'v'}");
             lua_pushnil(L);
             // The first lua_next pushes the only key and value. Once the value is popped, the
             // call from key "k" finds no more entries, pops the key and returns 0, leaving just
             // the table.
             int more = lua_next(L, 1);
             std::string seen = StackText(L, 2);
             lua_pop(L, 1);
             int after = lua_next(L, 1);
             return std::to_string(more) + seen + std::to_string(after);
         }, "1\"k\", \"v\"0", "table"},
        {"raw access ignores metamethods", [](lua_State* L) {
             PushEval(L, "return setmetatable({}, {__index = function() return 'meta' end, "
                         "__newindex = function() error('no') end})");
             lua_pushstring(L, "k");
             lua_pushstring(L, "v");
             // The raw set skips __newindex, which would raise. The raw get finds "v", the plain
             // get of a missing key goes through __index to "meta", and lua_rawgeti ignores
             // __index and gives nil.
             lua_rawset(L, 1);
             lua_pushstring(L, "k");
             lua_rawget(L, 1);
             lua_pushstring(L, "other");
             lua_gettable(L, 1);
             lua_rawgeti(L, 1, 1);
             return std::string();
         }, "", "table, \"v\", \"meta\", nil"},
        // Native closures and upvalues.
        {"upvalue indices", [](lua_State* L) {
             lua_pushstring(L, "first");
             lua_pushstring(L, "second");
             lua_pushcclosure(L, TwoUpvalues, 2);
             lua_call(L, 0, LUA_MULTRET);
             return std::string();
         }, "", "\"second\", \"first\", -1"},
        {"pushupvalues", [](lua_State* L) {
             lua_pushnumber(L, 1);
             lua_pushnumber(L, 2);
             lua_pushcclosure(L, PushUpvalues, 2);
             lua_call(L, 0, LUA_MULTRET);
             return std::string();
         }, "", "1, 2"},
        // Calls.
        {"pcall with an error handler", [](lua_State* L) {
             // The handler sits at index 1. error here is NativeError from OpenApiTestLibrary,
             // which raises the message as it is, so the handler gets "bad arg" with no position
             // in front. Status 1 is expected, and the handled message stays above the handler.
             PushEval(L, "return function(m) return 'handled: ' .. m end");
             PushEval(L, "return function(a) error('bad ' .. a) end");
             lua_pushstring(L, "arg");
             return std::to_string(lua_pcall(L, 1, 0, 1));
         }, "1", "function, \"handled: bad arg\""},
        {"load without a name", [](lua_State* L) {
             const char* text = "return +";
             // Without a chunk name, the syntax error names the chunk "?". Status 3 is expected,
             // and the message is left on the stack.
             int status = lua_load(L, [](lua_State*, void* ud, size_t* size) -> const char* {
                 const char** t = static_cast<const char**>(ud);
                 const char* b = *t;
                 *size = b != nullptr ? std::strlen(b) : 0;
                 *t = nullptr;
                 return b;
             }, &text, nullptr);
             return std::to_string(status);
         }, "3", "\"[string \"?\"]:1: unexpected symbol near `+'\""},
        {"version", [](lua_State*) { return std::string(lua_version()); }, "Lua 5.0.2", ""},
        // The collector.
        {"collector threshold", [](lua_State* L) {
             // The threshold is expected to read back as 4194303. After the threshold is set to 0,
             // the collector has run, and both the new threshold and the byte count must be
             // positive.
             lua_setgcthreshold(L, 4194304);
             int never = lua_getgcthreshold(L);
             lua_setgcthreshold(L, 0);  // collects at once
             int after = lua_getgcthreshold(L);
             return std::to_string(never) + " " + (after > 0 && lua_getgccount(L) > 0 ? "collected" : "?");
         }, "4194303 collected", ""},
    };
    // A failing case is reported by its what text, and the loop goes on, so every case runs. The
    // stack is emptied after the loop so nothing carries on past this test.
    for (const ApiCase& c : cases) {
        lua_settop(L, 0);
        std::string result = c.call(L);
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(StackText(L), c.stack) << c.what;
    }
    lua_settop(L, 0);
}

TEST_F(ApiTest, PushingNeedsNoCheckstack)
{
    // From a native function that never asked for room.
    lua_pushcfunction(L, PushHundred);
    // With LUA_MULTRET, all 100 values come back. A table constructor in a script collects them
    // all too, so t[100] is 100 and t[101] is nil.
    lua_call(L, 0, LUA_MULTRET);
    EXPECT_EQ(lua_gettop(L), 100);
    EXPECT_EQ(lua_tonumber(L, 100), 100);
    lua_settop(L, 0);
    lua_register(L, "hundred", PushHundred);
    EXPECT_EQ(Eval("local t = {hundred()} return t[1], t[100], t[101]"), "1, 100, nil");
    // From the program, with every kind of push.
    lua_settop(L, 0);
    // 3000 pushes from the program with no lua_checkstack. Case 4 copies index 1, which holds the
    // number 0. Index 2995 holds i = 2994, and since 2994 % 6 is 0 it is the number 2994.
    for (int i = 0; i < 3000; i++) {
        switch (i % 6) {
        case 0: lua_pushnumber(L, i); break;
        case 1: lua_pushstring(L, "s"); break;
        case 2: lua_pushboolean(L, 1); break;
        case 3: lua_pushnil(L); break;
        case 4: lua_pushvalue(L, 1); break;
        default: lua_newtable(L); break;
        }
    }
    EXPECT_EQ(lua_gettop(L), 3000);
    EXPECT_EQ(lua_tonumber(L, 2995), 2994);
    lua_settop(L, 0);
}

TEST_F(ApiTest, RawHoldsLooksEveryEntryUpWithoutMetamethods)
{
    const struct {
        const char* table;
        const char* entries;
        int holds;
    } cases[] = {
        {"return {}", "return {}", 1},
        {"return {1, 2, a = 'x'}", "return {}", 1},
        {"return {1, 2, a = 'x', b = true}", "return {2, a = 'x'}", 0},  // [1] is 1, not 2
        {"return {1, 2, a = 'x', b = true}", "return {[2] = 2, b = true}", 1},
        {"return {[1] = 'one', [2] = 'two'}", "return {'one', 'two'}", 1},  // hash part against array part
        {"return {'one', 'two'}", "return {[1] = 'one', [2] = 'two'}", 1},
        {"return {a = 'x'}", "return {a = 'y'}", 0},
        {"return {a = 'x'}", "return {b = 'x'}", 0},
        {"return {a = {}}", "return {a = {}}", 0},  // another table, however alike
        {"shared = {} return {a = shared, [shared] = 1}", "return {a = shared, [shared] = 1}", 1},
        {"return {[0.5] = 1, [false] = 2}", "return {[0.5] = 1, [false] = 2}", 1},
        {"return setmetatable({}, {__index = function() return 'x' end})", "return {a = 'x'}", 0},
        {"return {a = 1}", "return 'a'", 0},
        {"return 'a'", "return {}", 0},
    };
    // A table must hold every entry of the second value under raw lookup, with tables compared by
    // identity. The array and hash parts count alike, and __index is never consulted. The first
    // chunk creates the global shared, so it runs before the second chunk reuses it. A non-table
    // on either side gives 0, and the stack keeps both values.
    for (const auto& c : cases) {
        PushEval(L, c.table);
        PushEval(L, c.entries);
        EXPECT_EQ(lua_rawholds(L, 1, 2), c.holds) << c.table << " / " << c.entries;
        EXPECT_EQ(lua_gettop(L), 2);
        lua_settop(L, 0);
    }
}

TEST_F(ApiTest, PerTypeMetatables)
{
    // A new table for numbers is seen by every number at once: a number's
    // fields are the fields of its type's table.
    PushEval(L, "return {key = 'from the type table'}");
    // lua_settypemetatable pops the table, and it then serves every number.
    lua_settypemetatable(L, LUA_TNUMBER);
    EXPECT_EQ(Eval("local n = 5 return n.key"), "\"from the type table\"");
    // Values that are not tables are popped and ignored.
    lua_pushnumber(L, 1);
    // A value that is not a table is popped too, and the earlier table stays in force.
    lua_settypemetatable(L, LUA_TNUMBER);
    EXPECT_EQ(lua_gettop(L), 0);
    EXPECT_EQ(Eval("local n = 5 return n.key"), "\"from the type table\"");
    // Existing tables keep the metatable they hold; new ones take the new one.
    PushEval(L, "old = {} return old");
    lua_pop(L, 1);
    PushEval(L, "return {__index = function() return 'new type table' end}");
    lua_settypemetatable(L, LUA_TTABLE);
    EXPECT_EQ(Eval("return old.x, ({}).x"), "nil, \"new type table\"");
    // The per-type table stays at index 1 across the Eval. A fresh table's metatable must then be
    // raw-equal to it.
    lua_pushtypemetatable(L, LUA_TTABLE);
    EXPECT_EQ(Eval("return 1"), "1");
    lua_newtable(L);
    ASSERT_EQ(lua_getmetatable(L, -1), 1);
    EXPECT_TRUE(lua_rawequal(L, -1, 1));
    lua_settop(L, 0);
}

TEST_F(ApiTest, BoxedPointersDoNotOwnTheirObject)
{
    static int object = 42;
    // The box holds only the address of object. The empty __gc gives the box a finaliser, and the
    // value must survive collection while the global holds it.
    lua_pushboxedpointer(L, &object);
    PushEval(L, "return {__gc = function(u) end}");
    lua_setmetatable(L, 1);
    lua_setglobal(L, "boxed");
    EXPECT_EQ(Eval("collectgarbage() return boxed ~= nil"), "true");
    lua_getglobal(L, "boxed");
    EXPECT_EQ(lua_touserdata(L, -1), &object);
    lua_settop(L, 0);
    // Clearing the global and collecting twice lets the box go. The static object still reads 42.
    EXPECT_EQ(Eval("boxed = nil collectgarbage() collectgarbage() return 1"), "1");
    EXPECT_EQ(object, 42);  // untouched
}

TEST_F(ApiTest, ThreadsAndMovingValues)
{
    // The new thread is pushed at index 1. lua_xmove takes the values off the top of L and appends
    // them to co, so only the thread stays behind.
    lua_State* co = lua_newthread(L);
    EXPECT_EQ(lua_tothread(L, 1), co);
    EXPECT_EQ(lua_type(L, 1), LUA_TTHREAD);
    lua_pushnumber(L, 1);
    lua_pushstring(L, "two");
    lua_xmove(L, co, 2);
    EXPECT_EQ(StackText(L), "thread");
    EXPECT_EQ(StackText(co), "1, \"two\"");
    // The destination grows as needed.
    for (int i = 0; i < 200; i++) lua_pushnumber(L, i);
    // co already holds 2 values, so moving 200 more gives 202, and the last one is 199.
    lua_xmove(L, co, 200);
    EXPECT_EQ(lua_gettop(co), 202);
    EXPECT_EQ(lua_tonumber(co, 202), 199);
    // Both threads share the globals.
    lua_pushnumber(co, 9);
    // A global set through co is read back through L, because both threads share the globals.
    lua_setglobal(co, "fromco");
    EXPECT_EQ(Eval("return fromco"), "9");
    lua_settop(co, 0);
    lua_settop(L, 0);
}

} // namespace
