// The auxiliary layer over the embedding interface: argument checks and
// errors for native functions, string buffers (byte and wide), library
// registration, array sizes, references, and loading chunks from memory and
// from the virtual file system.
#pragma once

#include <cstddef>

#include "lua/lua.h"

struct luaL_reg {
    const char* name;
    lua_CFunction func;
};

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup);
int luaL_getmetafield(lua_State* L, int obj, const char* event);
int luaL_callmeta(lua_State* L, int obj, const char* event);
[[noreturn]] int luaL_typerror(lua_State* L, int narg, const char* tname);
[[noreturn]] int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
// The units of a wide string (or of a number converted to one); the length
// output receives the count of units.
const lua_WChar* luaL_checkwstring(lua_State* L, int numArg, size_t* l);
lua_Number luaL_checknumber(lua_State* L, int numArg);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);

void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);

void luaL_where(lua_State* L, int lvl);
[[noreturn]] int luaL_error(lua_State* L, const char* fmt, ...);

// References into a table (usually the registry).
int luaL_ref(lua_State* L, int t);
void luaL_unref(lua_State* L, int t, int ref);

// Array size: the field "n" when numeric, else a size kept aside, else the
// count of non-nil elements from 1.
int luaL_getn(lua_State* L, int t);
void luaL_setn(lua_State* L, int t, int n);

// Compiles the script file of that virtual name; never raises. Returns 0
// with the chunk pushed, or a status with the message pushed (LUA_ERRFILE
// when the file cannot be opened or read).
int luaL_loadfile(lua_State* L, const char* filename);
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);

// Load and run a chunk protected, keeping all results; a failure goes to
// the global "_ALERT" (or to the standard error stream). Returns the status.
int lua_dobuffer(lua_State* L, const char* buff, size_t sz, const char* name);
int lua_dostring(lua_State* L, const char* str);

// ---- String buffers -----------------------------------------------------------------

constexpr size_t LUAL_BUFFERSIZE = 512;

struct luaL_Buffer {
    char* p;     // write position in buffer
    int lvl;     // finished pieces on the stack
    int wide;    // 1: the area holds 16-bit units and the pieces are wide strings
    lua_State* L;
    char buffer[LUAL_BUFFERSIZE];
};

void luaL_buffinit(lua_State* L, luaL_Buffer* B);
void luaL_wbuffinit(lua_State* L, luaL_Buffer* B);
char* luaL_prepbuffer(luaL_Buffer* B);
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
void luaL_addstring(luaL_Buffer* B, const char* s);
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t l);
void luaL_addvalue(luaL_Buffer* B);
void luaL_pushresult(luaL_Buffer* B);

inline void luaL_putchar(luaL_Buffer* B, char c)
{
    if (B->p >= B->buffer + LUAL_BUFFERSIZE) luaL_prepbuffer(B);
    *B->p++ = c;
}
inline void luaL_addchar(luaL_Buffer* B, char c) { luaL_putchar(B, c); }
inline void luaL_addsize(luaL_Buffer* B, size_t n) { B->p += n; }

// ---- Conveniences ---------------------------------------------------------------------

inline void luaL_argcheck(lua_State* L, bool cond, int numarg, const char* extramsg)
{
    if (!cond) luaL_argerror(L, numarg, extramsg);
}
inline const char* luaL_checkstring(lua_State* L, int n) { return luaL_checklstring(L, n, nullptr); }
inline const char* luaL_optstring(lua_State* L, int n, const char* d) { return luaL_optlstring(L, n, d, nullptr); }
// A number truncated toward zero to an int; out of range (or NaN) gives INT_MIN.
inline int luaL_numbertoint(lua_Number d)
{
    if (d > -2147483649.0 && d < 2147483648.0) return static_cast<int>(d);
    return -2147483647 - 1;
}
inline int luaL_checkint(lua_State* L, int n) { return luaL_numbertoint(luaL_checknumber(L, n)); }
inline long luaL_checklong(lua_State* L, int n) { return luaL_numbertoint(luaL_checknumber(L, n)); }
inline int luaL_optint(lua_State* L, int n, int d) { return luaL_numbertoint(luaL_optnumber(L, n, d)); }
inline long luaL_optlong(lua_State* L, int n, long d) { return luaL_numbertoint(luaL_optnumber(L, n, static_cast<lua_Number>(d))); }
