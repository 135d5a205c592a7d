// Calls of a bound function from Lua: a member taking (text, int, int) and
// returning a bool, bound through the binding template with its object held
// weakly, beside the same work done by a bare lua_CFunction (the floor).
// Each iteration is 1,000,000 calls from a Lua loop.
#include <benchmark/benchmark.h>

#include <memory>

#include "lua/lua.h"
#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "ui/lua_binding.h"
#include "ui/lua_handles.h"

namespace {

class TChecker {
public:
    bool Check(const TSharedString& text, int low, int high)
    {
        ++calls;
        return text.Length() + low < high;
    }
    long calls = 0;
};

TChecker* g_floorChecker = nullptr;

// The floor: the same conversions and the same call, without the binding.
int FloorCheck(lua_State* L)
{
    const TSharedString text = LuaToSharedString(L, 1);
    const int low = LuaNumberTo<int>(lua_tonumber(L, 2));
    const int high = LuaNumberTo<int>(lua_tonumber(L, 3));
    lua_pushboolean(L, g_floorChecker->Check(text, low, high) ? 1 : 0);
    return 1;
}

const char kLoop[] = "local f = Check local n = 0 "
                     "for i = 1, 1000000 do if f('word', i, 500000) then n = n + 1 end end "
                     "return n";

void RunLoop(benchmark::State& state, lua_State* L, const TChecker& checker)
{
    luaL_loadbuffer(L, kLoop, sizeof(kLoop) - 1, "loop");
    const int chunk = lua_gettop(L);
    for (auto _ : state) {
        lua_pushvalue(L, chunk);
        if (lua_pcall(L, 0, 1, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    benchmark::DoNotOptimize(checker.calls);
}

void BM_BoundMemberCall(benchmark::State& state)
{
    lua_State* L = lua_open();
    luaopen_base(L);
    lua_settop(L, 0);
    auto checker = std::make_shared<TChecker>();
    BindMember(L, "Check", checker, &TChecker::Check);
    RunLoop(state, L, *checker);
    lua_close(L);
}
BENCHMARK(BM_BoundMemberCall)->Unit(benchmark::kMillisecond);

void BM_BareCFunctionCall(benchmark::State& state)
{
    lua_State* L = lua_open();
    luaopen_base(L);
    lua_settop(L, 0);
    TChecker checker;
    g_floorChecker = &checker;
    lua_register(L, "Check", FloorCheck);
    RunLoop(state, L, checker);
    lua_close(L);
}
BENCHMARK(BM_BareCFunctionCall)->Unit(benchmark::kMillisecond);

}  // namespace
