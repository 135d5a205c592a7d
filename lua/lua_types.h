// Basic types and codes of the script interpreter that both its internals and
// its embedding interface use: value type tags, status codes, the number type
// and the callback signatures.
#pragma once

#include <cstddef>
#include <cstdint>

struct lua_State;
struct lua_Debug;

// Value type tags. Tags 4 and above are collectable objects.
enum : int {
    LUA_TNONE = -1,          // an index that names no value; a dead table key
    LUA_TNIL = 0,
    LUA_TBOOLEAN = 1,
    LUA_TLIGHTUSERDATA = 2,
    LUA_TNUMBER = 3,
    LUA_TSTRING = 4,
    LUA_TTABLE = 5,
    LUA_TFUNCTION = 6,
    LUA_TUSERDATA = 7,
    LUA_TTHREAD = 8,
    LUA_TWSTRING = 9,        // wide string: 16-bit units
    LUA_TPROTO = 10,         // function prototype, internal only
    LUA_TUPVAL = 11,         // upvalue, internal only
};

// Number of per-type metatable slots in the global state (tags 0 to 10).
constexpr int NUM_TAGS = 11;

// Status codes of protected calls, loads and resumes.
enum : int {
    LUA_ERRRUN = 1,
    LUA_ERRFILE = 2,
    LUA_ERRSYNTAX = 3,
    LUA_ERRMEM = 4,
    LUA_ERRERR = 5,
};

// "Number of results: all of them" for calls.
constexpr int LUA_MULTRET = -1;

// Minimum free stack slots guaranteed to a native function.
constexpr int LUA_MINSTACK = 20;

typedef double lua_Number;
typedef uint16_t lua_WChar;  // one unit of a wide string

typedef int (*lua_CFunction)(lua_State* L);
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);

// Reader of chunk text: returns the next block and its size; a null block or
// a size of 0 ends the input. The block stays valid until the next call.
typedef const char* (*lua_Chunkreader)(lua_State* L, void* data, size_t* size);

// Writer of binary chunks: called with each piece of the chunk in turn. Its
// result is not looked at.
typedef int (*lua_Chunkwriter)(lua_State* L, const void* p, size_t size, void* data);

// Allocation function: realloc-like. A new size of 0 frees the block and
// returns null; otherwise returns the (re)allocated block or null on failure.
typedef void* (*lua_Alloc)(void* ud, void* block, size_t oldsize, size_t newsize);
