// The collector: stop-the-world mark and sweep with weak tables and userdata
// finalisers. Roots: the default metatable, the per-type metatable slots, the
// registry, the main thread (stack, globals, open upvalues) and the running
// thread.
#pragma once

#include "lua/lua_object.h"
#include "lua/lua_state.h"

// Mark bits of the object header.
enum : lu_byte {
    MARKBIT = 1 << 0,       // reached in the current collection
    FINALIZEMARK = 1 << 1,  // userdata: finaliser not yet run
    KEYWEAK = 1 << 1,       // table: weak keys
    VALUEWEAK = 1 << 2,     // table: weak values
    FIXEDMARK = 1 << 4,     // never collected
};

inline bool ismarked(const GCObject* o) { return (o->marked & MARKBIT) != 0; }
inline bool isfixed(const GCObject* o) { return (o->marked & FIXEDMARK) != 0; }

// Puts a new object on the all-objects list with the given tag, unmarked.
void luaC_link(lua_State* L, GCObject* o, lu_byte tt);

// A full collection, then the pending finalisers.
void luaC_collectgarbage(lua_State* L);

// Collects when the bytes in use reach the threshold (inline: the virtual
// machine checks after every table, closure and concatenation it makes).
inline void luaC_checkGC(lua_State* L)
{
    if (G(L)->nblocks >= G(L)->GCthreshold)
        luaC_collectgarbage(L);
}

// Frees unmarked objects and unmarks the others; with all set frees every
// object (at close).
void luaC_sweep(lua_State* L, bool all);

// Moves unreached userdata that have a "__gc" handler to the pending list;
// returns the bytes they hold.
size_t luaC_separateudata(lua_State* L);

// Runs the pending finalisers.
void luaC_callGCTM(lua_State* L);
