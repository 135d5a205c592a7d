/*
 * Interns narrow and wide strings in one chained hash table kept in the global state, and creates
 * full userdata, which go on their own rootudata list instead. luaS_newlstr and luaS_newlwstr hash
 * the text and search its bucket for a string with the same type, length and bytes. If none is
 * found, they allocate, fill and Insert a new one, and Insert doubles the table through
 * luaS_resize once strings outnumber buckets. Both resize paths relink every node through Rehash.
 * Every lookup masks the hash with size - 1, so the bucket count must stay a power of two.
 */
#include "lua/lua_string.h"

#include <cstring>

#include "lua/lua_gc.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"

lu_hash luaS_hash(const char* str, size_t l)
{
    lu_hash h = static_cast<lu_hash>(l);
    size_t step = (l >> 5) + 1;  // long strings are hashed on a sample of their bytes
    // For l = 100 the step is 4, so only the bytes at indices 99, 95, ..., 3 (25 of them) are
    // mixed in; below 32 bytes the step is 1 and every byte counts.
    for (size_t l1 = l; l1 >= step; l1 -= step)
        h = h ^ ((h << 5) + (h >> 2) + static_cast<unsigned char>(str[l1 - 1]));
    return h;
}

lu_hash luaS_whash(const lua_WChar* str, size_t l)
{
    lu_hash h = static_cast<lu_hash>(l);
    // Uses the same sampling as luaS_hash, over lua_WChar units, so narrow and wide texts may
    // share a bucket; lookups tell them apart by type.
    size_t step = (l >> 5) + 1;
    for (size_t l1 = l; l1 >= step; l1 -= step)
        h = h ^ ((h << 5) + (h >> 2) + str[l1 - 1]);
    return h;
}

namespace {

// Moves every string into a vector of newsize buckets.
void Rehash(global_State* g, GCObject** newhash, int newsize)
{
    for (int i = 0; i < newsize; i++) newhash[i] = nullptr;
    for (int i = 0; i < g->strt.size; i++) {
        GCObject* p = g->strt.hash[i];
        while (p != nullptr) {
            GCObject* next = p->next;
            // Nodes are pushed onto the front of their new chain, so order within a chain may
            // change; lookups do not depend on it.
            unsigned int h1 = static_cast<TString*>(p)->hash & static_cast<unsigned int>(newsize - 1);
            p->next = newhash[h1];
            newhash[h1] = p;
            p = next;
        }
    }
}

// Links a new string into its chain and grows the table when crowded.
void Insert(lua_State* L, TString* ts)
{
    stringtable* tb = &G(L)->strt;
    unsigned int h1 = ts->hash & static_cast<unsigned int>(tb->size - 1);
    ts->next = tb->hash[h1];
    tb->hash[h1] = ts;
    tb->nuse++;
    // Doubling keeps the bucket count a power of two, and growth stops once doubling would pass
    // MAX_INT.
    if (tb->nuse > static_cast<ls_nstr>(tb->size) && tb->size <= MAX_INT / 2)
        luaS_resize(L, tb->size * 2);
}

} // namespace

void luaS_resize(lua_State* L, int newsize)
{
    global_State* g = G(L);
    GCObject** newhash = luaM_newvector<GCObject*>(L, static_cast<size_t>(newsize));
    Rehash(g, newhash, newsize);
    luaM_freearray(L, g->strt.hash, static_cast<size_t>(g->strt.size));
    g->strt.size = newsize;
    g->strt.hash = newhash;
}

bool luaS_tryresize(lua_State* L, int newsize)
{
    global_State* g = G(L);
    // The new block is allocated first, so on failure the old vector and size stay as they were.
    void* block = luaM_tryrealloc(L, nullptr, 0, static_cast<size_t>(newsize) * sizeof(GCObject*));
    if (block == nullptr) return false;
    GCObject** newhash = static_cast<GCObject**>(block);
    Rehash(g, newhash, newsize);
    luaM_tryrealloc(L, g->strt.hash, static_cast<lu_mem>(static_cast<size_t>(g->strt.size) * sizeof(GCObject*)), 0);
    g->strt.size = newsize;
    g->strt.hash = newhash;
    return true;
}

TString* luaS_newlstr(lua_State* L, const char* str, size_t l)
{
    lu_hash h = luaS_hash(str, l);
    stringtable* tb = &G(L)->strt;
    for (GCObject* o = tb->hash[h & static_cast<unsigned int>(tb->size - 1)]; o != nullptr; o = o->next) {
        TString* ts = static_cast<TString*>(o);
        // The type test keeps a wide string with the same hash and length from answering for
        // narrow text.
        if (ts->tt == LUA_TSTRING && ts->len == l && (l == 0 || std::memcmp(str, getstr(ts), l) == 0)) return ts;
    }
    if (l >= MAX_SIZET - sizeof(TString)) luaM_toobig(L);
    TString* ts = static_cast<TString*>(luaM_malloc(L, sizestring(l)));
    ts->tt = LUA_TSTRING;
    ts->marked = 0;
    ts->reserved = 0;
    ts->hash = h;
    ts->len = l;
    if (l > 0) std::memcpy(getstr(ts), str, l);
    // A zero is stored after the l bytes, so getstr can also be read as a C string.
    getstr(ts)[l] = '\0';
    Insert(L, ts);
    return ts;
}

TString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t l)
{
    lu_hash h = luaS_whash(str, l);
    stringtable* tb = &G(L)->strt;
    for (GCObject* o = tb->hash[h & static_cast<unsigned int>(tb->size - 1)]; o != nullptr; o = o->next) {
        TString* ts = static_cast<TString*>(o);
        if (ts->tt == LUA_TWSTRING && ts->len == l && (l == 0 || std::memcmp(str, getwstr(ts), l * sizeof(lua_WChar)) == 0))
            return ts;
    }
    if (l >= (MAX_SIZET - sizeof(TString)) / sizeof(lua_WChar) - 1) luaM_toobig(L);
    TString* ts = static_cast<TString*>(luaM_malloc(L, sizewstring(l)));
    ts->tt = LUA_TWSTRING;
    ts->marked = 0;
    ts->reserved = 0;
    ts->hash = h;
    ts->len = l;
    if (l > 0) std::memcpy(getwstr(ts), str, l * sizeof(lua_WChar));
    getwstr(ts)[l] = 0;
    Insert(L, ts);
    return ts;
}

void luaS_freeall(lua_State* L)
{
    global_State* g = G(L);
    luaM_freearray(L, g->strt.hash, static_cast<size_t>(g->strt.size));
    g->strt.hash = nullptr;
    g->strt.size = 0;
}

void luaS_fix(TString* s)
{
    s->marked |= FIXEDMARK;
}

namespace {

Udata* NewUdata(lua_State* L, size_t len, size_t blocksize)
{
    if (blocksize >= MAX_SIZET - sizeof(Udata)) luaM_toobig(L);
    Udata* u = static_cast<Udata*>(luaM_malloc(L, sizeof(Udata) + blocksize));
    global_State* g = G(L);
    u->tt = LUA_TUSERDATA;
    u->marked = FINALIZEMARK;  // finaliser not yet run
    u->len = len;
    const TObject* slot = &g->mt[LUA_TUSERDATA];
    // The type slot is used only when it holds a table; otherwise the default metatable is used.
    u->metatable = ttistable(slot) ? hvalue(slot) : hvalue(&g->_defaultmeta);
    u->next = g->rootudata;
    g->rootudata = u;
    return u;
}

} // namespace

Udata* luaS_newudata(lua_State* L, size_t s)
{
    if (s >= MAX_SIZET - sizeof(Udata)) luaM_toobig(L);
    // Rounding comes after the size check, so s + 1 cannot overflow; 5 becomes 6 and 0 stays 0.
    s = (s + 1) & ~static_cast<size_t>(1);  // stored sizes of plain blocks are even
    return NewUdata(L, s, s);
}

Udata* luaS_newboxedpointer(lua_State* L, void* p)
{
    // The stored length is 1, which is odd and so differs from every size luaS_newudata stores,
    // while the block holds sizeof(void*) bytes.
    Udata* u = NewUdata(L, 1, sizeof(void*));
    std::memcpy(getudata(u), &p, sizeof(void*));
    return u;
}
