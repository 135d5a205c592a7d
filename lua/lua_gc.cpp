#include "lua/lua_gc.h"

#include <cstring>

#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"

namespace {

// State of a marking pass: the objects still to traverse and the weak tables
// met, by kind.
struct GCState {
    GCObject* tmark;  // marked objects whose references are not yet marked
    GCObject* wk;     // tables with weak keys
    GCObject* wv;     // tables with weak values
    GCObject* wkv;    // tables with weak keys and values
    global_State* g;
};

GCObject** GCListOf(GCObject* o)
{
    switch (o->tt) {
    case LUA_TTABLE:
        return &static_cast<Table*>(o)->gclist;
    case LUA_TFUNCTION:
        return &static_cast<Closure*>(o)->gclist;
    case LUA_TTHREAD:
        return &static_cast<lua_State*>(o)->gclist;
    default:
        return &static_cast<Proto*>(o)->gclist;
    }
}

void ReallyMarkObject(GCState* st, GCObject* o)
{
    o->marked |= MARKBIT;
    switch (o->tt) {
    case LUA_TSTRING:
    case LUA_TWSTRING:
        break;
    case LUA_TUSERDATA: {
        Table* mt = static_cast<Udata*>(o)->metatable;
        if (mt != nullptr && !ismarked(mt)) ReallyMarkObject(st, mt);
        break;
    }
    case LUA_TUPVAL:
        break;  // closures mark their upvalues' values
    default:
        *GCListOf(o) = st->tmark;
        st->tmark = o;
        break;
    }
}

void MarkValue(GCState* st, GCObject* o)
{
    if (o != nullptr && !ismarked(o)) ReallyMarkObject(st, o);
}

void MarkObject(GCState* st, const TObject* o)
{
    if (iscollectable(o) && !ismarked(gcvalue(o))) ReallyMarkObject(st, gcvalue(o));
}

void MarkString(TString* s)
{
    if (s != nullptr) s->marked |= MARKBIT;
}

void TraverseTable(GCState* st, Table* h)
{
    MarkValue(st, h->metatable);
    bool weakkey = false;
    bool weakvalue = false;
    h->marked &= static_cast<lu_byte>(~(KEYWEAK | VALUEWEAK));
    const TObject* mode = luaT_fasttm(st->g->mainthread, h->metatable, TM_MODE);
    if (mode != nullptr && ttisstring(mode)) {
        const TString* m = tsvalue(mode);
        weakkey = std::memchr(getstr(m), 'k', m->len) != nullptr;
        weakvalue = std::memchr(getstr(m), 'v', m->len) != nullptr;
        if (weakkey || weakvalue) {
            h->marked |= static_cast<lu_byte>((weakkey ? KEYWEAK : 0) | (weakvalue ? VALUEWEAK : 0));
            GCObject** weaklist = (weakkey && weakvalue) ? &st->wkv : weakkey ? &st->wk : &st->wv;
            h->gclist = *weaklist;  // cleared after marking
            *weaklist = h;
        }
    }
    if (!weakvalue) {
        for (int i = h->sizearray - 1; i >= 0; i--) MarkObject(st, &h->array[i]);
    }
    for (int i = sizenode(h) - 1; i >= 0; i--) {
        Node* n = gnode(h, i);
        if (!ttisnil(gval(n))) {
            // Strings are values, never weak references.
            if (!weakkey || ttisstring(gkey(n)) || ttiswstring(gkey(n))) MarkObject(st, gkey(n));
            if (!weakvalue || ttisstring(gval(n)) || ttiswstring(gval(n))) MarkObject(st, gval(n));
        }
    }
}

void TraverseProto(GCState* st, Proto* f)
{
    MarkString(f->source);
    for (int i = 0; i < f->sizek; i++) {
        if (ttisstring(&f->k[i]) || ttiswstring(&f->k[i])) MarkString(tsvalue(&f->k[i]));
    }
    for (int i = 0; i < f->sizeupvalues; i++) MarkString(f->upvalues[i]);
    for (int i = 0; i < f->sizep; i++) MarkValue(st, f->p[i]);
    for (int i = 0; i < f->sizelocvars; i++) MarkString(f->locvars[i].varname);
}

void TraverseClosure(GCState* st, Closure* cl)
{
    if (cl->isC) {
        CClosure* c = static_cast<CClosure*>(cl);
        for (int i = 0; i < c->nupvalues; i++) MarkObject(st, &cclupvalues(c)[i]);
        return;
    }
    LClosure* l = static_cast<LClosure*>(cl);
    MarkObject(st, &l->g);
    MarkValue(st, l->p);
    for (int i = 0; i < l->nupvalues; i++) {
        UpVal* u = lclupvals(l)[i];
        if (u == nullptr) continue;
        if (upisopen(u)) {
            // The value lives in a stack that may belong to an unreached
            // thread: keep it, since the upvalue takes it when closed. The
            // mark tells the sweep that a closure still uses the upvalue.
            u->marked |= MARKBIT;
            MarkObject(st, u->v);
        } else if (!ismarked(u)) {
            u->marked |= MARKBIT;
            MarkObject(st, &u->value);
        }
    }
}

// Marks a thread's globals and stack; clears the unused slots up to the
// highest frame limit, so that no dead object stays reachable from them.
void TraverseStack(GCState* st, lua_State* L1)
{
    MarkObject(st, gt(L1));
    if (L1->stack == nullptr || L1->ci == nullptr) return;
    StkId lim = L1->top;
    for (CallInfo* ci = L1->base_ci; ci <= L1->ci; ci++) {
        if (lim < ci->top) lim = ci->top;
    }
    if (lim > L1->stack_last + EXTRA_STACK) lim = L1->stack_last + EXTRA_STACK;
    StkId o;
    for (o = L1->stack; o < L1->top; o++) MarkObject(st, o);
    for (; o <= lim; o++) setnilvalue(o);
}

void PropagateMarks(GCState* st)
{
    while (st->tmark != nullptr) {
        GCObject* o = st->tmark;
        st->tmark = *GCListOf(o);
        switch (o->tt) {
        case LUA_TTABLE:
            TraverseTable(st, static_cast<Table*>(o));
            break;
        case LUA_TFUNCTION:
            TraverseClosure(st, static_cast<Closure*>(o));
            break;
        case LUA_TTHREAD:
            TraverseStack(st, static_cast<lua_State*>(o));
            break;
        case LUA_TPROTO:
            TraverseProto(st, static_cast<Proto*>(o));
            break;
        default:
            break;
        }
    }
}

// Whether a value survives: not collectable, a string (strings are values,
// never removed from weak tables) or marked.
bool ValIsMarked(const TObject* o)
{
    if (ttisstring(o) || ttiswstring(o)) {
        MarkString(tsvalue(o));
        return true;
    }
    return !iscollectable(o) || ismarked(gcvalue(o));
}

// Removes an entry; a collectable key becomes a dead key (tag -1).
void RemoveKey(Node* n)
{
    setnilvalue(gval(n));
    if (iscollectable(gkey(n))) gkey(n)->tt = LUA_TNONE;
}

void ClearTableKeys(GCObject* l)
{
    while (l != nullptr) {
        Table* h = static_cast<Table*>(l);
        for (int i = sizenode(h) - 1; i >= 0; i--) {
            Node* n = gnode(h, i);
            if (!ttisnil(gval(n)) && !ValIsMarked(gkey(n))) RemoveKey(n);
        }
        l = h->gclist;
    }
}

void ClearTableValues(GCObject* l)
{
    while (l != nullptr) {
        Table* h = static_cast<Table*>(l);
        for (int i = h->sizearray - 1; i >= 0; i--) {
            if (!ValIsMarked(&h->array[i])) setnilvalue(&h->array[i]);
        }
        for (int i = sizenode(h) - 1; i >= 0; i--) {
            Node* n = gnode(h, i);
            if (!ttisnil(gval(n)) && !ValIsMarked(gval(n))) RemoveKey(n);
        }
        l = h->gclist;
    }
}

// Marks the userdata waiting for their finalisers.
void MarkTMU(GCState* st)
{
    for (GCObject* u = st->g->tmudata; u != nullptr; u = u->next) ReallyMarkObject(st, u);
}

size_t Mark(lua_State* L)
{
    GCState st;
    st.g = G(L);
    st.tmark = nullptr;
    st.wk = st.wv = st.wkv = nullptr;
    MarkObject(&st, defaultmeta(L));
    for (int i = 0; i < NUM_TAGS; i++) MarkObject(&st, &st.g->mt[i]);
    MarkObject(&st, registry(L));
    // The main thread is not on the all-objects list, so no sweep unmarks it.
    st.g->mainthread->marked &= static_cast<lu_byte>(~MARKBIT);
    MarkValue(&st, st.g->mainthread);
    if (L != st.g->mainthread) MarkValue(&st, L);  // the running thread
    PropagateMarks(&st);
    ClearTableValues(st.wkv);
    ClearTableValues(st.wv);
    GCObject* wkv = st.wkv;  // keys are cleared after the finalised userdata are kept
    st.wkv = nullptr;
    st.wv = nullptr;
    size_t deadmem = luaC_separateudata(L);
    MarkTMU(&st);
    PropagateMarks(&st);
    ClearTableKeys(wkv);
    // Tables reached only now through the kept userdata are cleared too.
    ClearTableKeys(st.wk);
    ClearTableValues(st.wv);
    ClearTableKeys(st.wkv);
    ClearTableValues(st.wkv);
    return deadmem;
}

void FreeObj(lua_State* L, GCObject* o)
{
    switch (o->tt) {
    case LUA_TPROTO:
        luaF_freeproto(L, static_cast<Proto*>(o));
        break;
    case LUA_TFUNCTION:
        luaF_freeclosure(L, static_cast<Closure*>(o));
        break;
    case LUA_TUPVAL:
        luaM_freelem(L, static_cast<UpVal*>(o));
        break;
    case LUA_TTABLE:
        luaH_free(L, static_cast<Table*>(o));
        break;
    case LUA_TTHREAD:
        luaE_freethread(L, static_cast<lua_State*>(o));
        break;
    case LUA_TSTRING:
        luaM_freemem(L, o, sizestring(static_cast<TString*>(o)->len));
        break;
    case LUA_TWSTRING:
        luaM_freemem(L, o, sizewstring(static_cast<TString*>(o)->len));
        break;
    case LUA_TUSERDATA:
        luaM_freemem(L, o, sizeudata(static_cast<Udata*>(o)));
        break;
    default:
        break;
    }
}

// Frees the unmarked objects of a list (every object when all is set) and
// unmarks the others; returns how many were freed.
int SweepList(lua_State* L, GCObject** p, bool all)
{
    int freed = 0;
    GCObject* curr;
    while ((curr = *p) != nullptr) {
        if (!all && (ismarked(curr) || isfixed(curr))) {
            curr->marked &= static_cast<lu_byte>(~MARKBIT);
            p = &curr->next;
        } else {
            *p = curr->next;
            FreeObj(L, curr);
            freed++;
        }
    }
    return freed;
}

// Closes the open upvalues of a thread that is about to be freed; they go on
// the all-objects list keeping their marks, so the sweep keeps those that a
// reached closure uses.
void CloseUpvalsForSweep(lua_State* L1)
{
    global_State* g = G(L1);
    UpVal* p;
    while ((p = static_cast<UpVal*>(L1->openupval)) != nullptr) {
        setobj(&p->value, p->v);
        p->v = &p->value;
        L1->openupval = p->next;
        p->next = g->rootgc;
        g->rootgc = p;
    }
}

// Clears the marks that a collection left on open upvalues.
void UnmarkOpenUpvals(lua_State* L1)
{
    for (GCObject* o = L1->openupval; o != nullptr; o = o->next) o->marked &= static_cast<lu_byte>(~MARKBIT);
}

void SweepStrings(lua_State* L, bool all)
{
    stringtable* tb = &G(L)->strt;
    for (int i = 0; i < tb->size; i++) tb->nuse -= SweepList(L, &tb->hash[i], all);
}

// Halves a thread's call records and stack when they are mostly unused.
void CheckStackSizes(lua_State* L1)
{
    if (L1->stack == nullptr || L1->ci == nullptr) return;
    int used = static_cast<int>(L1->ci - L1->base_ci);
    if (4 * used < L1->size_ci && 2 * BASIC_CI_SIZE < L1->size_ci) luaD_tryreallocCI(L1, L1->size_ci / 2);
    StkId lim = L1->top;
    for (CallInfo* ci = L1->base_ci; ci <= L1->ci; ci++) {
        if (lim < ci->top) lim = ci->top;
    }
    int usedslots = static_cast<int>(lim - L1->stack);
    if (4 * usedslots < L1->stacksize && 2 * (BASIC_STACK_SIZE + EXTRA_STACK) < L1->stacksize)
        luaD_tryreallocstack(L1, L1->stacksize / 2);
}

void CheckSizes(lua_State* L, size_t deadmem)
{
    global_State* g = G(L);
    if (g->strt.nuse < static_cast<ls_nstr>(g->strt.size / 4) && g->strt.size > MINSTRTABSIZE * 2)
        luaS_tryresize(L, g->strt.size / 2);
    if (luaZ_sizebuffer(&g->buff) > LUA_MINBUFFER * 2) {
        size_t newsize = luaZ_sizebuffer(&g->buff) / 2;
        void* block = luaM_tryrealloc(L, g->buff.buffer, static_cast<lu_mem>(g->buff.buffsize), newsize);
        if (block != nullptr) {
            g->buff.buffer = static_cast<char*>(block);
            g->buff.buffsize = newsize;
            if (g->buff.n > newsize) g->buff.n = newsize;
        }
    }
    UnmarkOpenUpvals(g->mainthread);
    CheckStackSizes(g->mainthread);
    for (GCObject* o = g->rootgc; o != nullptr; o = o->next) {
        if (o->tt == LUA_TTHREAD) {
            UnmarkOpenUpvals(static_cast<lua_State*>(o));
            CheckStackSizes(static_cast<lua_State*>(o));
        }
    }
    g->GCthreshold = 2 * g->nblocks - static_cast<lu_mem>(deadmem);
}

void Do1GCTM(lua_State* L, Udata* udata)
{
    const TObject* tm = luaT_fasttm(L, udata->metatable, TM_GC);
    if (tm != nullptr) {
        setobj(L->top, tm);
        setuvalue(L->top + 1, udata);
        L->top += 2;
        luaD_call(L, L->top - 2, 0);
    }
}

} // namespace

void luaC_link(lua_State* L, GCObject* o, lu_byte tt)
{
    o->next = G(L)->rootgc;
    G(L)->rootgc = o;
    o->marked = 0;
    o->tt = tt;
}

size_t luaC_separateudata(lua_State* L)
{
    size_t deadmem = 0;
    GCObject** p = &G(L)->rootudata;
    GCObject* collected = nullptr;
    GCObject** lastcollected = &collected;
    GCObject* curr;
    while ((curr = *p) != nullptr) {
        Udata* u = static_cast<Udata*>(curr);
        if (ismarked(curr) || !(curr->marked & FINALIZEMARK)) {
            p = &curr->next;  // reached, or already finalised
        } else if (luaT_fasttm(L, u->metatable, TM_GC) == nullptr) {
            curr->marked &= static_cast<lu_byte>(~FINALIZEMARK);  // nothing to run
            p = &curr->next;
        } else {
            deadmem += sizeudata(u);
            *p = curr->next;
            curr->next = nullptr;  // appended to the collected list, in list order
            *lastcollected = curr;
            lastcollected = &curr->next;
        }
    }
    *lastcollected = G(L)->tmudata;
    G(L)->tmudata = collected;
    return deadmem;
}

void luaC_callGCTM(lua_State* L)
{
    lu_byte oldah = L->allowhook;
    L->allowhook = 0;  // no hooks during finalisers
    luaD_checkstack(L, 3);
    L->top++;  // a slot keeps the userdata reachable while its finaliser runs
    global_State* g = G(L);
    while (g->tmudata != nullptr) {
        GCObject* o = g->tmudata;
        Udata* udata = static_cast<Udata*>(o);
        g->tmudata = o->next;  // back to the userdata list
        o->next = g->rootudata;
        g->rootudata = o;
        setuvalue(L->top - 1, udata);
        o->marked &= static_cast<lu_byte>(~(MARKBIT | FINALIZEMARK));  // finalised
        Do1GCTM(L, udata);
    }
    L->top--;
    L->allowhook = oldah;
}

void luaC_sweep(lua_State* L, bool all)
{
    for (GCObject* o = G(L)->rootgc; o != nullptr; o = o->next) {
        if (o->tt == LUA_TTHREAD && (all || !ismarked(o))) CloseUpvalsForSweep(static_cast<lua_State*>(o));
    }
    SweepList(L, &G(L)->rootudata, all);
    SweepStrings(L, all);
    SweepList(L, &G(L)->rootgc, all);
}

void luaC_collectgarbage(lua_State* L)
{
    size_t deadmem = Mark(L);
    luaC_sweep(L, false);
    CheckSizes(L, deadmem);
    luaC_callGCTM(L);
}
