// The base library: the global functions of every script state and the
// "coroutine" table, plus the registry names of the per-type metatables.
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lua/lua_aux.h"
#include "lua/lua_lib.h"
#include "platform/text_encoding.h"

namespace {

// ---- Conversions ------------------------------------------------------------------------

// "%p"-style text of the value's address ("table: 0x...").
std::string AddressText(lua_State* L, int idx)
{
    // Userdata report the address of their block and other types report the pointer from
    // lua_topointer, so two references to one table give the same text.
    char buff[64];
    int t = lua_type(L, idx);
    const void* p = (t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA) ? lua_touserdata(L, idx) : lua_topointer(L, idx);
    std::snprintf(buff, sizeof(buff), "%s: %p", lua_typename(L, t), p);
    return buff;
}

void PushWidened(lua_State* L, const std::string& text)
{
    // Each char becomes one 16-bit unit by plain conversion; the callers pass number text and
    // address text.
    std::u16string w(text.begin(), text.end());
    lua_pushlwstring(L, reinterpret_cast<const lua_WChar*>(w.data()), w.size());
}

int luaB_tostring(lua_State* L)
{
    char buff[64];
    luaL_checkany(L, 1);
    // A __tostring metamethod takes precedence over every case below, and its single result is
    // returned as it is.
    if (luaL_callmeta(L, 1, "__tostring")) return 1;
    switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
        lua_pushstring(L, lua_tostring(L, 1));
        return 1;
    case LUA_TSTRING:
        lua_pushvalue(L, 1);
        return 1;
    case LUA_TWSTRING: {
        // Each unit's low byte.
        const lua_WChar* w = lua_towstring(L, 1);
        size_t n = lua_strlen(L, 1);
        std::string s(n, '\0');
        // For example, the unit 0x263A becomes the byte 0x3A.
        for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(w[i] & 0xFF);
        lua_pushlstring(L, s.data(), s.size());
        return 1;
    }
    case LUA_TBOOLEAN:
        lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
        return 1;
    case LUA_TNIL:
        lua_pushliteral(L, "nil");
        return 1;
    default:
        // This case covers tables, functions, userdata, threads and light userdata. The text
        // passes through a 64-byte buffer, so it is cut to at most 63 bytes.
        std::snprintf(buff, sizeof(buff), "%s", AddressText(L, 1).c_str());
        lua_pushstring(L, buff);
        return 1;
    }
}

int luaB_towstring(lua_State* L)
{
    // This is the wide counterpart of tostring and does no metamethod lookup. Booleans, light
    // userdata and a missing argument reach the argument error at the end.
    switch (lua_type(L, 1)) {
    case LUA_TWSTRING:
        lua_pushvalue(L, 1);
        return 1;
    case LUA_TNUMBER: {
        char buff[64];
        // With %.14g, 0.1 becomes "0.1" and 1e15 becomes "1e+15", and the text is then widened
        // unit by unit.
        std::snprintf(buff, sizeof(buff), "%.14g", lua_tonumber(L, 1));
        PushWidened(L, buff);
        return 1;
    }
    case LUA_TSTRING: {
        // Each byte becomes the unit of the same value (0xE9 stays 0x00E9).
        const char* s = lua_tostring(L, 1);
        size_t n = lua_strlen(L, 1);
        std::u16string w(n, u'\0');
        for (size_t i = 0; i < n; i++) w[i] = static_cast<unsigned char>(s[i]);
        lua_pushlwstring(L, reinterpret_cast<const lua_WChar*>(w.data()), n);
        return 1;
    }
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
    case LUA_TTHREAD:
        PushWidened(L, AddressText(L, 1));
        return 1;
    case LUA_TNIL:
        // nil gives the byte string "nil", not a wide one.
        lua_pushliteral(L, "nil");
        return 1;
    default:
        luaL_argerror(L, 1, "value expected");
    }
}

int luaB_print(lua_State* L)
{
    // Both converters are looked up as globals once per call, so a script that replaces tostring
    // or towstring changes what print shows. They sit at n+1 and n+2, above the arguments.
    int n = lua_gettop(L);
    lua_getglobal(L, "towstring");
    lua_getglobal(L, "tostring");
    int towstringIndex = n + 1;
    int tostringIndex = n + 2;
    std::string out;
    for (int i = 1; i <= n; i++) {
        // Wide arguments go through towstring and are encoded to UTF-8; all others go through
        // tostring and are copied as bytes. A converter that returns any other type raises.
        bool wide = lua_type(L, i) == LUA_TWSTRING;
        lua_pushvalue(L, wide ? towstringIndex : tostringIndex);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        if (i > 1) out += '\t';
        int t = lua_type(L, -1);
        if (wide && (t == LUA_TWSTRING || t == LUA_TNUMBER)) {
            const lua_WChar* w = lua_towstring(L, -1);
            size_t len = lua_strlen(L, -1);
            out += platform::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(w), len));
        } else if (!wide && (t == LUA_TSTRING || t == LUA_TNUMBER)) {
            out.append(lua_tostring(L, -1), lua_strlen(L, -1));
        } else {
            luaL_error(L, "`tostring' must return a string to `print'");
        }
        lua_pop(L, 1);
    }
    // The whole line is built first, then written with a single fwrite and flushed.
    out += '\n';
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return 0;
}

// The result of an unsigned conversion to 32 bits from what the 64-bit one
// gave: a magnitude beyond 32 bits is the largest value (as for a negative
// numeral), a negative numeral within them wraps around.
uint32_t ToUnsigned32(const char* text, unsigned long long v, bool overflow)
{
    while (std::isspace(static_cast<unsigned char>(*text))) text++;
    // strtoull negates the value of a numeral with a minus sign, and undoing that recovers the
    // magnitude. For example, "-5" gives v = 2^64-5, magnitude 5 and result 0xFFFFFFFB.
    // "-100000000" in base 16 has a magnitude above 32 bits and gives 0xFFFFFFFF.
    bool negative = *text == '-';
    unsigned long long magnitude = negative ? 0 - v : v;
    if (overflow || magnitude > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    return static_cast<uint32_t>(v);
}

int luaB_tonumber(lua_State* L)
{
    // The base defaults to 10. An explicit 10 or 10.0 also takes the plain conversion below, which
    // accepts whatever lua_isnumber does and otherwise yields nil.
    lua_Number b = luaL_optnumber(L, 2, 10);
    int base = luaL_numbertoint(b);
    if (b == 10) {
        luaL_checkany(L, 1);
        if (lua_isnumber(L, 1)) {
            lua_pushnumber(L, lua_tonumber(L, 1));
            return 1;
        }
    } else {
        std::string text;
        if (lua_type(L, 1) == LUA_TWSTRING) {
            const lua_WChar* w = lua_towstring(L, 1);
            size_t n = lua_strlen(L, 1);
            // The base must be a whole number in 2..36. For example, 2.5 truncates to 2 but fails
            // the b == base test.
            luaL_argcheck(L, 2 <= base && base <= 36 && b == base, 2, "base out of range");
            // Wide text of 100 or more units gives nil without parsing; shorter text keeps each
            // unit's low byte.
            if (n >= 100) {
                lua_pushnil(L);
                return 1;
            }
            for (size_t i = 0; i < n; i++) text += static_cast<char>(w[i] & 0xFF);
        } else {
            size_t n = 0;
            const char* s = luaL_checklstring(L, 1, &n);
            luaL_argcheck(L, 2 <= base && base <= 36 && b == base, 2, "base out of range");
            text.assign(s, n);
        }
        const char* s1 = text.c_str();
        char* s2 = nullptr;
        // errno is cleared so that an ERANGE afterwards can only come from this strtoull call,
        // which signals a value beyond 64 bits.
        errno = 0;
        unsigned long long v = std::strtoull(s1, &s2, base);
        // s1 == s2 means no digit was read, as for "g" in base 16. strtoull skips leading
        // whitespace itself, and trailing whitespace is skipped here. For example, tonumber("ff",
        // 16) gives 255, while tonumber("ff x", 16) gives nil.
        if (s1 != s2) {
            while (std::isspace(static_cast<unsigned char>(*s2))) s2++;
            // Nothing may follow the digits, not even a zero byte inside the text.
            if (s2 == s1 + text.size()) {
                lua_pushnumber(L, ToUnsigned32(s1, v, errno == ERANGE));
                return 1;
            }
        }
    }
    lua_pushnil(L);
    return 1;
}

// ---- Errors, metatables, environments ------------------------------------------------------

int luaB_error(lua_State* L)
{
    int level = luaL_optint(L, 2, 1);
    luaL_checkany(L, 1);
    int t = lua_type(L, 1);
    // Text messages with a positive level get the position pushed by luaL_where in front of them.
    // Level 0 and any other value, including wide strings and tables, are raised unchanged.
    if ((t == LUA_TSTRING || t == LUA_TNUMBER) && level > 0) {
        luaL_where(L, level);
        lua_pushvalue(L, 1);
        lua_concat(L, 2);
    } else {
        lua_settop(L, 1);
    }
    return lua_error(L);
}

int luaB_getmetatable(lua_State* L)
{
    luaL_checkany(L, 1);
    if (!lua_getmetatable(L, 1)) {
        lua_pushnil(L);
        return 1;
    }
    // When the metatable has a __metatable field, that field is pushed on top and returned in
    // place of the metatable.
    luaL_getmetafield(L, 1, "__metatable");
    return 1;
}

int luaB_setmetatable(lua_State* L)
{
    int t = lua_type(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
    // A __metatable field marks the current metatable as protected, and both replacing and
    // clearing it raise.
    if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
    // Extra arguments are dropped so the new metatable or nil is on top for lua_setmetatable. That
    // call pops it and leaves the table at 1 as the result.
    lua_settop(L, 2);
    lua_setmetatable(L, 1);
    return 1;
}

// Pushes the function named by argument 1: a function, or a stack level
// (level 0 pushes nothing and leaves the global table to the caller).
void GetFunc(lua_State* L)
{
    if (lua_isfunction(L, 1)) {
        lua_pushvalue(L, 1);
        return;
    }
    lua_Debug ar;
    // A missing argument means level 1, the caller of getfenv or setfenv.
    int level = luaL_optint(L, 1, 1);
    luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
    if (level == 0) {
        lua_pushvalue(L, LUA_GLOBALSINDEX);
        return;
    }
    if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
    lua_getinfo(L, "f", &ar);
    // lua_getinfo pushes nil when the frame at that level has no function, which happens for a
    // tail call.
    if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

int luaB_getfenv(lua_State* L)
{
    GetFunc(L);
    // Only level 0 makes GetFunc leave a table while argument 1 is not a function, so this
    // condition selects that level.
    if (lua_istable(L, -1) && !lua_isfunction(L, 1) && luaL_optint(L, 1, 1) == 0) {
        // level 0: the thread's global table itself
    } else {
        lua_getfenv(L, -1);
    }
    luaL_getmetafield(L, -1, "__fenv");  // a protected environment shows its "__fenv"
    return 1;
}

int luaB_setfenv(lua_State* L)
{
    luaL_checktype(L, 2, LUA_TTABLE);
    GetFunc(L);
    // Level 0 works on the thread's globals. The copy pushed stands in for the environment, so the
    // __fenv check also guards the global table, and the new table then replaces LUA_GLOBALSINDEX.
    bool levelZero = lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0;
    if (levelZero) {
        lua_pushvalue(L, -1);
    } else {
        lua_getfenv(L, -1);
    }
    if (luaL_getmetafield(L, -1, "__fenv")) luaL_error(L, "`setfenv' cannot change a protected environment");
    // Popping the environment or its copy leaves the function at -2, under the new table.
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (levelZero) {
        lua_replace(L, LUA_GLOBALSINDEX);
        return 0;
    }
    // A zero result from lua_setfenv means the environment was not set, and it is reported as an
    // error.
    if (lua_setfenv(L, -2) == 0) luaL_error(L, "`setfenv' cannot change environment of given function");
    return 0;
}

// ---- Tables ---------------------------------------------------------------------------------

int luaB_next(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    // Padding or cutting to two values makes a missing key nil, which asks lua_next for the first
    // key.
    lua_settop(L, 2);
    // At the end of the table lua_next pushes nothing and returns 0, so a single nil is returned.
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

int luaB_pairs(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    // next is fetched raw from the globals, so a metatable on the global table does not affect it.
    // pairs returns next, the table and nil for the generic for.
    lua_pushliteral(L, "next");
    lua_rawget(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

int luaB_ipairs(lua_State* L)
{
    lua_Number i = lua_tonumber(L, 2);
    luaL_checktype(L, 1, LUA_TTABLE);
    // Called with just the table, ipairs returns itself as the iterator, together with the table
    // and 0. The generic for then calls it with the last index: ipairs(t, 0) returns 1 and t[1]. A
    // nil element ends the loop because no values are returned.
    if (i == 0 && lua_isnone(L, 2)) {
        lua_pushliteral(L, "ipairs");
        lua_rawget(L, LUA_GLOBALSINDEX);
        lua_pushvalue(L, 1);
        lua_pushnumber(L, 0);
        return 3;
    }
    i++;
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, luaL_numbertoint(i));
    return lua_isnil(L, -1) ? 0 : 2;
}

int luaB_rawequal(lua_State* L)
{
    luaL_checkany(L, 1);
    luaL_checkany(L, 2);
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

int luaB_rawget(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    lua_settop(L, 2);
    lua_rawget(L, 1);
    return 1;
}

int luaB_rawset(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checkany(L, 2);
    luaL_checkany(L, 3);
    lua_settop(L, 3);
    lua_rawset(L, 1);
    // The table is returned, since it is left alone on the stack after lua_rawset pops the key and
    // value.
    return 1;
}

int luaB_type(lua_State* L)
{
    luaL_checkany(L, 1);
    lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
    return 1;
}

int luaB_assert(lua_State* L)
{
    luaL_checkany(L, 1);
    if (!lua_toboolean(L, 1)) luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
    // Only the first argument is returned.
    lua_settop(L, 1);
    return 1;
}

int luaB_unpack(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    int n = luaL_getn(L, 1);
    // The stack must have room for all n values before any of them is pushed.
    luaL_checkstack(L, n, "table too big to unpack");
    for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
    return n;
}

// ---- Calls and loading -------------------------------------------------------------------------

int luaB_pcall(lua_State* L)
{
    luaL_checkany(L, 1);
    // Argument 1 is called with all the others. On success the stack holds every result, and on
    // failure it holds the error value. The status boolean is inserted below them, giving true
    // plus the results, or false plus the message.
    int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

int luaB_xpcall(lua_State* L)
{
    luaL_checkany(L, 2);
    // Only the function and the handler are kept. Moving the handler to 1 puts the function on top
    // for the call and lets index 1 name the handler. After the call the boolean replaces the
    // handler at 1.
    lua_settop(L, 2);
    lua_insert(L, 1);
    int status = lua_pcall(L, 0, LUA_MULTRET, 1);
    lua_pushboolean(L, status == 0);
    lua_replace(L, 1);
    return lua_gettop(L);
}

int luaB_collectgarbage(lua_State* L)
{
    lua_setgcthreshold(L, luaL_optint(L, 1, 0));
    return 0;
}

int luaB_gcinfo(lua_State* L)
{
    lua_pushnumber(L, lua_getgccount(L));
    lua_pushnumber(L, lua_getgcthreshold(L));
    return 2;
}

int LoadResult(lua_State* L, int status)
{
    // On success the chunk is already on top and is the one result. On failure nil is inserted
    // below the message, so the script gets nil and the message.
    if (status == 0) return 1;
    lua_pushnil(L);
    lua_insert(L, -2);
    return 2;
}

int luaB_loadfile(lua_State* L)
{
    const char* fname = luaL_checkstring(L, 1);
    return LoadResult(L, luaL_loadfile(L, fname));
}

int luaB_dofile(lua_State* L)
{
    const char* fname = luaL_checkstring(L, 1);
    // n is taken before the load, so every value the chunk returns, and only those, is counted.
    int n = lua_gettop(L);
    // A failed load raises the message it pushed, while errors raised while running the chunk
    // propagate from lua_call.
    if (luaL_loadfile(L, fname) != 0) lua_error(L);
    lua_call(L, 0, LUA_MULTRET);
    return lua_gettop(L) - n;
}

int luaB_loadstring(lua_State* L)
{
    size_t l = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    // The chunk name defaults to the source text itself.
    const char* chunkname = luaL_optstring(L, 2, s);
    return LoadResult(L, luaL_loadbuffer(L, s, l, chunkname));
}

// ---- require ----------------------------------------------------------------------------------

// Pushes the search path: the global LUA_PATH, the environment's, or the default.
const char* PushPath(lua_State* L)
{
    // The path stays pushed, and require relies on it at index 3; the returned pointer points into
    // that pushed string. A LUA_PATH global that is not a string is ignored.
    lua_getglobal(L, "LUA_PATH");
    if (lua_type(L, -1) == LUA_TSTRING) return lua_tostring(L, -1);
    lua_pop(L, 1);
    const char* env = std::getenv("LUA_PATH");
    lua_pushstring(L, env ? env : "?;?.lua");
    return lua_tostring(L, -1);
}

int luaB_require(lua_State* L)
{
    luaL_checkstring(L, 1);
    lua_settop(L, 1);
    lua_getglobal(L, "_LOADED");
    if (!lua_istable(L, 2)) luaL_error(L, "`_LOADED' is not a table");
    std::string path = PushPath(L);  // index 3
    lua_pushvalue(L, 1);
    lua_rawget(L, 2);
    // A true value already in _LOADED means the package has run before, and it is returned without
    // loading.
    if (lua_toboolean(L, -1)) return 1;
    lua_pop(L, 1);
    std::string name(lua_tostring(L, 1), lua_strlen(L, 1));
    int status = LUA_ERRFILE;
    size_t start = 0;
    // Each ';'-separated component has every '?' replaced by the name. For example, path "?;?.lua"
    // with name "m" tries "m" and then "m.lua". Empty components, from ";;" or a trailing ';', are
    // skipped, and start passes the end after the last component.
    while (start <= path.size()) {
        size_t end = path.find(';', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        if (component.empty()) continue;
        std::string candidate;
        int marks = 0;
        for (char c : component) {
            if (c == '?') {
                candidate += name;
                marks++;
            } else {
                candidate += c;
            }
        }
        luaL_checkstack(L, marks, "too many marks in a path component");
        status = luaL_loadfile(L, candidate.c_str());
        // Only a file that could not be opened or read moves on to the next component, and its
        // message is popped. Any other failure stops the search and is reported below.
        if (status != LUA_ERRFILE) break;
        lua_pop(L, 1);
    }
    if (status == LUA_ERRFILE) luaL_error(L, "could not load package `%s' from path `%s'", name.c_str(), path.c_str());
    if (status != 0) luaL_error(L, "error loading package `%s' (%s)", name.c_str(), lua_tostring(L, -1));
    // _REQUIREDNAME holds the package name while the chunk runs. The old value is kept under the
    // chunk, the chunk is called, and the old value, now on top, is restored.
    lua_getglobal(L, "_REQUIREDNAME");
    lua_insert(L, -2);
    lua_pushvalue(L, 1);
    lua_setglobal(L, "_REQUIREDNAME");
    lua_call(L, 0, 1);
    lua_insert(L, -2);
    lua_setglobal(L, "_REQUIREDNAME");
    // A chunk that returns nil is stored as true, so the package is not loaded again and require
    // still returns a true value.
    if (lua_isnil(L, -1)) {
        lua_pushboolean(L, 1);
        lua_replace(L, -2);
    }
    lua_pushvalue(L, 1);
    lua_pushvalue(L, -2);
    lua_rawset(L, 2);
    return 1;
}

// ---- newproxy -----------------------------------------------------------------------------------

int luaB_newproxy(lua_State* L)
{
    // Upvalue 1 is the table whose keys are the metatables newproxy made. A false or absent
    // argument gives a size-0 userdata with no metatable. true gives it a fresh metatable recorded
    // in that table, and a proxy argument shares that proxy's metatable.
    lua_settop(L, 1);
    lua_newuserdata(L, 0);
    if (lua_toboolean(L, 1) == 0) return 1;
    if (lua_isboolean(L, 1)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        // The new metatable is recorded as a key with the value true, and its copy stays on top
        // for lua_setmetatable.
        lua_rawset(L, lua_upvalueindex(1));
    } else {
        int validproxy = 0;
        // Only a userdata whose metatable is a key of the table counts as a proxy; any other value
        // raises.
        if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
            lua_rawget(L, lua_upvalueindex(1));
            validproxy = lua_toboolean(L, -1);
            lua_pop(L, 1);
        }
        luaL_argcheck(L, validproxy, 1, "boolean or proxy expected");
        lua_getmetatable(L, 1);
    }
    lua_setmetatable(L, 2);
    return 1;
}

// ---- Coroutines ---------------------------------------------------------------------------------

// Resumes co with narg values from L; returns the number of results moved
// to L, or -1 with the error value on L.
int AuxResume(lua_State* L, lua_State* co, int narg)
{
    // The coroutine's stack must have room for the arguments before they are moved over.
    if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
    lua_xmove(L, co, narg);
    int status = lua_resume(co, narg);
    // On status 0, every value left on the coroutine's stack is a result. Any other status moves
    // only the top value, the error, back to L.
    if (status == 0) {
        int nres = lua_gettop(co);
        if (!lua_checkstack(L, nres)) luaL_error(L, "too many results to resume");
        lua_xmove(co, L, nres);
        return nres;
    }
    lua_xmove(co, L, 1);
    return -1;
}

int luaB_coresume(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    int r = AuxResume(L, co, lua_gettop(L) - 1);
    if (r < 0) {
        lua_pushboolean(L, 0);
        lua_insert(L, -2);
        return 2;
    }
    lua_pushboolean(L, 1);
    // true is inserted below the r results. For example, with r = 2 the stack a, b becomes true,
    // a, b, and three values are returned.
    lua_insert(L, -(r + 1));
    return r + 1;
}

int AuxWrap(lua_State* L)
{
    lua_State* co = lua_tothread(L, lua_upvalueindex(1));
    // The thread is the closure's upvalue. Every argument is passed to resume, and the results
    // come back without a status flag.
    int r = AuxResume(L, co, lua_gettop(L));
    if (r < 0) {
        // Text gets the caller's position, as error() gives it; a wide
        // string or any other value is raised again as it is.
        int t = lua_type(L, -1);
        if (t == LUA_TSTRING || t == LUA_TNUMBER) {
            luaL_where(L, 1);
            lua_insert(L, -2);
            lua_concat(L, 2);
        }
        lua_error(L);
    }
    return r;
}

int luaB_cocreate(lua_State* L)
{
    // Only Lua functions can start a coroutine; a C function gets the argument error.
    luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
    lua_State* NL = lua_newthread(L);
    lua_pushvalue(L, 1);
    // The function moves onto the new thread's stack, where the first resume finds it. The thread
    // itself stays on L as the result.
    lua_xmove(L, NL, 1);
    return 1;
}

int luaB_cowrap(lua_State* L)
{
    luaB_cocreate(L);
    // cocreate leaves the thread on top, and it becomes the single upvalue of the AuxWrap closure.
    lua_pushcclosure(L, AuxWrap, 1);
    return 1;
}

// Every argument is yielded and becomes a result of the resume.
int luaB_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

int luaB_costatus(lua_State* L)
{
    lua_State* co = lua_tothread(L, 1);
    luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
    if (L == co) {
        lua_pushliteral(L, "running");
    } else {
        lua_Debug ar;
        // A thread with no active frame and an empty stack has finished. One with a frame, or with
        // its function still waiting, is reported suspended, and so is any thread other than L
        // that is itself resuming another.
        if (lua_getstack(co, 0, &ar) == 0 && lua_gettop(co) == 0)
            lua_pushliteral(L, "dead");
        else
            lua_pushliteral(L, "suspended");
    }
    return 1;
}

// Each pair becomes a global of that name, and the null pair ends the list.
const luaL_reg base_funcs[] = {
    {"error", luaB_error},
    {"getmetatable", luaB_getmetatable},
    {"setmetatable", luaB_setmetatable},
    {"getfenv", luaB_getfenv},
    {"setfenv", luaB_setfenv},
    {"next", luaB_next},
    {"ipairs", luaB_ipairs},
    {"pairs", luaB_pairs},
    {"print", luaB_print},
    {"tonumber", luaB_tonumber},
    {"tostring", luaB_tostring},
    {"towstring", luaB_towstring},
    {"type", luaB_type},
    {"assert", luaB_assert},
    {"unpack", luaB_unpack},
    {"rawequal", luaB_rawequal},
    {"rawget", luaB_rawget},
    {"rawset", luaB_rawset},
    {"pcall", luaB_pcall},
    {"xpcall", luaB_xpcall},
    {"collectgarbage", luaB_collectgarbage},
    {"gcinfo", luaB_gcinfo},
    {"loadfile", luaB_loadfile},
    {"dofile", luaB_dofile},
    {"loadstring", luaB_loadstring},
    {"require", luaB_require},
    {nullptr, nullptr},
};

const luaL_reg co_funcs[] = {
    {"create", luaB_cocreate},
    {"wrap", luaB_cowrap},
    {"resume", luaB_coresume},
    {"yield", luaB_yield},
    {"status", luaB_costatus},
    {nullptr, nullptr},
};

// Registry names of the per-type metatables, by type tag from 1.
const char* const type_metatable_names[] = {
    "_boolean", "_lightuserdata", "_number", "_string", "_table", "_function", "_userdata", "_thread", "_wstring",
};

} // namespace

int luaopen_base(lua_State* L)
{
    // _G refers to the global table itself. The global table is then pushed to receive the base
    // functions and _VERSION, and rawset places each entry directly.
    lua_pushliteral(L, "_G");
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_settable(L, LUA_GLOBALSINDEX);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    luaL_openlib(L, nullptr, base_funcs, 0);
    lua_pushliteral(L, "_VERSION");
    lua_pushliteral(L, LUA_VERSION);
    lua_rawset(L, -3);
    // newproxy and its weak table of the metatables it made.
    lua_pushliteral(L, "newproxy");
    // This table is its own metatable with __mode "k", so its keys are weak and holding a
    // metatable as a key here does not keep it alive. The table becomes newproxy's upvalue.
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushcclosure(L, luaB_newproxy, 1);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // The coroutine table is created with its functions and popped, and _LOADED starts empty for
    // require.
    luaL_openlib(L, "coroutine", co_funcs, 0);
    lua_pop(L, 1);
    lua_pushliteral(L, "_LOADED");
    lua_newtable(L);
    lua_settable(L, LUA_GLOBALSINDEX);
    // Tags 1 to 9 take the names in order, from 1 as "_boolean" to 9 as "_wstring". Each registry
    // name gets whatever lua_pushtypemetatable pushes for that tag.
    for (int tag = 1; tag <= 9; tag++) {
        lua_pushstring(L, type_metatable_names[tag - 1]);
        lua_pushtypemetatable(L, tag);
        lua_rawset(L, LUA_REGISTRYINDEX);
    }
    return 0;
}
