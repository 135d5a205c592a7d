// Binding native functions for scripts: conversions of every signature
// against short, long and odd argument lists, results, raw functions, and
// what a call does once its object is gone or its state closed first.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/lifetime.h"
#include "lua/lua.h"
#include "lua/lua_lib.h"
#include "tests/ui/script_test_support.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"

namespace {

using script_test::LogLines;
using script_test::RunLua;

// Uses %.17g so that a value round-trips exactly; float 2.9 widened prints as 2.9000000953674316.
// NaN gets a fixed spelling because printf's spelling of NaN can carry a sign.
std::string Number(double value)
{
    if (std::isnan(value))
        return "nan";
    char text[64];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// Records every call it gets.
class Recorder {
public:
    explicit Recorder(std::string name = "rec") : name(std::move(name)) { }

    // Records all six converted arguments on one line, so a case checks every conversion at once.
    void Take(TSharedString text, int i, unsigned u, float f, double d, bool b)
    {
        calls.push_back(std::string("'") + text.CStr() + "' " + std::to_string(i) + " " + std::to_string(u) + " " +
                        Number(f) + " " + Number(d) + " " + (b ? "true" : "false"));
    }
    // Checks saturation at three widths: 64-bit signed, 8-bit unsigned and 16-bit signed.
    void TakeWide(int64_t wide, uint8_t small, int16_t medium)
    {
        calls.push_back(std::to_string(wide) + " " + std::to_string(small) + " " + std::to_string(medium));
    }
    // With a and b missing both read as 0, and 0 < 0 is false, which is why Less('c') returns
    // false.
    bool Less(const TSharedString& text, int a, int b)
    {
        calls.push_back(text.CStr());
        return a < b;
    }
    TSharedString Name() const { return name.c_str(); }
    // This value is above INT_MAX, so the test shows an unsigned result reaching the script as
    // 4000000000 rather than a negative number.
    uint32_t Big() { return 4000000000u; }
    int Negative() { return -7; }
    void Nothing() { calls.push_back("nothing"); }
    void TableField(TLuaTable* table)
    {
        // -1 marks a table with no x; a null pointer is recorded as "null".
        calls.push_back(table ? std::to_string(table->GetInt("x", -1)) : std::string("null"));
    }
    // A raw member that works on the Lua stack itself. It returns the argument count and the name,
    // so Raw(1, nil, 3) gives "3, panel" because the nil still counts.
    int Raw(lua_State* L)
    {
        lua_pushnumber(L, lua_gettop(L));
        lua_pushstring(L, name.c_str());
        return 2;
    }

    std::string name;
    std::vector<std::string> calls;
};

// Cleared in the fixture constructor so each test sees only its own free calls.
std::vector<std::string> g_freeCalls;

void FreeText(const TSharedString& text)
{
    g_freeCalls.push_back(text.CStr());
}

double FreeSum(double a, double b)
{
    return a + b;
}

// Returns true only for exactly two arguments.
int FreeRaw(lua_State* L)
{
    lua_pushboolean(L, lua_gettop(L) == 2);
    return 1;
}

// Each test gets a fresh state with the base and table libraries. The destructor closes it only if
// the test has not already closed it and set L to null.
class BindingTest : public ::testing::Test {
protected:
    BindingTest()
    {
        luaopen_base(L);
        luaopen_table(L);
        // Discards any values the library openers left on the stack, so tests can check that the
        // stack ends at 0.
        lua_settop(L, 0);
        g_freeCalls.clear();
    }
    ~BindingTest() override
    {
        if (L)
            lua_close(L);
    }

    // The number of values a call returns.
    std::string Count(const std::string& call)
    {
        // Passes the call's results into a vararg function and returns arg.n. This tells a call
        // that returns nothing ("0") apart from one that returns nil.
        return RunLua(L, "return (function(...) return arg.n end)(" + call + ")");
    }

    lua_State* L = lua_open();
};

TEST_F(BindingTest, ArgumentsConvertWhateverTheScriptPasses)
{
    auto recorder = std::make_shared<Recorder>();
    BindMember(L, "Take", recorder, &Recorder::Take);
    BindMember(L, "TakeWide", recorder, &Recorder::TakeWide);
    // FLT_MAX is printed through Number so that the expected text matches the float-to-double
    // widening used in Take.
    const std::string fmax = Number(FLT_MAX);
    // Worked conversions: 1e300 saturates to 2147483647 as int and 4294967295 as unsigned, and -1
    // clamps to 0 as unsigned. 2.9 and 3.9 truncate toward zero to 2 and 3. A table read as text
    // is empty, while a table read as bool is true.
    struct Case {
        const char* call;
        std::string recorded;
    } const cases[] = {
        // Missing arguments read as nil: empty text, zeros, false.
        {"Take()", "'' 0 0 0 0 false"},
        // Numeric text converts; any value but nil and false is true.
        {"Take('12', '34', '5', '1.5', '2.5', 0)", "'12' 34 5 1.5 2.5 true"},
        // Numbers become text; huge numbers saturate and clamp.
        {"Take(12, 1e300, 1e300, 1e300, 1e300, false)",
         "'12' 2147483647 4294967295 " + fmax + " 1.0000000000000001e+300 false"},
        {"Take('x', -1e300, -1, -1e300, -1e300)", "'x' -2147483648 0 -" + fmax + " -1.0000000000000001e+300 false"},
        // NaN turns into 0 for integers and stays NaN for floats.
        {"Take('', 0/0, 0/0, 0/0, 0/0)", "'' 0 0 nan nan false"},
        // Values without a text or number form.
        {"Take({}, {}, true, 'abc', Take, {})", "'' 0 0 0 0 true"},
        {"Take(true, 2.9, 3.9, -2.9)", "'' 2 3 -2.9000000953674316 0 false"},
        {"TakeWide(1e300, 300, -1e6)", "9223372036854775807 255 -32768"},
        {"TakeWide(-1e300, -5, 40000)", "-9223372036854775808 0 32767"},
    };
    for (const Case& c : cases) {
        recorder->calls.clear();
        // Each case must produce no output and exactly one recorded call.
        EXPECT_EQ(RunLua(L, c.call), "") << c.call;
        ASSERT_EQ(recorder->calls.size(), 1u) << c.call;
        EXPECT_EQ(recorder->calls[0], c.recorded) << c.call;
    }
    // All the calls together leave the stack balanced.
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(BindingTest, ResultsAndRawFunctions)
{
    auto recorder = std::make_shared<Recorder>("panel");
    BindMember(L, "Less", recorder, &Recorder::Less);
    BindMember(L, "Name", recorder, &Recorder::Name);
    BindMember(L, "Big", recorder, &Recorder::Big);
    BindMember(L, "Negative", recorder, &Recorder::Negative);
    BindMember(L, "Nothing", recorder, &Recorder::Nothing);
    BindMember(L, "Raw", recorder, &Recorder::Raw);
    BindFunction(L, "FreeText", &FreeText);
    BindFunction(L, "FreeSum", &FreeSum);
    BindFunction(L, "FreeRaw", &FreeRaw);
    struct Case {
        const char* code;
        const char* expected;
    } const cases[] = {
        {"return Less('a', 1, 2)", "true"},  {"return Less('b', 2, 1)", "false"},   {"return Less('c')", "false"},
        {"return Name()", "panel"},          {"return Big()", "4000000000"},        {"return Negative()", "-7"},
        {"return FreeSum(1.5, '2')", "3.5"}, {"return Raw(1, nil, 3)", "3, panel"}, {"return FreeRaw(1, 2)", "true"},
        {"return FreeRaw(1)", "false"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunLua(L, c.code), c.expected) << c.code;
    // A function without a result returns no value at all.
    EXPECT_EQ(Count("Nothing()"), "0");
    EXPECT_EQ(Count("FreeText(42)"), "0");
    EXPECT_EQ(g_freeCalls, std::vector<std::string>{"42"});
    // "c" is here because Less('c') still ran with its missing arguments read as 0.
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"a", "b", "c", "nothing"}));
}

TEST_F(BindingTest, TableArgumentsWithoutAScriptLiveForTheCall)
{
    auto recorder = std::make_shared<Recorder>();
    BindMember(L, "TableField", recorder, &Recorder::TableField);
    // In order: a table with x = 5; text, which is not a table and passes null; no argument, which
    // passes null; and a metatable whose __index gives 9, so field reads go through metamethods.
    EXPECT_EQ(RunLua(L, "TableField({x = 5}) TableField('x') TableField() TableField(setmetatable({}, {__index = "
                        "function() return 9 end}))"),
              "");
    EXPECT_EQ(recorder->calls, (std::vector<std::string>{"5", "null", "null", "9"}));
}

TEST_F(BindingTest, GoneObjectFallsBackToTheLatestLiveRegistrantThenDoesNothing)
{
    LogLines log;
    auto first = std::make_shared<Recorder>("first");
    auto second = std::make_shared<Recorder>("second");
    auto third = std::make_shared<Recorder>("third");
    BindMember(L, "Who", first, &Recorder::Name);
    BindMember(L, "Who", second, &Recorder::Name);
    // kept holds the function bound while second was the latest registrant; Who is rebound when
    // third registers.
    EXPECT_EQ(RunLua(L, "kept = Who return Who()"), "second");
    BindMember(L, "Who", third, &Recorder::Name);
    EXPECT_EQ(RunLua(L, "return Who(), kept()"), "third, second");

    // Once its object is gone, each name falls back to the latest registrant still alive. After
    // both third and second go, Who and kept both reach first.
    third.reset();
    EXPECT_EQ(RunLua(L, "return Who()"), "second");
    second.reset();
    EXPECT_EQ(RunLua(L, "return Who(), kept()"), "first, first");
    EXPECT_FALSE(log.Has("called after its object was destroyed"));

    // With no live registrant left, three calls return no value. Only two log lines appear, one
    // for Who and one for kept, not one per call.
    first.reset();
    EXPECT_EQ(Count("Who()"), "0");
    EXPECT_EQ(Count("Who()"), "0");
    EXPECT_EQ(Count("kept()"), "0");
    // Once per binding that was called.
    EXPECT_EQ(log.Count("Lua function Who called after its object was destroyed"), 2);

    // A new registrant takes the name again; dead ones are not kept.
    auto fourth = std::make_shared<Recorder>("fourth");
    // Only fourth is live, so once it goes Who has nothing to fall back on.
    BindMember(L, "Who", fourth, &Recorder::Name);
    EXPECT_EQ(RunLua(L, "return Who()"), "fourth");
    fourth.reset();
    EXPECT_EQ(Count("Who()"), "0");
}

// This overload takes a raw pointer plus a TLifetime instead of a shared_ptr. It falls back the
// same way: after panel goes, Nothing reaches older.
TEST_F(BindingTest, LifetimeTokenOfAUniquelyOwnedObject)
{
    LogLines log;
    struct Panel {
        Recorder recorder{"panel"};
        TLifetime lifetime;
    };
    auto older = std::make_unique<Panel>();
    older->recorder.name = "older";
    auto panel = std::make_unique<Panel>();
    BindMember(L, "Nothing", &older->recorder, older->lifetime, &Recorder::Nothing);
    BindMember(L, "Nothing", &panel->recorder, panel->lifetime, &Recorder::Nothing);
    EXPECT_EQ(RunLua(L, "Nothing()"), "");
    EXPECT_EQ(panel->recorder.calls.size(), 1u);
    panel.reset();
    EXPECT_EQ(RunLua(L, "Nothing()"), "");
    EXPECT_EQ(older->recorder.calls.size(), 1u);
    older.reset();
    EXPECT_EQ(RunLua(L, "Nothing() Nothing()"), "");
    // Two calls after older goes give one line, as with the shared overload.
    EXPECT_EQ(log.Count("Lua function Nothing called after its object was destroyed"), 1);

    // A copied object has a life of its own.
    TLifetime original;
    std::weak_ptr<int> tracked;
    int value = 1;
    {
        // Track on the copy gives a weak_ptr that expires with the copy while the original still
        // lives, so a copy does not share the original's token.
        TLifetime copy(original);
        tracked = copy.Track(&value);
        EXPECT_FALSE(tracked.expired());
    }
    EXPECT_TRUE(tracked.expired());
}

// The object may drop the last owner of itself during the call.
TEST_F(BindingTest, SharedObjectLivesThroughItsOwnCall)
{
    // Release drops the only shared_ptr to the object and then reads text. "still here" shows the
    // binding kept the object alive until the call returned.
    struct SelfReleasing {
        std::shared_ptr<SelfReleasing>* owner = nullptr;
        std::string text = "still here";
        TSharedString Release()
        {
            owner->reset();
            return text.c_str();
        }
    };
    auto object = std::make_shared<SelfReleasing>();
    object->owner = &object;
    BindMember(L, "Release", object, &SelfReleasing::Release);
    EXPECT_EQ(RunLua(L, "return Release()"), "still here");
    // After the call the owner is null, and the next call returns no value.
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Count("Release()"), "0");
}

// Bindings and handles are made and the state is closed before any of them is destroyed. After
// that the handles report a null state, Push fails and GetInt returns the default.
TEST_F(BindingTest, StateClosedBeforeTheObjectsAndHandles)
{
    auto recorder = std::make_shared<Recorder>();
    TLifetime lifetime;
    Recorder owned;
    BindMember(L, "Name", recorder, &Recorder::Name);
    BindMember(L, "Nothing", &owned, lifetime, &Recorder::Nothing);
    BindFunction(L, "FreeText", &FreeText);
    // The table on top of the stack is the one the TLuaTable handle takes; the same holds for the
    // function pushed below.
    lua_newtable(L);
    auto table = std::make_unique<TLuaTable>(L);
    lua_pushcfunction(L, FreeRaw);
    auto function = std::make_unique<TLuaFunction>(L);
    lua_close(L);
    L = nullptr;
    // The handles know their state is gone.
    EXPECT_EQ(table->GetState(), nullptr);
    EXPECT_FALSE(table->Push());
    EXPECT_EQ(table->GetInt(1, 7), 7);
    function->Call();
    table.reset();
    function.reset();
}

TEST_F(BindingTest, UnboundValuesUnderTheNameAreNotFallenBackOn)
{
    auto recorder = std::make_shared<Recorder>("bound");
    // A script function named Who exists before the binding. Once the bound object dies, the call
    // returns nothing rather than the script's 'script'.
    EXPECT_EQ(RunLua(L, "function Who() return 'script' end"), "");
    BindMember(L, "Who", recorder, &Recorder::Name);
    EXPECT_EQ(RunLua(L, "return Who()"), "bound");
    recorder.reset();
    EXPECT_EQ(Count("Who()"), "0");
}

TEST_F(BindingTest, PushedFunctionsSetNoGlobal)
{
    auto recorder = std::make_shared<Recorder>("pushed");
    // The pushed functions are stored only under the names the test chooses. The names given to
    // the push calls stay nil.
    PushBoundMember(L, "Name", std::weak_ptr<Recorder>(recorder), &Recorder::Name);
    lua_setglobal(L, "elsewhere");
    PushBoundFunction(L, "FreeSum", &FreeSum);
    lua_setglobal(L, "sum");
    EXPECT_EQ(RunLua(L, "return Name, elsewhere(), sum(1, 2), FreeSum"), "nil, pushed, 3, nil");
}

}  // namespace
