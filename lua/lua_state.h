// The global state shared by all threads of a script state, the thread
// (lua_State) with its stack and call records, and creating and closing states.
#pragma once

#include <cstddef>

#include "lua/lua_object.h"
#include "lua/lua_tm.h"
#include "lua/lua_zio.h"

struct lua_longjmp;  // recovery point of a protected call (lua_do.cpp)

// Call record.
struct CallInfo {
    StkId base;   // base of the function's frame
    StkId top;    // top reserved for it
    int state;    // CI_* bits
    const Instruction* savedpc;  // a Lua function's next instruction (kept current by the execution loop)
    int tailcalls;           // tail calls lost under this record
};

// Bits of CallInfo::state.
enum : int {
    CI_C = 1,          // a native function
    CI_HASFRAME = 2,   // a Lua function with a running execution frame
    CI_CALLING = 4,    // calling another Lua function
    CI_SAVEDPC = 8,    // savedpc is valid
    CI_YIELD = 16,     // yielded
};

// The string table: chains of narrow and wide strings.
struct stringtable {
    GCObject** hash;
    ls_nstr nuse;  // number of strings
    int size;      // number of buckets, a power of two
};

struct global_State {
    stringtable strt;
    lua_Alloc frealloc;
    void* ud;
    GCObject* rootgc;     // every collectable object except userdata
    GCObject* rootudata;  // full userdata
    GCObject* tmudata;    // userdata whose finaliser is pending
    Mbuffer buff;         // scratch buffer: concatenation, lexer, undump
    lu_mem GCthreshold;
    lu_mem nblocks;       // bytes in use
    lua_CFunction panic;  // called on an error outside any protected call
    unsigned short nCcalls;  // nested native calls and resumes of all threads together
    TObject _registry;
    TObject _defaultmeta;
    lua_State* mainthread;
    Node dummynode[1];    // the hash part of every empty table
    TString* tmname[TM_N];
    TString* nfield;       // "n", the size field of luaL_getn and luaL_setn
    const Node* sizehint;  // the sizes table's node last used for a size (checked before use)
    TObject mt[NUM_TAGS]; // per-type metatable slots, by type tag
};

// A thread: the main thread or a coroutine.
struct lua_State : GCObject {
    StkId top;         // first free slot
    StkId base;        // base of the running function
    global_State* l_G;
    CallInfo* ci;      // current call record
    StkId stack_last;  // last usable slot
    StkId stack;
    int stacksize;
    CallInfo* end_ci;  // end of the call-record array
    CallInfo* base_ci; // the call-record array
    unsigned short size_ci;
    unsigned short nCcalls;  // nested native calls of this thread (no yield while any is open)
    lu_byte hookmask;
    lu_byte allowhook;
    lu_byte hookinit;
    int basehookcount;
    int hookcount;
    lua_Hook hook;
    TObject _gt;           // table of globals
    GCObject* openupval;   // open upvalues of this stack, highest first
    GCObject* gclist;
    lua_longjmp* errorJmp; // current recovery point
    ptrdiff_t errfunc;     // stack offset of the error handler, 0 for none
};

inline global_State* G(lua_State* L) { return L->l_G; }
inline TObject* registry(lua_State* L) { return &G(L)->_registry; }
inline TObject* defaultmeta(lua_State* L) { return &G(L)->_defaultmeta; }
inline TObject* gt(lua_State* L) { return &L->_gt; }

inline lua_State* thvalue(const TObject* o) { return static_cast<lua_State*>(o->value.gc); }
inline void setthvalue(TObject* o, lua_State* th) { setgcovalue(o, th, LUA_TTHREAD); }

// Saving and restoring stack and call-record positions across reallocation.
inline ptrdiff_t savestack(lua_State* L, StkId p) { return reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->stack); }
inline StkId restorestack(lua_State* L, ptrdiff_t n) { return reinterpret_cast<StkId>(reinterpret_cast<char*>(L->stack) + n); }
inline ptrdiff_t saveci(lua_State* L, CallInfo* p) { return reinterpret_cast<char*>(p) - reinterpret_cast<char*>(L->base_ci); }
inline CallInfo* restoreci(lua_State* L, ptrdiff_t n) { return reinterpret_cast<CallInfo*>(reinterpret_cast<char*>(L->base_ci) + n); }

// Creates a state whose memory comes from f (user value ud); null when the
// memory for it cannot be had.
lua_State* lua_newstate(lua_Alloc f, void* ud);
// Creates a state that uses the runtime library's realloc and free.
lua_State* lua_open();
// Closes the state of any of its threads: runs the pending finalisers and
// frees everything.
void lua_close(lua_State* L);
// Creates a coroutine thread sharing L's globals and pushes it on L's stack.
lua_State* lua_newthread(lua_State* L);

// Thread objects, for the collector and lua_newthread.
lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);

// The realloc-and-free allocation function installed by lua_open.
void* luaE_defaultalloc(void* ud, void* block, size_t oldsize, size_t newsize);
