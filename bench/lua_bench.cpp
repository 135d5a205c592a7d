// Script interpreter benchmarks: each script is compiled once into a fresh
// state with the libraries open, then run per iteration. When the system's
// lua5.1 is installed, the same scripts are timed there too (processor time,
// the best of three measurements on each side) and the figures are printed
// beside ours (a comparison only, never a failure).
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"

extern char** environ;

namespace {

struct BenchScript {
    const char* name;
    const char* code;
};

// Shared semantics only: no ^, no #, no %, no varargs.
const BenchScript kScripts[] = {
    {"fib30", "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end\n"
              "local r = fib(30)"},
    {"table_insert_read", "local t = {}\n"
                          "for i = 1, 200000 do t[i] = i * 2 end\n"
                          "for i = 1, 100000 do table.insert(t, i) end\n"
                          "local s = 0\n"
                          "for i = 1, 300000 do s = s + t[i] end\n"
                          "local h = {}\n"
                          "for i = 1, 100000 do h['k' .. i] = i end\n"
                          "for i = 1, 100000 do s = s + h['k' .. i] end"},
    {"string_build_gsub", "local parts = {}\n"
                          "for i = 1, 20000 do parts[i] = 'item' .. i end\n"
                          "local s = table.concat(parts, ',')\n"
                          "local r, n = string.gsub(s, '(%a+)(%d+)', '%2%1')\n"
                          "local c = 0\n"
                          "for w in string.gfind(s, '%d+') do c = c + 1 end\n"
                          "local acc = ''\n"
                          "for i = 1, 2000 do acc = acc .. string.format('%d;', i) end\n"
                          "local u = string.upper(string.rep('abc', 10000))"},
    {"method_calls", "local P = {}\n"
                     "P.__index = P\n"
                     "function P.new(x) return setmetatable({x = x}, P) end\n"
                     "function P:add(v) self.x = self.x + v return self end\n"
                     "function P:get() return self.x end\n"
                     "local p = P.new(0)\n"
                     "for i = 1, 1000000 do p:add(1) end\n"
                     "local r = p:get()"},
    {"closure_creation", "local function make(n) return function() return n end end\n"
                         "local s = 0\n"
                         "for i = 1, 300000 do s = s + make(i)() end"},
    {"coroutine_switch", "local co = coroutine.wrap(function() while true do coroutine.yield(1) end end)\n"
                         "local s = 0\n"
                         "for i = 1, 300000 do s = s + co() end"},
    // The kernels below fill their tables from the logistic map, which gives
    // the same irregular numbers on every interpreter (no library needed).
    {"sort_numbers", "local t, x = {}, 0.3\n"
                     "for i = 1, 100000 do x = 3.99 * x * (1 - x) t[i] = x end\n"
                     "table.sort(t)"},
    {"sort_comparator", "local t, x = {}, 0.3\n"
                        "for i = 1, 100000 do x = 3.99 * x * (1 - x) t[i] = x end\n"
                        "table.sort(t, function(a, b) return a > b end)"},
    {"compare_numbers", "local a, x, c = {}, 0.3, 0\n"
                        "for i = 1, 1000 do x = 3.99 * x * (1 - x) a[i] = x end\n"
                        "for r = 1, 2000 do\n"
                        "  for i = 1, 999 do if a[i] < a[i + 1] then c = c + 1 end end\n"
                        "end"},
    {"compare_strings", "local a, x, c = {}, 0.3, 0\n"
                        "for i = 1, 1000 do x = 3.99 * x * (1 - x) a[i] = 'key' .. x end\n"
                        "for r = 1, 500 do\n"
                        "  for i = 1, 999 do if a[i] < a[i + 1] then c = c + 1 end end\n"
                        "end"},
    // Building tables and strings: each kernel times one path alone; the
    // tables are fresh ones of 100 elements.
    {"array_fill", "for r = 1, 10000 do\n"
                   "  local t = {}\n"
                   "  for i = 1, 100 do t[i] = i end\n"
                   "end"},
    {"table_insert_fresh", "for r = 1, 5000 do\n"
                           "  local t = {}\n"
                           "  for i = 1, 100 do table.insert(t, i) end\n"
                           "end"},
    {"concat_number", "local s\n"
                      "for i = 1, 300000 do s = 'word' .. i end"},
    {"string_upper", "local s = string.rep('abcdefgh', 512)\n"
                     "local u\n"
                     "for i = 1, 5000 do u = string.upper(s) end"},
    {"gsub_captures", "local s = string.rep('item42 word7 ', 1000)\n"
                      "local r\n"
                      "for i = 1, 40 do r = string.gsub(s, '(%a+)(%d+)', '%2-%1') end"},
    {"gc_heavy", "local keep, k = {}, 0\n"
                 "for i = 1, 300000 do\n"
                 "  local t = {i, tostring(i), {i}}\n"
                 "  k = k + 1\n"
                 "  if k == 100 then k = 0 keep[i] = t end\n"
                 "end"},
};

class ScriptState {
public:
    explicit ScriptState(const char* code)
    {
        L_ = lua_open();
        luaopen_base(L_);
        luaopen_table(L_);
        luaopen_string(L_);
        lua_settop(L_, 0);
        std::string text = code;
        ok_ = luaL_loadbuffer(L_, text.data(), text.size(), "=bench") == 0;
        if (ok_) ref_ = luaL_ref(L_, LUA_REGISTRYINDEX);
    }
    ~ScriptState() { lua_close(L_); }
    ScriptState(const ScriptState&) = delete;
    ScriptState& operator=(const ScriptState&) = delete;

    bool Run()
    {
        if (!ok_) return false;
        lua_rawgeti(L_, LUA_REGISTRYINDEX, ref_);
        bool good = lua_pcall(L_, 0, 0, 0) == 0;
        lua_settop(L_, 0);
        return good;
    }

private:
    lua_State* L_ = nullptr;
    bool ok_ = false;
    int ref_ = 0;
};

void BM_Script(benchmark::State& state, const BenchScript* script)
{
    ScriptState lua(script->code);
    for (auto _ : state) {
        if (!lua.Run()) {
            state.SkipWithError("script failed");
            break;
        }
    }
}

// Seconds per run of the script under the reference interpreter, or a negative
// value when it cannot be run. The script runs `runs` times inside one process.
double ReferenceSeconds(const BenchScript& script, int runs)
{
    const std::string count = std::to_string(runs);
    std::string code = std::string("local f = loadstring([==[") + script.code +
                       "]==])\nlocal t = os.clock()\nfor i = 1, " + count +
                       " do f() end\nio.write(string.format('%.9f', (os.clock() - t) / " + count + "))";
    int fds[2];
    if (pipe(fds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    char arg0[] = "lua5.1";
    char arg1[] = "-e";
    char* argv[] = {arg0, arg1, code.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, "/usr/bin/lua5.1", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        char buffer[256];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
    }
    close(fds[0]);
    if (rc != 0) return -1;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0 || out.empty()) return -1;
    return std::strtod(out.c_str(), nullptr);
}

// Processor time of this process in seconds: the reference is timed with
// os.clock, so both sides count processor time, not time on the wall that
// other programs of a busy machine would add to.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double OurSeconds(const BenchScript& script, int runs)
{
    ScriptState lua(script.code);
    lua.Run();  // warm-up
    double start = CpuSeconds();
    for (int i = 0; i < runs; i++)
        if (!lua.Run()) return -1;
    return (CpuSeconds() - start) / runs;
}

// The best of a few measurements, each the mean of `runs` runs.
template <typename Measure>
double Best(Measure measure)
{
    double best = -1;
    for (int attempt = 0; attempt < 3; attempt++) {
        double t = measure();
        if (t <= 0) return -1;
        if (best < 0 || t < best) best = t;
    }
    return best;
}

// Printed once at start-up when the reference interpreter is installed.
void CompareWithReference()
{
    if (access("/usr/bin/lua5.1", X_OK) != 0) return;
    std::printf("%-20s %12s %12s %8s\n", "script", "ours (ms)", "lua5.1 (ms)", "ratio");
    double log_sum = 0;
    int count = 0;
    for (const BenchScript& script : kScripts) {
        const int runs = 5;
        double ours = Best([&] { return OurSeconds(script, runs); });
        double ref = Best([&] { return ReferenceSeconds(script, runs); });
        if (ours <= 0 || ref <= 0) {
            std::printf("%-20s %12s\n", script.name, "failed");
            continue;
        }
        std::printf("%-20s %12.2f %12.2f %8.2f\n", script.name, ours * 1000, ref * 1000, ours / ref);
        log_sum += std::log(ours / ref);
        count++;
    }
    if (count > 0) std::printf("geometric mean ratio (ours / lua5.1): %.2f\n\n", std::exp(log_sum / count));
    std::fflush(stdout);
}

const int kRegistered = [] {
    for (const BenchScript& script : kScripts)
        benchmark::RegisterBenchmark((std::string("BM_Lua_") + script.name).c_str(), BM_Script, &script)
            ->Unit(benchmark::kMillisecond);
    CompareWithReference();
    return 0;
}();

}  // namespace
