#include "lua/lua_sizes.h"

#include <cstddef>
#include <cstdint>

#include "lua/lua_api.h"
#include "lua/lua_aux.h"
#include "lua/lua_state.h"
#include "lua/lua_table.h"

namespace {

// The registry's key of the sizes table.
constexpr int ARRAYSIZE_REF = 2;

// A kept size: a number whose int value is not negative, else -1.
int KeptSize(const TObject* o)
{
    if (!ttisnumber(o))
        return -1;
    int n = luaL_numbertoint(nvalue(o));
    return n < 0 ? -1 : n;
}

// The sizes table, made on first use.
Table* GetSizes(lua_State* L)
{
    const TObject* sizes = luaH_getnum(hvalue(registry(L)), ARRAYSIZE_REF);
    if (ttistable(sizes))
        return hvalue(sizes);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setmetatable(L, -2);
    lua_pushliteral(L, "__mode");
    lua_pushliteral(L, "k");
    lua_rawset(L, -3);
    lua_pushvalue(L, -1);
    lua_rawseti(L, LUA_REGISTRYINDEX, ARRAYSIZE_REF);
    Table* made = hvalue(L->top - 1);
    lua_pop(L, 1);
    return made;
}

// The node of a value slot in a hash part.
const Node* NodeOf(const TObject* value)
{
    return reinterpret_cast<const Node*>(reinterpret_cast<const char*>(value) - offsetof(Node, i_val));
}

// The entry of a table in the sizes table, or null. The node of the entry
// found last is remembered and taken when it is still a node of the sizes
// table holding this very key: sizes read and kept over and over for one
// table are then found without hashing.
const Node* FindEntry(lua_State* L, Table* sizes, Table* table)
{
    const Node* hint = G(L)->sizehint;
    const auto offset = reinterpret_cast<uintptr_t>(hint) - reinterpret_cast<uintptr_t>(sizes->node);
    if (offset < sizeof(Node) * static_cast<size_t>(sizenode(sizes)) && offset % sizeof(Node) == 0 &&
        ttistable(&hint->i_key) && hvalue(&hint->i_key) == table)
        return hint;
    TObject key;
    sethvalue(&key, table);
    const TObject* v = luaH_get(sizes, &key);
    if (v == &luaO_nilobject)
        return nullptr;
    G(L)->sizehint = NodeOf(v);
    return G(L)->sizehint;
}

}  // namespace

void luaL_findsize(lua_State* L, Table* t, ArraySize* size)
{
    *size = ArraySize();
    size->table = t;
    const TObject* field = luaH_getstr(t, G(L)->nfield);
    size->n = KeptSize(field);
    if (size->n >= 0) {
        size->field = const_cast<TObject*>(field);
        return;
    }
    size->sizes = GetSizes(L);
    size->entry = FindEntry(L, size->sizes, t);
    if (size->entry != nullptr)
        size->n = KeptSize(&size->entry->i_val);
}

void luaL_keepsize(lua_State* L, const ArraySize& size, int n)
{
    TObject value;
    setnvalue(&value, n);
    // Every store clears the cached handler absences, as luaH_set does.
    if (size.field != nullptr) {
        size.table->flags = 0;
        setobj(size.field, &value);
        return;
    }
    size.sizes->flags = 0;
    if (size.entry != nullptr) {
        setobj(const_cast<TObject*>(&size.entry->i_val), &value);
        return;
    }
    TObject key;
    sethvalue(&key, size.table);
    TObject* slot = luaH_newkey(L, size.sizes, &key);
    G(L)->sizehint = NodeOf(slot);
    setobj(slot, &value);
}

int luaL_countelements(Table* h)
{
    int n = 1;
    while (!ttisnil(luaH_getnum(h, n)))
        n++;
    return n - 1;
}

// The table at an index is taken before anything is stored: making the sizes
// table writes into the registry, which may move a slot the index names.
int luaL_getn(lua_State* L, int t)
{
    return luaA_api(L, [&]() {
        ArraySize size;
        luaL_findsize(L, hvalue(luaA_index(L, t)), &size);
        return size.n >= 0 ? size.n : luaL_countelements(size.table);
    });
}

void luaL_setn(lua_State* L, int t, int n)
{
    luaA_api(L, [&]() {
        ArraySize size;
        luaL_findsize(L, hvalue(luaA_index(L, t)), &size);
        luaL_keepsize(L, size, n);
    });
}
