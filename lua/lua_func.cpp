/*
 * Creates and frees function prototypes and closures, tracks upvalues, and maps debug records of
 * local variables to names. New prototypes and closures go onto the collector's object list
 * through luaC_link. Open upvalues instead stay on the thread's openupval list, ordered from the
 * highest stack slot down, until luaF_close copies each value into its upvalue and hands the
 * upvalue to the collector.
 */
#include "lua/lua_func.h"

#include "lua/lua_gc.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"

Proto* luaF_newproto(lua_State* L)
{
    Proto* f = luaM_new<Proto>(L);
    // Each array pointer is cleared together with its size, because luaF_freeproto frees every
    // array by its size field, even when the prototype was never filled.
    f->k = nullptr;
    f->sizek = 0;
    f->p = nullptr;
    f->sizep = 0;
    f->code = nullptr;
    f->sizecode = 0;
    f->sizelineinfo = 0;
    f->sizeupvalues = 0;
    f->nups = 0;
    f->upvalues = nullptr;
    f->numparams = 0;
    f->is_vararg = 0;
    f->maxstacksize = 0;
    f->lineinfo = nullptr;
    f->sizelocvars = 0;
    f->locvars = nullptr;
    f->lineDefined = 0;
    f->source = nullptr;
    f->gclist = nullptr;
    luaC_link(L, f, LUA_TPROTO);
    return f;
}

Closure* luaF_newCclosure(lua_State* L, int nelems)
{
    // The block includes the trailing upvalue array, and luaF_freeclosure recomputes this size
    // from nupvalues, a byte, so nelems must fit in a byte.
    CClosure* c = static_cast<CClosure*>(luaM_malloc(L, sizeCclosure(nelems)));
    c->isC = 1;
    c->nupvalues = static_cast<lu_byte>(nelems);
    c->gclist = nullptr;
    c->f = nullptr;
    for (int i = 0; i < nelems; i++) setnilvalue(&cclupvalues(c)[i]);
    luaC_link(L, c, LUA_TFUNCTION);
    return c;
}

Closure* luaF_newLclosure(lua_State* L, int nelems, const TObject* e)
{
    LClosure* c = static_cast<LClosure*>(luaM_malloc(L, sizeLclosure(nelems)));
    c->isC = 0;
    c->nupvalues = static_cast<lu_byte>(nelems);
    c->gclist = nullptr;
    c->p = nullptr;
    setobj(&c->g, e);
    // TraverseClosure skips null upvalue pointers, so a closure is collectable before its upvalues
    // are filled.
    for (int i = 0; i < nelems; i++) lclupvals(c)[i] = nullptr;
    luaC_link(L, c, LUA_TFUNCTION);
    return c;
}

UpVal* luaF_findupval(lua_State* L, StkId level)
{
    GCObject** pp = &L->openupval;
    UpVal* p;
    // The walk stops at the first upvalue below level. Example: open slots 7, 5 and 2 with level 4
    // pass 7 and 5 and insert before 2, which keeps the order.
    while ((p = static_cast<UpVal*>(*pp)) != nullptr && p->v >= level) {
        if (p->v == level) return p;
        pp = &p->next;
    }
    UpVal* v = luaM_new<UpVal>(L);
    v->tt = LUA_TUPVAL;
    v->marked = 0;  // open upvalues live on their thread's list, not the collector's
    v->v = level;
    setnilvalue(&v->value);
    v->next = *pp;
    *pp = v;
    return v;
}

void luaF_close(lua_State* L, StkId level)
{
    UpVal* p;
    while ((p = static_cast<UpVal*>(L->openupval)) != nullptr && p->v >= level) {
        setobj(&p->value, p->v);
        // From here v points at the upvalue's own copy, so reads through v stay valid after the
        // stack slot is reused.
        p->v = &p->value;
        L->openupval = p->next;
        luaC_link(L, p, LUA_TUPVAL);
    }
}

void luaF_freeproto(lua_State* L, Proto* f)
{
    luaM_freearray(L, f->code, static_cast<size_t>(f->sizecode));
    luaM_freearray(L, f->p, static_cast<size_t>(f->sizep));
    luaM_freearray(L, f->k, static_cast<size_t>(f->sizek));
    luaM_freearray(L, f->lineinfo, static_cast<size_t>(f->sizelineinfo));
    luaM_freearray(L, f->locvars, static_cast<size_t>(f->sizelocvars));
    luaM_freearray(L, f->upvalues, static_cast<size_t>(f->sizeupvalues));
    luaM_freelem(L, f);
}

void luaF_freeclosure(lua_State* L, Closure* c)
{
    size_t size = c->isC ? sizeCclosure(c->nupvalues) : sizeLclosure(c->nupvalues);
    luaM_freemem(L, c, size);
}

const char* luaF_getlocalname(const Proto* f, int local_number, int pc)
{
    // Stopping at the first variable that starts after pc relies on locvars being ordered by
    // startpc. Example: a [0,10), b [2,5), c [3,9), pc 4 and local_number 2 count a, then b, and
    // return b's name.
    for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
        if (pc < f->locvars[i].endpc) {
            local_number--;
            if (local_number == 0) return getstr(f->locvars[i].varname);
        }
    }
    return nullptr;
}
