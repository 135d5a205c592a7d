// Tables: an array part for integer keys 1..sizearray and a hash part of
// 2^lsizenode nodes with chained collisions (moved-node scheme).
#pragma once

#include "lua/lua_object.h"

// A new table with narray array slots and 2^lnhsize hash nodes (the shared
// empty node when lnhsize is 0); its metatable is the table type's slot.
Table* luaH_new(lua_State* L, int narray, int lnhsize);
void luaH_free(lua_State* L, Table* t);

// Lookups; an absent key yields &luaO_nilobject. The common cases (an
// integer key in the array part, a narrow string key) are inline, since the
// virtual machine and the libraries look keys up all the time.
const TObject* luaH_getwstr(Table* t, TString* key);
// The hash part's entry of an integer key.
const TObject* luaH_getnumhash(Table* t, int key);
// Keys other than narrow strings and integers: wide strings, fractional
// numbers and the other types (by primitive equality).
const TObject* luaH_getother(Table* t, const TObject* key);

inline const TObject* luaH_getnum(Table* t, int key)
{
    // One unsigned comparison tests 1 <= key <= sizearray.
    if (static_cast<unsigned int>(key) - 1u < static_cast<unsigned int>(t->sizearray))
        return &t->array[key - 1];
    return luaH_getnumhash(t, key);
}

inline const TObject* luaH_getstr(Table* t, TString* key)
{
    Node* n = &t->node[key->hash & static_cast<lu_hash>(sizenode(t) - 1)];
    do {
        if (ttisstring(gkey(n)) && tsvalue(gkey(n)) == key)
            return gval(n);
        n = n->next;
    } while (n != nullptr);
    return &luaO_nilobject;
}

inline const TObject* luaH_get(Table* t, const TObject* key)
{
    if (ttisstring(key))
        return luaH_getstr(t, tsvalue(key));
    int k;
    if (ttisnumber(key) && luaO_num2int(nvalue(key), &k))
        return luaH_getnum(t, k);
    return luaH_getother(t, key);
}

// Writable slot of a key, created when absent ("table index is nil",
// "table index is NaN"). luaH_set clears the metatable-absence flags.
TObject* luaH_set(lua_State* L, Table* t, const TObject* key);
TObject* luaH_setnum(lua_State* L, Table* t, int key);
// As luaH_set for a key known to be absent: no lookup first.
TObject* luaH_newkey(lua_State* L, Table* t, const TObject* key);

// Traversal: the entry after the key in key[0] (nil for the first); writes
// the next key and value to key[0] and key[1]. Returns 0 at the end.
int luaH_next(lua_State* L, Table* t, StkId key);

// The node where a key's chain starts.
Node* luaH_mainposition(const Table* t, const TObject* key);
