// The libraries under memory failure: a script that uses every library runs
// in states whose allocator refuses the Nth request, for every N over the
// whole run. Each run ends with a status (never a crash) and closing the
// state gives back every block.
#include <gtest/gtest.h>

#include <cstring>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "lua/lua_state.h"
#include "tests/lua/lua_test_support.h"

namespace {

// The script touches the base, string and table libraries, coroutines, string.dump with
// loadstring, pack and unpack, wide strings and error handling, so every failure point falls
// somewhere in one of them. It is loaded under the chunk name "=script".
const char kScript[] =
    "local t = {} for i = 1, 40 do t[i] = string.format('%d:%s', i, string.rep('x', i)) end\n"
    "table.sort(t) local s = table.concat(t, ',')\n"
    "s = string.gsub(s, '(%d+):', '<%1>') local a, b = string.find(s, 'x+')\n"
    "for w in string.gfind(s, '%a+') do a = w end\n"
    "local p = string.pack('>i wz a', 5, L\"wide\", 'text') local r = {string.unpack(p, '>i wz a')}\n"
    "local co = coroutine.wrap(function(x) while true do x = coroutine.yield(towstring(tostring(x)) .. towstring(x)) end end)\n"
    "for i = 1, 5 do co(i) end\n"
    "local ok, e = pcall(error, {}) local q = string.format('%Q %B %q', L\"\\x263A\", true, 'a\\nb')\n"
    "table.insert(t, 1, 'first') table.remove(t)\n"
    "local f = loadstring(string.dump(function(n) return n * 2, L\"k\" end)) f(4)\n"
    "local u = {unpack({1, 2, 3})} xpcall(function() error('x') end, function(m) return m .. '!' end)\n"
    "local g = function() return y end setfenv(g, {y = 1}) g() local pr = newproxy(true)\n"
    "table.foreach({a = 1}, function(k, v) return nil end) table.setn(u, 3)\n"
    "s = string.upper(string.sub(s, 2, 50)) .. string.char(65, 66) .. string.format('%5.2f%bF%x', 1.5, 2, 255)\n"
    "s = tostring({}) .. tostring(print) .. string.format('%B', pr ~= nil)\n"
    "return string.lualex('a\\\\tb', 1), tonumber('ff', 16)\n";

// status is what lua_cpcall returned, or -1 when lua_newstate gave no state; requests is the
// allocator's request count for the whole run, closing included.
struct RunResult {
    int status;
    long requests;
};

// RunAll runs inside lua_cpcall, so an error from opening a library, loading or running is
// returned as a status instead of escaping. A load error is raised again with lua_error for the
// same reason.
int RunAll(lua_State* L)
{
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    if (luaL_loadbuffer(L, kScript, std::strlen(kScript), "=script") != 0) lua_error(L);
    lua_call(L, 0, 0);
    return 0;
}

// The test passes -1 for the run that must succeed. Any other value makes that request number
// fail. On return, leaked is true if live blocks remain, the block list is not empty, or a size
// mismatch was seen.
RunResult RunWithFailureAt(long failAt, bool* leaked)
{
    luatest::CountingAllocator alloc;
    alloc.failAt = failAt;
    lua_State* L = lua_newstate(&luatest::CountingAllocator::Alloc, &alloc);
    int status = -1;
    // A refusal inside lua_newstate leaves no state, so status stays -1 and only the leak check
    // runs.
    if (L != nullptr) {
        status = lua_cpcall(L, RunAll, nullptr);
        // The state is closed before the allocator is inspected, so a leak here means closing did
        // not free a block.
        lua_close(L);
    }
    *leaked = alloc.live != 0 || !alloc.blocks.empty() || alloc.sizeMismatch;
    return {status, alloc.requests};
}

TEST(LibsMemoryTest, EveryAllocationFailureEndsCleanly)
{
    bool leaked = false;
    // The run with no failure gives the request count, which bounds the loop below. Requiring more
    // than 100 requests shows the script really made use of the allocator.
    RunResult full = RunWithFailureAt(-1, &leaked);
    ASSERT_EQ(full.status, 0);
    ASSERT_FALSE(leaked);
    ASSERT_GT(full.requests, 100);
    // Each request number from 1 to the full count is refused in turn. Whatever the status, no
    // block may remain afterwards.
    for (long n = 1; n <= full.requests; n++) {
        RunResult r = RunWithFailureAt(n, &leaked);
        EXPECT_TRUE(r.status == -1 || r.status == 0 || r.status == LUA_ERRMEM || r.status == LUA_ERRRUN)
            << "failure at " << n << " gave status " << r.status;
        EXPECT_FALSE(leaked) << "failure at " << n;
    }
}

} // namespace
