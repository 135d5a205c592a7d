#include "lua/lua_table.h"

#include <cstring>

#include "lua/lua_debug.h"
#include "lua/lua_gc.h"
#include "lua/lua_memory.h"
#include "lua/lua_state.h"

namespace {

Node* HashPow2(const Table* t, lu_hash h)
{
    return &t->node[h & static_cast<lu_hash>(sizenode(t) - 1)];
}

// A hash modulo an odd number below the size: a pointer value, or a number's
// 32-bit sum (divided in 32 bits, the faster division).
template <typename Hash> Node* HashMod(const Table* t, Hash n)
{
    // Parts of one or two nodes divide by 1: everything hashes to the first.
    if (t->lsizenode <= 1)
        return t->node;
    return &t->node[n % static_cast<Hash>((sizenode(t) - 1) | 1)];
}

Node* HashNum(const Table* t, lua_Number n)
{
    n += 1;  // turns -0 into 1 like 0
    uint32_t halves[2];
    static_assert(sizeof(halves) == sizeof(n));
    std::memcpy(halves, &n, sizeof(halves));
    return HashMod(t, static_cast<uint32_t>(halves[0] + halves[1]));
}

// The array index of a key: k when the key is an integer 1 <= k <= 2^24, else -1.
inline int ArrayIndex(const TObject* key)
{
    int k;
    if (ttisnumber(key) && luaO_num2int(nvalue(key), &k) && k >= 1 && k <= MAXASIZE) return k;
    return -1;
}

// Lookup of a key of any type by primitive equality.
const TObject* GetAny(Table* t, const TObject* key)
{
    if (ttisnil(key)) return &luaO_nilobject;
    Node* n = luaH_mainposition(t, key);
    if (iscollectable(key)) {  // tables, functions, userdata, threads: the same object
        const int tt = ttype(key);
        const GCObject* gc = gcvalue(key);
        do {
            if (ttype(gkey(n)) == tt && gcvalue(gkey(n)) == gc)
                return gval(n);
            n = n->next;
        } while (n != nullptr);
        return &luaO_nilobject;
    }
    do {
        if (luaO_rawequalObj(gkey(n), key)) return gval(n);
        n = n->next;
    } while (n != nullptr);
    return &luaO_nilobject;
}

// A node whose key is nil, moving the free pointer down; null when none is left.
Node* GetFreePos(lua_State* L, Table* t)
{
    if (t->node == G(L)->dummynode) return nullptr;
    for (;;) {
        if (ttisnil(gkey(t->firstfree))) return t->firstfree;
        if (t->firstfree == t->node) return nullptr;
        t->firstfree--;
    }
}

// Places a key known to be absent into the hash part; returns its value slot,
// or null when no free node is left (nothing is changed then).
TObject* PlaceKey(lua_State* L, Table* t, const TObject* key)
{
    Node* mp = luaH_mainposition(t, key);
    if (!ttisnil(gval(mp)) || mp == G(L)->dummynode) {
        Node* n = GetFreePos(L, t);
        if (n == nullptr) return nullptr;
        Node* othern = luaH_mainposition(t, gkey(mp));
        if (othern != mp) {
            // The colliding node is out of its main position: move it to the
            // free node and take its place.
            while (othern->next != mp) othern = othern->next;
            othern->next = n;
            *n = *mp;
            mp->next = nullptr;
            setnilvalue(gval(mp));
        } else {
            // The colliding node is in its main position: chain the new key
            // in the free node.
            n->next = mp->next;
            mp->next = n;
            mp = n;
        }
    }
    setobj(gkey(mp), key);
    setnilvalue(gval(mp));
    return gval(mp);
}

// Counts integer keys per power-of-two slice: nums[i] counts keys k with
// 2^(i-1) < k <= 2^i (nums[0] the key 1). Returns the total of such keys and
// adds every non-nil entry to *total.
int CountIntKeys(const Table* t, int nums[MAXBITS + 1], int* total)
{
    // Copied from zeros rather than cleared in a loop, which compiles to a
    // string store that costs more to start than the whole copy.
    static constexpr int kZeros[MAXBITS + 1] = {};
    std::memcpy(nums, kZeros, sizeof kZeros);
    int nint = 0;
    int i = 0;  // array slot i holds key i + 1
    for (int lg = 0; lg <= MAXBITS && i < t->sizearray; lg++) {
        int limit = 1 << lg;
        if (limit > t->sizearray) limit = t->sizearray;
        int used = 0;
        for (; i < limit; i++)
            used += !ttisnil(&t->array[i]);
        nums[lg] = used;
        nint += used;
    }
    *total += nint;
    for (int j = sizenode(t) - 1; j >= 0; j--) {
        const Node* n = &t->node[j];
        if (!ttisnil(&n->i_val)) {
            int k = ArrayIndex(&n->i_key);
            if (k > 0) {
                nums[luaO_log2(static_cast<unsigned int>(k - 1)) + 1]++;
                nint++;
            }
            (*total)++;
        }
    }
    return nint;
}

// The array size for the counted integer keys: the largest power of two n
// for which at least half of the slots 1..n would be used, growing only into
// slices that hold keys; 0 when no size qualifies. *inarray receives the
// number of keys that the array part will hold.
int ComputeArraySize(const int nums[MAXBITS + 1], int nint, int* inarray)
{
    int a = nums[0];
    int na = a;
    int n = (a == 0) ? -1 : 0;
    for (int i = 1; i <= MAXBITS && nint >= (1 << (i - 1)); i++) {
        a += nums[i];
        const bool fuller = nums[i] > 0 && a >= (1 << (i - 1));
        n = fuller ? i : n;
        na = fuller ? a : na;
    }
    *inarray = (n == -1) ? 0 : na;
    return (n == -1) ? 0 : (1 << n);
}

// Gives the table an array part of nasize slots and a new hash part of
// 2^lnhsize nodes, and re-inserts the entries that leave the array part and
// those of the old hash part. A growing array is reallocated in place (no
// copy where the allocator can extend the block); a shrinking one is copied
// into a new block. Every allocation comes before anything is changed, so a
// memory error leaves the table as it was. The sizes must leave room for
// every entry.
void Resize(lua_State* L, Table* t, int nasize, int lnhsize)
{
    if (lnhsize > MAXBITS) luaG_runerror(L, "table overflow");
    global_State* g = G(L);
    const int oldasize = t->sizearray;
    Node* newnode = g->dummynode;
    if (lnhsize > 0) {
        newnode = luaM_newvector<Node>(L, static_cast<size_t>(1) << lnhsize);
        for (int i = 0; i < (1 << lnhsize); i++) {
            newnode[i].next = nullptr;
            setnilvalue(&newnode[i].i_key);
            setnilvalue(&newnode[i].i_val);
        }
    }
    TObject* array = t->array;  // the block the entries are read from
    TObject* shrunk = nullptr;  // the smaller block, when shrinking
    try {
        if (nasize > oldasize)
            luaM_reallocvector(L, array, static_cast<size_t>(oldasize), static_cast<size_t>(nasize));
        else if (nasize < oldasize && nasize > 0)
            shrunk = luaM_newvector<TObject>(L, static_cast<size_t>(nasize));
    } catch (...) {
        if (newnode != g->dummynode)
            luaM_freearray(L, newnode, static_cast<size_t>(1) << lnhsize);
        throw;
    }
    // Commit: the array part first, then the new hash part.
    for (int i = oldasize; i < nasize; i++)
        setnilvalue(&array[i]);
    Node* oldnode = t->node;
    const int oldnsize = sizenode(t);
    const bool olddummy = oldnode == g->dummynode;
    t->array = array;
    t->sizearray = nasize;
    t->node = newnode;
    t->lsizenode = static_cast<lu_byte>(lnhsize);
    t->firstfree = &newnode[sizenode(t) - 1];
    // The slice that leaves the array part goes to the hash part (read from
    // the old block, which stays until the end).
    for (int i = nasize; i < oldasize; i++) {
        if (!ttisnil(&array[i])) {
            TObject k;
            setnvalue(&k, i + 1);
            TObject* slot = PlaceKey(L, t, &k);
            setobj(slot, &array[i]);
        }
    }
    if (nasize < oldasize) {
        if (shrunk != nullptr)
            std::memcpy(shrunk, array, static_cast<size_t>(nasize) * sizeof(TObject));
        t->array = shrunk;
        luaM_freearray(L, array, static_cast<size_t>(oldasize));
    }
    if (!olddummy) {
        for (int i = oldnsize - 1; i >= 0; i--) {
            Node* old = &oldnode[i];
            if (ttisnil(gval(old))) continue;
            int k = ArrayIndex(gkey(old));
            TObject* slot;
            if (k > 0 && k <= nasize)
                slot = &t->array[k - 1];
            else
                slot = PlaceKey(L, t, gkey(old));
            setobj(slot, gval(old));
        }
        luaM_freearray(L, oldnode, static_cast<size_t>(oldnsize));
    }
}

// Makes room for the new key: the array part takes the integer keys by the
// half-full rule (the new key not counted), the hash part 2^(floor(log2 m)+1)
// nodes for the m other entries, the new key among them when it does not go
// to the array part.
void Rehash(lua_State* L, Table* t, const TObject* newkey)
{
    int nums[MAXBITS + 1];
    int total = 0;
    int nint = CountIntKeys(t, nums, &total);
    int inarray = 0;
    int nasize = ComputeArraySize(nums, nint, &inarray);
    int m = total - inarray;
    int k = ArrayIndex(newkey);
    if (!(k > 0 && k <= nasize)) m++;
    Resize(L, t, nasize, m == 0 ? 0 : luaO_log2(static_cast<unsigned int>(m)) + 1);
}

// Inserts an absent key, rehashing when no free node is left.
TObject* NewKey(lua_State* L, Table* t, const TObject* key)
{
    if (t->node != G(L)->dummynode) {  // the shared empty node has no room
        TObject* slot = PlaceKey(L, t, key);
        if (slot != nullptr)
            return slot;
    }
    Rehash(L, t, key);
    int k = ArrayIndex(key);
    if (k > 0 && k <= t->sizearray) return &t->array[k - 1];
    return PlaceKey(L, t, key);
}

} // namespace

Node* luaH_mainposition(const Table* t, const TObject* key)
{
    switch (ttype(key)) {
    case LUA_TNUMBER:
        return HashNum(t, nvalue(key));
    case LUA_TSTRING:
    case LUA_TWSTRING:
        return HashPow2(t, tsvalue(key)->hash);
    case LUA_TBOOLEAN:
        return HashPow2(t, static_cast<lu_hash>(bvalue(key)));
    case LUA_TLIGHTUSERDATA:
        return HashMod(t, reinterpret_cast<uintptr_t>(pvalue(key)));
    default:
        return HashMod(t, reinterpret_cast<uintptr_t>(gcvalue(key)));
    }
}

Table* luaH_new(lua_State* L, int narray, int lnhsize)
{
    global_State* g = G(L);
    Table* t = luaM_new<Table>(L);
    luaC_link(L, t, LUA_TTABLE);
    const TObject* slot = &g->mt[LUA_TTABLE];
    if (ttistable(slot))
        t->metatable = hvalue(slot);
    else if (ttistable(&g->_defaultmeta))
        t->metatable = hvalue(&g->_defaultmeta);
    else
        t->metatable = t;  // the default metatable is its own metatable
    t->flags = static_cast<lu_byte>(~0);
    t->array = nullptr;
    t->sizearray = 0;
    t->lsizenode = 0;
    t->node = g->dummynode;
    t->firstfree = g->dummynode;
    t->gclist = nullptr;
    if (narray < 0) narray = 0;
    if (narray > 0 || lnhsize > 0) Resize(L, t, narray, lnhsize);
    return t;
}

void luaH_free(lua_State* L, Table* t)
{
    if (t->node != G(L)->dummynode) luaM_freearray(L, t->node, static_cast<size_t>(sizenode(t)));
    luaM_freearray(L, t->array, static_cast<size_t>(t->sizearray));
    luaM_freelem(L, t);
}

const TObject* luaH_getnumhash(Table* t, int key)
{
    lua_Number nk = static_cast<lua_Number>(key);
    Node* n = HashNum(t, nk);
    do {
        if (ttisnumber(gkey(n)) && nvalue(gkey(n)) == nk) return gval(n);
        n = n->next;
    } while (n != nullptr);
    return &luaO_nilobject;
}

const TObject* luaH_getwstr(Table* t, TString* key)
{
    Node* n = HashPow2(t, key->hash);
    do {
        if (ttiswstring(gkey(n)) && tsvalue(gkey(n)) == key) return gval(n);
        n = n->next;
    } while (n != nullptr);
    return &luaO_nilobject;
}

const TObject* luaH_getother(Table* t, const TObject* key)
{
    if (ttiswstring(key))
        return luaH_getwstr(t, tsvalue(key));
    return GetAny(t, key);
}

TObject* luaH_set(lua_State* L, Table* t, const TObject* key)
{
    const TObject* p = luaH_get(t, key);
    if (p != &luaO_nilobject) {
        t->flags = 0;
        return const_cast<TObject*>(p);
    }
    return luaH_newkey(L, t, key);
}

TObject* luaH_newkey(lua_State* L, Table* t, const TObject* key)
{
    t->flags = 0;
    if (ttisnil(key)) luaG_runerror(L, "table index is nil");
    if (ttisnumber(key) && nvalue(key) != nvalue(key)) luaG_runerror(L, "table index is NaN");
    return NewKey(L, t, key);
}

TObject* luaH_setnum(lua_State* L, Table* t, int key)
{
    const TObject* p = luaH_getnum(t, key);
    if (p != &luaO_nilobject) return const_cast<TObject*>(p);
    TObject k;
    setnvalue(&k, key);
    return NewKey(L, t, &k);
}

int luaH_next(lua_State* L, Table* t, StkId key)
{
    int i;  // position of the given key: array slots first, then nodes
    if (ttisnil(key)) {
        i = -1;
    } else {
        int k = ArrayIndex(key);
        if (k > 0 && k <= t->sizearray) {
            i = k - 1;
        } else {
            const TObject* v = luaH_get(t, key);
            if (v == &luaO_nilobject) luaG_runerror(L, "invalid key for `next'");
            const Node* n = reinterpret_cast<const Node*>(reinterpret_cast<const char*>(v) - offsetof(Node, i_val));
            i = static_cast<int>(n - t->node) + t->sizearray;
        }
    }
    for (i++; i < t->sizearray; i++) {
        if (!ttisnil(&t->array[i])) {
            setnvalue(key, i + 1);
            setobj(key + 1, &t->array[i]);
            return 1;
        }
    }
    for (i -= t->sizearray; i < sizenode(t); i++) {
        if (!ttisnil(gval(gnode(t, i)))) {
            setobj(key, gkey(gnode(t, i)));
            setobj(key + 1, gval(gnode(t, i)));
            return 1;
        }
    }
    return 0;
}
