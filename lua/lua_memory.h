// Memory of a script state: every block goes through luaM_realloc, which
// calls the state's allocation function and keeps the count of bytes in use.
#pragma once

#include <cstddef>

#include "lua/lua_limits.h"

// Reallocates block from oldsize to size bytes (size 0 frees it and returns
// null). Raises "memory allocation error: block too big" (run-time error) for
// size >= MAX_SIZET and the memory error (status 4) when the allocator fails.
void* luaM_realloc(lua_State* L, void* block, lu_mem oldsize, size_t size);

// As luaM_realloc but never raises: returns null when the allocator fails
// (the block is then unchanged) and leaves the count as it was. For the
// collector's shrinking, which must not fail.
void* luaM_tryrealloc(lua_State* L, void* block, lu_mem oldsize, size_t size);

// Grows a vector of parser or code-generator items (element size bytes):
// doubles it, at least 4, at most limit; raises the run-time error errormsg
// when it is already at the limit.
void* luaM_growaux(lua_State* L, void* block, int* size, int size_elem, int limit, const char* errormsg);

// Raises "memory allocation error: block too big".
[[noreturn]] void luaM_toobig(lua_State* L);

// Typed helpers.
inline void* luaM_malloc(lua_State* L, size_t size) { return luaM_realloc(L, nullptr, 0, size); }
inline void luaM_freemem(lua_State* L, void* block, size_t size) { luaM_realloc(L, block, static_cast<lu_mem>(size), 0); }

template <typename T>
T* luaM_new(lua_State* L) { return static_cast<T*>(luaM_malloc(L, sizeof(T))); }

template <typename T>
void luaM_freelem(lua_State* L, T* block) { luaM_freemem(L, block, sizeof(T)); }

template <typename T>
T* luaM_newvector(lua_State* L, size_t n)
{
    if (n > MAX_SIZET / sizeof(T)) luaM_toobig(L);
    return static_cast<T*>(luaM_malloc(L, n * sizeof(T)));
}

template <typename T>
void luaM_freearray(lua_State* L, T* block, size_t n) { luaM_freemem(L, block, n * sizeof(T)); }

template <typename T>
void luaM_reallocvector(lua_State* L, T*& block, size_t oldn, size_t n)
{
    if (n > MAX_SIZET / sizeof(T)) luaM_toobig(L);
    block = static_cast<T*>(luaM_realloc(L, block, static_cast<lu_mem>(oldn * sizeof(T)), n * sizeof(T)));
}

template <typename T>
void luaM_growvector(lua_State* L, T*& block, int nelems, int& size, int limit, const char* errormsg)
{
    if (nelems + 1 > size)
        block = static_cast<T*>(luaM_growaux(L, block, &size, static_cast<int>(sizeof(T)), limit, errormsg));
}
