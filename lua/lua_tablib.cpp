// The table library: array functions over tables, with sizes kept by
// luaL_getn/luaL_setn.
#include <utility>

#include "lua/lua_aux.h"
#include "lua/lua_do.h"
#include "lua/lua_lib.h"
#include "lua/lua_sizes.h"
#include "lua/lua_table.h"
#include "lua/lua_vm.h"

namespace {

int AuxGetn(lua_State* L, int n)
{
    luaL_checktype(L, n, LUA_TTABLE);
    return luaL_getn(L, n);
}

int tforeachi(lua_State* L)
{
    int n = AuxGetn(L, 1);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    for (int i = 1; i <= n; i++) {
        lua_pushvalue(L, 2);
        lua_pushnumber(L, i);
        lua_rawgeti(L, 1, i);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
    }
    return 0;
}

int tforeach(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushnil(L);
    for (;;) {
        if (lua_next(L, 1) == 0) return 0;
        lua_pushvalue(L, 2);
        lua_pushvalue(L, -3);
        lua_pushvalue(L, -3);
        lua_call(L, 2, 1);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 2);
    }
}

int tgetn(lua_State* L)
{
    lua_pushnumber(L, AuxGetn(L, 1));
    return 1;
}

int tsetn(lua_State* L)
{
    luaL_checktype(L, 1, LUA_TTABLE);
    luaL_setn(L, 1, luaL_checkint(L, 2));
    return 0;
}

// The size of the table in argument 1 found for an update: the kept one, or
// the count of its elements.
int SizeForUpdate(lua_State* L, ArraySize& size)
{
    if (L->top <= L->base || !ttistable(L->base))
        luaL_checktype(L, 1, LUA_TTABLE);  // raises the argument error
    luaL_findsize(L, hvalue(L->base), &size);
    return size.n >= 0 ? size.n : luaL_countelements(size.table);
}

int tinsert(lua_State* L)
{
    int v = lua_gettop(L);
    ArraySize size;
    int n = SizeForUpdate(L, size) + 1;
    int pos;
    if (v == 2) {
        pos = n;
    } else {
        pos = luaL_checkint(L, 2);
        // A negative position would walk down the int range moving nils
        // (and past its end for the most negative one).
        luaL_argcheck(L, pos >= 0, 2, "position out of bounds");
        if (pos > n) n = pos;
        v = 3;
    }
    luaL_keepsize(L, size, n);
    Table* t = hvalue(L->base);
    while (--n >= pos) {
        const TObject moved = *luaH_getnum(t, n);  // a copy: the store may move the entries
        setobj(luaH_setnum(L, t, n + 1), &moved);
    }
    setobj(luaH_setnum(L, t, pos), L->base + (v - 1));
    return 0;
}

int tremove(lua_State* L)
{
    ArraySize size;
    int n = SizeForUpdate(L, size);
    int pos = luaL_optint(L, 2, n);
    if (n <= 0) return 0;
    luaL_keepsize(L, size, n - 1);
    lua_rawgeti(L, 1, pos);
    for (; pos < n; pos++) {
        lua_rawgeti(L, 1, pos + 1);
        lua_rawseti(L, 1, pos);
    }
    lua_pushnil(L);
    lua_rawseti(L, 1, n);
    return 1;
}

int tconcat(lua_State* L)
{
    luaL_Buffer b;
    size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    int i = luaL_optint(L, 3, 1);
    int n = luaL_optint(L, 4, 0);
    luaL_checktype(L, 1, LUA_TTABLE);
    if (n == 0) n = luaL_getn(L, 1);
    luaL_buffinit(L, &b);
    for (; i <= n; i++) {
        lua_rawgeti(L, 1, i);
        // Bytes only: a wide string has none to add to the byte buffer.
        int t = lua_type(L, -1);
        luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
        luaL_addvalue(&b);
        if (i == n) break;  // i + 1 would pass the largest int
        luaL_addlstring(&b, sep, lsep);
    }
    luaL_pushresult(&b);
    return 1;
}

// ---- sort: quicksort with the median of three ---------------------------------------------
//
// The elements are kept on the stack while they are compared, as values that
// the collector sees: a comparator may change the table, and a value taken
// out of it must stay alive. The helpers below work on the stack and the
// table directly; the sort runs inside a native function that a script
// called, so every error it raises is caught by the caller's protection.

// Pushes t[i] (raw).
inline void PushElement(lua_State* L, Table* t, int i)
{
    setobj(L->top, luaH_getnum(t, i));
    L->top++;
}

// Pops the top value into t[i] (raw).
inline void PopElement(lua_State* L, Table* t, int i)
{
    setobj(luaH_setnum(L, t, i), L->top - 1);
    L->top--;
}

// Pops the top two values into t[i] and t[j].
inline void Set2(lua_State* L, Table* t, int i, int j)
{
    PopElement(L, t, i);
    PopElement(L, t, j);
}

// Whether the value at stack offset a (from the top, negative) sorts before
// the one at offset b: by the comparator in argument 2, else by "<".
bool SortComp(lua_State* L, int a, int b)
{
    StkId top = L->top;
    if (!ttisnil(L->base + 1)) {
        setobj(top, L->base + 1);
        setobj(top + 1, top + a);
        setobj(top + 2, top + b);
        L->top = top + 3;
        luaD_call(L, top, 1);
        bool res = !l_isfalse(L->top - 1);
        L->top--;
        return res;
    }
    // Copies: a metamethod may move the stack.
    TObject o1 = top[a];
    TObject o2 = top[b];
    return luaV_lessthan(L, &o1, &o2) != 0;
}

struct Range {
    int l;
    int u;
};

// Splits l..u at the pivot's final position p: returns the smaller part, to
// be sorted by recursion (which keeps the depth logarithmic), and leaves the
// larger one in l..u for the loop.
Range SplitAt(int p, int& l, int& u)
{
    if (p - l < u - p) {
        Range smaller{l, p - 1};
        l = p + 1;
        return smaller;
    }
    Range smaller{p + 1, u};
    u = p - 1;
    return smaller;
}

void AuxSort(lua_State* L, Table* t, int l, int u)
{
    while (l < u) {
        // Sort the first, the middle and the last element.
        PushElement(L, t, l);
        PushElement(L, t, u);
        if (SortComp(L, -1, -2))
            Set2(L, t, l, u);
        else
            L->top -= 2;
        if (u - l == 1) break;
        int i = l + (u - l) / 2;
        PushElement(L, t, i);
        PushElement(L, t, l);
        if (SortComp(L, -2, -1)) {
            Set2(L, t, i, l);
        } else {
            L->top--;
            PushElement(L, t, u);
            if (SortComp(L, -1, -2))
                Set2(L, t, i, u);
            else
                L->top -= 2;
        }
        if (u - l == 2) break;
        // The middle element is the pivot; it goes to u - 1 and stays on the stack.
        PushElement(L, t, i);
        setobj(L->top, L->top - 1);
        L->top++;
        PushElement(L, t, u - 1);
        Set2(L, t, i, u - 1);
        i = l;
        int j = u - 1;
        for (;;) {
            while (PushElement(L, t, ++i), SortComp(L, -1, -2)) {
                if (i > u) luaL_error(L, "invalid order function for sorting");
                L->top--;
            }
            while (PushElement(L, t, --j), SortComp(L, -3, -1)) {
                if (j < l) luaL_error(L, "invalid order function for sorting");
                L->top--;
            }
            if (j < i) {
                L->top -= 3;
                break;
            }
            Set2(L, t, i, j);
        }
        PushElement(L, t, u - 1);
        PushElement(L, t, i);
        Set2(L, t, u - 1, i);
        const Range smaller = SplitAt(i, l, u);
        AuxSort(L, t, smaller.l, smaller.u);  // the smaller part; the loop takes the larger
    }
}

// The same algorithm over elements 1..u of an array part that holds only
// numbers or only strings, compared by "<" without any metamethod: nothing
// can run between the comparisons, so the values are compared and moved in
// place. The comparisons, exchanges and the resulting order are those of
// AuxSort (which matters for equal and unordered values such as NaN).
template <typename Less> void SortInPlace(TObject* a, int l, int u, Less less)
{
    auto at = [a](int k) -> TObject& { return a[k - 1]; };
    while (l < u) {
        if (less(at(u), at(l)))
            std::swap(at(l), at(u));
        if (u - l == 1)
            break;
        int i = l + (u - l) / 2;
        if (less(at(i), at(l))) {
            std::swap(at(i), at(l));
        } else if (less(at(u), at(i))) {
            std::swap(at(i), at(u));
        }
        if (u - l == 2)
            break;
        const TObject pivot = at(i);
        std::swap(at(i), at(u - 1));
        i = l;
        int j = u - 1;
        // A strict order stops both scans inside [l, u - 1]: the pivot sits at
        // u - 1 and is not less than itself, and the median of three leaves
        // at l an element that the pivot is not less than.
        for (;;) {
            while (less(at(++i), pivot)) { }
            while (less(pivot, at(--j))) { }
            if (j < i)
                break;
            std::swap(at(i), at(j));
        }
        std::swap(at(u - 1), at(i));
        const Range smaller = SplitAt(i, l, u);
        SortInPlace(a, smaller.l, smaller.u, less);
    }
}

// Sorts elements 1..n in place when they all lie in the array part and are
// all numbers or all strings (the default order). False when they are not.
bool SortArrayPart(Table* t, int n)
{
    if (n > t->sizearray)
        return false;
    TObject* a = t->array;
    bool numbers = true;
    bool strings = true;
    for (int k = 0; k < n && (numbers || strings); k++) {
        numbers = numbers && ttisnumber(&a[k]);
        strings = strings && ttisstring(&a[k]);
    }
    if (numbers) {
        SortInPlace(a, 1, n, [](const TObject& x, const TObject& y) { return nvalue(&x) < nvalue(&y); });
        return true;
    }
    if (strings) {
        SortInPlace(a, 1, n,
                    [](const TObject& x, const TObject& y) { return luaV_strcmp(tsvalue(&x), tsvalue(&y)) < 0; });
        return true;
    }
    return false;
}

int tsort(lua_State* L)
{
    int n = AuxGetn(L, 1);
    luaL_checkstack(L, 40, "");
    if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_settop(L, 2);
    Table* t = hvalue(L->base);
    if (ttisnil(L->base + 1) && SortArrayPart(t, n))
        return 0;
    AuxSort(L, t, 1, n);
    return 0;
}

const luaL_reg tab_funcs[] = {
    {"concat", tconcat},
    {"foreach", tforeach},
    {"foreachi", tforeachi},
    {"getn", tgetn},
    {"setn", tsetn},
    {"sort", tsort},
    {"insert", tinsert},
    {"remove", tremove},
    {nullptr, nullptr},
};

} // namespace

int luaopen_table(lua_State* L)
{
    luaL_openlib(L, "table", tab_funcs, 0);
    return 1;
}
