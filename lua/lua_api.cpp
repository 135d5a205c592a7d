/*
 * Implements the embedding interface over a thread's value stack. Positive indices count up from
 * the current call's base, and negative ones count down from the top. Pseudo-indices below those
 * name the registry, the globals, an upvalue of the running native closure, or an integer key of
 * the registry. Functions that can allocate, grow the stack or raise an error run their body
 * inside luaA_api, which adds a guard only when no protected call is active. Plain reads and some
 * pops act on the stack directly. Calls reach luaD_pcall through small structs passed as void* to
 * trampoline functions.
 */
#include "lua/lua.h"

#include <cmath>
#include <cstring>

#include "lua/lua_api.h"
#include "lua/lua_debug.h"
#include "lua/lua_do.h"
#include "lua/lua_func.h"
#include "lua/lua_gc.h"
#include "lua/lua_state.h"
#include "lua/lua_string.h"
#include "lua/lua_table.h"
#include "lua/lua_tm.h"
#include "lua/lua_undump.h"
#include "lua/lua_vm.h"

namespace {

// An index below this names a registry integer key, found as MAXREGISTRYPSEUDO - idx, so the index
// just below it names key 1 and MAXREGISTRYPSEUDO - 5 names key 5.
constexpr int MAXREGISTRYPSEUDO = LUA_REGISTRYKEYINDEX;

// The upvalue i (from 1) of the running function when that is a native
// closure that has it.
TObject* UpvalueSlot(lua_State* L, int i)
{
    // The running function sits one slot below its base; the check against the stack bottom covers
    // a base with no function under it.
    StkId func = L->base - 1;
    if (func < L->stack || !ttisfunction(func) || !clvalue(func)->isC) return nullptr;
    CClosure* c = static_cast<CClosure*>(clvalue(func));
    // An index outside 1..nupvalues gives null, which luaA_index passes on as "no value".
    return (i >= 1 && i <= c->nupvalues) ? &cclupvalues(c)[i - 1] : nullptr;
}

// The tests run in order: ordinary negative indices, registry keys, the registry, the globals,
// then upvalue i at LUA_GLOBALSINDEX - i, so LUA_GLOBALSINDEX - 1 names upvalue 1.
TObject* NegIndex(lua_State* L, int idx)
{
    if (idx > LUA_REGISTRYINDEX) return L->top + idx;
    if (idx < MAXREGISTRYPSEUDO) {
        int key = MAXREGISTRYPSEUDO - idx;
        // A missing registry table reads as the shared nil object rather than null, the same as an
        // absent key.
        if (!ttistable(registry(L))) return const_cast<TObject*>(&luaO_nilobject);
        // This is a raw lookup, so no metamethod runs.
        return const_cast<TObject*>(luaH_getnum(hvalue(registry(L)), key));
    }
    if (idx == LUA_REGISTRYINDEX) return registry(L);
    if (idx == LUA_GLOBALSINDEX) return gt(L);
    return UpvalueSlot(L, LUA_GLOBALSINDEX - idx);
}

// The table at an index, taken before anything is written: writing into a
// table may move the entries of another (a registry entry named by an index
// among them).
Table* TableAt(lua_State* L, int idx) { return hvalue(luaA_index(L, idx)); }

// A null object (an upvalue the function lacks) is pushed as nil.
void PushObject(lua_State* L, const TObject* o)
{
    if (o == nullptr)
        setnilvalue(L->top);
    else
        setobj(L->top, o);
    // luaA_incrtop may grow the stack, so every caller runs this inside luaA_api.
    luaA_incrtop(L);
}

// Carries the function slot and the wanted result count through the void* that luaD_pcall hands to
// FCall.
struct CallS {
    StkId func;
    int nresults;
};

void FCall(lua_State* L, void* ud)
{
    CallS* c = static_cast<CallS*>(ud);
    luaD_call(L, c->func, c->nresults);
}

struct CCallS {
    lua_CFunction func;
    void* ud;
};

// Wraps func in a native closure with no upvalues and calls it with ud as its only argument (a
// light userdata at index 1), keeping no results.
void FCCall(lua_State* L, void* ud)
{
    CCallS* c = static_cast<CCallS*>(ud);
    Closure* cl = luaF_newCclosure(L, 0);
    static_cast<CClosure*>(cl)->f = c->func;
    setclvalue(L->top, cl);
    incr_top(L);
    setpvalue(L->top, c->ud);
    incr_top(L);
    luaD_call(L, L->top - 2, 0);
}

// Lets any C function run under luaD_pcall with its own pointer and no stack slots of its own.
struct ProtectS {
    lua_ProtectedFunction f;
    void* ud;
};

void FProtect(lua_State* L, void* ud)
{
    ProtectS* p = static_cast<ProtectS*>(ud);
    p->f(L, p->ud);
}

} // namespace

// Index 1 is base[0]. The result is not checked against the top.
TObject* luaA_index(lua_State* L, int idx)
{
    if (idx > 0) return L->base + (idx - 1);
    return NegIndex(L, idx);
}

// A positive index at or above the top gives null, which the readers report as LUA_TNONE, nil, 0
// or null.
TObject* luaA_indexacceptable(lua_State* L, int idx)
{
    if (idx > 0) {
        TObject* o = L->base + (idx - 1);
        return o >= L->top ? nullptr : o;
    }
    return NegIndex(L, idx);
}

// ---- State --------------------------------------------------------------------------

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf)
{
    // Returns the previous handler so that a caller can restore it.
    lua_CFunction old = G(L)->panic;
    G(L)->panic = panicf;
    return old;
}

// ---- Stack ------------------------------------------------------------------------

int lua_gettop(lua_State* L)
{
    return static_cast<int>(L->top - L->base);
}

// A non-negative index fills any new slots with nil before fixing the top. A negative one moves
// the top: -3 drops two values.
void lua_settop(lua_State* L, int idx)
{
    if (idx >= 0) {
        while (L->top < L->base + idx) setnilvalue(L->top++);
        L->top = L->base + idx;
    } else {
        L->top += idx + 1;  // -1 keeps the top
    }
}

// Each value above idx shifts down one slot, overwriting the removed value. Nothing here can raise
// an error, so no guard is needed.
void lua_remove(lua_State* L, int idx)
{
    StkId p = luaA_index(L, idx);
    while (++p < L->top) setobj(p - 1, p);
    L->top--;
}

// The slot at the top is used as scratch. With [a b c] and idx 1, the loop leaves [a a b | c] and
// the last step writes c into slot 1, giving [c a b].
void lua_insert(lua_State* L, int idx)
{
    StkId p = luaA_index(L, idx);
    for (StkId q = L->top; q > p; q--) setobj(q, q - 1);
    setobj(p, L->top);
}

// Pops the top value into idx. When idx names no value, the value is only popped.
void lua_replace(lua_State* L, int idx)
{
    TObject* o = luaA_index(L, idx);
    if (o != nullptr) setobj(o, L->top - 1);
    L->top--;
}

void lua_pushvalue(lua_State* L, int idx)
{
    luaA_api(L, [&]() { PushObject(L, luaA_index(L, idx)); });
}

// Refuses when the frame would hold more than LUA_MAXCSTACK values.
int lua_checkstack(lua_State* L, int size)
{
    if ((L->top - L->base + size) > LUA_MAXCSTACK) return 0;
    // The strict comparison leaves at least one spare slot. Raising ci->top reserves the room, so
    // later pushes in this frame need no growth.
    if (L->stack_last - L->top > size) {
        // The room is there already: nothing to grow, nothing that can fail.
        if (L->ci->top < L->top + size)
            L->ci->top = L->top + size;
        return 1;
    }
    // Growing the stack can fail on memory, so this path runs guarded.
    return luaA_api(L, [&]() {
        luaD_checkstack(L, size);
        if (L->ci->top < L->top + size) L->ci->top = L->top + size;
        return 1;
    });
}

// Moves the top n values of `from` onto `to` in order. Lowering `from`'s top first leaves the
// moved values in place to be copied.
void lua_xmove(lua_State* from, lua_State* to, int n)
{
    if (from == to || n <= 0) return;
    from->top -= n;
    if (to->stack_last - to->top > n) {
        // No push can need a larger stack (the usual case: a coroutine's
        // arguments and results after lua_checkstack).
        for (int i = 0; i < n; i++)
            setobj(to->top + i, from->top + i);
        to->top += n;
        return;
    }
    // Each push may grow `to`'s stack, so the guard is on `to`.
    luaA_api(to, [&]() {
        for (int i = 0; i < n; i++) {
            setobj(to->top, from->top + i);
            luaA_incrtop(to);
        }
    });
}

// ---- Tests and reading ------------------------------------------------------------

int lua_type(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    return o == nullptr ? LUA_TNONE : ttype(o);
}

const char* lua_typename(lua_State*, int tp)
{
    return luaT_typename(tp);
}

int lua_iscfunction(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    return o != nullptr && ttisfunction(o) && clvalue(o)->isC;
}

// A string that converts counts as a number; n only holds the converted value, which is discarded.
int lua_isnumber(lua_State* L, int idx)
{
    TObject n;
    const TObject* o = luaA_indexacceptable(L, idx);
    return o != nullptr && luaV_tonumber(o, &n) != nullptr;
}

int lua_isstring(lua_State* L, int idx)
{
    int t = lua_type(L, idx);
    return t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING;
}

int lua_isuserdata(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    return o != nullptr && (ttisuserdata(o) || ttislightuserdata(o));
}

// Compares without metamethods. An invalid index gives 0 rather than an error.
int lua_rawequal(lua_State* L, int index1, int index2)
{
    const TObject* o1 = luaA_indexacceptable(L, index1);
    const TObject* o2 = luaA_indexacceptable(L, index2);
    return o1 != nullptr && o2 != nullptr && luaO_rawequalObj(o1, o2);
}

// Gives 1 when each non-nil entry of `entries` appears in `table` with a raw-equal value. Extra
// entries in `table` do not matter, and an empty `entries` gives 1. For {1, 2, x=3} and {[2]=2,
// x=3}, key 2 and key x both match, giving 1.
int lua_rawholds(lua_State* L, int table, int entries)
{
    const TObject* held = luaA_indexacceptable(L, table);
    const TObject* wanted = luaA_indexacceptable(L, entries);
    if (held == nullptr || wanted == nullptr || !ttistable(held) || !ttistable(wanted))
        return 0;
    Table* t = hvalue(held);
    Table* e = hvalue(wanted);
    // A walk of the entries' own parts: lua_next would look each key up
    // again to find the next one.
    for (int i = 0; i < e->sizearray; ++i) {
        const TObject* value = &e->array[i];
        if (!ttisnil(value) && !luaO_rawequalObj(luaH_getnum(t, i + 1), value))
            return 0;
    }
    // The order of the walk does not matter, since any mismatch returns 0 at once.
    for (int i = sizenode(e) - 1; i >= 0; --i) {
        Node* n = gnode(e, i);
        if (!ttisnil(gval(n)) && !luaO_rawequalObj(luaH_get(t, gkey(n)), gval(n)))
            return 0;
    }
    return 1;
}

// Both values are copied out of the stack before comparing, because an __eq metamethod call runs
// on this stack.
int lua_equal(lua_State* L, int index1, int index2)
{
    return luaA_api(L, [&]() {
        TObject o1, o2;
        const TObject* p1 = luaA_indexacceptable(L, index1);
        const TObject* p2 = luaA_indexacceptable(L, index2);
        if (p1 == nullptr || p2 == nullptr) return 0;
        setobj(&o1, p1);
        setobj(&o2, p2);
        return luaV_equalobj(L, &o1, &o2);
    });
}

int lua_lessthan(lua_State* L, int index1, int index2)
{
    return luaA_api(L, [&]() {
        TObject o1, o2;
        const TObject* p1 = luaA_indexacceptable(L, index1);
        const TObject* p2 = luaA_indexacceptable(L, index2);
        if (p1 == nullptr || p2 == nullptr) return 0;
        setobj(&o1, p1);
        setobj(&o2, p2);
        return luaV_lessthan(L, &o1, &o2);
    });
}

// Gives 0 for a value that does not convert, so 0 is ambiguous; luaL_checknumber uses lua_isnumber
// to tell the cases apart.
lua_Number lua_tonumber(lua_State* L, int idx)
{
    TObject n;
    const TObject* o = luaA_indexacceptable(L, idx);
    if (o != nullptr && (o = luaV_tonumber(o, &n)) != nullptr) return nvalue(o);
    return 0;
}

// An absent index counts as false, like nil and false.
int lua_toboolean(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    return o != nullptr && !l_isfalse(o);
}

// A number is converted in place, so afterwards the slot holds a string. The conversion allocates,
// so it runs guarded.
const char* lua_tostring(lua_State* L, int idx)
{
    StkId o = luaA_indexacceptable(L, idx);
    if (o == nullptr) return nullptr;
    if (ttisstring(o)) return svalue(o);
    if (!ttisnumber(o)) return nullptr;  // wide strings included
    return luaA_api(L, [&]() -> const char* {
        luaV_tostring(L, o);
        return svalue(o);
    });
}

// A wide string gives its stored length. A number is first turned into a string in place, and
// other values give 0.
size_t lua_strlen(lua_State* L, int idx)
{
    StkId o = luaA_indexacceptable(L, idx);
    if (o == nullptr) return 0;
    if (ttisstring(o) || ttiswstring(o)) return tsvalue(o)->len;
    if (!ttisnumber(o)) return 0;
    return luaA_api(L, [&]() -> size_t {
        luaV_tostring(L, o);
        return tsvalue(o)->len;
    });
}

// A byte string gives null. A number is converted in place into a wide string.
const lua_WChar* lua_towstring(lua_State* L, int idx)
{
    StkId o = luaA_indexacceptable(L, idx);
    if (o == nullptr) return nullptr;
    if (ttiswstring(o)) return getwstr(tsvalue(o));
    if (!ttisnumber(o)) return nullptr;
    return luaA_api(L, [&]() -> const lua_WChar* {
        luaV_towstring(L, o);
        return getwstr(tsvalue(o));
    });
}

lua_CFunction lua_tocfunction(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    if (o == nullptr || !ttisfunction(o) || !clvalue(o)->isC) return nullptr;
    return static_cast<CClosure*>(clvalue(o))->f;
}

// A boxed pointer's block holds the pointer itself, read with memcpy. lua_pushboxedpointer(p) then
// gives p back, not the block's address.
void* lua_touserdata(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    if (o == nullptr) return nullptr;
    switch (ttype(o)) {
    case LUA_TLIGHTUSERDATA:
        return pvalue(o);
    case LUA_TUSERDATA: {
        Udata* u = uvalue(o);
        if (isboxedpointer(u)) {
            void* p;
            std::memcpy(&p, getudata(u), sizeof(void*));
            return p;
        }
        return getudata(u);
    }
    default:
        return nullptr;
    }
}

lua_State* lua_tothread(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    return (o == nullptr || !ttisthread(o)) ? nullptr : thvalue(o);
}

// Userdata go through lua_touserdata, so a boxed pointer yields the pointer it holds.
const void* lua_topointer(lua_State* L, int idx)
{
    const TObject* o = luaA_indexacceptable(L, idx);
    if (o == nullptr) return nullptr;
    switch (ttype(o)) {
    case LUA_TTABLE:
        return hvalue(o);
    case LUA_TFUNCTION:
        return clvalue(o);
    case LUA_TTHREAD:
        return thvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
        return lua_touserdata(L, idx);
    default:
        return nullptr;
    }
}

// ---- Pushing ------------------------------------------------------------------------

void lua_pushnil(lua_State* L)
{
    luaA_api(L, [&]() {
        setnilvalue(L->top);
        luaA_incrtop(L);
    });
}

void lua_pushnumber(lua_State* L, lua_Number n)
{
    luaA_api(L, [&]() {
        setnvalue(L->top, n);
        luaA_incrtop(L);
    });
}

// A length of 0 uses "", so s may be null for an empty string. The collector check comes before
// the new allocation.
void lua_pushlstring(lua_State* L, const char* s, size_t len)
{
    luaA_api(L, [&]() {
        luaC_checkGC(L);
        setsvalue(L->top, luaS_newlstr(L, len == 0 ? "" : s, len));
        luaA_incrtop(L);
    });
}

void lua_pushstring(lua_State* L, const char* s)
{
    if (s == nullptr)
        lua_pushnil(L);
    else
        lua_pushlstring(L, s, std::strlen(s));
}

// As with byte strings, a count of 0 uses a local empty array, so units may be null.
void lua_pushlwstring(lua_State* L, const lua_WChar* units, size_t count)
{
    static const lua_WChar empty[1] = {0};
    luaA_api(L, [&]() {
        luaC_checkGC(L);
        setwsvalue(L->top, luaS_newlwstr(L, count == 0 ? empty : units, count));
        luaA_incrtop(L);
    });
}

void lua_pushwstring(lua_State* L, const lua_WChar* units)
{
    if (units == nullptr) {
        lua_pushnil(L);
        return;
    }
    size_t n = 0;
    while (units[n] != 0) n++;
    lua_pushlwstring(L, units, n);
}

// The lambda formats from a copy that this function ends, leaving the caller's list for the
// caller's own va_end. The result points to the pushed string's text.
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp)
{
    va_list copy;
    va_copy(copy, argp);
    const char* s = luaA_api(L, [&]() {
        luaC_checkGC(L);
        return luaO_pushvfstring(L, fmt, copy);
    });
    va_end(copy);
    return s;
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...)
{
    va_list argp;
    va_start(argp, fmt);
    const char* s = lua_pushvfstring(L, fmt, argp);
    va_end(argp);
    return s;
}

// The top n values become upvalues in order, the deepest one as upvalue 1. After pushing a and b,
// pushcclosure(f, 2) leaves one closure with a as 1 and b as 2, in a's old slot.
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n)
{
    luaA_api(L, [&]() {
        luaC_checkGC(L);
        Closure* cl = luaF_newCclosure(L, n);
        static_cast<CClosure*>(cl)->f = fn;
        L->top -= n;
        for (int i = 0; i < n; i++) setobj(&cclupvalues(static_cast<CClosure*>(cl))[i], L->top + i);
        setclvalue(L->top, cl);
        luaA_incrtop(L);
    });
}

void lua_pushboolean(lua_State* L, int b)
{
    luaA_api(L, [&]() {
        setbvalue(L->top, b != 0);
        luaA_incrtop(L);
    });
}

void lua_pushlightuserdata(lua_State* L, void* p)
{
    luaA_api(L, [&]() {
        setpvalue(L->top, p);
        luaA_incrtop(L);
    });
}

// The full userdata stores p itself; lua_touserdata reads it back out.
void lua_pushboxedpointer(lua_State* L, void* p)
{
    luaA_api(L, [&]() {
        luaC_checkGC(L);
        setuvalue(L->top, luaS_newboxedpointer(L, p));
        luaA_incrtop(L);
    });
}

// ---- Tables, metatables, environments ---------------------------------------------

void lua_gettable(lua_State* L, int idx)
{
    // The table is copied out because __index may run and move the stack. The key at the top is
    // replaced by the result.
    luaA_api(L, [&]() {
        TObject t;
        setobj(&t, luaA_index(L, idx));
        luaV_gettable(L, &t, L->top - 1, L->top - 1);
    });
}

// No guard is used: a raw lookup neither allocates nor raises. The value at idx must be a table
// and is not checked. The key at the top is replaced by the value.
void lua_rawget(lua_State* L, int idx)
{
    Table* t = TableAt(L, idx);
    setobj(L->top - 1, luaH_get(t, L->top - 1));
}

void lua_rawgeti(lua_State* L, int idx, int n)
{
    luaA_api(L, [&]() {
        setobj(L->top, luaH_getnum(TableAt(L, idx), n));
        luaA_incrtop(L);
    });
}

void lua_newtable(lua_State* L)
{
    luaA_api(L, [&]() {
        luaC_checkGC(L);
        sethvalue(L->top, luaH_new(L, 0, 0));
        luaA_incrtop(L);
    });
}

// Returns the new block, which stays alive while the pushed userdata is reachable.
void* lua_newuserdata(lua_State* L, size_t size)
{
    return luaA_api(L, [&]() -> void* {
        luaC_checkGC(L);
        Udata* u = luaS_newudata(L, size);
        setuvalue(L->top, u);
        luaA_incrtop(L);
        return getudata(u);
    });
}

// Without a metatable it returns 0 and pushes nothing.
int lua_getmetatable(lua_State* L, int objindex)
{
    const TObject* obj = luaA_index(L, objindex);
    if (obj == nullptr) return 0;
    Table* mt = luaT_getmetatable(L, obj);
    if (mt == nullptr) return 0;
    return luaA_api(L, [&]() {
        sethvalue(L->top, mt);
        luaA_incrtop(L);
        return 1;
    });
}

// For a Lua function it pushes that function's own environment slot; anything else gives the
// thread's globals.
void lua_getfenv(lua_State* L, int idx)
{
    luaA_api(L, [&]() {
        const TObject* o = luaA_index(L, idx);
        bool lfunc = o != nullptr && ttisfunction(o) && !clvalue(o)->isC;
        PushObject(L, lfunc ? &static_cast<LClosure*>(clvalue(o))->g : gt(L));
    });
}

// The key is at top-2 and the value at top-1, and both are popped. The table is copied out for the
// same reason as in lua_gettable.
void lua_settable(lua_State* L, int idx)
{
    luaA_api(L, [&]() {
        TObject t;
        setobj(&t, luaA_index(L, idx));
        luaV_settable(L, &t, L->top - 2, L->top - 1);
        L->top -= 2;
    });
}

// luaH_set may grow the table, so this runs guarded. It returns the slot that the value is written
// into.
void lua_rawset(lua_State* L, int idx)
{
    luaA_api(L, [&]() {
        Table* t = TableAt(L, idx);
        setobj(luaH_set(L, t, L->top - 2), L->top - 1);
        L->top -= 2;
    });
}

void lua_rawseti(lua_State* L, int idx, int n)
{
    luaA_api(L, [&]() {
        Table* t = TableAt(L, idx);
        setobj(luaH_setnum(L, t, n), L->top - 1);
        L->top--;
    });
}

// A nil at the top stands for defaultmeta(L). Only tables and full userdata take a metatable. The
// value is popped in every case, and 0 is returned when nothing was set.
int lua_setmetatable(lua_State* L, int objindex)
{
    TObject* obj = luaA_index(L, objindex);
    const TObject* mt = ttisnil(L->top - 1) ? defaultmeta(L) : L->top - 1;
    int res = 1;
    if (obj == nullptr || !ttistable(mt)) {
        res = 0;
    } else if (ttistable(obj)) {
        hvalue(obj)->metatable = hvalue(mt);
    } else if (ttisuserdata(obj)) {
        uvalue(obj)->metatable = hvalue(mt);
    } else {
        res = 0;
    }
    L->top--;
    return res;
}

// The value is popped first, so L->top then addresses it. Only a Lua function given a table is
// changed.
int lua_setfenv(lua_State* L, int idx)
{
    TObject* o = luaA_index(L, idx);
    L->top--;
    if (o == nullptr || !ttisfunction(o) || clvalue(o)->isC || !ttistable(L->top)) return 0;
    setobj(&static_cast<LClosure*>(clvalue(o))->g, L->top);
    return 1;
}

// An out-of-range tag pushes nil.
void lua_pushtypemetatable(lua_State* L, int tag)
{
    luaA_api(L, [&]() {
        if (tag >= 0 && tag < NUM_TAGS)
            setobj(L->top, &G(L)->mt[tag]);
        else
            setnilvalue(L->top);
        luaA_incrtop(L);
    });
}

// A bad tag or a non-table value is ignored, and the value is popped either way.
void lua_settypemetatable(lua_State* L, int tag)
{
    const TObject* v = L->top - 1;
    if (tag >= 0 && tag < NUM_TAGS && ttistable(v)) setobj(&G(L)->mt[tag], v);
    L->top--;
}

// A finite, non-negative numeric field "n" wins, cut to an integer: n = 3.7 gives 3, while n = -1
// is ignored. Creating the key string allocates, so that lookup runs guarded.
int lua_tablecount(lua_State* L, int idx)
{
    const TObject* o = luaA_index(L, idx);
    if (o == nullptr || !ttistable(o)) return 0;
    Table* t = hvalue(o);
    const TObject* n = luaA_api(L, [&]() { return luaH_getstr(t, luaS_newliteral(L, "n")); });
    if (ttisnumber(n)) {
        // A count that is no count (negative, infinite, NaN) is ignored;
        // one beyond the 32-bit range gives the largest count.
        lua_Number v = nvalue(n);
        if (v >= 0 && std::isfinite(v)) return v >= 2147483647.0 ? INT32_MAX : static_cast<int>(v);
    }
    // The largest key in use from 1 to 2147483647 (fractions cut).
    int count = 0;
    // Scanning down from the end, the first non-nil slot gives the array part's largest key.
    for (int i = t->sizearray; i > 0; i--) {
        if (!ttisnil(&t->array[i - 1])) {
            count = i;
            break;
        }
    }
    for (int i = sizenode(t) - 1; i >= 0; i--) {
        Node* node = gnode(t, i);
        if (ttisnil(gval(node)) || !ttisnumber(gkey(node))) continue;
        lua_Number k = nvalue(gkey(node));
        // Fractional keys are cut, so key 2.5 counts as 2. A hash key 5 beside array key 1 gives
        // 5.
        if (k >= 1 && k < 2147483648.0 && static_cast<int>(k) > count) count = static_cast<int>(k);
    }
    return count;
}

// ---- Calls, loading and saving ------------------------------------------------------

void lua_call(lua_State* L, int nargs, int nresults)
{
    // The function sits just below its nargs arguments.
    luaA_api(L, [&]() { luaD_call(L, L->top - (nargs + 1), nresults); });
}

// An errfunc of 0 means no handler. Otherwise the handler's position is saved as an offset,
// because the stack may be reallocated during the call.
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc)
{
    return luaA_api(L, [&]() {
        ptrdiff_t func = (errfunc == 0) ? 0 : savestack(L, luaA_index(L, errfunc));
        CallS c{L->top - (nargs + 1), nresults};
        return luaD_pcall(L, FCall, &c, savestack(L, c.func), func);
    });
}

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud)
{
    return luaA_api(L, [&]() {
        CCallS c{func, ud};
        return luaD_pcall(L, FCCall, &c, savestack(L, L->top), 0);
    });
}

int lua_protectedrun(lua_State* L, lua_ProtectedFunction f, void* ud)
{
    return luaA_api(L, [&]() {
        ProtectS p{f, ud};
        return luaD_pcall(L, FProtect, &p, savestack(L, L->top), 0);
    });
}

// A missing name becomes "?". A first byte equal to LUA_SIGNATURE[0] selects the binary loader;
// the lookahead consumes nothing.
int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname)
{
    return luaA_api(L, [&]() {
        ZIO z;
        luaZ_init(L, &z, reader, data, chunkname != nullptr ? chunkname : "?");
        bool bin = luaZ_lookahead(&z) == static_cast<unsigned char>(LUA_SIGNATURE[0]);
        return luaD_protectedparser(L, &z, bin);
    });
}

// Only a Lua function with no upvalues is dumped. The function stays at the top.
int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data)
{
    const TObject* o = L->top - 1;
    if (!ttisfunction(o) || clvalue(o)->isC || clvalue(o)->nupvalues != 0) return 0;
    luaU_dump(L, static_cast<LClosure*>(clvalue(o))->p, writer, data);
    return 1;
}

// ---- Coroutines ---------------------------------------------------------------------

int lua_yield(lua_State* L, int nresults)
{
    return luaA_api(L, [&]() { return luaD_yield(L, nresults); });
}

int lua_resume(lua_State* L, int nargs)
{
    // Errors inside the coroutine come back as a status; the message of a
    // refused resume is pushed under the interface's protection there.
    return luaD_resume(L, nargs);
}

int lua_resumeinspect(lua_State* L, int nargs, lua_ErrorInspector inspect, void* ud)
{
    return luaD_resume(L, nargs, inspect, ud);
}

// The base call is never a yielded one.
int lua_isyielded(lua_State* L)
{
    return L->ci != L->base_ci && (L->ci->state & CI_YIELD) != 0;
}

// At least two call levels must lie above the base.
int lua_canyield(lua_State* L)
{
    // A thread under lua_pcall or a metamethod counts a native call; the
    // function's caller must be a Lua function, whose call the resume ends.
    return L->nCcalls == 0 && L->ci != L->base_ci && (L->ci - 1) != L->base_ci &&
           ((L->ci - 1)->state & CI_C) == 0;
}

// ---- Collector ----------------------------------------------------------------------

int lua_getgcthreshold(lua_State* L)
{
    // Both figures are in units of 1024 bytes: 5000 bytes read as 4.
    return static_cast<int>(G(L)->GCthreshold >> 10);
}

int lua_getgccount(lua_State* L)
{
    return static_cast<int>(G(L)->nblocks >> 10);
}

// The argument is in kilobytes: 100 sets 102400 bytes. Negative values, and any from 2^22 up
// (whose shifted byte count would reach 2^32), set UINT32_MAX. The check right after can start a
// collection under a lowered threshold.
void lua_setgcthreshold(lua_State* L, int newthreshold)
{
    luaA_api(L, [&]() {
        if (newthreshold < 0 || newthreshold >= (1 << 22))
            G(L)->GCthreshold = UINT32_MAX;  // never
        else
            G(L)->GCthreshold = static_cast<lu_mem>(newthreshold) << 10;
        luaC_checkGC(L);
    });
}

// ---- Miscellaneous ------------------------------------------------------------------

const char* lua_version()
{
    return LUA_VERSION;
}

// The value at the top is raised as the error.
int lua_error(lua_State* L)
{
    luaA_api(L, [&]() { luaG_errormsg(L); });
    __builtin_unreachable();  // luaG_errormsg never returns
}

// Start with a nil key at the top. Each step replaces it with the next key and pushes the value;
// at the end the key is popped and nothing is pushed.
int lua_next(lua_State* L, int idx)
{
    return luaA_api(L, [&]() {
        Table* t = TableAt(L, idx);
        int more = luaH_next(L, t, L->top - 1);
        if (more)
            luaA_incrtop(L);
        else
            L->top--;  // the key
        return more;
    });
}

// Joins the top n values into one, giving 2 fewer values for n = 3. With n = 1 nothing happens,
// and n = 0 pushes an empty string.
void lua_concat(lua_State* L, int n)
{
    luaA_api(L, [&]() {
        if (n >= 2) {
            luaC_checkGC(L);
            luaV_concat(L, n, static_cast<int>(L->top - L->base) - 1);
            L->top -= (n - 1);
        } else if (n == 0) {
            setsvalue(L->top, luaS_newlstr(L, "", 0));
            luaA_incrtop(L);
        }
    });
}

// When the running function is not native it returns 0. Otherwise the stack grows to fit all
// upvalues plus LUA_MINSTACK before they are pushed.
int lua_pushupvalues(lua_State* L)
{
    return luaA_api(L, [&]() {
        StkId func = L->base - 1;
        if (!ttisfunction(func) || !clvalue(func)->isC) return 0;
        CClosure* c = static_cast<CClosure*>(clvalue(func));
        int n = c->nupvalues;
        luaD_checkstack(L, n + LUA_MINSTACK);
        for (int i = 0; i < n; i++) setobj(L->top++, &cclupvalues(c)[i]);
        return n;
    });
}

// ---- Upvalues of any function ---------------------------------------------------------

namespace {

// The name and slot of upvalue n of the function at funcindex: "" for a
// native closure, the name for a Lua function; null when there is none.
const char* AuxUpvalue(lua_State* L, int funcindex, int n, TObject** val)
{
    const TObject* fi = luaA_index(L, funcindex);
    if (fi == nullptr || !ttisfunction(fi) || n < 1) return nullptr;
    Closure* f = clvalue(fi);
    if (f->isC) {
        CClosure* c = static_cast<CClosure*>(f);
        if (n > c->nupvalues) return nullptr;
        *val = &cclupvalues(c)[n - 1];
        return "";
    }
    LClosure* l = static_cast<LClosure*>(f);
    Proto* p = l->p;
    // n must be within both the prototype's upvalue names and the closure's count, and the slot
    // must hold an upvalue.
    if (n > p->sizeupvalues || n > l->nupvalues || lclupvals(l)[n - 1] == nullptr) return nullptr;
    *val = lclupvals(l)[n - 1]->v;
    return getstr(p->upvalues[n - 1]);
}

} // namespace

// Pushes the value and returns its name, which is "" for a native closure. Nothing is pushed on
// null.
const char* lua_getupvalue(lua_State* L, int funcindex, int n)
{
    TObject* val = nullptr;
    const char* name = AuxUpvalue(L, funcindex, n, &val);
    if (name == nullptr) return nullptr;
    luaA_api(L, [&]() { PushObject(L, val); });
    return name;
}

// Pops the top value into the upvalue. On null, nothing is popped.
const char* lua_setupvalue(lua_State* L, int funcindex, int n)
{
    TObject* val = nullptr;
    const char* name = AuxUpvalue(L, funcindex, n, &val);
    if (name == nullptr) return nullptr;
    L->top--;
    setobj(val, L->top);
    return name;
}
