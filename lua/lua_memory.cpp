/*
 * Routes every block through the state's allocation function g->frealloc and keeps g->nblocks at
 * the number of bytes in use. luaM_growaux picks a new vector size by doubling, then lets
 * luaM_realloc move the block and update the count.
 */
#include "lua/lua_memory.h"

#include "lua/lua_debug.h"
#include "lua/lua_do.h"
#include "lua/lua_state.h"

constexpr int MINSIZEARRAY = 4;

void luaM_toobig(lua_State* L)
{
    luaG_runerror(L, "memory allocation error: block too big");
}

void* luaM_realloc(lua_State* L, void* block, lu_mem oldsize, size_t size)
{
    global_State* g = G(L);
    if (size == 0) {
        if (block != nullptr) g->frealloc(g->ud, block, oldsize, 0);
        block = nullptr;
    } else if (size >= MAX_SIZET) {
        luaM_toobig(L);
    } else {
        void* fresh = g->frealloc(g->ud, block, oldsize, size);
        if (fresh == nullptr) luaD_throw(L, LUA_ERRMEM);
        block = fresh;
    }
    // Reached only on success, since failures leave by throwing. oldsize must be the block's real
    // size (0 for a null block) for the count to stay right.
    g->nblocks -= oldsize;
    g->nblocks += static_cast<lu_mem>(size);
    return block;
}

void* luaM_tryrealloc(lua_State* L, void* block, lu_mem oldsize, size_t size)
{
    global_State* g = G(L);
    if (size >= MAX_SIZET) return nullptr;
    void* fresh = g->frealloc(g->ud, block, oldsize, size);
    // A null result for size 0 means the block was freed, so it is counted like a success.
    if (fresh == nullptr && size != 0) return nullptr;
    g->nblocks -= oldsize;
    g->nblocks += static_cast<lu_mem>(size);
    return fresh;
}

void* luaM_growaux(lua_State* L, void* block, int* size, int size_elem, int limit, const char* errormsg)
{
    int newsize;
    // Example with limit 100: size 3 becomes 6, size 1 becomes 4, size 60 jumps to 100, and size
    // 97 raises errormsg.
    if (*size >= limit / 2) {  // cannot double it
        if (*size < limit - MINSIZEARRAY)
            newsize = limit;
        else
            luaG_runerror(L, errormsg);
    } else {
        newsize = *size * 2;
        if (newsize < MINSIZEARRAY) newsize = MINSIZEARRAY;
    }
    size_t bytes = static_cast<size_t>(newsize) * static_cast<size_t>(size_elem);
    if (static_cast<size_t>(newsize) > MAX_SIZET / static_cast<size_t>(size_elem)) luaM_toobig(L);
    void* fresh = luaM_realloc(L, block, static_cast<lu_mem>(static_cast<size_t>(*size) * static_cast<size_t>(size_elem)), bytes);
    *size = newsize;
    return fresh;
}
