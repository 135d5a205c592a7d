/*
 * Creates and tears down script states and their threads. lua_newstate gets both blocks from the
 * caller's allocation function and gives every field a value that CloseState can handle. It then
 * builds the stack, metatables, globals, registry and string table inside a protected run, so a
 * memory error partway through frees what was made and the call returns null. lua_close runs the
 * pending userdata finalisers, retrying until one run completes, then frees every object and both
 * blocks. Coroutine threads share the global state and the globals table but get their own stack
 * and call records.
 */
#include "lua/lua_state.h"

#include <cstdlib>
#include <new>

#include "lua/lua_api.h"
#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_lexer.h"
#include "lua/lua_memory.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"

// The old size is ignored: newsize 0 frees, a null block gets a fresh malloc, and anything else is
// resized.
void* luaE_defaultalloc(void*, void* block, size_t, size_t newsize)
{
    if (newsize == 0) {
        std::free(block);
        return nullptr;
    }
    if (block == nullptr)
        return std::malloc(newsize);  // most requests: new objects
    return std::realloc(block, newsize);
}

namespace {

void StackInit(lua_State* L1, lua_State* L)
{
    L1->stack = luaM_newvector<TObject>(L, BASIC_STACK_SIZE + EXTRA_STACK);
    L1->stacksize = BASIC_STACK_SIZE + EXTRA_STACK;
    for (int i = 0; i < L1->stacksize; i++) setnilvalue(&L1->stack[i]);
    L1->top = L1->stack;
    L1->base = L1->stack;
    // The last EXTRA_STACK slots lie beyond stack_last, so a slot written just past the usable end
    // still lands in owned memory.
    L1->stack_last = L1->stack + (L1->stacksize - EXTRA_STACK) - 1;
    L1->base_ci = luaM_newvector<CallInfo>(L, BASIC_CI_SIZE);
    L1->size_ci = BASIC_CI_SIZE;
    L1->end_ci = L1->base_ci + L1->size_ci;
    L1->ci = L1->base_ci;
    L1->ci->state = CI_C;  // not a Lua function
    L1->ci->savedpc = nullptr;
    L1->ci->tailcalls = 0;
    // The first record's function slot is a nil, so base begins one slot above stack, and
    // LUA_MINSTACK slots are reserved above it.
    setnilvalue(L1->top++);  // the function entry of the first record
    L1->base = L1->ci->base = L1->top;
    L1->ci->top = L1->top + LUA_MINSTACK;
}

void FreeStack(lua_State* L, lua_State* L1)
{
    luaM_freearray(L, L1->base_ci, static_cast<size_t>(L1->size_ci));
    luaM_freearray(L, L1->stack, static_cast<size_t>(L1->stacksize));
    // Zeroed afterwards so that the freed arrays cannot be reached through this thread again.
    L1->base_ci = nullptr;
    L1->size_ci = 0;
    L1->stack = nullptr;
    L1->stacksize = 0;
}

// Everything of a thread but the collector fields and the global state.
void PreinitState(lua_State* L)
{
    // A null stack is what CloseState and luaE_freethread test to skip closing upvalues when
    // StackInit never ran.
    L->stack = nullptr;
    L->stacksize = 0;
    L->errorJmp = nullptr;
    L->hook = nullptr;
    L->hookmask = 0;
    L->hookinit = 0;
    L->basehookcount = 0;
    L->allowhook = 1;
    L->hookcount = 0;
    L->openupval = nullptr;
    L->size_ci = 0;
    L->nCcalls = 0;
    L->base_ci = nullptr;
    L->ci = nullptr;
    L->end_ci = nullptr;
    L->top = nullptr;
    L->base = nullptr;
    L->stack_last = nullptr;
    L->gclist = nullptr;
    L->errfunc = 0;
    setnilvalue(gt(L));
}

// Builds the parts of a new state that need memory from the state itself.
void OpenState(lua_State* L, void*)
{
    global_State* g = G(L);
    StackInit(L, L);
    Table* dm = luaH_new(L, 0, 0);  // the default metatable is its own metatable
    sethvalue(defaultmeta(L), dm);
    dm->metatable = dm;
    // Tag 0 is never filled here and keeps the nil set by lua_newstate; tags 1 to NUM_TAGS-1 each
    // get an empty table whose metatable is dm.
    for (int tag = 1; tag < NUM_TAGS; tag++) {
        Table* t = luaH_new(L, 0, 0);
        t->metatable = dm;
        sethvalue(&g->mt[tag], t);
    }
    sethvalue(gt(L), luaH_new(L, 0, 4));
    sethvalue(registry(L), luaH_new(L, 4, 4));
    luaS_resize(L, MINSTRTABSIZE);
    luaT_init(L);
    luaX_init(L);
    luaS_fix(luaS_newliteral(L, MEMERRMSG));
    g->nfield = luaS_newliteral(L, "n");
    luaS_fix(g->nfield);
    // The threshold stays 0 during setup; it is now set to four times the bytes in use once setup
    // is complete.
    g->GCthreshold = 4 * g->nblocks;
}

void CloseState(lua_State* L)
{
    global_State* g = G(L);
    if (L->stack != nullptr) luaF_close(L, L->stack);
    luaC_sweep(L, true);
    luaS_freeall(L);
    luaZ_freebuffer(L, &g->buff);
    FreeStack(L, L);
    // The allocator and its user value live in g, so they are read before L and then g are
    // released.
    lua_Alloc f = g->frealloc;
    void* ud = g->ud;
    f(ud, L, sizeof(lua_State), 0);
    f(ud, g, sizeof(global_State), 0);
}

void CallAllGCTM(lua_State* L, void*)
{
    luaC_callGCTM(L);
}

} // namespace

lua_State* lua_newstate(lua_Alloc f, void* ud)
{
    void* lblock = f(ud, nullptr, 0, sizeof(lua_State));
    if (lblock == nullptr) return nullptr;
    void* gblock = f(ud, nullptr, 0, sizeof(global_State));
    if (gblock == nullptr) {
        f(ud, lblock, sizeof(lua_State), 0);
        return nullptr;
    }
    lua_State* L = new (lblock) lua_State;
    global_State* g = new (gblock) global_State;
    L->next = nullptr;
    L->tt = LUA_TTHREAD;
    L->marked = 0;
    PreinitState(L);
    L->l_G = g;
    g->strt.hash = nullptr;
    g->strt.nuse = 0;
    g->strt.size = 0;
    g->frealloc = f;
    g->ud = ud;
    g->rootgc = nullptr;
    g->rootudata = nullptr;
    g->tmudata = nullptr;
    luaZ_initbuffer(&g->buff);
    g->GCthreshold = 0;  // the state is not finished yet
    g->nblocks = sizeof(lua_State) + sizeof(global_State);
    g->panic = luaD_defaultpanic;
    g->nCcalls = 0;
    setnilvalue(&g->_registry);
    setnilvalue(&g->_defaultmeta);
    g->mainthread = L;
    setnilvalue(&g->dummynode->i_key);
    setnilvalue(&g->dummynode->i_val);
    g->dummynode->next = nullptr;
    for (int i = 0; i < TM_N; i++) g->tmname[i] = nullptr;
    g->nfield = nullptr;
    g->sizehint = nullptr;
    for (int i = 0; i < NUM_TAGS; i++) setnilvalue(&g->mt[i]);
    // On failure, the fields preset above let CloseState free only what OpenState managed to
    // build.
    if (luaD_rawrunprotected(L, OpenState, nullptr) != 0) {
        CloseState(L);
        return nullptr;
    }
    return L;
}

lua_State* lua_open()
{
    return lua_newstate(luaE_defaultalloc, nullptr);
}

void lua_close(lua_State* L)
{
    L = G(L)->mainthread;  // only the main thread can be closed
    luaF_close(L, L->stack);
    luaC_separateudata(L);
    L->errfunc = 0;  // no error handler during finalisers
    // An error inside a finaliser leaves the call records and native-call counts where it struck,
    // so each retry resets them first.
    do {
        L->ci = L->base_ci;
        L->base = L->top = L->ci->base;
        L->nCcalls = 0;
        G(L)->nCcalls = 0;
    } while (luaD_rawrunprotected(L, CallAllGCTM, nullptr) != 0);
    CloseState(L);
}

lua_State* luaE_newthread(lua_State* L)
{
    lua_State* L1 = static_cast<lua_State*>(luaM_malloc(L, sizeof(lua_State)));
    new (L1) lua_State;
    PreinitState(L1);
    L1->l_G = L->l_G;
    // The thread is linked to the collector before its stack exists; luaE_freethread skips closing
    // upvalues when the stack is still null.
    luaC_link(L, L1, LUA_TTHREAD);
    StackInit(L1, L);
    setobj(gt(L1), gt(L));
    return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1)
{
    if (L1->stack != nullptr) luaF_close(L1, L1->stack);
    FreeStack(L, L1);
    luaM_freelem(L, L1);
}

lua_State* lua_newthread(lua_State* L)
{
    return luaA_api(L, [&]() {
        luaC_checkGC(L);
        lua_State* L1 = luaE_newthread(L);
        // The new thread is left on top of L's stack as well as returned.
        setthvalue(L->top, L1);
        luaA_incrtop(L);
        return L1;
    });
}
