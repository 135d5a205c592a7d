// Scripts: running files and Lua text, errors and their log lines, the
// coroutine a script hands over and the task that resumes it, calls made
// while it is suspended, tables kept until the next call, compiled chunks
// shared through the asset manager, and coroutine scripts.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/asset_manager.h"
#include "framework/asset_map.h"
#include "framework/file_system.h"
#include "framework/platform_timer.h"
#include "lua/lua.h"
#include "tests/ui/script_test_support.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"
#include "ui/script.h"

namespace {

using script_test::Global;
using script_test::LogLines;
using script_test::RunLua;

// Script files served from memory for the test's life.
class MemoryFiles {
public:
    ~MemoryFiles()
    {
        for (const std::string& name : m_names)
            RegisterMemoryFile(name.c_str(), nullptr, 0);
    }
    void Add(const std::string& name, const std::string& text)
    {
        m_texts.push_back(std::make_unique<std::string>(text));
        m_names.push_back(name);
        RegisterMemoryFile(name.c_str(), m_texts.back()->data(), static_cast<int>(m_texts.back()->size()));
    }

private:
    std::vector<std::unique_ptr<std::string>> m_texts;
    std::vector<std::string> m_names;
};

class ScriptTest : public ::testing::Test {
protected:
    ScriptTest()
    {
        SetPlatformTimerSource([this] { return now; });
    }
    ~ScriptTest() override { SetPlatformTimerSource(nullptr); }

    // One frame later, one pass of the task list over the script's task.
    void Tick(TScript& target)
    {
        now += TScript::kFrameInterval;
        if (target.IsReady(0))
            target.Run();
    }

    uint32_t now = 5000;
    MemoryFiles files;
    LogLines log;
    TScript script;
    lua_State* L = script.GetState();
};

TEST_F(ScriptTest, StateHasTheLibrariesAndTheStandardFunctions)
{
    EXPECT_EQ(RunLua(L, "return type(string.rep), type(table.insert), type(coroutine.yield), type(_ALERT), "
                        "type(DebugOut), type(DumpTable)"),
              "function, function, function, function, function, function");
    EXPECT_EQ(TScript::FromState(L), &script);
    EXPECT_TRUE(script.IsStopped());
    EXPECT_EQ(lua_gettop(L), 0);

    // DumpTable hands its text to DebugOut, which keeps nothing.
    EXPECT_EQ(script.DoLuaString("DumpTable({b = {c = 2}})"), 0);
    EXPECT_EQ(Global(L, "_accumulated_table_data"), "");
    EXPECT_EQ(RunLua(L, "function DebugOut(text) dumped = text end "
                        "DumpTable({b = {c = 2}}) local deep = {} local t = deep "
                        "for i = 1, 8 do t.x = {} t = t.x end DumpTable(deep) return dumped"),
              "Dump Table: \n  x -> {\n    x -> {\n      x -> {\n        x -> {\n          x -> {\n"
              "            ...\n          }\n        }\n      }\n    }\n  }\n");
    EXPECT_EQ(RunLua(L, "DumpTable({b = {c = 2}}) return dumped"), "Dump Table: \n  b -> {\n    c -> 2\n\n  }\n");

    // Later states get the same functions (compiled once, loaded by each),
    // down to the chunk name in their errors.
    const char* misuse = "local ok, message = pcall(DumpTable, 5) return message";
    const std::string message = RunLua(L, misuse);
    EXPECT_NE(message.find("DumpTable"), std::string::npos) << message;
    for (int i = 0; i < 2; ++i) {
        TScript later;
        lua_State* other = later.GetState();
        EXPECT_EQ(RunLua(other, "function DebugOut(text) dumped = text end "
                                "DumpTable({b = {c = 2}}) return dumped"),
                  "Dump Table: \n  b -> {\n    c -> 2\n\n  }\n");
        EXPECT_EQ(RunLua(other, misuse), message);
    }
}

TEST_F(ScriptTest, RunScriptOfMissingAndBrokenFiles)
{
    EXPECT_FALSE(script.RunScript("scripts/none.lua"));
    EXPECT_FALSE(script.RunScript(""));
    EXPECT_EQ(log.Text(), "");

    files.Add("scripts/broken.lua", "x = = 1\n");
    EXPECT_FALSE(script.RunScript("scripts/broken.lua"));
    EXPECT_TRUE(log.Has("Lua error: scripts/broken.lua:1:")) << log.Text();

    files.Add("scripts/fails.lua", "error('at run time')\n");
    EXPECT_FALSE(script.RunScript("scripts/fails.lua"));
    EXPECT_TRUE(log.Has("Lua error: scripts/fails.lua:1: at run time")) << log.Text();
    EXPECT_TRUE(log.Has("Failed to run script scripts/fails.lua: 1")) << log.Text();

    files.Add("scripts/fine.lua", "ran = (ran or 0) + 1\nreturn 5\n");
    EXPECT_TRUE(script.RunScript("scripts/fine.lua"));
    EXPECT_EQ(Global(L, "ran"), "1");
    EXPECT_EQ(lua_gettop(L), 0);
}

TEST_F(ScriptTest, ReturnedFunctionBecomesTheCoroutineRunOncePerFrame)
{
    files.Add("scripts/steps.lua", "return function() step = 1 coroutine.yield() step = 2 coroutine.yield() "
                                   "step = 3 end\n");
    EXPECT_TRUE(script.RunScript("scripts/steps.lua"));
    EXPECT_EQ(Global(L, "step"), "1");
    EXPECT_TRUE(script.IsYielded());
    EXPECT_FALSE(script.IsStopped());
    // Not again before the next frame.
    EXPECT_FALSE(script.IsReady(0));
    now += TScript::kFrameInterval - 1;
    EXPECT_FALSE(script.IsReady(0));
    Tick(script);
    EXPECT_EQ(Global(L, "step"), "2");
    EXPECT_FALSE(script.IsStopped());
    Tick(script);
    EXPECT_EQ(Global(L, "step"), "3");
    EXPECT_FALSE(script.IsYielded());
    EXPECT_TRUE(script.IsStopped());
    Tick(script);
    EXPECT_EQ(Global(L, "step"), "3");

    // A coroutine that fails later is logged and stopped.
    EXPECT_EQ(script.DoLuaString("return function() coroutine.yield() error('late') end"), 0);
    EXPECT_TRUE(script.IsYielded());
    Tick(script);
    EXPECT_TRUE(log.Has("lua_resume ERROR: [string")) << log.Text();
    EXPECT_TRUE(log.Has("late"));
    EXPECT_TRUE(script.IsStopped());

    // One that fails before its first yield.
    EXPECT_EQ(script.DoLuaString("return function() error('early') end"), 0);
    EXPECT_TRUE(log.Has("lua_resume error: [string")) << log.Text();
    EXPECT_FALSE(script.IsYielded());
}

TEST_F(ScriptTest, DoLuaStringReportsCompileErrorsOnly)
{
    // The kept form loads the text compiled once: it does and reports all
    // the same, the second time too (from what it kept).
    for (const auto run : {&TScript::DoLuaString, &TScript::DoKeptLuaString, &TScript::DoKeptLuaString}) {
        log.Clear();
        EXPECT_EQ(RunLua(L, "function LuaErrorMessage(report) reported = report end"), "");
        EXPECT_NE((script.*run)("x = = 2", -1), 0);
        EXPECT_TRUE(log.Has("DoLuaString Lua Error: [string \"x = = 2\"]:1:")) << log.Text();
        EXPECT_TRUE(log.Has("\n\twhen parsing x = = 2")) << log.Text();
        EXPECT_NE(Global(L, "reported").find("when parsing"), std::string::npos);
        EXPECT_EQ(lua_gettop(L), 0);

        log.Clear();
        EXPECT_EQ(RunLua(L, "reported = nil"), "");
        EXPECT_NE((script.*run)("error('boom')", -1), 0);
        EXPECT_TRUE(log.Has("Lua error: [string \"error('boom')\"]:1: boom")) << log.Text();
        EXPECT_FALSE(log.Has("DoLuaString"));
        EXPECT_EQ(Global(L, "reported"), "nil");
        EXPECT_EQ(lua_gettop(L), 0);

        // Success leaves the one result; a length takes part of the text.
        EXPECT_EQ((script.*run)("return 7 + 1", -1), 0);
        EXPECT_EQ(lua_tonumber(L, -1), 8);
        lua_settop(L, 0);
        EXPECT_EQ((script.*run)("return 1 -- the rest is ignored", 8), 0);
        EXPECT_EQ(lua_tonumber(L, -1), 1);
        lua_settop(L, 0);
        // Another state runs the same text on its own globals.
        TScript other;
        EXPECT_EQ((other.*run)("ran = (ran or 0) + 1 return ran", -1), 0);
        EXPECT_EQ(lua_tonumber(other.GetState(), -1), 1);
    }
}

TEST_F(ScriptTest, CallsWhileSuspendedRunAtOnceThroughAClosure)
{
    EXPECT_EQ(script.DoLuaString("return function() resumed = coroutine.yield('waiting') end"), 0);
    ASSERT_TRUE(script.IsYielded());
    ASSERT_EQ(lua_gettop(L), 1);
    EXPECT_EQ(RunLua(L, "function collect(...) got = table.getn(arg) return table.concat(arg, ',') end"), "");

    // At most six arguments reach the function.
    lua_getglobal(L, "collect");
    for (int i = 1; i <= 7; ++i)
        lua_pushnumber(L, i);
    ASSERT_EQ(script.RunFunction(7, 1), 0);
    EXPECT_EQ(script_test::ValueText(L, -1), "1,2,3,4,5,6");
    EXPECT_EQ(Global(L, "got"), "6");
    // The stack has just the result above what lay there before.
    ASSERT_EQ(lua_gettop(L), 2);
    EXPECT_EQ(script_test::ValueText(L, 1), "waiting");
    lua_pop(L, 1);

    // An error in such a call is logged and keeps the height as well.
    lua_getglobal(L, "error");
    lua_pushstring(L, "inside");
    EXPECT_NE(script.RunFunction(1, 1), 0);
    EXPECT_TRUE(log.Has("Lua error: [string \"function GetClosure( f, ... ) return functi...\"]:1: inside"))
        << log.Text();
    EXPECT_EQ(lua_gettop(L), 2);
    lua_pop(L, 1);

    // Text runs the same way, and the coroutine is resumed afterwards.
    EXPECT_EQ(script.DoLuaString("return 'text ran'"), 0);
    EXPECT_EQ(script_test::ValueText(L, -1), "text ran");
    lua_pop(L, 1);
    lua_pushstring(L, "value");
    EXPECT_EQ(script.Resume(1), 0);
    EXPECT_EQ(Global(L, "resumed"), "value");
    EXPECT_FALSE(script.IsYielded());
}

TEST_F(ScriptTest, TooManyResultsFailureIsLogged)
{
    lua_getglobal(L, "error");
    lua_pushstring(L, "x");
    EXPECT_EQ(script.RunFunction(1, 2), LUA_ERRRUN);
    EXPECT_TRUE(log.Has("TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 1)"));
    lua_settop(L, 0);
    EXPECT_NE(script.RunFunction(0, 1), 0);  // nothing to call
}

std::vector<TLuaTable*> g_seenTables;

void SeeTable(TLuaTable* table)
{
    g_seenTables.push_back(table);
}

TEST_F(ScriptTest, TableArgumentsLiveUntilTheNextCallIntoLua)
{
    g_seenTables.clear();
    BindFunction(L, "SeeTable", &SeeTable);
    EXPECT_EQ(script.DoLuaString("SeeTable({x = 3}) SeeTable({x = 4}) SeeTable('no')"), 0);
    lua_settop(L, 0);
    ASSERT_EQ(g_seenTables.size(), 3u);
    EXPECT_EQ(g_seenTables[2], nullptr);
    EXPECT_EQ(script.GetTrackedTableCount(), 2);
    // Still readable after the call.
    EXPECT_EQ(g_seenTables[1]->GetInt("x", 0), 4);

    EXPECT_EQ(script.DoLuaString("x = 1"), 0);
    lua_settop(L, 0);
    EXPECT_EQ(script.GetTrackedTableCount(), 0);

    // A resume is a call into Lua as well.
    EXPECT_EQ(script.DoLuaString("return function() SeeTable({}) coroutine.yield() end"), 0);
    EXPECT_EQ(script.GetTrackedTableCount(), 1);
    Tick(script);
    EXPECT_EQ(script.GetTrackedTableCount(), 0);
}

TScript* g_callingBack = nullptr;
std::vector<std::string> g_afterCallBack;

// Calls back into Lua, then reads its table argument.
void CallBackThenRead(TLuaTable* table)
{
    g_callingBack->DoLuaString("SeeTable({}) return 1");
    lua_settop(g_callingBack->GetState(), lua_gettop(g_callingBack->GetState()) - 1);
    g_afterCallBack.push_back(std::to_string(table->GetInt("v", -1)) + " " +
                              std::to_string(g_callingBack->GetTrackedTableCount()));
}

TEST_F(ScriptTest, TablesOfAFunctionThatCallsBackSurviveTheCallBack)
{
    g_callingBack = &script;
    g_afterCallBack.clear();
    BindFunction(L, "SeeTable", &SeeTable);
    BindFunction(L, "CallBackThenRead", &CallBackThenRead);
    EXPECT_EQ(script.DoLuaString("CallBackThenRead({v = 8})"), 0);
    lua_settop(L, 0);
    EXPECT_EQ(g_afterCallBack, std::vector<std::string>{"8 2"});
    // The next call from the program deletes them.
    EXPECT_EQ(script.DoLuaString("x = 1"), 0);
    lua_settop(L, 0);
    EXPECT_EQ(script.GetTrackedTableCount(), 0);
}

TEST_F(ScriptTest, CompiledChunksAreSharedWhileHeld)
{
    TAssetManager assets;
    files.Add("scripts/version.lua", "version = 1\n");
    std::shared_ptr<TScriptCode> held = CompileScript("scripts/version.lua");
    ASSERT_NE(held, nullptr);
    EXPECT_STREQ(held->GetClassName(), "TScriptCode");
    EXPECT_EQ(CompileScript("scripts/version.lua"), held);

    // The file changes: the held chunk is still what runs.
    files.Add("scripts/version.lua", "version = 2\n");
    EXPECT_TRUE(script.RunScript("scripts/version.lua"));
    EXPECT_EQ(Global(L, "version"), "1");
    held.reset();
    EXPECT_EQ(assets.Find("scripts/version.lua"), nullptr);
    EXPECT_TRUE(script.RunScript("scripts/version.lua"));
    EXPECT_EQ(Global(L, "version"), "2");

    TSharedString error;
    files.Add("scripts/bad.lua", "return return\n");
    EXPECT_EQ(CompileScript("scripts/bad.lua", &error), nullptr);
    EXPECT_NE(std::string(error.CStr()).find("scripts/bad.lua:1:"), std::string::npos) << error.CStr();
    EXPECT_EQ(CompileScript("", &error), nullptr);
}

// Scripts as assets, loaded by name through asset maps: compiled once and
// shared, run from the kept chunk; one that does not compile is logged with
// its file and line, and nothing is kept.
TEST_F(ScriptTest, ScriptAssetsLoadByNameCompiledOnce)
{
    TAssetManager assets;
    TScriptCode::RegisterLoader(assets);
    files.Add("scripts/intro.lua", "intro = 'first'\n");
    files.Add("scripts/broken.lua", "intro = 'second'\nx = = 1\n");

    TAssetMap map;
    std::shared_ptr<TAsset> intro = map.AddAsset("scripts\\intro");
    ASSERT_NE(intro, nullptr);
    EXPECT_TRUE(intro->IsKindOf(TScriptCode::ClassId()));
    EXPECT_EQ(assets.Find("scripts/intro.lua"), intro);
    TAssetMap other;
    EXPECT_EQ(other.AddAsset("scripts/intro.lua"), intro) << "a second request returns the same code";
    EXPECT_EQ(CompileScript("scripts/intro.lua"), intro);

    // The file changes on disk: the kept chunk is what runs.
    files.Add("scripts/intro.lua", "intro = 'changed'\n");
    EXPECT_TRUE(script.RunScript("scripts/intro.lua"));
    EXPECT_EQ(Global(L, "intro"), "first");
    EXPECT_EQ(log.Text(), "");

    EXPECT_EQ(map.AddAsset("scripts/broken"), nullptr);
    EXPECT_EQ(map.Size(), 1u);
    EXPECT_EQ(assets.Find("scripts/broken.lua"), nullptr);
    EXPECT_TRUE(log.Has("CompileScript: scripts/broken.lua:2:")) << log.Text();
    EXPECT_TRUE(log.Has("TAssetMap::AddAsset: Error loading scripts/broken.lua")) << log.Text();

    // The program goes on: the script runs and the next asset loads.
    EXPECT_EQ(script.DoLuaString("after = intro"), 0);
    lua_settop(L, 0);
    EXPECT_EQ(Global(L, "after"), "first");
    files.Add("scripts/fixed.lua", "fixed = true\n");
    EXPECT_NE(map.AddAsset("scripts/fixed"), nullptr);
    EXPECT_EQ(map.Size(), 2u);
}

TEST_F(ScriptTest, ThreadScriptsShareTheStateAndHandBackTheScriptGlobal)
{
    std::unique_ptr<TScript> first = script.CreateThreadScript();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->GetState(), L);
    EXPECT_EQ(TScript::FromState(L), first.get());
    std::unique_ptr<TScript> second = script.CreateThreadScript();
    EXPECT_EQ(TScript::FromState(L), second.get());

    // A coroutine script runs a coroutine of its own on the shared globals.
    EXPECT_EQ(first->DoLuaString("return function() coroutine.yield() threaded = 'yes' end"), 0);
    EXPECT_TRUE(first->IsYielded());
    EXPECT_FALSE(script.IsYielded());
    Tick(*first);
    EXPECT_EQ(Global(L, "threaded"), "yes");
    EXPECT_TRUE(first->IsStopped());

    // Deleting one that "_SCRIPT" does not name leaves it; deleting the one
    // it names hands it back to the parent.
    first.reset();
    EXPECT_EQ(TScript::FromState(L), second.get());
    second.reset();
    EXPECT_EQ(TScript::FromState(L), &script);
    EXPECT_EQ(RunLua(L, "collectgarbage()"), "");

    // A stale "_SCRIPT" never names a deleted script.
    std::unique_ptr<TScript> third = script.CreateThreadScript();
    EXPECT_EQ(RunLua(L, "stale = _SCRIPT"), "");
    third.reset();
    EXPECT_EQ(RunLua(L, "_SCRIPT = stale"), "");
    EXPECT_EQ(TScript::FromState(L), nullptr);
}

// A coroutine script sets the libraries and standard functions up again: what
// a script took away or replaced is back, in whichever globals the
// coroutine sees. (When nothing was touched the set-up is skipped; the
// globals are then what it would have left.)
TEST_F(ScriptTest, ThreadScriptsRestoreTheSetUpAScriptChanged)
{
    struct Case {
        const char* change;
        const char* check;  // true once set up again
    };
    const Case cases[] = {
        {"", "type(print) == 'function' and type(DumpTable) == 'function'"},
        {"print = nil", "type(print) == 'function'"},
        {"type = function() return 'table' end", "type(1) == 'number'"},
        {"string.rep = nil", "string.rep('a', 3) == 'aaa'"},
        {"table.insert = 1", "type(table.insert) == 'function'"},
        {"string = {}", "string.format('%d', 7) == '7'"},
        {"_ALERT = nil", "type(_ALERT) == 'function'"},
        {"DumpTable = 0; DebugOut = nil", "type(DumpTable) == 'function' and type(DebugOut) == 'function'"},
        // New globals: the coroutine sees them and sets them up.
        {"setfenv(0, { setfenv = setfenv })", "type(print) == 'function' and type(string.rep) == 'function'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        TScript fresh;
        lua_State* F = fresh.GetState();
        ASSERT_EQ(RunLua(F, c.change), "");
        std::unique_ptr<TScript> thread = fresh.CreateThreadScript();
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(TScript::FromState(F), thread.get());
        EXPECT_EQ(RunLua(thread->GetState(), std::string("return ") + c.check), "true");
        // A later coroutine, with nothing changed in between, finds the same.
        thread.reset();
        std::unique_ptr<TScript> again = fresh.CreateThreadScript();
        EXPECT_EQ(RunLua(again->GetState(), std::string("return ") + c.check), "true");
        EXPECT_EQ(TScript::FromState(F), again.get());
    }
}

TEST_F(ScriptTest, ThreadScriptOutlivingItsParent)
{
    auto parent = std::make_unique<TScript>();
    std::unique_ptr<TScript> child = parent->CreateThreadScript();
    ASSERT_NE(child, nullptr);
    parent.reset();
    EXPECT_EQ(child->DoLuaString("x = 1"), LUA_ERRRUN);
    child.reset();
}

TEST_F(ScriptTest, SetGlobalStringKeepsTheStack)
{
    lua_pushnumber(L, 1);
    script.SetGlobalString("greeting", "hola");
    EXPECT_EQ(Global(L, "greeting"), "hola");
    EXPECT_EQ(lua_gettop(L), 1);
}

}  // namespace
