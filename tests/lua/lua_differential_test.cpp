// Runs a corpus of scripts through our interpreter and through the system's
// lua5.1 and compares what they print. The scripts keep to what both language
// versions share, so any difference in the output is a fault of ours.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"

// The process environment; handing it to posix_spawn lets the reference interpreter inherit the
// test's environment variables.
extern char** environ;

namespace {

// Absolute path of the reference interpreter, used by posix_spawn as given, with no PATH search;
// the test checks that it is executable and skips when it is not.
constexpr const char* kReferenceLua = "/usr/bin/lua5.1";

// One corpus entry, instantiated as its own test case, so a mismatch names the script it came
// from.
struct Script {
    // Becomes the test's name suffix through the generator at the instantiation, so each entry
    // needs a distinct name made only of letters, digits and underscores, as gtest requires for
    // test names.
    const char* name;
    // Handed unchanged to both interpreters: as the single argument after -e for the reference,
    // and through luaL_loadbuffer for ours.
    const char* code;
};

// Only printed text is compared, so each script prints every result it checks. Where an order is
// not fixed by the language, the script fixes it before printing: for example, the tables script
// sorts the keys it gathers from pairs. The error_messages script strips the leading "source:line:
// " with gsub because the two runs name their chunks differently.
const Script kScripts[] = {
    {"patterns", R"lua(
print(string.find("hello world", "o w"))
print(string.find("hello world", "l+"))
print(string.find("key = value", "(%w+)%s*=%s*(%w+)"))
print(string.find("a.b.c", ".", 1, true))
print(string.find("a.b.c", "%.", 3))
print(string.find("abc", "x"))
print(string.find("  trim  ", "^%s*(.-)%s*$"))
print(string.find("f(a(b)c)d", "%b()"))
print(string.find("hello", "()ll()"))
print(string.find("2024-01-15", "(%d+)-(%d+)-(%d+)"))
print(string.find("THE (quick) fox", "%((%a+)%)"))
print(string.find("aaa", "a-b"))
print(string.find("aaab", "a-b"))
print(string.find("x = 10", "[%a_][%w_]*"))
print(string.find("abc123", "[^%a]+"))
print(string.find("hello", "l", -2))
print(string.find("tab\there", "%c"))
print(string.find("ab", "a?b"), string.find("b", "a?b"))
print(string.find("[x]", "[]]"))
print(string.find("a+b", "+", 1, true))
)lua"},
    {"gsub_gfind", R"lua(
print(string.gsub("hello world", "(%w+)", "<%1>"))
print(string.gsub("hello world", "o", "0", 1))
print(string.gsub("abc", "", "-"))
print(string.gsub("hello", "l", "%%"))
print(string.gsub("one two", "(%w+) (%w+)", "%2 %1"))
print(string.gsub("$name is $age", "%$(%w+)", function(k) return k == "name" and "Ann" or "30" end))
print(string.gsub("abc", "%w", function(c) return string.upper(c) .. "." end))
print(string.gsub("  x  ", "^%s+", ""))
print(string.gsub("a,b,,c", ",", ";"))
for w in string.gfind("one two  three", "%a+") do print(w) end
for k, v in string.gfind("a=1, b=2, c=3", "(%w+)=(%w+)") do print(k, v) end
local n = 0
for d in string.gfind("x1y22z333", "%d+") do n = n + string.len(d) end
print(n)
)lua"},
    {"format", R"lua(
print(string.format("%d %5d %-5d| %05d", 42, 42, 42, 42))
print(string.format("%s|%10s|%-10s|", "a", "right", "left"))
print(string.format("%.3f %10.2f %e %g %g", 3.14159, 2.5, 12345.678, 0.0001, 1e20))
print(string.format("%x %X %o %c%c", 255, 255, 8, 72, 105))
print(string.format("%q", 'he said "hi"\\ and\nleft'))
print(string.format("%5.1s|", "abc"))
print(string.format("100%% %s", "done"))
print(string.format("%s %s", 1, 2.5))
print(string.format("%g %g %g", 1/3, 100, -0.5))
)lua"},
    {"string_functions", R"lua(
print(string.rep("ab", 3), string.rep("x", 0), string.rep("", 5))
print(string.sub("hello", 2, 4), string.sub("hello", -3), string.sub("hello", 2), string.sub("hello", 4, 2))
print(string.sub("hello", -100, 100), string.sub("hello", 0))
print(string.byte("ABC"), string.byte("ABC", 2), string.byte("ABC", -1))
print(string.char(72, 101, 108, 108, 111), string.char())
print(string.upper("Hello, World 1"), string.lower("Hello, World 1"))
print(string.len(""), string.len("abc"), string.len("a\0b"))
print("abc" < "abd", "Z" < "a", "" < "a", "ab" < "a")
print(10 .. 20, 1.5 .. "x", "n=" .. 3)
local s = "x"
for i = 1, 5 do s = s .. i end
print(s)
)lua"},
    {"tables", R"lua(
local t = {}
for i = 1, 10 do table.insert(t, i * i) end
print(table.getn(t), table.concat(t, ","))
table.insert(t, 1, 0)
print(table.remove(t), table.remove(t, 1), table.getn(t))
print(table.concat(t, ", ", 2, 4), table.concat({}, "x"), table.concat({"a", "b"}))
local words = {"pear", "apple", "fig", "banana", "cherry"}
table.sort(words)
print(table.concat(words, " "))
table.sort(words, function(a, b) return string.len(a) < string.len(b) or (string.len(a) == string.len(b) and a < b) end)
print(table.concat(words, " "))
local nums = {5, 3, 9, 1, 7, 2, 8, 6, 4, 10, 15, 12, 11, 14, 13}
table.sort(nums, function(a, b) return a > b end)
print(table.concat(nums, " "))
table.sort(nums)
print(table.concat(nums, " "))
local keys = {}
for k in pairs({x = 1, y = 2, z = 3, w = 4}) do table.insert(keys, k) end
table.sort(keys)
print(table.concat(keys))
for i, v in ipairs({"a", "b", nil, "d"}) do print(i, v) end
print(unpack({1, 2, 3}))
print(rawget(t, 1), rawequal(t, t), rawequal(t, {}), next({}))
local e = {}
print(table.remove(e), table.getn(e))
)lua"},
    {"numbers", R"lua(
print(1, -2, 3.5, 1e15, 1e100, 123456789012, 0.1, 1/3, -0.25)
)lua"},
    {"tonumber_tostring", R"lua(
print(tonumber("10"), tonumber("  12  "), tonumber("1e2"), tonumber("-3.5"), tonumber(".5"))
print(tonumber("abc"), tonumber(""), tonumber("12a"), tonumber(nil))
print(tonumber("1010", 2), tonumber("ff", 16), tonumber("zz", 36), tonumber("777", 8), tonumber("9", 8))
print(tostring(12), tostring(-0.5), tostring("s"), tostring(nil), tostring(true), tostring(false))
print(type(1), type("x"), type({}), type(print), type(nil), type(true), type(coroutine.create(function() end)))
print(10 == "10", tostring(10) == "10", "10" + 5, "3" * "4", 7 / 2, -7 / 2)
)lua"},
    {"closures", R"lua(
local function counter()
    local n = 0
    return function() n = n + 1; return n end
end
local c1, c2 = counter(), counter()
print(c1(), c1(), c1(), c2())
local fs = {}
for i = 1, 3 do local j = i; fs[i] = function() return j * 10 end end
print(fs[1](), fs[2](), fs[3]())
local function shared()
    local v = 0
    return function() v = v + 1 end, function() return v end
end
local inc, get = shared()
inc(); inc()
print(get())
local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end
print(fib(20))
local function compose(f, g) return function(x) return f(g(x)) end end
print(compose(function(x) return x * 2 end, function(x) return x + 1 end)(5))
local function multi() return 1, 2, 3 end
local a, b, c, d = multi()
print(a, b, c, d, (multi()))
local t = {multi(), multi()}
print(table.getn(t))
)lua"},
    {"coroutines", R"lua(
local co = coroutine.create(function(a, b)
    print("start", a, b)
    local c = coroutine.yield(a + b)
    print("got", c)
    local d, e = coroutine.yield(c * 2)
    print("got", d, e)
    return "end"
end)
print(coroutine.status(co))
print(coroutine.resume(co, 1, 2))
print(coroutine.status(co))
print(coroutine.resume(co, 10))
print(coroutine.resume(co, "x", "y"))
print(coroutine.status(co))
print(coroutine.resume(co))
local gen = coroutine.wrap(function() for i = 1, 3 do coroutine.yield(i) end end)
print(gen(), gen(), gen())
local function permgen(a, n)
    if n == 0 then coroutine.yield(a) else
        for i = 1, n do
            a[n], a[i] = a[i], a[n]
            permgen(a, n - 1)
            a[n], a[i] = a[i], a[n]
        end
    end
end
for p in coroutine.wrap(function() permgen({1, 2, 3}, 3) end) do print(table.concat(p, "")) end
local bad = coroutine.create(function() error("boom", 0) end)
print(coroutine.resume(bad))
print(coroutine.status(bad))
)lua"},
    {"metatables", R"lua(
local V = {}
V.__index = V
function V.new(x, y) return setmetatable({x = x, y = y}, V) end
V.__add = function(a, b) return V.new(a.x + b.x, a.y + b.y) end
V.__eq = function(a, b) return a.x == b.x and a.y == b.y end
V.__lt = function(a, b) return a.x < b.x end
V.__le = function(a, b) return a.x <= b.x end
V.__concat = function(a, b) return "V" .. a.x .. "/" .. b.x end
V.__unm = function(a) return V.new(-a.x, -a.y) end
V.__tostring = function(v) return "(" .. v.x .. "," .. v.y .. ")" end
V.__call = function(self, k) return self[k] end
function V:len2() return self.x * self.x + self.y * self.y end
local a, b = V.new(1, 2), V.new(3, 4)
print(tostring(a + b), a == V.new(1, 2), a ~= b, a < b, b <= a, a .. b, tostring(-a))
print(a:len2(), b("y"), getmetatable(a) == V)
local log = {}
local proxy = setmetatable({}, {
    __index = function(t, k) return k .. "!" end,
    __newindex = function(t, k, v) table.insert(log, k .. "=" .. tostring(v)); rawset(t, k, v) end,
})
print(proxy.foo, proxy[1])
proxy.a = 1
proxy.a = 2
print(proxy.a, table.concat(log, " "))
local base = {greet = function(self) return "hi " .. self.name end}
local derived = setmetatable({name = "d"}, {__index = base})
print(derived:greet())
local sorted = {V.new(3, 0), V.new(1, 0), V.new(2, 0)}
table.sort(sorted)
print(tostring(sorted[1]), tostring(sorted[2]), tostring(sorted[3]))
local locked = setmetatable({}, {__metatable = "locked"})
print(getmetatable(locked), pcall(setmetatable, locked, {}))
)lua"},
    {"errors", R"lua(
print(pcall(error, "plain", 0))
print(pcall(function() error("level zero", 0) end))
local ok, e = pcall(function() error({code = 42}) end)
print(ok, type(e), e.code)
print(pcall(function() return 1, 2, 3 end))
print(pcall(assert, false, "assert message"))
print(pcall(assert, false))
local function thrower(n) if n == 0 then error("deep", 0) end return thrower(n - 1) end
print(pcall(thrower, 50))
print(pcall(pcall, error, "x"))
local ok2, e2 = pcall(string.rep)
print(ok2, type(e2))
-- Left out, as the two versions differ: assert returns only its first value in
-- 5.0; argument errors quote names differently; coroutine.running is 5.1 only.
)lua"},
    {"error_messages", R"lua(
local function msg(f, a, b)
    local ok, e = pcall(f, a, b)
    if type(e) == "string" then e = string.gsub(e, "^[^:]*:%d+: ", "") end
    print(ok, e)
end
msg(function() return {} < {} end)
msg(function() return 1 < nil end)
msg(function() return "a" <= 1 end)
msg(function() return (function() end)()() end)
msg(function() return {} .. "x" end)
msg(function() return ({}) + 1 end)
msg(function() local a = "x" + 1 end)
msg(function() local t = {} t[nil] = 1 end)
msg(function() local t = {} t[0/0] = 1 end)
msg(string.find, "a", "(a")
msg(string.find, "a", "%1")
msg(string.find, "a", "%b")
msg(string.find, "a", string.rep("()", 33))
msg(table.sort, {3, 2, 1, 5, 4, 7, 6, 9, 8, 10, 12, 11}, function(a, b) return true end)
local dead = coroutine.create(function() end)
coroutine.resume(dead)
print(coroutine.resume(dead))
msg(coroutine.wrap(function()
    local t = setmetatable({}, {__index = function(t, k) return coroutine.yield(k) end})
    return t.x
end))
msg(coroutine.wrap(function() error(42) end))
print(xpcall(function() error("x") end, function(m) error("y") end))
msg(error, "plain", 0)
msg(function() error("with position") end)
msg(function() error("level two", 2) end)
msg(setmetatable, setmetatable({}, {__metatable = 1}), {})
)lua"},
    {"oop_and_loops", R"lua(
local Account = {}
Account.__index = Account
function Account.new(balance) return setmetatable({balance = balance}, Account) end
function Account:deposit(v) self.balance = self.balance + v; return self end
function Account:withdraw(v)
    if v > self.balance then error("insufficient funds", 0) end
    self.balance = self.balance - v
end
local acc = Account.new(100)
acc:deposit(50):deposit(25)
print(acc.balance, pcall(acc.withdraw, acc, 1000), acc.balance)
acc:withdraw(75)
print(acc.balance)
local sum = 0
for i = 10, 1, -2 do sum = sum + i end
print(sum)
for i = 1, 0 do print("never") end
local i = 0
while true do i = i + 1; if i > 5 then break end end
repeat i = i - 1 until i <= 2
print(i)
local t = {n1 = 1}
t[1.5] = "f"; t[true] = "b"
print(t[1.5], t[true], t.n1, t.missing)
print(not nil, not 0, nil and 1, false or "d", 1 and 2, nil or false)
)lua"},
    // Arrays with holes, assignments through __newindex, insertions at
    // positions and into many fresh tables, numbers as text, case mapping,
    // and patterns over subjects long and short.
    {"tables_and_strings", R"lua(
local t, k = {}, 0
for i = 1, 100 do k = k + 1 if k == 7 then k = 0 else t[i] = i * i end end
local s, holes = 0, 0
for i = 1, 100 do if t[i] then s = s + t[i] else holes = holes + 1 end end
print(s, holes, t[7], t[100])
t[7] = 'seven' t[200] = 'far'
print(t[7], t[200], t[199])
local log = ''
local p = setmetatable({10, 20}, {__newindex = function(t, k, v) log = log .. k .. '=' .. v .. ';' rawset(t, k, v) end})
p[1] = 11 p[3] = 30 p[3] = 31 p.x = 'y' p[2] = nil p[2] = 22
print(p[1], p[2], p[3], p.x, log)
local q = {}
for i = 1, 5 do table.insert(q, i) end
table.insert(q, 1, 0) table.insert(q, 4, 'm') table.insert(q, table.getn(q) + 1, 'end')
print(table.getn(q), table.concat(q, ','))
print(table.remove(q, 1), table.remove(q), table.concat(q, ','))
local fresh = {}
for i = 1, 200 do local f = {} table.insert(f, i) table.insert(f, 1, -i) fresh[i] = f end
print(fresh[1][1], fresh[1][2], fresh[200][1], fresh[200][2], table.getn(fresh[50]))
local z = 0
print(1e14, 99999999999999, -99999999999999, 123456789012345, 9007199254740992, -z, 1/0, -1/0, 0.1, 1/3, 1e-5, 2.5e-310)
print('word' .. 1 .. ',' .. -1 .. ',' .. 1e14 .. ',' .. 99999999999999 .. ',' .. 0.5 .. ',' .. -z .. ',' .. 1e300 * 10)
local parts = {}
for i = 1, 2000 do parts[i] = 'w' .. i end
print(table.concat(parts, '', 1995, 2000))
local all = '' for b = 32, 126 do all = all .. string.char(b) end
local long = string.rep(all, 20)
print(string.upper(all), string.lower(all))
print(string.upper(long) == string.rep(string.upper(all), 20), string.lower(long) == string.rep(string.lower(all), 20))
for _, item in ipairs({'%a', '%d', '%l', '%p', '%s', '%u', '%w', '%x', '%A', '%W', '[%a_]', '[^%d%s]'}) do
  local r, n = string.gsub(long, item, '')
  print(item, n, string.len(r))
end
print(string.gsub(string.rep('ab12 cd345 ', 3), '(%a+)(%d+)', '%2-%1'))
print(string.gsub('ab12 cd345', '(%a+)(%d+)', function(w, d) return d .. w end))
print(string.gsub('hello world', '^%a+', 'X'), string.gsub('hello world', '%a+$', 'X'))
print(string.gsub(string.rep('f(a(b)c)', 3), '%b()', '[]'))
print(string.gsub('THE (quick) fox', '%f[%a]%a+', 'w'))
print(string.gsub('abc', '()b', '%1'))
)lua"},
};

// Buffer of the run in progress. RunOurs points it at its local string while the state is alive
// and sets it back to null afterwards, so CapturePrint may only run inside RunOurs, and only one
// run can be in progress at a time.
std::string* g_output = nullptr;

// Replaces the global print: same formatting (tostring, tabs, newline), but
// into a buffer.
int CapturePrint(lua_State* L)
{
    // The arguments sit in slots 1..n. The global tostring is pushed at n+1 and stays there
    // through the loop, because each iteration pushes and then pops exactly one value.
    int n = lua_gettop(L);
    lua_getglobal(L, "tostring");
    for (int i = 1; i <= n; i++) {
        // lua_call consumes both the function and its argument, so tostring is copied each time.
        // Trace for print(1, 2): [1, 2, tostring] becomes [1, 2, tostring, tostring, 1]; the call
        // leaves [1, 2, tostring, "1"], and the pop returns to [1, 2, tostring].
        lua_pushvalue(L, -1);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        const char* s = lua_tostring(L, -1);
        // lua_tostring yields null for anything that is neither a string nor a number, so only a
        // tostring (or __tostring) result of another type raises this error. luaL_error raises the
        // error and does not return normally.
        if (s == nullptr) return luaL_error(L, "`tostring' must return a string to `print'");
        // Tabs go only between values, and the newline goes after the last one, so a call with no
        // arguments still prints an empty line.
        if (i > 1) *g_output += '\t';
        // The explicit length from lua_strlen keeps embedded zero bytes; appending a plain C
        // string would stop at the first zero.
        g_output->append(s, lua_strlen(L, -1));
        lua_pop(L, 1);
    }
    *g_output += '\n';
    // Returns no values, like the standard print.
    return 0;
}

// Returns the printed text, or "error: ..." when the script fails.
std::string RunOurs(const char* code)
{
    // Collects this run's output. It is returned even when the script fails, so text printed
    // before the failure is still compared.
    std::string out;
    g_output = &out;
    // A fresh state for each script, so globals set by one script cannot reach the next.
    lua_State* L = lua_open();
    // Only these three libraries are opened. A script that needs a function from any other library
    // fails here and ends in an "error:" line, which the reference output will not match.
    luaopen_base(L);
    luaopen_table(L);
    luaopen_string(L);
    // Clears any values the library openers left on the stack before the chunk is loaded.
    lua_settop(L, 0);
    // Registered after luaopen_base, so it replaces the standard print global.
    lua_register(L, "print", CapturePrint);
    // The length comes from char_traits because the code is a NUL-terminated string. A chunk name
    // starting with '=' is used as is in messages, so positions read "diff:line:".
    int status = luaL_loadbuffer(L, code, std::char_traits<char>::length(code), "=diff");
    // The chunk runs only if it compiled. Either failure leaves one error value on the stack, and
    // lua_pcall is given no handler.
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
    if (status != 0) {
        // An error value that is neither a string nor a number, such as a table passed to error,
        // gives null here, so "?" is written instead.
        const char* msg = lua_tostring(L, -1);
        out += "error: " + std::string(msg ? msg : "?");
    }
    // The state is closed before g_output is cleared; after lua_close no print call can reach the
    // buffer.
    lua_close(L);
    g_output = nullptr;
    return out;
}

// Runs the reference interpreter on the script and returns its standard output,
// or "error: ..." when it exits with a failure.
std::string RunReference(const char* code)
{
    // fds[0] is the read end and fds[1] the write end.
    int fds[2];
    if (pipe(fds) != 0) return "error: pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // These actions run in the child, in order. Its stdout becomes the pipe's write end, then both
    // original descriptors are closed, so only descriptor 1 still refers to the pipe. stderr is
    // left alone, so the reference's own error text never enters the comparison.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    // argv needs writable char arrays, which these local arrays provide for the program name and
    // the -e flag.
    char arg0[] = "lua5.1";
    char arg1[] = "-e";
    // The copy gives a writable buffer through data(), and it lives until posix_spawn has
    // returned.
    std::string script = code;
    char* argv[] = {arg0, arg1, script.data(), nullptr};
    pid_t pid = 0;
    // Null attributes mean default spawn settings. posix_spawn returns an error number instead of
    // setting errno, and 0 means a child was started.
    int rc = posix_spawn(&pid, kReferenceLua, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its write end before reading. While any write end stays open, read never
    // reports end-of-file, and the loop would block after the child exits.
    close(fds[1]);
    std::string out;
    if (rc == 0) {
        // Reads in 4096-byte chunks until read returns 0 (end-of-file once the child's stdout
        // closes) or -1.
        char buffer[4096];
        ssize_t got;
        while ((got = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(got));
    }
    // The read end is closed on both paths, and a failed spawn returns only after that.
    close(fds[0]);
    if (rc != 0) return "error: spawn failed";
    int wstatus = 0;
    // Waiting only after the pipe is drained matters: a child that fills the pipe would block on
    // write while the parent blocked in waitpid.
    waitpid(pid, &wstatus, 0);
    // Death by a signal or a nonzero exit status appends the marker. The test looks for this
    // marker before comparing anything.
    if (!WIFEXITED(wstatus) || WEXITSTATUS(wstatus) != 0) out += "error: reference interpreter failed";
    return out;
}

// The fixture is parameterized by Script; GetParam yields the current corpus entry.
class LuaDifferentialTest : public ::testing::TestWithParam<Script> {};

TEST_P(LuaDifferentialTest, OutputMatchesReference)
{
    // Without an executable reference there is nothing to compare against, so the case is skipped
    // rather than failed.
    if (access(kReferenceLua, X_OK) != 0) GTEST_SKIP() << kReferenceLua << " is not installed";
    const Script& script = GetParam();
    std::string expected = RunReference(script.code);
    // The reference runs first. If it failed, the assertion stops the case, since a comparison
    // would not say anything about our interpreter.
    ASSERT_EQ(expected.find("error: "), std::string::npos) << "reference failed on " << script.name;
    // Compares the whole captured text exactly, tabs and newlines included, and the script's name
    // labels any failure.
    EXPECT_EQ(RunOurs(script.code), expected) << script.name;
}

// Creates one test per kScripts entry. The lambda turns the entry's name into the test suffix, for
// example Corpus/LuaDifferentialTest.OutputMatchesReference/patterns.
INSTANTIATE_TEST_SUITE_P(Corpus, LuaDifferentialTest, ::testing::ValuesIn(kScripts),
                         [](const ::testing::TestParamInfo<Script>& info) { return std::string(info.param.name); });

}  // namespace
