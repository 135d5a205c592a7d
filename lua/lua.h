// The embedding interface of the script interpreter. The program and every
// native function that a script calls reach a script state only through
// these functions: the stack of values shared with the running function,
// calls, errors, coroutines, loading and saving chunks, and the debug
// information. Beyond the classic interface it has wide strings, one
// metatable per value type, boxed pointers, a table element count, registry
// slots addressed as indices (below LUA_REGISTRYKEYINDEX), and a stack that
// grows on every push.
//
// Errors are C++ exceptions inside the interpreter. An error that no
// protected call catches restores the thread to where it was when the
// interface function was entered, runs the panic function (by default a line
// in the log) and leaves as a LuaPanicError; it never ends the process. The
// program's entries into scripts should go through lua_pcall, lua_cpcall or
// lua_protect, which return a status instead.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "lua/lua_limits.h"
#include "lua/lua_types.h"

#define LUA_VERSION "Lua 5.0.2"

// First bytes of a binary chunk: escape, then "Lua".
#define LUA_SIGNATURE "\033Lua"

// ---- Pseudo-indices -------------------------------------------------------------

constexpr int LUA_REGISTRYINDEX = -10000;
constexpr int LUA_GLOBALSINDEX = -10001;
// Upvalue i (from 1) of the running native function.
constexpr int lua_upvalueindex(int i) { return LUA_GLOBALSINDEX - i; }
// Indices below this one name the registry's entry under the integer key
// (LUA_REGISTRYKEYINDEX - index), read raw; they are never destinations.
constexpr int LUA_REGISTRYKEYINDEX = -40000;
constexpr int lua_registrykeyindex(int key) { return LUA_REGISTRYKEYINDEX - key; }

// References kept in the registry's integer keys.
constexpr int LUA_NOREF = -2;
constexpr int LUA_REFNIL = -1;

// ---- Errors leaving the interpreter ----------------------------------------------

// An error raised outside any protected call, after the panic function ran:
// the status (LUA_ERRRUN, LUA_ERRMEM, ...) and the error value as text.
class LuaPanicError : public std::runtime_error {
public:
    LuaPanicError(int status, const std::string& message) : std::runtime_error(message), status_(status) {}
    int Status() const { return status_; }

private:
    int status_;
};

// ---- State --------------------------------------------------------------------------

lua_State* lua_open();
void lua_close(lua_State* L);
lua_State* lua_newthread(lua_State* L);
// Sets the function called before an unprotected error leaves the
// interpreter (it finds the error value on the top); returns the old one.
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);

// ---- Stack ------------------------------------------------------------------------

int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int idx);
void lua_pushvalue(lua_State* L, int idx);
void lua_remove(lua_State* L, int idx);
void lua_insert(lua_State* L, int idx);
void lua_replace(lua_State* L, int idx);
int lua_checkstack(lua_State* L, int size);
void lua_xmove(lua_State* from, lua_State* to, int n);

// ---- Tests and reading ------------------------------------------------------------

int lua_isnumber(lua_State* L, int idx);
int lua_isstring(lua_State* L, int idx);  // numbers, strings and wide strings
int lua_iscfunction(lua_State* L, int idx);
int lua_isuserdata(lua_State* L, int idx);
int lua_type(lua_State* L, int idx);
const char* lua_typename(lua_State* L, int tp);

int lua_equal(lua_State* L, int idx1, int idx2);
int lua_rawequal(lua_State* L, int idx1, int idx2);
// 1 when every entry of the table at `entries` is in the table at `table`
// with a raw-equal value (no metamethods, nothing pushed); 0 otherwise, or
// when either is no table.
int lua_rawholds(lua_State* L, int table, int entries);
int lua_lessthan(lua_State* L, int idx1, int idx2);

lua_Number lua_tonumber(lua_State* L, int idx);
int lua_toboolean(lua_State* L, int idx);
// Text of a string, or of a number converted in place; null for anything
// else, wide strings included.
const char* lua_tostring(lua_State* L, int idx);
// Bytes of a string, units of a wide string, bytes of a number's text.
size_t lua_strlen(lua_State* L, int idx);
lua_CFunction lua_tocfunction(lua_State* L, int idx);
// A light userdata's pointer, a boxed pointer's object, a full userdata's block.
void* lua_touserdata(lua_State* L, int idx);
lua_State* lua_tothread(lua_State* L, int idx);
const void* lua_topointer(lua_State* L, int idx);
// Units of a wide string, or of a number converted in place to a wide
// string (zero-terminated); null for anything else.
const lua_WChar* lua_towstring(lua_State* L, int idx);

// ---- Pushing ------------------------------------------------------------------------

void lua_pushnil(lua_State* L);
void lua_pushnumber(lua_State* L, lua_Number n);
void lua_pushlstring(lua_State* L, const char* s, size_t len);
void lua_pushstring(lua_State* L, const char* s);  // null pushes nil
// Formats as the error messages do: %d, %f, %s, %c and %%.
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
void lua_pushboolean(lua_State* L, int b);
void lua_pushlightuserdata(lua_State* L, void* p);
void lua_pushlwstring(lua_State* L, const lua_WChar* units, size_t count);
void lua_pushwstring(lua_State* L, const lua_WChar* units);  // null pushes nil
// A full userdata holding one pointer to an object of the program, which the
// state does not own; lua_touserdata gives the pointer back.
void lua_pushboxedpointer(lua_State* L, void* p);

// ---- Tables, metatables, environments ---------------------------------------------

void lua_gettable(lua_State* L, int idx);
void lua_rawget(lua_State* L, int idx);
void lua_rawgeti(lua_State* L, int idx, int n);
void lua_newtable(lua_State* L);
// A block of size bytes (rounded up to even) owned by the state.
void* lua_newuserdata(lua_State* L, size_t size);
// Pushes the metatable in force for the value (its own, or its type's) and
// returns 1; returns 0 and pushes nothing when there is none.
int lua_getmetatable(lua_State* L, int objindex);
void lua_getfenv(lua_State* L, int idx);

void lua_settable(lua_State* L, int idx);
void lua_rawset(lua_State* L, int idx);
void lua_rawseti(lua_State* L, int idx, int n);
int lua_setmetatable(lua_State* L, int objindex);
int lua_setfenv(lua_State* L, int idx);

// The metatable shared by the values of a type (tags 1 to 9).
void lua_pushtypemetatable(lua_State* L, int tag);
// Pops a table and makes it the metatable of the type; other values are
// popped and ignored.
void lua_settypemetatable(lua_State* L, int tag);
// Element count of the table: its field "n" when that is a finite number
// from 0 on, else the largest integer key in use from 1 to 2147483647.
int lua_tablecount(lua_State* L, int idx);

// ---- Calls, loading and saving ------------------------------------------------------

void lua_call(lua_State* L, int nargs, int nresults);
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
// Calls func with one light userdata argument in protected mode.
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
// Compiles source text or loads a binary chunk (first byte 27) and pushes
// the function; on failure pushes the message. A null name is "?".
int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname);
// Writes the Lua function on the top (one without upvalues) as a binary
// chunk; returns 0 without writing for any other value.
int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data);

// Runs fn(L) in protected mode. Returns 0, or the status of an error raised
// inside: the stack is then cut back to where it was and the error value is
// pushed. C++ exceptions thrown inside become errors as well.
typedef void (*lua_ProtectedFunction)(lua_State* L, void* ud);
int lua_protectedrun(lua_State* L, lua_ProtectedFunction f, void* ud);
template <typename Fn>
int lua_protect(lua_State* L, Fn&& fn)
{
    using F = std::remove_reference_t<Fn>;
    return lua_protectedrun(L, [](lua_State* L1, void* ud) { (*static_cast<F*>(ud))(L1); }, &fn);
}

// ---- Coroutines ---------------------------------------------------------------------

// Returned by the native function that yields.
int lua_yield(lua_State* L, int nresults);
// Starts the function below the nargs values on the thread's stack, or
// continues the thread suspended in a yield with them as the results of the
// yield. 0 when the thread yielded or returned (its values on its stack),
// else an error status with the message on its stack.
int lua_resume(lua_State* L, int nargs);
// As lua_resume; when the thread fails, `inspect` (when not null) runs first,
// while the calls that raised the error are still in place: lua_getstack and
// lua_getinfo (without "f") describe them. It reads, it does not call into
// Lua or change the stack.
typedef void (*lua_ErrorInspector)(lua_State* L, void* ud);
int lua_resumeinspect(lua_State* L, int nargs, lua_ErrorInspector inspect, void* ud);
// 1 when the thread is suspended in a yield (lua_resume continues it); 0 when
// it is idle, dead, or running (a native function it called is under way).
int lua_isyielded(lua_State* L);
// 1 when the native function now running on the thread may yield: the thread
// runs inside lua_resume and no native call (a metamethod, a call made from
// native code) lies between that function and the resume.
int lua_canyield(lua_State* L);

// ---- Collector ----------------------------------------------------------------------

int lua_getgcthreshold(lua_State* L);  // kilobytes
int lua_getgccount(lua_State* L);      // kilobytes in use
// A threshold of 4194304 kilobytes or more means never.
void lua_setgcthreshold(lua_State* L, int newthreshold);

// ---- Miscellaneous ------------------------------------------------------------------

const char* lua_version();
// Raises the value on the top as an error.
[[noreturn]] int lua_error(lua_State* L);
int lua_next(lua_State* L, int idx);
void lua_concat(lua_State* L, int n);
// Pushes the running native function's upvalues; returns their number.
int lua_pushupvalues(lua_State* L);

// ---- Debug information ----------------------------------------------------------------

struct lua_Debug {
    int event;
    const char* name;      // (n)
    const char* namewhat;  // (n) "global", "local", "field", "method" or ""
    const char* what;      // (S) "Lua", "C", "main" or "tail"
    const char* source;    // (S)
    int currentline;       // (l)
    int nups;              // (u) number of upvalues
    int linedefined;       // (S)
    char short_src[LUA_IDSIZE];  // (S)
    int i_ci;              // the call record
};

int lua_getstack(lua_State* L, int level, lua_Debug* ar);
int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
const char* lua_getlocal(lua_State* L, const lua_Debug* ar, int n);
const char* lua_setlocal(lua_State* L, const lua_Debug* ar, int n);
const char* lua_getupvalue(lua_State* L, int funcindex, int n);
const char* lua_setupvalue(lua_State* L, int funcindex, int n);

// ---- Conveniences ---------------------------------------------------------------------

inline void lua_pop(lua_State* L, int n) { lua_settop(L, -n - 1); }
inline void lua_pushcfunction(lua_State* L, lua_CFunction f) { lua_pushcclosure(L, f, 0); }
inline void lua_register(lua_State* L, const char* name, lua_CFunction f)
{
    lua_pushstring(L, name);
    lua_pushcfunction(L, f);
    lua_settable(L, LUA_GLOBALSINDEX);
}
inline bool lua_isfunction(lua_State* L, int n) { return lua_type(L, n) == LUA_TFUNCTION; }
inline bool lua_istable(lua_State* L, int n) { return lua_type(L, n) == LUA_TTABLE; }
inline bool lua_islightuserdata(lua_State* L, int n) { return lua_type(L, n) == LUA_TLIGHTUSERDATA; }
inline bool lua_isnil(lua_State* L, int n) { return lua_type(L, n) == LUA_TNIL; }
inline bool lua_isboolean(lua_State* L, int n) { return lua_type(L, n) == LUA_TBOOLEAN; }
inline bool lua_iswstring(lua_State* L, int n) { return lua_type(L, n) == LUA_TWSTRING; }
inline bool lua_isnone(lua_State* L, int n) { return lua_type(L, n) == LUA_TNONE; }
inline bool lua_isnoneornil(lua_State* L, int n) { return lua_type(L, n) <= 0; }
template <size_t N>
void lua_pushliteral(lua_State* L, const char (&s)[N]) { lua_pushlstring(L, s, N - 1); }
inline void lua_getregistry(lua_State* L) { lua_pushvalue(L, LUA_REGISTRYINDEX); }
inline void lua_getglobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_gettable(L, LUA_GLOBALSINDEX);
}
inline void lua_setglobal(lua_State* L, const char* name)
{
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
}
inline void lua_getref(lua_State* L, int ref) { lua_rawgeti(L, LUA_REGISTRYINDEX, ref); }
// A full userdata holding a copy of the pointer u (owned by the state).
inline void lua_boxpointer(lua_State* L, void* u) { *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = u; }
inline void* lua_unboxpointer(lua_State* L, int i) { return *static_cast<void**>(lua_touserdata(L, i)); }
